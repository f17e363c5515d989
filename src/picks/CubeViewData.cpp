#include "picks/CubeViewData.h"

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "base/Progress.h"
#include "state/HeaderDataFiles.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/Palettes.h"
#include "platform/Paths.h"
#include "processing/filters/WindowStatistics.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

void resetCubeViewState()
{
    CubeViewMode = 0;
    CubeMaxPoints = 50000;
    CubeCodeColours = false;
    CubeDepthDisplay = false;
    CubeDepthReference = 0.0;
}

// --- normalisation ----------------------------------------------------------------------------

void CubeExtent::Reset()
{
    for (int a = 0; a < 3; ++a) Min[a] = 1e20, Max[a] = -1e20, Range[a] = 1;
}

void CubeExtent::Add(double x, double y, double z)
{
    const double v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) Min[a] = std::min(Min[a], v[a]), Max[a] = std::max(Max[a], v[a]);
}

namespace {

void Widen(CubeExtent& e, int a, double F)
{
    const double range = e.Range[a];
    e.Min[a] += range * (1.0 - F) / 2.0;
    e.Max[a] += range * (F - 1.0) / 2.0;
    e.Range[a] = range * F;
}

} // namespace

void NormaliseCubeExtent(CubeExtent& e, int distortion)
{
    for (int a = 0; a < 3; ++a) {
        e.Range[a] = e.Max[a] - e.Min[a];
        if (!(e.Range[a] > 0.0)) {
            // A flat axis gets a range of 1 about its value, so that the value lies in the middle.
            const double middle = e.Range[a] == 0.0 ? e.Min[a] : 0.0;
            e.Min[a] = middle - 0.5, e.Max[a] = middle + 0.5, e.Range[a] = 1.0;
        }
    }
    const double DX = e.Range[0], DY = e.Range[1], DZ = e.Range[2];
    double F[3] = {1, 1, 1};
    if (DX > DZ && DX > DY) F[2] = DX / DZ, F[1] = DX / DY;
    else if (DY > DZ && DY > DX) F[2] = DY / DZ, F[0] = DY / DX;
    else if (DZ > DY && DZ > DX) F[0] = DZ / DX, F[1] = DZ / DY;
    if (distortion == 2) {
        for (int a = 0; a < 3; ++a) Widen(e, a, F[a]);
    } else if (distortion == 1 && DX != 1.0 && DY != 1.0) {
        const float r = static_cast<float>(DX / DY);
        if (r > 1.0f) Widen(e, 1, double(r));
        else Widen(e, 0, 1.0 / double(r));
    }
}

double CubeAxisValue(const CubeExtent& e, int axis, double v, double B) { return B * (v - e.Min[axis]) / e.Range[axis]; }

// --- volume and picks -------------------------------------------------------------------------

CubeCellGeometry CubeCells(int k1, int k2, int k3)
{
    CubeCellGeometry G;
    G.k[0] = k1, G.k[1] = k2, G.k[2] = k3;
    G.K = k1 >= k2 && k1 >= k3 ? k1 : k2 >= k1 && k2 >= k3 ? k2 : k3;
    for (int a = 0; a < 3; ++a) {
        G.g[a] = G.k[a] > 0 ? std::max(1, static_cast<int>(std::nearbyint(double(G.K) / G.k[a]))) : 1;
        G.L[a] = G.k[a] * G.g[a];
    }
    return G;
}

namespace {

// Display cells of one axis that read the same volume cell: `count` cells from `first` on.
struct CellRun {
    int cell = 0, first = 0, count = 0;
};

// The runs of display cells 1..L of axis a: display cell i reads volume cell i div g + 1 when
// g > 1, else i, kept within the volume's own length along that axis (the cell grows with i,
// so that each volume cell is one run).
std::vector<CellRun> CellRuns(const CubeCellGeometry& G, int a, std::int64_t length)
{
    std::vector<CellRun> runs;
    for (int i = 1; i <= G.L[a]; ++i) {
        std::int64_t c = G.g[a] > 1 ? i / G.g[a] + 1 : i;
        c = std::max<std::int64_t>(std::min({c, std::int64_t(G.k[a]), length - 1}), 0);
        if (!runs.empty() && runs.back().cell == int(c)) ++runs.back().count;
        else runs.push_back({int(c), i, 1});
    }
    return runs;
}

// A run of passing display cells along the third axis within one line of display cells:
// `before` passing cells of the line lie in front of it.
struct PassingRun {
    std::int64_t before = 0;
    int first = 0, count = 0;
    int value = 0;
};

// Volume samples read between two looks at the window's events, and the volume size from
// which the work shows its progress (below it ends before anyone would wait).
constexpr std::int64_t SamplesBetweenEvents = std::int64_t(1) << 20;
constexpr std::int64_t SamplesWithProgress = std::int64_t(1) << 25;

// Progress over both passes of a large volume, one step a plane of display cells of the first
// axis; the window's events run now and then, meanwhile other windows' commands that would
// change the volume refuse (as during a step). Cancelled() says whether the user cancelled.
class MarkProgress {
public:
    MarkProgress(std::int64_t samples, int planes) : shown_(samples >= SamplesWithProgress), stepRunning_(StepRunning)
    {
        if (!shown_) return;
        StepRunning = true;
        ProgressBegin(2 * planes, 1);
        CancelRequested = false;
        ProgressClearLines();
        ProgressAddLine("marking the volume points of the cube view");
    }
    ~MarkProgress()
    {
        if (!shown_) return;
        ProgressEnd();
        StepRunning = stepRunning_;
    }
    MarkProgress(const MarkProgress&) = delete;
    MarkProgress& operator=(const MarkProgress&) = delete;
    // After a plane of `samples` samples read.
    bool Cancelled(std::int64_t samples)
    {
        if (!shown_) return false;
        ProgressStepIt();
        read_ += samples;
        if (read_ < SamplesBetweenEvents) return CancelRequested;
        read_ = 0;
        PumpEvents();
        return CancelRequested;
    }

private:
    bool shown_;
    bool stepRunning_; // StepRunning before
    std::int64_t read_ = 0;
};

} // namespace

std::vector<CubeMark> CubeVolumeMarks(const T3DSmallIntArray& Volume, const CubeCellGeometry& G,
                                      const CubeVolumeChoice& Choice)
{
    std::vector<CubeMark> marks;
    if (Volume.empty()) return marks;
    // The display cells of each axis by the volume cell they read. The passes below go over
    // these runs, each volume cell once, and count the display cells of a run by
    // multiplication: the work grows with the samples and the marks, not the display cells.
    const std::int64_t lengths[3] = {Choice.Swapped ? Volume.length2() : Volume.length1(),
                                     Choice.Swapped ? Volume.length1() : Volume.length2(), Volume.length3()};
    std::vector<CellRun> runs[3];
    for (int a = 0; a < 3; ++a) runs[a] = CellRuns(G, a, lengths[a]);
    if (runs[0].empty() || runs[1].empty() || runs[2].empty()) return marks;
    const double threshold = std::fabs(Choice.Threshold);
    auto passes = [&](int v) {
        if (!(std::fabs(double(v)) > threshold)) return false;
        if (Choice.Polarity == 0) return v >= 0;
        if (Choice.Polarity == 1) return v < 0;
        return true;
    };
    auto line = [&](int c1, int c2) { return Choice.Swapped ? Volume.trace(c2, c1) : Volume.trace(c1, c2); };
    const std::size_t n1 = runs[0].size(), n2 = runs[1].size();
    const std::int64_t planeSamples = std::int64_t(n2) * std::int64_t(runs[2].size());
    MarkProgress progress(std::int64_t(n1) * planeSamples, int(std::min<std::size_t>(n1, 1u << 29)));

    // Pass 1: per pair of runs of the first two axes the passing display cells of one line
    // along the third axis (Q), the passing count P over all display cells and the largest |a|.
    std::vector<std::int64_t> Q(n1 * n2, 0);
    std::vector<std::int64_t> rowCount(n1, 0); // passing display cells of one display row i
    std::int64_t P = 0;
    int M = 0;
    for (std::size_t r1 = 0; r1 < n1; ++r1) {
        for (std::size_t r2 = 0; r2 < n2; ++r2) {
            const std::int16_t* t = line(runs[0][r1].cell, runs[1][r2].cell);
            std::int64_t q = 0;
            for (const CellRun& r3 : runs[2]) {
                const int v = t[r3.cell];
                if (passes(v)) q += r3.count, M = std::max(M, std::abs(v));
            }
            Q[r1 * n2 + r2] = q;
            rowCount[r1] += q * runs[1][r2].count;
        }
        P += rowCount[r1] * runs[0][r1].count;
        if (progress.Cancelled(planeSamples)) return marks;
    }
    if (P == 0) return marks;
    const std::int64_t step = std::max<std::int64_t>(1, P / std::max(1, Choice.MaxPoints));
    const double f = double(M) - Choice.Threshold != 0.0 ? 16.0 / (double(M) - Choice.Threshold) : 0.0;
    auto colourOf = [&](int v) {
        if (!Choice.ActPalette) return CubeBlue;
        const int p = std::clamp(static_cast<int>(std::nearbyint((std::abs(v) - Choice.Threshold) * f)) * 8, 1, 128);
        return std::uint32_t(DisplayColourTable[ColourRowRed][std::size_t(p)]) << 16 |
               std::uint32_t(DisplayColourTable[ColourRowGreen][std::size_t(p)]) << 8 |
               DisplayColourTable[ColourRowBlue][std::size_t(p)];
    };
    marks.reserve(std::size_t(P / step + 1));

    // Pass 2: the display cells in their order (i, then j, then h) are counted from 1; every
    // step-th passing one is marked. The rows of one run of the first axis are alike, and so
    // are the lines of one run of the second axis within a row: the place of the m-th passing
    // cell follows by division.
    std::vector<std::int64_t> lineStart(n2 + 1, 0); // passing cells of a row before run r2 of the second axis
    std::vector<std::size_t> runStart(n2 + 1, 0);   // where the passing runs of the lines of run r2 begin
    std::vector<PassingRun> passing;
    std::int64_t before = 0; // passing display cells before the current rows
    for (std::size_t r1 = 0; r1 < n1; ++r1) {
        const CellRun& R1 = runs[0][r1];
        const std::int64_t S = rowCount[r1], block = S * R1.count;
        std::int64_t m = (before / step + 1) * step; // the next count to mark
        if (S > 0 && m <= before + block) {
            passing.clear();
            for (std::size_t r2 = 0; r2 < n2; ++r2) {
                lineStart[r2 + 1] = lineStart[r2] + Q[r1 * n2 + r2] * runs[1][r2].count;
                runStart[r2] = passing.size();
                if (Q[r1 * n2 + r2] == 0) continue;
                const std::int16_t* t = line(R1.cell, runs[1][r2].cell);
                std::int64_t q = 0;
                for (const CellRun& r3 : runs[2]) {
                    const int v = t[r3.cell];
                    if (!passes(v)) continue;
                    passing.push_back({q, r3.first, r3.count, v});
                    q += r3.count;
                }
            }
            runStart[n2] = passing.size();
            for (; m <= before + block; m += step) {
                const std::int64_t at = m - before - 1; // 0-based within the rows of this run
                const std::int64_t row = at / S, inRow = at % S;
                const std::size_t r2 = std::size_t(std::upper_bound(lineStart.begin(), lineStart.begin() + std::ptrdiff_t(n2) + 1, inRow) -
                                                   lineStart.begin()) - 1;
                const std::int64_t q = Q[r1 * n2 + r2], inRun = inRow - lineStart[r2];
                const std::int64_t lineOfRun = inRun / q, inLine = inRun % q;
                const auto first = passing.begin() + std::ptrdiff_t(runStart[r2]);
                const auto last = passing.begin() + std::ptrdiff_t(runStart[r2 + 1]);
                const PassingRun& p = *(std::upper_bound(first, last, inLine, [](std::int64_t x, const PassingRun& r) {
                                            return x < r.before;
                                        }) - 1);
                const std::int64_t i = R1.first + row, j = runs[1][r2].first + lineOfRun,
                                   h = p.first + (inLine - p.before);
                marks.push_back({double(i - 1), double(j - 1), double(h - 1), colourOf(p.value)});
            }
        }
        before += block;
        if (progress.Cancelled(S > 0 ? planeSamples : 0)) return {};
    }
    return marks;
}

std::vector<CubeMark> CubePickMarks(const PickSet& Picks, const CubeCellGeometry& G, const double o[3],
                                    const double d[3], int MaxPoints)
{
    std::vector<CubeMark> marks;
    if (!(d[0] > 0 && d[1] > 0 && d[2] > 0)) return marks;
    const int step = std::max(1, Picks.Count() / std::max(1, MaxPoints));
    int count = 0;
    for (const PickRecord& p : Picks.Records) {
        ++count;
        if (count % step != 0) continue;
        const double t = CubeDepthDisplay ? CubeDepthReference - p.TravelTime : double(p.TravelTime);
        CubeMark m;
        m.X = std::trunc((p.ShotX - o[0]) * G.g[0] / d[0]) + G.g[0];
        m.Y = std::trunc((p.ShotY - o[1]) * G.g[1] / d[1]) + G.g[1];
        m.Z = std::trunc((t - o[2]) * G.g[2] / d[2]) + G.g[2];
        if (CubeCodeColours) {
            const ColorValue c = CodeColorTable[std::size_t(((p.PickCode % 100) + 100) % 100 + 1)];
            // ColorValue is 0x00BBGGRR.
            m.Colour = (std::uint32_t(c) & 0xFF) << 16 | (std::uint32_t(c) & 0xFF00) | (std::uint32_t(c) >> 16 & 0xFF);
        }
        marks.push_back(m);
    }
    return marks;
}

// --- shot and receiver positions ------------------------------------------------------------

namespace {

// The data file opened with its own header; the header of slot 1 comes back on destruction.
class ForeignDataFile {
public:
    bool Open(const std::string& name)
    {
        if (name.empty()) return false;
        // The header read and the data file opened are one commit's pair.
        const PairReadScope pair(name);
        if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(name)) return false;
        pair.betweenHeaderAndData();
        record_.resize(static_cast<std::size_t>(TraceRecordSize()));
        if (!file_.openRead(name, record_.size())) {
            ClearIOResult();
            return false;
        }
        traces_ = TracesHeldInFile(file_, NumberOfTraces);
        return true;
    }
    ~ForeignDataFile()
    {
        file_.close();
        ClearIOResult();
        ReloadSlotParameterFile(1);
    }
    int Traces() const { return traces_; }
    bool Header(int t, TraceHeader& h)
    {
        file_.seek(t - 1);
        if (file_.readRecord(record_.data()) != record_.size()) {
            ClearIOResult();
            return false;
        }
        TraceHeaderFromRecord(record_.data(), h);
        return true;
    }
    // Samples 1..SamplesPerTrace of trace t into buffer (1-based).
    void Samples(int t, FilterArray& buffer)
    {
        buffer.fill(0.0f);
        file_.seek(t - 1);
        ReadTraceRecord(file_, buffer, SamplesPerTrace);
        ClearIOResult();
    }

private:
    RecordFile file_;
    std::vector<unsigned char> record_;
    int traces_ = 0;
};

CubeMark ViewMark(const CubeExtent& e, double x, double y, double z, double B, std::uint32_t colour)
{
    return {CubeAxisValue(e, 2, z, B), CubeAxisValue(e, 1, y, B), CubeAxisValue(e, 0, x, B), colour};
}

} // namespace

bool ShotReceiverMarks(const std::string& DataFile, int distortion, double B, std::vector<CubeMark>& Marks,
                       bool* NoPositions)
{
    ForeignDataFile f;
    if (!f.Open(DataFile)) return false;
    CubeExtent e;
    e.Reset();
    std::vector<TraceHeader> headers;
    bool none = true;
    for (int t = 1; t <= f.Traces(); ++t) {
        TraceHeader h{};
        if (!f.Header(t, h)) break;
        e.Add(h.ShotX, h.ShotY, h.ShotZ);
        e.Add(h.ReceiverX, h.ReceiverY, h.ReceiverZ);
        none = none && h.ShotX == 0 && h.ShotY == 0 && h.ReceiverX == 0 && h.ReceiverY == 0;
        headers.push_back(h);
    }
    if (NoPositions) *NoPositions = none;
    NormaliseCubeExtent(e, distortion);
    Marks.clear();
    for (const TraceHeader& h : headers) {
        Marks.push_back(ViewMark(e, h.ShotX, h.ShotY, h.ShotZ, B, CubeBlue));
        Marks.push_back(ViewMark(e, h.ReceiverX, h.ReceiverY, h.ReceiverZ, B, CubeRed));
    }
    return true;
}

// --- boreholes with K+S reflections ------------------------------------------------------

double NthNumberOfLine(const std::string& line, int n)
{
    std::istringstream s(line);
    std::string word;
    int k = 0;
    while (s >> word) {
        double v = 0.0;
        if (!TryTextToFloat(word, '.', v)) continue;
        if (++k == n) return v;
    }
    return 0.0;
}

bool BoreholeKsMarks(const std::string& BoreholeDataFile, const std::string& KsMigDataFile, int distortion, double B,
                     std::vector<CubeMark>& Marks)
{
    std::ifstream bore(ResolveExistingPath(NormalisePath(BoreholeDataFile)), std::ios::binary);
    std::ifstream ks(ResolveExistingPath(NormalisePath(KsMigDataFile)), std::ios::binary);
    if (BoreholeDataFile.empty() || KsMigDataFile.empty() || !bore || !ks) return false;
    struct Point {
        double x, y, z;
    };
    std::vector<Point> borehole, reflections;
    std::string line;
    while (ReadTextLine(bore, line))
        if (!line.empty()) borehole.push_back({NthNumberOfLine(line, 4), NthNumberOfLine(line, 5), NthNumberOfLine(line, 6)});
    while (ReadTextLine(ks, line))
        if (!line.empty()) reflections.push_back({NthNumberOfLine(line, 5), NthNumberOfLine(line, 6), NthNumberOfLine(line, 7)});
    CubeExtent e;
    e.Reset();
    for (const Point& p : borehole) e.Add(p.x, p.y, p.z);
    for (const Point& p : reflections) e.Add(p.x, p.y, p.z);
    NormaliseCubeExtent(e, distortion);
    Marks.clear();
    auto mark = [&](const Point& p, std::uint32_t colour) {
        Marks.push_back({B * (e.Max[2] - p.z) / e.Range[2], CubeAxisValue(e, 1, p.y, B), CubeAxisValue(e, 0, p.x, B), colour});
    };
    for (const Point& p : borehole) mark(p, CubeRed);
    for (const Point& p : reflections) mark(p, CubeBlue);
    return true;
}

// --- rays -----------------------------------------------------------------------------------

bool ReadRayFile(const std::string& FileName, std::vector<TomographyRay>& Rays)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (!in) return false;
    Rays.clear();
    std::string line;
    while (ReadTextLine(in, line)) {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        TomographyRay r;
        long unused = 0;
        std::string first;
        if (!(s >> first)) continue; // empty line
        if (!TryTextToFloat(first, '.', r.Time)) break;
        if (!(s >> unused >> r.X1 >> r.Y1 >> r.Z1 >> r.X2 >> r.Y2 >> r.Z2)) break;
        Rays.push_back(r);
    }
    return true;
}

double RayVelocity(const TomographyRay& r, int TimeUnitIndex)
{
    if (!(r.Time > 0.0)) return 0.0;
    const double length =
        std::sqrt((r.X1 - r.X2) * (r.X1 - r.X2) + (r.Y1 - r.Y2) * (r.Y1 - r.Y2) + (r.Z1 - r.Z2) * (r.Z1 - r.Z2));
    const double v = length / r.Time;
    return TimeUnitIndex > 9 ? v * 1000.0 : v;
}

int RayColourIndex(double v, double low, double high)
{
    const double c = (high - low) / 128.0;
    const int k = c > 0.0 ? static_cast<int>(std::nearbyint((v - low) / c)) + RayColourBase : RayColourBase;
    return std::clamp(k, RayColourBase, RayColourBase + 127);
}

std::uint32_t RayClassColour(int k, std::uint32_t previous)
{
    static const std::uint32_t classes[8] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFF0000};
    const int c = k / 16;
    return c >= 0 && c < 8 ? classes[c] : previous;
}

std::vector<CubeLine> RayLines(const std::vector<TomographyRay>& Rays, int distortion, double B, bool ShowRayColours,
                               double low, double high, int TimeUnitIndex)
{
    CubeExtent e;
    e.Reset();
    for (const TomographyRay& r : Rays) e.Add(r.X1, r.Y1, r.Z1), e.Add(r.X2, r.Y2, r.Z2);
    NormaliseCubeExtent(e, distortion);
    if (low > high) low = high = 0.0;
    std::vector<CubeLine> lines;
    std::uint32_t colour = CubeBlue;
    for (const TomographyRay& r : Rays) {
        if (ShowRayColours) colour = RayClassColour(RayColourIndex(RayVelocity(r, TimeUnitIndex), low, high), colour);
        lines.push_back({ViewMark(e, r.X1, r.Y1, r.Z1, B, colour), ViewMark(e, r.X2, r.Y2, r.Z2, B, colour)});
    }
    return lines;
}

// --- hodogram -------------------------------------------------------------------------------

bool HodogramMarks(const std::string& DataFile, double Window, double ActTime, int& ActTraceNumber, int Actcomp,
                   int Alignment, double B, std::vector<CubeMark>& Marks, int& WindowStart)
{
    if (DataFile.empty() || !(Window > 0.0)) return false;
    ForeignDataFile f;
    if (!f.Open(DataFile) || !(TimeIncrement > 0.0f)) return false;
    const int n = static_cast<int>(std::nearbyint(Window / TimeIncrement));
    if (n <= 0) return false;
    ActTraceNumber += 1 - Actcomp;
    if (ActTraceNumber < 1 || ActTraceNumber + 2 > f.Traces()) return false;
    int s0 = static_cast<int>(std::nearbyint(ActTime / TimeIncrement)) + 1;
    if (Alignment == 1) s0 -= n / 2;
    else if (Alignment == 2) s0 -= n;
    WindowStart = s0;
    std::vector<float> c[3];
    auto trace = std::make_unique<FilterArray>();
    float m = 0.0f;
    for (int k = 0; k < 3; ++k) {
        f.Samples(ActTraceNumber + k, *trace);
        c[k].assign(std::size_t(n) + 1, 0.0f);
        for (int i = 1; i <= n; ++i) {
            const int s = s0 + i - 1;
            const float v = s >= 1 && s <= int(SamplesPerTrace) ? (*trace)[std::size_t(s)] : 0.0f;
            c[k][std::size_t(i)] = v;
            m = std::max(m, std::fabs(v));
        }
    }
    Marks.clear();
    if (!(m > 0.0f)) return true;
    const int step = std::max(1, n / HodogramMaxPoints);
    for (int i = 1; i <= n; ++i) {
        if (i % step != 0) continue;
        Marks.push_back({B / 2 * c[0][std::size_t(i)] / m, B / 2 * c[1][std::size_t(i)] / m,
                         B / 2 * c[2][std::size_t(i)] / m, CubeBlue});
    }
    return true;
}
