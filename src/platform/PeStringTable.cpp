#include "platform/PeStringTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Platform {
namespace {

constexpr uint32_t ResourceTypeString = 6;  // RT_STRING
constexpr uint32_t ResourceDirIndex = 2;    // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr uint32_t HighBit = 0x80000000u;

// Little-endian reads that fail instead of reading past the end.
class TReader {
 public:
  explicit TReader(const std::vector<uint8_t>& Data) : Data_(Data) {}
  bool Has(uint64_t Offset, uint64_t Len) const { return Offset <= Data_.size() && Len <= Data_.size() - Offset; }
  bool U16(uint64_t Offset, uint16_t& Out) const {
    if (!Has(Offset, 2)) return false;
    Out = static_cast<uint16_t>(Data_[Offset] | (Data_[Offset + 1] << 8));
    return true;
  }
  bool U32(uint64_t Offset, uint32_t& Out) const {
    if (!Has(Offset, 4)) return false;
    Out = static_cast<uint32_t>(Data_[Offset]) | (static_cast<uint32_t>(Data_[Offset + 1]) << 8) |
          (static_cast<uint32_t>(Data_[Offset + 2]) << 16) | (static_cast<uint32_t>(Data_[Offset + 3]) << 24);
    return true;
  }

 private:
  const std::vector<uint8_t>& Data_;
};

struct TSection {
  uint32_t VirtualAddress, RawSize, RawOffset;
};

// Maps addresses of the loaded image to file offsets through the section table.
class TImageMap {
 public:
  TImageMap(const TReader& R, std::vector<TSection> Sections) : R_(R), Sections_(std::move(Sections)) {}
  // The file offset of Len bytes at Rva, all of them inside one section's file data.
  std::optional<uint64_t> FileOffset(uint32_t Rva, uint64_t Len) const {
    for (const TSection& s : Sections_) {
      if (Rva < s.VirtualAddress) continue;
      const uint64_t into = Rva - s.VirtualAddress;
      if (into >= s.RawSize || Len > s.RawSize - into) continue;
      const uint64_t off = s.RawOffset + into;
      if (!R_.Has(off, Len)) return std::nullopt;
      return off;
    }
    return std::nullopt;
  }

 private:
  const TReader& R_;
  std::vector<TSection> Sections_;
};

// One directory level of the resource tree; offsets are relative to the tree's root.
struct TDirEntry {
  uint32_t Name, Target;
};

// The first MaxEntries entries of the directory at DirOff (all of them by default); false when
// the directory's entries do not all lie inside the tree.
bool ReadDirectory(const TReader& R, uint64_t RootOff, uint64_t RootLen, uint32_t DirOff, std::vector<TDirEntry>& Out,
                   uint64_t MaxEntries = UINT64_MAX) {
  uint16_t named = 0, ids = 0;
  if (DirOff > RootLen || RootLen - DirOff < 16) return false;
  if (!R.U16(RootOff + DirOff + 12, named) || !R.U16(RootOff + DirOff + 14, ids)) return false;
  const uint64_t all = static_cast<uint64_t>(named) + ids;
  if (all * 8 > RootLen - DirOff - 16) return false;
  const uint64_t count = std::min(all, MaxEntries);
  Out.clear();
  Out.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    TDirEntry e{};
    const uint64_t at = RootOff + DirOff + 16 + i * 8;
    if (!R.U32(at, e.Name) || !R.U32(at + 4, e.Target)) return false;
    Out.push_back(e);
  }
  return true;
}

}  // namespace

std::unique_ptr<TPeStringTable> TPeStringTable::LoadFromFile(const std::string& Path) {
  std::ifstream file(Path, std::ios::binary);
  if (!file) return nullptr;
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return nullptr;
  return Parse(std::move(image));
}

std::unique_ptr<TPeStringTable> TPeStringTable::Parse(std::vector<uint8_t> Image) {
  std::unique_ptr<TPeStringTable> table(new TPeStringTable(std::move(Image)));
  if (!table->ReadStringResources()) return nullptr;
  return table;
}

bool TPeStringTable::ReadStringResources() {
  const TReader r(Image_);
  // String positions are kept as 32-bit offsets; a resource library is far smaller.
  if (Image_.size() > UINT32_MAX) return false;
  // DOS header, then the PE signature and the file header.
  if (!r.Has(0, 64) || Image_[0] != 'M' || Image_[1] != 'Z') return false;
  uint32_t pe = 0;
  if (!r.U32(0x3C, pe) || !r.Has(pe, 24)) return false;
  if (Image_[pe] != 'P' || Image_[pe + 1] != 'E' || Image_[pe + 2] != 0 || Image_[pe + 3] != 0) return false;
  uint16_t numSections = 0, optSize = 0, magic = 0;
  if (!r.U16(uint64_t{pe} + 6, numSections) || !r.U16(uint64_t{pe} + 20, optSize)) return false;
  const uint64_t opt = uint64_t{pe} + 24;
  if (!r.Has(opt, optSize) || !r.U16(opt, magic)) return false;
  uint64_t dirCountAt = 0;
  if (magic == 0x10B)
    dirCountAt = 92;  // PE32
  else if (magic == 0x20B)
    dirCountAt = 108;  // PE32+
  else
    return false;
  uint32_t dirCount = 0;
  if (optSize < dirCountAt + 4 || !r.U32(opt + dirCountAt, dirCount)) return false;
  const uint64_t dirs = opt + dirCountAt + 4;
  if (uint64_t{dirCount} * 8 > optSize - (dirCountAt + 4)) return false;

  std::vector<TSection> sections;
  const uint64_t secTable = opt + optSize;
  if (!r.Has(secTable, uint64_t{numSections} * 40)) return false;
  for (uint16_t i = 0; i < numSections; ++i) {
    TSection s{};
    const uint64_t at = secTable + uint64_t{i} * 40;
    if (!r.U32(at + 12, s.VirtualAddress) || !r.U32(at + 16, s.RawSize) || !r.U32(at + 20, s.RawOffset)) return false;
    sections.push_back(s);
  }
  const TImageMap map(r, std::move(sections));

  uint32_t rsrcRva = 0, rsrcSize = 0;
  if (dirCount <= ResourceDirIndex) return true;
  if (!r.U32(dirs + ResourceDirIndex * 8, rsrcRva) || !r.U32(dirs + ResourceDirIndex * 8 + 4, rsrcSize)) return false;
  if (rsrcRva == 0 || rsrcSize == 0) return true;
  const std::optional<uint64_t> root = map.FileOffset(rsrcRva, rsrcSize);
  if (!root) return false;

  // Type level: the string resources; each block below it holds ids (block - 1) * 16 .. + 15.
  // Only the first string-type entry and the first language of each block are read, the only
  // ones a lookup can reach: a file that repeats entries then costs no more than its entries.
  std::vector<TDirEntry> types, blocks, langs;
  if (!ReadDirectory(r, *root, rsrcSize, 0, types)) return false;
  const auto type =
      std::find_if(types.begin(), types.end(), [](const TDirEntry& t) { return t.Name == ResourceTypeString; });
  if (type == types.end()) return true;
  if (!(type->Target & HighBit)) return false;
  if (!ReadDirectory(r, *root, rsrcSize, type->Target & ~HighBit, blocks)) return false;
  for (const TDirEntry& block : blocks) {
    if (!(block.Target & HighBit)) return false;
    if (!ReadDirectory(r, *root, rsrcSize, block.Target & ~HighBit, langs, 1)) return false;
    // Named blocks and block numbers outside 1..4096 hold no reachable id.
    if ((block.Name & HighBit) || block.Name == 0 || block.Name > 4096 || langs.empty()) continue;
    // Entries are sorted by language, so the first is the neutral one when there is one.
    const TDirEntry& lang = langs.front();
    if (lang.Target & HighBit) return false;
    uint32_t dataRva = 0, dataSize = 0;
    const uint32_t entry = lang.Target;
    if (entry > rsrcSize || rsrcSize - entry < 16) return false;
    if (!r.U32(*root + entry, dataRva) || !r.U32(*root + entry + 4, dataSize)) return false;
    const std::optional<uint64_t> data = map.FileOffset(dataRva, dataSize);
    if (!data) return false;
    uint64_t pos = 0;
    const uint32_t firstId = (block.Name - 1) * 16;
    for (uint32_t k = 0; k < 16; ++k) {
      uint16_t len = 0;
      if (pos + 2 > dataSize || !r.U16(*data + pos, len)) return false;
      pos += 2;
      if (uint64_t{len} * 2 > dataSize - pos) return false;
      Strings_.try_emplace(static_cast<uint16_t>(firstId + k), TSpan{static_cast<uint32_t>(*data + pos), len});
      pos += uint64_t{len} * 2;
    }
  }
  return true;
}

std::optional<std::u16string> TPeStringTable::Find(uint16_t ID) const {
  const auto it = Strings_.find(ID);
  if (it == Strings_.end()) return std::nullopt;
  std::u16string text(it->second.Length, u'\0');
  for (uint16_t i = 0; i < it->second.Length; ++i) {
    const std::size_t at = it->second.Offset + std::size_t{i} * 2;
    text[i] = static_cast<char16_t>(Image_[at] | (Image_[at + 1] << 8));
  }
  return text;
}

}  // namespace Platform

