#pragma once
// Shows a finished import output in the main window: the plot of ImportDataFilePath is
// prepared in the import's file slot (ImportTargetSlot), and when the main window exists its
// info line names the file with its trace and sample counts and the file is loaded through
// the window's load road. Refused: the file cannot be plotted (the message was shown).

void ShowImportedOutput(bool& Refused);
