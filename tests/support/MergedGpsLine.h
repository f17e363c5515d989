#pragma once
// A merged pulseEKKO line as the field gives it: 1,246 traces 0.25 m apart (0 - 311.25 m) whose
// ".HD" says it merges two recordings, and whose ".GPS" holds the "Trace #n at position p"
// blocks of both, each block with one GGA fix: a first run of 462 blocks for traces 1 - 464
// (traces 150 and 300 have none), then a second run of 778 blocks for traces 1 - 782 again
// (four traces without a block), whose fix repeats over its traces 3 - 5 and whose first fix
// lies 0.25 m from the first run's last. The ground track is an arc of 600 m radius, 308 m
// long from the first trace to the last, near 48.35 N 121.05 W (UTM zone 10).
//
// What an import should make of it is worked out here independently of the program: the fixes
// as the GGA text holds them, projected by the Krüger series of the transverse Mercator (to
// well below a millimetre), the traces between fixes on the chord between their images, and
// the distance summed along the chords in trace order.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace merged_gps_line {

constexpr int Traces = 1246, FirstRun = 464, SecondRun = 782;
constexpr int Points = 32; // per trace

// UTM easting and northing of a latitude and longitude (degrees, WGS84) in `zone`.
inline std::array<double, 2> Utm(double lat, double lon, int zone)
{
    const double a = 6378137.0, f = 1 / 298.257223563, n = f / (2 - f), k0 = 0.9996;
    const double A = a / (1 + n) * (1 + n * n / 4 + n * n * n * n / 64);
    const double al[4] = {n / 2 - 2 * n * n / 3 + 5 * n * n * n / 16 + 41 * n * n * n * n / 180,
                          13 * n * n / 48 - 3 * n * n * n / 5 + 557 * n * n * n * n / 1440,
                          61 * n * n * n / 240 - 103 * n * n * n * n / 140, 49561 * n * n * n * n / 161280};
    const double pi = std::acos(-1.0);
    const double phi = lat * pi / 180, lam = (lon - (zone * 6 - 183)) * pi / 180;
    const double c = 2 * std::sqrt(n) / (1 + n);
    const double t = std::sinh(std::atanh(std::sin(phi)) - c * std::atanh(c * std::sin(phi)));
    const double xi = std::atan2(t, std::cos(lam)), eta = std::atanh(std::sin(lam) / std::sqrt(1 + t * t));
    double e = eta, nn = xi;
    for (int j = 1; j <= 4; ++j) {
        e += al[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
        nn += al[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    }
    return {500000 + k0 * A * e, k0 * A * nn};
}

struct Fix {
    int run;      // 1 or 2
    int number;   // the trace number the block names
    int trace;    // the trace of the merged line
    std::string gga;
    double lat, lon; // as the GGA text holds them
};

// Latitude and longitude of trace i (1 .. 1246) of the merged line on its ground track.
inline std::array<double, 2> GroundPosition(int i)
{
    const double s = (i - 1) * (308.0 / (Traces - 1)), r = 600.0, a0 = 0.6;
    const double east = r * (std::sin(a0 + s / r) - std::sin(a0)), north = -r * (std::cos(a0 + s / r) - std::cos(a0));
    const double lat0 = 48.35, lon0 = -121.05, pi = std::acos(-1.0);
    return {lat0 + north / 111200.0, lon0 + east / (111200.0 * std::cos(lat0 * pi / 180))};
}

// The blocks of the GPS file in file order.
inline std::vector<Fix> Fixes()
{
    std::vector<Fix> fixes;
    const auto block = [&](int run, int number, int groundTrace, int second) {
        const std::array<double, 2> g = GroundPosition(groundTrace);
        const double lat = g[0], lon = -g[1];
        const int latDeg = static_cast<int>(lat), lonDeg = static_cast<int>(lon);
        char latText[32], lonText[32], gga[200];
        std::snprintf(latText, sizeof latText, "%02d%011.8f", latDeg, (lat - latDeg) * 60);
        std::snprintf(lonText, sizeof lonText, "%03d%011.8f", lonDeg, (lon - lonDeg) * 60);
        const int hh = 12 + (53 * 60 + second) / 3600, mm = (53 * 60 + second) / 60 % 60, ss = second % 60;
        std::snprintf(gga, sizeof gga, "$GPGGA,%02d%02d%02d.00,%s,N,%s,W,1,07,1.4,100.000,M,-16.478,M,,*67", hh, mm, ss,
                      latText, lonText);
        Fix f{run, number, run == 1 ? number : FirstRun + number, gga, 0, 0};
        // Back from the text, as a reader of the file gets them.
        f.lat = std::atof(latText) / 100;
        f.lat = std::floor(f.lat) + (std::atof(latText) - 100 * std::floor(f.lat)) / 60;
        double l = std::atof(lonText) / 100;
        f.lon = -(std::floor(l) + (std::atof(lonText) - 100 * std::floor(l)) / 60);
        fixes.push_back(f);
    };
    for (int t = 1; t <= FirstRun; ++t)
        if (t != 150 && t != 300) block(1, t, t, t);
    for (int t = 1; t <= SecondRun; ++t)
        if (t != 100 && t != 250 && t != 400 && t != 600)
            block(2, t, FirstRun + (t >= 3 && t <= 5 ? 3 : t), 1080 + t); // 13:11 on
    return fixes;
}

// The ".GPS" text (CR LF lines).
inline std::string GpsText()
{
    std::string text;
    char line[80];
    for (const Fix& f : Fixes()) {
        std::snprintf(line, sizeof line, "Trace #%d at position %.6f\r\n", f.number, 0.25 * (f.number - 1));
        text += line + f.gga + "\r\n";
    }
    return text;
}

inline std::string HdText(const std::string& name)
{
    return "1234\r\nData Collected with pE PRO\r\n2019-05-21\r\nNUMBER OF TRACES   = 1246\r\n"
           "NUMBER OF PTS/TRC  = 32\r\nTIMEZERO AT POINT  = 4\r\nTOTAL TIME WINDOW  = 64.000\r\n"
           "STARTING POSITION  = 0.0000\r\nFINAL POSITION     = 311.2500\r\nSTEP SIZE USED     = 0.2500\r\n"
           "POSITION UNITS     = m\r\nNOMINAL FREQUENCY  = 250.00\r\nANTENNA SEPARATION = 0.3800\r\n"
           "THIS FILE IS A MERGING OF " + name + "_a.hd AND " + name + "_b.hd\r\n";
}

// The ".DT1": trace headers of 32 reals (number, position, points, ..., the time window in
// the seventh), then 32 16-bit samples.
inline std::string Dt1Bytes()
{
    std::string bytes;
    for (int i = 1; i <= Traces; ++i) {
        float h[32] = {};
        h[0] = static_cast<float>(i);
        h[1] = 0.25f * static_cast<float>(i - 1);
        h[2] = Points;
        h[6] = 64.0f;
        bytes.append(reinterpret_cast<const char*>(h), sizeof h);
        for (int s = 0; s < Points; ++s) {
            const auto v = static_cast<std::int16_t>((s * 37 + i) % 2000 - 1000);
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    return bytes;
}

// What the traces should hold: northing and easting of every trace (latitude in x: the northing
// in x) and the distance along the fixes from trace 1.
struct Expected {
    std::vector<double> northing, easting, distance; // entry i - 1 for trace i
    double length = 0;
};

inline Expected Expect()
{
    // The anchors: each fix on its merged trace, a fix equal to the one before dropped.
    std::vector<std::pair<int, std::array<double, 2>>> anchors;
    double lat = 0, lon = 0;
    for (const Fix& f : Fixes()) {
        if (!anchors.empty() && f.lat == lat && f.lon == lon) continue;
        lat = f.lat, lon = f.lon;
        anchors.push_back({f.trace, Utm(f.lat, f.lon, 10)});
    }
    Expected e;
    e.northing.assign(Traces, 0), e.easting.assign(Traces, 0), e.distance.assign(Traces, 0);
    double before = 0;
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const auto& [ta, pa] = anchors[k];
        const auto& [tb, pb] = anchors[k + 1];
        const double chord = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
        for (int t = ta; t <= tb; ++t) {
            const double w = double(t - ta) / (tb - ta);
            e.easting[t - 1] = pa[0] + w * (pb[0] - pa[0]);
            e.northing[t - 1] = pa[1] + w * (pb[1] - pa[1]);
            e.distance[t - 1] = before + w * chord;
        }
        before += chord;
    }
    e.length = before;
    return e;
}

// How far the traces of an output are from what they should hold: receiver x (northing) and y
// (easting) farther than `near`, distances farther than 1 mm, and the largest step from one
// trace's distance to the next. `at(i)` gives receiver x, y and the distance of trace i (from 1).
struct Mismatch {
    int positions = 0, distances = 0;
    double largestStep = 0;
};

template <typename At>
Mismatch Compare(const Expected& e, double near, At at)
{
    Mismatch m;
    double before = 0;
    for (int i = 1; i <= Traces; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::array<double, 3> v = at(i);
        m.positions += std::fabs(v[0] - e.northing[k]) > near || std::fabs(v[1] - e.easting[k]) > near;
        m.distances += std::fabs(v[2] - e.distance[k]) > 1e-3;
        if (i > 1) m.largestStep = std::max(m.largestStep, v[2] - before);
        before = v[2];
    }
    return m;
}

} // namespace merged_gps_line
