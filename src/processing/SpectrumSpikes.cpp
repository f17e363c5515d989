/*
 * Each trace's strongest spectral peak is damped by a band stop wherever it stands out far enough
 * from a reference level. The input is read twice: the first pass builds the mean amplitude
 * spectrum and overall average of all traces, the second rewinds, tests and filters each trace up
 * to P4 times and writes it. The spectrum buffer plays two parts in the second pass, first holding
 * amplitudes and then the trace samples to be written, so the order of calls within a pass
 * matters. The output is committed only after every trace was written.
 */
#include "processing/SpectrumSpikes.h"

#include "state/PlotSettings.h"
#include "base/NumericHelpers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "processing/StepFiles.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/Spectra.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The mean of v[i] over the bins centre - w div 2 .. centre + w div 2 inside 1..half.
float windowMean(const float* v, int centre, int w, int half)
{
    // Bins cut off at either edge also leave the divisor: centre 1 with w = 5 averages bins 1 to 3
    // and divides by 3. With w below 2 the centre bin stands alone, and a centre of 0 then gives
    // 0.
    double sum = 0.0;
    int count = 0;
    for (int i = std::max(centre - w / 2, 1); i <= std::min(centre + w / 2, half); ++i) {
        sum += v[i];
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

// The first bin of the largest value above 0 in v[1..half]; 0 when none is above 0.
int peakBin(const float* v, int half, float& peak)
{
    int at = 0;
    peak = 0.0f;
    for (int i = 1; i <= half; ++i)
        if (v[i] > peak) {
            peak = v[i];
            at = i;
        }
    return at;
}

// Shared by all calls, so two runs must not overlap.
FilterArray SpectrumWork{};

} // namespace

void SuppressSpectrumSpikes(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (StepOutputIsStepInput(Error) || StepTimeIncrementRefused(Label, Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    const int traces = NumberOfTraces;
    if (traces <= 0) {
        ShowErrorOK("no traces in " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    ProjectDriveNumber = DriveNumberOf(output);
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        ShowErrorAbort("error during opening output file " + output + " - " + out.failure());
        Error = true;
        return;
    }

    const int samples = SamplesPerTrace;
    // The count read from each record is kept apart from the count written, as the two may differ.
    const int inputSamples = std::min(OutputSamplesPerTrace, MaxSamplesPerTrace);
    int n = 2;
    NextPowerOfTwo(samples, n);
    n = std::min(n, FilterBufferLast);
    const int half = n / 2;
    std::vector<float> mean(static_cast<std::size_t>(half) + 1, 0.0f);
    std::vector<float> ratio(static_cast<std::size_t>(half) + 1, 0.0f);
    FilterArray& spectrum = SpectrumWork;
    // Both buffers outlive a run; clearing them keeps old values out of entries that no record
    // fills.
    std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    std::fill(TraceSamples.begin(), TraceSamples.end(), 0.0f);

    // The mean spectrum of the file.
    double total = 0.0;
    float df = 0.0f;
    for (int t = 1; t <= traces; ++t) {
        ReadTraceRecord(in, TraceSamples, inputSamples);
        AmplitudeSpectrum(TraceSamples, spectrum, n, SavedTimeIncrement, df);
        for (int i = 1; i <= half; ++i) {
            mean[static_cast<std::size_t>(i)] += spectrum[i];
            total += spectrum[i];
        }
    }
    // The divisor is traces times n / 2 bins: 10 traces with n = 1024 give 5120.
    const double fileAverage = total / (traces * 0.5 * n);
    // P6 becomes a width in bins: P6 = 10 with df = 2 gives w = 5, the peak and two bins on either
    // side.
    const int w = df > 0.0f ? RoundToInt(Cells.P6 / df) : 0;
    float maxMean = 0.0f;
    for (int i = 1; i <= half; ++i) {
        mean[static_cast<std::size_t>(i)] /= static_cast<float>(traces);
        maxMean = std::max(maxMean, mean[static_cast<std::size_t>(i)]);
    }

    SeekRecord64(in, 0);
    const int passes = RoundToInt(Cells.P4);
    int written = 0;
    for (int t = 1; t <= traces; ++t) {
        ReadTraceRecord(in, TraceSamples, inputSamples);
        // Without a pass nothing else would fill the buffer that is written below.
        if (passes < 1) std::copy_n(TraceSamples.begin() + 1, samples, spectrum.begin() + 1);
        for (int pass = 1; pass <= passes; ++pass) {
            AmplitudeSpectrum(TraceSamples, spectrum, n, SavedTimeIncrement, df);
            float peak = 0.0f;
            int ip = peakBin(spectrum.data(), half, peak);
            float local = windowMean(spectrum.data(), ip, w, half);
            double average = fileAverage;
            if (Cells.TypeCode == 0) {
                // Scales the trace so that its peak matches the largest mean. With peak 8 and
                // maxMean 4, r is 0.5: a bin of 6 over a mean of 1 scores 3, while the peak over a
                // mean of 4 scores 1, so the unusual bin wins over the merely strong one.
                const float r = peak > 0.0f ? maxMean / peak : 0.0f;
                double sum = 0.0;
                for (int i = 1; i <= half; ++i) {
                    const float m = mean[static_cast<std::size_t>(i)];
                    // A bin with a zero mean scores 0, which avoids the division and keeps it from
                    // being chosen.
                    ratio[static_cast<std::size_t>(i)] = m != 0.0f ? r * spectrum[i] / m : 0.0f;
                    sum += ratio[static_cast<std::size_t>(i)];
                }
                float top = 0.0f;
                ip = peakBin(ratio.data(), half, top);
                average = 2.0 * sum / n;
                local = windowMean(ratio.data(), ip, w, half);
            }
            // P5 is a percentage: 300 asks for a local mean above three times the average. That
            // average is the trace's own mean ratio for type 0, otherwise the whole file's mean
            // amplitude.
            if (local > 0.01 * Cells.P5 * average) {
                // The frequency of spectrum entry ip (entry k holds (k - 1) df): the band stop
                // is centred on the peak's own pair.
                const float f = static_cast<float>(ip - 1) * df;
                // With f = 50 and P6 = 10 the four corners are 40, 45, 55 and 60.
                BandpassFilterTrace(TraceSamples, spectrum, n, 1000.0f * TimeIncrement, f - Cells.P6,
                                    f - Cells.P6 / 2.0f, f + Cells.P6 / 2.0f, f + Cells.P6, true, 0, 1);
            } else {
                std::copy_n(TraceSamples.begin() + 1, samples, spectrum.begin() + 1);
            }
            // The next pass searches the filtered trace for its next peak; the last result stays
            // in spectrum for writing.
            if (pass < passes) std::copy_n(spectrum.begin() + 1, samples, TraceSamples.begin() + 1);
        }
        ++written;
        WriteTraceRecord(out.file, spectrum, CurrentTraceHeader, samples, output, static_cast<std::int64_t>(recordSize),
                         Error);
        if (Error) break;
        ShowStepProgress(written, traces);
    }
    in.close();
    ClearIOResult();
    // A failed write leaves no output: the target stays as it was.
    if (Error) return;
    NumberOfTraces = written;
    SelectedTraceCount = 0;
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
