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

// Tells Window it has the input focus, as the X server does when the window manager gives the
// window the focus (a click on it, or on its task-bar button, does that on most desktops).
void X11FocusInAsWindowManager(const QWidget& Window);
