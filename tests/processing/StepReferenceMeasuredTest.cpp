// What the step reference says of a step held against what the step writes: a row quotes the
// reference (its sentence of what the step does, or the meaning of a parameter the typed step
// reads) and gives the number that text makes of the row's values; the step runs on a profile
// and its output is measured. "add random noise" of type 0: the highest frequency of the noise it
// added (an independent discrete Fourier transform of output minus input over every trace of the
// radar example). "Traceinterpol-3DFile": the traces each line of the output gets, and which
// input traces they are.

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/SharedState.h"
#include "processing/StepChoices.h"
#include "processing/StepReference.h"
#include "StepLineRuns.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Measure {
    NoiseTop,     // the highest frequency of the added noise, in MHz
    TracesALine, // the traces each line of the output gets
    Largest,      // the output's largest magnitude (expected < 0: the input's largest amplitude)
    Coherence,    // the semblance summed over all traces, unrescaled (an independent computation):
                  // the largest magnitude it reaches
    Neighbours,   // samples that break the rule of the neighbourhood filter (largest or smallest
                  // magnitude among the neighbouring traces at the same time, sign kept)
    Gaps,         // samples that break the rule of type 0 (a gap between two larger opposite
                  // neighbours filled, a peak above two smaller ones lowered; the trace beyond the
                  // profile counts as 0)
};

struct Row {
    const char* label;
    const char* parameter; // whose meaning is quoted; "" the sentence of what the step does
    const char* said;      // a part of that text
    const char* line;      // the step line run
    const char* profile;   // "example", "float example" or "lines": three lines of 5.9, 14 and 10 m
    Measure measure;
    double expected; // what the quoted text gives for the line's values
};

// Lines of 119, 281 and 201 traces 0.05 m apart (5.9, 14 and 10 m): sample k of input trace i is
// 100 i + k, so that every output trace names its input trace.
constexpr int LineTraces[] = {119, 281, 201};

class StepReferenceMeasured : public BaseStateTest {
protected:
    std::string profile(const std::string& kind)
    {
        const std::string example = CopyExampleInto(dir.path());
        if (kind == "example") return example;
        if (kind == "float example") {
            const std::vector<std::vector<float>> traces = ReadTestTraces(example);
            const std::string data = dir.file("ROHDATA/FLOAT.DAT");
            WriteTestDataFile(data, 3, static_cast<int>(traces.size()), SamplesPerTrace, [&](int i, TraceHeader&, float* s) {
                std::copy(traces[i - 1].begin(), traces[i - 1].end(), s + 1);
            });
            return data;
        }
        ReadTestTraces(example); // the example's header values, for the rest of the header
        TraceIncrement = 0.05f;
        XStart = 0.0;
        const std::string data = dir.file("ROHDATA/LINES.DAT");
        WriteTestDataFile(data, 3, 601, 8, [](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = i <= LineTraces[0] ? 1 : i <= LineTraces[0] + LineTraces[1] ? 2 : 3;
            h.Distance = 0.05 * (i - 1);
            for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(100 * i + k);
        });
        return data;
    }
    FlowRunOutcome run(const std::string& input, const std::string& line)
    {
        fs::remove_all(dir.path() / "PROCDATA");
        return RunStepLine(input, line, false, "", dir.file("flow.pfl"));
    }
};

// The power of the added noise at frequency j / (n dt), j = 0..n/2, summed over the traces.
std::vector<double> NoisePower(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& out)
{
    const std::size_t n = in.front().size();
    std::vector<std::complex<double>> turn(n); // e^(-2 pi i m / n)
    for (std::size_t m = 0; m < n; ++m)
        turn[m] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n));
    std::vector<double> power(n / 2 + 1, 0.0);
    for (std::size_t t = 0; t < in.size(); ++t)
        for (std::size_t j = 0; j <= n / 2; ++j) {
            std::complex<double> sum = 0.0;
            for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(out[t][i] - in[t][i]) * turn[j * i % n];
            power[j] += std::norm(sum);
        }
    return power;
}

// Of type 2 of "semblance" over flat hyperbolas (a velocity so high that every aperture position
// is read at the output sample's own time), in double: for trace m (in file order) and sample i,
// S1 and S2 the sum and the sum of squares of sample i over the traces m - R..m + R that exist, N
// their count; numerator[i] += S1^2 and denominator[i] += S2 over every trace so far; the output
// is numerator / denominator / N (0 for a denominator of 0) with the sign of the input sample.
std::vector<std::vector<double>> AccumulatedSemblance(const std::vector<std::vector<float>>& in, int R)
{
    const int K = static_cast<int>(in.size());
    const std::size_t n = in.front().size();
    std::vector<double> numerator(n, 0.0), denominator(n, 0.0);
    std::vector<std::vector<double>> out(in.size(), std::vector<double>(n, 0.0));
    for (int m = 0; m < K; ++m) {
        const int from = std::max(0, m - R), to = std::min(K - 1, m + R);
        const double N = to - from + 1;
        for (std::size_t i = 0; i < n; ++i) {
            double s1 = 0.0, s2 = 0.0;
            for (int b = from; b <= to; ++b) {
                const double a = in[static_cast<std::size_t>(b)][i];
                s1 += a;
                s2 += a * a;
            }
            numerator[i] += s1 * s1;
            denominator[i] += s2;
            const double c = denominator[i] != 0.0 ? numerator[i] / denominator[i] / N : 0.0;
            out[static_cast<std::size_t>(m)][i] = in[static_cast<std::size_t>(m)][i] < 0.0f ? -c : c;
        }
    }
    return out;
}

// The neighbouring traces of the dilation and erosion by type code: half width and radius.
std::pair<int, int> MorphologyReach(int type)
{
    switch (type) {
    case 0:
    case 1: return {1, 1};
    case 2: return {1, 2};
    case 3: return {2, 2};
    case 4: return {2, 4};
    case 5: return {3, 4};
    default: return {0, 1};
    }
}

// The samples of `out` that are not what the dilation (largest) or erosion of a type other than 0
// gives of `in`: within samples t1..t2 (from 1) the sample of the traces i - h..i + h (those that
// exist, |dx| within the radius) at the same time of largest (smallest) magnitude, the first in
// trace order among equals, sign kept; elsewhere the input sample.
int MorphologyBreaches(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& out,
                       bool largest, int type, int t1, int t2)
{
    const auto [h, radius] = MorphologyReach(type);
    const int K = static_cast<int>(in.size());
    int breaches = 0;
    for (int m = 0; m < K; ++m)
        for (std::size_t s = 0; s < in.front().size(); ++s) {
            const int sample = static_cast<int>(s) + 1;
            float expected = in[static_cast<std::size_t>(m)][s];
            if (sample >= t1 && sample <= t2) {
                bool first = true;
                for (int dx = -h; dx <= h; ++dx) {
                    const int b = m + dx;
                    if (b < 0 || b >= K || std::abs(dx) > radius) continue;
                    const float v = in[static_cast<std::size_t>(b)][s];
                    if (first || (largest ? std::fabs(v) > std::fabs(expected) : std::fabs(v) < std::fabs(expected)))
                        expected = v;
                    first = false;
                }
            }
            breaches += out[static_cast<std::size_t>(m)][s] != expected;
        }
    return breaches;
}

// The samples of `out` that are not what the dilation (largest) or erosion of type 0 gives of `in`
// within samples t1..t2 (from 1): the sample v of trace i takes the neighbour n of trace i + dx
// (dx = -1, then 1; a trace of the profile) when |v| lies below (dilation) or above (erosion) both
// |n| and the magnitude of the opposite sample, of trace i - dx, which beyond the profile is 0, and
// |n| beyond (below) that of what it holds so far; elsewhere the input sample. `edges`: the
// samples of the first and last trace the rule changes.
int GapBreaches(const std::vector<std::vector<float>>& in, const std::vector<std::vector<float>>& out, bool largest,
                int t1, int t2, int& edges)
{
    const int K = static_cast<int>(in.size());
    const auto at = [&](int trace, std::size_t s) {
        return trace < 0 || trace >= K ? 0.0f : in[static_cast<std::size_t>(trace)][s];
    };
    int breaches = 0;
    edges = 0;
    for (int m = 0; m < K; ++m)
        for (std::size_t s = 0; s < in.front().size(); ++s) {
            const int sample = static_cast<int>(s) + 1;
            const float v = in[static_cast<std::size_t>(m)][s];
            float expected = v;
            for (int dx = -1; dx <= 1 && sample >= t1 && sample <= t2; dx += 2) {
                if (m + dx < 0 || m + dx >= K) continue;
                const float n = std::fabs(at(m + dx, s)), o = std::fabs(at(m - dx, s)), c = std::fabs(v);
                const bool takes = largest ? c < n && c < o && n > std::fabs(expected)
                                           : c > n && c > o && n < std::fabs(expected);
                if (takes) expected = at(m + dx, s);
            }
            breaches += out[static_cast<std::size_t>(m)][s] != expected;
            if ((m == 0 || m == K - 1) && expected != v) ++edges;
        }
    return breaches;
}

float LargestMagnitude(const std::vector<std::vector<float>>& traces)
{
    float largest = 0.0f;
    for (const auto& t : traces)
        for (float v : t) largest = std::max(largest, std::fabs(v));
    return largest;
}

} // namespace

// The rows quote texts that the steps bear out; the texts they replace ("cut off above p5", "length
// of a line (type 1)", read by type 1 only) did not.
TEST_F(StepReferenceMeasured, WhatTheReferenceSaysIsWhatTheStepDoes)
{
    const Row rows[] = {
        // The example's 0.2 ns traces of 256 samples: frequency steps of 19.53125 MHz.
        {"add random noise", "type", "0 flat up to 2 x p5 and cut off there", "add random noise 0 0 0 0 0 5 500 0 0",
         "float example", Measure::NoiseTop, 2 * 500.0},
        {"add random noise", "type", "0 flat up to 2 x p5 and cut off there", "add random noise 0 0 0 0 0 5 250 0 0",
         "float example", Measure::NoiseTop, 2 * 250.0},
        {"add random noise", "p5", "type 0 noise reaches 2 x p5", "add random noise 0 0 0 0 0 20 400 0 0", "float example",
         Measure::NoiseTop, 2 * 400.0},
        {"Traceinterpol-3DFile", "", "Gives every line of a 3D file Round(p5 / p4) traces of the trace increment p4",
         "Traceinterpol-3DFile 10 0 0 0 0 0.05 10 0 0", "lines", Measure::TracesALine, 200},
        {"Traceinterpol-3DFile", "p5", "length every line gets (every type): Round(p5 / p4) traces a line",
         "Traceinterpol-3DFile 10 0 0 0 0 0.1 3 0 0", "lines", Measure::TracesALine, 30},
        {"Traceinterpol-3DFile", "type",
         "1 the traces of a line are kept as they are: a shorter line is filled up with zero traces, a longer one cut "
         "after Round(p5 / p4) traces",
         "Traceinterpol-3DFile 10 1 0 0 0 0.05 10 0 0", "lines", Measure::TracesALine, 200},
        // The example is one line of 400 traces.
        {"Traceinterpol-3DFile", "", "every line becomes p5 long", "Traceinterpol-3DFile 10 0 0 0 0 0.05 10 0 0",
         "example", Measure::TracesALine, 200},
        // Types 0 and 1 are rescaled by p3; type 2 is not, whatever p3 says (its largest value is
        // what the coherence reaches, not 1), which the text of p3 once said of it too.
        {"semblance", "p3", "with 1 the output's largest value is 1", "semblance 0 0 0 0 1 0.1 0.3 0 0", "example",
         Measure::Largest, 1.0},
        {"semblance", "p3", "with 1 the output's largest value is 1", "semblance 0 1 0 0 1 0.1 0.3 0 0", "example",
         Measure::Largest, 1.0},
        {"semblance", "p3", "else the input's largest amplitude", "semblance 0 0 0 0 0 0.1 0.3 0 0", "example",
         Measure::Largest, -1.0},
        {"semblance", "type", "2 semblance summed over all traces, not rescaled", "semblance 0 2 0 0 1 1e6 0.3 0 0",
         "example", Measure::Coherence, 0.0},
        {"3D-semblance", "p3", "with 1 the output's largest value is 1", "3D-semblance 0 0 0 0 1 0.1 0.3 0 0",
         "example", Measure::Largest, 1.0},
        {"3D-semblance", "type", "2 semblance summed over all traces, not rescaled",
         "3D-semblance 0 2 0 0 1 1e6 0.3 0 0", "example", Measure::Coherence, 0.0},
        // The window of both is one sample high: the neighbours are the traces at the same time.
        {"dilation xy-filter", "",
         "each sample of the time range becomes the sample of largest magnitude, its sign kept, among itself and the "
         "neighbouring traces' samples of its time",
         "dilation xy-filter 0 1 0 0 0 0 0 10 40", "example", Measure::Neighbours, 0},
        {"dilation xy-filter", "", "sample of largest magnitude, its sign kept", "dilation xy-filter 0 3 0 0 0 0 0 5 45",
         "example", Measure::Neighbours, 0},
        {"erosion xy-filter", "",
         "each sample of the time range becomes the sample of smallest magnitude, its sign kept, among itself and the "
         "neighbouring traces' samples of its time",
         "erosion xy-filter 0 1 0 0 0 0 0 10 40", "example", Measure::Neighbours, 0},
        {"erosion xy-filter", "", "sample of smallest magnitude, its sign kept", "erosion xy-filter 0 5 0 0 0 0 0 5 45",
         "example", Measure::Neighbours, 0},
        // Type 0 on the first and last trace: the trace beyond the profile counts as 0, so that
        // the erosion lowers their samples to the one neighbour wherever that is smaller, and the
        // dilation fills none (the text once spoke only of two opposite neighbours).
        {"dilation xy-filter", "",
         "type 0: only a sample lying in a gap between two larger opposite neighbours, which a sample of the first "
         "or last trace never does: the trace beyond the profile counts as 0",
         "dilation xy-filter 0 0 0 0 0 0 0 10 40", "example", Measure::Gaps, 0},
        {"erosion xy-filter", "",
         "type 0: only a sample standing out between two smaller opposite neighbours; the trace beyond the profile "
         "counts as 0, so that a sample of the first or last trace is lowered to its one neighbour where that is "
         "smaller in magnitude",
         "erosion xy-filter 0 0 0 0 0 0 0 10 40", "example", Measure::Gaps, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.line) + " on the " + row.profile);
        // The reference says it, of a parameter the typed step reads.
        const auto entry = FindStepReference(row.label);
        ASSERT_TRUE(entry);
        std::string text = entry->Purpose;
        if (*row.parameter) {
            const auto p = std::find_if(entry->Parameters.begin(), entry->Parameters.end(),
                                        [&row](const StepParameterInfo& i) { return i.Name == row.parameter; });
            ASSERT_NE(p, entry->Parameters.end());
            text = p->Meaning;
            StepParameters step;
            ASSERT_TRUE(ParseStepLine(row.line, step));
            EXPECT_TRUE(StepReadsParameter(step, row.parameter)) << row.parameter;
        }
        EXPECT_NE(text.find(row.said), std::string::npos) << text;

        const std::string input = profile(row.profile);
        const std::vector<std::vector<float>> in = ReadTestTraces(input);
        const FlowRunOutcome r = run(input, row.line);
        ASSERT_TRUE(r.Done) << r.Failure;
        const std::vector<std::vector<float>> out = ReadTestTraces(r.DataFile);

        if (row.measure == Measure::Largest) {
            const double expected = row.expected < 0.0 ? LargestMagnitude(in) : row.expected;
            EXPECT_NEAR(LargestMagnitude(out), expected, 1e-5 * expected);
            continue;
        }
        if (row.measure == Measure::Coherence) {
            // The half aperture of p5 (0.3 m over the example's trace increment), the coherence of
            // every sample as computed, and no rescaling: its largest value is not 1 (the last
            // traces, whose aperture is cut by the file's end, divide the sums of wider ones by
            // fewer traces: it can exceed 1).
            StepParameters step;
            ASSERT_TRUE(ParseStepLine(row.line, step));
            ReadTestTraces(input);
            const int R = static_cast<int>(std::nearbyint(step.p5 * 0.5 / TraceIncrement));
            const std::vector<std::vector<double>> expected = AccumulatedSemblance(in, R);
            ASSERT_EQ(out.size(), expected.size());
            double largest = 0.0, worst = 0.0;
            for (std::size_t t = 0; t < out.size(); ++t)
                for (std::size_t i = 0; i < out[t].size(); ++i) {
                    largest = std::max(largest, std::fabs(expected[t][i]));
                    worst = std::max(worst, std::fabs(out[t][i] - expected[t][i]));
                }
            EXPECT_LT(worst, 1e-4 * std::max(1.0, largest));
            EXPECT_GT(std::fabs(largest - 1.0), 1e-2);
            EXPECT_NEAR(LargestMagnitude(out), largest, 1e-4 * std::max(1.0, largest));
            continue;
        }
        if (row.measure == Measure::Neighbours) {
            StepParameters step;
            ASSERT_TRUE(ParseStepLine(row.line, step));
            ReadTestTraces(input);
            const int n = static_cast<int>(in.front().size());
            const auto sampleOf = [n](double time) {
                return std::clamp(static_cast<int>(std::nearbyint((time - StartTime) / TimeIncrement)) + 1, 1, n);
            };
            const int t1 = sampleOf(step.p6), t2 = std::max(t1, sampleOf(step.p7));
            ASSERT_LT(t1, t2);
            ASSERT_EQ(out.size(), in.size());
            const bool largest = std::string(row.label) == "dilation xy-filter";
            EXPECT_EQ(MorphologyBreaches(in, out, largest, step.TypeCode, t1, t2), 0);
            // The rule changes the section (a filter that wrote its input would break no rule).
            EXPECT_NE(out, in);
            continue;
        }
        if (row.measure == Measure::Gaps) {
            StepParameters step;
            ASSERT_TRUE(ParseStepLine(row.line, step));
            ReadTestTraces(input);
            const int n = static_cast<int>(in.front().size());
            const int t1 = std::clamp(static_cast<int>(std::nearbyint((step.p6 - StartTime) / TimeIncrement)) + 1, 1, n);
            const int t2 = std::max(t1, std::clamp(static_cast<int>(std::nearbyint((step.p7 - StartTime) / TimeIncrement)) + 1, 1, n));
            ASSERT_EQ(out.size(), in.size());
            const bool largest = std::string(row.label) == "dilation xy-filter";
            int edges = 0;
            EXPECT_EQ(GapBreaches(in, out, largest, t1, t2, edges), 0);
            EXPECT_NE(out, in);
            // The erosion changes the first and last trace where their one neighbour is smaller.
            if (largest)
                EXPECT_EQ(edges, 0);
            else
                EXPECT_GT(edges, 0);
            continue;
        }
        if (row.measure == Measure::NoiseTop) {
            // The noise reaches the pair of 2 x p5 within the rounding of the pair numbers (up to
            // three frequency steps below it), is flat up to there and stops.
            ASSERT_EQ(out.size(), in.size());
            const double df = 1000.0 / (static_cast<double>(in.front().size()) * 0.2);
            const std::vector<double> power = NoisePower(in, out);
            const double most = *std::max_element(power.begin(), power.end());
            std::size_t top = 0;
            for (std::size_t j = 0; j < power.size(); ++j)
                if (power[j] > 1e-6 * most) top = j;
            EXPECT_LE(top * df, row.expected);
            EXPECT_GT(top * df, row.expected - 3.0 * df);
            double low = 0.0, high = 0.0;
            for (std::size_t j = 1; j <= top; ++j) (2 * j <= top ? low : high) += power[j];
            const double ratio = (low / static_cast<double>(top / 2)) / (high / static_cast<double>(top - top / 2));
            EXPECT_GT(ratio, 0.8);
            EXPECT_LT(ratio, 1.25);
            continue;
        }

        // Each line gets the traces the text gives; the output's trace increment is p4.
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(row.line, step));
        EXPECT_FLOAT_EQ(TraceIncrement, step.p4);
        std::map<int, std::vector<int>> lines; // line -> its output traces' input traces (0: zero trace)
        for (int i = 1; i <= static_cast<int>(out.size()); ++i) {
            const int line = ReadTestTrace(r.DataFile, i).EnsembleNo;
            const float first = out[static_cast<std::size_t>(i - 1)][0];
            lines[line].push_back(row.profile == std::string("lines") ? static_cast<int>(std::floor(first / 100.0f)) : i);
        }
        const std::size_t lineCount = row.profile == std::string("lines") ? 3 : 1;
        ASSERT_EQ(lines.size(), lineCount);
        int firstInput = 1;
        for (const auto& [line, sources] : lines) {
            SCOPED_TRACE("line " + std::to_string(line));
            EXPECT_EQ(static_cast<double>(sources.size()), row.expected);
            if (row.profile != std::string("lines")) continue;
            const int count = LineTraces[line - 1], lastInput = firstInput + count - 1;
            if (step.TypeCode == 1) {
                // The line's traces as they were, then zero traces.
                for (std::size_t k = 0; k < sources.size(); ++k)
                    EXPECT_EQ(sources[k], static_cast<int>(k) < count ? firstInput + static_cast<int>(k) : 0) << k;
            } else {
                // The line's own traces in order, up to its last one.
                EXPECT_GE(sources.front(), firstInput);
                EXPECT_EQ(sources.back(), lastInput);
                EXPECT_TRUE(std::is_sorted(sources.begin(), sources.end()));
            }
            firstInput = lastInput + 1;
        }
    }
}
