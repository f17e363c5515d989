#include "import/PrecisePositions.h"

#include "base/DataFileOperations.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "import/ConversionRun.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/HeaderFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool precisePositionsOldLayout(int format) { return format == 0 || format == 1; }

// The coordinates of a trace header that the old record keeps as single floats.
constexpr int PreciseCoordinateCount = 9;
// The fields are copied: the packed header's fields are not aligned for a reference.
double preciseCoordinate(const TraceHeader& h, int k)
{
    switch (k) {
    case 0: return h.ShotX;
    case 1: return h.ShotY;
    case 2: return h.ShotZ;
    case 3: return h.ReceiverX;
    case 4: return h.ReceiverY;
    case 5: return h.ReceiverZ;
    case 6: return h.CMPX;
    case 7: return h.CMPY;
    default: return h.Distance;
    }
}
void setPreciseCoordinate(TraceHeader& h, int k, double v)
{
    switch (k) {
    case 0: h.ShotX = v; break;
    case 1: h.ShotY = v; break;
    case 2: h.ShotZ = v; break;
    case 3: h.ReceiverX = v; break;
    case 4: h.ReceiverY = v; break;
    case 5: h.ReceiverZ = v; break;
    case 6: h.CMPX = v; break;
    case 7: h.CMPY = v; break;
    default: h.Distance = v; break;
    }
}

// The single float of the old record that a reader's value became.
bool preciseNarrowedFrom(double stored, double given) { return stored == static_cast<double>(static_cast<float>(given)); }

// The header file of the output, without the import template beside it.
bool preciseWriteOutputHeader()
{
    const std::string template_ = ParameterFilePath;
    ParameterFilePath.clear();
    const bool written = WriteParameterFile(true);
    ParameterFilePath = template_;
    return written;
}

// The coordinates of h at the reader's full values, where the single floats hold them as the
// reader gave them (a position a later step moved keeps its new value).
void restoreWrittenPosition(TraceHeader& h, const WrittenTracePosition& w)
{
    // Shot x, y, receiver x, y, CMP x, y and distance.
    const int fields[] = {0, 1, 3, 4, 6, 7, 8};
    const double values[] = {w.shotX,
                             w.shotY,
                             w.receiverX,
                             w.receiverY,
                             (w.shotX + w.receiverX) * 0.5,
                             (w.shotY + w.receiverY) * 0.5,
                             w.distance};
    for (int f = 0; f < 7; ++f)
        if (preciseNarrowedFrom(preciseCoordinate(h, fields[f]), values[f])) setPreciseCoordinate(h, fields[f], values[f]);
}

// Whole transfers at a byte offset of a file; false on a short transfer or an error (errno then
// tells).
bool transferAt(int fd, std::int64_t offset, unsigned char* bytes, std::size_t count, bool write)
{
    std::size_t done = 0;
    while (done < count) {
        const auto at = static_cast<off_t>(offset + static_cast<std::int64_t>(done));
        const ssize_t n = write ? ::pwrite(fd, bytes + done, count - done, at) : ::pread(fd, bytes + done, count - done, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The output's records in blocks of about a megabyte, read front to back; each record's
// trace-header bytes are handed to `take` (index from 0), which may change them and ask for
// them to be written back in place. Changed headers less than a page apart go back in one write
// with the bytes between them as they were just read: a write costs a system call, many times
// the copy of a record's few header bytes, and the bytes between dirty no page the headers leave
// clean. False on a read or write failure (errno then tells).
bool forEachRecordHeader(int fd, std::int64_t records, std::size_t recordSize, std::size_t headerSize,
                         const std::function<bool(std::int64_t index, unsigned char* header)>& take)
{
    static const auto page = static_cast<std::size_t>(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
    const std::int64_t perBlock = std::max<std::int64_t>(1, static_cast<std::int64_t>((1u << 20) / recordSize));
    std::vector<unsigned char> block(static_cast<std::size_t>(std::min(perBlock, records)) * recordSize);
    for (std::int64_t first = 0; first < records; first += perBlock) {
        const std::int64_t count = std::min(perBlock, records - first);
        const std::int64_t offset = first * static_cast<std::int64_t>(recordSize);
        if (!transferAt(fd, offset, block.data(), static_cast<std::size_t>(count) * recordSize, false)) return false;
        // The bytes [from, end) of the block to write back.
        std::size_t from = 0, end = 0;
        const auto writeBack = [&] {
            return end == from ||
                   transferAt(fd, offset + static_cast<std::int64_t>(from), block.data() + from, end - from, true);
        };
        for (std::int64_t r = 0; r < count; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * recordSize;
            if (!take(first + r, block.data() + at)) continue;
            if (end == from || at - end >= page) {
                if (!writeBack()) return false;
                from = at;
            }
            end = at + headerSize;
        }
        if (!writeBack()) return false;
    }
    return true;
}

std::string systemReason() { return std::strerror(errno); }

} // namespace

PrecisePositions::PrecisePositions(bool wanted)
{
    format_ = SampleFormat;
    if (!wanted || !precisePositionsOldLayout(format_) || NumberOfTraces <= 0 || SamplesPerTrace <= 0) return;
    samples_ = SamplesPerTrace;
    output_ = ImportDataFilePath;
    outputHeader_ = ImportParameterFilePath;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSizeFor(format_, samples_));
    const auto headerSize = static_cast<std::size_t>(TraceRecordHeaderSizeOf(format_));
    const int heldFormat = format_ + 2;
    const auto heldSize = static_cast<std::size_t>(TraceRecordSizeFor(heldFormat, 1));
    std::error_code ec;
    const std::string path = ResolveExistingPath(output_);
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec || recordSize <= headerSize) return;
    records_ = static_cast<std::int64_t>(bytes / recordSize);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const conversion::WorkNames names = conversion::WorkNamesOf(output_, outputHeader_);
    heldData_ = names.data;
    heldHeader_ = names.header;
    RecordFile out;
    if (!out.createNew(heldData_, heldSize)) {
        ClearIOResult();
        ::close(fd);
        return;
    }
    out.setWriteBuffer(1u << 20);
    const std::vector<WrittenTracePosition>& given = ImportWrittenPositions;
    // A flipped output holds its traces in the other order.
    const bool restore = !ImportFileFlipped && given.size() == static_cast<std::size_t>(NumberOfTraces);
    before_.clear();
    before_.reserve(static_cast<std::size_t>(records_));
    std::vector<unsigned char> record(heldSize);
    bool written = true;
    bool complete = forEachRecordHeader(fd, records_, recordSize, headerSize, [&](std::int64_t i, unsigned char* header) {
        if (!written) return false;
        TraceHeader h{};
        DecodeTraceHeader(header, format_, h);
        const auto k = static_cast<std::size_t>(i);
        if (restore && k < given.size()) restoreWrittenPosition(h, given[k]);
        Coordinates c{};
        for (int f = 0; f < PreciseCoordinateCount; ++f) c.v[f] = preciseCoordinate(h, f);
        before_.push_back(c);
        std::fill(record.begin(), record.end(), 0);
        EncodeTraceHeader(h, heldFormat, record.data());
        written = out.writeRecord(record.data());
        return false;
    });
    complete = complete && written;
    ::close(fd);
    complete = out.close() && complete;
    ClearIOResult();
    if (!complete) {
        // The steps then run over the singles, as the output keeps them.
        std::filesystem::remove(heldData_, ec);
        before_.clear();
        return;
    }
    ImportDataFilePath = heldData_;
    ImportParameterFilePath = heldHeader_;
    SampleFormat = heldFormat;
    SamplesPerTrace = 1;
    held_ = true;
    if (!preciseWriteOutputHeader()) {
        restoreOutput();
        std::filesystem::remove(heldData_, ec);
        std::filesystem::remove(heldHeader_, ec);
        before_.clear();
    }
}

PrecisePositions::~PrecisePositions() { finish(); }

void PrecisePositions::restoreOutput()
{
    held_ = false;
    // A step that loaded the held header made it the current header file: the output's is.
    if (ParameterFilePath == heldHeader_) ParameterFilePath = outputHeader_;
    ImportDataFilePath = output_;
    ImportParameterFilePath = outputHeader_;
    SampleFormat = format_;
    SamplesPerTrace = samples_;
}

bool PrecisePositions::finish(SinglePositionRounding* rounding)
{
    if (!held_) return true;
    restoreOutput();
    const auto recordSize = static_cast<std::size_t>(TraceRecordSizeFor(format_, samples_));
    const auto headerSize = static_cast<std::size_t>(TraceRecordHeaderSizeOf(format_));
    const int heldFormat = format_ + 2;
    const auto heldSize = static_cast<std::size_t>(TraceRecordSizeFor(heldFormat, 1));
    std::string failure;
    RecordFile in;
    const int fd = ::open(ResolveExistingPath(output_).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        failure = systemReason();
    else if (!in.openRead(heldData_, heldSize))
        failure = "its trace headers held in " + heldData_ + " cannot be read";
    std::vector<unsigned char> record(heldSize), was(headerSize);
    // Only what the steps wrote is counted: the reader's own coordinates the conversion said.
    const auto narrow = [&](std::int64_t i, unsigned char* header) {
        if (!failure.empty()) return false;
        if (in.readRecord(record.data()) != heldSize) {
            failure = "its trace headers held in " + heldData_ + " cannot be read";
            return false;
        }
        TraceHeader h{};
        DecodeTraceHeader(record.data(), heldFormat, h);
        if (rounding) {
            TraceHeader written{};
            const auto k = static_cast<std::size_t>(i);
            for (int f = 0; f < PreciseCoordinateCount; ++f) {
                const double now = preciseCoordinate(h, f);
                const bool same = k < before_.size() && before_[k].v[f] == now;
                setPreciseCoordinate(written, f, same ? 0.0 : now);
            }
            rounding->check(i + 1, written, format_);
        }
        // The bytes of the record's header that the layout does not use stay as they were; a
        // header the steps left as it was is not written.
        std::memcpy(was.data(), header, headerSize);
        EncodeTraceHeader(h, format_, header);
        return std::memcmp(was.data(), header, headerSize) != 0;
    };
    if (failure.empty() && !forEachRecordHeader(fd, records_, recordSize, headerSize, narrow) && failure.empty())
        failure = systemReason();
    if (fd >= 0 && ::close(fd) != 0 && failure.empty()) failure = systemReason();
    in.close();
    ClearIOResult();
    before_.clear();
    std::error_code ec;
    std::filesystem::remove(heldData_, ec);
    std::filesystem::remove(heldHeader_, ec);
    const bool written = preciseWriteOutputHeader();
    if (!failure.empty()) {
        AddImportHeaderNote("", "the trace positions of the trace-header update could not be written into " + output_ +
                                    ": " + failure);
        return false;
    }
    return written;
}
