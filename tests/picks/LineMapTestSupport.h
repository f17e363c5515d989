#pragma once
// Fixture of the line-map tests: a project with a "procdata" folder, profile lines written as
// data file pairs with their header's start and end coordinates, and pixel helpers.

#include "PickTestSupport.h"
#include "base/DataFileFixture.h"
#include "picks/LineMap.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

class LineMapTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        std::filesystem::create_directory(dir.path() / "procdata");
        SymbolFont = PlotFont{"Arial", 7};
    }

    std::string procdata(const std::string& name) const { return (dir.path() / "procdata" / name).string(); }

    // A line along `direction` ("X" or "Y", constant axis the other) from (xs, ys) to (xe, ye)
    // on the XY plane, written into procdata with `traces` traces.
    void writeLine(const std::string& name, const std::string& direction, double xs, double ys, double xe, double ye,
                   int traces = 2, const TraceFiller& fill = [](int, TraceHeader&, float*) {})
    {
        ProfileDirection = direction;
        ProfileConstantAxis = direction == "X" ? "Y" : "X";
        DistanceDimension = "METER";
        TimeDimension = "ns";
        XStart = xs, YStart = ys, XEnd = xe, YEnd = ye, ZStart = ZEnd = 0.0;
        TraceIncrement = 1.0f, TimeIncrement = 0.5f;
        WriteTestDataFile(procdata(name), 3, traces, 4, fill);
    }

    // Lists the files in the input list as "show all lines" would.
    static void listFiles(const std::vector<std::string>& names)
    {
        LineMapInputList.clear();
        for (const std::string& n : names) LineMapInputList.push_back({n, false});
    }

    // Draws the map into a white image with margins left 40 and bottom 30.
    QImage draw(int width, int height)
    {
        MapMarginLeft = 40, MapMarginBottom = 30, MapMarginTop = MapMarginRight = 0;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        int top = 0, left = 40, plotHeight = height - 30, plotWidth = width - 40;
        QPainter painter(&image);
        DrawLineMap(painter, LineMapDirection1, LineMapDirection2, top, left, plotHeight, plotWidth, true);
        return image;
    }

    static int countNonWhite(const QImage& image, const QRect& area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    }

    static int countColour(const QImage& image, QRgb colour, QRect area = {})
    {
        if (area.isNull()) area = image.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }
};
