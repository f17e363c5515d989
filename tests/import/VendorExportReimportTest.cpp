// The radar vendor exports read back by the program's own import: RADAN ".DZT" and pulseEKKO
// ".DT1" with ".HD" and MALA ".RD3" with ".RAD" give the 16-bit samples exactly (RADAN from
// sample 3 on: its words 1 and 2 carry the scan tags).

#include "ReaderTestSupport.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/VendorWriters.h"

namespace {

class VendorReimportTest : public ReaderConversionTest {
protected:
    // An int16 profile of 3 traces of 500 samples exported in a vendor format into the test folder.
    void exportProfile(const std::string& format, int mode, const std::string& name)
    {
        const std::string source = dir.file("SRC.DAT");
        TimeDimension = "ns", DistanceDimension = "METER";
        TimeIncrement = 0.2f, TraceIncrement = 0.05f, StartTime = 0.0, TimeRange = 100.0f;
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
