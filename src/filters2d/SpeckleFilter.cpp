/*
 * Smooths a profile with a moving square window and writes the result as a processing step.
 * SpeckleFilter loads the traces into a SpeckleWorkData, RunSpeckleFilter pads the borders,
 * filters trace by trace and rescales the result, and a second pass through the input joins its
 * trace headers to the new samples. Filtering reads the padded input and writes a separate array,
 * so no point sees its neighbours' results. Padding must precede the first filtered trace and
 * rescaling must follow the last. After a cancel, just the traces finished so far are rescaled and
 * written.
 */
#include "filters2d/SpeckleFilter.h"

#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

// Both sample arrays have two extra traces and two extra samples on each side of the data. The
// running sums have S + 5 entries: one per padded sample and a leading zero. A negative half width
// counts as 0, which leaves the data unfiltered.
SpeckleWorkData::SpeckleWorkData(int N, int S, int Kind, int HalfWidth, float Nu, bool ColumnSums)
    : n_(N), s_(S), kind_(Kind), h_(std::max(HalfWidth, 0)), nu_(Nu), useSums_(ColumnSums),
      stride_(static_cast<std::size_t>(S) + 4),
      x_(static_cast<std::size_t>(N + 4) * stride_, 0.0f), out_(x_.size(), 0.0f),
      sum_(static_cast<std::size_t>(S) + 5, 0.0), squares_(sum_.size(), 0.0)
{
    if (kind_ == 5) BuildSectorTable();
}

// Repeats the nearest data value outwards. The corner loop reads the borders filled by the first
// two loops, so it must run last: corner (0, 0) averages at(1, 0) and at(0, 1), both copies of
// at(1, 1).
void SpeckleWorkData::PadDataBorders()
{
    for (int i = 1; i <= n_; ++i) {
        input(i, -1) = input(i, 0) = at(i, 1);
        input(i, s_ + 1) = input(i, s_ + 2) = at(i, s_);
    }
    for (int j = 1; j <= s_; ++j) {
        input(-1, j) = input(0, j) = at(1, j);
        input(n_ + 1, j) = input(n_ + 2, j) = at(n_, j);
    }
    // Corner points: the mean of the border value beside them along the traces (same sample,
    // the nearest data trace) and the one beside them along the samples (same trace, the
    // nearest data sample).
    for (int i : {-1, 0, n_ + 1, n_ + 2})
        for (int j : {-1, 0, s_ + 1, s_ + 2}) {
            const int di = i < 1 ? 1 : n_, dj = j < 1 ? 1 : s_;
            input(i, j) = 0.5f * (at(di, j) + at(i, dj));
        }
}

// The window may reach two points past the data, as far as the padding goes. For trace 3 of 100,
// well away from the first and last samples, the limit is 2 + 2 = 4, and the window starts at
// trace -1, the outermost padded one.
int SpeckleWorkData::EffectiveWindowRadius(int a, int b) const
{
    return std::min(h_, 2 + std::min({a - 1, n_ - a, b - 1, s_ - b}));
}

// Builds running sums along the samples of the values and squares of traces a - c to a + c, so
// that a window total is one subtraction instead of a double loop. Entry j + 2 covers samples -1
// to j. The half width c is the one that holds away from the first and last samples; the sums are
// valid for this trace and this width only.
void SpeckleWorkData::ColumnSumsAcrossTraces(int a)
{
    const int c = std::min({a + 1, n_ - a + 2, h_});
    double sum = 0.0, squares = 0.0;
    sum_[0] = squares_[0] = 0.0;
    for (int j = -1; j <= s_ + 2; ++j) {
        for (int i = a - c; i <= a + c; ++i) {
            const double v = at(i, j);
            sum += v;
            squares += v * v;
        }
        sum_[static_cast<std::size_t>(j + 2)] = sum;
        squares_[static_cast<std::size_t>(j + 2)] = squares;
    }
    sumsHalfWidth_ = c;
}

// Assigns each window offset to one of eight 45-degree sectors, 1 to 8; the centre keeps 0. Since
// a sector owns only its upper edge, all eight hold equally many points of a square window, 3 each
// for half width 2, and FilterPointEpos relies on that.
void SpeckleWorkData::BuildSectorTable()
{
    const int w = 2 * h_ + 1;
    sectors_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(w), 0);
    for (int i = -h_; i <= h_; ++i)
        for (int j = -h_; j <= h_; ++j) {
            if (i == 0 && j == 0) continue;
            const double r = std::sqrt(static_cast<double>(i * i + j * j));
            double a = 0.0;
            if (i >= 0) {
                a = std::asin(j / r);
                if (j < 0) a += 2.0 * std::numbers::pi;
                // Angle 0 is taken as 360 degrees, putting offset (1, 0) in sector 8; as 0 it
                // would get k = 0, which the loops over sectors 1 to 8 skip.
                if (j == 0) a = 2.0 * std::numbers::pi;
            } else {
                a = std::numbers::pi - std::asin(j / r);
            }
            const double degrees = a * 180.0 / std::numbers::pi;
            // The smallest k >= 0 with 45 k >= the angle; an angle on a sector edge (45, 90 ..
            // degrees, up to the rounding of asin) belongs to the lower sector.
            const int k = std::max(0, static_cast<int>(std::ceil(degrees / 45.0 - 1e-9)));
            sectors_[static_cast<std::size_t>((i + h_) * w + j + h_)] = k;
        }
}

// Chooses between the sample X and the window mean mu by K, the window's relative spread scaled by
// nu: a small K favours the mean, a large K the sample. K is 0 for a zero mean or a window without
// spread, and then X is returned unchanged except for kind 6.
float SpeckleWorkData::blend(float X, double mu, double sigma) const
{
    const double K = mu != 0.0 ? std::abs(25.0 * sigma / (mu * nu_ * nu_)) : 0.0;
    const auto mix = [&](double w) { return static_cast<float>(w * X + (1.0 - w) * mu); };
    // The weight of X grows with K: at scale 1, K = 2 gives 0.75 X + 0.25 mu. The clamp turns the
    // negative weights of K below 1 into the plain mean.
    const auto lee = [&](double scale) { return mix(std::clamp(scale * (1.0 - 1.0 / (K * K)), 0.0, 1.0)); };
    if (kind_ == 6) return static_cast<float>(mu);
    if (K == 0.0) return X;
    switch (kind_) {
    case 1: return lee(1.0);
    case 2:
        if (K <= 1.0) return static_cast<float>(mu);
        return K < 1.732 ? lee(1.0) : X;
    case 3: return lee(0.5);
    case 4: {
        if (K <= 1.0) return static_cast<float>(mu);
        if (K > 1.414) return X;
        const double alpha = 2.0 / (K * K - 1.0);
        const double D = mu * mu * (alpha - 2.0) * (alpha - 2.0) + 4.0 * alpha * mu;
        return D >= 0.0 ? static_cast<float>((std::sqrt(D) + (alpha - 2.0) * mu) / (2.0 * alpha)) : X;
    }
    case 7:
        if (K <= 1.0) return static_cast<float>(mu);
        // The cosine joins the two outer cases smoothly: its weight is 0 at K = 1, one half at 1.5
        // and 1 at 2.
        return K < 2.0 ? mix((std::cos(3.14159 * K) + 1.0) / 2.0) : X;
    default: return X;
    }
}

void SpeckleWorkData::FilterPointSpeckle(int a, int b, int r)
{
    const double n = static_cast<double>((2 * r + 1) * (2 * r + 1));
    double mu = 0.0, variance = 0.0;
    // The running sums fit only a window of the half width they were built with; the smaller
    // windows near the first and last samples are added up directly.
    if (useSums_ && r == sumsHalfWidth_) {
        // For b = 10 and r = 3 this is entry 15 minus entry 8, the total of samples 7 to 13.
        const auto lo = static_cast<std::size_t>(b - r + 1), hi = static_cast<std::size_t>(b + r + 2);
        const double sum = sum_[hi] - sum_[lo];
        mu = sum / n;
        // Rounding can push this difference slightly below 0, which would make the square root
        // NaN.
        variance = std::max(0.0, squares_[hi] - squares_[lo] - sum * mu);
    } else {
        double sum = 0.0;
        for (int i = a - r; i <= a + r; ++i)
            for (int j = b - r; j <= b + r; ++j) sum += at(i, j);
        mu = sum / n;
        for (int i = a - r; i <= a + r; ++i)
            for (int j = b - r; j <= b + r; ++j) variance += (at(i, j) - mu) * (at(i, j) - mu);
    }
    if (n > 1.0) variance /= n - 1.0;
    out_[index(a, b)] = blend(at(a, b), mu, std::sqrt(variance));
}

// Tries windows from half width r down to 2 and stops at the first with an accepted sector; the
// output is then the average of the accepted sectors' values. When none is accepted, the input
// value stored beforehand by FilterTrace stays.
void SpeckleWorkData::FilterPointEpos(int a, int b, int r)
{
    const double X = at(a, b), limit = 0.04 * nu_ * nu_;
    for (int G = r; G > 1; --G) {
        // Points of one sector plus the centre, which all eight share: 24 / 8 + 1 = 4 for half
        // width 2.
        int m = ((2 * G + 1) * (2 * G + 1) - 1) / 8 + 1;
        double S1[9], S2[9];
        std::fill(S1, S1 + 9, 1.0);
        std::fill(S2, S2 + 9, 0.0);
        for (int i = a - G; i <= a + G; ++i)
            for (int j = b - G; j <= b + G; ++j)
                if (i != a || j != b) S1[sector(i - a, j - b)] += at(i, j);
        for (int k = 1; k <= 8; ++k) S1[k] = (S1[k] + X) / m;
        for (int i = a - G; i <= a + G; ++i)
            for (int j = b - G; j <= b + G; ++j)
                if (i != a || j != b) {
                    const int k = sector(i - a, j - b);
                    S2[k] += (at(i, j) - S1[k]) * (at(i, j) - S1[k]);
                }
        m -= 1;
        double accepted = 0.0;
        int count = 0;
        for (int k = 1; k <= 8; ++k) {
            S2[k] += (X - S1[k]) * (X - S1[k]);
            if (m > 0) S2[k] /= m;
            S2[k] = std::sqrt(S2[k]);
            const double R = S1[k] != 0.0 ? std::abs(S2[k] / S1[k]) : 0.0;
            // With 25 x 0.04 = 1, this limit matches K < 1 in blend. A sector without spread, or
            // with the value 0, gives R = 0 and is not accepted.
            if (R > 0.0 && R < limit) {
                accepted += S1[k];
                ++count;
            }
        }
        if (count > 0) {
            out_[index(a, b)] = static_cast<float>(accepted / count);
            return;
        }
    }
}

void SpeckleWorkData::FilterTrace(int a)
{
    if (kind_ != 5 && useSums_) ColumnSumsAcrossTraces(a);
    for (int b = 1; b <= s_; ++b) {
        // The input value is stored first, because a half width of 0 and an unsuccessful sector
        // search write nothing.
        out_[index(a, b)] = at(a, b);
        const int r = EffectiveWindowRadius(a, b);
        if (r <= 0) continue;
        if (kind_ == 5) FilterPointEpos(a, b, r);
        else FilterPointSpeckle(a, b, r);
    }
}

// Scales the first Traces filtered traces by one common factor so that their sum of squares equals
// that of the same input traces: 400 before and 100 after filtering give a factor of 2.
void SpeckleWorkData::NormaliseFilteredEnergy(int Traces)
{
    double in = 0.0, out = 0.0;
    for (int i = 1; i <= Traces; ++i)
        for (int j = 1; j <= s_; ++j) {
            in += static_cast<double>(at(i, j)) * at(i, j);
            out += static_cast<double>(output(i, j)) * output(i, j);
        }
    // An all-zero result has no energy to scale and would cause a division by 0; the negated test
    // catches NaN as well.
    if (!(out > 0.0)) return;
    const double scale = std::sqrt(in / out);
    for (int i = 1; i <= Traces; ++i)
        for (int j = 1; j <= s_; ++j) out_[index(i, j)] = static_cast<float>(out_[index(i, j)] * scale);
}

// The callback runs after each trace, and a false return ends the loop with that trace counted as
// done. An empty callback means no interruption.
int RunSpeckleFilter(SpeckleWorkData& Work, int N, const std::function<bool(int)>& afterTrace)
{
    Work.PadDataBorders();
    int done = 0;
    for (int a = 1; a <= N; ++a) {
        Work.FilterTrace(a);
        done = a;
        if (afterTrace && !afterTrace(a)) break;
    }
    Work.NormaliseFilteredEnergy(done);
    return done;
}

void SpeckleFilter(bool& Error, const std::string& Label, StepParameterCells& Cells, bool Quiet)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const int N = std::max(NumberOfTraces, 0);
    const int S = SamplesPerTrace;
    // nu is squared in a divisor in blend, so a value not above 0 is replaced.
    const float nu = Cells.P5 > 0.0f ? Cells.P5 : 0.01f;
    const int kind = Cells.TypeCode + 1;
    // The half width; a window wider than the profile reaches no further than its edges.
    const int h = (ClippedRound(Cells.P4, 0, 2 * std::max(N, S) + 6) - 1) / 2;

    RecordFile in;
    if (!OpenStepInput(in, input, N, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    auto work = std::make_unique<SpeckleWorkData>(N, S, kind, h, nu);
    auto buffer = std::make_unique<FilterArray>();
    for (int i = 1; i <= N; ++i) {
        ReadTraceRecord(in, *buffer, S);
        for (int j = 1; j <= S; ++j) work->input(i, j) = (*buffer)[static_cast<std::size_t>(j)];
    }
    // Cleared after loading, so a cancel requested earlier does not stop the filter.
    CancelRequested = false;
    bool stopped = false;
    const int done = RunSpeckleFilter(*work, N, [&](int a) {
        if (a % 10 == 0 || CancelRequested) {
            if (!Quiet) {
                ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(a) + " of " +
                                                         std::to_string(N) + " traces");
                ProgressStepIt();
            }
            PumpEvents();
        }
        // Read after PumpEvents, which is where a cancel can come in. Quiet suppresses the
        // progress display but not this check.
        stopped = CancelRequested;
        return !stopped;
    });

    // The first pass kept only the samples, so the input is read again for the trace headers, and
    // the samples read with them are overwritten by the results.
    in.seek(0);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, done, Error)) return;
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    int written = 0;
    for (int i = 1; i <= done && !failed; ++i) {
        ReadTraceRecord(in, *buffer, S);
        for (int j = 1; j <= S; ++j) (*buffer)[static_cast<std::size_t>(j)] = work->output(i, j);
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        record->SamplesInTrace = S;
        WriteTraceRecord(out.file, *buffer, *record, S, "", 0, failed);
        if (!failed) written = i;
    }
    // What was filtered before a stop or a write failure is kept; the error still ends the
    // sequence.
    FinishStepOutput(in, out, written == 0 && done > 0, written, Label, Cells, Error);
    if (stopped || failed) Error = true;
}

void SpeckleFilterStep(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    SpeckleFilter(Error, Label, Cells, false);
}
