#include "filters2d/TopographyCorrection3D.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PrivateWorkPair.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/TraceSpacingSteps.h"
#include "display/VelocityModels.h"
#include "headers/FileHeaderCoordinates.h"
#include "headers/PositionFiles.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct Correction {
    int typeCode = 0;
    bool headerElevations = false; // p1 = 1
    bool squareWeights = false;    // p2 = 1
    bool towardsLowest = false;    // p3 = 1
    MigrationTopography topography;
};

bool directionIsY() { return AxisLetter(ProfileDirection) == 'Y'; }

// The receiver and source positions of a trace (index within its line, line number).
struct TracePlace {
    double rx = 0, ry = 0, sx = 0, sy = 0;
};

TracePlace placeOf(const Correction& c, const TraceHeader& h, int indexInLine, int line, int trace)
{
    TracePlace p;
    if (c.typeCode == 1) {
        p.rx = h.ReceiverX;
        p.ry = h.ReceiverY;
        p.sx = h.ShotX;
        p.sy = h.ShotY;
        return p;
    }
    double d = 0;
    const TraceHeader kept = CurrentTraceHeader;
    if (DataType == 3)
        TraceCoordinatesFromFileHeader(indexInLine, line, p.rx, p.ry, d, ProfileDirection, ProfileConstantAxis, true);
    else
        TraceCoordinatesFromFileHeader(trace, 1, p.rx, p.ry, d, ProfileDirection, ProfileConstantAxis, false);
    static_cast<TraceHeader&>(CurrentTraceHeader) = kept;
    if (DataType == 1) {
        p.sx = ShotPosition;
        p.sy = ShotOffset;
    } else {
        p.sx = p.rx;
        p.sy = p.ry;
    }
    return p;
}

// Walks the traces of `in` from the first, with each trace's header, its samples in `samples`
// and its index within its line; the file is rewound afterwards.
template <class Visit>
void forEachTrace(RecordFile& in, std::int64_t traces, int samples, std::vector<float>& buffer, Visit visit)
{
    in.seek(0);
    int index = 0;
    std::int32_t line = 0;
    for (std::int64_t t = 1; t <= traces; ++t) {
        ReadTraceRecord(in, buffer.data(), samples);
        index = (t == 1 || CurrentTraceHeader.EnsembleNo != line) ? 1 : index + 1;
        line = CurrentTraceHeader.EnsembleNo;
        if (!visit(t, index, std::max(line, 1))) break;
    }
    in.seek(0);
}

// The work files of the projection, of this run alone: the projected copy <project>/DUMMYDAT-<eight
// random letters and digits>.DAT / .PAR and the dummy topography file
// <project>/ASCII/dummy_topography-<eight random letters and digits>.txt, each made new (a file or
// link planted at the name is never written through) and removed when the step ends, however.
struct ProjectionFiles {
    const std::string copy = UniqueWorkName(ProjectDirectory + "/DUMMYDAT-", ".DAT");
    const std::string topography = UniqueWorkName(ProjectDirectory + "/ASCII/dummy_topography-", ".txt");
    const ScopedFileRemoval removal{copy, DataFilePairRule(copy), topography};
};

// The projection onto the profile's axis: the copy `files.copy` with elevations from the dummy
// topography file and new distances. The copy's name, or empty when the projection was
// switched off (after its message) or failed (Error set). When no receiver of the copy carries
// a position the traces all lie at one place: samePlace says so, and the projection fails.
std::string projectProfile(Correction& c, RecordFile& in, std::int64_t traces, const ProjectionFiles& files,
                           const std::string& samePlace, bool& Error)
{
    double cs = 0, ce = 0, ds = 0, de = 0;
    GetProfileConstantRange(cs, ce);
    GetProfileDirectionRange(ds, de);
    if (std::fabs(ce - cs) > 0.01 * std::fabs(ProfileEndPosition - ProfileStartPosition)) {
        ShowMessageDialog(MessageKind::Warning, "projection only possible for lines strictly orientated into x- or y-direction", mbOK);
        return {};
    }
    const std::string& topoName = files.topography;
    std::error_code ec;
    std::filesystem::create_directories(ProjectDirectory + "/ASCII", ec);
    std::ostringstream topo;
    topo << std::setprecision(15);
    const std::string& dummy = files.copy;
    const std::string dummyHeader = DataFilePairRule(dummy);
    RecordFile copy;
    if (!copy.createNew(dummy, in.recordSize())) {
        ShowErrorOK("error during opening outputdatafile " + dummy + " - " + OpenFailureText(dummy, LastIOResult));
        Error = true;
        return {};
    }
    const int S = SamplesPerTrace;
    std::vector<float> buffer(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    const auto record = std::make_unique<TraceImage>();
    bool failed = false, atZero = false;
    double nearest = std::numeric_limits<double>::infinity(), nearestZ = 0;
    const bool alongY = directionIsY();
    forEachTrace(in, traces, S, buffer, [&](std::int64_t t, int index, int line) {
        const TracePlace p = placeOf(c, CurrentTraceHeader, index, line, static_cast<int>(t));
        const double along = alongY ? p.ry : p.rx;
        const double z = c.headerElevations ? CurrentTraceHeader.ReceiverZ
                                            : InterpolateTopography(c.topography, p.rx, p.ry, c.squareWeights);
        topo << along << " " << z << "\n";
        if (along == 0) atZero = true;
        if (std::fabs(along) < nearest) {
            nearest = std::fabs(along);
            nearestZ = z;
        }
        FillTraceHeaderRecord(*record, CurrentTraceHeader.TraceNumber, CurrentTraceHeader.Marker);
        WriteTraceRecord(copy, buffer.data(), *record, S, "", 0, failed);
        return !failed;
    });
    if (!CloseWrittenFile(copy, failed) || failed) {
        Error = true;
        return {};
    }
    const std::string keptHeaderPath = StepResultParameterFilePath;
    StepResultParameterFilePath = dummyHeader;
    const bool headerWritten = WriteParameterFile(false);
    StepResultParameterFilePath = keptHeaderPath;
    if (!headerWritten) { // it has said why
        Error = true;
        return {};
    }
    if (!atZero && traces > 0) topo << 0.0 << " " << nearestZ << "\n";
    const std::string topoText = topo.str();
    std::string topoFailure;
    if (!WriteWorkFile(topoName, topoText.data(), topoText.size(), &topoFailure)) {
        ShowErrorOK("error during writing " + topoName + " - " + topoFailure);
        Error = true;
        return {};
    }

    const std::string output = StepResultDataFilePath;
    bool updateFailed = false;
    const auto update = [&](const char* method) {
        if (!updateFailed) ApplyTraceHeaderUpdate(dummy, method, updateFailed, 0, 0, 0, 0);
    };
    if (c.typeCode == 0) {
        update("fileheader");
        c.typeCode = 1;
    }
    if (alongY) update("exchange xy-coordinates");
    if (!updateFailed) ApplyTopographyFile(updateFailed, dummy, topoName, false, true, true, true, true);
    bool positioned = false;
    if (!updateFailed) {
        ScanTraceHeaders(dummy, [&positioned](std::int64_t, const TraceHeader& h) {
            positioned = positioned || h.ReceiverX != 0.0 || h.ReceiverY != 0.0;
        });
        if (!positioned) {
            ShowErrorOK(samePlace);
            updateFailed = true;
        }
    }
    StartDistanceForDistances = ProfileStartPosition;
    update("calculate distancies");
    if (alongY) update("exchange xy-coordinates");
    StepResultDataFilePath = output;
    if (updateFailed) {
        Error = true;
        return {};
    }
    return dummy;
}

// The work pair of the corrected traces before they are made equidistant: beside the output,
// removed when the step ends, so that the output is replaced once, by the complete result. Its
// names are the run's own, the output's and its header's followed by "~" and the same eight
// random letters and digits, so that two runs of one output at once never share it.
struct CorrectedWorkPair {
    std::string data, header;
    CorrectedWorkPair(const std::string& output, const std::string& outputHeader)
        : data(UniqueWorkName(output + "~")), header(outputHeader + data.substr(output.size()))
    {
    }
    ~CorrectedWorkPair()
    {
        std::error_code ec;
        std::filesystem::remove(data, ec);
        std::filesystem::remove(header, ec);
    }
    CorrectedWorkPair(const CorrectedWorkPair&) = delete;
    CorrectedWorkPair& operator=(const CorrectedWorkPair&) = delete;
};

// The corrected traces of the work pair made equidistant into the step's output pair.
void makeEquidistant(const std::string& corrected, float increment, double first, double last, bool& Error)
{
    const std::string input = SlotFileName[1];
    SlotFileName[1] = corrected;
    StepParameterCells cells;
    cells.P4 = increment;
    cells.P5 = static_cast<float>(first);
    cells.P6 = static_cast<float>(last);
    MakeEquidistantTraces(Error, "make equidist.traces", cells);
    SlotFileName[1] = input;
}

} // namespace

void CorrectTopography3D(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    const StepParameters& step = CurrentStepParameters;
    bool project = step.x1 == 1;
    const bool equidistant = step.x2 == 1, noShift = step.x3 == 1, givenReference = step.x4 == 1;
    Correction c;
    c.typeCode = Cells.TypeCode;
    c.headerElevations = Cells.P1 == 1;
    c.squareWeights = Cells.P2 == 1;
    c.towardsLowest = Cells.P3 == 1;
    if (StepTimeIncrementRefused(Label, Error)) return;
    const double v = static_cast<double>(Cells.P7) * VelocityDistanceFactor();
    if (!(v > 0)) {
        ShowErrorOK("velocity <= 0");
        Error = true;
        return;
    }
    if (StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    const std::int64_t N = std::max(NumberOfTraces, 0);
    const int S0 = SamplesPerTrace;
    const double dt = TimeIncrement;
    std::vector<float> buffer(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);

    RecordFile in;
    if (!OpenStepInput(in, input, N, Error)) return;
    double reference = 0, tmax = 0, tmin = 0;
    if (c.headerElevations) {
        double maxShot = -1e300, maxRec = -1e300, minShot = 1e300, minRec = 1e300;
        forEachTrace(in, N, S0, buffer, [&](std::int64_t, int, int) {
            // Copies: the header is a packed record, std::max takes references.
            const double shotZ = CurrentTraceHeader.ShotZ, receiverZ = CurrentTraceHeader.ReceiverZ;
            maxShot = std::max(maxShot, shotZ);
            minShot = std::min(minShot, shotZ);
            maxRec = std::max(maxRec, receiverZ);
            minRec = std::min(minRec, receiverZ);
            return true;
        });
        if (N == 0) maxShot = maxRec = minShot = minRec = 0;
        reference = givenReference ? Cells.P6 : (maxShot + maxRec) * 0.5;
        tmax = 2 * reference / v;
        tmin = (minShot + minRec) / v;
    } else {
        if (!ReadTopographyFile(TopographyFileName, false, c.topography)) {
            Error = true;
            return;
        }
        double low = 1e300, high = -1e300;
        for (std::size_t i = 0; i < c.topography.X.size(); ++i) {
            c.topography.X[i] -= Cells.P4;
            c.topography.Y[i] -= Cells.P5;
            low = std::min<double>(low, c.topography.Z[i]);
            high = std::max<double>(high, c.topography.Z[i]);
        }
        if (c.topography.X.empty() || high - low <= 0) {
            ShowErrorOK("topography values not correct -please check topography file " + TopographyFileName);
            Error = true;
            return;
        }
        if (givenReference) high = Cells.P6;
        reference = high;
        tmax = 2 * reference / v;
        tmin = 2 * low / v;
    }
    int extension = 0;
    if (tmax - tmin > 0 && !noShift) extension = RoundStepValue(static_cast<float>((tmax - tmin) / dt));

    // The projection makes the work copy the input of the correction.
    const std::string samePlace = "the traces of " + input + " have no distinct coordinates - processing step " +
                                  Label + (equidistant ? " cannot make them equidistant" : " cannot project them");
    RecordFile projected;
    RecordFile* source = &in;
    ProjectionFiles projectionFiles;
    if (project) {
        const std::string copy = projectProfile(c, in, N, projectionFiles, samePlace, Error);
        if (Error) return;
        project = !copy.empty();
        if (project) {
            if (!OpenStepInput(projected, copy, N, Error)) return;
            source = &projected;
        }
    }

    // Made equidistant, the corrected traces go to a work pair first; the output pair is
    // replaced only by the equidistant result.
    const bool viaWorkPair = project && equidistant;
    const std::string outputHeader = StepResultParameterFilePath;
    const CorrectedWorkPair work(output, outputHeader);
    // Beyond the sample limit the traces are cut at it; each keeps its delay of extension - shift.
    std::int64_t outputSamples = static_cast<std::int64_t>(S0) + extension;
    if (outputSamples > MaxSamplesPerTrace) {
        ShowMessageDialog(MessageKind::Warning, "max. number of samples " + std::to_string(MaxSamplesPerTrace) + " reached", mbOK);
        outputSamples = MaxSamplesPerTrace;
    }
    SamplesPerTrace = static_cast<std::uint16_t>(outputSamples);
    const int S = SamplesPerTrace;
    ProjectDriveNumber = DriveNumberOf(output);
    if (viaWorkPair) {
        StepResultDataFilePath = work.data;
        StepResultParameterFilePath = work.header;
    }
    ReplacementOutput out(StepResultDataFilePath);
    const bool created = CreateStepOutput(out, N, Error);
    StepResultDataFilePath = output;
    StepResultParameterFilePath = outputHeader;
    if (!created) return;
    ProgressBegin(static_cast<int>(std::min<std::int64_t>(N, std::numeric_limits<int>::max())), 1);
    CancelRequested = false;
    std::vector<float> result(buffer.size(), 0.0f);
    const auto record = std::make_unique<TraceImage>();
    bool failed = false;
    std::int64_t written = 0;
    double firstDistance = 1e20, lastDistance = -1e20;
    forEachTrace(*source, N, S0, buffer, [&](std::int64_t t, int index, int line) {
        const TracePlace p = placeOf(c, CurrentTraceHeader, index, line, static_cast<int>(t));
        const double Z = c.headerElevations
                             ? CurrentTraceHeader.ReceiverZ + CurrentTraceHeader.ShotZ
                             : InterpolateTopography(c.topography, p.rx, p.ry, c.squareWeights) +
                                   InterpolateTopography(c.topography, p.sx, p.sy, c.squareWeights);
        const double tz = Z / v;
        std::int64_t shift = 0;
        if (!noShift) {
            shift = RoundStepValue(static_cast<float>(c.towardsLowest ? (tmax - tz) / dt : (tz - tmin) / dt));
            CurrentTraceHeader.ReceiverZ = reference;
            CurrentTraceHeader.ShotZ = reference;
        }
        for (int k = 1; k <= S; ++k) {
            const std::int64_t j = k + shift - extension;
            result[static_cast<std::size_t>(k)] = j >= 1 && j <= S0 ? buffer[static_cast<std::size_t>(j)] : 0.0f;
        }
        FillTraceHeaderRecord(*record, CurrentTraceHeader.TraceNumber, CurrentTraceHeader.Marker);
        WriteTraceRecord(out.file, result.data(), *record, S, "", 0, failed);
        const double distance = CurrentTraceHeader.Distance; // a copy: the header is a packed record
        firstDistance = std::min(firstDistance, distance);
        lastDistance = std::max(lastDistance, distance);
        ++written;
        ShowStepProgress(t, N);
        if (CancelRequested) failed = true;
        return !failed;
    });
    projected.close();
    Cells.TypeCode = c.typeCode;
    Cells.P6 = static_cast<float>(reference);
    if (project && written > 0) {
        TraceIncrement = written > 1 ? static_cast<float>((lastDistance - firstDistance) / static_cast<double>(written - 1)) : 1.0f;
        ProfileEndPosition = static_cast<double>(written - 1) * TraceIncrement + ProfileStartPosition;
        SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    }
    if (viaWorkPair && !failed && written > 1 && !(lastDistance > firstDistance)) {
        // All traces at one position: no increment to make them equidistant with.
        ShowErrorOK(samePlace);
        failed = true;
    }
    if (viaWorkPair) {
        StepResultDataFilePath = work.data;
        StepResultParameterFilePath = work.header;
    }
    FinishStepOutput(in, out, failed, written, Label, Cells, Error);
    StepResultDataFilePath = output;
    StepResultParameterFilePath = outputHeader;
    if (Error || !viaWorkPair) return;
    AnnounceStepWorkFileReading(work.data);
    makeEquidistant(work.data, TraceIncrement, firstDistance, lastDistance, Error);
}
