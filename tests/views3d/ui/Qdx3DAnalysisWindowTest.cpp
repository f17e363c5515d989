// The 3D window with a loaded volume: the view set-up through the cut-direction and
// arrangement buttons, the window grid, the range edits, the layout of the view windows, the
// options column, the palette, the effects and the export of the view image.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "View3DWindowTestSupport.h"

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/ExampleVolume.h"
#include "views3d/Load3DData.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3dEffectsForm.h"
#include "views3d/ui/View3DWindowHelpers.h"
#include "views3d/ui/View3DWindowSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class Window3DTest : public ::testing::Test {
protected:
    // The window shown, with the example volume of traces x lines x samples loaded.
    TQdx3DAnalysis& Open(int traces = 60, int lines = 40, int samples = 200)
    {
        window = OpenExampleVolumeWindow(dir.path().string(), traces, lines, samples);
        return *window;
    }
    std::vector<std::string> Memo() const { return window->ScrollMemo->Lines(); }
    std::string Info() const { return window->Image1Info->text().toStdString(); }

    TempDir dir;
    std::unique_ptr<TQdx3DAnalysis> window;
};

TEST_F(Window3DTest, ALoadedVolumeIsSetUpForOneXCutAtATime)
{
    TQdx3DAnalysis& w = Open();
    EXPECT_EQ(Info(), "CUBE3D.DAT: 60 lines from 0 to 5.9 with 0.1 METER");
    EXPECT_EQ(View3DCutCount, 60);
    EXPECT_EQ(View3DColumns, 40);
    EXPECT_EQ(View3DRows, 200);
    EXPECT_FALSE(w.TrackBar2->isHidden());
    EXPECT_EQ(w.TrackBar2->minimum(), 1);
    EXPECT_EQ(w.TrackBar2->maximum(), 60);
    EXPECT_EQ(w.TrackBar2->value(), 1);
    EXPECT_EQ(Memo(), (std::vector<std::string>{"1. actual x-line at: 0"}));
    EXPECT_EQ(View3DCutLabel, "x: 0");
    EXPECT_EQ(w.YStartLabel->text(), "TimeStart:");
    EXPECT_EQ(w.ScrollStartLabel->text(), "XStart:");
    EXPECT_EQ(w.ScrollStartEdit->text(), "0");
    // A range end of single precision shown as typed, without its binary noise: half the 0.2 m
    // line spacing before the first line is -0.1000000015 in single precision.
    EXPECT_EQ(w.XStartEdit->text(), "-0.1");
    // 40 line spacings of 0.2 m after it end at 7.9, not at its single-precision sum
    // 7.900000118.
    EXPECT_EQ(w.XEndEdit->text(), "7.9");
    EXPECT_EQ(w.SmoothingText->text(), "0.1");
    EXPECT_TRUE(w.RedrawMenuItem->isEnabled());
    // A single 3D file: the direction and arrangement buttons work, the 2D sorting is hidden.
    for (QWidget* c : std::initializer_list<QWidget*>{w.SpeedButton1, w.SpeedButton2, w.SpeedButton3, w.SpeedButton19,
                                                      w.SpeedButton25, w.SingleFileControl})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.SortGroup2->isHidden());
    EXPECT_FALSE(w.WindowCombinations->isEnabled());
    EXPECT_TRUE(w.ExportGroupBox->isEnabled());
    // The cube's ranges and the individual cut follow the volume.
    EXPECT_EQ(w.Cube3DXmax->maximum(), 60);
    EXPECT_EQ(w.Cube3DXmax->value(), 60);
    EXPECT_EQ(w.Cube3DZmax->value(), 200);
    EXPECT_EQ(w.IndCutZ2->maximum(), 200);
    EXPECT_EQ(w.Cube3DXCutsMax->text(), "(60)");
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(Window3DTest, TheCutDirectionButtonsSetUpTheirCuts)
{
    TQdx3DAnalysis& w = Open();
    w.SpeedButton2->click();
    EXPECT_TRUE(View3DYCuts);
    EXPECT_FALSE(View3DXCuts || View3DSlices);
    EXPECT_TRUE(w.SpeedButton2->Down());
    EXPECT_FALSE(w.SpeedButton1->Down());
    EXPECT_EQ(Info(), "CUBE3D.DAT: 40 lines from 0 to 7.8 with 0.2 METER");
    EXPECT_EQ(w.TrackBar2->maximum(), 40);
    EXPECT_EQ(Memo(), (std::vector<std::string>{"1. actual y-line at: 0"}));
    EXPECT_EQ(w.XStartLabel->text(), "XStart:");

    w.SpeedButton3->click();
    EXPECT_TRUE(View3DSlices);
    EXPECT_EQ(Info(), "CUBE3D.DAT: 200 lines from 0 to 39.8 with 0.2 ns");
    // The slice plot that follows the set-up leaves the factors of its own interpolation (off).
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(w.ScrollEndLabel->text(), "TimeEnd:");
    EXPECT_TRUE(w.DistortionFree->isEnabled());

    // Clicking the chosen direction again keeps it.
    w.SpeedButton3->click();
    EXPECT_TRUE(w.SpeedButton3->Down());
    EXPECT_TRUE(View3DSlices);
}

TEST_F(Window3DTest, TheTrackBarChoosesTheCut)
{
    TQdx3DAnalysis& w = Open();
    w.TrackBar2->setValue(11);
    EXPECT_EQ(Memo(), (std::vector<std::string>{"11. actual x-line at: 1.0000"}));
    EXPECT_EQ(View3DCutLabel, "x: 1.0000");
    // A step of 2: the same cut stays shown at position 6 of 30.
    w.StepEdit->setValue(2);
    EXPECT_EQ(View3DStep, 2);
    EXPECT_EQ(w.TrackBar2->maximum(), 30);
    EXPECT_EQ(w.TrackBar2->value(), 6);
    EXPECT_EQ(w.StepEditText->text(), "0.2");
}

struct WindowsCase {
    int cuts, step, windows;
    const char* grid;
};

TEST_F(Window3DTest, WindowsModeShowsAtMost25Windows)
{
    const WindowsCase cases[] = {{30, 2, 15, "4/4"}, {25, 1, 25, "5/5"}, {26, 2, 13, "4/4"}};
    for (const WindowsCase& c : cases) {
        TQdx3DAnalysis& w = Open(c.cuts, 4, 8);
        w.SpeedButton4->click();
        EXPECT_TRUE(View3DWindowsMode);
        EXPECT_FALSE(View3DScrollMode);
        EXPECT_EQ(View3DStep, c.step) << c.cuts;
        EXPECT_EQ(View3DWindowCount, c.windows) << c.cuts;
        EXPECT_EQ(w.WindowCombinations->currentText().toStdString(), c.grid) << c.cuts;
        EXPECT_TRUE(w.WindowCombinations->isEnabled());
        EXPECT_TRUE(w.TrackBar2->isHidden());
        EXPECT_TRUE(w.ScrollMemo->isHidden());
        // The grid stands right of the options column: its first column is not covered.
        ASSERT_TRUE(w.ScrollGroupBox->isVisible());
        EXPECT_EQ(w.ScrollBox1->x(), w.ScrollGroupBox->geometry().right() + 1 + 10);
        EXPECT_FALSE(w.ScrollBox1->geometry().intersects(w.ScrollGroupBox->geometry()));
        // The next window starts from its design state again.
        window.reset();
    }
}

struct GridBoxCase {
    int count;
    std::vector<std::string> items;
    const char* text;
    int columns, rows;
};

TEST_F(Window3DTest, ChooseWindowGridFillsTheCombinationBox)
{
    TQdx3DAnalysis w;
    const GridBoxCase cases[] = {
        {6, {"1/6", "2/3", "3/2", "6/1"}, "2/3", 2, 3},
        {3, {"1/3", "2/2", "3/1"}, "2/2", 2, 2},
        {1, {"1/1"}, "1/1", 1, 1},
        {5, {"1/5", "2/3", "3/2", "5/1"}, "2/3", 2, 3},
    };
    for (const GridBoxCase& c : cases) {
        int count = c.count, columns = 0, rows = 0;
        ChooseWindowGrid(w, count, columns, rows);
        std::vector<std::string> items;
        for (int i = 0; i < w.WindowCombinations->count(); ++i)
            items.push_back(w.WindowCombinations->itemText(i).toStdString());
        EXPECT_EQ(items, c.items) << c.count;
        EXPECT_EQ(w.WindowCombinations->currentText().toStdString(), c.text) << c.count;
        EXPECT_EQ(columns, c.columns) << c.count;
        EXPECT_EQ(rows, c.rows) << c.count;
    }
    // No windows: the box and the grid keep what they had.
    int count = 0, columns = 9, rows = 8;
    ChooseWindowGrid(w, count, columns, rows);
    EXPECT_EQ(w.WindowCombinations->count(), 4);
    EXPECT_EQ(w.WindowCombinations->currentText(), "2/3");
    EXPECT_EQ(columns, 9);
    EXPECT_EQ(rows, 8);
    // A choice of the user sets the grid.
    w.WindowCombinations->setCurrentText("5/1");
    EXPECT_EQ(View3DWindowGridColumns, 5);
    EXPECT_EQ(View3DWindowGridRows, 1);
}

TEST_F(Window3DTest, ARangeEditThatIsNoNumberKeepsItsValueAndSaysWhich)
{
    TQdx3DAnalysis& w = Open();
    const double start = View3DWindowXStart[1];
    const double cutEnd = View3DCutEnd;
    w.XStartEdit->setText("abc");
    w.XEndEdit->setText("12.5");
    w.ScrollStartEdit->setText("");
    w.ScrollEndEdit->setText("abc");
    ReadViewRangeEdits(w, nullptr);
    EXPECT_DOUBLE_EQ(View3DWindowXStart[1], start);
    EXPECT_DOUBLE_EQ(View3DWindowXEnd[1], 12.5);
    EXPECT_DOUBLE_EQ(View3DCutStart, 0.0);
    // The cut end is kept too (not set to 0): the 60th of the traces 0.1 m apart from 0, 5.9.
    EXPECT_DOUBLE_EQ(View3DCutEnd, cutEnd);
    ASSERT_EQ(Dialogs().texts().size(), 2u);
    EXPECT_EQ(Dialogs().texts()[0].rfind("'abc' in YStart: is not a valid floating point value", 0), 0u);
    EXPECT_EQ(Dialogs().texts()[1], "'abc' in XEnd: is not a valid floating point value - 5.9 is kept");
    // The edits show the kept values again, so the next reading is quiet.
    EXPECT_EQ(w.ScrollEndEdit->text(), "5.9");
    EXPECT_NE(w.XStartEdit->text(), "abc");
    ReadViewRangeEdits(w, nullptr);
    EXPECT_EQ(Dialogs().texts().size(), 2u);
    // The cube's value range: "-" leaves it, a number is taken, text is reported.
    w.Cube3DMinValueEdit->setText("-");
    w.Cube3DMaxValueEdit->setText("250");
    ReadViewRangeEdits(w, nullptr);
    EXPECT_FLOAT_EQ(CubeValueMax, 250.0f);
    w.Cube3DMaxValueEdit->setText("x1");
    ReadViewRangeEdits(w, nullptr);
    EXPECT_FLOAT_EQ(CubeValueMax, 250.0f);
    EXPECT_EQ(Dialogs().texts().back(), "'x1' in the maximum value is not a valid floating point value - 250 is kept");
}

TEST_F(Window3DTest, ASecondWindowStandsBesideOrBelowTheFirst)
{
    TQdx3DAnalysis& w = Open();
    for (const bool horizontal : {true, false}) {
        SplitHorizontal = horizontal;
        w.ShowSecondView();
        EXPECT_TRUE(w.Second3DFile->isChecked());
        const QRect first = w.ScrollBox1->geometry();
        const QRect second = w.ScrollBox2->geometry();
        EXPECT_FALSE(w.ScrollBox2->isHidden());
        EXPECT_EQ(second.size(), first.size());
        if (horizontal) {
            EXPECT_EQ(second.left(), first.left() + first.width() + 1);
            EXPECT_EQ(second.top(), first.top());
        } else {
            EXPECT_EQ(second.left(), first.left());
            EXPECT_EQ(second.top(), first.top() + first.height() + 1);
        }
        w.HideSecondView();
        EXPECT_TRUE(w.ScrollBox2->isHidden());
        EXPECT_FALSE(w.Second3DFile->isChecked());
    }
}

TEST_F(Window3DTest, TheOptionsColumnOpensAndClosesAndTheViewsFollow)
{
    TQdx3DAnalysis& w = Open();
    const int column = w.ScrollGroupBox->width();
    EXPECT_EQ(w.ScrollBox1->x(), column + 10);
    w.SpeedButton6->click();
    EXPECT_TRUE(w.ScrollGroupBox->isHidden());
    EXPECT_EQ(w.ScrollBox1->x(), 10);
    EXPECT_EQ(w.Image1Info->x(), 0);
    // The shown cut is read out again after the layout.
    EXPECT_EQ(Memo(), (std::vector<std::string>{"1. actual x-line at: 0"}));
    w.SpeedButton6->click();
    EXPECT_FALSE(w.ScrollGroupBox->isHidden());
    EXPECT_EQ(w.ScrollBox1->x(), column + 10);
}

TEST_F(Window3DTest, AResizeLaysTheViewsOutForTheNewClientArea)
{
    TQdx3DAnalysis& w = Open();
    w.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(View3DClientWidth, w.ClientArea->width() - 20);
    EXPECT_EQ(View3DClientHeight, w.ClientArea->height() - w.Panel1->height() - 20);
    EXPECT_EQ(w.ScrollBox1->width(), View3DClientWidth - w.ScrollGroupBox->width() - 10);
    EXPECT_LE(w.ScrollMemo->geometry().bottom(), w.ClientArea->height());
    EXPECT_EQ(Memo(), (std::vector<std::string>{"1. actual x-line at: 0"}));
}

TEST_F(Window3DTest, TheXyzArrangementShowsThreeWindowsAndTurnsAnUnfitDepthOff)
{
    TQdx3DAnalysis& w = Open();
    PlotVelocity = 0.0f; // no depth: the time axis cannot be sized by it
    w.SpeedButton25->click();
    EXPECT_TRUE(w.SpeedButton25->Down());
    EXPECT_TRUE(w.SpeedButton5->Down());
    EXPECT_TRUE(View3DXYZActive);
    for (QScrollArea* box : {w.ScrollBox1, w.ScrollBox2, w.ScrollBox3}) EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(w.XYZCutsGroupBox->isHidden());
    EXPECT_TRUE(w.ScrollGroupBox1->isHidden());
    EXPECT_TRUE(w.TrackBar2->isHidden());
    EXPECT_EQ(w.XTrackEdit->maximum(), 60);
    EXPECT_EQ(w.YTrackBar->maximum(), 40);
    EXPECT_EQ(w.ZTrackEdit->maximum(), 200);
    EXPECT_FALSE(w.DepthAxisSizeXYZ->isChecked());
    EXPECT_FALSE(DepthAxisSizeGuard);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "z-scale differs too much from x- and/or y-scale - option time axis free of "
                                    "distortion will be deactivated");
    // Back to one cut.
    w.SpeedButton5->click();
    EXPECT_FALSE(w.SpeedButton25->Down());
    EXPECT_FALSE(View3DXYZActive);
    EXPECT_TRUE(w.ScrollBox3->isHidden());
    EXPECT_FALSE(w.TrackBar2->isHidden());
}

TEST_F(Window3DTest, TheCubeArrangementShowsTheCubeOptions)
{
    TQdx3DAnalysis& w = Open();
    w.SpeedButton19->click();
    EXPECT_TRUE(View3DCubeMode);
    EXPECT_FALSE(w.Cube3DOptions->isHidden());
    EXPECT_TRUE(w.ScrollGroupBox->isHidden());
    EXPECT_FALSE(w.NonCubeControl->isEnabled());
    EXPECT_FALSE(w.NonCubeControl2->isEnabled());
    // The options keep their place: window 1 starts right of them.
    EXPECT_EQ(w.ScrollBox1->x(), w.ScrollGroupBox->width() + 10);
    // Plane modes switch the boxes of their options.
    w.Cube3DScrollPlanes->click();
    EXPECT_FALSE(w.Cube3DSingleBox->isHidden());
    EXPECT_FALSE(w.Cube3DScrollEdit->isHidden());
    EXPECT_TRUE(w.Cube3DCutBox->isHidden());
    w.Cube3DFullPlanes->click();
    EXPECT_FALSE(w.Cube3DFullBox->isHidden());
    EXPECT_TRUE(w.Cube3DFillScalePanel->isHidden());
    EXPECT_TRUE(w.Cube3DShading->isEnabled());
    w.Cube3DShading->setChecked(true);
    EXPECT_FALSE(w.Cube3DFullColorBox->isHidden());
    w.SBAngZ->setValue(45);
    EXPECT_FLOAT_EQ(CubeAngleZ, 45.0f);
    EXPECT_EQ(w.NLabGamma->text(), "45");
}

TEST_F(Window3DTest, ThePlotOptionsGiveTheSurfaceThe3DPalette)
{
    TQdx3DAnalysis& w = Open();
    DefaultPaletteTable(false);
    ResetPlotOptionDefaults();
    for (int k = 0; k < 257; ++k) {
        DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = 11;
        DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = 22;
        DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    }
    TPlotOptions options;
    PlotOptionsTarget = 2;
    ShowDepthAxis = true;
    options.FormClose();
    const QList<QRgb> table = w.dpb->DIBSurface().ColorTable();
    EXPECT_EQ(table[1], qRgb(0, 0, 0));
    EXPECT_EQ(table[0], qRgb(255, 255, 255));
    EXPECT_EQ(table[9], qRgb(255, 255, 255));
    EXPECT_EQ(table[10], qRgb(11, 22, 0));
    EXPECT_EQ(table[20], qRgb(11, 22, 10));
    EXPECT_EQ(AppPalette->LogPalette.palEntry[1].peRed, 0);
    EXPECT_TRUE(View3DShowDepth);
    // Another target leaves the 3D surface alone.
    DisplayColourTable[ColourRowBlue][0] = 99;
    PlotOptionsTarget = 0;
    options.FormClose();
    EXPECT_EQ(w.dpb->DIBSurface().ColorTable()[10], qRgb(11, 22, 0));
}

TEST_F(Window3DTest, ThePaletteListAndTheAmplitudeScale)
{
    DefaultPaletteTable(false);
    PlotMode = "Pointmode";
    PlotScale = 3.5f;
    TQdx3DAnalysis w;
    Update3DPaletteLabels(w, &w);
    ASSERT_EQ(w.PredefinedPalettes->count(), PaletteCount);
    EXPECT_EQ(w.PredefinedPalettes->itemText(0).toStdString(), BuiltInPaletteNames[0]);
    EXPECT_EQ(w.PredefinedPalettes->currentText().toStdString(), BuiltInPaletteNames[ActivePalette - 1]);
    EXPECT_EQ(w.AmplScaleEdit->text(), "3.5");
    // From the plot options' automatic scaling only the scale is written.
    TPlotOptions options;
    PlotOptions = &options;
    w.PredefinedPalettes->clear();
    PlotScale = 8.0f;
    Update3DPaletteLabels(w, options.AutoScale);
    EXPECT_EQ(w.PredefinedPalettes->count(), 0);
    EXPECT_EQ(w.AmplScaleEdit->text(), "8");
    PlotOptions = nullptr;
    // An active palette outside 1..50 refills the list and leaves its text.
    ActivePalette = 0;
    Update3DPaletteLabels(w, &w);
    EXPECT_EQ(w.PredefinedPalettes->count(), PaletteCount);
    // Choosing a palette makes it the active one and the surface's colours.
    w.PredefinedPalettes->setCurrentIndex(1);
    EXPECT_EQ(ActivePalette, 2);
    EXPECT_EQ(w.dpb->DIBSurface().ColorTable()[11],
              qRgb(DisplayColourTable[ColourRowRed][1], DisplayColourTable[ColourRowGreen][1],
                   DisplayColourTable[ColourRowBlue][1]));
}

TEST_F(Window3DTest, TheEffectsWindowChoosesTheEffectsOfTheViews)
{
    TQdx3DAnalysis& w = Open();
    w.Effects->click();
    ASSERT_TRUE(w.Effects->Down());
    TQdx3dEffectsForm* effects = w.EffectsForm();
    EXPECT_TRUE(effects->isVisible());
    EXPECT_EQ(effects->objectName(), "Qdx3dEffectsForm");
    EXPECT_EQ(effects->BumpmappingStrength->value(), 50);
    EXPECT_EQ(effects->BumpmappingStrength->singleStep(), 10);
    EXPECT_EQ(effects->ErosionDilationWindow->value(), 1);
    EXPECT_EQ(effects->ErosionDilationWindow->maximum(), 10);
    effects->Dilation->setChecked(true);
    effects->ErosionDilationWindow->setValue(2);
    EXPECT_TRUE(View3DEffects.Dilation);
    EXPECT_EQ(View3DEffects.ErosionDilationWindow, 2);

    w.Image1->NewBlankPicture(40, 40);
    w.Image1->Picture().fill(Qt::black);
    w.Image1->Picture().setPixel(20, 20, qRgb(255, 255, 255));
    Apply3DViewEffects(w, View3DRect{10, 10, 30, 30}, w.Image1);
    // A 5 x 5 square around the bright pixel (window 2).
    EXPECT_EQ(w.Image1->Picture().pixel(18, 22), qRgb(255, 255, 255));
    EXPECT_EQ(w.Image1->Picture().pixel(17, 20), qRgb(0, 0, 0));
    // With the button up nothing happens.
    effects->close();
    EXPECT_FALSE(w.Effects->Down());
    w.Image1->Picture().fill(Qt::black);
    w.Image1->Picture().setPixel(20, 20, qRgb(255, 255, 255));
    Apply3DViewEffects(w, View3DRect{10, 10, 30, 30}, w.Image1);
    EXPECT_EQ(w.Image1->Picture().pixel(19, 20), qRgb(0, 0, 0));
}

TEST_F(Window3DTest, TheViewImageIsExportedWithItsColourBar)
{
    TQdx3DAnalysis& w = Open();
    w.ShowColorBars->trigger();
    ASSERT_TRUE(w.ShowColorBars->isChecked());
    ASSERT_FALSE(w.ColorBarsImage->isHidden());
    w.Image1->NewBlankPicture(120, 80);
    ExportViewImage(w);
    const std::string file = dir.file("ASCII/CUBE3D_x_0.png");
    EXPECT_EQ(StepResultDataFilePath, file);
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size().width(), 120 + w.ColorBarsImage->Picture().width() + 20);
    EXPECT_EQ(reader.size().height(), 80);
    EXPECT_EQ(w.ImageEnView1->Picture().size(), QSize(2, 2));
}

TEST_F(Window3DTest, ControlsWithoutAFunctionAreShownDisabledWithTheirTooltip)
{
    TQdx3DAnalysis w;
    // The button that names the kind of the data.
    EXPECT_FALSE(w.SpeedButton18->isEnabled());
    EXPECT_EQ(w.SpeedButton18->toolTip().toStdString(), "The program does not offer this function.");
    EXPECT_EQ(w.SpeedButton18->text(), "3D-raw");
    // The three autoscroll buttons below the track bar are offered.
    const QList<QToolButton*> autoscroll = w.Panel5->findChildren<QToolButton*>();
    ASSERT_EQ(autoscroll.size(), 3);
    for (QToolButton* b : autoscroll) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_NE(b->toolTip().toStdString(), "The program does not offer this function.");
    }
    // The envelope of the primary file needs a primary file.
    w.ShowTimeSliceInAddition->click();
    EXPECT_EQ(Dialogs().texts().back(), "no primary 3D-file loaded");
}

TEST_F(Window3DTest, WhatALoadDoesToTheWindow)
{
    TQdx3DAnalysis w;
    w.SetPartButtons("next 1 of 3", "pred 1 of 3");
    EXPECT_TRUE(w.SpeedButton22->isEnabled());
    EXPECT_EQ(w.SpeedButton23->text(), "pred 1 of 3");
    w.SetModeButtonCaptions("Z-line", "Snapshot", "X-line");
    EXPECT_EQ(w.SpeedButton2->text(), "Snapshot");
    w.SetImage5Visible(true);
    EXPECT_FALSE(w.Image5->isHidden());
    w.ScrollMemoAdd("a");
    w.ScrollMemoAdd("b");
    w.ScrollMemoDelete(0);
    EXPECT_EQ(w.ScrollMemo->Lines(), std::vector<std::string>{"b"});
    // Without files the adjustment reads no extent and loads nothing.
    EXPECT_TRUE(w.AdjustTwo3DFiles(5));
    EXPECT_TRUE(w.WorkingInfo->isHidden());
    // The normalization table shown for the volume.
    Volume3DXCount = 12;
    Volume3DYCount = 7;
    Volume3DSampleCount = 30;
    Normalize3DCutTable[1].XTo = 12;
    Normalize3DCutTable[1].ZFrom = 1;
    Normalize3DCutTable[1].ZTo = 30;
    Normalize3DCutTable[1].Factor = 1.5f;
    w.ShowNormalize3DCuts();
    EXPECT_EQ(w.Normalize3DXCutEndEdit->maximum(), 12);
    EXPECT_EQ(w.Normalize3DXCutEndEdit->value(), 12);
    EXPECT_EQ(w.Normalize3DYCutEndEdit->maximum(), 7);
    EXPECT_EQ(w.Normalize3DZCutEndEdit->value(), 30);
    EXPECT_EQ(w.Normalize3DCutNormalizeFactorEdit->text(), "1.5");
    EXPECT_EQ(w.Normalize3DCutNormalizeMode->ItemIndex(), 0);
}

} // namespace
