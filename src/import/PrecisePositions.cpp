#include "import/PrecisePositions.h"

#include "base/DataFileOperations.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/HeaderFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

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

} // namespace

bool RewriteTraceLayout(const std::string& dataFile, int from, int to,
                        const std::function<void(std::int64_t i, TraceHeader& h)>& change, std::string& failure)
{
    const std::string path = ResolveExistingPath(dataFile);
    const auto fromSize = static_cast<std::size_t>(TraceRecordSizeFor(from, SamplesPerTrace));
    const auto toSize = static_cast<std::size_t>(TraceRecordSizeFor(to, SamplesPerTrace));
    const auto fromHeader = static_cast<std::size_t>(TraceRecordHeaderSizeOf(from));
    const auto toHeader = static_cast<std::size_t>(TraceRecordHeaderSizeOf(to));
    if (fromSize <= fromHeader || toSize - toHeader != fromSize - fromHeader) {
        failure = "the sample formats " + std::to_string(from) + " and " + std::to_string(to) + " differ in their samples";
        return false;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    RecordFile in;
    if (ec || !in.openRead(path, fromSize)) {
        ClearIOResult();
        failure = InputOpenFailureText(dataFile);
        return false;
    }
    const auto records = static_cast<std::int64_t>(bytes / fromSize);
    ReplacementOutput out(path);
    if (!out.create(toSize)) {
        ClearIOResult();
        in.close();
        failure = out.failure().empty() ? "the file cannot be written" : out.failure();
        return false;
    }
    out.file.setWriteBuffer(1u << 20);
    std::vector<unsigned char> a(fromSize), b(toSize);
    for (std::int64_t i = 1; i <= records; ++i) {
        if (in.readRecord(a.data()) != fromSize) {
            ClearIOResult();
            in.close();
            failure = "trace " + std::to_string(i) + " of " + dataFile + " cannot be read";
            return false;
        }
        TraceHeader h{};
        DecodeTraceHeader(a.data(), from, h);
        if (change) change(i, h);
        std::fill(b.begin(), b.end(), 0);
        EncodeTraceHeader(h, to, b.data());
        std::memcpy(b.data() + toHeader, a.data() + fromHeader, fromSize - fromHeader);
        if (!out.file.writeRecord(b.data())) {
            failure = WriteFailureText(out.workName(), IOResult());
            ClearIOResult();
            in.close();
            return false;
        }
    }
    in.close();
    ClearIOResult();
    if (!out.finish() || !out.commit()) {
        ClearIOResult();
        failure = out.failure().empty() ? WriteFailureText(dataFile, 0) : out.failure();
        return false;
    }
    return true;
}

PrecisePositions::PrecisePositions(bool wanted)
{
    format_ = SampleFormat;
    if (!wanted || !precisePositionsOldLayout(format_) || NumberOfTraces <= 0) return;
    const std::vector<WrittenTracePosition>& given = ImportWrittenPositions;
    // A flipped output holds its traces in the other order.
    const bool restore = !ImportFileFlipped && given.size() == static_cast<std::size_t>(NumberOfTraces);
    before_.clear();
    const auto widen = [&](std::int64_t i, TraceHeader& h) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (restore && k < given.size()) restoreWrittenPosition(h, given[k]);
        Coordinates c{};
        for (int f = 0; f < PreciseCoordinateCount; ++f) c.v[f] = preciseCoordinate(h, f);
        before_.push_back(c);
    };
    std::string failure;
    if (!RewriteTraceLayout(ImportDataFilePath, format_, format_ + 2, widen, failure)) {
        // The steps then run over the singles, as the output keeps them.
        before_.clear();
        return;
    }
    SampleFormat = format_ + 2;
    held_ = true;
    if (!preciseWriteOutputHeader()) finish();
}

PrecisePositions::~PrecisePositions() { finish(); }

bool PrecisePositions::finish(SinglePositionRounding* rounding)
{
    if (!held_) return true;
    held_ = false;
    // Only what the steps wrote is counted: the reader's own coordinates the conversion said.
    const auto narrow = [&](std::int64_t i, TraceHeader& h) {
        if (!rounding) return;
        TraceHeader written{};
        const auto k = static_cast<std::size_t>(i - 1);
        for (int f = 0; f < PreciseCoordinateCount; ++f) {
            const double now = preciseCoordinate(h, f);
            const bool same = k < before_.size() && before_[k].v[f] == now;
            setPreciseCoordinate(written, f, same ? 0.0 : now);
        }
        rounding->check(i, written, format_);
    };
    std::string failure;
    const bool changed = RewriteTraceLayout(ImportDataFilePath, SampleFormat, format_, narrow, failure);
    before_.clear();
    if (!changed) {
        // The output stays in the layout its header names.
        preciseWriteOutputHeader();
        AddImportHeaderNote("", "the output is kept in the format \"" +
                                    std::string(format_ == 0 ? "new 16 bit integer" : "new 32 bit floating point") +
                                    "\": it could not be written in the format chosen - " + failure);
        return false;
    }
    SampleFormat = format_;
    return preciseWriteOutputHeader();
}
