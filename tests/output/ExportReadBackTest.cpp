// Exports read back by small decoders written here from the formats' public descriptions (not
// the program's readers): IBM zeros of SEG-Y, the start time in every format that has a field
// for it, the DZT dielectric constant and samples, the pulseEKKO ".HD" lines as the instruments
// write them, the Surfer grid's map corners, the 3D list's columns, SEG-Y coordinates rounded
// half to even, and the count of clipped samples.

#include "support/TestPaths.h"
#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "output/AsciiExport.h"
#include "output/VendorWriters.h"
#include "state/PlotSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// --- Decoders ----------------------------------------------------------------------------------

// IBM System/360 single: sign bit, 7-bit exponent of 16 in excess 64, 24-bit fraction below 1.
double IbmValue(const unsigned char* b)
{
    const std::uint32_t fraction = (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    const int exponent = (b[0] & 0x7F) - 64;
    const double v = std::ldexp(double(fraction), 4 * exponent - 24);
    return (b[0] & 0x80) ? -v : v;
}

// SEG-Y: binary header after the 3200-byte text header; 240-byte trace headers, big-endian.
struct SegyFile {
    int interval = 0, samples = 0, format = 0;
    std::vector<unsigned char> bytes;
    explicit SegyFile(const std::string& path) : bytes(FileBytes(path))
    {
        interval = BigShort(bytes, 3216);
        samples = BigShort(bytes, 3220);
        format = BigShort(bytes, 3224);
    }
    std::size_t traceAt(int t) const
    {
        const std::size_t size = format == 3 ? 2 : 4;
        return 3600 + std::size_t(t - 1) * (240 + size * std::size_t(samples));
    }
    int delay(int t) const { return BigShort(bytes, traceAt(t) + 108); }      // bytes 109-110
    int shotX(int t) const { return BigLong(bytes, traceAt(t) + 72); }        // bytes 73-76
    int scalar(int t) const { return BigShort(bytes, traceAt(t) + 70); }      // bytes 71-72
    int traceInterval(int t) const { return BigShort(bytes, traceAt(t) + 116); } // bytes 117-118
    const unsigned char* sample(int t, int k) const { return bytes.data() + traceAt(t) + 240 + std::size_t(k - 1) * 4; }
};

// SEG-2: the trace pointers after the 32-byte descriptor; each trace descriptor block (4422 hex)
// holds strings of a 2-byte length, the text and a zero byte.
std::map<std::string, std::string> Seg2TraceStrings(const std::vector<unsigned char>& b, int trace)
{
    const std::size_t pointer = std::size_t(LittleLong(b, 32 + 4 * std::size_t(trace - 1)));
    EXPECT_EQ(LittleShort(b, pointer), 0x4422);
    const std::size_t end = pointer + std::size_t(LittleShort(b, pointer + 2));
    std::map<std::string, std::string> strings;
    for (std::size_t at = pointer + 32; at + 2 <= end;) {
        const std::size_t length = std::size_t(LittleShort(b, at));
        if (length == 0) break;
        const std::string text(reinterpret_cast<const char*>(b.data() + at + 2));
        const std::size_t blank = text.find(' ');
        strings[text.substr(0, blank)] = blank == std::string::npos ? "" : text.substr(blank + 1);
        at += length;
    }
    return strings;
}

// Text headers: lines with their ends cut off; "KEY = value" or "KEY:value" pairs.
std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') lines.push_back(line), line.clear();
        else if (c != '\r') line += c;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, e - a + 1);
}
std::map<std::string, std::string> Pairs(const std::vector<std::string>& lines, char separator)
{
    std::map<std::string, std::string> pairs;
    for (const std::string& l : lines) {
        const std::size_t at = l.find(separator);
        if (at != std::string::npos) pairs[Trim(l.substr(0, at))] = Trim(l.substr(at + 1));
    }
    return pairs;
}

// A pulseEKKO ".HD" as the readers take it: line 1 the file tag, line 2 the system, line 3 the
// date (YYYY-MM-DD), then "KEY = value" lines.
struct HdFile {
    int tag = 0;
    std::string system;
    int year = 0, month = 0, day = 0;
    std::map<std::string, std::string> values;
    explicit HdFile(const std::string& text)
    {
        const auto lines = TextLines(text);
        if (lines.size() < 4) return;
        tag = std::atoi(lines[0].c_str());
        system = lines[1];
        if (std::sscanf(lines[2].c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) year = 0;
        values = Pairs({lines.begin() + 3, lines.end()}, '=');
    }
};

} // namespace

class ExportReadBack : public ExportTest {};

TEST_F(ExportReadBack, IbmZerosAreTheTrueZeroAndOtherSamplesKeepTheirValue)
{
    // Trace 2 is dead; trace 1 has zeros between its samples.
    const std::string in = input(3, 50, [](int i, int k) { return i == 2 || k % 4 == 0 ? 0.0f : 1000.5f * float(k - 20); });
    SegyBigEndian = true;
    SegyIbmFormatChecked = true;
    ExportTimeIncrementInPsChecked = true;
    ASSERT_TRUE(exportTo(in, "IBM.SGY", ExportModeSegy));
    const SegyFile f(out("IBM.SGY"));
    ASSERT_EQ(f.format, 1);
    int zeros = 0;
    for (int t = 1; t <= 3; ++t)
        for (int k = 1; k <= 50; ++k) {
            const float expected = t == 2 || k % 4 == 0 ? 0.0f : 1000.5f * float(k - 20);
            const unsigned char* b = f.sample(t, k);
            if (expected == 0.0f) {
                ++zeros;
                ASSERT_EQ(std::vector<unsigned char>(b, b + 4), std::vector<unsigned char>(4, 0)) << t << " " << k;
            }
            ASSERT_EQ(IbmValue(b), double(expected)) << t << " " << k;
        }
    EXPECT_EQ(zeros, 50 + 2 * 12); // the dead trace and 12 zeros in each other trace (sample 20 among them)
    // segyio reads them as zeros too (it read 0x40000000 as 0.03125).
    const std::string raw = dir.file("ibm.raw");
    RunPython(ScriptPath("segy_read.py"), {out("IBM.SGY"), "big", "1", raw});
    const auto peer = FileBytes(raw);
    ASSERT_EQ(peer.size(), 3u * 50u * 4u);
    for (int k = 1; k <= 50; ++k) {
        float v;
        std::memcpy(&v, peer.data() + (50 + std::size_t(k - 1)) * 4, 4);
        ASSERT_EQ(v, 0.0f) << k;
    }
}

// A profile with a start time of -52.6 ns and samples 0.25 ns apart, in every format that has a
// field for its time zero.
TEST_F(ExportReadBack, TheStartTimeIsKeptInEveryFormatWithAFieldForIt)
{
    const std::string in = input(3, 600, [](int i, int k) { return float(k - 300 + i); });
    TimeIncrement = 0.25f;
    StartTime = -52.6;
    const double zeroSample = 52.6 / 0.25; // 210.4 samples after the first one

    // SEG-Y by default: 0.25 ns are 0 us, so the interval goes in ps and the delay beside it in
    // ns, the unit a thousand times the interval's (-52.6 ns become -53, which the notice says).
    SegyBigEndian = true;
    ASSERT_TRUE(exportTo(in, "T.SGY", ExportModeSegy));
    SegyFile segy(out("T.SGY"));
    EXPECT_EQ(segy.interval, 250);
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(segy.delay(t), -53) << t;
    EXPECT_EQ(Dialogs().texts().back(), "SEGY delay recording time holds whole ns: start time -52.6 ns written as -53 ns in " +
                                            out("T.SGY"));
    // An interval in whole microseconds puts the delay in ms, which cannot hold -52.6 ns.
    Dialogs().reset();
    ExportTimeIncrementInPsChecked = false;
    TimeIncrement = 1000.0f;
    StartTime = -52.6;
    ASSERT_TRUE(exportTo(in, "US.SGY", ExportModeSegy));
    segy = SegyFile(out("US.SGY"));
    EXPECT_EQ(segy.interval, 1);
    EXPECT_EQ(segy.delay(1), 0);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"SEGY delay recording time holds whole ms: start time -52.6 ns "
                                                          "written as 0 ms in " + out("US.SGY")});
    // Milliseconds hold a whole start time without a word: -12 ms.
    Dialogs().reset();
    TimeDimension = "ms";
    TimeIncrement = 0.5f;
    StartTime = -12.0;
    ASSERT_TRUE(exportTo(in, "MS.SGY", ExportModeSegy));
    segy = SegyFile(out("MS.SGY"));
    EXPECT_EQ(segy.interval, 500);
    EXPECT_EQ(segy.delay(2), -12);
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts()[0];

    TimeDimension = "ns";
    TimeIncrement = 0.25f;
    StartTime = -52.6;
    // SEG-2: DELAY in seconds.
    ASSERT_TRUE(exportTo(in, "T.SG2", ExportModeSeg2));
    const auto seg2 = FileBytes(out("T.SG2"));
    for (int t = 1; t <= 3; ++t) {
        const auto strings = Seg2TraceStrings(seg2, t);
        EXPECT_NEAR(std::strtod(strings.at("DELAY").c_str(), nullptr), -52.6e-9, 1e-15) << t;
        EXPECT_NEAR(std::strtod(strings.at("SAMPLE_INTERVAL").c_str(), nullptr), 0.25e-9, 1e-16) << t;
    }
    // DZT: the position (ns) at byte 22.
    ASSERT_TRUE(run(in, "RADAN 16Bit", ExportModeRadan, "T.DZT"));
    float position = 0;
    std::memcpy(&position, FileBytes(out("T.DZT")).data() + 22, 4);
    EXPECT_FLOAT_EQ(position, -52.6f);
    // pulseEKKO: time zero at point 210.
    ExportHeaderFilePath = out("T.HD");
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "T.DT1"));
    const HdFile hd(ReadWholeFile(out("T.HD")));
    EXPECT_EQ(std::atof(hd.values.at("TIMEZERO AT POINT").c_str()), std::nearbyint(zeroSample));
    // MALA: the signal position in samples.
    ExportHeaderFilePath = out("T.RAD");
    ASSERT_TRUE(run(in, "MALA RD3", ExportModeMala, "T.RD3"));
    const auto rad = Pairs(TextLines(ReadWholeFile(out("T.RAD"))), ':');
    EXPECT_NEAR(std::atof(rad.at("SIGNAL POSITION").c_str()), zeroSample, 1e-5);
    EXPECT_NEAR(std::atof(rad.at("FREQUENCY").c_str()), 4000.0, 1e-3); // MHz: 1 / 0.25 ns
}

TEST_F(ExportReadBack, TheDztHasAPositiveDielectricConstantAndExactSamples)
{
    // Whole-numbered samples within the 16-bit range, which both sample sizes hold exactly.
    const auto value = [](int i, int k) { return float((k * 97 + i * 31) % 60001 - 30000); };
    const std::string in = input(4, 500, value);
    struct Case {
        float velocity;
        double dielectric;
    };
    // (c / v)^2 with c = 0.299792458 m/ns; no velocity gives the default.
    for (const Case c : {Case{0.1f, 8.98755178736818}, Case{0.0f, 6.0}, Case{0.5f, 6.0}}) {
        PlotVelocity = c.velocity;
        for (const char* format : {"RADAN 16Bit", "RADAN 32Bit"}) {
            SCOPED_TRACE(std::string(format) + " v " + std::to_string(c.velocity));
            ASSERT_TRUE(run(in, format, ExportModeRadan, "D.DZT"));
            const auto b = FileBytes(out("D.DZT"));
            float epsr = 0;
            std::memcpy(&epsr, b.data() + 54, 4);
            EXPECT_GT(epsr, 0.0f);
            EXPECT_NEAR(epsr, c.dielectric, 1e-5);
            const int bits = LittleShort(b, 6), words = LittleShort(b, 4);
            ASSERT_EQ(words, 512);
            ASSERT_EQ(b.size(), 1024u + 4u * 512u * std::size_t(bits / 8));
            // Words 1 and 2 of a scan are marks; the samples follow, unsigned with 32768 as zero
            // in 16 bits, signed in 32 bits.
            for (int s = 1; s <= 4; ++s)
                for (int k = 3; k <= 500; ++k) {
                    const std::size_t at = 1024 + (std::size_t(s - 1) * 512 + std::size_t(k - 1)) * std::size_t(bits / 8);
                    const long got = bits == 16 ? long(std::uint16_t(LittleShort(b, at))) - 32768 : long(LittleLong(b, at));
                    ASSERT_EQ(got, long(value(s, k))) << s << " " << k;
                }
        }
    }
}

TEST_F(ExportReadBack, TheHdHasTheLinesOfARealHdAndTheDt1ItsSamples)
{
    const std::string in = input(5, 40, [](int i, int k) { return float(100 * i - k); });
    AcquisitionDate = "2019-05-03 10:11:12";
    CommentLines[1] = "dune crossing";
    ExportHeaderFilePath = out("P.HD");
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "P.DT1"));
    const HdFile ours(ReadWholeFile(out("P.HD")));
    const HdFile real(ReadWholeFile(std::string(QUODAX_FIXTURES_DIR) + "/samples/dt1/XLINE00.HD"));
    // The real file: tag 1234, "Data Collected with ...", 2017-04-11.
    ASSERT_EQ(real.tag, 1234);
    ASSERT_EQ(real.year, 2017);
    EXPECT_EQ(ours.tag, real.tag);
    EXPECT_EQ(ours.system.rfind("Data Collected with ", 0), 0u) << ours.system;
    EXPECT_EQ(ours.year, 2019);
    EXPECT_EQ(ours.month, 5);
    EXPECT_EQ(ours.day, 3);
    // Every key of the real file's first lines, with our values; the comment after them.
    for (const char* key : {"NUMBER OF TRACES", "NUMBER OF PTS/TRC", "TIMEZERO AT POINT", "TOTAL TIME WINDOW",
                            "STARTING POSITION", "FINAL POSITION", "STEP SIZE USED", "POSITION UNITS",
                            "NOMINAL FREQUENCY", "ANTENNA SEPARATION", "PULSER VOLTAGE (V)", "NUMBER OF STACKS",
                            "SURVEY MODE"}) {
        EXPECT_TRUE(real.values.count(key)) << key;
        EXPECT_TRUE(ours.values.count(key)) << key;
    }
    EXPECT_EQ(ours.values.at("NUMBER OF TRACES"), "5");
    EXPECT_EQ(ours.values.at("NUMBER OF PTS/TRC"), "40");
    EXPECT_EQ(ours.values.at("COMMENT"), "dune crossing");
    // A profile without an acquisition date gets a date all the same.
    AcquisitionDate.clear();
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "P.DT1"));
    EXPECT_GE(HdFile(ReadWholeFile(out("P.HD"))).year, 2024);
    // DT1: 128-byte trace headers (word 3 the number of points), then 16-bit samples.
    const auto b = FileBytes(out("P.DT1"));
    ASSERT_EQ(b.size(), 5u * (128u + 80u));
    for (int t = 1; t <= 5; ++t) {
        const std::size_t at = std::size_t(t - 1) * 208;
        float points = 0;
        std::memcpy(&points, b.data() + at + 8, 4);
        ASSERT_EQ(points, 40.0f);
        for (int k = 1; k <= 40; ++k) ASSERT_EQ(LittleShort(b, at + 128 + 2 * std::size_t(k - 1)), 100 * t - k);
    }
}

TEST_F(ExportReadBack, TheSurferGridOfAUtmSliceHasItsCornersToTheMillimetre)
{
    // Eastings along the traces, northings along the samples (a slice of the 3D window).
    const std::string in = input(400, 256, [](int i, int k) { return float(i - k); });
    ProfileStartPosition = 512345.678;
    TraceIncrement = 0.2f;
    StartTime = 5876543.21;
    TimeIncrement = 0.2f;
    AsciiGrdSortingItem = 1;
    StepResultDataFilePath = out("UTM.GRD");
    ASSERT_TRUE(ExportAsciiFormat(in, AsciiModeSurfer));
    const auto lines = TextLines(ReadWholeFile(out("UTM.GRD")));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "DSAA");
    EXPECT_EQ(lines[1], "400 256");
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::istringstream(lines[2]) >> x0 >> x1;
    std::istringstream(lines[3]) >> y0 >> y1;
    EXPECT_NEAR(x0, 512345.678, 1e-3);
    EXPECT_NEAR(x1, 512345.678 + 399 * 0.2, 1e-3);
    EXPECT_NEAR(y0, 5876543.21, 1e-3);
    EXPECT_NEAR(y1, 5876543.21 + 255 * 0.2, 1e-3);
    // Rows 0.2 m apart, as the grid's corners and size give them.
    EXPECT_NEAR((y1 - y0) / 255, 0.2, 1e-6);
    EXPECT_NEAR((x1 - x0) / 399, 0.2, 1e-6);
}

TEST_F(ExportReadBack, The3DListOfAnXProfileHasItsDistancesInTheXColumn)
{
    const std::string in = input(4, 1, [](int i, int) { return float(i); },
                                 [](int i, TraceHeader& h) { h.EnsembleNo = i <= 2 ? 1 : 2; });
    TraceIncrement = 0.5f, LineIncrement = 2.0f, ProfileStartPosition = 10.0, ProfilePosition3 = 100.0;
    struct Case {
        const char *direction, *constant;
        double x[4], y[4];
    };
    for (const Case& c : {Case{"X", "Y", {10, 10.5, 10, 10.5}, {100, 100, 102, 102}},
                          Case{"Y", "X", {100, 100, 102, 102}, {10, 10.5, 10, 10.5}}}) {
        SCOPED_TRACE(c.direction);
        ProfileDirection = c.direction, ProfileConstantAxis = c.constant;
        StepResultDataFilePath = out("L.XYZ");
        ASSERT_TRUE(ExportAsciiFormat(in, AsciiMode3D));
        const auto lines = TextLines(ReadWholeFile(out("L.XYZ")));
        ASSERT_EQ(lines.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            double x = 0, y = 0, t = 0, v = 0;
            std::istringstream(lines[i]) >> x >> y >> t >> v;
            EXPECT_EQ(x, c.x[i]) << i;
            EXPECT_EQ(y, c.y[i]) << i;
            EXPECT_EQ(v, double(i + 1)) << i;
        }
    }
}

TEST_F(ExportReadBack, SegyCoordinatesRoundHalvesToTheEvenNeighbour)
{
    struct Case {
        double shotX;
        float factor;
        int written, scalar;
    };
    const std::vector<Case> cases = {
        {-2.5, 1, -2, 1}, {-3.5, 1, -4, 1}, {0.5, 1, 0, 1},   {1.5, 1, 2, 1},     {2.5, 1, 2, 1},
        {-0.5, 1, 0, 1},  {2.4999, 1, 2, 1}, {2.5001, 1, 3, 1}, {0.25, 10, 2, -10}, {0.75, 10, 8, -10},
        {-0.25, 10, -2, -10}, {1234.565, 100, 123456, -100}, {1234.575, 100, 123458, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shotX) + " x " + std::to_string(c.factor));
        const std::string in = input(1, 4, [](int, int k) { return float(k); }, [&](int, TraceHeader& h) { h.ShotX = c.shotX; });
        SegyBigEndian = true;
        ExportTimeIncrementInPsChecked = true;
        CoordinateScalingFactor = c.factor;
        ASSERT_TRUE(exportTo(in, "C.SGY", ExportModeSegy));
        const SegyFile f(out("C.SGY"));
        // The product as the export forms it (1234.565 x 100 is the double 123456.5): a half goes
        // to the even neighbour.
        const double product = c.shotX * double(c.factor);
        if (std::fabs(product - std::trunc(product)) == 0.5) {
            EXPECT_EQ(f.shotX(1) % 2, 0);
        }
        EXPECT_EQ(f.shotX(1), c.written);
        EXPECT_EQ(f.scalar(1), c.scalar);
    }
}

TEST_F(ExportReadBack, SixteenBitExportsOfAFloatProfileCountTheirClippedSamples)
{
    // Every third sample beyond 32000: 200 of the 600 samples of each of the 4 traces.
    const std::string in = input(4, 600, [](int i, int k) { return k % 3 == 0 ? (i % 2 ? 40000.0f : -1e6f) : 31999.0f; });
    for (const auto& [format, mode, name] : {std::tuple{"RADAN 16Bit", ExportModeRadan, "C.DZT"},
                                             std::tuple{"PULSEEKKO", ExportModePulseEkko, "C.DT1"},
                                             std::tuple{"MALA RD3", ExportModeMala, "C.RD3"}}) {
        SCOPED_TRACE(format);
        Dialogs().reset();
        ExportHeaderFilePath = out(std::string(name) + ".TXT");
        ASSERT_TRUE(run(in, format, mode, name));
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"800 of 2400 samples (33.3 %) clipped at \xB1"
                                                              "32000 (16-bit samples) in " + out(name)});
    }
    // The 32-bit RADAN export holds them all; samples within 16 bits need no word.
    Dialogs().reset();
    ASSERT_TRUE(run(in, "RADAN 32Bit", ExportModeRadan, "C32.DZT"));
    EXPECT_TRUE(Dialogs().texts().empty());
    const std::string within = writeInput("W.DAT", 3, 2, 10, [](int, TraceHeader&, float* s) {
        for (int k = 1; k <= 10; ++k) s[k] = k % 2 ? 32000.0f : -32000.0f;
    });
    ASSERT_TRUE(run(within, "RADAN 16Bit", ExportModeRadan, "W.DZT"));
    EXPECT_TRUE(Dialogs().texts().empty());
}
