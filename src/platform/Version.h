#pragma once
#include <cstdint>

namespace Platform {

// The four numbers of the program's version, from the build.
struct TFileVersion {
  uint16_t Major, Minor, Release, Build;
};

TFileVersion ProgramFileVersion();

}  // namespace Platform
