// The 1024-byte text trace headers of the BGR family: field layouts, the common and the
// member-specific fields, the copy of the header bytes, and the HELI time record.

#include "ImportTestSupport.h"

#include "import/headers/BgrTraceHeaders.h"

namespace {

// A trace header of the member with the given field texts (others blank, NUL-filled for
// field 2), each field followed by the separator "|".
std::vector<std::uint8_t> BgrHeader(BgrMember member, const std::map<int, std::string>& fields)
{
    int count = 0;
    const std::int16_t* widths = BgrFieldWidths(member, count);
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= count; ++n) {
        std::string text = fields.count(n) ? fields.at(n) : std::string();
        // The resize cuts a longer text as well as padding a shorter one, so each field keeps its
        // column whatever a test passes in. The widths array starts at 0 while fields count from
        // 1.
        text.resize(static_cast<std::size_t>(widths[n - 1]), n == 2 ? '\0' : ' ');
        AppendText(bytes, text);
        bytes.push_back('|');
    }
    return bytes;
}

// Gain groups of 19 characters: six integers of 5, 5, 2, 2, 2 and 3 characters.
std::string GainGroups(int groups)
{
    std::string text;
    for (int g = 1; g <= groups; ++g) {
        char group[64]; // 19 characters for the groups written here
        // The reader splits the groups by column alone, so each must stay 19 characters wide with
        // no separator. Group 3 reads "   30   35 3-3 3103". The minus binds before the remainder,
        // so group 12 gives -2 rather than -12, which would overflow its two columns.
        std::snprintf(group, sizeof group, "%5d%5d%2d%2d%2d%3d", g * 10, g * 10 + 5, g, -g % 10, 3, g + 100);
        text += group;
    }
    return text;
}

class BgrTraceHeadersTest : public ImportStateTest {};

// A header's size is the sum of its field widths plus one separator per field. That sum must come
// to 1024 for each member, because a wrong width would shift the fields after it and the samples
// behind the header.
TEST_F(BgrTraceHeadersTest, LayoutsFillExactlyOneKilobyte)
{
    for (const BgrMember member : {BgrMember::Emr, BgrMember::EmrNew, BgrMember::EmrHeli, BgrMember::Dmtkr, BgrMember::Bhru}) {
        EXPECT_EQ(BgrHeader(member, {}).size(), static_cast<std::size_t>(BgrTraceHeaderSize));
    }
}

TEST_F(BgrTraceHeadersTest, MembersReadTheirFields)
{
    // Field 7 counts from 0, so "3" becomes record number 4 in the members that take it. Field 15
    // serves as the height of both shot and receiver, and the stack rate 8 is 7.6 rounded.
    const std::map<int, std::string> common = {{7, "3"},     {10, "10.0"}, {12, "1.0"},  {14, "2.5"}, {15, "1.5"},
                                               {17, "3.5"},  {20, "100"},  {21, "7.6"}};
    // Increments in field 23 are divided by 1000 for the EMR members, so "250" gives 0.25. BHRU
    // takes its sample count from the record length in field 38: (1824 - 1024) / 2 = 400 samples
    // of 16 bits. A length of 99999 would give far more, so the count is held to range over
    // increment, 50 / 0.1 = 500.
    struct Case {
        const char* name;
        BgrMember member;
        std::map<int, std::string> fields;
        std::int32_t fieldRecord;
        double cmpX;
        std::uint16_t samples;
        float timeIncrement, timeRange;
        double startTime;
        int markerFlag, fFlag, timeGainFlag, gainGroups;
        double gainOffset, externalGain;
        std::array<double, 3> p, q;
    } cases[] = {
        {"BGREMR", BgrMember::Emr, {{22, "100"}, {23, "250"}, {30, "1"}, {36, "-5"}, {37, "400"}},
         0, 0.0, 400, 0.25f, 100.0f, -5.0, 1, 0, 0, 0, 0, 0, {}, {}},
        {"BGREMRNEW", BgrMember::EmrNew,
         {{22, "128"}, {23, "500"}, {29, "F"}, {32, "15"}, {34, "2x"}, {37, GainGroups(14)}, {41, "-2"}, {42, "256"}},
         4, 10.0, 256, 0.5f, 128.0f, -2.0, 0, 1, 1, 14, 15, 2, {}, {}},
        {"BGREMRNEW calibrated", BgrMember::EmrNew, {{38, "1"}, {39, "0.5"}, {40, "-2"}, {29, "x"}, {42, "99999"}},
         4, 10.0, 65000, 0.0f, 0.0f, 0.0, 0, 0, 0, 14, 0, 0, {1, 0.5, -2}, {}},
        {"BGREMRHELI", BgrMember::EmrHeli, {{29, "f"}, {38, "1"}, {47, "4"}, {48, "5"}, {49, "6"}, {42, "300"}},
         0, 0.0, 300, 0.0f, 0.0f, 0.0, 0, 1, 0, 14, 0, 0, {1, 0, 0}, {4, 5, 6}},
        {"DMTKR", BgrMember::Dmtkr, {{37, GainGroups(14)}, {42, "128"}}, 4, 10.0, 128, 0.0f, 0.0f, 0.0, 0, 0, 1, 14, 0,
         0, {}, {}},
        {"BGRBHRU", BgrMember::Bhru,
         {{22, "0.05"}, {23, "0.1"}, {30, "3"}, {32, "4"}, {35, GainGroups(16)}, {38, "1824"}}, 4, 10.0, 400, 0.1f,
         50.0f, 0.0, 0, 0, 1, 16, 3, 4, {}, {}},
        {"BGRBHRU, length longer than the samples", BgrMember::Bhru, {{22, "0.05"}, {23, "0.1"}, {38, "99999"}}, 4,
         10.0, 500, 0.1f, 50.0f, 0.0, 0, 0, 1, 16, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        // Values no header supplies are planted here and in the stack rate below, so an expected 0
        // or 8 shows that the reader really wrote it and did not just leave the reset state.
        StartTime = 9.0;
        NominalFrequency = 9.0f;
        auto fields = common;
        // A map insert keeps an entry that already exists, so a case cannot override a common
        // field this way. The cases use field numbers from 22 up, which do not clash.
        fields.insert(c.fields.begin(), c.fields.end());
        RecordFile& f = openBytes("trace.emr", BgrHeader(c.member, fields));
        BgrTraceValues v;
        v.StackRate = 77;
        EXPECT_TRUE(ReadBgrTraceHeader(c.member, f, nullptr, v));
        EXPECT_EQ(f.bytePosition(), BgrTraceHeaderSize);
        const TraceHeader& t = CurrentTraceHeader;
        EXPECT_EQ(int(t.FieldRecordNo), c.fieldRecord);
        EXPECT_DOUBLE_EQ(t.Distance, 10.0);
        EXPECT_FLOAT_EQ(ShotReceiverDistance, 1.0f);
        EXPECT_DOUBLE_EQ(t.ReceiverX, 10.5); // field 13 blank: distance + half the separation
        EXPECT_DOUBLE_EQ(t.ShotX, 9.5);      // field 16 blank: distance - half the separation
        EXPECT_DOUBLE_EQ(t.ReceiverY, 2.5);
        EXPECT_DOUBLE_EQ(t.ShotZ, 1.5);
        EXPECT_DOUBLE_EQ(t.ReceiverZ, 1.5);
        EXPECT_DOUBLE_EQ(t.ShotY, 3.5);
        // EMR and HELI headers leave the midpoint at 0, while the other members set it to the
        // distance, 10.
        EXPECT_DOUBLE_EQ(t.CMPX, c.cmpX);
        EXPECT_EQ(v.StackRate, 8);
        EXPECT_EQ(SamplesPerTrace, c.samples);
        if (c.samples > 0) {
            EXPECT_EQ(int(t.SamplesInTrace), c.samples);
        }
        EXPECT_FLOAT_EQ(TimeIncrement, c.timeIncrement);
        EXPECT_FLOAT_EQ(TimeRange, c.timeRange);
        EXPECT_DOUBLE_EQ(StartTime, c.startTime);
        EXPECT_FLOAT_EQ(t.TimeDelay, static_cast<float>(c.startTime));
        EXPECT_FLOAT_EQ(NominalFrequency, 0.0f);
        EXPECT_EQ(v.MarkerFlag, c.markerFlag);
        EXPECT_EQ(int(t.Marker), c.markerFlag);
        EXPECT_EQ(v.FirstCharFFlag, c.fFlag);
        EXPECT_EQ(v.TimeGainFlag, c.timeGainFlag);
        // The count is fixed by the member, 14 or 16, and holds even where the gain field is
        // blank, as in the calibrated and HELI cases.
        EXPECT_EQ(v.GainSegmentCount, c.name == std::string("BGREMR") ? 0 : c.gainGroups);
        EXPECT_DOUBLE_EQ(v.GainOffset, c.gainOffset);
        EXPECT_DOUBLE_EQ(v.ExternalGain, c.externalGain);
        // Blank calibration fields read as 0: the HELI case fills only field 38 of the first
        // triple and expects (1, 0, 0).
        EXPECT_EQ(v.Calibration, c.p);
        EXPECT_EQ(v.SecondCalibration, c.q);
        // Segment contents are compared only where the case wrote gain groups, since the segment
        // count alone does not show that there was any text to parse.
        const bool groupsGiven = (c.member == BgrMember::EmrNew && fields.count(37)) || c.member == BgrMember::Dmtkr ||
                                 (c.member == BgrMember::Bhru && fields.count(35));
        if (groupsGiven) {
            const bool dmtkr = c.member == BgrMember::Dmtkr;
            // Index 2 is the third group, 30, 35, 3, -3, 3, 103 from GainGroups. DMTKR is expected
            // to drop the third and fourth numbers and store 0 for them.
            const std::array<std::int32_t, 6> third{30, 35, dmtkr ? 0 : 3, dmtkr ? 0 : -3, 3, 103};
            EXPECT_EQ(v.GainSegments[2], third);
        }
        if (c.samples == 65000) {
            EXPECT_TRUE(HasNoteContaining("trace.emr: trace header sample count 99999 limited to 65000"));
        }
    }
}

TEST_F(BgrTraceHeadersTest, CopiesTheHeaderBytesUnchanged)
{
    std::vector<std::uint8_t> two = BgrHeader(BgrMember::Emr, {{10, "1.0"}});
    const std::vector<std::uint8_t> second = BgrHeader(BgrMember::Emr, {{10, "2.0"}});
    // The headers follow each other with no samples between, because a read ends right after its
    // 1024 bytes and the next call starts there.
    two.insert(two.end(), second.begin(), second.end());
    RecordFile& f = openBytes("two.emr", two);
    RecordFile copy;
    ASSERT_TRUE(copy.create(dir.file("copy.bge"), 1));
    BgrTraceValues v;
    EXPECT_TRUE(ReadBgrEmrTraceHeader(f, copy, true, v));
    EXPECT_EQ(copy.byteSize(), 1024);
    // With the flag off the header is still parsed, as the distance 2.0 below shows, but the copy
    // must not grow.
    EXPECT_TRUE(ReadBgrEmrTraceHeader(f, copy, false, v));
    EXPECT_EQ(copy.byteSize(), 1024);
    EXPECT_DOUBLE_EQ(CurrentTraceHeader.Distance, 2.0);
    // The copy is closed before a second stream opens the same path, so that the comparison sees
    // the finished file.
    copy.close();
    std::ifstream in(dir.file("copy.bge"), std::ios::binary);
    const std::vector<std::uint8_t> copied{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(copied, std::vector<std::uint8_t>(two.begin(), two.begin() + 1024));

    // The file ends within the next header: false, and the I/O result is left for the caller.
    EXPECT_FALSE(ReadBgrEmrTraceHeader(f, copy, false, v));
    EXPECT_EQ(IOResult(), IoReadPastEnd);
}

// The 16 characters hold hours, minutes, seconds, two digits of hundredths and five of trace
// number. "12:30:45:6700123" is 45045 s plus 0.67, so 4504567 hundredths, and trace 00123. A trace
// number of 0 or one that is not numeric comes back as -1, while the call still succeeds and the
// time is kept.
TEST_F(BgrTraceHeadersTest, HeliTimeRecord)
{
    struct Case {
        const char* record;
        std::int32_t timeOfDay;
        double seconds;
        int traceNumber;
    } cases[] = {
        {"12:30:45:6700123", 4504567, 45045.67, 123},
        {"00:00:01:0000005", 100, 1.0, 5},
        {"23:59:59:9900000", 8639999, 86399.99, -1},
        {"01:02:03:04abcde", 372304, 3723.04, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        std::vector<std::uint8_t> bytes;
        AppendText(bytes, c.record);
        RecordFile& f = openBytes("heli.emr", bytes);
        int trace = 0;
        EXPECT_TRUE(ReadHeliTimeRecord(f, trace));
        EXPECT_EQ(int(CurrentTraceHeader.TimeOfDay), c.timeOfDay);
        // The seconds are a binary double, in which 45045.67 has no exact value, hence the
        // tolerance; the hundredths are an integer and compared exactly.
        EXPECT_NEAR(CurrentTraceHeader.TimeCollect, c.seconds, 1e-9);
        EXPECT_EQ(trace, c.traceNumber);
    }
}

} // namespace
