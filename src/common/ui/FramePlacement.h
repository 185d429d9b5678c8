#pragma once
// Placing a window by its frame. The window system's frame (title bar and border) is part of a
// window's size on the screen, so it is the frame that is centred and kept inside the screen.
// Where the window system tells a window's frame only once it has been shown (X11 under a window
// manager), the frame of a window of the same kind seen before, or of a shown window of the
// program, stands in for it until the window's own frame is known.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The frame's margins around Window as the window system reports them: its own where they are
// known, else those seen on a window of the same kind (fixed-size or sizable), else those of
// Near's window, of the active window or of any shown window, else none.
QMargins FrameMarginsOf(const QWidget& Window, const QWidget* Near);

// The top-left of a frame of FrameSize centred on Centre (halves rounded toward zero), moved in
// where it would come closer than 4 pixels to an edge of Screen, the screen's rectangle in the
// desktop's coordinates (a screen beside or above another does not start at 0, 0).
QPoint CentredFrameTopLeft(QPoint Centre, QSize FrameSize, const QRect& Screen);

// The middle of R, halves rounded toward its top-left.
QPoint CentreOf(const QRect& R);

// Moves Window so its frame is centred on Centre and at least 4 pixels inside the screen holding
// Centre (else Near's screen, else the primary one); with no screen at all it stays where it is.
// Where Window's own frame is not known yet, its frame is moved once more when it is first
// painted, should its own frame differ from the one that stood in for it.
void PlaceFrameCentredOn(QWidget& Window, QPoint Centre, const QWidget* Near);
