// The trace-header table: loading the trace headers of a file, cells of numbers and kept
// texts, writing the table back (whole or not at all), and the file-header box of shot data.

#include "headers/TraceHeaderTable.h"

#include "HeadersTestSupport.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/WorkerThreads.h"
#include "platform/SystemWrites.h"

#include <filesystem>

namespace {

// Runs a trace-header table against small data files: a test writes a profile with known headers,
// loads it, changes cells, then checks the file written back or the file-header globals. Rows and
// traces count from 1, and the column count given to clear before load (9, 11 or 12 here) decides
// which fields the table carries. Later tests pass values between the rows and globals such as
// DataType, XStart, ShotPosition and TraceIncrement, so they set those before the call. After a
// refused save or header change they check that the old state survived.
class TraceHeaderTableTest : public HeadersTest {
protected:
    // A profile whose trace i has receiver x = rx[i - 1] (others from a simple rule).
    void writeReceivers(const std::vector<double>& rx, int format = 3)
    {
        // The lambda gets the trace number counted from 1, and samples are indexed from 1 too.
        // Sample k of trace i is 10i + k, so trace 3 holds 31 to 34 and a sample that strays into
        // another record shows at once.
        WriteTestDataFile(data, format, static_cast<int>(rx.size()), 4, [&](int i, TraceHeader& h, float* s) {
            h.Distance = 0.5 * i;
            h.ShotX = 100 + i;
            h.ShotY = 200 + i;
            h.ShotZ = -1;
            h.ReceiverX = rx[std::size_t(i - 1)];
            h.ReceiverY = 3;
            h.ReceiverZ = -2;
            h.TimeDelay = 0.25f;
            h.Gain = 2.0f;
            h.TimeCollect = 1000.0 + i;
            h.EnsembleNo = 7;
            h.CMPX = -99; // not the midpoint: a save makes it one
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    TraceHeaderTable load(int columns)
    {
        TraceHeaderTable t;
        // The column count has to be set before load; the rows then come from the file.
        t.clear(columns);
        bool allZero = true;
        // A plain EXPECT, because ASSERT macros return without a value and so do not compile in a
        // function that returns a table. After a failed load the calling test goes on with
        // whatever the table holds.
        EXPECT_TRUE(t.load(data, allZero));
        return t;
    }
};

TEST_F(TraceHeaderTableTest, LoadsOneRowPerTraceWithEveryShownField)
{
    writeReceivers({1, 2, 3});
    TraceHeaderTable t = load(11);
    ASSERT_EQ(t.rows(), 3);
    // Row 2 in column order: trace number 2, distance 0.5 x 2 = 1, shot 102, 202, -1, receiver 2,
    // 3, -2, delay 0.25, gain 2 and collect time 1000 + 2. A column added or moved in the table
    // shifts this list.
    const double row2[] = {2, 1.0, 102, 202, -1, 2, 3, -2, 0.25, 2, 1002};
    for (int c = 0; c <= 10; ++c) EXPECT_DOUBLE_EQ(t.value(2, c), row2[c]) << c;
    EXPECT_EQ(t.text(2, TableTraceColumn), "2");
    EXPECT_EQ(t.text(3, TableTimeCollectColumn), "1003");
    // Rows and columns outside the table are empty.
    EXPECT_EQ(t.text(4, 1), "");
    EXPECT_EQ(t.text(1, 11), "");
    // Row 0 is no row, although column 0 is a column.
    EXPECT_FALSE(t.holds(0, 1));
}

TEST_F(TraceHeaderTableTest, AFileOfManyReadBlocksLoadsTheSameOnOneThreadAndOnAll)
{
    // 30,000 traces of 4 samples: several blocks of the threaded pass; the file is then cut
    // inside its last block, in the middle of a record. Only trace 29,500 has a receiver off zero.
    const int traces = 30000;
    WriteTestDataFile(data, 3, traces, 4, [](int i, TraceHeader& h, float*) {
        h.Distance = 0.5 * i;
        h.ShotX = 1e6 + i;
        h.ShotY = -i;
        h.ReceiverX = i == 29500 ? 7.0 : 0.0;
        h.TimeCollect = 1000.0 + 0.001 * i;
    });
    const auto recordSize = static_cast<std::uintmax_t>(TraceRecordSize());
    const std::uintmax_t held = traces - 321;
    // 30,000 - 321 = 29,679 whole records stay, followed by half a record that must not become a
    // row. Trace 29,500 is among those kept, so the receivers are not all zero yet.
    std::filesystem::resize_file(data, held * recordSize + recordSize / 2);
    // 1 holds the load to one thread and 0 lifts that limit. The setting is global, and the load
    // after the loop still runs with the 0 of the last pass.
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        TraceHeaderTable t;
        t.clear(11);
        bool allZero = true;
        ASSERT_TRUE(t.load(data, allZero));
        ASSERT_EQ(t.rows(), static_cast<int>(held));
        EXPECT_FALSE(allZero);
        // Mismatches are counted instead of checked one by one, so a broken load reports one
        // number and not thousands of lines. Comparing doubles exactly works because both sides
        // evaluate the same expressions.
        int wrong = 0;
        for (int i = 1; i <= t.rows(); ++i)
            if (t.value(i, TableDistanceColumn) != 0.5 * i || t.value(i, TableShotXColumn) != 1e6 + i ||
                t.value(i, TableShotYColumn) != -i || t.value(i, TableReceiverXColumn) != (i == 29500 ? 7.0 : 0.0) ||
                t.value(i, TableTimeCollectColumn) != 1000.0 + 0.001 * i)
                ++wrong;
        EXPECT_EQ(wrong, 0);
    }
    // Without that receiver (cut before it) every receiver is zero.
    std::filesystem::resize_file(data, 29000 * recordSize);
    // Starts as false, the opposite of the expected result, so the true below must come from load.
    bool allZero = false;
    TraceHeaderTable t;
    t.clear(11);
    ASSERT_TRUE(t.load(data, allZero));
    EXPECT_EQ(t.rows(), 29000);
    EXPECT_TRUE(allZero);
}

TEST_F(TraceHeaderTableTest, CellsShowTwelveSignificantDigitsAndKeepTheNumberTyped)
{
    writeReceivers({1});
    TraceHeaderTable t = load(11);
    t.setValue(1, TableShotXColumn, 1.0 / 3.0);
    EXPECT_EQ(t.text(1, TableShotXColumn), "0.333333333333");
    // Twelve significant digits leave five decimals after the seven digits of 5432109, hence
    // 5432109.12346. Only the display is rounded: the value read back below has its full
    // precision.
    t.setValue(1, TableShotXColumn, 5432109.123456789);
    EXPECT_EQ(t.text(1, TableShotXColumn), "5432109.12346");
    EXPECT_DOUBLE_EQ(t.value(1, TableShotXColumn), 5432109.123456789);
    t.setText(1, TableShotYColumn, "12.5");
    // Text that converts is stored as a number, not as kept text.
    EXPECT_FALSE(t.isText(1, TableShotYColumn));
    EXPECT_DOUBLE_EQ(t.value(1, TableShotYColumn), 12.5);
}

TEST_F(TraceHeaderTableTest, TextThatIsNoNumberIsKeptForItsCellAndRaisesWhenRead)
{
    writeReceivers({1, 2});
    TraceHeaderTable t = load(11);
    t.setText(2, TableShotZColumn, "abc");
    EXPECT_TRUE(t.isText(2, TableShotZColumn));
    EXPECT_EQ(t.text(2, TableShotZColumn), "abc");
    // setText accepts the bad text without complaint; the error comes only when the cell is read
    // as a number.
    EXPECT_THROW(t.value(2, TableShotZColumn), ConversionError);
    EXPECT_DOUBLE_EQ(t.value(1, TableShotZColumn), -1); // only that cell
    // The incomplete texts read as 0 in general and raise where a strict number is needed.
    t.setText(1, TableShotZColumn, "-");
    EXPECT_DOUBLE_EQ(t.value(1, TableShotZColumn), 0.0);
    // The same "-" that value reads as 0 is refused here, so code that must not mistake a
    // half-typed entry for zero has to use strictValue.
    EXPECT_THROW(t.strictValue(1, TableShotZColumn), ConversionError);
    // Copying a cell carries its text.
    t.copyCell(2, TableShotZColumn, 1, TableReceiverZColumn);
    // The arguments run source row, source column, target row, target column. The text arrives as
    // text, although the target cell held the number -2.
    EXPECT_EQ(t.text(1, TableReceiverZColumn), "abc");
}

TEST_F(TraceHeaderTableTest, WritesExactlyItsRowsWithMidpointsAndKeepsSamples)
{
    writeReceivers({1, 2, 3, 4, 5});
    const auto sizeBefore = std::filesystem::file_size(data);
    // Twelve columns add the receiver interval to the eleven that mirror the trace header.
    TraceHeaderTable t = load(12);
    t.setValue(3, TableReceiverXColumn, 9.0);
    t.setValue(3, TableShotYColumn, 11.0);
    t.setValue(3, TableReceiverIntervalColumn, 4.5);
    t.setValue(2, TableTimeCollectColumn, 77.0);
    ASSERT_TRUE(t.write(data));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(std::filesystem::file_size(data), sizeBefore);
    std::vector<float> samples;
    const TraceHeader h3 = ReadTestTrace(data, 3, &samples);
    EXPECT_DOUBLE_EQ(h3.ReceiverX, 9.0);
    EXPECT_DOUBLE_EQ(h3.ShotY, 11.0);
    // Row 3 has shot x 103 and the new receiver x 9, so the midpoint is 56; in y it is (11 + 3) /
    // 2 = 7. The -99 written at the start is gone.
    EXPECT_DOUBLE_EQ(h3.CMPX, (103.0 + 9.0) / 2);
    EXPECT_DOUBLE_EQ(h3.CMPY, (11.0 + 3.0) / 2);
    EXPECT_EQ(h3.EnsembleNo, 7); // fields the table does not show stay
    EXPECT_EQ(samples, (std::vector<float>{31, 32, 33, 34}));
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 2).TimeCollect, 77.0);
    // Row 1 was not edited, yet its midpoint becomes 51: a save recomputes it for untouched rows
    // as well.
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).CMPX, (101.0 + 1.0) / 2);
    // The receiver interval is kept in no file: the table reads it from the program's list.
    TraceHeaderTable again = load(12);
    EXPECT_DOUBLE_EQ(again.value(3, TableReceiverIntervalColumn), 0.0);
    // Only the data file and its header file remain, so the save leaves no work file in the
    // folder.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"LINE.DAT", "LINE.PAR"}));
}

TEST_F(TraceHeaderTableTest, NineColumnsWriteNeitherGainNorTimeCollect)
{
    writeReceivers({1, 2}, 3);
    TraceHeaderTable t = load(9);
    t.setValue(1, TableDistanceColumn, 8.0);
    ASSERT_TRUE(t.write(data));
    const TraceHeader h = ReadTestTrace(data, 1);
    EXPECT_DOUBLE_EQ(h.Distance, 8.0);
    // Gain and collect time are columns 9 and 10, beyond the nine loaded here, so the file's own 2
    // and 1001 must come through the save.
    EXPECT_FLOAT_EQ(h.Gain, 2.0f);
    EXPECT_DOUBLE_EQ(h.TimeCollect, 1001.0);
}

TEST_F(TraceHeaderTableTest, ACellThatIsNoNumberStopsTheSaveBeforeAnythingIsWritten)
{
    writeReceivers({1, 2, 3});
    const std::string before = ReadWholeFile(data);
    TraceHeaderTable t = load(11);
    t.setValue(1, TableDistanceColumn, 99.0);
    t.setText(3, TableGainColumn, "x1");
    // Set last, but in an earlier row and column than "x1". The save stops at this first bad cell
    // and gives one message, and the valid 99 in row 1 does not reach the file either.
    t.setText(2, TableShotXColumn, "y2");
    EXPECT_FALSE(t.write(data));
    EXPECT_EQ(messages(), (std::vector<std::string>{"'y2' is not a valid floating point value"}));
    EXPECT_EQ(ReadWholeFile(data), before);
}

TEST_F(TraceHeaderTableTest, AFailedWriteLeavesTheDataFileByteForByte)
{
    writeReceivers({1, 2, 3, 4, 5});
    const std::string before = ReadWholeFile(data);
    TraceHeaderTable t = load(11);
    t.setValue(2, TableReceiverXColumn, 50.0);
    // 100 bytes are less than one trace record, so the failure strikes in the middle of the first
    // one.
    InjectedWriteFailures.BytesBeforeFailure = 100;
    EXPECT_FALSE(t.write(data));
    // The injected failure is shared state; it is lifted before anything else touches the disk.
    ResetWriteFailures();
    EXPECT_FALSE(messages().empty());
    EXPECT_EQ(ReadWholeFile(data), before);
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u); // no work file left behind
}

TEST_F(TraceHeaderTableTest, AFileThatCannotBeOpenedLeavesTheTableEmpty)
{
    writeReceivers({1, 2});
    TraceHeaderTable t = load(11);
    bool allZero = false;
    // The table already holds two rows. A failed load empties it and does not leave the rows of
    // the previous file on show.
    EXPECT_FALSE(t.load(dir.file("MISSING.DAT"), allZero));
    EXPECT_EQ(t.rows(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during opening input file " + dir.file("MISSING.DAT")}));
}

TEST_F(TraceHeaderTableTest, AllReceiversZeroOnlyWhenEveryReceiverLiesAtZero)
{
    writeReceivers({0, 0, 0});
    bool allZero = false;
    TraceHeaderTable t;
    t.clear(11);
    ASSERT_TRUE(t.load(data, allZero));
    EXPECT_FALSE(allZero); // receiver y is 3
    // A filler that sets nothing leaves the receiver coordinates at zero. The same table is loaded
    // again, and the flag must follow the new file.
    WriteTestDataFile(data, 3, 2, 4, [](int, TraceHeader&, float*) {});
    ASSERT_TRUE(t.load(data, allZero));
    EXPECT_TRUE(allZero);
}

// --- The file-header box ------------------------------------------------------------------------

TEST_F(TraceHeaderTableTest, UpdateFileheaderTakesTheSpreadAndShotFromTheRows)
{
    std::vector<double> rx;
    for (int i = 1; i <= 10; ++i) rx.push_back(10.0 * i);
    writeReceivers(rx);
    DataType = 1;
    TraceHeaderTable t = load(11);
    EXPECT_EQ(FileHeaderFromTable(t, data), "");
    EXPECT_DOUBLE_EQ(XStart, 10);
    EXPECT_DOUBLE_EQ(XEnd, 100);
    // Ten receivers from 10 to 100 make nine steps: (100 - 10) / 9 = 10.
    EXPECT_FLOAT_EQ(TraceIncrement, 10.0f);
    EXPECT_DOUBLE_EQ(YStart, 3);     // lateral offset of row 1
    EXPECT_FLOAT_EQ(ShotPosition, 101); // shot x of row 1
    EXPECT_FLOAT_EQ(ShotOffset, 201);
    // The z range repeats the shot for this kind of data: ZStart equals ShotPosition and ZEnd
    // equals ShotOffset.
    EXPECT_DOUBLE_EQ(ZStart, 101);
    EXPECT_DOUBLE_EQ(ZEnd, 201);
}

TEST_F(TraceHeaderTableTest, UpdateFileheaderOfBoreholeDataUsesTheYAxis)
{
    writeReceivers({5, 6});
    DataType = 5;
    TraceHeaderTable t = load(11);
    // Receiver y is 30 in row 1 and 20 in row 2, so it falls along the rows. The header still gets
    // start 20 and end 30, which keeps the trace increment at +10.
    for (int i = 1; i <= 2; ++i) t.setValue(i, TableReceiverYColumn, 40.0 - 10 * i);
    EXPECT_EQ(FileHeaderFromTable(t, data), "");
    EXPECT_DOUBLE_EQ(YStart, 20);
    EXPECT_DOUBLE_EQ(YEnd, 30);
    EXPECT_DOUBLE_EQ(XStart, 5); // receiver x of row 1
    EXPECT_FLOAT_EQ(ShotPosition, 101);
    EXPECT_FLOAT_EQ(ShotOffset, 201);
    EXPECT_FLOAT_EQ(TraceIncrement, 10.0f);
}

TEST_F(TraceHeaderTableTest, TheBoxMapsItsEditsByDataType)
{
    NumberOfTraces = 11;
    struct Case {
        int type;
        const char* label;
    };
    for (const Case c : {Case{1, "data type: single shot"}, Case{5, "data type: single shot/borehole"},
                         Case{6, "data type: single shot/VSP"}}) {
        DataType = c.type;
        // The texts are shot along the spread, shot across it, receiver start, receiver end and
        // lateral offset. Eleven traces make ten steps, so the increment is (30 - 10) / 10 = 2.
        ReadHeaderCoordinateTexts({"1", "2", "10", "30", "4"});
        EXPECT_EQ(HeaderCoordinateDataTypeText(), c.label);
        // The way back must undo the mapping for each data type, or opening and confirming the box
        // would alter the header.
        EXPECT_EQ(HeaderCoordinateValues(), (std::array<double, 5>{1, 2, 10, 30, 4})) << c.type;
        EXPECT_FLOAT_EQ(TraceIncrement, 2.0f);
        if (c.type == 1) {
            EXPECT_FLOAT_EQ(ShotPosition, 1);
            EXPECT_DOUBLE_EQ(XStart, 10);
            EXPECT_DOUBLE_EQ(YStart, 4);
            EXPECT_DOUBLE_EQ(YEnd, 4);
        } else {
            // For types 5 and 6 the spread runs along y, so the first text goes to ShotOffset and
            // the lateral offset to x.
            EXPECT_FLOAT_EQ(ShotOffset, 1);
            EXPECT_DOUBLE_EQ(YStart, 10);
            EXPECT_DOUBLE_EQ(XStart, 4);
            EXPECT_DOUBLE_EQ(XEnd, 4);
        }
        EXPECT_DOUBLE_EQ(ZStart, ShotPosition);
        EXPECT_DOUBLE_EQ(ZEnd, ShotOffset);
    }
    // A box text that is no number changes nothing.
    XStart = 10;
    DataType = 1;
    EXPECT_THROW(ReadHeaderCoordinateTexts({"1", "2", "", "30", "4"}), ConversionError);
    EXPECT_DOUBLE_EQ(XStart, 10);
}

TEST_F(TraceHeaderTableTest, UpdateFromFileheaderPlacesShotAndReceivers)
{
    writeReceivers({0, 0, 0, 0});
    DataType = 1;
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 10, XEnd = 40, YStart = 2, YEnd = 2;
    TraceIncrement = 10;
    ShotPosition = 5, ShotOffset = 1;
    TraceHeaderTable t = load(11);
    // The flags ask for the shot only and for uneven spacing. The result is false because an even
    // spread leaves the header as it is; the interval case further down returns true.
    EXPECT_FALSE(TableRowsFromFileHeader(t, false, false));
    for (int i = 1; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(t.value(i, TableReceiverXColumn), 10.0 * i) << i;
        EXPECT_DOUBLE_EQ(t.value(i, TableReceiverYColumn), 2.0);
        EXPECT_DOUBLE_EQ(t.value(i, TableDistanceColumn), 10.0 * i); // from the start coordinate
        EXPECT_DOUBLE_EQ(t.value(i, TableShotXColumn), 5.0);
        EXPECT_DOUBLE_EQ(t.value(i, TableShotYColumn), 1.0);
        EXPECT_DOUBLE_EQ(t.value(i, TableShotZColumn), -1.0); // other cells stay
    }
    // Only the shot.
    t.setValue(2, TableReceiverXColumn, 77);
    ShotPosition = 6;
    TableRowsFromFileHeader(t, true, false);
    EXPECT_DOUBLE_EQ(t.value(2, TableReceiverXColumn), 77);
    EXPECT_DOUBLE_EQ(t.value(2, TableShotXColumn), 6);
}

TEST_F(TraceHeaderTableTest, ANonEquidistantSpreadFollowsItsIntervals)
{
    writeReceivers({0, 0, 0});
    DataType = 1;
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 2, XEnd = 6, TraceIncrement = 2;
    TraceHeaderTable t = load(12);
    t.setValue(1, TableReceiverIntervalColumn, 0);
    t.setValue(2, TableReceiverIntervalColumn, 1.5);
    t.setValue(3, TableReceiverIntervalColumn, 4);
    // Each interval is the step from the row before: 2, then 2 + 1.5 = 3.5, then 3.5 + 4 = 7.5.
    // The header follows with XEnd 7.5 and the mean step (7.5 - 2) / 2 = 2.75.
    EXPECT_TRUE(TableRowsFromFileHeader(t, false, true));
    const double expected[] = {2, 3.5, 7.5};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(t.value(i, TableReceiverXColumn), expected[i - 1]);
        EXPECT_DOUBLE_EQ(t.value(i, TableDistanceColumn), expected[i - 1]);
    }
    EXPECT_DOUBLE_EQ(XEnd, 7.5);
    EXPECT_FLOAT_EQ(TraceIncrement, 2.75f);
    // The intervals are also stored in this global list, indexed by trace number from 1.
    EXPECT_DOUBLE_EQ(ReceiverIntervals[2], 1.5);
    EXPECT_DOUBLE_EQ(ReceiverIntervals[3], 4);
}

// A typed spread or intervals that end the receivers at or before their start would give a
// trace increment of 0 or below, which the program cannot show: the header stays as it was.
TEST_F(TraceHeaderTableTest, ASpreadThatDoesNotAdvanceLeavesTheHeader)
{
    NumberOfTraces = 11;
    struct Case {
        int type;
        const char *start, *end;
        const char* why; // "" when the box is taken
    };
    const Case cases[] = {
        {1, "10", "10", "the receiver start 10 and end 10 give the trace increment 0 - the end must lie beyond the start"},
        {6, "120", "20", "the receiver start 120 and end 20 give the trace increment -10 - the end must lie beyond the start"},
        {5, "0", "1e-300", "the receiver start 0 and end 1e-300 give the trace increment 1e-301 - the end must lie beyond "
                           "the start"}, // 0 as the header's single-precision number
        {1, "10", "30", ""},
    };
    for (const Case& c : cases) {
        DataType = c.type;
        // Values that no case would produce, so a header touched by a refused box is noticed.
        XStart = XEnd = YStart = YEnd = 7, TraceIncrement = 3, ShotPosition = ShotOffset = 7;
        EXPECT_EQ(ReadHeaderCoordinateTexts({"1", "2", c.start, c.end, "4"}), c.why) << c.start << " " << c.end;
        if (*c.why) {
            EXPECT_FLOAT_EQ(TraceIncrement, 3);
            EXPECT_DOUBLE_EQ(XStart, 7);
            EXPECT_DOUBLE_EQ(YEnd, 7);
            EXPECT_FLOAT_EQ(ShotPosition, 7);
        } else {
            EXPECT_FLOAT_EQ(TraceIncrement, 2);
        }
    }
    // A non-equidistant spread takes its end from the intervals, not from the box.
    DataType = 1;
    EXPECT_EQ(ReadHeaderCoordinateTexts({"1", "2", "10", "10", "4"}, true), "");

    writeReceivers({0, 0, 0});
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 2, XEnd = 6, TraceIncrement = 2;
    TraceHeaderTable t = load(12);
    // The interval of row 1 is not added, as the spread begins at XStart: 2, 2 + 1 = 3, 3 - 2 = 1.
    // The end 1 lies before the start, and (1 - 2) / 2 gives -0.5.
    for (int i = 1; i <= 3; ++i) t.setValue(i, TableReceiverIntervalColumn, i == 3 ? -2 : 1); // 2, 3, 1
    std::string why;
    EXPECT_FALSE(TableRowsFromFileHeader(t, false, true, &why));
    EXPECT_EQ(why, "the receiver intervals end the spread at 1, from its start 2, so the trace increment would be "
                   "-0.5 - the end must lie beyond the start");
    EXPECT_DOUBLE_EQ(XEnd, 6);
    EXPECT_FLOAT_EQ(TraceIncrement, 2);
}

TEST_F(TraceHeaderTableTest, ShotOfRowOneAgainstTheFileHeader)
{
    writeReceivers({1, 2});
    TraceHeaderTable t = load(11);
    DataType = 1;
    ShotPosition = 101;
    EXPECT_FALSE(TableShotDiffersFromHeader(t));
    ShotPosition = 100;
    EXPECT_TRUE(TableShotDiffersFromHeader(t));
    // Type 5 compares ShotOffset with shot y, 201 in row 1. ShotPosition still holds the 100 that
    // differed a moment ago and no longer counts.
    DataType = 5;
    ShotOffset = 201;
    EXPECT_FALSE(TableShotDiffersFromHeader(t));
    DataType = 0;
    // Data type 0 has no single shot to compare, so the answer is false whatever the two globals
    // hold.
    EXPECT_FALSE(TableShotDiffersFromHeader(t));
}

} // namespace
