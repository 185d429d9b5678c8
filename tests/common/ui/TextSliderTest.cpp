#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/ui/TextSlider2.h"
#include "common/ui/TextSliderEdit2.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/Input.h"
#include "support/ui/WindowFrame.h"
#include "support/ui/X11Desktop.h"

namespace {

class TRecordingBoxes final : public Platform::IMessageBoxes {
 public:
  struct TBox {
    std::string Text, Caption;
  };
  std::vector<TBox> Shown;
  int Beeps = 0;
  void ShowOk(const std::string& Text, const std::string& Caption) override { Shown.push_back({Text, Caption}); }
  bool AskYesNo(const std::string&, const std::string&) override {
    ADD_FAILURE() << "no question expected";
    return false;
  }
  void Beep() override { ++Beeps; }
};

class TextSliderTest : public ::testing::Test {
 protected:
  void SetUp() override { Platform::SetMessageBoxes(&Boxes); }
  void TearDown() override { Platform::SetMessageBoxes(nullptr); }

  // Runs Script on the value-entry box once it is up; a box the script leaves open is cancelled
  // so a faulty test fails instead of hanging.
  void WhenBoxOpens(std::function<void(TTextSliderEditDlg*)> Script) {
    QTimer::singleShot(0, [this, Script] {
      TTextSliderEditDlg* dlg = TextSliderEditDlg;
      if (!dlg) {
        ADD_FAILURE() << "the value-entry box is not open";
        return;
      }
      BoxSeen = true;
      Script(dlg);
      if (TextSliderEditDlg && TextSliderEditDlg->isVisible()) {
        ADD_FAILURE() << "the script left the box open";
        TextSliderEditDlg->CancelBitBtnClick();
      }
    });
  }

  TRecordingBoxes Boxes;
  bool BoxSeen = false;
};

// A mouse-move event straight to the slider; the slider reads the pointer position itself.
void SendMove(TTextSlider& S) {
  const QPoint local(S.width() / 2, S.height() / 2);
  QMouseEvent e(QEvent::MouseMove, local, S.mapToGlobal(local), Qt::NoButton,
                S.IsTracking() ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&S, &e);
}

// Sets the pointer Dy pixels below the drag anchor (negative: above) and sends a move event.
void DragBy(TTextSlider& S, int Dy) {
  Platform::SetCursorPos(S.DragAnchor() + QPoint(0, Dy));
  SendMove(S);
}

struct TShownSlider {
  QWidget Window;
  TTextSlider* Slider;
  int Changes = 0;
  TShownSlider() {
    Window.setGeometry(200, 150, 300, 200);
    Slider = new TTextSlider(&Window);
    Slider->move(100, 80);
    Slider->OnValueChanged = [this](TTextSlider* Sender) {
      EXPECT_EQ(Sender, Slider);
      EXPECT_EQ(Sender->text(), QString::number(Sender->GetVal()));  // the caption is already updated
      ++Changes;
    };
    Window.show();
    // Under a window manager the window's place, and the frame a box opened over it takes for
    // its own until it has one, are known once the window is framed.
    EXPECT_TRUE(WaitUntilFramed(Window));
  }
};

TEST_F(TextSliderTest, NewSliderDefaults) {
  TTextSlider s;
  EXPECT_EQ(s.GetMin(), 0);
  EXPECT_EQ(s.GetMax(), 127);
  EXPECT_EQ(s.GetVal(), 100);
  EXPECT_EQ(s.text(), QString("100"));
  EXPECT_EQ(s.size(), QSize(33, 14));
  EXPECT_FALSE(s.IsTracking());
  EXPECT_EQ(s.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(TextSliderTest, ValuesAndBoundsFromCodeAreClampedSilently) {
  TTextSlider s;
  int changes = 0;
  s.OnValueChanged = [&](TTextSlider*) { ++changes; };
  s.SetVal(200);
  EXPECT_EQ(s.GetVal(), 127);
  EXPECT_EQ(s.text(), QString("127"));
  s.SetVal(-5);
  EXPECT_EQ(s.GetVal(), 0);

  TTextSlider a;
  a.SetMin(127);
  EXPECT_EQ(a.GetMax(), 128);
  EXPECT_EQ(a.GetVal(), 127);
  TTextSlider b;
  b.SetMax(-5);
  EXPECT_EQ(b.GetMin(), -6);
  EXPECT_EQ(b.GetVal(), -5);
  EXPECT_EQ(b.text(), QString("-5"));

  // At the ends of the 32-bit range the other bound still fits.
  TTextSlider c;
  c.SetMin(INT32_MAX);
  EXPECT_LT(c.GetMin(), c.GetMax());
  EXPECT_EQ(c.GetMax(), INT32_MAX);
  c.SetMax(INT32_MIN);
  EXPECT_LT(c.GetMin(), c.GetMax());
  EXPECT_EQ(c.GetMin(), INT32_MIN);
  EXPECT_EQ(changes, 0);
}

TEST_F(TextSliderTest, LeftDragStepsOnePerPixelAndHoldsThePointer) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  const QPalette before = s.palette();
  const bool filledBefore = s.autoFillBackground();
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(s.IsTracking());
  EXPECT_EQ(Platform::GetCursorPos(), s.DragAnchor());
  EXPECT_EQ(s.DragAnchor(), s.mapToGlobal(QPoint(32, 7)));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::UpArrowCursor);
  EXPECT_EQ(s.palette().color(QPalette::WindowText), before.color(QPalette::Window));
  EXPECT_EQ(s.palette().color(QPalette::Window), before.color(QPalette::WindowText));

  DragBy(s, -3);
  EXPECT_EQ(s.GetVal(), 103);
  EXPECT_EQ(t.Changes, 1);
  EXPECT_EQ(Platform::GetCursorPos(), s.DragAnchor());
  DragBy(s, 5);
  EXPECT_EQ(s.GetVal(), 98);
  EXPECT_EQ(t.Changes, 2);
  DragBy(s, 0);  // no movement, no change
  EXPECT_EQ(t.Changes, 2);
  DragBy(s, -500);  // clamped at the top
  EXPECT_EQ(s.GetVal(), 127);
  EXPECT_EQ(t.Changes, 3);
  DragBy(s, -4);  // already at the top: nothing fires
  EXPECT_EQ(t.Changes, 3);

  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(s.IsTracking());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(s.palette().color(QPalette::WindowText), before.color(QPalette::WindowText));
  EXPECT_EQ(s.autoFillBackground(), filledBefore);
  const QPoint rest = Platform::GetCursorPos() + QPoint(0, -6);
  Platform::SetCursorPos(rest);
  SendMove(s);
  EXPECT_EQ(s.GetVal(), 127);
  EXPECT_EQ(Platform::GetCursorPos(), rest);  // no drag: the pointer is left alone
}

// A pointer the test moves as the user's hand does. The program's requests to move it are
// followed or, as some window systems do, refused.
class TTestPointer final : public Platform::IPointer {
 public:
  explicit TTestPointer(bool FollowsRequests) : Follows(FollowsRequests) { Platform::SetPointer(this); }
  ~TTestPointer() override { Platform::SetPointer(nullptr); }
  QPoint Pos() override { return At; }
  void SetPos(const QPoint& P) override {
    if (Follows) At = P;
  }
  QPoint At;
  bool Follows;
};

TEST_F(TextSliderTest, DragStepsOnePerPixelWhetherOrNotThePointerCanBeMoved) {
  for (const bool follows : {true, false}) {
    SCOPED_TRACE(follows ? "pointer moves" : "pointer stays");
    TShownSlider t;
    TTextSlider& s = *t.Slider;
    s.SetVal(50);
    TTestPointer pointer(follows);
    pointer.At = s.mapToGlobal(QPoint(5, 5));
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(s.IsTracking());
    EXPECT_EQ(pointer.At, follows ? s.DragAnchor() : s.mapToGlobal(QPoint(5, 5)));
    // The hand moves up 3 pixels, then 2 more, then down 4, one event each.
    const std::pair<int, int32_t> steps[] = {{-3, 53}, {-2, 55}, {4, 51}, {0, 51}};  // dy, value
    for (const auto& [dy, want] : steps) {
      pointer.At += QPoint(0, dy);
      SendMove(s);
      EXPECT_EQ(s.GetVal(), want) << dy;
    }
    EXPECT_EQ(t.Changes, 3);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(5, 5));
  }
}

TEST_F(TextSliderTest, ADoubleClickStartsADragAndTheReleaseRestoresTheLook) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  s.setAutoFillBackground(false);  // a transparent label
  const QColor text = s.palette().color(QPalette::WindowText);
  // Both ways a double click reaches a widget: its second press as a double-click event alone,
  // or a press followed by the double-click event.
  const std::function<void()> secondPresses[] = {
      [&] { QTest::mouseDClick(&s, Qt::LeftButton); },
      [&] {
        QTest::mouseClick(&s, Qt::LeftButton);
        QTest::mousePress(&s, Qt::LeftButton);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), s.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s, &dbl);
      },
  };
  for (const auto& secondPress : secondPresses) {
    s.SetVal(10);
    secondPress();
    ASSERT_TRUE(s.IsTracking());
    DragBy(s, -4);
    EXPECT_EQ(s.GetVal(), 14);
    QTest::mouseRelease(&s, Qt::LeftButton);
    EXPECT_FALSE(s.IsTracking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(s.palette().color(QPalette::WindowText), text);
    EXPECT_FALSE(s.autoFillBackground());
  }
}

TEST_F(TextSliderTest, MovementDuringAChangeHandlerWaitsForTheNextEvent) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  s.SetVal(50);
  bool nested = false;
  s.OnValueChanged = [&](TTextSlider*) {
    ++t.Changes;
    if (nested) return;
    nested = true;
    DragBy(s, -2);  // arrives while the first step is being applied
  };
  QTest::mousePress(&s, Qt::LeftButton);
  DragBy(s, -3);
  EXPECT_EQ(s.GetVal(), 53);
  EXPECT_EQ(t.Changes, 1);
  DragBy(s, 0);
  EXPECT_EQ(s.GetVal(), 55);
  EXPECT_EQ(t.Changes, 2);
  QTest::mouseRelease(&s, Qt::LeftButton);
}

TEST_F(TextSliderTest, ResizingEndsADragAndReleaseStillRestoresTheDisplay) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  const QColor text = s.palette().color(QPalette::WindowText);
  QTest::mousePress(&s, Qt::LeftButton);
  s.SetTheWidth(40);
  EXPECT_FALSE(s.IsTracking());
  DragBy(s, -3);
  EXPECT_EQ(s.GetVal(), 100);
  QTest::mouseRelease(&s, Qt::LeftButton);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(s.palette().color(QPalette::WindowText), text);
}

TEST_F(TextSliderTest, DisabledSliderIgnoresPresses) {
  TShownSlider t;
  t.Slider->setEnabled(false);
  QTest::mousePress(t.Slider, Qt::LeftButton);
  EXPECT_FALSE(t.Slider->IsTracking());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseRelease(t.Slider, Qt::LeftButton);
}

TEST_F(TextSliderTest, RightClickOpensTheBoxAndAcceptsATypedValue) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  s.SetMin(-100);
  s.SetMax(100);
  s.SetVal(12);
  WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
    EXPECT_EQ(dlg->windowTitle(), QString("(-100 to 100)"));
    EXPECT_EQ(dlg->Edit1->text(), QString("12"));
    EXPECT_EQ(dlg->Edit1->selectedText(), QString("12"));
    EXPECT_FALSE(dlg->HelpBitBtn->isVisible());
    EXPECT_EQ(dlg->width(), 148);
    EXPECT_EQ(dlg->height(), 41);
    EXPECT_TRUE(dlg->OKBitBtn->text().isEmpty());
    EXPECT_FALSE(dlg->OKBitBtn->icon().isNull());
    EXPECT_TRUE(dlg->OKBitBtn->isDefault());
    // Its frame centred on the slider.
    const QPoint c = s.mapToGlobal(QPoint(s.width() / 2, s.height() / 2));
    const auto CentredOnTheSlider = [&](QSize Frame) {
      return QPoint(c.x() - Frame.width() / 2, c.y() - Frame.height() / 2);
    };
    const QRect frame = FrameOnceAt(*dlg, CentredOnTheSlider);
    ASSERT_FALSE(frame.isEmpty()) << "the window system never framed the box";
    EXPECT_EQ(frame.topLeft(), CentredOnTheSlider(frame.size()));
    QTest::keyClicks(dlg->Edit1, "50");
    QTest::keyClick(dlg->Edit1, Qt::Key_Return);  // Enter presses OK
  });
  QTest::mouseClick(&s, Qt::RightButton);
  EXPECT_TRUE(BoxSeen);
  EXPECT_EQ(s.GetVal(), 50);
  EXPECT_EQ(s.text(), QString("50"));
  EXPECT_EQ(t.Changes, 1);
  EXPECT_EQ(TextSliderEditDlg, nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(TextSliderTest, CancelEscAndTheCloseBoxKeepTheOldValue) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  s.SetVal(20);
  const std::function<void(TTextSliderEditDlg*)> endings[] = {
      [](TTextSliderEditDlg* d) { QTest::mouseClick(d->CancelBitBtn, Qt::LeftButton); },
      [](TTextSliderEditDlg* d) { QTest::keyClick(d->Edit1, Qt::Key_Escape); },
      [](TTextSliderEditDlg* d) { d->close(); },
  };
  for (const auto& end : endings) {
    WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
      QTest::keyClicks(dlg->Edit1, "77");
      end(dlg);
    });
    QTest::mouseClick(&s, Qt::RightButton);
    EXPECT_EQ(s.GetVal(), 20);
  }
  EXPECT_EQ(t.Changes, 0);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(TextSliderTest, RightClickDuringADragEndsTheDragFirst) {
  TShownSlider t;
  TTextSlider& s = *t.Slider;
  const QColor text = s.palette().color(QPalette::WindowText);
  QTest::mousePress(&s, Qt::LeftButton);
  DragBy(s, -2);
  EXPECT_EQ(s.GetVal(), 102);
  WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
    EXPECT_FALSE(s.IsTracking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // only the box's own cursors, no drag arrow
    dlg->CancelBitBtnClick();
  });
  QTest::mousePress(&s, Qt::RightButton);
  QTest::mouseRelease(&s, Qt::RightButton);
  EXPECT_TRUE(BoxSeen);
  EXPECT_FALSE(s.IsTracking());
  EXPECT_EQ(s.palette().color(QPalette::WindowText), text);
  DragBy(s, -3);  // the left button's release went to the box: no drag continues
  EXPECT_EQ(s.GetVal(), 102);
  QTest::mouseRelease(&s, Qt::LeftButton);
  EXPECT_EQ(s.palette().color(QPalette::WindowText), text);  // not swapped a second time
}

TEST_F(TextSliderTest, TypedTextIsValidatedBeforeTheBoxCloses) {
  QWidget owner;
  owner.setGeometry(300, 250, 100, 50);
  owner.show();
  struct Case {
    QString Typed;
    const char* WantMessage;  // null: accepted
    int32_t WantVal;
  };
  const char* invalid = "An invalid character was typed.";
  const char* outOfRange = "Number is out of range. The number should be between -100 and 100.";
  const Case cases[] = {
      {"50", nullptr, 50},
      {"-7", nullptr, -7},
      {"  42\t", nullptr, 42},  // blanks and control characters trimmed at both ends
      {"-0", nullptr, 0},
      {"100", nullptr, 100},
      {"-100", nullptr, -100},
      {"150", outOfRange, 3},
      {"-101", outOfRange, 3},
      {"99999999999", invalid, 3},  // beyond 32 bits: the conversion fails
      {"5a", invalid, 3},
      {"1-2", invalid, 3},
      {"", invalid, 3},
      {"   ", invalid, 3},
      {"-", invalid, 3},
      {"1 2", invalid, 3},
      {"+5", invalid, 3},
      {"0x10", invalid, 3},
  };
  for (const Case& c : cases) {
    Boxes.Shown.clear();
    Boxes.Beeps = 0;
    bool stayedOpen = false;
    QString selectedAfter;
    WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
      dlg->Edit1->setText(c.Typed);
      QTest::mouseClick(dlg->OKBitBtn, Qt::LeftButton);
      stayedOpen = dlg->isVisible();
      selectedAfter = dlg->Edit1->selectedText();
      if (stayedOpen) QTest::mouseClick(dlg->CancelBitBtn, Qt::LeftButton);
    });
    const int32_t v = RunTheSliderEditDlg(&owner, 0, 3, -100, 100, "(-100 to 100)");
    const std::string what = c.Typed.toStdString();
    EXPECT_EQ(v, c.WantVal) << what;
    if (c.WantMessage) {
      EXPECT_TRUE(stayedOpen) << what;
      ASSERT_EQ(Boxes.Shown.size(), 1u) << what;
      EXPECT_EQ(Boxes.Shown[0].Text, c.WantMessage) << what;
      EXPECT_EQ(Boxes.Shown[0].Caption, "Data Entry Error") << what;
      EXPECT_EQ(Boxes.Beeps, 1) << what;
      EXPECT_EQ(selectedAfter, c.Typed) << what;
    } else {
      EXPECT_FALSE(stayedOpen) << what;
      EXPECT_TRUE(Boxes.Shown.empty()) << what;
      EXPECT_EQ(Boxes.Beeps, 0) << what;
    }
  }
}

TEST_F(TextSliderTest, AfterARefusedOkTheCloseBoxClosesWithoutAnotherCheck) {
  QWidget owner;
  owner.show();
  WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
    QTest::keyClicks(dlg->Edit1, "abc");
    QTest::mouseClick(dlg->OKBitBtn, Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
  });
  EXPECT_EQ(RunTheSliderEditDlg(&owner, 0, 9, 0, 127, "(0 to 127)"), 9);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(TextSliderTest, BoxFrameStaysFourPixelsInsideTheScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const QRect owners[] = {QRect(0, 0, 20, 10), QRect(screen.width() - 20, screen.height() - 10, 20, 10)};
  for (const QRect& ownerRect : owners) {
    QWidget owner;
    owner.setGeometry(ownerRect);
    owner.show();
    ASSERT_TRUE(WaitUntilFramed(owner));
    // At the top-left corner the frame's top-left is 4 pixels in; at the bottom-right corner its
    // bottom-right is.
    const auto FourInside = [&](QSize Frame) {
      return ownerRect.x() == 0 ? QPoint(4, 4)
                                : QPoint(screen.width() - 4 - Frame.width(), screen.height() - 4 - Frame.height());
    };
    QRect frame;
    QSize inner;
    WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
      frame = FrameOnceAt(*dlg, FourInside);
      inner = dlg->size();
      dlg->CancelBitBtnClick();
    });
    RunTheSliderEditDlg(&owner, 0, 1, 0, 10, "(0 to 10)");
    ASSERT_FALSE(frame.isEmpty()) << "the window system never framed the box";
    EXPECT_EQ(inner, QSize(148, 41));
    EXPECT_EQ(frame.topLeft(), FourInside(frame.size()));
  }
}

// Minimised, the box leaves its owner blocked and the program looking hung, until the owner is
// activated: by the window manager under X11 (Qt passes the owner's focus on to the box, where a
// minimised box ignores it), as the platform reports it elsewhere. Under openbox the owner is
// minimised with the box; a desktop that leaves it on the screen gives it the focus on a click.
TEST_F(TextSliderTest, AMinimisedBoxComesBackWhenItsOwnerIsActivated) {
  TShownSlider t;
  bool Minimised = false, Back = false;
  WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
    ASSERT_TRUE(WaitUntilFramed(*dlg));
    dlg->showMinimized();
    Minimised = QTest::qWaitFor([&] { return dlg->isMinimized(); });
    if (OnX11())
      X11FocusInAsWindowManager(t.Window);
    else
      t.Window.activateWindow();
    Back = QTest::qWaitFor([&] { return !dlg->isMinimized() && dlg->windowHandle()->isExposed(); }, 5000);
    dlg->CancelBitBtnClick();
  });
  QTest::mouseClick(t.Slider, Qt::RightButton);
  EXPECT_TRUE(BoxSeen);
  EXPECT_TRUE(Minimised);
  EXPECT_TRUE(Back);
  EXPECT_EQ(TextSliderEditDlg, nullptr);
}

TEST_F(TextSliderTest, EnterPressesTheFocusedButtonAndOkWhileNoOtherButtonHasTheFocus) {
  QWidget owner;
  owner.show();
  struct Case {
    const char* Focus;  // the control that has the focus when Enter is pressed
    int32_t Want;
  };
  const Case cases[] = {{"Edit1", 50}, {"OKBitBtn", 50}, {"CancelBitBtn", 9}};
  for (const Case& c : cases) {
    WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
      dlg->Edit1->setText("50");
      auto* focus = dlg->findChild<QWidget*>(c.Focus);
      ASSERT_NE(focus, nullptr);
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_Return);
      EXPECT_FALSE(dlg->isVisible()) << c.Focus;
    });
    EXPECT_EQ(RunTheSliderEditDlg(&owner, 0, 9, 0, 127, "(0 to 127)"), c.Want) << c.Focus;
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(TextSliderTest, AHelpContextKeepsTheHelpButton) {
  QWidget owner;
  owner.show();
  WhenBoxOpens([&](TTextSliderEditDlg* dlg) {
    EXPECT_TRUE(dlg->HelpBitBtn->isVisible());
    EXPECT_EQ(dlg->width(), 187);
    EXPECT_EQ(dlg->HelpBitBtn->focusPolicy() & Qt::TabFocus, 0);
    dlg->CancelBitBtnClick();
  });
  EXPECT_EQ(RunTheSliderEditDlg(&owner, 7, 5, 0, 10, "(0 to 10)"), 5);
}

}  // namespace
