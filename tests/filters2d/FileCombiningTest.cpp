// Combining files for CMP processing, merging files along the profile and in time: trace
// order, ensemble numbers, positions and increments worked by hand, files of other formats,
// and the files that are refused or left out.

#include "processing/FileCombining.h"

#include "StepTestSupport.h"
#include "base/FileNames.h"
#include "base/ProfileCoordinates.h"

#include <fstream>

namespace {

// Sample k of trace i of file `id`.
float valueOf(int id, int i, int k) { return static_cast<float>(1000 * id + 10 * i + k); }

// Builds small profiles and 3D files, runs the combining and merging steps on them and checks
// which source trace lands at which output position. Each sample encodes file, trace and sample
// number, so traceOf() identifies the origin of an output trace by value alone. The usual path is
// writeFiles(), which writes the further files, their list and the input, then run(), which reads
// the output header after success. From then on the header variables describe the output, so a
// test that runs a second step must read the input header again first.
class FileCombiningTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        // The list name is a global, so a list set by an earlier test would otherwise still be in
        // place here; the automatic time merging test sets none.
        FurtherFileListName.clear();
    }
    // The tests fill this by position, as in {1, 10, 4, 20.0}, so reordering the fields would
    // silently change their inputs.
    struct Line {
        int id = 0;
        int traces = 0;
        int samples = 4;
        double start = 0.0;
        float dx = 1.0f;
        int format = 3;
        float offset = 0.0f;
        int tracesPerLine = 0; // 3D files: ensemble = line number from 1
        float dt = 1.0f;
    };
    // Writes a data file and its header; the header variables describe it afterwards.
    void writeLine(const std::string& name, const Line& l)
    {
        TimeIncrement = l.dt;
        TraceIncrement = l.dx;
        LineIncrement = 3.0f;
        ProfileStartPosition = l.start;
        // The last trace lies traces - 1 steps after the first: 10 traces from 20 m at 1 m end at
        // 29 m.
        ProfileEndPosition = l.start + (l.traces - 1) * l.dx;
        ProfileDirection = "X";
        SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
        ShotReceiverDistance = l.offset;
        WriteTestDataFile(name, l.format, l.traces, l.samples, [&](int i, TraceHeader& h, float* s) {
            h.Distance = l.start + (i - 1) * l.dx;
            h.ReceiverX = h.Distance;
            h.ShotX = h.Distance;
            h.EnsembleNo = l.tracesPerLine > 0 ? (i - 1) / l.tracesPerLine + 1 : 1;
            h.Marker = static_cast<std::int16_t>(i == 1 ? 5 : 0);
            for (int k = 1; k <= l.samples; ++k) s[k] = valueOf(l.id, i, k);
        });
    }
    // The input LINE.DAT and further files F1.DAT, F2.DAT, ... in the list.
    void writeFiles(const Line& input, const std::vector<Line>& further)
    {
        std::ofstream list(dir.file("LIST.TXT"));
        for (std::size_t i = 0; i < further.size(); ++i) {
            const std::string name = dir.file("F" + std::to_string(i + 1) + ".DAT");
            writeLine(name, further[i]);
            list << name << "\n";
        }
        FurtherFileListName = dir.file("LIST.TXT");
        // The input is written after the further files because writeLine() overwrites the header
        // variables, which must end up describing the input.
        writeLine(data, input);
        readHeader(header);
        SecondParameterFilePath = header;
    }
    using Step = void (*)(bool&, const std::string&, StepParameterCells&);
    // The cells are passed by value, so changes the step makes to them are not seen by the test.
    // After an error the output header is not read, and the refusal tests then check that the file
    // is absent.
    bool run(Step step, const std::string& label, StepParameterCells cells)
    {
        out = procFile("OUT.DAT");
        pointStepAt(out);
        bool error = false;
        step(error, label, cells);
        if (!error) readHeader(DataFilePairRule(out));
        return !error;
    }
    std::string out;
};

std::vector<float> traceOf(int id, int i, int samples = 4)
{
    std::vector<float> s;
    for (int k = 1; k <= samples; ++k) s.push_back(valueOf(id, i, k));
    return s;
}

// The CMP step takes its mode from P4, the two merge steps take theirs from the type code.
StepParameterCells mode(int m, bool asP4)
{
    StepParameterCells c;
    if (asP4) c.P4 = static_cast<float>(m);
    else c.TypeCode = m;
    return c;
}

} // namespace

TEST_F(FileCombiningTest, SingleShotsAppendFilesWithTheirSourceIndices)
{
    writeFiles({0, 10}, {{1, 12}, {2, 8}});
    ASSERT_TRUE(run(CombineFilesForCmp, "combine files f.CMP", mode(0, true)));
    ASSERT_EQ(NumberOfTraces, 30);
    for (int c = 1; c <= 30; ++c) {
        // The files hold 10, 12 and 8 traces, so they end at output traces 10, 22 and 30; trace 23
        // is trace 1 of file 3.
        const int file = c <= 10 ? 1 : c <= 22 ? 2 : 3;
        const int t = c <= 10 ? c : c <= 22 ? c - 10 : c - 22;
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(out, c, &s);
        EXPECT_EQ(+h.TraceNumber, c);
        EXPECT_EQ(+h.EnsembleNo, file);
        EXPECT_EQ(+h.ExtraInt2, file);
        EXPECT_EQ(+h.ExtraInt3, t);
        // File numbers in the output start at 1, the ids in the sample values at 0.
        EXPECT_EQ(s, traceOf(file - 1, t)) << c;
    }
}

TEST_F(FileCombiningTest, ZeroOffsetLinesInterleaveByPositionWithEachLinesOffset)
{
    // Input: 3 traces from 5 m at 2 m, offset 0.5 m; lines with offsets 1.5 and 3 m.
    writeFiles({0, 3, 4, 5.0, 2.0f, 3, 0.5f}, {{1, 3, 4, 0.0, 2.0f, 3, 1.5f}, {2, 3, 4, 0.0, 2.0f, 3, 3.0f}});
    ASSERT_TRUE(run(CombineFilesForCmp, "combine files f.CMP", mode(1, true)));
    ASSERT_EQ(NumberOfTraces, 9);
    const float offsets[] = {0.5f, 1.5f, 3.0f};
    for (int j = 1; j <= 3; ++j)
        for (int line = 0; line < 3; ++line) {
            // The three lines alternate at each position: j = 2 with line = 0 is output trace 4,
            // the input's second trace.
            const int c = (j - 1) * 3 + line + 1;
            std::vector<float> s;
            const TraceHeader h = ReadTestTrace(out, c, &s);
            // The further lines start at 0 m in their own headers, yet their traces take the
            // input's shot positions.
            const double shot = 5.0 + (j - 1) * 2.0; // 5, 7, 9 m
            EXPECT_EQ(+h.EnsembleNo, line + 1);
            EXPECT_EQ(+h.ExtraInt2, j);
            EXPECT_EQ(+h.ExtraInt3, line + 1);
            EXPECT_DOUBLE_EQ(+h.ShotX, shot);
            EXPECT_DOUBLE_EQ(+h.ReceiverX, shot + offsets[line]);
            // The midpoint lies half an offset from the shot: for the second line at 5 m the
            // receiver is at 6.5 m and the midpoint at 5.75 m.
            EXPECT_DOUBLE_EQ(+h.CMPX, shot + offsets[line] / 2);
            EXPECT_EQ(s, traceOf(line, j)) << c;
        }
}

TEST_F(FileCombiningTest, FurtherFilesAreDecodedWithTheirOwnFormatAndLength)
{
    // A 16-bit further file of 2 samples and a float one of 6 beside a float input of 4.
    writeFiles({0, 2}, {{1, 2, 2, 0.0, 1.0f, 2}, {2, 2, 6, 0.0, 1.0f, 3}});
    ASSERT_TRUE(run(CombineFilesForCmp, "combine files f.CMP", mode(0, true)));
    ASSERT_EQ(NumberOfTraces, 6);
    // The output keeps the input's 4 samples per trace, so the 2-sample trace is filled up with
    // zeros and the 6-sample one below is cut.
    EXPECT_EQ(samplesOf(out, 3), (std::vector<float>{1011, 1012, 0, 0}));
    EXPECT_EQ(samplesOf(out, 6), traceOf(2, 2));
}

TEST_F(FileCombiningTest, UnreadableAndShortFilesAreNamedAndLeftOut)
{
    writeFiles({0, 3}, {{1, 2}});
    {
        // Append mode keeps F1.DAT in the list, so one readable and one absent file are tried
        // together.
        std::ofstream list(dir.file("LIST.TXT"), std::ios::app);
        list << dir.file("GONE.DAT") << "\n";
    }
    ASSERT_TRUE(run(CombineFilesForCmp, "combine files f.CMP", mode(0, true)));
    // The absent file does not stop the step: 3 input traces and 2 from F1.DAT remain.
    EXPECT_EQ(NumberOfTraces, 5);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_NE(Dialogs().messages()[0].text.find("GONE.DAT"), std::string::npos);

    Dialogs().reset();
    {
        std::ofstream list(dir.file("LIST.TXT"));
        list << dir.file("F1.DAT") << "\n";
    }
    // The first run left the header variables describing its output, so the input has to be read
    // again.
    readHeader(header);
    ASSERT_TRUE(run(CombineFilesForCmp, "combine files f.CMP", mode(1, true)));
    ASSERT_EQ(Dialogs().messages().size(), 1u); // the 2-trace line beside a 3-trace input
    EXPECT_NE(Dialogs().messages()[0].text.find("F1.DAT"), std::string::npos);
    EXPECT_EQ(NumberOfTraces, 3);
}

TEST_F(FileCombiningTest, AttachingFillsTheGapWithInterpolatedZeroTraces)
{
    writeFiles({0, 10, 4, 0.0}, {{1, 10, 4, 20.0}});
    ASSERT_TRUE(run(MergeFiles, "merge files", mode(0, false)));
    // The input covers 0 to 9 m and F1.DAT 20 to 29 m, which leaves ten positions from 10 to 19 m
    // to fill.
    ASSERT_EQ(NumberOfTraces, 30);
    EXPECT_DOUBLE_EQ(ProfileStartPosition, 0.0);
    for (int c = 1; c <= 30; ++c) {
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(out, c, &s);
        EXPECT_NEAR(+h.Distance, c - 1.0, 1e-9) << c;
        if (c <= 10) EXPECT_EQ(s, traceOf(0, c));
        else if (c <= 20) EXPECT_EQ(s, std::vector<float>(4, 0.0f));
        else EXPECT_EQ(s, traceOf(1, c - 20));
    }
}

TEST_F(FileCombiningTest, MergingInlineInterleavesByPosition)
{
    writeFiles({0, 3, 4, 0.0, 2.0f}, {{1, 3, 4, 1.0, 2.0f}});
    ASSERT_TRUE(run(MergeFiles, "merge files", mode(1, false)));
    ASSERT_EQ(NumberOfTraces, 6);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    for (int c = 1; c <= 6; ++c) {
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(out, c, &s);
        // The input lies at 0, 2, 4 m and the further file at 1, 3, 5 m, so they alternate: c = 4
        // is trace 2 of the further file, at 3 m.
        EXPECT_EQ(s, traceOf((c - 1) % 2, (c + 1) / 2)) << c;
        EXPECT_EQ(+h.EnsembleNo, (c - 1) % 2 + 1);
    }
}

TEST_F(FileCombiningTest, SingleTraceFilesDefineTheSpacing)
{
    writeFiles({0, 1, 4, 0.0}, {{1, 1, 4, 10.0}, {2, 1, 4, 20.0}, {3, 1, 4, 30.0}});
    ASSERT_TRUE(run(MergeFiles, "merge files", mode(0, false)));
    EXPECT_EQ(NumberOfTraces, 4);
    // Each header states an increment of 1 m, but the distance between the start positions is
    // used, so no gap traces appear between the four files.
    EXPECT_FLOAT_EQ(TraceIncrement, 10.0f);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(samplesOf(out, c), traceOf(c - 1, 1));
}

TEST_F(FileCombiningTest, MeanderingThreeDFilesTakeEvenLinesBackwards)
{
    // Three files of lines 1..4 with 2 traces each.
    const Line l{0, 8, 4, 0.0, 1.0f, 3, 0.0f, 2};
    Line f1 = l, f2 = l;
    f1.id = 1;
    f2.id = 2;
    writeFiles(l, {f1, f2});
    ASSERT_TRUE(run(MergeFiles, "merge files", mode(3, false)));
    ASSERT_EQ(NumberOfTraces, 24);
    // The input's line increment of 3 is shared among three files.
    EXPECT_FLOAT_EQ(LineIncrement, 1.0f);
    // Rows are the source lines, columns the order of the files. On even lines only the file order
    // is reversed; the traces within a line still run forwards.
    const int order[4][3] = {{0, 1, 2}, {2, 1, 0}, {0, 1, 2}, {2, 1, 0}};
    int c = 0;
    for (int line = 1; line <= 4; ++line)
        for (int k = 0; k < 3; ++k)
            for (int t = 1; t <= 2; ++t) {
                ++c;
                std::vector<float> s;
                const TraceHeader h = ReadTestTrace(out, c, &s);
                EXPECT_EQ(+h.EnsembleNo, (line - 1) * 3 + k + 1) << c;
                EXPECT_EQ(s, traceOf(order[line - 1][k], (line - 1) * 2 + t)) << c;
            }
}

TEST_F(FileCombiningTest, ThreeDMergingEndsAtALineAFileLacks)
{
    const Line l{0, 8, 4, 0.0, 1.0f, 3, 0.0f, 2};
    Line f1 = l;
    f1.id = 1;
    f1.traces = 4; // lines 1 and 2 only
    writeFiles(l, {f1});
    ASSERT_TRUE(run(MergeFiles, "merge files", mode(2, false)));
    EXPECT_EQ(NumberOfTraces, 10); // lines 1, 2 of both and line 3 of the input
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_NE(Dialogs().messages()[0].text.find("F1.DAT holds no line 3"), std::string::npos);
}

TEST_F(FileCombiningTest, DifferentIncrementsAreRefusedWithoutOutput)
{
    writeFiles({0, 3, 4, 0.0, 1.0f}, {{1, 3, 4, 5.0, 2.0f}});
    // The increments are 1 m and 2 m, which have no common trace spacing.
    EXPECT_FALSE(run(MergeFiles, "merge files", mode(0, false)));
    ASSERT_EQ(Dialogs().texts(), std::vector<std::string>{"traceincrements of the chosen profiles different"});
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(FileCombiningTest, MergingInTimeJoinsTheTracesOneAfterTheOther)
{
    writeFiles({0, 3, 500}, {{1, 3, 300}});
    ASSERT_TRUE(run(MergeFilesInTime, "merge in timedir.", mode(1, false)));
    // The samples add up to 500 + 300 while the trace count stays at 3; sample 501 of output trace
    // 2 is the further file's first, 1021.
    ASSERT_EQ(SamplesPerTrace, 800);
    ASSERT_EQ(NumberOfTraces, 3);
    std::vector<float> expected = traceOf(0, 2, 500);
    const std::vector<float> second = traceOf(1, 2, 300);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(samplesOf(out, 2), expected);
}

TEST_F(FileCombiningTest, AutomaticTimeMergingFindsTheNumberedLines)
{
    const std::string prof1 = dir.file("PROF1.00T"), prof2 = dir.file("PROF2.00T");
    writeLine(prof2, {2, 2, 3});
    writeLine(prof1, {1, 2, 4});
    // No list is written here: the input is switched to PROF1.00T, and the step has to find
    // PROF2.00T by its number.
    data = prof1;
    readHeader(DataFilePairRule(prof1));
    SecondParameterFilePath = DataFilePairRule(prof1);
    ASSERT_TRUE(run(MergeFilesInTime, "merge in timedir.", mode(0, false)));
    // The files differ in length, 4 and 3 samples, and the lower-numbered one comes first.
    ASSERT_EQ(SamplesPerTrace, 7);
    std::vector<float> expected = traceOf(1, 1, 4);
    const std::vector<float> second = traceOf(2, 1, 3);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(samplesOf(out, 1), expected);
}

TEST_F(FileCombiningTest, MergingInTimeRefusesMoreThan65000Samples)
{
    // Together 70000 samples, although each file alone stays below the limit.
    writeFiles({0, 1, 40000}, {{1, 1, 30000}});
    EXPECT_FALSE(run(MergeFilesInTime, "merge in timedir.", mode(1, false)));
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    // rfind with start position 0 matches only at the beginning, so the rest of the message may
    // vary.
    EXPECT_EQ(Dialogs().messages()[0].text.rfind("max. number of samples 65000 reached", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(FileCombiningTest, TheListIsReadCaseBlindAndLimited)
{
    writeLine(dir.file("F1.DAT"), {1, 1});
    {
        std::ofstream list(dir.file("LIST.TXT"));
        list << dir.file("f1.dat") << "\n\n";
    }
    std::vector<std::string> names;
    ASSERT_TRUE(ReadFurtherFileList(dir.file("LIST.TXT"), names));
    // The name comes back in the spelling of the file on disk, and the empty line adds no entry.
    EXPECT_EQ(names, std::vector<std::string>{dir.file("F1.DAT")});
    {
        std::ofstream list(dir.file("LIST.TXT"));
        // The loop includes MaxFurtherFiles itself and so writes one name more than allowed; the
        // files need not exist for this check.
        for (int i = 0; i <= MaxFurtherFiles; ++i) list << "X" << i << ".DAT\n";
    }
    EXPECT_FALSE(ReadFurtherFileList(dir.file("LIST.TXT"), names));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"number of chosen lines exceeds max. number of 5000"});
}

namespace {

std::uint64_t FileChecksum(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    // The cast to unsigned char keeps bytes from 128 upwards from being sign-extended into the
    // high bits of the hash. The multiplication wraps modulo 2^64, as the algorithm intends.
    char c;
    while (in.get(c)) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

} // namespace

TEST_F(FileCombiningTest, JoinedFilesOfSeveralWriteBlocksKeepTheirBytes)
{
    // Three files of 3000 traces x 300 samples (a 16-bit one among them): outputs of several
    // MiB, their checksums those of the steps before the read and write blocks went beside them.
    struct Case {
        const char* name;
        Step step;
        const char* label;
        int mode;
        // Handed to mode() as asP4: true puts the mode into P4, false into the type code.
        bool viaList;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {"single shots", CombineFilesForCmp, "combine files f.CMP", 0, true, 1643114452727237547ull},
        {"zero-offset lines", CombineFilesForCmp, "combine files f.CMP", 1, true, 14093950784501364773ull},
        {"in time", MergeFilesInTime, "merge in timedir.", 1, false, 12975490900203360266ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are written anew for each case because the previous run left the header
        // variables describing its output. The largest value in the 16-bit file is 1000 + 30000 +
        // 300 = 31300, which still fits; more traces or a higher id could exceed 32767.
        writeFiles({0, 3000, 300, 5.0, 0.5f, 3, 0.5f}, {{1, 3000, 300, 5.0, 0.5f, 2, 1.5f}, {2, 3000, 300, 5.0, 0.5f, 3, 3.0f}});
        ASSERT_TRUE(run(c.step, c.label, mode(c.mode, c.viaList)));
        // A checksum covers headers as well as samples, so an intended change to any output byte
        // also needs new expected values.
        EXPECT_EQ(FileChecksum(out), c.checksum);
    }
}
