#pragma once
// Names the pick-saving dialog builds: the automatic pick-file name of a data file, the object
// number in a data file's name, and the file each output format writes.

#include <string>

// The formats of the pick-saving dialog (its format list's index).
enum PickSaveFormat {
    PickSaveQuodaxWin = 0,
    PickSaveFreeAscii = 1,
    PickSaveKml = 2,
    PickSaveColumns = 3,
    PickSaveTomography2D = 4,
    PickSaveTomography3D = 5,
    PickSaveGeoTom = 6,
    PickSaveDifference = 7,
    PickSaveKs = 8,
    PickSaveKsMigration = 9,
};

// The data file's name without folder, a..z upper-cased, without its extension (a final "."
// followed by one to three characters).
std::string AutomaticPickFileName(const std::string& dataFile);
// Of the eight characters that start 11 characters before the end of the full name, those
// before the first "_" (all eight when there is none).
std::string ObjectNumberOfDataFile(const std::string& dataFile);
// The file a format writes for the name of the file-name field (its own extension removed);
// OutputPath is the folder of the pick difference and the K+S migration.
std::string PickSaveOutputFile(int format, const std::string& name, const std::string& OutputPath);
