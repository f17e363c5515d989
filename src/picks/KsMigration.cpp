/*
 * Migrates picks taken along a borehole line into reflector points and writes them as fixed-column
 * text. MigratePicksKs resamples the line once, then calls MigrateCodeClass for each code class
 * with the angle of that class. There the points are turned into a convenient position, each point
 * keeps the outermost travel-time ellipse above it, and the results are turned back and thinned by
 * the stop criteria. The trace increment, trace count and profile start must be set beforehand, as
 * they fix the resampling distances. The angle table is shared with the load and save functions at
 * the end.
 */
#include "picks/KsMigration.h"

#include "base/FileNames.h"
#include "base/Geometry.h"
#include "base/NumericHelpers.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "picks/PickSaveValues.h"
#include "display/PickSetOperations.h"
#include "picks/PickTextOutput.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// The angle table MigrationAngles and the borehole file name are not reset here.
void resetKsMigrationState()
{
    KsMigration = KsMigrationSettings{};
    CurrentCodeClass = 0;
    KsMigrationFileName.clear();
}

namespace {

constexpr int MaxBoreholePoints = 65000;

// Columns count from 1. A line that ends before the column, or text that is no number, gives 0,
// which the caller cannot tell from a real zero.
double FieldAt(const std::string& line, std::size_t column, std::size_t width)
{
    if (line.size() < column) return 0.0;
    std::string text = line.substr(column - 1, width);
    double v = 0.0;
    return TryTextToFloat(text, '.', v) ? v : 0.0;
}

// Deletes `width` characters at 1-based `column` and inserts `text` there (blanks first when
// the line is shorter).
void ReplaceColumns(std::string& line, std::size_t column, std::size_t width, const std::string& text)
{
    if (line.size() < column - 1 + width) line.resize(column - 1 + width, ' ');
    line.replace(column - 1, width, text);
}

} // namespace

void BoreholeLineCoordinates(const std::string& line, double& x, double& y, double& z)
{
    x = FieldAt(line, 49, 12);
    y = FieldAt(line, 61, 12);
    z = FieldAt(line, 73, 10);
}

// Slides a segment P1-P2 along the line of the file, L0 and L1 being the path lengths at its ends,
// and interpolates at each distance s. Distance 0 is the first point of the file. Distances before
// it or beyond the last point are extrapolated along the first or last segment, as f then falls
// below 0 or above 1.
void ResampleBoreholeLine(const std::string& LineFile, const KsMigrationSettings& S, std::vector<ResampledBoreholePoint>& Points,
                          bool& Error)
{
    const float dx = TraceIncrement;
    const int N = NumberOfTraces;
    const int res = std::max(1, S.Resolution);
    // Rounded to whole trace increments so that added points stay on the trace grid: extrapolation
    // 1.0 with increment 0.3 becomes 0.9.
    const float e = dx != 0.0f ? static_cast<float>(std::nearbyint(S.Extrapolation / dx)) * dx : 0.0f;
    const float start = static_cast<float>(ProfileStartPosition) - e;
    const float end = static_cast<float>(ProfileStartPosition) + float(N - 1) * dx + e;
    std::ifstream in(ResolveExistingPath(NormalisePath(LineFile)), std::ios::binary);
    // Error is left as it was here, so the caller must set it to true before the call to notice a
    // file that cannot be opened.
    if (LineFile.empty() || !in) return;
    Error = false;
    std::string text1, text2;
    ReadTextLine(in, text1);
    const bool second = ReadTextLine(in, text2);
    // A file with one line yields a segment of zero length, which is refused as soon as a point is
    // computed.
    if (!second) text2 = text1;
    double P1[3], P2[3];
    BoreholeLineCoordinates(text1, P1[0], P1[1], P1[2]);
    BoreholeLineCoordinates(text2, P2[0], P2[1], P2[2]);
    auto length = [&] {
        return std::sqrt((P2[0] - P1[0]) * (P2[0] - P1[0]) + (P2[1] - P1[1]) * (P2[1] - P1[1]) +
                         (P2[2] - P1[2]) * (P2[2] - P1[2]));
    };
    double L0 = 0.0, l = length(), L1 = L0 + l;
    const int k = dx != 0.0f ? static_cast<int>(std::nearbyint((end - start) / dx)) : 0;
    // From 0 to 10 with increment 0.5 and resolution 2, k is 20 and n is 42; the last point then
    // lies at 41 * 0.5 / 2 = 10.25.
    int n = res * (k + 1);
    if (res * N <= 1) n = res * N;
    if (n > MaxBoreholePoints) {
        ShowErrorAbort("max. number " + std::to_string(MaxBoreholePoints) + " of traces exceeded");
        Error = true;
        return;
    }
    Points.assign(std::size_t(std::max(0, n)), ResampledBoreholePoint{});
    std::string emr;
    for (int i = 1; i <= n; ++i) {
        const double s = double(float(i - 1) * dx / float(res) + start);
        if (s > L1) {
            std::string next;
            // One step may pass several short segments. A repeated point in mid-line adds no
            // length and is passed as well, since s still lies beyond L1. At the end of the file
            // the last segment stays in use.
            while (s > L1 && ReadTextLine(in, next)) {
                std::copy(P2, P2 + 3, P1);
                text2 = next;
                BoreholeLineCoordinates(text2, P2[0], P2[1], P2[2]);
                L0 = L1;
                l = length();
                L1 = L0 + l;
            }
        }
        // Written as a negation so that a length that is not a number is refused too.
        if (!(l > 0.0)) {
            // A segment of zero length cannot be interpolated along.
            ShowErrorAbort("profile start coordinate < 0");
            Error = true;
            return;
        }
        const double f = (s - L0) / l;
        ResampledBoreholePoint& p = Points[std::size_t(i - 1)];
        p.X = P1[0] + f * (P2[0] - P1[0]);
        p.Y = P1[1] + f * (P2[1] - P1[1]);
        p.Z = P1[2] + f * (P2[2] - P1[2]);
        p.Distance = s;
        // The line starts as a copy of the segment's far end, so columns not replaced below keep
        // that point's text.
        std::string line = text2;
        ReplaceColumns(line, 9, 8, FixedField(s * 0.1, 8, 2));
        ReplaceColumns(line, 17, 8, FixedField(s, 8, 2));
        ReplaceColumns(line, 49, 12, FixedField(p.X, 12, 3));
        ReplaceColumns(line, 61, 12, FixedField(p.Y, 12, 3));
        ReplaceColumns(line, 73, 12, FixedField(p.Z, 12, 3));
        emr += line + "\r\n";
    }
    const std::string emrName = NormalisePath(ProjectDirectory + "/ASCII/emrbohr.txt");
    // A failure here is reported but leaves Error false, because the migration works from the
    // points in memory.
    if (!WriteFileAtomically(emrName, emr)) ShowErrorOK("error during writing " + emrName);
}

// Sectors for whole degrees: 315 to 45 "OBEN", 46 to 135 "RECHTS", 136 to 225 "UNTEN", 226 to 314
// "LINKS". Angles are not wrapped, so they should lie within 0..360.
std::string MigrationDirectionWord(int a)
{
    if (a < 46 || a > 314) return "OBEN";
    if (a <= 135) return "RECHTS";
    if (a <= 225) return "UNTEN";
    return "LINKS";
}

// Marks the first and last q entries of each run of equal codes. An entry that qualifies for both
// counts as an end: codes 7 7 7 with q = 2 give a start at the first entry and ends at the second
// and third.
void MarkRunStartsAndEnds(const std::vector<int>& codes, int q, std::vector<bool>& start, std::vector<bool>& end)
{
    const std::size_t n = codes.size(), count = std::size_t(std::max(1, q));
    start.assign(n, false);
    end.assign(n, false);
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || codes[i] != codes[i - 1])
            for (std::size_t j = i; j < std::min(n, i + count); ++j) start[j] = true;
    for (std::size_t i = 0; i < n; ++i)
        if (i + 1 == n || codes[i] != codes[i + 1])
            for (std::size_t j = i + 1 > count ? i + 1 - count : 0; j <= i; ++j) end[j] = true;
    for (std::size_t i = 0; i < n; ++i)
        if (end[i]) start[i] = false;
}

std::string KszLine(int code, int angle, double amplitude, double distance, double x, double y, double z)
{
    // The code is filled with zeros to four digits, then with blanks to eight columns: 25 becomes
    // "0025" and four blanks.
    std::string c = std::to_string(code);
    if (c.size() < 4) c.insert(0, 4 - c.size(), '0');
    c.resize(std::max<std::size_t>(c.size(), 8), ' ');
    std::string line = c;
    AppendIntField(line, angle, 8);
    AppendFixedField(line, amplitude, 8, 0);
    AppendFixedField(line, distance, 8, 2);
    AppendFixedField(line, x, 12, 3);
    AppendFixedField(line, y, 12, 3);
    AppendFixedField(line, z, 10, 3);
    return line;
}

namespace {

// The new values are formed before either is stored, since both need the old x and y. Calling it
// again with -phi undoes the turn.
void TurnHorizontal(double& x, double& y, double phi)
{
    const double c = std::cos(phi), s = std::sin(phi);
    const double xn = x * c - y * s, yn = x * s + y * c;
    x = xn, y = yn;
}

void TurnXZ(double& x, double& z, double b)
{
    const double c = std::cos(b), s = std::sin(b);
    const double xn = x * c - z * s, zn = x * s + z * c;
    x = xn, z = zn;
}

// The best candidate found so far for one borehole point. Pick is an index into the member list of
// the class, not into the pick set. Current is the coordinate being compared (z or x) and Previous
// that of the runner-up, where 0 means none yet.
struct Reflector {
    bool Set = false;
    double X = 0, Y = 0, Z = 0;
    int Code = 0;
    double Amplitude = 0;
    int Pick = -1;
    double Previous = 0, Current = 0;
    double Target = 0;
};

} // namespace

// Appends the lines of one code class to Lines. An empty class or an empty borehole line is a
// success without lines; false comes back just when the data file cannot be opened. The caller's
// pick set is left sorted by trace number.
bool MigrateCodeClass(PickSet& Picks, const std::vector<ResampledBoreholePoint>& Source, int c, int step, int angle,
                      const std::string& DataFileName, bool UseTraceHeaderDistances, float Velocity, bool Projection,
                      const KsMigrationSettings& S, std::vector<std::string>& Lines)
{
    // A copy, because the points are projected and turned below while the caller uses the same
    // source for the next class.
    std::vector<ResampledBoreholePoint> P = Source;
    const int n = static_cast<int>(P.size());
    if (n == 0) return true;
    const double xs = P.front().X, ys = P.front().Y, xe = P.back().X, ye = P.back().Y;
    // The angle that turns the connection of the two end points onto the y axis: for differences 3
    // and 3 it is 45 degrees, and (3, 3) becomes (0, 4.243). The separate case avoids a division
    // by zero.
    const double phi = ye == ys ? M_PI / 2 : std::atan((xe - xs) / (ye - ys));
    if (Projection) {
        double slope = 0, intercept = 0, xv = 0;
        bool vertical = false;
        LineFromTwoPoints(xs, ys, xe, ye, slope, intercept, xv, vertical);
        // Projection must come before the turn. The points then lie on one straight line and share
        // a single x after it.
        for (ResampledBoreholePoint& p : P) {
            double xf = p.X, yf = p.Y;
            PerpendicularFoot(p.X, p.Y, xf, yf, slope, intercept, xv, vertical);
            p.X = xf, p.Y = yf;
        }
    }
    std::string word = MigrationDirectionWord(angle);
    float beta = static_cast<float>(angle * M_PI / 180.0);
    for (ResampledBoreholePoint& p : P) TurnHorizontal(p.X, p.Y, phi);
    double b = 0.0;
    // The class angle is put into the geometry instead of the search: the points are turned by it,
    // and the search then looks straight up with angle 0.
    if (S.UseZRotation) {
        b = beta;
        for (ResampledBoreholePoint& p : P) TurnXZ(p.X, p.Z, b);
        beta = 0.0f;
        word = "OBEN";
    }
    const bool vertical = word == "OBEN" || word == "UNTEN";
    // Taken after the block above, which may have set beta to 0.
    const double cb = std::cos(double(beta)), sb = std::sin(double(beta));

    // The start and end marks below rely on trace order.
    SortPicksByTraceNumber(false, Picks);
    RecordFile data;
    std::vector<unsigned char> record(static_cast<std::size_t>(std::max(1, TraceRecordSize())));
    if (!data.openRead(DataFileName, record.size())) {
        ClearIOResult();
        ShowErrorAbort("error during opening file " + DataFileName);
        return false;
    }
    struct Member {
        int Index;
        double X, Y, Z; // pick point
        double Time, Separation;
        int Code;
        double Amplitude;
        bool Start = false, End = false;
    };
    std::vector<Member> members;
    for (int u = 1; u <= Picks.Count(); ++u) {
        const PickRecord& p = Picks.Pick(u);
        const int code = p.PickCode;
        // The sign of a code is ignored: class 50 with step 25 takes codes 50 to 74 and -50 to
        // -74.
        const int d = std::abs(code) - std::abs(c);
        if (d < 0 || d > step - 1) continue;
        // The general antenna distance applies unless the trace exists in the file and its record
        // is read in full.
        double w = ShotReceiverDistance;
        const int trace = p.TraceNumber;
        if (UseTraceHeaderDistances && trace >= 1 && trace <= data.size()) {
            data.seek(trace - 1);
            if (data.readRecord(record.data()) == record.size()) {
                TraceHeader h{};
                TraceHeaderFromRecord(record.data(), h);
                w = std::fabs(h.ReceiverX - h.ShotX);
            }
            ClearIOResult();
        }
        Member m{u, 0, 0, 0, p.TravelTime, w, code, double(p.Amplitude)};
        const double x = p.Distance;
        for (const ResampledBoreholePoint& q : P)
            if (std::fabs(q.Distance - x) <= 0.01) {
                m.X = q.X, m.Y = q.Y, m.Z = q.Z;
                break;
            }
        members.push_back(m);
    }
    data.close();
    ClearIOResult();
    if (members.empty()) return true;
    {
        // Runs are formed from the members of this class alone, so picks of other classes in
        // between do not break them.
        std::vector<int> codes;
        for (const Member& m : members) codes.push_back(m.Code);
        std::vector<bool> start, end;
        MarkRunStartsAndEnds(codes, S.StartEndPicks, start, end);
        for (std::size_t i = 0; i < members.size(); ++i) members[i].Start = start[i], members[i].End = end[i];
    }
    // Per member: the radius R of its travel time and the radius r of the ellipse of its antenna
    // separation (independent of the borehole point).
    const double v = Velocity;
    std::vector<double> radius(members.size()), ellipse(members.size());
    for (std::size_t wi = 0; wi < members.size(); ++wi) {
        const Member& m = members[wi];
        // The direct travel time between the antennas is added back to get the full time. Time 60,
        // velocity 0.1 and separation 4 give T = 100, R = 5 and r = sqrt(25 - 4) = 4.583, the two
        // half axes of the ellipse.
        const double T = m.Time + std::fabs(m.Separation) / v;
        radius[wi] = T * v / 2.0;
        const double arg = radius[wi] * radius[wi] - m.Separation * m.Separation / 4.0;
        ellipse[wi] = arg >= 0.0 ? std::sqrt(arg) : 0.0;
    }
    // 0 "OBEN", 1 "UNTEN", 2 "LINKS", 3 "RECHTS".
    const int direction = word == "OBEN" ? 0 : word == "UNTEN" ? 1 : word == "LINKS" ? 2 : 3;
    // The pick points in the plane of the distance D, side by side for the loop over all pairs.
    std::vector<double> planeA(members.size()), planeB(members.size()), reach(members.size());
    for (std::size_t wi = 0; wi < members.size(); ++wi) {
        planeA[wi] = vertical ? members[wi].X : members[wi].Y;
        planeB[wi] = vertical ? members[wi].Y : members[wi].Z;
        reach[wi] = radius[wi] * radius[wi]; // D / R lies within -1..1 exactly when D^2 <= R^2
    }
    std::vector<Reflector> R(static_cast<std::size_t>(n));
    for (int o = 0; o < n; ++o) {
        const ResampledBoreholePoint& po = P[std::size_t(o)];
        Reflector& r = R[std::size_t(o)];
        const double oa = vertical ? po.X : po.Y, ob = vertical ? po.Y : po.Z;
        // Every borehole point is tested against every member, which is why the values per member
        // are prepared outside.
        for (std::size_t wi = 0; wi < members.size(); ++wi) {
            const double a1 = planeA[wi] - oa, a2 = planeB[wi] - ob;
            const double D2 = a1 * a1 + a2 * a2;
            // The ellipse does not reach this point. The radius test prevents the division by zero
            // below.
            if (!(D2 <= reach[wi]) || radius[wi] == 0.0) continue;
            const Member& m = members[wi];
            const double Rr = radius[wi], rr = ellipse[wi];
            const double ratio = std::sqrt(D2) / Rr;
            // The height of the ellipse above the line at distance D follows from cos(alpha) = D /
            // R: with R = 5, r = 4.583 and D = 3, sin(alpha) is 0.8 and the height 3.666. At D = R
            // the height is 0 and the pair is dropped.
            const float alpha = ArcCosSingle(static_cast<float>(ratio));
            if (alpha == 0.0f) continue;
            const double sinAlpha = std::sin(double(alpha));
            const double qq = std::fabs(rr * sinAlpha);
            double xc = 0, zc = 0;
            // The height is laid off in the direction of beta. Along the line the borehole point
            // gives the position, across it the pick point does.
            if (vertical) zc = qq * cb + m.Z, xc = qq * sb + po.X;
            else xc = qq * sb + m.X, zc = qq * cb + po.Z;
            // The first candidate is taken as it is; later ones must lie further out in the search
            // direction.
            bool take = !r.Set;
            if (!take) {
                switch (direction) {
                case 0: take = zc > r.Current; break;
                case 1: take = zc < r.Current; break;
                case 2: take = xc < r.Current; break;
                default: take = xc > r.Current; break;
                }
            }
            if (take) {
                r.Set = true;
                r.X = xc, r.Y = po.Y, r.Z = zc;
                r.Code = m.Code, r.Amplitude = m.Amplitude, r.Pick = int(wi);
                // Must precede the next assignment, so that the beaten value becomes the
                // runner-up.
                r.Previous = r.Current;
                r.Current = vertical ? zc : xc;
                // Distance from the centre of the ellipse to the point on it; the example above
                // gives sqrt(9 + 13.44) = 4.737.
                const double c = Rr * std::cos(double(alpha)), s2 = rr * sinAlpha;
                r.Target = std::sqrt(c * c + s2 * s2);
            } else if (direction == 0 && (zc > r.Previous || r.Previous == 0.0)) {
                // Just for "OBEN" is a candidate that loses also considered as runner-up;
                // elsewhere Previous holds the value last overtaken.
                r.Previous = zc;
            }
        }
    }
    // Bring each reflector point to its target distance from its pick point.
    for (Reflector& r : R) {
        if (!r.Set) continue;
        const Member& m = members[std::size_t(r.Pick)];
        auto distance = [&] { return std::sqrt((r.X - m.X) * (r.X - m.X) + (r.Y - m.Y) * (r.Y - m.Y) + (r.Z - m.Z) * (r.Z - m.Z)); };
        double L = distance();
        // Each step moves the point by the whole remaining difference, split between x and z by
        // the angle. It ends within 0.1 of the target or after ten steps.
        for (int steps = 0; std::fabs(L - r.Target) > 0.1 && steps < 10; ++steps) {
            const double mm = L - r.Target;
            const double sx = r.X >= 0 ? 1.0 : -1.0, sz = r.Z >= 0 ? 1.0 : -1.0;
            if (mm * sb + mm * cb >= 0) r.X -= sx * mm * sb, r.Z -= sz * mm * cb;
            else r.X += sx * mm * sb, r.Z += sz * mm * cb;
            L = distance();
        }
        // A remaining difference of up to 0.5 is accepted; beyond that the point is given up.
        if (std::fabs(L - r.Target) > 0.5) r.Set = false;
    }
    for (Reflector& r : R) {
        if (!r.Set) continue;
        // The turns are undone in reverse order, as the one in the xz plane was applied last.
        if (S.UseZRotation) TurnXZ(r.X, r.Z, -b);
        TurnHorizontal(r.X, r.Y, -phi);
    }
    // Stop criterion 1: long runs of one start or end pick.
    auto runCounts = [&](bool forward) {
        // Counts how often the same pick has already occurred in a row: picks 4 4 4 5 give 0 1 2
        // 0. Points without a reflector are passed over and do not break a run.
        std::vector<int> counts(std::size_t(n), 0);
        int previous = -1, count = 0;
        for (int k = 0; k < n; ++k) {
            const int o = forward ? k : n - 1 - k;
            const Reflector& r = R[std::size_t(o)];
            if (!r.Set) continue;
            count = r.Pick == previous ? count + 1 : 0;
            previous = r.Pick;
            counts[std::size_t(o)] = count;
        }
        return counts;
    };
    // End picks are cut counting forwards, start picks counting backwards. With a limit of 2, a
    // run of an end pick keeps two points and a run of a start pick three, because the comparisons
    // differ.
    std::vector<int> counts = runCounts(true);
    for (int o = 0; o < n; ++o) {
        Reflector& r = R[std::size_t(o)];
        if (r.Set && members[std::size_t(r.Pick)].End && counts[std::size_t(o)] >= S.StopCriterion1) r.Set = false;
    }
    // Counted anew, since points removed by the first pass no longer belong to a run.
    counts = runCounts(false);
    for (int o = 0; o < n; ++o) {
        Reflector& r = R[std::size_t(o)];
        if (r.Set && members[std::size_t(r.Pick)].Start && counts[std::size_t(o)] > S.StopCriterion1) r.Set = false;
    }
    if (S.StopCriterion2) {
        double sum = 0;
        int count = 0;
        // The allowed gap to the runner-up shrinks as the mean target distance grows: factor 10
        // and mean 5 drop gaps above 2. Current and Previous are still the values of the search,
        // before the points were adjusted and turned back.
        for (const Reflector& r : R)
            if (r.Set && r.Previous != 0.0) sum += r.Target, ++count;
        const double h = count > 0 ? std::fabs(sum / count) : 0.0;
        if (h > 0)
            for (Reflector& r : R)
                if (r.Set && std::fabs(r.Current - r.Previous) > S.StopFactor2 / h) r.Set = false;
    }
    for (int o = 0; o < n; ++o) {
        const Reflector& r = R[std::size_t(o)];
        // The class angle is written even when the turned geometry was searched with angle 0.
        if (r.Set) Lines.push_back(KszLine(r.Code, angle, r.Amplitude, P[std::size_t(o)].Distance, r.X, r.Y, r.Z));
    }
    return true;
}

void MigratePicksKs(PickSet& Picks, bool& Error, const std::string& Name, const std::string& OutputPath,
                    const std::string& DataFileName, bool UseTraceHeaderDistances, float Velocity, bool Projection,
                    const std::function<void(const std::string&)>& ShowResult)
{
    // A copy, so changes made to the global settings while events are processed do not reach a
    // running migration.
    const KsMigrationSettings S = KsMigration;
    std::vector<ResampledBoreholePoint> points;
    Error = true;
    ResampleBoreholeLine(BoreholeLineFileName, S, points, Error);
    if (Error) {
        ShowErrorAbort("error during reading from borehole file " + BoreholeLineFileName);
        return;
    }
    ProjectDriveNumber = DriveNumberOf(ProjectDirectory);
    Error = false;
    const std::string path = FolderFile(OutputPath, Name + ".KSZ");
    if (!EnoughDiskSpace(path, 82 * std::int64_t(points.size()), CheckDiskSpaceSetting)) {
        Error = true;
        return;
    }
    PickTextFile out;
    if (Name.empty() || !out.Create(path)) {
        ShowErrorAbort("error during opening outputfile " + path);
        Error = true;
        return;
    }
    const int step = S.AllCodes ? 1 : 25;
    ProgressBegin((S.MaxCode - S.MinCode + 1) / step, 1);
    ProgressSetPosition(0);
    for (int h = S.MinCode; h <= S.MaxCode; h += step) {
        ProgressClearLines();
        ProgressAddLine("migration started");
        ProgressAddLine("");
        ProgressAddLine("reflector class " + std::to_string(h) + " finished");
        // Without AllCodes a class starts at a multiple of 25: a minimum code of 30 gives h = 30,
        // 55 and so on, but classes 25, 50 and so on.
        const int c = S.AllCodes ? h : (h / 25) * 25;
        CurrentCodeClass = c;
        // The trajectory is the same for every class: it was resampled (and "emrbohr.txt"
        // written) once above.
        const bool failed = false;
        // The table has one angle per 25 codes, also when single codes are migrated: code 60 uses
        // row 2. Codes beyond the table get angle 0.
        const std::size_t row = std::size_t(h / 25);
        int angle = row < MigrationAngles.size() ? MigrationAngles[row] : 0;
        // Swaps right and left, 90 becoming 270; 0 becomes 360, which is still "OBEN".
        if (S.SwitchAngles) angle = 360 - angle;
        std::vector<std::string> lines;
        if (!failed && MigrateCodeClass(Picks, points, c, step, angle, DataFileName, UseTraceHeaderDistances, Velocity,
                                        Projection, S, lines)) {
            for (const std::string& l : lines) out.WriteLine(l);
        } else {
            // The remaining classes still run and the file is finished, but Error stays set.
            Error = true;
        }
        ProgressStepIt();
        // Cleared right before the events are processed, so a request arriving during that call
        // stops the loop. The classes written so far stay in the file, and cancelling does not set
        // Error.
        CancelRequested = false;
        PumpEvents();
        if (CancelRequested) break;
    }
    ProgressEnd();
    if (!out.Finish()) {
        ShowErrorAbort("error during writing outputfile " + path);
        Error = true;
        return;
    }
    if (ShowResult) ShowResult(path);
}

// The table in memory changes after a successful write, so a failure leaves the old angles in
// force. CurrentCodeClass is used as the running code and ends at 9975.
bool SaveMigrationAngles(const std::string& FileName, const std::array<int, 400>& Angles)
{
    std::string text;
    for (int k = 1; k <= 400; ++k) {
        CurrentCodeClass = (k - 1) * 25;
        AppendIntField(text, (k - 1) * 25, 6);
        AppendIntField(text, Angles[std::size_t(k - 1)], 6);
        text += "\r\n";
    }
    if (!WriteFileAtomically(NormalisePath(FileName), text)) {
        ShowErrorOK("error during writing " + FileName);
        return false;
    }
    MigrationAngles = Angles;
    return true;
}

// Returns the number of angles read, or -1 when the file cannot be opened. Rows are filled in file
// order, the code in the first column being read but not used. Reading ends at the first line
// without two numbers, and later rows keep their angles.
int LoadMigrationAngles(const std::string& FileName)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (!in) return -1;
    int k = 0;
    std::string line;
    while (k < 400 && ReadTextLine(in, line)) {
        std::istringstream s(line);
        long code = 0, angle = 0;
        if (!(s >> code >> angle)) break;
        MigrationAngles[std::size_t(k)] = static_cast<int>(angle);
        ++k;
    }
    return k;
}
