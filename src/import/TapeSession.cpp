/*
 * Runs the commands of the tape window: positioning, reading headers, showing recordings and
 * saving them as profiles. A command sets the busy flag, moves the tape to a file and calls
 * readAndPosition, which reads the file through readFile and then places the tape for the next
 * step. Blocks pass through the assembler to takeScan, which decodes, draws and writes each
 * completed trace. Outputs are written under work names and replace the final files only after the
 * whole file was read. failed_, blockRead_ and traces_ carry the outcome of a read back to the
 * commands.
 */
#include "import/TapeSession.h"

#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "display/DisplayGains.h"
#include "import/ConversionRun.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int TapeFileLimit = 256;
constexpr int HeaderReadWaitMs = 5;

std::string SevenDigits(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

} // namespace

// Holds the busy state for the length of a command and drops it on every way out. The commands
// test busy_ first, because events handled during tape waits can call them again.
TapeSession::Busy::Busy(TapeSession& s) : session(s)
{
    session.busy_ = true;
    if (session.view_) session.view_->busyChanged(true);
}

TapeSession::Busy::~Busy()
{
    session.busy_ = false;
    if (session.view_) session.view_->busyChanged(false);
}

TapeSession::~TapeSession() { close(); }

void TapeSession::addLine(const std::string& line)
{
    Memo.push_back(line);
    if (view_) view_->memoChanged();
}

void TapeSession::replaceLastLine(const std::string& line)
{
    // With an empty memo this simply adds the line, so the trace counter needs no special first
    // case.
    if (!Memo.empty()) Memo.pop_back();
    addLine(line);
}

void TapeSession::clearMemo()
{
    Memo.clear();
    if (view_) view_->memoChanged();
}

bool TapeSession::open()
{
    FileNumber = 0;
    tape_ = std::make_unique<TSCSITape>();
    const int result = tape_->Open();
    if (result < 0) {
        const std::string problem = tape_->TapeASPI().AccessProblem();
        // The access text replaces only the "no tape drive" message; a missing driver or adapter
        // keeps its own.
        if (result == -3 && !problem.empty())
            ShowErrorOK(problem);
        else
            ShowErrorOK(result == -1 ? "ASPI-Manager not found"
                                     : result == -2 ? "No SCSI host adapter found" : "No SCSI tape drive found");
        return false;
    }
    Busy busy(*this);
    tape_->TestUnitready();
    tape_->GenerateModeSenseCommand();
    tape_->Rewind(true);
    // Remembers the normal wait, because readFile shortens ScsiWaitMs while it reads and restores
    // it from here.
    ScsiWaitSetting = ScsiWaitMs;
    return true;
}

void TapeSession::close()
{
    discardOutputs();
    // Destroying the tape object rewinds an open drive, so this also sends a last command.
    tape_.reset();
}

void TapeSession::rewind()
{
    if (!tape_ || busy_) return;
    Busy busy(*this);
    tape_->Rewind(true);
    FileNumber = 0;
}

void TapeSession::load()
{
    if (!tape_ || busy_) return;
    Busy busy(*this);
    tape_->LoadMedium();
    FileNumber = 0;
}

void TapeSession::unload()
{
    if (!tape_ || busy_) return;
    Busy busy(*this);
    tape_->UnloadMedium();
    FileNumber = 0;
}

void TapeSession::filePlus()
{
    if (!tape_ || busy_) return;
    Busy busy(*this);
    ++FileNumber;
    tape_->SkipFMForward(1);
}

void TapeSession::fileMinus()
{
    // Stops at file 1; file 0, the state after a rewind, is reached by rewinding.
    if (!tape_ || busy_ || FileNumber <= 1) return;
    Busy busy(*this);
    --FileNumber;
    tape_->SkipFMForward(-1);
}

void TapeSession::goToFile(int number)
{
    // Does not test busy_, since the commands call it while they hold that flag themselves.
    if (!tape_) return;
    tape_->Rewind(true);
    // Counting from the rewound start makes the position absolute: file 3 lies behind three
    // filemarks. The limit of 255 matches the indices used for Directory.
    FileNumber = std::clamp(number, 0, TapeFileLimit - 1);
    if (FileNumber > 0) tape_->SkipFMForward(FileNumber);
}

void TapeSession::spaceForward()
{
    ScsiWait(ScsiWaitMs);
    tape_->SkipFMForward(1);
    ScsiWait(ScsiWaitMs);
}

void TapeSession::spaceBack() { tape_->SkipFMForward(-1); }

// --- Reading one file ------------------------------------------------------------------------

void TapeSession::showHeaderLines(const TapeRadanHeader& h)
{
    char line[64];
    std::snprintf(line, sizeof line, "Header of File %d;", FileNumber);
    addLine(line);
    addLine("");
    addLine(h.Name);
    addLine("# of Channels: " + std::to_string(h.Channels));
    // Shows the samples kept, which ApplyTapeRadanHeader has just set and which may be fewer than
    // the header states.
    addLine("# of Sampels:  " + std::to_string(SamplesPerTrace));
    addLine("Time Measured: " + SevenDigits(h.Range));
    addLine("Comment:");
    for (int k = 1; k <= 100; ++k) {
        const std::string text = CommentLines[static_cast<std::size_t>(k)];
        if (text.empty()) continue;
        addLine(text);
        std::snprintf(line, sizeof line, "Comment #: %d;", k);
        addLine(line);
    }
}

// Reads from the current tape position until a read fails, a stop is requested or a write error
// occurs. The loop is left by break, not by return, so the wait time is restored and the outputs
// are finished on every path.
void TapeSession::readFile(ReadMode mode)
{
    traces_ = 0;
    channels_ = 1;
    TimeDimension = "ns";
    std::array<std::uint8_t, TapeBlockSize> block{};
    TapeRadanHeader header;
    std::unique_ptr<TapeScanAssembler> assembler;
    bool stop = false;
    ScsiWaitMs = HeaderReadWaitMs;
    writeFailed_ = false;
    bool complete = false;
    for (int index = 0; !stop; ++index) {
        std::size_t got = 0;
        if (tape_->ReadBlock(block.data(), block.size(), got) != 0) {
            // A failed read is how the end of a file shows. After at least one block the file
            // counts as complete; a failure on the very first block means nothing was there to
            // read.
            complete = index > 0;
            break;
        }
        blockRead_ = true;
        if (index == 0) {
            if (!ParseTapeRadanHeader(block.data(), header)) {
                failed_ = true; // DamagedTapeHeaderText: the file is passed over without a message
                break;
            }
            failed_ = false;
            ApplyTapeRadanHeader(header);
            if (FileNumber >= 0 && FileNumber < TapeFileLimit) {
                TapeDirectoryEntry& entry = Directory[static_cast<std::size_t>(FileNumber)];
                entry.FileNumber = FileNumber;
                entry.Name = header.Name.substr(0, 8);
                entry.Created = header.Created;
            }
            channels_ = header.Channels;
            samples_ = SamplesPerTrace;
            showHeaderLines(header);
            if (mode == ReadMode::Header) break;
            if (mode == ReadMode::Save && !prepareOutputs(header)) {
                // A refused overwrite or a file that cannot be created counts as a failed file
                // too, so the caller repositions the tape as it does after a damaged header.
                failed_ = true;
                break;
            }
            // Each channel gets its own decoder, because a marker's bar runs on into the next scan
            // of the same channel.
            decoders_.assign(static_cast<std::size_t>(channels_), TapeScanDecoder(samples_, header.BitsPerSample));
            // One element more than the samples, as samples are indexed from 1.
            channelSamples_.assign(static_cast<std::size_t>(channels_),
                                   std::vector<float>(static_cast<std::size_t>(samples_) + 1, 0.0f));
            assembler = std::make_unique<TapeScanAssembler>(header.scanBytes());
            // Image set-up.
            drawing_ = view_ && view_->imageHeight() > 0;
            if (drawing_) {
                usableWidth_ = view_->imageWidth() / 10 * 10;
                // The added 1 keeps the row count below the image height and the stride above 0:
                // two channels of 512 samples at height 300 give 1024 / 300 + 1 = 4, so 256 rows.
                stride_ = samples_ * channels_ / view_->imageHeight() + 1;
                imageScrolled_ = 0;
                view_->startImage(samples_ * channels_ / stride_);
            }
            addLine("read trace no 0");
            // When the data starts in the middle of the header block, that half already holds
            // scans and is fed here; the other layouts begin with a later block.
            if (header.DataOffset == 512 && header.scanBytes() <= 512 && channels_ == 1)
                stop = !assembler->feed(block.data() + 512, 512, [this](const std::uint8_t* s) { return takeScan(s); });
        } else if (channels_ > 1 && !OneHeaderForMultichannelData && index < channels_) {
            // These blocks are kept away from the assembler, which would take them for scans. With
            // 4 channels, blocks 1 to 3 are headers and the scans start with block 4.
            TapeRadanHeader channelHeader; // the header of channel index + 1
            ParseTapeRadanHeader(block.data(), channelHeader);
        } else {
            stop = !assembler->feed(block.data(), block.size(), [this](const std::uint8_t* s) { return takeScan(s); });
        }
        // traces_ counts the scans of all channels, so it is divided by the channels for display.
        // Handling events here lets a cancel click arrive during a long read.
        if (traces_ % 10 == 0) {
            PumpEvents();
            replaceLastLine("read trace no " + std::to_string(traces_ / channels_));
        }
        if (stopRequested()) stop = true;
    }
    ScsiWaitMs = ScsiWaitSetting;
    // The count of the whole file, also when it is no multiple of 10.
    if (assembler) replaceLastLine("read trace no " + std::to_string(traces_ / channels_));
    // A break also makes a read fail and so looks like the end of the file; the stop request is
    // therefore asked again before the outputs are kept.
    if (!outputs_.empty()) finishOutputs(complete && !writeFailed_ && !stopRequested());
}

// Takes the scans as interleaved by channel: the running count modulo the channels tells whose
// turn it is. False, given only after a write error, ends the reading.
bool TapeSession::takeScan(const std::uint8_t* scan)
{
    const int channel = traces_ % channels_;
    int marker = 0;
    FilterArray& out = TraceSamples;
    // A blank scan is not counted, so the next scan is taken for the same channel.
    if (!decoders_[static_cast<std::size_t>(channel)].decode(scan, out, marker)) return true; // blank
    ++traces_;
    // The marker of the first channel stands for the whole trace.
    if (channel == 0) scanMarker_ = marker;
    std::copy(out.begin() + 1, out.begin() + 1 + samples_, channelSamples_[static_cast<std::size_t>(channel)].begin() + 1);
    if (channel != channels_ - 1) return true;

    // The scan of every channel is complete.
    TraceHeader& h = CurrentTraceHeader;
    // With 2 channels, the sixth scan completes trace (6 - 1) / 2 + 1 = 3.
    const int number = (traces_ - 1) / channels_ + 1;
    h.TraceNumber = h.EnsembleNo = number;
    h.SamplesInTrace = samples_;
    h.FieldRecordNo = h.ExtraInt1 = h.ExtraInt2 = h.ExtraInt3 = 0;
    h.Marker = static_cast<std::int16_t>(scanMarker_);
    h.TimeDelay = static_cast<float>(StartTime);
    h.Distance = h.ShotX = h.ShotY = h.ShotZ = h.ReceiverX = h.ReceiverY = h.ReceiverZ = h.CMPX = h.CMPY = 0.0;
    if (drawing_) drawColumn();
    // Empty unless a file is being saved, so showing a file writes nothing.
    for (std::size_t c = 0; c < outputs_.size(); ++c) {
        bool error = false;
        WriteTraceRecord(outputs_[c]->file, channelSamples_[c].data(), CurrentTraceHeader, samples_, std::string(), 0,
                         error);
        if (error) {
            writeFailed_ = true;
            return false;
        }
    }
    return true;
}

void TapeSession::drawColumn()
{
    std::vector<std::uint8_t> indices;
    const int number = (traces_ - 1) / channels_ + 1;
    for (const auto& samples : channelSamples_) {
        // TraceSamples serves as a work area for the display. The records are written from
        // channelSamples_, so the gain applied here does not reach the files.
        std::copy(samples.begin() + 1, samples.end(), TraceSamples.begin() + 1);
        ApplyDisplayGain(1, samples_, stride_, 1, 0.0f, number);
        // The rows of the channels are appended one after another and form a single image column.
        for (int k = 1; k <= samples_ / stride_; ++k)
            indices.push_back(static_cast<std::uint8_t>(
                SampleColourIndex(1, k, static_cast<float>(StartTime), static_cast<float>(StartTime) + TimeRange, false) +
                10));
    }
    bool scroll = false;
    const int x = TapeImageColumn(number, usableWidth_, imageScrolled_, scroll);
    view_->paintColumn(x, scroll, indices);
}

// --- Saving ----------------------------------------------------------------------------------

bool TapeSession::prepareOutputs(const TapeRadanHeader& h)
{
    discardOutputs();
    baseProfile_ = ProfileNumber;
    // Both settings are changed only while the names are built from the recording's name, and are
    // put back afterwards.
    const Str20 naming = FileNameSpecification;
    const std::string input = ImportInputFileName;
    FileNameSpecification = "original name";
    ImportInputFileName = h.Name;
    for (int c = 0; c < channels_; ++c) outputs_.push_back(std::make_unique<Output>());
    // Every channel is named by its own profile number, the one its header holds.
    for (int c = 0; c < channels_; ++c) {
        ProfileNumber = baseProfile_ + c;
        BuildImportFileNames(channels_ >= 2, FileNameFactor);
        outputs_[static_cast<std::size_t>(c)]->data = ImportDataFilePath;
        outputs_[static_cast<std::size_t>(c)]->header = ImportParameterFilePath;
    }
    ProfileNumber = baseProfile_;
    FileNameSpecification = naming;
    ImportInputFileName = input;

    // What runs that were killed left unfinished where the profiles go is settled first.
    for (const std::string& line : SettleEndedRunsIn({RawDataDirectory})) addLine(line);
    // All questions are asked before any file is created, so after a refusal there is nothing to
    // delete and clearing the list is enough.
    for (const auto& out : outputs_) {
        if (CheckExistingFiles && std::filesystem::exists(out->data) &&
            ShowMessageDialog(MessageKind::Confirmation, " outputfile already exists - overwrite", mbOK | mbCancel) !=
                mbOK) {
            outputs_.clear();
            return false;
        }
    }
    for (int c = 0; c < channels_; ++c) {
        Output& out = *outputs_[static_cast<std::size_t>(c)];
        // Data and header grow under work names, so existing files of the final names stay
        // untouched until finishOutputs replaces them.
        const conversion::WorkNames work = conversion::WorkNamesOf(out.data, out.header);
        out.dataWork = work.data;
        out.headerWork = work.header;
        if (!out.file.createNew(out.dataWork, static_cast<std::size_t>(TraceRecordSize()))) {
            // The reason is taken first, because clearing the result would lose it for the
            // message.
            const int reason = LastIOResult;
            ClearIOResult();
            ShowErrorAbort("error during opening outputdata file " + out.data + " - creating " + out.dataWork + ": " +
                           std::strerror(reason));
            out.dataWork.clear(); // not this session's: left alone
            out.headerWork.clear();
            // Removes the work files of the channels already opened. Channels not reached yet have
            // empty work names, for which there is nothing to remove.
            discardOutputs();
            return false;
        }
        ProfileNumber = baseProfile_ + c;
        ChannelNumber = static_cast<float>(c + 1);
        ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
        ImportParameterFilePath = out.headerWork;
        // A first header; the number of traces is not known yet and is filled in by finishOutputs.
        WriteParameterFile(true);
    }
    ProfileNumber = baseProfile_;
    ChannelNumber = 1.0f;
    return true;
}

void TapeSession::discardOutputs()
{
    for (const auto& out : outputs_) {
        // Closed before removal, as some systems refuse to delete an open file. Errors go into ec,
        // so nothing is thrown from here when the destructor calls close.
        out->file.close();
        std::error_code ec;
        std::filesystem::remove(out->dataWork, ec);
        std::filesystem::remove(out->headerWork, ec);
    }
    ClearIOResult();
    outputs_.clear();
}

void TapeSession::finishOutputs(bool complete)
{
    // The last gathered records are written at closing: a failure there is a write error.
    for (const auto& out : outputs_) {
        bool writeError = false;
        if (out->file.isOpen() && !CloseWrittenFile(out->file, writeError)) complete = false;
    }
    ClearIOResult();
    // A file cut short (cancel, break, a write error) leaves no output behind.
    if (!complete || traces_ < channels_) {
        // Fewer scans than channels means that not one trace was completed, for example 3 scans of
        // 4 channels.
        discardOutputs();
        return;
    }
    SavedFiles.clear();
    for (int c = 0; c < channels_; ++c) {
        Output& out = *outputs_[static_cast<std::size_t>(c)];
        ProfileNumber = baseProfile_ + c;
        ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
        ImportParameterFilePath = out.headerWork;
        if (!(OneHeaderForMultichannelData && c > 0)) ReadParameterFile(1, 3, 1);
        // Set again because reading the header may have replaced it. The trace count is final only
        // now.
        ProfileNumber = baseProfile_ + c;
        NumberOfTraces = traces_ / channels_;
        // The negated test catches a NaN as well as zero and negative values.
        if (!(TraceIncrement > 0.0f)) TraceIncrement = 1.0f;
        // What failed names its file (the header's flush or rename names the header) and the reason;
        // an older pair of the names stays as it was, and no work file is left.
        std::string failure;
        const bool stored = WriteParameterFile(true);
        if (stored && ReplaceDataFilePair(out.dataWork, out.headerWork, out.data, out.header, &failure)) {
            SavedFiles.push_back(out.data);
            continue;
        }
        if (stored) ShowErrorAbort("error during writing outputdata file " + out.data + " - " + failure);
        std::error_code ec;
        std::filesystem::remove(out.dataWork, ec);
        std::filesystem::remove(out.headerWork, ec);
    }
    outputs_.clear();
}

// --- Commands --------------------------------------------------------------------------------

void TapeSession::readAndPosition(ReadMode mode, Step step)
{
    // The read leaves the tape somewhere in or behind the file; what follows moves it to where the
    // calling command expects it.
    readFile(mode);
    const bool whole = mode != ReadMode::Header;
    if (whole && failed_) {
        // These steps go back to the start of the failed file. saveFiles also sees failed_ and
        // positions anew for its next file.
        if (step == Step::ShowFile || step == Step::SaveFile || step == Step::SaveFilesStep) {
            ScsiWait(ScsiWaitMs);
            goToFile(FileNumber);
            ScsiWait(ScsiWaitMs);
        }
        return;
    }
    ScsiWait(ScsiWaitMs);
    // Without a block read there is no known place to space from, so the tape is left where it is.
    if (!blockRead_) return;
    switch (step) {
    case Step::ShowFile:
    // Back to the start of the same file, so that it can be shown or saved again.
    case Step::SaveFile: goToFile(FileNumber); break;
    case Step::ReadAllStep:
        // Only the header was read, so the tape is still inside the file and one filemark forward
        // leads to the next.
        if (Fastread) spaceForward();
        break;
    case Step::ShowTapeStep:
    case Step::SaveFilesStep:
        if (Fastread) {
            // The file was read to its end. Going back over its filemark and forward across it
            // again puts the tape at the start of the next file.
            ScsiWait(ScsiWaitMs);
            spaceBack();
            spaceForward();
        }
        break;
    case Step::ReadHeader:
        // Back over the filemark before this file and forward again: the tape stands at the header
        // just read.
        spaceBack();
        tape_->SkipFMForward(1);
        break;
    }
}

void TapeSession::headerCommand(HeaderCommand command)
{
    if (!hasDrive() || busy_) return;
    Busy busy(*this);
    // readFile only ever sets this flag, so each command clears it before reading.
    blockRead_ = false;
    clearMemo();
    switch (command) {
    case HeaderCommand::ReadHeader:
        addLine("read actual header:");
        readAndPosition(ReadMode::Header, Step::ReadHeader);
        break;
    case HeaderCommand::ShowFile:
        addLine("show actual File:");
        readAndPosition(ReadMode::Show, Step::ShowFile);
        break;
    case HeaderCommand::SaveFile:
        addLine("save/show actual File:");
        readAndPosition(ReadMode::Save, Step::SaveFile);
        break;
    }
}

void TapeSession::readAllHeaders()
{
    if (!hasDrive() || busy_) return;
    Busy busy(*this);
    if (FileNumber <= 0) FileNumber = 1;
    // In fast mode the tape is positioned once and each step moves on by one filemark; otherwise
    // every file is reached from a rewound tape.
    if (Fastread) goToFile(FileNumber);
    // Every header read stays in the memo, one after the other.
    clearMemo();
    for (;;) {
        blockRead_ = false;
        if (!Fastread) {
            ScsiWait(ScsiWaitMs);
            goToFile(FileNumber);
            ScsiWait(ScsiWaitMs);
        }
        addLine("read actual header:");
        readAndPosition(ReadMode::Header, Step::ReadAllStep);
        ++FileNumber;
        // FileNumber is already one ahead here: an unreadable file 1 to 3 is passed over, and from
        // file 4 on it is taken as the end of the recordings.
        if (FileNumber >= TapeFileLimit || stopRequested() || (!blockRead_ && FileNumber >= 5)) break;
    }
    addLine("file-nr.  file-pos.  file-name  date: ");
    for (int k = 1; k <= FileNumber && k < TapeFileLimit; ++k)
        addLine(TapeDirectoryLine(Directory[static_cast<std::size_t>(k)]));
    tape_->Rewind(true);
    FileNumber = 0;
}

void TapeSession::showTape()
{
    if (!hasDrive() || busy_) return;
    Busy busy(*this);
    if (FileNumber <= 0) FileNumber = 1;
    if (Fastread) goToFile(FileNumber);
    for (;;) {
        blockRead_ = false;
        if (!Fastread) {
            ScsiWait(ScsiWaitMs);
            goToFile(FileNumber);
            ScsiWait(ScsiWaitMs);
        }
        clearMemo();
        addLine("show actual File:");
        readAndPosition(ReadMode::Show, Step::ShowTapeStep);
        ++FileNumber;
        if (FileNumber >= TapeFileLimit || stopRequested() || (!blockRead_ && FileNumber >= 5)) break;
    }
    tape_->Rewind(true);
    FileNumber = 0;
}

void TapeSession::saveFiles(const std::string& list)
{
    if (!hasDrive() || busy_) return;
    Busy busy(*this);
    int count = 0;
    auto items = std::make_unique<NumberList>();
    ParseNumberList(list, count, *items, 1);
    clearMemo();
    addLine("save the following files");
    std::string numbers;
    for (int k = 1; k <= count; ++k) numbers += std::to_string((*items)[static_cast<std::size_t>(k)]) + " ";
    addLine(numbers);

    const bool fastread = Fastread;
    // Spacing by one filemark works only for consecutive files: "3 4 5" keeps the fast mode, "3 5"
    // turns it off. The setting is restored after the loop, whose exits all lead there.
    for (int k = 2; k <= count; ++k)
        if ((*items)[static_cast<std::size_t>(k)] != (*items)[static_cast<std::size_t>(k - 1)] + 1) Fastread = false;
    failed_ = false;
    for (int k = 1; k <= count; ++k) {
        FileNumber = (*items)[static_cast<std::size_t>(k)];
        if (FileNumber > TapeFileLimit - 1) break;
        // In fast mode the step after the previous file has already placed the tape, unless that
        // file failed.
        if (k == 1 || !Fastread || failed_) goToFile(FileNumber);
        blockRead_ = false;
        clearMemo();
        addLine("save/show actual File:");
        readAndPosition(ReadMode::Save, k == count ? Step::SaveFile : Step::SaveFilesStep);
        // The number is not yet advanced here, so an unreadable file ends the run from file 5 on.
        if (stopRequested() || (!blockRead_ && FileNumber > 4)) break;
    }
    Fastread = fastread;
    tape_->Rewind(true);
    FileNumber = 0;
}

void TapeSession::readDirectory()
{
    if (!hasDrive() || busy_) return;
    Busy busy(*this);
    FileNumber = 1;
    goToFile(1);
    std::array<std::uint8_t, TapeBlockSize> block{};
    bool listed = false;
    for (int index = 0;; ++index) {
        std::size_t got = 0;
        if (tape_->ReadBlock(block.data(), block.size(), got) != 0) break;
        // The first block holds no entry and is skipped. Later blocks fill the slot of their own
        // index, and those beyond 254 are read but not listed.
        if (index == 0 || index > 254) continue;
        TapeDirectoryEntry& entry = Directory[static_cast<std::size_t>(index)];
        entry = ParseTapeDirectoryBlock(block.data());
        // The memo is cleared only when a first entry arrives, so a file without entries leaves
        // the earlier text standing.
        if (!listed) {
            clearMemo();
            addLine("file-nr.  file-pos.  file-name  date: ");
            listed = true;
        }
        addLine(TapeDirectoryLine(entry));
        if (stopRequested()) break;
    }
}

// Puts the shared tape settings back to their starting values, with a command limit of ten
// minutes. The transport maker matters only for sessions opened later, since an open one already
// holds its transport.
void resetTapeInputState()
{
    TapeCancelDown = false;
    TapeBreakDown = false;
    TapeDeviceName.clear();
    ScsiCommandTimeLimitMs = 600000;
    ScsiSysfsRoot = "/sys";
    ScsiDeviceRoot = "/dev";
    SetScsiTransportMaker({});
}
