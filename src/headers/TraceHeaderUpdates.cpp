#include "headers/TraceHeaderUpdates.h"

#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/FileHeaderCoordinates.h"
#include "headers/GeographicConversion.h"
#include "headers/HeaderMethodRun.h"
#include "headers/OffsetCorrection.h"
#include "headers/ThreeComponentEnsembles.h"
#include "headers/WorkFileRewrite.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

enum class Method { FileHeader, FileHeader3D, Circle };

Method methodOf(const std::string& name)
{
    if (name == "circle") return Method::Circle;
    if (name == "fileheader 3D") return Method::FileHeader3D;
    return Method::FileHeader;
}

char upperFirst(const std::string& s)
{
    return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// Working values of the current trace; they carry over when a method writes nothing.
struct Working {
    double x = 0, y = 0, distance = 0;
};

// Shot, receiver and CMP from the method's position (not a conversion).
void assignPositions(TraceHeader& h, const Working& w)
{
    const double a = ShotPosition;
    const double b = ShotOffset;
    const char direction = upperFirst(ProfileDirection);
    if (DataType == 1 || DataType == 2 || DataType == 5 || DataType == 6) {
        if (direction == 'X' || DataType == 5 || DataType == 6) {
            h.ShotX = a, h.ShotY = b;
            h.ReceiverX = w.x, h.ReceiverY = w.y;
        } else {
            h.ShotX = b, h.ShotY = a;
            h.ReceiverX = w.y, h.ReceiverY = w.x;
        }
    } else {
        h.ReceiverX = w.x, h.ReceiverY = w.y;
        if (direction == 'Y') {
            h.ShotX = w.x, h.ShotY = w.y + ShotReceiverDistance;
        } else {
            h.ShotX = w.x + ShotReceiverDistance, h.ShotY = w.y;
        }
    }
    h.CMPX = (h.ShotX - h.ReceiverX) * 0.5 + h.ReceiverX;
    h.CMPY = (h.ShotY - h.ReceiverY) * 0.5 + h.ReceiverY;
    h.Distance = w.distance;
}

} // namespace

void ApplyTraceHeaderUpdate(const std::string& FileName, const std::string& MethodName, bool& Failed, float Param1,
                            float Param2, float Param3, float Param4, int)
{
    WorkFileRewrite rewrite;
    Failed = !rewrite.beginLoaded(FileName);
    if (Failed) return;
    // The edit, offset-correction and conversion methods run in their own frame.
    if (auto m = MakeHeaderMethod(MethodName, FileName, Param1, Param2, Param3, Param4)) {
        RunHeaderMethod(rewrite, rewrite.traces(), *m, Failed);
        return;
    }
    const Method method = methodOf(MethodName);
    // Records go through in blocks of about a megabyte; only their header fields change.
    Working w;
    std::int32_t previousEnsemble = 0;
    int inLine = 1;
    const bool done = rewrite.changeHeaders(rewrite.traces(), CurrentTraceHeader, [&](std::int64_t i, TraceHeader& h) {
        if (i == 1 && method == Method::FileHeader3D) previousEnsemble = h.EnsembleNo;
        switch (method) {
        case Method::FileHeader:
            TraceCoordinatesFromFileHeader(static_cast<int>(i), 1, w.x, w.y, w.distance, ProfileDirection,
                                           ProfileConstantAxis, false);
            break;
        case Method::FileHeader3D:
            if (h.EnsembleNo != previousEnsemble) inLine = 1;
            TraceCoordinatesFromFileHeader(inLine, h.EnsembleNo, w.x, w.y, w.distance, ProfileDirection,
                                           ProfileConstantAxis, true);
            break;
        case Method::Circle: {
            const float angle = static_cast<float>(static_cast<double>(i) * 2.0 * std::numbers::pi / NumberOfTraces);
            w.x = std::sin(static_cast<double>(angle)) * Param1 + Param2;
            w.y = std::cos(static_cast<double>(angle)) * Param1 + Param3;
            w.distance = static_cast<double>(i - 1) * TraceIncrement;
            break;
        }
        }
        assignPositions(h, w);
        previousEnsemble = h.EnsembleNo;
        ++inLine;
    });
    if (!done) Failed = true;
}

TraceHeaderWorkerTable DefaultTraceHeaderWorkers()
{
    TraceHeaderWorkerTable t;
    t.ApplyTraceHeaderUpdate = [](const std::string& f, const std::string& m, bool& failed, float p1, float p2,
                                  float p3, float p4, int p5) { ApplyTraceHeaderUpdate(f, m, failed, p1, p2, p3, p4, p5); };
    t.InterpolateTraceHeaders = InterpolateTraceHeaders;
    t.AssignShotGeometryFile = AssignShotGeometryFile;
    t.AssignShotGeometryByDistance = AssignShotGeometryByDistance;
    t.AssignGpsToMarkedTraces = AssignGpsToMarkedTraces;
    t.AssignGpsAsciiLines = AssignGpsAsciiLines;
    t.AssignGpsByTimes = AssignGpsByTimes;
    t.ApplyTopographyFile = ApplyTopographyFile;
    t.AssignRamacBoreholeFile = AssignRamacBoreholeFile;
    t.AssignTraceTimesFromColumnFile = AssignTraceTimesFromColumnFile;
    t.AssignSecondProfileMarkerHeaders = AssignSecondProfileMarkerHeaders;
    return t;
}

std::string TimeCollectHoursText(double seconds)
{
    const auto h = static_cast<long long>(std::trunc(seconds / 3600.0));
    const auto m = static_cast<long long>(std::trunc((seconds - 3600.0 * static_cast<double>(h)) / 60.0));
    const double s = seconds - 3600.0 * static_cast<double>(h) - 60.0 * static_cast<double>(m);
    char text[40];
    std::snprintf(text, sizeof text, "%.7G", s);
    return std::to_string(h) + ":" + std::to_string(m) + ":" + text;
}

void resetTraceHeaderUpdatesState()
{
    TraceHeaderFormFile.clear();
    AnglesWrittenByMethod.clear();
    TraceHeaderUTMLatitudeIndex = 0;
    TraceHeaderUTMConversionZoneIndex = 0;
    TraceHeaderUTMConversionDegreeIndex = 0;
    TraceHeaderUTMZoneText = "zone";
    CorrectOffsetSmoothTraces = 10;
    CorrectOffsetSmoothDirectionIndex = 0;
    CorrectOffsetReadFromFileChecked = false;
    StartDistanceForDistances = 0.0;
    CalculateDistanciesUseZCoordinate = false;
    IgnoreTimeCollectChecked = false;
    TraceHeaderWorkers = DefaultTraceHeaderWorkers();
    TraceHeaderUTMActZoneText.clear();
    TraceHeaderFormUpdating = false;
    LastAnchorExtrapolation = {};
    resetGeographicConversionState();
}
