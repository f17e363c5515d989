#include "DisplayTestSupport.h"

#include "base/DataFileFixture.h"
#include "display/Isolines.h"
#include "base/FileNames.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace {

struct Segment {
    int k;
    double x1, y1, x2, y2;
};

std::vector<Segment> Contour(const FilterArray2D& grid, const std::vector<double>& z)
{
    std::vector<double> x(grid.size()), y(grid[0].size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = double(i);
    for (std::size_t j = 0; j < y.size(); ++j) y[j] = double(j);
    std::vector<Segment> out;
    ContourGrid(grid, 0, int(x.size()) - 1, 0, int(y.size()) - 1, x, y, int(z.size()), z,
                [&out](int k, double x1, double y1, double x2, double y2) { out.push_back({k, x1, y1, x2, y2}); });
    return out;
}

int InkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

} // namespace

class IsolinesTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        image = QImage(120, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        SymbolFont.Color = 0x0000FF;
    }
    void TearDown() override
    {
        ProfileGrid.clear();
        DisplayStateTest::TearDown();
    }

    // A ramp along the traces: sample value = trace index, 11 traces of 11 samples, 1 unit
    // apart from 0.
    static void FillRamp()
    {
        ProfileGrid.assign(11, std::vector<float>(11));
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j) ProfileGrid[std::size_t(i)][std::size_t(j)] = float(i);
        TraceIncrement = 1.0f;
        TimeIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        StartTime = 0.0;
    }

    // Draws with 10 pixels per unit, origin at (5, 5), over the whole image.
    void draw(const std::string& file = "")
    {
        QPainter canvas(&image);
        DrawIsolines(canvas, file, 5, 0.0f, 10.0f, 0.0f, 10.0f, 0.1f, 0.1f, 5, TRect{0, 0, 119, 119});
    }

    // The columns of the image that hold ink in row y.
    std::vector<int> inkColumns(int y) const
    {
        std::vector<int> xs;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) xs.push_back(x);
        return xs;
    }

    QImage image;
};

TEST_F(IsolinesTest, LevelCount)
{
    struct Case {
        float start, end, increment;
        int levels;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{10, 10, 5, 1}, Case{10, 5, 10, 1}, Case{10, 0, 10, 0}, Case{0, 100, 10, 11},
                         Case{0, 100, 0, 0}, Case{0, 100, -1, 0}, Case{10, -100, 10, 0}, Case{0, 1e9f, 1, 65001},
                         Case{0, 1, 1e-30f, 65001}, Case{0, inf, 1, 65001}, Case{0, std::nanf(""), 1, 0}})
        EXPECT_EQ(c.levels, IsolineLevelCount(c.start, c.end, c.increment))
            << c.start << " " << c.end << " " << c.increment;
}

TEST_F(IsolinesTest, RampGivesAStraightContour)
{
    FilterArray2D grid{{0, 0}, {2, 2}}; // one cell, value 0 at x = 0 and 2 at x = 1
    const std::vector<Segment> segments = Contour(grid, {1.0});
    ASSERT_FALSE(segments.empty());
    double yLow = 1, yHigh = 0;
    for (const Segment& s : segments) {
        EXPECT_EQ(0, s.k);
        EXPECT_DOUBLE_EQ(0.5, s.x1);
        EXPECT_DOUBLE_EQ(0.5, s.x2);
        yLow = std::min({yLow, s.y1, s.y2});
        yHigh = std::max({yHigh, s.y1, s.y2});
    }
    EXPECT_EQ(0.0, yLow);
    EXPECT_EQ(1.0, yHigh);
}

TEST_F(IsolinesTest, LevelsAtTheCellMinimumOrOutsideAreNotContoured)
{
    EXPECT_TRUE(Contour({{3, 3}, {3, 3}}, {3.0}).empty());        // flat grid equal to the level
    EXPECT_TRUE(Contour({{1, 1}, {3, 3}}, {1.0}).empty());        // level = cell minimum
    EXPECT_FALSE(Contour({{1, 1}, {3, 3}}, {3.0}).empty());       // level = cell maximum
    EXPECT_TRUE(Contour({{1, 1}, {3, 3}}, {5.0, 6.0}).empty());   // above the cell
    EXPECT_TRUE(Contour({{1, 1, 1}}, {1.5}).empty());             // a single trace has no cells
    const std::vector<Segment> two = Contour({{0, 0}, {4, 4}}, {1.0, 2.0, 3.0});
    std::set<int> levels;
    for (const Segment& s : two) levels.insert(s.k);
    EXPECT_EQ((std::set<int>{0, 1, 2}), levels);
}

TEST_F(IsolinesTest, DrawsTheLevelsAtTheirPixels)
{
    FillRamp();
    IsolineIncrement = EditNumberOf("5");
    IsolineStart = EditNumberOf("2");
    IsolineEnd = EditNumberOf("9");
    draw();
    // Levels 2 and 7 cross the ramp at x = 2 and 7: pixel columns 25 and 75.
    EXPECT_EQ((std::vector<int>{25, 75}), inkColumns(60));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(25, 60));
    // The grid is released.
    ASSERT_EQ(1u, ProfileGrid.size());
    EXPECT_EQ(1u, ProfileGrid[0].size());
}

TEST_F(IsolinesTest, EmptySettingsTakeTheColourRange)
{
    FillRamp();
    IsolineIncrement = EditNumberOf("4");
    PointMinValue = 1;
    PointMaxValue = 9;
    draw();
    EXPECT_EQ((std::vector<int>{15, 55, 95}), inkColumns(60));
}

TEST_F(IsolinesTest, DegenerateSettingsDrawNothing)
{
    for (const auto& [start, end, increment] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"2", "9", ""}, {"2", "9", "0"}, {"2", "9", "-1"}, {"9", "-20", "1"}, {"2", "9", "abc"}}) {
        FillRamp();
        IsolineStart = EditNumberOf(start);
        IsolineEnd = EditNumberOf(end);
        IsolineIncrement = EditNumberOf(increment);
        draw();
        EXPECT_EQ(0, InkPixels(image)) << start << " " << end << " " << increment;
    }
    // Scales of 0 draw nothing either.
    FillRamp();
    IsolineIncrement = EditNumberOf("1");
    QPainter canvas(&image);
    DrawIsolines(canvas, "", 5, 0, 10, 0, 10, 0.0f, 0.1f, 5, TRect{0, 0, 119, 119});
    canvas.end();
    EXPECT_EQ(0, InkPixels(image));
}

TEST_F(IsolinesTest, TooManyLevelsAreLimited)
{
    FillRamp();
    IsolineStart = EditNumberOf("0");
    IsolineEnd = EditNumberOf("100000");
    IsolineIncrement = EditNumberOf("0.0001");
    draw(); // levels 0 .. 6.5: the ramp's first columns only
    const std::vector<int> columns = inkColumns(60);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(5, columns.front());
    EXPECT_EQ(70, columns.back());
}

TEST_F(IsolinesTest, OrientationAndClipping)
{
    FillRamp();
    IsolineIncrement = EditNumberOf("5");
    IsolineStart = EditNumberOf("2");
    IsolineEnd = EditNumberOf("9");
    FlipXAxisChecked = true;
    draw();
    EXPECT_EQ((std::vector<int>{35, 85}), inkColumns(60)); // x from the right end: 10 - 7, 10 - 2

    // Rotated: distance runs down, the flips are ignored.
    image.fill(Qt::white);
    FillRamp();
    Rotate90 = true;
    FlipYAxis = true;
    draw();
    const QImage rotatedFlipped = image;
    image.fill(Qt::white);
    FillRamp();
    FlipXAxisChecked = false;
    FlipYAxis = false;
    draw();
    EXPECT_EQ(rotatedFlipped, image);
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(60, y) != qRgb(255, 255, 255)) rows.push_back(y);
    EXPECT_EQ((std::vector<int>{25, 75}), rows);

    // Segments with an end outside the clip rectangle are left out.
    Rotate90 = false;
    image.fill(Qt::white);
    FillRamp();
    QPainter canvas(&image);
    DrawIsolines(canvas, "", 5, 0, 10, 0, 10, 0.1f, 0.1f, 5, TRect{0, 0, 50, 119});
    canvas.end();
    EXPECT_EQ((std::vector<int>{25}), inkColumns(60));
}

TEST_F(IsolinesTest, LabelsAtEveryTracesMinusOneSegment)
{
    FillRamp();
    SymbolFont.Size = 8;
    IsolineIncrement = EditNumberOf("5");
    IsolineStart = EditNumberOf("2");
    IsolineEnd = EditNumberOf("9");
    draw();
    const QImage plain = image;
    ShowIsolineValuesChecked = true;
    for (const auto& [labelIncrement, labelled] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"2", true}, {"3", false}, {"0.4", false}}) {
        image.fill(Qt::white);
        FillRamp();
        IsolineLabelIncrement = EditNumberOf(labelIncrement);
        draw();
        EXPECT_EQ(labelled, plain != image) << labelIncrement; // level 2 is even, 7 is not; 0.4 rounds to 0
    }
}

TEST_F(IsolinesTest, GridAndHeaderFromADataFile)
{
    const std::string name = dir.file("RAMP.03T");
    TraceIncrement = 1.0f;
    TimeIncrement = 1.0f;
    StartTime = 0.0;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    WriteTestDataFile(name, 3, 11, 11, [](int t, TraceHeader&, float* s) {
        for (int k = 1; k <= 11; ++k) s[k] = float(t - 1);
    });
    resetSharedState();
    IsolineIncrement = EditNumberOf("5");
    IsolineStart = EditNumberOf("2");
    IsolineEnd = EditNumberOf("9");
    draw(name);
    EXPECT_EQ(11, NumberOfTraces);
    EXPECT_EQ(DataFilePairRule(name), ParameterFilePath);
    EXPECT_EQ((std::vector<int>{25, 75}), inkColumns(60));
    EXPECT_EQ(1u, ProfileGrid.size());
}
