/*
 * Brings a topography, given as x/z points, into the shot, receiver and distance fields of trace
 * headers. ApplyTopographyFile reads and sorts the points, looks up an elevation for the position
 * of the trace and, on request, converts between distance along the surface and horizontal
 * position. Those conversions walk a polyline outward from x = 0, which is why the points are
 * first split there into two sides. The profile range in global state is updated last, after the
 * trace headers have been written.
 */
#include "headers/Topography.h"

#include "state/HeaderFile.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/PositionFiles.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t TopographyCapacity = 65000;

double segment(const TopographyPoint& a, const TopographyPoint& b) { return std::hypot(b.x - a.x, b.z - a.z); }

} // namespace

bool ReadTopographyFile(const std::string& fileName, std::vector<TopographyPoint>& points)
{
    points.clear();
    std::vector<std::string> lines;
    if (!ReadTextFileLines(fileName, lines)) return false;
    // Kept across lines: a line with a readable x but no readable second value takes the elevation
    // of the line before it in the file, or 0 at the start.
    double z = 0.0;
    for (const std::string& line : lines) {
        if (points.size() >= TopographyCapacity) break;
        int position = 1;
        std::string word;
        ReadNextWord(line, position, word);
        double x = 0.0;
        // Lines that do not begin with a number, such as titles or blank lines, are skipped
        // without an error.
        if (!TryTextToFloat(word, '.', x)) continue;
        ReadNextWord(line, position, word);
        double v = 0.0;
        if (TryTextToFloat(word, '.', v)) z = v;
        points.push_back({x, z});
    }
    // Stable, so points with equal x stay in file order; TopographyElevationAt relies on that
    // order at a vertical step.
    std::stable_sort(points.begin(), points.end(),
                     [](const TopographyPoint& a, const TopographyPoint& b) { return a.x < b.x; });
    return true;
}

// `points` must be sorted by x and not empty, as the last return steps back from an iterator.
// Outside the points the elevation of the nearest end holds.
double TopographyElevationAt(const std::vector<TopographyPoint>& points, double x)
{
    // upper: the first point with x >= x0; lower: the last point with x <= x0.
    const auto up = std::lower_bound(points.begin(), points.end(), x,
                                     [](const TopographyPoint& p, double v) { return p.x < v; });
    const auto above = std::upper_bound(points.begin(), points.end(), x,
                                        [](double v, const TopographyPoint& p) { return v < p.x; });
    const bool hasUpper = up != points.end();
    const bool hasLower = above != points.begin();
    if (hasLower && hasUpper) {
        const TopographyPoint& l = *(above - 1);
        const TopographyPoint& u = *up;
        // Points 0/10 and 10/20 give 14 at x = 4. If x meets a point exactly, both neighbours have
        // the same x and the last such point in file order supplies the elevation.
        if (u.x > l.x) return l.z + (x - l.x) * (u.z - l.z) / (u.x - l.x);
        return l.z;
    }
    if (hasUpper) return up->z;
    return (above - 1)->z;
}

bool SplitTopographyAtZero(const std::vector<TopographyPoint>& points, std::vector<TopographyPoint>& positive,
                           std::vector<TopographyPoint>& negative)
{
    positive.clear();
    negative.clear();
    bool zero = false;
    for (TopographyPoint p : points) {
        // Snapped to exactly 0 so that the point passes both tests below and becomes the start of
        // either side.
        if (std::fabs(p.x) <= 1e-20) p.x = 0.0, zero = true;
        if (p.x >= 0.0 && positive.size() < TopographyCapacity) positive.push_back(p);
        if (p.x <= 0.0 && negative.size() < TopographyCapacity) negative.push_back(p);
    }
    // Turned round so that this side also runs outward from zero: -5, 0, 5 yields 0, 5 and 0, -5.
    std::reverse(negative.begin(), negative.end());
    return zero;
}

// `side` must start at x = 0 and run outward. `x` comes in as a signed distance along the surface
// and leaves as a horizontal position; an empty side changes nothing.
void AlongSurfaceToHorizontal(const std::vector<TopographyPoint>& side, bool negativeSide, double& x, double& z)
{
    if (side.empty()) return;
    const double s = std::fabs(x);
    double acc = 0.0, prev = 0.0;
    std::size_t i = 0;
    // Afterwards `acc` is the surface length up to point i and `prev` the length up to the point
    // before it.
    while (s > acc && i + 1 < side.size()) {
        prev = acc;
        acc += segment(side[i], side[i + 1]);
        ++i;
    }
    if (s > acc) {
        // Past the last point the surface is taken to go on level at that point's elevation.
        x = negativeSide ? side[i].x - (s - acc) : side[i].x + (s - acc);
        z = side[i].z;
    } else if (s == acc) {
        x = side[i].x, z = side[i].z;
    } else {
        // The share to go back from point i: on the piece from 0/0 to 3/4, of length 5, s = 2.5
        // gives 0.5 and so x = 1.5, z = 2.
        const double f = (acc - s) / (acc - prev);
        x = side[i].x + (side[i - 1].x - side[i].x) * f;
        z = side[i].z + (side[i - 1].z - side[i].z) * f;
    }
}

// The inverse walk, steered by horizontal position, with lengths that carry the sign of the side.
// On the piece from 0/0 to 3/4, d = 1.5 becomes 5 - 5 * 1.5 / 3 = 2.5.
void HorizontalToAlongSurface(const std::vector<TopographyPoint>& side, bool negativeSide, double& d)
{
    if (side.empty()) return;
    const double a = std::fabs(d);
    const double sign = negativeSide ? -1.0 : 1.0;
    double acc = 0.0, prev = 0.0;
    std::size_t i = 0;
    while (a > std::fabs(side[i].x) && i + 1 < side.size()) {
        prev = acc;
        acc += sign * segment(side[i], side[i + 1]);
        ++i;
    }
    const double xi = std::fabs(side[i].x);
    if (a > xi)
        d = acc + sign * (a - xi);
    else if (i > 0 && side[i].x != side[i - 1].x)
        d = acc + (prev - acc) * (xi - a) / (xi - std::fabs(side[i - 1].x));
    else
        d = acc;
}

void ApplyTopographyFile(bool& errorFlag, const std::string& dataFile, const std::string& topographyFile,
                         bool updateShot, bool updateReceiver, bool useTraceX, bool applyXZ, bool alongTopography)
{
    LoadPositionFileHeader(dataFile);
    errorFlag = false;
    std::vector<TopographyPoint> points;
    if (!ReadTopographyFile(topographyFile, points)) {
        ShowErrorAbort("error during opening topography file " + topographyFile);
        errorFlag = true;
        return;
    }
    // TopographyElevationAt cannot work on an empty list, so the run ends before any header is
    // rewritten.
    if (points.empty()) {
        ShowErrorAbort("no topography points found within " + topographyFile + " - trace headers not changed");
        errorFlag = true;
        return;
    }
    std::vector<TopographyPoint> positive, negative;
    if ((applyXZ || alongTopography) && !SplitTopographyAtZero(points, positive, negative)) {
        ShowErrorAbort("xz topography must have a value at x=0");
        // Without a point at zero the surface lengths have no origin; the run goes on and assigns
        // plain elevations.
        applyXZ = alongTopography = false;
    }
    const double start = ProfileStartPosition, end = ProfileEndPosition;
    const double increment = TraceIncrement;
    bool shift = false;
    double newStart = start, newEnd = end;
    auto place = [&](std::int64_t i, double& x, double& z) {
        // The lookup position is either the header's own x or the nominal position of trace i on
        // the profile.
        const double x0 = useTraceX ? x : static_cast<double>(i - 1) * increment + start;
        double elevation = TopographyElevationAt(points, x0);
        if (applyXZ) {
            const bool negativeSide = x < 0.0;
            // Here the header's x, not x0, is the distance along the surface, and the elevation
            // looked up above is replaced by the one found on the walk.
            AlongSurfaceToHorizontal(negativeSide ? negative : positive, negativeSide, x, elevation);
        }
        z = elevation;
    };
    const bool written = RewriteTraceHeaders(dataFile, [&](std::int64_t i, TraceHeader& h) {
        double x = 0, z = 0;
        if (updateShot) {
            x = h.ShotX, z = h.ShotZ;
            place(i, x, z);
            h.ShotX = x, h.ShotZ = z;
        }
        if (updateReceiver) {
            x = h.ReceiverX, z = h.ReceiverZ;
            place(i, x, z);
            h.ReceiverX = x, h.ReceiverZ = z;
        }
        // The midpoint is renewed only when both ends were updated.
        if (updateShot && updateReceiver) h.CMPX = (h.ShotX + h.ReceiverX) / 2.0;
        if (alongTopography && !applyXZ) {
            double d = h.Distance;
            const bool negativeSide = d < 0.0;
            HorizontalToAlongSurface(negativeSide ? negative : positive, negativeSide, d);
            h.Distance = d;
        }
        // Tested after the receiver update, so a converted x counts. A first receiver at -5 on a
        // profile from 0 to 100 moves the range to -5..95, keeping its length.
        if (i == 1 && h.ReceiverX < 0.0 && !alongTopography) {
            shift = true;
            newStart = h.ReceiverX;
            newEnd = h.ReceiverX - start + end;
        }
    });
    if (!written) {
        errorFlag = true;
        return;
    }
    // The profile then starts at the first receiver; the header follows the data file.
    if (shift) {
        SetProfileDirectionRange(newStart, newEnd);
        StepResultParameterFilePath = ParameterFilePath;
        if (!WriteParameterFile(false)) errorFlag = true;
    }
    // Without a shift these are the values saved before the rewrite.
    ProfileStartPosition = newStart;
    ProfileEndPosition = newEnd;
}
