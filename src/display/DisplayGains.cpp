#include "display/DisplayGains.h"

#include "base/DataFileOperations.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "display/PlotScale.h"
#include "display/AgcGain.h"
#include "display/GainCurves.h"
#include "display/RunningFilters.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int LastBufferIndex = static_cast<int>(std::tuple_size_v<FilterArray>) - 1;

// The two work traces of one call, taken once: the plot calls the gains for every trace.
FilterArray& WorkTrace(int which)
{
    static std::array<std::unique_ptr<FilterArray>, 2> work;
    if (!work[which]) work[which] = std::make_unique<FilterArray>();
    return *work[which];
}

int CurveSlot(int slot) { return (slot >= 1 && slot <= 4) ? slot : 1; }

// The velocity of the shifts in the header's units: PlotVelocity times the velocity factor.
float ShiftVelocity()
{
    float distFactor = 1.0f, timeFactor = 1.0f;
    Str20 unitText = VelocityUnitText;
    UnitScaleFactors(distFactor, timeFactor, unitText, true);
    return PlotVelocity * distFactor;
}

// The samples by which a path of `path` distance units at velocity v moves a trace.
int ShiftSamples(double path, float v)
{
    if (!(v > 0.0f) || !(TimeIncrement > 0.0f)) return 0;
    return RoundToInt(path / v / TimeIncrement);
}

// Moves W[1..valid] by s samples into a trace of m samples, zeros where nothing arrives.
void ShiftTrace(FilterArray& W, int valid, int s, int m)
{
    FilterArray& moved = WorkTrace(1);
    std::fill(moved.begin() + 1, moved.begin() + 1 + m, 0.0f);
    for (int i = std::max(1, 1 - s); i <= valid && i + s <= m; ++i) moved[i + s] = W[i];
    std::copy(moved.begin() + 1, moved.begin() + 1 + m, W.begin() + 1);
}

// PlotTrace[i - first + 1] := source(i + shift) for i = first..last (0 outside 1..valid);
// returns the count, first..last cut to the buffer.
int CopyWindow(const FilterArray& source, int valid, int first, int last, int shift, FilterArray& target)
{
    const long long count = std::clamp<long long>(static_cast<long long>(last) - first + 1, 0, LastBufferIndex);
    for (long long k = 1; k <= count; ++k) {
        const long long i = first + k - 1 + shift;
        target[k] = (i >= 1 && i <= valid) ? source[i] : 0.0f;
    }
    return static_cast<int>(count);
}

// target[j] := target[j * step] for j = 1..count div step; the rest of 1..count := 0.
void Decimate(FilterArray& target, int count, int step)
{
    if (step <= 1) return;
    const int kept = count / step;
    for (int j = 1; j <= kept; ++j) target[j] = target[static_cast<long long>(j) * step];
    std::fill(target.begin() + kept + 1, target.begin() + count + 1, 0.0f);
}

} // namespace

void ApplyDisplayGain(int FirstSample, int LastSample, int Step, int Slot, float X, int TraceNumber)
{
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    FilterArray& W = WorkTrace(0);
    // The samples that exist: the window up to the trace's end, the whole trace when a shift
    // can bring later samples into the window.
    const bool shifts = UseReductionVelocity || UseTraceHeaderElevationsChecked;
    int valid = std::clamp(LastSample, 0, n);
    if (shifts) valid = n;
    std::copy(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + valid, W.begin() + 1);

    if (DisplayDewow) {
        double w = TimeIncrement > 0.0f ? std::nearbyint(static_cast<double>(DewowTimeRange) / TimeIncrement) : 0.0;
        w = std::clamp(w, 1.0, 2048.0);
        const int half = static_cast<int>(w) / 2;
        SubtractRunningMean(TraceSamples, PlotTrace, n, -half, half);
        std::copy(PlotTrace.begin() + 1, PlotTrace.begin() + 1 + valid, W.begin() + 1);
    }
    if (DisplayAgc) {
        ApplyAgcGain(W, PlotTrace, AgcWindow, DisplayDataScale, valid, 10000.0f, 0.0f, 0);
        std::copy(PlotTrace.begin() + 1, PlotTrace.begin() + 1 + valid, W.begin() + 1);
    }
    if (DisplayEnergyDecay) {
        const FilterArray& curve = EnergyDecayCurves[CurveSlot(Slot)];
        for (int i = 1; i <= valid; ++i) W[i] *= curve[i];
    }
    if (DisplayTraceGain && Slot == 1 && (SampleFormat == 2 || SampleFormat == 3) && TraceNumber >= 1 &&
        static_cast<std::size_t>(TraceNumber) <= TraceGains.size()) {
        const float gain = TraceGains[static_cast<std::size_t>(TraceNumber) - 1];
        if (gain != 0.0f)
            for (int i = 1; i <= valid; ++i) W[i] *= gain;
    }
    if (UseTraceHeaderElevationsChecked) {
        ElevationReferenceLevel = float(ElevationReference);
        const double r = ElevationReferenceLevel;
        const int s = ShiftSamples((r - CurrentTraceHeader.ReceiverZ) + (r - CurrentTraceHeader.ShotZ), ShiftVelocity());
        const int m = static_cast<int>(std::clamp<long long>(static_cast<long long>(n) + s, n, MaxSamplesPerTrace));
        ShiftTrace(W, valid, s, m);
        valid = m;
    }

    int shift = 0;
    if (UseReductionVelocity) shift = ShiftSamples(std::fabs(static_cast<double>(X) - ShotPosition), ShiftVelocity());
    const int count = CopyWindow(W, valid, FirstSample, LastSample, shift, PlotTrace);

    TraceNormFactor = 0.0f;
    if (TraceNormalize) {
        float m = 0.0f;
        for (int i = 1; i <= count; ++i) m = std::max(m, std::fabs(PlotTrace[i]));
        if (ProfileNormalizeChecked && ProfileNormalizeEnabled) m = SlotMeanAmplitude[CurveSlot(Slot)];
        if (m > 0.0f)
            for (int i = 1; i <= count; ++i) PlotTrace[i] /= m;
        TraceNormFactor = m;
    }
    Decimate(PlotTrace, count, Step);
}

void ApplyAttributeShift(int FirstSample, int LastSample, int Step, int /*Slot*/, float X, int k)
{
    if (k < 1 || k > 2) return;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    int shift = 0;
    if (UseReductionVelocity) shift = ShiftSamples(std::fabs(static_cast<double>(X) - ShotPosition), ShiftVelocity());
    const int count = CopyWindow(EnergyDecayCurves[k], n, FirstSample, LastSample, shift, EnergyDecayCurves[k + 2]);
    TraceNormFactor = 0.0f;
    Decimate(EnergyDecayCurves[k + 2], count, Step);
}

void ClearTraceBuffers()
{
    std::fill(PlotTrace.begin() + 1, PlotTrace.begin() + 1 + MaxSamplesPerTrace, 0.0f);
    std::fill(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + MaxSamplesPerTrace, 0.0f);
}

// ---- The energy-decay curve and its kept gain points ----

namespace {

// What the gain points of a file depend on.
struct EnergyDecayKey {
    std::string file; // the file's full path
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    int samples = 0, traces = 0, format = 0;
    float timeIncrement = 0, scale = 0, dewowRange = 0;
    bool dewow = false;
    bool operator==(const EnergyDecayKey&) const = default;
};

struct EnergyDecayPoints {
    EnergyDecayKey key;
    std::vector<std::int32_t> positions;
    std::vector<float> values;
};

// The points of the files shown last, the most recent at the back.
std::vector<EnergyDecayPoints>& KeptEnergyDecayPoints()
{
    static std::vector<EnergyDecayPoints> kept;
    return kept;
}
constexpr std::size_t KeptEnergyDecayFiles = PlotSlotCount;

// The key of a file as it is now; false when the file cannot be examined.
bool CurrentEnergyDecayKey(const std::string& fileName, EnergyDecayKey& key)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(fileName, error);
    if (error) return false;
    key.file = path.string();
    // The file read (the held one of a pair read as one commit's) is the one described.
    const std::string read = NameForReading(ResolveExistingPath(path.string()));
    key.size = std::filesystem::file_size(read, error);
    if (error) return false;
    key.modified = std::filesystem::last_write_time(read, error);
    if (error) return false;
    key.samples = SamplesPerTrace;
    key.traces = NumberOfTraces;
    key.format = SampleFormat;
    key.timeIncrement = TimeIncrement;
    key.scale = DisplayDataScale;
    key.dewow = DisplayDewow && DewowTimeRange > 0.0f;
    key.dewowRange = key.dewow ? DewowTimeRange : 0.0f;
    return true;
}

} // namespace

void PrepareEnergyDecayCurve(int slot, const std::string& fileName)
{
    const int savedCount = SelectedTraceCount;
    auto& kept = KeptEnergyDecayPoints();
    EnergyDecayKey key;
    const bool keyed = !fileName.empty() && CurrentEnergyDecayKey(fileName, key);
    const auto found =
        keyed ? std::find_if(kept.begin(), kept.end(), [&](const EnergyDecayPoints& p) { return p.key == key; })
              : kept.end();
    if (found != kept.end()) {
        const int count = static_cast<int>(found->positions.size());
        std::copy(found->positions.begin(), found->positions.end(), SelectedSamplePositions.begin() + 1);
        std::copy(found->values.begin(), found->values.end(), SelectedValues2.begin() + 1);
        SelectedTraceCount = count;
        std::rotate(found, found + 1, kept.end()); // now the most recent
    } else {
        ComputeEnergyDecayGain(fileName, DisplayDataScale);
        if (keyed) {
            if (kept.size() >= KeptEnergyDecayFiles) kept.erase(kept.begin());
            const int count = SelectedTraceCount;
            kept.push_back({key,
                            {SelectedSamplePositions.begin() + 1, SelectedSamplePositions.begin() + 1 + count},
                            {SelectedValues2.begin() + 1, SelectedValues2.begin() + 1 + count}});
        }
    }
    InterpolateGainCurve(EnergyDecayCurves[CurveSlot(slot)], SelectedSamplePositions, SelectedValues2, false);
    SelectedTraceCount = savedCount;
}

void resetDisplayGainsState()
{
    PlotTrace.fill(0.0f);
    TraceNormFactor = 0.0f;
    for (FilterArray& curve : EnergyDecayCurves) curve.fill(0.0f);
    SlotMeanAmplitude.fill(0.0f);
    ElevationReferenceLevel = 0.0f;
    KeptEnergyDecayPoints().clear();
}
