#include "filters2d/SplitSteps.h"

#include "base/DataFileOperations.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/TextQuery.h"
#include "processing/TraceSelection.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The cut points: the selection with the file ends P6 asks for, sorted, without repeats,
// those beyond the file lowered to its last trace; entries that name no trace are left out.
std::vector<std::int64_t> cutPoints(float p6, std::int64_t n)
{
    auto add = [](std::int32_t t) {
        if (SelectedTraceCount < TraceSelectionCapacity) SelectedTraces[static_cast<std::size_t>(++SelectedTraceCount)] = t;
    };
    if (p6 == 1.0f || p6 == 3.0f) add(static_cast<std::int32_t>(n));
    if (p6 == 2.0f || p6 == 3.0f) add(1);
    SortTraceSelection();
    RemoveDuplicateTraceSelection();
    std::vector<std::int64_t> cuts;
    for (int i = 1; i <= SelectedTraceCount; ++i) {
        const std::int64_t t = std::min<std::int64_t>(SelectedTraces[static_cast<std::size_t>(i)], n);
        if (t >= 1 && (cuts.empty() || cuts.back() != t)) cuts.push_back(t);
    }
    return cuts;
}

// The processed-data folder of the project: an existing one in any letter case, else "procdata".
std::string partFolder() { return SplitPartFolder(); }
std::string partNumber(std::int64_t k) { return SplitPartNumber(k); }

// What a part's header takes from its traces.
struct PartValues {
    std::int64_t traces = 0;
    double shotX = 0.0, shotY = 0.0, receiverY = 0.0;
    double minReceiverX = 0.0, maxReceiverX = 0.0;

    void add(const TraceHeader& h)
    {
        if (traces++ == 0) {
            shotX = h.ShotX;
            shotY = h.ShotY;
            receiverY = h.ReceiverY;
            minReceiverX = maxReceiverX = h.ReceiverX;
        } else {
            const double x = h.ReceiverX; // a copy: the packed field is not aligned
            minReceiverX = std::min(minReceiverX, x);
            maxReceiverX = std::max(maxReceiverX, x);
        }
    }
};

// The input's coordinates, read once.
struct InputRanges {
    double start = 0.0, end = 0.0, constantStart = 0.0, constantEnd = 0.0;
};

// Header values of part k (first trace `first`) by the input's DataType.
void setSplitPartHeader(const PartValues& v, const InputRanges& in, std::int64_t k, std::int64_t first)
{
    const double spread = static_cast<double>(v.traces - 1) * TraceIncrement;
    switch (DataType) {
    case 2: // several shots: single-shot parts
        XStart = v.minReceiverX;
        XEnd = v.maxReceiverX;
        YStart = v.receiverY;
        ZStart = v.shotX;
        ShotPosition = static_cast<float>(v.shotX);
        ZEnd = v.shotY;
        ShotOffset = static_cast<float>(v.shotY);
        DataType = 1;
        break;
    case 3: { // 3D constant offset: one constant-offset line per part
        SetProfileDirectionRange(in.start, in.start + spread);
        const double c = in.constantStart + static_cast<double>(k - 1) * LineIncrement;
        SetProfileConstantRange(c, c);
        DataType = 0;
        break;
    }
    default: {
        const double start = in.start + static_cast<double>(first - 1) * TraceIncrement;
        SetProfileDirectionRange(start, start + spread);
        break;
    }
    }
}

} // namespace

std::string SplitPartFolder() { return ResolveExistingPath(ProjectDirectory + "/procdata"); }

std::string SplitPartNumber(std::int64_t k)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(k));
    return text;
}

bool QuerySplitBaseName(std::string& name, bool& Error)
{
    if (!QueryTextLine("file name", "enter the filename for the file splitting", name) || name.empty()) {
        // Nothing is written, which the run reports as cancelled rather than done.
        CancelRequested = true;
        Error = true;
        return false;
    }
    if (name.size() > SplitNameLength) {
        name.resize(SplitNameLength);
        ShowNotice("entered filename too long - filename has been shortened to " + name);
    }
    return true;
}

void SplitDataFile(bool ShowAndCheck, bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    std::string name;
    if (!QuerySplitBaseName(name, Error)) return;
    // A header that does not frame its data file is refused; of a file cut short the complete
    // traces are split (the time axis plays no part).
    if (StepInputRefused(Error, false)) return;
    const std::string input = SlotFileName[1];
    const std::int64_t n = std::max(NumberOfTraces, 0);
    const std::vector<std::int64_t> cuts = cutPoints(Cells.P6, n);
    if (cuts.size() < 2) {
        ShowErrorOK(input + ": fewer than 2 cut points (the trace list with p6 = " + ShortNumberText(Cells.P6) +
                    ") - file not split");
        Error = true;
        return;
    }

    ProgressAddLine("file will be splitted - please wait");
    ProgressAddLine(ShowAndCheck ? "input file: " + input : "");
    ProgressAddLine(ShowAndCheck ? "output file: " + name : "");
    const std::string folder = partFolder();
    auto partData = [&](std::int64_t k) { return folder + "/" + name + partNumber(k) + ".00t"; };
    if (ShowAndCheck && (input == partData(1) || SameDataFile(input, partData(1)))) {
        ShowErrorOK("inputfile name = output file name - please change filename for filesplitting");
        Error = true;
        return;
    }
    std::error_code folderError;
    fs::create_directories(folder, folderError); // a missing folder is made; a failure shows at the first part
    ProjectDriveNumber = DriveNumberOf(partData(1));
    Error = false;
    StatusLineIndex = 3;
    InputRanges ranges;
    GetProfileDirectionRange(ranges.start, ranges.end);
    GetProfileConstantRange(ranges.constantStart, ranges.constantEnd);
    RecordFile in;
    if (!OpenStepInput(in, input, n, Error)) return;
    const std::size_t recordSize = in.recordSize();
    const int format = SampleFormat;
    const ProcessingHistoryType history = ProcessingHistory;
    const int dataType = DataType;
    std::vector<unsigned char> record(recordSize);
    TraceHeader header{};

    SeekRecord64(in, cuts.front() - 1);
    const std::int64_t parts = static_cast<std::int64_t>(cuts.size()) - 1;
    for (std::int64_t k = 1; k <= parts; ++k) {
        const std::int64_t first = cuts[static_cast<std::size_t>(k - 1)];
        const std::int64_t next = cuts[static_cast<std::size_t>(k)];
        const std::int64_t last = k == parts && next == n ? n : next - 1;
        StepResultDataFilePath = partData(k);
        StepResultParameterFilePath = folder + "/" + name + partNumber(k) + ".00r";
        ReplacementOutput out(StepResultDataFilePath);
        if (!out.create(recordSize)) {
            ShowErrorOK("error during opening outputdatafile " + StepResultDataFilePath + " - " + out.failure());
            Error = true;
            return;
        }
        out.file.setWriteBuffer(DefaultWriteBuffer);
        PartValues values;
        for (std::int64_t t = first; t <= last; ++t) {
            ClearIOResult();
            if (in.readRecord(record.data()) != recordSize) {
                ClearIOResult();
                ShowErrorOK("error during reading data file " + input);
                Error = true;
                return;
            }
            DecodeTraceHeader(record.data(), format, header);
            values.add(header);
            if (!out.file.writeRecord(record.data())) {
                ShowErrorOK(IOResult() == IoDiskFull ? "disk full" : "error during writing data");
                Error = true;
                return;
            }
            AddWrittenStepRecords(record.data(), 1, recordSize, format);
            ShowStepProgress(t, n);
        }
        // One "split file" entry in each part's history.
        ProcessingHistory = history;
        NumberOfTraces = static_cast<int>(values.traces);
        setSplitPartHeader(values, ranges, k, first);
        const bool written = CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
        DataType = dataType;
        if (!written) return;
    }
}
