#pragma once
// Figures of the running system that the program shows or plans with: physical memory (for
// the question before whole-profile arrays and the about box) and the display's capabilities.

#include <cstdint>

// Total physical memory in bytes; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();
// Physical memory not in use, in bytes; 0 when the system does not tell.
std::uint64_t AvailablePhysicalMemoryBytes();

// The capabilities of the primary display.
struct DisplayFigures {
    int Planes = 1;
    int BitsPerPixel = 0;
    int Width = 0;
    int Height = 0;
    // Colours of the device palette: 2^bits for up to 8 bits per pixel, else -1 (no palette).
    int ColourCount = -1;
};
// All zero but Planes and ColourCount when no display is there (no GUI application, no screen).
DisplayFigures ReadDisplayFigures();

#include <string>

// The object name of the application's main form (the first main window created, "DataShow"
// for this program's); empty while there is none.
std::string ApplicationMainFormName();
// Set by the main window when it is created (and cleared when it is freed).
void SetApplicationMainFormName(const std::string& name);
