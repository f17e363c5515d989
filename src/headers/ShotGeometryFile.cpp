/*
 * Reads shot geometry lines and writes them into trace headers by one of two routes, both through
 * ParseShotGeometryLine, which takes missing shot positions from the line before.
 * AssignShotGeometryFile goes by the trace number in the line, collects the lines in a
 * GpsAnchorTable and passes that to WriteGpsAnchorTable. AssignShotGeometryByDistance keeps the
 * lines as a table over distance and interpolates in it at the trace's profile position. Both load
 * the data file's header before they read the trace count from global state, parse their lines
 * before any header is rewritten, and leave Failed true on an early return.
 */
#include "headers/ShotGeometryFile.h"

#include "base/SharedState.h"
#include "headers/HeaderMethodRun.h"
#include "headers/PositionFiles.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// `previous` and `line` must be different objects, because the result is reset before the missing
// values are taken from `previous`. For "5 2.0 100" the shot y is inherited, receiver x becomes
// 100 and receiver y becomes the inherited shot y.
bool ParseShotGeometryLine(const std::string& text, const ShotGeometryLine& previous, ShotGeometryLine& line)
{
    line = ShotGeometryLine{};
    double v[8] = {};
    int n = 0;
    std::size_t i = 0;
    while (n < 8) {
        // Any character of code 32 or below ends a value.
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
        if (i >= text.size()) break;
        const std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
        // The length is tested first, so a run of more than 64 characters is refused without being
        // converted. Text after the eighth value is not looked at and cannot make the line fail.
        if (i - start > 64 || !PositionNumber(text.substr(start, i - start), v[n])) return false;
        ++n;
    }
    line.values = n;
    if (n == 0) return true;
    if (n < 2) return false;
    line.trace = v[0];
    line.distance = v[1];
    line.shotX = n > 2 ? v[2] : previous.shotX;
    line.shotY = n > 3 ? v[3] : previous.shotY;
    line.receiverX = n > 4 ? v[4] : line.shotX;
    line.receiverY = n > 5 ? v[5] : line.shotY;
    // Elevations count only as a pair: of seven values the seventh is parsed and dropped, and both
    // elevations stay 0. Callers test `values == 8` to tell a real 0 from a missing one.
    if (n == 8) line.shotZ = v[6], line.receiverZ = v[7];
    return true;
}

std::string ScientificText23(double value)
{
    // "d.ddddddddddddddE+xx" in C notation whatever the locale, the exponent widened to four digits.
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 14);
    std::string s(text, r.ptr);
    const std::size_t e = s.find('e');
    if (e == std::string::npos) return (std::signbit(value) ? "-" : " ") + s; // inf, nan
    // atoi takes the sign and the leading zeros, so "e-07" gives -7 and is written as "E-0007".
    int exponent = std::atoi(s.c_str() + e + 1);
    char tail[24];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    // Minus zero gets the blank as well, so zero has a single spelling.
    return (std::signbit(value) && value != 0.0 ? "-" : " ") + s.substr(0, e) + tail;
}

std::string ShotGeometryLineText(int trace, const std::array<double, 7>& values)
{
    std::string line = std::to_string(trace);
    for (double v : values) line += " " + ScientificText23(v);
    return line;
}

// Both vectors are addressed from 1 and need at least Count + 1 entries.
bool InterpolateMarkedValues(std::vector<int>& Marks, std::vector<double>& Values, int Count)
{
    // Collected before `fill` sets any mark, so a filled entry never serves as a support point for
    // another.
    std::vector<int> given;
    for (int i = 1; i <= Count; ++i)
        if (Marks[static_cast<std::size_t>(i)] != 0) given.push_back(i);
    if (given.empty()) {
        ShowNotice("no marked values found - nothing interpolated");
        return false;
    }
    auto at = [&](int i) -> double& { return Values[static_cast<std::size_t>(i)]; };
    auto fill = [&](int a, int b, int from, int to) {
        for (int j = from; j <= to; ++j) {
            // With 10 at entry 3 and 20 at entry 5, entry 4 becomes 10 + 1/2 * 10 = 15. The same
            // formula runs on outside the pair: entry 6 gets 25 and entry 2 gets 5.
            at(j) = b == a ? at(a) : at(a) + static_cast<double>(j - a) / static_cast<double>(b - a) * (at(b) - at(a));
            Marks[static_cast<std::size_t>(j)] = j;
        }
    };
    const int first = given.front(), last = given.back();
    // With a single mark both ends of the pair are that mark, which takes the `b == a` branch and
    // avoids a division by zero.
    const int second = given.size() > 1 ? given[1] : first;
    const int beforeLast = given.size() > 1 ? given[given.size() - 2] : last;
    for (std::size_t k = 0; k + 1 < given.size(); ++k) fill(given[k], given[k + 1], given[k] + 1, given[k + 1] - 1);
    // The gaps filled above leave the given entries alone, so the slopes used outside the marks
    // still come from given values.
    fill(first, second, 1, first - 1);
    fill(beforeLast, last, last + 1, Count);
    return true;
}

// --- Assignment -------------------------------------------------------------------------

namespace {

// The lines of the geometry file, with the message of the frame when it cannot be opened.
bool openGeometryFile(const std::string& name, std::vector<std::string>& lines)
{
    if (ReadTextFileLines(name, lines)) return true;
    ShowErrorOK("error during opening geometry file " + name);
    return false;
}

bool nonEmpty(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
}

// True when every distance of the first `limit` lines is 0.
bool allDistancesZero(const std::vector<std::string>& lines, std::size_t limit)
{
    std::size_t read = 0;
    ShotGeometryLine previous, line;
    for (const std::string& text : lines) {
        if (read >= limit) break;
        if (!nonEmpty(text)) continue;
        ++read;
        // A line that does not parse counts toward the limit but is not judged here; the callers
        // parse the lines again and report it.
        if (ParseShotGeometryLine(text, previous, line) && line.distance != 0.0) return false;
        previous = line;
    }
    return true;
}

double shotReceiverDistance(const ShotGeometryLine& l)
{
    // Elevations enter only if the line held both. A shot at 0/0 and a receiver at 3/4 without
    // elevations give 5.
    const double dz = l.values == 8 ? l.receiverZ - l.shotZ : 0.0;
    const double dx = l.receiverX - l.shotX, dy = l.receiverY - l.shotY;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void readingError(const std::string& name) { ShowErrorOK("error during reading from geometry file " + name); }

// The lines of the table that place a trace at 0/0 among positions far from it (judged over the
// lines alone, in trace order, as the import and the header methods judge traces), said once
// the file is written as it gives them, with the traces interpolated toward them.
void sayOriginLines(const std::string& dataFile, const std::string& geometryFile, const GpsAnchorTable& table,
                    bool interpolated)
{
    std::vector<std::int64_t> lines;
    OriginDropouts dropouts;
    for (int t = 1; t <= table.count; ++t) {
        const auto k = static_cast<std::size_t>(t);
        // A trace without a line in the file has neither x set and must not be judged as a
        // position.
        if (!GpsAnchorTable::given(table.ReceiverX[k]) && !GpsAnchorTable::given(table.ShotX[k])) continue;
        TraceHeader h{};
        h.ShotX = table.ShotX[k], h.ShotY = table.ShotY[k];
        h.ReceiverX = table.ReceiverX[k], h.ReceiverY = table.ReceiverY[k];
        dropouts.add(t, h);
        lines.push_back(t);
    }
    const std::vector<std::int64_t> origin = dropouts.traces();
    if (origin.empty()) return;
    std::string finding = geometryFile + " places " + TraceListText(origin) + " at 0/0 (shot and receiver) among "
                          "positions far from it - written as the file gives " + (origin.size() == 1 ? "it" : "them");
    if (interpolated) {
        // The traces between such a line and the lines next to it took their positions from it.
        std::vector<std::int64_t> toward;
        for (std::int64_t t : origin) {
            const auto at = std::lower_bound(lines.begin(), lines.end(), t);
            // With lines for traces 10, 20 and 30 and trace 20 at the origin, the range is 11 to
            // 29. A line without a neighbour on one side reaches to trace 1 or to the last trace.
            const std::int64_t from = at == lines.begin() ? 1 : *(at - 1) + 1;
            const std::int64_t to = at + 1 == lines.end() ? table.count : *(at + 1) - 1;
            // Two origin lines in succession share the gap between them. Taking only numbers above
            // the last one stored keeps the list rising and without repeats.
            for (std::int64_t i = from; i <= to; ++i)
                if (i != t && (toward.empty() || toward.back() < i)) toward.push_back(i);
        }
        if (!toward.empty())
            finding += ", and " + TraceListText(toward) + " interpolated toward " + (origin.size() == 1 ? "it" : "them");
    }
    ShotGeometryOriginFinding = finding;
    ShowMessageDialog(MessageKind::Warning, dataFile + ": " + finding, mbOK);
}

} // namespace

void AssignShotGeometryFile(bool& Failed, const std::string& DataFile, const std::string& GeometryFile,
                            bool WriteToFile, bool Interpolate)
{
    LoadPositionFileHeader(DataFile);
    Failed = true;
    ShotGeometryOriginFinding.clear();
    std::vector<std::string> lines;
    if (!openGeometryFile(GeometryFile, lines)) return;
    const int n = NumberOfTraces;
    // If the file gives no distance other than 0, the shot-receiver distance is stored in its
    // place. The limit matches the number of lines read below.
    const bool zero = allDistancesZero(lines, static_cast<std::size_t>(std::max(n, 0)));
    // Without writing, the table has no traces and the loop serves as a check that the lines can
    // be parsed.
    GpsAnchorTable table(WriteToFile ? n : 0);
    table.Source = GeometryFile;
    ShotGeometryLine previous, line;
    int read = 0;
    for (const std::string& text : lines) {
        if (read >= n) break;
        if (!nonEmpty(text)) continue;
        ++read;
        if (!ParseShotGeometryLine(text, previous, line)) {
            readingError(GeometryFile);
            return;
        }
        // Set before the range test, so a line for a trace outside 1..n still passes its shot
        // position on to the next line.
        previous = line;
        // Halves go to the even number in the default rounding mode: 2.5 addresses trace 2 and 3.5
        // trace 4.
        const double t = std::nearbyint(line.trace);
        if (!WriteToFile || t < 1 || t > n) continue;
        const auto k = static_cast<std::size_t>(t);
        table.countGiven(static_cast<int>(t));
        table.Distance[k] = zero ? shotReceiverDistance(line) : line.distance;
        table.ShotX[k] = line.shotX, table.ShotY[k] = line.shotY;
        table.ReceiverX[k] = line.receiverX, table.ReceiverY[k] = line.receiverY;
        // When two lines name the same trace the later one wins, but if it has fewer than eight
        // values the elevations of the earlier one remain.
        if (line.values == 8) table.ShotZ[k] = line.shotZ, table.ReceiverZ[k] = line.receiverZ;
        // The trace's own number is the mark, the convention InterpolateMarkedValues uses for
        // given entries.
        table.MarkerFlag[k] = static_cast<int>(t);
    }
    if (!WriteToFile) {
        Failed = false;
        return;
    }
    Failed = !WriteGpsAnchorTable(DataFile, table, Interpolate);
    if (!Failed) sayOriginLines(DataFile, GeometryFile, table, Interpolate);
}

void AssignShotGeometryByDistance(bool& Failed, const std::string& DataFile, const std::string& GeometryFile)
{
    LoadPositionFileHeader(DataFile);
    Failed = true;
    std::vector<std::string> lines;
    if (!openGeometryFile(GeometryFile, lines)) return;
    const bool zero = allDistancesZero(lines, static_cast<std::size_t>(std::max(NumberOfTraces, 0)));
    constexpr std::size_t Capacity = 1048576;
    // Entries 1..n in file order, distances strictly rising.
    std::vector<ShotGeometryLine> entries(1);
    // Slot 0 is a placeholder in both vectors, which keeps their indices equal and leaves index 0
    // free to mean "no neighbour".
    std::vector<double> D(1, UnsetCoordinate);
    double last = -1e20;
    bool lastHasElevations = false;
    ShotGeometryLine previous, line;
    for (const std::string& text : lines) {
        if (!nonEmpty(text)) continue;
        if (!ParseShotGeometryLine(text, previous, line)) {
            readingError(GeometryFile);
            return;
        }
        previous = line;
        // Taken from the last non-blank line even if that line is not stored; it decides for the
        // whole file whether elevations are written.
        lastHasElevations = line.values == 8;
        // Lines whose distance does not rise are passed over without an error, but they have
        // already become `previous`.
        if (entries.size() - 1 >= Capacity || !(line.distance > last)) continue;
        if (line.values != 8) line.shotZ = line.receiverZ = UnsetCoordinate;
        // The rising test works on the distances of the file, so this is noted before a computed
        // one may replace it.
        last = line.distance;
        if (zero) line.distance = shotReceiverDistance(line);
        entries.push_back(line);
        D.push_back(line.distance);
    }
    const int count = static_cast<int>(entries.size()) - 1;
    if (count <= 1) {
        ShowErrorOK("number of lines within geometry file must be grreater than 1");
        return;
    }
    // The stored file distances rise, so D can be out of order only where shot-receiver distances
    // took their place.
    const bool sorted = std::is_sorted(D.begin() + 1, D.end());
    // Left: the entry with D <= x nearest below; right: the entry with D > x nearest above.
    auto neighbours = [&](double x, int& L, int& R) {
        // With D = 0, 10, 20 and x = 12 the search stops at entry 3, giving R = 3 and L = 2.
        if (sorted) {
            const auto it = std::upper_bound(D.begin() + 1, D.end(), x);
            R = it == D.end() ? 0 : static_cast<int>(it - D.begin());
            L = it == D.begin() + 1 ? 0 : static_cast<int>(it - D.begin()) - 1;
            // Of equal distances below x the first is the nearest found.
            while (L > 1 && D[static_cast<std::size_t>(L - 1)] == D[static_cast<std::size_t>(L)]) --L;
            return;
        }
        L = R = 0;
        for (int k = 1; k <= count; ++k) {
            const double d = D[static_cast<std::size_t>(k)];
            // The strict comparison keeps the first of equally near entries, which agrees with the
            // sorted branch.
            if (d <= x && (L == 0 || x - d < x - D[static_cast<std::size_t>(L)])) L = k;
            if (d > x && (R == 0 || d - x < D[static_cast<std::size_t>(R)] - x)) R = k;
        }
    };
    const int gpsCode = CommentMarkerUpdateGPSFileChecked ? GpsCommentMarkerCode() : 0;
    const double increment = TraceIncrement;
    Failed = !RewriteTraceHeaders(DataFile, [&](std::int64_t p, TraceHeader& h) {
        // Trace 3 with an increment of 0.5 and a start of 10 lies at 11.
        const double x = static_cast<double>(p - 1) * increment + ProfileStartPosition;
        int L = 0, R = 0;
        neighbours(x, L, R);
        // The gaps must be taken before the branches below move L and R.
        const double gL = L != 0 ? x - D[static_cast<std::size_t>(L)] : 0.0;
        const double gR = R != 0 ? D[static_cast<std::size_t>(R)] - x : 0.0;
        double w = 0.0;
        bool hit = false;
        if (gL == 0.0 && L != 0) {
            R = L, hit = true;
        } else if (gL > 0.0 && gR > 0.0) {
            // With D = 10 and 20 and x = 12 the gaps are 2 and 8, so w = 0.2. The trace counts as
            // hit when an entry lies less than half an increment away.
            w = gL / (gL + gR);
            hit = gL < 0.5 * increment || gR < 0.5 * increment;
        } else if (L == 0 && R < count) {
            // Before the first entry the line through the nearest entry and its successor goes on
            // backwards: D = 10 and 20 with x = 5 give w = -0.5.
            L = R, R = R + 1;
            w = -gR / (D[static_cast<std::size_t>(R)] - D[static_cast<std::size_t>(L)]);
            hit = gR < 0.5 * increment;
        } else if (R == 0 && L > 1) {
            // After the last entry the line goes on forwards: D = 10 and 20 with x = 25 give w = 1
            // + 5/10 = 1.5, hence distance 25.
            R = L, L = L - 1;
            w = 1.0 + gL / (D[static_cast<std::size_t>(R)] - D[static_cast<std::size_t>(L)]);
            hit = gL < 0.5 * increment;
        }
        const ShotGeometryLine& a = entries[static_cast<std::size_t>(L)];
        const ShotGeometryLine& b = entries[static_cast<std::size_t>(R)];
        // One weight serves all fields: 0 gives entry a, 1 gives entry b, and values outside 0..1
        // extrapolate.
        auto at = [&](double ShotGeometryLine::*v) { return a.*v + (b.*v - a.*v) * w; };
        h.Distance = at(&ShotGeometryLine::distance);
        h.ShotX = at(&ShotGeometryLine::shotX);
        h.ShotY = at(&ShotGeometryLine::shotY);
        h.ReceiverX = at(&ShotGeometryLine::receiverX);
        h.ReceiverY = at(&ShotGeometryLine::receiverY);
        h.CMPX = (h.ShotX + h.ReceiverX) / 2.0;
        h.CMPY = (h.ShotY + h.ReceiverY) / 2.0;
        if (lastHasElevations) {
            h.ShotZ = at(&ShotGeometryLine::shotZ);
            h.ReceiverZ = at(&ShotGeometryLine::receiverZ);
        }
        if (hit && gpsCode != 0) h.Marker = static_cast<std::int16_t>(gpsCode);
    });
}
