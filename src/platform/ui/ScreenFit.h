#pragma once
// Every window and dialog of the program fits the screen it opens on, title bar included: a
// window larger than the screen's free area (a laptop's 1366 x 768 or 1280 x 800) is made as
// large as that area, its content in a scroll area when it cannot shrink that far, and moved so
// that its frame lies on the screen. A window that fits keeps its size, layout and place; larger
// screens keep the program's layout unchanged.

#include <QMargins>
#include <QRect>

class QWidget;

// Fits every top-level window of the program as it is shown or grows (an application event
// filter; once at start-up).
void InstallScreenFitting();

// Fits `window` (a top-level window) into `available` (a screen's free area, in global
// coordinates); true when something changed. The window's frame is what the window system
// reports, or FrameAllowance while it has reported none (before the window is decorated).
bool FitWindowToArea(QWidget* window, const QRect& available);

// The frame assumed around a window that the window system has not framed yet: borders and a
// title bar.
inline constexpr QMargins FrameAllowance{8, 32, 8, 8};

// The frame of `window` (the window system's, else FrameAllowance).
QMargins WindowFrameMargins(const QWidget* window);
