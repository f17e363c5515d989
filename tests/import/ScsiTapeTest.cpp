// The tape commands over the fake drive: the descriptor blocks sent, the result codes of
// filemarks, sense keys, a break and a command that never ends, the busy flag, and what Open
// tells without a driver, an adapter or a tape drive, also over the SCSI generic transport
// on a sysfs tree made by the test.

#include "ConversionTestSupport.h"

#include "base/Progress.h"
#include "import/ScsiTape.h"
#include "platform/FakeTapeDrive.h"

#include <filesystem>
#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

} // namespace

class ScsiTapeTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        tape->addFile({});
        tape->addFile(Bytes(2048, 0x11));
        tape->addFile(Bytes(1024, 0x22));
        SetScsiTransportMaker([this] { return MakeFakeTapeDrive(tape); });
        SetProgressReporter(&progress);
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        ImportStateTest::TearDown();
    }
    Bytes lastSent() const { return tape->Sent.empty() ? Bytes{} : tape->Sent.back(); }

    std::shared_ptr<FakeTape> tape = std::make_shared<FakeTape>();
    RecordingProgress progress; // pumping events runs its hook (a click during a command)
};

TEST_F(ScsiTapeTest, CommandsSendTheirDescriptorBlocks)
{
    TSCSITape t;
    ASSERT_EQ(t.Open(), 0);
    EXPECT_EQ(t.SCSIid, 3);
    EXPECT_EQ(TapeDeviceName, "QUODAX  FAKE TAPE DRIVE ");
    struct Case {
        const char* name;
        std::function<int()> run;
        Bytes cdb;
    } cases[] = {
        {"space -1", [&] { return t.SkipFMForward(-1); }, {0x11, 0x01, 0xFF, 0xFF, 0xFF, 0x00}},
        {"space 3", [&] { t.Rewind(true); return t.SkipFMForward(3) == 0 ? 0 : 0; }, {0x11, 0x01, 0x00, 0x00, 0x03, 0x00}},
        {"rewind waiting", [&] { return t.Rewind(true); }, {0x01, 0x00, 0, 0, 0, 0}},
        {"rewind immediate", [&] { return t.Rewind(false); }, {0x01, 0x01, 0, 0, 0, 0}},
        {"test unit ready", [&] { return t.TestUnitready(); }, {0x00, 0x01, 0, 0, 0, 0}},
        {"mode sense", [&] { return t.GenerateModeSenseCommand(); }, {0x1A, 0, 0, 0, 0xFF, 0}},
        {"load", [&] { return t.LoadMedium(); }, {0x1B, 0, 0, 0, 0x01, 0}},
        {"write filemark", [&] { return t.WriteFileMark(); }, {0x10, 0x01, 0, 0, 0x01, 0}},
        {"flush", [&] { return t.FlushWrite(); }, {0x10, 0, 0, 0, 0, 0}},
        {"unload", [&] { return t.UnloadMedium(); }, {0x1B, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(lastSent(), c.cdb) << c.name;
    }
    // Longer than the block size set (none): refused without a command.
    const std::size_t sent = tape->Sent.size();
    const Bytes data(10, 1);
    EXPECT_EQ(t.WriteBlock(data.data(), data.size()), -1);
    EXPECT_EQ(tape->Sent.size(), sent);
    t.SetBlockSize(1024);
    EXPECT_EQ(lastSent(), (Bytes{0x15, 0, 0, 0, 0x0C, 0}));
}

TEST_F(ScsiTapeTest, ReadResultsAtFilemarksSenseKeysBreakAndTimeLimit)
{
    TSCSITape t;
    ASSERT_EQ(t.Open(), 0);
    t.Rewind(true);
    Bytes block(1024);
    std::size_t got = 0;
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), ScsiResultFilemark) << "file 0 is empty";
    EXPECT_EQ(lastSent(), (Bytes{0x08, 0x01, 0, 0, 0x01, 0}));
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), 0);
    EXPECT_EQ(got, 1024u);
    EXPECT_EQ(block[0], 0x11);
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), 0);
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), ScsiResultFilemark);

    tape->FailWithSense[tape->Commands] = 0x03; // medium error
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), 3);

    // Break: the button goes down while the command is pending.
    tape->Hang = true;
    progress.onEvents = [] { TapeBreakDown = true; };
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), ScsiResultAborted);
    TapeBreakDown = false;
    progress.onEvents = nullptr;

    // A command that never ends is ended by the time limit.
    tape->Hang = true;
    ScsiCommandTimeLimitMs = 50;
    Dialogs().reset();
    EXPECT_EQ(t.ReadBlock(block.data(), block.size(), got), ScsiResultFailed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "the SCSI command 08 did not end within 0 s and was aborted");
    EXPECT_FALSE(t.TapeASPI().Busy());
}

TEST_F(ScsiTapeTest, NoSecondCommandStartsWhileOneIsPending)
{
    TSCSITape t;
    ASSERT_EQ(t.Open(), 0);
    tape->DelayMs = 20;
    int second = -1;
    std::size_t sentDuring = 0;
    progress.onEvents = [&] {
        if (second != -1) return;
        sentDuring = tape->Sent.size();
        second = t.TestUnitready();
    };
    EXPECT_EQ(t.Rewind(true), 0);
    // The hook reads this test's locals: it goes before they do (the tape's closing pumps events).
    progress.onEvents = nullptr;
    EXPECT_EQ(second, ScsiResultFailed);
    EXPECT_EQ(tape->Sent.size(), sentDuring) << "nothing was sent for the second command";
}

TEST_F(ScsiTapeTest, OpenTellsWhatIsMissing)
{
    struct Case {
        const char* name;
        std::function<void(FakeTape&)> set;
        int result;
    } cases[] = {
        {"no driver", [](FakeTape& f) { f.Installed = false; }, -1},
        {"no adapter", [](FakeTape& f) { f.Adapters = 0; }, -2},
        {"a disk, no tape", [](FakeTape& f) { f.DeviceType = 0; }, -3},
        {"a tape", [](FakeTape&) {}, 0},
    };
    for (const Case& c : cases) {
        *tape = FakeTape{};
        c.set(*tape);
        TSCSITape t;
        EXPECT_EQ(t.Open(), c.result) << c.name;
    }
}

TEST_F(ScsiTapeTest, GenericTransportReadsTheSysfsTree)
{
    SetScsiTransportMaker(MakeScsiGenericTransport);
    const std::filesystem::path root = dir.path() / "sys";
    ScsiSysfsRoot = root.string();
    ScsiDeviceRoot = (dir.path() / "dev").string();
    {
        TSCSITape t;
        EXPECT_EQ(t.Open(), -1) << "no scsi_generic class";
    }
    std::filesystem::create_directories(root / "class/scsi_generic");
    {
        TSCSITape t;
        EXPECT_EQ(t.Open(), -2) << "no SCSI host";
    }
    // One host with a tape drive at target 4 whose node cannot be opened.
    std::filesystem::create_directories(root / "class/scsi_host/host2");
    std::filesystem::create_directories(root / "devices/2:0:4:0");
    std::filesystem::create_directories(root / "class/scsi_generic/sg1");
    std::filesystem::create_directory_symlink(root / "devices/2:0:4:0", root / "class/scsi_generic/sg1/device");
    std::ofstream(root / "devices/2:0:4:0/type") << "1\n";
    std::filesystem::create_directories(dir.path() / "dev");
    const std::string node = (dir.path() / "dev/sg1").string();
    {
        TSCSITape t;
        EXPECT_EQ(t.Open(), -3) << "the node is missing";
        EXPECT_EQ(t.TapeASPI().AccessProblem(), "the tape drive " + node + " cannot be opened - No such file or directory");
    }
    std::ofstream(dir.path() / "dev/sg1") << "";
    std::filesystem::permissions(dir.path() / "dev/sg1", std::filesystem::perms::none);
    TSCSITape t;
    const int result = t.Open();
    if (::geteuid() == 0) GTEST_SKIP() << "root opens the node whatever its permissions";
    EXPECT_EQ(result, -3);
    EXPECT_EQ(t.TapeASPI().AccessProblem(),
              "the tape drive " + node + " cannot be opened - it needs read-write access to " + node);
}
