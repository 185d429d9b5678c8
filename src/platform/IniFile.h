#pragma once
// A reader of Windows INI files with the system's rules: section and key names compare without
// regard to ASCII letter case, blanks around names and values are dropped, a value wrapped in a
// matching pair of quotes loses them, the first section and the first key of a name count.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class TIniFile {
 public:
  // Reads the whole file now; a file that cannot be read holds no keys.
  explicit TIniFile(const std::string& Path);

  // The value of Key in Section (bytes as they stand in the file), or Default without one.
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default) const;
  // The value as a signed 32-bit decimal number, or hexadecimal after "0x" or "$"; Default
  // when the key is missing or its value is no such number.
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const;

 private:
  struct TEntry {
    std::string Section, Key, Value;
  };
  std::vector<TEntry> Entries_;
};

}  // namespace Platform
