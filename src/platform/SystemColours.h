#pragma once
// Colours as the program stores them, and the system colours of the desktop.

#include <cstdint>

// A colour as the program stores it: red + 256 green + 65536 blue; a value with the top bit
// set names a system colour (index in the low byte).
using ColorValue = std::uint32_t;

// The colour's red, green and blue with system colours resolved.
ColorValue ColorToRGB(ColorValue color);
