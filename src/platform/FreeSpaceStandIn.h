#pragma once
// Tests stand in a nearly full disk with this: when 0 or more, FreeDiskSpace (platform/Paths.h)
// reports it for every path.

#include <cstdint>

inline std::int64_t FreeDiskSpaceStandIn = -1;
