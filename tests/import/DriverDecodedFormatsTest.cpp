// The formats the conversion driver decodes after their header readers: CSP, BISON-2,
// TRS2000, ABEM, NWF, UTSI, RADSYS and OSU DZ2, each on a small file made from its layout
// (no recording of these formats is among the samples), with their side files, refusals and
// the samples of every coding.

#include "ReaderTestSupport.h"

#include "headers/MarkerComments.h"
#include "import/ImportState.h"
#include "import/headers/BinaryHeaders.h"
#include "import/headers/RadsysHeader.h"
#include "import/readers/DriverDecodedFormats.h"

#include <cmath>

namespace {

// The values are the format codes that the tests hand to convert and convertOne to choose the
// decoder.
enum Code { Csp = 3, Bison = 4, Trs2000 = 6, Abem = 9, Nwf = 11, Utsi = 14, Radsys = 24, Osu = 26 };

std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The template argument fixes the width of the values in the file, so calls state it:
// Append<std::int16_t> with three values adds 6 bytes, while the plain literals would be deduced
// as int and take 4 bytes each.
template <typename T> void Append(std::vector<std::uint8_t>& bytes, std::initializer_list<T> values)
{
    for (T v : values) PutLE(bytes, bytes.size(), v);
}

// A UTSI string: length byte and characters.
void AppendUtsiString(std::vector<std::uint8_t>& bytes, const std::string& s)
{
    // One byte holds the length, so a string may have at most 255 characters; an empty string is a
    // single zero byte.
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

// Fills just the four fields the tests use and leaves the rest of the header zero. The sampling
// interval comes out as range / samples, and timeZero counts samples from 1, so 1 stands for a
// start time of 0.
std::vector<std::uint8_t> RadsysHeaderBytes(std::uint16_t samples, float length, float range, std::uint16_t timeZero)
{
    std::vector<std::uint8_t> h(RadsysHeaderSize, 0);
    PutLE(h, 160, samples);
    PutLE(h, 198, length);
    PutLE(h, 202, range);
    PutLE(h, 209, timeZero);
    return h;
}

} // namespace

class DriverDecodedFormatsTest : public ReaderConversionTest {
protected:
    // Gives an empty vector when trace t was not written, so a failed conversion shows up as an
    // unequal comparison instead of an access past the end.
    std::vector<float> samplesOf(const std::vector<WrittenTrace>& traces, std::size_t t) const
    {
        return t < traces.size() ? traces[t].samples : std::vector<float>{};
    }
};

// Each file holds six samples, which the sample count of 3 splits into two traces. Negative values
// and values at the limits of the type show a wrong width or sign at once.
TEST_F(DriverDecodedFormatsTest, SignedSampleFormatsGiveTheirValues)
{
    // CSP: 512-byte header (time increment 0.0002 s, 3 samples, delay -50 samples), 32-bit samples.
    std::vector<std::uint8_t> csp(512, 0);
    PutLE(csp, 14, 0.0002f);
    PutLE<std::uint16_t>(csp, 26, 3);
    PutLE<std::int16_t>(csp, 28, -50);
    // 100000 does not fit into 16 bits, so only a 32-bit read gives it back.
    Append<std::int32_t>(csp, {100000, -2, 3, 4, 5, -6});
    writeInput("A.CSP", csp);
    // NWF: 16-byte header (2 traces, 3 samples, 500 MHz, start 0), 16-bit samples.
    std::vector<std::uint8_t> nwf;
    Append<std::int32_t>(nwf, {2, 3, 500, 0});
    Append<std::int16_t>(nwf, {-1, 2, -3, 4, -5, 6});
    writeInput("A.NWF", nwf);
    // RADSYS: 256-byte header (3 samples, 0.3 ns), 16-bit samples.
    auto radsys = RadsysHeaderBytes(3, 0.0f, 0.3f, 1);
    // Both ends of the 16-bit range: an unsigned read would turn -32768 into 32768.
    Append<std::int16_t>(radsys, {-32768, 0, 7, 8, 9, 32767});
    writeInput("A.RSY", radsys);

    struct Case {
        int code;
        const char* name;
        std::vector<float> first, second;
        float timeIncrement;
    } cases[] = {
        {Csp, "A.CSP", {100000.0f, -2.0f, 3.0f}, {4.0f, 5.0f, -6.0f}, 0.2f},
        {Nwf, "A.NWF", {-1.0f, 2.0f, -3.0f}, {4.0f, -5.0f, 6.0f}, 2.0f},
        {Radsys, "A.RSY", {-32768.0f, 0.0f, 7.0f}, {8.0f, 9.0f, 32767.0f}, 0.1f},
    };
    // TimeIncrement is a global that the conversion sets, so it is checked before the next case
    // runs. The expected values are 0.0002 s as 0.2, 1000 / 500 MHz = 2 and 0.3 / 3 = 0.1.
    for (const Case& c : cases) {
        Dialogs().reset();
        const auto traces = convertOne(c.code, c.name);
        // ASSERT rather than EXPECT, because the lines below index both traces.
        ASSERT_EQ(traces.size(), 2u) << c.name;
        EXPECT_EQ(traces[0].samples, c.first) << c.name;
        EXPECT_EQ(traces[1].samples, c.second) << c.name;
        EXPECT_NEAR(TimeIncrement, c.timeIncrement, 1e-6) << c.name;
    }
}

TEST_F(DriverDecodedFormatsTest, RadsysHeaderValues)
{
    ReadStartTimeFlag = true;
    ReadCoordinatesFlag = true;
    ProfileDirection = "X";
    // XEnd starts with a value that differs from the expected one, so the check below proves that
    // the reader replaced it, while XStart has to survive.
    XStart = 5.0;
    XEnd = 6.0;
    int samples = 0;
    ASSERT_TRUE(ReadRadsysHeader(openBytes("R.RSY", RadsysHeaderBytes(512, 20.5f, 51.2f, 11)), samples));
    EXPECT_EQ(samples, 512);
    // 51.2 / 512 samples = 0.1.
    EXPECT_FLOAT_EQ(TimeIncrement, 0.1f);
    // Time zero lies at sample 11, ten intervals after the first sample: -(11 - 1) * 0.1 = -1.0.
    EXPECT_NEAR(StartTime, -1.0, 1e-6);
    EXPECT_DOUBLE_EQ(XStart, 5.0);
    // The end is the start kept from the settings plus the profile length of the header: 5.0 +
    // 20.5 = 25.5.
    EXPECT_DOUBLE_EQ(XEnd, 25.5);
    EXPECT_EQ(TraceIncrement, 0.0f);
    // The reader has to leave the file right behind the header, where the samples begin.
    EXPECT_EQ(file.bytePosition(), 256);

    // No samples: the time increment stays.
    TimeIncrement = 0.7f;
    // With a count of 0 there is nothing to divide the range by. The reader still succeeds, and
    // 0.7 cannot be mistaken for the 0.1 of the first header.
    ASSERT_TRUE(ReadRadsysHeader(openBytes("Z.RSY", RadsysHeaderBytes(0, 1.0f, 51.2f, 1)), samples));
    EXPECT_FLOAT_EQ(TimeIncrement, 0.7f);
}

TEST_F(DriverDecodedFormatsTest, RadsysFileShorterThanItsHeaderIsRefusedNamingIt)
{
    writeInput("SHORT.RSY", std::vector<std::uint8_t>(200, 0));
    // convert returns true although the only file is refused, so the refusal has to be seen from
    // the message and from the missing output.
    EXPECT_TRUE(convert(Radsys, {"SHORT.RSY"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(dir.file("SHORT.RSY")), std::string::npos);
    EXPECT_NE(messages()[0].find("shorter than its RADSYS header of 256 bytes"), std::string::npos);
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
}

// A group is four 16-bit mantissas followed by two exponent bytes, 10 bytes for four samples. Each
// value is mantissa * 2^(16 - nibble) * factor, so nibble F doubles and nibble 0 multiplies by
// 65536. The second byte serves samples 1 and 2, the first byte samples 3 and 4, high nibble
// first. Only the third case tells this order from others: 0x4E gives 1 * 2^12 * 0.5 = 2048 and -1
// * 2^2 * 0.5 = -2, 0x8C gives 2 * 2^8 * 0.5 = 256 and 3 * 2^4 * 0.5 = 24.
TEST(BisonGroups, ExponentNibblesScaleTheMantissas)
{
    struct Case {
        std::uint8_t e1, e2;
        std::int16_t m[4];
        float factor;
        float expected[4];
    } cases[] = {
        {0x0F, 0xF0, {1, 1, 1, 1}, 1.0f, {2.0f, 65536.0f, 65536.0f, 2.0f}},
        {0xFF, 0xFF, {-3, 5, 7, -1}, 1.0f, {-6.0f, 10.0f, 14.0f, -2.0f}},
        {0x8C, 0x4E, {1, -1, 2, 3}, 0.5f, {2048.0f, -2.0f, 256.0f, 24.0f}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> group;
        for (std::int16_t m : c.m) PutLE(group, group.size(), m);
        group.push_back(c.e1);
        group.push_back(c.e2);
        float out[4] = {};
        DecodeBisonGroups(group.data(), out, 4, c.factor);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], c.expected[j]) << j;
    }
}

TEST_F(DriverDecodedFormatsTest, BisonStopsAfterTheHeadersTraceCount)
{
    // Builds the text part: 25 lines, of which 8 names the word type, 15 the traces and 17 the
    // samples, then eight lines for each announced trace and two more bytes. The samples must
    // follow directly, so callers append them to the result.
    auto header = [](const char* wordType, int traces, int samples) {
        std::string text;
        for (int n = 1; n <= 25; ++n) {
            switch (n) {
            case 8: text += std::string("FORMAT ") + wordType; break;
            case 15: text += std::to_string(traces); break;
            case 17: text += std::to_string(samples); break;
            case 18: text += "0.5"; break;
            case 19: text += "0"; break;
            default: text += "line"; break;
            }
            text += "\r\n";
        }
        for (int t = 0; t < traces * 8; ++t) text += "trace text\r\n";
        return TextBytes(text + "xx");
    };
    // Packed groups: two traces announced, three in the file.
    auto packed = header("F", 2, 4); // the last of the letters W, L, F decides
    // Four samples make one group per trace. The last mantissa is the trace number, doubled by its
    // nibble F, so the traces can be told apart: 2, then 4. The third trace must not appear in the
    // output.
    for (int t = 1; t <= 3; ++t) {
        Append<std::int16_t>(packed, {1, 1, 1, static_cast<std::int16_t>(t)});
        packed.push_back(0x0F);
        packed.push_back(0xF0);
    }
    writeInput("P.BSN", packed);
    const auto traces = convertOne(Bison, "P.BSN");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{2.0f, 65536.0f, 65536.0f, 2.0f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{2.0f, 65536.0f, 65536.0f, 4.0f}));

    // Unsigned words and 32-bit integers.
    auto words = header("WORD", 1, 3);
    Append<std::uint16_t>(words, {65535, 0, 40000});
    writeInput("W.BSN", words);
    EXPECT_EQ(samplesOf(convertOne(Bison, "W.BSN"), 0), (std::vector<float>{65535.0f, 0.0f, 40000.0f}));
    auto longs = header("LONG", 1, 2);
    // -70000 needs 32 bits, and the amplitude factor of 2 set below makes it -140000.
    Append<std::int32_t>(longs, {-70000, 3});
    writeInput("L.BSN", longs);
    ImportAmplitudeFactor = 2.0f;
    EXPECT_EQ(samplesOf(convertOne(Bison, "L.BSN"), 0), (std::vector<float>{-140000.0f, 6.0f}));

    // A stated count of traces the file cannot hold is reported, the traces it holds converted.
    auto cut = header("WORD", 5, 2);
    Append<std::uint16_t>(cut, {1, 2, 3, 4});
    writeInput("C.BSN", cut);
    EXPECT_EQ(convertOne(Bison, "C.BSN").size(), 2u);
    EXPECT_TRUE(reportHas("the header states 5 traces, the file holds 2"));
}

TEST_F(DriverDecodedFormatsTest, UtsiKeepsTheFirstSampleAndReadsItsMarkerByte)
{
    // The header is six strings, five single bytes and the strings 7 to 20. Strings without a
    // value still need their zero length byte, or the later ones would be read from the wrong
    // place.
    std::vector<std::uint8_t> hdr;
    for (const char* s : {"a", "b", "c", "line", "of", "text"}) AppendUtsiString(hdr, s);
    for (std::uint8_t b : {0, 4, 0, 0, 0}) hdr.push_back(b);
    for (int k = 7; k <= 20; ++k) AppendUtsiString(hdr, k == 18 ? "3" : k == 20 ? "16" : "");
    writeInput("U.HDR", hdr);
    std::vector<std::uint8_t> data;
    // A trace is three 16-bit samples and one marker byte, 7 bytes in all. The first words 999,
    // 888 and 777 must not reach the output, which keeps what the sample buffer held in that
    // place.
    Append<std::int16_t>(data, {999, -2, 3});
    data.push_back('D');
    Append<std::int16_t>(data, {888, 5, -6});
    data.push_back('X');
    Append<std::int16_t>(data, {777, 8, 9});
    data.push_back(0);
    writeInput("U.DAT", data);
    MinMarkerEditText = "D"; // "dist.marker"
    // TraceSamples counts from 1, so this is samples[0] of the traces read back. Finding 42 in the
    // second trace too shows that nothing overwrites it between traces.
    TraceSamples[1] = 42.0f; // what the trace before left
    const auto traces = convertOne(Utsi, "U.HDR");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{42.0f, -2.0f, 3.0f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{42.0f, 5.0f, -6.0f}));
    // The distance marker is a plain mark; another character gets its comment code.
    EXPECT_EQ(int(traces[0].header.Marker), NoCommentCode);
    EXPECT_EQ(int(traces[1].header.Marker), 101);
    EXPECT_EQ(int(traces[2].header.Marker), 0);
    EXPECT_EQ(int(traces[2].header.EnsembleNo), 1);
    EXPECT_FLOAT_EQ(TimeIncrement, 100.0f / 3.0f);
}

// The data files exist, so just the side file is missing. Its name comes from the chosen name with
// the extension exchanged, and the message has to give that name, not the chosen one.
TEST_F(DriverDecodedFormatsTest, MissingSideHeadersEndTheRunWithAMessageNamingThem)
{
    writeInput("NOHDR.DAT", std::vector<std::uint8_t>(8, 0));
    EXPECT_TRUE(convert(Utsi, {"NOHDR.DAT"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during assigning import file " + dir.file("NOHDR.HDR")});
    Dialogs().reset();
    writeInput("NOIXC.DAT", std::vector<std::uint8_t>(8, 0));
    EXPECT_TRUE(convert(Trs2000, {"NOIXC.PRO"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during assigning import file " + dir.file("NOIXC.IXC")});
}

// Checks the name rules alone; no file is opened, and whichever file of a recording is chosen
// leads to the same pair.
TEST(Trs2000Names, ChosenNameGivesDataAndIndex)
{
    struct Case {
        const char* chosen;
        const char* data;
        const char* index;
    } cases[] = {
        {"/n/L1.PRO", "/n/L1.DAT", "/n/L1.IXC"},
        {"/n/L1.FPC", "/n/L1.DAT", "/n/L1.IXC"},
        {"/n/L1.IXC", "/n/L1.DAT", "/n/L1.IXC"},
        {"/n/L1.DAT", "/n/L1.DAT", "/n/L1.IXC"},
    };
    for (const Case& c : cases) {
        std::string data, index;
        Trs2000FileNames(c.chosen, false, data, index);
        EXPECT_EQ(data, c.data) << c.chosen;
        EXPECT_EQ(index, c.index) << c.chosen;
    }
    std::string data, header;
    UtsiFileNames("/n/U.HDR", data, header);
    EXPECT_EQ(data, "/n/U.DAT");
    UtsiFileNames("/n/U.DAT", data, header);
    EXPECT_EQ(header, "/n/U.HDR");
}

TEST_F(DriverDecodedFormatsTest, Trs2000IndexGivesTheSamplesAndTheFolderIndexServesAll)
{
    // The file holds single backslashes. Its 3 is the sample count, which splits the 12 data bytes
    // into two traces of 6 bytes.
    writeInput("T1.IXC", TextBytes("\\3\\0.5\\0\r\n1:1#2\\a\\1.0\\2.0\r\n"));
    std::vector<std::uint8_t> data;
    Append<std::int16_t>(data, {1, -2, 3, 4, 5, -6});
    writeInput("T1.DAT", data);
    writeInput("T2.DAT", data);
    TimeDimension = "ms";
    auto traces = convertOne(Trs2000, "T1.PRO");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{4.0f, 5.0f, -6.0f}));
    // With the IXC switch the folder's index serves a recording without its own.
    IxcFileFlag = true;
    // T2 has no index of its own; T1.IXC is the only one in the folder, so its sample count has to
    // be applied to T2.DAT.
    EXPECT_EQ(samplesOf(convertOne(Trs2000, "T2.PRO"), 0), (std::vector<float>{1.0f, -2.0f, 3.0f}));
}

TEST_F(DriverDecodedFormatsTest, OsuSamplesAreTheLowByteLess128TimesTheFactor)
{
    std::string text;
    for (int n = 1; n <= 12; ++n) text += "f;";
    text += "x,y,2.56,0.000000001;";
    auto bytes = TextBytes(text);
    bytes.resize(1024, 0);
    for (int t = 0; t < 2; ++t) {
        // A trace is 24 leading bytes and 500 words, 1024 bytes like the padded header.
        bytes.insert(bytes.end(), 24, 0);
        // The low byte less 128 is k % 3 + t, at most 3, so it never carries into the high byte
        // 0x33, which must be dropped. Sample 2 of the second trace is (2 + 1) * 100 = 300.
        for (int k = 0; k < 500; ++k) PutLE<std::uint16_t>(bytes, bytes.size(), static_cast<std::uint16_t>(0x3300 + 128 + k % 3 + t));
    }
    writeInput("O.DZ2", bytes);
    SwapBytes = true; // the scaling switch: factor 1 / (0.256 / 25.6) = 100
    const auto traces = convertOne(Osu, "O.DZ2");
    ASSERT_EQ(traces.size(), 2u);
    ASSERT_EQ(traces[1].samples.size(), 500u);
    EXPECT_NEAR(traces[0].samples[1], 100.0f, 1e-3);
    EXPECT_NEAR(traces[1].samples[2], 300.0f, 1e-3);
    EXPECT_NEAR(TimeIncrement, 0.04f, 1e-6);
}

TEST_F(DriverDecodedFormatsTest, AbemTracesFromByte2048WithReceiversAlongTheSpread)
{
    std::string text = "ABEM\r\n";
    for (int n = 1; n <= 14; ++n) text += n == 4 ? "0\r\n" : n == 5 ? "10\r\n" : n == 6 ? "33\r\n" : n == 10 ? "3\r\n" : "0\r\n";
    auto bytes = TextBytes(text);
    bytes.resize(2048, 0);
    for (int t = 1; t <= 2; ++t) {
        for (int k = 0; k < 1000; ++k) PutLE<std::int16_t>(bytes, bytes.size(), static_cast<std::int16_t>(t * 1000 - k));
        // The 1000 samples fill 2000 of a trace's 2048 bytes. The filler is not zero, so a reader
        // that did not skip it would start the second trace with wrong values instead of 2000.
        bytes.insert(bytes.end(), 48, 0x55);
    }
    writeInput("S.ABM", bytes);
    ReadCoordinatesFlag = true;
    DataType = 1;
    const auto traces = convertOne(Abem, "S.ABM");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples[0], 2000.0f);
    EXPECT_EQ(traces[1].samples[999], 1001.0f);
    // Receivers 10..33 over 24 channels: the second at 11, its CMP half-way to the shot at 0.
    EXPECT_DOUBLE_EQ(double(traces[1].header.ReceiverX), 11.0);
    EXPECT_DOUBLE_EQ(double(traces[1].header.CMPX), 5.5);
    EXPECT_DOUBLE_EQ(double(traces[1].header.ShotX), 0.0);
    EXPECT_NEAR(TimeIncrement, 0.2f, 1e-6);
}

TEST_F(DriverDecodedFormatsTest, AnInputThatCannotBeReadKeepsTheOutputsFinishedBeforeIt)
{
    // RADSYS: the second of three files is shorter than its header: it is refused and the run
    // goes on. TRS2000: the second recording has no index: the file loop ends after the first.
    auto radsys = RadsysHeaderBytes(3, 0.0f, 0.3f, 1);
    Append<std::int16_t>(radsys, {1, 2, 3, 4, 5, 6});
    writeInput("A.RSY", radsys);
    writeInput("B.RSY", std::vector<std::uint8_t>(100, 0));
    writeInput("C.RSY", radsys);
    std::vector<std::uint8_t> trs;
    Append<std::int16_t>(trs, {1, 2, 3, 4, 5, 6});
    for (const char* name : {"T1.DAT", "T2.DAT", "T3.DAT"}) writeInput(name, trs);
    // T2 is left without an index on purpose, while T3 is complete: its missing output shows that
    // the loop ended and did not just skip T2.
    for (const char* name : {"T1.IXC", "T3.IXC"}) writeInput(name, TextBytes("\\3\\0.5\\0\r\n1:1#2\\a\\1.0\\2.0\r\n"));
    TimeDimension = "ms";
    // Each input gets its own output here, named after the input and filled up with underscores to
    // eight characters, so T1______.DAT does not collide with the input T1.DAT.
    ConversionSequence = "parallel lines";
    struct Case {
        int code;
        std::vector<std::string> chosen;
        std::string message;
        std::vector<std::string> outputs; // complete pairs after the run
        std::vector<std::string> absent;  // no output at all
    } cases[] = {
        {Radsys, {"A.RSY", "B.RSY", "C.RSY"},
         "error during checking fileheader values - " + dir.file("B.RSY") + ": shorter than its RADSYS header of 256 bytes",
         {"A_______", "C_______"},
         {"B_______"}},
        {Trs2000, {"T1.PRO", "T2.PRO", "T3.PRO"}, "error during assigning import file " + dir.file("T2.IXC"),
         {"T1______"},
         {"T2______", "T3______"}},
    };
    // Both cases run in the same folder, so outputs of the first are still there during the
    // second; their names differ, and the checks do not disturb each other.
    for (const Case& c : cases) {
        Dialogs().reset();
        convert(c.code, c.chosen);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        for (const std::string& name : c.outputs) {
            ASSERT_TRUE(exists(name + ".PAR")) << name;
            // readOutput also compares the number of records in the file with the trace count of
            // its parameter file, so this proves that the pair belongs together.
            const auto traces = readOutput(name + ".DAT");
            ASSERT_EQ(traces.size(), 2u) << name;
            EXPECT_EQ(traces[1].samples, (std::vector<float>{4.0f, 5.0f, 6.0f})) << name;
        }
        for (const std::string& name : c.absent) {
            EXPECT_FALSE(exists(name + ".DAT")) << name;
            EXPECT_FALSE(exists(name + ".PAR")) << name;
        }
        // No file with this name part may remain after the run, neither from a finished output nor
        // from a refused input.
        EXPECT_TRUE(filesContaining(".~new-").empty());
    }
}

// NWF holds its interval as a sampling frequency in MHz: 1000 / 5000 = 0.2 is the interval in
// ns. Read in another time unit of the import window, the interval is 1000 times off (µs) and
// the report says so with the unit to choose; read in ns it needs no word.
TEST_F(DriverDecodedFormatsTest, NwfReadInAnotherTimeUnitThanNsIsNamedInTheReport)
{
    std::vector<std::uint8_t> nwf;
    Append<std::int32_t>(nwf, {1, 2, 5000, 0});
    Append<std::int16_t>(nwf, {1, 2});
    // "\xB5" is the micro sign as a single byte. The escape ends before the s because s is no
    // hexadecimal digit; a letter from a to f there would be taken into it.
    const struct {
        const char* unit;
        std::vector<std::string> notes;
    } cases[] = {
        {"\xB5s", {dir.file("F.NWF") + ": NWF holds the interval as a sampling frequency of 5000 MHz: 1000 / 5000 = 0.2 "
                                       "is the interval in ns, read here as 0.2 \xB5s - import it with the time unit ns"}},
        {"ns", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // Notes collect in a global list, so it is emptied before each case; otherwise the ns case
        // would find the note of the case before.
        ImportHeaderNotes.clear();
        TimeDimension = c.unit;
        ASSERT_TRUE(ReadNwfHeader(openBytes("F.NWF", nwf)));
        // The value is 0.2 under both units: the reader does not convert it, and the note is the
        // only difference.
        EXPECT_FLOAT_EQ(TimeIncrement, 0.2f);
        EXPECT_EQ(ImportHeaderNotes, c.notes);
    }
    // Leaves no notes behind in the global list for a test that runs later in the same process.
    ImportHeaderNotes.clear();
}
