// The export button of the 3D window: "Zozozor" writes the shown cut as a data file of the
// project's raw data, "ASCII" and "KML" as a Surfer grid and a KML document of the project's
// ASCII folder, all named by the file and the cut label.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/SharedState.h"
#include "display/ui/FormControls.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QGroupBox>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(CutExportWindow, ExportButtonWritesTheChosenFormat)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    fs::create_directory(dir.file("ROHDATA"));
    fs::create_directory(dir.file("ASCII"));
    Volume3DFileName[1] = dir.file("LINE3D.DAT");
    View3DCutLabel = "x: 12.500";
    View3DXCuts = true;
    View3DColumns = 3;
    View3DRows = 4;
    View3DXIncrement = View3DYIncrement = 1.0;
    View3DSlice.Clear(3, 4);
    View3DSlice(2, 3) = 77;
    SampleFormat = 3;
    TQdx3DAnalysis w;
    w.ScrollMemo->AddLine("x: 12.500 m");
    w.ExportItems->SetItemIndex(1);
    w.ExportManual->click();
    const std::string exported = dir.file("ROHDATA/LINE3D_x_12_500.DAT");
    ASSERT_TRUE(fs::exists(exported));
    ASSERT_TRUE(ReadHeaderOfDataFile(exported));
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(std::string(CommentLines[7]), "x: 12.500 m");
    w.ExportItems->SetItemIndex(0);
    w.ExportManual->click();
    EXPECT_EQ(ReadWholeFile(dir.file("ASCII/LINE3D_x_12_500.GRD")).substr(0, 11), "DSAA\r\n3 4\r\n");
    EXPECT_TRUE(Dialogs().texts().empty());
    // An x-cut has a time axis and cannot be placed on a map; a time slice in degrees can.
    w.ExportItems->SetItemIndex(3);
    EXPECT_FALSE(w.KMLGroupBox->isHidden());
    w.ExportManual->click();
    EXPECT_FALSE(fs::exists(dir.file("ASCII/LINE3D_x_12_500.KML")));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    View3DXCuts = false;
    View3DSlices = View3DDistanceAxes = true;
    View3DCutLabel = "t: 4";
    DistanceDimension = "DEGREE";
    w.ExportManual->click();
    EXPECT_TRUE(fs::exists(dir.file("ASCII/LINE3D_t_4.KML")));
    EXPECT_TRUE(fs::exists(dir.file("ASCII/LINE3D_t_4_overlay.png")));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
}
