#include "base/SinglePositions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

std::string exact(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

} // namespace

void SinglePositionRounding::check(std::int64_t trace, const TraceHeader& h, int format)
{
    if ((format != 0 && format != 1) || trace < 1) return;
    // Copies of the packed header's fields: a reference to one would be misaligned.
    const std::pair<const char*, double> fields[] = {
        {"shot x", double{h.ShotX}},         {"shot y", double{h.ShotY}},
        {"shot z", double{h.ShotZ}},         {"receiver x", double{h.ReceiverX}},
        {"receiver y", double{h.ReceiverY}}, {"receiver z", double{h.ReceiverZ}},
        {"CMP x", double{h.CMPX}},           {"CMP y", double{h.CMPY}},
        {"distance", double{h.Distance}}};
    for (std::size_t k = 0; k < std::size(fields); ++k) {
        const auto& [name, value] = fields[k];
        const double stored = static_cast<double>(static_cast<float>(value));
        const double change = std::fabs(stored - value);
        if (!std::isfinite(value) || !(change >= PositionRoundingLimit)) continue;
        const auto at = static_cast<std::size_t>(trace - 1);
        if (moved_.size() <= at) moved_.resize(at + 1, 0);
        const auto bit = static_cast<std::uint16_t>(1u << k);
        if ((moved_[at] & bit) == 0) ++count_;
        moved_[at] = static_cast<std::uint16_t>(moved_[at] | bit);
        if (first_.empty())
            first_ = "trace " + std::to_string(trace) + ": " + name + " " + exact(value) + " stored as " + exact(stored);
        largest_ = std::max(largest_, change);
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
