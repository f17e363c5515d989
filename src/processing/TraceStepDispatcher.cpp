#include "processing/TraceStepDispatcher.h"

#include "base/SampleNumbers.h"
#include "processing/AmplitudeSteps.h"
#include "processing/ClippedSamples.h"
#include "processing/StepParameterRules.h"
#include "processing/filters/PhaseCorrections.h"
#include "state/PlotSettings.h"
#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "base/TraceBatches.h"
#include "base/TraceHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "base/WorkerThreads.h"
#include "state/HeaderTitles.h"
#include "processing/StepTable.h"
#include "platform/MessageDialogs.h"
#include "processing/DeconvolutionStep.h"
#include "processing/ProcessingRunState.h"
#include "processing/ProcessingSequences.h"
#include "processing/SpectrumSpikes.h"
#include "processing/StepFiles.h"
#include "processing/TraceStatistics.h"
#include "processing/UnchangedOutput.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"
#include "processing/filters/Spectra.h"
#include "processing/filters/TraceFilterDispatcher.h"
#include "processing/filters/WienerFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace {

// The header variables a trace step may change beyond those of the save area.
struct HeaderTexts {
    Str20 TimeDimension, AmplitudeText;
    std::string UserAxisText1, UserAxisText2;
    int GainValueCount = 0;
    decltype(::GainValues) GainValues{};
    ProcessingHistoryType History{};

    void keep()
    {
        TimeDimension = ::TimeDimension;
        AmplitudeText = ::AmplitudeText;
        UserAxisText1 = ::UserAxisText1;
        UserAxisText2 = ::UserAxisText2;
        GainValueCount = ::GainValueCount;
        GainValues = ::GainValues;
        History = ProcessingHistory;
    }
    void putBack() const
    {
        ::TimeDimension = TimeDimension;
        ::AmplitudeText = AmplitudeText;
        ::UserAxisText1 = UserAxisText1;
        ::UserAxisText2 = UserAxisText2;
        ::GainValueCount = GainValueCount;
        ::GainValues = GainValues;
        ProcessingHistory = History;
    }
};

// Puts the input's header back when the run ends, whichever way.
class InputHeaderGuard {
public:
    InputHeaderGuard() { texts_.keep(); }
    ~InputHeaderGuard()
    {
        RestoreFileHeaderValues();
        texts_.putBack();
    }
    InputHeaderGuard(const InputHeaderGuard&) = delete;
    InputHeaderGuard& operator=(const InputHeaderGuard&) = delete;

private:
    HeaderTexts texts_;
};

// The whole-file steps of the runner's own Part.
struct OwnWholeFileStep {
    const char* Label;
    WholeFileStepFunction Run;
};
const OwnWholeFileStep OwnWholeFileSteps[] = {
    {"deconvolution/shap.", Deconvolution},
    {"spectrum spikes", SuppressSpectrumSpikes},
};

WholeFileStepFunction ownWholeFileStep(const std::string& label)
{
    for (const OwnWholeFileStep& step : OwnWholeFileSteps)
        if (label == step.Label) return step.Run;
    return nullptr;
}

// Labels whose gain curve only the file-step runner fills.
bool fileStepGainLabel(const std::string& label) { return label == "energy decay" || label == "manual gain (y)"; }

int nextPowerOfTwo(int n)
{
    int p = 2;
    NextPowerOfTwo(n, p);
    return p;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The three trace buffers of a run.
FilterArray InputTrace{}, OutputTrace{}, AuxTrace{};

// The frequency unit of a spectrum of data in the current time unit.
Str20 frequencyDimension(const Str20& time)
{
    const std::string two = time.substr(0, 2);
    if (two == "MS" || two == "ms") return "HZ";
    if (two == "\xB5s") return "KHZ";
    if (two == "ps") return "GHZ";
    return "MHZ";
}

// A copy of the current trace header, so that the rebuilt reference or background (which reads
// other traces) leaves each output trace with the header of its own input trace.
struct TraceHeaderCopy {
    TraceHeader header;
    void keep() { std::memcpy(static_cast<void*>(&header), static_cast<const TraceHeader*>(&CurrentTraceHeader), sizeof header); }
    void putBack() const
    {
        std::memcpy(static_cast<TraceHeader*>(&CurrentTraceHeader), &header, sizeof header);
    }
};

double tracePosition(int t) { return ProfileStartPosition + (t - 1) * static_cast<double>(TraceIncrement); }

bool refuse(const std::string& text, bool& AbortFlag)
{
    ShowErrorOK(text);
    AbortFlag = true;
    return false;
}

// The sum of the squares of trace[1..samples], in eight partial sums that the processor adds side
// by side instead of one after the other.
double energyOf(const FilterArray& trace, int samples)
{
    const int n = ClampToFilterBuffer(samples);
    std::array<double, 8> part{};
    int i = 1;
    for (; i + 7 <= n; i += 8)
        for (int j = 0; j < 8; ++j) part[static_cast<std::size_t>(j)] += static_cast<double>(trace[i + j]) * trace[i + j];
    double e = 0.0;
    for (; i <= n; ++i) e += static_cast<double>(trace[i]) * trace[i];
    for (const double p : part) e += p;
    return e;
}

// The most energy a trace of "filter/timedependent" may come out with, relative to its input's,
// before its band counts as ringing. A design redone at every sample is no fixed filter: its
// two passes meet different sections at each sample, and a trace can come out with a few
// hundredths more energy than it went in with (1.029 times for a band moving from 50-400 to
// 100-2499 MHz over the 51 ns traces of the example, 1.0006 the other way); such a trace is
// scaled back to its input's energy, whichever way the band moves. More than a tenth counts as
// ringing: 1.15 times for a corner that falls to a fifth within 64 samples, orders of magnitude
// for a narrow band moving towards the Nyquist frequency.
constexpr double MovingBandEnergyTolerance = 1.1;

// The refusal of "filter/timedependent" when a trace comes out with more energy than it went in
// with: a narrow band redesigned at every sample as it moves excites the recursive sections, and
// no filter may add energy.
std::string ringingBandRefusal(const StepParameters& s, int trace, double gain)
{
    const std::string unit = FrequencyUnitName(TimeDimension);
    const auto band = [&unit](float low, float high) {
        return ShortNumberText(low) + "-" + ShortNumberText(high) + (unit.empty() ? "" : " " + unit);
    };
    return s.ProcessingLabel + ": trace " + std::to_string(trace) + " comes out with " + ShortNumberText(gain) +
           " times the energy it went in with - the band moving from " + band(s.p4, s.p5) + " at the trace start to " +
           band(s.p6, s.p7) + " at its end rings as it moves; choose a wider band or a slower change - processing "
           "step " + s.ProcessingLabel + " not possible";
}

// The windows of a trace in which what the moving band of "filter/timedependent" adds is judged:
// its quarters. The trace's early arrival holds most of its energy, so a band that rings in the
// later part of the trace leaves the whole trace's energy almost as it was.
constexpr int MovingBandWindows = 4;
// A window of a trace rings when the moving band leaves there more energy than the fixed band of
// the window passes, by more than this share of what the fixed band passes ...
constexpr double MovingBandRingingShare = 1.0;
// ... by more than this share of the energy the trace went in with (a window that holds next to
// nothing of a trace is not named for it).
constexpr double MovingBandRingingFloor = 1e-3;

// The windows in which the moving band rings, judged trace by trace against the fixed band of
// each window: a trace that rings is named whatever the other traces of the run do, so that a
// run over part of a profile names there the traces a run over all of it names. Said as
// "filter/timedependent: traces 150-170: in 38.4-51 ns the moving band adds up to 571 times the
// energy the fixed band passes (7.2 times over these traces) - ringing of the moving filter":
// "up to" the most in one trace named, in brackets the sum over the traces named.
class MovingBandRinging {
public:
    // Judges trace `trace`: Input as it went into the moving band, Output as it came out (before
    // any scaling), Energy the energy it went in with.
    void judge(int trace, const FilterArray& Input, const FilterArray& Output, int Samples, double Energy)
    {
        const StepParameters& s = CurrentStepParameters;
        judge(trace,
              MovingBandWindowEnergies(Input, Output, Samples, s.p4, s.p5, s.p6, s.p7, 0.001 * TimeIncrement,
                                       MovingBandWindows),
              Energy);
    }
    // Judges trace `trace` by its windows as the band judged them while it filtered the trace.
    void judge(int trace, const std::vector<MovingBandWindow>& windows, double Energy)
    {
        for (std::size_t w = 0; w < windows.size(); ++w) {
            const MovingBandWindow& window = windows[w];
            const double added = window.Moving - window.Fixed;
            if (!(added > MovingBandRingingShare * window.Fixed) || !(added > MovingBandRingingFloor * Energy)) continue;
            Window& judged = windows_[w];
            judged.First = window.First;
            judged.Last = window.Last;
            judged.Moving += window.Moving;
            judged.Fixed += window.Fixed;
            judged.Traces.push_back(trace);
            judged.Most = std::max(judged.Most, window.Fixed > 0.0 ? added / window.Fixed : added);
        }
    }
    // Says each window that rings in some trace, naming its traces.
    void say(const std::string& Label) const
    {
        const std::string unit = TimeDimension.empty() ? "" : " " + std::string(TimeDimension);
        const auto time = [](int sample) {
            return ShortNumberText(static_cast<float>(StartTime + static_cast<double>(sample - 1) * TimeIncrement));
        };
        for (const auto& entry : windows_) {
            const Window& w = entry.second;
            const double added = w.Moving - w.Fixed;
            if (w.Traces.empty()) continue;
            AddStepEndMessage(Label + ": " + tracesText(w.Traces) + ": in " + time(w.First) + "-" + time(w.Last) + unit +
                              " the moving band adds up to " + threeDigits(w.Most) +
                              " times the energy the fixed band passes (" +
                              threeDigits(w.Fixed > 0.0 ? added / w.Fixed : added) +
                              " times over these traces) - ringing of the moving filter");
        }
    }

private:
    struct Window {
        int First = 0, Last = 0;
        std::vector<int> Traces;          // those in which it rings
        double Moving = 0.0, Fixed = 0.0; // summed over them
        double Most = 0.0;                // the most it adds in one of them
    };
    // A ratio in three digits ("571", "7.2").
    static std::string threeDigits(double ratio)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3g", ratio);
        return text;
    }
    // "trace 7", "traces 3-17, 160, 200-201", the first ten runs and how many traces more.
    static std::string tracesText(const std::vector<int>& traces)
    {
        constexpr std::size_t NamedRuns = 10;
        std::string text = traces.size() == 1 ? "trace " : "traces ";
        std::size_t runs = 0, k = 0;
        for (; k < traces.size() && runs < NamedRuns; ++runs) {
            std::size_t end = k;
            while (end + 1 < traces.size() && traces[end + 1] == traces[end] + 1) ++end;
            text += (runs > 0 ? ", " : "") + std::to_string(traces[k]) +
                    (end > k ? "-" + std::to_string(traces[end]) : std::string());
            k = end + 1;
        }
        if (k < traces.size()) text += " and " + std::to_string(traces.size() - k) + " more";
        return text;
    }
    std::map<std::size_t, Window> windows_;
};

// The preparations before the trace loop that read the input or set the output header. False,
// after a message, when the step cannot run.
bool prepare(RecordFile& in, int& windowLength, float& referenceNorm, int& keptEnsemble, int& referenceTrace,
             bool& AbortFlag)
{
    StepParameters& s = CurrentStepParameters;
    const std::string& label = s.ProcessingLabel;
    const std::string& input = SlotFileName[1];
    std::fill(AuxTrace.begin(), AuxTrace.end(), 0.0f);
    if (label == "add random noise") {
        FileMaxAbsAmplitude(input, s.p6);
    } else if (label == "crosscorrelation") {
        MeanTraceOfRange(AuxTrace, in, windowLength, referenceNorm, true);
        keptEnsemble = CurrentTraceHeader.EnsembleNo;
        referenceTrace = RoundToInt(s.p6);
    } else if (label == "shaping") {
        ShapingLengths.NF = ClippedSampleNumber(s.p4 / TimeIncrement, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max(), SampleRounding::TowardZero);
        int bestLag = 0, lags = 0;
        ShapingWaveletArrays& w = ShapingWavelets;
        const int designed = DesignShapingFilter(w.A, w.D, w.F, w.X, w.E, w.W, ShapingLengths.NA, ShapingLengths.ND,
                                                 ShapingLengths.NF, ShapingLengths.NOut, bestLag, lags);
        if (lags == 0)
            return refuse("no wavelets for shaping designed - processing step " + label + " not possible", AbortFlag);
        if (designed > 0 && designed < ShapingLengths.NF) {
            ShortenedFilters shortened;
            shortened.add(1, designed, ShapingLengths.NF);
            AddStepEndMessage(shortened.notice(label, 0, "a shorter filter (p4) keeps it whole"));
        }
    } else if (label == "background removal") {
        if (s.TypeCode == 4) {
            // The background is the desired output of the shaping wavelets: without one there is
            // none to remove.
            if (!ShapingDesiredOutputDesigned())
                return refuse("no wavelets for shaping designed - processing step " + label + " not possible", AbortFlag);
            const std::vector<double>& d = ShapingWavelets.D;
            const int n = std::min({static_cast<int>(SamplesPerTrace), ShapingLengths.ND, static_cast<int>(d.size()) - 1});
            for (int i = 1; i <= n; ++i) AuxTrace[i] = static_cast<float>(d[static_cast<std::size_t>(i)]);
        } else {
            if (s.TypeCode == 0) {
                s.p6 = static_cast<float>(ProfileStartPosition);
                s.p7 = static_cast<float>(tracePosition(NumberOfTraces));
            } else if (s.TypeCode == 1) {
                int first = 1, last = 1;
                FindEnsembleNearOffsetTrace(first, last, keptEnsemble, in);
                s.p6 = static_cast<float>(tracePosition(first));
                s.p7 = static_cast<float>(tracePosition(last));
            }
            float meanAbs = 0.0f;
            MeanTraceOfRange(AuxTrace, in, windowLength, meanAbs, false);
        }
    } else if (label == "medianfilter") {
        if (s.p5 > 0.0f) {
            s.p6 = 0.0f;
            if (s.p5 > 100.0f) s.p5 = 100.0f;
            MaxAmplitudeOfFile(in, s.p6, 1);
            s.p6 = 0.01f * s.p6 * s.p5;
        } else {
            s.p6 = 0.0f;
        }
    } else if (label == "timedependent decon.") {
        std::string refusal;
        if (!PrepareTimeDependentDecon(refusal))
            return refuse(refusal + " - processing step " + label + " not possible", AbortFlag);
    } else if (label == "time cut") {
        // The output's length, as the filter sets it on every trace.
        const double samples = TimeCutSamples(s.p4, TimeIncrement);
        SamplesPerTrace = static_cast<std::uint16_t>(samples >= 1.0 ? std::min<double>(samples, MaxSamplesPerTrace) : 1);
    } else if (label == "move starttime") {
        const int shift = RoundToInt(s.p4 / TimeIncrement);
        const int count = OutputSamplesPerTrace + shift;
        if (count <= 0)
            return refuse("move starttime by " + std::to_string(shift) + " samples leaves no sample of " + input +
                              " - processing step not possible",
                          AbortFlag);
        SamplesPerTrace = static_cast<std::uint16_t>(std::min(count, MaxSamplesPerTrace));
        StartTime = 0.0;
    } else if (label == "trace-spectrum" || label == "trace phase-spectrum") {
        const int n = std::min(nextPowerOfTwo(SpectrumPaddedSamples(OutputSamplesPerTrace, s.TypeCode)), FilterBufferLast);
        SamplesPerTrace = static_cast<std::uint16_t>(std::min(n / 2, MaxSamplesPerTrace));
        const std::string unit = FrequencyUnitName(TimeDimension);
        TimeDimension = frequencyDimension(TimeDimension);
        SetFrequencyAxisTitle(false);
        StartTime = 0.0;
        float df = 0.0f;
        std::fill(InputTrace.begin(), InputTrace.end(), 0.0f);
        AmplitudeSpectrum(InputTrace, OutputTrace, n, SavedTimeIncrement, df);
        TimeIncrement = df;
        // p7 is the highest frequency kept; none or none above 0 keeps the whole spectrum.
        if (s.p7 > 0.0f && (SamplesPerTrace - 1) * TimeIncrement > s.p7) {
            SamplesPerTrace = static_cast<std::uint16_t>(std::max(RoundToInt(s.p7 / TimeIncrement), 1));
            // Below the first frequency the output keeps the zero frequency alone, which no
            // spectrum holds: its amplitude is 0 and its phase undefined.
            if (SamplesPerTrace == 1) {
                const auto frequency = [&unit](double f) { return ShortNumberText(f) + (unit.empty() ? "" : " " + unit); };
                AddStepEndMessage(label + ": p7 = " + frequency(s.p7) +
                                  " (highest frequency kept) lies below the first frequency " + frequency(TimeIncrement) +
                                  " of the spectrum - the output keeps the zero frequency alone, " +
                                  (label == "trace-spectrum" ? std::string("which no spectrum holds (0)")
                                                             : std::string("whose phase is undefined and written as "
                                                                           "1.5708 (pi/2)")));
            }
        }
    } else if (label == "resampling") {
        if (!(s.p4 > 0.0f))
            return refuse("new sample interval " + ShortNumberText(s.p4) + " is not above 0 - processing step " + label +
                              " not possible",
                          AbortFlag);
        TimeIncrement = ResampledTimeIncrement(s, SavedTimeIncrement);
        SamplesPerTrace = static_cast<std::uint16_t>(std::clamp(
            RoundToInt(OutputSamplesPerTrace * static_cast<double>(SavedTimeIncrement) / TimeIncrement), 1,
            MaxSamplesPerTrace));
    }
    return true;
}

// The samples of the trace buffers a run can touch: the transform length of the longest
// trace (a spectrum's padded length) and the pad of the recursive filters.
int touchedSamples()
{
    const StepParameters& s = CurrentStepParameters;
    int longest = std::max<int>(OutputSamplesPerTrace, SamplesPerTrace);
    if (s.ProcessingLabel == "trace-spectrum" || s.ProcessingLabel == "trace phase-spectrum")
        longest = std::max(longest, SpectrumPaddedSamples(OutputSamplesPerTrace, s.TypeCode));
    const int n = std::max(nextPowerOfTwo(std::min(longest, FilterBufferLast)), 256);
    return std::min(n + 64, FilterBufferLast);
}

// The traces of a label whose traces are independent of each other (TraceFilterRunsOnWorkers):
// this thread reads a batch and writes the batch before it in file order while the worker
// threads filter the batch between, each trace into buffers of its worker. Written counts the
// traces written; false when a write failed or Cancel stopped the run (AbortFlag set).
bool runIndependentTraces(RecordFile& in, ReplacementOutput& out, const std::string& output, int traces, int inputSamples, int touched,
                          std::size_t recordSize, int inputFormat, int outputFormat, int& written, bool& AbortFlag)
{
    const int outputSamples = ClampToFilterBuffer(SamplesPerTrace);
    const std::size_t inStride = static_cast<std::size_t>(inputSamples) + 1;
    const std::size_t outStride = static_cast<std::size_t>(outputSamples) + 1;
    const int threads = WorkerThreadsFor(traces);
    const int batch = BatchOfTraces(traces, std::max(inputSamples, outputSamples), threads);
    struct Slot {
        std::vector<float> input, output;
        std::vector<TraceHeader> headers;
    };
    std::array<Slot, 2> slots;
    for (Slot& slot : slots) {
        slot.input.assign(inStride * static_cast<std::size_t>(batch), 0.0f);
        slot.output.assign(outStride * static_cast<std::size_t>(batch), 0.0f);
        slot.headers.resize(static_cast<std::size_t>(batch));
    }
    struct Buffers {
        FilterArray input{}, output{}, work{};
    };
    std::vector<std::unique_ptr<Buffers>> buffers;
    for (int w = 0; w < threads; ++w) buffers.push_back(std::make_unique<Buffers>());

    TraceBatches frame;
    frame.Count = traces;
    frame.Batch = batch;
    frame.Threads = threads;
    frame.UntilCancel = true;
    frame.Read = [&](int, int n, int side) {
        Slot& slot = slots[static_cast<std::size_t>(side)];
        SampleFormat = inputFormat;
        for (int b = 0; b < n; ++b) {
            ReadTraceRecord(in, slot.input.data() + inStride * static_cast<std::size_t>(b), inputSamples);
            slot.headers[static_cast<std::size_t>(b)] = CurrentTraceHeader;
        }
    };
    frame.Work = [&](int first, int, int b, int worker, int side) {
        Slot& slot = slots[static_cast<std::size_t>(side)];
        Buffers& w = *buffers[static_cast<std::size_t>(worker)];
        std::fill_n(w.input.begin() + 1, touched, 0.0f);
        std::fill_n(w.output.begin() + 1, touched, 0.0f);
        std::copy_n(slot.input.data() + inStride * static_cast<std::size_t>(b) + 1, inputSamples, w.input.begin() + 1);
        ApplyIndependentTraceFilter(w.input, w.output, w.work, first + b + 1);
        std::copy_n(w.output.begin() + 1, outputSamples, slot.output.data() + outStride * static_cast<std::size_t>(b) + 1);
    };
    frame.Write = [&](int first, int n, int side) {
        Slot& slot = slots[static_cast<std::size_t>(side)];
        for (int b = 0; b < n && !AbortFlag; ++b) {
            static_cast<TraceHeader&>(CurrentTraceHeader) = slot.headers[static_cast<std::size_t>(b)];
            SampleFormat = outputFormat;
            WriteTraceRecord(out.file, slot.output.data() + outStride * static_cast<std::size_t>(b), CurrentTraceHeader,
                             SamplesPerTrace, output, static_cast<std::int64_t>(recordSize), AbortFlag);
            SampleFormat = inputFormat;
            ++written;
            const int t = first + b + 1;
            if (t % StepProgressInterval == 0 || AbortFlag) {
                ProgressReplaceLine(StatusLineIndex,
                                    "process trace no: " + std::to_string(t) + " of " + std::to_string(NumberOfTraces));
                ProgressStepIt();
            }
        }
        return !AbortFlag;
    };
    CancelRequested = false;
    if (!RunTraceBatches(frame)) AbortFlag = true;
    return !AbortFlag;
}

} // namespace

std::vector<std::string> TraceStepWholeFileLabels()
{
    std::vector<std::string> labels;
    for (const OwnWholeFileStep& step : OwnWholeFileSteps) labels.emplace_back(step.Label);
    return labels;
}

bool TraceStepRunsLabel(const std::string& Label)
{
    if (ownWholeFileStep(Label) || FindStepTableRow(StepRunnerKind::TraceStep, Label)) return true;
    return IsTraceFilterLabel(Label) && !fileStepGainLabel(Label);
}

void RunTraceProcessingStep(bool& ErrorFlag, bool& AbortFlag, bool& Handled, bool& NonAmplitude, bool MakeNames,
                            bool ClearStatus)
{
    StepParameters& s = CurrentStepParameters;
    Handled = true;
    // A 16-bit output that clips samples says so when the step ends.
    StepClipReport clipReport(ErrorFlag, AbortFlag);
    if (TraceStepRunsLabel(s.ProcessingLabel)) {
        SayHeldStepMessage();
        SayStepFrequencyBand(s);
    }
    ProgressBegin(NumberOfTraces, StepProgressInterval);
    SaveFileHeaderValues();
    InputHeaderGuard inputHeader;
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    if (MakeNames) MakeProcessedFileNames();
    ErrorFlag = false;
    // An output that holds every input trace as it was is said when the step ends.
    const UnchangedOutputCheck unchanged(ErrorFlag, AbortFlag);
    const std::string label = s.ProcessingLabel;

    // Whole-file steps.
    if (WholeFileStepFunction step = ownWholeFileStep(label)) {
        ShowProcessingFiles(ClearStatus);
        RunStepOnCurrentParameters(step, label, AbortFlag);
        return;
    }
    if (FindStepTableRow(StepRunnerKind::TraceStep, label)) {
        ShowProcessingFiles(ClearStatus);
        RunStepFromTable(StepRunnerKind::TraceStep, label, AbortFlag);
        return;
    }
    // A label of another runner: nothing is opened or written.
    if (!TraceStepRunsLabel(label)) {
        Handled = false;
        return;
    }

    if (StepOutputIsStepInput(AbortFlag)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    RecordFile in;
    if (!OpenRunnerInput(in, input, ErrorFlag)) return;
    StepRunningScope running;
    ShowProcessingFiles(ClearStatus);
    ResetTraceFilterRunCache();
    int windowLength = 0, keptEnsemble = 0, referenceTrace = 0;
    float referenceNorm = 0.0f;
    if (!prepare(in, windowLength, referenceNorm, keptEnsemble, referenceTrace, AbortFlag)) return;

    // Results that 16-bit samples cannot hold (phases, logarithms, reciprocals, squares,
    // correlations, ...) are written as floats of the same header generation.
    const int inputFormat = SavedSampleFormat;
    const bool phase = startsWith(label, "instant.phase");
    const int outputFormat = FilterOutputSampleFormat(label, inputFormat);
    SampleFormat = outputFormat;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    SampleFormat = inputFormat;
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        in.close();
        ShowErrorAbort("error during opening output file " + output + " - " + out.failure());
        ErrorFlag = true;
        return;
    }
    ProjectDriveNumber = DriveNumberOf(output);

    const int traces = TracesHeldInFile(in, SavedNumberOfTraces);
    const int inputSamples = std::min(OutputSamplesPerTrace, MaxSamplesPerTrace);
    const int touched = touchedSamples();
    const bool crosscorrelation = label == "crosscorrelation";
    const bool background = label == "background removal";
    const bool movingBand = label == "filter/timedependent";
    // The rise in energy of each trace of the moving band scaled back to its input's energy;
    // the windows in which it rings, the windows of a trace as the band judged them, and the
    // input it filtered.
    std::vector<double> scaledBack;
    MovingBandRinging ringing;
    MovingBandJudgement judgement;
    judgement.Count = MovingBandWindows;
    std::unique_ptr<FilterArray> movingInput = movingBand ? std::make_unique<FilterArray>() : nullptr;
    // The traces of a phase alignment that come out as they went in.
    const bool alignsPhase = label == "correct max. phase" || label == "corr.max.phase/wrap";
    int unmoved = 0;
    std::fill(InputTrace.begin(), InputTrace.end(), 0.0f);
    std::fill(OutputTrace.begin(), OutputTrace.end(), 0.0f);
    bool firstTrace = true;
    int written = 0;
    TraceHeaderCopy header;
    // Cancel in the processing-status window ends the step; nothing is written then.
    CancelRequested = false;
    if (TraceFilterRunsOnWorkers(label))
        runIndependentTraces(in, out, output, traces, inputSamples, touched, recordSize, inputFormat, outputFormat, written,
                             AbortFlag);
    for (int t = 1; t <= traces && !TraceFilterRunsOnWorkers(label); ++t) {
        std::fill_n(InputTrace.begin() + 1, touched, 0.0f);
        std::fill_n(OutputTrace.begin() + 1, touched, 0.0f);
        SampleFormat = inputFormat;
        ReadTraceRecord(in, InputTrace, inputSamples);
        const double d = tracePosition(t);
        bool allZero = true;
        for (int i = 1; i <= inputSamples && allZero; ++i) allZero = InputTrace[i] == 0.0f;

        if (crosscorrelation && s.p2 == 1 && CurrentTraceHeader.EnsembleNo != keptEnsemble) {
            header.keep();
            s.p6 = static_cast<float>(t + referenceTrace - 1);
            MeanTraceOfRange(AuxTrace, in, windowLength, referenceNorm, true);
            header.putBack();
            SeekRecord64(in, t);
        }
        if (crosscorrelation) keptEnsemble = CurrentTraceHeader.EnsembleNo;

        if (background) {
            if (s.TypeCode == 1 && CurrentTraceHeader.EnsembleNo != keptEnsemble) {
                header.keep();
                int first = t, last = t;
                FindEnsembleNearOffsetTrace(first, last, keptEnsemble, in);
                s.p6 = static_cast<float>(tracePosition(first));
                s.p7 = static_cast<float>(tracePosition(last));
                float meanAbs = 0.0f;
                MeanTraceOfRange(AuxTrace, in, windowLength, meanAbs, false);
                header.putBack();
                SeekRecord64(in, t);
            }
            if ((s.TypeCode == 3 && (d < s.p6 || d > s.p7)) || allZero)
                std::copy_n(InputTrace.begin() + 1, std::min<int>(SamplesPerTrace, FilterBufferLast), OutputTrace.begin() + 1);
            else
                ApplyTraceFilter(InputTrace, OutputTrace, AuxTrace, windowLength, referenceNorm, firstTrace,
                                 NonAmplitude, Handled, t);
        } else if (movingBand) {
            // The filter replaces its input: the energy going in is measured first, and the
            // input is kept for the fixed bands it is judged against.
            const double before = energyOf(InputTrace, inputSamples);
            std::copy_n(InputTrace.begin(), static_cast<std::size_t>(ClampToFilterBuffer(inputSamples)) + 1,
                        movingInput->begin());
            ApplyTraceFilter(InputTrace, OutputTrace, AuxTrace, windowLength, referenceNorm, firstTrace, NonAmplitude,
                             Handled, t, &judgement);
            const double after = energyOf(OutputTrace, SamplesPerTrace);
            if (after > before && !(after <= before * MovingBandEnergyTolerance)) {
                refuse(ringingBandRefusal(s, t, before > 0.0 ? after / before : after), AbortFlag);
                break;
            }
            // A trace the band filtered (not one outside the trace range, nor one the band passes
            // nothing of) is judged window by window as the filter made it; the windows in which
            // the band rings are said when the step ends.
            const int n = ClampToFilterBuffer(OutputSamplesPerTrace);
            const bool filtered = !(s.x4 == 1 && (t < s.p2 || t > s.p3)) &&
                                  !(std::max({s.p4, s.p5, s.p6, s.p7}) < LowestTraceFrequency(n, TimeIncrement));
            // The band judged its windows while it filtered; where it did not run (no time
            // increment) they are judged here.
            if (filtered && judgement.Judged) ringing.judge(t, judgement.Windows, before);
            else if (filtered) ringing.judge(t, *movingInput, OutputTrace, n, before);
            if (after > before) {
                // A rise within the rounding of the moving design is taken back: the trace is
                // scaled to the energy it went in with. More is a band that rings.
                const float scale = static_cast<float>(std::sqrt(before / after));
                for (int i = 1; i <= ClampToFilterBuffer(SamplesPerTrace); ++i) OutputTrace[i] *= scale;
                scaledBack.push_back(after / before);
            }
        } else {
            ApplyTraceFilter(InputTrace, OutputTrace, AuxTrace, windowLength, referenceNorm, firstTrace, NonAmplitude,
                             Handled, t);
            // A phase alignment moves no trace when every phase lies at the reference time.
            if (alignsPhase) {
                const int n = std::min<int>(SamplesPerTrace, FilterBufferLast);
                unmoved += std::equal(InputTrace.begin() + 1, InputTrace.begin() + 1 + n, OutputTrace.begin() + 1);
            }
        }
        firstTrace = s.x4 == 1 && s.p2 > t;

        if (!crosscorrelation || s.TypeCode == 1 || t != RoundToInt(s.p6)) {
            SampleFormat = outputFormat;
            WriteTraceRecord(out.file, OutputTrace, CurrentTraceHeader, SamplesPerTrace, output,
                             static_cast<std::int64_t>(recordSize), AbortFlag);
            SampleFormat = inputFormat;
            ++written;
        }
        if (t % StepProgressInterval == 0 || AbortFlag) {
            ProgressReplaceLine(StatusLineIndex,
                                "process trace no: " + std::to_string(t) + " of " + std::to_string(NumberOfTraces));
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) AbortFlag = true;
        }
        if (AbortFlag) break;
    }
    if (crosscorrelation) s.p6 = static_cast<float>(referenceTrace);
    in.close();
    ClearIOResult();
    // A failed write leaves no output: an older file of the name stays as it was.
    if (AbortFlag) return;
    AddStepEndMessage(UndefinedResultsNotice(label));
    AddStepEndMessage(UnfiniteTracesNotice(label));
    AddStepEndMessage(ShortenedFiltersNotice(label));
    if (alignsPhase && written > 0 && unmoved == written)
        AddStepEndMessage(label + ": the phase of every trace lies at the reference time - traces copied unchanged");
    // Every trace scaled back is said, one that rings as well: the scaling changed its samples.
    ringing.say(label);
    const auto scaled = static_cast<int>(scaledBack.size());
    double largestRise = 1.0;
    for (const double rise : scaledBack) largestRise = std::max(largestRise, rise);
    if (scaled > 0)
        AddStepEndMessage(label + ": " + std::to_string(scaled) + (scaled == 1 ? " trace" : " traces") +
                          " came out with up to " + ShortNumberText(largestRise) +
                          " times the energy of the input trace - each scaled back to its input's energy");
    NumberOfTraces = written;
    SampleFormat = outputFormat;

    // The gain removed leaves the output header without a gain table.
    if (label == "remove header gain") {
        if (GainValueCount <= 0) AddStepEndMessage(NoHeaderGainNotice(label));
        ClearHeaderGainTable();
    }
    if (phase) AmplitudeText = "PHASE";
    else if (startsWith(label, "instant.frequency")) AmplitudeText = "FREQUENCY";
    else if (label == "conv. v to epsilon") AmplitudeText = RoundToInt(s.p4) == 0 ? "epsilon" : "v [m/ns]";
    CommitStepOutputPair(out, AbortFlag, [] { RecordStepInHistory(); });
}

float ResampledTimeIncrement(const StepParameters& s, float input)
{
    if (s.TypeCode != 1 || !(input > 0.0f)) return s.p4;
    if (input < s.p4) return static_cast<float>(nextPowerOfTwo(RoundToInt(s.p4 / input))) * input;
    if (input > s.p4) return input / static_cast<float>(nextPowerOfTwo(RoundToInt(input / s.p4)));
    return s.p4;
}
