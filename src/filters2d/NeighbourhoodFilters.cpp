/*
 * Three processing steps that filter a profile across neighbouring traces: a running average over
 * traces, a set of filters over a rectangle of traces and samples, and a widening of zeroed zones.
 * Each checks its parameters first, then reads the input once in trace order through a TraceRing
 * that holds just the traces of the current window, and writes one output trace per input trace.
 * Results go to a separate buffer, so the filters see input samples and not values already
 * filtered. Sample counts, times, file names and the cancel flag come from shared program state. A
 * cancel is treated as a failed write and handed to FinishStepOutput.
 */
#include "filters2d/NeighbourhoodFilters.h"

#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"
#include "processing/ShortWindowNotices.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int RunningAverageMaxSamples = 32500;
// Tested against the half width, so the widest window is 2 * 512 + 1 = 1025 traces.
constexpr int RunningAverageMaxHalfWidth = 512;

// The traces of a window moving along the file: trace T in slot T mod size, so that the
// trace entering the window takes the slot of the one leaving it. Traces are read in order;
// one asked for beyond the file (or before it) is all zeros.
class TraceRing {
public:
    // Size has to be the full window width, 2 * half width + 1; with fewer slots a trace would be
    // overwritten while still needed. Samples are addressed from 1, hence one more place per
    // column than there are samples.
    TraceRing(RecordFile& in, std::int64_t traces, int samples, std::int64_t size)
        : in_(in), traces_(traces), samples_(samples), size_(size), stride_(static_cast<std::size_t>(samples) + 1),
          data_(static_cast<std::size_t>(size) * stride_, 0.0f), headers_(static_cast<std::size_t>(size))
    {
    }
    // Does not check which trace the slot holds at the moment: the pointer shows trace t only from
    // read(t) until read(t + size) reuses the slot.
    float* column(std::int64_t t) { return data_.data() + slot(t) * stride_; }
    // The file is not positioned by t: the next record is taken whatever t is. Callers must
    // therefore ask for 1, 2, 3 and so on without gaps, or samples land under the wrong trace
    // number.
    void read(std::int64_t t)
    {
        float* into = column(t);
        if (t >= 1 && read_ < traces_) {
            ReadTraceRecord(in_, into, samples_);
            // Kept beside the samples because the trace is written later, after further traces
            // have been read.
            headers_[slot(t)] = CurrentTraceHeader;
            ++read_;
        } else {
            std::fill(into, into + stride_, 0.0f);
        }
    }
    // Writes Samples[1..] as output trace t with trace t's header, numbered t unless the
    // header's own number is kept.
    void write(RecordFile& out, std::int64_t t, const float* samples, TraceImage& record, bool& failed,
               bool keepNumber = false)
    {
        // Takes the header from the slot, so trace t must be written before the read that reuses
        // its slot.
        static_cast<TraceHeader&>(record) = headers_[slot(t)];
        if (!keepNumber) record.TraceNumber = static_cast<std::int32_t>(t);
        record.SamplesInTrace = samples_;
        WriteTraceRecord(out, samples, record, samples_, "", 0, failed);
    }
    std::size_t stride() const { return stride_; }

private:
    // The remainder of a negative number is negative in C++, so size is added before the second
    // remainder: with size 5, t = -1 gives slot 4.
    std::size_t slot(std::int64_t t) const { return static_cast<std::size_t>(((t % size_) + size_) % size_); }
    RecordFile& in_;
    std::int64_t traces_;
    int samples_;
    std::int64_t size_;
    std::size_t stride_;
    std::vector<float> data_;
    std::vector<TraceHeader> headers_;
    std::int64_t read_ = 0;
};

} // namespace

// Keeps one running sum per sample over the traces i - h to i + h and updates it by the trace that
// enters and the one that leaves, so the cost per trace does not grow with the width. Inside
// p5..p6 the output is the mean, or the sample minus the mean; with a non-zero type code it is the
// sample minus a recursively smoothed mean. Samples outside the window are copied.
void RunningAverageFilter(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // The header is checked against its data file before its sample count is judged.
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error) || StepInputRefused(Error)) return;
    const std::string input = SlotFileName[1];
    const int samples = SamplesPerTrace;
    const std::int64_t traces = std::max(NumberOfTraces, 0);
    if (samples > RunningAverageMaxSamples) {
        ShowErrorOK("run./sub.average filter only available for data with a max.number of samples " +
                    std::to_string(RunningAverageMaxSamples));
        Error = true;
        return;
    }
    const int width = std::max(RoundStepValue(std::max(Cells.P4, 0.0f)), 2);
    // The window is always odd and centred: a rounded p4 of 4 or 5 gives h = 2 and five traces.
    // The minimum width of 2 keeps h at 1 or more, which the division by rate further down relies
    // on.
    const int h = width / 2;
    const int t1 = RoundStepValue(static_cast<float>((Cells.P5 - StartTime) / TimeIncrement));
    const int t2 = std::max(RoundStepValue(static_cast<float>((Cells.P6 - StartTime) / TimeIncrement)), t1);
    if (h > RunningAverageMaxHalfWidth) {
        ShowErrorOK("width of " + std::to_string(2 * h) + " too big (" + std::to_string(2 * RunningAverageMaxHalfWidth) +
                    " allowed)");
        Error = true;
        return;
    }
    const bool subtract = Label == "subtracting average";
    const bool smoothed = subtract && Cells.TypeCode != 0;
    // Sample s lies at StartTime + s * TimeIncrement here: a window before the first changes nothing.
    if (std::max(t1, 1) > std::min(t2, samples))
        AddStepEndMessage(EmptyTimeWindowNotice(Label, "p5", Cells.P5, "p6", Cells.P6, StartTime + TimeIncrement));

    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;

    TraceRing ring(in, traces, samples, 2 * h + 1);
    const std::size_t stride = ring.stride();
    const auto column = [&](std::int64_t t) { return ring.column(t); };
    // Double precision, because the same sums are added to and subtracted from along the whole
    // profile and single precision would gather rounding errors.
    std::vector<double> sum(stride, 0.0);
    std::vector<float> leaving(stride, 0.0f);
    std::vector<float> smooth(stride, 0.0f), result(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    const auto recordBuffer = std::make_unique<TraceImage>();
    TraceImage& record = *recordBuffer;
    // Loads one trace less than the first window needs; trace h + 1 enters in the first pass of
    // the main loop.
    for (std::int64_t k = 1; k <= h && k <= traces; ++k) {
        ring.read(k);
        for (int s = 1; s <= samples; ++s) sum[static_cast<std::size_t>(s)] += column(k)[s];
    }
    std::int64_t count = h;
    bool failed = false;
    CancelRequested = false;
    for (std::int64_t i = 1; i <= traces && !failed; ++i) {
        // Trace i + h enters and takes the slot of trace i - h - 1, which leaves.
        const float* slot = column(i + h);
        // Must come before the read, which overwrites this slot; the old samples are still to be
        // subtracted from the sum.
        std::copy(slot, slot + stride, leaving.begin());
        ring.read(i + h);
        const float* entering = column(i + h);
        // The divisor follows the window as it is cut off at the ends of the profile. With h = 2
        // and 10 traces it is 3 and 4 for traces 1 and 2, 5 for traces 3 to 8, then 4 and 3 for
        // traces 9 and 10.
        if (i <= h) count = h + i;
        else if (i <= traces - h) count = 2 * h + 1;
        else count = std::max<std::int64_t>(count - 1, 1);
        const float* current = column(i);
        // Starts at 1, so the smoothed value begins as the mean of the first trace instead of
        // creeping up from zero, and grows to h, after which each trace moves it by 1/h of the
        // difference.
        const double rate = i >= h ? h : static_cast<double>(i);
        for (int s = 1; s <= samples; ++s) {
            const auto k = static_cast<std::size_t>(s);
            if (i <= h) sum[k] += entering[s];
            else if (i <= traces - h) sum[k] += static_cast<double>(entering[s]) - leaving[k];
            else sum[k] -= leaving[k];
            const double mean = sum[k] / static_cast<double>(count);
            smooth[k] = static_cast<float>(smooth[k] + (mean - smooth[k]) / rate);
            if (s < t1 || s > t2) result[k] = current[s];
            else if (!subtract) result[k] = static_cast<float>(mean);
            else result[k] = static_cast<float>(current[s] - (smoothed ? static_cast<double>(smooth[k]) : mean));
        }
        ring.write(out.file, i, result.data(), record, failed);
        ShowStepProgress(i, traces);
        if (CancelRequested) failed = true;
    }
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}

namespace {

// The label "subtracting average" selects SubtractMedian in XYFilter2D, whereas
// RunningAverageFilter subtracts a mean under the same label.
enum class XYKind { Average, Median, SubtractMedian, Dilation, Erosion };

constexpr int XYMaxHalfWidth = 128;
// Limits the values in one window for the kinds other than Average. At 128 traces either side (257
// traces) it leaves hy up to 125: 257 * 251 = 64507 fits, 257 * 253 = 65021 does not.
constexpr int XYMaxValues = 65000;

// Trace count, radius of the dilation and erosion windows by type code.
int morphologyTraces(int type)
{
    switch (type) {
    case 0: case 1: case 2: return 2;
    case 3: case 4: return 4;
    case 5: return 6;
    default: return 0;
    }
}
int morphologyRadius(int type)
{
    switch (type) {
    case 2: case 3: return 2;
    case 4: case 5: return 4;
    default: return 1;
    }
}

int timeRangeSample(float time)
{
    // The bounds lie one step outside the samples 1..SamplesPerTrace, so a range wholly before or
    // after the trace selects no sample instead of being pulled onto the first or last one.
    return ClippedSampleNumber(static_cast<float>((time - StartTime) / TimeIncrement), 0, SamplesPerTrace + 1);
}

// The values of a median window kept sorted while the window moves down a trace one sample at
// a time: the row that leaves and the row that enters are sorted and merged with the window
// in one pass, instead of a selection over the whole window for every sample. Values are kept
// as keys of one total order (minus below plus zero, NaN at the ends), so that each value
// taken out is found exactly.
class SortedWindow {
public:
    void clear() { keys_.clear(); }
    // Takes the values of Leaving out of the window and puts those of Entering in.
    void slide(const std::vector<float>& Leaving, const std::vector<float>& Entering)
    {
        sortedKeys(Leaving, leaving_);
        sortedKeys(Entering, entering_);
        merged_.clear();
        std::size_t a = 0, b = 0, c = 0;
        while (a < keys_.size() || b < entering_.size()) {
            if (a < keys_.size()) {
                while (c < leaving_.size() && leaving_[c] < keys_[a]) ++c;
                if (c < leaving_.size() && leaving_[c] == keys_[a]) {
                    ++a;
                    ++c;
                    continue;
                }
            }
            // On equal keys the value already in the window goes first; either order leaves
            // merged_ ascending, which the next slide and median() depend on.
            if (b < entering_.size() && (a == keys_.size() || entering_[b] < keys_[a]))
                merged_.push_back(entering_[b++]);
            else
                merged_.push_back(keys_[a++]);
        }
        keys_.swap(merged_);
    }
    // Element count div 2 (from 0) of the values in ascending order.
    float median() const { return value(keys_[keys_.size() / 2]); }

private:
    // Maps float bits to unsigned integers that sort like the numbers: negative values are
    // inverted, the others get the top bit. -1 (BF800000) becomes 407FFFFF, -0 7FFFFFFF, +0
    // 80000000 and 1 (3F800000) BF800000. value() is the exact inverse, so the two must be changed
    // together.
    static std::uint32_t key(float v)
    {
        const auto u = std::bit_cast<std::uint32_t>(v);
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    }
    static float value(std::uint32_t k) { return std::bit_cast<float>((k & 0x80000000u) ? (k & 0x7FFFFFFFu) : ~k); }
    static void sortedKeys(const std::vector<float>& values, std::vector<std::uint32_t>& keys)
    {
        keys.resize(values.size());
        std::transform(values.begin(), values.end(), keys.begin(), key);
        std::sort(keys.begin(), keys.end());
    }
    std::vector<std::uint32_t> keys_, merged_, leaving_, entering_;
};

} // namespace

// The label picks the kind, and the kind decides which cells hold the window size and the time
// range. Median kinds slide a sorted window down each trace; the others gather the neighbours
// afresh for every sample in the range. Samples outside the range are copied.
void XYFilter2D(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    XYKind kind;
    if (Label == "average xy-filter") kind = XYKind::Average;
    else if (Label == "median xy-filter") kind = XYKind::Median;
    else if (Label == "subtracting average") kind = XYKind::SubtractMedian;
    else if (Label == "dilation xy-filter") kind = XYKind::Dilation;
    else if (Label == "erosion xy-filter") kind = XYKind::Erosion;
    else {
        // No edge-sharpening operator is defined: refused rather than writing zeros.
        ShowErrorOK("processing step " + Label + " is not available - " + input + " has not been processed");
        Error = true;
        return;
    }
    // Changes the caller's cells, so FinishStepOutput receives the corrected value as well.
    if (Cells.P4 < 0.0f) Cells.P4 = 0.0f;
    const bool morphology = kind == XYKind::Dilation || kind == XYKind::Erosion;
    int nx = 0, ny = 0, radius = 0;
    float from = Cells.P6, to = Cells.P7;
    // This kind has its cells in another order: time range in p5..p6 and the size in samples in
    // p7, where average and median take the size from p5 and the range from p6..p7.
    if (kind == XYKind::SubtractMedian) {
        nx = RoundStepValue(Cells.P4);
        ny = RoundStepValue(Cells.P7);
        from = Cells.P5;
        to = Cells.P6;
    } else if (morphology) {
        nx = morphologyTraces(Cells.TypeCode);
        radius = morphologyRadius(Cells.TypeCode);
    } else {
        nx = RoundStepValue(Cells.P4);
        ny = RoundStepValue(Cells.P5);
    }
    // Halves are rounded down, so sizes 4 and 5 both reach two either side and sizes 0 and 1 leave
    // just the centre.
    const int hx = std::max(nx, 0) / 2, hy = std::max(ny, 0) / 2;
    const int t1 = timeRangeSample(from);
    const int t2 = std::max(timeRangeSample(to), t1);
    // Computed in 64 bits, because the product of two large sizes could overflow an int before the
    // comparison.
    if (kind != XYKind::Average && (2LL * hx + 1) * (2LL * hy + 1) > XYMaxValues) {
        ShowErrorOK("size of xy-range too big (" + std::to_string(XYMaxValues) + " allowed)");
        Error = true;
        return;
    }
    if (hx > XYMaxHalfWidth) {
        ShowErrorOK("width of " + std::to_string(hx) + " too big (" + std::to_string(XYMaxHalfWidth) + " allowed)");
        Error = true;
        return;
    }
    const bool gapRule = morphology && Cells.TypeCode == 0;

    const int samples = SamplesPerTrace;
    const std::int64_t traces = std::max(NumberOfTraces, 0);
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;

    TraceRing ring(in, traces, samples, 2 * hx + 1);
    const auto column = [&](std::int64_t t) { return ring.column(t); };
    // Fills the window of trace 1 up to its right edge; from then on one read at the end of each
    // pass brings in the next trace.
    for (std::int64_t t = 1; t <= hx + 1; ++t) ring.read(t);

    std::vector<float> result(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>((2 * hx + 1) * (2 * hy + 1)));
    const bool median = kind == XYKind::Median || kind == XYKind::SubtractMedian;
    SortedWindow window;
    std::vector<float> leaving, entering;
    const auto recordBuffer = std::make_unique<TraceImage>();
    TraceImage& record = *recordBuffer;
    bool failed = false;
    CancelRequested = false;
    for (std::int64_t i = 1; i <= traces && !failed; ++i) {
        // Cuts the window at the ends of the profile: trace 1 has no offsets below 0 and the last
        // trace none above 0. Offset 0 is always included, so the window holds at least the centre
        // trace.
        const int dxLow = static_cast<int>(std::max<std::int64_t>(-hx, 1 - i));
        const int dxHigh = static_cast<int>(std::min<std::int64_t>(hx, traces - i));
        const float* centre = column(i);
        // A sample of the data at offset (dx, s), zero outside it.
        const auto valueAt = [&](int dx, int s) {
            if (i + dx < 1 || i + dx > traces || s < 1 || s > samples) return 0.0f;
            return column(i + dx)[s];
        };
        if (median) {
            // The window slides down the filtered samples; the others keep their values.
            std::copy(centre, centre + samples + 1, result.begin());
            window.clear();
            const int first = std::max(t1, 1), last = std::min(t2, samples);
            // Row r of the window's traces (none outside the trace).
            const auto row = [&](int r, std::vector<float>& into) {
                into.clear();
                if (r < 1 || r > samples) return;
                for (int dx = dxLow; dx <= dxHigh; ++dx) into.push_back(column(i + dx)[r]);
            };
            values.clear();
            // Builds the window of the first filtered sample. With first = 1 and hy = 2 only rows
            // 1 to 3 add values; at the next sample row -1 leaves empty and row 4 enters, making
            // four rows.
            for (int r = first - hy; r <= first + hy; ++r) {
                row(r, entering);
                values.insert(values.end(), entering.begin(), entering.end());
            }
            leaving.clear();
            window.slide(leaving, values);
            for (int s = first; s <= last; ++s) {
                if (s > first) {
                    row(s - hy - 1, leaving);
                    row(s + hy, entering);
                    window.slide(leaving, entering);
                }
                const float m = window.median();
                // Subtracts from the input sample in the ring, not from result, which is being
                // overwritten.
                result[static_cast<std::size_t>(s)] = kind == XYKind::Median ? m : centre[s] - m;
            }
        }
        for (int s = 1; s <= samples && !median; ++s) {
            const auto k = static_cast<std::size_t>(s);
            const float v = centre[s];
            if (s < t1 || s > t2) {
                result[k] = v;
                continue;
            }
            const int dyLow = std::max(-hy, 1 - s), dyHigh = std::min(hy, samples - s);
            // Replaces a sample only when both opposite neighbours exceed it in magnitude
            // (dilation) or both lie below it (erosion). For dilation, 1 between -3 and 2 becomes
            // -3, the stronger of the two with its sign; between 0.5 and 2 it stays 1. A missing
            // opposite neighbour counts as zero, so it blocks dilation but not erosion.
            if (gapRule) {
                float r = v;
                for (int dx = dxLow; dx <= dxHigh; ++dx)
                    for (int dy = dyLow; dy <= dyHigh; ++dy) {
                        if (std::abs(dx) + std::abs(dy) > radius || s - dy < 1) continue;
                        const float n = column(i + dx)[s + dy];
                        const float m = valueAt(-dx, s - dy);
                        const bool takes = kind == XYKind::Dilation
                                               ? std::fabs(v) < std::fabs(n) && std::fabs(v) < std::fabs(m) && std::fabs(n) > std::fabs(r)
                                               : std::fabs(v) > std::fabs(n) && std::fabs(v) > std::fabs(m) && std::fabs(n) < std::fabs(r);
                        if (takes) r = n;
                    }
                result[k] = r;
                continue;
            }
            values.clear();
            for (int dx = dxLow; dx <= dxHigh; ++dx) {
                const float* trace = column(i + dx);
                for (int dy = dyLow; dy <= dyHigh; ++dy)
                    if (!morphology || std::abs(dx) + std::abs(dy) <= radius) values.push_back(trace[s + dy]);
            }
            switch (kind) {
            case XYKind::Average: {
                double sum = 0.0;
                for (float x : values) sum += x;
                // Divides by the values actually gathered, so edges are not pulled towards zero:
                // with hx = hy = 1 the first sample of the first trace averages 4 values, not 9.
                result[k] = static_cast<float>(sum / static_cast<double>(values.size()));
                break;
            }
            case XYKind::Median:
            case XYKind::SubtractMedian: break; // the sliding window above
            case XYKind::Dilation:
            case XYKind::Erosion: {
                // Magnitudes are compared but the signed value is kept. The comparison is strict,
                // so of -3 and 3 the one met first, from the lower trace, wins.
                float r = values.front();
                for (float x : values)
                    if (kind == XYKind::Dilation ? std::fabs(x) > std::fabs(r) : std::fabs(x) < std::fabs(r)) r = x;
                result[k] = r;
                break;
            }
            }
        }
        ring.write(out.file, i, result.data(), record, failed);
        // Trace i + hx + 1 enters the window in the slot of trace i - hx, which leaves.
        ring.read(i + hx + 1);
        ShowStepProgress(i, traces);
        if (CancelRequested) failed = true;
    }
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}

// Sets a sample to zero when any trace within p4 traces has a zero sample within p5 samples of it,
// so zeroed areas grow by that margin on each side. A single zero inside the data clears a block
// around itself in the same way.
void ConstrainBorders(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const int samples = SamplesPerTrace;
    const std::int64_t traces = std::max(NumberOfTraces, 0);
    // A margin wider than the profile clears no more than the profile.
    const std::int64_t hx = std::min<std::int64_t>(std::max(RoundStepValue(Cells.P4), 0), traces);
    const int hy = std::min(std::max(RoundStepValue(Cells.P5), 0), samples);

    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;

    // Per trace of the window: the samples within hy of a zero sample of that trace.
    const std::int64_t size = 2 * hx + 1;
    TraceRing ring(in, traces, samples, size);
    const std::size_t stride = ring.stride();
    std::vector<std::uint8_t> near(static_cast<std::size_t>(size) * stride, 0);
    // Uses the same slot rule as TraceRing, so the marks of a trace are replaced together with its
    // samples.
    const auto nearOf = [&](std::int64_t t) { return near.data() + static_cast<std::size_t>(((t % size) + size) % size) * stride; };
    const auto enter = [&](std::int64_t t) {
        ring.read(t);
        std::uint8_t* mark = nearOf(t);
        std::fill(mark, mark + stride, std::uint8_t{0});
        // Traces beyond the file are all zeros in the ring; marking them would clear the last hx
        // traces of the profile.
        if (t < 1 || t > traces) return;
        const float* trace = ring.column(t);
        // Marks come from the input samples, so samples cleared in the output do not spread the
        // margin further. With hy = 3 a zero at sample 2 marks samples 1 to 5, cut at the top of
        // the trace.
        for (int s = 1; s <= samples; ++s)
            if (trace[s] == 0.0f)
                std::fill(mark + std::max(1, s - hy), mark + std::min(samples, s + hy) + 1, std::uint8_t{1});
    };
    for (std::int64_t t = 1; t <= hx + 1; ++t) enter(t);

    std::vector<float> result(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    const auto recordBuffer = std::make_unique<TraceImage>();
    bool failed = false;
    CancelRequested = false;
    for (std::int64_t t = 1; t <= traces && !failed; ++t) {
        const float* trace = ring.column(t);
        std::copy(trace, trace + stride, result.begin());
        for (std::int64_t u = std::max<std::int64_t>(1, t - hx); u <= std::min(traces, t + hx); ++u) {
            const std::uint8_t* mark = nearOf(u);
            for (int s = 1; s <= samples; ++s)
                if (mark[s]) result[static_cast<std::size_t>(s)] = 0.0f;
        }
        // The last argument keeps the trace number of the input header, whereas the other two
        // filters renumber from 1.
        ring.write(out.file, t, result.data(), *recordBuffer, failed, true);
        // Has to follow the write: the new trace takes the slot of trace t - hx, which is trace t
        // itself when hx is 0.
        enter(t + hx + 1);
        ShowStepProgress(t, traces);
        if (CancelRequested) failed = true;
    }
    SelectedTraceCount = 0;
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}
