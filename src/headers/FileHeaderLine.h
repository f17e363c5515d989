#pragma once
// The file header's line taken from the trace headers: the start and end of the receiver
// spread along the coordinate the data type reads, the lateral receiver offset, the shot and
// the trace increment. Every command that derives the file header from the trace headers (the
// file-header window's "update from traceheader", the trace-header table's "update fileheader"
// and the table's own update when it closes) gathers the traces here and writes the line only
// when the one rule below lets it: a header the program could not load again is never written.

#include "base/SharedState.h"

#include <cstdint>
#include <string>

class FileHeaderLineFromTraces {
public:
    // traceCount: the N of the trace increment (max - min) / (N - 1).
    explicit FileHeaderLineFromTraces(std::int64_t traceCount);
    // The trace headers in order; the first gives the shot and the lateral receiver offset.
    void add(const TraceHeader& h);
    std::int64_t traces() const { return traces_; }
    // "" when the line may be written; else why it is refused, as the message of `command` on
    // fileName ("<command> refused - <file>: ... - the header file is left as it was").
    std::string refusal(const std::string& command, const std::string& fileName) const;
    // The header variables from the line: XStart/XEnd and YStart (YStart/YEnd and XStart for
    // the borehole and VSP types), ZStart, ZEnd, ShotPosition, ShotOffset, TraceIncrement.
    void apply() const;

private:
    double increment() const;
    std::int64_t count_;
    std::int64_t traces_ = 0;
    bool borehole_;
    double lo_ = 0, hi_ = 0, otherReceiver_ = 0, shotX_ = 0, shotY_ = 0;
};

// The rule of the trace increment, for every header command that computes one: above 0 (also
// as the header's single-precision number) and finite. A header without it cannot be shown.
bool TraceIncrementWritable(double increment);
// The message of a header update refused by that rule: "<command> refused - <file>: <why> -
// the header file is left as it was".
std::string HeaderUpdateRefusalText(const std::string& command, const std::string& fileName, const std::string& why);

// The message of such a refusal ("" when the update may be written): tracesRead traces read,
// lo and hi the least and the largest position found along the coordinate the data type reads
// (receiver y when borehole, else receiver x), increment the trace increment they give.
std::string FileHeaderUpdateRefusal(const std::string& command, const std::string& fileName, std::int64_t tracesRead,
                                    double lo, double hi, bool borehole, double increment);
