/*
 * Edits the colours on display, either directly at a node or by recomputing a range from the copy
 * in SavedColourTable. SetPaletteEditMode has to run first, because dragging and the shift and
 * contrast operation read that copy. Interpolating and dragging take two clicks, whose nodes pass
 * through FirstColourNode, SecondColourNode and ColourNodePending. The edits stay in
 * DisplayColourTable until StorePaletteAs copies them into a palette record.
 */
#include "display/PaletteEditor.h"

#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

int roundLevel(double x) { return int(std::nearbyint(x)); }
int limitLevel(int x) { return std::clamp(x, 0, 255); }

PaletteColour savedColour(int index)
{
    const auto i = std::size_t(index);
    return {SavedColourTable[ColourRowRed][i], SavedColourTable[ColourRowGreen][i], SavedColourTable[ColourRowBlue][i]};
}

// Per level: a + round((b - a) x f).
PaletteColour between(const PaletteColour& a, const PaletteColour& b, double f)
{
    // Levels 10 and 15 at f = 0.5 give 10 + round(2.5) = 12, as halves go to the even number; from
    // 15 down to 10 the result is 13, so the order of a and b matters.
    return {a.red + roundLevel((b.red - a.red) * f), a.green + roundLevel((b.green - a.green) * f),
            a.blue + roundLevel((b.blue - a.blue) * f)};
}

PaletteColour nodeColour(int s) { return DisplayColour(2 * s); }
void setNodeColour(int s, const PaletteColour& c) { SetDisplayColour(2 * s, c); }

// Colour 2s - 1 := the midpoint of colours 2s - 2 and 2s.
void setMidpointBelow(int s) { SetDisplayColour(2 * s - 1, between(DisplayColour(2 * s - 2), DisplayColour(2 * s), 0.5)); }

void copyColourOneToZero()
{
    for (auto& row : DisplayColourTable) row[0] = row[1];
}

} // namespace

PaletteColour DisplayColour(int index)
{
    const auto i = std::size_t(index);
    return {DisplayColourTable[ColourRowRed][i], DisplayColourTable[ColourRowGreen][i],
            DisplayColourTable[ColourRowBlue][i]};
}

void SetDisplayColour(int index, const PaletteColour& c)
{
    const auto i = std::size_t(index);
    // Limiting comes before the narrowing cast, so extrapolated levels such as 300 or -20 become
    // 255 and 0 instead of wrapping round.
    DisplayColourTable[ColourRowRed][i] = std::uint8_t(limitLevel(c.red));
    DisplayColourTable[ColourRowGreen][i] = std::uint8_t(limitLevel(c.green));
    DisplayColourTable[ColourRowBlue][i] = std::uint8_t(limitLevel(c.blue));
}

PaletteColour ToPaletteColour(ColorValue rgb)
{
    const ColorValue c = ColorToRGB(rgb);
    return {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)};
}

ColorValue ToColorValue(const PaletteColour& c)
{
    return ColorValue(limitLevel(c.red)) | ColorValue(limitLevel(c.green)) << 8 | ColorValue(limitLevel(c.blue)) << 16;
}

void SetPaletteEditMode(PaletteEditMode mode)
{
    // Taken at every choice of mode: earlier edits become the base of the next drag, while moves
    // within one mode all start from the same colours.
    SavedColourTable = DisplayColourTable;
    RemoveColorMode = mode == PaletteEditMode::Remove;
    ChangeColorMode = mode == PaletteEditMode::Change;
    InterpolateColorsMode = mode == PaletteEditMode::Interpolate;
    DragColorsMode = mode == PaletteEditMode::Drag;
    ColourNodePending = false;
}

PaletteEditMode CurrentPaletteEditMode()
{
    if (RemoveColorMode) return PaletteEditMode::Remove;
    if (InterpolateColorsMode) return PaletteEditMode::Interpolate;
    if (DragColorsMode) return PaletteEditMode::Drag;
    return PaletteEditMode::Change;
}

int PaletteNodeAt(int y, int barHeight)
{
    // A bar of 262 pixels gives q = 4, so y = 10 is node 3, and y = 256 would be 65 but is limited
    // to 64. A bar of 6 pixels or less would divide by zero or by a negative q.
    const double q = double(barHeight - 6) / PaletteNodeCount;
    if (q <= 0) return 1;
    const double s = std::trunc(y / q) + 1;
    return int(std::clamp(s, 1.0, double(PaletteNodeCount)));
}

void RemoveNodeColour(int s)
{
    SetDisplayColour(2 * s - 1, {255, 255, 255});
    SetDisplayColour(2 * s, {255, 255, 255});
}

void ChangeNodeColour(int s, ColorValue rgb)
{
    const PaletteColour c = ToPaletteColour(rgb);
    setNodeColour(s, c);
    // Node 1 has no node below it to average with, so colour 1 takes the full colour.
    if (s == 1) {
        SetDisplayColour(1, c);
        copyColourOneToZero();
    } else {
        setMidpointBelow(s);
    }
}

bool InterpolateNodes(int first, int second)
{
    const int a = std::min(first, second), b = std::max(first, second);
    if (b - a < 2) return false;
    const PaletteColour ca = nodeColour(a), cb = nodeColour(b);
    for (int j = a + 1; j < b; ++j) {
        // Nodes 10 and 14 with red 0 and 100: node 11 has f = 0.25 and red 25, and colour 21
        // becomes round(12.5) = 12. The loop must go upwards, since each midpoint needs the node
        // below already set.
        const double f = double(j - a) / double(b - a);
        setNodeColour(j, {roundLevel(f * (cb.red - ca.red)) + ca.red, roundLevel(f * (cb.green - ca.green)) + ca.green,
                          roundLevel(f * (cb.blue - ca.blue)) + ca.blue});
        setMidpointBelow(j);
    }
    // Node b keeps its colour, but node b - 1 has just changed, so the colour between them is
    // recomputed.
    setMidpointBelow(b);
    return true;
}

bool InterpolateClick(int s)
{
    if (!ColourNodePending) {
        FirstColourNode = s;
        ColourNodePending = true;
        return false;
    }
    SecondColourNode = s;
    const bool changed = InterpolateNodes(FirstColourNode, s);
    // Cleared even when the nodes were too close, so that the next click starts a new pair.
    ColourNodePending = false;
    copyColourOneToZero();
    return changed;
}

bool DragClick(int s)
{
    if (ColourNodePending) {
        SecondColourNode = s;
        ColourNodePending = false;
        return true;
    }
    FirstColourNode = s;
    ColourNodePending = true;
    return false;
}

bool DragNodes(int position)
{
    int F = FirstColourNode, S = SecondColourNode;
    if (F > S) std::swap(F, S);
    if (F < 1 || S < 1) return false;
    const int m = position - 5;

    // Restoring first makes each position independent of the one tried before, and leaves the
    // saved colours in place when the move is refused below.
    DisplayColourTable = SavedColourTable;
    // Nodes 20 and 30 go to 18 and 32 at position 7 (m = 2), and to 22 and 28 at position 3 (m =
    // -2). Nodes 20 and 22 would cross at position 3 (w = -2) and are refused.
    const int low = F - m, high = S + m;
    const int w = high - low;
    if (low < 1 || high > PaletteNodeCount || w <= 0) return false;

    const PaletteColour c1 = savedColour(2 * F), c2 = savedColour(2 * S);
    setNodeColour(low, c1);
    setNodeColour(high, c2);

    if (m < 0) {
        // The nodes left behind continue the gradients beyond the two nodes (the two nodes
        // themselves keep their colours at their new places).
        for (int j = F; j < low; ++j) {
            PaletteColour c{255, 255, 255};
            // A slope needs two nodes below F. With red 90 at F - 2 and 100 at F - 1, nodes F and
            // F + 1 get 110 and 120; SetDisplayColour limits what runs past 0..255. With F = 2
            // node 1 is repeated, and with F = 1 the colour stays white.
            if (F >= 3) {
                const PaletteColour p1 = nodeColour(F - 1), p2 = nodeColour(F - 2);
                const int k = j - (F - 1);
                c = {p1.red + k * (p1.red - p2.red), p1.green + k * (p1.green - p2.green),
                     p1.blue + k * (p1.blue - p2.blue)};
            } else if (F == 2) {
                c = nodeColour(1);
            }
            setNodeColour(j, c);
            setMidpointBelow(j);
        }
        for (int j = high + 1; j <= S; ++j) {
            PaletteColour c{255, 255, 255};
            if (S <= PaletteNodeCount - 2) {
                const PaletteColour n1 = nodeColour(S + 1), n2 = nodeColour(S + 2);
                const int k = (S + 1) - j;
                c = {n1.red + k * (n1.red - n2.red), n1.green + k * (n1.green - n2.green),
                     n1.blue + k * (n1.blue - n2.blue)};
            } else if (S == PaletteNodeCount - 1) {
                c = nodeColour(PaletteNodeCount);
            }
            setNodeColour(j, c);
            setMidpointBelow(j);
        }
    }

    for (int j = low + 1; j <= high - 1; ++j) {
        setNodeColour(j, between(c1, c2, double(j - (low + 1)) / w));
        setMidpointBelow(j);
    }
    setMidpointBelow(high);
    copyColourOneToZero();
    return true;
}

void ShiftAndContrastColours(double fx, double fy)
{
    if (fx == 0 && fy == 0) return;
    // The stretch factor about colour 64 is 0 at fx = -1, where all colours become that one, 1 at
    // fx = 0 and 5 at fx = 1.
    const double c = fx > 0 ? 4 * fx + 1 : fx == 0 ? 1 : fx + 1;
    const double k = std::nearbyint(fy * 64);

    for (int i = 0; i < PaletteColourCount; ++i) {
        // k has the sign of fy, so the shift grows roughly with the square of fy. At fy = 0.5, k
        // is 32 and colour 27 gives -12.5, rounded to -12, so it takes saved colour 39.
        const double shift = fy >= 0 ? fy * (i - 127) * k / 128 : fy * i * k / 128;
        const int j = std::clamp(i - roundLevel(shift), 0, PaletteColourCount - 1);
        SetDisplayColour(i, savedColour(j));
    }
    // The stretch reads each colour from another index, which may already be overwritten, so it
    // needs a copy.
    const auto shifted = DisplayColourTable;
    for (int i = 0; i < PaletteColourCount; ++i) {
        const int j = std::clamp(roundLevel(c * (i - 64)) + 64, 0, PaletteColourCount - 1);
        for (std::size_t row = 0; row < 3; ++row) DisplayColourTable[row][std::size_t(i)] = shifted[row][std::size_t(j)];
    }
    // Steps left by the stretch are smoothed: an odd colour equal to its even neighbour below
    // takes the midpoint, then an even colour equal to the odd one below it.
    for (int q = 0; q <= 62; ++q)
        if (DisplayColour(2 * q) == DisplayColour(2 * q + 1))
            SetDisplayColour(2 * q + 1, between(DisplayColour(2 * q), DisplayColour(2 * q + 2), 0.5));
    // Runs second so that it sees the odd colours already smoothed. Neither pass writes colour 0
    // or colours 126 to 128, which stay as the stretch left them.
    for (int q = 0; q <= 61; ++q)
        if (DisplayColour(2 * q + 1) == DisplayColour(2 * q + 2))
            SetDisplayColour(2 * q + 2, between(DisplayColour(2 * q + 1), DisplayColour(2 * q + 3), 0.5));
    PaletteEdited = true;
}

bool CreatePaletteFromColours(const std::array<ColorValue, 16>& custom, const std::string& name)
{
    if (PaletteCount >= MaxPalettes) return false;
    ++PaletteCount;
    PaletteRecord& r = PaletteTable[std::size_t(PaletteCount)];
    r.name = name.substr(0, 20);
    r.number = PaletteCount;

    // Control colours at every eighth colour: custom colours 0..7 at 0, 16, .. 112 and 8..15
    // at 8, 24, .. 120; colour 128 continues the last step.
    std::array<PaletteColour, PaletteColourCount> v{};
    for (int i = 0; i < 8; ++i) {
        v[std::size_t(16 * i)] = ToPaletteColour(custom[std::size_t(i)]);
        v[std::size_t(16 * i + 8)] = ToPaletteColour(custom[std::size_t(8 + i)]);
    }
    const PaletteColour c120 = v[120], c112 = v[112];
    // The value may leave 0..255: 200 then 250 gives 300. It stays unlimited while interpolating,
    // so the last slope is not flattened; colour 124 comes to 275 and only then is limited to 255.
    v[128] = {2 * c120.red - c112.red, 2 * c120.green - c112.green, 2 * c120.blue - c112.blue};
    for (int n = 1; n <= 16; ++n) {
        const PaletteColour a = v[std::size_t(8 * (n - 1))], b = v[std::size_t(8 * n)];
        for (int k = 1; k <= 7; ++k) {
            const PaletteColour c = between(a, b, k / 8.0);
            v[std::size_t(8 * (n - 1) + k)] = {limitLevel(c.red), limitLevel(c.green), limitLevel(c.blue)};
        }
    }
    for (int i = 0; i < PaletteColourCount; ++i) {
        r.red[std::size_t(i)] = std::int16_t(limitLevel(v[std::size_t(i)].red));
        r.green[std::size_t(i)] = std::int16_t(limitLevel(v[std::size_t(i)].green));
        r.blue[std::size_t(i)] = std::int16_t(limitLevel(v[std::size_t(i)].blue));
    }
    ActivePalette = PaletteCount;
    SetActivePalette(r.red, r.green, r.blue);
    return true;
}

bool StorePaletteAs(const std::string& name)
{
    // Cut before the search, so that a long name finds the record stored earlier under its first
    // 20 characters.
    const std::string stored = name.substr(0, 20);
    int place = 0;
    for (int p = 1; p <= PaletteCount; ++p)
        if (PaletteTable[std::size_t(p)].name == stored) place = p;
    if (place == 0) {
        if (PaletteCount >= MaxPalettes) return false;
        place = ++PaletteCount;
    }
    ActivePalette = place;
    PaletteRecord& r = PaletteTable[std::size_t(place)];
    r.name = stored;
    r.number = place;
    for (int i = 0; i < PaletteColourCount; ++i) {
        const PaletteColour c = DisplayColour(i);
        r.red[std::size_t(i)] = std::int16_t(c.red);
        r.green[std::size_t(i)] = std::int16_t(c.green);
        r.blue[std::size_t(i)] = std::int16_t(c.blue);
    }
    return true;
}

void resetPaletteEditorState() { SavedColourTable = {}; }
