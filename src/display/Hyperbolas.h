#pragma once
// Hyperbolas of the velocity adaptation: diffraction and reflection hyperbolas and straight
// events fitted over a profile, kept in the program-wide HyperbolaList, read from hyperbola
// files, edited under a point of a plot and drawn over the profile images of the analysis
// display. The list is also what builds a 2D velocity file from the adapted hyperbolas.
//
// A hyperbola file is a 40-byte header followed by 100 (old form, 5640 bytes) or 500 (28040
// bytes) entries of 56 bytes, little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class QImage;
class QPainter;

#pragma pack(push, 1)
struct HyperbolaListHeader {
    float ListFactor;              // 1.0 in an empty list; returned to the reader's caller
    float SecondFactor;            // 1.0 in an empty list
    std::uint8_t Unread8[32];
};

// Kinds 0, 1 and 4 are hyperbolas (4 drawn in the number font's colour, 1 flattened to a
// quarter and keeping its object radius in the time), 2 a straight event through the apex, 3
// and 5 segments from (X, T) to (Radius, Angle) (5 in the layer colour of its entry number).
struct HyperbolaEntry {
    std::int32_t Kind;
    std::int32_t Slot;             // file slot whose plot range and scales the entry uses
    std::int32_t HalfPoints;       // curve points on each side of the apex
    std::uint8_t Unused12[16];
    float Velocity;
    float X;                       // apex, or first line point
    float T;                       // two-way time of the apex, or of the first line point
    std::uint8_t Unused40[8];
    float Radius;                  // object radius; X of the second line point
    float Angle;                   // degrees between profile and object (90 perpendicular); T of the second line point
};
#pragma pack(pop)
static_assert(sizeof(HyperbolaListHeader) == 40);
static_assert(sizeof(HyperbolaEntry) == 56);
static_assert(offsetof(HyperbolaEntry, Slot) == 4);
static_assert(offsetof(HyperbolaEntry, HalfPoints) == 8);
static_assert(offsetof(HyperbolaEntry, Velocity) == 28);
static_assert(offsetof(HyperbolaEntry, X) == 32);
static_assert(offsetof(HyperbolaEntry, T) == 36);
static_assert(offsetof(HyperbolaEntry, Radius) == 48);
static_assert(offsetof(HyperbolaEntry, Angle) == 52);

inline constexpr int HyperbolaCapacity = 500;
inline constexpr int OldHyperbolaFileEntries = 100;
inline constexpr std::int64_t OldHyperbolaFileSize = 40 + 56 * 100;  // 5640
inline constexpr std::int64_t HyperbolaFileSize = 40 + 56 * 500;     // 28040
// Curve points a side: the curve of 2 HalfPoints + 1 points stays within 65000 points.
inline constexpr int MaxHyperbolaHalfPoints = 32499;

struct THyperbolaList {
    int Count = 0;                 // entries in use, 0..500
    HyperbolaListHeader Header{};
    std::array<HyperbolaEntry, HyperbolaCapacity> Entries{}; // entry n at Entries[n - 1]
};

// An empty list as ClearHyperbolaList leaves it.
THyperbolaList EmptyHyperbolaList();
inline THyperbolaList HyperbolaList = EmptyHyperbolaList();

// Present: Velocity > 0 or a Kind of 2 and above.
bool HyperbolaPresent(const HyperbolaEntry& e);

// Count 0, both header factors 1.0, every entry Kind 0, Slot 1, HalfPoints 50, Angle 90 and
// everything else 0.
void ClearHyperbolaList();

// Appends the present entries of a hyperbola file after the list's Count, in file order, up to
// the first entry that is not present or 500 entries; then Count := the present entries from
// the start of the list. With clearFirst the list is cleared first and takes the file's
// factors. A file that cannot be opened, one of a size other than 5640 or 28040 bytes, and one
// whose entries to be taken name a slot outside 1..12 or more than 32499 points a side are
// refused with a message naming the file and set failed; the list is then unchanged (apart
// from the clearing asked for). listFactor := the list's factor.
void ReadHyperbolaFile(const std::string& fileName, bool& failed, float& listFactor, bool clearFirst);

// Writes the list as a hyperbola file of 28040 bytes: the header's two factors (its other
// bytes 0), entries 1..Count as the list holds them (their unused bytes 0) and entries
// Count + 1..500 as ClearHyperbolaList leaves them. The file is replaced whole or not at all;
// a failure is reported naming the file and sets failed.
void WriteHyperbolaFile(const std::string& fileName, bool& failed);

// The hyperbola file last saved or loaded by the velocity adaptation (empty: none); the file
// choice of a step that reads a hyperbola list proposes it.
inline std::string HyperbolaFileName;

// True when the two lists hold the same entries in use (count, header factors and entries
// 1..Count, field by field).
bool SameHyperbolaEntries(const THyperbolaList& a, const THyperbolaList& b);

// Keeps the program's hyperbola list while a processing run reads a step's hyperbola file
// into it, and gives it back when the run ends: the list adapted in a window outlives the run.
class HyperbolaListKeeper {
public:
    HyperbolaListKeeper() : kept_(HyperbolaList) {}
    ~HyperbolaListKeeper() { HyperbolaList = kept_; }
    HyperbolaListKeeper(const HyperbolaListKeeper&) = delete;
    HyperbolaListKeeper& operator=(const HyperbolaListKeeper&) = delete;

private:
    THyperbolaList kept_;
};

// The 1-based entry whose (X, T) lies nearest to (x, t) in pixels of slot's scales; 0 when the
// list is empty. Ties keep the first.
void NearestHyperbola(int& index, int slot, float x, float t);

enum class HyperbolaEdit { None, Add, Delete, Change };

// One edit of the list under a point (X, T) of a slot, and the values of a new or changed entry.
struct HyperbolaEditRequest {
    HyperbolaEdit Edit = HyperbolaEdit::None;
    int Slot = 1;
    float X = 0.0f;
    float T = 0.0f;
    float Velocity = 0.0f;
    int Kind = 0;                  // 0..5
    int HalfPoints = 50;
    float Radius = 0.0f;           // second point's X for the line kinds
    float Angle = 90.0f;           // second point's T for the line kinds
};

// Add (when Count < 500) appends an entry with the request's values; Delete removes the entry
// nearest to (X, T) and moves the following ones up; Change gives the nearest entry the
// request's values. A Kind outside 0..5, a slot outside 1..12 or a point count outside its
// limits changes nothing.
void EditHyperbolaList(const HyperbolaEditRequest& request);

// Where and how a hyperbola is drawn on a canvas.
struct HyperbolaCanvas {
    int Left = 0, Top = 0;         // pixel origin of the plot area
    int Width = 0, Height = 0;     // plot size
    float Step = 0.0f;             // x step between curve points (the slot's trace increment)
    float CoverThickness = 0.0f;   // optional cover layer; 0 = none
    float CoverVelocity = 0.0f;
    bool Labels = false;           // velocity label at the apex, pen width 2
    bool SplitSpread = false;      // two legs with the shot-receiver distance
};

// The two-way time of a curve point x away from the apex, before reduction and mapping (the
// values that DrawHyperbola draws). K and G as DrawHyperbola derives them.
double HyperbolaPointTime(const HyperbolaEntry& e, double x, const HyperbolaCanvas& c);

// Draws entry `number` (1-based) on the canvas with slot `scaleSlot`'s range and scales.
void DrawHyperbola(QPainter& canvas, const HyperbolaEntry& e, int number, int scaleSlot, const HyperbolaCanvas& c);

// The edit, then every entry 1..Count: entries of slot 1 into the primary image with slot 1's
// range and scales, the others into the secondary image with slot 2's; the time and distance
// dimensions of the entry's slot are current while it is drawn. primary and secondary are
// the two images' canvas settings (plot origin, size and step).
void UpdateAndDrawHyperbolas(QImage& primaryImage, QImage& secondaryImage, const HyperbolaEditRequest& request,
                             const HyperbolaCanvas& primary, const HyperbolaCanvas& secondary);

// Start values of the list (tests).
void resetHyperbolasState();
