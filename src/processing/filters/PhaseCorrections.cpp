/*
 * Moves the samples of a trace in time, by a moveout curve, a fixed shift or the position of its
 * strongest phase, and changes trace length. The alignment routines save the header's length and
 * interval, oversample TraceSamples through UpsampleTrace, locate the phase with FindPhaseSample,
 * shift, and return to the old rate with DecimateTrace. SamplesPerTrace and TimeIncrement are
 * shared state that changes along the way, so each sample index is valid only at the rate at which
 * it was found. TraceSamples2 is scratch for both the oversampling and the onset search.
 */
#include "processing/filters/PhaseCorrections.h"

#include "base/NumericHelpers.h"
#include "base/SampleNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/RunningFilters.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The samples of the current header, limited to what a trace holds.
int CurrentSamples() { return std::min<int>(SamplesPerTrace, MaxSamplesPerTrace); }

// Output[1..n] := Input shifted s samples earlier (later for s < 0), |s| <= n. The empty samples
// at the end take those shifted out at the start when Wrap is set; all other empty ones are 0.
void ShiftSamples(const FilterArray& Input, FilterArray& Output, int n, int s, bool Wrap)
{
    // With n = 5, s = 2 puts samples 3..5 at 1..3 and, with Wrap, samples 1 and 2 at 4 and 5. s =
    // -2 puts samples 1..3 at 3..5 and zeros in front, whatever Wrap says.
    s = std::clamp(s, -n, n);
    if (s >= 0) {
        for (int i = 1; i <= n - s; ++i) Output[i] = Input[i + s];
        // Wrapping reads the start of Input after the loop above has written the start of Output,
        // so it needs two separate buffers.
        for (int i = n - s + 1; i <= n; ++i) Output[i] = Wrap ? Input[i + s - n] : 0.0f;
    } else {
        // Runs downwards so that each sample is read before its place is overwritten when both
        // buffers are the same.
        for (int i = n; i >= 1 - s; --i) Output[i] = Input[i + s];
        for (int i = 1; i < 1 - s; ++i) Output[i] = 0.0f;
    }
}

// Shift in samples of the current (possibly oversampled) grid from phase time l to Reference.
int ShiftToReference(double l, double Reference)
{
    if (TimeIncrement <= 0.0f) return 0;
    // A phase later than Reference gives a positive, hence earlier, shift: l = 120 and Reference =
    // 100 make 5 samples at interval 4, and 40 at the oversampled interval 0.5.
    return std::clamp(RoundToInt((l - Reference) / TimeIncrement), -static_cast<int>(SamplesPerTrace),
                      static_cast<int>(SamplesPerTrace));
}

int SearchMode(int Mode) { return Mode == -1 || Mode == 0 ? Mode : 1; }

// Sample of a window time (Trunc((t - StartTime) / TimeIncrement) + 1) within 1..n.
int WindowSample(float t, int n)
{
    if (TimeIncrement <= 0.0f) return 1;
    return ClippedSampleNumber((static_cast<double>(t) - StartTime) / TimeIncrement, 1, n, SampleRounding::TowardZero);
}

} // namespace

void DynamicCorrection(const FilterArray& Input, FilterArray& Output, float Offset, float Velocity)
{
    const int n = std::clamp(OutputSamplesPerTrace, 0, MaxSamplesPerTrace);
    std::fill_n(Output.begin() + 1, n, 0.0f);
    if (TimeIncrement <= 0.0f) return;
    float distFactor = 1.0f, timeFactor = 1.0f;
    Str20 unitText = VelocityUnitText;
    UnitScaleFactors(distFactor, timeFactor, unitText, false);
    double q = Velocity > 0.0f ? static_cast<double>(Offset) / Velocity : 0.0;
    q = (distFactor * q) * (distFactor * q);
    // Squaring lost the sign of Offset. A negative q enlarges t * t - q, so samples move later
    // instead of earlier.
    if (Offset < 0.0f) q = -q;
    long long last = 0;
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i - 1) * TimeIncrement + StartTime;
        if (t > 0.0) t = t * t - q > 0.0 ? std::sqrt(t * t - q) : 0.0;
        // RoundToInt limits the value to the int range, and widening before the + 1 keeps the
        // largest one from overflowing.
        const long long k = static_cast<long long>(RoundToInt((t - StartTime) / TimeIncrement)) + 1;
        // With StartTime 0, TimeIncrement 4 and q = 100, inputs 1 to 3 all map to output 1, which
        // keeps input 1. Input 4 (t = 12) maps to 3 and fills outputs 2 and 3; input 5 (t = 16)
        // maps to 4.
        if (k > 0 && k <= MaxSamplesPerTrace)
            for (long long j = std::max(last + 1, 1LL); j <= k; ++j) Output[j] = Input[i];
        last = k;
    }
}

double TimeCutSamples(float NewTimeRange, float Interval)
{
    // A range of 100 at interval 4 gives 26 samples, counting the one at time zero. The result
    // stays a double so that TimeCut can limit it before converting to int.
    return std::nearbyint(static_cast<double>(NewTimeRange) / Interval) + 1.0;
}

void TimeCut(const FilterArray& Input, FilterArray& Output, float NewTimeRange, float Fill)
{
    const int oldLength = std::clamp(OutputSamplesPerTrace, 0, MaxSamplesPerTrace);
    // Output is cleared before Input is read, so the two must be different buffers.
    std::fill_n(Output.begin() + 1, oldLength, 0.0f);
    if (TimeIncrement <= 0.0f) return;
    const double samples = TimeCutSamples(NewTimeRange, TimeIncrement);
    // A quotient that is not a number fails the comparison and gives length 1, as does a negative
    // range.
    const int n = samples >= 1.0 ? static_cast<int>(std::min<double>(samples, MaxSamplesPerTrace)) : 1;
    // Only the current length changes; OutputSamplesPerTrace still tells the old one.
    SamplesPerTrace = static_cast<std::uint16_t>(n);
    const float held = RoundToInt(Fill) != 0 && oldLength > 0 ? Input[oldLength] : 0.0f;
    for (int i = 1; i <= n; ++i) Output[i] = i <= oldLength ? Input[i] : held;
}

void ShiftTraceByTime(const FilterArray& Input, FilterArray& Output, float Shift)
{
    const int n = CurrentSamples();
    const int s = TimeIncrement > 0.0f ? RoundToInt(static_cast<double>(Shift) / TimeIncrement) : 0;
    ShiftSamples(Input, Output, n, s, false);
}

bool FindPhaseSample(const FilterArray& Trace, const PhaseSearch& Search, bool NearestToZero, int& Index,
                     int& Polarity)
{
    const int n = CurrentSamples();
    const int mode = SearchMode(Search.Mode);
    int first = 1, last = n, half = 0;
    if (mode != 0) {
        first = WindowSample(Search.Threshold, n);
        // A window whose end lies before its start shrinks to the single sample first.
        last = std::max(WindowSample(Search.Frequency, n), first);
    } else {
        double w = 0.0;
        if (Search.Frequency > 0.0f && TimeIncrement > 0.0f)
            w = std::nearbyint(1000.0 / Search.Frequency / TimeIncrement);
        // Half the running-mean window: Frequency 25 at interval 4 gives w = 10 and half = 5. A w
        // of 1 gives half = 0, which switches the subtraction off below.
        half = static_cast<int>(std::clamp(w, 1.0, 2048.0)) / 2;
    }
    if (n < 1) return false;

    int found = 0;
    float largest = 0.0f;
    if (mode != 0) {
        // Polarity is written before a phase is known to exist, so it means nothing when the
        // function returns false. Index is written only on success.
        Polarity = mode;
        // The strict comparison keeps the earliest of several equally large samples.
        for (int i = first; i <= last; ++i)
            if (SingleSign(Trace[i]) == mode && std::fabs(Trace[i]) > largest) {
                largest = std::fabs(Trace[i]);
                found = i;
            }
    } else {
        const float threshold = std::fabs(Search.Threshold);
        int start = first;
        while (start <= last && !(std::fabs(Trace[start]) >= threshold)) ++start;
        if (start > last) return false;
        Polarity = static_cast<int>(SingleSign(Trace[start]));
        // Only the first lobe to reach the threshold counts, even if a later one is larger. For 1,
        // 2, 4, 7, 5, -2 and threshold 3, the lobe is samples 3..5 and the phase is sample 4.
        for (int i = start; i <= last && SingleSign(Trace[i]) == Polarity; ++i)
            if (std::fabs(Trace[i]) > largest) {
                largest = std::fabs(Trace[i]);
                found = i;
            }
    }
    if (found == 0) return false;
    Index = found;
    if (!Search.Onset) return true;

    // The lobe is followed on a copy, in Mode 0 without its running mean (a window of one
    // sample would remove the whole trace, so that copy stays plain).
    FilterArray& lobe = TraceSamples2;
    if (&lobe != &Trace) std::copy_n(Trace.begin() + 1, n, lobe.begin() + 1);
    if (mode == 0 && half != 0) SubtractRunningMean(lobe, lobe, n, -half, half);
    int j = found;
    while (j > 1 && SingleSign(lobe[j - 1]) == Polarity) --j;
    // The sample before the lobe wins if it is no larger in magnitude: with -1 before 3 the onset
    // moves to the -1.
    if (NearestToZero && j > 1 && !(std::fabs(lobe[j - 1]) > std::fabs(lobe[j]))) --j;
    Index = j;
    return true;
}

int AlignmentOversampling() { return static_cast<int>(SamplesPerTrace) * 8 <= MaxSamplesPerTrace ? 8 : 1; }

void UpsampleTrace(int Factor)
{
    const int f = std::max(Factor, 1);
    const int n = std::clamp(OutputSamplesPerTrace, 0, MaxSamplesPerTrace);
    const FilterArray& x = TraceSamples;
    FilterArray& y = TraceSamples2;
    // Input sample i lands at (i - 1) * f + 1. For samples 0, 8 and f = 4 the result is 0, 2, 4,
    // 6, 8, 8, 8, 8.
    for (int i = 1; i <= n; ++i) {
        const long long base = static_cast<long long>(i - 1) * f;
        if (base >= MaxSamplesPerTrace) break;
        for (int j = 0; j < f && base + j + 1 <= MaxSamplesPerTrace; ++j)
            y[base + j + 1] = i < n ? x[i] + (x[i + 1] - x[i]) * static_cast<float>(j) / static_cast<float>(f) : x[i];
    }
    const int m = static_cast<int>(std::min<long long>(static_cast<long long>(n) * f, MaxSamplesPerTrace));
    // The result is built in TraceSamples2 because writing it straight into TraceSamples would
    // overwrite samples still to be interpolated.
    std::copy_n(y.begin() + 1, m, TraceSamples.begin() + 1);
    SamplesPerTrace = static_cast<std::uint16_t>(m);
    TimeIncrement = SavedTimeIncrement / static_cast<float>(f);
}

void DecimateTrace(int Factor, int Phase, FilterArray& Trace)
{
    const int f = std::max(Factor, 1);
    const int n = CurrentSamples();
    const int kept = std::clamp(OutputSamplesPerTrace, 0, MaxSamplesPerTrace);
    std::vector<float> result(static_cast<std::size_t>(kept) + 1, 0.0f);
    int count = 0;
    for (int i = 0; i < n && count < kept; ++i)
        if (i % f + 1 == Phase) result[static_cast<std::size_t>(++count)] = Trace[i + 1];
    SamplesPerTrace = static_cast<std::uint16_t>(kept);
    TimeIncrement = SavedTimeIncrement;
    std::copy_n(result.begin() + 1, kept, Trace.begin() + 1);
}

void MeanMaxPhaseTime(const std::string& FileName, const PhaseSearch& Search, float& Result, bool EveryHundredth,
                      bool Quarter)
{
    if (FileName.empty() || NumberOfTraces <= 0) return;
    RecordFile F;
    if (!F.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        // A file that cannot be opened leaves Result as the caller set it, and the I/O error is
        // cleared rather than passed on.
        ClearIOResult();
        return;
    }
    // Integer division: 250 traces give step 2 and 125 reads, and fewer than 200 traces are all
    // read.
    const int step = EveryHundredth ? std::max(NumberOfTraces / 100, 1) : 1;
    double sum = 0.0;
    int count = 0;
    for (int t = 1; t <= NumberOfTraces; t += step) {
        F.seek(t - 1);
        ReadTraceRecord(F, TraceSamples, CurrentSamples());
        int index = 0, polarity = 0;
        if (!FindPhaseSample(TraceSamples, Search, false, index, polarity)) continue;
        sum += static_cast<double>(index - 1) * TimeIncrement + StartTime;
        ++count;
    }
    F.close();
    ClearIOResult();
    Result = count > 0 ? static_cast<float>(sum / count) : 0.0f;
    if (Quarter) Result *= 0.25f;
}

void AlignMaxPhase(FilterArray& Input, FilterArray& Output, const PhaseSearch& Search, int UseReference,
                   float Reference, int& Polarity, bool Wrap)
{
    std::fill_n(Output.begin() + 1, CurrentSamples(), 0.0f);
    if (&Input != &TraceSamples) std::copy_n(Input.begin() + 1, CurrentSamples(), TraceSamples.begin() + 1);
    // UpsampleTrace and DecimateTrace take length and interval from these two values, so they must
    // be set before either is called.
    OutputSamplesPerTrace = SamplesPerTrace;
    SavedTimeIncrement = TimeIncrement;
    // Must be decided before oversampling, which changes the SamplesPerTrace this choice depends
    // on.
    const int o = AlignmentOversampling();
    if (o > 1) UpsampleTrace(o);

    double l = Reference;
    int polarity = SearchMode(Search.Mode);
    if (UseReference != 1) {
        int index = 0;
        l = 0.0;
        if (FindPhaseSample(TraceSamples, Search, true, index, polarity))
            l = static_cast<double>(index - 1) * TimeIncrement + SavedStartTime;
        else
            polarity = SearchMode(Search.Mode);
    }
    ShiftSamples(TraceSamples, Output, CurrentSamples(), ShiftToReference(l, Reference), Wrap);
    if (o > 1) DecimateTrace(o, 1, Output);
    Polarity = polarity;
}

void AlignMaxPhaseMedian(RecordFile& File, FilterArray& Output, const PhaseSearch& Search, float Reference,
                         float& MeanShift, int Trace, int FirstTrace, int LastTrace, bool KeepMean)
{
    OutputSamplesPerTrace = SamplesPerTrace;
    SavedTimeIncrement = TimeIncrement;
    const int n = CurrentSamples();
    const int o = AlignmentOversampling();
    FirstTrace = std::max(FirstTrace, 1);
    LastTrace = std::min(LastTrace, NumberOfTraces);

    // Reads trace k and brings it to the search rate.
    const auto readTrace = [&](int k) {
        File.seek(k - 1);
        ReadTraceRecord(File, TraceSamples, n);
        if (o > 1) UpsampleTrace(o);
    };
    // Takes the header back to the file's rate after UpsampleTrace has changed it, so that each
    // read starts from the same length and interval.
    const auto restoreRate = [&] {
        SamplesPerTrace = static_cast<std::uint16_t>(OutputSamplesPerTrace);
        TimeIncrement = SavedTimeIncrement;
    };

    constexpr int Reach = 1024;
    std::vector<int> list(2 * Reach + 1, 0); // position p at p + Reach
    double sum = 0.0;
    int count = 0;
    for (int k = FirstTrace; k <= LastTrace; ++k) {
        readTrace(k);
        int index = 0, polarity = 0;
        if (FindPhaseSample(TraceSamples, Search, false, index, polarity)) {
            ++count;
            sum += static_cast<double>(index - 1) * TimeIncrement + StartTime;
            // A trace without a phase keeps its 0 in the list and sorts ahead of the real indexes.
            // Traces beyond Reach still count towards the mean.
            if (std::abs(k - Trace) <= Reach) list[static_cast<std::size_t>(k - Trace + Reach)] = index;
        }
        restoreRate();
    }
    const double mean = count >= 1 ? sum / count : 0.0;
    const int from = std::clamp(FirstTrace - Trace, -Reach, Reach) + Reach;
    const int to = std::clamp(LastTrace - Trace, -Reach, Reach) + Reach;
    // Sorts only the slots of the requested traces, then reads the slot of Trace. For traces 1..5
    // and Trace = 3 that is the third smallest, the median; for Trace = 1 it is the smallest.
    if (from <= to) std::sort(list.begin() + from, list.begin() + to + 1);
    const int referenceIndex = list[Reach];

    std::fill_n(Output.begin() + 1, n, 0.0f);
    // The loop left another trace in TraceSamples, so the one to be shifted is read again. It is
    // oversampled too, because referenceIndex counts samples at that rate.
    readTrace(Trace);
    if (!KeepMean) MeanShift = static_cast<float>(mean - Reference);
    const double l = static_cast<double>(referenceIndex - 1) * TimeIncrement + SavedStartTime;
    ShiftSamples(TraceSamples, Output, CurrentSamples(), ShiftToReference(l, Reference), false);
    if (o > 1) DecimateTrace(o, 1, Output);
    restoreRate();
}
