// The ASCII export layouts: golden lines of the columns (with the time-slice exchange), the
// number forms, Geosoft XYZ, the Surfer grid read by gdalinfo, the 3D list, ASCIISYNTH, the
// matrices, and the all-zero warning.

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "output/AsciiExport.h"
#include "state/GlobalSettings.h"
#include "support/WorkFileNames.h"
#include "support/CommandOutput.h"

namespace {

class AsciiExport : public ExportTest {
protected:
    std::vector<std::string> run(const std::string& in, int mode, const std::string& name = "OUT.ASC")
    {
        StepResultDataFilePath = out(name);
        EXPECT_TRUE(ExportAsciiFormat(in, mode));
        return lines(name);
    }
    std::vector<std::string> lines(const std::string& name) const
    {
        const std::string text = ReadWholeFile(out(name));
        std::vector<std::string> result;
        std::size_t at = 0;
        for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2) result.push_back(text.substr(at, e - at));
        EXPECT_EQ(at, text.size()) << "every line ends CR LF";
        return result;
    }
};

std::string fixed(double v, int w, int d)
{
    std::string s;
    AppendFixed(s, v, w, d);
    return s;
}

std::string sci(double v)
{
    std::string s;
    AppendScientific(s, v);
    return s;
}

} // namespace

TEST_F(AsciiExport, NumberForms)
{
    EXPECT_EQ(sci(15), " 1.50000000000000E+0001");
    EXPECT_EQ(sci(-0.00125), "-1.25000000000000E-0003");
    EXPECT_EQ(sci(0), " 0.00000000000000E+0000");
    EXPECT_EQ(fixed(1.5, 14, 6), "      1.500000");
    EXPECT_EQ(fixed(-2.25, 7, 0), "     -2");
    EXPECT_EQ(fixed(123456789.5, 5, 1), "123456789.5");
    std::string s;
    AppendInteger(s, 42, 5);
    EXPECT_EQ(s, "   42");
}

TEST_F(AsciiExport, ThreeAndFourColumnsWithTheTimeSliceExchange)
{
    const std::string in = input(2, 2, [](int i, int k) { return float(10 * i + k); }, [](int i, TraceHeader& h) {
        h.CMPX = 100 + i, h.CMPY = 200, h.Distance = 0.5 * i;
    });
    StartTime = 1.0;
    AsciiColumsItem = 1;
    EXPECT_EQ(run(in, AsciiModeColumns4), (std::vector<std::string>{
                                                 "    101.000000     200.000000       1.000000      11.000000",
                                                 "    101.000000     200.000000       1.100000      12.000000",
                                                 "    102.000000     200.000000       1.000000      21.000000",
                                                 "    102.000000     200.000000       1.100000      22.000000"}));
    // Three columns begin with their titles, which the program's own import skips.
    EXPECT_EQ(run(in, AsciiModeColumns3)[0], "distance[METER] time[ns] amplitude");
    EXPECT_EQ(run(in, AsciiModeColumns3)[4], "      1.000000       1.100000      22.000000");
    // A time slice whose constant axis has "Z" as second character: y and t exchange.
    DataType = 4;
    ProfileConstantAxis = "XZ";
    EXPECT_EQ(run(in, AsciiModeColumns4)[1], "    101.000000       1.100000     200.000000      12.000000");
    EXPECT_EQ(run(in, AsciiModeColumns3)[0], "x[METER] y[METER] amplitude");
    EXPECT_EQ(run(in, AsciiModeColumns3)[2], "      0.500000       0.000000      12.000000");
    EXPECT_TRUE(Dialogs().texts().empty());
}

// The title line names the units in UTF-8: a seismic profile in µs is read by a strict UTF-8
// reader (numpy) with its title and its numbers.
TEST_F(AsciiExport, TheColumnTitlesOfAMicrosecondProfileAreUtf8)
{
    const std::string in = writeInput("SEIS.DAT", 3, 2, 3, [](int i, TraceHeader& h, float* s) {
        h.Distance = 2.0 * i;
        for (int k = 1; k <= 3; ++k) s[k] = float(10 * i + k);
    }, "\xB5s", 125.0f);
    AsciiColumsItem = 1;
    StepResultDataFilePath = out("SEIS.ASC");
    ASSERT_TRUE(ExportAsciiFormat(in, AsciiModeColumns3));
    const std::string read = RunPython(ScriptPath("utf8_columns.py"), {out("SEIS.ASC")});
    EXPECT_EQ(read, "distance[METER] time[\u00B5s] amplitude\n6 3\n2 0 11\n");
}

TEST_F(AsciiExport, AllZeroTraceCoordinatesAreWarnedAbout)
{
    const std::string in = input(2, 1, [](int, int) { return 1.0f; });
    AsciiColumsItem = 1;
    const auto l = run(in, AsciiModeColumns3);
    EXPECT_EQ(l[1].substr(0, 14), "      0.000000");
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{AllDistancesZeroWarning}));
}

TEST_F(AsciiExport, GeosoftLinesAndThreshold)
{
    const std::string in = input(2, 3, [](int, int k) { return k == 2 ? 5.0f : 50.0f; },
                                 [](int i, TraceHeader& h) { h.Distance = i == 1 ? 1.23 : 1.28; });
    TraceIncrement = 0.05f;
    AsciiColumsItem = 1;
    GeosoftThreshold = 10.0f;
    const auto l = run(in, AsciiModeGeosoft, "G.XYZ");
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "line 123");
    EXPECT_EQ(l[1], "       1.230        0.000       50.000");
    EXPECT_EQ(l[2], "       1.230        0.200       50.000"); // sample 2 (5) is below the threshold
    EXPECT_EQ(l[3], "line 128");
}

TEST_F(AsciiExport, SurferGridReadByGdal)
{
    const std::string in = input(3, 4, [](int i, int k) { return float(10 * i + k) - 20.5f; });
    ProfileStartPosition = 2.0;
    const auto l = run(in, AsciiModeSurfer, "S.GRD");
    ASSERT_EQ(l.size(), 5u + 4);
    EXPECT_EQ(l[0], "DSAA");
    EXPECT_EQ(l[1], "3 4");
    EXPECT_EQ(l[4], sci(-9.5) + " " + sci(13.5));
    EXPECT_EQ(l[5], sci(-9.5) + " " + sci(0.5) + " " + sci(10.5));
    // The min and max from the samples: 11 - 20.5 and 34 - 20.5.
    const std::string info = CommandOutput("gdalinfo -stats '" + out("S.GRD") + "'");
    EXPECT_NE(info.find("Size is 3, 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum=-9.500"), std::string::npos) << info;
    EXPECT_NE(info.find("Maximum=13.500"), std::string::npos) << info;
    // Time first: the transposed grid, one row per trace.
    AsciiGrdSortingItem = 0;
    const auto t = run(in, AsciiModeSurfer, "T.GRD");
    EXPECT_EQ(t[1], "4 3");
    EXPECT_EQ(t[5], sci(-9.5) + " " + sci(-8.5) + " " + sci(-7.5) + " " + sci(-6.5));
    const std::string info2 = CommandOutput("gdalinfo '" + out("T.GRD") + "'");
    EXPECT_NE(info2.find("Size is 4, 3"), std::string::npos) << info2;
}

TEST_F(AsciiExport, ThreeDListNumbersPositionsWithinEnsembles)
{
    const std::string in = input(6, 1, [](int i, int) { return float(i); },
                                 [](int i, TraceHeader& h) { h.EnsembleNo = i <= 3 ? 1 : 2; });
    ProfileDirection = " X", ProfileConstantAxis = " Y";
    TraceIncrement = 0.5f, LineIncrement = 2.0f, ProfileStartPosition = 10.0, ProfilePosition3 = 100.0;
    const auto l = run(in, AsciiMode3D);
    ASSERT_EQ(l.size(), 6u);
    const double xs[] = {10, 10.5, 11, 10, 10.5, 11}, ys[] = {100, 100, 100, 102, 102, 102};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l[std::size_t(i)], sci(xs[i]) + " " + sci(ys[i]) + " " + sci(0) + " " + sci(i + 1)) << i;
}

TEST_F(AsciiExport, AsciiSynthBlocks)
{
    const std::string in = input(2, 20, [](int i, int k) { return i == 2 ? 0.0f : k == 1 ? 50.0f : k == 2 ? -200.0f : 0.0f; },
                                 [](int i, TraceHeader& h) { h.Distance = 1000.0 * i; });
    const auto l = run(in, AsciiModeSynth, "S.PSV");
    // Header: 5 lines, ceil(2 / 7) = 1 empty line, the time line.
    ASSERT_GE(l.size(), 7u + 2 * 5);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "    2    1    1    1");
    EXPECT_EQ(l[4], "    2    1");
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[7], "        1.00000        0.00000    0");
    EXPECT_EQ(l[8].substr(0, 10), "        21");
    // a = 200: 50 -> 62500, -200 -> 1, 0 -> 50000; 16 values, then 4.
    EXPECT_EQ(l[9].substr(0, 15), "62500    150000");
    EXPECT_EQ(l[9].size(), 80u);
    EXPECT_EQ(l[10], "50000500005000050000");
    EXPECT_EQ(l[11], "        1.00000");
    // A trace of zeros: 50000 everywhere, a = 1.
    EXPECT_EQ(l[13].substr(10), "  1e+00");
    EXPECT_EQ(l[14], std::string().append(16 * 5, ' ').replace(0, 80, [] {
        std::string s;
        for (int k = 0; k < 16; ++k) s += "50000";
        return s;
    }()));
}

TEST_F(AsciiExport, MatricesByRowAndByColumn)
{
    const std::string in = writeInput("LINE2.DAT", 2, 2, 3, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 3; ++k) s[k] = float(10 * i + k);
    });
    EXPECT_EQ(run(in, AsciiModeMatrixRows), (std::vector<std::string>{"     11     12     13", "     21     22     23"}));
    EXPECT_EQ(run(in, AsciiModeMatrixColumns), (std::vector<std::string>{"     11     21", "     12     22", "     13     23"}));
    // The program-wide cancel flag is not the writer's failure flag.
    EXPECT_FALSE(CancelRequested);
}

TEST_F(AsciiExport, AnOutputThatCannotBeCreatedLeavesNothing)
{
    const std::string in = input(1, 1, [](int, int) { return 1.0f; });
    StepResultDataFilePath = out("missing/OUT.ASC");
    EXPECT_FALSE(ExportAsciiFormat(in, AsciiModeColumns3));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error during opening outputfile " + out("missing/OUT.ASC")}));
    EXPECT_TRUE(ReplacementFilesOf(out("missing/OUT.ASC")).empty());
}

// ASCIISYNTH holds the interval as a thousandth with 6 decimals: 0.0025 ns is written as
// 0.000002 (0.0000025 rounded; the single 0.0025 lies just below it) and read back as 0.002 ns,
// 20 % off; samples below half a step of 1/49999 of their trace's largest value (100 / 99998 =
// 0.001) are written as 50000, that is 0 (one of each trace). Both are named; an interval of 0.1 ns is kept.
TEST_F(AsciiExport, AsciiSynthNamesTheIntervalAndTheSamplesItRounds)
{
    const std::string in = writeInput("LINE2.DAT", 3, 2, 4, [](int i, TraceHeader& h, float* s) {
        h.Distance = i;
        s[1] = 100.0f, s[2] = 0.0009f, s[3] = -0.0011f, s[4] = 0.0f;
    }, "ns", 0.0025f);
    const auto l = run(in, AsciiModeSynth, "S.PSV");
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[6].substr(20, 10), "  0.000002");
    const std::vector<std::string> expected = {
        "ASCIISYNTH holds the interval in thousands with 6 decimals: the interval 0.0025 ns written as 0.000002, read "
        "back as 0.002 ns (20 % off)",
        "2 of 8 samples rounded to 0 by ASCIISYNTH's 5 digits (each trace in steps of 1/49999 of its largest value) - "
        "ASCII-GRD and ASCII-3D_DATA keep them (15 significant digits)"};
    EXPECT_EQ(ExportNotes, expected);
    // 100 -> 99999, 0.0009 -> 0.45 steps -> 50000, -0.0011 -> -0.55 steps -> 49999, 0 -> 50000.
    EXPECT_EQ(l[9], "99999500004999950000");
    const std::string kept = writeInput("LINE3.DAT", 3, 2, 4, [](int i, TraceHeader& h, float* s) {
        h.Distance = i;
        s[1] = 1.0f;
    }, "ns", 0.1f);
    run(kept, AsciiModeSynth, "K.PSV");
    EXPECT_TRUE(ExportNotes.empty()) << ExportNotes.front();
}
