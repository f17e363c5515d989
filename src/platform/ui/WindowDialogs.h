#pragma once
// The real message, file, colour and font dialogs (Qt widgets), installed behind the dialog
// functions of platform/ at start-up. Tests install scripted responders instead.

void InstallWindowDialogs();
