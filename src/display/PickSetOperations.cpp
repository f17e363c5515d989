/*
 * Ties picks to the traces of a data file: it converts between trace numbers and profile
 * distances, sorts and selects picks, and moves them onto features of the recorded traces.
 * AdjustPicksToData is the centre: it opens the file, chooses a helper by mode and hands the
 * result on for redrawing, while AdjustPicksOfCode wraps it to limit an adjustment to one pick
 * code. The helpers pass traces through shared program-wide buffers: a trace has to be read before
 * its header or samples are used, and the next read replaces them. Traces, samples and picks all
 * count from 1.
 */
#include "display/PickSetOperations.h"

#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/SampleNumbers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "state/PlotSettings.h"
#include "display/PickDrawing.h"
#include "platform/MessageDialogs.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// round(x) to an Integer, halves to even; values beyond the Integer range are limited to it.
int RoundToInt(double x)
{
    // A NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(x), double(INT_MIN), double(INT_MAX)));
}

// The distances of the traces of slot 1's data file, for the nearest-trace search: the
// program-wide table when it is filled, else read once from the file.
class TraceDistances {
public:
    // Reads the file only when the program-wide table is empty. If the file cannot be opened, own_
    // stays empty and the search is given an empty table.
    TraceDistances()
    {
        if (!TraceDistanceTable.empty()) return;
        RecordFile f;
        if (NumberOfTraces > 0 && f.openRead(SlotFileName[1], static_cast<std::size_t>(TraceRecordSize()))) {
            own_.assign(static_cast<std::size_t>(std::min(NumberOfTraces, TraceTableCapacity)), 0.0f);
            ReadDistances(f, own_, static_cast<int>(own_.size()), SamplesPerTrace);
        }
        ClearIOResult();
    }
    // Chooses the table anew at each call, so a program-wide table filled in the meantime takes
    // precedence over own_. The distance found is dropped; only the trace number is returned.
    int NearestTrace(double distance) const
    {
        int trace = 1;
        float found = 0.0f;
        const std::vector<float>& table = TraceDistanceTable.empty() ? own_ : TraceDistanceTable;
        FindNearestTraceByDistance(trace, table, true, SlotFileName[1], found, static_cast<float>(distance));
        return trace;
    }

private:
    std::vector<float> own_;
};

// The trace of a distance on the regular grid (TraceIncrement > 0).
int GridTraceOfDistance(double distance)
{
    // Limited to the int range only, so a distance off the profile gives a number outside
    // 1..NumberOfTraces; callers that go on to read the trace must check it. The division needs
    // the positive increment.
    return ClippedSampleNumber((distance - ProfileStartPosition) / TraceIncrement, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max());
}

// Trace 1 lies at ProfileStartPosition: with a start of 10 and an increment of 0.5, trace 5 lies
// at 12.
double GridDistanceOfTrace(int trace) { return (trace - 1) * double(TraceIncrement) + ProfileStartPosition; }

// The data file of an adjustment, read a trace at a time into CurrentTraceHeader and
// TraceSamples.
class AdjustedTraces {
public:
    explicit AdjustedTraces(const std::string& name)
    {
        open_ = file_.openRead(name, static_cast<std::size_t>(TraceRecordSize()));
        count_ = open_ ? TracesHeldInFile(file_, NumberOfTraces) : 0;
        ClearIOResult();
    }
    bool IsOpen() const { return open_; }
    // The traces there are to read: the header's count, at most the records of the file.
    int Count() const { return count_; }
    static bool Exists(int trace) { return trace >= 1 && trace <= NumberOfTraces; }
    // Replaces the contents of CurrentTraceHeader and TraceSamples, so whatever is still needed of
    // the previous trace must be copied before the call. Records of the file count from 0, hence
    // trace - 1.
    void Read(int trace)
    {
        file_.seek(trace - 1);
        ReadTraceRecord(file_, TraceSamples, SamplesPerTrace);
        ClearIOResult();
    }
    // The profile distance of the trace just read.
    static double Distance(int trace)
    {
        // With header distances the argument is not looked at: the value belongs to whichever
        // trace was read last. Only the grid formula depends on the number.
        return TraceHeaderDistances ? CurrentTraceHeader.Distance : GridDistanceOfTrace(trace);
    }

private:
    RecordFile file_;
    bool open_ = false;
    int count_ = 0;
};

// Expects the trace to have been read already. Time, amplitude, trace number and code of the pick
// stay as they are, so a caller that moves a pick to another trace sets those itself.
void TakeTracePosition(PickRecord& p, int trace)
{
    const TraceHeader& h = CurrentTraceHeader;
    p.Distance = AdjustedTraces::Distance(trace);
    p.ShotX = h.ShotX, p.ShotY = h.ShotY, p.ShotZ = h.ShotZ;
    p.ReceiverX = h.ReceiverX, p.ReceiverY = h.ReceiverY, p.ReceiverZ = h.ReceiverZ;
}

// The sample (1..SamplesPerTrace) nearest to a time.
int SampleOfTime(double time)
{
    // The clipping lets callers index TraceSamples with the result even when a pick's time lies
    // outside the trace. Without a time increment each time maps to sample 1, which also avoids
    // the division by zero.
    return TimeIncrement > 0 ? ClippedSampleNumber((time - StartTime) / TimeIncrement, 1, SamplesPerTrace) : 1;
}

// Sample 1 lies at StartTime: with a start of 0 and an increment of 0.5, sample 11 lies at 5.
double TimeOfSample(int s) { return (s - 1) * double(TimeIncrement) + StartTime; }

float Sample(int s) { return TraceSamples[static_cast<std::size_t>(s)]; }

// Mode 10: a pick at every trace with a marker.
void AddMarkerPicks(AdjustedTraces& data, PickSet& Picks, int code)
{
    // PickSet::Add replaces the last pick of a full set, so this test and the loop condition stop
    // before an existing pick would be overwritten.
    if (Picks.Count() >= MaxPickCount) return;
    // Sample 11 lies ten increments after StartTime, which is the travel time given below; on
    // shorter traces the amplitude comes from the last sample instead.
    const int sample = std::clamp(11, 1, std::max<int>(SamplesPerTrace, 1));
    for (int t = 1; t <= data.Count() && Picks.Count() < MaxPickCount; ++t) {
        data.Read(t);
        if (CurrentTraceHeader.Marker == 0) continue;
        PickRecord p;
        p.TravelTime = 10 * double(TimeIncrement) + StartTime;
        p.TraceNumber = t;
        p.PickCode = code;
        p.Amplitude = Sample(sample);
        TakeTracePosition(p, t);
        // Marker picks go behind the existing ones, without a look at picks already on the same
        // trace, so the set is in general no longer ordered by trace.
        Picks.Add(p);
    }
}

// Mode -2: each pick takes the first trace at its shot and receiver position; picks without
// one are deleted.
void MatchTracesByPosition(AdjustedTraces& data, PickSet& Picks, int First, int& Last)
{
    struct Position {
        double sx, sy, sz, rx, ry, rz, distance;
    };
    // The positions of all traces are gathered once, so that each pick searches memory instead of
    // reading the file again. Trace t is at index t - 1.
    std::vector<Position> traces;
    traces.reserve(static_cast<std::size_t>(data.Count()));
    for (int t = 1; t <= data.Count(); ++t) {
        data.Read(t);
        const TraceHeader& h = CurrentTraceHeader;
        traces.push_back({h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ, AdjustedTraces::Distance(t)});
    }
    // PickPositionTolerance is a percentage of the trace increment: 10 with an increment of 0.5
    // allows 0.05. With an increment of 0 only exactly equal positions match.
    const double tolerance = PickPositionTolerance * 0.01 * TraceIncrement;
    int i = First;
    while (i <= Last && i <= Picks.Count()) {
        PickRecord& p = Picks.Pick(i);
        // Compares the sum of the four x and y differences, not a true distance, and leaves z out.
        // The first trace within the tolerance wins, even if a later one is closer.
        auto match = std::find_if(traces.begin(), traces.end(), [&p, tolerance](const Position& q) {
            return std::fabs(p.ShotX - q.sx) + std::fabs(p.ShotY - q.sy) + std::fabs(p.ReceiverX - q.rx) +
                       std::fabs(p.ReceiverY - q.ry) <=
                   tolerance;
        });
        if (match == traces.end()) {
            // The erase moves the next pick into place i and makes p invalid, so the loop
            // continues at once without advancing i. Last is the caller's variable and shrinks
            // too, which keeps the caller's range on the same picks.
            Picks.Records.erase(Picks.Records.begin() + (i - 1));
            --Last;
            continue;
        }
        p.TraceNumber = static_cast<std::int32_t>(match - traces.begin()) + 1;
        p.Distance = match->distance;
        p.ShotX = match->sx, p.ShotY = match->sy, p.ShotZ = match->sz;
        p.ReceiverX = match->rx, p.ReceiverY = match->ry, p.ReceiverZ = match->rz;
        ++i;
    }
}

// Mode -3: a time further than Threshold from the median of its neighbours takes the median.
void SmoothPickTimes(PickSet& Picks, int First, int Last, const PickAdjustment& a)
{
    if (a.Threshold <= 0) return;
    // Half the window, counted in picks: a width of 5 with an increment of 1 gives 5 / 2 = 2, so
    // two picks on either side. Neighbours are taken by their place in the list, so the picks
    // should be in trace order. Without a positive increment the window is the pick alone.
    const int w = TraceIncrement > 0 ? RoundToInt(a.SmoothWidth / TraceIncrement) / 2 : 0;
    std::vector<float> window;
    for (int i = First; i <= Last; ++i) {
        window.assign(1, 0.0f); // RangeMeanOrMedian reads from index 1
        // The window is cut off at First and Last, so picks near the ends have fewer neighbours
        // and picks outside the range have no influence.
        for (int j = std::max(i - w, First); j <= std::min(i + w, Last); ++j)
            window.push_back(static_cast<float>(Picks.Pick(j).TravelTime));
        const float median = RangeMeanOrMedian(window.data(), 1, static_cast<int>(window.size()) - 1, 1);
        PickRecord& p = Picks.Pick(i);
        // Times are replaced in place, so the windows of the following picks already contain the
        // corrected values.
        if (std::fabs(p.TravelTime - median) > a.Threshold) p.TravelTime = median;
    }
}

// Mode -4: the strongest sample of the pick's sign in a window before the pick.
void PickAmplitudeInWindow(PickRecord& p, const PickAdjustment& a)
{
    if (TimeIncrement <= 0) return;
    // Window and centre may each be limited to the ends of the int range; 64-bit values keep the
    // sums below from overflowing.
    const std::int64_t W = ClippedSampleNumber(a.AmplitudeWindow / TimeIncrement, INT_MIN, INT_MAX);
    const std::int64_t centre = ClippedSampleNumber((p.TravelTime - StartTime) / TimeIncrement, INT_MIN, INT_MAX);
    const int sign = SampleSign(p.Amplitude);
    // Samples weaker than 30 percent of the pick's present amplitude do not count.
    const float limit = 0.3f * std::fabs(p.Amplitude);
    int best = 0;
    // The window is W samples long and centred W samples before the pick: W = 10 and centre = 100
    // search samples 85 to 95. Both ends are cut to the trace, so the loop may not run at all.
    // Among equally strong samples the earliest is kept.
    for (int s = static_cast<int>(std::clamp<std::int64_t>(centre - W - W / 2, 1, INT_MAX));
         s <= std::min<std::int64_t>(centre - W + W / 2, SamplesPerTrace); ++s)
        if (SampleSign(Sample(s)) == sign && std::fabs(Sample(s)) >= limit &&
            (best == 0 || std::fabs(Sample(s)) > std::fabs(Sample(best))))
            best = s;
    // No sample qualified, and the pick stays unchanged.
    if (best == 0) return;
    p.Amplitude = Sample(best);
    p.TravelTime = TimeOfSample(best);
}

// Modes 2 and 3: the extremum on the pick's trace and its neighbours; the earliest (2) or
// the strongest (3) wins.
void SnapOverNeighbours(AdjustedTraces& data, PickRecord& p, int X, int mode, int maxShift)
{
    // Each candidate carries its own copy of the trace position, because reading the next trace
    // overwrites CurrentTraceHeader.
    struct Result {
        double time = 0;
        float amplitude = 0;
        int trace = 0;
        PickRecord position;
    };
    const int trace = p.TraceNumber;
    data.Read(trace);
    // The sign at the pick on its own trace is used for the neighbours too, so all candidates
    // belong to the same polarity.
    const int sign = SampleSign(Sample(X));
    // The index is passed by reference and comes back at the extremum found. The search on the
    // next trace starts there, which lets it follow an event that dips from trace to trace.
    auto search = [&](int t, int& index) {
        Result r;
        SnapPickToExtremum(true, r.amplitude, r.time, TraceSamples.data(), maxShift, index, sign);
        r.trace = t;
        TakeTracePosition(r.position, t);
        return r;
    };
    int pickIndex = X;
    Result best = search(trace, pickIndex);
    auto consider = [&](const Result& r) {
        // Both comparisons are strict, so on a tie the candidate found first is kept, beginning
        // with the pick's own trace.
        if (mode == 2 ? r.time < best.time : std::fabs(r.amplitude) > std::fabs(best.amplitude)) best = r;
    };
    int index = pickIndex;
    for (int t = trace - 1; t >= trace - PickNeighbourTraces && t >= 1; --t) {
        data.Read(t);
        consider(search(t, index));
    }
    // The second direction starts again from the extremum on the pick's own trace, not from where
    // the first direction ended.
    index = pickIndex;
    for (int t = trace + 1; t <= trace + PickNeighbourTraces && t <= NumberOfTraces; ++t) {
        data.Read(t);
        consider(search(t, index));
    }
    const PickRecord& q = best.position;
    p.TravelTime = best.time;
    p.Amplitude = best.amplitude;
    // The pick may change its trace here, so a set that was sorted by trace number may need
    // sorting again.
    p.TraceNumber = best.trace;
    p.Distance = q.Distance;
    p.ShotX = q.ShotX, p.ShotY = q.ShotY, p.ShotZ = q.ShotZ;
    p.ReceiverX = q.ReceiverX, p.ReceiverY = q.ReceiverY, p.ReceiverZ = q.ReceiverZ;
}

// Mode 4: the static of the shot and receiver elevations below the reference level.
void CorrectElevation(AdjustedTraces& data, PickRecord& p)
{
    if (!UseTraceHeaderElevationsChecked) return;
    data.Read(p.TraceNumber);
    const double v = double(PlotVelocity) * PickVelocityFactor();
    const double e = ElevationReference;
    // Adds the way from receiver and shot up to the reference level: with a level of 100, both at
    // 98 and v = 0.1, the time grows by 4 / 0.1 = 40. Positions above the level shorten the time.
    // A velocity of 0 or less leaves it unchanged.
    if (v > 0)
        p.TravelTime += ((e - CurrentTraceHeader.ReceiverZ) + (e - CurrentTraceHeader.ShotZ)) / v;
}

} // namespace

// UnitScaleFactors delivers two factors at once; only the distance factor is passed on.
float PickVelocityFactor()
{
    float distFactor = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    return distFactor;
}

// The check compares with the regular grid, so it reports a match whenever distances come from
// trace headers, and also for an empty set. Without a positive increment the expected number is 0,
// which no pick on a real trace has.
bool PicksMatchTraceNumbers(const PickSet& Picks)
{
    if (TraceHeaderDistances) return true;
    bool match = true;
    for (const PickRecord& p : Picks.Records) {
        const int expected = TraceIncrement > 0 ? GridTraceOfDistance(p.Distance) : 0;
        if (p.TraceNumber != expected) match = false;
    }
    return match;
}

void PickTraceNumbersFromDistances(PickSet& Picks)
{
    if (Picks.Count() < 1) return;
    if (TraceHeaderDistances) {
        // Built once ahead of the loop, since the constructor may read the distances of the whole
        // file.
        const TraceDistances distances;
        for (PickRecord& p : Picks.Records) p.TraceNumber = distances.NearestTrace(p.Distance);
    } else if (TraceIncrement > 0) {
        for (PickRecord& p : Picks.Records) p.TraceNumber = GridTraceOfDistance(p.Distance);
    }
}

// On the grid the distance follows from the trace number. With header distances the direction is
// reversed: the distances stand and the trace numbers are derived from them.
void PickDistancesFromTraceNumbers(PickSet& Picks)
{
    if (Picks.Count() < 1) return;
    if (TraceHeaderDistances) {
        PickTraceNumbersFromDistances(Picks);
        return;
    }
    for (PickRecord& p : Picks.Records) p.Distance = GridDistanceOfTrace(p.TraceNumber);
}

void PicksToEditValues(const PickSet& Picks, bool Warn)
{
    const int count = Picks.Count();
    // Takes every n-th pick so that the result fits: with a capacity of 1000, 2500 picks give n =
    // 3 and the picks 3, 6, ... 2499, which are 833 values. The picks between are left out, not
    // averaged.
    const int n = count <= TraceSelectionCapacity ? 1 : count / TraceSelectionCapacity + 1;
    if (n > 1 && Warn)
        ShowMessageDialog(MessageKind::Warning,
                          "max.number " + std::to_string(TraceSelectionCapacity) +
                              " of edit values reached - picks are automatically smoothed",
                          mbOK);
    SelectedTraceCount = 0;
    for (int i = n; i <= count && SelectedTraceCount < TraceSelectionCapacity; i += n) {
        const PickRecord& p = Picks.Pick(i);
        const auto k = static_cast<std::size_t>(++SelectedTraceCount);
        const float distance = static_cast<float>(p.Distance);
        SelectedValues[k] = static_cast<float>(p.TravelTime);
        SelectedValues2[k] = distance;
        if (TraceIncrement > 0)
            SelectedTraces[k] = GridTraceOfDistance(distance);
    }
}

// A Shell sort on the trace number. It is not stable: picks on the same trace may change their
// order. Unless forced, the set is left alone while the analysis view is in its difference-pick
// mode.
void SortPicksByTraceNumber(bool Force, PickSet& Picks)
{
    if (!Force && AnalysisPickView.Exists && AnalysisPickView.DifferencePickMode) return;
    const int count = Picks.Count();
    if (count < 1) return;
    // The factor is 1 / ln 2, so this is the base-2 logarithm cut to an integer; the small addend
    // keeps exact powers of two from falling just below it. Eight picks give 3 passes with gaps 4,
    // 2 and 1. The last pass has gap 1, which completes the order.
    const int passes = static_cast<int>(std::log(double(count)) * 1.442695022 + 0.00001);
    int gap = count;
    for (int pass = 0; pass < passes; ++pass) {
        gap /= 2;
        if (gap < 1) break;
        for (int b = 1; b <= count - gap; ++b)
            for (int c = b; c > 0; c -= gap) {
                if (Picks.Pick(c + gap).TraceNumber >= Picks.Pick(c).TraceNumber) break;
                std::swap(Picks.Pick(c + gap), Picks.Pick(c));
            }
    }
}

// Channel counts from 0: with four channels, channel 2 takes traces 3, 7, 11 and so on.
// Destination is emptied before Source is read, so the two must be different sets; its header is
// not touched.
void ExtractChannelPicks(const PickSet& Source, PickSet& Destination, int First, int Last, int ChannelCount,
                         int Channel)
{
    Destination.Clear();
    if (ChannelCount < 1) return;
    for (int i = std::max(First, 1); i <= std::min(Last, Source.Count()); ++i) {
        const PickRecord& p = Source.Pick(i);
        if ((std::int64_t(p.TraceNumber) - 1) % ChannelCount == Channel) Destination.Add(p);
    }
}

// Zero counts as positive, so there is no third case: a zero sample continues a positive run and
// ends a negative one.
int SampleSign(float v) { return v >= 0 ? 1 : -1; }

// Moves Index to the strongest sample of the run with the given sign around it and derives
// amplitude and time from there. Exact keeps the starting sample as given; otherwise a start of
// the wrong sign first moves to the nearest sample of the right one. Samples is read from element
// 1. With no samples per trace the outputs stay unset.
void SnapPickToExtremum(bool Exact, float& Amplitude, double& Time, const float* Samples, int MaxShift, int& Index,
                        int Sign)
{
    const int n = SamplesPerTrace;
    if (n < 1) return;
    Index = std::clamp(Index, 1, n);
    // MaxShift is counted from the sample given by the caller, even after the start has moved to
    // another sign run.
    const int entry = Index;
    Amplitude = Samples[Index];
    if (!Exact && SampleSign(Amplitude) != Sign) {
        int below = 0, above = 0;
        for (int j = Index - 1; j >= 1; --j)
            if (SampleSign(Samples[j]) == Sign) {
                below = j;
                break;
            }
        for (int j = Index + 1; j <= n; ++j)
            if (SampleSign(Samples[j]) == Sign) {
                above = j;
                break;
            }
        int chosen = above;
        // On equal distance the later sample is chosen: from index 10, with candidates 8 and 12,
        // it is 12.
        if (below > 0 && (above == 0 || Index - below < above - Index)) chosen = below;
        if (chosen > 0) {
            Index = chosen;
            Amplitude = Samples[Index];
        }
    }
    // Walks on past smaller samples to the end of the run, so a stronger peak behind a dip is
    // still found. The shift is tested after the comparison, so the sample at MaxShift + 1 is
    // still looked at before the walk stops.
    auto climb = [&](int from, int step) {
        for (int j = from; j >= 1 && j <= n; j += step) {
            if (SampleSign(Samples[j]) != Sign) break;
            if (std::fabs(Samples[j]) > std::fabs(Amplitude)) {
                Index = j;
                Amplitude = Samples[j];
            }
            if (std::abs(j - entry) > MaxShift) break;
        }
    };
    climb(Index - 1, -1);
    // Starts from wherever the first walk left Index. Samples passed again cannot win, as only a
    // strictly stronger one replaces the result.
    climb(Index + 1, +1);
    Time = TimeOfSample(Index);
}

void SnapPickToZeroCrossing(float& Amplitude, double& Time, int& Index, int Sign)
{
    const int n = SamplesPerTrace;
    if (n < 1) return;
    Index = std::clamp(Index, 1, n);
    // A sign change directly behind the pick is taken first; otherwise the search goes back to the
    // last sample of the other sign. In both cases Index ends on the sample just after the
    // crossing.
    if (Index < n && SampleSign(Sample(Index + 1)) != Sign) {
        ++Index;
    } else {
        for (int j = Index - 1; j >= 1; --j) {
            Amplitude = Sample(j);
            if (SampleSign(Sample(j)) != Sign) {
                Index = j + 1;
                break;
            }
        }
    }
    double amount = 0.0;
    if (Index >= 2) {
        // Linear interpolation between the two samples around the crossing: with -1 at sample 9, 3
        // at sample 10 and an increment of 2, the amount is 3 / 4 * 2 = 1.5 before sample 10. Two
        // zero samples would divide by zero and are left out.
        const double a = std::fabs(Sample(Index));
        const double b = std::fabs(Sample(Index - 1));
        if (a + b != 0) amount = a / (a + b) * TimeIncrement;
    }
    Time = TimeOfSample(Index) - amount;
}

void AdjustPicksToData(const std::string& DataFile, PickSet& Picks, int First, int Last,
                       const PickAdjustment& Adjust, const PickRedraw& Redraw)
{
    // Comes before AdjustedTraces is built, whose constructor already uses the record size and the
    // trace count.
    if (!Adjust.HeaderLoaded) ReloadSlotParameterFile(Redraw.Slot);
    First = std::max(First, 1);
    Last = std::min(Last, Picks.Count());
    if (First > Last) First = Last;
    AdjustedTraces data(DataFile);
    if (!data.IsOpen() || SamplesPerTrace < 1) return;
    // Picks First..Last whose trace is in the file, each with its trace read.
    auto forEachPickTrace = [&](const auto& action) {
        for (int i = First; i <= Last; ++i) {
            PickRecord& p = Picks.Pick(i);
            if (!AdjustedTraces::Exists(p.TraceNumber)) continue;
            data.Read(p.TraceNumber);
            action(p);
        }
    };

    switch (Adjust.Mode) {
    case 10:
        AddMarkerPicks(data, Picks, Adjust.PickCode);
        break;
    case -1:
        forEachPickTrace([](PickRecord& p) { TakeTracePosition(p, p.TraceNumber); });
        break;
    case -2:
        // Last is passed by reference and reduced for each deleted pick, so the redraw below
        // covers the remaining ones.
        MatchTracesByPosition(data, Picks, First, Last);
        break;
    case -3:
        SmoothPickTimes(Picks, First, Last, Adjust);
        break;
    case -4:
        forEachPickTrace([&Adjust](PickRecord& p) { PickAmplitudeInWindow(p, Adjust); });
        break;
    default:
        for (int i = First; i >= 1 && i <= Last; ++i) {
            PickRecord& p = Picks.Pick(i);
            // Only the modes of this branch look at OnlyCurrentCode; for the negative modes
            // AdjustPicksOfCode makes the selection.
            if (Adjust.OnlyCurrentCode && p.PickCode != Adjust.PickCode) continue;
            if (!AdjustedTraces::Exists(p.TraceNumber)) continue;
            int X = SampleOfTime(p.TravelTime);
            switch (Adjust.Mode) {
            case 0:
            case 1: {
                data.Read(p.TraceNumber);
                const int sign = SampleSign(Sample(X));
                float amplitude = p.Amplitude; // the record is packed: no references to its fields
                double time = p.TravelTime;
                if (Adjust.Mode == 0)
                    SnapPickToExtremum(true, amplitude, time, TraceSamples.data(), Adjust.MaxShift, X, sign);
                else
                    SnapPickToZeroCrossing(amplitude, time, X, sign);
                p.Amplitude = amplitude;
                p.TravelTime = time;
                break;
            }
            case 2:
            case 3:
                SnapOverNeighbours(data, p, X, Adjust.Mode, Adjust.MaxShift);
                break;
            case 4:
                CorrectElevation(data, p);
                break;
            default:
                break;
            }
        }
        break;
    }

    // Reached only when the data file could be opened; an earlier return leaves the image as it
    // was.
    if (Redraw.Redraw && Redraw.TargetImage) {
        const bool all = Redraw.RedrawAll;
        DrawPicksIntoImage(*Redraw.TargetImage, Picks, all ? 1 : First, all ? Picks.Count() : Last,
                           {.BackgroundImage = Redraw.BackgroundImage, .Slot = Redraw.Slot, .Refresh = true,
                            .Option1 = Redraw.Option1, .Option2 = Redraw.Option2});
    }
}

void AdjustPicksOfCode(const std::string& DataFile, PickSet& Picks, const PickAdjustment& Adjust)
{
    // These modes need no selection here: 0 to 4 test the pick code themselves, and 10 only adds
    // picks.
    const bool ownPass = Adjust.Mode == 10 || (Adjust.Mode >= 0 && Adjust.Mode <= 4);
    if (!Adjust.OnlyCurrentCode || ownPass) {
        AdjustPicksToData(DataFile, Picks, 1, Picks.Count(), Adjust, PickRedraw{});
        return;
    }
    std::vector<int> members; // the code's picks, 1-based
    for (int i = 1; i <= Picks.Count(); ++i)
        if (Picks.Pick(i).PickCode == Adjust.PickCode) members.push_back(i);
    if (members.empty()) return;
    PickAdjustment each = Adjust;
    // Smoothing needs the neighbours of a pick, so all picks of the code go into one temporary
    // set, where picks of other codes cannot affect the median. It neither adds nor removes picks,
    // so the results go back by position.
    if (Adjust.Mode == -3) {
        PickSet code;
        code.Header = Picks.Header;
        for (int i : members) code.Add(Picks.Pick(i));
        AdjustPicksToData(DataFile, code, 1, code.Count(), each, PickRedraw{});
        for (std::size_t k = 0; k < members.size() && int(k) < code.Count(); ++k)
            Picks.Pick(members[k]) = code.Pick(int(k) + 1);
        return;
    }
    // Deletions are only marked during the loop, because removing a pick at once would shift the
    // places stored in members.
    std::vector<bool> gone(static_cast<std::size_t>(Picks.Count()) + 1, false);
    // Each pick goes through a set of its own, so an empty set afterwards tells that exactly this
    // pick was deleted, which happens in mode -2. The data file is opened again for each pick.
    for (int i : members) {
        PickSet one;
        one.Header = Picks.Header;
        one.Add(Picks.Pick(i));
        AdjustPicksToData(DataFile, one, 1, 1, each, PickRedraw{});
        each.HeaderLoaded = true; // read once
        if (one.Count() == 1) Picks.Pick(i) = one.Pick(1);
        else gone[static_cast<std::size_t>(i)] = true;
    }
    std::vector<PickRecord> kept;
    kept.reserve(Picks.Records.size());
    for (int i = 1; i <= Picks.Count(); ++i)
        if (!gone[static_cast<std::size_t>(i)]) kept.push_back(Picks.Pick(i));
    Picks.Records.swap(kept);
}
