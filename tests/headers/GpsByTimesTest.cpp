// GPS positions by acquisition time: brackets between fixes, extrapolation at both ends, the
// deviation test and its repair, the evenly spread mode and files without fixes.

#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"

#include <fstream>

namespace {

class GpsByTimesTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        gps = dir.file("LINE.txt");
    }
    void times(const std::vector<double>& u)
    {
        WriteTestDataFile(data, 3, static_cast<int>(u.size()), 4, [&](int i, TraceHeader& h, float*) {
            h.TimeCollect = u[std::size_t(i - 1)];
            h.ShotZ = 7;
        });
    }
    void write(const std::string& text) { std::ofstream(gps, std::ios::binary) << text; }
    void run(int format, bool linear, bool deviation)
    {
        bool failed = true;
        AssignGpsByTimes(failed, data, gps, true, true, false, format, linear, false, false, deviation, 0);
        EXPECT_FALSE(failed);
    }
    double x(int i) { return ReadTestTrace(data, i).ReceiverX; }
    std::string gps;
};

// ASCII1 lines: x y z date time.
const char* const TwoFixes = "1000 2000 50 01.01.20 00:01:40\r\n1010 2000 60 01.01.20 00:01:50\r\n";

TEST_F(GpsByTimesTest, TimesBetweenBeforeAndAfterTheFixes)
{
    times({95, 100, 105, 115});
    write(TwoFixes);
    run(1, true, false);
    const double expected[4] = {995, 1000, 1005, 1015};
    for (int i = 1; i <= 4; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        EXPECT_NEAR(h.ReceiverX, expected[i - 1], 1e-9) << i;
        EXPECT_NEAR(h.ShotX, expected[i - 1], 1e-9) << i;
        EXPECT_NEAR(h.CMPY, 2000, 1e-9) << i;
        EXPECT_NEAR(h.ReceiverZ, expected[i - 1] - 950, 1e-9) << i;
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(IgnoreTimeCollectChecked) << "the option is put back";
}

TEST_F(GpsByTimesTest, DeviatingAndZeroTimesAreBlankedAndFilled)
{
    // Fixes at 100, 110, 120 s; trace 3 lies 4 s after its lower fix, trace 4 has no time.
    times({100, 101, 104, 0, 110});
    write("0 5 0 x 00:01:40\r\n10 5 0 x 00:01:50\r\n20 5 0 x 00:02:00\r\n");
    run(1, true, true);
    // Traces 1, 2 and 5 keep their positions 0, 1, 10; trace 3 and 4 on the line between 2 and 5.
    const double expected[5] = {0, 1, 4, 7, 10};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(x(i), expected[i - 1], 1e-9) << i;
    EXPECT_NEAR(ReadTestTrace(data, 3).TimeCollect, 104, 1e-12) << "mode 11 keeps the times";
}

TEST_F(GpsByTimesTest, TimesOutsideTheLogAreExtrapolatedWithAWarning)
{
    times({200, 210});
    write(TwoFixes);
    run(1, true, false);
    EXPECT_NEAR(x(1), 1100, 1e-9);
    EXPECT_NEAR(x(2), 1110, 1e-9);
    EXPECT_EQ(messages(), std::vector<std::string>{"gps times did not fit in with the Zozozor traceheader times - "
                                                   "pure extrapolation has been done - please check, maybe the "
                                                   "wrong gps-file has been loaded"});
}

TEST_F(GpsByTimesTest, TimesRunningBackwardsFindTheirOwnSegment)
{
    // Fixes at 10, 20, 30, 40 s round three sides of a square: (0, 0), (100, 0), (100, 100),
    // (0, 100). The traces at 5 s and 45 s lie before the first and after the last fix; then
    // the times run back to 15 s (halfway along the first side) and on to 35 s (the third).
    times({5, 45, 15, 35});
    write("0 0 0 x 00:00:10\r\n100 0 0 x 00:00:20\r\n100 100 0 x 00:00:30\r\n0 100 0 x 00:00:40\r\n");
    run(1, true, false);
    const double expected[4][2] = {{-50, 0}, {-50, 100}, {50, 0}, {50, 100}};
    for (int i = 1; i <= 4; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        EXPECT_NEAR(h.ShotX, expected[i - 1][0], 1e-9) << i;
        EXPECT_NEAR(h.ShotY, expected[i - 1][1], 1e-9) << i;
    }
}

TEST_F(GpsByTimesTest, EqualTimesSpreadTheTracesOverTheLog)
{
    ScansPerSecond = 3;
    times({5, 5, 5, 5});
    write(TwoFixes);
    run(1, true, false);
    // Step 10 s / 4 traces: the traces at 0, 2.5, 5 and 7.5 s of the log.
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(x(i), 1000 + 2.5 * (i - 1), 1e-4) << i;
    EXPECT_EQ(messages(), std::vector<std::string>{"acquired scans/s: 3 / calc. scans/s: 0.40"});
}

TEST_F(GpsByTimesTest, NmeaFixesAndFilesWithoutFixes)
{
    times({45296, 45297});
    // GGA with altitude, RMC with elevation 0.
    write("$GPGGA,123456,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
          "$GPRMC,123458,A,4807.098,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    run(0, true, false);
    const TraceHeader h1 = ReadTestTrace(data, 1), h2 = ReadTestTrace(data, 2);
    EXPECT_NEAR(h1.ShotX, 48.1173, 1e-9);
    EXPECT_NEAR(h1.ShotZ, 545.4, 1e-9);
    EXPECT_NEAR(h2.ShotX, 48 + 7.068 / 60, 1e-9);
    EXPECT_NEAR(h2.ShotZ, 272.7, 1e-9) << "halfway to the RMC fix at elevation 0";

    Dialogs().reset();
    write("$GPGLL,4807.098,S,01131.600,W,225444,A*1D\r\n$GPVTG,x\r\n$GPGSA,y\r\n");
    const auto bytes = FileBytes(data);
    bool failed = false;
    AssignGpsByTimes(failed, data, gps, true, true, false, 0, true, false, false, false, 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(data), bytes);
    EXPECT_EQ(messages().size(), 1u);
}

} // namespace
