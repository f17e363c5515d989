#include "processing/StepParameterRules.h"

#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "platform/Paths.h"
#include "processing/AmplitudeGains.h"
#include "processing/ClippedSamples.h"
#include "processing/StepReference.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/PhaseCorrections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using Rule = StepParameterRule;
using Rules = std::vector<Rule>;
using K = StepRuleKind;

Rule one(K kind, const std::string& name)
{
    Rule r;
    r.Kind = kind;
    r.Names = {name};
    return r;
}

Rule above(const std::string& name, double low)
{
    Rule r = one(K::Range, name);
    r.HasLow = r.LowOpen = true;
    r.Low = low;
    return r;
}

Rule atLeast(const std::string& name, double low)
{
    Rule r = one(K::Range, name);
    r.HasLow = true;
    r.Low = low;
    return r;
}

Rule between(const std::string& name, double low, double high)
{
    Rule r = atLeast(name, low);
    r.HasHigh = true;
    r.High = high;
    return r;
}

// Above `low`, at most `high` (an angle: above 0 and at most 90 degrees).
Rule aboveUpTo(const std::string& name, double low, double high)
{
    Rule r = between(name, low, high);
    r.LowOpen = true;
    return r;
}

// The largest whole number a step's loops count up to.
constexpr double IntCounterLimit = 2147483647.0;

Rule traceNumber(const std::string& name) { return one(K::TraceNumber, name); }
Rule traceNumberOrFirst(const std::string& name) { return one(K::TraceNumberOrFirst, name); }
Rule spectrumBins(const std::string& name) { return one(K::SpectrumBins, name); }
Rule traceCount(const std::string& name) { return one(K::TraceCount, name); }
Rule sampleNumber(const std::string& name) { return one(K::SampleNumber, name); }
Rule sampleCount(const std::string& name) { return one(K::SampleCount, name); }
Rule timeLength(const std::string& name) { return one(K::TimeLength, name); }

Rule order(K kind, std::vector<std::string> names)
{
    Rule r;
    r.Kind = kind;
    r.Names = std::move(names);
    return r;
}
Rule notDecreasing(std::vector<std::string> names) { return order(K::NotDecreasing, std::move(names)); }
Rule increasing(std::vector<std::string> names) { return order(K::Increasing, std::move(names)); }
Rule timeWindow(const std::string& start, const std::string& end) { return order(K::TimeWindow, {start, end}); }
Rule timeSpan(const std::string& a, const std::string& b) { return order(K::TimeSpan, {a, b}); }

// The output of a step: `traces` sizes its traces, `samples` (when named) its samples.
Rule outputSize(std::vector<std::string> names, double (*traces)(const StepParameters&),
                double (*samples)(const StepParameters&) = nullptr)
{
    Rule r = order(K::OutputSize, std::move(names));
    r.OutputTraces = traces;
    r.OutputSamples = samples;
    return r;
}

double inputSamples(const StepParameters&) { return SamplesPerTrace; }
// A factor of a step as it rounds it: below 1 counts as 1.
double factor(float v) { return std::max(std::nearbyint(static_cast<double>(v)), 1.0); }
// "expand": p4 traces and p5 samples in place of one.
double expandedTraces(const StepParameters& s) { return std::max(NumberOfTraces, 0) * factor(s.p4); }
double expandedSamples(const StepParameters& s) { return SamplesPerTrace * factor(s.p5); }
// "make equidist.traces": the positions p5 to p6, p4 apart.
double equidistantTraces(const StepParameters& s)
{
    return s.p4 > 0.0f ? std::nearbyint((static_cast<double>(s.p6) - s.p5) / s.p4) + 1.0 : 0.0;
}
// "remove range": the traces between the first p4 and the last p5 of the profile's length.
double rangeKeptTraces(const StepParameters& s)
{
    if (!(TraceIncrement > 0.0f)) return std::max(NumberOfTraces, 0);
    const auto cut = [](float length) { return length > 0.0f ? std::nearbyint(length / TraceIncrement) : 0.0; };
    return std::max(NumberOfTraces - cut(s.p4) - cut(s.p5), 0.0);
}
double inputTraces(const StepParameters&) { return std::max(NumberOfTraces, 0); }
// "resampling": the input's time range at the new interval (an input without a time axis is
// the step's own refusal).
double resampledSamples(const StepParameters& s)
{
    if (!(TimeIncrement > 0.0f)) return SamplesPerTrace;
    const double increment = ResampledTimeIncrement(s, TimeIncrement);
    return increment > 0.0 ? std::nearbyint(SamplesPerTrace * static_cast<double>(TimeIncrement) / increment) : 0.0;
}
// "time cut": the samples up to the time p4.
double cutSamples(const StepParameters& s)
{
    return TimeIncrement > 0.0f ? TimeCutSamples(s.p4, TimeIncrement) : SamplesPerTrace;
}
// "move starttime": the samples the shift by p4 adds or takes away.
double movedSamples(const StepParameters& s)
{
    return TimeIncrement > 0.0f ? SamplesPerTrace + std::nearbyint(static_cast<double>(s.p4) / TimeIncrement) : SamplesPerTrace;
}
// "fix profile length": a profile of length p4 at the input's trace increment.
double fixedLengthTraces(const StepParameters& s)
{
    return TraceIncrement > 0.0f ? std::nearbyint(static_cast<double>(s.p4) / TraceIncrement) + 1.0 : 0.0;
}
// "trace-spectrum", "trace phase-spectrum": the bins of the trace padded `type` times (below 1:
// once), half the power of two the padded trace is transformed at.
double paddedSpectrumBins(const StepParameters& s)
{
    const double padded = std::max<double>(SamplesPerTrace, 0) * std::max(s.TypeCode, 1);
    double n = 2.0;
    while (n < padded) n *= 2.0;
    return n / 2.0;
}
// "VSP corridor stack" of type 0: p2 copies of the stack trace.
double corridorCopies(const StepParameters& s) { return s.p2; }

Rule when(Rule r, const std::string& name, std::vector<int> values)
{
    r.When = {name, std::move(values), false};
    return r;
}
Rule unless(Rule r, const std::string& name, std::vector<int> values)
{
    r.When = {name, std::move(values), true};
    return r;
}

Rules join(std::initializer_list<Rules> parts)
{
    Rules all;
    for (const Rules& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The traces p2..p3 of the steps that change only those (with x4 = 1, or x4 not 0).
Rules traceRange(bool anyNonZero = false)
{
    const auto cond = [anyNonZero](Rule r) { return anyNonZero ? unless(r, "x4", {0}) : when(r, "x4", {1}); };
    return {cond(traceNumber("p2")), cond(traceNumber("p3")), cond(notDecreasing({"p2", "p3"}))};
}

// The four corners of a band: not negative, in order, and a band of some width.
Rules band(const char* a = "p4", const char* b = "p5", const char* c = "p6", const char* d = "p7")
{
    return {atLeast(a, 0), notDecreasing({a, b, c, d}), increasing({a, d})};
}

// The band of "bandpassfrequency": the four corners of types 0 and 1; types 2 and 3 read only
// their corner frequencies p5 and p6.
Rules bandOfTypes()
{
    Rules rules;
    for (const Rule& r : band()) rules.push_back(unless(r, "type", {2, 3}));
    rules.push_back(when(atLeast("p5", 0), "type", {2, 3}));
    rules.push_back(when(increasing({"p5", "p6"}), "type", {2, 3}));
    return rules;
}

// A migration velocity and its time window p6..p7.
Rules migration() { return {above("p4", 0), above("p5", 0), timeWindow("p6", "p7")}; }

Rules xyWindow() { return {traceCount("p4"), sampleCount("p5"), timeWindow("p6", "p7")}; }

Rules fkWindow()
{
    return {traceNumber("p4"), traceNumber("p5"), increasing({"p4", "p5"}), sampleNumber("p6"), sampleNumber("p7"),
            increasing({"p6", "p7"})};
}

Rules lineParts()
{
    return {atLeast("type", 1), traceCount("p1"), between("p3", 0, 3), atLeast("p4", 0), atLeast("p5", 0),
            when(above("p7", 0), "x1", {4})};
}

Rules phaseAlignment()
{
    return {between("type", -1, 1), when(timeWindow("p4", "p5"), "type", {1, -1})};
}

// The natural exponent below which a float sample of any size becomes 0 (e^-103 is below the
// smallest float).
constexpr double GainFunctionSmallestExponent = 103.0;

// The most passes of the spectral integration and differentiation (each multiplies the spectrum
// by the frequency or divides it).
constexpr double MaxPasses = 100;

// The rules by label. Ranges are what a step can use: a number outside them gives a step
// nothing to work on (an empty window, a band without width), a division by zero, or an
// index outside the file.
const std::map<std::string, Rules>& ruleTable()
{
    static const std::map<std::string, Rules> table = {
        // --- Single-trace filters ---
        // The window filters take a window longer than the trace as the whole trace.
        {"meanfilter", join({{above("p4", 0)}, traceRange()})},
        {"medianfilter", join({{above("p4", 0)}, traceRange()})},
        {"subtract-mean(dewow)", join({{above("p4", 0)}, traceRange()})},
        {"subtract-DC-shift", join({{timeSpan("p4", "p5")}, traceRange()})},
        {"bandpassfrequency",
         join({{between("type", 0, 3), when(atLeast("p1", 1), "type", {2, 3})}, bandOfTypes(), traceRange()})},
        {"add random noise", {atLeast("p4", 0), when(above("p5", 0), "type", {0, 2, 3})}},
        {"resampling", {above("p4", 0), outputSize({"p4"}, inputTraces, resampledSamples)}},
        {"spectral whitening", {atLeast("p4", 0), increasing({"p4", "p5"})}},
        {"trace-spectrum",
         {timeWindow("p4", "p5"), atLeast("p6", 0), above("p7", 0), outputSize({"type"}, inputTraces, paddedSpectrumBins)}},
        {"trace phase-spectrum",
         {timeWindow("p4", "p5"), atLeast("p6", 0), above("p7", 0), outputSize({"type"}, inputTraces, paddedSpectrumBins)}},
        {"AGC-Gain", {above("p4", 0), above("p6", 0), when(above("p7", 0), "x1", {1})}},
        {"correct max. phase", phaseAlignment()},
        {"corr.max.phase/wrap", phaseAlignment()},
        // A negative offset adds the moveout instead of removing it.
        {"dynamic correction", {above("p5", 0)}},
        {"time cut", {above("p4", 0), outputSize({"p4"}, inputTraces, cutSamples)}},
        {"move starttime", {outputSize({"p4"}, inputTraces, movedSamples)}},
        {"timedependent decon.", {atLeast("type", 0), above("p4", 0), above("p5", 0), atLeast("p6", 0), above("p7", 0)}},
        {"energy decay", join({{above("p4", 0)}, traceRange()})},
        {"manual gain (y)", traceRange()},
        {"scaled windowgain(x)", {timeSpan("p4", "p5")}},
        {"gain function", {above("p7", 0)}},
        {"x-distance decay(db)", join({{atLeast("p5", 0)}, traceRange()})},
        {"envelope", band()},
        {"instant.frequency", band()},
        {"instant.phase/2Pi", band()},
        {"instant.phase/cont.", band()},
        {"bandpassbutterworth", join({{atLeast("p4", 0), increasing({"p4", "p5"})}, traceRange()})},
        // A flank wider than the trace weights the positions the trace holds.
        {"walsh bandpass", {notDecreasing({"p4", "p5"}), between("p6", 0, IntCounterLimit), between("p7", 0, IntCounterLimit)}},
        {"filter/timedependent",
         join({{atLeast("p4", 0), increasing({"p4", "p5"}), atLeast("p6", 0), increasing({"p6", "p7"})},
               traceRange()})},
        {"notchfilter/frequ.", join({band(), {increasing({"p5", "p6"})}, traceRange()})},
        {"deconvolution",
         join({{timeWindow("p4", "p5"), unless(timeLength("p6"), "p6", {0}), between("p7", 0, 100)}, traceRange()})},
        {"autocorrelation", {timeWindow("p4", "p5")}},
        {"crosscorrelation", {timeWindow("p4", "p5"), traceNumberOrFirst("p6")}},
        {"shaping", {timeLength("p4")}},
        {"remove jitter", {atLeast("p4", 0), timeLength("p5")}},
        {"multiplication", join({{timeWindow("p6", "p7")}, traceRange(true)})},
        {"set ampl.range to 0", {notDecreasing({"p4", "p5"})}},
        {"declipping", {above("p5", 0)}},
        {"background removal",
         {between("type", 0, 4), when(timeWindow("p4", "p5"), "type", {0, 1, 2, 3}),
          when(notDecreasing({"p6", "p7"}), "type", {2, 3})}},

        // --- Whole-file steps of the trace group ---
        {"mov.window spectrum",
         join({{timeLength("p4"), sampleCount("p5"), timeWindow("p6", "p7")}, traceRange(true)})},
        {"extract wavelet", {timeWindow("p4", "p5"), increasing({"p6", "p7"})}},
        {"running average", {traceCount("p4"), timeWindow("p5", "p6")}},
        {"subtracting average",
         {between("type", 0, 2), traceCount("p4"), timeWindow("p5", "p6"), when(sampleCount("p7"), "type", {2})}},
        {"average xy-filter", xyWindow()},
        {"median xy-filter", xyWindow()},
        {"dilation xy-filter", {timeWindow("p6", "p7")}},
        {"erosion xy-filter", {timeWindow("p6", "p7")}},
        {"constrain borders", {atLeast("p4", 0), atLeast("p5", 0)}},
        {"compress",
         {traceCount("p4"), sampleCount("p5"), atLeast("p6", 1), notDecreasing({"p6", "p4"}), atLeast("p7", 1),
          notDecreasing({"p7", "p5"})}},
        {"compress 3D-file",
         {atLeast("p4", 1), atLeast("p5", 1), atLeast("p6", 1), notDecreasing({"p6", "p4"}), atLeast("p7", 1),
          notDecreasing({"p7", "p5"})}},
        {"expand", {atLeast("p4", 1), atLeast("p5", 1), outputSize({"p4", "p5"}, expandedTraces, expandedSamples)}},
        {"stack traces", {traceCount("p4")}},
        {"subtract traces", {traceCount("p4")}},
        {"expand 3D-file", {atLeast("p4", 1), atLeast("p5", 1)}},
        {"Kirchhoff migration", join({migration(), {when(aboveUpTo("p1", 0, 90), "x1", {1})}})},
        {"diffraction stack", join({migration(), {when(aboveUpTo("p1", 0, 90), "x1", {1})}})},
        {"Kirchhoff 2D-veloc", {between("p1", 0, 3), above("p4", 0), timeWindow("p6", "p7")}},
        {"diffraction 2D-veloc", {between("p1", 0, 3), above("p4", 0), timeWindow("p6", "p7")}},
        {"topography migration", migration()},
        {"FD-migration", {between("p1", 0, 3), above("p4", 0)}},
        // p2 = 1 sets p1, p4 and p5 itself (the constant velocity p6 over the whole record).
        {"timedepth conversion",
         {unless(between("p1", 0, 3), "p2", {1}), unless(atLeast("p4", 0), "p2", {1}),
          unless(increasing({"p4", "p5"}), "p2", {1}), when(above("p6", 0), "p2", {1})}},
        {"prestack migration",
         {between("type", 0, 3), between("p1", 0, 3), between("p2", 0, 1), between("p3", 0, 2), above("p4", 0),
          when(above("p5", 0), "type", {0}), atLeast("p6", 0), notDecreasing({"p6", "p7"}),
          when(aboveUpTo("x3", 0, 90), "x2", {1}), between("x4", 0, 4)}},
        {"3D-diffraction stack", migration()},
        {"3D-Kirchh. migration", migration()},
        {"3D-Kirchh. 2D-vel.", {between("p1", 0, 3), above("p4", 0), timeWindow("p6", "p7")}},
        {"fk migration (Stolt)", {above("p4", 0), above("p5", 0), timeWindow("p6", "p7")}},
        {"3D-fk migration",
         {above("p4", 0), above("p5", 0), when(above("p6", 0), "p1", {1}), when(above("p7", 0), "p1", {1})}},
        {"semblance", {between("type", 0, 2), above("p4", 0), above("p5", 0), when(above("p6", 0), "p1", {1})}},
        {"3D-semblance", {between("type", 0, 2), above("p4", 0), above("p5", 0), when(above("p6", 0), "p1", {1})}},
        {"deconvolution/shap.",
         {between("type", 1, 6), between("p3", 1, 99), timeWindow("p4", "p5"), timeLength("p6"), atLeast("p7", 0)}},
        {"spectrum spikes", {spectrumBins("p4"), above("p5", 0), above("p6", 0)}},
        {"integration", {between("p4", 0, MaxPasses)}},
        {"differentiation", {between("p4", 0, MaxPasses)}},

        // --- The file group's own steps ---
        {"normalize profiles",
         {when(traceNumber("p2"), "p1", {1}), when(traceNumber("p3"), "p1", {1}),
          when(notDecreasing({"p2", "p3"}), "p1", {1}), when(timeWindow("p5", "p6"), "type", {0}),
          when(above("p7", 0), "type", {0})}},
        {"normalize 3D-file", {when(timeWindow("p5", "p6"), "type", {0})}},
        {"correct picked phase", {between("type", 0, 4)}},
        {"static correction", {between("type", 0, 2)}},
        {"traceincr-resampling", {above("p4", 0)}},
        {"remove range", {atLeast("p4", 0), atLeast("p5", 0), outputSize({"p4", "p5"}, rangeKeptTraces)}},
        {"Traceinterpol-3DFile", {above("p4", 0), above("p5", 0)}},
        {"Shift-3DFile", {between("p4", 0, 2)}},
        {"create 3D-ensembles", {when(traceCount("p4"), "type", {0})}},
        {"markerinterpol", {above("p4", 0), above("p5", 0)}},
        {"muting", {between("type", 0, 1), atLeast("p4", 0), atLeast("p5", 0)}},
        {"fix profile length", {above("p4", 0), outputSize({"p4"}, fixedLengthTraces, inputSamples)}},
        {"correct for 2 layers", {above("p5", 0), above("p6", 0)}},
        {"compensate stripes", {notDecreasing({"type", "p1"}), notDecreasing({"p2", "p3"}), between("p7", -7, 7)}},
        {"surgical muting",
         join({{between("type", 0, 4), atLeast("p4", 0), atLeast("p5", 0), above("p6", 0), above("p7", 0)},
               traceRange()})},
        {"resort-group", {atLeast("p4", 1), atLeast("p5", 1)}},
        {"split file", {between("p6", 1, 3)}},
        {"Yo-Yo section", {above("p5", 0), traceCount("p6"), atLeast("p7", 0)}},
        {"VSP corridor stack",
         {between("type", 0, 1), when(atLeast("p2", 1), "type", {0}), above("p4", 0), atLeast("p5", 0),
          when(outputSize({"p2"}, corridorCopies, inputSamples), "type", {0})}},
        {"suppress multiples", {timeLength("p4"), atLeast("p5", 0), atLeast("p6", 1), traceCount("p7")}},
        {"combine files f.CMP", {between("p4", 0, 1)}},
        {"correct 3Dtopography", {unless(above("p7", 0), "x3", {1})}},
        {"merge files", {between("type", 0, 3)}},
        {"make equidist.traces",
         {above("p4", 0), increasing({"p5", "p6"}), when(above("p7", 0), "type", {1}),
          outputSize({"p4"}, equidistantTraces, inputSamples)}},
        {"fk filter", {between("p3", 0, 3), atLeast("p4", 0), atLeast("p5", 0)}},
        {"fk filter-lineparts", lineParts()},
        {"fk filter-sequence", lineParts()},
        {"fk spectrum", fkWindow()},
        {"2D-Walsh spectrum", fkWindow()},
        {"2D-Walsh filter", {between("p3", 0, 3), atLeast("p4", 0), atLeast("p5", 0)}},
        {"dispersion curve", {above("p4", 0), increasing({"p4", "p5"}), above("p6", 0), above("p7", 0)}},
        {"fk-antenna char.", {between("type", 0, 2), above("p4", 0)}},
        {"3D-project/reconstr.", {between("type", 1, 10), between("p1", 0, 3), above("p4", 0), above("p5", 0)}},
        {"speckle filter", {between("type", 0, 6), above("p4", 0)}},
    };
    return table;
}

bool holds(const StepRuleCondition& c, const StepParameters& s)
{
    if (c.Name.empty()) return true;
    const double v = StepParameterValue(s, c.Name);
    const bool among = std::any_of(c.Values.begin(), c.Values.end(), [v](int x) { return v == x; });
    return c.Not ? !among : among;
}

std::string conditionText(const StepRuleCondition& c)
{
    if (c.Name.empty()) return "";
    std::string values;
    for (std::size_t k = 0; k < c.Values.size(); ++k)
        values += (k == 0 ? "" : k + 1 == c.Values.size() ? " or " : ", ") + std::to_string(c.Values[k]);
    return "with " + c.Name + (c.Not ? " not " : " = ") + values + ": ";
}

std::string rangeText(const Rule& r)
{
    const std::string lo = ShortNumberText(r.Low), hi = ShortNumberText(r.High);
    if (r.HasLow && r.HasHigh)
        return r.LowOpen ? "above " + lo + ", at most " + hi : lo + " to " + hi;
    if (r.HasLow) return (r.LowOpen ? "above " : "at least ") + lo;
    if (r.HasHigh) return (r.HighOpen ? "below " : "at most ") + hi;
    return "any";
}

// What a rule allows for the parameter `name` (one of its names).
std::string ruleText(const Rule& r, const std::string& name)
{
    switch (r.Kind) {
    case K::Range: return rangeText(r);
    case K::TraceNumber: return "a trace of the file (1 to its number of traces)";
    case K::TraceNumberOrFirst: return "a trace of the file (1 to its number of traces; 0 the first)";
    case K::SpectrumBins: return "1 to the bins of the trace's spectrum (half its transform length)";
    case K::TraceCount: return "1 to the number of traces of the file";
    case K::SampleNumber: return "a sample of the trace (1 to its number of samples)";
    case K::SampleCount: return "above 0, at most the number of samples of a trace";
    case K::TimeLength: return "above 0, at most the length of the trace";
    case K::TimeWindow:
        return name == r.Names[0] ? "at most " + r.Names[1] + " and at most the time of the last sample"
                                  : "at least " + r.Names[0] + " and not before the time of the first sample";
    case K::TimeSpan:
        return "with " + r.Names[name == r.Names[0] ? 1 : 0] +
               " in either order: a window that reaches from the first to the last sample's time";
    case K::OutputSize: {
        const std::string samples = "an output of at most " + std::to_string(MaxSamplesPerTrace) + " samples per trace";
        // A value that sizes only the samples (the traces are the input's).
        if (r.Names.size() == 1 && r.OutputSamples && r.OutputTraces == inputTraces)
            return samples + " that fits the free disk space";
        return name == r.Names[0] || !r.OutputSamples ? "an output of 1 to " + std::to_string(std::llround(MaxStepOutputTraces)) +
                                        " traces that fits the free disk space"
                                  : samples;
    }
    case K::NotDecreasing:
    case K::Increasing: break;
    }
    return "";
}

std::string orderText(const Rule& r)
{
    std::string text;
    for (const std::string& n : r.Names)
        text += (text.empty() ? "" : r.Kind == K::Increasing ? " < " : " <= ") + n;
    return text;
}

bool isOrder(const Rule& r) { return r.Kind == K::NotDecreasing || r.Kind == K::Increasing; }
// Checked last: the size of an output follows from values whose ranges and order hold.
bool isSize(const Rule& r) { return r.Kind == K::OutputSize; }

std::string num(double v) { return ShortNumberText(v); }

// A value of the step as a refusal quotes it: p4..p7 are held in single precision, where a
// typed 2147483647 is 2147483648 (SingleValueText says so).
std::string valueText(const StepParameters& s, const std::string& name)
{
    const double v = StepParameterValue(s, name);
    return name == "p4" || name == "p5" || name == "p6" || name == "p7" ? SingleValueText(v) : num(v);
}

// The refusal of one value: "<label>: p4 (its meaning) = 300 ..."
std::string refusal(const StepParameters& s, const std::string& name, const std::string& why)
{
    std::string meaning;
    if (const auto entry = FindStepReference(s.ProcessingLabel))
        for (const StepParameterInfo& p : entry->Parameters)
            if (p.Name == name) meaning = " (" + p.Meaning + ")";
    return s.ProcessingLabel + ": " + name + meaning + " = " + valueText(s, name) + " " + why +
           " - the step was not run";
}

// An output of the step's size: at least one trace, at most MaxStepOutputTraces traces of at most MaxSamplesPerTrace
// samples, and no more bytes than the disk of the project's PROCDATA folder holds free.
std::string countText(double v) { return std::fabs(v) < 1e18 ? std::to_string(std::llround(v)) : num(v); }

// The value named when the output holds no trace: of several, the first whose value, were it
// 0, would leave a trace ("remove range": p5 when the cut at the end alone takes every trace).
std::string emptyingValueName(const Rule& r, const StepParameters& s)
{
    if (r.Names.size() > 1)
        for (const std::string& name : r.Names) {
            StepParameters without = s;
            SetStepParameterValue(without, name, 0.0);
            if (r.OutputTraces(without) >= 1) return name;
        }
    return r.Names[0];
}

bool outputFits(const Rule& r, const StepParameters& s, std::string& failure)
{
    const double traces = r.OutputTraces(s);
    const double samples = r.OutputSamples ? r.OutputSamples(s) : SamplesPerTrace;
    if (!(traces >= 1)) {
        failure = refusal(s, emptyingValueName(r, s), "leaves no trace to write (valid: at least 1 output trace)");
        return false;
    }
    // A trace's size at its samples within 1 to the most a trace holds: the samples may lie far
    // below 1 or be no number, which the checks below refuse by name.
    const double sized = samples >= 1.0 ? std::min<double>(samples, MaxSamplesPerTrace) : 1.0;
    const std::string size = StepOutputSizeRefusal(
        s, r.Names[0], traces, static_cast<double>(TraceRecordSizeFor(SampleFormat, static_cast<std::int64_t>(sized))));
    if (!(traces <= MaxStepOutputTraces)) {
        failure = size;
        return false;
    }
    if (!(samples >= 1)) {
        failure = refusal(s, r.Names.back(), "leaves no sample in a trace (valid: at least 1 sample per trace)");
        return false;
    }
    if (!(samples <= MaxSamplesPerTrace)) {
        failure = refusal(s, r.Names.back(), "gives " + countText(samples) + " samples per trace (valid: at most " +
                                                 std::to_string(MaxSamplesPerTrace) + ")");
        return false;
    }
    failure = size;
    return failure.empty();
}

} // namespace

std::string StepOutputSizeRefusal(const StepParameters& s, const std::string& name, double traces, double recordBytes)
{
    if (!(traces <= MaxStepOutputTraces))
        return refusal(s, name, "gives " + countText(traces) + " output traces (valid: at most " +
                                    countText(MaxStepOutputTraces) + ")");
    const double bytes = traces * recordBytes;
    const std::string folder = ProjectDirectory + "/PROCDATA";
    const std::int64_t free = FreeDiskSpace(folder);
    if (free < 0 || bytes <= static_cast<double>(free)) return {};
    const auto mb = [](double b) { return countText(std::ceil(b / 1048576.0)) + " MB"; };
    return refusal(s, name, "gives an output of " + countText(traces) + " traces (" + mb(bytes) + "), more than the " +
                                mb(static_cast<double>(free)) + " free on the disk of " + folder);
}

namespace {

// Checks one rule; false with the refusal.
bool check(const Rule& r, const StepParameters& s, std::string& failure)
{
    const std::string& name = r.Names[0];
    const double v = StepParameterValue(s, name);
    const double n = SamplesPerTrace, dt = TimeIncrement, t0 = StartTime;
    const std::string unit = TimeDimension.empty() ? "" : " " + TimeDimension;
    const auto inside = [&](double lo, double hi, const std::string& what) {
        if (v >= lo && v <= hi) return true;
        failure = refusal(s, name, "is outside " + what + " (" + num(lo) + " to " + num(hi) + ")");
        return false;
    };
    switch (r.Kind) {
    case K::Range: {
        // The ends of a single-precision parameter are judged as it holds them: a stated limit of
        // 2147483647 is 2147483648 in a float, the value the typed 2147483647 becomes.
        const bool single = name == "p4" || name == "p5" || name == "p6" || name == "p7";
        const auto held = [single](double end) { return single ? static_cast<double>(static_cast<float>(end)) : end; };
        const double low = held(r.Low), high = held(r.High);
        const bool lowOk = !r.HasLow || (r.LowOpen ? v > low : v >= low);
        const bool highOk = !r.HasHigh || (r.HighOpen ? v < high : v <= high);
        if (lowOk && highOk) return true;
        failure = refusal(s, name, "is not valid (valid: " + conditionText(r.When) + rangeText(r) + ")");
        return false;
    }
    case K::TraceNumber: return inside(1, NumberOfTraces, "the traces of the file");
    case K::TraceNumberOrFirst: return inside(0, NumberOfTraces, "the traces of the file (0 the first)");
    case K::SpectrumBins: {
        int length = 2;
        NextPowerOfTwo(static_cast<int>(n), length);
        return inside(1, length / 2, "the bins of the trace's spectrum");
    }
    case K::TraceCount: return inside(1, NumberOfTraces, "1 to the number of traces of the file");
    case K::SampleNumber: return inside(1, n, "the samples of a trace");
    case K::SampleCount:
        if (v > 0 && v <= n) return true;
        failure = refusal(s, name, "is not valid (valid: above 0, at most the " + num(n) + " samples of a trace)");
        return false;
    case K::TimeLength:
        if (v > 0 && v <= n * dt) return true;
        failure = refusal(s, name, "is not valid (valid: above 0, at most the trace's length of " + num(n * dt) + unit +
                                       ")");
        return false;
    case K::TimeWindow: {
        const std::string& endName = r.Names[1];
        const double end = StepParameterValue(s, endName);
        const double last = t0 + (n - 1) * dt;
        if (!(v <= end)) {
            failure = refusal(s, name, "is above " + endName + " = " + valueText(s, endName) + " (an empty window)");
            return false;
        }
        if (!(v <= last)) {
            failure = refusal(s, name, "is after the last sample at " + num(last) + unit + " (the window holds no sample)");
            return false;
        }
        if (!(end >= t0)) {
            failure = refusal(s, endName, "is before the first sample at " + num(t0) + unit +
                                              " (the window holds no sample)");
            return false;
        }
        return true;
    }
    case K::TimeSpan: {
        // Either end may come first; the window runs from the smaller to the larger.
        const double other = StepParameterValue(s, r.Names[1]);
        const double last = t0 + (n - 1) * dt;
        if (std::min(v, other) <= last && std::max(v, other) >= t0) return true;
        failure = refusal(s, name, "and " + r.Names[1] + " = " + valueText(s, r.Names[1]) + " give a window beside the trace (" +
                                       num(t0) + " to " + num(last) + unit + ": the window holds no sample)");
        return false;
    }
    case K::OutputSize: return outputFits(r, s, failure);
    case K::NotDecreasing:
    case K::Increasing:
        for (std::size_t k = 1; k < r.Names.size(); ++k) {
            const double a = StepParameterValue(s, r.Names[k - 1]), b = StepParameterValue(s, r.Names[k]);
            const bool ok = r.Kind == K::Increasing ? a < b : a <= b;
            if (ok) continue;
            failure = refusal(s, r.Names[k], std::string(r.Kind == K::Increasing ? "is not above " : "is below ") +
                                                 r.Names[k - 1] + " = " + valueText(s, r.Names[k - 1]) + " (valid: " + orderText(r) + ")");
            return false;
        }
        return true;
    }
    return true;
}

} // namespace

const std::vector<StepParameterRule>& StepParameterRules(const std::string& label)
{
    static const Rules none;
    const auto found = ruleTable().find(label);
    return found == ruleTable().end() ? none : found->second;
}

std::vector<std::string> LabelsWithParameterRules()
{
    std::vector<std::string> labels;
    for (const auto& [label, rules] : ruleTable()) labels.push_back(label);
    return labels;
}

double StepParameterValue(const StepParameters& s, const std::string& name)
{
    if (name == "type") return s.TypeCode;
    if (name == "p1") return s.p1;
    if (name == "p2") return s.p2;
    if (name == "p3") return s.p3;
    if (name == "p4") return s.p4;
    if (name == "p5") return s.p5;
    if (name == "p6") return s.p6;
    if (name == "p7") return s.p7;
    if (name == "x1") return s.x1;
    if (name == "x2") return s.x2;
    if (name == "x3") return s.x3;
    if (name == "x4") return s.x4;
    return 0.0;
}

void SetStepParameterValue(StepParameters& s, const std::string& name, double value)
{
    const int i = static_cast<int>(std::lround(value));
    const float f = static_cast<float>(value);
    if (name == "type") s.TypeCode = i;
    else if (name == "p1") s.p1 = i;
    else if (name == "p2") s.p2 = i;
    else if (name == "p3") s.p3 = i;
    else if (name == "p4") s.p4 = f;
    else if (name == "p5") s.p5 = f;
    else if (name == "p6") s.p6 = f;
    else if (name == "p7") s.p7 = f;
    else if (name == "x1") s.x1 = i;
    else if (name == "x2") s.x2 = i;
    else if (name == "x3") s.x3 = i;
    else if (name == "x4") s.x4 = i;
}

std::string StepParameterRangeText(const std::string& label, const std::string& name)
{
    std::string text;
    for (const Rule& r : StepParameterRules(label)) {
        if (isOrder(r) || std::find(r.Names.begin(), r.Names.end(), name) == r.Names.end()) continue;
        text += (text.empty() ? "" : "; ") + conditionText(r.When) + ruleText(r, name);
    }
    return text;
}

std::vector<std::string> StepParameterOrderTexts(const std::string& label)
{
    std::vector<std::string> texts;
    for (const Rule& r : StepParameterRules(label))
        if (isOrder(r)) texts.push_back(conditionText(r.When) + orderText(r));
    return texts;
}

namespace {

// What a band that lies wholly at or above the Nyquist frequency leaves of the trace.
std::string bandAboveNyquistOutcome(const StepParameters& step)
{
    const std::string& label = step.ProcessingLabel;
    if (label == "notchfilter/frequ.") return "nothing is removed";
    // The part below the band is the whole trace, no band is whitened.
    if (label == "spectral whitening") return "the whole trace passes unwhitened";
    return "nothing passes";
}

// What a band that lies wholly below the lowest frequency of the trace leaves of it.
std::string bandBelowTraceOutcome(const StepParameters& step)
{
    if (step.ProcessingLabel == "notchfilter/frequ.") return "nothing is removed";
    // The part above the band is the whole trace.
    if (step.ProcessingLabel == "spectral whitening") return "the whole trace passes unwhitened";
    return "nothing passes";
}

// What the Butterworth band-pass says of a band whose corners fall on one pair of its
// transform (pair k holds the frequencies from (k - 1) to k steps): "band 100-110 MHz is
// narrower than the frequency step 19.53125 MHz of 51.2 ns traces: it lies within the step
// 97.65625-117.1875 MHz - every frequency passes unweighted".
std::string bandWithinOneStepNotice(double low, double high, const std::string& unit, double nyquist)
{
    const int n = BandpassTransformLength(SamplesPerTrace);
    const double spacing = 1000.0 / (n * static_cast<double>(TimeIncrement));
    const int k = BandpassCornerPairs(n, 1000.0f * TimeIncrement, static_cast<float>(low), static_cast<float>(low),
                                      static_cast<float>(high), static_cast<float>(high), 2)[0];
    const std::string traces =
        num(static_cast<double>(SamplesPerTrace) * TimeIncrement) + " " + TimeDimension + " traces" +
        (n > SamplesPerTrace ? " padded to " + std::to_string(n) + " samples" : std::string());
    // The step and its ends as single-precision numbers, as the samples' interval is one.
    const auto single = [](double v) { return num(static_cast<float>(v)); };
    return "band " + num(low) + "-" + num(high) + " " + unit + " is narrower than the frequency step " +
           single(spacing) + " " + unit + " of " + traces +
           (high >= nyquist ? " below their Nyquist frequency " + num(nyquist) + " " + unit : std::string()) +
           ": it lies within the step " + single((k - 1) * spacing) + "-" + single(k * spacing) + " " + unit +
           " - every frequency passes unweighted";
}

} // namespace

void SayStepFrequencyBand(const StepParameters& step)
{
    bool typed = false;
    const std::string notice = StepFrequencyBandNotice(step, typed);
    if (typed) AddTypedValueNotice(notice);
    else AddStepEndMessage(notice);
}

std::string StepFrequencyBandNotice(const StepParameters& step, bool& AboutTypedValues)
{
    AboutTypedValues = false;
    const auto entry = FindStepReference(step.ProcessingLabel);
    const std::string unit = FrequencyUnitName(TimeDimension);
    if (!entry || unit.empty() || !(TimeIncrement > 0.0f)) return {};
    std::vector<const StepParameterInfo*> frequencies;
    for (const StepParameterInfo& p : entry->Parameters)
        if (p.Unit == StepFrequencyUnit && (p.Name == "p4" || p.Name == "p5" || p.Name == "p6" || p.Name == "p7"))
            frequencies.push_back(&p);
    if (frequencies.empty()) return {};
    const double nyquist = 1000.0 / (2.0 * TimeIncrement);
    const std::string samples = " of " + num(TimeIncrement) + " " + TimeDimension + " samples";
    const std::string nyquistText = "the Nyquist frequency " + num(nyquist) + " " + unit + samples;
    if (frequencies.size() == 1) {
        // A single frequency: named with what the step reads it as.
        const StepParameterInfo& p = *frequencies.front();
        const double f = StepParameterValue(step, p.Name);
        if (!(f > nyquist)) return {};
        AboutTypedValues = true;
        return step.ProcessingLabel + ": " + p.Name + " = " + SingleValueText(f) + " " + unit + " (" + p.Meaning +
               ") lies above " + nyquistText;
    }
    std::vector<double> band;
    for (const StepParameterInfo* p : frequencies) band.push_back(StepParameterValue(step, p->Name));
    const auto [low, high] = std::minmax_element(band.begin(), band.end());
    // "bandpassfrequency" reads its band by its type.
    double bandLow = *low, bandHigh = *high;
    if (step.ProcessingLabel == "bandpassfrequency")
        std::tie(bandLow, bandHigh) = BandpassFrequencyBand(step.TypeCode, step.p4, step.p5, step.p6, step.p7);
    if (bandLow >= nyquist)
        return "band " + num(bandLow) + "-" + num(bandHigh) + " " + unit + " lies above the Nyquist frequency " +
               num(nyquist) + " " + unit + samples + " - " + bandAboveNyquistOutcome(step);
    // A band below the lowest frequency of the trace (1 / its length).
    const double lowest = LowestTraceFrequency(SamplesPerTrace, TimeIncrement);
    if (bandHigh < lowest)
        return "band " + num(bandLow) + "-" + num(bandHigh) + " " + unit + " lies below the lowest frequency " +
               num(lowest) + " " + unit + " of " + num(static_cast<double>(SamplesPerTrace) * TimeIncrement) + " " +
               TimeDimension + " traces - " + bandBelowTraceOutcome(step);
    // The Butterworth band-pass of type 2 weights every pair by 1 when both its corners fall on
    // one pair of the transform: the whole trace passes.
    if (step.ProcessingLabel == "bandpassfrequency" &&
        BandpassBandWithinOnePair(step.TypeCode, step.p5, step.p6, SamplesPerTrace))
        return bandWithinOneStepNotice(bandLow, bandHigh, unit, nyquist);
    if (step.ProcessingLabel == "filter/timedependent") {
        const double limit = TimeDependentCornerLimit(0.001 * TimeIncrement);
        AboutTypedValues = *high > limit;
        if (*high > limit)
            return "filter/timedependent: corners above " + num(limit) + " " + unit + " (0.9 times " + nyquistText +
                   ") are lowered to " + num(limit) + " " + unit;
    }
    return {};
}

bool StepParametersUsable(const StepParameters& step, std::string& failure)
{
    // No step computes with a number that is none (a typed "inf" or "nan").
    for (const char* name : {"p4", "p5", "p6", "p7"})
        if (!std::isfinite(StepParameterValue(step, name))) {
            failure = refusal(step, name, "is not a finite number");
            return false;
        }
    // A gain that takes the first gained sample below the smallest float leaves every sample
    // after the start 0.
    if (step.ProcessingLabel == "gain function" && TimeIncrement > 0.0f &&
        static_cast<double>(step.p6) * GainFunctionAttenuation() * TimeIncrement < -GainFunctionSmallestExponent) {
        failure = refusal(step, "p6", "attenuates every sample after p4 to 0 (valid: at least " +
                                          num(-GainFunctionSmallestExponent / (GainFunctionAttenuation() * TimeIncrement)) +
                                          " for this sample interval)");
        return false;
    }
    const Rules& rules = StepParameterRules(step.ProcessingLabel);
    // The ranges of single numbers first, then the orders between them, then the output's size.
    for (const int pass : {0, 1, 2})
        for (const Rule& r : rules)
            if ((isSize(r) ? 2 : isOrder(r) ? 1 : 0) == pass && holds(r.When, step) && !check(r, step, failure))
                return false;
    return true;
}

bool StepRulesInputFramed(const StepParameters& step, const std::string& dataFile)
{
    bool timeAxis = false;
    for (const Rule& r : StepParameterRules(step.ProcessingLabel))
        if (holds(r.When, step))
            timeAxis = timeAxis || r.Kind == K::TimeLength || r.Kind == K::TimeWindow || r.Kind == K::TimeSpan;
    std::int64_t held = 0;
    return DataFileFramedByHeader(dataFile, timeAxis, held);
}
