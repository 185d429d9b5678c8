#pragma once
// The windows the program opens over another one: its dialogs, progress windows and message
// boxes. The window system keeps each with the window it opens over, and none stays out of
// sight: minimised, a dialog leaves the window it blocks taking no input, and a progress window
// leaves a long command showing nothing; either way the program looks hung.
class QWidget;

namespace Platform {

// Whether a window that comes back also takes the focus: a dialog does, since it holds the
// input; a progress window only shows again.
enum class TComeBack { Activated, InPlace };

// Readies Window for a showing over Owner's window (over none without Owner): Window becomes
// transient for that window, so the window manager keeps the two together (some minimise and
// restore them as one); it shows normally even when it was minimised as it last went out of
// sight; and from now on, minimised while it shows, it comes back whenever that window is
// activated. Neither window becomes the other's child: each is freed by whoever made it.
void ShowOver(QWidget& Window, const QWidget* Owner, TComeBack How = TComeBack::Activated);

// From now until Window is destroyed (or the next call for it names another owner), Window,
// when minimised while it shows, is shown again whenever Owner's window, or a window that one
// opens over, is activated: as Qt reports it, and on X11 also when the window system gives that
// window the input focus, which Qt passes on to a modal window, where a minimised one ignores it.
void BringBackWhenOwnerActivated(QWidget& Window, const QWidget* Owner, TComeBack How = TComeBack::Activated);

}  // namespace Platform
