#include "platform/Version.h"

namespace Platform {

TFileVersion ProgramFileVersion() {
  return {QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR, QUORVEL_VERSION_PATCH, QUORVEL_VERSION_TWEAK};
}

}  // namespace Platform
