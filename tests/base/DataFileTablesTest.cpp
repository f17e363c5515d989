// Whole-file arrays, statistics, per-trace tables, nearest-trace searches and value lists.

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"

#include "DamagedOwnPairs.h"
#include "DataFileFixture.h"
#include "support/ScriptedDialogs.h"
#include "base/FileNames.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gives each test the path of a LINE.DAT in the test directory but no file behind it; a test
// writes its own data there before calling the functions under test.
class DataFileTablesTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        data = dir.file("LINE.DAT");
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    std::string data;
};

// With AutoScale the zero level and PlotScale come from the sample range -3 to 5; without it only
// the mean of the absolute values is delivered and PlotScale stays as it was.
TEST_F(DataFileTablesTest, AmplitudeStatisticsAndAutomaticScale)
{
    // Samples -3 .. 5 over two traces of two samples: |x| sums to 12 over 4 samples.
    const float values[2][2] = {{-3.0f, 1.0f}, {5.0f, -3.0f}};
    // The numbers after the path are sample format, trace count and samples per trace. The
    // callback gets the trace number from 1 and fills a sample buffer that also starts at index 1,
    // hence values[i - 1] and s[1].
    WriteTestDataFile(data, 3, 2, 2, [&](int i, TraceHeader&, float* s) {
        s[1] = values[i - 1][0];
        s[2] = values[i - 1][1];
    });
    // The shared state is reset after writing, so the statistics have to find format and counts
    // through the file pair, not in what the writer left behind.
    resetSharedState();
    PlotScale = 0.5f;
    float mean = -1;
    AmplitudeStatistics(data, mean, false);
    EXPECT_FLOAT_EQ(mean, 3.0f);
    EXPECT_EQ(ParameterFilePath, dir.file("LINE.PAR"));
    // With true as last argument the mean comes back ten times as large, 30 instead of 3.
    AmplitudeStatistics(data, mean, true);
    EXPECT_FLOAT_EQ(mean, 30.0f);
    EXPECT_EQ(PlotScale, 0.5f); // without AutoScale the scale stays

    AutoScaleChecked = true;
    AmplitudeStatistics(data, mean, false);
    // The zero level is the middle of the range, (-3 + 5) / 2 = 1, and the scale maps the half
    // range of 4 onto 2048, which gives 512.
    EXPECT_FLOAT_EQ(AmplitudeZeroLevel, 1.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2048.0f / 4.0f);
    AutoScaleSymmetryChecked = true;
    AmplitudeStatistics(data, mean, false);
    // The symmetric choice holds the zero level at 0, so the largest absolute value, 5, takes the
    // place of the half range and the scale drops to 409.6.
    EXPECT_FLOAT_EQ(AmplitudeZeroLevel, 0.0f);
    EXPECT_FLOAT_EQ(PlotScale, 2048.0f / 5.0f);
}

// A trace count of 0 must not reach a division. The outputs start at odd values such as -1 and 55
// to show which of them are written and which keep the caller's value.
TEST_F(DataFileTablesTest, StatisticsOfAFileWithoutTracesDivideByNothing)
{
    WriteTestDataFile(data, 3, 0, 4, [](int, TraceHeader&, float*) {});
    AutoScaleChecked = true;
    PlotScale = 7.0f;
    float mean = -1, frequency = 55, maxAbs = -1, meanAbs = -1;
    int period = -1;
    AmplitudeStatistics(data, mean, true);
    EXPECT_EQ(mean, 0.0f);
    // Even with AutoScale on, a file without samples has no range to scale by, so the old scale
    // stays.
    EXPECT_EQ(PlotScale, 7.0f);
    EstimateNominalFrequency(data, frequency, maxAbs, period, meanAbs);
    // Without traces, frequency and meanAbs keep what the caller put in, while period and maxAbs
    // are set to 0. A caller therefore has to preset the first two.
    EXPECT_EQ(frequency, 55.0f);
    EXPECT_EQ(period, 0);
    EXPECT_EQ(maxAbs, 0.0f);
    EXPECT_EQ(meanAbs, -1.0f);
    // Nothing at all for an empty name.
    AmplitudeStatistics("", mean, false);
    EXPECT_EQ(mean, 0.0f);
}

TEST_F(DataFileTablesTest, NominalFrequencyFromZeroCrossings)
{
    // The unit matters for the result: one period per nanosecond is 1000 MHz, which is where the
    // 1000 in the expected frequency comes from.
    TimeIncrement = 1.0f;
    TimeDimension = "ns";
    // +1 +1 -1 -1 +1 +1 -1 -1 around a mean of 5: three crossings in 8 samples of 1 ns.
    WriteTestDataFile(data, 3, 1, 8, [](int, TraceHeader&, float* s) {
        const float v[] = {6, 6, 4, 4, 6, 6, 4, 4};
        for (int k = 1; k <= 8; ++k) s[k] = v[k - 1];
    });
    float frequency = 0, maxAbs = 0, meanAbs = 0;
    int period = 0;
    EstimateNominalFrequency(data, frequency, maxAbs, period, meanAbs);
    // Two crossings make one period, so three crossings in 8 ns are 1.5 periods of 5.33 ns each,
    // or 187.5 MHz.
    EXPECT_FLOAT_EQ(frequency, 1000.0f / (8.0f * 2.0f / 3.0f));
    // The period is counted in whole samples: 5.33 samples of 1 ns become 5.
    EXPECT_EQ(period, 5);
    // Both amplitudes are measured from the mean of 5, not from zero: 6 and 4 each lie 1 away from
    // it.
    EXPECT_FLOAT_EQ(maxAbs, 1.0f);
    EXPECT_FLOAT_EQ(meanAbs, 1.0f);

    // Without any sign change the frequency stays.
    WriteTestDataFile(data, 3, 2, 8, [](int, TraceHeader&, float* s) {
        for (int k = 1; k <= 8; ++k) s[k] = 3.0f;
    });
    frequency = 123.0f;
    EstimateNominalFrequency(data, frequency, maxAbs, period, meanAbs);
    EXPECT_EQ(frequency, 123.0f);
    EXPECT_EQ(period, 0);
}

TEST_F(DataFileTablesTest, NoticeForFilesOver2GB)
{
    // resize_file needs an existing file, so one byte is written first and the file is then
    // stretched without filling it.
    WriteFileBytes(data, {0});
    std::error_code ec;
    fs::resize_file(data, 2147483600ULL, ec); // 21474836 whole records of 100 bytes
    // A file system that cannot make a file of this size says nothing about the notice, so the
    // test is skipped rather than failed.
    if (ec) GTEST_SKIP() << "no sparse files here";
    WarnFileSizeOver2GB(data);
    EXPECT_TRUE(Dialogs().messages().empty());
    // One more record of 100 bytes takes the size past 2147483647, the largest signed 32-bit
    // number. The two sizes tested lie on either side of it.
    fs::resize_file(data, 2147483700ULL);
    WarnFileSizeOver2GB(data);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Information);
    EXPECT_EQ(Dialogs().messages()[0].text,
              "filesize exceeds 2GByte - many processing and interpretation options do not work correctly");
    // A missing file adds no message: the count is still the 1 from the call before.
    WarnFileSizeOver2GB(dir.file("none"));
    EXPECT_EQ(Dialogs().messages().size(), 1u);
}

TEST_F(DataFileTablesTest, PerTraceTables)
{
    // Each header field is a different function of the trace number, so a value read from the
    // wrong field or the wrong record shows up.
    WriteTestDataFile(data, 2, 5, 3, [](int i, TraceHeader& h, float*) {
        h.Distance = 1.5 * i;
        h.Marker = static_cast<std::int16_t>(10 + i);
        h.FieldRecordNo = 100 + i;
        h.Gain = 0.5f * i;
    });
    // LoadTraceHeadersOfCurrentFile gets no file name; it takes the file from slot 1.
    SlotFileName[1] = data;
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    // A record is a header of 156 bytes followed by the samples, here 3 samples of 2 bytes, 162
    // bytes in all.
    EXPECT_EQ(recordSize, 156 + 2 * 3);
    ASSERT_EQ(TraceDistanceTable.size(), 5u);
    // The table counts from 0, so trace 1 is at index 0. Multiples of 0.5 are exact in a float,
    // which allows a comparison without tolerance.
    EXPECT_EQ(TraceDistanceTable[0], 1.5f);
    EXPECT_EQ(TraceDistanceTable[4], 7.5f);

    RecordFile f;
    ASSERT_TRUE(f.openRead(data, static_cast<std::size_t>(recordSize)));
    // The distance table has room for 3 of the 5 traces, the marker table for all of them; each is
    // filled up to its own size.
    std::vector<float> distances(3, -1.0f);
    std::vector<std::int16_t> markers(5, -1);
    ReadDistancesAndMarkers(f, distances, markers, 3, 5);
    EXPECT_EQ(distances, (std::vector<float>{1.5f, 3.0f, 4.5f})); // a short table takes what fits
    EXPECT_EQ(markers, (std::vector<std::int16_t>{11, 12, 13, 14, 15}));
    // The reader leaves the file at its start again, so the next user of the same RecordFile does
    // not begin behind the last trace read.
    EXPECT_EQ(FilePos64(f), 0);

    ReadFieldRecordNumbers(data);
    EXPECT_EQ(FieldRecordNumberTable, (std::vector<std::int32_t>{101, 102, 103, 104, 105}));

    ReadTraceGains(); // not present: nothing
    EXPECT_TRUE(TraceGains.empty());
    // The size of TraceGains decides whether gains are read: an empty table stays empty, so the
    // caller has to size it first.
    TraceGains.assign(5, 0.0f);
    // ReadTraceGains takes no arguments, so the 3 samples per trace of this file are put into the
    // shared state before the call.
    OutputSamplesPerTrace = 3;
    ReadTraceGains();
    EXPECT_EQ(TraceGains, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f, 2.5f}));
}

// The second load states more traces than it has distances for. Traces 4 and 5 must then read 0,
// not the 6.0 and 7.5 left from the first file.
TEST_F(DataFileTablesTest, TheDistanceTableHoldsNoDistanceOfAFileLoadedBefore)
{
    // 5 traces at 1.5 i, then 3 traces at 2 i under a header stating 8.
    WriteTestDataFile(data, 2, 5, 3, [](int i, TraceHeader& h, float*) { h.Distance = 1.5 * i; });
    SlotFileName[1] = data;
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    ASSERT_EQ(TraceDistanceTable.size(), 5u);
    EXPECT_EQ(TraceDistanceTable[4], 7.5f);
    WriteTestDataFile(data, 2, 3, 3, [](int i, TraceHeader& h, float*) { h.Distance = 2.0 * i; });
    // Only the count in the header changes: WriteParameterFile writes the shared state to the path
    // set here, and the data file keeps its 3 records.
    NumberOfTraces = 8;
    StepResultParameterFilePath = DataFilePairRule(data);
    ASSERT_TRUE(WriteParameterFile(false));
    LoadTraceHeadersOfCurrentFile(recordSize);
    EXPECT_EQ(TraceDistanceTable, (std::vector<float>{2.0f, 4.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

// Every reader has to limit itself to the 8 records present, whatever count the header states.
// Some tables are sized by the stated count, others by the records, and the checks below hold each
// to its own rule.
TEST_F(DataFileTablesTest, AHeaderStatingMoreTracesThanTheFileHoldsReadsOnlyTheRecordsThere)
{
    // 8 records under a header stating 4,180,377 traces.
    WriteTestDataFile(data, 2, 8, 3, [](int i, TraceHeader& h, float* s) {
        h.Distance = 2.0 * i;
        h.FieldRecordNo = 40 + i;
        h.Gain = 0.25f * i;
        s[1] = static_cast<float>(i);
        s[2] = -static_cast<float>(i);
    });
    NumberOfTraces = 4180377;
    StepResultParameterFilePath = DataFilePairRule(data);
    ASSERT_TRUE(WriteParameterFile(false));
    const std::string note = data + ": the header states 4180377 traces, the file holds 8";

    SlotFileName[1] = data;
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    // Loading the headers does not correct NumberOfTraces. The distance table goes on past the 8
    // records, with 0 at index 8.
    ASSERT_EQ(NumberOfTraces, 4180377);
    EXPECT_EQ(TraceDistanceTable[7], 16.0f);
    EXPECT_EQ(TraceDistanceTable[8], 0.0f);
    EXPECT_EQ(TraceCountNote, note);

    RecordFile f;
    ASSERT_TRUE(f.openRead(data, static_cast<std::size_t>(recordSize)));
    // Room for 16 traces is twice what the file holds, so a read past trace 8 would overwrite one
    // of the -1 marks.
    std::vector<float> distances(16, -1.0f);
    std::vector<std::int16_t> markers(16, -1);
    // The return value is the number of traces really read, which a caller can use in place of the
    // stated count.
    EXPECT_EQ(ReadDistances(f, distances, NumberOfTraces, 3), 8);
    EXPECT_EQ(ReadDistancesAndMarkers(f, distances, markers, 3, NumberOfTraces), 8);
    EXPECT_EQ(distances[8], -1.0f);

    // Cleared so that the note found below can only come from ReadFieldRecordNumbers.
    TraceCountNote.clear();
    ReadFieldRecordNumbers(data);
    // Unlike the distance table, this one gets exactly one entry per record present.
    EXPECT_EQ(FieldRecordNumberTable, (std::vector<std::int32_t>{41, 42, 43, 44, 45, 46, 47, 48}));
    EXPECT_EQ(TraceCountNote, note);

    TraceGains.assign(10, 0.0f);
    OutputSamplesPerTrace = 3;
    // The gain table has 10 places, but only the 8 that have a record are filled; trace 8 gives
    // 0.25 * 8 = 2.
    EXPECT_EQ(ReadTraceGains(), 8);
    EXPECT_EQ(TraceGains[7], 2.0f);

    FilterArray2D grid;
    ReadDataFileToVariant(data, grid);
    EXPECT_EQ(grid.size(), 8u);
    // A file shorter than its header states does not count as a cancelled read.
    EXPECT_FALSE(CancelRequested);

    // |samples| of trace i: i, i, 0 -> mean over 8 traces of 3 samples = 2 * 36 / 24 = 3.
    float mean = 0.0f;
    // The divisor must be the 24 samples read; 4180377 * 3 stated samples would press the mean
    // down to almost 0.
    AmplitudeStatistics(data, mean, false);
    EXPECT_FLOAT_EQ(mean, 3.0f);
}

TEST_F(DataFileTablesTest, NearestTraceSearches)
{
    // Traces 2 and 3 lie equally near to 2.5; the lower number wins.
    const double distance[] = {0, 2, 3, 9};
    WriteTestDataFile(data, 3, 4, 1, [&](int i, TraceHeader& h, float*) {
        h.Distance = distance[i - 1];
        h.ReceiverX = 10.0 * i;
        h.ReceiverY = -5.0;
    });
    int trace = 0;
    float found = -1;
    // With an empty table and false the distances come from the trace headers in the file.
    FindNearestTraceByDistance(trace, {}, false, data, found, 2.5f);
    EXPECT_EQ(trace, 2);
    EXPECT_EQ(found, 2.0f);
    const std::vector<float> table = {9, 8, 7, 6};
    // With true the table is searched: 6.4 is 0.4 from the 6 at index 3, which is trace 4. The
    // file would also give trace 4, but with distance 9, so the found value tells the two sources
    // apart. The table need not ascend.
    FindNearestTraceByDistance(trace, table, true, data, found, 6.4f);
    EXPECT_EQ(trace, 4);
    EXPECT_EQ(found, 6.0f);

    double foundDistance = 0, x = 0, y = 0;
    // The search compares receiver coordinates, and (30, -5) of trace 3 lies nearest to (31, 0).
    // The found distance is that trace's Distance field, 3, not the gap of about 5.1 between the
    // points.
    FindNearestTraceByPosition(0, trace, foundDistance, data, x, y, 31.0, 0.0);
    EXPECT_EQ(trace, 3);
    EXPECT_EQ(foundDistance, 3.0);
    EXPECT_EQ(x, 30.0);
    EXPECT_EQ(y, -5.0);
    // A file that cannot be read gives trace 1, so a result of 1 alone does not prove a match.
    FindNearestTraceByPosition(0, trace, foundDistance, dir.file("none.DAT"), x, y, 31.0, 0.0);
    EXPECT_EQ(trace, 1);
}

TEST_F(DataFileTablesTest, WindowOfAnotherFileAndWholeFileArrays)
{
    // The value 10 * i + k names its own place: 23 is sample 3 of trace 2.
    WriteTestDataFile(data, 1, 4, 3, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
    });
    const int recordSize = TraceRecordSize();
    SampleFormat = 3; // the current profile has another format
    float samples[5] = {-1, -1, -1, -1, -1};
    // The trace follows from (3.1 - 2.0) / 0.5 = 2.2. Four samples are asked for where the file
    // has 3, so the fourth comes back as 0.
    ReadDataWindow(data, recordSize, 1, samples, 0.5, 2.0, 3.1, 4, 4); // trace round(2.2) + 1 = 3
    EXPECT_EQ(samples[1], 31.0f);
    EXPECT_EQ(samples[3], 33.0f);
    EXPECT_EQ(samples[4], 0.0f);
    // The window is read in the format given as argument, and the format of the current profile
    // stays in the shared state.
    EXPECT_EQ(SampleFormat, 3);
    // (100 - 2) / 0.5 + 1 would be trace 197; the last argument, the trace count, holds it at 4.
    ReadDataWindow(data, recordSize, 1, samples, 0.5, 2.0, 100.0, 3, 4); // limited to trace 4
    EXPECT_EQ(samples[2], 42.0f);
    // A missing file clears the samples, so the 41 of the call before does not pass for data.
    ReadDataWindow(dir.file("none"), recordSize, 1, samples, 0.5, 2.0, 3.0, 3, 4);
    EXPECT_EQ(samples[1], 0.0f);

    // The whole-file readers get no format argument, so the shared one is put back to the file's 1
    // first.
    SampleFormat = 1;
    // One row and one column more than the 4 traces and 3 samples, since both indices count from 1
    // here.
    FilterArray2D a(5, std::vector<float>(4, -1.0f));
    ReadDataFileToArray(data, a);
    EXPECT_EQ(a[2][3], 23.0f);
    EXPECT_EQ(a[4][1], 41.0f);
    EXPECT_EQ(a[0][0], -1.0f); // index 0 is not used
    FilterArray2D small(3, std::vector<float>(2, -1.0f)); // holds traces 1, 2 and sample 1
    ReadDataFileToArray(data, small);
    EXPECT_EQ(small[2][1], 21.0f);

    // This reader sizes the array itself and counts from 0: trace 4, sample 3 is v[3][2].
    FilterArray2D v;
    ReadDataFileToVariant(data, v);
    ASSERT_EQ(v.size(), 4u);
    ASSERT_EQ(v[0].size(), 3u);
    EXPECT_EQ(v[3][2], 43.0f);
    EXPECT_FALSE(CancelRequested);
}

TEST_F(DataFileTablesTest, ValueLists)
{
    // The list is used from index 1. Zeros go first and neighbours are compared after that, so 5,
    // 0, 5 leaves one 5, while the later 3 stays because 7 stands between it and the first.
    ValueList list{};
    const float start[] = {0, 3, 3, 0, 5, 0, 5, 7, 3};
    for (std::size_t i = 0; i < std::size(start); ++i) list[i + 1] = start[i];
    // A value far down the list moves up to the fifth place, and its old place becomes 0.
    list[65000] = 9;
    RemoveZeroAndRepeatedValues(list);
    const float expected[] = {3, 5, 7, 3, 9, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(list[i + 1], expected[i]) << i;
    EXPECT_EQ(list[65000], 0.0f);

    struct Case {
        std::vector<float> values; // from index 1
        bool flag;
    };
    // 101 values, because index 0 is not used and the series runs from 1 to 100.
    std::vector<float> alternating(101), repeated(101, 2.0f), ramp(101);
    for (int i = 1; i <= 100; ++i) {
        alternating[static_cast<std::size_t>(i)] = i % 2 ? 1.0f : -1.0f;
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(i);
    }
    for (const Case& c : {Case{alternating, true}, Case{repeated, true}, Case{ramp, false}}) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag alone
        // fails.
        bool flag = !c.flag;
        // A constant series sets the flag just as one of +1 and -1 does; only the ramp clears it.
        DetectAlternatingSeries(c.values.data(), 100, flag);
        EXPECT_EQ(flag, c.flag);
    }
}

// Each kind of damage is checked with and without a time axis. The outcome is a refusal, a trace
// count brought down to the complete traces, or silence when neither applies.
TEST_F(DataFileTablesTest, ADamagedOwnPairIsRefusedOrGivesItsCompleteTraces)
{
    for (const DamagedOwnPair& c : DamagedOwnPairs()) {
        for (const bool timeAxis : {false, true}) {
            const std::string where = std::string(c.what) + (timeAxis ? " (time axis)" : "");
            WriteOwnPair(data, c.statedTraces);
            c.damage(data);
            // CheckDataFileAgainstHeader compares the file with the header values in the shared
            // state, so the header has to be read after the damage and before the check.
            ASSERT_TRUE(ReadHeaderOfDataFile(data)) << where;
            Dialogs().reset();
            // Some damage matters only when a time axis is asked for; without one the same file is
            // accepted.
            const bool refused = !c.refusal.empty() && (timeAxis || !c.timeAxisOnly);
            EXPECT_EQ(CheckDataFileAgainstHeader(data, timeAxis), !refused) << where;
            // A refusal and a lowered count each give exactly one message, an intact result none.
            ASSERT_EQ(Dialogs().texts().size(), refused || c.traces > 0 ? 1u : 0u) << where;
            if (refused) {
                EXPECT_EQ(Dialogs().texts()[0], data + ": " + c.refusal + " - file not read") << where;
            } else if (c.traces > 0) {
                EXPECT_EQ(NumberOfTraces, c.traces) << where;
                EXPECT_NE(Dialogs().texts()[0].find(data + ": the header states 10 traces, the file holds " +
                                                    std::to_string(c.traces)),
                          std::string::npos)
                    << Dialogs().texts()[0];
                // The complete traces read as written, and no more are read.
                RecordFile f;
                ASSERT_TRUE(f.openRead(data, static_cast<std::size_t>(TraceRecordSize())));
                EXPECT_EQ(TracesHeldInFile(f, 10), c.traces) << where;
                std::vector<float> last;
                ReadTestTrace(data, c.traces, &last);
                // Sample 256 of the last complete trace is at index 255 here. Its value 10 * trace
                // + 256 shows that the trace is whole to its end.
                EXPECT_EQ(last[255], static_cast<float>(10 * c.traces + 256)) << where;
                // A second check of the file (a step that checks its input again as it opens it)
                // takes the brought-down count without a word, though the cut file's 6579 bytes
                // are 9 records of 731.
                Dialogs().reset();
                EXPECT_TRUE(CheckDataFileAgainstHeader(data, timeAxis)) << where;
                EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{}) << where;
                std::int64_t held = 0;
                EXPECT_TRUE(DataFileFramedByHeader(data, timeAxis, held)) << where;
                EXPECT_EQ(held, c.traces) << where;
                EXPECT_EQ(NumberOfTraces, c.traces) << where;
            }
        }
    }
}

TEST_F(DataFileTablesTest, AHeaderThatStatesFewerTracesIsKeptAndTheTracesLeftOutAreNamed)
{
    // 10 traces written, the header's count brought to 7: the header holds, the 3 traces
    // after trace 7 are left out, and the notice says so (once for the same file in a row).
    WriteOwnPair(data, 10);
    NumberOfTraces = 7;
    RewriteTestHeader(data);
    ASSERT_TRUE(ReadHeaderOfDataFile(data));
    ASSERT_EQ(NumberOfTraces, 7);
    // The order matters: the first pass gives the notice, and the second, on the same file, stays
    // silent.
    for (const bool timeAxis : {true, false}) {
        Dialogs().reset();
        EXPECT_TRUE(CheckDataFileAgainstHeader(data, timeAxis));
        EXPECT_EQ(NumberOfTraces, 7);
        EXPECT_EQ(Dialogs().texts(),
                  timeAxis ? std::vector<std::string>{data + ": the header states 7 traces, the file holds 10 - the 3 "
                                                             "traces after trace 7 are left out"}
                           : std::vector<std::string>{});
    }
    std::int64_t held = 0;
    EXPECT_TRUE(DataFileFramedByHeader(data, true, held));
    // The held count reports all 10 records in the file, while NumberOfTraces keeps the 7 of the
    // header.
    EXPECT_EQ(held, 10);
    EXPECT_TRUE(Dialogs().texts().empty());
    RecordFile f;
    ASSERT_TRUE(f.openRead(data, static_cast<std::size_t>(TraceRecordSize())));
    // The result is the smaller of the asked and the present count, here 7 of 10.
    EXPECT_EQ(TracesHeldInFile(f, NumberOfTraces), 7);

    // Another file checked in between: the first one is named again.
    const std::string other = dir.file("OTHER.DAT");
    WriteOwnPair(other, 2);
    EXPECT_TRUE(CheckDataFileAgainstHeader(other));
    // Writing OTHER.DAT left its own header values in the shared state, so those of the first file
    // are read again before it is checked.
    ASSERT_TRUE(ReadHeaderOfDataFile(data));
    Dialogs().reset();
    EXPECT_TRUE(CheckDataFileAgainstHeader(data));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
}

} // namespace
