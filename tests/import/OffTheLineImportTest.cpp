// The line of an import beside the distances its traces hold: a pulseEKKO line whose .HD says
// STARTING POSITION 17, FINAL POSITION 36.5, STEP 0.5 and whose traces hold 17 to 36.5, imported
// with the defaults (the line from 0 at the step) and with "read coordinates" (the line from the
// .HD); and exports of profiles whose traces hold positions off the header's line, imported again
// by the program: each gives back what the export's list says it wrote.

#include "ReaderTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "base/FileNames.h"
#include "import/readers/PulseEkkoReader.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "output/VendorWriters.h"
#include "state/HeaderFile.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

constexpr int PulseEkkoCode = 5, MalaCode = 8, SegyCode = 20, Seg2Code = 21;

// A .DT1 of `traces` traces of 10 samples whose position word (field 2) is from(i), and its .HD.
void WritePulseEkkoLine(const std::string& dt1, const std::string& hd, int traces, const std::function<float(int)>& from)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i <= traces; ++i) {
        const std::size_t start = bytes.size();
        bytes.resize(start + PulseEkkoTraceHeaderSize, 0);
        PutLE(bytes, start, float(i));
        PutLE(bytes, start + 4, from(i));
        PutLE(bytes, start + 8, 10.0f);
        for (int k = 1; k <= 10; ++k) PutLE(bytes, bytes.size(), std::int16_t(100 * k + i));
    }
    std::ofstream(dt1, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(hd, std::ios::binary) << CrLfLines(
        {"1234", "CMP line", "2024-05-01", "NUMBER OF TRACES   = " + std::to_string(traces), "NUMBER OF PTS/TRC  = 10",
         "TIMEZERO AT POINT  = 0", "TOTAL TIME WINDOW  = 5", "STARTING POSITION  = 17", "FINAL POSITION     = 36.5",
         "STEP SIZE USED     = 0.5", "POSITION UNITS     = m", "NOMINAL FREQUENCY  = 100",
         "ANTENNA SEPARATION = 1"});
}

} // namespace

class OffTheLineImport : public ReaderConversionTest {};

// The defaults give the line 0 to 19.5 (the step from the window's start) while the traces hold
// the .HD's 17 to 36.5: the report says both and that "read coordinates" takes the line from the
// recording; with it, the line is 17 to 36.5 and nothing is said.
TEST_F(OffTheLineImport, APulseEkkoLineFrom17MetresSaysThatItsHeadersLineRunsFrom0)
{
    WritePulseEkkoLine(dir.file("CMP17.DT1"), dir.file("CMP17.HD"), 40, [](int i) { return 17.0f + 0.5f * (i - 1); });
    const struct Case {
        bool readCoordinates;
        double start, end;
        std::vector<std::string> notes; // those about the traces' distances
    } cases[] = {
        {false, 0.0, 19.5,
         {"the traces hold distances 17 to 36.5 while the line runs 0 to 19.5 (up to 17 METER apart) - \"read "
          "coordinates\" takes the line from the recording (STARTING POSITION 17, FINAL POSITION 36.5 in " +
          dir.file("CMP17.HD") + ")"}},
        {true, 17.0, 36.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readCoordinates ? "read coordinates" : "defaults");
        for (const std::string& name : filesEndingIn(".DAT")) std::filesystem::remove(dir.file(name));
        ReadCoordinatesFlag = c.readCoordinates;
        ReadTraceIncFlag = !c.readCoordinates;
        Dialogs().reset();
        const auto traces = convertOne(PulseEkkoCode, "CMP17.DT1");
        ASSERT_EQ(traces.size(), 40u);
        for (int i = 1; i <= 40; ++i) EXPECT_DOUBLE_EQ(double(traces[std::size_t(i - 1)].header.Distance), 17.0 + 0.5 * (i - 1));
        EXPECT_NEAR(XStart, c.start, 1e-6);
        EXPECT_NEAR(XEnd, c.end, 1e-6);
        EXPECT_NEAR(TraceIncrement, 0.5, 1e-6);
        std::vector<std::string> said;
        for (const std::string& note : ImportReportNotes(dir.file("IMPORT.REP")))
            if (const std::size_t at = note.find("the traces hold distances"); at != std::string::npos)
                said.push_back(note.substr(at));
        EXPECT_EQ(said, c.notes) << testing::PrintToString(reportLines());
    }
}

// Profiles off their header's line exported and imported again with the defaults: SEG-Y gives
// back the traces' distances, pulseEKKO the line's positions and MALA its line (their lists say
// so, and "read coordinates" gives back the header's line, not the traces'), SEG-2 no distance or
// each receiver's x (its list says so).
TEST_F(OffTheLineImport, ExportsOfProfilesOffTheirLineGiveBackWhatTheirListsSay)
{
    struct Profile {
        const char* name;
        int traces;
        double spacing, lineStart;
        std::function<void(int, TraceHeader&)> own;
    };
    const Profile from17{"distances 17 to 36.5, the line from 0", 40, 0.5, 0.0,
                         [](int i, TraceHeader& h) { h.Distance = 17.0 + 0.5 * (i - 1); }};
    const Profile plus5{"the example + 5 m", 8, 0.25, 5.0, [](int i, TraceHeader& h) { h.Distance = 5.0 + 0.25 * (i - 1); }};
    const Profile gps{"map positions along a GPS track", 8, 5.0, 0.0, [](int i, TraceHeader& h) {
                          h.Distance = 5.0 * (i - 1);
                          h.ReceiverX = h.ShotX = h.CMPX = 500000.0 + 3.0 * (i - 1);
                          h.ReceiverY = h.ShotY = h.CMPY = 5140000.0 + 4.0 * (i - 1);
                      }};
    const struct Case {
        const Profile* profile;
        const char* format;
        int mode, code;
        const char* name;
        const char* text;
        std::function<double(int)> distance; // trace i's distance as the import gives it back (if set)
        const char* said;                    // the part of the export's list that says so
        std::vector<double> line; // the line an import with "read coordinates" gives (start, end), if set
    } cases[] = {
        {&from17, "SEGY", ExportModeSegy, SegyCode, "X17.SGY", "", [](int i) { return 17.0 + 0.5 * (i - 1); }, "", {}},
        {&from17, "PULSEEKKO", ExportModePulseEkko, PulseEkkoCode, "X17.DT1", "X17.HD",
         [](int i) { return 0.5 * (i - 1); }, "PULSEEKKO writes the line's positions", {0.0, 19.5}},
        {&from17, "MALA RD3", ExportModeMala, MalaCode, "X17.RD3", "X17.RAD", {}, "MALA RD3 writes the line's positions",
         {0.0, 19.5}},
        {&from17, "SEG2", ExportModeSeg2, Seg2Code, "X17.SG2", "", [](int) { return 0.0; },
         "the distances 17 - 36.5 of the 40 traces are not written", {}},
        {&plus5, "SEG2", ExportModeSeg2, Seg2Code, "X5.SG2", "", [](int) { return 0.0; },
         "the distances 5 - 6.75 of the 8 traces are not written", {}},
        {&gps, "SEG2", ExportModeSeg2, Seg2Code, "XG.SG2", "", [](int i) { return 500000.0 + 3.0 * (i - 1); },
         "takes each receiver's x for its distance", {}},
    };
    for (const Case& c : cases) {
        const Profile& p = *c.profile;
        SCOPED_TRACE(std::string(c.format) + ", " + p.name);
        const std::string source = dir.file("SRC.DAT");
        TimeDimension = "ns", DistanceDimension = "METER";
        TimeIncrement = 0.5f, StartTime = 0.0;
        TraceIncrement = static_cast<float>(p.spacing);
        DataType = 0;
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        XStart = ProfileStartPosition = p.lineStart;
        XEnd = ProfileEndPosition = p.lineStart + p.spacing * (p.traces - 1);
        YStart = YEnd = 0.0;
        SampleFormat = 3, SamplesPerTrace = 10, NumberOfTraces = p.traces, TimeRange = 5.0f;
        RecordFile f;
        ASSERT_TRUE(f.create(source, static_cast<std::size_t>(TraceRecordSize())));
        for (int i = 1; i <= p.traces; ++i) {
            ResetTraceHeader();
            CurrentTraceHeader.TraceNumber = i;
            p.own(i, CurrentTraceHeader);
            for (int k = 1; k <= 10; ++k) TraceSamples[std::size_t(k)] = float(100 * k + i);
            bool error = false;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, 10, "", 0, error);
            ASSERT_FALSE(error);
        }
        ASSERT_TRUE(f.close());
        StepResultParameterFilePath = DataFilePairRule(source);
        ASSERT_TRUE(WriteParameterFile(false));
        ParameterFilePath = DataFilePairRule(source);
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed);
        CoordinateScalingFactor = 100.0f;
        SegyBigEndian = c.mode == ExportModeSegy;
        ExportFormatName = c.format;
        ExportHeaderFilePath = *c.text ? dir.file(c.text) : std::string();
        StepResultDataFilePath = dir.file(c.name);
        ASSERT_TRUE(ExportBinaryFormat(source, c.mode));
        const bool said = std::any_of(ExportNotes.begin(), ExportNotes.end(),
                                      [&](const std::string& n) { return *c.said && n.find(c.said) != std::string::npos; });
        EXPECT_EQ(said, *c.said != '\0') << testing::PrintToString(ExportNotes);

        for (const std::string& name : filesEndingIn(".DAT"))
            if (name != "SRC.DAT") std::filesystem::remove(dir.file(name));
        // The window's byte order as a new import starts it (SEG-Y's reader turns it for a
        // big-endian file).
        SwapBytes = false;
        Dialogs().reset();
        ReadCoordinatesFlag = false;
        ReadTraceIncFlag = true;
        const auto traces = convertOne(c.code, c.name);
        ASSERT_EQ(traces.size(), std::size_t(p.traces));
        for (int i = 1; i <= p.traces && c.distance; ++i)
            EXPECT_NEAR(double(traces[std::size_t(i - 1)].header.Distance), c.distance(i), 1e-3) << i;
        if (c.line.empty()) continue;
        // The line the file states, as "read coordinates" takes it: the header's, not the traces'.
        for (const std::string& name : filesEndingIn(".DAT"))
            if (name != "SRC.DAT") std::filesystem::remove(dir.file(name));
        ReadCoordinatesFlag = true;
        ReadTraceIncFlag = false;
        convertOne(c.code, c.name);
        EXPECT_NEAR(XStart, c.line[0], 1e-4);
        EXPECT_NEAR(XEnd, c.line[1], 1e-4);
        ReadCoordinatesFlag = false;
        ReadTraceIncFlag = true;
    }
}
