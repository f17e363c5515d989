// The slowness loaders: the .FDP model file, the project's velocity data file and the caller's
// grid, with the unit rules and the border fill.

#include "TravelTimeTestSupport.h"
#include "state/GlobalSettings.h"
#include "modelling/TravelTimeCall.h"
#include "base/FileNames.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A value in a 12-character field, right-aligned.
std::string Field(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%12.4f", v);
    return text;
}

// Model file text of nx columns of nz values: for each column lines of ten fields, the last
// line of a column with the rest.
std::string ModelFileText(int nx, int nz, const std::function<double(int, int)>& value, const std::string& lineEnd = "\r\n")
{
    std::string text;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) {
            text += Field(value(i, j));
            if (j % 10 == 0 || j == nz) text += lineEnd;
        }
    return text;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every directory entry below a folder.
std::set<std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) names.insert(e.path().string());
    return names;
}

} // namespace

class SlownessLoadingTest : public TravelTimeTest {
protected:
    // A call state of (cellsX + 1) × (cellsZ + 1) nodes ready for a loader.
    TravelTimeCall& Prepare(int cellsX, int cellsZ, int unitCode, const std::string& modelFile)
    {
        args.Params.CellsX = cellsX;
        args.Params.CellsZ = cellsZ;
        args.Params.UnitCode = unitCode;
        call = std::make_unique<TravelTimeCall>(args);
        call->nx = cellsX + 1;
        call->nz = cellsZ + 1;
        call->Slowness.resize(call->nx + 2, call->nz + 2, -1.0f);
        call->sStride = call->nz + 2;
        times.resize(call->nx + 2, call->nz + 2, 0.0f);
        call->tData = times.data();
        call->tStride = times.rows();
        call->ModelFileName = modelFile;
        return *call;
    }

    std::string ModelPath() const { return dir.file("MODEL/M1.FDP"); }

    // The border rule holds around the loaded nodes.
    static void ExpectBorder(TravelTimeCall& c)
    {
        const int nx = c.nx, nz = c.nz;
        for (int i = 1; i <= nx; ++i) {
            EXPECT_EQ(c.S(i, 1), c.S(i, 0)) << i;
            EXPECT_EQ(c.S(i, nz), c.S(i, nz + 1)) << i;
        }
        for (int j = 1; j <= nz; ++j) {
            EXPECT_EQ(c.S(1, j), c.S(0, j)) << j;
            EXPECT_EQ(c.S(nx, j), c.S(nx + 1, j)) << j;
        }
        EXPECT_EQ(c.S(1, 1), c.S(0, 0));
        EXPECT_EQ(c.S(1, nz), c.S(0, nz + 1));
        EXPECT_EQ(c.S(nx, 1), c.S(nx + 1, 0));
        EXPECT_EQ(c.S(nx, nz), c.S(nx + 1, nz + 1));
    }

    GridTravelTimeArguments args;
    std::unique_ptr<TravelTimeCall> call;
    TravelTimeGrid times;
};

// Velocity 1000·i + j m/s (unit code 10): slowness 1/(i + j/1000) per ms. nz = 10 is one full
// line per column, 11 a full line and one of one value, 1 a line of one value.
TEST_F(SlownessLoadingTest, ModelFileColumnsOfTenAndElevenAndOneValue)
{
    for (int nz : {10, 11, 1}) {
        SCOPED_TRACE(nz);
        const int nx = 3;
        const auto velocity = [](int i, int j) { return 1000.0 * i + j; };
        WriteText(ModelPath(), ModelFileText(nx, nz, velocity, nz == 11 ? "\n" : "\r\n"));
        auto& c = Prepare(nx - 1, nz - 1, 10, ModelPath());
        ASSERT_TRUE(c.ReadModelSlownessFile());
        for (int i = 1; i <= nx; ++i)
            for (int j = 1; j <= nz; ++j)
                EXPECT_FLOAT_EQ(static_cast<float>(1.0 / (i + j / 1000.0)), c.S(i, j)) << i << "," << j;
        ExpectBorder(c);
    }
}

TEST_F(SlownessLoadingTest, ModelFileReadsOnlyTheFirst120CharactersOfALine)
{
    WriteText(ModelPath(), ModelFileText(2, 10, [](int, int) { return 2000.0; }, "   junk beyond\r\n"));
    auto& c = Prepare(1, 9, 10, ModelPath());
    ASSERT_TRUE(c.ReadModelSlownessFile());
    EXPECT_FLOAT_EQ(0.5f, c.S(2, 10));
}

struct UnitCase {
    int unitCode;
    double value;
    double slowness;
};

// Hand values: 2000 m/s is 2 m/ms; 0.1 with code 5 is a velocity; 4.0 with code 5 and 0.5
// with code 0 are permittivities: 0.3/√4 = 0.15 and 0.3/√0.5 = 0.4243 m/ns.
TEST_F(SlownessLoadingTest, UnitCodesTurnModelValuesIntoSlowness)
{
    const UnitCase cases[] = {
        {10, 2000.0, 0.5},        {5, 0.1, 10.0},           {5, 4.0, 6.666667},
        {0, 0.5, 1.0 / 0.424264}, {0, 0.0, 100000.0},      {0, -1.0, 100000.0},
        {5, 0.0, 100000.0},       {5, -1.0, 100000.0},     {10, 0.0, 100000.0},
        {10, -1.0, 100000.0},
    };
    for (const auto& u : cases) {
        SCOPED_TRACE(std::to_string(u.unitCode) + " " + std::to_string(u.value));
        WriteText(ModelPath(), ModelFileText(2, 2, [&](int, int) { return u.value; }));
        auto& c = Prepare(1, 1, u.unitCode, ModelPath());
        ASSERT_TRUE(c.ReadModelSlownessFile());
        EXPECT_NEAR(u.slowness, c.S(2, 2), u.slowness * 1e-6);
        ExpectBorder(c);
    }
}

TEST_F(SlownessLoadingTest, FootAsDistanceDimensionChangesThePermittivityRule)
{
    SetModellingDistanceDimension(1);
    WriteText(ModelPath(), ModelFileText(2, 2, [](int, int) { return 4.0; }));
    auto& c = Prepare(1, 1, 0, ModelPath());
    ASSERT_TRUE(c.ReadModelSlownessFile());
    EXPECT_NEAR(1.0 / (0.762 / 2.0), c.S(1, 1), 1e-5);
}

struct BadModelCase {
    const char* name;
    std::string text;
    std::string message; // after "model file <name> "
};

TEST_F(SlownessLoadingTest, BadModelFilesEndTheCallNamingFileAndLine)
{
    const std::string good = ModelFileText(2, 3, [](int, int) { return 2000.0; });
    const std::string line = Field(2000.0) + Field(2000.0) + Field(2000.0) + "\r\n";
    const BadModelCase cases[] = {
        {"missing", "", "not found - please check"},
        {"short line", line + Field(2000.0) + Field(2000.0) + "\r\n",
         "line 2: line shorter than 3 values of 12 characters - please check"},
        {"no number", line + Field(2000.0) + "    2000.0x " + Field(2000.0) + "\r\n",
         "line 2: value 2 '    2000.0x ' is not a number - please check"},
        {"too few lines", line, "line 2: end of file reached - please check"},
    };
    for (const auto& b : cases) {
        SCOPED_TRACE(b.name);
        Dialogs().reset();
        std::filesystem::remove(ModelPath());
        if (!b.text.empty()) WriteText(ModelPath(), b.text);
        auto a = CallerSlownessCall(1, 2, 1.0, [](double, double) { return 1.0; }, 1, 1);
        a.SlownessSource = 0;
        a.Params.ModelName = "M1";
        a.Params.UnitCode = 10;
        const std::string name = ProjectDirectory + "/MODEL/M1.FDP";
        ExpectRefusal(a, "model file " + name + " " + b.message,
                      TravelTimeStatus::Failed);
    }
    // The good file runs without a message and writes the calculated picks.
    Dialogs().reset();
    WriteText(ModelPath(), good);
    auto a = CallerSlownessCall(1, 2, 1.0, [](double, double) { return 1.0; }, 1, 1);
    a.SlownessSource = 0;
    a.Params.ModelName = "M1";
    a.Params.UnitCode = 10;
    EXPECT_EQ(TravelTimeStatus::Ok, ComputeGridTravelTimes(a));
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_TRUE(std::filesystem::exists(ProjectDirectory + "/LINEDATA/.PCK"));
    EXPECT_FLOAT_EQ(0.5f * 1.0f, a.TravelTimes->at(2, 1)); // h·(0.5 + 0.5)/2 from the source at (1, 1)
}

TEST_F(SlownessLoadingTest, CallerSlownessIsTakenUnchanged)
{
    auto& c = Prepare(2, 3, 10, "");
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) times.at(i, j) = static_cast<float>(i * 10 + j) * 0.125f;
    c.TakeCallerSlowness();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(static_cast<float>(i * 10 + j) * 0.125f, c.S(i, j));
    ExpectBorder(c);
}

// ---- The project's velocity data file ----

class VelocityFileTest : public SlownessLoadingTest {
protected:
    // VELOC0001.DAT of `traces` traces of `samples` samples (format 3) with value(i, j).
    void WriteVelocityFile(int traces, int samples, const std::function<float(int, int)>& value)
    {
        WriteTestDataFile(ProjectDirectory + "/VELOC0001.DAT", 3, traces, samples, [&](int i, TraceHeader&, float* s) {
            for (int j = 1; j <= samples; ++j) s[j] = value(i, j);
        });
        resetSharedState();
        ProjectDirectory = dir.path().string();
    }

    // The call the prestack migration makes: source 5, unit code 5, a grid of its own.
    GridTravelTimeArguments MigrationCall(int cellsX, int cellsZ, int xs, int zs)
    {
        GridTravelTimeArguments a;
        a.Params.CellsX = cellsX;
        a.Params.CellsZ = cellsZ;
        a.Params.GridIncrement = 1.0f;
        a.Params.UnitCode = 5;
        a.SlownessSource = 5;
        a.NodeColumns[1] = xs;
        a.NodeRows[1] = zs;
        grid.resize(cellsX + 4, cellsZ + 4, -3.0f);
        a.TravelTimes = &grid;
        return a;
    }
};

TEST_F(VelocityFileTest, ConstantVelocityFileGivesDistanceOverVelocityAndWritesNothing)
{
    WriteVelocityFile(20, 30, [](int, int) { return 0.1f; });
    auto a = MigrationCall(20, 30, 10, 12);
    a.NodeCount = 3;
    a.NodeColumns[2] = 4, a.NodeRows[2] = 5;
    a.NodeColumns[3] = 15, a.NodeRows[3] = 20;
    const auto columns = a.NodeColumns, rows = a.NodeRows;
    const auto filesBefore = FilesBelow(dir.path());
    RunOk(a);
    EXPECT_EQ(filesBefore, FilesBelow(dir.path()));
    EXPECT_EQ(columns, a.NodeColumns);
    EXPECT_EQ(rows, a.NodeRows);
    for (int i = 1; i <= 21; ++i)
        for (int j = 1; j <= 31; ++j) {
            const double d = std::hypot(i - 10, j - 12);
            if (d < 10) continue;
            EXPECT_NEAR(d / 0.1, grid.at(i, j), 0.01 * d / 0.1) << i << "," << j;
        }
    EXPECT_EQ(30, SamplesPerTrace); // the velocity file's header is the current one afterwards
    EXPECT_EQ(DataFilePairRule(ProjectDirectory + "/VELOC0001.DAT"), SecondParameterFilePath);
}

// Rows below the last sample take its slowness; columns beyond the last trace repeat it.
TEST_F(VelocityFileTest, RowsBelowTheLastSampleAndColumnsBeyondTheLastTrace)
{
    const auto velocity = [](int i, int j) { return 0.05f + 0.001f * static_cast<float>(i) + 0.0001f * static_cast<float>(j); };
    WriteVelocityFile(20, 30, velocity);
    TraceSamples.fill(123.0f); // stale values of an earlier trace must not show
    auto& c = Prepare(21, 34, 5, ProjectDirectory + "/VELOC0001.DAT");
    ASSERT_TRUE(c.ReadVelocityDataSlowness());
    for (int i = 1; i <= 22; ++i)
        for (int j = 1; j <= 35; ++j) {
            const int trace = std::min(i, 20), sample = std::min(j, 30);
            EXPECT_FLOAT_EQ(1.0f / velocity(trace, sample), c.S(i, j)) << i << "," << j;
        }
    ExpectBorder(c);
}

TEST_F(VelocityFileTest, MissingVelocityHeaderFailsNamingTheFile)
{
    WriteVelocityFile(5, 5, [](int, int) { return 0.1f; });
    const std::string header = DataFilePairRule(ProjectDirectory + "/VELOC0001.DAT");
    std::filesystem::remove(header);
    auto a = MigrationCall(5, 5, 3, 3);
    ExpectRefusal(a, "error during reading parameterfile " + header, TravelTimeStatus::Failed);
}

TEST_F(VelocityFileTest, MissingVelocityDataFailsNamingTheFile)
{
    WriteVelocityFile(5, 5, [](int, int) { return 0.1f; });
    std::filesystem::remove(ProjectDirectory + "/VELOC0001.DAT");
    auto a = MigrationCall(5, 5, 3, 3);
    ExpectRefusal(a, "velocity file " + ProjectDirectory + "/VELOC0001.DAT cannot be read - please check",
                  TravelTimeStatus::Failed);
}

// A second call on the same file gives the same times; a changed file is read again.
TEST_F(VelocityFileTest, RepeatedCallsFollowTheFile)
{
    WriteVelocityFile(20, 30, [](int, int) { return 0.1f; });
    auto a = MigrationCall(20, 30, 10, 12);
    RunOk(a);
    const TravelTimeGrid first = grid;
    auto b = MigrationCall(20, 30, 10, 12);
    RunOk(b);
    EXPECT_TRUE(std::equal(first.data(), first.data() + first.columns() * first.rows(), grid.data()));

    const auto stamp = std::filesystem::last_write_time(ProjectDirectory + "/VELOC0001.DAT");
    WriteVelocityFile(20, 30, [](int, int) { return 0.2f; });
    std::filesystem::last_write_time(ProjectDirectory + "/VELOC0001.DAT", stamp + std::chrono::seconds(2));
    auto c = MigrationCall(20, 30, 10, 12);
    RunOk(c);
    EXPECT_NEAR(first.at(20, 12) / 2.0f, grid.at(20, 12), 1e-4);

    // Another unit code reads the values differently.
    auto d = MigrationCall(20, 30, 10, 12);
    d.Params.UnitCode = 10;
    RunOk(d);
    EXPECT_NEAR(10.0 * 1000.0 / 0.2, grid.at(20, 12), 10.0 * 1000.0 / 0.2 * 0.01);
}
