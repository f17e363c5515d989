// The 3D window drawing its views: pixels of time slices and x-cuts of volumes the tests
// make, the redraw's busy button and refusals, the capture to the clipboard, the automatic
// export of every drawn cut.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "PictureSaveCases.h"
#include "View3DWindowTestSupport.h"

#include "base/DataFileFixture.h"
#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/Geometry.h"
#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "output/movie/MpegTestSupport.h"
#include "output/ui/CreateMPEGFile.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/ExampleVolume.h"
#include "views3d/Load3DData.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/View3DCapture.h"
#include "views3d/ui/View3DViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Data colours that are all different: colour index k shows table entry k (the window
        // builds its palette from the table, index k at entry k + 10).
        for (int k = 0; k <= 127; ++k) {
            const int r = 2 * k, g = 255 - 2 * k, b = 100;
            DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(r);
            DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(g);
            DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(b);
            index[qRgb(r, g, b)] = k;
        }
    }

    // The window with an example volume of traces x lines x samples loaded, then the cells
    // replaced by value(i, j, k); drawn without axes, colour index = value + 64.
    TQdx3DAnalysis& Open(int traces, int lines, int samples, int (*value)(int, int, int))
    {
        window = OpenExampleVolumeWindow(dir.path().string(), traces, lines, samples, QSize(900, 700));
        for (int i = 1; i <= Volume3DXCount; ++i)
            for (int j = 1; j <= Volume3DYCount; ++j)
                for (int k = 1; k <= Volume3DSampleCount; ++k) Volume3D(i, j, k) = static_cast<std::int16_t>(value(i, j, k));
        ShowAxis = false;
        PlotScale = 32.0f;
        AmplitudeZeroLevel = 0.0f;
        return *window;
    }

    // The colour index of a pixel of Image1 (-1 for a colour of no data index).
    int IndexAt(int x, int y) const
    {
        const auto it = index.find(window->Image1->Picture().pixel(x, y) | 0xFF000000u);
        return it == index.end() ? -1 : it->second;
    }

    std::map<QRgb, int> index;
    TempDir dir;
    std::unique_ptr<TQdx3DAnalysis> window;
};

} // namespace

TEST_F(ViewsTest, TimeSliceColumnsFollowValuesRisingAlongX)
{
    // 30 x cells, value 4 (i - 1) - 58: indices 6, 10, ..., 122.
    TQdx3DAnalysis& w = Open(30, 20, 16, [](int i, int, int) { return 4 * (i - 1) - 58; });
    w.SpeedButton3->click(); // time slices
    ASSERT_TRUE(View3DSlices);
    const QImage& image = w.Image1->Picture();
    ASSERT_GT(image.width(), 100);
    const double cell = static_cast<double>(image.width() - 1) / 30.0;
    for (int i = 1; i <= 30; i += 3) {
        const int x = static_cast<int>((i - 0.5) * cell);
        const int expected = 4 * (i - 1) - 58 + 64;
        EXPECT_NEAR(IndexAt(x, image.height() / 2), expected, 1) << "x cell " << i;
    }
    EXPECT_FALSE(w.SpeedButton16->Down());
}

TEST_F(ViewsTest, XCutOfADippingPlaneGoesDownColumnByColumn)
{
    // A plane at sample 5 + j (j = y cell) holding 60, elsewhere 0; an x-cut shows y across.
    TQdx3DAnalysis& w = Open(10, 30, 60, [](int, int j, int k) { return k == 5 + j ? 60 : 0; });
    ASSERT_TRUE(View3DXCuts);
    Redraw3DViews(w, &w);
    const QImage& image = w.Image1->Picture();
    const double cell = static_cast<double>(image.width() - 1) / 30.0;
    int previous = -1;
    for (int j = 2; j <= 29; j += 3) {
        const int x = static_cast<int>((j - 0.5) * cell);
        int row = -1;
        for (int y = 0; y < image.height() && row < 0; ++y)
            if (IndexAt(x, y) == 124) row = y;
        ASSERT_GE(row, 0) << "column " << j;
        EXPECT_GT(row, previous) << "column " << j;
        previous = row;
    }
}

TEST_F(ViewsTest, BusyButtonIsUpAfterEveryRedraw)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int, int, int) { return 0; });
    Redraw3DViews(w, &w);
    EXPECT_FALSE(w.SpeedButton16->Down());
    w.SpeedButton25->click(); // xyz
    ASSERT_TRUE(w.SpeedButton25->Down());
    Redraw3DViews(w, &w);
    EXPECT_FALSE(w.SpeedButton16->Down());
    EXPECT_FALSE(w.Image3->Picture().isNull());
    w.SpeedButton4->click(); // windows
    Redraw3DViews(w, &w);
    EXPECT_FALSE(w.SpeedButton16->Down());
}

TEST_F(ViewsTest, WindowsTooSmallKeepsTheOptionsColumn)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int, int, int) { return 0; });
    w.SpeedButton4->click(); // windows
    ShowAxis = true;
    AxisBandHeight = 500; // no room below the axis band of any cell
    const bool column = w.ScrollGroupBox->isVisible();
    Dialogs().reset();
    Redraw3DViews(w, &w);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"windows too small - please change window combinations"});
    EXPECT_EQ(w.ScrollGroupBox->isVisible(), column);
    EXPECT_FALSE(w.SpeedButton16->Down());
}

TEST_F(ViewsTest, OptionsRedrawInCubeModeWaitsForActualize)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int, int, int) { return 0; });
    w.SpeedButton19->click(); // cube
    ASSERT_TRUE(View3DCubeMode);
    w.Cube3DScrollPlanes->SetDown(true);
    w.Cube3DActualize->setChecked(false);
    w.ScrollMemo->ClearLines();
    Redraw3DViews(w, w.Options1);
    EXPECT_TRUE(w.ScrollMemo->Lines().empty());
    w.Cube3DActualize->setChecked(true);
    Redraw3DViews(w, w.Options1);
    EXPECT_FALSE(w.ScrollMemo->Lines().empty());
}

TEST_F(ViewsTest, ClipboardPictureOfTwoWindowsSplitVertically)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int i, int, int) { return i; });
    Volume3DSecond.allocate(Volume3D.length1(), Volume3D.length2(), Volume3D.length3());
    w.ShowSecondView();
    SplitVertical = true;
    SplitHorizontal = false;
    MaxBitmapPixels = 100000000;
    View3DTextQuery = [](const std::string& caption, const std::string&, std::string& value) {
        EXPECT_EQ(caption, "clipboard scale factor");
        value = "1";
        return true;
    };
    Capture3DViewFrame(w, w.SpeedButton0);
    const QImage copy = QApplication::clipboard()->image();
    EXPECT_EQ(copy.height(), w.Image1->Picture().height() + w.Image2->Picture().height() + 5);
    EXPECT_EQ(copy.width(), w.Image1->Picture().width());
    EXPECT_FALSE(w.SpeedButton0->Down());
    View3DTextQuery = nullptr;
}

TEST_F(ViewsTest, TooLargeScaleFactorIsReduced)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int, int, int) { return 0; });
    const QSize box = w.ScrollBox1->size();
    MaxBitmapPixels = box.width() * box.height() * 2; // a factor of about 1.4 at most
    View3DTextQuery = [](const std::string&, const std::string&, std::string& value) {
        value = "3";
        return true;
    };
    Dialogs().reset();
    Capture3DViewFrame(w, w.CopyToClipboard1);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"choosen scale factor too big - factor has been automatically "
                                                          "decreased"});
    const QImage copy = QApplication::clipboard()->image();
    EXPECT_LE(static_cast<double>(copy.width()) * copy.height(), 2.0 * box.width() * box.height());
    EXPECT_GT(copy.width(), box.width());
    // The view is back at its size afterwards.
    EXPECT_EQ(w.ScrollBox1->size(), box);
    // A text that is no number is reported; nothing is copied.
    View3DTextQuery = [](const std::string&, const std::string&, std::string& value) {
        value = "two";
        return true;
    };
    Dialogs().reset();
    Capture3DViewFrame(w, w.CopyToClipboard1);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"'two' is not a valid floating point value"});
    View3DTextQuery = nullptr;
}

TEST_F(ViewsTest, CopyToFileTakesTheFormatFromTheNameOrAddsTheChosenType)
{
    TQdx3DAnalysis& w = Open(10, 8, 20, [](int i, int, int) { return i; });
    MaxBitmapPixels = 100000000;
    View3DTextQuery = [](const std::string&, const std::string&, std::string& value) {
        value = "1";
        return true;
    };
    // The dialog offers PNG, JPEG, BMP and TIFF in that order.
    CheckPictureSaves(dir,
                      {
                          {"sweepout", 1, "sweepout.png", "\x89PNG"},
                          {"sweepout", 2, "sweepout.jpg", "\xFF\xD8\xFF"},
                          {"sweepout", 3, "sweepout.bmp", "BM"},
                          {"sweepout", 4, "sweepout.tif", "II*"},
                          {"plain", 0, "plain.png", "\x89PNG"},
                          {"cut.2", 3, "cut.2.bmp", "BM"},                 // ".2" names no picture type
                          {"named.jpg", 1, "named.jpg", "\xFF\xD8\xFF"}, // the name's type
                      },
                      [&] { Capture3DViewFrame(w, w.CopyToFile1); });
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("plain.png"))).size(), w.Image1->Picture().size());
    EXPECT_FALSE(std::filesystem::exists(dir.file("sweepout")));
    View3DTextQuery = nullptr;
}

TEST_F(ViewsTest, MovieOfTheScrolledCutsPlays)
{
    TQdx3DAnalysis& w = Open(20, 30, 20, [](int i, int j, int k) { return (i * 7 + j * 3 + k) % 100 - 50; });
    // Window 1 of 1001 x 600 pixels: the movie is 1008 x 608.
    w.ScrollBox1->resize(1005, 604);
    Redraw3DViews(w, &w);
    ASSERT_EQ(w.Image1->Picture().size(), QSize(1001, 600));
    w.createMPEGfile1->trigger();
    ASSERT_TRUE(w.createMPEGfile1->isChecked());
    ASSERT_NE(CreateMPEGFile, nullptr);
    CreateMPEGFile->MPEGFrequency->SetItemIndex(3); // "4 Hz"
    CreateMPEGFile->MJPEGOnly->setChecked(false);
    CreateMPEGFile->MPEGFileNameEdit->setText(QStringLiteral("cuts"));
    QTest::mouseClick(CreateMPEGFile->MPEGRecord, Qt::LeftButton); // the opening capture and picture 1
    ASSERT_TRUE(CreateMPEGFile->MPEGPlay->Down());
    for (int p = 2; p <= 12; ++p) w.TrackBar2->setValue(p); // each drawn cut is a picture
    EXPECT_EQ(CreateMPEGFile->MPEGActSlide->value(), 12);
    w.createMPEGfile1->trigger(); // stops the recording and closes the recorder
    EXPECT_FALSE(w.createMPEGfile1->isChecked());
    const std::string file = dir.file("cuts.mpg");
    ASSERT_TRUE(std::filesystem::exists(file));
    if (!PeerToolsPresent()) GTEST_SKIP() << "ffprobe is not installed";
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                            "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" + file + "'");
    EXPECT_NE(probe.find("codec_name=mpeg1video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=1008"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=608"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=72"), std::string::npos) << probe;
}

TEST_F(ViewsTest, AutomaticExportWritesEveryDrawnCut)
{
    // Time slices of 12 x 8 cells, cell (i, j) of slice k = 10 i + j + 100 k.
    TQdx3DAnalysis& w = Open(12, 8, 16, [](int i, int j, int k) { return 10 * i + j + 100 * k; });
    w.SpeedButton3->click(); // time slices
    ASSERT_TRUE(View3DSlices);
    const std::filesystem::path raw = dir.path() / "ROHDATA";
    const std::vector<std::string> before = FolderEntries(raw);
    w.ExportItems->SetItemIndex(1); // "Zozozor"
    w.ExportAuto->setChecked(true);
    w.TrackBar2->setValue(4);
    w.TrackBar2->setValue(9);
    w.ExportAuto->setChecked(false);
    w.TrackBar2->setValue(12);
    std::vector<int> slices;
    for (const std::string& name : FolderEntries(raw)) {
        if (std::find(before.begin(), before.end(), name) != before.end() || !name.ends_with(".DAT")) continue;
        const std::string file = (raw / name).string();
        ASSERT_TRUE(ReadHeaderOfDataFile(file)) << name;
        EXPECT_EQ(NumberOfTraces, 12) << name;
        EXPECT_EQ(+SamplesPerTrace, 8) << name;
        std::vector<float> first, last;
        ReadTestTrace(file, 1, &first);
        ReadTestTrace(file, 12, &last);
        const int k = (static_cast<int>(first[0]) - 11) / 100;
        EXPECT_EQ(first[0], static_cast<float>(10 + 1 + 100 * k)) << name;
        EXPECT_EQ(last[7], static_cast<float>(120 + 8 + 100 * k)) << name;
        slices.push_back(k);
    }
    // Two cuts drawn while the box was checked: two files of two different slices.
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_NE(slices[0], slices[1]);
}

TEST_F(ViewsTest, AnImported3DFileBecomesThePrimaryVolume)
{
    ExampleVolumeLayout layout;
    layout.Traces = 12, layout.Lines = 8, layout.Samples = 30;
    std::string file;
    ASSERT_TRUE(WriteExampleVolume(dir.path().string(), layout, file));
    ProjectDirectory = dir.path().string();
    window = std::make_unique<TQdx3DAnalysis>();
    window->show();
    QApplication::processEvents();
    window->ShowImported3DFile(file);
    EXPECT_TRUE(Volume3DFromSingleFile);
    EXPECT_EQ(Volume3DFileName[1], file);
    EXPECT_EQ(Volume3DXCount, 12);
    EXPECT_EQ(Volume3DSampleCount, 30);
    EXPECT_FALSE(window->Image1->Picture().isNull());
    EXPECT_TRUE(window->Image1->isVisibleTo(window.get())); // hidden during the reload, shown again
}
