#pragma once
#include <cstdint>

// Millisecond clock and sleeping, in place of the multimedia timer services.
namespace Platform {

// Milliseconds on a monotonic clock; wraps at 2^32 like the system tick count, so compare
// two readings only through MsElapsed.
uint32_t TimeGetTimeMs();

// Milliseconds from Start to Now, correct across one wrap of the clock.
inline uint32_t MsElapsed(uint32_t Start, uint32_t Now) { return Now - Start; }

void SleepMs(uint32_t Ms);

}  // namespace Platform
