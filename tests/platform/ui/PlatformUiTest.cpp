#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "platform/ui/CursorGuard.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtMessageBoxes.h"

namespace {

using Platform::TBrushStyle;
using Platform::TCanvas;

TEST(Colors, BlueIsTheHighByte) {
  EXPECT_EQ(Platform::ToQColor(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(Platform::ToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(Platform::ToQColor(0x008000), QColor(0, 128, 0));
  EXPECT_EQ(Platform::ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(Platform::ToQColor(0xFF123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(Platform::FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456u);
  EXPECT_EQ(Platform::FromQColor(Platform::ToQColor(0x2F2F2F)), 0x2F2F2Fu);
}

// A white image drawn on through a canvas; Px reads back a pixel as 0x00BBGGRR.
struct TImageCanvas {
  QImage Img{60, 60, QImage::Format_RGB32};
  TImageCanvas() { Img.fill(Qt::white); }
  void Draw(const std::function<void(TCanvas&)>& F) {
    QPainter p(&Img);
    TCanvas c(p);
    F(c);
  }
  uint32_t Px(int X, int Y) const { return Platform::FromQColor(Img.pixelColor(X, Y)); }
};

constexpr uint32_t White = 0xFFFFFF, Blue = 0xFF0000, Red = 0x0000FF, Black = 0;

TEST(Canvas, FillRectExcludesRightAndBottomEdges) {
  TImageCanvas t;
  t.Draw([](TCanvas& c) {
    c.SetBrushColor(Blue);
    c.FillRect(2, 3, 6, 8);
    c.SetBrushStyle(TBrushStyle::Clear);
    c.FillRect(20, 20, 30, 30);  // a clear brush fills nothing
  });
  EXPECT_EQ(t.Px(2, 3), Blue);
  EXPECT_EQ(t.Px(5, 7), Blue);
  EXPECT_EQ(t.Px(6, 7), White);
  EXPECT_EQ(t.Px(5, 8), White);
  EXPECT_EQ(t.Px(1, 3), White);
  EXPECT_EQ(t.Px(25, 25), White);
}

TEST(Canvas, RectangleOutlinesWithPenAndFillsWithBrush) {
  TImageCanvas t;
  t.Draw([](TCanvas& c) {
    c.SetPenColor(Red);
    c.SetBrushColor(Blue);
    c.Rectangle(10, 10, 20, 15);
  });
  EXPECT_EQ(t.Px(10, 10), Red);
  EXPECT_EQ(t.Px(19, 14), Red);
  EXPECT_EQ(t.Px(15, 14), Red);
  EXPECT_EQ(t.Px(15, 12), Blue);
  EXPECT_EQ(t.Px(20, 12), White);
  EXPECT_EQ(t.Px(15, 15), White);
}

TEST(Canvas, LineToLeavesOutItsEndPointInEveryDirection) {
  TImageCanvas t;
  t.Draw([](TCanvas& c) {
    c.SetPenColor(Red);
    c.MoveTo(0, 10);
    c.LineTo(10, 10);  // rightward
    c.MoveTo(10, 12);
    c.LineTo(0, 12);  // leftward
    c.MoveTo(30, 0);
    c.LineTo(30, 5);  // downward
    c.LineTo(30, 5);  // to the same point: nothing
    c.MoveTo(0, 20);
    c.LineTo(5, 25);  // diagonal
    c.LineTo(15, 27);  // continues from the pen position
    EXPECT_EQ(c.PenPos(), QPoint(15, 27));
  });
  EXPECT_EQ(t.Px(0, 10), Red);
  EXPECT_EQ(t.Px(9, 10), Red);
  EXPECT_EQ(t.Px(10, 10), White);
  EXPECT_EQ(t.Px(10, 12), Red);
  EXPECT_EQ(t.Px(1, 12), Red);
  EXPECT_EQ(t.Px(0, 12), White);
  EXPECT_EQ(t.Px(30, 0), Red);
  EXPECT_EQ(t.Px(30, 4), Red);
  EXPECT_EQ(t.Px(30, 5), White);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.Px(i, 20 + i), Red) << i;
  EXPECT_EQ(t.Px(5, 25), Red);  // drawn as the start of the second segment
  EXPECT_EQ(t.Px(15, 27), White);
}

// Rows of the image holding dark text pixels.
std::pair<int, int> InkRows(const QImage& Img, int X0, int X1) {
  int first = -1, last = -1;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = X0; x < X1; ++x)
      if (qGray(Img.pixel(x, y)) < 100) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(Canvas, TextSitsBelowItsTopLeftCornerOnTheBrushColour) {
  TImageCanvas t;
  int cellHeight = 0, width = 0;
  t.Draw([&](TCanvas& c) {
    c.SetFontName("DejaVu Sans");
    c.SetFontHeight(-16);
    c.SetBrushColor(Blue);
    c.TextOut(4, 20, "HH");
    cellHeight = c.TextHeight("HH");
    width = c.TextWidth("HH");
  });
  EXPECT_GE(cellHeight, 16);
  const auto [first, last] = InkRows(t.Img, 4, 4 + width);
  EXPECT_GE(first, 20);
  EXPECT_LT(last, 20 + cellHeight);
  EXPECT_EQ(t.Px(4, 20), Blue);  // the background above the capitals
  EXPECT_EQ(t.Px(4 + width, 20), White);
  EXPECT_EQ(t.Px(4, 20 + cellHeight), White);

  TImageCanvas clear;
  clear.Draw([](TCanvas& c) {
    c.SetBrushColor(Blue);
    c.SetBrushStyle(TBrushStyle::Clear);
    c.SetFontColor(Red);
    c.TextOut(4, 20, "HH");
  });
  EXPECT_EQ(clear.Px(4, 20), White);
}

TEST(Canvas, FontHeightsInPixelsAndPoints) {
  QImage img(10, 10, QImage::Format_RGB32);
  QPainter p(&img);
  TCanvas c(p);
  c.SetFontName("DejaVu Sans");
  c.SetFontHeight(-13);
  EXPECT_EQ(c.Font().pixelSize(), 13);
  EXPECT_EQ(c.FontHeight(), -13);
  c.SetFontHeight(20);  // a cell height
  EXPECT_NEAR(c.TextMetrics().Height, 20, 1);
  EXPECT_EQ(c.FontHeight(), 20);
  c.SetFontSize(8);
  EXPECT_EQ(c.FontHeight(), -11);
  c.SetFontSize(9);
  EXPECT_EQ(c.FontHeight(), -12);
  c.SetFontSize(10);
  EXPECT_EQ(c.FontHeight(), -13);
  c.SetFontHeight(-40);
  const Platform::TTextMetrics m = c.TextMetrics();
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_EQ(m.InternalLeading, m.Height - 40);
  EXPECT_GE(m.ExternalLeading, 0);
}

TEST(CursorGuard, PushesAndPopsOneOverrideCursor) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    Platform::TCursorGuard outer;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      Platform::TCursorGuard inner(Qt::UpArrowCursor);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::UpArrowCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Input, CursorMovesWhereItIsSetAndDoubleClickTimeIsPositive) {
  Platform::SetCursorPos(QPoint(123, 77));
  EXPECT_EQ(Platform::GetCursorPos(), QPoint(123, 77));
  Platform::SetCursorPos(QPoint(5, 6));
  EXPECT_EQ(Platform::GetCursorPos(), QPoint(5, 6));
  EXPECT_GT(Platform::DoubleClickTimeMs(), 0);
}

// Runs Action on the message box once it is shown modally.
void OnModalBox(const std::function<void(QMessageBox*)>& Action) {
  QTimer::singleShot(0, [Action] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    Action(box);
  });
}

TEST(QtMessageBoxes, OkBoxShowsTextAndCaptionWithoutIcon) {
  Platform::TQtMessageBoxes boxes;
  bool seen = false;
  OnModalBox([&](QMessageBox* box) {
    seen = true;
    EXPECT_EQ(box->text(), QString("An invalid character was typed."));
    EXPECT_EQ(box->windowTitle(), QString("Data Entry Error"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->buttons().size(), 1);
    box->button(QMessageBox::Ok)->click();
  });
  boxes.ShowOk("An invalid character was typed.", "Data Entry Error");
  EXPECT_TRUE(seen);
}

TEST(QtMessageBoxes, YesNoBoxIgnoresEscAndTheCloseBox) {
  Platform::TQtMessageBoxes boxes;
  for (bool answerYes : {true, false}) {
    OnModalBox([answerYes](QMessageBox* box) {
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box->windowTitle(), QString("Question"));
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      QTest::keyClick(box, Qt::Key_Escape);
      box->close();
      EXPECT_TRUE(box->isVisible());
      box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(boxes.AskYesNo("Send the results?", "Question"), answerYes);
  }
}

TEST(QtMessageBoxes, InstallMakesThemTheCurrentBoxes) {
  Platform::InstallQtMessageBoxes();
  EXPECT_NE(dynamic_cast<Platform::TQtMessageBoxes*>(&Platform::MessageBoxes()), nullptr);
  Platform::SetMessageBoxes(nullptr);
  EXPECT_EQ(dynamic_cast<Platform::TQtMessageBoxes*>(&Platform::MessageBoxes()), nullptr);
}

}  // namespace
