#pragma once
// The check every processing step ends with: a step whose output holds every trace of its input
// as it was says so, whatever its label, type or values ("multiplication: every output trace
// equals its input trace - traces copied unchanged (group 0, p2 = 0, p3 = 0, p4 = 1, p6 = 0,
// p7 = 50, x4 = 0)"), unless it has said why already (a window too short, a band that passes
// unfiltered, ...). A step that changed anything costs the check the reading of its first
// differing bytes.

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <cstdint>
#include <string>

// True when the data files A (sample format FormatA) and B (FormatB) hold Traces traces of
// Samples samples each and every trace of B equals the trace of A at its place: trace header
// and samples byte for byte where both formats are one, otherwise the samples by their values
// (and the trace headers byte for byte where both have headers of one kind). The files are read
// front to back in blocks that grow from one trace; the reading stops at the first difference.
bool DataFilesHoldEqualTraces(const std::string& A, int FormatA, const std::string& B, int FormatB, int Samples,
                              std::int64_t Traces);

// The values of a step that a user reads in its end message: its group, and its type and each
// parameter the step reference says it reads ("group 0, type 3, p4 = 5, p5 = 1e-30" of "add random
// noise").
std::string StepValuesText(const StepParameters& Step);

// Opened by the two step runners once the step's input (SlotFileName[1]) and output names
// (StepResultDataFilePath) are known. When it closes, for a step a user ran (not one that
// another step runs for its own work), before the step's end message is shown:
// a step that wrote its output pair (the output file is not the one that lay there before) and
// neither failed nor was stopped, whose output header places the traces as its input's does
// and whose every output trace equals its input trace, adds the notice of UnchangedTracesNotice
// with the step's values as it began, unless its end message already says why.
// While one lives, the steps that run are the program's own work, composed by a window for a
// purpose of its own (the 3D adjustment's resampling and expansion): a step of it that leaves its
// traces as they were is what that window asked for, and is not said.
class ProgramComposedSteps {
public:
    ProgramComposedSteps();
    ~ProgramComposedSteps();
    ProgramComposedSteps(const ProgramComposedSteps&) = delete;
    ProgramComposedSteps& operator=(const ProgramComposedSteps&) = delete;
};

class UnchangedOutputCheck {
public:
    UnchangedOutputCheck(const bool& Error, const bool& Abort);
    ~UnchangedOutputCheck();
    UnchangedOutputCheck(const UnchangedOutputCheck&) = delete;
    UnchangedOutputCheck& operator=(const UnchangedOutputCheck&) = delete;

private:
    struct FileStamp {
        bool Exists = false;
        std::uint64_t Device = 0, Inode = 0;
        std::int64_t Size = 0, ModifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::string& File);
    void check() const;

    const bool& error_;
    const bool& abort_;
    // A step that another step runs for its own work (a time cut inside a suppression of
    // multiples) is that step's business.
    bool outermost_;
    std::string input_, output_;
    FileStamp outputBefore_;
    StepParameters step_;
};
