#pragma once
// What the window manager of an X11 desktop says and does, for tests that run on one (the X11
// stage runs them under openbox). Off X11 there is nothing to ask: the answers are empty.
#include <qwindowdefs.h>
#include <vector>

class QWidget;

// True when the program runs on X11.
bool OnX11();

// The managed windows, bottom first, as the window manager stacks them (its
// _NET_CLIENT_LIST_STACKING); empty off X11 or when the manager keeps no such list.
std::vector<WId> X11StackingOrder();

// True when Upper stands above Lower in the window manager's stacking order; false when either
// is not in it.
bool X11StacksAbove(const QWidget& Upper, const QWidget& Lower);

// Asks the window manager to activate Window as a task bar does when its button is clicked (a
// _NET_ACTIVE_WINDOW request from a pager).
void X11ActivateAsTaskBar(const QWidget& Window);

// Asks the window manager to close Window as its title bar's close button does (a
// _NET_CLOSE_WINDOW request from a pager).
void X11CloseAsTitleBarButton(const QWidget& Window);

// Asks the window manager to minimise Window as QWidget::showMinimized does on X11 (a
// WM_CHANGE_STATE request for the iconic state; a client cannot set _NET_WM_STATE_HIDDEN on
// itself), which is also what a title bar's minimise button does.
void X11MinimiseAsShowMinimized(const QWidget& Window);

// The window Window is transient for (its WM_TRANSIENT_FOR), as the window system was told; 0
// when it names none.
WId X11TransientFor(const QWidget& Window);

// True when the window manager has minimised Window (its WM_STATE is iconic).
bool X11Iconic(const QWidget& Window);

// True when Window is on the screen as the window manager shows it: mapped, with every window
// around it, and not hidden (no _NET_WM_STATE_HIDDEN).
bool X11ShownNormally(const QWidget& Window);

// Tells Window it has the input focus, as the X server does when the window manager gives the
// window the focus (a click on it, or on its task-bar button, does that on most desktops).
void X11FocusInAsWindowManager(const QWidget& Window);
