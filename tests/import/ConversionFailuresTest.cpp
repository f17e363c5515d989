// Runs over several recordings in which one input is refused or a write fails: finished
// outputs stay, an output that combines files is committed as of its last complete input, an
// older output pair of the same name stays byte-identical, and nothing half written is left.
// Also: the run's line counter after a split, and float samples going into 16-bit outputs.

#include "ReaderTestSupport.h"

#include "import/ConversionRun.h"
#include "platform/SystemWrites.h"
#include "support/FileSizeLimit.h"
#include "support/WorkFileNames.h"

#include <sys/resource.h>

#include <bit>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace {

constexpr int SegyCode = 20;

void putBE16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// A big-endian SEG-Y file of IEEE floats (code 5 unless told): sample k of trace t is
// base + 10 t + k.
std::vector<std::uint8_t> SegyRecording(int traces, int samples, float base, int code = 5)
{
    std::vector<std::uint8_t> b(3600, 0);
    std::fill(b.begin(), b.begin() + 3200, 0x40);
    putBE16(b, 3216, 1000);
    putBE16(b, 3220, static_cast<std::uint16_t>(samples));
    putBE16(b, 3224, static_cast<std::uint16_t>(code));
    for (int t = 1; t <= traces; ++t) {
        const std::size_t at = b.size();
        b.resize(at + 240, 0);
        putBE16(b, at + 114, static_cast<std::uint16_t>(samples));
        for (int k = 1; k <= samples; ++k) {
            const auto v = std::bit_cast<std::uint32_t>(base + 10.0f * static_cast<float>(t) + static_cast<float>(k));
            for (int s = 3; s >= 0; --s) b.push_back(static_cast<std::uint8_t>(v >> (8 * s)));
        }
    }
    return b;
}

std::vector<float> ExpectedTrace(int t, int samples, float base)
{
    std::vector<float> v;
    for (int k = 1; k <= samples; ++k) v.push_back(base + 10.0f * static_cast<float>(t) + static_cast<float>(k));
    return v;
}

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

} // namespace

class ConversionFailuresTest : public ReaderConversionTest {
protected:
    static constexpr int Samples = 16;

    void SetUp() override
    {
        ReaderConversionTest::SetUp();
        TimeDimension = "ms";
        SwapBytes = true;
        TimeIncrement = 0.0f;
        MeanderingChecked = false;
        TracesPer2DLine = 3;
    }
    // Names of the test folder that only a half-done write leaves.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            for (const char* part : {".partial", ".~new", ".~old", ".tmp"})
                if (n.find(part) != std::string::npos) names.push_back(n);
        }
        return names;
    }
    // Checks an output's traces: the traces of the recordings (traces, base) one after the other.
    void expectOutput(const std::string& name, const std::vector<std::pair<int, float>>& parts)
    {
        SCOPED_TRACE(name);
        const auto traces = readOutput(name);
        std::size_t i = 0;
        int wrong = 0;
        for (const auto& [count, base] : parts)
            for (int t = 1; t <= count; ++t, ++i)
                if (i < traces.size()) wrong += Mismatches(traces[i].samples, ExpectedTrace(t, Samples, base));
        EXPECT_EQ(traces.size(), i);
        EXPECT_EQ(wrong, 0);
    }
    std::int64_t recordSize() const { return TraceRecordSizeFor(SampleFormat, Samples); }
};

TEST_F(ConversionFailuresTest, ARefusedInputKeepsTheOutputsOfTheOthers)
{
    writeInput("PROFILEA.SGY", SegyRecording(3, Samples, 1000.0f));
    writeInput("PROFILEB.SGY", SegyRecording(3, Samples, 2000.0f, 16)); // a sample code without decoding
    writeInput("PROFILEC.SGY", SegyRecording(2, Samples, 3000.0f));
    const std::string refusal = "not converted: " + dir.file("PROFILEB.SGY") + " - data sample format code 16 is not supported";
    struct Case {
        const char* sequence;
        bool combines;
    } cases[] = {{"combine lines/shots", true}, {"3D-file equidistant", true}, {"parallel lines", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        Dialogs().reset();
        for (const char* name : {"PROFILEA.DAT", "PROFILEA.PAR", "PROFILEC.DAT", "PROFILEC.PAR"}) fs::remove(dir.file(name));
        ConversionSequence = c.sequence;
        EXPECT_TRUE(convert(SegyCode, {"PROFILEA.SGY", "PROFILEB.SGY", "PROFILEC.SGY"})) << "a refused file is reported as a failure";
        EXPECT_EQ(messages(), (std::vector<std::string>{"error during checking fileheader values - " +
                                                        dir.file("PROFILEB.SGY") +
                                                        ": data sample format code 16 is not supported"}));
        EXPECT_TRUE(reportHas(refusal));
        if (c.combines) {
            expectOutput("PROFILEA.DAT", {{3, 1000.0f}, {2, 3000.0f}});
            EXPECT_FALSE(exists("PROFILEC.DAT"));
        } else {
            expectOutput("PROFILEA.DAT", {{3, 1000.0f}});
            expectOutput("PROFILEC.DAT", {{2, 3000.0f}});
        }
        EXPECT_FALSE(exists("PROFILEB.DAT"));
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(ConversionFailuresTest, AWriteFailureCommitsTheCombinedOutputAsOfItsLastCompleteInput)
{
    // Files 1 and 2 fit under the limit, file 3 does not.
    const std::int64_t limit = std::max<std::int64_t>(7 * recordSize(), ParameterRecordSize + 512);
    const int bigTraces = static_cast<int>(limit / recordSize()) + 4;
    writeInput("PROFILEA.SGY", SegyRecording(3, Samples, 1000.0f));
    writeInput("PROFILEB.SGY", SegyRecording(3, Samples, 2000.0f));
    writeInput("PROFILEC.SGY", SegyRecording(bigTraces, Samples, 3000.0f));
    ConversionSequence = "combine lines/shots";
    bool failed = false;
    {
        FileSizeLimit small(static_cast<std::uint64_t>(limit));
        failed = convert(SegyCode, {"PROFILEA.SGY", "PROFILEB.SGY", "PROFILEC.SGY"});
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(messages().empty());
    EXPECT_TRUE(SlotFileName[1].empty()) << "nothing is shown after a failed run";
    expectOutput("PROFILEA.DAT", {{3, 1000.0f}, {3, 2000.0f}});
    EXPECT_EQ(NumberOfTraces, 6);
    EXPECT_TRUE(reportHas("the outputfile " + dir.file("PROFILEA.DAT") + " holds the traces of the first 2 files"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ConversionFailuresTest, AWriteFailureInALineSequenceKeepsTheFinishedLinesAndAnOlderPair)
{
    const std::int64_t limit = std::max<std::int64_t>(7 * recordSize(), ParameterRecordSize + 512);
    const int bigTraces = static_cast<int>(limit / recordSize()) + 4;
    writeInput("PROFILEA.SGY", SegyRecording(3, Samples, 1000.0f));
    writeInput("PROFILEB.SGY", SegyRecording(3, Samples, 2000.0f));
    writeInput("PROFILEC.SGY", SegyRecording(bigTraces, Samples, 3000.0f));
    writeInput("PROFILEC.DAT", std::vector<std::uint8_t>(1000, 7));
    writeInput("PROFILEC.PAR", std::vector<std::uint8_t>(ParameterRecordSize, 9));
    const auto oldData = Bytes(dir.file("PROFILEC.DAT"));
    const auto oldHeader = Bytes(dir.file("PROFILEC.PAR"));
    ConversionSequence = "parallel lines";
    bool failed = false;
    {
        FileSizeLimit small(static_cast<std::uint64_t>(limit));
        failed = convert(SegyCode, {"PROFILEA.SGY", "PROFILEB.SGY", "PROFILEC.SGY"});
    }
    EXPECT_TRUE(failed);
    expectOutput("PROFILEA.DAT", {{3, 1000.0f}});
    expectOutput("PROFILEB.DAT", {{3, 2000.0f}});
    EXPECT_EQ(Bytes(dir.file("PROFILEC.DAT")), oldData);
    EXPECT_EQ(Bytes(dir.file("PROFILEC.PAR")), oldHeader);
    EXPECT_EQ(SlotFileName[1], dir.file("PROFILEB.DAT")) << "the last finished line stays shown, nothing else";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ConversionFailuresTest, AnOutputPairIsReplacedWholeOrNotAtAll)
{
    // A conversion over an existing pair: the data file is written first (2 records), then the
    // headers (MESSROH.PAR and the output's, 3568 bytes each). Each limit fails another step.
    writeInput("PROFILEA.SGY", SegyRecording(2, Samples, 1000.0f));
    const std::int64_t data = 2 * recordSize();
    ASSERT_LT(data + 100, static_cast<std::int64_t>(ParameterRecordSize));
    struct Case {
        const char* what;
        std::int64_t limit;      // 0: no limit
        bool headerWorkIsFolder; // the header's work name cannot be replaced
    } cases[] = {
        {"the data fails", recordSize() + recordSize() / 2, false},
        {"the data is complete, the headers fail", data + 100, false},
        {"the header cannot take its work name", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        writeInput("PROFILEA.DAT", std::vector<std::uint8_t>(700, 7));
        writeInput("PROFILEA.PAR", std::vector<std::uint8_t>(ParameterRecordSize, 9));
        const auto oldData = Bytes(dir.file("PROFILEA.DAT"));
        const auto oldHeader = Bytes(dir.file("PROFILEA.PAR"));
        // The conversion's own header name taken beforehand by a folder.
        const std::string headerWork = dir.file("PROFILEA.~new-HEADWORK.PAR");
        if (c.headerWorkIsFolder) {
            FixedWorkNameTail = "HEADWORK";
            fs::create_directories(headerWork + "/x");
        }
        bool failed = false;
        {
            std::unique_ptr<FileSizeLimit> small;
            if (c.limit > 0) small = std::make_unique<FileSizeLimit>(static_cast<std::uint64_t>(c.limit));
            failed = convert(SegyCode, {"PROFILEA.SGY"});
        }
        FixedWorkNameTail.clear();
        fs::remove_all(headerWork);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(messages().empty());
        EXPECT_EQ(Bytes(dir.file("PROFILEA.DAT")), oldData);
        EXPECT_EQ(Bytes(dir.file("PROFILEA.PAR")), oldHeader);
        EXPECT_TRUE(SlotFileName[1].empty());
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    // Without a failure the new pair replaces the old one.
    Dialogs().reset();
    EXPECT_FALSE(convert(SegyCode, {"PROFILEA.SGY"}));
    expectOutput("PROFILEA.DAT", {{2, 1000.0f}});
}

TEST_F(ConversionFailuresTest, WithoutHardLinksAnOutputPairIsReplacedOrKept)
{
    // On exFAT or FAT (link refused with EPERM) a second conversion replaces the first one's
    // pair; a failure at any rename of it leaves the older pair byte for byte and nothing
    // half written.
    writeInput("PROFILEA.SGY", SegyRecording(2, Samples, 1000.0f));
    ResetWriteFailures();
    InjectedWriteFailures.FailLink = true;
    ASSERT_FALSE(convert(SegyCode, {"PROFILEA.SGY"})) << ::testing::PrintToString(messages());
    const std::int64_t renames = SystemWriteCalls.Renames;
    ASSERT_FALSE(convert(SegyCode, {"PROFILEA.SGY"})) << ::testing::PrintToString(messages());
    ResetWriteFailures();
    expectOutput("PROFILEA.DAT", {{2, 1000.0f}});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    writeInput("PROFILEA.SGY", SegyRecording(3, Samples, 2000.0f));
    for (std::int64_t n = 0; n < renames; ++n) {
        SCOPED_TRACE("rename " + std::to_string(n + 1));
        writeInput("PROFILEA.DAT", std::vector<std::uint8_t>(700, 7));
        writeInput("PROFILEA.PAR", std::vector<std::uint8_t>(ParameterRecordSize, 9));
        const auto oldData = Bytes(dir.file("PROFILEA.DAT"));
        const auto oldHeader = Bytes(dir.file("PROFILEA.PAR"));
        Dialogs().reset();
        InjectedWriteFailures.FailLink = true;
        InjectedWriteFailures.RenamesBeforeFailure = static_cast<int>(n);
        const bool failed = convert(SegyCode, {"PROFILEA.SGY"});
        ResetWriteFailures();
        if (failed) {
            EXPECT_EQ(Bytes(dir.file("PROFILEA.DAT")), oldData);
            EXPECT_EQ(Bytes(dir.file("PROFILEA.PAR")), oldHeader);
        } else {
            expectOutput("PROFILEA.DAT", {{3, 2000.0f}});
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(ConversionFailuresTest, AFailedFlushOrRenameOfTheHeaderNamesTheHeaderAndTheReason)
{
    // Every flush and rename of a conversion over an existing pair fails in turn: the message
    // of a failed output names the file whose step failed (the header for the header's own
    // flush and rename) and the system's reason.
    writeInput("PROFILEA.SGY", SegyRecording(2, Samples, 1000.0f));
    Dialogs().reset();
    ResetWriteFailures();
    ASSERT_FALSE(convert(SegyCode, {"PROFILEA.SGY"}));
    const std::int64_t fsyncs = SystemWriteCalls.Fsyncs, renames = SystemWriteCalls.Renames;
    bool headerNamed = false;
    for (int kind = 0; kind < 2; ++kind) {
        for (std::int64_t n = 0; n < (kind == 0 ? fsyncs : renames); ++n) {
            SCOPED_TRACE((kind == 0 ? "fsync " : "rename ") + std::to_string(n + 1));
            Dialogs().reset();
            ResetWriteFailures();
            if (kind == 0) InjectedWriteFailures.FsyncsBeforeFailure = static_cast<int>(n);
            else InjectedWriteFailures.RenamesBeforeFailure = static_cast<int>(n);
            const bool failed = convert(SegyCode, {"PROFILEA.SGY"});
            ResetWriteFailures();
            if (!failed) continue;
            for (const std::string& m : messages()) {
                if (m.rfind("error during writing outputdata file ", 0) != 0) continue;
                EXPECT_NE(m.find("Input/output error"), std::string::npos) << m;
                const std::string step = kind == 0 ? "flushing " : "renaming ";
                if (m.find(step + dir.file("PROFILEA")) != std::string::npos && m.find(".PAR") != std::string::npos &&
                    m.find(step) < m.find(".PAR"))
                    headerNamed = true;
            }
        }
    }
    EXPECT_TRUE(headerNamed);
}

TEST_F(ConversionFailuresTest, AFailedCloseOfTheDataWorkFileFailsTheOutput)
{
    // The close of the data work file reports a delayed write error (as a network file system
    // may): the output is not taken, an older pair of its name stays, the failure is named.
    writeInput("PROFILEA.SGY", SegyRecording(2, Samples, 1000.0f));
    writeInput("PROFILEA.DAT", std::vector<std::uint8_t>(700, 7));
    writeInput("PROFILEA.PAR", std::vector<std::uint8_t>(ParameterRecordSize, 9));
    const auto oldData = Bytes(dir.file("PROFILEA.DAT"));
    const auto oldHeader = Bytes(dir.file("PROFILEA.PAR"));
    Dialogs().reset();
    FixedWorkNameTail = "DATAWORK"; // the name the conversion writes its data under
    InjectedWriteFailures.ClosesBeforeFailure = 0;
    const bool failed = convert(SegyCode, {"PROFILEA.SGY"});
    ResetWriteFailures();
    FixedWorkNameTail.clear();
    EXPECT_TRUE(failed);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0], "error during writing " + dir.file("PROFILEA.~new-DATAWORK.DAT") + ": Input/output error");
    EXPECT_EQ(Bytes(dir.file("PROFILEA.DAT")), oldData);
    EXPECT_EQ(Bytes(dir.file("PROFILEA.PAR")), oldHeader);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ConversionFailuresTest, AReportThatCannotTakeItsPlaceFailsTheRun)
{
    // IMPORT.REP is a folder that the finished report cannot replace: the outputs are written,
    // the run fails with the rename named, and no work file of the report stays.
    writeInput("PROFILEA.SGY", SegyRecording(2, Samples, 1000.0f));
    fs::create_directories(dir.file("IMPORT.REP") + "/kept");
    Dialogs().reset();
    EXPECT_TRUE(convert(SegyCode, {"PROFILEA.SGY"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(WithoutWorkNameTails(messages()[0]).rfind("error during renaming " + dir.file("IMPORT.REP") + ".~new to " + dir.file("IMPORT.REP") +
                                      ": ",
                                  0),
              0u)
        << messages()[0];
    EXPECT_TRUE(fs::exists(dir.file("IMPORT.REP/kept")));
    expectOutput("PROFILEA.DAT", {{2, 1000.0f}});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ConversionFailuresTest, EachFileStartsFromTheRunsLineCounterAfterASplit)
{
    // "inline lines" counts the lines on; a split of the first file (profile 11 for its second
    // part) does not move the second file's number.
    writeInput("PROFILEA.SGY", SegyRecording(3, Samples, 1000.0f));
    writeInput("PROFILEB.SGY", SegyRecording(2, Samples, 2000.0f));
    ConversionSequence = "inline lines";
    FileNameSpecification = "automatic name";
    MaxTracesPerFile = 2;
    ProfileNumber = 1;
    std::vector<int> profiles;
    ASSERT_FALSE(convert(SegyCode, {"PROFILEA.SGY", "PROFILEB.SGY"})) << testing::PrintToString(messages());
    for (const std::string& name : filesEndingIn(".PAR")) {
        if (name == "MESSROH.PAR") continue;
        ParameterFilePath = dir.file(name);
        ReadParameterFile(1, 0, 0);
        profiles.push_back(ProfileNumber);
    }
    std::sort(profiles.begin(), profiles.end());
    EXPECT_EQ(profiles, (std::vector<int>{1, 2, 11})) << "the second file continued from the split: 1, 11, 12";
}

TEST_F(ConversionFailuresTest, FloatSamplesRoundedIntoSixteenBitsAreSaidOnce)
{
    struct Case {
        const char* what;
        std::vector<float> values;
        bool notice;
    } cases[] = {
        {"fractions below 3276", {3.21f, 0.5f}, true},
        {"whole numbers", {3.0f, -12.0f}, false},
        {"fractions of large amplitudes", {4000.25f, 10.5f}, false},
        {"clipped", {40000.0f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().reset();
        std::vector<std::uint8_t> b = SegyRecording(0, 2, 0.0f);
        for (int t = 0; t < 3; ++t) {
            const std::size_t at = b.size();
            b.resize(at + 240, 0);
            putBE16(b, at + 114, 2);
            for (float v : c.values) {
                const auto u = std::bit_cast<std::uint32_t>(v);
                for (int s = 3; s >= 0; --s) b.push_back(static_cast<std::uint8_t>(u >> (8 * s)));
            }
        }
        writeInput("PROFILEF.SGY", b);
        SampleFormat = 2; // "new 16 bit integer"
        EXPECT_FALSE(convert(SegyCode, {"PROFILEF.SGY"}));
        const std::vector<std::string> m = messages();
        ASSERT_EQ(m.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_NE(m[0].find("new 32 bit floating point"), std::string::npos) << m[0];
            EXPECT_NE(m[0].find("scaling:"), std::string::npos) << m[0];
            EXPECT_TRUE(reportHas(m[0]));
        }
    }
}

TEST(SixteenBitScan, BlocksTellTheLargestMagnitudeAndAnyFractionAsEachSampleDoes)
{
    // Traces of a length no vector width divides, with one fraction, a NaN, an infinity or a
    // huge value at every position in turn (in the vector body and in the tail), against a scan
    // of each value on its own: NaNs count as nothing, magnitudes of 2^23 and more are whole.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int n = 37;
    for (const float odd : {0.5f, -1234.75f, nan, inf, -inf, 1e30f, 8388607.5f, -32761.0f})
        for (int at = 0; at < n; ++at) {
            std::vector<float> v(n);
            for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>((k * 37) % 200 - 100);
            v[static_cast<std::size_t>(at)] = odd;
            float expectedLargest = 0.0f;
            bool expectedFraction = false;
            for (const float x : v) {
                if (std::isnan(x)) continue;
                const float m = std::fabs(x);
                expectedLargest = std::max(expectedLargest, m);
                expectedFraction = expectedFraction || (m < 8388608.0f && m != std::floor(m));
            }
            float largest = -1.0f;
            bool fraction = !expectedFraction;
            conversion::ScanSixteenBitSamples(v.data(), n, largest, fraction);
            EXPECT_EQ(largest, expectedLargest) << odd << " at " << at;
            EXPECT_EQ(fraction, expectedFraction) << odd << " at " << at;
        }
}

TEST_F(ConversionFailuresTest, ThreeDimensionalDataReportEveryCombinedFile)
{
    // With data type 3 the files of one output are reported one by one: files 1 and 2 when
    // they are done, file 3 with the finished output.
    for (const char* name : {"PROFILEA.SGY", "PROFILEB.SGY", "PROFILEC.SGY"})
        writeInput(name, SegyRecording(2, Samples, 1000.0f));
    ConversionSequence = "3D-file equidistant";
    for (int type : {3, 1}) {
        SCOPED_TRACE(type);
        DataType = type;
        EXPECT_FALSE(convert(SegyCode, {"PROFILEA.SGY", "PROFILEB.SGY", "PROFILEC.SGY"}));
        std::vector<std::string> blocks;
        for (const std::string& line : reportLines())
            if (line.find("conversion:") != std::string::npos) blocks.push_back(line);
        EXPECT_EQ(blocks, type == 3 ? (std::vector<std::string>{"1.conversion:", "2.conversion:", "3.conversion:"})
                                    : (std::vector<std::string>{"3.conversion:"}));
    }
}


TEST_F(ConversionFailuresTest, AScalingOf0IsRefusedWhereTheReaderMultipliesTheSamplesByIt)
{
    // The factor of "scaling:" is 0. Readers that multiply their samples by it refuse the run
    // before anything is written (every sample would be 0); readers that take their samples as
    // stored convert as with the factor 1.
    struct Case {
        int code;
        std::vector<std::string> samples; // the recording, its side files after it
        bool applies;
    };
    const Case cases[] = {
        {21, {"seg2/20180307_031245000.0.seg2"}, true},
        {20, {"segy/small.sgy"}, true},
        {5, {"dt1/XLINE00.DT1", "dt1/XLINE00.HD"}, false},
        {8, {"rd3/ten_col.rd3", "rd3/ten_col.rad"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples.front());
        std::vector<fs::path> earlier;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.is_regular_file()) earlier.push_back(entry.path());
        for (const fs::path& file : earlier) fs::remove(file);
        for (const std::string& sample : c.samples) copySample(sample, fs::path(sample).filename().string());
        const std::string input = fs::path(c.samples.front()).filename().string();
        Dialogs().reset();
        ImportAmplitudeFactor = 0.0f;
        const bool failed = convert(c.code, {input});
        if (c.applies) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(messages(), std::vector<std::string>{"the factor 0 in \"scaling:\" would make every sample of "
                                                           "the " +
                                                           ImportInputFormat +
                                                           " recording 0 - enter the factor the samples are multiplied "
                                                           "by (1 keeps them as recorded)"});
            EXPECT_TRUE(filesEndingIn(".DAT").empty());
            EXPECT_TRUE(filesEndingIn(".PAR").empty());
            EXPECT_FALSE(exists("IMPORT.REP"));
            continue;
        }
        EXPECT_FALSE(failed) << testing::PrintToString(messages());
        ASSERT_EQ(filesEndingIn(".DAT").size(), 1u);
        const std::string output = filesEndingIn(".DAT").front();
        const auto withZero = readOutput(output);
        fs::remove(dir.file(output));
        fs::remove(DataFilePairRule(dir.file(output)));
        ImportAmplitudeFactor = 1.0f;
        EXPECT_FALSE(convert(c.code, {input}));
        const auto withOne = readOutput(filesEndingIn(".DAT").front());
        ASSERT_EQ(withZero.size(), withOne.size());
        ASSERT_FALSE(withOne.empty());
        bool nonZero = false;
        for (std::size_t t = 0; t < withOne.size(); ++t) {
            EXPECT_EQ(withZero[t].samples, withOne[t].samples) << t;
            for (float v : withOne[t].samples) nonZero = nonZero || v != 0.0f;
        }
        EXPECT_TRUE(nonZero);
    }
}
