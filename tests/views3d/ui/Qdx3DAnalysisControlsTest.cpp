// The 3D window's controls: every one under its name, with its kind, caption and design state,
// and the menus.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "views3d/View3DState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The caption a control shows: a button's or check box's text, a label's text, a group box's
// title (a radio group's followed by its items).
std::string CaptionOf(const QWidget* c)
{
    // qobject_cast also accepts classes derived from the one asked for, so the more special radio
    // group is asked before the plain group box further down. Taken by that branch, a radio group
    // would give its title alone and lose the items.
    if (auto* group = qobject_cast<const TRadioGroup*>(c)) {
        std::string text = group->title().toStdString() + ":";
        // The first item follows the colon after a blank, the later ones after a comma: the title
        // "mode" with the items "constant" and "time-dependent" becomes "mode: constant,
        // time-dependent". A group without items gives the title and the colon.
        for (int i = 0; i < group->ItemCount(); ++i) text += (i ? ", " : " ") + group->Item(i)->text().toStdString();
        return text;
    }
    // The common base class covers push buttons, check boxes and the TSpeedButton rows in one
    // branch. text() keeps a "&" that marks a shortcut letter, so an expected caption has to spell
    // it as the window does.
    if (auto* button = qobject_cast<const QAbstractButton*>(c)) return button->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(c)) return label->text().toStdString();
    if (auto* box = qobject_cast<const QGroupBox*>(c)) return box->title().toStdString();
    // Edits, spin boxes, combo boxes, frames and images end here. An empty caption in their rows
    // therefore says nothing about the text they hold: what XStartEdit contains, for instance, is
    // not compared.
    return "";
}

// The design state: down or up, checked or not, the item index, a spin edit's or scroll
// bar's value.
std::string StateOf(const QWidget* c)
{
    // Unlike the caption, the state is asked of TSpeedButton itself and not of the button base
    // class, so a plain push button such as PlotButton matches no branch and has the state "".
    if (auto* button = qobject_cast<const TSpeedButton*>(c)) return button->Down() ? "down" : "up";
    if (auto* box = qobject_cast<const QCheckBox*>(c)) return box->isChecked() ? "checked" : "unchecked";
    // The index counts from 0 in the order CaptionOf lists the items: "item 1" of ExportItems,
    // with the items ASCII, Zozozor, GeoTiff and KML, is Zozozor.
    if (auto* group = qobject_cast<const TRadioGroup*>(c)) return "item " + std::to_string(group->ItemIndex());
    // A spin box holds its value within its minimum and maximum, so this is the value after that
    // limit was applied, which can differ from the number the window tried to set.
    if (auto* spin = qobject_cast<const QSpinBox*>(c)) return "value " + std::to_string(spin->value());
    // A TTrackBar is a QSlider and not a QScrollBar, so it does not match here. The track bar rows
    // carry the state "" and their positions are not compared by this table.
    if (auto* bar = qobject_cast<const QScrollBar*>(c)) return "value " + std::to_string(bar->value());
    return "";
}

// What one control must look like right after the window is built. The strings are never null, and
// "" is the expected text wherever CaptionOf or StateOf has no branch for the kind.
struct ControlCase {
    // The object name, by which the control is looked up among the window's children. Renaming a
    // control in the window needs the same change here, or the lookup finds nothing.
    const char* name;
    // The class name as Qt's meta object reports it. It is the exact class and not a base, and a
    // class without its own Q_OBJECT reports the nearest base that has one.
    const char* kind;
    // In the form CaptionOf builds, so a radio group's row holds title and items in one string,
    // and reordering the items changes it.
    const char* caption;
    bool visible; // the control's own visibility
    // Unlike the visibility, this is the effective state: Qt reports a control as disabled also
    // when a parent of it is disabled.
    bool enabled;
    // In the form StateOf builds: "down", "checked", "item 0", "value 30", or "" for a kind
    // without a state.
    const char* state;
};

// The order of the rows is free, since controls are found by name. A control without a row is not
// checked: IndCutX1 and IndCutZ3 have rows, while IndCutY1, which the tools tests use, has none.
// Captions are compared character for character, so a new wording in the window must be repeated
// here exactly.
const ControlCase Controls[] = {
    // View windows and images.
    {"ScrollBox1", "QScrollArea", "", true, true, ""},
    {"ScrollBox2", "QScrollArea", "", false, true, ""},
    {"ScrollBox3", "QScrollArea", "", false, true, ""},
    {"Image1", "TImage", "", true, true, ""},
    {"Image2", "TImage", "", true, true, ""},
    {"Image3", "TImage", "", true, true, ""},
    {"Image1Work", "TImage", "", false, true, ""},
    {"Image2Work", "TImage", "", false, true, ""},
    {"Image3Work", "TImage", "", false, true, ""},
    {"PaintBox1", "QWidget", "", false, true, ""},
    {"dpb", "TDIBPaintBox", "", false, true, ""},
    {"ColorBarsImage", "TImage", "", false, true, ""},
    {"CubeImage", "TImage", "", true, true, ""},
    {"CubeImageXYZ", "TImage", "", true, true, ""},
    {"Image5", "TImage", "", false, true, ""},
    {"Image6", "TImage", "", false, true, ""},
    {"ImageEnView1", "TImage", "", false, true, ""},
    {"Image1Info", "QLabel", "", true, true, ""},
    {"WorkingInfo", "QLabel", "reading data - please wait", false, true, ""},
    {"CentredPanel", "QFrame", "", false, true, ""},
    {"IndCutGroupBox", "QGroupBox", "individual cut", false, true, ""},
    {"IndCutX1", "QSpinBox", "", true, true, "value 1"},
    {"IndCutZ3", "QSpinBox", "", true, true, "value 1"},
    {"KMLGroupBox", "QGroupBox", "KML export", false, true, ""},
    // Mode buttons and arrangement.
    {"Panel1", "QFrame", "", true, true, ""},
    {"SpeedButton1", "TSpeedButton", "X-Cuts", true, true, "down"},
    {"SpeedButton2", "TSpeedButton", "Y-Cuts", true, true, "up"},
    {"SpeedButton3", "TSpeedButton", "Slices", true, true, "up"},
    {"yscansLabel", "QLabel", "y-scans", true, true, ""},
    {"XScansLabel", "QLabel", "x-scans", true, true, ""},
    {"SpeedButton4", "TSpeedButton", "Windows", true, true, "up"},
    {"SpeedButton5", "TSpeedButton", "Scroll", true, true, "down"},
    {"SpeedButton19", "TSpeedButton", "3D-cube", true, true, "up"},
    {"SpeedButton25", "TSpeedButton", "xyz-cuts", true, true, "up"},
    {"SpeedButton24", "TSpeedButton", "indiv. cut", true, true, "up"},
    {"SpeedButton6", "TSpeedButton", "Options", true, true, "down"},
    {"SpeedButton18", "TSpeedButton", "3D-raw", true, false, "up"},
    {"SpeedButton22", "TSpeedButton", "next", true, false, "up"},
    {"SpeedButton23", "TSpeedButton", "pred", true, false, "up"},
    {"SpeedButton16", "TSpeedButton", "Redraw", true, true, "up"},
    {"SpeedButton17", "TSpeedButton", "Reset", true, true, "up"},
    {"StatGlassButton", "TSpeedButton", "Glass", true, true, "up"},
    {"StatGlassWinButton", "TSpeedButton", "Glass-W", true, true, "up"},
    {"SpeedPick", "TSpeedButton", "Pick", true, true, "up"},
    {"Effects", "TSpeedButton", "Effects", true, true, "up"},
    {"SpeedButton0", "TSpeedButton", "Copy", true, true, "up"},
    {"TrackBar2", "TTrackBar", "", false, true, ""},
    {"Panel5", "QFrame", "", false, true, ""},
    {"ScrollMemo", "TMemo", "", false, true, ""},
    {"WindowCombinations", "QComboBox", "", true, false, ""},
    {"WindowCombinationLabel", "QLabel", "windows x/y", true, false, ""},
    {"SortGroup1", "TRadioGroup", "sort by: rows, colums", true, false, "item 0"},
    {"SortGroup2", "TRadioGroup", "sort by: filenames, const.coord., prof.coord.", false, true, "item 0"},
    {"ShowWindowNames", "QCheckBox", "show name", true, true, "unchecked"},
    {"DistortionFree", "QCheckBox", "free of distortion", true, true, "unchecked"},
    {"PickPanel", "QFrame", "", false, true, ""},
    {"UsePickCode", "QCheckBox", "colors by pickcode", true, true, "unchecked"},
    {"PickShowXYProjection", "QCheckBox", "show in interactive choice", true, true, "unchecked"},
    {"ActPickCode", "QLabel", "pickcode 1", true, true, ""},
    {"PickPanel4", "QFrame", "", true, true, ""},
    {"PickCodesShow", "QPushButton", "show", true, true, ""},
    {"PickCodeRichEdit", "QTextEdit", "", false, true, ""},
    {"CoreAdaptations", "QGroupBox", "core adaptations", false, true, ""},
    {"SingleFileControl", "QFrame", "", true, true, ""},
    {"NonCubeControl", "QFrame", "", true, true, ""},
    {"NonCubeControl2", "QFrame", "", true, true, ""},
    {"PredefinedPalettes", "QComboBox", "", true, true, ""},
    {"AmplScaleEdit", "QLineEdit", "", true, true, ""},
    // Options column.
    {"ScrollGroupBox", "QScrollArea", "", true, true, ""},
    {"ScrollGroupBox1", "QGroupBox", "Options Menu", true, true, ""},
    {"XStartLabel", "QLabel", "XStart:", true, true, ""},
    {"XEndLabel", "QLabel", "XEnd:", true, true, ""},
    {"YStartLabel", "QLabel", "YStart:", true, true, ""},
    {"YEndLabel", "QLabel", "YEnd:", true, true, ""},
    {"ScrollStartLabel", "QLabel", "TimeStart:", true, true, ""},
    {"ScrollEndLabel", "QLabel", "TimeEnd:", true, true, ""},
    {"XStartEdit", "QLineEdit", "", true, true, ""},
    {"XEndEdit", "QLineEdit", "", true, true, ""},
    {"YStartEdit", "QLineEdit", "", true, true, ""},
    {"YEndEdit", "QLineEdit", "", true, true, ""},
    {"ScrollStartEdit", "QLineEdit", "", true, true, ""},
    {"ScrollEndEdit", "QLineEdit", "", true, true, ""},
    {"SmoothingEdit", "QSpinBox", "", true, true, "value 1"},
    {"SmoothingText", "QLabel", "0", true, true, ""},
    {"StepEdit", "QSpinBox", "", true, true, "value 1"},
    {"StepEditText", "QLabel", "0", true, true, ""},
    {"PlotButton", "QPushButton", "1/1 Replot", true, true, ""},
    {"ShowTimeSliceInAddition", "QCheckBox", "timeslice in addition", true, true, "unchecked"},
    {"Shift3DCutActive", "QCheckBox", "shift cuts", true, true, "unchecked"},
    {"Normalize3DCutActive", "QCheckBox", "normalize cuts", true, true, "unchecked"},
    {"Normalize3DXCutStartEdit", "QSpinBox", "", true, true, "value 0"},
    {"Normalize3DZCutEndEdit", "QSpinBox", "", true, true, "value 0"},
    {"Normalize3DCutNormalizeMode", "TRadioGroup", "mode: constant, time-dependent", true, true, "item 0"},
    {"Normalize3DCutNormalizeFactorEdit", "QLineEdit", "", true, true, ""},
    {"ExportGroupBox", "QGroupBox", "export single cuts", true, true, ""},
    {"ExportManual", "QPushButton", "export", true, true, ""},
    {"ExportAuto", "QCheckBox", "automatic", true, true, "unchecked"},
    {"ExportItems", "TRadioGroup", "format: ASCII, Zozozor, GeoTiff, KML", true, true, "item 1"},
    {"Panel6", "QFrame", "", true, true, ""},
    {"HistogramEqualization", "QCheckBox", "histogram equalization", true, true, "unchecked"},
    {"SharpenEdges", "QCheckBox", "sharpen edges", true, true, "unchecked"},
    {"MedianFilter", "QCheckBox", "median filter", true, true, "unchecked"},
    {"DilationErosionFilter", "QCheckBox", "dilation/erosion", true, true, "unchecked"},
    {"ContrastStretching", "QCheckBox", "contrast stretching", true, true, "unchecked"},
    {"SquareAmplitudes", "QCheckBox", "squared amplitudes", true, true, "unchecked"},
    {"SquareAmplitudesUseMean", "QCheckBox", "use mean", true, true, "unchecked"},
    {"FilterSize", "TRadioGroup", "filter: 3*3 disk/li., 3*3 disk, 3*3 square, 5*5 disk", true, true, "item 0"},
    {"SharpenEdgesStrength", "TRadioGroup", "sharpening: soft, strong", true, true, "item 0"},
    {"XYZCutsGroupBox", "QGroupBox", "XYZ-cuts options", false, true, ""},
    {"XTrackBar", "TTrackBar", "", true, true, ""},
    {"YTrackBar", "TTrackBar", "", true, true, ""},
    {"ZTrackBar", "TTrackBar", "", true, true, ""},
    {"XTrackEdit", "QSpinBox", "", true, true, "value 1"},
    {"YTrackEdit", "QSpinBox", "", true, true, "value 1"},
    {"ZTrackEdit", "QSpinBox", "", true, true, "value 1"},
    {"XYZCutsGrouping", "TRadioGroup", "grouping: by geometry, by colums/rows, by rows/colums, by colums, by rows", true,
     true, "item 0"},
    {"DistortionFreeXYZ", "QCheckBox", "xy-axis free of distortion", true, true, "checked"},
    {"DepthAxisSizeXYZ", "QCheckBox", "time-axis free of distortion", true, true, "checked"},
    {"XYZSmoothingEdit", "QSpinBox", "", true, true, "value 1"},
    {"VelocityEdit", "QLineEdit", "", true, true, ""},
    // Cube options.
    {"Cube3DOptions", "QScrollArea", "", false, true, ""},
    {"SBAngX", "QScrollBar", "", true, true, "value 30"},
    {"SBAngY", "QScrollBar", "", true, true, "value 30"},
    {"SBAngZ", "QScrollBar", "", true, true, "value 0"},
    {"NLabAlpha", "QLabel", "30", true, true, ""},
    {"NLabBeta", "QLabel", "30", true, true, ""},
    {"NLabGamma", "QLabel", "0", true, true, ""},
    {"Cube3DScaleXEdit", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DScaleYEdit", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DScaleZEdit", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DMagn", "QSpinBox", "", true, true, "value 100"},
    {"Cube3DXMin", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DYMin", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DZmin", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DXmax", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DYmax", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DZmax", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DFrontPlanes", "TSpeedButton", "front", true, true, "down"},
    {"Cube3DBackPlanes", "TSpeedButton", "back", true, true, "up"},
    {"Cube3DScrollPlanes", "TSpeedButton", "scroll", true, true, "up"},
    {"Cube3DSinglePlanes", "TSpeedButton", "single", true, true, "up"},
    {"Cube3DFullPlanes", "TSpeedButton", "full", true, true, "up"},
    {"Cube3DSingleBox", "QFrame", "", false, true, ""},
    {"Cube3DXcutsEdit", "QLineEdit", "", true, true, ""},
    {"Cube3DycutsEdit", "QLineEdit", "", true, true, ""},
    {"Cube3DZCutsEdit", "QLineEdit", "", true, true, ""},
    {"Cube3DStepEdit", "QSpinBox", "", true, true, "value 1"},
    {"Cube3DXCutsMax", "QLabel", "(0)", true, true, ""},
    {"Cube3DYCutsMax", "QLabel", "(0)", true, true, ""},
    {"Cube3DZCutsMax", "QLabel", "(0)", true, true, ""},
    {"Cube3DScrollLabel", "QLabel", "planes", false, true, ""},
    {"Cube3DScrollEdit", "QSpinBox", "", false, true, "value 1"},
    {"Cube3DScrollSwitchMode", "QCheckBox", "switch mode", false, true, "unchecked"},
    {"Cube3DCutBox", "QGroupBox", "cut cube", true, true, ""},
    {"Cube3DFullBox", "QFrame", "", false, true, ""},
    {"Cube3DFullInterpolBox", "TRadioGroup", "direction: x, y, z", true, true, "item 0"},
    {"Cube3DFullShadingBox", "TRadioGroup", "filter: no, sqrt, ln, med.1, med.2", false, true, "item 0"},
    {"Cube3DFullColorBox", "TRadioGroup", "colors: gray, act.p., blue, red", false, true, "item 0"},
    {"Cube3DFullIntensityChange", "QSpinBox", "", false, true, "value 100"},
    {"Cube3DFullIntensityChangeLabel", "QLabel", "contrast", false, true, ""},
    {"Cube3DShading", "QCheckBox", "shading", true, false, "unchecked"},
    {"Cube3DFullShowBox", "QCheckBox", "show progress", true, true, "unchecked"},
    {"Cube3DFillScalePanel", "QFrame", "", true, true, ""},
    {"Cube3DScale", "QSpinBox", "", true, true, "value 100"},
    {"Cube3DHide", "QCheckBox", "hide", true, true, "checked"},
    {"Cube3DActualize", "QCheckBox", "update", true, true, "unchecked"},
    {"Cube3DShowBorder", "QCheckBox", "show border", true, true, "unchecked"},
    {"Cube3DValueRangeBox", "TRadioGroup", "value range: all, inside, outside, isoline", true, true, "item 0"},
    {"Cube3DMinValueEdit", "QLineEdit", "", true, true, ""},
    {"Cube3DMaxValueEdit", "QLineEdit", "", true, true, ""},
    {"FlipZAxis", "QCheckBox", "flip z-axis", true, true, "unchecked"},
    {"BlackBackground", "QCheckBox", "black background", true, true, "unchecked"},
    {"DisplayRotationAxisBox", "QCheckBox", "rotation axes", true, true, "unchecked"},
    {"Cube3DCutActive", "QCheckBox", "cut active", true, true, "unchecked"},
    {"CubeCutKeepCornerPoint", "QCheckBox", "keep corner point", true, true, "unchecked"},
};

// Builds one window, loads no data and compares it with the table row by row. A wrong property is
// reported with the control's name and the walk goes on, so one run shows the differing properties
// up to the first control that is not found.
TEST(Qdx3DAnalysisControls, EveryControlUnderItsNameInItsDesignState)
{
    TQdx3DAnalysis w;
    EXPECT_EQ(w.objectName(), "Qdx3DAnalysis");
    EXPECT_EQ(w.windowTitle(), "Zozozor - 3D-datainterpretation");
    // Constructing the window is enough to enter it in the global Viewer3D; no call to show it is
    // needed.
    EXPECT_EQ(Viewer3D, &w);
    for (const ControlCase& c : Controls) {
        // The search goes through children at any depth, so the table need not know which panel
        // holds a control. Asking for QWidget accepts any kind, which leaves a wrong class to be
        // reported by the kind check instead of as a missing control.
        const auto* control = w.findChild<QWidget*>(QString::fromLatin1(c.name));
        // The lines below dereference the pointer, so a missing control has to end the test here.
        // The rows after it are then not looked at.
        ASSERT_NE(control, nullptr) << c.name;
        // Made a std::string so that the characters are compared; two const char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(control->metaObject()->className()), c.kind) << c.name;
        EXPECT_EQ(CaptionOf(control), c.caption) << c.name;
        // isHidden tells whether the control itself is hidden, whatever its parents are. isVisible
        // would be false for a control in a window that has not been shown, and this test never
        // shows it, so rows expecting true could not pass.
        EXPECT_EQ(!control->isHidden(), c.visible) << c.name;
        EXPECT_EQ(control->isEnabled(), c.enabled) << c.name;
        // The kind was compared above, so a state of "" for a control that should have one usually
        // comes together with a failed kind.
        EXPECT_EQ(StateOf(control), c.state) << c.name;
    }
}

// Code reaches a control either through the window's member or by its object name. Comparing the
// pointers shows that both ways lead to the same object, on samples of several kinds.
TEST(Qdx3DAnalysisControls, TheMembersAreTheNamedControls)
{
    TQdx3DAnalysis w;
    // With a class given, findChild needs both the name and the class to match and gives null
    // otherwise, so the line also ties the member to its kind.
    EXPECT_EQ(w.findChild<TSpeedButton*>("SpeedButton25"), w.SpeedButton25);
    EXPECT_EQ(w.findChild<TTrackBar*>("TrackBar2"), w.TrackBar2);
    EXPECT_EQ(w.findChild<TMemo*>("ScrollMemo"), w.ScrollMemo);
    EXPECT_EQ(w.findChild<QLineEdit*>("ScrollEndEdit"), w.ScrollEndEdit);
    EXPECT_EQ(w.findChild<QSpinBox*>("Cube3DZmax"), w.Cube3DZmax);
    EXPECT_EQ(w.findChild<TDIBPaintBox*>("dpb"), w.dpb);
    // widget() is the content a scroll area moves, set with setWidget. An image that was merely a
    // child of the scroll area would not be scrolled and would not be returned here.
    EXPECT_EQ(w.ScrollBox1->widget(), w.Image1);
    EXPECT_EQ(w.ScrollBox3->widget(), w.Image3);
}

// Viewer3D is a plain global reference to the window, so it has to be cleared when the window
// goes; otherwise it would point to a destroyed object.
TEST(Qdx3DAnalysisControls, TheWindowReferenceEndsWithTheWindow)
{
    {
        // The inner block ends the window's life before the last check, which therefore sees what
        // the destructor left behind.
        TQdx3DAnalysis w;
        EXPECT_EQ(Viewer3D, &w);
    }
    EXPECT_EQ(Viewer3D, nullptr);
}

// The views read their mode from global variables and not from the buttons, so both must agree
// from the start. The values expected here match the table: SpeedButton1 (X-Cuts) and SpeedButton5
// (Scroll) are down, the other directions and modes are up.
TEST(Qdx3DAnalysisControls, TheDesignStateSetsTheViewVariables)
{
    // The window is not used by name below, but its construction is what the test is about, and it
    // has to stay alive while the variables are read.
    TQdx3DAnalysis w;
    EXPECT_TRUE(View3DXCuts);
    // Together with the line above: of the three cut directions exactly one is chosen. The same
    // pattern follows for scroll against windows and cube.
    EXPECT_FALSE(View3DYCuts || View3DSlices);
    EXPECT_TRUE(View3DScrollMode);
    EXPECT_FALSE(View3DWindowsMode || View3DCubeMode);
    // Fits the sort groups, which both stand at item 0, as the next line fits the unchecked
    // ShowWindowNames.
    EXPECT_EQ(View3DSortOrder, 0);
    EXPECT_FALSE(View3DShowNames);
}

// What one menu item must be, apart from its place in a menu, which the name lists check.
struct ItemCase {
    const char* name;
    // The raw text of the action; a "&" for a shortcut letter would be part of it.
    const char* caption;
    // Whether the item keeps an on/off state, as N3Dcube1 does, which opens the cube view when
    // triggered and closes it when triggered again.
    bool checkable;
};

// Turns a menu into a list of names in display order, so that one comparison covers content, order
// and separators. A separator gives "-". A submenu stands in its parent as an action belonging to
// the menu, so the menu's own object name is taken; other items give the action's name. Submenus
// are not entered: their items need a call of their own.
std::vector<std::string> Names(const QMenu* menu)
{
    std::vector<std::string> names;
    for (const QAction* a : menu->actions())
        names.push_back(a->isSeparator() ? "-" : a->menu() ? a->menu()->objectName().toStdString()
                                                            : a->objectName().toStdString());
    return names;
}

// First the structure, from the bar through the menus to the submenus of File, then the properties
// of selected items found by name.
TEST(Qdx3DAnalysisControls, TheMenusHoldTheirItems)
{
    TQdx3DAnalysis w;
    std::vector<std::string> bar;
    // The bar's titles are compared with their "&", which makes the following letter the shortcut:
    // "&File" opens with Alt+F on platforms that use such keys.
    for (const QAction* a : w.menuBar()->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&View", "&Plot"}));
    // The first three names are submenus, whose content is compared below. Inserting, moving or
    // removing an item, or the separator, fails the comparison, so a change of the menu has to be
    // made here too.
    EXPECT_EQ(Names(w.File1), (std::vector<std::string>{"Primary3DFile1", "Secondary3DFile1", "Several2DFiles1",
                                                        "Import3DFile", "-", "CopyToClipboard1", "CopyToFile1",
                                                        "Image1ToClipboard1", "createMPEGfile1"}));
    EXPECT_EQ(Names(w.Primary3DFile1),
              (std::vector<std::string>{"rohdata1", "procdata1", "procdatafilter1", "vozuVoz3I1", "N3Dfile1"}));
    // Similar submenus hold separate actions, told apart by the digit at the end and, in places,
    // by the case of letters: vozuVoz3I1 above, VozuVoz3I2 here. The names are compared with case.
    EXPECT_EQ(Names(w.Secondary3DFile1),
              (std::vector<std::string>{"rohdata2", "procdata2", "procdatafilter2", "VozuVoz3I2"}));
    EXPECT_EQ(Names(w.Several2DFiles1),
              (std::vector<std::string>{"rohdata3", "procdata3", "procdatafilter3", "intchoice3"}));
    EXPECT_EQ(Names(w.View1), (std::vector<std::string>{"Second3DFile", "overlaid3Dfile1", "Picksfor3Dfile1",
                                                        "Coredata1", "N3Dcube1", "ShowColorBars", "MagnifyingGlass2"}));
    EXPECT_EQ(Names(w.Plot1), (std::vector<std::string>{"Options1", "RedrawMenuItem", "WindowsRedrawMenuItem"}));

    // A selection, not the full menus: MagnifyingGlass2, for example, appears in the list of View
    // but has no row. The rows with true are createMPEGfile1 and items of the View menu.
    const ItemCase items[] = {
        {"rohdata1", "rohdata", false},           {"vozuVoz3I1", "VozuVoz3i-data", false},
        {"N3Dfile1", "3D-file of the project", false}, {"Import3DFile", "reload 3D-file", false},
        {"intchoice3", "interactive line choice", false},
        {"createMPEGfile1", "create MPEG-file", true}, {"Second3DFile", "second 3D-file", true},
        {"overlaid3Dfile1", "overlaid 3D-file", true}, {"Picksfor3Dfile1", "picks for 3D-file", true},
        {"Coredata1", "core data", true},          {"N3Dcube1", "3D-cube of points", true},
        {"ShowColorBars", "color bars", true},
        {"Options1", "options", false},            {"RedrawMenuItem", "redraw", false},
    };
    for (const ItemCase& c : items) {
        // Items are actions and not widgets, so they are searched as QAction. A submenu's name
        // such as Primary3DFile1 belongs to a QMenu and would not be found this way.
        const auto* item = w.findChild<QAction*>(QString::fromLatin1(c.name));
        // As with the controls, a missing item ends the test before the pointer is used.
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->text().toStdString(), c.caption) << c.name;
        EXPECT_EQ(item->isCheckable(), c.checkable) << c.name;
        // No row for this: the checkable items too must start unchecked, so a new window opens
        // with these extras switched off.
        EXPECT_FALSE(item->isChecked()) << c.name;
    }
    // Nothing to redraw before a data set is shown.
    EXPECT_FALSE(w.RedrawMenuItem->isEnabled());
}

} // namespace
