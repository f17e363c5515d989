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
#include "state/HeaderFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class ImportPositionUnitsTest : public DataImportTest {
protected:
    void SetUp() override
    {
        DataImportTest::SetUp();
        SetProgressReporter(&progress);
        form->LayoutImportOptions();
        form->show();
    }
    void TearDown() override
    {
        form->close();
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
    }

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

    RecordingProgress progress;
};

} // namespace

// Every reader that writes the line, the distance unit and the trace positions, over recordings
// without positions in their traces, with local positions in metres, in feet, and with the line
// only in the file header, "UTM-conversion" chosen where a user would try it: each keeps the
// recording's positions and refuses the conversion naming the file, or says what it changed, and
// the report names the distance unit written beside the recording's own.
TEST_F(ImportPositionUnitsTest, EachReaderWritesTheRecordingsPositionsRefusesOrSaysWhatItChanged)
{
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
        // Metres for its lengths, degrees for its positions (coordinate units 3): latitude 0 on
        // the central meridian of zone 32 (9 degrees east) is northing 0, easting 500000.
        {"SEG-Y in metres with positions in degrees", "SEGY", deg, [&] { writeSegy("segydeg/DEG.SGY", 1, 3, 0, 0.001, 9); },
         "UTM-conversion", {}, {written}, {"no longitudes or latitudes", "names its positions"},
         {{1, receiverX, 0.0}, {1, receiverY, 500000.0}}},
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
