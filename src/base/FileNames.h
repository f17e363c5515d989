#pragma once
// File names and paths shared by the import, the processing steps, the pick and export code
// and the main window: extensions, the file name and directory of a path, the split of a
// data-file path into project directory and subdirectory, a test that a file can be opened,
// the free-disk-space test and the deletion of a data file with its header file.
// Names are compared upper-cased ("a".."z" only). Stored names may use "\" (written on the
// original system) or "/"; both count as separators.

#include <cstdint>
#include <string>

// The characters after the last "." of the file name, upper-cased; empty when there is no
// "." or when that part is longer than 3 characters.
std::string ExtractUpperExtension(const std::string& name);
// The extension is two digits followed by "T" (processed data files: ".03T").
bool IsNumberedDataExtension(const std::string& name);
// For the raw-data subdirectory "\rohdata\" (or "/rohdata/"): the extension is "DAT";
// for any other subdirectory: IsNumberedDataExtension.
bool IsDataFileForSubdir(const std::string& name, const std::string& subdir);
// Removes the extension found by ExtractUpperExtension with its "."; otherwise unchanged.
void RemoveExtension(std::string& name);
// Removes every "_" at the end (automatic import names are filled up with underscores).
void TrimTrailingUnderscores(std::string& text);
// The part after the last separator (the whole path when there is none), upper-cased.
std::string ExtractUpperFileName(const std::string& path);
// The path up to its last separator, with it when withSeparator is true.
std::string ExtractDirectory(const std::string& path, bool withSeparator);
// The project of a working directory: the folder above it when it is a ROHDATA or PROCDATA
// folder (any letter case; a load makes the loaded file's folder the working directory),
// else the folder itself.
std::string ProjectFolderOf(const std::string& directory);
// The project of a data file, the one folder in which its import, processing, export and picks
// work: ProjectFolderOf its folder (for /survey/LINE.DAT and /survey/PROCDATA/LINE.01T both
// /survey).
std::string ProjectFolderOfFile(const std::string& dataFile);
// For drive/project directory/subdirectory/file name: projectDir := the path before the
// separator that precedes the subdirectory, subdir := the subdirectory upper-cased. An empty
// path gives an empty subdir and leaves projectDir unchanged.
void SplitDataPath(const std::string& path, std::string& projectDir, std::string& subdir);
// True when the file (a name differing only in letter case counts) can be opened for reading.
// Leaves no pending I/O result.
bool FileCanBeOpened(const std::string& name);
// False, after the error "not enough space on disk for file " + fileName, when check is on
// and the free space of the file system that will hold fileName is less than needed bytes.
// Callers pass the "check disk space" setting (CheckDiskSpaceSetting).
bool EnoughDiskSpace(const std::string& fileName, std::int64_t needed, bool check);
// The header file name of a data file: when the second-to-last character is "A" or "a" the
// last three characters become "PAR", otherwise the last character becomes "R".
std::string DataFilePairRule(const std::string& dataFileName);
// What a window says after writing the data-file pair dataFile (its header by
// DataFilePairRule) with `traces` traces into a folder of a project: "12 traces written to
// ROHDATA as LINE2D.DAT, with its header LINE2D.PAR (<full path>) - open it with File > Load";
// with 0 traces "0 traces written to ROHDATA as ... (<full path>): the file holds no trace".
std::string WrittenPairText(const std::string& dataFile, int traces);
// Erases the data file and its header file; failures are ignored, nothing is reported and no
// I/O result is left pending.
void DeleteDataFilePair(const std::string& dataName);
