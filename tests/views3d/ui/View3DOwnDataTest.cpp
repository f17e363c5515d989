// A 3D window draws only data it loaded itself: opened from another window, it shows nothing
// of the volume an earlier 3D window left in memory, drawn with the plot settings of the
// window that opened it, while the user chooses its file and the 3D-processing dialog waits.

#include "View3DWindowTestSupport.h"

#include "base/ProjectDirectory.h"
#include "display/ui/WindowOpening.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/ui/Qdx3DProcessingForm.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class View3DOwnData : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete Viewer3D;
        Show3DProcessingForm = nullptr;
    }
    // The 3D window as View > "3D window" opens it from a project without a 3D file, the user
    // choosing `file` when asked; `waiting` receives its view while the 3D-processing dialog
    // waits.
    void OpenFromAnotherProject(const std::string& file, QImage& waiting)
    {
        fs::create_directories(other.path() / "PROCDATA");
        ProjectDirectory = (other.path() / "PROCDATA").string();
        Show3DProcessingForm = [&waiting](QWidget*, bool, bool) {
            QApplication::processEvents();
            waiting = Viewer3D ? Viewer3D->Image1->Picture().copy() : QImage();
        };
        Dialogs().queueAnswer(mbYes);
        Dialogs().queueFileChoice({file});
        ASSERT_NE(Open3DWindow(std::string(), std::string()), nullptr);
    }

    TempDir cube, other;
};

} // namespace

TEST_F(View3DOwnData, WhileItsFileIsChosenTheWindowShowsNoOtherData)
{
    std::string file;
    ASSERT_TRUE(WriteExampleVolume(cube.path().string(), ExampleVolumeLayout{}, file));

    // A window opened with no volume in memory: its view while the dialog waits.
    QImage empty;
    OpenFromAnotherProject(file, empty);
    const QImage loaded = Viewer3D->Image1->Picture().copy();
    ASSERT_FALSE(loaded == empty); // the load drew the volume
    delete Viewer3D;

    // The volume stays in memory after its window closed; the window that opens the next
    // 3D window shows a profile of another amplitude scale.
    PlotScale *= 1000.0f;
    QImage waiting;
    OpenFromAnotherProject(file, waiting);
    EXPECT_TRUE(waiting == empty) << "the new window showed the old volume in another file's scale";
    // Its own load draws the volume as the first window did.
    EXPECT_TRUE(Viewer3D->Image1->Picture() == loaded);
}
