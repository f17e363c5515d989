#include "processing/TraceSelection.h"

#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "base/SampleNumbers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/GainCurves.h"
#include "display/PlotScale.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int Capacity = TraceSelectionCapacity;

int usedCount() { return std::clamp(SelectedTraceCount, 0, Capacity); }

// The label groups of the edit-value files.
enum class EditFileGroup { Positions, TraceNumbers, None };

EditFileGroup editFileGroup(const std::string& label)
{
    static const std::array<const char*, 7> positions = {"manual gain (y)", "manual gain (x)", "static correction",
                                                         "correct for 2 layers", "muting", "fk filter",
                                                         "fk filter-lineparts"};
    // "duplicate" too: its list names the traces written twice, and a flow asks it for one. The
    // Walsh filter's polygon: corners (column of the coefficient image, image time).
    static const std::array<const char*, 16> traces = {"markerinterpol", "reverse polarity", "set to zero", "remove",
                                                       "move", "interpolate", "insert zero traces", "split file",
                                                       "extract", "extract_2D", "swap 2 timeblocks", "replace",
                                                       "insert profile", "mix profile", "duplicate", "2D-Walsh filter"};
    for (const char* l : positions)
        if (label == l) return EditFileGroup::Positions;
    for (const char* l : traces)
        if (label == l) return EditFileGroup::TraceNumbers;
    return EditFileGroup::None;
}

// The first two fields of a line, separated by blanks or tabs; fewer when the line ends.
int splitFields(const std::string& line, std::array<std::string, 2>& fields)
{
    int n = 0;
    std::size_t pos = 0;
    while (n < 2) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
        fields[static_cast<std::size_t>(n++)] = line.substr(pos, end - pos);
        pos = end;
    }
    return n;
}

float fieldAsFloat(const std::string& text)
{
    double v = 0.0;
    return TryTextToFloat(text, '.', v) ? static_cast<float>(v) : 0.0f;
}

std::int32_t fieldAsInt(const std::string& text)
{
    std::int32_t v = 0;
    return TryTextToInt(text, v) ? v : 0;
}

// Round((value - origin) / increment), 0 while the increment is not positive.
std::int32_t positionOf(float value, double origin, float increment)
{
    return increment > 0.0f ? RoundToInt((static_cast<double>(value) - origin) / increment) : 0;
}

// The trace at profile position x: Round((x - ProfileStartPosition) / TraceIncrement) + 1, 0
// while the increment is not positive.
std::int32_t traceAtPosition(float x)
{
    return TraceIncrement > 0.0f ? positionOf(x, ProfileStartPosition, TraceIncrement) + 1 : 0;
}

} // namespace

void ClearTraceSelection()
{
    SelectedTraceCount = 0;
    SelectedTraces.fill(0);
    SelectedValues.fill(0.0f);
    SelectedValues2.fill(0.0f);
    SelectedRangeStart.fill(0);
    SelectedList7.fill(0);
    SelectedRangeEnd.fill(0);
    SelectedList9.fill(0);
}

void SelectTraceRange(bool Reset, float From, float To, float Step, float Offset)
{
    const double dx = TraceIncrement;
    const double x0 = ProfileStartPosition;
    if (Reset) SelectedTraceCount = 0;
    if (!(dx > 0.0)) return;
    const std::int64_t first = RoundToInt((From - x0) / dx) + 1LL;
    const std::int64_t last = RoundToInt((To - x0) / dx) + 1LL;
    const std::int64_t step = std::max(RoundToInt(Step / dx), 1);
    const std::int64_t offset = ClippedSampleNumber(Offset / dx, 1, std::numeric_limits<int>::max());
    SelectedTraceCount = usedCount();
    for (std::int64_t t = first; t <= last && SelectedTraceCount < Capacity; t += step) {
        ++SelectedTraceCount;
        SelectedTraces[static_cast<std::size_t>(SelectedTraceCount)] = static_cast<std::int32_t>(t);
        SelectedValues[static_cast<std::size_t>(SelectedTraceCount)] = static_cast<float>(t + offset);
    }
}

namespace {

// A Fenwick tree over the places 0..n - 1 that counts marks.
class PlaceCounts {
public:
    explicit PlaceCounts(int n) : tree_(static_cast<std::size_t>(n) + 1, 0) {}
    void mark(int place)
    {
        for (auto k = static_cast<std::size_t>(place) + 1; k < tree_.size(); k += k & (~k + 1)) ++tree_[k];
    }
    // The marks at places 0..place - 1.
    int before(int place) const
    {
        int count = 0;
        for (auto k = static_cast<std::size_t>(place); k > 0; k -= k & (~k + 1)) count += tree_[k];
        return count;
    }
    // The place of the unmarked place number `rank` (0 the first), counting only unmarked places.
    int unmarked(int rank) const
    {
        std::size_t at = 0;
        for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step /= 2) {
            const std::size_t next = at + step;
            if (next < tree_.size() && static_cast<int>(step) - tree_[next] <= rank) {
                rank -= static_cast<int>(step) - tree_[next];
                at = next;
            }
        }
        return static_cast<int>(at);
    }

private:
    std::vector<int> tree_;
};

// The order in which the exchange sort leaves the entries of one trace number k: Places are
// their places in the sequence of positive entries (ascending), Smaller counts the positive
// entries below k at places before a given place. Gives indices into Places.
//
// Why: only positive entries take part, so the sort works on their sequence alone. Within it,
// the elements <= k keep among themselves the order that the sort of their sequence alone would
// give them (in pass i the element at i and the strict running minima after it move along by one
// to the next minimum's place and the last minimum comes to i; restricted to the elements <= k
// this is the same move of their own pass, and each pass fixes one of them). In that sequence an
// entry of k moves only when it stands at the place of the pass: it goes to the place of the
// first smaller entry after it, leapfrogging the entries of k between. Followed through, the
// entries of k form a queue in which each one joins at the back where it stands, and each
// smaller entry after the first entry of k sends the front to the back. The queue at the end is
// their final order: with c entries, the t-th joins a queue of t - 1 and is followed by r_t
// smaller entries before the next one joins, each r_t a rotation.
std::vector<int> exchangeOrderOfEqualKeys(const std::vector<int>& Places, const PlaceCounts& Smaller, int smallerTotal)
{
    const auto c = static_cast<int>(Places.size());
    std::vector<int> order(static_cast<std::size_t>(c));
    if (c == 1) {
        order[0] = 0;
        return order;
    }
    // The queue as a ring in a list whose front lies at `front`: joining at the back is an
    // insertion at `front`, a rotation moves `front`. Where each joined is resolved at the end,
    // last joined first, each taking the free place of its insertion's rank.
    std::vector<int> inserted(static_cast<std::size_t>(c));
    int front = 0;
    for (int t = 0; t < c; ++t) {
        const int size = t + 1;
        inserted[static_cast<std::size_t>(t)] = front;
        const int after = Smaller.before(Places[static_cast<std::size_t>(t)] + 1);
        const int upTo = t + 1 < c ? Smaller.before(Places[static_cast<std::size_t>(t) + 1]) : smallerTotal;
        front = static_cast<int>((static_cast<std::int64_t>(front) + 1 + (upTo - after)) % size);
    }
    PlaceCounts taken(c);
    std::vector<int> list(static_cast<std::size_t>(c));
    for (int t = c - 1; t >= 0; --t) {
        const int place = taken.unmarked(inserted[static_cast<std::size_t>(t)]);
        taken.mark(place);
        list[static_cast<std::size_t>(place)] = t;
    }
    for (int q = 0; q < c; ++q) order[static_cast<std::size_t>(q)] = list[static_cast<std::size_t>((front + q) % c)];
    return order;
}

} // namespace

void SortTraceSelection()
{
    if (TraceSelectionByExchanges) {
        SortTraceSelectionByExchanges();
        return;
    }
    const int n = usedCount();
    std::int32_t* t = SelectedTraces.data();
    float* v = SelectedValues.data();
    float* w = SelectedValues2.data();
    // The positive entries' list places, and their sequence ordered by trace number (equal ones by
    // place) in runs of equal trace numbers.
    std::vector<int> slots;
    slots.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        if (t[i] > 0) slots.push_back(i);
    const auto m = static_cast<int>(slots.size());
    std::vector<int> byKey(static_cast<std::size_t>(m));
    for (int p = 0; p < m; ++p) byKey[static_cast<std::size_t>(p)] = p;
    std::stable_sort(byKey.begin(), byKey.end(), [&](int a, int b) {
        return t[slots[static_cast<std::size_t>(a)]] < t[slots[static_cast<std::size_t>(b)]];
    });
    // Each run put in the exchange sort's order, the entries below it counted by place.
    PlaceCounts smaller(m);
    std::vector<int> sorted(static_cast<std::size_t>(m)), places;
    for (int r = 0; r < m;) {
        int e = r;
        while (e < m && t[slots[static_cast<std::size_t>(byKey[static_cast<std::size_t>(e)])]] ==
                            t[slots[static_cast<std::size_t>(byKey[static_cast<std::size_t>(r)])]])
            ++e;
        places.assign(byKey.begin() + r, byKey.begin() + e);
        const std::vector<int> order = exchangeOrderOfEqualKeys(places, smaller, r);
        for (int q = 0; q < e - r; ++q)
            sorted[static_cast<std::size_t>(r + q)] = places[static_cast<std::size_t>(order[static_cast<std::size_t>(q)])];
        for (const int place : places) smaller.mark(place);
        r = e;
    }
    // The entries in that order into the positive entries' places.
    std::vector<std::int32_t> keys(static_cast<std::size_t>(m));
    std::vector<float> values(static_cast<std::size_t>(m)), values2(static_cast<std::size_t>(m));
    for (int q = 0; q < m; ++q) {
        const int from = slots[static_cast<std::size_t>(sorted[static_cast<std::size_t>(q)])];
        keys[static_cast<std::size_t>(q)] = t[from];
        values[static_cast<std::size_t>(q)] = v[from];
        values2[static_cast<std::size_t>(q)] = w[from];
    }
    for (int q = 0; q < m; ++q) {
        const int to = slots[static_cast<std::size_t>(q)];
        t[to] = keys[static_cast<std::size_t>(q)];
        v[to] = values[static_cast<std::size_t>(q)];
        w[to] = values2[static_cast<std::size_t>(q)];
    }
}

void SortTraceSelectionByExchanges()
{
    const int n = usedCount();
    std::int32_t* t = SelectedTraces.data();
    float* v = SelectedValues.data();
    float* w = SelectedValues2.data();
    for (int i = 1; i < n; ++i) {
        if (t[i] <= 0) continue; // never takes part in an exchange, and nothing <= 0 moves here
        // 0 < t[j] < t[i] in one unsigned comparison.
        auto below = static_cast<std::uint32_t>(t[i]) - 1u;
        for (int j = i + 1; j <= n; ++j) {
            if (static_cast<std::uint32_t>(t[j]) - 1u < below) {
                std::swap(t[i], t[j]);
                std::swap(v[i], v[j]);
                std::swap(w[i], w[j]);
                below = static_cast<std::uint32_t>(t[i]) - 1u;
            }
        }
    }
}

void SelectedValueRange(float& Min, float& Max)
{
    Max = -1e20f;
    Min = 1e20f;
    for (int k = 1; k <= usedCount(); ++k) {
        const float x = SelectedValues[static_cast<std::size_t>(k)];
        if (x > Max) Max = x;
        if (x < Min) Min = x;
    }
}

void RemoveDuplicateTraceSelection()
{
    const int n = usedCount();
    if (n < 2) return;
    // Entries move down over the removed ones in one pass; each one left is compared with the
    // entry kept before it, as the removal one by one compares it with its new predecessor.
    int kept = 1;
    for (int r = 2; r <= n; ++r) {
        const auto from = static_cast<std::size_t>(r);
        if (SelectedTraces[from] != 0 && SelectedTraces[from] == SelectedTraces[static_cast<std::size_t>(kept)]) continue;
        const auto to = static_cast<std::size_t>(++kept);
        SelectedTraces[to] = SelectedTraces[from];
        SelectedValues[to] = SelectedValues[from];
        SelectedValues2[to] = SelectedValues2[from];
    }
    for (int k = kept + 1; k <= n; ++k) {
        const auto e = static_cast<std::size_t>(k);
        SelectedTraces[e] = 0;
        SelectedValues[e] = 0.0f;
        SelectedValues2[e] = 0.0f;
    }
    SelectedTraceCount -= n - kept;
}

void SeparateEqualTraceNumbers()
{
    for (int i = 2; i <= usedCount(); ++i) {
        std::int32_t& t = SelectedTraces[static_cast<std::size_t>(i)];
        if (t != 0 && t == SelectedTraces[static_cast<std::size_t>(i - 1)]) ++t;
    }
}

bool ReadStaticCorrectionFile(const std::string& FileName)
{
    if (FileName.empty()) return true;
    const std::string path = ResolveExistingPath(FileName);
    std::error_code ec;
    std::ifstream f;
    if (!std::filesystem::is_directory(path, ec)) f.open(path, std::ios::binary);
    if (!f.is_open()) {
        ShowErrorAbort("error during reading file " + FileName);
        if (editFileGroup(ProcessingLabel) != EditFileGroup::None) SelectedTraceCount = 0;
        return false;
    }
    const EditFileGroup group = editFileGroup(ProcessingLabel);
    if (group == EditFileGroup::None) return true;

    const bool timeGain = ProcessingLabel == "manual gain (y)";
    int count = 0;
    std::string line;
    std::array<std::string, 2> fields;
    while (count < Capacity && ReadTextLine(f, line)) {
        const auto k = static_cast<std::size_t>(++count);
        const int n = splitFields(line, fields);
        if (group == EditFileGroup::Positions) {
            if (n >= 1) SelectedValues2[k] = fieldAsFloat(fields[0]);
            if (n >= 2) SelectedValues[k] = fieldAsFloat(fields[1]);
            // A profile position names its trace, counted from 1 as everywhere else: the value
            // entered at the position of trace k acts on trace k.
            // A time names its sample the same way: the value entered at the time of sample k
            // acts from sample k on (sample 1 lies at StartTime).
            SelectedTraces[k] = timeGain ? GainSampleAtTime(SelectedValues2[k]) : traceAtPosition(SelectedValues2[k]);
        } else {
            if (n >= 1) SelectedTraces[k] = fieldAsInt(fields[0]);
            if (n >= 2) SelectedValues[k] = fieldAsFloat(fields[1]);
        }
    }
    f.close();
    SelectedTraceCount = count;
    if (count == Capacity)
        ShowMessageDialog(MessageKind::Warning, "max. number " + std::to_string(Capacity) + " of edit values reached",
                          mbOK);
    if (timeGain) {
        ManualGainFileName = ExtractUpperFileName(FileName).substr(0, Str20Length);
        CurrentStepParameters.TypeCode = 1;
    }
    return true;
}
