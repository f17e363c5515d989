// The positions and units an import writes, tried from the import window as a new user does:
// each reader writes the recording's positions and distance unit, refuses what would make them
// false (a conversion from degrees of positions the recording names in a unit of length), or
// says what it changed; the position file's positions that the old trace header rounds and the
// traces placed beyond its last fix are said in the report; a typed output format that is no
// format of the list is refused where the window would put another in its place, and an
// import that writes most samples as 0 warns.

#include "DataImportTestSupport.h"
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
    const std::string polar = "\"UTM-conversion\": lat < -80 or lat > 84. Therefore UPS-transformation is used.";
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
