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

// Every target: radan, pulseekko, segy, free, headers, datafile, picks, layershow, seg2, text, binary.
const std::vector<FuzzTarget>& FuzzTargets();
const FuzzTarget* FindFuzzTarget(const std::string& name);
