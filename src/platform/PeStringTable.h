#pragma once
// The string table of a Windows resource library (a PE file), read as data: the file is never
// loaded as code. Every offset in it is checked against the file's size; a file whose headers,
// sections or string resources do not fit counts as a failed load.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform {

class TPeStringTable {
 public:
  // nullptr when the file cannot be read or is not a well-formed PE file. A well-formed file
  // without string resources loads and holds no strings.
  static std::unique_ptr<TPeStringTable> LoadFromFile(const std::string& Path);
  static std::unique_ptr<TPeStringTable> Parse(std::vector<uint8_t> Image);

  // The UTF-16 text of string ID; nullopt when the table has no string of that id. Each block
  // of sixteen strings stores its unused ids as empty texts.
  std::optional<std::u16string> Find(uint16_t ID) const;
  std::size_t Count() const { return Strings_.size(); }

 private:
  struct TSpan {
    uint32_t Offset;  // byte offset of the first UTF-16 unit in Image_
    uint16_t Length;  // in UTF-16 units
  };
  explicit TPeStringTable(std::vector<uint8_t> Image) : Image_(std::move(Image)) {}
  bool ReadStringResources();

  std::vector<uint8_t> Image_;
  std::unordered_map<uint16_t, TSpan> Strings_;
};

}  // namespace Platform
