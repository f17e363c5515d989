/*
 * Converts the shot and receiver positions in trace headers between geographic and grid
 * coordinates, one trace at a time. A factory picks the conversion by name; its prepare looks
 * through the source and can refuse it, then apply passes the receiver pair and after it the shot
 * pair to pair, which does the arithmetic. prepare must come before apply, because it builds the
 * transformation that two of the Swiss grids need. The zone of the PROJ route is fixed by the
 * first point that needs it and kept for the rest of the run.
 */
#include "headers/CoordinateConversionMethods.h"

#include "base/TextNumbers.h"
#include "base/Units.h"
#include "headers/GeographicConversion.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

void RDFromGeographic(double lat, double lon, double& rdX, double& rdY)
{
    // 0.36 per degree is 3600 / 10000, so p and l are offsets from the reference point in units of
    // 10000 seconds of arc. At the reference point both are 0 and the result is 155000, 463000.
    const double p = 0.36 * (lat - 52.15517440);
    const double l = 0.36 * (lon - 5.38720621);
    const double p2 = p * p, p3 = p2 * p;
    const double l2 = l * l, l3 = l2 * l, l4 = l3 * l;
    rdX = 155000 + 190094.945 * l - 11832.228 * p * l - 114.221 * p2 * l - 32.391 * l3 - 0.705 * p -
          2.340 * p3 * l - 0.608 * p * l3 - 0.008 * l2 + 0.148 * p2 * l3;
    rdY = 463000 + 309056.544 * p + 3638.893 * l2 + 73.077 * p2 - 157.984 * p * l2 + 59.788 * p3 + 0.433 * l -
          6.439 * p2 * l2 - 0.032 * p * l - 0.054 * p * l4 + 0.092 * l4;
}

void CH1903FromGeographic(double lat, double lon, double& north, double& east)
{
    // Degrees are turned into seconds of arc first; the reference point lies near latitude 46.952,
    // longitude 7.440. There p and q are 0 and the result is north 200147.07, east 600072.37.
    const double p = (lat * 3600.0 - 169028.66) / 10000.0;
    const double q = (lon * 3600.0 - 26782.5) / 10000.0;
    north = 200147.07 + 308807.95 * p + 3745.25 * q * q + 76.63 * p * p - 194.56 * p * q * q + 119.79 * p * p * p;
    east = 600072.37 + 211455.93 * q - 10938.51 * p * q - 0.36 * p * p * q - 44.54 * q * q * q;
}

PositionsBeyondDegrees::PositionsBeyondDegrees(bool latitudeInY, bool arcSeconds)
    : latitudeInY_(latitudeInY), perUnit_(arcSeconds ? 1.0 / ArcSecondsPerDegree : 1.0)
{
}

void PositionsBeyondDegrees::add(double x, double y)
{
    // Limits are tested in degrees whatever the recorded unit: 400000 seconds of arc become 111.1,
    // which is no latitude but would pass as a longitude.
    const double lat = (latitudeInY_ ? y : x) * perUnit_, lon = (latitudeInY_ ? x : y) * perUnit_;
    for (const auto& [value, limit] : {std::pair{lat, 90.0}, std::pair{lon, 180.0}}) {
        // Written as "inside, so skip" because a NaN fails both comparisons and is then counted as
        // beyond.
        if (value >= -limit && value <= limit) continue;
        // Back to the recorded unit, so that the message shows numbers the user finds in the
        // headers.
        const double raw = value / perUnit_;
        // The first value found sets both ends; compared with the initial 0.0, the values 120 and
        // 235 would give the range 0-235.
        lo_ = any_ ? std::min(lo_, raw) : raw;
        hi_ = any_ ? std::max(hi_, raw) : raw;
        any_ = true;
    }
}

std::string PositionsBeyondDegrees::text() const
{
    if (!any_) return {};
    return ShortNumberText(lo_) + (hi_ != lo_ ? "-" + ShortNumberText(hi_) : std::string());
}

bool ConfirmDegreesOfLengthUnit(const std::string& FileName, const std::string& method)
{
    // DistanceDimension is program-wide, so it must already hold the unit of FileName when this is
    // called.
    if (method == "UTM-DEGREE-conversion" || !IsLengthUnit(DistanceDimension)) return true;
    const bool latitudeInY = TraceHeaderUTMLatitudeIndex == 1;
    const std::string angles = TraceHeaderUTMConversionDegreeIndex == 1 ? "seconds of arc" : "degrees";
    const std::string text =
        "the header of " + FileName + " names its distances in " + std::string(DistanceDimension) + ": \"" + method +
        "\" reads the trace positions as " + angles + " (latitude in " + (latitudeInY ? "y" : "x") + ", longitude in " +
        (latitudeInY ? "x" : "y") + ") and replaces every shot, receiver and CMP position and every distance (then 0)";
    return ShowMessageDialog(MessageKind::Warning, text, mbOK | mbCancel) == mbOK;
}

namespace {

// UTMDegree starts from grid coordinates; the other kinds start from latitude and longitude.
enum class Kind { UTM, UTMDegree, RD, CH1903, LV95, LV03 };

// The conversions from geographic coordinates refuse positions that are no degrees.
std::string positionsBeyondDegrees(TraceSource& source)
{
    // Must read the angles by the same two settings as pair does, or positions would be tested in
    // another unit or order than they are converted in. The scan ends at the first header that
    // cannot be read.
    PositionsBeyondDegrees beyond(TraceHeaderUTMLatitudeIndex == 1, TraceHeaderUTMConversionDegreeIndex == 1);
    TraceHeader h;
    for (std::int64_t i = 1; i <= source.count() && source.header(i, h); ++i) {
        beyond.add(h.ReceiverX, h.ReceiverY);
        beyond.add(h.ShotX, h.ShotY);
    }
    return beyond.text();
}

// State of one run over one data file: zoneId_ and polarNotice_ carry over from trace to trace, so
// an object must not be reused for another file.
class Conversion : public HeaderMethod {
public:
    Conversion(Kind kind, const std::string& name, const std::string& fileName)
        : kind_(kind), name_(name), fileName_(fileName)
    {
        // "zone.txt" lies in the project folder, or beside the data file.
        directory_ = ProjectDirectory;
        // A bare file name has no parent path, so it ends up as "./".
        if (directory_.empty()) directory_ = std::filesystem::path(fileName).parent_path().string();
        if (directory_.empty()) directory_ = ".";
        directory_ += "/";
    }

    bool prepare(TraceSource& source) override
    {
        // Positions that are no degrees are refused before anything is written: the conversion
        // would put false grid positions over every recorded one.
        const std::string notDone =
            "no " + (kind_ == Kind::UTM ? std::string("UTM conversion") : "\"" + name_ + "\"");
        if (!TracesCarryPositions(source, true, false)) {
            ReportNoPositions(fileName_, notDone);
            return false;
        }
        // Grid coordinates such as an easting of 500000 are normal input for UTMDegree and would
        // fail the degree test.
        if (kind_ != Kind::UTMDegree) {
            if (const std::string beyond = positionsBeyondDegrees(source); !beyond.empty()) {
                ShowErrorOK(fileName_ + ": the positions " + beyond + " are no longitudes or latitudes - " + notDone +
                            ", the trace headers are left as they were");
                return false;
            }
        }
        if (!RefuseOriginDropouts(source, fileName_, notDone)) return false;
        // LV95 and LV03 go through swiss_, created once here and then used for each point; the
        // other kinds are ready at this point.
        if (kind_ != Kind::LV95 && kind_ != Kind::LV03) return true;
        std::string error;
        if (!swiss_.create("EPSG:4326", kind_ == Kind::LV95 ? "EPSG:2056" : "EPSG:21781", error)) {
            ShowErrorOK(notDoneText("No conversion can be done! Error by initialization: " + error));
            return false;
        }
        return true;
    }

    bool apply(std::int64_t i, TraceHeader& h, TraceSource&) override
    {
        ConversionPointName = "trace " + std::to_string(i);
        // Work on copies: if the shot pair fails after the receiver pair was converted, the header
        // still holds both old positions.
        double rx = h.ReceiverX, ry = h.ReceiverY, sx = h.ShotX, sy = h.ShotY;
        bool converted = false;
        HeldMessage said;
        {
            // What the conversion routines say of a point is said once, naming the data file.
            MessageHold hold;
            // The receiver goes first and a failure there skips the shot. In the UTM branch the
            // receiver call is also the one that sets the zone texts.
            converted = pair(rx, ry, true) && pair(sx, sy, false);
            said = hold.message();
        }
        ConversionPointName.clear();
        if (!converted) {
            ShowErrorOK(notDoneText(said.Held ? said.Text : std::string()));
            return false;
        }
        // Shown after the hold has ended, so that it is not caught as a conversion message.
        // Clearing it keeps it to one notice per run, since zoneStep does no more work once the
        // zone is set.
        if (!polarNotice_.empty()) ShowNotice(polarNotice_), polarNotice_.clear();
        // The UTM routines give metres; for a FOOT file an easting of 500000 becomes about
        // 1640419.9.
        if (kind_ == Kind::UTM && isFoot()) {
            rx *= FeetPerMetre, ry *= FeetPerMetre, sx *= FeetPerMetre, sy *= FeetPerMetre;
        }
        h.ShotX = sx, h.ShotY = sy;
        h.ReceiverX = rx, h.ReceiverY = ry;
        // Has to follow the assignments above, as the midpoint is taken from the header's new
        // positions.
        SetMidpointCMP(h);
        h.Distance = 0;
        return true;
    }

private:
    static bool isFoot() { return DistanceDimension == "FOOT"; }

    // Converts one pair in place; the latitude (or northing) is x or y as the window says.
    bool pair(double& x, double& y, bool receiver)
    {
        // L holds the latitude or northing, O the longitude or easting. With index 1, x = 7.5 and
        // y = 51.5 give L = 51.5, O = 7.5.
        const bool latitudeInY = TraceHeaderUTMLatitudeIndex == 1;
        double L = latitudeInY ? y : x;
        double O = latitudeInY ? x : y;
        const bool arcsec = TraceHeaderUTMConversionDegreeIndex == 1;
        bool failed = false;
        switch (kind_) {
        case Kind::UTM: {
            if (arcsec) L /= ArcSecondsPerDegree, O /= ArcSecondsPerDegree;
            double northing = 0, easting = 0;
            // Without a chosen zone, latitudes from -80 to 84 use the direct series; a chosen zone
            // or a polar latitude takes the PROJ route. The test is made per point, so one file
            // can use both.
            if (TraceHeaderUTMConversionZoneIndex != 1 && L >= -80 && L <= 84) {
                std::string grid;
                LatLonToUTM(northing, easting, grid, L, O, failed);
                if (failed) return false;
                if (receiver) {
                    TraceHeaderUTMActZoneText = grid;
                    // The last character of the grid text is dropped and the hemisphere comes from
                    // the sign: "32U" at latitude 51 gives "utm32n". Latitude 0 counts as north.
                    TraceHeaderUTMZoneText = "utm" + grid.substr(0, grid.size() - 1) + (L < 0 ? "s" : "n");
                }
            } else {
                if (!zoneStep(L, O)) return false;
                if (receiver) TraceHeaderUTMActZoneText.clear();
                // Here easting and longitude come first, while LatLonToUTM takes northing and
                // latitude first; swapping them would still compile.
                GeographicToProjected(easting, northing, directory_, O, L, InitFileName, zoneId_, failed);
                if (failed) return false;
            }
            L = northing, O = easting;
            break;
        }
        case Kind::UTMDegree: {
            // Feet become metres before both the zone step and the inverse projection; the angle
            // unit is applied to the result.
            if (isFoot()) L /= FeetPerMetre, O /= FeetPerMetre;
            if (!zoneStep(L, O)) return false;
            double lon = 0, lat = 0;
            ProjectedToGeographic(lon, lat, O, L, directory_, InitFileName, zoneId_, failed);
            if (failed) return false;
            if (arcsec) lon *= ArcSecondsPerDegree, lat *= ArcSecondsPerDegree;
            L = lat, O = lon;
            break;
        }
        case Kind::RD:
        case Kind::CH1903:
        case Kind::LV95:
        case Kind::LV03: {
            if (arcsec) L /= ArcSecondsPerDegree, O /= ArcSecondsPerDegree;
            double first = 0, second = 0;
            if (kind_ == Kind::RD) {
                RDFromGeographic(L, O, first, second);
            } else if (kind_ == Kind::CH1903) {
                CH1903FromGeographic(L, O, first, second);
            } else {
                // forward converts in place: longitude goes in as east and latitude as north.
                double east = O, north = L;
                std::string error;
                if (!swiss_.forward(east, north, error)) {
                    // Two numbers of at most 17 characters each and 7 fixed ones fit well within
                    // 80.
                    char point[80];
                    std::snprintf(point, sizeof point, " (%.10g, %.10g): ", O, L);
                    ShowErrorOK("No conversion can be done for " + ConversionPointName + point + error);
                    return false;
                }
                first = north, second = east;
            }
            L = first, O = second;
            break;
        }
        }
        (latitudeInY ? y : x) = L;
        (latitudeInY ? x : y) = O;
        return true;
    }

    // The init file and its definition, the first time the PROJ route is taken in the run.
    bool zoneStep(double L, double O)
    {
        // The first point to arrive decides the zone for the run; later points return here and
        // share its id, even if they lie elsewhere.
        if (!zoneId_.empty()) return true;
        const int mode = TraceHeaderUTMConversionZoneIndex;
        // An automatic conversion reports zones 1 to 9 with one digit ("utm5n"); a chosen zone
        // is read from two digits, so such an id is taken as "utm05n".
        std::string chosen = TraceHeaderUTMZoneText;
        // Length 5 singles out the one-digit form; "utm32n" has 6 characters and stays as it is.
        // The cast is needed because isdigit is undefined for negative char values.
        if (chosen.size() == 5 && chosen.compare(0, 3, "utm") == 0 && std::isdigit(static_cast<unsigned char>(chosen[3])) &&
            (chosen[4] == 'n' || chosen[4] == 's'))
            chosen.insert(3, "0");
        bool failed = false;
        HeldMessage said;
        {
            // This hold lies inside the one in apply, so an error shown again below reaches the
            // outer hold and ends up in apply's single message.
            MessageHold hold;
            WriteZoneInitFile(mode, chosen, directory_, O, L, InitFileName, zoneId_, failed,
                              kind_ == Kind::UTMDegree ? 1 : 0);
            said = hold.message();
        }
        if (failed) {
            if (said.Held) ShowErrorOK(said.Text);
            return false;
        }
        // The zone file's only notice: the polar grid in place of a UTM zone, said in words of
        // the data file once the trace is converted.
        if (said.Held)
            polarNotice_ = fileName_ + ": the latitudes beyond 84 or below -80 degrees (" + ConversionPointName +
                           " on) are converted to the polar stereographic grid (UPS)" +
                           (mode == 1 ? ", not to the chosen zone " + chosen : std::string(", not to a UTM zone"));
        // In mode 0 the window text takes over the id that was really used.
        if (mode == 0) TraceHeaderUTMZoneText = zoneId_;
        // An empty id also means "not yet set", so going on would repeat this step for the next
        // point.
        if (zoneId_.empty()) {
            ShowErrorOK("No conversion can be done! Error by initialization: no zone");
            return false;
        }
        return true;
    }

    // The message of a conversion that failed: the method, the data file and what the
    // conversion routines said (detail).
    std::string notDoneText(const std::string& detail) const
    {
        return "\"" + name_ + "\" of " + fileName_ + " not done" + (detail.empty() ? "" : ": " + detail) +
               " - the trace headers are left as they were";
    }

    static constexpr const char* InitFileName = "zone.txt";
    Kind kind_;
    std::string name_, fileName_;
    std::string polarNotice_;
    std::string directory_;
    std::string zoneId_;
    ProjTransformation swiss_;
};

} // namespace

std::unique_ptr<HeaderMethod> MakeCoordinateConversionMethod(const std::string& name, const std::string& FileName)
{
    static const std::pair<const char*, Kind> kinds[] = {
        {"UTM-conversion", Kind::UTM},       {"UTM-DEGREE-conversion", Kind::UTMDegree},
        {"RD-conversion (netherlands)", Kind::RD}, {"Swiss CH1903", Kind::CH1903},
        {"Swiss CH1903+_LV95", Kind::LV95},  {"Swiss CH1903+_LV03", Kind::LV03},
    };
    // The whole text must match, case included. Each call returns a new object, which gives every
    // run its own zone and notice.
    for (const auto& [text, kind] : kinds)
        if (name == text) return std::make_unique<Conversion>(kind, name, FileName);
    return nullptr;
}
