#include "display/WholeProfileBitmap.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/NumericHelpers.h"
#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/DepthAxis.h"
#include "display/DiskBitmaps.h"
#include "display/DisplayGains.h"
#include "display/Isolines.h"
#include "display/PlotPreparation.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "state/HeaderTitles.h"
#include "display/TraceDrawing.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/SystemWrites.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

constexpr std::int64_t MaxBitmapBytes = 1000000000;
constexpr int MaxImageWidth = 32767;
constexpr ColorValue ButtonFaceColour = 0x8000000F;

std::string GeneralText6(double v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.6G", v);
    return text;
}

// The plot's window of the profile, the rectangle it fills and the bitmap that holds it.
struct ProfileWindow {
    std::int64_t Lo = 0, ntr = 0, ylo = 0, ns = 0; // first trace index and count, first sample and count
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // in the container, as the image lies in it
    bool PointMode = false;
    bool RegularGrid = false; // point mode at regular trace positions: the colour image in the disk bitmap
    // The bitmap: one column per trace and one row per sample, or one row per trace rotated.
    std::int64_t Width = 0, Rows = 0, RowBytes = 0;
    int PlotWidth() const { return Right - Left; }
    int PlotHeight() const { return Bottom - Top; }
};

// The data file, read a trace at a time.
class ProfileTraces {
public:
    bool Open(const std::string& name)
    {
        ok_ = file_.openRead(name, static_cast<std::size_t>(TraceRecordSize()));
        ClearIOResult();
        return ok_;
    }
    // Positions at trace Lo + 1 (record Lo) when that is a trace of the file.
    void Start(std::int64_t Lo)
    {
        file_.seek(Lo >= 1 && Lo <= NumberOfTraces ? Lo : 0);
        next_ = Lo >= 1 && Lo <= NumberOfTraces ? Lo + 1 : 1;
    }
    // Reads trace t (after the traces before it) into CurrentTraceHeader and TraceSamples.
    void Read(std::int64_t t)
    {
        if (t != next_) file_.seek(t - 1);
        ReadTraceRecord(file_, TraceSamples, SamplesPerTrace);
        next_ = t + 1;
        ClearIOResult();
    }

private:
    RecordFile file_;
    bool ok_ = false;
    std::int64_t next_ = 1;
};

double TraceDistance(std::int64_t t)
{
    return TraceHeaderDistances ? CurrentTraceHeader.Distance
                                : ProfileStartPosition + double(t - 1) * TraceIncrement;
}

// The x of trace t in the image (regular grid).
int ImageTraceX(std::int64_t t, int slot)
{
    return PlotMarginLeft + RoundToIntLimited((ProfileStartPosition - SlotPlotXStart[slot] + double(t - 1) * TraceIncrement) /
                                       SlotXPerPixel[slot]);
}

TraceGeometry Geometry(const ProfileWindow& w, int slot, std::int64_t i, int width, int height)
{
    TraceGeometry g;
    g.LeftMargin = PlotMarginLeft;
    g.TopMargin = PlotMarginTop;
    g.PlotWidth = width;
    g.PlotHeight = height;
    g.XPerPixel = SlotXPerPixel[slot];
    g.YPerPixel = SlotYPerPixel[slot];
    g.XStart = SlotPlotXStart[slot];
    g.YMin = SlotYMin[slot];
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

// Sizes the image and its first bitmap; false (with the message shown) when refused.
bool SetupProfileBitmapImage(int Mode, PlotImage& Image, QSize Container, ProfileWindow& w)
{
    w.Left = Image.Left + PlotMarginLeft;
    w.Top = Image.Top + PlotMarginTop;
    QImage bitmap;
    if (PixelPlotMode) {
        Rotate90 = false;
        const double xs = PixelsPerTraceFactor, ys = PixelsPerSampleFactor;
        const double plotW = std::nearbyint(double(w.ntr) * xs), plotH = std::nearbyint(double(w.ns) * ys);
        const double width = plotW + PlotMarginLeft + PlotMarginRight;
        if (width > MaxImageWidth) {
            ShowErrorAbort("image size too big - max XScale-value: " +
                           GeneralText6(double(32000 - PlotMarginLeft - PlotMarginRight) / double(w.ntr)));
            return false;
        }
        w.Right = w.Left + static_cast<int>(plotW);
        w.Bottom = w.Top + RoundToIntLimited(plotH);
        const double height = plotH + PlotMarginTop;
        if (width >= 1 && height >= 1 && height <= MaxImageWidth) {
            bitmap = QImage(int(width), int(height), QImage::Format_RGB32);
            bitmap.fill(Qt::white);
        }
    } else {
        const int W = Container.width() - 4, H = Container.height() - 4;
        const double width = std::nearbyint(W * double(XWindowScale));
        const double height = std::nearbyint(H * double(YWindowScale));
        w.Right = RoundToIntLimited(width) + Image.Left - PlotMarginRight;
        w.Bottom = RoundToIntLimited(height) + Image.Top;
        if (width > MaxImageWidth) {
            ShowErrorAbort("image size too big - max XScale-value: " + GeneralText6(32000.0 / W));
            return false;
        }
        // The image is made through the blank disk bitmap, in the private temporary folder.
        if (BlankDiskBitmapPath().empty()) {
            ShowErrorAbort(DiskBitmapFolderRefusal("the plot was not made"));
            return false;
        }
        // A bitmap file that could not be written has been reported: nothing more to say.
        if (height <= MaxImageWidth && !CreateBlankBitmap(std::max(int(width), 1), std::max(int(height), 1), bitmap))
            return false;
    }
    if (w.PlotWidth() <= 0) {
        ShowErrorAbort("image size in x-direction <= 0 - please check font size and/or window size");
        return false;
    }
    if (w.PlotHeight() <= 0 || bitmap.isNull()) {
        ShowErrorAbort("image size in y-direction <= 0 - please check font size and/or window size");
        return false;
    }
    bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    QPainter canvas(&bitmap);
    canvas.fillRect(QRect(w.Left - Image.Left, w.Top - Image.Top, w.PlotWidth(), w.PlotHeight()),
                    w.PointMode ? QColor(Qt::white) : ColorValueToQColor(BackgroundColor));
    canvas.end();
    Image.Picture = bitmap;
    if (Mode != PlotSlot5TimeRange && Mode != PlotQuietly) Image.Refresh();
    return true;
}

void DrawPicks(QPainter& canvas, const PickSet& picks, int slot, const QImage& picture)
{
    DrawPickSymbols(canvas, picks, 1, picks.Count(), SlotPlotXStart[slot], SlotYMin[slot], SlotYMax[slot],
                    SlotXPerPixel[slot], SlotYPerPixel[slot], PlotMarginLeft, PlotMarginTop, picture.width(),
                    picture.height());
}

// Isolines and picks by the caller's mode.
void DrawOverlays(QPainter& canvas, int Mode, const std::string& FileName, int slot, const QImage& picture)
{
    if (Mode == PlotForExport) {
        if (ShowIsolinesChecked) {
            const TRect clip{PlotMarginLeft, PlotMarginTop, picture.width() - PlotMarginRight, picture.height()};
            DrawIsolines(canvas, FileName, PlotMarginLeft, SlotPlotXStart[slot], SlotPlotXEnd[slot], SlotYMin[slot],
                         SlotYMax[slot], SlotXPerPixel[slot], SlotYPerPixel[slot], PlotMarginTop, clip);
        }
        if (ExportShowPicksChecked) {
            std::string profile = ExtractUpperFileName(FileName);
            RemoveExtension(profile);
            for (const std::string& pickFile : ExportPickFiles) {
                bool error = false;
                ReadPickFile(MainPicks, error, pickFile, {.NameToDialog = true, .HeaderOnly = true, .Mode = 1});
                std::string owner = ExtractUpperFileName(MainPicks.Header.DataFileName.Get());
                RemoveExtension(owner);
                if (error || owner != profile) continue;
                ReadPickFile(MainPicks, error, pickFile, {.NameToDialog = true, .Mode = 1});
                if (!error) DrawPicks(canvas, MainPicks, slot, picture);
            }
        }
    } else if (Mode == PlotCurrentPicks) {
        DrawPicks(canvas, MainPicks, slot, picture);
    } else if (Mode == PlotOwnPickFile) {
        const std::string pickFile = PickFileOfDataFile(FileName);
        if (FileCanBeOpened(pickFile)) {
            MainPicks.Clear();
            bool error = false;
            ReadPickFile(MainPicks, error, pickFile, {.NameToDialog = true, .Mode = 1});
            DrawPicks(canvas, MainPicks, slot, picture);
        }
    }
}

void DrawProfileAxes(QPainter& canvas, int Mode, int slot, const ProfileWindow& w)
{
    const int L = PlotMarginLeft, T = PlotMarginTop, R = PlotMarginRight;
    const int PW = w.PlotWidth(), PH = w.PlotHeight();
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::white);
    // White bands with a black edge, each from (x1, y1) up to but not including (x2, y2).
    auto band = [&canvas](int x1, int y1, int x2, int y2) {
        if (x2 > x1 && y2 > y1) canvas.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    };
    band(0, 0, L + PW + R, T);
    band(0, 0, L, T + PH);
    if (ShowDepthAxis) band(L + PW, 0, L + PW + R, T + PH);

    const float r = static_cast<float>(ElevationReference);
    float incX = AxisIncrementX[slot], incY = AxisIncrementY[slot];
    const bool timeGrid = ShowGrid && !ShowDepthAxis;
    if (!Rotate90) {
        DrawAxis(canvas, {.X0 = L, .Y0 = T - 5, .LengthX = PW, .LengthY = PH, .MinValue = SlotPlotXStart[slot],
                          .MaxValue = SlotPlotXEnd[slot], .UnitsPerPixel = SlotXPerPixel[slot], .Horizontal = true,
                          .Side = -1, .Labels = ShowAxis, .Grid = ShowGrid, .Title = UserAxisText1, .MarginB = L,
                          .MarginA = T}, incX);
        DrawAxis(canvas, {.X0 = L - 5, .Y0 = T, .LengthX = PW, .LengthY = PH, .MinValue = SlotYMin[slot],
                          .MaxValue = SlotYMax[slot], .UnitsPerPixel = SlotYPerPixel[slot], .Labels = ShowAxis,
                          .Grid = timeGrid, .Title = UserAxisText2, .MarginB = L, .MarginA = T}, incY);
    } else {
        // Elevations run against the pixels: from r - end at the far end up to r - start at
        // the origin (lowest value first, as the axis takes its range).
        if (ElevationAxisChecked && ElevationAxisEnabled)
            DrawAxis(canvas, {.X0 = L - 5, .Y0 = T, .LengthX = PW, .LengthY = PH, .MinValue = r - SlotPlotXEnd[slot],
                              .MaxValue = r - SlotPlotXStart[slot], .UnitsPerPixel = SlotXPerPixel[slot],
                              .Direction = -1, .Labels = ShowAxis, .Grid = ShowGrid, .Title = UserAxisText1,
                              .MarginB = L, .MarginA = T}, incX);
        else
            DrawAxis(canvas, {.X0 = L - 5, .Y0 = T, .LengthX = PW, .LengthY = PH, .MinValue = SlotPlotXStart[slot],
                              .MaxValue = SlotPlotXEnd[slot], .UnitsPerPixel = SlotXPerPixel[slot], .Labels = ShowAxis,
                              .Grid = ShowGrid, .Title = UserAxisText1, .MarginB = L, .MarginA = T}, incX);
        DrawAxis(canvas, {.X0 = L, .Y0 = T - 5, .LengthX = PW, .LengthY = PH, .MinValue = SlotYMin[slot],
                          .MaxValue = SlotYMax[slot], .UnitsPerPixel = SlotYPerPixel[slot], .Horizontal = true,
                          .Side = -1, .Labels = ShowAxis, .Grid = timeGrid, .Title = UserAxisText2, .MarginB = L,
                          .MarginA = T}, incY);
    }
    AxisIncrementX[slot] = incX;
    AxisIncrementY[slot] = incY;
    if (!ShowDepthAxis) return;

    float f = 1.0f;
    if (VerticalAxisIsTime) {
        float distFactor = 1.0f, timeFactor = 1.0f;
        UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
        f = 0.5f * PlotVelocity * distFactor;
    }
    float incZ = ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0 ? AxisIncrementZ[1] : AxisIncrementY[slot] * f;
    std::string title = UserAxisText3;
    DepthAxisTitle(title, VerticalAxisIsTime, Mode);
    const int x0 = L + PW + 5;
    if (NonLinearDepthAxisChecked && !Rotate90 && !FlipYAxis)
        DrawNonLinearDepthAxis(x0, T, PW, PH, SlotYMin[slot], SlotYMax[slot], SlotYPerPixel[slot], f, incZ, -1, 0, 1,
                               ShowAxis, ShowGrid, title, canvas, L, T, false);
    else if (ElevationAxisChecked && ElevationAxisEnabled && !Rotate90 && Mode == PlotForExport)
        DrawAxis(canvas, {.X0 = x0, .Y0 = T, .LengthX = PW, .LengthY = PH, .MinValue = r - SlotYMax[slot] * f,
                          .MaxValue = r - SlotYMin[slot] * f, .UnitsPerPixel = SlotYPerPixel[slot] * f, .Side = -1,
                          .Direction = -1, .Labels = ShowAxis, .Grid = ShowGrid, .Title = title, .MarginB = L,
                          .MarginA = T}, incZ);
    else
        DrawAxis(canvas, {.X0 = x0, .Y0 = T, .LengthX = PW, .LengthY = PH, .MinValue = SlotYMin[slot] * f,
                          .MaxValue = SlotYMax[slot] * f, .UnitsPerPixel = SlotYPerPixel[slot] * f, .Side = -1,
                          .Labels = ShowAxis, .Grid = ShowGrid, .Title = title, .MarginB = L, .MarginA = T}, incZ);
    if (ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0) AxisIncrementZ[1] = incZ;
}

// The columns of a band of traces of the unrotated bitmap, gathered in memory and written
// into the mapped file row by row: writing down each column of a wide bitmap would touch one
// page of the file per sample.
class ColumnBand {
public:
    ColumnBand(MappedDiskBitmap& bitmap, std::int64_t rows)
        : bitmap_(bitmap), rows_(rows), width_(std::clamp<std::int64_t>((8 << 20) / std::max<std::int64_t>(rows, 1), 1, 1024)),
          cells_(std::size_t(width_ * rows), 64)
    {
    }
    // Column x of the bitmap (0-based), entry r its row r from the top; traces come in order.
    std::uint8_t* Column(std::int64_t x)
    {
        if (x < first_ || x >= first_ + width_) {
            Flush();
            first_ = x;
            std::fill(cells_.begin(), cells_.end(), std::uint8_t(64));
        }
        used_ = std::max(used_, x - first_ + 1);
        return &cells_[std::size_t((x - first_) * rows_)];
    }
    void Flush()
    {
        for (std::int64_t r = 0; r < rows_ && used_ > 0; ++r) {
            std::uint8_t* row = bitmap_.Row(rows_ - 1 - r) + first_;
            for (std::int64_t j = 0; j < used_; ++j) row[j] = cells_[std::size_t(j * rows_ + r)];
        }
        used_ = 0;
    }

private:
    MappedDiskBitmap& bitmap_;
    std::int64_t rows_;
    std::int64_t width_;
    std::vector<std::uint8_t> cells_;
    std::int64_t first_ = -(std::int64_t(1) << 62);
    std::int64_t used_ = 0;
};

// The disk bitmap of a point-mode plot, made anew; with reuse it starts from the pixels of
// the slot's previous one.
bool CreateSlotBitmap(MappedDiskBitmap& bitmap, const std::string& path, std::int64_t width, std::int64_t rows,
                      bool reuse)
{
    std::error_code ec;
    const std::string previous = path + ".previous";
    const bool moved = reuse && SystemRename(path.c_str(), previous.c_str()) == 0;
    if (moved) SyncFolderOf(previous);
    const bool made = bitmap.Create(path, static_cast<int>(width), static_cast<int>(rows), 64);
    if (made && moved) bitmap.CopyPixelsFrom(previous);
    if (reuse) std::filesystem::remove(previous, ec);
    return made;
}

// The window: reads the slot's header (with the display fields when asked), prepares the
// profile and settles which traces and samples the plot shows (the reader of `pair` is between
// header and data after the header). False when the header or the profile was refused.
bool ReadProfileWindow(const ProfileBitmapPlot& plot, const PairReadScope& pair, ProfileWindow& w)
{
    const int slot = plot.Slot;
    ClearIOResult();
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;
    if (!plot.ToPrinter) {
        PlotMarginLeft = ShowAxis ? AxisBandWidth : 0;
        PlotMarginRight = ShowAxis && ShowDepthAxis ? AxisBandWidth : 0;
        PlotMarginTop = ShowAxis ? AxisBandHeight : 0;
        BitmapPixelScaleX = BitmapPixelScaleY = 1.0f;
    }
    ParameterFilePath = DataFilePairRule(plot.FileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(slot, plot.LoadDisplaySettings ? 0 : 1, 0);
    if (ParameterReadFailed) return false;
    pair.betweenHeaderAndData();
    if (plot.LoadDisplaySettings) TakeUsableAmplitudeScale(plot.FileName);
    if (AutoScaleChecked) AmplitudeStatistics(plot.FileName, SlotMeanAmplitude[1], false);
    if (TraceHeaderDistances) ProfileStartPosition = SlotPlotXStart[slot];
    bool refused = false;
    CheckProfileLoaded(refused, plot.FileName);
    if (refused) return false;

    if (plot.Mode == PlotSlot5TimeRange) {
        SlotYMin[slot] = SlotYMin[5];
        SlotYMax[slot] = SlotYMax[5];
    }
    w.Lo = TruncToIndex((SlotPlotXStart[slot] - ProfileStartPosition) / TraceIncrement);
    const std::int64_t Hi = TruncToIndex((SlotPlotXEnd[slot] - ProfileStartPosition) / TraceIncrement);
    w.ylo = TruncToIndex((SlotYMin[slot] - StartTime) / TimeIncrement) + 1;
    const std::int64_t yhi = TruncToIndex((SlotYMax[slot] - StartTime) / TimeIncrement) + 1;
    w.ntr = Hi - w.Lo + 1;
    w.ns = yhi - w.ylo + 1;
    w.PointMode = PlotMode == "Pointmode";
    w.RegularGrid = w.PointMode && !TraceHeaderDistances;
    return true;
}

// The checks: the window holds traces and samples, the image (or the printer's plot area)
// takes it, and its bitmap stays within the size limit. Sizes the image on the way; false
// (with the message shown) when the plot is refused.
bool CheckProfileWindow(const ProfileBitmapPlot& plot, PlotImage& Image, ProfileWindow& w)
{
    if (w.ntr < 1 || w.ns < 1) {
        ShowErrorAbort("plot range <= 0");
        return false;
    }
    if (w.ntr > 32767 && PixelPlotMode) {
        ShowErrorAbort("trace number > 32767");
        return false;
    }
    if (!plot.ToPrinter) {
        if (!SetupProfileBitmapImage(plot.Mode, Image, plot.Container, w)) return false;
        if (plot.Container.height() <= 4 || plot.Container.width() <= 0) {
            ShowErrorAbort("window too small");
            return false;
        }
    } else {
        w.Left = PlotMarginLeft;
        w.Top = PlotMarginTop;
        w.Right = w.Left + plot.PrinterPlotSize.width();
        w.Bottom = w.Top + plot.PrinterPlotSize.height();
    }
    w.Width = Rotate90 ? w.ns : w.ntr;
    w.Rows = Rotate90 ? w.ntr : w.ns;
    w.RowBytes = DiskBitmapRowBytes(w.Width);
    if (w.RowBytes * w.Rows > MaxBitmapBytes) {
        ShowErrorAbort("bitmap too big - decrease plot size");
        return false;
    }
    return true;
}

// Image pixels per bitmap pixel, and the slot's units per image pixel, of a plot into an image.
void SetSlotPixelScales(int slot, const ProfileWindow& w)
{
    if (PixelPlotMode) {
        BitmapPixelScaleX = PixelsPerTraceFactor;
        BitmapPixelScaleY = PixelsPerSampleFactor;
    } else {
        BitmapPixelScaleX = float(w.PlotWidth()) / float(w.RowBytes);
        BitmapPixelScaleY = float(w.PlotHeight()) / float(w.Rows);
    }
    const double scaleX = BitmapPixelScaleX > 0 ? BitmapPixelScaleX : 1.0;
    const double scaleY = BitmapPixelScaleY > 0 ? BitmapPixelScaleY : 1.0;
    const double extentX = std::fabs(double(SlotPlotXEnd[slot]) - SlotPlotXStart[slot]);
    const double extentY = double(SlotYMax[slot]) - SlotYMin[slot];
    if (Rotate90) {
        SlotXPerPixel[slot] = float(extentX / (double(w.Rows) * scaleY));
        SlotYPerPixel[slot] = float(extentY / (double(w.RowBytes) * scaleX));
    } else {
        SlotXPerPixel[slot] = float(extentX / (double(w.RowBytes) * scaleX));
        SlotYPerPixel[slot] = float(extentY / (double(w.Rows) * scaleY));
    }
}

// The drawing of a checked window: the traces (into the disk bitmap, the image or the
// printer), then markers, overlays, axes and the colour bar.
class ProfileBitmapDrawing {
public:
    ProfileBitmapDrawing(const ProfileBitmapPlot& plot, PlotImage& image, PlotImage& colourBar, const ProfileWindow& w)
        : plot_(plot), image_(image), colourBar_(colourBar), w_(w), slot_(plot.Slot),
          repaint_(plot.Mode != PlotSlot5TimeRange && plot.Mode != PlotQuietly),
          bitmapPath_(SlotDiskBitmapPath(plot.Slot))
    {
    }

    bool Draw()
    {
        const WaitCursor cursor;
        if (NthTrace < 1) NthTrace = 1;
        if (FirstTrace < 1 || FirstTrace > NthTrace) FirstTrace = 1;
        if (w_.RegularGrid) {
            // The colour image is built in the disk bitmap, in the private temporary folder.
            if (bitmapPath_.empty()) {
                ShowErrorAbort(DiskBitmapFolderRefusal("the plot was not made"));
                return false;
            }
            if (!CreateSlotBitmap(bitmap_, bitmapPath_, w_.Width, w_.Rows, plot_.ReuseDiskBitmap)) return false;
            if (!plot_.ToPrinter && repaint_) image_.Refresh();
        }
        // The image is painted on only after the colour image is in it.
        if (plot_.ToPrinter && plot_.Printer) plot_.Printer->setPen(ColorValueToQColor(WiggleColor));
        if (!w_.RegularGrid) beginImageCanvas();
        if (DisplayEnergyDecay) PrepareEnergyDecayCurve(slot_, plot_.FileName);

        if (!traces_.Open(plot_.FileName)) {
            ShowErrorAbort("error during opening file " + plot_.FileName);
            return false;
        }
        if (!(plot_.ReuseDiskBitmap && w_.PointMode)) drawTraces();

        if (w_.RegularGrid) {
            if (plot_.ToPrinter) {
                bitmap_.Close(); // the print driver draws the disk bitmap
                return true;
            }
            showColourImage();
        } else if (!plot_.ToPrinter) {
            const QImage area = image_.Picture.copy(w_.Left - image_.Left, w_.Top - image_.Top, w_.PlotWidth() + 1,
                                                    w_.PlotHeight() + 1);
            WriteImageAsDiskBitmap(area, bitmapPath_);
        }
        if (ShowHeaderMarkers && !plot_.ToPrinter) drawHeaderMarkers();
        if (!plot_.ToPrinter) {
            DrawOverlays(imageCanvas_, plot_.Mode, plot_.FileName, slot_, image_.Picture);
            if (ShowAxis && (SplitVertical || SplitHorizontal || slot_ != 2))
                DrawProfileAxes(imageCanvas_, plot_.Mode, slot_, w_);
            imageCanvas_.end();
            if (repaint_) image_.Refresh();
        }
        if (plot_.ShowColourBar && slot_ == 1 && !colourBar_.Picture.isNull()) drawColourBar();
        return true;
    }

private:
    void beginImageCanvas()
    {
        if (plot_.ToPrinter || imageCanvas_.isActive()) return;
        imageCanvas_.begin(&image_.Picture);
        imageCanvas_.setPen(ColorValueToQColor(WiggleColor));
    }

    bool traceInView(std::int64_t t) const
    {
        const int x = ImageTraceX(t, slot_) + image_.Left;
        return x >= w_.Left && x <= w_.Right;
    }

    // Trace t, the i-th of the window, read and with the display gains applied.
    void readGained(std::int64_t t)
    {
        traces_.Read(t);
        ApplyDisplayGain(1, SamplesPerTrace, 1, slot_, float(TraceDistance(t)), int(t));
    }

    TraceGeometry geometry(std::int64_t i) const { return Geometry(w_, slot_, i, w_.PlotWidth(), w_.PlotHeight()); }

    void drawWiggleParts(QPainter& c, const TraceGeometry& g)
    {
        if (w_.PointMode) DrawTraceColourRects(c, g, 2, 2);
        if (ShowWiggle || !w_.PointMode) {
            if (std::abs(WiggleFillMode) < 100) DrawWiggleTrace(c, g);
            if (ShowWiggle) DrawTraceCurve(c, g);
        }
    }

    // Every trace of the window: colour indices into the disk bitmap on a regular grid, else
    // every NthTrace-th trace drawn onto the image or the printer.
    void drawTraces()
    {
        std::optional<ColumnBand> band;
        if (w_.RegularGrid && !Rotate90) band.emplace(bitmap_, w_.Rows);
        const std::int64_t interval = std::int64_t(NthTrace) * 20;
        ClearTraceBuffers();
        traces_.Start(w_.Lo);
        for (std::int64_t i = 1; i <= w_.ntr; ++i) {
            const std::int64_t t = w_.Lo + i;
            if (t < 1 || t > NumberOfTraces) continue;
            if (!w_.RegularGrid) {
                traces_.Read(t);
                if ((i - FirstTrace) % NthTrace == 0) {
                    ApplyDisplayGain(1, SamplesPerTrace, 1, slot_, float(TraceDistance(t)), int(t));
                    if (plot_.ToPrinter) {
                        if (plot_.Printer) drawWiggleParts(*plot_.Printer, geometry(i));
                    } else if (traceInView(t)) {
                        drawWiggleParts(imageCanvas_, geometry(i));
                    }
                }
                if (!plot_.ToPrinter && repaint_ && i % interval == 0) image_.Refresh();
                continue;
            }
            readGained(t);
            // Trace i: column i - 1 with sample 1 at the top, or, rotated, row i from the top.
            std::uint8_t* cells = band ? band->Column(i - 1) : bitmap_.Row(w_.Rows - i);
            for (std::int64_t k = std::max<std::int64_t>(1, 1 - w_.ylo + 1); k <= w_.ns; ++k) {
                if (k + w_.ylo - 1 > SamplesPerTrace) break;
                cells[k - 1] = static_cast<std::uint8_t>(SampleColourIndex(int(k), int(w_.ylo), 0.0f, 0.0f, false));
            }
        }
        if (band) band->Flush();
    }

    // The disk bitmap stretched into the plot rectangle, and the wiggle lines over it.
    void showColourImage()
    {
        bitmap_.StretchDraw(image_.Picture,
                            QRect(w_.Left - image_.Left, w_.Top - image_.Top, w_.PlotWidth(), w_.PlotHeight()));
        bitmap_.Close();
        beginImageCanvas();
        if (repaint_) image_.Refresh();
        if (!ShowWiggle) return;
        traces_.Start(w_.Lo);
        for (std::int64_t i = 1; i <= w_.ntr; ++i) {
            const std::int64_t t = w_.Lo + i;
            if (t < 1 || t > NumberOfTraces || (i - FirstTrace) % NthTrace != 0) continue;
            traces_.Read(t);
            if (!traceInView(t)) continue;
            ApplyDisplayGain(1, SamplesPerTrace, 1, slot_, float(TraceDistance(t)), int(t));
            DrawTraceCurve(imageCanvas_, geometry(i));
        }
    }

    void drawHeaderMarkers()
    {
        traces_.Start(w_.Lo);
        for (std::int64_t i = 1; i <= w_.ntr; ++i) {
            const std::int64_t t = w_.Lo + i;
            if (t < 1 || t > NumberOfTraces) continue;
            traces_.Read(t);
            const int code = CurrentTraceHeader.Marker;
            if (traceInView(t) && ((code != 0 && HeaderInt460 == 1) || code > 100))
                DrawCommentMarkersOnCanvas(imageCanvas_, slot_, int(i), int(w_.Lo), false);
        }
    }

    void drawColourBar()
    {
        colourBar_.Picture = colourBar_.Picture.convertToFormat(QImage::Format_RGB32);
        QPainter bar(&colourBar_.Picture);
        DrawColourBar(bar, ButtonFaceColour, 0, 0, colourBar_.Picture.width(), colourBar_.Picture.height(),
                      "AMPLITUDE");
        bar.end();
        colourBar_.Refresh();
    }

    const ProfileBitmapPlot& plot_;
    PlotImage& image_;
    PlotImage& colourBar_;
    const ProfileWindow& w_;
    const int slot_;
    const bool repaint_;
    const std::string bitmapPath_;
    MappedDiskBitmap bitmap_;
    ProfileTraces traces_;
    QPainter imageCanvas_;
};

} // namespace

void resetWholeProfileBitmapState()
{
    BitmapPixelScaleX = BitmapPixelScaleY = 1.0f;
    ExportShowPicksChecked = false;
    ExportPickFiles.clear();
}

bool PlotProfileBitmap(PlotImage& Image, PlotImage& ColourBarImage, const ProfileBitmapPlot& Plot)
{
    if (Plot.FileName.empty() || Plot.Slot < 1 || Plot.Slot > PlotSlotCount) return false;
    // The header read and the traces drawn are one commit's pair, whatever another run puts in
    // place while the picture is drawn.
    const PairReadScope pair(Plot.FileName);
    if (!PairReadTaken(pair)) return false;
    ProfileWindow w;
    if (!ReadProfileWindow(Plot, pair, w) || !CheckProfileWindow(Plot, Image, w)) return false;
    if (!Plot.ToPrinter) SetSlotPixelScales(Plot.Slot, w);
    return ProfileBitmapDrawing(Plot, Image, ColourBarImage, w).Draw();
}
