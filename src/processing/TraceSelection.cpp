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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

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

void SortTraceSelection()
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
