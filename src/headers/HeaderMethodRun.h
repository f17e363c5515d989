#pragma once
// The frame of the update methods that edit, correct or convert the trace headers one trace
// at a time and may look at other traces of the file: the rewrite engine opens the files
// (WorkFileRewrite), a method prepares itself (queries, side files), changes every trace
// header in order, and the work file replaces the data file only when every trace went
// through. A method that fails ends the run; the data file then stays as it was.

#include "base/SharedState.h"
#include "headers/WorkFileRewrite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The traces of the file being rewritten as they are in the data file (before any change of
// this run), by 1-based index.
class TraceSource {
public:
    TraceSource(WorkFileRewrite& rewrite, std::int64_t traces);
    std::int64_t count() const { return traces_; }
    // False when i lies outside 1..count() or the record cannot be read.
    bool header(std::int64_t i, TraceHeader& h);

    // The block of records in memory (used by the run).
    void setBlock(std::int64_t first, std::int64_t count, const unsigned char* block);

private:
    WorkFileRewrite& rewrite_;
    std::int64_t traces_;
    std::int64_t blockFirst_ = 0, blockCount_ = 0;
    const unsigned char* block_ = nullptr;
    std::vector<unsigned char> record_;
};

class HeaderMethod {
public:
    virtual ~HeaderMethod() = default;
    // Once, after the files are open and before the first trace. False ends the run (Failed,
    // data file unchanged); the method has reported why, or nothing when the user cancelled.
    virtual bool prepare(TraceSource&) { return true; }
    // Changes trace i (1-based), read into h. False ends the run as above.
    virtual bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) = 0;
};

// The method of that name for data file FileName, or nothing when the name is not one of the
// edit, offset-correction or conversion methods.
std::unique_ptr<HeaderMethod> MakeHeaderMethod(const std::string& name, const std::string& FileName, float Param1,
                                               float Param2, float Param3, float Param4);

// Runs the method over the first `traces` traces of the rewrite (the rest of the file is
// copied unchanged) and replaces the data file; Failed when it did not.
void RunHeaderMethod(WorkFileRewrite& rewrite, std::int64_t traces, HeaderMethod& method, bool& Failed);

// Whether a trace of the source carries a position: a receiver x or y other than 0, or its z
// (withZ), or a shot x or y (withShots). A method that measures or converts positions refuses
// a file without any (a recording without coordinates, a line kept only in the file header):
// it would write the image of 0 over every recorded distance or position.
bool TracesCarryPositions(TraceSource& source, bool withShots, bool withZ);
// That refusal, said: "<file>: no trace carries a position - <notDone>, the trace headers are
// left as they were".
void ReportNoPositions(const std::string& fileName, const std::string& notDone);

// Midpoint CMP of a trace: halfway between its shot and its receiver.
void SetMidpointCMP(TraceHeader& h);
