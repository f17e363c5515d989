#include "processing/fk/PolygonMasks.h"

#include "base/SharedState.h"

#include <algorithm>
#include <cmath>
#include <new>

bool ByteGrid::create(int R, int C)
{
    release();
    try {
        cells_.assign(static_cast<std::size_t>(R + 2) * static_cast<std::size_t>(C + 2), 0);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    first_ = R + 2;
    second_ = C + 2;
    return true;
}

void ByteGrid::release()
{
    std::vector<std::uint8_t>().swap(cells_);
    first_ = 0;
    second_ = 0;
}

double MaskTaperWeight(double d, int TaperType, int PassValue)
{
    constexpr double pi = 3.14159265;
    double w = 0.0;
    if (TaperType == 1)
        w = d <= 1.0 ? 1.0 - d : 0.0;
    else if (TaperType == 2)
        w = (std::cos(pi * d) + 1.0) * 0.5;
    else if (TaperType == 3)
        w = std::cos(pi * d / 2.0) * std::cos(pi * d / 2.0);
    return w * PassValue;
}

namespace {

struct Cell {
    int x, y;
};

struct EdgeEntry {
    int x, y;
    double S; // second-index change per first-index step of the edge normal
};

int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

void RasterisePolygonSegment(int x1, int y1, int x2, int y2,
                             const std::function<void(int x, int y, double S, bool point)>& visit)
{
    if (x1 == x2 && y1 == y2) {
        visit(x1, y1, 0.0, true);
    } else if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) visit(x1, y, 0.0, false);
    } else if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) visit(x, y1, 99999.0, false);
    } else {
        const double m = static_cast<double>(y1 - y2) / static_cast<double>(x1 - x2);
        const double c = y1 - x1 * m;
        if (std::abs(m) > 1.0)
            for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) visit(roundEven((y - c) / m), y, -1.0 / m, false);
        else
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) visit(x, roundEven(x * m + c), -1.0 / m, false);
    }
}

namespace {

class MaskBuilder {
public:
    MaskBuilder(ByteGrid& mask, std::uint8_t passValue) : mask_(mask), pass_(passValue) {}

    void drawSegment(int x1, int y1, int x2, int y2)
    {
        RasterisePolygonSegment(x1, y1, x2, y2, [&](int x, int y, double S, bool point) {
            if (!point) {
                mark(x, y, S);
                return;
            }
            if (mask_.inside(x, y)) mask_(x, y) = MaskVertex;
            addEdge(x, y, S);
        });
    }

    // The border row (second index 0) and every empty cell it reaches become outside.
    void fillOutside()
    {
        frontier_.clear();
        for (int x = 0; x < mask_.firstCount(); ++x) {
            mask_(x, 0) = MaskOutside;
            frontier_.push_back({x, 0});
        }
        spread(MaskOutside);
    }

    // Alternating region passes until a pass fills nothing.
    void labelRegions()
    {
        for (;;) {
            if (!regionPass(MaskOutside, MaskInside)) break;
            if (!regionPass(MaskInside, MaskOutside)) break;
        }
    }

    const std::vector<EdgeEntry>& edges() const { return edges_; }

private:
    void mark(int x, int y, double S)
    {
        if (!mask_.inside(x, y)) return;
        std::uint8_t& cell = mask_(x, y);
        cell = cell == MaskEmpty ? pass_ : MaskVertex;
        addEdge(x, y, S);
    }
    void addEdge(int x, int y, double S)
    {
        if (mask_.inside(x, y)) edges_.push_back({x, y, S});
    }

    // Generation by generation from frontier_: empty 4-neighbours take label and join the next.
    void spread(std::uint8_t label)
    {
        while (!frontier_.empty()) {
            next_.clear();
            for (const Cell& p : frontier_)
                for (const Cell& q : {Cell{p.x - 1, p.y}, Cell{p.x, p.y - 1}, Cell{p.x, p.y + 1}, Cell{p.x + 1, p.y}})
                    if (mask_.inside(q.x, q.y) && mask_(q.x, q.y) == MaskEmpty) {
                        mask_(q.x, q.y) = label;
                        next_.push_back(q);
                    }
            frontier_.swap(next_);
        }
    }

    // Floods every empty region that borders a Known cell across an edge cell, then labels
    // the flooded cells Other. True when something was filled.
    bool regionPass(std::uint8_t known, std::uint8_t other)
    {
        bool filled = false;
        for (const EdgeEntry& e : edges_) {
            if (mask_(e.x, e.y) == MaskVertex) continue;
            bool nextToKnown = false;
            const Cell* seed = nullptr;
            const Cell around[4] = {{e.x - 1, e.y}, {e.x, e.y - 1}, {e.x, e.y + 1}, {e.x + 1, e.y}};
            for (const Cell& q : around) {
                if (!mask_.inside(q.x, q.y)) continue;
                if (mask_(q.x, q.y) == known) nextToKnown = true;
                if (mask_(q.x, q.y) == MaskEmpty) seed = &q;
            }
            if (!nextToKnown || !seed) continue;
            // The seed itself is only reached through its empty neighbours.
            frontier_.assign(1, *seed);
            spread(MaskFilling);
            filled = true;
        }
        if (!filled) return false;
        bool any = false;
        for (std::uint8_t& cell : mask_.cells())
            if (cell == MaskFilling) {
                cell = other;
                any = true;
            }
        return any;
    }

    ByteGrid& mask_;
    std::uint8_t pass_;
    std::vector<EdgeEntry> edges_;
    std::vector<Cell> frontier_, next_;
};

void taperEdges(ByteGrid& mask, ByteGrid& weights, const std::vector<EdgeEntry>& edges, int TaperType, int W1,
                int W2, std::uint8_t pass)
{
    std::fill(weights.cells().begin(), weights.cells().end(), 0);
    auto distance = [&](int x, int y, int x0, int y0) {
        const double dx = static_cast<double>(x - x0) / W1, dy = static_cast<double>(y - y0) / W2;
        return std::sqrt(dx * dx + dy * dy);
    };
    auto weigh = [&](int x, int y, double d) {
        const int w = roundEven(MaskTaperWeight(d, TaperType, pass));
        if (w > weights(x, y)) weights(x, y) = static_cast<std::uint8_t>(std::clamp(w, 0, 255));
    };
    auto holdsOutside = [&](int x, int y) { return mask.inside(x, y) && mask(x, y) == MaskOutside; };
    for (const EdgeEntry& e : edges) {
        if (mask(e.x, e.y) == MaskVertex) continue;
        const double c = e.y - e.x * e.S;
        const bool alongSecond = std::abs(e.S) >= 1.0;
        const int direction =
            alongSecond ? (holdsOutside(e.x, e.y + 1) ? 1 : -1) : (holdsOutside(e.x + 1, e.y) ? 1 : -1);
        int x = e.x, y = e.y;
        double centre = 0.0;
        bool walking = true;
        while (walking && centre <= 1.0) {
            Cell band[3];
            if (alongSecond) {
                y += direction;
                const int xc = roundEven((y - c) / e.S);
                band[0] = {xc - 1, y}, band[1] = {xc, y}, band[2] = {xc + 1, y};
            } else {
                x += direction;
                const int yc = roundEven(x * e.S + c);
                band[0] = {x, yc - 1}, band[1] = {x, yc}, band[2] = {x, yc + 1};
            }
            for (int b = 0; b < 3; ++b) {
                const Cell& q = band[b];
                if (!mask.inside(q.x, q.y)) {
                    walking = false;
                    break;
                }
                const double d = distance(q.x, q.y, e.x, e.y);
                if (b == 1) centre = d;
                if (mask(q.x, q.y) != MaskVertex && mask(q.x, q.y) != pass) weigh(q.x, q.y, d);
            }
        }
    }
    for (const EdgeEntry& e : edges) {
        if (mask(e.x, e.y) != MaskVertex) continue;
        mask(e.x, e.y) = pass;
        // A taper wider than the grid (up to the largest whole number) reaches its last cell.
        const int lastX = static_cast<int>(std::min<long long>(mask.firstCount() - 1, static_cast<long long>(e.x) + W1));
        const int lastY = static_cast<int>(std::min<long long>(mask.secondCount() - 1, static_cast<long long>(e.y) + W2));
        for (int x = std::max(0, e.x - W1); x <= lastX; ++x)
            for (int y = std::max(0, e.y - W2); y <= lastY; ++y) {
                const double d = distance(x, y, e.x, e.y);
                if (d <= 1.0 && mask(x, y) == MaskOutside) weigh(x, y, d);
            }
    }
    for (std::size_t i = 0; i < mask.cells().size(); ++i) {
        const std::uint8_t w = weights.cells()[i];
        std::uint8_t& cell = mask.cells()[i];
        if (w != 0)
            cell = w;
        else if (cell == MaskOutside)
            cell = 0;
    }
}

} // namespace

void BuildPolygonMask2D(int R, int C, int TaperType, int TaperWidth2, int TaperWidth1, bool PassInside,
                        std::uint16_t PassValue, int& PointCount)
{
    ByteGrid& mask = PolygonMask2D;
    if (R < 0 || C < 0) return;
    if ((mask.firstCount() != R + 2 || mask.secondCount() != C + 2) && !mask.create(R, C)) return;
    TaperWidth1 = std::max(TaperWidth1, 1);
    TaperWidth2 = std::max(TaperWidth2, 1);
    const auto pass = static_cast<std::uint8_t>(std::min<int>(PassValue, 255));
    std::fill(mask.cells().begin(), mask.cells().end(), 0);

    MaskBuilder builder(mask, pass);
    const int n = std::clamp(PointCount, 0, TraceSelectionCapacity);
    for (int i = 1; i < n; ++i)
        builder.drawSegment(SelectedRangeStart[i], SelectedList7[i], SelectedRangeStart[i + 1], SelectedList7[i + 1]);
    builder.fillOutside();
    builder.labelRegions();

    for (std::uint8_t& cell : mask.cells()) {
        if (PassInside) {
            if (cell == MaskInside) cell = pass;
        } else if (cell == MaskInside) {
            cell = MaskOutside;
        } else if (cell == MaskOutside) {
            cell = pass;
        }
    }
    ByteGrid& weights = PolygonWeights2D;
    if (TaperType > 0 && (weights.cells().size() == mask.cells().size() || weights.create(R, C)))
        taperEdges(mask, weights, builder.edges(), TaperType, TaperWidth1, TaperWidth2, pass);
}
