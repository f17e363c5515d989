#pragma once
// Shows a finished import output in the main window: the plot of ImportDataFilePath is
// prepared in the import's file slot (ImportTargetSlot), and when the main window has installed
// its viewer, the viewer is told the info line (the file with its trace and sample counts) and
// loads the file through the window's load road. Refused: the file cannot be plotted (the
// message was shown).

#include <functional>
#include <string>

void ShowImportedOutput(bool& Refused);

// What the main window does with a finished import output: show infoText on its info line and
// load the file of the import's slot. Installed by the main window at start-up; empty when
// there is no main window (the conversion then only prepares the plot).
using ImportedOutputViewer = std::function<void(const std::string& infoText)>;
void SetImportedOutputViewer(ImportedOutputViewer viewer);
