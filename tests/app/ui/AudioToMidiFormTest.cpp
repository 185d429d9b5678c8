#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/ViewDrawOverride.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>

#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "app/ui/EventLoop.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/Language.h"
#include "common/SampleConversion.h"
#include "common/ui/TextSlider2.h"
#include "platform/Folders.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "timeline/BarTable.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/FilterBank.h"
#include "harmony/LockProbe.h"
#include "platform/ui/Input.h"
#include "support/AudioFixture.h"
#include "support/ChordSong.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

QString Text(std::initializer_list<uint16_t> Ids) {
  std::string S;
  for (uint16_t Id : Ids) S += PS(Id);
  return QString::fromStdString(S);
}

void DeletePosted() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MainWindow : public testing::Test {
 protected:
  // The start routine builds the chord model's tables before any window exists.
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    Form = new TAudioToMidiForm;
  }
  void TearDown() override {
    delete Form.data();
    DeletePosted();
    ClearAudioToMidiFormGlobals();
  }
  // Shown as a plain window of the given frame size.
  void ShowAt(int W, int H) {
    Form->show();
    QCoreApplication::processEvents();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(W, H);
    QCoreApplication::processEvents();
  }
  // A song object of NumFrames frames, ready for the views, set up as opening a song does.
  void LoadSong(uint32_t NumFrames) {
    BeatMapStretch = new TBeatMapStretch;
    BeatMapStretch->AudioAryNumSampFrames = NumFrames;
    BeatMapStretch->ReadyToGo = true;
    Form->ZoomFracOfWavFile = std::min(1.0, 8.0 * BeatMapStretch->SampRate / NumFrames);
    Form->CalcHorzScrollMul();
    Form->HorzScroll->setValue(0);
    Form->WavDisplayStartSamp = 0;
    Form->WavDisplayEndSamp = static_cast<int32_t>(Form->WindowSampSize);
  }

  // A real song read from a file, with a 4/4 grid over its bars, its audio handed to both
  // banks, as far as opening a song goes before the views and the worker start on it.
  void LoadChordSong(const std::vector<std::string>& Chords) {
    const int32_t Rate = 44100;
    TAudioFixture Audio(Rate, 1, ChordSongFrames(Rate, 120.0, 4410, Chords.size()));
    const TChordSong Song = AddChordSong(Audio, 120.0, 4410, Chords);
    ASSERT_NO_FATAL_FAILURE(ReadSongFile(Dir.File("song.wav"), Audio));
    LayChordSongGrid(Song);
    HandSongToAnalysis(*Form);
    ShowSongFromStart(*Form, 1.0);
  }
  static bool BarAnalysed(int32_t Bar) {
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    for (int E = 0; E < BarInfoAry[Bar].NumEighths; ++E)
      if (BarInfoAry[Bar].AnalysisFrame[E].LoudestBassNote[0] == -1) return false;
    return true;
  }

  TTempProgramFolder Dir;
  TRecordingMessageBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
};

enum class TWhat { Caption, Hint, Title };

struct TTextCase {
  const char* Name;
  TWhat What;
  std::initializer_list<uint16_t> Ids;
};

QString Actual(QObject* Obj, TWhat What) {
  if (What == TWhat::Hint) {
    if (auto* W = qobject_cast<QWidget*>(Obj)) return W->toolTip();
    return {};
  }
  if (auto* M = qobject_cast<QMenu*>(Obj)) return M->title();
  if (auto* A = qobject_cast<QAction*>(Obj)) return A->text();
  if (auto* B = qobject_cast<QAbstractButton*>(Obj)) return B->text();
  if (auto* L = qobject_cast<QLabel*>(Obj)) return L->text();
  if (auto* G = qobject_cast<QGroupBox*>(Obj)) return G->title();
  return {};
}

TEST_F(MainWindow, EveryControlAndMenuItemCarriesItsNumberedText) {
  const TTextCase Cases[] = {
      {"PlayButton", TWhat::Caption, {15325}},
      {"PlayButton", TWhat::Hint, {15424}},
      {"StopButton", TWhat::Caption, {15326}},
      {"SetBar1But", TWhat::Caption, {15502}},
      {"SetBar1But", TWhat::Hint, {15492}},
      {"F8Button", TWhat::Caption, {15428}},
      {"F8Button", TWhat::Hint, {15427}},
      {"OKBut", TWhat::Caption, {15482}},
      {"OKBut", TWhat::Hint, {15493}},
      {"CancelBut", TWhat::Caption, {15329}},
      {"CancelBut", TWhat::Hint, {15494}},
      {"DispRG", TWhat::Title, {4027}},
      {"DispRG", TWhat::Hint, {15501}},
      {"DispRG_ChordSheet", TWhat::Caption, {15469}},
      {"DispRG_NoteBars", TWhat::Caption, {15470}},
      {"VidHelpBtn", TWhat::Caption, {15429}},
      {"VidHelpBtn", TWhat::Hint, {15495}},
      {"HelpBtn", TWhat::Caption, {4505}},
      {"DebugDisplayBut", TWhat::Caption, {15327}},
      {"AvgTempoNameLabel", TWhat::Caption, {15323}},
      {"AvgTempoLabel", TWhat::Hint, {15496}},
      {"TimeSigLabel", TWhat::Caption, {15321}},
      {"TimeSigNumCombo", TWhat::Hint, {15497}},
      {"TimeSigDenomCombo", TWhat::Hint, {15498}},
      {"KeySigLabel", TWhat::Caption, {15324}},
      {"KeySigCombo", TWhat::Hint, {15499}},
      {"FineTuneLabel", TWhat::Caption, {15322}},
      {"HorzZoomMinusBut", TWhat::Hint, {15318}},
      {"HorzZoomPlusBut", TWhat::Hint, {15319}},
      {"LocMarkerSpdBut", TWhat::Hint, {15320}},
      {"CSheetVertPlusBut", TWhat::Hint, {15471}},
      {"CSheetVertMinusBut", TWhat::Hint, {15472}},
      {"File_MI", TWhat::Title, {15335}},
      {"File_OpenAudio_MI", TWhat::Caption, {15336}},
      {"Exit_MI", TWhat::Caption, {15337}},
      {"Analysis_MI", TWhat::Title, {15338}},
      {"Analysis_ShowAudioBeatlines_MI", TWhat::Caption, {15343}},
      {"Analysis_ShowBarTempo_MI", TWhat::Caption, {15433}},
      {"Analysis_ShowChords_MI", TWhat::Title, {15339}},
      {"Analysis_ShowChords_OneChordPerBar_MI", TWhat::Caption, {15340}},
      {"Analysis_ShowChords_TwoChordsPerBar_MI", TWhat::Caption, {15341}},
      {"Analysis_ShowChords_EighthBassNotes_MI", TWhat::Caption, {15342}},
      {"Analysis_NumChordNotes_MI", TWhat::Title, {15344}},
      {"Analysis_NumBassNotes_MI", TWhat::Title, {15434}},
      {"Analysis_NoteText_MI", TWhat::Title, {15345}},
      {"Analysis_NoteText_Name_MI", TWhat::Caption, {15346}},
      {"Analysis_NoteText_Octave_MI", TWhat::Caption, {15435}},
      {"Analysis_NoteText_MIDINum_MI", TWhat::Caption, {15347}},
      {"Analysis_NoteText_Vel_MI", TWhat::Caption, {15348}},
      {"Analysis_BeatDetSens_MI", TWhat::Title, {15349}},
      {"Analysis_BeatDetSens_3dB_MI", TWhat::Caption, {15350}},
      {"Analysis_BeatDetSens_6dB_MI", TWhat::Caption, {15351}},
      {"Analysis_TempoBarTolerance_MI", TWhat::Title, {15352}},
      {"Analysis_TBTol_8_MI", TWhat::Caption, {15353}},
      {"Analysis_TBTol_8T_MI", TWhat::Caption, {15354}},
      {"Analysis_TBTol_16_MI", TWhat::Caption, {15355}},
      {"Analysis_TBTol_16T_MI", TWhat::Caption, {15356}},
      {"Analysis_TBTol_32_MI", TWhat::Caption, {15357}},
      {"Analysis_TBTol_32T_MI", TWhat::Caption, {15358}},
      {"Analysis_TBTol_OFF_MI", TWhat::Caption, {15359}},
      {"Analysis_BassSplit_MI", TWhat::Title, {15360}},
      {"Analysis_HarmScaling_MI", TWhat::Caption, {15361}},
      {"Analysis_DeClam_MI", TWhat::Caption, {15362}},
      {"Analysis_AttenuateBassHarms_MI", TWhat::Caption, {15363}},
      {"Help_ShowHelp_MI", TWhat::Caption, {15436}},
      {"Help_ShowVideoHelp_MI", TWhat::Caption, {15437}},
      {"Help_About_MI", TWhat::Caption, {15438}},
      {"AvgTempo_FasterTempo_MI", TWhat::Caption, {15364}},
      {"AvgTempo_SlowerTempo_MI", TWhat::Caption, {15365}},
      {"AvgTempo_DoubleTempo_MI", TWhat::Caption, {15366}},
      {"AvgTempo_HalfTempo_MI", TWhat::Caption, {15367}},
      {"AvgTempo_TempoTrackRangePct_MI", TWhat::Title, {15368}},
      {"AudRtClickMenu_SetBarOne_MI", TWhat::Caption, {15330}},
      {"AudRtClickMenu_InsertBarline_MI", TWhat::Caption, {15430}},
      {"AudRtClickMenu_DeleteBar_MI", TWhat::Caption, {15419}},
      {"AudRtClickMenu_ChangeTimesig_MI", TWhat::Caption, {15431}},
      {"AudRtClickMenu_ResetBarLines_MI", TWhat::Caption, {15465}},
      {"AudRtClickMenu_JumpTo_MI", TWhat::Title, {15331}},
      {"AudRtClickMenu_JumpTo_Bar1_MI", TWhat::Caption, {15332}},
      {"AudRtClickMenu_JumpTo_WavStart_MI", TWhat::Caption, {15333}},
      {"AudRtClickMenu_JumpTo_WavEnd_MI", TWhat::Caption, {15334}},
      {"AudRtClickMenu_EstimateTuning_MI", TWhat::Caption, {15432}},
      {"CSRtClickMenu_NumCols_MI", TWhat::Title, {15473}},
      {"CSRtClickMenu_RowHeight_MI", TWhat::Title, {15474}},
      {"CSRtClickMenu_RowHeight_10_MI", TWhat::Caption, {15475}},
      {"CSRtClickMenu_RowHeight_40_MI", TWhat::Caption, {15478}},
      {"CSRtClickMenu_RowHeight_70_MI", TWhat::Caption, {15481}},
      {"CSRtClickMenu_EditChord_MI", TWhat::Caption, {15503}},
      {"CSRtClickMenu_UnEditChord_MI", TWhat::Caption, {15504}},
      {"CSRtClickMenu_RemoveAllChordEdits_MI", TWhat::Caption, {15505}},
  };
  for (const TTextCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Menus are looked up as menus, so a sub-menu is not mistaken for its own item.
    QObject* Obj = C.What == TWhat::Title ? static_cast<QObject*>(Form->findChild<QMenu*>(C.Name)) : nullptr;
    if (!Obj) Obj = Form->findChild<QWidget*>(C.Name);
    if (!Obj) Obj = Form->findChild<QAction*>(C.Name);
    ASSERT_NE(Obj, nullptr);
    const QString Expected = Text(C.Ids);
    EXPECT_FALSE(Expected.isEmpty());
    EXPECT_EQ(Actual(Obj, C.What).toStdString(), Expected.toStdString());
  }
  // The Stop hint is two texts on two lines.
  const QStringList StopLines = Form->StopButton->toolTip().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
  ASSERT_EQ(StopLines.size(), 2) << Form->StopButton->toolTip().toStdString();
  EXPECT_EQ(StopLines[0].toStdString(), PS(15425));
  EXPECT_EQ(StopLines[1].toStdString(), PS(15426));
  EXPECT_EQ(Form->windowTitle().toStdString(), PS(15317));
  // Hints come after a second's rest and stay ten seconds.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);
  EXPECT_EQ(Form->PlayButton->toolTipDuration(), 10000);
  EXPECT_EQ(Form->FineTuneCentsTS->toolTipDuration(), 10000);
}

TEST_F(MainWindow, CompositeAndDesignTextsStayAsTheyAre) {
  EXPECT_EQ(Form->Help_MI->title().toStdString(), "&Help");
  EXPECT_EQ(Form->File_MI->title().toStdString(), "&File");
  EXPECT_EQ(Form->OKBut->text().toStdString(), "OK- Send to TK");
  EXPECT_EQ(Form->CSRtClickMenu_NumCols_MI->title().toStdString(), "Chord Sheet Bars Per Row  ");
  EXPECT_EQ(Form->CSRtClickMenu_RowHeight_MI->title().toStdString(), "Chord Sheet Row Height  ");
  EXPECT_EQ(Form->Analysis_BassSplit_Items.front()->text().toStdString(), "E3");
  EXPECT_EQ(Form->Analysis_BassSplit_Items[2]->text().toStdString(), "F#3");
  EXPECT_EQ(Form->Analysis_BassSplit_Items.back()->data().toInt(), 52);
  EXPECT_EQ(Form->AvgTempo_TempoTrackRangePct_Items[9]->text().toStdString(), "10 %");
  EXPECT_EQ(Form->AvgTempo_TempoTrackRangePct_Items[10]->text().toStdString(), "15 %");
  EXPECT_EQ(Form->AvgTempo_TempoTrackRangePct_Items.back()->data().toInt(), 50);
  EXPECT_EQ(Form->Analysis_NumChordNotes_Items.back()->text().toStdString(), "8");
  EXPECT_EQ(Form->Analysis_TBTol_32T_MI->data().toInt(), 12);
  EXPECT_EQ(Form->Analysis_TBTol_OFF_MI->data().toInt(), 0);
  EXPECT_EQ(Form->CSRtClickMenu_NumCols_Items[1]->data().toInt(), 4);
  EXPECT_EQ(Form->TimeSigNumCombo->count(), 11);
  EXPECT_EQ(Form->TimeSigNumCombo->itemText(10).toStdString(), "12");
  EXPECT_EQ(Form->TimeSigDenomCombo->itemText(1).toStdString(), "8");
  EXPECT_EQ(Form->File_OpenAudio_MI->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(Form->Exit_MI->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(Form->InplaceEdit->font().family().toStdString(), "Courier");
  EXPECT_EQ(Form->font().family().toStdString(), "Arial");
}

TEST_F(MainWindow, ControlsOfTheDesignAndTheirVisibility) {
  // Hidden unless the program starts with Shift and Ctrl held; the test does not hold them.
  EXPECT_TRUE(Form->DebugDisplayBut->isHidden());
  EXPECT_FALSE(Form->File_OpenAudio_MI->isVisible());
  EXPECT_TRUE(Form->CSheetPB->isHidden());
  EXPECT_TRUE(Form->VertScroll->isHidden());
  EXPECT_TRUE(Form->InplaceEdit->isHidden());
  EXPECT_TRUE(Form->FineTuneCentsTSDummy->isHidden());
  EXPECT_FALSE(Form->FineTuneCentsTSDummy->isEnabled());
  EXPECT_FALSE(Form->VidHelpBtn->isHidden());
  // No manual beside the test program.
  EXPECT_TRUE(Form->HelpBtn->isHidden());
  EXPECT_FALSE(Form->Help_ShowHelp_MI->isVisible());
  EXPECT_EQ(Form->HelpFileFName, BootupPath + "Quorvel_Manual.pdf");
  // The window's labels show their texts as they stand; the slider shows only its number, and
  // the file dialog is Qt's own.
  for (QLabel* L : Form->findChildren<QLabel*>()) {
    if (dynamic_cast<TTextSlider*>(L) || Form->OpenDlg->isAncestorOf(L)) continue;
    EXPECT_EQ(L->textFormat(), Qt::PlainText) << L->objectName().toStdString();
  }
  for (QPushButton* B : {Form->PlayButton, Form->StopButton, Form->SetBar1But, Form->F8Button, Form->OKBut,
                         Form->CancelBut, Form->VidHelpBtn, Form->HelpBtn, Form->DebugDisplayBut})
    EXPECT_EQ(B->focusPolicy(), Qt::NoFocus) << B->objectName().toStdString();
  for (QComboBox* C : {Form->TimeSigNumCombo, Form->TimeSigDenomCombo, Form->KeySigCombo})
    EXPECT_EQ(C->focusPolicy(), Qt::NoFocus) << C->objectName().toStdString();
  EXPECT_EQ(Form->LocMarkerSpdBut->size(), QSize(16, 96));
  EXPECT_EQ(Form->HorzScroll->maximum(), 48000);
  EXPECT_EQ(Form->HorzScroll->singleStep(), 12);
  EXPECT_EQ(Form->HorzScroll->pageStep(), 480);
  EXPECT_EQ(Form->IdleTimer->interval(), 20);
  EXPECT_EQ(Form->WavPB->height(), 64);
  EXPECT_EQ(Form->PosPB->height(), 32);
  EXPECT_EQ(Form->CStripPB->height(), 80);
  EXPECT_EQ(Form->TopPanel->height(), 57);
  // Five back buffers, all waiting for their first drawing; no song, no zoom yet.
  for (TBitBack* BB : {Form->PosBB.get(), Form->WavBB.get(), Form->CStripBB.get(), Form->NotesBB.get(),
                       Form->CSheetBB.get()}) {
    ASSERT_NE(BB, nullptr);
    EXPECT_TRUE(BB->NeedsUpdate);
  }
  EXPECT_EQ(Form->ZoomFracOfWavFile, 1.0);
  EXPECT_NE(Form->FilterBankFgnd, nullptr);
  EXPECT_NE(Form->FilterBankBgnd, nullptr);
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_EQ(CurBarIdx, -1);
}

TEST_F(MainWindow, TheManualIsFoundInAnyLetterCaseAndOnlyAsAFile) {
  const struct {
    const char* What;
    const char* Name;
    bool IsFile;
  } Cases[] = {
      {"another letter case", "quorvel_MANUAL.PDF", true},
      {"a folder of the manual's name", "Quorvel_Manual.pdf", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir Folder;
    const std::string Path = Folder.File(C.Name);
    if (C.IsFile)
      std::ofstream(Path) << "%PDF";
    else
      std::filesystem::create_directory(Path);
    Platform::SetProgramFolder(Folder.Path().string());
    TAudioToMidiForm Window;
    Platform::SetProgramFolder("");
    EXPECT_EQ(Window.HelpBtn->isHidden(), !C.IsFile);
    EXPECT_EQ(Window.Help_ShowHelp_MI->isVisible(), C.IsFile);
    // Help opens the file the lookup found.
    EXPECT_EQ(Window.HelpFileFName, C.IsFile ? Path : BootupPath + "Quorvel_Manual.pdf");
  }
}

TEST_F(MainWindow, FineTuneSliderTakesThePlaceholdersPlaceAndLook) {
  TTextSlider* TS = Form->FineTuneCentsTS;
  ASSERT_NE(TS, nullptr);
  EXPECT_EQ(Form->findChild<TTextSlider*>("FineTuneCentsTS"), TS);
  EXPECT_EQ(TS->parentWidget(), Form->FineTuneCentsTSDummy->parentWidget());
  EXPECT_EQ(TS->geometry(), Form->FineTuneCentsTSDummy->geometry());
  EXPECT_EQ(TS->alignment(), Form->FineTuneCentsTSDummy->alignment());
  EXPECT_TRUE(TS->font().bold());
  EXPECT_EQ(TS->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(TS->GetMin(), -100);
  EXPECT_EQ(TS->GetMax(), 100);
  EXPECT_EQ(TS->GetVal(), 0);
  EXPECT_EQ(TS->text().toStdString(), "0");
  EXPECT_EQ(TS->toolTip().toStdString(), PS(15500));
  EXPECT_FALSE(TS->isHidden());
}

TEST_F(MainWindow, ResizeLaysOutEveryPanel) {
  for (QSize Frame : {QSize(1280, 800), QSize(1044, 677), QSize(700, 500)}) {
    SCOPED_TRACE(testing::Message() << Frame.width() << "x" << Frame.height());
    ShowAt(Frame.width(), Frame.height());
    const int CW = Form->ClientPanel->width();
    const int CH = Form->ClientPanel->height();
    EXPECT_EQ(Form->TopPanel->geometry(), QRect(2, 2, CW - 4, 57));
    EXPECT_EQ(Form->DebugDisplayBut->x(), Form->TopPanel->width() - Form->DebugDisplayBut->width() - 4);

    const QRect Audio = Form->AudioPanel->geometry();
    EXPECT_EQ(Audio.top(), 61);
    EXPECT_EQ(Audio.left(), 2);
    EXPECT_EQ(Audio.width(), CW - 4);
    for (QWidget* V : {static_cast<QWidget*>(Form->WavPB), static_cast<QWidget*>(Form->PosPB),
                       static_cast<QWidget*>(Form->CStripPB)}) {
      EXPECT_EQ(V->x(), 1);
      EXPECT_EQ(V->width(), Audio.width() - 8);
    }
    EXPECT_EQ(Form->WavPB->y(), 1);
    EXPECT_EQ(Form->PosPB->y(), 65);
    EXPECT_EQ(Form->CStripPB->y(), 97);
    EXPECT_EQ(Form->LocMarkerSpdBut->y(), Form->PosPB->y());
    EXPECT_EQ(Form->HorzZoomPlusBut->geometry(), QRect(Audio.width() - 19 - 2, 178, 19, 18));
    EXPECT_EQ(Form->HorzZoomMinusBut->geometry(), QRect(Audio.width() - 19 - 2 - 1 - 19, 178, 19, 18));
    EXPECT_EQ(Form->HorzScroll->geometry(), QRect(3, 178, Form->HorzZoomMinusBut->x() - 2 - 3, 19));
    // The scroll bar's last row lies inside the panel's frame, not on or below it.
    const QRect Inside = Form->AudioPanel->contentsRect();
    EXPECT_LE(Form->HorzScroll->geometry().bottom(), Inside.bottom());
    EXPECT_LE(Form->HorzZoomPlusBut->geometry().bottom(), Inside.bottom());

    const QRect CS = Form->CSPanel->geometry();
    EXPECT_EQ(CS.top(), Audio.top() + Audio.height());
    EXPECT_EQ(CS.left(), Audio.left());
    EXPECT_EQ(CS.width(), Audio.width());
    EXPECT_EQ(CS.height(), CH - CS.top() - 1);
    EXPECT_EQ(Form->NotesPB->geometry(), QRect(1, 1, CS.width() - 8, CS.height() - 2));
    EXPECT_EQ(Form->CSheetVertMinusBut->geometry(), QRect(CS.width() - 20, CS.height() - 19, 19, 18));
    EXPECT_EQ(Form->CSheetVertPlusBut->geometry(), QRect(CS.width() - 20, CS.height() - 38, 19, 18));
    EXPECT_EQ(Form->VertScroll->geometry(), QRect(CS.width() - 20, 1, 19, Form->CSheetVertPlusBut->y() - 3));
    EXPECT_EQ(Form->CSheetPB->geometry(), QRect(1, 1, Form->VertScroll->x() - 1, CS.height() - 2));

    EXPECT_EQ(Form->SampLocMarkerLeftLimit, Form->NotesPB->x() - 7);
    EXPECT_EQ(Form->SampLocMarkerRightLimit, Form->SampLocMarkerLeftLimit + Form->NotesPB->width());
  }
}

TEST_F(MainWindow, ResizeKeepsTheFramesShownAndRescalesThePixels) {
  ShowAt(1044, 677);
  LoadSong(44100 * 60);
  Form->HorzScroll->setValue(5000);
  const int32_t Start = Form->WavDisplayStartSamp;
  const int32_t End = Form->WavDisplayEndSamp;
  Form->resize(1280, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->WavDisplayStartSamp, Start);
  EXPECT_EQ(Form->WavDisplayEndSamp, End);
  EXPECT_DOUBLE_EQ(Form->PixelSampSize, Form->WindowSampSize / Form->WavPB->width());
  EXPECT_EQ(Form->HorzScroll->value(), 5000);
}

TEST_F(MainWindow, ZoomAndScrollAtTheirLimits) {
  ShowAt(1044, 677);
  const uint32_t Frames = 44100 * 60;
  LoadSong(Frames);
  const double EightSeconds = 8.0 * 44100 / Frames;
  EXPECT_DOUBLE_EQ(Form->ZoomFracOfWavFile, EightSeconds);

  // The marker stands at the start: zooming in keeps the window at frame 0.
  Form->PinLocMarker(Form->SampLocMarkerLeftLimit);
  QTest::mouseClick(Form->HorzZoomPlusBut, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Form->ZoomFracOfWavFile, EightSeconds / 2);
  EXPECT_EQ(Form->HorzScroll->value(), 0);
  EXPECT_EQ(Form->WavDisplayStartSamp, 0);
  EXPECT_GE(Form->LocMarkerSpdBut->x(), Form->SampLocMarkerLeftLimit);

  // At the scroll bar's maximum the window ends at the song's end.
  Form->HorzScroll->setValue(Form->HorzScroll->maximum());
  EXPECT_NEAR(Form->WavDisplayEndSamp, static_cast<double>(Frames), Form->HorzScrollMul + 1.0);

  // Zoom out never shows more than the song: 0.6 gives 1 and the window cannot move.
  Form->ZoomFracOfWavFile = 0.6;
  QTest::mouseClick(Form->HorzZoomMinusBut, Qt::LeftButton);
  EXPECT_EQ(Form->ZoomFracOfWavFile, 1.0);
  EXPECT_EQ(Form->HorzScroll->maximum(), 0);
  EXPECT_EQ(Form->WavDisplayStartSamp, 0);

  // Zoom in stops once the window is below the smallest fraction.
  for (int I = 0; I < 40; ++I) Form->HorzZoomPlusButClick();
  EXPECT_LT(Form->ZoomFracOfWavFile, MinZoomFracOfWavFile);
  EXPECT_GE(Form->ZoomFracOfWavFile, MinZoomFracOfWavFile / 2);
  EXPECT_EQ(Form->HorzScrollMul, 1.0);  // a few dozen frames: one unit is one frame
}

TEST_F(MainWindow, ZoomCentresThePlayPositionWithoutMovingIt) {
  ShowAt(1044, 677);
  LoadSong(44100 * 60);
  Form->HorzScroll->setValue(100000);
  const int32_t RT = 400000;
  Form->BSetOutIdx(RT, false);
  for (int Step = 0; Step < 3; ++Step) {
    SCOPED_TRACE(Step);
    if (Step == 2)
      Form->HorzZoomMinusButClick();
    else
      Form->HorzZoomPlusButClick();
    EXPECT_EQ(CalcRTSampLoc(*BeatMapStretch), RT);
    int32_t Pixel = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(RT, Pixel));
    EXPECT_NEAR(Pixel, Form->WavPB->width() / 2, 1);
    EXPECT_EQ(Form->LocMarkerSpdBut->x(), Pixel - TMarkerButton::LineOffset);
  }
}

TEST_F(MainWindow, ScrollingByTheUserMovesThePlayPositionToTheMarker) {
  ShowAt(1044, 677);
  LoadSong(44100 * 60);
  Form->PinLocMarker(300);
  QTest::mouseClick(Form->HorzScroll, Qt::LeftButton, {}, QPoint(Form->HorzScroll->width() / 2, 9));
  ASSERT_GT(Form->HorzScroll->value(), 0);
  EXPECT_EQ(Form->WavDisplayStartSamp,
            CheckedRoundToInt32(Form->HorzScroll->value() * Form->HorzScrollMul));
  const int32_t UnderMarker = Form->HorzPixelToSamp(300 + TMarkerButton::LineOffset);
  EXPECT_GT(UnderMarker, 0);
  EXPECT_EQ(CalcRTSampLoc(*BeatMapStretch), UnderMarker);
  EXPECT_EQ(Form->LocMarkerSpdBut->x(), 300);

  // With the program holding the flag off, a scroll leaves the play position alone.
  ScrollSetsOutIdx = false;
  Form->HorzScroll->setValue(Form->HorzScroll->value() + 1000);
  ScrollSetsOutIdx = true;
  EXPECT_EQ(CalcRTSampLoc(*BeatMapStretch), UnderMarker);
}

TEST_F(MainWindow, ChordSheetScrollMovesThePlayPositionToTheBarsStart) {
  ShowAt(1044, 677);
  LoadChordSong({"C", "Am", "F", "G"});
  BgndCursor.store(PackBgndCursor({BgndParkedBarIdx, 0}));
  Form->VertScroll->setRange(0, BarInfoAryNumBars - 1);
  Form->VertScroll->setValue(2);
  EXPECT_EQ(CalcRTSampLoc(*BeatMapStretch), BarInfoAry[2].EighthNoteSamp[0]);
}

TEST_F(MainWindow, HandlersDoNothingWithoutASong) {
  ShowAt(1044, 677);
  Form->HorzZoomPlusButClick();
  Form->HorzZoomMinusButClick();
  Form->HorzScroll->setValue(300);
  EXPECT_EQ(Form->ZoomFracOfWavFile, 1.0);
  EXPECT_EQ(Form->WavDisplayStartSamp, 0);
  EXPECT_EQ(Form->HorzPixelToSamp(400), 0);
  int32_t Bar = -1, Eighth = -1;
  Form->HorzPixelToBarInfoIdx(400, Bar, Eighth);
  EXPECT_EQ(Bar, 0);
  EXPECT_EQ(Eighth, 0);
  Form->HorzPixelToNearestBarlineIdx(400, Bar);
  EXPECT_EQ(Bar, 0);
}

TEST_F(MainWindow, ViewsDrawOnlyWhenAskedOrResizedAndOtherwiseCopyTheirBuffer) {
  ShowAt(1044, 677);
  LoadSong(44100 * 60);
  int WavDraws = 0, NotesDraws = 0, SheetDraws = 0;
  const TViewDrawOverride WavDraw(Form->WavPBDraw, [&](QPainter& P) {
    ++WavDraws;
    P.fillRect(P.viewport(), QColor(0x12, 0x34, 0x56));
  });
  const TViewDrawOverride NotesDraw(Form->NotesPBDraw, [&](QPainter&) { ++NotesDraws; });
  const TViewDrawOverride SheetDraw(Form->CSheetPBDraw, [&](QPainter&) { ++SheetDraws; });

  Form->InvalidateAudioPanelParts(true, false, false, false, false);
  EXPECT_GE(WavDraws, 1);
  EXPECT_FALSE(Form->WavBB->NeedsUpdate);
  const QImage Shot = Form->WavPB->grab().toImage();
  EXPECT_EQ(Shot.pixelColor(10, 10), QColor(0x12, 0x34, 0x56));

  // A plain repaint copies the buffer without drawing.
  WavDraws = 0;
  Form->WavPB->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(WavDraws, 0);

  // A new size draws again.
  Form->resize(1100, 677);
  QCoreApplication::processEvents();
  Form->WavPB->repaint();
  EXPECT_EQ(WavDraws, 1);

  // The hidden chord sheet is neither marked nor drawn; the shown note bars are.
  Form->DispRGItems[1]->click();
  QCoreApplication::processEvents();
  NotesDraws = SheetDraws = 0;
  Form->CSheetBB->NeedsUpdate = false;
  Form->InvalidateAudioPanelParts(false, false, true, false, true);
  EXPECT_FALSE(Form->CSheetBB->NeedsUpdate);
  EXPECT_EQ(SheetDraws, 0);
  EXPECT_EQ(NotesDraws, 1);

  // And the other way round once the display is switched.
  Form->NotesPB->hide();
  Form->CSheetPB->show();
  QCoreApplication::processEvents();
  NotesDraws = SheetDraws = 0;
  Form->NotesBB->NeedsUpdate = false;
  Form->InvalidateAudioPanelParts(false, false, true, false, true);
  EXPECT_FALSE(Form->NotesBB->NeedsUpdate);
  EXPECT_EQ(NotesDraws, 0);
  EXPECT_EQ(SheetDraws, 1);
}

TEST_F(MainWindow, NothingIsDrawnUntilTheSongIsReady) {
  ShowAt(1044, 677);
  LoadSong(44100 * 10);
  BeatMapStretch->ReadyToGo = false;
  int Draws = 0;
  const TViewDrawOverride WavDraw(Form->WavPBDraw, [&](QPainter&) { ++Draws; });
  Form->InvalidateAudioPanelParts(true, true, true, true, true);
  EXPECT_EQ(Draws, 0);
  EXPECT_TRUE(Form->WavBB->NeedsUpdate);
}

TEST_F(MainWindow, StartingWithoutExchangeFilesGivesTheEmptyWindow) {
  ShowAt(1044, 677);
  EXPECT_TRUE(FirstFormShowWasDone);
  // The one-shot start-up pass runs once the event queue has emptied.
  EXPECT_TRUE(RunEventLoopUntil([] { return !NeedToOpenFileAtStartup; }));
  // No file was read at all: one without a song name would have set the version.
  EXPECT_EQ(QVLExchange.FileVersion, -1);
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_TRUE(InputName.empty());
  EXPECT_EQ(Form->windowTitle().toStdString(), PS(15317));
  ASSERT_EQ(Form->KeySigCombo->count(), 34);
  EXPECT_EQ(Form->KeySigCombo->itemText(0).toStdString(), std::string(KeyName[1]));
  EXPECT_EQ(Form->KeySigCombo->itemText(33).toStdString(), std::string(KeyName[34]));
  EXPECT_EQ(Form->KeySigCombo->currentIndex(), 0);
  EXPECT_EQ(SongKeyNum.load(), 1);
  EXPECT_TRUE(Boxes.Shown.empty());

  // A second showing changes nothing.
  Form->KeySigCombo->setCurrentIndex(5);
  SongKeyNum = 6;
  Form->hide();
  Form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->KeySigCombo->count(), 34);
  EXPECT_EQ(Form->KeySigCombo->currentIndex(), 5);
  EXPECT_EQ(SongKeyNum.load(), 6);
  ClearSongKey();
}

// Shift and Ctrl as the test holds them.
class TTestKeyState final : public Platform::IKeyState {
 public:
  TTestKeyState() { Platform::SetKeyState(this); }
  ~TTestKeyState() override { Platform::SetKeyState(nullptr); }
  bool ShiftIsDown() override { return Shift; }
  bool CtrlIsDown() override { return Ctrl; }
  bool Shift = false, Ctrl = false;
};

// Shift and Ctrl held while the window is created show the hidden open item and the debug
// button; held at the first idle pass, with no exchange file to open, they open the file dialog.
// Each moment does only its own part.
TEST_F(MainWindow, TheDeveloperSwitchAtCreationAndAtTheFirstIdlePass) {
  struct TCase {
    bool ShiftAtCreation, CtrlAtCreation, ShiftAtIdle, CtrlAtIdle;
    bool ItemsShown, DialogOpened;
  };
  const TCase Cases[] = {
      {true, true, true, true, true, true},      {true, true, false, false, true, false},
      {false, false, true, true, false, true},   {true, false, true, false, false, false},
      {false, true, false, true, false, false},  {false, false, false, false, false, false},
  };
  TTestKeyState Keys;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "at creation " << C.ShiftAtCreation << C.CtrlAtCreation << ", at idle "
                                    << C.ShiftAtIdle << C.CtrlAtIdle);
    delete Form.data();
    DeletePosted();
    ClearAudioToMidiFormGlobals();
    Keys.Shift = C.ShiftAtCreation;
    Keys.Ctrl = C.CtrlAtCreation;
    Form = new TAudioToMidiForm;
    EXPECT_EQ(!Form->DebugDisplayBut->isHidden(), C.ItemsShown);
    EXPECT_EQ(Form->File_OpenAudio_MI->isVisible(), C.ItemsShown);

    Keys.Shift = C.ShiftAtIdle;
    Keys.Ctrl = C.CtrlAtIdle;
    TModalScript<QFileDialog> Dialog([](QFileDialog& D) { D.reject(); });
    ShowAt(1044, 677);
    EXPECT_TRUE(RunEventLoopUntil([] { return !NeedToOpenFileAtStartup; }));
    // A dialog opened by the idle pass has been answered by the time the pass is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialog.Runs, C.DialogOpened ? 1 : 0);
    EXPECT_EQ(BeatMapStretch, nullptr);
    // The items keep what creation gave them.
    EXPECT_EQ(Form->File_OpenAudio_MI->isVisible(), C.ItemsShown);
  }
}

TEST_F(MainWindow, AnExceptionIsShownOnceAndThenTheWindowCloses) {
  ShowAt(1044, 677);
  // A second failure while the first message is still open is not shown again.
  Boxes.OnShow = [] { DeliverGuarded([]() -> bool { throw std::runtime_error("second failure"); }); };
  const bool Result = DeliverGuarded([]() -> bool { throw std::runtime_error("bar table is broken"); });
  EXPECT_FALSE(Result);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].first, "bar table is broken");
  EXPECT_TRUE(Form->isVisible());  // closed from the event loop, not inside the failed handler
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(PA_Is_Initted);  // closing ended the audio library

  // Events that go through normally are delivered and show nothing.
  Boxes.OnShow = nullptr;
  EXPECT_TRUE(DeliverGuarded([] { return true; }));
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(MainWindow, ARepaintFirstAnalysesEveryVisibleBarAndLeavesTheWorkerWhereItWas) {
  ShowAt(1044, 677);
  LoadChordSong({"C", "Am", "F", "G"});
  // The worker stays parked, so only the repaint analyses; the window shows bars 0 and 1 only.
  BgndCursor.store(PackBgndCursor({BgndParkedBarIdx, 4}));
  Form->WavDisplayStartSamp = BarInfoAry[0].EighthNoteSamp[0];
  Form->WavDisplayEndSamp = BarInfoAry[1].EighthNoteSamp[4];
  Form->InvalidateAudioPanelParts(false, false, false, false, false);
  EXPECT_EQ(FirstVisibleBar, 0);
  EXPECT_EQ(LastVisibleBar, 1);
  EXPECT_TRUE(BarAnalysed(0));
  EXPECT_TRUE(BarAnalysed(1));
  EXPECT_FALSE(BarInfoAry[0].BarChordStr.Empty());  // named once its eighths were done
  EXPECT_FALSE(BarAnalysed(2));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{BgndParkedBarIdx, 4}));
}

// A grid edit draws the views again without holding the analysis lock (drawing processes window
// messages) and with the worker still parked; the worker restarts once the views are drawn.
TEST_F(MainWindow, AGridEditRepaintsWithoutTheLockAndRestartsTheWorkerAfterwards) {
  ShowAt(1044, 677);
  LoadChordSong({"C", "Am", "F", "G"});
  Form->UserHasDefinedTheBar1 = true;
  BgndCursor.store(PackBgndCursor({3, 0}));
  std::vector<bool> LockFree;
  std::vector<int32_t> WorkerBar;
  const TViewDrawOverride WavDraw(Form->WavPBDraw, [&](QPainter&) {
    if (!LockFree.empty()) return;
    LockFree.push_back(AnalysisLockFreeForOthers());
    WorkerBar.push_back(BgndBarIdx());
  });
  // A tap just after bar 2's barline moves it.
  Form->BSetOutIdx(BarInfoAry[2].EighthNoteSamp[0] + 1000, false);
  Form->F8ButtonMouseDown();
  EXPECT_TRUE(BarInfoAry[2].IsGBL);
  EXPECT_EQ(LockFree, std::vector<bool>{true});
  EXPECT_EQ(WorkerBar, std::vector<int32_t>{BgndParkedBarIdx});
  EXPECT_EQ(BgndBarIdx(), 2);
}

// Every progress row of a song's opening, the onset, tempo and grid steps' among them, lets window
// messages through, so none is shown with the analysis lock held, and the song is not ready at any
// of them: what those messages reach (the worker, the views, the commands) leaves it alone until
// its timeline, filter banks and chords are in place. Only the opening's own row closes after.
TEST_F(MainWindow, ASongOpensWithoutHoldingTheLockOrBeingReadyAtAnyProgressRow) {
  TAudioFixture Audio(44100, 1, 44100 * 12);
  AddDrumSong(Audio, 120.0, 44100, 5, false);
  InputName = Dir.File("drums.wav");
  ASSERT_TRUE(WriteAudioFile(InputName, Audio));
  TRecordingProgress2Level Rows;
  const TProgress2LevelInstall Install(Rows);
  std::string Open;               // the row of the last opening
  std::vector<std::string> Held;  // the rows of the calls made with the lock held
  std::vector<std::string> Ready;  // the rows of the calls made with the song ready
  Rows.OnCall = [&](const TProgressCall& C) {
    if (C.Kind == TProgressCall::Open1 || C.Kind == TProgressCall::Open2) Open = C.Text;
    // The first is enough, and each costs the probe's wait.
    if (Held.empty() && !AnalysisLockFreeForOthers()) Held.push_back(Open);
    const bool SongReady = BeatMapStretch && BeatMapStretch->ReadyToGo.load();
    if (C.Kind != TProgressCall::Close1 && SongReady && (Ready.empty() || Ready.back() != Open))
      Ready.push_back(Open);
  };
  ASSERT_TRUE(Form->OpenWavInFile());
  ASSERT_TRUE(BeatMapStretch->ReadyToGo.load());
  const std::vector<TProgressCall> Opened = Rows.OfKind(TProgressCall::Open2);
  ASSERT_TRUE(std::any_of(Opened.begin(), Opened.end(), [](const TProgressCall& C) { return C.Text == PS(15403); }));
  EXPECT_EQ(Held, std::vector<std::string>{});
  EXPECT_EQ(Ready, std::vector<std::string>{});
  EXPECT_EQ(Rows.Calls.back().Kind, TProgressCall::Close1);
}

TEST_F(MainWindow, ClosingWhileTheWorkerAnalysesWaitsForItBeforeFreeingTheSong) {
  ShowAt(1044, 677);
  ASSERT_NE(Form->BgndAnalyzeThread, nullptr);
  LoadChordSong({"C", "Am", "F", "G", "C", "Am", "F", "G"});
  BgndRestartFromStart();
  // The worker finishes a bar (and asks for a chord-sheet repaint, which the loop serves)...
  ASSERT_TRUE(RunEventLoopUntil([] { return BarAnalysed(0) && BgndBarIdx() >= 1; }));
  EXPECT_FALSE(Form->BgndAnalyzeThread->Finished());
  // ...and is still at work when the window closes and its owner frees it, with the song and
  // the banks.
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(Form->BgndAnalyzeThread->Finished());
  delete Form.data();
  EXPECT_EQ(BeatMapStretch, nullptr);
}

TEST_F(MainWindow, ClosingWithoutASongEndsTheAudioLibraryQuietly) {
  // The real library, on the test machine's null device: it starts without a word.
  ASSERT_TRUE(PA_Is_Initted);
  ShowAt(1044, 677);
  ASSERT_TRUE(Boxes.Shown.empty());
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(PA_Is_Initted);
  EXPECT_EQ(FPaStreamP, nullptr);
  // No stream was open, so there is none to close, and ending the library reports nothing.
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(MainWindow, ScreenshotOfTheWindowAt1280x800) {
  ShowAt(1280, 800);
  const QImage Shot = Form->grab().toImage();
  const QString Path = QCoreApplication::applicationDirPath() + QStringLiteral("/MainWindow-1280x800.png");
  ASSERT_TRUE(Shot.save(Path));
  // The average tempo sits on black; the slider shows in the placeholder's yellow.
  const QPoint Tempo = Form->AvgTempoLabel->mapTo(Form, QPoint(2, 2));
  EXPECT_EQ(Shot.pixelColor(Tempo), QColor(Qt::black));
  const QPoint Slider = Form->FineTuneCentsTS->mapTo(Form, QPoint(2, 2));
  EXPECT_EQ(Shot.pixelColor(Slider), QColor(0xFF, 0xFF, 0x00));
  EXPECT_EQ(Shot.size(), QSize(1280, 800));
}

}  // namespace
