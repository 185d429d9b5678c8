// Every window the program opens over the main window is transient for it and never stays out
// of sight. A dialog, box or progress window minimised while it shows comes back when the user
// brings the main window back; a progress window minimised once shows normally at its next
// opening. Under X11 the window manager (openbox in the X11 stage) is asked and told as a user's
// desktop would be; there a minimised transient takes the main window down with it, so the main
// window must come back too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>

#include "app/ui/ABOUT.h"
#include "app/ui/DesktopFormFixture.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/ui/TextSlider2.h"
#include "common/ui/TextSliderEdit2.h"
#include "platform/MessageBoxes.h"
#include "support/ui/WindowFrame.h"
#include "support/ui/X11Desktop.h"

namespace {

class WindowsOverTheMainWindow;

// What the user does to the window, and what must follow.
enum class TRowKind {
  // Minimised while it asks (a modal window), it comes back when the main window is activated.
  Asks,
  // Minimised while it shows (a progress window), it comes back when the main window is
  // activated, which stays the active window.
  Shows,
  // Minimised, closed and opened again (a progress window), it shows normally: the whole-song
  // analysis runs no window events that could bring it back while it works.
  OpensAgain,
};

// One window the program opens over the main window.
struct TWindowRow {
  const char* Name;
  TRowKind Kind;
  // Opens the window as the program does; a window that asks returns once it is answered.
  std::function<void(WindowsOverTheMainWindow&)> Open;
  // The window while it is open, else null.
  std::function<QWidget*(WindowsOverTheMainWindow&)> Window;
  // Answers or closes it.
  std::function<void(WindowsOverTheMainWindow&, QWidget*)> Close;
  // The main window is minimised before the window opens.
  bool MainWindowMinimisedFirst = false;
  // The window it opens over, when that is not the main window.
  std::function<QWidget*(WindowsOverTheMainWindow&)> Over;
};

void PrintTo(const TWindowRow& Row, std::ostream* Os) { *Os << Row.Name; }

// The window a box or dialog answers to while it is open.
QWidget* ModalOpen(WindowsOverTheMainWindow&) { return QApplication::activeModalWidget(); }

void Reject(WindowsOverTheMainWindow&, QWidget* W) { static_cast<QDialog*>(W)->reject(); }

void Minimise(QWidget& W) {
  if (OnX11())
    X11MinimiseAsShowMinimized(W);
  else
    W.showMinimized();
}

bool Minimised(QWidget& W) { return OnX11() ? X11Iconic(W) && W.isMinimized() : W.isMinimized(); }

// What a task bar's button does to the main window: the window manager restores it if it is
// minimised and activates it.
void ActivateAsTaskBar(QWidget& Main) {
  if (OnX11()) {
    X11ActivateAsTaskBar(Main);
    return;
  }
  Main.setWindowState(Main.windowState() & ~Qt::WindowMinimized);
  Main.activateWindow();
}

// On the screen as the user sees it.
bool ShownNormally(QWidget& W) {
  return W.isVisible() && !W.isMinimized() && (!OnX11() || X11ShownNormally(W));
}

class WindowsOverTheMainWindow : public TDesktopFormTest, public testing::WithParamInterface<TWindowRow> {
 protected:
  void SetUp() override {
    TDesktopFormTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
    // As the start routine makes them: over the main window, not its children.
    ProgressWindow.SetOwner(Form);
    Progress2LevelWindow.SetOwner(Form);
  }

 public:
  // W is transient for Over, in Qt and as the window system was told.
  static void ExpectTransientFor(QWidget& W, QWidget& Over) {
    ASSERT_NE(W.windowHandle(), nullptr);
    EXPECT_EQ(W.windowHandle()->transientParent(), Over.windowHandle());
    if (OnX11()) {
      EXPECT_EQ(X11TransientFor(W), Over.winId());
    }
  }

  TSetTimeSigDlg TimeSigWindow;
  TEstimateTuningDlgForm EstimateTuningWindow;
  TAboutBox AboutWindow;
};

TEST_P(WindowsOverTheMainWindow, AMinimisedWindowComesBackShownNormally) {
  const TWindowRow& Row = GetParam();
  if (Row.MainWindowMinimisedFirst) {
    Minimise(*Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Minimised(*Form); }, 5000));
  }

  if (Row.Kind != TRowKind::Asks) {
    Row.Open(*this);
    QWidget* W = Row.Window(*this);
    ASSERT_TRUE(WaitUntilFramed(*W));
    ExpectTransientFor(*W, *Form);
    Minimise(*W);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Minimised(*W); }, 5000)) << "it was never minimised";
    if (Row.Kind == TRowKind::Shows) {
      ActivateAsTaskBar(*Form);
      EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNormally(*W); }, 5000)) << "it stayed out of sight";
      EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNormally(*Form); }, 5000)) << "the main window stayed out of sight";
      // Back in place: it does not take the focus from the window the user activated.
      EXPECT_FALSE(QTest::qWaitFor([&] { return QApplication::activeWindow() == W; }, 500));
      EXPECT_EQ(QApplication::activeWindow(), Form.data());
    } else {
      Row.Close(*this, W);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !W->isVisible() && !(OnX11() && X11Iconic(*W)); }, 5000));
      Row.Open(*this);
      EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNormally(*W); }, 5000)) << "opened again, it is out of sight";
    }
    Row.Close(*this, W);
    return;
  }

  // While it asks, as the user would: minimise it, then bring the main window back.
  bool Seen = false, WasMinimised = false, Back = false, MainBack = false;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    QWidget* W = Row.Window(*this);
    if (Seen || !W || !W->isVisible()) return;
    Seen = true;
    Poll.stop();
    if (WaitUntilFramed(*W)) {
      ExpectTransientFor(*W, Row.Over ? *Row.Over(*this) : *Form);
      Minimise(*W);
      WasMinimised = QTest::qWaitFor([&] { return Minimised(*W); }, 5000);
      ActivateAsTaskBar(*Form);
      Back = QTest::qWaitFor([&] { return ShownNormally(*W); }, 5000);
      MainBack = QTest::qWaitFor([&] { return ShownNormally(*Form); }, 5000);
    }
    Row.Close(*this, W);
  });
  Poll.start(10);
  Row.Open(*this);
  Poll.stop();
  ASSERT_TRUE(Seen) << "the window never opened";
  EXPECT_TRUE(WasMinimised) << "it was never minimised";
  EXPECT_TRUE(Back) << "it stayed out of sight";
  EXPECT_TRUE(MainBack) << "the main window stayed out of sight";
}

// A window that asks, opened by Open.
TWindowRow Asking(const char* Name, std::function<void(WindowsOverTheMainWindow&)> Open,
                  bool MainWindowMinimisedFirst = false,
                  std::function<QWidget*(WindowsOverTheMainWindow&)> Over = {}) {
  return {Name, TRowKind::Asks, std::move(Open), ModalOpen, Reject, MainWindowMinimisedFirst, std::move(Over)};
}

// A progress window: Window, opened by Open and closed by Close.
TWindowRow Reported(const char* Name, TRowKind Kind, QWidget& (*Window)(WindowsOverTheMainWindow&),
                    std::function<void(WindowsOverTheMainWindow&)> Open,
                    std::function<void(WindowsOverTheMainWindow&)> Close) {
  return {Name, Kind, std::move(Open), [Window](WindowsOverTheMainWindow& F) { return &Window(F); },
          [Close](WindowsOverTheMainWindow& F, QWidget*) { Close(F); }, false, {}};
}

QWidget& OneLevel(WindowsOverTheMainWindow& F) { return F.ProgressWindow; }
QWidget& TwoLevel(WindowsOverTheMainWindow& F) { return F.Progress2LevelWindow; }

void OpenOneLevel(WindowsOverTheMainWindow& F) { F.ProgressWindow.OpenProgress("Analysing", 10, false); }
void CloseOneLevel(WindowsOverTheMainWindow& F) { F.ProgressWindow.CloseProgress(); }
void OpenTwoLevel(WindowsOverTheMainWindow& F) {
  F.Progress2LevelWindow.OpenProgress1("Opening Audio File: x.wav", 8, false);
}
void CloseTwoLevel(WindowsOverTheMainWindow& F) { F.Progress2LevelWindow.CloseProgress1(); }

const TWindowRow WindowRows[] = {
    Reported("OneLevelProgressWindowOpenedAgain", TRowKind::OpensAgain, OneLevel, OpenOneLevel, CloseOneLevel),
    Reported("TwoLevelProgressWindowOpenedAgain", TRowKind::OpensAgain, TwoLevel, OpenTwoLevel, CloseTwoLevel),
    Reported("OneLevelProgressWindow", TRowKind::Shows, OneLevel, OpenOneLevel, CloseOneLevel),
    Reported("TwoLevelProgressWindow", TRowKind::Shows, TwoLevel, OpenTwoLevel, CloseTwoLevel),
    Asking("TimeSignatureDialog",
           [](WindowsOverTheMainWindow& F) {
             int32_t Num = 4, Den = 4, Start = 1, End = 1;
             RunSetTimeSigDlg(F.Form->geometry().center(), Num, Den, Start, End, 1);
           }),
    Asking("TuningEstimateDialog", [](WindowsOverTheMainWindow&) { RunEstimateTuningDlg(1, 0, 2); }),
    Asking("AboutBox", [](WindowsOverTheMainWindow&) { ShowAboutBox(); }),
    Asking("ValueBox",
           [](WindowsOverTheMainWindow& F) {
             RunTheSliderEditDlg(F.Form->FineTuneCentsTS, 0, 0, -100, 100, "(-100 to 100)");
           }),
    Asking("FileDialog", [](WindowsOverTheMainWindow& F) { F.Form->File_OpenAudio_MIClick(); }),
    Asking("MessageBox", [](WindowsOverTheMainWindow&) { Platform::MessageBoxes().ShowOk("A message.", "Error"); }),
    Asking("Question", [](WindowsOverTheMainWindow&) { Platform::MessageBoxes().AskYesNo("A question?", "Question"); }),
    Asking(
        "QuestionWhileTheMainWindowIsMinimised",
        [](WindowsOverTheMainWindow&) { Platform::MessageBoxes().AskYesNo("A question?", "Question"); }, true),
    // It stands above the progress window that is up; the user brings back the main window.
    Asking(
        "MessageBoxOverTheProgressWindow",
        [](WindowsOverTheMainWindow& F) {
          OpenTwoLevel(F);
          Platform::MessageBoxes().ShowOk("A message.", "Error");
          CloseTwoLevel(F);
        },
        false, [](WindowsOverTheMainWindow& F) { return &TwoLevel(F); }),
};

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowsOverTheMainWindow, testing::ValuesIn(WindowRows),
                         [](const testing::TestParamInfo<TWindowRow>& Info) { return std::string(Info.param.Name); });

}  // namespace
