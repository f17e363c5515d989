// Loading a profile window into the fk array and the 2D fk transforms.

#include "FkTestSupport.h"
#include "base/ProcessingHistory.h"
#include "base/WorkerThreads.h"
#include "processing/fk/StoltMigration.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

using FkArrays = FkFileTest;

TEST_F(FkArrays, WindowIsPaddedToPowersOfTwoAndIncrementsFollowTheSizes)
{
    writeProfile(100, 300, [](int, int) { return 1.0; });
    const Load l = load(1, 100, 1, 300);
    ASSERT_FALSE(l.abort);
    EXPECT_EQ(l.nx, 128);
    EXPECT_EQ(l.nt, 512);
    EXPECT_EQ(ProfileArray2D.rows(), 512);
    EXPECT_EQ(ProfileArray2D.columns(), 256);
    EXPECT_EQ(WindowFirstTrace, 1);
    EXPECT_EQ(WindowLastTrace, 128);
    EXPECT_EQ(WindowFirstSample, 1);
    EXPECT_EQ(WindowLastSample, 512);
    EXPECT_FLOAT_EQ(l.dt, 0.5f);
    // 1000 / (512 * 0.5 ns) = 3.90625 MHz; 1000 / (128 * 50 mm) = 0.15625 per metre.
    EXPECT_FLOAT_EQ(l.df, 3.90625f);
    EXPECT_FLOAT_EQ(l.dk, 0.15625f);
    EXPECT_EQ(OutputSamplesPerTrace, 300);
    EXPECT_EQ(SavedNumberOfTraces, 100);
}

TEST_F(FkArrays, MigrationUnitsAreCyclesPerTimeUnitAndPerMetre)
{
    writeProfile(100, 300, [](int, int) { return 1.0; });
    const Load l = load(1, 100, 1, 300, 1);
    ASSERT_FALSE(l.abort);
    EXPECT_FLOAT_EQ(l.df, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(l.dk, 0.15625f);
}

TEST_F(FkArrays, MigrationUnitsRefuseAStartTimeOtherThanZero)
{
    writeProfile(10, 30, [](int, int) { return 1.0; });
    StartTime = 5.0;
    StepResultDataFilePath = "OUT.DAT";
    StepResultParameterFilePath = "OUT.PAR";
    const Load l = load(1, 10, 1, 30, 1);
    EXPECT_TRUE(l.abort);
    EXPECT_EQ(StepResultDataFilePath, "");
    EXPECT_EQ(StepResultParameterFilePath, "");
    EXPECT_TRUE(Dialogs().texts().empty());
}

// The loaded array, padded with zeros, less the parts that the forward transform removes: the
// wavenumber Nyquist of every row (the alternating part across the traces), then the zero
// frequency of every trace (its mean over time).
std::vector<double> withoutRemovedParts(int traces, int samples, int NX, int NT, double (*value)(int, int))
{
    std::vector<double> x(static_cast<std::size_t>(NT) * NX, 0.0);
    for (int s = 1; s <= samples; ++s)
        for (int t = 1; t <= traces; ++t) x[(s - 1) * NX + (t - 1)] = value(t, s);
    for (int r = 0; r < NT; ++r) {
        double alternating = 0.0;
        for (int k = 0; k < NX; ++k) alternating += (k % 2 ? -1.0 : 1.0) * x[r * NX + k];
        alternating /= NX;
        for (int k = 0; k < NX; ++k) x[r * NX + k] -= (k % 2 ? -1.0 : 1.0) * alternating;
    }
    for (int k = 0; k < NX; ++k) {
        double mean = 0.0;
        for (int r = 0; r < NT; ++r) mean += x[r * NX + k];
        mean /= NT;
        for (int r = 0; r < NT; ++r) x[r * NX + k] -= mean;
    }
    return x;
}

// The root-mean-square difference of the real parts of ProfileArray2D (NT x NX) from expected
// (row after row) relative to that of expected; infinite when expected is all 0.
double relativeErrorOfTheRealParts(const std::vector<double>& expected, int NX, int NT)
{
    double error = 0.0, energy = 0.0;
    for (int r = 1; r <= NT; ++r)
        for (int k = 1; k <= NX; ++k) {
            const double e = expected[static_cast<std::size_t>(r - 1) * NX + (k - 1)];
            error += (ProfileArray2D(r, 2 * k - 1) - e) * (ProfileArray2D(r, 2 * k - 1) - e);
            energy += e * e;
        }
    return energy > 0.0 ? std::sqrt(error / energy) : std::numeric_limits<double>::infinity();
}

TEST_F(FkArrays, ForwardZeroesZeroFrequencyAndNyquistAndInverseRestoresTheRest)
{
    writeProfile(100, 300, ProfileNoise);
    Load l = load(1, 100, 1, 300);
    ASSERT_FALSE(l.abort);
    double largest = 0.0;
    for (int r = 1; r <= l.nt; ++r) {
        EXPECT_EQ(ProfileArray2D(r, l.nx + 1), 0.0f) << r;
        EXPECT_EQ(ProfileArray2D(r, l.nx + 2), 0.0f) << r;
        for (int k = 1; k <= l.nx; ++k)
            largest = std::max(largest, std::abs(std::complex<double>(ProfileArray2D(r, 2 * k - 1), ProfileArray2D(r, 2 * k))));
    }
    for (int c = 1; c <= 2 * l.nx; ++c) EXPECT_EQ(ProfileArray2D(1, c), 0.0f) << c;
    EXPECT_NEAR(l.maxAmplitude, largest, largest * 1e-6);

    float amplitude = -1.0f;
    InverseTransformFk2D(amplitude, l.nx, l.nt, ProfileArray2D, l.abort);
    EXPECT_FALSE(l.abort);
    EXPECT_EQ(amplitude, 0.0f);
    const std::vector<double> expected = withoutRemovedParts(100, 300, l.nx, l.nt, ProfileNoise);
    double error = 0.0, energy = 0.0, imaginary = 0.0;
    for (int r = 1; r <= l.nt; ++r)
        for (int k = 1; k <= l.nx; ++k) {
            const double e = expected[(r - 1) * l.nx + (k - 1)];
            error += (ProfileArray2D(r, 2 * k - 1) - e) * (ProfileArray2D(r, 2 * k - 1) - e);
            imaginary += ProfileArray2D(r, 2 * k) * ProfileArray2D(r, 2 * k);
            energy += e * e;
        }
    EXPECT_LT(std::sqrt(error / energy), 1e-5);
    EXPECT_LT(std::sqrt(imaginary / energy), 1e-5);
}

// Columns shorter than the rows the column transforms move at a time (eight): windows of 2, 3
// and 5 samples (2, 4 and 8 rows) transformed forward and back are the window without its
// zero frequency and wavenumber Nyquist.
TEST_F(FkArrays, ShortColumnsGoThroughTheTransformsWhole)
{
    for (const int samples : {2, 3, 5}) {
        SCOPED_TRACE(samples);
        writeProfile(40, samples, ProfileNoise);
        Load l = load(1, 40, 1, samples);
        ASSERT_FALSE(l.abort);
        ASSERT_EQ(l.nt, samples == 3 ? 4 : (samples == 5 ? 8 : 2));
        InverseTransformFk2D(l.maxAmplitude, l.nx, l.nt, ProfileArray2D, l.abort);
        ASSERT_FALSE(l.abort);
        EXPECT_LT(relativeErrorOfTheRealParts(withoutRemovedParts(40, samples, l.nx, l.nt, ProfileNoise), l.nx, l.nt),
                  1e-5);
    }
}

// The load transforms the real traces through the half spectrum and completes it from the
// Hermitian symmetry, in an array it does not clear first: the same spectrum, within float
// rounding, as the complex transform of the window with its padding of zeros (a window from
// sample 21 and past the last trace, so that rows and traces of padding are there).
TEST_F(FkArrays, LoadedSpectrumIsTheComplexTransformOfTheZeroPaddedWindow)
{
    writeProfile(90, 300, ProfileNoise);
    // The array the load gets back is filled with garbage first.
    ASSERT_TRUE(ProfileArray2D.create(256, 2 * 128));
    std::fill_n(ProfileArray2D.data(), 256 * 2 * 128, 12345.0f);
    ProfileArray2D.release();
    Load l = load(5, 100, 21, 300);
    ASSERT_FALSE(l.abort);
    ASSERT_EQ(l.nx, 128);
    ASSERT_EQ(l.nt, 512);
    const ProfileArray loaded = ProfileArray2D;
    // The window by hand: window trace t is file trace t + 4 (zero past trace 90), window row r
    // is sample r + 20 (zero past sample 300).
    ASSERT_TRUE(ProfileArray2D.create(l.nt, 2 * l.nx));
    for (int r = 1; r <= l.nt; ++r)
        for (int t = 1; t <= l.nx; ++t)
            ProfileArray2D(r, 2 * t - 1) = t + 4 <= 90 && r + 20 <= 300 ? static_cast<float>(ProfileNoise(t + 4, r + 20)) : 0.0f;
    float amplitude = 0.0f;
    bool abort = false;
    ForwardTransformFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
    double error = 0.0, energy = 0.0;
    for (int r = 1; r <= l.nt; ++r)
        for (int c = 1; c <= 2 * l.nx; ++c) {
            const double d = loaded(r, c) - ProfileArray2D(r, c);
            error += d * d;
            energy += static_cast<double>(ProfileArray2D(r, c)) * ProfileArray2D(r, c);
        }
    EXPECT_LT(std::sqrt(error / energy), 1e-6);
    EXPECT_NEAR(l.maxAmplitude, amplitude, 1e-5 * amplitude);
}

// The inverse of a Hermitian spectrum from its half: the real parts of the full inverse
// within float rounding, the imaginary parts 0, on the spectrum of a load and on the same
// spectrum remapped as the Stolt migration does it (which keeps it Hermitian).
TEST_F(FkArrays, HermitianInverseGivesTheRealPartsOfTheFullInverse)
{
    writeProfile(90, 300, ProfileNoise);
    for (bool remapped : {false, true}) {
        SCOPED_TRACE(remapped);
        Load l = load(1, 90, 1, 300, remapped ? 1 : 0);
        ASSERT_FALSE(l.abort);
        if (remapped) {
            CurrentStepParameters.p5 = 0.1f;
            StoltMigrateFk2D(l.nx, l.nt, l.dt, l.dk, l.df);
        }
        ProfileArray full = ProfileArray2D;
        float amplitude = 0.0f;
        bool abort = false;
        std::swap(full, ProfileArray2D);
        InverseTransformFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
        std::swap(full, ProfileArray2D);
        InverseTransformHermitianFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
        EXPECT_FALSE(abort);
        double error = 0.0, energy = 0.0;
        for (int r = 1; r <= l.nt; ++r)
            for (int k = 1; k <= l.nx; ++k) {
                const double d = ProfileArray2D(r, 2 * k - 1) - full(r, 2 * k - 1);
                error += d * d;
                energy += static_cast<double>(full(r, 2 * k - 1)) * full(r, 2 * k - 1);
                ASSERT_EQ(ProfileArray2D(r, 2 * k), 0.0f);
            }
        ASSERT_GT(energy, 0.0);
        EXPECT_LT(std::sqrt(error / energy), 1e-6);
    }
}

TEST_F(FkArrays, TracesBeyondTheFileAndTheRequestAreZero)
{
    writeProfile(5, 16, [](int, int) { return 7.0; });
    Load l = load(2, 9, 1, 16);
    ASSERT_FALSE(l.abort);
    EXPECT_EQ(l.nx, 8);
    InverseTransformFk2D(l.maxAmplitude, l.nx, l.nt, ProfileArray2D, l.abort);
    // Window traces 1..4 are file traces 2..5 (value 7); 5..8 lie beyond the file (zero).
    const std::vector<double> expected = withoutRemovedParts(
        8, 16, 8, 16, [](int t, int) { return t <= 4 ? 7.0 : 0.0; });
    for (int r = 1; r <= 16; ++r)
        for (int k = 1; k <= 8; ++k) EXPECT_NEAR(ProfileArray2D(r, 2 * k - 1), expected[(r - 1) * 8 + k - 1], 1e-4);
}

TEST_F(FkArrays, ModeTenFillsTheWindowWithOneThousandAndDoesNotTransform)
{
    writeProfile(3, 5, [](int, int) { return 1.0; });
    const Load l = load(1, 3, 1, 5, 10);
    ASSERT_FALSE(l.abort);
    ASSERT_EQ(l.nx, 4);
    ASSERT_EQ(l.nt, 8);
    EXPECT_EQ(l.maxAmplitude, -1.0f);
    for (int r = 1; r <= 8; ++r)
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(ProfileArray2D(r, 2 * k - 1), 1000.0f);
            EXPECT_EQ(ProfileArray2D(r, 2 * k), 0.0f);
        }
}

struct SizeCase {
    int lastTrace, lastSample;
    const char* message; // "" when accepted
};

class FkArraySizes : public FkFileTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FkArraySizes, AxesAboveTheLimitAreRefused)
{
    writeProfile(2, 4, [](int, int) { return 1.0; });
    const SizeCase& c = GetParam();
    const Load l = load(1, c.lastTrace, 1, c.lastSample);
    if (*c.message) {
        EXPECT_TRUE(l.abort);
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message});
    } else {
        EXPECT_FALSE(l.abort);
        EXPECT_TRUE(Dialogs().texts().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, FkArraySizes,
                         ::testing::Values(SizeCase{2, 32768, ""}, SizeCase{2, 32769, "max. number of 32500 samples exceeded"},
                                           SizeCase{32768, 4, ""}, SizeCase{32769, 4, "max. number of 32500 traces exceeded"}));

struct WindowCase {
    int firstTrace, lastTrace, firstSample, lastSample;
    float traceIncrement;
};

class FkRefusedWindows : public FkFileTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FkRefusedWindows, AbortWithoutMessage)
{
    writeProfile(10, 20, [](int, int) { return 1.0; });
    TraceIncrement = GetParam().traceIncrement;
    const Load l = load(GetParam().firstTrace, GetParam().lastTrace, GetParam().firstSample, GetParam().lastSample);
    EXPECT_TRUE(l.abort);
    EXPECT_TRUE(Dialogs().texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, FkRefusedWindows,
                         ::testing::Values(WindowCase{1, 1, 1, 20, 0.05f}, WindowCase{1, 10, 5, 5, 0.05f},
                                           WindowCase{10, 1, 1, 20, 0.05f}, WindowCase{1, 10, 20, 1, 0.05f},
                                           WindowCase{1, 10, 1, 20, 0.0f}));

TEST_F(FkArrays, AMissingFileIsReported)
{
    writeProfile(10, 20, [](int, int) { return 1.0; });
    SlotFileName[1] = dir.file("NONE.DAT");
    const Load l = load(1, 10, 1, 20);
    EXPECT_TRUE(l.abort);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during assigning inputfile " + dir.file("NONE.DAT")});
}

TEST_F(FkArrays, ShortWindowsShrinkTheTaperLengthsForLaterLoads)
{
    writeProfile(64, 1000, [](int, int) { return 1.0; });
    EXPECT_EQ(FkTaperTraces, 10);
    ASSERT_FALSE(load(1, 64, 1, 1000, 0, true).abort);
    EXPECT_EQ(FkTaperTraces, 6);    // 64 div 10 = 6 < 10
    EXPECT_EQ(FkTaperSamples, 10);  // 1024 div 10 = 102
    ASSERT_FALSE(load(1, 64, 1, 1000, 0, false).abort);
    EXPECT_EQ(FkTaperTraces, 6);
}

TEST_F(FkArrays, TheTaperWeightsTheEdgesWithRaisedCosines)
{
    // One impulse at trace 2, sample 50: only the trace rule applies there,
    // w = 0.5 - 0.5 cos(2 pi / 6) = 0.25.
    writeProfile(64, 100, [](int t, int s) { return t == 2 && s == 50 ? 1.0 : 0.0; });
    Load l = load(1, 64, 1, 100, 0, true);
    ASSERT_FALSE(l.abort);
    InverseTransformFk2D(l.maxAmplitude, l.nx, l.nt, ProfileArray2D, l.abort);
    // Only the removed parts (1/64 alternating, then the trace mean) differ from the weighted impulse.
    const std::vector<double> expected = withoutRemovedParts(64, 128, 64, 128, [](int t, int s) {
        return t == 2 && s == 50 ? 0.25 : 0.0;
    });
    EXPECT_NEAR(ProfileArray2D(50, 3), expected[49 * 64 + 1], 1e-5);
}

// FNV-1a over the bytes of the whole array.
std::uint64_t arrayChecksum(const ProfileArray& a)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(a.data());
    const std::size_t count = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.columns()) * sizeof(float);
    for (std::size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// The 2D transform of a rows x columns complex array in double, directly from the sums:
// out(f, k) = scale * sum_t sum_x in(t, x) exp(sign 2 pi i (f t / rows + k x / columns)).
std::vector<std::complex<double>> directTransform2D(const std::vector<std::complex<double>>& in, int rows, int columns,
                                                   double sign, double scale)
{
    const auto kernel = [sign](int a, int b, int n) {
        const double phase = sign * 2.0 * M_PI * static_cast<double>((static_cast<long long>(a) * b) % n) / n;
        return std::complex<double>(std::cos(phase), std::sin(phase));
    };
    std::vector<std::complex<double>> across(in.size()), out(in.size());
    for (int t = 0; t < rows; ++t)
        for (int k = 0; k < columns; ++k) {
            std::complex<double> sum = 0.0;
            for (int x = 0; x < columns; ++x) sum += in[static_cast<std::size_t>(t * columns + x)] * kernel(k, x, columns);
            across[static_cast<std::size_t>(t * columns + k)] = sum;
        }
    for (int f = 0; f < rows; ++f)
        for (int k = 0; k < columns; ++k) {
            std::complex<double> sum = 0.0;
            for (int t = 0; t < rows; ++t) sum += across[static_cast<std::size_t>(t * columns + k)] * kernel(f, t, rows);
            out[static_cast<std::size_t>(f * columns + k)] = scale * sum;
        }
    return out;
}

// The real route (load, Stolt remapping, Hermitian inverse) against the transforms computed
// directly in double: the loaded spectrum (wavenumbers 0 .. NX/2, zero frequency and Nyquist
// 0) and the profile transformed back from the remapped spectrum lie within 1e-6 of the
// largest value (float rounding: the program's transforms before their columns went through a
// buffer were within 3e-7 on this profile, after it too), the largest modulus within 1e-6 of
// the exact one; one thread and all threads give the same values to the last bit, and so does
// the half spectrum (the upper wavenumbers neither made nor remapped).
TEST_F(FkArrays, TheRealRouteIsTheDirectTransformWithinFloatRoundingOnAnyThreadCount)
{
    writeProfile(40, 100, ProfileNoise);
    std::vector<std::uint64_t> checksums;
    const std::int64_t threadedValues = ThreadedTransformValues;
    ThreadedTransformValues = 1; // the threads take part in transforms this small
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        Load l = load(1, 40, 1, 100, 1);
        ASSERT_FALSE(l.abort);
        ASSERT_EQ(l.nx, 64);
        ASSERT_EQ(l.nt, 128);
        const int nx = l.nx, nt = l.nt;
        std::vector<std::complex<double>> window(static_cast<std::size_t>(nt * nx));
        for (int s = 1; s <= 100; ++s)
            for (int t = 1; t <= 40; ++t)
                window[static_cast<std::size_t>((s - 1) * nx + t - 1)] = static_cast<float>(ProfileNoise(t, s));
        std::vector<std::complex<double>> exact = directTransform2D(window, nt, nx, 1.0, 1.0 / std::sqrt(nt * nx));
        double largest = 0.0, error = 0.0;
        for (int f = 0; f < nt; ++f)
            for (int k = 0; k <= nx / 2; ++k) {
                std::complex<double>& e = exact[static_cast<std::size_t>(f * nx + k)];
                if (f == 0 || k == nx / 2) e = 0.0;
                largest = std::max(largest, std::abs(e));
                const std::complex<double> got(ProfileArray2D(f + 1, 2 * k + 1), ProfileArray2D(f + 1, 2 * k + 2));
                error = std::max(error, std::abs(got - e));
            }
        EXPECT_LT(error, 1e-6 * largest);
        EXPECT_NEAR(l.maxAmplitude, largest, 1e-6 * largest);
        checksums.push_back(arrayChecksum(ProfileArray2D));

        CurrentStepParameters.p5 = 0.1f;
        StoltMigrateFk2D(l.nx, l.nt, l.dt, l.dk, l.df);
        std::vector<std::complex<double>> remapped(window.size());
        for (int f = 0; f < nt; ++f)
            for (int k = 0; k < nx; ++k)
                remapped[static_cast<std::size_t>(f * nx + k)] = {ProfileArray2D(f + 1, 2 * k + 1), ProfileArray2D(f + 1, 2 * k + 2)};
        checksums.push_back(arrayChecksum(ProfileArray2D));
        const std::vector<std::complex<double>> back = directTransform2D(remapped, nt, nx, -1.0, 1.0 / std::sqrt(nt * nx));
        float amplitude = 0.0f;
        bool abort = false;
        InverseTransformHermitianFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
        ASSERT_FALSE(abort);
        largest = error = 0.0;
        for (int t = 0; t < nt; ++t)
            for (int x = 0; x < nx; ++x) {
                const double e = back[static_cast<std::size_t>(t * nx + x)].real();
                largest = std::max(largest, std::abs(e));
                error = std::max(error, std::abs(ProfileArray2D(t + 1, 2 * x + 1) - e));
            }
        EXPECT_GT(largest, 0.0);
        EXPECT_LT(error, 1e-6 * largest);
        const std::uint64_t inverse = arrayChecksum(ProfileArray2D);
        checksums.push_back(inverse);

        l = load(1, 40, 1, 100, 1, false, 0, true);
        ASSERT_FALSE(l.abort);
        StoltMigrateFk2D(l.nx, l.nt, l.dt, l.dk, l.df, StoltPartners::Hermitian, true);
        InverseTransformHermitianFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
        ASSERT_FALSE(abort);
        EXPECT_EQ(arrayChecksum(ProfileArray2D), inverse);
    }
    MaxWorkerThreads = 0;
    ThreadedTransformValues = threadedValues;
    ASSERT_EQ(checksums.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(checksums[i + 3], checksums[i]) << i;
}

// The columns of a half spectrum transformed, changed and transformed back in one pass over
// them give the array of the three passes (the load's column pass, the change applied column
// by column, the Hermitian inverse) to the last bit, on one thread and on several, for the
// Stolt remapping, for a velocity that leaves the spectrum as it is and for a change that
// reads every column pair's own values in its own way; 300 traces make 257 column pairs (five
// blocks of 50 and part of one).
TEST_F(FkArrays, ColumnsChangedInOnePassGiveTheArrayOfTheThreePassesToTheLastBit)
{
    writeProfile(300, 100, ProfileNoise);
    // Pair p: value j takes 0.25 p times value (j * p) mod NT.
    const auto scramble = [](int nt) {
        return [nt](int pair, const std::complex<float>* spectrum, std::complex<float>* out) {
            for (int j = 0; j < nt; ++j) out[j] = spectrum[(j * pair) % nt] * (0.25f * static_cast<float>(pair));
        };
    };
    const std::int64_t threadedValues = ThreadedTransformValues;
    ThreadedTransformValues = 1; // the threads take part in transforms this small
    for (const float velocity : {0.1f, 0.0f, -1.0f}) {
        SCOPED_TRACE(velocity);
        CurrentStepParameters.p5 = velocity;
        std::vector<float> expected;
        for (int threads : {1, 3, 0}) {
            SCOPED_TRACE(threads);
            MaxWorkerThreads = threads;
            float amplitude = 0.0f;
            bool abort = false;
            Load l = load(1, 300, 1, 100, 1, false, 0, true);
            ASSERT_FALSE(l.abort);
            ASSERT_EQ(l.nx, 512);
            if (velocity >= 0.0f) {
                StoltMigrateFk2D(l.nx, l.nt, l.dt, l.dk, l.df, StoltPartners::Hermitian, true);
            } else {
                std::vector<std::complex<float>> in(static_cast<std::size_t>(l.nt)), out(in.size());
                for (int pair = 1; pair <= l.nx / 2 + 1; ++pair) {
                    for (int r = 1; r <= l.nt; ++r)
                        in[r - 1] = {ProfileArray2D(r, 2 * pair - 1), ProfileArray2D(r, 2 * pair)};
                    scramble(l.nt)(pair, in.data(), out.data());
                    for (int r = 1; r <= l.nt; ++r) {
                        ProfileArray2D(r, 2 * pair - 1) = out[r - 1].real();
                        ProfileArray2D(r, 2 * pair) = out[r - 1].imag();
                    }
                }
            }
            InverseTransformHermitianFk2D(amplitude, l.nx, l.nt, ProfileArray2D, abort);
            ASSERT_FALSE(abort);
            const std::vector<float> threePasses(ProfileArray2D.data(),
                                                 ProfileArray2D.data() + static_cast<std::size_t>(l.nt) * 2 * l.nx);

            l = load(1, 300, 1, 100, 1, false, 0, true, true);
            ASSERT_FALSE(l.abort);
            EXPECT_EQ(l.maxAmplitude, 0.0f);
            if (velocity >= 0.0f)
                StoltMigrateHermitianFk2D(l.nx, l.nt, l.dt, l.dk, l.df, abort);
            else
                MapColumnSpectraHermitianFk2D(l.nx, l.nt, ProfileArray2D, abort, scramble(l.nt));
            ASSERT_FALSE(abort);
            ASSERT_EQ(std::memcmp(ProfileArray2D.data(), threePasses.data(), threePasses.size() * sizeof(float)), 0);
            if (expected.empty()) expected = threePasses;
            EXPECT_EQ(threePasses, expected);
        }
    }
    MaxWorkerThreads = 0;
    ThreadedTransformValues = threadedValues;
}

// A Cancel in the one pass over the columns stops it at its first poll, and the rows are not
// transformed back (no further line, no further pump).
TEST_F(FkArrays, CancelStopsTheColumnsInOnePassAtTheirFirstPoll)
{
    writeProfile(200, 300, ProfileNoise);
    MaxWorkerThreads = 1;
    Load l = load(1, 200, 1, 300, 1, false, 0, true, true);
    ASSERT_FALSE(l.abort);
    RecordingProgress progress;
    progress.cancelAfterPumps = 1;
    bool abort = false;
    int pairs = 0;
    CurrentStepParameters.p5 = 0.1f;
    MapColumnSpectraHermitianFk2D(l.nx, l.nt, ProfileArray2D, abort,
                                  [&](int, const std::complex<float>*, std::complex<float>*) { ++pairs; });
    EXPECT_TRUE(abort);
    EXPECT_EQ(pairs, 50); // the first block
    EXPECT_EQ(progress.pumps, 1);
    EXPECT_EQ(progress.lines, std::vector<std::string>{"transform in kx range - no: 50 of 256 traces"});
    MaxWorkerThreads = 0;
}

TEST_F(FkArrays, CancelStopsTheFirstPassAndTheSecondAtItsFirstPoll)
{
    writeProfile(100, 300, ProfileNoise);
    RecordingProgress progress;
    progress.cancelAfterPumps = 1;
    Load l = load(1, 100, 1, 300);
    EXPECT_TRUE(l.abort);
    EXPECT_EQ(progress.pumps, 2);
    const std::vector<std::string> expected{"array will be created - please wait ", "read trace no: 50 of 128 traces",
                                            "read trace no: 100 of 128 traces",
                                            "transform in frequency range - no: 50 of 512 points",
                                            "transform in kx range - no: 50 of 128 traces"};
    EXPECT_EQ(progress.lines, expected);
}

} // namespace

namespace {

// Trace t of the window of traces 11..320 of a profile of 330 traces.
double windowFromTrace11(int t, int s) { return t <= 310 ? ProfileNoise(t + 10, s) : 0.0; }

} // namespace

// The load reads the traces in batches of 2 MiB (128 traces of 4096 samples) while the worker
// threads put the batch before into the rows: a window of four batches, from trace 11 and past
// the last trace asked for, transformed forward and back is the window on one thread and on
// three.
TEST_F(FkArrays, AWindowReadInBatchesIsTheWindowOnAnyThreadCount)
{
    writeProfile(330, 3000, ProfileNoise);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        Load l = load(11, 320, 1, 3000);
        ASSERT_FALSE(l.abort);
        ASSERT_EQ(l.nx, 512);
        ASSERT_EQ(l.nt, 4096);
        InverseTransformFk2D(l.maxAmplitude, l.nx, l.nt, ProfileArray2D, l.abort);
        ASSERT_FALSE(l.abort);
        EXPECT_LT(relativeErrorOfTheRealParts(withoutRemovedParts(512, 3000, l.nx, l.nt, windowFromTrace11), l.nx, l.nt),
                  1e-5);
    }
    MaxWorkerThreads = 0;
}
