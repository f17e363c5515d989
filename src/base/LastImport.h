#pragma once
// Where the last conversion of this run wrote its outputs: the import window reads its import
// template there and the export's raw data start there when the project's ROHDATA holds none.

#include <string>

// The folder into which the last conversion of this run wrote its outputs and its import
// template MESSROH.PAR (beside the recordings); empty before the first.
inline std::string LastImportFolder;
