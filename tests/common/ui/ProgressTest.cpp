#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "support/ui/WindowFrame.h"
#include "support/ui/X11Desktop.h"

namespace {

// Queues a window event and tells whether it has run.
struct TQueuedEvent {
  bool Ran = false;
  TQueuedEvent() {
    QMetaObject::invokeMethod(qApp, [this] { Ran = true; }, Qt::QueuedConnection);
  }
  ~TQueuedEvent() { QCoreApplication::processEvents(); }  // never leave it pointing at a dead flag
};

TEST(ProgressForm, CreatedHiddenWithItsTextsAndInstalled) {
  {
    TProgressForm f;
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QString("Progress"));
    EXPECT_EQ(f.AbortButton->text(), QString("Cancel"));
    EXPECT_EQ(&ProgressForm(), static_cast<IProgress*>(&f));
    EXPECT_EQ(f.size(), QSize(395, 172));
    EXPECT_EQ(f.ProgressFileLabel->geometry(), QRect(8, 8, 377, 73));
    EXPECT_EQ(f.ProgressBar1->geometry(), QRect(8, 99, 377, 20));
    EXPECT_EQ(f.AbortButton->geometry(), QRect(152, 136, 89, 21));
    EXPECT_EQ(f.ProgressFileLabel->font().pixelSize(), 11);
    EXPECT_TRUE(f.ProgressFileLabel->wordWrap());
  }
  EXPECT_EQ(dynamic_cast<TProgressForm*>(&ProgressForm()), nullptr);  // the silent sink is back
}

TEST(ProgressForm, JapaneseWindowFontLeavesTheLabelsOwnFont) {
  XLanguage = JapaneseLanguageSlot;
  XFontName = "DejaVu Sans";
  XFontSize = 0;
  {
    TProgressForm f;
    EXPECT_EQ(f.font().family(), QString("DejaVu Sans"));
    EXPECT_EQ(f.font().pointSize(), 9);
    EXPECT_EQ(f.AbortButton->font().family(), QString("DejaVu Sans"));
    EXPECT_EQ(f.ProgressFileLabel->font().family(), QString("MS Sans Serif"));
    EXPECT_EQ(f.ProgressFileLabel->font().pixelSize(), 11);
    TProgress2LevelForm g;
    EXPECT_EQ(g.ProgressFileLabel1->font().family(), QString("DejaVu Sans"));
  }
  ClearLanguageState();
}

TEST(ProgressForm, OpenSetsRangeTextAndShows) {
  TProgressForm f;
  struct Case {
    int32_t Max, WantMax;
  };
  for (const Case& c : {Case{40, 40}, Case{0, 100}, Case{-7, 100}, Case{1, 1}}) {
    ProgressAmt = 55;
    f.ProgressBar1->setValue(1);
    f.OpenProgress("Analysing song.wav", c.Max, false);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.AbortButton->isVisible());
    EXPECT_EQ(f.ProgressBar1->maximum(), c.WantMax) << c.Max;
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    EXPECT_EQ(ProgressAmt, 0);
    EXPECT_EQ(f.ProgressFileLabel->text(), QString("Analysing song.wav"));
  }
  f.CloseProgress();
  EXPECT_FALSE(f.isVisible());
}

TEST(ProgressForm, FileNamesShowAsTheyStand) {
  const QString Name("Opening Audio File: a<b>bold</b>.wav");
  TProgressForm f;
  f.OpenProgress(Name.toStdString(), 8, false);
  TProgress2LevelForm g;
  g.OpenProgress1(Name.toStdString(), 8, false);
  g.OpenProgress2(Name.toStdString(), 8, false);
  for (QLabel* L : {f.ProgressFileLabel, g.ProgressFileLabel1, g.ProgressFileLabel2}) {
    SCOPED_TRACE(L->objectName().toStdString());
    EXPECT_EQ(L->text(), Name);
    EXPECT_EQ(L->textFormat(), Qt::PlainText);
  }
  g.CloseProgress2(false);
  g.CloseProgress1();
  f.CloseProgress();
}

TEST(ProgressForm, UpdateStepsOrSetsTheCounter) {
  TProgressForm f;
  f.OpenProgress("x", 10, false);
  f.UpdateProgress(false, 0);
  f.UpdateProgress(false, -3);
  EXPECT_EQ(ProgressAmt, 2);
  EXPECT_EQ(f.ProgressBar1->value(), 2);
  f.UpdateProgress(false, 7);
  EXPECT_EQ(ProgressAmt, 7);
  EXPECT_EQ(f.ProgressBar1->value(), 7);
  f.UpdateProgress(false, 3);  // backwards too
  EXPECT_EQ(f.ProgressBar1->value(), 3);
  f.UpdateProgress(false, 25);  // past the end: the bar stays full
  EXPECT_EQ(ProgressAmt, 25);
  EXPECT_EQ(f.ProgressBar1->value(), 10);
  f.UpdateProgress(false, 0);
  EXPECT_EQ(ProgressAmt, 26);
  EXPECT_EQ(f.ProgressBar1->value(), 10);
}

TEST(ProgressForm, UpdateRunsWindowEventsOnlyWhenAsked) {
  TProgressForm f;
  f.OpenProgress("x", 10, false);
  {
    TQueuedEvent e;
    f.UpdateProgress(false, 0);
    EXPECT_FALSE(e.Ran);
    f.UpdateProgress(true, 0);
    EXPECT_TRUE(e.Ran);
  }
  TQueuedEvent e;
  f.OpenProgress("again", 10, false);
  EXPECT_TRUE(e.Ran);
}

TEST(ProgressForm, CancelOnlyRaisesTheFlagAndEscDoesNotHide) {
  TProgressForm f;
  f.OpenProgress("x", 10, true);
  EXPECT_TRUE(f.AbortButton->isVisible());
  QTest::mouseClick(f.AbortButton, Qt::LeftButton);
  EXPECT_TRUE(f.WantToAbort);
  EXPECT_TRUE(f.isVisible());
  f.UpdateProgress(false, 0);
  EXPECT_EQ(ProgressAmt, 1);
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  f.OpenProgress("y", 10, false);
  EXPECT_FALSE(f.WantToAbort);
  EXPECT_FALSE(f.AbortButton->isVisible());
}

// Shown, the Cancel button takes Enter while it has the focus, in both windows.
TEST(ProgressForms, EnterOnTheFocusedCancelRaisesTheFlag) {
  TProgressForm One;
  One.OpenProgress("x", 10, true);
  TProgress2LevelForm Two;
  Two.OpenProgress1("x", 10, true);
  const std::pair<QPushButton*, const bool*> Cases[] = {{One.AbortButton, &One.WantToAbort},
                                                        {Two.AbortButton, &Two.WantToAbort}};
  for (const auto& [Button, Flag] : Cases) {
    ASSERT_TRUE(Button->isVisible());
    EXPECT_FALSE(*Flag);
    Button->setFocus();
    QTest::keyClick(Button, Qt::Key_Return);
    EXPECT_TRUE(*Flag);
  }
}

bool RowShown(const TProgress2LevelForm& F, int Row) {
  const bool bar = (Row == 1 ? F.ProgressBar1 : F.ProgressBar2)->isVisible();
  const bool label = (Row == 1 ? F.ProgressFileLabel1 : F.ProgressFileLabel2)->isVisible();
  const bool bevel = (Row == 1 ? F.Bevel1 : F.Bevel2)->isVisible();
  EXPECT_EQ(bar, label);
  EXPECT_EQ(bar, bevel);
  return bar;
}

TEST(Progress2LevelForm, CreatedHiddenWithItsTextsLayoutAndInstalled) {
  {
    TProgress2LevelForm f;
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Progress1IsOpen);
    EXPECT_FALSE(f.Progress2IsOpen);
    EXPECT_EQ(f.windowTitle(), QString("Progress"));
    EXPECT_EQ(f.AbortButton->text(), QString("Cancel"));
    EXPECT_EQ(&Progress2LevelForm(), static_cast<IProgress2Level*>(&f));
    EXPECT_EQ(f.size(), QSize(396, 183));
    const std::pair<QWidget*, QRect> layout[] = {
        {f.Bevel1, QRect(4, 4, 385, 66)},          {f.ProgressFileLabel1, QRect(8, 8, 377, 33)},
        {f.ProgressBar1, QRect(8, 45, 377, 17)},   {f.Bevel2, QRect(4, 78, 385, 66)},
        {f.ProgressFileLabel2, QRect(8, 82, 377, 33)}, {f.ProgressBar2, QRect(8, 119, 377, 17)},
        {f.AbortButton, QRect(152, 150, 89, 21)},
    };
    for (const auto& [w, r] : layout) EXPECT_EQ(w->geometry(), r) << w->objectName().toStdString();
  }
  EXPECT_EQ(dynamic_cast<TProgress2LevelForm*>(&Progress2LevelForm()), nullptr);
}

TEST(Progress2LevelForm, RowsOpenWithTheirOwnRangeTextAndCounter) {
  TProgress2LevelForm f;
  f.OpenProgress1("song.wav", 0, false);
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.Progress1IsOpen);
  EXPECT_FALSE(f.Progress2IsOpen);
  EXPECT_EQ(f.ProgressBar1->maximum(), 100);
  EXPECT_TRUE(RowShown(f, 1));
  EXPECT_TRUE(RowShown(f, 2));  // never closed yet: shown as laid out
  f.OpenProgress2("Reading audio", -1, false);
  EXPECT_EQ(f.ProgressBar2->maximum(), 100);
  f.OpenProgress2("Reading audio", 50, false);
  EXPECT_EQ(f.ProgressBar2->maximum(), 50);
  EXPECT_EQ(f.ProgressFileLabel2->text(), QString("Reading audio"));
  EXPECT_EQ(f.ProgressFileLabel1->text(), QString("song.wav"));
  f.UpdateProgress2(false, 0);
  f.UpdateProgress2(false, 0);
  f.UpdateProgress1(false, 4);
  EXPECT_EQ(f.ProgressAmt2, 2);
  EXPECT_EQ(f.ProgressBar2->value(), 2);
  EXPECT_EQ(f.ProgressAmt1, 4);
  EXPECT_EQ(f.ProgressBar1->value(), 4);
  f.UpdateProgress2(false, 1);  // backwards
  EXPECT_EQ(f.ProgressBar2->value(), 1);

  // Opening a row again restarts it.
  f.OpenProgress2("Finding onsets", 8, false);
  EXPECT_EQ(f.ProgressAmt2, 0);
  EXPECT_EQ(f.ProgressBar2->value(), 0);
  EXPECT_EQ(f.ProgressBar2->maximum(), 8);
  EXPECT_EQ(f.ProgressFileLabel2->text(), QString("Finding onsets"));
  EXPECT_EQ(f.ProgressAmt1, 4);

  f.SetCaption2("Finding onsets (low band)");
  EXPECT_EQ(f.ProgressFileLabel2->text(), QString("Finding onsets (low band)"));
  EXPECT_EQ(f.ProgressAmt2, 0);
  EXPECT_EQ(f.ProgressBar2->maximum(), 8);
}

TEST(Progress2LevelForm, UpdatesAlwaysRunWindowEvents) {
  TProgress2LevelForm f;
  f.OpenProgress1("x", 5, false);
  for (int row : {1, 2}) {
    TQueuedEvent e;
    if (row == 1)
      f.UpdateProgress1(false, 0);
    else
      f.UpdateProgress2(false, 0);
    EXPECT_TRUE(e.Ran) << row;
  }
}

TEST(Progress2LevelForm, WindowHidesOnlyWhenTheLastOpenRowCloses) {
  TProgress2LevelForm f;
  // Row 2 closed first: row 1 stays on its own.
  f.OpenProgress1("a", 3, false);
  f.OpenProgress2("b", 3, false);
  f.CloseProgress2(false);
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(RowShown(f, 1));
  EXPECT_FALSE(RowShown(f, 2));
  EXPECT_EQ(f.ProgressAmt1, 0);
  f.CloseProgress1();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(RowShown(f, 1));

  // Row 1 closed first: row 2 keeps the window up.
  f.OpenProgress1("a", 3, false);
  f.OpenProgress2("b", 3, false);
  f.CloseProgress1();
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(RowShown(f, 1));
  EXPECT_TRUE(RowShown(f, 2));
  f.CloseProgress2(true);  // row 1 is closed, but the step rule looks only at row 2
  EXPECT_EQ(f.ProgressAmt1, 1);
  EXPECT_FALSE(f.isVisible());

  // A row keeps the visibility its last close gave it until it opens again.
  f.OpenProgress1("a", 3, false);
  EXPECT_TRUE(RowShown(f, 1));
  EXPECT_FALSE(RowShown(f, 2));
  f.CloseProgress1();
}

TEST(Progress2LevelForm, ClosingRowTwoStepsRowOneOnlyWhenRowTwoWasOpen) {
  TProgress2LevelForm f;
  f.OpenProgress1("song", 3, false);
  f.CloseProgress2(true);  // row 2 not open: no step
  EXPECT_EQ(f.ProgressAmt1, 0);
  EXPECT_EQ(f.ProgressBar1->value(), 0);
  EXPECT_TRUE(f.isVisible());
  // The loading protocol: each finished step moves row 1 on by one.
  for (int step = 1; step <= 3; ++step) {
    f.OpenProgress2("step", 4, false);
    for (int i = 0; i < 4; ++i) f.UpdateProgress2(true, 0);
    EXPECT_EQ(f.ProgressBar2->value(), 4);
    f.CloseProgress2(true);
    EXPECT_EQ(f.ProgressAmt1, step);
    EXPECT_EQ(f.ProgressBar1->value(), step);
    EXPECT_TRUE(f.isVisible());
  }
  f.CloseProgress1();
  EXPECT_FALSE(f.isVisible());
}

TEST(Progress2LevelForm, EscPressesAVisibleCancelAndNeverHides) {
  TProgress2LevelForm f;
  f.OpenProgress1("x", 3, false);
  EXPECT_FALSE(f.AbortButton->isVisible());
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_FALSE(f.WantToAbort);
  EXPECT_TRUE(f.isVisible());
  f.OpenProgress2("y", 3, true);
  EXPECT_TRUE(f.AbortButton->isVisible());
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_TRUE(f.WantToAbort);
  EXPECT_TRUE(f.isVisible());
  f.OpenProgress2("z", 3, false);
  EXPECT_FALSE(f.WantToAbort);
}

// The two windows, each with the calls that open and close it as their callers do.
struct TOpenedBy {
  const char* Name;
  QWidget* Window;
  std::function<void()> Open, Close;
};
struct TBothWindows {
  TProgressForm One;
  TProgress2LevelForm Two;
  const TOpenedBy Windows[2] = {
      {"one-level", &One, [this] { One.OpenProgress("Analysing", 10, false); }, [this] { One.CloseProgress(); }},
      {"two-level", &Two, [this] { Two.OpenProgress1("Opening Audio File: x.wav", 8, false); },
       [this] { Two.CloseProgress1(); }},
  };
};

// Under a window manager both are framed, and centred by the frame, as dialogs are: centred by
// their inside they stood half a title bar too low. Shown again, they stand there still.
TEST(ProgressForms, TheirFramesAreCentredOnTheScreen) {
  const TBothWindows Both;
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  const auto Centred = [&](QSize Frame) { return CentredOn(Screen, Frame); };
  for (const TOpenedBy& W : Both.Windows) {
    for (int Showing = 1; Showing <= 2; ++Showing) {
      SCOPED_TRACE(testing::Message() << W.Name << ", showing " << Showing);
      W.Open();
      const QRect Frame = FrameOnceAt(*W.Window, Centred);
      ASSERT_FALSE(Frame.isEmpty()) << "the window system never framed the window";
      EXPECT_GT(Frame.height(), W.Window->height());
      EXPECT_EQ(Frame.topLeft(), Centred(Frame.size()));
      W.Close();
    }
  }
}

// Counts the close requests a window receives.
struct TCloseCount : QObject {
  int Closes = 0;
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Close) ++Closes;
    return false;
  }
};

// A window manager draws a close button on them all the same; the work they report on goes on,
// so a close, like Esc, leaves them shown.
TEST(ProgressForms, TheWindowSystemsCloseIsRefused) {
  const TBothWindows Both;
  for (const TOpenedBy& W : Both.Windows) {
    SCOPED_TRACE(W.Name);
    W.Open();
    ASSERT_TRUE(WaitUntilFramed(*W.Window));
    TCloseCount Count;
    W.Window->installEventFilter(&Count);
    if (OnX11())
      X11CloseAsTitleBarButton(*W.Window);
    else
      W.Window->windowHandle()->close();  // what a platform does on a close request
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count.Closes > 0; }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(W.Window->isVisible());
    EXPECT_FALSE(W.Window->close());
    EXPECT_TRUE(W.Window->isVisible());
    W.Window->removeEventFilter(&Count);
    W.Close();
    EXPECT_FALSE(W.Window->isVisible());
  }
}

}  // namespace
