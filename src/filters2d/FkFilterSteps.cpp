#include "filters2d/FkFilterSteps.h"

#include "picks/SectionImageHooks.h"

#include "base/NumericHelpers.h"
#include "base/PrivateWorkPair.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/Transforms.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkStepSupport.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "processing/StepFiles.h"
#include "processing/fk/PolygonMasks.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int RandomNoiseRegion = 5;

int roundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }

// The polygon of the list is refused when it cannot enclose anything.
bool polygonPresent(const std::string& Label, bool& Error)
{
    if (SelectedTraceCount >= 3) return true;
    ShowErrorOK("no fk filter polygon in the trace selection list - processing step " + Label + " not possible");
    Error = true;
    return false;
}

// Appends a copy of point 1 of the grid polygon; the count of points with it.
int closeGridPolygon(int count)
{
    count = std::min(count, TraceSelectionCapacity - 1);
    SelectedRangeStart[static_cast<std::size_t>(count + 1)] = SelectedRangeStart[1];
    SelectedList7[static_cast<std::size_t>(count + 1)] = SelectedList7[1];
    return count + 1;
}

// Image sample of a frequency: the sample labelled with it, within 1..NT/2.
int imageSample(double frequency, double start, double increment, int NT)
{
    return std::clamp(roundToInt((frequency - start) / increment) + 1, 1, NT / 2);
}

// Mask, weighting and release of the masks.
bool filterWithPolygon(int NX, int NT, int TaperType, float P4, float P5, bool PassInside, int points)
{
    const bool built = BuildFkFilterMask(NX, NT, TaperType, RoundStepValue(P5), RoundStepValue(P4), PassInside, points);
    if (built) ApplyFkFilterMask(ProfileArray2D, NX, NT);
    PolygonMask2D.release();
    PolygonWeights2D.release();
    return built;
}

// Where the output goes: the step's output, or in the noise mode with an exponent not 0 a
// float work file of the run's own ("DUMMYDA1-<random>.DAT", PrivateWorkName), scaled into the
// output at the end and removed.
struct FilterOutput {
    bool ViaWorkFile = false;
    std::string Name;
    double InputSum = 0.0, OutputSum = 0.0;

    explicit FilterOutput(bool noise, float exponent)
        : ViaWorkFile(noise && exponent != 0.0f),
          Name(ViaWorkFile ? PrivateWorkName(ProjectDirectory + "/DUMMYDA1.DAT") : StepResultDataFilePath)
    {
        if (ViaWorkFile) SampleFormat = 3;
    }
    // The sums of the input samples in[first..last] and of the output samples out[1..count],
    // each taken trace after trace in the profile's order.
    void addInput(const float* in, int first, int last)
    {
        if (!ViaWorkFile) return;
        for (int s = first; s <= last; ++s) InputSum += std::fabs(in[s]);
    }
    void addOutput(const float* out, int count)
    {
        if (!ViaWorkFile) return;
        for (int s = 1; s <= count; ++s) OutputSum += std::fabs(out[s]);
    }
    // Puts the output pair in place (the step recorded by recordStep): `out` itself, or the
    // output from the work file, every sample times input sum / output sum; the work file goes.
    bool finish(ReplacementOutput& out, int traces, bool& Error, const std::function<void()>& recordStep)
    {
        NumberOfTraces = traces;
        if (!ViaWorkFile) return CommitStepOutputPair(out, Error, recordStep);
        const bool committed = CommitStepOutput(out, Error);
        if (committed) AnnounceStepWorkFileReading(Name);
        const bool ok = committed &&
                        CopyWorkFileToStepOutputPair(Name, traces, true, static_cast<float>(InputSum),
                                                     static_cast<float>(OutputSum), Error, recordStep);
        std::error_code ec;
        std::filesystem::remove(Name, ec);
        return ok;
    }
};

// The output trace loop shared by both filters: trace k of `count` takes its samples from
// column pair k and the header of input trace firstInput + k - 1 (numbered k with renumber).
// The input window starts after sampleOffset samples.
bool writeFilteredTraces(RecordFile& in, int inputFormat, int inputSamples, int firstInput, int count,
                         int sampleOffset, bool renumber, const std::function<void()>& progress,
                         FilterOutput& output, ReplacementOutput& out, bool& Error)
{
    const int samples = SamplesPerTrace;
    const auto record = std::make_unique<TraceImage>();
    std::vector<float> input(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f), trace(input.size(), 0.0f);
    for (int k = 1; k <= count; ++k) {
        SeekRecord64(in, firstInput + k - 2);
        std::fill(input.begin(), input.end(), 0.0f);
        ReadTraceInFormat(in, inputFormat, input.data(), inputSamples);
        FkArrayTrace(ProfileArray2D, k, samples, trace.data());
        FillTraceHeaderRecord(*record, renumber ? k : CurrentTraceHeader.TraceNumber, CurrentTraceHeader.Marker);
        record->SamplesInTrace = samples;
        output.addInput(input.data(), sampleOffset + 1, std::min(sampleOffset + samples, inputSamples));
        output.addOutput(trace.data(), samples);
        WriteTraceRecord(out.file, trace.data(), *record, samples, "", 0, Error);
        if (Error) return false;
        progress();
    }
    return true;
}

// The image rows Nt - m + 2 and columns of the fan and half-plane polygons, built from
// wavenumbers and frequencies.
struct ImageScale {
    int NX = 0, NT = 0;
    double dk = 0.0, df = 0.0;
    double kmax() const { return NX * dk / 2.0; }
    double fmax() const { return NT * df / 2.0; }
    int traceOf(double kx) const
    {
        if (!(dk > 0.0)) return 0;
        return std::clamp(roundToInt(kx / dk) + NX / 2 + 1, 1, NX);
    }
};

void addRegionPoint(int& count, const ImageScale& scale, double kx, double f)
{
    ++count;
    SelectedTraces[static_cast<std::size_t>(count)] = scale.traceOf(kx);
    SelectedValues[static_cast<std::size_t>(count)] = static_cast<float>(f);
    SelectedValues2[static_cast<std::size_t>(count)] = static_cast<float>(kx);
}

// The frequency unit's scale of a fan velocity: velocities of ns data in m/ns meet MHz and
// cycles per metre (x 1000), of µs data in m/s meet kHz (x 0.001).
double fanVelocityScale(const std::string& frequencyUnit)
{
    if (frequencyUnit == "MHZ") return 1000.0;
    if (frequencyUnit == "KHZ") return 0.001;
    return 1.0;
}

// The region polygon of extra1 2 ("neg. kx"), 3 ("pos. kx") or 4 ("single velocity"), into
// the list (emptied first).
void buildRegionPolygon(int region, const ImageScale& scale, double velocity)
{
    int count = 0;
    const double kmax = scale.kmax(), fmax = scale.fmax();
    if (region == 2 || region == 3) {
        const double side = region == 2 ? -kmax : kmax;
        addRegionPoint(count, scale, 0.0, 0.0);
        addRegionPoint(count, scale, 0.0, fmax);
        addRegionPoint(count, scale, side, fmax);
        addRegionPoint(count, scale, side, 0.0);
    } else {
        // Line of velocity w (sign: side of kx) from the origin to the image border.
        struct End {
            double kx, f;
        };
        const auto lineEnd = [&](double w, double side) {
            const double kx = w != 0.0 ? fmax / w : side * kmax * 2.0;
            if (std::fabs(kx) > kmax) return End{side * kmax, kmax * std::fabs(w)};
            return End{kx, fmax};
        };
        const End e1 = lineEnd(-velocity, -1.0), e2 = lineEnd(-1e20, -1.0);
        const End e3 = lineEnd(1e20, 1.0), e4 = lineEnd(velocity, 1.0);
        addRegionPoint(count, scale, 0.0, 0.0);
        addRegionPoint(count, scale, e1.kx, e1.f);
        if (e1.f < fmax) addRegionPoint(count, scale, -kmax, fmax);
        addRegionPoint(count, scale, e2.kx, e2.f);
        addRegionPoint(count, scale, 0.0, 0.0);
        addRegionPoint(count, scale, 0.0, 0.0);
        addRegionPoint(count, scale, e3.kx, e3.f);
        if (e4.f < fmax) addRegionPoint(count, scale, kmax, fmax);
        addRegionPoint(count, scale, e4.kx, e4.f);
        addRegionPoint(count, scale, 0.0, 0.0);
    }
    SelectedTraceCount = count;
}

// Grid points of the list's polygon from its wavenumbers and frequencies, closed; the closing
// point stays in the list. The count of grid points.
int gridPolygonFromWavenumbers(const ImageScale& scale)
{
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity - 1);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        SelectedTraces[k] = scale.traceOf(SelectedValues2[k]);
        SelectedRangeStart[k] = SelectedTraces[k];
        SelectedList7[k] = imageSample(SelectedValues[k], 0.0, scale.df, scale.NT);
    }
    const int closed = closeGridPolygon(count);
    SelectedTraces[static_cast<std::size_t>(closed)] = SelectedTraces[1];
    SelectedValues[static_cast<std::size_t>(closed)] = SelectedValues[1];
    SelectedValues2[static_cast<std::size_t>(closed)] = SelectedValues2[1];
    SelectedTraceCount = closed;
    return closed;
}

// --- Parts side by side -------------------------------------------------------------------

// The blocks of lines of the profile array's transform passes. A part filtered side by side
// goes through the same blocks (the same plans, its columns in the same groups), so that it
// comes out to the last bit as a part transformed in the profile array.
constexpr int ProfilePassLines = 50;

// The traces of the parts of one batch held at once, about.
constexpr std::int64_t PartBatchBytes = std::int64_t(64) << 20;

// Every complex value of pairs 0 .. pairs - 1 (0-based) of every row times s.
void scalePairs(ProfileArray& a, int NX, int NT, int pairs, float s)
{
    auto* values = reinterpret_cast<std::complex<float>*>(a.data());
    for (int f = 0; f < NT; ++f)
        for (int k = 0; k < pairs; ++k) values[static_cast<std::ptrdiff_t>(f) * NX + k] *= s;
}

// The forward transform of a load (LoadProfileTransformFk2D) of `a`, whose row r holds sample r
// of traces 0 .. NX - 1 in its first NX floats, without status lines or polls: for a part on a
// worker thread.
void forwardTransformPart(ProfileArray& a, int NX, int NT)
{
    for (int f = 0; f < NT; ++f) ForwardRealRowFk2D(a.data() + 2 * static_cast<std::ptrdiff_t>(f) * NX, NX);
    // Columns of wavenumbers 0 .. NX/2, zero frequency := 0; the other wavenumbers are their
    // conjugates.
    auto* values = reinterpret_cast<std::complex<float>*>(a.data());
    ComplexFFTSideBySideLines(a.data(), ComplexLines{NT, NX / 2 + 1, 1, NX}, 1, ProfilePassLines);
    std::fill_n(values, NX / 2 + 1, std::complex<float>{});
    scalePairs(a, NX, NT, NX / 2 + 1, static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT))));
    for (int f = 0; f < NT; ++f) {
        std::complex<float>* to = values + static_cast<std::ptrdiff_t>(f) * NX;
        const std::complex<float>* from = values + static_cast<std::ptrdiff_t>(f == 0 ? 0 : NT - f) * NX;
        for (int k = NX / 2 + 1; k < NX; ++k) to[k] = std::conj(from[NX - k]);
    }
}

// InverseTransformFk2D of `a` without status lines or polls.
void inverseTransformPart(ProfileArray& a, int NX, int NT)
{
    ComplexFFTSideBySideLines(a.data(), ComplexLines{NT, NX, 1, NX}, -1, ProfilePassLines);
    scalePairs(a, NX, NT, NX, static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT))));
    ComplexFFTLines(a.data(), ComplexLines{NX, NT, NX, 1}, -1, ProfilePassLines);
    scalePairs(a, NX, NT, NX, static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX))));
}

// One part on its way through: its first trace and trace count, the samples of its traces as
// read and then as filtered (a trace every `stride` floats, sample s at s, slot 0 unused) and
// their headers.
struct LinePart {
    int First = 0, Count = 0;
    std::vector<float> Samples;
    std::vector<TraceHeader> Headers;
};

// The parts of "fk filter-lineparts" after the first, which the one-part route has filtered,
// built the mask for and sized (NX x NT): read in batches and filtered side by side, one part
// per thread, while the calling thread writes the previous batch and reads the next. Each part
// is computed by the same code whatever the thread, so the output is the same on any number of
// threads, and the same as the one-part route's.
class PartsSideBySide {
public:
    using Weigh = std::function<void(ProfileArray&)>;
    PartsSideBySide(RecordFile& in, int inputFormat, int traces, int p1, int NX, int NT, FilterOutput& output,
                    ReplacementOutput& out)
        : in_(in), inputFormat_(inputFormat), traces_(traces), p1_(p1), parts_((traces + p1 - 1) / p1), NX_(NX),
          NT_(NT), samples_(SamplesPerTrace), stride_(static_cast<std::size_t>(SamplesPerTrace) + 1), output_(output),
          out_(out)
    {
    }

    // Parts firstPart .. the last: false when writing failed (Error set, after the message),
    // memory was short (the same) or Cancel stopped it.
    bool run(int firstPart, const Weigh& weigh, const std::function<void(int part)>& traceWritten,
             const std::function<void()>& partWritten, bool& Error)
    {
        const std::int64_t partBytes = static_cast<std::int64_t>(p1_) * static_cast<std::int64_t>(stride_) * 4;
        const std::int64_t fit = std::max<std::int64_t>(PartBatchBytes / partBytes, 1);
        const int batch =
            static_cast<int>(std::min<std::int64_t>({2 * WorkerThreadCount(), fit, parts_ - firstPart + 1}));
        const int threads = WorkerThreadsFor(batch);
        std::vector<ProfileArray> arrays(static_cast<std::size_t>(threads));
        std::array<std::vector<LinePart>, 2> sets;
        try {
            for (auto& set : sets) {
                set.resize(static_cast<std::size_t>(batch));
                for (LinePart& p : set) {
                    p.Samples.assign(static_cast<std::size_t>(p1_) * stride_, 0.0f);
                    p.Headers.resize(static_cast<std::size_t>(p1_));
                }
            }
        } catch (const std::bad_alloc&) {
            return outOfMemory(Error);
        }
        for (ProfileArray& a : arrays)
            if (!a.createForOverwrite(NT_, 2 * NX_)) return outOfMemory(Error);
        // The bar counts the parts written (the first part's transforms set it to their lines).
        ProgressBegin(parts_, 1);
        ProgressSetPosition(firstPart - 1);

        // sets[now]: the batch to filter; the other set: the batch filtered before, written
        // beside the filtering and then filled with the next batch.
        int now = 0, part = firstPart, waiting = 0;
        int count = read(sets[0], part, batch);
        while (count > 0 && !stopped_) {
            std::vector<LinePart>& filter = sets[static_cast<std::size_t>(now)];
            std::vector<LinePart>& other = sets[static_cast<std::size_t>(now ^ 1)];
            int next = 0;
            const auto beside = [&] {
                write(other, waiting, traceWritten, partWritten, Error);
                if (!stopped_) next = read(other, part + count, batch);
            };
            if (!ParallelForBesideUntilCancel(count, threads, beside, [&](int b, int worker) {
                    filterPart(filter[static_cast<std::size_t>(b)], arrays[static_cast<std::size_t>(worker)], weigh);
                }))
                stopped_ = true;
            part += count;
            waiting = count;
            count = next;
            now ^= 1;
        }
        if (!stopped_) write(sets[static_cast<std::size_t>(now ^ 1)], waiting, traceWritten, partWritten, Error);
        return !stopped_;
    }

private:
    bool outOfMemory(bool& Error)
    {
        ShowErrorOK("not enough RAM");
        Error = true;
        stopped_ = true;
        return false;
    }

    // Reads up to `batch` parts from part `first` into `set`; their count.
    int read(std::vector<LinePart>& set, int first, int batch)
    {
        const int count = std::clamp(parts_ - first + 1, 0, batch);
        for (int b = 0; b < count; ++b) {
            LinePart& p = set[static_cast<std::size_t>(b)];
            p.First = (first + b - 1) * p1_ + 1;
            p.Count = std::min(p1_, traces_ - p.First + 1);
            SeekRecord64(in_, p.First - 1);
            for (int k = 0; k < p.Count; ++k) {
                float* samples = p.Samples.data() + static_cast<std::size_t>(k) * stride_;
                ReadTraceInFormat(in_, inputFormat_, samples, samples_);
                p.Headers[static_cast<std::size_t>(k)] = static_cast<const TraceHeader&>(CurrentTraceHeader);
                output_.addInput(samples, 1, samples_);
            }
        }
        return count;
    }

    // The one-part route's load, transform, weighting, inverse and trace extraction.
    void filterPart(LinePart& p, ProfileArray& a, const Weigh& weigh) const
    {
        for (int r = 0; r < NT_; ++r) {
            float* row = a.data() + 2 * static_cast<std::ptrdiff_t>(r) * NX_;
            if (r >= samples_) {
                std::fill_n(row, NX_, 0.0f);
                continue;
            }
            const float* sample = p.Samples.data() + r + 1;
            for (int k = 0; k < NX_; ++k) row[k] = k < p.Count ? sample[static_cast<std::size_t>(k) * stride_] : 0.0f;
        }
        forwardTransformPart(a, NX_, NT_);
        weigh(a);
        inverseTransformPart(a, NX_, NT_);
        for (int k = 0; k < p.Count; ++k)
            FkArrayTrace(a, k + 1, samples_, p.Samples.data() + static_cast<std::size_t>(k) * stride_);
    }

    // Writes the `count` parts of `set` in order, each trace with the header it was read with.
    void write(const std::vector<LinePart>& set, int count, const std::function<void(int part)>& traceWritten,
               const std::function<void()>& partWritten, bool& Error)
    {
        for (int b = 0; b < count && !stopped_; ++b) {
            const LinePart& p = set[static_cast<std::size_t>(b)];
            for (int k = 0; k < p.Count; ++k) {
                const TraceHeader& header = p.Headers[static_cast<std::size_t>(k)];
                static_cast<TraceHeader&>(CurrentTraceHeader) = header;
                FillTraceHeaderRecord(*record_, header.TraceNumber, header.Marker);
                record_->SamplesInTrace = samples_;
                const float* samples = p.Samples.data() + static_cast<std::size_t>(k) * stride_;
                output_.addOutput(samples, samples_);
                WriteTraceRecord(out_.file, samples, *record_, samples_, "", 0, Error);
                if (Error) {
                    stopped_ = true;
                    return;
                }
                traceWritten((p.First - 1) / p1_ + 1);
            }
            partWritten();
            if (CancelRequested) stopped_ = true;
        }
    }

    RecordFile& in_;
    const int inputFormat_, traces_, p1_, parts_, NX_, NT_, samples_;
    const std::size_t stride_;
    FilterOutput& output_;
    ReplacementOutput& out_;
    const std::unique_ptr<TraceImage> record_ = std::make_unique<TraceImage>();
    bool stopped_ = false;
};

} // namespace

bool BuildFkFilterMask(int NX, int NT, int TaperType, int TaperWidthTraces, int TaperWidthSamples, bool PassInside,
                       int PointCount)
{
    const int samples = NT / 2;
    if (!PolygonMask2D.create(NX, samples) || !PolygonWeights2D.create(NX, samples)) return false;
    BuildPolygonMask2D(NX, samples, TaperType, TaperWidthSamples, TaperWidthTraces, PassInside, 255, PointCount);
    if (TaperType > 0) return true;
    // Without a taper the outline belongs to the polygon.
    const std::uint8_t outline = PassInside ? 255 : 0;
    const int n = std::clamp(PointCount, 0, TraceSelectionCapacity);
    for (int i = 1; i < n; ++i)
        RasterisePolygonSegment(SelectedRangeStart[static_cast<std::size_t>(i)],
                                SelectedList7[static_cast<std::size_t>(i)],
                                SelectedRangeStart[static_cast<std::size_t>(i + 1)],
                                SelectedList7[static_cast<std::size_t>(i + 1)], [&](int x, int y, double, bool) {
                                    if (PolygonMask2D.inside(x, y)) PolygonMask2D(x, y) = outline;
                                });
    return true;
}

void ApplyFkFilterMask(ProfileArray& Array, int NX, int NT)
{
    const auto scale = [&](int row, int pair, std::uint8_t value) {
        const float w = static_cast<float>(value) / 255.0f;
        Array(row, 2 * pair - 1) *= w;
        Array(row, 2 * pair) *= w;
    };
    for (int h = 1; h <= NX; ++h) {
        const int pair = FkImageColumnPair(h, NX);
        const int mirror = FkMirrorImageTrace(h, NX);
        for (int m = 1; m <= NT / 2; ++m) {
            // The image element, and the element of opposite frequency and wavenumber whose
            // partner is the mirrored image trace.
            scale(FkImageRow(m, NT), pair, PolygonMask2D(h, m));
            scale(FkPartnerRow(FkImageRow(m, NT), NT), pair, PolygonMask2D(mirror, m));
        }
    }
}

double ApplyFkPowerLaw(ProfileArray& Array, int NX, int NT, double Exponent, double Reference)
{
    if (!(Reference > 0.0)) {
        double found = 0.0;
        for (int r = 1; r <= NT; ++r)
            for (int c = 1; c <= NX; ++c) {
                const double amplitude = std::hypot(static_cast<double>(Array(r, 2 * c - 1)), Array(r, 2 * c));
                if (!(amplitude > 1e-20) || !std::isfinite(amplitude)) continue;
                if (found == 0.0 || (Exponent > 0.0 ? amplitude > found : amplitude < found)) found = amplitude;
            }
        Reference = found > 0.0 ? found : 1.0;
    }
    const double logReference = std::log(Reference);
    for (int r = 1; r <= NT; ++r)
        for (int c = 1; c <= NX; ++c) {
            float& re = Array(r, 2 * c - 1);
            float& im = Array(r, 2 * c);
            double amplitude = 0.0, phase = 0.0;
            CartesianToPolar(re, im, amplitude, phase);
            double a = 0.0;
            if (amplitude > 1e-20)
                a = Reference == 1.0 ? RealPower(amplitude, Exponent)
                                     : std::exp(Exponent * (std::log(amplitude) - logReference));
            re = static_cast<float>(a * std::cos(phase));
            im = static_cast<float>(a * std::sin(phase));
        }
    return Reference;
}

void FkFilterProfile(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // The input is the amplitude image of the fk spectrum.
    const std::string image = SlotFileName[1];
    const int NX = NumberOfTraces, NT = 2 * SamplesPerTrace;
    const double imageStart = StartTime;
    const float imageIncrement = TimeIncrement;
    if (StepTimeIncrementRefused(Label, Error)) return;
    const FkSpectrumRecord left = FkSpectrumLeft;
    if (!left.Valid || left.ArrayGeneration != ProfileArray2D.generation() || left.NX != NX || left.NT != NT ||
        !SameDataFile(left.ImageData, image)) {
        ShowErrorOK("no fk spectrum of " + image + " in memory - processing step " + Label +
                    " needs the step fk spectrum just before it");
        Error = true;
        return;
    }
    const bool noise = CurrentStepParameters.x1 == RandomNoiseRegion;
    if (!noise && !polygonPresent(Label, Error)) return;
    Error = false;
    FkSpectrumLeft = FkSpectrumRecord{};

    // Stage 1: the fk domain.
    if (!noise) {
        const int count = std::min(SelectedTraceCount, TraceSelectionCapacity - 1);
        for (int i = 1; i <= count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            SelectedRangeStart[k] = std::clamp(SelectedTraces[k], 1, NX);
            SelectedList7[k] = imageSample(SelectedValues[k], imageStart, imageIncrement, NT);
        }
        if (!filterWithPolygon(NX, NT, Cells.P3, Cells.P4, Cells.P5, Cells.P2 == 0, closeGridPolygon(count))) {
            ProfileArray2D.release();
            Error = true;
            return;
        }
    }
    const bool imageWritten = WriteSpectrumImage(image, NX, [&](int h, float* samples) {
        const int pair = FkImageColumnPair(h, NX);
        for (int m = 1; m <= NT / 2; ++m) samples[m] = FkModulus(ProfileArray2D, FkImageRow(m, NT), pair);
    }, Error);
    SelectedTraceCount = 0;
    if (!imageWritten) {
        ProfileArray2D.release();
        return;
    }
    if (noise) ApplyFkPowerLaw(ProfileArray2D, NX, NT, Cells.P7);
    if (OfferFilteredFkSection) OfferFilteredFkSection(image);

    if (!ReturnToSpectrumSource(left.SourceData, Error)) {
        ProfileArray2D.release();
        return;
    }

    // Stage 2: the filtered window of the profile.
    int nx = NX, nt = NT;
    float amplitude = 0.0f;
    InverseTransformFk2D(amplitude, nx, nt, ProfileArray2D, Error);
    RecordFile in;
    const int inputFormat = SampleFormat, inputSamples = SamplesPerTrace;
    if (Error || !OpenStepInput(in, left.SourceData, NumberOfTraces, Error)) {
        ProfileArray2D.release();
        return;
    }
    const int t1 = left.FirstTrace, s1 = left.FirstSample;
    const int traces = SetWindowHeaderValues(t1, left.LastTrace, s1, left.LastSample);

    FilterOutput output(noise, Cells.P7);
    ReplacementOutput out(output.Name);
    const bool created = CreateNamedStepOutput(out, output.Name, traces, Error);
    int written = 0;
    bool ok = created && writeFilteredTraces(in, inputFormat, inputSamples, t1, traces, s1 - 1, true,
                                             [&] { ShowStepProgress(++written, traces); }, output, out, Error);
    in.close();
    ClearIOResult();
    ProfileArray2D.release();
    ok = ok && output.finish(out, traces, Error, [&] { AddStepHistoryEntry("fk filter", Cells); });
    if (!ok) Error = true;
}

void FkFilterLineParts(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const int traces = NumberOfTraces, samples = SamplesPerTrace, inputFormat = SampleFormat;
    Cells.P1 = std::clamp(Cells.P1, 1, std::max(traces, 1));
    Cells.TypeCode = std::max(Cells.TypeCode, 1);
    const int region = CurrentStepParameters.x1;
    const bool noise = region == RandomNoiseRegion;
    const bool builtRegion = region >= 2 && region <= 4;
    if (!noise && !builtRegion && !polygonPresent(Label, Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    Error = false;
    const int p1 = Cells.P1;
    const int parts = (traces + p1 - 1) / p1;
    const std::string frequencyUnit = FrequencyUnitOfTime(TimeDimension);

    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    FilterOutput output(noise, Cells.P7);
    ReplacementOutput out(output.Name);
    if (!CreateNamedStepOutput(out, output.Name, traces, Error)) return;

    ProgressAddLine("");
    ProgressBegin(parts, StepProgressInterval);
    bool ok = true;
    int written = 0, NX = 0, NT = 0;
    const auto traceWritten = [&](int C) {
        if (++written % StepProgressInterval != 0) return;
        ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(written) + " of " +
                                                 std::to_string(traces) + " traces - line part " + std::to_string(C) +
                                                 " of " + std::to_string(parts));
    };
    const auto partWritten = [] {
        ProgressStepIt();
        PumpEvents();
    };
    // The power of the noise mode is taken of amplitudes relative to the first part's largest
    // (smallest for a negative exponent): the scaling of the whole output by the ratio of its
    // sums at the end absorbs the factor, and no power of a raw amplitude passes the float range.
    // Later parts, side by side on threads, only read it.
    double powerReference = 0.0;
    const auto weigh = [&](ProfileArray& array) {
        if (noise && powerReference > 0.0)
            ApplyFkPowerLaw(array, NX, NT, Cells.P7, powerReference);
        else if (noise)
            powerReference = ApplyFkPowerLaw(array, NX, NT, Cells.P7, 0.0);
        else
            ApplyFkFilterMask(array, NX, NT);
    };
    for (int C = 1; C <= parts && ok; ++C) {
        // Parts of small arrays after the first go side by side, one per thread (the taper's
        // lengths, shrunk by the first load of a short window, stay with the one-part route).
        if (C == 2 && !FkTaperSwitch && 2 * static_cast<std::int64_t>(NX) * NT <= FkPartsSideBySideValues) {
            ok = PartsSideBySide(in, inputFormat, traces, p1, NX, NT, output, out)
                     .run(C, weigh, traceWritten, partWritten, Error);
            break;
        }
        const int first = (C - 1) * p1 + 1;
        FkWindowLoad load;
        // One trace per part: a window of two whose second trace loads as zeros. The input is
        // read in its own sample format, whatever the output's.
        const int outputFormat = SampleFormat;
        SampleFormat = inputFormat;
        ok = LoadFkWindow(Label, first, first + std::max(p1, 2) - 1, 1, samples, 0, load, Error, p1 == 1);
        SampleFormat = outputFormat;
        if (!ok) break;
        NX = load.NX, NT = load.NT;
        if (!noise && C == 1) {
            const ImageScale scale{NX, NT, load.WavenumberIncrement, load.FrequencyIncrement};
            if (builtRegion)
                buildRegionPolygon(region, scale,
                                   std::fabs(static_cast<double>(Cells.P7)) * fanVelocityScale(frequencyUnit));
            const int points = gridPolygonFromWavenumbers(scale);
            ok = BuildFkFilterMask(NX, NT, Cells.P3, RoundStepValue(Cells.P5), RoundStepValue(Cells.P4), Cells.P2 == 0,
                                   points);
            if (!ok) break;
        }
        weigh(ProfileArray2D);
        int nx = NX, nt = NT;
        float amplitude = 0.0f;
        InverseTransformFk2D(amplitude, nx, nt, ProfileArray2D, Error);
        if (Error) {
            ok = false;
            break;
        }
        const int count = std::min(p1, traces - first + 1);
        ok = writeFilteredTraces(in, inputFormat, samples, first, count, 0, false, [&] { traceWritten(C); }, output,
                                 out, Error);
        partWritten();
    }
    in.close();
    ClearIOResult();
    ProfileArray2D.release();
    PolygonMask2D.release();
    PolygonWeights2D.release();
    SelectedTraceCount = 0;
    ok = ok && output.finish(out, traces, Error, [&] {
        AddStepHistoryEntry(Label == "fk filter-sequence" ? std::string("fk filter") : Label, Cells);
    });
    if (!ok) Error = true;
}
