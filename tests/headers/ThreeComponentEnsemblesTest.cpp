// Three-component ensembles, marked headers from a second profile, and the file header from
// the trace headers.

#include "headers/ThreeComponentEnsembles.h"

#include "HeadersTestSupport.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"

namespace {

class ThreeComponentTest : public HeadersTest {
protected:
    void writeComponents(const std::vector<int>& records, const std::vector<double>& cmpx)
    {
        WriteTestDataFile(data, 3, static_cast<int>(records.size()), 4, [&](int i, TraceHeader& h, float* s) {
            h.FieldRecordNo = records[static_cast<std::size_t>(i - 1)];
            h.CMPX = cmpx[static_cast<std::size_t>(i - 1)];
            h.EnsembleNo = 99;
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
};

TEST_F(ThreeComponentTest, GroupsOfThreeShareTheirMeanCmp)
{
    // Group 2: 91 lies 1 above a multiple of 90 and is left out; (93 + 95) / 2 = 94.
    writeComponents({1, 2, 3, 1, 2, 3}, {10, 12, 14, 91, 93, 95});
    bool failed = true;
    SetThreeComponentEnsembles(data, failed);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(messages().empty());
    const double cmp[6] = {12, 12, 12, 94, 94, 94};
    for (int i = 1; i <= 6; ++i) {
        std::vector<float> samples;
        const TraceHeader h = ReadTestTrace(data, i, &samples);
        EXPECT_EQ(int(h.EnsembleNo), (i - 1) / 3 + 1) << i;
        EXPECT_EQ(double(h.CMPX), cmp[i - 1]) << i;
        EXPECT_EQ(samples[0], 10.0f * i + 1);
    }
}

TEST_F(ThreeComponentTest, UnsortedGroupsAreRewrittenThenReported)
{
    writeComponents({1, 3, 2}, {10, 20, 30});
    bool failed = true;
    SetThreeComponentEnsembles(data, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"sorting not correct"});
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(double(ReadTestTrace(data, 3).CMPX), 20.0);
    EXPECT_EQ(int(ReadTestTrace(data, 3).EnsembleNo), 1);
}

TEST_F(ThreeComponentTest, AnIncompleteLastGroupIsKeptUnchanged)
{
    writeComponents({1, 2, 3, 1, 2}, {10, 12, 14, 50, 60});
    const auto before = FileBytes(data);
    bool failed = true;
    SetThreeComponentEnsembles(data, failed);
    ASSERT_FALSE(failed);
    const auto after = FileBytes(data);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t record = static_cast<std::size_t>(TraceRecordSize());
    EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(3 * record), before.end(),
                           after.begin() + static_cast<long>(3 * record)));
    EXPECT_EQ(double(ReadTestTrace(data, 1).CMPX), 12.0);
}

TEST_F(ThreeComponentTest, MarkedTracesTakeTheNextMarkedHeaderOfTheSecondProfile)
{
    const std::string second = dir.file("SECOND.DAT");
    // The second profile: format 2, 6 samples, marks on traces 2 and 5.
    WriteTestDataFile(second, 2, 5, 6, [](int i, TraceHeader& h, float*) {
        h.Marker = static_cast<std::int16_t>(i == 2 || i == 5 ? 1 : 0);
        h.ReceiverX = 100.0 * i;
        h.TimeDelay = 9;
        h.Gain = 9;
    });
    // The data file: marks on traces 1, 3 and 4 (the third finds no partner).
    WriteTestDataFile(data, 3, 4, 4, [](int i, TraceHeader& h, float* s) {
        h.Marker = static_cast<std::int16_t>(i == 2 ? 0 : 5);
        h.ReceiverX = i;
        h.TimeDelay = 0.5f * i;
        h.Gain = 2;
        for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
    });
    const auto lastBefore = ReadTestTrace(data, 4);
    bool failed = true;
    AssignSecondProfileMarkerHeaders(data, second, failed);
    ASSERT_FALSE(failed);
    const TraceHeader t1 = ReadTestTrace(data, 1);
    EXPECT_EQ(double(t1.ReceiverX), 200);
    EXPECT_EQ(int(t1.TraceNumber), 1);
    EXPECT_EQ(int(t1.SamplesInTrace), 4);
    EXPECT_EQ(float(t1.TimeDelay), 0.5f);
    EXPECT_EQ(float(t1.Gain), 2);
    EXPECT_EQ(int(t1.Marker), 1);
    EXPECT_EQ(double(ReadTestTrace(data, 2).ReceiverX), 2);
    EXPECT_EQ(double(ReadTestTrace(data, 3).ReceiverX), 500);
    std::vector<float> samples;
    const TraceHeader t4 = ReadTestTrace(data, 4, &samples);
    EXPECT_EQ(double(t4.ReceiverX), double(lastBefore.ReceiverX));
    EXPECT_EQ(int(t4.Marker), 5);
    EXPECT_EQ(samples, (std::vector<float>{41, 42, 43, 44}));
}

TEST_F(ThreeComponentTest, FileHeaderFromTraceHeaders)
{
    WriteTestDataFile(data, 3, 3, 4, [](int i, TraceHeader& h, float*) {
        h.ReceiverX = 10.0 + 2 * (3 - i); // 14, 12, 10
        h.ReceiverY = 7;
        h.ShotX = 1.5;
        h.ShotY = 2.5;
    });
    SecondParameterFilePath = DataFilePairRule(data);
    bool failed = true;
    UpdateFileHeaderFromTraceHeaders(data, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(XStart, 10);
    EXPECT_EQ(XEnd, 14);
    EXPECT_EQ(YStart, 7);
    EXPECT_EQ(TraceIncrement, 2.0f);
    EXPECT_EQ(ShotPosition, 1.5f);
    EXPECT_EQ(ZEnd, 2.5);
    XStart = 0;
    ParameterFilePath = SecondParameterFilePath;
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(XStart, 10); // written to the header file

    Dialogs().reset();
    UpdateFileHeaderFromTraceHeaders(dir.file("NONE.DAT"), failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"error during opening inputdatafile " + dir.file("NONE.DAT")});
}

// "update from traceheader" on a SEG-2 shot of 24 receivers 5 m apart along x (no y): the data
// types that read x give 0-115 m and an increment of 5; those that read y (borehole, VSP) find no
// positions there and an increment of 0, a header no load would take: nothing is written, the
// header state stays, and the message names the file and why. One trace alone gives no
// increment either.
TEST_F(ThreeComponentTest, FileHeaderFromTraceHeadersWritesNoHeaderWithoutAnIncrement)
{
    struct Case {
        int dataType;
        int traces;
        bool written;
        const char* why; // part of the refusal
    };
    const Case cases[] = {
        {1, 24, true, ""},
        {3, 24, true, ""},
        {5, 24, false, "the receiver y of all 24 traces is 0, the coordinate this data type (data type 5) reads"},
        {6, 24, false, "the receiver y of all 24 traces is 0, the coordinate this data type (data type 6) reads"},
        {1, 1, false, "one trace gives no trace increment (it would be 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("data type " + std::to_string(c.dataType) + ", " + std::to_string(c.traces) + " traces");
        Dialogs().reset();
        DataType = c.dataType;
        XStart = 0, XEnd = 0, YStart = 0, YEnd = 0;
        TraceIncrement = 1.0f;
        WriteTestDataFile(data, 2, c.traces, 4, [](int i, TraceHeader& h, float*) {
            h.ReceiverX = 5.0 * (i - 1);
            h.ReceiverY = 0;
            h.ShotX = -2.5;
        });
        SecondParameterFilePath = DataFilePairRule(data);
        const std::vector<unsigned char> before = FileBytes(SecondParameterFilePath);
        bool failed = false;
        UpdateFileHeaderFromTraceHeaders(data, failed);
        EXPECT_EQ(failed, !c.written);
        if (c.written) {
            EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
            ParameterFilePath = SecondParameterFilePath;
            ReadParameterFile(1, 1, 0);
            EXPECT_EQ(XStart, 0.0);
            EXPECT_EQ(XEnd, 115.0);
            EXPECT_EQ(TraceIncrement, 5.0f);
            continue;
        }
        EXPECT_EQ(FileBytes(SecondParameterFilePath), before) << "the header file was written";
        EXPECT_EQ(TraceIncrement, 1.0f) << "the header state changed";
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].rfind("update from traceheader refused - " + data + ": ", 0), 0u) << messages()[0];
        EXPECT_NE(messages()[0].find(c.why), std::string::npos) << messages()[0];
        EXPECT_NE(messages()[0].find("the header file is left as it was"), std::string::npos);
    }
}

} // namespace
