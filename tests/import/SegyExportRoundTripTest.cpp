// SEG-Y files written by the export read back by the import: big-endian IEEE (format 5) and
// the program's little-endian variant exactly, big-endian IBM within the IBM precision.

#include "ReaderTestSupport.h"

#include "base/TraceRecords.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

float SampleOf(int trace, int k) { return 1000.0f * std::sin(0.021f * k * trace) + 0.37f * k - 3.5f * trace + 0.001f; }

} // namespace

class SegyExportRoundTrip : public ReaderConversionTest {
protected:
    // Writes a float data file of 6 traces of 300 samples and exports it as EXP.SGY.
    void exportFile(bool bigEndian, bool ibm)
    {
        TimeDimension = "ms";
        TimeIncrement = 0.5f;
        SampleFormat = 3;
        SamplesPerTrace = 300;
        NumberOfTraces = 6;
        const std::string data = dir.file("SOURCE.DAT");
        RecordFile f;
        ASSERT_TRUE(f.create(data, static_cast<std::size_t>(TraceRecordSize())));
        for (int i = 1; i <= 6; ++i) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = i;
            for (int k = 1; k <= 300; ++k) TraceSamples[static_cast<std::size_t>(k)] = SampleOf(i, k);
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 300, "", 0, error);
            ASSERT_FALSE(error);
        }
        f.close();
        SegyBigEndian = bigEndian;
        SegyIbmFormatChecked = ibm;
        StepResultDataFilePath = dir.file("EXP.SGY");
        ASSERT_TRUE(ExportBinaryFormat(data, ExportModeSegy));
        TimeIncrement = 0.0f; // taken from the file
    }
};

TEST_F(SegyExportRoundTrip, TheImportReadsTheExportsBack)
{
    struct Case {
        const char* what;
        bool bigEndian, ibm;
        double tolerance; // relative; 0 = bit-identical
        bool oldDosCode;  // the file says code 1, as "SEGY-DOS" files of earlier versions did
    } cases[] = {
        {"SEGY IEEE (format 5)", true, false, 0.0, false},
        {"SEGY IBM", true, true, 1e-6, false},
        {"SEGY-DOS", false, true, 0.0, false},
        {"SEGY-DOS of earlier versions, IEEE singles under code 1", false, true, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exportFile(c.bigEndian, c.ibm);
        if (c.oldDosCode) {
            std::ifstream in(dir.file("EXP.SGY"), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            ASSERT_EQ(bytes[3224], 5);
            bytes[3224] = 1;
            writeInput("EXP.SGY", bytes);
        }
        IEEEBooleanSetByUser = false;
        SwapBytes = true; // the import window's defaults for SEG-Y
        IEEEBooleanChecked = true;
        const auto traces = convertOne(20, "EXP.SGY"); // "SEGY"
        ASSERT_EQ(traces.size(), 6u);
        EXPECT_EQ(SamplesPerTrace, 300);
        EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
        int wrong = 0;
        for (int t = 1; t <= 6; ++t)
            for (int k = 1; k <= 300; ++k) {
                const float expected = SampleOf(t, k);
                const float got = traces[static_cast<std::size_t>(t - 1)].samples[static_cast<std::size_t>(k - 1)];
                if (c.tolerance == 0.0 ? got != expected : std::fabs(got - expected) > std::fabs(expected) * c.tolerance)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}
