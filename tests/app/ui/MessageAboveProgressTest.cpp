// The messages of a song opening stand above the progress window, which stays above every other
// window: under a window manager a box that belonged to no window, or to the main window, sat
// under it, unseen, and the program looked hung. Under X11 the window manager's stacking order is
// read; everywhere the box must belong to the progress window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/DesktopFormFixture.h"
#include "common/Language.h"
#include "support/ui/WindowFrame.h"
#include "support/ui/X11Desktop.h"

namespace {

struct TSeenBox {
  std::string Text;
  bool BelongsToTheProgressWindow = false;
  bool StacksAbove = false;  // under X11 only
};

using MessageAboveProgress = TDesktopFormTest;

TEST_F(MessageAboveProgress, EachMessageOfAnUnreadableFileStandsAboveTheProgressWindow) {
  ASSERT_NO_FATAL_FAILURE(ShowMainWindow());

  // Each box, once the window system shows it, is looked at and answered as the user would.
  std::vector<TSeenBox> Seen;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box || !Box->isVisible() || Box->property("seen").toBool()) return;
    Box->setProperty("seen", true);
    TSeenBox S{Box->text().toStdString()};
    S.BelongsToTheProgressWindow = Box->parentWidget() == &Progress2LevelWindow;
    if (OnX11()) {
      // The window manager stacks a newly framed window on its own time.
      if (WaitUntilFramed(*Box))
        S.StacksAbove = QTest::qWaitFor([&] { return X11StacksAbove(*Box, Progress2LevelWindow); }, 3000);
    }
    Seen.push_back(S);
    Box->button(QMessageBox::Ok)->click();
  });
  Poll.start(10);

  // The user works in the main window while the progress window is up: the main window is the
  // active one when the messages come.
  Progress2LevelWindow.OpenProgress1("Opening Audio File:", 8, false);
  ASSERT_TRUE(WaitUntilFramed(Progress2LevelWindow));
  if (OnX11())
    X11ActivateAsTaskBar(*Form);
  else
    Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));

  const std::string Bad = Dir.File("unreadable.wav");
  std::ofstream(Bad) << "not audio at all";
  InputName = Bad;
  EXPECT_FALSE(Form->OpenWavInFile());
  Poll.stop();

  // The audio library's message, then the program's own.
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].Text.rfind(PS(15467) + " " + Bad + " " + PS(15468) + " ", 0), 0u) << Seen[0].Text;
  EXPECT_EQ(Seen[1].Text, PS(15399));
  for (const TSeenBox& S : Seen) {
    SCOPED_TRACE(S.Text);
    EXPECT_TRUE(S.BelongsToTheProgressWindow);
    if (OnX11()) {
      EXPECT_TRUE(S.StacksAbove);
    }
  }
  EXPECT_FALSE(Progress2LevelWindow.isVisible());
}

}  // namespace
