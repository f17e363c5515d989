/*
 * Writes a data file's trace records back in another order: either the whole profile reversed end
 * to end, or chosen lines of a 3D file reversed in place. For the 3D case a first pass over the
 * headers builds a table of source traces, while the profile flip computes each source directly.
 * The records are then copied into a replacement output, which takes the target's place only once
 * it is complete. Profile coordinates, history entry and header follow after that, so a run that
 * stops earlier leaves them alone.
 */
#include "filters2d/ResortSteps.h"

#include "base/DataFileOperations.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include <cmath>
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
    // A line is a run of neighbouring traces with equal numbers, so a number that returns later in
    // the file starts a new line. s and e count from 1 but the arrays from 0, so line[e] is the
    // trace after e.
    for (std::int64_t s = 1; s <= n;) {
        std::int64_t e = s;
        while (e < n && line[static_cast<std::size_t>(e)] == line[static_cast<std::size_t>(s - 1)]) ++e;
        const bool reverse =
            reversesLine(selection, line[static_cast<std::size_t>(s - 1)], fieldRecord[static_cast<std::size_t>(s - 1)]);
        // With s = 4 and e = 6 a reversed line gives outputs 4, 5, 6 the sources 6, 5, 4; a line
        // of one trace maps to itself.
        for (std::int64_t i = s; i <= e; ++i) source[static_cast<std::size_t>(i - 1)] = reverse ? s + e - i : i;
        s = e + 1;
    }
    return source;
}

void exchangeAxis(const std::string& axisText)
{
    const AxisRange r = AxisRangeOf(AxisLetter(axisText));
    // The swap goes through pointers and so changes the axis settings themselves; a null start
    // leaves them as they are.
    if (r.start) std::swap(*r.start, *r.end);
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
    const bool flipProfile = Label == "XFlipProfile";
    if (!flipProfile && Label != "XFlip-3DFile") {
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
    if (!in.openRead(input, recordSize)) {
        ClearIOResult();
        ShowErrorOK("error during opening inputdatafile " + input);
        return;
    }
    // A data file shorter than its header says would move empty traces into the profile.
    if (in.byteSize() < bytes) {
        ShowErrorOK("data file " + input + " holds fewer traces than its header file - file not processed");
        return;
    }
    if (StepLacksDiskSpace(output, bytes)) {
        StepResultDataFilePath.clear();
        StepResultParameterFilePath.clear();
        return;
    }

    std::vector<std::int64_t> order;
    if (!flipProfile) {
        // The rounded P4 replaces the type code before the history entry is made, so the entry
        // records the selection actually used.
        Cells.TypeCode = static_cast<int>(std::nearbyint(Cells.P4));
        order = flip3DOrder(in, n, Cells.TypeCode);
    }
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        ShowErrorOK("error during opening outputdatafile " + output);
        return;
    }
    const bool copied = CopyTraceRecordsInOrder(in, out.file, n, [&](std::int64_t i) {
        // Positions and sources both count from 1: with n = 5, output 1 takes trace 5.
        return flipProfile ? n - i + 1 : order[static_cast<std::size_t>(i - 1)];
    });
    in.close();
    if (!copied || !out.finish()) return;
    if (!out.commit()) {
        ShowErrorOK("error during opening outputdatafile " + output);
        return;
    }

    // Only a descending profile has its axis ranges exchanged, and this must precede the writing
    // of the header.
    if (flipProfile && ProfileStartPosition > ProfileEndPosition) {
        exchangeAxis(ProfileDirection);
        exchangeAxis(ProfileConstantAxis);
    }
    AddStepHistoryEntry(Label, Cells);
    Error = !WriteStepOutputHeader();
}
