#include "processing/WholeFileStep.h"

#include "processing/StepInputName.h"
#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ProcessingSequences.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Bytes of trace records moved per read.
constexpr std::size_t CopyBlockBytes = 8u << 20;

// Round(value) + 1 as a sample or trace number, limited to 1..upper.
int windowIndex(double value, int upper)
{
    const double n = std::nearbyint(value) + 1.0;
    if (!(n >= 1.0)) return 1; // also NaN
    return n > upper ? std::max(upper, 1) : static_cast<int>(n);
}

// The most points of one preview polyline.
constexpr int PreviewPointLimit = 15000;

} // namespace

bool CommitStepOutput(ReplacementOutput& out, bool& Error)
{
    ClearIOResult();
    // A failure while the last records are written is reported as a write error.
    if (!out.finish()) {
        Error = true;
        return false;
    }
    if (out.commit()) return true;
    ShowErrorOK("error during writing data - " + out.failure());
    Error = true;
    return false;
}

bool CommitStepOutputPair(ReplacementOutput& out, bool& Error, const std::function<void()>& recordStep)
{
    // The entry goes into the new header, and into the header variables only with it.
    const ProcessingHistoryType before = ProcessingHistory;
    if (recordStep) recordStep();
    if (CommitStepOutputPair(out, Error)) return true;
    ProcessingHistory = before;
    return false;
}

bool CommitStepOutputPair(ReplacementOutput& out, bool& Error)
{
    ClearIOResult();
    // A header value that no record can hold (a step's result of a damaged or extreme input)
    // is never written: the program could not read the pair back.
    if (const std::string beyond = HeaderValueBeyondRecord(); !beyond.empty() || NumberOfTraces < 1) {
        ShowErrorOK(StepResultDataFilePath + ": " +
                    (beyond.empty() ? "no trace written" : "the output's " + beyond) + " - the output was not written");
        Error = true;
        return false;
    }
    // The data file's last gathered bytes go to the disk before the header is written: a disk
    // that the data filled is reported against the data file, not against the header.
    if (out.file.isOpen() && !out.finish()) {
        Error = true;
        return false;
    }
    // A header write of the current-header kind lands in PROCESS.PAR, never on the input's.
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    const std::string headerWork = ReplacementFileName(StepResultParameterFilePath);
    std::string failure;
    if (!WriteParameterWorkFile(headerWork, &failure)) {
        ShowErrorOK("error during " + failure);
        Error = true;
        return false;
    }
    if (out.commitWithHeader(headerWork, StepResultParameterFilePath)) return true;
    ShowErrorOK(ErrorDuringText(out.failure()));
    Error = true;
    return false;
}

bool CopyWorkFileToStepOutputPair(const std::string& work, std::int64_t traces, bool scale, float numerator,
                                  float denominator, bool& Error, const std::function<void()>& recordStep)
{
    const float factor = scale && denominator != 0.0f ? numerator / denominator : 1.0f;
    RecordFile in;
    if (!OpenTracesOfHeader(in, work)) {
        ShowErrorOK(InputOpenFailureText(work));
        Error = true;
        return false;
    }
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return false;
    const int n = SamplesPerTrace;
    const std::int64_t held = TracesHeldInFile(in, traces);
    bool failed = held < traces;
    if (failed) ShowErrorOK("error during reading " + work + " - it holds " + std::to_string(held) + " of " +
                            std::to_string(traces) + " traces");
    for (std::int64_t i = 1; i <= traces && !failed; ++i) {
        ReadTraceRecord(in, TraceSamples, n);
        if (scale)
            for (int s = 1; s <= n; ++s) TraceSamples[static_cast<std::size_t>(s)] *= factor;
        WriteTraceRecord(out.file, TraceSamples, CurrentTraceHeader, n, "", 0, failed);
    }
    in.close();
    ClearIOResult();
    if (failed) {
        Error = true;
        return false;
    }
    NumberOfTraces = static_cast<int>(traces);
    return CommitStepOutputPair(out, Error, recordStep);
}

bool StepTimeIncrementRefused(const std::string& label, bool& Error)
{
    if (TimeIncrement > 0.0f && std::isfinite(TimeIncrement)) return false;
    if (!std::isfinite(TimeIncrement)) {
        // The header's own value, as the check of a data file against its header says it.
        ShowErrorOK(SlotFileName[1] + ": time increment " + ShortNumberText(TimeIncrement) +
                    " not a finite number - processing step " + label + " not possible");
        Error = true;
        return true;
    }
    ShowErrorOK("time increment of " + StepInputNameForMessages() + " is not above 0 (" + ShortNumberText(TimeIncrement) +
                ") - processing step " + label + " not possible");
    Error = true;
    return true;
}

bool StepInputRefused(bool& Error, bool timeAxis)
{
    if (CheckDataFileAgainstHeader(SlotFileName[1], timeAxis)) return false;
    Error = true;
    return true;
}

bool OpenStepInput(RecordFile& in, const std::string& name, std::int64_t traces, bool& Error)
{
    ClearIOResult();
    if (!in.openRead(name, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorOK(InputOpenFailureText(name));
        Error = true;
        return false;
    }
    // A header that does not describe its data file (sample count, format, layout) is refused
    // before anything is written from it.
    std::int64_t held = 0;
    if (!DataFileFramedByHeader(name, false, held)) {
        in.close();
        Error = true;
        return false;
    }
    if (in.byteSize() < traces * static_cast<std::int64_t>(in.recordSize())) {
        in.close();
        ShowErrorOK("data file " + name + " holds fewer traces than its header file - file not processed");
        Error = true;
        return false;
    }
    return true;
}

void FillTraceHeaderRecord(TraceHeader& Record, int traceNumber, std::int16_t marker)
{
    std::int32_t spare[6];
    std::memcpy(spare, Record.Spare, sizeof spare);
    static_cast<TraceHeader&>(Record) = static_cast<const TraceHeader&>(CurrentTraceHeader);
    std::memcpy(Record.Spare, spare, sizeof spare);
    Record.TraceNumber = traceNumber;
    Record.SamplesInTrace = SamplesPerTrace;
    Record.Marker = marker;
}

void ScaleAndPreviewTrace(const float* Samples, QImage* Image, int Count, float& MaxAbs, bool ComputeMax, bool Halve,
                          int /*Slot*/, bool Vertical, float Increment, float /*Start*/)
{
    if (ComputeMax) {
        float m = 0.0f;
        for (int i = 1; i <= Count; ++i) m = std::max(m, std::fabs(Samples[i]));
        MaxAbs = Halve ? m * 0.5f : m;
    }
    if (!Image || Image->isNull()) return;
    // Extent across and along the trace.
    const int across = Vertical ? Image->height() : Image->width();
    const int along = Vertical ? Image->width() : Image->height();
    const double pa = MaxAbs > 1e-20f ? (across - 10) / (2.0 * MaxAbs) : 0.0;
    const double length = static_cast<double>(Count) * Increment;
    const double pt = length > 0.0 ? (along - 10) / length : 0.0;
    Image->fill(QColor(0, 255, 255));
    QPolygon line;
    const int points = std::min({Count, PreviewPointLimit, MaxSamplesPerTrace});
    for (int i = 1; i <= points; ++i) {
        const int t = 5 + static_cast<int>(std::nearbyint(Increment * (i - 1) * pt));
        const int v = static_cast<int>(std::nearbyint(Samples[i] * pa));
        if (Vertical)
            line << QPoint(t, Halve ? Image->height() - 5 - v : Image->height() / 2 - v);
        else
            line << QPoint(Halve ? 5 + v : Image->width() / 2 + v, t);
    }
    QPainter painter(Image);
    painter.setPen(Qt::black);
    painter.drawPolyline(line);
}

void ExtractTimeDistanceWindow(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    ProjectDriveNumber = DriveNumberOf(output);
    Error = false;

    const int samples = SamplesPerTrace;
    const int traces = NumberOfTraces;
    Cells.TypeCode = windowIndex((Cells.P4 - StartTime) / TimeIncrement, samples);
    Cells.P1 = windowIndex((Cells.P5 - StartTime) / TimeIncrement, samples);
    Cells.P2 = windowIndex((Cells.P6 - ProfileStartPosition) / TraceIncrement, traces);
    Cells.P3 = windowIndex((Cells.P7 - ProfileStartPosition) / TraceIncrement, traces);
    const int firstSample = Cells.TypeCode;
    // An end time before the start time would make a trace of a negative sample count.
    if (Cells.P1 < firstSample) {
        ShowErrorOK("end time before start time - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;

    const int n = Cells.P1 - firstSample + 1;
    std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
    SeekRecord64(in, Cells.P2 - 1);
    for (int t = Cells.P2; t <= Cells.P3; ++t) {
        ReadTraceRecord(in, TraceSamples, samples);
        for (int k = 1; k <= n; ++k) sum[static_cast<std::size_t>(k)] += TraceSamples[static_cast<std::size_t>(firstSample + k - 1)];
    }
    in.close();
    ClearIOResult();
    const int count = Cells.P3 - Cells.P2 + 1;
    std::vector<float> wavelet(static_cast<std::size_t>(n) + 1, 0.0f);
    for (int k = 1; k <= n; ++k)
        wavelet[static_cast<std::size_t>(k)] =
            static_cast<float>(count >= 1 ? sum[static_cast<std::size_t>(k)] / count : sum[static_cast<std::size_t>(k)]);

    SamplesPerTrace = static_cast<std::uint16_t>(n);
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    ReplacementOutput out(output);
    if (!out.create(recordSize)) {
        ShowErrorOK("error during opening outputdatafile " + output + " - " + out.failure());
        Error = true;
        return;
    }
    // The trace header of the last trace read (its number and coordinates).
    WriteTraceRecord(out.file, wavelet.data(), CurrentTraceHeader, n, output, static_cast<std::int64_t>(recordSize), Error);
    if (Error) return;
    NumberOfTraces = 1;
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}

int RoundStepValue(float x)
{
    const double r = std::nearbyint(static_cast<double>(x));
    if (!(r > -2147483648.0)) return std::numeric_limits<int>::min(); // also NaN
    if (r > 2147483647.0) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

namespace {

// A step's file `name` for `traces` records of the current header's size: the disk-space
// check, then `create` (false and the reason when the file cannot be made), the message, and
// the write buffer of `file`; false, with Error set, when it cannot be made.
bool createStepFile(const std::string& name, RecordFile& file, std::int64_t traces, bool& Error,
                    const std::function<bool(std::size_t recordSize, std::string& failure)>& create)
{
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    Error = true;
    if (StepLacksDiskSpace(name, static_cast<std::int64_t>(recordSize) * traces)) return false;
    std::string failure;
    if (!create(recordSize, failure)) {
        ShowErrorOK("error during opening outputdatafile " + name + " - " + failure);
        return false;
    }
    file.setWriteBuffer(DefaultWriteBuffer);
    Error = false;
    return true;
}

} // namespace

bool CreateStepOutput(ReplacementOutput& out, std::int64_t traces, bool& Error)
{
    return createStepFile(StepResultDataFilePath, out.file, traces, Error, [&](std::size_t recordSize, std::string& failure) {
        if (out.create(recordSize)) return true;
        failure = out.failure();
        return false;
    });
}

bool CreateStepWorkFile(RecordFile& file, const std::string& name, std::int64_t traces, bool& Error)
{
    return createStepFile(name, file, traces, Error, [&](std::size_t recordSize, std::string& failure) {
        if (file.createNew(name, recordSize)) return true;
        failure = OpenFailureText(name, LastIOResult);
        return false;
    });
}

// Closes the input and, when nothing failed, puts the output of `traces` traces in place,
// records the step and writes the output header.
void FinishStepOutput(RecordFile& in, ReplacementOutput& out, bool failed, std::int64_t traces, const std::string& Label,
                  const StepParameterCells& Cells, bool& Error)
{
    in.close();
    ClearIOResult();
    if (failed) {
        Error = true;
        return;
    }
    NumberOfTraces = static_cast<int>(traces);
    Error = !CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}

bool RefuseStep(const std::string& text, bool& Error)
{
    ShowErrorOK(text);
    Error = true;
    return false;
}

bool StepOutputIsInput(bool& Error)
{
    if (SlotFileName[1] != StepResultDataFilePath) return false;
    ShowErrorOK("inputfile name = output file name - please change processing label");
    Error = true;
    return true;
}

void ShowStepProgress(std::int64_t i, std::int64_t n)
{
    if (i % StepProgressInterval != 0) return;
    ProgressReplaceLine(StatusLineIndex,
                        "processing trace no: " + std::to_string(i) + " of " + std::to_string(n) + " traces");
    ProgressStepIt();
    PumpEvents();
}

void AddStepHistoryEntry(const std::string& label, const StepParameterCells& cells)
{
    StepParameters step = CurrentStepParameters;
    step.ProcessingLabel = label;
    step.TypeCode = cells.TypeCode;
    step.p1 = cells.P1;
    step.p2 = cells.P2;
    step.p3 = cells.P3;
    step.p4 = cells.P4;
    step.p5 = cells.P5;
    step.p6 = cells.P6;
    step.p7 = cells.P7;
    RecordStepInHistory(step);
}

bool WriteStepOutputHeader()
{
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    return WriteParameterFile(false);
}

bool StepLacksDiskSpace(const std::string& fileName, std::int64_t needed)
{
    if (!CheckDiskSpaceSetting || FreeDiskSpace(fileName) > needed) return false;
    ShowErrorOK("not enough disk space available");
    return true;
}

bool CopyTraceRecordsInOrder(RecordFile& in, RecordFile& out, std::int64_t count,
                             const std::function<std::int64_t(std::int64_t)>& sourceOf, const TraceRecordPatch& patch)
{
    const std::size_t recordSize = in.recordSize();
    // A block of at most the records copied, uncleared (every byte of it is read before it is
    // written): a short file does not cost the clearing of the largest block.
    const std::int64_t perBlock =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(CopyBlockBytes / recordSize), 1, std::max<std::int64_t>(count, 1));
    ByteBlock block(static_cast<std::size_t>(perBlock) * recordSize);
    ByteBlock reversed;

    for (std::int64_t i = 1; i <= count;) {
        // The longest run of sources that go up or down by one, within one block.
        const std::int64_t first = sourceOf(i);
        std::int64_t length = 1;
        std::int64_t step = 0;
        if (i < count) {
            const std::int64_t d = sourceOf(i + 1) - first;
            if (d == 1 || d == -1) step = d;
        }
        if (step != 0)
            while (i + length <= count && length < perBlock && sourceOf(i + length) == first + step * length) ++length;
        const std::int64_t low = step < 0 ? first - (length - 1) : first;
        const std::size_t bytes = static_cast<std::size_t>(length) * recordSize;

        ClearIOResult();
        SeekRecord64(in, low - 1);
        if (low < 1 || in.readBytes(block.data(), bytes) != bytes) {
            ClearIOResult();
            ShowErrorOK("error during reading data file " + in.fileName());
            return false;
        }
        unsigned char* data = block.data();
        if (step < 0) {
            reversed.resize(bytes);
            for (std::int64_t k = 0; k < length; ++k)
                std::memcpy(reversed.data() + static_cast<std::size_t>(k) * recordSize,
                            block.data() + static_cast<std::size_t>(length - 1 - k) * recordSize, recordSize);
            data = reversed.data();
        }
        if (patch)
            for (std::int64_t k = 0; k < length; ++k) patch(i + k, data + static_cast<std::size_t>(k) * recordSize);
        if (!out.writeBytes(data, bytes)) {
            ReportWriteFailure(out, IOResult());
            return false;
        }
        // The copied records are the step's output as much as written ones.
        AddWrittenStepRecords(data, length, recordSize, SampleFormat);
        // Progress for every multiple of the interval this block passed.
        const std::int64_t last = i + length - 1;
        for (std::int64_t k = (i + StepProgressInterval - 1) / StepProgressInterval * StepProgressInterval; k <= last;
             k += StepProgressInterval)
            ShowStepProgress(k, count);
        i = last + 1;
    }
    return true;
}
