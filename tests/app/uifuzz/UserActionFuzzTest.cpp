// The user-action fuzzer in the suite: a bounded run at fixed seeds, and the shrunk sequences of
// the faults it found, replayed as cases.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/uifuzz/FormFuzz.h"

namespace {

std::string Report(const TFuzzSeedResult& R) {
  std::string S = "seed " + std::to_string(R.Seed) + (R.HostOpening ? " (host opening)" : "") + ", " +
                  std::to_string(R.Steps) + " steps, " + std::to_string(R.DeepSteps) + " at depth 1 or more";
  for (const std::string& F : R.Faults) S += "\n  " + F;
  if (!R.Faults.empty()) S += "\nactions:\n" + ActionListText(R.Actions);
  return S;
}

// Seeds 1 to 8 start from a song set up in the window, seed 8 through the host's files as the
// program starts; 300 steps each.
TEST(UserActionFuzz, EveryInvariantHoldsOverTheFixedSeeds) {
  constexpr int Steps = 300;
  int Total = 0, Deep = 0;
  const auto Start = std::chrono::steady_clock::now();
  for (uint64_t Seed = 1; Seed <= 8; ++Seed) {
    const TFuzzSeedResult R = RunFuzzSeed(Seed, Steps);
    Total += R.Steps;
    Deep += R.DeepSteps;
    EXPECT_TRUE(R.Faults.empty()) << Report(R);
    EXPECT_GT(R.Steps, 0) << Report(R);
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  std::printf("[ fuzz     ] 8 seeds, %d steps (%d at depth 1 or more) in %.1f s\n", Total, Deep, Seconds);
  // A driver that never sends input while something is under way tests nothing of what it is for.
  EXPECT_GT(Deep, Total / 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TWatchedApplication App(argc, argv);
  SetUpFuzzProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
