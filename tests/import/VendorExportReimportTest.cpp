// The radar vendor exports read back by the program's own import: RADAN ".DZT" and pulseEKKO
// ".DT1" with ".HD" and MALA ".RD3" with ".RAD" give the 16-bit samples exactly (RADAN from
// sample 3 on: its words 1 and 2 carry the scan tags). A profile in µs goes into these formats'
// ns and MHz fields converted, and reads back with its interval.

#include "ReaderTestSupport.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/VendorWriters.h"
#include "state/PlotSettings.h"

#include "base/BaseTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

class VendorReimportTest : public ReaderConversionTest {
protected:
    // An int16 profile of 3 traces of 500 samples exported in a vendor format into the test folder.
    void exportProfile(const std::string& format, int mode, const std::string& name, const std::string& unit = "ns",
                       float interval = 0.2f, double start = 0.0)
    {
        const std::string source = dir.file("SRC.DAT");
        TimeDimension = unit, DistanceDimension = "METER";
        TimeIncrement = interval, TraceIncrement = 0.05f, StartTime = start, TimeRange = 500 * interval;
        SampleFormat = 2, SamplesPerTrace = 500, NumberOfTraces = 3;
        RecordFile f;
        ASSERT_TRUE(f.create(source, static_cast<std::size_t>(TraceRecordSize())));
        for (int i = 1; i <= 3; ++i) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = i;
            for (int k = 1; k <= 500; ++k) TraceSamples[std::size_t(k)] = value(i, k);
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 500, "", 0, error);
            ASSERT_FALSE(error);
        }
        ASSERT_TRUE(f.close());
        StepResultParameterFilePath = DataFilePairRule(source);
        ASSERT_TRUE(WriteParameterFile(false));
        ExportFormatName = format;
        StepResultDataFilePath = dir.file(name);
        ASSERT_TRUE(ExportBinaryFormat(source, mode));
    }
    static float value(int i, int k) { return float(((k * 37 + i * 1001) % 60001) - 30000); }
};

} // namespace

TEST_F(VendorReimportTest, RadanGivesTheSamplesBackFromSampleThree)
{
    exportProfile("RADAN 16Bit", ExportModeRadan, "EXP.DZT");
    const auto traces = convertOne(1, "EXP.DZT");
    ASSERT_EQ(traces.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<float>& s = traces[std::size_t(i - 1)].samples;
        ASSERT_GE(s.size(), 500u);
        int wrong = 0;
        for (int k = 3; k <= 500; ++k) wrong += s[std::size_t(k - 1)] != value(i, k);
        EXPECT_EQ(wrong, 0) << i;
    }
}

TEST_F(VendorReimportTest, PulseEkkoGivesTheSamplesBack)
{
    ExportHeaderFilePath = dir.file("EXP.HD");
    exportProfile("PULSEEKKO", ExportModePulseEkko, "EXP.DT1");
    const auto traces = convertOne(5, "EXP.HD");
    ASSERT_EQ(traces.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<float>& s = traces[std::size_t(i - 1)].samples;
        ASSERT_EQ(s.size(), 500u);
        int wrong = 0;
        for (int k = 1; k <= 500; ++k) wrong += s[std::size_t(k - 1)] != value(i, k);
        EXPECT_EQ(wrong, 0) << i;
    }
}

TEST_F(VendorReimportTest, MalaGivesTheSamplesBack)
{
    ExportHeaderFilePath = dir.file("EXP.RAD");
    exportProfile("MALA RD3", ExportModeMala, "EXP.RD3");
    const auto traces = convertOne(8, "EXP.RD3");
    ASSERT_EQ(traces.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<float>& s = traces[std::size_t(i - 1)].samples;
        ASSERT_EQ(s.size(), 500u);
        int wrong = 0;
        for (int k = 1; k <= 500; ++k) wrong += s[std::size_t(k - 1)] != value(i, k);
        EXPECT_EQ(wrong, 0) << i;
    }
}

// A seismic line of 250 µs samples starting at -500 µs (the plot velocity left at a radar value)
// goes into the ns and MHz fields converted: read by decoders of the layouts (DZT range at byte
// 26 = 512 x 250,000 ns, position at byte 22, dielectric constant at byte 54 a ground value;
// the .HD's "TOTAL TIME WINDOW" 500 x 250,000 ns; the .RAD's "FREQUENCY" 1000 / 250,000 ns =
// 0.004 MHz and "TIMEWINDOW"; NWF's start time word in ns), and by the program's imports with
// 250,000 ns per sample. NWF's whole MHz cannot hold 0.004: written as 0 and said.
TEST_F(VendorReimportTest, AMicrosecondProfileGoesIntoTheNanosecondFields)
{
    const std::string us = "\xB5s";
    PlotVelocity = 0.114f;
    const auto field = [](const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key);
        return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + key.size());
    };
    const auto hasNote = [](const std::string& part) {
        return std::any_of(ExportNotes.begin(), ExportNotes.end(),
                           [&](const std::string& n) { return n.find(part) != std::string::npos; });
    };
    const std::string conversion = "the profile's interval of 250 " + us + " as 250000 ns";

    exportProfile("RADAN 16Bit", ExportModeRadan, "US.DZT", us, 250.0f, -500.0);
    EXPECT_TRUE(hasNote("times written in ns, as the format holds them: " + conversion)) << ExportNotes.size();
    {
        const auto b = FileBytes(dir.file("US.DZT"));
        float position = 0, range = 0, dielectric = 0;
        std::memcpy(&position, b.data() + 22, 4);
        std::memcpy(&range, b.data() + 26, 4);
        std::memcpy(&dielectric, b.data() + 54, 4);
        EXPECT_EQ(position, -500000.0f);
        EXPECT_EQ(range, 512.0f * 250000.0f);
        EXPECT_GE(dielectric, 1.0f);
        EXPECT_LE(dielectric, 81.0f);
    }
    TimeDimension = "ns"; // the import window's unit of radar data
    ASSERT_EQ(convertOne(1, "US.DZT").size(), 3u);
    EXPECT_EQ(TimeIncrement, 250000.0f);
    EXPECT_EQ(TimeDimension, "ns");

    ExportHeaderFilePath = dir.file("US.HD");
    exportProfile("PULSEEKKO", ExportModePulseEkko, "US.DT1", us, 250.0f, -500.0);
    EXPECT_TRUE(hasNote(conversion));
    {
        const std::string hd = ReadWholeFile(dir.file("US.HD"));
        EXPECT_EQ(field(hd, "TOTAL TIME WINDOW  ="), 500 * 250000.0);
        EXPECT_EQ(field(hd, "TIMEZERO AT POINT  ="), 2.0); // 500 / 250 samples, no unit
        const auto b = FileBytes(dir.file("US.DT1"));
        float window = 0;
        std::memcpy(&window, b.data() + 24, 4); // trace header word 7
        EXPECT_EQ(window, 500 * 250000.0f);
    }
    TimeDimension = "ns"; // the import window's unit of radar data
    ASSERT_EQ(convertOne(5, "US.HD").size(), 3u);
    EXPECT_NEAR(TimeIncrement, 250000.0f, 0.5f);

    ExportHeaderFilePath = dir.file("US.RAD");
    exportProfile("MALA RD3", ExportModeMala, "US.RD3", us, 250.0f, -500.0);
    EXPECT_TRUE(hasNote("times written in ns and frequencies in MHz, as the format holds them: " + conversion +
                        " (sampling frequency 0.004 MHz)"));
    EXPECT_TRUE(hasNote("is not read back by the program's MALA import: set it in the import window"));
    {
        const std::string rad = ReadWholeFile(dir.file("US.RAD"));
        EXPECT_EQ(field(rad, "\nFREQUENCY:"), 0.004);
        EXPECT_EQ(field(rad, "TIMEWINDOW:"), 500 * 250000.0);
    }
    TimeDimension = "ns"; // the import window's unit of radar data
    ASSERT_EQ(convertOne(8, "US.RD3").size(), 3u);
    EXPECT_NEAR(TimeIncrement, 250000.0f, 0.5f);

    exportProfile("NWF", ExportModeNwf, "USNWF", us, 250.0f, -500.0);
    {
        const auto b = FileBytes(dir.file("USNWF"));
        std::int32_t frequency = -1, start = 0;
        std::memcpy(&frequency, b.data() + 8, 4);
        std::memcpy(&start, b.data() + 12, 4);
        EXPECT_EQ(frequency, 0);
        EXPECT_EQ(start, -500000);
    }
    EXPECT_TRUE(hasNote("NWF holds the sampling frequency in whole MHz: 0.004 MHz written as 0 - the interval is not "
                        "read back as 250000 ns: set it in the import window"));

    // A profile in ns is written as it is, without a word about units.
    ExportHeaderFilePath = dir.file("NS.RAD");
    exportProfile("MALA RD3", ExportModeMala, "NS.RD3");
    EXPECT_FALSE(hasNote("times written in ns"));
    EXPECT_EQ(field(ReadWholeFile(dir.file("NS.RAD")), "\nFREQUENCY:"), 5000.0);
}
