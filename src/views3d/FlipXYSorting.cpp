#include "views3d/FlipXYSorting.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "filters2d/VolumeLines.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "state/PlotSettings.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

bool upperIs(const std::string& text, char c)
{
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == c;
}

} // namespace

FlippedTrace FlippedTraceOf(long long n, int NX, int NY, bool directionXAfterSwap)
{
    FlippedTrace f;
    if (directionXAfterSwap) {
        f.i = static_cast<int>((n - 1) % NX) + 1;
        f.j = static_cast<int>((n - 1) / NX) + 1;
        f.record = static_cast<long long>(f.i - 1) * NY + (f.j - 1);
        f.ensemble = f.j;
    } else {
        f.i = static_cast<int>((n - 1) / NY) + 1;
        f.j = static_cast<int>((n - 1) % NY) + 1;
        f.record = static_cast<long long>(f.j - 1) * NX + (f.i - 1);
        f.ensemble = f.i;
    }
    return f;
}

bool FlipXYSortingOfFile(const std::string& Input, std::string& Output, bool& Error)
{
    Error = true;
    const auto fail = [&](const std::string& message) {
        if (!message.empty()) ShowErrorAbort(message);
        ReadHeaderOfDataFile(Input);
        return false;
    };
    if (!ReadHeaderOfDataFile(Input)) return fail("");
    const bool xy = upperIs(ProfileDirection, 'X') && upperIs(ProfileConstantAxis, 'Y');
    const int traces = std::max(NumberOfTraces, 0), S = SamplesPerTrace;

    // The file's lines: the record of every line and position.
    RecordFile in;
    if (!in.openRead(Input, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return fail(InputOpenFailureText(Input));
    }
    const auto buffer = std::make_unique<FilterArray>();
    std::vector<std::vector<int>> recordOf; // [line - 1][position - 1], 0-based records
    {
        LineWalker walk;
        const int held = TracesHeldInFile(in, traces);
        for (int r = 0; r < held; ++r) {
            ReadTraceRecord(in, *buffer, S);
            walk.next(CurrentTraceHeader.EnsembleNo);
            if (walk.position == 1) recordOf.emplace_back();
            recordOf.back().push_back(r);
        }
    }
    int longest = 0;
    for (const auto& line : recordOf) longest = std::max(longest, static_cast<int>(line.size()));
    const int lines = static_cast<int>(recordOf.size());
    const int NX = xy ? longest : lines, NY = xy ? lines : longest;
    if (NX < 1 || NY < 1) {
        in.close();
        ClearIOResult();
        return fail("no traces in " + Input + " - xy sorting not flipped");
    }

    // The output names under the current processing label.
    const std::string slot = SlotFileName[1];
    SlotFileName[1] = Input;
    MakeProcessedFileNames();
    SlotFileName[1] = slot;
    const std::string data = StepResultDataFilePath, header = StepResultParameterFilePath;
    if (SameDataFile(data, Input)) {
        in.close();
        ClearIOResult();
        return fail("inputfile name = output file name - please change processing label");
    }

    // Header of the output.
    std::swap(TraceIncrement, LineIncrement);
    ProfileDirection = xy ? "Y" : "X";
    ProfileConstantAxis = xy ? "X" : "Y";
    GetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    GetProfileConstantRange(ProfilePosition3, ProfilePosition4);
    const long long count = static_cast<long long>(NX) * NY;
    NumberOfTraces = static_cast<int>(count);
    ProcessingStepRecord step;
    ClearProcessingStepRecord(step);
    SetStepLabel(step, "flipXYSorting_3D");
    // The history entry takes its group code from the running step.
    const int runningGroup = CurrentStepParameters.GroupCode;
    CurrentStepParameters.GroupCode = 10;
    AddStepToHistory(step, ProcessingHistory);
    CurrentStepParameters.GroupCode = runningGroup;

    ProjectDriveNumber = DriveNumberOf(data);
    ReplacementOutput out(data);
    if (!out.create(static_cast<std::size_t>(TraceRecordSize()))) {
        in.close();
        ClearIOResult();
        return fail("error during assigning output file " + data);
    }
    out.file.setWriteBuffer(8u << 20);
    const bool directionX = !xy;
    bool failed = false;
    buffer->fill(0.0f);
    for (long long n = 1; n <= count && !failed; ++n) {
        const FlippedTrace f = FlippedTraceOf(n, NX, NY, directionX);
        const int line = xy ? f.j : f.i, position = xy ? f.i : f.j;
        const auto& records = recordOf[static_cast<std::size_t>(line - 1)];
        if (position <= static_cast<int>(records.size())) {
            SeekRecord64(in, records[static_cast<std::size_t>(position - 1)]);
            ReadTraceRecord(in, *buffer, S);
        } else {
            std::fill_n(buffer->begin(), S + 1, 0.0f);
        }
        CurrentTraceHeader.TraceNumber = static_cast<std::int32_t>(n);
        CurrentTraceHeader.EnsembleNo = f.ensemble;
        WriteTraceRecord(out.file, *buffer, CurrentTraceHeader, S, data, 0, failed);
    }
    in.close();
    ClearIOResult();
    if (failed || !out.finish()) return fail("");
    const std::string headerWork = ReplacementFileName(header);
    StepResultParameterFilePath = headerWork;
    const bool headerWritten = WriteParameterFile(false);
    StepResultParameterFilePath = header;
    if (!headerWritten || !out.commitWithHeader(headerWork, header)) {
        std::error_code ec;
        std::filesystem::remove(headerWork, ec);
        return fail("error during writing outputdata file " + data);
    }
    Output = data;
    Error = false;
    return true;
}

bool FlipXYSorting3DFile(int FileNumber, bool& Error)
{
    const std::size_t v = FileNumber == 2 ? 2 : 1;
    if (Volume3DFileKind[v] == 1) {
        ShowErrorAbort("xy sorting can only be flipped for a trace-data file - " + Volume3DFileName[v] +
                       " is an ASCII 3D-data set");
        Error = true;
        return false;
    }
    std::string output;
    if (!FlipXYSortingOfFile(Volume3DFileName[v], output, Error)) return false;
    Volume3DFileName[v] = output;
    return true;
}
