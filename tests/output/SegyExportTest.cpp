// The SEG-Y writer: exports read back with segyio, the program's little-endian variant, the
// 16-bit rounding, ensembles, pick times, the interval rule and headers taken over from a
// source SEG-Y file.

#include "support/TestPaths.h"
#include "ExportTestSupport.h"
#include "support/WorkFileNames.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "display/PickFiles.h"
#include "platform/SystemWrites.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Trace and sample numbers count from 1. Input and expected value come from this same float
// expression, so a lossless format can be compared with equality.
float SampleOf(int trace, int k) { return 1000.0f * std::sin(0.013f * k * trace) + 0.37f * k - 3.5f * trace; }

// Reads pairs of a name and a whole number until a pair does not fit; a repeated name keeps its
// last value. A name the script did not print makes fields.at throw, which fails the test instead
// of comparing with 0.
std::map<std::string, long> ParseFields(const std::string& text)
{
    std::map<std::string, long> fields;
    std::istringstream in(text);
    std::string name;
    long value;
    while (in >> name >> value) fields[name] = value;
    return fields;
}

// Takes the bytes in the host's order, without swapping. A remainder of fewer than 4 bytes is
// dropped, so the callers check the count.
std::vector<float> RawFloats(const std::string& path)
{
    const auto bytes = FileBytes(path);
    std::vector<float> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

} // namespace

// Gives the tests a float profile of known content: samples from SampleOf, a ReceiverX that is not
// a whole number of centimetres, and trace i in ensemble i, so that no two traces share an
// ensemble.
class SegyExport : public ExportTest {
protected:
    std::string floatInput(int traces = 120, int samples = 500)
    {
        return writeInput("LINE0001.DAT", 3, traces, samples, [](int i, TraceHeader& h, float* s) {
            h.ReceiverX = 12.345;
            h.EnsembleNo = i;
            for (int k = 1; k <= 500; ++k) s[k] = SampleOf(i, k);
        });
    }
};

TEST_F(SegyExport, SegyioReadsTheIbmAndTheIeeeExport)
{
    const std::string input = floatInput();
    CoordinateScalingFactor = 100.0f;
    struct Case {
        bool ibm;
        long format;
        // IBM fractions have 24 bits but are normalised by hexadecimal digits, so up to 3 leading
        // bits can be 0. Rounding then costs up to 2^-21 of the value, about 4.8E-7, inside the
        // 1E-6 allowed. IEEE singles are the samples' own format: 0.0 asks for equality.
        double tolerance; // relative
    };
    for (const Case& c : {Case{true, 1, 1e-6}, Case{false, 5, 0.0}}) {
        SCOPED_TRACE(c.ibm ? "IBM" : "IEEE");
        SegyBigEndian = true;
        SegyIbmFormatChecked = c.ibm;
        ExportTimeIncrementInPsChecked = true; // 0.1 ns as 100 ps
        ASSERT_TRUE(exportTo(input, "LINE0001.SGY", ExportModeSegy));
        const std::string raw = dir.file("samples.raw");
        const auto fields = ParseFields(RunPython(ScriptPath("segy_read.py"), {out("LINE0001.SGY"), "big", "1", raw}));
        EXPECT_EQ(fields.at("format"), c.format);
        EXPECT_EQ(fields.at("samples"), 500);
        EXPECT_EQ(fields.at("traces"), 120);
        EXPECT_EQ(fields.at("interval"), 100);
        EXPECT_EQ(fields.at("TRACE_SAMPLE_INTERVAL"), 100);
        // 12.345 m in centimetres: the double 1234.5, whose half goes to the even neighbour.
        EXPECT_EQ(fields.at("GroupX"), 1234);
        // A negative scalar divides: 1234 / 100 gives back 12.34 m.
        EXPECT_EQ(fields.at("SourceGroupScalar"), -100);
        const auto values = RawFloats(raw);
        ASSERT_EQ(values.size(), 120u * 500u);
        for (int t = 1; t <= 120; ++t)
            for (int k = 1; k <= 500; ++k) {
                const float expected = SampleOf(t, k);
                const float got = values[std::size_t(t - 1) * 500 + std::size_t(k - 1)];
                if (c.tolerance == 0.0) ASSERT_EQ(got, expected) << t << " " << k;
                else ASSERT_NEAR(got, expected, std::fabs(expected) * c.tolerance) << t << " " << k;
            }
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

// Checks the samples twice, by offsets worked out here and through segyio. The file headers take
// 3200 + 400 = 3600 bytes and a trace 240 + 4 * 500 = 2240, so sample 1 of trace 3 is at 3600 + 2
// * 2240 + 240 = 8320.
TEST_F(SegyExport, TheLittleEndianVariantHasItsLengthHeadersAndExactSamples)
{
    const std::string input = floatInput(7, 500);
    SegyBigEndian = false;
    ASSERT_TRUE(exportTo(input, "DOS.SGY", ExportModeSegy));
    // Offsets in these tests count from 0, byte positions in the SEG-Y standard from 1: offset
    // 3224 is bytes 3225-3226, the format code.
    const auto b = FileBytes(out("DOS.SGY"));
    ASSERT_EQ(b.size(), 3600u + 7u * (240u + 4u * 500u));
    // Its IEEE singles say so by their code: 5, which segyio reads at their values.
    EXPECT_EQ(LittleShort(b, 3224), 5);
    // The argument 3 picks the trace whose header fields are printed, as TRACE_SEQUENCE_LINE
    // confirms below.
    const auto fields = ParseFields(RunPython(ScriptPath("segy_read.py"), {out("DOS.SGY"), "little", "3", dir.file("x.raw")}));
    EXPECT_EQ(fields.at("format"), 5);
    EXPECT_EQ(fields.at("samples"), 500);
    EXPECT_EQ(fields.at("traces"), 7);
    EXPECT_EQ(fields.at("TRACE_SEQUENCE_LINE"), 3);
    EXPECT_EQ(fields.at("TRACE_SAMPLE_COUNT"), 500);
    const auto peer = RawFloats(dir.file("x.raw"));
    ASSERT_EQ(peer.size(), 7u * 500u);
    for (int t = 1; t <= 7; ++t)
        for (int k = 1; k <= 500; ++k) {
            float v;
            std::memcpy(&v, b.data() + 3600 + std::size_t(t - 1) * 2240 + 240 + std::size_t(k - 1) * 4, 4);
            ASSERT_EQ(v, SampleOf(t, k));
            ASSERT_EQ(peer[std::size_t(t - 1) * 500 + std::size_t(k - 1)], SampleOf(t, k)) << t << " " << k;
        }
}

// Zero traces are no error: the export succeeds and the file ends after its headers of 3200 and
// 400 bytes.
TEST_F(SegyExport, NoTracesGiveTheTwoFileHeadersOnly)
{
    const std::string input = floatInput(0, 500);
    ASSERT_TRUE(exportTo(input, "EMPTY.SGY", ExportModeSegy));
    EXPECT_EQ(FileBytes(out("EMPTY.SGY")).size(), 3600u);
}

TEST_F(SegyExport, SixteenBitDataAreCodeThreeRoundedAndClipped)
{
    // The input holds floats; the 16-bit copy rounds and clips them at 32000.
    const float values[] = {40000.0f, -40000.0f, 31999.6f, 1.5f, 2.5f, -7.0f};
    // Halves go to the even neighbour, so 1.5 and 2.5 both become 2. 31999.6 rounds up to the
    // limit itself.
    const std::int16_t expected[] = {32000, -32000, 32000, 2, 2, -7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Samples16Value(values[i]), expected[i]) << values[i];

    // The values run from 852 (trace 1, sample 4) to 2963 (trace 3, sample 1), whole and far
    // inside the limit, so neither rounding nor clipping touches them. A trace takes 240 + 4 * 2 =
    // 248 bytes.
    const std::string input = writeInput("INT.DAT", 2, 3, 4, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 4; ++k) s[k] = float(1000 * i - 37 * k);
    });
    SegyBigEndian = false;
    ASSERT_TRUE(exportTo(input, "INT.SGY", ExportModeSegy));
    const auto b = FileBytes(out("INT.SGY"));
    ASSERT_EQ(b.size(), 3600u + 3u * (240u + 8u));
    EXPECT_EQ(LittleShort(b, 3224), 3);
    for (int t = 1; t <= 3; ++t)
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(LittleShort(b, 3600 + std::size_t(t - 1) * 248 + 240 + std::size_t(k - 1) * 2), 1000 * t - 37 * k);
}

// The position within an ensemble starts again at 1 when EnsembleNo changes: 7 7 8 8 8 gives 1 2 1
// 2 3. It is written twice, in bytes 21-24 and 189-192, with the ensemble number in 193-196 and
// the pick time in 237-240.
TEST_F(SegyExport, EnsemblePositionsAndPickTimes)
{
    const int ensembles[] = {7, 7, 8, 8, 8};
    const std::string input = writeInput("ENS.DAT", 3, 5, 4, [&](int i, TraceHeader& h, float*) {
        h.EnsembleNo = ensembles[i - 1];
    });
    // Two picks on the same trace: the field takes the second, 13.0 as 13000, and not the 12.5
    // added first. Traces without a pick hold 0.
    for (double t : {12.5, 13.0}) {
        PickRecord p{};
        p.TraceNumber = 5;
        p.TravelTime = t;
        MainPicks.Add(p);
    }
    SegyBigEndian = true;
    ASSERT_TRUE(exportTo(input, "ENS.SGY", ExportModeSegy));
    const auto b = FileBytes(out("ENS.SGY"));
    const int positions[] = {1, 2, 1, 2, 3};
    for (int t = 0; t < 5; ++t) {
        const std::size_t at = 3600 + std::size_t(t) * (240 + 16);
        EXPECT_EQ(BigLong(b, at + 20), positions[t]) << t;
        EXPECT_EQ(BigLong(b, at + 188), positions[t]) << t;
        EXPECT_EQ(BigLong(b, at + 192), ensembles[t]) << t;
        EXPECT_EQ(BigLong(b, at + 236), t == 4 ? 13000 : 0) << t;
    }
}

TEST_F(SegyExport, NanosecondIntervalsWithAndWithoutPicoseconds)
{
    const std::string input = floatInput(1, 500);
    SegyBigEndian = true;
    ASSERT_TRUE(exportTo(input, "NS.SGY", ExportModeSegy));
    // The interval of 0.1 ns is 0 in whole microseconds: it goes in ps, the box is ticked, and the
    // warning says so (in the program's code page: the micro sign is the byte B5).
    EXPECT_EQ(BigShort(FileBytes(out("NS.SGY")), 3216), 100);
    EXPECT_TRUE(ExportTimeIncrementInPsChecked);
    ASSERT_EQ(Dialogs().texts(), std::vector<std::string>{"SEGY timeincrement of 0.1 ns is below 1 \xB5s - written in ps: "
                                                          "100 ps (\"ps timeincr.\" ticked)"});
    // The box is still ticked from the first export, so this one writes the same 100 and adds no
    // warning: the count stays at 1.
    ASSERT_TRUE(exportTo(input, "NS.SGY", ExportModeSegy));
    EXPECT_EQ(BigShort(FileBytes(out("NS.SGY")), 3216), 100);
    EXPECT_EQ(Dialogs().texts().size(), 1u);
    // Half a microsecond or more stays in microseconds: 2000 ns are 2 us.
    ExportTimeIncrementInPsChecked = false;
    TimeIncrement = 2000.0f;
    ASSERT_TRUE(exportTo(input, "NS.SGY", ExportModeSegy));
    EXPECT_EQ(BigShort(FileBytes(out("NS.SGY")), 3216), 2);
    EXPECT_FALSE(ExportTimeIncrementInPsChecked);
}

// The 16-bit interval field holds picoseconds up to 32767 only (readers take it signed), else
// whole microseconds; what neither holds is written as the nearest whole µs (0 when below
// half a µs), never wrapped or negative, and the export's notes say so. The expected fields are
// worked out by hand from the profile's interval.
TEST_F(SegyExport, TheIntervalFieldNeverHoldsAWrappedOrNegativeValue)
{
    // 32.8 ns are 32800 ps, past 32767, and 0.0328 µs round to 0. 800 ns are 0.8 µs and round to
    // 1, with a note because the value changed. 2000 ns are too long in ps even with the box
    // ticked, but exactly 2 µs, so there is no note. 40 ms are 40000 µs, past the field's range,
    // and become 0.
    struct Case {
        const char* unit;
        float dt;
        bool psTicked;
        int field;        // bytes 3217-3218 and 117-118
        const char* note; // part of the export's note; empty: none
    } cases[] = {
        {"ns", 0.8f, true, 800, ""},
        {"ns", 0.8f, false, 800, ""}, // 0 in whole µs: in ps by itself
        {"ns", 32.767f, true, 32767, ""},
        {"ns", 32.8f, true, 0, "32.8 ns is held neither in ps (at most 32767 ps) nor in whole \xB5s: written as 0 \xB5s"},
        {"ns", 100.0f, true, 0, "100 ns is held neither in ps (at most 32767 ps) nor in whole \xB5s: written as 0 \xB5s"},
        {"ns", 100.0f, false, 0, "100 ns is held neither in ps"},
        {"ns", 800.0f, false, 1, "800 ns is held neither in ps (at most 32767 ps) nor in whole \xB5s: written as 1 \xB5s"},
        {"ns", 2000.0f, true, 2, ""},
        {"ps", 20000.0f, false, 20000, ""},
        {"ps", 40000.0f, false, 0, "40000 ps is held neither in ps"},
        {"ms", 4.0f, false, 4000, ""},
        {"ms", 40.0f, false, 0, "40 ms does not fit into the 16-bit field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.dt) + (c.psTicked ? " ps ticked" : ""));
        Dialogs().reset();
        const std::string input = writeInput("DT.DAT", 3, 3, 8, [](int, TraceHeader&, float* s) { s[1] = 1; }, c.unit, c.dt);
        // Set anew in each round, because an export may tick the box itself, as it does for 0.8
        // ns.
        ExportTimeIncrementInPsChecked = c.psTicked;
        SegyBigEndian = true;
        ASSERT_TRUE(exportTo(input, "DT.SGY", ExportModeSegy));
        const auto b = FileBytes(out("DT.SGY"));
        EXPECT_EQ(BigShort(b, 3216), c.field);
        // Bytes 117-118 of the trace headers must agree with the file header. A trace takes 240 +
        // 8 * 4 = 272 bytes here.
        for (int t = 0; t < 3; ++t) EXPECT_EQ(BigShort(b, 3600 + std::size_t(t) * (240 + 32) + 116), c.field) << t;
        // An interval in ps is named with the value written, apart from any loss.
        const std::string psNote = "SEGY sample interval written in ps (";
        // rfind with position 0 tests for a prefix. The ps note is compared with the field written
        // and then removed, so that what remains is the note on a lost value, if there is one.
        const auto ps = std::find_if(ExportNotes.begin(), ExportNotes.end(),
                                     [&](const std::string& n) { return n.rfind(psNote, 0) == 0; });
        if (ps != ExportNotes.end()) {
            EXPECT_EQ(*ps, psNote + std::to_string(c.field) + ") - standard readers take it as \xB5s; import it with "
                                                              "'ps/ns timeincr.' ticked and ns chosen");
            ExportNotes.erase(ps);
        }
        if (*c.note) {
            ASSERT_EQ(ExportNotes.size(), 1u);
            EXPECT_NE(ExportNotes[0].find(c.note), std::string::npos) << ExportNotes[0];
        } else {
            // Indexing the list is possible here because googletest evaluates the message on
            // failure alone, and then the list is not empty.
            EXPECT_TRUE(ExportNotes.empty()) << ExportNotes[0];
        }
    }
}

// 5.0e7 times 100 is 5.0e9, beyond the signed 32-bit limit of 2147483647. The export must give up
// with one message and leave neither the file nor a replacement file. The ps box is ticked so that
// no interval warning adds to the count.
TEST_F(SegyExport, AScaledCoordinateBeyondThirtyTwoBitsIsRefusedNamingTheField)
{
    const std::string input = writeInput("FAR.DAT", 3, 2, 4, [](int, TraceHeader& h, float*) { h.ShotY = 5.0e7; });
    CoordinateScalingFactor = 100.0f;
    ExportTimeIncrementInPsChecked = true;
    EXPECT_FALSE(exportTo(input, "FAR.SGY", ExportModeSegy));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_NE(Dialogs().texts()[0].find("ShotY"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out("FAR.SGY")));
    EXPECT_TRUE(ReplacementFilesOf(out("FAR.SGY")).empty());
}

// The source's byte order wins over the setting: the export starts with big-endian chosen and must
// end with SegyBigEndian false. The text header comes over as it is, while the sample count must
// be that of the exported data.
TEST_F(SegyExport, SourceHeadersOfALittleEndianFileAreTakenOverInItsOrder)
{
    const std::string source = std::string(QUODAX_SAMPLES_DIR) + "/segy/small-lsb.sgy";
    const auto src = FileBytes(source);
    ASSERT_GT(src.size(), 3600u);
    const int sourceSamples = LittleShort(src, 3220);
    // The division holds for 4-byte samples. The input then gets as many traces as the source, so
    // that there is a source header for each one.
    const int sourceTraces = int((src.size() - 3600) / (240 + 4 * std::size_t(sourceSamples)));
    const std::string input = floatInput(sourceTraces, 500);
    SegyLoadOriginalHeaderChecked = true;
    SegyBigEndian = true; // "SEGY"
    Dialogs().queueFileChoice({source});
    ASSERT_TRUE(exportTo(input, "SRC.SGY", ExportModeSegy));
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_FALSE(SegyBigEndian);
    const auto b = FileBytes(out("SRC.SGY"));
    ASSERT_EQ(b.size(), 3600u + std::size_t(sourceTraces) * (240u + 2000u));
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 3200, src.begin()));
    EXPECT_EQ(LittleShort(b, 3220), 500);
    EXPECT_EQ(LittleShort(b, 3224), 5); // little-endian IEEE singles
    const std::size_t last = 3600 + std::size_t(sourceTraces - 1) * 2240;
    const std::size_t srcLast = 3600 + std::size_t(sourceTraces - 1) * (240 + 4 * std::size_t(sourceSamples));
    // Bytes 1-114 of the last trace header are the source's own; bytes 115-116 hold the sample
    // count and are set to 500. The offsets differ because each file has its own trace length.
    EXPECT_TRUE(std::equal(b.begin() + last, b.begin() + last + 114, src.begin() + srcLast));
    EXPECT_EQ(LittleShort(b, last + 114), 500);
    float v;
    std::memcpy(&v, b.data() + last + 240, 4);
    EXPECT_EQ(v, SampleOf(sourceTraces, 1));
}

// A cancelled choice brings no message, a source with too few traces brings one. The empty ASCII
// directory shows that no partly written file is left under another name either.
TEST_F(SegyExport, ACancelledSourceChoiceOrAShortSourceLeavesNoOutput)
{
    const std::string source = std::string(QUODAX_SAMPLES_DIR) + "/segy/small-lsb.sgy";
    const std::string input = floatInput(5000, 500); // far more traces than the source holds
    SegyLoadOriginalHeaderChecked = true;
    SegyBigEndian = true;
    EXPECT_FALSE(exportTo(input, "SRC.SGY", ExportModeSegy)); // no choice queued: cancelled
    EXPECT_TRUE(Dialogs().messages().empty());
    Dialogs().queueFileChoice({source});
    EXPECT_FALSE(exportTo(input, "SRC.SGY", ExportModeSegy));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_NE(Dialogs().texts()[0].find("fewer traces"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));
}

TEST_F(SegyExport, AWriteErrorIsReportedAndLeavesNoOutput)
{
    const std::string input = floatInput(120, 500);
    SegyBigEndian = true;
    ExportTimeIncrementInPsChecked = true;
    {
        // The full export would take 3600 + 120 * 2240 = 272400 bytes, so the limit stops it
        // before its end. The inner block ends the limit's life before the checks.
        FileSizeLimit limit(100000);
        EXPECT_FALSE(exportTo(input, "FULL.SGY", ExportModeSegy));
    }
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    // The system's reason follows the name.
    EXPECT_EQ(Dialogs().texts()[0], "error during writing outputfile " + out("FULL.SGY") + ": " + std::strerror(EFBIG));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));
}

// The finished export takes its name through a flush and a rename; when either fails, an
// older export of that name stays and the unfinished one goes.
TEST_F(SegyExport, AFailedCommitKeepsTheOlderExport)
{
    const std::string input = floatInput(12, 50);
    SegyBigEndian = true;
    ExportTimeIncrementInPsChecked = true;
    WriteFileBytes(out("OLD.SGY"), std::vector<unsigned char>(64, 9));
    for (const bool fsync : {true, false}) {
        SCOPED_TRACE(fsync ? "flush fails" : "rename fails");
        Dialogs().reset();
        InjectedWriteFailures.FailFsync = fsync;
        InjectedWriteFailures.FailRename = !fsync;
        EXPECT_FALSE(exportTo(input, "OLD.SGY", ExportModeSegy));
        // The flags outlive the export, so they are reset before the first ASSERT, which could
        // leave the test early and let them act on later ones.
        ResetWriteFailures();
        ASSERT_EQ(Dialogs().texts().size(), 1u);
        const std::string prefix = "error during writing outputfile " + out("OLD.SGY") + ": ";
        EXPECT_EQ(Dialogs().texts()[0].rfind(prefix, 0), 0u) << Dialogs().texts()[0];
        EXPECT_GT(Dialogs().texts()[0].size(), prefix.size() + 8) << "the reason follows the name";
        EXPECT_EQ(FileBytes(out("OLD.SGY")), std::vector<unsigned char>(64, 9));
        EXPECT_TRUE(ReplacementFilesOf(out("OLD.SGY")).empty());
    }
}

TEST_F(SegyExport, TheFastIbmConversionGivesTheExactEncoderBytes)
{
    // Every exponent with a spread of fractions, and the rounding edges of each shift, converted
    // as one block (zeros, subnormals, infinities and NaNs among the normal numbers).
    std::uint32_t state = 12345;
    std::vector<float> values;
    for (std::uint32_t e = 0; e < 256; ++e)
        for (int j = 0; j < 400; ++j) {
            state = state * 1664525u + 1013904223u;
            std::uint32_t mantissa = state & 0x7FFFFF;
            // An IEEE single is shifted right by 0 to 3 bits to reach a hexadecimal exponent, and
            // the bits shifted out decide the rounding. With the upper bits at 1, j runs through
            // the low four: for a shift of 3, j = 12 is an exact half whose rounding up carries
            // through the whole fraction.
            if (j < 16) mantissa = (0x7FFFFF & ~0xFu) | std::uint32_t(j); // halves and near-halves
            const std::uint32_t bits = (state & 0x80000000u) | (e << 23) | mantissa;
            values.push_back(std::bit_cast<float>(bits));
        }
    std::vector<std::uint8_t> fast(values.size() * 4);
    FloatsToIbmBytes(values.data(), int(values.size()), fast.data());
    int wrong = 0;
    // Mismatches are counted and not asserted one by one, so that a broken conversion gives one
    // failure instead of thousands.
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint8_t exact[4];
        DoubleToIbmBytes(values[i], exact);
        if (std::memcmp(fast.data() + 4 * i, exact, 4) != 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    std::uint8_t b[4];
    // 16 is 0x0.1 * 16^2: the first byte is the exponent plus 64, 0x42, and the fraction begins
    // with the digit 1. A negative number adds the sign bit 0x80, which makes 0x40 the 0xC0 below.
    FloatToIbmBytes(16.0f, b);
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0x42, 0x10, 0x00, 0x00}));
    FloatToIbmBytes(-0.15625f, b); // -0.15625 = -0x0.28 * 16^0
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0xC0, 0x28, 0x00, 0x00}));
}

namespace {

// 64-bit FNV-1a over the bytes in order. The stored sums depend on it: a change to the constants,
// or to the order of xor and multiplication, would invalidate them.
std::uint64_t Fnv1a(const std::vector<unsigned char>& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct ExportChecksumCase {
    const char* name;
    int format;
    bool bigEndian;
    bool ibm;
    // Of the export as the program wrote it before the block writer, since with its interval of
    // 0.1 ns in ps (100) and the half-metre coordinates rounded to the even neighbour.
    std::uint64_t checksum;
};

} // namespace

TEST_F(SegyExport, ExportsOfSeveralWriteBlocksKeepTheirBytes)
{
    // 700 traces of 1000 samples: about 3 MB, several write blocks, with ensembles, positions,
    // times of day and picks in the trace headers.
    const ExportChecksumCase cases[] = {
        {"IBM big-endian", 3, true, true, 2484322229808103666ull},
        {"IEEE big-endian", 3, true, false, 6872294931789120884ull},
        {"IEEE little-endian", 3, false, false, 3459090805193772630ull},
        {"16-bit big-endian", 2, true, false, 16547945971521928937ull},
        // 16-bit profiles stay 16-bit integers whatever "segy_ibm_format" says.
        {"16-bit big-endian, IBM box ticked", 2, true, true, 16547945971521928937ull},
        {"16-bit little-endian", 2, false, false, 9672724278276056645ull},
    };
    for (const ExportChecksumCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The picks outlive a round: without this the second case would hold six records instead
        // of three.
        MainPicks.Records.clear();
        for (int t : {3, 350, 699}) {
            PickRecord p{};
            p.TraceNumber = t;
            p.TravelTime = 0.25 * t;
            MainPicks.Add(p);
        }
        const std::string input = writeInput("BLOCKS.DAT", c.format, 700, 1000, [&](int i, TraceHeader& h, float* s) {
            // Integer division starts a new ensemble at the multiples of 7: traces 1 to 6 are in
            // ensemble 1, traces 7 to 13 in ensemble 2.
            h.EnsembleNo = 1 + i / 7;
            // For odd i the coordinates lie on a half, such as 100.5 for trace 1, whose rounding
            // enters the sums.
            h.ShotX = 100.0 + 0.5 * i;
            h.ReceiverX = 101.25 + 0.5 * i;
            h.Distance = 0.05 * (i - 1);
            h.TimeOfDay = 3600 * 100 * 9 + 17 * i;
            h.TimeCollect = 0.0137 * i;
            // The 16-bit cases get whole numbers from -10000 to 10000, so neither clipping nor
            // rounding of samples enters their sums.
            for (int k = 1; k <= 1000; ++k) s[k] = c.format == 2 ? float((i * 37 + k * 11) % 20001 - 10000) : SampleOf(i, k);
        });
        SegyBigEndian = c.bigEndian;
        SegyIbmFormatChecked = c.ibm;
        ASSERT_TRUE(exportTo(input, "BLOCKS.SGY", ExportModeSegy));
        EXPECT_EQ(Fnv1a(FileBytes(out("BLOCKS.SGY"))), c.checksum);
    }
}
