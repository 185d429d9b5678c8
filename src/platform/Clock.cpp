#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace Platform {

uint32_t TimeGetTimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SleepMs(uint32_t Ms) {
  timespec req{static_cast<time_t>(Ms / 1000u), static_cast<long>(Ms % 1000u) * 1000000L};
  timespec rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

}  // namespace Platform
