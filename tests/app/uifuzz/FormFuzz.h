#pragma once
// A user-action fuzzer for the main window: long random sequences of what a user can do, sent as
// real Qt input to the real window on a generated song, with input arriving while commands,
// questions, dialogs and drags are under way, and the song and the host's files checked whenever
// the program is at rest and after the window has closed. Besides the program's own invariants it
// checks what the user meant: a barline drop lands under the pointer, a popup's item acts where
// the popup opened, no gesture outlives a release that went to another window, and the host's
// second opening of the files sent shows the grid that was sent.
#include <QApplication>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One thing the user does. Kind says what; A and B choose where or which (their meaning depends
// on the kind, and any value is valid: each is reduced to the choices that exist at the time).
struct TUserAction {
  uint8_t Kind = 0;
  uint16_t A = 0;
  uint16_t B = 0;
  bool operator==(const TUserAction&) const = default;
};

struct TFuzzSeedResult {
  uint64_t Seed = 0;
  bool HostOpening = false;       // the song came through the host's exchange files
  int Windows = 0;                // windows run: a second when the host opened the files sent
  int Steps = 0;                  // actions delivered
  int DeepSteps = 0;              // ... of them while something was under way
  int StepsInCommand = 0, StepsInQuestion = 0, StepsInDialog = 0, StepsInProgress = 0, StepsInDrag = 0;
  std::vector<std::string> Faults;  // empty when every invariant held
  std::vector<TUserAction> Actions;  // every action drawn, in order, for a replay
  std::string Ending;               // how the window was left
};

// The seed chooses the song's setting up (every eighth seed opens it through the host's files),
// the actions and the answers to questions and dialogs. When the window sent its results, a
// second window opens on the files written, as the host would start the program again; odd seeds
// go on acting on it for half as many steps again. With Replay, the actions are taken from it
// instead (the answers still from the seed), and the run ends once they are used up.
TFuzzSeedResult RunFuzzSeed(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay = nullptr);

// The shortest list found that still fails with the given fault's kind, by removing actions.
std::vector<TUserAction> ShrinkFuzzSeed(uint64_t Seed, const std::vector<TUserAction>& Actions,
                                        const std::string& Fault);

// The actions as C++ initialiser text, one action a line with its name, for a table case.
std::string ActionListText(const std::vector<TUserAction>& Actions);
// Every kind's name, as ActionListText writes it.
std::string ActionKindName(uint8_t Kind);

// The window's process-wide set-up for a run: the chord model's tables and the program's own
// progress windows and dialogs, as the start routine makes them. Call once, after QApplication.
void SetUpFuzzProcess();
// The application of a fuzzing program: as the program's own, every event is delivered through
// the main window's exception handler; what reaches that handler is also counted as a fault.
class TWatchedApplication final : public QApplication {
 public:
  TWatchedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;
};
