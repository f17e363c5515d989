// The example profile exported as ASCII-3COLUMS and imported again as ASCII-3COLUMS: the
// export's title line is the line the import skips, so the profile comes back whole, 400
// traces of 256 samples with their values, spacing and interval in ns.

#include "support/TestPaths.h"
#include "ReaderTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/FileNames.h"
#include "base/TraceRecords.h"

#include "output/AsciiExport.h"
#include "output/ExportOptions.h"
#include "state/GlobalSettings.h"
#include "state/HeaderFile.h"

#include <cstring>
#include <filesystem>
#include <sstream>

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

// Values of a million and more fill the matrix fields of 14 characters: every value still has a
// blank before it, so that a line splits at blanks into exactly its samples, and the program's
// ASCII-MATRIX import reads the values back, by trace (TRACE/ROW) and by sample (TRACE/COL).
TEST_F(ReaderConversionTest, MatrixExportsOfLargeValuesSplitIntoTheirSamples)
{
    // Chosen so that their 14:6 texts fill the field or run past it, and exact in floats.
    const std::vector<float> values = {2000000.0f, -2000000.0f, 1999999.5f, -100000.0f, 123.25f, 0.0f, 999999.875f, -99999.5f};
    const int n = static_cast<int>(values.size());
    const std::string data = dir.file("BIG.DAT");
    TimeIncrement = 0.5f;
    SampleFormat = 3;
    SamplesPerTrace = static_cast<std::uint16_t>(n);
    NumberOfTraces = 2;
    {
        RecordFile f;
        ASSERT_TRUE(f.create(data, static_cast<std::size_t>(TraceRecordSize())));
        for (int i = 1; i <= 2; ++i) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = i;
            for (int k = 1; k <= n; ++k)
                TraceSamples[static_cast<std::size_t>(k)] = (i == 1 ? 1.0f : -1.0f) * values[static_cast<std::size_t>(k - 1)];
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, n, "", 0, error);
            ASSERT_FALSE(error);
        }
        ASSERT_TRUE(f.close());
        StepResultParameterFilePath = DataFilePairRule(data);
        ASSERT_TRUE(WriteParameterFile(false));
    }
    const auto value = [&](int trace, int k) {
        return (trace == 1 ? 1.0f : -1.0f) * values[static_cast<std::size_t>(k)];
    };
    struct Case {
        int mode;
        const char* name;
        int lines, perLine;
        bool byTrace;
    } cases[] = {{AsciiModeMatrixRows, "ROWS.ASC", 2, n, true}, {AsciiModeMatrixColumns, "COLS.ASC", n, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFieldWidth = 14;
        ExportDecimalPlaces = 6;
        SampleFormat = 3;
        SamplesPerTrace = static_cast<std::uint16_t>(n);
        NumberOfTraces = 2;
        StepResultDataFilePath = dir.file(c.name);
        ASSERT_TRUE(ExportAsciiFormat(data, c.mode));
        // A splitter at blanks, as numpy and most readers split.
        std::istringstream file(ReadWholeFile(dir.file(c.name)));
        std::string line;
        int row = 0;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::vector<double> read;
            for (double v; fields >> v;) read.push_back(v);
            ASSERT_EQ(static_cast<int>(read.size()), c.perLine) << line;
            for (int j = 0; j < c.perLine; ++j)
                EXPECT_EQ(read[static_cast<std::size_t>(j)], c.byTrace ? value(row + 1, j) : value(j + 1, row)) << line;
            ++row;
        }
        EXPECT_EQ(row, c.lines);

        // The program's own import: one trace per line.
        TimeIncrement = 0.5f;
        const auto traces = convertOne(30, c.name);
        ASSERT_EQ(static_cast<int>(traces.size()), c.lines);
        for (int t = 0; t < c.lines; ++t) {
            ASSERT_EQ(static_cast<int>(traces[static_cast<std::size_t>(t)].samples.size()), c.perLine);
            for (int j = 0; j < c.perLine; ++j)
                EXPECT_EQ(traces[static_cast<std::size_t>(t)].samples[static_cast<std::size_t>(j)],
                          c.byTrace ? value(t + 1, j) : value(j + 1, t));
        }
        // The data file's header again for the next export.
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 0, 0);
    }
}
