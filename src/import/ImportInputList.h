#pragma once
// The input list of a conversion: which foreign files the conversion driver reads, in which
// order. The user chooses files in the import window; by the conversion sequence the choice
// is the data files themselves, a list file ("*.lst", one name per line), a geometry file
// list (one geometry line per file) or a multicomponent file (one angle line per file). The
// names are kept without folder in ChosenInputFileNames (at most MaxImportInputFiles names of
// at most ForeignNameLength characters); the folder is ImportSourceDirectory.

#include <string>
#include <vector>

// Fills ChosenInputFileNames and ChosenInputFileCount from the chosen files (full names,
// the first one decides the kind by the conversion sequence and its extension). True when
// the conversion can go on; false when the list ended it (its message was shown, or nothing
// was chosen). Sets ImportFailed for a multicomponent file that names missing data files.
bool FillImportInputList(const std::vector<std::string>& chosenFiles);

// The chosen data files themselves, as full names: sorted alphabetically without regard to
// case; when their names differ in length the user is asked whether to sort them by length
// first ("L1, L2, L10" rather than "L1, L10, L2").
std::vector<std::string> SortChosenFiles(std::vector<std::string> paths);
