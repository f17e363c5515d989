// Filling the slowness grid of a travel-time call: from the text model file (.FDP), from the
// project's velocity data file, or from the caller's grid; then the one-node border. Model
// values become velocities by the unit code and are stored as slowness.

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "state/GlobalSettings.h"
#include "modelling/ModelFiles.h"
#include "modelling/TravelTimeCall.h"
#include "modelling/ModellingState.h"
#include "platform/MessageDialogs.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The wave velocity in vacuum, in the default distance unit per nanosecond.
float VacuumVelocity() { return ModellingDistanceDefault; }

// Slowness of one model value: with unit code 10 and above the value is a velocity per
// second, with 5 a value below 1 is a velocity, otherwise a relative permittivity.
float ModelValueSlowness(double v, int unitCode)
{
    if (unitCode >= 10) v *= 0.001;
    else if (unitCode == 5 && v < 1.0) {
        // already a velocity
    } else if (v > 0.0) v = VacuumVelocity() / std::sqrt(v);
    return v > 0.0 ? static_cast<float>(1.0 / v) : BlockedSlowness;
}

// What the slowness of the last velocity data file was computed from; a call that finds all
// of it unchanged copies the grid instead of reading the file again.
struct VelocityFileStamp {
    std::string dataFile, headerFile;
    std::uintmax_t dataSize = 0, headerSize = 0;
    std::filesystem::file_time_type dataTime{}, headerTime{};
    int nx = 0, nz = 0, unitCode = 0, samples = 0, format = 0;
    float vacuumVelocity = 0;
    bool operator==(const VelocityFileStamp&) const = default;
};

struct VelocityFileCache {
    bool valid = false;
    VelocityFileStamp stamp;
    std::vector<float> slowness;
};
VelocityFileCache LastVelocityFile;
// Larger grids are read again on every call rather than kept twice in memory.
constexpr std::int64_t MaxCachedVelocityNodes = INT64_C(16) << 20;

// The stamp of the file a read of `name` reads (the held one of a pair read as one commit's).
bool StampFile(const std::string& name, std::uintmax_t& size, std::filesystem::file_time_type& time)
{
    std::error_code error;
    const std::string read = NameForReading(name);
    size = std::filesystem::file_size(read, error);
    if (error) return false;
    time = std::filesystem::last_write_time(read, error);
    return !error;
}

} // namespace

void resetTravelTimeEngineState()
{
    LastVelocityFile = VelocityFileCache{};
    // The model and its parameter records belong to the same subsystem and start afresh too.
    resetModelState();
    resetFDParametersState();
    resetModelFilesState();
    resetModellingState();
}

void TravelTimeCall::FillSlownessBorder()
{
    for (int i = 1; i <= nx; ++i) {
        S(i, 0) = S(i, 1);
        S(i, nz + 1) = S(i, nz);
    }
    for (int j = 1; j <= nz; ++j) {
        S(0, j) = S(1, j);
        S(nx + 1, j) = S(nx, j);
    }
    S(0, 0) = S(1, 1);
    S(0, nz + 1) = S(1, nz);
    S(nx + 1, 0) = S(nx, 1);
    S(nx + 1, nz + 1) = S(nx, nz);
}

bool TravelTimeCall::ReadModelSlownessFile()
{
    std::fill_n(Slowness.data(), Slowness.columns() * Slowness.rows(), 0.0f);
    const std::string name = ResolveExistingPath(ModelFileName);
    std::ifstream f(name, std::ios::binary);
    if (!f) {
        ShowErrorAbort("model file " + ModelFileName + " not found - please check");
        return false;
    }
    const int linesPerColumn = (nz - 1) / ModelFieldsPerLine + 1;
    const int valuesOnLastLine = (nz - 1) % ModelFieldsPerLine + 1;
    std::string line;
    std::int64_t lineNumber = 0;
    for (int i = 1; i <= nx; ++i) {
        for (int r = 0; r < linesPerColumn; ++r) {
            ++lineNumber;
            const std::string where = "model file " + ModelFileName + " line " + std::to_string(lineNumber);
            if (!ReadTextLine(f, line)) {
                ShowErrorAbort(where + ": end of file reached - please check");
                return false;
            }
            const int values = r == linesPerColumn - 1 ? valuesOnLastLine : ModelFieldsPerLine;
            if (line.size() < static_cast<std::size_t>(values * ModelFieldWidth)) {
                ShowErrorAbort(where + ": line shorter than " + std::to_string(values) + " values of " +
                               std::to_string(ModelFieldWidth) + " characters - please check");
                return false;
            }
            for (int k = 0; k < values; ++k) {
                double v = 0.0;
                const std::string field = line.substr(static_cast<std::size_t>(k * ModelFieldWidth), ModelFieldWidth);
                if (!TryTextToFloat(field, DecimalSeparator, v)) {
                    ShowErrorAbort(where + ": value " + std::to_string(k + 1) + " '" + field +
                                   "' is not a number - please check");
                    return false;
                }
                S(i, ModelFieldsPerLine * r + k + 1) = ModelValueSlowness(v, Params.UnitCode);
            }
        }
    }
    FillSlownessBorder();
    return true;
}

// Trace k of the file is column k, sample j row j. Columns beyond the file's last trace
// repeat that trace; rows beyond a trace's last sample take that sample's slowness.
bool TravelTimeCall::ReadVelocityDataSlowness()
{
    std::fill_n(Slowness.data(), Slowness.columns() * Slowness.rows(), 0.0f);
    // The header read and the velocities read are one commit's pair.
    const PairReadScope pair(ModelFileName);
    if (!pair.failure().empty()) {
        ShowErrorAbort(pair.failure());
        return false;
    }
    SecondParameterFilePath = DataFilePairRule(ModelFileName);
    const std::string header = SecondParameterFilePath;
    {
        RecordFile probe;
        if (!probe.openRead(header, 1)) {
            ClearIOResult();
            ShowErrorAbort("error during reading parameterfile " + header);
            return false;
        }
    }
    // The header reader reads nothing while no current header is named; name this one.
    const bool noCurrentHeader = ParameterFilePath.empty();
    if (noCurrentHeader) ParameterFilePath = header;
    const bool showErrors = ShowParameterReadErrors;
    ShowParameterReadErrors = true;
    ReadParameterFile(1, 2, 3);
    ShowParameterReadErrors = showErrors;
    if (noCurrentHeader) ParameterFilePath.clear();
    if (ParameterReadFailed) return false;
    pair.betweenHeaderAndData();
    if (!CheckSampleCountForTraces(ModelFileName)) return false;

    VelocityFileStamp stamp;
    stamp.dataFile = ResolveExistingPath(ModelFileName);
    stamp.headerFile = ResolveExistingPath(header);
    stamp.nx = nx, stamp.nz = nz, stamp.unitCode = Params.UnitCode;
    stamp.samples = SamplesPerTrace, stamp.format = SampleFormat;
    stamp.vacuumVelocity = VacuumVelocity();
    const bool stamped = StampFile(stamp.dataFile, stamp.dataSize, stamp.dataTime) &&
                         StampFile(stamp.headerFile, stamp.headerSize, stamp.headerTime);
    if (stamped && LastVelocityFile.valid && LastVelocityFile.stamp == stamp &&
        LastVelocityFile.slowness.size() == static_cast<std::size_t>(Slowness.columns() * Slowness.rows())) {
        std::copy(LastVelocityFile.slowness.begin(), LastVelocityFile.slowness.end(), Slowness.data());
        return true;
    }
    LastVelocityFile.valid = false;

    RecordFile f;
    if (!f.openRead(ModelFileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("velocity file " + ModelFileName + " cannot be read - please check");
        return false;
    }
    const std::int64_t traces = FileSize64(f);
    if (traces < 1) {
        ShowErrorAbort("velocity file " + ModelFileName + " holds no trace - please check");
        return false;
    }
    const int samples = SamplesPerTrace;
    const int rowsRead = std::min(nz, samples);
    for (int i = 1; i <= nx; ++i) {
        if (i <= traces) {
            ReadTraceRecord(f, TraceSamples, samples);
            for (int j = 1; j <= rowsRead; ++j) S(i, j) = ModelValueSlowness(TraceSamples[static_cast<std::size_t>(j)], Params.UnitCode);
            for (int j = rowsRead + 1; j <= nz; ++j) S(i, j) = S(i, rowsRead);
        } else {
            std::copy_n(&S(i - 1, 1), nz, &S(i, 1));
        }
    }
    f.close();
    ClearIOResult();
    FillSlownessBorder();
    if (stamped && Slowness.columns() * Slowness.rows() <= MaxCachedVelocityNodes) {
        LastVelocityFile.stamp = stamp;
        LastVelocityFile.slowness.assign(Slowness.data(), Slowness.data() + Slowness.columns() * Slowness.rows());
        LastVelocityFile.valid = true;
    }
    return true;
}

void TravelTimeCall::TakeCallerSlowness()
{
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) S(i, j) = t(i, j);
    FillSlownessBorder();
}

void TravelTimeCall::FillColumnBelowReceivers()
{
    for (int k = 2; k <= NodeCount; ++k) {
        const int c = NodeColumns[static_cast<std::size_t>(k)], r = NodeRows[static_cast<std::size_t>(k)];
        const float v = S(c, r - 1);
        for (int j = r - 1; j <= nz + 1; ++j) S(c, j) = v;
    }
}

void TravelTimeCall::FillColumnAboveReceivers()
{
    for (int k = 2; k <= NodeCount; ++k) {
        const int c = NodeColumns[static_cast<std::size_t>(k)], r = NodeRows[static_cast<std::size_t>(k)];
        const float v = S(c, r - 1);
        for (int j = 0; j <= r - 2; ++j) S(c, j) = v;
    }
}

bool ReadVelocityDataSlownessGrid(const std::string& file, int nx, int nz, int unitCode, TravelTimeGrid& grid)
{
    GridTravelTimeArguments args;
    args.Params.UnitCode = unitCode;
    TravelTimeCall call(args);
    call.nx = nx;
    call.nz = nz;
    call.ModelFileName = file;
    call.Slowness.resize(nx + 2, nz + 2, 0.0f);
    call.sStride = static_cast<std::int64_t>(nz) + 2;
    if (!call.ReadVelocityDataSlowness()) return false;
    grid.resize(nx + 2, nz + 2, 0.0f);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) grid.at(i, j) = call.S(i, j);
    return true;
}
