/*
 * Joins the step's input with further trace files into one new output: file after file or shot by
 * shot for CMP work, along the profile, or end to end in time. The header values live in globals
 * such as SamplesPerTrace, SampleFormat and TraceIncrement, which reading a further file's header
 * overwrites. So the steps copy them into a JoinedFile per file, read the input's header again,
 * and only then adjust the globals and create the output. Traces then pass one at a time from a
 * JoinedFile through the sample buffer and record of JoinOutput, and FinishStepOutput ends the
 * step.
 */
#include "processing/FileCombining.h"

#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ClippedSamples.h"
#include "processing/StepFileNeeds.h"
#include "processing/StepInputName.h"
#include "base/ProcessingHistory.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// One file taking part: the input (index 0) or a further file, with its own header values.
struct JoinedFile {
    std::string name;
    int samples = 0;
    int format = 0;
    std::int64_t traces = 0;
    float traceIncrement = 0.0f;
    float timeIncrement = 0.0f;
    float offset = 0.0f; // shot-receiver distance
    double start = 0.0;  // profile start position
    // Taken with the other header values while the file's own header is loaded. The file is opened
    // with it, and the look-ahead buffer gets this size.
    std::size_t recordSize = 0;
    RecordFile file;
    // Traces already taken by readNextTrace. A further read needs consumed < traces, and consumed
    // * traceIncrement + start is the profile position of the next trace.
    std::int64_t consumed = 0;
    std::vector<unsigned char> ahead; // the next record, looked at before it is read
};
using JoinedFiles = std::vector<std::unique_ptr<JoinedFile>>;

// The input's header file, to read again after a further file's header.
std::string inputHeaderPath()
{
    // The joining steps ask for this path before they open further files, because openFurtherFile
    // stores it in SecondParameterFilePath. That variable therefore holds a name afterwards even
    // if it was empty before.
    return SecondParameterFilePath.empty() ? DataFilePairRule(SlotFileName[1]) : SecondParameterFilePath;
}

// Reads the header SecondParameterFilePath names (the reader wants a main header name set).
void readSecondHeader()
{
    const std::string kept = ParameterFilePath;
    if (ParameterFilePath.empty()) ParameterFilePath = SecondParameterFilePath;
    ReadParameterFile(1, 1, 3);
    // Put back even when it was empty, so that the borrowed name does not stay behind as the main
    // header.
    ParameterFilePath = kept;
}

// Undoes what openFurtherFile does to the header globals. It also overwrites changes made to them
// in the meantime, so a step may adjust TraceIncrement or SamplesPerTrace only after this call.
void rereadInputHeader(const std::string& inputHeader)
{
    SecondParameterFilePath = inputHeader;
    readSecondHeader();
}

// Copies whatever header is loaded at the moment, so it must run directly after the header read of
// the file it describes.
void takeHeaderValues(JoinedFile& f)
{
    f.samples = SamplesPerTrace;
    f.format = SampleFormat;
    // A negative count becomes 0, so the loops and totals that use it see an empty file.
    f.traces = std::max(NumberOfTraces, 0);
    f.traceIncrement = TraceIncrement;
    f.timeIncrement = TimeIncrement;
    f.offset = ShotReceiverDistance;
    // The start passes through float for the input and the further files alike, so the positions
    // compared while merging all have the same precision.
    f.start = static_cast<float>(ProfileStartPosition);
    f.recordSize = static_cast<std::size_t>(TraceRecordSize());
}

// The input as file 0, opened with the record size of its header.
std::unique_ptr<JoinedFile> openInputFile(bool& Error)
{
    // Relies on the globals still holding the input's header, so it comes before the first
    // openFurtherFile. A null result means that OpenStepInput did not succeed, and the callers
    // return at once.
    auto f = std::make_unique<JoinedFile>();
    f->name = SlotFileName[1];
    takeHeaderValues(*f);
    if (!OpenStepInput(f->file, f->name, f->traces, Error)) return nullptr;
    return f;
}

// Reads the header of a further file and opens it; the records it really holds limit its
// trace count. False when the header or the data file cannot be read (nothing reported).
bool openFurtherFile(JoinedFile& f, const std::string& inputHeader)
{
    // The header read and the data file opened are one commit's pair (a pair that cannot be
    // taken is left out as one that cannot be read).
    const PairReadScope pair(f.name);
    if (!pair.failure().empty()) return false;
    // The reader's own messages are switched off for this one read, because the caller decides
    // whether a failure ends the step or only leaves the file out. The previous setting is put
    // back whatever the outcome.
    const bool showErrors = ShowParameterReadErrors;
    ShowParameterReadErrors = false;
    SecondParameterFilePath = DataFilePairRule(f.name);
    readSecondHeader();
    ShowParameterReadErrors = showErrors;
    const bool read = !ParameterReadFailed;
    if (read) pair.betweenHeaderAndData();
    takeHeaderValues(f);
    // Only the path goes back to the input here. The header globals still hold the further file's
    // values, so the callers run rereadInputHeader after their last file and before they give up.
    SecondParameterFilePath = inputHeader;
    if (!read || f.samples < 1 || !f.file.openRead(f.name, f.recordSize)) return false;
    // A header that claims 500 traces over a file of 480 records gives 480, which keeps the
    // joining loops from reading past the end.
    f.traces = std::min<std::int64_t>(f.traces, f.file.size());
    return true;
}

// Trace `f.consumed + 1` of a file into samples[1..count], decoded with the file's own sample
// format; a shorter trace is padded with zeros, a longer one cut.
void readNextTrace(JoinedFile& f, float* samples, int count)
{
    // The decoding follows the global SampleFormat, so the file's own format is set for the length
    // of the read and the input's is put back directly after it. Files of different formats can
    // thus be read in turn.
    const int inputFormat = SampleFormat;
    SampleFormat = f.format;
    // Clearing first is what pads a short trace: with 400 samples read into a count of 500,
    // samples 401 to 500 stay zero. Index 0 is not used.
    std::fill(samples + 1, samples + 1 + count, 0.0f);
    ReadTraceRecord(f.file, samples, count);
    SampleFormat = inputFormat;
    ++f.consumed;
}

// Looks at the next record without taking it: the position is noted, the record read into the
// look-ahead buffer, and the file set back, so the next readNextTrace gets the same trace.
// Consumed does not change. Callers first check that a trace is left.
std::int32_t ensembleOfNextTrace(JoinedFile& f)
{
    f.ahead.resize(f.recordSize);
    const std::int64_t at = f.file.position();
    f.file.readRecord(f.ahead.data());
    f.file.seek(at);
    TraceHeader h{};
    const int inputFormat = SampleFormat;
    SampleFormat = f.format;
    TraceHeaderFromRecord(f.ahead.data(), h);
    SampleFormat = inputFormat;
    return h.EnsembleNo;
}

// Everything a joining step writes with: the output, the record, the sample buffer.
struct JoinOutput {
    explicit JoinOutput(const std::string& name) : out(name) {}
    ReplacementOutput out;
    std::unique_ptr<TraceImage> record = std::make_unique<TraceImage>();
    // Samples are counted from 1, so the buffer needs more than MaxSamplesPerTrace places. The
    // step must keep its count within that maximum.
    std::vector<float> samples = std::vector<float>(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    std::int64_t written = 0;
    bool failed = false;

    // Writes samples[1..count] with the record's header (trace number := written + 1).
    void write(int count)
    {
        // Counted before the write, so a trace whose write fails is included in the count. The
        // loops watch the failed flag and stop after it.
        ++written;
        record->TraceNumber = static_cast<std::int32_t>(written);
        WriteTraceRecord(out.file, samples.data(), *record, count, "", 0, failed);
    }
    // The record from the trace just read: trace number, its marker, SamplesPerTrace.
    void headerFromRead() { FillTraceHeaderRecord(*record, static_cast<int>(written + 1), CurrentTraceHeader.Marker); }
    // Tested before each write. Reaching the limit ends the joining without setting failed, so
    // what has been written is kept.
    bool full() const { return written >= MaxCombinedTraces; }
};

// The files read front to back and the output written beside the joining: each reads its
// next block and the output writes its last full one while the traces are joined.
void transferBeside(JoinedFiles& files, JoinOutput& o)
{
    for (const auto& f : files) f->file.setBackgroundTransfer(true);
    o.out.file.setBackgroundTransfer(true);
}

// Progress after trace i of n; false when the user cancelled.
bool stepProgress(std::int64_t i, std::int64_t n)
{
    // Callers turn false into o.failed, so a cancel leaves the loops in the same way as a failed
    // write and reaches FinishStepOutput as a failure.
    ShowStepProgress(i, n);
    return !CancelRequested;
}

// The part of a path after its last separator, as written.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return UpperCaseAscii(a) == UpperCaseAscii(b);
}

// The further files of the running step, or false (after the message). Without a list, or with
// one that names no file, the step has nothing to join its input with and is refused: it would
// write a copy of its input as its result.
bool furtherFileNames(const std::string& Label, std::vector<std::string>& names, bool& Error)
{
    names.clear();
    // ReadFurtherFileList has already shown its message when it fails, so only Error is set here.
    // An empty but readable list passes this test and is refused below.
    if (!FurtherFileListName.empty() && !ReadFurtherFileList(FurtherFileListName, names)) {
        Error = true;
        return false;
    }
    if (!names.empty()) return true;
    ShowErrorOK(FurtherFileListName.empty() ? NoFurtherFileListRefusal(Label, 0)
                                            : Label + ": the list of further files " + FurtherFileListName +
                                                  " names no file - " + StepInputNameForMessages() +
                                                  " has not been processed");
    Error = true;
    return false;
}

} // namespace

// Takes one name per line. Blanks, tabs and carriage returns are cut from both ends and blank
// lines skipped, while spaces inside a name stay. A file without names still returns true, and the
// caller has to deal with the empty result.
bool ReadFurtherFileList(const std::string& listName, std::vector<std::string>& names)
{
    names.clear();
    std::ifstream in(ResolveExistingPath(listName));
    if (!in) {
        ShowErrorOK("error during reading file list " + listName);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        names.push_back(ResolveExistingPath(line.substr(first, last - first + 1)));
        // Tested after adding, so exactly MaxFurtherFiles names are accepted and one more refuses
        // the whole list. The names are cleared so that no partial list is used.
        if (names.size() > static_cast<std::size_t>(MaxFurtherFiles)) {
            ShowErrorAbort("number of chosen lines exceeds max. number of " + std::to_string(MaxFurtherFiles));
            names.clear();
            return false;
        }
    }
    return true;
}

// Handled says whether the label belongs to one of these steps; the return value says whether the
// step may go on. A label not known here gives Handled false and true as result, so the caller can
// try elsewhere.
bool PrepareJoiningStepFile(const std::string& file, bool& Handled)
{
    const StepParameters& s = CurrentStepParameters;
    const std::string& label = s.ProcessingLabel;
    Handled = true;
    if (label == "combine files f.CMP" || label == "merge files" || label == "merge in timedir.") {
        // The name is stored unchecked. An empty one is refused later by furtherFileNames, which
        // the time merge calls for type 1 only.
        FurtherFileListName = file;
        return true;
    }
    if (label == "correct 3Dtopography") {
        TopographyFileName = file;
        if (!file.empty() || s.p1 == 1) return true;
        ShowErrorAbort("no topography file loaded");
        return false;
    }
    Handled = false;
    return true;
}

// Mode 0 puts the files one after another, mode 1 gathers for each shot one trace from each file.
// All output traces get the input's sample count; longer ones are cut and shorter ones padded.
void CombineFilesForCmp(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // The mode and three values arrive in P4 to P7 and are moved, rounded to whole numbers, into
    // the type code and P1 to P3. The changed cells are what FinishStepOutput receives.
    const int mode = RoundStepValue(Cells.P4);
    Cells.TypeCode = mode;
    Cells.P1 = RoundStepValue(Cells.P5);
    Cells.P2 = RoundStepValue(Cells.P6);
    Cells.P3 = RoundStepValue(Cells.P7);
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    std::vector<std::string> names;
    if (!furtherFileNames(Label, names, Error)) return;
    const std::string inputHeader = inputHeaderPath();
    // Taken before a further header is read, because openFurtherFile replaces SamplesPerTrace.
    const int S0 = SamplesPerTrace;

    JoinedFiles files;
    {
        auto input = openInputFile(Error);
        if (!input) return;
        files.push_back(std::move(input));
    }
    const std::int64_t N0 = files[0]->traces;
    for (const std::string& name : names) {
        auto f = std::make_unique<JoinedFile>();
        f->name = name;
        if (!openFurtherFile(*f, inputHeader)) {
            if (mode == 1) {
                ShowErrorAbort("error during opening second datafile " + name);
                rereadInputHeader(inputHeader);
                Error = true;
                return;
            }
            // The other files are combined; this one is named and left out.
            ShowErrorOK("error during opening second datafile " + name + " - file left out");
            continue;
        }
        // Mode 1 reads N0 traces from each file, so a shorter one would run out before the last
        // shot. In a longer one the traces after N0 stay unread.
        if (mode == 1 && f->traces < N0) {
            ShowErrorOK("line " + name + " holds fewer traces than " + files[0]->name + " - line left out");
            continue;
        }
        files.push_back(std::move(f));
    }
    rereadInputHeader(inputHeader);
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);

    std::int64_t total = 0;
    if (mode == 0)
        for (const auto& f : files) total += f->traces;
    else if (mode == 1)
        total = N0 * static_cast<std::int64_t>(files.size());
    JoinOutput o(StepResultDataFilePath);
    if (!CreateStepOutput(o.out, std::min(total, MaxCombinedTraces), Error)) return;
    transferBeside(files, o);
    CancelRequested = false;
    float* samples = o.samples.data();

    if (mode == 0) {
        const auto fileCount = static_cast<std::int64_t>(files.size());
        for (std::int64_t k = 0; k < fileCount && !o.failed; ++k) {
            ProgressReplaceLine(StatusLineIndex, "processing file no: " + std::to_string(k + 1) + " of " +
                                                     std::to_string(fileCount) + " files");
            ProgressStepIt();
            PumpEvents();
            // Cancelling is looked at once per file in this mode, so a file already begun is
            // copied to its end first.
            if (CancelRequested) o.failed = true;
            JoinedFile& f = *files[static_cast<std::size_t>(k)];
            for (std::int64_t t = 1; t <= f.traces && !o.failed && !o.full(); ++t) {
                readNextTrace(f, samples, S0);
                o.headerFromRead();
                // The third trace of the second file gets ensemble 2, ExtraInt2 2 and ExtraInt3 3.
                o.record->EnsembleNo = static_cast<std::int32_t>(k + 1);
                o.record->ExtraInt2 = static_cast<std::int32_t>(k + 1);
                o.record->ExtraInt3 = static_cast<std::int32_t>(t);
                o.write(S0);
            }
        }
    } else if (mode == 1) {
        for (std::int64_t j = 1; j <= N0 && !o.failed && !o.full(); ++j) {
            readNextTrace(*files[0], samples, S0);
            o.headerFromRead();
            TraceImage& r = *o.record;
            // With a start of 10, an increment of 0.5 and a distance of 2, the third shot lies at
            // 11, its receiver at 13 and its CMP at 12.
            const double shotX = static_cast<double>(j - 1) * TraceIncrement + ProfileStartPosition;
            r.EnsembleNo = 1;
            r.ExtraInt3 = 1;
            r.ExtraInt2 = static_cast<std::int32_t>(j);
            r.ShotX = shotX;
            r.ReceiverX = shotX + ShotReceiverDistance;
            r.CMPX = shotX + (r.ReceiverX - shotX) * 0.5;
            o.write(S0);
            for (std::size_t i = 1; i < files.size() && !o.failed && !o.full(); ++i) {
                // The record is not filled again, so the shot position, ExtraInt2 and the other
                // header values of the input's trace carry over. Only the file number, receiver
                // and CMP change, from the file's own shot-receiver distance.
                readNextTrace(*files[i], samples, S0);
                r.EnsembleNo = static_cast<std::int32_t>(i + 1);
                r.ExtraInt3 = static_cast<std::int32_t>(i + 1);
                r.ReceiverX = shotX + files[i]->offset;
                r.CMPX = shotX + (r.ReceiverX - shotX) * 0.5;
                o.write(S0);
            }
            if (!stepProgress(j, N0)) o.failed = true;
        }
    }
    SampleFormat = files[0]->format;
    FinishStepOutput(files[0]->file, o.out, o.failed, o.written, Label, Cells, Error);
}

// Modes 2 and 3 interleave whole lines, recognised by ensemble number. The other modes order
// single traces by profile position; mode 0 also fills gaps with zero traces and thins out
// overlaps.
void MergeFiles(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    const int mode = Cells.TypeCode;
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    std::vector<std::string> names;
    if (!furtherFileNames(Label, names, Error)) return;
    const std::string inputHeader = inputHeaderPath();
    const int S0 = SamplesPerTrace;
    for (const std::string& name : names)
        if (sameNameIgnoringCase(name, SlotFileName[1])) {
            ShowErrorAbort("any secondary file = original file - not allowed");
            Error = true;
            return;
        }

    JoinedFiles files;
    {
        auto input = openInputFile(Error);
        if (!input) return;
        files.push_back(std::move(input));
    }
    const JoinedFile& first = *files[0];
    double startMin = first.start;
    std::int64_t total = first.traces;
    for (const std::string& name : names) {
        auto f = std::make_unique<JoinedFile>();
        f->name = name;
        const bool opened = openFurtherFile(*f, inputHeader);
        std::string refusal;
        // The increments are compared only for a file that was opened, since a failed one may hold
        // no values of its own. Differences up to 1e-5 count as equal.
        if (opened && std::fabs(f->traceIncrement - first.traceIncrement) > 1e-5f)
            refusal = "traceincrements of the chosen profiles different";
        else if (opened && std::fabs(f->timeIncrement - first.timeIncrement) > 1e-5f)
            refusal = "timeincrements of the chosen profiles different";
        else if (!opened)
            refusal = "error during opening second datafile " + name;
        if (!refusal.empty()) {
            ShowErrorAbort(refusal);
            rereadInputHeader(inputHeader);
            Error = true;
            return;
        }
        startMin = std::min(startMin, f->start);
        total += f->traces;
        files.push_back(std::move(f));
    }
    rereadInputHeader(inputHeader);
    const std::size_t n = files.size() - 1;

    // Single-trace files at regular positions define the spacing.
    if (n > 1 && std::all_of(files.begin() + 1, files.end(), [](const auto& f) { return f->traces == 1; })) {
        // The mean spacing of the further files, without the input: starts of 2, 3 and 4 give (4 -
        // 2) / 2 = 1. The files must be listed in rising order, as d has to be positive.
        const double d = (files[n]->start - files[1]->start) / static_cast<double>(n - 1);
        bool regular = d > 0;
        // Each single gap may differ from the mean by a tenth of the input's increment at most;
        // one that differs more leaves TraceIncrement unchanged.
        for (std::size_t i = 2; i <= n; ++i)
            if (std::fabs(files[i]->start - files[i - 1]->start - d) > 0.1 * TraceIncrement) regular = false;
        if (regular) TraceIncrement = static_cast<float>(d);
    }
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    JoinOutput o(StepResultDataFilePath);
    if (!CreateStepOutput(o.out, std::min(total, MaxCombinedTraces), Error)) return;
    transferBeside(files, o);
    CancelRequested = false;
    float* samples = o.samples.data();
    bool gapsFilled = false;
    std::string stopNote;

    if (mode == 2 || mode == 3) {
        std::int32_t line = files[0]->traces > 0 ? ensembleOfNextTrace(*files[0]) : 0;
        std::int32_t ensemble = line;
        // The lines of all files now lie between those of the input, so with two further files a
        // spacing of 0.6 becomes 0.2.
        LineIncrement /= static_cast<float>(n + 1);
        std::int64_t t = 1;
        while (t <= total && !o.failed && stopNote.empty()) {
            const bool backwards = mode == 3 && (static_cast<std::int64_t>(line) - 1) % 2 != 0;
            for (std::size_t step = 0; step <= n && !o.failed && stopNote.empty(); ++step) {
                JoinedFile& f = *files[backwards ? n - step : step];
                // A file without the current line ends the merging but is no failure: the traces
                // written so far are kept and the note is shown. When all files end together, t
                // passes total first and no note appears.
                if (f.consumed >= f.traces || ensembleOfNextTrace(f) != line) {
                    stopNote = f.name + " holds no line " + std::to_string(line) + " - merging ended after " +
                               std::to_string(o.written) + " traces";
                    break;
                }
                while (!o.failed) {
                    if (o.full()) {
                        stopNote = "max. number of traces " + std::to_string(MaxCombinedTraces) + " reached";
                        break;
                    }
                    readNextTrace(f, samples, S0);
                    o.headerFromRead();
                    o.record->EnsembleNo = ensemble;
                    o.write(S0);
                    if (!stepProgress(t, files[0]->traces)) o.failed = true;
                    ++t;
                    if (f.consumed >= f.traces || ensembleOfNextTrace(f) != line) break;
                }
                ++ensemble;
            }
            ++line;
        }
    } else {
        for (std::int64_t t = 1; t <= total && !o.failed && !o.full(); ++t) {
            // The file whose next trace lies first; ties go to the lower index.
            std::size_t b = 0;
            // Larger than any position expected; if it is still there after the search, no file
            // has a trace left.
            double next = 1e20;
            for (std::size_t i = 0; i <= n; ++i) {
                const JoinedFile& f = *files[i];
                if (f.consumed >= f.traces) continue;
                const double x = static_cast<double>(f.consumed) * f.traceIncrement + f.start;
                if (x < next) {
                    next = x;
                    b = i;
                }
            }
            if (next >= 1e20) break;
            if (mode == 0) {
                // The next output place is written * TraceIncrement + startMin. With increment 1,
                // start 0, three traces written and the next trace at 5, the test 4.5 > 3 and 4.5
                // > 4 holds twice, so places 3 and 4 get zero traces.
                while (!o.full() && !o.failed &&
                       next - 0.5 * TraceIncrement > static_cast<double>(o.written) * TraceIncrement + startMin) {
                    // The record still holds the header of the trace written before, which must
                    // not show up in a gap trace. Gain and sample count are then set again, as
                    // they may not stay zero.
                    std::memset(static_cast<void*>(o.record.get()), 0, sizeof(TraceHeader));
                    o.record->Gain = 1.0f;
                    o.record->SamplesInTrace = S0;
                    std::fill(samples + 1, samples + 1 + S0, 0.0f);
                    o.write(S0);
                    gapsFilled = true;
                }
                if (o.full()) break;
            }
            JoinedFile& chosen = *files[b];
            readNextTrace(chosen, samples, S0);
            bool dropped = false;
            if (mode == 0)
                for (std::size_t j = 0; j <= n; ++j) {
                    const JoinedFile& f = *files[j];
                    // Where files overlap, the one read further gives way to one begun later and
                    // not yet finished. With starts 0 and 5 and increment 1, the first file's
                    // trace at 6 is its seventh while the second has given one, so it is dropped.
                    // It was read beforehand, so the file still moves on.
                    if (j != b && f.consumed >= 1 && f.consumed < f.traces && f.consumed < chosen.consumed) dropped = true;
                }
            if (!dropped) {
                o.headerFromRead();
                o.record->EnsembleNo = static_cast<std::int32_t>(b + 1);
                o.write(S0);
            }
            if (!stepProgress(t, files[0]->traces)) o.failed = true;
        }
        if (mode == 1) {
            // The traces of all files now share the stretch the input covered alone: three files
            // at 0.3 give 0.1.
            TraceIncrement /= static_cast<float>(n + 1);
        } else if (mode == 0) {
            ProfileStartPosition = startMin;
            // The end follows from the traces written, gap traces included: 11 traces at 0.5 from
            // 2 end at 7.
            ProfileEndPosition = static_cast<double>(o.written - 1) * TraceIncrement + startMin;
            SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
        }
    }
    if (!stopNote.empty()) ShowErrorOK(stopNote);
    SampleFormat = files[0]->format;
    FinishStepOutput(files[0]->file, o.out, o.failed, o.written, Label, Cells, Error);
    if (Error || !gapsFilled) return;
    // The zero traces get positions, distance and time between their neighbours.
    const std::string output = StepResultDataFilePath;
    bool failed = false;
    // Runs only after FinishStepOutput has succeeded, as it works on the finished output by name.
    // The result path is set again afterwards, and a failure here still sets Error.
    InterpolateTraceHeaders(output, false, true, false, failed, 0);
    StepResultDataFilePath = output;
    if (failed) Error = true;
}

void MergeFilesInTime(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string inputHeader = inputHeaderPath();
    const std::string input = SlotFileName[1];
    std::vector<std::string> names;
    if (Cells.TypeCode == 1) {
        if (!furtherFileNames(Label, names, Error)) return;
        // The input goes first because the order of names is the order in time: its samples form
        // the top of each joined trace.
        names.insert(names.begin(), input);
    } else {
        // The siblings of the input's name; in a flow those of the flow's input, whose own
        // place the step's input (the work pair) takes.
        const std::string named = StepCompanionFileName();
        const std::string extension = ExtractUpperExtension(named);
        // Cuts the last five characters, a digit, the dot and a three-letter extension: LINE3.DAT
        // leaves LINE, and LINE0.DAT to LINE9.DAT are tried in that order, which becomes the order
        // in time.
        const std::string base = named.substr(0, named.size() >= 5 ? named.size() - 5 : 0);
        std::string taken;
        for (int i = 0; i <= 9; ++i) {
            const std::string candidate = base + std::to_string(i) + "." + extension;
            const std::size_t before = names.size();
            if (named != input && SameDataFile(candidate, named)) names.push_back(input);
            else if (FileCanBeOpened(candidate)) names.push_back(ResolveExistingPath(candidate));
            if (names.size() > before) taken += (taken.empty() ? "" : ", ") + fileNameOf(candidate);
        }
        const std::string pattern = fileNameOf(base) + "0.." + fileNameOf(base) + "9";
        const std::string list = FurtherFileListName.empty()
                                     ? std::string()
                                     : "type " + std::to_string(Cells.TypeCode) +
                                           " finds its files by name and does not read the list " +
                                           FurtherFileListName + " - type 1 joins the files it names";
        // With no file beside the input the step would hand back a copy of its input, and with
        // none at all a profile of no samples.
        if (names.size() < 2) {
            ShowErrorOK(Label + ": no further file " + pattern + " beside " + fileNameOf(named) + " - " +
                        StepInputNameForMessages() + " has not been processed" + (list.empty() ? "" : " (" + list + ")"));
            Error = true;
            return;
        }
        AddStepEndMessage(Label + ": joined in time the files " + taken + " (" + pattern + " beside " +
                          fileNameOf(named) + ")");
        if (!list.empty()) AddStepEndMessage(Label + ": " + list);
    }

    JoinedFiles files;
    std::int64_t samplesSum = 0;
    bool mismatch = false;
    for (const std::string& name : names) {
        auto f = std::make_unique<JoinedFile>();
        f->name = name;
        if (!openFurtherFile(*f, inputHeader)) {
            ShowErrorAbort("error during opening second datafile " + name);
            rereadInputHeader(inputHeader);
            Error = true;
            return;
        }
        if (!files.empty()) {
            const JoinedFile& before = *files.back();
            // Comparing each file with the one before is enough to find any difference. It only
            // brings a warning, since each file is decoded in its own format and one that runs out
            // is filled with zeros.
            if (f->traceIncrement != before.traceIncrement || f->traces != before.traces || f->format != before.format)
                mismatch = true;
        }
        samplesSum += f->samples;
        files.push_back(std::move(f));
    }
    rereadInputHeader(inputHeader);
    // Must come before the sum is narrowed to 16 bits and before the sample buffers, sized for
    // this maximum, are filled.
    if (samplesSum > MaxSamplesPerTrace) {
        ShowErrorOK("max. number of samples " + std::to_string(MaxSamplesPerTrace) + " reached - " +
                    std::to_string(samplesSum) + " samples of the joined files cannot be merged in time");
        Error = true;
        return;
    }
    if (mismatch) ShowMessageDialog(MessageKind::Warning, "number of traces or data format of the single datafiles are different", mbOK);
    const std::int64_t N0 = std::max(NumberOfTraces, 0);
    RecordFile in;
    // The input's traces are read through its entry in files, so this handle is closed again at
    // once. Opening it lets the step stop on an unusable input, and FinishStepOutput takes it as
    // the input.
    if (!OpenStepInput(in, input, N0, Error)) return;
    in.close();
    const int inputFormat = SampleFormat;
    // Set after the input's header has been read again, which would undo it, and before the output
    // is created, so that the output is laid out for the joined length.
    SamplesPerTrace = static_cast<std::uint16_t>(samplesSum);
    const int S = SamplesPerTrace;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    JoinOutput o(StepResultDataFilePath);
    if (!CreateStepOutput(o.out, std::min(N0, MaxCombinedTraces), Error)) return;
    transferBeside(files, o);
    CancelRequested = false;
    std::vector<float> part(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    for (std::int64_t t = 1; t <= N0 && !o.failed && !o.full(); ++t) {
        std::size_t offset = 0;
        for (const auto& f : files) {
            const auto s = static_cast<std::size_t>(f->samples);
            if (f->consumed < f->traces) {
                readNextTrace(*f, part.data(), f->samples);
                std::copy_n(part.begin() + 1, s, o.samples.begin() + 1 + static_cast<std::ptrdiff_t>(offset));
            } else {
                // A file with no trace left still takes up its time range, as zeros. With 500 and
                // 300 samples the second file fills 501 to 800 whether or not the first had a
                // trace.
                std::fill_n(o.samples.begin() + 1 + static_cast<std::ptrdiff_t>(offset), s, 0.0f);
            }
            offset += s;
        }
        o.headerFromRead();
        o.record->EnsembleNo = 1;
        o.write(S);
        if (!stepProgress(t, N0)) o.failed = true;
    }
    SampleFormat = inputFormat;
    FinishStepOutput(in, o.out, o.failed, o.written, Label, Cells, Error);
}
