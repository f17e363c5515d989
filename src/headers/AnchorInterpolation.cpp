// Positions, distances and acquisition times interpolated between anchor traces. The anchors
// are found in one pass over the trace headers; a second pass writes every trace on the
// straight line through the two anchors around it (or the nearest two at either end).

#include "headers/TraceHeaderUpdates.h"

#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/HeaderMethodRun.h"
#include "headers/WorkFileRewrite.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double Tiny = 1e-10;

// The anchor test applied to each trace in file order.
class AnchorTest {
public:
    AnchorTest(bool fromPass, bool zeroData, bool equalData, int mode)
        : fromPass_(fromPass), zeroData_(zeroData), equalData_(equalData), mode_(mode)
    {
    }

    bool operator()(const TraceHeader& h)
    {
        if (!fromPass_ && !zeroData_ && !equalData_) return h.Marker == 10;
        if (fromPass_) return h.TraceNumber == 1;
        if (zeroData_) {
            const double time = h.TimeCollect;
            if (mode_ == 10 && std::fabs(time) <= Tiny) return false;
            for (double v : {double(h.Distance), double(h.ShotX), double(h.ShotY), double(h.ReceiverX),
                             double(h.ReceiverY), double(h.ShotZ), double(h.ReceiverZ)})
                if (std::fabs(v) > Tiny) return true;
            return std::fabs(time) > Tiny && !IgnoreTimeCollectChecked;
        }
        bool anchor = true;
        if (!first_) {
            if (mode_ == 0 || mode_ == 11)
                anchor = !(std::fabs(h.ShotX - lastShotX_) <= Tiny && std::fabs(h.ReceiverX - lastReceiverX_) <= Tiny);
            else if (mode_ == 1)
                anchor = !(std::fabs(h.ShotY - lastShotY_) <= Tiny && std::fabs(h.ReceiverY - lastReceiverY_) <= Tiny);
        }
        first_ = false;
        if (anchor) {
            lastShotX_ = h.ShotX, lastShotY_ = h.ShotY;
            lastReceiverX_ = h.ReceiverX, lastReceiverY_ = h.ReceiverY;
        }
        return anchor;
    }

private:
    bool fromPass_, zeroData_, equalData_;
    int mode_;
    bool first_ = true;
    double lastShotX_ = 0, lastShotY_ = 0, lastReceiverX_ = 0, lastReceiverY_ = 0;
};

// The values an anchor lends to the traces around it.
struct AnchorValues {
    double distance = 0, shotX = 0, shotY = 0, shotZ = 0, receiverX = 0, receiverY = 0, receiverZ = 0, cmpX = 0,
           cmpY = 0, time = 0;

    static AnchorValues of(const TraceHeader& h)
    {
        return {h.Distance, h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ, h.CMPX, h.CMPY,
                h.TimeCollect};
    }
};

} // namespace

void InterpolateTraceHeaders(const std::string& FileName, bool AnchorFromPass, bool ZeroDataTest, bool EqualDataTest,
                             bool& Failed, int InterpolationMode)
{
    WorkFileRewrite rewrite;
    Failed = !rewrite.beginLoaded(FileName);
    if (Failed) return;
    const bool flag = AnchorFromPass || ZeroDataTest || EqualDataTest;
    const int mode = InterpolationMode;
    const std::int64_t traces = rewrite.traces();
    const auto recordSize = static_cast<std::int64_t>(rewrite.recordSize());
    const std::int64_t perBlock = rewrite.blockRecords();
    ByteBlock block(static_cast<std::size_t>(perBlock * recordSize));
    TraceHeader h{};

    // The anchors, by trace index (1-based).
    std::vector<std::int64_t> anchors;
    AnchorTest isAnchor(AnchorFromPass, ZeroDataTest, EqualDataTest, mode);
    // The equal-data test's positions, judged below.
    const bool equalData = EqualDataTest && !AnchorFromPass && !ZeroDataTest && mode != 10;
    TrackPoints points(true, false);
    OriginDropouts dropouts;
    for (std::int64_t first = 0; first < traces; first += perBlock) {
        const std::int64_t count = rewrite.readRecords(first, std::min(perBlock, traces - first), block.data());
        for (std::int64_t r = 0; r < count; ++r) {
            DecodeTraceHeader(block.data() + r * recordSize, rewrite.format(), h);
            if (isAnchor(h)) anchors.push_back(first + r + 1);
            if (equalData) {
                points.add(h);
                dropouts.add(first + r + 1, h);
            }
        }
        if (count < std::min(perBlock, traces - first)) break;
    }
    // The equal-data test takes the first trace as an anchor, and every trace whose positions
    // differ from the last anchor's. Over traces without positions (or all at one point) the
    // first trace is the only anchor, and its values (its distance, 0) would go over every
    // trace's recorded distance: refused. Traces at 0/0 among positions far from it would be
    // anchors at the origin, and the traces around them would be placed on the way there:
    // refused, naming them. Where only the tested coordinate never changes (the y of a line
    // along x) there is nothing to spread, and the traces keep what they hold.
    const std::string notDone = "not interpolated";
    if (equalData && !points.alongTrack()) {
        ReportNoPositions(FileName, notDone, points.where());
        Failed = true;
        return;
    }
    if (const std::vector<std::int64_t> origin = equalData ? dropouts.traces() : std::vector<std::int64_t>{};
        !origin.empty()) {
        ReportOriginDropouts(FileName, origin, notDone);
        Failed = true;
        return;
    }
    if (equalData && anchors.size() == 1 && traces > 1) return;
    if (anchors.empty()) {
        ShowNotice("no anchor traces found - trace headers of " + FileName + " not interpolated");
        return;
    }
    // A first anchor on the last trace leaves the file as it is.
    if (anchors.front() >= traces) return;
    if (anchors.size() >= 2 && mode != 10)
        LastAnchorExtrapolation = {anchors.front() - 1, anchors.front(), traces - anchors.back(), anchors.back()};

    std::vector<unsigned char> record;
    auto anchorValues = [&](std::int64_t index) {
        TraceHeader a{};
        rewrite.read(index - 1, record, a);
        return AnchorValues::of(a);
    };
    std::size_t next = 0; // the anchor after b
    std::int64_t a = anchors[next++];
    AnchorValues A = anchorValues(a);
    std::int64_t b = a;
    AnchorValues B = A;
    if (next < anchors.size()) {
        b = anchors[next++];
        B = anchorValues(b);
    }
    const bool xGroup = !EqualDataTest || mode == 0 || mode == 11;
    const bool yGroup = !EqualDataTest || mode == 1;

    const bool done = rewrite.changeHeaders(traces, h, [&](std::int64_t i, TraceHeader& h) {
        if (i > b && next < anchors.size()) {
            A = B, a = b;
            b = anchors[next++];
            B = anchorValues(b);
        }
        const double f = b - a > 0 ? 1.0 / static_cast<double>(b - a) : 0.0;
        const double k = static_cast<double>(i - a) * f;
        auto at = [&](double AnchorValues::*v) { return A.*v + k * (B.*v - A.*v); };
        if (flag) h.TraceNumber = static_cast<std::int32_t>(i);
        if (mode == 10) {
            h.TimeCollect = at(&AnchorValues::time);
        } else {
            h.Distance = at(&AnchorValues::distance);
            if (xGroup) {
                h.ShotX = at(&AnchorValues::shotX);
                h.ReceiverX = at(&AnchorValues::receiverX);
                h.CMPX = at(&AnchorValues::cmpX);
            }
            if (yGroup) {
                h.ShotY = at(&AnchorValues::shotY);
                h.ReceiverY = at(&AnchorValues::receiverY);
                h.CMPY = at(&AnchorValues::cmpY);
            }
            h.ShotZ = at(&AnchorValues::shotZ);
            h.ReceiverZ = at(&AnchorValues::receiverZ);
            if (mode != 11) h.TimeCollect = at(&AnchorValues::time);
        }
    });
    if (!done) Failed = true;
}
