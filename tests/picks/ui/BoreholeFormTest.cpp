// The borehole view's drawing (pixels by hand), cube view mode 5 and the dialog's K+S formats.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "state/HeaderDataFiles.h"
#include "display/ui/FormControls.h"
#include "picks/BoreholeDrawing.h"
#include "picks/CubeViewData.h"
#include "picks/KsMigration.h"
#include "picks/PickSaveNaming.h"
#include "picks/PickSaveValues.h"
#include "picks/PickTextOutput.h"
#include "picks/ui/BoreholeForm.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/PickSaveForm.h"
#include "picks/ui/Rot3DView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>

namespace {

std::string BoreholeLineText(int number, double x, double y, double z)
{
    return IntField(number, 8) + std::string(40, ' ') + FixedField(x, 12, 3) + FixedField(y, 12, 3) +
           FixedField(z, 10, 3) + "\r\n";
}

bool IsColour(const QImage& image, QPoint p, QRgb c) { return (image.pixel(p) & 0xFFFFFF) == (c & 0xFFFFFF); }

} // namespace

class BoreholeViewTest : public PickTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        WriteText(path, text);
        return path;
    }
};

TEST_F(BoreholeViewTest, RunsOfCodesOverTheRedBorehole)
{
    // Borehole from (0, 0, 0) down to (0, 0, -40): lengths 0 and 40, depths 0 and -40.
    const std::string line = Write("bore.txt", BoreholeLineText(1, 0, 0, 0) + BoreholeLineText(2, 0, 0, -40));
    std::string ksz;
    const int codes[5] = {25, 25, 50, 50, 25};
    for (int i = 0; i < 5; ++i) ksz += KszLine(codes[i], 90, 1, 5.0 + 5 * i, 3, 0, -2.0 - 5 * i) + "\r\n";
    const std::string kszFile = Write("M.KSZ", ksz);
    std::vector<double> d, z;
    std::vector<int> c;
    double a = 0, b = 0, e = 0, f = 0;
    ASSERT_TRUE(ReadKszPoints(d, z, c, true, kszFile, a, b, e, f));
    EXPECT_EQ((std::vector<int>{2, 2, 1}), KszRunLengths(c));

    // 110 x 65 image, distances 0..50: horizontal scale 2, vertical (65 - 25) / 40 = 1.
    QImage image(110, 65, QImage::Format_RGB32);
    DrawBoreholeImage(image, 1, line, kszFile, 0.0, 50.0);
    // The borehole (length 20, depth -20) lies at x = 5 + 40, y = 65 - 5 - 20: red.
    EXPECT_TRUE(IsColour(image, QPoint(45, 40), qRgb(255, 0, 0)));
    // The reflector points (distance 5 + 5 i, z -2 - 5 i) at (15 + 10 i, 22 + 5 i): black.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsColour(image, QPoint(15 + 10 * i, 22 + 5 * i), qRgb(0, 0, 0))) << i;
    // Within a run the points are joined (between points 1 and 2 at x 20), not across a change
    // of code (between points 2 and 3 at x 30, nor between points 4 and 5 at x 50).
    EXPECT_TRUE(IsColour(image, QPoint(20, 24), qRgb(0, 0, 0)) || IsColour(image, QPoint(20, 25), qRgb(0, 0, 0)));
    for (int y = 28; y <= 31; ++y) EXPECT_TRUE(IsColour(image, QPoint(30, y), qRgb(0, 255, 255))) << y;
    for (int y = 38; y <= 41; ++y) EXPECT_TRUE(IsColour(image, QPoint(50, y), qRgb(0, 255, 255))) << y;
    // The background is cyan.
    EXPECT_TRUE(IsColour(image, QPoint(100, 60), qRgb(0, 255, 255)));
}

TEST_F(BoreholeViewTest, FlatBoreholeOnTheBottomMarginAndNoAxisForEqualDistances)
{
    const std::string line = Write("flat.txt", BoreholeLineText(1, 0, 0, -7) + BoreholeLineText(2, 10, 0, -7));
    QImage image(60, 50, QImage::Format_RGB32);
    DrawBoreholeImage(image, 0, line, "", 5.0, 5.0);
    // Equal distances: horizontal scale 0, every point at x = 5; one depth: vertical scale 0,
    // every point on the bottom margin line y = 50 - 5.
    EXPECT_TRUE(IsColour(image, QPoint(5, 45), qRgb(0, 0, 0)));
    int black = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) black += IsColour(image, QPoint(x, y), qRgb(0, 0, 0));
    EXPECT_EQ(1, black); // no axis drawn
}

// Without a borehole line (none chosen yet, or one that cannot be read) the view says so in
// dark letters on its cyan box instead of showing the plain box.
TEST_F(BoreholeViewTest, WithoutABoreholeLineTheViewSaysSo)
{
    EXPECT_EQ(BoreholeViewMissingText(""),
              "no borehole line chosen - choose one with the K+S Migration of the pick saving dialog");
    const std::string missing = dir.file("gone.txt");
    EXPECT_EQ(BoreholeViewMissingText(missing), "borehole line " + missing + " could not be read");
    for (const std::string& line : {std::string(), missing}) {
        SCOPED_TRACE(line);
        BoreholeLineFileName = line;
        TBoreholeForm view;
        view.resize(400, 300);
        view.show();
        QCoreApplication::processEvents();
        const QImage image = view.Image1->Picture().convertToFormat(QImage::Format_RGB32);
        int dark = 0, cyan = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 100; // the words, smoothed at their edges
                cyan += IsColour(image, QPoint(x, y), qRgb(0, 255, 255));
            }
        EXPECT_GT(dark, 100);
        EXPECT_GT(cyan, image.width() * image.height() / 2);
    }
}

TEST_F(BoreholeViewTest, SecondShowRestoresTheClosedSize)
{
    BoreholeLineFileName = Write("bore.txt", BoreholeLineText(1, 0, 0, 0) + BoreholeLineText(2, 0, 0, -10));
    auto* view = new TBoreholeForm;
    view->show();
    view->resize(321, 234);
    view->close();
    delete view;
    ScreenWidth = 300, ScreenHeight = 1000;
    auto* again = new TBoreholeForm;
    again->show();
    EXPECT_EQ(300, again->width());  // limited to the largest window
    EXPECT_EQ(234, again->height());
    delete again;
    EXPECT_EQ(nullptr, BoreholeForm);
}

TEST_F(BoreholeViewTest, CubeModeFiveDrawsTheDeeperPointLower)
{
    // emrbohr-like borehole file: numbers 4, 5, 6 are x, y, z.
    const std::string bore = Write("emrbohr.txt", "1 0.00 0.00 0.000 0.000 -10.000\r\n");
    const std::string ksz = Write("R.KSZ", KszLine(25, 0, 5, 0, 0, 0, -30) + "\r\n");
    TCube3DForm form;
    CubeViewMode = 5;
    form.show();
    form.PlotXYZCoordinatesOfBoreholeANDKSMigData(bore, ksz);
    EXPECT_EQ(2, form.Rot3D->MarkCount());
    Rot3DView& v = *form.Rot3D;
    v.BoxWithFaces = false, v.ShowAxes = false;
    v.AngleX = 0, v.AngleY = 0, v.AngleZ = 270; // the view's x axis (z values, downwards) points down the screen
    form.MarkSizeBox->setCurrentIndex(0);
    const QImage image = v.Image();
    int redY = -1, blueY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (IsColour(image, QPoint(x, y), qRgb(255, 0, 0))) redY = y;
            if (IsColour(image, QPoint(x, y), qRgb(0, 0, 255))) blueY = y;
        }
    ASSERT_GE(redY, 0);
    ASSERT_GE(blueY, 0);
    // The reflection at z = -30 lies deeper than the borehole point at z = -10: with z downwards
    // its view x (B (ZMax - z) / range) is the larger one, and Rz(270) turns the view's x axis
    // down the screen (q.y = -p.x), so it is drawn lower.
    EXPECT_GT(blueY, redY);
}

class KsDialogTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        data = dir.file("BORE.DAT");
        DistanceDimension = "METER";
        TimeDimension = "ns";
        TraceIncrement = 0.5f;
        TimeIncrement = 0.5f;
        WriteTestDataFile(data, 3, 40, 10, [](int, TraceHeader&, float*) {});
        SlotFileName[1] = data;
        ReadHeaderOfDataFile(data);
        for (int i = 1; i <= 40; ++i) {
            PickRecord p;
            p.Distance = (i - 1) * 0.5, p.TravelTime = 60.0, p.TraceNumber = i, p.PickCode = 25, p.Amplitude = 10.0f;
            MainPicks.Add(p);
        }
        line = dir.file("bore.txt");
        WriteText(line, BoreholeLineText(1, 0, 0, 0) + BoreholeLineText(2, 0, 0, -30));
        form = std::make_unique<TPickSave>();
        form->CheckForShotReceiversPositions->setChecked(false);
    }
    void TearDown() override
    {
        if (Cube3DForm) delete Cube3DForm;
        if (BoreholeForm) delete BoreholeForm;
        form.reset();
        PickTest::TearDown();
    }
    std::string data, line;
    std::unique_ptr<TPickSave> form;
};

TEST_F(KsDialogTest, KspFromTheDialog)
{
    form->show();
    form->FormatGroup->SetItemIndex(PickSaveKs);
    form->FileNameEdit->setText("KS");
    form->KS1VelocityEdit->setText("0.1");
    form->KS1RichtungEdit->setText("N12,S3");
    form->KS1ONREdit->setText("77");
    form->SaveButtonClick(form->SaveButton);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ASCII" / "KS.KSP"));
    EXPECT_TRUE(form->ListBox1->isVisibleTo(form.get()));
}

TEST_F(KsDialogTest, MigrationAnswerNoWritesNothing)
{
    form->FormatGroup->SetItemIndex(PickSaveKsMigration);
    form->FileNameEdit->setText("MIG");
    form->KS2VelocityEdit->setText("0.1");
    Dialogs().queueAnswer(mbNo);
    form->SaveButtonClick(form->SaveButton);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ASCII" / "MIG.KSZ"));
    EXPECT_EQ(nullptr, BoreholeForm);
}

TEST_F(KsDialogTest, MigrationOpensBothViewsAndClosingTheDialogClosesThem)
{
    form->show();
    form->FormatGroup->SetItemIndex(PickSaveKsMigration);
    form->FileNameEdit->setText("MIG");
    form->KS2VelocityEdit->setText("0.1");
    form->KS2AngleStringGrid->item(2, 1)->setText("90");
    form->KS3DView->setChecked(true);
    Dialogs().queueAnswer(mbYes);
    Dialogs().queueFileChoice({line});
    form->SaveButtonClick(form->SaveButton);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ASCII" / "MIG.KSZ"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ASCII" / "MIG.KSA"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ASCII" / "emrbohr.txt"));
    EXPECT_EQ(90, MigrationAngles[1]);
    ASSERT_NE(nullptr, BoreholeForm);
    EXPECT_EQ(1, BoreholeForm->BoreholeViewMode);
    ASSERT_NE(nullptr, Cube3DForm);
    EXPECT_EQ(5, CubeViewMode);
    EXPECT_GT(Cube3DForm->Rot3D->MarkCount(), 40);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, BoreholeForm);
    EXPECT_EQ(nullptr, Cube3DForm);
}

TEST_F(KsDialogTest, AngleGridHandlers)
{
    form->FormatGroup->SetItemIndex(PickSaveKsMigration);
    form->FileNameEdit->setText("ANG");
    EXPECT_EQ("code", form->KS2AngleStringGrid->item(0, 0)->text().toStdString());
    EXPECT_EQ("25", form->KS2AngleStringGrid->item(2, 0)->text().toStdString());
    form->KS2AngleStringGrid->item(1, 1)->setText("44.6");
    form->KS2SaveAnglesClick();
    EXPECT_EQ(45, MigrationAngles[0]);
    form->KS2ResetAnglesClick();
    EXPECT_EQ(0, MigrationAngles[0]);
    EXPECT_EQ("0", form->KS2AngleStringGrid->item(1, 1)->text().toStdString());
    Dialogs().queueFileChoice({form->AngleFileName()});
    form->KS2LoadAnglesClick();
    EXPECT_EQ(45, MigrationAngles[0]);
    EXPECT_EQ("45", form->KS2AngleStringGrid->item(1, 1)->text().toStdString());
    // "mark": codes 25 lie in the rows of 0 (0..99) and of 25 (25..124), not of 50 +.
    form->KS2ActualizeAngleColorsClick();
    EXPECT_EQ("! 0", form->KS2AngleStringGrid->item(1, 0)->text().toStdString());
    EXPECT_EQ("! 25", form->KS2AngleStringGrid->item(2, 0)->text().toStdString());
    EXPECT_EQ("50", form->KS2AngleStringGrid->item(3, 0)->text().toStdString());
}
