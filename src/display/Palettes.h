#pragma once
// The colour palettes of the point (colour) display: a table of up to 50 named palettes of
// 129 colours, six of them built in, kept in the text file "PALETTE.FIL"; the active
// palette's colours are copied into DisplayColourTable, from which the drawing surfaces,
// the colour bar and the plot engine take their colours.
//
// PALETTE.FIL, lines ended by CR LF, one block a palette: the name, the number, then 129
// lines "rrrrggggbbbb" of three integers right-aligned in 4 characters (colours 0..128).

#include "display/DIBSurface.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int MaxPalettes = 50;
inline constexpr int PaletteColourCount = 129; // colours 0..128
inline constexpr int BuiltInPaletteCount = 6;

using PaletteLevels = std::array<std::int16_t, PaletteColourCount>;

struct PaletteRecord {
    std::string name; // at most 20 characters; empty: no palette in this place
    std::int32_t number = 0;
    PaletteLevels red{};
    PaletteLevels green{};
    PaletteLevels blue{};
};

// Places 1..MaxPalettes (element 0 is not used).
inline std::array<PaletteRecord, MaxPalettes + 1> PaletteTable{};
// Palettes in use: places 1..PaletteCount.
inline int PaletteCount = 0;
// The active place, 1-based.
inline int ActivePalette = 0;

// Three rows of 257 entries (blue, green, red), indexed by colour 0..256. Entries 0..128
// hold the active palette (entry 0 a copy of entry 1); table index k is shown at entry
// k + 10 of the application palette.
enum DisplayColourRow { ColourRowBlue = 0, ColourRowGreen = 1, ColourRowRed = 2 };
inline std::array<std::array<std::uint8_t, 257>, 3> DisplayColourTable{};

// Names of the built-in palettes at places 1..6.
inline constexpr const char* BuiltInPaletteNames[BuiltInPaletteCount] = {
    "Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"};

// Fills the table from a palette file. When the file cannot be opened, failed is set and
// the table is left as it was. Otherwise places 1..6 first take the built-in palettes
// (palette 3 active), then the file's palettes fill the table from place 1: at most 50 are
// taken, and a palette cut short by the end of the file (or by a value that is no integer)
// is dropped and leaves its place as it was.
void ReadPaletteTable(bool& failed, const std::string& fileName);

// Writes places 1..PaletteCount to a palette file; false when it could not be written.
bool WritePaletteTable(const std::string& fileName);

// Rebuilds the six built-in palettes in places 1..6 (places 7..50 stay), PaletteCount := 6,
// activates palette 3, and with write set writes the table to PaletteFilePath().
void DefaultPaletteTable(bool write);

// Copies a palette's colours into entries 0..128 of DisplayColourTable (low bytes), then
// entry 0 := entry 1 in each row.
void SetActivePalette(const PaletteLevels& red, const PaletteLevels& green, const PaletteLevels& blue);

// The application's 256-entry logical palette: entries 10..245 show DisplayColourTable
// indices 1..236 (a colour index c, drawn as entry c + 10, shows table index c + 1 as in a
// disk bitmap and the colour bar), entries 0..9 and 246..255 are white; every entry reserved.
TLogPalette256 ApplicationLogPalette();

// The palette file of the user: "PALETTE.FIL" in the user's configuration folder.
std::string PaletteFilePath();

// The start-up's reading of the palettes: the user's palette file, or, when there is none,
// the PALETTE.FIL shipped in the program's folder; when neither can be read the built-in
// table is used and written to the user's palette file, and the user is told once. Then
// palette 6 is active.
void LoadPaletteTableAtStart();

// Empty table and colour table (tests).
void resetPaletteState();
