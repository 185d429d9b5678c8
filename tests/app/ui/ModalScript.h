#pragma once
// Runs a script on the next modal dialog of type TDlg once it is open (a dialog opened by the
// code under test blocks the test until it closes). A dialog the script leaves open is rejected,
// so a faulty test fails instead of hanging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <functional>
#include <memory>

#include "support/ui/WindowFrame.h"

template <typename TDlg>
class TModalScript {
 public:
  explicit TModalScript(std::function<void(TDlg&)> Script) : Script(std::move(Script)) {
    Timer.setInterval(5);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      auto* Dlg = dynamic_cast<TDlg*>(QApplication::activeModalWidget());
      if (!Dlg || !Dlg->isVisible()) return;
      Timer.stop();
      ++Runs;
      this->Script(*Dlg);
      if (Dlg->isVisible()) {
        ADD_FAILURE() << "the script left the dialog open";
        Dlg->reject();
      }
    });
    Timer.start();
  }
  // How often the script ran: 1 once the dialog was opened and closed.
  int Runs = 0;

 private:
  std::function<void(TDlg&)> Script;
  QTimer Timer;
};

// Opens the next dialog of type TDlg with Open and returns its frame once the window system has
// framed it and the frame has come to Want(its size) (see FrameOnceAt); the dialog is then
// rejected. Empty when no dialog or no frame came.
template <typename TDlg>
QRect FrameOfDialogOpenedBy(const std::function<void()>& Open, const std::function<QPoint(QSize)>& Want) {
  QRect Frame;
  TModalScript<TDlg> Script([&](TDlg& D) {
    Frame = FrameOnceAt(D, Want);
    D.reject();
  });
  Open();
  return Frame;
}

// Opens the next dialog of type TDlg with Open twice, so shown the first time and again, and
// expects its frame centred on the primary screen each time.
template <typename TDlg>
void ExpectFrameCentredOnTheScreen(const std::function<void()>& Open) {
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  const auto Centred = [&](QSize Frame) { return CentredOn(Screen, Frame); };
  for (int Showing = 1; Showing <= 2; ++Showing) {
    const QRect Frame = FrameOfDialogOpenedBy<TDlg>(Open, Centred);
    ASSERT_FALSE(Frame.isEmpty()) << "no framed dialog on showing " << Showing;
    EXPECT_EQ(Frame.topLeft(), Centred(Frame.size())) << Showing;
  }
}
