#include "import/OriginDropouts.h"

#include "base/SharedState.h"
#include "headers/HeaderMethodRun.h"
#include "headers/PositionFiles.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

bool dropoutAtOrigin(const ProfilePositions& p, std::size_t i) { return p.receiverX[i] == 0.0 && p.receiverY[i] == 0.0; }

double dropoutFromOrigin(const ProfilePositions& p, std::size_t i) { return std::hypot(p.receiverX[i], p.receiverY[i]); }

// How far from the origin a dropout's neighbours lie at least (OriginDropoutReach of the steps
// between receivers of neighbouring traces not at 0/0; < 0 when there are none). Infinite where
// those receivers all repeat one point: no trace is then a dropout.
double dropoutReach(const ProfilePositions& p)
{
    std::vector<double> steps;
    std::size_t last = p.receiverX.size();
    for (std::size_t i = 0; i < p.receiverX.size(); ++i) {
        if (dropoutAtOrigin(p, i)) continue;
        if (last < p.receiverX.size())
            steps.push_back(std::hypot(p.receiverX[i] - p.receiverX[last], p.receiverY[i] - p.receiverY[last]));
        last = i;
    }
    if (steps.empty()) return -1.0;
    return OriginDropoutReach(std::move(steps));
}

// The receivers' path from the first trace, entry i for trace i + 1.
std::vector<double> dropoutReceiverPath(const ProfilePositions& p)
{
    std::vector<double> path(p.receiverX.size(), 0.0);
    for (std::size_t i = 1; i < path.size(); ++i)
        path[i] = path[i - 1] +
                  std::hypot(p.receiverX[i] - p.receiverX[i - 1], p.receiverY[i] - p.receiverY[i - 1]);
    return path;
}

// Whether every distance is the first one plus the receivers' path up to its trace (as read,
// in single floats where the output keeps them so).
bool dropoutDistancesFollowPath(const ProfilePositions& p)
{
    if (p.distance.size() < 2) return false;
    const std::vector<double> path = dropoutReceiverPath(p);
    if (!(path.back() > 0.0)) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const double expected = p.distance[0] + path[i];
        if (std::fabs(p.distance[i] - expected) > 1e-6 * std::max(1.0, std::fabs(expected)) + 1e-3) return false;
    }
    return true;
}

// Linear in the trace number through the values of traces a and b (0-based) at trace i.
double dropoutOnLine(const std::vector<double>& v, std::size_t a, std::size_t b, std::size_t i)
{
    const double t = (static_cast<double>(i) - static_cast<double>(a)) / (static_cast<double>(b) - static_cast<double>(a));
    return v[a] + t * (v[b] - v[a]);
}

} // namespace

std::vector<OriginDropout> PlaceOriginDropouts(ProfilePositions& p, bool& pathDistances)
{
    pathDistances = false;
    std::vector<OriginDropout> found;
    const std::size_t n = p.receiverX.size();
    const double far = dropoutReach(p);
    // Fewer than two traces off the origin, or none apart from the others: nothing to judge by.
    if (far < 0.0 || std::isinf(far)) return found;
    // The positioned traces, 0-based.
    std::vector<std::size_t> positioned;
    for (std::size_t i = 0; i < n; ++i)
        if (!dropoutAtOrigin(p, i)) positioned.push_back(i);
    for (std::size_t i = 0; i < n;) {
        if (!dropoutAtOrigin(p, i)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < n && dropoutAtOrigin(p, last + 1)) ++last;
        const bool hasBefore = i > 0, hasAfter = last + 1 < n;
        const bool farBefore = !hasBefore || dropoutFromOrigin(p, i - 1) > far;
        const bool farAfter = !hasAfter || dropoutFromOrigin(p, last + 1) > far;
        if (farBefore && farAfter) {
            OriginDropout d;
            d.first = static_cast<std::int64_t>(i) + 1;
            d.last = static_cast<std::int64_t>(last) + 1;
            std::size_t a = 0, b = 0;
            if (hasBefore && hasAfter) {
                a = i - 1;
                b = last + 1;
            } else if (hasAfter) { // at the start: the line of the first two positioned traces
                a = positioned[0];
                b = positioned[1];
                d.between = false;
            } else { // at the end: the line of the last two
                a = positioned[positioned.size() - 2];
                b = positioned.back();
                d.between = false;
            }
            d.before = static_cast<std::int64_t>(d.between ? a : std::min(a, b)) + 1;
            d.after = static_cast<std::int64_t>(d.between ? b : std::max(a, b)) + 1;
            found.push_back(d);
        }
        i = last + 1;
    }
    if (found.empty()) return found;

    pathDistances = dropoutDistancesFollowPath(p);
    for (const OriginDropout& d : found) {
        const auto a = static_cast<std::size_t>(d.before - 1), b = static_cast<std::size_t>(d.after - 1);
        for (auto i = static_cast<std::size_t>(d.first - 1); i <= static_cast<std::size_t>(d.last - 1); ++i) {
            // The shot too, when it stands at 0/0 beside a receiver that does not.
            if (p.shotX[i] == 0.0 && p.shotY[i] == 0.0) {
                p.shotX[i] = dropoutOnLine(p.shotX, a, b, i);
                p.shotY[i] = dropoutOnLine(p.shotY, a, b, i);
            }
            p.receiverX[i] = dropoutOnLine(p.receiverX, a, b, i);
            p.receiverY[i] = dropoutOnLine(p.receiverY, a, b, i);
            if (!pathDistances && p.distance[i] == 0.0) p.distance[i] = dropoutOnLine(p.distance, a, b, i);
        }
    }
    if (pathDistances) {
        const std::vector<double> path = dropoutReceiverPath(p);
        const double first = p.distance[0];
        for (std::size_t i = 0; i < n; ++i) p.distance[i] = first + path[i];
    }
    return found;
}

std::string OriginDropoutText(const OriginDropout& d)
{
    const std::string traces = d.first == d.last ? "trace " + std::to_string(d.first)
                                                 : "traces " + std::to_string(d.first) + "-" + std::to_string(d.last);
    return traces + " at 0/0 among map positions: placed " + (d.between ? "between" : "on the line of") + " traces " +
           std::to_string(d.before) + " and " + std::to_string(d.after);
}

bool PlaceImportOriginDropouts(const std::string& dataFile, const std::string& recording, bool& placed)
{
    placed = false;
    ProfilePositions p;
    if (!ScanTraceHeaders(dataFile, [&p](std::int64_t, const TraceHeader& h) {
            // By value: the fields of the packed record are not aligned for a reference.
            p.receiverX.push_back(double(h.ReceiverX));
            p.receiverY.push_back(double(h.ReceiverY));
            p.shotX.push_back(double(h.ShotX));
            p.shotY.push_back(double(h.ShotY));
            p.distance.push_back(double(h.Distance));
        }))
        return true; // the finishing steps say what they meet
    // The first and last distances as the reader summed them.
    const double spanBefore = p.distance.empty() ? 0.0 : p.distance.back() - p.distance.front();
    bool pathDistances = false;
    const std::vector<OriginDropout> found = PlaceOriginDropouts(p, pathDistances);
    if (found.empty()) return true;
    const bool rewritten = RewriteTraceHeaders(dataFile, [&p](std::int64_t i, TraceHeader& h) {
        const auto k = static_cast<std::size_t>(i - 1);
        if (k >= p.receiverX.size()) return;
        h.ReceiverX = p.receiverX[k];
        h.ReceiverY = p.receiverY[k];
        h.ShotX = p.shotX[k];
        h.ShotY = p.shotY[k];
        h.CMPX = (h.ShotX + h.ReceiverX) * 0.5;
        h.CMPY = (h.ShotY + h.ReceiverY) * 0.5;
        h.Distance = p.distance[k];
    });
    if (!rewritten) return false;
    placed = true;
    // The spacing the reader took from the path with the jump follows the path without it.
    const std::size_t n = p.distance.size();
    if (pathDistances && n >= 2) {
        const double oldSpacing = spanBefore / static_cast<double>(n - 1);
        if (std::fabs(TraceIncrement - oldSpacing) <= 1e-6 * std::max(1.0, std::fabs(oldSpacing)) + 1e-3)
            TraceIncrement = static_cast<float>((p.distance[n - 1] - p.distance[0]) / static_cast<double>(n - 1));
    }
    std::string said;
    const std::size_t shown = 5;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const std::string text = OriginDropoutText(found[k]);
        AddImportHeaderNote("", text);
        if (k < shown) said += (said.empty() ? "" : "; ") + text;
    }
    if (found.size() > shown) said += "; and " + std::to_string(found.size() - shown) + " more runs of traces";
    if (pathDistances) said += " - the distances are summed along the placed positions";
    ShowMessageDialog(MessageKind::Warning, recording + ": " + said, mbOK);
    return true;
}
