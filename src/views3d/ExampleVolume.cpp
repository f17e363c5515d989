#include "views3d/ExampleVolume.h"

#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "display/SyntheticProfile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

float ExampleVolumeSample(const ExampleVolumeLayout& layout, int trace, int line, int sample)
{
    const double x = (trace - 1) * static_cast<double>(layout.TraceIncrement);
    const double y = (line - 1) * static_cast<double>(layout.LineIncrement);
    const double t = (sample - 1) * static_cast<double>(layout.TimeIncrement);
    constexpr double velocity = 0.1; // m/ns

    double a = 3000.0 * RickerWavelet(t - (10.0 + 1.5 * x + 0.8 * y)); // dipping plane
    struct Object {
        double x0, y0, t0, amplitude;
    };
    constexpr Object objects[] = {{2.0, 2.5, 15.0, 4000.0}, {4.5, 6.0, 30.0, 3500.0}};
    for (const Object& o : objects) {
        const double d = 2.0 * std::hypot(x - o.x0, y - o.y0) / velocity;
        const double ta = std::sqrt(o.t0 * o.t0 + d * d);
        a += o.amplitude * (o.t0 / ta) * RickerWavelet(t - ta);
    }
    return static_cast<float>(a * std::exp(-t / 80.0));
}

bool WriteExampleVolume(const std::string& projectDirectory, const ExampleVolumeLayout& layout, std::string& dataFile)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(projectDirectory) / "ROHDATA", ec);
    dataFile = (std::filesystem::path(projectDirectory) / "ROHDATA" / "CUBE3D.DAT").string();

    SyntheticProfile p;
    p.Traces = layout.Traces * layout.Lines;
    p.Samples = layout.Samples;
    p.Format = 3;
    p.TraceIncrement = layout.TraceIncrement;
    p.TimeIncrement = layout.TimeIncrement;
    p.LineIncrement = layout.LineIncrement;
    p.YEnd = (layout.Lines - 1) * static_cast<double>(layout.LineIncrement);
    DataType = 3;
    const int traces = std::max(layout.Traces, 1);
    const bool written = WriteSyntheticProfile(
        dataFile, p,
        [&](int k, int s) { return ExampleVolumeSample(layout, (k - 1) % traces + 1, (k - 1) / traces + 1, s); },
        [&](int k, TraceHeader& h) {
            const int t = (k - 1) % traces + 1, l = (k - 1) / traces + 1;
            h.EnsembleNo = l;
            h.Distance = (t - 1) * static_cast<double>(layout.TraceIncrement);
            h.ShotX = h.ReceiverX = h.CMPX = h.Distance;
            h.ShotY = h.ReceiverY = h.CMPY = (l - 1) * static_cast<double>(layout.LineIncrement);
        });
    if (!written) return false;
    // Along x the data set ends with the last trace of a line.
    XEnd = ProfileEndPosition = (layout.Traces - 1) * static_cast<double>(layout.TraceIncrement);
    return WriteParameterFile(true);
}
