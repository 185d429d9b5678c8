#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

namespace Platform {
namespace {

constexpr const char* DefaultCodePage = "CP1252";
constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";

// One iconv conversion descriptor, closed at the end of its scope.
class TConverter {
 public:
  TConverter(const char* To, const char* From) : Cd_(iconv_open(To, From)) {}
  ~TConverter() {
    if (Valid()) iconv_close(Cd_);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  bool Valid() const { return Cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return Cd_; }

 private:
  iconv_t Cd_;
};

bool KnownCodePage(const std::string& CodePage) { return TConverter("UTF-8", CodePage.c_str()).Valid(); }

const std::string& UsableCodePage(const std::string& CodePage, std::string& Storage) {
  if (KnownCodePage(CodePage)) return CodePage;
  Storage = DefaultCodePage;
  return Storage;
}

// Appends the UTF-8 form of code point Cp.
void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

// Text in CodePage to UTF-8 into Out. A byte sequence the code page does not define becomes
// U+FFFD, or, when Exact, ends the conversion with false.
bool ConvertAnsiToUtf8(std::string_view Text, const std::string& CodePage, bool Exact, std::string& Out) {
  std::string storage;
  const TConverter conv("UTF-8", UsableCodePage(CodePage, storage).c_str());
  Out.clear();
  if (!conv.Valid()) {
    // No converter at all: keep ASCII, mark everything else as unknown.
    for (const char c : Text) {
      if (static_cast<unsigned char>(c) < 0x80)
        Out += c;
      else if (Exact)
        return false;
      else
        Out += ReplacementChar;
    }
    return true;
  }
  char* in = const_cast<char*>(Text.data());
  std::size_t inLeft = Text.size();
  char buf[256];
  while (inLeft > 0) {
    char* op = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = iconv(conv.Get(), &in, &inLeft, &op, &outLeft);
    Out.append(buf, static_cast<std::size_t>(op - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      if (Exact) return false;
      // An undefined or incomplete sequence: replace one byte and go on after it.
      Out += ReplacementChar;
      ++in;
      --inLeft;
      iconv(conv.Get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* op = buf;
  std::size_t outLeft = sizeof buf;
  iconv(conv.Get(), nullptr, nullptr, &op, &outLeft);
  Out.append(buf, static_cast<std::size_t>(op - buf));
  return true;
}

// Code point Cp in the code page, "?" when the page cannot show it (or it is no character).
std::string AnsiOfCodePoint(const TConverter& Conv, char32_t Cp, bool Valid) {
  std::string piece;
  if (Valid && Cp < 0x80) {
    piece = static_cast<char>(Cp);
  } else if (Valid && Conv.Valid()) {
    std::string utf8;
    AppendUtf8(utf8, Cp);
    char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    char buf[16];
    char* op = buf;
    std::size_t outLeft = sizeof buf;
    if (iconv(Conv.Get(), &in, &inLeft, &op, &outLeft) != static_cast<std::size_t>(-1))
      piece.assign(buf, static_cast<std::size_t>(op - buf));
    iconv(Conv.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  if (piece.empty()) piece = "?";
  return piece;
}

// The code point of the UTF-8 sequence at Text[I], with I moved past it; false (I past one
// byte) for a byte that starts no well-formed sequence.
bool NextUtf8CodePoint(std::string_view Text, std::size_t& I, char32_t& Cp) {
  const auto b0 = static_cast<unsigned char>(Text[I]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    Cp = b0;
    ++I;
    return true;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    min = 0x10000;
  }
  // The lead byte's own bits: 5, 4 or 3 of them.
  Cp = b0 & (0x7F >> len);
  bool wellFormed = len > 0 && I + len <= Text.size();
  for (std::size_t k = 1; wellFormed && k < len; ++k) {
    const auto b = static_cast<unsigned char>(Text[I + k]);
    wellFormed = (b & 0xC0) == 0x80;
    Cp = (Cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  wellFormed = wellFormed && Cp >= min && Cp <= 0x10FFFF && !(Cp >= 0xD800 && Cp <= 0xDFFF);
  I += wellFormed ? len : 1;
  return wellFormed;
}

}  // namespace

std::string AnsiCodePage() {
  const char* cp = std::getenv("QUORVEL_ANSI_CODEPAGE");
  if (cp && *cp && KnownCodePage(cp)) return cp;
  return DefaultCodePage;
}

std::string AnsiToUtf8(std::string_view Text, const std::string& CodePage) {
  std::string out;
  ConvertAnsiToUtf8(Text, CodePage, false, out);
  return out;
}

std::optional<std::string> AnsiToUtf8Exact(std::string_view Text, const std::string& CodePage) {
  std::string out;
  if (!ConvertAnsiToUtf8(Text, CodePage, true, out)) return std::nullopt;
  return out;
}

std::string Utf16ToAnsi(std::u16string_view Text, const std::string& CodePage, std::size_t MaxBytes) {
  std::string storage;
  const TConverter conv(UsableCodePage(CodePage, storage).c_str(), "UTF-8");
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char32_t cp = Text[i];
    bool valid = true;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      valid = false;
    }
    const std::string piece = AnsiOfCodePoint(conv, cp, valid);
    if (out.size() + piece.size() > MaxBytes) break;
    out += piece;
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view Utf8, const std::string& CodePage, std::size_t MaxBytes) {
  std::string storage;
  const TConverter conv(UsableCodePage(CodePage, storage).c_str(), "UTF-8");
  std::string out;
  for (std::size_t i = 0; i < Utf8.size();) {
    char32_t cp = 0;
    const bool valid = NextUtf8CodePoint(Utf8, i, cp);
    const std::string piece = AnsiOfCodePoint(conv, cp, valid);
    if (out.size() + piece.size() > MaxBytes) break;
    out += piece;
  }
  return out;
}

std::string_view Utf8Prefix(std::string_view Utf8, std::size_t MaxBytes) {
  if (Utf8.size() <= MaxBytes) return Utf8;
  std::size_t cut = MaxBytes;
  while (cut > 0 && (static_cast<unsigned char>(Utf8[cut]) & 0xC0) == 0x80) --cut;
  return Utf8.substr(0, cut);
}

}  // namespace Platform
