#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "display/PickSetOperations.h"

#include <cmath>

namespace {

PickRecord PickAt(double distance, int trace, double time = 0, int code = 0)
{
    PickRecord p;
    p.Distance = distance, p.TraceNumber = trace, p.TravelTime = time, p.PickCode = code;
    return p;
}

PickSet SetOf(std::initializer_list<PickRecord> picks)
{
    PickSet s;
    for (const PickRecord& p : picks) s.Add(p);
    return s;
}

} // namespace

class PickSetOperationsTest : public PickTest {
protected:
    // A data file of 10 traces of 50 samples, trace increment 0.5 from position 2, 1 ns per
    // sample from 0: trace t has a positive peak at sample 10 + t of height t, a negative
    // lobe after it, shot (t, 0, 1) and receiver (t + 1, 0, 2), distance 2 + 0.5 (t - 1),
    // and a marker on traces 3 and 7.
    std::string makeDataFile()
    {
        const std::string name = dir.file("LINE1.03T");
        TraceIncrement = 0.5f;
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        ProfileStartPosition = 2.0;
        TimeDimension = "ns";
        DistanceDimension = "METER";
        WriteTestDataFile(name, 3, 10, 50, [](int t, TraceHeader& h, float* s) {
            for (int k = 1; k <= 50; ++k) s[k] = 0.01f;
            const int peak = 10 + t;
            s[peak - 2] = 0.5f * t;
            s[peak - 1] = 0.8f * t;
            s[peak] = 1.0f * t;
            s[peak + 1] = 0.7f * t;
            s[peak + 2] = -0.6f * t;
            s[peak + 3] = -0.9f * t;
            h.ShotX = t, h.ShotZ = 1;
            h.ReceiverX = t + 1, h.ReceiverZ = 2;
            h.Distance = 2 + 0.5 * (t - 1);
            h.Marker = (t == 3 || t == 7) ? 1 : 0;
        });
        SlotFileName[1] = name;
        return name;
    }

    static PickAdjustment adjust(int mode)
    {
        PickAdjustment a;
        a.Mode = mode;
        a.MaxShift = 5;
        return a;
    }
};

TEST_F(PickSetOperationsTest, TraceNumberCheck)
{
    struct Case {
        float increment;
        double start;
        PickRecord pick;
        bool matches;
    };
    for (const Case& c : {
             Case{0.5f, 10.0, PickAt(11.0, 3), true},    // round(2) + 1
             Case{0.5f, 10.0, PickAt(11.0, 2), false},
             Case{0.5f, 10.0, PickAt(10.25, 1), true},   // round(0.5) = 0: halves to even
             Case{0.5f, 10.0, PickAt(10.75, 3), true},   // round(1.5) = 2
             Case{0.5f, 10.0, PickAt(9.0, -1), true},    // before the start
             Case{0.0f, 10.0, PickAt(11.0, 0), true},    // no increment: trace number 0 expected
             Case{0.0f, 10.0, PickAt(11.0, 3), false},
             Case{-1.0f, 0.0, PickAt(5.0, 0), true},
         }) {
        TraceIncrement = c.increment;
        ProfileStartPosition = c.start;
        EXPECT_EQ(c.matches, PicksMatchTraceNumbers(SetOf({c.pick})))
            << c.increment << " " << c.pick.Distance << " " << c.pick.TraceNumber;
    }
    // Every pick is tested; an empty set and trace-header distances always match.
    TraceIncrement = 0.5f;
    ProfileStartPosition = 10.0;
    EXPECT_FALSE(PicksMatchTraceNumbers(SetOf({PickAt(11.0, 3), PickAt(11.0, 9)})));
    EXPECT_TRUE(PicksMatchTraceNumbers(PickSet{}));
    TraceHeaderDistances = true;
    EXPECT_TRUE(PicksMatchTraceNumbers(SetOf({PickAt(11.0, 9)})));
}

TEST_F(PickSetOperationsTest, TraceNumbersAndDistancesFromEachOther)
{
    TraceIncrement = 0.5f;
    ProfileStartPosition = 10.0;
    PickSet s = SetOf({PickAt(11.0, 0), PickAt(12.4, 0)});
    PickTraceNumbersFromDistances(s);
    EXPECT_EQ(3, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(6, int(s.Pick(2).TraceNumber));
    PickDistancesFromTraceNumbers(s);
    EXPECT_EQ(11.0, double(s.Pick(1).Distance));
    EXPECT_EQ(12.5, double(s.Pick(2).Distance));

    // Without an increment the trace numbers stay.
    TraceIncrement = 0.0f;
    s.Pick(1).TraceNumber = 42;
    PickTraceNumbersFromDistances(s);
    EXPECT_EQ(42, int(s.Pick(1).TraceNumber));

    // With trace-header distances the nearest trace of the table, the first on a tie.
    TraceHeaderDistances = true;
    NumberOfTraces = 4;
    TraceDistanceTable = {0.0f, 5.0f, 1.0f, 5.0f};
    s = SetOf({PickAt(4.0, 0), PickAt(0.9, 0)});
    PickDistancesFromTraceNumbers(s); // recomputes the trace numbers
    EXPECT_EQ(2, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(3, int(s.Pick(2).TraceNumber));
    EXPECT_EQ(4.0, double(s.Pick(1).Distance));
}

TEST_F(PickSetOperationsTest, TraceNumbersFromTheTraceHeadersOfTheFile)
{
    makeDataFile();
    TraceHeaderDistances = true;
    PickSet s = SetOf({PickAt(3.6, 0), PickAt(100.0, 0)});
    PickTraceNumbersFromDistances(s);
    EXPECT_EQ(4, int(s.Pick(1).TraceNumber)); // distance 3.5
    EXPECT_EQ(10, int(s.Pick(2).TraceNumber));
}

TEST_F(PickSetOperationsTest, EditValuesThinLargeSets)
{
    TraceIncrement = 0.5f;
    ProfileStartPosition = 0.0;
    PickSet s;
    for (int i = 1; i <= 64001; ++i) s.Add(PickAt(0.5 * i, 0, i));
    PicksToEditValues(s, false);
    EXPECT_EQ(21333, SelectedTraceCount);
    EXPECT_EQ(3.0f, SelectedValues[1]);
    EXPECT_EQ(1.5f, SelectedValues2[1]);
    EXPECT_EQ(4, SelectedTraces[1]);
    EXPECT_EQ(6.0f, SelectedValues[2]);
    EXPECT_TRUE(Dialogs().texts().empty());
    PicksToEditValues(s, true);
    EXPECT_EQ(std::vector<std::string>{"max.number 32000 of edit values reached - picks are automatically smoothed"},
              Dialogs().texts());

    PickSet small = SetOf({PickAt(1.0, 0, 7)});
    TraceIncrement = 0.0f;
    SelectedTraces[1] = -5;
    PicksToEditValues(small, true);
    EXPECT_EQ(1, SelectedTraceCount);
    EXPECT_EQ(7.0f, SelectedValues[1]);
    EXPECT_EQ(-5, SelectedTraces[1]); // no increment: the trace list is not written
}

TEST_F(PickSetOperationsTest, SortByTraceNumber)
{
    PickSet s = SetOf({PickAt(1, 5, 1), PickAt(2, 3, 2), PickAt(3, 5, 3), PickAt(4, 1, 4), PickAt(5, 3, 5)});
    SortPicksByTraceNumber(false, s);
    std::vector<int> traces, times;
    for (const PickRecord& p : s.Records) traces.push_back(int(p.TraceNumber)), times.push_back(int(p.TravelTime));
    EXPECT_EQ((std::vector<int>{1, 3, 3, 5, 5}), traces);
    EXPECT_EQ((std::vector<int>{4, 5, 2, 1, 3}), times);

    PickSet one = SetOf({PickAt(1, 9)});
    SortPicksByTraceNumber(false, one);
    EXPECT_EQ(9, int(one.Pick(1).TraceNumber));

    // Pairs of the analysis window keep their order unless forced.
    AnalysisPickView.Exists = AnalysisPickView.DifferencePickMode = true;
    PickSet pairs = SetOf({PickAt(1, 4), PickAt(2, 2)});
    SortPicksByTraceNumber(false, pairs);
    EXPECT_EQ(4, int(pairs.Pick(1).TraceNumber));
    SortPicksByTraceNumber(true, pairs);
    EXPECT_EQ(2, int(pairs.Pick(1).TraceNumber));
}

TEST_F(PickSetOperationsTest, ChannelPicks)
{
    PickSet source;
    for (int t = 0; t <= 12; ++t) source.Add(PickAt(t, t));
    PickSet dest = SetOf({PickAt(0, 99)});
    ExtractChannelPicks(source, dest, 1, source.Count(), 4, 0);
    std::vector<int> traces;
    for (const PickRecord& p : dest.Records) traces.push_back(int(p.TraceNumber));
    EXPECT_EQ((std::vector<int>{1, 5, 9}), traces); // trace 0 never belongs to channel 0
    ExtractChannelPicks(source, dest, 7, 12, 4, 1);
    traces.clear();
    for (const PickRecord& p : dest.Records) traces.push_back(int(p.TraceNumber));
    EXPECT_EQ((std::vector<int>{6, 10}), traces);
    ExtractChannelPicks(source, dest, 1, 13, 0, 0);
    EXPECT_EQ(0, dest.Count());
}

TEST_F(PickSetOperationsTest, SnapToExtremumAndZeroCrossing)
{
    SamplesPerTrace = 8;
    TimeIncrement = 2.0f;
    StartTime = 10.0;
    const float s[9] = {0, 0.1f, 0.5f, 0.9f, 0.4f, -0.2f, -0.8f, -0.3f, 0.2f};
    std::copy(std::begin(s), std::end(s), TraceSamples.begin());
    float amplitude = 0;
    double time = 0;
    int index = 2;
    SnapPickToExtremum(true, amplitude, time, TraceSamples.data(), 10, index, 1);
    EXPECT_EQ(3, index);
    EXPECT_EQ(0.9f, amplitude);
    EXPECT_EQ(14.0, time);
    // Not exact: from a sample of the other sign to the nearest one of the wanted sign first.
    index = 4;
    SnapPickToExtremum(false, amplitude, time, TraceSamples.data(), 10, index, -1);
    EXPECT_EQ(6, index);
    EXPECT_EQ(-0.8f, amplitude);
    // The climb stops past MaxShift samples from the index at entry.
    index = 1;
    SnapPickToExtremum(true, amplitude, time, TraceSamples.data(), 0, index, 1);
    EXPECT_EQ(2, index);

    // Zero crossing: the next sample has the other sign.
    index = 4;
    amplitude = 0.4f;
    SnapPickToZeroCrossing(amplitude, time, index, 1);
    EXPECT_EQ(5, index);
    EXPECT_EQ(0.4f, amplitude);
    EXPECT_NEAR(18.0 - 0.2 / 0.6 * 2.0, time, 1e-6);
    // Down to the sample after the first one of the other sign.
    index = 8;
    amplitude = 0;
    SnapPickToZeroCrossing(amplitude, time, index, -1);
    EXPECT_EQ(5, index);
    EXPECT_EQ(0.4f, amplitude);
    // At sample 1 with a next sample of the same sign: index 1, no interpolation.
    index = 1;
    SnapPickToZeroCrossing(amplitude, time, index, 1);
    EXPECT_EQ(1, index);
    EXPECT_EQ(10.0, time);
}

TEST_F(PickSetOperationsTest, AdjustTakesPositionsFromTheTraceHeaders)
{
    const std::string data = makeDataFile();
    PickSet s = SetOf({PickAt(0, 4), PickAt(0, 99), PickAt(0, 6)});
    AdjustPicksToData(data, s, 1, 3, adjust(-1), PickRedraw{});
    EXPECT_EQ(3.5, double(s.Pick(1).Distance));
    EXPECT_EQ(4.0, double(s.Pick(1).ShotX));
    EXPECT_EQ(5.0, double(s.Pick(1).ReceiverX));
    EXPECT_EQ(2.0, double(s.Pick(1).ReceiverZ));
    EXPECT_EQ(0.0, double(s.Pick(2).Distance)); // no such trace: left as it is
    EXPECT_EQ(4.5, double(s.Pick(3).Distance));

    // A file that cannot be opened changes nothing.
    PickSet t = SetOf({PickAt(0, 4)});
    AdjustPicksToData(dir.file("NONE.03T"), t, 1, 1, adjust(-1), PickRedraw{});
    EXPECT_EQ(0.0, double(t.Pick(1).Distance));
}

TEST_F(PickSetOperationsTest, AdjustFindsTracesByPosition)
{
    const std::string data = makeDataFile();
    PickRecord a, b, c;
    a.ShotX = 3.1, a.ReceiverX = 4.1;   // trace 3 within 0.5 (100 % of the increment)
    b.ShotX = 50, b.ReceiverX = 51;     // no trace
    c.ShotX = 8, c.ReceiverX = 9;       // trace 8
    PickSet s = SetOf({a, b, c});
    AdjustPicksToData(data, s, 1, 3, adjust(-2), PickRedraw{});
    ASSERT_EQ(2, s.Count());
    EXPECT_EQ(3, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(3.0, double(s.Pick(1).Distance));
    EXPECT_EQ(3.0, double(s.Pick(1).ShotX));
    EXPECT_EQ(8, int(s.Pick(2).TraceNumber));

    PickSet none = SetOf({b, b});
    AdjustPicksToData(data, none, 1, 2, adjust(-2), PickRedraw{});
    EXPECT_EQ(0, none.Count());
}

TEST_F(PickSetOperationsTest, AdjustAddsPicksAtMarkers)
{
    const std::string data = makeDataFile();
    PickSet s;
    PickAdjustment a = adjust(10);
    a.PickCode = 12;
    AdjustPicksToData(data, s, 1, 0, a, PickRedraw{});
    ASSERT_EQ(2, s.Count());
    EXPECT_EQ(3, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(7, int(s.Pick(2).TraceNumber));
    EXPECT_EQ(10.0, double(s.Pick(1).TravelTime));
    EXPECT_EQ(12, int(s.Pick(1).PickCode));
    EXPECT_FLOAT_EQ(1.5f, s.Pick(1).Amplitude); // sample 11 of trace 3
    EXPECT_FLOAT_EQ(5.0f, s.Pick(2).Distance);
    EXPECT_EQ(8.0, double(s.Pick(2).ReceiverX));
}

TEST_F(PickSetOperationsTest, AdjustSnapsToTheData)
{
    const std::string data = makeDataFile();
    // Trace 4 peaks at sample 14 (time 13) with 4.0; a pick at time 11 climbs there.
    PickSet s = SetOf({PickAt(0, 4, 11.0, 1), PickAt(0, 4, 11.0, 2)});
    PickAdjustment a = adjust(0);
    a.OnlyCurrentCode = true;
    a.PickCode = 1;
    AdjustPicksToData(data, s, 1, 2, a, PickRedraw{});
    EXPECT_EQ(13.0, double(s.Pick(1).TravelTime));
    EXPECT_FLOAT_EQ(4.0f, s.Pick(1).Amplitude);
    EXPECT_EQ(11.0, double(s.Pick(2).TravelTime)); // another code

    // Zero crossing between samples 15 (2.8) and 16 (-2.4).
    s = SetOf({PickAt(0, 4, 14.0)});
    AdjustPicksToData(data, s, 1, 1, adjust(1), PickRedraw{});
    EXPECT_NEAR(15.0 - 2.4 / 5.2, s.Pick(1).TravelTime, 1e-6);

    // Over the neighbours: the earliest peak is on trace 1 (5 traces down are searched),
    // the strongest on trace 9.
    s = SetOf({PickAt(0, 4, 13.0)});
    AdjustPicksToData(data, s, 1, 1, adjust(2), PickRedraw{});
    EXPECT_EQ(1, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(10.0, double(s.Pick(1).TravelTime));
    EXPECT_EQ(2.0, double(s.Pick(1).Distance));
    s = SetOf({PickAt(0, 4, 13.0)});
    AdjustPicksToData(data, s, 1, 1, adjust(3), PickRedraw{});
    EXPECT_EQ(9, int(s.Pick(1).TraceNumber));
    EXPECT_FLOAT_EQ(9.0f, s.Pick(1).Amplitude);
    EXPECT_EQ(6.0, double(s.Pick(1).Distance));
}

TEST_F(PickSetOperationsTest, AdjustSmoothsAndCorrects)
{
    const std::string data = makeDataFile();
    PickSet s = SetOf({PickAt(0, 1, 10), PickAt(0, 2, 11), PickAt(0, 3, 30), PickAt(0, 4, 12), PickAt(0, 5, 13)});
    PickAdjustment a = adjust(-3);
    a.Threshold = 5;
    a.SmoothWidth = 2.0f; // 4 traces: two picks on each side
    AdjustPicksToData(data, s, 1, 5, a, PickRedraw{});
    EXPECT_EQ(12.0, double(s.Pick(3).TravelTime));
    EXPECT_EQ(11.0, double(s.Pick(2).TravelTime));

    // Elevation statics with the plot's velocity: ((10 - 2) + (10 - 1)) / 0.1.
    UseTraceHeaderElevationsChecked = true;
    ElevationReference = 10.0;
    PlotVelocity = 0.1f;
    s = SetOf({PickAt(0, 2, 20)});
    AdjustPicksToData(data, s, 1, 1, adjust(4), PickRedraw{});
    EXPECT_NEAR(190.0, s.Pick(1).TravelTime, 1e-3);

    // The strongest sample of the pick's sign in the window before it.
    s = SetOf({PickAt(0, 5, 19.0)});
    s.Pick(1).Amplitude = 3.0f;
    a = adjust(-4);
    a.AmplitudeWindow = 3.0f; // W = 4: samples 20 - 4 - 2 .. 20 - 4 + 2
    AdjustPicksToData(data, s, 1, 1, a, PickRedraw{});
    EXPECT_EQ(14.0, double(s.Pick(1).TravelTime));
    EXPECT_FLOAT_EQ(5.0f, s.Pick(1).Amplitude);
}
