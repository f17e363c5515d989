#pragma once
// One rewrite of a data file through the work file ProjectDirectory + "/DUMMY.DAT": the
// records are read from the data file, changed in their header fields only, written to the
// work file, and the data file is replaced by the work file once the work file is complete.
// Every failure is reported with the program's messages and leaves the data file (and its
// header file) exactly as they were.

#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <cstdint>
#include <string>
#include <vector>

class WorkFileRewrite {
public:
    // The frame's start with the current header variables: the free-space test (file size not
    // below the free bytes of its file system, with "check disk space" on: "not enough space
    // on disk"), the data file opened ("error during opening inputdatafile " + name) and the
    // work file created ("error during opening outputdatafile " + name). False on failure.
    bool begin(const std::string& dataFile);

    // Whole records of the data file.
    std::int64_t records() const { return records_; }
    int format() const { return format_; }
    std::size_t recordSize() const { return recordSize_; }

    // Reads record `index` (0-based) raw into `record` and its header into H. False when the
    // record cannot be read whole.
    bool read(std::int64_t index, std::vector<unsigned char>& record, TraceHeader& H);
    // Writes H's fields into `record` and the record to the work file; false (message shown)
    // on a write error.
    bool write(std::vector<unsigned char>& record, const TraceHeader& H);
    // Copies the data file's records from `from` (0-based) and any bytes after the last whole
    // record unchanged to the work file, completes the work file and replaces the data file by
    // it. False (message shown) on any failure; the data file is then unchanged.
    bool finish(std::int64_t from);

private:
    bool reportWrite();

    std::string dataFile_;
    RecordFile in_;
    RecordFile work_;
    std::int64_t records_ = 0;
    std::int64_t bytes_ = 0;
    std::size_t recordSize_ = 0;
    int format_ = 0;
};
