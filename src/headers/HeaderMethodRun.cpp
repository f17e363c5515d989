/*
 * Runs a header method over a work file block by block and holds the position checks that the
 * methods and their callers share. RunHeaderMethod lets the method prepare on the whole file, then
 * decodes each record, passes it to apply and encodes the result into a second buffer, so a
 * neighbour that TraceSource finds in the current block is still as read. The checks first gather
 * values trace by trace and judge them once the scan is over. Their texts come back empty when
 * there is nothing to say, and callers test for that. MakeHeaderMethod chooses the method by name
 * and wraps the shifts in one that reports moved origins.
 */
#include "headers/HeaderMethodRun.h"

#include "base/SinglePositions.h"
#include "base/TraceRecords.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/HeaderEditMethods.h"
#include "headers/OffsetCorrection.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

TraceSource::TraceSource(WorkFileRewrite& rewrite, std::int64_t traces) : rewrite_(rewrite), traces_(traces) {}

// The block stays the caller's memory and only its pointer is kept, so it must remain valid and
// unchanged while header() is used. first is a record index counted from 0, not a trace number.
void TraceSource::setBlock(std::int64_t first, std::int64_t count, const unsigned char* block)
{
    blockFirst_ = first;
    blockCount_ = count;
    block_ = block;
}

// Trace numbers run from 1 to the trace count; anything else gives false, which lets methods ask
// for i + 1 at the last trace. A trace inside the current block is decoded from memory, any other
// is read singly through record_. With a block of 50 records from index 100, trace 120 has index
// 119 and is record 19 of the block.
bool TraceSource::header(std::int64_t i, TraceHeader& h)
{
    if (i < 1 || i > traces_) return false;
    const std::int64_t index = i - 1;
    if (block_ && index >= blockFirst_ && index < blockFirst_ + blockCount_) {
        DecodeTraceHeader(block_ + (index - blockFirst_) * static_cast<std::int64_t>(rewrite_.recordSize()),
                          rewrite_.format(), h);
        return true;
    }
    return rewrite_.read(index, record_, h);
}

// Adds half the shot-receiver offset to the receiver: shot 10 and receiver 4 give (10 - 4) * 0.5 +
// 4 = 7. To be called after shot and receiver have their new values, since the CMP is derived from
// them.
void SetMidpointCMP(TraceHeader& h)
{
    h.CMPX = (h.ShotX - h.ReceiverX) * 0.5 + h.ReceiverX;
    h.CMPY = (h.ShotY - h.ReceiverY) * 0.5 + h.ReceiverY;
}

// Stops at the first coordinate that is not 0. A header that cannot be read ends the scan as the
// end of the file does, so false means that none was found up to there.
bool TracesCarryPositions(TraceSource& source, bool withShots, bool withZ)
{
    TraceHeader h;
    for (std::int64_t i = 1; i <= source.count() && source.header(i, h); ++i) {
        if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || (withZ && h.ReceiverZ != 0.0)) return true;
        if (withShots && (h.ShotX != 0.0 || h.ShotY != 0.0)) return true;
    }
    return false;
}

// An empty where reports that there are no positions at all; otherwise it names the one point
// shared by the traces, as TrackPoints::where() words it.
void ReportNoPositions(const std::string& fileName, const std::string& notDone, const std::string& where)
{
    ShowErrorOK(fileName + ": no trace carries a position" + (where.empty() ? "" : " of its own (" + where + ")") +
                " - " + notDone + ", the trace headers are left as they were");
}

void TrackPoints::add(const TraceHeader& h)
{
    // Coordinates not asked for enter as 0, so they can set neither nonZero_ nor spread_. Index 0
    // to 2 is the receiver, 3 and 4 the shot; where() relies on this order.
    const double p[5] = {h.ReceiverX, h.ReceiverY, withZ_ ? double{h.ReceiverZ} : 0.0,
                         withShots_ ? double{h.ShotX} : 0.0, withShots_ ? double{h.ShotY} : 0.0};
    for (int k = 0; k < 5; ++k) {
        if (p[k] != 0.0) nonZero_ = true;
        // Comparing with the first trace is enough: if no later one differs from it, all lie at
        // one point.
        if (count_ == 0) first_[k] = p[k];
        else if (p[k] != first_[k]) spread_ = true;
    }
    ++count_;
}

// Empty for a usable track and also when everything is 0; ReportNoPositions then leaves out the
// "of its own" part.
std::string TrackPoints::where() const
{
    if (alongTrack() || !nonZero_) return {};
    // x is the index of the x value, 0 for the receiver and 3 for the shot, with y right behind
    // it. Only the receiver has a z.
    const auto point = [this](int x) {
        std::string text = "x " + CoordinateText(first_[x]) + ", y " + CoordinateText(first_[x + 1]);
        if (x == 0 && withZ_) text += ", z " + CoordinateText(first_[2]);
        return text;
    };
    if (!withShots_) return "every receiver lies at " + point(0);
    // A receiver z other than 0 goes to the longer text, because the shot is held without z and
    // the two cannot be called one point.
    if (first_[0] == first_[3] && first_[1] == first_[4] && first_[2] == 0.0) return "every trace stands at " + point(0);
    return "every receiver lies at " + point(0) + " and every shot at " + point(3);
}

// Traces must come in file order. One at 0/0 waits in pending_ until the next placed trace,
// because it is judged by the distance from the origin of its neighbours on both sides.
void OriginDropouts::add(std::int64_t i, const TraceHeader& h)
{
    const double x = h.ReceiverX, y = h.ReceiverY;
    if (x == 0.0 && y == 0.0 && h.ShotX == 0.0 && h.ShotY == 0.0) {
        pending_.push_back(i);
        return;
    }
    const double r = std::hypot(x, y);
    if (placed_) {
        // Measured from the last placed trace, so the jumps to 0/0 and back never enter the steps
        // that set the reach.
        const double step = std::hypot(x - lastX_, y - lastY_);
        if (step > 0.0) steps_.push_back(step);
    }
    for (std::int64_t t : pending_) runs_.push_back({t, lastR_, r});
    pending_.clear();
    placed_ = true;
    lastX_ = x, lastY_ = y, lastR_ = r;
}

// With steps around 1 the reach is 100: a 0/0 trace between neighbours 5000 from the origin is a
// dropout, while one beside a trace at 50 is taken as part of a track that passes the origin.
std::vector<std::int64_t> OriginDropouts::traces() const
{
    // Fewer than two traces off the origin give no step to judge by: none is a dropout.
    if (steps_.empty()) return {};
    std::vector<Run> runs = runs_;
    // Works on a copy, so the collected state stays as it is. Traces still pending have no placed
    // trace after them, which -1 marks.
    for (std::int64_t t : pending_) runs.push_back({t, lastR_, -1});
    const double far = OriginDropoutReach(steps_);
    std::vector<std::int64_t> dropouts;
    for (const Run& run : runs) {
        if (run.before < 0 && run.after < 0) continue;
        // A missing neighbour (negative distance) does not speak against a dropout, but each one
        // that exists must lie beyond the reach.
        if ((run.before < 0 || run.before > far) && (run.after < 0 || run.after > far)) dropouts.push_back(run.trace);
    }
    return dropouts;
}

namespace {

// The middle of the steps (the upper one of an even count); the steps are reordered.
double MedianStep(std::vector<double>& steps)
{
    // Needs at least one step, since the middle element is dereferenced; the callers test for
    // empty first. For 1, 2, 3, 9 the index is 2 and the result 3.
    auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

} // namespace

// Takes the steps by value because it removes and reorders them. Steps of 0, 0, 0, 1, 1 leave 1,
// 1, so the reach is 100 instead of 0.
double OriginDropoutReach(std::vector<double> steps)
{
    // Only the steps between distinct positions: where positions are rounded (to whole metres,
    // say), neighbouring traces repeat one and most steps are 0, and a median of 0 would take
    // every trace at 0/0 beside one a metre off for a dropout.
    std::erase_if(steps, [](double step) { return !(step > 0.0) || !std::isfinite(step); });
    // No two traces stand apart: nothing to judge by, no trace lies beyond the reach.
    if (steps.empty()) return HUGE_VAL;
    return 100.0 * MedianStep(steps);
}

// Finds how far apart neighbouring single floats lie at the largest coordinate, to be set against
// the spacing of the traces. It works from magnitudes alone, so it foretells the rounding even
// when x and y still hold full precision.
SinglePositionGrain SinglePositionGrainOf(const std::vector<double>& x, const std::vector<double>& y,
                                          double traceIncrement)
{
    SinglePositionGrain g;
    const std::size_t n = std::min(x.size(), y.size());
    // The largest magnitude of each coordinate that changes: a constant one holds no staircase.
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL}, largest[2] = {0.0, 0.0};
    std::vector<double> steps;
    for (std::size_t i = 0; i < n; ++i) {
        const double v[2] = {x[i], y[i]};
        for (int k = 0; k < 2; ++k) {
            if (!std::isfinite(v[k])) continue;
            low[k] = std::min(low[k], v[k]), high[k] = std::max(high[k], v[k]);
            largest[k] = std::max(largest[k], std::fabs(v[k]));
        }
        if (i > 0) {
            const double step = std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
            // Repeated positions are left out, as they would pull the median towards 0.
            if (step > 0.0 && std::isfinite(step)) steps.push_back(step);
        }
    }
    double spacing = traceIncrement > 0.0 ? traceIncrement : HUGE_VAL;
    // The smaller of trace increment and median step counts. With neither the spacing stays
    // infinite and the result is returned without an axis.
    if (!steps.empty()) spacing = std::min(spacing, MedianStep(steps));
    // Tells the message which of the two was used, and with it whether a unit is appended.
    g.increment = spacing == traceIncrement;
    if (!std::isfinite(spacing)) return g;
    for (int k = 0; k < 2; ++k) {
        // This also passes over a coordinate without a finite value, whose low is still above its
        // high.
        if (!(high[k] > low[k])) continue;
        // Single floats between 4194304 and 8388608 lie 0.5 apart, so a largest value of 4500000
        // gives a grain of 0.5.
        const float single = static_cast<float>(largest[k]);
        const double grain = double(std::nextafter(single, HUGE_VALF)) - double(single);
        // The coarser coordinate is reported, 1 for x and 2 for y; x stays when both are equal.
        if (g.axis == 0 || grain > g.grain) g.grain = grain, g.at = largest[k], g.axis = k + 1;
    }
    g.spacing = spacing;
    return g;
}

std::string SinglePositionsText(const std::string& fileName, int format, const SinglePositionGrain& grain,
                                const std::string& what)
{
    // Only formats 0 and 1 are named as holding positions in single floats. The empty text makes
    // SinglePositionsOfFileText go on to look for a staircase in the values.
    if ((format != 0 && format != 1) || !grain.coarse()) return {};
    char text[200];
    std::snprintf(text, sizeof text, "at %s %.10g to steps of %.6g - coarser than a tenth of the %s %.6g",
                  grain.axis == 1 ? "x" : "y", grain.at, grain.grain,
                  grain.increment ? "trace spacing" : "step between traces", grain.spacing);
    return fileName + ": its record format \"" + (format == 0 ? "old 16 bit integer" : "old 32 bit floating point") +
           "\" holds the trace positions as single floats, " + text +
           (grain.increment ? " " + std::string(DistanceDimension) : std::string()) + ": " +
           what + "; the formats \"new 16 bit integer\" and \"new 32 bit floating point\" keep positions at full precision";
}

// Looks for rounding in the values themselves, whatever format holds them now. With a trace
// increment of 0.02, x values 100, 100, 100.5, 100.5, 101 stand still twice and move by 0.5 each
// time, so the step found is 0.5.
PositionStaircase PositionStaircaseOf(const std::vector<double>& x, const std::vector<double>& y,
                                      const std::vector<std::int32_t>& ensembles, double traceIncrement)
{
    PositionStaircase s;
    const std::size_t n = std::min(x.size(), y.size());
    // A change of ensemble starts a new line, and the jump to it is no step along the track. With
    // too few ensemble numbers the whole file counts as one line. i must be at least 1.
    const auto sameLine = [&](std::size_t i) {
        return ensembles.size() < n || ensembles[i] == ensembles[i - 1];
    };
    std::vector<double> steps;
    for (std::size_t i = 1; i < n; ++i) {
        if (!sameLine(i)) continue;
        const double step = std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
        if (!std::isfinite(step)) continue;
        ++s.neighbours;
        if (step == 0.0) ++s.repeated;
        else steps.push_back(step);
    }
    double spacing = traceIncrement > 0.0 ? traceIncrement : HUGE_VAL;
    s.increment = traceIncrement > 0.0;
    if (!s.increment && !steps.empty()) spacing = MedianStep(steps);
    if (!std::isfinite(spacing)) return s;
    for (int k = 0; k < 2; ++k) {
        const std::vector<double>& v = k == 0 ? x : y;
        bool stays = false;
        double smallest = HUGE_VAL, largest = 0.0;
        std::vector<double> moves;
        for (std::size_t i = 1; i < n; ++i) {
            if (!sameLine(i) || !std::isfinite(v[i]) || !std::isfinite(v[i - 1])) continue;
            const double d = std::fabs(v[i] - v[i - 1]);
            if (d == 0.0) {
                stays = true;
            } else {
                moves.push_back(d);
                smallest = std::min(smallest, d);
            }
            largest = std::max(largest, std::fabs(v[i]));
        }
        // A staircase needs a trace that stands still, one that moves, and a smallest move above a
        // tenth of the spacing; finer steps do not matter at this spacing.
        if (!stays || moves.empty() || !(smallest > spacing / 10.0)) continue;
        // Whole multiples of the smallest step: the grain of the values, not a track that
        // stands still now and then.
        const bool lattice = std::all_of(moves.begin(), moves.end(), [&](double d) {
            // The tolerance grows with the ratio. Beside a smallest step of 0.5, a move of 1.5
            // gives 3 and fits, while 0.7 gives 1.4 and rules the lattice out.
            const double r = d / smallest;
            return std::fabs(r - std::nearbyint(r)) <= 1e-6 * r;
        });
        // Of two stepped coordinates the one with the larger step is kept.
        if (!lattice || smallest <= s.step) continue;
        s.axis = k + 1, s.step = smallest, s.at = largest;
    }
    s.spacing = spacing;
    return s;
}

std::string PositionStaircaseText(const std::string& fileName, const PositionStaircase& staircase,
                                  const std::string& what)
{
    if (!staircase.coarse()) return {};
    char text[240];
    std::snprintf(text, sizeof text,
                  "its trace positions step by %.6g in %s (at %.10g; %lld of %lld neighbouring traces at one "
                  "position) - coarser than a tenth of the %s %.6g",
                  staircase.step, staircase.axis == 1 ? "x" : "y", staircase.at,
                  static_cast<long long>(staircase.repeated), static_cast<long long>(staircase.neighbours),
                  staircase.increment ? "trace spacing" : "step between traces", staircase.spacing);
    return fileName + ": " + text + (staircase.increment ? " " + std::string(DistanceDimension) : std::string()) +
           ", as positions once held as single floats are: " + what;
}

// The header is loaded first because SampleFormat and TraceIncrement, used below, are not passed
// in. A failed scan gives the same empty text as a file with nothing to report.
std::string SinglePositionsOfFileText(const std::string& fileName, const std::string& what)
{
    LoadPositionFileHeader(fileName);
    std::vector<double> x, y;
    std::vector<std::int32_t> ensembles;
    if (!ScanTraceHeaders(fileName, [&](std::int64_t, const TraceHeader& h) {
            x.push_back(double{h.ReceiverX});
            y.push_back(double{h.ReceiverY});
            ensembles.push_back(h.EnsembleNo);
        }))
        return {};
    const std::string singles =
        SinglePositionsText(fileName, SampleFormat, SinglePositionGrainOf(x, y, TraceIncrement), what);
    // Rounding by the record format takes precedence; the staircase is for files where that check
    // says nothing.
    if (!singles.empty()) return singles;
    return PositionStaircaseText(fileName, PositionStaircaseOf(x, y, ensembles, TraceIncrement), what);
}

// The names must match those the method factories compare with, letter for letter. Any other name
// gives an empty text.
std::string SinglePositionsConsequence(const std::string& method)
{
    if (method == "calculate distancies")
        return "the distances are summed along the positions as held and climb in steps";
    if (method == "project on x-coord.")
        return "the distances and the positions projected on x are summed along the positions as held and climb in "
               "steps";
    if (method == "correct for offset in profile direction")
        return "the profile direction is taken from the positions as held, and the traces are moved off their line";
    if (method == "subtract constant value" || method == "multiply by constant value")
        return "the positions keep their steps, and distances summed along them (\"calculate distancies\") climb in "
               "steps";
    if (method == "exchange rec. -> distance") return "the distances taken from the receivers keep their steps";
    return {};
}

// A test of ranges only, hence "may": a small local grid passes as well. range is written only
// when the result is true and may be null.
bool PositionsMayBeDegrees(const std::vector<double>& x, const std::vector<double>& y, std::string* range)
{
    const std::size_t n = std::min(x.size(), y.size());
    // A first trace at 0/0 ends the test at once, without a look at the others.
    if (n == 0 || (x[0] == 0.0 && y[0] == 0.0)) return false;
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    bool zero[2] = {true, true};
    for (std::size_t i = 0; i < n; ++i) {
        const double v[2] = {x[i], y[i]};
        for (int k = 0; k < 2; ++k) {
            if (!std::isfinite(v[k])) return false;
            low[k] = std::min(low[k], v[k]), high[k] = std::max(high[k], v[k]);
            zero[k] = zero[k] && v[k] == 0.0;
        }
    }
    // An axis that is 0 throughout, as y is after "project on x-coord.", would always fit the
    // limits, so it rules degrees out.
    if (zero[0] || zero[1]) return false;
    const auto within = [&](int k, double limit) { return low[k] >= -limit && high[k] <= limit; };
    // Latitude may be in x or in y. x 8.5 with y 51.2 fits, x 200 with y 50 fits neither order.
    if (!((within(0, 90.0) && within(1, 180.0)) || (within(0, 180.0) && within(1, 90.0)))) return false;
    const auto extent = [&](int k) {
        return CoordinateText(low[k]) + (high[k] > low[k] ? " - " + CoordinateText(high[k]) : std::string());
    };
    if (range) *range = "x " + extent(0) + ", y " + extent(1);
    return true;
}

bool ReceiversMayBeDegrees(const std::string& fileName, std::string& range)
{
    LoadPositionFileHeader(fileName);
    std::vector<double> x, y;
    if (!ScanTraceHeaders(fileName, [&](std::int64_t, const TraceHeader& h) {
            // Copies of the packed header's fields: a reference to one would be misaligned.
            x.push_back(double{h.ReceiverX});
            y.push_back(double{h.ReceiverY});
        }))
        return false;
    return PositionsMayBeDegrees(x, y, &range);
}

void ReportOriginDropouts(const std::string& fileName, const std::vector<std::int64_t>& traces,
                          const std::string& notDone)
{
    ShowErrorOK(fileName + ": " + TraceListText(traces) + (traces.size() == 1 ? " lies" : " lie") +
                " at 0/0 (shot and receiver) among positions far from it, no position of the track - " + notDone +
                ", the trace headers are left as they were");
}

// True means the method may go on. The whole file is scanned first, so a method calling this from
// prepare refuses before any trace is changed.
bool RefuseOriginDropouts(TraceSource& source, const std::string& fileName, const std::string& notDone)
{
    OriginDropouts dropouts;
    TraceHeader h;
    for (std::int64_t i = 1; i <= source.count() && source.header(i, h); ++i) dropouts.add(i, h);
    const std::vector<std::int64_t> traces = dropouts.traces();
    if (traces.empty()) return true;
    ReportOriginDropouts(fileName, traces, notDone);
    return false;
}

// Expects ascending numbers, as only direct successors are joined: 3, 4, 5, 9, 12 become "traces
// 3-5, 9 and 12". Singular or plural follows the number of traces, not of runs.
std::string TraceListText(const std::vector<std::int64_t>& traces)
{
    std::vector<std::string> runs;
    for (std::size_t k = 0; k < traces.size();) {
        std::size_t end = k;
        while (end + 1 < traces.size() && traces[end + 1] == traces[end] + 1) ++end;
        runs.push_back(std::to_string(traces[k]) + (end > k ? "-" + std::to_string(traces[end]) : std::string()));
        k = end + 1;
    }
    if (runs.empty()) return {};
    std::string text = (traces.size() == 1 ? "trace " : "traces ") + runs.front();
    for (std::size_t k = 1; k < runs.size(); ++k) text += (k + 1 == runs.size() ? " and " : ", ") + runs[k];
    return text;
}

std::string CoordinateText(double value)
{
    // Room for the largest double, which takes 309 digits before the point.
    char text[400];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    // Cuts trailing zeros and then a bare point: 12.500000 becomes 12.5 and 7.000000 becomes 7.
    // Texts without a point, such as inf, stay as they are.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative value such as -0.0000001 is printed as -0.000000 and trimmed to "-0".
    return s == "-0" ? "0" : s;
}

namespace {

// The shifts ("subtract constant value", "correct for offset in profile direction") move every
// trace as they define, also one whose shot and receiver lie at 0/0, which carries no
// position: such a trace then stands where the shift put it, which no recording said. That is
// said once the file is written, naming the traces (every trace when none carried a position).
class ShiftSayingMovedOrigins : public HeaderMethod {
public:
    ShiftSayingMovedOrigins(std::unique_ptr<HeaderMethod> shift, std::string fileName)
        : shift_(std::move(shift)), fileName_(std::move(fileName))
    {
    }
    bool prepare(TraceSource& source) override
    {
        traces_ = source.count();
        return shift_->prepare(source);
    }
    bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) override
    {
        // Must be read before the shift is applied, because apply overwrites the same header.
        const bool atOrigin = h.ShotX == 0.0 && h.ShotY == 0.0 && h.ReceiverX == 0.0 && h.ReceiverY == 0.0;
        if (!shift_->apply(i, h, source)) return false;
        if (!atOrigin) {
            // One trace with a position is enough to keep finished() from saying that no trace
            // carried one.
            anyPosition_ = true;
        } else if (h.ShotX != 0.0 || h.ShotY != 0.0 || h.ReceiverX != 0.0 || h.ReceiverY != 0.0) {
            moved_.push_back(i);
            // Shot and receiver share a range per axis, since an offset correction can move them
            // to different places.
            widen(x_, h.ReceiverX), widen(x_, h.ShotX);
            widen(y_, h.ReceiverY), widen(y_, h.ShotY);
        }
        return true;
    }
    void finished() override
    {
        if (moved_.empty()) return;
        const auto range = [](const std::pair<double, double>& r) {
            return CoordinateText(r.first) + (CoordinateText(r.second) != CoordinateText(r.first)
                                                  ? " to " + CoordinateText(r.second)
                                                  : std::string());
        };
        const std::string where = "x " + range(x_) + ", y " + range(y_);
        // Both conditions are needed: traces that the shift left at 0/0, or that were not reached,
        // are not in moved_, and then the moved ones are listed instead.
        if (!anyPosition_ && static_cast<std::int64_t>(moved_.size()) == traces_)
            ShowNotice(fileName_ + ": no trace carried a position - every trace now stands at " + where);
        else
            ShowNotice(fileName_ + ": " + TraceListText(moved_) + " carried no position (shot and receiver at 0/0) - " +
                       (moved_.size() == 1 ? "it now stands at " : "they now stand at ") + where);
    }

private:
    static void widen(std::pair<double, double>& range, double v)
    {
        range.first = std::min(range.first, v), range.second = std::max(range.second, v);
    }

    std::unique_ptr<HeaderMethod> shift_;
    std::string fileName_;
    std::int64_t traces_ = 0;
    bool anyPosition_ = false;
    std::vector<std::int64_t> moved_;
    // Starts inverted, so the first value widened in becomes both ends.
    std::pair<double, double> x_{HUGE_VAL, -HUGE_VAL}, y_{HUGE_VAL, -HUGE_VAL};
};

} // namespace

// The three families are tried in turn, a null result passing the name on to the next. Of the edit
// methods only the subtraction is wrapped, while every offset correction is.
std::unique_ptr<HeaderMethod> MakeHeaderMethod(const std::string& name, const std::string& FileName, float Param1,
                                               float Param2, float Param3, float Param4)
{
    // The parameters as typed, where the caller gave them so.
    const auto typed = [](int k, float param) {
        const double* exact = TypedHeaderMethodParams ? &(*TypedHeaderMethodParams)[static_cast<std::size_t>(k - 1)] : nullptr;
        // The exact value counts only if it narrows to the float passed in: a typed 0.1 replaces
        // 0.1f and its rounding error. When the two do not belong together the float wins.
        return exact && static_cast<float>(*exact) == param ? *exact : static_cast<double>(param);
    };
    const double p1 = typed(1, Param1), p2 = typed(2, Param2), p3 = typed(3, Param3), p4 = typed(4, Param4);
    if (auto m = MakeHeaderEditMethod(name, FileName, p1, p2, p3)) {
        if (name == "subtract constant value") return std::make_unique<ShiftSayingMovedOrigins>(std::move(m), FileName);
        return m;
    }
    if (auto m = MakeOffsetCorrectionMethod(name, p1, p2, p3, p4))
        return std::make_unique<ShiftSayingMovedOrigins>(std::move(m), FileName);
    return MakeCoordinateConversionMethod(name, FileName);
}

// Failed is only ever set to true, so the caller must clear it beforehand. prepare comes before
// the first write, so a refusal or a cancelled question there leaves the records untouched.
void RunHeaderMethod(WorkFileRewrite& rewrite, std::int64_t traces, HeaderMethod& method, bool& Failed)
{
    TraceSource source(rewrite, traces);
    if (!method.prepare(source)) {
        Failed = true;
        return;
    }
    const auto recordSize = static_cast<std::int64_t>(rewrite.recordSize());
    const std::int64_t perBlock = rewrite.blockRecords();
    // The records as read (what the methods see of other traces) and as changed.
    ByteBlock in(static_cast<std::size_t>(perBlock * recordSize));
    ByteBlock out(in.size());
    rewrite.writeDirectly();
    // The shared header is used as the working copy, so code that reads CurrentTraceHeader during
    // apply sees the trace being changed.
    TraceHeader& h = CurrentTraceHeader;
    std::int64_t done = 0;
    for (std::int64_t first = 0; first < traces; first += perBlock) {
        const std::int64_t wanted = std::min(perBlock, traces - first);
        const std::int64_t count = rewrite.readRecords(first, wanted, in.data());
        // The copy carries over whatever bytes of a record EncodeTraceHeader does not set.
        std::memcpy(out.data(), in.data(), static_cast<std::size_t>(count * recordSize));
        // Set to the input buffer, not the output: smoothing, for example, must average receivers
        // as they were read and not ones already smoothed in this block.
        source.setBlock(first, count, in.data());
        for (std::int64_t r = 0; r < count; ++r) {
            unsigned char* record = out.data() + r * recordSize;
            DecodeTraceHeader(record, rewrite.format(), h);
            // Methods count traces from 1: record 4 of a block that starts at index 1000 is trace
            // 1005.
            if (!method.apply(first + r + 1, h, source)) {
                Failed = true;
                return;
            }
            // Called before encoding, while h still holds the values as the method left them.
            WatchWrittenPositions(first + r + 1, h, rewrite.format());
            EncodeTraceHeader(h, rewrite.format(), record);
        }
        if (!rewrite.writeRecords(out.data(), count)) {
            Failed = true;
            return;
        }
        // Counts only records already written, which tells finish() where the changed part ends.
        done = first + count;
        // A record that cannot be read ends the changes; it and the rest are copied as they are.
        // A probe ends where positions would be rounded.
        if (count != wanted || (PositionNarrowingGate && PositionNarrowingGate->seen())) break;
    }
    if (!rewrite.finish(done)) {
        Failed = true;
        return;
    }
    // Reached only after finish() succeeded, so a method's closing notice never speaks of a failed
    // run.
    method.finished();
}
