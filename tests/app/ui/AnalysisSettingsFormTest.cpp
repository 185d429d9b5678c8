#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/AnalysisSettings.h"
#include "app/GridCommands.h"
#include "app/HostRestore.h"
#include "app/TempoText.h"
#include "app/ViewGeometry.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/Language.h"
#include "common/ui/TextSlider2.h"
#include "common/ui/TextSliderEdit2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "platform/ui/Input.h"
#include "support/AudioFixture.h"
#include "support/ChordSong.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

void DeletePosted() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Analysed(int32_t Bar) {
  std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
  for (int E = 0; E < BarInfoAry[Bar].NumEighths; ++E)
    if (BarInfoAry[Bar].AnalysisFrame[E].LoudestBassNote[0] == -1) return false;
  return true;
}

// The main window, not shown (so no background worker runs unless a test starts one), with a
// generated song of drums, bass and chords opened as the song opening does it: onsets, tempo,
// bar one and the grid, the audio in both banks.
class AnalysisSettingsForm : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    ClearTempoGlobals();
    ClearQVLExchange();
    ClearSongKey();
    SongFineTuneCents = 0;
    BgndCursor.store(PackBgndCursor({BgndParkedBarIdx, 0}));
    Form = new TAudioToMidiForm;
  }
  void TearDown() override {
    delete Form.data();
    DeletePosted();
    ClearAudioToMidiFormGlobals();
    ClearSongKey();
    ClearTempoGlobals();
  }

  void OpenSong(const std::vector<std::string>& Chords, double VisibleFrac = 1.0) {
    TAudioFixture Audio(44100, 1, ChordSongFrames(44100, 120.0, 4410, Chords.size()));
    Song = AddChordSong(Audio, 120.0, 4410, Chords);
    const std::string Path = Dir.File("song.wav");
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    BeatMapStretch = new TBeatMapStretch;
    ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(Path));
    SetUpSongTimeline(*BeatMapStretch);
    for (TFilterBank* Bank : {Form->FilterBankFgnd.get(), Form->FilterBankBgnd.get()})
      Bank->SetMasterParams(BeatMapStretch->PAudioAryMonoFloat, static_cast<int32_t>(BeatMapStretch->AudioAryNumSampFrames),
                            BeatMapStretch->SampRate);
    Form->AnalysisDriver->SetSong(BeatMapStretch);
    BeatMapStretch->ReadyToGo = true;
    Form->ZoomFracOfWavFile = VisibleFrac;
    Form->CalcHorzScrollMul();
    SetWindowFromScrollPos(*Form, 0);
    Form->AvgTempoLabel->setText(QString::fromStdString(TempoText(AverageTempo)));
    ASSERT_GE(BarInfoAryNumBars, static_cast<int32_t>(Chords.size()));
  }

  void AnalyseAllBars() {
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B) Form->AnalysisDriver->AnalyzeBar(B, false);
  }

  // Three barlines dragged by the user: a rebuild of the grid asks first.
  void MoveThreeBarlines() {
    for (int32_t I = 1; I <= 3; ++I) {
      const int32_t Idx = QVL_Bar1_BarIdx + I;
      BeatMapStretch->BarInfoMoveBarline(Idx, BarInfoAry[Idx].EighthNoteSamp[0] + 300);
    }
    ASSERT_GT(BeatMapStretch->BarInfoCountGBLs(), 2);
  }

  std::string BarText(int32_t Bar) const { return BarInfoAry[Bar].BarChordStr.Str(); }

  static QAction* ItemWithTag(QMenu* Menu, int Tag) {
    for (QAction* A : Menu->actions())
      if (A->isCheckable() && A->data().toInt() == Tag) return A;
    return nullptr;
  }
  static QAction* CheckedItem(QMenu* Menu) {
    for (QAction* A : Menu->actions())
      if (A->isChecked()) return A;
    return nullptr;
  }

  TTempProgramFolder Dir;
  TRecordingMessageBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
  TChordSong Song;
};

TEST_F(AnalysisSettingsForm, StartUpSettingsAndTheirCheckMarks) {
  TAudioToMidiForm& F = *Form;
  struct TItem {
    QAction* Item;
    bool Checked;
  };
  const TItem Items[] = {
      {F.Analysis_ShowAudioBeatlines_MI, true},         {F.Analysis_ShowBarTempo_MI, true},
      {F.Analysis_ShowChords_OneChordPerBar_MI, false}, {F.Analysis_ShowChords_TwoChordsPerBar_MI, true},
      {F.Analysis_ShowChords_EighthBassNotes_MI, true}, {F.Analysis_NoteText_Name_MI, true},
      {F.Analysis_NoteText_Octave_MI, false},           {F.Analysis_NoteText_MIDINum_MI, false},
      {F.Analysis_NoteText_Vel_MI, false},              {F.Analysis_BeatDetSens_3dB_MI, true},
      {F.Analysis_BeatDetSens_6dB_MI, false},           {F.Analysis_TBTol_16T_MI, true},
      {F.Analysis_HarmScaling_MI, true},                {F.Analysis_DeClam_MI, true},
      {F.Analysis_AttenuateBassHarms_MI, true},
  };
  for (const TItem& I : Items) {
    SCOPED_TRACE(I.Item->objectName().toStdString());
    EXPECT_EQ(I.Item->isChecked(), I.Checked);
  }
  EXPECT_EQ(CheckedItem(F.Analysis_BassSplit_MI)->text(), QStringLiteral("C#4"));
  EXPECT_EQ(CheckedItem(F.Analysis_NumChordNotes_MI)->text(), QStringLiteral("5"));
  EXPECT_EQ(CheckedItem(F.Analysis_NumBassNotes_MI)->text(), QStringLiteral("1"));
  EXPECT_EQ(CheckedItem(F.AvgTempo_TempoTrackRangePct_MI)->text(), QStringLiteral("8 %"));

  EXPECT_EQ(F.AnalysisDriver->BassSplitNote, 49);
  EXPECT_TRUE(F.AnalysisDriver->DeClam);
  EXPECT_TRUE(F.AnalysisDriver->AttenuateBassHarmonics);
  EXPECT_TRUE(F.FilterBankFgnd->HarmScaling);
  EXPECT_TRUE(F.FilterBankBgnd->HarmScaling);
  EXPECT_EQ(F.NumChordNotesToDisplay, 5);
  EXPECT_EQ(F.NumBassNotesToDisplay, 1);
  EXPECT_FALSE(F.ShowBarChordsOnly);
  EXPECT_EQ(F.KeyLatencyMs, 17);
  EXPECT_FALSE(F.TrackingFineTune);
}

TEST_F(AnalysisSettingsForm, WithoutASongSettingsAreStoredSoTheMenuAndTheAnalysisAgree) {
  TAudioToMidiForm& F = *Form;
  ItemWithTag(F.Analysis_BassSplit_MI, 50)->trigger();
  F.Analysis_DeClam_MI->trigger();
  F.Analysis_AttenuateBassHarms_MI->trigger();
  F.Analysis_HarmScaling_MI->trigger();
  F.Analysis_NoteText_Octave_MI->trigger();
  F.Analysis_ShowChords_OneChordPerBar_MI->trigger();
  F.Analysis_ShowBarTempo_MI->trigger();
  ItemWithTag(F.Analysis_NumChordNotes_MI, 8)->trigger();
  ItemWithTag(F.Analysis_NumBassNotes_MI, 2)->trigger();
  EXPECT_EQ(F.AnalysisDriver->BassSplitNote, 50);
  EXPECT_FALSE(F.AnalysisDriver->DeClam);
  EXPECT_FALSE(F.AnalysisDriver->AttenuateBassHarmonics);
  EXPECT_FALSE(F.FilterBankFgnd->HarmScaling);
  EXPECT_FALSE(F.FilterBankBgnd->HarmScaling);
  EXPECT_TRUE(F.ShowNoteOctave);
  EXPECT_TRUE(F.ShowBarChordsOnly);
  EXPECT_FALSE(F.ShowBarTempo);
  EXPECT_EQ(F.NumChordNotesToDisplay, 8);
  EXPECT_EQ(F.NumBassNotesToDisplay, 2);

  // The key list is filled at the first showing.
  for (int K = 1; K < KeyCount; ++K) F.KeySigCombo->addItem(QString::number(K));
  F.KeySigCombo->setCurrentIndex(9);
  emit F.KeySigCombo->activated(9);
  EXPECT_EQ(SongKeyNum.load(), 10);

  // The settings a song opening resets, and those that rebuild the grid, need a song.
  F.Analysis_BeatDetSens_6dB_MI->trigger();
  F.AvgTempo_DoubleTempo_MI->trigger();
  ItemWithTag(F.AvgTempo_TempoTrackRangePct_MI, 20)->trigger();
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_EQ(BgndCursorNow().BarIdx, BgndParkedBarIdx);
}

TEST_F(AnalysisSettingsForm, AnalysisSettingClearsTheSongAnalysesTheVisibleBarsAndRestartsAtBarZero) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm", "G", "C"}, 0.2);
  Form->CalcCurScreenNotesAndChords();
  ASSERT_LT(LastVisibleBar + 2, BarInfoAryNumBars);

  struct TCase {
    const char* Name;
    std::function<void()> Change;
    std::function<bool()> Stored;
  };
  TAudioToMidiForm& F = *Form;
  const TCase Cases[] = {
      {"bass split", [&] { ItemWithTag(F.Analysis_BassSplit_MI, 44)->trigger(); },
       [&] { return F.AnalysisDriver->BassSplitNote == 44; }},
      {"de-clam", [&] { F.Analysis_DeClam_MI->trigger(); }, [&] { return !F.AnalysisDriver->DeClam; }},
      {"bass harmonics", [&] { F.Analysis_AttenuateBassHarms_MI->trigger(); },
       [&] { return !F.AnalysisDriver->AttenuateBassHarmonics; }},
      {"harmonic scaling", [&] { F.Analysis_HarmScaling_MI->trigger(); },
       [&] { return !F.FilterBankFgnd->HarmScaling && !F.FilterBankBgnd->HarmScaling; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    AnalyseAllBars();
    // Bars whose eighths lie inside the audio; the bar before bar one is squeezed against
    // frame 0 and has none to measure.
    std::vector<int32_t> Measured;
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B)
      if (Analysed(B)) Measured.push_back(B);
    ASSERT_GE(Measured.size(), 6u);
    BgndCursor.store(PackBgndCursor({5, 3}));
    C.Change();
    EXPECT_TRUE(C.Stored());
    for (const int32_t B : Measured) EXPECT_EQ(Analysed(B), B <= LastVisibleBar) << B;
    EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  }
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(AnalysisSettingsForm, NewKeyNamesTheChordsAgainAndKeepsTheLockedOnes) {
  OpenSong({"C#", "C#", "C#", "C#"});
  for (int K = 1; K < KeyCount; ++K) Form->KeySigCombo->addItem(QString::number(K));
  Form->KeySigCombo->setCurrentIndex(0);
  Form->CalcCurScreenNotesAndChords();

  // The bars of the song's chord, and one of them locked by the user.
  std::vector<int32_t> ChordBars;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B)
    if (BarText(B).rfind("Db", 0) == 0) ChordBars.push_back(B);
  ASSERT_GE(ChordBars.size(), 3u);
  const int32_t Locked = ChordBars.front();
  BarInfoAry[Locked].CSFlags |= CSF_LockWholeBar;
  BarInfoAry[Locked].BarChordStr.Assign("Ebm7");
  BarInfoAry[Locked].BarTChord = TChord{4, 6, 0, 0, 0};

  Form->KeySigCombo->setCurrentIndex(9);
  emit Form->KeySigCombo->activated(9);  // A major spells pitch class 1 as C#

  EXPECT_EQ(SongKeyNum.load(), 10);
  EXPECT_EQ(BarText(Locked), "Ebm7");
  EXPECT_TRUE(BarInfoAry[Locked].CSFlags & CSF_LockWholeBar);
  for (size_t I = 1; I < ChordBars.size(); ++I)
    EXPECT_EQ(BarText(ChordBars[I]).rfind("C#", 0), 0u) << ChordBars[I] << " " << BarText(ChordBars[I]);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
}

TEST_F(AnalysisSettingsForm, DraggingTheFineTuneRetunesOnceOnReleaseAndTypingRetunesAtOnce) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"}, 0.2);
  AnalyseAllBars();
  TTextSlider& S = *Form->FineTuneCentsTS;
  const int32_t Unseen = BarInfoAryNumBars - 2;
  ASSERT_GT(Unseen, LastVisibleBar);

  QTest::mousePress(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(Form->TrackingFineTune);
  for (int Step = 0; Step < 4; ++Step) {
    Platform::SetCursorPos(S.DragAnchor() + QPoint(0, -5));
    QMouseEvent Move(QEvent::MouseMove, QPointF(5, 5), S.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&S, &Move);
  }
  // The drag only records the cents.
  EXPECT_EQ(S.GetVal(), 20);
  EXPECT_EQ(SongFineTuneCents, 20);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 0.0);
  EXPECT_TRUE(Analysed(Unseen));

  QTest::mouseRelease(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(Form->TrackingFineTune);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 20.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, 20.0);
  EXPECT_FALSE(Analysed(Unseen));
  EXPECT_TRUE(Analysed(QVL_Bar1_BarIdx));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));

  // A value typed into the slider's box retunes at once.
  AnalyseAllBars();
  QTimer::singleShot(0, [] {
    ASSERT_NE(TextSliderEditDlg, nullptr);
    TextSliderEditDlg->Edit1->setText(QStringLiteral("-35"));
    TextSliderEditDlg->OKBitBtnClick();
  });
  QTest::mouseClick(&S, Qt::RightButton);
  EXPECT_EQ(SongFineTuneCents, -35);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, -35.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, -35.0);
  EXPECT_FALSE(Analysed(Unseen));
}

TEST_F(AnalysisSettingsForm, ADragAfterADoubleClickAlsoRetunesOnlyOnRelease) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"}, 0.2);
  TTextSlider& S = *Form->FineTuneCentsTS;
  const int32_t Unseen = BarInfoAryNumBars - 2;
  ASSERT_GT(Unseen, LastVisibleBar);
  // The second press of the double click comes as a double-click event (after the first
  // click's release); the drag that follows it records the cents only.
  QTest::mouseDClick(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(S.IsTracking());
  EXPECT_TRUE(Form->TrackingFineTune);
  const int32_t Retuned = static_cast<int32_t>(Form->FilterBankFgnd->FineTuneCents);
  AnalyseAllBars();
  for (int Step = 0; Step < 3; ++Step) {
    Platform::SetCursorPos(S.DragAnchor() + QPoint(0, -4));
    QMouseEvent Move(QEvent::MouseMove, QPointF(5, 5), S.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&S, &Move);
    EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, Retuned) << Step;
    EXPECT_TRUE(Analysed(Unseen)) << Step;
  }
  EXPECT_EQ(SongFineTuneCents, 12);
  QTest::mouseRelease(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(Form->TrackingFineTune);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 12.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, 12.0);
  EXPECT_FALSE(Analysed(Unseen));
}

// A close that arrives while the slider's box is open (queued by the program itself; the box
// keeps the user's own close box away) waits until the typed cents are applied, and sends them.
TEST_F(AnalysisSettingsForm, ACloseWhileTheSlidersBoxIsOpenSendsTheCentsTyped) {
  OpenSong({"C", "F", "G", "C"});
  Form->UserHasDefinedTheBar1 = true;
  Boxes.Answer = true;  // send the results
  bool Closed = false;
  QTimer::singleShot(0, Form.data(), [&] {
    ASSERT_NE(TextSliderEditDlg, nullptr);
    Closed = true;
    Form->close();
    TextSliderEditDlg->Edit1->setText(QStringLiteral("-35"));
    TextSliderEditDlg->OKBitBtnClick();
  });
  QTest::mouseClick(Form->FineTuneCentsTS, Qt::RightButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Closed);
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(SongFineTuneCents, -35);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, -35.0);
  const auto Host = SentToHost(Dir.File(QVLExchangeFileName));
  ASSERT_TRUE(Host);
  EXPECT_EQ(Host->SongFineTuneCents, -35);
}

TEST_F(AnalysisSettingsForm, RightClickDuringAFineTuneDragAppliesTheDraggedCentsFirst) {
  OpenSong({"C", "F", "G", "C"});
  TTextSlider& S = *Form->FineTuneCentsTS;
  QTest::mousePress(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  Platform::SetCursorPos(S.DragAnchor() + QPoint(0, -12));
  QMouseEvent Move(QEvent::MouseMove, QPointF(5, 5), S.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&S, &Move);
  ASSERT_EQ(SongFineTuneCents, 12);
  ASSERT_EQ(Form->FilterBankFgnd->FineTuneCents, 0.0);

  // The right button opens the value box, which is cancelled; the left release comes after.
  // The retune before the box runs window events, so the box is waited for.
  bool BoxSeen = false;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    if (!TextSliderEditDlg || !TextSliderEditDlg->isVisible()) return;
    BoxSeen = true;
    Poll.stop();
    TextSliderEditDlg->CancelBitBtnClick();
  });
  Poll.start(1);
  QTimer::singleShot(10000, [&] {
    if (TextSliderEditDlg) TextSliderEditDlg->CancelBitBtnClick();
  });
  QTest::mousePress(&S, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(&S, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(&S, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(BoxSeen);
  EXPECT_FALSE(Form->TrackingFineTune);
  EXPECT_EQ(S.GetVal(), 12);
  EXPECT_EQ(SongFineTuneCents, 12);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 12.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, 12.0);
}

TEST_F(AnalysisSettingsForm, SensitivityAsksBeforeDroppingUserBarlinesAndRedetectsOnYes) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"});
  MoveThreeBarlines();
  const int32_t Cues = BeatMapStretch->InWavFileNumCues;
  const int32_t Gbls = BeatMapStretch->BarInfoCountGBLs();
  TAudioToMidiForm& F = *Form;

  // The active sensitivity again: nothing at all.
  F.Analysis_BeatDetSens_3dB_MI->trigger();
  EXPECT_TRUE(Boxes.Asked.empty());

  Boxes.Answer = false;
  F.Analysis_BeatDetSens_6dB_MI->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].second, PS(15385));
  EXPECT_NE(Boxes.Asked[0].first.find("Change Beat Detection Sensitivity"), std::string::npos);
  EXPECT_TRUE(F.Analysis_BeatDetSens_3dB_MI->isChecked());
  EXPECT_FALSE(F.Analysis_BeatDetSens_6dB_MI->isChecked());
  EXPECT_TRUE(BeatMapStretch->CueDetectSensIs3dB);
  EXPECT_EQ(BeatMapStretch->InWavFileNumCues, Cues);
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), Gbls);

  Boxes.Answer = true;
  BgndCursor.store(PackBgndCursor({4, 2}));
  F.Analysis_BeatDetSens_6dB_MI->trigger();
  EXPECT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_FALSE(BeatMapStretch->CueDetectSensIs3dB);
  EXPECT_LE(BeatMapStretch->InWavFileNumCues, Cues);
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), 1);  // bar one stays
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], QVL_Bar1Samp);
  EXPECT_NEAR(MedianTempo, 120.0, 3.0);
  EXPECT_EQ(F.AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
  EXPECT_TRUE(Analysed(QVL_Bar1_BarIdx));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));

  // With at most two user barlines nothing is asked.
  F.Analysis_BeatDetSens_3dB_MI->trigger();
  EXPECT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_TRUE(BeatMapStretch->CueDetectSensIs3dB);
  EXPECT_EQ(BeatMapStretch->InWavFileNumCues, Cues);
}

TEST_F(AnalysisSettingsForm, ToleranceAsksEvenForTheActiveItemAndPutsTheCheckBackOnNo) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"});
  MoveThreeBarlines();
  TAudioToMidiForm& F = *Form;

  Boxes.Answer = false;
  F.Analysis_TBTol_8_MI->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].first.find("Change Tempo/Barline Quantize Tolerance"), std::string::npos);
  EXPECT_TRUE(F.Analysis_TBTol_16T_MI->isChecked());
  EXPECT_EQ(BeatMapStretch->TempoBarQuantTolerance, 1.0 / 6.0);
  EXPECT_GT(BeatMapStretch->BarInfoCountGBLs(), 2);

  Boxes.Answer = true;
  F.Analysis_TBTol_16T_MI->trigger();
  EXPECT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), 1);
  EXPECT_EQ(BeatMapStretch->TempoBarQuantTolerance, 1.0 / 6.0);

  F.Analysis_TBTol_OFF_MI->trigger();
  EXPECT_EQ(BeatMapStretch->TempoBarQuantTolerance, 0.0);
  EXPECT_TRUE(F.Analysis_TBTol_OFF_MI->isChecked());
  EXPECT_EQ(F.AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
}

TEST_F(AnalysisSettingsForm, TempoItemsMoveTheMedianAndRelayTheGridOnlyOnYes) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"});
  MoveThreeBarlines();
  TAudioToMidiForm& F = *Form;
  const double Median = MedianTempo;
  const int32_t Bars = BarInfoAryNumBars;

  Boxes.Answer = false;
  F.AvgTempo_DoubleTempo_MI->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].first.find(PS(15390)), std::string::npos);
  EXPECT_EQ(MedianTempo, Median);
  EXPECT_EQ(BarInfoAryNumBars, Bars);

  Boxes.Answer = true;
  BgndCursor.store(PackBgndCursor({3, 1}));
  F.AvgTempo_DoubleTempo_MI->trigger();
  EXPECT_DOUBLE_EQ(MedianTempo, 2 * Median);
  EXPECT_NEAR(AverageTempo, 240.0, 240.0 * 0.08);
  EXPECT_NEAR(BarInfoAryNumBars, 2 * Bars, 3);
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], QVL_Bar1Samp);
  EXPECT_EQ(F.AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));

  // Back down: the user barlines are gone, so nothing more is asked.
  F.AvgTempo_HalfTempo_MI->trigger();
  EXPECT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_DOUBLE_EQ(MedianTempo, Median);
  EXPECT_NEAR(AverageTempo, 120.0, 3.0);
  F.AvgTempo_FasterTempo_MI->trigger();
  EXPECT_DOUBLE_EQ(MedianTempo, Median * 1.08);
  F.AvgTempo_SlowerTempo_MI->trigger();
  EXPECT_NEAR(MedianTempo, Median, 1e-9);
}

TEST_F(AnalysisSettingsForm, TrackingRangeSetsTheMultiplierOrPutsTheCheckBackOnNo) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"});
  MoveThreeBarlines();
  TAudioToMidiForm& F = *Form;
  QAction* Pct20 = ItemWithTag(F.AvgTempo_TempoTrackRangePct_MI, 20);

  Boxes.Answer = false;
  Pct20->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].first.find("Change Tempo Tracking Range"), std::string::npos);
  EXPECT_EQ(AvgTempo_TempoTrackRangeMul, 1.08);
  EXPECT_EQ(CheckedItem(F.AvgTempo_TempoTrackRangePct_MI)->data().toInt(), 8);

  Boxes.Answer = true;
  Pct20->trigger();
  EXPECT_EQ(AvgTempo_TempoTrackRangeMul, 1.2);
  EXPECT_TRUE(Pct20->isChecked());
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), 1);
  EXPECT_NEAR(AverageTempo, 120.0, 3.0);
}

TEST_F(AnalysisSettingsForm, ViewSettingsRedrawOnlyTheViewsThatShowThem) {
  OpenSong({"C", "F", "G", "C"});
  TAudioToMidiForm& F = *Form;
  struct TCase {
    const char* Name;
    bool NoteBarsShown;
    std::function<void()> Click;
    bool Wav, Pos, Notes, CStrip, CSheet;
  };
  const TCase Cases[] = {
      {"one chord per bar", false, [&] { F.Analysis_ShowChords_OneChordPerBar_MI->trigger(); }, false, false, false, true, true},
      {"two chords per bar", false, [&] { F.Analysis_ShowChords_TwoChordsPerBar_MI->trigger(); }, false, false, false, true, true},
      {"eighth bass", false, [&] { F.Analysis_ShowChords_EighthBassNotes_MI->trigger(); }, false, false, false, true, false},
      {"beat lines", false, [&] { F.Analysis_ShowAudioBeatlines_MI->trigger(); }, true, false, false, false, false},
      {"bar tempo", false, [&] { F.Analysis_ShowBarTempo_MI->trigger(); }, true, false, false, false, false},
      {"note name", true, [&] { F.Analysis_NoteText_Name_MI->trigger(); }, false, false, true, false, false},
      {"velocity", true, [&] { F.Analysis_NoteText_Vel_MI->trigger(); }, false, false, true, false, false},
      {"chord notes", true, [&] { ItemWithTag(F.Analysis_NumChordNotes_MI, 3)->trigger(); }, false, false, true, false, false},
      {"bass notes", true, [&] { ItemWithTag(F.Analysis_NumBassNotes_MI, 2)->trigger(); }, false, false, true, false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    F.NotesPB->setHidden(!C.NoteBarsShown);
    F.CSheetPB->setHidden(C.NoteBarsShown);
    for (TBitBack* BB : {F.WavBB.get(), F.PosBB.get(), F.NotesBB.get(), F.CStripBB.get(), F.CSheetBB.get()})
      BB->NeedsUpdate = false;
    C.Click();
    EXPECT_EQ(F.WavBB->NeedsUpdate, C.Wav);
    EXPECT_EQ(F.PosBB->NeedsUpdate, C.Pos);
    EXPECT_EQ(F.NotesBB->NeedsUpdate, C.Notes);
    EXPECT_EQ(F.CStripBB->NeedsUpdate, C.CStrip);
    EXPECT_EQ(F.CSheetBB->NeedsUpdate, C.CSheet);
  }
  EXPECT_FALSE(F.ShowBarChordsOnly);
  EXPECT_FALSE(F.ShowEighthBass);
  EXPECT_FALSE(F.ShowAudioBeatLines);
  EXPECT_FALSE(F.ShowBarTempo);
  EXPECT_FALSE(F.ShowNoteName);
  EXPECT_TRUE(F.ShowNoteVel);
  EXPECT_EQ(F.NumChordNotesToDisplay, 3);
  EXPECT_EQ(F.NumBassNotesToDisplay, 2);
}

// Settings changed over and over while the background worker analyses: once it is done, every
// eighth holds what the last settings give, as if nothing had been analysed before.
TEST_F(AnalysisSettingsForm, SettingChangesWhileTheWorkerRunsLeaveNoStaleResultsThread) {
  OpenSong({"C", "F", "G", "C", "Am", "Dm"}, 0.2);
  TAudioToMidiForm& F = *Form;
  F.BgndAnalyzeThread = std::make_unique<TBGndAnalyzeThread>(*F.AnalysisDriver, F, TBgndPauses{1, 0, 5});
  BgndRestartFromStart();
  // Bar one and the bars after it, but for the last, which reaches past the audio.
  const auto AllAnalysed = [] {
    for (int32_t B = QVL_Bar1_BarIdx; B < BarInfoAryNumBars - 1; ++B)
      if (!Analysed(B)) return false;
    return true;
  };
  const auto Spin = [](int Ms) {
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
  };
  for (int Round = 0; Round < 6; ++Round) {
    Spin(15);
    ItemWithTag(F.Analysis_BassSplit_MI, 40 + 2 * Round)->trigger();
    Spin(15);
    F.Analysis_DeClam_MI->trigger();
  }
  ASSERT_TRUE(RunEventLoopUntil(AllAnalysed));
  F.BgndAnalyzeThread->Terminate();

  std::vector<TAnalysisFrame> Worker;
  for (int32_t B = QVL_Bar1_BarIdx; B < BarInfoAryNumBars - 1; ++B)
    for (int E = 0; E < BarInfoAry[B].NumEighths; ++E) Worker.push_back(BarInfoAry[B].AnalysisFrame[E]);
  BeatMapStretch->BarInfoClearAll(false, true, true, false);
  AnalyseAllBars();
  size_t I = 0;
  for (int32_t B = QVL_Bar1_BarIdx; B < BarInfoAryNumBars - 1; ++B) {
    for (int E = 0; E < BarInfoAry[B].NumEighths; ++E, ++I) {
      const TAnalysisFrame& Fresh = BarInfoAry[B].AnalysisFrame[E];
      SCOPED_TRACE(testing::Message() << "bar " << B << " eighth " << E);
      for (int N = 0; N < 2; ++N) {
        EXPECT_EQ(Worker[I].LoudestBassNote[N], Fresh.LoudestBassNote[N]);
        EXPECT_EQ(Worker[I].LoudestBassNoteVel[N], Fresh.LoudestBassNoteVel[N]);
      }
      for (int N = 0; N < NumChordSlots; ++N) {
        EXPECT_EQ(Worker[I].LoudestChordNote[N], Fresh.LoudestChordNote[N]);
        EXPECT_EQ(Worker[I].LoudestChordNoteVel[N], Fresh.LoudestChordNoteVel[N]);
      }
    }
  }
}

}  // namespace
