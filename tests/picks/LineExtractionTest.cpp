// Extraction of a 2D line from a 3D data file: which traces are taken, the pair written
// beside and renamed, a source that cannot be opened, and an empty grid.

#include "LineMapTestSupport.h"

#include "state/HeaderFile.h"
#include "picks/LineExtraction.h"

namespace {

struct Trace {
    double shotY, receiverY;
};

class LineExtractionTest : public LineMapTest {
protected:
    // A 3D file on a 1 m grid: receivers at x 0..2 and y 0, 1, 2; per receiver a shot on it, one
    // 3 m on the positive and one 3 m on the negative side in y; then two receivers near y 1.
    std::vector<Trace> traces;
    std::string source;

    void SetUp() override
    {
        LineMapTest::SetUp();
        for (double ry : {0.0, 1.0, 2.0})
            for (int rx = 0; rx < 3; ++rx)
                for (double dy : {0.0, 3.0, -3.0}) traces.push_back({ry + dy, ry});
        traces.push_back({1.0, 1.0000000001});
        traces.push_back({1.0, 1.000001});
        source = procdata("GRID.01T");
        writeLine("GRID.01T", "X", 0, 0, 2, 2, static_cast<int>(traces.size()), [this](int i, TraceHeader& h, float* s) {
            const Trace& t = traces[std::size_t(i - 1)];
            h.ShotX = h.ReceiverX = (i - 1) / 3 % 3;
            h.ShotY = t.shotY, h.ReceiverY = t.receiverY;
            h.ShotZ = 0.5, h.ReceiverZ = -0.25;
            for (int k = 1; k <= 4; ++k) s[k] = float(1000 * i + k) + 0.125f;
        });
        std::filesystem::create_directories(dir.path() / "ROHDATA");
    }

    std::vector<ExtractGridRow> load()
    {
        std::vector<ExtractGridRow> rows;
        EXPECT_TRUE(LoadExtractGrid(source, rows));
        return rows;
    }

    // The shot and receiver y of the traces written to ROHDATA/<name>.DAT, and its header count.
    std::vector<Trace> written(const std::string& name, int& headerCount)
    {
        const std::string data = dir.file("ROHDATA/" + name + ".DAT");
        ParameterFilePath = dir.file("ROHDATA/" + name + ".PAR");
        ReadParameterFile(1, 0, 0);
        headerCount = NumberOfTraces;
        std::vector<Trace> out;
        const auto records = std::filesystem::file_size(data) / std::uintmax_t(TraceRecordSize());
        for (std::uintmax_t i = 1; i <= records; ++i) {
            const TraceHeader h = ReadTestTrace(data, int(i));
            out.push_back({h.ShotY, h.ReceiverY});
        }
        return out;
    }
};

} // namespace

TEST_F(LineExtractionTest, TheLineAndTheShotsOnOneSideAreTaken)
{
    const std::vector<ExtractGridRow> rows = load();
    ASSERT_EQ(rows.size(), traces.size());
    EXPECT_EQ(rows[13].Trace, 14);
    EXPECT_EQ(rows[13].ShotY, 4.0);
    EXPECT_EQ(rows[13].ReceiverX, 1.0);
    EXPECT_EQ(XStart, 0.0); // the last trace's receiver
    EXPECT_EQ(YEnd, 1.000001);
    struct Case {
        float deviation;
        std::vector<double> shotY;
    };
    // Receiver y 1 (and 1 + 1e-10); shot exactly on it for 0; on it or up to 5 above for 5;
    // strictly below, within 5, for -5.
    for (const Case& c : {Case{0, {1, 1, 1, 1}}, Case{5, {1, 4, 1, 4, 1, 4, 1}}, Case{-5, {-2, -2, -2}}}) {
        int count = 0;
        ASSERT_TRUE(GenerateExtractedLine(source, rows, 1.0f, c.deviation, true, "LINE2D", count)) << c.deviation;
        int header = -1;
        const std::vector<Trace> out = written("LINE2D", header);
        EXPECT_EQ(count, int(c.shotY.size())) << c.deviation;
        EXPECT_EQ(header, count) << c.deviation;
        ASSERT_EQ(out.size(), c.shotY.size()) << c.deviation;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].shotY, c.shotY[i]) << c.deviation << " " << i;
            EXPECT_LE(std::fabs(out[i].receiverY - 1.0), 1.0000001e-10) << c.deviation << " " << i;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/LINE2D.DAT.part")));
}

TEST_F(LineExtractionTest, TracesAreCopiedUnchanged)
{
    const std::vector<ExtractGridRow> rows = load();
    int count = 0;
    ASSERT_TRUE(GenerateExtractedLine(source, rows, 1.0f, 0.0f, true, "COPY", count));
    std::vector<float> in, out;
    ReadTestTrace(source, 10, &in);
    const TraceHeader h = ReadTestTrace(dir.file("ROHDATA/COPY.DAT"), 1, &out);
    EXPECT_EQ(in, out);
    EXPECT_EQ(h.TraceNumber, 10);
}

TEST_F(LineExtractionTest, BlankRowsAndAnEmptyGridWriteNothingOfTheirOwn)
{
    std::vector<ExtractGridRow> rows = load();
    rows.push_back({}); // a blank row: no trace number, coordinates 0
    int count = -1;
    ASSERT_TRUE(GenerateExtractedLine(source, {}, 0.0f, 0.0f, true, "EMPTY", count));
    int header = -1;
    EXPECT_TRUE(written("EMPTY", header).empty());
    EXPECT_EQ(header, 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("ROHDATA/EMPTY.DAT")), 0u);
    // Position 0 on a y line: the blank row's zeros are no trace.
    ASSERT_TRUE(GenerateExtractedLine(source, rows, 0.0f, 0.0f, false, "Y0", count));
    EXPECT_EQ(count, 11);
}

TEST_F(LineExtractionTest, ASourceThatCannotBeOpenedLeavesNothing)
{
    const std::vector<ExtractGridRow> rows = load();
    std::filesystem::remove(source);
    int count = 0;
    EXPECT_FALSE(GenerateExtractedLine(source, rows, 1.0f, 0.0f, true, "GONE", count));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error during assigning datafile " + source}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/GONE.DAT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/GONE.PAR")));
    std::vector<ExtractGridRow> kept = rows;
    EXPECT_FALSE(LoadExtractGrid(source, kept));
    EXPECT_EQ(kept.size(), rows.size());
}

TEST_F(LineExtractionTest, APositionThatTakesNoTraceKeepsTheLineExtractedBefore)
{
    const std::vector<ExtractGridRow> rows = load();
    int count = 0;
    ASSERT_TRUE(GenerateExtractedLine(source, rows, 1.0f, 0.0f, true, "KEEP", count));
    ASSERT_EQ(count, 4);
    const std::string data = dir.file("ROHDATA/KEEP.DAT");
    const auto size = std::filesystem::file_size(data);
    const std::size_t before = Dialogs().texts().size();
    // y = 7 holds no receiver: the earlier pair stays whole, and the warning names it.
    EXPECT_FALSE(GenerateExtractedLine(source, rows, 7.0f, 0.0f, true, "KEEP", count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::filesystem::file_size(data), size);
    int header = -1;
    EXPECT_EQ(written("KEEP", header).size(), 4u);
    EXPECT_EQ(header, 4);
    ASSERT_EQ(Dialogs().texts().size(), before + 1);
    EXPECT_NE(Dialogs().texts().back().find("the earlier " + data + " is kept"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data + ".part"));
}

TEST_F(LineExtractionTest, APositionOfNoExactBinaryValueFindsItsReceivers)
{
    // Receivers at y = 0.2 (as a double); a single-precision 0.2 would lie 3e-9 away.
    ExtractGridRow row{true, 1, 0, 0.2, 0, 0, 0.2, 0};
    EXPECT_TRUE(ExtractRowTaken(row, 0.2, 0.0, true));
    EXPECT_FALSE(ExtractRowTaken(row, double(0.2f), 0.0, true));
}
