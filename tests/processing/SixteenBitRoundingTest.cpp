// What a 16-bit output loses by rounding is said. Every step label, with the values its
// reference suggests, runs over a 16-bit profile of a real recording and over its float twin
// (the same numbers as 32-bit floats): the radar example, a GSSI radar line, a MALA radar
// line, a seismic shot of 125 µs samples and a station recording of 1 ms samples (the sample
// folder's recordings). The twin's output is what the step computed; the 16-bit output must
// equal it within rounding noise (no more than a quarter of its samples that are not 0 written
// as 0, an rms difference within 1 % of the twin's rms), or hold the samples
// beyond +-32760 clipped and say so, or say what the rounding lost. A loss is said where the
// twin shows one and nowhere else (a step on an ordinary radar line whose only loss is a clip
// says only the clip); a float output never says it. Rows of typed lines add the cases of a
// frequency band typed in kHz, a factor of 0.001 and a loss in the second step of a flow.

#include "support/CommandOutput.h"
#include "support/TestPaths.h"
#include "ProcessingTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Traces = std::vector<std::vector<float>>;

// A recording as 16-bit numbers (within +-32760) with its sampling.
struct Recording {
    const char* time;      // the time unit
    float interval;        // the sample interval in it
    float spacing;         // the trace spacing in metres
    Traces traces;
};

std::vector<unsigned char> SampleBytes(const std::string& path)
{
    std::ifstream in(std::string(QUODAX_SAMPLES_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float Held(double v) { return static_cast<float>(std::clamp(std::nearbyint(v), -32760.0, 32760.0)); }

// The values of a SEG-2 recording as its reference text holds them (traces interleaved, one
// line a sample), times `scale`, rounded as a 16-bit import with that factor keeps them.
Traces Seg2Traces(const std::string& referencePath, std::size_t count, double scale)
{
    std::istringstream in(CommandOutput("gzip -dc '" + std::string(QUODAX_SAMPLES_DIR) + "/" + referencePath + "'"));
    std::vector<double> values;
    for (double v = 0.0; in >> v;) values.push_back(v);
    Traces traces(count);
    for (std::size_t i = 0; i < values.size(); ++i) traces[i % count].push_back(Held(values[i] * scale));
    return traces;
}

// The first `scans` scans of the GSSI line (1024-byte header, 512 unsigned 16-bit samples a
// scan, 32768 the zero line).
Traces DztScans(int scans)
{
    const std::vector<unsigned char> bytes = SampleBytes("dzt/FILE____032.DZT");
    Traces traces;
    for (int s = 0; s < scans; ++s) {
        std::vector<float> t;
        for (std::size_t k = 0; k < 512; ++k) {
            const std::size_t at = 1024 + (static_cast<std::size_t>(s) * 512 + k) * 2;
            t.push_back(Held(static_cast<double>(bytes[at] | bytes[at + 1] << 8) - 32768.0));
        }
        traces.push_back(t);
    }
    return traces;
}

// The ten traces of the MALA line (512 signed 16-bit samples each, no headers).
Traces Rd3Traces()
{
    const std::vector<unsigned char> bytes = SampleBytes("rd3/ten_col.rd3");
    Traces traces;
    for (std::size_t s = 0; s < 10; ++s) {
        std::vector<float> t;
        for (std::size_t k = 0; k < 512; ++k) {
            std::int16_t v = 0;
            std::memcpy(&v, bytes.data() + (s * 512 + k) * 2, 2);
            t.push_back(Held(v));
        }
        traces.push_back(t);
    }
    return traces;
}

const std::map<std::string, Recording>& Recordings()
{
    static const std::map<std::string, Recording> recordings = [] {
        std::map<std::string, Recording> r;
        r["radar example"] = {"ns", 0.2f, 0.02f, {}};
        // 48 ns over 512 samples, 50 scans a metre.
        r["GSSI radar line"] = {"ns", 48.0f / 512.0f, 0.02f, DztScans(200)};
        // 422.06 ns over 512 samples.
        r["MALA radar line"] = {"ns", 422.06f / 512.0f, 0.05f, Rd3Traces()};
        // A refraction shot descaled to -466 .. 390: 50 times that, and as it is (an import with
        // the factor 1, its quiet start a few integers).
        r["shot of 125 us samples"] = {"\xB5s", 125.0f, 1.0f, Seg2Traces("seg2/20180307_031245000.0.DAT.gz", 1, 50.0)};
        r["shot of 125 us samples, factor 1"] = {"\xB5s", 125.0f, 1.0f,
                                                 Seg2Traces("seg2/20180307_031245000.0.DAT.gz", 1, 1.0)};
        // A station's three components within +-1.05: 25000 times that.
        r["station of 1 ms samples"] = {"ms", 1.0f, 1.0f,
                                        Seg2Traces("seg2/20130107_103041000.CET.3c.cont.0.DAT.gz", 3, 25000.0)};
        // The same in µs, as a SEG-Y import keeps its interval.
        r["station of 1000 us samples"] = r["station of 1 ms samples"];
        r["station of 1000 us samples"].time = "\xB5s";
        r["station of 1000 us samples"].interval = 1000.0f;
        return r;
    }();
    return recordings;
}

// One row: a recording and a step line (a label's suggested values when the line is a label of
// the reference alone, "label|p6=10" those with p6 10), or a flow of lines; `said` what the 16-bit output says: "" what the twin
// decides, "-" no loss, else the beginning of the line that says the loss.
struct Row {
    std::string recording;
    std::vector<std::string> lines;
    std::string said;
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.recording << ": " << testing::PrintToString(row.lines);
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    for (const char* name : {"radar example", "GSSI radar line", "MALA radar line", "shot of 125 us samples",
                             "shot of 125 us samples, factor 1", "station of 1 ms samples"})
        for (const StepReferenceEntry& e : StepReferenceTable()) rows.push_back({name, {e.Label}, ""});
    // A band of 5 - 60 Hz typed in kHz on data in µs (a SEG-Y import's unit): frequencies of a
    // few hundred Hz, below 1 kHz, in a 16-bit output.
    rows.push_back({"station of 1000 us samples", {"instant.frequency 0 0 0 0 0 0.005 0.01 0.05 0.06 0 0 0 0"},
                    "instant.frequency: "});
    rows.push_back({"shot of 125 us samples", {"instant.frequency 0 0 0 0 0 0.005 0.01 0.1 0.15 0 0 0 0"},
                    "instant.frequency: "});
    // A factor of 0.001 over the whole trace leaves a radar line a few tens of values.
    rows.push_back({"radar example", {"multiplication 0 0 0 0 0 0.001 0 0 100"}, "multiplication: "});
    rows.push_back({"GSSI radar line", {"multiplication 0 0 0 0 0 0.001 0 0 100"}, "multiplication: "});
    // A window gain to a mean amplitude of 10.
    rows.push_back({"radar example", {"scaled windowgain(x)|p6=10"}, "scaled windowgain(x): "});
    // Integration by the angular frequency leaves the example's values within a few tens, by the
    // frequency index within a few thousands.
    rows.push_back({"radar example", {"integration 0 0 0 0 0 1 1 0 0"}, "integration: the results lie from "});
    rows.push_back({"radar example", {"integration 0 0 0 0 0 1 0 0 0"}, "-"});
    rows.push_back({"shot of 125 us samples", {"differentiation 0 0 0 0 0 1 0 0 0"}, ""});
    // The loss made in the second step of a flow is said as that step's.
    rows.push_back({"radar example",
                    {"bandpassbutterworth 0 0 0 0 0 100 800 0 0", "multiplication 0 0 0 0 0 0.001 0 0 100"},
                    "multiplication (step 2): the results lie from "});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (char c : info.param.recording + "_" + info.param.lines.front())
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
}

const char* const LossSaid = "were rounded to integers in the 16 bit output";
const char* const ZerosSaid = "rounded to 0 in the 16 bit output";
const char* const ClipSaid = "were clipped in the 16 bit output";

bool Holds(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// What the 16-bit output lost against the twin's: over the twin's samples within +-32760, those
// not 0, those of them the 16-bit output holds as 0, the squared differences and the squared
// samples, and the largest difference; the twin's samples beyond +-32760.
struct Loss {
    std::int64_t nonzero = 0, away = 0, beyond = 0;
    double error = 0.0, energy = 0.0, largest = 0.0;
    bool lost() const
    {
        return nonzero > 0 && (4.0 * static_cast<double>(away) > static_cast<double>(nonzero) || error > 1e-4 * energy);
    }
};

Loss LossOf(const Traces& rounded, const Traces& exact)
{
    Loss l;
    for (std::size_t i = 0; i < exact.size(); ++i)
        for (std::size_t k = 0; k < exact[i].size(); ++k) {
            const double f = exact[i][k], r = rounded[i][k];
            if (!std::isfinite(f)) continue;
            if (std::fabs(f) > 32760.0) {
                ++l.beyond;
                continue;
            }
            const double d = r - f;
            l.largest = std::max(l.largest, std::fabs(d));
            // A float record reads magnitudes below 1e-30 as 0: only larger ones are results not 0.
            if (std::fabs(f) >= 1e-30) {
                ++l.nonzero;
                l.away += r == 0.0 ? 1 : 0;
            }
            l.error += d * d;
            l.energy += f * f;
        }
    return l;
}

class SixteenBitRounding : public BaseStateTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, raw(name));
    }
    std::string raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }

    // Writes the recording as a 16-bit profile and a float twin, with the example's header
    // otherwise.
    void writePair(const std::string& name)
    {
        const Recording& r = Recordings().at(name);
        Traces traces = r.traces;
        if (traces.empty()) traces = ReadTestTraces(raw("LINE1.00T"));
        ParameterFilePath = DataFilePairRule(raw("LINE1.00T"));
        ReadParameterFile(1, 1, 0);
        TimeDimension = r.time;
        TimeIncrement = r.interval;
        StartTime = 0.0f;
        TraceIncrement = r.spacing;
        XEnd = XStart + r.spacing * static_cast<double>(traces.size() - 1);
        const auto n = static_cast<int>(traces.front().size());
        for (const auto& [file, format] : {std::pair<const char*, int>{"INT16.DAT", 2}, {"FLOAT32.DAT", 3}})
            WriteTestDataFile(raw(file), format, static_cast<int>(traces.size()), n, [&](int i, TraceHeader& h, float* s) {
                h.Distance = XStart + r.spacing * (i - 1);
                for (int k = 1; k <= n; ++k) s[k] = traces[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
            });
    }

    // Runs the row's lines over the input; its output's traces (none when refused), the texts said.
    Traces run(const std::string& input, const std::vector<std::string>& lines, std::vector<std::string>& texts,
               int& format)
    {
        Dialogs().reset();
        std::string data = raw(input), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        FlowRunOutcome r;
        if (lines.size() == 1) {
            const std::string& line = lines.front();
            const std::size_t bar = line.find('|');
            if (FindStepReference(line.substr(0, bar))) {
                CurrentStepParameters = ReferenceDefaultStep(line.substr(0, bar));
                if (bar != std::string::npos) {
                    const std::size_t is = line.find('=', bar);
                    SetStepParameterValue(CurrentStepParameters, line.substr(bar + 1, is - bar - 1),
                                          std::stod(line.substr(is + 1)));
                }
            } else {
                EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
            }
            r = RunStepOnInput({});
        } else {
            ProcessingHistoryType steps{};
            for (std::size_t k = 0; k < lines.size(); ++k) {
                StepParameters step;
                EXPECT_TRUE(ParseStepLine(lines[k], step)) << lines[k];
                steps[k] = StepRecordOf(step);
            }
            EXPECT_TRUE(WriteProcessingFlowFile(dir.file("flow.pfl"), steps));
            r = RunFlowOnInput(dir.file("flow.pfl"), {});
        }
        texts = Dialogs().texts();
        if (!r.Done || !fs::exists(r.DataFile)) return {};
        Traces out = ReadTestTraces(r.DataFile);
        format = SampleFormat;
        fs::remove(r.DataFile);
        fs::remove(r.ParameterFile);
        return out;
    }
};

} // namespace

TEST_P(SixteenBitRounding, TheOutputEqualsItsFloatTwinOrSaysItsLoss)
{
    const Row& row = GetParam();
    writePair(row.recording);
    std::vector<std::string> exactTexts, roundedTexts;
    int exactFormat = 0, roundedFormat = 0;
    const Traces exact = run("FLOAT32.DAT", row.lines, exactTexts, exactFormat);
    const Traces rounded = run("INT16.DAT", row.lines, roundedTexts, roundedFormat);
    const std::string texts = testing::PrintToString(roundedTexts);
    // A float output keeps what the step computed and says no rounding.
    EXPECT_FALSE(Holds(exactTexts, LossSaid)) << testing::PrintToString(exactTexts);
    EXPECT_FALSE(Holds(exactTexts, ZerosSaid)) << testing::PrintToString(exactTexts);
    if (exact.empty() || rounded.empty()) {
        // Refused (a step file, a second profile, a 3D file, ...): on both, and nothing said of a rounding.
        EXPECT_EQ(exact.empty(), rounded.empty()) << texts;
        EXPECT_FALSE(Holds(roundedTexts, LossSaid)) << texts;
        return;
    }
    ASSERT_EQ(rounded.size(), exact.size()) << texts;
    for (std::size_t i = 0; i < exact.size(); ++i) ASSERT_EQ(rounded[i].size(), exact[i].size()) << "trace " << i + 1;
    const Loss loss = LossOf(rounded, exact);
    const bool lossSaid = Holds(roundedTexts, LossSaid) || Holds(roundedTexts, ZerosSaid);
    const bool clipSaid = Holds(roundedTexts, ClipSaid);
    const std::string measured = "largest difference " + std::to_string(loss.largest) + ", " +
                                 std::to_string(loss.away) + " of " + std::to_string(loss.nonzero) +
                                 " samples not 0 written as 0, rms difference " +
                                 std::to_string(loss.energy > 0.0 ? 100.0 * std::sqrt(loss.error / loss.energy) : 0.0) +
                                 " % of the twin's - " + texts;
    if (lossSaid || clipSaid)
        std::printf("%s %s: %s\n", row.recording.c_str(), row.lines.back().c_str(), measured.c_str());
    if (roundedFormat == 3) {
        // A float output of the 16-bit input: what the twin's holds, nothing rounded.
        EXPECT_EQ(loss.largest, 0.0) << measured;
        EXPECT_FALSE(lossSaid) << texts;
    } else if (loss.beyond > 0 || clipSaid) {
        // Samples beyond +-32760, in the output or in a work file of the step, are clipped and said.
        EXPECT_TRUE(clipSaid) << loss.beyond << " samples beyond +-32760 - " << measured;
        if (!loss.lost()) {
            EXPECT_FALSE(lossSaid) << measured;
        }
    } else {
        EXPECT_EQ(lossSaid, loss.lost()) << measured;
    }
    if (row.said == "-") {
        EXPECT_FALSE(lossSaid) << texts;
    } else if (!row.said.empty()) {
        EXPECT_TRUE(loss.lost()) << measured;
        EXPECT_TRUE(std::any_of(roundedTexts.begin(), roundedTexts.end(), [&](const std::string& t) {
            return t.compare(0, row.said.size(), row.said) == 0 &&
                   (t.find(LossSaid) != std::string::npos || t.find(ZerosSaid) != std::string::npos) &&
                   t.find("a 32 bit float input keeps them") != std::string::npos;
        })) << texts;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLabel, SixteenBitRounding, ::testing::ValuesIn(Rows()), RowName);
