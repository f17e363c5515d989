#pragma once
// The real message, file, colour and font dialogs (Qt widgets), installed behind the dialog
// functions of platform/ at start-up. Tests install scripted responders instead.

#include "platform/MessageDialogs.h"

#include <string>

class QWidget;

void InstallWindowDialogs();
// The real message dialog alone (InstallWindowDialogs installs it with the others).
void InstallWindowMessageDialog();

// A message that belongs to `window` (a notice of a stay-on-top window such as the line map or
// the cube view): the dialog opens over that window, parented to it, and stays on top with it,
// where a dialog of its own would open behind it. Tests' responders see the window through
// MessageDialogOwner while they answer.
MessageButton ShowMessageOver(QWidget* window, MessageKind kind, const std::string& text, MessageButtons buttons);

// The window the message being shown belongs to (ShowMessageOver), else null.
QWidget* MessageDialogOwner();
