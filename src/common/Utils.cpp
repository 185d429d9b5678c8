#include "common/Utils.h"

#include <cstdint>

std::string After(char CC, const std::string& SS) {
  const auto p = SS.find(CC);
  if (p == std::string::npos) return SS;
  return SS.substr(p + 1);
}

std::string Before(char CC, const std::string& SS) {
  const auto p = SS.find(CC);
  if (p == std::string::npos) return SS;
  return SS.substr(0, p);
}

namespace {

// Upper case of one code point for the letters of the Western code page: ASCII, the Latin-1
// accented letters and the few extra letters of Windows-1252.
char32_t UpperOf(char32_t C) {
  if (C >= U'a' && C <= U'z') return C - 0x20;
  if ((C >= 0xE0 && C <= 0xFE && C != 0xF7)) return C - 0x20;  // à..þ except ÷
  switch (C) {
    case 0xFF: return 0x178;   // ÿ
    case 0x161: return 0x160;  // š
    case 0x153: return 0x152;  // œ
    case 0x17E: return 0x17D;  // ž
    default: return C;
  }
}

// Next code point of a UTF-8 text; a byte that does not start a valid two-byte sequence stands
// for itself (offset so it never equals a decoded letter), so bad bytes still compare exactly.
char32_t NextCodePoint(const std::string& S, size_t& I) {
  const auto b0 = static_cast<unsigned char>(S[I]);
  if (b0 >= 0xC2 && b0 <= 0xDF && I + 1 < S.size()) {
    const auto b1 = static_cast<unsigned char>(S[I + 1]);
    if ((b1 & 0xC0) == 0x80) {
      I += 2;
      return (static_cast<char32_t>(b0 & 0x1F) << 6) | (b1 & 0x3F);
    }
  }
  ++I;
  return b0 < 0x80 ? static_cast<char32_t>(b0) : 0x110000 + b0;
}

}  // namespace

bool StringsEqual(const std::string& A, const std::string& B) {
  size_t i = 0, j = 0;
  while (i < A.size() && j < B.size()) {
    if (UpperOf(NextCodePoint(A, i)) != UpperOf(NextCodePoint(B, j))) return false;
  }
  return i == A.size() && j == B.size();
}
