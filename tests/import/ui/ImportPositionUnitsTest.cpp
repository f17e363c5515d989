// The positions and units an import writes, tried from the import window as a new user does:
// each reader writes the recording's positions and distance unit, refuses what would make them
// false (a conversion from degrees of positions the recording names in a unit of length), or
// says what it changed; the position file's positions that the old trace header rounds and the
// traces placed beyond its last fix are said in the report; a typed output format that is no
// format of the list is refused where the window would put another in its place, and an
// import that writes most samples as 0 warns.

#include "support/TestPaths.h"
#include "DataImportTestSupport.h"
#include "ImportOutputChecks.h"
#include "Seg2TestFiles.h"
#include "support/PythonScripts.h"

#include "base/FileNames.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "state/HeaderFile.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A field of a trace header and the value expected in it on a trace.
using Field = double (*)(const TraceHeader&);
const Field receiverX = [](const TraceHeader& h) { return double{h.ReceiverX}; };
const Field receiverY = [](const TraceHeader& h) { return double{h.ReceiverY}; };
const Field shotX = [](const TraceHeader& h) { return double{h.ShotX}; };
const Field distance = [](const TraceHeader& h) { return double{h.Distance}; };
struct Position {
    int trace;
    Field field;
    double value;
};

struct SegyPosition {
    long long gx, gy, sx, sy; // as stored, before the coordinate scalar
};

// Receivers and sources of a line of `count` traces: x = x0 + dx (t - 1), y, as stored.
std::vector<SegyPosition> segyLine(int count, long long x0, long long dx, long long y)
{
    std::vector<SegyPosition> traces;
    for (int t = 0; t < count; ++t) traces.push_back({x0 + dx * t, y, x0 + dx * t, y});
    return traces;
}

// The same with the traces first .. last (from 1) at 0/0.
std::vector<SegyPosition> atOrigin(std::vector<SegyPosition> traces, int first, int last)
{
    for (int t = first; t <= last; ++t) traces[std::size_t(t - 1)] = {0, 0, 0, 0};
    return traces;
}

class ImportPositionUnitsTest : public ShownDataImportTest {
protected:
    // A SEG-2 shot of `count` receivers at 0, step, 2 step, ... m along x (the source at -2.5 m),
    // each trace's 16 float samples given by sample(t, k); the file descriptor's strings given.
    std::string writeShot(const std::string& name, int count, double step, const std::vector<std::string>& fileStrings,
                          const std::function<float(int, int)>& sample = [](int t, int) { return float(t); })
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        std::vector<Seg2TestTrace> traces(static_cast<std::size_t>(count));
        for (int t = 0; t < count; ++t) {
            char receiver[64];
            std::snprintf(receiver, sizeof receiver, "RECEIVER_LOCATION %.2f", step * t);
            std::vector<float> values(16);
            for (int k = 0; k < 16; ++k) values[std::size_t(k)] = sample(t, k);
            Seg2TestTrace& trace = traces[std::size_t(t)];
            trace.strings = {receiver, "SOURCE_LOCATION -2.5", "SAMPLE_INTERVAL 0.000125"};
            trace.samples = 16;
            trace.data = Seg2Data(values);
        }
        const std::vector<std::uint8_t> bytes = Seg2FileBytes(traces, false, -1, fileStrings);
        std::ofstream(dir.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.file(name);
    }

    // A SEG-Y of 8 traces by segyio (segy_measurement_system.py): measurement system, coordinate
    // units, receiver x = x0 + dx (t - 1), y.
    std::string writeSegy(const std::string& name, int measurement, int units, double x0, double dx, double y)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        EXPECT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_measurement_system.py",
                            {dir.file(name), std::to_string(measurement), std::to_string(units),
                             std::to_string(x0), std::to_string(dx), std::to_string(y)}),
                  "written\n");
        return dir.file(name);
    }

    // A SEG-Y of one trace a position (segy_trace_positions.py, by segyio).
    std::string writeSegyTraces(const std::string& name, int measurement, int units, int scalar,
                                const std::vector<SegyPosition>& traces)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        const std::string list = dir.file(name + ".positions");
        {
            std::ofstream f(list);
            for (const SegyPosition& t : traces) f << t.gx << ' ' << t.gy << ' ' << t.sx << ' ' << t.sy << '\n';
        }
        EXPECT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_trace_positions.py",
                            {dir.file(name), std::to_string(measurement), std::to_string(units),
                             std::to_string(scalar), list}),
                  "written\n");
        std::filesystem::remove(list);
        return dir.file(name);
    }

    // The output's header read; the header of trace t.
    static TraceHeader outputTrace(int t)
    {
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        return TraceHeaderOf(ImportDataFilePath, t);
    }

    // The note of the report in `folder` that holds part, "" when none does.
    std::string reportNote(const std::string& folder, const std::string& part) const
    {
        for (const std::string& note : ImportReportNotes(dir.file(folder + "/IMPORT.REP")))
            if (note.find(part) != std::string::npos) return note;
        return {};
    }

};

} // namespace

// Every reader that writes the line, the distance unit and the trace positions, over recordings
// without positions in their traces, with local positions in metres, in feet, and with the line
// only in the file header, "UTM-conversion" chosen where a user would try it: each keeps the
// recording's positions and refuses the conversion naming the file, or says what it changed, and
// the report names the distance unit written beside the recording's own.
TEST_F(ImportPositionUnitsTest, EachReaderWritesTheRecordingsPositionsRefusesOrSaysWhatItChanged)
{
    struct Case {
        const char* name;
        const char* format;
        std::string input;
        std::function<void()> write;
        const char* conversion;
        std::vector<std::string> said;
        std::vector<std::string> reported, notReported;
        std::vector<Position> positions;
    };
    const std::string kept = " - no UTM conversion, positions kept";
    const std::string written = "distance unit: METER -  line from";
    const std::string feetNote =
        "distance unit: METER (the recording names its positions in FOOT: their numbers are written as they are, "
        "in METER)";
    const std::string inMetres = "the recording names its positions in METERS: they are no longitudes or latitudes" + kept;
    const std::string inFeet = "the recording names its positions in FOOT: they are no longitudes or latitudes" + kept;
    const std::string polar = "\"UTM-conversion\": the latitudes beyond 84 or below -80 degrees (trace 12 on) are "
                              "converted to the polar stereographic grid (UPS), not to a UTM zone";
    const auto noPositions = [](const std::string& input) {
        return "no trace carries a position - positions of " + input +
               " not updated: the traces keep the positions of the recording, \"UTM-conversion\" not done";
    };
    const std::string seg2m = dir.file("seg2m/88.dat"), seg2 = dir.file("seg2/88.dat"), pe = dir.file("pe/XLINE00.DT1"),
                      ft = dir.file("segyft/FT.SGY"), ft2 = dir.file("segyft2/FT.SGY"), m = dir.file("segym/M.SGY"),
                      deg = dir.file("segydeg/DEG.SGY"), dzt = dir.file("dzt/FILE____032.DZT");
    const Case cases[] = {
        // The last receiver at 88 m (within the latitudes) of a shot whose descriptor says METERS.
        {"SEG-2, local positions in METERS", "SEG2", seg2m, [&] { writeShot("seg2m/88.dat", 12, 8.0, {"UNITS METERS"}); },
         "UTM-conversion", {seg2m + ": " + inMetres}, {inMetres, written}, {"UPS"},
         {{2, receiverX, 8.0}, {12, receiverX, 88.0}, {12, shotX, -2.5}}},
        // The same shot naming no unit: converted as the user asked, and what the conversion says
        // (latitude 88 lies in the polar grid) names the file. Latitude 0, longitude 0 is
        // northing 0, easting 166021.44 of zone 31.
        {"SEG-2, positions without a unit", "SEG2", seg2, [&] { writeShot("seg2/88.dat", 12, 8.0, {}); },
         "UTM-conversion", {seg2 + ": " + polar}, {polar, written}, {"no longitudes or latitudes"},
         {{1, receiverX, 0.0}, {1, receiverY, 166021.44}}},
        // A pulseEKKO line in feet: its traces hold distances, no coordinates.
        {"pulseEKKO in feet, no positions in the traces", "PULSEEKKO", pe,
         [&] {
             std::filesystem::create_directories(dir.file("pe"));
             std::filesystem::copy_file(std::string(QUODAX_FIXTURES_DIR) + "/feet/XLINE00.HD", dir.file("pe/XLINE00.HD"));
             copySample("dt1/XLINE00.DT1", "pe");
         },
         "UTM-conversion", {noPositions(pe)},
         {"distance unit: METER (the recording names its positions in ft: their numbers are written as they are, in "
          "METER)",
          "positions not updated: no trace carries a position"},
         {},
         {{164, receiverX, 0.0}, {164, distance, 16.3}}},
        // A SEG-Y whose binary header says feet, its receivers 10 .. 80 ft along x.
        {"SEG-Y in feet, local positions", "SEGY", ft, [&] { writeSegy("segyft/FT.SGY", 2, 1, 10, 10, 5); },
         "UTM-conversion", {ft + ": " + inFeet}, {inFeet, feetNote}, {},
         {{1, receiverX, 10.0}, {8, receiverX, 80.0}, {8, receiverY, 5.0}}},
        {"SEG-Y in feet, no conversion", "SEGY", ft2, [&] { writeSegy("segyft2/FT.SGY", 2, 1, 10, 10, 5); }, "no", {},
         {feetNote}, {"no longitudes or latitudes"}, {{2, receiverX, 20.0}}},
        {"SEG-Y in metres", "SEGY", m, [&] { writeSegy("segym/M.SGY", 1, 1, 10, 10, 5); }, "no", {}, {written},
         {"names its positions"}, {{2, receiverX, 20.0}}},
        // Metres for its lengths, degrees for its positions (coordinate units 3): the SEG-Y layout,
        // longitude in x and latitude in y, which the window proposed when the SEG-Y format was chosen
        // with a conversion (the feet case above). Longitude 0, latitude 9 is zone 31 E 170113.688,
        // N 996204.134 (cs2cs).
        {"SEG-Y in metres with positions in degrees", "SEGY", deg, [&] { writeSegy("segydeg/DEG.SGY", 1, 3, 0, 0.001, 9); },
         "UTM-conversion", {},
         {written, "\"UTM-conversion\" of the recording's positions: y taken as the latitude, x as the longitude"},
         {"no longitudes or latitudes", "names its positions"},
         {{1, receiverX, 170113.688}, {1, receiverY, 996204.134}}},
        // A DZT: its line (1040 scans at 50 scans per metre) in the file header, no trace positions.
        {"RADAN, the line only in the file header", "RADAN", dzt, [&] { copySample("dzt/FILE____032.DZT", "dzt"); },
         "UTM-conversion", {noPositions(dzt)}, {written, "positions not updated: no trace carries a position"}, {},
         {{1040, receiverX, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseFormat(c.format);
        choose(form->UTMConversion, c.conversion);
        c.write();
        Dialogs().reset();
        start(c.input);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), c.said);
        const std::string folder = std::filesystem::path(c.input).parent_path().filename().string();
        for (const std::string& part : c.reported)
            EXPECT_TRUE(folderReportHas(dir, folder, part)) << part << "\n" << folderReport(dir, folder);
        for (const std::string& part : c.notReported) EXPECT_FALSE(folderReportHas(dir, folder, part)) << part;
        outputTrace(1);
        EXPECT_EQ(DistanceDimension, "METER");
        for (const Position& p : c.positions)
            EXPECT_NEAR(p.field(TraceHeaderOf(ImportDataFilePath, p.trace)), p.value, 0.01) << "trace " << p.trace;
    }
}

// A pulseEKKO line of 164 traces with its GPS file cut after its fifth fix (traces 1, 11, ..., 41,
// each 0.01' of latitude north of the one before), imported with "PulseEkko-GPS",
// "UTM-conversion" and "calculate distancies". Traces 42 .. 164 lie beyond the last fix: the
// report says how many and how far, in both outputs. By hand: 12.3 times 0.01' of meridian at
// 48°20' N (1853.2803 m per minute) times the grid scale 0.999861 at 145.8 km from the zone's
// central meridian is 227.92 m. The old trace header holds the positions the update writes as
// single floats: the report of that output (and only of it) says how many it rounded.
TEST_F(ImportPositionUnitsTest, PositionsAGpsFileWritesThatAreRoundedOrExtrapolatedAreSaid)
{
    std::vector<std::string> gps;
    for (int j = 0; j < 5; ++j) {
        char block[160];
        std::snprintf(block, sizeof block, "$GPGGA,2210%02d.00,%.8f,N,12102.00000000,W,1,07,1.4,100.000,M,-16.478,M,,*67",
                      30 + j, 4820.0 + 0.01 * j);
        gps.push_back("Trace #" + std::to_string(10 * j + 1) + " at position " + std::to_string(j) + ".000000");
        gps.push_back(block);
    }
    for (const char* output : {"new 16 bit integer", "old 16 bit integer"}) {
        SCOPED_TRACE(output);
        const std::string folder = std::string(output).substr(0, 3);
        const std::string line = copySample("dt1/XLINE00.DT1", folder);
        copySample("dt1/XLINE00.HD", folder);
        std::ofstream(dir.file(folder + "/XLINE00.GPS"), std::ios::binary) << CrLfLines(gps);
        chooseFormat("PULSEEKKO");
        choose(form->OutputFormatBox, output);
        form->UpdateTraceheadersImportDir->setChecked(true);
        choose(form->UpdateTraceHeaders, "PulseEkko-GPS");
        choose(form->UTMConversion, "UTM-conversion");
        form->CalculateDistancies->setChecked(true);
        Dialogs().reset();
        start(line);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        EXPECT_TRUE(folderReportHas(dir, folder, "5 positions on 164 traces")) << folderReport(dir, folder);

        const std::string lead = "123 traces after the last position (trace 41) extrapolated on the line through the two "
                                 "positions nearest to it, up to ";
        const std::string extrapolated = reportNote(folder, lead);
        ASSERT_FALSE(extrapolated.empty()) << folderReport(dir, folder);
        double far = 0.0;
        char unit[16] = {};
        int last = 0;
        ASSERT_EQ(std::sscanf(extrapolated.c_str() + extrapolated.find(lead) + lead.size(), "%lf %15s from it (trace %d)",
                              &far, unit, &last),
                  3)
            << extrapolated;
        EXPECT_EQ(std::string(unit), "METER");
        EXPECT_EQ(last, 164);
        // The float degrees of the old header move the fixes by up to 0.4 m: the line through them
        // turns further off the track than the numbers of the new header.
        EXPECT_NEAR(far, 227.92, std::string(output) == "old 16 bit integer" ? 10.0 : 0.05);

        const std::string leadRounded = "positions written by the trace-header update: ";
        const std::string rounded = reportNote(folder, leadRounded);
        if (std::string(output) == "new 16 bit integer") {
            EXPECT_EQ(rounded, "");
            continue;
        }
        ASSERT_FALSE(rounded.empty()) << folderReport(dir, folder);
        EXPECT_NE(rounded.find("trace-header coordinates rounded by 0.001 or more to the single floats of the old 16 "
                               "bit integer output, by up to "),
                  std::string::npos)
            << rounded;
        EXPECT_NE(rounded.find(" - the output formats \"new 16 bit integer\" and \"new 32 bit floating point\" keep "
                               "them"),
                  std::string::npos)
            << rounded;
        // The first coordinate named is trace 1's shot northing (latitude in x), stored as the float
        // nearest to it: the number the output holds.
        const std::size_t at = rounded.find("(trace 1: shot x ");
        ASSERT_NE(at, std::string::npos) << rounded;
        double computed = 0.0, stored = 0.0;
        ASSERT_EQ(std::sscanf(rounded.c_str() + at, "(trace 1: shot x %lf stored as %lf)", &computed, &stored), 2);
        EXPECT_EQ(stored, double(static_cast<float>(computed)));
        EXPECT_GE(std::fabs(stored - computed), 0.001);
        EXPECT_EQ(double{outputTrace(1).ShotX}, stored);
    }
}

// "SEG2" typed into "output format:": each action of the window that would show another output
// format in its place refuses the name, naming it, and keeps the format the window had; Convert
// refuses it too and converts nothing.
TEST_F(ImportPositionUnitsTest, ATypedOutputFormatThatIsNoneOfTheListIsRefusedWhereTheWindowWouldReplaceIt)
{
    chooseFormat("SEG2");
    choose(form->OutputFormatBox, "new 32 bit floating point");
    const std::string refused = "\"SEG2\" is no output format - please choose one of the list";
    const struct Case {
        const char* action;
        std::function<void()> act;
        std::string said;
    } cases[] = {
        {"input format chosen", [&] { chooseFormat("SEGY"); },
         refused + " - the output format stays \"new 32 bit floating point\""},
        {"data type chosen", [&] { chooseDataType("single shot"); },
         refused + " - the output format stays \"new 32 bit floating point\""},
        {"conversion sequence chosen", [&] { chooseSequence("no"); },
         refused + " - the output format stays \"new 32 bit floating point\""},
        {"Convert", [&] { start(writeShot("typed/1.dat", 4, 5.0, {})); }, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Dialogs().reset();
        choose(form->OutputFormatBox, "SEG2");
        c.act();
        EXPECT_EQ(messages(), std::vector<std::string>{c.said});
        EXPECT_EQ(Dialogs().messages().at(0).kind, MessageKind::Error);
        if (std::string(c.action) != "Convert") {
            EXPECT_EQ(text(form->OutputFormatBox), "new 32 bit floating point");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("typed/IMPORT.REP")));
}

// A float SEG-2 shot (24 traces of 16 samples) written into "new 16 bit integer": where most of
// its samples are below 0.5 (12 of 16 samples of 0.25 on every trace: 288 of 384, 75.0 %) the
// rounding writes them as 0, and a warning says how many; where a few are (4 of 16: 96 of 384,
// 25.0 %) the rounding is an information as before.
TEST_F(ImportPositionUnitsTest, AnImportThatWritesMostSamplesAsZeroWarns)
{
    const std::string rounded = "samples were rounded to integers in the 16 bit output (largest amplitude 4.3) - for "
                                "their exact values choose the output format \"new 32 bit floating point\" or a "
                                "fitting factor in \"scaling:\"";
    const struct Case {
        const char* name;
        int small; // samples of 0.25 in a trace, the others 4.3
        MessageKind kind;
        std::string said;
    } cases[] = {
        {"most", 12, MessageKind::Warning, "75.0 % of the samples (288 of 384) are not 0 and were written as 0: " + rounded},
        {"few", 4, MessageKind::Information, rounded},
    };
    chooseFormat("SEG2");
    choose(form->OutputFormatBox, "new 16 bit integer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot =
            writeShot(std::string(c.name) + "/1.dat", 24, 5.0, {}, [&](int, int k) { return k < c.small ? 0.25f : 4.3f; });
        Dialogs().reset();
        start(shot);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), std::vector<std::string>{c.said});
        ASSERT_EQ(Dialogs().messages().size(), 1u);
        EXPECT_EQ(Dialogs().messages()[0].kind, c.kind);
        EXPECT_TRUE(folderReportHas(dir, c.name, c.said)) << folderReport(dir, c.name);
        // Written as 0 and 4.
        outputTrace(1);
        RecordFile f;
        ASSERT_TRUE(f.openRead(ImportDataFilePath, static_cast<std::size_t>(TraceRecordSize())));
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
        EXPECT_EQ(TraceSamples[1], 0.0f);
        EXPECT_EQ(TraceSamples[16], 4.0f);
    }
}

// The import options that write trace positions or distances ("read coordinates" / "calculate
// tracincr.", "calculate distancies", "coord. in degree", the UTM conversion and its latitude
// choice, "update traceheaders: fileheader" with a single shot's position), over recordings
// without positions, with distances only, with map positions and a GPS dropout at 0/0, with
// geographic positions in degrees and seconds of arc, a single shot, map positions on part of
// the traces, local metres with a receiver at 0/0, feet, and a line that does not start at 0:
// every position written is the trace's own or one worked out from the line, or the import
// refuses or says what it wrote, naming the traces.
TEST_F(ImportPositionUnitsTest, EveryPositionWrittenIsTheTracesOwnOrWorkedOutFromTheLineOrSaid)
{
    struct Options {
        bool readCoordinates = false;
        bool calculateDistances = false;
        bool coordInDegree = false;
        const char* conversion = "no";
        bool conversionByWindow = false; // chosen as the user does (the window's handler runs)
        const char* dataType = nullptr;
        const char* update = "no";
    };
    struct Row {
        const char* name;
        const char* format;
        std::string folder;
        std::function<std::string()> write; // the recording, written into `folder`
        Options options;
        std::vector<std::string> said;      // every message, exactly, the file's name put before
        std::vector<std::string> reported, notReported;
        std::vector<Position> positions;
    };

    // Map positions in metres: x = 500000 + 10 (t - 1), y = 5140000, trace 30 at 0/0.
    const auto dropout = [&](const std::string& folder) {
        return [this, folder] {
            return writeSegyTraces(folder + "/DROP.SGY", 1, 1, 1, atOrigin(segyLine(64, 500000, 10, 5140000), 30, 30));
        };
    };
    // Longitude 11.5 E + 0.0001 degrees a trace in x, latitude 46.0 N in y: seconds of arc in
    // hundredths (coordinate units 2, scalar -100) or degrees in ten-thousandths (3, -10000).
    const auto seconds = [&](const std::string& folder) {
        return [this, folder] {
            return writeSegyTraces(folder + "/ARC.SGY", 1, 2, -100, segyLine(8, 4140000, 36, 16560000));
        };
    };
    const auto degrees = [&](const std::string& folder) {
        return [this, folder] {
            return writeSegyTraces(folder + "/DEG.SGY", 1, 3, -10000, segyLine(8, 115000, 1, 460000));
        };
    };
    const auto shot = [&](const std::string& folder) {
        return [this, folder] { return writeShot(folder + "/1.dat", 24, 5.0, {"UNITS METERS"}); };
    };

    const std::string placed30 = "trace 30 at 0/0 among map positions: placed between traces 29 and 31";
    const std::string dropoutLine = "line from the receiver positions of the file: XStart 500000, XEnd 500630, "
                                    "trace spacing 10";
    const std::string inSeconds = "distance unit: METER (the trace positions are seconds of arc, as the recording "
                                  "gives them, not METER)";
    const std::string secondsRefused = "the positions are seconds of arc (the coordinate units of the recording's trace "
                                       "headers) - tick \"coord. in degree\" to read them as degrees - no UTM "
                                       "conversion, positions kept";
    const std::string xLatitude = "\"UTM-conversion\" of the recording's positions: x taken as the latitude, y as the "
                                  "longitude (\"latitude: x-coord\") - a SEG-Y holds the longitude in x and the latitude "
                                  "in y: for that choose \"y-coord\" under \"latitude\"";
    const std::string yLatitude = "\"UTM-conversion\" of the recording's positions: y taken as the latitude, x as the "
                                  "longitude (\"latitude: y-coord\")";
    const std::string noPosition = " not updated: the traces keep the positions of the recording, \"calculate "
                                   "distancies\" not done";
    // By cs2cs (WGS84 to UTM zone 32 N): longitude 11.5 latitude 46.0 is E 693578.719, N 5097086.384;
    // longitude 11.5007 is E 693632.920, N 5097088.087. As latitude 11.5, longitude 46.0 (zone 38 N):
    // E 609060.727, N 1271455.347.
    const std::vector<Position> utm32 = {{1, receiverX, 693578.719}, {1, receiverY, 5097086.384}, {1, shotX, 693578.719},
                                         {8, receiverX, 693632.920}, {8, receiverY, 5097088.087}};

    const Row rows[] = {
        {"no positions, calculate distancies", "SEGY", "none",
         [this] { return writeSegyTraces("none/NONE.SGY", 1, 1, 1, segyLine(8, 0, 0, 0)); },
         {.calculateDistances = true},
         {"no trace carries a position - positions of " + dir.file("none/NONE.SGY") + noPosition},
         {"positions not updated: no trace carries a position"},
         {"at 0/0 among map positions"},
         {{8, receiverX, 0.0}, {8, distance, 0.0}}},
        {"distances only, calculate distancies", "PULSEEKKO", "pe",
         [this] {
             copySample("dt1/XLINE00.HD", "pe");
             return copySample("dt1/XLINE00.DT1", "pe");
         },
         {.calculateDistances = true},
         {"no trace carries a position - positions of " + dir.file("pe/XLINE00.DT1") + noPosition},
         {"positions not updated: no trace carries a position"},
         {"at 0/0 among map positions"},
         {{164, distance, 16.3}, {164, receiverX, 0.0}}},
        // Item 2: the dropout is placed between its neighbours and left out of the distance sum,
        // with "read coordinates" on and off.
        {"map positions, dropout at 0/0, read coordinates and calculate distancies", "SEGY", "drop1", dropout("drop1"),
         {.readCoordinates = true, .calculateDistances = true},
         {dir.file("drop1/DROP.SGY") + ": " + placed30 + " - the distances are summed along the placed positions"},
         {placed30, dropoutLine},
         {"no line of positions"},
         {{29, distance, 280.0}, {30, receiverX, 500290.0}, {30, receiverY, 5140000.0}, {30, shotX, 500290.0},
          {30, distance, 290.0}, {31, distance, 300.0}, {64, distance, 630.0}}},
        {"map positions, dropout at 0/0, read coordinates alone", "SEGY", "drop2", dropout("drop2"),
         {.readCoordinates = true},
         {dir.file("drop2/DROP.SGY") + ": " + placed30 + " - the distances are summed along the placed positions"},
         {placed30, dropoutLine},
         {"no line of positions"},
         {{30, receiverX, 500290.0}, {30, distance, 290.0}, {64, distance, 630.0}}},
        {"map positions, dropout at 0/0, calculate distancies alone", "SEGY", "drop3", dropout("drop3"),
         {.calculateDistances = true},
         {dir.file("drop3/DROP.SGY") + ": " + placed30},
         {placed30, dropoutLine},
         {"no line of positions"},
         {{30, receiverX, 500290.0}, {30, distance, 290.0}, {31, distance, 300.0}, {64, distance, 630.0}}},
        {"map positions, dropout at 0/0, neither", "SEGY", "drop4", dropout("drop4"),
         {},
         {dir.file("drop4/DROP.SGY") + ": " + placed30},
         {placed30, dropoutLine},
         {"no line of positions"},
         {{30, receiverX, 500290.0}, {30, receiverY, 5140000.0}, {64, receiverX, 500630.0}}},
        // Map positions on traces 1-20 only: the rest lie on the line of the last two.
        {"map positions on part of the traces", "SEGY", "part",
         [this] { return writeSegyTraces("part/PART.SGY", 1, 1, 1, atOrigin(segyLine(40, 500000, 10, 5140000), 21, 40)); },
         {.readCoordinates = true, .calculateDistances = true},
         {dir.file("part/PART.SGY") + ": traces 21-40 at 0/0 among map positions: placed on the line of traces 19 and "
                                      "20 - the distances are summed along the placed positions"},
         {"traces 21-40 at 0/0 among map positions: placed on the line of traces 19 and 20"},
         {"no line of positions"},
         {{21, receiverX, 500200.0}, {40, receiverX, 500390.0}, {40, receiverY, 5140000.0}, {40, distance, 390.0}}},
        // A local survey keeps its receiver at 0/0: at its start and within the line.
        {"local metres, first receiver at 0/0", "SEGY", "local1",
         [this] { return writeSegyTraces("local1/LOCAL.SGY", 1, 1, 1, segyLine(12, 0, 10, 0)); },
         {.readCoordinates = true, .calculateDistances = true},
         {},
         {"line from the receiver positions of the file: XStart 0, XEnd 110, trace spacing 10"},
         {"at 0/0 among map positions", "no line of positions"},
         {{1, receiverX, 0.0}, {2, receiverX, 10.0}, {12, distance, 110.0}}},
        {"local metres, a receiver at 0/0 within the line", "SEGY", "local2",
         [this] { return writeSegyTraces("local2/LOCAL.SGY", 1, 1, 1, segyLine(12, -50, 10, 0)); },
         {.calculateDistances = true},
         {},
         {"line from the receiver positions of the file: XStart -50, XEnd 60, trace spacing 10"},
         {"at 0/0 among map positions"},
         {{6, receiverX, 0.0}, {6, distance, 50.0}, {12, distance, 110.0}}},
        {"feet", "SEGY", "feet",
         [this] { return writeSegyTraces("feet/FT.SGY", 2, 1, 1, segyLine(8, 10, 10, 5)); },
         {.readCoordinates = true},
         {},
         {"distance unit: METER (the recording names its positions in FOOT: their numbers are written as they are, in "
          "METER)",
          "line from the receiver positions of the file: XStart 10, XEnd 80, trace spacing 10"},
         {"at 0/0 among map positions"},
         {{1, receiverX, 10.0}, {8, receiverX, 80.0}, {8, distance, 70.0}}},
        {"a line not starting at 0", "SEGY", "offset",
         [this] { return writeSegyTraces("offset/OFF.SGY", 1, 1, 1, segyLine(10, 1000, 5, 200)); },
         {.calculateDistances = true},
         {},
         {"line from the receiver positions of the file: XStart 1000, XEnd 1045, trace spacing 5"},
         {"at 0/0 among map positions"},
         {{1, receiverX, 1000.0}, {1, distance, 0.0}, {10, distance, 45.0}, {10, receiverY, 200.0}}},
        // Item 5: seconds of arc and degrees, "coord. in degree" and the latitude choice.
        {"seconds of arc, no conversion", "SEGY", "arc1", seconds("arc1"),
         {},
         {},
         {inSeconds},
         {"line from the receiver positions", "distance unit: METER -"},
         {{1, receiverX, 41400.0}, {1, receiverY, 165600.0}}},
        {"seconds of arc, UTM without coord. in degree", "SEGY", "arc2", seconds("arc2"),
         {.conversion = "UTM-conversion", .conversionByWindow = true},
         {dir.file("arc2/ARC.SGY") + ": " + secondsRefused},
         {secondsRefused, inSeconds},
         {"no longitudes or latitudes", "line from the receiver positions"},
         {{1, receiverX, 41400.0}, {8, receiverX, 41402.52}}},
        {"seconds of arc, calculate distancies without a conversion", "SEGY", "arc5", seconds("arc5"),
         {.calculateDistances = true},
         {dir.file("arc5/ARC.SGY") + ": \"calculate distancies\" not done: the trace positions are seconds of arc, no "
                                     "lengths - convert them with \"utm-conversion:\" for distances"},
         {inSeconds},
         {"line from the receiver positions"},
         {{8, receiverX, 41402.52}, {8, distance, 0.0}}},
        {"seconds of arc, coord. in degree, UTM with x chosen as the latitude", "SEGY", "arc3", seconds("arc3"),
         {.coordInDegree = true, .conversion = "UTM-conversion"},
         {dir.file("arc3/ARC.SGY") + ": " + xLatitude},
         {xLatitude},
         {"seconds of arc"},
         {{1, receiverX, 1271455.347}, {1, receiverY, 609060.727}}},
        {"seconds of arc, coord. in degree, UTM chosen in the window", "SEGY", "arc4", seconds("arc4"),
         {.coordInDegree = true, .conversion = "UTM-conversion", .conversionByWindow = true},
         {},
         {yLatitude},
         {"seconds of arc", "x taken as the latitude"},
         utm32},
        {"degrees, no conversion", "SEGY", "deg1", degrees("deg1"),
         {},
         {},
         {"distance unit: METER (the trace positions are degrees, as the recording gives them, not METER)"},
         {"line from the receiver positions"},
         {{1, receiverX, 11.5}, {1, receiverY, 46.0}}},
        {"degrees, UTM chosen in the window", "SEGY", "deg2", degrees("deg2"),
         {.conversion = "UTM-conversion", .conversionByWindow = true},
         {},
         {yLatitude, "distance unit: METER -"},
         {"the trace positions are degrees"},
         utm32},
        // Item 6: a single shot's source beside the header's shot pos.
        {"single shot", "SEG2", "shot1", shot("shot1"),
         {.dataType = "single shot"},
         {"shotposition in fileheader and traceheader not equal - filheader actualized from traceheader"},
         {"the recording's source lies at -2.5; the header's shot pos. is 0 until the trace-header table's close takes "
          "it over"},
         {"replaced by the header's shot pos."},
         {{1, shotX, -2.5}, {24, receiverX, 115.0}}},
        {"single shot, update traceheaders: fileheader", "SEG2", "shot2", shot("shot2"),
         {.dataType = "single shot", .update = "fileheader"},
         {dir.file("shot2/1.dat") + ": update traceheaders \"fileheader\": the recorded source positions (-2.5) are "
                                    "replaced by the header's shot pos. 0 in every trace"},
         {"update traceheaders \"fileheader\": the recorded source positions (-2.5) are replaced by the header's shot "
          "pos. 0 in every trace"},
         {"until the trace-header table's close"},
         {{1, shotX, 0.0}, {24, receiverX, 115.0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        chooseFormat(r.format);
        if (r.options.dataType) chooseDataType(r.options.dataType);
        form->ReadCoordinates->setChecked(r.options.readCoordinates);
        form->ReadCoordinatesClick();
        form->CalculateDistancies->setChecked(r.options.calculateDistances);
        form->CoordSecInDegree->setChecked(r.options.coordInDegree);
        choose(form->UpdateTraceHeaders, r.options.update);
        form->UpdateTraceHeadersChange();
        form->UTMLatitudeCoordinate->SetItemIndex(0);
        choose(form->UTMConversion, r.options.conversion);
        if (r.options.conversionByWindow) {
            form->UTMConversionChange();
            // Shown whenever a conversion is chosen; a SEG-Y's own layout (y the latitude) proposed.
            EXPECT_TRUE(shown(form->UTMLatitudeCoordinate));
            EXPECT_EQ(form->UTMLatitudeCoordinate->ItemIndex(), 1);
        }
        const std::string input = r.write();
        Dialogs().reset();
        // A single shot's trace headers open in the table when the import ends: closed as the
        // user closes it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&closer] {
            if (auto* table = qobject_cast<TTraceHeaderTabellaForm*>(QApplication::activeModalWidget())) {
                closer.stop();
                table->CloseButton->click();
            }
        });
        if (r.options.dataType) closer.start(20);
        start(input);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        EXPECT_EQ(messages(), r.said);
        for (const std::string& part : r.reported)
            EXPECT_TRUE(folderReportHas(dir, r.folder, part)) << part << "\n" << folderReport(dir, r.folder);
        for (const std::string& part : r.notReported)
            EXPECT_FALSE(folderReportHas(dir, r.folder, part)) << part << "\n" << folderReport(dir, r.folder);
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        for (const Position& p : r.positions)
            EXPECT_NEAR(p.field(TraceHeaderOf(ImportDataFilePath, p.trace)), p.value, 0.01) << "trace " << p.trace;
        choose(form->UTMConversion, "no");
        form->UTMConversionChange();
        if (r.options.dataType) chooseDataType("const.offset");
    }
}

// The latitude choice is shown whenever "utm-conversion:" is not "no", with or without a GPS method.
TEST_F(ImportPositionUnitsTest, TheLatitudeChoiceIsShownWheneverAConversionIsChosen)
{
    chooseFormat("SEGY");
    for (const char* update : {"no", "fileheader", "CSV-GPS"})
        for (const char* conversion : {"no", "UTM-conversion", "Swiss CH1903+_LV95"}) {
            SCOPED_TRACE(std::string(update) + " / " + conversion);
            choose(form->UpdateTraceHeaders, update);
            form->UpdateTraceHeadersChange();
            choose(form->UTMConversion, conversion);
            form->UTMConversionChange();
            EXPECT_EQ(shown(form->UTMLatitudeCoordinate),
                      std::string(conversion) != "no" || std::string(update) == "CSV-GPS");
        }
}
