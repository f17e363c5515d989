// The line map window's background image, clipboard paste and copy, manual axis scaling and
// the extraction box.

#include "LineMapTestSupport.h"

#include "display/Axes.h"
#include "display/ui/FormControls.h"
#include "picks/LineMapPrint.h"
#include "picks/ui/IntChoiceForm.h"
#include "state/PlotSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>

#include <fstream>

namespace {

class IntChoiceExtrasTest : public LineMapTest {
protected:
    void TearDown() override
    {
        CloseLineMap();
        LineMapTest::TearDown();
    }
    // The map of a pick projection (mode 6) over 0..100 x y0..y0 + height, image 400 x 300.
    TIntChoiceForm& openProjection(double y0 = 0, double height = 50)
    {
        MainPicks.Clear();
        PickRecord p;
        p.ReceiverX = p.ShotX = 0, p.ReceiverY = p.ShotY = y0;
        MainPicks.Add(p);
        p.ReceiverX = p.ShotX = 100, p.ReceiverY = p.ShotY = y0 + height;
        MainPicks.Add(p);
        LineMapOpening opening;
        opening.Mode = 6;
        TIntChoiceForm* form = OpenLineMap(nullptr, opening);
        form->ScrollBox1->setFixedSize(404, 304);
        form->ShowPicks->SetDown(false);
        form->ResetView();
        return *form;
    }
    static QImage picture() { return IntChoiceForm->Image1->Picture(); }
    // The map with its extraction box shown over FIVE.01T, five traces on the line y = 0, whose
    // header is the current one.
    TIntChoiceForm& openExtraction()
    {
        writeLine("FIVE.01T", "X", 0, 0, 4, 0, 5, [](int i, TraceHeader& h, float*) { h.ReceiverX = h.ShotX = i; });
        SlotFileName[1] = procdata("FIVE.01T");
        TIntChoiceForm& form = openProjection();
        ProjectDirectory = dir.path().string();
        form.ExtractFrom3DDataButton->click();
        ParameterFilePath = procdata("FIVE.01R");
        ReadParameterFile(1, 0, 0);
        return form;
    }
};

} // namespace

TEST_F(IntChoiceExtrasTest, ABackgroundOnTheExtentFillsThePlotAndLeavesTheMarginsWhite)
{
    TIntChoiceForm& form = openProjection();
    const QRgb green = qRgb(0, 200, 0);
    QImage plan(50, 30, QImage::Format_RGB32);
    plan.fill(green);
    ASSERT_TRUE(plan.save(QString::fromStdString(dir.file("plan.png"))));
    Dialogs().queueFileChoice({dir.file("plan.png")});
    form.LoadBackgroundBitmap->click();
    ASSERT_TRUE(form.LoadBackgroundBitmap->Down());
    EXPECT_TRUE(form.LoadBackgroundBitmapGroupBox->isVisibleTo(&form));
    EXPECT_EQ(form.XMinEdit->text().toStdString(), "0");
    EXPECT_EQ(form.YMaxEdit->text().toStdString(), "50");
    const QImage image = picture();
    const int plotW = 400 - MapMarginLeft, plotH = 300 - MapMarginBottom;
    EXPECT_EQ(countColour(image, green, QRect(MapMarginLeft, 0, plotW, plotH)), plotW * plotH);
    EXPECT_EQ(countColour(image, green, image.rect()), plotW * plotH);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(399, 299) & 0xFFFFFF, 0xFFFFFFu);
    // Releasing the button hides the box and the image.
    form.LoadBackgroundBitmap->click();
    EXPECT_FALSE(form.LoadBackgroundBitmapGroupBox->isVisibleTo(&form));
    EXPECT_EQ(countColour(picture(), green, picture().rect()), 0);
}

TEST_F(IntChoiceExtrasTest, CtrlVTakesOnlyABitmap)
{
    TIntChoiceForm& form = openProjection();
    const std::string pasted = dir.file("dummy_background.bmp");
    QGuiApplication::clipboard()->setText("not a picture");
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(form.LoadBackgroundBitmap->Down());
    EXPECT_FALSE(std::filesystem::exists(pasted));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QGuiApplication::clipboard()->setImage(red);
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form.LoadBackgroundBitmap->Down());
    EXPECT_FALSE(std::filesystem::exists(pasted));
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(form.LoadBackgroundBitmap->Down());
    EXPECT_TRUE(std::filesystem::exists(pasted));
    EXPECT_EQ(LineMapBackground.FileName, pasted);
    EXPECT_EQ(picture().pixel(200, 100) & 0xFFFFFF, 0xFF0000u);
}

// A picture pasted into the map stays this window's: another window pasting over the project's
// dummy_background.bmp meanwhile, or a file chosen and then the same name pasted again, draws the
// picture pasted here. A link planted at the name is replaced itself, its target kept.
TEST_F(IntChoiceExtrasTest, APastedBackgroundStaysThisWindowsPicture)
{
    TIntChoiceForm& form = openProjection();
    const std::string pasted = dir.file("dummy_background.bmp");
    const std::string victim = dir.file("outside.txt");
    std::ofstream(victim) << "keep";
    const auto victimText = [&] {
        std::string text;
        std::getline(std::ifstream(victim), text);
        return text;
    };
    std::filesystem::create_symlink(victim, pasted);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QGuiApplication::clipboard()->setImage(red);
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(form.LoadBackgroundBitmap->Down());
    EXPECT_FALSE(std::filesystem::is_symlink(pasted));
    EXPECT_EQ(victimText(), "keep");
    EXPECT_EQ(picture().pixel(200, 100) & 0xFFFFFF, 0xFF0000u);

    // Another window's paste over the file: a larger blue picture, so that size and time differ.
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(pasted + ".other.bmp"), "BMP"));
    std::filesystem::rename(pasted + ".other.bmp", pasted);
    form.RedrawLineMap();
    EXPECT_EQ(picture().pixel(200, 100) & 0xFFFFFF, 0xFF0000u);

    // The same file chosen in the file dialog: drawn as the file holds it now.
    Dialogs().queueFileChoice({pasted});
    form.LoadBackgroundBitmap->click();
    form.LoadBackgroundBitmap->click();
    ASSERT_TRUE(form.LoadBackgroundBitmap->Down());
    EXPECT_EQ(picture().pixel(200, 100) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(IntChoiceExtrasTest, ManualScalingReplacesTheExtentWhileChecked)
{
    TIntChoiceForm& form = openProjection();
    form.ShowCoordinateScalings->click();
    ASSERT_TRUE(form.CoordScalingGroupBox->isVisibleTo(&form));
    EXPECT_EQ(form.XCoordMaxEdit->text().toStdString(), "100");
    form.XCoordMinEdit->setText("-100");
    form.YCoordMaxEdit->setText("200");
    form.XCoordDXEdit->setText("50");
    form.YCoordDYEdit->setText("-");
    const float dy = LineMapExtent.DY;
    form.CoordManualScaling->click();
    form.RedrawLineMap();
    EXPECT_EQ(LineMapExtent.XMin, -100.0);
    EXPECT_EQ(LineMapExtent.YMax, 200.0);
    EXPECT_EQ(LineMapExtent.DX, 50.0f);
    EXPECT_EQ(LineMapExtent.DY, dy);
    EXPECT_DOUBLE_EQ(LineMapScaleX, 200.0 / (400 - MapMarginLeft));
    // Unchecked, the next rebuild computes the extent anew.
    form.CoordManualScaling->click();
    form.UpdateInteractiveChoice(false, false);
    EXPECT_EQ(LineMapExtent.XMin, 0.0);
    EXPECT_EQ(LineMapExtent.YMax, 50.0);
    // A text that is no number is reported and changes nothing.
    form.CoordManualScaling->click();
    form.XCoordMinEdit->setText("abc");
    form.RedrawLineMap();
    EXPECT_EQ(LineMapExtent.XMin, 0.0);
    EXPECT_EQ(Dialogs().texts().size(), 1u);
    form.CloseCoordScalingsButton->click();
    EXPECT_FALSE(form.ShowCoordinateScalings->Down());
}

TEST_F(IntChoiceExtrasTest, CopyPutsTheMapOnTheClipboard)
{
    TIntChoiceForm& form = openProjection();
    form.SpeedButton7->click();
    EXPECT_FALSE(form.SpeedButton7->Down());
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(IntChoiceExtrasTest, TheExtractionBoxWritesOnlyTheRowsOfItsTraces)
{
    // Five traces, all on the line y = 0: the grid keeps its blank rows 6 and 7.
    TIntChoiceForm& form = openExtraction();
    EXPECT_TRUE(form.ExtractFrom3DDataBox->isVisibleTo(&form));
    form.ExtractFrom3DDataLoad->click();
    ASSERT_EQ(form.StringGrid1->rowCount(), 8);
    EXPECT_EQ(form.StringGrid1->item(0, 4)->text().toStdString(), "rec.-x");
    EXPECT_EQ(form.StringGrid1->item(5, 0)->text().toStdString(), "5");
    EXPECT_EQ(form.StringGrid1->item(6, 0)->text().toStdString(), " ");
    form.ExtractFrom3DDataFileName->setText("LINE5");
    form.ExtractFrom3DDataGenerate->click();
    const auto bytes = std::filesystem::file_size(dir.file("ROHDATA/LINE5.DAT"));
    EXPECT_EQ(bytes, 5u * std::uintmax_t(TraceRecordSize()));
    form.ExtractFrom3DDataClose->click();
    EXPECT_FALSE(form.ExtractFrom3DDataBox->isVisibleTo(&form));
    EXPECT_FALSE(form.ExtractFrom3DDataButton->Down());
}

// The extraction says what it wrote: the file with its folder and trace count, and where to
// open it; a position that matches no trace still writes the empty pair, with a warning that
// says why, as does a grid that was never loaded.
TEST_F(IntChoiceExtrasTest, TheExtractionSaysWhatItWroteAndWarnsAtNoTrace)
{
    TIntChoiceForm& form = openExtraction();
    struct Case {
        bool load;
        const char *position, *deviation, *name;
        MessageKind kind;
        std::string text;
    } cases[] = {
        {true, "0", "0", "LINE5", MessageKind::Information,
         "5 traces written to ROHDATA as LINE5.DAT, with its header LINE5.PAR (" + dir.file("ROHDATA/LINE5.DAT") +
             ") - open it with File > Load"},
        {true, "7", "-2", "OFF", MessageKind::Warning,
         "0 traces written to ROHDATA as OFF.DAT, with its header OFF.PAR (" + dir.file("ROHDATA/OFF.DAT") +
             "): the file holds no trace - no trace of the grid has its receiver at y = 7 (lateral position) and its "
             "shot at y = 5 to below 7 (max. deviation -2)"},
        {false, "0", "0", "NOGRID", MessageKind::Warning,
         "0 traces written to ROHDATA as NOGRID.DAT, with its header NOGRID.PAR (" + dir.file("ROHDATA/NOGRID.DAT") +
             "): the file holds no trace - the grid lists no trace: press \"load 3D-data\" first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.load) form.ExtractFrom3DDataLoad->click();
        else form.InitExtractGrid();
        Dialogs().reset();
        form.ExtractFrom3DDataLatPos->setText(c.position);
        form.ExtractFrom3DDataLatDev->setText(c.deviation);
        form.ExtractFrom3DDataFileName->setText(c.name);
        form.ExtractFrom3DDataGenerate->click();
        ASSERT_EQ(Dialogs().messages().size(), 1u);
        EXPECT_EQ(Dialogs().messages()[0].kind, c.kind);
        EXPECT_EQ(Dialogs().texts()[0], c.text);
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("ROHDATA/") + c.name + ".PAR")));
    }
}

// "generate 2D-file" without a 2D-filename (empty or blanks) is refused with a message, and
// writes no file (no hidden ".DAT" / ".PAR" pair in the raw-data folder).
TEST_F(IntChoiceExtrasTest, TheExtractionRefusesAnEmpty2DFilename)
{
    TIntChoiceForm& form = openExtraction();
    form.ExtractFrom3DDataLoad->click();
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        Dialogs().reset();
        form.ExtractFrom3DDataFileName->setText(name);
        form.ExtractFrom3DDataGenerate->click();
        ASSERT_EQ(Dialogs().messages().size(), 1u);
        EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(Dialogs().texts()[0],
                  "no 2D-filename specified - please enter the name of the new 2D-line (without extension)");
        EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA"))) << "a file was written into ROHDATA";
    }
}

// A map of northings of six digits (166022 .. 166024 m, numbers with a decimal): every number
// of its vertical axis lies inside the image, whole ("166022.0", not "66022.0" cut at the left
// edge).
TEST_F(IntChoiceExtrasTest, TheNumbersOfASixDigitNorthingAreShownWhole)
{
    openProjection(166022, 2);
    ASSERT_DOUBLE_EQ(LineMapExtent.YMin, 166022.0);
    // The axis' numbers as DrawAxis lays them out, and where it puts each.
    AxisInput input;
    input.MinValue = float(LineMapExtent.YMin);
    input.MaxValue = float(LineMapExtent.YMax);
    input.UnitsPerPixel = float(LineMapScaleY);
    input.Length = input.LengthY = 300 - MapMarginBottom;
    input.Direction = -1;
    float increment = LineMapExtent.DY;
    const AxisLayout layout = ComputeAxisLayout(input, increment);
    ASSERT_FALSE(layout.Major.empty());
    const QImage image = picture();
    const QFontMetrics number(NumberFont.ToQFont(), &image);
    for (const AxisTick& tick : layout.Major) {
        SCOPED_TRACE(tick.Label);
        EXPECT_EQ(tick.Label.rfind("1660", 0) == 0 || tick.Label.rfind("1661", 0) == 0, true);
        const int width = number.horizontalAdvance(QString::fromStdString(tick.Label));
        EXPECT_GE(VerticalAxisLabelX(MapMarginLeft - 5, 1, MapMarginLeft, width), 0);
    }
    // The plot keeps its place right of the margin: the first pick at its left edge.
    EXPECT_DOUBLE_EQ(LineMapScaleX, 100.0 / (400 - MapMarginLeft));
}
