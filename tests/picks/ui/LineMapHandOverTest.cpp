// The line map hands its choice to the window that opened it: in mode 1 the analysis window
// opens the chosen lines, in mode 2 the 3D window shows them as its 2D files.

#include "LineMapTestSupport.h"

#include "base/DataFileFixture.h"
#include "display/Palettes.h"
#include "display/PlotPreparation.h"
#include "display/ui/FormControls.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/TempFiles.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "support/ScriptedDialogs.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

class LineMapHandOverTest : public LineMapTest {
protected:
    void SetUp() override
    {
        LineMapTest::SetUp();
        TempFileDirectory = dir.file("tmp");
        ResetPlotOptionDefaults();
        DefaultPaletteTable(false);
        const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
        SetActivePalette(p.red, p.green, p.blue);
        CheckDiskSpaceSetting = false;
        // Four parallel lines along X, 10 m apart, that the windows can plot.
        for (int i = 0; i < 4; ++i) {
            const std::string name = std::string(1, char('A' + i)) + ".01T";
            ProfileDirection = "X", ProfileConstantAxis = "Y";
            DistanceDimension = "METER", TimeDimension = "ns";
            XStart = 0.0, XEnd = 23.0, YStart = YEnd = 10.0 * i, ZStart = ZEnd = 0.0;
            TraceIncrement = 1.0f, TimeIncrement = 0.5f;
            WriteTestDataFile(procdata(name), 3, 24, 32,
                              [i](int t, TraceHeader&, float* s) {
                                  for (int k = 0; k < 32; ++k) s[k] = float((t * 7 + k * 3 + i) % 50 - 25);
                              });
        }
    }
    void TearDown() override
    {
        CloseLineMap();
        analysis.reset();
        viewer.reset();
        TempFileDirectory.clear();
        LineMapTest::TearDown();
    }

    // The map with the procdata lines listed, its image 400 x 300.
    static TIntChoiceForm& listed(TIntChoiceForm* form)
    {
        form->ScrollBox1->setFixedSize(404, 304);
        form->ShowAllLines->click();
        form->ResetView();
        return *form;
    }
    // Ticks the listed files (set mode), as a click on each would.
    static void tick(TIntChoiceForm& form, const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            const QList<QListWidgetItem*> items = form.InputListBox->findItems(QString::fromStdString(n), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << n;
            items.front()->setCheckState(Qt::Checked);
        }
    }

    TDataAnalysis& openAnalysis()
    {
        analysis = std::make_unique<TDataAnalysis>();
        analysis->resize(900, 700);
        analysis->show();
        QApplication::processEvents();
        return *analysis;
    }
    TQdx3DAnalysis& open3D()
    {
        viewer = std::make_unique<TQdx3DAnalysis>();
        viewer->resize(1000, 700);
        viewer->show();
        QApplication::processEvents();
        return *viewer;
    }

    std::unique_ptr<TDataAnalysis> analysis;
    std::unique_ptr<TQdx3DAnalysis> viewer;
};

TEST_F(LineMapHandOverTest, TheAnalysisWindowOpensTheChosenLinesWhenTheMapCloses)
{
    struct Case {
        std::vector<std::string> chosen; // ticked in this order
        int panels;
        bool second;
        std::vector<std::string> slotNames; // slots 1..4 afterwards (sorted names)
    } cases[] = {
        {{"B.01T"}, 2, false, {"B.01T", "", "old3", "old4"}},
        {{"C.01T", "A.01T"}, 2, true, {"A.01T", "C.01T", "old3", "old4"}},
        {{"D.01T", "B.01T", "A.01T"}, 3, true, {"A.01T", "B.01T", "D.01T", "old4"}},
        {{"D.01T", "C.01T", "B.01T", "A.01T"}, 4, true, {"A.01T", "B.01T", "C.01T", "D.01T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        for (std::string& name : SlotFileName) name.clear();
        PanelCount = 2;
        ShowSecondLine = SplitVertical = SplitOverlay = false;
        RecentAnalysisFiles = {};
        TDataAnalysis& w = openAnalysis();
        // Slots 3 and 4 of an earlier view: kept unless the choice fills them.
        SlotFileName[3] = "old3", SlotFileName[4] = "old4";
        w.profileline1->trigger();
        ASSERT_NE(IntChoiceForm, nullptr);
        ASSERT_EQ(LineMapMode, 1);
        TIntChoiceForm& form = listed(IntChoiceForm);
        ASSERT_EQ(LineMapLines.size(), 4u);
        tick(form, c.chosen);
        form.CloseButton->click();

        for (int k = 1; k <= 4; ++k) {
            const std::string& expected = c.slotNames[static_cast<std::size_t>(k - 1)];
            const std::string full = expected.empty() || expected.rfind("old", 0) == 0 ? expected : procdata(expected);
            EXPECT_EQ(SlotFileName[static_cast<std::size_t>(k)], full) << "slot " << k;
        }
        EXPECT_EQ(PanelCount, c.panels);
        EXPECT_EQ(ShowSecondLine, c.second);
        // The window opened them as the line window's choice.
        EXPECT_EQ(w.SpeedButton8->text().toStdString(), "int.");
        EXPECT_FALSE(w.Image0->isVisible());
        EXPECT_NE(w.Image1Info->text().toStdString().find(c.slotNames[0]), std::string::npos);
        if (c.panels > 2) {
            EXPECT_NE(w.Image3Info->text().toStdString().find(c.slotNames[2]), std::string::npos);
        }
        if (c.panels > 3) {
            EXPECT_NE(w.Image4Info->text().toStdString().find(c.slotNames[3]), std::string::npos);
        }
        // A second line without a split in point mode is shown below the first.
        EXPECT_EQ(SplitVertical, c.second);
        EXPECT_EQ(RecentAnalysisFiles[1], procdata(c.slotNames[0]));
        // The new primary file switches the line map off.
        EXPECT_FALSE(w.profileline1->isChecked());
        EXPECT_FALSE(IntChoiceForm->isVisible());
        CloseLineMap();
        analysis.reset();
    }
}

TEST_F(LineMapHandOverTest, ProfileLineShowsTheWindowsLineOnTheMapAtOnce)
{
    TDataAnalysis& w = openAnalysis();
    const std::string shown = procdata("B.01T");
    SlotFileName[1] = shown;
    bool refused = true;
    PrepareProfilePlot(refused, shown, 1);
    ASSERT_FALSE(refused);
    w.Reset1Click(w.Reset1);
    w.profileline1->trigger();
    ASSERT_NE(IntChoiceForm, nullptr);
    // The lines of the folder are drawn without "show all lines", the window's line chosen.
    EXPECT_EQ(LineMapLines.size(), 4u);
    EXPECT_EQ(LineMapOutputList, std::vector<std::string>{shown});
    const QImage map = IntChoiceForm->Image1->Picture();
    int drawn = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) drawn += (map.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(drawn, 0);
}

// The map of the analysis window shows its input list twice as wide, and its column grows with
// it: no control of the column is cut at the right.
TEST_F(LineMapHandOverTest, TheAnalysisWindowsMapShowsItsWholeColumn)
{
    TDataAnalysis& w = openAnalysis();
    w.profileline1->trigger();
    TIntChoiceForm& form = listed(IntChoiceForm);
    QApplication::processEvents();
    auto* column = form.findChild<QScrollArea*>(QStringLiteral("ControlScrollBox"));
    ASSERT_NE(column, nullptr);
    const QWidget* viewport = column->viewport();
    EXPECT_GT(form.InputListBox->width(), 400) << "the list is not widened";
    for (QWidget* control : std::initializer_list<QWidget*>{form.InputListBox, form.OutputListBox, form.PlotProfiles,
                                                             form.CloseButton, form.ShowCoordinates}) {
        const QPoint right = control->mapTo(viewport, QPoint(control->width() - 1, 0));
        EXPECT_LT(right.x(), viewport->width()) << control->objectName().toStdString() << " is cut";
    }
    EXPECT_LE(column->geometry().right(), form.width()) << "the column lies beyond the window";
}

// The analysis window's map opens on the screen: its top-left corner on it, and no larger than
// the screen's free area where its controls allow (the offscreen screen is smaller than the
// map's design size); a frame as small as its controls allow starts at the screen's left edge.
TEST_F(LineMapHandOverTest, TheAnalysisWindowsMapOpensOnTheScreen)
{
    TDataAnalysis& w = openAnalysis();
    w.profileline1->trigger();
    TIntChoiceForm& form = listed(IntChoiceForm);
    QApplication::processEvents();
    const QScreen* screen = form.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry(), frame = form.frameGeometry();
    const QSize smallest = form.minimumSizeHint().expandedTo(form.minimumSize());
    EXPECT_TRUE(area.contains(frame.topLeft())) << "map at " << frame.x() << "," << frame.y();
    // Client sizes: the screen's free area less the frame's decorations.
    const QSize decorations = frame.size() - form.size();
    for (const auto& [size, limit, least] :
         {std::tuple{form.width(), area.width() - decorations.width(), smallest.width()},
          std::tuple{form.height(), area.height() - decorations.height(), smallest.height()}})
        EXPECT_LE(size, std::max(limit, least)) << "the map is larger than the screen and its controls need";
    if (frame.width() > area.width()) {
        EXPECT_EQ(frame.left(), area.left());
    } else {
        EXPECT_LE(frame.right(), area.right());
    }
    if (frame.height() <= area.height()) {
        EXPECT_LE(frame.bottom(), area.bottom());
    }
}

TEST_F(LineMapHandOverTest, PlotChosenLinesOpensTheAnalysisWindowsCurrentChoiceAgain)
{
    TDataAnalysis& w = openAnalysis();
    w.profileline1->trigger();
    TIntChoiceForm& form = listed(IntChoiceForm);
    tick(form, {"C.01T"});
    form.PlotProfiles->click();
    EXPECT_EQ(SlotFileName[1], procdata("C.01T"));
    EXPECT_NE(w.Image1Info->text().toStdString().find("C.01T"), std::string::npos);
    EXPECT_EQ(w.SpeedButton8->text().toStdString(), "int.");
}

TEST_F(LineMapHandOverTest, ClosingWithoutAChosenLineLeavesTheAnalysisWindowAsItWas)
{
    TDataAnalysis& w = openAnalysis();
    const std::string shown = procdata("A.01T");
    SlotFileName[1] = shown;
    bool refused = true;
    PrepareProfilePlot(refused, shown, 1);
    ASSERT_FALSE(refused);
    w.Reset1Click(w.Reset1);
    const std::string info = w.Image1Info->text().toStdString();
    w.profileline1->trigger();
    TIntChoiceForm& form = listed(IntChoiceForm);
    // The shown line comes chosen; the user removes it and closes.
    ASSERT_EQ(LineMapOutputList, std::vector<std::string>{shown});
    form.OutputListBox->setCurrentRow(0);
    form.OutputListBoxKeyDown(Qt::Key_Delete);
    ASSERT_TRUE(LineMapOutputList.empty());
    form.CloseButton->click();
    EXPECT_EQ(SlotFileName[1], shown);
    EXPECT_NE(w.SpeedButton8->text().toStdString(), "int.");
    EXPECT_EQ(w.Image1Info->text().toStdString(), info);
    EXPECT_FALSE(IntChoiceForm->isVisible());
}

TEST_F(LineMapHandOverTest, TheThreeDWindowShowsTheChosenLinesAsItsTwoDFiles)
{
    TQdx3DAnalysis& w = open3D();
    const std::string caption = w.SpeedButton18->text().toStdString();
    LineMapOpening opening;
    opening.Mode = 2;
    TIntChoiceForm* opened = OpenLineMap(&w, opening);
    // The lines are drawn as the map opens.
    EXPECT_GT(countNonWhite(opened->Image1->Picture(), opened->Image1->Picture().rect()), 0);
    TIntChoiceForm& form = listed(opened);
    ASSERT_EQ(MaxChosenLines, 25);
    tick(form, {"D.01T", "B.01T", "C.01T"});
    form.PlotProfiles->click();
    EXPECT_EQ(View3DShownFileCount, 3);
    EXPECT_EQ(View3DChosenFileCount, 3);
    EXPECT_EQ(View3DFileNames[1], procdata("B.01T"));
    EXPECT_EQ(View3DFileNames[2], procdata("C.01T"));
    EXPECT_EQ(View3DFileNames[3], procdata("D.01T"));
    EXPECT_EQ(View3DFileNames[4], "");
    EXPECT_FALSE(Volume3DFromSingleFile);
    EXPECT_EQ(w.SpeedButton18->text().toStdString(), caption);
    EXPECT_TRUE(w.Image1->isVisible());
    // The map stays open for a further choice.
    EXPECT_TRUE(form.isVisible());

    // Removing one and closing shows the other two.
    form.SetRemoveGroup->SetItemIndex(1);
    const QList<QListWidgetItem*> c = form.InputListBox->findItems("C.01T", Qt::MatchExactly);
    ASSERT_EQ(c.size(), 1);
    c.front()->setCheckState(Qt::Unchecked);
    form.CloseButton->click();
    EXPECT_EQ(View3DShownFileCount, 2);
    EXPECT_EQ(View3DFileNames[1], procdata("B.01T"));
    EXPECT_EQ(View3DFileNames[2], procdata("D.01T"));
    EXPECT_EQ(View3DFileNames[3], "");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LineMapHandOverTest, TheThreeDWindowsItemOpensTheChoiceWithTheTwoDFilesItShows)
{
    TQdx3DAnalysis& w = open3D();
    // The window shows B and D, chosen through its file menu.
    Dialogs().queueFileChoice({procdata("D.01T"), procdata("B.01T")});
    w.procdata3->trigger();
    ASSERT_EQ(View3DShownFileCount, 2);
    ASSERT_EQ(w.SpeedButton18->text().toStdString(), "2D-proc");

    w.intchoice3->trigger();
    ASSERT_NE(IntChoiceForm, nullptr);
    TIntChoiceForm& form = *IntChoiceForm;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(LineMapMode, 2);
    EXPECT_EQ(form.windowTitle().toStdString(), "interactive 2D-line choice");
    EXPECT_EQ(MaxChosenLines, 25);
    // "show all lines" has run: the project's four lines are on the map, the window's two chosen.
    EXPECT_EQ(LineMapLines.size(), 4u);
    EXPECT_EQ(LineMapOutputList, (std::vector<std::string>{procdata("B.01T"), procdata("D.01T")}));
    std::vector<std::string> ticked;
    for (int i = 0; i < form.InputListBox->count(); ++i)
        if (form.InputListBox->item(i)->checkState() == Qt::Checked)
            ticked.push_back(form.InputListBox->item(i)->text().toStdString());
    EXPECT_EQ(ticked, (std::vector<std::string>{"B.01T", "D.01T"}));
    EXPECT_GT(countColour(form.Image1->Picture(), qRgb(255, 0, 0)), 0); // the chosen lines are red

    // C added on the map and the map closed: the window shows B, C and D.
    tick(form, {"C.01T"});
    form.CloseButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(View3DShownFileCount, 3);
    EXPECT_EQ(View3DFileNames[1], procdata("B.01T"));
    EXPECT_EQ(View3DFileNames[2], procdata("C.01T"));
    EXPECT_EQ(View3DFileNames[3], procdata("D.01T"));
    EXPECT_FALSE(Volume3DFromSingleFile);
}

TEST_F(LineMapHandOverTest, WithoutTheReceivingWindowTheChoiceStaysWithTheMap)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        LineMapOpening opening;
        opening.Mode = mode;
        TIntChoiceForm& form = listed(OpenLineMap(nullptr, opening));
        tick(form, {"A.01T"});
        form.CloseButton->click();
        EXPECT_TRUE(LineMapHandOver.HandedOver);
        EXPECT_TRUE(SlotFileName[1].empty());
        EXPECT_EQ(View3DShownFileCount, 0);
        CloseLineMap();
        LineMapHandOver = {};
    }
}

} // namespace
