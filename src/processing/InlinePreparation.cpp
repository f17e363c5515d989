// The preparation that every inline step of the file-step runner runs after its input is open
// and before its output is created, in a fixed order: each label's own preparation finds the
// lists and header values of the ones before it in place.

#include "processing/InlineStepRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/AmplitudeSteps.h"
#include "processing/ResamplingSteps.h"
#include "processing/TimeShiftSteps.h"

#include "base/ProfileCoordinates.h"
#include "processing/TraceSelection.h"
#include "processing/TraceSelectionScans.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

namespace {

// "remove range": the list of the two ends to cut, and the profile range shortened by them
// unless p6 says to keep it.
void buildRemoveRangeList(int traces)
{
    const StepParameters& s = CurrentStepParameters;
    double start = 0.0, end = 0.0;
    GetProfileDirectionRange(start, end);
    SelectedTraceCount = 0;
    const auto tracesOf = [](float length) {
        return TraceIncrement > 0.0f ? RoundToInt(static_cast<double>(length) / TraceIncrement) : 0;
    };
    if (s.p4 > 0.0f) {
        ++SelectedTraceCount;
        SelectedTraces[1] = 1;
        SelectedValues[1] = static_cast<float>(tracesOf(s.p4));
    }
    if (s.p5 > 0.0f) {
        const auto k = static_cast<std::size_t>(++SelectedTraceCount);
        SelectedTraces[k] = traces - tracesOf(s.p5) + 1;
        SelectedValues[k] = static_cast<float>(traces);
    }
    if (RoundToInt(s.p6) == 0) SetProfileDirectionRange(start + s.p4, end - s.p5);
}

// The amplitude and time steps' own preparations. Their lists and header values ("static
// correction", "correct picked phase", "move starttime", "time cut", "timedependent decon.") go
// after the edit list is sorted, with EditValueMinimum and EditValueMaximum set; their gain
// curves ("manual gain (y)", "remove header gain") after TimeRange. False when the step cannot
// run (having said why).
bool prepareAmplitudeTimeLists(const std::string& Label)
{
    return PrepareTimeShiftLists(Label) && PrepareAmplitudeLists(Label);
}
bool prepareGainCurves(const std::string& Label)
{
    PrepareAmplitudeGainCurve(Label);
    return true;
}

} // namespace

void PrepareEditList(const std::string& Label, int Traces)
{
    PrepareRangeTable(Label);
    if (Label == "markerinterpol") CompleteMarkerList(Traces);
    SortTraceSelection();
    SelectedValueRange(EditValueMinimum, EditValueMaximum);
    // Two mute values for one trace apply to neighbouring traces.
    if (Label == "muting") SeparateEqualTraceNumbers();
    RemoveDuplicateTraceSelection();
}

bool PrepareInlineStep(const std::string& Label, EditRun& Run, int Traces)
{
    StepParameters& s = CurrentStepParameters;
    PrepareResamplingLists(Label, Run, Traces);
    if (Label == "remove range") buildRemoveRangeList(Traces);
    PrepareEditList(Label, Traces);
    PrepareResamplingSegments(Label, Run);
    // Without a range to keep, "extract" would write a file of no trace.
    if (Label == "extract" && SelectedRangeCount < 1) {
        ShowErrorOK("extract: no edit list of traces to keep - " + SlotFileName[1] + " has not been processed");
        return false;
    }
    // Without a range "interpolate" has nothing to do; a flow says what its scan of zero traces found.
    if (Label == "interpolate" && SelectedRangeCount < 1 && !SequenceRunning) {
        ShowErrorOK("interpolate: no edit list of traces to interpolate - " + SlotFileName[1] + " has not been processed");
        return false;
    }
    // Without gains every trace would be scaled by 0.
    if (Label == "manual gain (x)" && SelectedTraceCount < 1) {
        ShowErrorOK("manual gain (x): no edit list of trace gains - " + SlotFileName[1] + " has not been processed");
        return false;
    }
    if (!prepareAmplitudeTimeLists(Label)) return false;
    TimeRange = static_cast<float>((SamplesPerTrace - 1) * static_cast<double>(TimeIncrement));
    if (!prepareGainCurves(Label)) return false;
    if (Label == "create 3D-ensembles") s.p1 = std::max(1, RoundToInt(s.p4));
    // The ranges to drop are found by a scan of the input.
    if (Label == "remove zero traces" || Label == "remove idle traces") {
        if (Label == "remove zero traces")
            CollectZeroTraceRuns(SlotFileName[1]);
        else
            CollectIdleTraceRuns(SlotFileName[1]);
        PrepareRangeTable(Label);
    }
    return true;
}
