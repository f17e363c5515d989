#pragma once
// The two text helpers that need a window: the single-line input dialog and the listing of
// a text file in a list box of the calling window.

#include <string>

class QAbstractButton;
class QListWidget;

// Shows the standard single-line input dialog with that caption and prompt, pre-filled with
// value. OK stores the edited text in value and gives true; Cancel leaves value and gives false.
bool InputQueryString(const std::string& caption, const std::string& prompt, std::string& value);

// The most items the listing puts into the list box, its header line included.
inline constexpr int TextListingItemLimit = 32760;

// Lists a text file in the list box: makes the list box and the button visible, clears the
// list, adds "output on file " + fileName and then the file's lines (at most 32759 of them;
// a longer file is noted in an information box). An unopenable file shows nothing.
void ShowTextFileInListBox(const std::string& fileName, QListWidget* listBox, QAbstractButton* button);
