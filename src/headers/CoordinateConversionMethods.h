#pragma once
// The coordinate conversions of the rewrite engine: "UTM-conversion" (geographic to UTM/UPS),
// "UTM-DEGREE-conversion" (back), and the national grids "RD-conversion (netherlands)",
// "Swiss CH1903" (published approximations), "Swiss CH1903+_LV95" and "Swiss CH1903+_LV03"
// (through PROJ: EPSG:4326 to EPSG:2056 and EPSG:21781). The receiver pair and then the shot
// pair of every trace are converted; the CMP becomes their midpoint and the distance 0.
// The trace-header window's UTM settings (TraceHeaderUTM...) choose the latitude coordinate,
// the angle unit and the zone.

#include "headers/HeaderMethodRun.h"

#include <memory>
#include <string>

// The grid zone of the last automatic conversion by the own series (UTMActZone), "" after one
// through PROJ.
inline std::string TraceHeaderUTMActZoneText;

inline constexpr double FeetPerMetre = 3.280839895013123;
inline constexpr double ArcSecondsPerDegree = 3600.0;

// The Dutch RD grid of a WGS84 point by the published approximation.
void RDFromGeographic(double lat, double lon, double& rdX, double& rdY);
// The Swiss CH1903 grid by the published approximation: north (x) and east (y).
void CH1903FromGeographic(double lat, double lon, double& north, double& east);

// The trace positions, read as the conversions from geographic coordinates read them (the
// latitude in y or in x, degrees or arc seconds), that are no latitude (beyond +-90) or
// longitude (beyond +-180): positions such a conversion refuses.
class PositionsBeyondDegrees {
public:
    PositionsBeyondDegrees(bool latitudeInY, bool arcSeconds);
    // One position: a receiver's or a shot's x and y.
    void add(double x, double y);
    // The range of those found, as "120-235" (one number when all were the same); "" when every
    // position was a latitude and longitude.
    std::string text() const;

private:
    bool latitudeInY_;
    double perUnit_;
    double lo_ = 0.0, hi_ = 0.0;
    bool any_ = false;
};

// Before a conversion from geographic coordinates (every method above but
// "UTM-DEGREE-conversion") of a data file whose header names a unit of length for its
// distances (DistanceDimension METER, FOOT, ...): says, naming the file and its unit, that the
// conversion reads the trace positions as degrees (or seconds of arc) and replaces every
// position and distance, and asks OK or Cancel. False on Cancel; true without a question for
// the other methods and units.
bool ConfirmDegreesOfLengthUnit(const std::string& FileName, const std::string& method);

// The method of that name; nothing for any other. FileName is the data file (its folder holds
// "zone.txt" when no project folder is set). A file whose traces carry no position at all, and
// one with positions that are no degrees (for the conversions from geographic coordinates),
// is refused with a message naming it, before anything is written.
std::unique_ptr<HeaderMethod> MakeCoordinateConversionMethod(const std::string& name, const std::string& FileName);
