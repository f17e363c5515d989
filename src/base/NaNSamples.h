#pragma once
// The samples that were no number and WriteTraceRecord wrote as 0 into 16-bit records, over the
// whole run of the program and every thread, as ClippedSixteenBitSamples counts the clipped
// ones (an infinity is clipped to +-32760 and counted there); a step reports the ones of its
// own output.

#include <atomic>
#include <cstdint>

inline std::atomic<std::int64_t> NaNSixteenBitSamples{0};
// The samples that were no number and WriteTraceRecord wrote as 0 into float records (counted in
// LimitedFloatSamples too), the same way: an output they made 0 throughout says so.
inline std::atomic<std::int64_t> NaNFloatSamples{0};
