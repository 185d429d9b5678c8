#pragma once
// A modal window the user minimised is out of sight, while the window it blocks takes no input:
// the program looks hung. It comes back when the blocked window is activated, which is what
// clicking it or its task-bar button does.
class QWidget;

namespace Platform {

// From now until Modal is destroyed, Modal, when minimised, is shown again whenever Owner's
// window is activated: as Qt reports it, and on X11 also when the window system gives that window
// the input focus, which Qt passes on to the modal window, where a minimised one ignores it.
void BringBackWhenOwnerActivated(QWidget& Modal, const QWidget* Owner);

}  // namespace Platform
