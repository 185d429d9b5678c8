#include "platform/IniFile.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace Platform {
namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f'; }

std::string Trim(const std::string& S) {
  std::size_t b = 0, e = S.size();
  while (b < e && IsBlank(S[b])) ++b;
  while (e > b && IsBlank(S[e - 1])) --e;
  return S.substr(b, e - b);
}

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool EqualNoCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char X, char Y) { return AsciiUpper(X) == AsciiUpper(Y); });
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  const char u = AsciiUpper(C);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

TIniFile::TIniFile(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  if (!file) return;
  std::string section;
  std::vector<std::string> seen;
  // Only the first section of a name holds keys; a later one of the same name is not read.
  bool inSection = false;
  std::string line;
  while (std::getline(file, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      const std::size_t close = t.find(']');
      section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      inSection = std::none_of(seen.begin(), seen.end(), [&](const std::string& S) { return EqualNoCase(S, section); });
      if (inSection) seen.push_back(section);
      continue;
    }
    const std::size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    Entries_.push_back({section, Trim(t.substr(0, eq)), value});
  }
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Key,
                                 const std::string& Default) const {
  for (const TEntry& e : Entries_)
    if (EqualNoCase(e.Section, Section) && EqualNoCase(e.Key, Key)) return e.Value;
  return Default;
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const {
  const std::string v = ReadString(Section, Key, "");
  std::size_t i = 0;
  const bool negative = !v.empty() && v[0] == '-';
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) i = 1;
  int base = 10;
  if (v.compare(i, 1, "$") == 0) {
    base = 16;
    i += 1;
  } else if (v.size() > i + 2 && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= v.size()) return Default;
  uint64_t magnitude = 0;
  for (; i < v.size(); ++i) {
    const int d = base == 16 ? HexDigit(v[i]) : ((v[i] >= '0' && v[i] <= '9') ? v[i] - '0' : -1);
    if (d < 0) return Default;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (magnitude > 0xFFFFFFFFull) return Default;
  }
  if (base == 16) {
    // Hexadecimal takes all 32 bits, as the system's conversion does: $FFFFFFFF is -1.
    const auto bits = static_cast<uint32_t>(magnitude);
    const auto value = static_cast<int32_t>(bits);
    return negative ? static_cast<int32_t>(0u - bits) : value;
  }
  if (negative) {
    if (magnitude > 0x80000000ull) return Default;
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Default;
  return static_cast<int32_t>(magnitude);
}

}  // namespace Platform
