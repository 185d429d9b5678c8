// The host round trip in the real main window (RoundTripFixture.h): the user presses OK, Cancel or
// closes the window, and the two exchange files are read back. A second start on the first one's
// output restores the user's work.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/ChordSheet.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "app/ui/RoundTripFixture.h"
#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/ChordText.h"
#include "harmony/FilterBank.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/ui/Colors.h"
#include "support/AudioFixture.h"
#include "support/ByteFile.h"
#include "support/ChordSong.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

// Offsets in the host's files.
constexpr size_t OffDataIncluded = 4;
constexpr size_t OffInWavFileName = 8;
constexpr size_t OffOutWavFileName = 264;
constexpr size_t OffSongTitle = 520;
constexpr size_t OffBar1Samp = 792;
constexpr size_t OffSongRMS = 776;
constexpr size_t OffMaxRMS = 784;
constexpr size_t OffAvgTempoA = 808;
constexpr size_t OffTSNumerator = 816;
constexpr size_t OffTSDenominator = 820;
constexpr size_t OffSongKeyNum = 824;
constexpr size_t OffNumBars = 828;
constexpr size_t OffBar1Idx = 832;
constexpr size_t OffBars = 836;
constexpr size_t OffCSFlags = 769220;
constexpr size_t OffFineTune = 777224;
constexpr size_t OffAvgTempoB = 4;
constexpr size_t OffGblSampPos = 12;
constexpr size_t OffOVUseOnly = 8016;
// Within a bar.
constexpr size_t BarNumOff = 0, TSNumOff = 4, TSDenOff = 8, NumEighthsOff = 12, TempoOff = 16, ChordsOff = 36;
constexpr size_t RMSOff = 96, EighthMsOff = 192, BassNoteOff = 288, BassVelOff = 336;

std::string TextAt(const std::vector<uint8_t>& B, size_t Off) {
  return std::string(reinterpret_cast<const char*>(&B.at(Off + 1)), B.at(Off));
}
size_t BarOff(int32_t Bar) { return OffBars + QVLBarSize * static_cast<size_t>(Bar); }
TChord ChordAt(const std::vector<uint8_t>& B, int32_t Bar, int32_t Slot) {
  const size_t O = BarOff(Bar) + ChordsOff + 5 * static_cast<size_t>(Slot);
  return {B.at(O), B.at(O + 1), B.at(O + 2), B.at(O + 3), B.at(O + 4)};
}

const std::string Bar1NotSet() { return PS(15378); }

TEST_F(RoundTrip, OkSendsTheGridAndTwoChordsPerBarBack) {
  WriteHostFiles();
  StartProgram();
  EXPECT_EQ(Form->windowTitle().toStdString(), PS(15317) + " : Round Trip [" + SongPath + "]");
  EXPECT_TRUE(Form->PlayButton->isEnabled());
  EXPECT_TRUE(Form->AvgTempo_TempoTrackRangePct_Items[7]->isChecked());  // 8 %
  EXPECT_TRUE(Form->Analysis_TBTol_16T_MI->isChecked());
  EXPECT_EQ(Fake.Channels, 2);
  EXPECT_EQ(Fake.FrameSizeAtOpen, 4u);
  ASSERT_FALSE(Form->UserHasDefinedTheBar1);

  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  // Bar one was never set: the warning, answered No, and no question at the close.
  ASSERT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{Bar1NotSet()});
  // Its lines, with an empty line between the paragraphs.
  EXPECT_EQ(Boxes.Asked[0].first, PS(15371) + "\n\n" + PS(15372) + "\n" + PS(15373) + "\n\n" + PS(15374) + "\n\n" +
                                      PS(15375) + "\n" + PS(15376) + "\n\n" + PS(15484));

  const std::vector<uint8_t> M = ReadAll(MainPath());
  const std::vector<uint8_t> S = ReadAll(SecondPath());
  ASSERT_EQ(M.size(), QVLExchangeFmtSize);
  ASSERT_EQ(S.size(), QVLExchangeFmtSSize);
  EXPECT_EQ(S32At(M, 0), 2);
  EXPECT_EQ(S32At(S, 0), 3);
  EXPECT_EQ(U32At(M, OffDataIncluded), 0xFFFFFFFFu);
  EXPECT_EQ(TextAt(M, OffInWavFileName), "");
  EXPECT_EQ(TextAt(M, OffSongTitle), "");
  EXPECT_EQ(TextAt(M, OffOutWavFileName), SongPath);
  EXPECT_NEAR(F64At(M, OffAvgTempoA), Tempo, 2.0);
  EXPECT_EQ(S32At(M, OffTSNumerator), 4);
  EXPECT_EQ(S32At(M, OffTSDenominator), 4);
  EXPECT_EQ(S32At(M, OffSongKeyNum), 1);
  EXPECT_EQ(S32At(M, OffFineTune), 0);

  // Bar one lies on a generated bar's first beat, and the bars after it follow the song's bars.
  const int32_t Bar1Samp = S32At(M, OffBar1Samp);
  const int32_t Bar1Idx = S32At(M, OffBar1Idx);
  const int32_t NumBars = S32At(M, OffNumBars);
  const int32_t G1 = NearestGeneratedBar(Bar1Samp);
  const int64_t Slack = Rate / 100;
  EXPECT_LE(std::llabs(Bar1Samp - Song->BarStarts[G1]), Slack);
  ASSERT_GE(NumBars, Bar1Idx + static_cast<int32_t>(Progression.size()) - G1);
  EXPECT_NE(U32At(M, OffCSFlags + 4 * Bar1Idx) & CSF_Bar1, 0u);
  int32_t Named = 0, Compared = 0;
  for (int32_t G = G1; G < static_cast<int32_t>(Progression.size()); ++G) {
    const int32_t Bar = Bar1Idx + (G - G1);
    SCOPED_TRACE(testing::Message() << "bar " << Bar);
    const size_t O = BarOff(Bar);
    EXPECT_EQ(S32At(M, O + BarNumOff), G - G1);
    EXPECT_EQ(S32At(M, O + TSNumOff), 4);
    EXPECT_EQ(S32At(M, O + TSDenOff), 4);
    EXPECT_EQ(S32At(M, O + NumEighthsOff), 8);
    EXPECT_NEAR(F64At(M, O + EighthMsOff), MsOf(Song->BarStarts[G]), 15.0);
    if (G + 1 < static_cast<int32_t>(Progression.size())) {
      EXPECT_NEAR(F64At(M, O + TempoOff), Tempo, 3.0);
    }
    // Two chords per bar: the first half in slot 0, a different second half in slot 4, the
    // other slots empty.
    const TChord First = ChordAt(M, Bar, 0);
    const TChord Second = ChordAt(M, Bar, 4);
    for (int32_t Slot = 1; Slot < MaxEighthsPerBar; ++Slot) {
      if (Slot != 4) {
        EXPECT_EQ(ChordAt(M, Bar, Slot), TChord{}) << "slot " << Slot;
      }
    }
    EXPECT_NE(First.NoteNum, 0);
    if (Second.NoteNum != 0) {
      EXPECT_NE(ChordStringOfTChord(Second), ChordStringOfTChord(First));
    }
    ++Compared;
    Named += ChordStringOfTChord(First) == Song->Chords[G].Name;
  }
  EXPECT_GE(Named, Compared - 1);

  // The loudness, the tempo and every eighth's loudness and loudest bass note are the song's, as
  // the whole-song analysis left them in the bar table.
  EXPECT_GT(SongRMS, 0.0);
  EXPECT_EQ(F64At(M, OffSongRMS), SongRMS);
  EXPECT_EQ(F64At(M, OffMaxRMS), MaxRMS);
  EXPECT_EQ(F64At(M, OffAvgTempoA), AverageTempo);
  EXPECT_EQ(F64At(S, OffAvgTempoB), AverageTempo);
  for (int32_t Bar = 0; Bar < NumBars; ++Bar) {
    const size_t O = BarOff(Bar);
    const TBarInfo& B = BarInfoAry[Bar];
    for (int E = 0; E < MaxEighthsPerBar; ++E) {
      SCOPED_TRACE(testing::Message() << "bar " << Bar << " eighth " << E);
      const TAnalysisFrame& F = B.AnalysisFrame[E];
      EXPECT_EQ(F64At(M, O + RMSOff + 8 * E), F.RMS);
      EXPECT_EQ(S32At(M, O + BassNoteOff + 4 * E), F.LoudestBassNote[0]);
      EXPECT_EQ(S32At(M, O + BassVelOff + 4 * E), F.LoudestBassNoteVel[0]);
      if (E < B.NumEighths) {
        EXPECT_LE(F.RMS, MaxRMS);
      }
    }
  }
  // Where the chords sound, an eighth has a loudness and a loudest bass note with its velocity.
  const size_t Inner = BarOff(Bar1Idx + 1);
  EXPECT_GT(F64At(M, Inner + RMSOff), 0.0);
  EXPECT_GE(S32At(M, Inner + BassNoteOff), 28);
  EXPECT_GT(S32At(M, Inner + BassVelOff), 0);
  EXPECT_NE(S32At(M, Inner + BassNoteOff), S32At(M, Inner + BassVelOff));

  // The second file: bar one is the only user-set barline; the host's values past the bars in
  // use and its private bytes come back as they were.
  for (int32_t I = 0; I < NumBars; ++I)
    EXPECT_EQ(S32At(S, OffGblSampPos + 4 * I), I == Bar1Idx ? Bar1Samp : 0) << "bar " << I;
  for (int32_t I = std::max(NumBars, 1990); I <= MaxBarIdx; ++I) EXPECT_EQ(S32At(S, OffGblSampPos + 4 * I), 5000 + I);
  EXPECT_TRUE(std::equal(S.begin() + OffOVUseOnly, S.end(), HostSecond.begin() + OffOVUseOnly));
}

TEST_F(RoundTrip, OneChordPerBarSendsTheWholeBarChordInSlotZeroOnly) {
  WriteHostFiles();
  StartProgram();
  Form->ShowBarChordsOnly = true;
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  const std::vector<uint8_t> M = ReadAll(MainPath());
  const int32_t Bar1Idx = S32At(M, OffBar1Idx);
  const int32_t G1 = NearestGeneratedBar(S32At(M, OffBar1Samp));
  int32_t Named = 0;
  for (int32_t G = G1; G < static_cast<int32_t>(Progression.size()); ++G) {
    const int32_t Bar = Bar1Idx + (G - G1);
    for (int32_t Slot = 1; Slot < MaxEighthsPerBar; ++Slot) EXPECT_EQ(ChordAt(M, Bar, Slot), TChord{}) << "bar " << Bar;
    Named += ChordStringOfTChord(ChordAt(M, Bar, 0)) == Song->Chords[G].Name;
  }
  EXPECT_GE(Named, static_cast<int32_t>(Progression.size()) - G1 - 1);
}

TEST_F(RoundTrip, CancelConfirmedSendsTheResultsMarkedNotAccepted) {
  WriteHostFiles();
  StartProgram();
  Boxes.Answer(15398, true);
  Click(Form->CancelBut);
  ASSERT_TRUE(WindowEnds());
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{AreYouSure()});
  EXPECT_EQ(Boxes.Asked[0].first, PS(15485));
  const std::vector<uint8_t> M = ReadAll(MainPath());
  ASSERT_EQ(M.size(), QVLExchangeFmtSize);
  EXPECT_EQ(S32At(M, 0), 2);
  EXPECT_EQ(U32At(M, OffDataIncluded), 0u);
  EXPECT_EQ(TextAt(M, OffOutWavFileName), SongPath);
  EXPECT_GT(S32At(M, OffNumBars), 4);
  EXPECT_EQ(S32At(ReadAll(SecondPath()), 0), 3);
}

TEST_F(RoundTrip, QuestionsAnsweredToStayLeaveTheWindowOpenAndNothingWritten) {
  const struct {
    const char* What;
    uint16_t Caption;  // answered Yes
    bool ViaClose;
    bool ViaCancel;
  } Cases[] = {
      {"Cancel, then No", 0, false, true},
      {"OK, then set bar one first", 15378, false, false},
      {"close box, send, then set bar one first", 15370, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    WriteHostFiles();
    StartProgram();
    BgndRestartAt(2, BgndParkedBarIdx);
    const int32_t Cursor = BgndBarIdx();
    Boxes.Asked.clear();
    if (C.Caption) Boxes.Answer(C.Caption, true);
    if (C.Caption == 15370) Boxes.Answer(15378, true);
    if (C.ViaClose)
      Form->close();
    else
      Click(C.ViaCancel ? Form->CancelBut : Form->OKBut);
    QCoreApplication::processEvents();
    ASSERT_FALSE(Form.isNull());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->QVLExchangeWasSaved);
    EXPECT_FALSE(Boxes.Asked.empty());
    EXPECT_EQ(ReadAll(MainPath()), HostMain);
    // The background analysis goes on from where it stood.
    EXPECT_NE(BgndBarIdx(), BgndParkedBarIdx);
    EXPECT_GE(BgndBarIdx(), Cursor);
    EndProgram();
    ClearProgram();
    Platform::SetProgramFolder(Dir.Path().string());
  }
}

TEST_F(RoundTrip, TheCloseBoxAsksOnceAndSendsAsAnswered) {
  const struct {
    bool Send;
    uint32_t DataIncluded;
    std::vector<std::string> Questions;
  } Cases[] = {
      {false, 0u, {OKOrCancel()}},
      {true, 0xFFFFFFFFu, {OKOrCancel(), Bar1NotSet()}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Send);
    WriteHostFiles();
    StartProgram();
    Boxes.Asked.clear();
    Boxes.Answer(15370, C.Send);
    Form->close();
    ASSERT_TRUE(WindowEnds());
    EXPECT_EQ(Boxes.AskedCaptions(), C.Questions);
    EXPECT_EQ(U32At(ReadAll(MainPath()), OffDataIncluded), C.DataIncluded);
    ClearProgram();
    Platform::SetProgramFolder(Dir.Path().string());
  }
}

TEST_F(RoundTrip, AMainFileThatCannotBeWrittenAsksAndTryingAgainKeepsTheWindow) {
  WriteHostFiles();
  StartProgram();
  // A folder where the new file is put together makes writing it fail.
  const std::filesystem::path Blocker = MainPath() + ".tmp";
  std::filesystem::create_directory(Blocker);
  std::ofstream(Blocker / "x") << "x";
  Boxes.Answer(28, true);  // try again
  Click(Form->OKBut);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Form->isVisible());
  EXPECT_FALSE(Form->QVLExchangeWasSaved);
  // The bar-one warning (answered No), then the write's question.
  ASSERT_EQ(Boxes.AskedCaptions(), (std::vector<std::string>{Bar1NotSet(), PS(28)}));
  EXPECT_EQ(Boxes.Asked[1].first, PS(15601));
  EXPECT_EQ(ReadAll(MainPath()), HostMain);
  EXPECT_EQ(ReadAll(SecondPath()), HostSecond);

  // Once the folder can take it, OK sends the results and the window closes.
  std::filesystem::remove_all(Blocker);
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  EXPECT_EQ(Boxes.AskedCaptions(), (std::vector<std::string>{Bar1NotSet(), PS(28), Bar1NotSet()}));
  EXPECT_EQ(U32At(ReadAll(MainPath()), OffDataIncluded), 0xFFFFFFFFu);
}

TEST_F(RoundTrip, InputAndClosingDuringTheLoadLeaveTheSongAlone) {
  WriteHostFiles([&](TQVLExchangeFmt& X) {
    // The host's earlier results, which a close during the load must not replace.
    X.QVLDataIncluded = 0xFFFFFFFFu;
    X.Bar1Samp = static_cast<int32_t>(Song->BarStarts[2]);
    X.SongKeyNum = 6;
  });
  TLoadProbe Probe;
  bool PlayEnabledDuringLoad = true;
  bool ClosedDuringLoad = false, AskedDuringLoad = true, WroteDuringLoad = true;
  Probe.DuringLoad = [&] {
    PlayEnabledDuringLoad = Form->PlayButton->isEnabled();
    Click(Form->OKBut);
    Click(Form->CancelBut);
    QTest::keyClick(Form, Qt::Key_Space);
    QTest::keyClick(Form, Qt::Key_O, Qt::ControlModifier);
    Form->close();
    QCoreApplication::processEvents();
    ClosedDuringLoad = !Form->isVisible();
    AskedDuringLoad = !Boxes.Asked.empty();
    WroteDuringLoad = ReadAll(MainPath()) != HostMain;
  };
  StartProgram();
  ASSERT_TRUE(Probe.Fired);
  EXPECT_FALSE(PlayEnabledDuringLoad);
  EXPECT_FALSE(ClosedDuringLoad);
  EXPECT_FALSE(AskedDuringLoad);
  EXPECT_FALSE(WroteDuringLoad);
  EXPECT_EQ(QVL_Bar1Samp, static_cast<int32_t>(Song->BarStarts[2]));
  EXPECT_EQ(PlayState.load(), 0);
  // The close that waited is asked once the song is ready, and only then.
  QCoreApplication::processEvents();
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(RoundTrip, ASecondRunRestoresTheUsersWork) {
  WriteHostFiles();
  StartProgram();
  // The user's work: bar one on the third generated bar, a barline moved, two locked half-bar
  // chords, another key and a fine tuning.
  const int32_t Bar1 = static_cast<int32_t>(Song->BarStarts[2]);
  int32_t MovedBar = 0, MovedTo = 0, LockedBar = 0;
  {
    std::lock_guard Lock(AnalysisLock);
    QVL_Bar1Samp = Bar1;
    BeatMapStretch->BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, 4, 4);
    Form->UserHasDefinedTheBar1 = true;
    MovedBar = QVL_Bar1_BarIdx + 3;
    MovedTo = BarInfoAry[MovedBar].EighthNoteSamp[0] + Rate / 20;
    BeatMapStretch->BarInfoMoveBarline(MovedBar, MovedTo);
    LockedBar = QVL_Bar1_BarIdx + 1;
    TBarInfo& Bar = BarInfoAry[LockedBar];
    Bar.CSFlags |= CSF_LockFirstHalf | CSF_LockSecondHalf;
    Bar.HalfBarTChord[0] = {8, 64, 0, 0, 0};
    Bar.HalfBarChordStr[0].Assign("G7");
    Bar.HalfBarTChord[1] = {1, 1, 0, 0, 0};
    Bar.HalfBarChordStr[1].Assign("C");
    SongKeyNum = 10;
    SongFineTuneCents = -20;
    Form->AssignCSRects();
  }
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  EXPECT_TRUE(Boxes.Asked.empty());

  ASSERT_NO_FATAL_FAILURE(StartAgainWithTheSentResults(SongPath));

  EXPECT_TRUE(Form->UserHasDefinedTheBar1);
  EXPECT_EQ(QVL_Bar1Samp, Bar1);
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], Bar1);
  EXPECT_EQ(SongKeyNum.load(), 10);
  EXPECT_EQ(Form->KeySigCombo->currentIndex(), 9);
  EXPECT_EQ(SongFineTuneCents, -20);
  EXPECT_EQ(Form->FineTuneCentsTS->GetVal(), -20);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, -20.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, -20.0);
  EXPECT_TRUE(BarInfoAry[MovedBar].IsGBL);
  EXPECT_EQ(BarInfoAry[MovedBar].EighthNoteSamp[0], MovedTo);
  const TBarInfo& Locked = BarInfoAry[LockedBar];
  EXPECT_EQ(Locked.CSFlags & (CSF_LockFirstHalf | CSF_LockSecondHalf), CSF_LockFirstHalf | CSF_LockSecondHalf);
  EXPECT_EQ(Locked.HalfBarChordStr[0].View(), "G7");
  EXPECT_EQ(Locked.HalfBarChordStr[1].View(), "C");

  // Bar one came from the host: OK sends without a question.
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_EQ(S32At(ReadAll(MainPath()), OffBar1Samp), Bar1);
}

// Before a later bar one, bar 0 is the partial bar from the song's start, and the ruler lets
// barline 1 go down to bar 0's second eighth, which can lie within an eighth of frame 0. Dragged
// there, sent and opened again, the barline comes back where the user put it.
TEST_F(RoundTrip, ABarlineDraggedToTheStartOfThePartialFirstBarComesBack) {
  // The song's bars start half an eighth short of a whole bar in, and bar one is its third: three
  // bars before it, the first of them from frame 0 with its second eighth half an eighth later.
  const int64_t BarLen = Song->BarFrames;
  const int32_t Eighth = static_cast<int32_t>(BarLen / 8);
  const int64_t LateLead = BarLen - Eighth / 2;
  TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, Tempo, LateLead, Progression.size()));
  const TChordSong Late = AddChordSong(Audio, Tempo, LateLead, Progression);
  const std::string LatePath = Dir.File("late start.wav");
  ASSERT_TRUE(WriteAudioFile(LatePath, Audio));
  WriteHostFiles([&](TQVLExchangeFmt& X) { X.InWavFileName.Assign(LatePath); });
  StartProgram();
  const int32_t Bar1 = static_cast<int32_t>(Late.BarStarts[2]);
  {
    std::lock_guard Lock(AnalysisLock);
    QVL_Bar1Samp = Bar1;
    BeatMapStretch->BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, 4, 4);
  }
  Form->UserHasDefinedTheBar1 = true;
  Form->AssignCSRects();
  ASSERT_EQ(QVL_Bar1_BarIdx, 3);
  ASSERT_EQ(BarInfoAry[0].EighthNoteSamp[0], 0);
  ASSERT_GT(BarInfoAry[0].EighthNoteSamp[1], 0);
  ASSERT_LT(BarInfoAry[0].EighthNoteSamp[1], Eighth);

  int32_t X = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(BarInfoAry[1].EighthNoteSamp[0], X));
  QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(X, 10));
  ASSERT_EQ(Form->PosPBTag, 1);
  ASSERT_EQ(MinMouseMoveBarTrackSamp, BarInfoAry[0].EighthNoteSamp[1]);
  const int32_t Earliest = MinMouseMoveBarTrackPixel;
  const int32_t Dropped = std::max(MinMouseMoveBarTrackSamp, Form->HorzPixelToSamp(Earliest));
  QTest::mouseMove(Form->PosPB, QPoint(Earliest, 10));
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(Earliest, 10));
  ASSERT_EQ(BarInfoAry[1].EighthNoteSamp[0], Dropped);
  ASSERT_LT(Dropped, Eighth);
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  ASSERT_NO_FATAL_FAILURE(StartAgainWithTheSentResults(LatePath));
  EXPECT_EQ(QVL_Bar1Samp, Bar1);
  EXPECT_EQ(QVL_Bar1_BarIdx, 3);
  EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], Dropped);
  EXPECT_TRUE(BarInfoAry[1].IsGBL);
}

TEST_F(RoundTrip, ASongOpenedByHandGetsNoneOfTheHostsData) {
  constexpr TChord G7{8, 64, 0, 0, 0};
  WriteHostFiles([&](TQVLExchangeFmt& X) {
    X.QVLDataIncluded = 0xFFFFFFFFu;
    X.Bar1Samp = static_cast<int32_t>(Song->BarStarts[2]);
    X.SongKeyNum = 5;
    X.SongFineTuneCents = 30;
    // A locked chord with a part marker, and a part marker alone.
    X.CSFlagsAry[3] = CSF_LockWholeBar | CSF_LockFirstHalf | 1;
    X.QVLBarAry[3].TChords[0] = G7;
    X.CSFlagsAry[5] = 2;
  });
  StartProgram();
  ASSERT_TRUE(Form->UserHasDefinedTheBar1);
  ASSERT_EQ(SongFineTuneCents, 30);
  ASSERT_EQ(BarInfoAry[3].HalfBarChordStr[0].View(), "G7");
  ASSERT_EQ(BarInfoAry[5].CSFlags & CSF_PartMarkerMask, 2u);
  Form->QVLExchangeWasSaved = true;  // as after a write

  // A short mono drum song, chosen in the file dialog.
  TAudioFixture Drums(Rate, 1, Rate * 6);
  AddDrumSong(Drums, 100.0, Rate / 4, 2, false);
  const std::string ByHand = Dir.File("by hand.wav");
  ASSERT_TRUE(WriteAudioFile(ByHand, Drums));
  OpenThroughFileDialog(*Form, ByHand);
  ASSERT_TRUE(Form->SongIsReady());
  EXPECT_EQ(BeatMapStretch->InWavFileName, ByHand);
  EXPECT_EQ(QVLExchange.FileVersion, -1);
  EXPECT_EQ(QVLExchangeS.FileVersion, -1);
  EXPECT_FALSE(Form->UserHasDefinedTheBar1);
  EXPECT_FALSE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(SongFineTuneCents, 0);
  EXPECT_EQ(Form->FineTuneCentsTS->GetVal(), 0);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 0.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, 0.0);
  EXPECT_EQ(SongKeyNum.load(), 5);
  // The stream was opened for the mono song with its own frame size; a song under 8 seconds
  // is shown whole.
  EXPECT_EQ(Fake.Channels, 1);
  EXPECT_EQ(Fake.FrameSizeAtOpen, 2u);
  EXPECT_EQ(Form->ZoomFracOfWavFile, 1.0);
  // The host's song's stream was closed, and the device left to settle before the new one opened.
  EXPECT_GE(Platform::MsElapsed(Fake.LastCloseMs, Fake.LastOpenMs), 500u);
  // No lock, locked chord or part marker of the song before; only bar one is marked.
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    SCOPED_TRACE(I);
    ASSERT_EQ(BarInfoAry[I].CSFlags, I == QVL_Bar1_BarIdx ? CSF_Bar1 : 0u);
  }
  EXPECT_NE(BarInfoAry[3].HalfBarTChord[0], G7);
  EXPECT_NE(BarInfoAry[3].HalfBarChordStr[0].View(), "G7");
  EXPECT_NE(BarInfoAry[3].HalfBarChordStrBack[0].View(), "G7");

  // The next close asks again.
  Form->close();
  ASSERT_TRUE(WindowEnds());
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  const std::vector<uint8_t> M = ReadAll(MainPath());
  EXPECT_EQ(TextAt(M, OffOutWavFileName), ByHand);
  const int32_t Bar1Idx = S32At(M, OffBar1Idx);
  for (int32_t I = 0; I < S32At(M, OffNumBars); ++I)
    EXPECT_EQ(U32At(M, OffCSFlags + 4 * static_cast<size_t>(I)), I == Bar1Idx ? CSF_Bar1 : 0u) << "bar " << I;
  EXPECT_NE(ChordAt(M, 3, 0), G7);
}

TEST_F(RoundTrip, TheHostsFlagWordsAndChordBytesAreShownAndSentBackAsStored) {
  // Part markers and bits the program does not use, and chord bytes outside the naming tables:
  // a root that names no note, and a slash bass that names none.
  const uint32_t FlagsA = 5 | CSF_LockFirstHalf | CSF_LockSecondHalf | 0x10000;
  const uint32_t FlagsB = 0x7F;
  constexpr TChord NoRoot{255, 255, 255, 255, 255};
  constexpr TChord DmNoSlash{3, 16, 200, 0, 0};
  WriteHostFiles([&](TQVLExchangeFmt& X) {
    X.QVLDataIncluded = 0xFFFFFFFFu;
    X.Bar1Samp = static_cast<int32_t>(Song->BarStarts[2]);
    X.CSFlagsAry[5] = FlagsA;
    X.QVLBarAry[5].NumEighths = 8;
    X.QVLBarAry[5].TChords[0] = NoRoot;
    X.QVLBarAry[5].TChords[4] = DmNoSlash;
    X.CSFlagsAry[6] = FlagsB;
  });
  StartProgram();
  ASSERT_NE(QVL_Bar1_BarIdx, 5);
  ASSERT_NE(QVL_Bar1_BarIdx, 6);
  EXPECT_EQ(BarInfoAry[5].CSFlags, FlagsA);
  EXPECT_EQ(BarInfoAry[6].CSFlags, FlagsB);
  EXPECT_EQ(BarInfoAry[5].HalfBarTChord[0], NoRoot);
  EXPECT_EQ(BarInfoAry[5].HalfBarChordStr[0].View(), "");
  EXPECT_EQ(BarInfoAry[5].HalfBarChordStr[1].View(), "Dm");
  // Drawn like any marked bar other than a part a or b: the number cell red, as bar one's, with
  // the bare bar number.
  Form->InvalidateAudioPanelParts(true, true, true, true, true);
  const QImage Sheet = Form->CSheetPB->grab().toImage();
  Form->CalcCSheetVOffset();
  const int32_t DY = Form->CSRowTopPixelAry[Form->CSTopVisibleRow];
  for (int32_t Bar : {5, 6}) {
    SCOPED_TRACE(Bar);
    const TRect32& R = BarInfoAry[Bar].PartMarkerRect;
    ASSERT_LE(R.Bottom - DY, Sheet.height());
    EXPECT_EQ(Platform::FromQColor(Sheet.pixelColor(R.Right - 2, R.Top - DY + 1)), 0x0000FFu);
    EXPECT_EQ(CSBarLabel(BarInfoAry[Bar]), std::to_string(BarInfoAry[Bar].BarNum + 1));
  }

  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  const std::vector<uint8_t> M = ReadAll(MainPath());
  EXPECT_EQ(U32At(M, OffCSFlags + 4 * 5), FlagsA);
  EXPECT_EQ(U32At(M, OffCSFlags + 4 * 6), FlagsB);
  EXPECT_EQ(ChordAt(M, 5, 0), NoRoot);
  EXPECT_EQ(ChordAt(M, 5, 4), DmNoSlash);
}

TEST_F(RoundTrip, TheHostsSongNameIsReadInItsCodePageAndFoundInAnyLetterCase) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");  // the Western code page
  const std::string OnDisk = Dir.File("\u00C7a Va.wav");
  std::filesystem::copy_file(SongPath, OnDisk);
  WriteHostFiles([&](TQVLExchangeFmt& X) {
    X.InWavFileName.Assign(Dir.Path().string() + "/\xC7" "A VA.WAV");
    X.SongTitle.Assign("<b>Live</b> [*] \xE9t\xE9");
  });
  StartProgram();
  EXPECT_EQ(BeatMapStretch->InWavFileName, OnDisk);
  EXPECT_TRUE(Boxes.Shown.empty());
  // The caption shows the title and the name as they stand, "[*]" too.
  ASSERT_NE(Form->windowHandle(), nullptr);
  EXPECT_EQ(Form->windowHandle()->title().toStdString(),
            PS(15317) + " : <b>Live</b> [*] \u00E9t\u00E9 [" + OnDisk + "]");
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  // The host gets the name back as it reads names, in its own code page.
  EXPECT_EQ(TextAt(ReadAll(MainPath()), OffOutWavFileName), Dir.Path().string() + "/\xC7" "a Va.wav");
}

TEST_F(RoundTrip, AHostSongNameThatDoesNotConvertLeavesTheWindowEmptyWithoutAWord) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");
  // 0x81 means nothing in the Western code page; a file named with that raw byte is no match.
  const std::string Raw = Dir.File("x\x81.wav");
  std::filesystem::copy_file(SongPath, Raw);
  WriteHostFiles([&](TQVLExchangeFmt& X) { X.InWavFileName.Assign(Raw); });
  AudioToMidiForm = new TAudioToMidiForm;
  Form = AudioToMidiForm;
  Form->show();
  ASSERT_TRUE(RunEventLoopUntil([&] { return FirstFormShowWasDone && !NeedToOpenFileAtStartup; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(RoundTrip, AFileThatCannotBeReadLeavesNoSong) {
  WriteHostFiles();
  StartProgram();
  const std::string Bad = Dir.File("bad.wav");
  std::ofstream(Bad) << "not audio at all";
  OpenThroughFileDialog(*Form, Bad);
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_FALSE(Form->SongIsReady());
  // The audio library's own message comes first, then the program's.
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.back().first, PS(15399));
  EXPECT_EQ(Boxes.Shown.back().second, PS(28));
  EXPECT_FALSE(Form->PlayButton->isEnabled());
  // Without a song, Cancel does nothing and closing writes nothing.
  Click(Form->CancelBut);
  EXPECT_TRUE(Form->isVisible());
  Form->close();
  ASSERT_TRUE(WindowEnds());
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_EQ(ReadAll(MainPath()), HostMain);
}

TEST_F(RoundTrip, AnOutputThatCannotOpenLeavesASongWithoutPlay) {
  Fake.OpenErr = paDeviceUnavailable;
  WriteHostFiles();
  StartProgram();
  EXPECT_FALSE(Form->PlayButton->isEnabled());
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].first, Fake.GetErrorText(paDeviceUnavailable));
  EXPECT_GT(BarInfoAryNumBars, 4);
  // Editing and sending work all the same.
  Click(Form->OKBut);
  ASSERT_TRUE(WindowEnds());
  EXPECT_EQ(U32At(ReadAll(MainPath()), OffDataIncluded), 0xFFFFFFFFu);
}

}  // namespace
