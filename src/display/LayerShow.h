#pragma once
// The layer show: an interpretation model kept apart from the radar data. A layer-show file
// (".LAY") holds, for a sequence of positions along a profile, the two-way time and the depth
// of up to 100 layer boundaries; its code file (same name ending in "COD") names the code of
// each layer over position ranges. The main window can show a layer show instead of a
// profile: boundaries drawn by depth in the colour, thickness and dash of their layer number
// (GlobalSettings.h), optional fills above each boundary, distance and depth axes, a legend
// of the layer codes and the trace markers of a profile along the top.
//
// Both files are little-endian records read as packed structures; the program never writes
// them. Texts are the program's 8-bit strings.

#include "state/PlotSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class QImage;

#pragma pack(push, 1)
// The 155-byte header of a layer-show file.
struct LayerShowHeader {
    std::uint8_t Unread0[4];
    std::uint16_t NewRecords;       // 0: old records of 168 bytes, otherwise records of 2808 bytes
    std::uint8_t Unread6[4];
    float RecordIncrement;          // nominal spacing of the records along the profile
    float XOffset;                  // added to every record's X
    std::uint8_t Unread18[32];
    std::uint8_t DistanceUnitLength; // string[20]: the model's distance dimension
    char DistanceUnit[20];
    std::uint8_t Unread71[84];
};

// One boundary of a record: 0 in Time and Depth means no boundary there.
struct LayerPoint {
    float Time;
    float Depth;                    // the value drawn
    std::uint8_t Unread8[8];
    std::uint8_t Unread16[12];      // zero in converted records
};

inline constexpr int LayerShowLayers = 100;
inline constexpr int OldLayerShowLayers = 10;

// One record: position and the boundaries of layers 1..100 (Points[n - 1]).
struct LayerShowRecord {
    float X;                        // position relative to the header's XOffset
    std::uint8_t Unread4[4];
    LayerPoint Points[LayerShowLayers];
};

// The record of old files: ten 16-byte points.
struct OldLayerPoint {
    float Time;
    float Depth;
    std::uint8_t Unread8[8];
};
struct OldLayerShowRecord {
    float X;
    std::uint8_t Unread4[4];
    OldLayerPoint Points[OldLayerShowLayers];
};

// One code of a layer over a position range; an empty Name is an empty entry.
struct LayerCodeEntry {
    std::uint8_t NameLength;        // string[40]
    char Name[40];
    std::uint8_t Unread41;
    float XMin;
    float XMax;
};
#pragma pack(pop)

static_assert(sizeof(LayerShowHeader) == 155);
static_assert(offsetof(LayerShowHeader, NewRecords) == 4);
static_assert(offsetof(LayerShowHeader, RecordIncrement) == 10);
static_assert(offsetof(LayerShowHeader, XOffset) == 14);
static_assert(offsetof(LayerShowHeader, DistanceUnitLength) == 50);
static_assert(offsetof(LayerShowHeader, Unread71) == 71);
static_assert(sizeof(LayerPoint) == 28);
static_assert(offsetof(LayerPoint, Depth) == 4);
static_assert(sizeof(LayerShowRecord) == 2808);
static_assert(offsetof(LayerShowRecord, Points) == 8);
static_assert(sizeof(OldLayerPoint) == 16);
static_assert(sizeof(OldLayerShowRecord) == 168);
static_assert(offsetof(OldLayerShowRecord, Points) == 8);
static_assert(sizeof(LayerCodeEntry) == 50);
static_assert(offsetof(LayerCodeEntry, Unread41) == 41);
static_assert(offsetof(LayerCodeEntry, XMin) == 42);
static_assert(offsetof(LayerCodeEntry, XMax) == 46);

inline constexpr int LayerCodeBlocks = 10;
// Ten blocks of 100 entries: entry n of block b at byte 5000 (b - 1) + 50 (n - 1) of a code
// file (Blocks[b - 1][n - 1]).
struct LayerCodeTable {
    std::array<std::array<LayerCodeEntry, LayerShowLayers>, LayerCodeBlocks> Blocks;
};
static_assert(sizeof(LayerCodeTable) == 50000);
// An old code file: exactly 5000 bytes, ten blocks of ten entries.
struct OldLayerCodeTable {
    std::array<std::array<LayerCodeEntry, OldLayerShowLayers>, LayerCodeBlocks> Blocks;
};
static_assert(sizeof(OldLayerCodeTable) == 5000);

inline constexpr int LayerShowHeaderSize = 155;

// ---- Program-wide state ----

// The header of the layer-show file last read.
inline LayerShowHeader CurrentLayerShowHeader{};
// The codes of the layer show, filled from its code file by every drawing.
inline LayerCodeTable LayerCodes{};
// Legend entries per column; below 1 it becomes 3 at a drawing.
inline int LegendRows = 0;
// Top margin of the layer-show area in pixels, set by every drawing.
inline int LayerShowTopMargin = 0;
// Double-precision copies of the slots' plot ranges.
inline SlotArray<double> SlotXMinD{};
inline SlotArray<double> SlotXMaxD{};
inline SlotArray<double> SlotYMinD{};
inline SlotArray<double> SlotYMaxD{};

// Start values of everything above (tests).
void resetLayerShowState();

// ---- Records ----

// Zero the boundary n (1-based) of a work record: the first 16 bytes of a 28-byte point, or
// the 16-byte point of an old record (only n <= 10).
void ClearLayerPoint(LayerShowRecord& record, int n);
void ClearOldLayerPoint(OldLayerShowRecord& record, int n);
// The old record as a new one: X and the 4 bytes after it, old point n into the first 16
// bytes of point n; points 11..100 zero.
void ConvertOldLayerRecord(const OldLayerShowRecord& old, LayerShowRecord& record);
// Every entry made empty (no name, XMin 1e10, XMax -1e10: no position matches), then the
// old entries (b, 1..10) copied into entries (b, 1..10).
void ConvertOldLayerCodeTable(const OldLayerCodeTable& old, LayerCodeTable& codes);
// Every entry of the table empty, as in ConvertOldLayerCodeTable.
void ClearLayerCodeTable(LayerCodeTable& codes);

// The code-file name of a layer-show file: its last three characters replaced by "COD".
std::string LayerCodeFileName(const std::string& layerShowFile);

// Reads a code file into codes: one of exactly 5000 bytes is an old one and converted; any
// other is read up to 50000 bytes, the table being made empty first so that entries beyond a
// short file's end match nothing. False when the file cannot be opened (codes unchanged).
bool ReadLayerCodeFile(const std::string& fileName, LayerCodeTable& codes);

// The name of the first block b = 1..10 whose entry of `layer` has a name and a range
// XMin <= x <= XMax holding x (at most 40 characters); name is left unchanged when none does.
void LayerCodeAt(int layer, std::string& name, const LayerCodeTable& codes, float x);

// The range of a layer show: XMin..XMax of XOffset + X over all records, YMin..YMax of every
// Depth of every record (absent points, 0, included), then YMax widened by 10 % of the depth
// range. The header goes to CurrentLayerShowHeader, its distance unit into DistanceDimension
// with the distance-axis title made anew. A file that cannot be opened leaves all four 0;
// nothing is reported.
void ReadLayerModelFile(const std::string& fileName, float& xMin, float& xMax, float& yMin, float& yMax);

// ---- Drawing ----

// Where legend entry k (0-based) is written: position 0 above the plot area, 1 at its upper
// left, 2 at the lower left of the image; columns of `rows` entries, cw pixels apart, rows th
// pixels apart. Any other position keeps `previous`.
struct LegendPoint {
    int X = 0;
    int Y = 0;
};
LegendPoint LegendEntryPosition(int legendPosition, int k, int rows, int cw, int th, int imageHeight,
                                LegendPoint previous);

// Draws the layer show `fileName` over the whole image: white background, the boundaries of
// every record within the x range of sourceSlot (SlotXMin, SlotXMax, SlotXPerPixel, the y
// range from SlotYMin, SlotYMax and the plot margins set by the caller), the fills with
// fillLayers, the axes with ShowAxis, the legend of the layer codes at legendPosition and,
// with ShowHeaderMarkers, the trace markers of sourceSlot's data file. targetSlot receives
// the drawn range and scales. Failed is set on every error after the velocity check; every
// error is reported in a message.
void DrawLayerShow(const std::string& fileName, QImage& image, int sourceSlot, int targetSlot, LayerCodeTable& codes,
                   int legendPosition, bool fillLayers, bool& failed);

// Draws the boundaries of the layer show `fileName` over a time section of file slot `slot`
// (its picture already drawn): each boundary depth d at the two-way time 2 d / velocity, in
// its layer's colour, thickness and dash, joined from record to record. Distances and times
// map to pixels from the plot margins with the slot's view start (xStart, timeStart) and its
// per-pixel scales; only the plot area is drawn on. A velocity not above 0 draws nothing; a
// file that cannot be opened is reported.
void DrawLayerShowOverSection(const std::string& fileName, QImage& image, int slot, double xStart, double timeStart,
                              float velocity);

// The fill of the plot area (pixel columns left + 1 .. left + w, rows top + 1 .. top + h):
// each run of white pixels above a boundary takes the boundary's colour, the boundary
// pixels become black, the area below the deepest boundary stays white.
void FillLayerRuns(QImage& image, int left, int top, int w, int h);
