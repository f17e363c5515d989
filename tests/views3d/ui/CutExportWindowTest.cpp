// The export button of the 3D window: "Zozozor" writes the shown cut as a data file of the
// project's raw data, "ASCII" and "KML" as a Surfer grid and a KML document of the project's
// ASCII folder, all named by the file and the cut label.

#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/SharedState.h"
#include "display/ui/FormControls.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QGroupBox>
#include <QCheckBox>
#include <QLabel>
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
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "3 traces written to ROHDATA as LINE3D_x_12_500.DAT, with its header "
                                    "LINE3D_x_12_500.PAR (" + exported + ") - open it with File > Load");
    Dialogs().reset();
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

// Each export of a data file names what it wrote in the export group; a manual one says it in a
// notice too (a warning for a cut without columns), an automatic one, which runs after every
// cut shown, does not stop the view with one.
TEST(CutExportWindow, TheDataFileExportSaysWhatItWrote)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    Volume3DFileName[1] = dir.file("CUBE3D.DAT");
    View3DXCuts = true;
    View3DXIncrement = View3DYIncrement = 1.0;
    SampleFormat = 3;
    TQdx3DAnalysis w;
    w.ScrollMemo->AddLine("x: 2");
    w.ExportItems->SetItemIndex(1);
    struct Case {
        bool automatic;
        int columns;
        const char* label;
        MessageKind kind;
        std::string text;
    } cases[] = {
        {false, 60, "x: 2", MessageKind::Information,
         "60 traces written to ROHDATA as CUBE3D_x_2.DAT, with its header CUBE3D_x_2.PAR (" +
             dir.file("ROHDATA/CUBE3D_x_2.DAT") + ") - open it with File > Load"},
        {false, 0, "x: 3", MessageKind::Warning,
         "0 traces written to ROHDATA as CUBE3D_x_3.DAT, with its header CUBE3D_x_3.PAR (" +
             dir.file("ROHDATA/CUBE3D_x_3.DAT") + "): the file holds no trace - the shown cut has no column"},
        {true, 40, "x: 4", MessageKind::Information,
         "40 traces written to ROHDATA as CUBE3D_x_4.DAT, with its header CUBE3D_x_4.PAR (" +
             dir.file("ROHDATA/CUBE3D_x_4.DAT") + ") - open it with File > Load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Dialogs().reset();
        View3DCutLabel = c.label;
        View3DColumns = c.columns;
        View3DRows = 5;
        View3DSlice.Clear(std::max(c.columns, 1), 5);
        if (c.automatic) ExportShownCut(w, true);
        else w.ExportManual->click();
        EXPECT_EQ(w.ExportInfo->text().toStdString(), c.text.substr(0, c.text.find(" - the shown")));
        if (c.automatic) {
            EXPECT_TRUE(Dialogs().texts().empty());
            continue;
        }
        ASSERT_EQ(Dialogs().messages().size(), 1u);
        EXPECT_EQ(Dialogs().messages()[0].kind, c.kind);
        EXPECT_EQ(Dialogs().texts()[0], c.text);
    }
}

// The label of the export group names what each export wrote, whatever the item: after a data
// file, a grid, a KML document or an image it names that file (and nothing that an export
// before wrote); an export that wrote nothing (a KML of a cut with a time axis) leaves it empty.
TEST(CutExportWindow, TheExportLabelNamesWhatEachExportWrote)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    Volume3DFileName[1] = dir.file("LINE3D.DAT");
    View3DXIncrement = View3DYIncrement = 1.0;
    View3DColumns = 3;
    View3DRows = 4;
    View3DSlice.Clear(3, 4);
    View3DSlice(2, 3) = 77;
    SampleFormat = 3;
    TQdx3DAnalysis w;
    w.ScrollMemo->AddLine("x: 12.500 m");
    w.Image1->NewBlankPicture(40, 30);
    struct Case {
        int item;
        bool timeSlice; // else an x-cut
        const char* label;
        std::string text; // "" when the export wrote nothing
        std::string file;
    } cases[] = {
        {1, false, "x: 12.500",
         "3 traces written to ROHDATA as LINE3D_x_12_500.DAT, with its header LINE3D_x_12_500.PAR (" +
             dir.file("ROHDATA/LINE3D_x_12_500.DAT") + ") - open it with File > Load",
         "ROHDATA/LINE3D_x_12_500.DAT"},
        {0, false, "x: 12.500",
         "Surfer grid written to ASCII as LINE3D_x_12_500.GRD (" + dir.file("ASCII/LINE3D_x_12_500.GRD") + ")",
         "ASCII/LINE3D_x_12_500.GRD"},
        {3, false, "x: 12.500", "", ""},
        {3, true, "t: 4",
         "KML document written to ASCII as LINE3D_t_4.KML, with LINE3D_t_4_overlay.png (" +
             dir.file("ASCII/LINE3D_t_4.KML") + ")",
         "ASCII/LINE3D_t_4.KML"},
        {2, true, "t: 4", "image written to ASCII as LINE3D_t_4.png (" + dir.file("ASCII/LINE3D_t_4.png") + ")",
         "ASCII/LINE3D_t_4.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.label);
        Dialogs().reset();
        View3DXCuts = !c.timeSlice;
        View3DSlices = View3DDistanceAxes = c.timeSlice;
        DistanceDimension = c.timeSlice ? "DEGREE" : "METER";
        View3DCutLabel = c.label;
        w.ExportItems->SetItemIndex(c.item);
        w.ExportManual->click();
        EXPECT_EQ(w.ExportInfo->text().toStdString(), c.text);
        if (!c.file.empty()) {
            EXPECT_TRUE(fs::exists(dir.file(c.file)));
        }
    }
}
