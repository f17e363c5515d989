// Splitting a data file at the cut points of the trace selection list: which traces each
// part gets, part names, the name box, the part headers by data type, and a failure that
// keeps the finished parts.

#include "filters2d/SplitSteps.h"

#include "StepTestSupport.h"
#include "support/WorkFileNames.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SplitStepsTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        answer("PART");
    }
    // The name box answers OK with `name`, or Cancel.
    void answer(const std::string& name, bool ok = true)
    {
        SetTextQueryResponder([this, name, ok](const std::string& caption, const std::string& prompt, std::string& value) {
            queries.push_back(caption + " / " + prompt);
            if (ok) value = name;
            return ok;
        });
    }
    // Trace i: distance i, receiver x 10 i, samples i and -i.
    void writeProfile(int traces, int dataType = 0)
    {
        TraceIncrement = 0.5f;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = ProfileStartPosition = 100.0;
        XEnd = ProfileEndPosition = 100.0 + (traces - 1) * 0.5;
        YStart = YEnd = 20.0;
        LineIncrement = 2.0f;
        DataType = dataType;
        WriteTestDataFile(data, 3, traces, 2, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            h.ReceiverX = 10.0 * ((i * 7) % 13);
            h.ReceiverY = 5.0 + i;
            h.ShotX = 1000.0 + i;
            h.ShotY = 2000.0 + i;
            s[1] = static_cast<float>(i);
            s[2] = -static_cast<float>(i);
        });
    }
    void select(std::vector<int> cuts)
    {
        SelectedTraceCount = static_cast<int>(cuts.size());
        for (std::size_t i = 0; i < cuts.size(); ++i) SelectedTraces[i + 1] = cuts[i];
    }
    bool split(float p6)
    {
        pointStepAt(procFile("UNUSED.DAT"));
        StepParameterCells cells;
        cells.P6 = p6;
        bool error = false;
        SplitDataFile(true, error, "split file", cells);
        return !error;
    }
    std::string part(int k, const std::string& ext = "00t") const
    {
        return procFile("PART" + std::string(k < 10 ? "000" : "00") + std::to_string(k) + "." + ext);
    }
    // The traces of a part, by the distance that each carries; reads the part's header.
    std::vector<int> partTraces(int k)
    {
        readHeader(part(k, "00r"));
        std::vector<int> traces;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> s;
            traces.push_back(static_cast<int>(ReadTestTrace(part(k), i, &s).Distance));
            EXPECT_EQ(s, (std::vector<float>{static_cast<float>(traces.back()), -static_cast<float>(traces.back())}));
        }
        return traces;
    }
    static std::vector<int> range(int a, int b)
    {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    }
    std::vector<std::string> queries;
};

} // namespace

TEST_F(SplitStepsTest, PartsFollowTheCutPointsAndTheFileEnds)
{
    struct Case {
        float p6;
        std::vector<int> cuts;
        std::vector<std::vector<int>> parts;
    } cases[] = {
        {3.0f, {51, 101}, {range(1, 50), range(51, 100), range(101, 150)}},
        {2.0f, {101, 51}, {range(1, 50), range(51, 100)}},
        {1.0f, {51, 101}, {range(51, 100), range(101, 150)}},
        {0.0f, {51, 101, 101}, {range(51, 100)}},           // repeats removed, no file end added
        {0.0f, {51, 400}, {range(51, 150)}},                // beyond the file: its last trace
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.file("PROCDATA"));
        fs::create_directory(dir.file("PROCDATA"));
        writeProfile(150);
        select(c.cuts);
        ASSERT_TRUE(split(c.p6)) << c.p6;
        for (std::size_t k = 1; k <= c.parts.size(); ++k)
            EXPECT_EQ(partTraces(static_cast<int>(k)), c.parts[k - 1]) << c.p6 << " part " << k;
        EXPECT_FALSE(fs::exists(part(static_cast<int>(c.parts.size()) + 1))) << c.p6;
    }
    EXPECT_EQ(queries.front(), "file name / enter the filename for the file splitting");
    EXPECT_TRUE(Dialogs().messages().empty());
    // One cut point makes no part: refused, naming the file, rather than done with nothing.
    fs::remove_all(dir.file("PROCDATA"));
    fs::create_directory(dir.file("PROCDATA"));
    writeProfile(150);
    select({51});
    EXPECT_FALSE(split(0.0f));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{data + ": fewer than 2 cut points (the trace list with p6 = 0) - file not split"});
    EXPECT_FALSE(fs::exists(part(1)));
}

TEST_F(SplitStepsTest, EachPartHeaderHasOneSplitEntryAndItsDistanceRange)
{
    writeProfile(150);
    ClearProcessingHistory(ProcessingHistory);
    SetStepLabel(ProcessingHistory[0], "AGC-Gain");
    WriteParameterFile(false); // the input header with one earlier step
    select({51, 101});
    ASSERT_TRUE(split(3.0f));
    for (int k = 1; k <= 3; ++k) {
        readHeader(part(k, "00r"));
        int count = 0;
        CountProcessingSteps(ProcessingHistory, count);
        EXPECT_EQ(count, 2) << k;
        EXPECT_EQ(StepLabel(ProcessingHistory[0]), "AGC-Gain");
        EXPECT_EQ(StepLabel(ProcessingHistory[1]), "split file");
        EXPECT_EQ(NumberOfTraces, 50);
        EXPECT_EQ(XStart, 100.0 + (k - 1) * 25.0) << k; // 50 traces of 0.5 m per part
        EXPECT_EQ(XEnd, 100.0 + (k - 1) * 25.0 + 24.5) << k;
        EXPECT_EQ(DataType, 0);
    }
}

TEST_F(SplitStepsTest, PartHeadersBySeveralShotsAnd3DConstantOffset)
{
    // Several shots: single-shot parts with the receiver-x range of their traces. The header
    // variables keep the last part's values; reading a single-shot header derives its end.
    writeProfile(20, 2);
    select({1, 6, 20});
    ASSERT_TRUE(split(0.0f));
    // Part 2, traces 6..20: receiver x 30, 100, 40, 110, 50, 120, 60, 0, 70, ...
    EXPECT_EQ(XStart, 0.0);
    EXPECT_EQ(XEnd, 120.0);
    EXPECT_EQ(YStart, 11.0);
    EXPECT_EQ(ZStart, 1006.0);
    EXPECT_EQ(ShotPosition, 1006.0f);
    EXPECT_EQ(ZEnd, 2006.0);
    EXPECT_EQ(ShotOffset, 2006.0f);
    EXPECT_EQ(DataType, 2); // the input's again
    readHeader(part(2, "00r"));
    EXPECT_EQ(DataType, 1);
    EXPECT_EQ(NumberOfTraces, 15);
    readHeader(part(1, "00r"));
    EXPECT_EQ(DataType, 1);
    // Traces 1..5: receiver x 70, 10, 80, 20, 90.
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(ShotPosition, 1001.0f);

    // 3D constant offset: one line per part, the constant coordinate advancing by 2 m.
    fs::remove_all(dir.file("PROCDATA"));
    fs::create_directory(dir.file("PROCDATA"));
    writeProfile(20, 3);
    select({1, 11, 20});
    ASSERT_TRUE(split(0.0f));
    for (int k = 1; k <= 2; ++k) {
        readHeader(part(k, "00r"));
        EXPECT_EQ(DataType, 0);
        EXPECT_EQ(YStart, 20.0 + 2.0 * (k - 1)) << k;
        EXPECT_EQ(YEnd, 20.0 + 2.0 * (k - 1)) << k;
        EXPECT_EQ(XStart, 100.0) << k;
        EXPECT_EQ(XEnd, 100.0 + (NumberOfTraces - 1) * 0.5) << k;
    }
}

TEST_F(SplitStepsTest, TheNameBox)
{
    writeProfile(30);
    // A name of 80 characters is cut to 72, with the notice.
    const std::string longName(80, 'N');
    answer(longName);
    select({1, 11});
    ASSERT_TRUE(split(0.0f));
    const std::string cut(72, 'N');
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"entered filename too long - filename has been shortened to " + cut});
    EXPECT_TRUE(fs::exists(procFile(cut + "0001.00t")));
    // Cancel and an empty name: no message, nothing written, and the step ends as cancelled
    // (not as done).
    for (bool ok : {false, true}) {
        Dialogs().reset();
        answer("", ok);
        pointStepAt(procFile("UNUSED.DAT"));
        StepParameterCells cells;
        bool error = false;
        CancelRequested = false;
        SplitDataFile(true, error, "split file", cells);
        EXPECT_TRUE(error);
        EXPECT_TRUE(CancelRequested);
        EXPECT_TRUE(Dialogs().messages().empty());
    }
    CancelRequested = false;
    // A part that would be the input.
    Dialogs().reset();
    answer("LINE");
    const std::string input = procFile("LINE0001.00t");
    writeProfile(30);
    fs::copy_file(data, input);
    data = input;
    select({1, 11});
    EXPECT_FALSE(split(0.0f));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"inputfile name = output file name - please change filename for filesplitting"});
}

TEST_F(SplitStepsTest, AWriteFailureKeepsTheFinishedPartsAndNoHalfPart)
{
    writeProfile(150);
    select({1, 11, 150});
    const auto partBytes = static_cast<std::uint64_t>(50 * TraceRecordSize());
    {
        FileSizeLimit limit(partBytes);
        EXPECT_FALSE(split(0.0f));
    }
    // The failed write names the part being written.
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(WithoutWorkNameTails(Dialogs().texts()[0]).rfind("error during writing " + part(2) + ".~new: ", 0), 0u) << Dialogs().texts()[0];
    EXPECT_EQ(partTraces(1), range(1, 10));
    EXPECT_FALSE(fs::exists(part(2)));
    EXPECT_FALSE(fs::exists(part(2, "00r")));
    for (const auto& e : fs::directory_iterator(dir.file("PROCDATA")))
        EXPECT_EQ(e.path().string().find(".~new"), std::string::npos) << e.path();
}
