// The position files applied to a profile: shot geometry, GPS (marked traces, one line per
// trace, by acquisition time), topography, RAMAC borehole ranges, borehole deviation tables and
// column time files.

#include "FuzzTargets.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/BoreholeGeometry.h"
#include "headers/TraceHeaderUpdates.h"
#include "support/ProgramState.h"

#include <algorithm>

bool WriteFuzzProfile(const std::string& dataPath, int traces)
{
    SampleFormat = 3;
    SamplesPerTrace = 4;
    NumberOfTraces = traces;
    RecordFile f;
    if (!f.create(dataPath, static_cast<std::size_t>(TraceRecordSize()))) return false;
    for (int i = 1; i <= traces; ++i) {
        ResetTraceHeader();
        CurrentTraceHeader.TraceNumber = i;
        CurrentTraceHeader.Marker = static_cast<std::int16_t>(i % 3 == 0);
        CurrentTraceHeader.TimeCollect = 120000.0 + i;
        CurrentTraceHeader.Distance = 0.5 * (i - 1);
        std::fill_n(TraceSamples.begin(), 5, static_cast<float>(i)); // samples 1..4 (not the whole trace room)
        bool error = false;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 4, "", 0, error);
        if (error) return false;
    }
    if (!f.close()) return false;
    StepResultParameterFilePath = DataFilePairRule(dataPath);
    return WriteParameterFile(false);
}

// The first byte chooses the reader, the second holds its option bits, the third a small
// number (kind, header lines, latitude target); then the position file and, for the borehole
// deviations, the receiver's table after the part separator.
void FuzzPositionFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const std::string dataPath = folder + "/LINE.DAT";
    if (!WriteFuzzProfile(dataPath, 12)) return;
    const FuzzParts parts = SplitFuzzParts(data + 3, size - 3);
    const std::string file = folder + "/POSITION.TXT";
    WriteFuzzFile(file, parts[0]);
    const std::string second = folder + "/SECOND.TXT";
    if (parts.size() > 1) WriteFuzzFile(second, parts[1]);
    const unsigned bits = data[1];
    auto bit = [&](int n) { return ((bits >> n) & 1) != 0; };
    const int value = data[2];
    bool failed = false;
    switch (data[0] % 10) {
    case 0: AssignShotGeometryFile(failed, dataPath, file, bit(0), bit(1)); break;
    case 1: AssignShotGeometryByDistance(failed, dataPath, file); break;
    case 2:
        AssignGpsToMarkedTraces(failed, dataPath, file, true, bit(0), bit(1), bit(2), value % 6, (value / 6) % 3,
                                bit(3) ? 1 : 0);
        break;
    case 3: AssignGpsAsciiLines(failed, dataPath, file, true, bit(0), bit(1), value % 5, (value / 5) % 3, bit(2)); break;
    case 4:
        AssignGpsByTimes(failed, dataPath, file, true, bit(0), bit(1), value % 3, bit(2), bit(3), bit(4), bit(5),
                         (value / 3) % 3);
        break;
    case 5: ApplyTopographyFile(failed, dataPath, file, bit(0), bit(1), bit(2), bit(3), bit(4)); break;
    case 6: AssignRamacBoreholeFile(failed, dataPath, file, true, bit(0), 0.0f, 10.0f); break;
    case 7: ApplyBoreholeDeviations(failed, dataPath, file, parts.size() > 1 ? second : file); break;
    case 8:
        AssignTraceTimesFromColumnFile(failed, dataPath, file, value % 4, 1 + (bits & 3), 2 + ((bits >> 2) & 3),
                                       value / 4 % 16, bit(4) ? 1 : 0, bit(5) ? 3 : 0, bit(6));
        break;
    default: {
        std::vector<BoreholePoint> points;
        ReadBoreholePointFile(file, points);
        break;
    }
    }
    ClearIOResult();
}
