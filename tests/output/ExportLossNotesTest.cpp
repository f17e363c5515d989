// What an export says in its list when a format cannot hold the profile as it is: samples the
// integer formats round to 0 or clip (with the factor that keeps them), a SEG-Y interval in ps,
// SEG-Y sample counts beyond the signed 16-bit fields. The files are read back by decoders
// written here from the formats' descriptions.

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "output/VendorWriters.h"

#include <algorithm>
#include <cmath>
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
    EXPECT_TRUE(HasNote(std::to_string(zeros) + " of 9600 samples rounded to 0 (the profile's largest value is 22.39) - "
                                                "a scaling of 1400 keeps them"))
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
        const char* advice;
    } cases[] = {
        {"RADAN 32Bit", ExportModeRadan, "R.DZT", 0.5,
         "\"RADAN 32Bit\" offers no scaling: the profile multiplied by 45000000 before the export keeps them"},
        {"NWF", ExportModeNwf, "N", 0.5, "\"NWF\" offers no scaling: the profile multiplied by 1400 before the export keeps them"},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", 0.5,
         "\"RAMAC-BOREHOLE\" offers no scaling: the profile multiplied by 1400 before the export keeps them"},
        {"GEOTEL", ExportModeGeotel, "G", 15.5,
         "\"GEOTEL\" offers no scaling: the profile multiplied by 90 before the export keeps them"},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", 0.5, "a scaling of 1400 keeps them"},
        {"MALA RD3", ExportModeMala, "M.RD3", 0.5, "a scaling of 1400 keeps them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExportHeaderFilePath = out(std::string(c.name) + ".TXT");
        ASSERT_TRUE(run(in, c.format, c.mode, c.name));
        EXPECT_TRUE(HasNote(std::to_string(countBelow(c.below)) +
                            " of 9600 samples rounded to 0 (the profile's largest value is 22.39) - " + c.advice))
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
