/*
 * Carries a data file's records through a work file that finally replaces the data file, and asks
 * the user before positions are rounded to single floats. A rewrite starts with begin or
 * beginLoaded, continues with changeHeaders or with the read and write calls, and ends in finish,
 * which copies the remainder and commits. The reader, the work file and the record layout fixed in
 * begin are shared by these steps. The rewrites reach a running question through the thread's
 * PositionNarrowingGate: written headers are counted there, changeHeaders stops on a find, and
 * finish discards the work file of a probe.
 */
#include "headers/WorkFileRewrite.h"

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "base/SinglePositions.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/TextQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The header variables must already describe this file: format_ and recordSize_ are taken from
// them here and kept, so later changes of those variables do not shift the record boundaries.
bool WorkFileRewrite::begin(const std::string& dataFile)
{
    dataFile_ = ResolveExistingPath(dataFile);
    ProjectDriveNumber = DriveNumberOf(dataFile);
    std::error_code ec;
    bytes_ = static_cast<std::int64_t>(fs::file_size(dataFile_, ec));
    if (ec) {
        ShowErrorAbort(InputOpenFailureText(dataFile));
        return false;
    }
    if (CheckDiskSpaceSetting && bytes_ >= FreeDiskSpace(dataFile_)) {
        ShowErrorAbort("not enough space on disk");
        return false;
    }
    if (!CheckSampleCountForTraces(dataFile)) return false;
    format_ = SampleFormat;
    recordSize_ = static_cast<std::size_t>(TraceRecordSize());
    if (!in_.openRead(dataFile_, recordSize_)) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(dataFile));
        return false;
    }
    out_ = std::make_unique<ReplacementOutput>(dataFile_);
    WorkFilePath = out_->workName();
    if (!out_->create(recordSize_)) {
        ClearIOResult();
        in_.close();
        ShowErrorAbort("error during opening outputdatafile " + WorkFilePath + " - " + out_->failure());
        return false;
    }
    out_->file.setWriteBuffer(1u << 20);
    // The division drops a cut-short tail: 10,500 bytes in records of 1,000 give 10 records, and
    // finish copies the other 500 bytes.
    records_ = bytes_ / static_cast<std::int64_t>(recordSize_);
    return true;
}

bool WorkFileRewrite::read(std::int64_t index, std::vector<unsigned char>& record, TraceHeader& H)
{
    record.resize(recordSize_);
    // Seeks only when the index is not the next record, so a run in ascending order reads straight
    // on.
    if (index != in_.position()) in_.seek(index);
    const std::size_t got = in_.readRecord(record.data());
    ClearIOResult();
    if (got != recordSize_) return false;
    DecodeTraceHeader(record.data(), format_, H);
    return true;
}

// After this the work file object is gone: the caller must return at once, since another write or
// finish would use the null out_.
bool WorkFileRewrite::reportWrite()
{
    ShowErrorOK("error during " + WriteFailureText(WorkFilePath, IOResult()));
    in_.close();
    out_.reset();
    return false;
}

bool WorkFileRewrite::write(std::vector<unsigned char>& record, const TraceHeader& H)
{
    EncodeTraceHeader(H, format_, record.data());
    if (!out_->file.writeRecord(record.data())) return reportWrite();
    return true;
}

std::int64_t WorkFileRewrite::readRecords(std::int64_t index, std::int64_t count, unsigned char* block)
{
    in_.seek(index);
    const std::size_t got = in_.readBytes(block, static_cast<std::size_t>(count) * recordSize_);
    ClearIOResult();
    // A record read in part does not count: 2,500 bytes in records of 1,000 return 2.
    return static_cast<std::int64_t>(got / recordSize_);
}

bool WorkFileRewrite::beginLoaded(const std::string& dataFile)
{
    if (dataFile.empty()) {
        ShowErrorAbort("no file loaded");
        return false;
    }
    return begin(dataFile);
}

std::int64_t WorkFileRewrite::traces() const { return std::min<std::int64_t>(std::max(NumberOfTraces, 0), records_); }

std::int64_t WorkFileRewrite::blockRecords() const
{
    // Records of 2,000 bytes give 1,048,576 / 2,000 = 524 a block; a record larger than a megabyte
    // divides to 0 and is raised to 1.
    const std::int64_t perMegabyte = (std::int64_t(1) << 20) / static_cast<std::int64_t>(recordSize_);
    return std::max<std::int64_t>(1, std::min(perMegabyte, traces()));
}

bool WorkFileRewrite::changeHeaders(std::int64_t traces, TraceHeader& h,
                                    const std::function<void(std::int64_t i, TraceHeader& h)>& change)
{
    const auto recordSize = static_cast<std::int64_t>(recordSize_);
    const std::int64_t perBlock = blockRecords();
    ByteBlock block(static_cast<std::size_t>(perBlock * recordSize));
    writeDirectly();
    std::int64_t done = 0;
    for (std::int64_t first = 0; first < traces; first += perBlock) {
        const std::int64_t wanted = std::min(perBlock, traces - first);
        const std::int64_t count = readRecords(first, wanted, block.data());
        for (std::int64_t r = 0; r < count; ++r) {
            unsigned char* record = block.data() + r * recordSize;
            DecodeTraceHeader(record, format_, h);
            change(first + r + 1, h);
            // Watched after the change and before the encoding, while h still holds the values at
            // full precision.
            WatchWrittenPositions(first + r + 1, h, format_);
            EncodeTraceHeader(h, format_, record);
        }
        if (!writeRecords(block.data(), count)) return false;
        done = first + count;
        // seen is true only during a probe, so a real write ends early just on a short read; done
        // then tells finish where plain copying begins.
        if (count != wanted || (PositionNarrowingGate && PositionNarrowingGate->seen())) break;
    }
    return finish(done);
}

void WorkFileRewrite::writeDirectly()
{
    // Records gathered so far must leave the buffer first, or the blocks written directly would
    // overtake them.
    out_->file.flush();
    out_->file.setWriteBuffer(0);
}

bool WorkFileRewrite::writeRecords(const unsigned char* block, std::int64_t count)
{
    if (!out_->file.writeBytes(block, static_cast<std::size_t>(count) * recordSize_)) return reportWrite();
    return true;
}

bool WorkFileRewrite::finish(std::int64_t from)
{
    // A probe replaces nothing.
    if (PositionNarrowingGate && PositionNarrowingGate->probing()) {
        in_.close();
        out_.reset();
        return false;
    }
    // The records the method did not reach and a cut-short tail stay as they are.
    if (from < records_) {
        in_.seek(from);
        const std::int64_t left = bytes_ - from * static_cast<std::int64_t>(recordSize_);
        ByteBlock block(static_cast<std::size_t>(std::clamp<std::int64_t>(left, 1, std::int64_t(1) << 20)));
        for (;;) {
            const std::size_t got = in_.readBytes(block.data(), block.size());
            if (got == 0) break;
            if (!out_->file.writeBytes(block.data(), got)) return reportWrite();
        }
    } else if (bytes_ > records_ * static_cast<std::int64_t>(recordSize_)) {
        in_.seek(records_);
        std::vector<unsigned char> rest(static_cast<std::size_t>(bytes_ - records_ * static_cast<std::int64_t>(recordSize_)));
        in_.readBytes(rest.data(), rest.size());
        if (!out_->file.writeBytes(rest.data(), rest.size())) return reportWrite();
    }
    ClearIOResult();
    if (!out_->file.flush()) return reportWrite();
    // The reader lets go of the data file before commit renames over it; Windows can refuse to
    // replace a file that is held open.
    in_.close();
    ClearIOResult();
    if (!out_->commit()) {
        // The text is copied out before reset destroys the object it comes from.
        const std::string failure = out_->failure();
        out_.reset();
        ShowErrorAbort(ErrorDuringText(failure));
        return false;
    }
    out_.reset();
    return true;
}

// --- The question before positions enter single floats ---------------------------------------

PositionNarrowingQuestion::PositionNarrowingQuestion(std::string what, bool angles)
    : what_(std::move(what)), angles_(angles), outer_(PositionNarrowingGate)
{
    // Questions nest: this one takes the gate and the destructor gives it back to outer_, so they
    // must end in reverse order of their creation.
    PositionNarrowingGate = this;
}

PositionNarrowingQuestion::~PositionNarrowingQuestion() { PositionNarrowingGate = outer_; }

void PositionNarrowingQuestion::check(std::int64_t trace, const TraceHeader& h, int format)
{
    if (!probing_ || (format != 0 && format != 1)) return;
    // A millimetre of latitude is 1 / 111,000,000 of a degree.
    constexpr double millimetreOfDegree = 0.001 / 111000.0;
    RoundedCoordinate rounded[9];
    const int count = RoundedCoordinates(h, angles_ ? millimetreOfDegree : PositionRoundingLimit, rounded);
    for (int k = 0; k < count; ++k) {
        const RoundedCoordinate& r = rounded[k];
        ++count_;
        // The text kept is that of the largest change, not the first: changeHeaders asks seen
        // after a block, so several traces of that block may be compared.
        if (r.change > largest_) {
            largest_ = r.change;
            char text[160];
            std::snprintf(text, sizeof text, "trace %lld: %s %.12g stored as %.12g", static_cast<long long>(trace),
                          r.name, r.value, r.stored);
            first_ = text;
        }
    }
}

bool PositionNarrowingQuestion::askFirst(const std::string& dataFile, int format,
                                         const std::function<void()>& rewrites)
{
    // Other formats skip the probe altogether; no answers are recorded, and query then asks the
    // user directly.
    if (format != 0 && format != 1) return true;
    {
        // The hold ends with this block, so that the question below is shown.
        const MessageHold held;
        probing_ = true;
        rewrites();
        probing_ = false;
    }
    replayed_ = 0;
    if (count_ == 0) return true;
    asked_ = true;
    const std::string question =
        dataFile + ": its record format \"" + (format == 0 ? "old 16 bit integer" : "old 32 bit floating point") +
        "\" holds the trace positions as single floats - " + what_ + " would round the positions and distances of its "
        "traces to them (" + first_ + "), and distances summed along rounded positions climb in steps. Write them "
        "rounded? The formats \"new 16 bit integer\" and \"new 32 bit floating point\" keep positions at full "
        "precision";
    refused_ = ShowMessageDialog(MessageKind::Confirmation, question, mbOK | mbCancel) != mbOK;
    return !refused_;
}

bool PositionNarrowingQuestion::query(const std::string& caption, const std::string& prompt, std::string& value)
{
    // Answers are matched by order alone, so the write must ask in the probe's sequence. Questions
    // that the probe did not reach, because it stopped early, find no stored answer and go to the
    // user.
    if (!probing_ && replayed_ < answers_.size()) {
        const auto& [ok, text] = answers_[replayed_++];
        if (ok) value = text;
        return ok;
    }
    const bool ok = QueryTextLine(caption, prompt, value);
    if (probing_) answers_.emplace_back(ok, value);
    return ok;
}

bool QueryMethodText(const std::string& caption, const std::string& prompt, std::string& value)
{
    return PositionNarrowingGate ? PositionNarrowingGate->query(caption, prompt, value)
                                 : QueryTextLine(caption, prompt, value);
}
