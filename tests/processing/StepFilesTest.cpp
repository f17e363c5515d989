// Step output names, the edit value and pick time of a trace, the smoothed pick series and the
// second data file of "mix profile".

#include "processing/StepFiles.h"

#include "ProcessingTestSupport.h"
#include "filters2d/StepTestSupport.h"
#include "processing/ProcessingSequences.h"
#include "base/FileNames.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Checks the functions that prepare the files and per-trace values of a processing step. They work
// on global state: a test fills globals such as SlotFileName, SelectedTraces, MainPicks,
// TimeIncrement and StartTime, calls the function, and reads the result from other globals, from
// output arguments or from a FileStepWorkState. Globals therefore have to be set before the call,
// and a work state carries its trace numbers, offsets and abort flag from one call to the next.
// Input slots, edit traces, picks and samples are counted from 1.
class StepFilesTest : public StepFileTest {};

} // namespace

// The label number becomes two characters between the dot and the closing T or R: 3 is padded to
// 03, -1 stays as it is, and 100 is cut to 10. An extension already present is replaced, so
// LINE7.00T with number 1 gives LINE7.01T.
TEST_F(StepFilesTest, OutputNamesFromTheLabelNumber)
{
    struct Case {
        const char* input;
        int number;
        const char* data;
        const char* header;
        const char* base;
    } cases[] = {
        {"rohdata/line7.dat", 3, "LINE7.03T", "LINE7.03R", "LINE7"},
        {"rohdata/line7.dat", 7, "LINE7.07T", "LINE7.07R", "LINE7"},
        {"rohdata/line7.dat", 12, "LINE7.12T", "LINE7.12R", "LINE7"},
        {"rohdata/line7.dat", -1, "LINE7.-1T", "LINE7.-1R", "LINE7"},
        {"rohdata/line7.dat", 100, "LINE7.10T", "LINE7.10R", "LINE7"},
        {"PROCDATA/LINE7.00T", 1, "LINE7.01T", "LINE7.01R", "LINE7"},
        {"rohdata/LINE7", 2, "LINE.02T", "LINE.02R", "LINE"},
    };
    for (const Case& c : cases) {
        SlotFileName[1] = ProjectDirectory + "/" + c.input;
        ProcessingLabelNumber = c.number;
        MakeProcessedFileNames();
        EXPECT_EQ(StepResultDataFilePath, ProjectDirectory + "/PROCDATA/" + c.data) << c.input;
        EXPECT_EQ(StepResultParameterFilePath, ProjectDirectory + "/PROCDATA/" + c.header) << c.input;
        // The base name carries neither folder nor extension, and is upper-cased like the two
        // output names.
        EXPECT_EQ(GeneratedVelocityFileName, c.base);
        // The input keeps its spelling.
        EXPECT_EQ(SlotFileName[1], ProjectDirectory + "/" + c.input);
    }
}

TEST_F(StepFilesTest, OutputFolderKeepsItsCase)
{
    // A project folder spelt in lower case, and a "procdata" folder spelt so: only the new file
    // name is upper-cased.
    const std::string project = dir.file("myproj");
    // The folder has to be on disk before the names are made: the expected path takes up its
    // lower-case spelling, where the test above expects PROCDATA.
    fs::create_directories(project + "/procdata");
    ProjectDirectory = project;
    SlotFileName[1] = project + "/rohdata/Line2.dat";
    ProcessingLabelNumber = 5;
    MakeProcessedFileNames();
    EXPECT_EQ(StepResultDataFilePath, project + "/procdata/LINE2.05T");
}

TEST_F(StepFilesTest, EditValueIsPiecewiseLinearInTheTraceNumber)
{
    // Between the two edit traces the value is interpolated: trace 15 lies halfway, so 1 + (15 -
    // 10) / (20 - 10) * (3 - 1) = 2. Outside them the nearest end value holds, 1 for trace 5 and 3
    // for trace 25. The shift is the value in samples, here 2 / 0.5 = 4.
    SelectedTraceCount = 2;
    SelectedTraces[1] = 10;
    SelectedValues[1] = 1.0f;
    SelectedTraces[2] = 20;
    SelectedValues[2] = 3.0f;
    TimeIncrement = 0.5f;
    StartTime = 0.0;
    FileStepWorkState w;
    struct Case {
        int trace;
        float value;
        int shift;
    } cases[] = {{15, 2.0f, 4}, {5, 1.0f, 2}, {25, 3.0f, 6}};
    for (const Case& c : cases) {
        w.InputTraceNumber = c.trace;
        float value = 0.0f;
        int shift = 0;
        EditValueAtTrace(w, value, shift, false);
        EXPECT_FLOAT_EQ(value, c.value) << c.trace;
        EXPECT_EQ(shift, c.shift) << c.trace;
    }
}

TEST_F(StepFilesTest, EqualEditTracesGiveAStepAndNegativeShiftsAreCut)
{
    // Two entries for trace 10 make a jump. At trace 10 itself the first entry counts (-1); from
    // trace 11 on the value runs from the second entry to the third, both 5.
    SelectedTraceCount = 3;
    SelectedTraces[1] = 10;
    SelectedValues[1] = -1.0f;
    SelectedTraces[2] = 10;
    SelectedValues[2] = 5.0f;
    SelectedTraces[3] = 20;
    SelectedValues[3] = 5.0f;
    TimeIncrement = 1.0f;
    FileStepWorkState w;
    float value = 0.0f;
    int shift = 0;
    w.InputTraceNumber = 10;
    // The value keeps its sign while the shift of -1 / 1 = -1 sample is cut to 0, because the last
    // argument is false.
    EditValueAtTrace(w, value, shift, false);
    EXPECT_FLOAT_EQ(value, -1.0f);
    EXPECT_EQ(shift, 0);
    // With true as the last argument the negative shift is passed on uncut.
    EditValueAtTrace(w, value, shift, true);
    EXPECT_EQ(shift, -1);
    w.InputTraceNumber = 11;
    EditValueAtTrace(w, value, shift, false);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(StepFilesTest, SmoothPickTimesRunningMean)
{
    // Picks 1 m apart: p5 = 3 m gives a window of 3 picks, cut at the ends.
    const double times[] = {10, 20, 30, 40, 50};
    for (int k = 0; k < 5; ++k) {
        PickRecord p;
        p.Distance = k;
        p.TravelTime = times[k];
        MainPicks.Add(p);
    }
    CurrentStepParameters.p5 = 3.0f;
    // Starts as true so that the assertion below shows the function itself clearing the flag.
    bool failed = true;
    SmoothPickTimes(failed);
    ASSERT_FALSE(failed);
    // An inner pick is the mean of itself and its neighbours, (10 + 20 + 30) / 3 = 20. At the ends
    // only two picks remain in the window and the divisor shrinks with it: (10 + 20) / 2 = 15 and
    // (40 + 50) / 2 = 45.
    const double expected[] = {15, 20, 30, 40, 45};
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(double(PickSeries.Pick(k).TravelTime), expected[k - 1]) << k;
    // Below half the spacing each pick keeps its own time; with type 1 the residual is kept.
    CurrentStepParameters.p5 = 0.4f;
    // A pick smoothed with itself alone leaves a residual of 0, so the expected time of all five
    // picks is just the StartTime set below.
    CurrentStepParameters.TypeCode = 1;
    StartTime = 2.0;
    SmoothPickTimes(failed);
    for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(double(PickSeries.Pick(k).TravelTime), 2.0) << k;
}

TEST_F(StepFilesTest, MixProfileSecondFileStartingEarlier)
{
    // The input: 4 traces of 20 samples at 1 ns from 10 ns; the second file starts at 0 ns.
    const std::string second = dir.file("SECOND.DAT");
    TimeIncrement = 1.0f;
    // The helper gets no start time as an argument, so StartTime must hold the right value before
    // each of the two files is written.
    StartTime = 0.0;
    WriteTestDataFile(second, 3, 4, 20, [](int, TraceHeader&, float* s) { s[1] = 1; });
    StartTime = 10.0;
    WriteTestDataFile(data, 3, 4, 20, [](int, TraceHeader&, float* s) { s[1] = 2; });
    pointStepAt(procFile("LINE.01T"));
    ParameterFilePath = header;
    SecondParameterFilePath = header;
    SecondDataFileName = second;
    SecondHeaderFileName = DataFilePairRule(second);
    ProcessingLabel = "mix profile";
    FileStepWorkState w;
    OpenSecondDataFile(w);
    ASSERT_FALSE(w.AbortFlag) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(w.SecondOpened);
    // Offsets count from the earlier of the two starts. The input begins (10 - 0) / 1 = 10 samples
    // after it, the second file at 0. Together they cover 0 to 29 ns, which is 30 samples although
    // each file has 20.
    EXPECT_EQ(w.InputSampleOffset, 10);
    EXPECT_EQ(w.SecondSampleOffset, 0);
    EXPECT_EQ(w.CombinedSampleCount, 30);
    EXPECT_FLOAT_EQ(w.CombinedStartTime, 0.0f);
    // The input's header is current again.
    EXPECT_EQ(StartTime, 10.0);
    // After a successful opening the second file is still open, and closing it is left to the
    // caller.
    w.Second.close();
}

TEST_F(StepFilesTest, SecondFileRefusals)
{
    pointStepAt(procFile("LINE.01T"));
    // No second file has been named at this point, which is the first reason for a refusal.
    FileStepWorkState w;
    OpenSecondDataFile(w);
    EXPECT_TRUE(w.AbortFlag);
    EXPECT_EQ(Dialogs().texts().back(), "no second datafile choosen");
    // A fresh work state, since the abort flag of the first one is already set and would hide a
    // missing refusal.
    FileStepWorkState v;
    // The same path that pointStepAt made the step's output: reading it while writing it is
    // refused.
    SecondDataFileName = procFile("LINE.01T");
    OpenSecondDataFile(v);
    EXPECT_TRUE(v.AbortFlag);
    EXPECT_EQ(Dialogs().texts().back(), "error second datafile = output datafile");
}

TEST_F(StepFilesTest, OutputTraceHeaders)
{
    FileStepWorkState w;
    w.OutputTraceCount = 4;
    SamplesPerTrace = 16;
    TraceHeader& out = *w.OutputTraceRecord;
    // The 7 marks the spare fields of the output record. They must survive both header functions,
    // whatever the input trace holds there.
    for (std::size_t i = 0; i < sizeof out.Spare / sizeof out.Spare[0]; ++i) out.Spare[i] = 7; // by value: a packed record
    // The input trace's header, numbered 99, of 32 samples.
    static_cast<TraceHeader&>(CurrentTraceHeader) = TraceHeader{};
    // Trace number and sample count differ from the expected 4 and 16, to show that these come
    // from OutputTraceCount and SamplesPerTrace and not from the input header.
    CurrentTraceHeader.TraceNumber = 99;
    CurrentTraceHeader.SamplesInTrace = 32;
    CurrentTraceHeader.Distance = 12.5;
    CurrentTraceHeader.Marker = 3;
    CurrentTraceHeader.ShotX = -4.0;
    CurrentTraceHeader.Spare[0] = 1;
    FillOutputTraceHeader(w);
    // The casts make a copy of the field, as the macro binds its arguments by reference and a
    // field of a packed record can't be bound so.
    EXPECT_EQ(int32_t(out.TraceNumber), 4);
    EXPECT_EQ(int(out.SamplesInTrace), 16);
    EXPECT_EQ(double(out.Distance), 12.5);
    EXPECT_EQ(int(out.Marker), 3);
    EXPECT_EQ(double(out.ShotX), -4.0);
    EXPECT_EQ(int32_t(out.Spare[0]), 7);

    // "mix profile": A (the second file's trace) gives the numbers, marker, time of day, gain,
    // acquisition time, field trace and scan direction; positions and delay are the means.
    TraceHeader a{}, b{};
    // The two headers hold different values, so a result tells its source: marker 14 is A's, where
    // B's would be 24 and the mean 19, while ShotX (1 + 3) / 2 = 2 can only be the mean.
    a.FieldRecordNo = 11;
    a.EnsembleNo = 12;
    a.ExtraInt1 = 13;
    a.Marker = 14;
    a.TimeOfDay = 15;
    a.TimeDelay = 2.0f;
    a.Distance = 10.0;
    a.ShotX = 1.0;
    a.ShotY = 2.0;
    a.ShotZ = 3.0;
    a.ReceiverX = 4.0;
    a.ReceiverY = 5.0;
    a.ReceiverZ = 6.0;
    a.CMPX = 7.0;
    a.CMPY = 8.0;
    a.Gain = 9.0f;
    a.TimeCollect = 100.0;
    a.FieldTraceNo = 16;
    a.ScanDirection = 1;
    b.FieldRecordNo = 21;
    b.Marker = 24;
    b.TimeDelay = 4.0f;
    b.Distance = 20.0;
    b.ShotX = 3.0;
    b.ShotY = -2.0;
    b.ShotZ = 5.0;
    b.ReceiverX = 0.0;
    b.ReceiverY = 7.0;
    b.ReceiverZ = -6.0;
    b.CMPX = 9.0;
    b.CMPY = 0.0;
    b.Gain = 1.0f;
    b.TimeCollect = 200.0;
    b.ScanDirection = 2;
    w.OutputTraceCount = 5;
    // Writes into the same output record as before, with the trace number now taken from the
    // raised count of 5.
    AverageTraceHeaders(w, a, b);
    EXPECT_EQ(int32_t(out.TraceNumber), 5);
    EXPECT_EQ(int(out.SamplesInTrace), 16);
    EXPECT_EQ(int32_t(out.FieldRecordNo), 11);
    EXPECT_EQ(int32_t(out.EnsembleNo), 12);
    EXPECT_EQ(int32_t(out.ExtraInt1), 13);
    EXPECT_EQ(int(out.Marker), 14);
    EXPECT_EQ(double(out.TimeOfDay), 15.0);
    EXPECT_EQ(float(out.TimeDelay), 3.0f);
    EXPECT_EQ(double(out.Distance), 15.0);
    EXPECT_EQ(double(out.ShotX), 2.0);
    EXPECT_EQ(double(out.ShotY), 0.0);
    EXPECT_EQ(double(out.ShotZ), 4.0);
    EXPECT_EQ(double(out.ReceiverX), 2.0);
    EXPECT_EQ(double(out.ReceiverY), 6.0);
    EXPECT_EQ(double(out.ReceiverZ), 0.0);
    EXPECT_EQ(double(out.CMPX), 8.0);
    EXPECT_EQ(double(out.CMPY), 4.0);
    EXPECT_EQ(float(out.Gain), 9.0f);
    EXPECT_EQ(double(out.TimeCollect), 100.0);
    EXPECT_EQ(int32_t(out.FieldTraceNo), 16);
    EXPECT_EQ(int32_t(out.ScanDirection), 1);
    EXPECT_EQ(int32_t(out.Spare[0]), 7);
}

TEST_F(StepFilesTest, PickTimesAndHandOver)
{
    // Picks at 10 m and 12 m of a profile from 10 m, 0.5 m apart: traces 1 and 5.
    ProfileStartPosition = 10.0;
    TraceIncrement = 0.5f;
    TimeIncrement = 0.5f;
    StartTime = 0.0;
    MainPicks.Clear();
    PickRecord p;
    p.Distance = 10.0;
    p.TravelTime = 10.0;
    // Both picks carry trace number 3, at odds with their distances. The times at traces 1 and 5
    // thus show that PickTimeAtTrace goes by distance, (12 - 10) / 0.5 + 1 = 5, whereas the
    // hand-over below goes by this number.
    p.TraceNumber = 3;
    MainPicks.Add(p);
    p.Distance = 12.0;
    p.TravelTime = 20.0;
    p.TraceNumber = 3;
    MainPicks.Add(p);
    SelectedTraceCount = MainPicks.Count();
    struct Case {
        int trace;
        // Trace 3 is halfway between traces 1 and 5, giving 15 and a shift of 15 / 0.5 = 30
        // samples. Trace 9 lies past the last pick and keeps its time.
        float value;
        int shift;
    } cases[] = {{1, 10.0f, 20}, {3, 15.0f, 30}, {5, 20.0f, 40}, {9, 20.0f, 40}};
    FileStepWorkState w;
    for (const Case& c : cases) {
        w.InputTraceNumber = c.trace;
        float value = 0.0f;
        int shift = 0;
        PickTimeAtTrace(w, value, shift, false);
        EXPECT_FLOAT_EQ(value, c.value) << c.trace;
        EXPECT_EQ(shift, c.shift) << c.trace;
    }

    // The hand-over: input trace 3 written as output trace 2 takes the last pick of trace 3;
    // a trace without picks still adds a pick.
    w.InputTraceNumber = 3;
    w.OutputTraceCount = 2;
    // The new pick goes to SecondPicks under the output trace number, and its distance follows
    // from that number: 10 + (2 - 1) * 0.5 = 10.5.
    HandOverPicksToTrace(w);
    w.InputTraceNumber = 4;
    w.OutputTraceCount = 3;
    HandOverPicksToTrace(w);
    // Stops the test on a wrong count, before picks 1 and 2 are read.
    ASSERT_EQ(SecondPicks.Count(), 2);
    EXPECT_EQ(double(SecondPicks.Pick(1).TravelTime), 20.0);
    EXPECT_EQ(int(SecondPicks.Pick(1).TraceNumber), 2);
    EXPECT_EQ(double(SecondPicks.Pick(1).Distance), 10.5);
    EXPECT_EQ(int(SecondPicks.Pick(2).TraceNumber), 3);
    EXPECT_EQ(double(SecondPicks.Pick(2).Distance), 11.0);
}

TEST_F(StepFilesTest, FkSourceBecomesTheInputAgain)
{
    WriteTestDataFile(data, 3, 7, 4, [](int, TraceHeader&, float*) {});
    const std::string other = procFile("LINE.01T");
    SlotFileName[1] = other;
    // A count that no file here has, so a header read shows up as a change to 7.
    NumberOfTraces = 99;
    SetInputFileAndReadHeader(); // no source remembered: nothing changes
    EXPECT_EQ(SlotFileName[1], other);
    EXPECT_EQ(NumberOfTraces, 99);
    FkSourceFileName = data;
    // A header name that doesn't belong to the data file. The expected paths below are the input's
    // usual header, so this name isn't the one taken.
    FkSourceHeaderName = dir.file("ELSE.PAR");
    SetInputFileAndReadHeader();
    EXPECT_EQ(SlotFileName[1], data);
    EXPECT_EQ(SecondParameterFilePath, header);
    EXPECT_EQ(ParameterFilePath, header);
    EXPECT_EQ(NumberOfTraces, 7);
}
