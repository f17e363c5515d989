// What an export says in its list when a format cannot hold the profile as it is: samples the
// integer formats round to 0 or clip (with the factor that keeps them), a SEG-Y interval in ps,
// SEG-Y sample counts beyond the signed 16-bit fields. The files are read back by decoders
// written here from the formats' descriptions.

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "output/VendorWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace {

// A shot of 24 traces of 400 samples as a seismograph records it after descaling: decaying
// oscillations, trace 1 starting at its largest value 22.39 and each further trace smaller,
// trace 24 at most 0.124; no sample lies exactly on a half.
float ShotValue(int trace, int k)
{
    const double peak = 22.39 * std::pow(0.124 / 22.39, (trace - 1) / 23.0);
    const double t = (k - 1) / 400.0;
    const double v = peak * std::exp(-12.0 * t) * std::cos(2.0 * M_PI * 9.3 * t + 0.4 * (trace - 1));
    return static_cast<float>(v);
}

bool HasNote(const std::string& text)
{
    return std::find(ExportNotes.begin(), ExportNotes.end(), text) != ExportNotes.end();
}

std::string NotesText()
{
    std::string all;
    for (const std::string& n : ExportNotes) all += n + "\n";
    return all;
}

} // namespace

class ExportLossNotes : public ExportTest {
protected:
    std::string shot()
    {
        const std::string in = input(24, 400, ShotValue);
        // The profile's largest magnitude, found by brute force over the analytic values.
        largest = 0.0;
        for (int i = 1; i <= 24; ++i)
            for (int k = 1; k <= 400; ++k) largest = std::max(largest, double(std::fabs(ShotValue(i, k))));
        return in;
    }
    // Samples that are not 0 but lie within (-limit, limit).
    static std::int64_t countBelow(double limit)
    {
        std::int64_t n = 0;
        for (int i = 1; i <= 24; ++i)
            for (int k = 1; k <= 400; ++k) {
                const float v = ShotValue(i, k);
                n += v != 0.0f && std::fabs(v) < limit;
            }
        return n;
    }
    // The advice of a factor for the samples rounded to 0, as the export with it would find
    // them: samples not 0 whose product with the factor still lies within (-below, below).
    static std::string zeroAdvice(const std::string& applied, double factor, double below, const char* bits)
    {
        const std::int64_t stay = countBelow(below / factor);
        if (stay == 0) return applied + " keeps them";
        return applied + " brings the largest value to the top of the " + bits + " range; " + std::to_string(stay) +
               " samples stay 0";
    }
    double largest = 0.0;
};

// The shot exported as "RADAN 16Bit" names the samples written as 0 and the scaling that keeps
// them: 32000 / 22.39 = 1429.2, two digits rounded down 1400. With that scaling the samples
// read back from the scans (word - 32768, divided by 1400) hold the shot within 1 % rms.
TEST_F(ExportLossNotes, Radan16NamesTheSamplesRoundedToZeroAndTheScalingThatKeepsThem)
{
    const std::string in = shot();
    ASSERT_NEAR(largest, 22.39, 0.005);
    const std::int64_t zeros = countBelow(0.5);
    ASSERT_GT(zeros, 24 * 400 / 2) << "most samples lie below 0.5";
    ASSERT_TRUE(run(in, "RADAN 16Bit", ExportModeRadan, "S.DZT"));
    // The samples of trace 24 below 0.5 / 1400 stay 0 with that scaling too: said so.
    EXPECT_TRUE(HasNote(std::to_string(zeros) + " of 9600 samples rounded to 0 (the profile's largest value is 22.39) - " +
                        zeroAdvice("a scaling of 1400", 1400.0, 0.5, "16-bit")))
        << NotesText();

    InputScalingFactor = 1400.0f;
    ASSERT_TRUE(run(in, "RADAN 16Bit", ExportModeRadan, "S1400.DZT"));
    const auto b = FileBytes(out("S1400.DZT"));
    ASSERT_EQ(LittleShort(b, 4), 512);
    double error = 0.0, energy = 0.0;
    for (int s = 1; s <= 24; ++s)
        for (int k = 3; k <= 400; ++k) { // words 1 and 2 of a scan are its marks
            const std::size_t at = 1024 + 2 * (std::size_t(s - 1) * 512 + std::size_t(k - 1));
            const double back = (double(std::uint16_t(LittleShort(b, at))) - 32768.0) / 1400.0;
            const double x = ShotValue(s, k);
            error += (back - x) * (back - x);
            energy += x * x;
        }
    EXPECT_LT(std::sqrt(error / energy), 0.01);
    // What still rounds to 0 is below half a step of 1/1400: no larger factor is offered.
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("keeps them"), std::string::npos) << n;
    EXPECT_TRUE(Dialogs().texts().empty());
}

// The integer formats without "scaling:" say so and name the factor for the profile itself:
// 32000 / 22.39 -> 1400 in 16 bits, 1.024e9 / 22.39 = 45734703 -> 45000000 in the RADAN 32-bit
// words, 2032 / 22.39 = 90.8 -> 90 in the GEOTEL bytes (steps of 16, so every sample below 15.5
// is written as 0). The 16-bit formats with "scaling:" name it.
TEST_F(ExportLossNotes, EveryRoundingFormatNamesItsFactor)
{
    const std::string in = shot();
    struct Case {
        const char* format;
        int mode;
        const char* name;
        double below;
        double factor;
        const char* bits;
        const char* applied;
    } cases[] = {
        {"RADAN 32Bit", ExportModeRadan, "R.DZT", 0.5, 45000000.0, "32-bit",
         "\"RADAN 32Bit\" offers no scaling: the profile multiplied by 45000000 before the export"},
        {"NWF", ExportModeNwf, "N", 0.5, 1400.0, "16-bit",
         "\"NWF\" offers no scaling: the profile multiplied by 1400 before the export"},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", 0.5, 1400.0, "16-bit",
         "\"RAMAC-BOREHOLE\" offers no scaling: the profile multiplied by 1400 before the export"},
        {"GEOTEL", ExportModeGeotel, "G", 15.5, 90.0, "8-bit",
         "\"GEOTEL\" offers no scaling: the profile multiplied by 90 before the export"},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", 0.5, 1400.0, "16-bit", "a scaling of 1400"},
        {"MALA RD3", ExportModeMala, "M.RD3", 0.5, 1400.0, "16-bit", "a scaling of 1400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExportHeaderFilePath = out(std::string(c.name) + ".TXT");
        ASSERT_TRUE(run(in, c.format, c.mode, c.name));
        EXPECT_TRUE(HasNote(std::to_string(countBelow(c.below)) +
                            " of 9600 samples rounded to 0 (the profile's largest value is 22.39) - " +
                            zeroAdvice(c.applied, c.factor, c.below, c.bits)))
            << NotesText();
    }
    // A float SEG-Y keeps every sample: nothing to say.
    ASSERT_TRUE(run(in, "SEGY-DOS", ExportModeSegy, "F.SGY"));
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("samples"), std::string::npos) << n;
}

// Samples beyond +-32000 are named in the list too, with the scaling that brings the largest
// (40000) within the range: 32000 / 40000 = 0.8.
TEST_F(ExportLossNotes, ClippedSamplesAreNamedWithTheScalingThatKeepsThem)
{
    const std::string in = input(2, 10, [](int, int k) { return k == 4 ? 40000.0f : float(100 * k); });
    ASSERT_TRUE(run(in, "RADAN 16Bit", ExportModeRadan, "C.DZT"));
    EXPECT_TRUE(HasNote("2 of 20 samples (10.0 %) clipped at \xB1" "32000 (16-bit samples) (the profile's largest value "
                        "is 40000) - a scaling of 0.8 keeps them"))
        << NotesText();
}

// A ps interval is named in the list; 800 ps is the field's value that segyio reads.
TEST_F(ExportLossNotes, APicosecondIntervalIsNamed)
{
    const std::string in = writeInput("PS.DAT", 3, 2, 16, [](int, TraceHeader&, float* s) { s[1] = 1.0f; }, "ns", 0.8f);
    ExportTimeIncrementInPsChecked = true;
    SegyBigEndian = true;
    ASSERT_TRUE(run(in, "SEGY", ExportModeSegy, "PS.SGY"));
    EXPECT_TRUE(HasNote("SEGY sample interval written in ps (800) - standard readers take it as \xB5s; import it with "
                        "'ps/ns timeincr.' ticked and ns chosen"))
        << NotesText();
    EXPECT_EQ(BigShort(FileBytes(out("PS.SGY")), 3216), 800);
    // An interval in µs needs no word.
    ExportTimeIncrementInPsChecked = false;
    const std::string us = writeInput("US.DAT", 3, 2, 16, [](int, TraceHeader&, float* s) { s[1] = 1.0f; }, "ns", 2000.0f);
    ASSERT_TRUE(run(us, "SEGY", ExportModeSegy, "US.SGY"));
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("ps"), std::string::npos) << n;
}

// 51,200 samples per trace keep the layout (the fields hold 0xC800, as the unsigned reading
// expects) and the list names the 16-bit fields that signed readers take as -14336.
TEST_F(ExportLossNotes, SampleCountsBeyondTheSigned16BitFieldsAreNamed)
{
    const std::string in = writeInput("LONG.DAT", 3, 1, 51200, [](int, TraceHeader&, float* s) { s[7] = 1.5f; });
    SegyBigEndian = true;
    ASSERT_TRUE(run(in, "SEGY", ExportModeSegy, "LONG.SGY"));
    EXPECT_TRUE(HasNote("SEGY samples per trace 51200 written into the 16-bit fields (binary header bytes 3221-3222, "
                        "trace header bytes 115-116) as 0xC800: readers that take these fields signed (-14336) cannot "
                        "read the file"))
        << NotesText();
    const auto b = FileBytes(out("LONG.SGY"));
    EXPECT_EQ(std::uint16_t(BigShort(b, 3220)), 51200);
    EXPECT_EQ(std::uint16_t(BigShort(b, 3600 + 114)), 51200);
    ASSERT_EQ(b.size(), 3600u + 240u + 4u * 51200u);
    // 32,767 samples fit.
    const std::string fits = writeInput("FIT.DAT", 3, 1, 32767, [](int, TraceHeader&, float*) {});
    ASSERT_TRUE(run(fits, "SEGY", ExportModeSegy, "FIT.SGY"));
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("16-bit fields"), std::string::npos) << n;
}

namespace {

// The first note that begins with `start`, or empty.
std::string NoteStarting(const std::string& start)
{
    for (const std::string& n : ExportNotes)
        if (n.compare(0, start.size(), start) == 0) return n;
    return {};
}

// A shot gather after descaling as some seismographs store it: 25 traces of 61 samples between
// 2.0 and 9.0 (9.0 at trace 1, sample 1), no other sample a whole number or a half.
float GatherValue(int trace, int k)
{
    if (trace == 1 && k == 1) return 9.0f;
    return static_cast<float>(5.5 + 3.4 * std::sin(0.37 * k + 0.9 * trace) + 0.0123);
}

} // namespace

// RAMAC-BOREHOLE shows no "scaling:" and applies none: a scaling of 2 typed for MALA RD3 doubles
// the MALA samples (and says so) but leaves the RAMAC samples as the profile holds them. Its clip
// advice is the factor for the profile itself, and applied it removes the clipping.
TEST_F(ExportLossNotes, RamacBoreholeAppliesNoHiddenScalingAndItsAdviceRemovesTheClipping)
{
    const auto value = [](int i, int k) { return k == 4 ? 40000.0f : float(100 * k + i); };
    const std::string in = input(2, 10, value);
    InputScalingFactor = 2.0f;
    ExportHeaderFilePath = out("M.RAD");
    ASSERT_TRUE(run(in, "MALA RD3", ExportModeMala, "M.RD3"));
    EXPECT_TRUE(HasNote("every sample multiplied by the scaling of 2 before it was written")) << NotesText();
    EXPECT_EQ(LittleShort(FileBytes(out("M.RD3")), 0), 202);

    ExportHeaderFilePath = out("B.RAD");
    ASSERT_TRUE(run(in, "RAMAC-BOREHOLE", ExportModeMala, "B.RD3"));
    const auto b = FileBytes(out("B.RD3"));
    ASSERT_EQ(b.size(), 2u * 10u * 2u);
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(LittleShort(b, std::size_t(2 * ((i - 1) * 10 + k - 1))), k == 4 ? 32000 : 100 * k + i) << i << " " << k;
    EXPECT_EQ(NoteStarting("every sample multiplied"), "") << NotesText();
    EXPECT_TRUE(HasNote("2 of 20 samples (10.0 %) clipped at \xB1" "32000 (16-bit samples) (the profile's largest value "
                        "is 40000) - \"RAMAC-BOREHOLE\" offers no scaling: the profile multiplied by 0.8 before the "
                        "export keeps them"))
        << NotesText();

    // The advice applied: the profile times 0.8 keeps every sample.
    const std::string scaled = writeInput("LINE2.DAT", 3, 2, 10, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 10; ++k) s[k] = value(i, k) * 0.8f;
    });
    ASSERT_TRUE(run(scaled, "RAMAC-BOREHOLE", ExportModeMala, "B2.RD3"));
    EXPECT_EQ(NoteStarting("2 of 20"), "") << NotesText();
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("clipped"), std::string::npos) << n;
    const auto b2 = FileBytes(out("B2.RD3"));
    ASSERT_EQ(b2.size(), 2u * 10u * 2u);
    for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(LittleShort(b2, std::size_t(2 * ((i - 1) * 10 + k - 1))), std::lround(value(i, k) * 0.8))
                << i << " " << k;
}

// GEOTEL writes steps of 16 in 8 bits: the factor it names for the samples rounded to 0 brings
// the largest value to the top of the range, and the list says how many samples stay 0 with it.
// The export of the profile multiplied by that factor meets what the list said, counted in its
// bytes (128 is 0).
TEST_F(ExportLossNotes, GeotelAdviceAppliedMeetsWhatItSaid)
{
    const std::string in = shot();
    ASSERT_TRUE(run(in, "GEOTEL", ExportModeGeotel, "G"));
    const std::string note = NoteStarting(std::to_string(countBelow(15.5)) + " of 9600 samples rounded to 0");
    ASSERT_FALSE(note.empty()) << NotesText();
    const std::size_t at = note.find("multiplied by ");
    ASSERT_NE(at, std::string::npos) << note;
    const double factor = std::strtod(note.c_str() + at + 14, nullptr);
    EXPECT_EQ(factor, 90.0); // 2032 / 22.39 = 90.8, two digits rounded down
    // With 90, every sample below 15.5 / 90 = 0.172 is still written as 0.
    const std::int64_t stay = countBelow(15.5 / 90.0);
    ASSERT_GT(stay, 0);
    EXPECT_EQ(note.substr(note.find(" - ")), " - \"GEOTEL\" offers no scaling: the profile multiplied by 90 before the "
                                             "export brings the largest value to the top of the 8-bit range; " +
                                                 std::to_string(stay) + " samples stay 0");

    const std::string scaled = writeInput("LINE2.DAT", 3, 24, 400, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 400; ++k) s[k] = static_cast<float>(double(ShotValue(i, k)) * factor);
    });
    ASSERT_TRUE(run(scaled, "GEOTEL", ExportModeGeotel, "G90"));
    const auto b = FileBytes(out("G90"));
    ASSERT_EQ(b.size(), 512u + 24u * 400u);
    std::int64_t zeros = 0, clipped = 0;
    for (int i = 1; i <= 24; ++i)
        for (int k = 1; k <= 400; ++k) {
            const unsigned char v = b[512 + std::size_t(i - 1) * 400 + std::size_t(k - 1)];
            zeros += v == 128 && ShotValue(i, k) != 0.0f;
            clipped += v == 0 || v == 255;
        }
    EXPECT_EQ(zeros, stay);
    EXPECT_EQ(clipped, 0);
    EXPECT_TRUE(HasNote(std::to_string(stay) + " of 9600 samples rounded to 0 (the profile's largest value is 2015)"))
        << NotesText();
}

// A shot gather of values 2.0 to 9.0 loses no sample to 0 but every one to the rounding to whole
// numbers: each integer format names the relative rms change (worked out here from the values)
// and the factor that keeps them, 32000 / 9 = 3555 -> 3500 in 16 bits, 1.024e9 / 9 -> 110000000
// in the RADAN 32-bit words.
TEST_F(ExportLossNotes, RoundingThatWritesNoZeroIsNamedWithItsShare)
{
    const std::string in = input(25, 61, GatherValue);
    auto share = [](double factor) {
        double error = 0.0, energy = 0.0;
        for (int i = 1; i <= 25; ++i)
            for (int k = 1; k <= 61; ++k) {
                const double x = double(static_cast<float>(double(GatherValue(i, k)) * factor));
                error += (std::nearbyint(x) - x) * (std::nearbyint(x) - x);
                energy += x * x;
            }
        return 100.0 * std::sqrt(error / energy);
    };
    const double before = share(1.0);
    ASSERT_GT(before, 3.0);
    struct Case {
        const char* format;
        int mode;
        const char* name;
        double factor;
        const char* applied;
    } cases[] = {
        {"RADAN 16Bit", ExportModeRadan, "R.DZT", 3500.0, "a scaling of 3500"},
        {"RADAN 32Bit", ExportModeRadan, "R32.DZT", 110000000.0,
         "\"RADAN 32Bit\" offers no scaling: the profile multiplied by 110000000 before the export"},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", 3500.0, "a scaling of 3500"},
        {"MALA RD3", ExportModeMala, "M.RD3", 3500.0, "a scaling of 3500"},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", 3500.0,
         "\"RAMAC-BOREHOLE\" offers no scaling: the profile multiplied by 3500 before the export"},
        {"NWF", ExportModeNwf, "N", 3500.0, "\"NWF\" offers no scaling: the profile multiplied by 3500 before the export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExportHeaderFilePath = out(std::string(c.name) + ".TXT");
        ASSERT_TRUE(run(in, c.format, c.mode, c.name));
        const std::string start = "rounding to whole numbers changes the samples by ";
        const std::string note = NoteStarting(start);
        ASSERT_FALSE(note.empty()) << NotesText();
        EXPECT_NEAR(std::strtod(note.c_str() + start.size(), nullptr), before, 0.051 * before) << note;
        const std::string middle = " % rms (the profile's largest value is 9) - " + std::string(c.applied) + " keeps them (";
        const std::size_t at = note.find(middle);
        ASSERT_NE(at, std::string::npos) << note;
        const double after = share(c.factor);
        EXPECT_LT(after, 0.1);
        EXPECT_NEAR(std::strtod(note.c_str() + at + middle.size(), nullptr), after, 0.051 * after) << note;
        EXPECT_EQ(note.substr(note.size() - 7), " % rms)") << note;
        for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("rounded to 0"), std::string::npos) << n;
    }
}

// RADAN counts the samples of its scans, a power of two, in a signed 16-bit field: a profile of
// more than 16384 samples per trace is refused before anything is written, naming the limit and
// the formats that hold it; 16384 samples are written.
TEST_F(ExportLossNotes, RadanRefusesMoreThan16384SamplesPerTrace)
{
    for (const char* format : {"RADAN 16Bit", "RADAN 32Bit"}) {
        SCOPED_TRACE(format);
        Dialogs().reset();
        const std::string in = writeInput("LONG.DAT", 3, 2, 20480, [](int, TraceHeader&, float* s) { s[5] = 3.0f; });
        EXPECT_FALSE(run(in, format, ExportModeRadan, "LONG.DZT"));
        const std::string refusal = "RADAN holds at most 16384 samples per scan (a 16-bit field): " + in +
                                    " has 20480 samples per trace - nothing written; SEGY, SEG-2, PULSEEKKO (.DT1) and "
                                    "MALA RD3 (.RD3) hold them";
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{refusal});
        EXPECT_TRUE(HasNote(refusal));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));

        const std::string fits = writeInput("FITS.DAT", 3, 2, 16384, [](int, TraceHeader&, float* s) { s[5] = 3.0f; });
        ASSERT_TRUE(run(fits, format, ExportModeRadan, "FITS.DZT"));
        const auto b = FileBytes(out("FITS.DZT"));
        EXPECT_EQ(LittleShort(b, 4), 16384);
        EXPECT_EQ(b.size(), 1024u + 2u * 16384u * (std::string(format) == "RADAN 32Bit" ? 4u : 2u));
        std::filesystem::remove(out("FITS.DZT"));
    }
}

// A profile in µs exported as BGREMR: its time fields (whole ns in 5 and 6 characters, ps in 4)
// keep only their first characters. The list says so, with what each field holds, and never that
// the times were written.
TEST_F(ExportLossNotes, BgrEmrOfAMicrosecondProfileSaysWhatItsTimeFieldsHold)
{
    std::ofstream(dir.file("ROHDATA/LINE1.BGE"), std::ios::binary) << std::string(1024, ' ');
    const std::string in = writeInput("LINE1.DAT", 3, 2, 8, [](int, TraceHeader& h, float* s) {
        h.EnsembleNo = 1;
        s[2] = 100.0f;
    }, "\xB5s", 250.0f);
    TimeRange = 1000000.0f; // µs: 1,000,000,000 ns
    StartTime = 0.0;
    StepResultDataFilePath.clear();
    ExportFormatName = "BGREMR";
    ExportOutputDirectory = (dir.path() / "ASCII").string();
    ASSERT_TRUE(ExportBinaryFormat(in, ExportModeBgrEmr));
    EXPECT_TRUE(HasNote("BGREMR's time fields (time range 5 characters of ns, interval 4 of ps, start time 6 of ns) "
                        "cannot hold the profile's time axis and keep only their first characters: time range "
                        "1000000000 ns written as \"10000\"; interval 250000000 ps written as \"2500\" (read back as "
                        "2.5 ns) - set the time axis in the import window"))
        << NotesText();
    EXPECT_EQ(NoteStarting("times written"), "") << NotesText();
    const auto b = FileBytes(out("________0001.BIN"));
    ASSERT_GE(b.size(), 1024u);
    EXPECT_EQ(std::string(b.begin() + 205, b.begin() + 210), "10000");
    EXPECT_EQ(std::string(b.begin() + 211, b.begin() + 215), "2500");
}

// A note names a header value as the profile holds it. The expected texts are worked out by hand
// from the binary forms: 0.05f is 0.0500000007450580597, 1e-7f 1.00000001168609742e-7, -52.584f
// -52.5839996337890625 and 166021.44f 166021.4375 (steps of 1/64 there: 10 digits), each of
// which reads back as the same single from the short text; 499999.375 and 5000000.5 are singles
// whose every decimal fits into 9 digits and keep them; a double of few digits keeps them all;
// 0.1 + 0.2 (0.30000000000000004) and 1000 times 0.1f (100.0000014901161) are no singles and
// read as the singles 0.3 and 100.
TEST(NoteNumberText, AHeaderValueIsNamedAsTheProfileHoldsIt)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.05f, "0.05"},
        {0.1f, "0.1"},
        {499999.375f, "499999.375"},
        {1e-7f, "0.0000001"},
        {-52.584f, "-52.584"},
        {166021.44f, "166021.44"},
        {5000000.5f, "5000000.5"},
        {32.8f, "32.8"},
        {-52.584, "-52.584"},
        {250000.0, "250000"},
        {1000000000.0, "1000000000"},
        {0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1000.0 * double(0.1f), "100"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteNumberText(c.value), c.text) << c.text;
}

// The SEG-Y coordinate note and the delay note print the trace spacing and the start time as the
// profile holds them, not the noise of a single's binary form.
TEST_F(ExportLossNotes, NotesNamePositionsAndTimesWithoutTheNoiseOfSingles)
{
    const std::string in = input(3, 8, [](int, int k) { return float(k); },
                                 [](int i, TraceHeader& h) { h.Distance = 0.05f * float(i - 1); });
    StartTime = -52.584f;
    SegyBigEndian = true;
    ExportTimeIncrementInPsChecked = true;
    ASSERT_TRUE(run(in, "SEGY", ExportModeSegy, "D.SGY"));
    EXPECT_EQ(NoteStarting("coordinate factor 1 rounds"),
              "coordinate factor 1 rounds the positions of 2 of 3 traces to steps of 1 (trace 2: Distance 0.05 written "
              "as 0) - coordinate factor 100 keeps them")
        << NotesText();
    EXPECT_TRUE(HasNote("SEGY delay recording time holds whole ns: start time -52.584 ns written as -53 ns")) << NotesText();
}

// A start time of -52.584 ns, 0.25 ns apart, in the formats whose fields hold time zero in whole
// units: each names in its notes what it wrote and the field holds it. SEG-Y puts the 0.25 ns
// interval in ps and the delay in whole ns (-53), pulseEKKO time zero as sample
// round(52.584 / 0.25) = round(210.336) = 210 (read back as -210 * 0.25 = -52.5 ns), NWF and
// BGREMR whole ns (-53).
TEST_F(ExportLossNotes, StartTimesRoundedByTheFormatsAreNamed)
{
    std::ofstream(dir.file("ROHDATA/LINE1.BGE"), std::ios::binary) << std::string(1024, ' ');
    const std::string in = writeInput("LINE1.DAT", 3, 2, 8, [](int, TraceHeader& h, float* s) {
        h.EnsembleNo = 1;
        s[2] = 100.0f;
    }, "ns", 0.25f);
    TimeRange = 2.0f;
    StartTime = -52.584;
    SegyBigEndian = true;
    const struct {
        const char* format;
        int mode;
        const char* name;
        const char* note;
    } cases[] = {
        {"SEGY", ExportModeSegy, "T.SGY", "SEGY delay recording time holds whole ns: start time -52.584 ns written as -53 ns"},
        {"PULSEEKKO", ExportModePulseEkko, "T.DT1",
         "pulseEKKO holds the start time as the sample of time zero (\"TIMEZERO AT POINT\" in the .HD): start time "
         "-52.584 ns written as sample 210, read back as -52.5 ns"},
        {"NWF", ExportModeNwf, "T", "NWF holds the start time in whole ns: -52.584 ns written as -53 ns"},
        {"BGREMR", ExportModeBgrEmr, "", "BGREMR holds its times in whole ns and ps: start time -52.584 ns written as -53 ns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Dialogs().reset();
        ExportHeaderFilePath = out("T.HD");
        if (c.mode == ExportModeBgrEmr) {
            StepResultDataFilePath.clear();
            ExportFormatName = c.format;
            ExportOutputDirectory = (dir.path() / "ASCII").string();
            ASSERT_TRUE(ExportBinaryFormat(in, c.mode));
        } else {
            ASSERT_TRUE(run(in, c.format, c.mode, c.name));
        }
        EXPECT_TRUE(HasNote(c.note)) << NotesText();
        EXPECT_EQ(std::count_if(ExportNotes.begin(), ExportNotes.end(),
                                [](const std::string& n) { return n.find("start time") != std::string::npos; }),
                  1)
            << NotesText();
    }
    EXPECT_EQ(BigShort(FileBytes(out("T.SGY")), 3600 + 108), -53);
    const std::string hd = ReadWholeFile(out("T.HD"));
    const std::size_t zero = hd.find("TIMEZERO AT POINT");
    ASSERT_NE(zero, std::string::npos) << hd;
    EXPECT_EQ(std::atoi(hd.c_str() + hd.find('=', zero) + 1), 210) << hd;
    EXPECT_EQ(LittleLong(FileBytes(out("T")), 12), -53);
    const auto b = FileBytes(out("________0001.BIN"));
    ASSERT_GE(b.size(), 1024u);
    EXPECT_EQ(std::string(b.begin() + 631, b.begin() + 637), "   -53");
}

// pulseEKKO holds a trace's position as a single: positions of a UTM size, 5,000,000 m, lie on
// steps of 0.5 m there, so 0.25 m apart every other trace is rounded (halves to the even step:
// 5000000.25 to 5000000, 5000000.75 to 5000001), by 0.25 m, and the list says so. The words read
// back from the .DT1 trace headers (128 bytes, the position in the second word) are those singles.
TEST_F(ExportLossNotes, PulseEkkoNamesPositionsRoundedToSingles)
{
    const std::string in = input(4, 8, [](int, int k) { return float(k); });
    ProfileStartPosition = 5000000.0;
    TraceIncrement = 0.25f;
    ExportHeaderFilePath = out("U.HD");
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "U.DT1"));
    EXPECT_TRUE(HasNote("pulseEKKO holds positions and coordinates as singles (7 digits): those of 2 traces rounded by "
                        "up to 0.25 METER (trace 2: position 5000000.25 written as 5000000)"))
        << NotesText();
    const auto b = FileBytes(out("U.DT1"));
    ASSERT_EQ(b.size(), 4u * (128u + 2u * 8u));
    const float expected[] = {5000000.0f, 5000000.0f, 5000000.5f, 5000001.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        float position;
        std::memcpy(&position, b.data() + i * (128 + 16) + 4, 4);
        EXPECT_EQ(position, expected[i]) << i + 1;
    }
    // Positions that singles hold need no word.
    ProfileStartPosition = 100.0;
    ASSERT_TRUE(run(in, "PULSEEKKO", ExportModePulseEkko, "V.DT1"));
    EXPECT_EQ(NoteStarting("pulseEKKO holds positions"), "") << NotesText();
    // Nor does the noise of a single spacing: 0.02 m (0.0199999995529651641 as a single) times 5
    // is 0.0999999977648258 in double and 0.099999994 as a single, a change of 4e-9 m; along
    // 1040 traces (20.78 m, steps of 1.9e-6 m there) no change reaches a hundredth of the spacing.
    const std::string gssi = writeInput("LINE3.DAT", 3, 1040, 8, [](int, TraceHeader&, float* s) { s[3] = 1.0f; });
    ProfileStartPosition = 0.0;
    TraceIncrement = 0.02f;
    ASSERT_TRUE(run(gssi, "PULSEEKKO", ExportModePulseEkko, "W.DT1"));
    EXPECT_EQ(NoteStarting("pulseEKKO holds positions"), "") << NotesText();
}

// RADAN writes each trace as a scan of a power of two words whose words 1 and 2 hold its marks:
// a profile of 50 samples is read back as 64 per trace, the last 14 of them 0, and samples 1 and
// 2 are lost where they are not 0 (trace 1: 7 and -3; trace 2: 0 and 0). Both are named, in
// 16 and 32 bits; a profile of 64 samples whose samples 1 and 2 are 0 needs neither note.
TEST_F(ExportLossNotes, RadanNamesItsScanLengthAndTheSamplesItsMarksReplace)
{
    const auto value = [](int i, int k) { return i == 1 && k == 1 ? 7.0f : i == 1 && k == 2 ? -3.0f : k <= 2 ? 0.0f : float(k + 10 * i); };
    const std::string in = input(2, 50, value);
    for (const char* format : {"RADAN 16Bit", "RADAN 32Bit"}) {
        SCOPED_TRACE(format);
        const bool bits32 = std::string(format) == "RADAN 32Bit";
        ASSERT_TRUE(run(in, format, ExportModeRadan, bits32 ? "R32.DZT" : "R16.DZT"));
        EXPECT_TRUE(HasNote("RADAN scans hold a power of two samples: the 50 samples of each trace written as a scan of 64, "
                            "its last 14 words 0 - readers take 64 samples per trace"))
            << NotesText();
        EXPECT_TRUE(HasNote("RADAN scans hold their marks in words 1 and 2: samples 1 and 2 of 1 of 2 traces are not 0 (up "
                            "to 7) and are not written"))
            << NotesText();
        const auto b = FileBytes(out(bits32 ? "R32.DZT" : "R16.DZT"));
        ASSERT_EQ(LittleShort(b, 4), 64);
        ASSERT_EQ(b.size(), 1024u + 2u * 64u * (bits32 ? 4u : 2u));
        for (int i = 1; i <= 2; ++i)
            for (int k = 3; k <= 64; ++k) {
                const std::size_t at = 1024 + std::size_t((i - 1) * 64 + k - 1) * (bits32 ? 4 : 2);
                const double word = bits32 ? double(LittleLong(b, at)) : double(std::uint16_t(LittleShort(b, at))) - 32768.0;
                EXPECT_EQ(word, k <= 50 ? double(value(i, k)) : 0.0) << i << " " << k;
            }
    }
    const std::string whole = writeInput("LINE2.DAT", 3, 2, 64, [](int, TraceHeader&, float* s) { s[3] = 5.0f; });
    ASSERT_TRUE(run(whole, "RADAN 16Bit", ExportModeRadan, "W.DZT"));
    EXPECT_EQ(NoteStarting("RADAN scans"), "") << NotesText();
}

// GEOTEL's clip advice costs the small samples: one sample of 4064 lies beyond 127 steps of 16
// (2032), nineteen of 20 write one step. The advice 2032 / 4064 = 0.5 keeps the peak, but with it
// the nineteen become 10, below one step (16), and are written as 0, where none is now; the list
// says so. The export of the halved profile meets it: 19 bytes of 128 (0), none clipped.
TEST_F(ExportLossNotes, GeotelClipAdviceNamesTheSamplesItPutsAtZero)
{
    const auto value = [](int i, int k) { return i == 1 && k == 1 ? 4064.0f : 20.0f; };
    const std::string in = input(2, 10, value);
    ASSERT_TRUE(run(in, "GEOTEL", ExportModeGeotel, "G"));
    EXPECT_TRUE(HasNote("1 of 20 samples (5.0 %) clipped at 0..255 (8-bit samples) (the profile's largest value is "
                        "4064) - \"GEOTEL\" offers no scaling: the profile multiplied by 0.5 before the export keeps "
                        "them, but then 19 of 20 samples are written as 0 (0 now)"))
        << NotesText();
    const std::string halved = writeInput("LINE2.DAT", 3, 2, 10, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 10; ++k) s[k] = value(i, k) * 0.5f;
    });
    ASSERT_TRUE(run(halved, "GEOTEL", ExportModeGeotel, "G2"));
    const auto b = FileBytes(out("G2"));
    ASSERT_EQ(b.size(), 512u + 20u);
    EXPECT_EQ(std::count(b.begin() + 512, b.end(), 128), 19);
    EXPECT_EQ(b[512], 128 + 127);
    // A clip advice that puts no further sample at 0 says no cost.
    const std::string wide = input(2, 10, [](int i, int k) { return i == 1 && k == 1 ? 40000.0f : 2000.0f * k; });
    ASSERT_TRUE(run(wide, "RADAN 16Bit", ExportModeRadan, "W.DZT"));
    for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("but then"), std::string::npos) << n;
}

// What a layout has no field for is named with where to set it: FREE 32BIT and GEOTEL keep the
// samples alone, NWF and RAMAC-BOREHOLE no trace spacing, and NWF's interval as a frequency in
// MHz reads right only with the import's time unit ns (0.2 ns: 5000 MHz, read as 0.2 in the
// unit chosen). The formats that hold the spacing say nothing of it.
TEST_F(ExportLossNotes, WhatALayoutHasNoFieldForIsNamed)
{
    const std::string in = writeInput("LINE1.DAT", 3, 3, 8, [](int, TraceHeader&, float* s) { s[2] = 1000.0f; }, "ns", 0.2f);
    const std::string spacing = " holds no trace spacing: the profile's 0.05 METER is not written - set it in the import window";
    const struct {
        const char* format;
        int mode;
        const char* name;
        std::vector<std::string> notes;
    } cases[] = {
        {"FREE 32BIT", ExportModeFree32, "F",
         {"FREE 32BIT holds the samples alone (3 traces of 8 samples, 32-bit floats, little-endian): the trace count, the "
          "samples per trace, the interval of 0.2 ns, the start time, the trace spacing of 0.05 METER and the trace "
          "headers are not written - set them in the import window"}},
        {"GEOTEL", ExportModeGeotel, "G",
         {"GEOTEL's file header (512 bytes) is written empty and its traces hold bytes alone (3 traces of 8 samples): "
          "the interval of 0.2 ns, the start time, the trace spacing of 0.05 METER and the trace headers are not "
          "written - set them in the import window"}},
        {"NWF", ExportModeNwf, "N",
         {"NWF" + spacing, "NWF holds the interval as a sampling frequency in MHz (5000): import it with the time unit "
                           "ns - in \xB5s, ms or ps the interval 0.2 is read in that unit"}},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", {"RAMAC-BOREHOLE's .RAD" + spacing}},
        {"MALA RD3", ExportModeMala, "M.RD3", {}},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ExportHeaderFilePath = out(std::string(c.name) + ".TXT");
        ASSERT_TRUE(run(in, c.format, c.mode, c.name));
        for (const std::string& note : c.notes) EXPECT_TRUE(HasNote(note)) << NotesText();
        if (c.notes.empty()) {
            for (const std::string& n : ExportNotes) EXPECT_EQ(n.find("spacing"), std::string::npos) << n;
        }
    }
    EXPECT_EQ(LittleLong(FileBytes(out("N")), 8), 5000);
}
