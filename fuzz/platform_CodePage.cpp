// Arbitrary bytes as the 8-bit names and texts the host writes, and as the UTF-8 names sent back:
// the conversions never crash or read out of bounds, a name that converts whole comes back as
// the same bytes in the Western code page, and a name sent back never passes its byte limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  // The first byte picks the limit of the name sent back, as the 255-byte text field has one.
  const size_t MaxBytes = Size ? Data[0] : 0;

  for (const char* Page : {"CP1252", "CP932", "UTF-8"}) {
    const std::string Lenient = Platform::AnsiToUtf8(Bytes, Page);
    const auto Exact = Platform::AnsiToUtf8Exact(Bytes, Page);
    if (Exact) Check(*Exact == Lenient);
    const std::string Back = Platform::Utf8ToAnsi(Lenient, Page, MaxBytes);
    Check(Back.size() <= MaxBytes);
  }
  // Every byte the Western code page defines maps to one character and back.
  if (const auto Exact = Platform::AnsiToUtf8Exact(Bytes, "CP1252"))
    Check(Platform::Utf8ToAnsi(*Exact, "CP1252", Bytes.size()) == Bytes);

  Check(Platform::Utf8ToAnsi(Bytes, "CP1252", MaxBytes).size() <= MaxBytes);
  return 0;
}
