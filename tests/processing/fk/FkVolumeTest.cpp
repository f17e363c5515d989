// The 3D fk volume: loading lines by ensemble number, the memory question, the 3D transforms
// and the Stolt migration of the volume.

#include "FkTestSupport.h"
#include "base/ProcessingHistory.h"
#include "base/WorkerThreads.h"
#include "processing/fk/FkVolume.h"
#include "processing/fk/StoltRemap.h"

#include <algorithm>
#include <functional>

namespace {

using Volume = std::vector<double>; // [t][x][y] row after row, 0-based

// The volume less what the forward transform removes: the alternating part along y, then along
// x, then the mean along t of every (x, y) line.
Volume withoutRemovedParts(Volume v, int NT, int NX, int NY)
{
    // t is the slowest index and y the fastest: with NX = 4 and NY = 8, at(1, 2, 3) is element (1
    // * 4 + 2) * 8 + 3 = 51. The tests fill their expected volumes in this same order.
    auto at = [&](int t, int x, int y) -> double& { return v[(static_cast<std::size_t>(t) * NX + x) * NY + y]; };
    for (int t = 0; t < NT; ++t)
        for (int x = 0; x < NX; ++x) {
            // a is the line's sum with signs +, -, +, -; taking a / NY times that pattern away
            // brings the sum to zero. For 5, 1, 1, 1 it is 4, which leaves 4, 2, 0, 2.
            double a = 0.0;
            for (int y = 0; y < NY; ++y) a += (y % 2 ? -1.0 : 1.0) * at(t, x, y);
            for (int y = 0; y < NY; ++y) at(t, x, y) -= (y % 2 ? -1.0 : 1.0) * a / NY;
        }
    for (int t = 0; t < NT; ++t)
        for (int y = 0; y < NY; ++y) {
            // This pass starts from values already cleared along y. It only combines whole y lines
            // with each other, so their alternating sums along y stay zero.
            double a = 0.0;
            for (int x = 0; x < NX; ++x) a += (x % 2 ? -1.0 : 1.0) * at(t, x, y);
            for (int x = 0; x < NX; ++x) at(t, x, y) -= (x % 2 ? -1.0 : 1.0) * a / NX;
        }
    for (int x = 0; x < NX; ++x)
        for (int y = 0; y < NY; ++y) {
            double m = 0.0;
            for (int t = 0; t < NT; ++t) m += at(t, x, y);
            for (int t = 0; t < NT; ++t) at(t, x, y) -= m / NT;
        }
    // v came in by value, so the caller's volume still holds the full samples.
    return v;
}

// Writes a file of several lines, loads a window of it into the global FkVolume3D as a spectrum,
// and judges the load by transforming back and comparing with the samples expected there. A load
// comes before each check, because the check replaces the spectrum by the inverse.
class FkVolumes : public FkFileTest {
protected:
    // Lines of the given trace counts, ensemble numbers 7, 8, 9, ...; sample s of trace i
    // (1-based through the file) = value(i, s).
    void writeLines(const std::vector<int>& counts, int samples, const std::function<double(int, int)>& value,
                    int format = 3)
    {
        std::vector<int> lineOf;
        for (std::size_t l = 0; l < counts.size(); ++l) lineOf.insert(lineOf.end(), counts[l], static_cast<int>(l));
        WriteTestDataFile(
            data, format, static_cast<int>(lineOf.size()), samples,
            [&](int i, TraceHeader& h, float* s) {
                // i counts from 1 but lineOf from 0. The numbers begin at 7 while the load window
                // counts lines from 1, so a line's place and its ensemble number are never equal
                // here.
                h.EnsembleNo = 7 + lineOf[i - 1];
                for (int j = 1; j <= samples; ++j) s[j] = static_cast<float>(value(i, j));
            },
            false);
        DistanceDimension = "METER";
        TimeDimension = "ns";
        TraceIncrement = 0.05f;
        // Ten times the trace spacing, so dkx and dky cannot be exchanged unnoticed.
        LineIncrement = 0.5f;
        TimeIncrement = 0.5f;
        StartTime = 0.0;
        SlotFileName[1] = data;
    }
    struct VolumeLoad {
        float maxAmplitude = -1.0f, df = 0.0f, dkx = 0.0f, dky = 0.0f, dt = 0.0f;
        // The sizes of the transform, not of the window: 40 traces come back as nx = 64, 3 lines
        // as ny = 4.
        int nt = 0, nx = 0, ny = 0;
        bool abort = false;
    };
    // The limits are in the order sample, trace, line, whereas load() of the base fixture takes
    // traces before samples. Each range starts at 1 and includes its last index.
    VolumeLoad loadVolume(int lastSample, int lastTrace, int lastLine, int mode = 0)
    {
        VolumeLoad l;
        LoadVolumeTransformFk3D(1, lastSample, 1, lastTrace, 1, lastLine, 0, l.maxAmplitude, l.df, l.dkx, l.dky,
                                l.dt, l.nt, l.nx, l.ny, l.abort, false, mode);
        return l;
    }
    // The inverse transform of the loaded volume against the expected loaded values.
    static double relativeError(VolumeLoad& l, const Volume& loaded)
    {
        // Works in place on FkVolume3D, so this function can be used once per load.
        InverseTransformFk3D(l.maxAmplitude, l.nt, l.nx, l.ny, l.abort, false);
        const Volume expected = withoutRemovedParts(loaded, l.nt, l.nx, l.ny);
        double error = 0.0, energy = 0.0;
        for (int t = 0; t < l.nt; ++t)
            for (int x = 0; x < l.nx; ++x)
                for (int y = 0; y < l.ny; ++y) {
                    const double e = expected[(static_cast<std::size_t>(t) * l.nx + x) * l.ny + y];
                    const std::complex<float> got = FkVolume3D(t + 1, x + 1, y + 1);
                    // The norm is the squared magnitude of the complex difference, so an imaginary
                    // remainder counts as error too, although the expected values are real.
                    error += std::norm(std::complex<double>(got) - e);
                    energy += e * e;
                }
        // Root of error energy over expected energy. The expected volume must not be all zero
        // after the removal: 0 / 0 gives NaN, which fails the EXPECT_LT of the callers.
        return std::sqrt(error / energy);
    }
};

TEST_F(FkVolumes, LinesFollowTheEnsembleNumbersAndMissingTracesAreZero)
{
    writeLines({40, 40, 38}, 16, ProfileNoise);
    VolumeLoad l = loadVolume(16, 40, 3);
    ASSERT_FALSE(l.abort);
    EXPECT_EQ(l.nt, 16);
    EXPECT_EQ(l.nx, 64);
    EXPECT_EQ(l.ny, 4);
    EXPECT_EQ(VolumeLastTrace, 64);
    EXPECT_EQ(VolumeLastLine, 4);
    // The line spacing of 0.5 m enters as 500 mm: 1000 / (4 * 500) = 0.5 cycles per metre, over
    // the padded 4 lines and not the 3 in the file.
    EXPECT_FLOAT_EQ(l.dky, 1000.0f / (4 * 500.0f));
    // Starts as zeros, which remain wherever the file has no trace: x from 40 on in the first two
    // lines, from 38 on in the third, and the whole fourth line.
    Volume loaded(static_cast<std::size_t>(16) * 64 * 4, 0.0);
    const int firstOfLine[3] = {1, 41, 81}, countOfLine[3] = {40, 40, 38};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < countOfLine[y]; ++x)
            for (int t = 0; t < 16; ++t) loaded[(static_cast<std::size_t>(t) * 64 + x) * 4 + y] = ProfileNoise(firstOfLine[y] + x, t + 1);
    EXPECT_LT(relativeError(l, loaded), 1e-5);
}

// The load reads the traces in batches of 2 MiB (128 traces of 4096 samples) while the worker
// threads put the batch before into the volume: seven lines of 100 traces (six batches) of
// which the window takes four, transformed forward and back, are those lines on one thread and
// on three.
TEST_F(FkVolumes, LinesReadInBatchesAreTheVolumeOnAnyThreadCount)
{
    // With 128 traces to a batch, the batch ends at traces 128, 256 and 384 fall inside the
    // second, third and fourth line, so a line is put together from two batches.
    writeLines(std::vector<int>(7, 100), 4096, ProfileNoise);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        VolumeLoad l = loadVolume(4096, 100, 4);
        ASSERT_FALSE(l.abort);
        ASSERT_EQ(l.nx, 128);
        ASSERT_EQ(l.ny, 4);
        Volume loaded(static_cast<std::size_t>(4096) * 128 * 4, 0.0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 100; ++x)
                for (int t = 0; t < 4096; ++t)
                    loaded[(static_cast<std::size_t>(t) * 128 + x) * 4 + y] = ProfileNoise(100 * y + x + 1, t + 1);
        EXPECT_LT(relativeError(l, loaded), 1e-5);
    }
    // The limit is a global and would otherwise outlast this test.
    MaxWorkerThreads = 0;
}

TEST_F(FkVolumes, TheNeededMemoryIsReportedInKilobytes)
{
    // The sizes that count are the padded ones, 512 x 64 x 4. The division by 128 comes before the
    // last factor: 33345 div 128 = 260, times 5 is 1300, while dividing last would give 1302.
    writeLines({40, 40, 38}, 512, ProfileNoise);
    RecordingProgress progress;
    ASSERT_FALSE(loadVolume(512, 40, 3).abort);
    // ((512 + 1) * (64 + 1) div 128) * (4 + 1) = 260 * 5.
    EXPECT_NE(std::find(progress.lines.begin(), progress.lines.end(), "needed memory: 1300 kybte"), progress.lines.end());
}

TEST_F(FkVolumes, NoToTheMemoryQuestionLeavesNoVolume)
{
    writeLines({4, 4}, 16, ProfileNoise);
    Dialogs().queueAnswer(mbNo);
    // The question depends on the window asked for, not on the file, which has just 8 traces of 16
    // samples.
    const VolumeLoad l = loadVolume(32768, 32768, 32768);
    EXPECT_TRUE(l.abort);
    EXPECT_TRUE(FkVolume3D.empty());
    // Exactly one message: the refusal is not followed by an error box.
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Confirmation);
    // (32769 * 32769 div 128) * 32769 = 8389120 * 32769 kilobytes, far above any physical memory.
    EXPECT_EQ(Dialogs().texts()[0], "needed memory of 274903073280 kybte exceeds 80 % of physical memory - do you "
                                    "want to proceed nevertheless?");
}

// One sample as written to a file of the given format, and the value it must have in the volume.
struct ClipCase {
    int format;
    float sample, loaded;
};

class FkVolumeSamples : public FkVolumes, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(FkVolumeSamples, OnlyIntegerSamplesAreClipped)
{
    const ClipCase c = GetParam();
    // A single spike in a zero file. Clipping 32767 to 32760 changes it by 7 / 32760, about 2e-4,
    // which is well above the 1e-5 allowed, so a missing clip is noticed.
    writeLines({4, 4}, 8, [&](int i, int s) { return i == 2 && s == 3 ? c.sample : 0.0; }, c.format);
    VolumeLoad l = loadVolume(8, 4, 2);
    ASSERT_FALSE(l.abort);
    Volume loaded(static_cast<std::size_t>(8) * 4 * 2, 0.0);
    // Trace 2, sample 3 is t = 2, x = 1, y = 0 when counted from 0, element 18.
    loaded[(static_cast<std::size_t>(2) * 4 + 1) * 2 + 0] = c.loaded;
    EXPECT_LT(relativeError(l, loaded), 1e-5);
}

// Formats 3 and 1 keep values beyond the 16-bit range; formats 2 and 0 are limited to 32760 either
// way. The last case, 32759, lies just inside the limit and must pass unchanged.
INSTANTIATE_TEST_SUITE_P(Formats, FkVolumeSamples,
                         ::testing::Values(ClipCase{3, 40000.0f, 40000.0f}, ClipCase{1, -40000.0f, -40000.0f},
                                           ClipCase{2, 32767.0f, 32760.0f}, ClipCase{0, -32768.0f, -32760.0f},
                                           ClipCase{2, 32759.0f, 32759.0f}));

TEST_F(FkVolumes, AxesAboveTheLimitAreRefused)
{
    writeLines({4, 4}, 8, ProfileNoise);
    EXPECT_TRUE(loadVolume(8, 4, 40000).abort);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"max. number of 32500 lines exceeded"});
}

// A volume filled directly and transformed forward; dx = dy = 0.05 m, dt = 0.5 ns.
void makeVolumeSpectrum(int nt, int nx, int ny, const std::function<double(int, int, int)>& value)
{
    // A fatal assertion needs a function returning void, so the spectrum is left in the global
    // volume instead of being returned.
    ASSERT_TRUE(FkVolume3D.create(nt, nx, ny));
    for (int t = 1; t <= nt; ++t)
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) FkVolume3D(t, x, y) = static_cast<float>(value(t, x, y));
    float amplitude = 0.0f;
    bool abort = false;
    ForwardTransformFk3D(amplitude, nt, nx, ny, abort, false);
    ASSERT_FALSE(abort);
}

// A copy of the whole volume, so that a snapshot survives the migration, which works in place. Its
// elements count from 0, unlike FkVolume3D(t, x, y).
std::vector<std::complex<float>> volumeValues()
{
    const auto* p = reinterpret_cast<const std::complex<float>*>(FkVolume3D.data());
    return {p, p + static_cast<std::size_t>(FkVolume3D.nt()) * FkVolume3D.nx() * FkVolume3D.ny()};
}

TEST_F(FkVolumes, CancelStopsTheMigrationAtTheNextTenthKy)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    int nt = 16, nx = 4, ny = 64;
    makeVolumeSpectrum(nt, nx, ny, [](int t, int x, int y) { return ProfileNoise(x * 100 + y, t); });
    const std::vector<std::complex<float>> before = volumeValues();
    RecordingProgress progress;
    progress.cancelAfterPumps = 1;
    CurrentStepParameters.p5 = 0.1f;
    // The steps fit a spacing of 0.05 m and 0.5 ns: 1 / (4 * 0.05) = 5, 1 / (64 * 0.05) = 1 / 3.2
    // and 1 / (16 * 0.5) = 0.125.
    float dt = 0.5f, dkx = 5.0f, dky = 1.0f / 3.2f, df = 0.125f;
    StoltMigrateFk3D(nt, nx, ny, dt, dkx, dky, df);
    EXPECT_TRUE(CancelRequested);
    EXPECT_EQ(progress.lines, std::vector<std::string>{"perform migration for ky: 10 of 32 data points"});
    // Lines of y wavenumber index 10 and above (y = 11..55) are untouched; index 1 (y = 2) is migrated.
    const std::vector<std::complex<float>> after = volumeValues();
    auto sameLine = [&](int x, int y) {
        for (int t = 0; t < nt; ++t)
            if (after[(static_cast<std::size_t>(t) * nx + x - 1) * ny + y - 1] !=
                before[(static_cast<std::size_t>(t) * nx + x - 1) * ny + y - 1])
                return false;
        return true;
    };
    // In transform order y = 55 stands for index 55 - 1 - 64 = -10, the mirror of index 10 at y =
    // 11, so the range covers both signs from 10 up to the Nyquist.
    for (int y = 11; y <= 55; ++y) EXPECT_TRUE(sameLine(1, y) && sameLine(2, y)) << y;
    // Without this check a migration that did nothing at all would pass.
    EXPECT_FALSE(sameLine(2, 2));
}

// Every (x, y) line is remapped on its own with its own wavenumbers, whichever runs of lines
// the threads take together: the volume is each line remapped alone, and the lines of the
// Nyquists (and of the y-wavenumbers from NY/2 on) are left as they were, with either pairing.
TEST_F(FkVolumes, EveryLineIsRemappedOnItsOwnWithItsWavenumbers)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    for (const StoltPartners partners : {StoltPartners::Hermitian, StoltPartners::Shifted}) {
        int nt = 64, nx = 8, ny = 32;
        makeVolumeSpectrum(nt, nx, ny, [](int t, int x, int y) { return ProfileNoise(x * 100 + y, t); });
        const std::vector<std::complex<float>> before = volumeValues();
        CurrentStepParameters.p5 = 0.1f;
        // dkx and dky differ, so a remap that mixed up the two axes would give other values.
        float dt = 0.5f, dkx = 0.3f, dky = 0.2f, df = 1.0f / 32.0f;
        MaxWorkerThreads = 3;
        StoltMigrateFk3D(nt, nx, ny, dt, dkx, dky, df, partners);
        MaxWorkerThreads = 0;
        const std::vector<std::complex<float>> after = volumeValues();
        double velocity = 0.0;
        ASSERT_TRUE(StoltVelocity(false, velocity));
        const StoltMapping map{velocity, 2.0 / (nt * static_cast<double>(dt) * velocity), df, partners};
        // One element more than nt, because the remap counts samples from 1; element 0 stays zero.
        std::vector<std::complex<float>> in(static_cast<std::size_t>(nt) + 1), out(in.size());
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const auto at = [&](int t) { return (static_cast<std::size_t>(t - 1) * nx + x - 1) * ny + y - 1; };
                for (int t = 1; t <= nt; ++t) in[static_cast<std::size_t>(t)] = before[at(t)];
                const int ix = StoltWavenumberIndex(x, nx, partners), iy = StoltWavenumberIndex(y, ny, partners);
                // A negative index marks a line that is not remapped, as does a y index from 16
                // on; for these the expected line is the input.
                if (ix >= 0 && iy >= 0 && iy < ny / 2) {
                    // From cycles to radians per metre. For ix = 1 and iy = 2 the sum of squares
                    // is (2 pi)^2 * (0.09 + 0.16), about 9.87.
                    const double kx = 2.0 * M_PI * ix * dkx, ky = 2.0 * M_PI * iy * dky;
                    StoltRemapLine(in, out, nt, kx * kx + ky * ky, map);
                } else {
                    out = in;
                }
                // Compared exactly, without tolerance: the split among threads may not even change
                // the rounding.
                for (int t = 1; t <= nt; ++t) ASSERT_EQ(after[at(t)], out[static_cast<std::size_t>(t)]) << x << " " << y << " " << t;
            }
    }
}

TEST_F(FkVolumes, NoVelocityLeavesTheVolumeUnchanged)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    int nt = 16, nx = 4, ny = 8;
    makeVolumeSpectrum(nt, nx, ny, [](int t, int x, int y) { return ProfileNoise(x * 100 + y, t); });
    const std::vector<std::complex<float>> before = volumeValues();
    // p5 carries the velocity, and zero means there is none to migrate with.
    CurrentStepParameters.p5 = 0.0f;
    float dt = 0.5f, dkx = 5.0f, dky = 2.5f, df = 0.125f;
    StoltMigrateFk3D(nt, nx, ny, dt, dkx, dky, df);
    EXPECT_EQ(volumeValues(), before);
}

// A wavelet with peak 1 at tau = 0 that crosses zero where p = 1/2; for f = 0.2 that is at about
// 1.13 ns.
double ricker3(double f, double tau)
{
    const double p = M_PI * M_PI * f * f * tau * tau;
    return (1.0 - 2.0 * p) * std::exp(-p);
}

TEST_F(FkVolumes, APointDiffractorFocusesAtItsApex)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    constexpr double v = 0.1, t0 = 20.0, d = 0.05, dt = 0.5, f0 = 0.2;
    int nt = 256, nx = 64, ny = 64;
    makeVolumeSpectrum(nt, nx, ny, [&](int t, int x, int y) {
        const double r2 = ((x - 32) * d) * ((x - 32) * d) + ((y - 32) * d) * ((y - 32) * d);
        return 1000.0 * ricker3(f0, (t - 1) * dt - std::sqrt(t0 * t0 + 4.0 * r2 / (v * v)));
    });
    CurrentStepParameters.p5 = static_cast<float>(v);
    float step = static_cast<float>(dt), dk = static_cast<float>(1.0 / (64 * d)), df = static_cast<float>(1.0 / (256 * dt));
    float dk2 = dk;
    StoltMigrateFk3D(nt, nx, ny, step, dk, dk2, df);
    float amplitude = 0.0f;
    bool abort = false;
    InverseTransformFk3D(amplitude, nt, nx, ny, abort, false);
    double total = 0.0, near = 0.0, imaginary = 0.0;
    for (int t = 1; t <= nt; ++t)
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const std::complex<float> c = FkVolume3D(t, x, y);
                total += c.real() * c.real();
                imaginary += c.imag() * c.imag();
                // The apex at 20 ns is t = 20 / 0.5 + 1 = 41. The box has 5 * 5 * 7 = 175 of about
                // a million cells and must hold half the energy.
                if (std::abs(x - 32) <= 2 && std::abs(y - 32) <= 2 && std::abs(t - 41) <= 3) near += c.real() * c.real();
            }
    EXPECT_GE(near / total, 0.5);
    // The input was real, so the result is real only if the migration keeps opposite wavenumbers
    // complex conjugates of each other.
    EXPECT_LT(std::sqrt(imaginary / total), 1e-4);
}

} // namespace
