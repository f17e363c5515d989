#include "filters2d/TimeDepthConversion.h"

#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "filters2d/VelocityModels2D.h"
#include "filters2d/VelocityRaster.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace {

// The raster of sources 2 and 3 covers the profile: at least its samples, in its time unit or
// in depth ("METER").
bool rasterFits(const VelocityRaster& raster, bool& Error)
{
    if (raster.Samples < SamplesPerTrace)
        return RefuseStep("number of y-datapoints of rasterfile must be >= number of samples of the profile to be "
                      "timeconverted - please use 2D-filter expand in y-dir. for the velocity rasterfile",
                      Error);
    if (raster.TimeDimension != TimeDimension && !raster.InDepth())
        return RefuseStep("timedimension of the velocity rasterfile wrong - must be equal to the timedimension of the "
                      "original profile or equal meter",
                      Error);
    return true;
}

// The input sample whose time interval holds time `t`: Trunc((t - t0) / dt) + 1. The quotient
// is built from single-precision header values (the depth range, the velocity, the time
// increment), so a time that lies on a sample can come out a few float roundings beside its
// whole number; within a small fraction of a sample it counts as that sample.
double sampleOfTime(double t, double t0, double dt)
{
    double q = (t - t0) / dt;
    const double whole = std::nearbyint(q);
    if (std::fabs(q - whole) <= 1e-4 + 1e-6 * std::fabs(q)) q = whole;
    return std::trunc(q) + 1.0;
}

// Input sample 1..n at `position` (a sample number from 1), 0 outside.
float sampleAt(const std::vector<float>& in, double position, int n)
{
    return position >= 1.0 && position <= n ? in[static_cast<std::size_t>(position)] : 0.0f;
}

} // namespace

void TimeDepthConversion(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    const int n = SamplesPerTrace;
    const int traces = std::max(NumberOfTraces, 0);
    const double t0 = StartTime, dt = TimeIncrement;
    const double factor = VelocityDistanceFactor();
    if (Cells.P2 == 1) {
        Cells.P1 = 4;
        Cells.P4 = 0.0f;
        Cells.P5 = static_cast<float>((n - 1) * dt * 0.5 * Cells.P6 * factor);
    }
    const int source = Cells.P1;
    const double top = Cells.P4;
    // A depth axis that does not go down would map nothing (or everything onto one depth).
    if (!(Cells.P5 > Cells.P4)) {
        RefuseStep("depth of the last sample (" + std::to_string(Cells.P5) + ") must be greater than depth of the first (" +
                   std::to_string(Cells.P4) + ") - " + input + " has not been converted",
               Error);
        return;
    }
    VelocityRaster raster;
    if (source == 4) {
        if (!(Cells.P6 > 0.0f)) {
            RefuseStep("velocity smaller/equal 0", Error);
            return;
        }
    } else if (!VelocitySourceReady(source, Label, raster)) {
        Error = true;
        return;
    }
    if ((source == 2 || source == 3) && !rasterFits(raster, Error)) return;
    const double dz = n > 1 ? (static_cast<double>(Cells.P5) - top) / (n - 1) : 0.0;
    // Made before the header takes the depth axis: it works on the profile's times.
    RasterVelocityTrace rasterTrace(raster);

    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;

    std::vector<float> samples(static_cast<std::size_t>(n) + 2, 0.0f), result(samples.size(), 0.0f);
    std::vector<float> velocities(samples.size(), 0.0f);
    std::vector<char> marked(samples.size(), 0);
    const auto models = std::make_unique<BracketingModels>();
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    CancelRequested = false;
    for (int k = 1; k <= traces && !failed; ++k) {
        std::fill(result.begin(), result.end(), 0.0f);
        ReadTraceRecord(in, samples.data(), n);
        const double x = TraceHeaderDistances ? CurrentTraceHeader.Distance
                                              : (k - 1) * static_cast<double>(TraceIncrement) + ProfileStartPosition;
        if (source == 0 || source == 4) {
            // Each depth takes the sample at (or just before) its two-way time with the average
            // velocity down to it.
            if (source == 0) {
                SelectBracketingModels(VelocityModelList, VelocityModelCount, *models, x, false);
                ComputeSampleVelocities2D(*models, models->ScratchVelocities[1], 1, n, top, dz, false, true,
                                          std::span<float>(velocities), 1);
            }
            for (int N = 1; N <= n; ++N) {
                const double V = source == 4 ? Cells.P6 : velocities[static_cast<std::size_t>(N)];
                const double P = 0.5 * V * factor;
                if (!(P > 0.0)) continue;
                const double z = top + (N - 1) * dz;
                result[static_cast<std::size_t>(N)] = sampleAt(samples, sampleOfTime(z / P, t0, dt), n);
            }
        } else {
            // Each sample goes to the depth of its time; gaps take the sample above.
            if (source != 1) rasterTrace.read(x, source == 3);
            std::fill(marked.begin(), marked.end(), 0);
            int lastMapped = 0;
            for (int i = 1; i <= n; ++i) {
                const double t = t0 + (i - 1) * dt;
                const double V = source == 1 ? VelocityFromHyperbolaList(x, t, dt, TraceIncrement, "ALLE")
                                             : rasterTrace.at(t);
                const double N = std::nearbyint((V * 0.5 * factor * t - top) / dz) + 1.0;
                if (N >= 1.0 && N <= n) {
                    result[static_cast<std::size_t>(N)] = samples[static_cast<std::size_t>(i)];
                    marked[static_cast<std::size_t>(N)] = 1;
                    lastMapped = static_cast<int>(N);
                } else {
                    lastMapped = n;
                }
            }
            for (int N = 2; N <= lastMapped; ++N)
                if (!marked[static_cast<std::size_t>(N)])
                    result[static_cast<std::size_t>(N)] = result[static_cast<std::size_t>(N) - 1];
        }
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        WriteTraceRecord(out.file, result.data(), *record, n, "", 0, failed);
        ShowStepProgress(k, traces);
        if (CancelRequested) failed = true;
    }

    StartTime = top;
    if (n > 1) TimeIncrement = static_cast<float>(dz);
    TimeDimension = DistanceDimension;
    if (AxisLanguage == 0) UserAxisText2 = "DEPTH[" + DistanceDimension + "]";
    else if (AxisLanguage == 1) UserAxisText2 = "TIEFE[" + DistanceDimension + "]";
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}
