// The distance unit and the positions of every export writer, read back from the files (segyio
// for SEG-Y, the public layouts of the others decoded here), for four profiles: traces without
// positions, local positions in metres, the same numbers in feet, and positions held only by
// the file header's line (as an import of a DZT leaves them). Each writer writes the
// recording's values, or its list says what it changed.

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/FileNames.h"
#include "output/AsciiExport.h"
#include "output/VendorWriters.h"
#include "state/HeaderFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr int Traces = 4;
constexpr int Samples = 8;
constexpr double Spacing = 0.25;

// A profile of the table: where its trace headers and its file header put the traces.
struct Profile {
    const char* name;
    const char* unit;
    bool traceHeaders;          // the trace headers hold the positions
    double lineStart;           // XStart (the line along x)
    double lineEnd;             // XEnd
    double lineY;               // YStart = YEnd
    int dataType;
    const char* line; // the file header's line as the export reads it
    // The positions as the recording holds them: along the line, and as x and y.
    double along(int i) const { return lineStart + Spacing * (i - 1); }
};

// A profile without positions has the line its spacing gives it: the header file holds XEnd
// as 3 spacings from XStart, and the program places the traces on it.
const Profile NoPositions{"no positions", "METER", false, 0.0, 0.0, 0.0, 0, "x 0 to 0.75, y 0 to 0"};
const Profile Metres{"local positions in metres", "METER", true, 10.0, 10.75, 20.0, 0, ""};
const Profile Feet{"positions in feet", "FOOT", true, 10.0, 10.75, 20.0, 0, ""};
const Profile HeaderLine{"positions only in the file header", "METER", false, 2.0, 2.75, 5.0, 0, "x 2 to 2.75, y 5 to 5"};

// What a file holds of the positions, decoded from its layout; a field the format has not is
// absent.
struct Readback {
    std::vector<double> along;                   // position along the line, per trace
    std::vector<std::array<double, 2>> receiver; // receiver x and y, per trace
    std::vector<std::array<double, 2>> source;   // source x and y, per trace
    std::vector<std::array<double, 2>> cmp;      // CMP x and y, per trace
    std::optional<double> spacing, start;
    std::string unit; // the unit the file names: "METER" for metres
    std::optional<double> firstTime; // the time of the first sample, as the file gives it
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The value after "KEY<separator>" on the line that begins with KEY.
std::optional<double> ValueAfter(const std::vector<std::string>& lines, const std::string& key, char separator)
{
    for (const std::string& l : lines)
        if (l.compare(0, key.size(), key) == 0) {
            const std::size_t at = l.find(separator);
            if (at != std::string::npos) return std::strtod(l.c_str() + at + 1, nullptr);
        }
    return std::nullopt;
}
std::string TextAfter(const std::vector<std::string>& lines, const std::string& key, char separator)
{
    for (const std::string& l : lines)
        if (l.compare(0, key.size(), key) == 0) {
            std::string v = l.substr(l.find(separator) + 1);
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            return v;
        }
    return {};
}

float LittleFloat(const std::vector<unsigned char>& b, std::size_t at)
{
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// SEG-Y through segyio: distance (bytes 37-40, the coordinate factor 100 applied by the writer,
// no scalar), source, group and CMP coordinates.
Readback ReadSegy(const std::string& file, bool big)
{
    Readback r;
    for (const std::string& l : Lines(RunPython(ScriptPath("segy_units.py"), {file, big ? "big" : "little"}))) {
        std::istringstream in(l);
        std::string word;
        in >> word;
        if (word == "units") {
            int system = 0;
            in >> system;
            r.unit = system == 1 ? "METER" : system == 2 ? "FOOT" : "?";
        } else if (word == "trace") {
            double offset, sx, sy, gx, gy, cx, cy;
            in >> offset >> sx >> sy >> gx >> gy >> cx >> cy;
            r.along.push_back(offset / 100.0);
            r.source.push_back({sx, sy});
            r.receiver.push_back({gx, gy});
            r.cmp.push_back({cx, cy});
        }
    }
    return r;
}

// SEG-2 by the public layout (seg2_read.py): the locations of each trace, the shaft interval.
Readback ReadSeg2(const std::string& file, const std::string& raw)
{
    Readback r;
    for (const std::string& l : Lines(RunPython(ScriptPath("seg2_read.py"), {file, raw}))) {
        std::istringstream in(l);
        std::string word, key;
        in >> word;
        if (word == "file") {
            in >> key;
            if (key == "UNITS") {
                in >> key;
                r.unit = key == "METERS" ? "METER" : key;
            }
            if (key == "SPR_SHAFT_INTERVAL") r.spacing = std::strtod(l.c_str() + l.find(key) + key.size(), nullptr);
        } else if (word == "string") {
            int trace = 0;
            double x = 0.0, y = 0.0;
            in >> trace >> key >> x >> y;
            if (trace < 1) continue;
            if (std::size_t(trace) > r.receiver.size()) r.receiver.resize(std::size_t(trace)), r.source.resize(std::size_t(trace));
            if (key == "RECEIVER_LOCATION") r.receiver[std::size_t(trace - 1)] = {x, y};
            if (key == "SOURCE_LOCATION") r.source[std::size_t(trace - 1)] = {x, y};
            if (key == "DELAY" && trace == 1) r.firstTime = x * 1e9; // seconds, the profile's times in ns
        }
    }
    return r;
}

// RADAN: the scans per unit of distance (float at byte 14); the file names metres.
Readback ReadRadan(const std::string& file)
{
    Readback r;
    const auto b = FileBytes(file);
    r.spacing = 1.0 / LittleFloat(b, 14);
    r.unit = "METER";
    return r;
}

// pulseEKKO: the .HD lines; per trace of the .DT1 (128-byte headers, 2-byte samples) word 2 the
// position, words 15-16 the receiver, 18-19 the source.
Readback ReadPulseEkko(const std::string& file, const std::string& hd)
{
    Readback r;
    const auto lines = Lines(ReadWholeFile(hd));
    r.spacing = ValueAfter(lines, "STEP SIZE USED", '=');
    r.start = ValueAfter(lines, "STARTING POSITION", '=');
    r.unit = TextAfter(lines, "POSITION UNITS", '=');
    const auto b = FileBytes(file);
    const std::size_t size = 128 + 2 * Samples;
    for (std::size_t i = 0; (i + 1) * size <= b.size(); ++i) {
        const std::size_t at = i * size;
        r.along.push_back(LittleFloat(b, at + 4));
        r.receiver.push_back({LittleFloat(b, at + 56), LittleFloat(b, at + 60)});
        r.source.push_back({LittleFloat(b, at + 68), LittleFloat(b, at + 72)});
    }
    return r;
}

// MALA RD3: the .RAD's distance interval and start position; the file names metres.
Readback ReadMala(const std::string& rad)
{
    Readback r;
    const auto lines = Lines(ReadWholeFile(rad));
    r.spacing = ValueAfter(lines, "DISTANCE INTERVAL", ':');
    r.start = ValueAfter(lines, "START POSITION", ':');
    r.unit = "METER";
    return r;
}

// Three ASCII columns: the title names the unit, the first column is each trace's distance.
Readback ReadThreeColumns(const std::string& file)
{
    Readback r;
    const auto lines = Lines(ReadWholeFile(file));
    if (lines.empty()) return r;
    const std::string& title = lines[0];
    const std::size_t open = title.find('['), close = title.find(']');
    if (open != std::string::npos && close != std::string::npos) r.unit = title.substr(open + 1, close - open - 1);
    for (std::size_t line = 1; line < lines.size(); line += Samples)
        if (!lines[line].empty()) r.along.push_back(std::strtod(lines[line].c_str(), nullptr));
    if (lines.size() > 1) {
        std::istringstream first(lines[1]);
        double x = 0.0, t = 0.0;
        if (first >> x >> t) r.firstTime = t;
    }
    return r;
}

// The notes of the export about positions and units (not those of samples and times).
std::vector<std::string> PositionNotes()
{
    std::vector<std::string> notes;
    for (const std::string& n : ExportNotes)
        for (const char* word : {"position", "metre", "METER", "FOOT", "coordinate", "spacing", "distance"})
            if (n.find(word) != std::string::npos) {
                notes.push_back(n);
                break;
            }
    return notes;
}

} // namespace

class ExportUnitsPositions : public ExportTest {
protected:
    // The profile's data file pair in ROHDATA, its header read back from its file as the export
    // driver reads it.
    std::string write(const Profile& p)
    {
        const std::string path = (dir.path() / "ROHDATA" / "LINE1.DAT").string();
        TimeDimension = "ns";
        TimeIncrement = 0.5f;
        StartTime = 0.0;
        DistanceDimension = p.unit;
        TraceIncrement = static_cast<float>(Spacing);
        DataType = p.dataType;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = p.lineStart, XEnd = p.lineEnd;
        YStart = YEnd = p.lineY;
        ProfileStartPosition = p.lineStart;
        ProfileEndPosition = p.lineEnd;
        WriteTestDataFile(path, 3, Traces, Samples, [&](int i, TraceHeader& h, float* s) {
            if (p.traceHeaders) {
                h.Distance = p.along(i);
                h.ReceiverX = h.ShotX = h.CMPX = p.along(i);
                h.ReceiverY = h.ShotY = h.CMPY = p.lineY;
            }
            for (int k = 3; k <= Samples; ++k) s[k] = float(10 * k + i);
        });
        ParameterFilePath = DataFilePairRule(path);
        ReadParameterFile(1, 1, 0);
        EXPECT_FALSE(ParameterReadFailed);
        return path;
    }
};

// Every writer times every profile: the positions read back are the recording's (along the
// line, and each trace's x and y where the format holds them), the unit the file names is the
// profile's or a note says what the numbers are, and the position notes are exactly the ones
// that say what the writer changed or left out.
TEST_F(ExportUnitsPositions, EveryWriterWritesTheRecordingsPositionsOrSaysWhatItChanged)
{
    const Profile profiles[] = {NoPositions, Metres, Feet, HeaderLine};
    // The notes each writer gives a profile (its unit in place of @).
    struct Writer {
        const char* format;
        int mode;
        const char* name;  // output name
        const char* text;  // name of the text header beside it, or ""
        std::function<Readback(const std::string& file, const std::string& text)> read;
        // The notes: for every profile, with traces whose headers hold coordinates, in feet,
        // and with positions only in the file header's line.
        std::vector<std::string> always, coordinates, feet, headerLine;
    };
    const std::string coordinatesNotWritten =
        " has no field for them - SEGY and SEG-2 hold them (PULSEEKKO writes them, but the program's PULSEEKKO import "
        "reads them as 0)";
    const std::string notWritten = "the shot and receiver coordinates of the trace headers are not written: ";
    const std::string linePositions =
        "all 4 traces hold no position in their trace headers: @F holds each one's position on the file header's "
        "line (@L, trace spacing 0.25 METER) as its ";
    const Writer writers[] = {
        {"SEGY", ExportModeSegy, "L.SGY", "", [](const std::string& f, const std::string&) { return ReadSegy(f, true); },
         {}, {},
         {"SEGY says metres (measurement system 1); the positions are the profile's numbers in FOOT, written as they are"},
         {linePositions + "distance (bytes 37-40) and source, receiver and CMP x and y"}},
        {"SEGY-DOS", ExportModeSegy, "D.SGY", "", [](const std::string& f, const std::string&) { return ReadSegy(f, false); },
         {}, {},
         {"SEGY-DOS says metres (measurement system 1); the positions are the profile's numbers in FOOT, written as "
          "they are"},
         {linePositions + "distance (bytes 37-40) and source, receiver and CMP x and y"}},
        {"SEG2", ExportModeSeg2, "L.SG2", "", [this](const std::string& f, const std::string&) { return ReadSeg2(f, dir.file("s2.raw")); },
         {}, {},
         {"the SEG-2 descriptor says UNITS METERS; the positions and the shaft interval are the profile's numbers in "
          "FOOT, written as they are"},
         {linePositions + "RECEIVER_LOCATION and SOURCE_LOCATION"}},
        {"RADAN 16Bit", ExportModeRadan, "R.DZT", "", [](const std::string& f, const std::string&) { return ReadRadan(f); },
         {}, {notWritten + "RADAN 16Bit" + coordinatesNotWritten},
         {"RADAN 16Bit says scans per metre (bytes 14-17 of the .DZT header); its scans per unit of distance (1 / the "
          "trace spacing 0.25) are the profile's numbers in FOOT, written as they are"},
         {}},
        {"RADAN 32Bit", ExportModeRadan, "R32.DZT", "", [](const std::string& f, const std::string&) { return ReadRadan(f); },
         {}, {notWritten + "RADAN 32Bit" + coordinatesNotWritten},
         {"RADAN 32Bit says scans per metre (bytes 14-17 of the .DZT header); its scans per unit of distance (1 / the "
          "trace spacing 0.25) are the profile's numbers in FOOT, written as they are"},
         {}},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", "P.HD", [](const std::string& f, const std::string& t) { return ReadPulseEkko(f, t); },
         {},
         {"the shot and receiver coordinates of the trace headers are written into the .DT1 trace headers, but the "
          "program's PULSEEKKO import reads them as 0 (it reads each trace's position along the line and its "
          "topography) - SEGY and SEG-2 carry them back"},
         {}, {linePositions + "receiver and shot x and y (trace header words 15, 16, 18 and 19)"}},
        {"MALA RD3", ExportModeMala, "M.RD3", "M.RAD", [](const std::string&, const std::string& t) { return ReadMala(t); },
         {}, {notWritten + "MALA RD3" + coordinatesNotWritten},
         {"MALA RD3 says metres (DISTANCE INTERVAL, START POSITION and STOP POSITION of the .RAD); the trace spacing "
          "and the positions are the profile's numbers in FOOT, written as they are"},
         {}},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", "B.RAD", [](const std::string&, const std::string&) { return Readback{}; },
         {"RAMAC-BOREHOLE's .RAD holds no trace spacing: the profile's 0.25 @ is not written - set it in the import window"},
         {notWritten + "RAMAC-BOREHOLE" + coordinatesNotWritten}, {}, {}},
        {"NWF", ExportModeNwf, "N", "", [](const std::string&, const std::string&) { return Readback{}; },
         {"NWF holds no trace spacing: the profile's 0.25 @ is not written - set it in the import window"},
         {notWritten + "NWF" + coordinatesNotWritten}, {}, {}},
        {"GEOTEL", ExportModeGeotel, "G", "", [](const std::string&, const std::string&) { return Readback{}; },
         {"GEOTEL's file header (512 bytes) is written empty and its traces hold bytes alone (4 traces of 8 samples): "
          "the interval of 0.5 ns, the start time, the trace spacing of 0.25 @ and the trace headers are not written - "
          "set them in the import window"},
         {}, {}, {}},
        {"FREE 32BIT", ExportModeFree32, "F", "", [](const std::string&, const std::string&) { return Readback{}; },
         {"FREE 32BIT holds the samples alone (4 traces of 8 samples, 32-bit floats, little-endian): the trace count, "
          "the samples per trace, the interval of 0.5 ns, the start time, the trace spacing of 0.25 @ and the trace "
          "headers are not written - set them in the import window"},
         {}, {}, {}},
        {"ASCII-3COLUMS", -1, "C.ASC", "", [](const std::string& f, const std::string&) { return ReadThreeColumns(f); },
         {"the units of the title line (distance[@] time[ns]) are not read back by the program's ASCII import: set them "
          "in the import window"},
         {}, {}, {}},
        {"ASCII-MATRIX(TRACE/ROW)", -3, "X.ASC", "", [](const std::string&, const std::string&) { return Readback{}; },
         {"the matrix holds the samples alone (4 traces of 8 samples): the interval of 0.5 ns, the start time, the trace "
          "spacing of 0.25 @ and the trace headers are not written - set them in the import window"},
         {}, {}, {}},
    };
    auto fill = [](std::string s, const Profile& p, const char* format) {
        for (std::size_t at; (at = s.find("@L")) != std::string::npos;) s.replace(at, 2, p.line);
        for (std::size_t at; (at = s.find("@F")) != std::string::npos;) s.replace(at, 2, format);
        for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, p.unit);
        return s;
    };
    for (const Profile& p : profiles) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.format) + ", " + p.name);
            Dialogs().reset();
            const std::string in = write(p);
            CoordinateScalingFactor = 100.0f;
            SegyBigEndian = std::string(w.format) == "SEGY";
            ExportFormatName = w.format;
            ExportOutputDirectory = (dir.path() / "ASCII").string();
            ExportHeaderFilePath = *w.text ? out(w.text) : std::string();
            StepResultDataFilePath = out(w.name);
            ASSERT_TRUE(w.mode > 0 ? ExportBinaryFormat(in, w.mode) : ExportAsciiFormat(in, -w.mode));

            // The notes: exactly those of the writer for this profile.
            std::vector<std::string> expected;
            for (const std::string& n : w.always) expected.push_back(fill(n, p, w.format));
            if (p.traceHeaders)
                for (const std::string& n : w.coordinates) expected.push_back(fill(n, p, w.format));
            if (std::string(p.unit) == "FOOT")
                for (const std::string& n : w.feet) expected.push_back(fill(n, p, w.format));
            if (!p.traceHeaders)
                for (const std::string& n : w.headerLine) expected.push_back(fill(n, p, w.format));
            std::vector<std::string> notes = PositionNotes();
            std::sort(expected.begin(), expected.end());
            std::sort(notes.begin(), notes.end());
            EXPECT_EQ(notes, expected);

            // The positions read back.
            const Readback r = w.read(out(w.name), *w.text ? out(w.text) : std::string());
            if (!r.along.empty()) {
                ASSERT_EQ(r.along.size(), std::size_t(Traces));
                // SEG-Y holds each trace header's distance, the others each trace's place on the line:
                // the trace headers hold it, or it is taken from the line.
                for (int i = 1; i <= Traces; ++i) EXPECT_NEAR(r.along[std::size_t(i - 1)], p.along(i), 1e-5) << i;
            }
            for (const auto* field : {&r.receiver, &r.source, &r.cmp}) {
                if (field->empty()) continue;
                ASSERT_EQ(field->size(), std::size_t(Traces));
                for (int i = 1; i <= Traces; ++i) {
                    EXPECT_NEAR((*field)[std::size_t(i - 1)][0], p.along(i), 1e-5) << i;
                    EXPECT_NEAR((*field)[std::size_t(i - 1)][1], p.lineY, 1e-5) << i;
                }
            }
            if (r.spacing) {
                EXPECT_NEAR(*r.spacing, Spacing, 1e-5);
            }
            if (r.start) {
                EXPECT_NEAR(*r.start, p.lineStart, 1e-5);
            }
            // The unit the file names is the profile's, or a note says so.
            if (!r.unit.empty() && r.unit != p.unit) {
                const std::string says = std::string("are the profile's numbers in ") + p.unit + ", written as they are";
                EXPECT_TRUE(std::any_of(notes.begin(), notes.end(),
                                        [&](const std::string& n) { return n.find(says) != std::string::npos; }))
                    << r.unit;
            }
        }
    }
}

// The line of a shot gather holds its receivers, not where its source was: traces of a single
// shot whose headers hold no position are written at 0, and the list says so and why, naming
// the line; segyio reads 0 on every trace.
TEST_F(ExportUnitsPositions, AShotGatherWithoutTracePositionsIsWrittenAtZeroAndSaysSo)
{
    Profile shot = HeaderLine;
    shot.dataType = 1;
    const std::string in = write(shot);
    CoordinateScalingFactor = 100.0f;
    SegyBigEndian = true;
    ExportFormatName = "SEGY";
    StepResultDataFilePath = out("S.SGY");
    ASSERT_TRUE(ExportBinaryFormat(in, ExportModeSegy));
    const std::vector<std::string> notes = PositionNotes();
    ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(ExportNotes);
    const std::string start = "all 4 traces hold no position in their trace headers: SEGY writes their positions as "
                              "0 - the file header's line (";
    const std::string end = ") places the traces of a constant-offset profile only, not those of data type 1";
    EXPECT_EQ(notes[0].substr(0, start.size()), start) << notes[0];
    EXPECT_EQ(notes[0].substr(notes[0].size() - std::min(notes[0].size(), end.size())), end) << notes[0];
    const Readback r = ReadSegy(out("S.SGY"), true);
    ASSERT_EQ(r.along.size(), std::size_t(Traces));
    for (int i = 1; i <= Traces; ++i) {
        EXPECT_EQ(r.along[std::size_t(i - 1)], 0.0) << i;
        EXPECT_EQ(r.receiver[std::size_t(i - 1)][0], 0.0) << i;
        EXPECT_EQ(r.source[std::size_t(i - 1)][0], 0.0) << i;
    }
}

// A DZT line as its import leaves it: 1040 scans 0.02 m apart, the file header's line from 0 to
// 1039 x 0.02 = 20.78 m (as singles: 20.7799995), and here the first 10 trace headers holding
// positions of their own (100 m on). Every trace is written as it holds it: the line is not
// joined to the positions of the first 10, and the list names the other 1030, written at 0, and
// the line as the header gives it.
TEST_F(ExportUnitsPositions, TracesWithoutPositionsBesideTracesThatHoldOneAreWrittenAsTheyAreAndNamed)
{
    const std::string path = (dir.path() / "ROHDATA" / "FILE032.DAT").string();
    TimeDimension = "ns";
    TimeIncrement = 0.5f;
    DistanceDimension = "METER";
    TraceIncrement = 0.02f;
    DataType = 0;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0.0, XEnd = 1039 * double(0.02f);
    YStart = YEnd = 0.0;
    WriteTestDataFile(path, 3, 1040, Samples, [](int i, TraceHeader& h, float* s) {
        if (i <= 10) h.Distance = h.ReceiverX = h.ShotX = h.CMPX = 100.0 + i;
        s[3] = 1.0f;
    });
    ParameterFilePath = DataFilePairRule(path);
    ReadParameterFile(1, 1, 0);
    ASSERT_FALSE(ParameterReadFailed);
    CoordinateScalingFactor = 100.0f;
    SegyBigEndian = true;
    ExportFormatName = "SEGY";
    StepResultDataFilePath = out("F.SGY");
    ASSERT_TRUE(ExportBinaryFormat(path, ExportModeSegy));
    EXPECT_EQ(PositionNotes(), std::vector<std::string>{
                                   "1030 of 1040 traces (traces 11 - 1040) hold no position in their trace headers, far "
                                   "from the positions of the other 10: SEGY writes their distance (bytes 37-40) and "
                                   "source, receiver and CMP x and y as 0 - the file header's line (x 0 to 20.78, y 0 to "
                                   "0, trace spacing 0.02 METER) is not joined to the others' positions"});
    const Readback r = ReadSegy(out("F.SGY"), true);
    ASSERT_EQ(r.along.size(), 1040u);
    for (int i = 1; i <= 1040; ++i) {
        const double expected = i <= 10 ? 100.0 + i : 0.0;
        EXPECT_NEAR(r.along[std::size_t(i - 1)], expected, 1e-9) << i;
        EXPECT_NEAR(r.receiver[std::size_t(i - 1)][0], expected, 1e-9) << i;
        EXPECT_NEAR(r.source[std::size_t(i - 1)][0], expected, 1e-9) << i;
        EXPECT_NEAR(r.cmp[std::size_t(i - 1)][0], expected, 1e-9) << i;
    }
}

namespace {

constexpr int ClassTraces = 8;

// A recording of the class table: the positions its trace headers hold and the line its file
// header holds (XStart to XEnd along x at y = YStart = YEnd, the trace spacing).
struct Recording {
    const char* name;
    int dataType;
    double lineStart, lineY, spacing;
    double startTime;
    std::function<void(int, TraceHeader&)> own; // trace i's own positions
    // No trace holds a position: the writers that place traces take the line's.
    bool fromLine;
    // The notes of the writers that place traces (@F the format, @f its fields), of SEG2 alone,
    // and of ASCIISYNTH.
    std::vector<std::string> placing, seg2, synth;
    bool coordinates; // a shot or receiver coordinate: the vendor formats cannot carry it back
    bool shotApart;   // a source not at its receiver: the text layouts have no column for it
    double lineAt(int i) const { return lineStart + spacing * (i - 1); }
};

// Map coordinates of one UTM zone: x 500000 + 10 (i - 1), y 5140000.
void MapPosition(int i, TraceHeader& h, double x0)
{
    h.Distance = 10.0 * (i - 1);
    h.ReceiverX = h.ShotX = h.CMPX = x0 + 10.0 * (i - 1);
    h.ReceiverY = h.ShotY = h.CMPY = 5140000.0;
}

// The position notes of the class table: those of positions and coordinates, without the title
// line's units (every three-column export gives it).
std::vector<std::string> ClassPositionNotes()
{
    std::vector<std::string> notes;
    for (const std::string& n : ExportNotes)
        if ((n.find("position") != std::string::npos || n.find("coordinate") != std::string::npos ||
             n.find("distance") != std::string::npos) &&
            n.find("title line") == std::string::npos)
            notes.push_back(n);
    return notes;
}

std::vector<std::vector<double>> NumberRows(const std::string& file)
{
    std::vector<std::vector<double>> rows;
    for (const std::string& l : Lines(ReadWholeFile(file))) {
        std::istringstream in(l);
        std::vector<double> row;
        for (double v; in >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// Four columns: x, y (the CMP of the trace header), time, value; one line per sample.
Readback ReadFourColumns(const std::string& file)
{
    Readback r;
    const auto rows = NumberRows(file);
    for (std::size_t at = 0; at + 1 <= rows.size() && rows[at].size() == 4; at += Samples)
        r.cmp.push_back({rows[at][0], rows[at][1]});
    if (!rows.empty() && rows[0].size() == 4) r.firstTime = rows[0][2];
    return r;
}

// Geosoft XYZ: "line N" heads each trace, then x, time, value per sample.
Readback ReadGeosoft(const std::string& file)
{
    Readback r;
    const auto lines = Lines(ReadWholeFile(file));
    for (std::size_t at = 0; at + 1 < lines.size(); ++at)
        if (lines[at].compare(0, 5, "line ") == 0) {
            std::istringstream in(lines[at + 1]);
            double x = 0.0, t = 0.0;
            in >> x >> t;
            r.along.push_back(x);
            if (!r.firstTime) r.firstTime = t;
        }
    return r;
}

// Surfer DSAA in distance-first order: the third line holds the first and last trace's x.
Readback ReadSurfer(const std::string& file)
{
    Readback r;
    const auto rows = NumberRows(file);
    if (rows.size() < 4 || rows[1].size() < 1 || rows[2].size() < 2 || rows[3].size() < 1) return r;
    r.firstTime = rows[3][0];
    const int traces = int(rows[1][0]);
    for (int i = 1; i <= traces; ++i)
        r.along.push_back(rows[2][0] + (rows[2][1] - rows[2][0]) * (i - 1) / std::max(1, traces - 1));
    return r;
}

// 3D points: x, y, time, value per sample.
Readback ReadPoints(const std::string& file)
{
    Readback r;
    const auto rows = NumberRows(file);
    for (std::size_t at = 0; at < rows.size() && rows[at].size() == 4; at += Samples) r.along.push_back(rows[at][0]);
    if (!rows.empty() && rows[0].size() == 4) r.firstTime = rows[0][2];
    return r;
}

// ASCIISYNTH (.PSV): the header's lines (8 traces: 2 empty lines after the count), then per
// trace 0.001 x the distance, the count and largest value, one line of 8 values, the distance.
Readback ReadSynth(const std::string& file)
{
    Readback r;
    const auto lines = Lines(ReadWholeFile(file));
    const std::size_t first = 8; // 1 empty, 4 header lines, 2 empty, the time line
    if (lines.size() > 7) {
        std::istringstream in(lines[7]);
        double zero = 0.0, t = 0.0;
        if (in >> zero >> t) r.firstTime = t;
    }
    for (std::size_t at = first; at < lines.size(); at += 4) r.along.push_back(1000.0 * std::strtod(lines[at].c_str(), nullptr));
    return r;
}

} // namespace

// The class table: every writer's position and start-time fields times the recordings whose
// positions lie in their trace headers, in their file header's line, or in neither. Every
// position read back (segyio for SEG-Y, the public layouts of the others decoded here) is the
// trace's own, or the line's where no trace holds one (and, for the formats that hold a line
// and no trace positions, the line's), and the list says exactly what the writer did not write,
// naming the traces.
TEST_F(ExportUnitsPositions, EveryPositionWrittenIsTheTracesOwnOrTheLinesWhereNoTraceHoldsOneOrSaid)
{
    const std::string lineAll = "all 8 traces hold no position in their trace headers: @F holds each one's position "
                                "on the file header's line (@L) as its @f";
    const std::string synthZero = "all 8 traces hold distance 0 in their trace headers: ASCIISYNTH writes every distance "
                                  "as 0 - the file header's line (@L) is not written";
    const Recording recordings[] = {
        {"no positions", 0, 0.0, 0.0, 0.25, 0.0, [](int, TraceHeader&) {}, true, {lineAll}, {}, {synthZero}, false, false},
        {"distances only, start time -53.076 ns (the example)", 0, 0.0, 0.0, 0.25, -53.076,
         [](int i, TraceHeader& h) { h.Distance = 0.25 * (i - 1); }, false, {},
         {"SEG-2 holds no distance: the distances 0 - 1.75 of the 8 traces are not written (receivers and sources 0) - "
          "SEGY holds them"},
         {}, false, false},
        {"a line in the file header only", 0, 2.0, 5.0, 0.25, 0.0, [](int, TraceHeader&) {}, true, {lineAll}, {},
         {synthZero}, false, false},
        {"a line in the file header only, data type 3", 3, 2.0, 5.0, 0.25, 0.0, [](int, TraceHeader&) {}, true, {lineAll},
         {}, {synthZero}, false, false},
        {"map positions with a dropout at 0/0", 0, 500000.0, 5140000.0, 10.0, 0.0,
         [](int i, TraceHeader& h) {
             if (i != 4) MapPosition(i, h, 500000.0);
         },
         false,
         {"1 of 8 traces (trace 4) hold no position in their trace headers, far from the positions of the other 7: @F "
          "writes their @f as 0 - the file header's line (@L) is not joined to the others' positions"},
         {}, {}, true, false},
        {"a single shot", 1, 0.0, 0.0, 0.5, 0.0,
         [](int i, TraceHeader& h) {
             h.Distance = h.ReceiverX = 0.5 * (i - 1);
             h.ShotX = -2.5;
             h.CMPX = (h.ReceiverX + h.ShotX) / 2;
         },
         false, {}, {}, {}, true, true},
        {"map positions on part of the traces", 0, 0.0, 0.0, 0.25, 0.0,
         [](int i, TraceHeader& h) {
             if (i <= 4) MapPosition(i, h, 512300.0);
         },
         false,
         {"4 of 8 traces (traces 5 - 8) hold no position in their trace headers, far from the positions of the other 4: "
          "@F writes their @f as 0 - the file header's line (@L) is not joined to the others' positions"},
         {}, {}, true, false},
        {"local metres with a receiver at 0/0", 0, 0.0, 0.0, 4.0, 0.0,
         [](int i, TraceHeader& h) { h.Distance = h.ReceiverX = h.ShotX = h.CMPX = 4.0 * (i - 1); }, false, {}, {}, {},
         true, false},
        {"a line not starting at 0", 0, 100.0, 0.0, 0.25, 0.0, [](int i, TraceHeader& h) { h.Distance = 0.25 * (i - 1); },
         false, {},
         {"SEG-2 holds no distance: the distances 0 - 1.75 of the 8 traces are not written (receivers and sources 0) - "
          "SEGY holds them"},
         {}, false, false},
    };
    // What each writer holds: per trace (its own or the line's), or the line alone.
    enum class Along { None, Trace, Line };
    enum class Note { None, Vendor, PulseEkko, Text };
    struct Writer {
        const char* format;
        int mode; // negative: an ASCII layout
        const char* name;
        const char* text;
        std::function<Readback(const std::string& file, const std::string& text)> read;
        Along along;
        bool places;        // places the traces on the line where none holds a position
        const char* fields; // its fields of trace positions, as its notes name them
        Note coordinates;
    };
    const char* const segyFields = "distance (bytes 37-40) and source, receiver and CMP x and y";
    const Writer writers[] = {
        {"SEGY", ExportModeSegy, "L.SGY", "", [](const std::string& f, const std::string&) { return ReadSegy(f, true); },
         Along::Trace, true, segyFields, Note::None},
        {"SEGY-DOS", ExportModeSegy, "D.SGY", "", [](const std::string& f, const std::string&) { return ReadSegy(f, false); },
         Along::Trace, true, segyFields, Note::None},
        {"SEG2", ExportModeSeg2, "L.SG2", "", [this](const std::string& f, const std::string&) { return ReadSeg2(f, dir.file("s2.raw")); },
         Along::None, true, "RECEIVER_LOCATION and SOURCE_LOCATION", Note::None},
        {"PULSEEKKO", ExportModePulseEkko, "P.DT1", "P.HD", [](const std::string& f, const std::string& t) { return ReadPulseEkko(f, t); },
         Along::Line, true, "receiver and shot x and y (trace header words 15, 16, 18 and 19)", Note::PulseEkko},
        {"RADAN 16Bit", ExportModeRadan, "R.DZT", "", [](const std::string& f, const std::string&) { return ReadRadan(f); },
         Along::None, false, "", Note::Vendor},
        {"MALA RD3", ExportModeMala, "M.RD3", "M.RAD", [](const std::string&, const std::string& t) { return ReadMala(t); },
         Along::None, false, "", Note::Vendor},
        {"RAMAC-BOREHOLE", ExportModeMala, "B.RD3", "B.RAD", [](const std::string&, const std::string&) { return Readback{}; },
         Along::None, false, "", Note::Vendor},
        {"NWF", ExportModeNwf, "N", "", [](const std::string&, const std::string&) { return Readback{}; }, Along::None,
         false, "", Note::Vendor},
        {"RADAN 32Bit", ExportModeRadan, "R32.DZT", "", [](const std::string& f, const std::string&) { return ReadRadan(f); },
         Along::None, false, "", Note::Vendor},
        // The trace headers are not written, and their layout notes say so.
        {"GEOTEL", ExportModeGeotel, "GT", "", [](const std::string&, const std::string&) { return Readback{}; },
         Along::None, false, "", Note::None},
        {"FREE 32BIT", ExportModeFree32, "F", "", [](const std::string&, const std::string&) { return Readback{}; },
         Along::None, false, "", Note::None},
        {"ASCII-MATRIX(TRACE/ROW)", -AsciiModeMatrixRows, "XR.ASC", "", [](const std::string&, const std::string&) { return Readback{}; },
         Along::None, false, "", Note::None},
        {"ASCII-MATRIX(TRACE/COL)", -AsciiModeMatrixColumns, "XC.ASC", "", [](const std::string&, const std::string&) { return Readback{}; },
         Along::None, false, "", Note::None},
        {"ASCII-3COLUMS", -AsciiModeColumns3, "C.ASC", "", [](const std::string& f, const std::string&) { return ReadThreeColumns(f); },
         Along::Trace, false, "", Note::Text},
        {"ASCII-4COLUMS", -AsciiModeColumns4, "C4.ASC", "", [](const std::string& f, const std::string&) { return ReadFourColumns(f); },
         Along::None, false, "", Note::Text},
        {"ASCII-GEOSOFT_XYZ", -AsciiModeGeosoft, "G.XYZ", "", [](const std::string& f, const std::string&) { return ReadGeosoft(f); },
         Along::Trace, false, "", Note::Text},
        {"ASCII-GRD", -AsciiModeSurfer, "S.GRD", "", [](const std::string& f, const std::string&) { return ReadSurfer(f); },
         Along::Line, false, "", Note::Text},
        {"ASCII-3D_DATA", -AsciiMode3D, "P.ASC", "", [](const std::string& f, const std::string&) { return ReadPoints(f); },
         Along::Line, false, "", Note::Text},
        {"ASCIISYNTH", -AsciiModeSynth, "Y.PSV", "", [](const std::string& f, const std::string&) { return ReadSynth(f); },
         Along::Trace, false, "", Note::Text},
    };
    for (const Recording& rec : recordings) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.format) + ", " + rec.name);
            Dialogs().reset();
            const std::string path = (dir.path() / "ROHDATA" / "LINE1.DAT").string();
            TimeDimension = "ns";
            TimeIncrement = 0.5f;
            StartTime = rec.startTime;
            DistanceDimension = "METER";
            TraceIncrement = static_cast<float>(rec.spacing);
            DataType = rec.dataType;
            ProfileDirection = "X";
            ProfileConstantAxis = "Y";
            XStart = ProfileStartPosition = rec.lineStart;
            XEnd = ProfileEndPosition = rec.lineAt(ClassTraces);
            YStart = YEnd = rec.lineY;
            WriteTestDataFile(path, 3, ClassTraces, Samples, [&](int i, TraceHeader& h, float* s) {
                rec.own(i, h);
                for (int k = 1; k <= Samples; ++k) s[k] = float(10 * k + i);
            });
            ParameterFilePath = DataFilePairRule(path);
            ReadParameterFile(1, 1, 0);
            ASSERT_FALSE(ParameterReadFailed);
            // Positions in centimetres (Geosoft multiplies its samples by the factor instead).
            CoordinateScalingFactor = w.mode > 0 ? 100.0f : 1.0f;
            AsciiColumsItem = 1; // "traceheader coordinates"
            SegyBigEndian = std::string(w.format) == "SEGY";
            ExportFormatName = w.format;
            ExportOutputDirectory = (dir.path() / "ASCII").string();
            ExportHeaderFilePath = *w.text ? out(w.text) : std::string();
            StepResultDataFilePath = out(w.name);
            ASSERT_TRUE(w.mode > 0 ? ExportBinaryFormat(path, w.mode) : ExportAsciiFormat(path, -w.mode));

            // The notes: exactly those the writer owes this recording.
            std::string line = "x " + NoteNumberText(rec.lineStart) + " to " + NoteNumberText(rec.lineAt(ClassTraces)) +
                               ", y " + NoteNumberText(rec.lineY) + " to " + NoteNumberText(rec.lineY) +
                               ", trace spacing " + NoteNumberText(rec.spacing) + " METER";
            auto fill = [&](std::string s) {
                for (std::size_t at; (at = s.find("@L")) != std::string::npos;) s.replace(at, 2, line);
                for (std::size_t at; (at = s.find("@F")) != std::string::npos;) s.replace(at, 2, w.format);
                for (std::size_t at; (at = s.find("@f")) != std::string::npos;) s.replace(at, 2, w.fields);
                return s;
            };
            std::vector<std::string> expected;
            if (w.places)
                for (const std::string& n : rec.placing) expected.push_back(fill(n));
            if (w.mode == ExportModeSeg2)
                for (const std::string& n : rec.seg2) expected.push_back(n);
            if (w.mode == -AsciiModeSynth)
                for (const std::string& n : rec.synth) expected.push_back(fill(n));
            if (rec.coordinates && w.coordinates == Note::Vendor)
                expected.push_back("the shot and receiver coordinates of the trace headers are not written: " +
                                   std::string(w.format) +
                                   " has no field for them - SEGY and SEG-2 hold them (PULSEEKKO writes them, but the "
                                   "program's PULSEEKKO import reads them as 0)");
            if (rec.coordinates && w.coordinates == Note::PulseEkko)
                expected.push_back("the shot and receiver coordinates of the trace headers are written into the .DT1 "
                                   "trace headers, but the program's PULSEEKKO import reads them as 0 (it reads each "
                                   "trace's position along the line and its topography) - SEGY and SEG-2 carry them back");
            if (rec.shotApart && w.coordinates == Note::Text)
                expected.push_back("the shot coordinates of the trace headers are not written: " + std::string(w.format) +
                                   " has no column for them - SEGY and SEG-2 hold them");
            std::vector<std::string> notes = ClassPositionNotes();
            std::sort(expected.begin(), expected.end());
            std::sort(notes.begin(), notes.end());
            EXPECT_EQ(notes, expected);

            // The positions read back: the trace's own, or the line's (where the writer holds the
            // line, or places traces of which none holds a position).
            auto own = [&](int i) {
                TraceHeader h{};
                rec.own(i, h);
                if (rec.fromLine && w.places) {
                    h.Distance = h.ReceiverX = h.ShotX = h.CMPX = rec.lineAt(i);
                    h.ReceiverY = h.ShotY = h.CMPY = rec.lineY;
                }
                return h;
            };
            const Readback r = w.read(out(w.name), *w.text ? out(w.text) : std::string());
            const std::size_t n = ClassTraces;
            if (w.along != Along::None) {
                ASSERT_EQ(r.along.size(), n);
                for (int i = 1; i <= ClassTraces; ++i)
                    EXPECT_NEAR(r.along[std::size_t(i - 1)], w.along == Along::Line ? rec.lineAt(i) : own(i).Distance, 1e-3)
                        << "trace " << i;
            }
            struct Field {
                const std::vector<std::array<double, 2>>* read;
                double TraceHeader::*x;
                double TraceHeader::*y;
            };
            for (const Field& f : {Field{&r.receiver, &TraceHeader::ReceiverX, &TraceHeader::ReceiverY},
                                   Field{&r.source, &TraceHeader::ShotX, &TraceHeader::ShotY},
                                   Field{&r.cmp, &TraceHeader::CMPX, &TraceHeader::CMPY}}) {
                if (f.read->empty()) continue;
                ASSERT_EQ(f.read->size(), n);
                for (int i = 1; i <= ClassTraces; ++i) {
                    // By value: the fields of the packed record are not aligned for a reference.
                    EXPECT_NEAR((*f.read)[std::size_t(i - 1)][0], double(own(i).*f.x), 1e-3) << "trace " << i;
                    EXPECT_NEAR((*f.read)[std::size_t(i - 1)][1], double(own(i).*f.y), 1e-3) << "trace " << i;
                }
            }
            if (r.spacing) {
                EXPECT_NEAR(*r.spacing, rec.spacing, 1e-5);
            }
            if (r.start) {
                EXPECT_NEAR(*r.start, rec.lineStart, 1e-5);
            }
            // The start time: a file that holds it gives it back, or the list names it.
            const bool startSaid = std::any_of(ExportNotes.begin(), ExportNotes.end(), [](const std::string& n) {
                return n.find("start time") != std::string::npos;
            });
            if (r.firstTime && !startSaid) {
                EXPECT_NEAR(*r.firstTime, rec.startTime, 1e-4);
            }
            // The three columns write it, and say that the program's import of them does not read
            // it back.
            if (w.mode == -AsciiModeColumns3) {
                ASSERT_TRUE(r.firstTime.has_value());
                EXPECT_NEAR(*r.firstTime, rec.startTime, 1e-6);
                const std::string said = "the start time -53.076 ns (the first time of each trace in the time column) is "
                                         "not read back by the program's ASCII import: set it in the import window";
                EXPECT_EQ(std::count(ExportNotes.begin(), ExportNotes.end(), said), rec.startTime != 0.0 ? 1 : 0);
            }
        }
    }
}
