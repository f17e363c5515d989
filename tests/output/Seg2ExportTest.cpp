// The SEG-2 writer, read back with a small reader of the public layout (seg2_read.py).

#include "ExportTestSupport.h"

#include "base/TextNumbers.h"
#include "output/Seg2Writer.h"

#include <sstream>

namespace {

// Splits at line feeds alone; a carriage return would stay in the line and fail the exact
// comparison in Has.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines to the blank. The two blanks in "DELAY  2.00000E-08" are the separator and
// the empty sign column.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class Seg2Export : public ExportTest {};

// The first trace starts after 32 header bytes, 2 pointers of 4 bytes and 72 bytes of file
// strings, at 112. A trace takes 284 bytes of descriptor and 500 samples of 2 bytes, 1284
// together, which gives 112 + 1284 = 1396 for the second and 2680 for the end.
TEST_F(Seg2Export, TwoSixteenBitTracesReadBackWithTheirPointersStringsAndSamples)
{
    // Format 2 is the 16-bit profile, and s counts from 1. The values are whole numbers from -1000
    // to 1000, so 16 bits hold them without loss and the comparison below can be exact.
    const std::string input = writeInput("S2.DAT", 2, 2, 500, [](int i, TraceHeader& h, float* s) {
        h.ReceiverX = 1.5 * i;
        h.ShotZ = -2.0;
        h.TimeDelay = 20.0f;
        for (int k = 1; k <= 500; ++k) s[k] = float((k * 37 + i * 101) % 2001 - 1000);
    });
    StartTime = 20.0; // the delay is the profile's start time, not a trace's own field
    ASSERT_TRUE(exportTo(input, "S2.SG2", ExportModeSeg2));
    const std::string raw = dir.file("s2.raw");
    const auto lines = Lines(RunPython(ScriptPath("seg2_read.py"), {out("S2.SG2"), raw}));
    EXPECT_TRUE(Has(lines, "traces 2"));
    EXPECT_TRUE(Has(lines, "pointers 112 1396")) << testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "length 2680"));
    EXPECT_TRUE(Has(lines, "file UNITS METERS"));
    EXPECT_TRUE(Has(lines, "file SPR_SHAFT_INTERVAL  5.00000000000E-02"));
    EXPECT_TRUE(Has(lines, "file Y_AXIS  TIME"));
    EXPECT_TRUE(Has(lines, "trace 2 size 284 bytes 1000 samples 500 code 1"));
    EXPECT_TRUE(Has(lines, "string 2 CHANNEL_NUMBER 00002"));
    // Times are in seconds: 20 ns become 2E-08 and the 0.1 ns interval 1E-10.
    EXPECT_TRUE(Has(lines, "string 1 DELAY  2.00000E-08"));
    EXPECT_TRUE(Has(lines, "string 1 SAMPLE_INTERVAL  1.00000E-10"));
    EXPECT_TRUE(Has(lines, "string 2 RECEIVER_LOCATION  3.00000000000E+00  0.00000000000E+00  0.00000000000E+00"));
    EXPECT_TRUE(Has(lines, "string 1 SOURCE_LOCATION  0.00000000000E+00  0.00000000000E+00 -2.00000000000E+00"));
    const auto bytes = FileBytes(raw);
    ASSERT_EQ(bytes.size(), 2u * 500u * 4u);
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 500; ++k) {
            float v;
            std::memcpy(&v, bytes.data() + (std::size_t(i - 1) * 500 + std::size_t(k - 1)) * 4, 4);
            ASSERT_EQ(v, float((k * 37 + i * 101) % 2001 - 1000));
        }
}

// The position 1e150 needs one character more than the others, and the descriptor of trace 1 grows
// from 284 to 288 bytes. The pointers must follow the real sizes: 32 + 3 * 4 + 72 = 116, then 116
// + 288 + 64 = 468, then 468 + 284 + 64 = 816.
TEST_F(Seg2Export, AThreeDigitExponentMovesThePointersWithIt)
{
    const std::string input = writeInput("BIG.DAT", 3, 3, 16, [](int i, TraceHeader& h, float* s) {
        h.ReceiverX = i == 1 ? 1e150 : 1.0;
        for (int k = 1; k <= 16; ++k) s[k] = float(k * i) + 0.25f;
    });
    ASSERT_TRUE(exportTo(input, "BIG.SG2", ExportModeSeg2));
    const std::string raw = dir.file("big.raw");
    const auto lines = Lines(RunPython(ScriptPath("seg2_read.py"), {out("BIG.SG2"), raw}));
    EXPECT_TRUE(Has(lines, "trace 1 size 288 bytes 64 samples 16 code 4")) << testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "pointers 116 468 816"));
    const auto bytes = FileBytes(raw);
    ASSERT_EQ(bytes.size(), 3u * 16u * 4u);
    float last;
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last, 48.25f);
}

// The size of the pointer table sits in an unsigned 16-bit field: 4 * 16383 = 65532 fits, one
// trace more would need 65536. The cut applies to the file alone; NumberOfTraces and
// DecimalSeparator must be unchanged afterwards.
TEST_F(Seg2Export, TheTraceLimitKeepsTheHeaderCountAndTheDecimalComma)
{
    const std::string input = writeInput("MANY.DAT", 2, 20000, 2, [](int i, TraceHeader&, float* s) { s[1] = float(i); });
    DecimalSeparator = ',';
    ASSERT_TRUE(exportTo(input, "MANY.SG2", ExportModeSeg2));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"max. number of traces for SEG2-format is restricted to 16383"});
    EXPECT_EQ(NumberOfTraces, 20000);
    EXPECT_EQ(DecimalSeparator, ',');
    const auto b = FileBytes(out("MANY.SG2"));
    EXPECT_EQ(LittleShort(b, 6), 16383);
    EXPECT_EQ(static_cast<std::uint16_t>(LittleShort(b, 4)), 65532);
    EXPECT_EQ(b.size(), 4u * 16383u + 104u + 16383u * (284u + 4u));
    // These 60 characters of the file strings, right after the pointer table, show that numbers
    // keep the point while the program's separator is a comma.
    const std::string text(b.begin() + 32 + 4 * 16383, b.begin() + 32 + 4 * 16383 + 60);
    EXPECT_NE(text.find("5.00000000000E-02"), std::string::npos);
}

// The second argument counts significant digits: 12 gives one before the point and eleven after
// it, 18 characters in total, and 6 gives 12 characters. Zero and positive numbers have a blank in
// the place of the minus, so the sign does not change the width.
TEST_F(Seg2Export, NumberFieldsHaveTheirWidths)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.05, 12, " 5.00000000000E-02"}, {1e-10, 6, " 1.00000E-10"}, {-2.0, 12, "-2.00000000000E+00"},
        {0.0, 6, " 0.00000E+00"},
    };
    DecimalSeparator = ',';
    for (const Case& c : cases) EXPECT_EQ(Seg2NumberField(c.value, c.digits), c.text);
}

// The descriptor names METERS whatever the profile's unit; for a profile in FOOT the export's
// list says that its numbers are feet, written as they are.
TEST_F(Seg2Export, AProfileInFeetKeepsUnitsMetersAndTheListSaysSo)
{
    for (const char* unit : {"METER", "FOOT"}) {
        SCOPED_TRACE(unit);
        const std::string input = writeInput("S2.DAT", 2, 2, 10, [](int i, TraceHeader& h, float*) { h.ReceiverX = 1.5 * i; });
        // The order matters: the unit is changed once the input exists, then written to the
        // parameter file before the export runs.
        DistanceDimension = unit;
        StepResultParameterFilePath = DataFilePairRule(input);
        ASSERT_TRUE(WriteParameterFile(false));
        ExportNotes.clear();
        ASSERT_TRUE(exportTo(input, "S2.SG2", ExportModeSeg2));
        const auto lines = Lines(RunPython(ScriptPath("seg2_read.py"), {out("S2.SG2"), dir.file("s2.raw")}));
        EXPECT_TRUE(Has(lines, "file UNITS METERS"));
        const std::vector<std::string> expected =
            std::string(unit) == "FOOT"
                ? std::vector<std::string>{"the SEG-2 descriptor says UNITS METERS; the positions and the shaft "
                                           "interval are the profile's numbers in FOOT, written as they are"}
                : std::vector<std::string>{};
        EXPECT_EQ(ExportNotes, expected);
    }
}
