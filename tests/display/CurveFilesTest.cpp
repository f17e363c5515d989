// ASCII curve files: rows in plain and column mode, the curve scaled into its box over slot
// 1's x range, flipped, in a box of its own, with its value axis, and the missing file.

#include "OverlayTestSupport.h"
#include "display/ColourMapping.h"
#include "support/ScriptedDialogs.h"

#include <QImage>

namespace {

class CurveFilesTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // Slot 1: x 0..100 over a plot 100 pixels wide right of a 20-pixel margin.
        SlotXMinD[1] = 0.0;
        SlotXMaxD[1] = 100.0;
        PlotMarginLeft = 20;
        PlotMarginTop = 10;
        SymbolFont.Color = 255; // red
    }
    void writeCurve(const std::string& text) { CurveFileName = writeText("curve.txt", text); }
    // The y of the red pixels in column x (-1: none).
    static int redRow(const QImage& image, int x)
    {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) return y;
        return -1;
    }
};

TEST_F(CurveFilesTest, RowsInPlainAndColumnMode)
{
    struct Case {
        std::string line;
        bool columns;
        int xColumn;
        int valueColumn;
        bool ok;
        double x;
        double value;
    };
    for (const Case& c : std::vector<Case>{{"1.5 2.5", false, 0, 0, true, 1.5, 2.5},
                                           {"1.5\t2.5\t9", false, 0, 0, true, 1.5, 2.5},
                                           {"1.5", false, 0, 0, false, 0, 0},
                                           {"a 2", false, 0, 0, false, 0, 0},
                                           {"7 1 2 3", true, 2, 4, true, 1, 3},
                                           {"7;1;2;3", true, 1, 2, true, 7, 1},
                                           {"7 1 2", true, 2, 4, false, 0, 0},
                                           {"7 1 2", true, 2, 2, false, 0, 0},
                                           {"", false, 0, 0, false, 0, 0}}) {
        double x = 0, value = 0;
        EXPECT_EQ(ReadCurveRow(c.line, c.columns, c.xColumn, c.valueColumn, x, value), c.ok) << c.line;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.line;
            EXPECT_DOUBLE_EQ(value, c.value) << c.line;
        }
    }
}

TEST_F(CurveFilesTest, TheCurveSpansItsBoxOverTheSlotRange)
{
    // Values 0..10 over x 0..100: the minimum at the box top, the maximum at its bottom.
    writeCurve("0 0\n50 5\n100 10\n150 20\nx y\n");
    QImage image(140, 130, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawAsciiCurveFile(image, false, false, false, false, 0, 0, 120);
    EXPECT_TRUE(Dialogs().messages().empty());
    // Box from PlotMarginTop + 4 = 14, height 130 - 4 - 14 = 112; values 0..20.
    EXPECT_EQ(redRow(image, 20), 14);
    EXPECT_EQ(redRow(image, 70), 14 + 28);
    EXPECT_EQ(redRow(image, 119), 14 + 55); // the row of x 150 lies beyond the plot and is left out
    EXPECT_EQ(redRow(image, 125), -1);

    // Flipped, in a box of its own framed in the wiggle colour.
    WiggleColor = 65536u * 255u;
    image.fill(Qt::gray);
    DrawAsciiCurveFile(image, true, false, true, false, 0, 0, 120);
    EXPECT_EQ(image.pixel(0, 60), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 60), qRgb(255, 255, 255));
    // Box from 4, height 122: the minimum at its bottom.
    EXPECT_EQ(redRow(image, 20), 4 + 122);
    EXPECT_EQ(redRow(image, 70), 4 + 122 - 30);
}

TEST_F(CurveFilesTest, ColumnModeAxisAndMissingFile)
{
    writeCurve("1 0 9 0\n2 100 9 10\n");
    ShowAxis = true;
    QImage image(140, 130, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawAsciiCurveFile(image, false, true, false, true, 2, 4, 120);
    EXPECT_EQ(redRow(image, 20), 14);
    EXPECT_EQ(redRow(image, 119), 14 + 111);
    // The value axis left of the plot in the number font's colour.
    EXPECT_EQ(image.pixel(15, 60), ColorValueToQColor(NumberFont.Color).rgb());

    // A bold symbol font draws the curve 2 pixels wide.
    const auto redPixels = [&] {
        int n = 0;
        for (int x = 20; x <= 120; ++x)
            for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        return n;
    };
    const int thin = redPixels();
    SymbolFont.Bold = true;
    image.fill(Qt::white);
    DrawAsciiCurveFile(image, false, false, false, true, 2, 4, 120);
    EXPECT_GE(redPixels(), 2 * thin - 2);

    CurveFileName = dir.file("none.txt");
    DrawAsciiCurveFile(image, false, true, false, true, 2, 4, 120);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "error during assignment of file " + dir.file("none.txt"));
}

} // namespace
