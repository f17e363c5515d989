#pragma once
// The check every processing step ends with: a step whose output holds every trace of its input
// as it was says so, whatever its label, type or values ("multiplication: every output trace
// equals its input trace - traces copied unchanged (group 0, p2 = 0, p3 = 0, p4 = 1, p6 = 0,
// p7 = 50, x4 = 0)"), unless it has said why already (a window too short, a band that passes
// unfiltered, ...). A step that changed anything costs the check the reading of its first
// differing bytes.

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"

#include <array>
#include <cstdint>
#include <string>

// The numbers a step sets by the way as it writes its traces (each trace's and ensemble's),
// as they came out in an output whose traces hold their input's samples and positions: whether
// any differs from its input trace's, and how the output's run (one value, counting up by one
// from the first, or else changed).
struct RenumberedField {
    bool Changed = false;
    std::int64_t First = 0, Last = 0;
    bool OneValue = true, CountsUp = true;
    // Output trace t (1-based) holds Output where its input trace holds Input.
    void add(std::int64_t t, std::int64_t Input, std::int64_t Output);
};
// The fields of the trace headers beside the numbers that a step may set on every trace it
// writes by the way (SetTraceFieldsByTheWay): "expand 3D-file" gives every trace the header of
// the last input trace, its positions and numbers aside.
enum TraceFieldByTheWay : unsigned {
    FieldTraceNumbers = 1u << 0,
    FieldRecordNumbers = 1u << 1,
    AcquisitionTimes = 1u << 2,
    TimesOfDay = 1u << 3,
    TraceMarkers = 1u << 4,
};
inline constexpr int TraceFieldsByTheWayCount = 5;
// How such a field came out: whether any output trace's differs from its input trace's, and
// whether every output trace holds the last input trace's.
struct SetTraceField {
    bool Changed = false;
    bool OneValue = true;
    std::int64_t First = 0, LastInput = 0; // the field's bytes
};
struct TraceRenumbering {
    RenumberedField TraceNumbers, EnsembleNumbers;
    std::array<SetTraceField, TraceFieldsByTheWayCount> Fields{};
};

// What a renumbering changed, for the notice of a step that left every trace's samples and
// positions as they were ("the trace numbers were renumbered 1-400", "the ensemble numbers were
// set to 1", both joined by "and"), and the fields it set by the way ("the field trace numbers,
// acquisition times and markers were set to those of the last trace", or "were changed");
// empty when nothing changed.
std::string TraceRenumberingText(const TraceRenumbering& Renumbered);

// Said by a running step: its output traces carry Fields (TraceFieldByTheWay) as it sets them
// by the way, not as data it changed; the check at its end names them as it names a renumbering.
// The step's check starts with none.
void SetTraceFieldsByTheWay(unsigned Fields);

// True when the data files A (sample format FormatA) and B (FormatB) hold Traces traces of
// Samples samples each and every trace of B holds the trace of A at its place: the samples (byte
// for byte where both formats are one, otherwise by their values) and every field of the trace
// header a user reads as data, times, positions, distances, gains and markers, byte for byte
// (where both have headers of one kind). The trace and ensemble numbers, which a step writing its
// traces one after another sets by the way, do not decide: Renumbered (when given) receives how
// they came out. The files are read front to back in blocks that grow from one trace; the
// reading stops at the first difference.
// SetAside (TraceFieldByTheWay) names the fields that go to Renumbered as the numbers do.
bool DataFilesHoldEqualTraces(const std::string& A, int FormatA, const std::string& B, int FormatB, int Samples,
                              std::int64_t Traces, TraceRenumbering* Renumbered = nullptr, unsigned SetAside = 0);

// The values of a step that a user reads in its end message: its group, and its type and each
// parameter the step reference says it reads ("group 0, type 3, p4 = 5, p5 = 1e-30" of "add random
// noise").
std::string StepValuesText(const StepParameters& Step);

// Opened by the two step runners once the step's input (SlotFileName[1]) and output names
// (StepResultDataFilePath) are known. When it closes, for a step a user ran (not one that
// another step runs for its own work), before the step's end message is shown:
// a step that wrote its output pair (the output file is not the one that lay there before) and
// neither failed nor was stopped, whose output header places the traces as its input's does
// and whose every output trace holds its input trace's samples and positions, adds the notice of
// UnchangedTracesNotice (naming the trace or ensemble numbers it set, where it did) with the
// step's values as it began, unless its end message already says why.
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
    unsigned outerSetAside_;
};
