#pragma once
// Placing a window by its frame. The window system's frame (title bar and border) is part of a
// window's size on the screen, so it is the frame that is centred and kept inside the screen.
// Where the window system tells a window's frame only once it has been shown, the frame of a
// window of the program that has been shown stands in for it (they share one frame style).
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The frame's margins around Window as the window system reports them: its own where they are
// known (some systems tell them only once a window has been shown), else those of Near's window,
// else those of the active window, else none.
QMargins FrameMarginsOf(const QWidget& Window, const QWidget* Near);

// The top-left of a frame of FrameSize centred on Centre (halves rounded toward zero), moved in
// where it would come closer than 4 pixels to an edge of Screen, the screen's rectangle in the
// desktop's coordinates (a screen beside or above another does not start at 0, 0).
QPoint CentredFrameTopLeft(QPoint Centre, QSize FrameSize, const QRect& Screen);

// The middle of R, halves rounded toward its top-left.
QPoint CentreOf(const QRect& R);

// Moves Window so its frame is centred on Centre and at least 4 pixels inside the screen holding
// Centre (else Near's screen, else the primary one); with no screen at all it stays where it is.
void PlaceFrameCentredOn(QWidget& Window, QPoint Centre, const QWidget* Near);
