#pragma once
// Cores: borehole or core logs given as stacks of layers, read from a core file into the
// program-wide CoreTable and drawn as coloured bars over a profile of the analysis display,
// by depth or, in the time domain, by the two-way time down to each layer's bottom.
//
// A core file is text, read line by line in upper case: a line beginning with "CORE" starts a
// core and names it; the next line holds X and optionally Y and Z; every further line up to
// the next "CORE" line is one layer, top to bottom: Code, Thickness, Quality, a fourth value
// and IntervalVelocity (missing numbers leave their fields as they are).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class QImage;

inline constexpr int CoreCapacity = 500;
inline constexpr int CoreLayerCapacity = 100;

#pragma pack(push, 1)
struct CoreRecord {
    std::uint8_t NameLength;       // string[20]
    char Name[20];
    double X;
    double Y;
    double Z;                      // elevation of the core top
    std::int32_t LayerCount;
    std::int32_t TraceNumber;      // nearest trace (AssignCoresToNearestTraces)
    std::int16_t Code[CoreLayerCapacity];
    std::int16_t Quality[CoreLayerCapacity];
    float Thickness[CoreLayerCapacity];
    float AverageVelocity[CoreLayerCapacity]; // the file's fourth value; replaced when drawn
    float IntervalVelocity[CoreLayerCapacity];
    float BottomTime[CoreLayerCapacity];
};
#pragma pack(pop)
static_assert(sizeof(CoreRecord) == 2053);
static_assert(offsetof(CoreRecord, X) == 21);
static_assert(offsetof(CoreRecord, Y) == 29);
static_assert(offsetof(CoreRecord, Z) == 37);
static_assert(offsetof(CoreRecord, LayerCount) == 45);
static_assert(offsetof(CoreRecord, TraceNumber) == 49);
static_assert(offsetof(CoreRecord, Code) == 53);
static_assert(offsetof(CoreRecord, Quality) == 253);
static_assert(offsetof(CoreRecord, Thickness) == 453);
static_assert(offsetof(CoreRecord, AverageVelocity) == 853);
static_assert(offsetof(CoreRecord, IntervalVelocity) == 1253);
static_assert(offsetof(CoreRecord, BottomTime) == 1653);

// Cores 1..500 at index 0..499.
using TCoreTable = std::array<CoreRecord, CoreCapacity>;
inline TCoreTable CoreTable{};

// The core's name as read (at most 20 characters).
std::string CoreName(const CoreRecord& core);

// Every core without name, coordinates, counts and layers.
void ClearCoreTable();

// Clears the table and reads the core file; with the global setting "use xy-traceh.coord."
// and a data file given, each core then takes the number of its nearest trace. Reported: a
// file that cannot be opened, a layer line before the first "CORE" line (reading stops,
// the cores read so far stay) and a core after the 500th (reading stops). Blank lines are
// passed over.
void ReadCoreFile(const std::string& fileName, const std::string& dataFileName);

// For every core, TraceNumber := the trace of the data file (described by the current header
// state) whose receiver x and y lie nearest to the core's X and Y; the first wins ties. A file
// that cannot be opened changes nothing.
void AssignCoresToNearestTraces(const std::string& dataFileName);

// Draws every core with layers as bars with slot `slot`'s range and scales, into the
// secondary image for slot 2 and the primary image otherwise; nothing when a scale is not
// above 0 or the display is rotated. topOffset is the pixel row of the slot's range start.
// With select, selectedCore and selectedLayer become 0 and then the core and layer whose bar
// holds (mouseX, mouseY); the selected bar is hatched. Every drawn layer's AverageVelocity
// and BottomTime are stored, and a zero IntervalVelocity takes OverlayVelocity.
void DrawCores(QImage& primaryImage, QImage& secondaryImage, bool timeDomain, int& selectedCore, int& selectedLayer,
               bool select, int topOffset, int mouseX, int mouseY, int slot);

// Start values of the table (tests).
void resetCoresState();
