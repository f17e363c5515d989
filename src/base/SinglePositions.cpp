#include "base/SinglePositions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

std::string exact(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

} // namespace

int RoundedCoordinates(const TraceHeader& h, double planarLimit, RoundedCoordinate (&out)[9])
{
    constexpr double height = PositionRoundingLimit;
    // Copies of the packed header's fields: a reference to one would be misaligned.
    const struct {
        const char* name;
        double value, limit;
    } fields[] = {{"shot x", double{h.ShotX}, planarLimit},         {"shot y", double{h.ShotY}, planarLimit},
                  {"shot z", double{h.ShotZ}, height},              {"receiver x", double{h.ReceiverX}, planarLimit},
                  {"receiver y", double{h.ReceiverY}, planarLimit}, {"receiver z", double{h.ReceiverZ}, height},
                  {"CMP x", double{h.CMPX}, planarLimit},           {"CMP y", double{h.CMPY}, planarLimit},
                  {"distance", double{h.Distance}, height}};
    int count = 0;
    for (int k = 0; k < static_cast<int>(std::size(fields)); ++k) {
        const auto& f = fields[k];
        const double stored = static_cast<double>(static_cast<float>(f.value));
        const double change = std::fabs(stored - f.value);
        if (!std::isfinite(f.value) || !(change >= f.limit)) continue;
        out[count++] = {k, f.name, f.value, stored, change};
    }
    return count;
}

void SinglePositionRounding::check(std::int64_t trace, const TraceHeader& h, int format)
{
    if ((format != 0 && format != 1) || trace < 1) return;
    RoundedCoordinate rounded[9];
    const int count = RoundedCoordinates(h, PositionRoundingLimit, rounded);
    for (int k = 0; k < count; ++k) {
        const RoundedCoordinate& r = rounded[k];
        const auto at = static_cast<std::size_t>(trace - 1);
        if (moved_.size() <= at) moved_.resize(at + 1, 0);
        const auto bit = static_cast<std::uint16_t>(1u << r.field);
        if ((moved_[at] & bit) == 0) ++count_;
        moved_[at] = static_cast<std::uint16_t>(moved_[at] | bit);
        if (first_.empty())
            first_ = "trace " + std::to_string(trace) + ": " + r.name + " " + exact(r.value) + " stored as " +
                     exact(r.stored);
        largest_ = std::max(largest_, r.change);
    }
}

std::string SinglePositionRounding::text(const std::string& output) const
{
    if (count_ == 0) return {};
    char change[40];
    std::snprintf(change, sizeof change, "%.6g", largest_);
    return std::to_string(count_) + " trace-header coordinates rounded by 0.001 or more to the single floats of the " +
           output + " output, by up to " + change + " (" + first_ + ")";
}
