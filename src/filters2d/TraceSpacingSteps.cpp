/*
 * Changes how many traces, and in some modes how many samples, a profile has, in two separate
 * steps that read one input and write one replacement output. The first step works in file order
 * and thins, expands, stacks or subtracts groups of traces; the second looks traces up by their
 * distance and builds a new trace at each of a row of evenly spaced positions. Both take their
 * settings from the parameter cells, validate them before the output is created, and hand the
 * finished or failed result to FinishStepOutput. They share global geometry such as NumberOfTraces
 * and TraceIncrement, which is set to the output's values before CreateStepOutput, so the input's
 * values are copied to locals first. Sample arrays are indexed from 1 throughout.
 */
#include "filters2d/TraceSpacingSteps.h"

#include "base/DataFileOperations.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Derived once from the label; it then decides the parameter checks, the new geometry and what is
// done with each trace read.
enum class SpacingKind { Compress, Compress3D, Expand, Stack, Subtract };

// Expansion and equidistant traces refuse a larger result before creating the output; the other
// modes stop reading once this many traces are written.
constexpr std::int64_t MaxOutputTraces = 1048576;

// A trace expanded by S samples per sample: linear steps towards the next sample, the last
// sample repeated. Out[1..S0*S] (within MaxSamplesPerTrace).
void expandSamples(const float* in, int s0, int s, std::vector<float>& out)
{
    // Clears what a longer earlier result may have left, since the caller reuses the same buffer.
    std::fill(out.begin(), out.end(), 0.0f);
    for (int j = 1; j <= s0; ++j)
        for (int k = 1; k <= s; ++k) {
            // Computed in 64 bits so a large factor cannot overflow. With s = 3, input sample 2
            // fills outputs 4 to 6.
            const std::int64_t p = static_cast<std::int64_t>(j - 1) * s + k;
            if (p > MaxSamplesPerTrace) return;
            // The difference is spread over s steps: 10 followed by 16 with s = 3 gives 10, 12,
            // 14, and 16 starts the next group. The last sample has no successor, so in[s0 + 1] is
            // not read.
            out[static_cast<std::size_t>(p)] =
                j < s0 ? static_cast<float>(in[j] + static_cast<double>(in[j + 1] - in[j]) * (k - 1) / s) : in[s0];
        }
}

} // namespace

// Turns the label into a kind, checks the factors, sets the globals to the output's geometry, then
// makes one forward pass over the input. Refusals come before the globals change, and from the
// first read on, the input's own sizes come from oldSamples and oldTraces.
void CompressExpandStackTraces(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    SpacingKind kind;
    if (Label == "compress") kind = SpacingKind::Compress;
    else if (Label == "compress 3D-file") kind = SpacingKind::Compress3D;
    else if (Label == "expand") kind = SpacingKind::Expand;
    else if (Label == "stack traces") kind = SpacingKind::Stack;
    else if (Label == "subtract traces") kind = SpacingKind::Subtract;
    else {
        // An unknown label is reported as an error before the input is opened or a global is
        // changed.
        ShowNotice("processing step " + Label + " is not available yet - " + SlotFileName[1] + " has not been processed");
        Error = true;
        return;
    }
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;

    // K is the trace factor and S the sample factor, which for the 3D compression counts lines
    // instead. T0 and s0 are the first trace and the first sample (or line) to keep, counted from
    // 1.
    int K = RoundStepValue(Cells.P4), S = RoundStepValue(Cells.P5), T0 = RoundStepValue(Cells.P6), s0 = RoundStepValue(Cells.P7);
    // Only subtraction keeps a K of 0, because its groups hold K + 1 traces; any other value too
    // low becomes 1.
    if (K < (kind == SpacingKind::Subtract ? 0 : 1)) K = 1;
    if (S < 1) S = 1;
    // SamplesPerTrace is overwritten below, yet each input record must still be read with its old
    // length.
    const int oldSamples = SamplesPerTrace;
    const std::int64_t oldTraces = std::max(NumberOfTraces, 0);
    const float dt = TimeIncrement, dx = TraceIncrement;

    // Stacking with a sample factor would read the traces in an order that reaches before the
    // first record; it is refused before anything is written.
    if (kind == SpacingKind::Stack && S >= 2) {
        ShowErrorOK("stack traces with a sample factor of 2 or more is not possible - please set the sample factor to 1");
        Error = true;
        return;
    }
    // The product is 64-bit, so the check itself cannot overflow.
    if (kind == SpacingKind::Expand && oldTraces * K > MaxOutputTraces) {
        ShowErrorOK("max. number of traces " + std::to_string(MaxOutputTraces) + " reached (" +
                    std::to_string(oldTraces * K) + ")");
        Error = true;
        return;
    }
    // This limit also makes the later product oldSamples * S fit, and the expanded samples stay
    // inside their buffers.
    if (kind == SpacingKind::Expand && static_cast<std::int64_t>(oldSamples) * S > MaxSamplesPerTrace) {
        ShowErrorOK("max. number of samples " + std::to_string(MaxSamplesPerTrace) + " reached");
        Error = true;
        return;
    }
    const auto startMessage = [] {
        ShowNotice("start value > compress factor or <= 0 - start value has been set to 1");
    };
    // A start outside its group would never match the selection below. It becomes 1, and only the
    // plain compression says so.
    if (kind == SpacingKind::Compress || kind == SpacingKind::Compress3D) {
        if (T0 < 1 || T0 > K) {
            T0 = 1;
            if (kind == SpacingKind::Compress) startMessage();
        }
        if (s0 < 1 || s0 > S) {
            s0 = 1;
            if (kind == SpacingKind::Compress) startMessage();
        }
    }
    // The values came from P4 to P7; the ones really used after rounding and correction go into
    // these cells, which FinishStepOutput receives.
    Cells.TypeCode = K;
    Cells.P1 = S;
    Cells.P2 = T0;
    Cells.P3 = s0;

    RecordFile in;
    if (!OpenStepInput(in, input, oldTraces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(output);

    std::int64_t newTraces = 0;
    switch (kind) {
    case SpacingKind::Compress:
        // Integer division drops an incomplete last group: 10 samples with S = 3 give 3, while the
        // time increment triples.
        SamplesPerTrace = static_cast<std::uint16_t>(oldSamples / S);
        TimeIncrement = static_cast<float>(S) * dt;
        newTraces = oldTraces / K;
        TraceIncrement = static_cast<float>(K) * dx;
        break;
    case SpacingKind::Compress3D:
        newTraces = oldTraces / K;
        TraceIncrement = static_cast<float>(K) * dx;
        // S thins lines here, so the line spacing grows and the samples stay as they are.
        LineIncrement = static_cast<float>(S) * LineIncrement;
        break;
    case SpacingKind::Stack:
        // A group larger than the file would never fill, so K shrinks to the trace count: 5 traces
        // with K = 8 are stacked into one. The cell is set again to the K used.
        if (K > oldTraces) K = static_cast<int>(std::max<std::int64_t>(oldTraces, 1));
        Cells.TypeCode = K;
        newTraces = oldTraces / K;
        TraceIncrement = static_cast<float>(K) * dx;
        break;
    case SpacingKind::Subtract:
        // Each output trace consumes one leading trace and the K subtracted from it: 10 traces
        // with K = 2 give 3.
        newTraces = oldTraces / (K + 1);
        TraceIncrement = static_cast<float>(K + 1) * dx;
        break;
    case SpacingKind::Expand:
        SamplesPerTrace = static_cast<std::uint16_t>(oldSamples * S);
        TimeIncrement = dt / static_cast<float>(S);
        newTraces = std::min(oldTraces * K, MaxOutputTraces);
        TraceIncrement = dx / static_cast<float>(K);
        break;
    }
    NumberOfTraces = static_cast<int>(std::min(newTraces, MaxOutputTraces));
    const int newSamples = SamplesPerTrace;

    ReplacementOutput out(output);
    if (!CreateStepOutput(out, NumberOfTraces, Error)) return;

    const std::size_t bufferSize = static_cast<std::size_t>(MaxSamplesPerTrace) + 2;
    std::vector<float> trace(bufferSize, 0.0f), result(bufferSize, 0.0f);
    std::vector<float> expandedA(bufferSize, 0.0f), expandedB(bufferSize, 0.0f);
    std::vector<double> sum(bufferSize, 0.0);
    const auto recordBuffer = std::make_unique<TraceImage>();
    TraceImage& record = *recordBuffer;
    // Numbers the output traces and is what FinishStepOutput gets. It can differ from newTraces:
    // the 3D compression also leaves out lines, and 10 traces with K = 3 and T0 = 1 write traces
    // 1, 4, 7 and 10.
    std::int64_t written = 0;
    // The first non-zero marker since the last written trace. It goes to the next one written, so
    // a marker on a skipped or stacked trace is not lost with it.
    std::int16_t heldMarker = 0;
    // Position within the file, or within the current line for the 3D compression; the groups are
    // cut from it.
    std::int64_t count = 0;
    std::int32_t previousLine = 0;
    bool failed = false;

    const auto writeResult = [&](std::int16_t marker) {
        ++written;
        FillTraceHeaderRecord(record, static_cast<int>(written), marker);
        WriteTraceRecord(out.file, result.data(), record, newSamples, "", 0, failed);
    };

    CancelRequested = false;
    for (std::int64_t i = 1; i <= oldTraces && !failed; ++i) {
        if (kind == SpacingKind::Expand) {
            // Expansion needs two neighbours at a time. Trace 1 is read ahead here, and afterwards
            // each round reads only trace i + 1.
            if (i == 1) {
                ReadTraceRecord(in, trace.data(), oldSamples);
                expandSamples(trace.data(), oldSamples, S, expandedA);
            }
            // Taken before the inner loop reads trace i + 1, which replaces CurrentTraceHeader.
            const std::int16_t marker = CurrentTraceHeader.Marker;
            // Writes trace i and K - 1 steps towards trace i + 1; only the first of them carries
            // the marker.
            for (int r = 1; r <= K && !failed && written < MaxOutputTraces; ++r) {
                ++written;
                FillTraceHeaderRecord(record, static_cast<int>(written), r == 1 ? marker : std::int16_t{0});
                if (r == 1) {
                    if (i < oldTraces) {
                        ReadTraceRecord(in, trace.data(), oldSamples);
                        expandSamples(trace.data(), oldSamples, S, expandedB);
                    } else {
                        // The last trace has no successor, so its K outputs all equal it.
                        expandedB = expandedA;
                    }
                }
                for (int j = 1; j <= newSamples; ++j) {
                    const auto a = static_cast<double>(expandedA[static_cast<std::size_t>(j)]);
                    const auto b = static_cast<double>(expandedB[static_cast<std::size_t>(j)]);
                    // With r = 1 the original trace comes out unchanged. For a = 0, b = 8 and K =
                    // 4 the outputs are 0, 2, 4, 6.
                    result[static_cast<std::size_t>(j)] = static_cast<float>(a + (b - a) * (r - 1) / K);
                }
                WriteTraceRecord(out.file, result.data(), record, newSamples, "", 0, failed);
            }
            // The trace just read becomes the left neighbour of the next round without being
            // expanded again.
            std::swap(expandedA, expandedB);
        } else {
            ReadTraceRecord(in, trace.data(), oldSamples);
            const std::int32_t line = CurrentTraceHeader.EnsembleNo;
            // The groups of K start afresh on every line, so each line keeps the same trace
            // positions whatever the length of the line before.
            if (kind == SpacingKind::Compress3D && (i == 1 || line != previousLine)) count = 0;
            previousLine = line;
            ++count;
            if (heldMarker == 0) heldMarker = CurrentTraceHeader.Marker;
            switch (kind) {
            case SpacingKind::Compress:
                if ((count - 1) % K == T0 - 1) {
                    std::fill(result.begin(), result.end(), 0.0f);
                    // Maps s0, s0 + S, ... to 1, 2, ...: with S = 3 and s0 = 2, samples 2, 5, 8
                    // become 1, 2, 3. An entry beyond newSamples is not written.
                    for (int j = s0; j <= oldSamples; j += S) result[static_cast<std::size_t>((j - 1) / S + 1)] = trace[static_cast<std::size_t>(j)];
                    writeResult(heldMarker);
                    heldMarker = 0;
                }
                break;
            case SpacingKind::Compress3D:
                if ((count - 1) % K == T0 - 1 && (static_cast<std::int64_t>(line) - 1) % S == s0 - 1) {
                    // Kept lines are renumbered without gaps, so 1, 3, 5 become 1, 2, 3. The line
                    // comparison is not disturbed, as previousLine holds the old number.
                    CurrentTraceHeader.EnsembleNo = static_cast<std::int32_t>((static_cast<std::int64_t>(line) - 1) / S + 1);
                    std::copy_n(trace.begin(), oldSamples + 1, result.begin());
                    writeResult(heldMarker);
                    heldMarker = 0;
                }
                break;
            case SpacingKind::Stack:
                for (int j = 1; j <= oldSamples; ++j) sum[static_cast<std::size_t>(j)] += trace[static_cast<std::size_t>(j)];
                // Traces after the last full group stay in the sum and are not written; the
                // message after the loop accounts for them.
                if (count % K == 0) {
                    for (int j = 1; j <= oldSamples; ++j)
                        result[static_cast<std::size_t>(j)] = static_cast<float>(sum[static_cast<std::size_t>(j)] / K);
                    std::fill(sum.begin(), sum.end(), 0.0);
                    writeResult(heldMarker);
                    heldMarker = 0;
                }
                break;
            case SpacingKind::Subtract: {
                // The first trace of a group replaces the sum and the others are taken from it.
                // With K = 1, samples 5 and 3 give (5 - 3) / 2 = 1.
                const bool first = count % (K + 1) == 1;
                for (int j = 1; j <= oldSamples; ++j) {
                    auto& a = sum[static_cast<std::size_t>(j)];
                    a = first ? trace[static_cast<std::size_t>(j)] : a - trace[static_cast<std::size_t>(j)];
                }
                if (count % (K + 1) == 0) {
                    for (int j = 1; j <= oldSamples; ++j)
                        result[static_cast<std::size_t>(j)] = static_cast<float>(sum[static_cast<std::size_t>(j)] / (K + 1));
                    std::fill(sum.begin(), sum.end(), 0.0);
                    writeResult(heldMarker);
                    heldMarker = 0;
                }
                break;
            }
            case SpacingKind::Expand: break;
            }
            if (written >= MaxOutputTraces) break;
        }
        ShowStepProgress(i, oldTraces);
        // A stop counts as a failure, so FinishStepOutput is told not to treat the traces written
        // so far as a result.
        if (CancelRequested) failed = true;
    }
    FinishStepOutput(in, out, failed, written, Label, Cells, Error);
    if (Error) return;
    // K may have been lowered to the trace count above, so this reports against the group size
    // really used.
    if (kind == SpacingKind::Stack) SayTracesLeftOutOfGroups(Label, oldTraces, K, "stack");
    if (kind == SpacingKind::Subtract) SayTracesLeftOutOfGroups(Label, oldTraces, K + 1, "group");
}

// Sorts trace indices by distance, so the look-ups can use binary search on traces in any file
// order. NaN distances are left out because they would break the ordering the sort needs; such
// traces are never found as neighbours. The stable sort keeps equal distances in file order, on
// which the look-ups rely to settle ties.
TraceDistanceIndex::TraceDistanceIndex(const std::vector<float>& distances) : distances_(distances)
{
    for (std::size_t j = 0; j < distances.size(); ++j)
        if (!std::isnan(distances[j])) order_.push_back(static_cast<std::int64_t>(j));
    std::stable_sort(order_.begin(), order_.end(), [&](std::int64_t a, std::int64_t b) { return distance(a) < distance(b); });
}

// Returns a place in the sorted order, not a trace index; it equals the size of the order when all
// distances lie below v.
std::size_t TraceDistanceIndex::firstNotBelow(double v) const
{
    return static_cast<std::size_t>(
        std::lower_bound(order_.begin(), order_.end(), v, [&](std::int64_t j, double w) { return distance(j) < w; }) -
        order_.begin());
}

// The trace at or above x, the first in file order among equals, or -1. For distances 0, 1, 1, 2,
// right(1) is trace 1 and right(1.5) is trace 3.
std::int64_t TraceDistanceIndex::right(double x) const
{
    const std::size_t p = firstNotBelow(x);
    return p < order_.size() ? order_[p] : -1;
}

// Strictly below x, so a trace exactly at x belongs to right() alone; -1 if there is none. For
// distances 0, 1, 1, 2, left(1) is trace 0.
std::int64_t TraceDistanceIndex::left(double x) const
{
    const std::size_t p = firstNotBelow(x);
    if (p == 0) return -1;
    // The first in file order of the traces at the largest distance below x.
    return order_[firstNotBelow(distance(order_[p - 1]))];
}

// Compares the closest trace on each side of x; if both are equally far, the later one in the file
// wins. For distances 0, 1, 1, 2 and x = 1.5, traces 2 and 3 tie and 3 is returned.
std::int64_t TraceDistanceIndex::nearest(double x) const
{
    const std::size_t p = firstNotBelow(x);
    // The last in file order of the traces at the smallest distance not below x ...
    std::int64_t best = -1;
    if (p < order_.size()) {
        std::size_t q = p;
        while (q + 1 < order_.size() && distance(order_[q + 1]) == distance(order_[p])) ++q;
        best = order_[q];
    }
    // ... against the last of the traces at the largest distance below x.
    if (p > 0) {
        const std::int64_t below = order_[p - 1];
        if (best < 0) return below;
        const double dBelow = x - distance(below), dAbove = distance(best) - x;
        if (dBelow < dAbove || (dBelow == dAbove && below > best)) best = below;
    }
    return best;
}

namespace {

// One input trace read by record position, its samples from index 1.
struct HeldTrace {
    // -1 means nothing is held, so the first fetch of a real record is never taken for a hit.
    std::int64_t index = -1;
    TraceHeader header{};
    std::vector<float> samples = std::vector<float>(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
};

// The input traces by record position. The neighbours of consecutive positions lie a few
// records further on: such records are read in order through the file's read buffer (the
// ones passed over included) instead of one look-up each, and the last two read are kept.
class NeighbourReader {
public:
    // The limit turns a byte budget into records: with records of 4096 bytes, up to 64 may be
    // passed over. It is at least 1, so the next record but one is still read without a seek.
    NeighbourReader(RecordFile& in, int samples)
        : in_(in), samples_(samples),
          readOnLimit_(std::max<std::int64_t>(1, ReadOnBytes / std::max<std::int64_t>(1, static_cast<std::int64_t>(in.recordSize()))))
    {
    }
    // Trace j (from 0) into t, unless t holds it already.
    void fetch(std::int64_t j, HeldTrace& t)
    {
        // Output positions closer together than the input traces ask for the same neighbour
        // repeatedly; this makes that free.
        if (t.index == j) return;
        const HeldTrace* from = kept(j);
        if (!from) {
            // A seek is needed only when going back or far ahead. It also sets next_, which must
            // match the file position for the loop below.
            if (j < next_ || j - next_ > readOnLimit_) SeekRecord64(in_, next_ = j);
            for (; next_ <= j; ++next_) {
                // Alternates between the two slots, so after the loop newest_ holds record j and
                // the other slot the record read before it.
                HeldTrace& into = recent_[newest_ ^= 1];
                ReadTraceRecord(in_, into.samples.data(), samples_);
                into.header = CurrentTraceHeader;
                into.index = next_;
            }
            from = &recent_[newest_];
        }
        // The record is copied out, so the caller's trace stays valid when the slots are reused by
        // later fetches.
        t.index = j;
        t.header = from->header;
        std::copy_n(from->samples.begin(), samples_ + 1, t.samples.begin());
    }

private:
    // Records passed over are read when they take no more than this.
    static constexpr std::int64_t ReadOnBytes = 256 * 1024;
    const HeldTrace* kept(std::int64_t j) const
    {
        for (const HeldTrace& h : recent_)
            if (h.index == j) return &h;
        return nullptr;
    }
    RecordFile& in_;
    int samples_;
    std::int64_t readOnLimit_;
    // The record the file stands at. It starts at 0 without a seek, so the file must be at its
    // first record when the reader is made, and nothing else may move it while the reader is in
    // use.
    std::int64_t next_ = 0;
    std::array<HeldTrace, 2> recent_;
    std::size_t newest_ = 0;
};

// The offset to add to an index in the trace with delay `from` to reach the same time in the one
// with delay `to`. Delays 10 and 6 with a time increment of 2 give 2: sample k of the first lines
// up with k + 2 of the second.
int delayShift(float from, float to)
{
    return RoundStepValue((from - to) / TimeIncrement);
}

} // namespace

// Each output position either averages the traces in a window of width P7 (type code 1) or
// interpolates linearly between its two neighbours; P1 = 1 aligns traces by their time delay
// first. The distances are read once into a table, and samples are fetched by record as needed.
void MakeEquidistantTraces(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    ProjectDriveNumber = DriveNumberOf(output);
    const int samples = SamplesPerTrace;
    const std::int64_t inTraces = std::max(NumberOfTraces, 0);
    RecordFile in;
    if (!OpenStepInput(in, input, inTraces, Error)) return;
    // Without a trace there is nothing to take a position from.
    if (inTraces < 1) {
        ShowErrorOK("no traces in " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    // Positions from P5 to P6, P4 apart: an increment not above 0 or a last position before the
    // first gives no trace, which is refused before anything is written.
    const std::string refused = " - processing step " + Label + " not possible";
    // Written as a negation so that NaN is refused too; the check on the last position does the
    // same.
    if (!(Cells.P4 > 0.0f)) {
        ShowErrorOK("trace increment " + ShortNumberText(Cells.P4) + " is not above 0" + refused);
        Error = true;
        return;
    }
    if (!(Cells.P6 >= Cells.P5)) {
        ShowErrorOK("last position " + ShortNumberText(Cells.P6) + " lies before the first position " +
                    ShortNumberText(Cells.P5) + refused);
        Error = true;
        return;
    }
    // Only traces within the table can be found as neighbours.
    const std::int64_t tableTraces = std::min<std::int64_t>(inTraces, TraceTableCapacity);
    std::vector<float> distances(static_cast<std::size_t>(tableTraces));
    std::vector<std::int16_t> markers(static_cast<std::size_t>(tableTraces));
    ReadDistancesAndMarkers(in, distances, markers, 0, static_cast<int>(tableTraces));
    ClearIOResult();
    const TraceDistanceIndex index(distances);

    const double first = Cells.P5, increment = Cells.P4;
    TraceIncrement = Cells.P4;
    std::int64_t outTraces = 0;
    if (Cells.P4 > 0) {
        // Rounding lets the last trace fall on either side of P6: from 0 to 10 by 3 gives 4 traces
        // ending at 9, from 0 to 11 by 4 gives 4 ending at 12. The count stays a double until it
        // has passed the limit, so the cast cannot overflow.
        const double n = std::nearbyint((static_cast<double>(Cells.P6) - Cells.P5) / increment) + 1.0;
        // More traces than an output holds are refused, not cut.
        if (n > static_cast<double>(MaxOutputTraces)) {
            ShowErrorOK("trace increment " + SingleValueText(Cells.P4) + " gives " + ShortNumberText(n) +
                        " traces from " + SingleValueText(Cells.P5) + " to " + SingleValueText(Cells.P6) +
                        " (at most " + std::to_string(MaxOutputTraces) + ")" + refused);
            Error = true;
            return;
        }
        outTraces = n < 0.0 ? 0 : static_cast<std::int64_t>(n);
    }
    SetProfileDirectionRangeFromSingle(Cells.P5, Cells.P6);
    NumberOfTraces = static_cast<int>(outTraces);

    ReplacementOutput out(output);
    if (!CreateStepOutput(out, outTraces, Error)) return;

    const bool stack = Cells.TypeCode == 1;
    const bool shiftByDelay = Cells.P1 == 1;
    // heldR and heldL live across positions, so an unchanged neighbour is not fetched again.
    // Stacked traces go to `added`, because heldR must keep the nearest trace, whose header and
    // samples are still needed.
    HeldTrace heldR, heldL, added;
    NeighbourReader reader(in, samples);
    std::vector<float> result(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    std::vector<double> sum(result.size(), 0.0);
    const auto recordBuffer = std::make_unique<TraceImage>();
    TraceImage& record = *recordBuffer;
    const auto sample = [&](const HeldTrace& t, int k) { return static_cast<double>(t.samples[static_cast<std::size_t>(k)]); };
    bool failed = false;
    CancelRequested = false;

    for (std::int64_t n = 1; n <= outTraces && !failed; ++n) {
        // Computed from n rather than by adding up the increment, so rounding errors do not
        // accumulate along the profile.
        const double x = static_cast<double>(n - 1) * increment + first;
        // The share of the left neighbour: 0 takes the right or nearest trace, 1 the left.
        double w = 0.0;
        const TraceHeader* base = nullptr;
        const HeldTrace* other = nullptr; // the trace the coordinates move towards by w
        if (stack) {
            // The nearest trace supplies the header and the reference delay, even if the window
            // turns out to hold no trace.
            const std::int64_t r = index.nearest(x);
            reader.fetch(r, heldR);
            base = &heldR.header;
            std::fill(sum.begin(), sum.end(), 0.0);
            int stacked = 0;
            index.forEachWithin(x, 0.5 * Cells.P7, false, [&](std::int64_t j) {
                reader.fetch(j, added);
                const int shift = shiftByDelay ? delayShift(heldR.header.TimeDelay, added.header.TimeDelay) : 0;
                for (int k = 1; k <= samples; ++k) {
                    const int from = k + shift;
                    // Where the shifted trace has no sample, the nearest trace's own value is
                    // added instead. Every sample thus sums the same number of values and can be
                    // divided by `stacked`.
                    sum[static_cast<std::size_t>(k)] += from >= 1 && from <= samples ? sample(added, from) : sample(heldR, k);
                }
                ++stacked;
            });
            for (int k = 1; k <= samples; ++k)
                result[static_cast<std::size_t>(k)] =
                    stacked > 0 ? static_cast<float>(sum[static_cast<std::size_t>(k)] / stacked) : 0.0f;
        } else {
            const std::int64_t r = index.right(x), l = index.left(x);
            // A missing side counts as very far, so the choice of header below falls on the side
            // that exists.
            const double dR = r >= 0 ? index.distance(r) - x : 1e20;
            const double dL = l >= 0 ? x - index.distance(l) : 1e20;
            if (r >= 0) reader.fetch(r, heldR);
            if (l >= 0) reader.fetch(l, heldL);
            // A trace exactly at x, or x before the first trace, is copied without interpolation.
            if (r >= 0 && (dR == 0.0 || l < 0)) {
                std::copy_n(heldR.samples.begin(), samples + 1, result.begin());
            } else if (r >= 0) {
                // The right neighbour at 12, the left at 10 and x = 11.5 give 0.5 / 2 = 0.25, so a
                // quarter comes from the left. Both distances are above 0 here, so the division is
                // defined.
                w = dR / (dR + dL);
                other = &heldL;
                int shift = 0;
                // With equal distances the right neighbour is the one moved, which agrees with the
                // left one supplying the header and its delay.
                const bool shiftLeft = dR < dL; // the farther neighbour moves
                if (shiftByDelay)
                    shift = shiftLeft ? delayShift(heldR.header.TimeDelay, heldL.header.TimeDelay)
                                      : delayShift(heldL.header.TimeDelay, heldR.header.TimeDelay);
                for (int k = 1; k <= samples; ++k) {
                    const int s = k + shift;
                    // Beyond the ends of the moved trace, the nearer one is used alone instead of
                    // being blended with nothing.
                    const bool inside = s >= 1 && s <= samples;
                    double v;
                    if (shiftLeft)
                        v = inside ? sample(heldR, k) + (sample(heldL, s) - sample(heldR, k)) * w : sample(heldR, k);
                    else
                        v = inside ? sample(heldR, s) + (sample(heldL, k) - sample(heldR, s)) * w : sample(heldL, k);
                    result[static_cast<std::size_t>(k)] = static_cast<float>(v);
                }
            } else {
                std::copy_n(heldL.samples.begin(), samples + 1, result.begin());
                // x lies past the last trace. This weight makes the coordinates below come from
                // heldL, as heldR may still hold an older trace or none.
                w = 1.0;
            }
            base = dR >= dL ? &heldL.header : &heldR.header;
        }
        // The first non-zero marker near the position stands in for a neighbour's marker 0.
        std::int16_t nearMarker = 0;
        std::int64_t nearFirst = -1;
        index.forEachWithin(x, 0.5 * TraceIncrement, true, [&](std::int64_t j) {
            // The lowest file index wins, whatever the order in which the traces are visited.
            if (markers[static_cast<std::size_t>(j)] != 0 && (nearFirst < 0 || j < nearFirst)) {
                nearFirst = j;
                nearMarker = markers[static_cast<std::size_t>(j)];
            }
        });

        // Fields not set below, the time delay among them, stay those of the chosen neighbour.
        static_cast<TraceHeader&>(record) = *base;
        record.TraceNumber = static_cast<std::int32_t>(n);
        record.SamplesInTrace = samples;
        if (record.Marker == 0) record.Marker = nearMarker;
        record.Distance = x;
        const TraceHeader& R = w == 1.0 ? heldL.header : heldR.header;
        // Without a second trace both ends are the same header, so the formula returns the
        // coordinates unchanged.
        const TraceHeader& O = other ? other->header : R;
        const auto towards = [w](double r, double o) { return r + (o - r) * w; };
        record.ShotX = towards(R.ShotX, O.ShotX);
        record.ShotY = towards(R.ShotY, O.ShotY);
        record.ShotZ = towards(R.ShotZ, O.ShotZ);
        record.ReceiverX = towards(R.ReceiverX, O.ReceiverX);
        record.ReceiverY = towards(R.ReceiverY, O.ReceiverY);
        record.ReceiverZ = towards(R.ReceiverZ, O.ReceiverZ);
        record.CMPX = towards(R.CMPX, O.CMPX);
        record.CMPY = towards(R.CMPY, O.CMPY);
        WriteTraceRecord(out.file, result.data(), record, samples, "", 0, failed);
        ShowStepProgress(n, inTraces);
        if (CancelRequested) failed = true;
    }
    FinishStepOutput(in, out, failed, outTraces, Label, Cells, Error);
}
