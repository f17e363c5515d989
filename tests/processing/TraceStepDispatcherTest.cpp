// The trace-step runner over whole files: output names and history, the trace-range rule on
// files, the output headers of spectra, resampling and phases, labels it leaves to the other
// runner, refusals and write failures that leave no output, the headers of traces next to a
// rebuilt reference, and the whole-file work done once per run.

#include "processing/TraceStepDispatcher.h"

#include "base/DamagedOwnPairs.h"
#include "base/ProcessingHistory.h"
#include "base/TraceRecords.h"
#include "filters2d/StepTestSupport.h"
#include "processing/ProcessingSequences.h"
#include "processing/filters/PhaseCorrections.h"
#include "processing/filters/TimeDependentDecon.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace fs = std::filesystem;

namespace {

class TraceStepDispatcherTest : public StepFileTest {
protected:
    // `traces` traces of `samples` samples at dt ns from 0 in `format`, 1 m apart; trace i
    // carries a 40 MHz and a 375 MHz sine of its own phase, and its own ensemble number
    // (i + 2) / 3 and distance.
    void writeProfile(const std::string& name, int traces, int samples = 64, int format = 3, float dt = 1.0f)
    {
        TimeIncrement = dt;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        TimeDimension = "ns";
        AmplitudeText = "AMPLITUDE";
        WriteTestDataFile(name, format, traces, samples, [=](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = (i + 2) / 3;
            h.Distance = i - 1;
            h.ShotX = 100.0 * i;
            for (int k = 1; k <= samples; ++k)
                s[k] = static_cast<float>(100.0 * std::sin(2 * std::numbers::pi * (0.04 * dt * k + 0.1 * i)) +
                                          50.0 * std::sin(2 * std::numbers::pi * 0.375 * dt * k));
        });
        inputHistory = ProcessingHistory;
    }
    void setStep(const char* label, int type, int p1, int p2, int p3, float p4, float p5, float p6, float p7, int x4 = 0)
    {
        StepParameters& s = CurrentStepParameters;
        s = StepParameters{};
        s.ProcessingLabel = label;
        s.TypeCode = type;
        s.p1 = p1;
        s.p2 = p2;
        s.p3 = p3;
        s.p4 = p4;
        s.p5 = p5;
        s.p6 = p6;
        s.p7 = p7;
        s.x4 = x4;
    }
    struct Result {
        bool error = false, abort = false, handled = false, nonAmplitude = false;
    };
    Result run(bool makeNames = false)
    {
        Result r;
        if (!makeNames) pointStepAt(procFile("LINE.01T"));
        RunTraceProcessingStep(r.error, r.abort, r.handled, r.nonAmplitude, makeNames, true);
        return r;
    }
    ProcessingHistoryType inputHistory{};
};

} // namespace

TEST_F(TraceStepDispatcherTest, BandpassNamesHistoryAndHeaderAfterwards)
{
    fs::create_directory(dir.file("ROHDATA"));
    const std::string input = dir.file("ROHDATA/LINE7.dat");
    writeProfile(input, 12);
    SlotFileName[1] = input;
    ProcessingLabelNumber = 3;
    setStep("bandpassfrequency", 1, 1, 2, 3, 10.0f, 30.0f, 100.0f, 150.0f); // squared-sine flanks
    CurrentStepParameters.GroupCode = 0;
    const Result r = run(true);
    EXPECT_TRUE(r.handled);
    EXPECT_FALSE(r.error || r.abort);
    EXPECT_EQ(StepResultDataFilePath, dir.file("PROCDATA/LINE7.03T"));
    EXPECT_EQ(StepResultParameterFilePath, dir.file("PROCDATA/LINE7.03R"));
    EXPECT_TRUE(fs::exists(dir.file("PROCDATA/LINE7.03T")));
    EXPECT_EQ(SlotFileName[1], input);
    // The header state is the input's.
    EXPECT_EQ(NumberOfTraces, 12);
    EXPECT_EQ(SamplesPerTrace, 64);
    EXPECT_EQ(TimeDimension, "ns");
    EXPECT_EQ(0, std::memcmp(ProcessingHistory.data(), inputHistory.data(), sizeof inputHistory));
    // The output's history ends with the step.
    readHeader(dir.file("PROCDATA/LINE7.03R"));
    EXPECT_EQ(NumberOfTraces, 12);
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_GE(count, 1);
    const ProcessingStepRecord& h = ProcessingHistory[static_cast<std::size_t>(count - 1)];
    EXPECT_EQ(StepLabel(h), "bandpassfrequency");
    EXPECT_EQ(+h.TypeCode, 1);
    EXPECT_EQ(+h.IntParams[0], 1);
    EXPECT_EQ(+h.IntParams[1], 2);
    EXPECT_EQ(+h.IntParams[2], 3);
    EXPECT_EQ(+h.RealParams[0], 10.0f);
    EXPECT_EQ(+h.RealParams[1], 30.0f);
    EXPECT_EQ(+h.RealParams[2], 100.0f);
    EXPECT_EQ(+h.RealParams[3], 150.0f);
}

TEST_F(TraceStepDispatcherTest, TraceRangeRuleOverAFile)
{
    writeProfile(data, 25);
    struct Case {
        const char* label;
        int x4;
        std::vector<int> unchanged, changed;
    } cases[] = {
        {"bandpassfrequency", 1, {9, 21}, {10, 20}},
        {"bandpassfrequency", 2, {}, {9, 10, 20, 21}},
        {"multiplication", 2, {9, 21}, {10, 20}},
    };
    for (const Case& c : cases) {
        const bool multiply = std::string(c.label) == "multiplication";
        setStep(c.label, 0, 1, 10, 20, multiply ? 2.0f : 10.0f, 30.0f, multiply ? 0.0f : 100.0f,
                multiply ? 1000.0f : 150.0f, c.x4);
        ASSERT_TRUE(run().handled);
        for (int t : c.unchanged) EXPECT_EQ(samplesOf(procFile("LINE.01T"), t), samplesOf(data, t)) << c.label << t;
        for (int t : c.changed) EXPECT_NE(samplesOf(procFile("LINE.01T"), t), samplesOf(data, t)) << c.label << t;
    }
}

TEST_F(TraceStepDispatcherTest, OutputHeadersOfSpectraResamplingAndPhases)
{
    // "trace-spectrum" type 2 on 1000 samples of ns data: n = 2048, 1024 samples in MHZ from 0.
    writeProfile(data, 2, 1000, 3, 0.1f);
    StartTime = 5.0;
    setStep("trace-spectrum", 2, 0, 0, 0, 0.0f, 100.0f, 0.0f, 100000.0f);
    Result r = run();
    EXPECT_TRUE(r.nonAmplitude);
    EXPECT_EQ(StartTime, 5.0);
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(SamplesPerTrace, 1024);
    EXPECT_EQ(TimeDimension, "MHZ");
    EXPECT_EQ(StartTime, 0.0);
    EXPECT_FLOAT_EQ(TimeIncrement, 1000.0f / (2048 * 0.1f));
    // p7 below the highest frequency shortens the spectrum: 500 MHz / 4.8828125 MHz.
    writeProfile(data, 2, 1000, 3, 0.1f);
    setStep("trace-spectrum", 2, 0, 0, 0, 0.0f, 100.0f, 0.0f, 500.0f);
    run();
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(SamplesPerTrace, 102);

    // "resampling" type 1 from 0.1 with p4 0.12: the ratio 1.2 rounds to 1, doubled to 2.
    writeProfile(data, 2, 1000, 3, 0.1f);
    setStep("resampling", 1, 0, 0, 0, 0.12f, 0.0f, 0.0f, 0.0f);
    run();
    readHeader(procFile("LINE.01R"));
    EXPECT_FLOAT_EQ(TimeIncrement, 0.2f);
    EXPECT_EQ(SamplesPerTrace, 500);

    // "instant.phase/2Pi" on 16-bit data of format 2 gives 32-bit float data of format 3.
    writeProfile(data, 3, 64, 2);
    setStep("instant.phase/2Pi", 0, 0, 0, 0, 10.0f, 20.0f, 100.0f, 200.0f);
    r = run();
    EXPECT_TRUE(r.nonAmplitude);
    EXPECT_EQ(SampleFormat, 2);
    EXPECT_EQ(AmplitudeText, "AMPLITUDE");
    // Mode 0 reads the amplitude text too.
    ParameterFilePath = procFile("LINE.01R");
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_EQ(AmplitudeText, "PHASE");
    EXPECT_EQ(fs::file_size(procFile("LINE.01T")), 3u * static_cast<std::uintmax_t>(TraceRecordSizeFor(3, 64)));
    const std::vector<float> phase = samplesOf(procFile("LINE.01T"), 2);
    for (float v : phase) EXPECT_LE(std::fabs(v), std::numbers::pi_v<float> / 2 + 1e-5f);
}

TEST_F(TraceStepDispatcherTest, LabelsOfTheOtherRunnerWriteNothing)
{
    writeProfile(data, 3);
    for (const char* label : {"Meanfilter", "energy decay", "manual gain (y)", "remove header gaincurve", "meanfilter "}) {
        setStep(label, 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f);
        const Result r = run();
        EXPECT_FALSE(r.handled) << label;
        EXPECT_FALSE(r.abort || r.error) << label;
        EXPECT_FALSE(fs::exists(procFile("LINE.01T"))) << label;
        EXPECT_TRUE(Dialogs().texts().empty()) << label;
    }
    EXPECT_TRUE(TraceStepRunsLabel("spectrum spikes"));
    EXPECT_TRUE(TraceStepRunsLabel("Kirchhoff migration"));
    EXPECT_FALSE(TraceStepRunsLabel("energy decay"));
}

TEST_F(TraceStepDispatcherTest, RefusalsLeaveTheFilesAsTheyWere)
{
    writeProfile(data, 3, 64);
    const auto bytes = FileBytes(data);
    // Output = input.
    setStep("addition", 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    SlotFileName[1] = data;
    StepResultDataFilePath = dir.file("./LINE.DAT");
    StepResultParameterFilePath = header;
    Result r;
    RunTraceProcessingStep(r.error, r.abort, r.handled, r.nonAmplitude, false, true);
    EXPECT_TRUE(r.abort);
    EXPECT_EQ(FileBytes(data), bytes);
    // A start-time move that leaves no sample.
    setStep("move starttime", 0, 0, 0, 0, -64.0f, 0.0f, 0.0f, 0.0f);
    r = run();
    EXPECT_TRUE(r.abort);
    EXPECT_FALSE(fs::exists(procFile("LINE.01T")));
    // One sample more is kept.
    setStep("move starttime", 0, 0, 0, 0, -63.0f, 0.0f, 0.0f, 0.0f);
    r = run();
    EXPECT_FALSE(r.abort);
    readHeader(procFile("LINE.01R"));
    EXPECT_EQ(SamplesPerTrace, 1);
    EXPECT_EQ(fs::file_size(procFile("LINE.01T")), 3u * static_cast<std::uintmax_t>(TraceRecordSizeFor(3, 1)));
}

TEST_F(TraceStepDispatcherTest, ChangedTraceLengthsFitTheRecords)
{
    writeProfile(data, 3, 64);
    struct Case {
        const char* label;
        float p4;
        int samples;
    } cases[] = {{"time cut", 99.0f, 100}, {"time cut", 9.0f, 10}, {"move starttime", 3.0f, 67}};
    for (const Case& c : cases) {
        readHeader(header);
        setStep(c.label, 0, 0, 0, 0, c.p4, 0.0f, 0.0f, 0.0f);
        ASSERT_FALSE(run().abort);
        readHeader(procFile("LINE.01R"));
        EXPECT_EQ(SamplesPerTrace, c.samples) << c.label;
        EXPECT_EQ(fs::file_size(procFile("LINE.01T")), 3u * static_cast<std::uintmax_t>(TraceRecordSizeFor(3, c.samples)));
    }
}

TEST_F(TraceStepDispatcherTest, WriteFailureLeavesTheOlderOutput)
{
    writeProfile(data, 40, 512);
    setStep("addition", 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_FALSE(run().abort);
    const auto older = FileBytes(procFile("LINE.01T"));
    readHeader(header);
    setStep("addition", 0, 0, 0, 0, 2.0f, 0.0f, 0.0f, 0.0f);
    Result r;
    {
        FileSizeLimit limit(20000);
        r = run();
    }
    EXPECT_TRUE(r.abort);
    EXPECT_EQ(FileBytes(procFile("LINE.01T")), older);
    for (const auto& e : fs::directory_iterator(dir.file("PROCDATA")))
        EXPECT_TRUE(e.path().filename() == "LINE.01T" || e.path().filename() == "LINE.01R") << e.path();
}

TEST_F(TraceStepDispatcherTest, ProgressLineEveryFiftyTraces)
{
    for (int traces : {49, 50}) {
        writeProfile(data, traces, 8);
        setStep("addition", 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f);
        RecordingProgress progress;
        run();
        int lines = 0;
        for (const std::string& l : progress.lines) lines += l.rfind("process trace no: ", 0) == 0;
        EXPECT_EQ(lines, traces == 50 ? 1 : 0);
        if (traces == 50) {
            EXPECT_EQ(progress.lines.back(), "process trace no: 50 of 50");
        }
    }
}

TEST_F(TraceStepDispatcherTest, TracesNextToARebuiltReferenceKeepTheirHeaders)
{
    writeProfile(data, 9);
    struct Case {
        const char* label;
        int type, p2;
    } cases[] = {{"crosscorrelation", 1, 1}, {"background removal", 1, 0}};
    for (const Case& c : cases) {
        readHeader(header);
        // Reference trace 2 of each ensemble: the rebuild reads a trace after the current one.
        setStep(c.label, c.type, 0, c.p2, 0, 0.0f, 10.0f, 2.0f, 2.0f);
        ASSERT_TRUE(run().handled) << c.label;
        readHeader(procFile("LINE.01R"));
        ASSERT_EQ(NumberOfTraces, 9) << c.label;
        readHeader(header);
        for (int t = 1; t <= 9; ++t) {
            const TraceHeader in = ReadTestTrace(data, t);
            const TraceHeader out = ReadTestTrace(procFile("LINE.01T"), t);
            EXPECT_EQ(int32_t(out.TraceNumber), int32_t(in.TraceNumber)) << c.label << t;
            EXPECT_EQ(double(out.ShotX), double(in.ShotX)) << c.label << t;
            EXPECT_EQ(int32_t(out.EnsembleNo), int32_t(in.EnsembleNo)) << c.label << t;
        }
    }
}

TEST_F(TraceStepDispatcherTest, WholeFileWorkOnceGivesThePerTraceResults)
{
    writeProfile(data, 6, 200);
    // "correct max. phase": the reference time over the file, then each trace aligned to it.
    setStep("correct max. phase", 1, 0, 0, 0, 10.0f, 100.0f, 0.0f, 0.0f);
    ASSERT_TRUE(run().handled);
    SaveFileHeaderValues();
    PhaseSearch search;
    search.Mode = 1;
    search.Threshold = 10.0f;
    search.Frequency = 100.0f;
    float reference = 0.0f;
    MeanMaxPhaseTime(data, search, reference, false, false);
    for (int t = 1; t <= 6; ++t) {
        FilterArray in{}, out{};
        std::vector<float> s;
        ReadTestTrace(data, t, &s);
        std::copy(s.begin(), s.end(), in.begin() + 1);
        int polarity = 0;
        AlignMaxPhase(in, out, search, 0, reference, polarity, false);
        EXPECT_EQ(samplesOf(procFile("LINE.01T"), t), std::vector<float>(out.begin() + 1, out.begin() + 201)) << t;
    }
    // "timedependent decon.": one design, each trace applied.
    readHeader(header);
    setStep("timedependent decon.", 100, 0, 0, 1, 400.0f, 1.0f, 0.01f, 20.0f);
    ASSERT_TRUE(run().handled);
    SaveFileHeaderValues();
    TDDeconDesign design;
    std::string refusal;
    ASSERT_TRUE(DesignTDDecon(design, 100 * 0.000001f, 0, 1, 400.0f, 1.0f, 0.01f, 20.0f, refusal)) << refusal;
    for (int t = 1; t <= 6; ++t) {
        FilterArray in{}, out{};
        std::vector<float> s;
        ReadTestTrace(data, t, &s);
        std::copy(s.begin(), s.end(), in.begin() + 1);
        float scale = 0.0f;
        TDDeconApply(in, out, design.Operators, design.N, design.K, 0, scale);
        EXPECT_EQ(samplesOf(procFile("LINE.01T"), t), std::vector<float>(out.begin() + 1, out.begin() + 201)) << t;
    }
}

TEST_F(TraceStepDispatcherTest, ADamagedInputPairIsRefusedOrGivesItsCompleteTraces)
{
    for (const DamagedOwnPair& c : DamagedOwnPairs()) {
        fs::remove(procFile("LINE.01T"));
        fs::remove(procFile("LINE.01R"));
        WriteOwnPair(data, c.statedTraces);
        c.damage(data);
        readHeader(header);
        setStep("addition", 0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f);
        Dialogs().reset();
        const Result r = run();
        // The runner's trace window is a time window: a time increment of 0 or below is refused too.
        if (!c.refusal.empty()) {
            EXPECT_TRUE(r.error || r.abort) << c.what;
            EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{data + ": " + c.refusal + " - file not read"}) << c.what;
            EXPECT_FALSE(fs::exists(procFile("LINE.01T"))) << c.what;
            continue;
        }
        EXPECT_FALSE(r.error || r.abort) << c.what;
        const int traces = c.traces > 0 ? c.traces : c.statedTraces;
        if (c.traces > 0) {
            ASSERT_EQ(Dialogs().texts().size(), 1u) << c.what;
            EXPECT_NE(Dialogs().texts()[0].find(data + ": the header states 10 traces, the file holds " +
                                                std::to_string(c.traces)),
                      std::string::npos)
                << Dialogs().texts()[0];
        }
        readHeader(procFile("LINE.01R"));
        EXPECT_EQ(NumberOfTraces, traces) << c.what;
        EXPECT_EQ(fs::file_size(procFile("LINE.01T")), static_cast<std::uintmax_t>(traces) * 668u) << c.what;
        // The last trace of the output is the last complete one of the input, plus 1.
        const std::vector<float> last = samplesOf(procFile("LINE.01T"), traces);
        EXPECT_EQ(last[0], static_cast<float>(10 * traces + 1 + 1)) << c.what;
        EXPECT_EQ(last[255], static_cast<float>(10 * traces + 256 + 1)) << c.what;
    }
}
