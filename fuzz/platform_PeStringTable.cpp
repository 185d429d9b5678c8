// Arbitrary bytes as a language library: the reader must reject or read them without ever
// touching memory outside the file, and every string it reports must lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/PeStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto table = Platform::TPeStringTable::Parse(std::vector<uint8_t>(Data, Data + Size));
  if (!table) return 0;
  std::size_t found = 0;
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    const auto text = table->Find(static_cast<uint16_t>(id));
    if (!text) continue;
    ++found;
    // Strings of different ids may share bytes, but no single one can be longer than the file.
    if (text->size() * 2 > Size) std::abort();
  }
  if (found != table->Count()) std::abort();
  return 0;
}
