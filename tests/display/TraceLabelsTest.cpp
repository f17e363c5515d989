/*
 * Checks the texts of the trace labels and the places where they are drawn. The fixture sets the
 * global plot settings, writeProfile turns them into a small data file, and the drawing tests
 * paint its labels on a white image and look for ink in chosen columns. The settings are global,
 * so they are reset before and after each test.
 */
#include "display/Axes.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "support/TempDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

class TraceLabelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        ShowAxis = true;
        SampleFormat = 2;
        SamplesPerTrace = 10;
        NumberOfTraces = 5;
        TraceIncrement = 1;
        ProfileStartPosition = 0;
        ExportFieldWidth = 0;
        ExportDecimalPlaces = 0;
        CommentMarkerTransparentChecked = true;
    }
    void TearDown() override { reset(); }
    static void reset()
    {
        resetSharedState();
        resetPlotSettingsState();
        resetMainWindowState();
        resetGlobalSettingsState();
    }

    // A data file of five traces at distances 0, 0.5, 1, 1.5, 2 whose receivers stand at
    // x = 100 * trace, y = -trace.
    std::string writeProfile()
    {
        const std::string name = dir.file("LINE.00T");
        RecordFile file;
        // EXPECT and not ASSERT, as ASSERT can only be used in functions that return void.
        EXPECT_TRUE(file.create(name, std::size_t(TraceRecordSize())));
        // One element more than the 10 samples per trace; raising SamplesPerTrace in SetUp means
        // raising this too.
        std::vector<float> samples(11, 0.0f);
        for (int m = 1; m <= NumberOfTraces; ++m) {
            TraceImage record{};
            record.TraceNumber = m;
            record.Distance = 0.5 * (m - 1);
            record.ReceiverX = 100.0 * m;
            record.ReceiverY = -m;
            record.TimeCollect = 3600.0 * m + 62.5;
            bool error = false;
            WriteTraceRecord(file, samples.data(), record, SamplesPerTrace, "", 0, error);
            EXPECT_FALSE(error);
        }
        return name;
    }

    static QImage white() 
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // Columns x0..x1 of the image hold any ink.
    static bool inkIn(const QImage& image, int x0, int x1, int y0, int y1)
    {
        // Both ends are included and nothing is clipped, so callers must stay within 0 to 299.
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    }

    TempDir dir;
};

} // namespace

TEST_F(TraceLabelsTest, LabelTexts)
{
    TraceHeader header{};
    header.ReceiverX = 12.5;
    header.ReceiverY = -3;
    header.TimeCollect = 3723.25;
    ExportFieldWidth = 14;
    ExportDecimalPlaces = 6;
    std::string a, b;
    TraceLabelTexts(header, false, a, b);
    // "12.500000" has 9 characters, so 5 blanks fill the width of 14.
    EXPECT_EQ(a, "     12.500000");
    EXPECT_EQ(b, "     -3.000000");
    ExportFieldWidth = 2;
    ExportDecimalPlaces = 1;
    TraceLabelTexts(header, false, a, b);
    // A width that is too small does not cut the text.
    EXPECT_EQ(a, "12.5");
    TraceLabelTexts(header, true, a, b);
    // 3723.25 s are 1 h, 2 min and 3.25 s, written without leading zeros. The second text is
    // cleared, although it still held a coordinate.
    EXPECT_EQ(a, "1:2:3.25");
    EXPECT_EQ(b, "");
}

TEST_F(TraceLabelsTest, TracesAtMultiplesOfTheIntervalAreLabelledAlongTheTrace)
{
    const std::string file = writeProfile();
    // Traces 1, 3 and 5 (distances 0, 2, 4) at x = 50, 90 and 130 of a data area 50..250.
    QImage image = white();
    {
        // The inner block ends the painter before the image is examined.
        QPainter painter(&image);
        // At 0.05 units per pixel, distance 2 lies 40 pixels right of the edge at 50, which gives
        // x = 90. The distances come from TraceIncrement here, not from the trace headers.
        DrawTraceTimeLabels(file, 50, 20, 200, 250, 0, 0.05f, 2, painter, false, true, false, false);
    }
    for (const int x : {50, 90, 130}) EXPECT_TRUE(inkIn(image, x - 3, x + 3, 20, 270)) << x;
    for (const int x : {70, 110, 160}) EXPECT_FALSE(inkIn(image, x - 3, x + 3, 0, 299)) << x;

    // Nothing while the axes are off or the plot is turned.
    for (bool* flag : {&Rotate90, &FlipXAxisChecked}) {
        *flag = true;
        // Each flag is tried alone on a fresh image and cleared again before the next round.
        QImage none = white();
        {
            QPainter painter(&none);
            DrawTraceTimeLabels(file, 50, 20, 200, 250, 0, 0.05f, 2, painter, false, true, false, false);
        }
        EXPECT_EQ(none, white());
        *flag = false;
    }
}

TEST_F(TraceLabelsTest, HorizontalModeWritesTheFirstLabelledTraceOnly)
{
    const std::string file = writeProfile();
    TraceHeaderDistances = true; // distances 0, 0.5, 1, 1.5, 2: traces 1, 3, 5 at 1-unit steps
    QImage image = white();
    {
        QPainter painter(&image);
        // Trace 3 lies at 50 + 1 / 0.01 = 150 and trace 5 at 250.
        DrawTraceTimeLabels(file, 50, 200, 200, 80, 0, 0.01f, 1, painter, false, false, true, false);
    }
    // Trace 1 at x = 50: its coordinates above the data area; trace 3 (x = 150) has none.
    EXPECT_TRUE(inkIn(image, 40, 60, 0, 199));
    // Covers traces 3 and 5 over the full height.
    EXPECT_FALSE(inkIn(image, 130, 299, 0, 299));
    // The data area from y = 200 down stays empty too.
    EXPECT_FALSE(inkIn(image, 0, 299, 200, 299));
}
