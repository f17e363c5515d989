#pragma once
// One rewrite of a data file in place: the records are read from the data file, changed in
// their header fields only, and written to the work file, which is written beside the data
// file (ReplacementOutput) and renamed over it once it is complete. Every failure is reported
// with the program's messages and leaves the data file (and its header file) exactly as they
// were. Writing beside the file, rather than in the project folder and then copying back,
// halves the bytes written and keeps the rename on one file system.

#include "base/DataFileOperations.h"
#include "base/RecordFile.h"
#include "base/SinglePositions.h"
#include "base/SharedState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class WorkFileRewrite {
public:
    // The frame's start with the current header variables: the free-space test (file size not
    // below the free bytes of its file system, with "check disk space" on: "not enough space
    // on disk"), the data file opened ("error during opening inputdatafile " + name) and the
    // work file created ("error during opening outputdatafile " + its name). False on failure.
    bool begin(const std::string& dataFile);
    // The same for the loaded file, whose name is empty when none is loaded: "no file loaded"
    // (Abort) then.
    bool beginLoaded(const std::string& dataFile);

    // Whole records of the data file.
    std::int64_t records() const { return records_; }
    int format() const { return format_; }
    std::size_t recordSize() const { return recordSize_; }
    // The traces to go through: NumberOfTraces (none when negative), at most the whole records.
    std::int64_t traces() const;
    // Records in a block of about a megabyte (at least 1), at most the traces to go through:
    // the blocks are taken uncleared (ByteBlock), and only the records read are looked at.
    std::int64_t blockRecords() const;

    // Reads record `index` (0-based) raw into `record` and its header into H. False when the
    // record cannot be read whole.
    bool read(std::int64_t index, std::vector<unsigned char>& record, TraceHeader& H);
    // Writes H's fields into `record` and the record to the work file; false (message shown)
    // on a write error.
    bool write(std::vector<unsigned char>& record, const TraceHeader& H);
    // Whole records in blocks: up to `count` records from record `index` (0-based) into
    // `block` (count x recordSize bytes), returning the records read; and records written
    // as they are (false, message shown, on a write error).
    std::int64_t readRecords(std::int64_t index, std::int64_t count, unsigned char* block);
    bool writeRecords(const unsigned char* block, std::int64_t count);
    // Writes without gathering (for writers of whole blocks).
    void writeDirectly();
    // Copies the data file's records from `from` (0-based) and any bytes after the last whole
    // record unchanged to the work file, completes the work file and replaces the data file by
    // it. False (message shown) on any failure; the data file is then unchanged.
    // WorkFilePath names the work file while it is written.
    bool finish(std::int64_t from);

    // The whole rewrite of records 1..traces after begin: in blocks, each header decoded into
    // h, change(i, h) run on it (i 1-based) and encoded back; a block that cannot be read whole
    // ends the changes after the records it gave, and the rest is copied as it is; then
    // finish. False (message shown) on any failure; the data file is then unchanged.
    bool changeHeaders(std::int64_t traces, TraceHeader& h,
                       const std::function<void(std::int64_t i, TraceHeader& h)>& change);

private:
    bool reportWrite();

    std::string dataFile_;
    RecordFile in_;
    std::unique_ptr<ReplacementOutput> out_;
    std::int64_t records_ = 0;
    std::int64_t bytes_ = 0;
    std::size_t recordSize_ = 0;
    int format_ = 0;
};

// A question before positions enter single floats. A command that rewrites the trace headers
// of a file of the old record formats (0 and 1, which hold positions and distances as single
// floats) first runs its rewrites as a probe (askFirst): they go through the traces as they
// would, but replace nothing, show nothing (their messages are held back) and stop at the first
// trace whose positions or distance the record would move by the limit or more (a millimetre;
// for the x and y of positions that are angles, the part of a degree that spans a millimetre).
// Then, outside any folder lock, the question names the file, the command and what is lost;
// Cancel leaves the file as it was. The questions of the methods themselves (a start distance,
// a factor) are asked once, in the probe, and their answers given again in the write.
class PositionNarrowingQuestion {
public:
    // `what` names the command: "\"fileheader\"", "the table's \"save changes\"".
    explicit PositionNarrowingQuestion(std::string what, bool angles = false);
    ~PositionNarrowingQuestion();
    PositionNarrowingQuestion(const PositionNarrowingQuestion&) = delete;
    PositionNarrowingQuestion& operator=(const PositionNarrowingQuestion&) = delete;

    // For a data file of record format `format`: runs `rewrites` as the probe and asks where
    // they would round positions. False when the user keeps the file as it is.
    bool askFirst(const std::string& dataFile, int format, const std::function<void()>& rewrites);
    bool asked() const { return asked_; }
    bool refused() const { return refused_; }

    // Used by the rewrites and the methods: the probe runs; a written trace header; positions
    // would be rounded (the probe stops); a method's text question.
    bool probing() const { return probing_; }
    void check(std::int64_t trace, const TraceHeader& h, int format);
    bool seen() const { return probing_ && count_ > 0; }
    bool query(const std::string& caption, const std::string& prompt, std::string& value);

private:
    std::string what_;
    bool angles_;
    bool probing_ = false, asked_ = false, refused_ = false;
    std::int64_t count_ = 0;
    double largest_ = 0.0;
    std::string first_;
    std::vector<std::pair<bool, std::string>> answers_;
    std::size_t replayed_ = 0;
    PositionNarrowingQuestion* outer_;
};
inline thread_local PositionNarrowingQuestion* PositionNarrowingGate = nullptr;

// What a rewrite does with each trace header it writes: the import's watch of rounded
// positions (SinglePositionWatch) and the question above see it.
inline void WatchWrittenPositions(std::int64_t trace, const TraceHeader& h, int format)
{
    WatchSinglePositions(trace, h, format);
    if (PositionNarrowingGate) PositionNarrowingGate->check(trace, h, format);
}
// A text question of a method (the start distance of "project on x-coord."): asked once under a
// PositionNarrowingQuestion.
bool QueryMethodText(const std::string& caption, const std::string& prompt, std::string& value);
