#pragma once
// Whole files as bytes, and little-endian fields read out of them, for tests that check a file
// layout byte by byte.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// Fields at byte offset Off; an offset past the end throws.
inline uint32_t U32At(const std::vector<uint8_t>& B, size_t Off) {
  uint32_t V = 0;
  for (int i = 0; i < 4; ++i) V |= static_cast<uint32_t>(B.at(Off + i)) << (8 * i);
  return V;
}

inline int32_t S32At(const std::vector<uint8_t>& B, size_t Off) { return static_cast<int32_t>(U32At(B, Off)); }

inline double F64At(const std::vector<uint8_t>& B, size_t Off) {
  uint64_t U = 0;
  for (int i = 0; i < 8; ++i) U |= static_cast<uint64_t>(B.at(Off + i)) << (8 * i);
  double V;
  std::memcpy(&V, &U, 8);
  return V;
}
