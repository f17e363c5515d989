// The import report as a list and as a saved text, and the baseline correction of the MALA
// formats from a baseline file.

#include "DataImportTestSupport.h"

#include "import/ImportReportList.h"

#include <filesystem>
#include <sstream>

namespace {

// A line too wide for the list is broken at blanks into pieces that fit (6 characters here),
// keeping its indentation on the first; a word wider than the list is broken where it stops
// fitting.
TEST(ImportReportList, LinesTooWideForTheListBreakAtBlanks)
{
    TempDir dir;
    std::ofstream(dir.file("IMPORT.REP"), std::ios::binary)
        << "short   \r\nabcdefghi\r\n\r\nabcdefgh\nab cd efgh ij\n  x yyyyyyyy\nab    cd\n";
    const auto tooWide = [](const std::string& line) { return line.size() > 6; };
    EXPECT_EQ(ImportReportListItems(dir.file("IMPORT.REP"), tooWide),
              (std::vector<std::string>{"short", "abcdef", "ghi", "", "abcdef", "gh", "ab cd", "efgh", "ij", "  x",
                                        "yyyyyy", "yy", "ab", "cd"}));
    EXPECT_TRUE(ImportReportListItems(dir.file("NONE.REP"), tooWide).empty());
}

TEST(ImportReportList, TheSavedReportCarriesTheDateOfTheSaving)
{
    TempDir dir;
    std::ofstream(dir.file("IMPORT.REP"), std::ios::binary) << "conversion of 1.1.2000\r\nline \xB5s\r\n";
    ASSERT_TRUE(SaveImportReportCopy(dir.file("IMPORT.REP"), dir.file("out/copy.txt"), "2.3.2024 10:11"));
    std::ifstream copy(dir.file("out/copy.txt"), std::ios::binary);
    std::stringstream bytes;
    bytes << copy.rdbuf();
    EXPECT_EQ(bytes.str(), "Report for digital converion from 2.3.2024 10:11\r\nline \xB5s\r\n");
    EXPECT_TRUE(Dialogs().texts().empty());

    // A copy that cannot be written is reported and leaves nothing behind.
    std::ofstream(dir.file("blocker"), std::ios::binary) << "a file, not a folder";
    EXPECT_FALSE(SaveImportReportCopy(dir.file("IMPORT.REP"), dir.file("blocker/copy.txt"), "now"));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during writing report file " + dir.file("blocker/copy.txt")});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
}

TEST(ImportReportList, TheTrailingValueOfALine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"number of profiles: 12", "12"},     {"offset = -1.5E+3 ", "-1.5E+3"}, {"angle:90", "90"},
        {"name LINE1", "E1"},                  {"no value here", "e"},           {"", ""},
        {"value\t 4 5", "45"},                 {"x:  ", ""},
    };
    for (const auto& [line, value] : cases) EXPECT_EQ(ExtractTrailingValue(line), value) << line;
}

std::string BaselineFile(const std::vector<std::string>& body)
{
    std::string text;
    for (int i = 1; i <= 7; ++i) text += "header " + std::to_string(i) + "\r\n";
    for (const std::string& line : body) text += line + "\r\n";
    return text;
}

TEST(ImportReportList, BaselineFilesAreReadInBlocks)
{
    // Two entries, then a second block of one entry.
    std::istringstream file(BaselineFile({"profiles: 2", "LINE1", "offset: 10", "angle: 0", "-", "LINE2",
                                          "offset: 20.5", "angle: 180", "-", "a", "b", "c", "d", "e", "profiles: 3",
                                          "LINE3", "offset: -4", "angle: 5", "-"}));
    const std::vector<BaselineEntry> entries = ReadBaselineEntries(file, ".rd3", 7.0f);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "LINE1.rd3");
    EXPECT_FLOAT_EQ(entries[1].offset, 20.5f);
    EXPECT_FLOAT_EQ(entries[1].angle, 180.0f);
    EXPECT_EQ(entries[2].name, "LINE3.rd3");
    EXPECT_FLOAT_EQ(entries[2].offset, -4.0f);

    // An offset line without a value ends the file with that entry at offset 0; its angle is
    // the baseline position.
    std::istringstream cut(BaselineFile({"profiles: 5", "LINE1", "offset: 10", "angle: 3", "-", "LINE2", "offset:",
                                         "angle: 4", "-", "LINE3"}));
    const std::vector<BaselineEntry> two = ReadBaselineEntries(cut, ".rd7", 7.0f);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].name, "LINE2.rd7");
    EXPECT_FLOAT_EQ(two[1].offset, 0.0f);
    EXPECT_FLOAT_EQ(two[1].angle, 7.0f);

    // Shorter than its header: no entries. A count line without value: block of 0.
    std::istringstream shortFile("1\r\n2\r\n");
    EXPECT_TRUE(ReadBaselineEntries(shortFile, ".rd3", 0.0f).empty());
    std::istringstream noCount(BaselineFile({"profiles:", "LINE1", "offset: 1", "angle: 0", "-"}));
    EXPECT_TRUE(ReadBaselineEntries(noCount, ".rd3", 0.0f).empty());

    // Names are kept within 80 characters.
    std::istringstream longName(BaselineFile({"1", std::string(90, 'N'), "1", "0", "-"}));
    EXPECT_EQ(ReadBaselineEntries(longName, ".rd3", 0.0f).at(0).name, std::string(80, 'N'));
}

TEST_F(DataImportTest, BaselineEntriesAreMatchedWithTheInputsAndTheMeandering)
{
    ChosenInputFileNames = {"LINE1.RD3", "LINE2.RD3", "LINE3.RD3", "LINE4.RD3"};
    ChosenInputFileCount = 4;
    const auto entries = [](float angle2) {
        return std::vector<BaselineEntry>{{"line1.rd3", 1.0f, 0.0f}, {"line2.rd3", 2.0f, angle2},
                                          {"line3.rd3", 3.0f, 0.0f}, {"line4.rd3", 4.0f, angle2},
                                          {"line4.rd3", 4.5f, angle2}};
    };

    // Forward profile: files 2 and 4 run the other way; a later entry overrides an earlier one.
    ProfileDirection = "X";
    XStart = 0.0;
    XEnd = 10.0;
    BaselineCorrection forward;
    forward.entries = entries(180.0f);
    MatchBaselineEntries(forward, true);
    EXPECT_FALSE(forward.failed);
    EXPECT_EQ(forward.flipped, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(forward.offsets, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.5f}));
    EXPECT_TRUE(Dialogs().texts().empty());

    // Backward profile: files 1 and 3; their direction (0) disagrees with the reference of
    // the first file's entry... which is their own, so no conflict.
    XStart = 10.0;
    XEnd = 0.0;
    BaselineCorrection backward;
    backward.entries = entries(180.0f);
    MatchBaselineEntries(backward, true);
    EXPECT_EQ(backward.flipped, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_FALSE(backward.failed);

    // Forward, the flipped files' angles compared with the second entry's: a conflict asks.
    XStart = 0.0;
    XEnd = 10.0;
    BaselineCorrection conflict;
    conflict.entries = entries(180.0f);
    conflict.entries[3].angle = 45.0f; // LINE4 first entry: overridden, still compared
    Dialogs().queueAnswer(mbYes);
    MatchBaselineEntries(conflict, true);
    EXPECT_TRUE(conflict.failed);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"at least one angle within the baseline file does not "
                                                          "correspond to the meandering of the files - cancel "
                                                          "baseline correction?"});
    // Directions 350 and 10 degrees differ by 20 degrees.
    Dialogs().reset();
    BaselineCorrection wrap;
    wrap.entries = entries(350.0f);
    wrap.entries[3].angle = 10.0f;
    MatchBaselineEntries(wrap, true);
    EXPECT_FALSE(wrap.failed);
    EXPECT_TRUE(Dialogs().texts().empty());

    // A file without an entry: the question; No converts it with offset 0.
    BaselineCorrection partial;
    partial.entries = {{"LINE2.RD3", 2.0f, 0.0f}};
    Dialogs().queueAnswer(mbNo);
    MatchBaselineEntries(partial, false);
    EXPECT_FALSE(partial.failed);
    EXPECT_EQ(partial.offsets, (std::vector<float>{0.0f, 0.0f, 2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(partial.flipped, std::vector<bool>(5, false));
    EXPECT_EQ(Dialogs().texts().back(),
              "at least one choosen datafile not found within the obm baseline file - cancel baseline correction?");
    Dialogs().queueAnswer(mbCancel);
    MatchBaselineEntries(partial, false);
    EXPECT_TRUE(partial.failed);
}

TEST_F(DataImportTest, TheBaselineCorrectionAsksForItsFile)
{
    ChosenInputFileNames = {"LINE1.RD7"};
    ChosenInputFileCount = 1;
    ImportInputFormat = "MALA RD7";
    BaselinePosition = std::numeric_limits<double>::quiet_NaN();
    // Cancelled: no correction.
    BaselineCorrection none = ApplyBaselineCorrection(false);
    EXPECT_TRUE(none.failed);
    EXPECT_EQ(Dialogs().fileRequests().back().filter, "baseline datafile|*.obm");

    writeFile("base.obm", BaselineFile({"1", "LINE1", "offset 12.5", "angle 0", "-"}));
    BaselinePosition = 100.0;
    Dialogs().queueFileChoice({dir.file("base.obm")});
    BaselineCorrection result = ApplyBaselineCorrection(false);
    EXPECT_FALSE(result.failed);
    EXPECT_FLOAT_EQ(result.baselinePosition, 100.0f);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].name, "LINE1.rd7");
    EXPECT_FLOAT_EQ(result.offsets[1], 12.5f);

    // A file that cannot be opened: the warning; Cancel ends without correction.
    Dialogs().queueFileChoice({dir.file("missing.obm")});
    Dialogs().queueAnswer(mbCancel);
    EXPECT_TRUE(ApplyBaselineCorrection(false).failed);
    EXPECT_EQ(Dialogs().texts().back(), "error during assigning baselinefile " + dir.file("missing.obm"));
}

} // namespace
