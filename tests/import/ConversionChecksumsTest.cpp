// Whole conversions of made-up recordings of the common sample codings, each compared with the
// SHA-256 of the data file that the conversion wrote before its sample decoding was rewritten
// for speed: the faster decoding must write the same bytes. The inputs are filled with words
// from a fixed generator with zeros, infinities, NaNs, the largest and smallest values of each
// coding mixed in, so that every branch of a decoder meets them.

#include "ReaderTestSupport.h"

#include "import/ImportState.h"
#include "base/FileNames.h"

#include <QCryptographicHash>

#include <algorithm>
#include <set>


namespace {

constexpr int FreeFloatCode = 42;
constexpr int FreeShortCode = 23;
constexpr int FreeLongCode = 25;
constexpr int SegyCode = 20;
constexpr int RamacCode = 8;

constexpr int Traces = 9;
constexpr int Samples = 203; // not a multiple of any vector width

// Words that every decoder must pass through: zeros of both signs, infinities, NaNs, the
// extreme IEEE and IBM values, integer limits.
constexpr std::uint32_t SpecialWords[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                          0x7FA00000u, 0x00000001u, 0x807FFFFFu, 0x7F7FFFFFu, 0x40FFFFFFu,
                                          0xC1100000u, 0x3C100000u, 0x7FFFFFFFu, 0x00FFFFFFu, 0x60000001u,
                                          0x1FFFFFFFu, 0xFFFFFFFFu, 0x00007FFFu, 0x80008000u, 0x3F800000u};

// count bytes from a linear congruential generator, every 7th word a special one, each word
// stored most significant byte first when bigEndian.
std::vector<std::uint8_t> Words(std::size_t count, std::uint32_t seed, bool bigEndian)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    std::uint32_t state = seed;
    for (std::size_t w = 0; bytes.size() < count; ++w) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t word = w % 7 == 3 ? SpecialWords[(w / 7) % std::size(SpecialWords)] : state ^ (state >> 11);
        for (int b = 0; b < 4 && bytes.size() < count; ++b)
            bytes.push_back(static_cast<std::uint8_t>(word >> (bigEndian ? 24 - 8 * b : 8 * b)));
    }
    return bytes;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A FREE recording: a file header, then traces of a trace header and samples of valueBytes.
std::vector<std::uint8_t> FreeRecording(int valueBytes, std::uint32_t seed, bool bigEndian, int traces = Traces)
{
    std::vector<std::uint8_t> bytes = Words(100, seed, bigEndian);
    for (int t = 0; t < traces; ++t) {
        Append(bytes, Words(20, seed + 100 + static_cast<std::uint32_t>(t), bigEndian));
        Append(bytes, Words(std::size_t(Samples) * static_cast<std::size_t>(valueBytes), seed + static_cast<std::uint32_t>(t),
                            bigEndian));
    }
    return bytes;
}

// A big-endian SEG-Y file with file headers (interval 250 µs, the samples and the code) and
// traces whose headers state the sample count.
std::vector<std::uint8_t> SegyRecording(int code, int sampleBytes, std::uint32_t seed, int traces = Traces)
{
    std::vector<std::uint8_t> bytes(3600, 0x40);
    std::fill(bytes.begin() + 3200, bytes.end(), 0);
    PutBE(bytes, 3216, std::uint16_t{250});
    PutBE(bytes, 3220, static_cast<std::uint16_t>(Samples));
    PutBE(bytes, 3224, static_cast<std::uint16_t>(code));
    for (int t = 0; t < traces; ++t) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 240, 0);
        PutBE(bytes, at + 8, static_cast<std::int32_t>(t + 1));
        PutBE(bytes, at + 36, static_cast<std::int32_t>(100 * t));
        PutBE(bytes, at + 114, static_cast<std::uint16_t>(Samples));
        PutBE(bytes, at + 116, std::uint16_t{250});
        Append(bytes,
               Words(std::size_t(Samples) * static_cast<std::size_t>(sampleBytes), seed + static_cast<std::uint32_t>(t), true));
    }
    return bytes;
}

std::string Sha256(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Free: FREE recording; Segy: SEG-Y file; SegyUsualIbm: SEG-Y IBM floats of the magnitudes of
// real recordings (exponents 39..96, about 1e-30 .. 1e30) but for one larger value in trace 5;
// Ramac: RAMAC recording with its ".RAD" header.
enum class Layout { Free, Segy, SegyUsualIbm, Ramac };

struct ChecksumCase {
    const char* name;   // of the test
    Layout layout;
    int code;           // import format code
    int valueBytes;     // bytes of a stored sample
    int sampleCode;     // SEG-Y sample format code
    bool swap;          // "swap bytes"
    bool ibm;           // "IBM"
    int outputFormat;   // SampleFormat of the output
    const char* sha256; // of the data file written before the rewrite
};

const ChecksumCase Cases[] = {
    {"Free32BitFloatAsStored", Layout::Free, FreeFloatCode, 4, 0, false, false, 3,
     "5962d956112f80a4a5ed184e1a0eacb89f1fadd7aba623864b8faec78ff9972b"},
    {"Free32BitFloatSwappedIeeeHalved", Layout::Free, FreeFloatCode, 4, 0, true, false, 3,
     "0dacd58e0e8dee70d69438b76beb759f973b11129f0dc7d19b366e6f4093790f"},
    {"Free32BitFloatSwappedIbm", Layout::Free, FreeFloatCode, 4, 0, true, true, 3,
     "c19497fca9cbd05af37e17b5f8f8fc73ad7bd440a0469a04451ff6cdf12c6cf4"},
    {"Free16BitSwapped", Layout::Free, FreeShortCode, 2, 0, true, false, 3,
     "cdd429aec5947243e4ceec602ec65a8468d252794fbdbe750674ea7f9c1b914c"},
    {"Free16BitAsStored", Layout::Free, FreeShortCode, 2, 0, false, false, 3,
     "bbde69c94f4db15807413c120c19d07867331234c0fe006ba5f8212c0baf0ee5"},
    {"Free32BitIntegerSwapped", Layout::Free, FreeLongCode, 4, 0, true, false, 3,
     "8c37fa58e9bc9d55212b4584eef45a1258afc32d4e5be4347e6794195e3d450e"},
    {"SegyIbmBigEndian", Layout::Segy, SegyCode, 4, 1, true, true, 3,
     "73959d0de730a0b9bdbedf7eed9c3724821a966bd6034d1a7ac6223962ae34e7"},
    {"SegyIbmUsualMagnitudes", Layout::SegyUsualIbm, SegyCode, 4, 1, true, true, 3,
     "eb8c7c38bce99217e499b6ad8b320a295bd6d881c315317446ff231661388da3"},
    {"SegyIeeeBigEndian", Layout::Segy, SegyCode, 4, 5, true, true, 3,
     "c336b7dde8a4c6523a835a9d0d907c17de2d28dc3fca5909f42ed15b437c7cea"},
    {"SegyCodeOneWithoutIbmIsIeeeHalved", Layout::Segy, SegyCode, 4, 1, true, false, 3,
     "c365d235b05b8851b207e5fa0d817524ff8f8fa37050b53f902854fb72f585d8"},
    {"Segy16BitBigEndian", Layout::Segy, SegyCode, 2, 3, true, true, 3,
     "d2e74819635e93c52abfe96d91750922679288d097f720313c972d81bd631ca1"},
    {"Segy16BitInto16BitOutput", Layout::Segy, SegyCode, 2, 3, true, true, 2,
     "5d9c8969f8277721c1a8d26d86283724d7a30f357590a9ee86078c7d1e4752ba"},
    {"Segy32BitIntegerBigEndian", Layout::Segy, SegyCode, 4, 2, true, true, 3,
     "7ce371c0710f518e256a88466098427ff07fb3ba246a548c8aaf25ecc9617a11"},
    {"Free32BitFloatInto16BitOutput", Layout::Free, FreeFloatCode, 4, 0, false, false, 2,
     "8220142dfcbb80f91a49ebf3b8d4987ea55d9907f66b58c9906e56eb1a7f0a3e"},
    {"SegyIeeeInto16BitOutput", Layout::Segy, SegyCode, 4, 5, true, true, 2,
     "05afa96865efac44ddc466cbdaf86ef7aa6e12e93010662049f1bded480c7b7a"},
    {"SegySignedBytes", Layout::Segy, SegyCode, 1, 8, true, true, 3,
     "0b5391ac989bd66597a8e72bed4b995af53a25da8f06467b5aa8e38154e179c9"},
    {"Ramac16Bit", Layout::Ramac, RamacCode, 2, 0, false, false, 2,
     "357387da5de54f7309acbeca4abeaa6c395469b2fbbdc527fc65f46c598f7dc1"},
};

// The case's name in the test output.
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class ConversionChecksums : public ReaderConversionTest, public ::testing::WithParamInterface<ChecksumCase> {};

TEST_P(ConversionChecksums, DataFileIsThatOfTheConversionBeforeTheFasterDecoding)
{
    const ChecksumCase& c = GetParam();
    std::uint32_t seed = 2166136261u; // the case's own inputs: a hash of its name
    for (const char* p = c.name; *p; ++p) seed = (seed ^ static_cast<std::uint8_t>(*p)) * 16777619u;
    std::string input;
    switch (c.layout) {
    case Layout::Free:
        input = "LINE.DAT";
        writeInput(input, FreeRecording(c.valueBytes, seed, c.swap));
        FileHeaderSize = 100;
        TraceHeaderSize = 20;
        SamplesPerTrace = Samples;
        break;
    case Layout::Segy:
    case Layout::SegyUsualIbm: {
        input = "LINE.SGY";
        std::vector<std::uint8_t> bytes = SegyRecording(c.sampleCode, c.valueBytes, seed);
        if (c.layout == Layout::SegyUsualIbm) {
            for (int t = 0; t < Traces; ++t)
                for (int k = 0; k < Samples; ++k) {
                    std::uint8_t& top = bytes[3600 + std::size_t(t) * (240 + 4 * Samples) + 240 + 4 * std::size_t(k)];
                    top = static_cast<std::uint8_t>((top & 0x80) | (39 + (top & 0x7F) % 58));
                    if (t == 4 && k == 100) top = 0x7A;
                }
        }
        writeInput(input, bytes);
        TimeDimension = "ms";
        TimeIncrement = 0.0f;
        break;
    }
    case Layout::Ramac: {
        input = "LINE.RD3";
        std::vector<std::uint8_t> bytes;
        for (int t = 0; t < Traces; ++t) Append(bytes, Words(2 * Samples, seed + static_cast<std::uint32_t>(t), false));
        writeInput(input, bytes);
        const std::string rad = "SAMPLES:" + std::to_string(Samples) + "\r\nFREQUENCY:1000\r\n";
        writeInput("LINE.RAD", std::vector<std::uint8_t>(rad.begin(), rad.end()));
        break;
    }
    }
    SwapBytes = c.swap;
    IEEEBooleanChecked = c.ibm;
    IEEEBooleanSetByUser = true; // the coding the box names, whatever the samples suggest
    SampleFormat = c.outputFormat;
    ASSERT_FALSE(convert(c.code, {input})) << testing::PrintToString(messages());
    EXPECT_EQ(Sha256(ImportDataFilePath), c.sha256);
    EXPECT_EQ(readOutput(std::filesystem::path(ImportDataFilePath).filename().string()).size(), std::size_t(Traces));
}

INSTANTIATE_TEST_SUITE_P(Codings, ConversionChecksums, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ChecksumCase>& info) { return std::string(info.param.name); });

// Conversions of files of several megabytes, so that reading, decoding and writing go through
// many blocks of the input and the output: a FREE recording, SEG-Y IBM and IEEE files, two
// SEG-Y files combined into one output, and a SEG-Y file split into outputs of at most 1500
// traces. Every data file written is compared with the SHA-256 of the one written before the
// conversion read and wrote beside its decoding.
struct LargeCase {
    const char* name;
    Layout layout;
    int sampleCode;                   // SEG-Y sample format code
    bool ibm;
    int files;                        // inputs (combined into one output)
    int maxTracesPerFile;             // 0: no split
    std::vector<std::string> sha256s; // of the outputs, in the order of their names
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeConversionChecksums : public ReaderConversionTest, public ::testing::WithParamInterface<LargeCase> {};

const LargeCase LargeCases[] = {
    {"Free", Layout::Free, 0, false, 1, 0,
     {"BIG0____.DAT 466195098158ce312043ad72a06d020ff232de9c34c46bedc57e124f32fd0bae"}},
    {"SegyIbm", Layout::Segy, 1, true, 1, 0,
     {"BIG0____.DAT 3ac69f8537c763c8c8766769e4fcf4d2cf2ba05888db287caa7cb5811819d3a8"}},
    {"SegyIeee", Layout::Segy, 5, true, 1, 0,
     {"BIG0____.DAT a21a131f82955369d1b001f122ea0e6429ffdf76d433d2ec2a2a6df41cafc686"}},
    {"SegyIeeeCombined", Layout::Segy, 5, true, 2, 0,
     {"BIG0____.DAT 51719ff62fc1d569522c19efe54823abd78772c7a1bb223fd8cd539ada85d5e7"}},
    {"SegyIeeeSplit", Layout::Segy, 5, true, 1, 1500,
     {"BIG0__10.DAT 107c24ef8a5f896b529c8ebc2466c8bc6c9bb37759268175854af3d728ed6a37",
      "BIG0__20.DAT 34dcecaf71ec7431b39b41756ba73dd2f9660f74840ab4393b2864748c7e7e76",
      "BIG0____.DAT 0f5b762cb51c4b0266e7aa8c9fce7cff62b7a2d49873f54b3ed235d787fef003"}},
};

TEST_P(LargeConversionChecksums, DataFilesAreThoseOfTheSerialConversion)
{
    constexpr int LargeTraces = 4001; // 3.3 MB of SEG-Y at 203 samples
    const LargeCase& c = GetParam();
    std::vector<std::string> inputs;
    int code = SegyCode;
    for (int f = 0; f < c.files; ++f) {
        const std::uint32_t seed = 977u * static_cast<std::uint32_t>(f + 1) + static_cast<std::uint32_t>(c.sampleCode);
        if (c.layout == Layout::Free) {
            code = FreeFloatCode;
            inputs.push_back("BIG" + std::to_string(f) + ".DAT");
            writeInput(inputs.back(), FreeRecording(4, seed, false, LargeTraces));
            FileHeaderSize = 100;
            TraceHeaderSize = 20;
            SamplesPerTrace = Samples;
        } else {
            inputs.push_back("BIG" + std::to_string(f) + ".SGY");
            writeInput(inputs.back(), SegyRecording(c.sampleCode, 4, seed, LargeTraces));
            TimeDimension = "ms";
            TimeIncrement = 0.0f;
        }
    }
    if (c.files > 1) ConversionSequence = "combine lines/shots";
    MaxTracesPerFile = c.maxTracesPerFile;
    SwapBytes = c.layout != Layout::Free;
    IEEEBooleanChecked = c.ibm;
    SampleFormat = 3;
    std::set<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) before.insert(e.path().filename().string());
    ASSERT_FALSE(convert(code, inputs)) << testing::PrintToString(messages());
    // The new data files: those whose header file lies beside them.
    std::vector<std::string> sums;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        const std::string header = DataFilePairRule(e.path().string());
        if (!before.count(name) && header != e.path().string() && std::filesystem::exists(header))
            sums.push_back(name + " " + Sha256(e.path().string()));
    }
    std::sort(sums.begin(), sums.end());
    EXPECT_EQ(sums, c.sha256s);
}

INSTANTIATE_TEST_SUITE_P(ManyBlocks, LargeConversionChecksums, ::testing::ValuesIn(LargeCases),
                         [](const ::testing::TestParamInfo<LargeCase>& info) { return std::string(info.param.name); });
