// The rotatable point view and the cube view window: pixels computed by hand from the view's
// projection, the shot/receiver plot, rays with their legend, copy and print.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "picks/CubeViewData.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/Rot3DView.h"
#include "platform/PrinterDevice.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "state/SlotHeaderReload.h"
#include "state/Volume3D.h"
#include "base/FileNames.h"

namespace {

// A 400 x 400 view with box 1000 and magnification 0.8, centre (200, 200), without box and axes so
// that only the marks are drawn: s = 0.8 * 400 / (1000 sqrt 3) = 0.18475, a coordinate of 250
// lies 46.19 pixels from the centre, on pixel 246 or 154.
std::unique_ptr<Rot3DView> PlainView()
{
    auto v = std::make_unique<Rot3DView>();
    v->resize(400, 400);
    v->BoxWithFaces = false;
    v->ShowAxes = false;
    return v;
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST(Rot3DViewTest, MarksOnTheAxesLandOnTheProjectedPixels)
{
    auto v = PlainView();
    v->SetColorData(Qt::red);
    v->MarkAt(250, 0, 0, 1);
    v->SetColorData(Qt::green);
    v->MarkAt(0, 250, 0, 1);
    v->SetColorData(Qt::blue);
    v->MarkAt(0, 0, 250, 1);
    struct Case {
        double ax;
        QPoint red, green, blue;
    } cases[] = {
        // (0, 0, 0): x to the right, y up; z points at the viewer (the centre).
        {0, {246, 200}, {200, 154}, {200, 200}},
        // (90, 0, 0): y turns towards the viewer (the centre), z turns down.
        {90, {246, 200}, {200, 200}, {200, 246}},
    };
    for (const Case& c : cases) {
        v->AngleX = c.ax, v->AngleY = 0, v->AngleZ = 0;
        const QImage image = v->Image();
        EXPECT_EQ(qRgb(255, 0, 0), image.pixel(c.red) | 0xFF000000) << c.ax;
        if (c.green != c.blue) {
            EXPECT_EQ(qRgb(0, 255, 0), image.pixel(c.green) | 0xFF000000) << c.ax;
            EXPECT_EQ(qRgb(0, 0, 255), image.pixel(c.blue) | 0xFF000000) << c.ax;
        }
        EXPECT_EQ(1, CountColour(image, qRgb(255, 0, 0))) << c.ax;
    }
    EXPECT_NEAR(246.188, v->Project(250, 0, 0).x(), 1e-3);
    EXPECT_NEAR(200.0, v->Project(250, 0, 0).y(), 1e-9);
}

TEST(Rot3DViewTest, MarkCodesDrawGrowingSquares)
{
    struct Case {
        int code, pixels;
    } cases[] = {{1, 1}, {7, 9}, {8, 25}, {9, 49}};
    for (const Case& c : cases) {
        auto v = PlainView();
        v->SetColorData(Qt::red);
        v->MarkAt(0, 0, 0, c.code);
        EXPECT_EQ(c.pixels, CountColour(v->Image(), qRgb(255, 0, 0))) << c.code;
    }
}

class Cube3DFormTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        const std::string main = dir.file("MAIN.DAT");
        WriteTestDataFile(main, 3, 2, 30, [](int, TraceHeader&, float*) {});
        SlotFileName[1] = main;
        form = std::make_unique<TCube3DForm>();
    }
    void TearDown() override
    {
        form.reset();
        SetPrinterDialogResponder(nullptr);
        PickTest::TearDown();
    }
    std::unique_ptr<TCube3DForm> form;
};

TEST_F(Cube3DFormTest, ShotsBlueReceiversRedAtTheNormalisedPixelsAndSlotHeaderBack)
{
    const std::string data = dir.file("GEOM.DAT");
    // Shots at x 0 and 10, receivers at x 100 and 110; y and z 0 (flat: the middle of the box).
    WriteTestDataFile(data, 3, 2, 20, [](int i, TraceHeader& h, float*) {
        h.ShotX = 10.0 * (i - 1);
        h.ReceiverX = 100.0 + 10.0 * (i - 1);
    });
    ReloadSlotParameterFile(1);
    CubeViewMode = 4;
    form->show();
    form->MarkSizeBox->setCurrentIndex(0); // one-pixel marks
    form->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(data);
    EXPECT_EQ(30, int(SamplesPerTrace)); // the main profile's header again
    EXPECT_EQ(4, static_cast<int>(form->NrOfPointsFound->Value()));
    Rot3DView& v = *form->Rot3D;
    v.BoxWithFaces = false, v.ShowAxes = false;
    // Turned by 90 degrees about y, the data x (view z) runs to the right: pixel x = centre +
    // s (B x / 110 - B / 2), pixel y = the centre (y and z lie in the middle).
    v.AngleX = 0, v.AngleY = 90, v.AngleZ = 0;
    const double B = v.BoundingBoxSize;
    const double s = v.Magnification * std::min(v.width(), v.height()) / (B * std::sqrt(3.0));
    const QImage image = v.Image();
    auto pixel = [&](double x) {
        return QPoint(int(std::floor(v.CentreX + s * (B * x / 110.0 - B / 2) + 0.5)), int(std::floor(v.CentreY + 0.5)));
    };
    for (double x : {0.0, 10.0}) EXPECT_EQ(qRgb(0, 0, 255), image.pixel(pixel(x)) | 0xFF000000) << x;
    for (double x : {100.0, 110.0}) EXPECT_EQ(qRgb(255, 0, 0), image.pixel(pixel(x)) | 0xFF000000) << x;
    EXPECT_EQ(2, CountColour(image, qRgb(0, 0, 255)));
    EXPECT_EQ(2, CountColour(image, qRgb(255, 0, 0)));

    // A file whose header reads but whose data cannot be opened leaves the view as it was.
    std::filesystem::copy_file(DataFilePairRule(data), dir.file("NODATA.PAR"));
    form->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(dir.file("NODATA.DAT"));
    EXPECT_EQ(4, v.MarkCount());
    EXPECT_EQ(30, int(SamplesPerTrace));
}

TEST_F(Cube3DFormTest, RaysWithColoursAndLegend)
{
    const std::string rays = dir.file("rays.txt");
    WriteText(rays, "2 0 0 0 0 3 4 0\r\n\r\n0 0 0 0 0 1 0 0\r\n");
    form->RayFileName = rays;
    form->RayLowVelocity = 0.0, form->RayHighVelocity = 128.0;
    form->ShowRayColours = true;
    CubeViewMode = 6;
    form->show();
    form->LoadDataClick();
    EXPECT_EQ(2, form->Rot3D->LineCount());
    EXPECT_EQ(4, form->Rot3D->MarkCount());
    ASSERT_NE(nullptr, form->RayLegend);
    EXPECT_DOUBLE_EQ(-8.0, form->RayLegend->Min());
    EXPECT_DOUBLE_EQ(136.0, form->RayLegend->Max());
    EXPECT_TRUE(form->ThresholdPanel->isHidden());
}

TEST_F(Cube3DFormTest, CopyAndPrintToPdf)
{
    form->show();
    form->Rot3D->MarkAt(0, 0, 0, 9);
    QApplication::clipboard()->clear();
    form->SpeedButton0Click();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_FALSE(form->SpeedButton0->isChecked());

    const std::string pdf = dir.file("cube.pdf");
    SetPrinterDialogResponder([&](PrinterDialogKind, PrinterDevice& printer) {
        printer.SetOutputFileName(pdf);
        return true;
    });
    SetPrinter(nullptr);
    form->PrintButtonClick();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string command = "pdfinfo '" + pdf + "' | grep -q '^Pages: *1$'";
    EXPECT_EQ(0, std::system(command.c_str()));
}

TEST_F(Cube3DFormTest, VolumePointsAboveTheThresholdAreCounted)
{
    // A loaded volume of 4 x 4 cells and 4 samples, one sample of 1500, the rest 0.
    ASSERT_TRUE(Volume3D.allocate(5, 5, 5));
    Volume3D(2, 3, 4) = 1500;
    Volume3DXCount = 4, Volume3DYCount = 4;
    SamplesPerTrace = 4;
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    TraceIncrement = 1.0f, LineIncrement = 1.0f, TimeIncrement = 1.0f;
    CubeViewMode = 0;
    form->show();
    form->SpinEdit1->setValue(1000);
    form->LoadDataClick();
    EXPECT_EQ(1, static_cast<int>(form->NrOfPointsFound->Value()));
    form->SpinEdit1->setValue(2000); // above every |a|
    form->LoadDataClick();
    EXPECT_EQ(0, static_cast<int>(form->NrOfPointsFound->Value()));
    EXPECT_EQ(0, form->Rot3D->MarkCount());
    Volume3D.release();
}

TEST_F(Cube3DFormTest, ShowSetsTheReadoutsFromTheViewAngles)
{
    CubeViewMode = 4;
    form->show();
    EXPECT_EQ(90, form->SBAngX->value());
    EXPECT_EQ(164, form->SBAngY->value());
    EXPECT_EQ(63, form->SBAngZ->value());
    EXPECT_DOUBLE_EQ(90.0, form->Rot3D->AngleZ);
    EXPECT_DOUBLE_EQ(63.0, form->Rot3D->AngleX);
    EXPECT_FALSE(form->LoadButton->isEnabled());
    EXPECT_EQ(7, form->MarkCode());
    form->SpinEdit2->setValue(50);
    EXPECT_DOUBLE_EQ(0.5, form->Rot3D->Magnification);
}
