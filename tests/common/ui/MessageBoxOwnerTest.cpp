#include "common/ui/MessageBoxOwner.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"

namespace {

struct TWindows {
  QWidget Main;
  TProgressForm One;
  TProgress2LevelForm Two;
  TWindows() {
    Main.resize(300, 200);
    Main.show();
  }
};

TEST(MessageBoxOwner, TheProgressWindowOnTheScreenElseTheMainWindow) {
  TWindows W;
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.Main);
  W.Two.OpenProgress1("Opening Audio File: x.wav", 8, false);
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.Two);
  W.Two.CloseProgress1();
  W.One.OpenProgress("Analysing", 10, false);
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.One);
  // A minimised progress window covers nothing, and a box belonging to it could not be seen.
  W.One.showMinimized();
  ASSERT_TRUE(W.One.isMinimized());
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.Main);
  W.One.CloseProgress();
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.Main);
  // A minimised main window still owns the box, so that the box comes back with it.
  W.Main.showMinimized();
  ASSERT_TRUE(W.Main.isMinimized());
  EXPECT_EQ(MessageBoxOwner(&W.Main), &W.Main);
  W.Main.hide();
  EXPECT_EQ(MessageBoxOwner(&W.Main), nullptr);
  EXPECT_EQ(MessageBoxOwner(nullptr), nullptr);
}

// A dialog's own message (what was typed into it is refused) stands above the dialog, unless a
// progress window is up over both.
TEST(MessageBoxOwner, AModalDialogInFrontTakesTheBoxesOfItsOwnChecks) {
  TWindows W;
  QDialog Dlg(&W.Main);
  QWidget* WithoutProgress = nullptr;
  QWidget* WithProgress = nullptr;
  QTimer::singleShot(0, [&] {
    WithoutProgress = MessageBoxOwner(&W.Main);
    W.Two.OpenProgress1("Opening Audio File: x.wav", 8, false);
    WithProgress = MessageBoxOwner(&W.Main);
    W.Two.CloseProgress1();
    Dlg.reject();
  });
  Dlg.exec();
  EXPECT_EQ(WithoutProgress, &Dlg);
  EXPECT_EQ(WithProgress, &W.Two);
}

}  // namespace
