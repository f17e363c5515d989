#pragma once
// The inputs the fuzzers feed to the program's readers, as plain functions: each writes the
// bytes it is given as the files of one reader (in `folder`) and runs that reader the way the
// program does. The fuzz programs (fuzz/) call them with generated inputs; an ordinary test
// calls them with every input under tests/fixtures/fuzz/ that once crashed, hung or tripped a
// sanitizer.
//
// An input of several files holds them one after another, each after the separator
// FuzzPartSeparator; an import input starts with one byte of option bits (flipped against the
// import window's start values).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char FuzzPartSeparator[] = "QDXPART|";

struct FuzzTarget {
    const char* name;
    void (*run)(const std::string& folder, const std::uint8_t* data, std::size_t size);
};

// Every target: radan, pulseekko, segy, free, headers, datafile, picks, layershow, seg2, text, binary,
// mala, bgr, driver, radar, positions, models, stepfiles, lists, tape, sidefiles.
const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(const std::string& name);

// The pieces the targets share: the parts of an input, a file written whole, a folder emptied.
using FuzzParts = std::vector<std::string>;
FuzzParts SplitFuzzParts(const std::uint8_t* data, std::size_t size);
void WriteFuzzFile(const std::string& path, const std::string& bytes);
void ClearFuzzFolder(const std::string& folder);
// A profile of `traces` traces of 4 samples beside its header (in the program-wide header
// variables too): every third trace marked, acquisition times a second apart.
bool WriteFuzzProfile(const std::string& dataPath, int traces);

// The targets of the files beside the recordings (FuzzFileTargets.cpp, FuzzModelTargets.cpp).
void FuzzPositionFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
void FuzzModelFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
// The edit-value lists and topographies the steps read (FuzzStepFileTargets.cpp).
void FuzzStepFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
// The geometry, multicomponent and list files of the conversion sequences, and the tape files
// of a drive read by the tape window's session (FuzzImportListTargets.cpp).
void FuzzImportLists(const std::string& folder, const std::uint8_t* data, std::size_t size);
void FuzzTapeFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
// The settings and layout files of the program's folder, print-header files, file lists,
// transformation and column files of the trace-header table, the adaptation report, baseline
// files and ASCII curve files (FuzzSideFileTargets.cpp).
void FuzzSideFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
