// JSF, KGS and PS3-Sonne recordings made by the tests from their trace header layouts: the item
// offsets, the sample codings, the message search of JSF, the event markers, the coordinate
// scalers of PS3-Sonne and the traces without a delay that it reads past.

#include "ReaderTestSupport.h"

#include "import/readers/SonarSeismicReaders.h"

namespace {

constexpr int KgsCode = 27;
constexpr int JsfCode = 28;
constexpr int Ps3Code = 29;

// A 240-byte header with items put at their offsets (int16 unless told).
struct ItemHeader {
    // Chooses the item table. It is looked up on each put, so it must be set before the first one:
    // item 61 lies at byte 158 for PS3 but at 160 for JSF.
    bool ps3 = false;
    bool bigEndian = false;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(SonarTraceHeaderSize, 0);

    // Returns the header itself so that puts can be chained. The caller picks the width to suit
    // the format: item 40 lies at 116 in both tables, but is written with put32 for JSF and put16
    // for PS3.
    ItemHeader& put16(int item, std::int16_t v)
    {
        const auto at = static_cast<std::size_t>(SonarItemOffset(item, ps3));
        bigEndian ? PutBE(bytes, at, v) : PutLE(bytes, at, v);
        return *this;
    }
    ItemHeader& put32(int item, std::int32_t v)
    {
        const auto at = static_cast<std::size_t>(SonarItemOffset(item, ps3));
        bigEndian ? PutBE(bytes, at, v) : PutLE(bytes, at, v);
        return *this;
    }
};

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A JSF message header of the type and size.
std::vector<std::uint8_t> JsfMessage(std::int16_t type, std::int32_t size)
{
    std::vector<std::uint8_t> b(JsfMessageHeaderSize, 0);
    PutLE(b, 0, std::int16_t{0x1601});
    PutLE(b, 4, type);
    // The size counts the bytes after this 16-byte header, not the header itself; a reader adds it
    // to the header's end to find the next message.
    PutLE(b, 12, size);
    return b;
}

// The position of a JSF ping: coordinate unit (item 26) and x, y (items 24, 25).
struct JsfPosition {
    std::int16_t unit = 1; // millimetres
    std::int32_t x = 1500, y = -2500;
};

// A JSF sonar message of int16 samples (pairs with item 11 = 1, the second value 999).
std::vector<std::uint8_t> JsfSonar(const std::vector<std::int16_t>& samples, std::int16_t weighting, bool pairs,
                                   std::int16_t event = 0, JsfPosition at = {})
{
    ItemHeader h;
    // Item 39 counts samples, not stored values: with pairs the body holds twice as many int16
    // values as it says. Item 2 is the delay in samples, so with the 2000 ns of item 40 a delay of
    // 10 becomes 20000 ns.
    h.put32(2, 10).put32(3, 7).put32(4, 3).put16(11, pairs ? 1 : 0).put16(39, static_cast<std::int16_t>(samples.size()));
    h.put32(40, 2000).put16(65, weighting).put16(73, event);
    h.put16(26, at.unit).put32(24, at.x).put32(25, at.y);
    // Items 61 to 63 are the clock 13:14:15, which the tests expect as 47655 seconds in
    // TimeCollect.
    h.put16(60, 12).put16(61, 13).put16(62, 14).put16(63, 15);
    std::vector<std::uint8_t> body = h.bytes;
    for (std::int16_t v : samples) {
        PutLE(body, body.size(), v);
        // The second value of each pair must be skipped; a reader that took it for a sample would
        // show 999 among the expected values.
        if (pairs) PutLE(body, body.size(), std::int16_t{999});
    }
    // The body is complete before its message header is made, because the header states the body's
    // size: 240 bytes and 2 for each stored value.
    std::vector<std::uint8_t> m = JsfMessage(JsfSonarMessageType, static_cast<std::int32_t>(body.size()));
    Append(m, body);
    return m;
}

} // namespace

TEST(SonarHeaderLayout, ItemsLieAtTheirDocumentedOffsets)
{
    // JSF items and their byte offsets as the format tables list them.
    const std::pair<int, int> jsf[] = {{2, 4},   {3, 8},   {4, 12},  {11, 34},  {22, 72},  {24, 80},
                                       {26, 88}, {36, 108}, {39, 114}, {40, 116}, {60, 158}, {61, 160},
                                       {63, 164}, {65, 168}, {73, 184}, {100, 238}};
    for (auto [item, offset] : jsf) EXPECT_EQ(SonarItemOffset(item, false), offset) << "JSF item " << item;
    // The two tables drift apart: byte 158 is item 60 in JSF but item 61 here. Item 84 starts at
    // the odd offset 209, so it cannot be reached by counting in 16-bit steps.
    const std::pair<int, int> ps3[] = {{3, 8},    {12, 36},  {16, 52},  {17, 56},  {20, 68},  {21, 70},
                                       {22, 72},  {25, 84},  {39, 114}, {40, 116}, {61, 158}, {64, 164},
                                       {73, 184}, {75, 192}, {84, 209}, {98, 238}};
    for (auto [item, offset] : ps3) EXPECT_EQ(SonarItemOffset(item, true), offset) << "PS3 item " << item;
}

// Bits 5 and 6 of the first byte are the gain index, bit 4 is the sign, and its low four bits with
// the second byte form a 12-bit mantissa. The value is 2.5 x mantissa divided by 256, 32, 4 or 1
// for gain index 0 to 3. For example, 0x61 0x00 has index 3 and mantissa 256, giving 640. The sign
// is a flag, not two's complement: 0x10 0x00 is 0.
TEST(SonarHeaderLayout, Ps3SamplesAreGainRanged)
{
    struct Case {
        std::uint8_t b0, b1;
        float value;
    } cases[] = {
        {0x3F, 0xFF, -2.5f * 4095.0f / 32.0f}, // mantissa 4095, sign 1, gain index 1
        {0x00, 0x10, 2.5f * 16.0f / 256.0f},
        {0x61, 0x00, 2.5f * 256.0f},           // gain index 3, mantissa 256
        {0xC2, 0x01, 2.5f * 513.0f / 4.0f},    // bit 7 not used, gain index 2
        {0x10, 0x00, 0.0f},
    };
    // Exact comparison holds because the divisors are powers of two and the products fit a float
    // without rounding.
    for (const Case& c : cases) EXPECT_EQ(DecodePs3Sample(c.b0, c.b1), c.value) << int(c.b0) << " " << int(c.b1);
}

class SonarReadersTest : public ReaderConversionTest {};

// --- JSF ---------------------------------------------------------------------------------

TEST_F(SonarReadersTest, JsfWeightingExponentScalesTheSamples)
{
    // Both layouts must give the same traces, so the expected values below are shared by the two
    // passes.
    for (const bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "pairs" : "single values");
        // A weighting of 3 divides by 2 to the power 3: 8, 16, -24 become 1, 2, -3.
        std::vector<std::uint8_t> file = JsfSonar({8, 16, -24}, 3, pairs);
        Append(file, JsfSonar({40, 0, 8}, 3, pairs));
        const std::string name = pairs ? "PAIRS.JSF" : "SINGLE.JSF";
        writeInput(name, file);
        const auto traces = convertOne(JsfCode, name);
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(traces[0].samples, (std::vector<float>{1.0f, 2.0f, -3.0f}));
        EXPECT_EQ(traces[1].samples, (std::vector<float>{5.0f, 0.0f, 1.0f}));
        // 2000 ns in "ns"; delay 10 samples; millimetre coordinates; the clock items.
        EXPECT_FLOAT_EQ(TimeIncrement, 2000.0f);
        EXPECT_FLOAT_EQ(+traces[1].header.TimeDelay, 20000.0f);
        EXPECT_DOUBLE_EQ(+traces[0].header.ShotX, 1.5);
        EXPECT_DOUBLE_EQ(+traces[0].header.ReceiverY, -2.5);
        EXPECT_EQ(+traces[0].header.FieldRecordNo, 7);
        EXPECT_EQ(+traces[0].header.FieldTraceNo, 3);
        EXPECT_DOUBLE_EQ(+traces[0].header.TimeCollect, 13 * 3600 + 14 * 60 + 15);
    }
}

TEST_F(SonarReadersTest, JsfNavigationInMetresGivesTheLineAlongItsTrack)
{
    // Four pings at (0, 0), (3, 4), (6, 8) and (6, 14) m: 5 + 5 + 6 = 16 m over 3 intervals.
    // Positions in minutes of arc are no distances, and a line the user typed stays.
    struct Case {
        const char* label;
        std::int16_t unit;
        std::int32_t perMetre; // the position unit per metre
        bool typed;
        bool track;
    };
    const Case cases[] = {
        {"millimetres", 1, 1000, false, true},
        {"decimetres", 0, 10, false, true},
        {"minutes of arc", 2, 1000, false, false},
        {"typed line", 1, 1000, true, false},
    };
    const std::pair<int, int> metres[] = {{0, 0}, {3, 4}, {6, 8}, {6, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> file;
        // Scales the metre positions to the case's unit: x = 3 is stored as 3000 in millimetres
        // and as 30 in decimetres, so both must give the same 16 m line.
        for (const auto& [x, y] : metres)
            Append(file, JsfSonar({1, 2}, 0, false, 0, {c.unit, x * c.perMetre, y * c.perMetre}));
        writeInput("NAV.JSF", file);
        // Set again for each case, because a track case replaces XEnd with 16. Where no track is
        // used, 97.5 stays and the spacing over 3 intervals is 32.5.
        XStart = 0.0;
        XEnd = 97.5;
        ImportLineGeometryEntered = c.typed;
        // Drops the report of the case before. The first two cases write the track line that the
        // last two must not find. On the first pass there may be no such file, which remove
        // accepts.
        std::filesystem::remove(dir.file("IMPORT.REP"));
        const auto traces = convertOne(JsfCode, "NAV.JSF");
        ASSERT_EQ(traces.size(), 4u);
        if (c.track) {
            EXPECT_NEAR(XEnd, 16.0, 1e-5);
            EXPECT_FLOAT_EQ(TraceIncrement, 16.0f / 3.0f);
            EXPECT_TRUE(reportHas("line along the GPS track of the traces: XStart 0, XEnd 16, trace spacing 5.333333"))
                << testing::PrintToString(reportLines());
        } else {
            EXPECT_NEAR(XEnd, 97.5, 1e-5);
            EXPECT_FLOAT_EQ(TraceIncrement, 32.5f);
            EXPECT_FALSE(reportHas("line along the GPS track"));
        }
        EXPECT_DOUBLE_EQ(XStart, 0.0);
    }
}

TEST_F(SonarReadersTest, JsfMessagesOfOtherTypesArePassedOverBySize)
{
    std::vector<std::uint8_t> file;
    for (int t = 0; t < 3; ++t) {
        // A 40-byte message that would read as a sonar header if it were not passed over.
        Append(file, JsfMessage(82, 40));
        Append(file, std::vector<std::uint8_t>(40, 0x50));
        // The loop number is the first sample, so traces[2] starting with 2 shows that the sonar
        // messages were found in order, with none lost between the others.
        Append(file, JsfSonar({static_cast<std::int16_t>(t), 5}, 0, false));
    }
    writeInput("MIXED.JSF", file);
    const auto traces = convertOne(JsfCode, "MIXED.JSF");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[2].samples, (std::vector<float>{2.0f, 5.0f}));
}

TEST_F(SonarReadersTest, JsfLongestTraceGivesTheSampleCountAndShorterOnesEndInZeros)
{
    // The shortest way to a wrong count is to trust the first trace: it has 2 samples, the second
    // has 4, so the whole file must be looked through before the count is known.
    std::vector<std::uint8_t> file = JsfSonar({1, 2}, 0, false);
    Append(file, JsfSonar({3, 4, 5, 6}, 0, false));
    Append(file, JsfSonar({7}, 0, false));
    writeInput("LENGTHS.JSF", file);
    const auto traces = convertOne(JsfCode, "LENGTHS.JSF");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{1, 2, 0, 0}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{3, 4, 5, 6}));
    EXPECT_EQ(traces[2].samples, (std::vector<float>{7, 0, 0, 0}));
}

TEST_F(SonarReadersTest, JsfMessageCutShortIsDropped)
{
    std::vector<std::uint8_t> file = JsfSonar({1, 2}, 0, false);
    Append(file, JsfSonar({3, 4}, 0, false));
    // Each message is 16 + 240 + 4 = 260 bytes. Cutting 2 leaves 258 of the second: a whole header
    // and one sample of the two it states. It is dropped, not kept as a shorter trace.
    const auto traces = convertCutShort(JsfCode, "CUT.JSF", file, 2, 16 + 240 + 2);
    ASSERT_EQ(traces.size(), 1u);
}

// --- KGS ---------------------------------------------------------------------------------

namespace {

// A KGS trace: 120 words (word k at byte 2(k - 1)), then 32-bit samples.
std::vector<std::uint8_t> KgsTrace(std::int16_t code, const std::vector<double>& samples, std::int16_t event = 0,
                                   bool bigEndian = false)
{
    std::vector<std::uint8_t> b(SonarTraceHeaderSize, 0);
    // Words are numbered from 1, so word 58, the sample count, lies at byte 114.
    auto word = [&](int k, std::int16_t v) {
        bigEndian ? PutBE(b, std::size_t(2 * (k - 1)), v) : PutLE(b, std::size_t(2 * (k - 1)), v);
    };
    word(19, 12);
    // Words 36 and 39 are two x positions; CMPX is expected as their mean, (100 + 300) / 2 = 200.
    word(36, 100);
    word(39, 300);
    word(55, 40);
    word(58, static_cast<std::int16_t>(samples.size()));
    word(59, 250);
    word(60, code);
    word(75, event);
    for (double v : samples) {
        // Floats and integers both take four bytes, so only the code word tells a reader which of
        // them follows.
        if (code == KgsFloatSamplesCode)
            bigEndian ? PutBE(b, b.size(), static_cast<float>(v)) : PutLE(b, b.size(), static_cast<float>(v));
        else
            bigEndian ? PutBE(b, b.size(), static_cast<std::int32_t>(v)) : PutLE(b, b.size(), static_cast<std::int32_t>(v));
    }
    return b;
}

} // namespace

TEST_F(SonarReadersTest, KgsCodeWordChoosesFloatsOrIntegers)
{
    std::vector<std::uint8_t> floats = KgsTrace(KgsFloatSamplesCode, {1.5, -2.25, 1e6});
    Append(floats, KgsTrace(KgsFloatSamplesCode, {0.5, 0, 3}));
    writeInput("FLOAT.KGS", floats);
    // 70000 does not fit 16 bits, so a reader that took the integers as int16 would fail here.
    writeInput("INT.KGS", KgsTrace(0, {70000, -3, 12}));
    // Has to be on before the conversion for the start time in word 55 to be used; 40 µs becomes a
    // StartTime of 40000.
    ReadStartTimeFlag = true;

    const auto f = convertOne(KgsCode, "FLOAT.KGS");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].samples, (std::vector<float>{1.5f, -2.25f, 1e6f}));
    // 250 µs in "ns"; start 40 µs.
    EXPECT_FLOAT_EQ(TimeIncrement, 250000.0f);
    EXPECT_DOUBLE_EQ(StartTime, 40000.0);
    EXPECT_DOUBLE_EQ(+f[1].header.Distance, 12.0);
    EXPECT_DOUBLE_EQ(+f[1].header.CMPX, 200.0);

    const auto i = convertOne(KgsCode, "INT.KGS");
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0].samples, (std::vector<float>{70000.0f, -3.0f, 12.0f}));
}

TEST_F(SonarReadersTest, KgsBigEndianFloatsAreTakenAtTheirValue)
{
    SwapBytes = true;
    // Off, big-endian samples are read as IEEE floats; on, as in the second half of this test,
    // they are read as IBM floats.
    IEEEBooleanChecked = false;
    writeInput("BIG.KGS", KgsTrace(KgsFloatSamplesCode, {1.5, -6.0, 1e21}, 0, true));
    const auto ieee = convertOne(KgsCode, "BIG.KGS");
    ASSERT_EQ(ieee.size(), 1u);
    EXPECT_EQ(ieee[0].samples, (std::vector<float>{1.5f, -6.0f, 0.0f})) << "1E20 or more becomes 0";

    // IBM: 16.0 is 42 10 00 00, -1.0 is C1 10 00 00.
    IEEEBooleanChecked = true;
    // KgsTrace writes IEEE floats only, so it is called without samples here. The count it stored
    // as 0 is then set to 2 and the IBM bytes are appended by hand.
    std::vector<std::uint8_t> ibm = KgsTrace(KgsFloatSamplesCode, {}, 0, true);
    PutBE(ibm, 2 * 57, std::int16_t{2}); // word 58: two samples
    // The first byte holds the sign and a power of 16 raised by 64; the rest is a fraction. 0x42
    // means 16 squared, times 0x10 / 256 = 1/16, which is 16. 0xC1 has the sign bit and power 1:
    // -(16 x 1/16) = -1.
    for (std::uint8_t byte : {0x42, 0x10, 0x00, 0x00, 0xC1, 0x10, 0x00, 0x00}) ibm.push_back(byte);
    writeInput("IBM.KGS", ibm);
    const auto i = convertOne(KgsCode, "IBM.KGS");
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0].samples, (std::vector<float>{16.0f, -1.0f}));
}

class KgsEventsTest : public SonarReadersTest {
protected:
    // Converts a KGS file of one-sample traces with these event values, reading the events.
    std::vector<WrittenTrace> convertEvents(const std::string& name, std::initializer_list<std::int16_t> events)
    {
        std::vector<std::uint8_t> file;
        for (std::int16_t event : events) Append(file, KgsTrace(KgsFloatSamplesCode, {1.0}, event));
        writeInput(name, file);
        // Must be set before convertOne, or the event words would not be read into markers. The
        // PS3 reader takes the same flag for something else: leaving out traces without a delay.
        ReadMarkerEventChecked = true;
        return convertOne(KgsCode, name);
    }
};

TEST_F(KgsEventsTest, RepeatedEventMarksOnlyItsFirstTrace)
{
    // A trace is marked where its event is not 0 and differs from the trace before: 5 marks trace
    // 0, its repeat does not, 0 marks nothing, and 9 marks trace 3 only.
    const auto traces = convertEvents("EVENTS.KGS", {5, 5, 0, 9, 9});
    ASSERT_EQ(traces.size(), 5u);
    EXPECT_GE(int(traces[0].header.Marker), 100);
    EXPECT_EQ(int(traces[1].header.Marker), 0);
    EXPECT_EQ(int(traces[2].header.Marker), 0);
    EXPECT_GE(int(traces[3].header.Marker), 100);
    EXPECT_NE(int(traces[3].header.Marker), int(traces[0].header.Marker));
    EXPECT_EQ(int(traces[4].header.Marker), 0);
    // The event value itself becomes the comment text, and the marker code points to its line.
    const auto comments = commentLines();
    EXPECT_NE(std::find(comments.begin(), comments.end(), "5"), comments.end());
    EXPECT_NE(std::find(comments.begin(), comments.end(), "9"), comments.end());
}

TEST_F(KgsEventsTest, RecurringEventKeepsItsCommentCode)
{
    // The project's comment file holds "x" (code 101) and "9" (102); "5" becomes 103, once.
    const std::string existing = "x\r\n9\r\n";
    // Has to be in place before the conversion, which adds to the existing comments. A code is 100
    // plus the line number, counted from 1.
    writeInput("COMMENT.FIL", std::vector<std::uint8_t>(existing.begin(), existing.end()));
    // Each event differs from the one before, so all five traces are marked. When 5 comes back it
    // finds its own line again and keeps 103, which is why the comment file grows by one line, not
    // three.
    const auto traces = convertEvents("RECUR.KGS", {5, 9, 5, 9, 5});
    ASSERT_EQ(traces.size(), 5u);
    const std::vector<int> expected{103, 102, 103, 102, 103};
    for (std::size_t i = 0; i < traces.size(); ++i) EXPECT_EQ(int(traces[i].header.Marker), expected[i]) << i;
    EXPECT_EQ(commentLines(), (std::vector<std::string>{"x", "9", "5"}));
}

TEST_F(SonarReadersTest, KgsWithoutASampleCountIsRefused)
{
    // A header alone, with word 58 at 0. This is refused for its count, while the 100-byte file
    // below is refused earlier, for not even holding a header.
    writeInput("NONE.KGS", KgsTrace(KgsFloatSamplesCode, {}));
    expectRefused(KgsCode, "NONE.KGS", "0 samples per trace");
    writeInput("SHORT.KGS", std::vector<std::uint8_t>(100, 0));
    expectRefused(KgsCode, "SHORT.KGS", "the file ends within its 240-byte header");
}

// --- PS3-Sonne ---------------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> Ps3Trace(std::int16_t delay, std::int16_t coordinateScale, std::int32_t x,
                                   std::vector<std::array<std::uint8_t, 2>> samples)
{
    ItemHeader h;
    // Before any put, as the offsets depend on it.
    h.ps3 = true;
    h.put16(21, coordinateScale).put32(22, x).put32(23, 2 * x).put32(12, 500);
    h.put16(39, static_cast<std::int16_t>(samples.size())).put16(40, 125).put16(75, delay);
    // Item 84 is the fraction of a second in microseconds: 250000 adds 0.25 to the clock 10:20:30
    // of items 62 to 64, so TimeCollect is 37230.25.
    h.put32(73, 4).put32(84, 250000).put16(62, 10).put16(63, 20).put16(64, 30);
    std::vector<std::uint8_t> b = h.bytes;
    // Samples go in as raw byte pairs, in the coding that DecodePs3Sample takes apart.
    for (const auto& s : samples) b.insert(b.end(), s.begin(), s.end());
    return b;
}

} // namespace

TEST_F(SonarReadersTest, Ps3CoordinateScalerDividesUnlessIgnored)
{
    // A negative scaler divides: -100 turns 12345 into 123.45 and y, stored as twice x, into
    // 246.9.
    writeInput("SCALE.PS3", Ps3Trace(3, -100, 12345, {{0x3F, 0xFF}, {0x61, 0x00}}));
    const auto scaled = convertOne(Ps3Code, "SCALE.PS3");
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].samples, (std::vector<float>{-2.5f * 4095.0f / 32.0f, 640.0f}));
    EXPECT_DOUBLE_EQ(+scaled[0].header.ShotX, 123.45);
    EXPECT_DOUBLE_EQ(+scaled[0].header.ShotY, 246.9);
    // No receiver stated: the shot's position.
    EXPECT_DOUBLE_EQ(+scaled[0].header.ReceiverX, 123.45);
    EXPECT_DOUBLE_EQ(+scaled[0].header.Distance, 5.0);
    EXPECT_EQ(+scaled[0].header.EnsembleNo, 4);
    EXPECT_DOUBLE_EQ(+scaled[0].header.TimeCollect, 10 * 3600 + 20 * 60 + 30.25);
    // 125 µs in "ns"; a delay of 3 units of 0.75 is 4.
    EXPECT_FLOAT_EQ(TimeIncrement, 125000.0f);
    // 3 / 0.75 = 4 ms, times 1,000,000 for nanoseconds.
    EXPECT_FLOAT_EQ(+scaled[0].header.TimeDelay, 4.0f * 1000000.0f);

    // The same file is converted again with only this flag changed, so the stored 12345 must now
    // come through undivided.
    IgnoreCoordinateScalerChecked = true;
    const auto plain = convertOne(Ps3Code, "SCALE.PS3");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_DOUBLE_EQ(+plain[0].header.ShotX, 12345.0);
}

TEST_F(SonarReadersTest, Ps3TracesWithoutDelayAreReadPastWhenAsked)
{
    std::vector<std::uint8_t> file;
    // The delay doubles as the sample's mantissa, which tells the kept traces apart. 0x60 is gain
    // index 3 with no sign, so delay 3 gives 2.5 x 3 = 7.5 and delay 6 gives 15.
    for (std::int16_t delay : {0, 0, 3, 0, 6, 0}) Append(file, Ps3Trace(delay, 0, 1, {{0x60, std::uint8_t(delay)}}));
    writeInput("DELAY.PS3", file);
    // With the flag still off, traces without a delay are converted like the others, all six of
    // them.
    EXPECT_EQ(convertOne(Ps3Code, "DELAY.PS3").size(), 6u);

    ReadMarkerEventChecked = true; // "ignore 0-delay traces"
    const auto traces = convertOne(Ps3Code, "DELAY.PS3");
    // Traces are left out at the start, in the middle and at the end of the file, and the two with
    // delays 3 and 6 remain.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples[0], 7.5f);
    EXPECT_EQ(traces[1].samples[0], 15.0f);
    EXPECT_GE(int(traces[0].header.Marker), 100) << "the delays become markers where they change";
    EXPECT_GE(int(traces[1].header.Marker), 100);
    EXPECT_TRUE(reportHas("")); // the run finished with its report
}
