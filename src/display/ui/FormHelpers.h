#pragma once
// Helpers that the program's windows share: the notice of a command that is not offered yet,
// and the rule by which a window fits itself to its controls.

#include <string>

class QWidget;

// The text of the notice of a command whose function the program does not offer yet:
// "<caption>: not available yet" (the caption without its accelerator "&").
std::string NotAvailableText(const std::string& caption);
// Shows that notice.
void NotAvailableYet(const std::string& caption);

// The tooltip of a control whose function the program does not offer.
inline constexpr const char* UnofferedFunctionText = "The program does not offer this function.";
// A control the program keeps (with its name and caption) although it offers no function for
// it: shown disabled, with UnofferedFunctionText as its tooltip.
void DisableUnofferedControl(QWidget* control);

// A window fits itself to its controls: when its client area reaches more than 2 pixels
// beyond `right` (or `bottom`, in client pixels), it is made smaller so that the client area
// ends 2 pixels beyond it. It is never made larger by this rule.
void ShrinkClientTo(QWidget* form, int right, int bottom);
// The same for the right and bottom edges of one control of the window.
void FitFormToControl(QWidget* form, const QWidget* control);
