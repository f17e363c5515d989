/*
 * Cores are read from a text file, optionally tied to the nearest trace of a profile, and painted
 * as stacked layer bars over the picture. ReadCoreFile rebuilds the shared CoreTable and, if the
 * option is on, lets AssignCoresToNearestTraces fill in trace numbers. DrawCores then walks the
 * table, turns each layer boundary into a pixel row through CoreFrame and can find the layer under
 * the mouse. Drawing also writes to the table: velocities and bottom times are worked out there
 * and stored in the records.
 */
#include "display/Cores.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/ColourMapping.h"
#include "state/GlobalSettings.h"
#include "display/LayerShow.h"
#include "state/MainWindowState.h"
#include "display/Overlays.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/VelocityModels.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// Limits pixel distances before they become int, so that extreme scales cannot overflow the
// conversion or the rectangle arithmetic.
constexpr double PixelLimit = 100000.0;

std::int16_t roundedInt16(double v)
{
    // Limiting comes before the conversion, so 40000 is stored as 32767 instead of wrapping to a
    // negative number.
    const double r = std::nearbyint(v);
    return std::int16_t(std::clamp(r, double(std::numeric_limits<std::int16_t>::min()),
                                   double(std::numeric_limits<std::int16_t>::max())));
}

void setCoreName(CoreRecord& core, const std::string& name)
{
    // A longer name is cut to the field. No terminator is stored, so readers must go by
    // NameLength.
    const std::size_t n = std::min(name.size(), sizeof core.Name);
    core.NameLength = std::uint8_t(n);
    std::memcpy(core.Name, name.data(), n);
}

// A layer line's numbers into layer n of the core: Code, Thickness, Quality, the fourth value,
// IntervalVelocity. True when one of them converted.
bool readLayerLine(const std::vector<std::optional<double>>& numbers, CoreRecord& core, int n)
{
    const std::size_t i = std::size_t(n - 1);
    bool any = false;
    for (std::size_t k = 0; k < std::min<std::size_t>(numbers.size(), 5); ++k) {
        // An entry that did not convert leaves its field as it was but still takes up its column,
        // so later numbers keep their meaning.
        if (!numbers[k]) continue;
        any = true;
        const double v = *numbers[k];
        switch (k) {
        case 0: core.Code[i] = roundedInt16(v); break;
        case 1: core.Thickness[i] = float(v); break;
        case 2: core.Quality[i] = roundedInt16(v); break;
        case 3: core.AverageVelocity[i] = float(v); break;
        default: core.IntervalVelocity[i] = float(v); break;
        }
    }
    return any;
}

// Keeps the index within 1..MaxLayerNumber; a code of 0, as left by a missing column, takes colour
// 1.
int colourIndex(int value) { return std::clamp(value, 1, MaxLayerNumber); }

double elevationReference() { return ElevationReference; }

// The vertical value of the top of a core's first layer (depth, or time in the time domain).
double coreTop(const CoreRecord& core, bool timeDomain, float f)
{
    double top = 0.0;
    // With elevations shown, a reference of 120 and a Z of 115 put the top at 5 below the
    // reference; otherwise Z is used directly.
    if (ShowDepthAxis && core.Z != 0.0)
        top = ElevationAxisChecked && ElevationAxisEnabled ? elevationReference() - core.Z : core.Z;
    // Two-way time: a top of 5 at velocity 0.1 and f = 1 becomes 2 * 5 / 0.1 = 100.
    if (timeDomain && PlotVelocity * f > 0.0f) top = 2.0 * top / (double(PlotVelocity) * f);
    return top;
}

// Holds what stays fixed during one drawing, so that tops and bottoms of all layers go through the
// same mapping to rows.
struct CoreFrame {
    std::size_t slot;
    int topOffset;
    QRect plot; // the plot area of the image

    // The pixel row of a vertical value; none beyond 100000 pixels.
    std::optional<int> row(double value, double x, float f) const
    {
        // The shift grows with the distance from the shot: x = 30, a shot at 10 and velocity 2
        // with f = 1 take 10 off the value.
        if (UseReductionVelocity && PlotVelocity * f > 0.0f)
            value -= std::fabs(x - double(ShotPosition)) / (double(PlotVelocity) * f);
        const double y = FlipYAxis ? (SlotYMaxD[slot] - value) / SlotYPerPixel[slot]
                                   : (value - SlotYMinD[slot]) / SlotYPerPixel[slot];
        // Written as a negated test so that NaN is rejected too.
        if (!(std::fabs(y) <= PixelLimit)) return std::nullopt;
        return int(std::lround(y)) + topOffset;
    }
};

} // namespace

std::string CoreName(const CoreRecord& core)
{
    return std::string(core.Name, std::min<std::size_t>(core.NameLength, sizeof core.Name));
}

// The zeros carry meaning: DrawCores skips a record with LayerCount 0, and TraceNumber 0 leaves
// the core at its own X.
void ClearCoreTable() { std::memset(CoreTable.data(), 0, sizeof CoreTable); }

void resetCoresState() { ClearCoreTable(); }

// Works line by line: a CORE line opens a record, the next line with numbers gives its coordinates
// and the following ones its layers. "CORE A", "12.5 0 3", "2 1.5 1" gives a core at X 12.5 whose
// first layer has code 2, thickness 1.5 and quality 1.
void ReadCoreFile(const std::string& fileName, const std::string& dataFileName)
{
    // Cleared before the file is opened, so a file that cannot be read leaves no cores of the
    // previous one.
    ClearCoreTable();
    std::ifstream in(ResolveExistingPath(fileName), std::ios::binary);
    if (!in.is_open()) {
        ShowErrorAbort("error during assignment of file " + fileName);
        return;
    }
    int cores = 0;
    bool coordinatesNext = false;
    std::string line;
    while (ReadTextLine(in, line)) {
        line = UpperCaseAscii(line);
        if (line.compare(0, 4, "CORE") == 0) {
            if (cores == CoreCapacity) {
                ShowErrorAbort("max. number " + std::to_string(CoreCapacity) + " of cores reached");
                break;
            }
            // The whole upper-case line is stored, CORE included; DrawCores cuts those four
            // characters off for the label.
            setCoreName(CoreTable[std::size_t(cores++)], line);
            coordinatesNext = true;
            continue;
        }
        const auto numbers = LineNumbers(line);
        if (numbers.empty()) continue;
        if (cores == 0) {
            ShowErrorAbort("each layerblock must start with the identifier CORE plus any additional identification");
            break;
        }
        CoreRecord& core = CoreTable[std::size_t(cores - 1)];
        if (coordinatesNext) {
            // The record is packed: its doubles are set by value, never through a pointer.
            const std::size_t given = std::min<std::size_t>(numbers.size(), 3);
            if (given > 0) core.X = numbers[0].value_or(0.0);
            if (given > 1) core.Y = numbers[1].value_or(0.0);
            if (given > 2) core.Z = numbers[2].value_or(0.0);
            coordinatesNext = false;
            continue;
        }
        // Layers beyond the capacity are dropped without a message, and reading goes on so that
        // later cores are still found.
        if (core.LayerCount >= CoreLayerCapacity) continue;
        // The count rises only if a number was stored; otherwise the next line fills the same
        // layer.
        if (readLayerLine(numbers, core, core.LayerCount + 1)) ++core.LayerCount;
    }
    // Also reached after a break, so cores read before an error still get their traces.
    if (CoreUseXYTraceHeaderCoordinatesChecked && !dataFileName.empty()) AssignCoresToNearestTraces(dataFileName);
}

void AssignCoresToNearestTraces(const std::string& dataFileName)
{
    RecordFile f;
    ClearIOResult();
    // If the data file does not open, the trace numbers stay as they are and the error state is
    // cleared, so that later checks do not see it.
    if (!f.openRead(dataFileName, std::size_t(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    // The receiver positions of every trace, read once.
    std::vector<std::pair<double, double>> positions;
    const std::int64_t traces = f.size();
    positions.reserve(std::size_t(std::max<std::int64_t>(traces, 0)));
    for (std::int64_t t = 0; t < traces; ++t) {
        // Each read replaces the shared CurrentTraceHeader, which holds the last trace read once
        // the loop ends.
        ReadTraceRecord(f, TraceSamples, 0);
        positions.emplace_back(double(CurrentTraceHeader.ReceiverX), double(CurrentTraceHeader.ReceiverY));
    }
    f.close();
    ClearIOResult();
    for (CoreRecord& core : CoreTable) {
        double best = 1e20;
        for (std::size_t t = 0; t < positions.size(); ++t) {
            const double d = std::hypot(positions[t].first - core.X, positions[t].second - core.Y);
            // The strict comparison lets the first of several equally near traces win. Trace
            // numbers count from 1, and without traces the number is left unchanged.
            if (d < best) {
                best = d;
                core.TraceNumber = std::int32_t(t + 1);
            }
        }
    }
}

void DrawCores(QImage& primaryImage, QImage& secondaryImage, bool timeDomain, int& selectedCore, int& selectedLayer,
               bool select, int topOffset, int mouseX, int mouseY, int slot)
{
    // Reset ahead of the early returns, so a click that hits nothing, or a plot that cannot be
    // drawn, reports no selection. Without select the passed selection is only highlighted.
    if (select) {
        selectedCore = 0;
        selectedLayer = 0;
    }
    if (slot < 1 || slot > PlotSlotCount) return;
    const std::size_t s = std::size_t(slot);
    if (!(SlotXPerPixel[s] > 0.0f && SlotYPerPixel[s] > 0.0f) || Rotate90) return;
    QImage& image = slot == 2 ? secondaryImage : primaryImage;
    if (image.isNull()) return;

    float f = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(f, timeFactor, VelocityUnitText, true);
    const CoreFrame frame{s, topOffset,
                          QRect(QPoint(PlotMarginLeft, topOffset),
                                QPoint(image.width() - PlotMarginRight, image.height() - PlotMarginBottom))};
    const int barSize = std::max(CoreBarSize, 0);

    QPainter canvas(&image);
    canvas.setFont(NumberFont.ToQFont());
    for (int c = 1; c <= CoreCapacity; ++c) {
        CoreRecord& core = CoreTable[std::size_t(c - 1)];
        const int layers = std::min(int(core.LayerCount), CoreLayerCapacity);
        if (layers <= 0) continue;
        double x = core.X;
        // Trace 11 with an increment of 0.5 and a start of 0 lies at x = 5; this replaces the
        // core's own X.
        if (CoreUseXYTraceHeaderCoordinatesChecked && core.TraceNumber > 0)
            x = ProfileStartPosition + (core.TraceNumber - 1) * double(TraceIncrement);
        const double px = FlipXAxisChecked ? (SlotXMaxD[s] - x) / SlotXPerPixel[s] : (x - SlotXMinD[s]) / SlotXPerPixel[s];
        if (!(std::fabs(px) <= PixelLimit)) continue;
        const int left = int(std::lround(px)) + PlotMarginLeft - barSize / 2;

        const double top = coreTop(core, timeDomain, f);
        std::optional<int> previousRow = frame.row(top, x, f);
        // Kept apart because previousRow moves down with each layer, while the label belongs at
        // the top of the first.
        std::optional<int> firstBarTop = previousRow;
        double timeSum = 0.0, layerTime = 0.0, average = 0.0, weightedSum = 0.0, depth = 0.0;
        for (int n = 1; n <= layers; ++n) {
            const std::size_t i = std::size_t(n - 1);
            const int colour = colourIndex(CoreQualityIndex == 2 ? core.Quality[i] : core.Code[i]);
            depth += core.Thickness[i];
            // The substitute is stored in the record, so later drawings find it there as well.
            if (core.IntervalVelocity[i] == 0.0f) core.IntervalVelocity[i] = OverlayVelocity;
            // Must run for each layer from the top down, before any continue below, because the
            // sums carry over to the next layer.
            AccumulateLayerVelocity(timeSum, layerTime, average, core.IntervalVelocity[i], core.Thickness[i],
                                    weightedSum, 1);
            core.AverageVelocity[i] = float(average);
            // Time down to the layer's bottom from the total depth and the average velocity: depth
            // 4 at 0.1 with f = 1 gives 80.
            core.BottomTime[i] = average * f != 0.0 ? float(2.0 * depth / (average * f)) : 0.0f;
            const std::optional<int> bottomRow = frame.row((timeDomain ? core.BottomTime[i] : depth) + top, x, f);
            const std::optional<int> topRow = previousRow;
            // Moved on before the checks, so a layer that is not drawn still hands its bottom to
            // the next one as the top.
            previousRow = bottomRow;
            if (!topRow || !bottomRow) continue;

            // On a flipped axis the bottom lies above the top in the picture, so the rows are
            // sorted first.
            const QRect bar = QRect(QPoint(left, std::min(*topRow, *bottomRow)),
                                    QPoint(left + barSize - 1, std::max(*topRow, *bottomRow)));
            const QRect shown = bar.intersected(frame.plot);
            if (shown.isEmpty()) continue;
            // Tested before the brush is chosen, so the layer just hit is highlighted in this same
            // pass. Where bars overlap, the one drawn last is reported.
            if (select && bar.contains(mouseX, mouseY)) {
                selectedCore = c;
                selectedLayer = n;
            }
            const QColor layerColour = ColorValueToQColor(LayerColours[std::size_t(colour)]);
            const bool selected = c == selectedCore && n == selectedLayer;
            canvas.setBrush(QBrush(layerColour, selected ? Qt::DiagCrossPattern : Qt::SolidPattern));
            canvas.setPen(ShowCoreBorderChecked ? QColor(Qt::black) : layerColour);
            // drawRect outlines one pixel beyond the rectangle's size, so it is shrunk to stay
            // inside the visible part.
            canvas.drawRect(shown.adjusted(0, 0, -1, -1));
            // Setting 1 adds a second bar in the quality's colour to the right of the layer bar;
            // setting 2 colours the layer bar itself by quality.
            if (CoreQualityIndex == 1) {
                const QRect quality = bar.translated(barSize, 0).intersected(frame.plot);
                const QColor qualityColour =
                    ColorValueToQColor(LayerColours[std::size_t(colourIndex(core.Quality[i]))]);
                if (!quality.isEmpty()) canvas.fillRect(quality, qualityColour);
            }
        }
        if (ShowCoreLabelChecked && firstBarTop) {
            const std::string name = CoreName(core);
            const QString label = AnsiToQString(name.size() > 4 ? name.substr(4) : std::string());
            const QFontMetrics metrics = canvas.fontMetrics();
            canvas.setPen(ColorValueToQColor(NumberFont.Color));
            // drawText takes the baseline, so the ascent is added to start the text at the first
            // layer's top.
            canvas.drawText(QPoint(left + barSize / 2 - metrics.horizontalAdvance(label) / 2,
                                   *firstBarTop + metrics.ascent()),
                            label);
        }
    }
    canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    canvas.setBrush(Qt::white);
}
