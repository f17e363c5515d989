/*
 * Gathers the extent of the receiver positions while trace headers are passed in one by one, and
 * turns it into the start, end and increment of the file header. The order is construct, add for
 * the traces, ask refusal, and call apply only when refusal gives an empty text, because apply
 * itself checks nothing and writes straight into the shared header variables. The free functions
 * hold the same increment rule and message for commands that compute their own extent.
 */
#include "headers/FileHeaderLine.h"

#include "base/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The header's single-precision fields: a value beyond their range is held at its limit.
float single(double v)
{
    constexpr double most = std::numeric_limits<float>::max();
    // std::clamp needs comparable values, so a NaN is passed on before it.
    if (std::isnan(v)) return static_cast<float>(v);
    return static_cast<float>(std::clamp(v, -most, most));
}

} // namespace

FileHeaderLineFromTraces::FileHeaderLineFromTraces(std::int64_t traceCount)
    : count_(traceCount), borehole_(DataType == 5 || DataType == 6)
{
}

void FileHeaderLineFromTraces::add(const TraceHeader& h)
{
    const double r = borehole_ ? h.ReceiverY : h.ReceiverX;
    // The first trace sets both limits, so no artificial start value such as 0 can widen the
    // range. A NaN there stays in both limits and makes the increment unwritable; a NaN in a later
    // trace is passed over by min and max.
    if (traces_++ == 0) {
        lo_ = hi_ = r;
        otherReceiver_ = borehole_ ? h.ReceiverX : h.ReceiverY;
        shotX_ = h.ShotX;
        shotY_ = h.ShotY;
    } else {
        lo_ = std::min(lo_, r);
        hi_ = std::max(hi_, r);
    }
}

// The divisor comes from the count given to the constructor, not from the number of traces added.
// Positions 0 to 10 with a count of 11 give 1.0; a count of 1 or less gives 0, which refusal turns
// down.
double FileHeaderLineFromTraces::increment() const { return count_ > 1 ? (hi_ - lo_) / double(count_ - 1) : 0.0; }

std::string FileHeaderLineFromTraces::refusal(const std::string& command, const std::string& fileName) const
{
    return FileHeaderUpdateRefusal(command, fileName, traces_, lo_, hi_, borehole_, increment());
}

void FileHeaderLineFromTraces::apply() const
{
    if (borehole_) {
        YStart = lo_, YEnd = hi_, XStart = otherReceiver_;
    } else {
        XStart = lo_, XEnd = hi_, YStart = otherReceiver_;
    }
    // For these headers ZStart and ZEnd carry the shot's x and y, not a depth range. The same two
    // values go into ShotPosition and ShotOffset in single precision.
    ZStart = shotX_, ZEnd = shotY_;
    ShotPosition = single(shotX_);
    ShotOffset = single(shotY_);
    TraceIncrement = count_ > 1 ? single(increment()) : 0.0f;
}

bool TraceIncrementWritable(double increment)
{
    // A tiny positive double such as 1e-50 becomes 0 as a float, hence the second comparison. A
    // NaN already fails the first one.
    return increment > 0.0 && std::isfinite(increment) && static_cast<float>(increment) > 0.0f;
}

std::string HeaderUpdateRefusalText(const std::string& command, const std::string& fileName, const std::string& why)
{
    return command + " refused - " + fileName + ": " + why + " - the header file is left as it was";
}

std::string FileHeaderUpdateRefusal(const std::string& command, const std::string& fileName, std::int64_t tracesRead,
                                    double lo, double hi, bool borehole, double increment)
{
    const auto refused = [&](const std::string& why) { return HeaderUpdateRefusalText(command, fileName, why); };
    // The order of the tests picks the message: no traces first, then a usable increment, then a
    // single trace, and last the case of positions that give no usable increment.
    if (tracesRead < 1) return refused("no trace could be read, so there are no positions");
    if (TraceIncrementWritable(increment)) return {};
    if (tracesRead < 2 || NumberOfTraces < 2) return refused("one trace gives no trace increment (it would be 0)");
    const std::string coordinate = borehole ? "receiver y" : "receiver x";
    return refused("the " + coordinate + " of all " + std::to_string(tracesRead) + " traces is " + ShortNumberText(lo) +
                   (hi != lo ? " to " + ShortNumberText(hi) : std::string()) + ", the coordinate this data type (data type " +
                   std::to_string(DataType) +
                   ") reads, so the trace increment would be 0 - choose the data type whose coordinate holds the positions");
}
