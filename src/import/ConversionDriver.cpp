// The conversion driver: the start and end of a run, the input files and the trace loop.
// The outputs are in ConversionOutputs.cpp, the format table in ImportFormatTable.cpp.

#include "import/ConversionDriver.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/NumericHelpers.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "import/ConversionRun.h"
#include "import/GeometryFiles.h"
#include "import/ImportReport.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "import/headers/HeaderFields.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/VectorClones.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace conversion {

namespace {

bool conversionRunning = false;

bool isMeanderingSequence(const std::string& s) { return s == "parallel lines" || s == "multichannel"; }

// The part of a name before its first "." (the whole name without one), upper-cased.
std::string recordingKey(const std::string& name)
{
    std::string key = name.substr(0, name.find('.'));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

WorkNames WorkNamesOf(const std::string& dataFileName, const std::string& headerFileName)
{
    // Both names noted in the run's record where the files are made.
    const std::string tail =
        UniqueWorkTail({SplitAtEnding(dataFileName).stem + ".~new-", SplitAtEnding(headerFileName).stem + ".~new-"});
    const auto named = [&tail](const std::string& fileName) {
        const StemAndEnding name = SplitAtEnding(fileName);
        return name.stem + ".~new-" + tail + name.ending;
    };
    return {named(dataFileName), named(headerFileName)};
}

std::string UnfinishedOutputNote(const std::string& outputPath, const std::string& workPath)
{
    std::error_code ec;
    if (!std::filesystem::exists(outputPath, ec))
        return "the unfinished outputfile " + outputPath + " has been removed";
    return "the unfinished outputfile " + workPath + " has been removed - the earlier " + outputPath +
           " is kept as it was";
}

QUODAX_AVX2_CLONES void ScanSixteenBitSamples(const float* __restrict v, int n,
                                                                               float& largest, bool& fraction)
{
    // Eight lanes at a time without branches (the compiler turns the lanes into one vector): a
    // value of magnitude 2^23 or more is a whole number; below it the truncated value tells.
    float most[8] = {};
    int parts[8] = {};
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        float m[8];
        for (int j = 0; j < 8; ++j) m[j] = std::fabs(v[k + j]);
        for (int j = 0; j < 8; ++j) most[j] = most[j] < m[j] ? m[j] : most[j];
        for (int j = 0; j < 8; ++j) m[j] = m[j] < 8388608.0f ? m[j] : 0.0f;
        for (int j = 0; j < 8; ++j) parts[j] |= m[j] != static_cast<float>(static_cast<int>(m[j])) ? 1 : 0;
    }
    for (; k < n; ++k) {
        const float m = std::fabs(v[k]);
        most[0] = std::max(most[0], m);
        if (m < 8388608.0f && m != static_cast<float>(static_cast<int>(m))) parts[0] = 1;
    }
    largest = 0.0f;
    fraction = false;
    for (int j = 0; j < 8; ++j) {
        largest = std::max(largest, most[j]);
        fraction = fraction || parts[j] != 0;
    }
}

QUODAX_AVX2_CLONES int SamplesRoundedToZero(const float* __restrict v, int n)
{
    int zeroed = 0;
    for (int k = 0; k < n; ++k) {
        const float m = std::fabs(v[k]);
        zeroed += m > 0.0f && m <= 0.5f ? 1 : 0;
    }
    return zeroed;
}

bool IsLineSequence(const std::string& s)
{
    return s == "parallel lines" || s == "inline lines" || s == "several lines" || s == "geometry file" ||
           s == "geometry filelist" || s == "multichannel";
}

Run::Run(int maxTraces, int code, std::unique_ptr<FormatReader> reader)
    : maxTraces_(maxTraces), reader_(std::move(reader)), sequence_(ConversionSequence)
{
    run_.FormatCode = code;
}

int Run::tracesPerOutputUnit() const { return traceStep_ * std::max(run_.ChannelCount, 1); }
bool Run::isLastFile() const { return fileIndex_ >= ChosenInputFileCount; }
bool Run::channelOutputsWanted() const { return reader_->writesChannelOutputs() && run_.ChannelCount >= 2; }

// --- Start and end of the run ----------------------------------------------------------------

StartOutcome Run::startRun()
{
    TraceIncrement = 1.0f;
    ChannelNumber = 1.0f;
    TraceIncrementNotRead = true;
    run_.ChannelCount = 1;
    run_.TraceCounter = 0;
    if (!reader_->timeIncrementFromWindow()) TimeIncrement = 0.0f;
    traceStep_ = std::max(TraceStep, 1);

    if (ChosenInputFileCount < 1 || ChosenInputFileNames.empty() || ChosenInputFileNames[0].empty())
        return StartOutcome::Refused;
    ChosenInputFileCount = std::min<int>(ChosenInputFileCount, static_cast<int>(ChosenInputFileNames.size()));

    ResetTraceHeader();
    for (std::size_t i = 1; i < GainValues.size(); ++i) GainValues[i] = 0.0f;
    GainValueCount = 0;
    savedProfileNumber_ = ProfileNumber;
    ImportLineNumber = ProfileNumber; // the run's line counter

    GetProfileDirectionRange(runStart_, runEnd_);
    if (runStart_ == runEnd_ && MeanderingChecked && isMeanderingSequence(sequence_)) {
        const MessageButton answer = ShowMessageDialog(
            MessageKind::Warning,
            "startcoordinate = endcoordinate, no meandering will be done - for performing meandering the "
            "profiledirection for the 1.profile must be given (enter an approximate endcoordinate which is not "
            "equal startcoordinate)",
            mbOK | mbCancel);
        if (answer != mbOK) return StartOutcome::Refused;
    }

    if (reader_->recordingInSeveralFiles()) {
        // One name per recording: of names with the same part before the first "." the last stays.
        std::vector<std::string> kept;
        for (int i = 0; i < ChosenInputFileCount; ++i) {
            const std::string& name = ChosenInputFileNames[static_cast<std::size_t>(i)];
            bool later = false;
            for (int j = i + 1; j < ChosenInputFileCount && !later; ++j)
                later = recordingKey(ChosenInputFileNames[static_cast<std::size_t>(j)]) == recordingKey(name);
            if (!later) kept.push_back(name);
        }
        ChosenInputFileNames = kept;
        ChosenInputFileCount = static_cast<int>(kept.size());
    }

    reader_->startRun(run_);
    readerStarted_ = true;

    if (!StartImportReport(report_, ImportReportWidth))
        ShowErrorOK("error during opening report file " + ImportReportFileName());
    ClearIOResult();
    // What runs that were killed left unfinished where the recordings are read and the profiles
    // written is settled first (an export's pair half replaced is put back or completed).
    for (const std::string& line : SettleEndedRunsIn({ImportSourceDirectory, RawDataDirectory})) reportLine(line);
    commitsLeft_ = InterruptedCommitsIn(ImportSourceDirectory);

    ProgressBegin(ChosenInputFileCount * ImportProgressPerFile, ImportProgressPerFile);
    CancelRequested = false;

    if (sequence_ == "3D-file equidistant" && TracesPer2DLine < 1) TracesPer2DLine = 1;
    lineSign_ = SingleSign(TraceIncrement3D);
    savedLineIncrement_ = LineIncrement;
    savedTraceIncrement3D_ = TraceIncrement3D;

    if (sequence_ == "geometry filelist") {
        geometryList_.open(ResolveExistingPath(GeometryFileName), std::ios::binary);
        if (!geometryList_.is_open()) {
            ShowErrorAbort("error during opening geometry file" + GeometryFileName);
            return StartOutcome::Failed;
        }
    }
    return StartOutcome::Ok;
}

bool Run::run()
{
    switch (startRun()) {
    case StartOutcome::Refused:
        if (readerStarted_) reader_->endRun(run_);
        return true;
    case StartOutcome::Failed:
        endRun(false);
        return true;
    case StartOutcome::Ok: break;
    }
    bool normal = true;
    bool loopEnded = false;
    for (int i = 1; i <= ChosenInputFileCount && !loopEnded; ++i) {
        switch (convertFile(i)) {
        case FileOutcome::Next: break;
        case FileOutcome::EndLoop: loopEnded = true; break;
        case FileOutcome::CommonExit:
            normal = false;
            loopEnded = true;
            break;
        }
    }
    if (normal) {
        reportEarlyEnd(loopEnded);
        // An output that combines files stays open when the file loop ends early.
        if (outputCount_ > 0 && !finishOutputs(false)) normal = false;
    }
    if (!normal) commonExit();
    reportSixteenBitRounding();
    reportPositionRounding();
    if (completedOutputs_ == 0) failed_ = true; // nothing was converted
    endRun(normal);
    return failed_;
}

// Report lines on a run that ended before its last file.
void Run::reportEarlyEnd(bool loopEnded)
{
    if (cancelSeen_)
        reportLine("conversion cancelled during file " + std::to_string(fileIndex_) + " of " +
                   std::to_string(ChosenInputFileCount) + " files");
    if (limitReached_) {
        reportLine("max. number " + std::to_string(maxTraces_) + " of traces reached in " + run_.InputFilePath);
        reportLine("  the outputfile holds the traces up to the limit; the rest of the file was not converted");
    }
    if (!stopNote_.empty()) reportLine(stopNote_);
    if (loopEnded)
        for (int k = fileIndex_ + 1; k <= ChosenInputFileCount; ++k)
            reportLine("  not converted: " + ImportSourceDirectory + "/" +
                       ChosenInputFileNames[static_cast<std::size_t>(k - 1)]);
}

// After the last file, after a Cancel, and on the common exit: what the run changed is put
// back, the report closed; after a normal end the main window's file slot names the last output.
void Run::endRun(bool normalEnd)
{
    geometryList_.close();
    ProfileNumber = savedProfileNumber_;
    if (run_.FormatCode != 33) LineIncrement = savedLineIncrement_; // MALA RD6 keeps its grid's line increment
    TraceIncrement3D = savedTraceIncrement3D_;
    if (normalEnd && !lastOutput_.empty()) {
        SlotFileName[ImportTargetSlot] = lastOutput_;
        if (ImportTargetSlot == 1) {
            int recordSize = 0;
            LoadTraceHeadersOfCurrentFile(recordSize);
        }
        if (ImportTargetSlot == 2) {
            ShowSecondLine = true;
            if (!SplitVertical && !SplitHorizontal) SplitVertical = true;
        }
    }
    if (readerStarted_) {
        reader_->finishRun(run_, lastOutput_, failed_);
        reader_->endRun(run_);
    }
    // A report that could not be written is a failure of the run: the older report stays.
    std::string failure;
    if (!FinishImportReport(report_, failure)) {
        ShowErrorOK("error during " + failure);
        failed_ = true;
    }
    ClearIOResult();
}

// A failure: the outputs being written are removed (an output that combines files is kept as
// it stood after its last complete input), the report says so. Nothing is shown.
void Run::commonExit()
{
    abortImport();
    failed_ = true;
    showOutput_ = false;
    if (combinedKept_ && outputCount_ == 1 && !channelOutputs_ && commitCombinedOutput()) {
        writeReaderNotes();
        return;
    }
    if (outputCount_ > 0) {
        reportLine("  conversion failed: " + run_.InputFilePath);
        for (int c = 0; c < outputCount_; ++c)
            if (const OutputFile& out = outputs_[static_cast<std::size_t>(c)]; !out.path.empty())
                reportLine("  " + UnfinishedOutputNote(out.path, out.dataWork));
        discardOutputs();
    } else if (fileIndex_ > 0) {
        reportLine("  conversion failed: " + run_.InputFilePath);
    }
    writeReaderNotes();
}

// --- One input file --------------------------------------------------------------------------

FileOutcome Run::convertFile(int index)
{
    fileIndex_ = index;
    run_.FileIndex = index;
    ImportFileCounter = index;
    ProfileNumber = ImportLineNumber;
    run_.SplitPending = false;
    tracesOfInput_ = 0;
    ImportTraceOffset = 0;
    if (index >= 2 && MeanderingChecked && isMeanderingSequence(sequence_)) adjustLineGeometryForFile();
    ClearProcessingHistory(ProcessingHistory);
    SetProfileDirectionRange(runStart_, runEnd_);
    run_.ScanCounter = 0;
    StartTime = 0.0;
    ForgetRecordingUnits();

    const std::string& name = ChosenInputFileNames[static_cast<std::size_t>(index - 1)];
    run_.InputFilePath = ImportSourceDirectory + "/" + name;
    ImportInputFileName = run_.InputFilePath;
    if (IsLineSequence(sequence_) || index == 1) originalNameBase_ = name;
    takeChannelNumberFromName();
    if (index == 1) BuildImportFileNames(false, FileNameFactor);

    run_.InputFilePath = reader_->inputPath(run_.InputFilePath);
    // A recording of the program's own making (an export's data file and text header) is read
    // only as one run's whole files: a replacement of them that stays unfinished refuses it.
    if (const std::string why = SettleInterruptedCommitsOf(run_.InputFilePath, commitsLeft_); !why.empty()) {
        ShowErrorOK(why);
        PackParameterRecord(headerBeforeFile_);
        LastRefusalReason.clear();
        return refuseFile(why);
    }
    if (!openInput()) {
        stopNote_ = "  not converted: " + run_.InputFilePath + " (the file cannot be opened)";
        return FileOutcome::EndLoop;
    }
    // A new output starts from what the window gives: nothing that the reader of an earlier
    // recording took from its file (date, scan rate, frequency, ...) stays in it.
    if (outputCount_ == 0) {
        outputSplit_ = false;
        ClearRecordingValues();
        if (!reader_->timeIncrementFromWindow()) TimeIncrement = 0.0f;
    }
    // A file the reader refuses gives no traces: the run goes on without it.
    PackParameterRecord(headerBeforeFile_);
    const int channelsBefore = run_.ChannelCount;
    LastRefusalReason.clear();
    LastRefusalFile.clear();
    switch (reader_->readHeader(run_)) {
    case HeaderStepResult::Ok: break;
    case HeaderStepResult::EndFileLoop:
        abortImport();
        stopNote_ = "  not converted: " + run_.InputFilePath;
        return FileOutcome::EndLoop;
    case HeaderStepResult::Failed:
        run_.ChannelCount = channelsBefore;
        return refuseFile(LastRefusalReason.empty() ? "the file was refused" : LastRefusalReason);
    }
    // A time increment that is no finite number gives no time axis: refused before any output.
    if (!std::isfinite(TimeIncrement)) {
        RefuseForeignFile(run_.InputFilePath, "time increment " + ShortNumberText(TimeIncrement) + " from its header");
        run_.ChannelCount = channelsBefore;
        return refuseFile(LastRefusalReason);
    }

    // The limits every output keeps.
    if (SamplesPerTrace > MaxSamplesPerTrace) SamplesPerTrace = MaxSamplesPerTrace;
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    if (run_.ChannelCount < 1 || run_.ChannelCount > MaxImportChannels) run_.ChannelCount = 1;

    const bool continuing = outputCount_ > 0;
    if (continuing && (SamplesPerTrace != outputSamples_ || SampleFormat != outputFormat_ ||
                       channelOutputsWanted() != channelOutputs_ ||
                       (channelOutputs_ && run_.ChannelCount != outputCount_))) {
        const std::string text = "number of samples must be equal for all original files";
        ShowErrorAbort(text);
        run_.ChannelCount = channelsBefore;
        return refuseFile(text);
    }
    if (sequence_ == "multi components") {
        FileOutcome refused = FileOutcome::Next;
        if (!chooseComponents(refused)) return refused;
    }
    if (!prepareOutput(continuing)) return FileOutcome::CommonExit;

    const FileOutcome loop = traceLoop();
    if (loop == FileOutcome::CommonExit) return loop;
    // The components of an input read to its end (not of one cut short by Cancel or the limit).
    const bool wholeInput = !limitReached_ && (run_.EndOfInput || !CancelRequested);
    if (sequence_ == "multi components" && wholeInput && !writeComponents()) return FileOutcome::CommonExit;
    convertedFiles_ = index;
    abortImport(); // the input is done

    const bool lastOfOutput = IsLineSequence(sequence_) || isLastFile() || cancelSeen_ || limitReached_;
    if (lastOfOutput && !finishOutputs(false)) return FileOutcome::CommonExit;
    if (!lastOfOutput && outputCount_ > 0) {
        // An output that combines files: 3D data report every file but the last.
        if (DataType == 3) {
            std::string line;
            WriteImportReport(report_, index, ImportReportWidth, line);
        }
        if (!keepCombinedState()) return FileOutcome::CommonExit;
    }

    fileProgressDone();
    if (index == 1) CheckProfileCoordinateRanges();
    if (cancelSeen_ || limitReached_) return FileOutcome::EndLoop;
    return FileOutcome::Next;
}

void Run::showFileProgress(std::int64_t bytesRead, std::int64_t fileBytes)
{
    if (fileBytes <= 0 || fileIndex_ < 1) return;
    const std::int64_t within = std::clamp<std::int64_t>(bytesRead, 0, fileBytes) * ImportProgressPerFile / fileBytes;
    ProgressSetPosition((fileIndex_ - 1) * ImportProgressPerFile + static_cast<int>(within));
}

void Run::fileProgressDone()
{
    // One step of a whole file from the file's start, wherever the bar stood within it.
    ProgressSetPosition(std::max(fileIndex_ - 1, 0) * ImportProgressPerFile);
    ProgressStepIt();
}

FileOutcome Run::refuseFile(const std::string& reason)
{
    abortImport();
    failed_ = true;
    // The header state of the outputs is that before this file.
    UnpackParameterRecord(headerBeforeFile_, 1, 3);
    // A refused header file beside the input is named first.
    if (reason == LastRefusalReason && !LastRefusalFile.empty() && LastRefusalFile != run_.InputFilePath)
        reportLine("  header refused: " + LastRefusalFile + " - " + reason + " - not converted: " + run_.InputFilePath);
    else
        reportLine("  not converted: " + run_.InputFilePath + " - " + reason);
    writeReaderNotes();
    fileProgressDone();
    return FileOutcome::Next;
}

// After each complete input of an output that combines files: the output is handed to the
// system and its length, counters and header state are kept.
bool Run::keepCombinedState()
{
    if (channelOutputs_ || outputCount_ != 1) return true;
    OutputFile& out = outputs_[0];
    if (!out.file.flush()) {
        ShowErrorOK(IOResult() == IoDiskFull ? "disk full" : "error during writing data");
        return false;
    }
    combinedKept_ = true;
    keptBytes_ = out.file.bytePosition();
    keptTraceCounter_ = run_.TraceCounter;
    keptWrittenTraces_ = run_.WrittenTraceCount;
    keptFiles_ = convertedFiles_;
    PackParameterRecord(keptHeader_);
    return true;
}

// On a failure during a later input: the combined output is finished as it stood after its
// last complete input.
bool Run::commitCombinedOutput()
{
    OutputFile& out = outputs_[0];
    out.file.close();
    ClearIOResult();
    std::error_code ec;
    std::filesystem::resize_file(out.dataWork, static_cast<std::uintmax_t>(keptBytes_), ec);
    if (ec) return false;
    UnpackParameterRecord(keptHeader_, 1, 3);
    run_.TraceCounter = keptTraceCounter_;
    run_.WrittenTraceCount = keptWrittenTraces_;
    convertedFiles_ = keptFiles_;
    combinedKept_ = false;
    reportLine("  conversion failed: " + run_.InputFilePath);
    if (!finishOutputs(false)) return false;
    reportLine("  the outputfile " + out.path + " holds the traces of the first " + std::to_string(keptFiles_) +
               " files");
    return true;
}

// The channel number from the digits of the name: for IDS the 4th character gives the ones
// and the 3rd the tens, for the others the two characters before the extension (".DAT").
void Run::takeChannelNumberFromName()
{
    const std::string& name = originalNameBase_;
    const std::size_t n = name.size();
    std::size_t ones = std::string::npos, tens = std::string::npos;
    if (run_.FormatCode == 19) {
        if (n >= 4) ones = 3, tens = 2;
    } else if (n >= 5) {
        ones = n - 5;
        if (n >= 6) tens = n - 6;
    }
    auto digitAt = [&](std::size_t at) {
        return at != std::string::npos && std::isdigit(static_cast<unsigned char>(name[at]));
    };
    if (!digitAt(ones)) return;
    ChannelNumber = static_cast<float>(name[ones] - '0');
    if (digitAt(tens)) ChannelNumber += 10.0f * static_cast<float>(name[tens] - '0');
}

bool Run::openInput()
{
    run_.EndOfInput = false;
    if (reader_->inputKind() != ImportInputKind::Binary) return true;
    if (!run_.InputFile.openRead(run_.InputFilePath, 1)) {
        ClearIOResult();
        ShowErrorAbort("error during assigning import file " + run_.InputFilePath);
        return false;
    }
    run_.InputBytes = run_.InputFile.byteSize();
    // A file of more than one read block is read beside the decoding.
    if (run_.InputBytes > std::int64_t(1) << 20) run_.InputFile.setBackgroundTransfer(true);
    return true;
}

void Run::abortImport()
{
    run_.InputFile.close();
    reader_->abortInput(run_);
    ClearIOResult();
}

// --- The trace loop --------------------------------------------------------------------------

FileOutcome Run::traceLoop()
{
    const char scan = AxisLetter(ScanDirectionText1);
    scanDirectionCode_ = scan == 'X' ? 1 : scan == 'Y' ? 2 : 0;
    const bool binary = reader_->inputKind() == ImportInputKind::Binary;
    // The input does not change while it is converted: its size is taken once.
    const std::int64_t inputBytes = binary ? run_.InputBytes : 0;
    auto inputAtEnd = [&] { return !run_.InputFile.isOpen() || run_.InputFile.bytePosition() >= inputBytes; };
    if (binary) run_.EndOfInput = inputAtEnd();

    while (!run_.EndOfInput && !CancelRequested) {
        ++run_.TraceCounter;
        ++run_.ScanCounter;
        ++tracesOfInput_;
        CurrentTraceHeader.Marker = 0;
        CurrentTraceHeader.ReceiverX = 0.0;
        CurrentTraceHeader.ReceiverY = 0.0;
        CurrentTraceHeader.ReceiverZ = 0.0;
        CurrentTraceHeader.TimeCollect = 0.0;
        if (run_.TraceCounter % 10 == 0) {
            ProgressReplaceLine(StatusLineIndex, "import trace no: " + std::to_string(run_.TraceCounter));
            if (binary) showFileProgress(run_.InputFile.bytePosition(), inputBytes);
            PumpEvents();
            if (CancelRequested) cancelSeen_ = true;
        }

        const std::int64_t traceStart = binary ? run_.InputFile.bytePosition() : 0;
        ClearIOResult();
        const TraceStepResult result = reader_->readTrace(run_);
        if (result == TraceStepResult::Failed) {
            failed_ = true;
            return FileOutcome::CommonExit;
        }
        if (result == TraceStepResult::InputError) {
            --run_.TraceCounter;
            --tracesOfInput_;
            const int io = IOResult();
            if (io != 0 && io != IoReadPastEnd) {
                ShowErrorAbort("error " + std::to_string(io) + " during reading import file " + run_.InputFilePath);
                AddImportHeaderNote(run_.InputFilePath, "read error " + std::to_string(io) + " after trace " +
                                                            std::to_string(tracesOfInput_) +
                                                            " - the rest of the file was not converted");
            } else if (binary && inputBytes > traceStart) {
                AddImportHeaderNote(run_.InputFilePath, "the last " + std::to_string(inputBytes - traceStart) +
                                                            " bytes do not fill a trace and were not converted");
            }
            break;
        }
        if (result == TraceStepResult::NoTrace) {
            --run_.TraceCounter;
            --tracesOfInput_;
        } else {
            if (run_.TraceCounter / tracesPerOutputUnit() > maxTraces_) {
                --run_.TraceCounter;
                --tracesOfInput_;
                limitReached_ = true;
                ShowErrorOK("max. number " + std::to_string(maxTraces_) + " of traces reached");
                break;
            }
            if (run_.TraceCounter % traceStep_ == 0 && !writeTrace()) return FileOutcome::CommonExit;
        }

        // A reader may end its input itself (a stated trace count reached).
        if (binary) run_.EndOfInput = run_.EndOfInput || inputAtEnd();
        // A long input goes on into a further output; an input that ends here starts none.
        if (reader_->splitsAtMaxTracesPerFile() && MaxTracesPerFile > 0 && !run_.EndOfInput && !CancelRequested &&
            sequence_ != "multi components" &&
            run_.TraceCounter / tracesPerOutputUnit() == MaxTracesPerFile) {
            if (!finishOutputs(true) || !continueAfterSplit()) return FileOutcome::CommonExit;
        }
    }
    if (CancelRequested) cancelSeen_ = true;
    return FileOutcome::Next;
}

// Post-processing and writing of the trace the reader delivered.
bool Run::writeTrace()
{
    if (sequence_ == "3D-file equidistant" && run_.FormatCode != 33)
        CurrentTraceHeader.EnsembleNo = (run_.TraceCounter - 1) / (TracesPer2DLine * run_.ChannelCount) + 1;
    CurrentTraceHeader.ScanDirection = scanDirectionCode_;
    if (CheckDataForNANValuesChecked) ReplaceNaNByZero(TraceSamples.data(), SamplesPerTrace);
    if (sequence_ == "several lines" && (DataType == 1 || DataType == 5 || DataType == 6))
        UpdateHeaderExtentFromTrace(run_.TraceCounter);
    if (sequence_ == "combine lines/shots") CurrentTraceHeader.EnsembleNo = fileIndex_;
    if (sequence_ == "multi components") {
        takeComponent();
        return true;
    }
    // The free space for the trace in every channel, before anything of it is written.
    if (CheckDiskSpaceSetting &&
        !RoomForTraceRecords(outputs_[0].path, static_cast<std::int64_t>(outputs_[0].recordSize) * run_.ChannelCount)) {
        ShowErrorOK("not enough space on disk");
        failed_ = true;
        return false;
    }
    checkSixteenBitRounding();
    checkPositionRounding();

    const ChannelRouting routing = reader_->channelRouting();
    if (routing == ChannelRouting::PairPerRecord) {
        ++run_.WrittenTraceCount;
        if (channelOutputs_) {
            if (CheckDataForNANValuesChecked) ReplaceNaNByZero(TraceSamples2.data(), SamplesPerTrace);
            return writeTo(outputs_[0], TraceSamples) && writeTo(outputs_[1], TraceSamples2);
        }
        return writeTo(outputs_[0], TraceSamples);
    }
    int channel = 0;
    if (channelOutputs_)
        channel = routing == ChannelRouting::NamedByReader ? std::clamp(run_.TraceChannel, 0, outputCount_ - 1)
                                                           : (run_.TraceCounter - 1) % outputCount_;
    if (!writeTo(outputs_[static_cast<std::size_t>(channel)], TraceSamples)) return false;
    if (!(channelOutputs_ && routing == ChannelRouting::NamedByReader)) ++run_.WrittenTraceCount;
    return true;
}

bool Run::writeTo(OutputFile& out, const FilterArray& samples)
{
    bool writeError = false;
    const std::int64_t at = out.file.bytePosition();
    WriteTraceRecord(out.file, samples, CurrentTraceHeader, out.samples, std::string(),
                     static_cast<std::int64_t>(out.recordSize) * run_.ChannelCount, writeError);
    if (writeError) failed_ = true;
    if (SampleFormat == 1 || SampleFormat == 3) {
        float largest = 0.0f;
        bool fraction = false;
        ScanSixteenBitSamples(samples.data() + 1, out.samples, largest, fraction);
        out.largest = std::max(out.largest, largest);
    }
    ++out.records;
    if (out.distancesInOrder && at == static_cast<std::int64_t>(out.distances.size()) * out.recordSize) {
        out.distances.push_back(static_cast<float>(CurrentTraceHeader.Distance));
        out.positions.add(CurrentTraceHeader.ReceiverX, CurrentTraceHeader.ReceiverY);
        if (SampleFormat == 0 || SampleFormat == 1) {
            const TraceImage& h = CurrentTraceHeader;
            out.written.push_back({h.ReceiverX, h.ReceiverY, h.ShotX, h.ShotY, h.Distance});
        }
    } else {
        out.distancesInOrder = false;
        out.written.clear();
    }
    return !writeError;
}

// Float samples that a 16-bit output rounds or clips (seen once per run).
void Run::checkSixteenBitRounding()
{
    if (SampleFormat != 0 && SampleFormat != 2) return;
    const auto check = [this](const FilterArray& samples) {
        float largest = 0.0f;
        bool fraction = false;
        ScanSixteenBitSamples(samples.data() + 1, SamplesPerTrace, largest, fraction);
        if (fraction) zeroedSamples_ += SamplesRoundedToZero(samples.data() + 1, SamplesPerTrace);
        scannedSamples_ += SamplesPerTrace;
        largestMagnitude_ = std::max(largestMagnitude_, largest);
        roundedSamples_ = roundedSamples_ || fraction;
        clippedSamples_ = clippedSamples_ || largestMagnitude_ > SixteenBitSampleLimit;
    };
    check(TraceSamples);
    if (channelOutputs_ && reader_->channelRouting() == ChannelRouting::PairPerRecord) check(TraceSamples2);
}

void Run::checkPositionRounding()
{
    // The old trace header (formats 0 and 1) holds its positions as single floats.
    positionRounding_.check(run_.TraceCounter, CurrentTraceHeader, SampleFormat);
}

// Positions that the single floats of the trace headers changed are said once, in the report.
void Run::reportPositionRounding()
{
    const std::string rounded =
        positionRounding_.text(OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))]);
    if (!rounded.empty()) reportLine("  " + rounded + " - " + KeepingOutputFormats);
}

// Rounding that loses more than 0.01 % of the largest amplitude, or any clipping, is said once.
void Run::reportSixteenBitRounding()
{
    const bool lossy = roundedSamples_ && largestMagnitude_ < 3276.0f;
    const bool mostZero = 2 * zeroedSamples_ > scannedSamples_;
    if (!lossy && !clippedSamples_ && !mostZero) return;
    std::string text = clippedSamples_ ? "samples beyond +-32760 were clipped" : "samples were rounded to integers";
    text += " in the 16 bit output (largest amplitude " + ShortNumberText(largestMagnitude_) +
            ") - for their exact values choose the output format \"new 32 bit floating point\" or a fitting "
            "factor in \"scaling:\"";
    // Most of the recording written as 0 is no rounding to pass over: a warning says how much.
    if (mostZero) {
        char share[32];
        std::snprintf(share, sizeof share, "%.1f", 100.0 * static_cast<double>(zeroedSamples_) /
                                                       static_cast<double>(scannedSamples_));
        text = std::string(share) + " % of the samples (" + std::to_string(zeroedSamples_) + " of " +
               std::to_string(scannedSamples_) + ") are not 0 and were written as 0: " + text;
    }
    reportLine("  " + text);
    if (mostZero)
        ShowMessageDialog(MessageKind::Warning, text, mbOK);
    else
        ShowNotice(text);
}

// --- Report ----------------------------------------------------------------------------------

void Run::reportLine(const std::string& text)
{
    if (!report_.isOpen()) return;
    std::string line;
    WriteImportReportText(report_, ImportReportWidth, line, text);
    ClearIOResult();
}

void Run::writeReaderNotes()
{
    for (const std::string& note : ImportHeaderNotes) reportLine("  " + note);
    ImportHeaderNotes.clear();
}

// --- Line geometry of the sequences ----------------------------------------------------------

// Meandering: every second line runs the other way.
void Run::adjustLineGeometryForFile()
{
    const double start = static_cast<float>(runStart_);
    runStart_ = runEnd_;
    runEnd_ = start;
    if (sequence_ == "multichannel")
        LineIncrement = std::fabs(TraceIncrement3D) * lineSign_ * static_cast<float>(run_.ChannelCount - 1) +
                        savedLineIncrement_;
    lineSign_ = -lineSign_;
    TraceIncrement3D = -TraceIncrement3D;
}

bool Run::applySequenceGeometry()
{
    const bool everyFile = sequence_ == "geometry file" || sequence_ == "geometry filelist";
    if (!everyFile && fileIndex_ < 2) return true;
    std::string line;
    if (sequence_ == "geometry filelist") {
        // The inputs were listed from the lines that are not blank: their geometry too.
        const auto blank = [](const std::string& text) {
            return text.find_first_not_of(std::string(" \t\r\0", 4)) == std::string::npos;
        };
        while (ReadTextLine(geometryList_, line) && blank(line)) line.clear();
    }
    bool error = false;
    ApplySequenceGeometry(sequence_, GeometryFileName, ChosenInputFileNames[static_cast<std::size_t>(fileIndex_ - 1)],
                          line, error, LineIncrement);
    if (error) {
        failed_ = true;
        return false;
    }
    GetProfileDirectionRange(runStart_, runEnd_);
    return true;
}

} // namespace conversion

// --- Entry points ----------------------------------------------------------------------------

void ConvertImportFilesWithReader(int maxTraces, bool& ImportFailed, int formatCode,
                                  std::unique_ptr<FormatReader> reader)
{
    ImportFailed = true;
    if (conversion::conversionRunning || !reader) return;
    if (RefuseZeroImportScaling(reader->appliesAmplitudeFactor(), ImportInputFormat)) return;
    conversion::conversionRunning = true;
    struct Guard {
        ~Guard() { conversion::conversionRunning = false; }
    } guard;
    conversion::Run run(maxTraces, formatCode, std::move(reader));
    ImportFailed = run.run();
}

void ConvertImportFiles(int maxTraces, bool& ImportFailed, int formatCode)
{
    ImportFailed = true;
    if (conversion::conversionRunning) return;
    const ImportFormat* format = FindImportFormat(formatCode);
    if (!format) {
        ShowMessageDialog(MessageKind::Warning,
                          "sorry format code " + std::to_string(formatCode) + " is not implemented until now", mbOK);
        return;
    }
    std::unique_ptr<FormatReader> reader = format->makeReader ? format->makeReader(formatCode) : nullptr;
    if (!reader) {
        // The reader of this format is not built yet.
        const auto& names = format->names;
        const std::string name =
            std::find(names.begin(), names.end(), ImportInputFormat) != names.end() ? ImportInputFormat : names.front();
        ShowMessageDialog(MessageKind::Warning, "sorry format " + name + " is not implemented until now", mbOK);
        return;
    }
    ConvertImportFilesWithReader(maxTraces, ImportFailed, formatCode, std::move(reader));
}

bool RefuseZeroImportScaling(bool applies, const std::string& format, const std::string& valueText)
{
    if (!applies || ImportAmplitudeFactor != 0.0f) return false;
    ShowErrorAbort("the factor " + valueText + " in \"scaling:\" would make every sample of the " + format +
                   " recording 0 - enter the factor the samples are multiplied by (1 keeps them as recorded)");
    return true;
}

bool ImportFormatAppliesAmplitudeFactor(const std::string& format)
{
    if (format == "3D-Radar" || format == "RADAN_TAPE") return true;
    const int code = ImportFormatCodeOf(format);
    const ImportFormat* entry = FindImportFormat(code);
    if (!entry || !entry->makeReader) return false;
    const std::unique_ptr<FormatReader> reader = entry->makeReader(code);
    return reader && reader->appliesAmplitudeFactor();
}

bool ConversionRunning() { return conversion::conversionRunning; }
