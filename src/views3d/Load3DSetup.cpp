// Load3DData and its first stage: the start of a load, the header of a description file or
// of a trace-data file, the view buttons and the first pass over the data (the line count of
// a trace-data file, read from the trace headers alone; the value range of ASCII data).

#include "views3d/Load3DData.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "state/PairDocument.h"
#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/PlotSettings.h"
#include "views3d/AsciiVolumeFile.h"
#include "views3d/Load3DRun.h"
#include "views3d/MappedRecords.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// --- Snapshot and refusal ---------------------------------------------------------------------

Volume3DDescriptionSnapshot Volume3DDescriptionSnapshot::Take()
{
    // The snapshot covers the counts, sorting axes, rescale steps, subdivision part and grid
    // geometry, not the volume's cells. Restore writes back exactly this set of fields, so a field
    // added here must be added there too, or a refused load leaves it changed.
    Volume3DDescriptionSnapshot s;
    s.TraceCount = Volume3DTraceCount;
    s.LineCount = Volume3DLineCount;
    s.Traces = NumberOfTraces;
    s.Samples = SamplesPerTrace;
    s.Direction = ProfileDirection;
    s.Constant = ProfileConstantAxis;
    s.Rescale = Volume3DRescale;
    s.Subdivide = Volume3DSubdivide;
    s.TraceStep = Volume3DTraceStep;
    s.LineStep = Volume3DLineStep;
    s.SampleStep = Volume3DSampleStep;
    s.PartCount = Volume3DPartCount;
    s.Part = Volume3DPart;
    s.XCount = Volume3DXCount;
    s.YCount = Volume3DYCount;
    s.SampleCount = Volume3DSampleCount;
    s.XIncrement = Volume3DXIncrement;
    s.YIncrement = Volume3DYIncrement;
    s.TimeIncrement = Volume3DTimeIncrement;
    s.XStart = Volume3DXStart;
    s.YStart = Volume3DYStart;
    s.TimeStart = Volume3DTimeStart;
    s.XEnd = Volume3DXEnd;
    s.YEnd = Volume3DYEnd;
    s.TimeEnd = Volume3DTimeEnd;
    return s;
}

void Volume3DDescriptionSnapshot::Restore() const
{
    Volume3DTraceCount = TraceCount;
    Volume3DLineCount = LineCount;
    NumberOfTraces = Traces;
    SamplesPerTrace = Samples;
    ProfileDirection = Direction;
    ProfileConstantAxis = Constant;
    Volume3DRescale = Rescale;
    Volume3DSubdivide = Subdivide;
    Volume3DTraceStep = TraceStep;
    Volume3DLineStep = LineStep;
    Volume3DSampleStep = SampleStep;
    Volume3DPartCount = PartCount;
    Volume3DPart = Part;
    Volume3DXCount = XCount;
    Volume3DYCount = YCount;
    Volume3DSampleCount = SampleCount;
    Volume3DXIncrement = XIncrement;
    Volume3DYIncrement = YIncrement;
    Volume3DTimeIncrement = TimeIncrement;
    Volume3DXStart = XStart;
    Volume3DYStart = YStart;
    Volume3DTimeStart = TimeStart;
    Volume3DXEnd = XEnd;
    Volume3DYEnd = YEnd;
    Volume3DTimeEnd = TimeEnd;
}

// Compares only the counts and the two sorting axes, the values that decide how traces map to
// cells. A change of steps, part, increments or ranges alone does not count as a difference.
bool Volume3DDescriptionSnapshot::SizeOrSortingDiffers() const
{
    return Volume3DLineCount != LineCount || Volume3DTraceCount != TraceCount || NumberOfTraces != Traces ||
           SamplesPerTrace != Samples || ProfileDirection != Direction || ProfileConstantAxis != Constant;
}

// Gives back false in every case, so that a stage can end with "return run.Refuse(...)". An empty
// message shows nothing, which is what Cancel uses, and also failures whose reason has already
// been shown. The description goes back to the one in Start, so counts set by a half-finished
// stage do not stay beside the volume still held.
bool Load3DRun::Refuse(bool notLoaded, const std::string& message)
{
    if (!message.empty()) ShowErrorAbort(message);
    Start.Restore();
    NotLoaded = notLoaded;
    Hourglass.reset();
    return false;
}

// Clearing the flag here keeps a Cancel from an earlier pass from stopping this one at its first
// check. The destructor ends the progress display, so every early return of a pass is covered
// without a call of its own.
PassProgress::PassProgress()
{
    CancelRequested = false;
    ProgressBegin(100, 10);
}

PassProgress::~PassProgress() { ProgressEnd(); }

void PassProgress::show(std::int64_t done, std::int64_t total)
{
    // A total of 0 counts as finished and avoids the division. The bar is set only when the whole
    // percentage changes, so frequent calls cost little.
    const int p = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    if (p != shown_) ProgressSetPosition(shown_ = p);
}

bool Load3DCancelled(std::int64_t step)
{
    // Events are handled on every 32nd step, step 0 included, while the flag is looked at on each
    // call. A caller that passes 0 each time therefore has events handled at every call.
    if (step % 32 == 0) PumpEvents();
    return CancelRequested;
}

// Up to the limit every value is kept. With a limit of 1000, for example, 1000 gives step 1, 1001
// gives 2 and 2000 gives 3; step 3 then leaves (2000 - 1) / 3 + 1 = 667 cells.
int Volume3DReductionStep(int n) { return n > Max3DDataPoints ? n / Max3DDataPoints + 1 : 1; }

std::uint64_t Volume3DMemoryNeed(std::int64_t traces, std::int64_t lines, std::int64_t samples)
{
    // Cells are counted from 1, so each dimension has one extra element. ReadVolumeSamples
    // allocates with the same + 1, and the two must stay in step for the estimate to match.
    return SmallIntVolumeBytes(traces + 1, lines + 1, samples + 1);
}

// --- Load3DData -------------------------------------------------------------------------------

void Load3DData(Load3DWindow& Window, std::string& FileName, bool& NotLoaded, int VolumeNo,
                T3DSmallIntArray& Volume, int Kind, bool PartMove)
{
    Load3DRun run(Window, FileName, NotLoaded, VolumeNo, Volume, Kind, PartMove);
    // FinishLoad puts these two back after a load of volume 2, whose header and subdivision part
    // may have moved the profile position. They must be taken before the header is read.
    Volume3DPrimaryStart = ProfileStartPosition;
    Volume3DPrimaryConstant = ProfilePosition3;
    run.DistortionFreeWasChecked = Window.DistortionFreeChecked();
    // A new primary volume makes an overlay shift accepted for the old one meaningless. The
    // distortion-free setting is switched off for the load, and FinishLoad switches it on again
    // from the remembered state.
    if (VolumeNo == 1) {
        Volume3DShiftAccepted = false;
        Volume3DTraceShift = 0;
        if (Window.SlicesViewMode() && run.DistortionFreeWasChecked) Window.SetDistortionFree(false);
    }
    NotLoaded = false;
    // The counts are still untouched at this point, so a plain return is enough and nothing has to
    // be restored.
    if (FileName.empty()) {
        ShowErrorAbort("no file loaded");
        return;
    }
    // CountTraceDataLines takes a running maximum on top of this trace count, so without the zero
    // a longer line of the previous data set could survive.
    Volume3DTraceCount = 0;
    Volume3DLineCount = 0;

    // A profile's header and the traces loaded are one commit's pair, whatever another run puts
    // in place while it is loaded.
    std::optional<PairReadScope> pair;
    if (Kind != 1) {
        pair.emplace(FileName);
        if (!pair->failure().empty()) return void(run.Refuse(true, pair->failure()));
    }
    // The order is fixed: the header gives the counts and record layout, the first pass gives
    // lines and traces per line, and the sample pass places traces by them. The header and
    // first-pass stages call Refuse themselves before returning false, so nothing is left to do
    // here but return.
    if (!(Kind == 1 ? ReadDescriptionHeader(run) : ReadTraceDataHeader(run))) return;
    if (pair) {
        run.Loaded.Take(run.FileName);
        pair->betweenHeaderAndData();
    }
    LabelViewsAndStartMemo(run);
    if (!(Kind == 1 ? AsciiFirstPass(run) : CountTraceDataLines(run))) return;
    // The first pass has just set the count for whole lines, so it is split again for the part
    // shown. With a limit of 1000, 2500 traces give 2500 / 1000 + 1 = 3 parts of 833 traces. With
    // trace step 1, part 2 then takes traces 834 to 1666 of each line.
    if (PartMove && Volume3DSubdivide) {
        Volume3DPartCount = Volume3DTraceCount / Max3DDataPoints + 1;
        Volume3DTraceCount /= Volume3DPartCount;
    }
    if (!ApplySizeRules(run)) return;
    if (!ReadVolumeSamples(run)) return;
    // Recorded only once the samples are in place, so a refused load leaves the earlier entry.
    // Slot 2 is used for the second volume object as well as for volume number 2.
    Volume3DLoadedPair[&Volume == &Volume3DSecond || VolumeNo == 2 ? 2 : 1] = run.Loaded;
    FinishLoad(run);
}

// --- Headers ----------------------------------------------------------------------------------

bool ReadDescriptionHeader(Load3DRun& run)
{
    const int v = run.VolumeNo == 2 ? 2 : 1;
    // These fixed texts and axes fill the state a trace-data header would give.
    // LabelViewsAndStartMemo later chooses the Z-Cuts caption by this data type, so it must match
    // the text compared there.
    DataTypeText = "xyz-data";
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    DistanceDimension = "METER";
    TimeDimension = DistanceDimension;
    if (AxisLanguage == 1) {
        UserAxisText1 = "Entfernung [m]";
        UserAxisText2 = "Z-Entfernung [m]";
    } else {
        UserAxisText1 = "distance [m]";
        UserAxisText2 = "Z-distance [m]";
    }
    // The description file lies beside the chosen file under the same name, so volume.dat leads to
    // volume.hd.
    std::string description = run.FileName;
    RemoveExtension(description);
    description += ".hd";
    run.DescriptionFile = description;
    VolumeDescription d;
    if (!ReadVolumeDescription(description, d))
        return run.Refuse(true, "error during reading 3D description file " + description);
    // The counts must describe a file the volume and the header can hold.
    const bool countsFit = d.TracesPerLine >= 1 && d.LineCount >= 1 && d.SamplesPerTrace >= 1 &&
                           d.SamplesPerTrace <= MaxSamplesPerTrace && d.TracesPerLine <= INT_MAX &&
                           d.LineCount <= INT_MAX / d.TracesPerLine;
    // The test of traces per line comes first in the chain, so the division by it cannot meet 0.
    // The quotient test keeps traces times lines within an int for NumberOfTraces below: 50000
    // traces per line allow at most 2147483647 / 50000 = 42949 lines.
    if (!countsFit)
        return run.Refuse(true, "3D description file " + description + ": traces per line, lines and samples must be " +
                                    "1 or more, the samples at most 65000 - not loaded");
    // From here on the run's file name is the data file named inside the description. Both passes
    // open it, and the name of the .PAR header is formed from it.
    run.FileName = DescribedDataFile(description, d.DataFileName);
    XStart = d.Line3[0];
    XEnd = d.Line3[1];
    YStart = d.Line3[2];
    YEnd = d.Line3[3];
    // The start in Z is kept per volume instead of in StartTime. The interpolation of scattered
    // points takes it as the Z of the first sample.
    StartTime = 0.0;
    Volume3DZStart[static_cast<std::size_t>(v)] = d.Line3[4];
    TraceIncrement = d.TraceIncrement;
    LineIncrement = d.LineIncrement;
    TimeIncrement = d.SampleIncrement;
    NumberOfTraces = static_cast<int>(d.TracesPerLine * d.LineCount);
    SamplesPerTrace = static_cast<std::uint16_t>(d.SamplesPerTrace);
    // The run keeps its own counts because the header state is read back from the .PAR file after
    // the first pass, while the second pass still needs the layout of the ASCII file.
    run.AsciiTraces = d.TracesPerLine;
    run.AsciiLines = d.LineCount;
    run.AsciiSamples = d.SamplesPerTrace;
    run.Scattered = d.Scattered();
    return true;
}

namespace {
bool firstLetterIs(const std::string& text, char upper)
{
    // The letter to compare with must be a capital; empty text never matches. The cast is needed
    // because toupper is undefined for negative char values.
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == upper;
}
} // namespace

bool ReadTraceDataHeader(Load3DRun& run)
{
    ParameterFilePath = DataFilePairRule(run.FileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, run.VolumeNo == 1 ? 0 : 1, 0);
    // The header reader has said why; without a header nothing of the file can be placed.
    if (ParameterReadFailed) return run.Refuse(true);
    // An axis given as Z is replaced by the horizontal axis the other one does not use: direction
    // Z with constant axis Y becomes direction X, and with constant axis X it becomes Y.
    if (firstLetterIs(ProfileDirection, 'Z'))
        ProfileDirection = firstLetterIs(ProfileConstantAxis, 'Y') ? "X" : "Y";
    else if (firstLetterIs(ProfileConstantAxis, 'Z'))
        ProfileConstantAxis = firstLetterIs(ProfileDirection, 'Y') ? "X" : "Y";
    return true;
}

void LabelViewsAndStartMemo(Load3DRun& run)
{
    Load3DWindow& w = run.Window;
    if (DataTypeText == "FD-Snapshots") {
        w.SetModeButtonCaptions("Z-line", "Snapshot", "X-line");
        w.SetImage5Visible(true);
    } else {
        const bool xyz = DataTypeText == "xyz-data";
        w.SetModeButtonCaptions("X-Cuts", "Y-Cuts", xyz ? "Z-Cuts" : "Slices");
        w.SetImage6Visible(xyz);
        w.SetImage5Visible(false);
    }
    Volume3DTimeAxisTitle = UserAxisText2;
    Volume3DDistanceAxisTitle = UserAxisText1;
    w.Set3DAxisTitles();
    w.ScrollMemoClear();
    w.ScrollMemoAdd("reading 3D-data");
    w.ScrollMemoAdd("0 % finished");
    // The hourglass outlives this function: Refuse or FinishLoad takes it away.
    run.Hourglass.emplace();
    // Trace data keep the factor 1; AsciiFirstPass may raise it for small values.
    Volume3DAmplitudeFactor[static_cast<std::size_t>(run.VolumeNo == 2 ? 2 : 1)] = 1.0f;
    w.ScrollMemoDelete(1);
    w.ScrollMemoAdd("reading min./max.values");
}

// --- First pass, ASCII data -------------------------------------------------------------------


bool AsciiFirstPass(Load3DRun& run)
{
    const std::size_t v = run.VolumeNo == 2 ? 2 : 1;
    Volume3DTraceCount = static_cast<int>(run.AsciiTraces);
    Volume3DLineCount = static_cast<int>(run.AsciiLines);
    AsciiColumnReader in;
    if (!in.open(run.FileName)) return run.Refuse(false, "error during reading file");

    const std::int64_t total = run.AsciiTraces * run.AsciiLines * run.AsciiSamples;
    float largestAbs = 0.0f, largest = 0.0f, smallest = 0.0f;
    PassProgress progress;
    float row[4] = {};
    for (std::int64_t n = 0; n < total; ++n) {
        const AsciiColumnReader::Line line = in.next(row);
        // A file that ends early is not reported here but by the line count test after the loop,
        // which can name both numbers.
        if (line == AsciiColumnReader::Line::End) break;
        if (line == AsciiColumnReader::Line::Bad)
            return run.Refuse(true, "line " + std::to_string(in.linesRead()) + " of " + run.FileName +
                                        " does not hold four numbers - not loaded");
        const float value = row[3];
        largestAbs = std::max(largestAbs, std::fabs(value));
        // The first value sets both limits, otherwise data wholly above or below 0 would keep a
        // false limit of 0.
        if (n == 0) {
            largest = smallest = value;
        } else {
            largest = std::max(largest, value);
            smallest = std::min(smallest, value);
        }
        // Progress and Cancel are looked at once in 4096 lines. As Load3DCancelled gets n / 4096,
        // events are handled every 32 * 4096 = 131072 lines.
        if (n % 4096 == 0) {
            progress.show(n, total);
            if (Load3DCancelled(n / 4096)) return run.Refuse(true);
        }
    }
    if (in.linesRead() < total)
        return run.Refuse(true, "ASCII data file " + run.FileName + " holds " + std::to_string(in.linesRead()) +
                                    " lines of values, its description file " + run.DescriptionFile + " needs " +
                                    std::to_string(total) + " - not loaded");
    in.close();

    largest += 0.1f * largest;
    smallest -= 0.1f * smallest;
    // Cells are 16-bit integers, so data whose magnitudes stay below 10 would lose nearly all
    // detail when rounded. They are multiplied by 1000: 0.5 is stored as 500, and 9.9 as 9900,
    // still within the range. The second pass applies the same factor to each sample.
    const float factor = largestAbs >= 10.0f ? 1.0f : 1000.0f;
    Volume3DAmplitudeFactor[v] = factor;
    smallest *= factor;
    largest *= factor;
    // Constant data would divide by 0, so the former level and scale stay. Otherwise the range is
    // spread over 4096 units: limits of 2148 and 100 give level 1124 and scale 2.
    if (largest > smallest) {
        AmplitudeZeroLevel = (largest + smallest) / 2.0f;
        PlotScale = 4096.0f / (largest - smallest);
    }
    run.FirstPassLargest = largest;

    // The header file beside the ASCII data (volume.dat: volume.PAR), written and read back,
    // so that the header state is the one a trace-data file gives.
    const std::string& name = run.FileName;
    // The last three characters are replaced and the dot is kept, so the name is expected to end
    // in a three-letter extension.
    const std::string header = (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string()) + "PAR";
    ParameterFilePath = header;
    StepResultParameterFilePath = header;
    SecondParameterFilePath = header;
    if (!WriteParameterFile(false)) return run.Refuse(true);
    ReadParameterFile(1, 0, 0);
    if (ParameterReadFailed) return run.Refuse(true);
    return true;
}

// --- First pass, trace-data files -------------------------------------------------------------

bool CountTraceDataLines(Load3DRun& run)
{
    // The replacement is also written to the header file on disk, so it lasts beyond this load.
    if (LineIncrement == 0.0f) {
        LineIncrement = TraceIncrement;
        StepResultParameterFilePath = DataFilePairRule(run.FileName);
        // Under the folder's lock, as this program's own write: the window's loaded pair stays
        // the one it loaded.
        WriteOwnPair(run.FileName, [] { return WriteParameterFile(false); });
        ShowMessageDialog(MessageKind::Warning, "attention - profile increment = 0 - was set to traceincrement", mbOK);
    }
    if (NumberOfTraces < 1 || SamplesPerTrace < 1)
        return run.Refuse(true, "data file " + run.FileName + " has no traces or no samples - not loaded");
    // The record size follows from the header state, so the header must have been read.
    // FileSamples keeps the samples per trace of the file, which the second pass tells apart from
    // the number of cells per trace.
    run.RecordSize = TraceRecordSize();
    run.FileSamples = SamplesPerTrace;

    const MappedRecordFile file(run.FileName, run.RecordSize);
    if (!file.isOpen()) return run.Refuse(false, "error during reading file");
    const std::int64_t held = file.records();
    // Only a file that is too short is refused here. The passes stop at NumberOfTraces, so they do
    // not reach records beyond it.
    if (held < NumberOfTraces)
        return run.Refuse(true, "data file " + run.FileName + " holds " + std::to_string(held) +
                                    " traces, its header file " + ParameterFilePath + " states " +
                                    std::to_string(NumberOfTraces) + " - not loaded");
    // A header that does not describe its data file (sample count, format, layout) loads
    // nothing; the check has said why.
    std::int64_t complete = 0;
    if (!DataFileFramedByHeader(run.FileName, false, complete)) return run.Refuse(true);

    // Where the file cannot be mapped its records are read one after the other.
    RecordFile plain;
    if (!file.mappable() && !plain.openRead(run.FileName, static_cast<std::size_t>(run.RecordSize)))
        return run.Refuse(false, "error during reading file");

    // The ensemble numbers of the traces, part by part, from the headers alone.
    const std::int64_t PartTraces = file.recordsPerPart();
    // The buffer holds one part only. Parts start at multiples of PartTraces, so the remainder is
    // the place within the part: with 1000 traces per part, trace index 2500 goes to slot 500.
    std::vector<std::int32_t> ensembles(static_cast<std::size_t>(PartTraces));
    auto takeEnsemble = [&ensembles, PartTraces](const unsigned char* record, std::int64_t i) {
        TraceHeader h;
        TraceHeaderFromRecord(record, h);
        ensembles[static_cast<std::size_t>(i % PartTraces)] = h.EnsembleNo;
    };
    PassProgress progress;
    int tracesInLine = 1;
    Volume3DLineCount = 1;
    CurrentTraceHeader.EnsembleNo = 1;
    std::int32_t remembered = 0;
    int previousP = 0;
    const std::int64_t n = NumberOfTraces;
    for (std::int64_t first = 0; first < n; first += PartTraces) {
        const std::int64_t count = std::min(PartTraces, n - first);
        if (file.mappable()) {
            if (!file.visit(first, count, true, takeEnsemble)) return run.Refuse(true, "error during reading file");
        } else {
            for (std::int64_t i = first; i < first + count; ++i) {
                // No samples are asked for, since the ensemble number in CurrentTraceHeader is all
                // this pass needs.
                ReadTraceRecord(plain, TraceSamples, 0);
                ensembles[static_cast<std::size_t>(i % PartTraces)] = CurrentTraceHeader.EnsembleNo;
            }
        }
        for (std::int64_t i = first + 1; i <= first + count; ++i) {
            const std::int32_t ensemble = ensembles[static_cast<std::size_t>((i - 1) % PartTraces)];
            CurrentTraceHeader.EnsembleNo = ensemble;
            if (i > 1) {
                // A line is a run of neighbouring traces with the same ensemble number: 5, 5, 5,
                // 7, 7 gives 2 lines and a trace count of 3. A number that returns after another
                // one starts a new line. TracePlacement divides the lines by the same rule, and
                // both must agree or traces land in the wrong cells.
                if (ensemble == remembered) {
                    ++tracesInLine;
                } else {
                    tracesInLine = 1;
                    ++Volume3DLineCount;
                }
            }
            // The longest line sets the trace count, so lines may differ in length.
            Volume3DTraceCount = std::max(Volume3DTraceCount, tracesInLine);
            remembered = ensemble;
            // Half of the whole load, in steps of 10 %.
            const int p =
                static_cast<int>(std::nearbyint(static_cast<double>(i) * 100.0 / (2.0 * static_cast<double>(n)) / 10.0)) * 10;
            if (p != previousP) {
                previousP = p;
                run.Window.ScrollMemoDelete(1);
            }
        }
        progress.show(first + count, 2 * n);
        // Cancel is looked at once per part. No cell has been written by then, so the volume held
        // is unchanged after the refusal.
        PumpEvents();
        if (CancelRequested) return run.Refuse(true);
    }
    return true;
}
