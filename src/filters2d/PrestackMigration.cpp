/*
 * Migrates a prestack or constant-offset profile into a depth or time section by summing input
 * samples along shot-plus-receiver traveltimes. The input is read first, because its trace headers
 * decide the geometry, the geometry decides the output grid, and the traveltimes are made on that
 * grid: straight rays per output trace, or curved-ray tables built once from a velocity grid.
 * Output traces are computed in batches on several threads and written in order by the calling
 * thread. The header variables are global state that helper services overwrite, so the input's
 * layout is copied beforehand and the output grid is set again after such calls.
 */
#include "filters2d/PrestackMigration.h"

#include "base/ByteOrder.h"
#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/PrivateWorkPair.h"
#include "base/ProcessingHistory.h"
#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TextNumbers.h"
#include "base/TraceStore.h"
#include "base/WorkerThreads.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/PrestackTravelTimes.h"
#include "display/VelocityModels.h"
#include "filters2d/VelocityModels2D.h"
#include "filters2d/VelocityRaster.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/TextQuery.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/Spectra.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <numbers>

namespace {

// The 1-based cell of a position `cells` cell widths after the first cell's start, cut toward
// zero; a position beyond the int range (a height or coordinate of a damaged file) gives the
// nearest int.
int cellOf(double cells)
{
    return ClippedSampleNumber(cells, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                               SampleRounding::TowardZero);
}

// Header topography takes one point per input trace up to this many; later traces add none.
constexpr int TopographyCapacity = 65000;
// Compared before the trace count is cast to int, so that N and products such as 2 * N + 1 stay
// within the int range.
constexpr double MaxOutputTraces = 1e7;

// The input's layout as it was before the step changed the header variables.
struct InputLayout {
    int Traces = 0, Samples = 0;
    double Start = 0.0, Increment = 0.0, TraceIncrement = 0.0, ProfileStart = 0.0;
    float TimeRange = 0.0f;
};

// Shot and receiver positions of the input traces (index m - 1) and the flags that say how
// they lie.
struct PrestackGeometry {
    std::vector<double> ShotCoordinate, ReceiverCoordinate; // x, or y / z along a line
    // Kept beside the line coordinates because the output grid spans x even where the sources are
    // placed by y or z.
    std::vector<double> ShotX, ReceiverX;
    std::vector<int> Ensemble;
    // The extremes start inverted so that the first trace sets both ends. Without traces they keep
    // these values, and the step refuses such input before using them.
    double MinShot = 1e300, MaxShot = -1e300, MinReceiver = 1e300, MaxReceiver = -1e300;
    double XMin = 1e300, XMax = -1e300;
    bool ShotsOnLine = false, ReceiversOnLine = false;
    MigrationTopography HeaderPoints; // topography modes 3 and 4
};

// The traces of the input: held in memory when they fit, else read again for every output
// trace. Samples at [1..n] after a 0 at [0], differentiated for the "Kirchhoff" option.
class PrestackInput {
public:
    // Holds only a reference to the opened file, which therefore has to outlive this object and
    // must not be repositioned by other code between rewind and the last trace of a pass.
    PrestackInput(RecordFile& in, int traces, int samples, bool differentiate)
        : in_(in), traces_(traces), samples_(samples), stride_(static_cast<std::size_t>(samples) + 1),
          differentiate_(differentiate), buffer_(stride_, 0.0f)
    {
        NextPowerOfTwo(samples, length_);
        if (differentiate_) spectrum_ = std::make_unique<FilterArray>();
    }
    // Reads every trace once: the headers are kept, the samples when they may be held. Every
    // 50 traces the status line shows the traces read and the window's events run (reading and
    // differentiating a large input takes seconds); false after a Cancel.
    bool load(std::vector<TraceHeader>& headers, bool hold)
    {
        // Can be called a second time after a failed allocation: it starts again at record 0 and
        // overwrites the headers.
        headers.resize(static_cast<std::size_t>(traces_));
        if (hold) memory_.assign(static_cast<std::size_t>(traces_) * stride_, 0.0f);
        in_.seek(0);
        for (int m = 1; m <= traces_; ++m) {
            float* into = hold ? memory_.data() + static_cast<std::size_t>(m - 1) * stride_ : buffer_.data();
            read(into);
            // ReadTraceRecord leaves the header of the record just read in the global
            // CurrentTraceHeader, so it has to be copied before the next read.
            headers[static_cast<std::size_t>(m - 1)] = CurrentTraceHeader;
            if (m % StepProgressInterval == 0 || m == traces_) {
                ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(m) + " of " +
                                                         std::to_string(traces_) + " traces");
                PumpEvents();
                if (CancelRequested) return false;
            }
        }
        return true;
    }
    bool held() const { return !memory_.empty(); }
    // Before the traces of one output trace (re-reading from record 0).
    void rewind()
    {
        if (!held()) in_.seek(0);
    }
    // Trace m, in file order after rewind.
    const float* trace(int m)
    {
        // Held traces are only looked up, so several threads may ask for them at once. Otherwise m
        // is ignored and the next record goes into the one shared buffer: the pointer is good
        // until the next call, and the calls have to come in file order from a single thread.
        if (held()) return memory_.data() + static_cast<std::size_t>(m - 1) * stride_;
        read(buffer_.data());
        return buffer_.data();
    }

private:
    void read(float* into)
    {
        // The buffer is reused from trace to trace, so it is zeroed first. Sample 0 is set to zero
        // again after the read because the summation reads it for times outside the trace.
        std::fill(into, into + stride_, 0.0f);
        ReadTraceRecord(in_, into, samples_);
        into[0] = 0.0f;
        if (differentiate_) DifferentiateTraceSamples(into, samples_, length_, *spectrum_);
    }

    RecordFile& in_;
    int traces_, samples_;
    std::size_t stride_;
    bool differentiate_;
    std::vector<float> buffer_, memory_;
    std::unique_ptr<FilterArray> spectrum_;
    int length_ = 2;
};

// The geometry of the input from its trace headers: the variation flags, the line rule and
// the positions (constant-offset input made up from the file header). False after the message
// of the line rule.
bool ReadGeometry(const std::vector<TraceHeader>& headers, const InputLayout& in, int topographyMode,
                  PrestackGeometry& g, bool& Error)
{
    // Each trace is compared with the one before it. A line is assumed only if both x positions
    // stay fixed inside the ensembles, while changes of y and z count wherever they occur, also
    // from one ensemble to the next.
    bool xConstantInEnsembles = true, shotYVaries = false, receiverYVaries = false, shotZVaries = false,
         receiverZVaries = false;
    for (std::size_t m = 1; m < headers.size(); ++m) {
        const TraceHeader& a = headers[m - 1];
        const TraceHeader& b = headers[m];
        const double ax = a.ShotX, bx = b.ShotX, arx = a.ReceiverX, brx = b.ReceiverX;
        const int ae = a.EnsembleNo, be = b.EnsembleNo;
        if (ae == be && (ax != bx || arx != brx)) xConstantInEnsembles = false;
        if (double(a.ShotY) != double(b.ShotY)) shotYVaries = true;
        if (double(a.ReceiverY) != double(b.ReceiverY)) receiverYVaries = true;
        if (double(a.ShotZ) != double(b.ShotZ)) shotZVaries = true;
        if (double(a.ReceiverZ) != double(b.ReceiverZ)) receiverZVaries = true;
    }
    if (xConstantInEnsembles) {
        // One side varies along y and the other along z, for example shots with changing y and
        // receivers with changing z at constant y, so there is no common axis for the two lines.
        if ((shotYVaries && receiverZVaries && !receiverYVaries) || (shotZVaries && receiverYVaries && !receiverZVaries))
            return RefuseStep("the identification of the shot/receiver lines was not possible because both y- and "
                          "z-coordinates of the shots/receivers vary - please check",
                          Error);
        // When y and z both vary on the same side, y is taken as the line's axis and z is dropped,
        // so at most one of the two flags of a side stays set.
        if (shotYVaries) shotZVaries = false;
        if (receiverYVaries) receiverZVaries = false;
    } else {
        // With x changing inside an ensemble the sources are taken as spread along x, and changes
        // of y and z do not make a line.
        shotYVaries = receiverYVaries = shotZVaries = receiverZVaries = false;
    }

    const bool constantOffset = DataType == 0;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const TraceHeader& h = headers[i];
        double sx = h.ShotX, rx = h.ReceiverX;
        int ensemble = h.EnsembleNo;
        if (constantOffset) {
            rx = static_cast<double>(i) * in.TraceIncrement + in.ProfileStart - 0.5 * ShotReceiverDistance;
            sx = rx + 0.5 * ShotReceiverDistance;
            ensemble = 1;
        }
        g.ShotX.push_back(sx);
        g.ReceiverX.push_back(rx);
        g.Ensemble.push_back(ensemble);
        g.XMin = std::min({g.XMin, sx, rx});
        g.XMax = std::max({g.XMax, sx, rx});
        // The flags cleared above make these choices exclusive. Without a line the coordinate is
        // simply x, so the minimum and maximum of that side then hold x values.
        const double r = receiverZVaries ? double(h.ReceiverZ) : receiverYVaries ? double(h.ReceiverY) : rx;
        const double s = shotZVaries ? double(h.ShotZ) : shotYVaries ? double(h.ShotY) : sx;
        g.ReceiverCoordinate.push_back(r);
        g.ShotCoordinate.push_back(s);
        g.MinShot = std::min(g.MinShot, s);
        g.MaxShot = std::max(g.MaxShot, s);
        g.MinReceiver = std::min(g.MinReceiver, r);
        g.MaxReceiver = std::max(g.MaxReceiver, r);
        // Point i belongs to input trace i + 1, which lets TopographyAt pick a height by trace
        // number. Mode 4 reverses the sign: a stored z of 3 becomes a height of -3, while mode 3
        // keeps 3.
        if ((topographyMode == 3 || topographyMode == 4) && i < static_cast<std::size_t>(TopographyCapacity)) {
            const double z = h.ReceiverZ, y = h.ReceiverY;
            g.HeaderPoints.X.push_back(static_cast<float>(rx));
            g.HeaderPoints.Y.push_back(static_cast<float>(y));
            g.HeaderPoints.Z.push_back(static_cast<float>(topographyMode == 4 ? -z : z));
        }
    }
    g.ReceiversOnLine = receiverZVaries || receiverYVaries;
    g.ShotsOnLine = shotZVaries || shotYVaries;
    return true;
}

// Height and slope angle of the topography at output position x (output trace i).
struct TopographyAt {
    const MigrationTopography* Points = nullptr;
    bool ByTraceIndex = false; // header topography on the input's own trace grid
    bool Slope = false;        // extra2 = 1
    void at(double x, int i, float& height, float& slope) const
    {
        const MigrationTopography& p = *Points;
        const int count = static_cast<int>(p.Z.size());
        slope = 0.0f;
        // Output trace i lies on input trace i here, so no interpolation is needed. Traces beyond
        // the stored points fall through to the interpolation below.
        if (ByTraceIndex && i >= 1 && i <= count) {
            height = p.Z[static_cast<std::size_t>(i - 1)];
            if (Slope && count >= 2) {
                // The slope runs from the previous point to this one; trace 1 has no predecessor
                // and uses points 1 and 2. With a single point the slope stays 0.
                const int a = i < 2 ? i : i - 1, b = i < 2 ? i + 1 : i;
                slope = FullCircleAngle(p.Z[static_cast<std::size_t>(b - 1)] - p.Z[static_cast<std::size_t>(a - 1)],
                                        p.X[static_cast<std::size_t>(b - 1)] - p.X[static_cast<std::size_t>(a - 1)]);
            }
            return;
        }
        int nearest[4];
        double distance[4];
        NearestTopographyPoints(p, x, 0.0, false, nearest, distance);
        height = static_cast<float>(InterpolateTopography(p, x, 0.0, false));
        if (Slope) {
            // A negative index marks a neighbour that was not found, which counts as height 0 at
            // position 0. The slope is taken between the first and the last of the four
            // neighbours.
            const auto z = [&](int q) { return nearest[q] < 0 ? 0.0f : p.Z[static_cast<std::size_t>(nearest[q])]; };
            const auto xq = [&](int q) { return nearest[q] < 0 ? 0.0f : p.X[static_cast<std::size_t>(nearest[q])]; };
            slope = FullCircleAngle(z(0) - z(3), xq(0) - xq(3));
        }
    }
};

// The velocity of every output sample (T = 1) at one output position, in distance units per
// time unit.
class SampleVelocities {
public:
    SampleVelocities(int source, bool timeMigration, const VelocityRaster& raster, const InputLayout& in, int S,
                     double outStart, double outIncrement, double scale)
        : source_(source), time_(timeMigration), in_(in), S_(S), outStart_(outStart), outIncrement_(outIncrement),
          scale_(scale), values_(static_cast<std::size_t>(S) + 2, 0.0f), models_(std::make_unique<BracketingModels>())
    {
        if (source_ == 2 || source_ == 3) {
            // The raster trace is mapped onto the input's time axis.
            const double start = StartTime;
            const float increment = TimeIncrement;
            // By now the header variables describe the output grid, in a depth section even with
            // depths in place of times. They are given the input's values just while raster_ is
            // constructed, and are put back at once because later code relies on the output grid.
            StartTime = in.Start;
            TimeIncrement = static_cast<float>(in.Increment);
            raster_ = std::make_unique<RasterVelocityTrace>(raster);
            StartTime = start;
            TimeIncrement = increment;
        }
    }
    // Fills values_[1..S] for position x and scales them; [0] and [S + 1] stay 0. The pointer
    // refers to the object's own buffer, which the next call overwrites, so the caller copies the
    // values out for each trace. The model and raster state is reused as well, so the calls have
    // to stay on one thread.
    const float* at(double x)
    {
        const auto tau = [&](int j) { return in_.Start + (j - 1) * in_.Increment; };
        const auto z = [&](int j) { return outStart_ + (j - 1) * outIncrement_; };
        if (source_ == 0) {
            SelectBracketingModels(VelocityModelList, VelocityModelCount, *models_, x, false);
            ComputeSampleVelocities2D(*models_, models_->ScratchVelocities[1], 1, S_, outStart_, outIncrement_, time_,
                                      false, std::span<float>(values_), 1);
        } else if (source_ == 1) {
            // The hyperbola list is looked up by input time for a depth section too, whereas the
            // raster below is looked up by time or by depth according to the kind of section.
            for (int j = 1; j <= S_; ++j)
                values_[static_cast<std::size_t>(j)] =
                    VelocityFromHyperbolaList(x, tau(j), in_.Increment, in_.TraceIncrement, "ALLE");
        } else {
            raster_->read(x, source_ == 3);
            for (int j = 1; j <= S_; ++j) values_[static_cast<std::size_t>(j)] = raster_->at(time_ ? tau(j) : z(j));
        }
        // The values were filled afresh above, so the factor is applied once per call. The
        // constant velocity gets the same factor in PrestackMigration.
        for (int j = 1; j <= S_; ++j) values_[static_cast<std::size_t>(j)] *= static_cast<float>(scale_);
        return values_.data();
    }

private:
    int source_;
    bool time_;
    InputLayout in_;
    int S_;
    double outStart_, outIncrement_, scale_;
    std::vector<float> values_;
    std::unique_ptr<BracketingModels> models_;
    std::unique_ptr<RasterVelocityTrace> raster_;
};

// Moves every trace of the velocity grid `grid` down by its surface row (rows above take the
// velocity at the surface), through a work file of this call alone, <project>/DUMMYDAT-<eight
// random letters and digits>.DAT, made new and removed at the end.
bool ShiftVelocityFileForTopography(const std::string& grid, const std::vector<int>& surfaceRows)
{
    const std::string work = UniqueWorkName(ProjectDirectory + "/DUMMYDAT-", ".DAT");
    // Declared before the two files and so destroyed after them on each return path, which lets
    // the removal come last.
    const ScopedFileRemoval removeWork(work);
    ParameterFilePath = DataFilePairRule(grid);
    // Loads the grid's layout into the global header variables, from which the sample and trace
    // counts below are taken. The caller has to set its own layout again afterwards, also after a
    // failure.
    ReadParameterFile(1, 1, 0);
    if (ParameterReadFailed) return false;
    const int S = SamplesPerTrace, traces = NumberOfTraces;
    RecordFile in, out;
    if (!in.openRead(grid, static_cast<std::size_t>(TraceRecordSize())) ||
        !out.createNew(work, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorOK("error during writing data " + work);
        return false;
    }
    std::vector<float> old(static_cast<std::size_t>(S) + 2, 0.0f), moved(old.size(), 0.0f);
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    for (int i = 1; i <= traces && !failed; ++i) {
        ReadTraceRecord(in, old.data(), S);
        // A surface row of 4 gives a shift of 3: rows 1 to 4 take old[1], row 5 takes old[2], and
        // the lowest three old rows drop out. Columns beyond the list are not moved, and the clamp
        // leaves at least one row of old values in use.
        const int shift = std::clamp(i < static_cast<int>(surfaceRows.size()) ? surfaceRows[static_cast<std::size_t>(i)] - 1 : 0,
                                     0, std::max(S - 1, 0));
        for (int j = 1; j <= S; ++j) moved[static_cast<std::size_t>(j)] = j > shift ? old[static_cast<std::size_t>(j - shift)] : old[1];
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        WriteTraceRecord(out, moved.data(), *record, S, "", 0, failed);
    }
    // The grid is closed before it is replaced, and it is replaced only after the work file was
    // written completely, so a failed write leaves the old grid in place.
    in.close();
    if (!CloseWrittenFile(out, failed) || failed) return false;
    return ReplaceDataFileFromWorkFile(work, grid);
}

// Round((value - base) / dx) + 1 as an index 1..count, or 0 outside.
int gridIndex(double value, double base, double dx, int count)
{
    // The range is tested before the cast to int, so a distant or undefined position gives 0
    // instead of an invalid conversion. With base 10 and dx 0.5 the value 11.2 gives round(2.4) +
    // 1 = 3.
    const double k = std::nearbyint((value - base) / dx) + 1.0;
    return k >= 1.0 && k <= count ? static_cast<int>(k) : 0;
}

} // namespace

// Runs in a fixed order: check the parameters, read the input, find the geometry, set the output
// grid, prepare velocities and traveltimes, then migrate and write. T = 0 uses straight rays with
// one velocity and T = 1 straight rays with a velocity per output sample, while T = 2 and 3 trace
// curved rays through a velocity grid. The refusals made here come before the output is created.
void PrestackMigration(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    StepParameters& step = CurrentStepParameters;
    int T = Cells.TypeCode;
    const int p1 = Cells.P1, p2 = Cells.P2, p3 = Cells.P3;
    const double p4 = Cells.P4, p6 = Cells.P6, p7 = Cells.P7;
    const int extra1 = step.x1, extra2 = step.x2;
    // Becomes 0 further down when shots and receivers both lie on lines, and is written back to
    // the step at the end.
    int topographyMode = step.x4;
    // Three independent switches held in the bits of extra1: obliquity weights with differentiated
    // input, smoothing, and semblance weighting.
    const bool kirchhoff = GetWordBit(static_cast<std::uint16_t>(extra1), 0) == 1;
    const bool smooth = GetWordBit(static_cast<std::uint16_t>(extra1), 1) == 1;
    const bool semblance = GetWordBit(static_cast<std::uint16_t>(extra1), 2) == 1;
    const std::string input = SlotFileName[1];
    // The threads of the ray tracing and of the summation, counted once for the whole step.
    const int stepThreads = WorkerThreadCount();

    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    if (T < 0 || T > 3) {
        RefuseStep("traveltime calculation " + std::to_string(T) + " unknown - processing step " + Label + " not possible",
               Error);
        return;
    }
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    // The copy has to be taken here: for a depth section StartTime, TimeIncrement and TimeRange
    // are soon overwritten with depths, while the summation still needs the time axis of the
    // input.
    const InputLayout in{std::max(NumberOfTraces, 0), SamplesPerTrace,        StartTime,
                         TimeIncrement,               TraceIncrement,         ProfileStartPosition,
                         TimeRange};
    const std::string inputHeader = DataFilePairRule(input);

    // Smoothing length and stretch.
    int smoothing = 0;
    double stretch = 1.0;
    if (smooth || semblance) {
        // Semblance without smoothing also runs the estimate and updates NominalFrequency, but
        // leaves the smoothing length at 0. With smoothing, a period of 10 gives 15 further rows.
        float frequency = NominalFrequency, maxAbs = 0.0f, meanAbs = 0.0f;
        int period = 0;
        EstimateNominalFrequency(input, frequency, maxAbs, period, meanAbs);
        NominalFrequency = frequency;
        smoothing = smooth ? static_cast<int>(std::nearbyint(1.5 * period)) : 0;
    }

    VelocityRaster raster;
    // Tested this early for T = 1 only; the curved-ray codes check a raster source when they make
    // the velocity grid.
    if (T == 1 && !VelocitySourceReady(p1, Label, raster)) {
        Error = true;
        return;
    }
    if (T == 1 && (p1 == 2 || p1 == 3)) {
        if (raster.Samples < in.Samples)
            return void(RefuseStep("number of y-datapoints of rasterfile must be >= number of samples of the profile to be "
                               "timeconverted - please use 2D-filter expand in y-dir. for the velocity rasterfile",
                               Error));
        if (p1 == 3 && raster.StartTime != 0.0)
            ShowMessageDialog(MessageKind::Warning,
                              "calculation of vrms velocities from velocity file may lead to errors because zmin <> 0",
                              mbOK);
        if (!(raster.TimeDimension == TimeDimension) && !raster.InDepth())
            return void(RefuseStep("timedimension of the velocity rasterfile wrong - must be equal to the timedimension of "
                               "the original profile or equal meter",
                               Error));
    }

    const double s = VelocityDistanceFactor();
    const double vc = s * Cells.P5;
    // With the other codes vc serves only to estimate the stretch of a depth section, so a
    // velocity of zero is accepted there and leaves the stretch at 1.
    if (T == 0 && !(vc > 0.0)) return void(RefuseStep("velocity <= 0", Error));
    const bool depthMigration = p2 == 0;
    // p4 is also the depth of the ray-tracing grid, so T = 2 and 3 need it even for a time
    // section.
    if ((depthMigration || T >= 2) && !(p4 > 0.0))
        return void(RefuseStep("depth of the migrated section must be greater than 0 - processing step " + Label +
                               " not possible",
                           Error));
    if (depthMigration) {
        if (vc > 0.0) {
            // A two-way time range of 100 at velocity 0.1 reaches a depth of 5. If p4 is 10, one
            // output row covers as much depth as two input samples: a smoothing of 15 becomes
            // round(7.5) = 8 rows, and the stretch of 2 lets successive rows take every second
            // sample.
            const double reached = in.TimeRange * 0.5 * vc;
            if (reached > 0.0 && p4 > 0.0) {
                smoothing = static_cast<int>(std::nearbyint(smoothing * reached / p4));
                stretch = p4 / reached;
            }
            smoothing = std::max(smoothing, 0);
        }
        // From here on the header variables count depth: 501 samples and p4 = 10 give a step of
        // 0.02, with the last row at p4. A single sample has no step, so the increment is left as
        // it was.
        if (in.Samples >= 2) TimeIncrement = static_cast<float>(p4 / (in.Samples - 1));
        StartTime = 0.0;
        TimeRange = static_cast<float>(p4);
    }

    RecordFile inFile;
    if (!OpenStepInput(inFile, input, in.Traces, Error)) return;
    std::vector<TraceHeader> headers;
    // Computed in 64 bits because the product can pass the int range: 100000 traces of 8191
    // samples need 100000 * 8192 * 4, about 3.3e9 bytes. They are held if they fit the configured
    // limit or, when that is 0, 80 percent of the physical memory.
    const std::uint64_t inputBytes =
        static_cast<std::uint64_t>(in.Traces) * (static_cast<std::uint64_t>(in.Samples) + 1) * sizeof(float);
    const std::uint64_t inputLimit = PrestackInputMemoryLimit > 0
                                         ? PrestackInputMemoryLimit
                                         : static_cast<std::uint64_t>(0.8 * static_cast<double>(PhysicalMemoryBytes()));
    PrestackInput traces(inFile, in.Traces, in.Samples, kirchhoff);
    PrestackGeometry g;
    ProgressAddLine("read trace no: 0 of " + std::to_string(in.Traces) + " traces");
    ++StatusLineIndex;
    CancelRequested = false;
    bool loaded = false;
    try {
        loaded = traces.load(headers, inputBytes <= inputLimit);
    } catch (const std::bad_alloc&) {
        // Memory ran out although the estimate allowed it: the input is read again from the start
        // and only the headers are kept, so the samples are read anew for each batch.
        loaded = !CancelRequested && traces.load(headers, false);
    }
    if (!loaded) return void(Error = true);
    if (!ReadGeometry(headers, in, topographyMode, g, Error)) return;
    // The code below uses the positions of the first trace and falls back on the last header, so
    // it relies on at least one trace.
    if (in.Traces < 1) return void(RefuseStep("no traces in " + input + " - processing step " + Label + " not possible", Error));

    // Shots and receivers along lines (boreholes): only curved rays, on an increment asked for.
    double dx = in.TraceIncrement;
    if (g.ShotsOnLine && g.ReceiversOnLine) {
        if (T != 3)
            return void(RefuseStep("the calculation of traveltimes must be based on curved ray slow for this "
                               "shot/receiver geometry",
                               Error));
        char preset[32];
        std::snprintf(preset, sizeof preset, "%.7g", in.TraceIncrement);
        std::string answer = preset;
        if (QueryTextLine("trace increment",
                          "enter the traceincrement in x-direction of the migrated section (shots and receivers are "
                          "located along y(z) coordinates)",
                          answer) &&
            !answer.empty()) {
            // A cancelled, empty or unreadable entry keeps the trace increment of the input; a
            // zero or negative one is refused below.
            double value = dx;
            if (TryTextToFloat(answer, '.', value)) dx = value;
        }
        // With two lines the migration runs without smoothing and topography, whatever the
        // parameters ask for.
        smoothing = 0;
        topographyMode = 0;
        T = 3;
    }
    // The negated comparison refuses an undefined value too. Positions and depths are divided by
    // dx from here on.
    if (!(dx > 0.0)) return void(RefuseStep("traceincrement smaller/equal 0 - processing step " + Label + " not possible", Error));

    // The output grid.
    const double xmin = g.XMin;
    // Kept as floating-point numbers until both limits are tested, because casting a huge value to
    // int would be invalid. Positions from 10 to 60 with dx = 0.1 give 500 steps and so N = 501
    // traces.
    const double span = std::nearbyint((g.XMax - xmin) / dx);
    const double depthRows = T >= 2 ? std::nearbyint(p4 / dx) : 0.0;
    if (!(span < MaxOutputTraces) || !(depthRows < MaxSamplesPerTrace))
        return void(RefuseStep("traceincrement " + std::to_string(dx) + " too small for the migrated section - processing step " +
                                   Label + " not possible",
                               Error));
    const int N = static_cast<int>(span) + 1;
    const int S = in.Samples;
    const double outStart = StartTime, outIncrement = TimeIncrement;
    // The locals dx, xmin, N, S, outStart and outIncrement hold the output grid and the header
    // variables are a copy of it, which is renewed by this function after a service has read
    // another header.
    const auto setGrid = [&] {
        TraceIncrement = static_cast<float>(dx);
        ProfileStartPosition = xmin;
        NumberOfTraces = N;
        ProfileEndPosition = xmin + (N - 1) * dx;
        SamplesPerTrace = S;
        TimeIncrement = static_cast<float>(outIncrement);
        StartTime = outStart;
    };
    setGrid();
    const double theta = step.x3 * std::numbers::pi / 180.0;

    // Topography.
    MigrationTopography filePoints;
    const bool withTopography = topographyMode >= 1 && topographyMode <= 4;
    if ((topographyMode == 1 || topographyMode == 2) &&
        !ReadTopographyFile(TopographyFileName, topographyMode == 2, filePoints, false)) {
        Error = true;
        return;
    }
    // Refers to g or to filePoints, which both live until the function ends; topo keeps a pointer
    // to the chosen points.
    const MigrationTopography& points = topographyMode >= 3 ? g.HeaderPoints : filePoints;
    if (withTopography && points.Z.empty())
        return void(RefuseStep("no topography points found in " +
                               (topographyMode >= 3 ? input : TopographyFileName) + " - processing step " + Label +
                               " not possible",
                           Error));
    std::vector<float> heights(static_cast<std::size_t>(N) + 1, 0.0f), slopes(heights.size(), 0.0f);
    double zmax = 0.0, zmin = 0.0;
    if (withTopography) {
        zmax = *std::max_element(points.Z.begin(), points.Z.end());
        zmin = *std::min_element(points.Z.begin(), points.Z.end());
        // Heights are picked by trace number only for header topography on an output with the
        // trace count and increment of the input; otherwise they are interpolated at x.
        TopographyAt topo{&points, topographyMode >= 3 && N == in.Traces && dx == in.TraceIncrement, extra2 == 1};
        for (int k = 1; k <= N; ++k)
            topo.at(xmin + (k - 1) * dx, k, heights[static_cast<std::size_t>(k)], slopes[static_cast<std::size_t>(k)]);
    }

    // The velocity grid of the ray tracing.
    const int nz = T >= 2 ? static_cast<int>(depthRows) + 1 : 1;
    // The ray grid uses dx in both directions. With p4 = 10 and dx = 0.5 there are nz = 21 rows,
    // the first at depth 0. A relief of 3 between the highest and the lowest point adds 6 rows, so
    // the full depth still fits below the lowest surface.
    const double reliefRows = withTopography && T >= 2 ? std::nearbyint((zmax - zmin) / dx) : 0.0;
    if (!(reliefRows + nz < MaxSamplesPerTrace))
        return void(RefuseStep("topography relief too large for the traceincrement - processing step " + Label +
                                   " not possible",
                               Error));
    const int relief = static_cast<int>(reliefRows);
    // The grid is the step's own while it runs (another run in the project never reads it, nor
    // this one another's) and takes the documented place <project>/VELOC0001.DAT at the end.
    const std::string documentedGrid = ProjectDirectory + "/VELOC0001.DAT";
    PrivateWorkPair grid(documentedGrid);
    const std::string& velocityGrid = grid.data();
    std::vector<int> surfaceRows;
    // The velocity services and the engine read and write headers of their own: the names of
    // the step's files and the header variables of its output grid are set back after them.
    const std::string savedSecondHeader = SecondParameterFilePath, savedOutputHeader = StepResultParameterFilePath,
                      savedOutput = StepResultDataFilePath;
    const std::string savedHeaderPath = ParameterFilePath;
    // The order matters: ReadParameterFile overwrites the header variables with the layout of the
    // input, so setGrid has to come last, and the path is put back only after the read that uses
    // it.
    const auto restoreInput = [&] {
        ParameterFilePath = inputHeader;
        ReadParameterFile(1, 1, 0);
        ParameterFilePath = savedHeaderPath;
        SecondParameterFilePath = savedSecondHeader;
        StepResultParameterFilePath = savedOutputHeader;
        StepResultDataFilePath = savedOutput;
        setGrid();
    };
    if (T >= 2) {
        bool written = false;
        if (p1 == 0 || p1 == 1) {
            // The size of the grid is handed to GenerateVelocityFile2D through the header
            // variables. Trace count, trace increment and profile start already have the right
            // values from setGrid.
            SamplesPerTrace = nz + relief;
            TimeIncrement = static_cast<float>(dx);
            StartTime = 0.0;
            // The messages show the documented name, although the values are written to
            // velocityGrid, which takes that name only at the end.
            VelocityFilePath = documentedGrid;
            ProgressAddLine("generate 2D-velocity file");
            ProgressAddLine("from input file: " + input);
            ProgressAddLine("velocity file: " + VelocityFilePath);
            StatusLineIndex += 3;
            written = GenerateVelocityFile2D(velocityGrid, p1, false, 0, false, false, false);
        } else {
            if (!VelocitySourceReady(p1, Label, raster)) {
                Error = true;
                return;
            }
            VelocityFilePath = documentedGrid;
            // Brings the raster onto the ray grid: N traces from xmin and nz + relief rows from
            // depth 0, both spaced dx. The upper bound keeps the row count within 16 bits.
            written = RewriteDataFileWithNewRange(SecondDataFileName, velocityGrid, N,
                                                  static_cast<std::uint16_t>(std::min(nz + relief, 65000)),
                                                  static_cast<float>(dx), static_cast<float>(dx), 0.0f,
                                                  static_cast<float>(xmin));
        }
        restoreInput();
        // A Cancel (still set) is reported by the run, without a refusal.
        if (!written && CancelRequested) return void(Error = true);
        // Called only after a complete write, so that an unfinished grid does not take the
        // documented place.
        if (written) grid.keepAtEnd();
        if (!written) return void(RefuseStep("velocity grid " + documentedGrid + " could not be written - processing step " +
                                             Label + " not possible",
                                         Error));
        if (withTopography) {
            surfaceRows.assign(static_cast<std::size_t>(N) + 1, 1);
            // Rows count down from the highest point: with zmax = 105, a height of 104 and dx =
            // 0.5 the surface lies two cells down, which is row 3 and shifts that column by two
            // rows.
            for (int k = 1; k <= N; ++k)
                surfaceRows[static_cast<std::size_t>(k)] = cellOf((zmax - heights[static_cast<std::size_t>(k)]) / dx);
            const bool shifted = ShiftVelocityFileForTopography(velocityGrid, surfaceRows);
            // Needed after a failed shift as well, because the shift loads the header of the grid
            // before anything in it can fail.
            restoreInput();
            if (!shifted) {
                Error = true;
                return;
            }
        }
    }

    // Curved-ray tables. The engine's times are in ns on radar data (velocities in m/ns) and in
    // ms on seismic data (velocities in m/s): the samples of µs data count 1000 of its ms, those
    // of ps data 1000 of its ns.
    std::unique_ptr<CurvedRayTables> curved;
    const float curvedTimeUnits = TimeDimension == "\xB5s" || TimeDimension == "ps" ? 1000.0f : 1.0f;
    if (T >= 2) {
        CurvedRayTables::Setup setup;
        setup.Columns = N;
        setup.Rows = nz;
        setup.GridRows = nz + relief;
        setup.Increment = dx;
        setup.XMin = xmin;
        setup.UnitCode = TimeDimension == "ns" || TimeDimension == "ps" ? 5 : 10;
        setup.Slow = T == 3;
        setup.ShotLine = g.ShotsOnLine;
        setup.ReceiverLine = g.ReceiversOnLine;
        // With both sides on lines no ray starts from a surface position, so the surface table is
        // left out.
        setup.Surface = !(g.ShotsOnLine && g.ReceiversOnLine);
        // One column stands for the whole line and is taken from the first trace. xmin is the
        // smallest x of the shots and receivers, so the quotient is not negative.
        setup.ShotColumn = cellOf((g.ShotX[0] - xmin) / dx);
        setup.ReceiverColumn = cellOf((g.ReceiverX[0] - xmin) / dx);
        setup.SurfaceRows = surfaceRows;
        setup.Threads = stepThreads;
        setup.VelocityGrid = velocityGrid;
        AnnounceStepWorkFileReading(velocityGrid);
        curved = std::make_unique<CurvedRayTables>(setup);
        const std::uint64_t need = curved->bytesNeeded();
        const std::uint64_t available =
            PrestackTableMemoryLimit > 0 ? PrestackTableMemoryLimit : AvailablePhysicalMemoryBytes();
        bool ready = false;
        // Only T = 2 can move its tables to a work file when they exceed the available memory. T =
        // 3 has to hold them in memory, and goes on only if ConfirmMemoryNeed agrees and the
        // allocation succeeds.
        if (need > available && T == 2) {
            // The tables' work file is the step's own, made new and removed with the tables.
            const std::string tables = PrivateWorkName(ProjectDirectory + "/DUMMYFILE.TIM");
            ready = curved->useWorkFile(tables);
            if (!ready) {
                // The text is built from LastIOResult and therefore has to be made before
                // ClearIOResult.
                const std::string why = OpenFailureText(tables, LastIOResult);
                ClearIOResult();
                return void(RefuseStep("error during writing data " + tables + " - " + why, Error));
            }
        } else {
            if (!ConfirmMemoryNeed(need, " Mbyte", 1048576)) {
                Error = true;
                return;
            }
            ready = curved->allocate();
            if (!ready) return void(RefuseStep("not enough RAM", Error));
        }
        ProgressAddLine("performing raytracing");
        ++StatusLineIndex;
        CancelRequested = false;
        const bool built = curved->build();
        // Building the tables can leave other values in the header variables, so they are set back
        // before the outcome is looked at.
        restoreInput();
        if (!built) {
            Error = true;
            return;
        }
    }

    // Per output trace: the one-way times from every source position to every image point.
    const bool lines = g.ShotsOnLine && g.ReceiversOnLine;
    // A line has one source position per grid row, the surface one per output trace.
    const int shotSources = g.ShotsOnLine ? nz : N, receiverSources = g.ReceiversOnLine ? nz : N;
    const std::size_t stride = static_cast<std::size_t>(S) + 2;
    // True as soon as one side lies on a line. With both on the surface, a single table of times
    // from each position serves shots and receivers alike, which halves the memory and the work.
    const bool ownReceiverTimes = g.ShotsOnLine != g.ReceiversOnLine || lines;
    std::vector<float> kirchhoffWeights;
    try {
        // The summed distance |i - is| + |i - ir| is at most 2 * (N - 1) increments, so 2 * N + 1
        // rows are enough. The -1 in element 0 marks a row that has not been computed yet.
        if (kirchhoff && !lines) kirchhoffWeights.assign(static_cast<std::size_t>(2 * N + 1) * stride, -1.0f);
    } catch (const std::bad_alloc&) {
        return void(RefuseStep("not enough RAM", Error));
    }
    const auto zOf = [&](int j) { return outStart + (j - 1) * outIncrement; };
    const auto tauOf = [&](int j) { return in.Start + (j - 1) * in.Increment; };
    std::unique_ptr<SampleVelocities> velocities;
    if (T == 1) velocities = std::make_unique<SampleVelocities>(p1, !depthMigration, raster, in, S, outStart, outIncrement, s);
    // The obliquity weights of a summed distance of D increments, on first use.
    const auto weightsFor = [&](int D) -> const float* {
        float* w = kirchhoffWeights.data() + static_cast<std::size_t>(D) * stride;
        if (w[0] < 0.0f) {
            const double d = D * dx;
            for (int j = 1; j <= S; ++j) {
                const double c = 2.0 * zOf(j);
                // The weight falls with growing distance: d = 6 at a row value of 4 gives c = 8, d
                // / c = 0.75 and a weight of 0.8. Rows at zero or above get weight 1, which also
                // avoids the division by zero.
                w[j] = c > 0.0 ? static_cast<float>(std::cos(std::atan(d / c))) : 1.0f;
            }
            w[0] = 0.0f;
        }
        return w;
    };
    // Used for two tests: with p3 = 0 the range p6..p7 limits the distance between shot and
    // receiver, with p3 = 1 the distance from source to output trace, and with other values both.
    const auto offsetOutside = [&](double d) { return d < p6 || d > p7; };

    PrestackSummation sum;
    sum.OutputSamples = S;
    sum.InputSamples = in.Samples;
    sum.InputStart = in.Start;
    sum.InputIncrement = in.Increment;
    sum.Semblance = semblance;
    // The first entry is 0, so without smoothing the list has one element and, if semblance is off
    // too, SumPrestackTrace takes its fast loop. A smoothing of 3 with a stretch of 2 gives 0, 2,
    // 4, 6.
    for (int l = 0; l <= smoothing; ++l) sum.Stretch.push_back(static_cast<int>(std::nearbyint(l * stretch)));
    // Output traces are migrated in batches on several threads; each output trace is computed
    // by the same code with its own tables and sums (the same sums in the same order as on one
    // thread). The calling thread makes the velocity functions before a batch and writes and
    // reports progress after it, and polls Cancel during it.
    // Input held in memory: one thread migrates one output trace at a time, with the tables of
    // that thread. Input read again from the file: every output trace of a batch has tables of
    // its own, and the calling thread reads the input once per batch, in blocks that the
    // threads add to the batch's traces.
    struct Tables {
        std::vector<float> shotTimes, receiverTimes, lineWeight;
        PrestackTraceSums sums;
    };
    struct Scratch {
        std::vector<float> column;
        std::unique_ptr<FilterArray> resampledIn, resampledOut;
    };
    const std::size_t tableBytes =
        ((static_cast<std::size_t>(curved ? shotSources : std::max(shotSources, N)) + 1 + (ownReceiverTimes ? static_cast<std::size_t>(receiverSources) + 1 : 0)) *
             stride + 5 * stride) * sizeof(float);
    // As many threads as have room for their tables within the limit, but at least one: a limit of
    // 1000 MB and tables of 300 MB give 3 threads, provided stepThreads is not lower.
    const int threads = static_cast<int>(std::clamp<std::uint64_t>(
        PrestackThreadTablesLimit / std::max<std::uint64_t>(tableBytes, 1), 1, static_cast<std::uint64_t>(stepThreads)));
    const bool streamed = !traces.held();
    // Streamed input needs one set of tables per output trace of the batch, so the batch is kept
    // to the number of sets that fit the limit. With held input the sets belong to the threads and
    // the batch may be longer.
    const int batch = streamed ? threads : threads == 1 ? 1 : BatchOfTraces(N, S, threads);
    // Input traces of one block of the streamed input.
    const int block = streamed ? std::clamp(static_cast<int>((std::size_t(64) << 20) / (stride * sizeof(float))), 1,
                                            std::max(in.Traces, 1))
                               : 0;
    std::vector<Tables> tables(static_cast<std::size_t>(streamed ? batch : threads));
    std::vector<Scratch> scratch(static_cast<std::size_t>(threads));
    std::vector<float> outputs, velocityOf, blockSamples;
    // The large buffers are allocated before the output is created, so a lack of memory is refused
    // while nothing has been written.
    try {
        for (Tables& t : tables) {
            // Straight rays start at the surface of every output position.
            t.shotTimes.assign(static_cast<std::size_t>((curved ? shotSources : std::max(shotSources, N)) + 1) * stride, 0.0f);
            if (ownReceiverTimes) t.receiverTimes.assign(static_cast<std::size_t>(receiverSources + 1) * stride, 0.0f);
            t.lineWeight.assign(stride, 0.0f);
        }
        for (Scratch& w : scratch) {
            w.column.assign(static_cast<std::size_t>(std::max(nz, 1)) + 2, 0.0f);
            w.resampledIn = std::make_unique<FilterArray>();
            w.resampledOut = std::make_unique<FilterArray>();
        }
        outputs.assign(static_cast<std::size_t>(batch) * stride, 0.0f);
        if (velocities) velocityOf.assign(static_cast<std::size_t>(batch) * stride, 0.0f);
        if (streamed) blockSamples.assign(static_cast<std::size_t>(block) * (static_cast<std::size_t>(in.Samples) + 1), 0.0f);
    } catch (const std::bad_alloc&) {
        return void(RefuseStep("not enough RAM", Error));
    }
    // The obliquity weights of every summed distance, made before the threads read them.
    if (!kirchhoffWeights.empty())
        for (int D = 0; D <= 2 * N; ++D) weightsFor(D);

    // The tables of output trace i (slot b of the batch) into t, with the scratch of a thread.
    const auto makeTables = [&](int i, std::size_t b, Tables& own, Scratch& work) {
        const double xi = xmin + (i - 1) * dx;
        if (!curved) {
            const float* v = velocities ? velocityOf.data() + b * stride : nullptr;
            const float hi = heights[static_cast<std::size_t>(i)];
            for (int k = 1; k <= N; ++k) {
                // The tables may be left half filled here, because a stopped batch is reported as
                // false and none of its traces is written.
                if (k % 16 == 0 && ParallelWorkStopped()) return;
                float* t = own.shotTimes.data() + static_cast<std::size_t>(k) * stride;
                const double xk = xmin + (k - 1) * dx, d = xi - xk;
                // Time 0 is the mark for no contribution: the summation passes over rows whose
                // shot or receiver time is not positive.
                if (p3 != 0 && offsetOutside(std::fabs(d))) {
                    std::fill(t, t + stride, 0.0f);
                    continue;
                }
                // Row depths count from the surface at the output trace. With that surface at 102,
                // the source at 100 and z = 5, dh is 2 and the image point lies zz = 3 below the
                // source.
                const double dh = withTopography ? hi - heights[static_cast<std::size_t>(k)] : 0.0;
                double alpha = std::numbers::pi / 2.0;
                if (withTopography) {
                    // This is the direction of the surface normal at the source: pi / 2 on flat
                    // ground, turned by the slope elsewhere and brought back into one full circle.
                    alpha = slopes[static_cast<std::size_t>(k)] + std::numbers::pi / 2.0;
                    if (alpha > 2.0 * std::numbers::pi) alpha -= 2.0 * std::numbers::pi;
                }
                for (int j = 1; j <= S; ++j) {
                    const double vj = v ? v[j] : vc;
                    // A time section needs the depth of the row first: a two-way time of 100 at
                    // velocity 0.1 is 5. With d = 12 and no relief the path is then 13 and the
                    // one-way time 130. A velocity of zero or less gives time 0, which leaves the
                    // row out.
                    const double z = depthMigration ? zOf(j) : tauOf(j) * 0.5 * vj;
                    const double zz = z - dh;
                    double time = vj > 0.0 ? std::sqrt(zz * zz + d * d) / vj : 0.0;
                    // Image points seen from the source at more than theta from the normal are
                    // left out. The test depends on extra2 = 1, the same setting that makes
                    // TopographyAt compute slopes.
                    if (extra2 == 1 &&
                        std::fabs(alpha - FullCircleAngle(static_cast<float>(zz), static_cast<float>(xk - xi))) > theta)
                        time = 0.0;
                    t[j] = static_cast<float>(time);
                }
            }
            return;
        }
        const auto fill = [&](CurvedRayTables::Table table, int sources, std::vector<float>& into, bool onLine,
                              double lineStart) {
            for (int k = 1; k <= sources; ++k) {
                if (k % 16 == 0 && ParallelWorkStopped()) return;
                // The table gives nz times at the spacing dx of the ray grid, while the summation
                // needs S rows at the output increment, so each column is resampled.
                curved->column(table, i, k, work.column.data());
                std::copy(work.column.begin() + 1, work.column.begin() + 1 + nz, work.resampledIn->begin() + 1);
                // Values of an earlier source behind row nz would otherwise enter the resampling.
                // The end is limited to the size of the array, since 2 * nz + 2 can exceed it.
                std::fill(work.resampledIn->begin() + 1 + nz,
                          work.resampledIn->begin() + std::min<std::size_t>(2 * nz + 2, work.resampledIn->size()), 0.0f);
                ResampleTrace(*work.resampledIn, *work.resampledOut, S, static_cast<float>(dx),
                              static_cast<float>(outIncrement));
                float* t = into.data() + static_cast<std::size_t>(k) * stride;
                const double xk = (onLine ? lineStart : xmin) + (k - 1) * dx;
                if (p3 != 0 && offsetOutside(std::fabs(xi - xk))) std::fill(t, t + stride, 0.0f);
                else std::transform(work.resampledOut->begin() + 1, work.resampledOut->begin() + 1 + S, t + 1,
                                    [curvedTimeUnits](float time) { return time * curvedTimeUnits; });
            }
        };
        fill(g.ShotsOnLine ? CurvedRayTables::ShotLine : CurvedRayTables::Surface, shotSources, own.shotTimes,
             g.ShotsOnLine, g.MinShot);
        if (ownReceiverTimes)
            fill(g.ReceiversOnLine ? CurvedRayTables::ReceiverLine : CurvedRayTables::Surface, receiverSources,
                 own.receiverTimes, g.ReceiversOnLine, g.MinReceiver);
    };

    // Adds input trace m (its samples) to the sums of output trace i.
    const auto addInputTrace = [&](int i, int m, const float* samples, Tables& own) {
        const double xi = xmin + (i - 1) * dx;
        const std::vector<float>& rTimes = ownReceiverTimes ? own.receiverTimes : own.shotTimes;
        const std::size_t mi = static_cast<std::size_t>(m - 1);
        // Source positions on the output grid (x), or rows along a line.
        const int is = g.ShotsOnLine ? gridIndex(g.ShotCoordinate[mi], g.MinShot, dx, shotSources)
                                     : gridIndex(g.ShotX[mi], xmin, dx, N);
        const int ir = g.ReceiversOnLine ? gridIndex(g.ReceiverCoordinate[mi], g.MinReceiver, dx, receiverSources)
                                         : gridIndex(g.ReceiverX[mi], xmin, dx, N);
        // A source off the output grid has no row in the time tables, so the trace adds nothing.
        if (is == 0 || ir == 0) return;
        const double xS = (is - 1) * dx + (g.ShotsOnLine ? g.MinShot : xmin);
        const double xR = (ir - 1) * dx + (g.ReceiversOnLine ? g.MinReceiver : xmin);
        if (p3 != 1 && offsetOutside(std::fabs(xR - xS))) return;
        const float* weight = nullptr;
        if (kirchhoff && !g.ShotsOnLine && !g.ReceiversOnLine) {
            // Both distances are whole numbers of increments, so the row prepared in advance is
            // found directly by their sum.
            weight = weightsFor(std::abs(i - is) + std::abs(i - ir));
        } else if (kirchhoff) {
            const double d = std::fabs(xi - g.ShotX[0]) + std::fabs(xi - g.ReceiverX[0]);
            // These weights depend on where the sources lie along the line, so they are computed
            // anew for each input trace, in the buffer that belongs to the same set of tables as
            // the sums.
            for (int j = 1; j <= S; ++j) {
                const double c = std::fabs(2.0 * zOf(j) - xS - xR);
                own.lineWeight[static_cast<std::size_t>(j)] = c > 0.0 ? static_cast<float>(std::cos(std::atan(d / c))) : 1.0f;
            }
            weight = own.lineWeight.data();
        }
        SumPrestackTrace(sum, samples, own.shotTimes.data() + static_cast<std::size_t>(is) * stride,
                         rTimes.data() + static_cast<std::size_t>(ir) * stride, weight, own.sums);
    };
    const auto finishTrace = [&](std::size_t b, Tables& own) {
        // Slot b belongs to one output trace, so the threads write to separate parts of outputs
        // and the results lie in trace order, whichever thread finishes first.
        FinishPrestackTrace(sum, smoothing, own.sums);
        std::copy_n(own.sums.Out.begin(), std::min(own.sums.Out.size(), stride),
                    outputs.begin() + static_cast<std::ptrdiff_t>(b * stride));
    };

    // The output traces i0 .. i0 + count - 1; false after a Cancel. A long batch shows on the
    // calling thread how many of its traces are done, and every thread looks for a Cancel
    // within its trace, so that the window moves and a Cancel ends the batch soon on any
    // number of threads.
    std::atomic<int> batchDone{0};
    int shownTrace = 0; // the trace count last shown
    const auto showBatchProgress = [&](int i0) {
        // i0 is captured by value because the returned function runs after this call has ended. A
        // count that is already on display is not drawn again.
        return [&, i0] {
            const int i = i0 - 1 + batchDone.load(std::memory_order_relaxed);
            if (i == shownTrace) return;
            shownTrace = i;
            ProgressReplaceLine(StatusLineIndex,
                                "processing trace no: " + std::to_string(i) + " of " + std::to_string(N) + " traces");
        };
    };
    const auto migrateBatch = [&](int i0, int count) {
        batchDone = 0;
        if (!streamed)
            return ParallelForUntilCancel(
                count, threads,
                [&](int b, int w) {
                    // w is the worker and b the trace within the batch. A worker uses the same
                    // tables for one output trace after another, hence the clearing of the sums
                    // before the first input trace is added.
                    Tables& own = tables[static_cast<std::size_t>(w)];
                    const int i = i0 + b;
                    makeTables(i, static_cast<std::size_t>(b), own, scratch[static_cast<std::size_t>(w)]);
                    own.sums.clear(S);
                    for (int m = 1; m <= in.Traces; ++m) {
                        if (m % 8 == 0 && ParallelWorkStopped()) return;
                        addInputTrace(i, m, traces.trace(m), own);
                    }
                    finishTrace(static_cast<std::size_t>(b), own);
                    // Raised after the trace is complete, so the progress line counts finished
                    // traces only.
                    ++batchDone;
                },
                showBatchProgress(i0));
        if (!ParallelForUntilCancel(count, threads, [&](int b, int w) {
                // Here the tables go with the output trace and not with the worker, because they
                // have to stay filled while the blocks of input pass; only the scratch belongs to
                // the worker.
                Tables& own = tables[static_cast<std::size_t>(b)];
                makeTables(i0 + b, static_cast<std::size_t>(b), own, scratch[static_cast<std::size_t>(w)]);
                own.sums.clear(S);
            }))
            return false;
        const std::size_t traceStride = static_cast<std::size_t>(in.Samples) + 1;
        traces.rewind();
        for (int m0 = 1; m0 <= in.Traces; m0 += block) {
            const int blockTraces = std::min(block, in.Traces - m0 + 1);
            // trace() returns the same buffer each time for streamed input, so the samples are
            // copied before the threads use them. Reading stays on the calling thread and in file
            // order, as the rewind above requires.
            for (int m = 0; m < blockTraces; ++m)
                std::copy_n(traces.trace(m0 + m), traceStride, blockSamples.begin() + static_cast<std::ptrdiff_t>(m * traceStride));
            // Each call works on a different output trace, and the input traces reach it in rising
            // order, so its sums are added in the same sequence as on one thread.
            if (!ParallelForUntilCancel(count, threads, [&](int b, int) {
                    for (int m = 0; m < blockTraces; ++m) {
                        if (m % 8 == 7 && ParallelWorkStopped()) return;
                        addInputTrace(i0 + b, m0 + m, blockSamples.data() + static_cast<std::size_t>(m) * traceStride,
                                      tables[static_cast<std::size_t>(b)]);
                    }
                }))
                return false;
            PumpEvents();
            if (CancelRequested) return false;
        }
        // The means and the semblance need complete sums, so finishing waits until the last block
        // has been added.
        ParallelFor(count, threads, [&](int b, int) { finishTrace(static_cast<std::size_t>(b), tables[static_cast<std::size_t>(b)]); });
        return true;
    };
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, N, Error)) return;
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    int written = 0;
    ProgressAddLine("processing trace no: 0 of " + std::to_string(N) + " traces");
    StatusLineIndex += 1;
    CancelRequested = false;
    for (int i0 = 1; i0 <= N && !failed; i0 += batch) {
        const int count = std::min(batch, N - i0 + 1);
        // The step has a single SampleVelocities object, so the calling thread copies the
        // velocities of the batch out of it before the workers start. S + 2 values fill exactly
        // one stride.
        if (velocities && !curved)
            for (int b = 0; b < count; ++b)
                std::copy_n(velocities->at(xmin + (i0 + b - 1) * dx), S + 2,
                            velocityOf.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(b) * stride));
        if (!migrateBatch(i0, count)) {
            // Nothing of an interrupted batch is written. FinishStepOutput below receives the
            // failure together with the number of traces written so far.
            failed = true;
            break;
        }
        for (int b = 0; b < count && !failed; ++b) {
            const int i = i0 + b;
            const double xi = xmin + (i - 1) * dx;
            // The trace header.
            if (DataType == 0 && i <= in.Traces) {
                // Constant-offset input passes its own trace headers on. The other branch borrows
                // the header with the same number, or the last one when the output has more
                // traces, and then replaces number and positions by those of the output trace.
                static_cast<TraceHeader&>(*record) = headers[static_cast<std::size_t>(i - 1)];
            } else {
                static_cast<TraceHeader&>(*record) = headers[std::min<std::size_t>(static_cast<std::size_t>(i - 1), headers.size() - 1)];
                TraceHeader& h = *record;
                h.TraceNumber = i;
                h.Distance = xi;
                h.ShotX = xi;
                h.ReceiverX = xi;
                h.CMPX = xi;
                h.ShotY = 0.0;
                h.ReceiverY = 0.0;
                h.CMPY = 0.0;
                h.ShotZ = 0.0;
                h.ReceiverZ = 0.0;
            }
            record->SamplesInTrace = S;
            WriteTraceRecord(out.file, outputs.data() + static_cast<std::size_t>(b) * stride, *record, S, "", 0, failed);
            // Raised only after a successful write, so it ends as the number of the last complete
            // trace.
            if (!failed) written = i;
            if (i % 2 == 0 || i == N) {
                ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(i) + " of " +
                                                         std::to_string(N) + " traces");
                ProgressStepIt();
                PumpEvents();
                // A Cancel seen between two writes counts as a failure, which ends both loops
                // before the next trace.
                if (CancelRequested) failed = true;
            }
        }
    }
    // Gives up the ray tables, and the work file that may hold them, before the output is
    // completed.
    curved.reset();

    // Stores the values that were used, which can differ from those asked for, as topography is
    // switched off with two lines.
    Cells.TypeCode = T;
    step.TypeCode = T;
    step.x4 = topographyMode;
    if (depthMigration) {
        // The vertical unit changes only now because the raster check and the ray tables compare
        // TimeDimension as the time unit of the input.
        TimeDimension = DistanceDimension;
        if (AxisLanguage == 0) UserAxisText2 = "DEPTH[" + DistanceDimension + "]";
        else if (AxisLanguage == 1) UserAxisText2 = "TIEFE[" + DistanceDimension + "]";
    }
    // The result is a single section along x, whatever the layout of the input. This has to follow
    // the writing loop, which chooses the trace headers by the old value of DataType.
    if (DataType != 0) {
        ProfileDirection = "X";
        DataType = 0;
        YStart = 0.0;
        YEnd = 0.0;
    }
    SetProfileDirectionRangeFromSingle(static_cast<float>(ProfileStartPosition), static_cast<float>(ProfileEndPosition));
    FinishStepOutput(inFile, out, failed, written, Label, Cells, Error);
}
