#pragma once
// The program's folder of temporary files: the disk bitmaps of the plots ("dummy.bmp",
// "dummy" + slot + ".bmp") and the palette file the palette editor writes. One setting for
// all of them; by default a folder of the running program's own ("QuodaxVezoRore-" and a
// unique suffix) in the system's temporary location, removed when the program ends.

#include <string>

// The folder as set (tests and the settings may point it elsewhere); empty means the default.
inline std::string TempFileDirectory;

// The folder in use, without a trailing "/": TempFileDirectory, or the default, which is then
// stored in TempFileDirectory. The folder is created when it does not exist.
std::string TempFileFolder();
