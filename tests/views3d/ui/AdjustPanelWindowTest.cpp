// The adjustment of two 3D files from the 3D window: the panel's values reach the run, both
// adjusted files are loaded on one grid, the second file's choice is applied (the processing
// window asked with both groups, the second view shown) and the panel is emptied.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "views3d/ui/Qdx3DProcessingForm.h"

#include "Load3DTestSupport.h"
#include "base/FileNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <filesystem>

namespace fs = std::filesystem;

TEST(AdjustPanelWindow, TwoOverlappingFilesAreAdjustedAndLoaded)
{
    TempDir dir;
    fs::create_directory(dir.file("PROCDATA"));
    fs::create_directory(dir.file("ROHDATA"));
    const auto write = [&dir](const std::string& name, double x0) {
        const std::string file = dir.file("ROHDATA/" + name);
        WriteVolumeFile(file, {.Ensembles = LinesOf({10, 10}), .Samples = 3, .TraceIncrement = 1.0f,
                               .LineIncrement = 1.0f, .XStart = x0, .YStart = 0.0});
        ProfileStartPosition = x0;
        ProfilePosition3 = 0.0;
        StepResultParameterFilePath = DataFilePairRule(file);
        WriteParameterFile(false);
        return file;
    };
    Volume3DFileName[1] = write("P.DAT", 0.0);
    Volume3DFileName[2] = write("S.DAT", 5.0);
    Volume3DFromSingleFile = true; // a 3D file is open
    ParameterFilePath = DataFilePairRule(Volume3DFileName[1]);
    ProjectDirectory = dir.path().string();
    std::vector<std::pair<bool, bool>> asked;
    Show3DProcessingForm = [&asked](QWidget*, bool primary, bool secondary) { asked.emplace_back(primary, secondary); };
    struct HookBack {
        ~HookBack() { Show3DProcessingForm = nullptr; }
    } back;
    TQdx3DAnalysis w;
    w.resize(900, 700); // room to draw the views
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.AdjustPanel->isHidden());
    EXPECT_TRUE(w.AdjustUpdateTraceheaderCoordinates->isChecked());
    EXPECT_TRUE(w.AdjustTwo3DFiles(3));
    EXPECT_EQ(Volume3DFileName[1], dir.file("PROCDATA/P.03T"));
    EXPECT_EQ(Volume3DFileName[2], dir.file("PROCDATA/S.03T"));
    EXPECT_EQ(w.AdjustProcessingSpinEdit->value(), 3);
    EXPECT_EQ(Volume3D.length1(), 16); // x 0..14
    EXPECT_EQ(Volume3DSecond.length1(), 16);
    EXPECT_EQ(Volume3DSecond.length2(), Volume3D.length2());
    EXPECT_TRUE(w.Second3DFile->isChecked());
    EXPECT_FALSE(w.Image2->isHidden());
    EXPECT_EQ(asked, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(w.AdjustPanel->isHidden());
    EXPECT_TRUE(w.AdjustXStartEdit->text().isEmpty());
    EXPECT_EQ(w.AdjustPrimaryFileInfo->LineCount(), 0);
    EXPECT_EQ(w.AdjustStatusMemo->Line(0), "data are loaded into RAM");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}
