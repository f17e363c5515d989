/*
 * Moves processing steps between three forms: the fixed-size record of history and flow files, the
 * StepParameters a running step works on, and the sequence list. A record is unpacked by
 * StepParametersOf before a step runs and packed again by RecordStepInHistory when it is done.
 * Flow files are the raw bytes of the 40 records, so reading checks size and label lengths before
 * ProcessingSequence is touched. DispatchStepByGroupCode then chooses which of two dispatchers
 * tries the loaded step first.
 */
#include "processing/ProcessingSequences.h"
#include "processing/ClippedSamples.h"
#include "processing/ShortWindowNotices.h"

#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/RecordFile.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cstring>

std::string StepLabel(const ProcessingStepRecord& step)
{
    // LabelLength is a byte that can hold up to 255, so it is capped at the array size to keep the
    // read inside Label.
    return std::string(step.Label, std::min<std::size_t>(step.LabelLength, sizeof step.Label));
}

void SetStepLabel(ProcessingStepRecord& step, const std::string& label)
{
    const std::size_t n = std::min(label.size(), sizeof step.Label);
    // Clearing first leaves zeros behind a short label; the array is written raw to flow files, so
    // old characters would otherwise end up there.
    std::memset(step.Label, 0, sizeof step.Label);
    std::memcpy(step.Label, label.data(), n);
    step.LabelLength = static_cast<std::uint8_t>(n);
}

void LoadStepParameters(const ProcessingStepRecord& Step) { CurrentStepParameters = StepParametersOf(Step); }

StepParameters StepParametersOf(const ProcessingStepRecord& Step)
{
    StepParameters s;
    s.ProcessingLabel = StepLabel(Step);
    s.GroupCode = Step.GroupCode;
    s.TypeCode = Step.TypeCode;
    s.p1 = Step.IntParams[0];
    s.p2 = Step.IntParams[1];
    s.p3 = Step.IntParams[2];
    s.x1 = Step.IntParams[3];
    s.x2 = Step.IntParams[4];
    s.x3 = Step.IntParams[5];
    s.x4 = Step.IntParams[6];
    s.p4 = Step.RealParams[0];
    s.p5 = Step.RealParams[1];
    s.p6 = Step.RealParams[2];
    s.p7 = Step.RealParams[3];
    s.f1 = Step.Flags[0];
    s.f2 = Step.Flags[1];
    s.f3 = Step.Flags[2];
    s.f4 = Step.Flags[3];
    return s;
}

// Calls itself at most once more: a step with clipped samples is followed by a "clipped samples"
// entry, and the label test below ends the recursion there.
void RecordStepInHistory(const StepParameters& Step)
{
    ProcessingStepRecord& r = CurrentStepRecord;
    ClearProcessingStepRecord(r);
    SetStepLabel(r, Step.ProcessingLabel);
    const std::uint8_t flags[4] = {Step.f1, Step.f2, Step.f3, Step.f4};
    std::memcpy(r.Flags, flags, sizeof flags);
    // The record keeps the low 16 bits of each integer.
    const auto low16 = [](int v) { return static_cast<std::int16_t>(v); };
    r.GroupCode = low16(Step.GroupCode);
    r.TypeCode = low16(Step.TypeCode);
    const int ints[7] = {Step.p1, Step.p2, Step.p3, Step.x1, Step.x2, Step.x3, Step.x4};
    for (int k = 0; k < 7; ++k) r.IntParams[k] = low16(ints[k]);
    const float reals[4] = {Step.p4, Step.p5, Step.p6, Step.p7};
    std::memcpy(r.RealParams, reals, sizeof reals);
    AddStepToHistory(r, ProcessingHistory);
    // A step whose 16-bit output clipped samples says how many, after its own entry (which a
    // full history keeps in its last place).
    int count = 0;
    // Counted after the append, so count includes the entry just made; when it equals the array
    // size there is no room for a second entry.
    CountProcessingSteps(ProcessingHistory, count);
    StepParameters clipped;
    // The trace count is widened to 64 bits before the multiplication, because traces times
    // samples can exceed an int.
    if (Step.ProcessingLabel != "clipped samples" && count < static_cast<int>(ProcessingHistory.size()) &&
        ClippedSamplesEntry(Step.ProcessingLabel, static_cast<std::int64_t>(std::max(NumberOfTraces, 0)) * SamplesPerTrace,
                            clipped))
        RecordStepInHistory(clipped);
    // A window too short to do anything is said when the step ends.
    AddStepEndMessage(ShortWindowNotice(Step));
}

bool ReadProcessingFlowFile(const std::string& FileName)
{
    RecordFile f;
    if (!f.openRead(FileName, ProcessingSequenceBlockSize)) {
        ClearIOResult();
        ShowErrorAbort("error during reading flow file " + FileName);
        return false;
    }
    // Filled locally and copied over only after both checks, which is what leaves the current
    // sequence intact on a refusal.
    ProcessingHistoryType steps{};
    const bool whole = f.byteSize() >= static_cast<std::int64_t>(ProcessingSequenceBlockSize) &&
                       f.readBytes(static_cast<void*>(steps.data()), ProcessingSequenceBlockSize) ==
                           ProcessingSequenceBlockSize;
    f.close();
    ClearIOResult();
    if (!whole) {
        ShowErrorAbort("flow file " + FileName + " is shorter than 2440 bytes - not loaded");
        return false;
    }
    // Checks the 40 records without stopping at the first empty label, so a bad length behind the
    // end of the flow also refuses the file.
    for (const ProcessingStepRecord& step : steps)
        if (step.LabelLength > sizeof step.Label) {
            ShowErrorAbort("flow file " + FileName + " holds a step label longer than 20 characters - not loaded");
            return false;
        }

    ProcessingSequence.Steps = steps;
    NameFlowStepFiles();
    return true;
}

void NameFlowStepFiles()
{
    // The count must come first, as it bounds the loop; names at positions beyond StepCount are
    // not touched.
    CountProcessingSteps(ProcessingSequence.Steps, ProcessingSequence.StepCount);
    for (int k = 0; k < ProcessingSequence.StepCount; ++k) {
        std::string& name = ProcessingSequence.StepFileNames[static_cast<std::size_t>(k)];
        name.clear();
        ProcessingSequence.SecondFileNames[static_cast<std::size_t>(k)].clear();
        const std::string label = StepLabel(ProcessingSequence.Steps[static_cast<std::size_t>(k)]);
        if (label == "manual gain (y)") name = ProjectDirectory + "/ygain.import";
        else if (label == "static correction") name = ProjectDirectory + "/correct.import";
    }
}

bool WriteProcessingFlowFile(const std::string& FileName, const ProcessingHistoryType& Steps)
{
    ReplacementOutput out(FileName);
    // The && chain fixes the order: commit is reached only when the file was created and the full
    // block written, so a failed write never replaces an existing flow file.
    const bool written = out.create(ProcessingSequenceBlockSize) &&
                         out.file.writeBytes(static_cast<const void*>(Steps.data()), ProcessingSequenceBlockSize) &&
                         out.commit();
    ClearIOResult();
    if (!written) ShowErrorAbort("error during writing flow file " + FileName);
    return written;
}

void DispatchStepByGroupCode(const StepDispatcher& TraceStep, const StepDispatcher& FileStep, bool& Stop)
{
    const int group = CurrentStepParameters.GroupCode;
    if (group != 0 && group != 10) {
        Stop = true;
        return;
    }
    const StepDispatcher& first = group == 0 ? TraceStep : FileStep;
    const StepDispatcher& second = group == 0 ? FileStep : TraceStep;
    // Starts as true, so a dispatcher that leaves the flag alone counts as having handled the step
    // and the second one is not tried.
    bool handled = true;
    first(Stop, handled);
    if (handled) return;
    // The second dispatcher starts from the header as read from file, not from what the first
    // attempt left in the shared state.
    ReadParameterFile(1, 2, 3);
    second(Stop, handled);
}

void resetProcessingSequencesState()
{
    ProcessingSequence = ProcessingSequenceList{};
    SequenceRunning = false;
    ProcessingLabelNumber = 0;
    SequenceStopStep = 0;
    SequenceStopLabel.clear();
}
