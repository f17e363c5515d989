// Loads that are refused or stopped: every check comes before the volume is touched, and a
// load stopped in its second pass keeps the volume held before.

#include "Load3DTestSupport.h"

#include "platform/MemoryStatus.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

class Load3DRefusals : public ::testing::Test {
protected:
    // A volume held before: 3 traces in 2 lines.
    void SetUp() override
    {
        held = dir.file("HELD.DAT");
        WriteVolumeFile(held, {.Ensembles = LinesOf({3, 3})});
        ASSERT_FALSE(LoadPrimary(window, held));
        Dialogs().reset();
    }
    void expectHeldVolume()
    {
        EXPECT_EQ(Volume3D.length1(), 4);
        EXPECT_EQ(Volume3D.length2(), 3);
        EXPECT_EQ(Cell(Volume3D, 3, 2, 4), 604);
        EXPECT_EQ(Volume3DTraceCount, 3);
        EXPECT_EQ(Volume3DLineCount, 2);
        EXPECT_EQ(Volume3DXCount, 3);
        EXPECT_EQ(Volume3DYCount, 2);
        EXPECT_EQ(Volume3DSampleCount, 4);
        EXPECT_DOUBLE_EQ(Volume3DXStart, 100.0);
    }
    TempDir dir;
    RecordingLoadWindow window;
    std::string held;
};

TEST_F(Load3DRefusals, AnEmptyNameLoadsNothing)
{
    EXPECT_FALSE(LoadPrimary(window, ""));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"no file loaded"});
    EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbAbort));
    EXPECT_TRUE(window.memo.empty() || window.memo.back() == "100 % finished");
    expectHeldVolume();
}

TEST_F(Load3DRefusals, FilesThatDoNotHoldWhatTheirHeaderStates)
{
    const std::string name = dir.file("BAD.DAT");
    const std::string header = dir.file("BAD.PAR");
    struct Case {
        std::function<void()> write;
        std::string message;
        bool notLoaded;
    };
    const Case cases[] = {
        {[&] {
             WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3})});
             std::filesystem::resize_file(name, 5 * 174 + 100); // five records and a part
         },
         "data file " + name + " holds 5 traces, its header file " + header + " states 6 - not loaded", true},
        {[&] {
             WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3})});
             std::filesystem::remove(header);
         },
         "error during reading parameterfile " + header, true},
        {[&] {
             WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3})});
             std::filesystem::remove(name);
         },
         "error during reading file", false},
        {[&] {
             WriteVolumeFile(name, {.Ensembles = {}});
         },
         "data file " + name + " has no traces or no samples - not loaded", true},
        {[&] {
             WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3}), .TimeIncrement = 0.0f});
             Volume3DPreparation[1] = 2;
         },
         "time increment of " + name + " is not above 0 - the envelope cannot be computed - not loaded", true},
        {[&] {
             WriteVolumeFile(name, {.Ensembles = LinesOf({3, 3}), .TimeIncrement = std::nanf("")});
         },
         name + ": time increment nan not a finite number - file not read", true},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        Volume3DPreparation[1] = 0;
        c.write();
        EXPECT_EQ(LoadPrimary(window, name), c.notLoaded) << c.message;
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
        expectHeldVolume();
    }
}

TEST_F(Load3DRefusals, ALineIncrementOfZeroBecomesTheTraceIncrement)
{
    const std::string name = dir.file("L0.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf({2, 2}), .LineIncrement = 0.0f});
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"attention - profile increment = 0 - was set to traceincrement"});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    EXPECT_FLOAT_EQ(Volume3DYIncrement, 0.5f);
    // The header file says so now.
    LineIncrement = 0.0f;
    ParameterFilePath = dir.file("L0.PAR");
    ReadParameterFile(1, 0, 0);
    EXPECT_FLOAT_EQ(LineIncrement, 0.5f);
}

TEST_F(Load3DRefusals, CancelKeepsTheVolumeHeldBefore)
{
    const std::string name = dir.file("BIG.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf(std::vector<int>(10, 20)), .Samples = 50});
    // Events run after every part of (up to) 4096 traces in the first pass and in the second
    // pass of samples stored as they are; every 32 traces in the second pass of prepared ones.
    struct Case {
        int preparation, pumps;
    };
    for (const Case& c : {Case{0, 1}, Case{0, 2}, Case{1, 1}, Case{1, 2}, Case{1, 5}}) {
        RecordingProgress progress;
        progress.cancelAfterPumps = c.pumps;
        Volume3DPreparation[1] = c.preparation;
        window.calls.clear();
        EXPECT_TRUE(LoadPrimary(window, name)) << c.preparation << " " << c.pumps;
        EXPECT_EQ(progress.pumps, c.pumps);
        EXPECT_TRUE(MessageTexts().empty());
        expectHeldVolume();
        EXPECT_FALSE(window.called("Setup3DView 1"));
    }
}

TEST_F(Load3DRefusals, CancelWhereBothVolumesCannotBeHeld)
{
    // 23562 bytes each: the new one fits under 0.8 x 40000 = 32000 bytes beside nothing, not
    // beside the one held; that one is given back first.
    const std::string name = dir.file("BIG.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf(std::vector<int>(10, 20)), .Samples = 50});
    ASSERT_FALSE(LoadPrimary(window, name));
    PhysicalMemoryOverride = 40000;
    {
        RecordingProgress progress;
        progress.cancelAfterPumps = 2; // in the second pass
        EXPECT_TRUE(LoadPrimary(window, name));
    }
    EXPECT_TRUE(Volume3D.empty());
    EXPECT_EQ(Volume3DXCount, 0);
    EXPECT_EQ(Volume3DTraceCount, 0);
    EXPECT_EQ(Volume3DRangeXTo, 0);
    // Without Cancel the same load succeeds.
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Volume3D.length1(), 21);
}

} // namespace
