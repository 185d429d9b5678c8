#include "common/ui/MessageBoxOwner.h"

#include <QApplication>
#include <QWidget>

#include "common/ProgressSink.h"

namespace {

// W while the user can see it: a minimised window would take a box down with it.
QWidget* OnScreen(QWidget* W) { return W && W->isVisible() && !W->isMinimized() ? W : nullptr; }

}  // namespace

QWidget* MessageBoxOwner(QWidget* MainWindow) {
  // The installed progress sinks are the progress windows, unless a test put others in place.
  if (QWidget* W = OnScreen(dynamic_cast<QWidget*>(&Progress2LevelForm()))) return W;
  if (QWidget* W = OnScreen(dynamic_cast<QWidget*>(&ProgressForm()))) return W;
  if (QWidget* W = OnScreen(QApplication::activeModalWidget())) return W;
  // A minimised main window owns the box all the same; the box comes back with it.
  return MainWindow && MainWindow->isVisible() ? MainWindow : nullptr;
}
