// The line, the trace increment and the distances that an import writes follow the positions the
// traces end up holding, worked out at full precision: tried from the import window over every
// way an import gets its trace positions (a GPS file beside the recording, the recording's own
// coordinates), in map metres, degrees and seconds of arc, written in the old and the new output
// formats, on lines with a dropout, a GPS file whose trace numbers start again, a line that goes
// back and forth and a line along x at a constant y. The expected numbers are worked out by hand
// and by cs2cs, never by the program's own formulas.

#include "DataImportTestSupport.h"
#include "ImportOutputChecks.h"
#include "Seg2TestFiles.h"
#include "support/MergedGpsLine.h"
#include "support/PythonScripts.h"
#include "support/TestPaths.h"

#include "../ImportTestSupport.h"
#include "base/FileNames.h"
#include "import/ImportSettings.h"
#include "state/HeaderFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>
#include <algorithm>
#include <array>

namespace {

struct SegyTrace {
    long long gx, gy, sx, sy; // as stored, before the coordinate scalar
};

// The header's line as an output should have it.
struct Line {
    double xStart, xEnd, increment;
    std::optional<double> y; // YStart and YEnd, where the line runs at a constant y
};

struct Expected {
    int traces = 0;
    // Every step from one trace's distance to the next (0: not checked) and the last distance.
    double step = 0.0;
    double lastDistance = 0.0;
    std::optional<Line> line;
    // Trace, receiver x and y (NaN: not checked).
    std::vector<std::array<double, 3>> positions;
    std::vector<std::string> reported, notReported;
    std::string said = {}; // part of a message shown, "" for none
    std::vector<double> distances = {}; // of every trace, where given
};

struct Row {
    const char* path;     // how the traces get their positions
    const char* units;    // of the positions given
    const char* output;   // output format
    const char* geometry; // of the line
    std::function<std::string(const std::string& folder)> write;
    // Window settings.
    const char* format = "SEGY";
    const char* update = "no";
    const char* conversion = "no";
    bool readCoordinates = false; // "calculate tracincr." of a SEG-Y
    bool coordInDegree = false;
    bool distances = true;
    Expected expected;
};

// Degrees and minutes of a GPS fix j of a track that runs north-east from 48°20' N, 121°02' W by
// 0.001' of latitude and of longitude each fix.
std::string fix(int j, const char* time = "221030.00")
{
    char gga[160];
    std::snprintf(gga, sizeof gga, "$GPGGA,%s,%.6f,N,%.6f,W,1,07,1.4,100.000,M,-16.478,M,,*67", time,
                  4820.0 + 0.001 * j, 12102.0 - 0.001 * j);
    return gga;
}

class ImportPositionChainTest : public ShownDataImportTest {
protected:
    // A SEG-2 line whose trace t (from 0) has its receiver at x(t) m along x, its source 2.5 m
    // before the first; 16 float samples a trace.
    std::string writeSeg2(const std::string& name, int count, const std::function<double(int)>& x)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        std::vector<Seg2TestTrace> traces;
        for (int t = 0; t < count; ++t) {
            Seg2TestTrace trace;
            char receiver[64];
            std::snprintf(receiver, sizeof receiver, "RECEIVER_LOCATION %.3f", x(t));
            trace.strings = {receiver, "SOURCE_LOCATION " + std::to_string(x(0) - 2.5), "SAMPLE_INTERVAL 0.000125"};
            trace.samples = 16;
            trace.data = Seg2Data(std::vector<float>(16, float(t + 1)));
            traces.push_back(trace);
        }
        const std::vector<std::uint8_t> bytes = Seg2FileBytes(traces, false, -1, {"UNITS METERS"});
        std::ofstream(dir.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.file(name);
    }

    // A SEG-Y of one trace a position (segy_trace_positions.py, by segyio).
    std::string writeSegy(const std::string& name, int units, int scalar, const std::vector<SegyTrace>& traces)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        const std::string list = dir.file(name + ".positions");
        {
            std::ofstream f(list);
            for (const SegyTrace& t : traces) f << t.gx << ' ' << t.gy << ' ' << t.sx << ' ' << t.sy << '\n';
        }
        EXPECT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_trace_positions.py",
                            {dir.file(name), "1", std::to_string(units), std::to_string(scalar), list}),
                  "written\n");
        std::filesystem::remove(list);
        return dir.file(name);
    }

};

// The folder of row `number` (from 1).
std::string folderOf(std::size_t number) { return "row" + std::to_string(number); }

// `count` receivers (and sources) from x0, y0 by dx, dy a trace, as stored.
std::vector<SegyTrace> straight(int count, long long x0, long long dx, long long y0, long long dy)
{
    std::vector<SegyTrace> traces;
    for (int t = 0; t < count; ++t) traces.push_back({x0 + dx * t, y0 + dy * t, x0 + dx * t, y0 + dy * t});
    return traces;
}

// Three lines of ten receivers 10 m apart along x, 20 m apart in y, run back and forth (a
// serpentine of 3 x 90 m and two turns of 20 m: 310 m), metres from 500000 / 5140000.
std::vector<SegyTrace> serpentine()
{
    std::vector<SegyTrace> traces;
    for (int line = 0; line < 3; ++line)
        for (int k = 0; k < 10; ++k) {
            const long long x = 500000 + 10 * (line % 2 == 0 ? k : 9 - k), y = 5140000 + 20 * line;
            traces.push_back({x, y, x, y});
        }
    return traces;
}

} // namespace

TEST_F(ImportPositionChainTest, TheLineTheIncrementAndTheDistancesFollowThePositionsTheTracesHold)
{
    const double nan = std::nan("");
    // By cs2cs (+proj=longlat +datum=WGS84 +to +proj=utm +zone=10 +datum=WGS84), the GPS fixes
    // 0 and 4 of the track: E 645753.65472 N 5355218.93779 and E 645758.40521 N 5355226.47418,
    // 8.908666 m apart; fix j on trace 40 j + 1, so 0.05567916 m a trace (and as much beyond the
    // last fix, on the line through the two before it): 163 steps to trace 164 are 9.075704 m.
    const double gpsStep = 8.908665976 / 160.0;
    const Line gpsLine{0.0, 163 * gpsStep, gpsStep, std::nullopt};
    // The window's "latitude: x-coord" puts the northing in x.
    const std::vector<std::array<double, 3>> gpsFixes = {{1, 5355218.93779, 645753.65472},
                                                        {161, 5355226.47418, 645758.40521}};
    // By cs2cs (+proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84): longitude
    // 11.5 E latitude 46.0 N is E 693578.7190 N 5097086.3841, longitude 11.5063 E 694066.5268
    // N 5097101.7240: 488.0489343 m, 7.74680848 m for each of the 63 steps.
    const double arcStep = 488.0489343 / 63.0;
    const std::vector<std::array<double, 3>> arcEnds = {{1, 693578.7190, 5097086.3841},
                                                        {64, 694066.5268, 5097101.7240}};

    // The pulseEKKO sample (164 traces) and its GPS file: "Trace #n" blocks with one fix each.
    const auto pulseEkkoGps = [this](std::vector<std::pair<int, int>> blocks) {
        return [this, blocks](const std::string& folder) {
            std::vector<std::string> gps;
            for (const auto& [trace, j] : blocks) {
                gps.push_back("Trace #" + std::to_string(trace) + " at position " + std::to_string(j) + ".000000");
                gps.push_back(fix(j));
            }
            copySample("dt1/XLINE00.HD", folder);
            std::ofstream(dir.file(folder + "/XLINE00.GPS"), std::ios::binary) << CrLfLines(gps);
            return copySample("dt1/XLINE00.DT1", folder);
        };
    };
    const std::vector<std::pair<int, int>> track = {{1, 0}, {41, 1}, {81, 2}, {121, 3}, {161, 4}};
    // A first recording's blocks, traces 1 and 41 some 90 m further on, before the line's own
    // from trace 1 again: 41 + 161 traces are no merged line of 164, and no run can be told
    // from another.
    std::vector<std::pair<int, int>> restarted = {{1, 40}, {41, 45}};
    restarted.insert(restarted.end(), track.begin(), track.end());
    // A merged line of two recordings, its GPS file's trace numbers from 1 again for the second
    // (the fixture's expected positions and distances are its own projection and hand sum).
    namespace m = merged_gps_line;
    const m::Expected merged = m::Expect();
    const auto mergedLine = [this](const std::string& folder) {
        std::filesystem::create_directories(dir.file(folder));
        writeFile(folder + "/MERGED.HD", m::HdText("MERGED"));
        writeFile(folder + "/MERGED.GPS", m::GpsText());
        return writeFile(folder + "/MERGED.DT1", m::Dt1Bytes());
    };
    std::vector<std::array<double, 3>> mergedFixes;
    for (int t : {1, 2, 464, 465, 467, 468, 470, 1246})
        mergedFixes.push_back({double(t), merged.northing[std::size_t(t - 1)], merged.easting[std::size_t(t - 1)]});

    // The RADAN sample (1040 scans) and its GPS log: "$GSSIS" lines naming scans 1, 257, ..., 1025.
    const auto radanGps = [this](const std::string& folder) {
        std::vector<std::string> gps;
        for (int j = 0; j < 5; ++j) {
            gps.push_back("$GSSIS," + std::to_string(1 + 256 * j) + "," + std::to_string(j) + ".000");
            gps.push_back(fix(j));
        }
        std::filesystem::create_directories(dir.file(folder));
        std::ofstream(dir.file(folder + "/FILE____032.DZG"), std::ios::binary) << CrLfLines(gps);
        return copySample("dzt/FILE____032.DZT", folder);
    };
    // 1024 scans between fixes 0 and 4; 1039 steps to scan 1040.
    const double radanStep = 8.908665976 / 1024.0;

    // A SEG-Y of float samples is written in a float format.
    const std::string rounded = "trace-header coordinates rounded by 0.001 or more to the single floats of the old 32 "
                                "bit floating point output";

    std::vector<Row> rows;
    for (const bool old : {true, false}) {
        const char* output = old ? "old 16 bit integer" : "new 32 bit floating point";
        const char* segyOutput = old ? "old 32 bit floating point" : "new 32 bit floating point";
        rows.push_back({"PulseEkko-GPS", "degrees converted to map metres", output, "a straight track",
                        pulseEkkoGps(track), "PULSEEKKO", "PulseEkko-GPS", "UTM-conversion", false, false, true,
                        {164, gpsStep, 163 * gpsStep, gpsLine, gpsFixes,
                         {"line along the GPS track of the traces: XStart 0, XEnd 9.0757"},
                         {}}});
        if (old) rows.back().expected.reported.push_back("positions written by the trace-header update: ");
        rows.push_back({"PulseEkko-GPS", "degrees converted to map metres", output,
                        "trace numbers that start again and do not add up", pulseEkkoGps(restarted), "PULSEEKKO",
                        "PulseEkko-GPS", "UTM-conversion", false, false, true,
                        {164, 0.1, 16.3, std::nullopt, {{1, 0.0, 0.0}, {164, 0.0, 0.0}},
                         {"positions not updated: the trace numbers of " + dir.file(folderOf(rows.size() + 1)) +
                          "/XLINE00.gps start again after trace 41 - its runs end at traces 41 and 161: 202 traces, "
                          "the profile has 164, so they are no recordings of one merged line - the traces keep the "
                          "positions of the recording, \"UTM-conversion\" and \"calculate distancies\" not done"},
                         {"line along the GPS track"}}});
        rows.push_back({"PulseEkko-GPS", "degrees converted to map metres", output,
                        "a merged line whose trace numbers start again", mergedLine, "PULSEEKKO", "PulseEkko-GPS",
                        "UTM-conversion", false, false, true,
                        {m::Traces, 0.0, merged.length,
                         Line{0.0, merged.length, merged.length / (m::Traces - 1), std::nullopt}, mergedFixes,
                         {"the trace numbers of " + dir.file(folderOf(rows.size() + 1)) +
                              "/MERGED.gps start again after trace 464: taken as traces 465 - 1246 of the merged line",
                          "line along the GPS track of the traces: XStart 0, XEnd 30"},
                         {}}});
        rows.back().expected.said = "start again after trace 464: taken as traces 465 - 1246 of the merged line";
        rows.back().expected.distances = merged.distance;
        rows.push_back({"GSSI-GPS", "degrees converted to map metres", output, "a straight track", radanGps, "RADAN",
                        "GSSI-GPS", "UTM-conversion", false, false, true,
                        {1040, radanStep, 1039 * radanStep, Line{0.0, 1039 * radanStep, radanStep, std::nullopt},
                         {{1, 5355218.93779, 645753.65472}, {1025, 5355226.47418, 645758.40521}},
                         {"line along the GPS track of the traces: XStart 0, XEnd 9.039"},
                         {}}});
        // A position file in map metres (WSKTRANS ".utm": trace, easting, northing, height) of
        // traces 1 and 164 of the pulseEKKO sample: 0.3 m east and 0.4 m north a trace.
        rows.push_back({"WSKTRANS-GPS position file", "map metres", output, "a straight line north-east",
                        [this](const std::string& folder) {
                            copySample("dt1/XLINE00.HD", folder);
                            writeFile(folder + "/XLINE00.utm",
                                      "1,512345.67,5140123.45,100\r\n164,512394.57,5140188.65,100\r\n");
                            return copySample("dt1/XLINE00.DT1", folder);
                        },
                        "PULSEEKKO", "WSKTRANS-GPS", "no", false, false, true,
                        {164, 0.5, 81.5, Line{0.0, 81.5, 0.5, std::nullopt}, {{82, 512369.97, 5140155.85}},
                         {"line along the GPS track of the traces: XStart 0, XEnd 81.5, trace spacing 0.5"},
                         {}}});
        if (old) rows.back().expected.reported.push_back("positions written by the trace-header update: ");
        // The recording's own receivers of a SEG-2 line from 17 m, 0.5 m apart.
        rows.push_back({"SEG-2 coordinates", "local metres", segyOutput, "a line from 17 m",
                        [this](const std::string& folder) {
                            return writeSeg2(folder + "/17.dat", 40, [](int t) { return 17.0 + 0.5 * t; });
                        },
                        "SEG2", "no", "no", false, false, true,
                        {40, 0.5, 19.5, Line{17.0, 36.5, 0.5, 0.0}, {{40, 36.5, 0.0}},
                         {"line from the receiver positions of the file: XStart 17, XEnd 36.5, trace spacing 0.5"},
                         {}}});
        // A surveyor's file of every tenth trace of the pulseEKKO sample, 0.06 m east and 0.08 m
        // north a trace, one point (trace 81) typed 0 0: the file places it, and the traces
        // between it and the points next to it are interpolated toward it. The distances are
        // not summed through the origin; what was written is said, naming the output.
        {
            const std::string folder = folderOf(rows.size() + 1);
            const std::string dst = dir.file(folder) + "/XLINE00.dst", out = dir.file(folder) + "/YP000000.DAT";
            const std::string placed = dst + " places trace 81 at 0/0 (shot and receiver) among positions far from "
                                             "it - written as the file gives it, and traces 72-80 and 82-90 "
                                             "interpolated toward it";
            const double x71 = 512345.67 + 0.06 * 70, y71 = 5140123.45 + 0.08 * 70;
            rows.push_back({"ASCII-file/int. position file", "map metres", output, "a point typed 0 0",
                            [this](const std::string& f) {
                                copySample("dt1/XLINE00.HD", f);
                                std::string text;
                                for (int t = 1; t <= 164; t += 10) {
                                    const double x = t == 81 ? 0 : 512345.67 + 0.06 * (t - 1),
                                                 y = t == 81 ? 0 : 5140123.45 + 0.08 * (t - 1);
                                    char line[160];
                                    std::snprintf(line, sizeof line, "%d %.2f %.2f %.2f %.2f %.2f\r\n", t, 0.1 * (t - 1),
                                                  x, y, x, y);
                                    text += line;
                                }
                                writeFile(f + "/XLINE00.dst", text);
                                return copySample("dt1/XLINE00.DT1", f);
                            },
                            "PULSEEKKO", "ASCII-file/int.", "no", false, false, true,
                            {164, 0.1, 16.3, std::nullopt,
                             {{81, 0.0, 0.0}, {71, x71, y71}, {76, x71 / 2, y71 / 2}},
                             {out + ": " + placed,
                              "\"calculate distancies\": " + out + ": trace 81 lies at 0/0 (shot and receiver) among "
                              "positions far from it, no position of the track - distances not calculated - the trace "
                              "headers keep the positions the update wrote: " + placed},
                             {".~new-"}}});
            rows.back().expected.said = out + ": trace 81 lies at 0/0";
        }
        // A RAMAC ".cor" of traces 1 and 10 of the MALA sample at 50.0000 N 10.0000 E and 50.0009 N
        // 10.0012 E; by cs2cs (+proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84)
        // E 571666.4475 N 5539109.8153 and E 571751.1061 N 5539211.0294: 131.95216 m, 9 steps.
        rows.push_back({"RAMAC-GPS", "degrees converted to map metres", output, "a straight track",
                        [this](const std::string& folder) {
                            copySample("rd3/ten_col.rad", folder);
                            writeFile(folder + "/TEN_COL.cor", "1,2019-07-26,16:58:43,50.0000,N,10.0000,E,100.0\r\n"
                                                               "10,2019-07-26,16:58:52,50.0009,N,10.0012,E,100.0\r\n");
                            return copySample("rd3/ten_col.rd3", folder);
                        },
                        "MALA RD3", "RAMAC-GPS", "UTM-conversion", false, false, true,
                        {10, 131.95216 / 9, 131.95216, Line{0.0, 131.95216, 131.95216 / 9, std::nullopt},
                         {{1, 5539109.8153, 571666.4475}, {10, 5539211.0294, 571751.1061}},
                         {"line along the GPS track of the traces: XStart 0, XEnd 131.95"},
                         {}}});
        if (old) rows.back().expected.reported.push_back("positions written by the trace-header update: ");
        // Degrees kept: no distance is summed over them, and the line keeps its coordinates.
        rows.push_back({"PulseEkko-GPS", "degrees", output, "a straight track", pulseEkkoGps(track), "PULSEEKKO",
                        "PulseEkko-GPS", "no", false, false, true,
                        {164, 0.0, nan, std::nullopt, {},
                         {"\"calculate distancies\" not done: the trace positions are the degrees of the GPS file",
                          "the GPS positions of the traces are degrees: the line keeps its coordinates"},
                         {"line along the GPS track of the traces:"}}});
        // The recording's own map positions in metres, 0.3 m east and 0.4 m north a trace.
        rows.push_back({"SEG-Y coordinates", "map metres", segyOutput, "a straight line north-east",
                        [this](const std::string& folder) {
                            return writeSegy(folder + "/NE.SGY", 1, -100, straight(64, 51234567, 30, 514012345, 40));
                        },
                        "SEGY", "no", "no", false, false, true,
                        {64, 0.5, 31.5, Line{0.0, 31.5, 0.5, std::nullopt}, {{64, 512364.57, 5140148.65}},
                         {"line from the receiver positions of the file: XStart 0, XEnd 31.5, trace spacing 0.5"},
                         {}}});
        if (old) rows.back().expected.reported.push_back(rounded);
        // Seconds of arc (hundredths, scalar -100) and degrees (ten-thousandths, scalar -10000)
        // of longitude 11.5 E + 0.0001 degrees a trace at latitude 46 N, converted.
        for (const auto& [units, code, x0, dx, y] :
             {std::tuple{"seconds of arc converted to map metres", 2, 4140000LL, 36LL, 16560000LL},
              std::tuple{"degrees converted to map metres", 3, 115000LL, 1LL, 460000LL}}) {
            const int c = code;
            const long long a = x0, d = dx, yy = y;
            rows.push_back({"SEG-Y coordinates", units, segyOutput, "a line along a parallel",
                            [this, c, a, d, yy](const std::string& folder) {
                                return writeSegy(folder + "/ARC.SGY", c, c == 2 ? -100 : -10000,
                                                 straight(64, a, d, yy, 0));
                            },
                            // "coord. in degree" reads seconds of arc as degrees.
                            "SEGY", "no", "UTM-conversion", false, c == 2, true,
                            {64, arcStep, 488.0489343, Line{0.0, 488.0489343, arcStep, std::nullopt}, arcEnds,
                             {"line from the receiver positions of the file: XStart 0, XEnd 488.04"},
                             {"no line of positions", "placed 1 apart", "trace spacing taken from"}}});
            if (old) rows.back().expected.reported.push_back("positions written by the trace-header update: ");
        }
        // A dropout at 0/0 in a line that goes back and forth, the path summed by the reader:
        // the line runs over the 310 m of the placed positions, 310 / 29 m a trace.
        rows.push_back({"SEG-Y coordinates", "map metres", segyOutput, "a dropout in a line that goes back and forth",
                        [this](const std::string& folder) {
                            std::vector<SegyTrace> traces = serpentine();
                            traces[14] = {0, 0, 0, 0};
                            return writeSegy(folder + "/SERP.SGY", 1, 1, traces);
                        },
                        "SEGY", "no", "no", true, false, true,
                        {30, 0.0, 310.0, Line{0.0, 310.0, 310.0 / 29.0, std::nullopt},
                         {{15, 500050.0, 5140020.0}},
                         {"trace 15 at 0/0 among map positions: placed between traces 14 and 16"},
                         {}}});
        // The same line without "calculate tracincr.": its traces are placed 1 apart, and the report
        // says how to take the line from their positions.
        rows.push_back({"SEG-Y coordinates", "map metres", segyOutput, "a line that goes back and forth",
                        [this](const std::string& folder) { return writeSegy(folder + "/SERP.SGY", 1, 1, serpentine()); },
                        "SEGY", "no", "no", false, false, true,
                        {30, 0.0, 310.0, Line{0.0, 29.0, 1.0, std::nullopt}, {},
                         {"the traces hold positions: tick \"calculate tracincr.\" to take the line from them"},
                         {"no line of positions"}}});
        // Receivers along x at y 5140123.45, 2.5 m apart from x 512345.67: the line keeps its y.
        rows.push_back({"SEG-Y coordinates", "map metres", segyOutput, "a line along x at a constant y",
                        [this](const std::string& folder) {
                            std::vector<SegyTrace> traces = straight(64, 51234567, 250, 514012345, 0);
                            for (SegyTrace& t : traces) t.sx = 51234017;
                            return writeSegy(folder + "/ALONG.SGY", 1, -100, traces);
                        },
                        "SEGY", "no", "no", true, false, false,
                        {64, 0.0, 157.5, Line{512345.67, 512503.17, 2.5, 5140123.45}, {{1, 512345.67, 5140123.45}},
                         {"line from the receiver positions of the file: XStart 512345.67, XEnd 512503.17"},
                         {}}});
        if (old) rows.back().expected.reported.push_back(rounded);
    }

    int number = 0;
    for (const Row& r : rows) {
        const std::string name = std::string(r.path) + ", " + r.units + ", " + r.output + ", " + r.geometry;
        SCOPED_TRACE(name);
        const std::string folder = folderOf(++number);
        chooseFormat(r.format);
        choose(form->OutputFormatBox, r.output);
        // The user's own choice, also where the window showed it already.
        OutputFormatChosenByUser = true;
        form->UpdateTraceheadersImportDir->setChecked(true);
        choose(form->UpdateTraceHeaders, r.update);
        form->UpdateTraceHeadersChange();
        choose(form->UTMConversion, r.conversion);
        form->UTMConversionChange();
        // A GPS file's latitude in x, as the window starts; a SEG-Y's in y, as it proposes.
        if (std::string(r.format) != "SEGY") {
            form->GPSLatitudeCoordinate->SetItemIndex(0);
            form->UTMLatitudeCoordinate->SetItemIndex(0);
        }
        form->CalculateDistancies->setChecked(r.distances);
        form->ReadCoordinates->setChecked(r.readCoordinates);
        form->CoordSecInDegree->setChecked(r.coordInDegree);
        const std::string input = r.write(folder);
        Dialogs().reset();
        start(input);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        for (const std::string& part : r.expected.reported)
            EXPECT_TRUE(folderReportHas(dir, folder, part)) << part << "\n" << folderReport(dir, folder);
        if (!r.expected.said.empty()) {
            const std::vector<std::string> shown = messages();
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                    [&](const std::string& m) { return m.find(r.expected.said) != std::string::npos; }))
                << testing::PrintToString(shown);
        }
        for (const std::string& part : r.expected.notReported)
            EXPECT_FALSE(folderReportHas(dir, folder, part)) << part << "\n" << folderReport(dir, folder);

        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        ASSERT_EQ(NumberOfTraces, r.expected.traces);
        EXPECT_EQ(OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))], r.output);
        if (r.expected.line) {
            const Line& l = *r.expected.line;
            EXPECT_NEAR(XStart, l.xStart, 0.005);
            EXPECT_NEAR(XEnd, l.xEnd, 0.005);
            EXPECT_NEAR(TraceIncrement, l.increment, 1e-4 * l.increment);
            if (l.y) {
                EXPECT_NEAR(YStart, *l.y, 0.005);
                EXPECT_NEAR(YEnd, *l.y, 0.005);
            }
        }
        std::vector<double> d;
        for (int t = 1; t <= NumberOfTraces; ++t) d.push_back(double{TraceHeaderOf(ImportDataFilePath, t).Distance});
        if (!r.expected.distances.empty()) {
            int off = 0;
            double largest = 0.0;
            for (std::size_t t = 0; t < d.size(); ++t) {
                if (std::fabs(d[t] - r.expected.distances[t]) > 1e-3) ++off;
                if (t > 0) largest = std::max(largest, d[t] - d[t - 1]);
            }
            EXPECT_EQ(off, 0) << "trace 10 at " << d[9] << " for " << r.expected.distances[9];
            EXPECT_LT(largest, 5.0) << "the largest step from one trace to the next";
        }
        if (r.expected.step > 0.0) {
            int off = 0;
            for (std::size_t t = 1; t < d.size(); ++t)
                if (std::fabs(d[t] - d[t - 1] - r.expected.step) > 1e-3) ++off;
            EXPECT_EQ(off, 0) << "steps of the distances: 0, " << d[1] << ", " << d[2] << ", " << d[3] << " ...";
        }
        if (!std::isnan(r.expected.lastDistance)) {
            EXPECT_NEAR(d.back(), r.expected.lastDistance, 0.005);
        } else {
            // No distance summed over degrees: none is a sum of steps of a ten-thousandth.
            EXPECT_FALSE(d.back() > 0.0 && d.back() < 0.01) << d.back();
        }
        // The file keeps the positions as singles in the old format: within 0.5 m of the
        // northing there, to the centimetre in the new one.
        const double near = std::string(r.output).rfind("old", 0) == 0 ? 0.5 : 0.01;
        for (const auto& [trace, x, y] : r.expected.positions) {
            const TraceHeader h = TraceHeaderOf(ImportDataFilePath, static_cast<int>(trace));
            EXPECT_NEAR(double{h.ReceiverX}, x, near) << "trace " << trace;
            EXPECT_NEAR(double{h.ReceiverY}, y, near) << "trace " << trace;
        }
        choose(form->UTMConversion, "no");
        form->UTMConversionChange();
        choose(form->UpdateTraceHeaders, "no");
        form->UpdateTraceHeadersChange();
    }
}
