// The file choice and the second-file switch of the 3D window on a recording window: the
// dialogs asked, the loads made, and the overlay state after each step.
#include "views3d/View3DFileChoice.h"

#include "base/SharedState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A window that records what the choice does; its processing form sets the preparation the
// test asks for, and a load into the second volume shows window 2 as the real load does.
class RecordingWindow : public View3DChoiceWindow {
public:
    // Holds the calls in the order made, one string each, so a test can compare a whole sequence
    // with a single vector. AskNameFilter is the one override that adds no entry.
    std::vector<std::string> Calls;
    std::function<void(bool, bool)> Form; // the user's choice in the processing window
    bool NameFilterConfirmed = true;
    std::string NameFilterAnswer;

    void SetDataKindCaption(const std::string& caption) override { Calls.push_back("caption " + caption); }
    void DisablePartButtons() override { Calls.push_back("part buttons"); }
    bool AskNameFilter() override
    {
        // The typed filter travels through the global QueryAnswer, while the return value tells
        // only whether the user confirmed.
        QueryAnswer = NameFilterAnswer;
        return NameFilterConfirmed;
    }
    void ShowProcessingForm(bool primaryGroup, bool secondaryGroup) override
    {
        // A group that is not offered is logged as a dash, so a form for the primary file alone
        // reads "form 1-" and one for both reads "form 12".
        Calls.push_back(std::string("form ") + (primaryGroup ? "1" : "-") + (secondaryGroup ? "2" : "-"));
        // Calling an empty std::function throws, so a test that sets no Form simply leaves the
        // preparations as they are.
        if (Form) Form(primaryGroup, secondaryGroup);
    }
    void Load(int fileIndex, bool secondVolume, int volumeNo, int kindIndex) override
    {
        Calls.push_back("load " + std::to_string(fileIndex) + (secondVolume ? " V2" : " V1") + " as " +
                        std::to_string(volumeNo) + " kind " + std::to_string(kindIndex));
        // The mark appears only for a load into the second volume as number 2 while no overlay is
        // active. The envelope step also loads "V2 as 2", but with the overlay active, so
        // Second3DFile stays false there.
        if (secondVolume && volumeNo == 2 && !Volume3DOverlayActive) Marks.Second3DFile = true;
    }
    // Logs the mark as it stands at the moment of the call, so a mark changed afterwards does not
    // alter the entry.
    void SecondViewFollowsMarks() override { Calls.push_back(Marks.Second3DFile ? "window 2 shown" : "window 2 hidden"); }
    void ResetViewZoom() override { Calls.push_back("reset zoom"); }
    void SetImage1Visible(bool visible) override { Calls.push_back(visible ? "image 1 shown" : "image 1 hidden"); }
    // Reads the global count at call time: the choice must have limited it to 25 before this call
    // for the entry to read "set up 25 files".
    void SetUpSeveralFiles() override { Calls.push_back("set up " + std::to_string(View3DShownFileCount) + " files"); }
    void SortSeveralFiles() override { Calls.push_back("sort"); }
    void UpdatePaletteLabels() override { Calls.push_back("palette labels"); }

    std::vector<std::string> Loads() const
    {
        std::vector<std::string> loads;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        for (const std::string& c : Calls)
            if (c.rfind("load", 0) == 0) loads.push_back(c);
        return loads;
    }
};

} // namespace

TEST(Choose3DFile, SecondFileNeedsAPrimary3DFile)
{
    RecordingWindow w;
    // Three shown files that do not come from a single 3D file do not count as a primary 3D file,
    // so all three senders must be refused.
    Volume3DFromSingleFile = false;
    View3DShownFileCount = 3;
    for (ChoiceSender s : {ChoiceSender::procdata2, ChoiceSender::VozuVoz3I2, ChoiceSender::ShowTimeSliceInAddition}) {
        // Clears the recorded dialogs, so that each sender is checked for exactly one message of
        // its own.
        Dialogs().reset();
        Choose3DFile(w, s);
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"no primary 3D-file loaded"});
    }
    // The window's log is not cleared between the senders, so this covers all three refusals at
    // once.
    EXPECT_TRUE(w.Calls.empty());
    EXPECT_TRUE(Dialogs().fileRequests().empty());
}

TEST(Choose3DFile, ThirtyFilesShowTheFirstTwentyFive)
{
    RecordingWindow w;
    TempDir dir;
    ProjectDirectory = dir.path().string();
    std::vector<std::string> chosen;
    // The names are queued in descending order, LINE130 down to LINE101. The expected entries
    // LINE101 to LINE125 therefore need sorting before the cut to 25; cutting first would keep
    // LINE130 to LINE106. Adding 100 gives every number three digits, so name order equals number
    // order.
    for (int i = 30; i >= 1; --i) chosen.push_back(dir.file("procdata/LINE" + std::to_string(100 + i) + ".00T"));
    Dialogs().queueFileChoice(chosen);
    Choose3DFile(w, ChoiceSender::procdata3);
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(Dialogs().fileRequests()[0].title, "several 2D-files choice");
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "procdata(*.??t)|*.??t");
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"attention - max. number of 2D-files is restricted to 25 some "
                                                          "files have not been loaded"});
    EXPECT_EQ(View3DShownFileCount, 25);
    // The list of names counts from 1, so the last file shown stands at index 25.
    EXPECT_EQ(View3DFileNames[1], dir.file("procdata/LINE101.00T"));
    EXPECT_EQ(View3DFileNames[25], dir.file("procdata/LINE125.00T"));
    EXPECT_FALSE(Volume3DFromSingleFile);
    EXPECT_EQ(InputFileDirectory, dir.file("procdata"));
    // The comparison is exact: image 1 is hidden before the set-up and shown again after the zoom
    // reset, and SortSeveralFiles is not called although the names come out sorted.
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"part buttons", "caption 2D-proc", "image 1 hidden", "set up 25 files",
                                                 "reset zoom", "image 1 shown", "palette labels"}));
}

TEST(Choose3DFile, NameFilterAndFolders)
{
    RecordingWindow w;
    // The project lacks the folders of the choices: each dialog opens in the project folder itself.
    ProjectDirectory = "/data/project";
    // The answer must reappear behind the bar of the dialog's filter, as in "procdata - filter
    // |*.07T".
    w.NameFilterAnswer = "*.07T";
    Choose3DFile(w, ChoiceSender::procdatafilter1); // cancelled
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "procdata - filter |*.07T");
    EXPECT_EQ(Dialogs().fileRequests()[0].initialDirectory, "/data/project/");
    EXPECT_EQ(Dialogs().fileRequests()[0].title, "single 3D-file choice");
    EXPECT_TRUE(Volume3DFileName[1].empty());
    EXPECT_TRUE(w.Loads().empty());
    EXPECT_EQ(w.Calls.back(), "palette labels"); // the final step also after a cancel

    Dialogs().queueFileChoice({"/data/project/work/PROFILE1.05T"});
    Choose3DFile(w, ChoiceSender::vozuVoz3I1);
    // The requests accumulate within the test, so the second dialog is at index 1.
    EXPECT_EQ(Dialogs().fileRequests()[1].initialDirectory, "/data/project/");
    EXPECT_EQ(Dialogs().fileRequests()[1].filter, "VozuVoz3i-data(*.hd)|*.hd");
    EXPECT_EQ(Volume3DFileKind[1], 1);
    // Folder and extension are both dropped from the chosen path, and the extension .05T is
    // accepted although the dialog's filter was *.hd.
    EXPECT_EQ(DataFileStem, "PROFILE1");
    EXPECT_TRUE(Volume3DFromSingleFile);
    EXPECT_EQ(w.Loads(), std::vector<std::string>{"load 1 V1 as 1 kind 1"});
}

TEST(Choose3DFile, OverlayTransitions)
{
    RecordingWindow w;
    ProjectDirectory = "/p";
    // The primary file, shown alone.
    Dialogs().queueFileChoice({"/p/procdata/A.00T"});
    Choose3DFile(w, ChoiceSender::procdata1);
    EXPECT_EQ(w.Loads(), std::vector<std::string>{"load 1 V1 as 1 kind 1"});

    // One transition: act performs it and the other fields hold the state expected afterwards. The
    // steps share one window and the global volume state, so each starts from what the previous
    // one left and their order matters.
    struct Step {
        std::string what;
        std::function<void()> act;
        int preparation2;
        bool overlayActive, overlayLoading, second, overlaid;
    };
    const Step steps[] = {
        // A second file in window 2.
        {"second window",
         [&] {
             w.Form = [](bool, bool) { Volume3DPreparation[2] = 0; };
             Dialogs().queueFileChoice({"/p/procdata/B.00T"});
             Choose3DFile(w, ChoiceSender::procdata2);
         },
         0, false, false, true, false},
        // Overlaid: the user checks overlaid3Dfile1 and chooses the overlay in the processing window.
        {"overlaid",
         [&] {
             // The test sets only the new mark. Second3DFile is still set from the step before,
             // and the call has to clear it.
             w.Marks.Overlaid3DFile = true;
             w.Form = [](bool, bool) { Volume3DPreparation[2] = 3; };
             // No file is queued here, since the switch works on the second file chosen in the
             // previous step.
             ApplySecond3DFileChoice(w, ChoiceSender::overlaid3Dfile1);
         },
         3, false, true, false, true},
        // Back to the second window: Second3DFile checked, the processing window says no overlay.
        {"back to window 2",
         [&] {
             w.Marks.Overlaid3DFile = false;
             w.Marks.Second3DFile = true;
             w.Form = [](bool, bool) { Volume3DPreparation[2] = 0; };
             ApplySecond3DFileChoice(w, ChoiceSender::Other);
         },
         0, false, false, true, false},
        // The envelope of the primary file as secondary volume: a new primary with preparation 3.
        {"envelope",
         [&] {
             w.Form = [](bool primary, bool) {
                 // Only the primary group is given the 3. After the step the primary has
                 // preparation 0 again, and the second volume has 2 with the overlay active.
                 if (primary) Volume3DPreparation[1] = 3;
             };
             Dialogs().queueFileChoice({"/p/procdata/A.00T"});
             Choose3DFile(w, ChoiceSender::procdata1);
         },
         2, true, false, false, false},
    };
    for (const Step& s : steps) {
        // Empties the log so that Loads() shows this step alone, without the loads of earlier
        // ones.
        w.Calls.clear();
        s.act();
        EXPECT_EQ(Volume3DPreparation[2], s.preparation2) << s.what;
        EXPECT_EQ(Volume3DOverlayActive, s.overlayActive) << s.what;
        EXPECT_EQ(Volume3DOverlayLoading, s.overlayLoading) << s.what;
        EXPECT_EQ(w.Marks.Second3DFile, s.second) << s.what;
        EXPECT_EQ(w.Marks.Overlaid3DFile, s.overlaid) << s.what;
        if (s.what == "overlaid") {
            // Going to the overlay loads the primary again and then file 2 into the first volume,
            // still numbered 2.
            EXPECT_EQ(w.Loads(), (std::vector<std::string>{"load 1 V1 as 1 kind 1", "load 2 V1 as 2 kind 2"}));
        }
        if (s.what == "envelope") {
            EXPECT_EQ(w.Loads(), (std::vector<std::string>{"load 1 V1 as 1 kind 1", "load 2 V2 as 2 kind 2"}));
            // The second name was B.00T until this step; the envelope is made from the primary, so
            // it must now be A.00T.
            EXPECT_EQ(Volume3DFileName[2], Volume3DFileName[1]);
            EXPECT_EQ(Volume3DPreparation[1], 0);
        }
    }
}
