/*
 * Weights a profile's fk spectrum by an antenna pattern and either writes the weights as an image
 * or transforms back and writes the filtered traces. The spectrum lives in the shared
 * ProfileArray2D: the load comes first, ApplyAntennaPattern scales it in place, and each exit
 * after a successful load releases it.
 */
#include "filters2d/FkAntennaCharacteristic.h"

#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "filters2d/FkStepSupport.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Amplitudes at 0, 5, .. 90 degrees; the pattern is symmetric.
constexpr std::array<double, 19> PatternHalf = {0.471, 0.486, 0.486, 0.486, 0.486, 0.543, 0.6,   0.629, 0.743, 0.829,
                                                1.0,   0.971, 0.771, 0.4,   0.243, 0.2,   0.114, 0.043, 0.01};

// Row k (0..36) of the pattern: angle -90 + 5 k degrees.
double patternRow(int k) { return PatternHalf[static_cast<std::size_t>(std::abs(k - 18))]; }

} // namespace

double AntennaPatternAt(double theta)
{
    const double position = (theta + std::numbers::pi / 2.0) / (std::numbers::pi / 36.0);
    // The upper limit of 35 keeps row k + 1 inside the pattern: 90 degrees gives position 36, so k
    // = 35 with fraction 1. An angle of 22.5 degrees gives position 22.5, halfway between 0.486
    // and 0.543, hence 0.5145.
    const int k = std::clamp(static_cast<int>(std::floor(position)), 0, 35);
    const double fraction = position - k;
    return patternRow(k) + fraction * (patternRow(k + 1) - patternRow(k));
}

void ApplyAntennaPattern(ProfileArray& Array, int NX, int NT, double df, double dk, double F, double v,
                         bool LinearInterpolation, bool Divide)
{
    const double C = LinearInterpolation ? (v / 2.0) / std::sin(std::numbers::pi / 4.0) : v / 2.0;
    const double passLimit = LinearInterpolation ? v / 4.0 : v / 2.0;
    const auto weight = [&](double omega, double kx) {
        const double q = omega / kx;
        double theta = 0.0;
        if (LinearInterpolation)
            theta = std::atan(kx * C / omega);
        else if (std::fabs(q) <= C)
            theta = q >= 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
        else
            theta = std::asin(C / q);
        // The arcsine branch is reached only for |q| > C, so its argument stays within -1 to 1.
        double w = AntennaPatternAt(theta);
        // Dividing is limited to the passed velocities and to non-zero weights. Without
        // interpolation the gain peaks at |q| = v/2, where the angle is 90 degrees and 1 / 0.01 =
        // 100.
        if (Divide) w = w != 0.0 && std::fabs(q) >= passLimit ? 1.0 / w : 0.0;
        return static_cast<float>(w);
    };
    const auto scale = [&](int pair, int s, float w) {
        const int row = s + 1, partner = NT - s + 1;
        Array(row, 2 * pair - 1) *= w;
        Array(row, 2 * pair) *= w;
        // At s = NT / 2 both rows coincide and would be weighted twice. With NT = 8, s = 1 scales
        // rows 2 and 8, but s = 4 only row 5.
        if (partner == row) return;
        Array(partner, 2 * pair - 1) *= w;
        Array(partner, 2 * pair) *= w;
    };
    // Starting r and s at 1 keeps kx and omega away from 0, by which weight divides. With NX = 8,
    // pairs 2 to 4 and 8 to 6 are scaled; 1 and 5 are not.
    for (int r = 1; r <= NX / 2 - 1; ++r) {
        const double kx = 2.0 * std::numbers::pi * r * dk;
        for (int s = 1; s <= NT / 2; ++s) {
            const double omega = 2.0 * std::numbers::pi * s * df / F;
            scale(r + 1, s, weight(omega, kx));
            scale(NX - r + 1, s, weight(omega, -kx));
        }
    }
}

void FkAntennaCharacteristic(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error) || StepInputRefused(Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    const int mode = Cells.TypeCode;
    const bool show = mode == 0, divide = mode != 0 && mode != 1;
    const std::string input = SlotFileName[1];
    const int traces = std::clamp(NumberOfTraces, 1, 1048576);
    const int samples = std::clamp<int>(SamplesPerTrace, 1, MaxSamplesPerTrace);
    const double F = TimeUnitVelocityFactor();
    FkWindowLoad load;
    if (!LoadFkWindow(Label, 1, NumberOfTraces, 1, SamplesPerTrace, show ? 10 : 0, load, Error)) return;
    const int NX = load.NX, NT = load.NT;
    ApplyAntennaPattern(ProfileArray2D, NX, NT, load.FrequencyIncrement, load.WavenumberIncrement, F, Cells.P4,
                        Cells.P1 == 1, divide);
    if (show) {
        WriteFkAmplitudeImage(load, Error, [&] { AddStepHistoryEntry(Label, Cells); });
        ProfileArray2D.release();
        return;
    }
    int nx = NX, nt = NT;
    float amplitude = 0.0f;
    InverseTransformFk2D(amplitude, nx, nt, ProfileArray2D, Error);
    RecordFile in;
    if (Error || !OpenStepInput(in, input, traces, Error)) {
        ProfileArray2D.release();
        Error = true;
        return;
    }
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) {
        ProfileArray2D.release();
        return;
    }
    const auto record = std::make_unique<TraceImage>();
    const auto buffer = std::make_unique<FilterArray>();
    std::vector<float> trace(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    bool failed = false;
    for (int g = 1; g <= traces && !failed; ++g) {
        // Read for the trace header; the samples in buffer are not written.
        ReadTraceRecord(in, *buffer, samples);
        std::fill(trace.begin(), trace.end(), 0.0f);
        // Traces beyond the NX of the array come out as zeros, so the output keeps its trace
        // count.
        if (g <= NX) FkArrayTrace(ProfileArray2D, g, samples, trace.data());
        FillTraceHeaderRecord(*record, g, CurrentTraceHeader.Marker);
        WriteTraceRecord(out.file, trace.data(), *record, samples, "", 0, failed);
        ShowStepProgress(g, traces);
    }
    ProfileArray2D.release();
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}
