/*
 * Filters a 3D profile one timeslice at a time. The input is read once to measure its lines and
 * once to fill a volume in memory; each slice of the volume then goes through a work file, the
 * speckle or Walsh filter and back into its own place. A last pass over the input writes its
 * traces with the filtered columns. The filters take their file names and header from globals, so
 * SavedStepNames holds the step's own names during the slice loop, and they must be back before
 * the output is opened.
 */
#include "filters2d/TimesliceFilter.h"

#include "processing/StepInputName.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/AtomicFile.h"
#include "platform/MemoryStatus.h"
#include "platform/MessageDialogs.h"
#include "filters2d/SpeckleFilter.h"
#include "filters2d/VolumeLines.h"
#include "filters2d/WalshSteps.h"
#include "state/PlotSettings.h"
#include "state/SlotHeaderReload.h"
#include "filters2d/SliceDataFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// The four names of the step, put back (and the input's header read again) on every way out.
class SavedStepNames {
public:
    SavedStepNames()
        : data_(SlotFileName[1]), header_(ParameterFilePath), outData_(StepResultDataFilePath),
          outHeader_(StepResultParameterFilePath)
    {
    }
    ~SavedStepNames() { restore(); }
    SavedStepNames(const SavedStepNames&) = delete;
    SavedStepNames& operator=(const SavedStepNames&) = delete;
    void restore()
    {
        // An explicit call and the destructor both come here; the flag makes the second one do
        // nothing.
        if (restored_) return;
        restored_ = true;
        // The slot name goes back before the header is reloaded for it. ParameterFilePath is set
        // after the reload, so the saved path stands whatever the reload leaves there.
        SlotFileName[1] = data_;
        ReloadSlotParameterFile(1);
        ParameterFilePath = header_;
        StepResultDataFilePath = outData_;
        StepResultParameterFilePath = outHeader_;
    }

private:
    std::string data_, header_, outData_, outHeader_;
    bool restored_ = false;
};

// Reads the filtered slice file (header read) into slice t of the volume: sample j of trace i
// to [t - 1][i - 1][j - 1], within the volume's bounds.
bool readSliceBack(const std::string& name, T3DSingleArray& volume, int t, bool& Error)
{
    RecordFile f;
    // Both counts come from the header read last, so the caller must have read this slice's header
    // first. A slice trace is a position along the lines and a slice sample is a line.
    const int traces = std::max(NumberOfTraces, 0), samples = SamplesPerTrace;
    if (!OpenStepInput(f, name, traces, Error)) return false;
    auto& plane = volume[static_cast<std::size_t>(t - 1)];
    const auto buffer = std::make_unique<FilterArray>();
    // Surplus traces or samples of the file are ignored; where the file is smaller, the volume
    // keeps its earlier values.
    for (int i = 1; i <= traces && i <= static_cast<int>(plane.size()); ++i) {
        ReadTraceRecord(f, *buffer, samples);
        auto& column = plane[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= samples && j <= static_cast<int>(column.size()); ++j)
            column[static_cast<std::size_t>(j - 1)] = (*buffer)[static_cast<std::size_t>(j)];
    }
    f.close();
    ClearIOResult();
    return true;
}

} // namespace

void FilterTimeslices3D(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    // A timeslice runs along the lines: the line increment is its sample step.
    if (!(LineIncrement > 0.0f)) {
        ShowErrorOK("line increment of " + StepInputNameForMessages() + " is not above 0 (" + ShortNumberText(LineIncrement) +
                    ") - processing step " + Label + " on its timeslices not possible");
        Error = true;
        return;
    }
    const int traces = std::max(NumberOfTraces, 0);
    const int S = SamplesPerTrace;
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;

    // First pass: the lines and the longest one.
    const auto buffer = std::make_unique<FilterArray>();
    int nx = 0, ny = 0;
    {
        // The walker turns the sequence of ensemble numbers into a line and a position in it. With
        // lines of 3 and 5 traces, nx becomes 5 and ny 2, and positions 4 and 5 of the first line
        // stay 0 in the volume.
        LineWalker walk;
        for (int i = 1; i <= traces; ++i) {
            ReadTraceRecord(in, *buffer, S);
            walk.next(CurrentTraceHeader.EnsembleNo);
            nx = std::max(nx, walk.position);
        }
        ny = walk.line;
    }
    // The second pass starts again at the first trace.
    SeekRecord64(in, 0);
    // Each factor is widened before multiplying, as the product can pass 32 bits: 1000 positions x
    // 2000 samples x 1000 lines x 4 bytes are 8000000000 bytes, shown as 7812500. Only the samples
    // are counted, not the overhead of the nested vectors.
    const std::uint64_t need = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(S) *
                               static_cast<std::uint64_t>(ny) * sizeof(float);
    ProgressAddLine("needed memory: " + std::to_string(need / 1024) + " kybte");
    ++StatusLineIndex;
    const double limit = std::nearbyint(0.8 * static_cast<double>(ReadMemoryStatus().TotalPhysical));
    // The question appears only above the limit, and any answer but Yes ends the step with the
    // error flag.
    if (static_cast<double>(need) > limit &&
        ShowMessageDialog(MessageKind::Confirmation,
                          "needed memory of " + std::to_string(need / 1024) +
                              " kybte exceeds 80 % of physical memory - do you want to proceed nevertheless?",
                          mbYes | mbNo) != mbYes) {
        in.close();
        Error = true;
        return;
    }
    T3DSingleArray volume;
    try {
        // The sample index comes first, so that one timeslice is one plane that can be written and
        // replaced by itself. All cells start at 0, which fills up the shorter lines.
        volume.assign(static_cast<std::size_t>(S),
                      std::vector<std::vector<float>>(static_cast<std::size_t>(nx),
                                                      std::vector<float>(static_cast<std::size_t>(ny), 0.0f)));
    } catch (const std::bad_alloc&) {
        in.close();
        ShowErrorOK("not enough memory for the volume of " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }

    // Second pass: the samples into the volume.
    {
        // A new walker fed the same ensemble numbers gives each trace the line and position it had
        // in the first pass, so the indices stay within nx and ny.
        LineWalker walk;
        for (int i = 1; i <= traces; ++i) {
            ReadTraceRecord(in, *buffer, S);
            walk.next(CurrentTraceHeader.EnsembleNo);
            for (int k = 1; k <= S; ++k)
                volume[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(walk.position - 1)]
                      [static_cast<std::size_t>(walk.line - 1)] = (*buffer)[static_cast<std::size_t>(k)];
            if (i % StepProgressInterval == 0)
                ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(i) + " of " +
                                                         std::to_string(traces) + " traces");
        }
    }
    in.close();
    ClearIOResult();

    // The slices.
    const float traceIncrement = TraceIncrement, lineIncrement = LineIncrement, timeIncrement = TimeIncrement;
    // These values and the increments are copied before the loop, because reading a slice's header
    // replaces the globals; later slices would otherwise take their geometry from an earlier
    // slice.
    const auto firstTrace = static_cast<float>(XStart), firstLine = static_cast<float>(YStart);
    const float startTime = static_cast<float>(StartTime);
    // The work pairs of the slice and of the filtered slice belong to this run alone (a link or
    // file of another run never meets them) and go when the step ends, however.
    const std::string sliceData = UniqueWorkName(ProjectDirectory + "/DUMMYDAT-", ".DAT");
    const std::string sliceHeader = DataFilePairRule(sliceData);
    const std::string filteredData = UniqueWorkName(ProjectDirectory + "/DUMMYDA1-", ".DAT");
    const std::string filteredHeader = DataFilePairRule(filteredData);
    const ScopedFileRemoval removeWorkPairs{sliceData, sliceHeader, filteredData, filteredHeader};
    // The label alone picks the filter. With any other label the slices are written and read back
    // unfiltered.
    const bool speckle = Label == "speckle filter", walsh = Label == "2D-Walsh filter";
    ProgressBegin(S, 1);
    CancelRequested = false;
    Error = false;
    {
        // Every return inside this block restores the names through the destructor.
        SavedStepNames names;
        for (int t = 1; t <= S; ++t) {
            ProgressReplaceLine(StatusLineIndex, "processing timeslice no: " + std::to_string(t) + " of " +
                                                     std::to_string(S) + " slices");
            ProgressStepIt();
            PumpEvents();
            // A cancel leaves by the error path, before an output has been created.
            if (CancelRequested) Error = true;
            if (Error) return;
            TraceWriteError = false;
            WriteSliceAsDummyDataFile(volume, nx, ny, traceIncrement, lineIncrement, timeIncrement, firstTrace,
                                      firstLine, startTime, static_cast<std::uint16_t>(S), t, 3, sliceData);
            if (TraceWriteError) {
                Error = true;
                return;
            }
            // The slice must be written before its header is read, and the header read before the
            // filter runs, so that the counts in the globals are those of the slice.
            SlotFileName[1] = sliceData;
            ParameterFilePath = sliceHeader;
            ReadParameterFile(1, 1, 0);
            if (ParameterReadFailed) {
                Error = true;
                return;
            }
            StepResultDataFilePath = filteredData;
            StepResultParameterFilePath = filteredHeader;
            // Each slice gets a fresh copy, so changes a filter makes to its cells reach neither
            // the next slice nor the Cells passed on at the end.
            StepParameterCells cells = Cells;
            if (speckle) SpeckleFilter(Error, Label, cells, true);
            else if (walsh) WalshFilter2D(Error, Label, cells, true);
            if (Error) return;
            if (speckle || walsh) {
                // The filtered file's header has to be current for readSliceBack, which takes its
                // counts from it. Unfiltered, the slice's own header still is.
                ParameterFilePath = filteredHeader;
                ReadParameterFile(1, 1, 0);
                if (ParameterReadFailed) {
                    Error = true;
                    return;
                }
            }
            if (!readSliceBack(speckle || walsh ? filteredData : sliceData, volume, t, Error)) return;
        }
        // From here StepResultDataFilePath is the step's output again; without this the result
        // would go to the work file's name.
        names.restore();
    }
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    // The volume was filled from this many traces; with another count the last pass would no
    // longer match its lines and positions.
    if (ParameterReadFailed || NumberOfTraces != traces) {
        Error = true;
        return;
    }

    // The output: the input's traces with the filtered columns.
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;
    const auto record = std::make_unique<TraceImage>();
    ProgressBegin(traces, StepProgressInterval);
    // The third walk repeats the first two, so each trace finds its own column. The filled-up
    // cells of shorter lines belong to no trace and are not written.
    LineWalker walk;
    bool failed = false;
    for (int i = 1; i <= traces && !failed; ++i) {
        ReadTraceRecord(in, *buffer, S);
        walk.next(CurrentTraceHeader.EnsembleNo);
        std::fill(buffer->begin(), buffer->end(), 0.0f);
        for (int k = 1; k <= S; ++k)
            (*buffer)[static_cast<std::size_t>(k)] = volume[static_cast<std::size_t>(k - 1)]
                                                           [static_cast<std::size_t>(walk.position - 1)]
                                                           [static_cast<std::size_t>(walk.line - 1)];
        // Each output trace keeps the header of the input trace just read; only its sample count
        // is set.
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        record->SamplesInTrace = S;
        WriteTraceRecord(out.file, *buffer, *record, S, "", 0, failed);
        ShowStepProgress(i, traces);
    }
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}
