#include "filters2d/FkMigration3D.h"

#include "processing/StepInputName.h"
#include "base/DataFileOperations.h"
#include "base/PrivateWorkPair.h"
#include "platform/AtomicFile.h"
#include "base/TraceHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/CacheLines.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkStepSupport.h"
#include "filters2d/SemblanceAnalysis.h"
#include "filters2d/VolumeLines.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "platform/WaitCursor.h"
#include "processing/ProcessingSequences.h"
#include "processing/fk/FkVolume.h"
#include "processing/fk/ProfileWindow.h"
#include "processing/fk/StoltRemap.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The header values a direct run of the semblance changes, put back when it is done.
struct SemblanceRunHeader {
    int traces = NumberOfTraces;
    std::uint16_t samples = SamplesPerTrace;
    int format = SampleFormat;
    void restore() const
    {
        NumberOfTraces = traces;
        SamplesPerTrace = samples;
        SampleFormat = format;
    }
};

// The semblance weights of the input in the work file: "3D-semblance" (written beside the
// step's output, so that the output name never holds the semblance alone), copied in sample
// format 1 to the work file. False (Error set) when it failed.
bool writeSemblanceWeights(const StepParameterCells& Cells, double velocity, const std::string& work, bool& Error)
{
    const SemblanceRunHeader header;
    const std::string output = StepResultDataFilePath, outputHeader = StepResultParameterFilePath;
    // Beside the output under a name of the run's own: another run of the same output never
    // meets it.
    const std::string data = UniqueWorkName(output + ".~semblance-"), dataHeader = data + "R";
    StepResultDataFilePath = data;
    StepResultParameterFilePath = dataHeader;
    StepParameterCells semblance{0, 1, 1, 1, static_cast<float>(velocity), Cells.P6, Cells.P7, 0.0f};
    SemblanceHeadersWritten = false;
    SemblanceAnalysis(Error, "3D-semblance", semblance);
    SemblanceHeadersWritten = true;
    StepResultDataFilePath = output;
    StepResultParameterFilePath = outputHeader;
    const int written = NumberOfTraces;
    header.restore();
    bool copied = false;
    if (!Error) {
        SampleFormat = 1;
        NumberOfTraces = written;
        TraceWriteError = false;
        copied = CopyDataFile(data, work, false, 1.0f, 1.0f) && !TraceWriteError;
        header.restore();
    }
    std::error_code ec;
    std::filesystem::remove(data, ec);
    std::filesystem::remove(dataHeader, ec);
    if (!copied) Error = true;
    return copied;
}

} // namespace

void MigrateFk3D(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    double velocity = 0.0;
    if (StoltStepRefused(Label, Cells, false, velocity, Error)) return;
    const std::string input = SlotFileName[1];
    const int traces = std::max(NumberOfTraces, 0), S = SamplesPerTrace, format = SampleFormat;
    const int extended = std::clamp(RoundStepValue(static_cast<float>(S * static_cast<double>(Cells.P4))), S,
                                    static_cast<int>(MaxSamplesPerTrace));
    Cells.P2 = 1;
    Cells.P3 = extended;
    ProgressBegin(traces, StepProgressInterval);
    ProgressAddLine("check data");
    const WaitCursor hourglass;
    const SemblanceWorkFiles work;
    const bool weighted = Cells.P1 == 1;
    if (weighted && !writeSemblanceWeights(Cells, velocity, work.data, Error)) return;

    // The lines and the longest one.
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    in.setBackgroundTransfer(true);
    const auto buffer = std::make_unique<FilterArray>();
    int L = 0, M = 0;
    {
        LineWalker walk;
        for (int i = 1; i <= traces; ++i) {
            ReadTraceRecord(in, *buffer, S);
            walk.next(CurrentTraceHeader.EnsembleNo);
            M = std::max(M, walk.position);
        }
        L = walk.line;
    }
    in.close();
    ClearIOResult();
    if (L < 2 || M < 2) {
        ShowErrorOK("3D-fk migration needs at least 2 lines of at least 2 traces - " + input + " has not been processed");
        Error = true;
        return;
    }
    // The wavenumbers come from both spacings of the volume.
    for (const auto& [name, increment] : {std::pair{"trace", TraceIncrement}, std::pair{"line", LineIncrement}}) {
        if (FkDistanceStep(increment, true) > 0.0f) continue;
        ShowErrorOK(std::string(name) + " increment of " + StepInputNameForMessages() + " is not above 0 (" +
                    ShortNumberText(increment) +
                    ") - processing step " + Label + " not possible");
        Error = true;
        return;
    }

    float amplitude = 0.0f, df = 0.0f, dkx = 0.0f, dky = 0.0f, dt = 0.0f;
    int NT = 0, NX = 0, NY = 0;
    bool abort = false;
    struct VolumeRelease {
        ~VolumeRelease() { FkVolume3D.release(); }
    } release;
    LoadVolumeTransformFk3D(1, extended, 1, M, 1, L, 0, amplitude, df, dkx, dky, dt, NT, NX, NY, abort, false, 1);
    if (abort || FkVolume3D.empty()) {
        Error = true;
        return;
    }
    StoltMigrateFk3D(NT, NX, NY, dt, dkx, dky, df);
    if (CancelRequested) {
        Error = true;
        return;
    }
    InverseTransformFk3D(amplitude, NT, NX, NY, abort, false);
    if (abort) {
        Error = true;
        return;
    }

    // The output: the real parts at each trace's line and position, weighted. Every trace keeps
    // its own header from the input; the weights file gives only its samples (its single-float
    // headers would narrow map positions and carry another trace's times).
    RecordFile weights;
    if (weighted) {
        SampleFormat = 1;
        AnnounceStepWorkFileReading(work.data);
        const bool opened = OpenStepInput(weights, work.data, traces, Error);
        SampleFormat = format;
        if (!opened) return;
        weights.setBackgroundTransfer(true);
    }
    if (!OpenStepInput(in, input, traces, Error)) {
        weights.close();
        ClearIOResult();
        return;
    }
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) {
        in.close();
        weights.close();
        ClearIOResult();
        return;
    }
    in.setBackgroundTransfer(true);
    out.file.setBackgroundTransfer(true);
    ProgressBegin(traces, StepProgressInterval);
    // The output traces in batches: the calling thread writes one batch and reads the input
    // of the batch after the next while the worker threads take the next one out of the
    // volume.
    const int threads = WorkerThreadCount();
    const int batchTraces = BatchOfTraces(traces, S, threads);
    const std::size_t stride = CacheLineStride<float>(static_cast<std::size_t>(S) + 1);
    struct OutputBatch {
        std::vector<ReadAheadHeader> headers;
        std::vector<std::pair<int, int>> places; // position in its line, line
        ProfileArray weights, samples;           // a trace per row
    } batches[2];
    for (OutputBatch& b : batches) {
        b.headers.resize(static_cast<std::size_t>(batchTraces));
        b.places.resize(b.headers.size());
        if (!b.samples.createTouched(batchTraces, static_cast<int>(stride)) ||
            (weighted && !b.weights.createTouched(batchTraces, static_cast<int>(stride)))) {
            ShowErrorOK("not enough memory for " + input + " - processing step " + Label + " not possible");
            in.close();
            ClearIOResult();
            Error = true;
            return;
        }
    }
    LineWalker walk;
    bool failed = false;
    int written = 0;
    TraceBatches frame;
    frame.Count = traces;
    frame.Batch = batchTraces;
    frame.Threads = threads;
    frame.Read = [&](int, int n, int slot) {
        OutputBatch& o = batches[slot];
        for (int i = 0; i < n; ++i) {
            if (weighted) ReadTraceInFormat(weights, 1, o.weights.data() + static_cast<std::size_t>(i) * stride, S);
            ReadTraceInFormat(in, format, buffer->data(), S);
            walk.next(CurrentTraceHeader.EnsembleNo);
            o.headers[static_cast<std::size_t>(i)].take();
            o.places[static_cast<std::size_t>(i)] = {walk.position, walk.line};
        }
    };
    frame.Work = [&](int, int, int i, int, int slot) {
        OutputBatch& o = batches[slot];
        float* trace = o.samples.data() + static_cast<std::size_t>(i) * stride;
        const float* weight = weighted ? o.weights.data() + static_cast<std::size_t>(i) * stride : nullptr;
        const auto [position, line] = o.places[static_cast<std::size_t>(i)];
        std::fill_n(trace, S + 1, 0.0f);
        if (position > NX || line > NY) return;
        for (int s = 1; s <= std::min(NT, S); ++s) {
            float v = FkVolume3D(s, position, line).real();
            if (weight) v *= weight[s];
            trace[s] = v;
        }
    };
    frame.Write = [&](int first, int n, int slot) {
        const OutputBatch& o = batches[slot];
        for (int i = 0; i < n && !failed; ++i) {
            o.headers[static_cast<std::size_t>(i)].putBack();
            WriteTraceRecord(out.file, o.samples.data() + static_cast<std::size_t>(i) * stride, CurrentTraceHeader, S,
                             "", 0, failed);
            if (!failed) ++written;
            ShowStepProgress(first + i + 1, traces);
        }
        return !failed;
    };
    RunTraceBatches(frame);
    FkVolume3D.release();
    weights.close();
    ClearIOResult();
    SelectedTraceCount = 0;
    FinishStepOutput(in, out, failed, written, Label, Cells, Error);
}
