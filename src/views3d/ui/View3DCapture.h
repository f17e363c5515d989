#pragma once
// The 3D window's capture: what it shows as one picture to the clipboard, an image file or
// the movie recording (Capture3DViewFrame); the movie-record window (ToggleMovieWindow) and
// the window magnifier (ToggleWindowMagnifier). The movie pictures go to the movie recorder
// (output/ui/CreateMPEGFile.h), for which the window is a frame source while createMPEGfile1
// is checked.

#include <functional>
#include <string>

class QObject;
class QWidget;
class TQdx3DAnalysis;

// The text question of the clipboard scale (tests replace it): true when confirmed.
inline std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)> View3DTextQuery;

// Senders: SpeedButton0 and CopyToClipboard1 (clipboard), CopyToFile1 (image file),
// Image1ToClipboard1 (window 1 as it is), createMPEGfile1 (a movie picture); others nothing.
void Capture3DViewFrame(TQdx3DAnalysis& Window, QObject* Sender);
void ToggleMovieWindow(TQdx3DAnalysis& Window, QObject* Sender);
void ToggleWindowMagnifier(TQdx3DAnalysis& Window, QObject* Sender);
