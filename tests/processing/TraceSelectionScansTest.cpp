// Marker traces of a data file, from header markers or from changes of the trace data.

#include "processing/TraceSelectionScans.h"

#include "base/DataFileFixture.h"

namespace {

class MarkerScanTest : public ::testing::Test {
protected:
    std::vector<int> selected() const
    {
        return {SelectedTraces.begin() + 1, SelectedTraces.begin() + 1 + SelectedTraceCount};
    }
    TempDir dir;
};

TEST_F(MarkerScanTest, HeaderMarkersKeepTheirSpacing)
{
    const std::string data = dir.file("LINE.DAT");
    WriteTestDataFile(data, 2, 25, 4, [](int i, TraceHeader& h, float*) {
        h.Marker = static_cast<std::int16_t>(i == 5 || i == 6 || i == 20 ? 1 : i == 12 ? 150 : 0);
    });
    HeaderInt460 = 1;
    struct Case {
        bool comments;
        std::vector<int> traces;
    };
    for (const Case& c : {Case{false, {5, 20}}, Case{true, {5, 12, 20}}}) {
        int spacing = 3, crossings = 0, threshold = 0;
        CollectMarkerTraces(data, spacing, crossings, 0, 0, threshold, c.comments);
        EXPECT_EQ(selected(), c.traces);
    }
    EXPECT_EQ(SelectedValues2[2], 150.0f);
}

TEST_F(MarkerScanTest, PaintedMarkersStandOutOfTheData)
{
    // A quiet profile with a loud, ringing trace 9: it differs from both neighbours.
    const std::string data = dir.file("LINE.DAT");
    WriteTestDataFile(data, 3, 15, 10, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 10; ++k) s[k] = i == 9 ? (k % 2 ? 500.0f : -500.0f) : 1.0f;
    });
    TimeIncrement = 1;
    StartTime = 0;
    int spacing = 4, crossings = 5, threshold = 3;
    CollectMarkerTraces(data, spacing, crossings, 1, 10, threshold, false);
    EXPECT_EQ(selected(), std::vector<int>{9});
    // Too few sign changes asked for nothing.
    crossings = 20;
    CollectMarkerTraces(data, spacing, crossings, 1, 10, threshold, false);
    EXPECT_TRUE(selected().empty());
}

TEST_F(MarkerScanTest, AFileThatCannotBeReadGivesNoMarkers)
{
    SamplesPerTrace = 4;
    NumberOfTraces = 3;
    HeaderInt460 = 1;
    SelectedTraceCount = 5;
    int spacing = 1, crossings = 0, threshold = 0;
    CollectMarkerTraces(dir.file("NONE.DAT"), spacing, crossings, 0, 0, threshold, false);
    EXPECT_EQ(SelectedTraceCount, 0);
}

} // namespace
