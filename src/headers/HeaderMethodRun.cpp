#include "headers/HeaderMethodRun.h"

#include "base/SinglePositions.h"
#include "base/TraceRecords.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/HeaderEditMethods.h"
#include "headers/OffsetCorrection.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cstring>

TraceSource::TraceSource(WorkFileRewrite& rewrite, std::int64_t traces) : rewrite_(rewrite), traces_(traces) {}

void TraceSource::setBlock(std::int64_t first, std::int64_t count, const unsigned char* block)
{
    blockFirst_ = first;
    blockCount_ = count;
    block_ = block;
}

bool TraceSource::header(std::int64_t i, TraceHeader& h)
{
    if (i < 1 || i > traces_) return false;
    const std::int64_t index = i - 1;
    if (block_ && index >= blockFirst_ && index < blockFirst_ + blockCount_) {
        DecodeTraceHeader(block_ + (index - blockFirst_) * static_cast<std::int64_t>(rewrite_.recordSize()),
                          rewrite_.format(), h);
        return true;
    }
    return rewrite_.read(index, record_, h);
}

void SetMidpointCMP(TraceHeader& h)
{
    h.CMPX = (h.ShotX - h.ReceiverX) * 0.5 + h.ReceiverX;
    h.CMPY = (h.ShotY - h.ReceiverY) * 0.5 + h.ReceiverY;
}

bool TracesCarryPositions(TraceSource& source, bool withShots, bool withZ)
{
    TraceHeader h;
    for (std::int64_t i = 1; i <= source.count() && source.header(i, h); ++i) {
        if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || (withZ && h.ReceiverZ != 0.0)) return true;
        if (withShots && (h.ShotX != 0.0 || h.ShotY != 0.0)) return true;
    }
    return false;
}

void ReportNoPositions(const std::string& fileName, const std::string& notDone)
{
    ShowErrorOK(fileName + ": no trace carries a position - " + notDone + ", the trace headers are left as they were");
}

std::unique_ptr<HeaderMethod> MakeHeaderMethod(const std::string& name, const std::string& FileName, float Param1,
                                               float Param2, float Param3, float Param4)
{
    if (auto m = MakeHeaderEditMethod(name, FileName, Param1, Param2, Param3)) return m;
    if (auto m = MakeOffsetCorrectionMethod(name, Param1, Param2, Param3, Param4)) return m;
    return MakeCoordinateConversionMethod(name, FileName);
}

void RunHeaderMethod(WorkFileRewrite& rewrite, std::int64_t traces, HeaderMethod& method, bool& Failed)
{
    TraceSource source(rewrite, traces);
    if (!method.prepare(source)) {
        Failed = true;
        return;
    }
    const auto recordSize = static_cast<std::int64_t>(rewrite.recordSize());
    const std::int64_t perBlock = rewrite.blockRecords();
    // The records as read (what the methods see of other traces) and as changed.
    ByteBlock in(static_cast<std::size_t>(perBlock * recordSize));
    ByteBlock out(in.size());
    rewrite.writeDirectly();
    TraceHeader& h = CurrentTraceHeader;
    std::int64_t done = 0;
    for (std::int64_t first = 0; first < traces; first += perBlock) {
        const std::int64_t wanted = std::min(perBlock, traces - first);
        const std::int64_t count = rewrite.readRecords(first, wanted, in.data());
        std::memcpy(out.data(), in.data(), static_cast<std::size_t>(count * recordSize));
        source.setBlock(first, count, in.data());
        for (std::int64_t r = 0; r < count; ++r) {
            unsigned char* record = out.data() + r * recordSize;
            DecodeTraceHeader(record, rewrite.format(), h);
            if (!method.apply(first + r + 1, h, source)) {
                Failed = true;
                return;
            }
            WatchSinglePositions(first + r + 1, h, rewrite.format());
            EncodeTraceHeader(h, rewrite.format(), record);
        }
        if (!rewrite.writeRecords(out.data(), count)) {
            Failed = true;
            return;
        }
        done = first + count;
        // A record that cannot be read ends the changes; it and the rest are copied as they are.
        if (count != wanted) break;
    }
    if (!rewrite.finish(done)) Failed = true;
}
