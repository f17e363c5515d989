// The layer-show mode of the main window: a layer show named on the command line appears at
// the first activation, File > "Load Layer&Show" chooses one, and a resize draws it again.

#include "DataShowTestSupport.h"
#include "LayerShowTestSupport.h"
#include "display/ColourMapping.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>
#include <QListWidget>
#include <QScreen>

namespace {

using namespace layershow_test;

class LayerShowWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
    }

    // A model over x = 100..200 with layer 1 at depth 2 and layer 2 at depth 5, coded.
    std::string makeModel(const std::string& name)
    {
        std::vector<ModelRecord> records;
        for (int i = 0; i <= 100; ++i) records.push_back({float(i), {{1, 2.0f}, {2, 5.0f}}});
        const std::string file = dir.file(name + ".LAY");
        writeLayerShow(file, records, true, 1.0f, 100.0f, "METER");
        writeCodeFile(dir.file(name + ".COD"), {{1, 1, "loam", 0.0f, 1000.0f}, {1, 2, "gravel", 0.0f, 1000.0f}});
        return file;
    }

    static int pixelsOf(const QImage& image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }
    static QRgb layerRgb(int n) { return ColorValueToQColor(LayerColours[std::size_t(n)]).rgb(); }
};

TEST_F(LayerShowWindowTest, ALayerShowOnTheCommandLineAppearsAtTheFirstActivation)
{
    const std::string file = makeModel("model");
    startAll({file});
    Dialogs().reset();
    DataShow->FormActivate(DataShow);

    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_TRUE(LayerShowMode);
    EXPECT_FALSE(FirstActivation);
    EXPECT_TRUE(DataShow->LegendRadioGroup->isVisibleTo(DataShow));
    EXPECT_TRUE(DataShow->LayerShowFill->isVisibleTo(DataShow));
    EXPECT_FALSE(DataShow->EditFileHeader1->isEnabled());
    EXPECT_FLOAT_EQ(SlotXMin[1], 100.0f);
    EXPECT_FLOAT_EQ(SlotXMax[1], 200.0f);
    EXPECT_FLOAT_EQ(SlotYMax[1], 5.5f);
    EXPECT_EQ(UserAxisText1, "DISTANCE [METER]");
    // The start-up colours of layers 1 and 2 (green, blue) are drawn into the plot box.
    const QImage& picture = DataShow->Image1->Picture();
    EXPECT_EQ(picture.size(), DataShow->Image1->size());
    EXPECT_GT(pixelsOf(picture, layerRgb(1)), 50);
    EXPECT_GT(pixelsOf(picture, layerRgb(2)), 50);
    EXPECT_EQ(PlotMarginLeft, ShowAxis ? AxisBandWidth : 0);
}

TEST_F(LayerShowWindowTest, LoadLayerShowChoosesAFileAndAResizeDrawsItAgain)
{
    const std::string file = makeModel("chosen");
    TDataShow& w = start();
    SlotFileName[1] = dir.file("L.00T");

    // Cancelled: nothing changes.
    w.LoadLayershow1->trigger();
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "layer show (*.LAY)|*.LAY");
    EXPECT_EQ(Dialogs().fileRequests()[0].kind, FileDialogKind::Open);
    EXPECT_FALSE(LayerShowMode);
    EXPECT_EQ(SlotFileName[1], dir.file("L.00T"));

    Dialogs().queueFileChoice({file});
    w.LoadLayershow1->trigger();
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_TRUE(LayerShowMode);
    EXPECT_EQ(LayerShowFileName, file);
    EXPECT_TRUE(SlotFileName[1].empty());
    EXPECT_GT(pixelsOf(w.Image1->Picture(), layerRgb(1)), 50);

    // A larger window: the box is laid out again and the whole model drawn into it.
    FirstActivation = false;
    w.resize(w.width() + 200, w.height() + 100);
    w.FormResize(&w);
    EXPECT_EQ(w.Image1->Picture().size(), w.Image1->size());
    EXPECT_FLOAT_EQ(SlotXMin[1], 100.0f);
    EXPECT_FLOAT_EQ(SlotXMax[1], 200.0f);
    EXPECT_GT(pixelsOf(w.Image1->Picture(), layerRgb(2)), 50);

    // The fill is drawn when its box is ticked.
    w.LayerShowFill->setChecked(true);
    w.ResetAndPlotLayerShow(false);
    EXPECT_GT(pixelsOf(w.Image1->Picture(), layerRgb(1)), 1000);
    EXPECT_TRUE(Dialogs().messages().empty());
}


// The legend and fill controls that a layer show adds at the end of the tool bar can be
// reached: the window widens (within the screen) until the tool bar holds them.
TEST_F(LayerShowWindowTest, TheWindowWidensForTheLayerShowControls)
{
    const std::string file = makeModel("model");
    startAll({file});
    TDataShow& w = *DataShow;
    const int before = w.width();
    w.FormActivate(&w);
    ASSERT_TRUE(LayerShowMode);
    QLayout* bar = w.Panel1->layout();
    bar->activate();
    const int needed = bar->minimumSize().width() + (w.width() - w.Panel1->width());
    ASSERT_GT(needed, before); // the design width is too narrow for them
    const int screenWidth = w.screen()->availableGeometry().width();
    EXPECT_EQ(w.width(), std::min(needed, screenWidth));
    if (needed <= screenWidth) {
        for (const QWidget* c : {static_cast<const QWidget*>(w.LegendRadioGroup), static_cast<const QWidget*>(w.LayerShowFill)})
            EXPECT_LE(c->geometry().right(), w.Panel1->width()) << c->objectName().toStdString();
    }
    // The layer show fills the wider plot box.
    EXPECT_EQ(w.Image1->Picture().size(), w.Image1->size());
    EXPECT_GT(pixelsOf(w.Image1->Picture(), layerRgb(1)), w.Image1->width() - PlotMarginLeft - 10);
}

// The pixel row of the first pixel of `colour` in column x, -1 when there is none.
int RowOf(const QImage& image, int x, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == colour) return y;
    return -1;
}

// The number of the "y: " line of the read-out after the mouse moved to (x, y).
double DepthReadAt(TDataShow& w, int x, int y)
{
    w.Image1MouseMove(x, y);
    const std::string line = w.ShowCoordinates->item(1)->text().toStdString();
    EXPECT_EQ(line.rfind("y: ", 0), 0u) << line;
    return std::stod(line.substr(3));
}

// A point read is the point drawn: at the row where the boundary at depth 2 is drawn the
// read-out gives 2 within half a pixel's depth, before and after two zoom steps, and a zoom
// rectangle around the boundary keeps it in the picture, where it reads 2 again.
TEST_F(LayerShowWindowTest, TheDepthReadAtABoundaryIsItsDepthAtEveryZoom)
{
    const std::string file = makeModel("model");
    startAll({file});
    TDataShow& w = *DataShow;
    w.FormActivate(&w);
    ASSERT_TRUE(LayerShowMode);
    const int x = w.Image1->width() / 2;
    auto checkBoundary = [&](const char* step) {
        SCOPED_TRACE(step);
        const int row = RowOf(w.Image1->Picture(), x, layerRgb(1));
        ASSERT_GE(row, 0);
        const double halfPixel = 0.5 * SlotYPerPixel[2];
        EXPECT_NEAR(DepthReadAt(w, x, row), 2.0, halfPixel + 1e-6);
    };
    checkBoundary("zoom step 0");
    w.SpeedButton12Click(w.SpeedButton12);
    checkBoundary("zoom step 1");
    w.SpeedButton12Click(w.SpeedButton12);
    checkBoundary("zoom step 2");

    const int row = RowOf(w.Image1->Picture(), x, layerRgb(1));
    w.SpeedButton9Click(w.SpeedButton9);
    w.Image1MouseDown(Qt::LeftButton, x - 30, row - 10);
    w.Image1MouseMove(x + 30, row + 10);
    w.Image1MouseUp(Qt::LeftButton, x + 30, row + 10);
    checkBoundary("zoom rectangle");
}

// The "d:" line of a layer show reads the depth of the point, as the "y:" line does (a layer
// show is drawn by depth, whatever the plot velocity).
TEST_F(LayerShowWindowTest, TheDepthLineReadsTheBoundarysDepth)
{
    const std::string file = makeModel("model");
    ShowDepthAxis = true;
    PlotVelocity = 0.0f;
    startAll({file});
    TDataShow& w = *DataShow;
    w.FormActivate(&w);
    ASSERT_TRUE(LayerShowMode);
    const int x = w.Image1->width() / 2;
    const int row = RowOf(w.Image1->Picture(), x, layerRgb(1));
    ASSERT_GE(row, 0);
    ShowDepthAxis = true;
    w.Image1MouseMove(x, row);
    const std::string line = w.ShowDepthAmplitude->item(1)->text().toStdString();
    ASSERT_EQ(line.rfind("d: ", 0), 0u) << line;
    EXPECT_NEAR(std::stod(line.substr(3)), 2.0, 0.5 * SlotYPerPixel[2] + 1e-6);
}

} // namespace
