// The last stage of Load3DData: the second pass reads every trace of the data set (trace
// records straight from the file's pages or one after the other, ASCII lines, or scattered
// points interpolated onto the grid),
// prepares it (absolute values, envelope), clips it to +-32767, stores it at its cell (with
// the rescale steps, the subdivision part and the overlay shift), then post-processes the
// volume (squared values) and finishes the window's state.
//
// The new volume is built beside the one held and takes its place only when complete, so a
// load stopped by Cancel or by a read error keeps the previous volume. When the memory does
// not allow both at once, the previous volume is given back first; a failure then leaves the
// target empty and its counts 0. An overlay combines the values straight into the primary
// volume.

#include "views3d/Load3DData.h"

#include "base/NumericHelpers.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "base/WorkerThreads.h"
#include "filters2d/ProjectReconstruct3D.h"
#include "platform/MessageDialogs.h"
#include "processing/filters/Spectra.h"
#include "views3d/AsciiVolumeFile.h"
#include "views3d/HeaderValues.h"
#include "views3d/Load3DRun.h"
#include "views3d/MappedRecords.h"
#include "views3d/Processing3DOptions.h"
#include "views3d/SliceFilters.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/VolumeSampleLoops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// Where the samples of a trace come from.
class SampleSource {
public:
    explicit SampleSource(Load3DRun& run) : run_(run) {}

    // Opens the data; false after the load has been ended.
    bool open()
    {
        if (run_.Kind != 1) {
            if (!records_.openRead(run_.FileName, static_cast<std::size_t>(run_.RecordSize)))
                return run_.Refuse(false, "error during reading file");
            SeekRecord64(records_, 0);
            return true;
        }
        if (!text_.open(run_.FileName)) return run_.Refuse(false, "error during reading file");
        if (run_.Scattered) return readPoints();
        return true;
    }

    // Samples of trace w into TraceSamples[1..count]; false on a read error.
    bool read(std::int64_t w, int count)
    {
        if (run_.Kind != 1) {
            ReadTraceRecord(records_, TraceSamples, count);
            return true;
        }
        const float factor = Volume3DAmplitudeFactor[run_.VolumeNo == 2 ? 2 : 1];
        if (!run_.Scattered) {
            float row[4] = {};
            for (int k = 1; k <= count; ++k) {
                const AsciiColumnReader::Line line = text_.next(row);
                if (line == AsciiColumnReader::Line::Bad) return false;
                TraceSamples[static_cast<std::size_t>(k)] = line == AsciiColumnReader::Line::Values ? factor * row[3] : 0.0f;
            }
            return true;
        }
        interpolate(w, count, factor);
        return true;
    }

    // Every record was read.
    bool complete(std::int64_t traces) { return run_.Kind == 1 || FilePos64(records_) >= traces; }

private:
    // All points of a scattered data set.
    bool readPoints()
    {
        const std::int64_t n = run_.AsciiTraces * run_.AsciiLines * run_.AsciiSamples;
        try {
            points_.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            return run_.Refuse(true, "not enough memory for the " + std::to_string(n) + " points of " + run_.FileName +
                                         " - not loaded");
        }
        float row[4] = {};
        for (std::int64_t p = 0; p < n; ++p) {
            if (text_.next(row) != AsciiColumnReader::Line::Values)
                return run_.Refuse(true, "error during reading file");
            points_[static_cast<std::size_t>(p)] = {row[0], row[1], row[2], row[3]};
        }
        return true;
    }

    // Inverse-distance weighting (cubed distances) of every point at the grid node of trace w.
    void interpolate(std::int64_t w, int count, float factor)
    {
        const std::int64_t i = (w - 1) % std::max(Volume3DXCount, 1) + 1;
        const std::int64_t j = (w - 1) / std::max(Volume3DXCount, 1) + 1;
        const double x = Volume3DXStart + static_cast<double>(i - 1) * Volume3DXIncrement;
        const double y = Volume3DYStart + static_cast<double>(j - 1) * Volume3DYIncrement;
        const double z0 = Volume3DZStart[run_.VolumeNo == 2 ? 2 : 1];
        for (int k = 1; k <= count; ++k) {
            const double z = z0 + static_cast<double>(k - 1) * Volume3DTimeIncrement;
            double sum = 0.0, weights = 0.0, value = 0.0;
            bool onNode = false;
            for (const Point& p : points_) {
                const float dx = static_cast<float>(std::fabs(p.x - x));
                const float dy = static_cast<float>(std::fabs(p.y - y));
                const float dz = static_cast<float>(std::fabs(p.z - z));
                const double d = static_cast<double>(dx) * dx * dx + static_cast<double>(dy) * dy * dy +
                                 static_cast<double>(dz) * dz * dz;
                if (d == 0.0) {
                    value = p.value;
                    onNode = true;
                    break;
                }
                sum += p.value / d;
                weights += 1.0 / d;
            }
            if (!onNode) value = weights > 0.0 ? sum / weights : 0.0;
            TraceSamples[static_cast<std::size_t>(k)] = factor * static_cast<float>(value);
        }
    }

    struct Point {
        float x, y, z, value;
    };
    Load3DRun& run_;
    RecordFile records_;
    AsciiColumnReader text_;
    std::vector<Point> points_;
};

// The envelope of TraceSamples[1..count]; values just above 32767 (below 34000) become 32767.
void envelope(int count)
{
    int n = 2;
    NextPowerOfTwo(count, n);
    std::fill(TraceSamples.begin() + count + 1, TraceSamples.begin() + n + 1, 0.0f);
    bool skipped = false;
    ComplexTraceAttribute(TraceSamples, TraceSamples2, n, TimeIncrement * 1000.0f, "envelope", skipped);
    for (int k = 1; k <= count; ++k) {
        float v = TraceSamples2[static_cast<std::size_t>(k)];
        if (v > 32767.0f && v < 34000.0f) v = 32767.0f;
        TraceSamples[static_cast<std::size_t>(k)] = v;
    }
}

// Stores samples[1..count] (within +-32767) into cells[1..cellCount] by the sample step, or
// combines them with the cells of an overlay.
void storeTrace(const float* samples, int count, int step, std::int16_t* cells, int cellCount, bool overlay,
                bool keepLarger)
{
    for (int k = 1; k <= count; ++k) {
        const int s = (k - 1) / step + 1;
        if (s > cellCount) break;
        const std::int16_t value = RoundedVolumeCell(samples[k]);
        if (!overlay) {
            cells[s] = value;
        } else if (keepLarger) {
            if (std::abs(value) > std::abs(cells[s])) cells[s] = value;
        } else {
            cells[s] = static_cast<std::int16_t>((cells[s] + value) / 2);
        }
    }
}

// Squared values of the whole volume, scaled by the mean or the largest magnitude.
// The image filters of the 3D processing options over every time slice of a secondary volume.
// A filtered value beyond the 16-bit range is held at its limit rather than wrapped.
void filterVolumeSlices(T3DSmallIntArray& volume)
{
    const Processing3DOptionsRecord& o = Qdx3DProcessingOptions;
    if (!o.Panel6Visible || !(o.MedianFilter || o.DilationErosionFilter || o.SharpenEdges)) return;
    View3DColumns = std::min(Volume3DXCount, View3DCutGrid::Size);
    View3DRows = std::min(Volume3DYCount, View3DCutGrid::Size);
    View3DCutCount = Volume3DSampleCount;
    for (int k = 1; k <= Volume3DSampleCount; ++k) {
        for (int i = 1; i <= View3DColumns; ++i)
            for (int j = 1; j <= View3DRows; ++j) View3DSlice(i, j) = volume(i, j, k);
        if (o.MedianFilter) FilterSlice(SliceMedian, o.FilterSize);
        if (o.DilationErosionFilter) {
            FilterSlice(SliceDilation, o.FilterSize);
            FilterSlice(SliceErosion, o.FilterSize);
        }
        if (o.SharpenEdges) TransformSliceAmplitudes(o.SharpenEdgesStrength);
        for (int i = 1; i <= View3DColumns; ++i)
            for (int j = 1; j <= View3DRows; ++j)
                volume(i, j, k) = static_cast<std::int16_t>(std::clamp(View3DSlice(i, j), -32768, 32767));
    }
}

void squareVolume(Load3DRun& run, T3DSmallIntArray& volume)
{
    double sum = 0.0;
    double largest = run.Kind == 1 ? run.FirstPassLargest : 0.0;
    std::int64_t cells = 0;
    for (int i = 1; i <= Volume3DXCount; ++i)
        for (int j = 1; j <= Volume3DYCount; ++j) {
            const std::int16_t* c = volume.trace(i, j);
            for (int k = 1; k <= Volume3DSampleCount; ++k) {
                const double a = std::abs(c[k]);
                sum += a;
                largest = std::max(largest, a);
            }
            cells += Volume3DSampleCount;
        }
    const double mean = cells > 0 ? sum / static_cast<double>(cells) : 0.0;
    double divisor = 1.0;
    if (Qdx3DProcessingOptions.SquareAmplitudesUseMean && mean > 0.0)
        divisor = 1.0 / mean;
    else if (largest > 0.0)
        divisor = 1.0 / largest;
    for (int i = 1; i <= Volume3DXCount; ++i)
        for (int j = 1; j <= Volume3DYCount; ++j) {
            std::int16_t* c = volume.trace(i, j);
            for (int k = 1; k <= Volume3DSampleCount; ++k) {
                const double v = c[k];
                double squared = v * v * divisor * (v < 0.0 ? -1.0 : 1.0);
                if (std::fabs(squared) > 32000.0) {
                    squared = squared < 0.0 ? -32000.0 : 32000.0;
                    run.Clipped = true;
                }
                c[k] = static_cast<std::int16_t>(std::nearbyint(squared));
            }
        }
}

// A failed second pass: the previous values back; a target given back before stays empty
// and is described as such.
bool abandon(Load3DRun& run, bool released, const std::string& message = {})
{
    run.Refuse(true, message);
    if (released) {
        Volume3DTraceCount = Volume3DLineCount = 0;
        Volume3DXCount = Volume3DYCount = Volume3DSampleCount = 0;
        ResetVolume3DRanges();
    }
    return false;
}

// Which cells each trace of the second pass goes to: the line bookkeeping by ensemble number
// and the target cell with rescale steps, subdivision part and overlay shift. Plain numbers
// only, so that it can run inside a visit of mapped records.
struct TracePlacement {
    T3DSmallIntArray* target;
    bool xy;
    int shift;          // traces added to the cell's trace number (an accepted overlay shift)
    int tracesInLine = 1, line = 1;
    std::int32_t remembered = 0;
    bool started = false;
    int range = 0;      // TraceRange bits gathered over the traces

    // The cells of the next trace, whose ensemble number is given; null outside the volume.
    std::int16_t* next(std::int32_t ensemble)
    {
        if (started && ensemble == remembered) {
            ++tracesInLine;
        } else if (started) {
            tracesInLine = 1;
            ++line;
        }
        started = true;
        remembered = ensemble;
        const int t = (tracesInLine - 1) / Volume3DTraceStep + 1 - (Volume3DPart - 1) * Volume3DTraceCount + shift;
        const int l = (line - 1) / Volume3DLineStep + 1;
        if (t < 1 || t > Volume3DTraceCount || l < 1 || l > Volume3DLineCount) return nullptr;
        return xy ? target->trace(t, l) : target->trace(l, t);
    }
};

// The progress of trace w of n: at every 10 % reached the memo's status line becomes
// "<p> % finished" and the bar moves.
void showTraceProgress(Load3DRun& run, std::int64_t w, std::int64_t n, int& previousP)
{
    const int p = static_cast<int>(std::lrint(static_cast<double>(w) * 100.0 / static_cast<double>(n)));
    if (p % 10 == 0 && p != previousP) {
        run.Window.ScrollMemoDelete(1);
        run.Window.ScrollMemoAdd(std::to_string(p) + " % finished");
        ProgressSetPosition(p);
    }
    previousP = p;
}

// With rescale steps several traces go to one cell (a group of a line's traces, the same
// position of a group of lines), and the cell keeps the last of them in file order. Of the
// cells[0 .. count-1] of a part's traces, every cell but that of the last trace to reach it
// becomes null (the spare trace), so that each cell is written once, by whichever thread takes
// its trace.
void keepLastTraceOfEachCell(std::int16_t** cells, std::int64_t count)
{
    std::unordered_set<const std::int16_t*> reached;
    reached.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = count - 1; i >= 0; --i)
        if (cells[i] != nullptr && !reached.insert(cells[i]).second) cells[i] = nullptr;
}

// The traces of a trace-data file that go into their cells as they are (no preparation,
// overlay or sample step, 16-bit or float samples), straight from the file's pages. Per part
// of the file the headers are taken in order (the line bookkeeping), then the samples of the
// part's traces are stored on the worker threads, each a run of traces of its own.
bool storeMappedTraces(Load3DRun& run, TracePlacement& placement, bool released)
{
    const MappedRecordFile file(run.FileName, run.RecordSize);
    const std::int64_t total = NumberOfTraces;
    const int count = run.FileSamples;
    const std::size_t sampleOffset =
        static_cast<std::size_t>(TraceRecordHeaderSize()) + (SampleFormat == 3 ? 4u : 2u); // slot 1
    const bool floats = SampleFormat == 3;
    const std::int64_t PartTraces = file.recordsPerPart();
    std::vector<std::int16_t*> cellsOf(static_cast<std::size_t>(PartTraces));
    const int threads = WorkerThreadsFor(static_cast<int>(PartTraces));
    // Traces outside the volume go to a spare trace of their thread (only their range counts).
    std::vector<std::int16_t> spares(static_cast<std::size_t>(threads) * (static_cast<std::size_t>(count) + 1));
    std::vector<int> ranges(static_cast<std::size_t>(threads), 0);
    std::int32_t lastEnsemble = 0;
    int previousP = -1;
    for (std::int64_t first = 0; first < total; first += PartTraces) {
        const std::int64_t part = std::min(PartTraces, total - first);
        std::int16_t** const cells = cellsOf.data();
        auto place = [&placement, &lastEnsemble, cells, first](const unsigned char* record, std::int64_t i) {
            TraceHeader h;
            TraceHeaderFromRecord(record, h);
            lastEnsemble = h.EnsembleNo;
            cells[i - first] = placement.next(h.EnsembleNo);
        };
        bool read = file.visit(first, part, true, place);
        if (read && (Volume3DTraceStep > 1 || Volume3DLineStep > 1)) keepLastTraceOfEachCell(cells, part);
        if (read) {
            const int pieces = static_cast<int>(std::min<std::int64_t>(threads, part));
            std::vector<char> pieceRead(static_cast<std::size_t>(pieces), 0);
            ParallelFor(pieces, threads, [&](int piece, int worker) {
                const std::int64_t from = first + part * piece / pieces, to = first + part * (piece + 1) / pieces;
                std::int16_t* const spare = spares.data() + static_cast<std::size_t>(worker) * (static_cast<std::size_t>(count) + 1);
                int range = 0;
                auto store = [&range, cells, first, spare, sampleOffset, floats, count](const unsigned char* record,
                                                                                        std::int64_t i) {
                    std::int16_t* target = cells[i - first];
                    range |= StoreRecordSamples(record + sampleOffset, floats, count, target ? target : spare);
                };
                pieceRead[static_cast<std::size_t>(piece)] = file.visit(from, to - from, false, store) ? 1 : 0;
                ranges[static_cast<std::size_t>(worker)] |= range;
            });
            read = std::find(pieceRead.begin(), pieceRead.end(), 0) == pieceRead.end();
        }
        if (!read) return abandon(run, released, "error during reading file");
        CurrentTraceHeader.EnsembleNo = lastEnsemble;
        for (std::int64_t w = first + 1; w <= first + part; ++w) showTraceProgress(run, w, total, previousP);
        PumpEvents();
        if (CancelRequested) return abandon(run, released);
    }
    for (const int range : ranges) placement.range |= range;
    return true;
}

// Every other way: trace by trace into TraceSamples, prepared, clipped and stored.
bool storeTraces(Load3DRun& run, TracePlacement& placement, bool overlay, bool released)
{
    SampleSource source(run);
    if (!source.open()) return false;
    const int preparation = Volume3DPreparation[run.VolumeNo == 2 ? 2 : 1];
    const bool keepLarger = preparation == 2 || Qdx3DProcessingOptions.OverlayUseAlwaysMaxValue;
    const std::int64_t total = NumberOfTraces;
    const int count = run.FileSamples, samples = SamplesPerTrace;
    int previousP = -1;
    for (std::int64_t w = 1; w <= total; ++w) {
        if (!source.read(w, count)) return abandon(run, released, "error during reading file");
        if (run.Kind == 1) {
            if ((w - 1) % run.AsciiTraces == 0) CurrentTraceHeader.EnsembleNo += 1;
            if (run.Scattered) {
                run.Window.ScrollMemoDelete(1);
                run.Window.ScrollMemoAdd(
                    std::to_string(std::lrint(static_cast<double>(w) * 100.0 / static_cast<double>(total))) + " % finished");
            }
        }
        if (preparation == 1)
            for (int k = 1; k <= count; ++k) TraceSamples[static_cast<std::size_t>(k)] = std::fabs(TraceSamples[static_cast<std::size_t>(k)]);
        else if (preparation == 2)
            envelope(count);

        std::int16_t* cells = placement.next(CurrentTraceHeader.EnsembleNo);
        if (cells && !overlay && Volume3DSampleStep == 1 && count <= samples) {
            placement.range |= StoreClippedTrace(TraceSamples.data(), count, cells);
        } else {
            placement.range |= ClipTraceSamples(TraceSamples.data(), count);
            if (cells) storeTrace(TraceSamples.data(), count, Volume3DSampleStep, cells, samples, overlay, keepLarger);
        }
        showTraceProgress(run, w, total, previousP);
        // Interpolated traces are slow: Cancel is looked at after each of them.
        if (!overlay && Load3DCancelled(run.Scattered ? 0 : w)) return abandon(run, released);
    }
    if (!source.complete(total)) return abandon(run, released, "error during reading file");
    return true;
}

// Preparation 4 on the loaded volume, in place; a stop keeps the volume as loaded.
void projectAndReconstruct(const Load3DRun& run)
{
    const Volume3DProjectionSettingsRecord& r = Volume3DProjectionSettings[run.VolumeNo == 2 ? 2 : 1];
    const ProjectionSettings settings{r.CellSize,  r.Integers[0], r.Integers[1], r.Integers[2],
                                      r.Reals[0], r.Reals[1],    r.Reals[2],    r.Reals[3]};
    // The volume's first index is the trace within the line for XY sorting, else the line.
    bool stopped = false;
    ProjectAndReconstruct3D(stopped, "", settings, true, Volume3DLineCount, Volume3DTraceCount,
                            &run.Volume == &Volume3D ? 1 : 2, Volume3DSortingIsXY() ? 0 : 1);
}

} // namespace

bool ReadVolumeSamples(Load3DRun& run)
{
    const bool overlay = Volume3DOverlayLoading;
    const bool xy = Volume3DSortingIsXY();
    const int traces = Volume3DTraceCount, lines = Volume3DLineCount, samples = SamplesPerTrace;
    const std::int64_t n1 = (xy ? traces : lines) + 1, n2 = (xy ? lines : traces) + 1, n3 = samples + 1;
    if (run.Kind == 1) run.FileSamples = samples;
    const int preparation = Volume3DPreparation[run.VolumeNo == 2 ? 2 : 1];

    T3DSmallIntArray fresh;
    bool released = false;
    if (overlay) {
        if (run.Volume.length1() != n1 || run.Volume.length2() != n2 || run.Volume.length3() != n3)
            return run.Refuse(true, "the primary volume does not match " + run.FileName + " - no overlay");
    } else {
        const std::uint64_t bytes = SmallIntVolumeBytes(n1, n2, n3);
        const std::uint64_t limit = Volume3DMemoryLimit();
        const std::uint64_t others = Volume3DBytesHeldBeside(run.Volume);
        if (!run.Volume.empty() && limit > 0 && bytes + others + run.Volume.bytes() > limit) {
            run.Volume.release();
            released = true;
        }
        if (!fresh.allocate(n1, n2, n3))
            return abandon(run, released,
                           "not enough memory for the 3D volume of " + run.FileName + " (" + std::to_string(bytes / 1024) +
                               " kbyte) - not loaded");
    }

    CurrentTraceHeader.EnsembleNo = 0;
    if (Volume3DSubdivide)
        ProfileStartPosition += static_cast<double>(Volume3DPart - 1) * Volume3DTraceCount * static_cast<double>(TraceIncrement);
    UpdateVolume3DGeometry();

    const bool shifted = xy && run.VolumeNo == 2 && Volume3DShiftAccepted && Volume3DTraceShift != 0 && overlay;
    TracePlacement placement{overlay ? &run.Volume : &fresh, xy, shifted ? Volume3DTraceShift : 0};
    const PassProgress progress;
    const bool direct = run.Kind != 1 && preparation == 0 && !overlay && Volume3DSampleStep == 1 &&
                        run.FileSamples <= samples && (SampleFormat == 2 || SampleFormat == 3) &&
                        MappedRecordFile(run.FileName, run.RecordSize).mappable();
    if (!(direct ? storeMappedTraces(run, placement, released) : storeTraces(run, placement, overlay, released)))
        return false;
    if (placement.range & TraceAbove32767) run.Clipped = true;
    if (placement.range & TraceAbove10) run.AllValuesSmall = false;

    if (Qdx3DProcessingOptions.SquareAmplitudes) squareVolume(run, *placement.target);
    if (run.Clipped)
        ShowMessageDialog(MessageKind::Warning,
                          "warning - datavalues > 32767 found - clipping has been done - please decrase data values using "
                          "arithmetic function multiplication",
                          mbOK);
    else if (run.AllValuesSmall)
        ShowMessageDialog(MessageKind::Warning,
                          "warning - all datavalues < 10 - data resolution in 3D is very small - please increase data "
                          "values using arithmetic function multiplication",
                          mbOK);
    if (run.VolumeNo == 2) filterVolumeSlices(*placement.target);
    if (!overlay) run.Volume.swap(fresh);
    if (preparation == 4) projectAndReconstruct(run);
    return true;
}

void ResetNormalize3DCuts(Load3DWindow& Window)
{
    ResetNormalize3DCutTable();
    Window.ShowNormalize3DCuts();
}

void FinishLoad(Load3DRun& run)
{
    Load3DWindow& w = run.Window;
    ResetVolume3DRanges();
    w.ResetViewControls();
    if (run.VolumeNo == 2 && Volume3DOverlayLoading) {
        ProfileStartPosition = Volume3DPrimaryStart;
        ProfilePosition3 = Volume3DPrimaryConstant;
    }
    // The views are set up and drawn from this header whatever the other windows read later.
    if (run.VolumeNo == 1) KeepVolume3DHeader(Volume3DFileName[1]);
    w.Setup3DView(run.VolumeNo);
    run.Hourglass.reset();
    if (run.VolumeNo == 1 || Volume3DOverlayActive) {
        if (!w.CubeMode()) w.Plot3DView();
    } else if (run.VolumeNo == 2) {
        w.ShowSecondView();
    }
    if (run.VolumeNo == 1 && !Normalize3DCutTable[0].Curve.empty()) ResetNormalize3DCuts(w);
    if (run.VolumeNo == 2) {
        ProfileStartPosition = Volume3DPrimaryStart;
        ProfilePosition3 = Volume3DPrimaryConstant;
    }
    if (run.VolumeNo == 1 && w.SlicesViewMode() && run.DistortionFreeWasChecked) w.SetDistortionFree(true);
}
