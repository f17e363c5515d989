#pragma once
// Reading many trace records of a data file without copying them: a part of the file is
// mapped into memory, each record is handed to a visitor as the bytes of the file's pages,
// and the part is given back at once, so that the pages read never add up to the file.
//
// Another program making the file shorter while it is read turns the access to a page that
// is no longer there into a bus error; that error ends the visit (the result is false)
// instead of the program. A visitor therefore holds no object that must be destroyed: plain
// numbers and pointers only. Several threads may visit parts of one file at once.

#include <cstdint>
#include <string>

// An open data file of records of recordSize bytes.
class MappedRecordFile {
public:
    MappedRecordFile(const std::string& fileName, std::int64_t recordSize);
    ~MappedRecordFile();
    MappedRecordFile(const MappedRecordFile&) = delete;
    MappedRecordFile& operator=(const MappedRecordFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The file can be mapped (not every file system allows it); callers read it otherwise.
    bool mappable() const { return mappable_; }
    // Whole records in the file when it was opened.
    std::int64_t records() const { return bytes_ / recordSize_; }
    // Records of one part to visit: up to 4096, in at most 16 MiB of the file (at least one).
    std::int64_t recordsPerPart() const
    {
        const std::int64_t fit = (std::int64_t(16) << 20) / recordSize_;
        return fit < 1 ? 1 : (fit > 4096 ? 4096 : fit);
    }

    using Visitor = void (*)(void* context, const unsigned char* record, std::int64_t index);
    // visit(context, bytes of record i, i) for i = first .. first + count - 1 in rising order.
    // With headerPages only the pages holding the records' headers are read from the disk
    // (for records of several pages). False when the part cannot be mapped or the file has
    // become shorter than the part; the visit then stopped before the missing record.
    bool visit(std::int64_t first, std::int64_t count, bool headerPages, Visitor visitor, void* context) const;

    // The same with a callable taking (const unsigned char* record, std::int64_t index).
    template <typename F> bool visit(std::int64_t first, std::int64_t count, bool headerPages, F& f) const
    {
        return visit(first, count, headerPages,
                     [](void* c, const unsigned char* r, std::int64_t i) { (*static_cast<F*>(c))(r, i); }, &f);
    }

    // Tests make every file unmappable, to try the other way of reading.
    static inline bool MappingRefused = false;

private:
    int fd_ = -1;
    std::int64_t recordSize_;
    std::int64_t bytes_ = 0;
    bool mappable_ = false;
};
