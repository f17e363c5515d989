#include "processing/ShortWindowNotices.h"

#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/NumericHelpers.h"
#include "processing/filters/WienerFilters.h"

#include <algorithm>
#include <cmath>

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
        return "deconvolution filter length " + timeText(Step.p6) + " gives a filter of one sample of " +
               timeText(TimeIncrement) + CopiedUnchanged;
    }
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
