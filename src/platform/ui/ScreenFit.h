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

// True for a window of a kind the user works in and that is fitted (not a menu, tip or splash
// screen).
bool FitsScreens(const QWidget* window);

// Fits `window` (a top-level window) into `available` (a screen's free area, in global
// coordinates); true when something changed. The window's frame is what the window system
// reports; before the window is decorated, the frame it had when it was last shown, else the frame
// of another window of the program that is decorated, or else FrameAllowance. Until then the window's client area is placed so that this frame fits.
bool FitWindowToArea(QWidget* window, const QRect& available);

// Moves `window` so that its frame (as above) lies in `available`, without changing its size; true
// when it moved.
bool PlaceWindowInArea(QWidget* window, const QRect& available);

// Sizes the shown `window` to what its fields ask for (as adjustSize does), no larger than the free
// area of its screen, and fits it there: where the fit has put its content in a scroll area, the
// window takes the size of that content, and only what does not fit the screen scrolls.
void AdjustWindowToContent(QWidget* window);

// A panel of a window with this property set (true) stays in view when the window's content must
// scroll: it leaves the content for a place below the scroll area (the window's buttons).
inline constexpr const char* ScreenFitKeepInView = "ScreenFitKeepInView";

// The frame assumed around a window that the window system has not framed yet: borders and a
// title bar.
inline constexpr QMargins FrameAllowance{8, 32, 8, 8};

// The frame of `window` (the window system's, else its estimate as above).
QMargins WindowFrameMargins(const QWidget* window);
