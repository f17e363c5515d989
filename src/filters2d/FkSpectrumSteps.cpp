#include "filters2d/FkSpectrumSteps.h"

#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/TextNumbers.h"
#include "base/ProcessingHistory.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/Transforms.h"
#include "base/Units.h"
#include "filters2d/FkStepSupport.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// The start of every spectral step: time increment and names (the frame), then the drive of
// the output.
bool startSpectralStep(const std::string& Label, bool& Error)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error) || StepInputRefused(Error)) return false;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    Error = false;
    return true;
}

// P4, P5, P6 of a dispersion step must be above 0; Samples := Round((P5 - P4) / P6) + 1 must
// lie within 1..65000.
bool dispersionVelocitiesAccepted(const std::string& Label, const StepParameterCells& Cells, int& Samples, bool& Error)
{
    const std::string step = " - processing step " + Label + " not possible";
    if (!(Cells.P4 > 0.0f && Cells.P5 > 0.0f && Cells.P6 > 0.0f)) {
        ShowErrorOK("minimum velocity, maximum velocity and velocity increment must be above 0" + step);
        Error = true;
        return false;
    }
    const double n = std::nearbyint((static_cast<double>(Cells.P5) - Cells.P4) / Cells.P6) + 1.0;
    if (!(n >= 1.0 && n <= MaxSamplesPerTrace)) {
        ShowErrorOK("the velocity range gives " + std::string(n < 1.0 ? "no" : "more than 65000") + " samples" + step);
        Error = true;
        return false;
    }
    Samples = static_cast<int>(n);
    return true;
}

// Output traces of frequencies 0, df, .. up to MaxFrequency, at least 1 and at most Limit
// (with a notice when MaxFrequency lies beyond it).
int frequencyTraceCount(float MaxFrequency, double df, int Limit, const std::string& unit)
{
    const double n = std::nearbyint(MaxFrequency / df) + 1.0;
    if (n <= Limit) return std::max(1, static_cast<int>(n));
    ShowNotice("maximum frequency " + ShortNumberText(MaxFrequency) + " " + unit +
               " lies beyond the Nyquist frequency - limited to " + ShortNumberText((Limit - 1) * df) + " " + unit);
    return Limit;
}

// Header values of a frequency/velocity image: traces the frequencies from 0, df apart; its
// distance axis in the frequency unit.
void setFrequencyAxis(int traces, double df, const std::string& frequencyUnit)
{
    NumberOfTraces = traces;
    TraceIncrement = static_cast<float>(df);
    ProfileStartPosition = 0.0;
    SetProfileDirectionRangeFromSingle(0.0f, static_cast<float>((traces - 1) * df));
    DistanceDimension = frequencyUnit;
    UserAxisText1 = "frequency [" + frequencyUnit + "]";
}

// Velocity samples: StartTime := first, TimeIncrement := step, the velocity unit of the data
// as time unit and "phase vel. " + unit as its title.
void setVelocityAxis(int samples, float first, float step)
{
    float distanceFactor = 0.0f, timeFactor = 0.0f;
    UnitScaleFactors(distanceFactor, timeFactor, VelocityUnitText, false);
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    StartTime = first;
    TimeIncrement = step;
    TimeDimension = VelocityUnitText;
    UserAxisText2 = "phase vel. " + VelocityUnitText;
}

} // namespace

void FkSpectrum(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    FkSpectrumLeft = FkSpectrumRecord{};
    if (!startSpectralStep(Label, Error)) return;
    Cells.TypeCode = std::max(RoundStepValue(Cells.P4), 1);
    Cells.P1 = std::min(RoundStepValue(Cells.P5), NumberOfTraces);
    Cells.P2 = RoundStepValue(Cells.P6);
    Cells.P3 = RoundStepValue(Cells.P7);
    const std::string source = SlotFileName[1];
    const int sourceSamples = SamplesPerTrace;
    FkWindowLoad load;
    if (!LoadFkWindow(Label, Cells.TypeCode, Cells.P1, Cells.P2, Cells.P3, 0, load, Error)) return;
    const int NX = load.NX, NT = load.NT;
    if (!WriteFkAmplitudeImage(load, Error, [&] { AddStepHistoryEntry(Label, Cells); })) {
        ProfileArray2D.release();
        return;
    }
    FkSpectrumLeft = FkSpectrumRecord{true, ProfileArray2D.generation(), NX, NT, Cells.TypeCode, Cells.P1,
                                      std::max(Cells.P2, 1), std::min(Cells.P3, sourceSamples), source,
                                      DataFilePairRule(source), StepResultDataFilePath};
}

void DispersionCurveFromFk(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    int velocities = 0;
    if (!startSpectralStep(Label, Error) || !dispersionVelocitiesAccepted(Label, Cells, velocities, Error)) return;
    Cells.TypeCode = 1;
    Cells.P1 = NumberOfTraces;
    Cells.P2 = 1;
    Cells.P3 = SamplesPerTrace;
    const std::string frequencyUnit = FrequencyUnitOfTime(TimeDimension);
    const double F = 1000.0 / TimeUnitsPerBaseUnit();
    FkWindowLoad load;
    if (!LoadFkWindow(Label, 1, NumberOfTraces, 1, SamplesPerTrace, 0, load, Error)) return;
    const int NX = load.NX, NT = load.NT;
    const double df = load.FrequencyIncrement, dk = load.WavenumberIncrement;
    // Frequencies up to the Nyquist frequency: row NT/2 + 1 is the last the image may read.
    const int traces = frequencyTraceCount(Cells.P7, df, NT / 2 + 1, frequencyUnit);

    setVelocityAxis(velocities, Cells.P4, Cells.P6);
    setFrequencyAxis(traces, df, frequencyUnit);
    WriteSpectrumImagePair(traces, [&](int D, float* samples) {
        const double f = (D - 1) * df;
        const int row = FkImageRow(D, NT);
        for (int w = 1; w <= velocities; ++w) {
            const double v = ((w - 1) * static_cast<double>(Cells.P6) + Cells.P4) * F;
            const double kx = v > 0.0 ? f / v : 0.0;
            const double n = std::nearbyint(kx / dk) + 1.0;
            // Pairs above NX/2 as they lie: spatially aliased energy of that velocity.
            if (n >= 1.0 && n <= NX) samples[w] = FkModulus(ProfileArray2D, row, static_cast<int>(n));
        }
    }, Error, [&] { AddStepHistoryEntry(Label, Cells); });
    ProfileArray2D.release();
}

void DispersionCurveByTraceSpectra(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    int W = 0;
    if (!startSpectralStep(Label, Error) || !dispersionVelocitiesAccepted(Label, Cells, W, Error)) return;
    const bool slowness = CurrentStepParameters.x1 == 1;
    const std::string input = SlotFileName[1];
    const int ns = SamplesPerTrace, nx = std::max(NumberOfTraces, 0);
    const double dx = TraceIncrement, dt = TimeIncrement;
    int N = 2;
    NextPowerOfTwo(ns, N);
    const double df = 1000.0 / (N * dt);
    const std::string frequencyUnit = FrequencyUnitOfTime(TimeDimension);
    const double T = 1000.0 / TimeUnitsPerBaseUnit();
    // Distance units per unit of the velocities: per metre for metric data (m/ns, m/s), per
    // foot for data in feet or inches (ft/ns, ft/s), so that the distance of a trace meets the
    // slowness in one unit.
    const double X = DistanceUnitsPerBaseUnit();
    // Frequencies below the Nyquist frequency: pair N/2 is the last of a trace spectrum.
    const int traces = frequencyTraceCount(Cells.P7, df, N / 2, frequencyUnit);
    int M = 2;
    NextPowerOfTwo(traces, M);

    // The slowness of every sample, in time units of the frequency unit per metre (per foot for
    // data in feet or inches).
    const double s0 = 1.0 / Cells.P5, s1 = 1.0 / Cells.P4;
    const double ds = W > 1 ? (s1 - s0) / (W - 1) : 0.0;
    std::vector<double> slownessOf(static_cast<std::size_t>(W) + 1);
    for (int j = 1; j <= W; ++j)
        slownessOf[static_cast<std::size_t>(j)] =
            (slowness ? (j - 1) * ds + s0 : 1.0 / ((j - 1) * static_cast<double>(Cells.P6) + Cells.P4)) / T;

    const std::uint64_t bytes = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(traces) * 8u +
                                static_cast<std::uint64_t>(traces) * static_cast<std::uint64_t>(W) * 4u;
    if (!ConfirmMemoryNeed(bytes)) {
        Error = true;
        return;
    }
    RecordFile in;
    if (!OpenStepInput(in, input, nx, Error)) return;
    // The normalised spectrum of every trace, pairs 1..traces (pair 1, the zero frequency and
    // Nyquist value, is 0); an all-zero trace keeps a zero spectrum.
    std::vector<std::complex<float>> spectra(static_cast<std::size_t>(nx) * static_cast<std::size_t>(traces));
    std::vector<float> buffer(static_cast<std::size_t>(N) + 2);
    double sumAbs = 0.0;
    ProgressBegin(nx, StepProgressInterval);
    for (int k = 1; k <= nx; ++k) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        ReadTraceRecord(in, buffer.data(), ns);
        float peak = 0.0f;
        for (int i = 1; i <= ns; ++i) {
            sumAbs += std::fabs(buffer[static_cast<std::size_t>(i)]);
            peak = std::max(peak, std::fabs(buffer[static_cast<std::size_t>(i)]));
        }
        ShowStepProgress(k, nx);
        if (peak == 0.0f) continue;
        for (int i = 1; i <= ns; ++i) buffer[static_cast<std::size_t>(i)] /= peak;
        RealFFT(buffer.data(), N, 1);
        std::complex<float>* spectrum = spectra.data() + static_cast<std::size_t>(k - 1) * traces;
        for (int q = 2; q <= traces; ++q)
            spectrum[q - 1] = {buffer[static_cast<std::size_t>(2 * q - 1)], buffer[static_cast<std::size_t>(2 * q)]};
    }
    in.close();
    ClearIOResult();
    const double A = nx > 0 && ns > 0 ? sumAbs / (static_cast<double>(nx) * ns) : 0.0;

    // Sum over the traces of every spectrum turned by exp(-2 pi i f x s): the stack of the
    // phase-shifted traces, taken in the frequency domain.
    std::vector<float> image(static_cast<std::size_t>(traces) * static_cast<std::size_t>(W), 0.0f);
    std::vector<std::complex<double>> stack(static_cast<std::size_t>(traces) + 1);
    const double scale = M * A / (static_cast<double>(N) * (nx + 1));
    for (int j = 1; j <= W; ++j) {
        std::fill(stack.begin(), stack.end(), std::complex<double>(0.0));
        for (int k = 1; k <= nx; ++k) {
            const double x = (k - 1) * dx / X;
            const double phi = -2.0 * std::numbers::pi * df * x * slownessOf[static_cast<std::size_t>(j)];
            const std::complex<double> turn(std::cos(phi), std::sin(phi));
            const std::complex<float>* spectrum = spectra.data() + static_cast<std::size_t>(k - 1) * traces;
            std::complex<double> z(1.0, 0.0);
            for (int q = 2; q <= traces; ++q) {
                z *= turn;
                stack[static_cast<std::size_t>(q)] += std::complex<double>(spectrum[q - 1]) * z;
            }
        }
        for (int q = 2; q <= traces; ++q)
            image[static_cast<std::size_t>(q - 1) * W + static_cast<std::size_t>(j - 1)] =
                static_cast<float>(std::abs(stack[static_cast<std::size_t>(q)]) * scale);
    }
    spectra = {};

    if (slowness) {
        float distanceFactor = 0.0f, timeFactor = 0.0f;
        SlownessUnitFactors(distanceFactor, timeFactor, false);
        SamplesPerTrace = static_cast<std::uint16_t>(W);
        StartTime = s0;
        TimeIncrement = static_cast<float>(ds);
        TimeDimension = VelocityUnitText;
        UserAxisText2 = "slowness " + VelocityUnitText;
    } else {
        setVelocityAxis(W, Cells.P4, Cells.P6);
    }
    setFrequencyAxis(traces, df, frequencyUnit);
    WriteSpectrumImagePair(traces, [&](int q, float* samples) {
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(q - 1) * W, W, samples + 1);
    }, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
