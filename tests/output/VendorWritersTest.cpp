// The radar vendor formats and plain binary layouts of the binary export: RADAN 16 and 32 bit,
// pulseEKKO with its ".HD", MALA and RAMAC ".RAD", GEOTEL, NWF, BGREMR and FREE 32BIT, with the
// Part's example values.

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "output/VendorWriters.h"

#include <fstream>

namespace {

class VendorExport : public ExportTest {
protected:
    // LittleShort gives a signed value, -1 for 0xFFFF; the cast lets the RADAN words be compared
    // as unsigned numbers.
    static std::uint16_t Word(const std::vector<unsigned char>& b, std::size_t at)
    {
        return static_cast<std::uint16_t>(LittleShort(b, at));
    }
    // The separator is a parameter because the headers differ: \r\r\n for pulseEKKO, \r\n for
    // MALA. Text after the last separator is dropped, so the line counts in the tests also prove
    // that the final line is terminated.
    static std::vector<std::string> Lines(const std::string& text, const std::string& end)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        for (std::size_t e; (e = text.find(end, at)) != std::string::npos; at = e + end.size())
            lines.push_back(text.substr(at, e - at));
        return lines;
    }
};

} // namespace

// 500 samples are filled up to 512 words, so a scan takes 1024 bytes after the 1024-byte header.
// Samples are stored with 32768 added: 3 becomes 32771, -32000 becomes 768, and the filling 0x8000
// is zero. Words 1 and 2 hold marks instead of samples, 0xFFFF and then 0x7000 or, for a trace
// with a marker, 0xE100, so the sample checks start at word 3.
TEST_F(VendorExport, Radan16BitScansOf512Words)
{
    const std::string in = input(3, 500, [](int i, int k) { return i == 2 && k == 3 ? -32000.0f : float(k); },
                                 [](int i, TraceHeader& h) { h.Marker = i == 3 ? 1 : 0; });
    ASSERT_TRUE(run(in, "RADAN 16Bit", ExportModeRadan, "R16.DZT"));
    const auto b = FileBytes(out("R16.DZT"));
    ASSERT_EQ(b.size(), 1024u + 3 * 512 * 2);
    EXPECT_EQ(LittleShort(b, 0), 255);
    EXPECT_EQ(LittleShort(b, 2), 1024);
    EXPECT_EQ(LittleShort(b, 4), 512);
    EXPECT_EQ(LittleShort(b, 6), 16);
    EXPECT_EQ(LittleShort(b, 52), 1);
    float perMetre = 0, range = 0;
    // Offset 14 is not a multiple of 4, so the float is copied out and not read in place.
    std::memcpy(&perMetre, b.data() + 14, 4);
    std::memcpy(&range, b.data() + 26, 4);
    EXPECT_FLOAT_EQ(perMetre, 20.0f);   // 1 / 0.05 m
    EXPECT_FLOAT_EQ(range, 51.2f);      // 512 x 0.1 ns
    auto word = [&](int scan, int k) { return Word(b, 1024 + std::size_t(scan - 1) * 1024 + std::size_t(k - 1) * 2); };
    EXPECT_EQ(word(1, 1), 0xFFFF);
    EXPECT_EQ(word(1, 2), 0x7000);
    EXPECT_EQ(word(1, 3), 32768 + 3);
    EXPECT_EQ(word(2, 3), 768);         // -32000 + 32768
    for (int k = 501; k <= 512; ++k) EXPECT_EQ(word(1, k), 0x8000) << k;
    EXPECT_EQ(word(3, 1), 0xFFFF);
    EXPECT_EQ(word(3, 2), 0xE100);      // marked
}

// Samples are signed here, without the 32768 of the 16-bit form: 2.0e9 is clipped to 1024000000
// and -5.4 becomes -5. Word 1 gives the scan number; word 2 is 20000 for the trace with a marker
// and 0 for one without. Four samples stay four words: these scans are not filled up.
TEST_F(VendorExport, Radan32BitClipsAtOneBillionAndNumbersItsScans)
{
    const std::string in = input(7, 4, [](int i, int k) { return i == 1 && k == 3 ? 2.0e9f : i == 1 && k == 4 ? -5.4f : 1.0f; },
                                 [](int i, TraceHeader& h) { h.Marker = i == 7 ? 3 : 0; });
    ASSERT_TRUE(run(in, "RADAN 32Bit", ExportModeRadan, "R32.DZT"));
    const auto b = FileBytes(out("R32.DZT"));
    ASSERT_EQ(b.size(), 1024u + 7 * 4 * 4);
    EXPECT_EQ(LittleShort(b, 6), 32);
    auto word = [&](int scan, int k) { return LittleLong(b, 1024 + std::size_t(scan - 1) * 16 + std::size_t(k - 1) * 4); };
    EXPECT_EQ(word(1, 3), 1024000000);
    EXPECT_EQ(word(1, 4), -5);
    EXPECT_EQ(word(7, 1), 7);
    EXPECT_EQ(word(7, 2), 20000);
    EXPECT_EQ(word(6, 2), 0);
}

TEST_F(VendorExport, PulseEkkoHeaderTextAndTraceHeaders)
{
    StartTime = -5.0;
    TimeRange = 50.0f;
    CommentLines[1] = "first comment line longer than twenty";
    const std::string in = input(2, 3, [](int i, int k) { return float(100 * i + k); },
                                 [](int i, TraceHeader& h) {
                                     h.ReceiverX = 10 + i, h.ReceiverY = 20, h.ReceiverZ = 3, h.ShotX = 5;
                                     h.Marker = i == 2 ? 101 : 0;
                                 });
    // Marker 101 makes trace 2 carry this line in the last 28 bytes of its header, padded with
    // blanks; trace 1, with marker 0, has blanks there.
    std::ofstream(dir.file("COMMENT.FIL")) << "stake A\r\n";
    // Set after input() as well, together with the interval, so that the export sees both; the
    // time zero is worked out from them.
    StartTime = -5.0;
    TimeIncrement = 0.5f;
    ExportHeaderFilePath = out("P.HD");
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "P.DT1"));
    const std::string hd = ReadWholeFile(out("P.HD"));
    const auto lines = Lines(hd, "\r\r\n");
    // Tag, system line and date as the instruments write them; the comment after the fixed lines.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "1234");
    EXPECT_EQ(lines[1], "Data Collected with Quodax VezoRore export");
    EXPECT_EQ(lines[16], "COMMENT            = first comment line l");
    EXPECT_EQ(lines[3], "NUMBER OF TRACES   =     2");
    EXPECT_EQ(lines[4], "NUMBER OF PTS/TRC  =    3");
    EXPECT_EQ(lines[5], "TIMEZERO AT POINT  =   10"); // -(-5) / 0.5
    EXPECT_EQ(lines[9], "STEP SIZE USED     =     0.0500");
    EXPECT_EQ(lines[15], "SURVEY MODE        = Reflection ");
    const auto b = FileBytes(out("P.DT1"));
    ASSERT_EQ(b.size(), 2u * (128 + 6));
    // The trace counts from 0 and the word from 1. The stride of 134 is 32 header singles, 128
    // bytes, and 3 samples of 2 bytes.
    auto single = [&](std::size_t trace, int word) {
        float v;
        std::memcpy(&v, b.data() + trace * 134 + std::size_t(word - 1) * 4, 4);
        return v;
    };
    EXPECT_EQ(single(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(single(1, 2), 0.05f);
    EXPECT_EQ(single(1, 3), 3.0f);
    EXPECT_EQ(single(1, 6), 2.0f);
    EXPECT_EQ(single(1, 15), 12.0f);
    EXPECT_EQ(single(1, 18), 5.0f);
    EXPECT_EQ(single(1, 25), 1.0f);
    EXPECT_EQ(single(0, 25), 0.0f);
    EXPECT_EQ(std::string(b.begin() + 134 + 100, b.begin() + 134 + 128), "stake A" + std::string(21, ' '));
    EXPECT_EQ(std::string(b.begin() + 100, b.begin() + 128), std::string(28, ' '));
    EXPECT_EQ(LittleShort(b, 134 + 128 + 2), 202);
}

// Both variants use the same export mode, and the format's name decides between the header of 26
// lines and the one of 29. The frequency follows from the interval: 0.25 ns give 4000 MHz.
TEST_F(VendorExport, MalaAndRamacTextHeaders)
{
    const std::string in = input(4, 8, [](int, int k) { return float(k); });
    TimeIncrement = 0.25f;
    ExportHeaderFilePath = out("M.RAD");
    ASSERT_TRUE(run(in, "MALA RD3", ExportModeMala, "M.RD3"));
    auto lines = Lines(ReadWholeFile(out("M.RAD")), "\r\n");
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "SAMPLES:   8");
    EXPECT_EQ(lines[1], "FREQUENCY:  4000.000");
    EXPECT_EQ(lines[22], "LAST TRACE:       4");
    EXPECT_EQ(FileBytes(out("M.RD3")).size(), 4u * 8 * 2);
    ExportHeaderFilePath = out("B.RAD");
    ASSERT_TRUE(run(in, "RAMAC-BOREHOLE", ExportModeMala, "B.RD3"));
    lines = Lines(ReadWholeFile(out("B.RAD")), "\r\n");
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "  4000.000,Sampling frequency");
    EXPECT_EQ(lines[5], "8 ,Number of samples");
    EXPECT_EQ(lines[10], "4 ,Measure no");
    EXPECT_EQ(lines[28], " 0 , Offset level");
}

TEST_F(VendorExport, GeotelNwfAndFree32)
{
    const std::vector<float> values = {32000, 100, -100, -32000};
    const std::string in = input(3, 4, [&](int, int k) { return values[std::size_t(k - 1)]; });
    ASSERT_TRUE(run(in, "GEOTEL", ExportModeGeotel, "G"));
    const auto g = FileBytes(out("G"));
    ASSERT_EQ(g.size(), 512u + 3 * 4);
    EXPECT_EQ(std::count(g.begin(), g.begin() + 512, 0), 512);
    // One byte per sample around 128, and not linear: 100 lies 6 steps away, where a linear scale
    // would move it by less than one (100 / 32000 * 127 = 0.4).
    EXPECT_EQ(std::vector<unsigned char>(g.begin() + 512, g.begin() + 516), (std::vector<unsigned char>{255, 134, 122, 0}));
    TimeIncrement = 0.25f;
    StartTime = 2.6;
    ASSERT_TRUE(run(in, "NWF", ExportModeNwf, "N"));
    const auto nwf = FileBytes(out("N"));
    ASSERT_EQ(nwf.size(), 16u + 3 * 4 * 2);
    EXPECT_EQ(LittleLong(nwf, 0), 3);
    EXPECT_EQ(LittleLong(nwf, 4), 4);
    // 1000 / 0.25 = 4000; the start time 2.6 after it is rounded to 3, not cut to 2.
    EXPECT_EQ(LittleLong(nwf, 8), 4000);
    EXPECT_EQ(LittleLong(nwf, 12), 3);
    EXPECT_EQ(LittleShort(nwf, 16 + 6), -32000);
    ASSERT_TRUE(run(in, "FREE 32BIT", ExportModeFree32, "F"));
    EXPECT_EQ(FileBytes(out("F")).size(), 4u * 4 * 3);
}

// The ensemble number picks a 1024-byte record of the companion. A trace's file is that record
// with text fields filled in, followed by the samples: 1024 + 3 * 2 bytes. Its name is the
// record's first 8 characters, blanks turned into underscores, and the trace number in 4 digits.
TEST_F(VendorExport, BgrEmrWritesOneFilePerTraceOnItsCompanionRecord)
{
    // Companion records 1 and 2: names "PROF A  " and "PROF B  ".
    std::string bge(2048, '.');
    bge.replace(0, 8, "PROF A  ");
    bge.replace(1024, 8, "PROF B  ");
    std::ofstream(dir.file("ROHDATA/LINE1.BGE"), std::ios::binary) << bge;
    TimeRange = 51.2f;
    const std::string in = input(4, 3, [](int i, int k) { return float(10 * i + k); },
                                 [](int i, TraceHeader& h) { h.EnsembleNo = i <= 2 ? 1 : i == 3 ? 2 : 9; });
    StepResultDataFilePath.clear();
    ExportFormatName = "BGREMR";
    ExportOutputDirectory = (dir.path() / "ASCII").string();
    ASSERT_TRUE(ExportBinaryFormat(in, ExportModeBgrEmr));
    // Two traces of ensemble 1 keep their own files; ensemble 9 has no record: reported, skipped.
    const auto first = FileBytes(out("PROF_A__0001.BIN")), second = FileBytes(out("PROF_A__0002.BIN"));
    ASSERT_EQ(first.size(), 1024u + 6);
    ASSERT_EQ(second.size(), 1024u + 6);
    EXPECT_EQ(LittleShort(first, 1024), 11);
    EXPECT_EQ(LittleShort(second, 1024), 21);
    // The fields are right-aligned text: the range 51.2 without decimals, the interval of 0.1 ns
    // as 100 ps, and the 3 samples.
    EXPECT_EQ(std::string(first.begin() + 205, first.begin() + 210), "   51");
    EXPECT_EQ(std::string(first.begin() + 211, first.begin() + 215), " 100");
    EXPECT_EQ(std::string(first.begin() + 638, first.begin() + 644), "     3");
    EXPECT_TRUE(std::filesystem::exists(out("PROF_B__0003.BIN")));
    EXPECT_FALSE(std::filesystem::exists(out("PROF_B__0004.BIN")));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
    // Without a companion: an error, nothing written.
    std::filesystem::remove(dir.file("ROHDATA/LINE1.BGE"));
    // Clears the message about ensemble 9, so that the count below belongs to the second export.
    Dialogs().reset();
    EXPECT_FALSE(ExportBinaryFormat(in, ExportModeBgrEmr));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
}

// Sample 2 is 2000. The factor 2 makes it 4000 in the MALA file, while NWF stores it unscaled,
// behind its 16-byte header.
TEST_F(VendorExport, TheInputScalingFactorScalesThe16BitRadarFormats)
{
    const std::string in = input(1, 2, [](int, int k) { return float(k) * 1000.0f; });
    InputScalingFactor = 2.0f;
    ExportHeaderFilePath = out("S.RAD");
    ASSERT_TRUE(run(in, "MALA RD3", ExportModeMala, "S.RD3"));
    EXPECT_EQ(LittleShort(FileBytes(out("S.RD3")), 2), 4000);
    ASSERT_TRUE(run(in, "NWF", ExportModeNwf, "S"));
    EXPECT_EQ(LittleShort(FileBytes(out("S")), 16 + 2), 2000);
}
