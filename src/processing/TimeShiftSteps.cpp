#include "processing/TimeShiftSteps.h"

#include "processing/InlineStepRun.h"

#include "base/FileNames.h"
#include "base/SampleNumbers.h"
#include "base/Units.h"
#include "processing/WholeFileStep.h"
#include "display/PickFiles.h"
#include "display/PickSetOperations.h"
#include "platform/MessageDialogs.h"
#include "processing/InlineEditSteps.h"
#include "processing/StepInputName.h"
#include "processing/TraceSelection.h"
#include "state/PlotSettings.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

enum class Shift { Static, PickedPhase, TwoLayers, MoveStart, Muting, SurgicalMuting };

bool kindOf(const std::string& label, Shift& kind)
{
    if (label == "static correction") kind = Shift::Static;
    else if (label == "correct picked phase") kind = Shift::PickedPhase;
    else if (label == "correct for 2 layers") kind = Shift::TwoLayers;
    else if (label == "move starttime") kind = Shift::MoveStart;
    else if (label == "muting") kind = Shift::Muting;
    else if (label == "surgical muting") kind = Shift::SurgicalMuting;
    else return false;
    return true;
}

// The shift base of the run and whether the per-trace pick times come from the pick set.
struct ShiftRun {
    std::int64_t Base = 0;
    bool ManyPicks = false;
};
ShiftRun Shifting;

// The sample of time t: Round((t - StartTime) / TimeIncrement).
int sampleOf(float t) { return RoundToInt((t - StartTime) / TimeIncrement); }

// The input file's name as the project files of a step name it: without folder and extension,
// upper case.
std::string projectNameOf(const std::string& input)
{
    std::string name = ExtractUpperFileName(input);
    RemoveExtension(name);
    return name;
}

// Reads the picks of "correct picked phase" and turns them into the edit list (trace, time).
bool readPicks(const std::string& input, bool& ErrorFlag)
{
    const StepParameters& s = CurrentStepParameters;
    const std::string base = ProjectDirectory + "/LINEDATA/" + projectNameOf(input);
    std::string file = base + ".PCK";
    if (!FileCanBeOpened(file)) file = base + ".TRV";
    PickFileReading reading;
    reading.Replace = true;
    reading.NameToDialog = true;
    reading.Mode = 1;
    ReadPickFile(MainPicks, ErrorFlag, file, reading);
    if (ErrorFlag) return false;
    Shifting.ManyPicks = MainPicks.Count() > TraceSelectionCapacity;
    if (Shifting.ManyPicks) SortPicksByTraceNumber(false, MainPicks);
    if (s.TypeCode == 0) {
        PicksToEditValues(MainPicks, false);
        return true;
    }
    // A pick time for every pick, smoothed over p5 distance units.
    bool failed = false;
    SmoothPickTimes(failed);
    if (failed) {
        PicksToEditValues(MainPicks, false);
        return true;
    }
    PicksToEditValues(PickSeries, false);
    if (Shifting.ManyPicks) {
        MainPicks.Records = PickSeries.Records;
        PickSeries.Clear();
    }
    return true;
}

// Output[k] := Input[k + m] for k = 1..nOut where 1 <= k + m <= nIn, else 0.
void shiftSamples(const FilterArray& Input, FilterArray& Output, int nIn, int nOut, std::int64_t m)
{
    for (int k = 1; k <= nOut; ++k) {
        const std::int64_t from = k + m;
        Output[k] = from >= 1 && from <= nIn ? Input[static_cast<std::size_t>(from)] : 0.0f;
    }
}

// The weight of a sample e samples inside the edge of a muted zone whose taper is n samples
// long: cos^2(pi/2 e / n), 1 at the edge and 0 at e = n.
float taper(std::int64_t e, int n)
{
    const double c = std::cos(std::numbers::pi / 2.0 * static_cast<double>(e) / n);
    return static_cast<float>(c * c);
}

// A length in time as samples, 0 below 1.
int samplesOfLength(float t)
{
    const int n = RoundToInt(t / TimeIncrement);
    return n < 1 ? 0 : n;
}

// "muting": the weight of sample k around the mute sample s.
float muteWeight(int type, std::int64_t k, std::int64_t s, int n, int w)
{
    if (type != 1) {
        if (k <= s - w || k >= s) return 1.0f;
        return k >= s - n ? taper(s - k, n) : 0.0f;
    }
    if (k >= s + w || k <= s) return 1.0f;
    return k <= s + n ? taper(k - s, n) : 0.0f;
}

// "surgical muting" type 3: inside the band |k - c| < w, the taper from its edge over n.
float bandWeight(std::int64_t k, std::int64_t c, int n, int w)
{
    const std::int64_t d = k > c ? k - c : c - k;
    if (d >= w) return 1.0f;
    const std::int64_t e = w - d;
    return n >= 1 && e <= n ? taper(e, n) : 0.0f;
}

// "surgical muting": the weight of sample k between the samples s1 and s2.
float surgicalWeight(int type, std::int64_t k, std::int64_t s1, std::int64_t s2, int n, int w)
{
    switch (type) {
    case 0:
        if (k >= s1 || k <= s2) return 1.0f;
        if (n >= 1 && k >= s1 - n) return taper(s1 - k, n);
        if (n >= 1 && k <= s2 + n) return taper(k - s2, n);
        return 0.0f;
    case 1:
        if (k <= s1 - w || k >= s1) return 1.0f;
        return k >= s1 - n ? taper(s1 - k, n) : 0.0f;
    case 2:
        if (k >= s1 + w || k <= s1) return 1.0f;
        return k <= s1 + n ? taper(k - s1, n) : 0.0f;
    case 3: return bandWeight(k, s1, n, w) * bandWeight(k, s2, n, w);
    case 4:
        if (s2 <= k && k <= s1) return 1.0f;
        if (n >= 1 && s1 < k && k <= s1 + n) return taper(k - s1, n);
        if (n >= 1 && s2 - n <= k && k < s2) return taper(s2 - k, n);
        return 0.0f;
    default: return 0.0f;
    }
}

} // namespace

bool IsTimeShiftLabel(const std::string& Label)
{
    Shift kind{};
    return kindOf(Label, kind);
}

bool PrepareTimeShiftStep(const std::string& Label, bool& ErrorFlag, bool& AbortFlag)
{
    Shift kind{};
    if (!kindOf(Label, kind)) return true;
    Shifting = ShiftRun{};
    // "correct for 2 layers" leaves its traces unchanged without a time increment.
    if (kind != Shift::TwoLayers && StepTimeIncrementRefused(Label, AbortFlag)) return false;
    // In a flow the step reads a work pair: its files are those of the flow's input.
    const std::string input = StepCompanionFileName();
    if (kind == Shift::Static && CurrentStepParameters.p1 == 1) {
        if (!ReadStaticCorrectionFile(ProjectDirectory + "/correct." + projectNameOf(input))) {
            ErrorFlag = true;
            return false;
        }
    } else if (kind == Shift::PickedPhase) {
        return readPicks(input, ErrorFlag);
    }
    return true;
}

bool PrepareTimeShiftLists(const std::string& Label)
{
    Shift kind{};
    if (!kindOf(Label, kind)) return true;
    const StepParameters& s = CurrentStepParameters;
    const std::int64_t saved = OutputSamplesPerTrace;
    const bool hasMin = EditValueMinimum < 1e20f, hasMax = EditValueMaximum > -1e20f;
    const std::int64_t largest = hasMax ? sampleOf(EditValueMaximum) : 0;
    std::int64_t count = saved;
    std::int64_t& B = Shifting.Base;
    B = 0;
    if (kind == Shift::Static) {
        if (s.TypeCode == 0 && hasMin) {
            B = sampleOf(EditValueMinimum);
            count = saved - B;
        } else if (s.TypeCode == 1 && hasMax) {
            B = largest;
            count = saved + B - sampleOf(EditValueMinimum);
        } else {
            B = largest;
            count = saved + B;
        }
    } else if (kind == Shift::PickedPhase) {
        if (s.TypeCode == 3) {
            B = largest;
            count = saved + B;
        } else if (s.TypeCode == 4) {
            B = largest;
        } else if (s.TypeCode != 1 && hasMax) {
            B = largest;
            count = saved + B - sampleOf(EditValueMinimum);
        }
    } else if (kind == Shift::MoveStart) {
        B = RoundToInt(s.p4 / TimeIncrement);
        count = saved + B;
        StartTime = 0.0;
    }
    if (count <= 0) {
        ShowErrorOK("processing step " + Label + " would give " + std::to_string(count) + " samples per trace - " +
                    SlotFileName[1] + " has not been processed");
        return false;
    }
    SamplesPerTrace = static_cast<std::uint16_t>(std::min<std::int64_t>(count, MaxSamplesPerTrace));
    return true;
}

void FinishTimeShiftStep(const std::string& Label)
{
    if (Label != "correct picked phase") return;
    const StepParameters& s = CurrentStepParameters;
    if (s.TypeCode == 4) StartTime = 0.0;
    // Every pick moves to the time of the latest one, which becomes p4.
    else if (s.TypeCode != 1 && s.TypeCode != 3 && EditValueMaximum > -1e20f)
        StartTime -= EditValueMaximum - s.p4;
    SelectedTraceCount = 0;
}

void EditRun::runTimeShift(const std::string& label)
{
    Shift kind{};
    if (!kindOf(label, kind)) return;
    const StepParameters& s = CurrentStepParameters;
    const int type = s.TypeCode;
    const int nIn = inputSamples_;
    const int nOut = ClampToFilterBuffer(SamplesPerTrace);
    const std::int64_t B = Shifting.Base;
    const float dt = TimeIncrement;
    const int taperLength = dt > 0.0f ? samplesOfLength(s.p4) : 0;
    const int zoneLength = dt > 0.0f ? samplesOfLength(s.p5) : 0;
    // The factor that turns a velocity typed in the profile's velocity unit (m/s on µs and ms
    // data) into distance units per time unit of the samples (Invert true: 1e-6 on µs data in
    // metres), and the time factor.
    float distanceFactor = 1.0f, timeFactor = 1.0f;
    Str20 unitText;
    UnitScaleFactors(distanceFactor, timeFactor, unitText, true);
    if (timeFactor <= 0.0f) timeFactor = 1.0f;
    // More picks than the edit list holds: each trace's time is looked up in the pick set.
    const bool fromPicks = kind == Shift::PickedPhase && Shifting.ManyPicks;
    if (fromPicks) SelectedTraceCount = MainPicks.Count();

    for (int i = 1; i <= traces_ && !ended_; ++i) {
        read(i, In);
        progress(i);
        float value = 0.0f;
        int shift = 0;
        switch (kind) {
        case Shift::Static: {
            EditValueAtTrace(W, value, shift, false);
            const std::int64_t m = type == 0 ? shift : type == 1 ? shift - B : -static_cast<std::int64_t>(shift);
            if (type >= 0 && type <= 2) shiftSamples(In, Out, nIn, nOut, m);
            else std::fill_n(Out.begin() + 1, nOut, 0.0f);
            // The time delay follows the samples (types 0 and 1 up by m, type 2 down by s).
            if (s.p2 != 1 && type >= 0 && type <= 2)
                CurrentTraceHeader.TimeDelay = static_cast<float>(CurrentTraceHeader.TimeDelay + static_cast<double>(m) * dt);
            break;
        }
        case Shift::PickedPhase: {
            if (fromPicks) PickTimeAtTrace(W, value, shift, type != 0);
            else EditValueAtTrace(W, value, shift, type != 0);
            const std::int64_t m = type == 3 ? -static_cast<std::int64_t>(shift) : type == 4 ? B - shift : shift - B;
            shiftSamples(In, Out, nIn, nOut, m);
            break;
        }
        case Shift::TwoLayers: {
            EditValueAtTrace(W, value, shift, false);
            // In double: a reference time near the float range times a velocity would overflow
            // single precision and move by infinity where p5 = p6 moves nothing.
            const double d = static_cast<double>(value) - s.p4;
            const double a = d * s.p5 / timeFactor;
            const double c = s.p6 > 0.0f ? a / (static_cast<double>(s.p6) / timeFactor) : 0.0;
            const int n = dt > 0.0f ? ClippedRound((d - c) / dt, -nIn, nIn) : 0;
            shiftSamples(In, Out, nIn, nOut, n);
            break;
        }
        case Shift::MoveStart:
            shiftSamples(In, Out, nIn, nOut, -B);
            CurrentTraceHeader.TimeDelay = 0.0f;
            break;
        case Shift::Muting:
            EditValueAtTrace(W, value, shift, false);
            for (int k = 1; k <= nOut; ++k) Out[k] = In[k] * muteWeight(type, k, shift, taperLength, zoneLength);
            break;
        case Shift::SurgicalMuting: {
            const int number = W.OutputTraceCount + 1;
            if (s.x4 == 1 && (number < s.p2 || number > s.p3)) {
                shiftSamples(In, Out, nIn, nOut, 0);
                break;
            }
            double va = s.p6 * distanceFactor, vb = s.p7 * distanceFactor;
            if ((type == 0 || type == 3) && va > vb) std::swap(va, vb);
            const double dx = CurrentTraceHeader.ShotX - CurrentTraceHeader.ReceiverX;
            const double dy = CurrentTraceHeader.ShotY - CurrentTraceHeader.ReceiverY;
            const double x = std::sqrt(dx * dx + dy * dy);
            const double t1 = va > 0.0 ? x / va : 0.0, t2 = vb > 0.0 ? x / vb : 0.0;
            std::int64_t s1 = RoundToInt((t1 - StartTime) / dt), s2 = RoundToInt((t2 - StartTime) / dt);
            if (type == 0 || type == 3) s1 += zoneLength;
            s1 = std::max(s1, s2);
            for (int k = 1; k <= nOut; ++k)
                Out[k] = In[k] * surgicalWeight(type, k, s1, s2, taperLength, zoneLength);
            break;
        }
        }
        emit(Out);
    }
    if (fromPicks) SelectedTraceCount = 0;
}
