// MALA ".RAD" headers in both layouts, the antenna frequency rules, the comment, the
// coordinate options, the ".RHD" grid header, and the sample recording.

#include "support/TestPaths.h"
#include "ImportTestSupport.h"

#include "import/headers/MalaHeaders.h"

namespace {

// A key-colon ".RAD" header of 26 lines with the given values on their lines.
std::string RadText(std::map<int, std::string> values)
{
    // The keys carry no meaning, so only a reader that goes by line number can find the values.
    // Lines without a given value hold "0". The map is taken by value because operator[] needs one
    // that isn't const.
    std::vector<std::string> lines;
    for (int n = 1; n <= 26; ++n) lines.push_back("KEY" + std::to_string(n) + ":" + (values.count(n) ? values[n] : "0"));
    return CrLfLines(lines);
}

class MalaHeadersTest : public ImportStateTest {
protected:
    void read(const std::string& text, bool coordinates = false, bool increment = true)
    {
        std::istringstream in(text);
        // Neither -1 is a result the tests expect, so an output that the reader leaves unset shows
        // up.
        samples = -1;
        traceCount = -1;
        ReadMalaRadHeader(in, samples, traceCount, coordinates, increment, "LINE.RAD");
    }
    int samples = 0;
    int traceCount = 0;
};

TEST_F(MalaHeadersTest, ReadsValuesByLineNumber)
{
    struct Case {
        const char* name;
        std::map<int, std::string> lines;
        int samples;
        std::uint16_t samplesPerTrace;
        float timeIncrement;
        float frequency;
    } cases[] = {
        {"1000 MHz sampling, 250 MHz antenna", {{1, "512"}, {2, "1000"}, {15, "250 MHz"}}, 512, 512, 1.0f, 250.0f},
        {"antenna word no number: word after the first blank",
         {{1, "512"}, {2, "1000"}, {15, "RAMAC/GPR 250 MHz"}}, 512, 512, 1.0f, 250.0f},
        {"antenna in GHz", {{1, "512"}, {2, "1000"}, {15, "1.2"}}, 512, 512, 1.0f, 1200.0f},
        {"antenna with a decimal comma", {{1, "512"}, {2, "1000"}, {15, "0,8"}}, 512, 512, 1.0f, 800.0f},
        {"antenna name led by its frequency", {{1, "512"}, {2, "1000"}, {15, "800_shielded_x"}}, 512, 512, 1.0f, 800.0f},
        {"unit joined to the number", {{1, "512"}, {2, "1000"}, {15, "250MHz shielded"}}, 512, 512, 1.0f, 250.0f},
        {"joined GHz after the first blank", {{1, "512"}, {2, "1000"}, {15, "RAMAC 1,6GHz"}}, 512, 512, 1.0f, 1600.0f},
        {"frequency 0", {{1, "100"}, {2, "0"}, {15, "500"}}, 100, 100, 0.0f, 500.0f},
        {"70000 samples", {{1, "70000"}, {2, "2000"}, {15, "500"}}, 70000, 65000, 0.5f, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader writes to program-wide variables, so values of the case before could hide one
        // that is not set.
        resetAll();
        auto lines = c.lines;
        lines[11] = "0.05";
        lines[17] = "0.18";
        lines[23] = "120";
        lines[24] = "59.5";
        lines[26] = "0.5";
        read(RadText(lines));
        EXPECT_EQ(samples, c.samples);
        // In this layout the trace count goes to NumberOfTraces and the output argument becomes 0;
        // the comma layout returns its count through the argument.
        EXPECT_EQ(traceCount, 0);
        EXPECT_EQ(SamplesPerTrace, c.samplesPerTrace);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        // The range uses the capped count: 65000 * 0.5 = 32500 for the case with 70000 samples.
        EXPECT_FLOAT_EQ(TimeRange, c.samplesPerTrace * c.timeIncrement);
        EXPECT_FLOAT_EQ(NominalFrequency, c.frequency);
        EXPECT_FLOAT_EQ(TraceIncrement, 0.05f);
        EXPECT_FLOAT_EQ(ShotReceiverDistance, 0.18f);
        EXPECT_EQ(NumberOfTraces, 120);
        EXPECT_DOUBLE_EQ(StartTime, 0.0);
    }
}

TEST_F(MalaHeadersTest, CommentCoordinatesAndCommaLayout)
{
    // The comment is cut into pieces of 20 characters from CommentLines[1] on: 20 + 20 + 3.
    const std::string comment = "Profile across the old riverbed, north part"; // 43 characters
    ProfileDirection = "X";
    read(RadText({{18, comment}, {24, "59.5"}, {26, "0.5"}, {11, "0.05"}}), true);
    EXPECT_EQ(CommentLines[1], comment.substr(0, 20));
    EXPECT_EQ(CommentLines[2], comment.substr(20, 20));
    EXPECT_EQ(CommentLines[3], comment.substr(40));
    EXPECT_DOUBLE_EQ(XStart, 0.5);
    EXPECT_DOUBLE_EQ(XEnd, 59.5);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);

    // Neither coordinates nor increment: the increment is not taken.
    read(RadText({{11, "0.05"}}), false, false);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);

    // Comma layout: line 1 frequency, 6 samples, 9 start time, 29 trace count.
    std::vector<std::string> lines(29, "0, x");
    // In this layout the value stands before the comma, and lines[i] is header line i + 1. 2000
    // MHz gives 1000 / 2000 = 0.5.
    lines[0] = "2000, MHz";
    // Blanks inside the number are skipped, so " 1 024 " reads as 1024.
    lines[5] = " 1 024 , samples";
    lines[8] = "-3.5,start";
    lines[28] = "77,traces";
    read(CrLfLines(lines));
    EXPECT_EQ(samples, 1024);
    EXPECT_EQ(SamplesPerTrace, 1024);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
    EXPECT_DOUBLE_EQ(StartTime, -3.5);
    EXPECT_EQ(traceCount, 77);
}

TEST_F(MalaHeadersTest, OddValuesAreNotedAndDefaulted)
{
    read(RadText({{1, "-12"}, {2, "fast"}, {15, "shielded"}, {23, "-4"}}));
    // The caller gets the raw -12, while the shared SamplesPerTrace is set to 0.
    EXPECT_EQ(samples, -12);
    EXPECT_EQ(SamplesPerTrace, 0);
    // "fast" counts as frequency 0, which again gives increment 0.
    EXPECT_FLOAT_EQ(TimeIncrement, 0.0f);
    EXPECT_FLOAT_EQ(NominalFrequency, 0.0f);
    EXPECT_EQ(NumberOfTraces, 0);
    EXPECT_TRUE(HasNoteContaining("LINE.RAD: samples -12 - set to 0"));
    EXPECT_TRUE(HasNoteContaining("LINE.RAD: line 2: 'fast' is no number"));
    EXPECT_TRUE(HasNoteContaining("LINE.RAD: antenna 'shielded' gives no frequency"));
    EXPECT_TRUE(HasNoteContaining("LINE.RAD: line 23: count -4 - set to 0"));
    // Odd values end up as header notes only; no dialog interrupts the import.
    EXPECT_TRUE(messages().empty());
}

TEST_F(MalaHeadersTest, GridHeaderLines)
{
    std::istringstream in(CrLfLines({"GRID:1", "A:7", "B:1.5", "C:2.5", "TRACE DISTANCE:0.05", "LINE DISTANCE:0.5",
                                     "TRACES X:200", "TRACES Y:-3", "MORE:9"}));
    int line2 = 0, line7 = 0, line8 = 0;
    float line3 = 0, line4 = 0, line5 = 0, line6 = 0;
    ReadMalaRhdHeader(in, line2, line7, line8, line3, line4, line5, line6, "LINE.RHD");
    EXPECT_EQ(line2, 7);
    EXPECT_FLOAT_EQ(line3, 1.5f);
    EXPECT_FLOAT_EQ(line4, 2.5f);
    EXPECT_FLOAT_EQ(line5, 0.05f);
    EXPECT_FLOAT_EQ(line6, 0.5f);
    EXPECT_EQ(line7, 200);
    // A negative count becomes 0 and is noted. The ninth line of the header is extra and changes
    // nothing.
    EXPECT_EQ(line8, 0);
    EXPECT_TRUE(HasNoteContaining("LINE.RHD: line 8: count -3"));
}

TEST_F(MalaHeadersTest, SampleRecordingGivesItsSamplesAndSamplingTimeWindow)
{
    std::ifstream in(QUODAX_SAMPLES_DIR + "/rd3/ten_col.rad", std::ios::binary);
    // ASSERT ends the test here if the sample can't be opened; the checks below would only repeat
    // that failure.
    ASSERT_TRUE(in);
    int samples = 0, traces = 0;
    ReadMalaRadHeader(in, samples, traces, false, true, "ten_col.rad");
    EXPECT_EQ(samples, 512);
    EXPECT_EQ(SamplesPerTrace, 512);
    // The time window follows from SAMPLES and the sampling FREQUENCY (MHz) of lines 1 and 2:
    // 512 / 2426.187744 MHz. (The file's TIMEWINDOW line, not read by line number, says 422.06.)
    EXPECT_NEAR(TimeIncrement, 1000.0 / 2426.187744, 1e-6);
    // About 211.03. The tolerance is wider than for the increment because the float's rounding
    // error is multiplied by 512.
    EXPECT_NEAR(TimeRange, 512 * 1000.0 / 2426.187744, 1e-3);
    EXPECT_EQ(NumberOfTraces, 10);
    EXPECT_FLOAT_EQ(ShotReceiverDistance, 0.18f);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);
    // "ANTENNAS:500_shielded_egrip": a 500 MHz shielded antenna.
    EXPECT_FLOAT_EQ(NominalFrequency, 500.0f);
    // The leading digits of the antenna name are enough for a frequency, so no note is made.
    EXPECT_FALSE(HasNoteContaining("antenna"));
}

} // namespace
