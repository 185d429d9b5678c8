// Playback in the real main window under the offscreen platform, with the audio library
// replaced by a scripted stream: the Play, Pause and Stop buttons, the marker following the
// audible frame, the marker's press, drag and double click, the Jump To items, and the chord
// sheet following by half bars.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/ViewDrawOverride.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/Language.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordTemplates.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t BarFrames = Rate / 2;  // bars of half a second

int16_t SampleOf(int64_t Frame) { return static_cast<int16_t>(Frame % 30000 + 1); }

class MainWindowPlayback : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    ClearAudioOutputGlobals();
    ClearPlaybackGlobals();
    Form = new TAudioToMidiForm;
    ASSERT_TRUE(PA_Is_Initted);
    Form->show();
    QCoreApplication::processEvents();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1044, 677);
    QCoreApplication::processEvents();
    // The tests drive the follow step themselves.
    Form->IdleTimer->stop();
  }
  void TearDown() override {
    if (Form) {
      Form->QVLExchangeWasSaved = true;  // no send-back question, no exchange files written
      Form->close();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete Form.data();
    ClearAudioToMidiFormGlobals();
    ClearPlaybackGlobals();
    ClearAudioOutputGlobals();
  }

  // A song whose samples tell their frame, with a grid of half-second bars, set up as opening
  // a song does: 8 seconds shown, the stream opened for it, stopped and rewound.
  void LoadSong(int64_t NumFrames) {
    std::vector<int16_t> S;
    for (int64_t F = 0; F < NumFrames; ++F) S.push_back(SampleOf(F));
    const std::string Path = Dir.File("song.wav");
    ASSERT_TRUE(WriteShortAudioFile(Path, Rate, 1, S));
    BeatMapStretch = new TBeatMapStretch;
    ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(Path));
    BeatMapStretch->BarInfoClearAll(true, true, true, true);
    const int32_t NumBars = static_cast<int32_t>((NumFrames + BarFrames - 1) / BarFrames);
    for (int32_t B = 0; B < NumBars; ++B) {
      TBarInfo& Bar = BarInfoAry[B];
      Bar.BarNum = B;
      Bar.NumBeats = 4;
      Bar.NumEighths = 8;
      Bar.InvBeatSize = 1;
      Bar.BarDurSamps = BarFrames;
      for (int E = 0; E < 8; ++E) Bar.EighthNoteSamp[E] = B * BarFrames + E * BarFrames / 8;
    }
    BarInfoAryNumBars = NumBars;
    ShowSongFromStart(*Form, std::min(1.0, 8.0 * Rate / static_cast<double>(NumFrames)));
    Form->OpenOutputStreamForSong(*BeatMapStretch);
    ASSERT_NE(FPaStreamP, nullptr);
    Form->StopButtonClick();
  }

  // The frame under the marker's line.
  int32_t MarkerFrame() const {
    return Form->HorzPixelToSamp(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset);
  }
  // The marker line's pixel for a frame in view.
  int32_t PixelOf(int32_t Frame) const {
    int32_t P = 0;
    EXPECT_TRUE(Form->SampToHorzPixel(Frame, P));
    return P;
  }
  QString Caption(uint16_t Id) const { return QString::fromStdString(PS(Id)); }
  // The chord sheet in the note bars' place, laid out for the song.
  void ShowChordSheet() {
    Form->NotesPB->hide();
    Form->CSheetPB->show();
    Form->AssignCSRects();
  }
  void Follow() {
    NextOnScreenPlaybackUpdateTime = 0;
    Form->IdleTimerTimer();
  }
  QPoint OnMarker(int X) const { return QPoint(X, Form->LocMarkerSpdBut->height() / 2); }
  // Playing from the start, the marker on the frame heard a little after the first buffer.
  void PlayWithTheMarkerFollowing() {
    QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
    ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
    Fake.Clock = 0.1;
    Follow();
  }

  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TRecordingMessageBoxes Boxes;
  TTempProgramFolder Dir;
  QPointer<TAudioToMidiForm> Form;
};

TEST_F(MainWindowPlayback, PlayPauseAndStopButtonsWithTheMarkerFollowingWhatIsHeard) {
  LoadSong(Rate * 3);
  EXPECT_TRUE(Form->PlayButton->isEnabled());
  EXPECT_EQ(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, PixelOf(0));

  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_TRUE(Fake.IsRunning);
  EXPECT_EQ(Form->PlayButton->text(), Caption(4432));

  // The timer step puts the marker on the audible frame: at 1.0003 s, a buffer filled at 0.5 s
  // with 0.05 s latency has played 0.4503 s (19858 frames) of the song.
  ASSERT_EQ(Fake.RunBufferAt(0.5), paContinue);
  Fake.Clock = 1.0003;
  Follow();
  EXPECT_EQ(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, PixelOf(19858));

  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(Form->PlayButton->text(), Caption(15325));
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 19858);

  QTest::mouseClick(Form->StopButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 0);
  EXPECT_EQ(MarkerFrame(), 0);
  EXPECT_EQ(Form->PlayButton->text(), Caption(15325));
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(MainWindowPlayback, IdlePassesMoveTheMarkerAtMostOnceIn16Ms) {
  LoadSong(Rate * 3);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(0.5), paContinue);
  Fake.Clock = 1.0003;
  NextOnScreenPlaybackUpdateTime = 0;
  ASSERT_NE(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, PixelOf(19858));

  // The 20 ms timer is stopped; a 2 ms ticker keeps waking the event loop, so the queue empties
  // again and again, until the window has stepped the marker three times. Each time the queue
  // has emptied the window may step the marker; the pass watcher below, connected after the
  // window's own, sees each step as a new due time.
  std::vector<uint32_t> Dues;
  const TIdlePasses Idle = CountIdlePasses(
      2, [&](const TIdlePasses&) { return Dues.size() >= 3; },
      [&] {
        if (NextOnScreenPlaybackUpdateTime != 0 && (Dues.empty() || Dues.back() != NextOnScreenPlaybackUpdateTime))
          Dues.push_back(NextOnScreenPlaybackUpdateTime);
      },
      10000);

  EXPECT_EQ(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, PixelOf(19858));
  ASSERT_GE(Dues.size(), 3u);
  for (size_t I = 1; I < Dues.size(); ++I) EXPECT_GE(Dues[I] - Dues[I - 1], 16u) << I;
  // No spinning: the loop waited between the passes, each woken by a tick or by what a step of
  // the marker posted, however fast the machine runs.
  EXPECT_LE(Idle.Passes, 2 * Idle.Ticks + 4 * static_cast<int>(Dues.size()) + 4);
}

// The idle pass steps the marker outside any event delivery; an error there (the stream clock
// failing) is shown by the exception handler, which then closes the window, instead of escaping
// the event loop.
TEST_F(MainWindowPlayback, AnErrorInTheIdlePassesMarkerStepIsShownAndClosesTheWindow) {
  LoadSong(Rate * 3);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(0.5), paContinue);
  Form->QVLExchangeWasSaved = true;  // the close asks nothing
  Fake.ClockFails = true;
  NextOnScreenPlaybackUpdateTime = 0;
  bool Escaped = false;
  try {
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Form->isVisible(); }, 20000));
  } catch (const std::exception&) {
    Escaped = true;
  }
  EXPECT_FALSE(Escaped);
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.front().first, "the stream clock failed");
  EXPECT_EQ(PlayState.load(), 0);
}

TEST_F(MainWindowPlayback, DraggedMarkerIsWherePlayKeysStartButThePlayButtonStartsAtTheBeginning) {
  LoadSong(Rate * 3);
  Form->TheDblClickTime = 0;
  TMarkerButton* M = Form->LocMarkerSpdBut;
  const int32_t Left0 = M->x();
  QTest::mousePress(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset));
  EXPECT_EQ(M->Tag, 1);
  QTest::mouseMove(M, OnMarker(TMarkerButton::LineOffset + 300));
  QTest::mouseRelease(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset + 300));
  EXPECT_EQ(M->Tag, 0);
  EXPECT_EQ(M->x(), Left0 + 300);
  const int32_t Dragged = BeatMapStretch->OutIdx.load();
  EXPECT_EQ(Dragged, Form->HorzPixelToSamp(Left0 + 300 + TMarkerButton::LineOffset));
  EXPECT_GT(Dragged, 0);

  // The play keys start from the marker ...
  Form->PlayButtonClick(M);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 1), paContinue);
  EXPECT_EQ(Fake.LastBuffer[0], SampleOf(Dragged));
  Form->StopButtonClick();
  // ... the Play button from the start.
  Form->BSetOutIdx(Dragged, false);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 1), paContinue);
  EXPECT_EQ(Fake.LastBuffer[0], SampleOf(0));
}

TEST_F(MainWindowPlayback, ClickingOnTheMarkersLineLeavesItInPlace) {
  LoadSong(Rate * 60);  // several frames to a pixel
  Form->TheDblClickTime = 0;
  Form->BSetOutIdx(200000, false);
  TMarkerButton* M = Form->LocMarkerSpdBut;
  const int32_t Left = M->x();
  for (int I = 0; I < 5; ++I) {
    QTest::mouseClick(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset));
    ASSERT_EQ(M->x(), Left) << I;
  }
  // A click beside the line moves the marker by just that much.
  QTest::mouseClick(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset + 3));
  EXPECT_EQ(M->x(), Left + 3);
}

TEST_F(MainWindowPlayback, SinglePressWhilePlayingPausesAndADoubleClickPlaysFromTheClickedPlace) {
  LoadSong(Rate * 3);
  Form->TheDblClickTime = 60000;
  TMarkerButton* M = Form->LocMarkerSpdBut;
  ASSERT_NO_FATAL_FAILURE(PlayWithTheMarkerFollowing());
  const int32_t Left = M->x();

  // One press while playing: paused, the position where the pointer is.
  QTest::mousePress(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset + 40));
  QTest::mouseRelease(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset + 40));
  EXPECT_EQ(PlayState.load(), 1);
  const int32_t Clicked = Form->HorzPixelToSamp(Left + 40 + TMarkerButton::LineOffset);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Clicked);
  EXPECT_EQ(M->x(), Left + 40);

  // The second press at the same place on the screen (now on the line) is a double click:
  // playback resumes from there and the drag ends.
  Form->CStripPBTag = 1;
  QTest::mousePress(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset));
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_EQ(M->Tag, 0);
  EXPECT_EQ(Form->CStripPBTag, 0);
  EXPECT_EQ(Form->LastLocMarkerMouseDownTime, 0u);
  QTest::mouseRelease(M, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset));
  ASSERT_EQ(Fake.RunBufferAt(1.0, 2), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{SampleOf(Clicked), SampleOf(Clicked + 1)}));
}

// The marker's press acts whatever the button: a right press while playing pauses at the pressed
// frame, and the audio popup opens. The popup takes the release, so the drag the press began ends
// when the popup closes: moving over the marker afterwards leaves the position alone.
TEST_F(MainWindowPlayback, ARightPressOnTheMarkerPausesThereAndThePopupEndsTheDrag) {
  LoadSong(Rate * 3);
  Form->TheDblClickTime = 0;
  TMarkerButton* M = Form->LocMarkerSpdBut;
  ASSERT_NO_FATAL_FAILURE(PlayWithTheMarkerFollowing());
  const int32_t Left = M->x();
  // Through the window, which follows a right press with the context-menu event; beside the
  // marker's line, on the button.
  QTest::mousePress(Form->windowHandle(), Qt::RightButton, {},
                    M->mapTo(Form.data(), OnMarker(TMarkerButton::LineOffset + 4)));
  EXPECT_EQ(PlayState.load(), 1);
  const int32_t Pressed = Form->HorzPixelToSamp(Left + 4 + TMarkerButton::LineOffset);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Pressed);
  EXPECT_EQ(M->x(), Left + 4);
  // The popup takes the release: the drag the press began has ended.
  ASSERT_TRUE(Form->AudRtClickMenu->isVisible());
  EXPECT_EQ(M->Tag, 0);
  Form->AudRtClickMenu->close();
  QTest::mouseMove(M, OnMarker(TMarkerButton::LineOffset + 100));
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Pressed);
  // A release that does reach the marker ends the drag too, whatever its button.
  QTest::mousePress(M, Qt::RightButton, {}, OnMarker(TMarkerButton::LineOffset));
  EXPECT_EQ(M->Tag, 1);
  QTest::mouseRelease(M, Qt::RightButton, {}, OnMarker(TMarkerButton::LineOffset));
  EXPECT_EQ(M->Tag, 0);
}

// On the chord sheet a click locates to its half bar, and the press of a double click (which Qt
// delivers as an event of its own) locates again and plays from there.
TEST_F(MainWindowPlayback, ADoubleClickOnTheChordSheetPlaysFromTheClickedHalfBar) {
  LoadSong(Rate * 3);
  ShowChordSheet();
  Form->TheDblClickTime = 60000;
  const TRect32 R = BarInfoAry[2].HalfBarRect[1];
  const QPoint At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  const int32_t HalfBar = 2 * BarFrames + BarFrames / 2;

  QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, {}, At);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), HalfBar);
  EXPECT_NE(Form->LastCSheetMouseDownTime, 0u);

  QTest::mouseDClick(Form->CSheetPB, Qt::LeftButton, {}, At);
  QTest::mouseRelease(Form->CSheetPB, Qt::LeftButton, {}, At);
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_TRUE(Fake.IsRunning);
  EXPECT_EQ(Form->PlayButton->text(), Caption(4432));
  EXPECT_EQ(Form->LastCSheetMouseDownTime, 0u);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 2), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{SampleOf(HalfBar), SampleOf(HalfBar + 1)}));
}

TEST_F(MainWindowPlayback, JumpToBarOneDuringPlaybackCentresItAndPlaysOnFromIt) {
  LoadSong(Rate * 30);
  QVL_Bar1Samp = Rate * 20;
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  Form->AudRtClickMenu_JumpTo_Bar1_MI->trigger();
  EXPECT_EQ(PlayState.load(), 2);
  // Eight seconds shown, bar one in the middle of them.
  EXPECT_NEAR(Form->WavDisplayStartSamp, Rate * 16, Form->HorzScrollMul + 1);
  EXPECT_NEAR(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, Form->WavPB->width() / 2, 1);
  EXPECT_EQ(MarkerFrame(), Form->HorzPixelToSamp(PixelOf(QVL_Bar1Samp)));
  ASSERT_EQ(Fake.RunBufferAt(2.0, 1), paContinue);
  EXPECT_EQ(Fake.LastBuffer[0], SampleOf(QVL_Bar1Samp));
}

TEST_F(MainWindowPlayback, WaveFileStartAndEndItems) {
  LoadSong(Rate * 3);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  for (int B = 0; B < 20; ++B) ASSERT_EQ(Fake.RunBufferAt(B * 0.0116), paContinue);
  // Start: playback goes on from frame 0, crossfaded.
  Form->AudRtClickMenu_JumpTo_WavStart_MI->trigger();
  EXPECT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(0.3, 1), paContinue);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 1);

  // End: paused on the last frame; playing on reaches the end at once, which stops and rewinds.
  Form->AudRtClickMenu_JumpTo_WavEnd_MI->trigger();
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Rate * 3 - 1);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(1.0), paContinue);
  Fake.Clock = 1.2;
  Follow();
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 0);
  EXPECT_EQ(MarkerFrame(), 0);
}

TEST_F(MainWindowPlayback, ChordSheetFollowsOncePerHalfBar) {
  LoadSong(Rate * 3);
  Form->NotesPB->hide();
  Form->CSheetPB->show();
  int SheetDraws = 0;
  const TViewDrawOverride SheetDraw(Form->CSheetPBDraw, [&](QPainter&) { ++SheetDraws; });
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 64), paContinue);
  QCoreApplication::processEvents();
  SheetDraws = 0;
  std::vector<std::pair<int32_t, int32_t>> Seen;
  // Timer steps every 20 ms through the first second: four half bars.
  for (double T = 0.06; T < 1.05; T += 0.02) {
    Fake.Clock = T;
    Follow();
    QCoreApplication::processEvents();
    if (Seen.empty() || Seen.back() != std::make_pair(CurBarIdx, CurHalfBarIdx)) Seen.emplace_back(CurBarIdx, CurHalfBarIdx);
  }
  EXPECT_EQ(Seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(SheetDraws, 3);  // one for each change after the first step
}

// A scroll of the user's while the song plays pauses at what was heard, and the position change
// that follows puts the play position under the marker; the window's own scrolling as it
// follows playback pauses nothing.
TEST_F(MainWindowPlayback, AUserScrollDuringPlaybackPausesAndTheFollowingScrollDoesNot) {
  LoadSong(Rate * 30);
  ShowChordSheet();
  const auto PlayOn = [&](double T) {
    QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
    ASSERT_EQ(PlayState.load(), 2);
    ASSERT_EQ(Fake.RunBufferAt(T), paContinue);
  };
  // Past the eight seconds shown: the view scrolls to the frame heard, playing on.
  PlayOn(0.0);
  Fake.Clock = 9.0;
  Follow();
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_GT(Form->HorzScroll->value(), 0);
  EXPECT_GT(Form->VertScroll->value(), 0);

  struct TCase {
    const char* What;
    QScrollBar* Bar;
    QPoint Beside;  // in the trough, well after the thumb
  };
  const TCase Cases[] = {
      {"waveform", Form->HorzScroll, QPoint(Form->HorzScroll->width() * 9 / 10, Form->HorzScroll->height() / 2)},
      {"chord sheet", Form->VertScroll, QPoint(Form->VertScroll->width() / 2, Form->VertScroll->height() * 9 / 10)},
  };
  double T = 9.0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    if (PlayState.load() != 2) PlayOn(T);
    // The timer's step has just followed what is heard, as it does every 16 ms while playing.
    T += 1.0;
    Fake.Clock = T;
    Follow();
    const int32_t Heard = CalcRTSampLoc(*BeatMapStretch);
    const int ValueBefore = C.Bar->value();
    std::vector<int32_t> PlayStateAtChange;
    const auto Watch = QObject::connect(C.Bar, &QScrollBar::valueChanged, [&] { PlayStateAtChange.push_back(PlayState.load()); });
    QTest::mouseClick(C.Bar, Qt::LeftButton, {}, C.Beside);
    QObject::disconnect(Watch);
    EXPECT_EQ(PlayState.load(), 1);
    EXPECT_FALSE(Fake.IsRunning);
    EXPECT_EQ(Form->PlayButton->text(), Caption(15325));
    // Paused before the position changed, which then moved the play position from what was heard.
    ASSERT_GT(C.Bar->value(), ValueBefore);
    EXPECT_EQ(PlayStateAtChange, std::vector<int32_t>{1});
    EXPECT_NE(BeatMapStretch->OutIdx.load(), Heard);
    if (C.Bar == Form->HorzScroll)
      EXPECT_EQ(BeatMapStretch->OutIdx.load(), MarkerFrame());
    else
      EXPECT_EQ(BeatMapStretch->OutIdx.load(), BarInfoAry[C.Bar->value()].EighthNoteSamp[0]);
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

// A scroll position that changes during playback without the user's scroll (the bar clamping to
// a new maximum, say) leaves the play position alone: playback goes on from where it is.
TEST_F(MainWindowPlayback, AScrollPositionChangedWhilePlayingLeavesThePlayPosition) {
  LoadSong(Rate * 30);
  ShowChordSheet();
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(PlayState.load(), 2);
  double T = 0.0;
  ASSERT_EQ(Fake.RunBufferAt(T), paContinue);
  for (QScrollBar* Bar : {static_cast<QScrollBar*>(Form->HorzScroll), Form->VertScroll}) {
    SCOPED_TRACE(Bar == Form->HorzScroll ? "waveform" : "chord sheet");
    const int32_t Out = BeatMapStretch->OutIdx.load();
    const int ValueBefore = Bar->value();
    Bar->setValue(Bar->maximum());
    ASSERT_NE(Bar->value(), ValueBefore);
    T += 512.0 / Rate;
    ASSERT_EQ(Fake.RunBufferAt(T), paContinue);
    EXPECT_EQ(PlayState.load(), 2);
    EXPECT_EQ(BeatMapStretch->OutIdx.load(), Out + 512);
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

// After each bar it finishes the background worker asks the window to repaint: only the chord
// sheet is drawn again, and while the song plays the worker asks for nothing.
TEST_F(MainWindowPlayback, TheWorkersRepaintRequestDrawsOnlyTheChordSheetAndNoneComesWhilePlaying) {
  LoadSong(Rate * 4);
  ShowChordSheet();
  int Wav = 0, Ruler = 0, Strip = 0, Sheet = 0;
  const TViewDrawOverride WavDraw(Form->WavPBDraw, [&](QPainter&) { ++Wav; });
  const TViewDrawOverride RulerDraw(Form->PosPBDraw, [&](QPainter&) { ++Ruler; });
  const TViewDrawOverride StripDraw(Form->CStripPBDraw, [&](QPainter&) { ++Strip; });
  const TViewDrawOverride SheetDraw(Form->CSheetPBDraw, [&](QPainter&) { ++Sheet; });
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  QCoreApplication::processEvents();
  Wav = Ruler = Strip = Sheet = 0;

  // The worker analyses the song from its start while it plays.
  HandSongToAnalysis(*Form);
  BgndRestartFromStart();
  ASSERT_TRUE(RunEventLoopUntil([] { return BgndBarIdx() >= 2; }));
  EXPECT_EQ(Sheet, 0) << "no repaint asked for while playing";

  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(PlayState.load(), 1);
  QCoreApplication::processEvents();
  Wav = Ruler = Strip = Sheet = 0;
  ASSERT_LT(BgndBarIdx(), BarInfoAryNumBars - 1);
  ASSERT_TRUE(RunEventLoopUntil([] { return BgndBarIdx() >= BarInfoAryNumBars; }));
  QCoreApplication::processEvents();
  EXPECT_GE(Sheet, 1) << "paused, each finished bar asks for the chord sheet";
  EXPECT_EQ(Wav + Ruler + Strip, 0) << "and for nothing else";
}

TEST_F(MainWindowPlayback, SongWithoutFramesKeepsTheMarkerAtItsStart) {
  LoadSong(0);
  for (const int32_t In : {0, 10, -10}) {
    Form->BSetOutIdx(In, false);
    EXPECT_EQ(BeatMapStretch->OutIdx.load(), 0);
    EXPECT_EQ(Form->LocMarkerSpdBut->x() + TMarkerButton::LineOffset, 0);
  }
  QTest::mouseClick(Form->LocMarkerSpdBut, Qt::LeftButton, {}, OnMarker(TMarkerButton::LineOffset));
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 0);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 4), paContinue);
  EXPECT_EQ(Fake.LastBuffer, std::vector<int16_t>(4, 0));
  Follow();
  QTest::mouseClick(Form->StopButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 0);
}

TEST_F(MainWindowPlayback, WithoutAStreamPlayIsDisabledAndDoesNothing) {
  Fake.OpenErr = paDeviceUnavailable;
  std::vector<int16_t> S(Rate, 100);
  const std::string Path = Dir.File("song.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, Rate, 1, S));
  BeatMapStretch = new TBeatMapStretch;
  ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(Path));
  BeatMapStretch->ReadyToGo = true;
  Form->OpenOutputStreamForSong(*BeatMapStretch);
  EXPECT_FALSE(Form->PlayButton->isEnabled());
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);  // the play keys still reach it
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Fake.StartCount, 0);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(MainWindowPlayback, ClosingWhilePlayingStopsTheStreamBeforeClosingIt) {
  LoadSong(Rate * 3);
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  Form->QVLExchangeWasSaved = true;
  Form->close();
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_FALSE(Fake.IsOpen);
  EXPECT_GE(Fake.StopCount, 1);
  EXPECT_EQ(Fake.CloseCount, 1);
  EXPECT_EQ(Fake.TerminateCount, 1);
  EXPECT_TRUE(Boxes.Shown.empty());
}

}  // namespace
