// The trace-header ASCII export: the placing rule, the lines of the free and the ".dst"
// layouts, the stored layout, and the output of one or several data files.

#include "headers/TraceHeaderAsciiExport.h"

#include "HeadersTestSupport.h"
#include "base/BaseTestSupport.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/ConfigFolder.h"
#include "state/GlobalSettings.h"
#include "support/WorkFileNames.h"

#include <filesystem>
#include <fstream>

namespace {

TEST(AsciiPlacingRule, TheLineOrderIsTheOrderOfChecking)
{
    AsciiColumnFlags checked{};
    AsciiColumnPlaces places{};
    int c = 0;
    checked[3] = true;  // "shot x-pos"
    ApplyAsciiPlacingRule(checked, places, c);
    checked[2] = true;  // "Distance"
    ApplyAsciiPlacingRule(checked, places, c);
    EXPECT_EQ(places[3], 1);
    EXPECT_EQ(places[2], 2);
    checked[3] = false;
    ApplyAsciiPlacingRule(checked, places, c);
    EXPECT_EQ(places[2], 1);
    EXPECT_EQ(places[3], 0);
    EXPECT_EQ(c, 1);
    // The last one unchecked: nothing left, no place below 0.
    checked[2] = false;
    ApplyAsciiPlacingRule(checked, places, c);
    EXPECT_EQ(c, 0);
    for (int p : places) EXPECT_EQ(p, 0);
}

TEST(AsciiPlacingRule, UncheckingAMiddleColumnClosesTheGap)
{
    AsciiColumnFlags checked{};
    AsciiColumnPlaces places{};
    int c = 0;
    for (int k : {14, 1, 7}) {
        checked[k] = true;
        ApplyAsciiPlacingRule(checked, places, c);
    }
    EXPECT_EQ(places[14], 1);
    EXPECT_EQ(places[1], 2);
    EXPECT_EQ(places[7], 3);
    checked[1] = false;
    ApplyAsciiPlacingRule(checked, places, c);
    EXPECT_EQ(places[14], 1);
    EXPECT_EQ(places[7], 2);
    EXPECT_EQ(c, 2);
}

class AsciiExportTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        std::filesystem::create_directories(dir.path() / "ASCII");
        ExportFieldWidth = 8;
        ExportDecimalPlaces = 2;
    }
    // Trace i: distance 1.5 i, shot (i, 2 i, -i), receiver (10 i, 20 i, 0.25), CMP (3, 4),
    // ensemble 7, field record i, marker i, TimeCollect 0.375.
    void writeTraces(const std::string& name, int traces)
    {
        WriteTestDataFile(name, 3, traces, 4, [](int i, TraceHeader& h, float*) {
            h.Distance = 1.5 * i;
            h.ShotX = i, h.ShotY = 2 * i, h.ShotZ = -i;
            h.ReceiverX = 10 * i, h.ReceiverY = 20 * i, h.ReceiverZ = 0.25;
            h.CMPX = 3, h.CMPY = 4;
            h.EnsembleNo = 7;
            h.FieldRecordNo = i;
            h.Marker = static_cast<std::int16_t>(i);
            h.TimeCollect = 0.375;
        });
    }
    std::string output() const { return dir.file("ASCII/OUT.TXT"); }
    bool exportOne(const AsciiExportSettings& s, const std::string& file)
    {
        AsciiExportOutput out;
        return SaveTraceHeaderCoordinates(true, true, out, file, output(), s);
    }
};

TEST_F(AsciiExportTest, FreeLayoutLines)
{
    writeTraces(data, 2);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> columnPlaces;  // column, place
        int count;
        int separator;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"distance, trace, marker by tab", {{2, 1}, {1, 2}, {13, 3}}, 3, 0,
         "    1.50\t     1\t       1\r\n    3.00\t     2\t       2\r\n"},
        {"every coordinate by comma", {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}}, 8, 2,
         "    1.00,    2.00,   -1.00,   10.00,   20.00,    0.25,    3.00,    4.00\r\n"
         "    2.00,    4.00,   -2.00,   20.00,   40.00,    0.25,    3.00,    4.00\r\n"},
        {"integers and time by blank", {{11, 1}, {12, 2}, {14, 3}}, 3, 1,
         "       7        1     0.38\r\n       7        2     0.38\r\n"},
        // Places 1 and 3 with two columns: the column at place 1 and one separator.
        {"gap", {{2, 1}, {3, 3}}, 2, 0, "    1.50\t\r\n    3.00\t\r\n"},
        {"no column", {}, 0, 0, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        AsciiExportSettings s;
        for (auto [column, place] : c.columnPlaces) s.places[column] = place;
        s.columnCount = c.count;
        s.separator = AsciiExportSeparatorChar(c.separator);
        ASSERT_TRUE(exportOne(s, data)) << c.name;
        EXPECT_EQ(FileText(output()), c.expected) << c.name;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(AsciiExportTest, EveryThirdTrace)
{
    writeTraces(data, 10);
    AsciiExportSettings s;
    s.places[1] = 1;
    s.columnCount = 1;
    s.everyNth = 3;
    ASSERT_TRUE(exportOne(s, data));
    EXPECT_EQ(FileText(output()), "     3\r\n     6\r\n     9\r\n");
}

TEST_F(AsciiExportTest, ANumberWiderThanTheFieldIsWrittenWhole)
{
    WriteTestDataFile(data, 3, 1, 4, [](int, TraceHeader& h, float*) { h.Distance = -123456.789; });
    AsciiExportSettings s;
    s.places[2] = 1;
    s.columnCount = 1;
    ASSERT_TRUE(exportOne(s, data));
    EXPECT_EQ(FileText(output()), "-123456.79\r\n");
}

TEST_F(AsciiExportTest, DstLinesAreReadBackByTheGeometryImport)
{
    writeTraces(data, 3);
    AsciiExportSettings s;
    s.dstFormat = true;
    s.places[1] = 1;  // ignored by the ".dst" layout
    s.columnCount = 1;
    ASSERT_TRUE(exportOne(s, data));
    const std::string text = FileText(output());
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "1  1.50000000000000E+0000  1.00000000000000E+0000  2.00000000000000E+0000  1.00000000000000E+0001"
              "  2.00000000000000E+0001 -1.00000000000000E+0000  2.50000000000000E-0001");

    // A copy of the profile without coordinates takes them all back.
    const std::string copy = dir.file("COPY.DAT");
    WriteTestDataFile(copy, 3, 3, 4, [](int, TraceHeader&, float*) {});
    bool failed = true;
    AssignShotGeometryFile(failed, copy, output(), true, false);
    ASSERT_FALSE(failed);
    for (int i = 1; i <= 3; ++i) {
        const TraceHeader h = ReadTestTrace(copy, i);
        EXPECT_EQ(double(h.Distance), 1.5 * i);
        EXPECT_EQ(double(h.ShotX), i);
        EXPECT_EQ(double(h.ShotY), 2 * i);
        EXPECT_EQ(double(h.ShotZ), -i);
        EXPECT_EQ(double(h.ReceiverX), 10 * i);
        EXPECT_EQ(double(h.ReceiverY), 20 * i);
        EXPECT_EQ(double(h.ReceiverZ), 0.25);
    }
}

TEST_F(AsciiExportTest, SeveralFilesIntoOneOutputStartTheirPositionsAgain)
{
    const std::string a = dir.file("A.DAT"), b = dir.file("B.DAT");
    writeTraces(a, 2);
    writeTraces(b, 3);
    AsciiExportSettings s;
    s.places[1] = 1;
    s.columnCount = 1;
    AsciiExportOutput out;
    ASSERT_TRUE(SaveTraceHeaderCoordinates(true, false, out, a, output(), s));
    // Nothing is in place before the output is complete.
    EXPECT_FALSE(std::filesystem::exists(output()));
    ASSERT_TRUE(SaveTraceHeaderCoordinates(false, true, out, b, output(), s));
    EXPECT_EQ(FileText(output()), "     1\r\n     2\r\n     1\r\n     2\r\n     3\r\n");
}

TEST_F(AsciiExportTest, AMissingDataFileWritesNothing)
{
    AsciiExportSettings s;
    AsciiExportOutput out;
    EXPECT_FALSE(SaveTraceHeaderCoordinates(true, true, out, dir.file("NONE.DAT"), output(), s));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(AsciiExportTest, AnOutputThatCannotBeCreatedIsReported)
{
    writeTraces(data, 1);
    AsciiExportSettings s;
    AsciiExportOutput out;
    const std::string name = dir.file("MISSING/OUT.TXT");
    EXPECT_FALSE(SaveTraceHeaderCoordinates(true, true, out, data, name, s));
    EXPECT_TRUE(out.creationFailed());
    // The message gives the system's reason.
    EXPECT_EQ(WithoutWorkNameTails(messages()), std::vector<std::string>{"error during opening outputdatafile " + name +
                                                                         " - creating " + name +
                                                                         ".~new: No such file or directory"});
}

// No file name typed: the output would be the ASCII folder itself. The message names the
// folder and asks for a name, and nothing is written into it.
TEST_F(AsciiExportTest, AnOutputWithoutAFileNameAsksForOne)
{
    writeTraces(data, 1);
    AsciiExportSettings s;
    std::filesystem::create_directories(dir.file("ASCII"));
    for (const std::string& name : {dir.file("ASCII") + "/", dir.file("ASCII")}) {
        SCOPED_TRACE(name);
        Dialogs().reset();
        AsciiExportOutput out;
        EXPECT_FALSE(SaveTraceHeaderCoordinates(true, true, out, data, name, s));
        EXPECT_TRUE(out.creationFailed());
        EXPECT_EQ(messages(), std::vector<std::string>{"no file name for the output in " + name +
                                                       " - enter the name of the output file"});
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("ASCII")));
    }
}

TEST_F(AsciiExportTest, AStoredLayoutReloadsIdentically)
{
    AsciiColumnPlaces places{};
    places[2] = 1, places[14] = 2, places[1] = 3;
    StoreAsciiExportLayout(2, places);
    const std::string text = FileText(TraceHeaderAsciiFormatFile());
    EXPECT_EQ(text.substr(0, 78), "2\r\n 3.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n"
                                  " 0.00000000000000E+0000\r\n");
    int separator = -1;
    AsciiColumnPlaces back{};
    ASSERT_TRUE(LoadAsciiExportLayout(separator, back));
    EXPECT_EQ(separator, 2);
    EXPECT_EQ(back, places);
    std::filesystem::remove(TraceHeaderAsciiFormatFile());
    EXPECT_FALSE(LoadAsciiExportLayout(separator, back));
}

// A number beyond the whole numbers of an index or a place: no layout, nothing changed.
TEST_F(AsciiExportTest, ALayoutWithANumberBeyondTheWholeNumbersIsNotLoaded)
{
    ASSERT_TRUE(EnsureUserConfigFolder());
    for (const char* bad : {"3e10", "-2147483649", "22222222222222222222222222"}) {
        std::string text = "1\r\n" + std::string(bad) + "\r\n";
        for (int k = 2; k <= AsciiExportColumns; ++k) text += std::to_string(k) + "\r\n";
        std::ofstream(TraceHeaderAsciiFormatFile(), std::ios::binary) << text;
        int separator = -1;
        AsciiColumnPlaces back{};
        EXPECT_FALSE(LoadAsciiExportLayout(separator, back)) << bad;
        EXPECT_EQ(separator, -1) << bad;
        EXPECT_EQ(back, AsciiColumnPlaces{}) << bad;
    }
    std::filesystem::remove(TraceHeaderAsciiFormatFile());
}

} // namespace
