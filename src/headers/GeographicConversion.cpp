/*
 * Converts points between longitude/latitude and UTM or UPS coordinates in two separate ways. The
 * first goes through PROJ: WriteZoneInitFile writes a zone definition and hands back its id, and
 * the two conversion functions read that definition, map it to an EPSG system and keep the
 * resulting transformation for further points. The second, LatLonToUTM and UTMToLatLon, evaluates
 * the UTM series directly and needs neither file nor PROJ. The kept transformations are shared
 * state, emptied by each new init file and by the reset.
 */
#include "headers/GeographicConversion.h"

#include "base/TextNumbers.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

// --- PROJ transformation ------------------------------------------------------------------

struct ProjTransformation::Impl {
    // Both pointers are owned here; the transformation stays null until create succeeds.
    PJ_CONTEXT* context = nullptr;
    PJ* transformation = nullptr;
};

ProjTransformation::ProjTransformation() : impl_(std::make_unique<Impl>())
{
    impl_->context = proj_context_create();
    // PROJ would otherwise write its own messages to the error stream; failures are returned as
    // text instead.
    proj_log_level(impl_->context, PJ_LOG_NONE);
}

ProjTransformation::~ProjTransformation()
{
    // The transformation was made in this context and so has to go before it.
    if (impl_->transformation) proj_destroy(impl_->transformation);
    proj_context_destroy(impl_->context);
}

namespace {

std::string contextError(PJ_CONTEXT* context, int code)
{
    // Code 0 means that PROJ recorded no error, so there is no text to ask for.
    const char* text = code != 0 ? proj_context_errno_string(context, code) : nullptr;
    return text ? text : "unknown error";
}

} // namespace

bool ProjTransformation::create(const std::string& source, const std::string& target, std::string& error)
{
    // The old transformation goes first, so after a failed create the object is invalid and does
    // not keep its former systems.
    if (impl_->transformation) proj_destroy(impl_->transformation);
    impl_->transformation = nullptr;
    PJ* raw = proj_create_crs_to_crs(impl_->context, source.c_str(), target.c_str(), nullptr);
    if (!raw) {
        error = contextError(impl_->context, proj_context_errno(impl_->context));
        return false;
    }
    // EPSG:4326 has the axis order latitude, longitude. The normalised object takes and gives
    // longitude first and easting first, which is the order the callers pass. It is a new object,
    // so the raw one is destroyed whether or not this succeeds.
    PJ* normalised = proj_normalize_for_visualization(impl_->context, raw);
    proj_destroy(raw);
    if (!normalised) {
        error = contextError(impl_->context, proj_context_errno(impl_->context));
        return false;
    }
    impl_->transformation = normalised;
    return true;
}

bool ProjTransformation::valid() const { return impl_->transformation != nullptr; }

namespace {

// Works in place: a and b are overwritten only when the result is good, so on failure the caller
// still holds the input point for its message.
bool transform(PJ_CONTEXT* context, PJ* p, PJ_DIRECTION direction, double& a, double& b, std::string& error)
{
    if (!p) {
        error = "no transformation";
        return false;
    }
    // The error number stays with the object after a failure; without the reset one bad point
    // would make later good ones look failed.
    proj_errno_reset(p);
    const PJ_COORD out = proj_trans(p, direction, proj_coord(a, b, 0, 0));
    const int code = proj_errno(p);
    // PROJ marks a failed point with HUGE_VAL, so the result is tested as well as the error
    // number.
    if (code != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || out.xy.x == HUGE_VAL ||
        out.xy.y == HUGE_VAL) {
        error = code != 0 ? contextError(context, code) : "the result is not a finite number";
        return false;
    }
    a = out.xy.x;
    b = out.xy.y;
    return true;
}

} // namespace

bool ProjTransformation::forward(double& a, double& b, std::string& error) const
{
    return transform(impl_->context, impl_->transformation, PJ_FWD, a, b, error);
}

bool ProjTransformation::inverse(double& a, double& b, std::string& error) const
{
    return transform(impl_->context, impl_->transformation, PJ_INV, a, b, error);
}

// --- Init file ----------------------------------------------------------------------------

namespace {

const char* const RangeMessage = "(lon < -180) or (lon > 180) or (lat < -90) or (lat > 90): No conversion can be done!";
const char* const InitFailure = "No conversion can be done! Error by initialization: ";
const std::string Indent = "        ";

// Also true for a value that is not a number.
bool outOfRange(double lon, double lat) { return !(lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90); }

// The header line and the word "south" are what differ between the poles; crsOfDefinition reads
// that word to choose the system. The closing "<>" is the end mark that readDefinition looks for.
void writeUps(std::ostream& f, bool south)
{
    if (south) {
        f << "<ups> # Universal Polaric Stereographic Projection: Lat < -80deg (south pole)\n"
          << Indent << "proj=ups south ellps=WGS84\n";
    } else {
        f << "<ups> # Universal Polaric Stereographic Projection: Lat > 84deg or Lat < -80deg\n"
          << Indent << "proj=ups ellps=WGS84\n";
    }
    f << Indent << "no_defs<>\n\n";
}

// The transformations of the definitions converted so far, by file and id; a new init file
// forgets them.
std::map<std::string, std::unique_ptr<ProjTransformation>>& kept()
{
    // A static inside the function is created on first use, so it does not depend on the
    // initialisation order of other files. Clearing the table destroys the transformations, and
    // pointers from transformationFor must not be kept beyond that.
    static std::map<std::string, std::unique_ptr<ProjTransformation>> table;
    return table;
}

// The parameters of definition `id` in the init file (key=value or a bare word each).
bool readDefinition(const std::string& path, const std::string& id, std::vector<std::string>& words, std::string& error)
{
    // Collects the words from the "<id>" line up to the first word ending in "<>". Definitions
    // with other ids are skipped line by line. If the file ends before the end mark, the words
    // found so far still count as the definition.
    std::ifstream f(ResolveExistingPath(path));
    if (!f) {
        error = "init file " + path + " cannot be opened";
        return false;
    }
    std::string line;
    bool inside = false, found = false;
    while (std::getline(f, line)) {
        // Lines with Windows endings keep a carriage return when read on other systems, and it
        // would stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (line[start] == '<' && !inside) {
            const std::size_t close = line.find('>', start);
            // The whole text between the brackets must match, so "utm3n" does not find "<utm33n>".
            if (close != std::string::npos && line.substr(start + 1, close - start - 1) == id) {
                inside = found = true;
                // Parameters may follow on the same line as the id, so the rest of it is parsed
                // like the lines below.
                line = line.substr(close + 1);
            } else {
                continue;
            }
        } else if (!inside) {
            continue;
        }
        const std::size_t hash = line.find('#');
        // The comment is cut before the words are split, so a "<>" inside a comment does not end
        // the definition.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream s(line);
        std::string w;
        while (s >> w) {
            if (w.size() >= 2 && w.compare(w.size() - 2, 2, "<>") == 0) {
                // "no_defs<>" yields the word "no_defs"; a "<>" standing alone adds nothing.
                w.resize(w.size() - 2);
                if (!w.empty()) words.push_back(w);
                return true;
            }
            words.push_back(w);
        }
    }
    if (!found) error = "definition <" + id + "> not found in " + path;
    return found;
}

// The EPSG system of a UTM/UPS definition on WGS84.
bool crsOfDefinition(const std::vector<std::string>& words, std::string& crs, std::string& error)
{
    // Reduces the definition to the few parameters that select an EPSG system: proj, ellps, zone
    // or lon_0, and the bare word "south". Others, such as x_0 or no_defs, are read but have no
    // influence.
    std::map<std::string, std::string> value;
    bool south = false;
    for (const std::string& w : words) {
        const std::size_t eq = w.find('=');
        if (eq == std::string::npos) {
            if (w == "south") south = true;
            continue;
        }
        value[w.substr(0, eq)] = w.substr(eq + 1);
    }
    const std::string proj = value["proj"];
    // The codes chosen below are all WGS84 systems, so another ellipsoid is refused rather than
    // silently replaced. A missing ellps is accepted.
    if (value.count("ellps") && value["ellps"] != "WGS84") {
        error = "ellipsoid " + value["ellps"] + " is not WGS84";
        return false;
    }
    if (proj == "ups") {
        crs = south ? "EPSG:32761" : "EPSG:32661";
        return true;
    }
    if (proj != "utm") {
        error = proj.empty() ? "projection not named" : "projection " + proj + " not known";
        return false;
    }
    // Zero stands for "no valid zone" and is caught by the range test below, so the unreadable
    // cases need no message of their own. An explicit zone takes precedence over lon_0.
    std::int32_t zone = 0;
    if (value.count("zone")) {
        if (!TryTextToInt(value["zone"], zone)) zone = 0;
    } else if (value.count("lon_0")) {
        // "177d0W" / "9d0E": the central meridian of the zone.
        const std::string& l = value["lon_0"];
        std::int32_t degrees = 0;
        const std::size_t d = l.find('d');
        if (d != std::string::npos && TryTextToInt(l.substr(0, d), degrees) && !l.empty()) {
            // Zone z has its central meridian at 6z - 183 degrees. "177d0W" gives (-177 + 183) / 6
            // = 1 and "9d0E" gives (9 + 183) / 6 = 32.
            const double meridian = l.back() == 'W' ? -degrees : degrees;
            const double z = (meridian + 183.0) / 6.0;
            // A meridian between two central ones gives a fraction; the zone then stays 0 and is
            // refused instead of being rounded to a neighbour.
            if (z == std::floor(z)) zone = static_cast<std::int32_t>(z);
        }
    }
    if (zone < 1 || zone > 60) {
        error = "invalid UTM zone";
        return false;
    }
    char code[16];
    // The zone is padded to two digits: zone 5 north becomes EPSG:32605, zone 33 south EPSG:32733.
    std::snprintf(code, sizeof code, "EPSG:%d%02d", south ? 327 : 326, zone);
    crs = code;
    return true;
}

// The transformation of definition zoneId of the init file, created on first use.
const ProjTransformation* transformationFor(const std::string& directory, const std::string& fileName,
                                            const std::string& zoneId)
{
    // The two parts are joined as they are, so the directory must end with its separator.
    const std::string path = directory + fileName;
    // The line break keeps path and id apart, so two different pairs cannot run together into the
    // same key.
    const std::string key = path + '\n' + zoneId;
    auto& table = kept();
    auto it = table.find(key);
    if (it != table.end()) return it->second.get();
    std::vector<std::string> words;
    std::string crs, error;
    auto t = std::make_unique<ProjTransformation>();
    // The three steps run in order and stop at the first failure, whose text is in error. Nothing
    // is stored then, so the next point tries again and reports again.
    if (!readDefinition(path, zoneId, words, error) || !crsOfDefinition(words, crs, error) ||
        !t->create("EPSG:4326", crs, error)) {
        // The conversion of many points names the point that needed the definition.
        ShowErrorOK(InitFailure + error + (ConversionPointName.empty() ? "" : " (" + ConversionPointName + ")"));
        return nullptr;
    }
    // The table owns the transformation; the caller gets a pointer that holds until the table is
    // cleared.
    return table.emplace(key, std::move(t)).first->second.get();
}

std::string number(double v)
{
    char text[40];
    // Ten significant digits show a northing of seven digits down to the millimetre.
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

void pointFailure(double a, double b, const std::string& error)
{
    ShowErrorOK("No conversion can be done for " + (ConversionPointName.empty() ? std::string("the point")
                                                                                  : ConversionPointName) +
                " (" + number(a) + ", " + number(b) + "): " + error);
}

} // namespace

// Zone mode 0 derives the zone from the point, mode 1 takes the chosen one. In both, a latitude
// outside -80 to 84 leads to the polar definition "ups", except that mode 1 skips this test for
// inverse = 1. The caller must pass the returned zoneId on to the conversion, as it may differ
// from the zone chosen.
void WriteZoneInitFile(int zoneMode, const std::string& chosenZone, const std::string& directory, double lon,
                       double lat, const std::string& fileName, std::string& zoneId, bool& failed, int inverse)
{
    failed = false;
    if (zoneMode == 0 && outOfRange(lon, lat)) {
        ShowErrorOK(RangeMessage);
        failed = true;
        return;
    }
    // The new file may define the same id differently, and the table knows only path and id; an
    // old entry would hide the new definition. After a range failure above, file and table both
    // stay.
    kept().clear();
    // The definitions are written whole or not at all: a conversion running beside this one
    // never reads half a file.
    std::ostringstream f;
    if (zoneMode == 0) {
        if (lat < -80 || lat > 84) {
            ShowNotice("lat < -80 or lat > 84. Therefore UPS-transformation is used.");
            writeUps(f, lat < 0);
            zoneId = "ups";
        } else {
            const std::string h = lat >= 0 ? "n" : "s";
            int p = 1;
            if (lon != -180) {
                // Longitude 13.4 gives 193.4 / 6 = 32.2, rounded up to zone 33. A longitude
                // exactly on a border goes to the western zone: 12 gives 192 / 6 = 32. At -180 the
                // quotient is 0, so zone 1 is set beforehand.
                p = static_cast<int>(std::ceil((lon + 180.0) / 6.0));
                if (p < 1) p = 1;
                if (p > 60) p = 60;
            }
            const std::string ps = std::to_string(p);
            zoneId = "utm" + ps + h;
            // Northern zones are written by their central meridian, southern ones by number;
            // crsOfDefinition understands both. Zone 30 gives 183 - 180 = 3 west and zone 31 gives
            // 186 - 183 = 3 east, which is why the formula changes after 30.
            if (h == "n") {
                f << "<utm" << ps << "n> # utm Zone " << ps << " n\n";
                if (p <= 30)
                    f << Indent << "proj=utm ellps=WGS84 lon_0=" << 183 - 6 * p << "d0W lat_0=0\n";
                else
                    f << Indent << "proj=utm ellps=WGS84 lon_0=" << 6 * p - 183 << "d0E lat_0=0\n";
                f << Indent << "x_0=500000 y_0=0\n";
            } else {
                f << "<utm" << ps << "s> # utm Zone " << ps << " S\n";
                f << Indent << "proj=utm ellps=WGS84 zone=" << ps << " south\n";
            }
            f << Indent << "no_defs<>\n\n";
        }
    } else if (zoneMode == 1) {
        if (inverse == 1 || (lat >= -80 && lat <= 84)) {
            zoneId = chosenZone;
            // The digits are taken from places 4 and 5 of the name and the hemisphere from place
            // 6, as in "utm33n"; the name therefore needs a two-digit number and a lower-case
            // letter.
            const std::string n = chosenZone.size() > 3 ? chosenZone.substr(3, 2) : std::string();
            const char h = chosenZone.size() > 5 ? chosenZone[5] : '\0';
            f << "<" << chosenZone << "> # # utm Zone " << n << " " << h << "\n";
            if (h == 'n') f << Indent << "proj=utm ellps=WGS84 zone=" << n << "\n";
            if (h == 's') f << Indent << "proj=utm ellps=WGS84 zone=" << n << " south\n";
            f << Indent << "no_defs<>\n\n";
        } else {
            ShowNotice("lat < -80 or lat > 84. Therefore UPS-transformation is used. Choosen UTM-zone is not used!");
            writeUps(f, lat < 0);
            zoneId = "ups";
        }
    }
    std::string failure;
    // zoneId is already set when the write fails, so callers have to go by failed and not by the
    // id.
    if (!WriteFileAtomically(directory + fileName, f.str(), &failure)) {
        ShowErrorOK(InitFailure + failure);
        failed = true;
    }
}

// x and y are written only on success. The range test comes before the definition is looked up, so
// a bad point costs no file access.
void GeographicToProjected(double& x, double& y, const std::string& directory, double lon, double lat,
                           const std::string& fileName, const std::string& zoneId, bool& failed)
{
    failed = false;
    if (outOfRange(lon, lat)) {
        ShowErrorOK(RangeMessage);
        failed = true;
        return;
    }
    const ProjTransformation* t = transformationFor(directory, fileName, zoneId);
    if (!t) {
        failed = true;
        return;
    }
    // The transformation works in place, so it gets copies; lon and lat keep the input values for
    // the failure message.
    double a = lon, b = lat;
    std::string error;
    if (!t->forward(a, b, error)) {
        pointFailure(lon, lat, error);
        failed = true;
        return;
    }
    x = a, y = b;
}

// The counterpart of GeographicToProjected through the same kept transformation. Projected
// coordinates have no fixed limits to test beforehand, so a bad point shows up only as an error
// from inverse.
void ProjectedToGeographic(double& lon, double& lat, const double& x, const double& y, const std::string& directory,
                           const std::string& fileName, const std::string& zoneId, bool& failed)
{
    failed = false;
    const ProjTransformation* t = transformationFor(directory, fileName, zoneId);
    if (!t) {
        failed = true;
        return;
    }
    double a = x, b = y;
    std::string error;
    if (!t->inverse(a, b, error)) {
        pointFailure(x, y, error);
        failed = true;
        return;
    }
    lon = a, lat = b;
}

// --- Own series ---------------------------------------------------------------------------

char UTMLatitudeBand(double lat)
{
    // Band X is 12 degrees high instead of 8 and includes 84 itself, so it cannot come from the
    // division below.
    if (lat >= 72 && lat <= 84) return 'X';
    // Written as a negation so that a NaN also ends here and never becomes an index.
    if (!(lat >= -80 && lat < 72)) return 'Z';
    static const char bands[] = "CDEFGHJKLMNPQRSTUVW";
    return bands[static_cast<int>(std::floor((lat + 80.0) / 8.0))];
}

// Evaluates the transverse Mercator series for a point in its own zone. On a range failure the
// outputs are left as they were.
void LatLonToUTM(double& northing, double& easting, std::string& gridZone, double lat, double lon, bool& failed)
{
    failed = false;
    if (outOfRange(lon, lat)) {
        ShowErrorOK(RangeMessage);
        failed = true;
        return;
    }
    // Brings the longitude into the half-open range from -180 to below 180: 180 itself becomes
    // -180 and falls into zone 1 instead of a zone 61.
    const double L = lon + 180.0 - std::trunc((lon + 180.0) / 360.0) * 360.0 - 180.0;
    // Here a longitude on a border belongs to the eastern zone: 12 gives 192 / 6 + 1 = 33, unlike
    // the rounding up in WriteZoneInitFile.
    int zone = static_cast<int>(std::trunc((L + 180.0) / 6.0)) + 1;
    // The grid has wider zones off south-west Norway and around Svalbard. Latitude 60, longitude 5
    // would be zone 31 and becomes 32; in the northern strip zones 32, 34 and 36 are not used.
    if (lat >= 56 && lat < 64 && L >= 3 && L < 12) zone = 32;
    if (lat >= 72 && lat < 84) {
        if (L >= 0 && L < 9) zone = 31;
        else if (L >= 9 && L < 21) zone = 33;
        else if (L >= 21 && L < 33) zone = 35;
        else if (L >= 33 && L < 42) zone = 37;
    }
    gridZone = std::to_string(zone) + UTMLatitudeBand(lat);

    const double a = UTMSemiMajorAxis, e2 = UTMEccentricitySquared, k0 = UTMScaleFactor;
    const double e4 = e2 * e2, e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);
    const double phi = lat * DegToRad;
    const double lambda = L * DegToRad;
    // Must follow the zone exceptions above, since the easting is measured from the meridian of
    // the zone finally chosen. Zone 33 gives 198 - 183 = 15 degrees.
    const double lambda0 = (6.0 * zone - 183.0) * DegToRad;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), tanPhi = std::tan(phi);
    const double N = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = ep2 * cosPhi * cosPhi;
    // The longitude difference scaled by the cosine of the latitude is the small quantity of the
    // series; accuracy falls off with distance from the central meridian.
    const double A = cosPhi * (lambda - lambda0);
    // M is the length of the meridian arc from the equator to the latitude, negative in the south.
    const double M = a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                          (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                          (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                          (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
    const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    easting = k0 * N * (A + (1.0 - T + C) * A3 / 6.0 + (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * A5 / 120.0) +
              UTMFalseEasting;
    northing = k0 * (M + N * tanPhi *
                             (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0 +
                              (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));
    // South of the equator the northing would be negative; the offset lifts it, and UTMToLatLon
    // takes it off again.
    if (lat < 0) northing += UTMFalseNorthing;
}

// Expects an id such as "utm33n", not the "33U" form that LatLonToUTM returns. Digits that are no
// number throw ConversionError, while a number outside 1 to 60 returns quietly with lat and lon
// unchanged.
void UTMToLatLon(const std::string& zoneId, double& lat, double& lon, double northing, double easting)
{
    const std::string digits = zoneId.size() > 3 ? zoneId.substr(3, 2) : std::string();
    std::int32_t zone = 0;
    if (!TryTextToInt(digits, zone)) throw ConversionError("'" + digits + "' is not a valid integer value");
    if (zone < 1 || zone > 60) return;
    const double a = UTMSemiMajorAxis, e2 = UTMEccentricitySquared, k0 = UTMScaleFactor;
    const double e4 = e2 * e2, e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);
    const double e1 = (1.0 - std::sqrt(1.0 - e2)) / (1.0 + std::sqrt(1.0 - e2));
    double y = northing;
    // Only a lower-case "s" at the end marks the south; with any other ending the northing is
    // counted from the equator.
    if (!zoneId.empty() && zoneId.back() == 's') y -= UTMFalseNorthing;
    const double x = easting - UTMFalseEasting;
    const double lambda0 = 6.0 * zone - 183.0;
    // The inverse starts from the latitude whose meridian arc equals the northing: mu is that arc
    // as an angle, and the sine series in phi1 turns it into the footpoint latitude. The remaining
    // terms correct for the distance from the central meridian.
    const double mu = (y / k0) / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1 * e1 * e1 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e1 * e1 / 16.0 - 55.0 * e1 * e1 * e1 * e1 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e1 * e1 * e1 / 96.0) * std::sin(6.0 * mu);
    const double s = std::sin(phi1), c = std::cos(phi1), t = std::tan(phi1);
    const double N1 = a / std::sqrt(1.0 - e2 * s * s);
    const double T1 = t * t;
    const double C1 = ep2 * c * c;
    const double R1 = a * (1.0 - e2) / std::pow(1.0 - e2 * s * s, 1.5);
    // The easting relative to the radius of curvature at the footpoint; on the central meridian it
    // is 0, and lat is then simply phi1.
    const double D = x / (N1 * k0);
    const double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
    lat = (phi1 - (N1 * t / R1) * (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * ep2) * D4 / 24.0 +
                                   (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * ep2 - 3.0 * C1 * C1) *
                                       D6 / 720.0)) *
          RadToDeg;
    // The series is in radians and is converted before lambda0 is added, which is in degrees here,
    // unlike in LatLonToUTM.
    lon = ((D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0 +
            (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * ep2 + 24.0 * T1 * T1) * D5 / 120.0) /
           c) * RadToDeg +
          lambda0;
}

// Clears the point name along with the transformations, so that a later message does not name a
// point of an earlier conversion.
void resetGeographicConversionState()
{
    kept().clear();
    ConversionPointName.clear();
}
