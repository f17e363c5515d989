#include "filters2d/StoltMigrationStep.h"

#include "base/ProcessingHistory.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "filters2d/FkStepSupport.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "processing/fk/StoltRemap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int MaxEnsembles = 64999;
// Traces taken out of the fk array together.
constexpr int TraceRun = 16;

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
    const int windowFirst = std::max(RoundStepValue(static_cast<float>((Cells.P6 - StartTime) / dt)) + 1, 1);
    const int windowLast =
        Cells.P7 > 0.0f ? std::min(RoundStepValue(static_cast<float>((Cells.P7 - StartTime) / dt)) + 1, samples)
                        : samples;

    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;
    std::vector<float> inputTrace(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f), trace(inputTrace.size());
    const std::size_t stride = static_cast<std::size_t>(samples) + 1;
    std::vector<float> run(TraceRun * stride, 0.0f);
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
            // remapped.
            if (!LoadFkWindow(Label, F, G, 1, extended, 1, load, Error, false, true)) break;
            StoltMigrateFk2D(load.NX, load.NT, load.TimeStep, load.WavenumberIncrement, load.FrequencyIncrement,
                             StoltPartners::Hermitian, true);
            float amplitude = 0.0f;
            InverseTransformHermitianFk2D(amplitude, load.NX, load.NT, ProfileArray2D, Error);
            if (Error) break;
        }
        ProgressBegin(G, StepProgressInterval);
        for (int u = F; u <= G && ok; ++u) {
            SeekRecord64(in, u - 1);
            std::fill_n(inputTrace.begin(), samples + 1, 0.0f);
            ReadTraceRecord(in, inputTrace.data(), samples);
            if (migrate) {
                // The traces of a run come out of the rows together, a cache line of each row
                // at a time.
                const int k = u - F, first = k - k % TraceRun;
                if (k == first) {
                    const int count = std::min(TraceRun, G - u + 1);
                    const int rows = std::min(samples, ProfileArray2D.rows());
                    for (int r = 1; r <= rows; ++r)
                        for (int t = 0; t < count; ++t)
                            run[static_cast<std::size_t>(t) * stride + static_cast<std::size_t>(r)] =
                                ProfileArray2D(r, 2 * (first + t) + 1);
                    for (int t = 0; t < count; ++t)
                        std::fill(run.begin() + static_cast<std::ptrdiff_t>(t * stride + rows + 1),
                                  run.begin() + static_cast<std::ptrdiff_t>(t * stride + samples + 1), 0.0f);
                }
                std::copy_n(run.begin() + static_cast<std::ptrdiff_t>((k - first) * stride), samples + 1, trace.begin());
                for (int s = 1; s <= samples; ++s)
                    if (s < windowFirst || s > windowLast) trace[static_cast<std::size_t>(s)] = inputTrace[static_cast<std::size_t>(s)];
            } else {
                std::copy_n(inputTrace.begin(), samples + 1, trace.begin());
            }
            WriteTraceRecord(out.file, trace.data(), CurrentTraceHeader, samples, "", 0, Error);
            ok = !Error;
            if (ok) ShowStepProgress(++written, traces);
        }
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
