// The example profile exported as ASCII-3COLUMS and imported again as ASCII-3COLUMS: the
// export's title line is the line the import skips, so the profile comes back whole, 400
// traces of 256 samples with their values, spacing and interval in ns.

#include "ReaderTestSupport.h"

#include "base/BaseTestSupport.h"

#include "output/AsciiExport.h"
#include "output/ExportOptions.h"
#include "state/HeaderFile.h"

#include <cstring>
#include <filesystem>

TEST_F(ReaderConversionTest, TheExampleComesBackWholeFromItsThreeColumnExport)
{
    const std::string example = dir.file("LINE1.00T");
    std::filesystem::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/LINE1.00T", example);
    std::filesystem::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/LINE1.00R", dir.file("LINE1.00R"));
    ParameterFilePath = dir.file("LINE1.00R");
    ReadParameterFile(1, 0, 0);
    ASSERT_FALSE(ParameterReadFailed);
    ASSERT_EQ(NumberOfTraces, 400);
    ASSERT_EQ(SamplesPerTrace, 256);
    const float dt = TimeIncrement, dx = TraceIncrement;
    // The example's samples, read from its records: 16-bit values after each 156-byte header.
    ASSERT_EQ(SampleFormat, 2);
    const auto bytes = FileBytes(example);
    ASSERT_EQ(bytes.size(), 400u * (156u + 2u * 256u));

    AsciiColumsItem = 0; // the file header's coordinates
    StepResultDataFilePath = dir.file("LINE1.ASC");
    ASSERT_TRUE(ExportAsciiFormat(example, AsciiModeColumns3));

    // The import as a user runs it, with the time unit of the file chosen: ns.
    TimeDimension = "ns";
    TimeIncrement = 0.0f;
    TraceIncrement = 0.0f;
    const auto traces = convertOne(37, "LINE1.ASC");
    ASSERT_EQ(traces.size(), 400u);
    EXPECT_EQ(SamplesPerTrace, 256);
    EXPECT_EQ(TimeDimension, "ns");
    EXPECT_FLOAT_EQ(TimeIncrement, dt);
    EXPECT_FLOAT_EQ(TraceIncrement, dx);
    int mismatches = 0;
    for (std::size_t t = 0; t < 400; ++t) {
        ASSERT_EQ(traces[t].samples.size(), 256u) << t;
        for (std::size_t k = 0; k < 256; ++k) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + t * 668 + 156 + 2 * k, 2);
            mismatches += traces[t].samples[k] != float(v);
        }
    }
    EXPECT_EQ(mismatches, 0);
}
