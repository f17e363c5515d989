/*
 * Slides a tapered window along each trace of a range, sums the amplitude spectra per window
 * position and writes them with frequencies as traces and window positions as samples. The sums go
 * out either once as a mean or after each trace as a separate file. Everything needed from the
 * input is copied or opened before the header variables are changed to describe the output, and
 * one function writes both kinds of file from the shared sums.
 */
#include "filters2d/WindowSpectrum.h"

#include "base/NumericHelpers.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "state/HeaderTitles.h"
#include "filters2d/FkStepSupport.h"
#include "filters2d/SplitSteps.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"
#include "processing/filters/Spectra.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

void MovingWindowSpectrum(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error)) return;
    const bool perTrace = Cells.TypeCode == 1;
    const std::string input = SlotFileName[1];
    const int samples = SamplesPerTrace;
    const int traces = std::max(NumberOfTraces, 0);
    int first = 1, last = traces;
    if (CurrentStepParameters.x4 != 0) {
        // The range is cut to the file, and a start behind the end falls back to the end: P2 =
        // 300, P3 = 500 on 200 traces analyses trace 200 only. An empty file or an end below 1
        // leaves first below 1, which is refused further down.
        first = std::max(Cells.P2, 1);
        last = std::min(Cells.P3, traces);
        if (first > last) first = last;
    }

    std::string baseName, folder;
    const auto partName = [&](int t, const char* ext) { return folder + "/" + baseName + SplitPartNumber(t) + ext; };
    if (perTrace) {
        if (!QuerySplitBaseName(baseName, Error)) return;
        folder = SplitPartFolder();
        // The output names are set to the first part here and moved on after each part is written.
        StepResultDataFilePath = partName(first, ".00t");
        StepResultParameterFilePath = partName(first, ".00r");
        if (input == StepResultDataFilePath || SameDataFile(input, StepResultDataFilePath)) {
            ShowErrorOK("inputfile name = output file name - please change filename for filesplitting");
            Error = true;
            return;
        }
    } else if (StepOutputIsInput(Error)) {
        return;
    }
    if (traces < 1 || first < 1) {
        ShowErrorOK("no traces in " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }

    // Kept as a local because TimeIncrement is replaced by the spacing of the windows below.
    const float dt = TimeIncrement;
    int w = RoundStepValue(Cells.P4 / dt);
    w = std::max(std::min({w, 2 * samples, MaxSamplesPerTrace}), 2);
    const int step = std::max(RoundStepValue(Cells.P5), 1);
    const int s1 = std::max(RoundStepValue(Cells.P6 / dt), 1);
    const int s2 = std::min(std::max(RoundStepValue(Cells.P7 / dt), 1), std::max(samples, 1));
    const int half = w / 2;
    int n = 2;
    // A window of w = 100 samples gives n = 128 and 64 frequencies; with dt = 0.5 they lie 1000 /
    // (128 x 0.5) = 15.625 apart.
    NextPowerOfTwo(w, n);
    n = std::max(n, 2);
    const int frequencies = n / 2;
    // A slot more than a trace holds could never be written.
    const int slots = std::min(std::abs(s2 + 1 - s1) / step + 1, MaxSamplesPerTrace);
    const double df = n * dt > 0.0f ? 1000.0 / (n * static_cast<double>(dt)) : 0.0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(slots) * static_cast<std::uint64_t>(frequencies) * 4u;
    // Asked before the header variables are changed and the array is allocated, so a refusal
    // leaves both untouched.
    if (!ConfirmMemoryNeed(bytes)) {
        Error = true;
        return;
    }
    // One row of frequencies per slot: slot k, frequency f is at (k - 1) x frequencies + f - 1.
    std::vector<float> sums(static_cast<std::size_t>(slots) * static_cast<std::size_t>(frequencies), 0.0f);

    RecordFile in;
    // Must come before the assignments below, which make the trace and sample counts those of the
    // output.
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);

    NumberOfTraces = frequencies;
    TraceIncrement = static_cast<float>(df);
    SamplesPerTrace = static_cast<std::uint16_t>(slots);
    StartTime = (s1 - 1) * static_cast<double>(dt);
    TimeIncrement = static_cast<float>(step) * dt;
    SetProfileDirectionRange(0.0, (frequencies - 1) * df);
    DistanceDimension = FrequencyUnitOfTime(TimeDimension);
    SetFrequencyAxisTitle(true);
    // The history as it stands before this step; each output file starts from it again.
    const ProcessingHistoryType history = ProcessingHistory;

    // sin²(pi (k - H) / w) for window offsets k = -H..H.
    std::vector<double> taper(static_cast<std::size_t>(2 * half + 1));
    for (int k = -half; k <= half; ++k) {
        const double s = std::sin(std::numbers::pi * (k - half) / w);
        // The weight peaks at the centre: w = 4 gives 0, 0.5, 1, 0.5, 0 for k = -2..2.
        taper[static_cast<std::size_t>(k + half)] = s * s;
    }

    const auto window = std::make_unique<FilterArray>();
    const auto spectrum = std::make_unique<FilterArray>();
    const auto recordBuffer = std::make_unique<TraceImage>();
    std::vector<float> trace(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f), out(trace.size(), 0.0f);
    TraceHeader lastHeader{};
    float frequencyIncrement = 0.0f;

    // Writes the sums, scaled, as the current output and its header, with one history entry.
    const auto writeFile = [&](double scale) {
        ReplacementOutput file(StepResultDataFilePath);
        if (!file.create(static_cast<std::size_t>(TraceRecordSize()))) {
            ShowErrorOK("error during opening outputdatafile " + StepResultDataFilePath + " - " + file.failure());
            return false;
        }
        file.file.setWriteBuffer(DefaultWriteBuffer);
        TraceImage& record = *recordBuffer;
        // The header of the last trace read is put back, so that it is the basis of the output
        // traces.
        static_cast<TraceHeader&>(CurrentTraceHeader) = lastHeader;
        bool failed = false;
        // The sums lie by slot but an output trace is one frequency, so each trace gathers its
        // value from every slot.
        for (int f = 1; f <= frequencies && !failed; ++f) {
            for (int k = 1; k <= slots; ++k)
                out[static_cast<std::size_t>(k)] = static_cast<float>(
                    sums[static_cast<std::size_t>(k - 1) * frequencies + static_cast<std::size_t>(f - 1)] * scale);
            FillTraceHeaderRecord(record, f, lastHeader.Marker);
            record.TimeDelay = static_cast<float>(StartTime);
            WriteTraceRecord(file.file, out.data(), record, slots, "", 0, failed);
        }
        if (failed) return false;
        NumberOfTraces = frequencies;
        // Without this, the second file of a per-trace run would also carry the history entry of
        // the first.
        ProcessingHistory = history;
        bool commitFailed = false;
        return CommitStepOutputPair(file, commitFailed, [&] { AddStepHistoryEntry(Label, Cells); });
    };

    const int count = last - first + 1;
    ProgressBegin(count, 1);
    // A cancel request left from earlier must not stop this run.
    CancelRequested = false;
    // One seek is enough, as the loop then reads the traces in sequence.
    SeekRecord64(in, first - 1);
    int counted = 0;
    for (int t = first; t <= last; ++t) {
        if (t % 2 == 0)
            ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(t) + " of " +
                                                     std::to_string(count) + " traces");
        ReadTraceRecord(in, trace.data(), samples);
        lastHeader = CurrentTraceHeader;
        ++counted;
        for (int c = s1; c <= s2; ++c) {
            // Centres are multiples of step counted from the start of the trace, not from s1: with
            // s1 = 5 and step 10 the first is sample 10.
            if (c % step != 0) continue;
            // Cleared for each centre, since near the trace ends only part of the window is
            // filled. With half = 2 and c = 1, samples 1..3 go to places 3..5, and places 1 and 2
            // must be zero.
            window->fill(0.0f);
            for (int s = c - half; s <= c + half; ++s)
                if (s >= 1 && s <= samples && s - c + half + 1 <= MaxSamplesPerTrace)
                    (*window)[static_cast<std::size_t>(s - c + half + 1)] =
                        static_cast<float>(trace[static_cast<std::size_t>(s)] * taper[static_cast<std::size_t>(s - c + half)]);
            AmplitudeSpectrum(*window, *spectrum, n, dt, frequencyIncrement);
            // With s1 = 1 and step 10, centre 10 goes to slot 1 and centre 20 to slot 2.
            const int slot = (c - s1) / step + 1;
            // Happens only when the slot count was cut to the largest trace length.
            if (slot > slots) continue;
            float* sum = sums.data() + static_cast<std::size_t>(slot - 1) * frequencies;
            for (int f = 1; f <= frequencies; ++f) sum[f - 1] += (*spectrum)[static_cast<std::size_t>(f)];
        }
        ProgressStepIt();
        PumpEvents();
        // Per-trace files already written stay in place; a mean run has written nothing yet.
        if (CancelRequested) {
            Error = true;
            return;
        }
        // The last trace is left to the call after the loop. For traces 3..5, parts 3 and 4 are
        // written here and part 5 there.
        if (perTrace && t != last) {
            if (!writeFile(1.0)) {
                Error = true;
                return;
            }
            // Each file holds one trace only, so the sums start again from zero and the names move
            // to the next part.
            std::fill(sums.begin(), sums.end(), 0.0f);
            StepResultDataFilePath = partName(t + 1, ".00t");
            StepResultParameterFilePath = partName(t + 1, ".00r");
        }
    }
    in.close();
    ClearIOResult();
    // The mean divides by the traces read, 40 of them giving a factor of 0.025; a per-trace file
    // is written unscaled.
    Error = !writeFile(perTrace ? 1.0 : (counted > 0 ? 1.0 / counted : 0.0));
}
