// The controls of the main window at their design positions, its menus, and the numbered texts
// of every caption, hint and menu item.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>

#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/Language.h"
#include "common/ui/WidgetMake.h"

namespace {

// The window's design font; the views and the in-place editor set their own.
QFont DesignFont() {
  QFont F(QStringLiteral("Arial"));
  F.setPixelSize(11);
  return F;
}

// Buttons and combo boxes never take the focus, so every key reaches the window's handlers.
QPushButton* MakeButton(QWidget* Parent, const char* Name, int Left, int Top, int Width) {
  auto* B = Make<QPushButton>(Parent, Name, Left, Top, Width, 24);
  B->setFocusPolicy(Qt::NoFocus);
  return B;
}

QComboBox* MakeCombo(QWidget* Parent, const char* Name, int Left, int Top, int Width, const QStringList& Items) {
  auto* C = Make<QComboBox>(Parent, Name, Left, Top, Width, 21);
  C->setFocusPolicy(Qt::NoFocus);
  C->addItems(Items);
  return C;
}

QFrame* MakeBevel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* F = Make<QFrame>(Parent, Name, Left, Top, Width, Height);
  F->setFrameShape(QFrame::Box);
  F->setFrameShadow(QFrame::Sunken);
  return F;
}

QFrame* MakePanel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* F = Make<QFrame>(Parent, Name, Left, Top, Width, Height);
  F->setFrameShape(QFrame::Panel);
  F->setFrameShadow(QFrame::Raised);
  F->setLineWidth(1);
  return F;
}

QToolButton* MakeSmallButton(QWidget* Parent, const char* Name, const QString& Glyph, int Left, int Top) {
  auto* B = Make<QToolButton>(Parent, Name, Left, Top, 19, 18);
  B->setFocusPolicy(Qt::NoFocus);
  B->setText(Glyph);
  return B;
}

QAction* MakeItem(QMenu* Menu, const char* Name, bool Checkable = false, QActionGroup* Group = nullptr, int Tag = -1) {
  auto* A = new QAction(Menu);
  A->setObjectName(QString::fromLatin1(Name));
  A->setCheckable(Checkable || Group);
  if (Group) Group->addAction(A);
  if (Tag >= 0) A->setData(Tag);
  Menu->addAction(A);
  return A;
}

QAction* MakeNumberItem(QMenu* Menu, const QString& Name, const QString& Caption, QActionGroup* Group, int Tag) {
  auto* A = new QAction(Caption, Menu);
  A->setObjectName(Name);
  A->setCheckable(true);
  Group->addAction(A);
  A->setData(Tag);
  Menu->addAction(A);
  return A;
}

QMenu* MakeSubMenu(QMenu* Parent, const char* Name) {
  auto* M = new QMenu(Parent);
  M->setObjectName(QString::fromLatin1(Name));
  M->menuAction()->setObjectName(QString::fromLatin1(Name));
  Parent->addMenu(M);
  return M;
}

// Two texts as the two lines of one hint. A first text that already ends its line (as a
// language library's may) gets no second break.
QString TwoLines(const QString& First, const QString& Second) {
  return First.endsWith(QLatin1Char('\n')) ? First + Second : First + QStringLiteral("\r\n") + Second;
}

QActionGroup* RadioGroup(QObject* Owner) {
  auto* G = new QActionGroup(Owner);
  G->setExclusive(true);
  return G;
}

}  // namespace

void SetHint(QWidget* W, const QString& Hint) {
  W->setToolTip(Hint);
  W->setToolTipDuration(HintHidePauseMs);
}

void TAudioToMidiForm::BuildControls() {
  setObjectName(QStringLiteral("AudioToMidiForm"));
  setFont(DesignFont());
  resize(1044, 677);
  ClientPanel = new QWidget(this);
  ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
  setCentralWidget(ClientPanel);
  BuildTopPanel();
  BuildAudioPanel();
  BuildCSPanel();
  BuildMenus();
  BuildPopupMenus();

  OpenDlg = new QFileDialog(this, QStringLiteral("Open Wave File"));
  OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
  OpenDlg->setDefaultSuffix(QStringLiteral("wav"));
  OpenDlg->setFileMode(QFileDialog::ExistingFile);
  OpenDlg->setAcceptMode(QFileDialog::AcceptOpen);

  IdleTimer = new QTimer(this);
  IdleTimer->setObjectName(QStringLiteral("IdleTimer"));
  IdleTimer->setInterval(20);
}

void TAudioToMidiForm::BuildTopPanel() {
  TopPanel = MakePanel(ClientPanel, "TopPanel", 2, 2, 1032, 57);

  // Upper row: transport, bar one, send-back, display choice and help.
  PlayButton = MakeButton(TopPanel, "PlayButton", 4, 3, 56);
  StopButton = MakeButton(TopPanel, "StopButton", 62, 3, 56);
  SetBar1But = MakeButton(TopPanel, "SetBar1But", 124, 3, 82);
  F8Button = MakeButton(TopPanel, "F8Button", 208, 3, 100);
  OKBut = MakeButton(TopPanel, "OKBut", 314, 3, 104);
  CancelBut = MakeButton(TopPanel, "CancelBut", 420, 3, 60);

  // A framed group: the caption on the frame's top line, the two items side by side below it.
  DispRG = Make<QGroupBox>(TopPanel, "DispRG", 486, 1, 232, 28);
  {
    // This style sets the caption into the top line instead of above the frame, so the frame
    // fits the row; it draws the frame only, the items keep the window's style.
    QStyle* CaptionOnLine = QStyleFactory::create(QStringLiteral("Windows"));
    if (CaptionOnLine) {
      CaptionOnLine->setParent(DispRG);
      DispRG->setStyle(CaptionOnLine);
    }
  }
  DispRGItems[0] = Make<QRadioButton>(DispRG, "DispRG_ChordSheet", 8, 12, 100, 14);
  DispRGItems[1] = Make<QRadioButton>(DispRG, "DispRG_NoteBars", 122, 12, 100, 14);
  for (QRadioButton* R : DispRGItems) R->setFocusPolicy(Qt::NoFocus);
  DispRGItems[0]->setChecked(true);

  VidHelpBtn = MakeButton(TopPanel, "VidHelpBtn", 724, 3, 72);
  HelpBtn = MakeButton(TopPanel, "HelpBtn", 798, 3, 50);
  DebugDisplayBut = MakeButton(TopPanel, "DebugDisplayBut", 944, 3, 84);
  DebugDisplayBut->hide();

  // Lower row: four framed groups.
  Bevel1 = MakeBevel(TopPanel, "Bevel1", 2, 30, 150, 25);
  Bevel2 = MakeBevel(TopPanel, "Bevel2", 156, 30, 186, 25);
  Bevel3 = MakeBevel(TopPanel, "Bevel3", 346, 30, 152, 25);
  Bevel4 = MakeBevel(TopPanel, "Bevel4", 502, 30, 132, 25);

  AvgTempoNameLabel = Make<QLabel>(TopPanel, "AvgTempoNameLabel", 8, 35, 56, 14);
  AvgTempoLabel = Make<QLabel>(TopPanel, "AvgTempoLabel", 66, 33, 80, 19);
  {
    QFont F = DesignFont();
    F.setPixelSize(14);
    F.setBold(true);
    AvgTempoLabel->setFont(F);
    QPalette P = AvgTempoLabel->palette();
    P.setColor(QPalette::Window, Qt::black);
    P.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00));
    AvgTempoLabel->setPalette(P);
    AvgTempoLabel->setAutoFillBackground(true);
    AvgTempoLabel->setAlignment(Qt::AlignCenter);
    AvgTempoLabel->setCursor(Qt::PointingHandCursor);
  }

  TimeSigLabel = Make<QLabel>(TopPanel, "TimeSigLabel", 162, 35, 46, 14);
  QStringList Numerators;
  for (int N = 2; N <= 12; ++N) Numerators << QString::number(N);
  TimeSigNumCombo = MakeCombo(TopPanel, "TimeSigNumCombo", 210, 32, 48, Numerators);
  TimeSigSlashLabel = Make<QLabel>(TopPanel, "TimeSigSlashLabel", 260, 30, 24, 24);
  {
    QFont F = DesignFont();
    F.setPixelSize(19);
    F.setBold(true);
    TimeSigSlashLabel->setFont(F);
    TimeSigSlashLabel->setText(QStringLiteral(" / "));
    TimeSigSlashLabel->setAlignment(Qt::AlignCenter);
  }
  TimeSigDenomCombo = MakeCombo(TopPanel, "TimeSigDenomCombo", 286, 32, 48, {QStringLiteral("4"), QStringLiteral("8")});

  KeySigLabel = Make<QLabel>(TopPanel, "KeySigLabel", 352, 35, 44, 14);
  KeySigCombo = MakeCombo(TopPanel, "KeySigCombo", 400, 32, 92, {});

  FineTuneLabel = Make<QLabel>(TopPanel, "FineTuneLabel", 508, 35, 56, 14);
  FineTuneCentsTSDummy = Make<QLabel>(TopPanel, "FineTuneCentsTSDummy", 568, 33, 60, 19);
  {
    QFont F = DesignFont();
    F.setBold(true);
    FineTuneCentsTSDummy->setFont(F);
    QPalette P = FineTuneCentsTSDummy->palette();
    P.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    P.setColor(QPalette::WindowText, Qt::black);
    FineTuneCentsTSDummy->setPalette(P);
    FineTuneCentsTSDummy->setAutoFillBackground(true);
    FineTuneCentsTSDummy->setAlignment(Qt::AlignCenter);
    FineTuneCentsTSDummy->setCursor(Qt::PointingHandCursor);
  }
}

void TAudioToMidiForm::BuildAudioPanel() {
  AudioPanel = MakePanel(ClientPanel, "AudioPanel", 2, 61, 1032, 218);
  const int W = 1032 - 8;
  WavPB = Make<TPaintBox>(AudioPanel, "WavPB", 1, 1, W, 64);
  PosPB = Make<TPaintBox>(AudioPanel, "PosPB", 1, 65, W, 32);
  PosPB->setCursor(Qt::PointingHandCursor);
  CStripPB = Make<TPaintBox>(AudioPanel, "CStripPB", 1, 97, W, 80);
  CStripPB->setCursor(Qt::PointingHandCursor);
  // Laid over the ruler and the chord strip, so made after them.
  LocMarkerSpdBut = Make<TMarkerButton>(AudioPanel, "LocMarkerSpdBut", 0, 65, 16, 96);
  HorzZoomMinusBut = MakeSmallButton(AudioPanel, "HorzZoomMinusBut", QStringLiteral("-"), 990, 178);
  HorzZoomPlusBut = MakeSmallButton(AudioPanel, "HorzZoomPlusBut", QStringLiteral("+"), 1010, 178);
  HorzScroll = Make<TPagedScrollBar>(AudioPanel, "HorzScroll", 3, 178, 984, 19);
  HorzScroll->setOrientation(Qt::Horizontal);
  HorzScroll->setFocusPolicy(Qt::NoFocus);
  HorzScroll->setRange(0, 48000);
  HorzScroll->setSingleStep(12);
  HorzScroll->setPageStep(480);
}

void TAudioToMidiForm::BuildCSPanel() {
  CSPanel = MakePanel(ClientPanel, "CSPanel", 2, 279, 1032, 338);
  CSheetPB = Make<TPaintBox>(CSPanel, "CSheetPB", 1, 1, 1012, 336);
  CSheetPB->hide();
  NotesPB = Make<TPaintBox>(CSPanel, "NotesPB", 1, 1, 1024, 336);
  VertScroll = Make<QScrollBar>(CSPanel, "VertScroll", 1012, 1, 19, 296);
  VertScroll->setOrientation(Qt::Vertical);
  VertScroll->setFocusPolicy(Qt::NoFocus);
  VertScroll->hide();
  CSheetVertPlusBut = MakeSmallButton(CSPanel, "CSheetVertPlusBut", QStringLiteral("+"), 1012, 299);
  CSheetVertMinusBut = MakeSmallButton(CSPanel, "CSheetVertMinusBut", QStringLiteral("-"), 1012, 318);
  InplaceEdit = Make<QLineEdit>(CSPanel, "InplaceEdit", 8, 8, 80, 20);
  {
    QFont F(QStringLiteral("Courier"));
    F.setPixelSize(13);
    InplaceEdit->setFont(F);
  }
  InplaceEdit->setFocusPolicy(Qt::ClickFocus);
  InplaceEdit->hide();
}

void TAudioToMidiForm::BuildMenus() {
  QMenuBar* AudToChordsMainMenu = menuBar();
  AudToChordsMainMenu->setObjectName(QStringLiteral("AudToChordsMainMenu"));

  File_MI = AudToChordsMainMenu->addMenu(QString());
  File_MI->setObjectName(QStringLiteral("File_MI"));
  File_OpenAudio_MI = MakeItem(File_MI, "File_OpenAudio_MI");
  File_OpenAudio_MI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  File_OpenAudio_MI->setVisible(false);
  File_MI->addSeparator()->setEnabled(false);
  Exit_MI = MakeItem(File_MI, "Exit_MI");
  Exit_MI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  Analysis_MI = AudToChordsMainMenu->addMenu(QString());
  Analysis_MI->setObjectName(QStringLiteral("Analysis_MI"));
  Analysis_ShowAudioBeatlines_MI = MakeItem(Analysis_MI, "Analysis_ShowAudioBeatlines_MI", true);
  Analysis_ShowBarTempo_MI = MakeItem(Analysis_MI, "Analysis_ShowBarTempo_MI", true);

  Analysis_ShowChords_MI = MakeSubMenu(Analysis_MI, "Analysis_ShowChords_MI");
  {
    QActionGroup* G = RadioGroup(this);
    Analysis_ShowChords_OneChordPerBar_MI = MakeItem(Analysis_ShowChords_MI, "Analysis_ShowChords_OneChordPerBar_MI", true, G);
    Analysis_ShowChords_TwoChordsPerBar_MI = MakeItem(Analysis_ShowChords_MI, "Analysis_ShowChords_TwoChordsPerBar_MI", true, G);
    Analysis_ShowChords_MI->addSeparator();
    Analysis_ShowChords_EighthBassNotes_MI = MakeItem(Analysis_ShowChords_MI, "Analysis_ShowChords_EighthBassNotes_MI", true);
  }

  Analysis_NumChordNotes_MI = MakeSubMenu(Analysis_MI, "Analysis_NumChordNotes_MI");
  {
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 7; ++I) {
      const int N = I + 2;
      Analysis_NumChordNotes_Items[I] = MakeNumberItem(
          Analysis_NumChordNotes_MI, QStringLiteral("Analysis_NumChordNotes_%1_MI").arg(N), QString::number(N), G, N);
    }
  }
  Analysis_NumBassNotes_MI = MakeSubMenu(Analysis_MI, "Analysis_NumBassNotes_MI");
  {
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 2; ++I) {
      const int N = I + 1;
      Analysis_NumBassNotes_Items[I] = MakeNumberItem(
          Analysis_NumBassNotes_MI, QStringLiteral("Analysis_NumBassNotes_%1_MI").arg(N), QString::number(N), G, N);
    }
  }

  Analysis_NoteText_MI = MakeSubMenu(Analysis_MI, "Analysis_NoteText_MI");
  Analysis_NoteText_Name_MI = MakeItem(Analysis_NoteText_MI, "Analysis_NoteText_Name_MI", true);
  Analysis_NoteText_Octave_MI = MakeItem(Analysis_NoteText_MI, "Analysis_NoteText_Octave_MI", true);
  Analysis_NoteText_MIDINum_MI = MakeItem(Analysis_NoteText_MI, "Analysis_NoteText_MIDINum_MI", true);
  Analysis_NoteText_Vel_MI = MakeItem(Analysis_NoteText_MI, "Analysis_NoteText_Vel_MI", true);
  Analysis_MI->addSeparator();

  Analysis_BeatDetSens_MI = MakeSubMenu(Analysis_MI, "Analysis_BeatDetSens_MI");
  {
    QActionGroup* G = RadioGroup(this);
    Analysis_BeatDetSens_3dB_MI = MakeItem(Analysis_BeatDetSens_MI, "Analysis_BeatDetSens_3dB_MI", true, G);
    Analysis_BeatDetSens_6dB_MI = MakeItem(Analysis_BeatDetSens_MI, "Analysis_BeatDetSens_6dB_MI", true, G);
  }
  Analysis_TempoBarTolerance_MI = MakeSubMenu(Analysis_MI, "Analysis_TempoBarTolerance_MI");
  {
    QActionGroup* G = RadioGroup(this);
    QMenu* M = Analysis_TempoBarTolerance_MI;
    Analysis_TBTol_8_MI = MakeItem(M, "Analysis_TBTol_8_MI", true, G, 2);
    Analysis_TBTol_8T_MI = MakeItem(M, "Analysis_TBTol_8T_MI", true, G, 3);
    Analysis_TBTol_16_MI = MakeItem(M, "Analysis_TBTol_16_MI", true, G, 4);
    Analysis_TBTol_16T_MI = MakeItem(M, "Analysis_TBTol_16T_MI", true, G, 6);
    Analysis_TBTol_32_MI = MakeItem(M, "Analysis_TBTol_32_MI", true, G, 8);
    Analysis_TBTol_32T_MI = MakeItem(M, "Analysis_TBTol_32T_MI", true, G, 12);
    Analysis_TBTol_OFF_MI = MakeItem(M, "Analysis_TBTol_OFF_MI", true, G, 0);
  }
  Analysis_MI->addSeparator();

  Analysis_BassSplit_MI = MakeSubMenu(Analysis_MI, "Analysis_BassSplit_MI");
  {
    static const char* const SplitNames[13] = {"E3", "F3", "F#3", "G3", "G#3", "A3", "A#3",
                                               "B3", "C4", "C#4", "D4", "D#4", "E4"};
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 13; ++I) {
      const int Tag = 40 + I;
      Analysis_BassSplit_Items[I] = MakeNumberItem(Analysis_BassSplit_MI, QStringLiteral("Analysis_BassSplit_%1_MI").arg(Tag),
                                                   QString::fromLatin1(SplitNames[I]), G, Tag);
    }
  }
  Analysis_HarmScaling_MI = MakeItem(Analysis_MI, "Analysis_HarmScaling_MI", true);
  Analysis_DeClam_MI = MakeItem(Analysis_MI, "Analysis_DeClam_MI", true);
  Analysis_AttenuateBassHarms_MI = MakeItem(Analysis_MI, "Analysis_AttenuateBassHarms_MI", true);

  Help_MI = AudToChordsMainMenu->addMenu(QString());
  Help_MI->setObjectName(QStringLiteral("Help_MI"));
  Help_ShowHelp_MI = MakeItem(Help_MI, "Help_ShowHelp_MI");
  Help_ShowVideoHelp_MI = MakeItem(Help_MI, "Help_ShowVideoHelp_MI");
  Help_MI->addSeparator();
  Help_About_MI = MakeItem(Help_MI, "Help_About_MI");
}

void TAudioToMidiForm::BuildPopupMenus() {
  AudRtClickMenu = new QMenu(this);
  AudRtClickMenu->setObjectName(QStringLiteral("AudRtClickMenu"));
  AudRtClickMenu_SetBarOne_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_SetBarOne_MI");
  AudRtClickMenu_InsertBarline_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_InsertBarline_MI");
  AudRtClickMenu_DeleteBar_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_DeleteBar_MI");
  AudRtClickMenu_ChangeTimesig_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_ChangeTimesig_MI");
  AudRtClickMenu->addSeparator();
  AudRtClickMenu_ResetBarLines_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_ResetBarLines_MI");
  AudRtClickMenu->addSeparator();
  AudRtClickMenu_JumpTo_MI = MakeSubMenu(AudRtClickMenu, "AudRtClickMenu_JumpTo_MI");
  AudRtClickMenu_JumpTo_Bar1_MI = MakeItem(AudRtClickMenu_JumpTo_MI, "AudRtClickMenu_JumpTo_Bar1_MI");
  AudRtClickMenu_JumpTo_WavStart_MI = MakeItem(AudRtClickMenu_JumpTo_MI, "AudRtClickMenu_JumpTo_WavStart_MI");
  AudRtClickMenu_JumpTo_WavEnd_MI = MakeItem(AudRtClickMenu_JumpTo_MI, "AudRtClickMenu_JumpTo_WavEnd_MI");
  AudRtClickMenu->addSeparator();
  AudRtClickMenu_EstimateTuning_MI = MakeItem(AudRtClickMenu, "AudRtClickMenu_EstimateTuning_MI");

  AvgTempoRtClickMenu = new QMenu(this);
  AvgTempoRtClickMenu->setObjectName(QStringLiteral("AvgTempoRtClickMenu"));
  AvgTempo_FasterTempo_MI = MakeItem(AvgTempoRtClickMenu, "AvgTempo_FasterTempo_MI");
  AvgTempo_SlowerTempo_MI = MakeItem(AvgTempoRtClickMenu, "AvgTempo_SlowerTempo_MI");
  AvgTempo_DoubleTempo_MI = MakeItem(AvgTempoRtClickMenu, "AvgTempo_DoubleTempo_MI");
  AvgTempo_HalfTempo_MI = MakeItem(AvgTempoRtClickMenu, "AvgTempo_HalfTempo_MI");
  AvgTempoRtClickMenu->addSeparator();
  AvgTempo_TempoTrackRangePct_MI = MakeSubMenu(AvgTempoRtClickMenu, "AvgTempo_TempoTrackRangePct_MI");
  {
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 18; ++I) {
      const int Pct = I < 10 ? I + 1 : 15 + (I - 10) * 5;
      AvgTempo_TempoTrackRangePct_Items[I] =
          MakeNumberItem(AvgTempo_TempoTrackRangePct_MI, QStringLiteral("AvgTempo_TempoTrackRangePct_%1_MI").arg(Pct),
                         QStringLiteral("%1 %").arg(Pct), G, Pct);
    }
  }

  CSRtClickMenu = new QMenu(this);
  CSRtClickMenu->setObjectName(QStringLiteral("CSRtClickMenu"));
  CSRtClickMenu_NumCols_MI = MakeSubMenu(CSRtClickMenu, "CSRtClickMenu_NumCols_MI");
  {
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 4; ++I) {
      const int N = 2 + 2 * I;
      CSRtClickMenu_NumCols_Items[I] = MakeNumberItem(
          CSRtClickMenu_NumCols_MI, QStringLiteral("CSRtClickMenu_NumCols_%1_MI").arg(N), QString::number(N), G, N);
    }
  }
  CSRtClickMenu_RowHeight_MI = MakeSubMenu(CSRtClickMenu, "CSRtClickMenu_RowHeight_MI");
  {
    QActionGroup* G = RadioGroup(this);
    for (int I = 0; I < 7; ++I) {
      const int Px = 10 * (I + 1);
      // Captions come from the string table (LoadTexts).
      CSRtClickMenu_RowHeight_Items[I] = MakeNumberItem(
          CSRtClickMenu_RowHeight_MI, QStringLiteral("CSRtClickMenu_RowHeight_%1_MI").arg(Px), QString(), G, Px);
    }
  }
  CSRtClickMenu->addSeparator();
  CSRtClickMenu_EditChord_MI = MakeItem(CSRtClickMenu, "CSRtClickMenu_EditChord_MI");
  CSRtClickMenu_UnEditChord_MI = MakeItem(CSRtClickMenu, "CSRtClickMenu_UnEditChord_MI");
  CSRtClickMenu_RemoveAllChordEdits_MI = MakeItem(CSRtClickMenu, "CSRtClickMenu_RemoveAllChordEdits_MI");

  // A right click opens the control's popup menu.
  const auto Attach = [this](QWidget* W, QMenu* Menu) {
    W->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(W, &QWidget::customContextMenuRequested, this,
            [W, Menu](const QPoint& Pos) { Menu->popup(W->mapToGlobal(Pos)); });
  };
  Attach(AvgTempoLabel, AvgTempoRtClickMenu);
  Attach(WavPB, AudRtClickMenu);
  Attach(PosPB, AudRtClickMenu);
  Attach(CStripPB, AudRtClickMenu);
  Attach(LocMarkerSpdBut, AudRtClickMenu);
  Attach(NotesPB, AudRtClickMenu);
  Attach(CSheetPB, CSRtClickMenu);
}

void TAudioToMidiForm::LoadTexts() {
  setWindowTitle(T(15317));

  // Hints.
  SetHint(HorzZoomMinusBut, T(15318));
  SetHint(HorzZoomPlusBut, T(15319));
  SetHint(LocMarkerSpdBut, T(15320));
  SetHint(PlayButton, T(15424));
  SetHint(StopButton, TwoLines(T(15425), T(15426)));
  SetHint(F8Button, T(15427));
  SetHint(CSheetVertPlusBut, T(15471));
  SetHint(CSheetVertMinusBut, T(15472));
  SetHint(SetBar1But, T(15492));
  SetHint(OKBut, T(15493));
  SetHint(CancelBut, T(15494));
  SetHint(VidHelpBtn, T(15495));
  SetHint(AvgTempoLabel, T(15496));
  SetHint(TimeSigNumCombo, T(15497));
  SetHint(TimeSigDenomCombo, T(15498));
  SetHint(KeySigCombo, T(15499));
  SetHint(DispRG, T(15501));

  // Captions.
  HelpBtn->setText(T(4505));
  VidHelpBtn->setText(T(15429));
  SetBar1But->setText(T(15502));
  F8Button->setText(T(15428));
  TimeSigLabel->setText(T(15321));
  FineTuneLabel->setText(T(15322));
  AvgTempoNameLabel->setText(T(15323));
  KeySigLabel->setText(T(15324));
  PlayButton->setText(T(15325));
  StopButton->setText(T(15326));
  DebugDisplayBut->setText(T(15327));
  OKBut->setText(T(15482));
  CancelBut->setText(T(15329));

  // File menu.
  File_MI->setTitle(T(15335));
  File_OpenAudio_MI->setText(T(15336));
  Exit_MI->setText(T(15337));

  // Analysis menu.
  Analysis_MI->setTitle(T(15338));
  Analysis_ShowAudioBeatlines_MI->setText(T(15343));
  Analysis_ShowBarTempo_MI->setText(T(15433));
  Analysis_ShowChords_MI->setTitle(T(15339));
  Analysis_ShowChords_OneChordPerBar_MI->setText(T(15340));
  Analysis_ShowChords_TwoChordsPerBar_MI->setText(T(15341));
  Analysis_ShowChords_EighthBassNotes_MI->setText(T(15342));
  Analysis_NumChordNotes_MI->setTitle(T(15344));
  Analysis_NumBassNotes_MI->setTitle(T(15434));
  Analysis_NoteText_MI->setTitle(T(15345));
  Analysis_NoteText_Name_MI->setText(T(15346));
  Analysis_NoteText_Octave_MI->setText(T(15435));
  Analysis_NoteText_MIDINum_MI->setText(T(15347));
  Analysis_NoteText_Vel_MI->setText(T(15348));
  Analysis_BeatDetSens_MI->setTitle(T(15349));
  Analysis_BeatDetSens_3dB_MI->setText(T(15350));
  Analysis_BeatDetSens_6dB_MI->setText(T(15351));
  Analysis_TempoBarTolerance_MI->setTitle(T(15352));
  Analysis_TBTol_8_MI->setText(T(15353));
  Analysis_TBTol_8T_MI->setText(T(15354));
  Analysis_TBTol_16_MI->setText(T(15355));
  Analysis_TBTol_16T_MI->setText(T(15356));
  Analysis_TBTol_32_MI->setText(T(15357));
  Analysis_TBTol_32T_MI->setText(T(15358));
  Analysis_TBTol_OFF_MI->setText(T(15359));
  Analysis_BassSplit_MI->setTitle(T(15360));
  Analysis_HarmScaling_MI->setText(T(15361));
  Analysis_DeClam_MI->setText(T(15362));
  Analysis_AttenuateBassHarms_MI->setText(T(15363));

  // Average-tempo popup.
  AvgTempo_FasterTempo_MI->setText(T(15364));
  AvgTempo_SlowerTempo_MI->setText(T(15365));
  AvgTempo_DoubleTempo_MI->setText(T(15366));
  AvgTempo_HalfTempo_MI->setText(T(15367));
  AvgTempo_TempoTrackRangePct_MI->setTitle(T(15368));

  // Audio popup; the delete and time-signature items take the bar's number when the popup opens.
  AudRtClickMenu_SetBarOne_MI->setText(T(15330));
  AudRtClickMenu_InsertBarline_MI->setText(T(15430));
  AudRtClickMenu_DeleteBar_MI->setText(T(15419));
  AudRtClickMenu_ChangeTimesig_MI->setText(T(15431));
  AudRtClickMenu_ResetBarLines_MI->setText(T(15465));
  AudRtClickMenu_JumpTo_MI->setTitle(T(15331));
  AudRtClickMenu_JumpTo_Bar1_MI->setText(T(15332));
  AudRtClickMenu_JumpTo_WavStart_MI->setText(T(15333));
  AudRtClickMenu_JumpTo_WavEnd_MI->setText(T(15334));
  AudRtClickMenu_EstimateTuning_MI->setText(T(15432));

  // Help menu.
  Help_MI->setTitle(QStringLiteral("&") + T(4505));
  Help_ShowHelp_MI->setText(T(15436));
  Help_ShowVideoHelp_MI->setText(T(15437));
  Help_About_MI->setText(T(15438));

  // Display radio group.
  DispRG->setTitle(T(4027));
  DispRGItems[0]->setText(T(15469));
  DispRGItems[1]->setText(T(15470));

  // Chord-sheet popup.
  CSRtClickMenu_NumCols_MI->setTitle(T(15473));
  CSRtClickMenu_RowHeight_MI->setTitle(T(15474));
  for (int I = 0; I < 7; ++I) CSRtClickMenu_RowHeight_Items[I]->setText(T(static_cast<uint16_t>(15475 + I)));
  CSRtClickMenu_EditChord_MI->setText(T(15503));
  CSRtClickMenu_UnEditChord_MI->setText(T(15504));
  CSRtClickMenu_RemoveAllChordEdits_MI->setText(T(15505));
}
