// The tape window's work over a fake tape: the directory in file 1, the headers of all
// files, showing and saving recordings (one and two channels), the number lists of "save
// files" with Fastread, and the messages without a drive.

#include "ConversionTestSupport.h"

#include "import/ConversionRun.h"
#include "support/FileSizeLimit.h"

#include "platform/AtomicFile.h"
#include "import/TapeSession.h"
#include "platform/FakeTapeDrive.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
const std::uint8_t Created[4] = {0x5C, 0x64, 0x21, 0x2E}; // 2003-01-01 12:34:56

constexpr int Samples = 16;

// A RADAN recording: the header block, then `traces` scans per channel of 16 samples of 16
// bits (word k of trace t of channel c: 32768 + 1000 c + 10 t + k), channels in turn; with
// channelHeaders the headers of channels 2.. follow the first block.
Bytes Recording(const std::string& name, int traces, int channels = 1, bool channelHeaders = false)
{
    Bytes header(1024, 0);
    PutLE(header, 2, std::uint16_t{1024});
    PutLE(header, 4, std::uint16_t{Samples});
    PutLE(header, 6, std::uint16_t{16});
    PutLE(header, 14, 10.0f);
    PutLE(header, 26, 8.0f);
    std::copy(Created, Created + 4, header.begin() + 32);
    PutLE(header, 52, static_cast<std::uint16_t>(channels));
    std::copy(name.begin(), name.end(), header.begin() + 114);
    Bytes b = header;
    if (channelHeaders)
        for (int c = 1; c < channels; ++c) b.insert(b.end(), header.begin(), header.end());
    for (int t = 0; t < traces; ++t)
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < Samples; ++k)
                PutLE(b, b.size(), static_cast<std::uint16_t>(32768 + 1000 * c + 10 * t + k));
    return b;
}

// The directory: a first block passed over, then one block per recording.
Bytes Directory(int first, int count)
{
    Bytes b(1024, 0);
    for (int k = 0; k < count; ++k) {
        Bytes entry(1024, 0);
        entry[0] = static_cast<std::uint8_t>(first + k);
        const std::string name = "LINE0" + std::to_string(first + k);
        std::copy(name.begin(), name.end(), entry.begin() + 1);
        std::copy(Created, Created + 4, entry.begin() + 11);
        entry[35] = static_cast<std::uint8_t>(10 + k);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

int CountOf(const std::vector<Bytes>& sent, std::uint8_t opcode)
{
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const Bytes& b) { return b[0] == opcode; }));
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class RecordingView final : public TapeView {
public:
    void startImage(int rows) override { imageRows = rows; }
    void paintColumn(int x, bool, const std::vector<std::uint8_t>& indices) override
    {
        columns.push_back(x);
        columnSize = static_cast<int>(indices.size());
    }
    int imageWidth() const override { return 100; }
    int imageHeight() const override { return 50; }
    void busyChanged(bool busy) override { busyStates.push_back(busy); }
    int imageRows = 0;
    int columnSize = 0;
    std::vector<int> columns;
    std::vector<bool> busyStates;
};

} // namespace

class TapeSessionTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        CheckExistingFiles = false;
        tape->addFile({});                  // before the first filemark
        tape->addFile(Directory(2, 3));     // file 1
        for (int f = 2; f <= 5; ++f) tape->addFile(Recording("LINE0" + std::to_string(f), 40 + f));
        SetScsiTransportMaker([this] { return MakeFakeTapeDrive(tape); });
    }
    std::vector<std::string> dataFiles() const { return filesEndingIn(".DAT"); }
    // Saves a two-channel recording of file 2 from the profile number; the files saved.
    std::vector<std::string> saveTwoChannels(int profile, int traces)
    {
        tape->Files.resize(2);
        tape->addFile(Recording("PAIR", traces, 2, true));
        ProfileNumber = profile;
        TapeSession s(&view);
        EXPECT_TRUE(s.open());
        s.goToFile(2);
        s.headerCommand(TapeSession::HeaderCommand::SaveFile);
        return s.SavedFiles;
    }

    std::shared_ptr<FakeTape> tape = std::make_shared<FakeTape>();
    RecordingView view;
};

TEST_F(TapeSessionTest, ReadDirectoryListsTheRecordingsOfFileOne)
{
    TapeSession s(&view);
    ASSERT_TRUE(s.open());
    s.readDirectory();
    EXPECT_EQ(s.Memo, (std::vector<std::string>{"file-nr.  file-pos.  file-name  date: ",
                                                "         2        10  LINE02  2003-01-01 12:34:56",
                                                "         3        11  LINE03  2003-01-01 12:34:56",
                                                "         4        12  LINE04  2003-01-01 12:34:56"}));
    EXPECT_EQ(s.FileNumber, 1);
    EXPECT_EQ(view.busyStates.back(), false);
}

TEST_F(TapeSessionTest, ReadAllHeadersShowsEveryRecordingAndPassesOverTheDirectory)
{
    // Only files 2 .. 4 hold recordings.
    tape->Files.pop_back();
    TapeSession s(&view);
    ASSERT_TRUE(s.open());
    s.readAllHeaders();
    EXPECT_FALSE(Has(s.Memo, "Header of File 1;"));
    EXPECT_TRUE(Has(s.Memo, "Header of File 2;"));
    EXPECT_TRUE(Has(s.Memo, "Header of File 3;"));
    EXPECT_TRUE(Has(s.Memo, "Header of File 4;"));
    EXPECT_TRUE(Has(s.Memo, "LINE04"));
    EXPECT_TRUE(Has(s.Memo, "# of Sampels:  16"));
    EXPECT_TRUE(Has(s.Memo, "Time Measured: 8"));
    EXPECT_TRUE(Has(s.Memo, "         3         0  LINE03  2003-01-01 12:34:56"));
    EXPECT_EQ(s.FileNumber, 0) << "rewound at the end";
    EXPECT_TRUE(dataFiles().empty());
}

TEST_F(TapeSessionTest, ShowFileDrawsEveryScanAsAColumn)
{
    TapeSession s(&view);
    ASSERT_TRUE(s.open());
    s.goToFile(3);
    s.headerCommand(TapeSession::HeaderCommand::ShowFile);
    EXPECT_EQ(s.Memo.front(), "show actual File:");
    EXPECT_EQ(s.Memo.back(), "read trace no 43");
    ASSERT_EQ(view.columns.size(), 43u);
    EXPECT_EQ(view.columns.front(), 1);
    EXPECT_EQ(view.imageRows, Samples);
    EXPECT_TRUE(dataFiles().empty());
    // The tape stands at the start of the same file again.
    s.headerCommand(TapeSession::HeaderCommand::ReadHeader);
    EXPECT_TRUE(Has(s.Memo, "Header of File 3;"));
    EXPECT_TRUE(Has(s.Memo, "LINE03"));
}

TEST_F(TapeSessionTest, SaveFileWritesTheRecordingAsADataFilePair)
{
    TapeSession s(&view);
    ASSERT_TRUE(s.open());
    s.goToFile(2);
    s.headerCommand(TapeSession::HeaderCommand::SaveFile);
    ASSERT_EQ(s.SavedFiles.size(), 1u);
    const auto traces = readOutput(std::filesystem::path(s.SavedFiles[0]).filename().string());
    ASSERT_EQ(traces.size(), 42u);
    EXPECT_EQ(SamplesPerTrace, Samples);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.1f);
    EXPECT_EQ(traces[5].samples[0], 0.0f) << "the scan's header words";
    EXPECT_EQ(traces[5].samples[2], 52.0f);
    EXPECT_EQ(traces[5].samples[15], 65.0f);
    EXPECT_EQ(+traces[5].header.TraceNumber, 6);
    EXPECT_TRUE(exists("MESSROH.PAR"));
    EXPECT_TRUE(filesContaining(".~new-").empty());
}

TEST_F(TapeSessionTest, ASaveThatFailsSaysWhichFileAndWhyAndLeavesNoWorkFile)
{
    // The names of the pair that a save of file 2 writes.
    std::string data;
    {
        TapeSession s(&view);
        ASSERT_TRUE(s.open());
        s.goToFile(2);
        s.headerCommand(TapeSession::HeaderCommand::SaveFile);
        ASSERT_EQ(s.SavedFiles.size(), 1u);
        data = s.SavedFiles[0];
    }
    const std::string header = DataFilePairRule(data);
    FixedWorkNameTail = "TAPEWORK"; // the name a save will write under
    const std::string work = conversion::WorkNamesOf(data, header).data;
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string message; // the start of the one message
        std::string reason;
    } cases[] = {
        {"the work file cannot be made", [&] { fs::create_directories(work + "/x"); },
         "error during opening outputdata file " + data + " - creating " + work + ": ", "File exists"},
        {"the pair cannot take its names", [&] { fs::create_directories(data + "/x"); },
         "error during writing outputdata file " + data + " - keeping " + data, "Is a directory"},
        {"the records cannot all be written", [] {}, "error during writing " + work + ": ", "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::remove(header);
        c.set();
        Dialogs().reset();
        TapeSession s(&view);
        ASSERT_TRUE(s.open());
        s.goToFile(2);
        {
            // The third case: room for the headers (3568 bytes) and 21 of the 42 records.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.message.rfind("error during writing " + work, 0) == 0) limit = std::make_unique<FileSizeLimit>(4000);
            s.headerCommand(TapeSession::HeaderCommand::SaveFile);
        }
        EXPECT_TRUE(s.SavedFiles.empty());
        ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
        EXPECT_EQ(messages()[0].rfind(c.message, 0), 0u) << messages()[0];
        EXPECT_NE(messages()[0].find(c.reason), std::string::npos) << messages()[0];
        // No work file, no header without its data.
        fs::remove_all(work);
        EXPECT_TRUE(filesContaining(".~new-").empty()) << testing::PrintToString(filesContaining(".~new-"));
        EXPECT_FALSE(fs::exists(header));
        fs::remove_all(data);
    }
}

TEST_F(TapeSessionTest, SaveFilesKeepsFastreadOnlyForConsecutiveNumbers)
{
    struct Case {
        const char* list;
        int rewinds; // go-to-file of the first (and, without Fastread, every) file, the last file's, the end
        std::size_t saved;
    } cases[] = {{"3-5", 3, 3}, {"3, 5", 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        for (const std::string& f : dataFiles()) std::filesystem::remove(dir.file(f));
        TapeSession s(&view);
        ASSERT_TRUE(s.open());
        tape->Sent.clear();
        s.saveFiles(c.list);
        EXPECT_TRUE(s.Fastread) << "the setting is put back";
        EXPECT_EQ(CountOf(tape->Sent, 0x01), c.rewinds);
        EXPECT_EQ(dataFiles().size(), c.saved) << testing::PrintToString(dataFiles());
        EXPECT_EQ(s.Memo.front(), "save/show actual File:");
    }
}

TEST_F(TapeSessionTest, TwoChannelsAreSavedUnderTheirOwnProfileNumbers)
{
    const auto saved = saveTwoChannels(7, 10);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NE(saved[0], saved[1]);
    EXPECT_EQ(ProfileNumber, 8);
    const auto first = readOutput(std::filesystem::path(saved[0]).filename().string());
    EXPECT_EQ(ProfileNumber, 7);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[3].samples[4], 34.0f);
    const auto second = readOutput(std::filesystem::path(saved[1]).filename().string());
    EXPECT_EQ(ProfileNumber, 8);
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[3].samples[4], 1034.0f);
    EXPECT_EQ(NumberOfTraces, 10);
}

TEST_F(TapeSessionTest, ProfileNumbersAbove99StillNameEveryChannelApart)
{
    const auto saved = saveTwoChannels(99, 4);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NE(saved[0], saved[1]);
}

TEST_F(TapeSessionTest, WithoutADriveTheSessionTellsWhy)
{
    struct Case {
        std::function<void(FakeTape&)> set;
        const char* message;
    } cases[] = {{[](FakeTape& f) { f.Installed = false; }, "ASPI-Manager not found"},
                 {[](FakeTape& f) { f.Adapters = 0; }, "No SCSI host adapter found"},
                 {[](FakeTape& f) { f.DeviceType = 0; }, "No SCSI tape drive found"}};
    for (const Case& c : cases) {
        Dialogs().reset();
        *tape = FakeTape{};
        c.set(*tape);
        TapeSession s(&view);
        EXPECT_FALSE(s.open());
        EXPECT_FALSE(s.hasDrive());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // The commands that need a drive do nothing.
        const std::size_t sent = tape->Sent.size();
        s.readAllHeaders();
        s.saveFiles("1-3");
        EXPECT_EQ(tape->Sent.size(), sent);
    }
}

// A pair in the folder the profiles go to that a run killed half replaced (the new header in place
// beside the earlier data, killed with SIGKILL) is put back before the recording is saved there,
// and the session says so; nothing of the killed run is left.
TEST_F(TapeSessionTest, SavingSettlesWhatAKilledRunLeftHalfReplacedWhereTheProfilesGo)
{
    const std::string data = dir.file("LINE1.DT1"), header = dir.file("LINE1.HD");
    const auto write = [](const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    };
    const auto text = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    write(data, "earlier data");
    write(header, "earlier header");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The killed run keeps its record where no run of this test looks: its marks find it.
        const std::string tmp = dir.file("killed-tmp");
        ::mkdir(tmp.c_str(), 0700);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        const std::string workData = ReplacementFileName(data), workHeader = ReplacementFileName(header);
        write(workData, "new data");
        write(workHeader, "new header");
        // Step 4: the new header has taken its name, the new data not yet.
        PairReplacementStep = [](int step) {
            if (step == 4) ::raise(SIGKILL);
        };
        ReplaceDataFilePair(workData, workHeader, data, header);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(text(header), "new header");
    ASSERT_EQ(filesContaining(".~").size(), 4u);

    TapeSession s(&view);
    ASSERT_TRUE(s.open());
    s.goToFile(2);
    s.headerCommand(TapeSession::HeaderCommand::SaveFile);
    EXPECT_EQ(s.SavedFiles.size(), 1u);
    EXPECT_EQ(text(data), "earlier data");
    EXPECT_EQ(text(header), "earlier header");
    EXPECT_EQ(filesContaining(".~"), std::vector<std::string>{});
    EXPECT_TRUE(Has(s.Memo, "put back " + data + " / " + header + " as they were before a run that ended while replacing them"))
        << testing::PrintToString(s.Memo);
}
