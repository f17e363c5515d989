// The outputs of the conversion driver: a single output per input (or per combined inputs),
// or one output per channel of a multichannel input; each written under its work name and
// given its final name when complete, then finished (processing flow, header, trace-header
// update, report lines) and, for a single output, shown in the main window; the continuation
// of a long input into a further output.

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "import/ConversionRun.h"

#include "base/TraceMarkerTable.h"
#include "import/ImportDisplay.h"
#include "import/ImportReport.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/FinishImport.h"
#include "import/OriginDropouts.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace conversion {

namespace {

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(ResolveExistingPath(a), ResolveExistingPath(b), ec);
    return !ec && same;
}

void removeFile(const std::string& name)
{
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

bool askOverwrite(const std::string& question)
{
    return ShowMessageDialog(MessageKind::Confirmation, question, mbOK | mbCancel) == mbOK;
}

// An automatic name is made from the line's coordinate and number alone: two profiles of the
// same line would get one name. One that names an existing file takes the next free line
// number, so that a conversion never replaces an earlier one under the automatic name.
void takeFreeAutomaticName(const std::string& inputPath)
{
    const std::string& mode = FileNameSpecification;
    if (mode == "manual input" || mode == "manual/automatic1" || mode == "manual/automatic2" || mode == "original name")
        return;
    const auto taken = [] { return FileCanBeOpened(ImportDataFilePath) || FileCanBeOpened(ImportParameterFilePath); };
    if (!taken()) return;
    const std::string first = ImportDataFilePath;
    for (int tries = 0; tries < 100000 && taken(); ++tries) {
        ++ProfileNumber;
        BuildImportFileNames(false, FileNameFactor);
    }
    AddImportHeaderNote(inputPath, first + " exists - the output takes line number " + std::to_string(ProfileNumber) +
                                       ": " + ImportDataFilePath);
}

} // namespace

// --- Opening ---------------------------------------------------------------------------------

// The outputs of this file: new ones (named after the file's line geometry), or, for the
// sequences that combine files, the open outputs of the first file.
bool Run::prepareOutput(bool continuing)
{
    if (continuing) {
        showImportProgress(!channelOutputs_);
        return true;
    }
    if (IsLineSequence(sequence_)) {
        if (!applySequenceGeometry()) return false;
        BuildImportFileNames(false, FileNameFactor);
    } else if (fileIndex_ > 1) {
        BuildImportFileNames(false, FileNameFactor);
    }
    outputSamples_ = SamplesPerTrace;
    outputFormat_ = SampleFormat;
    return channelOutputsWanted() ? openChannelOutputs() : openSingleOutput();
}

bool Run::openSingleOutput()
{
    takeFreeAutomaticName(run_.InputFilePath);
    OutputFile& out = outputs_[0];
    out.path = ImportDataFilePath;
    out.headerPath = ImportParameterFilePath;
    out.samples = SamplesPerTrace;
    showImportProgress(true);
    if (CheckExistingFiles && FileCanBeOpened(out.path) && !askOverwrite(" outputfile already exists - overwrite")) {
        failed_ = true;
        return false;
    }
    if (outputIsAnInput(out.path) || !createOutput(out)) return false;
    outputCount_ = 1;
    channelOutputs_ = false;
    return true;
}

// One output per channel: channel c takes the next profile number (up to 99) and, in the
// sequence "multichannel", lies c antenna increments beside channel 0. Its header file is
// written at once (and read back when the output is finished).
bool Run::openChannelOutputs()
{
    const int n = run_.ChannelCount;
    channelBaseProfile_ = ProfileNumber;
    currentChannel_ = 0;
    showImportProgress(false);
    const std::string inputName = ImportInputFileName;
    if (sequence_ == "multichannel" && FileNameSpecification == "original name") {
        // The channel names keep room for their numbers.
        const std::size_t slash = ImportInputFileName.find_last_of("\\/");
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (ImportInputFileName.size() - start > 74) ImportInputFileName.resize(start + 74);
    }
    bool anyExists = false;
    for (int c = 0; c < n; ++c) {
        shiftChannel(c);
        BuildImportFileNames(true, FileNameFactor);
        OutputFile& out = outputs_[static_cast<std::size_t>(c)];
        out.path = ImportDataFilePath;
        out.headerPath = ImportParameterFilePath;
        const bool exists = FileCanBeOpened(out.path);
        anyExists = anyExists || exists;
        ProgressAddLine("output file: " + out.path + (exists ? " file exists" : ""));
    }
    shiftChannel(0);
    ImportInputFileName = inputName;
    StatusLineIndex = 3 + n;
    if (CheckExistingFiles && anyExists && !askOverwrite(" outputfile(s) already exist(s) - overwrite")) {
        failed_ = true;
        return false;
    }
    for (int c = 0; c < n; ++c)
        if (outputIsAnInput(outputs_[static_cast<std::size_t>(c)].path)) return false;

    const bool multichannel = sequence_ == "multichannel";
    for (int c = 0; c < n; ++c) {
        shiftChannel(c);
        OutputFile& out = outputs_[static_cast<std::size_t>(c)];
        if (reader_->prepareChannel(run_, c) == HeaderStepResult::Failed) {
            failed_ = true;
            return false;
        }
        out.samples = SamplesPerTrace;
        ImportDataFilePath = out.path;
        if (!createOutput(out)) return false;
        ImportParameterFilePath = out.headerWork;
        outputCount_ = c + 1;
        channelOutputs_ = true;
        ParameterFilePath =
            multichannel && c >= 1 ? ImportParameterFilePath : RawDataDirectory + "/" + ImportSettingsFileName;
        if (DataType == 1 || DataType == 5 || DataType == 6)
            SetProfileAxesForDataType(true);
        else if (DataType == 2)
            ResetProfileCoordinates(true);
        const float lineIncrement = LineIncrement;
        const float antennaIncrement = TraceIncrement3D;
        if (run_.FormatCode != 33) LineIncrement = savedLineIncrement_;
        TraceIncrement3D = savedTraceIncrement3D_;
        ChannelNumber = static_cast<float>(c + 1);
        WriteParameterFile(true);
        LineIncrement = lineIncrement;
        TraceIncrement3D = antennaIncrement;
    }
    shiftChannel(0);
    return true;
}

// Profile number and, for "multichannel", the profile-constant coordinate of channel c
// (moved from the channel they stand at now).
void Run::shiftChannel(int channel)
{
    ProfileNumber =
        channelBaseProfile_ >= 99 ? channelBaseProfile_ : std::min(channelBaseProfile_ + channel, 99);
    if (sequence_ == "multichannel")
        ShiftProfileConstantCoordinate(static_cast<float>(channel - currentChannel_) * TraceIncrement3D);
    currentChannel_ = channel;
}

bool Run::createOutput(OutputFile& out)
{
    out.recordSize = TraceRecordSize();
    const WorkNames work = WorkNamesOf(out.path, out.headerPath);
    out.dataWork = work.data;
    out.headerWork = work.header;
    if (!out.file.createNew(out.dataWork, static_cast<std::size_t>(out.recordSize))) {
        const int result = IOResult();
        ClearIOResult();
        out.dataWork.clear(); // not this conversion's: left alone
        out.headerWork.clear();
        ShowErrorAbort("error " + std::to_string(result) + " during opening outputdata file " + out.path);
        failed_ = true;
        return false;
    }
    out.file.setWriteBuffer(OutputWriteBuffer);
    // Written beside the reading and decoding.
    out.file.setBackgroundTransfer(true);
    out.records = 0;
    out.distances.clear();
    out.distancesInOrder = true;
    out.positions = {};
    out.written.clear();
    out.largest = 0.0f;
    return true;
}

// An output must never replace one of the files being converted.
bool Run::outputIsAnInput(const std::string& dataFile)
{
    if (!FileCanBeOpened(dataFile)) return false;
    bool input = sameFile(dataFile, run_.InputFilePath);
    for (int i = 0; i < ChosenInputFileCount && !input; ++i)
        input = sameFile(dataFile, ImportSourceDirectory + "/" + ChosenInputFileNames[static_cast<std::size_t>(i)]);
    if (input) {
        ShowErrorAbort("outputfile " + dataFile +
                       " is one of the import files - please choose another filename specification");
        failed_ = true;
    }
    return input;
}

void Run::showImportProgress(bool withOutputLine)
{
    ProgressClearLines();
    ProgressAddLine("data-import");
    ProgressAddLine("file " + std::to_string(fileIndex_) + " of " + std::to_string(ChosenInputFileCount) + " files");
    ProgressAddLine("input file: " + run_.InputFilePath);
    StatusLineIndex = 3;
    if (!withOutputLine) return;
    ProgressAddLine("output file: " + ImportDataFilePath);
    StatusLineIndex = 4;
}

// --- Finishing -------------------------------------------------------------------------------

bool Run::finishOutputs(bool atSplit)
{
    if (outputCount_ == 0) return true;
    NumberOfTraces = reader_->countsWrittenRecords() || sequence_ == "multi components"
                         ? run_.WrittenTraceCount
                         : run_.TraceCounter / tracesPerOutputUnit();
    // Channels named by the reader hold the records given to each: the fullest one counts.
    if (channelOutputs_ && reader_->channelRouting() == ChannelRouting::NamedByReader) {
        NumberOfTraces = 0;
        for (int c = 0; c < outputCount_; ++c)
            NumberOfTraces = std::max(NumberOfTraces, outputs_[static_cast<std::size_t>(c)].records);
    }
    for (int c = 0; c < outputCount_; ++c)
        if (!closeOutputFile(outputs_[static_cast<std::size_t>(c)])) return false;
    closedDistances_.clear();
    if (!channelOutputs_ && outputs_[0].distancesInOrder) closedDistances_ = std::move(outputs_[0].distances);
    closedWriteGeneration_ = RecordFileWriteGeneration;
    if (NumberOfTraces <= 0) {
        // Nothing to keep: no empty output pair is left behind.
        discardOutputs();
        ShowErrorOK("no trace could be converted from import file " + run_.InputFilePath);
        reportLine("  no trace converted from " + run_.InputFilePath + " - no outputfile written");
    } else if (!(channelOutputs_ ? finishChannelOutputs(atSplit) : finishSingleOutput(atSplit))) {
        return false;
    }
    ResetTraceHeader();
    run_.TraceCounter = 0;
    run_.ScanCounter = 0;
    run_.WrittenTraceCount = 0;
    return true;
}

bool Run::closeOutputFile(OutputFile& out)
{
    if (!out.file.isOpen()) return true;
    // The close hands the last bytes to the file system too: its failure is a write failure.
    const std::string name = out.file.fileName();
    if (!out.file.flush() || !out.file.close()) {
        ShowErrorOK("error during " + WriteFailureText(name, IOResult()));
        ClearIOResult();
        out.file.close();
        failed_ = true;
        return false;
    }
    ClearIOResult();
    return true;
}

// The finished output under its work names (data and header) takes its final names: the
// header first, then the data; an existing pair of those names (also in other letter case)
// is replaced only now, and stays as it was when anything fails.
bool Run::commitOutput(OutputFile& out, int ownHeader)
{
    const std::string dataWork = out.dataWork;
    const std::string headerWork = out.headerWork;
    ImportDataFilePath = dataWork;
    ImportParameterFilePath = headerWork;
    ImportFileFlipped = false;
    if (SampleFormat == 1 || SampleFormat == 3) FitPlotScaleToLargestAmplitude(out.largest);
    // The sequences over the output run on it, under its work names, as the primary slot's file:
    // the slot keeps the file it had (the target slot names the output once it has its names).
    const std::string shownFile = SlotFileName[1];
    double start = 0.0, end = 0.0;
    bool finished = false, stored = false;
    // The finishing steps take the reader's positions at full precision.
    if (out.distancesInOrder) ImportWrittenPositions = std::move(out.written);
    out.written.clear();
    ApplyImportProcessingFlow(ImportFileFlipped, start, end, ownHeader, finished, stored);
    if (!finished) stored = FinishImport(true, ImportFileFlipped, ownHeader);
    ImportWrittenPositions.clear();
    if (stored && ownHeader == 0 && !finishingAtSplit_ && reader_->adjustFinishedHeader(run_)) {
        // The moved coordinates go to the output's header and the import template again.
        ParameterFilePath = RawDataDirectory + "/" + ImportSettingsFileName;
        ImportParameterFilePath = headerWork;
        stored = WriteParameterFile(true);
    }
    SlotFileName[1] = shownFile;
    ImportDataFilePath = out.path;
    ImportParameterFilePath = out.headerPath;
    // The header first, the files the reader wrote beside the output, the data last: all take
    // their names together.
    std::vector<FileToPutInPlace> files = reader_->outputCompanions(run_, out.path);
    files.insert(files.begin(), {headerWork, out.headerPath});
    files.push_back({dataWork, out.path});
    // What failed names its file (the header's flush or rename names the header) and the reason.
    std::string failure;
    if (stored && PutFilesInPlaceTogether(files, &failure)) {
        // What named the work files (the sequences over the output read them) names the pair now.
        KeepCommittedOutputNames(dataWork, headerWork, out.path, out.headerPath);
        return true;
    }
    if (stored) ShowErrorAbort("error during writing outputdata file " + out.path + " - " + failure);
    for (const FileToPutInPlace& f : files) removeFile(f.work);
    reportLine("  the outputfile " + out.path + " could not be written - an older file of that name stays as it was");
    out.path.clear(); // nothing of it is left
    combinedKept_ = false;
    failed_ = true;
    return false;
}

// Traces the recording put at 0/0 among positions far from the origin are placed between
// their neighbours before the line is taken from the positions; the positions gathered while
// writing are gathered again from the output.
bool Run::placeOriginDropouts(OutputFile& out)
{
    // Gathered whole while writing: without a trace at 0/0 beside one elsewhere there is none.
    const RecordedLinePositions& p = out.positions;
    if (out.distancesInOrder && (p.atOrigin == 0 || p.atOrigin == p.count)) return true;
    bool placed = false;
    if (!PlaceImportOriginDropouts(out.dataWork, ImportInputFileName, placed)) {
        discardOutputs();
        reportLine("  the outputfile " + out.path + " could not be written - an older file of that name stays as it was");
        failed_ = true;
        return false;
    }
    if (placed && !ReadRecordedLinePositions(out.dataWork, out.positions)) out.positions = {};
    return true;
}

bool Run::finishSingleOutput(bool atSplit)
{
    OutputFile& out = outputs_[0];
    const std::string finalPath = out.path;
    if (!placeOriginDropouts(out)) return false;
    // The line of one recording converted whole follows the positions it states.
    if (!atSplit && !outputSplit_ && out.distancesInOrder && (IsLineSequence(sequence_) || ChosenInputFileCount == 1)) {
        if (reader_->recordsReceiverPositions())
            TakeRecordedLinePositions(out.positions);
        else if (reader_->recordsGpsTrack() && !ImportLineGeometryEntered)
            TakeRecordedLinePositions(out.positions, LinePositionSource::GpsTrack);
    }
    finishingAtSplit_ = atSplit;
    const bool committed = commitOutput(out, 0);
    finishingAtSplit_ = false;
    if (!committed) return false;
    if (!closedDistances_.empty() && RecordFileWriteGeneration == closedWriteGeneration_)
        KeepWrittenDistances(finalPath, std::move(closedDistances_));
    closedDistances_.clear();
    outputCount_ = 0;
    // A long input split into several outputs is reported once, with its last output.
    if (!atSplit) {
        std::string line;
        WriteImportReport(report_, convertedFiles_, ImportReportWidth, line);
    }
    lastOutput_ = finalPath;
    ++completedOutputs_;
    if (!showOutput_) return true;
    SlotFileName[ImportTargetSlot] = finalPath;
    bool refused = false;
    ShowImportedOutput(refused);
    if (refused) failed_ = true;
    return true;
}

bool Run::finishChannelOutputs(bool)
{
    const int n = outputCount_;
    const int traces = NumberOfTraces;
    channelBaseProfile_ = ProfileNumber;
    for (int c = 0; c < n; ++c) {
        OutputFile& out = outputs_[static_cast<std::size_t>(c)];
        // The channel's header as written when its output was opened (as stored: nothing is
        // derived from its trace count, which is set only now).
        ParameterFilePath = out.headerWork;
        ReadParameterFile(1, 3, 0);
        if (ParameterReadFailed) {
            failed_ = true;
            return false;
        }
        ProfileNumber = channelBaseProfile_ >= 99 ? channelBaseProfile_ : std::min(channelBaseProfile_ + c, 99);
        NumberOfTraces = traces;
        if (reader_->channelRouting() == ChannelRouting::NamedByReader) {
            // A channel the reader named for no record leaves no empty output behind.
            if (out.records == 0) {
                removeFile(out.dataWork);
                removeFile(out.headerWork);
                out.path.clear();
                continue;
            }
            NumberOfTraces = out.records;
        }
        TraceIncrement = std::fabs(TraceIncrement);
        ChannelNumber = static_cast<float>(c + 1);
        if (!placeOriginDropouts(out) || !commitOutput(out, c)) return false;
        std::string line;
        WriteImportReport(report_, convertedFiles_ > 0 ? convertedFiles_ : fileIndex_, ImportReportWidth, line);
        ++completedOutputs_;
        // Channel outputs are not shown in the main window.
        out.path.clear(); // finished: a later failure leaves it alone
    }
    outputCount_ = 0;
    // The header state holds the last channel's values: back to channel 0.
    currentChannel_ = n - 1;
    shiftChannel(0);
    return true;
}

void Run::discardOutputs()
{
    for (int c = 0; c < outputCount_; ++c) {
        OutputFile& out = outputs_[static_cast<std::size_t>(c)];
        out.file.close();
        if (out.path.empty()) continue; // finished already
        removeFile(out.dataWork);
        removeFile(out.headerWork);
    }
    ClearIOResult();
    outputCount_ = 0;
}

// --- Continuation ----------------------------------------------------------------------------

// A long input goes on into a further output along the profile.
bool Run::continueAfterSplit()
{
    run_.SplitPending = true;
    outputSplit_ = true;
    if (TraceIncrementNotRead) {
        // The spacing from the profile length over the traces of the file, where the reader
        // knows how many traces the file holds; otherwise the finished output's spacing holds.
        if (run_.TracesInFile > 0)
            TraceIncrementFromProfileLength(static_cast<int>(std::min<std::int64_t>(run_.TracesInFile, INT32_MAX)));
        TraceIncrementNotRead = false;
    }
    // The new output continues along the scan direction (shot data along their profile
    // axis; without a recorded scan direction along the profile).
    const char scan = AxisLetter(ScanDirectionText1);
    char axis = AxisLetter(ProfileDirection);
    if (scan == 'X' || DataType == 1 || DataType == 2)
        axis = 'X';
    else if (scan == 'Y' || DataType == 5 || DataType == 6)
        axis = 'Y';
    else if (scan == 'Z')
        axis = 'Z';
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
    return channelOutputsWanted() ? openChannelOutputs() : openSingleOutput();
}

} // namespace conversion
