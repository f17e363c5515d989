#include "display/SyntheticProfile.h"

#include "state/HeaderFile.h"
#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "state/HeaderTitles.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>

namespace {
// The traces of `profile` into a new data file of that name.
bool writeSyntheticTraces(const std::string& dataFile, const SyntheticProfile& profile,
                          const std::function<float(int trace, int sample)>& value,
                          const std::function<void(int trace, TraceHeader& header)>& header);
} // namespace

bool WriteSyntheticProfile(const std::string& dataFile, const SyntheticProfile& profile,
                           const std::function<float(int trace, int sample)>& value,
                           const std::function<void(int trace, TraceHeader& header)>& header)
{
    if (profile.Traces < 1 || profile.Samples < 1 || profile.Samples > MaxSamplesPerTrace) return false;
    SamplesPerTrace = static_cast<std::uint16_t>(profile.Samples);
    NumberOfTraces = profile.Traces;
    SampleFormat = profile.Format;
    TraceIncrement = profile.TraceIncrement;
    TimeIncrement = profile.TimeIncrement;
    TimeRange = static_cast<float>((profile.Samples - 1) * static_cast<double>(profile.TimeIncrement));
    StartTime = 0.0;
    TimeDimension = profile.TimeDimension;
    DistanceDimension = profile.DistanceDimension;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = YStart = ZStart = ZEnd = 0.0;
    YEnd = profile.YEnd;
    LineIncrement = profile.LineIncrement;
    XEnd = (profile.Traces - 1) * static_cast<double>(profile.TraceIncrement);
    ProfileStartPosition = 0.0;
    ProfileEndPosition = XEnd;
    ProfilePosition3 = 0.0;
    ProfilePosition4 = YEnd;
    SetDistanceAxisTitle();
    SetTimeAxisTitle();

    // Both files are written under work names beside their targets and put in place together:
    // a failure leaves neither a stray header nor a part of a data file, and an older pair
    // of those names stays as it was.
    const std::string headerFile = DataFilePairRule(dataFile);
    const std::string dataWork = ReplacementFileName(dataFile), headerWork = ReplacementFileName(headerFile);
    const auto removeWork = [&] {
        std::error_code ec;
        std::filesystem::remove(dataWork, ec);
        std::filesystem::remove(headerWork, ec);
    };
    ParameterFilePath = headerWork;
    ImportParameterFilePath.clear();
    const bool headerWritten = WriteParameterFile(true);
    ParameterFilePath = headerFile;
    if (!headerWritten) {
        removeWork();
        return false;
    }
    if (!writeSyntheticTraces(dataWork, profile, value, header) ||
        !ReplaceDataFilePair(dataWork, headerWork, dataFile, headerFile)) {
        removeWork();
        return false;
    }
    return true;
}

namespace {

bool writeSyntheticTraces(const std::string& dataFile, const SyntheticProfile& profile,
                          const std::function<float(int trace, int sample)>& value,
                          const std::function<void(int trace, TraceHeader& header)>& header)
{
    RecordFile file;
    if (!file.createNew(dataFile, static_cast<std::size_t>(TraceRecordSize()))) return false;
    for (int k = 1; k <= profile.Traces; ++k) {
        ResetTraceHeader();
        CurrentTraceHeader.TraceNumber = k;
        CurrentTraceHeader.SamplesInTrace = profile.Samples;
        CurrentTraceHeader.Distance = (k - 1) * static_cast<double>(profile.TraceIncrement);
        if (header) header(k, CurrentTraceHeader);
        for (int i = 1; i <= profile.Samples; ++i) TraceSamples[static_cast<std::size_t>(i)] = value(k, i);
        bool error = false;
        WriteTraceRecord(file, TraceSamples, CurrentTraceHeader, profile.Samples, "", 0, error);
        if (error) return false;
    }
    return file.close();
}

} // namespace

SyntheticProfile ExampleProfileLayout()
{
    SyntheticProfile p;
    p.Traces = 400;
    p.Samples = 256;
    p.Format = 2;
    p.TraceIncrement = 0.05f;
    p.TimeIncrement = 0.2f;
    return p;
}

double RickerWavelet(double tau)
{
    constexpr double f = 0.25; // GHz
    const double a = std::numbers::pi * std::numbers::pi * f * f * tau * tau;
    return (1.0 - 2.0 * a) * std::exp(-a);
}

namespace {

// Uniform noise in -1..1, the same for the same sample every time.
double Noise(int trace, int sample)
{
    std::uint32_t h = static_cast<std::uint32_t>(trace) * 73856093u ^ static_cast<std::uint32_t>(sample) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFFu) / 32767.5 - 1.0;
}

} // namespace

float ExampleProfileSample(int trace, int sample)
{
    const SyntheticProfile p = ExampleProfileLayout();
    const double x = (trace - 1) * static_cast<double>(p.TraceIncrement); // m
    const double t = (sample - 1) * static_cast<double>(p.TimeIncrement); // ns
    constexpr double velocity = 0.1;                                      // m/ns

    double a = 7000.0 * RickerWavelet(t - 3.0);               // direct wave
    a += 2600.0 * RickerWavelet(t - (12.0 + 1.2 * x));        // dipping layer
    struct Object {
        double x0, t0, amplitude;
    };
    constexpr Object objects[] = {{4.0, 18.0, 3200.0}, {9.0, 30.0, 2600.0}, {14.0, 14.0, 3600.0}, {17.0, 40.0, 2200.0}};
    for (const Object& o : objects) {
        const double d = 2.0 * (x - o.x0) / velocity;
        const double ta = std::sqrt(o.t0 * o.t0 + d * d);
        a += o.amplitude * (o.t0 / ta) * RickerWavelet(t - ta);
    }
    a *= std::exp(-t / 60.0); // attenuation with depth
    a += 60.0 * Noise(trace, sample);
    return static_cast<float>(a);
}
