/*
 * Runs one file-group step over a whole data file, choosing the route from the step's label.
 * RunFileProcessingStep saves the input's header state, refuses unknown labels and an output that
 * is its own input, then hands over to a step-table row, an inline edit step or the local frame,
 * in that order. The frame pulls each trace through the shared buffers, filters or copies it, and
 * commits the output pair only after the loop ends without an abort. The steps change global
 * header variables as they go, so a guard object puts the input's values back on every return.
 */
#include "processing/FileStepDispatcher.h"

#include "processing/ClippedSamples.h"
#include "processing/StepParameterRules.h"
#include "state/PlotSettings.h"
#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "processing/StepTable.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingRunState.h"
#include "processing/InlineEditSteps.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "processing/UnchangedOutput.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/TraceFilterDispatcher.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The labels of the runner's own frame (in their stored order); the two-dimensional steps are
// the file-step rows of the step table.
constexpr std::array<std::string_view, 47> FrameLabels = {
    "energy decay", "normalize profiles", "normalize 3D-file", "scaled windowgain(x)", "correct max. phase",
    "corr.max.phase/wrap", "correct picked phase", "static correction", "replace", "insert profile", "mix profile",
    "traceincr-resampling", "remove range", "Traceinterpol-3DFile", "Shift-3DFile", "create 3D-ensembles",
    "markerinterpol", "muting", "move starttime", "time cut", "timedependent decon.", "gain function",
    "manual gain (y)", "remove header gain", "fix profile length", "remove zero traces", "remove idle traces",
    "extract", "remove", "reverse polarity", "AGC-Gain", "compensate stripes", "dynamic correction",
    "div. compensation", "shift_3D-cuts", "x-distance decay(db)", "YFlipProfile", "interpolate", "manual gain (x)",
    "correct for 2 layers", "surgical muting", "duplicate", "insert zero traces", "swap 2 timeblocks", "set to zero",
    "move", "extract_2D",
};

// The match is exact, including case and spaces, so both "extract" and "extract_2D" have their own
// entry.
bool isFrameLabel(const std::string& label)
{
    return std::find(FrameLabels.begin(), FrameLabels.end(), label) != FrameLabels.end();
}

// Labels before which only the status lines are cleared (no heading).
bool clearsStatusOnly(const std::string& label)
{
    return label == "split file" || label == "XFlipProfile" || label == "XFlip-3DFile" ||
           label == "resort-traceheader" || label == "resort-group";
}

// Puts the input's header back when the run ends, whichever way (the gain table too, which the
// gain steps rewrite for their output).
class SavedHeaderGuard {
public:
    // Takes its copies of the gain table and history when constructed, so it must exist before any
    // step changes them. The other header values are not held here: they come from the earlier
    // SaveFileHeaderValues call.
    SavedHeaderGuard() : gainValues_(GainValues), gainValueCount_(GainValueCount), manualGainFile_(ManualGainFileName)
    {
        history_ = ProcessingHistory;
    }
    ~SavedHeaderGuard()
    {
        // The general restore goes first, so the copies held here have the last word on the
        // history and gain values.
        RestoreFileHeaderValues();
        ProcessingHistory = history_;
        GainValues = gainValues_;
        GainValueCount = gainValueCount_;
        ManualGainFileName = manualGainFile_;
    }
    // A copy would run the restore a second time, at the end of its own lifetime.
    SavedHeaderGuard(const SavedHeaderGuard&) = delete;
    SavedHeaderGuard& operator=(const SavedHeaderGuard&) = delete;

private:
    ProcessingHistoryType history_{};
    std::array<float, 17> gainValues_;
    int gainValueCount_;
    Str20 manualGainFile_;
};

// Shared by all runs of the frame. runFrame clears OutputTrace at the start and again for each
// trace, but does not clear FactorCurve, so its contents carry over from one filter call to the
// next.
FilterArray OutputTrace{}, FactorCurve{};

// The frame over the input for "YFlipProfile".
void runFrame(FileStepWorkState& W, bool& ErrorFlag, bool& AbortFlag, bool& Handled, bool ClearStatus)
{
    const StepParameters& s = CurrentStepParameters;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    RecordFile in;
    if (!OpenRunnerInput(in, input, ErrorFlag)) return;
    ShowProcessingFiles(ClearStatus);
    bool firstTrace = true;
    // There is one interval fewer than there are samples: 501 samples at an increment of 0.2 span
    // 100.
    TimeRange = static_cast<float>((SamplesPerTrace - 1) * static_cast<double>(TimeIncrement));
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        in.close();
        ShowErrorAbort("error during opening output file " + output + " - " + out.failure());
        ErrorFlag = true;
        return;
    }
    ProjectDriveNumber = DriveNumberOf(output);
    W.Input = &in;
    W.Output = &out;
    W.OutputTraceCount = 0;
    W.InputTraceNumber = 0;
    W.EditIndex = 1;
    const int traces = TracesHeldInFile(in, SavedNumberOfTraces);
    const int inputSamples = std::min(OutputSamplesPerTrace, MaxSamplesPerTrace);
    // Covers the longer of the samples read and the samples written, limited to the filter buffer.
    // With 400 read and 500 written, positions 1 to 500 are cleared for each trace, so 401 to 500
    // hold zeros and not the tail of the previous trace.
    const int touched = ClampToFilterBuffer(std::max<int>(inputSamples, SamplesPerTrace));
    std::fill(TraceSamples.begin(), TraceSamples.end(), 0.0f);
    std::fill(OutputTrace.begin(), OutputTrace.end(), 0.0f);
    int windowLength = 0;
    float norm = 0.0f;
    bool nonAmplitude = false;
    // Cancel in the processing-status window ends the step; nothing is written then.
    CancelRequested = false;
    for (int loop = 1; loop <= traces; ++loop) {
        ++W.InputTraceNumber;
        std::fill_n(TraceSamples.begin() + 1, touched, 0.0f);
        std::fill_n(OutputTrace.begin() + 1, touched, 0.0f);
        ReadTraceRecord(in, TraceSamples, inputSamples);
        // Tested before the trace is filtered or written. The count is raised past the limit
        // before FinishAtTraceLimit sees it, and this return bypasses the commit at the end of the
        // function.
        if (W.OutputTraceCount + 1 > FileStepOutputTraceLimit) {
            W.OutputTraceCount += 1;
            FinishAtTraceLimit(W);
            ErrorFlag = W.ErrorFlag;
            return;
        }
        ++W.OutputTraceCount;
        // The range rule counts with the output trace number.
        if (s.x4 == 1 && (W.OutputTraceCount < s.p2 || W.OutputTraceCount > s.p3))
            std::copy_n(TraceSamples.begin() + 1, touched, OutputTrace.begin() + 1);
        else
            ApplyTraceFilter(TraceSamples, OutputTrace, FactorCurve, windowLength, norm, firstTrace, nonAmplitude,
                             Handled, loop);
        firstTrace = false;
        // Must come before the write, which takes the header from W.OutputTraceRecord.
        FillOutputTraceHeader(W);
        WriteTraceRecord(out.file, OutputTrace, *W.OutputTraceRecord, SamplesPerTrace, output,
                         static_cast<std::int64_t>(recordSize), AbortFlag);
        // Events are pumped and Cancel is looked at only on multiples of the interval. With an
        // interval of 50, a Cancel during trace 51 takes effect after trace 100 has been written.
        if (loop % StepProgressInterval == 0) {
            ProgressReplaceLine(StatusLineIndex,
                                "process trace no: " + std::to_string(loop) + " of " + std::to_string(NumberOfTraces));
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) AbortFlag = true;
        }
        if (AbortFlag) break;
    }
    in.close();
    ClearIOResult();
    // Both pointers refer to locals of this function, so they are cleared before those objects go
    // out of scope.
    W.Input = nullptr;
    W.Output = nullptr;
    // A failed write leaves no output: an older file of the name stays as it was.
    if (AbortFlag) return;
    // From here the header variables describe the output, which the coordinate check and the
    // commit rely on. The caller's SavedHeaderGuard brings the input's values back afterwards.
    NumberOfTraces = W.OutputTraceCount;
    CheckProfileConstantCoordinates(false);
    CommitStepOutputPair(out, AbortFlag, [] { RecordStepInHistory(); });
}

} // namespace

std::vector<std::string> FileStepFrameLabels() { return {FrameLabels.begin(), FrameLabels.end()}; }

bool FileStepKnowsLabel(const std::string& Label)
{
    return isFrameLabel(Label) || FindStepTableRow(StepRunnerKind::FileStep, Label) != nullptr;
}

void RunFileProcessingStep(bool& ErrorFlag, bool& AbortFlag, bool& Handled, bool MakeNames, bool ClearStatus)
{
    Handled = true;
    // A 16-bit output that clips samples says so when the step ends.
    StepClipReport clipReport(ErrorFlag, AbortFlag);
    // "extract_2D" is "extract" without a receiver window (which only a flow would scan).
    if (ProcessingLabel == "extract_2D") ProcessingLabel = "extract";
    // A copy taken after the renaming above, so the choice of route below does not depend on later
    // changes to the global label.
    const std::string label = ProcessingLabel;
    // Has to precede ProgressBegin and SaveFileHeaderValues, so that the trace count and the saved
    // header are those of the file set here.
    if (label == "fk filter-lineparts" || label == "fk filter-sequence") SetInputFileAndReadHeader();
    ProgressBegin(NumberOfTraces, StepProgressInterval);
    SaveFileHeaderValues();
    // Declared after the save it restores from and before the unchanged-output check. Locals are
    // destroyed in reverse order, so that check finishes while the header variables are still the
    // output's, and the clip report ends after the restore.
    SavedHeaderGuard inputHeader;
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    if (MakeNames) MakeProcessedFileNames();
    // A label of another runner: nothing is opened or written.
    if (!FileStepKnowsLabel(label)) {
        Handled = false;
        return;
    }
    SayHeldStepMessage();
    SayStepFrequencyBand(CurrentStepParameters);
    // A refusal returns before the two flags are reset below, so the caller still sees AbortFlag
    // as the test left it. "split file" is exempt from the test.
    if (label != "split file" && StepOutputIsStepInput(AbortFlag)) return;
    ErrorFlag = false;
    AbortFlag = false;
    // An output that holds every input trace as it was is said when the step ends.
    const UnchangedOutputCheck unchanged(ErrorFlag, AbortFlag);

    // The table is asked first, so a label found there does not reach the inline steps or the
    // frame.
    if (FindStepTableRow(StepRunnerKind::FileStep, label)) {
        if (clearsStatusOnly(label)) {
            ProgressClearLines();
            StatusLineIndex = 0;
        } else {
            ShowProcessingFiles(ClearStatus);
        }
        RunStepFromTable(StepRunnerKind::FileStep, label, AbortFlag);
        return;
    }
    if (IsInlineEditLabel(label)) {
        StepRunningScope running;
        RunInlineEditStep(ErrorFlag, AbortFlag, ClearStatus);
        return;
    }
    // Only a frame label that is neither in the table nor an inline edit gets this far, such as
    // "YFlipProfile".
    StepRunningScope running;
    FileStepWorkState work;
    runFrame(work, ErrorFlag, AbortFlag, Handled, ClearStatus);
}
