// The preparation of a loaded step by its label, shared by the flow runner and the single step
// run (declared in StepLabelPreparation.h).

#include "processing/StepLabelPreparation.h"

#include "base/TextNumbers.h"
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
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    if (file.empty()) {
        for (int k = 1; k <= count; ++k) SelectedValues[static_cast<std::size_t>(k)] = CurrentStepParameters.p5;
        return;
    }
    std::ifstream in(ResolveExistingPath(file));
    if (!in) {
        ShowErrorOK("error during reading markerfile " + file);
        for (int k = 1; k <= count; ++k) SelectedValues[static_cast<std::size_t>(k)] = 0.0f;
        return;
    }
    std::string line;
    for (int k = 1; k <= count; ++k) {
        float value = 0.0f;
        if (std::getline(in, line)) {
            std::istringstream fields(line);
            long trace = 0;
            fields >> trace >> value;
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
    if (!(Interval > 0.0f) || !(TimeIncrement > 0.0f) || Interval == TimeIncrement) return;
    static FilterArray in{}, out{};
    const int held = ClampToFilterBuffer(std::min(Length, static_cast<int>(Wavelet.size()) - 1));
    std::fill(in.begin(), in.end(), 0.0f);
    for (int k = 1; k <= held; ++k) in[static_cast<std::size_t>(k)] = static_cast<float>(Wavelet[static_cast<std::size_t>(k)]);
    const int n = ClampToFilterBuffer(RoundToInt(static_cast<double>(Length) * Interval / TimeIncrement));
    ResampleTrace(in, out, n, Interval, TimeIncrement);
    Wavelet.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) Wavelet[static_cast<std::size_t>(k)] = out[static_cast<std::size_t>(k)];
    Length = n;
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
    const std::string value = " = " + ShortNumberText(step.p4) + " ";
    const std::size_t at = refusal.find(value);
    if (at == std::string::npos) return refusal;
    return "move starttime: type 0" + where + " shifts by the input's start time " + ShortNumberText(step.p4) +
           (TimeDimension.empty() ? "" : " " + TimeDimension) + ", which " + refusal.substr(at + value.size());
}

bool PrepareStepByLabel(const std::string& file)
{
    StepParameters& s = CurrentStepParameters;
    const std::string label = s.ProcessingLabel;
    const std::string& input = SlotFileName[1];
    if (label == "interpolate") {
        if (s.p5 > s.p4) SelectTraceRange(true, s.p4, s.p5, s.p6, s.p7);
        else CollectZeroTraceRuns(input);
    } else if (label == "make equidist.traces") {
        SavedNumberOfTraces = NumberOfTraces;
        if (!ReadDistanceRange(input, s.p5, s.p6)) return false;
    } else if (label == "markerinterpol") {
        CollectMarkerTraces(input, s.TypeCode, s.p2, s.p6, s.p7, s.p3, s.p1 == 1);
        readMarkerValues(file);
    } else if (label == "fk filter") {
        s.ProcessingLabel = "fk filter-sequence";
        s.TypeCode = 1;
        s.p1 = NumberOfTraces;
    } else if (label == "extract") {
        // The edit list of the step's file names the traces; without one, the receiver window.
        if (file.empty()) ExtractRunsInWindow(input, s.p4, s.p5, s.p6, s.p7);
    } else if (label == "extract_2D") {
        s.ProcessingLabel = "extract";
    } else if (label == "shaping" || label == "deconvolution/shap." ||
               (label == "background removal" && s.TypeCode == 4)) {
        resampleWavelet(ShapingWavelets.D, ShapingLengths.ND, ShapingIntervals[1]);
        if (label == "shaping") {
            resampleWavelet(ShapingWavelets.A, ShapingLengths.NA, ShapingIntervals[2]);
            if (ShapingLengths.ND + SamplesPerTrace >= MaxSamplesPerTrace) {
                ShowErrorOK("max. number of " + std::to_string(MaxSamplesPerTrace) +
                            " reached - please reduce sample number");
                return false;
            }
        }
    }
    if (s.ProcessingLabel == "fk filter-lineparts" || s.ProcessingLabel == "fk filter-sequence") {
        FkSourceFileName = SlotFileName[1];
        FkSourceHeaderName = SecondParameterFilePath;
    }
    return true;
}

