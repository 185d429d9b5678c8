// Longer runs of the user-action fuzzer: seeds from a range until a time limit, each failing
// seed shrunk to a short list of actions printed for a case of the suite.
//   fuzz_ui [--minutes M] [--seeds FIRST-LAST] [--steps N] [--no-shrink]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/uifuzz/FormFuzz.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  double Minutes = 1.0;
  uint64_t First = 1, Last = 1000000;
  int Steps = 300;
  bool Shrink = true;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    const bool HasValue = I + 1 < argc;
    if (A == "--minutes" && HasValue) {
      Minutes = std::atof(argv[++I]);
    } else if (A == "--seeds" && HasValue) {
      const std::string R = argv[++I];
      const size_t Dash = R.find('-');
      First = std::strtoull(R.c_str(), nullptr, 10);
      Last = Dash == std::string::npos ? First : std::strtoull(R.c_str() + Dash + 1, nullptr, 10);
    } else if (A == "--steps" && HasValue) {
      Steps = std::atoi(argv[++I]);
    } else if (A == "--no-shrink") {
      Shrink = false;
    } else {
      std::fprintf(stderr, "usage: %s [--minutes M] [--seeds FIRST-LAST] [--steps N] [--no-shrink]\n", argv[0]);
      return 2;
    }
  }
  TWatchedApplication App(argc, argv);
  SetUpFuzzProcess();
  const auto Start = std::chrono::steady_clock::now();
  const auto Elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(); };
  long long Total = 0, Deep = 0, Command = 0, Question = 0, Dialog = 0, Progress = 0, Drag = 0;
  uint64_t Seeds = 0, Failed = 0, Reopened = 0, Seed = First;
  for (; Seed <= Last && Elapsed() < Minutes * 60.0; ++Seed) {
    const TFuzzSeedResult R = RunFuzzSeed(Seed, Steps);
    ++Seeds;
    Total += R.Steps;
    Deep += R.DeepSteps;
    Command += R.StepsInCommand;
    Question += R.StepsInQuestion;
    Dialog += R.StepsInDialog;
    Progress += R.StepsInProgress;
    Drag += R.StepsInDrag;
    Reopened += R.Windows > 1;
    std::printf("seed %llu%s: %d steps, %d deep, %s%s\n", static_cast<unsigned long long>(Seed),
                R.HostOpening ? " (host)" : "", R.Steps, R.DeepSteps, R.Ending.c_str(), R.Faults.empty() ? "" : ", FAILED");
    std::fflush(stdout);
    if (R.Faults.empty()) continue;
    ++Failed;
    for (const std::string& F : R.Faults) std::printf("  %s\n", F.c_str());
    // Each fault on its own: the shortest list that still shows it.
    for (size_t I = 0; Shrink && I < R.Faults.size(); ++I) {
      const auto Short = ShrinkFuzzSeed(Seed, R.Actions, R.Faults[I]);
      std::printf("  fault %zu shrunk from %zu to %zu actions (seed %llu):\n%s", I + 1, R.Actions.size(), Short.size(),
                  static_cast<unsigned long long>(Seed), ActionListText(Short).c_str());
      std::fflush(stdout);
    }
    std::fflush(stdout);
  }
  const double T = Elapsed();
  std::printf("\nseeds %llu-%llu (%llu run) in %.0f s: %lld steps, %.1f steps/s, %lld at depth 1 or more "
              "(in a command %lld, a question %lld, a dialog %lld, a progress window %lld, a drag %lld); "
              "%llu opened again by the host; %llu failed\n",
              static_cast<unsigned long long>(First), static_cast<unsigned long long>(Seed - 1),
              static_cast<unsigned long long>(Seeds), T, Total, Total / std::max(T, 1e-9), Deep, Command, Question,
              Dialog, Progress, Drag, static_cast<unsigned long long>(Reopened), static_cast<unsigned long long>(Failed));
  return Failed == 0 ? 0 : 1;
}
