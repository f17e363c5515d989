#pragma once
// Marker side files of the MALA and RAMAC recordings and the markers they give the traces.
//
//   ".MKR"  one trace number per line (real numbers)
//   ".MRK"  a first line that is skipped, then one trace number per line
//   ".MKN"  nine header lines whose text from the 10th character on names marker types 1..9,
//           two more lines skipped, then per line a trace position (real) and a type code;
//           a type other than 1..9 becomes 10 (whose name is empty)
//
// Of ".MKR" and ".MRK" the later one read replaces the other's list. Every list holds at most
// MaxMarkerEntries numbers; further lines are not read.

#include "base/DataFileOperations.h"

#include <array>
#include <istream>
#include <string>
#include <vector>

inline constexpr int MaxMarkerEntries = 65000;

class RamacMarkers {
public:
    // Clears every list and reads the marker files beside base (the data file's name without
    // its extension); HeaderInt460 := 1 when one of them exists, else 0.
    void readSideFiles(const std::string& base);
    // Reads the lists of one kind of file from text.
    void readTraceList(std::istream& text, bool skipFirstLine);
    void readTypedList(std::istream& text);
    // Empty lists (a recording without marker files).
    void clear();
    // Makes the trace list ascending without zeros and repeated values, and starts at its first
    // entries.
    void prepare();

    // The marker of input trace `trace` (counted from 1 since the input began): a ".MKN" entry
    // gives the COMMENT.FIL code of its type name, a trace-list entry gives 1 (and wins);
    // without a ".MKN" file and a trace-list entry 0. Traces must come in ascending order.
    int markerOf(int trace);

    bool typedListPresent() const { return typedPresent_; }
    int traceCount() const { return traceCount_; }
    int typedCount() const { return typedCount_; }
    float tracePosition(int k) const { return traces_[static_cast<std::size_t>(k)]; }
    float typedPosition(int k) const { return positions_[static_cast<std::size_t>(k)]; }
    int typedType(int k) const { return types_[static_cast<std::size_t>(k)]; }
    const std::string& typeName(int type) const { return typeNames_[static_cast<std::size_t>(type)]; }

private:
    // As long as the files' lists (a conversion without marker files clears no room for the
    // longest lists possible).
    std::vector<float> traces_ = std::vector<float>(1);    // entries 1..traceCount_
    std::vector<float> positions_ = std::vector<float>(1); // entries 1..typedCount_
    std::vector<int> types_ = std::vector<int>(1);
    std::array<std::string, 11> typeNames_; // 1..10
    int traceCount_ = 0;
    int typedCount_ = 0;
    bool typedPresent_ = false;
    int nextTrace_ = 1;
    int nextTyped_ = 1;
};
