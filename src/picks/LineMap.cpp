/*
 * Builds a map of profile lines from the headers of the listed data files and keeps track of which
 * lines are chosen. FillLineMapInputList lists the files, RebuildLineMap turns them into lines and
 * an extent, clicks or list checks move names into the output list, and LineMapHandOverChoice
 * passes that list on. Line k of LineMapLines belongs to entry k of LineMapInputList, so both must
 * change together. LineState is the axis number 1 to 3, negative while the line is not chosen and
 * positive once it is; 0 means the line is not in the map plane.
 */
#include "picks/LineMap.h"
#include "base/ProjectDirectory.h"

#include "base/FileNames.h"
#include "base/Geometry.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "headers/TraceHeaderTable.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

void resetLineMapState()
{
    LineMapMode = 0;
    LineMapExtent = {};
    LineMapFullExtent = {};
    // Scale 0 means that no scale is set yet; LineMapPixelX and LineMapPixelY test for it before
    // dividing.
    LineMapScaleX = LineMapScaleY = 0.0;
    MapMarginTop = MapMarginRight = MapMarginLeft = MapMarginBottom = 0;
    LineMapPlotWidth = LineMapPlotHeight = 0;
    LineMapDirection1 = "X";
    LineMapDirection2 = "Y";
    LineMapLines.clear();
    LineMapListDirectory.clear();
    LineMapInputList.clear();
    LineMapOutputList.clear();
    ChosenLineCount = 0;
    MaxChosenLines = 2;
    CurrentLineCount = 1;
    ZeroCoordinatesFound = false;
    LineMapOptions = {};
    LineMapPickSet = {};
    LineMapProjectedPicks = &MainPicks;
    LineMapXYDataFile.clear();
    LineMapReadout[0] = "xc:";
    LineMapReadout[1] = "yc:";
    LineMapHandOver = {};
}

// ---- Names ---------------------------------------------------------------------------------------

namespace {

// Counts from the end, with 1 as the last character, and gives '\0' for a shorter name, which
// equals no letter in the comparisons.
char upperAt(const std::string& s, std::size_t fromEnd)
{
    if (s.size() < fromEnd) return '\0';
    const char c = s[s.size() - fromEnd];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char firstUpper(const std::string& s) { return s.empty() ? '\0' : upperAt(s, s.size()); }

// Looks at the first letter of a three-letter extension: "LINE1.DAT" gives 'D', "LINE1.01T" gives
// '0'.
bool rawDataName(const std::string& name) { return upperAt(name, 3) == 'D'; }

// The start and end of a header's line along an axis letter.
void axisRange(char axis, double& start, double& end)
{
    if (axis == 'X') start = XStart, end = XEnd;
    else if (axis == 'Y') start = YStart, end = YEnd;
    else start = ZStart, end = ZEnd;
}

int axisState(char axis) { return axis == 'X' ? 1 : axis == 'Y' ? 2 : axis == 'Z' ? 3 : 0; }

void insertSorted(std::vector<std::string>& list, const std::string& name)
{
    // upper_bound puts a name behind its equals; a name inserted twice is kept twice.
    list.insert(std::upper_bound(list.begin(), list.end(), name), name);
}

} // namespace

// "LINE1.DAT" becomes "LINE1.PAR" and "LINE1.01T" becomes "LINE1.01R". The length test comes first
// because the substr calls would otherwise be given a length below 0.
std::string LineMapHeaderName(const std::string& name)
{
    if (name.size() < 3) return name + "R";
    if (rawDataName(name)) return name.substr(0, name.size() - 3) + "PAR";
    return name.substr(0, name.size() - 1) + "R";
}

std::string LineMapDataName(const std::string& name)
{
    if (name.size() < 3) return name;
    if (rawDataName(name)) return name.substr(0, name.size() - 3) + "DAT";
    return name.substr(0, name.size() - 1) + "T";
}

bool ReadLineMapHeader(const std::string& dataName)
{
    // Emptied first, because the result tests it: a direction left over from the previous header
    // would make a failed read look like a success.
    ProfileDirection.clear();
    const bool shown = ShowParameterReadErrors;
    // A listed file without a usable header is an ordinary case here, so the reader's messages are
    // switched off for this one call and the caller's setting is put back.
    ShowParameterReadErrors = false;
    ParameterFilePath = LineMapHeaderName(dataName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 3, 0);
    ShowParameterReadErrors = shown;
    return !ParameterReadFailed && !ProfileDirection.empty();
}

std::string LineMapFullName(int k)
{
    // k counts from 1; an index outside the list gives an empty name.
    if (k < 1 || k > static_cast<int>(LineMapInputList.size())) return {};
    return LineMapListDirectory + LineMapInputList[static_cast<std::size_t>(k - 1)].Name;
}

// ---- The rebuild -----------------------------------------------------------------------------------

namespace {

enum class TraceBox { Unreadable, NoCoordinates, Taken };

// The bounding box of the receivers (and shots) of every trace into the header's start and end
// coordinates. The header's box stays when the data file cannot be opened (reported) and when
// every position read is (0, 0): a line without trace coordinates.
TraceBox traceHeaderBox(const std::string& dataName, bool withShots)
{
    RecordFile f;
    if (!f.openRead(dataName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during assigning datafile " + dataName);
        return TraceBox::Unreadable;
    }
    const std::int64_t records = f.size();
    const std::int64_t n = std::min<std::int64_t>(NumberOfTraces, records);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    bool located = false;
    // One coordinate other than 0 is enough to make the line located, and positions at (0, 0)
    // still widen the box: (0, 0) and (5, 2) give x 0 to 5 and y 0 to 2.
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        located = located || x != 0.0 || y != 0.0;
    };
    for (std::int64_t j = 0; j < n; ++j) {
        ReadTraceRecord(f, TraceSamples, 0);
        take(CurrentTraceHeader.ReceiverX, CurrentTraceHeader.ReceiverY);
        if (withShots) take(CurrentTraceHeader.ShotX, CurrentTraceHeader.ShotY);
    }
    f.close();
    ClearIOResult();
    // Also the way out for a file without traces, so the 1e300 start values never reach the
    // header's coordinates.
    if (!located) return TraceBox::NoCoordinates;
    XStart = x0, XEnd = x1, YStart = y0, YEnd = y1;
    return TraceBox::Taken;
}

void grow(double& lo, double& hi, double a, double b)
{
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
}

} // namespace

// Makes bounds that can be divided by. Placeholders of 1e20 that nothing replaced become 0, and
// the negated comparisons catch NaN as well. Equal ends are moved apart by 1 each: 5 to 5 becomes
// 4 to 6, and bounds that were never filled become -1 to 1.
LineMapBounds DrawableLineMapBounds(LineMapBounds b)
{
    if (!(b.XMin < 9.9e19)) b.XMin = 0.0;
    if (!(b.YMin < 9.9e19)) b.YMin = 0.0;
    if (!(b.XMax > -9.9e19)) b.XMax = 0.0;
    if (!(b.YMax > -9.9e19)) b.YMax = 0.0;
    if (b.XMax == b.XMin) b.XMin -= 1.0, b.XMax += 1.0;
    if (b.YMax == b.YMin) b.YMin -= 1.0, b.YMax += 1.0;
    return b;
}

LineMapBounds PickPositionBounds(const PickSet& picks)
{
    // Without picks these inverted limits are returned as they are; DrawableLineMapBounds turns
    // them into a range.
    LineMapBounds b{1e20, 1e20, -1e20, -1e20};
    for (const PickRecord& p : picks.Records) {
        b.XMin = std::min({b.XMin, p.ShotX, p.ReceiverX}), b.XMax = std::max({b.XMax, p.ShotX, p.ReceiverX});
        b.YMin = std::min({b.YMin, p.ShotY, p.ReceiverY}), b.YMax = std::max({b.YMax, p.ShotY, p.ReceiverY});
    }
    return b;
}

// Stretches the axis that has too few units per pixel, moving only its upper end. An extent of 10
// by 10 on 200 by 100 pixels has ratios 1 and 2, so x grows to 20 and both axes have 0.1 units per
// pixel. An extent or plot without height is left unchanged.
void MakeLineMapDistortionFree(int plotWidth, int plotHeight)
{
    LineMapExtentType& e = LineMapExtent;
    const double rData = e.YMax - e.YMin > 0.0 ? (e.XMax - e.XMin) / (e.YMax - e.YMin) : 0.0;
    const double rPix = plotHeight > 0 ? double(plotWidth) / double(plotHeight) : 0.0;
    if (rData > 0.0 && rData < rPix)
        e.XMax = e.XMin + (rPix / rData) * (e.XMax - e.XMin);
    else if (rData > rPix && rPix > 0.0)
        e.YMax = e.YMin + (rData / rPix) * (e.YMax - e.YMin);
}

// Reads each listed header into the global header state and derives one map line from it, so
// afterwards those globals hold the values of the last header read. False means that no line was
// left; LineMapExtent then still holds its inverted start values, while LineMapFullExtent keeps
// the previous map.
bool RebuildLineMap(bool resetProfileNumber, bool onlyPlaneNormal, const std::string& direction1,
                    const std::string& direction2, float planeNormal, int plotWidth, int plotHeight)
{
    if (resetProfileNumber) {
        ChosenLineCount = 0;
        LineMapOutputList.clear();
    }
    LineMapExtentType& e = LineMapExtent;
    const char d1 = firstUpper(direction1), d2 = firstUpper(direction2);
    // These two modes read no headers: they go back to the extent saved by an earlier rebuild and
    // leave the map without lines.
    if (LineMapMode == 4 || LineMapMode == 6) {
        e.XMin = LineMapFullExtent.XMin, e.YMin = LineMapFullExtent.YMin;
        e.XMax = LineMapFullExtent.XMax, e.YMax = LineMapFullExtent.YMax;
        LineMapLines.clear();
    } else {
        e.XMin = e.YMin = 1e20;
        e.XMax = e.YMax = -1e20;
        LineMapLines.clear();
        // In these modes an unreadable or foreign file stays listed with a line of state 0; in the
        // others its entry is erased from the input list.
        const bool keepAll = LineMapMode == 3 || LineMapMode == 7;
        std::size_t k = 0;
        // k moves on only when an entry is kept. After an erase the next entry has moved to k, and
        // advancing would skip it and break the pairing of lines and entries.
        while (k < LineMapInputList.size() && LineMapLines.size() < static_cast<std::size_t>(LineMapCapacity)) {
            std::string& entry = LineMapInputList[k].Name;
            if (LineMapMode == 3) {
                LineMapListDirectory = ExtractDirectory(entry, true);
                entry = ExtractUpperFileName(entry);
            }
            LineMapLine line;
            const std::string data = LineMapDataName(LineMapListDirectory + entry);
            // The header read and the trace coordinates read are one commit's pair.
            std::optional<PairReadScope> pair;
            if (LineMapOptions.UseTraceHeaderCoordinates) pair.emplace(data);
            if ((!pair || PairReadTaken(*pair)) && ReadLineMapHeader(data)) {
                if (pair) pair->betweenHeaderAndData();
                // Has to run between the header read and axisRange: it replaces the header's start
                // and end coordinates by the box of the traces, and axisRange takes them from
                // there.
                if (LineMapOptions.UseTraceHeaderCoordinates)
                    line.NoTraceCoordinates = traceHeaderBox(data, LineMapOptions.ShowShotPositions || LineMapMode == 5) ==
                                              TraceBox::NoCoordinates;
                const char dir = firstUpper(ProfileDirection), fixed = firstUpper(ProfileConstantAxis);
                // Each map direction must be the line's running or constant axis. On an X-Y map a
                // line along X at constant Y belongs; one along X at constant Z does not.
                auto belongs = [&](char a) { return a != '\0' && (dir == a || fixed == a); };
                bool inPlane = belongs(d1) && belongs(d2);
                if (inPlane && onlyPlaneNormal) {
                    // The coordinate on the axis that the map does not show: on an X-Y map with
                    // planeNormal 5, lines with ZStart from 4.99 to 5.01 stay.
                    const double constant = (d1 == 'X' && d2 == 'Y') ? ZStart : (d1 == 'X' && d2 == 'Z') ? YStart : XStart;
                    inPlane = std::fabs(constant - planeNormal) <= 0.01;
                }
                if (inPlane) {
                    double hs = 0, he = 0, vs = 0, ve = 0;
                    axisRange(d1, hs, he);
                    axisRange(d2, vs, ve);
                    grow(e.XMin, e.XMax, hs, he);
                    grow(e.YMin, e.YMax, vs, ve);
                    line.HStart = float(hs), line.HEnd = float(he), line.VStart = float(vs), line.VEnd = float(ve);
                    // Lines enter as not chosen, hence the minus: a line along Y on an X-Y map
                    // gets -2. The loop at the end turns the sign for lines already in the output
                    // list.
                    if (dir == d1) line.LineState = -axisState(d1);
                    if (dir == d2) line.LineState = -axisState(d2);
                }
            }
            if (line.LineState == 0 && !keepAll) {
                LineMapInputList.erase(LineMapInputList.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            LineMapLines.push_back(line);
            ++k;
        }
        // Entries beyond the capacity stay listed but are not in the table.
        if (LineMapLines.empty()) return false;
        // Comes before the margin, since 5 percent of an extent without width would be nothing. 0
        // to 100 becomes -5 to 105.
        const LineMapBounds b = DrawableLineMapBounds({e.XMin, e.YMin, e.XMax, e.YMax});
        e.XMin = b.XMin, e.YMin = b.YMin, e.XMax = b.XMax, e.YMax = b.YMax;
        const double wx = 0.05 * std::fabs(e.XMax - e.XMin), wy = 0.05 * std::fabs(e.YMax - e.YMin);
        e.XMin -= wx, e.XMax += wx, e.YMin -= wy, e.YMax += wy;
        // Saved before the distortion-free stretch, so modes 4 and 6 restore the plain extent and
        // the stretch is worked out anew for the current plot size.
        LineMapFullExtent = {e.XMin, e.YMin, e.XMax, e.YMax};
    }
    if (LineMapOptions.DistortionFree) MakeLineMapDistortionFree(plotWidth, plotHeight);
    // The output list outlives a rebuild and is what counts; sign and check mark are derived from
    // it again by comparing full names.
    for (std::size_t k = 0; k < LineMapLines.size(); ++k) {
        const std::string full = LineMapFullName(static_cast<int>(k) + 1);
        const bool chosen = std::any_of(LineMapOutputList.begin(), LineMapOutputList.end(),
                                        [&](const std::string& o) { return SameTextAscii(o, full); });
        if (chosen) {
            LineMapLines[k].LineState = std::abs(LineMapLines[k].LineState);
            LineMapInputList[k].Checked = true;
        }
    }
    return true;
}

// ---- Pixels and the read-out ---------------------------------------------------------------------

namespace {

// Limits the value before the cast, because converting a double outside the int range is
// undefined. The negated test sends NaN to the lower limit.
int roundPixel(double v)
{
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

int LineMapPixelX(double x)
{
    if (LineMapScaleX == 0.0) return MapMarginLeft;
    return MapMarginLeft + roundPixel((x - LineMapExtent.XMin) / LineMapScaleX);
}

// Pixel rows run downwards, so the value is taken off the lower plot edge. With top margin 20,
// plot height 100, YMin 0 and scale 0.5, y = 10 lies at 120 - 20 = 100.
int LineMapPixelY(double y)
{
    if (LineMapScaleY == 0.0) return MapMarginTop + LineMapPlotHeight;
    return MapMarginTop + LineMapPlotHeight - roundPixel((y - LineMapExtent.YMin) / LineMapScaleY);
}

double LineMapX(int px) { return (px - MapMarginLeft) * LineMapScaleX + LineMapExtent.XMin; }
// Measures from the upper edge, so it undoes LineMapPixelY only while YMax equals YMin + plot
// height times scale. In the example there YMax is 50, and pixel 100 gives 50 - 80 * 0.5 = 10.
double LineMapY(int py) { return LineMapExtent.YMax - (py - MapMarginTop) * LineMapScaleY; }

// Fewer decimals for larger values: 1234.567 reads "1234.57", 12.3 reads "12.300", and 10 itself
// still gets five decimals.
std::string LineMapReadoutValue(double v)
{
    char text[64];
    const double a = std::fabs(v);
    std::snprintf(text, sizeof text, "%.*f", a > 1000 ? 2 : a > 10 ? 3 : 5, v);
    return text;
}

void ShowLineMapPosition(int px, int py, double& mapY, double& mapX)
{
    mapX = LineMapX(px);
    mapY = LineMapY(py);
    LineMapReadout[0] = "xc: " + LineMapReadoutValue(mapX);
    LineMapReadout[1] = "yc: " + LineMapReadoutValue(mapY);
}

// ---- Choosing ------------------------------------------------------------------------------------

namespace {

// Whether name matches a file mask of "*" and "?" (letters compared whatever their case).
bool matchesMask(const char* name, const char* mask)
{
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (*mask == '\0') return *name == '\0';
    // A star may stand for nothing or for more characters, so the rest of the mask is tried at
    // each position up to and including the end of the name.
    if (*mask == '*') {
        for (const char* n = name;; ++n) {
            if (matchesMask(n, mask + 1)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*mask != '?' && up(*mask) != up(*name)) return false;
    return matchesMask(name + 1, mask + 1);
}

} // namespace

// Any text but "rawdata" selects the processed data. Only the input list is refilled;
// RebuildLineMap has to follow before a line is chosen, as LineMapLines still belongs to the old
// entries.
void FillLineMapInputList(const std::string& filePathText, const std::string& filter)
{
    const bool raw = filePathText == "rawdata";
    const std::string sub = raw ? "rohdata" : "procdata";
    // After a profile was loaded from a project's data folder, the project is the folder above.
    LineMapListDirectory = ProjectPath(sub);
    LineMapInputList.clear();
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code forms throw nothing: a missing or unreadable folder simply ends the loop,
    // with the names found so far.
    for (std::filesystem::directory_iterator it(LineMapListDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || (name.back() != 'T' && name.back() != 't')) continue;
        if (!matchesMask(name.c_str(), filter.c_str())) continue;
        if (!IsDataFileForSubdir(name, raw ? "\\rohdata\\" : "\\procdata\\")) continue;
        names.push_back(name);
    }
    // Directory order is unspecified; sorting gives the entries the same numbers each time.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) LineMapInputList.push_back({n, false});
}

// Ranks lines by closeness to a click; without trace coordinates the value is no true distance. It
// multiplies the detour over the point, d1 + d2 - L, by the distance m to the line's midpoint, so
// it is 0 on the line. For a line from (0, 0) to (8, 0) and a click at (4, 3), d1 = d2 = 5, the
// detour is 2, m is 3 and the result is 6.
double LineClickDistance(int k, double x, double y)
{
    const LineMapLine& l = LineMapLines[static_cast<std::size_t>(k - 1)];
    const double ha = l.HStart, va = l.VStart, hb = l.HEnd, vb = l.VEnd;
    const double L = std::hypot(hb - ha, vb - va);
    if (LineMapOptions.UseTraceHeaderCoordinates) return HalfPointLineDistance(ha, hb, va, vb, x, y);
    // ChooseLineAtPoint starts its search at 1e20 and takes only smaller values, so a line without
    // length is never picked this way.
    if (L == 0.0) return 1e20;
    const double d1 = std::hypot(x - ha, y - va), d2 = std::hypot(x - hb, y - vb);
    // Rounding can push the sum slightly below 0 for a click at the midpoint; max keeps the root
    // real.
    const double m = std::sqrt(std::max(0.0, 2.0 * (d1 * d1 + d2 * d2) - L * L)) / 2.0;
    return std::fabs(d1 + d2 - L) * m;
}

// Counts line k itself, so 1 means that it lies alone. Ends are compared exactly and in order; the
// same line run the other way is not counted.
int CoincidentLineCount(int k)
{
    const LineMapLine& b = LineMapLines[static_cast<std::size_t>(k - 1)];
    return static_cast<int>(std::count_if(LineMapLines.begin(), LineMapLines.end(), [&](const LineMapLine& l) {
        return l.HStart == b.HStart && l.VStart == b.VStart && l.HEnd == b.HEnd && l.VEnd == b.VEnd;
    }));
}

namespace {

// ChosenLineCount follows the list size, so each change to the output list has to be followed by
// this call.
void setOutputCount() { ChosenLineCount = static_cast<int>(LineMapOutputList.size()); }

void removeFromOutput(const std::string& full)
{
    LineMapOutputList.erase(std::remove(LineMapOutputList.begin(), LineMapOutputList.end(), full),
                            LineMapOutputList.end());
    setOutputCount();
}

} // namespace

// Takes the nearest line whose state fits: -a when choosing, a when removing, with a from the
// direction letter; among equals the first wins. A full selection returns without a change as soon
// as a candidate turns up. When several lines coincide, nothing is changed either: their numbers
// are returned, up to 500, for the caller to decide.
LineChoiceResult ChooseLineAtPoint(int maxCount, double y, double x)
{
    LineChoiceResult result;
    const bool setMode = !LineMapOptions.RemoveMode;
    const int a = axisState(LineMapOptions.DirectionLetter);
    double best = 1e20;
    int bestLine = 0;
    for (int k = 1; k <= static_cast<int>(LineMapLines.size()); ++k) {
        const int state = LineMapLines[static_cast<std::size_t>(k - 1)].LineState;
        const double d = LineClickDistance(k, x, y);
        if (!(d < best) || state != (setMode ? -a : a) || a == 0) continue;
        best = d;
        bestLine = k;
        if (ChosenLineCount > maxCount) {
            ChosenLineCount = maxCount;
            return result;
        }
        if (ChosenLineCount >= maxCount && setMode) return result;
        if (ChosenLineCount < 0) ChosenLineCount = 0;
    }
    if (bestLine == 0) return result;
    const int n = CoincidentLineCount(bestLine);
    if (n >= 2) {
        const LineMapLine& b = LineMapLines[static_cast<std::size_t>(bestLine - 1)];
        for (int k = 1; k <= static_cast<int>(LineMapLines.size()) && result.Coincident.size() < 500; ++k) {
            const LineMapLine& l = LineMapLines[static_cast<std::size_t>(k - 1)];
            if (l.HStart == b.HStart && l.VStart == b.VStart && l.HEnd == b.HEnd && l.VEnd == b.VEnd)
                result.Coincident.push_back(k);
        }
        return result;
    }
    LineMapLine& line = LineMapLines[static_cast<std::size_t>(bestLine - 1)];
    const std::string full = LineMapFullName(bestLine);
    LineMapListEntry& entry = LineMapInputList[static_cast<std::size_t>(bestLine - 1)];
    if (setMode && ChosenLineCount < maxCount) {
        insertSorted(LineMapOutputList, full);
        setOutputCount();
        line.LineState = a;
        entry.Checked = true;
    } else if (!setMode && maxCount >= ChosenLineCount) {
        removeFromOutput(full);
        line.LineState = -a;
        entry.Checked = false;
    }
    result.Changed = true;
    return result;
}

// Returns the check state the list has to show, which may differ from the click. In remove mode
// checking an entry is refused, and in set mode unchecking is refused; only the click that fits
// the mode touches the output list. Here i counts from 0, while LineMapFullName counts from 1.
bool LineMapInputCheck(int i, bool nowChecked)
{
    if (i < 0 || i >= static_cast<int>(LineMapInputList.size())) return false;
    LineMapListEntry& entry = LineMapInputList[static_cast<std::size_t>(i)];
    const bool setMode = !LineMapOptions.RemoveMode;
    // Entries beyond the map's capacity have no line; they can still be listed for output, without
    // a state to turn.
    LineMapLine* line = i < static_cast<int>(LineMapLines.size()) ? &LineMapLines[static_cast<std::size_t>(i)] : nullptr;
    const std::string full = LineMapFullName(i + 1);
    if (nowChecked && setMode) {
        entry.Checked = true;
        if (ChosenLineCount < MaxChosenLines) {
            insertSorted(LineMapOutputList, full);
            setOutputCount();
            if (line) line->LineState = -line->LineState;
        }
    } else if (nowChecked) {
        entry.Checked = false;
    } else if (setMode) {
        entry.Checked = true;
    } else {
        removeFromOutput(full);
        entry.Checked = false;
        if (line) line->LineState = -line->LineState;
    }
    return entry.Checked;
}

void LineMapOutputDelete(int i)
{
    if (i < 0 || i >= static_cast<int>(LineMapOutputList.size())) return;
    // A copy, because the element is erased below. The entries are searched by name, since the
    // output list is sorted and its positions are not those of the input list.
    const std::string name = LineMapOutputList[static_cast<std::size_t>(i)];
    for (int k = 1; k <= static_cast<int>(LineMapInputList.size()); ++k) {
        if (!SameTextAscii(LineMapFullName(k), name)) continue;
        LineMapInputList[static_cast<std::size_t>(k - 1)].Checked = false;
        if (k <= static_cast<int>(LineMapLines.size())) {
            int& state = LineMapLines[static_cast<std::size_t>(k - 1)].LineState;
            state = -state;
        }
    }
    LineMapOutputList.erase(LineMapOutputList.begin() + i);
    setOutputCount();
}

// Mode 1 fills slots 1 to 4 and ignores further names; LoadedFileCount stays 2 even for one name,
// and SecondFileShown tells whether the second exists. Mode 2 passes the whole list, but with an
// empty choice only the count becomes 0 and Files3D keeps its old names. Other modes hand over
// nothing.
void LineMapHandOverChoice()
{
    LineMapHandOverType& h = LineMapHandOver;
    const std::vector<std::string>& out = LineMapOutputList;
    if (LineMapMode == 1) {
        for (std::string& s : h.SlotNames) s.clear();
        h.LoadedFileCount = 2;
        if (!out.empty()) h.SlotNames[1] = out[0];
        if (out.size() < 2) {
            h.SecondFileShown = false;
        } else {
            h.SlotNames[2] = out[1];
            h.SecondFileShown = true;
            if (out.size() > 2) h.SlotNames[3] = out[2], h.LoadedFileCount = 3;
            if (out.size() > 3) h.SlotNames[4] = out[3], h.LoadedFileCount = 4;
        }
        h.HandedOver = true;
    } else if (LineMapMode == 2) {
        h.FileCount3D = static_cast<int>(out.size());
        if (h.FileCount3D > 0) h.Files3D = out;
        h.HandedOver = true;
    }
}

// ---- Zoom and the trace-header table ---------------------------------------------------------------

bool LineMapZoomSize(int scrollWidth, int scrollHeight, int imageWidth, int imageHeight, int dx, int dy, int& w,
                     int& h)
{
    if (dx <= 0 || dy <= 0) return false;
    // Enlarges the image so that a marked box dx wide fills the window: window 404, image 1000 and
    // box 200 give 400 * 1000 / 200 = 2000.
    const double W = std::nearbyint(double(scrollWidth - 4) * double(imageWidth) / double(dx));
    const double H = std::nearbyint(double(scrollHeight - 4) * double(imageHeight) / double(dy));
    const double limit = MaxBitmapPixels > 0 ? double(MaxBitmapPixels) : std::numeric_limits<double>::max();
    const double cap = double(std::numeric_limits<int>::max());
    if (W * H > limit) {
        // Dividing both sides by the root of the excess keeps their ratio. 4000 by 4000 with a
        // limit of 4000000 gives f = 2 and 2000 by 2000; trunc keeps the product from rising above
        // the limit.
        const double f = std::sqrt(W * H / limit);
        w = static_cast<int>(std::min(cap, std::trunc(W / f)));
        h = static_cast<int>(std::min(cap, std::trunc(H / f)));
        return true;
    }
    w = static_cast<int>(std::min(cap, W));
    h = static_cast<int>(std::min(cap, H));
    return false;
}

// Rows count from 1, so 0 means that the table is empty or no distance could be compared. Of
// equally near rows the first is returned.
int NearestReceiverRow(const TraceHeaderTable& table, double x, double y)
{
    int best = 0;
    double bestD = std::numeric_limits<double>::infinity();
    for (int r = 1; r <= table.rows(); ++r) {
        const double d = std::hypot(table.value(r, TableReceiverXColumn) - x, table.value(r, TableReceiverYColumn) - y);
        if (d < bestD) bestD = d, best = r;
    }
    return best;
}

// Fills the rows between s and e linearly, in either direction; row e is not written. With 10 in
// row 2 and 30 in row 6, row 3 gets 10 + 20 * 1 / 4 = 15. The early return for s == e also keeps
// the division from meeting 0.
void InterpolateTableRows(TraceHeaderTable& table, int s, int e)
{
    if (s == e || s < 1 || e < 1 || s > table.rows() || e > table.rows()) return;
    const int step = e > s ? 1 : -1;
    for (int h = s; h != e; h += step)
        for (int c = 1; c < table.columns(); ++c) {
            if (!table.holds(h, c) || !table.holds(s, c) || !table.holds(e, c)) continue;
            const double vs = table.value(s, c), ve = table.value(e, c);
            const double v = vs + (ve - vs) * double(h - s) / double(e - s);
            char text[40];
            std::snprintf(text, sizeof text, "%.12g", v);
            table.setText(h, c, text);
        }
}
