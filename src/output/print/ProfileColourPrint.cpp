#include "output/print/ProfileColourPrint.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "display/DiskBitmaps.h"
#include "display/DisplayGains.h"
#include "display/PlotPreparation.h"
#include "display/PlotScale.h"
#include "display/TraceDrawing.h"
#include "state/PrintSettings.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr ColorValue White = 0xFFFFFF;
constexpr ColorValue Black = 0;

// The slot's plot geometry replaced by the print geometry for one call, put back at its end.
class PrintGeometryScope {
public:
    PrintGeometryScope(const ColourPrintRequest& r)
        : slot_(r.Slot), xs_(SlotPlotXStart[slot_]), xe_(SlotPlotXEnd[slot_]), y0_(SlotYMin[slot_]),
          y1_(SlotYMax[slot_]), xp_(SlotXPerPixel[slot_]), yp_(SlotYPerPixel[slot_])
    {
        SlotPlotXStart[slot_] = r.XStart;
        SlotPlotXEnd[slot_] = r.XEnd;
        SlotYMin[slot_] = r.YMin;
        SlotYMax[slot_] = r.YMax;
        SlotXPerPixel[slot_] = r.XPerPixel;
        SlotYPerPixel[slot_] = r.YPerPixel;
    }
    ~PrintGeometryScope()
    {
        SlotPlotXStart[slot_] = xs_;
        SlotPlotXEnd[slot_] = xe_;
        SlotYMin[slot_] = y0_;
        SlotYMax[slot_] = y1_;
        SlotXPerPixel[slot_] = xp_;
        SlotYPerPixel[slot_] = yp_;
    }
    PrintGeometryScope(const PrintGeometryScope&) = delete;
    PrintGeometryScope& operator=(const PrintGeometryScope&) = delete;

private:
    int slot_;
    float xs_, xe_, y0_, y1_, xp_, yp_;
};

// White wiggle colours print black; the settings get their values back at the end.
class PrintWiggleColours {
public:
    PrintWiggleColours() : line_(WiggleColor), fill_(WiggleFillColor)
    {
        if (WiggleColor == White) WiggleColor = Black;
        if (WiggleFillColor == White) WiggleFillColor = Black;
    }
    ~PrintWiggleColours()
    {
        WiggleColor = line_;
        WiggleFillColor = fill_;
    }
    PrintWiggleColours(const PrintWiggleColours&) = delete;
    PrintWiggleColours& operator=(const PrintWiggleColours&) = delete;

private:
    ColorValue line_, fill_;
};

// The window of the print range in traces and samples.
struct PrintWindow {
    std::int64_t Lo = 0, ntr = 0, ylo = 1, ns = 0;
};

// Header, profile check and window of a print call; false (with the message shown) when refused.
bool PreparePrintWindow(const ColourPrintRequest& r, PrintWindow& w)
{
    ClearIOResult();
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;
    ParameterFilePath = DataFilePairRule(r.FileName);
    ReadParameterFile(r.Slot, r.LoadDisplaySettings ? 0 : 1, 0);
    bool refused = ParameterReadFailed;
    if (!refused) CheckProfileLoaded(refused, r.FileName);
    if (refused) return false;
    if (r.LoadDisplaySettings) TakeUsableAmplitudeScale(r.FileName);
    w.Lo = TruncToIndex((double(r.XStart) - ProfileStartPosition) / TraceIncrement);
    std::int64_t Hi = TruncToIndex((double(r.XEnd) - ProfileStartPosition) / TraceIncrement);
    if (TraceHeaderDistances) {
        w.Lo = 0;
        Hi = NumberOfTraces;
    }
    w.ylo = TruncToIndex((double(r.YMin) - StartTime) / TimeIncrement) + 1;
    const std::int64_t yhi = TruncToIndex((double(r.YMax) - StartTime) / TimeIncrement) + 1;
    w.ntr = Hi - w.Lo + 1;
    w.ns = yhi - w.ylo + 1;
    if (w.ntr < 1 || w.ns < 1) {
        ShowErrorAbort("plot range <= 0");
        return false;
    }
    return true;
}

TraceGeometry PrintTraceGeometry(const ColourPrintRequest& r, const PrintWindow& w, std::int64_t i)
{
    TraceGeometry g;
    g.LeftMargin = r.PageRect.Left;
    g.TopMargin = r.PageRect.Top;
    g.PlotWidth = r.PrintWidth;
    g.PlotHeight = r.PrintHeight;
    g.XPerPixel = r.XPerPixel;
    g.YPerPixel = r.YPerPixel;
    g.XStart = r.XStart;
    g.YMin = r.YMin;
    g.TraceIncrement = TraceIncrement;
    g.TimeIncrement = TimeIncrement;
    g.StartTime = static_cast<float>(StartTime);
    g.ProfileStart = static_cast<float>(ProfileStartPosition);
    g.FirstSample = static_cast<int>(w.ylo);
    g.Count = static_cast<int>(std::min<std::int64_t>(w.ns, 65536));
    g.Lo = static_cast<int>(w.Lo);
    g.TraceIndex = static_cast<int>(i);
    g.Flip = FlipYAxis;
    return g;
}

double TraceDistance(std::int64_t t)
{
    return TraceHeaderDistances ? CurrentTraceHeader.Distance : ProfileStartPosition + double(t - 1) * TraceIncrement;
}

// The data file read a trace at a time from record Lo on.
class PrintTraces {
public:
    bool Open(const std::string& name, std::int64_t Lo)
    {
        const bool ok = file_.openRead(name, static_cast<std::size_t>(TraceRecordSize()));
        ClearIOResult();
        if (ok && Lo >= 1 && Lo <= NumberOfTraces) {
            file_.seek(Lo);
            next_ = Lo + 1;
        }
        return ok;
    }
    void Read(std::int64_t t)
    {
        if (t != next_) file_.seek(t - 1);
        ReadTraceRecord(file_, TraceSamples, SamplesPerTrace);
        next_ = t + 1;
        ClearIOResult();
    }
    void Close() { file_.close(); }

private:
    RecordFile file_;
    std::int64_t next_ = 1;
};

// Writes the colour image rows (top first in memory) as the slot's disk bitmap.
bool WritePrintBitmap(int slot, const std::vector<std::uint8_t>& pixels, std::int64_t rowBytes, std::int64_t ntr,
                      std::int64_t ns)
{
    std::int64_t size = rowBytes * ns;
    RecordFile f;
    bool failed = false;
    WriteDiskBitmapFile(size, static_cast<int>(ntr), static_cast<int>(ns), slot, f, SlotDiskBitmapPath(slot), failed);
    if (failed) return false;
    bool ok = true;
    for (std::int64_t row = ns - 1; row >= 0 && ok; --row)
        ok = f.writeBytes(pixels.data() + row * rowBytes, static_cast<std::size_t>(rowBytes));
    ok = f.close() && ok;
    if (!ok) ShowErrorAbort("error during writing file " + SlotDiskBitmapPath(slot));
    return ok;
}

} // namespace

int ColourCellSize(float increment, float unitsPerPixel)
{
    int n = static_cast<int>(TruncToIndex(double(increment) / unitsPerPixel));
    if (n % 2 == 0) ++n;
    return n;
}

void CollectColourRuns(const std::uint8_t* pixels, std::int64_t rowBytes, std::int64_t ntr, std::int64_t ns,
                       const ColourRunGeometry& g, ColourRuns& runs)
{
    for (auto& list : runs) list.clear();
    const int w = ColourCellSize(g.TraceIncrement, g.XPerPixel);
    const int h = ColourCellSize(g.TimeIncrement, g.YPerPixel);
    // Samples of the file within the window: k from kFirst to kLast; the top and bottom of
    // each one's cell, worked out once.
    const std::int64_t kFirst = std::max<std::int64_t>(1, 2 - g.ylo);
    const std::int64_t kLast = std::min<std::int64_t>(ns, g.Samples - g.ylo + 1);
    if (kLast < kFirst) return;
    const std::size_t count = static_cast<std::size_t>(kLast - kFirst + 1);
    std::vector<int> tops(count), bottoms(count);
    const double y0 = g.StartTime - g.YMin;
    for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t s = g.ylo + kFirst - 1 + static_cast<std::int64_t>(j);
        const int y = g.Top + RoundToIntLimited((y0 + double(s) * g.TimeIncrement) / g.YPerPixel);
        tops[j] = std::max(y - h / 2 - 1, g.Top);
        bottoms[j] = y + h / 2 + 1;
    }
    // Columns are taken in bands, copied so that each column lies in one piece (walking down
    // a column of the rows would touch a new cache line at every sample).
    constexpr std::int64_t Band = 64;
    std::vector<std::uint8_t> band(static_cast<std::size_t>(Band) * count);
    for (std::int64_t i0 = 1; i0 <= ntr; i0 += Band) {
        const std::int64_t n = std::min(Band, ntr - i0 + 1);
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint8_t* row = pixels + (kFirst - 1 + static_cast<std::int64_t>(j)) * rowBytes + (i0 - 1);
            for (std::int64_t b = 0; b < n; ++b) band[static_cast<std::size_t>(b) * count + j] = row[b];
        }
        for (std::int64_t b = 0; b < n; ++b) {
            const std::int64_t i = i0 + b;
            const std::int64_t t = g.Lo + i;
            if (t < 1 || t > g.Traces) continue;
            const int x = g.Left + RoundToIntLimited((g.ProfileStart - g.XStart + double(g.Lo + i - 1) * g.TraceIncrement) /
                                              g.XPerPixel);
            const int x1 = x - w / 2 - 1, x2 = x + w / 2;
            const std::uint8_t* column = band.data() + static_cast<std::size_t>(b) * count;
            std::size_t j = 0;
            while (j < count) {
                const std::uint8_t c = column[j];
                std::size_t end = j;
                while (end + 1 < count && column[end + 1] == c) ++end;
                runs[c].emplace_back(QPoint(x1, tops[j]), QPoint(x2, bottoms[end] - 1));
                j = end + 1;
            }
        }
    }
}

void PrintProfileColour(QPainter& Printer, const ColourPrintRequest& r, ColourPrintResult& result)
{
    result = {};
    PrintWindow w;
    if (!PreparePrintWindow(r, w)) {
        result.Refused = true;
        return;
    }
    const PrintGeometryScope geometry(r);
    const bool pointMode = PlotMode == "Pointmode";
    const bool colourImage = pointMode && r.ColourImage;
    const std::int64_t rowBytes = DiskBitmapRowBytes(w.ntr);
    const std::int64_t size = w.ns * rowBytes;
    std::vector<std::uint8_t> pixels;
    if (colourImage) {
        const std::int64_t perBlock = std::max(1, PrintSettings.MaxTracesPerPrintBitmap);
        if (r.FastPrint && w.ntr > perBlock) {
            result.BlockCount = static_cast<int>(std::max<std::int64_t>(
                w.ntr / perBlock + (w.ntr % perBlock ? 1 : 0), size / FastPrintBlockBytes + 1));
            result.BlocksNeeded = true;
            return;
        }
        if (r.FastPrint && size > FastPrintBlockBytes) {
            result.BlockCount = static_cast<int>(std::min<std::int64_t>(size / FastPrintBlockBytes + 1, 1 << 30));
            result.BlocksNeeded = true;
            return;
        }
        if (size > VectorPrintMaxBytes) {
            ShowErrorAbort("bitmap too big - decrease plot size");
            result.Refused = true;
            return;
        }
        pixels.assign(static_cast<std::size_t>(size), 64);
    }
    if (NthTrace < 1) NthTrace = 1;
    if (FirstTrace < 1 || FirstTrace > NthTrace) FirstTrace = 1;

    const PrintWiggleColours wiggleColours;
    Printer.setPen(ColorValueToQColor(WiggleColor));
    if (DisplayEnergyDecay) PrepareEnergyDecayCurve(r.Slot, r.FileName);
    PrintTraces traces;
    if (!traces.Open(r.FileName, w.Lo)) {
        ShowErrorAbort("error during opening file " + r.FileName);
        result.Refused = true;
        return;
    }
    ClearTraceBuffers();
    const float wiggleScale = WiggleScale;
    WiggleScale = WiggleScale * r.WiggleFactor;
    auto inPage = [&](std::int64_t i) {
        const int x = r.PageRect.Left + RoundToIntLimited((ProfileStartPosition - r.XStart + double(w.Lo + i - 1) * TraceIncrement) /
                                                   r.XPerPixel);
        return x >= r.PageRect.Left && x <= r.PageRect.Right;
    };
    auto drawWiggle = [&](std::int64_t i) {
        const TraceGeometry g = PrintTraceGeometry(r, w, i);
        if (std::abs(WiggleFillMode) < 100) DrawWiggleTrace(Printer, g);
        if (ShowWiggle) DrawTraceCurve(Printer, g);
    };
    const bool wiggles = !pointMode || ShowWiggle;
    for (std::int64_t i = 1; i <= w.ntr; ++i) {
        const std::int64_t t = w.Lo + i;
        if (t < 1 || t > NumberOfTraces) continue;
        const bool wiggleTrace = wiggles && (t - FirstTrace) % NthTrace == 0;
        if (!wiggleTrace && !colourImage) continue;
        traces.Read(t);
        const double X = TraceDistance(t);
        ApplyDisplayGain(1, SamplesPerTrace, 1, r.Slot, float(X), int(t));
        if (wiggleTrace) {
            const int x = r.PageRect.Left + RoundToIntLimited((X - r.XStart) / r.XPerPixel);
            if (pointMode ? inPage(i) : (x >= r.PageRect.Left && x <= r.PageRect.Right)) drawWiggle(i);
        }
        if (colourImage) {
            for (std::int64_t k = 1; k <= w.ns; ++k) {
                const std::int64_t s = w.ylo + k - 1;
                if (s < 1) continue;
                if (s > SamplesPerTrace) break;
                pixels[static_cast<std::size_t>((k - 1) * rowBytes + (i - 1))] =
                    static_cast<std::uint8_t>(SampleColourIndex(int(k), int(w.ylo), 0.0f, 0.0f, false));
            }
        }
    }
    WiggleScale = wiggleScale;
    traces.Close();
    if (!colourImage) return;

    if (r.FastPrint) {
        if (!WritePrintBitmap(r.Slot, pixels, rowBytes, w.ntr, w.ns)) result.Refused = true;
        return;
    }

    // Vector print: the rectangles of each colour, printed colour by colour.
    ColourRunGeometry g;
    g.Left = r.PageRect.Left;
    g.Top = r.PageRect.Top;
    g.XPerPixel = r.XPerPixel;
    g.YPerPixel = r.YPerPixel;
    g.XStart = r.XStart;
    g.YMin = r.YMin;
    g.ProfileStart = ProfileStartPosition;
    g.StartTime = StartTime;
    g.TraceIncrement = TraceIncrement;
    g.TimeIncrement = TimeIncrement;
    g.Lo = w.Lo;
    g.ylo = w.ylo;
    g.Traces = NumberOfTraces;
    g.Samples = SamplesPerTrace;
    ColourRuns runs;
    CollectColourRuns(pixels.data(), rowBytes, w.ntr, w.ns, g, runs);
    ProgressBegin(256, 16);
    for (int c = 0; c < 256; ++c) {
        const QColor colour = DisplayTableColour(c + 1);
        for (const QRect& rect : runs[c]) Printer.fillRect(rect, colour);
        result.Rectangles += static_cast<std::int64_t>(runs[c].size());
        if ((c + 1) % 16 == 0) {
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) {
                result.Refused = true;
                break;
            }
        }
    }
    ProgressAddLine(std::to_string(result.Rectangles) + " rectangles printed");
}

void PrintTraceMarkers(QPainter& Printer, const ColourPrintRequest& r, bool& Refused)
{
    Refused = false;
    PrintWindow w;
    if (!PreparePrintWindow(r, w)) {
        Refused = true;
        return;
    }
    const PrintGeometryScope geometry(r);
    if (NthTrace < 1) NthTrace = 1;
    if (FirstTrace < 1 || FirstTrace > NthTrace) FirstTrace = 1;
    const PrintWiggleColours wiggleColours;
    Printer.setPen(ColorValueToQColor(WiggleColor));
    if (!ShowHeaderMarkers) return;
    PrintTraces traces;
    if (!traces.Open(r.FileName, w.Lo)) {
        ShowErrorAbort("error during opening file " + r.FileName);
        Refused = true;
        return;
    }
    for (std::int64_t i = 1; i <= NumberOfTraces; ++i) {
        const std::int64_t t = w.Lo + i;
        if (t < 1 || t > NumberOfTraces) continue;
        traces.Read(t);
        const double X = TraceDistance(t);
        if (X < r.XStart || X > r.XEnd) continue;
        const int code = CurrentTraceHeader.Marker;
        const bool headerMarker = HeaderInt460 == 1 && code != 0 && ShowHeadermarkerChecked;
        const bool comment = code > 100 && ShowCommentMarkerChecked;
        if (!headerMarker && !comment) continue;
        DrawPrintedTraceMarker(Printer, r.PageRect.Left + RoundToIntLimited((X - r.XStart) / r.XPerPixel), r.PageRect.Top,
                               r.PrintHeight);
    }
    traces.Close();
}
