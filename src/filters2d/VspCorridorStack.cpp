// "VSP corridor stack" (declared in SubSequenceSteps.h).

#include "filters2d/SubSequenceSteps.h"

#include "base/PrivateWorkPair.h"
#include "base/ProcessingHistory.h"
#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/VelocityModels.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The layers of the model: entries taken in pairs, layer k with the mean velocity of entries
// 2k - 1 and 2k (in distance per time unit of the data) ending at the depth of entry 2k (in
// the distance unit of the data); a lone last entry makes a layer of its own.
struct VspLayers {
    std::vector<double> Velocity{0.0}; // 1-based
    std::vector<double> EndDepth{0.0};
    int count() const { return static_cast<int>(Velocity.size()) - 1; }
};

VspLayers layersOf(const VelocityFunction1D& model)
{
    float distFactor = 1.0f, timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    const double depthUnits = DistanceUnitsPerBaseUnit();
    const int n = std::clamp(model.Count, 0, VelocityModelCapacity);
    VspLayers layers;
    for (int k = 1; 2 * k - 1 <= n; ++k) {
        const auto first = static_cast<std::size_t>(2 * k - 1);
        const auto second = static_cast<std::size_t>(std::min(2 * k, n));
        const double v = 0.5 * (double(model.Velocities[first]) + double(model.Velocities[second]));
        layers.Velocity.push_back(v / timeFactor);
        layers.EndDepth.push_back(double(model.Depths[second]) / depthUnits);
    }
    return layers;
}

// The first sample j (1..S) at which the depth walked down the layers reaches d, or 0 when
// it is not reached within the trace.
int firstArrivalSample(const VspLayers& layers, double d, int S, double dt)
{
    int k = 1;
    double z = 0.0;
    for (int j = 1; j <= S; ++j) {
        z += dt * layers.Velocity[static_cast<std::size_t>(k)];
        if (layers.EndDepth[static_cast<std::size_t>(k)] <= z && k < layers.count()) ++k;
        if (z >= d) return j;
    }
    return 0;
}

} // namespace

void VspCorridorStack(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    VelocityFunction1D model;
    bool notFound = false;
    ReadVelocityFile1D(VspVelocityFileName, model, notFound, false);
    if (notFound) {
        Error = true;
        return;
    }
    const VspLayers layers = layersOf(model);
    // Every layer is checked before anything is written.
    if (layers.count() < 1 || std::any_of(layers.Velocity.begin() + 1, layers.Velocity.end(),
                                          [](double v) { return !(v > 0.0); })) {
        ShowErrorAbort("velocity <= 0");
        Error = true;
        return;
    }

    std::string input = SlotFileName[1];
    // The up-going part is the run's own pair while the step runs (another run in the project
    // never reads it, nor this one another's); it stays as DUMMYUP.DAT / .PAR afterwards.
    PrivateWorkPair up(ProjectDirectory + "/DUMMYUP.DAT", ProjectDirectory + "/DUMMYUP.PAR");
    if (CurrentStepParameters.x1 == 1) {
        if (!RunSubSequence({{"fk filter-lineparts", 10, 1, NumberOfTraces, 2}}, SlotFileName[1],
                            SecondParameterFilePath, up.data(), up.header())) {
            Error = true;
            return;
        }
        up.keepAtEnd();
        input = up.data();
        AnnounceStepWorkFileReading(input);
    }

    const std::string output = StepResultDataFilePath;
    ProjectDriveNumber = DriveNumberOf(output);
    const int n = std::max(NumberOfTraces, 0);
    const int S = SamplesPerTrace;
    const double dt = TimeIncrement;
    RecordFile in;
    if (!OpenStepInput(in, input, n, Error)) return;
    ReplacementOutput out(output);
    if (!CreateStepOutput(out, Cells.TypeCode == 1 ? n : std::max(Cells.P2, 0), Error)) return;

    const int type = Cells.TypeCode;
    // The corridor and the taper in samples; a corridor longer than the trace keeps every sample
    // after the arrival, so it is held at S + 1 (a + w stays in range however long p4 is).
    const int w = ClippedRound(Cells.P4 / TimeIncrement, 0, S + 1);
    const int r = ClippedRound(Cells.P5 / TimeIncrement, 0, std::numeric_limits<int>::max());
    const std::size_t length = static_cast<std::size_t>(S) + 1;
    std::vector<float> trace(length, 0.0f), shifted(length, 0.0f);
    std::vector<double> stack(length, 0.0);
    int a = 0; // the arrival of the trace before, 0 before the first
    SeekRecord64(in, 0);
    for (int i = 1; i <= n; ++i) {
        ReadTraceRecord(in, trace.data(), S);
        const TraceHeader& h = CurrentTraceHeader;
        const double d = std::sqrt((h.ShotX - h.ReceiverX) * (h.ShotX - h.ReceiverX) +
                                   (h.ShotY - h.ReceiverY) * (h.ShotY - h.ReceiverY) +
                                   (h.ShotZ - h.ReceiverZ) * (h.ShotZ - h.ReceiverZ));
        if (const int j = firstArrivalSample(layers, d, S, dt); j > 0) a = j;
        if (Cells.P1 == 0) {
            for (int s = 1; s <= std::min(a, S); ++s) trace[static_cast<std::size_t>(s)] = 0.0f;
            for (int s = a + 1; s <= std::min<std::int64_t>(std::int64_t{a} + r, S); ++s)
                trace[static_cast<std::size_t>(s)] *=
                    static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * (s - a) / r));
        }
        for (int s = std::max(a + w, 1); s <= S; ++s) trace[static_cast<std::size_t>(s)] = 0.0f;
        // Sample t of the aligned trace is sample t - a of the corridor.
        std::fill(shifted.begin(), shifted.end(), 0.0f);
        for (int t = 1; t <= S; ++t) {
            const int q = t - a;
            if (q < 1 || q > S) continue;
            if (type == 1) shifted[static_cast<std::size_t>(t)] = trace[static_cast<std::size_t>(q)];
            else stack[static_cast<std::size_t>(t)] += trace[static_cast<std::size_t>(q)];
        }
        if (type == 1) {
            WriteTraceRecord(out.file, shifted.data(), CurrentTraceHeader, S, "", 0, Error);
            if (Error) return; // the step stops; the target stays as it was
        }
        ShowStepProgress(i, n);
    }
    std::int64_t written = type == 1 ? n : NumberOfTraces;
    if (type != 1 && n > 0) {
        const int copies = std::max(Cells.P2, 0);
        for (std::size_t s = 1; s < length; ++s) shifted[s] = static_cast<float>(stack[s] / n);
        for (int c = 1; c <= copies && !Error; ++c)
            WriteTraceRecord(out.file, shifted.data(), CurrentTraceHeader, S, "", 0, Error);
        if (Error) return;
        written = copies;
        TraceIncrement = 1.0f;
    }
    in.close();
    ClearIOResult();
    NumberOfTraces = static_cast<int>(written);
    DataType = 0;
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
