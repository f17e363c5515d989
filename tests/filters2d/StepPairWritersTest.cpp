// The steps that write their output pair by themselves (spectral images, the fk and Walsh
// filters, the rescaled semblance from memory and through its work file, the velocity raster,
// the equidistant 3D topography correction) put data and header in place together: whichever
// write, flush, rename or close of a run fails, a run reported as failed leaves the earlier
// pair byte for byte, with one message naming a file and the reason, and a run reported as
// done leaves the new pair whole.
// No work file of a run stays behind.

#include "filters2d/SemblanceAnalysis.h"
#include "filters2d/TopographyCorrection3D.h"
#include "filters2d/VelocityRaster.h"

#include "FkStepTestSupport.h"
#include "support/TempDir.h"
#include "base/ProfileCoordinates.h"
#include "platform/SystemWrites.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

// The names in the project folder and its PROCDATA folder (sub-folders left out).
std::vector<std::string> FilesIn(const fs::path& project)
{
    std::vector<std::string> names;
    for (const fs::path& folder : {project, project / "PROCDATA"})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), project).string());
    std::sort(names.begin(), names.end());
    return names;
}

class StepPairWritersTest : public FkStepTest {
protected:
    void TearDown() override
    {
        ResetWriteFailures();
        FkStepTest::TearDown();
    }

    // 24 traces of 64 float samples, 0.05 m and 0.1 ns apart along X; the receiver and shot x
    // are the trace positions, the elevations rise by 0.1 m a trace. `shift` makes another
    // profile of the same layout (scaled and shifted).
    void writeInput(float shift)
    {
        TimeDimension = "ns";
        DistanceDimension = "METER";
        TraceIncrement = 0.05f;
        TimeIncrement = 0.1f;
        StartTime = 0.0;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        ProfileStartPosition = 0.0;
        ProfileEndPosition = 23 * 0.05;
        SetProfileDirectionRange(0.0, 23 * 0.05);
        SetProfileConstantRange(0.0, 0.0);
        ClearProcessingHistory(ProcessingHistory);
        WriteTestDataFile(data, 3, 24, 64, [shift](int t, TraceHeader& h, float* s) {
            h.EnsembleNo = 1;
            h.Distance = (t - 1) * 0.05;
            h.ReceiverX = h.ShotX = (t - 1) * 0.05;
            h.ReceiverZ = h.ShotZ = 0.1 * t;
            for (int k = 1; k <= 64; ++k)
                s[k] = static_cast<float>((100.0 * std::sin(0.3 * k + 0.2 * t) + 20.0 * std::cos(0.05 * k * t)) *
                                              (1.0 + shift) + shift);
        });
        readHeader(header);
    }

    // The fk spectrum of the whole profile as the image FK.DAT, the filter's input.
    void fkSpectrumImage()
    {
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 24.0f, 1.0f, 64.0f};
        ASSERT_TRUE(run(FileStep, "fk spectrum", cells, procFile("FK.DAT")));
        readHeader(procFile("FK.PAR"));
        ProcessingLabelNumber = 3;
    }
    bool fkFilter(StepParameterCells cells, int extra1)
    {
        return run(FileStep, "fk filter", cells, procFile("UNUSED.DAT"), extra1, procFile("FK.DAT"));
    }

    struct Writer {
        const char* name;
        std::string outData;                     // the pair the run replaces
        std::function<void(float shift)> prepare; // the input (and what the step needs before it)
        std::function<bool()> run;               // true when the step reported success
    };
    std::vector<Writer> writers()
    {
        const auto input = [this](float shift) { writeInput(shift); };
        const auto withSpectrum = [this](float shift) {
            writeInput(shift);
            fkSpectrumImage();
        };
        const auto step = [this](const char* label, StepParameterCells cells, const std::string& out, int extra1 = 0,
                                 StepRunnerKind runner = FileStep) {
            return [this, label, cells, out, extra1, runner] {
                StepParameterCells c = cells;
                return run(runner, label, c, out, extra1);
            };
        };
        const std::string filtered = procFile("LINE.03T");
        return {
            {"fk spectrum", procFile("FK2.DAT"), input, step("fk spectrum", {0, 0, 0, 0, 1, 24, 1, 64}, procFile("FK2.DAT"))},
            {"fk filter, polygon", filtered,
             [=, this](float shift) {
                 withSpectrum(shift);
                 // The whole image: corners beyond it are moved onto its border.
                 SelectedTraces[1] = -5, SelectedValues[1] = -10.0f;
                 SelectedTraces[2] = -5, SelectedValues[2] = 1e6f;
                 SelectedTraces[3] = 500, SelectedValues[3] = 1e6f;
                 SelectedTraces[4] = 500, SelectedValues[4] = -10.0f;
                 SelectedTraceCount = 4;
             },
             [this] { return fkFilter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}, 0); }},
            {"fk filter, random noise", filtered, withSpectrum,
             [this] { return fkFilter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}, 5); }},
            {"fk filter, random noise through the work file", filtered, withSpectrum,
             [this] { return fkFilter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.5f}, 5); }},
            {"fk filter-lineparts", procFile("PARTS.DAT"), input,
             step("fk filter-lineparts", {0, 8, 0, 0, 1.0f, 1.0f, 0.0f, 0.1f}, procFile("PARTS.DAT"), 2)},
            {"2D-Walsh spectrum", procFile("WALSH.DAT"), input,
             step("2D-Walsh spectrum", {0, 0, 0, 0, 1, 24, 1, 64}, procFile("WALSH.DAT"))},
            {"fk-antenna char., image", procFile("ANT.DAT"), input,
             step("fk-antenna char.", {0, 0, 0, 0, 0.1f, 0, 0, 0}, procFile("ANT.DAT"))},
            {"fk-antenna char., filter", procFile("ANT.DAT"), input,
             step("fk-antenna char.", {1, 0, 0, 0, 0.1f, 0, 0, 0}, procFile("ANT.DAT"))},
            {"dispersion curve from the fk spectrum", procFile("DISP.DAT"), input,
             step("dispersion curve", {0, 0, 0, 0, 0.05f, 0.15f, 0.01f, 2000.0f}, procFile("DISP.DAT"), 0)},
            {"dispersion curve from trace spectra", procFile("DISP.DAT"), input,
             step("dispersion curve", {0, 0, 0, 0, 0.05f, 0.15f, 0.01f, 2000.0f}, procFile("DISP.DAT"), 1)},
            {"semblance, rescaled", procFile("SEMB.DAT"), input,
             step("semblance", {0, 0, 0, 0, 0.1f, 0.3f, 0.0f, 0.0f}, procFile("SEMB.DAT"), 0, TraceStep)},
            {"semblance, rescaled through the work file", procFile("SEMB.DAT"), input,
             [this] {
                 SemblanceResultMemoryLimit = 1; // not the memory for the results
                 StepParameterCells cells{1, 0, 0, 1, 0.1f, 0.3f, 0.0f, 0.0f};
                 const bool done = run(TraceStep, "semblance", cells, procFile("SEMB.DAT"));
                 SemblanceResultMemoryLimit = 0;
                 return done;
             }},
            {"velocity raster", dir.file("ROHDATA/VELOC0001.DAT"),
             [=, this](float shift) {
                 input(shift);
                 fs::create_directories(dir.file("ROHDATA"));
             },
             [this] { return GenerateVelocityFile2D(dir.file("ROHDATA/VELOC0001.DAT"), 2, false, 0, true, true, true); }},
            {"correct 3Dtopography, projected and equidistant", procFile("TOPO.DAT"), input,
             [this] {
                 pointStepAt(procFile("TOPO.DAT"));
                 CurrentStepParameters.x1 = 1; // projection
                 CurrentStepParameters.x2 = 1; // equidistant
                 StepParameterCells cells{1, 1, 0, 0, 0, 0, 0, 0.1f}; // header coordinates and elevations
                 bool error = false;
                 CorrectTopography3D(error, "correct 3Dtopography", cells);
                 return !error;
             }},
        };
    }
};

} // namespace

TEST_F(StepPairWritersTest, AFailureAnywhereKeepsTheEarlierPairAndSuccessGivesTheNewOne)
{
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const std::string outHeader = DataFilePairRule(w.outData);
        // The earlier pair of the output's names.
        const std::string oldData = "the earlier data file", oldHeader = "the earlier header";
        // The new pair, and the calls its run makes.
        w.prepare(7.0f);
        std::ofstream(w.outData, std::ios::binary) << oldData;
        std::ofstream(outHeader, std::ios::binary) << oldHeader;
        const std::vector<std::string> filesBefore = FilesIn(dir.path());
        ResetWriteFailures();
        ASSERT_TRUE(w.run());
        const std::int64_t writes = SystemWriteCalls.Writes, fsyncs = SystemWriteCalls.Fsyncs,
                           renames = SystemWriteCalls.Renames, closes = SystemWriteCalls.Closes;
        const std::string newData = ReadWholeFile(w.outData), newHeader = ReadWholeFile(outHeader);
        ASSERT_NE(newData, oldData);
        // No work file of the run is left.
        EXPECT_EQ(FilesIn(dir.path()), filesBefore);
        ASSERT_GT(writes, 0);
        ASSERT_GT(renames, 0);

        struct Failure {
            std::string what;
            std::function<void()> inject;
        };
        std::vector<Failure> failures;
        for (std::int64_t n = 0; n < writes; ++n)
            failures.push_back({"write " + std::to_string(n + 1), [n] { InjectedWriteFailures.WritesBeforeFailure = n; }});
        for (int n = 0; n < fsyncs; ++n)
            failures.push_back({"fsync " + std::to_string(n + 1), [n] { InjectedWriteFailures.FsyncsBeforeFailure = n; }});
        for (int n = 0; n < renames; ++n)
            failures.push_back({"rename " + std::to_string(n + 1), [n] { InjectedWriteFailures.RenamesBeforeFailure = n; }});
        for (int n = 0; n < closes; ++n)
            failures.push_back({"close " + std::to_string(n + 1), [n] { InjectedWriteFailures.ClosesBeforeFailure = n; }});

        int failed = 0;
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.what);
            std::ofstream(w.outData, std::ios::binary) << oldData;
            std::ofstream(outHeader, std::ios::binary) << oldHeader;
            w.prepare(7.0f);
            Dialogs().reset();
            ResetWriteFailures();
            f.inject();
            const bool ok = w.run();
            ResetWriteFailures();
            if (ok) {
                EXPECT_TRUE(ReadWholeFile(w.outData) == newData) << "the data file is not the new one";
                EXPECT_TRUE(ReadWholeFile(outHeader) == newHeader) << "the header is not the new one";
            } else {
                ++failed;
                EXPECT_TRUE(ReadWholeFile(w.outData) == oldData) << "the data file is not the earlier one";
                EXPECT_TRUE(ReadWholeFile(outHeader) == oldHeader) << "the header is not the earlier one";
                ASSERT_EQ(Dialogs().texts().size(), 1u) << testing::PrintToString(Dialogs().texts());
                const std::string message = Dialogs().texts()[0];
                EXPECT_NE(message.find(dir.path().string()), std::string::npos) << message;
                EXPECT_TRUE(message.find("No space left on device") != std::string::npos ||
                            message.find("disk full") != std::string::npos ||
                            message.find("Input/output error") != std::string::npos)
                    << message;
            }
            EXPECT_EQ(FilesIn(dir.path()), filesBefore);
        }
        // Every write and every rename of the run is one the result depends on.
        EXPECT_GE(failed, writes + renames);
    }
}
