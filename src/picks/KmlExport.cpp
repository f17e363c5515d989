/*
 * Computes one value per pick, finds the range of these values over the whole pick set, then goes
 * through the picks again and writes placemarks coloured by where each value lies in that range.
 * One value function serves both passes, so colours, descriptions and the min, max and mean
 * figures share one meaning. The range also covers picks that N leaves out. Text goes line by line
 * to a PickTextFile, and the error flag is lowered only after its Finish has succeeded.
 */
#include "picks/KmlExport.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/GeographicConversion.h"
#include "picks/PickSaveValues.h"
#include "display/PickSetOperations.h"
#include "picks/PickTextOutput.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"

#include <QString>

#include "platform/AnsiText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The clamp keeps the result at two digits, since a longer one would shift the other channels of
// the colour: 300 gives "FF" and -5 gives "00".
std::string Hex2(int v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", std::clamp(v, 0, 255));
    return text;
}

// A relative reference, so a viewer looks for the picture beside the KML file.
const char* const IconReference = "<href>waypoint.png</href>";

} // namespace

// KML orders a colour as opacity, blue, green, red, so the leading "FF" is opaque. With mid 50 and
// half 50, value 75 gives blue 128 (127.5 rounded to even) and green 127, hence "FF807F00"; value
// 0 gives "FF0000FF".
std::string KmlValueColour(double value, double mid, double half)
{
    int blue = 0, green = 0, red = 0;
    if (value > mid) {
        blue = half == 0.0 ? 0 : static_cast<int>(std::nearbyint((value - mid) * 255.0 / half));
        green = 255 - blue;
    } else {
        // When all values are equal, half is 0 and value equals mid, so this branch would
        // otherwise convert 0/0 to an integer.
        red = half == 0.0 ? 0 : static_cast<int>(std::nearbyint((mid - value) * 255.0 / half));
        green = 255 - red;
    }
    return "FF" + Hex2(blue) + Hex2(green) + Hex2(red);
}

void WritePicksKml(const PickSet& Picks, bool& Error, const std::string& Name, int N)
{
    Error = true;
    std::string name = Name;
    const std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos) name = name.substr(sep + 1);
    RemoveExtension(name);
    // Tested after folder and extension are gone, so a name such as "lines/" is refused too.
    if (name.empty()) {
        ShowErrorAbort("file name not specified");
        return;
    }
    // N is a divisor below and must not be 0.
    if (N < 1) N = 1;
    const PickSaveValueSet& S = PickSaveValues;
    const double v = double(S.KMLVelocity) * double(PickVelocityFactor());
    const bool elevations = S.KMLDepths == 2;
    const double reference = elevations && !S.KMLUseTraceHeaderElevations ? double(S.KMLElevationReference) : 0.0;
    const char* kind = S.KMLDepths == 0 ? "value" : S.KMLDepths == 1 ? "depth" : "elevation";

    // The travel time is two-way, hence the factor 0.5: time 40 at velocity 0.1 gives depth 2, and
    // with reference 100 the elevation 98.
    auto valueOf = [&](const PickRecord& p) {
        const double t = p.TravelTime;
        if (S.KMLDepths == 0) return t;
        const double depth = t * 0.5 * (S.UsePickVelocitiesAsciiKml ? double(p.Velocity) : v);
        if (S.KMLDepths == 1) return depth;
        return (S.KMLUseTraceHeaderElevations ? p.ReceiverZ : reference) - depth;
    };

    double minimum = 0.0, maximum = 0.0, sum = 0.0;
    for (int i = 1; i <= Picks.Count(); ++i) {
        const double value = valueOf(Picks.Pick(i));
        if (i == 1 || value < minimum) minimum = value;
        if (i == 1 || value > maximum) maximum = value;
        sum += value;
    }
    const double mean = Picks.Count() > 0 ? sum / Picks.Count() : 0.0;
    // The centre of the range, not the mean, so the smallest value becomes pure red and the
    // largest pure blue.
    const double mid = minimum + (maximum - minimum) / 2.0;
    const double half = (maximum - minimum) / 2.0;

    const std::string path = NormalisePath(ProjectDirectory + "/ASCII/" + name + ".kml");
    PickTextFile out;
    if (ProjectDirectory.empty() || !out.Create(path)) {
        ShowErrorAbort("error during opening pick file " + path);
        return;
    }
    auto line = [&out](const std::string& text) { out.WriteLine(text); };
    auto standard = [](double x) { return FixedField(x, ExportFieldWidth, ExportDecimalPlaces); };

    line("<?xml version=\"1.0\" standalone=\"yes\"?>");
    line("<kml xmlns=\"http://earth.google.com/kml/2.0\">");
    line("<Document>");
    line("<name>" + XmlTextUtf8(name) + ".kml" + "</name>");
    line("<Folder>");
    const std::string scale = FixedField(S.KLMIconSize * 0.05, 5, 3);
    // At least 1, because m * N is a divisor in the waypoint test.
    const int m = std::max(1, S.KMLNthKMLPickEdit);
    auto styleBlock = [&](const std::string& colour, const char* labelColour) {
        line("<Style>");
        line("<IconStyle>");
        line("<Icon>");
        line(IconReference);
        line("</Icon>");
        line("<color>" + colour + "</color>");
        line("<colorMode>normal</colorMode>");
        line("<scale>" + scale + "</scale>");
        line("</IconStyle>");
        line("<LabelStyle>");
        line(std::string("<color>") + labelColour + "</color>");
        line("</LabelStyle>");
        line("</Style>");
    };
    for (int i = 1; i <= Picks.Count(); ++i) {
        // Picks count from 1: N = 5 writes picks 5, 10, 15 and so on, and a set of four picks
        // gives a document without placemarks.
        if (i % N != 0) continue;
        const PickRecord& p = Picks.Pick(i);
        const double value = valueOf(p);
        const std::string colour = KmlValueColour(value, mid, half);
        double latitude = S.KMLLatitudeCoordinate == 0 ? p.ReceiverX : p.ReceiverY;
        double longitude = S.KMLLatitudeCoordinate == 0 ? p.ReceiverY : p.ReceiverX;
        if (S.KMLUtmToDegreeConversion) {
            // The plane coordinates are copied first because latitude and longitude receive the
            // result.
            const double northing = latitude, easting = longitude;
            try {
                UTMToLatLon(S.KMLUtmToDegreeZone, latitude, longitude, northing, easting);
            } catch (const ConversionError& e) {
                // One pick that cannot be converted ends the whole export, with Error still true.
                ShowErrorAbort(e.what());
                return;
            }
        }
        // KML expects longitude before latitude.
        const std::string coordinates = FixedField(longitude, 15, 10) + "," + FixedField(latitude, 15, 10);
        // Every m-th written pick becomes a waypoint: with N = 2 and m = 5 these are picks 10, 20
        // and so on.
        if (S.KMLCoordinateWaypoints != 0 && i % (m * N) == 0) {
            line("<Placemark>");
            const std::string label = S.KMLCoordinateWaypoints == 1
                                          ? FixedField(p.Distance, 14, S.KMLWaypointsDecimalPlaces)
                                          : std::to_string(int(p.TraceNumber));
            line("<name>" + label + "</name>");
            if (S.KMLCoordinateWaypointsStyle == 1) styleBlock(colour, "FFFFFFFF");
            line("<Point>");
            line("<coordinates>" + coordinates + "</coordinates>");
            line("</Point>");
            line("</Placemark>");
        }
        // With waypoints switched off the pick placemarks are written whatever the view option
        // says.
        if (S.KMLViewPicksWithCoordinates || S.KMLCoordinateWaypoints == 0) {
            line("<Placemark>");
            styleBlock(colour, "FF000FF6");
            line("<Point>");
            line("<coordinates>" + coordinates + "</coordinates>");
            line("</Point>");
            line("<description><![CDATA[");
            line("<b>distance: " + standard(p.Distance) + "<br>");
            line(std::string("<b>act ") + kind + ": " + standard(value) + "<br>");
            if (S.KMLMinMaxMedValue) {
                line(std::string("<b>min ") + kind + ": " + standard(minimum) + "<br>");
                line(std::string("<b>max ") + kind + ": " + standard(maximum) + "<br>");
                line(std::string("<b>mean ") + kind + ": " + standard(mean) + "<br>");
            }
            line("]]></description>");
            line("<styleUrl>#gv_waypoint</styleUrl>");
            line("</Placemark>");
        }
    }
    line("</Folder>");
    line("</Document>");
    line("</kml>");
    if (!out.Finish()) {
        ShowErrorAbort("error during writing pick file " + path);
        return;
    }
    Error = false;
}
