// The per-file table of marker traces and receiver coordinates that the plot takes instead of
// reading every trace.

#include "base/TraceMarkerTable.h"

#include "DataFileFixture.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include "base/RecordFile.h"
#include "base/WorkerThreads.h"

namespace {

using Runs = std::vector<std::pair<int, int>>;

class TraceMarkerTableTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        ForgetMarkerTables();
        data = dir.file("LINE.DAT");
    }
    void TearDown() override
    {
        ForgetMarkerTables();
        MarkerTablePassStarts = nullptr;
        MarkerTableStoredFromBytes = std::int64_t(64) << 20;
        MarkerTablePartedFromBytes = std::int64_t(64) << 20;
        MaxWorkerThreads = 0;
        MarkerTableStoreFolder.clear();
        BaseStateTest::TearDown();
    }
    // Ten traces: markers 1 at trace 3, 150 at 7 and -2 at 8; receiver x on traces 4..6,
    // receiver z alone on trace 9; distance 0.5 per trace.
    void writeLine(int format, int markerTrace = 3)
    {
        WriteTestDataFile(data, format, 10, 6, [markerTrace](int i, TraceHeader& h, float* s) {
            h.Distance = 0.5 * i;
            if (i == markerTrace) h.Marker = 1;
            if (i == 7) h.Marker = 150;
            if (i == 8) h.Marker = -2;
            if (i >= 4 && i <= 6) h.ReceiverX = 100.0 + i;
            if (i == 9) h.ReceiverZ = 12.5;
            s[1] = 1000.0f; // samples play no part
        });
        ForgetMarkerTables(); // read as another program's file: no table from its writing
    }
    std::string data;
};

TEST_F(TraceMarkerTableTest, MarkersAndCoordinateRunsInEveryFormat)
{
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        writeLine(format);
        const TraceMarkerTable* t = MarkerTableOf(data);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Traces, 10);
        ASSERT_EQ(t->Markers.size(), 3u);
        const int traces[] = {3, 7, 8};
        const int codes[] = {1, 150, -2};
        const double distances[] = {1.5, 3.5, 4.0};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(t->Markers[k].Trace, traces[k]);
            EXPECT_EQ(t->Markers[k].Marker, codes[k]);
            EXPECT_EQ(t->Markers[k].Distance, distances[k]);
        }
        EXPECT_EQ(t->ReceiverXYRuns, (Runs{{4, 6}}));
        EXPECT_EQ(t->ReceiverXYZRuns, (Runs{{4, 6}, {9, 9}}));
    }
}

// A large file is passed over in parts on worker threads (here 2048 traces in four parts of
// 512 on four or more cores): the table is that of one pass, with markers on both sides of each
// border in order and runs that cross a border joined, on one thread or all.
TEST_F(TraceMarkerTableTest, APassInPartsGivesTheTableOfOnePass)
{
    WriteTestDataFile(data, 2, 2048, 4, [](int i, TraceHeader& h, float*) {
        h.Distance = i;
        if (i % 100 == 0 || i == 512 || i == 513 || i == 2048) h.Marker = static_cast<std::int16_t>(i % 1000 + 1);
        if (i >= 500 && i <= 1100) h.ReceiverX = 1.0;
        if (i == 1536 || i == 1537) h.ReceiverZ = 2.0;
        if (i == 1) h.ReceiverY = 3.0;
    });
    std::vector<int> expectedTraces;
    for (int i = 1; i <= 2048; ++i)
        if (i % 100 == 0 || i == 512 || i == 513 || i == 2048) expectedTraces.push_back(i);
    MarkerTablePartedFromBytes = 1;
    int passes = 0;
    MarkerTablePassStarts = [&] { ++passes; };
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        ForgetMarkerTables();
        passes = 0;
        const TraceMarkerTable* t = MarkerTableOf(data);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(t->Traces, 2048);
        std::vector<int> traces;
        for (const MarkerTrace& m : t->Markers) {
            traces.push_back(m.Trace);
            EXPECT_EQ(m.Marker, m.Trace % 1000 + 1);
            EXPECT_EQ(m.Distance, m.Trace);
        }
        EXPECT_EQ(traces, expectedTraces);
        EXPECT_EQ(t->ReceiverXYRuns, (Runs{{1, 1}, {500, 1100}}));
        EXPECT_EQ(t->ReceiverXYZRuns, (Runs{{1, 1}, {500, 1100}, {1536, 1537}}));
    }
}

TEST_F(TraceMarkerTableTest, RangeQueries)
{
    writeLine(3);
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    struct Case {
        int first, last;
        bool xy, xyz;
        std::size_t markers;
    };
    const Case cases[] = {
        {1, 3, false, false, 1}, {1, 4, true, true, 1},  {7, 8, false, false, 2},
        {7, 9, false, true, 2},  {10, 12, false, false, 0}, {6, 6, true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceMarkerTable::AnyIn(t->ReceiverXYRuns, c.first, c.last), c.xy) << c.first << ".." << c.last;
        EXPECT_EQ(TraceMarkerTable::AnyIn(t->ReceiverXYZRuns, c.first, c.last), c.xyz) << c.first << ".." << c.last;
        const auto [begin, end] = t->MarkersIn(c.first, c.last);
        EXPECT_EQ(end - begin, c.markers) << c.first << ".." << c.last;
    }
    // Shown markers: comment codes (101 and above) only, or every code but 0 when the header
    // integer 460 is 1; the count stops at its limit.
    HeaderInt460 = 0;
    EXPECT_EQ(CountShownMarkers(*t, 1, 10, 100), 1);
    HeaderInt460 = 1;
    EXPECT_EQ(CountShownMarkers(*t, 1, 10, 100), 3);
    EXPECT_EQ(CountShownMarkers(*t, 1, 10, 2), 2);
    EXPECT_EQ(CountShownMarkers(*t, 4, 7, 100), 1);
}

TEST_F(TraceMarkerTableTest, DrawingSeesEachMarkerInTheCurrentHeaderAndGetsItBack)
{
    writeLine(2);
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    HeaderInt460 = 1;
    CurrentTraceHeader.Marker = 42;
    CurrentTraceHeader.Distance = -1.0;
    std::vector<std::tuple<int, int, double>> seen;
    ForEachShownMarker(*t, 1, 7, [&](int trace) {
        seen.emplace_back(trace, int(CurrentTraceHeader.Marker), double(CurrentTraceHeader.Distance));
    });
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, double>>{{3, 1, 1.5}, {7, 150, 3.5}}));
    EXPECT_EQ(int(CurrentTraceHeader.Marker), 42);
    EXPECT_EQ(double(CurrentTraceHeader.Distance), -1.0);
}

TEST_F(TraceMarkerTableTest, AChangedFileGetsANewTable)
{
    writeLine(3);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    EXPECT_EQ(MarkerTableOf(data)->Markers.front().Trace, 3);
    // Rewritten by the program at once, same size: the marker moved to trace 5.
    writeLine(3, 5);
    EXPECT_EQ(MarkerTableOf(data)->Markers.front().Trace, 5);
    // Grown by another program: a record cut short at the end counts as a trace.
    {
        std::ofstream more(data, std::ios::binary | std::ios::app);
        more << "x";
    }
    EXPECT_EQ(MarkerTableOf(data)->Traces, 11);
    std::filesystem::remove(data);
    EXPECT_EQ(MarkerTableOf(data), nullptr);
}

TEST_F(TraceMarkerTableTest, ReadsInBatchesJoinIntoOneTable)
{
    // 2000 traces read 512 records at a time: a receiver run over traces 400..1600 crosses every
    // border between batches, another starts exactly at the first trace of the last batch (1537),
    // and markers lie on both sides of each border and of other round numbers. A last record cut
    // short after its marker field is a trace of its own with that marker.
    const std::vector<int> markerTraces = {1, 500, 501, 512, 513, 1000, 1001, 1024, 1025, 1536, 1537, 2000};
    WriteTestDataFile(data, 3, 2000, 8, [&](int i, TraceHeader& h, float*) {
        h.Distance = 0.25 * i;
        if (std::find(markerTraces.begin(), markerTraces.end(), i) != markerTraces.end()) h.Marker = static_cast<std::int16_t>(i % 300 + 1);
        if (i >= 400 && i <= 1600) h.ReceiverY = 5.0;
        if (i >= 1537 && i <= 1700) h.ReceiverZ = 1.0;
    });
    ForgetMarkerTables();
    {
        // A 2001st record of only its first 64 bytes, marker 77 in them.
        std::vector<unsigned char> head(64, 0);
        const std::int16_t marker = 77;
        std::memcpy(head.data() + offsetof(TraceHeader, Marker), &marker, sizeof marker);
        std::ofstream(data, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(head.data()), 64);
    }
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Traces, 2001);
    std::vector<std::tuple<int, int, double>> markers;
    for (const MarkerTrace& m : t->Markers) markers.emplace_back(m.Trace, m.Marker, m.Distance);
    EXPECT_EQ(markers, (std::vector<std::tuple<int, int, double>>{{1, 2, 0.25},
                                                                  {500, 201, 125.0},
                                                                  {501, 202, 125.25},
                                                                  {512, 213, 128.0},
                                                                  {513, 214, 128.25},
                                                                  {1000, 101, 250.0},
                                                                  {1001, 102, 250.25},
                                                                  {1024, 125, 256.0},
                                                                  {1025, 126, 256.25},
                                                                  {1536, 37, 384.0},
                                                                  {1537, 38, 384.25},
                                                                  {2000, 201, 500.0},
                                                                  {2001, 77, 0.0}}));
    EXPECT_EQ(t->ReceiverXYRuns, (Runs{{400, 1600}}));
    EXPECT_EQ(t->ReceiverXYZRuns, (Runs{{400, 1700}}));
}

TEST_F(TraceMarkerTableTest, AFileCutShortWhileItIsReadIsReadAgainAsItNowStands)
{
    // Another program cuts the file to its first 300 traces as the pass starts: the pass meets
    // the new end, and the table is made from the file as it now stands. The program goes on,
    // its handling of SIGBUS as before.
    WriteTestDataFile(data, 3, 2000, 8, [](int i, TraceHeader& h, float*) {
        if (i % 100 == 0) h.Marker = 5;
    });
    ForgetMarkerTables();
    const auto recordSize = static_cast<std::int64_t>(TraceRecordSize());
    MarkerTablePassStarts = [&] { std::filesystem::resize_file(data, static_cast<std::uintmax_t>(300 * recordSize)); };
    struct sigaction before {};
    ::sigaction(SIGBUS, nullptr, &before);
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Traces, 300);
    ASSERT_EQ(t->Markers.size(), 3u);
    EXPECT_EQ(t->Markers.back().Trace, 300);
    struct sigaction after {};
    ::sigaction(SIGBUS, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A pass started aside (as the plot starts it) gives the table of a pass in place, and
// MarkerTableOf takes it without passing over the file again; a file another program changed
// after the pass started is passed over again as it now stands.
TEST_F(TraceMarkerTableTest, APassStartedAsideIsTakenWhileTheFileIsUnchanged)
{
    int passes = 0; // counted on the pass's thread, read after MarkerTableOf waited for it
    MarkerTablePassStarts = [&] { ++passes; };
    for (int format : {0, 1, 2, 3}) {
        SCOPED_TRACE(format);
        writeLine(format);
        passes = 0;
        StartMarkerTable(data);
        StartMarkerTable(data); // already under way: not started twice
        const TraceMarkerTable* t = MarkerTableOf(data);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(t->Traces, 10);
        std::vector<std::tuple<int, int, double>> markers;
        for (const MarkerTrace& m : t->Markers) markers.emplace_back(m.Trace, m.Marker, m.Distance);
        EXPECT_EQ(markers, (std::vector<std::tuple<int, int, double>>{{3, 1, 1.5}, {7, 150, 3.5}, {8, -2, 4.0}}));
        EXPECT_EQ(t->ReceiverXYRuns, (Runs{{4, 6}}));
        EXPECT_EQ(t->ReceiverXYZRuns, (Runs{{4, 6}, {9, 9}}));
        StartMarkerTable(data); // kept: no pass
        EXPECT_EQ(MarkerTableOf(data), t);
        EXPECT_EQ(passes, 1);
    }

    // Marker 9 put into trace 5 by another program once the pass is under way.
    writeLine(3);
    passes = 0;
    StartMarkerTable(data);
    {
        const std::int16_t marker = 9;
        std::fstream f(data, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4 * TraceRecordSize() + static_cast<std::int64_t>(offsetof(TraceHeader, Marker)));
        f.write(reinterpret_cast<const char*>(&marker), sizeof marker);
    }
    std::filesystem::last_write_time(data, std::filesystem::last_write_time(data) + std::chrono::seconds(2));
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(passes, 2);
    ASSERT_EQ(t->Markers.size(), 4u);
    EXPECT_EQ(t->Markers[1].Trace, 5);
    EXPECT_EQ(t->Markers[1].Marker, 9);
}

// --- Tables stored for later runs -------------------------------------------------------------

class StoredMarkerTableTest : public TraceMarkerTableTest {
protected:
    void SetUp() override
    {
        TraceMarkerTableTest::SetUp();
        MarkerTableStoredFromBytes = 0;
        MarkerTableStoreFolder = dir.file("cache");
        MarkerTablePassStarts = [this] { ++passes; };
    }
    // The table as a later run of the program finds it: nothing kept in memory.
    const TraceMarkerTable* tableOfNewRun()
    {
        ForgetMarkerTables();
        return MarkerTableOf(data);
    }
    std::vector<std::filesystem::path> storedFiles() const
    {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(MarkerTableStoreFolder))
            for (const auto& e : std::filesystem::directory_iterator(MarkerTableStoreFolder)) files.push_back(e.path());
        return files;
    }
    static std::vector<std::tuple<int, int, double>> markersOf(const TraceMarkerTable& t)
    {
        std::vector<std::tuple<int, int, double>> m;
        for (const MarkerTrace& x : t.Markers) m.emplace_back(x.Trace, x.Marker, x.Distance);
        return m;
    }
    int passes = 0;
};

TEST_F(StoredMarkerTableTest, ALaterRunTakesTheStoredTableWithoutAPassOverTheFile)
{
    writeLine(1);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(storedFiles().size(), 1u);
    const TraceMarkerTable* t = tableOfNewRun();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(t->Traces, 10);
    EXPECT_EQ(markersOf(*t), (std::vector<std::tuple<int, int, double>>{{3, 1, 1.5}, {7, 150, 3.5}, {8, -2, 4.0}}));
    EXPECT_EQ(t->ReceiverXYRuns, (Runs{{4, 6}}));
    EXPECT_EQ(t->ReceiverXYZRuns, (Runs{{4, 6}, {9, 9}}));
}

TEST_F(StoredMarkerTableTest, SmallFilesAreNotStored)
{
    MarkerTableStoredFromBytes = 1 << 20;
    writeLine(3);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    EXPECT_TRUE(storedFiles().empty());
}

TEST_F(StoredMarkerTableTest, AFileChangedSinceIsReadAgain)
{
    writeLine(3);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    // Another program moves the marker of trace 3 to trace 5 in place, keeping the size and
    // even setting the old modification time back.
    struct stat before {};
    ASSERT_EQ(::stat(data.c_str(), &before), 0);
    {
        const auto record = static_cast<std::int64_t>(TraceRecordSize());
        std::fstream f(data, std::ios::binary | std::ios::in | std::ios::out);
        const std::int16_t none = 0, one = 1;
        f.seekp(2 * record + std::int64_t(offsetof(TraceHeader, Marker)));
        f.write(reinterpret_cast<const char*>(&none), 2);
        f.seekp(4 * record + std::int64_t(offsetof(TraceHeader, Marker)));
        f.write(reinterpret_cast<const char*>(&one), 2);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, data.c_str(), times, 0), 0);
    const TraceMarkerTable* t = tableOfNewRun();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(t->Markers.front().Trace, 5);
}

TEST_F(StoredMarkerTableTest, AWriteByTheProgramDropsTheStoredTable)
{
    writeLine(3);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    ASSERT_EQ(storedFiles().size(), 1u);
    RecordFile f;
    ASSERT_TRUE(f.open(data, FileOpenMode::ReadWrite, 1));
    EXPECT_TRUE(storedFiles().empty());
    ASSERT_TRUE(f.close());
}

TEST_F(StoredMarkerTableTest, ADamagedStoredTableIsMadeAnew)
{
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 9); }},
        {"one byte changed in a marker", [](std::string& b) { b[8 + 11 * 8 + 4] ^= 0x40; }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"another program's file", [](std::string& b) { b.assign(b.size(), 'x'); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::filesystem::remove_all(MarkerTableStoreFolder);
        passes = 0;
        writeLine(2);
        ASSERT_NE(tableOfNewRun(), nullptr);
        const auto files = storedFiles();
        ASSERT_EQ(files.size(), 1u);
        std::string bytes;
        {
            std::ifstream in(files[0], std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        d.apply(bytes);
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bytes;
        const TraceMarkerTable* t = tableOfNewRun();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(passes, 2);
        EXPECT_EQ(markersOf(*t), (std::vector<std::tuple<int, int, double>>{{3, 1, 1.5}, {7, 150, 3.5}, {8, -2, 4.0}}));
        // ...and stored again, whole.
        passes = 0;
        ASSERT_NE(tableOfNewRun(), nullptr);
        EXPECT_EQ(passes, 0);
    }
}

TEST_F(StoredMarkerTableTest, OnlyTheNewestTablesAreKept)
{
    std::filesystem::create_directories(MarkerTableStoreFolder);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int k = 0; k < MaxStoredMarkerTables; ++k) {
        const std::filesystem::path p = std::filesystem::path(MarkerTableStoreFolder) / ("old" + std::to_string(k) + ".tbl");
        std::ofstream(p) << "x";
        std::filesystem::last_write_time(p, old + std::chrono::seconds(k));
    }
    writeLine(3);
    ASSERT_NE(MarkerTableOf(data), nullptr);
    const auto files = storedFiles();
    EXPECT_EQ(files.size(), std::size_t(MaxStoredMarkerTables));
    EXPECT_EQ(std::count(files.begin(), files.end(), std::filesystem::path(MarkerTableStoreFolder) / "old0.tbl"), 0);
    EXPECT_EQ(std::count(files.begin(), files.end(), std::filesystem::path(MarkerTableStoreFolder) / "old1.tbl"), 1);
}

} // namespace

// --- Tables from the writing of a file --------------------------------------------------------

TEST_F(StoredMarkerTableTest, AFileTheProgramWroteTakesTheTableOfItsWritingEvenUnderItsNewName)
{
    // Written under a work name and renamed, as a conversion or a step gives its output its
    // name; in both header layouts. The table is that of a pass (made after forgetting it).
    for (const int format : {1, 3}) {
        SCOPED_TRACE(format);
        ForgetMarkerTables();
        passes = 0;
        const std::string work = dir.file("LINE.partial.DAT");
        WriteTestDataFile(work, format, 10, 6, [](int i, TraceHeader& h, float*) {
            h.Distance = 0.5 * i;
            if (i == 3) h.Marker = 1;
            if (i == 7) h.Marker = 150;
            if (i == 8) h.Marker = -2;
            if (i >= 4 && i <= 6) h.ReceiverX = 100.0 + i;
            if (i == 9) h.ReceiverZ = 12.5;
        });
        std::filesystem::rename(work, data);
        const TraceMarkerTable* written = MarkerTableOf(data);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(passes, 0);
        const TraceMarkerTable fromWriting = *written;
        EXPECT_EQ(markersOf(fromWriting), (std::vector<std::tuple<int, int, double>>{{3, 1, 1.5}, {7, 150, 3.5}, {8, -2, 4.0}}));
        EXPECT_EQ(fromWriting.ReceiverXYRuns, (Runs{{4, 6}}));
        EXPECT_EQ(fromWriting.ReceiverXYZRuns, (Runs{{4, 6}, {9, 9}}));
        EXPECT_EQ(fromWriting.Traces, 10);
        // It went to the store too: a later run needs no pass either.
        ASSERT_NE(tableOfNewRun(), nullptr);
        EXPECT_EQ(passes, 0);
        // The pass over the file gives the same table.
        std::filesystem::remove_all(MarkerTableStoreFolder);
        const TraceMarkerTable* read = tableOfNewRun();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(markersOf(*read), markersOf(fromWriting));
        EXPECT_EQ(read->ReceiverXYRuns, fromWriting.ReceiverXYRuns);
        EXPECT_EQ(read->ReceiverXYZRuns, fromWriting.ReceiverXYZRuns);
        EXPECT_EQ(read->Traces, fromWriting.Traces);
    }
}

TEST_F(StoredMarkerTableTest, RecordsWrittenInPiecesOrAgainOrChangedLaterGiveTheTableOfTheFileAsItIs)
{
    MarkerTableStoredFromBytes = std::int64_t(1) << 40; // nothing stored: every table from writing or a pass
    SampleFormat = 3;
    SamplesPerTrace = 6;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    // Record r (from 0) with marker 10 + r on every second record.
    const auto record = [&](int r, std::int16_t marker) {
        std::vector<unsigned char> bytes(recordSize, 0);
        const std::int16_t m = r % 2 == 1 ? static_cast<std::int16_t>(10 + r) : marker;
        std::memcpy(bytes.data() + offsetof(TraceHeader, Marker), &m, sizeof m);
        return bytes;
    };
    struct Case {
        const char* name;
        bool again;       // record 2 written a second time (a seek back)
        bool changed;     // the marker of record 4 set afterwards by an opening for writing
        int expectPasses; // passes over the file
    } cases[] = {{"pieces", false, false, 0}, {"again", true, false, 1}, {"changed", false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetMarkerTables();
        passes = 0;
        {
            RecordFile f;
            ASSERT_TRUE(f.create(data, recordSize));
            // Header bytes in two pieces and the samples apart, then a last record of 40 bytes
            // (its marker field among them).
            for (int r = 0; r < 5; ++r) {
                const auto bytes = record(r, 0);
                ASSERT_TRUE(f.writeBytes(bytes.data(), 20));
                ASSERT_TRUE(f.writeBytes(bytes.data() + 20, 134));
                ASSERT_TRUE(f.writeBytes(bytes.data() + 154, recordSize - 154));
            }
            const auto last = record(5, 0);
            ASSERT_TRUE(f.writeBytes(last.data(), 40));
            if (c.again) {
                f.seek(2);
                const auto bytes = record(2, 55);
                ASSERT_TRUE(f.writeRecord(bytes.data()));
            }
            ASSERT_TRUE(f.close());
        }
        if (c.changed) {
            RecordFile f;
            ASSERT_TRUE(f.open(data, FileOpenMode::ReadWrite, 1));
            const std::int16_t m = 77;
            f.seek(static_cast<std::int64_t>(4 * recordSize + offsetof(TraceHeader, Marker)));
            ASSERT_TRUE(f.writeBytes(&m, sizeof m));
            ASSERT_TRUE(f.close());
        }
        const TraceMarkerTable* t = MarkerTableOf(data);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(passes, c.expectPasses);
        EXPECT_EQ(t->Traces, 6);
        std::vector<std::pair<int, int>> markers;
        for (const MarkerTrace& m : t->Markers) markers.emplace_back(m.Trace, m.Marker);
        std::vector<std::pair<int, int>> expected = {{2, 11}, {4, 13}, {6, 15}};
        if (c.again) expected.insert(expected.begin() + 1, {3, 55});
        if (c.changed) expected.insert(expected.end() - 1, {5, 77});
        EXPECT_EQ(markers, expected);
    }
}
