// The chord sheet: its grid layout, the rows kept in view, the hit test, the part markers, the
// painting, the mouse, the switch to the note-bar view and the popup's layout items.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "app/AudioOutput.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "harmony/AnalysisDriver.h"
#include "platform/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Input.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

const QString ChordFontName = QStringLiteral("NV Text");
const QString PartMarkerFontName = QStringLiteral("Arial");

constexpr uint32_t CSPartMarker1Color = 0xFF0000;  // blue
constexpr uint32_t CSPartMarker2Color = 0x008000;  // green
constexpr uint32_t CSBar1Color = 0x0000FF;         // red
constexpr uint32_t CSUserChordColor = 0xFF0000;    // blue text: set by the user
constexpr uint32_t CSBackChordColor = 0x808080;    // grey text: not re-analysed yet
constexpr uint32_t White = 0xFFFFFF;

QString Utf8(std::string_view S) { return QString::fromUtf8(S.data(), static_cast<int>(S.size())); }

// The ascent multiplier of a font at character height CellHeight, from its metrics.
double MeasureAscentMul(Platform::TCanvas& C, const QString& FontName, int32_t CellHeight) {
  C.SetFontName(FontName);
  C.SetFontBold(false);
  C.SetFontHeight(-CellHeight);
  const Platform::TTextMetrics M = C.TextMetrics();
  return CSAscentMul(CellHeight, M.InternalLeading, M.ExternalLeading);
}

TRect32 Shifted(const TRect32& R, int32_t DY) { return {R.Left, R.Top + DY, R.Right, R.Bottom + DY}; }

// Sends the chord sheet's mouse presses (a double click's second press among them) to the
// window's handler.
class TCSheetMouse : public QObject {
 public:
  explicit TCSheetMouse(TAudioToMidiForm* Form) : QObject(Form), Form(Form) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) {
      const auto* M = static_cast<QMouseEvent*>(Event);
      const QPoint P = M->position().toPoint();
      Form->CSheetPBMouseDown(M->buttons(), M->modifiers(), P.x(), P.y());
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TAudioToMidiForm* Form;
};

// Connects a menu's radio items to Handler. A click while a command runs does nothing, and the
// check mark it moved goes back to the item it left. That item is noted as the click unchecks it:
// the check need not stand on the value in force (the row-height buttons leave it where it was),
// and a click on the item already checked moves nothing.
template <size_t N>
void ConnectRadioItemsRefusedDuringCommands(TAudioToMidiForm& Form, const std::array<QAction*, N>& Items,
                                            void (TAudioToMidiForm::*Handler)(QAction*)) {
  const auto Left = std::make_shared<QPointer<QAction>>();
  for (QAction* A : Items) {
    QObject::connect(A, &QAction::toggled, &Form, [Left, A](bool On) {
      if (!On) *Left = A;
    });
    QObject::connect(A, &QAction::triggered, &Form, [&Form, A, Left, Handler] {
      const QPointer<QAction> Unchecked = std::exchange(*Left, nullptr);
      if (!Form.CommandIsRunning()) {
        (Form.*Handler)(A);
        return;
      }
      if (Unchecked) Unchecked->setChecked(true);
      *Left = nullptr;  // the clicked item, unchecked again just now
    });
  }
}

// Sends the note-bar view's mouse releases to the window's handler.
class TNotesMouse : public QObject {
 public:
  explicit TNotesMouse(TAudioToMidiForm* Form) : QObject(Form), Form(Form) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonRelease) Form->NotesPBMouseUp();
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TAudioToMidiForm* Form;
};

}  // namespace

void TAudioToMidiForm::InstallLowerPanelViews() {
  CSheetPBDraw = [this](QPainter& P) { CSheetPBPaint(P); };
  NotesPBDraw = [this](QPainter& P) { NotesPBPaint(P); };
  CSheetPB->installEventFilter(new TCSheetMouse(this));
  NotesPB->installEventFilter(new TNotesMouse(this));

  for (QRadioButton* R : DispRGItems) connect(R, &QRadioButton::clicked, this, [this] { DispRGClick(); });
  connect(CSheetVertPlusBut, &QToolButton::clicked, this, [this] { CSheetVertPlusButClick(); });
  connect(CSheetVertMinusBut, &QToolButton::clicked, this, [this] { CSheetVertMinusButClick(); });
  connect(CSRtClickMenu, &QMenu::aboutToShow, this, [this] { CSRtClickMenuPopup(); });

  // Start-up state of the sheet: shown, four bars per row, 30-pixel rows.
  DispRGItems[0]->setChecked(true);
  CSRtClickMenu_NumCols_Items[1]->setChecked(true);
  CSRtClickMenu_RowHeight_Items[2]->setChecked(true);
  // Connected after the start-up check marks are set, so that no item counts as left by a click.
  ConnectRadioItemsRefusedDuringCommands(*this, CSRtClickMenu_NumCols_Items,
                                         &TAudioToMidiForm::CSRtClickMenu_NumCols_2_MIClick);
  ConnectRadioItemsRefusedDuringCommands(*this, CSRtClickMenu_RowHeight_Items,
                                         &TAudioToMidiForm::CSRtClickMenu_RowHeight_10_MIClick);
  CSWholeBarWidth = static_cast<double>(CSheetPB->width()) / CSNumCols;
  CSPartMarkerWidth = CSWholeBarWidth / 8.0;
  CSHalfBarWidth = (CSWholeBarWidth - CSPartMarkerWidth) / 2.0;
}

void TAudioToMidiForm::AssignCSRects() {
  if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) return;
  LayOutChordSheet(*this, BarInfoAry, BarInfoAryNumBars, CSheetPB->width());

  // The layout only changes the scroll bar's range; its position, a bar index, stays.
  const int Saved = VertScroll->value();
  const QSignalBlocker Blocker(VertScroll);
  VertScroll->setRange(0, std::max(BarInfoAryNumBars - 1, 0));
  VertScroll->setSingleStep(1);
  VertScroll->setPageStep(CSNumCols);
  VertScroll->setValue(Saved);
}

void TAudioToMidiForm::CalcCSheetVOffset() {
  ::CalcCSheetVOffset(*this, BarInfoAry, BarInfoAryNumBars, CurBarIdx, CSheetPB->height());
}

bool TAudioToMidiForm::CSheetPixelToBarAndEighthIdx(int32_t X, int32_t Y, int32_t& BarIdx, int32_t& EighthIdx,
                                                    int32_t& SampLocation, bool& PartMarkerClicked) {
  CalcCSheetVOffset();
  TCSheetHit Hit{BarIdx, EighthIdx, SampLocation, PartMarkerClicked};
  const bool Found =
      CSheetPointToBar(*this, BarInfoAry, BarInfoAryNumBars, X, Y + CSRowTopPixelAry[CSTopVisibleRow], Hit);
  BarIdx = Hit.BarIdx;
  EighthIdx = Hit.EighthIdx;
  SampLocation = Hit.SampLocation;
  PartMarkerClicked = Hit.PartMarkerClicked;
  return Found;
}

void TAudioToMidiForm::SetPartMarker(int32_t BarIdx, bool IncThePartMarker, int32_t NewValue) {
  if (!SongIsReady() || BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
  {
    const std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    BarInfoAry[BarIdx].CSFlags = CSFlagsWithPartMarker(BarInfoAry[BarIdx].CSFlags, IncThePartMarker, NewValue);
  }
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}

void TAudioToMidiForm::CSheetPBPaint(QPainter& P) {
  Platform::TCanvas C(P);
  const int32_t W = CSheetPB->width();
  const int32_t V = CSheetPB->height();
  const int32_t H = CSCellHeight;
  const uint32_t ButtonFace = Platform::FromQColor(CSheetPB->palette().color(QPalette::Button));

  C.SetBrushStyle(Platform::TBrushStyle::Solid);
  C.SetBrushColor(Gry5);
  C.FillRect(0, 0, W, V);
  C.SetPenColor(Blk1);
  C.MoveTo(0, 0);
  C.LineTo(W, 0);

  if (CSheetChordAscentMul == 0.0) CSheetChordAscentMul = MeasureAscentMul(C, ChordFontName, H);
  if (CSheetPartMarkerAscentMul == 0.0) CSheetPartMarkerAscentMul = MeasureAscentMul(C, PartMarkerFontName, H);

  // The worker writes chord texts while it names a bar; they are read whole here.
  const std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
  CalcCSheetVOffset();
  const int32_t DY = -CSRowTopPixelAry[CSTopVisibleRow];

  // A chord text at the bottom of its cell, shrunk to the cell's width when wider.
  const auto DrawChord = [&](const TRect32& Cell, const QString& Text, uint32_t Color) {
    C.SetFontName(ChordFontName);
    TCSTextSize S = CSChordTextSize(H, CSheetChordAscentMul);
    C.SetFontHeight(-S.FontHeight);
    S = CSShrinkChordText(S, H, C.TextWidth(Text), Cell.Right - Cell.Left);
    C.SetFontHeight(-S.FontHeight);
    C.SetFontColor(Color);
    C.TextOut(Cell.Left, Cell.Top + S.Y, Text);
    C.SetFontColor(Blk1);
  };

  for (int32_t I = CSRowLeftBarIdxAry[CSTopVisibleRow]; I < BarInfoAryNumBars; ++I) {
    const TBarInfo& B = BarInfoAry[I];
    const TRect32 PM = Shifted(B.PartMarkerRect, DY);
    if (PM.Bottom > V) break;  // rows are drawn whole or not at all

    // Bar-number cell.
    const QString Label = QString::fromStdString(CSBarLabel(B));
    const bool BeforeBar1 = static_cast<int64_t>(B.BarNum) + 1 < 1;
    const uint32_t BarBack = BeforeBar1 ? Gry3 : ButtonFace;
    if (CSBarIsMarked(B)) {
      const uint32_t Marker = B.CSFlags & CSF_PartMarkerMask;
      C.SetBrushColor(Marker == 1 ? CSPartMarker1Color : Marker == 2 ? CSPartMarker2Color : CSBar1Color);
      C.SetFontColor(White);
    } else {
      C.SetBrushColor(BarBack);
      C.SetFontColor(Blk1);
    }
    const TCSLabelSize L = CSPartMarkerLabelSize(H, B.IsGBL, CSheetPartMarkerAscentMul);
    C.SetFontName(PartMarkerFontName);
    C.SetFontBold(B.IsGBL);
    C.SetFontHeight(-L.Size.FontHeight);
    const TCSTextSize LS = CSShrinkPartMarkerLabel(L, H, C.TextWidth(Label), PM.Right - PM.Left);
    C.SetFontHeight(-LS.FontHeight);
    C.SetBrushStyle(Platform::TBrushStyle::Solid);
    C.FillRect(PM.Left, PM.Top, PM.Right, PM.Bottom);
    C.SetBrushColor(ButtonFace);
    C.SetBrushStyle(Platform::TBrushStyle::Clear);
    C.TextOut(PM.Left, PM.Top + LS.Y, Label);
    C.SetFontBold(false);
    C.SetFontColor(Blk1);

    // The ordinary strip above the cells takes the bar's background; the taller one above a
    // row that begins at a marked bar keeps the sheet's.
    const TRect32 VS = Shifted(B.VertSpaceRect, DY);
    C.SetBrushStyle(Platform::TBrushStyle::Solid);
    C.SetBrushColor(BarBack);
    if (VS.Bottom - VS.Top == CSRowVertSpacing) C.FillRect(VS.Left, VS.Top, VS.Right, VS.Bottom);

    const TRect32 H0 = Shifted(B.HalfBarRect[0], DY);
    const TRect32 H1 = Shifted(B.HalfBarRect[1], DY);
    C.FillRect(H0.Left, H0.Top, H1.Right, H0.Bottom);
    C.SetBrushStyle(Platform::TBrushStyle::Clear);

    const bool IsCur = I == CurBarIdx;
    const int32_t CurHalf = CurHalfBarIdx == 1 ? 1 : 0;
    if (IsCur) {
      const TRect32& Cur = CurHalf == 1 ? H1 : H0;
      C.SetBrushStyle(Platform::TBrushStyle::Solid);
      C.SetBrushColor(Blk1);
      C.FillRect(Cur.Left, Cur.Top, Cur.Right, Cur.Bottom);
      C.SetBrushColor(ButtonFace);
      C.SetBrushStyle(Platform::TBrushStyle::Clear);
    }

    if (ShowBarChordsOnly) {
      const bool FromBack = B.BarChordStr.Empty();
      const QString Text = Utf8(FromBack ? B.BarChordStrBack.View() : B.BarChordStr.View());
      const uint32_t Color = IsCur                                ? White
                             : (B.CSFlags & CSF_LockWholeBar) != 0 ? CSUserChordColor
                             : FromBack                           ? CSBackChordColor
                                                                  : Blk1;
      DrawChord({H0.Left, H0.Top, H1.Right, H0.Bottom}, Text, Color);
    } else {
      QString Texts[2];
      for (int Half = 0; Half < 2; ++Half) {
        const bool FromBack = B.HalfBarChordStr[Half].Empty();
        Texts[Half] = Utf8(FromBack ? B.HalfBarChordStrBack[Half].View() : B.HalfBarChordStr[Half].View());
        // A second half that repeats the first, or has nothing, is left blank.
        if (Half == 1 && (Texts[1].isEmpty() || Texts[1] == Texts[0])) break;
        const uint32_t Lock = Half == 0 ? CSF_LockFirstHalf : CSF_LockSecondHalf;
        const uint32_t Color = IsCur && CurHalf == Half      ? White
                               : (B.CSFlags & Lock) != 0     ? CSUserChordColor
                               : FromBack                    ? CSBackChordColor
                                                             : Blk1;
        DrawChord(Half == 0 ? H0 : H1, Texts[Half], Color);
      }
    }
  }
}

void TAudioToMidiForm::CSheetPBMouseDown(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers, int32_t X,
                                         int32_t Y) {
  // Not on a grid that a command is changing or a song being set up.
  if (!SongIsReady() || (Buttons & Qt::RightButton)) return;
  int32_t BarIdx = 0, EighthIdx = 0, SampLocation = 0;
  bool PartMarkerClicked = false;
  if (!CSheetPixelToBarAndEighthIdx(X, Y, BarIdx, EighthIdx, SampLocation, PartMarkerClicked)) return;

  PossiblyStopInplaceEditing();
  // The commit lets window messages through, which may have laid the sheet or the grid out anew,
  // or taken the song away: the press acts on what lies under it now.
  if (!SongIsReady() || !CSheetPixelToBarAndEighthIdx(X, Y, BarIdx, EighthIdx, SampLocation, PartMarkerClicked))
    return;
  if (PartMarkerClicked) {
    SetPartMarker(BarIdx, true, 0);
    return;
  }
  if (Modifiers & Qt::ShiftModifier) {
    if (PlayState.load() == 2) PlayButtonClick();
    const int32_t Half = EighthIdx >= BarInfoAry[BarIdx].NumEighths / 2 ? 1 : 0;
    EnterInplaceEditing(1, BarIdx, Half, std::string(), true);
    return;
  }

  BSetOutIdx(SampLocation, PlayState.load() == 2);
  const uint32_t Now = Platform::TimeGetTimeMs();
  if (Platform::MsElapsed(LastCSheetMouseDownTime, Now) < TheDblClickTime && PlayState.load() != 2) {
    if (FirstFormShowWasDone) {
      // As the marker's double click: play from the position just located, not the song's start.
      PlayButtonClick(LocMarkerSpdBut);
      LastCSheetMouseDownTime = 0;
    }
  } else {
    LastCSheetMouseDownTime = Now;
  }
}

void TAudioToMidiForm::DispRGClick() {
  ShowChordSheet = DispRGItems[0]->isChecked();
  ShowHideChordSheet();
}

void TAudioToMidiForm::ShowHideChordSheet() {
  // A view gets no repaint requests while hidden, so the one shown now draws afresh.
  if (ShowChordSheet) {
    NotesPB->hide();
    CSheetBB->NeedsUpdate = true;
    CSheetPB->show();
    VertScroll->show();
    CSheetVertPlusBut->show();
    CSheetVertMinusBut->show();
  } else {
    CSheetPB->hide();
    VertScroll->hide();
    CSheetVertPlusBut->hide();
    CSheetVertMinusBut->hide();
    NotesBB->NeedsUpdate = true;
    NotesPB->show();
  }
}

void TAudioToMidiForm::CSheetVertPlusButClick() {
  // A click completed while a command runs leaves the sheet to the command.
  if (CommandIsRunning()) return;
  if (CSCellHeight < CSMaxCellHeight) ++CSCellHeight;
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}

void TAudioToMidiForm::CSheetVertMinusButClick() {
  if (CommandIsRunning()) return;
  if (CSCellHeight > CSMinCellHeight) --CSCellHeight;
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}

void TAudioToMidiForm::CSRtClickMenu_NumCols_2_MIClick(QAction* Item) {
  if (!BeatMapStretch) return;
  CSNumCols = Item->data().toInt();
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}

void TAudioToMidiForm::CSRtClickMenu_RowHeight_10_MIClick(QAction* Item) {
  if (!BeatMapStretch) return;
  CSCellHeight = Item->data().toInt();
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}

void TAudioToMidiForm::CSRtClickMenuPopup() {
  CSRtClickPt = Platform::GetCursorPos();
  if (BeatMapStretch) CSRtClickPt = CSheetPB->mapFromGlobal(CSRtClickPt);
}
