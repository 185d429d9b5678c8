// The main window's help commands, about box, developer button and the audio popup's tuning
// estimate, on a real window (and, for the estimate, a real detuned song).
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/RecordingShell.h"
#include "app/ui/ABOUT.h"
#include "app/ui/EditingFormFixture.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "common/ui/TextSlider2.h"
#include "harmony/ui/DebugDisplayUnit.h"
#include "platform/ui/Input.h"
#include "support/RecordingOneLevelProgress.h"

namespace {

using TCall = TRecordingShell::TCall;

class HelpCommands : public TEditingFormTest {
 protected:
  TRecordingShell Shell;
};

TEST_F(HelpCommands, VideoHelpBrowsesToTheTutorialAndHelpOpensTheManual) {
  Shell.DocumentsOpen = false;
  QTest::mouseClick(Form->VidHelpBtn, Qt::LeftButton);
  const std::string Url = Form->VidHelpURLName;
  EXPECT_EQ(Shell.Calls, (std::vector<TCall>{{"", {Url}}, {"x-www-browser", {Url}}, {"firefox", {Url}}}));

  Shell.Calls.clear();
  Form->Help_ShowVideoHelp_MI->trigger();
  EXPECT_EQ(Shell.Calls.front(), (TCall{"", {Url}}));

  // The manual: the default handler only, nothing said when it fails.
  Shell.Calls.clear();
  Form->HelpBtnClick();
  Form->Help_ShowHelp_MI->trigger();
  EXPECT_EQ(Shell.Calls, (std::vector<TCall>{{"", {Form->HelpFileFName}}, {"", {Form->HelpFileFName}}}));
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(HelpCommands, AboutShowsTheAboutBoxModally) {
  TAboutBox Box;
  TModalScript<TAboutBox> Script([](TAboutBox& B) {
    EXPECT_EQ(B.windowTitle(), "About Quorvel");
    B.accept();
  });
  Form->Help_About_MI->trigger();
  EXPECT_EQ(Script.Runs, 1);
}

TEST_F(HelpCommands, TheDeveloperButtonShowsTheDumpWindowWithoutBlocking) {
  TDebugDisplayForm Dump;
  ASSERT_FALSE(Dump.isVisible());
  Form->DebugDisplayBut->click();
  EXPECT_TRUE(Dump.isVisible());
  EXPECT_FALSE(Dump.isModal());
}

// ---- The tuning estimate

constexpr int32_t EighthFrames = 4410;  // short eighths keep the 201-step sweeps quick
constexpr int32_t BarFrames = 8 * EighthFrames;
constexpr int32_t NumBars = 14;         // more than the eight seconds in view
constexpr double SongDetune = 23.0;

class TuningEstimate : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    TAudioFixture Audio(Rate, 1, (NumBars + 1) * BarFrames);
    for (int32_t Note : {31, 43, 59, 74}) {
      const double F = 440.0 * std::pow(2.0, (Note - 69 + SongDetune / 100.0) / 12.0);
      Audio.AddNote(0, Audio.NumFrames(), F, 0.12f);
      Audio.AddNote(0, Audio.NumFrames(), 2 * F, 0.06f);
      Audio.AddNote(0, Audio.NumFrames(), 3 * F, 0.036f);
    }
    ReadSong(Audio);
    BeatMapStretch->SampsPerMinute = Rate * 60.0;
    BeatMapStretch->SampsPerMs = Rate / 1000.0;
    BeatMapStretch->BarInfoClearAll(true, true, true, true);
    for (int32_t B = 0; B < NumBars; ++B) {
      TBarInfo& Bar = BarInfoAry[B];
      Bar.BarNum = B - 1;  // index 1 is bar one
      Bar.NumBeats = 4;
      Bar.NumEighths = 8;
      Bar.InvBeatSize = 1;
      Bar.BarDurSamps = BarFrames;
      for (int E = 0; E < 8; ++E) Bar.EighthNoteSamp[E] = B * BarFrames + E * EighthFrames;
    }
    BarInfoAryNumBars = NumBars;
    BeatMapStretch->UpdateBar1IdxAndBar1Samp(1);
    BeatMapStretch->CalcBarInfoRMS();
    FinishSong();

    // The song was tuned 5 cents sharp before, and every bar is analysed at that tuning; the last
    // bar's chord is the user's.
    SongFineTuneCents = 5;
    Form->FineTuneCentsTS->SetVal(5);
    Form->FilterBankFgnd->SetFineTune(5);
    Form->FilterBankBgnd->SetFineTune(5);
    for (int32_t B = 0; B < NumBars; ++B) Form->AnalysisDriver->AnalyzeBar(B, false);
    TBarInfo& Last = BarInfoAry[NumBars - 1];
    Last.BarChordStr.Assign("F#m7");
    Last.CSFlags |= CSF_LockWholeBar;
  }

  // The audio popup opened over the middle of bar index B, as seen on the waveform.
  void PopupOverBar(int32_t B) { PopupAtFrame(B * BarFrames + BarFrames / 2); }
  void PopupAtFrame(int32_t Frame) {
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(Frame, X));
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
    Form->AudRtClickMenuPopup();
  }
  void MarkViewsDrawn() {
    for (TBitBack* BB : {Form->WavBB.get(), Form->PosBB.get(), Form->CStripBB.get(), Form->NotesBB.get(),
                         Form->CSheetBB.get()})
      BB->NeedsUpdate = false;
  }
  void StartPlaying() {
    Form->BSetOutIdx(0, false);
    Form->PlayButtonClick(Form->LocMarkerSpdBut);
    ASSERT_EQ(PlayState.load(), 2);
  }

  TRecordingOneLevelProgress Progress;
};

TEST_F(TuningEstimate, AcceptedItBecomesTheSongsTuningAndAllAnalysisStartsAgain) {
  WorkerAt(6, 3);
  PopupOverBar(2);
  MarkViewsDrawn();
  const QPoint ClickPt = Form->AudRtClickPt;
  int32_t ShownCents = 1000;
  TModalScript<TEstimateTuningDlgForm> Script([&](TEstimateTuningDlgForm& D) {
    // The worker is held while the dialog is open; the banks measure at the song's tuning.
    EXPECT_EQ(BgndBarIdx(), BgndParkedBarIdx);
    EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 5.0);
    const QString Text = D.ConfidenceMemo->toPlainText();
    EXPECT_TRUE(Text.startsWith("Bar 2 is estimated to be an average of ")) << Text.toStdString();
    EXPECT_TRUE(Text.contains(" Cents Sharp.\n")) << Text.toStdString();
    ShownCents = Text.section(' ', 9, 9).toInt();
    EXPECT_GE(D.ConfidenceBar->value(), 3);
    QTest::mouseClick(D.AcceptTuningBtn, Qt::LeftButton);
  });
  Form->AudRtClickMenu_EstimateTuning_MI->trigger();
  ASSERT_EQ(Script.Runs, 1);

  EXPECT_NEAR(ShownCents, SongDetune, 2.0);
  EXPECT_EQ(SongFineTuneCents, ShownCents);
  EXPECT_EQ(Form->FineTuneCentsTS->GetVal(), ShownCents);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, ShownCents);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, ShownCents);
  EXPECT_EQ(Form->AudRtClickPt, ClickPt);
  // The visible bars are analysed again at once; every other bar waits for the worker, which
  // starts again from the first bar; the user's chord stays.
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  EXPECT_GE(LastVisibleBar, 2);
  ASSERT_LT(LastVisibleBar, NumBars - 1);
  for (int32_t B = 0; B < NumBars; ++B)
    EXPECT_EQ(BarInfoAry[B].AnalysisFrame[0].LoudestBassNote[0] != -1, B >= FirstVisibleBar && B <= LastVisibleBar) << B;
  EXPECT_EQ(BarInfoAry[NumBars - 1].BarChordStr.Str(), "F#m7");
  EXPECT_TRUE(BarInfoAry[NumBars - 2].BarChordStr.Empty());
  // Every view but the waveform is drawn again.
  EXPECT_FALSE(Form->WavBB->NeedsUpdate);
  EXPECT_TRUE(Form->PosBB->NeedsUpdate);
  EXPECT_TRUE(Form->CStripBB->NeedsUpdate);

  // One progress row for the bar's eight eighths, advanced without processing messages.
  ASSERT_FALSE(Progress.Calls.empty());
  EXPECT_EQ(Progress.Calls.front(), (TRecordingOneLevelProgress::TCall{TRecordingOneLevelProgress::TCall::Open,
                                                                        "Estimating Tuning", 80, false}));
  EXPECT_EQ(Progress.Updates().size(), 80u);
  EXPECT_EQ(Progress.Calls.back().Kind, TRecordingOneLevelProgress::TCall::Close);
}

TEST_F(TuningEstimate, RejectedEverythingStaysAndTheWorkerGoesOnWhereItStood) {
  StartPlaying();
  WorkerAt(6, 3);
  PopupOverBar(9);
  std::vector<TBarInfo> Before(BarInfoAry, BarInfoAry + NumBars);
  MarkViewsDrawn();
  TModalScript<TEstimateTuningDlgForm> Script([&](TEstimateTuningDlgForm& D) {
    EXPECT_TRUE(D.ConfidenceMemo->toPlainText().startsWith("Bar 9 is")) << D.ConfidenceMemo->toPlainText().toStdString();
    QTest::keyClick(&D, Qt::Key_Escape);
  });
  Form->AudRtClickMenu_EstimateTuning_MI->trigger();
  ASSERT_EQ(Script.Runs, 1);

  EXPECT_EQ(PlayState.load(), 1);  // paused, not resumed
  EXPECT_EQ(SongFineTuneCents, 5);
  EXPECT_EQ(Form->FineTuneCentsTS->GetVal(), 5);
  EXPECT_EQ(Form->FilterBankFgnd->FineTuneCents, 5.0);
  EXPECT_EQ(Form->FilterBankBgnd->FineTuneCents, 5.0);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{6, 3}));
  EXPECT_EQ(std::memcmp(Before.data(), BarInfoAry, NumBars * sizeof(TBarInfo)), 0);
  EXPECT_FALSE(Form->WavBB->NeedsUpdate);
  EXPECT_TRUE(Form->PosBB->NeedsUpdate);
}

TEST_F(TuningEstimate, ABarRunningPastTheEndOfTheAudioGivesZeroCentsWithVeryPoorConfidence) {
  // The last bar moved so that its first eighth already reaches the end of the audio.
  TBarInfo& Last = BarInfoAry[NumBars - 1];
  const int32_t End = static_cast<int32_t>(BeatMapStretch->AudioAryNumSampFrames);
  for (int E = 0; E < 8; ++E) Last.EighthNoteSamp[E] = End - 100 + E * EighthFrames;
  ShowFrame(End - 50);
  PopupAtFrame(End - 50);
  TModalScript<TEstimateTuningDlgForm> Script([](TEstimateTuningDlgForm& D) {
    EXPECT_TRUE(D.ConfidenceMemo->toPlainText().startsWith("Bar 13 is estimated to be an average of 0 Cents Sharp."))
        << D.ConfidenceMemo->toPlainText().toStdString();
    EXPECT_EQ(D.ConfidenceBar->value(), 0);
    D.reject();
  });
  Form->AudRtClickMenu_EstimateTuning_MI->trigger();
  EXPECT_EQ(Script.Runs, 1);
  EXPECT_EQ(Progress.Updates().size(), 0u);
}

class TuningEstimateWithoutSong : public TEditingFormTest {};

TEST_F(TuningEstimateWithoutSong, DoesNothing) {
  TRecordingOneLevelProgress Progress;
  WorkerAt(4, 2);
  TModalScript<TEstimateTuningDlgForm> Script([](TEstimateTuningDlgForm& D) { D.reject(); });
  Form->AudRtClickMenu_EstimateTuning_MI->trigger();
  QTest::qWait(20);
  EXPECT_EQ(Script.Runs, 0);
  EXPECT_TRUE(Progress.Calls.empty());
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{4, 2}));
}

}  // namespace
