// "suppress multiples": a flat primary picked at 40 ms and its first multiple at 80 ms on
// traces of small random noise.

#include "filters2d/SubSequenceSteps.h"

#include "FkStepTestSupport.h"
#include "base/PrivateWorkPair.h"
#include "display/PickFiles.h"
#include "processing/ClippedSamples.h"
#include "processing/TraceSelection.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

class SuppressMultiplesTest : public FkStepTest {
protected:
    static constexpr int N = 40, S = 200; // 1 ms apart from 0 ms
    static double noise(int t, int k)
    {
        std::uint32_t x = static_cast<std::uint32_t>(t * 7919 + k * 104729) * 2654435761u;
        x ^= x >> 13;
        x *= 2246822519u;
        x ^= x >> 16;
        return (static_cast<double>(x % 20001) / 10000.0 - 1.0) * 2.0; // -2..2
    }
    // Ricker of 50 Hz at 40 ms (amplitude 100) and at 80 ms (amplitude -50).
    static double sample(int t, int k)
    {
        const double time = k - 1.0;
        return 100.0 * Ricker(time - 40.0, 0.05) - 50.0 * Ricker(time - 80.0, 0.05) + noise(t, k);
    }
    void writeLine(const char* pickExtension = ".PCK")
    {
        writeProfile(N, S, sample, 1.0f, 1.0f, "ms", "METER");
        fs::create_directory(dir.file("LINEDATA"));
        PickSet picks;
        for (int t = 1; t <= N; ++t) {
            PickRecord p;
            p.TraceNumber = t;
            p.Distance = t - 1.0;
            p.TravelTime = 40.0;
            picks.Add(p);
        }
        bool error = false;
        WritePickFile(picks, error, "LINE");
        ASSERT_FALSE(error);
        if (std::string(pickExtension) != ".PCK") fs::rename(dir.file("LINEDATA/LINE.PCK"), dir.file("LINEDATA/LINE.TRV"));
        readHeader(header);
    }
    // p7 21 traces, the window 10 ms before the event over 20 ms.
    bool suppress(int type, float lastOrder, float averageTraces = 21.0f)
    {
        StepParameterCells cells{type, 0, 0, 0, 20.0f, 10.0f, lastOrder, averageTraces};
        return run(FileStep, "suppress multiples", cells, procFile("SM.DAT"));
    }
    // RMS over all traces of samples from..to (1-based).
    static double rms(const std::vector<std::vector<float>>& traces, int from, int to)
    {
        double sum = 0.0, n = 0.0;
        for (const auto& t : traces)
            for (int k = from; k <= to; ++k) sum += double(t[static_cast<std::size_t>(k - 1)]) * t[static_cast<std::size_t>(k - 1)], ++n;
        return std::sqrt(sum / n);
    }
    static std::vector<std::vector<float>> input()
    {
        std::vector<std::vector<float>> traces(N, std::vector<float>(S));
        for (int t = 1; t <= N; ++t)
            for (int k = 1; k <= S; ++k) traces[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)] = static_cast<float>(sample(t, k));
        return traces;
    }
    static double dB(double a, double b) { return 20.0 * std::log10(a / b); }
    void expectNoWorkFiles()
    {
        for (const char* f : {"rohdata/Suppress_multiples.DAT", "rohdata/Suppress_multiples.PAR", "Suppress_multiples.DAT",
                              "Suppress_multiples.PAR", "LINEDATA/Suppress_multiples.PCK", "DUMMYDAT.DAT", "DUMMYDAT2.DAT"})
            EXPECT_FALSE(fs::exists(dir.file(f))) << f;
        // Nor any of the run's own names.
        for (const char* folder : {"", "rohdata", "LINEDATA"}) {
            if (!fs::exists(dir.file(folder))) continue;
            for (const auto& entry : fs::directory_iterator(dir.file(folder))) {
                const std::string name = entry.path().filename().string();
                EXPECT_FALSE(name.starts_with("Suppress_multiples") || name.starts_with("DUMMYDAT")) << entry.path();
            }
        }
    }
};

} // namespace

TEST_F(SuppressMultiplesTest, OrdersRemoveTheirEventAndKeepTheOther)
{
    // Primary window 30..50 ms (samples 31..51), multiple window 70..90 ms (71..91).
    struct Case {
        const char* what;
        int type;
        float lastOrder;
        const char* picks;
        bool primaryRemoved;
    } cases[] = {
        {"order 1", 0, 1.0f, ".PCK", false},
        {"order 1 from .TRV", 0, 1.0f, ".TRV", false},
        {"order 0 only", 1, 0.0f, ".PCK", true},
    };
    for (const Case& c : cases) {
        fs::remove(dir.file("LINEDATA/LINE.PCK"));
        fs::remove(dir.file("LINEDATA/LINE.TRV"));
        writeLine(c.picks);
        PickRecord mark;
        mark.TraceNumber = 7;
        mark.TravelTime = 12.5;
        MainPicks.Clear();
        MainPicks.Add(mark);
        ASSERT_TRUE(suppress(c.type, c.lastOrder)) << c.what;
        const auto before = input();
        const auto after = readAll(procFile("SM.DAT"));
        ASSERT_EQ(NumberOfTraces, N) << c.what;
        ASSERT_EQ(+SamplesPerTrace, S) << c.what;
        const double primary = dB(rms(after, 31, 51), rms(before, 31, 51));
        const double multiple = dB(rms(after, 71, 91), rms(before, 71, 91));
        if (c.primaryRemoved) {
            EXPECT_LT(primary, -10.0) << c.what;
            EXPECT_LT(std::fabs(multiple), 1.0) << c.what;
        } else {
            EXPECT_LT(multiple, -10.0) << c.what;
            EXPECT_LT(std::fabs(primary), 1.0) << c.what;
        }
        ASSERT_EQ(MainPicks.Count(), 1) << c.what;
        EXPECT_EQ(+MainPicks.Records[0].TravelTime, 12.5) << c.what;
        EXPECT_EQ(StepLabel(lastHistoryEntry()), "suppress multiples");
        expectNoWorkFiles();
    }
}

TEST_F(SuppressMultiplesTest, RefusedRunsWriteNothing)
{
    struct Case {
        const char* what;
        int type;
        float lastOrder;
        bool picks;
        float averageTraces;
    } cases[] = {
        {"no pick file", 0, 1.0f, false, 21.0f},
        {"last order below the first", 0, 0.0f, true, 21.0f},
        // A running average over 2001 traces is refused by "subtracting average".
        {"failed order", 0, 1.0f, true, 2001.0f},
    };
    for (const Case& c : cases) {
        writeLine();
        if (!c.picks) fs::remove(dir.file("LINEDATA/LINE.PCK"));
        const std::size_t messages = Dialogs().texts().size();
        MainPicks.Clear();
        EXPECT_FALSE(suppress(c.type, c.lastOrder, c.averageTraces)) << c.what;
        EXPECT_EQ(MainPicks.Count(), 0) << c.what;
        if (c.averageTraces > 1000.0f) {
            EXPECT_NE(Dialogs().texts().back().find("step subtracting average of order 1 failed"), std::string::npos)
                << Dialogs().texts().back();
        }
        EXPECT_GT(Dialogs().texts().size(), messages) << c.what;
        EXPECT_FALSE(fs::exists(procFile("SM.DAT"))) << c.what;
        expectNoWorkFiles();
    }
}

// The run works in files of its own: the copies and the scaled picks are named
// "Suppress_multiples-" and the same eight random letters and digits, and the inner sequence
// ("correct picked phase") reads the picks of that name, which exist while it runs. Files and
// links at the documented names (another run's, or planted) are neither read nor written.
TEST_F(SuppressMultiplesTest, TheInnerSequenceReadsTheRunsOwnPickFile)
{
    writeLine();
    ASSERT_TRUE(suppress(0, 1.0f));
    const std::string alone = ReadWholeFile(procFile("SM.DAT"));
    fs::remove(procFile("SM.DAT"));
    readHeader(header);

    const std::string victim = dir.file("KEEP.TXT");
    std::ofstream(victim) << "the user's own\n";
    fs::create_directories(dir.file("rohdata"));
    const std::vector<std::string> planted = {"rohdata/Suppress_multiples.DAT", "rohdata/Suppress_multiples.PAR",
                                              "Suppress_multiples.DAT", "Suppress_multiples.PAR",
                                              "LINEDATA/Suppress_multiples.PCK"};
    for (const std::string& name : planted) fs::create_symlink(victim, dir.file(name));
    std::vector<std::string> read;
    std::vector<bool> picksThere;
    StepWorkFileReading = [&](const std::string& work) {
        read.push_back(work);
        const std::string name = fs::path(work).stem().string();
        picksThere.push_back(fs::is_regular_file(dir.file("LINEDATA/" + name + ".PCK")));
    };
    const bool done = suppress(0, 1.0f);
    StepWorkFileReading = nullptr;
    ASSERT_TRUE(done);
    EXPECT_EQ(ReadWholeFile(procFile("SM.DAT")), alone);
    ASSERT_EQ(read.size(), 4u); // four steps of order 1, each from the other copy
    const std::string name = fs::path(read[0]).stem().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("Suppress_multiples-[0-9A-Z]{8}"))) << name;
    for (std::size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(fs::path(read[k]).filename().string(), name + ".DAT") << k;
        EXPECT_TRUE(picksThere[k]) << k;
    }
    EXPECT_EQ(fs::path(read[0]).parent_path().filename().string(), "rohdata");
    EXPECT_EQ(fs::path(read[1]).parent_path(), dir.path());
    for (const std::string& link : planted) {
        EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
        EXPECT_EQ(fs::read_symlink(dir.file(link)), fs::path(victim)) << link;
    }
    EXPECT_EQ(ReadWholeFile(victim), "the user's own\n");
    for (const std::string& link : planted) fs::remove(dir.file(link));
    expectNoWorkFiles();
}

// An order whose multiple lies so late that its subtraction window begins after the trace's end
// (the pick at 40 ms: order 5 at 240 ms, its window from 230 ms after the last sample at 199 ms)
// is left out and said in the user's numbers; the step goes on and its output is that of the
// orders before. Orders that all lie beyond leave the input as it was.
TEST_F(SuppressMultiplesTest, AnOrderBeyondTheTraceEndIsLeftOutAndTheNextOrderFollows)
{
    writeLine();
    ASSERT_TRUE(suppress(0, 4.0f));
    const auto fourOrders = readAll(procFile("SM.DAT"));
    fs::remove(procFile("SM.DAT"));
    readHeader(header);
    struct Case {
        const char* what;
        float lastOrder;
        double pick; // ms
        std::vector<const char*> said;
    } cases[] = {
        {"order 5 beyond", 5.0f, 40.0,
         {"suppress multiples: order 5 left out - its multiple lies at 240 ms, the subtraction window from 230 ms "
          "begins after the trace's end at 199 ms"}},
        {"orders 1 and 2 beyond", 2.0f, 150.0,
         {"suppress multiples: orders 1 to 2 left out - the multiple of order 1 lies at 300 ms, the subtraction window "
          "from 290 ms begins after the trace's end at 199 ms, the later ones later still"}},
        // A last order of a thousand million: the orders past the end are one line, not a loop.
        {"orders 5 to 1e9 beyond", 1e9f, 40.0,
         {"suppress multiples: orders 5 to 1000000000 left out - the multiple of order 5 lies at 240 ms, the "
          "subtraction window from 230 ms begins after the trace's end at 199 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLine();
        PickSet picks;
        for (int t = 1; t <= N; ++t) {
            PickRecord p;
            p.TraceNumber = t;
            p.Distance = t - 1.0;
            p.TravelTime = static_cast<float>(c.pick);
            picks.Add(p);
        }
        bool error = false;
        WritePickFile(picks, error, "LINE");
        ASSERT_FALSE(error);
        Dialogs().reset();
        bool done = false;
        {
            StepClipReport step; // says what the step wants said when it ends
            done = suppress(0, c.lastOrder);
        }
        ASSERT_TRUE(done) << testing::PrintToString(Dialogs().texts());
        const auto after = readAll(procFile("SM.DAT"));
        EXPECT_TRUE(after == (c.pick == 40.0 ? fourOrders : input()));
        ASSERT_EQ(Dialogs().texts().size(), 1u) << testing::PrintToString(Dialogs().texts());
        for (const char* line : c.said)
            EXPECT_NE(Dialogs().texts()[0].find(line), std::string::npos) << Dialogs().texts()[0];
        EXPECT_EQ(Dialogs().texts()[0].find("p5"), std::string::npos);
        EXPECT_EQ(StepLabel(lastHistoryEntry()), "suppress multiples");
        fs::remove(procFile("SM.DAT"));
        expectNoWorkFiles();
    }
}

// A window that starts p5 before the event so far that it ends before the trace's start holds no
// sample: the step is refused in its own values (p5 as typed, the window of the order and where
// it ends in the input's time), not in those of the subtraction it runs on the flattened copy.
// The pick at 40 ms, order 1: the multiple at 80 ms; the window of p4 = 20 ms from 80 - 1e9 ms
// ends at 80 - 1e9 + 20 = -999999900 ms, before the first sample at 0 ms.
TEST_F(SuppressMultiplesTest, AWindowBeforeTheTraceStartIsRefusedInTheTypedValues)
{
    writeLine();
    Dialogs().reset();
    StepParameterCells cells{0, 0, 0, 0, 20.0f, 1e9f, 1.0f, 21.0f};
    EXPECT_FALSE(run(FileStep, "suppress multiples", cells, procFile("SM.DAT")));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(),
              "suppress multiples: p5 (start of the window before the event) = 1000000000 puts the subtraction window "
              "of order 1 (p4 = 20 ms long, its multiple at up to 80 ms) before the trace's start at 0 ms: it ends at "
              "-999999900 ms and holds no sample - " + data + " has not been processed")
        << testing::PrintToString(Dialogs().texts());
    for (const std::string& text : Dialogs().texts())
        EXPECT_EQ(text.find("subtracting average"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(procFile("SM.DAT")));
    expectNoWorkFiles();
}

// The sort of the edit list puts equal trace numbers in the order of its exchange sort: with the
// picks of the line in a scrambled order and a second pick, 3 ms later, on every third trace
// (the one kept of the two is the one the sort puts first), the step writes the same bytes with
// the list sorted in O(n log n) as with the exchanges themselves.
TEST_F(SuppressMultiplesTest, WritesTheSameBytesAsWithTheListsExchangeSort)
{
    writeLine();
    PickSet picks;
    for (int i = 0; i < N; ++i) {
        const int t = (7 * i) % N + 1;
        for (int second = 0; second <= (t % 3 == 0 ? 1 : 0); ++second) {
            PickRecord p;
            p.TraceNumber = t;
            p.Distance = t - 1.0;
            p.TravelTime = 40.0 + 3.0 * second;
            if (second == 1 && i % 2 == 0) picks.Add(p);
            else picks.Records.insert(picks.Records.begin() + picks.Count() / 2, p);
        }
    }
    bool error = false;
    WritePickFile(picks, error, "LINE");
    ASSERT_FALSE(error);
    ASSERT_TRUE(suppress(0, 2.0f));
    const std::string sorted = ReadWholeFile(procFile("SM.DAT"));
    fs::remove(procFile("SM.DAT"));
    readHeader(header);
    TraceSelectionByExchanges = true;
    const bool done = suppress(0, 2.0f);
    TraceSelectionByExchanges = false;
    ASSERT_TRUE(done);
    const std::string exchanged = ReadWholeFile(procFile("SM.DAT"));
    ASSERT_FALSE(sorted.empty());
    ASSERT_EQ(exchanged.size(), sorted.size());
    const auto differing = std::mismatch(sorted.begin(), sorted.end(), exchanged.begin());
    EXPECT_TRUE(differing.first == sorted.end()) << "first differing byte " << (differing.first - sorted.begin());
}
