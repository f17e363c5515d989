// The 3D-Radar volume import on volumes made here: the traces of all channels in one file or
// one file per channel, the sample widths, the sample interval of the header text, the
// navigation file (positions, line increment, CorrectOffset.txt), the checks of the header's
// counts against the file, Cancel, a write error and the question before an output is replaced.

#include "ConversionTestSupport.h"
#include "support/WorkFileNames.h"
#include "RadarVolumeFiles.h"

#include "import/RadarVolumeImport.h"

#include <QCryptographicHash>

#include <csignal>
#include <iterator>
#include <sys/resource.h>

namespace {

std::string FileSha256(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace

class RadarVolumeImportTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        ImportInputFormat = "3D-Radar";
        ParameterFilePath = dir.file("MESSROH.PAR");
        ImportAmplitudeFactor = 2.0f;
        CheckExistingFiles = false;
        std::filesystem::create_directories(dir.path() / "ASCII");
    }
    bool import(const Volume& v, const std::string& name = "CUBE1.vol")
    {
        writeInput(name, v.bytes());
        choose({name});
        bool failed = false;
        Import3DRadarVolume(failed);
        return failed;
    }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    // A navigation file: per channel its offsets, then per scan a position line.
    void writeNav(const std::vector<std::pair<double, double>>& channelOffsets, int scans) const
    {
        std::ostringstream nav;
        nav << "<Nav SampleSpacingX=\"0.04\">\r\n";
        for (const auto& [offset, time] : channelOffsets)
            nav << "<Channel TransverseOffset=\"" << offset << "\" RelativeScanTime=\"" << time << "\"/>\r\n";
        for (int s = 1; s <= scans; ++s)
            nav << "<Scan Lat=\"" << 50 + s << "\" Lon=\"" << 10 + s << "\" Velocity=\"" << (s == 1 ? 2.0 : 3.0)
                << "\" Heading=\"90\" DHeading=\"0\"/>\n";
        writeText("CUBE.nav", nav.str());
    }
};

TEST_F(RadarVolumeImportTest, AllChannelsGoIntoOneFileNumberedByEnsemble)
{
    EXPECT_FALSE(import(Volume{})) << testing::PrintToString(messages());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"CUBE1___.DAT"}));
    EXPECT_TRUE(filesContaining(".~new-").empty());
    const auto traces = readOutput("CUBE1___.DAT");
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.117f);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f) << "no navigation file";
    ASSERT_EQ(traces.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const int c = k / 3 + 1, s = k % 3 + 1;
        EXPECT_EQ(int(traces[std::size_t(k)].header.EnsembleNo), c) << k;
        EXPECT_EQ(int(traces[std::size_t(k)].header.TraceNumber), k + 1) << k;
        EXPECT_EQ(int(traces[std::size_t(k)].header.SamplesInTrace), 4) << k;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(traces[std::size_t(k)].samples[std::size_t(i)], 2.0f * Volume::value(c, s, i)) << k << " " << i;
    }
    EXPECT_EQ(SlotFileName[1], dir.file("CUBE1___.DAT"));
    EXPECT_TRUE(reportHas("Report for digital converion on file " + dir.file("IMPORT.REP")));
    EXPECT_TRUE(progress.showsLine("input file: " + dir.file("CUBE1.vol")));
    EXPECT_TRUE(progress.showsLine("output file: " + dir.file("CUBE1___.DAT")));
}

TEST_F(RadarVolumeImportTest, AScalingOf0IsRefusedBeforeAnythingIsWritten)
{
    // Every sample is multiplied by the factor: 0 would give a volume of zeros.
    ImportAmplitudeFactor = 0.0f;
    EXPECT_TRUE(import(Volume{}));
    EXPECT_EQ(messages(), std::vector<std::string>{"the factor 0 in \"scaling:\" would make every sample of the "
                                                   "3D-Radar recording 0 - enter the factor the samples are "
                                                   "multiplied by (1 keeps them as recorded)"});
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
    EXPECT_TRUE(filesEndingIn(".PAR").empty());
    EXPECT_FALSE(exists("IMPORT.REP"));
}

TEST_F(RadarVolumeImportTest, EverySampleWidthButThirtyTwoBitsHoldsTwoValues)
{
    for (const int bits : {32, 64, 16}) {
        SCOPED_TRACE(bits);
        Volume v;
        v.bits = bits;
        EXPECT_FALSE(import(v));
        const auto traces = readOutput("CUBE1___.DAT");
        ASSERT_EQ(traces.size(), 6u);
        EXPECT_EQ(traces[5].samples, (std::vector<float>{4060.0f, 4062.0f, 4064.0f, 4066.0f}));
    }
}

TEST_F(RadarVolumeImportTest, ParallelLinesGiveOneFilePerChannelBesideEachOther)
{
    ConversionSequence = "parallel lines";
    LineIncrement = 0.5f;
    YStart = YEnd = 2.0;
    Volume v;
    v.channels = 3;
    EXPECT_FALSE(import(v)) << testing::PrintToString(messages());
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"CUBE1000.DAT", "CUBE1001.DAT", "CUBE1002.DAT"}));
    for (int c = 1; c <= 3; ++c) {
        SCOPED_TRACE(c);
        const auto traces = readOutput("CUBE100" + std::to_string(c - 1) + ".DAT");
        ASSERT_EQ(traces.size(), 3u);
        EXPECT_FLOAT_EQ(ChannelNumber, float(c));
        EXPECT_DOUBLE_EQ(YStart, 2.0 + 0.5 * (c - 1));
        EXPECT_EQ(int(traces[0].header.EnsembleNo), c);
        EXPECT_EQ(traces[2].samples[3], 2.0f * Volume::value(c, 3, 3));
    }
    EXPECT_EQ(SlotFileName[1], dir.file("CUBE1002.DAT")) << "the last output is shown";
}

TEST_F(RadarVolumeImportTest, TheNavigationFileGivesPositionsSpacingAndChannelOffsets)
{
    writeNav({{0.0, 0.2}, {0.5, 0.4}}, 3);
    for (const int latitudeItem : {0, 1}) {
        SCOPED_TRACE(latitudeItem);
        UTMLatitudeCoordinateIndex = latitudeItem;
        LineIncrement = 7.0f;
        EXPECT_FALSE(import(Volume{})) << testing::PrintToString(messages());
        EXPECT_FLOAT_EQ(LineIncrement, 0.5f);
        const auto traces = readOutput("CUBE1___.DAT");
        EXPECT_FLOAT_EQ(TraceIncrement, 0.04f);
        ASSERT_EQ(traces.size(), 6u);
        // Every channel runs through the scans' positions from the start of the file.
        for (int k = 0; k < 6; ++k) {
            const TraceHeader& t = traces[std::size_t(k)].header;
            const double lat = 50 + k % 3 + 1, lon = 10 + k % 3 + 1;
            EXPECT_EQ(+t.ShotX, latitudeItem == 0 ? lat : lon) << k;
            EXPECT_EQ(+t.ShotY, latitudeItem == 0 ? lon : lat) << k;
            EXPECT_EQ(+t.ReceiverX, +t.ShotX) << k;
            EXPECT_EQ(+t.ReceiverY, +t.ShotY) << k;
        }
    }
    // Mean speed (2 + 3 + 3) / 3; along-track offset = relative scan time x mean speed.
    std::ifstream table(dir.file("ASCII/CorrectOffset.txt"), std::ios::binary);
    std::string first, second, more;
    std::getline(table, first);
    std::getline(table, second);
    EXPECT_EQ(first, "1  5.33333333333333E-0001  0.00000000000000E+0000\r");
    EXPECT_EQ(second, "2  1.06666666666667E+0000  5.00000000000000E-0001\r");
    EXPECT_FALSE(std::getline(table, more));
}

TEST_F(RadarVolumeImportTest, OneChannelOffsetLeavesTheLineIncrement)
{
    writeNav({{0.3, 0.0}}, 3);
    LineIncrement = 7.0f;
    EXPECT_FALSE(import(Volume{}));
    EXPECT_FLOAT_EQ(LineIncrement, 7.0f);
}

TEST_F(RadarVolumeImportTest, TagsMatchTheirCharactersInOrder)
{
    struct Case {
        const char* line;
        const char* tag;
        bool found;
        double value;
    } cases[] = {
        {"<Scan Velocity=\"2.5\"/>", "Velocity\"", true, 2.5},
        {"Lxx a t=yy\"-1.5e2 rest", "Lat=\"", true, -150.0},
        {"<Scan Lat=\"52.25\" Lon=\"13.5\"", "Lon=\"", true, 13.5},
        {"DeltaZ=\"1.17e-10\"", "DeltaZ=\"", true, 1.17e-10},
        {"Lat=\"\"", "Lat=\"", false, 0.0},     // no number after the tag
        {"Lat=\"1.2.3\"", "Lat=\"", false, 0.0}, // not a number
        {"Lon=\"5\"", "Lat=\"", false, 0.0},     // the tag's characters are not all there
    };
    for (const Case& c : cases) {
        double v = -1.0;
        EXPECT_EQ(ReadRadarTaggedNumber(c.line, c.tag, v), c.found) << c.line;
        if (c.found) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.line;
        }
    }
}

TEST_F(RadarVolumeImportTest, HeaderCountsThatDoNotFitAreRefused)
{
    struct Case {
        int samples, channels, scans;
        std::string stated;
    } cases[] = {
        {0, 2, 3, "0 samples per scan (1 to 65000)"},
        {65001, 2, 3, "65001 samples per scan (1 to 65000)"},
        {4, 0, 3, "0 channels"},
        {4, 2, -1, "-1 scans per channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stated);
        Dialogs().reset();
        Volume v;
        v.samples = c.samples;
        v.channels = c.channels;
        v.scans = c.scans;
        EXPECT_TRUE(import(v));
        EXPECT_EQ(messages(), (std::vector<std::string>{"3D-Radar file " + dir.file("CUBE1.vol") + " states " + c.stated +
                                                        " - the file was not converted"}));
        EXPECT_TRUE(filesEndingIn(".DAT").empty());
        EXPECT_TRUE(filesContaining(".~new-").empty());
    }
    // A header length before the end of the binary header, or beyond the end of the file.
    for (const std::int32_t headerLength : {-8, 20, 1 << 30}) {
        SCOPED_TRACE(headerLength);
        Dialogs().reset();
        auto bytes = Volume{}.bytes();
        PutBE(bytes, 4, headerLength);
        writeInput("CUBE1.vol", bytes);
        bool failed = false;
        Import3DRadarVolume(failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(messages(), (std::vector<std::string>{"3D-Radar file " + dir.file("CUBE1.vol") + " states a header "
                                                        "length of " + std::to_string(headerLength) + " bytes in a "
                                                        "file of " + std::to_string(bytes.size()) + " bytes - the "
                                                        "file was not converted"}));
        EXPECT_TRUE(filesEndingIn(".DAT").empty());
    }
    Dialogs().reset();
    writeInput("SHORT.vol", std::vector<std::uint8_t>(40, 0));
    choose({"SHORT.vol"});
    bool failed = false;
    Import3DRadarVolume(failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(RadarVolumeImportTest, AShortFileGivesTheCompleteScansItHolds)
{
    Volume v;
    v.cutBytes = 6; // the last scan is cut short
    EXPECT_TRUE(import(v)) << "not everything was converted";
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto traces = readOutput("CUBE1___.DAT");
    ASSERT_EQ(traces.size(), 5u);
    EXPECT_EQ(int(traces[4].header.EnsembleNo), 2);
    EXPECT_TRUE(reportHas("holds 5 complete scans of the 6 its header states (2 channels x 3 scans)"));

    // Parallel lines: the channels without a complete scan give no file.
    ConversionSequence = "parallel lines";
    v.channels = 3;
    v.cutBytes = 2 * 16 - 1; // channel 3 keeps one complete scan of 3 (16 bytes each)
    EXPECT_TRUE(import(v));
    EXPECT_EQ(readOutput("CUBE1002.DAT").size(), 1u);
    v.cutBytes = 3 * 16 - 1; // channel 3 holds none
    for (const auto& name : filesEndingIn(".DAT")) std::filesystem::remove(dir.file(name));
    EXPECT_TRUE(import(v));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"CUBE1000.DAT", "CUBE1001.DAT"}));
}

TEST_F(RadarVolumeImportTest, CancelKeepsTheTracesWrittenWithTheirHeader)
{
    Volume v;
    v.channels = 2;
    v.scans = 30;
    progress.onEvents = [this] {
        if (progress.showsLine("import trace no: 20")) CancelRequested = true;
    };
    EXPECT_TRUE(import(v));
    EXPECT_TRUE(messages().empty());
    const auto traces = readOutput("CUBE1___.DAT");
    EXPECT_EQ(traces.size(), 20u);
    EXPECT_EQ(NumberOfTraces, 20);
    EXPECT_TRUE(reportHas("conversion cancelled after 20 traces"));
}

TEST_F(RadarVolumeImportTest, AWriteErrorEndsTheImportAndRemovesTheUnfinishedOutput)
{
    CheckDiskSpaceSetting = false;
    Volume v;
    v.samples = 100;
    v.scans = 30; // 60 records of 558 bytes do not fit the file size limit
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 20000;
    writeInput("CUBE1.vol", v.bytes());
    choose({"CUBE1.vol"});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    Import3DRadarVolume(failed);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages().size(), 1u) << "one message for the import, not one per trace";
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_TRUE(reportHas("the unfinished outputfile " + dir.file("CUBE1___.DAT") + " has been removed"));
}

TEST_F(RadarVolumeImportTest, AnExistingOutputIsReplacedOnlyAfterTheQuestion)
{
    CheckExistingFiles = true;
    writeText("CUBE1___.DAT", "older");
    Dialogs().queueAnswer(mbCancel);
    EXPECT_TRUE(import(Volume{}));
    EXPECT_EQ(messages(), (std::vector<std::string>{" outputfile already exists - overwrite"}));
    std::ifstream older(dir.file("CUBE1___.DAT"));
    std::string text;
    older >> text;
    EXPECT_EQ(text, "older");
    EXPECT_TRUE(filesContaining(".~new-").empty());

    Dialogs().reset();
    Dialogs().queueAnswer(mbOK);
    EXPECT_FALSE(import(Volume{}));
    EXPECT_EQ(readOutput("CUBE1___.DAT").size(), 6u);
}

TEST_F(RadarVolumeImportTest, TheTraceHeaderUpdateRunsOnTheOutput)
{
    writeNav({{0.0, 0.0}, {0.5, 0.0}}, 3);
    CalculateDistanciesChecked = true;
    EXPECT_FALSE(import(Volume{}));
    const auto traces = readOutput("CUBE1___.DAT");
    ASSERT_EQ(traces.size(), 6u);
    // One degree of latitude and longitude between the first scans' positions.
    EXPECT_EQ(+traces[0].header.Distance, 0.0);
    EXPECT_NEAR(+traces[1].header.Distance, std::sqrt(2.0), 1e-9);
}

// Volumes of several read blocks, with a navigation file: the output files' bytes are those
// the import wrote before it read and wrote beside the decoding (SHA-256 of each output, taken
// from that import).
TEST_F(RadarVolumeImportTest, LargeVolumesGiveTheOutputBytesOfTheSerialImport)
{
    struct Case {
        int bits;
        const char* sequence;
        std::int64_t cutBytes;
        std::vector<std::pair<std::string, std::string>> outputs; // name, SHA-256
    };
    const std::vector<Case> cases = {
        {32, "no", 0, {{"CUBE1___.DAT", "535fce0c771acbed9db3f87df249481a00a10e1e7c716d9631dda9166f184173"}}},
        {64, "no", 1000, {{"CUBE1___.DAT", "b294f24a9cf2bfe36b02c6fea0543f2bf061e8c1c6713b936fa09018870c8579"}}},
        {32,
         "parallel lines",
         0,
         {{"CUBE1000.DAT", "4afa4b283fdeeae7afa3f4a1d1dd85f08e4f00ee05a33daa83156126a245164a"},
          {"CUBE1001.DAT", "db53f0999316862a25dff6b66be89f45741f4ad0a23a40138385077d77f761c8"},
          {"CUBE1002.DAT", "fe5054bac7bc58edf29c2239a24f45ac6dde1adba90f8d59d7bf14e19ed7effe"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " " + c.sequence);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.is_regular_file()) std::filesystem::remove(e.path());
        ConversionSequence = c.sequence;
        LineIncrement = 0.5f;
        writeNav({{0.0, 0.0}, {0.25, 0.01}, {0.5, 0.02}}, 700);
        Volume v;
        v.samples = 300;
        v.channels = 3;
        v.scans = 700;
        v.bits = c.bits;
        v.cutBytes = c.cutBytes;
        import(v);
        for (const auto& [name, sha] : c.outputs) EXPECT_EQ(FileSha256(dir.file(name)), sha) << name;
    }
}
