#include "views3d/View3DSetup.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/MouseReadout.h"
#include "state/PlotSettings.h"
#include "views3d/View3DHelpers.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool SnapshotData() { return DataTypeText == "FD-Snapshots"; }
bool XyzData() { return DataTypeText == "xyz-data"; }

// The decimal value a header's single-precision increment stands for (0.1 for the single
// 0.1f, not 0.100000001490116): a range summed from many cells of it then ends where the
// header says (5.95, not 5.950000089).
double DecimalOfSingle(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double decimal = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, decimal);
    return decimal;
}

std::size_t WindowSlot(int windowIndex)
{
    return static_cast<std::size_t>(std::clamp(windowIndex, 1, View3DMaxWindows));
}

// One direction's geometry: cells across and down, cuts, cell sizes, start coordinates.
struct CutGeometry {
    int Columns = 0, Rows = 0, Cuts = 0;
    double AcrossIncrement = 0, AcrossStart = 0;
    double DownIncrement = 0, DownStart = 0;
    double CutStart = 0, CutIncrement = 0;
};

CutGeometry GeometryOfDirection()
{
    const bool xy = Volume3DSortingIsXY();
    // The trace axis and the line axis of the data set.
    const int traces = Volume3DTraceCount, lines = Volume3DLineCount;
    const double traceInc = DecimalOfSingle(TraceIncrement), lineInc = DecimalOfSingle(LineIncrement);
    const double traceStart = ProfileStartPosition, lineStart = ProfilePosition3;
    CutGeometry g;
    if (View3DXCuts || View3DYCuts) {
        // x-cuts of XY sorting and y-cuts of the other sortings cut across the traces.
        const bool acrossLines = View3DXCuts == xy;
        g.Columns = acrossLines ? lines : traces;
        g.Cuts = acrossLines ? traces : lines;
        g.AcrossIncrement = acrossLines ? lineInc : traceInc;
        g.AcrossStart = acrossLines ? lineStart : traceStart;
        g.CutStart = acrossLines ? traceStart : lineStart;
        g.CutIncrement = acrossLines ? traceInc : lineInc;
        g.Rows = SamplesPerTrace;
        g.DownIncrement = DecimalOfSingle(TimeIncrement);
        g.DownStart = StartTime;
    } else if (View3DSlices) {
        g.Columns = xy ? traces : lines;
        g.Rows = xy ? lines : traces;
        g.Cuts = SamplesPerTrace;
        g.AcrossIncrement = xy ? traceInc : lineInc;
        g.AcrossStart = xy ? traceStart : lineStart;
        g.DownIncrement = xy ? lineInc : traceInc;
        g.DownStart = xy ? lineStart : traceStart;
        g.CutStart = StartTime;
        g.CutIncrement = DecimalOfSingle(TimeIncrement);
        if (Volume3DFileKind[1] == 1) {
            // Description-file volumes count their depth down from the first sample.
            g.CutIncrement = -DecimalOfSingle(TimeIncrement);
            g.CutStart = StartTime + Volume3DZStart[1];
        }
    }
    return g;
}

std::string WithPrefixOnce(const std::string& prefix, const std::string& title)
{
    return title.compare(0, prefix.size(), prefix) == 0 ? title : prefix + title;
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

void Setup3DCutGeometry(int WindowIndex)
{
    View3DVerticalIsTime = true;
    View3DDistanceAxes = false;
    Set3DAxisTitles();

    const CutGeometry g = GeometryOfDirection();
    if (View3DXCuts)
        SliceRefineFactors = {1, 1};
    else if (View3DSlices)
        SliceRefineFactors = {4, 8};

    View3DColumns = g.Columns;
    View3DRows = g.Rows;
    View3DCutCount = g.Cuts;
    View3DXIncrement = g.AcrossIncrement;
    View3DYIncrement = g.DownIncrement;
    View3DCutStart = g.CutStart;
    View3DCutIncrement = g.CutIncrement;
    View3DXOrigin = g.AcrossStart;
    View3DYOrigin = g.DownStart;
    const std::size_t w = WindowSlot(WindowIndex);
    View3DWindowXStart[w] = g.AcrossStart - View3DXIncrement / 2;
    View3DWindowXEnd[w] = View3DWindowXStart[w] + View3DColumns * View3DXIncrement;
    View3DWindowYStart[w] = g.DownStart - View3DYIncrement / 2;
    View3DWindowYEnd[w] = View3DWindowYStart[w] + View3DRows * View3DYIncrement;

    View3DCutEnd = (View3DCutCount - 1) * View3DCutIncrement + View3DCutStart;
    View3DCutOrigin = View3DCutStart;
    View3DXExtent = (View3DColumns - 1) * View3DXIncrement;
    View3DYExtent = (View3DRows - 1) * View3DYIncrement;
}

std::array<std::string, 6> View3DRangeTitles()
{
    const bool snapshot = SnapshotData(), xyz = XyzData();
    if (View3DXCuts) {
        if (snapshot) return {"TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"};
        if (xyz) return {"YStart:", "YEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"};
        return {"YStart:", "YEnd:", "TimeStart:", "TimeEnd:", "XStart:", "XEnd:"};
    }
    if (View3DYCuts) {
        if (snapshot) return {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"};
        if (xyz) {
            UserAxisText1 = WithPrefixOnce("X-", UserAxisText1);
            return {"XStart:", "XEnd:", "ZStart:", "ZEnd:", "YStart:", "YEnd:"};
        }
        return {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "YStart:", "YEnd:"};
    }
    if (snapshot) return {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:"};
    if (xyz) return {"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:"};
    return {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"};
}

std::string View3DInfoLine(int lines, double from, double to, double increment, bool withSecondFile)
{
    if (Volume3DFileName[1].empty()) return {};
    const std::string unit = View3DSlices ? TimeDimension : DistanceDimension;
    std::string text = ExtractUpperFileName(Volume3DFileName[1]) + ": " + std::to_string(lines) + " lines from " +
                       GeneralNumberForm(from, 7) + " to " + GeneralNumberForm(to, 7) + " with " +
                       GeneralNumberForm(increment, 7) + " " + unit;
    if (withSecondFile && !Volume3DFileName[2].empty())
        text += "  //  2.file: " + ExtractUpperFileName(Volume3DFileName[2]);
    return text;
}

int View3DShownLineCount()
{
    if (View3DStep == 0 || View3DCutIncrement == 0) return 0;
    return (SafeRoundEven((View3DCutEnd - View3DCutStart) / View3DCutIncrement) + 1) / View3DStep;
}

void ResetSmoothingAndStep()
{
    View3DSmoothing = 1;
    if (View3DScrollMode || View3DCubeMode)
        View3DStep = 1;
    else
        View3DStep = View3DCutCount < 26 ? 1 : View3DCutCount / 25 + 1;
}

View3DTrackBarRange View3DTrackBarLimits()
{
    View3DTrackBarRange r;
    const int step = std::max(View3DStep, 1);
    r.Max = (SafeRoundEven((View3DCutEnd - View3DCutOrigin) / View3DCutIncrement) + 1) / step;
    r.Max = std::min(r.Max, View3DCutCount / step);
    r.Min = (SafeRoundEven((View3DCutStart - View3DCutOrigin) / View3DCutIncrement) + 1) / step;
    r.Min = std::max(r.Min, 1);
    return r;
}

int View3DTrackBarPosition(bool newData, int oldPosition, const View3DTrackBarRange& range)
{
    int position = range.Min;
    const int oldStep = View3DWindowRects[0].Left;
    if (!newData && oldStep > 0 && View3DStep > 0)
        position = std::clamp(SafeRoundEven(static_cast<double>(oldPosition) * oldStep / View3DStep), range.Min,
                              std::max(range.Min, range.Max));
    View3DWindowRects[0].Left = View3DStep;
    View3DWindowRects[0].Top = position;
    return position;
}

int SetUp3DWindowList()
{
    const int step = std::max(View3DStep, 1);
    View3DWindowCount =
        std::min((SafeRoundEven((View3DCutEnd - View3DCutStart) / View3DCutIncrement) + 1) / step, View3DMaxWindows);
    return SafeRoundEven((View3DCutStart - View3DCutOrigin) / View3DCutIncrement);
}

void Set3DAxisTitles()
{
    View3DVerticalIsTime = true;
    View3DDistanceAxes = false;
    if (!Volume3DFromSingleFile) return;
    const std::string& distance = Volume3DDistanceAxisTitle;
    const std::string& time = Volume3DTimeAxisTitle;
    const bool snapshot = SnapshotData(), xyz = XyzData();
    if (snapshot) {
        if (View3DXCuts) {
            UserAxisText1 = time;
            UserAxisText2 = distance;
            View3DVerticalIsTime = false;
        } else if (View3DYCuts) {
            UserAxisText1 = "X-" + distance;
            UserAxisText2 = "Z-" + distance;
            View3DVerticalIsTime = false;
            View3DDistanceAxes = true;
        } else if (View3DSlices) {
            UserAxisText1 = distance;
            UserAxisText2 = time;
        }
    } else if (View3DSlices) {
        UserAxisText1 = "X-" + distance;
        UserAxisText2 = "Y-" + distance;
        View3DDistanceAxes = true;
        View3DVerticalIsTime = false;
    } else if (View3DXCuts || View3DYCuts) {
        UserAxisText1 = xyz ? (View3DXCuts ? "Y-" : "X-") + distance : distance;
        UserAxisText2 = time;
    }
    if (!snapshot && !xyz && View3DCubeMode) UserAxisText2 = time;

    // The plot options' own titles.
    if (View3DXCuts) {
        if (UseUserAxisText2) UserAxisText1 = YAxisEditText;
        if (ZAxisNameChecked) UserAxisText2 = ZAxisEditText;
    } else if (View3DYCuts) {
        if (UseUserAxisText1) UserAxisText1 = XAxisEditText;
        if (ZAxisNameChecked) UserAxisText2 = ZAxisEditText;
    } else if (View3DSlices) {
        if (UseUserAxisText1) UserAxisText1 = XAxisEditText;
        if (UseUserAxisText2) UserAxisText2 = YAxisEditText;
    }
    if (UseUserAxisText3) UserAxisText3 = DepthAxisEditText;
}

void Setup3DSeveralFilesGeometry()
{
    Volume3DTraceCount = View3DColumns = View3DRows = 0;
    for (int i = 1; i <= std::min(View3DShownFileCount, View3DMaxWindows); ++i) {
        View3DPlotFileName = View3DFileNames[static_cast<std::size_t>(i)];
        if (View3DPlotFileName.empty()) continue;
        ParameterFilePath = DataFilePairRule(View3DPlotFileName);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(1, 2, 3);
        Volume3DTraceCount = std::max(Volume3DTraceCount, NumberOfTraces);
        View3DColumns = std::max(View3DColumns, NumberOfTraces);
        View3DRows = std::max(View3DRows, static_cast<int>(SamplesPerTrace));
    }
    View3DCutStart = 1.0;
    View3DCutIncrement = 1.0;
    View3DCutCount = View3DShownFileCount;
    View3DCutEnd = (View3DCutCount - 1) * 1.0 + 1.0;
    View3DCutOrigin = 1.0;
}

void SortSeveralFiles(int sortItem)
{
    const int n = std::clamp(View3DChosenFileCount, 0, View3DMaxWindows);
    auto name = [](int i) -> std::string& { return View3DFileNames[static_cast<std::size_t>(i)]; };
    if (sortItem == 1 || sortItem == 2) {
        std::array<float, View3DMaxWindows + 1> key{};
        for (int i = 1; i <= n; ++i) {
            ReadChosenFileHeader(i, 1);
            key[static_cast<std::size_t>(i)] =
                static_cast<float>(sortItem == 1 ? ProfilePosition3 : ProfileStartPosition);
        }
        for (int i = 1; i < n; ++i)
            for (int j = i + 1; j <= n; ++j)
                if (key[static_cast<std::size_t>(j)] < key[static_cast<std::size_t>(i)]) {
                    std::swap(key[static_cast<std::size_t>(i)], key[static_cast<std::size_t>(j)]);
                    std::swap(name(i), name(j));
                }
        return;
    }
    std::stable_sort(View3DFileNames.begin() + 1, View3DFileNames.begin() + 1 + n, LessIgnoringCase);
}

bool ReadRangeEditText(const std::string& text, double& value)
{
    if (text.empty() || text == "-") return true;
    return TryTextToFloat(text, DecimalSeparator, value);
}

