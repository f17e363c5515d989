// The preparation of a loaded step by its label, shared by the flow runner and the single step
// run (declared in StepLabelPreparation.h).

#include "processing/StepLabelPreparation.h"
#include "state/PlotSettings.h"

#include "base/TextNumbers.h"
#include "base/Units.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/StepFiles.h"
#include "processing/TraceSelection.h"
#include "processing/TraceSelectionScans.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/FilterState.h"
#include "processing/filters/Spectra.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The marker values of "markerinterpol" from its step file (a trace number and a value a
// line), or p5 for every marker without one.
void readMarkerValues(const std::string& file)
{
    // The lists are 1-based with TraceSelectionCapacity as the highest index used here; the clamp
    // keeps a negative or oversized count from running the loops past it.
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    if (file.empty()) {
        for (int k = 1; k <= count; ++k) SelectedValues[static_cast<std::size_t>(k)] = CurrentStepParameters.p5;
        return;
    }
    std::ifstream in(ResolveExistingPath(file));
    if (!in) {
        // An unreadable file does not stop the step: this routine returns nothing, so after the
        // message every marker has the value 0 and PrepareStepByLabel goes on to return true.
        ShowErrorOK("error during reading markerfile " + file);
        for (int k = 1; k <= count; ++k) SelectedValues[static_cast<std::size_t>(k)] = 0.0f;
        return;
    }
    std::string line;
    // Lines are matched to markers by position, not by trace number: a second line "40 2.5" gives
    // marker 2 the value 2.5 even if that marker lies at trace 55. A blank line uses up its marker
    // with 0, and markers beyond the end of the file get 0 too.
    for (int k = 1; k <= count; ++k) {
        float value = 0.0f;
        if (std::getline(in, line)) {
            std::istringstream fields(line);
            long trace = 0;
            fields >> trace >> value;
            // A failed read does not always leave 0 behind: a number too large for a float is
            // stored as the largest float, so the value is reset here.
            if (!fields) value = 0.0f;
        }
        SelectedValues[static_cast<std::size_t>(k)] = value;
    }
}

// A shaping wavelet (1-based, Length samples at Interval) brought to the sample interval of
// the step's input by linear interpolation; Length and Interval become the new ones. A
// wavelet without an interval, or already at the input's, stays as it is.
void resampleWavelet(std::vector<double>& Wavelet, int& Length, float& Interval)
{
    // Written as !(x > 0), the tests also turn away an interval that is not a number, before it
    // can reach the division below.
    if (!(Interval > 0.0f) || !(TimeIncrement > 0.0f) || Interval == TimeIncrement) return;
    // Static buffers keep the samples of the previous call, so the input is cleared before a
    // shorter wavelet is copied in. The routine must not run twice at the same time.
    static FilterArray in{}, out{};
    // Element 0 of the wavelet is unused, so its last valid index is size - 1, whatever Length
    // claims.
    const int held = ClampToFilterBuffer(std::min(Length, static_cast<int>(Wavelet.size()) - 1));
    std::fill(in.begin(), in.end(), 0.0f);
    for (int k = 1; k <= held; ++k) in[static_cast<std::size_t>(k)] = static_cast<float>(Wavelet[static_cast<std::size_t>(k)]);
    // The new length keeps the wavelet's duration: 100 samples at 0.5 brought to an interval of
    // 0.25 become 100 * 0.5 / 0.25 = 200 samples.
    const int n = ClampToFilterBuffer(RoundToInt(static_cast<double>(Length) * Interval / TimeIncrement));
    ResampleTrace(in, out, n, Interval, TimeIncrement);
    Wavelet.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) Wavelet[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k)];
    Length = n;
    // The exact copy makes the equality test at the top succeed next time, so preparing again for
    // the same input interval leaves the wavelet alone.
    Interval = TimeIncrement;
}

} // namespace

void SetStepValuesOfInput(StepParameters& step)
{
    if (step.ProcessingLabel == "move starttime" && step.TypeCode == 0) step.p4 = static_cast<float>(StartTime);
}

// The refusal names the shift the step uses, the input's start time, rather than a p4 the user
// never typed.
std::string StepValuesOfInputRefusal(const StepParameters& step, const std::string& refusal, const std::string& where)
{
    if (step.ProcessingLabel != "move starttime" || step.TypeCode != 0) return refusal;
    // The blanks on both sides make the match cover the whole number: " = 5 " is not found in " =
    // 50 ". The text after the match becomes the end of the new sentence, as in "... start time
    // -50 ns, which leaves no sample in a trace ...".
    const std::string value = " = " + ShortNumberText(step.p4) + " ";
    const std::size_t at = refusal.find(value);
    if (at == std::string::npos) return refusal;
    return "move starttime: type 0" + where + " shifts by the input's start time " + ShortNumberText(step.p4) +
           (TimeDimension.empty() ? "" : " " + TimeDimension) + ", which " + refusal.substr(at + value.size());
}

bool PrepareStepByLabel(const std::string& file)
{
    StepParameters& s = CurrentStepParameters;
    // A copy, because branches below rename the step through s. The chain tests the label as
    // loaded, while the fk test after it reads s.ProcessingLabel and so sees the new name.
    const std::string label = s.ProcessingLabel;
    const std::string& input = SlotFileName[1];
    if (label == "interpolate") {
        // Equal values, such as p4 = p5 = 0, count as no range and lead to the scan for zero
        // traces. FlowPreparationNotice repeats this comparison, so the two must change together.
        if (s.p5 > s.p4) SelectTraceRange(true, s.p4, s.p5, s.p6, s.p7);
        else CollectZeroTraceRuns(input);
    } else if (label == "make equidist.traces") {
        SavedNumberOfTraces = NumberOfTraces;
        if (!ReadDistanceRange(input, s.p5, s.p6)) return false;
    } else if (label == "markerinterpol") {
        // The markers are collected first because readMarkerValues fills one value for each of the
        // SelectedTraceCount entries.
        CollectMarkerTraces(input, s.TypeCode, s.p2, s.p6, s.p7, s.p3, s.p1 == 1);
        readMarkerValues(file);
    } else if (label == "fk filter") {
        // One part as long as the profile: with 500 traces p1 becomes 500. The new label also
        // makes the test below remember the input as the fk source.
        s.ProcessingLabel = "fk filter-sequence";
        s.TypeCode = 1;
        s.p1 = NumberOfTraces;
    } else if (label == "extract") {
        // The edit list of the step's file names the traces; without one, the receiver window.
        if (file.empty()) ExtractRunsInWindow(input, s.p4, s.p5, s.p6, s.p7);
    } else if (label == "extract_2D") {
        // Only the name changes: the chain has already passed the "extract" branch, so no receiver
        // window is applied here.
        s.ProcessingLabel = "extract";
    } else if (label == "shaping" || label == "deconvolution/shap." ||
               (label == "background removal" && s.TypeCode == 4)) {
        resampleWavelet(ShapingWavelets.D, ShapingLengths.ND, ShapingIntervals[1]);
        if (label == "shaping") {
            resampleWavelet(ShapingWavelets.A, ShapingLengths.NA, ShapingIntervals[2]);
            // Checked after resampling, since a finer input interval lengthens the wavelet. A sum
            // equal to the limit is refused as well.
            if (ShapingLengths.ND + SamplesPerTrace >= MaxSamplesPerTrace) {
                ShowErrorOK("max. number of " + std::to_string(MaxSamplesPerTrace) +
                            " reached - please reduce sample number");
                return false;
            }
        }
    }
    // SetInputFileAndReadHeader switches back to the source remembered here.
    if (s.ProcessingLabel == "fk filter-lineparts" || s.ProcessingLabel == "fk filter-sequence") {
        FkSourceFileName = SlotFileName[1];
        FkSourceHeaderName = SecondParameterFilePath;
    }
    return true;
}


std::string FlowPreparationNotice(const StepParameters& typed, const std::string& stepFile)
{
    const StepParameters& used = CurrentStepParameters;
    const std::string& label = typed.ProcessingLabel;
    const auto num = [](double v) { return ShortNumberText(v); };
    const auto withUnit = [](const std::string& text, const std::string& unit) {
        return unit.empty() ? text : text + " " + unit;
    };
    // An empty text doubles as the sign that no edit list was given, which the "interpolate" cases
    // test.
    const std::string listUnused = stepFile.empty() ? std::string() : "the edit list " + stepFile + " is not used";
    if (label == "interpolate") {
        if (typed.p5 > typed.p4)
            return listUnused.empty() ? std::string()
                                      : "interpolate: in a flow with p5 above p4 the traces p4 = " + num(typed.p4) +
                                            " to p5 = " + num(typed.p5) + " are interpolated - " + listUnused;
        // This count is the number of runs only as long as no other trace list has been read since
        // the preparation.
        const int runs = std::max(SelectedTraceCount, 0);
        std::string text = "interpolate: in a flow with p5 = " + num(typed.p5) + " not above p4 = " + num(typed.p4) +
                           " the runs of zero traces of the input are interpolated - ";
        text += runs == 0 ? "it has none: traces copied unchanged"
                          : std::to_string(runs) + (runs == 1 ? " run" : " runs") + " found";
        return listUnused.empty() ? text : text + "; " + listUnused;
    }
    if (label == "make equidist.traces") {
        // An exact comparison is enough: a notice is due as soon as either end differs from what
        // was typed.
        if (used.p5 == typed.p5 && used.p6 == typed.p6) return {};
        return "make equidist.traces: in a flow the output range is the input's " +
               withUnit(num(used.p5) + "-" + num(used.p6), DistanceUnitName(DistanceDimension)) + " - p5 = " +
               num(typed.p5) + " and p6 = " + num(typed.p6) + " are not used";
    }
    if (label == "markerinterpol") {
        const int markers = std::max(SelectedTraceCount, 0);
        std::string text = "markerinterpol: in a flow the markers are the " + std::to_string(markers) + " found in the input (" +
                           (HeaderInt460 == 1 ? "the trace headers' markers" : "by the scan of its samples") + ") - ";
        text += stepFile.empty()
                    ? "they lie p5 = " + withUnit(num(typed.p5), DistanceUnitName(DistanceDimension)) + " apart"
                    : "the edit list " + stepFile + " gives their distances line by line, its trace numbers are not used";
        return text;
    }
    // This tests the typed label, so a step typed as "fk filter" gets no notice although it now
    // runs under this name.
    if (label == "fk filter-sequence") {
        if (typed.p1 == used.p1) return {};
        return "fk filter-sequence: in a flow the profile is filtered as one part of its " + std::to_string(used.p1) +
               " traces (as \"fk filter\") - p1 = " + std::to_string(typed.p1) + " is not used";
    }
    if (label == "move starttime" && typed.TypeCode == 0) {
        // The used p4 comes from SetStepValuesOfInput, which must have run on the current step
        // before this; otherwise both values agree and nothing is said.
        if (used.p4 == typed.p4) return {};
        // A start time of 0 moves nothing: that is why the traces pass as they were.
        return "move starttime: type 0 in a flow shifts by the input's start time " +
               withUnit(num(used.p4), TimeDimension) + (used.p4 == 0.0f ? ": traces copied unchanged" : "") +
               " - p4 = " + num(typed.p4) + " is not used";
    }
    return {};
}
