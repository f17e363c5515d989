/*
 * Keeps the hyperbola list, moves it to and from its file, edits it and draws it over the profile
 * images. Entries lie without gaps from the start of the list, and the first one that is not
 * present ends it, which reading, counting and deleting rely on. Drawing goes from an entry to a
 * travel time per curve point, then through the slot's range and scales to pixels. Units come from
 * the program-wide dimension texts, so these are switched to the entry's slot before it is drawn
 * and put back afterwards.
 */
#include "display/Hyperbolas.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/Units.h"
#include "display/ColourMapping.h"
#include "state/GlobalSettings.h"
#include "display/LayerShow.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Bounds the pixel values before they are rounded to int.
constexpr double PixelLimit = 100000.0;
constexpr int MaxCurvePoints = 65000;

bool isLineKind(int kind) { return kind == 3 || kind == 5; }

// Reads the current TimeDimension, so the answer depends on which slot's dimensions are in force.
bool frequencyData() { return TimeDimension == "MHZ" || TimeDimension == "HZ"; }

// The time factor is fetched but dropped; callers multiply velocities by the returned factor
// before relating them to distances.
float distanceUnitFactor()
{
    float f = 1.0f;
    float timeFactor = 1.0f;
    UnitScaleFactors(f, timeFactor, VelocityUnitText, true);
    return f;
}

// Slot later serves as an array index, so this must hold before an entry from a file or request
// enters the list.
bool entryFitsLimits(const HyperbolaEntry& e)
{
    return e.Slot >= 1 && e.Slot <= PlotSlotCount && e.HalfPoints >= 0 && e.HalfPoints <= MaxHyperbolaHalfPoints;
}

HyperbolaEntry clearedEntry()
{
    // Value initialisation also zeroes the unused bytes, which go to the file as they are. Kind 0
    // with velocity 0 makes the entry count as not present.
    HyperbolaEntry e{};
    e.Slot = 1;
    e.HalfPoints = 50;
    e.Angle = 90.0f;
    return e;
}

void refuse(bool& failed, const std::string& text)
{
    // Set before the message is shown, so the caller's flag does not depend on how that call ends.
    failed = true;
    ShowErrorAbort(text);
}

// The velocity label: 0 decimals from 1000 on, 2 above 10, else 4, at least 6 wide.
std::string velocityLabel(float v)
{
    // 0.1 gives "0.1000", 12.5 gives " 12.50" and 1500 gives "  1500"; exactly 10 still gets 4
    // decimals.
    const int decimals = std::fabs(v) >= 1000.0f ? 0 : std::fabs(v) > 10.0f ? 2 : 4;
    char text[64];
    std::snprintf(text, sizeof text, "%6.*f", decimals, double(v));
    return text;
}

// Maps a data point to the canvas with the slot's range and scales; none when a coordinate
// lies beyond 100000 pixels.
struct PointMapper {
    int slot;
    const HyperbolaCanvas& c;
    float f;

    std::optional<QPoint> operator()(double x, double t) const
    {
        const std::size_t s = std::size_t(slot);
        // Reduced time display: subtracts the time a wave at PlotVelocity needs from the shot
        // position to x.
        if (UseReductionVelocity && PlotVelocity * f > 0.0f)
            t -= std::fabs(x - double(ShotPosition)) / (double(PlotVelocity) * f);
        const double dx = (x - SlotXMinD[s]) / SlotXPerPixel[s];
        // A flipped axis is measured down from the slot's maximum, otherwise up from its minimum.
        const double dy = FlipYAxis ? (SlotYMaxD[s] - t) / SlotYPerPixel[s] : (t - SlotYMinD[s]) / SlotYPerPixel[s];
        // Written as a negated test so that NaN, which fails each comparison, is rejected too.
        if (!(std::fabs(dx) <= PixelLimit && std::fabs(dy) <= PixelLimit)) return std::nullopt;
        // Rotation swaps the axes after scaling, so time then runs along the canvas's x direction.
        const int px = int(std::lround(Rotate90 ? dy : dx)) + c.Left;
        const int py = int(std::lround(Rotate90 ? dx : dy)) + c.Top;
        return QPoint(px, py);
    }
    bool inside(const QPoint& p) const
    {
        return p.x() >= c.Left && p.x() <= c.Left + c.Width && p.y() >= c.Top && p.y() <= c.Top + c.Height;
    }
};

void drawLabel(QPainter& canvas, const QPoint& at, const std::string& text)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    const QString label = AnsiToQString(text);
    const int x = at.x() - metrics.horizontalAdvance(label) / 2;
    // The box is centred on the point and ends 5 pixels above it, leaving the point itself
    // visible.
    const int bottom = at.y() - 5;
    const QRect box(x, bottom - metrics.height(), metrics.horizontalAdvance(label), metrics.height());
    canvas.fillRect(box, ColorValueToQColor(BackgroundColor));
    canvas.drawText(QPoint(x, bottom - metrics.descent()), label);
}

} // namespace

bool HyperbolaPresent(const HyperbolaEntry& e) { return e.Velocity > 0.0f || e.Kind >= 2; }

THyperbolaList EmptyHyperbolaList()
{
    THyperbolaList list;
    list.Header.ListFactor = 1.0f;
    list.Header.SecondFactor = 1.0f;
    list.Entries.fill(clearedEntry());
    return list;
}

void ClearHyperbolaList() { HyperbolaList = EmptyHyperbolaList(); }

void resetHyperbolasState()
{
    ClearHyperbolaList();
    HyperbolaFileName.clear();
}

void ReadHyperbolaFile(const std::string& fileName, bool& failed, float& listFactor, bool clearFirst)
{
    // Happens before the file is opened, so a refused file leaves an empty list when clearing was
    // asked for.
    if (clearFirst) ClearHyperbolaList();
    failed = false;
    listFactor = HyperbolaList.Header.ListFactor;
    RecordFile f;
    // Drops an earlier I/O error that the check after the reads would otherwise take for one of
    // this file.
    ClearIOResult();
    if (!f.openRead(fileName, 1)) {
        ClearIOResult();
        refuse(failed, "error during assignment of file " + fileName);
        return;
    }
    const std::int64_t size = f.byteSize();
    if (size != OldHyperbolaFileSize && size != HyperbolaFileSize) {
        refuse(failed, "filesize not correct of file " + fileName);
        return;
    }
    HyperbolaListHeader header{};
    f.readBytes(&header, sizeof header);
    // The size alone tells the two forms apart: 40 + 100 * 56 = 5640 bytes, 40 + 500 * 56 = 28040.
    const std::size_t entries = size == OldHyperbolaFileSize ? OldHyperbolaFileEntries : HyperbolaCapacity;
    // Entries go into a local buffer first, so a read error or a bad entry is found before the
    // list is changed.
    std::vector<HyperbolaEntry> fileEntries(entries);
    f.readBytes(fileEntries.data(), entries * sizeof(HyperbolaEntry));
    // One test covers both reads; it is taken before close so that it reports on the reading.
    const bool readError = IOResult() != 0;
    f.close();
    if (readError) {
        refuse(failed, "error during assignment of file " + fileName);
        return;
    }

    // The entries to take: present ones in file order while the list has room.
    std::size_t take = 0;
    // With 495 entries held, at most 5 are taken, so the copy below stays inside the array.
    while (take < entries && HyperbolaList.Count + int(take) < HyperbolaCapacity && HyperbolaPresent(fileEntries[take]))
        ++take;
    for (std::size_t i = 0; i < take; ++i)
        if (!entryFitsLimits(fileEntries[i])) {
            refuse(failed, "slot or number of points out of range in entry " + std::to_string(i + 1) + " of file " +
                               fileName);
            return;
        }

    if (clearFirst) {
        // The old form hands over its two factors alone; the new form also brings the other 32
        // header bytes.
        if (size == OldHyperbolaFileSize) {
            HyperbolaList.Header.ListFactor = header.ListFactor;
            HyperbolaList.Header.SecondFactor = header.SecondFactor;
        } else {
            HyperbolaList.Header = header;
        }
    }
    for (std::size_t i = 0; i < take; ++i) HyperbolaList.Entries[std::size_t(HyperbolaList.Count) + i] = fileEntries[i];
    // Recounts from the start instead of adding take, because the count ends at the first entry
    // that is not present, even if that one was held before.
    int count = 0;
    while (count < HyperbolaCapacity && HyperbolaPresent(HyperbolaList.Entries[std::size_t(count)])) ++count;
    HyperbolaList.Count = count;
    listFactor = HyperbolaList.Header.ListFactor;
}

void WriteHyperbolaFile(const std::string& fileName, bool& failed)
{
    failed = false;
    // The whole file image is built in memory, zero filled, so that it can be written in one step.
    std::string bytes(std::size_t(HyperbolaFileSize), '\0');
    HyperbolaListHeader header{};
    header.ListFactor = HyperbolaList.Header.ListFactor;
    header.SecondFactor = HyperbolaList.Header.SecondFactor;
    std::memcpy(bytes.data(), &header, sizeof header);
    const int count = std::clamp(HyperbolaList.Count, 0, HyperbolaCapacity);
    for (int n = 1; n <= HyperbolaCapacity; ++n) {
        // Fields are copied one by one into a cleared entry, which keeps the held entry's unused
        // bytes out of the file.
        HyperbolaEntry e = clearedEntry();
        if (n <= count) {
            const HyperbolaEntry& held = HyperbolaList.Entries[std::size_t(n - 1)];
            e.Kind = held.Kind;
            e.Slot = held.Slot;
            e.HalfPoints = held.HalfPoints;
            e.Velocity = held.Velocity;
            e.X = held.X;
            e.T = held.T;
            e.Radius = held.Radius;
            e.Angle = held.Angle;
        }
        // Entry 1 starts at byte 40, entry 2 at 40 + 56 = 96.
        std::memcpy(bytes.data() + sizeof header + std::size_t(n - 1) * sizeof e, &e, sizeof e);
    }
    std::string failure;
    if (!WriteFileAtomically(fileName, bytes, &failure))
        refuse(failed, "error during writing hyperbola file " + fileName + ": " + failure);
}

bool SameHyperbolaEntries(const THyperbolaList& a, const THyperbolaList& b)
{
    if (a.Count != b.Count || a.Header.ListFactor != b.Header.ListFactor ||
        a.Header.SecondFactor != b.Header.SecondFactor)
        return false;
    const int count = std::clamp(a.Count, 0, HyperbolaCapacity);
    for (int n = 0; n < count; ++n) {
        // Compares fields rather than raw memory, so differing unused bytes do not make two lists
        // unequal.
        const HyperbolaEntry& x = a.Entries[std::size_t(n)];
        const HyperbolaEntry& y = b.Entries[std::size_t(n)];
        if (x.Kind != y.Kind || x.Slot != y.Slot || x.HalfPoints != y.HalfPoints || x.Velocity != y.Velocity ||
            x.X != y.X || x.T != y.T || x.Radius != y.Radius || x.Angle != y.Angle)
            return false;
    }
    return true;
}

void NearestHyperbola(int& index, int slot, float x, float t)
{
    index = 0;
    if (slot < 1 || slot > PlotSlotCount) return;
    const std::size_t s = std::size_t(slot);
    // A slot without scales is measured in data units.
    const double xScale = SlotXPerPixel[s] > 0.0f ? SlotXPerPixel[s] : 1.0;
    const double yScale = SlotYPerPixel[s] > 0.0f ? SlotYPerPixel[s] : 1.0;
    // Distances are taken in pixels so that x and time can be combined. At 0.1 and 0.5 units per
    // pixel, 1 unit in x counts as 10 pixels and 1 unit in time as 2.
    const double px = (x - SlotXMinD[s]) / xScale;
    const double py = (t - SlotYMinD[s]) / yScale;
    double best = 0.0;
    for (int n = 1; n <= HyperbolaList.Count; ++n) {
        // Entries of other slots compete as well, measured with the given slot's scales.
        const HyperbolaEntry& e = HyperbolaList.Entries[std::size_t(n - 1)];
        const double ex = (e.X - SlotXMinD[s]) / xScale;
        const double ey = (e.T - SlotYMinD[s]) / yScale;
        const double d = std::hypot(ex - px, ey - py);
        if (index == 0 || d < best) {
            index = n;
            best = d;
        }
    }
}

void EditHyperbolaList(const HyperbolaEditRequest& r)
{
    if (r.Edit == HyperbolaEdit::None) return;
    HyperbolaEntry given = clearedEntry();
    given.Kind = r.Kind;
    given.Slot = r.Slot;
    given.HalfPoints = r.HalfPoints;
    given.Velocity = r.Velocity;
    given.X = r.X;
    given.T = r.T;
    given.Radius = r.Radius;
    given.Angle = r.Angle;
    // Tests the full request for deletion too, so a Delete also needs a valid Kind, Slot and
    // HalfPoints.
    if (r.Kind < 0 || r.Kind > 5 || !entryFitsLimits(given)) return;
    if (r.Edit == HyperbolaEdit::Add) {
        if (HyperbolaList.Count < HyperbolaCapacity) HyperbolaList.Entries[std::size_t(HyperbolaList.Count++)] = given;
        return;
    }
    int index = 0;
    // X and T are both the search point and the new values, so Change moves the nearest entry to
    // the given point.
    NearestHyperbola(index, r.Slot, r.X, r.T);
    if (index == 0) return;
    auto& entries = HyperbolaList.Entries;
    if (r.Edit == HyperbolaEdit::Change) {
        entries[std::size_t(index - 1)] = given;
        return;
    }
    // Deleting entry 2 of 5 moves entries 3 to 5 into places 2 to 4.
    for (int n = index; n < HyperbolaList.Count; ++n) entries[std::size_t(n - 1)] = entries[std::size_t(n)];
    // The freed last place must be cleared, or a later recount in ReadHyperbolaFile would take its
    // stale copy for a present entry.
    entries[std::size_t(HyperbolaList.Count - 1)] = clearedEntry();
    --HyperbolaList.Count;
}

double HyperbolaPointTime(const HyperbolaEntry& e, double x, const HyperbolaCanvas& c)
{
    if (isLineKind(e.Kind)) return e.T;
    const double f = distanceUnitFactor();
    const double G = double(e.Velocity) * f;
    // One-way time for the curves, the full time T for the straight event.
    double K = e.Kind == 2 ? double(e.T) : e.T / 2.0;
    // Extends the path to the centre of a round object. With T = 20, Radius = 0.1 and G = 0.1, K
    // is 10 + 1 = 11.
    if (G > 0.0 && e.Kind != 2) K += e.Radius / G;
    double S = 1.0;
    if (e.Kind == 1) {
        S = 0.25;
    } else if (std::fabs(e.Angle) < 89.99f) {
        const double s = std::sin(e.Angle * std::numbers::pi / 180.0);
        // A dipping angle flattens the curve: 30 degrees gives S = 0.25. From 89.99 degrees on, S
        // stays 1.
        S = s * s;
    }
    const auto leg = [&](double offset) { return std::sqrt(K * K + S * offset * offset / (G * G)); };
    double t = 0.0;
    if (e.Kind == 1) {
        t = 2.0 * leg(x);
    } else if (e.Kind == 2) {
        // On a frequency axis the event rises by G per distance unit, otherwise by 1 / G. Zero
        // velocity gives a level line and avoids the division.
        t = G == 0.0 ? K : frequencyData() ? G * x + K : x / G + K;
    } else {
        const double coverVelocity = double(c.CoverVelocity) * f;
        bool covered = false;
        if (c.CoverThickness > 0.0f && coverVelocity > 0.0) {
            // Thickness left below the cover once its one-way time is taken off K. When nothing is
            // left the apex lies within the cover, and the uncovered formula is used.
            const double D = G * (K - c.CoverThickness / coverVelocity);
            if (D > 0.0) {
                // Equals 2 * sqrt(K^2 + x^2 / V^2), V^2 being the time-weighted mean of the
                // squared layer velocities. With G = 0.1, K = 20 and a cover of 0.5 at 0.05, D = 1
                // and V^2 = 0.125 / 20 = 0.00625. Angle and shot-receiver distance do not enter.
                t = 2.0 * std::sqrt(K * K + K * x * x / (c.CoverThickness * coverVelocity + D * G));
                covered = true;
            }
        }
        if (!covered) {
            const double d = ShotReceiverDistance;
            // Shot and receiver lie half the distance to either side of x, so the legs differ
            // except at x = 0.
            t = c.SplitSpread ? leg(x - d / 2.0) + leg(x + d / 2.0) : 2.0 * leg(x);
        }
    }
    // Takes the radius off again for both ways, so the apex returns to T without split legs: 2 *
    // 11 - 2 = 20 in the example above. Kind 1 keeps the added time.
    if (G > 0.0 && e.Kind != 1 && e.Kind != 2) t -= 2.0 * e.Radius / G;
    return t;
}

void DrawHyperbola(QPainter& canvas, const HyperbolaEntry& e, int number, int scaleSlot, const HyperbolaCanvas& c)
{
    if (scaleSlot < 1 || scaleSlot > PlotSlotCount) return;
    // Curved travel times have no meaning on a frequency axis, where the straight event alone is
    // drawn.
    if (frequencyData() && e.Kind != 2) return;
    const bool line = isLineKind(e.Kind);
    if (!(e.Velocity > 0.0f || e.Kind == 2 || line)) return;
    const std::size_t s = std::size_t(scaleSlot);
    // The negated tests also turn away NaN, and the scales must be above 0 because the mapping
    // divides by them.
    if (!(SlotXPerPixel[s] > 0.0f && SlotYPerPixel[s] > 0.0f) || !(e.T >= 0.0f)) return;
    if (e.HalfPoints < 0 || e.HalfPoints > MaxHyperbolaHalfPoints) return;

    const PlotFont& font = e.Kind == 4 ? NumberFont : SymbolFont;
    QColor colour = ColorValueToQColor(font.Color);
    // Colours repeat after 100 entries without touching the unused element 0: entry 100 uses 100,
    // entry 101 uses 1. The number is the list position, so a deletion shifts the colours of later
    // entries.
    if (e.Kind == 5) colour = ColorValueToQColor(LayerColours[std::size_t((number - 1) % MaxLayerNumber + 1)]);
    canvas.save();
    canvas.setFont(font.ToQFont());
    canvas.setPen(QPen(colour, c.Labels ? 2 : 1));
    canvas.setBrush(Qt::NoBrush);
    const PointMapper map{scaleSlot, c, distanceUnitFactor()};

    std::optional<QPoint> labelAt;
    if (line) {
        const auto a = map(e.X, e.T);
        // For line kinds Radius and Angle hold the second point's X and T, not a size and a dip.
        const auto b = map(e.Radius, e.Angle);
        if (a && b) {
            canvas.drawLine(*a, *b);
            labelAt = QPoint((a->x() + b->x()) / 2, (a->y() + b->y()) / 2);
        }
    } else {
        QPolygon kept;
        // j runs through 0 at the apex, so HalfPoints = 50 gives 101 points, and the largest
        // allowed 32499 gives 64999.
        for (int j = -e.HalfPoints; j <= e.HalfPoints && kept.size() < MaxCurvePoints; ++j) {
            const double x = j * double(c.Step);
            const double t = HyperbolaPointTime(e, x, c);
            if (!std::isfinite(t)) continue;
            const auto p = map(e.X + x, t);
            // Points outside the plot are left out, and the polyline joins the neighbours that
            // remain.
            if (p && map.inside(*p)) kept << *p;
        }
        if (kept.size() > 1) canvas.drawPolyline(kept);
        // Uses the entry's own T, so the label stays at the stored apex even where the curve's
        // time there differs, as with split legs.
        labelAt = map(e.X, e.T);
    }
    if (c.Labels && labelAt) drawLabel(canvas, *labelAt, velocityLabel(e.Velocity));
    canvas.restore();
}

void UpdateAndDrawHyperbolas(QImage& primaryImage, QImage& secondaryImage, const HyperbolaEditRequest& request,
                             const HyperbolaCanvas& primary, const HyperbolaCanvas& secondary)
{
    // The edit comes first so that the drawing below shows its result.
    EditHyperbolaList(request);
    // The loop overwrites both dimension texts, which the rest of the program shares, so they are
    // saved here and restored at the end.
    const Str20 savedTime = TimeDimension;
    const Str20 savedDistance = DistanceDimension;
    std::optional<QPainter> primaryCanvas;
    std::optional<QPainter> secondaryCanvas;
    // A painter needs an image with pixels, so a null image gets none and its entries are skipped.
    if (!primaryImage.isNull()) primaryCanvas.emplace(&primaryImage);
    if (!secondaryImage.isNull()) secondaryCanvas.emplace(&secondaryImage);
    for (int n = 1; n <= HyperbolaList.Count; ++n) {
        const HyperbolaEntry& e = HyperbolaList.Entries[std::size_t(n - 1)];
        if (e.Slot >= 1 && e.Slot <= PlotSlotCount) {
            // Must precede the drawing, since the unit factor and the frequency test read these
            // texts; an empty slot text leaves the current one in force.
            if (!SlotTimeDimension[std::size_t(e.Slot)].empty()) TimeDimension = SlotTimeDimension[std::size_t(e.Slot)];
            if (!SlotDistanceDimension[std::size_t(e.Slot)].empty())
                DistanceDimension = SlotDistanceDimension[std::size_t(e.Slot)];
        }
        if (e.Slot == 1) {
            if (primaryCanvas) DrawHyperbola(*primaryCanvas, e, n, 1, primary);
        } else if (secondaryCanvas) {
            DrawHyperbola(*secondaryCanvas, e, n, 2, secondary);
        }
    }
    TimeDimension = savedTime;
    DistanceDimension = savedDistance;
}
