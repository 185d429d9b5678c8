// The main window's keys under the offscreen platform, with the audio library replaced by a
// scripted stream: every key is offered to the window before the control it is sent to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/GridCommands.h"
#include "app/Playback.h"
#include "app/ViewGeometry.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EditingFormFixture.h"
#include "app/ui/EventLoop.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "support/AudioFixture.h"
#include "support/ChordSong.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

// Stands for the control that has the focus: it takes every key that reaches it.
class TKeySink final : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<int> Keys;

 protected:
  void keyPressEvent(QKeyEvent* E) override {
    // The modifier keys' own presses are not of interest here.
    const int K = E->key();
    if (K != Qt::Key_Shift && K != Qt::Key_Control && K != Qt::Key_Alt && K != Qt::Key_Meta) Keys.push_back(K);
    E->accept();
  }
};

// A control that takes no key: Qt offers each key it gets to its parents in turn.
class TKeyIgnorer final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void keyPressEvent(QKeyEvent* E) override { E->ignore(); }
};

class KeyCommandsForm : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    Sink = new TKeySink(Form->ClientPanel);
  }

  // A song of eight chords, one per 4/4 bar of two seconds, under a grid laid on its bars, set
  // up as opening a song does; the window counts as shown.
  void LoadSong() {
    const std::vector<std::string> Chords = {"C", "F", "G", "C", "Am", "Dm", "G", "C"};
    TAudioFixture Audio(Rate, 1, ChordSongFrames(Rate, 120.0, 4410, Chords.size()));
    Song = AddChordSong(Audio, 120.0, 4410, Chords);
    ASSERT_NO_FATAL_FAILURE(ReadSong(Audio));
    BeatMapStretch->SampsPerMinute = Rate * 60.0;
    BeatMapStretch->SampsPerMs = Rate / 1000.0;
    BeatMapStretch->CalcPCueAry();
    LayChordSongGrid(Song);
    BeatMapStretch->UpdateBar1IdxAndBar1Samp(0);
    ShowSongFromStart(*Form, 1.0);
    Form->OpenOutputStreamForSong(*BeatMapStretch);
    ASSERT_NE(FPaStreamP, nullptr);
    Form->StopButtonClick();
    Form->AssignCSRects();
    FirstFormShowWasDone = true;
  }

  void Press(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, QWidget* To = nullptr) {
    QWidget* W = To ? To : Sink;
    if (Key >= Qt::Key_MediaPlay && Key <= Qt::Key_MediaLast) {
      // Keys without a character, which QTest cannot spell, sent as the platform would.
      QKeyEvent Down(QEvent::KeyPress, Key, Mods);
      QApplication::sendEvent(W, &Down);
      QKeyEvent Up(QEvent::KeyRelease, Key, Mods);
      QApplication::sendEvent(W, &Up);
      return;
    }
    QTest::keyClick(W, static_cast<Qt::Key>(Key), Mods);
  }
  int32_t Position() const { return CalcRTSampLoc(*BeatMapStretch); }
  int32_t StartOf(int32_t B) const { return BarInfoAry[B].EighthNoteSamp[0]; }
  int32_t MiddleOf(int32_t B) const { return StartOf(B) + BarInfoAry[B].BarDurSamps / 2; }
  static uint32_t PartMarker(int32_t B) { return BarInfoAry[B].CSFlags & CSF_PartMarkerMask; }

  TKeySink* Sink = nullptr;
  TChordSong Song;
};

TEST_F(KeyCommandsForm, WithoutASongEveryKeyReachesTheFocusedControl) {
  const int Keys[] = {Qt::Key_Space, Qt::Key_C, Qt::Key_Left, Qt::Key_Escape, Qt::Key_P,
                      Qt::Key_F8,    Qt::Key_F6, Qt::Key_Home, Qt::Key_Tab};
  FirstFormShowWasDone = true;
  for (const int K : Keys) Press(K);
  EXPECT_EQ(Sink->Keys, std::vector<int>(std::begin(Keys), std::end(Keys)));
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(PlayState.load(), 0);
}

TEST_F(KeyCommandsForm, ChordLettersOpenTheEditorWithTheCapitalTyped) {
  LoadSong();
  CurBarIdx = 2;
  CurHalfBarIdx = 1;
  Press(Qt::Key_C);  // typed lower-case
  EXPECT_TRUE(Sink->Keys.empty());
  ASSERT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 2);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  EXPECT_EQ(Form->InplaceEdit->text(), QStringLiteral("C"));
  EXPECT_TRUE(Form->InplaceEdit->selectedText().isEmpty());
  // Further letters go to the edit box.
  Press(Qt::Key_M, Qt::NoModifier, Form->InplaceEdit);
  EXPECT_EQ(Form->InplaceEdit->text(), QStringLiteral("Cm"));
  ASSERT_TRUE(Form->PossiblyStopInplaceEditing());

  Press(Qt::Key_G, Qt::ShiftModifier);
  ASSERT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit->text(), QStringLiteral("G"));
  ASSERT_TRUE(Form->PossiblyStopInplaceEditing());

  // With Ctrl or Alt, and beyond G, letters are no chords.
  Press(Qt::Key_C, Qt::ControlModifier);
  Press(Qt::Key_A, Qt::AltModifier);
  Press(Qt::Key_H);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(Sink->Keys, (std::vector<int>{Qt::Key_C, Qt::Key_A, Qt::Key_H}));
}

TEST_F(KeyCommandsForm, EditorArrowsCommitAndMoveOrBeepAndStayOnARefusedChord) {
  LoadSong();
  CurBarIdx = 1;
  CurHalfBarIdx = 0;
  Press(Qt::Key_F);
  ASSERT_EQ(Form->InplaceEdit_State, 1);
  QLineEdit* Edit = Form->InplaceEdit;

  Edit->setText(QStringLiteral("F7"));
  Press(Qt::Key_Right, Qt::NoModifier, Edit);
  EXPECT_EQ(BarInfoAry[1].HalfBarChordStr[0].Str(), "F7");
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 1);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);

  Edit->setText(QStringLiteral("Xq9"));
  Press(Qt::Key_Down, Qt::NoModifier, Edit);
  EXPECT_EQ(Boxes.Beeps, 1);
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 1);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  EXPECT_EQ(Edit->text(), QStringLiteral("Xq9"));

  Edit->setText(QStringLiteral("G7"));
  Press(Qt::Key_Down, Qt::NoModifier, Edit);
  EXPECT_EQ(BarInfoAry[1].HalfBarChordStr[1].Str(), "G7");
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 1 + Form->CSNumCols);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  Press(Qt::Key_Left, Qt::NoModifier, Edit);  // the text as it opened
  Press(Qt::Key_Up, Qt::NoModifier, Edit);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 1);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 0);
  EXPECT_EQ(Boxes.Beeps, 1);
  EXPECT_TRUE(Sink->Keys.empty());

  // Enter commits at the next idle pass, not inside the key handler.
  Edit->setText(QStringLiteral("Am"));
  Press(Qt::Key_Return, Qt::NoModifier, Edit);
  EXPECT_TRUE(Form->NeedToHideInplaceEdit);
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(BarInfoAry[1].HalfBarChordStr[0].Str(), "F7");
  EXPECT_TRUE(RunEventLoopUntil([&] { return Form->InplaceEdit_State == 0; }));
  EXPECT_EQ(BarInfoAry[1].HalfBarChordStr[0].Str(), "Am");
  EXPECT_EQ(Boxes.Beeps, 1);
}

TEST_F(KeyCommandsForm, ArrowsAndPageKeysStepThroughHalfBarsAndSheetRows) {
  LoadSong();
  const int32_t Last = BarInfoAryNumBars - 1;
  ASSERT_EQ(Form->CSNumCols, 4);
  struct TCase {
    int Key;
    int32_t From, To;
  };
  const TCase Cases[] = {
      {Qt::Key_Right, StartOf(2) + 10, MiddleOf(2)},
      {Qt::Key_Right, MiddleOf(2), StartOf(3)},
      {Qt::Key_Right, MiddleOf(Last) + 10, StartOf(Last)},  // the last bar has no next
      {Qt::Key_Left, MiddleOf(2) + 10, StartOf(2)},
      {Qt::Key_Left, StartOf(2) + 10, MiddleOf(1)},
      {Qt::Key_Left, StartOf(0) + 10, StartOf(0)},          // nothing before the first bar
      {Qt::Key_Up, MiddleOf(5), StartOf(1)},
      {Qt::Key_PageUp, MiddleOf(5), StartOf(1)},
      {Qt::Key_Up, MiddleOf(2), StartOf(0)},                // first row: bar index 0
      {Qt::Key_Down, MiddleOf(2), StartOf(6)},
      {Qt::Key_PageDown, MiddleOf(2), StartOf(6)},
      {Qt::Key_MediaNext, MiddleOf(2), StartOf(6)},
      {Qt::Key_MediaPrevious, MiddleOf(6), StartOf(2)},
      {Qt::Key_Down, MiddleOf(5), StartOf(Last)},           // last row: the last bar
      {Qt::Key_Home, MiddleOf(5), 0},
      {Qt::Key_W, MiddleOf(5), 0},
      {Qt::Key_End, MiddleOf(5), static_cast<int32_t>(BeatMapStretch->AudioAryNumSampFrames) - 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "key " << C.Key << " from " << C.From);
    Form->BSetOutIdx(C.From, false);
    Press(C.Key);
    EXPECT_EQ(Position(), C.To);
    EXPECT_EQ(PlayState.load(), 0);
  }
  EXPECT_TRUE(Sink->Keys.empty());
}

TEST_F(KeyCommandsForm, SpacePlaysAndPausesHomeRewindsWhilePlayingEscapeStopsAndRewinds) {
  LoadSong();
  Form->BSetOutIdx(StartOf(3), false);
  Form->LocMarkerSpdBut->Tag = 1;
  Form->PosPBTag = 1;
  Press(Qt::Key_Space);
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_EQ(Position(), StartOf(3));  // from the marker
  EXPECT_EQ(Form->LocMarkerSpdBut->Tag, 0);
  EXPECT_EQ(Form->PosPBTag, 0);

  Press(Qt::Key_Home);
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_EQ(InitialOutIdx, 0);
  Press(Qt::Key_MediaTogglePlayPause);
  EXPECT_EQ(PlayState.load(), 1);
  Press(Qt::Key_MediaPlay);
  EXPECT_EQ(PlayState.load(), 2);

  Press(Qt::Key_Escape);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Position(), 0);
  Form->BSetOutIdx(StartOf(2), false);
  Press(Qt::Key_Pause);
  EXPECT_EQ(Position(), 0);
  EXPECT_TRUE(Sink->Keys.empty());

  // Before the window's first showing the transport keys do nothing, but are still taken.
  FirstFormShowWasDone = false;
  Form->BSetOutIdx(StartOf(2), false);
  Press(Qt::Key_Space);
  Press(Qt::Key_Escape);
  Press(Qt::Key_End);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Position(), StartOf(2));
  EXPECT_TRUE(Sink->Keys.empty());
}

TEST_F(KeyCommandsForm, PartMarkerKeyMarksTheBarUnderThePositionAndStillReachesTheControl) {
  LoadSong();
  const int32_t LateInBar3 = BarInfoAry[3].EighthNoteSamp[6];
  Form->BSetOutIdx(LateInBar3, false);
  Press(Qt::Key_P);
  EXPECT_EQ(PartMarker(3), 1u);
  EXPECT_EQ(PartMarker(4), 0u);
  EXPECT_EQ(Sink->Keys, std::vector<int>{Qt::Key_P});

  // Playing, in the bar's last beat: the bar about to begin.
  Form->BSetOutIdx(LateInBar3, false);
  Press(Qt::Key_Space);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Position(), LateInBar3);
  Press(Qt::Key_P);
  EXPECT_EQ(PartMarker(3), 1u);
  EXPECT_EQ(PartMarker(4), 1u);
  Press(Qt::Key_Escape);

  // Earlier in the bar, playing, it is the bar itself.
  Form->BSetOutIdx(BarInfoAry[3].EighthNoteSamp[5], false);
  Press(Qt::Key_Space);
  Press(Qt::Key_P);
  EXPECT_EQ(PartMarker(3), 2u);
  EXPECT_EQ(PartMarker(4), 1u);
}

// Qt builds each key event on the stack, so a key often has the address of the one before it; a
// key sent to the parent of the control that took the one before is a key of its own all the
// same, while a key passed up to the parents by a control that takes none is acted on once.
TEST_F(KeyCommandsForm, EachKeyIsActedOnOnceWhereverItGoes) {
  LoadSong();
  QWidget* Parent = Sink->parentWidget();
  ASSERT_NE(Parent, nullptr);
  // The first key taken by the window (Space plays), then by the control itself (X does nothing
  // to playing); the second, sent to the parent, plays or pauses either way.
  const struct {
    int First;
    int32_t AfterFirst, AfterSecond;
    std::vector<int> SinkKeys;
  } Cases[] = {
      {Qt::Key_Space, 2, 1, {}},
      {Qt::Key_X, 0, 2, {Qt::Key_X}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.First);
    Form->StopButtonClick();
    Sink->Keys.clear();
    Press(C.First);
    ASSERT_EQ(PlayState.load(), C.AfterFirst) << "the first key";
    Press(Qt::Key_Space, Qt::NoModifier, Parent);
    EXPECT_EQ(PlayState.load(), C.AfterSecond) << "the second key played or paused";
    EXPECT_EQ(Sink->Keys, C.SinkKeys);
  }
  Form->StopButtonClick();

  // Twice in a row without releasing, each time to the parent of the one before.
  QTest::keyPress(Sink, Qt::Key_Space);
  QTest::keyPress(Parent, Qt::Key_Space);
  EXPECT_EQ(PlayState.load(), 1);
  Form->StopButtonClick();

  // P is left to the controls: one that takes no key passes it up, and the marker steps once.
  auto* Ignorer = new TKeyIgnorer(Form->ClientPanel);
  Form->BSetOutIdx(StartOf(3), false);
  Press(Qt::Key_P, Qt::NoModifier, Ignorer);
  EXPECT_EQ(PartMarker(3), 1u);
  Press(Qt::Key_P, Qt::NoModifier, Ignorer);
  EXPECT_EQ(PartMarker(3), 2u);
}

TEST_F(KeyCommandsForm, BarOneAndTapKeysRunTheButtonsCommands) {
  LoadSong();
  // F6 at bar 2's downbeat: a fresh grid from there.
  Form->BSetOutIdx(StartOf(2), false);
  Press(Qt::Key_F6);
  EXPECT_TRUE(Form->UserHasDefinedTheBar1);
  EXPECT_NEAR(QVL_Bar1Samp, static_cast<double>(Song.BarStarts[2]), Rate * 0.06);
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], QVL_Bar1Samp);

  // F8, keypad + and Tab each tap the nearest barline onto the position.
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Mods;
  };
  const TCase Taps[] = {{Qt::Key_F8, Qt::NoModifier}, {Qt::Key_Plus, Qt::KeypadModifier}, {Qt::Key_Tab, Qt::NoModifier}};
  int32_t Bar = QVL_Bar1_BarIdx + 1;
  for (const TCase& T : Taps) {
    SCOPED_TRACE(T.Key);
    const int32_t Tap = StartOf(Bar) + 700;
    Form->BSetOutIdx(Tap, false);
    Press(T.Key, T.Mods);
    EXPECT_TRUE(BarInfoAry[Bar].IsGBL);
    EXPECT_NEAR(StartOf(Bar), Tap, Rate * 0.06);
    ++Bar;
  }
  EXPECT_TRUE(Sink->Keys.empty());
  // The main keyboard's plus is another key.
  Press(Qt::Key_Plus);
  EXPECT_EQ(Sink->Keys, std::vector<int>{Qt::Key_Plus});
}

}  // namespace
