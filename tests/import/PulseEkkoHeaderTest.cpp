// The PulseEkko ".HD" text header: both line layouts, the sample limit, time zero, the step
// and coordinate options, the free text as comment lines, and the sample recording.

#include "support/TestPaths.h"
#include "ImportTestSupport.h"

#include "base/TextNumbers.h"
#include "import/headers/PulseEkkoHeader.h"

namespace {

// Entry values are held as text, not numbers, so that a test can put in something unparsable such
// as "abc". The defaults agree with each other: a window of 100 over 500 points gives a time step
// of 0.2, and time zero at point 12 then gives a start time of -12 * 0.2 = -2.4.
struct HdValues {
    std::string samples = "500", timeZero = "12", window = "100", start = "0.5", final = "10.5",
                step = "0.05", frequency = "250.00", separation = "0.5000";
};

// An .HD text: free lines, then the entries, with a blank line after each in the blank layout.
std::string HdText(const std::vector<std::string>& freeLines, bool blankLayout, const HdValues& v)
{
    std::vector<std::string> lines = freeLines;
    auto entry = [&](const std::string& label, const std::string& value) {
        std::string padded = label;
        // Pads each label so that every "=" stands in column 20 and the value starts in column 22.
        // A label longer than 19 characters would be cut here.
        padded.resize(19, ' ');
        lines.push_back(padded + "= " + value + " ");
        if (blankLayout) lines.push_back("");
    };
    entry("NUMBER OF TRACES", "10");
    entry("NUMBER OF PTS/TRC", v.samples);
    entry("TIMEZERO AT POINT", v.timeZero);
    entry("TOTAL TIME WINDOW", v.window);
    entry("STARTING POSITION", v.start);
    entry("FINAL POSITION", v.final);
    entry("STEP SIZE USED", v.step);
    entry("POSITION UNITS", "m");
    entry("NOMINAL FREQUENCY", v.frequency);
    entry("ANTENNA SEPARATION", v.separation);
    entry("PULSER VOLTAGE (V)", "400");
    return CrLfLines(lines);
}

// The reader leaves its results in global state and its messages in the dialogs, so a test calls
// read() and then checks the globals. State carries over between two reads in one test unless it
// is reset.
class PulseEkkoHeaderTest : public ImportStateTest {
protected:
    int read(const std::string& text, bool startTime, bool coordinates, bool increment)
    {
        std::istringstream in(text);
        // Starts at -1 so that a count the reader never set can be told from a count of 0.
        int samples = -1;
        ReadPulseEkkoHeader(in, samples, startTime, coordinates, increment, "LINE.HD");
        return samples;
    }
};

TEST_F(PulseEkkoHeaderTest, ReadsBothLayoutsTheSampleLimitAndTimeZero)
{
    HdValues manySamples;
    // Points and window grow together, 14000 / 70000 = 0.2, so the row expects the time step of
    // the full count, not 14000 / 65000.
    manySamples.samples = "70000";
    manySamples.window = "14000";
    // samples is the count as the header states it, samplesPerTrace the one kept after the limit
    // of 65000; they differ only in the last row.
    struct Case {
        const char* name;
        std::string text;
        bool readStartTime;
        int samples;
        int samplesPerTrace;
        float timeIncrement;
        double startTime;
    } cases[] = {
        {"compact, count on line 4", HdText({"a", "b", "c"}, false, {}), true, 500, 500, 0.2f, -2.4},
        {"blank lines, count on line 7", HdText({"a", "", "b", "", "c", ""}, true, {}), true, 500, 500, 0.2f, -2.4},
        {"start time not read", HdText({"a", "b", "c"}, false, {}), false, 500, 500, 0.2f, 0.0},
        {"70000 samples limited", HdText({"a", "b", "c"}, false, manySamples), false, 70000, 65000, 0.2f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a row could pass on values left by the row before, as most rows expect the
        // same numbers.
        resetAll();
        EXPECT_EQ(read(c.text, c.readStartTime, false, true), c.samples);
        EXPECT_EQ(NumberOfTraces, 10);
        EXPECT_EQ(SamplesPerTrace, c.samplesPerTrace);
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        // The range follows the samples kept: for the limited row 65000 * 0.2 = 13000, not the
        // 14000 of the header.
        EXPECT_FLOAT_EQ(TimeRange, c.samplesPerTrace * c.timeIncrement);
        EXPECT_NEAR(StartTime, c.startTime, 1e-6);
        EXPECT_FLOAT_EQ(TraceIncrement, 0.05f);
        EXPECT_FLOAT_EQ(NominalFrequency, 250.0f);
        EXPECT_FLOAT_EQ(ShotReceiverDistance, 0.5f);
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(PulseEkkoHeaderTest, FreeTextBecomesCommentLinesOfTwentyCharacters)
{
    const std::string first = "Data Collected with pE PRO";   // 26 characters
    read(HdText({first, "2017-04-11", "x"}, false, {}), false, false, true);
    EXPECT_EQ(CommentLines[1], "Data Collected with ");
    // The 26 characters split into 20 and 6; a space follows the end of each free line, so shorter
    // pieces end in one.
    EXPECT_EQ(CommentLines[2], "pE PRO ");
    EXPECT_EQ(CommentLines[3], "2017-04-11 ");
    EXPECT_EQ(CommentLines[4], "x ");
    EXPECT_EQ(CommentLines[5], "");

    // More than twelve lines of text: the rest is dropped.
    read(HdText({std::string(300, 'q'), "b", "c"}, false, {}), false, false, true);
    // 300 characters would fill 15 comment lines; the first 12 are kept, and "b" and "c" no longer
    // find room.
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(CommentLines[i], std::string(20, 'q')) << i;
    EXPECT_EQ(CommentLines[13], "");
}

TEST_F(PulseEkkoHeaderTest, StepAndCoordinateOptions)
{
    HdValues backwards;
    backwards.step = "-0.05";
    const std::string text = HdText({"a", "b", "c"}, false, backwards);

    // Start below end contradicts the negative step: the step is stored as 0.05 without its sign,
    // and a warning is given.
    ProfileDirection = "X";
    XStart = 0.0;
    XEnd = 10.0;
    read(text, false, false, true);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.05f);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "traceincrement in Pulseekko-data < 0 but entered startcoordinate smaller "
                             "endcoordinate - file will not be flipped");
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);

    // Coordinates: the profile-direction axis takes start and final position; the step is
    // left to the driver.
    Dialogs().reset();
    // The axis letter is accepted in lower case here. The step is still negative and its option
    // still on, yet the coordinates take precedence: no warning, and the 0.05 of the previous read
    // becomes 0.
    ProfileDirection = "y";
    read(text, false, true, true);
    EXPECT_DOUBLE_EQ(YStart, 0.5);
    EXPECT_DOUBLE_EQ(YEnd, 10.5);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);
    EXPECT_TRUE(messages().empty());

    // Neither option: no step.
    read(text, false, false, false);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);
}

TEST_F(PulseEkkoHeaderTest, MissingTraceCountLineAndOddValues)
{
    // No trace-count line: the Part's message when an option is on, nothing read.
    TraceIncrement = 3.0f;
    // The 3.0 set beforehand shows that the reader clears the step even when it finds no entries.
    read(CrLfLines({"only", "free", "text"}), true, false, false);
    EXPECT_EQ(messages(), std::vector<std::string>{"error during reading ASCII-file header - coordinates could not be read"});
    EXPECT_FLOAT_EQ(TraceIncrement, 0.0f);
    EXPECT_EQ(SamplesPerTrace, 0);

    // A descriptive value that is no number is reported and read as 0; the rest is read.
    Dialogs().reset();
    HdValues odd;
    odd.frequency = "abc";
    read(HdText({"a", "b", "c"}, false, odd), false, false, true);
    EXPECT_TRUE(messages().empty());
    EXPECT_FLOAT_EQ(NominalFrequency, 0.0f);
    EXPECT_FLOAT_EQ(ShotReceiverDistance, 0.5f);
    // The bad number goes to the notes only; no dialog message appears.
    EXPECT_TRUE(HasNoteContaining("LINE.HD: nominal frequency 'abc' is no number"));

    // A negative sample count never wraps into a large one.
    HdValues negative;
    negative.samples = "-5";
    // The caller gets the stated -5 back, while the stored count and time step stay 0 instead of
    // becoming 100 / -5 = -20.
    EXPECT_EQ(read(HdText({"a", "b", "c"}, false, negative), false, false, true), -5);
    EXPECT_EQ(SamplesPerTrace, 0);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.0f);
}

TEST_F(PulseEkkoHeaderTest, SampleRecordingGivesItsStatedValues)
{
    // Binary mode hands the reader the line ends exactly as they are stored.
    std::ifstream in(QUODAX_SAMPLES_DIR + "/dt1/XLINE00.HD", std::ios::binary);
    ASSERT_TRUE(in);
    int samples = 0;
    ReadPulseEkkoHeader(in, samples, true, false, true, "XLINE00.HD");
    EXPECT_EQ(NumberOfTraces, 164);
    EXPECT_EQ(samples, 1900);
    EXPECT_EQ(SamplesPerTrace, 1900);
    EXPECT_NEAR(TimeRange, 760.0f, 1e-3);
    EXPECT_NEAR(TimeIncrement, 0.4f, 1e-6);
    // Time zero may lie between points: 34.07 * 0.4 = 13.628, and cutting it to 34 would give
    // 13.6, outside the tolerance.
    EXPECT_NEAR(StartTime, -34.07 * 0.4, 1e-4);
    EXPECT_FLOAT_EQ(ShotReceiverDistance, 0.75f);
    EXPECT_FLOAT_EQ(NominalFrequency, 100.0f);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.1f);
    EXPECT_EQ(CommentLines[1], "1234 ");
    EXPECT_TRUE(messages().empty());
}

} // namespace
