#include "processing/ShortWindowNotices.h"

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "base/Units.h"
#include "base/TextNumbers.h"
#include "base/NumericHelpers.h"
#include "processing/AmplitudeGains.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/WienerFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const CopiedUnchanged = ": traces copied unchanged";

std::string timeText(double t) { return ShortNumberText(t) + (TimeDimension.empty() ? "" : " " + TimeDimension); }

std::string countText(double n, const char* one, const char* many)
{
    return ShortNumberText(n) + " " + (n == 1.0 ? one : many);
}

// A window given as a time that the step turns into Round(window / interval) samples; below 2
// it is the sample alone.
bool shortTimeWindow(float window)
{
    return TimeIncrement > 0.0f && RoundToIntLimited(std::max(static_cast<double>(window), 0.0) / TimeIncrement) < 2;
}

std::string timeWindowNotice(const char* name, float window, const std::string& outcome)
{
    return std::string(name) + " window " + timeText(window) + " is shorter than 1.5 samples of " +
           timeText(TimeIncrement) + outcome;
}

// A window of traces by samples of the xy-filters: both below 2 leave the sample alone.
std::string xyWindowNotice(const std::string& label, float traces, float samples, const std::string& outcome)
{
    if (RoundToIntLimited(std::max(traces, 0.0f)) >= 2 || RoundToIntLimited(samples) >= 2) return {};
    return label + " window " + countText(traces, "trace", "traces") + " by " + countText(samples, "sample", "samples") +
           " holds the sample alone" + outcome;
}

// A start at or past the end of the traces (`first` the sample it falls on, counted as the step
// counts): "gain function start p4 = 1e+09 ns lies beyond the end of the traces (512 samples of
// 0.2 ns): traces copied unchanged".
std::string beyondTracesNotice(const std::string& label, const char* what, const char* name, float value)
{
    return label + " " + what + " " + name + " = " + timeText(value) + " lies beyond the end of the traces (" +
           countText(SamplesPerTrace, "sample", "samples") + " of " + timeText(TimeIncrement) + ")" + CopiedUnchanged;
}

// "add random noise": the noise left after its spectrum is shaped is none at all: a level of
// 0, or a cut-off whose shaping removes every frequency of the transform (type 0: a cut-off
// below its first frequency; type 1: a Gaussian that falls below e^-10 before it).
std::string noNoiseNotice(const StepParameters& Step)
{
    const std::string& label = Step.ProcessingLabel;
    if (Step.p4 == 0.0f) return label + " noise level p4 = 0 %" + CopiedUnchanged;
    if (!(TimeIncrement > 0.0f) || SamplesPerTrace < 1) return {};
    int n = 2;
    while (n < std::min<int>(SamplesPerTrace, 65000)) n *= 2;
    const double first = 1000.0 / (static_cast<double>(n) * TimeIncrement);
    const double cut = Step.p5;
    const bool none = Step.TypeCode == 0 ? cut < first : Step.TypeCode == 1 && !(cut * std::sqrt(40.0) >= 2.0 * first);
    if (!none) return {};
    const std::string unit = FrequencyUnitName(TimeDimension);
    return label + " cut-off p5 = " + ShortNumberText(cut) + (unit.empty() ? "" : " " + unit) +
           " leaves no noise at the transform's first frequency " + ShortNumberText(first) +
           (unit.empty() ? "" : " " + unit) + " or above" + CopiedUnchanged;
}

} // namespace

std::string ShortWindowNotice(const StepParameters& Step)
{
    const std::string& label = Step.ProcessingLabel;
    if (label == "AGC-Gain") {
        if (!shortTimeWindow(Step.p4)) return {};
        return timeWindowNotice("AGC", Step.p4,
                                Step.x1 == 1 ? ": traces copied without gain, each only scaled to a largest magnitude of " +
                                                   ShortNumberText(Step.p7)
                                             : CopiedUnchanged);
    }
    if (label == "subtract-mean(dewow)")
        return shortTimeWindow(Step.p4) ? timeWindowNotice("dewow", Step.p4, ": traces set to zero") : std::string();
    if (label == "meanfilter" || label == "medianfilter") {
        if (RoundToIntLimited(std::max(Step.p4, 0.0f)) >= 2) return {};
        return label + " window " + countText(Step.p4, "sample", "samples") + " is shorter than 1.5 samples" + CopiedUnchanged;
    }
    if (label == "deconvolution") {
        if (SpikingFilterSamples(Step.p4, Step.p5, Step.p6) != 1) return {};
        // The design window itself may hold the one sample (a filter length of 0 takes the window's).
        if (SpikingFilterSamples(Step.p4, Step.p5, 0.0f) == 1)
            return "deconvolution design window " + ShortNumberText(Step.p4) + "-" + timeText(Step.p5) +
                   " holds one sample of " + timeText(TimeIncrement) + " - the filter has one sample" + CopiedUnchanged;
        return "deconvolution filter length " + timeText(Step.p6) + " gives a filter of one sample of " +
               timeText(TimeIncrement) + CopiedUnchanged;
    }
    if (label == "gain function" && TimeIncrement > 0.0f) {
        // The first gained sample follows the start (GainFunctionCurve).
        if (RoundToInt((static_cast<double>(Step.p4) - StartTime) / TimeIncrement) >= SamplesPerTrace)
            return beyondTracesNotice(label, "start", "p4", Step.p4);
        // Without the linear gain the factors are the exponential's alone: all 1 for an
        // exponent too small to leave 1 (computed once for the run, as the step computes them).
        if (Step.p5 != 0.0f) return {};
        std::vector<double> factor;
        GainFunctionCurve(factor, GainFunctionAttenuation(), 1.0f, Step.p4, 0.0f, Step.p6, Step.p7);
        if (std::any_of(factor.begin() + 1, factor.end(), [](double g) { return g != 1.0; })) return {};
        return label + " p5 = 0 and p6 = " + ShortNumberText(Step.p6) + " give a gain of 1 at every sample" +
               CopiedUnchanged;
    }
    if (label == "remove jitter" && TimeIncrement > 0.0f) {
        // The window a..a + b of samples counted from the first; a window of less than two
        // samples, or one after the last, changes nothing.
        if (RoundToInt(Step.p4 / TimeIncrement) >= SamplesPerTrace)
            return beyondTracesNotice(label, "window start", "p4", Step.p4);
        if (RoundToInt(Step.p5 / TimeIncrement) < 2)
            return label + " window p5 = " + timeText(Step.p5) + " is shorter than 1.5 samples of " +
                   timeText(TimeIncrement) + CopiedUnchanged;
        return {};
    }
    if (label == "add random noise") return noNoiseNotice(Step);
    if (label == "average xy-filter" || label == "median xy-filter") return xyWindowNotice(label, Step.p4, Step.p5, CopiedUnchanged);
    if (label == "subtracting average" && Step.TypeCode == 2)
        return xyWindowNotice(label, Step.p4, Step.p7, ": samples of the time range set to zero");
    if ((label == "dilation xy-filter" || label == "erosion xy-filter") && (Step.TypeCode < 0 || Step.TypeCode > 5))
        return label + " type " + std::to_string(Step.TypeCode) + " takes no neighbouring trace" + CopiedUnchanged;
    if (label == "speckle filter") {
        // The half-width (L - 1) div 2 of the window of L points; the sector kind (type 4)
        // needs a half-width of 2.
        const int points = RoundToIntLimited(Step.p4);
        const int needed = Step.TypeCode == 4 ? 5 : 3;
        if ((points - 1) / 2 >= needed / 2) return {};
        return "speckle filter window " + countText(Step.p4, "point", "points") + " is shorter than " +
               std::to_string(needed) + " points" + CopiedUnchanged;
    }
    return {};
}

std::string EmptyTimeWindowNotice(const std::string& Label, const char* StartName, float Start, const char* EndName,
                                  float End, double First)
{
    return Label + " time window " + StartName + " = " + ShortNumberText(Start) + " to " + EndName + " = " +
           timeText(End) + " holds no sample - the first lies at " + timeText(First) + CopiedUnchanged;
}

std::string UnchangedTracesNotice(const std::string& Label, const std::string& Renumbered)
{
    if (!Renumbered.empty())
        return Label + ": every output trace holds its input trace's samples and positions - only " + Renumbered;
    return Label + ": every output trace equals its input trace -" + std::string(CopiedUnchanged).substr(1);
}
