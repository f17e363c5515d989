// Acquisition times from column files: channel selection, trace numbers counted from 0,
// clock times to seconds and the traces between the lines.

#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"

#include <fstream>

namespace {

class ColumnFileTimesTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        times = dir.file("INFO0001.txt");
    }
    void write(const std::string& text) { std::ofstream(times, std::ios::binary) << text; }
    double time(int trace) { return ReadTestTrace(data, trace).TimeCollect; }
    std::string times;
};

// An IDS line: channel, trace (from 0), five further columns, clock time hhmmss.ss.
std::string line(int channel, int trace, double clock)
{
    return std::to_string(channel) + "\t" + std::to_string(trace) + "\ta\tb\tc\td\te\t" + std::to_string(clock) + "\r\n";
}

TEST_F(ColumnFileTimesTest, ChannelLinesGiveSecondsOfTheDay)
{
    writeProfile(3);
    write("title\r\n" + line(1, 0, 100000) + line(2, 0, 123456.78) + line(2, 1, 123457.78) + line(1, 2, 100010) +
          line(2, 2, 123458.78));
    bool failed = true;
    AssignTraceTimesFromColumnFile(failed, data, times, 1, 2, 8, 10, 2, 1, true);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(messages().empty());
    // 12 h 34 min 56.78 s, then one second per trace.
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(time(i), 45296.78 + (i - 1), 1e-6) << i;
}

TEST_F(ColumnFileTimesTest, TracesWithoutALineAreInterpolated)
{
    writeProfile(10);
    write("title\r\n" + line(1, 2, 100003) + line(1, 6, 100007)); // traces 3 and 7: 3 s and 7 s after 10 h
    bool failed = true;
    AssignTraceTimesFromColumnFile(failed, data, times, 1, 2, 8, 10, 1, 1, true);
    ASSERT_FALSE(failed);
    for (int i = 1; i <= 10; ++i) EXPECT_NEAR(time(i), 36000.0 + i, 1e-6) << i;
}

TEST_F(ColumnFileTimesTest, OneLineGivesEveryTraceItsTimeAndNoneChangesNothing)
{
    writeProfile(4);
    write("title\r\n" + line(1, 1, 10) + "\r\n");
    bool failed = true;
    AssignTraceTimesFromColumnFile(failed, data, times, 1, 2, 8, 10, 1, 1, true);
    ASSERT_FALSE(failed);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(time(i), 10.0, 1e-9) << i;

    write("title\r\n" + line(3, 1, 20));
    const auto bytes = FileBytes(data);
    AssignTraceTimesFromColumnFile(failed, data, times, 1, 2, 8, 10, 1, 1, true);
    EXPECT_EQ(FileBytes(data), bytes);
    EXPECT_EQ(messages().size(), 1u);

    Dialogs().reset();
    AssignTraceTimesFromColumnFile(failed, data, dir.file("none.txt"), 1, 2, 8, 10, 1, 1, true);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"error during opening coordinate file " + dir.file("none.txt")});
}

TEST_F(ColumnFileTimesTest, AClockTimeBeyondAnyDayIsRefusedNamingTheFile)
{
    writeProfile(3);
    const auto bytes = FileBytes(data);
    const struct Case {
        const char* word;
        const char* shown;
    } cases[] = {{"1e42", "1e+42"}, {"-1e42", "-1e+42"}, {"1e13", "1e+13"}};
    for (const Case& c : cases) {
        write("title\r\n" + line(1, 0, 100000) + "1\t1\ta\tb\tc\td\te\t" + c.word + "\r\n");
        Dialogs().reset();
        bool failed = false;
        AssignTraceTimesFromColumnFile(failed, data, times, 1, 2, 8, 10, 1, 1, true);
        EXPECT_TRUE(failed) << c.word;
        EXPECT_EQ(messages(), std::vector<std::string>{"time value " + std::string(c.shown) + " in line 3 of " + times +
                                                       " is no clock time hhmmss.ss - no times assigned"})
            << c.word;
        EXPECT_EQ(FileBytes(data), bytes) << c.word;
    }
}

} // namespace
