// The chord sheet and the note-bar view in a real main window: what they draw at computed pixels,
// and what clicks, buttons and menu items do to the sheet.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "app/AudioOutput.h"
#include "app/ChordSheet.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/ChordTemplates.h"
#include "platform/ui/Colors.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t BarFrames = 8000;
constexpr int32_t NumTestBars = 24;

constexpr uint32_t Black = 0x000000;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Green = 0x008000;
constexpr uint32_t TextGrey = 0x808080;

uint32_t PixelAt(const QImage& Img, int X, int Y) { return Platform::FromQColor(Img.pixelColor(X, Y)); }

// True when some pixel of the rectangle (right and bottom excluded) has another colour.
bool AnyPixelBut(const QImage& Img, const TRect32& R, uint32_t Color) {
  for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Img.height()); ++Y)
    for (int X = std::max(R.Left, 0); X < std::min(R.Right, Img.width()); ++X)
      if (PixelAt(Img, X, Y) != Color) return true;
  return false;
}

// True when some pixel of the rectangle (right and bottom excluded) has the colour.
bool AnyPixel(const QImage& Img, const TRect32& R, uint32_t Color) {
  for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Img.height()); ++Y)
    for (int X = std::max(R.Left, 0); X < std::min(R.Right, Img.width()); ++X)
      if (PixelAt(Img, X, Y) == Color) return true;
  return false;
}

TRect32 ChordArea(const TBarInfo& B) {
  return {B.HalfBarRect[0].Left, B.HalfBarRect[0].Top, B.HalfBarRect[1].Right, B.HalfBarRect[0].Bottom};
}

class LowerPanelViews : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    ClearChordSheetGlobals();
    Form = new TAudioToMidiForm;
    Form->show();
    QCoreApplication::processEvents();
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(1040, 800);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    delete Form;
    QCoreApplication::processEvents();
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    PlayState = 0;
  }

  // A ready song of 8-eighth bars over 4/4 with bar one at index Bar1Idx, laid out on the sheet,
  // the waveform window showing its first WindowBars bars.
  void LoadSong(int32_t Bar1Idx, int32_t WindowBars = 4) {
    BeatMapStretch = new TBeatMapStretch;
    BeatMapStretch->AudioAryNumSampFrames = NumTestBars * BarFrames;
    for (int32_t I = 0; I < NumTestBars; ++I) {
      TBarInfo& B = BarInfoAry[I];
      B.BarNum = I - Bar1Idx;
      B.NumBeats = 4;
      B.NumEighths = 8;
      B.InvBeatSize = 1;
      B.BarDurSamps = BarFrames;
      B.CSFlags = I == Bar1Idx ? CSF_Bar1 : 0;
      for (int E = 0; E < 8; ++E) {
        B.EighthNoteSamp[E] = I * BarFrames + E * (BarFrames / 8);
        TAnalysisFrame& F = B.AnalysisFrame[E];
        for (int K = 0; K < 2; ++K) F.LoudestBassNote[K] = -1;
        for (int K = 0; K < 8; ++K) F.LoudestChordNote[K] = -1;
      }
    }
    BarInfoAryNumBars = NumTestBars;
    BeatMapStretch->ReadyToGo = true;
    Form->WavDisplayStartSamp = 0;
    Form->WavDisplayEndSamp = WindowBars * BarFrames;
    Form->InvPixelSampSize = static_cast<double>(Form->NotesPB->width()) / (WindowBars * BarFrames);
    FirstVisibleBar = 0;
    LastVisibleBar = WindowBars - 1;
    Form->AssignCSRects();
  }

  QImage GrabSheet() {
    Form->CSheetBB->NeedsUpdate = true;
    return Form->CSheetPB->grab().toImage();
  }
  QImage GrabNotes() {
    Form->NotesBB->NeedsUpdate = true;
    return Form->NotesPB->grab().toImage();
  }
  uint32_t ButtonFace() const { return Platform::FromQColor(Form->CSheetPB->palette().color(QPalette::Button)); }

  // A left click at the middle of a rectangle of the sheet (no vertical offset: the top rows).
  void ClickSheet(const TRect32& R, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, Mods, QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  }

  TRecordingMessageBoxes Boxes;
  TTempProgramFolder Folder;
  TAudioToMidiForm* Form = nullptr;
};

TEST_F(LowerPanelViews, SheetCellsShowBarNumbersMarkersTheCurrentHalfAndChordColours) {
  LoadSong(2);
  BarInfoAry[0].HalfBarChordStr[0].Assign("C");
  BarInfoAry[1].HalfBarChordStrBack[0].Assign("Am");  // not re-analysed yet
  BarInfoAry[3].HalfBarChordStr[0].Assign("F");
  BarInfoAry[3].HalfBarChordStr[1].Assign("Bb");
  BarInfoAry[3].CSFlags |= CSF_LockFirstHalf;
  BarInfoAry[5].HalfBarChordStr[0].Assign("D");
  BarInfoAry[5].HalfBarChordStr[1].Assign("D");  // a repeat is not drawn
  BarInfoAry[6].CSFlags = 1;
  BarInfoAry[7].CSFlags = 2;  // two marked bars: only the second begins a row
  CurBarIdx = 3;
  CurHalfBarIdx = 1;
  Form->AssignCSRects();
  const QImage Img = GrabSheet();
  const auto Cell = [](int I, int Half) { return BarInfoAry[I].HalfBarRect[Half]; };
  const auto Corner = [&](const TRect32& R) { return PixelAt(Img, R.Right - 2, R.Top + 1); };

  // Bar-number cells: grey before bar one, red for bar one, button face after it; a part marker
  // paints its cell blue or green.
  EXPECT_EQ(Corner(BarInfoAry[0].PartMarkerRect), Gry3);
  EXPECT_EQ(Corner(BarInfoAry[2].PartMarkerRect), Red);
  EXPECT_EQ(Corner(BarInfoAry[4].PartMarkerRect), ButtonFace());
  EXPECT_EQ(Corner(BarInfoAry[6].PartMarkerRect), Blue);
  EXPECT_EQ(Corner(BarInfoAry[7].PartMarkerRect), Green);
  EXPECT_TRUE(AnyPixel(Img, BarInfoAry[2].PartMarkerRect, White));
  EXPECT_TRUE(AnyPixel(Img, BarInfoAry[0].PartMarkerRect, Black));

  // Chord areas take the bar's background; the current half bar is black with white text.
  EXPECT_EQ(Corner(Cell(0, 1)), Gry3);
  EXPECT_EQ(Corner(Cell(4, 0)), ButtonFace());
  EXPECT_EQ(Corner(Cell(3, 1)), Black);
  EXPECT_TRUE(AnyPixel(Img, Cell(3, 1), White));

  EXPECT_TRUE(AnyPixel(Img, Cell(0, 0), Black));      // analysed chord
  EXPECT_TRUE(AnyPixel(Img, Cell(1, 0), TextGrey));    // from the back field
  EXPECT_TRUE(AnyPixel(Img, Cell(3, 0), Blue));        // set by the user
  EXPECT_TRUE(AnyPixel(Img, Cell(5, 0), Black));
  EXPECT_FALSE(AnyPixel(Img, Cell(5, 1), Black));      // the repeated second chord
  EXPECT_FALSE(AnyPixel(Img, Cell(4, 0), Black));      // no chord at all

  // Ordinary strips take the bar's background, the tall one above a marked row the sheet's.
  ASSERT_EQ(BarInfoAry[2].ColNum, 0);
  const TRect32 Strip = BarInfoAry[2].VertSpaceRect;
  EXPECT_EQ(PixelAt(Img, Strip.Left + 20, Strip.Top + 1), Gry5);
  const TRect32 Ordinary = BarInfoAry[1].VertSpaceRect;
  EXPECT_EQ(PixelAt(Img, Ordinary.Left + 20, Ordinary.Top + 1), Gry3);
}

TEST_F(LowerPanelViews, OneChordPerBarFillsTheWholeChordAreaWithTheBarChord) {
  LoadSong(0);
  Form->ShowBarChordsOnly = true;
  // A name too wide for one half, locked: blue across the whole area, shrunk to fit it.
  BarInfoAry[1].BarChordStr.Assign("Cmaj7#11b13sus4add9");
  BarInfoAry[1].CSFlags |= CSF_LockWholeBar;
  BarInfoAry[2].HalfBarChordStr[0].Assign("G");  // half-bar texts are not shown in this mode
  BarInfoAry[2].HalfBarChordStr[1].Assign("D");
  const QImage Img = GrabSheet();
  const TBarInfo& B = BarInfoAry[1];
  EXPECT_TRUE(AnyPixel(Img, B.HalfBarRect[0], Blue));
  EXPECT_TRUE(AnyPixel(Img, B.HalfBarRect[1], Blue));
  const TRect32 Right = {B.HalfBarRect[1].Right, B.WholeBarRect.Top, B.HalfBarRect[1].Right + 30,
                         B.WholeBarRect.Bottom};
  EXPECT_FALSE(AnyPixel(Img, Right, Blue));  // never wider than its cell
  EXPECT_FALSE(AnyPixel(Img, ChordArea(BarInfoAry[2]), Black));
}

TEST_F(LowerPanelViews, RowsThatDoNotFitWhollyAreNotDrawn) {
  LoadSong(100);
  Form->CSNumCols = 2;
  Form->CSCellHeight = 80;
  Form->AssignCSRects();
  CurBarIdx = 0;
  const QImage Img = GrabSheet();
  const int32_t V = Form->CSheetPB->height();
  int32_t Cut = 1;
  while (Cut <= Form->CSLastRowInSong && Form->CSRowTopPixelAry[Cut + 1] <= V) ++Cut;
  ASSERT_LE(Cut, Form->CSLastRowInSong) << "every row fits a sheet " << V << " high";
  const TBarInfo& Shown = BarInfoAry[Form->CSRowLeftBarIdxAry[Cut - 1]];
  const TBarInfo& Partly = BarInfoAry[Form->CSRowLeftBarIdxAry[Cut]];
  ASSERT_LT(Partly.HalfBarRect[0].Top + 1, V);
  EXPECT_EQ(PixelAt(Img, Shown.HalfBarRect[0].Left + 3, Shown.HalfBarRect[0].Top + 1), Gry3);
  EXPECT_EQ(PixelAt(Img, Partly.HalfBarRect[0].Left + 3, Partly.HalfBarRect[0].Top + 1), Gry5);
}

TEST_F(LowerPanelViews, TheSheetScrollsToTheCurrentBarsRow) {
  LoadSong(0);
  Form->CSNumCols = 2;
  Form->CSCellHeight = 80;
  Form->AssignCSRects();
  CurBarIdx = NumTestBars - 1;
  const QImage Img = GrabSheet();
  ASSERT_GT(Form->CSTopVisibleRow, 0);
  const int32_t DY = -Form->CSRowTopPixelAry[Form->CSTopVisibleRow];
  const TBarInfo& Last = BarInfoAry[NumTestBars - 1];
  // The current bar's first half, black, at its shifted place.
  EXPECT_EQ(PixelAt(Img, Last.HalfBarRect[0].Right - 2, Last.HalfBarRect[0].Top + DY + 1), Black);

  // A click there hits the bar through the same offset.
  int32_t BarIdx = -1, EighthIdx = -1, Samp = -1;
  bool PartMarker = true;
  ASSERT_TRUE(Form->CSheetPixelToBarAndEighthIdx(Last.HalfBarRect[1].Left + 2, Last.HalfBarRect[1].Top + DY + 2,
                                                 BarIdx, EighthIdx, Samp, PartMarker));
  EXPECT_EQ(BarIdx, NumTestBars - 1);
  EXPECT_EQ(EighthIdx, 4);
  EXPECT_EQ(Samp, (NumTestBars - 1) * BarFrames + BarFrames / 2);
  EXPECT_FALSE(PartMarker);
}

TEST_F(LowerPanelViews, ClickingABarNumberCellCyclesItsPartMarkerAndLaysTheSheetOutAgain) {
  LoadSong(2);
  BeatMapStretch->SetOutIdx(12345, false);
  // Bar one's red cell turns blue with "a", then green with "b", then red again.
  for (const uint32_t Expected : {CSF_Bar1 | 1, CSF_Bar1 | 2, CSF_Bar1}) {
    ClickSheet(BarInfoAry[2].PartMarkerRect);
    EXPECT_EQ(BarInfoAry[2].CSFlags, Expected);
  }
  ClickSheet(BarInfoAry[2].PartMarkerRect);
  EXPECT_EQ(Platform::FromQColor(GrabSheet().pixelColor(BarInfoAry[2].PartMarkerRect.Right - 2,
                                                         BarInfoAry[2].PartMarkerRect.Top + 1)),
            Blue);
  // A marker on bar 3 makes bars 2 and 3 a run: bar 2 no longer begins a row, bar 3 does.
  ASSERT_EQ(BarInfoAry[2].ColNum, 0);
  ClickSheet(BarInfoAry[3].PartMarkerRect);
  EXPECT_EQ(BarInfoAry[3].CSFlags, 1u);
  EXPECT_EQ(BarInfoAry[2].ColNum, 2);
  EXPECT_EQ(BarInfoAry[3].ColNum, 0);
  // None of these clicks located.
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 12345);
}

TEST_F(LowerPanelViews, AClickLocatesToTheHalfBarAndASecondQuickClickPlays) {
  LoadSong(0);
  Form->TheDblClickTime = 0;  // no two clicks are ever a double click
  ClickSheet(BarInfoAry[5].HalfBarRect[1]);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 5 * BarFrames + BarFrames / 2);
  EXPECT_EQ(CurBarIdx, 5);
  EXPECT_EQ(CurHalfBarIdx, 1);
  EXPECT_NE(Form->LastCSheetMouseDownTime, 0u);
  // The strip above the second half counts as the first half.
  ClickSheet(BarInfoAry[6].VertSpaceRect);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 6 * BarFrames);
  EXPECT_EQ(CurHalfBarIdx, 0);

  // Within the double-click time the second click locates too and then starts playback, which
  // clears the remembered click.
  ClickSheet(BarInfoAry[3].HalfBarRect[0]);
  Form->TheDblClickTime = 3600 * 1000;
  ClickSheet(BarInfoAry[4].HalfBarRect[0]);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 4 * BarFrames);
  EXPECT_EQ(Form->LastCSheetMouseDownTime, 0u);
}

TEST_F(LowerPanelViews, WhilePlayingASecondQuickClickOnlyLocates) {
  LoadSong(0);
  Form->TheDblClickTime = 3600 * 1000;
  PlayState = 2;
  ClickSheet(BarInfoAry[3].HalfBarRect[0]);
  const uint32_t First = Form->LastCSheetMouseDownTime;
  ClickSheet(BarInfoAry[4].HalfBarRect[1]);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 4 * BarFrames + BarFrames / 2);
  EXPECT_NE(Form->LastCSheetMouseDownTime, 0u);
  EXPECT_GE(Form->LastCSheetMouseDownTime, First);
  EXPECT_EQ(PlayState.load(), 2);
}

TEST_F(LowerPanelViews, AShiftClickOpensTheEditorOnTheHalfBarAndEveryClickCommitsItFirst) {
  LoadSong(0);
  ClickSheet(BarInfoAry[5].HalfBarRect[1], Qt::ShiftModifier);
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 5);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 1);
  EXPECT_TRUE(Form->InplaceEdit->isVisible());

  // A click on a bar-number cell stores the typed chord before it cycles the marker.
  Form->InplaceEdit->setText(QStringLiteral("Am"));
  ClickSheet(BarInfoAry[2].PartMarkerRect);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_FALSE(Form->InplaceEdit->isVisible());
  EXPECT_EQ(BarInfoAry[5].HalfBarChordStr[1].Str(), "Am");
  EXPECT_NE(BarInfoAry[5].CSFlags & CSF_LockSecondHalf, 0u);
  EXPECT_EQ(BarInfoAry[2].CSFlags & CSF_PartMarkerMask, 1u);

  // The strip above a bar opens its first half; a plain click then commits and locates.
  ClickSheet(BarInfoAry[7].VertSpaceRect, Qt::ShiftModifier);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, 7);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, 0);
  ClickSheet(BarInfoAry[9].HalfBarRect[0]);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 9 * BarFrames);
}

// The commit of an open edit lets window messages through before the press acts. Input is kept
// out meanwhile (bars per row chosen then are refused), but what the window system sends still
// arrives, and decides what the press does: here a narrower window puts another bar under the
// pointer, and a song that went meanwhile leaves nothing to act on.
TEST_F(LowerPanelViews, APressActsOnWhatLiesUnderItOnceTheOpenEditIsCommitted) {
  LoadSong(0);
  const TRect32 R = BarInfoAry[6].HalfBarRect[0];
  const QPoint At((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  ClickSheet(BarInfoAry[5].HalfBarRect[1], Qt::ShiftModifier);
  ASSERT_EQ(Form->InplaceEdit_State, 1);
  const int32_t Cols = Form->CSNumCols;
  QMetaObject::invokeMethod(
      Form,
      [this] {
        Form->CSRtClickMenu_NumCols_Items[3]->trigger();
        Form->resize(Form->width() * 2 / 3, Form->height());
      },
      Qt::QueuedConnection);
  QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, Qt::ShiftModifier, At);
  ASSERT_EQ(Form->CSNumCols, Cols);
  int32_t Bar = 0, Eighth = 0, Samp = 0;
  bool Marker = false;
  ASSERT_TRUE(Form->CSheetPixelToBarAndEighthIdx(At.x(), At.y(), Bar, Eighth, Samp, Marker));
  ASSERT_NE(Bar, 6);
  EXPECT_EQ(Form->InplaceEdit_State, 1);
  EXPECT_EQ(Form->InplaceEdit_BarIdx, Bar);
  EXPECT_EQ(Form->InplaceEdit_HalfBarIdx, Eighth >= BarInfoAry[Bar].NumEighths / 2 ? 1 : 0);

  Form->LastCSheetMouseDownTime = 0;
  QMetaObject::invokeMethod(
      Form,
      [] {
        delete BeatMapStretch;
        BeatMapStretch = nullptr;
      },
      Qt::QueuedConnection);
  QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, Qt::NoModifier, At);
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(Form->LastCSheetMouseDownTime, 0u);
}

TEST_F(LowerPanelViews, RightClicksAndClicksWithoutASongOrOffTheBarsDoNothing) {
  LoadSong(2);
  BeatMapStretch->SetOutIdx(777, false);
  QTest::mouseClick(Form->CSheetPB, Qt::RightButton, Qt::NoModifier,
                    QPoint(BarInfoAry[4].PartMarkerRect.Left + 2, BarInfoAry[4].PartMarkerRect.Top + 2));
  EXPECT_EQ(BarInfoAry[4].CSFlags, 0u);
  // Below the last row.
  const int32_t Below = Form->CSRowTopPixelAry[Form->CSLastRowInSong + 1] + 2;
  if (Below < Form->CSheetPB->height()) QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, Qt::NoModifier, QPoint(5, Below));
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 777);
  EXPECT_EQ(Form->LastCSheetMouseDownTime, 0u);

  const TRect32 Cell = BarInfoAry[4].PartMarkerRect;
  delete BeatMapStretch;
  BeatMapStretch = nullptr;
  ClickSheet(Cell);
  EXPECT_EQ(BarInfoAry[4].CSFlags, 0u);
}

TEST_F(LowerPanelViews, RowHeightButtonsStepOnePixelWithinTenToEighty) {
  LoadSong(0);
  const auto CellHeight = [] { return BarInfoAry[0].PartMarkerRect.Bottom - BarInfoAry[0].PartMarkerRect.Top; };
  QTest::mouseClick(Form->CSheetVertPlusBut, Qt::LeftButton);
  EXPECT_EQ(Form->CSCellHeight, 31);
  EXPECT_EQ(CellHeight(), 31);
  Form->CSCellHeight = 80;
  QTest::mouseClick(Form->CSheetVertPlusBut, Qt::LeftButton);
  EXPECT_EQ(Form->CSCellHeight, 80);
  Form->CSCellHeight = 11;
  QTest::mouseClick(Form->CSheetVertMinusBut, Qt::LeftButton);
  QTest::mouseClick(Form->CSheetVertMinusBut, Qt::LeftButton);
  EXPECT_EQ(Form->CSCellHeight, 10);
  EXPECT_EQ(CellHeight(), 10);
  // The menu's check marks stay where they were.
  EXPECT_TRUE(Form->CSRtClickMenu_RowHeight_Items[2]->isChecked());

  // They work without a song too.
  delete BeatMapStretch;
  BeatMapStretch = nullptr;
  QTest::mouseClick(Form->CSheetVertPlusBut, Qt::LeftButton);
  EXPECT_EQ(Form->CSCellHeight, 11);
}

TEST_F(LowerPanelViews, PopupItemsSetBarsPerRowAndRowHeightOnlyWithASong) {
  EXPECT_TRUE(Form->CSRtClickMenu_NumCols_Items[1]->isChecked());     // "4"
  EXPECT_TRUE(Form->CSRtClickMenu_RowHeight_Items[2]->isChecked());   // "30 px"
  Form->CSRtClickMenu_NumCols_Items[0]->trigger();
  Form->CSRtClickMenu_RowHeight_Items[4]->trigger();
  EXPECT_EQ(Form->CSNumCols, 4);
  EXPECT_EQ(Form->CSCellHeight, 30);

  LoadSong(0);
  Form->CSRtClickMenu_NumCols_Items[0]->trigger();
  EXPECT_EQ(Form->CSNumCols, 2);
  EXPECT_TRUE(Form->CSRtClickMenu_NumCols_Items[0]->isChecked());
  EXPECT_EQ(BarInfoAry[2].RowNum, 1);
  EXPECT_EQ(Form->VertScroll->pageStep(), 2);
  Form->CSRtClickMenu_RowHeight_Items[4]->trigger();
  EXPECT_EQ(Form->CSCellHeight, 50);
  EXPECT_EQ(BarInfoAry[0].WholeBarRect.Bottom, 54);
  Form->CSRtClickMenu_NumCols_Items[3]->trigger();
  EXPECT_EQ(Form->CSNumCols, 8);
  EXPECT_EQ(BarInfoAry[7].RowNum, 0);
}

TEST_F(LowerPanelViews, OpeningThePopupRemembersThePointerInSheetPixelsWithASong) {
  const QPoint Global = Form->CSheetPB->mapToGlobal(QPoint(30, 40));
  QCursor::setPos(Global);
  ASSERT_EQ(QCursor::pos(), Global) << "the platform cannot place the pointer";
  Form->CSRtClickMenu->popup(Global);
  Form->CSRtClickMenu->hide();
  EXPECT_EQ(Form->CSRtClickPt, Global);  // no song: left in screen pixels

  LoadSong(0);
  Form->CSRtClickMenu->popup(Global);
  Form->CSRtClickMenu->hide();
  EXPECT_EQ(Form->CSRtClickPt, QPoint(30, 40));
}

TEST_F(LowerPanelViews, LayoutSetsTheScrollRangeWithoutMovingItsPositionOrThePlayPosition) {
  LoadSong(0);
  EXPECT_EQ(Form->VertScroll->maximum(), NumTestBars - 1);
  EXPECT_EQ(Form->VertScroll->singleStep(), 1);
  EXPECT_EQ(Form->VertScroll->pageStep(), 4);
  ScrollSetsOutIdx = false;
  Form->VertScroll->setValue(9);
  ScrollSetsOutIdx = true;
  BeatMapStretch->SetOutIdx(4321, false);
  Form->CSNumCols = 6;
  Form->AssignCSRects();
  EXPECT_EQ(Form->VertScroll->value(), 9);
  EXPECT_EQ(Form->VertScroll->pageStep(), 6);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 4321);
}

TEST_F(LowerPanelViews, AResizeLaysTheSheetOutForItsNewWidth) {
  LoadSong(0);
  Form->resize(1240, 800);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(Form->CSWholeBarWidth, Form->CSheetPB->width() / 4.0);
  EXPECT_EQ(BarInfoAry[3].WholeBarRect.Right, Form->CSheetPB->width());
}

TEST_F(LowerPanelViews, TheDisplayChoiceSwitchesBetweenTheSheetAndTheNoteBars) {
  LoadSong(0);
  QWidget* SheetParts[] = {Form->CSheetPB, Form->VertScroll, Form->CSheetVertPlusBut, Form->CSheetVertMinusBut};
  for (QWidget* W : SheetParts) EXPECT_TRUE(W->isVisible()) << W->objectName().toStdString();
  EXPECT_FALSE(Form->NotesPB->isVisible());

  // Notes found while the note bars were hidden show as soon as they are chosen.
  Form->DispRGItems[1]->click();
  const int32_t Row = Form->NotesPB->height() / 48;
  const QPoint Bass(20, (75 - 40) * Row + Row / 2);
  ASSERT_EQ(PixelAt(Form->NotesPB->grab().toImage(), Bass.x(), Bass.y()), White);
  Form->DispRGItems[0]->click();
  BarInfoAry[0].AnalysisFrame[0].LoudestBassNote[0] = 40;
  Form->InvalidateAudioPanelParts(true, true, true, true, true);
  Form->DispRGItems[1]->click();
  EXPECT_FALSE(Form->ShowChordSheet);
  for (QWidget* W : SheetParts) EXPECT_FALSE(W->isVisible()) << W->objectName().toStdString();
  EXPECT_TRUE(Form->NotesPB->isVisible());
  EXPECT_EQ(PixelAt(Form->NotesPB->grab().toImage(), Bass.x(), Bass.y()), Black);

  Form->DispRGItems[0]->click();
  EXPECT_TRUE(Form->ShowChordSheet);
  for (QWidget* W : SheetParts) EXPECT_TRUE(W->isVisible()) << W->objectName().toStdString();
  EXPECT_FALSE(Form->NotesPB->isVisible());
}

// The note-bar view on a window of four bars.
class NoteBarView : public LowerPanelViews {
 protected:
  void SetUp() override {
    LowerPanelViews::SetUp();
    LoadSong(1);
    Form->DispRGItems[1]->click();
    QCoreApplication::processEvents();
    Row = Form->NotesPB->height() / 48;
    ASSERT_GE(Row, 9);
  }
  int32_t X(int32_t Samp) const { return static_cast<int32_t>(std::nearbyint(Samp * Form->InvPixelSampSize)); }
  int32_t YMid(int32_t Note) const { return (75 - Note) * Row + Row / 2; }
  // The middle of an eighth's bar, right of where its label could be.
  int32_t XOfEighth(int32_t Bar, int32_t E) const {
    const TBarInfo& B = BarInfoAry[Bar];
    return (X(B.EighthNoteSamp[E]) + X(B.EighthNoteSamp[E] + BarFrames / 8)) / 2 + 8;
  }
  int32_t Row = 0;
};

TEST_F(NoteBarView, BassAndChordNotesAreBarsInTheirRows) {
  TAnalysisFrame& F = BarInfoAry[0].AnalysisFrame[3];
  F.LoudestBassNote[0] = 40;
  F.LoudestBassNote[1] = 36;
  for (int K = 0; K < 8; ++K) F.LoudestChordNote[K] = 70 - 2 * K;  // 70, 68, .. 56
  Form->NumChordNotesToDisplay = 3;
  const int32_t XM = XOfEighth(0, 3);

  QImage Img = GrabNotes();
  EXPECT_EQ(PixelAt(Img, XM, YMid(40)), Black);
  EXPECT_EQ(PixelAt(Img, XM, YMid(36)), White);  // one bass note by default
  EXPECT_EQ(PixelAt(Img, XM, YMid(70)), Black);  // the loudest chord note
  EXPECT_EQ(PixelAt(Img, XM, YMid(68)), Gry2);
  EXPECT_EQ(PixelAt(Img, XM, YMid(66)), Gry2);
  EXPECT_EQ(PixelAt(Img, XM, YMid(64)), White);  // beyond the chosen count
  EXPECT_EQ(PixelAt(Img, XOfEighth(0, 2), YMid(40)), White);  // a neighbour eighth stays empty

  Form->NumBassNotesToDisplay = 2;
  Form->NumChordNotesToDisplay = 8;
  Img = GrabNotes();
  EXPECT_EQ(PixelAt(Img, XM, YMid(36)), Black);
  EXPECT_EQ(PixelAt(Img, XM, YMid(56)), Gry2);

  // A chord note on the bass note's row is drawn after it, grey over black.
  F.LoudestChordNote[1] = 40;
  Img = GrabNotes();
  EXPECT_EQ(PixelAt(Img, XM, YMid(40)), Gry2);
}

TEST_F(NoteBarView, LabelsAreDrawnInsideTheBarsAndOffWithEveryOptionOff) {
  TAnalysisFrame& F = BarInfoAry[1].AnalysisFrame[0];
  F.LoudestBassNote[0] = 45;
  F.LoudestBassNoteVel[0] = 100;
  const TBarInfo& B = BarInfoAry[1];
  const TRect32 Bar = {X(B.EighthNoteSamp[0]) + 2, (75 - 45) * Row, X(B.EighthNoteSamp[1]), (76 - 45) * Row};
  // Small white text on black: its pixels are light, though not all pure white.
  Form->ShowNoteNum = true;
  Form->ShowNoteVel = true;
  EXPECT_TRUE(AnyPixelBut(GrabNotes(), Bar, Black));
  Form->ShowNoteName = Form->ShowNoteNum = Form->ShowNoteVel = false;
  EXPECT_FALSE(AnyPixelBut(GrabNotes(), Bar, Black));
}

TEST_F(NoteBarView, OctaveLinesBassSplitBarlinesAndBeats) {
  const QImage Img = GrabNotes();
  const int32_t Free = XOfEighth(2, 5);
  for (int32_t K : {4, 16, 28, 40}) EXPECT_EQ(PixelAt(Img, Free, K * Row), Red) << K;
  const int32_t SplitY = (75 - 49) * Row;
  EXPECT_EQ(PixelAt(Img, Free, SplitY - 1), Blue);
  EXPECT_EQ(PixelAt(Img, Free, SplitY), White);
  EXPECT_EQ(PixelAt(Img, Free, SplitY + 1), Blue);

  // Bar one (index 1): black, red, black, red, black around its barline.
  const int32_t Bar1X = X(BarInfoAry[1].EighthNoteSamp[0]);
  const int32_t Y = 2 * Row + 3;
  EXPECT_EQ(PixelAt(Img, Bar1X - 2, Y), Black);
  EXPECT_EQ(PixelAt(Img, Bar1X - 1, Y), Red);
  EXPECT_EQ(PixelAt(Img, Bar1X, Y), Black);
  EXPECT_EQ(PixelAt(Img, Bar1X + 1, Y), Red);
  EXPECT_EQ(PixelAt(Img, Bar1X + 2, Y), Black);
  // Another barline two pixels wide; beats every two eighths in dark green, not on off-beats.
  const int32_t Bar2X = X(BarInfoAry[2].EighthNoteSamp[0]);
  EXPECT_EQ(PixelAt(Img, Bar2X, Y), Black);
  EXPECT_EQ(PixelAt(Img, Bar2X + 1, Y), Black);
  EXPECT_EQ(PixelAt(Img, Bar2X + 2, Y), White);
  for (int E : {2, 4, 6}) EXPECT_EQ(PixelAt(Img, X(BarInfoAry[2].EighthNoteSamp[E]), Y), Green) << E;
  EXPECT_EQ(PixelAt(Img, X(BarInfoAry[2].EighthNoteSamp[3]), Y), White);
}

TEST_F(NoteBarView, TheBassSplitLineFollowsTheSetting) {
  for (int32_t Split : {40, 52}) {
    Form->AnalysisDriver->BassSplitNote = Split;
    const QImage Img = GrabNotes();
    const int32_t SplitY = (75 - Split) * Row;
    EXPECT_EQ(PixelAt(Img, XOfEighth(2, 5), SplitY - 1), Blue) << Split;
    EXPECT_EQ(PixelAt(Img, XOfEighth(2, 5), SplitY + 1), Blue) << Split;
  }
}

}  // namespace
