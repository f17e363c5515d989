/*
 * Applies one named filter to one trace, from Input to Output, with samples counted from 1. The
 * step's label is looked up in a fixed table, and the kind found there selects the case in
 * ApplyTraceFilter, which reads its settings from CurrentStepParameters. Some cases also rewrite
 * the shared header values SamplesPerTrace, TimeIncrement or StartTime, which is why the saved
 * increment and start time are read instead in places. Designs, the phase reference and the
 * counters are kept between traces, so ResetTraceFilterRunCache belongs before a run and the
 * notice functions after it. Deconvolution and random noise go through
 * ApplyIndependentTraceFilter, which can also be called from worker threads.
 */
#include "processing/filters/TraceFilterDispatcher.h"

#include "base/SampleNumbers.h"
#include "state/PlotSettings.h"
#include "base/NumericHelpers.h"
#include "base/ProcessingHistory.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "processing/AmplitudeGains.h"
#include "processing/ClippedSamples.h"
#include "display/AgcGain.h"
#include "display/GainCurves.h"
#include "display/RunningFilters.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/CorrelationFilters.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/PhaseCorrections.h"
#include "processing/filters/Spectra.h"
#include "processing/filters/TimeDependentDecon.h"
#include "processing/filters/WienerFilters.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// A new kind needs a row in Labels and a case in ApplyTraceFilter. Without the case the label
// still counts as handled, but the trace comes out as zeros.
enum class Filter {
    MeanFilter, MedianFilter, Dewow, DcShift, Bandpass, RandomNoise, Resampling, Whitening, Spectrum,
    PhaseSpectrum, Agc, MaxPhase, MaxPhaseWrap, DynamicCorrection, TimeCut, TDDecon, EnergyDecay,
    ManualGain, MoveStartTime, RemoveHeaderGain, WindowGain, GainFunction, Divergence, DistanceDecay,
    Envelope, InstantFrequency, InstantPhase, InstantPhaseCont, Butterworth, Walsh, TimeDependentBandpass,
    Notch, Deconvolution, Autocorrelation, Crosscorrelation, Shaping, RemoveJitter, Addition,
    Multiplication, Square, VelocityToEpsilon, Root, NaturalLog, Absolute, ExpX, Reciprocal, SetRangeToZero,
    Integration, Differentiation, Declipping, YFlip, BackgroundRemoval,
};

// Ties the label text stored in a processing step to its kind. The text is compared exactly,
// including case and punctuation, so changing a label here stops steps that carry the old one from
// being recognised.
struct LabelRow {
    std::string_view Label;
    Filter Kind;
    bool Range; // the trace-range rule of x4 = 1 applies
};

// In the order of comparison.
constexpr std::array<LabelRow, 52> Labels = {{
    {"meanfilter", Filter::MeanFilter, true},
    {"medianfilter", Filter::MedianFilter, true},
    {"subtract-mean(dewow)", Filter::Dewow, true},
    {"subtract-DC-shift", Filter::DcShift, true},
    {"bandpassfrequency", Filter::Bandpass, true},
    {"add random noise", Filter::RandomNoise, false},
    {"resampling", Filter::Resampling, false},
    {"spectral whitening", Filter::Whitening, false},
    {"trace-spectrum", Filter::Spectrum, false},
    {"trace phase-spectrum", Filter::PhaseSpectrum, false},
    {"AGC-Gain", Filter::Agc, false},
    {"correct max. phase", Filter::MaxPhase, false},
    {"corr.max.phase/wrap", Filter::MaxPhaseWrap, false},
    {"dynamic correction", Filter::DynamicCorrection, false},
    {"time cut", Filter::TimeCut, false},
    {"timedependent decon.", Filter::TDDecon, false},
    {"energy decay", Filter::EnergyDecay, false},
    {"manual gain (y)", Filter::ManualGain, false},
    {"move starttime", Filter::MoveStartTime, false},
    {"remove header gain", Filter::RemoveHeaderGain, false},
    {"scaled windowgain(x)", Filter::WindowGain, false},
    {"gain function", Filter::GainFunction, false},
    {"div. compensation", Filter::Divergence, false},
    {"x-distance decay(db)", Filter::DistanceDecay, false},
    {"envelope", Filter::Envelope, false},
    {"instant.frequency", Filter::InstantFrequency, false},
    {"instant.phase/2Pi", Filter::InstantPhase, false},
    {"instant.phase/cont.", Filter::InstantPhaseCont, false},
    {"bandpassbutterworth", Filter::Butterworth, true},
    {"walsh bandpass", Filter::Walsh, false},
    {"filter/timedependent", Filter::TimeDependentBandpass, true},
    {"notchfilter/frequ.", Filter::Notch, true},
    {"deconvolution", Filter::Deconvolution, true},
    {"autocorrelation", Filter::Autocorrelation, false},
    {"crosscorrelation", Filter::Crosscorrelation, false},
    {"shaping", Filter::Shaping, false},
    {"remove jitter", Filter::RemoveJitter, false},
    {"addition", Filter::Addition, false},
    {"multiplication", Filter::Multiplication, false},
    {"square", Filter::Square, false},
    {"conv. v to epsilon", Filter::VelocityToEpsilon, false},
    {"root", Filter::Root, false},
    {"natural log", Filter::NaturalLog, false},
    {"absolute", Filter::Absolute, false},
    {"exp x", Filter::ExpX, false},
    {"reciprocal (1/value)", Filter::Reciprocal, false},
    {"set ampl.range to 0", Filter::SetRangeToZero, false},
    {"integration", Filter::Integration, false},
    {"differentiation", Filter::Differentiation, false},
    {"declipping", Filter::Declipping, false},
    {"YFlipProfile", Filter::YFlip, false},
    {"background removal", Filter::BackgroundRemoval, false},
}};

// Returns a pointer into the constant table, so it stays valid for the whole program, or null for
// an unknown label.
const LabelRow* findLabel(const std::string& label)
{
    for (const LabelRow& row : Labels) {
        // Declipping is matched by its beginning, because its label carries a variant:
        // "declipping/threshold" finds the "declipping" row. ApplyTraceFilter looks at the full
        // label again to tell the variants apart.
        if (row.Kind == Filter::Declipping) {
            if (label.compare(0, row.Label.size(), row.Label) == 0) return &row;
        } else if (label == row.Label) {
            return &row;
        }
    }
    return nullptr;
}

int nextPowerOfTwo(int n)
{
    // The length is capped at the last filter buffer index, so that a transform of this length
    // stays inside the FilterArray buffers.
    int p = 2;
    NextPowerOfTwo(n, p);
    return std::min(p, FilterBufferLast);
}

// The results of the run with no defined value: a phase where the spectrum (or the trace and its
// quadrature trace) is 0, an instantaneous frequency where the trace and its quadrature trace
// are.
struct UndefinedResults {
    long long Blank = 0;    // traces without any defined value
    long long Partly = 0;   // traces with some
    long long Values = 0;   // the undefined values of the latter
};
// Plain counters without locking: they are raised from ApplyTraceFilter's own cases and not from
// ApplyIndependentTraceFilter, which is the part that runs on workers.
UndefinedResults Undefined;

// The traces of the run's "deconvolution" (they run on the worker threads), and those whose
// filter the recursion ended early.
std::atomic<int> DeconvolvedTraces{0};
ShortenedFilters ShortenedDeconvolution;

// Counts a trace's Count undefined values of Of values it writes.
void countUndefined(int Count, int Of)
{
    // A trace with nothing undefined leaves the counters alone. For example, 3 undefined of 512
    // raises Partly by 1 and Values by 3, while 512 of 512 raises Blank alone.
    if (Count <= 0 || Of <= 0) return;
    if (Count >= Of) {
        ++Undefined.Blank;
    } else {
        ++Undefined.Partly;
        Undefined.Values += Count;
    }
}

std::string tracesText(long long n) { return std::to_string(n) + (n == 1 ? " trace" : " traces"); }

// The band-limited trace of the complex-trace labels (the attribute reads neighbouring
// samples, so it cannot work in place).
FilterArray BandLimited{};

// Identity of a file for the kept results: its name, size and modification time.
struct FileStamp {
    std::string Name;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Time{};
    // All three members take part, so a file rewritten under the same name and with the same size
    // is still told apart by its modification time.
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& name)
{
    FileStamp s;
    s.Name = name;
    std::error_code ec;
    // The file read (the held one of a pair read as one commit's) is the one described.
    const std::string read = NameForReading(ResolveExistingPath(name));
    s.Size = std::filesystem::file_size(read, ec);
    // On failure file_size returns the largest possible value, which is replaced by 0 here. The
    // error code overloads are used so that a file that cannot be examined yields a stamp instead
    // of an exception.
    if (ec) s.Size = 0;
    s.Time = std::filesystem::last_write_time(read, ec);
    return s;
}

// The reference time of the phase alignment, measured once per file and settings.
struct PhaseReference {
    // Everything up to Quarter is the key under which Result was measured. A setting that
    // influences the measurement must be added here, to the comparison and to the assignment in
    // phaseReference, or an outdated reference time would be reused.
    bool Valid = false;
    FileStamp File;
    int Mode = 0, Onset = 0, Traces = 0, Samples = 0;
    float A = 0.0f, B = 0.0f, TimeIncrement = 0.0f;
    double StartTime = 0.0;
    bool Quarter = false;
    float Result = 0.0f;
};
PhaseReference KeptPhase;

// The operators of "timedependent decon.", designed once per header and parameters.
struct DeconOperators {
    // Samples to TimeDimension form the key, and the members after it hold the outcome. A refusal
    // is kept like a design, so a refused set of parameters is not designed again for every trace.
    bool Valid = false;
    int Samples = 0, TypeCode = 0, p1 = 0, p3 = 0;
    float TimeIncrement = 0.0f, p4 = 0.0f, p5 = 0.0f, p6 = 0.0f, p7 = 0.0f;
    Str20 TimeDimension;
    bool Refused = false;
    std::string Refusal;
    TDDeconDesign Design;
};
DeconOperators KeptDecon;

// Floats are compared for exact equality, as they are copies of the same settings and not computed
// values. The parameter p2 is left out because it goes to TDDeconApply for each trace and has no
// part in the design.
bool deconKeyMatches(const StepParameters& s)
{
    const DeconOperators& k = KeptDecon;
    return k.Valid && k.Samples == SamplesPerTrace && k.TimeIncrement == TimeIncrement && k.TypeCode == s.TypeCode &&
           k.p1 == s.p1 && k.p3 == s.p3 && k.p4 == s.p4 && k.p5 == s.p5 && k.p6 == s.p6 && k.p7 == s.p7 &&
           k.TimeDimension == TimeDimension;
}

// The operators for the current header and step; null when the design was refused.
const DeconOperators* deconOperators()
{
    const StepParameters& s = CurrentStepParameters;
    if (!deconKeyMatches(s)) {
        DeconOperators& k = KeptDecon;
        // Starting from an empty record drops the previous operators and refusal text before the
        // new key is filled in.
        k = DeconOperators{};
        k.Valid = true;
        k.Samples = SamplesPerTrace;
        k.TimeIncrement = TimeIncrement;
        k.TypeCode = s.TypeCode;
        k.p1 = s.p1;
        k.p3 = s.p3;
        k.p4 = s.p4;
        k.p5 = s.p5;
        k.p6 = s.p6;
        k.p7 = s.p7;
        k.TimeDimension = TimeDimension;
        // The integer TypeCode carries epsilon in millionths: 500 stands for 0.0005.
        const float epsilon = static_cast<float>(s.TypeCode) * 0.000001f;
        k.Refused = !DesignTDDecon(k.Design, epsilon, s.p1, s.p3, s.p4, s.p5, s.p6, s.p7, k.Refusal);
    }
    if (KeptDecon.Refused) return nullptr;
    // Reached with a new design and with a kept one, so the notice is also handed over when the
    // design was made earlier by PrepareTimeDependentDecon.
    AddStepEndMessage(TDDeconZeroNotice(KeptDecon.Design));
    return &KeptDecon;
}

// The reference time of the phase alignment over the primary file. Reading the file uses
// TraceSamples and CurrentTraceHeader; the header of the trace being filtered is put back.
float phaseReference(const PhaseSearch& search, bool quarter)
{
    const StepParameters& s = CurrentStepParameters;
    const FileStamp file = stampOf(SlotFileName[1]);
    PhaseReference& k = KeptPhase;
    // Once the key matches, later traces take the kept time and the file is not searched again.
    // Measuring reads the primary file, so without this the search would be repeated for each
    // trace filtered.
    if (k.Valid && k.File == file && k.Mode == search.Mode && k.Onset == s.p3 && k.A == search.Threshold &&
        k.B == search.Frequency && k.Quarter == quarter && k.Traces == NumberOfTraces && k.Samples == SamplesPerTrace &&
        k.TimeIncrement == TimeIncrement && k.StartTime == StartTime)
        return k.Result;
    TraceHeader header;
    std::memcpy(static_cast<void*>(&header), static_cast<const TraceHeader*>(&CurrentTraceHeader), sizeof header);
    float result = 0.0f;
    MeanMaxPhaseTime(SlotFileName[1], search, result, false, quarter);
    std::memcpy(static_cast<TraceHeader*>(&CurrentTraceHeader), &header, sizeof header);
    // The values are assigned by position, so their order must follow the declaration of
    // PhaseReference. Several neighbours share a type, and swapping two of them would compile
    // without complaint.
    k = PhaseReference{true, file, search.Mode, s.p3, NumberOfTraces, SamplesPerTrace, search.Threshold,
                       search.Frequency, TimeIncrement, StartTime, quarter, result};
    return result;
}

float signOf(float u) { return SingleSign(u); }

void copyTrace(const FilterArray& Input, FilterArray& Output, int n)
{
    // Index 0 is left alone, as are the samples of Output above n.
    std::copy_n(Input.begin() + 1, ClampToFilterBuffer(n), Output.begin() + 1);
}

// Applies f to each sample by itself. No neighbour is read, so the result at i depends on Input at
// i alone.
template <typename F> void mapSamples(const FilterArray& Input, FilterArray& Output, int n, F f)
{
    n = ClampToFilterBuffer(n);
    for (int i = 1; i <= n; ++i) Output[i] = f(Input[i]);
}

// Changes the sampling inside a window of b samples that follows sample a. The first quarter is
// stretched to double length by interpolation, the rest is thinned to its even samples, and
// everything outside is copied one to one. With a = 100 and b = 40, samples 101 to 110 fill places
// 101 to 120, and the even samples from 112 to 138 fill places 121 to 134.
void removeJitter(const FilterArray& Input, FilterArray& Output, int N)
{
    const int a = RoundToInt(CurrentStepParameters.p4 / TimeIncrement);
    const int b = RoundToInt(CurrentStepParameters.p5 / TimeIncrement);
    const int q = b / 4;
    const int last = FilterBufferLast;
    // Counts the samples written so far. It runs apart from i, because the stretched part writes
    // two samples for each one read and the thinned part skips some.
    int j = 0;
    // The loop condition leaves room for one sample, but the stretched part writes two, so the
    // second could fall behind the buffer's end without this check.
    const auto put = [&](int at, float v) {
        if (at >= 1 && at <= last) Output[at] = v;
    };
    for (int i = 1; i <= N && j < last; ++i) {
        const float u = Input[i];
        if (i <= a || i >= a + b) {
            put(++j, u);
        } else if (i <= a + q) {
            // The inserted sample lies midway between this one and the next: 4 followed by 10
            // gives 4 and 7. Past the end of the buffer the next sample is taken as 0.
            const float next = i + 1 <= last ? Input[i + 1] : 0.0f;
            put(j + 1, u);
            put(j + 2, u + 0.5f * (next - u));
            j += 2;
        } else if (i % 2 == 0) {
            put(++j, u);
        }
    }
}

void removeHeaderGain(const FilterArray& Input, FilterArray& Output, FilterArray& Aux, int N)
{
    // GainValues keeps the times at 1 to 8 and the gains at 9 to 16, so more than 8 points would
    // make the two halves overlap. The limit is written back to the shared count.
    if (GainValueCount > 8) GainValueCount = 8;
    const int count = std::max(GainValueCount, 0);
    SelectedTraceCount = count;
    for (int k = 1; k <= count; ++k) {
        // The shared curve lists are borrowed here: SelectedTraces receives sample numbers, not
        // trace numbers. Point 2, for example, takes its time from GainValues[2] and its gain from
        // GainValues[10]. The gain is negated so that the resulting curve undoes it. Earlier
        // contents of both lists are lost.
        SelectedTraces[k] = GainSampleAtTime(GainValues[k]);
        SelectedValues[k] = -GainValues[k + 8];
    }
    // Without gain points there is no gain to undo (the curve of an empty list would be 1 dB).
    if (count == 0) {
        copyTrace(Input, Output, N);
        return;
    }
    InterpolateGainCurve(Aux, SelectedTraces, SelectedValues, true);
    for (int i = 1; i <= N; ++i) Output[i] = Input[i] * Aux[i];
}

// Computes an attribute of the complex trace in stages: band-pass into BandLimited, attribute into
// Output, then a median filter for the frequency alone. BandLimited is a single shared buffer, so
// two traces cannot pass through here at the same time.
void complexAttribute(FilterArray& Input, FilterArray& Output, FilterArray& Aux, int N, const std::string& label,
                      bool isFrequency, int lower, int upper)
{
    const StepParameters& s = CurrentStepParameters;
    const int n = nextPowerOfTwo(N);
    const float scaled = 1000.0f * TimeIncrement;
    BandpassFilterTrace(Input, BandLimited, n, scaled, s.p4, s.p5, s.p6, s.p7, false, 0, 1);
    bool skipped = false;
    const int undefined = ComplexTraceAttribute(BandLimited, Output, n, scaled, label, skipped, N);
    // The frequency is defined from sample 2 to the one before the transform's last.
    countUndefined(undefined, isFrequency ? std::min(N, n - 1) - 1 : std::min(N, n));
    // The number of samples that could have been undefined differs by attribute. For N = 1000 and
    // n = 1024 the frequency counts 999 (samples 2 to 1000) and the phase 1000; a wrong total
    // would report blank traces as partly defined.
    if (!isFrequency) return;
    // The median reads neighbouring samples, so it needs an untouched copy of the frequencies.
    // Whatever Aux held before is overwritten.
    Aux = Output;
    MedianFilter(Aux, Output, N, lower, upper, 0.0f);
}

} // namespace

// Also true for a label that merely begins with "declipping", as findLabel matches that row by its
// beginning.
bool IsTraceFilterLabel(const std::string& Label) { return findLabel(Label) != nullptr; }

std::vector<std::string> TraceFilterLabels()
{
    std::vector<std::string> labels;
    for (const LabelRow& row : Labels) labels.emplace_back(row.Label);
    return labels;
}

// Belongs before a run and while no worker is filtering. The counters would otherwise add to those
// of the previous run, and calling it before the notices are fetched would empty them.
void ResetTraceFilterRunCache()
{
    KeptPhase = PhaseReference{};
    KeptDecon = DeconOperators{};
    Undefined = UndefinedResults{};
    DeconvolvedTraces = 0;
    ShortenedDeconvolution.clear();
}

namespace {
// True for the label of the per-trace deconvolution, whose traces ShortenedDeconvolution holds.
bool isDeconvolution(const std::string& Label)
{
    const LabelRow* row = findLabel(Label);
    return row != nullptr && row->Kind == Filter::Deconvolution;
}
} // namespace

std::string ShortenedFiltersNotice(const std::string& Label)
{
    // The counts are kept without a label, so a request for another step's label must give an
    // empty text here.
    if (!isDeconvolution(Label)) return {};
    return ShortenedDeconvolution.notice(Label, DeconvolvedTraces,
                                         "more white noise (p7) or a shorter filter (p6) keeps it whole");
}

std::string UnfiniteTracesNotice(const std::string& Label)
{
    if (!isDeconvolution(Label)) return {};
    return ShortenedDeconvolution.unfiniteNotice(Label, DeconvolvedTraces);
}

std::string UndefinedResultsNotice(const std::string& Label)
{
    const UndefinedResults& u = Undefined;
    // The counters do not record which label raised them. Label merely chooses the wording, so it
    // has to be the label of the run just finished.
    if (u.Blank == 0 && u.Partly == 0) return {};
    const bool spectrum = Label == "trace phase-spectrum";
    const bool frequency = Label == "instant.frequency";
    const bool continued = Label == "instant.phase/cont.";
    // The continued phase adds its offset to the value taken.
    const std::string value = frequency  ? "frequency is undefined and written as 0"
                              : spectrum ? "phase is undefined and written as 1.5708 (pi/2)"
                              : continued ? "phase is undefined and taken as 1.5708 (pi/2) plus the offset the "
                                            "continued phase has reached"
                                          : "phase is undefined and taken as 1.5708 (pi/2)";
    // A trace without signal continues its phase by pi at its first sample (pi/2 lies more than
    // pi/2 from the 0 it starts from) and keeps that offset: it holds 3 pi/2 throughout.
    const std::string blankValue =
        continued ? "phase is undefined and written as 4.71239 (3 pi/2: pi/2 and the offset pi of the first sample)"
                  : value;
    std::string text;
    if (u.Blank > 0)
        text = Label + ": " + tracesText(u.Blank) + (u.Blank == 1 ? " holds" : " hold") +
               (spectrum ? " no signal in the window - their spectrum is 0 at every frequency, whose "
                         : " no signal after the band-pass - their ") +
               blankValue + " throughout";
    // Blank and partly undefined traces can occur in the same run. Each group then gets its own
    // line, blank traces first.
    if (u.Partly > 0) {
        if (!text.empty()) text += '\n';
        text += Label + ": " +
                (spectrum ? "the spectrum is 0 at " + std::to_string(u.Values) + " frequencies"
                          : std::to_string(u.Values) + " samples are 0 together with the quadrature trace") +
                " in " + tracesText(u.Partly) + " - there the " + value;
    }
    return text;
}

// Designs the operators ahead of the traces, so that a refusal can be reported with its reason. In
// ApplyTraceFilter a refused design leaves the trace at 0. Refusal is written on failure alone,
// and the design stays kept for the traces that follow with the same header and parameters.
bool PrepareTimeDependentDecon(std::string& Refusal)
{
    if (deconOperators()) return true;
    Refusal = KeptDecon.Refusal;
    return false;
}

// Handled becomes false for an empty or unknown label and stays true otherwise, even where a case
// leaves the output at 0. What Aux means depends on the kind: gain factors for energy decay and
// manual gain, the trace to subtract for background removal, one of the two traces for
// crosscorrelation, and working space for several others.
void ApplyTraceFilter(FilterArray& Input, FilterArray& Output, FilterArray& Aux, int& WindowLength,
                      float& ReferenceNorm, bool FirstTrace, bool& NonAmplitude, bool& Handled, int TraceNumber,
                      MovingBandJudgement* Judgement)
{
    // Emptied for every label, so a judgement from an earlier trace cannot be taken for this one
    // when the filter gives none.
    if (Judgement) {
        Judgement->Judged = false;
        Judgement->Windows.clear();
    }
    StepParameters& s = CurrentStepParameters;
    NonAmplitude = false;
    Handled = true;
    // Cases that break off early rely on this clearing for their zero output. Input and Output
    // must therefore be different buffers.
    std::fill_n(Output.begin() + 1, ClampToFilterBuffer(SamplesPerTrace), 0.0f);
    if (s.ProcessingLabel.empty()) {
        Handled = false;
        return;
    }
    // Written as a negation so that NaN is turned away along with zero and negative values. Most
    // cases divide by the increment or pass it on. The trace is then zeros, but Handled stays
    // true.
    if (!(TimeIncrement > 0.0f)) return;

    const LabelRow* row = findLabel(s.ProcessingLabel);
    if (!row) {
        Handled = false;
        return;
    }
    const Filter kind = row->Kind;
    const int N = ClampToFilterBuffer(OutputSamplesPerTrace);

    // The window of the window filters.
    int lower = 0, upper = 0;
    if (kind == Filter::MeanFilter || kind == Filter::MedianFilter || kind == Filter::Dewow ||
        kind == Filter::InstantFrequency) {
        // The limited value goes back into the shared step parameters, so later traces and readers
        // of the step see it too.
        if (s.p4 < 0.0f) s.p4 = 0.0f;
        // Dewow gives its window as a time, the others as a number of samples. With an increment
        // of 0.5, a dewow window of 10 becomes 20 samples, and the halves below then reach from
        // -10 to 10. The least width of 1 gives 0 to 0, the sample itself.
        const int w = std::clamp(kind == Filter::Dewow ? RoundToInt(s.p4 / TimeIncrement) : RoundToInt(s.p4), 1, 2048);
        WindowLength = w;
        lower = -(w / 2);
        upper = w / 2;
    }
    if (kind == Filter::Deconvolution) s.p7 = std::clamp(s.p7, 0.0f, 100.0f);
    // Both ends belong to the range: with p2 = 10 and p3 = 20, traces 9 and 21 are copied
    // unfiltered. The test stands after the parameters are limited, so WindowLength is set for
    // copied traces as well.
    if (row->Range && s.x4 == 1 && (TraceNumber < s.p2 || TraceNumber > s.p3)) {
        copyTrace(Input, Output, N);
        return;
    }

    const float dt = TimeIncrement;
    switch (kind) {
    case Filter::MeanFilter: RunningMean(Input, Output, N, lower, upper); break;
    case Filter::MedianFilter: MedianFilter(Input, Output, N, lower, upper, s.p6); break;
    case Filter::Dewow: SubtractRunningMean(Input, Output, N, lower, upper); break;
    case Filter::DcShift: {
        int first = 0, last = 0;
        // The times may be given in either order. The mean is taken over this window but
        // subtracted from the whole trace: window values 2, 4, 6 and 8 shift every sample down by
        // 5.
        TimeWindowToSamples(std::min(s.p4, s.p5), std::max(s.p4, s.p5), first, last);
        float sum = 0.0f;
        for (int k = first; k <= last; ++k) sum += Input[k];
        const float m = sum / static_cast<float>(last - first + 1);
        for (int i = 1; i <= N; ++i) Output[i] = Input[i] - m;
        break;
    }
    case Filter::Bandpass:
        // A band below the trace's lowest frequency or above its Nyquist frequency passes
        // nothing: the output stays 0.
        if (BandpassBandBelowTrace(s.TypeCode, s.p4, s.p5, s.p6, s.p7, N) ||
            BandpassBandAboveNyquist(s.TypeCode, s.p4, s.p5, s.p6, s.p7))
            break;
        BandpassFilterTrace(Input, Output, nextPowerOfTwo(N), 1000.0f * dt, s.p4, s.p5, s.p6, s.p7, false, s.TypeCode,
                            s.p1);
        break;
    // The same function that the workers call, so both routes treat a trace alike.
    case Filter::RandomNoise: ApplyIndependentTraceFilter(Input, Output, Aux, TraceNumber); break;
    case Filter::Resampling:
        if (s.TypeCode == 0) {
            // The input spacing is the saved increment, since TimeIncrement describes the output
            // of the step.
            ResampleTrace(Input, Output, SamplesPerTrace, SavedTimeIncrement, s.p4);
        } else {
            const int lengthIn = nextPowerOfTwo(N);
            // The new length keeps the duration: 1000 samples at 0.5 become 2000 at 0.25. It is
            // derived from N, which comes from OutputSamplesPerTrace, and not from
            // SamplesPerTrace, so assigning it for each trace does not compound the change.
            SamplesPerTrace = static_cast<std::uint16_t>(
                std::clamp(RoundToInt(N * static_cast<double>(SavedTimeIncrement) / dt), 1, MaxSamplesPerTrace));
            FourierResample(Input, Output, lengthIn, nextPowerOfTwo(SamplesPerTrace));
        }
        break;
    case Filter::Whitening:
        SpectralWhitening(Input, Output, nextPowerOfTwo(N), 1000.0f * dt, s.p4, s.p5, 1000.0f / (2.0f * dt), s.p6);
        break;
    case Filter::Spectrum:
    case Filter::PhaseSpectrum: {
        NonAmplitude = true;
        // TimeIncrement is replaced by the frequency step at the end of this case. From the second
        // trace on it no longer holds the time increment, so the saved one has to be used.
        const double tin = SavedTimeIncrement;
        if (!(tin > 0.0)) break;
        // The window ends are times on the original axis: with a start of 10 and an increment of
        // 0.5, a time of 30 is sample 40.
        const int first = RoundToInt((s.p4 - SavedStartTime) / tin);
        const int last = RoundToInt((s.p5 - SavedStartTime) / tin);
        const int taper = std::max(RoundToInt(s.p6 / tin), 0);
        // A padding factor below 1 is taken as 1 (no padding).
        const int m = SpectrumPaddedSamples(N, s.TypeCode);
        // The window and taper are applied to Input itself, which no longer holds the original
        // trace afterwards.
        SpectrumTaper(Input, m, first, last, taper);
        const int n = nextPowerOfTwo(m);
        float df = 0.0f;
        if (kind == Filter::Spectrum) {
            AmplitudeSpectrum(Input, Output, n, SavedTimeIncrement, df);
        } else {
            // Pair 1, the removed zero frequency, is left out of the count: every spectrum lacks it.
            const int written = std::min<int>(SamplesPerTrace, n / 2);
            countUndefined(PhaseSpectrum(Input, Output, n, SavedTimeIncrement, df, written), written - 1);
        }
        // From here on the samples follow each other in frequency, so the header's increment
        // becomes the frequency step.
        TimeIncrement = df;
        break;
    }
    case Filter::Agc:
        // The gained samples as the step's output holds them (floats for a 16-bit input).
        ApplyAgcGain(Input, Output, s.p4, s.p5, SamplesPerTrace, s.p6, s.p7, s.x1,
                     FilterOutputSampleFormat(s.ProcessingLabel, SampleFormat));
        break;
    case Filter::MaxPhase:
    case Filter::MaxPhaseWrap: {
        const bool wrap = kind == Filter::MaxPhaseWrap;
        PhaseSearch search;
        search.Mode = s.TypeCode;
        search.Threshold = s.p4;
        search.Frequency = s.p5;
        search.Onset = s.p3 == 1;
        // The first trace triggers the search through the primary file, and the others get the
        // kept value. The wrap variant has its own entry in the key, so the two labels do not
        // share a reference.
        const float reference = phaseReference(search, wrap);
        int polarity = 0;
        AlignMaxPhase(Input, Output, search, s.p2, reference, polarity, wrap);
        break;
    }
    case Filter::DynamicCorrection: DynamicCorrection(Input, Output, s.p4, s.p5); break;
    case Filter::TimeCut: TimeCut(Input, Output, s.p4, s.p5); break;
    case Filter::TDDecon: {
        const DeconOperators* d = deconOperators();
        if (!d) break;
        float scale = 0.0f;
        TDDeconApply(Input, Output, d->Design.Operators, d->Design.N, d->Design.K, s.p2, scale);
        break;
    }
    // The caller must have filled Aux with one factor per sample before the call, as nothing here
    // computes it.
    case Filter::EnergyDecay:
    case Filter::ManualGain:
        for (int i = 1; i <= N; ++i) Output[i] = Input[i] * Aux[i];
        break;
    case Filter::MoveStartTime: {
        // A positive shift puts zeros in front and lengthens the trace; a negative one drops its
        // beginning. With N = 500, a shift of 20 gives 520 samples with Input[1] at place 21, and
        // -20 gives 480 with Input[21] at place 1.
        const int shift = RoundToInt(s.p4 / dt);
        const int count = std::clamp(N + shift, 0, MaxSamplesPerTrace);
        SamplesPerTrace = static_cast<std::uint16_t>(count);
        StartTime = 0.0;
        for (int i = 1; i <= count; ++i) {
            const int k = i - shift;
            Output[i] = k >= 1 && k <= N ? Input[k] : 0.0f;
        }
        break;
    }
    case Filter::RemoveHeaderGain: removeHeaderGain(Input, Output, Aux, N); break;
    case Filter::WindowGain: {
        // The window in either order, as the file's mean is measured.
        int first = 0, last = 0;
        TimeWindowToSamples(std::min(s.p4, s.p5), std::max(s.p4, s.p5), first, last);
        float sum = 0.0f;
        for (int k = first; k <= last; ++k) sum += std::fabs(Input[k]);
        const float m = sum / static_cast<float>(last - first + 1);
        // A window of zeros gets the factor 0 instead of a division by zero, so the whole trace
        // becomes 0. Otherwise a mean of 0.5 with p6 = 2 multiplies each sample by 4.
        const float f = m > 0.0f ? 1.0f / m : 0.0f;
        for (int i = 1; i <= N; ++i) Output[i] = Input[i] * f * s.p6;
        break;
    }
    case Filter::GainFunction: {
        float attenuation = 1.0f, frequency = 1.0f;
        GainFunctionFactors(Input, attenuation, frequency);
        ApplyGainFunction(Input, Output, attenuation, frequency, s.p4, s.p5, s.p6, s.p7);
        break;
    }
    case Filter::Divergence: CompensateDivergence(Input, Output, s.TypeCode, s.p4); break;
    case Filter::DistanceDecay: {
        const double dx = CurrentTraceHeader.ShotX - CurrentTraceHeader.ReceiverX;
        const double dy = CurrentTraceHeader.ShotY - CurrentTraceHeader.ReceiverY;
        double d = std::sqrt(dx * dx + dy * dy);
        // p5 is the least distance used, which keeps traces with shot and receiver at nearly the
        // same place from being scaled to almost nothing. Offsets of 3 and 4 give a distance of 5,
        // and with p4 = 2 a factor of 10.
        if (d < s.p5) d = s.p5;
        for (int i = 1; i <= N; ++i) Output[i] = static_cast<float>(Input[i] * s.p4 * d);
        break;
    }
    case Filter::Envelope:
    case Filter::InstantPhase:
    case Filter::InstantPhaseCont:
    case Filter::InstantFrequency:
        // The envelope is still an amplitude; the phases and the frequency are not, and the caller
        // learns this through the flag.
        NonAmplitude = kind != Filter::Envelope;
        complexAttribute(Input, Output, Aux, N, s.ProcessingLabel, kind == Filter::InstantFrequency, lower, upper);
        break;
    case Filter::Butterworth:
    case Filter::TimeDependentBandpass: {
        // A band below the trace's lowest frequency passes nothing: the output stays 0 (the
        // sections would leave some 1e-15 of the trace).
        const float high = kind == Filter::Butterworth ? std::max(s.p4, s.p5) : std::max({s.p4, s.p5, s.p6, s.p7});
        if (high < LowestTraceFrequency(N, dt)) break;
        bool first = FirstTrace;
        // The plain Butterworth has one band, so the second pair of corners is 0 and no judgement
        // is passed on. The time-dependent form uses both pairs and can fill Judgement.
        if (kind == Filter::Butterworth)
            RecursiveBandpassTrace(Input, Output, N, s.p4, s.p5, 0.0, 0.0, 0.001 * dt, first, false);
        else
            RecursiveBandpassTrace(Input, Output, N, s.p4, s.p5, s.p6, s.p7, 0.001 * dt, first, true, Judgement);
        break;
    }
    case Filter::Walsh: WalshBandpassTrace(Input, Output, N, s.p4, s.p5, s.p6, s.p7); break;
    case Filter::Notch:
        BandpassFilterTrace(Input, Output, nextPowerOfTwo(N), 1000.0f * dt, s.p4, s.p5, s.p6, s.p7, true, 0, 1);
        break;
    case Filter::Deconvolution: ApplyIndependentTraceFilter(Input, Output, Aux, TraceNumber); break;
    case Filter::Autocorrelation: AutocorrelationTrace(Input, Output, s.p4, s.p5, s.p6); break;
    case Filter::Crosscorrelation:
        // Aux is the first of the two correlated traces and must be supplied by the caller. With
        // p1 = 1 the correlation goes through the Fourier transform, otherwise it is summed
        // directly.
        if (s.p1 == 1) CrossCorrelateFFT(Aux, Input, Output, WindowLength, ReferenceNorm, true);
        else CrossCorrelateDirect(Aux, Input, Output, WindowLength, ReferenceNorm, true);
        break;
    case Filter::Shaping: ShapeTrace(Input, Output, s.p5, s.p6, s.TypeCode); break;
    case Filter::RemoveJitter: removeJitter(Input, Output, N); break;
    case Filter::Addition: mapSamples(Input, Output, N, [&](float u) { return u + s.p4; }); break;
    case Filter::Multiplication: {
        // The limits differ on purpose: first may reach N + 1 and last may drop to 0. A window
        // behind the trace gives N + 1 to N, one before it gives 1 to 0, and the loop then runs
        // for no sample instead of scaling an edge sample.
        const int first = ClippedSampleNumber((s.p6 - StartTime) / dt, 1, N + 1, SampleRounding::TowardZero);
        const int last = ClippedSampleNumber((s.p7 - StartTime) / dt, 0, N, SampleRounding::TowardZero);
        copyTrace(Input, Output, N);
        // This label has its own trace range, applied for any x4 other than 0, while the table
        // rule asks for exactly 1. It comes after the copy, so traces outside the range pass
        // unchanged.
        if (s.x4 != 0 && (TraceNumber < s.p2 || TraceNumber > s.p3)) break;
        for (int i = first; i <= last; ++i) Output[i] = Input[i] * s.p4;
        break;
    }
    // The sign is kept, so -3 becomes -9.
    case Filter::Square: mapSamples(Input, Output, N, [](float u) { return signOf(u) * u * u; }); break;
    case Filter::VelocityToEpsilon:
        // A p4 that rounds to 0 converts velocity to epsilon as (0.3 / v) squared, where 0.1 gives
        // 9. Other values select the way back, where 9 gives 0.1. Values that cannot be converted
        // become 0.
        if (RoundToInt(s.p4) == 0)
            mapSamples(Input, Output, N, [](float u) { return std::fabs(u) > 1e-20f ? 0.09f / (u * u) : 0.0f; });
        else
            mapSamples(Input, Output, N, [](float u) { return u > 0.0f ? 0.3f / std::sqrt(u) : 0.0f; });
        break;
    case Filter::Root: mapSamples(Input, Output, N, [](float u) { return signOf(u) * std::sqrt(std::fabs(u)); }); break;
    case Filter::NaturalLog:
        // The logarithm of the absolute value gets the sample's sign. Below 1 the logarithm is
        // negative, so 0.5 gives about -0.69 and -0.5 about 0.69.
        mapSamples(Input, Output, N, [](float u) { return signOf(u) * LnOrZero(std::fabs(u)); });
        break;
    case Filter::Absolute: mapSamples(Input, Output, N, [](float u) { return std::fabs(u); }); break;
    // Despite its label this raises the absolute value to the power p4 and puts the sign back: -2
    // with p4 = 3 gives -8. Values near zero are written as 0, which also covers a negative
    // exponent.
    case Filter::ExpX:
        mapSamples(Input, Output, N, [&](float u) {
            return std::fabs(u) <= 1e-20f ? 0.0f : signOf(u) * static_cast<float>(RealPower(std::fabs(u), s.p4));
        });
        break;
    case Filter::Reciprocal: mapSamples(Input, Output, N, [](float u) { return u == 0.0f ? 0.0f : 1.0f / u; }); break;
    case Filter::SetRangeToZero:
        // Both limits count as inside. With p4 above p5 no sample qualifies and the trace is
        // unchanged.
        mapSamples(Input, Output, N, [&](float u) { return s.p4 <= u && u <= s.p5 ? 0.0f : u; });
        break;
    case Filter::Integration:
    case Filter::Differentiation: {
        copyTrace(Input, Output, N);
        const int n = nextPowerOfTwo(N);
        // The transform works in place on n samples of Output, and those above N may still hold an
        // earlier trace. They have to be 0 or they would leak into the result.
        std::fill(Output.begin() + 1 + N, Output.begin() + 1 + n, 0.0f);
        // Each pass integrates or differentiates once more. A p4 that rounds to 0 or less leaves
        // the plain copy.
        const int passes = RoundToInt(s.p4);
        for (int k = 0; k < passes; ++k)
            SpectralIntegrateDifferentiate(Output, n, kind == Filter::Integration ? 1 : 2, RoundToInt(s.p5));
        break;
    }
    case Filter::Declipping: Declip(Input, Output, s.p4, s.p5, s.ProcessingLabel == "declipping/threshold"); break;
    case Filter::YFlip: {
        const int n = ClampToFilterBuffer(SamplesPerTrace);
        // Sample 1 goes to n and sample n to 1. The mirrored places would be overwritten before
        // they are read if both arrays were the same.
        for (int i = 1; i <= n; ++i) Output[n + 1 - i] = Input[i];
        break;
    }
    case Filter::BackgroundRemoval: {
        const int n = ClampToFilterBuffer(SamplesPerTrace);
        // Aux must already hold the background trace, as it is subtracted without any scaling.
        for (int i = 1; i <= n; ++i) Output[i] = Input[i] - Aux[i];
        break;
    }
    }
}

bool TraceFilterRunsOnWorkers(const std::string& Label)
{
    const LabelRow* row = findLabel(Label);
    // Just these two kinds have a branch in ApplyIndependentTraceFilter. Adding another here
    // without a branch there would give zero traces.
    return row && (row->Kind == Filter::Deconvolution || row->Kind == Filter::RandomNoise);
}

// May run for several traces at once, so each call needs its own Output and Work. The step
// parameters and header values are read without a lock and must not change while the workers run.
// The results recorded for the notices go to the atomic counter and to ShortenedDeconvolution.
void ApplyIndependentTraceFilter(const FilterArray& Input, FilterArray& Output, FilterArray& Work, int TraceNumber)
{
    const StepParameters& s = CurrentStepParameters;
    std::fill_n(Output.begin() + 1, ClampToFilterBuffer(SamplesPerTrace), 0.0f);
    if (!(TimeIncrement > 0.0f)) return;
    const LabelRow* row = findLabel(s.ProcessingLabel);
    if (!row) return;
    if (row->Kind == Filter::RandomNoise) {
        AddRandomNoise(Input, Output, Work, s.p4, s.p5, s.p6, s.TypeCode, TraceNumber);
    } else if (row->Kind == Filter::Deconvolution) {
        // The range rule is repeated here because the workers call this function directly and do
        // not pass the test in ApplyTraceFilter.
        if (s.x4 == 1 && (TraceNumber < s.p2 || TraceNumber > s.p3)) {
            copyTrace(Input, Output, ClampToFilterBuffer(OutputSamplesPerTrace));
            return;
        }
        // Limited in a local copy, since writing to the shared parameters from several threads
        // would be a data race.
        float white = std::clamp(s.p7, 0.0f, 100.0f);
        const int missing = SpikingDeconvolutionTrace(Input, Output, s.p4, s.p5, s.p6, white, TraceNumber);
        // Traces copied because of the range have already returned, so the total counts just those
        // that were really deconvolved.
        ++DeconvolvedTraces;
        // This value is a marker and not a number of samples, so it is tested before the count is
        // used.
        if (missing == UnfiniteDesignWindow) {
            ShortenedDeconvolution.addUnfinite(TraceNumber);
        } else if (missing > 0) {
            // For a full length of 64 with 10 missing, the trace is recorded with 54 of 64 filter
            // samples.
            const int length = SpikingFilterSamples(s.p4, s.p5, s.p6);
            ShortenedDeconvolution.add(TraceNumber, length - missing, length);
        }
    }
}

int FilterOutputSampleFormat(const std::string& Label, int InputFormat, int TypeCode)
{
    // Labels whose results do not fit integer samples, through their range or their fractions. The
    // texts must equal those in Labels, as an entry that differs would silently keep the integer
    // format.
    static constexpr std::array<std::string_view, 15> floatResults = {
        "instant.phase/2Pi", "instant.phase/cont.", "trace phase-spectrum", "reciprocal (1/value)", "natural log",
        "conv. v to epsilon", "root", "exp x", "square", "autocorrelation", "crosscorrelation",
        "div. compensation", "AGC-Gain", "energy decay", "spectral whitening"};
    const bool integer = InputFormat == 0 || InputFormat == 2;
    const bool floatResult = std::find(floatResults.begin(), floatResults.end(), Label) != floatResults.end() ||
                             (Label == "mix profile" && (TypeCode == 2 || TypeCode == 3));
    // Each integer format is followed by its float counterpart: 0 becomes 1 and 2 becomes 3. Float
    // input keeps its format. TypeCode matters for "mix profile" alone.
    return integer && floatResult ? InputFormat + 1 : InputFormat;
}

// Scans the whole file using the trace count and length of the current header, which must
// therefore describe this file. TraceSamples is overwritten with the last trace read.
void FileMaxAbsAmplitude(const std::string& FileName, float& MaxAbs)
{
    MaxAbs = 0.0f;
    ClearIOResult();
    RecordFile f;
    // A file that cannot be opened gives 0, the same as a file of zeros, and the error state is
    // cleared so that it does not surface in a later operation.
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    const int traces = NumberOfTraces;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    for (int t = 1; t <= traces; ++t) {
        ReadTraceRecord(f, TraceSamples, n);
        // With the running maximum as the first argument, a NaN sample fails the comparison and is
        // passed over.
        for (int i = 1; i <= n; ++i) MaxAbs = std::max(MaxAbs, std::fabs(TraceSamples[i]));
    }
    f.close();
    ClearIOResult();
}
