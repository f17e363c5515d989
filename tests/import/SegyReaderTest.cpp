// SEG-Y and SEG-Y-PRISM traces: the sample recordings in both byte orders and the long
// recording, sample codes, scalars and coordinates, times, delays and start time, markers,
// headerless files, and files that end inside or after their last trace.

#include "support/TestPaths.h"
#include "ReaderTestSupport.h"
#include "support/PythonScripts.h"

#include "import/readers/FreeFormats.h"
#include "import/readers/SegyReader.h"
#include "import/headers/SegyHeaders.h"
#include "base/ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr int SegyCode = 20;
constexpr int PrismCode = 47;

// The IBM value of four bytes in file order, decoded here independently of the program.
double IbmValue(const std::uint8_t* b)
{
    const std::uint32_t fraction = (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    const int exponent = b[0] & 0x7F;
    const double v = fraction / 16777216.0 * std::pow(16.0, exponent - 64);
    return (b[0] & 0x80) ? -v : v;
}

// The four IBM bytes (file order) of a value that IBM holds exactly (a small integer or a
// sum of powers of two), encoded here independently of the program.
std::array<std::uint8_t, 4> IbmBytes(double v)
{
    if (v == 0.0) return {0, 0, 0, 0};
    const bool negative = v < 0;
    double m = std::fabs(v);
    int exponent = 64;
    while (m >= 1.0) m /= 16.0, ++exponent;
    while (m < 1.0 / 16.0) m *= 16.0, --exponent;
    const auto fraction = static_cast<std::uint32_t>(m * 16777216.0);
    return {static_cast<std::uint8_t>((negative ? 0x80 : 0) | exponent), static_cast<std::uint8_t>(fraction >> 16),
            static_cast<std::uint8_t>(fraction >> 8), static_cast<std::uint8_t>(fraction)};
}

// A made-up SEG-Y file: file headers (unless headerless), then traces of a 240-byte header and
// samples; values in the byte order of bigEndian.
class SegyFile {
public:
    explicit SegyFile(bool bigEndian, bool withFileHeaders = true) : be_(bigEndian)
    {
        if (withFileHeaders) bytes_.assign(SegyFileHeadersSize, 0x40);
        if (withFileHeaders) std::fill(bytes_.begin() + SegyTextHeaderSize, bytes_.end(), 0);
    }
    void binaryHeader(std::uint16_t interval, std::uint16_t samples, std::int16_t format)
    {
        put16(SegyTextHeaderSize + 16, interval);
        put16(SegyTextHeaderSize + 20, samples);
        put16(SegyTextHeaderSize + 24, static_cast<std::uint16_t>(format));
    }
    // Starts a trace; the trace-header setters then write into it (byte positions 1-based).
    void trace()
    {
        trace_ = bytes_.size();
        bytes_.resize(bytes_.size() + SegyTraceHeaderSize, 0);
    }
    void i32(int byte, std::int32_t v) { put32(trace_ + byte - 1, static_cast<std::uint32_t>(v)); }
    void i16(int byte, std::int16_t v) { put16(trace_ + byte - 1, static_cast<std::uint16_t>(v)); }
    void raw(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void words(const std::vector<std::int16_t>& values)
    {
        for (std::int16_t v : values) put16(bytes_.size(), static_cast<std::uint16_t>(v));
    }
    void ieee(const std::vector<float>& values)
    {
        for (float v : values) put32(bytes_.size(), std::bit_cast<std::uint32_t>(v));
    }
    // IBM floats in the file's byte order (little-endian files hold the bytes reversed).
    void ibm(const std::vector<float>& values)
    {
        for (float v : values) {
            auto b = IbmBytes(v);
            if (!be_) std::reverse(b.begin(), b.end());
            bytes_.insert(bytes_.end(), b.begin(), b.end());
        }
    }
    // Samples of a code: 1 IBM, 3 16-bit, 5 IEEE.
    void samples(int code, const std::vector<float>& values)
    {
        if (code == 1) return ibm(values);
        if (code == 5) return ieee(values);
        for (float v : values) put16(bytes_.size(), static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    void put16(std::size_t at, std::uint16_t v)
    {
        if (be_)
            PutBE(bytes_, at, v);
        else
            PutLE(bytes_, at, v);
    }
    void put32(std::size_t at, std::uint32_t v)
    {
        if (be_)
            PutBE(bytes_, at, v);
        else
            PutLE(bytes_, at, v);
    }

    bool be_;
    std::vector<std::uint8_t> bytes_;
    std::size_t trace_ = 0;
};

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

} // namespace

class SegyReaderTest : public ReaderConversionTest {
protected:
    void SetUp() override
    {
        ReaderConversionTest::SetUp();
        TimeDimension = "ms";
        SwapBytes = true; // the import window checks "swap bytes" for SEG-Y with the file header
        TimeIncrement = 0.0f;
    }
    // Writes a made-up file into the test folder and converts it.
    std::vector<WrittenTrace> convertFile(SegyFile& f, int code = SegyCode, const std::string& name = "T.SGY")
    {
        writeInput(name, f.bytes());
        return convertOne(code, name);
    }
};

TEST_F(SegyReaderTest, BothByteOrdersOfTheSampleRecordingGiveIdenticalDataFiles)
{
    const auto big = copySample("segy/small.sgy", "small.sgy");
    copySample("segy/small-lsb.sgy", "small-lsb.sgy");
    // The little-endian file holds IBM floats: it is read with "swap bytes" cleared and "IBM"
    // ticked (with "swap bytes" ticked its code 1 would be read as little-endian IEEE floats).
    struct Case {
        bool swapBytes; // for small.sgy
        bool swapHeader;
    } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.swapBytes) + std::to_string(c.swapHeader));
        std::vector<std::vector<std::uint8_t>> dataFiles;
        for (const char* name : {"small.sgy", "small-lsb.sgy"}) {
            SCOPED_TRACE(name);
            SwapBytes = std::string(name) == "small.sgy" && c.swapBytes;
            IEEEBooleanChecked = true;
            SwapHeaderFlag = c.swapHeader;
            TimeIncrement = 0.0f;
            const auto traces = convertOne(SegyCode, name);
            ASSERT_EQ(traces.size(), 25u);
            EXPECT_EQ(SamplesPerTrace, 50);
            EXPECT_FLOAT_EQ(TimeIncrement, 4.0f);
            int wrong = 0;
            for (std::size_t t = 0; t < 25; ++t) {
                std::vector<float> expected(50);
                for (std::size_t k = 0; k < 50; ++k)
                    expected[k] = static_cast<float>(IbmValue(big.data() + 3600 + t * 440 + 240 + 4 * k));
                wrong += Mismatches(traces[t].samples, expected);
                EXPECT_EQ(int(traces[t].header.TraceNumber), static_cast<int>(t + 1));
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_FLOAT_EQ(traces[0].samples[0], 1.2f);
            dataFiles.push_back(FileBytes(ImportDataFilePath));
        }
        EXPECT_EQ(dataFiles[0], dataFiles[1]);
    }
}

TEST_F(SegyReaderTest, LongRecordingIsReadWithinTheFile)
{
    // 60000 samples per trace (a negative count when read as signed); one trace header of
    // zeros, then samples only. Its zero sample count does not replace the file's. With "read
    // traceheader" the samples where further trace headers would stand state lengths of their
    // own that run past the end of the file, while the file header's count fits its length
    // (3600 + 3 x (240 + 4 x 60000) = 724320 bytes): every trace takes the file header's count.
    const auto bytes = copySample("segy/long.sgy", "long.sgy");
    auto ibmTrace = [&](std::size_t at, std::size_t n) {
        std::vector<float> v(60000, 0.0f);
        for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<float>(IbmValue(bytes.data() + at + 4 * k));
        return v;
    };
    for (bool ownLengths : {false, true}) {
        SCOPED_TRACE(ownLengths);
        ReadTraceHeaderChecked = ownLengths;
        TimeIncrement = 0.0f;
        EXPECT_FALSE(convert(SegyCode, {"long.sgy"}));
        const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
        EXPECT_EQ(SamplesPerTrace, 60000);
        EXPECT_EQ(reportHas("file header 60000, trace headers 1975 samples per trace - the file's length fits 60000"), ownLengths);
        EXPECT_FLOAT_EQ(TimeIncrement, 1.0f);
        // The file framed independently: a trace header, then its samples.
        std::vector<std::vector<float>> expected;
        ASSERT_EQ(bytes.size(), 724320u);
        for (std::size_t pos = 3600; pos < bytes.size(); pos += 240 + 4 * 60000)
            expected.push_back(ibmTrace(pos + 240, 60000));
        ASSERT_EQ(traces.size(), expected.size());
        int wrong = 0;
        for (std::size_t t = 0; t < traces.size(); ++t) wrong += Mismatches(traces[t].samples, expected[t]);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SegyReaderTest, SampleCodesDecodeInBothByteOrders)
{
    struct Case {
        const char* what;
        SegySampleCoding coding;
        std::vector<std::uint8_t> raw;
        std::vector<float> expected;
    } cases[] = {
        {"16 bit big-endian", {3, true, true, false, 9.0f}, {0x80, 0x00, 0x01, 0x2C}, {-32768, 300}},
        {"16 bit little-endian unsigned", {3, false, true, true, 9.0f}, {0x00, 0x80, 0xFF, 0xFF}, {0, 32767}},
        {"32 bit integer", {2, true, true, false, 2.0f}, {0xFF, 0xFF, 0xFF, 0xFE}, {-4}},
        {"IEEE big-endian", {5, true, true, false, 1.0f}, {0x42, 0xC8, 0x00, 0x00}, {100}},
        {"IEEE little-endian", {5, false, true, false, 1.0f}, {0x00, 0x00, 0xC8, 0x42}, {100}},
        {"signed byte", {8, false, true, false, 3.0f}, {0xFF, 0x02}, {-3, 6}},
        {"IBM big-endian", {1, true, true, false, 1.0f}, {0xC2, 0x76, 0xA0, 0x00}, {-118.625f}},
        {"IBM little-endian", {1, false, true, false, 1.0f}, {0x00, 0xA0, 0x76, 0xC2}, {-118.625f}},
        {"IEEE halved without the IBM box", {1, true, false, false, 1.0f}, {0x42, 0xC8, 0x00, 0x00}, {50}},
        {"IEEE little-endian without the IBM box", {1, false, false, false, 1.0f}, {0x00, 0x00, 0xC8, 0x42}, {100}},
        {"unusable floats become 0", {5, true, true, false, 1.0f},
         {0x7F, 0xC0, 0x00, 0x00, 0x7F, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}, {0, 0, 0}},
        {"IEEE double", {6, true, true, false, 1.0f}, {0x40, 0x59, 0, 0, 0, 0, 0, 0}, {100}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.expected.size(), 12345.0f);
        DecodeSegySamples(c.coding, c.raw.data(), out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(out, c.expected) << c.what;
    }
    EXPECT_EQ(SegySampleBytes(3), 2);
    EXPECT_EQ(SegySampleBytes(8), 1);
    EXPECT_EQ(SegySampleBytes(1), 4);
    EXPECT_EQ(SegySampleBytes(16), 0);
}

TEST_F(SegyReaderTest, BlocksDecodeAsEachSampleOnItsOwn)
{
    // Spread bit patterns over every exponent, with zeros, huge, tiny, infinite and NaN values
    // and the integer limits, decoded as one block (of a length no vector width divides) in
    // both byte orders; each sample against the word decoded on its own: IbmBytesToDouble, the
    // bits as an IEEE single (halved as ReversedBytesToSingleHalf does for big-endian code 1
    // without the IBM box), or the integer. Floats keep the rule that a magnitude of 1e20 or
    // more, below 1e-20 or a NaN gives 0; the amplitude factor applies after, to all but the
    // 16-bit codes.
    std::vector<std::uint32_t> words;
    std::uint32_t state = 777;
    for (int i = 0; i < 20001; ++i) {
        state = state * 1664525u + 1013904223u;
        words.push_back(state ^ (state << 7));
    }
    for (std::uint32_t special : {0u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x00000001u, 0x7F7FFFFFu,
                                  0x40FFFFFFu, 0x3C100000u, 0x3B100000u, 0x7FFFFFFFu, 0x00008000u, 0xFFFF7FFFu})
        words.push_back(special);
    const auto usable = [](double v) {
        return (std::fabs(v) >= 1e20 || std::fabs(v) < 1e-20 || std::isnan(v)) ? 0.0f : static_cast<float>(v);
    };
    struct Case {
        int code;
        bool ibm, unsigned16;
    } cases[] = {{1, true, false}, {1, false, false}, {5, true, false}, {2, true, false}, {3, true, false}, {3, true, true}};
    for (const bool bigEndian : {true, false})
        for (const Case& c : cases) {
            const bool wide = c.code != 3;
            const std::size_t count = wide ? words.size() : 2 * words.size();
            std::vector<std::uint8_t> raw(words.size() * 4);
            std::vector<float> expected(count);
            for (std::size_t i = 0; i < words.size(); ++i) {
                std::uint8_t be[4] = {std::uint8_t(words[i] >> 24), std::uint8_t(words[i] >> 16), std::uint8_t(words[i] >> 8),
                                      std::uint8_t(words[i])};
                if (wide) {
                    for (int b = 0; b < 4; ++b) raw[4 * i + std::size_t(b)] = bigEndian ? be[b] : be[3 - b];
                } else {
                    // Two 16-bit values: the high and the low half of the word.
                    for (int b = 0; b < 2; ++b) {
                        raw[4 * i + std::size_t(b)] = bigEndian ? be[b] : be[1 - b];
                        raw[4 * i + 2 + std::size_t(b)] = bigEndian ? be[2 + b] : be[3 - b];
                    }
                    const auto half = [&](int h) {
                        const auto w = static_cast<std::uint16_t>(h == 0 ? words[i] >> 16 : words[i] & 0xFFFF);
                        return c.unsigned16 ? static_cast<float>(int{w} - 32768) : static_cast<float>(static_cast<std::int16_t>(w));
                    };
                    expected[2 * i] = half(0);
                    expected[2 * i + 1] = half(1);
                    continue;
                }
                const float ieee = std::bit_cast<float>(words[i]);
                if (c.code == 2) {
                    expected[i] = static_cast<float>(static_cast<std::int32_t>(words[i])) * -0.5f;
                } else if (c.code == 1 && c.ibm) {
                    expected[i] = usable(IbmBytesToDouble(be)) * -0.5f;
                } else if (c.code == 1 && bigEndian) {
                    float halved = 0.0f;
                    ReversedBytesToSingleHalf(halved, be);
                    expected[i] = usable(halved) * -0.5f;
                } else {
                    expected[i] = usable(ieee) * -0.5f;
                }
            }
            std::vector<float> out(count, 12345.0f);
            DecodeSegySamples({c.code, bigEndian, c.ibm, c.unsigned16, -0.5f}, raw.data(), out.data(), static_cast<int>(count));
            int wrong = 0;
            for (std::size_t i = 0; i < count; ++i)
                wrong += std::bit_cast<std::uint32_t>(out[i]) != std::bit_cast<std::uint32_t>(expected[i]);
            EXPECT_EQ(wrong, 0) << "code " << c.code << (c.ibm ? " IBM" : "") << (c.unsigned16 ? " unsigned" : "")
                                << (bigEndian ? " big-endian" : " little-endian");
        }
}

TEST_F(SegyReaderTest, IbmTracesOfUsualExponentsDecodeAsEachSampleOnItsOwn)
{
    // IBM words of exponents 39..96 (magnitudes of about 1e-30 .. 1e30, which float arithmetic
    // holds exactly), with zeros (also of other exponents), unnormalised fractions and both
    // signs; then the same trace
    // with one word of a larger exponent at its end. Decoded as SEG-Y samples (unusable
    // magnitudes give 0, factor -0.5) and as swapped FREE floats, in both byte orders where the
    // format has them, against IbmBytesToDouble of each word.
    std::vector<std::uint32_t> words;
    std::uint32_t state = 31337;
    for (int i = 0; i < 4099; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t exponent = 39 + (state >> 8) % 58;
        std::uint32_t fraction = state & 0xFFFFFF;
        if (i % 13 == 0) fraction = 0;
        if (i % 17 == 0) fraction >>= 12; // unnormalised
        words.push_back((state & 0x80000000u) | (exponent << 24) | fraction);
    }
    // Zeros of both signs with exponents outside that range (all-zero words among them; 38 and
    // 102 would make the float scale infinite).
    for (const std::uint32_t exponent : {0u, 1u, 38u, 97u, 102u, 127u})
        for (const std::uint32_t sign : {0u, 0x80000000u}) words.push_back(sign | (exponent << 24));
    const auto usable = [](double v) {
        return (std::fabs(v) >= 1e20 || std::fabs(v) < 1e-20 || std::isnan(v)) ? 0.0f : static_cast<float>(v);
    };
    for (const bool outlier : {false, true}) {
        if (outlier) words.back() = 0x7A123456u;
        for (const bool bigEndian : {true, false}) {
            std::vector<std::uint8_t> raw(words.size() * 4);
            std::vector<float> segy(words.size()), free(words.size());
            for (std::size_t i = 0; i < words.size(); ++i) {
                const std::uint8_t be[4] = {std::uint8_t(words[i] >> 24), std::uint8_t(words[i] >> 16),
                                            std::uint8_t(words[i] >> 8), std::uint8_t(words[i])};
                for (int b = 0; b < 4; ++b) raw[4 * i + std::size_t(b)] = bigEndian ? be[b] : be[3 - b];
                segy[i] = usable(IbmBytesToDouble(be)) * -0.5f;
                free[i] = static_cast<float>(IbmBytesToDouble(be));
            }
            const int n = static_cast<int>(words.size());
            const auto wrong = [&](const std::vector<float>& out, const std::vector<float>& expected) {
                int w = 0;
                for (std::size_t i = 0; i < out.size(); ++i)
                    w += std::bit_cast<std::uint32_t>(out[i]) != std::bit_cast<std::uint32_t>(expected[i]);
                return w;
            };
            std::vector<float> out(words.size(), 12345.0f);
            DecodeSegySamples({1, bigEndian, true, false, -0.5f}, raw.data(), out.data(), n);
            EXPECT_EQ(wrong(out, segy), 0) << "SEG-Y" << (bigEndian ? " big-endian" : " little-endian") << (outlier ? " with outlier" : "");
            if (bigEndian) {
                std::fill(out.begin(), out.end(), 12345.0f);
                DecodeFreeFormatSamples(42, raw.data(), out.data(), n, true, true);
                EXPECT_EQ(wrong(out, free), 0) << "FREE" << (outlier ? " with outlier" : "");
            }
        }
    }
}

TEST_F(SegyReaderTest, ScalarsGiveTheCoordinates)
{
    struct Case {
        const char* what;
        std::int16_t scalar;
        bool ignoreGroup;
        bool secondsToDegrees;
        const char* typedScalar; // with "ignore coordinate scaler"
        double shotX, receiverX, cmpX, distance;
    } cases[] = {
        {"scalar -100", -100, false, false, nullptr, 1234.56, 2000.0, 1617.28, 50.0},
        {"scalar 0", 0, false, false, nullptr, 123456.0, 200000.0, 161728.0, 5000.0},
        {"scalar 10", 10, false, false, nullptr, 1234560.0, 2000000.0, 1617280.0, 50000.0},
        {"group ignored", -100, true, false, nullptr, 1234.56, 1234.56, 1234.56, 50.0},
        {"arc seconds", 1, false, true, nullptr, 123456.0 / 3600, 200000.0 / 3600, 161728.0 / 3600, 5000.0 / 3600},
        {"typed scaler", -100, false, false, "0.5", 61728.0, 100000.0, 80864.0, 2500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SEGYIgnoreGroupCoordChecked = c.ignoreGroup;
        CoordSecInDegreeChecked = c.secondsToDegrees;
        IgnoreCoordinateScalerChecked = c.typedScalar != nullptr;
        SegyCoordinateScalar = c.typedScalar ? std::stod(c.typedScalar) : 0.0;
        SegyElevationScalar = 1.0;
        SegyFile f(true);
        f.binaryHeader(1000, 2, 5);
        f.trace();
        f.i32(37, 5000);
        f.i16(69, -10);
        f.i32(41, 120);
        f.i16(71, c.scalar);
        f.i32(73, 123456);
        f.i32(81, 200000);
        f.i32(85, 7);
        f.ieee({1, 2});
        const auto traces = convertFile(f);
        ASSERT_EQ(traces.size(), 1u);
        const TraceHeader& h = traces[0].header;
        EXPECT_NEAR(+h.ShotX, c.shotX, 1e-9);
        EXPECT_NEAR(+h.ReceiverX, c.receiverX, 1e-9);
        EXPECT_NEAR(+h.CMPX, c.cmpX, 1e-9);
        EXPECT_NEAR(+h.Distance, c.distance, 1e-9);
        if (c.ignoreGroup) {
            EXPECT_EQ(double(h.ReceiverY), double(h.ShotY));
        }
        EXPECT_DOUBLE_EQ(+h.ReceiverZ, c.typedScalar ? 120.0 : 12.0) << "elevation scalar -10";
    }
}

TEST_F(SegyReaderTest, TraceHeaderIntervalWhenTheBinaryHeaderHasNone)
{
    struct Case {
        const char* unit;
        bool finerUnit;
        std::uint16_t interval;
        float increment;
    } cases[] = {{"ms", false, 4000, 4.0f}, {"ns", true, 100, 0.1f}, {"ns", false, 100, 100000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + std::to_string(c.interval));
        TimeDimension = c.unit;
        TimeIncrementInPsChecked = c.finerUnit;
        TimeIncrement = 0.0f;
        SegyFile f(true);
        f.binaryHeader(0, 2, 5);
        f.trace();
        f.i16(117, static_cast<std::int16_t>(c.interval));
        f.ieee({1, 2});
        writeInput("DT.SGY", f.bytes());
        EXPECT_FALSE(convert(SegyCode, {"DT.SGY"}));
        readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
        EXPECT_FLOAT_EQ(TimeIncrement, c.increment);
    }
}

TEST_F(SegyReaderTest, StartTimeIsTheSmallestDelay)
{
    ReadStartTimeFlag = true;
    SegyFile f(true);
    f.binaryHeader(1000, 2, 5);
    for (std::int16_t delay : {8, 4, 6}) {
        f.trace();
        f.i16(109, delay);
        f.ieee({1, 2});
    }
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_DOUBLE_EQ(StartTime, 4.0);
    EXPECT_EQ((std::vector<float>{traces[0].header.TimeDelay, traces[1].header.TimeDelay, traces[2].header.TimeDelay}),
              (std::vector<float>{8, 4, 6}));
}

TEST_F(SegyReaderTest, TimeOfDayFieldsOutOfRangeCountAsZero)
{
    struct Case {
        std::int16_t day, hour, minute, second;
        std::int32_t micro;
        std::int32_t timeOfDay;
        double timeCollect;
    } cases[] = {
        {3, 4, 5, 6, 70000, ((((3 * 24 + 4) * 60 + 5) * 60 + 6) * 100 + 7), 4 * 3600 + 5 * 60 + 6.07},
        {0, 255, 5, 6, 1000000, (5 * 60 + 6) * 100, 5 * 60 + 6.0},
    };
    for (const Case& c : cases) {
        SegyFile f(true);
        f.binaryHeader(1000, 1, 5);
        f.trace();
        f.i16(159, c.day);
        f.i16(161, c.hour);
        f.i16(163, c.minute);
        f.i16(165, c.second);
        f.i32(214, c.micro);
        f.ieee({1});
        const auto traces = convertFile(f);
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(int(traces[0].header.TimeOfDay), c.timeOfDay);
        EXPECT_NEAR(+traces[0].header.TimeCollect, c.timeCollect, 1e-9);
    }
}

TEST_F(SegyReaderTest, MarkerEventsBecomeCommentCodes)
{
    ReadMarkerEventChecked = true;
    SegyFile f(true);
    f.binaryHeader(1000, 1, 5);
    for (std::int32_t event : {0, 7, 7, 9}) {
        f.trace();
        f.i32(193, event);
        f.ieee({1});
    }
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 4u);
    std::vector<int> markers;
    for (const auto& t : traces) markers.push_back(int(t.header.Marker));
    EXPECT_EQ(markers, (std::vector<int>{0, 101, 0, 102}));
    std::ifstream comments(dir.file("COMMENT.FIL"));
    std::string line1, line2;
    std::getline(comments, line1);
    std::getline(comments, line2);
    EXPECT_EQ(line1.substr(0, 1), "7");
    EXPECT_EQ(line2.substr(0, 1), "9");
}

TEST_F(SegyReaderTest, PrismTraceHeadersCarryFloatElevationsCoordinatesAndMarkers)
{
    ReadMarkerEventChecked = true; // "store X-rec.group on distance"
    ReadTraceHeaderChecked = true; // "read 64-bit coordinates"
    SegyFile f(true);
    f.binaryHeader(1000, 1, 5);
    f.trace();
    PutLE(f.bytes(), f.bytes().size() - 240 + 40, 12.5f);
    PutLE(f.bytes(), f.bytes().size() - 240 + 182, 600000.25);
    PutLE(f.bytes(), f.bytes().size() - 240 + 190, 200000.5);
    f.i32(81, 33);
    f.i16(237, SegyPrismMarkerFlag);
    f.i16(239, 3);
    f.ieee({1});
    f.trace();
    f.i16(237, 1);
    f.i16(239, 4);
    f.ieee({2});
    const auto traces = convertFile(f, PrismCode);
    ASSERT_EQ(traces.size(), 2u);
    const TraceHeader& h = traces[0].header;
    EXPECT_EQ(int(h.Marker), 3);
    EXPECT_EQ(int(traces[1].header.Marker), 0);
    EXPECT_DOUBLE_EQ(+h.ShotZ, 12.5);
    EXPECT_DOUBLE_EQ(+h.ReceiverZ, 12.5);
    EXPECT_DOUBLE_EQ(+h.ShotX, 600000.25);
    EXPECT_DOUBLE_EQ(+h.Distance, 33.0);
    EXPECT_DOUBLE_EQ(+h.ReceiverX, 600000.25);
    EXPECT_DOUBLE_EQ(+h.ReceiverY, 200000.5);
    EXPECT_DOUBLE_EQ(+h.CMPX, 600000.25);
    EXPECT_EQ(int(h.EnsembleNo), 0);
}

TEST_F(SegyReaderTest, CalculatedTraceIncrementIsTheMeanReceiverStep)
{
    ReadCoordinatesFlag = true; // "calculate tracincr."
    SegyFile f(true);
    f.binaryHeader(1000, 1, 5);
    for (std::int32_t x : {10, 13, 17}) {
        f.trace();
        f.i32(81, x);
        f.ieee({1});
    }
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ((std::vector<double>{traces[0].header.Distance, traces[1].header.Distance, traces[2].header.Distance}),
              (std::vector<double>{0, 3, 7}));
    EXPECT_FLOAT_EQ(TraceIncrement, 3.5f);
}

// A recording without positions (no line typed) runs at the trace spacing it gets: the report
// names that line, the one the converted profile has when it is loaded (not an end of 0 beside
// a spacing of 1), and its header holds it too.
TEST_F(SegyReaderTest, TheReportOfARecordingWithoutPositionsNamesTheProfilesLine)
{
    XStart = XEnd = YStart = YEnd = ZStart = ZEnd = 0.0;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    SegyFile f(true);
    f.binaryHeader(1000, 2, 5);
    for (int t = 1; t <= 64; ++t) {
        f.trace();
        f.ieee({float(t), 0});
    }
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 64u);
    // The profile as loaded: its header read by readOutput.
    const double start = ProfileStartPosition, end = ProfileEndPosition;
    EXPECT_NE(end, start);
    char expected[96];
    std::snprintf(expected, sizeof expected, "XcoordBegin: %10.3f / XCoordEnd: %10.3f", start, end);
    EXPECT_TRUE(reportHas(expected)) << expected << testing::PrintToString(fileLines("IMPORT.REP"));
    char spacing[64];
    std::snprintf(spacing, sizeof spacing, "traces: 64 -  traceincrement: %10.4f", double(TraceIncrement));
    EXPECT_TRUE(reportHas(spacing)) << spacing;
    EXPECT_DOUBLE_EQ(XEnd, end);
}

TEST_F(SegyReaderTest, BytesAfterTheLastTraceEndTheImportWithANote)
{
    struct Case {
        const char* what;
        std::size_t extra;
        std::size_t traces;
        std::string note;
    } cases[] = {
        {"200 bytes after a trace", 200, 2, "the last 200 bytes hold no trace and were not converted"},
        {"a trace cut short", 240 + 6, 2, "the last 246 bytes do not fill a trace and were not converted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegyFile f(true);
        f.binaryHeader(1000, 4, 5);
        for (int t = 0; t < 2; ++t) {
            f.trace();
            f.ieee({1, 2, 3, 4});
        }
        f.bytes().resize(f.bytes().size() + c.extra, 0x41);
        const auto traces = convertFile(f, SegyCode, "END.SGY");
        EXPECT_EQ(traces.size(), c.traces);
        EXPECT_TRUE(reportHas(c.note));
    }
}

TEST_F(SegyReaderTest, HeaderlessTracesTakeTheWindowsSampleCoding)
{
    ReadFileHeaderChecked = false;
    SwapHeaderFlag = true;
    SEGYDataFormatIndex = 2; // "2 byte integer"
    SegyFile f(true, false);
    for (int t = 0; t < 3; ++t) {
        f.trace();
        f.i16(115, 3);
        f.i16(117, 2000);
        f.words({static_cast<std::int16_t>(t), -5, 7});
    }
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(SamplesPerTrace, 3);
    EXPECT_FLOAT_EQ(TimeIncrement, 2.0f);
    EXPECT_EQ(traces[2].samples, (std::vector<float>{2, -5, 7}));
}

TEST_F(SegyReaderTest, ATraceOfItsOwnLengthIsFilledWithZeros)
{
    ReadTraceHeaderChecked = true;
    SegyFile f(true);
    f.binaryHeader(1000, 4, 5);
    f.trace();
    f.ieee({1, 2, 3, 4});
    f.trace();
    f.i16(115, 2);
    f.ieee({5, 6});
    f.trace();
    f.ieee({7, 8});
    const auto traces = convertFile(f);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{5, 6, 0, 0}));
    EXPECT_EQ(traces[2].samples, (std::vector<float>{7, 8, 0, 0})) << "a trace stating no count keeps the last one";
}

TEST_F(SegyReaderTest, SampleCodesThatCannotBeDecodedAreRefused)
{
    SegyFile f(true);
    f.binaryHeader(1000, 2, 16);
    f.trace();
    f.raw({1, 2});
    writeInput("U.SGY", f.bytes());
    EXPECT_TRUE(convert(SegyCode, {"U.SGY"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during checking fileheader values - " + dir.file("U.SGY") +
                                                    ": data sample format code 16 is not supported"}));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
}

namespace {

// A file of four traces whose file header states fileCount samples, its trace headers
// traceCount, with samples trace x 100 + k (k = 1 ... stored) and extra bytes at its end.
SegyFile DisagreeingFile(bool bigEndian, int code, int fileCount, int traceCount, int stored, int extra)
{
    SegyFile f(bigEndian);
    f.binaryHeader(1000, static_cast<std::uint16_t>(fileCount), static_cast<std::int16_t>(code));
    for (int t = 1; t <= 4; ++t) {
        f.trace();
        f.i16(115, static_cast<std::int16_t>(traceCount));
        std::vector<float> v;
        for (int k = 1; k <= stored; ++k) v.push_back(static_cast<float>(t * 100 + k));
        // Code 1 is IBM in big-endian files, IEEE in little-endian ones.
        if (code == 1 && !bigEndian)
            f.ieee(v);
        else
            f.samples(code, v);
    }
    f.raw(std::vector<std::uint8_t>(static_cast<std::size_t>(extra), 0));
    return f;
}

} // namespace

TEST_F(SegyReaderTest, TraceHeadersThatDisagreeWithTheFileAreFramedByItsLength)
{
    // The window's defaults: "read traceheader" and "IBM" ticked, "swap bytes" ticked; a
    // little-endian file is found by its file header.
    struct Case {
        bool bigEndian;
        int code;
        int fileCount, traceCount, stored, extra;
        int expectedSamples; // 0: the file is refused
    } cases[] = {
        {true, 1, 75, 462, 75, 0, 75},   {false, 1, 75, 462, 75, 0, 75}, {true, 3, 75, 462, 75, 0, 75},
        {false, 3, 75, 462, 75, 0, 75},  {true, 5, 75, 462, 75, 0, 75},  {false, 5, 75, 462, 75, 0, 75},
        // The length fits neither count.
        {true, 5, 75, 462, 75, 300, 0},  {false, 3, 75, 462, 75, 300, 0},
        // Trace headers that agree with the length are read as they state.
        {true, 3, 75, 75, 75, 0, 75},    {false, 5, 75, 75, 75, 0, 75}, {true, 1, 75, 30, 30, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bigEndian) + " code " + std::to_string(c.code) + " " +
                     std::to_string(c.fileCount) + "/" + std::to_string(c.traceCount) + " +" +
                     std::to_string(c.extra));
        SegyFile f = DisagreeingFile(c.bigEndian, c.code, c.fileCount, c.traceCount, c.stored, c.extra);
        SwapBytes = true;
        IEEEBooleanChecked = true;
        ReadTraceHeaderChecked = true;
        Dialogs().reset();
        for (const std::string& name : filesEndingIn(".DAT")) std::filesystem::remove(dir.file(name));
        writeInput("T.SGY", f.bytes());
        const bool failed = convert(SegyCode, {"T.SGY"});
        if (c.expectedSamples == 0) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(messages(), (std::vector<std::string>{
                                      "error during checking fileheader values - " + dir.file("T.SGY") +
                                      ": file header 75, trace headers 462 samples per trace - the file's length "
                                      "fits neither"}));
            EXPECT_EQ(filesEndingIn(".DAT"), std::vector<std::string>{});
            EXPECT_TRUE(reportHas("not converted: " + dir.file("T.SGY") + " - file header 75, trace headers 462"));
            continue;
        }
        EXPECT_FALSE(failed) << testing::PrintToString(messages());
        const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
        ASSERT_EQ(traces.size(), 4u);
        EXPECT_EQ(SamplesPerTrace, c.expectedSamples);
        int wrong = 0;
        for (int t = 1; t <= 4; ++t) {
            std::vector<float> expected;
            for (int k = 1; k <= c.expectedSamples; ++k) expected.push_back(static_cast<float>(t * 100 + k));
            wrong += Mismatches(traces[static_cast<std::size_t>(t - 1)].samples, expected);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(reportHas("file header 75, trace headers 462 samples per trace - the file's length fits 75, read "
                            "for every trace"),
                  c.traceCount == 462);
    }
}

TEST_F(SegyReaderTest, AFileCutShortInsideATraceKeepsItsCompleteTracesWhenTheCountsDisagree)
{
    // Four traces of 462 samples, stated by every trace header, while the file header states
    // 75; the file ends 500 bytes before the end of the fourth trace. The trace headers' count
    // frames the three complete traces (and the one cut short): those are converted, and the
    // report says what the last bytes are.
    struct Case {
        bool bigEndian;
        int code;
    } cases[] = {{true, 1}, {false, 1}, {true, 3}, {false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bigEndian) + " code " + std::to_string(c.code));
        SegyFile f = DisagreeingFile(c.bigEndian, c.code, 75, 462, 462, 0);
        const int bytesPerSample = c.code == 3 ? 2 : 4;
        const std::size_t traceBytes = 240 + 462 * std::size_t(bytesPerSample);
        SwapBytes = true;
        IEEEBooleanChecked = true;
        ReadTraceHeaderChecked = true;
        const auto traces = convertCutShort(SegyCode, "CUT.SGY", f.bytes(), 500, traceBytes - 500);
        ASSERT_EQ(traces.size(), 3u);
        EXPECT_EQ(SamplesPerTrace, 462);
        int wrong = 0;
        for (int t = 1; t <= 3; ++t) {
            std::vector<float> expected;
            for (int k = 1; k <= 462; ++k) expected.push_back(static_cast<float>(t * 100 + k));
            wrong += Mismatches(traces[static_cast<std::size_t>(t - 1)].samples, expected);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(reportHas("file header 75, trace headers 462 samples per trace - the trace headers frame the 3 "
                              "complete traces"));
    }
}

TEST_F(SegyReaderTest, CodeOneSamplesAreReadAsTheyAreStoredWithTheWindowDefaults)
{
    // Code-1 files whose samples are IBM floats or IEEE singles, in both byte orders, written by
    // an encoder of their own (Python's struct for IEEE, the IBM layout from its definition,
    // checked on 0xC2763000 = -118.1875) with the values they hold; read with the window's
    // defaults for SEG-Y ("swap bytes" and "IBM" ticked, not set by the user). Then the box set
    // by the user decides: IBM samples read as IEEE singles are no longer the values.
    struct Case {
        const char* order;
        const char* coding;
        bool userClearsIbm;
        const char* note;
    } cases[] = {
        {"big", "ibm", false, "code 1 read as IBM floats"},
        {"little", "ibm", false, "code 1 read as IBM floats"},
        {"big", "ieee", false, "code 1 read as IEEE singles"},
        {"little", "ieee", false, "code 1 read as IEEE singles"},
        {"little", "ibm", true, "code 1 read as IEEE singles as the \"IBM\" box says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.coding + (c.userClearsIbm ? ", IBM cleared by the user" : ""));
        const std::string values = dir.file("values.raw");
        ASSERT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_code_one.py",
                            {dir.file("C1.SGY"), c.order, c.coding, values}),
                  "written\n");
        const auto bytes = FileBytes(values);
        std::vector<float> expected(bytes.size() / 4);
        std::memcpy(expected.data(), bytes.data(), bytes.size());
        ASSERT_EQ(expected.size(), 12u * 400u);
        SwapBytes = true;
        IEEEBooleanChecked = !c.userClearsIbm;
        IEEEBooleanSetByUser = c.userClearsIbm;
        TimeIncrement = 0.0f;
        const auto traces = convertOne(SegyCode, "C1.SGY");
        ASSERT_EQ(traces.size(), 12u);
        int wrong = 0;
        for (std::size_t t = 0; t < 12; ++t)
            wrong += Mismatches(traces[t].samples,
                                std::vector<float>(expected.begin() + std::ptrdiff_t(t * 400),
                                                   expected.begin() + std::ptrdiff_t(t * 400 + 400)));
        if (c.userClearsIbm)
            EXPECT_GT(wrong, 4000);
        else
            EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(reportHas(c.note)) << testing::PrintToString(reportLines());
    }
}

TEST_F(SegyReaderTest, CodeOneReadingOfFewOrAmbiguousSamples)
{
    // Words most significant byte first. IEEE singles of values over several octaves include
    // words that are no normalised IBM fraction (2.0 = 0x40000000); IBM words of usual
    // exponents are possible IEEE singles, but not the other way round for huge exponents; a
    // ramp is equally smooth in both readings and stays IBM, as code 1 says.
    const auto word = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint32_t>> traces;
        bool ibm;
        const char* says; // the report's words for the choice
    } cases[] = {
        {"IEEE values of several octaves", {{word(2.0f), word(-8.0f), word(3.0f), word(0.5f)}}, false,
         "read as IEEE singles: as IBM floats"},
        {"IBM words of usual exponents", {{0xC2763000u, 0x41100000u, 0x40800000u, 0xC1200000u}}, true, "read as IBM floats"},
        {"only zeros", {{0u, 0x80000000u}}, true, "no non-zero sample tells IBM from IEEE"},
        {"a ramp of normalised words", {{0x41133333u, 0x41133334u, 0x41133335u, 0x41133336u}}, true,
         "read as IBM floats, as the code says: the samples are valid numbers read either way, and the traces run "
         "as smoothly either way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CodeOneReading reading = ChooseCodeOneReading(c.traces);
        EXPECT_EQ(reading.ibm, c.ibm) << reading.why;
        EXPECT_EQ(reading.why.rfind(c.says, 0), 0u) << reading.why;
    }
}

TEST_F(SegyReaderTest, PostStackFilesPlaceTheReceiversAtTheSources)
{
    struct Case {
        const char* what;
        std::int32_t groupX; // of the second trace; the first holds 0
        double receiverX, cmpX;
        bool note;
    } cases[] = {
        {"no group coordinates", 0, 1000.0, 1000.0, true},
        {"group coordinates in one trace", 3000, 0.0, 500.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegyFile f(true);
        f.binaryHeader(1000, 2, 5);
        for (int t = 1; t <= 2; ++t) {
            f.trace();
            f.i32(73, 1000); // source x
            f.i32(77, 2000); // source y
            if (t == 2) f.i32(81, c.groupX);
            f.ieee({1, 2});
        }
        const auto traces = convertFile(f);
        ASSERT_EQ(traces.size(), 2u);
        const TraceHeader& h = traces[0].header;
        EXPECT_DOUBLE_EQ(+h.ShotX, 1000.0);
        EXPECT_DOUBLE_EQ(+h.ReceiverX, c.receiverX);
        EXPECT_DOUBLE_EQ(+h.ReceiverY, c.note ? 2000.0 : 0.0);
        EXPECT_DOUBLE_EQ(+h.CMPX, c.cmpX);
        EXPECT_DOUBLE_EQ(+h.CMPY, c.note ? 2000.0 : 1000.0);
        EXPECT_EQ(reportHas("no trace holds receiver (group) coordinates"), c.note);
    }
}

TEST_F(SegyReaderTest, ATraceHeaderRunningPastTheEndEndsTheFileBeforeIt)
{
    // Traces 1 and 2 state the file header's 4 samples, trace 3 states 500, which runs past
    // the end; the length fits neither count (250 bytes follow trace 3 when it has 4 samples).
    SegyFile f(true);
    f.binaryHeader(1000, 4, 5);
    for (int t = 1; t <= 3; ++t) {
        f.trace();
        f.i16(115, t == 3 ? 500 : 4);
        f.ieee({static_cast<float>(t), 2, 3, 4});
    }
    f.raw(std::vector<std::uint8_t>(250, 0));
    writeInput("END.SGY", f.bytes());
    EXPECT_FALSE(convert(SegyCode, {"END.SGY"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during checking traceheader values - " + dir.file("END.SGY") +
                                                    ": file header 4, trace headers 500 samples per trace from trace 3 "
                                                    "on - the file ends after trace 2"}));
    const auto traces = readOutput(std::filesystem::path(ImportDataFilePath).filename().string());
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].samples, (std::vector<float>{2, 2, 3, 4}));
    EXPECT_TRUE(reportHas("the file ends after trace 2"));
}
