#include "filters2d/KirchhoffMigration.h"

#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/CacheLines.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "filters2d/KirchhoffKernel.h"
#include "filters2d/VelocityModels2D.h"
#include "filters2d/VelocityRaster.h"
#include "headers/FileHeaderCoordinates.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ClippedSamples.h"
#include "processing/ProcessingSequences.h"
#include "processing/ShortWindowNotices.h"
#include "processing/filters/BandpassFilters.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <span>

namespace {

constexpr int TopographyCapacity = 65000;
// Tables of a regular geometry are kept while they take at most this much memory; wider
// windows fill one table per trace pair.
constexpr std::uint64_t OffsetTableLimit = std::uint64_t(256) << 20;

// The traces of the summation window: trace t in slot t mod size, each read once in file
// order, its samples at [1..n] after a zero at [0] (differentiated for the migration, each
// trace on its own, on `threads` threads), with its header and its elevation. Reading and
// differentiating are apart, so that the traces of the next batch are read while the present
// one is migrated.
class WindowTraces {
public:
    WindowTraces(RecordFile& in, int traces, int samples, int size, bool differentiate, int threads)
        : in_(in), traces_(traces), samples_(samples), size_(std::max(size, 1)),
          stride_(static_cast<std::size_t>(samples) + 1), data_(static_cast<std::size_t>(size_) * stride_, 0.0f),
          headers_(static_cast<std::size_t>(size_)), elevations_(static_cast<std::size_t>(size_), 0.0),
          differentiate_(differentiate), spectra_(differentiate ? std::max(threads, 1) : 0)
    {
        for (auto& s : spectra_) s = std::make_unique<FilterArray>();
        if (differentiate_) NextPowerOfTwo(samples_, length_);
    }
    // Reads the traces up to t (at most the last) as they are; elevationOf gives each its
    // elevation.
    template <typename Elevation> void readUpTo(int t, Elevation&& elevationOf)
    {
        while (loaded_ < std::min(t, traces_)) {
            const int k = ++loaded_;
            float* into = data_.data() + slot(k) * stride_;
            ReadTraceRecord(in_, into, samples_);
            into[0] = 0.0f;
            headers_[slot(k)] = CurrentTraceHeader;
            elevations_[slot(k)] = elevationOf(k, headers_[slot(k)]);
        }
    }
    // The traces read since the last call made ready: the first derivative in the frequency
    // domain over the next power of two of the samples.
    void prepareRead()
    {
        const int from = prepared_ + 1;
        prepared_ = loaded_;
        if (differentiate_)
            ParallelFor(loaded_ - from + 1, static_cast<int>(spectra_.size()), [&](int item, int worker) {
                DifferentiateTraceSamples(data_.data() + slot(from + item) * stride_, samples_, length_,
                                          *spectra_[static_cast<std::size_t>(worker)]);
            });
    }
    const float* samples(int t) const { return data_.data() + slot(t) * stride_; }
    const TraceHeader& header(int t) const { return headers_[slot(t)]; }
    double elevation(int t) const { return elevations_[slot(t)]; }

private:
    std::size_t slot(int t) const { return static_cast<std::size_t>(t % size_); }

    RecordFile& in_;
    int traces_, samples_, size_;
    std::size_t stride_;
    std::vector<float> data_;
    std::vector<TraceHeader> headers_;
    std::vector<double> elevations_;
    bool differentiate_;
    std::vector<std::unique_ptr<FilterArray>> spectra_; // one per thread
    int length_ = 2;
    int loaded_ = 0, prepared_ = 0;
};

// Round((time - StartTime) / TimeIncrement) within 1..samples: the first and last migrated
// sample of p6 and p7.
int windowSample(double time, int samples, bool isLast)
{
    const double s = std::nearbyint((time - StartTime) / TimeIncrement);
    if (std::isnan(s)) return isLast ? 0 : 1;
    if (isLast) return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(samples)));
    return static_cast<int>(std::clamp(s, 1.0, samples + 1.0));
}

} // namespace

void DifferentiateTraceSamples(float* Samples, int Count, int Length, FilterArray& Work)
{
    std::copy(Samples + 1, Samples + 1 + Count, Work.begin() + 1);
    std::fill(Work.begin() + 1 + Count, Work.begin() + 1 + Length, 0.0f);
    SpectralIntegrateDifferentiate(Work, Length, 2, 0);
    std::copy(Work.begin() + 1, Work.begin() + 1 + Count, Samples + 1);
}

KirchhoffVelocityFunction::KirchhoffVelocityFunction(int source, int samples, const VelocityRaster& raster)
    : source_(source), samples_(samples), factor_(VelocityDistanceFactor()),
      raster_(std::make_unique<RasterVelocityTrace>(raster)), values_(static_cast<std::size_t>(samples) + 2, 0.0f),
      models_(std::make_unique<BracketingModels>())
{
}

KirchhoffVelocityFunction::~KirchhoffVelocityFunction() = default;

const float* KirchhoffVelocityFunction::at(double x)
{
    const std::span<float> out(values_);
    const auto time = [](int i) { return StartTime + (i - 1) * static_cast<double>(TimeIncrement); };
    if (source_ == 0) {
        SelectBracketingModels(VelocityModelList, VelocityModelCount, *models_, x, false);
        ComputeSampleVelocities2D(*models_, models_->ScratchVelocities[1], 1, samples_, StartTime, TimeIncrement, true,
                                  true, out, 0);
    } else if (source_ == 1) {
        for (int i = 1; i <= samples_; ++i)
            values_[static_cast<std::size_t>(i)] =
                VelocityFromHyperbolaList(x, time(i), TimeIncrement, TraceIncrement, "ALLE");
    } else {
        raster_->read(x, source_ == 3);
        for (int i = 1; i <= samples_; ++i) values_[static_cast<std::size_t>(i)] = raster_->at(time(i));
    }
    for (int i = 1; i <= samples_; ++i) values_[static_cast<std::size_t>(i)] *= factor_;
    return values_.data();
}

bool ReadTopographyFile(const std::string& FileName, bool NegateElevations, MigrationTopography& Topography,
                        bool WarnAtCapacity)
{
    Topography = MigrationTopography{};
    std::ifstream in(ResolveExistingPath(FileName), std::ios::binary);
    if (FileName.empty() || !in) {
        ShowErrorOK("error during opening topography file " + FileName);
        return false;
    }
    std::string line;
    while (Topography.Z.size() < static_cast<std::size_t>(TopographyCapacity) && ReadTextLine(in, line)) {
        double values[3] = {0.0, 0.0, 0.0};
        int pos = 1;
        int read = 0;
        for (double& value : values) {
            std::string word;
            ReadNextWord(line, pos, word);
            if (word.empty()) break;
            if (!TryTextToFloat(word, '.', value) || !std::isfinite(value)) {
                Topography = MigrationTopography{};
                ShowErrorOK("error during reading topography file " + FileName);
                return false;
            }
            ++read;
        }
        if (read < 3) break; // a short line ends the points
        Topography.X.push_back(static_cast<float>(values[0]));
        Topography.Y.push_back(static_cast<float>(values[1]));
        Topography.Z.push_back(static_cast<float>(NegateElevations ? -values[2] : values[2]));
    }
    if (WarnAtCapacity && Topography.Z.size() == static_cast<std::size_t>(TopographyCapacity))
        ShowMessageDialog(MessageKind::Warning,
                          "max. number " + std::to_string(TopographyCapacity) + " of topographic values reached", mbOK);
    return true;
}

void NearestTopographyPoints(const MigrationTopography& Topography, double X, double Y, bool SquareWeights,
                             int Point[4], double Nearest[4])
{
    // No distance is too far: a point 1e20 away (an offset p4 of 1e20) is still the nearest of
    // its quadrant, so the elevation never falls back to 0 for want of points.
    for (int q = 0; q < 4; ++q) {
        Nearest[q] = std::numeric_limits<double>::infinity();
        Point[q] = -1;
    }
    for (std::size_t p = 0; p < Topography.Z.size(); ++p) {
        const double dx = Topography.X[p] - X, dy = Topography.Y[p] - Y;
        const double d = SquareWeights ? dx * dx + dy * dy : std::sqrt(dx * dx + dy * dy);
        const int q = dx >= 0.0 ? (dy >= 0.0 ? 0 : 1) : (dy < 0.0 ? 2 : 3);
        if (d < Nearest[q]) {
            Nearest[q] = d;
            Point[q] = static_cast<int>(p);
        }
    }
}

double InterpolateTopography(const MigrationTopography& Topography, double X, double Y, bool SquareWeights)
{
    double nearest[4];
    int point[4];
    NearestTopographyPoints(Topography, X, Y, SquareWeights, point, nearest);
    // Blended as differences from the first point's elevation, so that equal elevations give
    // exactly that elevation (a flat surface stays flat to the last bit).
    double reference = 0.0, sum = 0.0, weights = 0.0;
    bool first = true;
    for (int q = 0; q < 4; ++q) {
        if (point[q] < 0) continue;
        const double z = Topography.Z[static_cast<std::size_t>(point[q])];
        if (nearest[q] == 0.0) return z;
        if (first) reference = z;
        first = false;
        sum += (z - reference) / nearest[q];
        weights += 1.0 / nearest[q];
    }
    return weights > 0.0 ? reference + sum / weights : 0.0;
}

void MigrateKirchhoff(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    const bool diffraction = Label == "diffraction stack" || Label == "diffraction 2D-veloc";
    const bool varying = Label == "Kirchhoff 2D-veloc" || Label == "diffraction 2D-veloc";
    const bool topography = Label == "topography migration";
    const int samples = SamplesPerTrace;
    const int traces = std::max(NumberOfTraces, 0);

    VelocityRaster raster;
    if (varying && !VelocitySourceReady(Cells.P1, Label, raster)) {
        Error = true;
        return;
    }
    const double v = static_cast<double>(Cells.P5) * VelocityDistanceFactor();
    if (!varying && !(v > 0.0)) {
        RefuseStep("velocity smaller/equal 0", Error);
        return;
    }
    MigrationTopography points;
    const bool headerElevations = Cells.P3 == 2 || Cells.P3 == 3;
    if (topography && !headerElevations && !ReadTopographyFile(TopographyFileName, Cells.P3 == 1, points)) {
        Error = true;
        return;
    }

    const int halfWidth = std::min(std::max(RoundStepValue(Cells.P4), 2) / 2, std::max(traces - 1, 0));
    const int first = windowSample(Cells.P6, samples, false);
    const int last = windowSample(Cells.P7, samples, true);
    if (first > last)
        AddStepEndMessage(EmptyTimeWindowNotice(Label, "p6", Cells.P6, "p7", Cells.P7, StartTime + TimeIncrement));
    KirchhoffAxis axis;
    axis.Samples = samples;
    axis.StartTime = StartTime;
    axis.TimeIncrement = TimeIncrement;
    axis.Diffraction = diffraction;
    axis.AngleLimit = !varying && CurrentStepParameters.x1 == 1;
    axis.MaxAngle = Cells.P1 * std::numbers::pi / 180.0;
    // Output traces are migrated in batches, each trace of a batch on its own (on any thread, the
    // same sums in the same order as on one); while the threads migrate a batch, the calling
    // thread writes the one before and reads the input traces of the one after into the window
    // (which holds the traces of two batches and the half widths around them), and polls Cancel.
    const int threads = WorkerThreadCount();
    const int batch = BatchOfTraces(traces, samples, threads);
    // A velocity function fills the tables per output trace, so each thread has its own copy.
    // Tables by offset and by trace pair hold the same contributions.
    const int tableCopies = varying ? threads : 1;
    const bool regular = !TraceHeaderDistances && !topography;
    const bool tablesByOffset =
        regular && OffsetTables::BytesNeeded(samples, halfWidth) * tableCopies <= OffsetTableLimit;
    const int windowSize = 2 * halfWidth + 2 * batch;
    const std::uint64_t bytes = static_cast<std::uint64_t>(windowSize) * (static_cast<std::uint64_t>(samples) + 1) * 4 +
                                (tablesByOffset ? OffsetTables::BytesNeeded(samples, halfWidth) * tableCopies : 0);
    // An output the disk cannot hold is refused before the memory is asked for.
    if (StepLacksDiskSpace(StepResultDataFilePath, static_cast<std::int64_t>(TraceRecordSize()) * traces) ||
        !ConfirmMemoryNeed(bytes)) {
        Error = true;
        return;
    }

    RecordFile in, own;
    if (!OpenStepInput(in, input, traces, Error) || !OpenStepInput(own, input, traces, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return;
    // The input is read and the output written front to back beside the threads' migrating; the
    // output goes on to the disk as it is written, so that less is left for its flush at the end.
    in.setBackgroundTransfer(true);
    own.setBackgroundTransfer(true);
    out.file.setBackgroundTransfer(true);

    const int p3 = Cells.P3, extra2 = CurrentStepParameters.x2;
    const bool squareWeights = Cells.P2 == 1;
    const auto elevationOf = [&](int t, const TraceHeader& h) -> double {
        if (!topography) return 0.0;
        if (p3 == 2) return h.ReceiverZ;
        if (p3 == 3) return -h.ReceiverZ;
        double X = h.ReceiverX, Y = h.ReceiverY, distance = 0.0;
        if (extra2 != 1) TraceCoordinatesFromFileHeader(t, 1, X, Y, distance, ProfileDirection, ProfileConstantAxis, false);
        return InterpolateTopography(points, X, Y, squareWeights);
    };
    bool failed = false;
    try {
        WindowTraces window(in, traces, samples, windowSize, !diffraction, threads);
        std::vector<std::unique_ptr<OffsetTables>> tables(static_cast<std::size_t>(tableCopies));
        if (tablesByOffset)
            for (auto& t : tables) {
                t = std::make_unique<OffsetTables>(axis, first, last, halfWidth, TraceIncrement);
                if (!varying) t->fill(nullptr, v, halfWidth);
            }
        std::vector<ContributionTable> pairs(static_cast<std::size_t>(threads));
        std::unique_ptr<KirchhoffVelocityFunction> velocity;
        if (varying) velocity = std::make_unique<KirchhoffVelocityFunction>(Cells.P1, samples, raster);
        // The batch's traces, each on cache lines of its own; the sums of two batches: one is
        // written while the next is computed.
        const std::size_t stride = CacheLineStride<float>(static_cast<std::size_t>(samples) + 2);
        CacheLineVector<float> sumsOf[2] = {CacheLineVector<float>(static_cast<std::size_t>(batch) * stride, 0.0f),
                                            CacheLineVector<float>(static_cast<std::size_t>(batch) * stride, 0.0f)};
        CacheLineVector<float> counts(sumsOf[0].size(), 0.0f);
        // The velocity functions of two batches: those of the next are made while one is migrated.
        std::vector<float> velocitiesOf[2];
        for (auto& v : velocitiesOf) v.assign(varying ? counts.size() : 0, 0.0f);
        // Each worker's counts of its last window of offsets (constant velocity).
        struct WindowCounts {
            bool valid = false;
            int lo = 0, hi = 0;
            std::vector<float> values;
        };
        std::vector<WindowCounts> windowCounts(static_cast<std::size_t>(threads));
        for (WindowCounts& c : windowCounts) c.values.assign(stride, 0.0f);
        std::vector<float> raw(stride, 0.0f);
        const auto record = std::make_unique<TraceImage>();
        // The output traces that come out as their input traces.
        int unchanged = 0;
        const auto position = [&](int t) {
            return TraceHeaderDistances ? window.header(t).Distance
                                        : (t - 1) * static_cast<double>(TraceIncrement) + ProfileStartPosition;
        };
        // Output trace k into sum and count (slot b of the batch, worker w).
        const auto migrate = [&](int k, std::size_t b, int w, float* sums, const float* velocities) {
            float* sum = sums + b * stride;
            float* count = counts.data() + b * stride;
            std::fill(sum, sum + stride, 0.0f);
            std::fill(count, count + stride, 0.0f);
            if (first > last) return;
            int lo = std::max(1, k - halfWidth), hi = std::min(traces, k + halfWidth);
            if (Cells.TypeCode == 1) {
                // Only the traces of the output trace's ensemble (a run of equal numbers).
                const int ensemble = window.header(k).EnsembleNo;
                int a = k, b2 = k;
                while (a > lo && window.header(a - 1).EnsembleNo == ensemble) --a;
                while (b2 < hi && window.header(b2 + 1).EnsembleNo == ensemble) ++b2;
                lo = a;
                hi = b2;
            }
            const double xk = position(k);
            const float* vk = varying ? velocities + b * stride : nullptr;
            if (tablesByOffset && !varying) {
                const OffsetTables& t = *tables[0];
                for (int j = lo; j <= hi; ++j) t.add(window.samples(j), j - k, sum);
                // The counts depend on the window's offsets alone: the same for most traces.
                WindowCounts& c = windowCounts[static_cast<std::size_t>(w)];
                if (!c.valid || c.lo != lo - k || c.hi != hi - k) {
                    std::fill(c.values.begin(), c.values.end(), 0.0f);
                    t.count(lo - k, hi - k, c.values.data());
                    c.valid = true, c.lo = lo - k, c.hi = hi - k;
                }
                NormaliseMigratedTrace(sum, c.values.data(), first, last, diffraction);
                return;
            }
            if (tablesByOffset) {
                OffsetTables& t = *tables[static_cast<std::size_t>(w)];
                t.fill(vk, 0.0, std::max(k - lo, hi - k));
                for (int j = lo; j <= hi; ++j) t.add(window.samples(j), j - k, sum, count);
            } else {
                ContributionTable& pair = pairs[static_cast<std::size_t>(w)];
                for (int j = lo; j <= hi; ++j) {
                    const double x = TraceHeaderDistances ? position(j) - xk : (j - k) * static_cast<double>(TraceIncrement);
                    const double dE = window.elevation(k) - window.elevation(j);
                    FillContributionTable(axis, first, last, x, dE, vk, v, pair);
                    SumContributions(window.samples(j), pair, first, last, sum, count);
                }
            }
            NormaliseMigratedTrace(sum, count, first, last, diffraction);
        };
        TraceBatches frame;
        frame.Count = traces;
        frame.Batch = batch;
        frame.Threads = threads;
        frame.UntilCancel = true;
        // The frame's trace i is trace k = i + 1. The input traces a batch sums and its velocity
        // functions (which read shared models: made here, one after another).
        frame.Read = [&](int item, int n, int side) {
            window.readUpTo(item + n + halfWidth, elevationOf);
            if (varying)
                for (int b = 0; b < n; ++b)
                    std::copy_n(velocity->at(position(item + 1 + b)), samples + 1,
                                velocitiesOf[side].data() + static_cast<std::size_t>(b) * stride);
        };
        frame.Ready = [&](int, int, int) { window.prepareRead(); };
        frame.Work = [&](int item, int, int b, int w, int side) {
            migrate(item + b + 1, static_cast<std::size_t>(b), w, sumsOf[side].data(), velocitiesOf[side].data());
        };
        frame.Write = [&](int item, int n, int side) {
            for (int b = 0; b < n && !failed; ++b) {
                const int k = item + 1 + b;
                float* sum = sumsOf[side].data() + static_cast<std::size_t>(b) * stride;
                ReadTraceRecord(own, raw.data(), samples);
                for (int i = 1; i <= samples; ++i)
                    if (i < first || i > last) sum[i] = raw[static_cast<std::size_t>(i)];
                unchanged += SameRecordSamples(sum + 1, raw.data() + 1, samples);
                static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
                WriteTraceRecord(out.file, sum, *record, samples, "", 0, failed);
                ShowStepProgress(k, traces);
                if (CancelRequested) failed = true;
            }
            return !failed;
        };
        CancelRequested = false;
        if (!RunTraceBatches(frame)) failed = true;
        // An empty time window has said so already.
        if (!failed && first <= last && traces > 0 && unchanged == traces)
            AddStepEndMessage(UnchangedTracesNotice(Label));
    } catch (const std::bad_alloc&) {
        ShowErrorOK("not enough RAM");
        failed = true;
    }
    own.close();
    FinishStepOutput(in, out, failed, traces, Label, Cells, Error);
}
