#pragma once
// The free-ASCII pick layout: which of sixteen pick values are written, at which column place
// and with which separator, its layout file "FreeAsciiFormat.txt" and the line writer. The
// places, the column count and the separator are the program-wide values of PickFiles.h, which
// the free-ASCII pick reader uses too; the pick-saving dialog's column boxes follow
// FreeAsciiChecked.
//
// The layout file lies in the user's configuration folder (the program's folder is not
// writable); a file found there is read first, else one in the program's folder. It holds 17
// lines ending in CR LF: the separator index, then the place of each column in layout order as
// a real in the 23-character scientific form.

#include "display/PickFiles.h"

#include <array>
#include <string>

// Whether each column (layout order, FreeAsciiColumn) is chosen.
inline std::array<bool, FreeAsciiColumnKinds> FreeAsciiChecked{};
// Clicks on the column boxes renumber the places; false while the layout file is loaded.
inline bool FreeAsciiRenumber = true;

// The columns in the order in which renumbering and loading visit them.
extern const std::array<FreeAsciiColumn, FreeAsciiColumnKinds> FreeAsciiRenumberOrder;

// A checked column without a place is appended at the end; an unchecked column with a place
// gives it up, and the columns behind it move up by one.
void RenumberFreeAsciiColumns();
// Places of the columns at place p or higher lowered by one.
void CloseFreeAsciiGap(int p);
// Nothing chosen, every place 0, count 0.
void ResetFreeAsciiLayout();

// The layout file the program writes (in the user's configuration folder).
std::string FreeAsciiLayoutFileName();
// Writes the layout file; false when it cannot be written (an older file then stays).
bool SaveFreeAsciiLayout();
// LoadFreeAsciiLayout (PickFiles.h) reads it: the layout is reset first; a missing file leaves
// it reset without a message. A file with two columns at one place is refused with a message
// naming the file, and the layout stays reset.

// The text of one pick (without line end): for each place 1..FreeAsciiColumnCount the value of
// every column at that place, the separator between places. Trace numbers and pick codes are
// integers in 6 characters, the file name as given, every other value the standard field.
std::string FreeAsciiPickLine(const PickRecord& P, float ProfileConstant, float Velocity, const std::string& FileName);

// The separator character of FreeAsciiSeparatorIndex: tab, blank or comma.
char FreeAsciiSeparator();
