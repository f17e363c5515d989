#pragma once
// Helpers that the program's windows share: the mark of a control whose function the program
// does not offer, the rule by which a window fits itself to its controls, what a window
// says after writing a data-file pair, and the refusal of a typed choice that is none of a list.

#include <string>

class QAction;
class QComboBox;
class QLabel;
class QWidget;

// The tooltip of a control whose function the program does not offer.
inline constexpr const char* UnofferedFunctionText = "The program does not offer this function.";
// A control the program keeps (with its name and caption) although it offers no function for
// it: shown disabled, with UnofferedFunctionText as its tooltip (a menu item's menu shows the
// tooltips of its items).
void DisableUnofferedControl(QWidget* control);
void DisableUnofferedControl(QAction* item);

// A window fits itself to its controls: when its client area reaches more than 2 pixels
// beyond `right` (or `bottom`, in client pixels), it is made smaller so that the client area
// ends 2 pixels beyond it. It is never made larger by this rule.
void ShrinkClientTo(QWidget* form, int right, int bottom);
// The same for the right and bottom edges of one control of the window.
void FitFormToControl(QWidget* form, const QWidget* control);

// A word-wrapped label keeps the height of the lines its text wraps to at its width, whatever
// its width becomes: a layout short of room squeezes other controls, never its lines into
// those of its neighbours. Called again after the label's text changed, it fits the new text.
void KeepWrappedLabelHeight(QLabel* label);

// After `window` wrote the data-file pair dataFile with `traces` traces: WrittenPairText over
// the window (information), or, with 0 traces, a warning that adds `emptyCause`.
void ReportWrittenPair(QWidget* window, const std::string& dataFile, int traces, const std::string& emptyCause);

// An editable list box whose text selects what is done: true, after the error
// "\"TEXT\" is no WHAT - please choose one of the list", when its text is none of its items
// (a typing mistake runs nothing instead of something else).
bool RefusedUnlistedBoxText(const QComboBox* box, const std::string& what);
