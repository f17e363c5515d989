#pragma once
// The real message, file, colour and font dialogs (Qt widgets), installed behind the dialog
// functions of platform/ at start-up. Tests install scripted responders instead.

#include "platform/MessageDialogs.h"

#include <string>

class QDialog;
class QWidget;

void InstallWindowDialogs();
// The real message dialog alone (InstallWindowDialogs installs it with the others).
void InstallWindowMessageDialog();

// A message that belongs to `window` (a notice of a stay-on-top window such as the line map or
// the cube view): the dialog opens over that window, parented to it, and stays on top with it,
// where a dialog of its own would open behind it. Tests' responders see the window through
// MessageDialogOwner while they answer.
MessageButton ShowMessageOver(QWidget* window, MessageKind kind, const std::string& text, MessageButtons buttons);

// A window the program opens while one of its windows that stays on top is shown (the line map,
// the cube view) opens above it: it stays on top itself until the user turns to another window
// (it is deactivated) or it hides, and then lies among the other windows again, under the
// windows that stay on top. Installed once at start-up (an application event filter).
void InstallOpeningAboveOnTopWindows();

// The window the message being shown belongs to (ShowMessageOver), else null.
QWidget* MessageDialogOwner();

// Runs the modal `dialog` (exec) and returns its result. While a window of the program that
// stays on top is shown (the cube view, the line map), the dialog opens above it: on top itself
// for as long as it runs, and transient for the active window when it has no parent, so that no
// dialog opens behind such a window with every window waiting for it. Every modal dialog of the
// program runs through here (ExecDialogFor, the file, colour, font and printer dialogs).
int ExecModalDialog(QDialog* dialog);
