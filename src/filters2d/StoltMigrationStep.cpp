#include "filters2d/StoltMigrationStep.h"

#include "base/ProcessingHistory.h"
#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/CacheLines.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkStepSupport.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "processing/fk/ProfileWindow.h"
#include "processing/fk/StoltRemap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int MaxEnsembles = 64999;
// Traces taken out of the fk array together, and at most in one call of the worker threads
// (as far as BatchBytes allows).
constexpr int TraceRun = TransposeTile;
constexpr std::size_t MostBatchTraces = 256, BatchBytes = std::size_t(8) << 20;

using Section = std::pair<int, int>; // first and last trace

// Runs of traces of one ensemble number, in file order. False (after the message) for more
// than 64999.
bool findEnsembles(RecordFile& in, int traces, std::vector<Section>& sections)
{
    std::vector<float> samples(static_cast<std::size_t>(MaxSamplesPerTrace) + 2);
    SeekRecord64(in, 0);
    int ensemble = 0;
    for (int t = 1; t <= traces; ++t) {
        ReadTraceRecord(in, samples.data(), 1);
        if (t == 1 || CurrentTraceHeader.EnsembleNo != ensemble) {
            if (static_cast<int>(sections.size()) == MaxEnsembles) {
                ShowErrorOK("number of ensembles too big");
                return false;
            }
            sections.push_back({t, t});
            ensemble = CurrentTraceHeader.EnsembleNo;
        }
        sections.back().second = t;
    }
    return true;
}

} // namespace

void MigrateFkStolt(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    double velocity = 0.0;
    if (StoltStepRefused(Label, Cells, true, velocity, Error)) return;
    const std::string input = SlotFileName[1];
    const int traces = NumberOfTraces, samples = SamplesPerTrace;
    const double dt = TimeIncrement;
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    std::vector<Section> sections;
    if (Cells.TypeCode == 1) {
        if (!findEnsembles(in, traces, sections)) {
            Error = true;
            return;
        }
    } else if (traces >= 1) {
        sections.push_back({1, traces});
    }
    const int extended =
        std::clamp(RoundStepValue(static_cast<float>(samples * static_cast<double>(Cells.P4))), samples,
                   MaxSamplesPerTrace);
    const int windowFirst = ClippedSampleNumber(static_cast<float>((Cells.P6 - StartTime) / dt), 1, samples + 1);
    const int windowLast =
        Cells.P7 > 0.0f ? ClippedSampleNumber(static_cast<float>((Cells.P7 - StartTime) / dt), 0, samples) : samples;

    std::vector<float> inputTrace(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f), trace(inputTrace.size());
    // Two batches of traces: while one comes out of the rows, the one before is written and then
    // the one after read into its buffer.
    const std::size_t stride = CacheLineStride<float>(static_cast<std::size_t>(samples) + 1);
    const int threads = WorkerThreadCount();
    const int TraceBatch = static_cast<int>(std::clamp<std::size_t>(
        BatchBytes / (stride * sizeof(float)) / TraceRun * TraceRun, TraceRun, MostBatchTraces));
    ProfileArray batches[2]; // a batch's traces are its rows
    std::vector<ReadAheadHeader> headers[2];
    for (int b = 0; b < 2; ++b) {
        if (!batches[b].createTouched(TraceBatch, static_cast<int>(stride))) {
            ShowErrorOK("not enough memory for " + input + " - processing step " + Label + " not possible");
            Error = true;
            return;
        }
        headers[b].resize(static_cast<std::size_t>(TraceBatch));
    }
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;
    in.setBackgroundTransfer(true);
    out.file.setBackgroundTransfer(true);
    int written = 0;
    bool ok = true;
    const int ensembles = static_cast<int>(sections.size());
    for (int e = 1; e <= ensembles && ok; ++e) {
        const int F = std::max(sections[static_cast<std::size_t>(e - 1)].first, 1);
        const int G = std::clamp(sections[static_cast<std::size_t>(e - 1)].second, 1, traces);
        if (Cells.TypeCode == 1)
            ProgressReplaceLine(StatusLineIndex, "processing ensemble no: " + std::to_string(e) + " of " +
                                                     std::to_string(ensembles) + " ensembles");
        const bool migrate = F < G;
        if (migrate) {
            FkWindowLoad load;
            // The inverse reads wavenumbers 0 .. NX/2 only: the others are neither made nor
            // remapped. The load transforms the rows; the columns are transformed, remapped and
            // transformed back in one pass over them.
            if (!LoadFkWindow(Label, F, G, 1, extended, 1, load, Error, false, true, true)) break;
            StoltMigrateHermitianFk2D(load.NX, load.NT, load.TimeStep, load.WavenumberIncrement,
                                      load.FrequencyIncrement, Error);
            if (Error) break;
        }
        ProgressBegin(G, StepProgressInterval);
        // Trace u of the file into `into`: its migrated samples inside the time window (when
        // migrated), its own outside; then written.
        const auto writeTrace = [&](int u, float* migrated) {
            SeekRecord64(in, u - 1);
            std::fill_n(inputTrace.begin(), samples + 1, 0.0f);
            ReadTraceRecord(in, inputTrace.data(), samples);
            float* into = migrated ? migrated : trace.data();
            if (migrated) {
                for (int s = 1; s <= samples; ++s)
                    if (s < windowFirst || s > windowLast) into[s] = inputTrace[static_cast<std::size_t>(s)];
            } else {
                std::copy_n(inputTrace.begin(), samples + 1, into);
            }
            WriteTraceRecord(out.file, into, CurrentTraceHeader, samples, "", 0, Error);
            ok = !Error;
            if (ok) ShowStepProgress(++written, traces);
        };
        if (!migrate) {
            for (int u = F; u <= G && ok; ++u) writeTrace(u, nullptr);
            continue;
        }
        // The migrated traces come out of the rows in batches, each run of TraceRun traces
        // together (a cache line of each row at a time) on the worker threads, into their
        // input read before, while the calling thread writes the batch before and reads the
        // input of the batch after.
        const int rows = std::min(samples, ProfileArray2D.rows());
        const int first = std::max(windowFirst, 1), lastRow = std::min(rows, windowLast);
        const int firstZero = std::max(rows + 1, first), lastZero = std::min(samples, windowLast);
        TraceBatches frame;
        frame.Count = G - F + 1;
        frame.Batch = TraceBatch;
        frame.Threads = threads;
        frame.Read = [&](int from, int n, int slot) {
            SeekRecord64(in, F - 1 + from);
            for (int t = 0; t < n; ++t) {
                float* into = batches[slot].data() + static_cast<std::size_t>(t) * stride;
                std::fill_n(into, samples + 1, 0.0f);
                ReadTraceRecord(in, into, samples);
                headers[slot][static_cast<std::size_t>(t)].take();
            }
        };
        frame.Items = [&](int, int n) { return (n + TraceRun - 1) / TraceRun; };
        frame.Work = [&](int from, int n, int item, int, int slot) {
            const int runTraces = std::min(TraceRun, n - item * TraceRun);
            const int column = 2 * (from + item * TraceRun) + 1;
            float* traceRun = batches[slot].data() + static_cast<std::size_t>(item * TraceRun) * stride;
            if (first <= lastRow)
                TransposeLines(&ProfileArray2D(first, column), 2, ProfileArray2D.columns(), traceRun + first,
                               static_cast<std::ptrdiff_t>(stride), 1, runTraces, lastRow - first + 1);
            for (int t = 0; t < runTraces && firstZero <= lastZero; ++t)
                std::fill(traceRun + static_cast<std::size_t>(t) * stride + firstZero,
                          traceRun + static_cast<std::size_t>(t) * stride + lastZero + 1, 0.0f);
        };
        frame.Write = [&](int, int n, int slot) {
            for (int t = 0; t < n && ok; ++t) {
                headers[slot][static_cast<std::size_t>(t)].putBack();
                WriteTraceRecord(out.file, batches[slot].data() + static_cast<std::size_t>(t) * stride,
                                 CurrentTraceHeader, samples, "", 0, Error);
                ok = !Error;
                if (ok) ShowStepProgress(++written, traces);
            }
            return ok;
        };
        ok = RunTraceBatches(frame);
    }
    in.close();
    ClearIOResult();
    ProfileArray2D.release();
    if (Error || !ok) {
        Error = true;
        return;
    }
    NumberOfTraces = written;
    SelectedTraceCount = 0;
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
