#include "processing/ResortSteps.h"

#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/LargeBuffer.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include "base/TraceStore.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Does "XFlip-3DFile" reverse the line with this number and first field record number?
bool reversesLine(int selection, std::int32_t line, std::int32_t firstFieldRecord)
{
    switch (selection) {
    case 1: return line % 2 == 0;
    case 2: return line % 2 == 1;
    case 3: return firstFieldRecord == 32000;
    default: return true;
    }
}

// Source trace of every output position of "XFlip-3DFile", from one pass over the headers.
std::vector<std::int64_t> flip3DOrder(RecordFile& in, std::int64_t n, int selection)
{
    std::vector<std::int32_t> line(static_cast<std::size_t>(n)), fieldRecord(static_cast<std::size_t>(n));
    SeekRecord64(in, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        ReadTraceRecord(in, TraceSamples, 0);
        line[static_cast<std::size_t>(i)] = CurrentTraceHeader.EnsembleNo;
        fieldRecord[static_cast<std::size_t>(i)] = CurrentTraceHeader.FieldRecordNo;
    }
    ClearIOResult();
    std::vector<std::int64_t> source(static_cast<std::size_t>(n));
    for (std::int64_t s = 1; s <= n;) {
        std::int64_t e = s;
        while (e < n && line[static_cast<std::size_t>(e)] == line[static_cast<std::size_t>(s - 1)]) ++e;
        const bool reverse =
            reversesLine(selection, line[static_cast<std::size_t>(s - 1)], fieldRecord[static_cast<std::size_t>(s - 1)]);
        for (std::int64_t i = s; i <= e; ++i) source[static_cast<std::size_t>(i - 1)] = reverse ? s + e - i : i;
        s = e + 1;
    }
    return source;
}

void exchangeAxis(const std::string& axisText)
{
    const AxisRange r = AxisRangeOf(AxisLetter(axisText));
    if (r.start) std::swap(*r.start, *r.end);
}

// Source trace of every output position of "resort-traceheader": the traces in ascending
// order of their key (acquisition time or distance), equal keys in input order, keys that are
// not numbers last. Every trace is written once.
std::vector<std::int64_t> headerKeyOrder(RecordFile& in, std::int64_t n, bool byTime)
{
    std::vector<double> key(static_cast<std::size_t>(n));
    SeekRecord64(in, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        ReadTraceRecord(in, TraceSamples, 0);
        key[static_cast<std::size_t>(i)] = byTime ? CurrentTraceHeader.TimeCollect : CurrentTraceHeader.Distance;
    }
    ClearIOResult();
    std::vector<std::int64_t> source(static_cast<std::size_t>(n));
    std::iota(source.begin(), source.end(), std::int64_t{1});
    std::stable_sort(source.begin(), source.end(), [&](std::int64_t a, std::int64_t b) {
        const double ka = key[static_cast<std::size_t>(a - 1)];
        const double kb = key[static_cast<std::size_t>(b - 1)];
        if (std::isnan(ka)) return false;
        if (std::isnan(kb)) return true;
        return ka < kb;
    });
    return source;
}

// Source trace of output position i of "resort-group": G groups interleaved, p1 traces apart.
std::int64_t groupSource(std::int64_t i, std::int64_t n, std::int64_t groups, std::int64_t perGroup)
{
    const std::int64_t r = (i - 1) % groups;
    const std::int64_t g = (i - 1) / groups + 1;
    const std::int64_t k = g + perGroup * r;
    return r != 0 && k >= 1 && k <= n ? k : g;
}

// Whether the interleave of "resort-group" writes each of the n traces once. It does when the
// groups hold the traces exactly and for one group, not for every other count: 7 traces in
// 2 groups of 3 would give trace 4 twice and never trace 7.
bool groupsTakeEveryTrace(std::int64_t n, std::int64_t groups, std::int64_t perGroup)
{
    std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
    for (std::int64_t i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(groupSource(i, n, groups, perGroup));
        if (taken[k]) return false;
        taken[k] = true;
    }
    return true;
}

// Sets the ensemble number in a trace record of the current sample format.
void setRecordEnsemble(unsigned char* record, std::int64_t ensemble)
{
    if (SampleFormat == 2 || SampleFormat == 3) {
        const auto v = static_cast<std::int32_t>(ensemble);
        std::memcpy(record + offsetof(TraceHeader, EnsembleNo), &v, sizeof v);
    } else {
        const auto v = static_cast<std::uint16_t>(ensemble);
        std::memcpy(record + 6, &v, sizeof v); // old 60-byte header
    }
}

// Bytes gathered before the output's records go to the system (blocks of 1 MiB are written
// several times faster than larger ones).
constexpr std::size_t OutputWriteBuffer = DefaultWriteBuffer;
// Output traces filled at once by the exchange (their samples stay in the cache).
constexpr int ExchangeBlockTraces = 64;

// "XY-Exchange": traces and samples exchanged, all input samples held in memory as floats.
// Error stays set on every refusal and failure.
void exchangeTracesAndSamples(RecordFile& in, bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    const std::int64_t oldTraces = std::max(NumberOfTraces, 0);
    const int oldSamples = SamplesPerTrace;
    // The traces become the samples of the output traces.
    if (oldTraces > MaxSamplesPerTrace) {
        ShowErrorOK("XY-Exchange of " + input + " not possible - more than " + std::to_string(MaxSamplesPerTrace) +
                    " traces");
        return;
    }
    // The output, of oldSamples traces of oldTraces samples, must fit the disk before its memory
    // is asked for.
    const auto recordSize = static_cast<std::size_t>(TraceRecordSizeFor(SampleFormat, oldTraces));
    if (StepLacksDiskSpace(output, static_cast<std::int64_t>(recordSize) * oldSamples)) {
        StepResultDataFilePath.clear();
        StepResultParameterFilePath.clear();
        return;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(oldTraces) * static_cast<std::uint64_t>(oldSamples) * 4u;
    if (!ConfirmMemoryNeed(bytes)) return;
    LargeFloatBuffer data(static_cast<std::size_t>(oldTraces) * static_cast<std::size_t>(oldSamples));
    if (data.empty()) {
        ShowErrorOK("not enough memory for XY-Exchange of " + input);
        return;
    }
    SeekRecord64(in, 0);
    for (std::int64_t k = 0; k < oldTraces; ++k) {
        ReadTraceRecord(in, TraceSamples, oldSamples);
        std::copy_n(TraceSamples.begin() + 1, oldSamples, data.data() + k * oldSamples);
    }
    in.close();
    ClearIOResult();

    std::swap(TraceIncrement, TimeIncrement);
    NumberOfTraces = oldSamples;
    SamplesPerTrace = static_cast<std::uint16_t>(oldTraces);
    std::swap(StartTime, ProfileStartPosition);
    ProfileEndPosition = ProfileStartPosition + (NumberOfTraces - 1) * static_cast<double>(TraceIncrement);
    SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    TraceIncrement = std::fabs(TraceIncrement);

    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        ShowErrorOK("error during opening outputdatafile " + output + " - " + out.failure());
        return;
    }
    out.file.setWriteBuffer(OutputWriteBuffer);
    const std::size_t row = static_cast<std::size_t>(oldTraces) + 1; // slot 0 and the samples
    std::vector<float> block(static_cast<std::size_t>(ExchangeBlockTraces) * row, 0.0f);
    bool failed = false;
    for (int first = 0; first < oldSamples && !failed; first += ExchangeBlockTraces) {
        const int m = std::min(ExchangeBlockTraces, oldSamples - first);
        for (std::int64_t k = 0; k < oldTraces; ++k) {
            const float* from = data.data() + k * oldSamples + first;
            for (int j = 0; j < m; ++j) block[static_cast<std::size_t>(j) * row + static_cast<std::size_t>(k) + 1] = from[j];
        }
        for (int j = 0; j < m && !failed; ++j) {
            const int i = first + j + 1;
            CurrentTraceHeader.TraceNumber = i;
            CurrentTraceHeader.SamplesInTrace = SamplesPerTrace;
            CurrentTraceHeader.Marker = 0;
            WriteTraceRecord(out.file, block.data() + static_cast<std::size_t>(j) * row, CurrentTraceHeader,
                             SamplesPerTrace, "", 0, failed);
            ShowStepProgress(i, NumberOfTraces);
        }
    }
    if (failed) return;
    Error = !CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}

} // namespace

void ResortDataFile(bool ShowAndCheck, bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    ProgressAddLine("file will be processed by " + Label + " - please wait");
    ProgressAddLine(ShowAndCheck ? "input file: " + input : "");
    ProgressAddLine(ShowAndCheck ? "output file: " + output : "");
    if (ShowAndCheck && StepOutputIsInput(Error)) return;
    enum class Kind { FlipProfile, Flip3D, ByHeader, Group, Exchange } kind;
    if (Label == "XFlipProfile") kind = Kind::FlipProfile;
    else if (Label == "XFlip-3DFile") kind = Kind::Flip3D;
    else if (Label == "resort-traceheader") kind = Kind::ByHeader;
    else if (Label == "resort-group") kind = Kind::Group;
    else if (Label == "XY-Exchange") kind = Kind::Exchange;
    else {
        ShowNotice("processing step " + Label + " is not available yet - " + input + " has not been processed");
        Error = true;
        return;
    }
    ProjectDriveNumber = DriveNumberOf(output);
    StatusLineIndex = 3;
    // Set until the output has replaced its target and its header is written.
    Error = true;
    if (!CheckSampleCountForTraces(input)) return;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    const std::int64_t n = std::max(NumberOfTraces, 0);
    const std::int64_t bytes = n * static_cast<std::int64_t>(recordSize);
    RecordFile in;
    bool refused = false;
    if (!OpenStepInput(in, input, n, refused)) return;
    if (kind == Kind::Exchange) {
        exchangeTracesAndSamples(in, Error, Label, Cells);
        return;
    }
    if (StepLacksDiskSpace(output, bytes)) {
        StepResultDataFilePath.clear();
        StepResultParameterFilePath.clear();
        return;
    }

    std::vector<std::int64_t> order;
    std::function<std::int64_t(std::int64_t)> sourceOf = [&](std::int64_t i) { return n - i + 1; };
    TraceRecordPatch patch;
    std::int64_t groups = 1, perGroup = 0;
    switch (kind) {
    case Kind::Flip3D:
        Cells.TypeCode = RoundStepValue(Cells.P4);
        order = flip3DOrder(in, n, Cells.TypeCode);
        break;
    case Kind::ByHeader:
        // The key is chosen by the running step's type code, also for callers with cells of their own.
        order = headerKeyOrder(in, n, CurrentStepParameters.TypeCode == 1);
        break;
    case Kind::Group:
        Cells.TypeCode = std::max(RoundStepValue(Cells.P4), 1);
        Cells.P1 = RoundStepValue(Cells.P5);
        groups = Cells.TypeCode;
        perGroup = Cells.P1;
        if (!groupsTakeEveryTrace(n, groups, perGroup)) {
            ShowErrorOK("resort-group: " + std::to_string(groups) + " groups x " + std::to_string(perGroup) +
                        " traces per group = " + std::to_string(groups * perGroup) + " traces do not fit the " +
                        std::to_string(n) + " traces of " + input + " - file not processed");
            return;
        }
        sourceOf = [&](std::int64_t i) { return groupSource(i, n, groups, perGroup); };
        patch = [&](std::int64_t i, unsigned char* record) { setRecordEnsemble(record, (i - 1) / groups + 1); };
        break;
    default: break;
    }
    if (!order.empty()) sourceOf = [&](std::int64_t i) { return order[static_cast<std::size_t>(i - 1)]; };
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        ShowErrorOK("error during opening outputdatafile " + output + " - " + out.failure());
        return;
    }
    out.file.setWriteBuffer(OutputWriteBuffer);
    const bool copied = CopyTraceRecordsInOrder(in, out.file, n, sourceOf, patch);
    in.close();
    if (!copied) return;

    if (kind == Kind::FlipProfile && ProfileStartPosition > ProfileEndPosition) {
        exchangeAxis(ProfileDirection);
        exchangeAxis(ProfileConstantAxis);
    }
    Error = !CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
