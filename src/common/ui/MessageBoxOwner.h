#pragma once
// The window a message box or question belongs to, so that it stands above it: a box shown while
// a progress window is up, which stays above every other window, would sit under it and unseen.
class QWidget;

// The progress window on the screen, else the modal window in front (a dialog that checks what
// was typed into it), else MainWindow while it shows, minimised or not; null when none of them
// shows.
QWidget* MessageBoxOwner(QWidget* MainWindow);
