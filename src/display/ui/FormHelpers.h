#pragma once
// Helpers that the program's windows share: the mark of a control whose function the program
// does not offer, and the rule by which a window fits itself to its controls.

#include <string>

class QAction;
class QWidget;

// The tooltip of a control whose function the program does not offer.
inline constexpr const char* UnofferedControlTip = "The program does not offer this function.";
// Such a control keeps its name and place, is disabled and says so in its tooltip (a menu
// item's menu shows the tooltips of its items).
void DisableUnofferedControl(QWidget* control);
void DisableUnofferedControl(QAction* item);

// The notice of a command whose function is not offered yet: "<caption>: not available yet"
// (the caption without its accelerator "&"); only the 3D window still answers with it.
std::string NotAvailableText(const std::string& caption);
void NotAvailableYet(const std::string& caption);

// A window fits itself to its controls: when its client area reaches more than 2 pixels
// beyond `right` (or `bottom`, in client pixels), it is made smaller so that the client area
// ends 2 pixels beyond it. It is never made larger by this rule.
void ShrinkClientTo(QWidget* form, int right, int bottom);
// The same for the right and bottom edges of one control of the window.
void FitFormToControl(QWidget* form, const QWidget* control);
