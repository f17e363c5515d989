// The flip steps of the resorting step: trace order, lines of 3D files, the header and history
// they write, flipping in place, and the file surviving every refusal and failure.

#include "processing/ResortSteps.h"

#include "StepTestSupport.h"
#include "base/FileNames.h"
#include "support/WorkFileNames.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs resort steps on small generated files and reads the result back. A test writes a file whose
// samples, and often Distance, identify their input trace, then passes a step label and parameter
// cells through resort or flip to ResortDataFile, and finally checks trace order, header
// variables, ProcessingHistory, dialogs and leftover files. The header variables, such as
// NumberOfTraces and TimeIncrement, are shared state: a step reads and changes them, so a test
// sets them before the step or reloads them from the header file between steps.
class ResortStepsTest : public StepFileTest {
protected:
    // Trace i: samples 10i + k, distance i, the line (ensemble number) lineOf(i).
    void writeProfile(int format, int traces, const std::function<int(int)>& lineOf = [](int) { return 1; })
    {
        // The callback fills samples from s[1], while the vectors that ReadTestTrace returns start
        // at 0. Trace 4 gets 41, 42, 43 here.
        WriteTestDataFile(data, format, traces, 3, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            h.EnsembleNo = lineOf(i);
            h.FieldRecordNo = 100 + i;
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    // Runs a resort of slot 1's file into the given output names.
    bool resort(const std::string& label, StepParameterCells& cells, const std::string& outData,
                bool showAndCheck = false)
    {
        // The output has to be chosen before the step runs. Passing data itself makes the step
        // replace its own input.
        pointStepAt(outData);
        // ResortDataFile reports failure through this flag, so the return value is its inverse and
        // true means success.
        bool error = false;
        ResortDataFile(showAndCheck, error, label, cells);
        return !error;
    }
    bool flip(const std::string& label, float p4, const std::string& outData, bool showAndCheck = false)
    {
        StepParameterCells cells;
        cells.P4 = p4;
        return resort(label, cells, outData, showAndCheck);
    }
    // Trace numbers of the file in file order, checking that each trace's samples came along.
    std::vector<int> traceOrder(const std::string& name)
    {
        std::vector<int> order;
        // The bound is the shared header variable, so it must still describe the named file when
        // this is called.
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> samples;
            const TraceHeader h = ReadTestTrace(name, i, &samples);
            // The flips and the group resort keep the input's TraceNumber, so it tells which
            // samples belong to the header: a trace numbered 4 must hold 41, 42, 43 wherever it
            // now lies. A header moved without its samples fails here.
            EXPECT_EQ(samples, (std::vector<float>{10.0f * h.TraceNumber + 1, 10.0f * h.TraceNumber + 2,
                                                   10.0f * h.TraceNumber + 3}));
            EXPECT_EQ(double(h.Distance), int(h.TraceNumber));
            order.push_back(int(h.TraceNumber));
        }
        return order;
    }
};

} // namespace

TEST_F(ResortStepsTest, FlipProfileReversesTheTracesInPlace)
{
    for (int format : {0, 1, 2, 3}) {
        writeProfile(format, 5);
        // Clears messages of the previous format, so the check for no messages below covers this
        // run alone.
        Dialogs().reset();
        ASSERT_TRUE(flip("XFlipProfile", 0, data)) << format;
        EXPECT_EQ(traceOrder(data), (std::vector<int>{5, 4, 3, 2, 1})) << format;
        EXPECT_TRUE(Dialogs().messages().empty());
        EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
    }
    // The smallest profile: one trace has nothing to swap with, and the step must still succeed.
    writeProfile(3, 1);
    ASSERT_TRUE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(traceOrder(data), std::vector<int>{1});
}

TEST_F(ResortStepsTest, FlipProfileWritesHeaderAndHistory)
{
    writeProfile(3, 5);
    // Set after the file is written, so these values exist only in the header variables until the
    // step writes its own header.
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 20;
    XEnd = 10;
    YStart = 1;
    YEnd = 2;
    ProfileStartPosition = 20;
    ProfileEndPosition = 10;
    CurrentStepParameters.GroupCode = 7;
    // Has to exist before the flip starts in order to record its progress lines.
    RecordingProgress progress;
    ASSERT_TRUE(flip("XFlipProfile", 0, data));
    // Reversing the traces exchanges start and end on both axes: X 20 to 10 becomes 10 to 20, and
    // Y 1 to 2 becomes 2 to 1, although the profile runs along X.
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(XEnd, 20.0);
    EXPECT_EQ(YStart, 2.0);
    EXPECT_EQ(YEnd, 1.0);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XFlipProfile");
    EXPECT_EQ(int(ProcessingHistory[0].GroupCode), 7);
    // After the step the parameter path names the project's PROCESS.PAR, which is why the header
    // path is set explicitly before reading back below.
    EXPECT_EQ(ParameterFilePath, ProjectDirectory + "/PROCDATA/PROCESS.PAR");
    ASSERT_GE(progress.lines.size(), 3u);
    EXPECT_EQ(progress.lines[0], "file will be processed by XFlipProfile - please wait");
    EXPECT_EQ(progress.lines[1], "");

    // The header file holds what the step left in the header variables.
    resetSharedState();
    // Without the reset just before, the checks below would pass on values still in memory, even
    // if the header file held none of them.
    ParameterFilePath = header;
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(XEnd, 20.0);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XFlipProfile");
    EXPECT_EQ(NumberOfTraces, 5);
}

TEST_F(ResortStepsTest, Flip3DFileReversesTheChosenLines)
{
    struct Case {
        float p4;
        std::vector<int> order;
    } cases[] = {
        {1.0f, {1, 2, 3, 4, 5, 10, 9, 8, 7, 6, 11, 12, 13, 14, 15}},
        {2.0f, {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}},
        {3.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}},
        {0.0f, {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11}},
        {2.5f, {5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 15, 14, 13, 12, 11}}, // rounds to 2, halves to even
    };
    for (const Case& c : cases) {
        WriteTestDataFile(data, 3, 15, 3, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            h.EnsembleNo = (i - 1) / 5 + 1;
            h.FieldRecordNo = i == 11 ? 32000 : 1;
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
        ClearProcessingHistory(ProcessingHistory);
        ASSERT_TRUE(flip("XFlip-3DFile", c.p4, data));
        EXPECT_EQ(traceOrder(data), c.order) << c.p4;
        // The history keeps both forms of P4: the rounded mode in TypeCode and the raw cell in
        // RealParams[0]. For 2.5 these are 2 and 2.5.
        EXPECT_EQ(int(ProcessingHistory[0].TypeCode), static_cast<int>(std::nearbyint(c.p4)));
        EXPECT_EQ(float(ProcessingHistory[0].RealParams[0]), c.p4);
    }
}

TEST_F(ResortStepsTest, InPlaceGivesTheSameFileAsANewOutput)
{
    // Long enough for several copy blocks and runs.
    WriteTestDataFile(data, 2, 3000, 2000, [](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = (i - 1) / 700;
        // The modulus keeps samples at 29999 or less, within the range of a 16-bit integer.
        for (int k = 1; k <= 2000; ++k) s[k] = static_cast<float>((i * 31 + k) % 30000);
    });
    const std::string other = dir.file("OTHER.DAT");
    RecordingProgress progress;
    // The separate output comes first, because the in-place run after it overwrites the input both
    // runs need.
    ASSERT_TRUE(flip("XFlip-3DFile", 2.0f, other, true));
    ASSERT_TRUE(flip("XFlip-3DFile", 2.0f, data));
    EXPECT_EQ(FileBytes(other), FileBytes(data));
    // This line comes from the first run, which had showAndCheck set; without it the second line
    // is empty, as the header and history test expects.
    EXPECT_EQ(progress.lines[1], "input file: " + data);
    EXPECT_EQ(progress.lines.back(), "processing trace no: 3000 of 3000 traces");
}

TEST_F(ResortStepsTest, RefusalsLeaveTheFileUntouched)
{
    writeProfile(3, 5);
    // Snapshots for the comparison at the end: none of the attempts in between may change a byte
    // of either file.
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    // Equal names when asked to check them.
    EXPECT_FALSE(flip("XFlipProfile", 0, data, true));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"inputfile name = output file name - please change processing label"});
    // A data file shorter than its header says.
    Dialogs().reset();
    // Only the variable is raised; the files still hold five traces. It is put back afterwards so
    // that the later attempts fail for their own reasons.
    NumberOfTraces = 6;
    EXPECT_FALSE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"data file " + data +
                                                          " holds fewer traces than its header file - file not processed"});
    NumberOfTraces = 5;
    // A label that is not a resort.
    Dialogs().reset();
    EXPECT_FALSE(flip("resort-groups", 0, data));
    EXPECT_EQ(Dialogs().messages().size(), 1u);
    // A write failure half way through the data file: the data file is named, not its header.
    Dialogs().reset();
    {
        // Half the file size lets writing begin and then fail. The limit ends with the block.
        FileSizeLimit limit(dataBefore.size() / 2);
        EXPECT_FALSE(flip("XFlipProfile", 0, data));
    }
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    // Finding the prefix at position 0 means the message starts with it; the text after it is not
    // compared.
    EXPECT_EQ(WithoutWorkNameTails(Dialogs().texts()[0]).rfind("error during writing " + data + ".~new: ", 0), 0u) << Dialogs().texts()[0];
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);
    EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
    // An empty label in entry 0 shows that no failed attempt was entered in the history.
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

TEST_F(ResortStepsTest, TooLittleDiskSpaceIsRefusedBeforeAnyWrite)
{
    // One very long trace makes the record large: even at two bytes a sample, 20000000 such
    // records need more than 2.6 TB.
    WriteTestDataFile(data, 3, 1, 65000, [](int, TraceHeader&, float*) {});
    NumberOfTraces = 20000000;
    // Widened before multiplying, since the product does not fit 32 bits.
    const std::int64_t need = std::int64_t{NumberOfTraces} * TraceRecordSize();
    std::error_code ec;
    // The file must be as long as the trace count demands, or the step would refuse it for holding
    // too few traces and never reach the disk space check.
    fs::resize_file(data, static_cast<std::uintmax_t>(need), ec); // sparse
    if (ec || FreeDiskSpace(data) > need) GTEST_SKIP() << "no sparse file larger than the free space here";
    EXPECT_FALSE(flip("XFlipProfile", 0, data));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"not enough disk space available"});
    // Empty result paths show that the refusal left no output for a following step to pick up.
    EXPECT_TRUE(StepResultDataFilePath.empty());
    EXPECT_TRUE(StepResultParameterFilePath.empty());
    EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
}

TEST_F(ResortStepsTest, GroupResortInterleavesTheGroups)
{
    // P4 is the number of groups and P5 the traces per group. The output takes the first trace of
    // each group, then the second of each, and so on. With 2 groups of 3, output 4 is the second
    // trace of group 2, input trace 5. The ensemble number becomes the position within the group,
    // here 2. P4 = 0 counts as one group and is recorded as TypeCode 1.
    struct Case {
        int format, traces;
        float p4, p5;
        std::vector<int> order, ensembles;
        int typeCode, p1;
    } cases[] = {
        {3, 6, 2.0f, 3.0f, {1, 4, 2, 5, 3, 6}, {1, 1, 2, 2, 3, 3}, 2, 3},
        {0, 6, 2.0f, 3.0f, {1, 4, 2, 5, 3, 6}, {1, 1, 2, 2, 3, 3}, 2, 3}, // the old 60-byte header
        {3, 6, 0.0f, 3.0f, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 1, 3}, // one group
        {2, 6, 3.0f, 2.0f, {1, 3, 5, 2, 4, 6}, {1, 1, 1, 2, 2, 2}, 3, 2},
        {3, 8, 2.5f, 3.5f, {1, 5, 2, 6, 3, 7, 4, 8}, {1, 1, 2, 2, 3, 3, 4, 4}, 2, 4}, // halves to even
        // One trace fewer than the groups hold: the last group is one short.
        {3, 5, 2.0f, 3.0f, {1, 4, 2, 5, 3}, {1, 1, 2, 2, 3}, 2, 3},
        {3, 5, 3.0f, 2.0f, {1, 3, 5, 2, 4}, {1, 1, 1, 2, 2}, 3, 2},
    };
    for (const Case& c : cases) {
        writeProfile(c.format, c.traces);
        ClearProcessingHistory(ProcessingHistory);
        StepParameterCells cells;
        cells.P4 = c.p4;
        cells.P5 = c.p5;
        ASSERT_TRUE(resort("resort-group", cells, data)) << c.p4;
        std::vector<int> ensembles;
        // writeProfile gave every trace ensemble 1, so differing numbers can only come from the
        // step.
        for (int i = 1; i <= c.traces; ++i) ensembles.push_back(int(ReadTestTrace(data, i).EnsembleNo));
        EXPECT_EQ(traceOrder(data), c.order) << c.format << " " << c.p4;
        EXPECT_EQ(ensembles, c.ensembles) << c.format << " " << c.p4;
        EXPECT_EQ(int(ProcessingHistory[0].TypeCode), c.typeCode);
        // IntParams[0] holds the rounded traces per group, so a P5 of 3.5 is recorded as 4.
        EXPECT_EQ(int(ProcessingHistory[0].IntParams[0]), c.p1);
    }
}

TEST_F(ResortStepsTest, GroupResortRefusesCountsThatWouldRepeatATrace)
{
    // 2 x 3 = 6 groups' traces for 7 traces: output 7 would be trace 4 again and trace 7 lost;
    // 3 x 2 = 6 for 7: trace 3 again. 2 x 2 = 4 for 6 traces (p4 = p5 = 2.5, halves to even).
    struct Case {
        int traces;
        float p4, p5;
        // The middle part of the expected message, between the step label and the file name.
        std::string counts;
    } cases[] = {
        {7, 2.0f, 3.0f, "2 groups x 3 traces per group = 6 traces do not fit the 7 traces"},
        {7, 3.0f, 2.0f, "3 groups x 2 traces per group = 6 traces do not fit the 7 traces"},
        {6, 2.5f, 2.5f, "2 groups x 2 traces per group = 4 traces do not fit the 6 traces"},
    };
    for (const Case& c : cases) {
        writeProfile(3, c.traces);
        const std::vector<unsigned char> before = FileBytes(data);
        Dialogs().reset();
        StepParameterCells cells;
        cells.P4 = c.p4;
        cells.P5 = c.p5;
        EXPECT_FALSE(resort("resort-group", cells, data)) << c.counts;
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"resort-group: " + c.counts + " of " + data +
                                                              " - file not processed"});
        EXPECT_EQ(FileBytes(data), before);
        EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
    }
}

TEST_F(ResortStepsTest, HeaderResortSortsStablyAndWritesEveryTrace)
{
    // Key i belongs to input trace i, and order lists the input trace numbers expected in the
    // output. Keys 5, 1, 5, 1 give 2, 4, 1, 3.
    struct Case {
        int typeCode; // 1: acquisition time, else distance
        std::vector<double> keys;
        std::vector<int> order;
    } cases[] = {
        {0, {2, 1, 3}, {2, 1, 3}},
        {1, {2, 1, 3}, {2, 1, 3}},
        {0, {5, 1, 5, 1}, {2, 4, 1, 3}},           // equal keys keep the input order
        {0, {1e21, 2, -1e21, 1}, {3, 4, 2, 1}},    // keys beyond +-1e20 take their places
        {7, {std::nan(""), 2, 1}, {3, 2, 1}},      // a key that is no number goes last
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.keys.size());
        WriteTestDataFile(data, 3, n, 2, [&](int i, TraceHeader& h, float* s) {
            // The key goes only into the field the case sorts by. A code of 7 fills Distance, as
            // any code but 1 means distance.
            if (c.typeCode == 1)
                h.TimeCollect = c.keys[static_cast<std::size_t>(i - 1)];
            else
                h.Distance = c.keys[static_cast<std::size_t>(i - 1)];
            // Samples i and -i identify the trace, since Distance holds the sort key here and
            // traceOrder's checks would not hold.
            s[1] = static_cast<float>(i);
            s[2] = -static_cast<float>(i);
        });
        CurrentStepParameters.TypeCode = c.typeCode;
        StepParameterCells cells;
        cells.TypeCode = c.typeCode == 1 ? 0 : 1; // the running step's code decides, not the passed one
        ASSERT_TRUE(resort("resort-traceheader", cells, data));
        std::vector<int> order;
        for (int i = 1; i <= n; ++i) {
            std::vector<float> samples;
            order.push_back(int(ReadTestTrace(data, i, &samples).TraceNumber));
            EXPECT_EQ(samples, (std::vector<float>{static_cast<float>(order.back()), -static_cast<float>(order.back())}));
        }
        EXPECT_EQ(order, c.order);
        // Reloads the variables from disk, so the count checked next is the one written to the
        // header.
        readHeader(header);
        EXPECT_EQ(NumberOfTraces, n);
    }
}

TEST_F(ResortStepsTest, ExchangeTransposesTracesAndSamples)
{
    // in[k][i] = 1000 k + i: every value tells where it came from.
    auto fill = [](int k, TraceHeader&, float* s) {
        for (int i = 1; i <= 500; ++i) s[i] = static_cast<float>(1000 * k + i);
    };
    // The two increments differ in size and sign, so the checks below can tell a swap from values
    // left as they were.
    TraceIncrement = 0.25f;
    TimeIncrement = -0.1f;
    StartTime = 5.0;
    ProfileDirection = "X";
    ProfileStartPosition = XStart = 2.0;
    // 100 traces span 99 steps, so the profile ends at 26.75.
    ProfileEndPosition = XEnd = 2.0 + 99 * 0.25;
    WriteTestDataFile(data, 3, 100, 500, fill);
    const std::string out = procFile("LINE.01T");
    StepParameterCells cells;
    ASSERT_TRUE(resort("XY-Exchange", cells, out, true));
    EXPECT_EQ(NumberOfTraces, 500);
    EXPECT_EQ(SamplesPerTrace, 100);
    // The axes change places: the trace spacing becomes the sample spacing and the profile start
    // becomes the start time, while the old start time becomes the profile start.
    EXPECT_EQ(TimeIncrement, 0.25f);
    EXPECT_EQ(TraceIncrement, 0.1f); // made positive
    EXPECT_EQ(StartTime, 2.0);
    EXPECT_EQ(ProfileStartPosition, 5.0);
    // The end position keeps the sign of the old time increment, although TraceIncrement was made
    // positive: 5 - 499 x 0.1 is about -44.9.
    EXPECT_DOUBLE_EQ(ProfileEndPosition, 5.0 + 499 * static_cast<double>(-0.1f));
    int wrong = 0;
    for (int i = 1; i <= 500; ++i) {
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(out, i, &s);
        EXPECT_EQ(int(h.TraceNumber), i);
        // Sample k of output trace i must be sample i of input trace k: output trace 3, sample 2
        // holds 2003. Mismatches are counted so that a broken transpose gives one failure instead
        // of up to 50000.
        for (int k = 1; k <= 100; ++k) wrong += s[static_cast<std::size_t>(k - 1)] != static_cast<float>(1000 * k + i);
    }
    EXPECT_EQ(wrong, 0);
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 500);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XY-Exchange");
}

TEST_F(ResortStepsTest, ExchangeOf16BitSamplesGivesTheValuesOfTheFloatCopy)
{
    auto fill = [](int k, TraceHeader&, float* s) {
        // Gives whole numbers from -9862 to -8960, which 16-bit integers and floats both hold
        // exactly, so the formats can be compared for equality.
        for (int i = 1; i <= 7; ++i) s[i] = static_cast<float>((k * 37 + i * 101) % 20000 - 10000);
    };
    TimeIncrement = TraceIncrement = 1.0f;
    std::vector<std::vector<float>> results;
    for (int format : {2, 3, 0}) {
        WriteTestDataFile(data, format, 9, 7, fill);
        const std::string out = procFile("F" + std::to_string(format) + ".DAT");
        StepParameterCells cells;
        ASSERT_TRUE(resort("XY-Exchange", cells, out));
        std::vector<float> all;
        for (int i = 1; i <= 7; ++i) {
            const std::vector<float> s = samplesOf(out, i);
            all.insert(all.end(), s.begin(), s.end());
        }
        results.push_back(all);
        // The exchange rewrites the increments, so they are set again before the next format's
        // file is written.
        TimeIncrement = TraceIncrement = 1.0f;
    }
    // results[1] comes from format 3 and serves as the reference for the other two.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[2], results[1]);
}

TEST_F(ResortStepsTest, ExchangeRefusesMoreTracesThanASampleCountHolds)
{
    TimeIncrement = TraceIncrement = 1.0f;
    // An exchange turns the trace count into samples per trace, and 65001 is one above the limit.
    // One sample per trace keeps the file small.
    WriteTestDataFile(data, 0, 65001, 1, [](int, TraceHeader&, float*) {});
    const std::string out = procFile("LINE.01T");
    StepParameterCells cells;
    EXPECT_FALSE(resort("XY-Exchange", cells, out));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"XY-Exchange of " + data + " not possible - more than 65000 traces"});
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

TEST_F(ResortStepsTest, ResortInPlaceEqualsResortIntoNewFilesAndSurvivesWriteFailures)
{
    struct Case {
        const char* label;
        // 4 groups of 750 match the 3000 traces exactly, so the group resort accepts the counts.
        float p4, p5;
    } cases[] = {{"resort-group", 4, 750}, {"resort-traceheader", 0, 0}, {"XY-Exchange", 0, 0}};
    for (const Case& c : cases) {
        TimeIncrement = TraceIncrement = 1.0f;
        WriteTestDataFile(data, 2, 3000, 300, [](int i, TraceHeader& h, float* s) {
            // 3001 is prime, so the distances are all different and out of order (1917, 833, ...),
            // and the header resort has real work to do.
            h.Distance = (i * 7919) % 3001;
            for (int k = 1; k <= 300; ++k) s[k] = static_cast<float>((i * 31 + k) % 30000);
        });
        const auto dataBefore = FileBytes(data);
        const auto headerBefore = FileBytes(header);
        StepParameterCells cells;
        cells.P4 = c.p4;
        cells.P5 = c.p5;
        Dialogs().reset();
        {
            // Too small for the whole output, so each label fails while writing and must leave its
            // input intact.
            FileSizeLimit limit(dataBefore.size() / 2);
            EXPECT_FALSE(resort(c.label, cells, data)) << c.label;
        }
        // The failed write names the file being written.
        ASSERT_EQ(Dialogs().texts().size(), 1u) << c.label;
        EXPECT_EQ(WithoutWorkNameTails(Dialogs().texts()[0]).rfind("error during writing " + data + ".~new: ", 0), 0u)
            << Dialogs().texts()[0];
        EXPECT_EQ(FileBytes(data), dataBefore) << c.label;
        EXPECT_EQ(FileBytes(header), headerBefore) << c.label;
        EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});

        // Each run starts from the input's own header values. This matters most for the exchange,
        // which leaves 300 traces of 3000 samples in the variables; the second reload below undoes
        // that before the in-place run.
        readHeader(header);
        const std::string other = procFile("OTHER.DAT");
        ASSERT_TRUE(resort(c.label, cells, other)) << c.label;
        readHeader(header);
        // Runs last because it replaces the input.
        ASSERT_TRUE(resort(c.label, cells, data)) << c.label;
        EXPECT_EQ(FileBytes(other), FileBytes(data)) << c.label;
        // Guards the comparison above: two plain copies of the input would also be equal to each
        // other.
        EXPECT_NE(FileBytes(data), dataBefore) << c.label;
    }
}
