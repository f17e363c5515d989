// Finite-difference migration against analytic expectations: a point diffractor collapses to
// its apex, a dipping reflector takes its migrated slope 2 tan(a) / v, the edge traces, the
// raster checks, the stability rule worked by hand, and the tridiagonal solver against a dense
// Gaussian elimination.

#include "filters2d/FDMigration.h"

#include "StepTestSupport.h"
#include "VelocityTestSupport.h"
#include "processing/StepTable.h"
#include "base/FileNames.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

constexpr int Traces = 201;
constexpr int Samples = 1024;

class FDMigrationTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        std::filesystem::create_directory(dir.file("ROHDATA"));
    }
    // A profile of 0.05 m and 0.1 ns spacing (or dt), sample i of trace k value(k, t).
    void writeProfile(int traces, int samples, float dt, const std::function<double(int, double)>& value)
    {
        UseRadarAxes(dt, 0.05f);
        WriteTestDataFile(data, 3, traces, samples, [&](int k, TraceHeader& h, float* s) {
            h.Distance = (k - 1) * 0.05;
            for (int i = 1; i <= samples; ++i) s[i] = static_cast<float>(value(k, (i - 1) * double(dt)));
        });
        readHeader(header);
    }
    // A raster of `traces` x `samples` of velocity v (name: the runner's raster unless given).
    std::string writeRaster(int traces, int samples, float v, std::string name = {})
    {
        if (name.empty()) name = dir.file("ROHDATA/VELOC0001.DAT");
        WriteTestDataFile(name, 1, traces, samples, [&](int, TraceHeader&, float* s) {
            for (int i = 1; i <= samples; ++i) s[i] = v;
        });
        readHeader(header);
        return name;
    }
    bool run(StepParameterCells cells)
    {
        out = procFile("FD.DAT");
        pointStepAt(out);
        CurrentStepParameters.ProcessingLabel = "FD-migration";
        bool error = false;
        MigrateFD(error, "FD-migration", cells);
        return !error;
    }
    std::vector<std::vector<float>> output()
    {
        readHeader(DataFilePairRule(out));
        std::vector<std::vector<float>> traces;
        for (int k = 1; k <= NumberOfTraces; ++k) traces.push_back(samplesOf(out, k));
        readHeader(header);
        return traces;
    }
    // p1 = 0 (the runner's raster), p4 the main frequency in MHz, type code 1.
    static StepParameterCells cells(float mhz, int type = 1, float p6 = 0.0f, float p7 = 0.0f)
    {
        return {type, 0, 0, 0, mhz, 0.0f, p6, p7};
    }
    void writeDiffractor()
    {
        writeProfile(Traces, Samples, 0.1f, [](int k, double t) {
            const double x = (k - 101) * 0.05;
            return 1000.0 * Ricker(0.5, t - std::sqrt(40.0 * 40.0 + (2.0 * x / 0.1) * (2.0 * x / 0.1)));
        });
        writeRaster(Traces, Samples, 0.1f);
    }
    std::string out;
};

TEST_F(FDMigrationTest, APointDiffractorCollapsesToItsApex)
{
    writeDiffractor();
    ASSERT_TRUE(run(cells(500.0f)));
    const auto migrated = output();
    ASSERT_EQ(migrated.size(), std::size_t(Traces));
    int bestTrace = 0, bestSample = 0;
    float best = 0.0f;
    for (int k = 0; k < Traces; ++k)
        for (int i = 0; i < Samples; ++i)
            if (std::fabs(migrated[k][i]) > best) {
                best = std::fabs(migrated[k][i]);
                bestTrace = k + 1;
                bestSample = i + 1;
            }
    EXPECT_LE(std::abs(bestTrace - 101), 2);
    EXPECT_LE(std::abs(bestSample - 401), 3);
    // The flanks are gone: 1.5 m beside the apex little is left of the hyperbola.
    float flank = 0.0f;
    for (float s : migrated[130]) flank = std::max(flank, std::fabs(s));
    EXPECT_GE(best, 5.0f * flank) << best << " " << flank;
    // Edge traces.
    EXPECT_EQ(migrated[0], migrated[1]);
    EXPECT_EQ(migrated[Traces - 1], migrated[Traces - 2]);
}

TEST_F(FDMigrationTest, ADippingReflectorTakesItsMigratedSlope)
{
    // A reflector dipping 20 degrees: zero-offset times t = 10 ns + 2 sin(a) x / v.
    const double a = 20.0 * std::numbers::pi / 180.0;
    writeProfile(Traces, Samples, 0.1f, [&](int k, double t) {
        const double x = (k - 1) * 0.05;
        return 1000.0 * Ricker(0.5, t - (10.0 + 2.0 * std::sin(a) * x / 0.1));
    });
    writeRaster(Traces, Samples, 0.1f);
    ASSERT_TRUE(run(cells(500.0f)));
    const auto migrated = output();
    // The peak time of traces 60..140, fitted by a line.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int k = 60; k <= 140; ++k) {
        const auto& s = migrated[static_cast<std::size_t>(k - 1)];
        const auto peak = std::max_element(s.begin(), s.end(), [](float p, float q) { return std::fabs(p) < std::fabs(q); });
        const double x = (k - 1) * 0.05, t = (peak - s.begin()) * 0.1;
        sx += x;
        sy += t;
        sxx += x * x;
        sxy += x * t;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    const double expected = 2.0 * std::tan(a) / 0.1; // 7.28 ns/m (unmigrated 6.84)
    EXPECT_NEAR(slope, expected, 0.05 * expected);
}

TEST_F(FDMigrationTest, TheTimeWindowDoesNotLimitTheMigration)
{
    writeDiffractor();
    ASSERT_TRUE(run(cells(500.0f)));
    const auto whole = output();
    ASSERT_TRUE(run(cells(500.0f, 1, 10.0f, 20.0f)));
    EXPECT_EQ(output(), whole);
}

TEST_F(FDMigrationTest, TypeCode0ContinuesEverySecondSample)
{
    // 500 MHz: lambda = 0.1 / 7.5 = 0.0133 m, d = 0.01 m, L = Round(1.33) -> 2; 150 MHz:
    // lambda = 0.0444 m, L = 4.
    writeDiffractor();
    ASSERT_TRUE(run(cells(500.0f, 1)));
    const auto everySecond = output();
    ASSERT_TRUE(run(cells(150.0f, 0)));
    EXPECT_EQ(output(), everySecond);
    ASSERT_TRUE(run(cells(150.0f, 1)));
    EXPECT_TRUE(output() != everySecond);
}

TEST_F(FDMigrationTest, RefusalsLeaveNoOutput)
{
    struct Case {
        const char* name;
        int rasterTraces;
        float dt;
        float mhz;
        const char* message;
    } cases[] = {
        {"raster with one trace more", 21, 0.1f, 500.0f,
         "number of points in x- and time-direction for data and velocity file not identical"},
        {"no main frequency", 20, 0.1f, 0.0f, "main frequency must be greater than 0"},
        // lambda = 0.1 / (15 x 0.1) = 0.0667 m, d = 2 x 0.1 = 0.2 m: Round(0.33) = 0, factor 3.
        {"time increment too large", 20, 2.0f, 100.0f, "the timeincrement must be decreased by a factor of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        writeProfile(20, 64, c.dt, [](int, double t) { return t; });
        writeRaster(c.rasterTraces, 64, 0.1f);
        EXPECT_FALSE(run(cells(c.mhz)));
        EXPECT_FALSE(std::filesystem::exists(out));
        ASSERT_FALSE(Dialogs().texts().empty());
        EXPECT_EQ(Dialogs().texts().back(), c.message);
    }
}

TEST_F(FDMigrationTest, AnExistingRasterIsReadForSources2And3)
{
    // The runner's raster is stale (one trace more); the step's own raster fits.
    writeProfile(20, 64, 0.1f, [](int k, double t) { return k * t; });
    writeRaster(21, 64, 0.1f);
    SecondDataFileName = writeRaster(20, 64, 0.1f, dir.file("OWN.DAT"));
    for (int source : {2, 3}) {
        StepParameterCells c = cells(500.0f);
        c.P1 = source;
        EXPECT_TRUE(run(c)) << source;
    }
    EXPECT_FALSE(run(cells(500.0f)));
}

TEST_F(FDMigrationTest, SolveTridiagonalMatchesGaussianElimination)
{
    constexpr int N = 5;
    const float b[N] = {0.3f, -0.2f, 0.45f, 0.1f, -0.35f};
    const float c[N] = {2.0f, 1.5f, 2.5f, 1.8f, 2.2f};
    const float r[N] = {1.0f, -2.0f, 0.5f, 3.0f, -1.5f};
    // The dense system: row j has -b_j at j - 1 and j + 1 and c_j on the diagonal; the first and
    // last rows have c - b there (no outer neighbour).
    double A[N][N + 1] = {};
    for (int j = 0; j < N; ++j) {
        A[j][j] = c[j] - ((j == 0 || j == N - 1) ? b[j] : 0.0f);
        if (j > 0) A[j][j - 1] = -b[j];
        if (j < N - 1) A[j][j + 1] = -b[j];
        A[j][N] = r[j];
    }
    for (int k = 0; k < N; ++k)
        for (int i = k + 1; i < N; ++i) {
            const double f = A[i][k] / A[k][k];
            for (int m = k; m <= N; ++m) A[i][m] -= f * A[k][m];
        }
    double x[N];
    for (int i = N - 1; i >= 0; --i) {
        double s = A[i][N];
        for (int m = i + 1; m < N; ++m) s -= A[i][m] * x[m];
        x[i] = s / A[i][i];
    }
    float P[N], E[N], F[N];
    SolveTridiagonal(N, b, c, P, r, E, F);
    for (int j = 0; j < N; ++j) EXPECT_NEAR(P[j], x[j], 1e-6) << j;
}

TEST_F(FDMigrationTest, RunsFromTheStepTable)
{
    writeProfile(20, 64, 0.1f, [](int k, double t) { return k + t; });
    writeRaster(20, 64, 0.1f);
    out = procFile("FD.DAT");
    pointStepAt(out);
    CurrentStepParameters = {};
    CurrentStepParameters.ProcessingLabel = "FD-migration";
    CurrentStepParameters.TypeCode = 1;
    CurrentStepParameters.p4 = 500.0f;
    bool error = false;
    EXPECT_TRUE(RunStepFromTable(StepRunnerKind::TraceStep, "FD-migration", error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(std::filesystem::exists(out));
}

} // namespace
