#include "processing/fk/StoltMigration.h"

#include "base/ProcessingHistory.h"
#include "base/Units.h"
#include "base/WorkerThreads.h"
#include "processing/fk/StoltRemap.h"

#include <algorithm>
#include <cmath>
#include <optional>

int StoltWavenumberIndex(int c, int N, StoltPartners Partners)
{
    const int half = N / 2;
    if (Partners == StoltPartners::Hermitian) {
        if (c == half + 1) return -1;
        return c - 1 <= half ? c - 1 : N - (c - 1);
    }
    if (c <= half - 1) return c - 1;
    if (c >= half + 2) return N - c;
    return -1;
}

bool StoltVelocity(bool doubledByP3, double& velocity)
{
    float v = CurrentStepParameters.p5;
    if (doubledByP3 && CurrentStepParameters.p3 == 1) v = 2.0f * v;
    if (v <= 0.0f) return false;
    float distanceFactor = 0.0f, timeFactor = 1.0f;
    Str20 unitText;
    const Str20 frequencyUnit = FrequencyUnitText;
    UnitScaleFactors(distanceFactor, timeFactor, unitText, false);
    FrequencyUnitText = frequencyUnit;
    velocity = static_cast<double>(v) / timeFactor;
    return true;
}

void StoltRemapLine(const std::complex<float>* in, std::complex<float>* out, int NT, double lateral2,
                    const StoltMapping& map)
{
    const bool hermitian = map.Partners == StoltPartners::Hermitian;
    // Rows are counted from 1 here: row j is in[j - 1].
    auto rowPartner = [&](int j) { return hermitian ? (j == 1 ? 1 : NT - j + 2) : NT - j + 1; };
    const int NTh = NT / 2;
    std::fill_n(out, NT, std::complex<float>(0.0f));
    for (int j = 1; j <= NTh; ++j) {
        const double kz = 2.0 * M_PI * (j - 1) * map.a;
        const double k = std::sqrt(lateral2 + kz * kz);
        const double migrated = map.Velocity * 0.5 * k;
        // The source row is checked as a real number: a velocity, a time increment or a
        // wavenumber far beyond the profile's scale gives a quotient beyond any int (or inf or
        // NaN), and such a row has no source within the line.
        const double source = std::nearbyint(migrated / (2.0 * M_PI * map.FrequencyIncrement));
        if (!(source >= 0.0 && source <= NTh - 1)) continue;
        const int s = static_cast<int>(source) + 1;
        const auto g = static_cast<float>(k > 0.0 ? kz / k : 0.0);
        out[j - 1] = g * in[s - 1];
        if (!hermitian || j > 1) out[rowPartner(j) - 1] = g * in[rowPartner(s) - 1];
    }
}

namespace {

// The mapping of the running step's velocity; none when the velocity, NT or TimeStep is not
// positive (the spectrum stays as it is).
std::optional<StoltMapping> stoltMapping(int NT, float TimeStep, float FrequencyIncrement, StoltPartners Partners)
{
    double velocity = 0.0;
    if (!StoltVelocity(true, velocity) || NT <= 0 || TimeStep <= 0.0f) return std::nullopt;
    return StoltMapping{velocity, 2.0 / (NT * static_cast<double>(TimeStep) * velocity), FrequencyIncrement, Partners};
}

// out[0 .. NT - 1] := column pair c of NX remapped from in[0 .. NT - 1]; false (out not
// written) for a column pair that stays as it is.
bool remapColumn(const std::complex<float>* in, std::complex<float>* out, int c, int NX, int NT,
                 float WavenumberIncrement, const StoltMapping& map)
{
    const int index = StoltWavenumberIndex(c, NX, map.Partners);
    if (index < 0) return false;
    const double kx = 2.0 * M_PI * index * WavenumberIncrement;
    StoltRemapLine(in, out, NT, kx * kx, map);
    return true;
}

} // namespace

void StoltMigrateFk2D(int& NX, int& NT, float& TimeStep, float& WavenumberIncrement, float& FrequencyIncrement,
                      StoltPartners Partners, bool HalfSpectrum)
{
    const std::optional<StoltMapping> mapping = stoltMapping(NT, TimeStep, FrequencyIncrement, Partners);
    if (!mapping) return;
    if (ProfileArray2D.rows() < NT || ProfileArray2D.columns() < 2 * NX) return;
    const StoltMapping& map = *mapping;
    // Each column pair is remapped on its own: runs of eight column pairs (a cache line of each
    // row) are shared out over the threads; a run is taken out of the rows and put back a row
    // at a time.
    constexpr int run = 8;
    const int columns = HalfSpectrum && Partners == StoltPartners::Hermitian ? std::min(NX, NX / 2 + 1) : NX;
    const int runs = (columns + run - 1) / run;
    const int threads = WorkerThreadsFor(runs);
    using Line = std::vector<std::complex<float>>;
    std::vector<std::vector<Line>> in(static_cast<std::size_t>(threads)), out(in.size());
    for (int w = 0; w < threads; ++w) {
        in[static_cast<std::size_t>(w)].assign(run, Line(static_cast<std::size_t>(NT) + 1));
        out[static_cast<std::size_t>(w)].assign(run, Line(static_cast<std::size_t>(NT) + 1));
    }
    ParallelFor(runs, threads, [&](int item, int worker) {
        std::vector<Line>& from = in[static_cast<std::size_t>(worker)];
        std::vector<Line>& to = out[static_cast<std::size_t>(worker)];
        const int first = item * run + 1, count = std::min(columns, (item + 1) * run) - first + 1;
        for (int l = 1; l <= NT; ++l) {
            const std::complex<float>* row = reinterpret_cast<const std::complex<float>*>(&ProfileArray2D(l, 2 * first - 1));
            for (int i = 0; i < count; ++i) from[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)] = row[i];
        }
        bool moved[run] = {};
        for (int i = 0; i < count; ++i)
            moved[i] = remapColumn(from[static_cast<std::size_t>(i)].data() + 1, to[static_cast<std::size_t>(i)].data() + 1,
                                   first + i, NX, NT, WavenumberIncrement, map);
        for (int l = 1; l <= NT; ++l) {
            auto* row = reinterpret_cast<std::complex<float>*>(&ProfileArray2D(l, 2 * first - 1));
            for (int i = 0; i < count; ++i)
                if (moved[i]) row[i] = to[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
        }
    });
}

void StoltMigrateHermitianFk2D(int& NX, int& NT, float& TimeStep, float& WavenumberIncrement, float& FrequencyIncrement,
                               bool& Abort)
{
    const std::optional<StoltMapping> map =
        stoltMapping(NT, TimeStep, FrequencyIncrement, StoltPartners::Hermitian);
    MapColumnSpectraHermitianFk2D(
        NX, NT, ProfileArray2D, Abort,
        [&](int pair, const std::complex<float>* spectrum, std::complex<float>* out) {
            if (!map || !remapColumn(spectrum, out, pair, NX, NT, WavenumberIncrement, *map))
                std::copy_n(spectrum, NT, out);
        });
}
