#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, ElapsedIsCorrectAcrossTheWrap) {
  EXPECT_EQ(Platform::MsElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(Platform::MsElapsed(100u, 250u), 150u);
}

TEST(Clock, SleepWaitsAtLeastTheTimeAsked) {
  const uint32_t start = Platform::TimeGetTimeMs();
  Platform::SleepMs(30);
  EXPECT_GE(Platform::MsElapsed(start, Platform::TimeGetTimeMs()), 30u);
}
