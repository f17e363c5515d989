#include "import/ConversionDriver.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/NumericHelpers.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/PlotSettings.h"
#include "import/FormatReaders.h"
#include "import/GeometryFiles.h"
#include "import/ImportDisplay.h"
#include "import/ImportReport.h"
#include "import/ImportState.h"
#include "import/PendingImportSupport.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

bool conversionRunning = false;

// The outputs are handed to the system in blocks of this size (small enough to stay in the
// processor cache between the copy into it and the copy into the file).
constexpr std::size_t OutputWriteBuffer = 256u << 10;

// The sequences that give every input file an output of its own; the others write all files
// into the output of the first.
bool isLineSequence(const std::string& s)
{
    return s == "parallel lines" || s == "inline lines" || s == "several lines" || s == "geometry file" ||
           s == "geometry filelist" || s == "multichannel";
}

bool isMeanderingSequence(const std::string& s) { return s == "parallel lines" || s == "multichannel"; }

// The part of a name before its first "." (the whole name without one), upper-cased.
std::string recordingKey(const std::string& name)
{
    std::string key = name.substr(0, name.find('.'));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The name under which an output is written until it is complete.
std::string workNameOf(const std::string& dataFile) { return dataFile + ".partial"; }

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(ResolveExistingPath(a), ResolveExistingPath(b), ec);
    return !ec && same;
}

// How the start of a run ended.
enum class StartOutcome {
    Ok,
    Refused, // nothing to convert, or the user declined: nothing was started
    Failed,  // the run ends at once with ImportFailed
};

// How the conversion of one input file ended.
enum class FileOutcome {
    Next,       // go on with the next file
    EndLoop,    // no further file; the run ends as after its last file
    CommonExit, // a failure: the run ends at once
};

class Conversion {
public:
    Conversion(int maxTraces, int code, std::unique_ptr<FormatReader> reader)
        : maxTraces_(maxTraces), reader_(std::move(reader))
    {
        run_.FormatCode = code;
    }

    bool run();

private:
    // Steps of the run.
    StartOutcome startRun();
    FileOutcome convertFile(int index);
    bool openInput();
    bool prepareOutput(bool continuing);
    bool openOutput();
    bool continueAfterSplit();
    FileOutcome traceLoop();
    bool writeTrace();
    bool finishOutput(bool atSplit);
    void endRun(bool normalEnd);
    void commonExit();

    // Helpers.
    void abortImport();
    void discardOutput();
    void showImportProgress();
    void reportLine(const std::string& text);
    void writeReaderNotes();
    void adjustLineGeometryForFile();
    bool applySequenceGeometry();
    int tracesPerOutputUnit() const { return traceStep_ * std::max(run_.ChannelCount, 1); }
    bool outputIsAnInput() const;
    bool isLastFile() const { return fileIndex_ >= ChosenInputFileCount; }

    ImportRunState run_;
    int maxTraces_;
    std::unique_ptr<FormatReader> reader_;
    bool failed_ = false;
    const std::string sequence_ = ConversionSequence;
    int traceStep_ = 1;

    RecordFile report_;
    RecordFile output_;
    std::string outputPath_; // final name of the open output
    int recordSize_ = 0;
    int outputSamples_ = 0;
    int outputFormat_ = 0;
    bool outputOpen_ = false;
    std::string lastOutput_; // the last completed output

    int fileIndex_ = 0;
    int convertedFiles_ = 0; // files whose traces went into the outputs
    std::string originalNameBase_;
    std::int64_t tracesOfInput_ = 0; // traces taken from the current input since it began
    int scanDirectionCode_ = 0;
    bool readerStarted_ = false;
    bool cancelSeen_ = false;
    std::string stopNote_; // why the file loop ended early (report)
    bool limitReached_ = false;
    bool inputEndedEarly_ = false;

    // Values of the run's start, put back at its end.
    double runStart_ = 0.0, runEnd_ = 0.0;
    int savedProfileNumber_ = 0;
    float savedLineIncrement_ = 0.0f;
    float savedTraceIncrement3D_ = 0.0f;
    float lineSign_ = 1.0f;
    std::ifstream geometryList_;
};

// --- Start of the run ------------------------------------------------------------------------

StartOutcome Conversion::startRun()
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

    reader_->startRun(run_);
    readerStarted_ = true;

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

    if (!StartImportReport(report_, ImportReportWidth))
        ShowErrorOK("error during opening report file " + ImportReportFileName());
    ClearIOResult();

    ProgressBegin(ChosenInputFileCount, 1);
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

// --- One input file --------------------------------------------------------------------------

FileOutcome Conversion::convertFile(int index)
{
    fileIndex_ = index;
    run_.FileIndex = index;
    ImportFileCounter = index;
    run_.SplitPending = false;
    tracesOfInput_ = 0;
    ImportTraceOffset = 0;
    if (index >= 2 && MeanderingChecked && isMeanderingSequence(sequence_)) adjustLineGeometryForFile();
    ClearProcessingHistory(ProcessingHistory);
    SetProfileDirectionRange(runStart_, runEnd_);
    run_.ScanCounter = 0;
    StartTime = 0.0;

    const std::string& name = ChosenInputFileNames[static_cast<std::size_t>(index - 1)];
    run_.InputFilePath = ImportSourceDirectory + "/" + name;
    ImportInputFileName = run_.InputFilePath;
    if (isLineSequence(sequence_) || index == 1) originalNameBase_ = name;
    // The channel number from the digits of the name: for IDS the 4th character gives the
    // ones and the 3rd the tens, otherwise the two characters before the extension.
    const std::size_t n = originalNameBase_.size();
    std::size_t ones = std::string::npos, tens = std::string::npos;
    if (run_.FormatCode == 19) {
        if (n >= 4) ones = 3, tens = 2;
    } else if (n >= 5) {
        ones = n - 5;
        if (n >= 6) tens = n - 6;
    }
    auto digit = [&](std::size_t at) {
        return at != std::string::npos && std::isdigit(static_cast<unsigned char>(originalNameBase_[at]));
    };
    if (digit(ones)) {
        ChannelNumber = static_cast<float>(originalNameBase_[ones] - '0');
        if (digit(tens)) ChannelNumber += 10.0f * static_cast<float>(originalNameBase_[tens] - '0');
    }

    if (index == 1) BuildImportFileNames(false, FileNameFactor);

    run_.InputFilePath = reader_->inputPath(run_.InputFilePath);
    if (!openInput()) {
        stopNote_ = "  not converted: " + run_.InputFilePath + " (the file cannot be opened)";
        return FileOutcome::EndLoop;
    }
    switch (reader_->readHeader(run_)) {
    case HeaderStepResult::Ok: break;
    case HeaderStepResult::EndFileLoop:
        abortImport();
        stopNote_ = "  not converted: " + run_.InputFilePath;
        return FileOutcome::EndLoop;
    case HeaderStepResult::Failed: failed_ = true; abortImport(); return FileOutcome::CommonExit;
    }

    // The limits every output keeps.
    if (SamplesPerTrace > MaxSamplesPerTrace) SamplesPerTrace = MaxSamplesPerTrace;
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    if (run_.ChannelCount < 1 || run_.ChannelCount > MaxImportChannels) run_.ChannelCount = 1;

    const bool continuing = outputOpen_;
    if (!prepareOutput(continuing)) {
        abortImport();
        return FileOutcome::CommonExit;
    }

    const FileOutcome loop = traceLoop();
    if (loop == FileOutcome::CommonExit) return loop;
    convertedFiles_ = index;

    abortImport(); // the input is done
    const bool outputComplete = isLineSequence(sequence_) || isLastFile() || cancelSeen_ || limitReached_;
    if (outputComplete && !finishOutput(false)) return FileOutcome::CommonExit;

    ProgressStepIt();
    if (index == 1) CheckProfileCoordinateRanges();
    if (cancelSeen_ || limitReached_) return FileOutcome::EndLoop;
    return FileOutcome::Next;
}

bool Conversion::openInput()
{
    run_.EndOfInput = false;
    if (reader_->inputKind() != ImportInputKind::Binary) return true;
    if (!run_.InputFile.openRead(run_.InputFilePath, 1)) {
        ClearIOResult();
        ShowErrorAbort("error during assigning import file " + run_.InputFilePath);
        return false;
    }
    return true;
}

// The output of this file: a new one (named after the file's line geometry), or, for the
// sequences that combine files, the open output of the first file.
bool Conversion::prepareOutput(bool continuing)
{
    if (continuing) {
        if (SamplesPerTrace != outputSamples_ || SampleFormat != outputFormat_) {
            ShowErrorAbort("number of samples must be equal for all original files");
            failed_ = true;
            return false;
        }
        showImportProgress();
        return true;
    }
    if (isLineSequence(sequence_)) {
        if (!applySequenceGeometry()) return false;
        BuildImportFileNames(false, FileNameFactor);
    } else if (fileIndex_ > 1) {
        BuildImportFileNames(false, FileNameFactor);
    }
    return openOutput();
}

bool Conversion::openOutput()
{
    recordSize_ = TraceRecordSize();
    outputSamples_ = SamplesPerTrace;
    outputFormat_ = SampleFormat;
    showImportProgress();
    if (CheckExistingFiles && FileCanBeOpened(ImportDataFilePath)) {
        const MessageButton answer =
            ShowMessageDialog(MessageKind::Confirmation, " outputfile already exists - overwrite", mbOK | mbCancel);
        if (answer != mbOK) {
            failed_ = true;
            return false;
        }
    }
    if (outputIsAnInput()) {
        ShowErrorAbort("outputfile " + ImportDataFilePath +
                       " is one of the import files - please choose another filename specification");
        failed_ = true;
        return false;
    }
    outputPath_ = ImportDataFilePath;
    if (!output_.create(workNameOf(outputPath_), static_cast<std::size_t>(recordSize_))) {
        const int result = IOResult();
        ShowErrorAbort("error " + std::to_string(result) + " during opening outputdata file " + outputPath_);
        failed_ = true;
        return false;
    }
    output_.setWriteBuffer(OutputWriteBuffer);
    outputOpen_ = true;
    return true;
}

bool Conversion::outputIsAnInput() const
{
    if (!FileCanBeOpened(ImportDataFilePath)) return false;
    for (int i = 0; i < ChosenInputFileCount; ++i)
        if (sameFile(ImportDataFilePath, ImportSourceDirectory + "/" + ChosenInputFileNames[static_cast<std::size_t>(i)]))
            return true;
    return sameFile(ImportDataFilePath, run_.InputFilePath);
}

// --- The trace loop --------------------------------------------------------------------------

FileOutcome Conversion::traceLoop()
{
    const char scan = ScanDirectionText1.empty() ? '\0' : ScanDirectionText1[0];
    scanDirectionCode_ = (scan == 'X' || scan == 'x') ? 1 : (scan == 'Y' || scan == 'y') ? 2 : 0;
    const bool binary = reader_->inputKind() == ImportInputKind::Binary;
    // The input does not change while it is converted: its size is taken once.
    const std::int64_t inputBytes = binary ? run_.InputFile.byteSize() : 0;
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
            PumpEvents();
            if (CancelRequested) cancelSeen_ = true;
        }

        const std::int64_t traceStart = binary ? run_.InputFile.bytePosition() : 0;
        ClearIOResult();
        const TraceStepResult result = reader_->readTrace(run_);
        if (result == TraceStepResult::Failed) {
            failed_ = true;
            abortImport();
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
                inputEndedEarly_ = true;
            } else if (binary) {
                const std::int64_t rest = inputBytes - traceStart;
                if (rest > 0)
                    AddImportHeaderNote(run_.InputFilePath, "the last " + std::to_string(rest) +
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

        if (binary) run_.EndOfInput = inputAtEnd();
        if (reader_->splitsAtMaxTracesPerFile() && MaxTracesPerFile > 0 && !run_.EndOfInput &&
            !CancelRequested && run_.TraceCounter / tracesPerOutputUnit() == MaxTracesPerFile) {
            if (!finishOutput(true) || !continueAfterSplit()) return FileOutcome::CommonExit;
        }
    }
    if (CancelRequested) cancelSeen_ = true;
    return FileOutcome::Next;
}

bool Conversion::writeTrace()
{
    if (sequence_ == "3D-file equidistant" && run_.FormatCode != 33)
        CurrentTraceHeader.EnsembleNo = (run_.TraceCounter - 1) / (TracesPer2DLine * run_.ChannelCount) + 1;
    CurrentTraceHeader.ScanDirection = scanDirectionCode_;
    if (CheckDataForNANValuesChecked) ReplaceNaNByZero(TraceSamples.data(), SamplesPerTrace);
    if (sequence_ == "several lines" && (DataType == 1 || DataType == 5 || DataType == 6))
        UpdateHeaderExtentFromTrace(run_.TraceCounter);
    if (sequence_ == "combine lines/shots") CurrentTraceHeader.EnsembleNo = fileIndex_;

    bool writeError = false;
    WriteTraceRecord(output_, TraceSamples, CurrentTraceHeader, SamplesPerTrace, outputPath_,
                     static_cast<std::int64_t>(recordSize_) * run_.ChannelCount, writeError);
    if (writeError) {
        failed_ = true;
        abortImport();
        return false;
    }
    ++run_.WrittenTraceCount;
    return true;
}

// --- End of an output ------------------------------------------------------------------------

bool Conversion::finishOutput(bool atSplit)
{
    if (!outputOpen_) return true;
    NumberOfTraces = run_.TraceCounter / tracesPerOutputUnit();
    if (!output_.flush()) {
        ShowErrorOK(IOResult() == IoDiskFull ? "disk full" : "error during writing data");
        failed_ = true;
        return false;
    }
    output_.close();
    outputOpen_ = false;
    const std::string work = workNameOf(outputPath_);
    if (NumberOfTraces <= 0) {
        std::error_code ec;
        std::filesystem::remove(work, ec);
        ShowErrorOK("no trace could be converted from import file " + run_.InputFilePath);
        reportLine("  no trace converted from " + run_.InputFilePath + " - no outputfile written");
        return true;
    }
    std::error_code ec;
    std::filesystem::rename(work, ResolveExistingPath(outputPath_), ec);
    if (ec) {
        std::filesystem::remove(work, ec);
        ShowErrorAbort("error during writing outputdata file " + outputPath_);
        failed_ = true;
        return false;
    }
    ImportDataFilePath = outputPath_;

    ImportFileFlipped = false;
    double start = 0.0, end = 0.0;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    FinishImport(true, ImportFileFlipped, 0);
    if (!atSplit) {
        std::string line;
        WriteImportReport(report_, convertedFiles_, ImportReportWidth, line);
        writeReaderNotes();
    }
    lastOutput_ = outputPath_;
    SlotFileName[ImportTargetSlot] = outputPath_;
    bool refused = false;
    ShowImportedOutput(refused);
    if (refused) failed_ = true;

    ResetTraceHeader();
    run_.TraceCounter = 0;
    run_.ScanCounter = 0;
    run_.WrittenTraceCount = 0;
    return true;
}

// A long input goes on into a further output along the profile.
bool Conversion::continueAfterSplit()
{
    run_.SplitPending = true;
    if (TraceIncrementNotRead) {
        // The spacing from the profile length over the traces of the file, where the reader
        // knows how many traces the file holds; otherwise the finished output's spacing holds.
        if (run_.TracesInFile > 0) {
            TraceIncrementFromProfileLength(static_cast<int>(std::min<std::int64_t>(run_.TracesInFile, INT32_MAX)));
        }
        TraceIncrementNotRead = false;
    }
    // The new output continues along the scan direction (shot data along their profile axis).
    const char scan = AxisLetter(ScanDirectionText1);
    char axis = '\0';
    if (scan == 'X' || DataType == 1 || DataType == 2)
        axis = 'X';
    else if (scan == 'Y' || DataType == 5 || DataType == 6)
        axis = 'Y';
    else if (scan == 'Z')
        axis = 'Z';
    else
        axis = AxisLetter(ProfileDirection); // no scan direction recorded: along the profile
    if (const AxisRange r = AxisRangeOf(axis); r.start) {
        const double sign = *r.start > *r.end ? -1.0 : 1.0;
        const double shift = static_cast<double>(NumberOfTraces) * TraceIncrement * sign;
        *r.start += shift;
        *r.end += shift;
    }
    if (ProfileNumber >= 90) {
        ShowErrorAbort("profile number " + std::to_string(ProfileNumber + 10) + " exceeds 99 - the rest of " +
                       run_.InputFilePath + " cannot be converted");
        failed_ = true;
        return false;
    }
    ProfileNumber += 10;
    ImportTraceOffset = static_cast<int>(tracesOfInput_ / std::max(run_.ChannelCount, 1));
    BuildImportFileNames(true, FileNameFactor);
    return openOutput();
}

// --- End of the run --------------------------------------------------------------------------

void Conversion::endRun(bool normalEnd)
{
    geometryList_.close();
    ProfileNumber = savedProfileNumber_;
    LineIncrement = savedLineIncrement_;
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
    if (readerStarted_) reader_->endRun(run_);
    report_.close();
    ClearIOResult();
}

void Conversion::commonExit()
{
    if (outputOpen_) {
        discardOutput();
        reportLine("  conversion failed: " + run_.InputFilePath);
        reportLine("  the unfinished outputfile " + outputPath_ + " has been removed");
    } else if (fileIndex_ > 0) {
        reportLine("  conversion failed: " + run_.InputFilePath);
    }
    writeReaderNotes();
}

void Conversion::abortImport()
{
    run_.InputFile.close();
    reader_->abortInput(run_);
    ClearIOResult();
}

void Conversion::discardOutput()
{
    output_.close();
    outputOpen_ = false;
    std::error_code ec;
    std::filesystem::remove(workNameOf(outputPath_), ec);
}

bool Conversion::run()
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
    if (!normal) {
        commonExit();
    } else {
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
        // An output that combines files stays open when the file loop ends early.
        if (outputOpen_ && !finishOutput(false)) {
            normal = false;
            commonExit();
        }
    }
    if (lastOutput_.empty()) failed_ = true;
    endRun(normal);
    return failed_;
}

// --- Small helpers ---------------------------------------------------------------------------

void Conversion::showImportProgress()
{
    ProgressClearLines();
    ProgressAddLine("data-import");
    ProgressAddLine("file " + std::to_string(fileIndex_) + " of " + std::to_string(ChosenInputFileCount) + " files");
    ProgressAddLine("input file: " + run_.InputFilePath);
    ProgressAddLine("output file: " + ImportDataFilePath);
    StatusLineIndex = 4;
}

void Conversion::reportLine(const std::string& text)
{
    if (!report_.isOpen()) return;
    std::string line = text;
    bool tooLong = false;
    PadLineWithCRLF(line, ImportReportWidth, tooLong);
    report_.writeBytes(line.data(), line.size());
    ClearIOResult();
}

void Conversion::writeReaderNotes()
{
    for (const std::string& note : ImportHeaderNotes) reportLine("  " + note);
    ImportHeaderNotes.clear();
}

// Meandering: every second line runs the other way.
void Conversion::adjustLineGeometryForFile()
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

bool Conversion::applySequenceGeometry()
{
    const bool everyFile = sequence_ == "geometry file" || sequence_ == "geometry filelist";
    if (!everyFile && fileIndex_ < 2) return true;
    std::string line;
    if (sequence_ == "geometry filelist") std::getline(geometryList_, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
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

} // namespace

void ConvertImportFilesWithReader(int maxTraces, bool& ImportFailed, int formatCode,
                                  std::unique_ptr<FormatReader> reader)
{
    ImportFailed = true;
    if (conversionRunning || !reader) return;
    conversionRunning = true;
    struct Guard {
        ~Guard() { conversionRunning = false; }
    } guard;
    Conversion conversion(maxTraces, formatCode, std::move(reader));
    ImportFailed = conversion.run();
}

void ConvertImportFiles(int maxTraces, bool& ImportFailed, int formatCode)
{
    ImportFailed = true;
    if (conversionRunning) return;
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

bool ConversionRunning() { return conversionRunning; }
