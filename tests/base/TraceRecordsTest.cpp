/*
 * Checks that traces keep their headers and samples when they go through a record file in each of
 * the four sample formats, and that odd sample counts, short files and failed writes give defined
 * results. SampleFormat and SamplesPerTrace are globals that fix the record size, so they must be
 * set before TraceRecordSize is called or a file is created. Data runs from TraceSamples and
 * CurrentTraceHeader into a RecordFile and returns to the same two globals, so tests reset or
 * overwrite them where a leftover value could pass for one read from disk. Samples count from 1,
 * but a record also holds a slot 0.
 */
#include "base/TraceRecords.h"

#include "BaseTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The mount point of the file system holding path, as df reports it.
std::string MountPointByDf(const std::string& path)
{
    // df prints a heading line before its answer, and tail keeps only the last line, the mount
    // point itself. If the command cannot be started the result is an empty string, so the message
    // comparison that uses it fails rather than passing by chance.
    std::string command = "df --output=target '" + path + "' | tail -n 1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}


class TraceRecordsTest : public BaseStateTest {};

// Header fields that every format stores exactly (small integers, floats exact in 32 bits).
void SetTraceFields(TraceHeader& h, int k, int n)
{
    // Only fields that depend on k tell one trace from the next: trace 2 has marker -4, time of
    // day 123458 and distance 21. The six shot, receiver and CMP coordinates all differ, so two of
    // them swapped in a conversion would show. Values must stay exact in 32 bits, because the old
    // headers store distances and coordinates as floats.
    h.TraceNumber = k;
    h.SamplesInTrace = n;
    h.FieldRecordNo = 3 + k;
    h.EnsembleNo = 4;
    h.ExtraInt1 = 5;
    h.ExtraInt2 = 6;
    h.ExtraInt3 = 7;
    h.Marker = static_cast<std::int16_t>(-2 * k);
    h.TimeOfDay = 123456 + k;
    h.TimeDelay = 1.5f;
    h.ShotZ = -0.25;
    h.Distance = 10.5 * k;
    h.ShotX = 100.75;
    h.ShotY = 200.125;
    h.ReceiverX = 101.5;
    h.ReceiverY = 201.5;
    h.CMPX = 100.5;
    h.CMPY = 200.5;
    h.ReceiverZ = 3.0;
}

// Fields only the new header has.
void SetNewFields(TraceHeader& h, int k)
{
    // Kept apart from SetTraceFields so that the round-trip test can leave these out of what it
    // expects from formats 0 and 1. TimeCollect (13.345 for trace 1) has no exact 32-bit form, so
    // it also shows that the field is stored as a full double.
    h.Gain = 2.5f;
    h.TimeCollect = 12.345 + k;
    h.FieldTraceNo = 9;
    h.ScanDirection = 1;
}

// Gives whole numbers from -1500 to 1500, which a 16-bit sample and a float both hold exactly, so
// one expectation serves all formats. For example, trace 1 sample 1 is (977 + 31) % 3001 - 1500 =
// -492. Trace and sample number both enter, so a shifted sample or a wrong trace gives another
// value.
float SampleValue(int k, int i) { return static_cast<float>((k * 977 + i * 31) % 3001 - 1500); }

// Writes `count` traces with the current SampleFormat and SamplesPerTrace.
void WriteTestFile(const std::string& name, int count)
{
    RecordFile f;
    // An ASSERT that fails here leaves only this helper, not the test that called it; the test
    // then goes on with a missing or short file. Callers therefore still check what they read.
    ASSERT_TRUE(f.create(name, static_cast<std::size_t>(TraceRecordSize())));
    for (int k = 1; k <= count; ++k) {
        // The header is a global shared by all writes, so it is cleared before each trace to keep
        // earlier values out of the fields the two setters do not touch.
        ResetTraceHeader();
        SetTraceFields(CurrentTraceHeader, k, SamplesPerTrace);
        SetNewFields(CurrentTraceHeader, k);
        for (int i = 1; i <= SamplesPerTrace; ++i) TraceSamples[i] = SampleValue(k, i);
        // Starts as true so that a write which never sets the flag counts as a failure. The tests
        // that expect success do the same.
        bool error = true;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, name, TraceRecordSize(), error);
        ASSERT_FALSE(error);
    }
}

// One float sample written in format 3 at slot 1, read back.
float ReadBackFloat(const std::string& name, float value)
{
    SampleFormat = 3;
    SamplesPerTrace = 1;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(TraceRecordSize()), 0);
    // Sample 1 lies one float after slot 0, and slot 0 starts right after the 154 header bytes.
    // The bytes are placed by hand because WriteTraceRecord might alter the value under test
    // before it reached the file.
    PutBytesAt(bytes, 154 + 4, value);
    WriteFileBytes(name, bytes);
    RecordFile f;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
    // return a float. The 99 put into the sample next makes a read that stores nothing visible: no
    // case expects 99.
    EXPECT_TRUE(f.openRead(name, bytes.size()));
    TraceSamples[1] = 99.0f;
    ReadTraceRecord(f, TraceSamples, 1);
    return TraceSamples[1];
}

} // namespace

// A record is a header of 60 bytes (formats 0 and 1) or 154 bytes (2 and 3), then one slot more
// than the sample count, at 2 bytes (0 and 2) or 4 bytes (1 and 3). Format 3 with 1000 samples
// gives 154 + 4 * 1001 = 4158. With no samples slot 0 remains, so format 2 gives 156, and the
// unknown code 7 is sized as format 0: 60 + 2 * 11 = 82.
TEST_F(TraceRecordsTest, RecordSizesOfTheFourFormats)
{
    struct Case {
        int format;
        int n;
        int size;
    };
    for (const Case c : {Case{0, 1000, 2062}, Case{1, 1000, 4064}, Case{2, 1000, 2156}, Case{3, 1000, 4158},
                         Case{2, 0, 156}, Case{7, 10, 82}, Case{3, 65000, 260158}}) {
        SampleFormat = c.format;
        SamplesPerTrace = static_cast<std::uint16_t>(c.n);
        EXPECT_EQ(TraceRecordSize(), c.size) << "format " << c.format << " n " << c.n;
    }
}

TEST_F(TraceRecordsTest, EachFormatWritesAndReadsBackTheSameTraces)
{
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        SampleFormat = format;
        SamplesPerTrace = 50;
        const std::string name = dir.file(std::to_string(format) + "f.dat");
        WriteTestFile(name, 2);
        const auto written = FileBytes(name);
        ASSERT_EQ(written.size(), 2u * static_cast<std::size_t>(TraceRecordSize()));

        RecordFile in;
        ASSERT_TRUE(in.openRead(name, static_cast<std::size_t>(TraceRecordSize())));
        const std::string copy = dir.file(std::to_string(format) + "copy.dat");
        RecordFile out;
        ASSERT_TRUE(out.create(copy, static_cast<std::size_t>(TraceRecordSize())));
        for (int k = 1; k <= 2; ++k) {
            // Needed before each read: the global header still holds what WriteTestFile put there,
            // gain 2.5 included, and an old header does not overwrite the fields it lacks. Without
            // the reset, formats 0 and 1 would show those leftovers instead of gain 1 and zeros.
            ResetTraceHeader();
            ReadTraceRecord(in, TraceSamples, SamplesPerTrace);
            TraceHeader expected{};
            SetTraceFields(expected, k, SamplesPerTrace);
            expected.Gain = 1.0f; // what the reset left; old headers have no gain
            if (format >= 2) SetNewFields(expected, k);
            const TraceHeader& got = CurrentTraceHeader;
            // The casts hand EXPECT_EQ plain copies instead of references to header members. In
            // the new layout fields follow each other without padding, the distance for example at
            // byte 46, which is no aligned address for a double.
            EXPECT_EQ(int(got.TraceNumber), int(expected.TraceNumber));
            EXPECT_EQ(int(got.SamplesInTrace), int(expected.SamplesInTrace));
            EXPECT_EQ(int(got.FieldRecordNo), int(expected.FieldRecordNo));
            EXPECT_EQ(int(got.EnsembleNo), int(expected.EnsembleNo));
            EXPECT_EQ(int(got.ExtraInt1), 5);
            EXPECT_EQ(int(got.ExtraInt2), 6);
            EXPECT_EQ(int(got.ExtraInt3), 7);
            EXPECT_EQ(int(got.Marker), int(expected.Marker));
            EXPECT_EQ(int(got.TimeOfDay), int(expected.TimeOfDay));
            EXPECT_EQ(float(got.TimeDelay), float(expected.TimeDelay));
            EXPECT_EQ(double(got.ShotZ), double(expected.ShotZ));
            EXPECT_EQ(double(got.Distance), double(expected.Distance));
            EXPECT_EQ(double(got.ShotX), double(expected.ShotX));
            EXPECT_EQ(double(got.ShotY), double(expected.ShotY));
            EXPECT_EQ(double(got.ReceiverX), double(expected.ReceiverX));
            EXPECT_EQ(double(got.ReceiverY), double(expected.ReceiverY));
            EXPECT_EQ(double(got.CMPX), double(expected.CMPX));
            EXPECT_EQ(double(got.CMPY), double(expected.CMPY));
            EXPECT_EQ(double(got.ReceiverZ), double(expected.ReceiverZ));
            EXPECT_EQ(float(got.Gain), float(expected.Gain));
            EXPECT_EQ(double(got.TimeCollect), double(expected.TimeCollect));
            EXPECT_EQ(int(got.FieldTraceNo), int(expected.FieldTraceNo));
            EXPECT_EQ(int(got.ScanDirection), int(expected.ScanDirection));
            for (int i = 1; i <= SamplesPerTrace; ++i) ASSERT_EQ(TraceSamples[i], SampleValue(k, i)) << i;
            bool error = true;
            // Writes the trace back from the globals just filled by the read, so the byte
            // comparison after the loop covers the whole record, including slot 0 and header bytes
            // that have no check of their own above.
            WriteTraceRecord(out, TraceSamples, CurrentTraceHeader, SamplesPerTrace, copy, TraceRecordSize(), error);
            EXPECT_FALSE(error);
        }
        EXPECT_TRUE(EofFile(in));
        // The copy must be closed before its bytes are compared, because a RecordFile can hold
        // writes in a buffer until then.
        out.close();
        EXPECT_EQ(FileBytes(copy), written);
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(TraceRecordsTest, RecordsLieAtTheirDocumentedOffsets)
{
    // Format 0, n = 1000: trace 5 starts at byte 8248.
    SampleFormat = 0;
    SamplesPerTrace = 1000;
    const std::string name = dir.file("old.dat");
    WriteTestFile(name, 6);
    const auto bytes = FileBytes(name);
    EXPECT_EQ(BytesAt<std::uint16_t>(bytes, 8248), 5);            // TraceNumber
    EXPECT_EQ(BytesAt<std::int16_t>(bytes, 8248 + 14), -10);      // Marker
    EXPECT_EQ(BytesAt<float>(bytes, 8248 + 28), 52.5f);           // Distance
    EXPECT_EQ(BytesAt<std::int16_t>(bytes, 8248 + 60), 0);        // slot 0
    EXPECT_EQ(BytesAt<std::int16_t>(bytes, 8248 + 62), SampleValue(5, 1));
    RecordFile f;
    ASSERT_TRUE(f.openRead(name, static_cast<std::size_t>(TraceRecordSize())));
    // Record numbers in SeekRecord64 count from 0 while trace numbers count from 1, so record 4 is
    // trace 5, the one at 4 * 2062 = 8248.
    SeekRecord64(f, 4);
    ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 5);

    // Format 3: the new header's fields at their offsets, samples after slot 0.
    SampleFormat = 3;
    SamplesPerTrace = 4;
    WriteTestFile(name, 1);
    const auto rec = FileBytes(name);
    ASSERT_EQ(rec.size(), 174u);
    EXPECT_EQ(BytesAt<std::int32_t>(rec, 0), 1);
    EXPECT_EQ(BytesAt<std::int16_t>(rec, 28), -2);
    EXPECT_EQ(BytesAt<std::int32_t>(rec, 30), 123457);
    EXPECT_EQ(BytesAt<double>(rec, 46), 10.5);
    EXPECT_EQ(BytesAt<float>(rec, 110), 2.5f);
    EXPECT_EQ(BytesAt<double>(rec, 114), 13.345);
    EXPECT_EQ(BytesAt<std::int32_t>(rec, 126), 1);
    EXPECT_EQ(BytesAt<float>(rec, 154), 0.0f);
    EXPECT_EQ(BytesAt<float>(rec, 158), SampleValue(1, 1));
    EXPECT_EQ(BytesAt<float>(rec, 170), SampleValue(1, 4));
}

TEST_F(TraceRecordsTest, SixteenBitSamplesAreClippedAndRoundedHalfToEven)
{
    // The limit is 32760 on both sides, not the full 16-bit range, and infinities clip to it like
    // other large values while NaN becomes 0. Ties go to the even neighbour: 2.5 gives 2 and 3.5
    // gives 4. Next to the limit 32759.5 rounds up to 32760, but -32758.5 goes to -32758.
    const std::pair<float, int> cases[] = {{32760.0f, 32760}, {32761.0f, 32760}, {40000.0f, 32760},
                                           {-40000.0f, -32760}, {-32760.4f, -32760}, {2.5f, 2},
                                           {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.49f, 0},
                                           {std::numeric_limits<float>::quiet_NaN(), 0},
                                           {0.5f, 0}, {-0.5f, 0}, {1.5f, 2}, {-1.51f, -2},
                                           {32759.5f, 32760}, {-32758.5f, -32758}, {32760.5f, 32760},
                                           {std::numeric_limits<float>::infinity(), 32760},
                                           {-std::numeric_limits<float>::infinity(), -32760},
                                           {1e30f, 32760}, {-1e-30f, 0}, {12345.0f, 12345}, {-7.75f, -8},
                                           {-32759.5f, -32760}, {-0.0f, 0}, {1e-40f, 0}, {-1.0f, -1}};
    for (int format : {0, 2}) {
        SampleFormat = format;
        SamplesPerTrace = std::size(cases);
        const std::string name = dir.file("int.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, static_cast<std::size_t>(TraceRecordSize())));
        ResetTraceHeader();
        for (std::size_t i = 0; i < std::size(cases); ++i) TraceSamples[i + 1] = cases[i].first;
        bool error = true;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, name, 0, error);
        f.close();
        const auto bytes = FileBytes(name);
        const std::size_t slots = format == 2 ? 154 : 60;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The stored words are checked in the file itself, not through ReadTraceRecord, so an
            // error in reading cannot cancel one in writing. The + 1 steps over slot 0.
            EXPECT_EQ(BytesAt<std::int16_t>(bytes, slots + 2 * (i + 1)), cases[i].second)
                << "format " << format << " value " << cases[i].first;
            // Format 2 converts into the image that was passed.
            if (format == 2) {
                EXPECT_EQ(int(CurrentTraceHeader.IntSamples[i + 1]), cases[i].second);
            }
        }
    }
}

// What the rounding of a step's results into a 16-bit record changes is counted beside the
// clipped samples, in every format and by hand: the results within +-32760 that are not 0
// (magnitudes from 1e-30, NaNs left out), those written as 0, the squared changes and the squared
// results, and the range of the finite results (clipped ones included). A float record rounds
// nothing; copied 16-bit records count as results held exactly; outside a step nothing counts.
TEST_F(TraceRecordsTest, RoundingOfSixteenBitRecordsIsCounted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> samples = {0.3f, -0.4f, 2.6f, 40000.0f, nan, 0.0f, 1e-31f, -7.5f, -0.5f};
    struct Case {
        int format;
        bool inStep;
        bool copied;
        std::int64_t nonzero, away;
        double error, energy;
        float low, high;
    };
    // By hand: 0.3, -0.4, 2.6, -7.5 and -0.5 are within +-32760 and not 0; 0.3, -0.4 and -0.5
    // become 0 (halves to even), 2.6 becomes 3 and -7.5 becomes -8.
    const double error = 0.09 + 0.16 + 0.16 + 0.25 + 0.25, energy = 0.09 + 0.16 + 6.76 + 56.25 + 0.25;
    // HUGE_VALF as lowest and -HUGE_VALF as highest is the empty range, which any finite result
    // replaces. In the counted rows the error sums to 0.91 and the energy to 63.51. The value
    // 40000 is clipped, so it enters neither sum nor the counts, yet it still sets the highest
    // result.
    const Case cases[] = {
        {2, true, false, 5, 3, error, energy, -7.5f, 40000.0f},
        {0, true, false, 5, 3, error, energy, -7.5f, 40000.0f},
        {3, true, false, 0, 0, 0.0, 0.0, HUGE_VALF, -HUGE_VALF},
        {1, true, false, 0, 0, 0.0, 0.0, HUGE_VALF, -HUGE_VALF},
        {2, false, false, 0, 0, 0.0, 0.0, HUGE_VALF, -HUGE_VALF},
        // The record as written above (0, 0, 3, 32760, 0, 0, 0, -8, 0), copied.
        {2, true, true, 3, 0, 0.0, 9.0 + 32760.0 * 32760.0 + 64.0, -8.0f, 32760.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.inStep ? " in a step" : " outside a step")
                                        << (c.copied ? ", copied" : ""));
        // The counters and sums are global and keep growing, so their values are noted first and
        // each check looks at the difference. A lowest and highest value cannot be subtracted that
        // way, so the range is emptied for each case instead.
        const auto nonzero = RoundedNonzeroSamples.load(), away = RoundedAwaySamples.load();
        const double error0 = RoundingErrorEnergy.load(), energy0 = RoundedResultEnergy.load();
        LowestRoundedResult = HUGE_VALF;
        HighestRoundedResult = -HUGE_VALF;
        SampleFormat = c.format;
        SamplesPerTrace = static_cast<std::uint16_t>(samples.size());
        const std::string name = dir.file("rounded.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, static_cast<std::size_t>(TraceRecordSize())));
        ResetTraceHeader();
        for (std::size_t i = 0; i < samples.size(); ++i) TraceSamples[i + 1] = samples[i];
        bool failed = true;
        if (c.copied) {
            // FiniteFloatRecords is still false here, so writing the float samples counts nothing.
            // It is set only afterwards, and AddWrittenStepRecords then counts from the finished
            // 16-bit record.
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, name, 0, failed);
            f.close();
            FiniteFloatRecords = true;
            const auto bytes = FileBytes(name);
            AddWrittenStepRecords(bytes.data(), 1, bytes.size(), c.format);
            // Only the copy counts.
            LowestRoundedResult = HUGE_VALF;
            HighestRoundedResult = -HUGE_VALF;
            // Puts the totals back to what they were before this case, so that the differences
            // checked below belong to the second call alone. Without this the copied record would
            // count twice, 6 samples that are not 0 instead of 3.
            RoundedNonzeroSamples = nonzero;
            RoundedAwaySamples = away;
            RoundingErrorEnergy = error0;
            RoundedResultEnergy = energy0;
            AddWrittenStepRecords(bytes.data(), 1, bytes.size(), c.format);
        } else {
            FiniteFloatRecords = c.inStep;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, name, 0, failed);
            f.close();
        }
        // Switched off again before the next case, whose plain write or whose row outside a step
        // would otherwise be counted.
        FiniteFloatRecords = false;
        EXPECT_FALSE(failed);
        EXPECT_EQ(RoundedNonzeroSamples.load() - nonzero, c.nonzero);
        EXPECT_EQ(RoundedAwaySamples.load() - away, c.away);
        // The samples are floats, and 0.3 or 2.6 has no exact float form, so the sums can only
        // come close to the decimal figures. The energy gets a relative tolerance, because the
        // copied row reaches about 1.07e9 through 32760 squared.
        EXPECT_NEAR(RoundingErrorEnergy.load() - error0, c.error, 1e-6);
        EXPECT_NEAR(RoundedResultEnergy.load() - energy0, c.energy, 1e-6 * c.energy + 1e-9);
        EXPECT_EQ(LowestRoundedResult.load(), c.low);
        EXPECT_EQ(HighestRoundedResult.load(), c.high);
    }
    LowestRoundedResult = HUGE_VALF;
    HighestRoundedResult = -HUGE_VALF;
}

TEST_F(TraceRecordsTest, BlockRoundingToSixteenBitsIsThatOfEachSample)
{
    // Values over the whole float range, NaNs and infinities among them, rounded as one block of
    // a length no vector width divides, against SampleToInt16 of each value.
    std::vector<float> values;
    // A fixed start value makes the sequence the same on each run, so a failure can be repeated.
    // The values that are not raw bit patterns are multiples of 0.25, so exact halves occur among
    // them and test the tie rule.
    std::uint32_t state = 99;
    for (int i = 0; i < 20003; ++i) {
        state = state * 1664525u + 1013904223u;
        // Every third value a bit pattern of any kind, the others within and around the limit.
        values.push_back(i % 3 == 0 ? std::bit_cast<float>(state) : static_cast<float>(int(state % 80000u) - 40000) / 4.0f);
    }
    // Filled with 12345 so that a word the block routine skips, most likely in the tail, stands
    // out. The length 20003 leaves 3 values over after groups of 4, 8, 16 or 32.
    std::vector<std::int16_t> words(values.size(), 12345);
    SamplesToInt16(values.data(), words.data(), static_cast<int>(values.size()));
    int wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) wrong += words[i] != SampleToInt16(values[i]);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TraceRecordsTest, BlockRoundingWritesToAnOddAddress)
{
    // The samples of a packed record start at any address: words written one byte into a
    // buffer, the bytes around them untouched (values by hand: halves to even, the clip).
    const std::vector<float> values = {0.5f, 1.5f, -2.5f, 40000.0f, -1e9f, 7.0f, 3.49f, -0.51f, 2.5f, 100.0f, 0.0f};
    const std::vector<std::int16_t> expected = {0, 2, -2, 32760, -32760, 7, 3, -1, 2, 100, 0};
    // Two bytes more than the 22 for the words: one guard in front and one behind. The words start
    // at index 1 of the buffer, so each has an odd address, and they are fetched with memcpy
    // because reading through a misaligned pointer is not allowed.
    std::vector<unsigned char> bytes(2 * values.size() + 2, 0xAB);
    SamplesToInt16(values.data(), bytes.data() + 1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::int16_t word = 0;
        std::memcpy(&word, bytes.data() + 1 + 2 * i, sizeof word);
        EXPECT_EQ(word, expected[i]) << values[i];
    }
    EXPECT_EQ(bytes.front(), 0xAB);
    EXPECT_EQ(bytes.back(), 0xAB);
}

TEST_F(TraceRecordsTest, TinyAndNaNFloatSamplesReadAsZero)
{
    const std::string name = dir.file("f.dat");
    // The cut lies between 1e-31, which reads as 0 with either sign, and 1e-29, which is kept
    // unchanged. Infinity is not replaced on reading, unlike NaN.
    EXPECT_EQ(ReadBackFloat(name, 1e-31f), 0.0f);
    EXPECT_EQ(ReadBackFloat(name, -1e-31f), 0.0f);
    EXPECT_EQ(ReadBackFloat(name, 1e-29f), 1e-29f);
    EXPECT_EQ(ReadBackFloat(name, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(ReadBackFloat(name, std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadBackFloat(name, -7.25f), -7.25f);
}

TEST_F(TraceRecordsTest, OldHeadersKeepTheLow16BitsAndLeaveNewFieldsAlone)
{
    for (int format : {0, 1}) {
        SampleFormat = format;
        SamplesPerTrace = 2;
        const std::string name = dir.file("old.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, static_cast<std::size_t>(TraceRecordSize())));
        ResetTraceHeader();
        // An old header has 16 bits for the trace number, so 70000 comes back as 70000 - 65536 =
        // 4464.
        CurrentTraceHeader.TraceNumber = 70000;
        CurrentTraceHeader.Distance = 0.1; // rounded to float32
        bool error = true;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 2, "", 0, error);
        ASSERT_FALSE(error);
        SeekRecord64(f, 0);
        ResetTraceHeader();
        // Values an old header cannot store are set after the reset and before the read. They
        // differ from what the reset leaves, so finding them again shows that the read did not
        // touch them.
        CurrentTraceHeader.Gain = 3.0f;
        CurrentTraceHeader.ScanDirection = 8;
        ReadTraceRecord(f, TraceSamples, 2);
        EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 4464);
        EXPECT_EQ(double(CurrentTraceHeader.Distance), static_cast<double>(0.1f));
        EXPECT_EQ(float(CurrentTraceHeader.Gain), 3.0f);
        EXPECT_EQ(int(CurrentTraceHeader.ScanDirection), 8);
    }
}

TEST_F(TraceRecordsTest, AnUnknownFormatCodeBehavesAsFormatZero)
{
    SamplesPerTrace = 3;
    SampleFormat = 0;
    WriteTestFile(dir.file("zero.dat"), 2);
    SampleFormat = 7;
    WriteTestFile(dir.file("seven.dat"), 2);
    EXPECT_EQ(FileBytes(dir.file("seven.dat")), FileBytes(dir.file("zero.dat")));
}

TEST_F(TraceRecordsTest, ARecordCutShortReadsZeroNotThePreviousTrace)
{
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        SampleFormat = format;
        SamplesPerTrace = 20;
        const std::string name = dir.file("cut.dat");
        WriteTestFile(name, 2);
        auto bytes = FileBytes(name);
        bytes.resize(bytes.size() - 20); // the last 10 int16 or 5 float samples are lost
        WriteFileBytes(name, bytes);
        RecordFile f;
        ASSERT_TRUE(f.openRead(name, static_cast<std::size_t>(TraceRecordSize())));
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
        // The first read fills TraceSamples with the whole trace 1, whose values in the lost
        // places are not 0. Had the second, short read left those places alone, the zero check
        // below would find trace 1 there.
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
        EXPECT_EQ(IOResult(), 0); // read errors are not reported
        EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 2);
        const int lost = format == 1 || format == 3 ? 5 : 10;
        for (int i = 1; i <= 20 - lost; ++i) EXPECT_EQ(TraceSamples[i], SampleValue(2, i));
        for (int i = 21 - lost; i <= 20; ++i) EXPECT_EQ(TraceSamples[i], 0.0f) << i;
        EXPECT_TRUE(EofFile(f));
    }
}

TEST_F(TraceRecordsTest, SampleCountsBeyondTheBuffersAreNeverOverrun)
{
    // A count above 65000 is limited to the buffers; samples beyond the record read as 0.
    SampleFormat = 3;
    SamplesPerTrace = 4;
    WriteTestFile(dir.file("f.dat"), 1);
    RecordFile f;
    ASSERT_TRUE(f.openRead(dir.file("f.dat"), static_cast<std::size_t>(TraceRecordSize())));
    // The 7 marks places that the read does not write. A request for 70000 samples is cut to
    // 65000, so sample 65000 is set to 0, while 65001 keeps its 7.
    TraceSamples.fill(7.0f);
    ReadTraceRecord(f, TraceSamples, 70000);
    EXPECT_EQ(TraceSamples[4], SampleValue(1, 4));
    EXPECT_EQ(TraceSamples[5], 0.0f);
    EXPECT_EQ(TraceSamples[65000], 0.0f);
    EXPECT_EQ(TraceSamples[65001], 7.0f);

    // A header count of 65535 still gives whole records of that size, read without overrun.
    SampleFormat = 2;
    // 65535 is the largest count the 16-bit SamplesPerTrace can hold and lies above the 65000
    // limit. The record size still follows the full count, 154 + 2 * 65536 = 131226 bytes, so that
    // later records in such a file would be found at the right place.
    SamplesPerTrace = 65535;
    const std::string big = dir.file("big.dat");
    RecordFile out;
    ASSERT_TRUE(out.create(big, static_cast<std::size_t>(TraceRecordSize())));
    ResetTraceHeader();
    TraceSamples.fill(1.0f);
    bool error = true;
    WriteTraceRecord(out, TraceSamples, CurrentTraceHeader, 65535, "", 0, error);
    EXPECT_FALSE(error);
    out.close();
    EXPECT_EQ(FileBytes(big).size(), 156u + 2u * 65535u);
    RecordFile in;
    ASSERT_TRUE(in.openRead(big, static_cast<std::size_t>(TraceRecordSize())));
    ReadTraceRecord(in, TraceSamples, 65535);
    EXPECT_EQ(TraceSamples[65000], 1.0f);
}

TEST_F(TraceRecordsTest, CheckOfTheSampleCountNamesTheFile)
{
    for (int n : {0, 65001, 65535}) {
        SamplesPerTrace = static_cast<std::uint16_t>(n);
        EXPECT_FALSE(CheckSampleCountForTraces("/data/LINE1.00T"));
    }
    SamplesPerTrace = 65000;
    // 65000 itself is still accepted and adds no message, which is why three texts are expected
    // for four calls.
    EXPECT_TRUE(CheckSampleCountForTraces("/data/LINE1.00T"));
    const auto texts = Dialogs().texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "samples per trace 0 not between 1 and 65000 - traces of /data/LINE1.00T cannot be read");
    EXPECT_EQ(texts[2], "samples per trace 65535 not between 1 and 65000 - traces of /data/LINE1.00T cannot be read");
}

TEST_F(TraceRecordsTest, WriteFailuresAreReportedInEveryFormat)
{
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        // Clears the messages of the previous format, since the checks at the end of the loop go
        // by position.
        Dialogs().reset();
        SampleFormat = format;
        SamplesPerTrace = 8;
        // Not enough free space: nothing written, Abort message with the first character.
        const std::string name = dir.file("w.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, static_cast<std::size_t>(TraceRecordSize())));
        bool error = false;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 8, name, std::int64_t(1) << 62, error);
        EXPECT_TRUE(error);
        // The drive number is the first character of the name less 64, kept in 8 bits: '/' is 47,
        // and -17 wraps to 239.
        EXPECT_EQ(ProjectDriveNumber, static_cast<std::uint8_t>('/' - 64));
        EXPECT_EQ(FileBytes(name).size(), 0u);
        // The same without the setting, or without a name, writes.
        CheckDiskSpaceSetting = false;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 8, name, std::int64_t(1) << 62, error);
        EXPECT_FALSE(error);
        CheckDiskSpaceSetting = true;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 8, "", std::int64_t(1) << 62, error);
        EXPECT_FALSE(error);
        EXPECT_TRUE(CloseWrittenFile(f, error));
        EXPECT_FALSE(error);
        // Three writes were tried on this file, but the one refused for lack of space left nothing
        // behind, so two records are there.
        EXPECT_EQ(FileBytes(name).size(), 2u * static_cast<std::size_t>(TraceRecordSize()));

        // A file open for reading only: a write error.
        RecordFile r;
        ASSERT_TRUE(r.openRead(name, static_cast<std::size_t>(TraceRecordSize())));
        WriteTraceRecord(r, TraceSamples, CurrentTraceHeader, 8, "", 0, error);
        EXPECT_TRUE(error);
        // A full device: disk full, at the write when every write goes to the system at once,
        // else at the latest when the file is closed.
        RecordFile full;
        if (full.create("/dev/full", static_cast<std::size_t>(TraceRecordSize()))) {
            // With no buffer the write itself reaches the device and fails. The second round keeps
            // the default buffer, so the write reports success and the failure appears only in
            // CloseWrittenFile; a caller that ignored the result of closing would lose the trace
            // unnoticed.
            full.setWriteBuffer(0);
            WriteTraceRecord(full, TraceSamples, CurrentTraceHeader, 8, "", 0, error);
            EXPECT_TRUE(error);
            ASSERT_TRUE(full.create("/dev/full", static_cast<std::size_t>(TraceRecordSize())));
            full.setWriteBuffer(DefaultWriteBuffer);
            WriteTraceRecord(full, TraceSamples, CurrentTraceHeader, 8, "", 0, error);
            EXPECT_FALSE(error);
            EXPECT_FALSE(CloseWrittenFile(full, error));
            EXPECT_TRUE(error);
        }
        const auto& m = Dialogs().messages();
        ASSERT_GE(m.size(), 2u);
        // The file system is named by its mount point, as df reports it.
        EXPECT_EQ(m[0].text, "not enough space on disk " + MountPointByDf(name) + " available - please check");
        EXPECT_EQ(m[0].buttons, unsigned(mbAbort));
        // Each failed write names the file written and the reason.
        EXPECT_EQ(m[1].text.rfind("error during writing " + name + ": ", 0), 0u) << m[1].text;
        EXPECT_EQ(m[1].buttons, unsigned(mbOK));
        // Two more messages exist only where /dev/full could be opened: one from the unbuffered
        // write, one from closing the buffered file.
        if (m.size() > 2) {
            EXPECT_EQ(m[2].text, "error during writing /dev/full: disk full");
            ASSERT_EQ(m.size(), 4u);
            EXPECT_EQ(m[3].text, "error during writing /dev/full: disk full");
        }
    }
}

TEST_F(TraceRecordsTest, ResetsClearHeadersAndSetGainToOne)
{
    CurrentTraceHeader.TraceNumber = 5;
    CurrentTraceHeader.Spare[3] = 9;
    CurrentTraceHeader.IntSamples[65000] = 4;
    ResetTraceHeader();
    EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 0);
    EXPECT_EQ(int(CurrentTraceHeader.Spare[3]), 0);
    EXPECT_EQ(int(CurrentTraceHeader.IntSamples[65000]), 0);
    EXPECT_EQ(float(CurrentTraceHeader.Gain), 1.0f);

    TraceImage a{};
    TraceHeader b{};
    a.Distance = 3;
    a.IntSamples[1] = 6;
    b.Spare[0] = 1;
    // Unlike ResetTraceHeader, which also clears the samples of the global header, the pair
    // version resets only header fields.
    ResetTraceHeaderPair(a, b);
    EXPECT_EQ(double(a.Distance), 0.0);
    EXPECT_EQ(int(b.Spare[0]), 0);
    EXPECT_EQ(float(a.Gain), 1.0f);
    EXPECT_EQ(float(b.Gain), 1.0f);
    EXPECT_EQ(int(a.IntSamples[1]), 6); // the sample area is not touched
}

TEST_F(TraceRecordsTest, CopyTraceHeaderTakesTheBlockOfTheFormat)
{
    auto intBlock = std::make_unique<TraceImage>();
    auto floatBlock = std::make_unique<FloatTraceImage>();
    intBlock->TraceNumber = 1;
    intBlock->Spare[0] = 5;
    intBlock->IntSamples[0] = -3;
    intBlock->IntSamples[3] = 12;
    floatBlock->TraceNumber = 2;
    floatBlock->FloatSamples[3] = 1.25f;
    SamplesPerTrace = 3;
    TraceHeader dest{};
    std::vector<float> samples(5, 9.0f);
    SampleFormat = 2;
    // SampleFormat decides which block is the source: 2 takes the 16-bit one, 3 the float one.
    // Slots 0 to SamplesPerTrace are converted, here 0 to 3, so the 9 in slot 4 survives.
    // SamplesInTrace comes out as 3 although the block holds 0 there, because it is taken from
    // SamplesPerTrace.
    CopyTraceHeaderForFormat(*intBlock, *floatBlock, dest, samples.data());
    EXPECT_EQ(int(dest.TraceNumber), 1);
    EXPECT_EQ(int(dest.SamplesInTrace), 3);
    EXPECT_EQ(int(dest.Spare[0]), 0); // only bytes 0..129 are copied
    EXPECT_EQ(samples[0], -3.0f);
    EXPECT_EQ(samples[3], 12.0f);
    EXPECT_EQ(samples[4], 9.0f);
    SampleFormat = 3;
    CopyTraceHeaderForFormat(*intBlock, *floatBlock, dest, samples.data());
    EXPECT_EQ(int(dest.TraceNumber), 2);
    EXPECT_EQ(samples[3], 1.25f);
}

TEST_F(TraceRecordsTest, DistanceRangeOfADataFile)
{
    SampleFormat = 2;
    SamplesPerTrace = 3;
    WriteTestFile(dir.file("d.dat"), 4); // distances 10.5 .. 42
    // Limits how many traces are looked at: three of the four give 3 * 10.5 = 31.5 as the highest
    // distance.
    SavedNumberOfTraces = 3;
    float lo = 0, hi = 0;
    ASSERT_TRUE(ReadDistanceRange(dir.file("d.dat"), lo, hi));
    EXPECT_EQ(lo, 10.5f);
    EXPECT_EQ(hi, 31.5f);
    SavedNumberOfTraces = 100; // more than the file holds: the file's end stops it
    ASSERT_TRUE(ReadDistanceRange(dir.file("d.dat"), lo, hi));
    EXPECT_EQ(hi, 42.0f);
    // A file that cannot be opened gives false without a dialog, as the last check confirms, so
    // telling the user is left to the caller.
    EXPECT_FALSE(ReadDistanceRange(dir.file("missing.dat"), lo, hi));
    EXPECT_TRUE(Dialogs().messages().empty());
}
