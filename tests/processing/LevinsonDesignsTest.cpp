// The steps that design their filter by a Levinson solution of Toeplitz normal equations -
// "deconvolution" (the spiking filter of each trace), "deconvolution/shap." (the Wiener filter of
// each trace) and "shaping" (one filter for the run) - over real shots and radar lines, with long
// design windows, operators up to the whole window and little or no white noise. Each output
// equals that of a design written here in double precision from the steps' descriptions (a plain
// Levinson recursion with its own update of the solution; for the shaping every delay solved in
// full, the run's filter reaching the smallest error found, since the wavelet's ill-conditioned
// matrix lets filters of the same error differ), stays within a few times the input's rms, and a
// filter is said to end early (a reflection coefficient beyond 1, a prediction-error power no
// longer positive) once when the step ends exactly when the design here ends early too: in double
// precision none of these recordings needs it, where single-precision sums and recursions blew
// the filters up by many orders of magnitude.

#include "base/DataFileFixture.h"
#include "processing/filters/FilterState.h"
#include "processing/filters/WienerFilters.h"
#include "StepLineRuns.h"
#include "support/CommandOutput.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// --- The recordings ------------------------------------------------------------------------------

// The traces of a real recording (sample values as the instrument wrote them), its interval and
// time unit.
struct Recording {
    std::vector<std::vector<float>> traces;
    float dt = 0.0f;
    const char* unit = "ns";
};

std::vector<unsigned char> SampleBytes(const std::string& path)
{
    std::ifstream in(std::string(QUODAX_SAMPLES_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SEG-2: the values of the source's reference text (gzip, one value a line, traces interleaved).
Recording Seg2(const std::string& path, int traces, float dt)
{
    std::istringstream in(CommandOutput("gzip -dc '" + std::string(QUODAX_SAMPLES_DIR) + "/" + path + "'"));
    std::vector<double> values;
    for (double v = 0.0; in >> v;) values.push_back(v);
    Recording r;
    r.dt = dt;
    r.unit = "ms";
    r.traces.assign(static_cast<std::size_t>(traces), {});
    for (std::size_t i = 0; i < values.size(); ++i)
        r.traces[i % static_cast<std::size_t>(traces)].push_back(static_cast<float>(values[i]));
    return r;
}

// 16-bit little-endian scans: `skip` bytes before each trace (and `lead` before the first), signed
// or with the offset 32768 of unsigned words.
Recording Words(const std::string& path, int traces, int samples, std::size_t lead, std::size_t skip, bool offset,
                float dt)
{
    const std::vector<unsigned char> b = SampleBytes(path);
    Recording r;
    r.dt = dt;
    std::size_t at = lead;
    for (int t = 0; t < traces; ++t) {
        at += skip;
        std::vector<float> s;
        for (int i = 0; i < samples; ++i, at += 2) {
            if (at + 2 > b.size()) return r;
            const unsigned word = b[at] | (b[at + 1] << 8);
            s.push_back(offset ? static_cast<float>(static_cast<int>(word) - 32768)
                               : static_cast<float>(static_cast<std::int16_t>(word)));
        }
        r.traces.push_back(s);
    }
    return r;
}

const Recording& Recorded(const std::string& name)
{
    static std::map<std::string, Recording> kept;
    if (!kept.count(name)) {
        if (name == "shot")
            kept[name] = Seg2("seg2/20180307_031245000.0.DAT.gz", 1, 0.125f);
        else if (name == "station")
            kept[name] = Seg2("seg2/20130107_103041000.CET.3c.cont.0.DAT.gz", 3, 1.0f);
        else if (name == "dt1")
            kept[name] = Words("dt1/XLINE00.DT1", 164, 1900, 0, 128, false, 0.4f);
        else if (name == "dzt")
            kept[name] = Words("dzt/FILE____032.DZT", 1040, 512, 1024, 0, true, 48.0f / 512.0f);
        else if (name == "rd3")
            kept[name] = Words("rd3/ten_col.rd3", 10, 512, 0, 0, false, 422.06f / 512.0f);
    }
    return kept[name];
}

// --- The designs, in double precision ------------------------------------------------------------

// sum_j r[|i - j|] f[j] = g[i], i, j = 0..n - 1, by the Levinson recursion: the prediction-error
// operator a grows one order at a time, and the solution with it. An order whose reflection
// coefficient passes 1 (a power below 0) is not taken; one of magnitude 1 (power 0) is the last
// the operator takes. Coefficients: of f (Solution) and of a (Operator).
struct Orders {
    int Solution = 0, Operator = 0;
};
Orders Levinson(const std::vector<double>& r, const std::vector<double>& g, int n, std::vector<double>& f,
                std::vector<double>& a)
{
    f.assign(static_cast<std::size_t>(n), 0.0);
    a.assign(static_cast<std::size_t>(n), 0.0);
    a[0] = 1.0;
    if (!(r[0] > 0.0)) return {0, 1};
    double power = r[0];
    f[0] = g[0] / r[0];
    for (int m = 1; m < n; ++m) {
        double delta = 0.0;
        for (int i = 0; i < m; ++i) delta += a[i] * r[m - i];
        const double k = -delta / power;
        const double next = power * (1.0 - k * k);
        if (!(std::fabs(k) <= 1.0) || !(next >= 0.0)) return {m, m};
        const std::vector<double> before(a.begin(), a.begin() + m + 1);
        for (int i = 0; i <= m; ++i) a[i] = before[i] + k * before[m - i];
        power = next;
        if (power == 0.0 || std::fabs(k) == 1.0) return {m, m + 1};
        double gamma = 0.0;
        for (int i = 0; i < m; ++i) gamma += f[i] * r[m - i];
        const double mu = (g[m] - gamma) / power;
        for (int i = 0; i <= m; ++i) f[i] += mu * a[m - i];
    }
    return {n, n};
}

// out[i] = sum over k of f[k] in[i - k] (the filter's first Count coefficients).
std::vector<double> Filtered(const std::vector<double>& f, int count, const std::vector<float>& in)
{
    std::vector<double> out(in.size(), 0.0);
    for (std::size_t i = 0; i < in.size(); ++i)
        for (int k = 0; k < count && static_cast<std::size_t>(k) <= i; ++k)
            out[i] += f[static_cast<std::size_t>(k)] * in[i - static_cast<std::size_t>(k)];
    return out;
}

// Sample numbers of times: trunc((t - 0) / dt) + 1.
long long SampleOf(double t, float dt) { return static_cast<long long>(std::trunc(t / dt)) + 1; }

// "deconvolution" of one trace (number `trace`, its noise drawn as the step draws it): the window
// with its white noise and taper, its normalised autocorrelation summed directly (above 512
// samples) or with the window's mean and alternating sum removed over twice the next power of two
// (the FFT route), the prediction-error filter and the filter applied. Designed: its coefficients.
std::vector<double> Deconvolved(const std::vector<float>& in, float dt, double p4, double p5, double p6, double p7,
                                int trace, int& designed, int& length)
{
    const int n = static_cast<int>(in.size());
    long long first = std::max(SampleOf(p4, dt), 1LL), len = SampleOf(p5, dt) - first + 1;
    if (first + len > n) {
        first = 1;
        len = n;
    }
    long long L = SampleOf(p6, dt);
    if (p6 <= 0.0 || L <= 0 || L > len) L = len;
    length = static_cast<int>(L);
    float peak = 0.0f;
    for (long long i = 1; i <= len; ++i) peak = std::max(peak, std::fabs(in[static_cast<std::size_t>(i - 1)]));
    const float white = static_cast<float>(p7) / 100.0f;
    TraceNoise noise(NoiseStream::Deconvolution, trace);
    std::vector<double> w(static_cast<std::size_t>(len));
    for (long long i = 1; i <= len; ++i) {
        float v = noise.next() * peak * white + in[static_cast<std::size_t>(first - 2 + i)];
        if (i >= len - 5) v *= static_cast<float>(1.0 - std::cos(static_cast<double>(len - i) * std::numbers::pi / 10.0));
        w[static_cast<std::size_t>(i - 1)] = v;
    }
    std::vector<double> r(static_cast<std::size_t>(L), 0.0);
    for (long long j = 0; j < L; ++j)
        for (long long i = 0; i + j < len; ++i)
            r[static_cast<std::size_t>(j)] += w[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i + j)];
    int np = 2;
    while (np < len) np *= 2;
    if (np <= 512) {
        double sum = 0.0, alternating = 0.0;
        for (long long i = 0; i < len; ++i) {
            sum += w[static_cast<std::size_t>(i)];
            alternating += (i % 2 == 0 ? 1.0 : -1.0) * w[static_cast<std::size_t>(i)];
        }
        for (long long j = 0; j < L; ++j)
            r[static_cast<std::size_t>(j)] -= (sum * sum + (j % 2 == 0 ? 1.0 : -1.0) * alternating * alternating) / (2.0 * np);
    }
    const double norm = r[0] != 0.0 ? r[0] : 1.0;
    for (double& v : r) v /= norm;
    std::vector<double> f, a;
    designed = Levinson(r, std::vector<double>(static_cast<std::size_t>(L), 0.0), static_cast<int>(L), f, a).Operator;
    return Filtered(a, designed, in);
}

// "deconvolution/shap." of every trace (one pass, the input's spectrum not put back): the window's
// autocorrelation as the step's transforms give it (circular over the transform length N, its
// mean and alternating terms removed), normalised with 1 % white noise on the diagonal, the right
// side of the type, the filter applied and the trace brought back to its input's energy.
// Shared: one autocorrelation summed over all traces. Designed: per trace.
std::vector<std::vector<double>> WienerDeconvolved(const Recording& rec, int type, bool shared, double p4, double p5,
                                                   double p6, double p7, std::vector<int>& designed, int& length)
{
    const int samples = static_cast<int>(rec.traces[0].size());
    const auto sampleOf = [&](double t) {
        return static_cast<int>(std::clamp(std::trunc(t / static_cast<double>(rec.dt)) + 1.0, 0.0, samples + 1.0));
    };
    const int s1 = std::max(sampleOf(p4), 1), W = std::min(sampleOf(p5), samples) - s1;
    int F = std::min(static_cast<int>(std::trunc(p6 / static_cast<double>(rec.dt))), samples + 1);
    const int Lc = std::min(static_cast<int>(std::trunc(p7 / static_cast<double>(rec.dt))), samples) + 1;
    const int T = std::min(F + W, samples - 1);
    if (type == 6) F -= Lc;
    int N = 2;
    while (N < samples) N *= 2;
    length = F + 1;
    const auto autocorrelation = [&](const std::vector<float>& x) {
        std::vector<double> w(static_cast<std::size_t>(N), 0.0);
        for (int k = 0; k <= W; ++k) w[static_cast<std::size_t>(k)] = x[static_cast<std::size_t>(s1 - 1 + k)];
        double sum = 0.0, alternating = 0.0;
        for (int k = 0; k < N; ++k) {
            sum += w[static_cast<std::size_t>(k)];
            alternating += (k % 2 == 0 ? 1.0 : -1.0) * w[static_cast<std::size_t>(k)];
        }
        std::vector<double> R(static_cast<std::size_t>(N) + 1, 0.0);
        for (int s = 0; s <= std::min(T, N - 1); ++s) {
            double c = 0.0;
            for (int k = 0; k < N; ++k) c += w[static_cast<std::size_t>(k)] * w[static_cast<std::size_t>((k + s) % N)];
            R[static_cast<std::size_t>(s)] = c - (sum * sum + (s % 2 == 0 ? 1.0 : -1.0) * alternating * alternating) / N;
        }
        return R;
    };
    // A trace that holds a sample that is no finite number passes as it is and adds nothing to the
    // shared autocorrelation: its own would make every sample of it no number, and the shared one
    // every sample of every trace.
    const auto finite = [](const std::vector<float>& x) {
        return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
    };
    std::vector<double> sharedR;
    if (shared) {
        sharedR.assign(static_cast<std::size_t>(N) + 1, 0.0);
        for (const auto& x : rec.traces) {
            if (!finite(x)) continue;
            const std::vector<double> R = autocorrelation(x);
            for (std::size_t s = 0; s < R.size(); ++s) sharedR[s] += R[s];
        }
    }
    std::vector<std::vector<double>> out;
    designed.clear();
    for (const auto& x : rec.traces) {
        if (!finite(x)) {
            out.emplace_back(x.begin(), x.end());
            designed.push_back(F + 1);
            continue;
        }
        const std::vector<double> R = shared ? sharedR : autocorrelation(x);
        std::vector<double> g(static_cast<std::size_t>(F) + 1, 0.0);
        for (int i = 0; i <= F; ++i) {
            if (type == 1) g[static_cast<std::size_t>(i)] = i == 0 ? 1.0 : 0.0;
            if (type == 2 && i <= Lc && Lc - i <= W) g[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(s1 - 1 + Lc - i)];
            if (type == 6) g[static_cast<std::size_t>(i)] = R[static_cast<std::size_t>(std::min(Lc + i, N))];
        }
        double a = 0.0, b = 0.0;
        for (int i = 0; i <= T; ++i) a = std::max(a, std::fabs(R[static_cast<std::size_t>(i)]));
        for (const double v : g) b = std::max(b, std::fabs(v));
        if (!(a > 0.0)) a = 1.0;
        if (!(b > 0.0)) b = 1.0;
        if (type == 6) b = a;
        std::vector<double> r(static_cast<std::size_t>(F) + 1), gn(static_cast<std::size_t>(F) + 1);
        for (int k = 0; k <= F; ++k) {
            double v = R[static_cast<std::size_t>(k)] / a + (k == 0 ? 0.01 : 0.0);
            if (std::fabs(v) < 1e-8) v = v < 0.0 ? -1e-8 : 1e-8;
            r[static_cast<std::size_t>(k)] = v;
            gn[static_cast<std::size_t>(k)] = g[static_cast<std::size_t>(k)] / b;
        }
        std::vector<double> f, op;
        designed.push_back(Levinson(r, gn, F + 1, f, op).Solution);
        std::vector<double> y(x.size(), 0.0);
        if (type != 6) {
            y = Filtered(f, F + 1, x);
        } else {
            for (std::size_t s = 0; s < x.size(); ++s) {
                y[s] = x[s];
                for (int k = 0; static_cast<int>(s) >= Lc + k && k <= F; ++k)
                    y[s] -= f[static_cast<std::size_t>(k)] * x[s - static_cast<std::size_t>(k + Lc)];
            }
        }
        double ein = 0.0, eout = 0.0;
        for (std::size_t s = 0; s < x.size(); ++s) {
            ein += static_cast<double>(x[s]) * x[s];
            eout += y[s] * y[s];
        }
        for (double& v : y) v *= std::sqrt(ein / (eout > 0.0 ? eout : 1.0));
        out.push_back(y);
    }
    return out;
}

// "shaping": D with its last sample at position m (1-based), cut before position 1, over
// positions 1..Lags + 1.
std::vector<double> Placed(const std::vector<double>& D, int m, int Lags)
{
    const int ND = static_cast<int>(D.size());
    std::vector<double> X(static_cast<std::size_t>(Lags) + 2, 0.0);
    for (int j = 0; j < ND; ++j)
        if (m - ND + 1 + j >= 1) X[static_cast<std::size_t>(m - ND + 1 + j)] = D[static_cast<std::size_t>(j)];
    return X;
}

// The normalised error of shaping A by f into D placed at delay m: the energy of D that f * A
// (over its NOut samples) leaves unmatched, over the energy of D.
double ShapingError(const std::vector<double>& A, const std::vector<double>& D, const std::vector<double>& f, int m)
{
    const int NA = static_cast<int>(A.size()), NF = static_cast<int>(f.size()), NOut = NF + NA - 1;
    const std::vector<double> X = Placed(D, m, NOut + static_cast<int>(D.size()) - 1);
    double Ed = 0.0, left = 0.0;
    for (const double d : D) Ed += d * d;
    left = Ed;
    for (int i = 1; i <= NOut; ++i) {
        double y = 0.0;
        for (int k = std::max(0, i - NA); k < std::min(NF, i); ++k) y += f[static_cast<std::size_t>(k)] * A[static_cast<std::size_t>(i - 1 - k)];
        const double x = X[static_cast<std::size_t>(i)];
        left += (x - y) * (x - y) - x * x;
    }
    return left / Ed;
}

// "shaping": every delay of the desired output D solved in full (the autocorrelation of the input
// wavelet A on the left, its cross-correlation with the placed D on the right); the smallest
// normalised error over the delays, and the samples the design of its delay reaches.
double SmallestShapingError(const std::vector<double>& A, const std::vector<double>& D, int NF, int& designed)
{
    const int NA = static_cast<int>(A.size()), ND = static_cast<int>(D.size());
    const int NOut = NF + NA - 1, Lags = NOut + ND - 1;
    std::vector<double> r(static_cast<std::size_t>(NF), 0.0);
    for (int i = 0; i < NF; ++i)
        for (int k = 0; k + i < NA; ++k) r[static_cast<std::size_t>(i)] += A[static_cast<std::size_t>(k + i)] * A[static_cast<std::size_t>(k)];
    double smallest = 0.0;
    for (int m = 1; m <= Lags; ++m) {
        const std::vector<double> X = Placed(D, m, Lags);
        std::vector<double> g(static_cast<std::size_t>(NF), 0.0);
        for (int i = 0; i < NF; ++i)
            for (int k = 0; k < std::min(NA, NOut - i); ++k) g[static_cast<std::size_t>(i)] += X[static_cast<std::size_t>(i + 1 + k)] * A[static_cast<std::size_t>(k)];
        std::vector<double> f, op;
        const int order = Levinson(r, g, NF, f, op).Solution;
        const double error = ShapingError(A, D, f, m);
        if (m == 1 || error < smallest) {
            smallest = error;
            designed = order;
        }
    }
    return smallest;
}

// --- The cases -----------------------------------------------------------------------------------

struct Case {
    const char* name;
    const char* recording;
    const char* label;
    int type, p2;
    double p4, p5, p6, p7;
    bool cut;     // the design ends early on some trace
    int infinite = 0; // a trace whose sample 100 the file holds as infinite
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

double Rms(const std::vector<double>& v)
{
    double s = 0.0;
    for (const double x : v) s += x * x;
    return v.empty() ? 0.0 : std::sqrt(s / static_cast<double>(v.size()));
}

class LevinsonDesigns : public BaseStateTest, public ::testing::WithParamInterface<Case> {
protected:
    // The recording as a float data file pair in ROHDATA of the test's project.
    std::string write(const Recording& rec)
    {
        const fs::path data = dir.path() / "ROHDATA" / "REAL.DAT";
        fs::create_directories(data.parent_path());
        TimeIncrement = rec.dt;
        StartTime = 0.0;
        TimeDimension = rec.unit;
        const auto samples = static_cast<int>(rec.traces[0].size());
        constexpr float Marked = 12345.678f;
        WriteTestDataFile(data.string(), 3, static_cast<int>(rec.traces.size()), samples,
                          [&](int i, TraceHeader&, float* s) {
                              std::copy_n(rec.traces[static_cast<std::size_t>(i - 1)].begin(), samples, s + 1);
                              if (i == GetParam().infinite) s[100] = Marked;
                          });
        // The marked sample becomes infinite, as a file written elsewhere may hold it.
        if (GetParam().infinite > 0) {
            std::vector<unsigned char> bytes = FileBytes(data.string());
            unsigned char mark[4], infinite[4];
            const float inf = std::numeric_limits<float>::infinity();
            std::memcpy(mark, &Marked, 4);
            std::memcpy(infinite, &inf, 4);
            const auto at = std::search(bytes.begin(), bytes.end(), mark, mark + 4);
            EXPECT_NE(at, bytes.end());
            if (at != bytes.end()) std::copy_n(infinite, 4, at);
            WriteFileBytes(data.string(), bytes);
        }
        return data.string();
    }
};

std::string Number(double v)
{
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

} // namespace

TEST_P(LevinsonDesigns, EqualADoublePrecisionDesignStayBoundedAndSayAShortenedFilter)
{
    const Case& c = GetParam();
    Recording rec = Recorded(c.recording);
    ASSERT_FALSE(rec.traces.empty()) << c.recording;
    const std::string input = write(rec);
    if (c.infinite > 0) rec.traces[static_cast<std::size_t>(c.infinite - 1)][99] = std::numeric_limits<float>::infinity();
    const std::string label = c.label;

    // The shaping wavelets: the strongest 48 samples of the first trace as the input wavelet,
    // a spike in the middle of 9 samples as the desired output.
    std::vector<double> wavelet, desired(9, 0.0);
    desired[4] = 1.0;
    if (label == "shaping") {
        const std::vector<float>& t = rec.traces[0];
        const auto top = std::max_element(t.begin(), t.end(), [](float x, float y) { return std::fabs(x) < std::fabs(y); });
        const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(top - t.begin() - 16, 0));
        wavelet.assign(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(from + 48));
        ShapingWavelets.A.assign(1, 0.0);
        ShapingWavelets.A.insert(ShapingWavelets.A.end(), wavelet.begin(), wavelet.end());
        ShapingWavelets.D.assign(1, 0.0);
        ShapingWavelets.D.insert(ShapingWavelets.D.end(), desired.begin(), desired.end());
        ShapingLengths.NA = 48;
        ShapingLengths.ND = 9;
    }

    const std::string line = label + " 0 " + std::to_string(c.type) + " 0 " + std::to_string(c.p2) + " 1 " +
                             Number(c.p4) + " " + Number(c.p5) + " " + Number(c.p6) + " " + Number(c.p7) + " 0 0 0 0";
    const FlowRunOutcome run = RunStepLine(input, line, false, "", (dir.path() / "flow.pfl").string());
    ASSERT_TRUE(run.Done) << run.Failure << testing::PrintToString(Dialogs().texts());
    std::string said;
    for (const std::string& text : Dialogs().texts()) said += text + "\n";
    const std::vector<std::vector<float>> out = ReadTestTraces(run.DataFile);
    ASSERT_EQ(out.size(), rec.traces.size());

    // The expected outputs and the samples each design reaches.
    std::vector<std::vector<double>> expected;
    std::vector<int> designed;
    int length = 0;
    if (label == "deconvolution") {
        for (std::size_t t = 0; t < rec.traces.size(); ++t) {
            int d = 0;
            expected.push_back(
                Deconvolved(rec.traces[t], rec.dt, c.p4, c.p5, c.p6, c.p7, static_cast<int>(t + 1), d, length));
            // A trace whose window holds an infinite sample passes as it is (the filter (1)),
            // said apart from the filters that end early.
            designed.push_back(static_cast<int>(t + 1) == c.infinite ? length : d);
        }
    } else if (label == "deconvolution/shap.") {
        expected = WienerDeconvolved(rec, c.type, c.p2 == 1, c.p4, c.p5, c.p6, c.p7, designed, length);
    } else {
        length = static_cast<int>(std::trunc(c.p4 / static_cast<double>(rec.dt))) + 1;
        // The filter the run designed reaches the smallest error of the delays solved here (the
        // Gram matrix of a band-limited wavelet is ill-conditioned: filters of about the same
        // error may differ, and so may the delay of the smallest), and the traces are convolved
        // with it.
        int d = 0;
        const double smallest = SmallestShapingError(wavelet, desired, length, d);
        ShapingWaveletArrays& w = ShapingWavelets;
        int lag = 0, lags = 0;
        DesignShapingFilter(w.A, w.D, w.F, w.X, w.E, w.W, ShapingLengths.NA, ShapingLengths.ND, ShapingLengths.NF,
                            ShapingLengths.NOut, lag, lags);
        const std::vector<double> f(w.F.begin() + 1, w.F.begin() + 1 + length);
        EXPECT_LE(ShapingError(wavelet, desired, f, lag), smallest + 1e-6) << "delay " << lag;
        EXPECT_LT(smallest, 0.5);
        for (const auto& t : rec.traces) expected.push_back(Filtered(f, length, t));
        designed.assign(rec.traces.size(), d);

    }

    int shortened = 0, shortest = length, longest = 0;
    for (const int d : designed)
        if (d < length) {
            ++shortened;
            shortest = std::min(shortest, d);
            longest = std::max(longest, d);
        }
    EXPECT_EQ(shortened > 0, c.cut) << shortened << " traces, " << shortest << " to " << longest << " of " << length;

    for (std::size_t t = 0; t < out.size(); ++t) {
        SCOPED_TRACE("trace " + std::to_string(t + 1));
        const std::vector<double>& e = expected[t];
        std::vector<double> got(out[t].begin(), out[t].end()), in(rec.traces[t].begin(), rec.traces[t].end());
        double largest = 0.0, off = 0.0;
        for (std::size_t i = 0; i < e.size(); ++i) {
            // An infinite sample is written as the largest float, one that is no number as 0.
            if (!std::isfinite(e[i])) {
                EXPECT_EQ(got[i], std::isnan(e[i]) ? 0.0 : std::copysign(std::numeric_limits<float>::max(), e[i])) << i;
                got[i] = in[i] = 0.0; // and the level is that of the other samples
                continue;
            }
            largest = std::max(largest, std::fabs(e[i]));
            off = std::max(off, std::fabs(got[i] - e[i]));
        }
        ASSERT_LE(off, 1e-4 * largest + 1e-30) << "largest " << largest << ", rms " << Rms(got) << " against the input's " << Rms(in);
        // Bounded: a whitened trace keeps about its input's level.
        EXPECT_LE(Rms(got), 10.0 * Rms(in));
    }

    // A trace with an infinite sample that passes as it is: said once, naming it.
    const std::string passed = label + ": trace " + std::to_string(c.infinite) + " (1 of " +
                               std::to_string(out.size()) + " traces) holds samples that are no finite number";
    if (c.infinite > 0 && label != "shaping") {
        const std::size_t first = said.find(passed);
        EXPECT_NE(first, std::string::npos) << said;
        if (first != std::string::npos) {
            EXPECT_EQ(said.find(passed, first + 1), std::string::npos) << said;
            EXPECT_NE(said.find("it passes as it is", first), std::string::npos) << said;
        }
    } else {
        EXPECT_EQ(said.find(passed), std::string::npos) << said;
    }

    // Said once, with the samples designed.
    const std::string notice = label + ": the filter ";
    const std::size_t at = said.find(notice);
    if (shortened == 0) {
        EXPECT_EQ(at, std::string::npos) << said;
        return;
    }
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(notice, at + 1), std::string::npos) << said;
    const std::string samples = shortest == longest ? std::to_string(shortest)
                                                    : std::to_string(shortest) + " to " + std::to_string(longest);
    EXPECT_NE(said.find("ends after " + samples + " of its " + std::to_string(length) + " samples", at),
              std::string::npos)
        << said;
    const auto traces = static_cast<int>(out.size());
    if (label != "shaping" && traces > 1) {
        EXPECT_NE(said.find(shortened == traces ? "every trace (" + std::to_string(traces) + ")"
                                                : std::to_string(shortened) + " of " + std::to_string(traces) + " traces",
                            at),
                  std::string::npos)
            << said;
    }
}

// Times in the recording's unit: the shot 0.125 ms (2048 samples), the station 1 ms (3 x 2000),
// the pulseEKKO line 0.4 ns (164 x 1900), the RADAN line 48/512 ns (1040 x 512), the RAMAC line
// 422.06/512 ns (10 x 512). Filter lengths lie half a sample past their sample, so that no
// rounding of the division decides it.
INSTANTIATE_TEST_SUITE_P(
    RealRecordings, LevinsonDesigns,
    ::testing::Values(
        // The exploding shape: a design window of 2048 samples (direct sums), operators of 641
        // and 961 samples, 0.1 % white noise; and the whole window as the operator.
        Case{"ShotWindow2048Operator641", "shot", "deconvolution", 0, 0, 0, 255.9, 80.0625, 0.1, false},
        Case{"ShotWindow2048Operator961", "shot", "deconvolution", 0, 0, 0, 255.9, 120.0625, 0.1, false},
        // Without white noise, the whole window as the operator (the reference's longest).
        Case{"ShotWholeWindowOperatorNoNoise", "shot", "deconvolution", 0, 0, 0, 255.9, 0, 0, false},
        Case{"ShotWindow512ByFFTWholeOperatorNoNoise", "shot", "deconvolution", 0, 0, 10, 73.9, 0, 0, false},
        Case{"StationWholeOperatorNoNoise", "station", "deconvolution", 0, 0, 0, 1999.5, 0, 0, false},
        Case{"PulseEkkoWholeOperatorNoNoise", "dt1", "deconvolution", 0, 0, 0, 759.9, 0, 0, false},
        Case{"PulseEkkoWindow501WholeOperatorNoNoise", "dt1", "deconvolution", 0, 0, 0, 200.1, 0, 0, false},
        Case{"RadanWholeOperatorNoNoise", "dzt", "deconvolution", 0, 0, 0, 47.9, 0, 0, false},
        Case{"RamacWholeOperatorNoNoise", "rd3", "deconvolution", 0, 0, 0, 421.0, 0, 0, false},
        Case{"ShotWindow512ByFFT", "shot", "deconvolution", 0, 0, 10, 73.9, 40.0625, 0.1, false},
        Case{"StationWindow2000Operator800", "station", "deconvolution", 0, 0, 0, 1999.5, 800.5, 0.1, false},
        Case{"PulseEkkoWindow1900Operator800", "dt1", "deconvolution", 0, 0, 0, 759.9, 320.2, 0.1, false},
        Case{"RadanWindow512Operator400", "dzt", "deconvolution", 0, 0, 0, 47.9, 37.55, 0.1, false},
        Case{"RamacWindow512Operator400", "rd3", "deconvolution", 0, 0, 0, 421.0, 330.0, 0.01, false},
        // An infinite sample in the window: that trace's autocorrelation would be no number; the
        // trace passes as it is and is named as such, not as a filter that a shorter one or more
        // white noise would keep whole (the recursion used to make every sample of it no number,
        // written as 0).
        Case{"PulseEkkoInfiniteSampleInTrace3", "dt1", "deconvolution", 0, 0, 0, 759.9, 320.2, 0.1, false, 3},
        // The Wiener filters: spike, delayed spike, prediction with a gap, one filter for all.
        Case{"ShotSpikeOperator1000", "shot", "deconvolution/shap.", 1, 0, 0, 255.9, 125.0625, 0, false},
        Case{"StationPredictiveOperator1200", "station", "deconvolution/shap.", 6, 0, 0, 1999.5, 1200.5, 8.5, false},
        Case{"PulseEkkoLaggedSpikeOperator900", "dt1", "deconvolution/shap.", 2, 0, 0, 759.9, 360.2, 20.2, false},
        Case{"RamacSharedOperator500", "rd3", "deconvolution/shap.", 1, 1, 0, 421.0, 412.5, 0, false},
        // An infinite sample: that trace passes as it is, said, and stays out of the one filter
        // of all traces (its filter used to end before its first coefficient and the balance of
        // its energy made the trace no number, written as 0; in the shared autocorrelation every
        // trace).
        Case{"PulseEkkoInfiniteSampleSpikeOperator900", "dt1", "deconvolution/shap.", 1, 0, 0, 759.9, 360.2, 0, false, 3},
        Case{"PulseEkkoInfiniteSampleSharedOperator900", "dt1", "deconvolution/shap.", 1, 1, 0, 759.9, 360.2, 0, false, 3},
        // The shaping filter of a wavelet cut from the recording, 400 samples long.
        Case{"ShotShaping400", "shot", "shaping", 0, 0, 50.0625, 0, 1, 0, false},
        Case{"PulseEkkoShaping400", "dt1", "shaping", 0, 0, 160.2, 0, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });
