/*
 * Refines a grid of traces by whole factors along the lines and across them, filling the new
 * positions by linear interpolation. A first pass over the input finds the number of lines and the
 * longest line, which fix the size of the cube; a second pass puts each input trace at its
 * spread-out position. Interpolation then runs within the lines and after that between them, and
 * the cube is written line by line. Samples and header values share one cell index, so they move
 * through all of this together.
 */
#include "filters2d/Expand3DFile.h"

#include "base/Progress.h"
#include "base/TraceStore.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "processing/StepParameterRules.h"
#include "processing/UnchangedOutput.h"
#include "processing/WholeFileStep.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// Header values interpolated like the samples.
enum HeaderValue { Dist, ShotXv, ShotYv, RecXv, RecYv, CmpXv, CmpYv, HeaderValueCount };

// The order here must be that of HeaderValue, because the write loop picks each value by its
// enumerator.
std::array<double, HeaderValueCount> headerValues(const TraceHeader& h)
{
    return {h.Distance, h.ShotX, h.ShotY, h.ReceiverX, h.ReceiverY, h.CMPX, h.CMPY};
}

// The grid of S samples and the header values per trace position m (0-based) of line l.
struct Cube {
    std::int64_t samples = 0, traces = 0, lines = 0;
    std::vector<float> data;
    std::vector<std::array<double, HeaderValueCount>> values;
    std::size_t cell(std::int64_t m, std::int64_t l) const { return static_cast<std::size_t>(l * traces + m); }
    float* trace(std::int64_t m, std::int64_t l) { return data.data() + cell(m, l) * static_cast<std::size_t>(samples); }
    // Cell (m, l) := a + (b - a) f for the cells a and b.
    void interpolate(std::size_t to, std::size_t a, std::size_t b, double f)
    {
        // Cells a and b must already hold their final values, and to must be neither of them. The
        // header values get the same factor as the samples, so a new trace lies on the straight
        // line between its neighbours.
        const auto s = static_cast<std::size_t>(samples);
        float* t = data.data() + to * s;
        const float* pa = data.data() + a * s;
        const float* pb = data.data() + b * s;
        for (std::size_t k = 0; k < s; ++k) t[k] = static_cast<float>(pa[k] + (pb[k] - pa[k]) * f);
        for (int v = 0; v < HeaderValueCount; ++v)
            values[to][static_cast<std::size_t>(v)] =
                values[a][static_cast<std::size_t>(v)] +
                (values[b][static_cast<std::size_t>(v)] - values[a][static_cast<std::size_t>(v)]) * f;
    }
};

// One interpolation pass over positions 1..count (1-based) with factor r; cell(g) gives the
// cells of position g (0-based) to treat. False when the user cancelled.
template <class ForEachCell>
bool interpolationPass(std::int64_t count, int r, std::int64_t& cells, std::int64_t total, ForEachCell forEachCell)
{
    for (std::int64_t g = 1; g <= count; ++g) {
        ProgressReplaceLine(StatusLineIndex, "processing cell no: " + std::to_string(++cells) + " of " +
                                                 std::to_string(total) + " cells");
        ProgressStepIt();
        PumpEvents();
        if (CancelRequested) return false;
        // a is the last input position at or before g, and a + r the next one. With count 7 and r
        // 3 the input sits at 1, 4 and 7; g = 6 gives a = 4 and a factor of 2/3 between 4 and 7.
        const std::int64_t a = ((g - 1) / r) * r + 1;
        // Input positions keep their values, and a position without a following input position is
        // left alone, so no cell beyond the grid is read.
        if (g == a || a + r > count) continue;
        forEachCell(g - 1, a - 1, a + r - 1, static_cast<double>(g - a) / r);
    }
    return true;
}

} // namespace

std::uint64_t ExpandCubeMemoryNeed(std::int64_t samples, std::int64_t traces, std::int64_t lines)
{
    // Negative counts are raised to 0 before the conversion, which would otherwise wrap them to
    // huge unsigned values. For 500 samples, 7 traces and 5 lines the result is 420000.
    return 24ULL * static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 0)) *
           static_cast<std::uint64_t>(std::max<std::int64_t>(traces, 0)) *
           static_cast<std::uint64_t>(std::max<std::int64_t>(lines, 0));
}

void Expand3DFile(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // Copied before the cells are raised to at least 1, so the history gets the parameters as they
    // were entered.
    const StepParameterCells history = Cells;
    // P4 is the factor along a line and P5 the one between lines. A factor of 1 leaves its
    // direction unchanged and skips its interpolation pass.
    const int r4 = std::max(RoundStepValue(Cells.P4), 1);
    const int r5 = std::max(RoundStepValue(Cells.P5), 1);
    Cells.P4 = std::max(Cells.P4, 1.0f);
    Cells.P5 = std::max(Cells.P5, 1.0f);
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::int64_t N = std::max(NumberOfTraces, 0);
    const int S = SamplesPerTrace;
    RecordFile in;
    if (!OpenStepInput(in, input, N, Error)) return;

    // Counting pass: lines and the longest line.
    std::int64_t L = 0, M = 0, run = 0;
    std::int32_t previous = 0;
    std::vector<unsigned char> rec(in.recordSize());
    for (std::int64_t i = 0; i < N; ++i) {
        in.readRecord(rec.data());
        TraceHeader h{};
        TraceHeaderFromRecord(rec.data(), h);
        // A line is a run of consecutive traces with the same EnsembleNo. The test for i == 0
        // opens the first line even when its number equals the initial 0 of previous, and a number
        // that returns later opens a new line.
        if (i == 0 || h.EnsembleNo != previous) {
            ++L;
            run = 0;
        }
        previous = h.EnsembleNo;
        M = std::max(M, ++run);
    }
    // The placing pass reads the same records again from the start.
    in.seek(0);
    Cube cube;
    cube.samples = S;
    // New positions go only between input traces, not after the last: a longest line of 4 traces
    // with factor 3 gives 3 x 3 + 1 = 10 positions. The lower bound of 1 keeps the size positive
    // when nothing was read.
    cube.traces = r4 * (std::max<std::int64_t>(M, 1) - 1) + 1;
    cube.lines = r5 * (std::max<std::int64_t>(L, 1) - 1) + 1;
    // The output is refused before its memory is asked for and the cube made when it is longer
    // than a step may write or than the disk holds, naming p4 when the traces of a line alone
    // make it so, else p5.
    const auto recordBytes = static_cast<double>(TraceRecordSize());
    const double lineTraces = static_cast<double>(cube.traces) * static_cast<double>(std::max<std::int64_t>(L, 1));
    const std::string tooLarge = StepOutputSizeRefusal(
        CurrentStepParameters, StepOutputSizeRefusal(CurrentStepParameters, "p4", lineTraces, recordBytes).empty() ? "p5" : "p4",
        static_cast<double>(cube.traces) * static_cast<double>(cube.lines), recordBytes);
    if (!tooLarge.empty()) {
        RefuseStep(tooLarge, Error);
        return;
    }
    const std::uint64_t need = ExpandCubeMemoryNeed(S, cube.traces, cube.lines);
    ProgressAddLine("needed memory: " + std::to_string(need / 1024) + " kybte");
    // The question of the cube keeps its own unit text.
    if (!ConfirmMemoryNeed(need, "M kybte")) {
        Error = true;
        return;
    }
    try {
        const auto cellCount = static_cast<std::size_t>(cube.traces * cube.lines);
        // The zeros matter: positions that a line shorter than the longest one does not fill keep
        // them, in the samples and in the header values.
        cube.data.assign(cellCount * static_cast<std::size_t>(S), 0.0f);
        cube.values.assign(cellCount, {});
    } catch (const std::bad_alloc&) {
        ShowErrorOK("not enough memory for " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }

    // Placing pass.
    std::vector<float> samples(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    // m and l advance by the factors under the same line rule as the counting pass, so the last
    // trace of the longest line lands on the last position and no index leaves the cube.
    std::int64_t m = 0, l = 0;
    for (std::int64_t i = 1; i <= N; ++i) {
        ReadTraceRecord(in, samples.data(), S);
        if (i > 1) {
            if (CurrentTraceHeader.EnsembleNo == previous) {
                m += r4;
            } else {
                m = 0;
                l += r5;
            }
        }
        previous = CurrentTraceHeader.EnsembleNo;
        // The read buffer counts samples from 1, the cube from 0; the copy back before writing
        // reverses the shift.
        std::copy_n(samples.begin() + 1, S, cube.trace(m, l));
        cube.values[cube.cell(m, l)] = headerValues(CurrentTraceHeader);
        if (i % StepProgressInterval == 0)
            ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(i) + " of " + std::to_string(N) + " traces");
    }
    const TraceHeader last = CurrentTraceHeader;

    ProgressBegin(static_cast<int>(cube.lines), 1);
    CancelRequested = false;
    std::int64_t cells = 0;
    bool cancelled = false;
    // This pass has to come first: the one between lines then finds every position of the input
    // lines filled and can treat all traces of a new line. In-between lines are still zero here
    // and are overwritten later.
    if (r4 > 1)
        cancelled = !interpolationPass(cube.traces, r4, cells, cube.lines, [&](std::int64_t g, std::int64_t a, std::int64_t b, double f) {
            for (std::int64_t line = 0; line < cube.lines; ++line) cube.interpolate(cube.cell(g, line), cube.cell(a, line), cube.cell(b, line), f);
        });
    if (!cancelled && r5 > 1)
        cancelled = !interpolationPass(cube.lines, r5, cells, cube.lines, [&](std::int64_t g, std::int64_t a, std::int64_t b, double f) {
            for (std::int64_t t = 0; t < cube.traces; ++t) cube.interpolate(cube.cell(t, g), cube.cell(t, a), cube.cell(t, b), f);
        });
    // A cancel up to this point ends the step before an output has been created.
    if (cancelled) {
        Error = true;
        return;
    }

    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    const std::int64_t total = cube.traces * cube.lines;
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, total, Error)) return;
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    std::int64_t written = 0;
    // Every output trace carries the last input trace's header, its positions and numbers aside:
    // an output that holds its input's samples and positions names those fields where they
    // changed.
    SetTraceFieldsByTheWay(FieldTraceNumbers | FieldRecordNumbers | AcquisitionTimes | TimesOfDay | TraceMarkers);
    for (std::int64_t g = 0; g < cube.lines && !failed; ++g)
        for (std::int64_t t = 0; t < cube.traces && !failed; ++t) {
            ++written;
            static_cast<TraceHeader&>(CurrentTraceHeader) = last;
            FillTraceHeaderRecord(*record, static_cast<int>(written), last.Marker);
            // Output lines are numbered anew from 1, so the input's ensemble numbers are not
            // carried over.
            record->EnsembleNo = static_cast<std::int32_t>(g + 1);
            const auto& v = cube.values[cube.cell(t, g)];
            record->Distance = v[Dist];
            record->ShotX = v[ShotXv];
            record->ShotY = v[ShotYv];
            record->ReceiverX = v[RecXv];
            record->ReceiverY = v[RecYv];
            record->CMPX = v[CmpXv];
            record->CMPY = v[CmpYv];
            std::copy_n(cube.trace(t, g), S, samples.begin() + 1);
            WriteTraceRecord(out.file, samples.data(), *record, S, "", 0, failed);
            if (written % StepProgressInterval == 0) {
                ProgressReplaceLine(StatusLineIndex, "writing trace no: " + std::to_string(written));
                ProgressStepIt();
                PumpEvents();
                // Cancelling counts as a failure: both loops stop on the flag, and
                // FinishStepOutput receives it.
                if (CancelRequested) failed = true;
            }
        }
    // The same extent now holds more intervals, so the spacings shrink by the factors: a trace
    // increment of 0.5 with factor 2 becomes 0.25.
    LineIncrement /= static_cast<float>(r5);
    TraceIncrement /= static_cast<float>(r4);
    FinishStepOutput(in, out, failed, written, Label, history, Error);
}
