#include "headers/TraceHeaderUpdates.h"

#include "platform/MessageDialogs.h"

namespace {

bool notAvailable(const std::string& what, const std::string& dataFileName)
{
    ShowNotice(what + " is not available yet - trace headers of " + dataFileName + " not updated");
    return false;
}

} // namespace

bool ApplyTraceHeaderUpdate(const std::string& DataFileName, const std::string& Method, double, double, double,
                            double, double)
{
    return notAvailable("trace header update \"" + Method + "\"", DataFileName);
}

bool InterpolateTraceHeaders(const std::string& DataFileName, bool, bool, int, int)
{
    return notAvailable("interpolation of trace headers", DataFileName);
}

bool AssignShotGeometryFile(const std::string& DataFileName, const std::string& GeometryFile, bool, bool)
{
    return notAvailable("geometry file " + GeometryFile, DataFileName);
}

bool AssignGpsAsciiLines(const std::string& DataFileName, const std::string& GpsFile, bool, bool, bool, int, int,
                         int)
{
    return notAvailable("GPS file " + GpsFile, DataFileName);
}

bool AssignGpsToMarkedTraces(const std::string& DataFileName, const std::string& GpsFile, bool, bool, bool, bool,
                             int, int, int)
{
    return notAvailable("GPS file " + GpsFile, DataFileName);
}

bool AssignGpsByTimes(const std::string& DataFileName, const std::string& GpsFile, bool, bool, bool, int, int, int,
                      int, bool, int)
{
    return notAvailable("GPS file " + GpsFile, DataFileName);
}

bool AssignTraceTimesFromColumnFile(const std::string& DataFileName, const std::string& ColumnFile, int, int, int,
                                    int, int, int, int)
{
    return notAvailable("time file " + ColumnFile, DataFileName);
}

void resetTraceHeaderUpdatesState()
{
    TraceHeaderUTMLatitudeIndex = 0;
    TraceHeaderUTMConversionZoneIndex = 0;
    CorrectOffsetSmoothTraces = 0;
    CorrectOffsetSmoothDirectionIndex = 0;
    StartDistanceForDistances = 0.0;
    CalculateDistanciesUseZCoordinate = false;
    IgnoreTimeCollectChecked = false;
}
