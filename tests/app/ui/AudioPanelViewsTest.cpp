// The three views of the audio panel on a real window: the waveform, the bar ruler with barline
// dragging, and the chord strip with scrubbing, on a song read from a generated wave file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/ChordStrip.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "app/TempoText.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/LockProbe.h"
#include "platform/Clock.h"
#include "platform/ui/Colors.h"
#include "support/AudioFixture.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr uint32_t SongFrames = 529200;  // 12 s
constexpr int32_t BarLen = 88000;        // six 4/4 bars from frame 0; bar index 1 is bar one
constexpr int32_t EighthLen = BarLen / 8;
constexpr int32_t NumBars = 6;
constexpr int32_t ClickFrame = 200000;   // the one click, inside bar 2
constexpr int32_t FramesPerPixel = 400;  // the scale most tests use: bar b starts at pixel 220 b


uint32_t ColorAt(const QImage& Img, int X, int Y) { return Platform::FromQColor(Img.pixelColor(X, Y)); }

// Dark pixels of text and black lines (not the dark green beat lines).
bool IsInk(const QImage& Img, int X, int Y) {
  const QColor C = Img.pixelColor(X, Y);
  return C.red() < 100 && C.green() < 100 && C.blue() < 100;
}

// The rows and columns with ink inside a rectangle; empty (Top > Bottom) without any.
struct TInkBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  bool Empty() const { return Right < 0; }
};
TInkBox InkIn(const QImage& Img, int L, int T, int R, int B) {
  TInkBox Box;
  for (int Y = T; Y < B; ++Y)
    for (int X = L; X < R; ++X)
      if (IsInk(Img, X, Y)) {
        Box.Left = std::min(Box.Left, X);
        Box.Right = std::max(Box.Right, X);
        Box.Top = std::min(Box.Top, Y);
        Box.Bottom = std::max(Box.Bottom, Y);
      }
  return Box;
}

void DeletePosted() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AudioPanelViews : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }

  void SetUp() override {
    ClearAll();
    Form = new TAudioToMidiForm;
    Form->show();
    QCoreApplication::processEvents();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1044, 677);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    Form->StopButtonClick();
    delete Form;
    DeletePosted();
    ClearAll();
  }
  static void ClearAll() {
    ClearAudioToMidiFormGlobals();
    ClearAudioOutputGlobals();
    ClearPlaybackGlobals();
    ClearBarTableGlobals();
    ClearTempoGlobals();
    ClearBarRulerGlobals();
    ClearChordStripGlobals();
  }

  // Twelve seconds of silence with one click, a positive and a negative plateau and a burst of
  // sine, read from a real wave file; six hand-laid 4/4 bars over it.
  void LoadSong() {
    TAudioFixture Audio(Rate, 1, SongFrames);
    for (int32_t S = 100000; S < 104000; ++S) Audio.At(S, 0) = 0.5f;
    for (int32_t S = 120000; S < 124000; ++S) Audio.At(S, 0) = -0.5f;
    Audio.AddSine(140000, 4000, 441.0, 0.8f);
    Audio.AddClick(ClickFrame, 0.9f, 40);
    const std::string Path = Dir.File("song.wav");
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    delete BeatMapStretch;
    BeatMapStretch = new TBeatMapStretch;
    ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(Path));
    BeatMapStretch->SampsPerMinute = Rate * 60.0;
    BeatMapStretch->SampsPerMs = Rate / 1000.0;
    std::vector<int32_t> Starts;
    for (int32_t B = 0; B <= NumBars; ++B) Starts.push_back(B * BarLen);
    LayBars(Starts);
    BeatMapStretch->UpdateBar1IdxAndBar1Samp(1);
    AverageTempo = 120.0;
    BeatMapStretch->ReadyToGo = true;
    SetScale(FramesPerPixel, 0);
    Form->OpenOutputStreamForSong(*BeatMapStretch);
    ASSERT_NE(FPaStreamP, nullptr);
    // As opening a song does: stopped at the first frame.
    Form->StopButtonClick();
  }

  // 4/4 bars from Starts[0] to the last entry, each with evenly spaced eighths; bar index 1 is
  // bar one.
  static void LayBars(const std::vector<int32_t>& Starts) {
    BeatMapStretch->BarInfoClearAll(true, true, true, true);
    const int32_t Count = static_cast<int32_t>(Starts.size()) - 1;
    for (int32_t B = 0; B < Count; ++B) {
      TBarInfo& Bar = BarInfoAry[B];
      Bar.BarNum = B - 1;
      Bar.NumBeats = 4;
      Bar.NumEighths = 8;
      Bar.InvBeatSize = 1;
      Bar.BarDurSamps = Starts[B + 1] - Starts[B];
      for (int E = 0; E < 8; ++E) Bar.EighthNoteSamp[E] = Starts[B] + E * Bar.BarDurSamps / 8;
    }
    BarInfoAryNumBars = Count;
  }

  // The window from frame Start at exactly FPP frames per view pixel.
  void SetScale(double FPP, int32_t Start) {
    const int32_t W = Form->WavPB->width();
    Form->ZoomFracOfWavFile = W * FPP / SongFrames;
    ASSERT_LE(Form->ZoomFracOfWavFile, 1.0);
    Form->CalcHorzScrollMul();
    Form->WavDisplayStartSamp = Start;
    Form->WavDisplayEndSamp = Start + static_cast<int32_t>(Form->WindowSampSize + 0.5);
  }

  QImage Render(TPaintBox* PB) {
    Form->InvalidateAudioPanelParts(true, true, true, true, true);
    return PB->grab().toImage();
  }

  uint32_t Face(QWidget* W) const { return Platform::FromQColor(W->palette().color(QPalette::Button)); }

  // The broadband onset nearest a frame.
  int32_t NearestCue(int32_t Samp) const {
    int32_t Best = -1;
    for (int32_t I = 0; I < BeatMapStretch->InWavFileNumCues; ++I) {
      const int32_t C = BeatMapStretch->PCueAry[I].SampIdx;
      if (Best < 0 || std::abs(C - Samp) < std::abs(Best - Samp)) Best = C;
    }
    return Best;
  }

  void Press(QWidget* W, int X, Qt::MouseButton Button = Qt::LeftButton) { QTest::mousePress(W, Button, {}, QPoint(X, 10)); }
  void Move(QWidget* W, int X) { QTest::mouseMove(W, QPoint(X, 10)); }
  void Release(QWidget* W, int X, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseRelease(W, Button, {}, QPoint(X, 10));
  }
  // A left-button drag in the ruler from pixel From through the pixels Via.
  void DragBarline(int From, std::initializer_list<int> Via) {
    Press(Form->PosPB, From);
    for (int X : Via) Move(Form->PosPB, X);
    Release(Form->PosPB, Via.size() ? *(Via.end() - 1) : From);
  }
  int32_t PlayPos() const { return BeatMapStretch->OutIdx.load(); }
  // Plays from frame From (as the play keys do) and lets the stream fill a first buffer.
  void PlayFrom(int32_t From) {
    Form->BSetOutIdx(From, false);
    Form->PlayButtonClick(Form->LocMarkerSpdBut);
    ASSERT_EQ(PlayState.load(), 2);
    BufferAt(0.1, 256);
  }
  void BufferAt(double T, unsigned long Frames) {
    ASSERT_EQ(Fake.RunBufferAt(T, Frames), paContinue);
  }

  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TTempProgramFolder Dir;
  TRecordingMessageBoxes Boxes;
  TAudioToMidiForm* Form = nullptr;
};

// ---- Waveform view

TEST_F(AudioPanelViews, WaveformTraceFollowsTheAudio) {
  LoadSong();
  Form->ShowAudioBeatLines = false;
  Form->ShowBarTempo = false;
  const QImage Img = Render(Form->WavPB);
  ASSERT_EQ(Img.height(), 64);
  struct TCase {
    const char* Name;
    int X;
    std::initializer_list<int> TraceRows, BlankRows;
  };
  const TCase Cases[] = {
      {"silence runs along the centre", 50, {32}, {20, 31, 33, 44}},
      {"a positive plateau of 0.5 a quarter down from the top", 252, {16}, {32}},
      {"a negative plateau of -0.5 a quarter up from the bottom", 302, {48}, {32}},
      {"a sine of 0.8 spans its column from top to bottom", 355, {10, 32, 54}, {2, 62}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int Y : C.TraceRows) EXPECT_EQ(ColorAt(Img, C.X, Y), Gry0) << Y;
    for (int Y : C.BlankRows) EXPECT_EQ(ColorAt(Img, C.X, Y), 0xFFFFFFu) << Y;
  }
}

TEST_F(AudioPanelViews, OnsetLinesInTheirBandsColoursInsideTheWindow) {
  LoadSong();
  Form->ShowBarTempo = false;
  ASSERT_EQ(NearestCue(ClickFrame), 199559);
  QImage Img = Render(Form->WavPB);
  // The song-start marker at frame 0 is black, broadband onsets blue, both two pixels wide.
  EXPECT_EQ(ColorAt(Img, 0, 50), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 1, 50), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 2, 50), 0xFFFFFFu);
  const int X = 499;  // round(199559 / 400)
  EXPECT_EQ(ColorAt(Img, X - 1, 50), 0xFFFFFFu);
  EXPECT_EQ(ColorAt(Img, X, 50), 0xFF0000u);
  EXPECT_EQ(ColorAt(Img, X + 1, 50), 0xFF0000u);
  EXPECT_EQ(ColorAt(Img, X + 2, 50), 0xFFFFFFu);

  // An onset exactly at the window's first frame is drawn at pixel 0; the ones before it are not.
  SetScale(FramesPerPixel, 199559);
  Img = Render(Form->WavPB);
  EXPECT_EQ(ColorAt(Img, 0, 50), 0xFF0000u);
  EXPECT_EQ(ColorAt(Img, 1, 50), 0xFF0000u);
  EXPECT_EQ(ColorAt(Img, 2, 50), 0xFFFFFFu);

  Form->ShowAudioBeatLines = false;
  Img = Render(Form->WavPB);
  EXPECT_EQ(ColorAt(Img, 0, 50), 0xFFFFFFu);
}

TEST_F(AudioPanelViews, BarTempoLabelsFromBarIndexOneToTheBarBeforeTheLast) {
  LoadSong();
  Form->ShowAudioBeatLines = false;
  const int LabelWidth = QFontMetrics(Form->WavPB->font()).horizontalAdvance(
      QString::fromStdString(TempoText(8 * Rate * 60.0 / (BarLen * 2.0))));
  ASSERT_EQ(TempoText(8 * Rate * 60.0 / (BarLen * 2.0)), "120.273");
  // The label's box ends one pixel after its text.
  const auto LabelAt = [&](const QImage& Img, int X1) { return ColorAt(Img, X1 + LabelWidth, 5) == 0xFF0000u; };

  QImage Img = Render(Form->WavPB);
  EXPECT_EQ(ColorAt(Img, 1, 5), 0xFFFFFFu) << "bar index 0 has no label";
  for (int B = 1; B <= 4; ++B) EXPECT_TRUE(LabelAt(Img, 220 * B)) << B;
  EXPECT_EQ(ColorAt(Img, 220 + LabelWidth + 1, 5), 0xFFFFFFu);
  EXPECT_EQ(ColorAt(Img, 220 + LabelWidth, 12), 0xFFFFFFu) << "the box is 12 rows high";

  // Scrolled to the end: the table's last bar is never labelled.
  SetScale(FramesPerPixel, 116000);
  Img = Render(Form->WavPB);
  EXPECT_TRUE(LabelAt(Img, (4 * BarLen - 116000) / FramesPerPixel));
  EXPECT_EQ(ColorAt(Img, (5 * BarLen - 116000) / FramesPerPixel + 1, 5), 0xFFFFFFu);
  EXPECT_FALSE(LabelAt(Img, (5 * BarLen - 116000) / FramesPerPixel));

  Form->ShowBarTempo = false;
  Img = Render(Form->WavPB);
  EXPECT_FALSE(LabelAt(Img, (4 * BarLen - 116000) / FramesPerPixel));
}

// ---- Bar ruler

TEST_F(AudioPanelViews, RulerMarksBarlinesBeatsBarOneAndUserBarlines) {
  LoadSong();
  BarInfoAry[2].IsGBL = true;
  const QImage Img = Render(Form->PosPB);
  ASSERT_EQ(Img.height(), 32);
  const uint32_t Face = this->Face(Form->PosPB);
  constexpr uint32_t Black = 0x000000, Red = 0x0000FF, Green = 0x00FF00, DarkGreen = 0x008000;
  struct TCase {
    const char* Name;
    int X, Y;
    uint32_t Color;
  };
  const TCase Cases[] = {
      {"top edge", 100, 0, Black},
      {"bottom edge", 100, 31, Black},
      {"between marks", 100, 20, Face},
      {"barline of bar 3, first column", 660, 10, Black},
      {"barline of bar 3, second column", 661, 10, Black},
      {"handle of a found barline", 657, 22, Green},
      {"barline of the user-set bar 2", 440, 10, Black},
      {"handle of a user-set barline", 437, 22, Red},
      {"bar one: red left", 219, 10, Red},
      {"bar one: red right", 221, 10, Red},
      {"bar one: black outer left", 218, 10, Black},
      {"bar one: black centre", 220, 10, Black},
      {"bar one: black outer right", 222, 10, Black},
      {"beat 2 of bar 3", 715, 25, DarkGreen},
      {"beat 3 of bar 3", 770, 25, DarkGreen},
      {"no line between beats", 688, 25, Face},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ColorAt(Img, C.X, C.Y), C.Color) << C.Name;
}

TEST_F(AudioPanelViews, PressWithinTwelvePixelsOfABarlineStartsADrag) {
  struct TCase {
    int Offset;
    bool Drags;
  };
  for (const TCase& C : {TCase{0, true}, TCase{12, true}, TCase{-12, true}, TCase{13, false}, TCase{-13, false}}) {
    SCOPED_TRACE(C.Offset);
    LoadSong();
    Form->UserHasDefinedTheBar1 = true;
    const int X = 660 + C.Offset;  // bar 3 starts at frame 264000, pixel 660
    Press(Form->PosPB, X);
    EXPECT_EQ(Form->PosPBTag, C.Drags ? 1 : 0);
    EXPECT_EQ(Form->PosPB->cursor().shape(), C.Drags ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (C.Drags) {
      EXPECT_EQ(PlayPos(), X * FramesPerPixel) << "the play position follows the press";
    }
    Release(Form->PosPB, X);
    // Without a move the barline drops where it was pressed (no onset lies near).
    EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], C.Drags ? X * FramesPerPixel : 3 * BarLen);
    EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Form->PosPBTag, 0);
  }
}

TEST_F(AudioPanelViews, PressesThatDoNotStartADrag) {
  LoadSong();
  Form->UserHasDefinedTheBar1 = true;
  Press(Form->PosPB, 660, Qt::RightButton);
  EXPECT_EQ(Form->PosPBTag, 0) << "the right button opens the menu";
  Release(Form->PosPB, 660, Qt::RightButton);
  Press(Form->PosPB, 2);
  EXPECT_EQ(Form->PosPBTag, 0) << "the first barline of the table stays";
  Release(Form->PosPB, 2);
  for (int32_t B = 0; B < NumBars; ++B) EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], B * BarLen);

  // Hovering shows where a press would grab.
  Move(Form->PosPB, 665);
  EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::SplitHCursor);
  Move(Form->PosPB, 700);
  EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AudioPanelViews, ADragAbandonedByThePlayKeysLeavesTheBarline) {
  LoadSong();
  Form->UserHasDefinedTheBar1 = true;
  Press(Form->PosPB, 660);
  Move(Form->PosPB, 700);
  ASSERT_EQ(Form->PosPBTag, 1);
  Form->PosPBTag = 0;  // what the play and pause keys do
  Release(Form->PosPB, 700);
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 3 * BarLen);
  EXPECT_FALSE(BarInfoAry[3].IsGBL);
  EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AudioPanelViews, DragStaysInItsRangeAndDropsAtTheLastAcceptedPixel) {
  LoadSong();
  Form->UserHasDefinedTheBar1 = true;
  BgndCursor.store(PackBgndCursor({1, 3}));
  Form->LocMarkerSpdBut->Tag = 1;
  // Bar 3's barline may go from bar 2's second eighth (frame 187000, pixel 468) to its own last
  // eighth (frame 341000, pixel 852).
  Press(Form->PosPB, 660);
  struct TStep {
    int X;
    int Accepted;
  };
  for (const TStep& S : {TStep{700, 700}, TStep{853, 700}, TStep{852, 852}, TStep{467, 852}, TStep{468, 468},
                         TStep{460, 468}}) {
    SCOPED_TRACE(S.X);
    Move(Form->PosPB, S.X);
    EXPECT_EQ(CurMouseMoveBarTrackPixel, S.Accepted);
    EXPECT_EQ(PlayPos(), S.Accepted * FramesPerPixel);
  }
  Release(Form->PosPB, 460);

  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 468 * FramesPerPixel);
  EXPECT_TRUE(BarInfoAry[3].IsGBL);
  EXPECT_EQ(BarInfoAry[2].BarDurSamps, 468 * FramesPerPixel - 2 * BarLen);
  EXPECT_EQ(PlayPos(), 468 * FramesPerPixel);
  EXPECT_EQ(Form->AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
  // Analysis goes on from where the worker stood, as that is before the moved bar.
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{1, 0}));
  EXPECT_EQ(MouseMoveBarIdx, -1);
  EXPECT_EQ(Form->LocMarkerSpdBut->Tag, 0);
}

TEST_F(AudioPanelViews, DropSnapsToAnOnsetWithinSixtyMilliseconds) {
  struct TCase {
    const char* Name;
    int Pixel;
    bool Snaps;
  };
  // Bar 2's barline (pixel 440) dragged towards the onset at 199559.
  for (const TCase& C : {TCase{"53 ms before the onset", 493, true}, TCase{"72 ms before it", 491, false}}) {
    SCOPED_TRACE(C.Name);
    LoadSong();
    Form->UserHasDefinedTheBar1 = true;
    const int32_t Drop = C.Pixel * FramesPerPixel;
    ASSERT_EQ(std::abs(NearestCue(Drop) - Drop) <= Rate * 6 / 100, C.Snaps);
    DragBarline(440, {C.Pixel});
    EXPECT_EQ(BarInfoAry[2].EighthNoteSamp[0], C.Snaps ? NearestCue(Drop) : Drop);
    EXPECT_EQ(PlayPos(), Drop) << "the play position stays where the mouse was";
  }
}

TEST_F(AudioPanelViews, ASnapNeverTakesTheBarlineOutOfItsRange) {
  LoadSong();
  Form->UserHasDefinedTheBar1 = true;
  // Bar 2 is 1600 frames long from 199800, so its second eighth is at 200000, 441 frames after
  // the onset at 199559: a drop at the start of the range would snap before bar 2 itself.
  LayBars({0, BarLen, 199800, 201400, 289400, 377400, 465400});
  BeatMapStretch->UpdateBar1IdxAndBar1Samp(1);
  ASSERT_EQ(NearestCue(200000), 199559);
  DragBarline(504, {500});
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 200000);
  EXPECT_EQ(BarInfoAry[2].BarDurSamps, 200);
  EXPECT_EQ(BarInfoAry[2].EighthNoteSamp[0], 199800);
}

TEST_F(AudioPanelViews, FirstDropSetsBarOneAndLaysTheGridThenDropsMoveOneBarline) {
  LoadSong();
  ASSERT_FALSE(Form->UserHasDefinedTheBar1);
  BgndCursor.store(PackBgndCursor({3, 2}));
  DragBarline(660, {700});

  EXPECT_TRUE(Form->UserHasDefinedTheBar1);
  EXPECT_EQ(QVL_Bar1Samp, 280000);
  const int32_t Bar1 = QVL_Bar1_BarIdx;
  ASSERT_GT(Bar1, 0);
  EXPECT_EQ(BarInfoAry[Bar1].BarNum, 0);
  EXPECT_EQ(BarInfoAry[Bar1].EighthNoteSamp[0], 280000);
  EXPECT_EQ(BarInfoAry[0].EighthNoteSamp[0], 0) << "the grid reaches back to the song's start";
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0})) << "a new grid is analysed from the start";

  // The next drop only moves the barline it drags.
  const int32_t Next = Bar1 + 1;
  ASSERT_LT(Next, BarInfoAryNumBars);
  int32_t Pixel = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(BarInfoAry[Next].EighthNoteSamp[0], Pixel));
  const int32_t Before[2] = {BarInfoAry[Bar1 - 1].EighthNoteSamp[0], BarInfoAry[Bar1].EighthNoteSamp[0]};
  const int32_t OldNumBars = BarInfoAryNumBars;
  DragBarline(Pixel, {Pixel + 20});
  EXPECT_EQ(BarInfoAry[Next].EighthNoteSamp[0], (Pixel + 20) * FramesPerPixel);
  EXPECT_EQ(QVL_Bar1_BarIdx, Bar1);
  EXPECT_EQ(QVL_Bar1Samp, 280000);
  EXPECT_EQ(BarInfoAry[Bar1 - 1].EighthNoteSamp[0], Before[0]);
  EXPECT_EQ(BarInfoAry[Bar1].EighthNoteSamp[0], Before[1]);
  EXPECT_LE(std::abs(BarInfoAryNumBars - OldNumBars), 1);
}

TEST_F(AudioPanelViews, PressOnABarlineWhilePlayingPausesAndTheDropKeepsThePlayPosition) {
  LoadSong();
  Form->UserHasDefinedTheBar1 = true;
  PlayFrom(50000);
  Press(Form->PosPB, 300);  // away from every barline: the song plays on
  EXPECT_EQ(PlayState.load(), 2);
  Release(Form->PosPB, 300);
  Press(Form->PosPB, 660);
  EXPECT_EQ(PlayState.load(), 1) << "paused at the press";
  Move(Form->PosPB, 700);
  Release(Form->PosPB, 700);
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 700 * FramesPerPixel);
  EXPECT_EQ(PlayPos(), 700 * FramesPerPixel);
}

// ---- Chord strip

TEST_F(AudioPanelViews, ChordNamesFillTheirHalfOrTheWholeBarAndShrinkToFit) {
  LoadSong();
  Form->ShowEighthBass = false;
  Form->ShowBarChordsOnly = false;
  const char* Name = "Am";
  const auto SetChords = [](int B, const char* First, const char* Second) {
    BarInfoAry[B].HalfBarChordStr[0].Assign(First);
    BarInfoAry[B].HalfBarChordStr[1].Assign(Second);
  };
  SetChords(1, Name, "D");     // two names: Am has half a bar
  SetChords(2, Name, Name);    // the same twice: one name over the bar
  SetChords(3, Name, "");      // no second name: over the bar too
  SetChords(4, "Am7", "Am7");  // its bar runs past the window's end
  const QImage Img = Render(Form->CStripPB);
  ASSERT_EQ(Img.height(), 80);

  // At full size Am needs more than half a bar and less than a whole one, and Am7 fits a whole
  // bar but not the part of its bar left in the window (152 pixels).
  QFont F(QStringLiteral("NV Text"));
  F.setPixelSize(static_cast<int>(std::nearbyint(80 * CStripAscentMul)));
  const int FullWidth = QFontMetrics(F).horizontalAdvance(QString::fromLatin1(Name));
  ASSERT_GT(FullWidth, 120);
  ASSERT_LT(FullWidth, 200);
  const int FullWidth7 = QFontMetrics(F).horizontalAdvance(QStringLiteral("Am7"));
  ASSERT_GT(FullWidth7, 160);
  ASSERT_LE(FullWidth7, 220);

  const TInkBox Half = InkIn(Img, 223, 0, 330, 79);
  const TInkBox Second = InkIn(Img, 332, 0, 440, 79);
  const TInkBox Whole = InkIn(Img, 442, 0, 660, 79);
  const TInkBox NoSecond = InkIn(Img, 662, 0, 880, 79);
  const TInkBox AtEnd = InkIn(Img, 882, 0, 1032, 79);
  ASSERT_FALSE(Half.Empty() || Second.Empty() || Whole.Empty() || NoSecond.Empty() || AtEnd.Empty());

  EXPECT_GT(Whole.Right, 440 + 110) << "one name across the bar keeps its full size";
  EXPECT_GT(NoSecond.Right, 660 + 110);
  EXPECT_EQ(NoSecond.Top, Whole.Top);
  // Shrunk to its half bar: narrower and lower, its bottom where the full-size name's is.
  EXPECT_LT(Half.Right, 330);
  EXPECT_GT(Half.Top, Whole.Top + 10);
  EXPECT_NEAR(Half.Bottom, Whole.Bottom, 5);
  // Past the window the room ends at the strip's right edge, so that name shrinks too.
  EXPECT_GT(AtEnd.Top, Whole.Top + 5);
  EXPECT_LT(AtEnd.Right, 1031);
  // The second half holds only the other name, well left of the next barline.
  EXPECT_LT(Second.Right, 420);
}

TEST_F(AudioPanelViews, BassNotesTakeTheBottomSixteenRows) {
  LoadSong();
  Form->ShowBarChordsOnly = true;
  BarInfoAry[1].BarChordStr.Assign("C");
  for (int E = 0; E < 8; ++E) BarInfoAry[4].AnalysisFrame[E].LoudestBassNote[0] = 36;
  // Bar 3's eighths are not analysed (-1): they name no bass note.
  QImage Img = Render(Form->CStripPB);
  const TInkBox Chord = InkIn(Img, 223, 0, 438, 79);
  ASSERT_FALSE(Chord.Empty());
  EXPECT_LT(Chord.Bottom, 64) << "with bass notes the names keep above the bottom 16 rows";
  EXPECT_FALSE(InkIn(Img, 883, 64, 1032, 79).Empty()) << "bass names in the bottom rows";
  EXPECT_TRUE(InkIn(Img, 883, 0, 1032, 62).Empty());
  EXPECT_TRUE(InkIn(Img, 663, 0, 878, 79).Empty()) << "an unanalysed eighth has no bass name";

  Form->ShowEighthBass = false;
  Img = Render(Form->CStripPB);
  EXPECT_TRUE(InkIn(Img, 883, 0, 1032, 79).Empty());
  EXPECT_GT(InkIn(Img, 223, 0, 438, 79).Bottom, 64) << "without them the names use the full height";
}

TEST_F(AudioPanelViews, StripReadsChordNamesAndBassNotesUnderTheAnalysisLock) {
  LoadSong();
  Form->ShowBarChordsOnly = true;
  const QImage Empty = Render(Form->CStripPB);
  ASSERT_TRUE(InkIn(Empty, 223, 0, 438, 63).Empty());
  ASSERT_TRUE(InkIn(Empty, 883, 64, 1032, 79).Empty());

  // The worker holds the lock while it names bar 1 and finds bar 4's bass notes, and stores
  // them late in its step; a paint of the strip meanwhile waits for the step and shows both.
  std::thread Worker = StoreLateUnderTheAnalysisLock([] {
    BarInfoAry[1].BarChordStr.Assign("C");
    for (int E = 0; E < 8; ++E) BarInfoAry[4].AnalysisFrame[E].LoudestBassNote[0] = 36;
  });
  Form->CStripBB->NeedsUpdate = true;
  const QImage Img = Form->CStripPB->grab().toImage();
  Worker.join();
  EXPECT_FALSE(InkIn(Img, 223, 0, 438, 63).Empty()) << "the chord name stored in the step";
  EXPECT_FALSE(InkIn(Img, 883, 64, 1032, 79).Empty()) << "the bass names stored in the step";
}

TEST_F(AudioPanelViews, StripBeatLinesVanishWhenEighthsAreEighteenPixelsOrLessApart) {
  LoadSong();
  Form->ShowEighthBass = false;
  QImage Img = Render(Form->CStripPB);
  const uint32_t Face = this->Face(Form->CStripPB);
  EXPECT_EQ(ColorAt(Img, 935, 40), 0x008000u) << "beat 2 of bar 4, eighths 27.5 pixels apart";
  EXPECT_EQ(ColorAt(Img, 908, 40), Face);
  EXPECT_EQ(ColorAt(Img, 880, 40), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 881, 40), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 219, 40), 0x0000FFu) << "bar one";
  EXPECT_EQ(ColorAt(Img, 220, 40), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 221, 40), 0x0000FFu);
  EXPECT_EQ(ColorAt(Img, 222, 40), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 100, 79), 0x000000u) << "bottom edge";

  // A narrower window, 880 frames a pixel: eighths 12.5 pixels apart.
  Form->resize(600, 677);
  QCoreApplication::processEvents();
  SetScale(880, 0);
  Img = Render(Form->CStripPB);
  EXPECT_EQ(ColorAt(Img, 200, 40), 0x000000u) << "barlines stay";
  EXPECT_EQ(ColorAt(Img, 201, 40), 0x000000u);
  EXPECT_EQ(ColorAt(Img, 225, 40), Face) << "beat 2 of bar 2";
}

TEST_F(AudioPanelViews, PressAndDragInTheStripMoveThePlayPosition) {
  LoadSong();
  const uint32_t Before = Platform::TimeGetTimeMs();
  Press(Form->CStripPB, 300);
  const uint32_t After = Platform::TimeGetTimeMs();
  EXPECT_EQ(PlayPos(), 300 * FramesPerPixel);
  EXPECT_EQ(Form->CStripPBTag, 1);
  EXPECT_LE(Platform::MsElapsed(Before, Form->LastLocMarkerMouseDownTime), Platform::MsElapsed(Before, After));
  Move(Form->CStripPB, 350);
  EXPECT_EQ(PlayPos(), 350 * FramesPerPixel);
  Move(Form->CStripPB, 5000);  // beyond the panel: held at its width
  EXPECT_EQ(PlayPos(), Form->AudioPanel->width() * FramesPerPixel);
  Form->LocMarkerSpdBut->Tag = 1;
  Release(Form->CStripPB, 5000);
  EXPECT_EQ(Form->CStripPBTag, 0);
  EXPECT_EQ(Form->LocMarkerSpdBut->Tag, 0);

  // After the release, and with the right button, moves and presses leave the position alone.
  Move(Form->CStripPB, 100);
  Press(Form->CStripPB, 200, Qt::RightButton);
  EXPECT_EQ(Form->CStripPBTag, 0);
  Move(Form->CStripPB, 250);
  EXPECT_EQ(PlayPos(), Form->AudioPanel->width() * FramesPerPixel);
  Release(Form->CStripPB, 250, Qt::RightButton);
}

TEST_F(AudioPanelViews, StripScrubCrossfadesOnlyWhilePlaying) {
  LoadSong();
  // Pixel 252 lies on the plateau of 0.5 (16384) that starts at frame 100000; frame 50000 is silent.
  PlayFrom(50000);
  Press(Form->CStripPB, 252);
  BufferAt(0.2, 64);
  EXPECT_LT(std::abs(Fake.LastBuffer[0]), 1000) << "the jump fades in from the old, silent place";
  BufferAt(0.3, 1024);
  EXPECT_NEAR(Fake.LastBuffer[1000], 16384, 2);
  Release(Form->CStripPB, 252);

  Form->PlayButtonClick(Form->PlayButton);
  ASSERT_EQ(PlayState.load(), 1);
  Press(Form->CStripPB, 253);
  EXPECT_EQ(PlayPos(), 253 * FramesPerPixel) << "paused: the position moves at once";
  Release(Form->CStripPB, 253);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  BufferAt(0.4, 16);
  EXPECT_NEAR(Fake.LastBuffer[0], 16384, 2) << "without a crossfade";
}

}  // namespace
