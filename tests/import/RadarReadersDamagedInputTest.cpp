// The GEOSCAN32, IDS, GEOSCANNERS_GSF and VIY readers over damaged recordings: files of the
// layout with bytes of the header changed and cut at arbitrary lengths (a fixed sequence of
// pseudo-random damages). Every run ends: refused with one message naming the file, or
// converted into an output whose traces are whole.

#include "ReaderTestSupport.h"

#include "import/readers/GsfViyReaders.h"
#include "import/readers/Geoscan32Reader.h"

#include <random>

namespace {

// A small valid recording of each format, by its layout (3 traces of 4 samples).
std::vector<std::uint8_t> Geoscan32Bytes()
{
    std::vector<std::uint8_t> b(1536 + 16, 0);
    PutLE(b, 4, std::int32_t{2});
    PutLE(b, 24, std::int32_t{3});
    PutLE(b, 28, std::int32_t{4});
    PutLE(b, 36, std::uint32_t{40});
    PutLE(b, 44, std::uint32_t{50});
    for (int t = 0; t < 3; ++t) {
        b.resize(b.size() + 44, 0);
        for (int k = 0; k < 4; ++k) PutLE(b, b.size(), float(t * 10 + k));
    }
    return b;
}

std::vector<std::uint8_t> IdsBytes()
{
    std::vector<std::uint8_t> b(12, 0);
    b[8] = 'H'; // the data header mark "H" and three zero bytes
    std::int32_t words[11] = {0, 3, 4};
    for (std::int32_t w : words) PutLE(b, b.size(), w);
    const std::string text = "a b c 1E-8 e f g 0.05 0.01";
    b.insert(b.end(), text.begin(), text.end());
    b.resize(8 + 4 + 44 + 160, ' ');
    for (int t = 0; t < 3; ++t) {
        PutLE(b, b.size(), std::int32_t{0x303652});
        for (int k = 0; k < 4; ++k) PutLE(b, b.size(), std::int32_t{t * 10 + k});
    }
    return b;
}

std::vector<std::uint8_t> GsfBytes()
{
    std::vector<std::uint8_t> b(GsfHeaderSize, 0);
    PutLE(b, 29, std::uint16_t{4});
    PutLE(b, 31, std::int16_t{20});
    PutLE(b, 35, 8.0f);
    for (int t = 0; t < 3; ++t) {
        b.resize(b.size() + GsfTraceHeaderSize, 0);
        for (int k = 0; k < 4; ++k) PutLE(b, b.size(), std::int16_t(t * 10 + k));
    }
    return b;
}

std::vector<std::uint8_t> ViyBytes()
{
    std::vector<std::uint8_t> b(56, 0);
    PutLE(b, 8, std::int32_t{56});
    b[14] = 2;
    PutLE(b, 24, 8.0);
    PutLE(b, 32, std::int32_t{4});
    PutLE(b, 41, 25.0);
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 4; ++k) PutLE(b, b.size(), std::int32_t{t * 10 + k});
    return b;
}

} // namespace

class RadarReadersDamagedInputTest : public ReaderConversionTest {};

TEST_F(RadarReadersDamagedInputTest, DamagedHeadersAreRefusedOrGiveWholeTraces)
{
    struct Format {
        int code;
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t headerBytes; // the part of the file whose bytes are damaged
    };
    const Format formats[] = {
        {10, "LINE.gpr", Geoscan32Bytes(), 96},
        {19, "dat_0001.dt", IdsBytes(), 64},
        {45, "LINE.gsf", GsfBytes(), 48},
        {46, "LINE.sgpr", ViyBytes(), 56},
    };
    ReadTraceHeaderChecked = false;
    std::mt19937 random(4242);
    for (const Format& f : formats) {
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(std::string(f.name) + " round " + std::to_string(round));
            std::vector<std::uint8_t> bytes = f.bytes;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c)
                bytes[random() % f.headerBytes] = static_cast<std::uint8_t>(random());
            if (round % 3 == 0) bytes.resize(random() % bytes.size());
            writeInput(f.name, bytes);
            Dialogs().reset();
            const bool failed = convert(f.code, {f.name});
            // A header without a time window converts; only the plot of the output refuses it.
            const bool converted =
                !failed || (messages().size() == 1 && messages()[0].rfind("timeincrement <= 0 in ", 0) == 0 &&
                            reportHas("the header states no time window"));
            if (!converted) {
                // One message at most, and it names the file.
                ASSERT_LE(messages().size(), 1u);
                if (!messages().empty()) {
                    EXPECT_NE(messages()[0].find(f.name), std::string::npos) << messages()[0];
                }
                continue;
            }
            const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
            ASSERT_GE(traces.size(), 1u);
            EXPECT_LE(SamplesPerTrace, MaxSamplesPerTrace);
            for (const auto& t : traces) EXPECT_EQ(t.samples.size(), std::size_t{SamplesPerTrace});
        }
    }
}
