// A secondary 3D file beside the primary: the size rules with their messages, the adjustment
// question, the shift question, the overlay of two files and the memory of both volumes.

#include "Load3DTestSupport.h"

#include "platform/MemoryStatus.h"
#include "platform/TextQuery.h"
#include "views3d/Processing3DOptions.h"
#include "base/FileNames.h"

namespace {

// Checks how Load3DData treats a second 3D file while a primary volume is held. SetUp loads a
// small primary, and loadSecond then writes a secondary file, puts the primary's header back into
// the globals and runs the load as file 2. The tests read the outcome from those globals, from the
// calls kept by the recording window and from the scripted dialogs. WriteVolumeFile resets the
// shared state and leaves the new file's header values there, so the primary's header has to be
// read again after a write and before the load that is compared with it.
class Load3DSecondary : public ::testing::Test {
protected:
    // The primary: 3 traces in 2 lines of 4 samples from x 100, y 200.
    void SetUp() override
    {
        primary = dir.file("PRIMARY.DAT");
        // Two lines of three traces give six traces in the file. With the default filler, trace t
        // holds 100 * t + k at sample k.
        WriteVolumeFile(primary, {.Ensembles = LinesOf({3, 3})});
        ASSERT_FALSE(LoadPrimary(window, primary));
        // Messages and calls from loading the primary are dropped, so a test sees just what its
        // own load causes.
        Dialogs().reset();
        window.calls.clear();
    }
    // Loads a secondary file written from spec into Volume3DSecond; NotLoaded is returned.
    bool loadSecond(const VolumeFileSpec& spec, T3DSmallIntArray& target = Volume3DSecond)
    {
        const std::string name = dir.file("SECOND.DAT");
        WriteVolumeFile(name, spec);
        // Must follow the write: the load compares the secondary file with the header state in the
        // globals, which at this point still describes the file just written.
        readPrimaryHeader();
        QueryAnswer = queryDefault;
        std::string file = name;
        bool notLoaded = false;
        Load3DData(window, file, notLoaded, 2, target, 0, false);
        return notLoaded;
    }
    // A refused load must leave the globals describing the volume still held. The six traces are 3
    // in each of 2 lines.
    void expectPrimaryCounts()
    {
        EXPECT_EQ(Volume3DTraceCount, 3);
        EXPECT_EQ(Volume3DLineCount, 2);
        EXPECT_EQ(NumberOfTraces, 6);
        EXPECT_EQ(SamplesPerTrace, 4);
        EXPECT_EQ(ProfileDirection, "X");
        EXPECT_EQ(ProfileConstantAxis, "Y");
    }
    // The header state of the primary file, as the window keeps it between loads.
    void readPrimaryHeader()
    {
        // ReadParameterFile is given no name here, so the path of the primary's partner file is
        // set first.
        ParameterFilePath = DataFilePairRule(primary);
        ReadParameterFile(1, 0, 0);
    }
    TempDir dir;
    RecordingLoadWindow window;
    std::string primary;
    std::string queryDefault; // QueryAnswer when the load starts
};

TEST_F(Load3DSecondary, AMatchingFileIsShownBeside)
{
    window.secondView = false;
    EXPECT_FALSE(loadSecond({.Ensembles = LinesOf({3, 3}), .Value = [](int t, int k) { return -10.0f * t - k; }}));
    EXPECT_EQ(Cell(Volume3DSecond, 3, 2, 4), -64);
    EXPECT_EQ(Cell(Volume3D, 3, 2, 4), 604);
    EXPECT_TRUE(window.called("ShowSecondView"));
    EXPECT_TRUE(window.called("Setup3DView 2"));
    EXPECT_FALSE(window.called("Plot3DView"));
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(Load3DSecondary, RefusedFilesKeepThePrimarysSizes)
{
    struct Case {
        VolumeFileSpec spec;
        const char* message;
    };
    // The first file also has 6 traces of 4 samples, so its orientation alone refuses it. The
    // third differs in traces and samples: the sample rule decides, and no adjustment is offered.
    const Case cases[] = {
        {{.Ensembles = LinesOf({2, 2, 2}), .Direction = "Y", .Constant = "X"},
         "crossing orientation not allowed - use option flipXYsorting 3D-file under analyse for one of the 3D-files"},
        {{.Ensembles = LinesOf({3, 3}), .Samples = 6}, "second line must have the same number of samples"},
        {{.Ensembles = LinesOf({4, 4}), .Samples = 5}, "second line must have the same number of samples"},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        window.calls.clear();
        // Switched on before each load so that the refusal has a view to switch off.
        window.secondView = true;
        EXPECT_TRUE(loadSecond(c.spec)) << c.message;
        ASSERT_EQ(MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbAbort));
        EXPECT_TRUE(window.called("HideSecondView"));
        EXPECT_FALSE(window.secondView);
        EXPECT_TRUE(Volume3DSecond.empty());
        expectPrimaryCounts();
    }
}

TEST_F(Load3DSecondary, OtherSizesWithTheSameSamplesAskForAnAdjustment)
{
    struct Case {
        bool confirm;
        const char* answer;
        bool canAdjust;
        std::vector<std::string> messages; // after the information
        bool adjusted;
    };
    const std::string info = "second line must have the same number of traces and samples in all directions";
    // In order: the question cancelled, an empty answer, no number, a number above 99, a window
    // that cannot adjust, and a successful adjustment. Cancelling and an empty answer both end the
    // load without a further message.
    const Case cases[] = {
        {false, "5", true, {}, false},
        {true, "", true, {}, false},
        {true, "abc", true, {"processing label abc is not a number of 0 to 99 - the 3D-files are not adjusted"}, false},
        {true, "100", true, {"processing label 100 is not a number of 0 to 99 - the 3D-files are not adjusted"}, false},
        {true, "7", false, {"the two 3D-files cannot be adjusted here - the second 3D-file is not loaded"}, false},
        {true, "7", true, {}, true},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        window.calls.clear();
        window.canAdjust = c.canAdjust;
        // The last case sets this flag, and it is global, so each pass starts from false.
        Volume3DAdjusted = false;
        queryDefault = "3";
        std::vector<std::string> asked;
        SetTextQueryResponder([&](const std::string& caption, const std::string& prompt, std::string& value) {
            // Recorded before the answer overwrites value, so the third entry is the default
            // offered to the user, here "3".
            asked = {caption, prompt, value};
            if (c.confirm) value = c.answer;
            return c.confirm;
        });
        // Four traces a line instead of three, but still 4 samples, so the file reaches the
        // question instead of the sample refusal.
        const bool notLoaded = loadSecond({.Ensembles = LinesOf({4, 4})});
        EXPECT_EQ(asked, (std::vector<std::string>{"automatic adjustment of the two 3D-files", "enter processing label", "3"}));
        std::vector<std::string> expected{info};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(MessageTexts(), expected) << c.answer;
        EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Information);
        EXPECT_EQ(Volume3DAdjusted, c.adjusted) << c.answer;
        EXPECT_EQ(notLoaded, !c.adjusted) << c.answer;
        // The window is asked to adjust only after a valid label, also when it then reports that
        // it cannot.
        EXPECT_EQ(window.called("AdjustTwo3DFiles 7"), std::string(c.answer) == "7") << c.answer;
        EXPECT_EQ(window.called("HideSecondView"), !c.adjusted) << c.answer;
        // Holds for the adjusted case too: the recording window only notes the AdjustTwo3DFiles
        // call and fills no volume.
        EXPECT_TRUE(Volume3DSecond.empty());
    }
}

TEST_F(Load3DSecondary, TheShiftQuestionOnlyBeyondAHundredthOfAUnit)
{
    const std::string question = "the start coordinate in profile direction for the secondary file differs from the "
                                 "start coordinates of the primary file - enable automatic shifting?";
    struct Case {
        double xStart;
        MessageButton answer;
        bool asked, accepted;
        int shift;
    };
    // The shift is the start difference over the trace increment of 0.5: 100.5 gives 0.5 / 0.5 =
    // 1, and 99.5 gives -1. A difference of 0.005 either way is below 0.01 and counts as none.
    // Answering No at 101.0 still leaves the computed shift of 2; only the acceptance stays false.
    const Case cases[] = {
        {100.005, mbYes, false, false, 0}, {99.995, mbYes, false, false, 0}, {100.5, mbYes, true, true, 1},
        {99.5, mbYes, true, true, -1},     {101.0, mbNo, true, false, 2},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        Volume3DShiftAccepted = false;
        Dialogs().queueAnswer(c.answer);
        EXPECT_FALSE(loadSecond({.Ensembles = LinesOf({3, 3}), .XStart = c.xStart}));
        if (c.asked) {
            ASSERT_EQ(MessageTexts(), std::vector<std::string>{question}) << c.xStart;
            EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Confirmation);
            EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbYes | mbNo));
        } else {
            EXPECT_TRUE(MessageTexts().empty()) << c.xStart;
        }
        EXPECT_EQ(Volume3DShiftAccepted, c.accepted) << c.xStart;
        EXPECT_EQ(Volume3DTraceShift, c.shift) << c.xStart;
        EXPECT_NEAR(Volume3DStartDifference, c.xStart - 100.0, 1e-9);
        // The primary's start coordinates are back afterwards.
        EXPECT_DOUBLE_EQ(ProfileStartPosition, 100.0);
        EXPECT_DOUBLE_EQ(ProfilePosition3, 200.0);
    }
}

TEST_F(Load3DSecondary, ANewPrimaryOfAnotherSizeSwitchesTheSecondViewOff)
{
    const std::string text = "second line will be deactivated because it does not have the same number of traces and "
                             "samples in all directions";
    window.secondView = true;
    // Loading a primary of the same size keeps the second view and gives no message.
    EXPECT_FALSE(LoadPrimary(window, primary));
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_TRUE(window.secondView);

    const std::string other = dir.file("OTHER.DAT");
    WriteVolumeFile(other, {.Ensembles = LinesOf({4, 4})});
    // The new primary itself is loaded; the size conflict costs only the second view.
    EXPECT_FALSE(LoadPrimary(window, other));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{text});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    EXPECT_FALSE(window.secondView);
    EXPECT_EQ(Volume3DTraceCount, 4);
}

TEST_F(Load3DSecondary, OverlayCombinesIntoThePrimaryVolume)
{
    struct Case {
        float old, added;
        bool alwaysMax;
        int cell;
    };
    // Without the maximum rule the cell is the mean, cut toward zero: (101 - 50) / 2 = 25.5 gives
    // 25, and -1.5 gives -1. With it the larger magnitude wins with its sign, as -9 over 5, and on
    // a tie such as -7 and 7 the old value stays.
    const Case cases[] = {
        {101.0f, -50.0f, false, 25}, {101.0f, -50.0f, true, 101}, {-7.0f, 7.0f, true, -7},
        {-3.0f, 0.0f, false, -1},    {5.0f, -9.0f, true, -9},     {-3.0f, -4.0f, false, -3},
    };
    for (const Case& c : cases) {
        WriteVolumeFile(primary, {.Ensembles = LinesOf({3, 3}), .Value = [&c](int, int) { return c.old; }});
        ASSERT_FALSE(LoadPrimary(window, primary));
        Qdx3DProcessingOptions.OverlayUseAlwaysMaxValue = c.alwaysMax;
        Volume3DOverlayLoading = true;
        Volume3DOverlayActive = true;
        Volume3DPreparation[2] = 3;
        window.calls.clear();
        // Volume3D is passed as the target, so the secondary samples are combined into the
        // primary's cells and Volume3DSecond stays empty.
        EXPECT_FALSE(loadSecond({.Ensembles = LinesOf({3, 3}), .Value = [&c](int, int) { return c.added; }}, Volume3D));
        EXPECT_EQ(Cell(Volume3D, 2, 1, 3), c.cell) << c.old << " " << c.added;
        EXPECT_TRUE(Volume3DSecond.empty());
        EXPECT_TRUE(window.called("Plot3DView"));
        Volume3DOverlayLoading = Volume3DOverlayActive = false;
    }
}

TEST_F(Load3DSecondary, AnAcceptedShiftMovesTheOverlaidTraces)
{
    WriteVolumeFile(primary, {.Ensembles = LinesOf({3, 3}), .Value = [](int, int) { return 101.0f; }});
    ASSERT_FALSE(LoadPrimary(window, primary));
    Volume3DOverlayLoading = true;
    Volume3DShiftAccepted = true;
    // One trace increment further: secondary trace t lands in cell t + 1.
    EXPECT_FALSE(loadSecond({.Ensembles = LinesOf({3, 3}), .XStart = 100.5, .Value = [](int, int) { return -51.0f; }},
                            Volume3D));
    EXPECT_EQ(Volume3DTraceShift, 1);
    for (int j = 1; j <= 2; ++j) {
        // No secondary trace lands in cell 1, so it keeps 101. Cells 2 and 3 become (101 - 51) / 2
        // = 25, and secondary trace 3 would fall in cell 4, outside the volume.
        EXPECT_EQ(Cell(Volume3D, 1, j, 2), 101);
        EXPECT_EQ(Cell(Volume3D, 2, j, 2), 25);
        EXPECT_EQ(Cell(Volume3D, 3, j, 2), 25);
    }
}

TEST_F(Load3DSecondary, TheMemoryRefusalWithItsKilobytes)
{
    // A machine of 2 GB: 1000 x 1000 x 1000 needs 2 x 1001^3 = 2006006002 bytes, 1958990
    // kilobytes, above 0.8 x 2147483648 = 1717986918 bytes.
    PhysicalMemoryOverride = std::uint64_t(2) << 30;
    // The result is the message text, and an empty text means that the volume fits.
    EXPECT_EQ(Volume3DMemoryRefusal(1000, 1000, 1000, 0),
              "needed memory of 1958990 kybte exceeds 80 % of physical memory - use 2D-filter compress for 3D-dataset");
    EXPECT_EQ(Volume3DMemoryRefusal(900, 900, 1000, 0), ""); // 1625225602 bytes
    // The last argument is memory already in use, in bytes: 1625225602 + 100000000 = 1725225602
    // exceeds the limit of 1717986918.
    EXPECT_NE(Volume3DMemoryRefusal(900, 900, 1000, 100000000), "");
    EXPECT_EQ(Volume3DMemoryNeed(1000, 1000, 1000), 2006006002u);

    // A machine of 10 kilobytes: 20 traces in 10 lines of 50 samples need 2 x 21 x 11 x 51 =
    // 23562 bytes, 23 kilobytes; the volume held stays.
    PhysicalMemoryOverride = 10240;
    const std::string large = dir.file("LARGE.DAT");
    WriteVolumeFile(large, {.Ensembles = LinesOf(std::vector<int>(10, 20)), .Samples = 50});
    // Writing LARGE.DAT changed the header globals. They are set back to the held primary, so the
    // counts checked below show what the refused load leaves behind.
    readPrimaryHeader();
    EXPECT_TRUE(LoadPrimary(window, large));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"needed memory of 23 kybte exceeds 80 % of physical memory - "
                                                       "use 2D-filter compress for 3D-dataset"});
    EXPECT_EQ(window.memo, std::vector<std::string>{"needed memory: 23 kybte"});
    expectPrimaryCounts();
    // Cells are numbered from 1, so 3 traces need a length of 4. This and the old value 604 show
    // that the refusal came before the volume was touched.
    EXPECT_EQ(Volume3D.length1(), 4);
    EXPECT_EQ(Cell(Volume3D, 3, 2, 4), 604);
    EXPECT_EQ(Volume3DXCount, 3);
}

TEST_F(Load3DSecondary, ASecondaryVolumeMustFitBesideThePrimary)
{
    // 23562 bytes each: one fits under 0.8 x 40000 = 32000 bytes, two do not.
    PhysicalMemoryOverride = 40000;
    const std::string large = dir.file("LARGE.DAT");
    const VolumeFileSpec spec{.Ensembles = LinesOf(std::vector<int>(10, 20)), .Samples = 50};
    WriteVolumeFile(large, spec);
    ASSERT_FALSE(LoadPrimary(window, large));
    // loadSecond reads the header of the file named here. With the small primary's name the sizes
    // would differ, and the load would not get as far as the memory check.
    primary = large;
    Dialogs().reset();
    window.secondView = true;
    EXPECT_TRUE(loadSecond(spec));
    // Both volumes count: 2 x 23562 = 47124 bytes, or 46 whole kilobytes.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"needed memory of 46 kybte exceeds 80 % of physical memory - "
                                                       "use 2D-filter compress for 3D-dataset"});
    EXPECT_TRUE(Volume3DSecond.empty());
    EXPECT_FALSE(window.secondView);
    // The large primary of 20 traces is still held after the refusal.
    EXPECT_EQ(Volume3D.length1(), 21);
}

} // namespace
