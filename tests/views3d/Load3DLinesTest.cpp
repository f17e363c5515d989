// Loading trace-data files into the 3D volume: lines from ensemble numbers, the cell layout
// of both sortings, the window's state at the end of a load.

#include "Load3DTestSupport.h"

#include "base/WorkerThreads.h"
#include "views3d/MappedRecords.h"
#include "views3d/Processing3DOptions.h"
#include "base/FileNames.h"

#include <fstream>
#include <limits>

namespace {

class Load3DLines : public ::testing::Test {
protected:
    TempDir dir;
    RecordingLoadWindow window;
};

TEST_F(Load3DLines, LinesOfFiveThreeAndFiveTracesLeaveTheGapsZero)
{
    const std::string name = dir.file("CUBE.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf({5, 3, 5})});
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Volume3DTraceCount, 5);
    EXPECT_EQ(Volume3DLineCount, 3);
    ASSERT_EQ(Volume3D.length1(), 6);
    ASSERT_EQ(Volume3D.length2(), 4);
    ASSERT_EQ(Volume3D.length3(), 5);
    // Trace i holds 100 i + k; line 2 holds traces 6..8, line 3 traces 9..13.
    EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 101);
    EXPECT_EQ(Cell(Volume3D, 5, 1, 4), 504);
    EXPECT_EQ(Cell(Volume3D, 1, 2, 2), 602);
    EXPECT_EQ(Cell(Volume3D, 3, 2, 3), 803);
    EXPECT_EQ(Cell(Volume3D, 5, 3, 4), 1304);
    for (int t = 4; t <= 5; ++t)
        for (int k = 0; k <= 4; ++k) EXPECT_EQ(Cell(Volume3D, t, 2, k), 0) << t << " " << k;
    // Index 0 exists and is 0.
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(Cell(Volume3D, 0, j, 1), 0);
    EXPECT_EQ(Cell(Volume3D, 2, 2, 0), 0);
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(window.memo, (std::vector<std::string>{"needed memory: 0 kybte", "100 % finished"}));
}

TEST_F(Load3DLines, FilesThatCannotBeMappedAreReadRecordByRecord)
{
    for (int format : {2, 3, 0}) {
        const std::string name = dir.file("M.DAT");
        WriteVolumeFile(name, {.Ensembles = LinesOf({5, 3, 5}), .Format = format});
        for (bool refused : {false, true}) {
            MappedRecordFile::MappingRefused = refused;
            EXPECT_FALSE(LoadPrimary(window, name));
            EXPECT_EQ(Volume3DTraceCount, 5);
            EXPECT_EQ(Volume3DLineCount, 3);
            EXPECT_EQ(Cell(Volume3D, 1, 2, 2), 602) << format << refused;
            EXPECT_EQ(Cell(Volume3D, 5, 3, 4), 1304);
            EXPECT_EQ(Cell(Volume3D, 4, 2, 1), 0);
        }
    }
}

TEST_F(Load3DLines, EnsembleNumbersStartNewLines)
{
    struct Case {
        std::vector<int> ensembles;
        int traces, lines;
    };
    const Case cases[] = {
        {{40000, 40000, 40001}, 2, 2},
        {LinesOf({4, 4, 3}), 4, 3},
        {{7, 7, 7, 7}, 4, 1},
        {{1, 2, 1, 2}, 1, 4}, // a number coming back is a new line
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("E.DAT");
        WriteVolumeFile(name, {.Ensembles = c.ensembles});
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(Volume3DTraceCount, c.traces);
        EXPECT_EQ(Volume3DLineCount, c.lines);
    }
    // The last load but one: lines of 4, 4 and 3 traces leave the last cell of line 3 at 0.
    const std::string name = dir.file("F.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf({4, 4, 3})});
    LoadPrimary(window, name);
    EXPECT_EQ(Cell(Volume3D, 3, 3, 1), 1101);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Cell(Volume3D, 4, 3, k), 0);
}

TEST_F(Load3DLines, YXSortingPutsTheLinesOnTheFirstIndex)
{
    const std::string name = dir.file("YX.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3}), .Direction = "Y", .Constant = "X"});
    EXPECT_FALSE(LoadPrimary(window, name));
    ASSERT_EQ(Volume3D.length1(), 3); // lines + 1
    ASSERT_EQ(Volume3D.length2(), 4); // traces + 1
    // [line][trace][sample]: trace 2 of line 2 is file trace 5.
    EXPECT_EQ(Cell(Volume3D, 2, 2, 1), 501);
    EXPECT_EQ(Cell(Volume3D, 1, 3, 4), 304);
    EXPECT_EQ(Volume3DXCount, 2);
    EXPECT_EQ(Volume3DYCount, 3);
    // x runs over the lines from ProfilePosition3 (XStart of a constant X axis) by the line
    // increment; y over the traces from ProfileStartPosition (YStart) by the trace increment.
    EXPECT_DOUBLE_EQ(Volume3DXStart, 100.0);
    EXPECT_FLOAT_EQ(Volume3DXIncrement, 2.0f);
    EXPECT_DOUBLE_EQ(Volume3DXEnd, 102.0);
    EXPECT_DOUBLE_EQ(Volume3DYStart, 200.0);
    EXPECT_FLOAT_EQ(Volume3DYIncrement, 0.5f);
    EXPECT_DOUBLE_EQ(Volume3DYEnd, 201.0);
    EXPECT_EQ(window.captions, (std::vector<std::string>{"X-Cuts", "Y-Cuts", "Slices"}));
}

TEST_F(Load3DLines, AZAxisIsReplacedBeforeTheLoad)
{
    struct Case {
        const char *direction, *constant, *loadedDirection, *loadedConstant;
        bool xy;
    };
    const Case cases[] = {
        {"z", "Y", "X", "Y", true},
        {"Z", "X", "Y", "X", false},
        {"Y", "Z", "Y", "X", false},
        {"X", "Z", "X", "Y", true},
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("Z.DAT");
        WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3}), .Direction = c.direction, .Constant = c.constant});
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(ProfileDirection, c.loadedDirection) << c.direction << "/" << c.constant;
        EXPECT_EQ(ProfileConstantAxis, c.loadedConstant) << c.direction << "/" << c.constant;
        EXPECT_EQ(Volume3D.length1(), c.xy ? 4 : 3);
    }
}

TEST_F(Load3DLines, TheWindowIsSetUpForTheNewVolume)
{
    const std::string name = dir.file("W.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf({4, 4})});
    window.slices = true;
    window.distortionFree = true;
    Normalize3DCutTable[0].Curve.assign(10, 5.0f);
    Normalize3DCutTable[3].Factor = 2.5f;
    Volume3DRangeXFrom = 3;
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"DistortionFree off", "Set3DAxisTitles", "ResetViewControls", "Setup3DView 1",
                                        "Plot3DView", "ShowNormalize3DCuts", "DistortionFree on"}));
    EXPECT_EQ(Volume3DRangeXFrom, 1);
    EXPECT_EQ(Volume3DRangeXTo, 4);
    EXPECT_EQ(Volume3DRangeYTo, 2);
    EXPECT_EQ(Volume3DRangeTTo, 4);
    EXPECT_DOUBLE_EQ(Volume3DOriginX, 100.0);
    EXPECT_DOUBLE_EQ(Volume3DOriginY, 200.0);
    // The cut normalization is reset to the new volume: z 1..4, factor 1, curve 0..4 zero.
    for (const Normalize3DCutEntry& e : Normalize3DCutTable) {
        EXPECT_EQ(e.ZFrom, 1);
        EXPECT_EQ(e.ZTo, 4);
        EXPECT_FLOAT_EQ(e.Factor, 1.0f);
    }
    EXPECT_EQ(Normalize3DCutTable[0].Curve,
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f}));
    EXPECT_EQ(Volume3DTimeAxisTitle, UserAxisText2);

    // In cube mode nothing is drawn; without a curve the normalization is left alone.
    RecordingLoadWindow cube;
    cube.cube = true;
    Normalize3DCutTable[0].Curve.clear();
    EXPECT_FALSE(LoadPrimary(cube, name));
    EXPECT_FALSE(cube.called("Plot3DView"));
    EXPECT_FALSE(cube.called("ShowNormalize3DCuts"));
}

TEST_F(Load3DLines, SamplesAreClippedRoundedAndCheckedForSize)
{
    struct Case {
        float value;
        int cell;
        const char* warning; // "" for none
    };
    const std::string clipped = "warning - datavalues > 32767 found - clipping has been done - please decrase data "
                                "values using arithmetic function multiplication";
    const std::string small = "warning - all datavalues < 10 - data resolution in 3D is very small - please increase "
                              "data values using arithmetic function multiplication";
    const Case cases[] = {
        {40000.0f, 32767, clipped.c_str()}, {-40000.0f, -32767, clipped.c_str()}, {-32768.0f, -32767, clipped.c_str()},
        {2.5f, 2, small.c_str()},           {3.5f, 4, small.c_str()},             {-2.5f, -2, small.c_str()},
        {10.5f, 10, ""},                    {32766.6f, 32767, ""},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        const std::string name = dir.file("V.DAT");
        // Samples 2 and 11 carry the value (one converted in a block of eight, one alone),
        // the others 0.
        WriteVolumeFile(name, {.Ensembles = LinesOf({2, 2}), .Samples = 12, .Value = [&c](int trace, int sample) {
                                   return trace == 3 && (sample == 2 || sample == 11) ? c.value : 0.0f;
                               }});
        for (int preparation : {0, 3}) { // 3: read as for an overlay, without one
            Volume3DPreparation[1] = preparation;
            Dialogs().reset();
            EXPECT_FALSE(LoadPrimary(window, name));
            EXPECT_EQ(Cell(Volume3D, 1, 2, 2), c.cell) << c.value;
            EXPECT_EQ(Cell(Volume3D, 1, 2, 11), c.cell) << c.value;
            EXPECT_EQ(Cell(Volume3D, 1, 2, 3), 0);
        }
        const std::vector<std::string> texts = MessageTexts();
        if (*c.warning) {
            ASSERT_EQ(texts.size(), 1u) << c.value;
            EXPECT_EQ(texts[0], c.warning);
            EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
        } else {
            EXPECT_TRUE(texts.empty()) << c.value;
        }
    }
}

TEST_F(Load3DLines, SpecialSamplesOfBothNewFormats)
{
    // Samples written into the records as they stand in the file: a 16-bit -32768 and a float
    // NaN, which the writer would not produce.
    auto patch = [](const std::string& name, std::size_t offset, const void* bytes, std::size_t size) {
        std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    };
    const std::string name = dir.file("F.DAT");
    for (int preparation : {0, 1}) {
        Dialogs().reset();
        WriteVolumeFile(name, {.Ensembles = {1, 1}, .Samples = 3, .Format = 2, .Value = [](int t, int k) {
                                   return static_cast<float>(t == 1 ? 5 * k : 40);
                               }});
        const std::int16_t lowest = -32768;
        patch(name, 156 + 2 * 3 + 154 + 2 * 2, &lowest, 2); // trace 1 of 162 bytes, sample 2
        Volume3DPreparation[1] = preparation;
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 5);
        EXPECT_EQ(Cell(Volume3D, 2, 1, 2), preparation == 1 ? 32767 : -32767);
        EXPECT_EQ(Cell(Volume3D, 2, 1, 3), 40);
        EXPECT_EQ(MessageTexts().size(), 1u); // clipped
    }
    for (int preparation : {0, 1}) {
        Dialogs().reset();
        WriteVolumeFile(name, {.Ensembles = {1}, .Samples = 9, .Value = [](int, int k) { return -20.0f * k; }});
        const float nan = std::numeric_limits<float>::quiet_NaN();
        patch(name, 154 + 4 * 1, &nan, 4); // sample 1
        patch(name, 154 + 4 * 9, &nan, 4); // sample 9, beyond the blocks of eight
        Volume3DPreparation[1] = preparation;
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 0);
        EXPECT_EQ(Cell(Volume3D, 1, 1, 2), preparation == 1 ? 40 : -40);
        EXPECT_EQ(Cell(Volume3D, 1, 1, 8), preparation == 1 ? 160 : -160);
        EXPECT_EQ(Cell(Volume3D, 1, 1, 9), 0);
        EXPECT_TRUE(MessageTexts().empty());
    }
}

TEST_F(Load3DLines, AbsoluteValuesAndTheEnvelope)
{
    const std::string name = dir.file("P.DAT");
    WriteVolumeFile(name, {.Ensembles = {1, 1}, .Samples = 4, .Value = [](int, int k) { return k == 2 ? -70.0f : 30.0f; }});
    Volume3DPreparation[1] = 1;
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Cell(Volume3D, 1, 1, 2), 70);
    EXPECT_EQ(Cell(Volume3D, 2, 1, 1), 30);

    // A constant trace has no quadrature part: its envelope is its magnitude. Just above the
    // 16-bit range it is set to 32767 without the clipping warning; further above it clips.
    struct Case {
        float value;
        bool warned;
    };
    for (const Case& c : {Case{33000.0f, false}, Case{35000.0f, true}, Case{-300.0f, false}}) {
        Dialogs().reset();
        WriteVolumeFile(name, {.Ensembles = {1}, .Samples = 8, .Value = [&c](int, int) { return c.value; }});
        Volume3DPreparation[1] = 2;
        EXPECT_FALSE(LoadPrimary(window, name));
        const int expected = c.value > 32767.0f ? 32767 : static_cast<int>(std::fabs(c.value));
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(Cell(Volume3D, 1, 1, k), expected) << c.value << " " << k;
        EXPECT_EQ(MessageTexts().size(), c.warned ? 1u : 0u) << c.value;
    }
}

TEST_F(Load3DLines, SquaredValuesScaledByTheLargestOrTheMean)
{
    const std::string name = dir.file("S.DAT");
    // Cells 100, -200, 300, 400 (two traces of two samples).
    WriteVolumeFile(name, {.Ensembles = {1, 1}, .Samples = 2, .Value = [](int t, int k) {
                               const float v[] = {100.0f, -200.0f, 300.0f, 400.0f};
                               return v[(t - 1) * 2 + (k - 1)];
                           }});
    Qdx3DProcessingOptions.SquareAmplitudes = true;
    EXPECT_FALSE(LoadPrimary(window, name));
    // v^2 / 400 with the sign of v.
    EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 25);
    EXPECT_EQ(Cell(Volume3D, 1, 1, 2), -100);
    EXPECT_EQ(Cell(Volume3D, 2, 1, 1), 225);
    EXPECT_EQ(Cell(Volume3D, 2, 1, 2), 400);
    // The mean of the magnitudes is 250: v^2 / 250.
    Qdx3DProcessingOptions.SquareAmplitudesUseMean = true;
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 40);
    EXPECT_EQ(Cell(Volume3D, 1, 1, 2), -160);
    EXPECT_EQ(Cell(Volume3D, 2, 1, 1), 360);
    EXPECT_EQ(Cell(Volume3D, 2, 1, 2), 640);
}

TEST_F(Load3DLines, ModeButtonsByTheDataKind)
{
    const std::string name = dir.file("FD.DAT");
    WriteVolumeFile(name, {.Ensembles = {1, 1}});
    ParameterFilePath = DataFilePairRule(name);
    ReadParameterFile(1, 0, 0);
    DataTypeText = "FD-Snapshots";
    StepResultParameterFilePath = ParameterFilePath;
    ASSERT_TRUE(WriteParameterFile(false));
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(window.captions, (std::vector<std::string>{"Z-line", "Snapshot", "X-line"}));
    EXPECT_TRUE(window.image5);
}

} // namespace

TEST_F(Load3DLines, ProjectAndReconstructRunsOnTheLoadedVolume)
{
    // 20 lines of 30 traces, 64 samples of 1 ns, traces and lines 0.5 m apart; a block of
    // traces 11..20 of lines 1..10, samples 21..30, of amplitude 1001 (a cosine of period 4
    // samples, whose envelope is 1001). Cells of 10 (k = 1, 100 MHz, 0.1 m/ns: 1 m and 10 ns):
    // the block keeps 0.8 x 1001 = 800.8, stored as 801, everything else becomes 0. The
    // volume's first index is the trace for X/Y sorting, the line for Y/X.
    const std::string name = dir.file("B.DAT");
    const auto value = [](int trace, int sample) {
        const int line = (trace - 1) / 30 + 1, position = (trace - 1) % 30 + 1;
        if (line > 10 || position < 11 || position > 20 || sample < 21 || sample > 30) return 0.0f;
        return static_cast<float>(std::lround(1001.0 * std::cos(0.5 * std::numbers::pi * sample)));
    };
    for (const bool xy : {true, false}) {
        WriteVolumeFile(name, {.Ensembles = LinesOf(std::vector<int>(20, 30)), .Samples = 64,
                               .Direction = xy ? "X" : "Y", .Constant = xy ? "Y" : "X", .TraceIncrement = 0.5f,
                               .LineIncrement = 0.5f, .TimeIncrement = 1.0f, .Value = value});
        Volume3DPreparation[1] = 4;
        Volume3DProjectionSettings[1] = {1, {0, 0, 0}, {100.0f, 0.1f, 2.0f, 2.0f}};
        Dialogs().reset();
        EXPECT_FALSE(LoadPrimary(window, name));
        int bright = 0;
        for (int line = 1; line <= 20; ++line)
            for (int position = 1; position <= 30; ++position)
                for (int s = 1; s <= 64; ++s) {
                    const int v = xy ? Cell(Volume3D, position, line, s) : Cell(Volume3D, line, position, s);
                    const bool inBlock = line <= 10 && position >= 11 && position <= 20 && s >= 21 && s <= 30;
                    ASSERT_EQ(v, inBlock ? 801 : 0) << xy << " " << line << " " << position << " " << s;
                    bright += v != 0;
                }
        EXPECT_EQ(bright, 1000);
    }
    // Without a nominal frequency the volume stays as loaded, after the message.
    Volume3DProjectionSettings[1].Reals[0] = 0.0f;
    Dialogs().reset();
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Cell(Volume3D, 5, 15, 22), -1001);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"nominal frequency <= 0"});
}

// A file of several parts, read on one thread, on all, and record by record: the same cells
// and the same warning (one trace beyond the 16-bit range) each way.
TEST(Load3DThreads, EveryThreadCountGivesTheVolumeOfTheRecordByRecordLoad)
{
    TempDir dir;
    RecordingLoadWindow window;
    const std::string name = dir.file("PARTS.DAT");
    std::vector<int> lengths(90, 100);
    lengths[41] = 37; // a short line leaves cells at 0
    WriteVolumeFile(name, {.Ensembles = LinesOf(lengths), .Samples = 24, .Value = [](int trace, int sample) {
                               return trace == 5000 && sample == 3 ? 40000.0f
                                                                   : static_cast<float>((trace * 7 + sample * 13) % 60001 - 30000);
                           }});
    struct Way {
        int threads;
        bool refused;
    };
    std::vector<std::int16_t> expected;
    std::vector<std::string> expectedMessages;
    for (const Way way : {Way{1, true}, Way{1, false}, Way{0, false}, Way{3, false}}) {
        SCOPED_TRACE(std::to_string(way.threads) + (way.refused ? " record by record" : " mapped"));
        MaxWorkerThreads = way.threads;
        MappedRecordFile::MappingRefused = way.refused;
        Dialogs().reset();
        EXPECT_FALSE(LoadPrimary(window, name));
        ASSERT_EQ(Volume3DTraceCount, 100);
        ASSERT_EQ(Volume3DLineCount, 90);
        std::vector<std::int16_t> cells;
        for (int i = 0; i < Volume3D.length1(); ++i)
            for (int j = 0; j < Volume3D.length2(); ++j)
                for (int k = 0; k < Volume3D.length3(); ++k) cells.push_back(static_cast<std::int16_t>(Cell(Volume3D, i, j, k)));
        if (expected.empty()) {
            expected = cells;
            expectedMessages = MessageTexts();
            ASSERT_EQ(expectedMessages.size(), 1u);
            EXPECT_EQ(Cell(Volume3D, 1, 2, 1), (101 * 7 + 13) % 60001 - 30000);
        } else {
            EXPECT_TRUE(cells == expected);
            EXPECT_EQ(MessageTexts(), expectedMessages);
        }
    }
    MaxWorkerThreads = 0;
    MappedRecordFile::MappingRefused = false;
}
