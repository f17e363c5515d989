#include "processing/TraceSelection.h"

#include "ProcessingTestSupport.h"
#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Entries 1..n of the three arrays that move together.
struct Entries {
    std::vector<int> traces;
    std::vector<float> values;
    std::vector<float> values2;
    bool operator==(const Entries&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entries& e)
{
    os << "traces";
    for (int t : e.traces) os << ' ' << t;
    os << " / values";
    for (float v : e.values) os << ' ' << v;
    os << " / values2";
    for (float v : e.values2) os << ' ' << v;
    return os;
}

void SetEntries(const Entries& e)
{
    for (std::size_t k = 0; k < e.traces.size(); ++k) {
        SelectedTraces[k + 1] = e.traces[k];
        SelectedValues[k + 1] = e.values[k];
        SelectedValues2[k + 1] = e.values2[k];
    }
    SelectedTraceCount = static_cast<int>(e.traces.size());
}

Entries GetEntries(int n)
{
    Entries e;
    for (int k = 1; k <= n; ++k) {
        e.traces.push_back(SelectedTraces[static_cast<std::size_t>(k)]);
        e.values.push_back(SelectedValues[static_cast<std::size_t>(k)]);
        e.values2.push_back(SelectedValues2[static_cast<std::size_t>(k)]);
    }
    return e;
}

// Values 1, 2, 3, ... and ten times that as second values, so that each entry is known by
// its value wherever the trace numbers put it.
Entries Numbered(const std::vector<int>& traces)
{
    Entries e{traces, {}, {}};
    for (std::size_t k = 0; k < traces.size(); ++k) {
        e.values.push_back(static_cast<float>(k + 1));
        e.values2.push_back(static_cast<float>(10 * (k + 1)));
    }
    return e;
}

class TraceSelection : public ProcessingStateTest {};

TEST_F(TraceSelection, ClearEmptiesAllArraysButTheGainPositionsAndTheAnalysisArray)
{
    SelectedTraceCount = 7;
    for (std::size_t k : {std::size_t{1}, std::size_t{16000}, std::size_t{32000}}) {
        SelectedTraces[k] = 1;
        SelectedSamplePositions[k] = 2;
        SelectedList3[k] = 3;
        SelectedValues[k] = 4;
        SelectedValues2[k] = 5;
        SelectedRangeStart[k] = 6;
        SelectedList7[k] = 7;
        SelectedRangeEnd[k] = 8;
        SelectedList9[k] = 9;
    }
    ClearTraceSelection();
    EXPECT_EQ(SelectedTraceCount, 0);
    for (std::size_t k : {std::size_t{1}, std::size_t{16000}, std::size_t{32000}}) {
        EXPECT_EQ(SelectedTraces[k], 0);
        EXPECT_EQ(SelectedSamplePositions[k], 2);
        EXPECT_EQ(SelectedList3[k], 3);
        EXPECT_EQ(SelectedValues[k], 0.0f);
        EXPECT_EQ(SelectedValues2[k], 0.0f);
        EXPECT_EQ(SelectedRangeStart[k], 0);
        EXPECT_EQ(SelectedList7[k], 0);
        EXPECT_EQ(SelectedRangeEnd[k], 0);
        EXPECT_EQ(SelectedList9[k], 0);
    }
}

struct RangeCase {
    const char* name;
    bool reset;
    float from, to, step, offset;
    float dx;
    double x0;
    int countBefore;
    std::vector<int> traces; // entries after those present before
    std::vector<float> values;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class SelectRange : public ProcessingStateTableTest<RangeCase> {};

TEST_P(SelectRange, AppendsARegularRunOfTraces)
{
    const RangeCase& c = GetParam();
    TraceIncrement = c.dx;
    ProfileStartPosition = c.x0;
    SetEntries(Numbered(std::vector<int>(static_cast<std::size_t>(2), 99)));
    SelectedTraceCount = c.countBefore;
    SelectTraceRange(c.reset, c.from, c.to, c.step, c.offset);
    const int start = c.reset ? 0 : c.countBefore;
    ASSERT_EQ(SelectedTraceCount, start + static_cast<int>(c.traces.size()));
    const Entries got = GetEntries(SelectedTraceCount);
    EXPECT_EQ(std::vector<int>(got.traces.begin() + start, got.traces.end()), c.traces);
    EXPECT_EQ(std::vector<float>(got.values.begin() + start, got.values.end()), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SelectRange,
    ::testing::Values(
        // 0..10 m by 2 m at 0.5 m: traces 1 + 0, 4, ..., 20; offset 1 m is 2 traces + 1.
        RangeCase{"PartExample", true, 0, 10, 2, 1, 0.5f, 0.0, 2, {1, 5, 9, 13, 17, 21}, {4, 8, 12, 16, 20, 24}},
        RangeCase{"AppendsWithoutReset", false, 0, 10, 2, 1, 0.5f, 0.0, 2, {1, 5, 9, 13, 17, 21}, {4, 8, 12, 16, 20, 24}},
        // Start 100 m, 1 m apart: 103..105 m are traces 4..6; a step below one trace is 1;
        // a negative offset still adds at least 1.
        RangeCase{"ShiftedStart", true, 103, 105, 0.2f, -3, 1.0f, 100.0, 0, {4, 5, 6}, {5, 6, 7}},
        // To before From: nothing.
        RangeCase{"EmptyRange", true, 5, 4, 1, 0, 1.0f, 0.0, 2, {}, {}},
        // Halves go to the even neighbour: 2.5 -> 2, 4.5 -> 4 (+1 each).
        RangeCase{"HalvesToEven", true, 2.5f, 4.5f, 1, 0, 1.0f, 0.0, 0, {3, 4, 5}, {4, 5, 6}},
        // No trace spacing: the list is emptied by the reset and nothing appended.
        RangeCase{"NoTraceIncrement", true, 0, 10, 1, 0, 0.0f, 0.0, 2, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceSelection, RangeStopsAt32000Entries)
{
    TraceIncrement = 1.0f;
    SelectedTraceCount = 31990;
    SelectTraceRange(false, 0, 1000, 1, 0);
    EXPECT_EQ(SelectedTraceCount, 32000);
    EXPECT_EQ(SelectedTraces[32000], 10);
}

struct ListCase {
    const char* name;
    Entries before;
    Entries after;
    int count;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SortSelection : public ProcessingStateTableTest<ListCase> {};

TEST_P(SortSelection, ExchangeSortKeepsItsOrderOfEqualKeysAndThePlacesOfEmptyEntries)
{
    const ListCase& c = GetParam();
    SetEntries(c.before);
    SortTraceSelection();
    EXPECT_EQ(GetEntries(static_cast<int>(c.before.traces.size())), c.after);
    EXPECT_EQ(SelectedTraceCount, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SortSelection,
    ::testing::Values(
        ListCase{"ZeroStaysInPlace", Numbered({7, 0, 3}), {{3, 0, 7}, {3, 2, 1}, {30, 20, 10}}, 3},
        // By hand: i = 1 meets the 1 at j = 4 and takes it, the first 5 going to place 4; the
        // other two 5s are never exchanged (equal keys), the 0 never.
        ListCase{"EqualKeysByHand", Numbered({5, 5, 5, 1, 0}), {{1, 5, 5, 5, 0}, {4, 2, 3, 1, 5}, {40, 20, 30, 10, 50}}, 5},
        // By hand: the 3 at place 2 goes to 1, then the 1 at place 4; 5a ends after 5c.
        ListCase{"EqualKeysSecondRun", Numbered({5, 3, 5, 1, 3}),
                 {{1, 3, 3, 5, 5}, {4, 2, 5, 1, 3}, {40, 20, 50, 10, 30}}, 5},
        ListCase{"NegativeStaysInPlace", Numbered({4, -2, 1, 3}), {{1, -2, 3, 4}, {3, 2, 4, 1}, {30, 20, 40, 10}}, 4},
        // By hand: i = 1 meets the 1 at j = 3 and takes it, the first 2 going to place 3 behind
        // the second: a sort that keeps equal keys in their first order would give 3, 1, 2.
        ListCase{"EqualKeysLeapfrog", Numbered({2, 2, 1}), {{1, 2, 2}, {3, 2, 1}, {30, 20, 10}}, 3},
        ListCase{"SingleEntry", Numbered({8}), Numbered({8}), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceSelection, SortTouchesNothingBeyondTheCount)
{
    SetEntries(Numbered({3, 2, 1}));
    SelectedTraceCount = 2;
    SortTraceSelection();
    EXPECT_EQ(GetEntries(3), (Entries{{2, 3, 1}, {2, 1, 3}, {20, 10, 30}}));
}

// The exchange sort written out as it is stated, on a copy of the entries: for i = 1..n - 1 and
// j = i + 1..n, entries i and j are exchanged when T[j] < T[i] and both are > 0.
Entries LiteralExchangeSort(Entries e)
{
    const std::size_t n = e.traces.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (e.traces[j] < e.traces[i] && e.traces[j] > 0 && e.traces[i] > 0) {
                std::swap(e.traces[i], e.traces[j]);
                std::swap(e.values[i], e.values[j]);
                std::swap(e.values2[i], e.values2[j]);
            }
    return e;
}

// Every list of up to 7 entries drawn from -1, 0, 1, 2 and 3 (97,655 lists, with every pattern of
// repeats, empty entries and exchanges that short lists can hold) comes out as the exchange sort
// leaves it, each entry known by its values.
TEST_F(TraceSelection, SortGivesTheExchangeSortsOrderOnEveryShortList)
{
    const std::vector<int> keys = {-1, 0, 1, 2, 3};
    int lists = 0, differing = 0;
    for (std::size_t n = 1; n <= 7; ++n) {
        std::vector<std::size_t> digit(n, 0);
        for (bool more = true; more;) {
            std::vector<int> traces(n);
            for (std::size_t k = 0; k < n; ++k) traces[k] = keys[digit[k]];
            const Entries before = Numbered(traces);
            SetEntries(before);
            SortTraceSelection();
            ++lists;
            if (GetEntries(static_cast<int>(n)) != LiteralExchangeSort(before) && ++differing <= 5)
                ADD_FAILURE() << "from " << before << "\n got " << GetEntries(static_cast<int>(n)) << "\n not "
                              << LiteralExchangeSort(before);
            more = false;
            for (std::size_t k = 0; k < n && !more; ++k) {
                more = ++digit[k] < keys.size();
                if (!more) digit[k] = 0;
            }
        }
    }
    EXPECT_EQ(lists, 97655);
    EXPECT_EQ(differing, 0);
}

struct RandomListCase {
    const char* name;
    int lists;       // how many
    int shortest, longest; // entries
    int largest;     // trace numbers 1..largest
    double empty;    // share of entries <= 0 (half 0, half negative)
    unsigned seed;
};

void PrintTo(const RandomListCase& c, std::ostream* os) { *os << c.name; }

class SortRandomLists : public ProcessingStateTableTest<RandomListCase> {};

// Random lists with many repeats, zeros and negative numbers come out as the exchange sort leaves
// them; the count stays.
TEST_P(SortRandomLists, GivesTheExchangeSortsOrder)
{
    const RandomListCase& c = GetParam();
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> length(c.shortest, c.longest), trace(1, c.largest), negative(-1000, -1);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    int differing = 0;
    for (int list = 0; list < c.lists; ++list) {
        std::vector<int> traces(static_cast<std::size_t>(length(random)));
        for (int& t : traces) {
            const double u = share(random);
            t = u < c.empty / 2 ? 0 : u < c.empty ? negative(random) : trace(random);
        }
        const Entries before = Numbered(traces);
        SetEntries(before);
        SortTraceSelection();
        const auto n = static_cast<int>(traces.size());
        EXPECT_EQ(SelectedTraceCount, n);
        if (GetEntries(n) != LiteralExchangeSort(before) && ++differing <= 3)
            ADD_FAILURE() << "list " << list << " of " << n << " entries differs";
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SortRandomLists,
    ::testing::Values(RandomListCase{"FewTraceNumbersManyRepeats", 3000, 1, 60, 4, 0.2, 1},
                      RandomListCase{"SomeRepeats", 2000, 1, 300, 100, 0.1, 2},
                      RandomListCase{"MostlyEmpty", 2000, 1, 200, 10, 0.8, 3},
                      RandomListCase{"NoEmptyEntries", 2000, 1, 200, 20, 0.0, 4},
                      RandomListCase{"AllRepeatsOfOne", 500, 1, 100, 1, 0.3, 5},
                      RandomListCase{"LongListsFewNumbers", 20, 1000, 5000, 50, 0.05, 6},
                      // A long list with trace numbers repeated as the edit lists of long lines
                      // repeat them.
                      RandomListCase{"LongList", 1, 8000, 8000, 5000, 0.01, 7}),
    [](const auto& info) { return std::string(info.param.name); });

class RemoveDuplicates : public ProcessingStateTableTest<ListCase> {};

TEST_P(RemoveDuplicates, KeepsTheFirstOfEveryRunAndClearsTheFreedEntries)
{
    const ListCase& c = GetParam();
    SetEntries(c.before);
    SelectedTraces[c.before.traces.size() + 1] = 77; // beyond the count: untouched
    RemoveDuplicateTraceSelection();
    EXPECT_EQ(SelectedTraceCount, c.count);
    EXPECT_EQ(GetEntries(static_cast<int>(c.before.traces.size())), c.after);
    EXPECT_EQ(SelectedTraces[c.before.traces.size() + 1], 77);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveDuplicates,
    ::testing::Values(
        ListCase{"PartExample", Numbered({2, 2, 2, 5}), {{2, 5, 0, 0}, {1, 4, 0, 0}, {10, 40, 0, 0}}, 2},
        ListCase{"ZerosAreNoTraces", Numbered({0, 0, 3, 3}), {{0, 0, 3, 0}, {1, 2, 3, 0}, {10, 20, 30, 0}}, 3},
        ListCase{"OnlyNeighbours", Numbered({4, 4, 1, 4}), {{4, 1, 4, 0}, {1, 3, 4, 0}, {10, 30, 40, 0}}, 3},
        ListCase{"NoRepeats", Numbered({1, 2, 3}), Numbered({1, 2, 3}), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceSelection, SeparatesRepeatedTraceNumbersInOnePass)
{
    struct Case {
        std::vector<int> before, after;
    };
    for (const Case& c : {Case{{5, 5, 5}, {5, 6, 5}}, Case{{3, 3, 4}, {3, 4, 5}}, Case{{0, 0, 7, 7}, {0, 0, 7, 8}}}) {
        SetEntries(Numbered(c.before));
        SeparateEqualTraceNumbers();
        EXPECT_EQ(GetEntries(static_cast<int>(c.before.size())).traces, c.after);
    }
}

TEST_F(TraceSelection, ValueRangeOfTheUsedEntries)
{
    float lo = 0, hi = 0;
    SelectedValues[1] = 5;
    SelectedValueRange(lo, hi);
    EXPECT_EQ(lo, 1e20f);
    EXPECT_EQ(hi, -1e20f);
    SetEntries(Entries{{1, 2, 3}, {3, -2, 7}, {0, 0, 0}});
    SelectedValues[4] = 100; // beyond the count
    SelectedValueRange(lo, hi);
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 7.0f);
}

// --- Edit-value files ------------------------------------------------------------------

struct EditFileCase {
    const char* name;
    const char* label;
    std::string text;
    Entries before; // the list before reading
    Entries after;  // entries 1..n afterwards
    int count;
};

void PrintTo(const EditFileCase& c, std::ostream* os) { *os << c.name; }

class EditValueFile : public ProcessingStateTableTest<EditFileCase> {
protected:
    TempDir dir;
};

TEST_P(EditValueFile, IsReadByTheLabelOfTheStep)
{
    const EditFileCase& c = GetParam();
    TraceIncrement = 1.0f;
    ProfileStartPosition = 0.0;
    TimeIncrement = 0.5f;
    StartTime = 2.5;
    SetEntries(c.before);
    ProcessingLabel = c.label;
    const std::string name = dir.file("edit.txt");
    std::ofstream(name, std::ios::binary) << c.text;
    EXPECT_TRUE(ReadStaticCorrectionFile(name));
    EXPECT_EQ(SelectedTraceCount, c.count);
    EXPECT_EQ(GetEntries(static_cast<int>(c.after.traces.size())), c.after);
    EXPECT_TRUE(Dialogs().texts().empty());
}

const Entries Prepared{{22, 33, 44}, {2.5f, 3.5f, 4.5f}, {7, 8, 9}};

INSTANTIATE_TEST_SUITE_P(
    Files, EditValueFile,
    ::testing::Values(
        // Positions 10 and 20 m at 1 m from 0 are traces 11 and 21 (trace 1 at 0 m).
        EditFileCase{"StaticCorrection", "static correction", "10 0.5\n20 -0.25\n", {},
                     {{11, 21}, {0.5f, -0.25f}, {10, 20}}, 2},
        // A time names its sample, counted from 1 at the start time: (12.5 - 2.5) / 0.5 + 1 = 21.
        EditFileCase{"ManualGainTime", "manual gain (y)", "12.5 3\r\n", {}, {{21}, {3}, {12.5f}}, 1},
        // Halves to even: 2.5 m -> 2 + 1, 3.5 m -> 4 + 1.
        EditFileCase{"PositionHalvesToEven", "muting", "2.5 1\n3.5 1\n", {}, {{3, 5}, {1, 1}, {2.5f, 3.5f}}, 2},
        // One number leaves the second column, an empty line both (still counted); blanks and
        // tabs around the numbers and at the line end are allowed.
        EditFileCase{"MissingColumnsKeepTheirValues", "remove", "7\n\n\t9  2.5 \n", Prepared,
                     {{7, 33, 9}, {2.5f, 3.5f, 2.5f}, {7, 8, 9}}, 3},
        EditFileCase{"MissingColumnsOfPositions", "fk filter", "4\n\n", Prepared, {{5, 9, 44}, {2.5f, 3.5f, 4.5f}, {4, 8, 9}}, 2},
        // Text that is no number gives 0; a third number is skipped.
        EditFileCase{"TextIsZero", "move", "abc 5 6\n3 x\n", {}, {{0, 3}, {5, 0}, {0, 0}}, 2},
        EditFileCase{"LastLineWithoutLineEnd", "extract", "1 1\n2 2", {}, {{1, 2}, {1, 2}, {0, 0}}, 2},
        EditFileCase{"EmptyFile", "interpolate", "", Prepared, Prepared, 0},
        // The traces that "duplicate" writes twice, by their numbers.
        EditFileCase{"DuplicateTraceNumbers", "duplicate", "2 0\n4 0\n", {}, {{2, 4}, {0, 0}, {0, 0}}, 2},
        // A label of neither group leaves a prepared list untouched.
        EditFileCase{"OtherLabel", "bandpass", "1 2\n3 4\n", Prepared, Prepared, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TraceSelection, ManualGainFileNamesTheHeaderAndSetsTheTypeCode)
{
    TempDir dir;
    TimeIncrement = 1.0f;
    ProcessingLabel = "manual gain (y)";
    const std::string name = dir.file("ygain.import");
    std::ofstream(name) << "4 6\n";
    ASSERT_TRUE(ReadStaticCorrectionFile(name));
    EXPECT_EQ(ManualGainFileName, "YGAIN.IMPORT");
    EXPECT_EQ(+CurrentStepParameters.TypeCode, 1);
}

TEST_F(TraceSelection, AnEditFileOf40000LinesGives32000EntriesAndTheWarning)
{
    TempDir dir;
    ProcessingLabel = "remove";
    const std::string name = dir.file("many.txt");
    {
        std::ofstream f(name);
        for (int k = 1; k <= 40000; ++k) f << k << ' ' << k % 7 << '\n';
    }
    ASSERT_TRUE(ReadStaticCorrectionFile(name));
    EXPECT_EQ(SelectedTraceCount, 32000);
    EXPECT_EQ(SelectedTraces[32000], 32000);
    EXPECT_EQ(SelectedValues[32000], 32000 % 7);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(Dialogs().messages()[0].text, "max. number 32000 of edit values reached");
}

TEST_F(TraceSelection, AnUnreadableEditFileIsReportedOnceAndFails)
{
    TempDir dir;
    const std::string missing = dir.file("nothere.txt");
    for (const char* label : {"static correction", "remove"}) {
        Dialogs().reset();
        SetEntries(Prepared);
        ProcessingLabel = label;
        EXPECT_FALSE(ReadStaticCorrectionFile(missing)) << label;
        EXPECT_EQ(SelectedTraceCount, 0) << label;
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during reading file " + missing});
    }
    // A folder is no edit file either.
    Dialogs().reset();
    EXPECT_FALSE(ReadStaticCorrectionFile(dir.path().string()));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
    // No name: nothing to read, nothing changes.
    Dialogs().reset();
    SetEntries(Prepared);
    EXPECT_TRUE(ReadStaticCorrectionFile(""));
    EXPECT_EQ(SelectedTraceCount, 3);
    EXPECT_TRUE(Dialogs().texts().empty());
}

} // namespace
