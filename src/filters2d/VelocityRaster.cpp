/*
 * Builds velocity rasters and reads them back for the steps that migrate or convert with them.
 * PrepareVelocityStepFile sorts out what file a step was given; a model list or hyperbola file is
 * loaded into shared lists and turned into a raster by GenerateVelocityFile2D. On the reading side
 * VelocitySourceReady checks the source and fills a VelocityRaster, from which RasterVelocityTrace
 * loads one trace with read() and then answers at(). Much of the work runs through the shared
 * header variables, so both sides borrow them and put the profile's values back, and the order of
 * those swaps matters.
 */
#include "filters2d/VelocityRaster.h"

#include "picks/SectionImageHooks.h"

#include "base/DataFileOperations.h"
#include "base/PrivateWorkPair.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "display/Hyperbolas.h"
#include "filters2d/SubSequenceSteps.h"
#include "filters2d/VelocityModels2D.h"
#include "processing/WholeFileStep.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFileNeeds.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <memory>

namespace {

// The header variables the raster generation changes, put back when it ends whichever way.
class RasterHeaderScope {
public:
    RasterHeaderScope()
        : plotMode_(PlotMode), plotScale_(PlotScale), zeroLevel_(AmplitudeZeroLevel), format_(SampleFormat),
          traces_(NumberOfTraces), history_(ProcessingHistory), header_(ParameterFilePath),
          output_(StepResultParameterFilePath)
    {
        // The bytes are copied through a TraceHeader pointer, so the saved header includes the six
        // spare integers that CopyTraceHeader would leave out.
        std::memcpy(static_cast<void*>(&traceHeader_), static_cast<const TraceHeader*>(&CurrentTraceHeader),
                    sizeof traceHeader_);
    }
    ~RasterHeaderScope()
    {
        // Runs on every way out of GenerateVelocityFile2D, also after a successful commit. The
        // raster's own header values must therefore be committed while the scope is still alive.
        PlotMode = plotMode_;
        PlotScale = plotScale_;
        AmplitudeZeroLevel = zeroLevel_;
        SampleFormat = format_;
        NumberOfTraces = traces_;
        ProcessingHistory = history_;
        ParameterFilePath = header_;
        StepResultParameterFilePath = output_;
        std::memcpy(static_cast<TraceHeader*>(&CurrentTraceHeader), &traceHeader_, sizeof traceHeader_);
    }
    // A copy would put the saved values back a second time, possibly over later changes, so
    // copying is ruled out.
    RasterHeaderScope(const RasterHeaderScope&) = delete;
    RasterHeaderScope& operator=(const RasterHeaderScope&) = delete;

private:
    std::string plotMode_;
    float plotScale_, zeroLevel_;
    int format_, traces_;
    ProcessingHistoryType history_;
    std::string header_, output_;
    TraceHeader traceHeader_{};
};

// "ns" or "ps" data, on which a raster of values from 1 on holds relative permittivities.
bool permittivityData() { return TimeDimension == "ns" || TimeDimension == "ps"; }

} // namespace

void CopyTraceHeader(TraceHeader& dest, const TraceHeader& src)
{
    // The plain assignment below overwrites the whole structure, so the spare integers of dest are
    // set aside first and laid back afterwards.
    std::int32_t spare[6];
    std::memcpy(spare, dest.Spare, sizeof spare);
    dest = src;
    std::memcpy(dest.Spare, spare, sizeof spare);
}

bool GenerateVelocityFile2D(const std::string& FileName, int Source, bool Show, int ShowMode, bool UseData,
                            bool DepthMode, bool Average)
{
    const std::string input = SlotFileName[1];
    // Written as a negated comparison so that a NaN increment is refused as well as zero or a
    // negative one. Both refusals come before the scope below, when no shared header variable has
    // been changed yet.
    if (UseData && !(TimeIncrement > 0.0f)) {
        ShowErrorOK("time increment of " + input + " is not above 0 - velocity file " + FileName + " not written");
        return false;
    }
    if (UseData && SameDataFile(FileName, input)) {
        ShowErrorOK("inputfile name = output file name - please change processing label");
        CancelRequested = true;
        return false;
    }
    // Must stand before the first change of a header variable; from here on each return restores
    // the profile's values.
    RasterHeaderScope kept;
    // A cancel left over from earlier would otherwise end the loop after its first trace and
    // discard the raster.
    CancelRequested = false;
    const int traces = std::max(NumberOfTraces, 0);
    const int samples = SamplesPerTrace;
    const int inputFormat = SampleFormat;
    RecordFile in;
    bool failed = false;
    if (UseData && !OpenStepInput(in, input, traces, failed)) return false;

    SampleFormat = 1;
    // The record size is taken only after SampleFormat has been switched to 1, because it must fit
    // the velocity records and not those of the input.
    const auto recordSize = static_cast<std::int64_t>(TraceRecordSize());
    ReplacementOutput out(FileName);
    if (!out.create(static_cast<std::size_t>(recordSize))) {
        ShowErrorOK("error during opening outputdatafile " + FileName + " - " + out.failure());
        return false;
    }
    out.file.setWriteBuffer(DefaultWriteBuffer);

    // Samples are counted from 1, so element 0 stays unused. The zeros set here are also what a
    // source other than 0 or 1 writes, since nothing fills the buffer then.
    std::vector<float> velocities(static_cast<std::size_t>(samples) + 2, 0.0f);
    std::vector<float> inputTrace(static_cast<std::size_t>(samples) + 2, 0.0f);
    const std::span<float> span(velocities);
    // The colour scale comes from the range of all velocities written.
    double vmin = 0.0, vmax = 0.0;
    bool anyValue = false;
    ProgressBegin(traces, StepProgressInterval);
    // Kept across the whole loop: neighbouring traces mostly fall into the same bracket, and a
    // fresh object for each trace would read the model files again.
    const auto models = std::make_unique<BracketingModels>();
    const auto record = std::make_unique<TraceImage>();
    int written = 0;
    for (int k = 1; k <= traces; ++k) {
        if (UseData) {
            // The shared sample format is switched to the input's for the read and back to 1 at
            // once, since the velocity trace is written further down in the same pass.
            SampleFormat = inputFormat;
            ReadTraceRecord(in, inputTrace.data(), samples);
            SampleFormat = 1;
        }
        // The header distance is that of the trace just read, so it can serve only with UseData.
        // Otherwise the position is counted from the profile start: with an increment of 0.5 and a
        // start of 10, trace 3 lies at 11.
        const double x = UseData && TraceHeaderDistances
                             ? CurrentTraceHeader.Distance
                             : (k - 1) * static_cast<double>(TraceIncrement) + ProfileStartPosition;
        if (Source == 0) {
            SelectBracketingModels(VelocityModelList, VelocityModelCount, *models, x, false);
            const double start = models->ScratchVelocities[1];
            if (Average)
                ComputeSampleVelocities2D(*models, start, 1, samples, StartTime, TimeIncrement, DepthMode, true, span, 1);
            else
                ComputeSampleIntervalVelocities2D(*models, start, 1, samples, StartTime, TimeIncrement, DepthMode, true,
                                                  span, 1);
        } else if (Source == 1) {
            for (int i = 1; i <= samples; ++i)
                velocities[static_cast<std::size_t>(i)] = VelocityFromHyperbolaList(
                    x, StartTime + (i - 1) * static_cast<double>(TimeIncrement), TimeIncrement, TraceIncrement, "ALLE");
        }
        for (int i = 1; i <= samples; ++i) {
            const double v = velocities[static_cast<std::size_t>(i)];
            // The first value sets both ends of the range; starting from 0 would pull the lower
            // end of the colour scale down to 0.
            vmin = anyValue ? std::min(vmin, v) : v;
            vmax = anyValue ? std::max(vmax, v) : v;
            anyValue = true;
        }
        // With UseData this is the header of the trace just read; without it the same current
        // header goes into each record.
        static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
        WriteTraceRecord(out.file, velocities.data(), *record, samples, FileName, recordSize, failed);
        if (failed) break;
        // Counted only once the record has been written, as this number becomes the trace count of
        // the raster's header.
        written = k;
        ShowStepProgress(k, traces);
        if (CancelRequested) break;
    }
    const bool cancelled = CancelRequested;
    in.close();
    ClearIOResult();
    // After a cancel or a failed write nothing takes the place of an earlier raster of the
    // name (a step reading it would take its missing traces for zero velocities).
    if (failed || cancelled) return false;
    NumberOfTraces = written;

    // The raster's own history entry: the running step's label, group code and flags, no
    // parameters (the running step keeps its own).
    StepParameters entry = CurrentStepParameters;
    entry.TypeCode = entry.p1 = entry.p2 = entry.p3 = entry.x1 = entry.x2 = entry.x3 = entry.x4 = 0;
    entry.p4 = entry.p5 = entry.p6 = entry.p7 = 0.0f;
    RecordStepInHistory(entry);

    PlotMode = "Pointmode";
    SampleFormat = 1;
    if (anyValue) {
        // Each end of the range is widened by a tenth of its value, so a raster of one constant
        // positive velocity still has a span. Velocities from 1000 to 2000 become 900 to 2200,
        // giving a zero level of 1550 and a scale of 4096 / 1300, about 3.15. A raster of zeros
        // keeps the profile's scale.
        vmax += 0.1 * vmax;
        vmin -= 0.1 * vmin;
        if (vmax > 0.0) PlotScale = static_cast<float>(2048.0 / vmax);
        if (vmax > vmin) {
            AmplitudeZeroLevel = static_cast<float>((vmin + vmax) * 0.5);
            PlotScale = static_cast<float>(4096.0 / (vmax - vmin));
        }
    }
    // The raster and its header take their places together.
    StepResultParameterFilePath = DataFilePairRule(FileName);
    bool commitFailed = false;
    if (!CommitStepOutputPair(out, commitFailed)) return false;
    ProgressAddLine("velocity file created");
    // The hook may be unset, hence the test. It is called while the shared header variables still
    // hold the raster's values.
    if (Show && OfferVelocityFile2D) OfferVelocityFile2D(ShowMode, FileName);
    return true;
}

bool PrepareVelocityStepFile(const std::string& file, bool& Handled)
{
    const StepParameters& s = CurrentStepParameters;
    // Set ahead of the early returns for the two steps named below. For a step that is not handled
    // the function returns true with Handled false, so a caller has to look at both.
    Handled = true;
    if (s.ProcessingLabel == "topography migration") {
        TopographyFileName = file;
        return true;
    }
    if (s.ProcessingLabel == "VSP corridor stack") {
        VspVelocityFileName = file;
        return true;
    }
    Handled = IsVelocityStep(s);
    if (!Handled) return true;
    if (VelocityStepReadsRaster(s)) {
        // Only the name is noted here; the raster's header is read later through
        // VelocitySourceReady.
        SecondDataFileName = file;
        return true;
    }
    bool failed = false;
    const bool modelList = VelocityStepReadsModelList(s);
    if (modelList) {
        ReadVelocityModelList2D(VelocityModelList, VelocityModelCount, file, failed);
        // A list none of whose models is a file that opens gives velocities of 0 everywhere.
        bool readable = false;
        // One model that exists is enough, so the search stops at the first. The overload with an
        // error code makes a missing or unreachable file count as not readable instead of
        // throwing.
        for (int i = 1; i <= VelocityModelCount && !failed && !readable; ++i) {
            const std::string model = ResolveExistingPath(ModelDirectoryPrefix + VelocityModelList[static_cast<std::size_t>(i)]);
            std::error_code error;
            readable = std::filesystem::is_regular_file(model, error);
        }
        if (!failed && !readable) {
            ShowErrorAbort("no 1D-model of the 2D-file " + file + " can be opened - processing step " +
                           s.ProcessingLabel + " not possible");
            failed = true;
        }
    } else {
        float factor = 1.0f;
        ReadHyperbolaFile(file, failed, factor, true);
    }
    if (failed) return false;
    // The raster is the run's own until the step ends (VelocityRasterOfRun): another run in the
    // project never reads it, nor this run another's.
    VelocityFilePath = ProjectDirectory + "/ROHDATA/VELOC0001.DAT";
    ProgressClearLines();
    StatusLineIndex = 0;
    ProgressAddLine("generate 2D-velocity file");
    ProgressAddLine("from input file: " + SlotFileName[1]);
    ProgressAddLine("velocity file: " + VelocityFilePath);
    StatusLineIndex += 3;
    // The data go to the run's own write name, while the status lines show VelocityFilePath. The
    // input profile is read for its trace positions, and a model list is evaluated in depth mode
    // as average velocities; those last two flags have no effect on a hyperbola list.
    return GenerateVelocityFile2D(VelocityRasterOfRun::writeName(VelocityFilePath), modelList ? 0 : 1, false, 0, true,
                                  true, true);
}

bool ReadVelocityRasterHeader(const std::string& FileName, const std::string& label, VelocityRaster& Raster)
{
    // The header read and the velocities read while the step runs are one commit's pair.
    auto pair = std::make_shared<const PairReadScope>(FileName);
    if (!pair->failure().empty()) {
        ShowErrorOK(pair->failure() + " - processing step " + label + " not possible");
        return false;
    }
    const std::string keptHeaderPath = ParameterFilePath;
    // The raster's header is read into the same shared variables that describe the profile, so its
    // layout must be copied out before the input's header is loaded again.
    ParameterFilePath = DataFilePairRule(FileName);
    // A raster that cannot be read is reported below, naming the step.
    const bool showErrors = ShowParameterReadErrors;
    ShowParameterReadErrors = false;
    ReadParameterFile(1, 1, 0);
    ShowParameterReadErrors = showErrors;
    // Kept in a local because the second header read below can change ParameterReadFailed and
    // replaces the trace and sample counts.
    const bool read = !ParameterReadFailed && NumberOfTraces > 0 && SamplesPerTrace > 0;
    if (read) pair->betweenHeaderAndData();
    Raster.Pair = read ? pair : nullptr;
    Raster.FileName = FileName;
    Raster.TraceCount = NumberOfTraces;
    Raster.Samples = SamplesPerTrace;
    Raster.StartPosition = ProfileStartPosition;
    Raster.StartTime = StartTime;
    Raster.TraceIncrement = TraceIncrement;
    Raster.TimeIncrement = TimeIncrement;
    Raster.SampleFormat = SampleFormat;
    Raster.TimeDimension = TimeDimension;
    // Must be taken before the input's header returns, as the size follows from the shared
    // variables and not from Raster.
    Raster.RecordSize = TraceRecordSize();
    // The input's header again.
    ParameterFilePath = SecondParameterFilePath;
    ReadParameterFile(1, 1, 0);
    ParameterFilePath = keptHeaderPath;
    if (read) return true;
    ShowErrorOK("velocity raster " + FileName + " cannot be read - processing step " + label + " not possible");
    return false;
}

bool VelocitySourceReady(int Source, const std::string& label, VelocityRaster& Raster)
{
    const std::string refused = " - processing step " + label + " not possible";
    std::string text;
    // Sources 2 and 3 return straight from the raster's header check, which shows its own message;
    // the other sources only set a text, and an empty text means the source can be used.
    if (Source == 0 && VelocityModelCount <= 0) text = "no 1D-models found";
    else if (Source == 1 && HyperbolaList.Count <= 0) text = "no hyperbolas loaded";
    else if (Source == 2 || Source == 3) return ReadVelocityRasterHeader(SecondDataFileName, label, Raster);
    else if (Source < 0 || Source > 3) text = "velocity source " + std::to_string(Source) + " unknown";
    if (text.empty()) return true;
    ShowErrorOK(text + refused);
    return false;
}

// The raster is held by reference and must outlive this object. The time axis and units are
// captured once, so the profile's header has to be current at this point. The two work buffers
// take their size from values_, which relies on values_ being declared before them.
RasterVelocityTrace::RasterVelocityTrace(const VelocityRaster& raster)
    : raster_(raster), startTime_(StartTime), timeIncrement_(TimeIncrement), permittivities_(permittivityData()),
      factor_(VelocityDistanceFactor()), values_(static_cast<std::size_t>(std::max(raster.Samples, 0)) + 2, 0.0f),
      mapped_(values_.size(), 0.0f), hit_(values_.size(), 0)
{
}

void RasterVelocityTrace::read(double x, bool Intervals)
{
    const int m = std::min(raster_.Samples, MaxSamplesPerTrace);
    // Reading the window can replace the current trace header, which belongs to the trace the step
    // is working on, so it is saved around the call. CopyTraceHeader leaves the spare integers out
    // in both directions.
    TraceHeader header{};
    CopyTraceHeader(header, CurrentTraceHeader);
    ReadDataWindow(raster_.FileName, raster_.RecordSize, raster_.SampleFormat, values_.data(), raster_.TraceIncrement,
                   raster_.StartPosition, x, m, raster_.TraceCount);
    CopyTraceHeader(CurrentTraceHeader, header);
    // The first sample decides for the whole trace: a permittivity is at least 1, whereas a
    // velocity in m/ns stays below 0.3. A value of 9 becomes 0.3 / 3 = 0.1. Zeros are passed over
    // to avoid dividing by them.
    if (m >= 1 && values_[1] >= 1.0f && permittivities_)
        for (int j = 1; j <= m; ++j)
            if (values_[static_cast<std::size_t>(j)] > 0.0f)
                values_[static_cast<std::size_t>(j)] = 0.3f / std::sqrt(values_[static_cast<std::size_t>(j)]);
    if (Intervals) {
        // The running sums go down the trace, and each interval velocity is read before its
        // average overwrites it, so the conversion works in place. In a depth raster the step is a
        // thickness, so the velocity is scaled by the distance factor for the sum and scaled back
        // for storing.
        double timeSum = 0.0, sum = 0.0, average = 0.0, layerTime = 0.0;
        for (int j = 1; j <= m; ++j) {
            float& v = values_[static_cast<std::size_t>(j)];
            if (raster_.InDepth()) {
                AccumulateLayerVelocity(timeSum, layerTime, average, v * static_cast<double>(factor_),
                                        raster_.TimeIncrement, sum, 1);
                v = static_cast<float>(average / factor_);
            } else {
                AccumulateTimeStepVelocity(timeSum, raster_.TimeIncrement, average, v, sum, 1);
                v = static_cast<float>(average);
            }
        }
    }
    // A time raster is finished here and keeps its own time axis, which at() uses. This mapping
    // must come after the averaging above, because the two-way time of a depth needs the average
    // velocity down to it.
    if (!raster_.InDepth() || !(timeIncrement_ > 0.0)) return;
    // Each depth sample goes to the time sample of its two-way time; samples that receive
    // nothing take the value above them (the first ones the first value received).
    std::fill(mapped_.begin(), mapped_.end(), 0.0f);
    std::fill(hit_.begin(), hit_.end(), 0);
    for (int j = 1; j <= m; ++j) {
        const double v = values_[static_cast<std::size_t>(j)] * static_cast<double>(factor_);
        if (!(v > 0.0)) continue;
        const double depth = raster_.StartTime + (j - 1) * static_cast<double>(raster_.TimeIncrement);
        // With a factor of 1, a depth of 5 at velocity 0.1 has the two-way time 100; a start of 0
        // and an increment of 0.5 give sample 201. The range is tested while the index is still a
        // double, so a huge value is never converted. When several depths fall on one sample, the
        // deepest wins.
        const double index = std::nearbyint((2.0 * depth / v - startTime_) / timeIncrement_) + 1.0;
        if (index >= 1.0 && index <= m) {
            mapped_[static_cast<std::size_t>(index)] = values_[static_cast<std::size_t>(j)];
            hit_[static_cast<std::size_t>(index)] = 1;
        }
    }
    // The search covers samples 1 to m. If none was hit, the whole trace becomes 0; otherwise hits
    // at 3 and 6 give samples 1 to 5 the value of 3, and those from 6 on the value of 6.
    const auto firstHit = std::find(hit_.begin() + 1, hit_.begin() + 1 + m, 1);
    float previous = firstHit == hit_.begin() + 1 + m ? 0.0f : mapped_[static_cast<std::size_t>(firstHit - hit_.begin())];
    for (int j = 1; j <= m; ++j) {
        if (hit_[static_cast<std::size_t>(j)]) previous = mapped_[static_cast<std::size_t>(j)];
        values_[static_cast<std::size_t>(j)] = previous;
    }
}

float RasterVelocityTrace::at(double t) const
{
    const int m = std::min(raster_.Samples, MaxSamplesPerTrace);
    if (m < 1) return 0.0f;
    double j = 1.0;
    // After read() a depth raster lies on the profile's time axis, so the index has to come from
    // that axis; a time raster is indexed by its own start and increment. Without a positive
    // increment the first sample is used.
    if (raster_.InDepth()) {
        if (timeIncrement_ > 0.0) j = std::nearbyint((t - startTime_) / timeIncrement_) + 1.0;
    } else if (raster_.TimeIncrement > 0.0f) {
        j = std::nearbyint((t - raster_.StartTime) / raster_.TimeIncrement) + 1.0;
    }
    // Limited before the conversion to an index, so times above or below the raster take its first
    // or last sample.
    j = std::clamp(j, 1.0, static_cast<double>(m)); // also catches NaN below
    return values_[static_cast<std::size_t>(std::isnan(j) ? 1.0 : j)];
}
