#include "output/print/ProfilePrint.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/PairCommits.h"
#include "base/ProjectDirectory.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/DepthAxis.h"
#include "display/DisplayGains.h"
#include "display/DiskBitmaps.h"
#include "display/LayerShow.h"
#include "display/PlotTitles.h"
#include "state/HeaderTitles.h"
#include "state/PrintSettings.h"
#include "output/print/BitmapHelpers.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/PrintOverlays.h"
#include "output/print/PrinterCaps.h"
#include "output/print/ProfileColourPrint.h"
#include "platform/MessageDialogs.h"
#include "platform/PrinterDevice.h"
#include "platform/WaitCursor.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr ColorValue White = 0xFFFFFF;

// Working values of one print.
PrintLayoutValues lay;
struct DriverState {
    bool MeasureOnly = false;
    bool ShowColourBars = false;
    bool AxisOnPage = true;
    float XRange = 0, YRange = 0;
    float XMin = 0, XMax = 0;   // slot 1's x range when the print started
    float UnitsPerMetre = 1, DepthFactor = 1;
    bool SavedLandscape = false;
    QPainter* Canvas = nullptr; // the job's painter while a job runs
};
DriverState st;

// Ends the print job when one runs (the pages sent are kept).
void EndJob()
{
    if (st.Canvas) {
        Printer().EndJob();
        st.Canvas = nullptr;
    }
}

// After centring: a picture that would reach into the far unprintable margin, or lies before
// the printable area, is put at its edge; the border shows what is used.
void RederiveBorders()
{
    PrintSettingsRecord& s = PrintSettings;
    if (lay.FrameLeft < PrinterRightMargin - PrinterOffsetX) lay.FrameLeft = 0;
    if (lay.FrameLeft < 0) lay.FrameLeft = 0;
    if (PrinterPixelsPerCmX > 0) s.PrintLeftBorderCm = (PrinterOffsetX + lay.FrameLeft) / PrinterPixelsPerCmX;
    if (lay.FrameTop < PrinterBottomMargin - PrinterOffsetY) lay.FrameTop = 0;
    if (lay.FrameTop < 0) lay.FrameTop = 0;
    if (PrinterPixelsPerCmY > 0) s.PrintUpperBorderCm = (PrinterOffsetY + lay.FrameTop) / PrinterPixelsPerCmY;
}

void CentreFrame(int widthPx)
{
    PrintSettingsRecord& s = PrintSettings;
    s.PrintLeftBorderCm = (PrinterPaperWidth - widthPx) / PrinterPixelsPerCmX * 0.5f;
    s.PrintUpperBorderCm = (PrinterPaperHeight - lay.TotalYPx) / PrinterPixelsPerCmY * 0.5f;
    lay.FrameLeft = RoundToIntLimited(PrinterPixelsPerCmX * s.PrintLeftBorderCm) - PrinterOffsetX;
    lay.FrameTop = RoundToIntLimited(PrinterPixelsPerCmY * s.PrintUpperBorderCm) - PrinterOffsetY;
    RederiveBorders();
}

// The print bitmap of slot 1 read back, mirrored as the plot is, and copied to the page.
void CopyPrintBitmap(QImage* printImage, int x, int y, int width, int height)
{
    QImage bitmap(QString::fromLocal8Bit(SlotDiskBitmapPath(1).c_str()));
    QImage shown;
    if (FlipYAxis)
        FlipBitmapVertical(bitmap, shown);
    else if (FlipXAxisChecked)
        FlipBitmapHorizontal(bitmap, shown);
    else
        shown = bitmap;
    if (printImage) *printImage = shown;
    StretchBitmapToDevice(*st.Canvas, x, y, width, height, shown);
}

bool Refuse(const std::string& text)
{
    ShowErrorAbort(text);
    return false;
}

// Entry checks; false (reported) when the print is refused.
bool EntryChecks(const PrintProfileRequest& r)
{
    const PrintSettingsRecord& s = PrintSettings;
    st.XMin = SlotXMin[1];
    st.XMax = SlotXMax[1];
    st.XRange = SlotXMax[1] - SlotXMin[1];
    st.YRange = SlotYMax[1] - SlotYMin[1];
    if (PlotMode == "Pointmode" && TraceHeaderDistances)
        return Refuse("pointmode with activated option TraceHeaderDistancies not supported for printing");
    if (!(st.XRange > 0) || !(st.YRange > 0)) return Refuse("axis range <= 0");
    if (SlotFileName[1].empty() && !LayerShowMode && !r.MeasureOnly) return Refuse("no primary file loaded");
    if (s.PageBlockingFlag && !(s.PrintPageLength > 0)) return Refuse("page blocking activated - profile length / page <= 0");
    if (s.XScaleOutputFlag && !(s.PrintXScale > 0)) return Refuse("X-Scale <= 0");
    if (s.YScaleOutputFlag && !(s.PrintYScale > 0)) return Refuse("Y-Scale <= 0");
    // A fast colour print goes through the print bitmap in the private temporary folder.
    if (PlotMode == "Pointmode" && s.FastPrintChecked && !r.MeasureOnly && SlotDiskBitmapPath(1).empty())
        return Refuse(DiskBitmapFolderRefusal("the print was not made"));
    return true;
}

void LengthsFromScales()
{
    PrintSettingsRecord& s = PrintSettings;
    VerticalAxisIsTime = true;
    st.UnitsPerMetre = DistanceUnitsPerMeter();
    float distFactor = 1.0f, timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    st.DepthFactor = (!VerticalAxisIsTime || LayerShowMode) ? 1.0f : 0.5f * PlotVelocity * distFactor;
    const float perMetre = 100.0f / st.UnitsPerMetre;
    if (s.XScaleOutputFlag)
        s.PrintXLengthCm = (s.PageBlockingFlag ? s.PrintPageLength : st.XRange) / s.PrintXScale * perMetre;
    if (s.YScaleOutputFlag)
        s.PrintYLengthCm = (ShowDepthAxis ? st.YRange * st.DepthFactor : st.YRange) / s.PrintYScale * perMetre;
}

// ---- Drawing of one page ----

struct PagePlot {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

void DrawPageAxes(const PagePlot& plot, float pageStart, float pageEnd, float xPerPx, float yPerPx, bool lastPage)
{
    QPainter& c = *st.Canvas;
    const float ppcx = PrinterPixelsPerCmX, ppcy = PrinterPixelsPerCmY;
    const int Tpx = RoundToIntLimited(lay.T * ppcy), Lpx = RoundToIntLimited(lay.L * ppcx), Rpx = RoundToIntLimited(lay.R * ppcx);
    float incX = AxisIncrementX[1];
    if (FlipYAxis)
        DrawAxis(c, {.X0 = plot.Left, .Y0 = plot.Bottom + RoundToIntLimited(0.1 * ppcy), .LengthX = plot.Width(),
                     .LengthY = plot.Height(), .MinValue = pageStart, .MaxValue = pageEnd, .UnitsPerPixel = xPerPx,
                     .Horizontal = true, .Direction = FlipXAxisChecked ? -1 : 1, .Grid = ShowGrid,
                     .Title = UserAxisText1, .MarginB = Lpx, .MarginA = Tpx}, incX);
    else
        DrawAxis(c, {.X0 = plot.Left, .Y0 = plot.Top - RoundToIntLimited(0.1 * ppcy), .LengthX = plot.Width(),
                     .LengthY = plot.Height(), .MinValue = pageStart, .MaxValue = pageEnd, .UnitsPerPixel = xPerPx,
                     .Horizontal = true, .Side = -1, .Direction = FlipXAxisChecked ? -1 : 1, .Grid = ShowGrid,
                     .Title = UserAxisText1, .MarginB = Lpx, .MarginA = Tpx}, incX);
    AxisIncrementX[1] = incX;

    // The left axis: the depth of a layer show, else the time.
    std::string timeTitle;
    float incY = AxisIncrementY[1];
    if (LayerShowMode) {
        timeTitle = UserAxisText3;
        DepthAxisTitle(timeTitle, false, 2);
        incY = ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0 ? AxisIncrementZ[1] : AxisIncrementY[1] * st.DepthFactor;
    } else {
        timeTitle = UserAxisText2;
        if (UseReductionVelocity) AppendReductionVelocityText(timeTitle);
    }
    DrawAxis(c, {.X0 = plot.Left - RoundToIntLimited(0.1 * ppcx), .Y0 = plot.Top, .LengthX = plot.Width(), .LengthY = plot.Height(),
                 .MinValue = SlotYMin[1], .MaxValue = SlotYMax[1], .UnitsPerPixel = yPerPx,
                 .Direction = FlipYAxis ? -1 : 1, .Labels = st.AxisOnPage, .Grid = ShowGrid && !ShowDepthAxis,
                 .Title = timeTitle, .MarginB = Lpx, .MarginA = Tpx, .NoAxisLine = !st.AxisOnPage}, incY);
    if (!LayerShowMode || !(ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0)) AxisIncrementY[1] = incY;

    if (!ShowDepthAxis || !(lastPage || !BannerPrint)) return;
    const float f = st.DepthFactor;
    float incZ = ManualAxisIncrementsChecked && AxisIncrementZ[1] > 0 ? AxisIncrementZ[1] : AxisIncrementY[1] * f;
    std::string title = UserAxisText3;
    DepthAxisTitle(title, VerticalAxisIsTime, 1);
    const int x0 = plot.Right + RoundToIntLimited(0.1 * ppcx);
    const float y0 = SlotYMin[1], y1 = SlotYMax[1];
    if (NonLinearDepthAxisChecked && !Rotate90 && !FlipYAxis) {
        DrawNonLinearDepthAxis(x0, plot.Top, plot.Width(), plot.Height(), y0, y1, yPerPx, f, incZ, -1, 0, 1, true,
                               ShowGrid, title, c, Rpx, Tpx, false);
    } else if (FlipYAxis) {
        DrawAxis(c, {.X0 = x0, .Y0 = plot.Top, .LengthX = plot.Width(), .LengthY = plot.Height(), .MinValue = y0 * f,
                     .MaxValue = y1 * f, .UnitsPerPixel = yPerPx * f, .Side = -1, .Direction = -1, .Grid = ShowGrid,
                     .Title = title, .MarginB = Rpx, .MarginA = Tpx}, incZ);
    } else if (ElevationAxisChecked && ElevationAxisEnabled && !Rotate90) {
        const float e = ElevationReferenceLevel;
        DrawAxis(c, {.X0 = x0, .Y0 = plot.Top, .LengthX = plot.Width(), .LengthY = plot.Height(),
                     .MinValue = e - f * y0, .MaxValue = e - f * y1, .UnitsPerPixel = yPerPx * f, .Side = -1,
                     .Direction = -1, .Grid = ShowGrid, .Title = title, .MarginB = Rpx, .MarginA = Tpx}, incZ);
    } else {
        DrawAxis(c, {.X0 = x0, .Y0 = plot.Top, .LengthX = plot.Width(), .LengthY = plot.Height(), .MinValue = y0 * f,
                     .MaxValue = y1 * f, .UnitsPerPixel = yPerPx * f, .Side = -1, .Grid = ShowGrid, .Title = title,
                     .MarginB = Rpx, .MarginA = Tpx}, incZ);
    }
}

void DrawText(int x, int y, const std::string& text)
{
    QPainter& c = *st.Canvas;
    c.setFont(TextFont.ToQFont());
    c.setPen(ColorValueToQColor(TextFont.Color));
    c.setBackgroundMode(Qt::TransparentMode);
    TextOutAt(c, x, y, text);
}

// The picture of one page; false when the print ends (reported, job ended).
bool PrintPagePicture(const PrintProfileRequest& r, const PagePlot& plot, float pageStart, float pageEnd, float xPerPx,
                      float yPerPx, float wiggleFactor)
{
    ColourPrintRequest c;
    c.FastPrint = PrintSettings.FastPrintChecked;
    c.FileName = SlotFileName[1];
    c.Slot = 1;
    c.XStart = pageStart;
    c.XEnd = pageEnd;
    c.YMin = SlotYMin[1];
    c.YMax = SlotYMax[1];
    c.XPerPixel = xPerPx;
    c.YPerPixel = yPerPx;
    c.PageRect = {plot.Left, plot.Top, plot.Right, plot.Bottom};
    c.PrintWidth = plot.Width();
    c.PrintHeight = plot.Height();
    c.WiggleFactor = wiggleFactor;
    ColourPrintResult result;
    PrintProfileColour(*st.Canvas, c, result);
    if (result.Refused) return false;
    const bool pointMode = PlotMode == "Pointmode";
    const int height = plot.Bottom - plot.Top;
    if (result.BlocksNeeded && result.BlockCount > 1) {
        const int k = result.BlockCount;
        const int width = plot.Right - plot.Left;
        const int part = width / k;
        const int rest = width - k * part;
        double units = (pageEnd - pageStart) / double(k);
        if (k * part > 0) units /= double(width) / double(k * part);
        if (part < 1) return Refuse("error ");
        lay.Partitions = k;
        auto printPart = [&](double from, double to, int x, int w) {
            ColourPrintRequest p = c;
            p.XStart = static_cast<float>(from);
            p.XEnd = static_cast<float>(to);
            p.PageRect = {x, plot.Top, x + w, plot.Bottom};
            p.PrintWidth = w;
            ColourPrintResult pr;
            PrintProfileColour(*st.Canvas, p, pr);
            if (pr.Refused || pr.BlocksNeeded) return false;
            CopyPrintBitmap(r.PrintImage, x, plot.Top, w, height);
            return true;
        };
        for (int i = 1; i <= k; ++i) {
            const int x = FlipXAxisChecked ? plot.Left + rest + (k - i) * part : plot.Left + (i - 1) * part;
            if (!printPart(pageStart + (i - 1) * units, pageStart + i * units, x, part)) return false;
        }
        const double lastEnd = pageStart + k * units;
        if (lastEnd < pageEnd && rest > 0) {
            const int x = FlipXAxisChecked ? plot.Left : plot.Left + k * part;
            if (!printPart(lastEnd, pageEnd, x, rest)) return Refuse("error ");
        }
    } else if (pointMode && PrintSettings.FastPrintChecked && !result.BlocksNeeded) {
        CopyPrintBitmap(r.PrintImage, plot.Left, plot.Top, plot.Right - plot.Left, height);
    }
    if (ShowWiggle && pointMode) {
        c.ColourImage = false;
        PrintProfileColour(*st.Canvas, c, result);
        if (result.Refused) return false;
    }
    if (ShowHeaderMarkers) {
        bool refused = false;
        PrintTraceMarkers(*st.Canvas, c, refused);
        if (refused) return false;
    }
    return true;
}

} // namespace

const PrintLayoutValues& LastPrintLayout() { return lay; }

void CheckPrintPageSize(bool AdjustPages, bool& Error)
{
    Error = false;
    PrintSettingsRecord& s = PrintSettings;
    const float ppcx = PrinterPixelsPerCmX, ppcy = PrinterPixelsPerCmY;
    lay.L = lay.R = lay.T = 0;
    const int h = PrinterTextHeight(TextFont);
    if (ShowAxis) {
        const int n = PrinterTextHeight(NumberFont);
        lay.L = 2.0f * h / ppcx + 3.0f * n / ppcx;
        lay.T = 2.0f * h / ppcy + 2.0f * n / ppcy;
        if (ShowDepthAxis) lay.R = lay.L;
        if (!st.AxisOnPage) lay.L = 0;
    }
    lay.W = s.PrintXLengthCm + lay.L + lay.R;
    lay.H = s.PrintYLengthCm + lay.T;
    lay.C = 0;
    if (s.PrintFileCommentFlag) {
        lay.C = ppcy > 0 ? 3.2f * h / ppcy : 1.0f;
        if (!CommentText2.empty()) lay.C = ppcy > 0 ? static_cast<float>(RoundToIntLimited(1.5 * lay.C)) : 2.0f * lay.C;
    }
    lay.CB = st.ShowColourBars ? 3.0f : 0.0f;
    lay.H += lay.C;
    lay.W += lay.CB;
    if (s.PrintFrameFlag) {
        lay.H += 0.2f;
        lay.L += 0.1f;
        lay.R += 0.1f;
        lay.W += 0.4f;
        lay.T += 0.1f;
    }
    PrintTotalSizeXCm = lay.W;
    PrintTotalSizeYCm = lay.H;
    if (lay.H > PrinterPrintableHeightCm) {
        EndJob();
        ShowErrorAbort("print size in y-direction too big - abort");
        Error = true;
        return;
    }
    lay.TotalXPx = RoundToIntLimited(lay.W * ppcx);
    lay.TotalYPx = RoundToIntLimited(lay.H * ppcy);
    lay.OnePage = true;
    if (AdjustPages) PrintPageCount = 1;
    if (s.AutoCenterFlag) {
        s.PrintLeftBorderCm = PrinterOffsetX / ppcx;
        s.PrintUpperBorderCm = PrinterOffsetY / ppcy;
    }
    lay.FrameLeft = std::max(0, RoundToIntLimited(s.PrintLeftBorderCm * ppcx) - PrinterOffsetX);
    lay.FrameTop = RoundToIntLimited(s.PrintUpperBorderCm * ppcy) - PrinterOffsetY;
    lay.AvailableX = (PrinterPrintableWidth - lay.FrameLeft) / ppcx - lay.L - lay.R - lay.CB;
    if (s.PageBlockingFlag) lay.PageLength = s.PrintPageLength;
    lay.PageFrameXPx = lay.TotalXPx;
    lay.PageFrameX = lay.W;

    if (lay.AvailableX + lay.L + lay.R + lay.CB >= lay.W && (!s.PageBlockingFlag || s.PrintPageLength >= st.XRange)) {
        if (s.AutoCenterFlag) CentreFrame(lay.TotalXPx);
        if (!s.PageBlockingFlag) {
            s.PrintPageLength = st.XRange;
            lay.PageLength = st.XRange;
        }
        // Also with page blocking and without centring: the page's axis has the set length.
        lay.PageX = s.PrintXLengthCm;
        return;
    }

    lay.OnePage = false;
    if (!s.PageBlockingFlag) {
        const float f = s.PrintXLengthCm / lay.AvailableX;
        s.PrintPageLength = st.XRange / f;
        lay.PageLength = st.XRange / f;
    }
    if (s.XScaleOutputFlag) {
        if (s.PrintXScale > 0) {
            lay.PageX = s.PrintPageLength / s.PrintXScale * (100.0f / st.UnitsPerMetre);
            s.PrintXLengthCm = lay.PageX;
        } else {
            lay.PageX = s.PrintXLengthCm;
        }
    } else if (s.PageBlockingFlag) {
        lay.PageX = s.PrintXLengthCm;
    } else {
        lay.PageX = s.PrintXLengthCm * s.PrintPageLength / st.XRange;
    }
    lay.PageFrameX = lay.PageX + lay.L + lay.R + lay.CB + (s.PrintFrameFlag ? 0.1f : 0.0f);
    lay.PageFrameXPx = RoundToIntLimited(lay.PageFrameX * ppcx);
    if (lay.PageFrameXPx > PrinterPrintableWidth) {
        EndJob();
        ShowErrorAbort("page blocking size in x-direction too big - abort");
        Error = true;
        return;
    }
    if (AdjustPages) {
        if (BannerPrint) {
            PrintPageCountBasis = lay.W;
            PrintPageCount = static_cast<int>(std::trunc(lay.W * ppcx / PrinterPrintableWidth)) + 1;
        } else {
            PrintPageCountBasis = st.XRange;
            const double n = std::trunc(double(st.XRange) / s.PrintPageLength);
            PrintPageCount = static_cast<int>(std::min(n * s.PrintPageLength >= st.XRange ? n : n + 1, 1e6));
        }
        lay.OnePage = PrintPageCount < 2;
    }
    if (s.AutoCenterFlag) CentreFrame(lay.PageFrameXPx);
}

void EndPrintJob()
{
    Printer().SetLandscape(st.SavedLandscape);
    ProgressEnd();
    BannerFollowPage = false;
}

void PrintProfile(const PrintProfileRequest& r)
{
    PrintSettingsRecord& s = PrintSettings;
    st = DriverState{};
    lay = PrintLayoutValues{};
    if (!EntryChecks(r)) return;
    st.MeasureOnly = r.MeasureOnly;
    st.ShowColourBars = r.ShowColourBars;
    LengthsFromScales();
    const bool savedShowColourBars = r.ShowColourBars;
    const bool savedShowDepthAxis = ShowDepthAxis;
    st.AxisOnPage = ShowAxis;

    // The orientation first: the capabilities describe the orientation chosen.
    st.SavedLandscape = Printer().Landscape();
    Printer().SetLandscape(s.PrintLandscapeFlag);
    bool error = false;
    ReadPrinterCaps(error);
    if (error) {
        Printer().SetLandscape(st.SavedLandscape);
        ShowErrorAbort("error in printer device");
        return;
    }
    if (BannerPrint) {
        if (s.PrintFrameFlag || s.AutoCenterFlag || s.PageBlockingFlag)
            ShowMessageDialog(MessageKind::Warning, "banner print - no automatic center,no page blocking and no print frame",
                              mbOK);
        s.PrintFrameFlag = s.AutoCenterFlag = s.PageBlockingFlag = false;
        if (s.PrintLeftBorderCm > 0) ShowMessageDialog(MessageKind::Warning, "banner print - left boundary is set to 0", mbOK);
        s.PrintLeftBorderCm = 0;
    }
    CheckPrintPageSize(true, error);
    if (r.MeasureOnly || error) {
        Printer().SetLandscape(st.SavedLandscape);
        return;
    }
    // The lengths of the picture, typed or from the scales: above 0 before any page is begun.
    if (!(s.PrintXLengthCm > 0) || !(s.PrintYLengthCm > 0)) {
        Printer().SetLandscape(st.SavedLandscape);
        const bool x = !(s.PrintXLengthCm > 0);
        Refuse(std::string(x ? "x" : "y") + "-axis length[cm] " + ShortNumberText(x ? s.PrintXLengthCm : s.PrintYLengthCm) +
               " is not above 0 - not printed");
        return;
    }
    // A page shorter than the trace spacing shows no trace: an x-axis length typed far too
    // large would cut the profile into that many empty pages.
    if (!LayerShowMode && PrintPageCount > 1 && TraceIncrement > 0 && lay.PageLength < std::fabs(TraceIncrement)) {
        Printer().SetLandscape(st.SavedLandscape);
        Refuse("x-axis length[cm] " + ShortNumberText(s.PrintXLengthCm) + " gives " + std::to_string(PrintPageCount) +
               " pages of " + ShortNumberText(lay.PageLength) + " " + DistanceDimension +
               " each, less than the trace spacing - not printed");
        return;
    }
    if (PrintPageCount > 1 && FlipXAxisChecked) {
        Printer().SetLandscape(st.SavedLandscape);
        ShowErrorOK("flipXAxis only allowed for printing on one single page");
        return;
    }
    if (BannerPrint && PrintPageCount > 1) {
        ShowDepthAxis = false;
        st.ShowColourBars = false;
        CheckPrintPageSize(false, error);
        if (error) {
            ShowDepthAxis = savedShowDepthAxis;
            Printer().SetLandscape(st.SavedLandscape);
            return;
        }
    }

    // The header read and the traces of every page are one commit's pair, whatever another run
    // puts in place while the pages are printed.
    std::optional<PairReadScope> pair;
    if (!LayerShowMode) {
        pair.emplace(SlotFileName[1]);
        if (!PairReadTaken(*pair)) {
            ShowDepthAxis = savedShowDepthAxis;
            Printer().SetLandscape(st.SavedLandscape);
            return;
        }
    }
    // The job starts only now that the layout stands.
    st.Canvas = Printer().BeginJob();
    if (!st.Canvas) {
        ShowDepthAxis = savedShowDepthAxis;
        Printer().SetLandscape(st.SavedLandscape);
        ShowErrorAbort("error in printer device");
        return;
    }
    const float ppcx = PrinterPixelsPerCmX, ppcy = PrinterPixelsPerCmY;
    const float wiggleFactor = r.ScreenWidth < 1 ? 1.0f : float(RoundToIntLimited(s.PrintXLengthCm * ppcx)) / float(r.ScreenWidth);
    const WaitCursor cursor;
    ProgressBegin(std::max(1, PrintPageCount), 1);
    ProgressClearLines();
    ProgressAddLine("printing data " + SlotFileName[1]);
    // The header again, keeping the plot settings in use: the printout shows what the screen
    // shows (a file's stored display settings reached the screen when it was loaded), and
    // printing leaves the screen's settings as they are.
    if (!LayerShowMode) {
        ParameterFilePath = DataFilePairRule(SlotFileName[1]);
        ReadParameterFile(1, 2, 0);
        pair->betweenHeaderAndData();
    }
    // The header reads of the colour print set the slot's plot range from the file again: the
    // pages keep the range laid out, and the slot gets it back at the end.
    float nextStart = st.XMin;
    const int count = PrintPageCount;
    auto abort = [&] {
        SlotXMin[1] = st.XMin;
        SlotXMax[1] = st.XMax;
        EndJob();
        ShowDepthAxis = savedShowDepthAxis;
        EndPrintJob();
    };
    for (int p = 1; p <= count; ++p) {
        ProgressReplaceLine(1, "printing page no: " + std::to_string(p) + " of " + std::to_string(count) + " pages");
        if (p > 1 && BannerPrint) BannerFollowPage = true;
        if (p == count && count > 1) {
            if (BannerPrint) {
                s.PrintLeftBorderCm = 0;
                st.AxisOnPage = false;
                st.ShowColourBars = savedShowColourBars;
                ShowDepthAxis = savedShowDepthAxis;
                CheckPrintPageSize(false, error);
                if (error) return abort();
            }
            if (lay.PageLength > 0) {
                const float frac = std::max(0.0f, (st.XMax - nextStart) / lay.PageLength);
                lay.PageX *= frac;
                lay.PageLength *= frac;
                lay.PageFrameX = lay.PageX + lay.L + lay.R + lay.CB + (s.PrintFrameFlag ? 0.1f : 0.0f);
                lay.PageFrameXPx = RoundToIntLimited(lay.PageFrameX * ppcx);
            }
        } else if (p > 1 && BannerPrint) {
            s.PrintLeftBorderCm = 0;
            st.AxisOnPage = false;
            CheckPrintPageSize(false, error);
            if (error) return abort();
        }
        const bool several = count > 1;
        float pageStart = nextStart;
        if (several && p > 1) pageStart -= 0.5f * TraceIncrement;
        const float pageEnd = pageStart + lay.PageLength + (several ? 0.5f * TraceIncrement : 0.0f);
        nextStart = pageEnd;
        lay.PageStart = pageStart;
        lay.PageEnd = pageEnd;
        lay.Partitions = 0;

        PagePlot plot;
        plot.Left = std::max(0, RoundToIntLimited((s.PrintLeftBorderCm + lay.L) * ppcx) - PrinterOffsetX);
        plot.Top = std::max(0, (FlipYAxis ? RoundToIntLimited(s.PrintUpperBorderCm * ppcy) : RoundToIntLimited((s.PrintUpperBorderCm + lay.T) * ppcy)) -
                                   PrinterOffsetY);
        plot.Right = RoundToIntLimited(lay.PageX * ppcx) + plot.Left;
        plot.Bottom = RoundToIntLimited(s.PrintYLengthCm * ppcy) + plot.Top;
        if (plot.Width() < 1 || plot.Height() < 1) {
            EndJob();
            ShowErrorAbort("printer points <= 0");
            return abort();
        }
        const float xPerPx = std::fabs(pageEnd - pageStart) / plot.Width();
        const float yPerPx = std::fabs(st.YRange) / plot.Height();

        if (LayerShowMode) {
            // A layer file that cannot be read leaves the page with its axes.
            LayerShowPrintPage area;
            area.PlotLeft = plot.Left;
            area.PlotTop = plot.Top;
            area.PlotRight = plot.Right;
            area.PlotBottom = plot.Bottom;
            area.PageStart = pageStart;
            area.YMin = SlotYMin[1];
            area.DepthFactor = st.DepthFactor;
            bool layerError = false;
            PrintLayerShow(*st.Canvas, area, LayerShowFileName, LayerCodes, xPerPx, yPerPx, yPerPx * st.DepthFactor,
                           false, false, layerError);
        } else if (!PrintPagePicture(r, plot, pageStart, pageEnd, xPerPx, yPerPx, wiggleFactor)) {
            return abort();
        }
        const bool lastPage = p == count;
        if (ShowAxis) DrawPageAxes(plot, pageStart, pageEnd, xPerPx, yPerPx, lastPage);

        QPainter& c = *st.Canvas;
        const int Tpx = RoundToIntLimited(lay.T * ppcy), Lpx = RoundToIntLimited(lay.L * ppcx);
        const bool firstOrEvery = p == 1 || !BannerPrint;
        if (firstOrEvery && s.PrintFileNameFlag && !LayerShowMode) {
            std::string name = r.FileNameText;
            if (name.empty()) NameAfterLastBackslash(SlotFileName[1], name);
            DrawText(plot.Left - Lpx + RoundToIntLimited(0.2 * ppcx), plot.Top - Tpx + RoundToIntLimited(0.2 * ppcy), name);
        }
        const bool commentPage = p == 1 || s.PageBlockingFlag;
        if (s.PrintFileCommentFlag && commentPage) {
            const int h1 = PrinterTextHeight(TextFont);
            const int x = plot.Left - Lpx + RoundToIntLimited(0.2 * ppcx);
            const int base = plot.Bottom + RoundToIntLimited(lay.C * ppcy);
            DrawText(x, base - RoundToIntLimited(2.4 * h1), CommentText1);
            if (!CommentText2.empty()) DrawText(x, base - RoundToIntLimited(1.2 * h1), CommentText2);
        }
        if (s.PrintGeneralCommentFlag && commentPage) {
            const int h = PrinterTextHeight(TextFont);
            const float g = ppcy > 0 ? 2.0f * h / ppcy : 1.0f;
            DrawText(lay.FrameLeft, lay.FrameTop - RoundToIntLimited(g * ppcy), s.GeneralCommentText);
        }
        if (s.PrintFrameFlag) {
            c.setPen(QPen(Qt::black, PrinterLineWidthFactor));
            c.setBrush(Qt::NoBrush);
            c.drawRect(QRect(lay.FrameLeft, lay.FrameTop, lay.PageFrameXPx, lay.TotalYPx));
        }
        if (st.ShowColourBars && (lastPage || !BannerPrint)) {
            const int x = lay.FrameLeft + lay.PageFrameXPx - RoundToIntLimited(0.66 * lay.CB * ppcx);
            const int width = static_cast<int>(std::trunc(0.66 * lay.CB * ppcx)) - 2;
            const int h = plot.Height();
            DrawColourBar(c, White, x, plot.Top + h / 10, width, h - h / 5, "AMPLITUDE");
        }
        if (r.PrintHeaderBoxes && p <= MaxPrintHeaderPages && PrintHeaderPages[p]) {
            CurrentPrintHeaderPage = *PrintHeaderPages[p];
            PrintCommentBoxes(c);
        }
        if (p < count) {
            ProgressReplaceLine(2, "data are transferred to printer - please wait");
            if (!Printer().NewPage()) return abort();
        }
    }
    ProgressAddLine("data are transferred to printer - please wait");
    SlotXMin[1] = st.XMin;
    SlotXMax[1] = st.XMax;
    EndJob();
    ShowDepthAxis = savedShowDepthAxis;
    EndPrintJob();
}

std::string PrintToFileProposal()
{
    std::string name;
    if (!SlotFileName[1].empty()) NameAfterLastBackslash(SlotFileName[1], name);
    return ProjectPath("", (name.empty() ? std::string("print") : name) + ".pdf");
}

QImage PrintedPagePicture(const PrintProfileRequest& Request, double Scale)
{
    PicturePrinter printer(Printer(), Scale);
    {
        const PrinterRedirect redirect(printer);
        PrintProfileRequest request = Request;
        request.MeasureOnly = false;
        request.PrintImage = nullptr;
        PrintProfile(request);
    }
    const QImage& page = printer.Page();
    if (page.isNull() || PrinterPrintableWidth < 1 || PrinterPrintableHeight < 1) return {};
    const double sx = double(page.width()) / PrinterPrintableWidth;
    const double sy = double(page.height()) / PrinterPrintableHeight;
    const int width = std::max(1, RoundToIntLimited(lay.TotalXPx * sx));
    const int height = std::max(1, RoundToIntLimited(lay.TotalYPx * sy));
    // The frame may reach past the printable area (a negative FrameTop): white there, as paper.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter c(&picture);
    c.drawImage(QPoint(-RoundToIntLimited(lay.FrameLeft * sx), -RoundToIntLimited(lay.FrameTop * sy)), page);
    c.end();
    return picture;
}
