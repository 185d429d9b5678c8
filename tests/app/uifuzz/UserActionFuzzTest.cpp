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
                  std::to_string(R.Steps) + " steps, " + std::to_string(R.DeepSteps) + " at depth 1 or more" +
                  (R.Windows > 1 ? ", opened again by the host" : "");
  for (const std::string& F : R.Faults) S += "\n  " + F;
  if (!R.Faults.empty()) S += "\nactions:\n" + ActionListText(R.Actions);
  return S;
}

// Seeds 1 to 16, of which 8 and 16 open the song through the host's files as the program starts
// and the rest start from a song set up in the window; up to 300 steps each, fewer when the
// seed's actions leave the window first.
TEST(UserActionFuzz, EveryInvariantHoldsOverTheFixedSeeds) {
  constexpr int Steps = 300;
  constexpr uint64_t Seeds = 16;
  int Total = 0, Deep = 0;
  const auto Start = std::chrono::steady_clock::now();
  for (uint64_t Seed = 1; Seed <= Seeds; ++Seed) {
    const TFuzzSeedResult R = RunFuzzSeed(Seed, Steps);
    Total += R.Steps;
    Deep += R.DeepSteps;
    EXPECT_TRUE(R.Faults.empty()) << Report(R);
    EXPECT_GT(R.Steps, 0) << Report(R);
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  std::printf("[ fuzz     ] %d seeds, %d steps (%d at depth 1 or more) in %.1f s\n", static_cast<int>(Seeds), Total, Deep,
              Seconds);
  // A driver that never sends input while something is under way tests nothing of what it is for.
  EXPECT_GT(Deep, Total / 10);
}

// A sequence the fuzzer found and shrank, replayed with the answers of its seed.
struct TShrunkCase {
  const char* Name;
  uint64_t Seed;
  std::vector<TUserAction> Actions;
};
void PrintTo(const TShrunkCase& C, std::ostream* Os) { *Os << C.Name; }

class ShrunkSequence : public testing::TestWithParam<TShrunkCase> {};

TEST_P(ShrunkSequence, EveryInvariantHolds) {
  const TShrunkCase& C = GetParam();
  const TFuzzSeedResult R = RunFuzzSeed(C.Seed, static_cast<int>(C.Actions.size()), &C.Actions);
  EXPECT_TRUE(R.Faults.empty()) << Report(R);
}

INSTANTIATE_TEST_SUITE_P(Found, ShrunkSequence,
                         testing::Values(
                             // The host's song opens with the steps firing inside its progress
                             // rows, which let window messages through: the opening laid the
                             // song's timeline holding the analysis lock there.
                             TShrunkCase{"StepsDuringTheHostsOpening", 8, {}},
                             // A barline held on the ruler and moved, then a tap: the release
                             // dropped the held barline at a frame of the grid it was grabbed on,
                             // before the bar the tap had just moved there.
                             TShrunkCase{"ATapDuringADrag", 7,
                                         {{0, 19, 9392},       // Key: F6, bar one
                                          {2, 53292, 44285},   // Move
                                          {1, 42547, 37123},   // Press
                                          {2, 17872, 35046},   // Move
                                          {0, 59638, 63954},   // Key
                                          {1, 48908, 14317},   // Press: near a barline of the ruler
                                          {2, 44983, 11005},   // Move: inside the drag's range
                                          {0, 20, 32597},      // Key: F8, a tap
                                          {2, 60498, 25547}}},  // Move; the release follows
                             // Taps make short bars; barlines dropped after them lay the rest of
                             // the song out at their pace, and a later drop leaves such bars
                             // between two barlines the user set.
                             TShrunkCase{"DropsAfterShortTappedBars", 20134,
                                         {{1, 27238, 30442},   // Press
                                          {3, 1885, 58638},    // Release
                                          {2, 28511, 35781},   // Move
                                          {6, 9524, 23084},    // Button: zoom out
                                          {0, 1022, 24051},    // Key: down
                                          {0, 60635, 58874},   // Key: left
                                          {0, 62372, 34040},   // Key: F8, a tap
                                          {14, 55990, 47454},  // Typing
                                          {0, 42892, 20225},   // Key: End
                                          {1, 573, 24196},     // Press: the ruler, middle button
                                          {2, 10070, 7398},    // Move
                                          {3, 36307, 46515},   // Release: the drop
                                          {8, 36402, 29800},   // PopupItem
                                          {1, 11019, 20170},   // Press: the ruler, middle button
                                          {3, 11724, 8243},    // Release: the drop
                                          {8, 45110, 32917},   // PopupItem
                                          {1, 64975, 45657}}},  // Press
                             // A barline dropped an eighth after bar one lays the rest out at
                             // that pace; a second drop may then shrink a bar to an eighth of it.
                             TShrunkCase{"ADropAmongBarsAtAShortBarsPace", 900004,
                                         {{4, 63661, 28658},   // DoubleClick: the marker
                                          {6, 15772, 46864},   // Button: Set Bar 1
                                          {0, 39748, 19053},   // Key: E, the chord editor
                                          {1, 31730, 8458},    // Press: the ruler
                                          {2, 37733, 41452},   // Move
                                          {3, 45194, 27487},   // Release: the drop
                                          {6, 4887, 5980},     // Button
                                          {1, 48315, 535},     // Press: the ruler
                                          {2, 55434, 11846}}},  // Move; the release follows
                             // End, then F8 before bar one is set: the grid is laid from a bar
                             // one at the song's last frame, whose bars there have no length.
                             TShrunkCase{"BarOneAtTheSongsLastFrame", 400036,
                                         {{0, 43216, 43199},   // Key: End
                                          {3, 49168, 42233},   // Release
                                          {6, 3493, 41999},    // Button: F8
                                          {13, 18952, 41428},  // Worker
                                          {0, 46930, 35129}}},  // Key: keypad +, a tap
                             // F8 lays the grid from a first bar one; Set Bar One then, near the start.
                             TShrunkCase{"BarOneNearTheStartAfterAFirstTap", 124,
                                         {{0, 39329, 33942},   // Key: Page Up on the numerator list
                                          {6, 10003, 7496},    // Button: F8
                                          {12, 34951, 47820},  // Clock: 411 ms
                                          {0, 46328, 58355},   // Key: previous track
                                          {6, 26382, 22639}}},  // Button: Set Bar 1, right button
                             // Three taps make user barlines, so the numerator list asks before
                             // it lays the grid afresh; the window closes while it asks. The
                             // results were sent from inside the question, and the new grid was
                             // laid under the written files once it was answered. Found as seed
                             // 2100214 under load, and made up again from its steps.
                             TShrunkCase{"ACloseWhileTheNumeratorListAsks", 3,
                                         {{0, 12, 2},    // Key: right, the next half bar
                                          {0, 20, 2},    // Key: F8, a tap
                                          {12, 0, 0},    // Clock
                                          {0, 12, 2},    // Key: right
                                          {0, 12, 2},    // Key: right
                                          {0, 12, 2},    // Key: right
                                          {0, 20, 2},    // Key: F8
                                          {12, 0, 0},    // Clock
                                          {0, 12, 2},    // Key: right
                                          {0, 12, 2},    // Key: right
                                          {0, 12, 2},    // Key: right
                                          {0, 20, 2},    // Key: F8
                                          {12, 0, 0},    // Clock
                                          {14, 1, 0},    // Typing: Am7, the chord editor opens
                                          {12, 0, 0},    // Clock
                                          {0, 16, 6},    // Key: End on the numerator list: the question
                                          {16, 3, 0}}},  // WayOut: the close box, the question open
                             // Drops lay the bars after them out at the pace of the short bars
                             // before; a double click on the ruler drops a barline twice more, and
                             // the bars it lays are held to a drop's rules, not the floor.
                             TShrunkCase{"ADoubleClickOnTheRulerAmongShortBars", 5100385,
                                         {{0, 3476, 8371},     // Key: Shift+F8, the first bar one
                                          {8, 47035, 11012},   // PopupItem
                                          {1, 35902, 48814},   // Press: the ruler near a barline
                                          {2, 58191, 35476},   // Move
                                          {3, 32927, 37405},   // Release: the drop
                                          {13, 2862, 934},     // Worker
                                          {1, 19750, 61500},   // Press: the marker
                                          {3, 19137, 56467},   // Release
                                          {1, 57021, 18237},   // Press: the ruler
                                          {2, 13927, 46758},   // Move
                                          {3, 58319, 52227},   // Release: the drop
                                          {12, 17956, 61679},  // Clock
                                          {1, 35255, 60141},   // Press
                                          {12, 53984, 34335},  // Clock
                                          {3, 11435, 62608},   // Release
                                          {12, 47957, 46631},  // Clock
                                          {3, 33859, 42475},   // Release
                                          {12, 5008, 14992},   // Clock
                                          {6, 59123, 52583},   // Button: F8, right button
                                          {0, 58262, 4929},    // Key: down
                                          {4, 4297, 25550}}},  // DoubleClick: the ruler
                             // Playback runs on under the audio popup and pages the zoomed view;
                             // the item then chosen acted on the bar under the pixel in the new
                             // view, not on the bar the popup opened over.
                             TShrunkCase{"APopupItemAfterPlaybackPagedTheView", 300047,
                                         {{0, 10255, 21435},   // Key: next track
                                          {0, 17398, 24093},   // Key: space, play
                                          {6, 36575, 50274},   // Button: zoom in
                                          {0, 47264, 15613},   // Key: W
                                          {1, 25811, 23384},   // Press: the strip, right button: the popup
                                          {12, 479, 39461},    // Clock: the view pages on
                                          {8, 62982, 11508}}},  // PopupItem: Change Bar Time Sig
                             // End while a barline is held: the release dropped it at its range's
                             // end in the view that had moved, not under the pointer.
                             TShrunkCase{"EndDuringAHeldDrag", 300013,
                                         {{0, 49397, 58171},   // Key
                                          {0, 4770, 34535},    // Key: Page Down
                                          {6, 33147, 28530},   // Button
                                          {3, 45152, 18094},   // Release
                                          {1, 52907, 25071},   // Press: the ruler near a barline
                                          {0, 16, 2}}},        // Key: End, to the ruler; the release follows
                             // A scrub on the chord strip whose release went to a menu of the
                             // menu bar: the strip went on scrubbing with no button down.
                             TShrunkCase{"AScrubReleasedOnAMenu", 1,
                                         {{17, 52079, 36463},  // HeldElsewhere: the strip, a menu, released there
                                          {2, 28516, 4961},    // Move
                                          {0, 56647, 50219}}},  // Key
                             // A fine-tune drag whose release went to a menu: the slider still
                             // followed the mouse, and the tuning shown was not the banks'.
                             TShrunkCase{"AFineTuneDragReleasedOnAMenu", 9,
                                         {{17, 25911, 44293},  // HeldElsewhere: the slider, a menu, released there
                                          {2, 32026, 16786},   // Move
                                          {3, 43873, 9107}}},  // Release
                             // A barline held while the audio popup took the mouse, its release
                             // lost: the ruler went on holding the drag.
                             TShrunkCase{"ABarlineDragUnderThePopupReleasedNowhere", 2,
                                         {{0, 33429, 30156},   // Key: Tab, bar one
                                          {6, 27612, 52120},   // Button: Set Bar 1
                                          {17, 55630, 43323},  // HeldElsewhere: a barline, the popup, no release
                                          {1, 49464, 57137},   // Press
                                          {10, 7595, 3693}}},  // Slider
                             // Bar one at the song's last frame leaves bars of no length there;
                             // the grid sent after more edits must still come back as sent.
                             TShrunkCase{"EditsAfterBarOneAtTheSongsLastFrameComeBack", 600023,
                                         {{0, 16, 2},          // Key: End
                                          {0, 21, 9826},       // Key: Tab, bar one
                                          {14, 14726, 17147},  // Typing
                                          {0, 7107, 11286},    // Key: Home
                                          {1, 54298, 4763},    // Press: the ruler
                                          {2, 52818, 4722},    // Move
                                          {0, 22, 45113},      // Key: keypad +, a tap
                                          {3, 51185, 41779},   // Release
                                          {6, 29562, 61317}}},  // Button: Set Bar 1
                             // Set Bar One from the audio popup over the song's first frames,
                             // bar one not yet set: the grid is laid with bar one at the start.
                             TShrunkCase{"SetBarOneFromThePopupNearTheStart", 81000047,
                                         {{1, 11546, 2320},     // Press
                                          {8, 49035, 25386}}},  // PopupItem: Set Bar One
                             // Barlines held while the audio popup took the mouse: the popup
                             // ends each drag as its release would, dropping the barline, and
                             // the bars the drop laid out were held to the floor of the layout.
                             TShrunkCase{"DropsMadeAsTheAudioPopupTookTheMouse", 72000076,
                                         {{0, 34905, 9330},     // Key
                                          {0, 19000, 53167},    // Key
                                          {17, 27064, 14628},   // HeldElsewhere: a barline, the popup
                                          {0, 49297, 23114},    // Key
                                          {17, 9823, 10695}}}  // HeldElsewhere: a barline, the popup
                             ),
                         [](const testing::TestParamInfo<TShrunkCase>& I) { return std::string(I.param.Name); });

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TWatchedApplication App(argc, argv);
  SetUpFuzzProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
