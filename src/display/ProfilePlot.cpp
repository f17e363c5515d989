// The profile plot, first half: set-up, choice of traces and samples, the point-mode image
// and the wiggle traces. The composition that follows is in ProfilePlotComposition.cpp.

#include "display/ProfilePlot.h"
#include "display/ProfilePlotComposition.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "display/DisplayGains.h"
#include "display/PlotPreparation.h"
#include "state/PlotSettings.h"
#include "display/TraceDrawing.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// The hourglass from the set-up of a full redraw to the end of the call.
class WaitCursor {
public:
    WaitCursor() = default;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor()
    {
        if (FShown) QGuiApplication::restoreOverrideCursor();
    }
    void Show()
    {
        if (FShown) return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        FShown = true;
    }

private:
    bool FShown = false;
};

bool IsPointMode() { return PlotMode == "Pointmode"; }

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The colour of the blank data area.
QRgb BlankColour()
{
    return IsPointMode() ? qRgb(255, 255, 255) : ColorValueToQColor(BackgroundColor).rgb();
}

// Moves the bitmap content by `shift` pixels along the profile (columns without Rotate90,
// rows with it) within the first `extent` pixels, fills the exposed strip blank and returns
// it.
QRect ShiftBitmap(QImage& bitmap, int shift, int extent)
{
    const bool rows = Rotate90;
    extent = std::clamp(extent, 0, rows ? bitmap.height() : bitmap.width());
    const int n = std::min(std::abs(shift), extent);
    const int kept = extent - n;
    const QRgb blank = BlankColour();
    if (!rows) {
        const int from = shift < 0 ? n : 0;
        const int to = shift < 0 ? 0 : n;
        const int strip = shift < 0 ? kept : 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
            std::memmove(line + to, line + from, sizeof(QRgb) * static_cast<std::size_t>(kept));
            std::fill(line + strip, line + strip + n, blank);
        }
        return QRect(strip, 0, n, bitmap.height());
    }
    const std::size_t lineBytes = sizeof(QRgb) * static_cast<std::size_t>(bitmap.width());
    if (shift < 0) {
        for (int y = 0; y < kept; ++y) std::memcpy(bitmap.scanLine(y), bitmap.scanLine(y + n), lineBytes);
    } else {
        for (int y = extent - 1; y >= n; --y) std::memcpy(bitmap.scanLine(y), bitmap.scanLine(y - n), lineBytes);
    }
    const int strip = shift < 0 ? kept : 0;
    for (int y = strip; y < strip + n; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        std::fill(line, line + bitmap.width(), blank);
    }
    return QRect(0, strip, bitmap.width(), n);
}

// The profile position of trace t: its header distance, or its place by the increment.
double TracePosition(int t)
{
    if (TraceHeaderDistances) return CurrentTraceHeader.Distance;
    return (t - 1.0) * TraceIncrement + ProfileStartPosition;
}

// The elevation reference of the plot options: raised to the receiver elevation of the
// current trace when that is higher, or when the reference is still 0.
void RaiseElevationReference()
{
    const double z = CurrentTraceHeader.ReceiverZ;
    if (z > ElevationReference || ElevationReference == 0.0) ElevationReference = z;
}

bool ElevationReferenceFromTraces()
{
    return UseTraceHeaderEvalationLevelChecked && ElevationAxisChecked && !Rotate90;
}

// What the plot learns from every trace it reads: the receiver-coordinate flags and the
// elevation reference.
void NoteTraceRead()
{
    const TraceHeader& h = CurrentTraceHeader;
    if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0) NoReceiverXY = false;
    if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || h.ReceiverZ != 0.0) NoReceiverXYZ = false;
    if (ElevationReferenceFromTraces()) RaiseElevationReference();
}

// The data file of the pass, positioned by trace number.
class TraceFile {
public:
    bool Open(const std::string& fileName)
    {
        ClearIOResult();
        const bool ok = FFile.openRead(fileName, static_cast<std::size_t>(TraceRecordSize()));
        ClearIOResult();
        return ok;
    }
    // Before trace `first`: at its record when it is a trace of the profile, else at the start.
    void PositionBefore(int first)
    {
        FNext = Within(first, 1, NumberOfTraces) ? first - 1 : 0;
        FFile.seek(FNext);
    }
    void Read()
    {
        ReadTraceRecord(FFile, TraceSamples, SamplesPerTrace);
        ++FNext;
    }
    void Skip() { FFile.seek(++FNext); }
    // The header bytes alone of the next trace into CurrentTraceHeader (the samples are not
    // decoded); a reader going front to back takes them from the file's read buffer.
    void ReadHeader()
    {
        if (const unsigned char* record = FFile.nextBufferedRecord()) {
            TraceHeaderFromRecord(record, CurrentTraceHeader);
            ++FNext;
            return;
        }
        unsigned char bytes[sizeof(TraceHeader)] = {};
        const auto size = static_cast<std::size_t>(std::min<int>(TraceRecordHeaderSize(), sizeof bytes));
        if (FFile.readBytes(bytes, size) > 0) TraceHeaderFromRecord(bytes, CurrentTraceHeader);
        ClearIOResult();
        FFile.seek(++FNext);
    }

private:
    RecordFile FFile;
    std::int64_t FNext = 0;
};

// The pixel column along the profile in which trace t lies, by its number (0 without a
// scale). Rounded down, so that a trace left of the window lies left of pixel 0 and takes
// no column.
int TraceColumnX(int t, const PlotViewState& view, float xPerPixel)
{
    if (xPerPixel == 0.0f) return 0;
    return TruncToInt(std::floor(((t - 1.0) * TraceIncrement + ProfileStartPosition - view.XStart) / xPerPixel));
}

// Update-rectangle range along the profile.
int AlongFirst(const QRect& r) { return Rotate90 ? r.top() : r.left(); }
int AlongLast(const QRect& r) { return Rotate90 ? r.bottom() : r.right(); }

// The number of point-mode columns of the pass.
int CountColumns(TraceFile& file, const ProfilePlotPass& pass, const PlotViewState& view, int slot,
                 const QImage& bitmap)
{
    const float xPerPixel = SlotXPerPixel[slot];
    if (TraceHeaderDistances && IsPointMode()) {
        const int limit = Rotate90 ? bitmap.height() : bitmap.width();
        int count = 0;
        for (int t = view.FirstDrawTraceNo; t <= view.LastDrawTraceNo; ++t) {
            if (!Within(t, 1, NumberOfTraces)) continue;
            file.ReadHeader();
            const int q = xPerPixel != 0.0f ? RoundToInt((CurrentTraceHeader.Distance - view.XStart) / xPerPixel) : 0;
            if (q >= 0 && q <= limit) ++count;
        }
        file.PositionBefore(view.FirstDrawTraceNo);
        return std::max(count - 1, 0);
    }
    int count = 0;
    for (int t = view.FirstDrawTraceNo; t <= view.LastDrawTraceNo; ++t) {
        const int x = TraceColumnX(t, view, xPerPixel);
        if (Within(x, AlongFirst(pass.Update), AlongLast(pass.Update)) && t % pass.Steps.Trace == 0) ++count;
    }
    return count;
}

// The zoom factor of one direction: how many whole times the help image fits into the
// update rectangle (plus one at trace-header distances); values below 2 give 1.
int MagnifyFactor(int updateExtent, int helpExtent)
{
    int z = 1;
    if (helpExtent >= 1) z = (updateExtent - 1) / helpExtent + (TraceHeaderDistances ? 1 : 0);
    return z < 2 ? 1 : z;
}

// The elevation reference as the highest receiver elevation of the profile: the header of
// every trace of a plot that covers the whole profile is read for it.
void ElevationReferenceOfProfile(TraceFile& file, const PlotViewState& view)
{
    if (!ElevationReferenceFromTraces() || view.FirstDrawTraceNo > 1 || view.LastDrawTraceNo < NumberOfTraces) return;
    ElevationReference = 0.0;
    for (int t = std::max(view.FirstDrawTraceNo, 1); t <= std::min(view.LastDrawTraceNo, NumberOfTraces); ++t) {
        file.ReadHeader();
        RaiseElevationReference();
    }
    file.PositionBefore(view.FirstDrawTraceNo);
}

// Writes the display samples of the current trace as point-mode column `column`: row i (from
// the top) gets the colour of output sample i.
void DrawPointColumn(TDIBSurface& surface, int column, int columns, int rows, const PlotRequest& request)
{
    for (int i = 1; i <= rows; ++i) {
        const auto index =
            static_cast<std::uint8_t>(SampleColourIndex(1, i, request.RangeMin, request.RangeMax, request.UseRange) + 10);
        if (Rotate90)
            surface.SafeSetPixel(i - 1, columns - column - 1, index);
        else
            surface.SafeSetPixel(column, rows - i, index); // the surface's rows count from the bottom
    }
}

// The trace geometry of the wiggle and colour-cell primitives on the plot bitmap.
TraceGeometry BitmapTraceGeometry(const PlotViewState& view, int slot, int dataW, int dataH, int wiggleStep)
{
    TraceGeometry g;
    g.LeftMargin = 0;
    g.TopMargin = 0;
    g.PlotWidth = Rotate90 ? dataH : dataW;
    g.PlotHeight = Rotate90 ? dataW : dataH;
    g.XPerPixel = SlotXPerPixel[slot];
    g.YPerPixel = SlotYPerPixel[slot];
    g.XStart = static_cast<float>(view.XStart);
    g.YMin = static_cast<float>(view.YStart);
    g.TraceIncrement = TraceIncrement;
    g.TimeIncrement = TimeIncrement;
    // PlotTrace starts with the first sample of the visible window.
    g.StartTime = static_cast<float>(StartTime + (view.FirstSampleNo - 1.0) * TimeIncrement);
    g.ProfileStart = static_cast<float>(ProfileStartPosition);
    g.FirstSample = 1;
    g.Count = (view.LastSampleNo - view.FirstSampleNo) / wiggleStep;
    g.Step = wiggleStep;
    g.Lo = 0;
    g.Flip = false;
    return g;
}

// What the header table adds to a plot with markers: the receiver coordinates and the count of
// the markers of the traces drawn.
void TakeMarkerTable(const TraceMarkerTable* table, ProfilePlotPass& pass, const PlotViewState& view)
{
    const int first = std::max(view.FirstDrawTraceNo, 1);
    const int last = std::min(view.LastDrawTraceNo, NumberOfTraces);
    if (!table || first > last) return;
    if (TraceMarkerTable::AnyIn(table->ReceiverXYRuns, first, last)) NoReceiverXY = false;
    if (TraceMarkerTable::AnyIn(table->ReceiverXYZRuns, first, last)) NoReceiverXYZ = false;
    pass.MarkerCount = CountShownMarkers(*table, first, last, MaxMarkerTraces);
}

// The trace pass: reads the traces of the draw range and draws them.
void TracePass(PlotWindowObjects& window, const std::string& fileName, const PlotRequest& request,
               ProfilePlotPass& pass, PlotViewState& view)
{
    const int slot = request.Slot;
    if (DisplayEnergyDecay && (pass.NewScale || EnergyDecayChanged)) {
        PrepareEnergyDecayCurve(slot, fileName);
        EnergyDecayChanged = false;
    }

    TraceFile file;
    file.Open(fileName);
    file.PositionBefore(view.FirstDrawTraceNo);
    if (slot == 1 && view.FirstDrawTraceNo <= 1) NoReceiverXY = NoReceiverXYZ = true;

    const int n = view.LastDrawTraceNo - view.FirstDrawTraceNo + 1;
    const int s = view.LastSampleNo - view.FirstSampleNo + 1;
    pass.Steps = ComputePlotSteps(n, s, pass.Update.width(), pass.Update.height());
    const PlotSteps steps = pass.Steps;
    pass.Columns = CountColumns(file, pass, view, slot, window.Bitmap);

    // The point-mode image at its natural size, and at its displayed size.
    const int rows = std::max(s, 0) / steps.Sample;
    TDIBSurface& help = window.HelpSurface;
    TDIBSurface& display = window.DisplaySurface;
    if (Rotate90)
        help.Resize(rows, pass.Columns);
    else
        help.Resize(pass.Columns, rows);
    view.ZoomFactorX = view.ZoomFactorY = 1;
    if (AutoInterpolation || (TraceHeaderDistances && IsPointMode())) {
        view.ZoomFactorX = MagnifyFactor(pass.Update.width(), help.Width());
        view.ZoomFactorY = MagnifyFactor(pass.Update.height(), help.Height());
    }
    display.Resize(help.Width() * view.ZoomFactorX, help.Height() * view.ZoomFactorY);
    help.Clear();
    display.Clear();
    TDIBSurface& columnTarget = AutoInterpolation ? help : display;
    int column = 0;
    std::fill(PlotTrace.begin() + 1, PlotTrace.begin() + 1 + MaxSamplesPerTrace, 0.0f);

    ElevationReferenceOfProfile(file, view);

    // With header markers, what the traces that are not drawn add (their markers and their
    // receiver coordinates) comes from the file's header table, taken after the traces are
    // drawn (a pass over the headers of a file not seen before runs meanwhile); only the
    // elevation reference, which depends on the order of the traces, needs their headers one
    // by one.
    const bool readHeadersOfOthers = ShowHeaderMarkers && ElevationReferenceFromTraces();

    const float xPerPixel = SlotXPerPixel[slot];
    const int dataW = window.Image.width() - PlotMarginLeft - PlotMarginRight;
    const int dataH = window.Image.height() - PlotMarginTop - PlotMarginBottom;
    const int wiggleLimit = Rotate90 ? window.Bitmap.height() : window.Bitmap.width();
    TraceGeometry geometry = BitmapTraceGeometry(view, slot, dataW, dataH, steps.Wiggle);
    std::optional<QPainter> canvas;
    std::optional<int> previousQ;
    const bool pointColumns = IsPointMode() && !TraceHeaderDistances;
    const bool wigglesDrawn = !IsPointMode() || ShowWiggle || TraceHeaderDistances;

    for (int t = view.FirstDrawTraceNo; t <= view.LastDrawTraceNo; ++t) {
        const int x = TraceColumnX(t, view, xPerPixel);
        const bool columnTrace = Within(x, AlongFirst(pass.Update), AlongLast(pass.Update)) && t % steps.Trace == 0;
        if (!Within(t, 1, NumberOfTraces)) {
            if (columnTrace) ++column;
            continue;
        }
        const bool wiggleTrace = (t - FirstTrace) % NthTrace == 0 && wigglesDrawn;
        // Every trace that is drawn is read; the others are skipped.
        const bool drawn = t % steps.Trace == 0 || wiggleTrace;
        if (drawn) {
            file.Read();
            NoteTraceRead();
        } else {
            if (readHeadersOfOthers) {
                file.ReadHeader();
                NoteTraceRead();
            } else {
                file.Skip();
            }
            continue;
        }
        const double p = TracePosition(t);

        if (pointColumns && columnTrace) {
            ApplyDisplayGain(view.FirstSampleNo, view.LastSampleNo, steps.Sample, slot, static_cast<float>(p), t);
            DrawPointColumn(columnTarget, column, pass.Columns, rows, request);
            ++column;
        }

        if (wiggleTrace) {
            ApplyDisplayGain(view.FirstSampleNo, view.LastSampleNo, steps.Wiggle, slot, static_cast<float>(p), t);
            const int q = xPerPixel != 0.0f ? RoundToInt((p - view.XStart) / xPerPixel) : 0;
            if (q >= 0 && q <= wiggleLimit && q != previousQ) {
                if (!canvas) canvas.emplace(&window.Bitmap);
                geometry.TraceIndex = t;
                if (IsPointMode()) DrawTraceColourRects(*canvas, geometry, view.ZoomFactorX, view.ZoomFactorY);
                if (!IsPointMode() || ShowWiggle) {
                    if (std::abs(WiggleFillMode) < 100) DrawWiggleTrace(*canvas, geometry);
                    if (ShowWiggle) DrawTraceCurve(*canvas, geometry);
                }
            }
            previousQ = q;
        }
    }

    if (ShowHeaderMarkers && pass.MarkersDrawn) TakeMarkerTable(MarkerTableOf(fileName), pass, view);
}

// The amplitude statistics of the last profile they were computed for, with what they
// depend on: a replot of an unchanged file does not read it all again.
struct AmplitudeStatisticsKept {
    std::string File;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Modified{};
    bool AutoScale = false, Symmetric = false;
    float Mean = 0.0f, ZeroLevel = 0.0f, Scale = 0.0f;
};
AmplitudeStatisticsKept KeptStatistics;

// The profile's mean absolute amplitude into SlotMeanAmplitude (the divisor of the profile
// normalisation) and, with the automatic scale, the zero level and amplitude scale from its
// amplitude range.
void ProfileAmplitudeStatistics(const std::string& fileName, int slot)
{
    AmplitudeStatisticsKept key;
    std::error_code error;
    key.File = std::filesystem::absolute(fileName, error).string();
    // The file read (the held one of a pair read as one commit's) is the one described.
    const std::string read = NameForReading(ResolveExistingPath(fileName));
    if (!error) key.Size = std::filesystem::file_size(read, error);
    if (!error) key.Modified = std::filesystem::last_write_time(read, error);
    key.AutoScale = AutoScaleChecked;
    key.Symmetric = AutoScaleSymmetryChecked;
    const AmplitudeStatisticsKept& kept = KeptStatistics;
    if (!error && kept.File == key.File && kept.Size == key.Size && kept.Modified == key.Modified &&
        kept.AutoScale == key.AutoScale && kept.Symmetric == key.Symmetric) {
        SlotMeanAmplitude[static_cast<std::size_t>(slot)] = kept.Mean;
        if (AutoScaleChecked) {
            AmplitudeZeroLevel = kept.ZeroLevel;
            PlotScale = kept.Scale;
        }
        return;
    }
    float mean = 0.0f;
    AmplitudeStatistics(fileName, mean, false);
    SlotMeanAmplitude[static_cast<std::size_t>(slot)] = mean;
    key.Mean = mean;
    key.ZeroLevel = AmplitudeZeroLevel;
    key.Scale = PlotScale;
    KeptStatistics = error ? AmplitudeStatisticsKept{} : key;
}

} // namespace

PlotSteps ComputePlotSteps(int traces, int samples, int width, int height)
{
    PlotSteps steps;
    // Along the profile and along the samples: the pixels of the update rectangle.
    const int alongTraces = Rotate90 ? height : width;
    const int alongSamples = Rotate90 ? width : height;
    const int extra = Rotate90 ? 0 : 1;
    if (!PixelPlotMode && alongTraces >= 1 && alongTraces < traces) steps.Trace = traces / alongTraces + extra;
    if (alongSamples >= 1 && alongSamples < samples) {
        steps.Sample = samples / alongSamples + extra;
        if (!ShowAllDataPointsChecked) steps.Wiggle = steps.Sample;
    }
    if (steps.Sample > 1) --steps.Sample;
    if (steps.Wiggle > 1) --steps.Wiggle;
    steps.Trace = std::max(steps.Trace, 1);
    return steps;
}

void PlotProfileWindow(PlotWindowObjects& window, std::string& fileName, const PlotRequest& request,
                       PlotViewState& view)
{
    const int slot = request.Slot;
    if (fileName.empty() || slot < 1 || slot > PlotSlotCount) return;
    if (NthTrace < 1) NthTrace = 1;
    if (FirstTrace < 1 || FirstTrace > NthTrace) FirstTrace = 1;
    ClearTraceBuffers();

    // The header read and the traces drawn are one commit's pair, whatever another run puts in
    // place while the plot is drawn.
    std::optional<PairReadScope> pair;
    if (request.ReadHeader) {
        pair.emplace(fileName);
        if (!PairReadTaken(*pair)) return;
        ParameterFilePath = DataFilePairRule(fileName);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(slot, request.HeaderOptions ? 0 : 1, 0);
        if (ParameterReadFailed || NumberOfTraces < 1 || SamplesPerTrace == 0) return;
        pair->betweenHeaderAndData();
    }
    bool refused = true;
    CheckProfileLoaded(refused, fileName);
    if (refused) return;
    // A stored amplitude scale that cannot show the profile gives way to the automatic one.
    if (request.ReadHeader && request.HeaderOptions) TakeUsableAmplitudeScale(fileName);
    // The header markers' table of a file not seen before is made while the plot is set up
    // and its traces are drawn.
    ProfilePlotPass pass;
    pass.MarkersDrawn = ShowHeaderMarkers && !request.RedrawOnly;
    if (pass.MarkersDrawn) {
        const bool aside = StartMarkerTable(fileName);
        // Left for later only while a pass runs that the caller can wait for.
        if (request.MarkersWhenReady && aside && !MarkerTableIfReady(fileName)) pass.MarkersDrawn = false;
    }
    // Every plot, a replot that keeps the scroll position too; an unchanged file is not
    // read again for it.
    if (slot == 1 && (AutoScaleChecked || (ProfileNormalizeChecked && ProfileNormalizeEnabled)))
        ProfileAmplitudeStatistics(fileName, slot);

    pass.NewScale = request.NewScale;
    WaitCursor cursor;
    const QSize imageSize = window.Image.size();
    if (request.NewScale) {
        SetupPlotScale(imageSize, window.Bitmap, window.XScrollBar, fileName, slot, request.KeepScroll, view,
                       window.YScrollBar);
    } else {
        bool canShift = true;
        ScrollPlotScale(imageSize, window.Bitmap, slot, request.KeepScroll, canShift, view);
        if (!canShift) {
            pass.NewScale = true;
        } else if (!request.RedrawOnly) {
            if (view.ShiftPixels == 0) return;
            const int extent = Rotate90 ? imageSize.height() - PlotMarginTop - PlotMarginBottom
                                        : imageSize.width() - PlotMarginLeft - PlotMarginRight;
            pass.Update = ShiftBitmap(window.Bitmap, view.ShiftPixels, extent);
        }
    }
    // Nothing can be drawn without a bitmap or a scale along the profile.
    if (window.Bitmap.width() < 1 || window.Bitmap.height() < 1 || SlotXPerPixel[slot] == 0.0f) return;
    if (pass.NewScale) {
        pass.Update = window.Bitmap.rect();
        cursor.Show();
    }

    DrawViewIndicator(window.OverviewImage, view, request.XMinAll, request.XMaxAll, request.YMinAll,
                      request.YMaxAll);

    if (!request.RedrawOnly) TracePass(window, fileName, request, pass, view);
    ComposeProfileWindow(window, fileName, request, pass, view);
}

void resetProfilePlotState()
{
    KeptStatistics = AmplitudeStatisticsKept{};
    NoReceiverXY = true;
    NoReceiverXYZ = true;
}

bool ComposeReadyMarkers(PlotWindowObjects& window, const std::string& fileName, const PlotRequest& request,
                         PlotViewState& view)
{
    const TraceMarkerTable* table = MarkerTableIfReady(fileName);
    if (!table) return false;
    // The plot bitmap stays as the trace pass drew it: nothing of it is drawn again.
    ProfilePlotPass pass;
    pass.MarkersDrawn = ShowHeaderMarkers;
    TakeMarkerTable(table, pass, view);
    PlotRequest compose = request;
    compose.RedrawOnly = false;
    ComposeProfileWindow(window, fileName, compose, pass, view);
    return true;
}
