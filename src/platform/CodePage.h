#pragma once
// Conversion between the Windows ANSI code page of 8-bit texts and Unicode, through iconv.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The ANSI code page: $QUORVEL_ANSI_CODEPAGE (an iconv name such as "CP932" or "UTF-8"), else
// "CP1252". A name iconv does not know counts as "CP1252".
std::string AnsiCodePage();

// Text in CodePage to UTF-8; a byte sequence the code page does not define becomes U+FFFD.
std::string AnsiToUtf8(std::string_view Text, const std::string& CodePage);
inline std::string AnsiToUtf8(std::string_view Text) { return AnsiToUtf8(Text, AnsiCodePage()); }
// The same for a text that must come through whole, a file name for example: nullopt when any
// byte sequence is one the code page does not define.
std::optional<std::string> AnsiToUtf8Exact(std::string_view Text, const std::string& CodePage);
inline std::optional<std::string> AnsiToUtf8Exact(std::string_view Text) {
  return AnsiToUtf8Exact(Text, AnsiCodePage());
}

// UTF-16 text to CodePage, as the system does when a program asks for 8-bit text: a character
// the code page cannot show becomes '?'. Stops before the first character that would take the
// result past MaxBytes, so a multi-byte character is never split.
std::string Utf16ToAnsi(std::u16string_view Text, const std::string& CodePage, std::size_t MaxBytes);
// The same from UTF-8 text; each byte that starts no well-formed UTF-8 sequence becomes '?'.
std::string Utf8ToAnsi(std::string_view Utf8, const std::string& CodePage, std::size_t MaxBytes);

// The longest prefix of Utf8 of at most MaxBytes bytes that ends at a character boundary.
std::string_view Utf8Prefix(std::string_view Utf8, std::size_t MaxBytes);

}  // namespace Platform
