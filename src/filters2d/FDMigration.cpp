/*
 * Loads a profile and a velocity raster of the same size into memory as sample rows, overwrites
 * the profile with its downward continuation and writes it out under the input's trace headers.
 * MigrateFD refuses what it can before the run: CheckFDStability fills step length and depth step
 * per sample, and ContinueFDProfile consumes them. For each continuation step ContinueFDProfile
 * first lets ContinuationSystem factor one tridiagonal matrix from the velocities of the sample
 * above, then solves it for row after row from the deepest upward. Globals such as SampleFormat
 * and SecondParameterFilePath are switched for a read and put back.
 */
#include "filters2d/FDMigration.h"

#include "base/TextNumbers.h"

#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/PrivateWorkPair.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/Units.h"
#include "filters2d/VelocityRaster.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// A profile held row by row: sample s (1..n) of trace j (1..N) at [(s - 1) N + j - 1], so that
// one time sample across the traces is contiguous.
struct Rows {
    // Values is borrowed: the caller's buffer must hold N * n floats and outlive the struct. Rows
    // count from 1, traces within a row from 0.
    int N = 0, n = 0;
    float* Values = nullptr;
    // The casts come before the multiplication because (s - 1) * N can exceed an int on large
    // profiles.
    float* row(int s) { return Values + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(N); }
};

// Reads every trace of an open file (records in the current SampleFormat) into rows.
void readRows(RecordFile& f, Rows& rows)
{
    std::vector<float> trace(static_cast<std::size_t>(rows.n) + 2, 0.0f);
    f.seek(0);
    for (int j = 1; j <= rows.N; ++j) {
        // Clearing first means that whatever a read leaves unfilled becomes 0 instead of the
        // previous trace's sample. Samples start at index 1 of the buffer.
        std::fill(trace.begin(), trace.end(), 0.0f);
        ReadTraceRecord(f, trace.data(), rows.n);
        for (int s = 1; s <= rows.n; ++s) rows.row(s)[j - 1] = trace[static_cast<std::size_t>(s)];
    }
}

// The velocities of the raster, row by row: a trace whose first value is at least 1 on "ns" or
// "ps" data holds relative permittivities, turned into 0.3 / sqrt(eps).
bool readRaster(const VelocityRaster& raster, Rows& v)
{
    const int format = SampleFormat;
    // Record reading follows the global SampleFormat, so the raster's own format is set for this
    // read only. It is restored before the failure return, otherwise the profile would later be
    // read in the wrong format.
    SampleFormat = raster.SampleFormat;
    RecordFile f;
    const bool opened = f.openRead(raster.FileName, static_cast<std::size_t>(raster.RecordSize));
    if (opened) readRows(f, v);
    SampleFormat = format;
    if (!opened) {
        ClearIOResult();
        return false;
    }
    if (TimeDimension != "ns" && TimeDimension != "ps") return true;
    for (int j = 0; j < v.N; ++j) {
        // Only the first sample decides for the whole trace. The negated comparison also leaves a
        // trace starting with NaN as it is.
        if (!(v.row(1)[j] >= 1.0f)) continue;
        for (int s = 1; s <= v.n; ++s) {
            float& e = v.row(s)[j];
            // A permittivity of 9 becomes 0.3 / 3 = 0.1. Values of 0 or below are kept, as they
            // have no usable root.
            if (e > 0.0f) e = 0.3f / std::sqrt(e);
        }
    }
    return true;
}

// One continuation step's tridiagonal system: its coefficients and its forward elimination,
// which depend on the traces' velocities only and serve every row of the step.
class ContinuationSystem {
public:
    // N must be at least 2, since the edge equations use a neighbour. The buffers are allocated
    // once here and reused by every step.
    explicit ContinuationSystem(int N)
        : N_(N), a_(static_cast<std::size_t>(N)), b_(a_.size()), c_(a_.size()), E_(a_.size()), inverse_(a_.size()),
          F_(a_.size()), r_(a_.size()), S_(a_.size()), U_(a_.size()), R_(a_.size()), P_(a_.size())
    {
    }
    void prepare(const float* velocity, double alphaDz)
    {
        for (int j = 0; j < N_; ++j) {
            // c - 2b is 1 by construction. With alphaDz * velocity = 0.333, a = 0.5, b = 0.166 and
            // c = 1.332. As long as that product is not negative, b stays at or above -0.167 and c
            // at or above 0.666, so the diagonal outweighs its neighbours and no pivot becomes 0.
            a_[j] = static_cast<float>(alphaDz * velocity[j] + 0.167);
            b_[j] = a_[j] - 0.334f;
            c_[j] = 2.0f * b_[j] + 1.0f;
        }
        // E_1 = b_1 / (c_1 - b_1); q_j = c_j - b_j E_(j-1).
        inverse_[0] = 1.0f / (c_[0] - b_[0]);
        E_[0] = b_[0] * inverse_[0];
        for (int j = 1; j < N_ - 1; ++j) {
            inverse_[j] = 1.0f / (c_[j] - b_[j] * E_[j - 1]);
            E_[j] = b_[j] * inverse_[j];
        }
        // The last row has no right neighbour and takes its own value instead, which moves one b
        // onto the diagonal, as in the first row.
        inverse_[N_ - 1] = 1.0f / (c_[N_ - 1] - b_[N_ - 1] - b_[N_ - 1] * E_[N_ - 2]);
    }
    // Continues rows n .. top downward from the row above top (`first`), in place.
    void continueRows(Rows& data, int top)
    {
        const int N = N_;
        // For the deepest row there is nothing below to start from, so the row above top stands in
        // for both the solved and the old row below.
        std::copy(data.row(top - 1), data.row(top - 1) + N, P_.begin());
        std::copy(P_.begin(), P_.end(), R_.begin());
        float* __restrict r = r_.data();
        const float* __restrict a = a_.data();
        const float* __restrict b = b_.data();
        const float* __restrict c = c_.data();
        for (int rho = data.n; rho >= top; --rho) {
            // The solution just found becomes S, the solved row below, and the saved old values
            // become U, the old row below. With top = 2 and n = 4, rho = 3 sees the new row 4 in S
            // and the old row 4 in U. Swapping exchanges the storage, which is why the S, U and R
            // pointers are taken anew in each pass.
            std::swap(S_, P_);
            std::swap(U_, R_);
            float* row = data.row(rho);
            // The old values must be saved before the solution overwrites this row, because the
            // next pass needs them as U.
            std::copy(row, row + N, R_.begin());
            const float* __restrict S = S_.data();
            const float* __restrict U = U_.data();
            const float* __restrict R = R_.data();
            // The inner formula with the missing left neighbour replaced by the edge value: (1 -
            // 2a) + a gives the factor 1 - a. If R, S and U all hold a constant k, the right side
            // is 2k - k = k and the solution is k again.
            r[0] = (1 - a[0]) * (R[0] + S[0]) + a[0] * (R[1] + S[1]) - c[0] * U[0] + b[0] * (U[0] + U[1]);
            for (int j = 1; j < N - 1; ++j)
                r[j] = (1 - 2 * a[j]) * (R[j] + S[j]) + a[j] * (R[j - 1] + S[j - 1] + R[j + 1] + S[j + 1]) -
                       c[j] * U[j] + b[j] * (U[j - 1] + U[j + 1]);
            const int l = N - 1;
            r[l] = (1 - a[l]) * (R[l] + S[l]) + a[l] * (R[l - 1] + S[l - 1]) - c[l] * U[l] + b[l] * (U[l] + U[l - 1]);
            solve();
            std::copy(P_.begin(), P_.end(), row);
            // The outer traces repeat their neighbours in the stored row only; P_, which serves as
            // S for the next row, keeps the solved edge values.
            row[0] = row[1];
            row[N - 1] = row[N - 2];
        }
    }

private:
    // Uses the factors of the last prepare, so prepare must have run for the current step. The
    // off-diagonals are -b, hence the plus signs in both sweeps.
    void solve()
    {
        const int N = N_;
        float* __restrict F = F_.data();
        float* __restrict P = P_.data();
        const float* __restrict E = E_.data();
        const float* __restrict inverse = inverse_.data();
        const float* __restrict b = b_.data();
        const float* __restrict r = r_.data();
        F[0] = r[0] * inverse[0];
        for (int j = 1; j < N - 1; ++j) F[j] = (r[j] + b[j] * F[j - 1]) * inverse[j];
        P[N - 1] = (r[N - 1] + b[N - 1] * F[N - 2]) * inverse[N - 1];
        for (int j = N - 2; j >= 0; --j) P[j] = E[j] * P[j + 1] + F[j];
    }

    int N_;
    std::vector<float> a_, b_, c_, E_, inverse_, F_, r_, S_, U_, R_, P_;
};

} // namespace

bool ContinueFDProfile(float* data, const float* velocity, int N, int n, double alpha, const int* stepLength,
                       const double* depthStep, int typeCode, const std::function<bool(int)>& report)
{
    Rows rows{N, n, data};
    ContinuationSystem system(N);
    // Starting at -1 makes the counter 0 at it = 2, so the first pass takes a step. A constant
    // length of 3 then gives steps at it = 2, 5, 8. Entries of stepLength must not be 0, as they
    // divide the counter.
    int counter = -1;
    for (int it = 2; it <= n; ++it) {
        ++counter;
        const int L = typeCode == 0 ? 2 : stepLength[it - 1];
        if (counter % L == 0) {
            counter = 0;
            // Row it - 1 of the velocities starts at offset (it - 2) N, matching the depth step of
            // sample it - 1.
            system.prepare(velocity + static_cast<std::size_t>(it - 2) * static_cast<std::size_t>(N),
                           alpha * depthStep[it - 1]);
            system.continueRows(rows, it);
        }
        // An early end leaves data partly continued, so the caller must discard it.
        if (report && !report(it)) return false;
    }
    return true;
}

void SolveTridiagonal(int N, const float* b, const float* c, float* P, const float* r, float* E, float* F)
{
    // With N = 2, b = 1, c = 3 and r = 2 throughout: E = 0.5 and F = 1, then P[1] = (2 + 1) / (3 -
    // 1 - 0.5) = 2 and P[0] = 0.5 * 2 + 1 = 2.
    E[0] = b[0] / (c[0] - b[0]);
    F[0] = r[0] / (c[0] - b[0]);
    for (int j = 1; j < N - 1; ++j) {
        const float q = c[j] - b[j] * E[j - 1];
        E[j] = b[j] / q;
        F[j] = (r[j] + b[j] * F[j - 1]) / q;
    }
    P[N - 1] = (r[N - 1] + b[N - 1] * F[N - 2]) / (c[N - 1] - b[N - 1] - b[N - 1] * E[N - 2]);
    for (int j = N - 2; j >= 0; --j) P[j] = E[j] * P[j + 1] + F[j];
}

bool CheckFDStability(const float* v, int N, double frequency, double timeIncrement, int& L, double& dz)
{
    double vmin = 1e300, sum = 0.0;
    for (int j = 0; j < N; ++j) {
        vmin = std::min(vmin, static_cast<double>(v[j]));
        sum += v[j];
    }
    const double vmean = N > 0 ? sum / N : 0.0;
    if (!(frequency > 0.0)) {
        ShowErrorOK("main frequency must be greater than 0");
        return false;
    }
    const double lambda = vmin / (15.0 * frequency);
    const double d = timeIncrement * vmean;
    const double ratio = d != 0.0 ? lambda / d : 0.0;
    // The bound keeps the cast within an int. For vmin 0.09, vmean 0.1, frequency 0.1 and
    // increment 0.2, lambda is 0.06 and d 0.02, so L = 3 and dz = 0.01. A ratio of 0.5 rounds to 0
    // and is refused, while 1 is raised to 2 below. One zero velocity makes lambda 0 and refuses
    // the sample.
    L = std::isfinite(ratio) && std::fabs(ratio) < 1e9 ? static_cast<int>(std::nearbyint(ratio)) : 0;
    if (L <= 0) {
        const double factor = lambda != 0.0 ? std::nearbyint(d / lambda) : 0.0;
        // A factor beyond a whole number of 64 bits (a main frequency of 1e30) is said as it is.
        ShowErrorOK("the timeincrement must be decreased by a factor of " +
                    (std::fabs(factor) < 1e15 ? std::to_string(static_cast<long long>(factor)) : ShortNumberText(factor)));
        return false;
    }
    if (L < 2) L = 2;
    dz = timeIncrement * vmean * 0.5;
    return true;
}

void MigrateFD(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    const int N = std::max(NumberOfTraces, 0), n = SamplesPerTrace;
    if (N < 3) return void(RefuseStep("at least 3 traces needed - processing step " + Label + " not possible", Error));
    const double frequency = Cells.P4 / TimeUnitVelocityFactor();

    // The raster the runner named: the one it wrote from the model or hyperbola list, or the
    // existing raster of the step.
    const std::string rasterName = Cells.P1 == 2 || Cells.P1 == 3
                                       ? SecondDataFileName
                                       : VelocityRasterOfRun::readName(ProjectDirectory + "/ROHDATA/VELOC0001.DAT");
    AnnounceStepWorkFileReading(rasterName);
    VelocityRaster raster;
    const std::string keptSecond = SecondParameterFilePath;
    // The header read runs with the path derived from the input; the old path returns before the
    // result is tested, so a refusal leaves it intact too.
    SecondParameterFilePath = DataFilePairRule(input);
    const bool rasterRead = ReadVelocityRasterHeader(rasterName, Label, raster);
    SecondParameterFilePath = keptSecond;
    if (!rasterRead) {
        Error = true;
        return;
    }
    // Both arrays are indexed with the profile's N and n, so any other raster size would misplace
    // or overrun the rows.
    if (raster.Samples != n || raster.TraceCount != N)
        return void(RefuseStep("number of points in x- and time-direction for data and velocity file not identical", Error));

    const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(N) * static_cast<std::uint64_t>(n) * sizeof(float);
    if (!ConfirmMemoryNeed(bytes)) {
        Error = true;
        return;
    }
    std::vector<float> dataValues, velocityValues;
    try {
        dataValues.assign(static_cast<std::size_t>(N) * static_cast<std::size_t>(n), 0.0f);
        velocityValues.assign(dataValues.size(), 0.0f);
    } catch (const std::bad_alloc&) {
        return void(RefuseStep("not enough RAM", Error));
    }
    Rows data{N, n, dataValues.data()}, velocity{N, n, velocityValues.data()};
    if (!readRaster(raster, velocity))
        return void(RefuseStep(InputOpenFailureText(rasterName), Error));

    // Increments in the base units for the run (the header keeps its own).
    const double dx = TraceIncrement / DistanceUnitsPerBaseUnit();
    const double dt = TimeIncrement / TimeUnitsPerBaseUnit();
    const double alpha = dt / (8.0 * dx * dx);

    // Every time step is checked before anything is computed or written.
    std::vector<int> stepLength(static_cast<std::size_t>(n) + 1, 2);
    std::vector<double> depthStep(stepLength.size(), 0.0);
    // ContinueFDProfile reads entries 1 to n - 1 only, so the last sample needs no check and index
    // 0 stays unused.
    for (int s = 1; s < n; ++s)
        if (!CheckFDStability(velocity.row(s), N, frequency, dt, stepLength[static_cast<std::size_t>(s)],
                              depthStep[static_cast<std::size_t>(s)])) {
            Error = true;
            return;
        }

    RecordFile in;
    if (!OpenStepInput(in, input, N, Error)) return;
    readRows(in, data);
    // The edge traces take their neighbours' samples before the run too, so the input's outer
    // traces do not influence the result.
    for (int s = 1; s <= n; ++s) {
        float* row = data.row(s);
        row[0] = row[1];
        row[N - 1] = row[N - 2];
    }

    // Wider profiles take longer per sample and report more often. Cancel is noticed only at these
    // samples, since the callback returns true early for the others.
    const int interval = N > 10000 ? 5 : N > 1000 ? 12 : 50;
    CancelRequested = false;
    ProgressAddLine("processing step no: 0 of " + std::to_string(n) + " steps");
    StatusLineIndex += 1;
    bool failed = !ContinueFDProfile(data.Values, velocity.Values, N, n, alpha, stepLength.data(), depthStep.data(),
                                     Cells.TypeCode, [&](int it) {
                                         if (it % interval != 0) return true;
                                         ProgressReplaceLine(StatusLineIndex, "processing step no: " +
                                                                                  std::to_string(it) + " of " +
                                                                                  std::to_string(n) + " steps");
                                         ProgressStepIt();
                                         PumpEvents();
                                         return !CancelRequested;
                                     });

    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    // The test of failed comes first so that no output is created after a cancelled run.
    if (failed || !CreateStepOutput(out, N, Error)) {
        in.close();
        Error = true;
        return;
    }
    const auto record = std::make_unique<TraceImage>();
    std::vector<float> trace(static_cast<std::size_t>(n) + 2, 0.0f);
    in.seek(0);
    for (int j = 1; j <= N && !failed; ++j) {
        // The record is read again for its header; its samples are then replaced by the migrated
        // column.
        ReadTraceRecord(in, trace.data(), n);
        for (int s = 1; s <= n; ++s) trace[static_cast<std::size_t>(s)] = data.row(s)[j - 1];
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        WriteTraceRecord(out.file, trace.data(), *record, n, "", 0, failed);
    }
    FinishStepOutput(in, out, failed, N, Label, Cells, Error);
}
