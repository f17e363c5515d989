/*
 * Resamples a profile along its trace axis and shifts the lines of a 3D file by inserting zero
 * traces. The selection list holds control points (trace number and segment length), and two
 * neighbouring points bound one segment whose output count is its length divided by the increment
 * p4. PrepareResamplingLists and, for markers, CompleteMarkerList build that list, and
 * PrepareResamplingSegments derives the expected counts from it, so it has to come after them. The
 * size check predicts the output from the same state before runResampling or runLineShift writes
 * traces. FinishResampling and WarnResamplingCount work on the finished output's NumberOfTraces.
 */
#include "processing/ResamplingSteps.h"

#include "base/SampleNumbers.h"
#include "processing/InlineStepRun.h"

#include "platform/MessageDialogs.h"
#include "processing/StepParameterRules.h"
#include "processing/TraceSelection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Output traces for a segment of length value: 1.0 at an increment p4 of 0.25 gives 4. A p4 of
// zero or less gives 0 instead of a division by zero.
int segmentTarget(float value)
{
    const float p4 = CurrentStepParameters.p4;
    return p4 > 0.0f ? RoundToInt(static_cast<double>(value) / p4) : 0;
}

void addControlPoint(int trace, float value)
{
    if (SelectedTraceCount >= TraceSelectionCapacity) return;
    // The list is 1-based: the count is raised first, so the first point lands at index 1. Points
    // beyond the capacity are dropped.
    const auto k = static_cast<std::size_t>(++SelectedTraceCount);
    SelectedTraces[k] = trace;
    SelectedValues[k] = value;
}

} // namespace

bool IsResamplingLabel(const std::string& Label)
{
    return Label == "markerinterpol" || Label == "traceincr-resampling" || Label == "Traceinterpol-3DFile" || Label == "Shift-3DFile" ||
           Label == "shift_3D-cuts";
}

void PrepareResamplingLists(const std::string& Label, EditRun& Run, int Traces)
{
    StepParameters& s = CurrentStepParameters;
    if (Label == "traceincr-resampling") {
        int target = 0;
        if (s.TypeCode != 1) {
            s.p5 = static_cast<float>((Traces - 1) * static_cast<double>(SavedTraceIncrement));
            if (s.p4 > 0.0f) {
                // Length over new increment, limited to the int range because a tiny p4 can give a
                // huge quotient.
                target = ClippedSampleNumber(static_cast<double>(s.p5) / s.p4, 0, std::numeric_limits<int>::max());
                const double q = static_cast<double>(SavedTraceIncrement) / s.p4;
                // Near the old increment the trace count is scaled instead of the length, which
                // keeps the closing trace: 101 traces at 0.1 span 10, which at p4 = 0.1 makes
                // about 100, while 101 * 1 gives 101. At p4 = 0.05 the ratio is 2 and the first
                // result stays.
                if (std::fabs(1.0 - q) <= 0.25) target = RoundToInt(Traces * q);
            }
        } else {
            // Type 1 gives the traces a new spacing without changing their number, so the length
            // follows from p4 and the target equals the input count.
            s.p5 = static_cast<float>((Traces - 1) * static_cast<double>(s.p4));
            target = Traces;
        }
        TraceIncrement = s.p4;
        SelectedTraceCount = 0;
        addControlPoint(1, 0.0f);
        // The end point lies one past the last trace, so no trace read ever matches it and the
        // whole profile is one segment. Its values stay 0 because the target comes from
        // Run.SegmentTarget.
        addControlPoint(Traces + 1, 0.0f);
        Run.SegmentTarget = target;
    } else if (Label == "Traceinterpol-3DFile") {
        // A control point at the first trace of every line; the last line ends after the last
        // trace, so that it keeps its last trace.
        SelectedTraceCount = 0;
        int previous = 0;
        for (int t = 1; t <= Traces; ++t) {
            Run.read(t, Run.In);
            const int line = CurrentTraceHeader.EnsembleNo;
            // The test for t == 1 is needed because a first line numbered 0 would equal the start
            // value of previous.
            if (t == 1 || line != previous) addControlPoint(t, s.p5);
            previous = line;
        }
        addControlPoint(Traces + 1, s.p5);
        Run.LastMarker = 0;
    } else if (Label == "Shift-3DFile") {
        const int type = RoundToInt(s.p4);
        // A type outside 0 to 2 falls back to 1.
        s.TypeCode = type < 0 || type > 2 ? 1 : type;
        // The shift in whole traces, with its sign: p5 = -0.5 at an increment of 0.25 gives -2.
        // Without a positive increment nothing is shifted.
        s.p1 = TraceIncrement > 0.0f ? RoundToInt(static_cast<double>(s.p5) / TraceIncrement) : 0;
    }
}

void CompleteMarkerList(int Traces)
{
    const StepParameters& s = CurrentStepParameters;
    // Control points at the ends of the profile on request, with the last increment.
    const int ends = RoundToInt(s.p6);
    const auto appendAt = [&](int trace) {
        const float last = SelectedTraceCount >= 1 ? SelectedValues[static_cast<std::size_t>(SelectedTraceCount)] : 0.0f;
        // The previous point's value is reused once the list holds two points and that value is
        // not 0; otherwise p5 is the length. With both ends requested, the second call already
        // sees the point added by the first.
        addControlPoint(trace, last != 0.0f && SelectedTraceCount >= 2 ? last : s.p5);
    };
    // p6 rounded to 1 adds the last trace, 2 the first, 3 both.
    if (ends == 1 || ends == 3) appendAt(Traces);
    if (ends == 2 || ends == 3) appendAt(1);
}

void PrepareResamplingSegments(const std::string& Label, EditRun& Run)
{
    const StepParameters& s = CurrentStepParameters;
    // "traceincr-resampling" must not get past here: its target was set in PrepareResamplingLists,
    // and its control values of 0 would overwrite it with 0.
    if (Label != "markerinterpol" && Label != "Traceinterpol-3DFile") return;
    TraceIncrement = s.p4;
    Run.ExpectedTotal = 0;
    if (Label == "markerinterpol") {
        double total = 0.0;
        // Segment k runs from point k to point k + 1, so the last point's value starts no segment
        // and is left out.
        for (int k = 1; k < SelectedTraceCount; ++k) {
            const float value = SelectedValues[static_cast<std::size_t>(k)];
            total += value;
            // Rounded per segment here but once over the sum in CountFromTotal, so the two can
            // differ: three segments of 1.0 at p4 = 0.3 give 3 + 3 + 3 + 1 = 10, while (3.0 + 0.3)
            // / 0.3 gives 11.
            if (s.p4 > 0.0f) Run.ExpectedTotal += RoundToInt(static_cast<double>(value) / s.p4);
        }
        if (DataType != 3) {
            // Adds the closing control trace, which belongs to no segment; DataType 3 goes without
            // it.
            total += s.p4;
            Run.ExpectedTotal += 1;
        }
        Run.CountFromTotal = s.p4 > 0.0f ? RoundToInt(total / s.p4) : 0;
    }
    // Covers the first segment only; runResampling computes the later targets as it reaches their
    // control points.
    Run.SegmentTarget = segmentTarget(SelectedValues[1]);
}

namespace {

// "Shift-3DFile": the input's traces and the zero traces its shifted lines get, counted over the
// ensemble numbers of the input as the step walks them.
double lineShiftOutputTraces(EditRun& Run, int Traces)
{
    const StepParameters& s = CurrentStepParameters;
    const int type = s.TypeCode;
    // Widened before the sign change, since the lowest int has no positive counterpart.
    const std::int64_t p1 = s.p1, count = p1 < 0 ? -p1 : p1;
    if (count == 0) return Traces;
    double total = Traces;
    int lastLine = 0;
    for (int t = 1; t <= Traces; ++t) {
        Run.read(t, Run.In);
        const int line = CurrentTraceHeader.EnsembleNo;
        const bool starts = line != lastLine || (type == 0 && p1 < 0 && t == Traces) || (type == 0 && p1 >= 1 && t == 1);
        const bool even = line % 2 == 0;
        // Type 0 shifts every line, type 1 the even ones for a positive p1 and the odd ones for a
        // negative p1, and type 2 the reverse of type 1.
        const bool shifted = type == 0 ? p1 != 0 : type == 1 ? (p1 >= 1 ? even : !even) : (p1 >= 1 ? !even : even);
        if (starts && shifted) {
            if (t != 1 && (type != 0 || p1 < 0)) total += static_cast<double>(count);
            if (type != 0 || p1 >= 1) total += static_cast<double>(count);
        }
        lastLine = line;
    }
    return total;
}

} // namespace

// A result of -1 means that no count is predicted for the label, and the size check then refuses
// nothing.
double ResamplingOutputTraces(const std::string& Label, EditRun& Run, int Traces)
{
    const StepParameters& s = CurrentStepParameters;
    if (Label == "traceincr-resampling") return std::max(Run.SegmentTarget, 0);
    if (Label == "Shift-3DFile") return lineShiftOutputTraces(Run, Traces);
    if (Label != "markerinterpol" && Label != "Traceinterpol-3DFile") return -1.0;
    // Each segment that starts within the input writes its target count (fixed lines: every line
    // the first one's); markerinterpol may write one control trace more.
    const auto target = [&](float value) {
        // Kept as a double, because the counts examined here may be far beyond the int range.
        return s.p4 > 0.0f ? std::max(std::nearbyint(static_cast<double>(value) / s.p4), 0.0) : 0.0;
    };
    const bool fixedLines = Label == "Traceinterpol-3DFile" && s.TypeCode == 1;
    double total = Label == "markerinterpol" ? 1.0 : 0.0;
    for (int k = 1; k < SelectedTraceCount; ++k)
        if (SelectedTraces[static_cast<std::size_t>(k)] <= Traces)
            total += target(SelectedValues[static_cast<std::size_t>(fixedLines ? 1 : k)]);
    return total;
}

// An empty result lets the step run; otherwise the text names the parameter to blame.
std::string ResamplingOutputSizeRefusal(const std::string& Label, EditRun& Run, int Traces, std::int64_t RecordBytes)
{
    const double traces = ResamplingOutputTraces(Label, Run, Traces);
    if (traces < 0.0) return {};
    const StepParameters& s = CurrentStepParameters;
    // The value that sized the output: p5 where a segment takes it (or the shift), else the
    // increment p4. markerinterpol names p5 only when the output would fit with the segments of
    // length p5 at one trace each: otherwise the increment p4 makes it large.
    bool fromP5 = Label == "Traceinterpol-3DFile" || Label == "Shift-3DFile";
    if (Label == "markerinterpol") {
        double withoutP5 = traces;
        for (int k = 1; k < SelectedTraceCount; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (SelectedValues[at] != s.p5 || SelectedTraces[at] > Traces || !(s.p4 > 0.0f)) continue;
            fromP5 = true;
            // Takes the segment's count out of the total but leaves one trace: with p5 = 50 and p4
            // = 0.1 each such segment lowers it by 499.
            withoutP5 -= std::max(std::nearbyint(static_cast<double>(s.p5) / s.p4), 0.0) - 1.0;
        }
        fromP5 = fromP5 && StepOutputSizeRefusal(s, "p4", withoutP5, static_cast<double>(RecordBytes)).empty();
    }
    return StepOutputSizeRefusal(s, fromP5 ? "p5" : "p4", traces, static_cast<double>(RecordBytes));
}

// Walks the input once. Within a segment of L input traces and T output traces, i is the position
// of the trace just read and j the next output position, both from 1. L >= T thins the traces out,
// L < T repeats them. With fixed lines neither happens: a line is cut or padded to T traces.
void EditRun::runResampling(const std::string& label)
{
    const StepParameters& s = CurrentStepParameters;
    const bool fixedLines = label == "Traceinterpol-3DFile" && s.TypeCode == 1;
    const bool keepsMarkers = label == "traceincr-resampling";
    const bool markers = label == "markerinterpol";
    const bool markersKept = markers && s.TypeCode == 1;
    int T = SegmentTarget, j = 1, i = 1;
    TraceHeader lineHeader{};
    // Type 1: a line shorter than T is filled with zero traces under its last header.
    const auto padLine = [&] {
        // When called from the loop, the current header already belongs to the next line's first
        // trace, which is still to be written, so it is put aside and restored.
        const TraceHeader current = CurrentTraceHeader;
        static_cast<TraceHeader&>(CurrentTraceHeader) = lineHeader;
        for (; j <= T && !ended_; ++j) emitZero();
        static_cast<TraceHeader&>(CurrentTraceHeader) = current;
    };
    for (int t = 1; t <= traces_ && !ended_; ++t) {
        // Past the last control point there is no segment left, so the remaining input is not
        // written.
        if (W.EditIndex >= SelectedTraceCount) break;
        read(t, In);
        progress(t);
        if (SelectedTraces[idx() + 1] == t) {
            // Has to run before j and T change, as both still describe the line that just ended.
            if (fixedLines) padLine();
            j = 1;
            i = 1;
            ++W.EditIndex;
            // The control trace that completes the predicted count is written at once.
            if (markers && ExpectedTotal == W.OutputTraceCount + 1) emit(In, false, 1);
            if (W.EditIndex >= SelectedTraceCount) break;
            T = segmentTarget(SelectedValues[idx()]);
        }
        // Traces ahead of the first control point belong to no segment and are skipped.
        if (t < SelectedTraces[idx()]) continue;
        if (fixedLines) {
            // With T = 5, a line of 8 traces loses its last 3 and a line of 3 gets 2 zero traces
            // from padLine.
            if (j <= T && emit(In)) {
                lineHeader = CurrentTraceHeader;
                ++j;
            }
            continue;
        }
        const int L = SelectedTraces[idx() + 1] - SelectedTraces[idx()];
        const double r = T < 1 ? 0.0 : static_cast<double>(L) / T;
        if (L >= T) {
            // Decimation: the trace nearest to each output position.
            if ((RoundToInt(j * r) == i || i == L) && j <= T) {
                int marker = CurrentTraceHeader.Marker;
                if (markers && j == 1)
                    marker = 1;
                else if (marker < 100 && !markersKept)
                    marker = 0;
                // A written trace left without a marker takes over LastMarker: any value from 100
                // up, smaller ones only for "traceincr-resampling" or markerinterpol type 1.
                if (marker == 0 && ((keepsMarkers && LastMarker != 0) || LastMarker >= 100 || markersKept))
                    marker = LastMarker;
                LastMarker = 0;
                if (markers && W.OutputTraceCount + 1 == ExpectedTotal) marker = 1;
                emit(In, false, marker);
                ++j;
            }
        } else {
            // Repetition: the trace fills the output positions up to its own.
            for (int copy = 0; !ended_ && !(j > T || (j != 1 && i != L && j * r > i)); ++copy, ++j) {
                int marker = CurrentTraceHeader.Marker;
                // Repeated copies lose the marker, so that one input marker does not appear
                // several times.
                if ((marker < 100 && (copy > 0 || !(keepsMarkers || markersKept))) || (marker >= 100 && copy > 0))
                    marker = 0;
                if (markers && j == 1) marker = 1;
                emit(In, false, marker);
            }
            LastMarker = 0;
        }
        ++i;
    }
    // No trace follows the last line to trigger its padding, so it is done here; without any
    // written trace lineHeader would still be empty.
    if (fixedLines && !ended_ && W.OutputTraceCount > 0) padLine();
}

void EditRun::runLineShift(const std::string& label)
{
    const StepParameters& s = CurrentStepParameters;
    if (label == "Shift-3DFile") {
        const int type = s.TypeCode, p1 = s.p1;
        const std::int64_t count = std::abs(static_cast<std::int64_t>(p1));
        int lastLine = 0;
        for (int t = 1; t <= traces_ && !ended_; ++t) {
            read(t, In);
            progress(t);
            const int line = CurrentTraceHeader.EnsembleNo;
            const bool starts = line != lastLine || (type == 0 && p1 < 0 && t == traces_) ||
                                (type == 0 && p1 >= 1 && t == 1);
            const bool even = line % 2 == 0;
            const bool shifted = type == 0 ? p1 != 0 : type == 1 ? (p1 >= 1 ? even : !even) : (p1 >= 1 ? !even : even);
            if (starts && shifted) {
                if (t != 1 && (type != 0 || p1 < 0)) {
                    // The zero traces closing the previous line carry its number; the current
                    // number must be back before the leading zeros and the trace itself are
                    // written.
                    CurrentTraceHeader.EnsembleNo = lastLine;
                    for (std::int64_t z = 0; z < count && !ended_; ++z) emitZero();
                    CurrentTraceHeader.EnsembleNo = line;
                }
                if (type != 0 || p1 >= 1)
                    for (std::int64_t z = 0; z < count && !ended_; ++z) emitZero();
            }
            emit(In);
            lastLine = line;
        }
        return;
    }
    // "shift_3D-cuts": every line as a whole, by the first entry of the table that covers it.
    for (int t = 1; t <= traces_ && !ended_;) {
        read(t, In);
        const int line = CurrentTraceHeader.EnsembleNo;
        int p1 = 0;
        for (const CutShiftEntry& c : Shift3DCutTable)
            if (c.FirstLine <= line && line <= c.LastLine && ((line - c.FirstLine) % 2 == 0 || c.AllLines == 1)) {
                p1 = TraceIncrement > 0.0f ? RoundToInt(c.Shift / TraceIncrement) : 0;
                break;
            }
        for (int z = 0; z < p1 && !ended_; ++z) emitZero();
        int m = 1;
        while (t + m <= traces_) {
            // Looking ahead for the line's end replaces the current trace and header, which is why
            // the traces are read again below.
            read(t + m, In);
            if (CurrentTraceHeader.EnsembleNo != line) break;
            ++m;
        }
        for (int d = 1; d <= m && !ended_; ++d) {
            read(t + d - 1, In);
            progress(t + d - 1);
            // For a line of 10 traces, p1 = 3 writes 3 zeros and traces 1 to 7, p1 = -3 writes
            // traces 4 to 10 and then 3 zeros. The line keeps its length as long as the shift is
            // not longer than the line.
            if (d <= m - p1 && d + p1 >= 1) emit(In);
        }
        for (std::int64_t z = 0; z < -static_cast<std::int64_t>(p1) && !ended_; ++z) emitZero();
        t += m;
    }
}

// With p7 rounded to 1 the end coordinate stays and the start is moved to fit the new length: 101
// traces at 0.5 span 50, so XEnd = 80 gives XStart = 30.
void FinishResampling(const std::string& Label)
{
    if (Label != "markerinterpol" || RoundToInt(CurrentStepParameters.p7) != 1) return;
    const double length = (NumberOfTraces - 1) * static_cast<double>(TraceIncrement);
    // An empty direction becomes a blank, which leaves the choice of axis to DataType.
    const char axis = ProfileDirection.empty() ? ' ' : static_cast<char>(std::toupper(ProfileDirection[0]));
    if (axis == 'X' || DataType == 1 || DataType == 2)
        XStart = XEnd - length;
    else if (axis == 'Y' || DataType == 5 || DataType == 6)
        YStart = YEnd - length;
    else
        ZStart = ZEnd - length;
}

void WarnResamplingCount(const std::string& Label, const EditRun& Run)
{
    if (Label != "markerinterpol" || NumberOfTraces == Run.CountFromTotal) return;
    ShowMessageDialog(MessageKind::Warning,
                      "all markerincrements should be multiples of the traceincrement to avoid rounding errors in "
                      "distance - in your case the calculated tracenumber based on the total of the markerincrements: " +
                          std::to_string(Run.CountFromTotal) +
                          " <> actual tracenumber defined by markerinterpol: " + std::to_string(NumberOfTraces),
                      mbOK);
}
