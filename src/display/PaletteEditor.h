#pragma once
// The palette editor: editing the colours of the active palette in DisplayColourTable,
// making a new palette of 16 colours, saving the active colours under a name and the
// drag and contrast operations. Its controls live in the plot options window, which calls
// these routines and redraws.
//
// Colours 0..128 of DisplayColourTable form 64 nodes: node s (1..64) is colour 2s; colour
// 2s - 1 lies between nodes s - 1 and s and is normally their midpoint; colour 0 is a copy of
// colour 1. The editing state (mode flags, pending node, PaletteEdited) is part of the plot
// settings (state/PlotSettings.h).

#include "base/DisplayHelpers.h"
#include "display/Palettes.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int PaletteNodeCount = 64;

// The colours from which the drag operations compute: a copy of DisplayColourTable taken when
// an editing mode is chosen.
inline std::array<std::array<std::uint8_t, 257>, 3> SavedColourTable{};

// One colour as red, green and blue levels.
struct PaletteColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const PaletteColour&) const = default;
};
PaletteColour DisplayColour(int index);
void SetDisplayColour(int index, const PaletteColour& colour); // each level limited to 0..255
PaletteColour ToPaletteColour(ColorValue rgb);
ColorValue ToColorValue(const PaletteColour& colour);

enum class PaletteEditMode { Remove, Change, Interpolate, Drag };

// Chooses a mode: copies DisplayColourTable into SavedColourTable, sets exactly that mode's
// flag and clears the pending node.
void SetPaletteEditMode(PaletteEditMode mode);
PaletteEditMode CurrentPaletteEditMode();

// The node at height y of a palette bar of that height (3 pixels of frame above and below):
// trunc(y / q) + 1 with q = (height - 6) / 64, limited to 1..64.
int PaletteNodeAt(int y, int barHeight);

// Node s becomes white (both its colours).
void RemoveNodeColour(int s);
// Node s takes the colour; for node 1 colours 1 and 0 too, otherwise colour 2s - 1 becomes
// the midpoint of its neighbours.
void ChangeNodeColour(int s, ColorValue rgb);
// Nodes strictly between a and b (in either order) are interpolated from the two, with their
// midpoints; false (nothing changed) when they are adjacent or the same.
bool InterpolateNodes(int a, int b);

// A click on node s in interpolate mode: the first click marks it pending, the second
// interpolates. True when colours changed.
bool InterpolateClick(int s);
// A click on node s in drag mode: the first marks it pending, the second becomes
// SecondColourNode. True when both nodes are chosen (the track bar is offered).
bool DragClick(int s);

// The drag track bar at position 0..10 (5 the middle) after two nodes were chosen: the two
// nodes move apart (position above 5) or together (below 5) by position - 5 nodes, from the
// saved colours, and the nodes between are interpolated anew. False when nothing was done
// (no two nodes, or a node would leave 1..64; the saved colours are then restored).
bool DragNodes(int position);

// The drag image: shift (fy, -1..1) and contrast (fx, -1..1) of the saved colours.
void ShiftAndContrastColours(double fx, double fy);

// Makes palette place PaletteCount + 1 from the 16 custom colours of the colour dialog
// (custom colour i of 0..7 at colour 16i, 8 + k at colour 16k + 8, the colours between
// interpolated), named by the first 20 characters of name, and makes it active. False when
// 50 palettes exist already.
bool CreatePaletteFromColours(const std::array<ColorValue, 16>& custom, const std::string& name);

// Stores the active colours as the palette of that name: an existing palette of exactly this
// name is overwritten in place (the last of several), otherwise a new place is taken. The
// chosen place becomes ActivePalette. False when a new place is needed and 50 palettes exist.
bool StorePaletteAs(const std::string& name);

// Clears SavedColourTable (tests).
void resetPaletteEditorState();
