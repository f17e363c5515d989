// The zoom window: its controls, the magnification choice, the part of the plot it shows and
// the blanking on resize.

#include "display/DataShowState.h"
#include "display/ui/DataZoomForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

class DataZoomFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MagnifierFactor = 0.5f;
    }
    void TearDown() override { resetDataShowState(); }
};

TEST_F(DataZoomFormTest, TheWindowStaysOnTopWithItsControls)
{
    TDataZoomForm form;
    EXPECT_EQ(form.objectName(), "DataZoomForm");
    EXPECT_EQ(form.windowTitle(), "DataZoom");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.size(), QSize(ZoomFormDesignWidth, ZoomFormDesignHeight));
    EXPECT_EQ(form.Panel1->height(), ZoomPanelHeight);
    const QStringList items = {"full", "* 1", "* 2", "* 3", "* 5", "* 7", "* 10", "* 15", "* 20", "* 40"};
    for (QComboBox* box : {form.ComboBox1, form.ComboBox2}) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        EXPECT_EQ(texts, items);
    }
    EXPECT_EQ(form.ComboBox1->currentText(), "* 2");
    EXPECT_EQ(form.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->toolTip(),
              "enter the magnification factor in x- direction - within 3D-datainterpretation also for y-direction");
    EXPECT_EQ(form.ComboBox2->toolTip(),
              "enter the magnification factor in y- (time) direction - only valid within the 2D-dataanalysis");
    EXPECT_EQ(form.AutoSize->text(), "AutoSize");
    EXPECT_FALSE(form.AutoSize->isChecked());
    EXPECT_EQ(form.ScrollBox1->widget(), form.Image1);
    // Creation leaves the start factor alone.
    EXPECT_FLOAT_EQ(MagnifierFactor, 0.5f);
}

TEST_F(DataZoomFormTest, TheXChoiceSetsTheMagnifierFactor)
{
    TDataZoomForm form;
    const struct {
        const char* item;
        float factor;
    } cases[] = {{"* 40", 0.025f}, {"full", 1.0f}, {"* 5", 0.2f}, {"* 1", 1.0f}, {"* 3", 1.0f / 3}, {"* 2", 0.5f}};
    for (const auto& c : cases) {
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(c.item));
        EXPECT_FLOAT_EQ(MagnifierFactor, c.factor) << c.item;
    }
    // The y choice serves a data-analysis window only.
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("* 10"));
    EXPECT_FLOAT_EQ(MagnifierFactor, 0.5f);
    // No choice at all counts as "full".
    form.ComboBox1->setCurrentIndex(-1);
    EXPECT_FLOAT_EQ(MagnifierFactor, 1.0f);
}

TEST_F(DataZoomFormTest, TheSourceRectangleIsCentredAndKeptInsideThePlot)
{
    const QSize plot(400, 300);
    const QSize zoom(200, 100);
    // Half the zoom image's size around the mouse.
    EXPECT_EQ(MagnifierSourceRect(plot, zoom, 0.5f, 200, 150), QRect(150, 125, 100, 50));
    // Near the corners the rectangle is pushed inside.
    EXPECT_EQ(MagnifierSourceRect(plot, zoom, 0.5f, 5, 5), QRect(0, 0, 100, 50));
    EXPECT_EQ(MagnifierSourceRect(plot, zoom, 0.5f, 398, 299), QRect(300, 250, 100, 50));
    // "* 40": a 1/40 part; "full": the zoom image's own size.
    EXPECT_EQ(MagnifierSourceRect(plot, zoom, 0.025f, 100, 100), QRect(98, 99, 5, 3)); // 0.025f is above 1/40
    EXPECT_EQ(MagnifierSourceRect(plot, zoom, 1.0f, 100, 100).size(), zoom);
    // A source larger than the plot starts at its corner.
    EXPECT_EQ(MagnifierSourceRect(QSize(50, 40), zoom, 1.0f, 25, 20).topLeft(), QPoint(0, 0));
}

TEST_F(DataZoomFormTest, TheSourceIsStretchedOverTheWholeZoomImage)
{
    // A plot whose right half is blue and left half red, with one green pixel at (300, 100).
    QImage plot(400, 200, QImage::Format_RGB32);
    plot.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x) plot.setPixel(x, y, qRgb(0, 0, 255));
    plot.setPixel(300, 100, qRgb(0, 255, 0));

    QImage zoom(100, 60, QImage::Format_RGB32);
    zoom.fill(Qt::white);
    // "* 20": a 5 x 3 part around the green pixel fills the 100 x 60 image, 20 pixels each.
    const QRect source = MagnifierSourceRect(plot.size(), zoom.size(), 0.05f, 300, 100);
    EXPECT_EQ(source, QRect(298, 99, 5, 3));
    MagnifyInto(zoom, plot, source);
    EXPECT_EQ(zoom.pixel(50, 30), qRgb(0, 255, 0));
    EXPECT_EQ(zoom.pixel(41, 21), qRgb(0, 255, 0));
    EXPECT_EQ(zoom.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(zoom.pixel(99, 59), qRgb(0, 0, 255));

    // An empty source leaves the picture alone.
    QImage untouched = zoom;
    MagnifyInto(zoom, plot, QRect(0, 0, 0, 10));
    EXPECT_EQ(zoom, untouched);
}

TEST_F(DataZoomFormTest, ResizingBlanksThePictureAndAutoSizeKeepsThePanel)
{
    TDataZoomForm form;
    form.show();
    form.Image1->Picture().fill(Qt::black);
    form.resize(300, 400);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.Image1->Picture().size(), form.Image1->size());
    EXPECT_EQ(form.Image1->Picture().pixel(5, 5), qRgb(255, 255, 255));
    // The extra height beside image and panel, noted when shown.
    EXPECT_EQ(form.ExtraHeight, form.height() - form.Image1->height() - form.Panel1->height());

    form.AutoSize->click();
    EXPECT_EQ(form.Panel1->height(), ZoomPanelHeight);
    form.AutoSize->click();
    EXPECT_EQ(form.Panel1->height(), ZoomPanelHeight);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
