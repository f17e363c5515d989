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
#include "support/PythonScripts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

constexpr int RadanCode = 1, PulseEkkoCode = 5, MalaCode = 8, SegyCode = 20, Seg2Code = 21;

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


// The real pulseEKKO CMP gather of the samples (XLINE00, 1900 points a trace), its first 40
// traces moved to 17 to 36.5 m at 0.5 m: their position words and the .HD's STARTING POSITION
// 17, FINAL POSITION 36.5, STEP SIZE USED 0.5.
void WriteRealPulseEkkoLineFrom17(const std::string& dt1, const std::string& hd)
{
    std::ifstream in(std::string(QUODAX_SAMPLES_DIR) + "/dt1/XLINE00.DT1", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t traceBytes = PulseEkkoTraceHeaderSize + 2 * 1900;
    ASSERT_EQ(bytes.size(), 164 * traceBytes);
    bytes.resize(40 * traceBytes);
    for (int i = 1; i <= 40; ++i) PutLE(bytes, std::size_t(i - 1) * traceBytes + 4, 17.0f + 0.5f * float(i - 1));
    std::ofstream(dt1, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ifstream realHd(std::string(QUODAX_SAMPLES_DIR) + "/dt1/XLINE00.HD", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(realHd, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const auto starts = [&](const char* key) { return line.rfind(key, 0) == 0; };
        if (starts("NUMBER OF TRACES")) line = "NUMBER OF TRACES   = 40";
        if (starts("STARTING POSITION")) line = "STARTING POSITION  = 17.0000";
        if (starts("FINAL POSITION")) line = "FINAL POSITION     = 36.5000";
        if (starts("STEP SIZE USED")) line = "STEP SIZE USED     = 0.5000";
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 25u);
    std::ofstream(hd, std::ios::binary) << CrLfLines(lines);
}

// What segyio reads of a SEG-Y (segy_units.py): per trace the offset field (bytes 37-40) as it
// stands and the group x with the coordinate scalar applied.
struct SegyFields {
    std::vector<double> offset, groupX;
};
SegyFields ReadSegyWithSegyio(const std::string& file)
{
    SegyFields r;
    std::istringstream out(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../output/segy_units.py", {file, "big"}));
    for (std::string line; std::getline(out, line);) {
        std::istringstream in(line);
        std::string word;
        double offset = 0.0, sx = 0.0, sy = 0.0, gx = 0.0;
        if (in >> word && word == "trace" && in >> offset >> sx >> sy >> gx) {
            r.offset.push_back(offset);
            r.groupX.push_back(gx);
        }
    }
    return r;
}

// A .DZT decoded by its public layout: the 1024-byte header (tag 00FF, data offset, samples a
// scan, bits a sample, scans per metre at byte 14; no field for a start position) and the
// count of scans behind it. Its traces stand at (scan - 1) / scans per metre from 0.
struct DztFields {
    int tag = 0, dataOffset = 0, samples = 0, bits = 0;
    double spacing = 0.0;
    std::size_t scans = 0;
};
DztFields DecodeDzt(const std::string& file)
{
    const std::vector<unsigned char> b = FileBytes(file);
    DztFields d;
    if (b.size() < 1024) return d;
    const auto u16 = [&](std::size_t at) { return int(b[at]) | (int(b[at + 1]) << 8); };
    d.tag = u16(0), d.dataOffset = u16(2), d.samples = u16(4), d.bits = u16(6);
    float perMetre = 0.0f;
    std::memcpy(&perMetre, b.data() + 14, 4);
    d.spacing = perMetre > 0.0f ? 1.0 / double(perMetre) : 0.0;
    const std::size_t scanBytes = std::size_t(d.samples) * std::size_t(d.bits / 8);
    if (scanBytes > 0 && b.size() >= std::size_t(d.dataOffset)) d.scans = (b.size() - std::size_t(d.dataOffset)) / scanBytes;
    return d;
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

// Profiles off their header's line, or whose line starts away from 0, exported and imported
// again with the defaults, each file also read by an independent reader (segyio for SEG-Y, the
// public DZT layout decoded here): SEG-Y gives back the traces' distances, and its import's
// report says where the line it draws runs from beside them (from the window's start, or along
// the receivers, whose x may repeat where the coordinate factor rounded it); pulseEKKO gives
// back the line's positions and MALA its line (their lists say so, and "read coordinates" gives
// back the header's line, not the traces'); RADAN's scans run from 0, which its list says
// whenever the line or the traces start elsewhere; SEG-2 no distance or each receiver's x (its
// list says so). No export's list advises the import: it cannot know how the profile was
// imported.
TEST_F(OffTheLineImport, ExportsOfProfilesOffTheirLineGiveBackWhatTheirListsSay)
{
    struct Profile {
        const char* name;
        int traces;
        double spacing, lineStart;
        std::function<void(int, TraceHeader&)> own;
        // When set: writes the source pair (path given) itself, by an import, instead of the
        // line and positions above.
        std::function<void(const std::string&)> make;
    };
    const Profile from17{"distances 17 to 36.5, the line from 0", 40, 0.5, 0.0,
                         [](int i, TraceHeader& h) { h.Distance = 17.0 + 0.5 * (i - 1); }, {}};
    const Profile plus5{"the example + 5 m", 8, 0.25, 5.0, [](int i, TraceHeader& h) { h.Distance = 5.0 + 0.25 * (i - 1); },
                        {}};
    const Profile gps{"map positions along a GPS track", 8, 5.0, 0.0, [](int i, TraceHeader& h) {
                          h.Distance = 5.0 * (i - 1);
                          h.ReceiverX = h.ShotX = h.CMPX = 500000.0 + 3.0 * (i - 1);
                          h.ReceiverY = h.ShotY = h.CMPY = 5140000.0 + 4.0 * (i - 1);
                      }, {}};
    const Profile line17{"a radar line whose header's line runs 17 to 26, no trace positions", 451, 0.02, 17.0,
                         [](int, TraceHeader&) {}, {}};
    // The real pulseEKKO line from 17 m imported with "read coordinates": line and distances
    // 17 to 36.5.
    const Profile real17{"the real pulseEKKO line from 17 m imported with \"read coordinates\"", 40, 0.5, 17.0,
                         [](int, TraceHeader&) {}, [this](const std::string& source) {
                             WriteRealPulseEkkoLineFrom17(dir.file("REAL17.DT1"), dir.file("REAL17.HD"));
                             ReadCoordinatesFlag = true;
                             ReadTraceIncFlag = false;
                             convertOne(PulseEkkoCode, "REAL17.DT1");
                             ReadCoordinatesFlag = false;
                             ReadTraceIncFlag = true;
                             ASSERT_NEAR(XStart, 17.0, 1e-6);
                             ASSERT_NEAR(XEnd, 36.5, 1e-6);
                             const std::string header = ImportParameterFilePath;
                             std::filesystem::rename(ImportDataFilePath, source);
                             std::filesystem::rename(header, DataFilePairRule(source));
                         }};

    // What an independent reader finds in the file.
    const auto segyAt = [](double factor, std::function<double(int)> along) {
        return [factor, along](const std::string& file, int traces) {
            const SegyFields f = ReadSegyWithSegyio(file);
            ASSERT_EQ(f.offset.size(), std::size_t(traces));
            for (int i = 1; i <= traces; ++i) {
                // Rounded to steps of 1 / factor (half a step either way), as the list says.
                EXPECT_NEAR(f.offset[std::size_t(i - 1)], factor * along(i), 0.5 + 1e-6) << i;
                EXPECT_EQ(f.offset[std::size_t(i - 1)], std::nearbyint(f.offset[std::size_t(i - 1)])) << i;
            }
            EXPECT_EQ(f.offset.front(), std::nearbyint(factor * along(1)));
            EXPECT_EQ(f.offset.back(), std::nearbyint(factor * along(traces)));
        };
    };
    // Each receiver x within half a step of the coordinate factor's rounding (`step`).
    const auto segyReceiversAt = [](std::function<double(int)> x, double step) {
        return [x, step](const std::string& file, int traces) {
            const SegyFields f = ReadSegyWithSegyio(file);
            ASSERT_EQ(f.groupX.size(), std::size_t(traces));
            for (int i = 1; i <= traces; ++i) EXPECT_NEAR(f.groupX[std::size_t(i - 1)], x(i), 0.5 * step + 1e-9) << i;
            EXPECT_NEAR(f.groupX.front(), x(1), 1e-6);
            EXPECT_NEAR(f.groupX.back(), x(traces), 1e-6);
        };
    };
    const auto dzt = [](int bits, double spacing) {
        return [bits, spacing](const std::string& file, int traces) {
            const DztFields d = DecodeDzt(file);
            EXPECT_EQ(d.tag, 0xFF);
            EXPECT_EQ(d.dataOffset, 1024);
            EXPECT_EQ(d.bits, bits);
            EXPECT_NEAR(d.spacing, spacing, 1e-6 * spacing);
            EXPECT_EQ(d.scans, std::size_t(traces));
        };
    };
    const auto both = [](std::function<void(const std::string&, int)> a, std::function<void(const std::string&, int)> b) {
        return [a, b](const std::string& file, int traces) {
            a(file, traces);
            b(file, traces);
        };
    };
    const auto along17 = [](int i) { return 17.0 + 0.5 * (i - 1); };
    const auto metres17 = [](int i) { return 17.0 + 0.02 * (i - 1); };
    const auto centimetres17 = [](int i) { return (1700.0 + 2.0 * (i - 1)) / 100.0; };
    const std::string fromXStart = " - SEG-Y holds no line: it runs from XStart of the import window";
    const std::string dztFrom0 = "the DZT header holds no start position: ";
    const std::string startKept = " - PULSEEKKO and MALA RD3 keep the start of the line, SEGY each trace's position";

    const struct Case {
        const Profile* profile;
        const char* format;
        int mode, code;
        const char* name;
        const char* text;
        std::function<double(int)> distance; // trace i's distance as the import gives it back (if set)
        std::string said;                    // the part of the export's list that says so
        std::vector<double> line; // the line an import with "read coordinates" gives (start, end), if set
        float factor = 100.0f;    // the coordinate factor of the export
        // The line the import with the defaults gives (start, end, trace spacing), if set.
        std::vector<double> importedLine = {};
        // The notes of its report on the line beside the distances and from the receivers.
        std::vector<std::string> report = {};
        // The file as an independent reader finds it (file, traces), if set.
        std::function<void(const std::string&, int)> independent = {};
    } cases[] = {
        {&from17, "SEGY", ExportModeSegy, SegyCode, "X17.SGY", "", along17, "", {}, 100.0f, {0.0, 19.5, 0.5},
         {"the traces hold distances 17 to 36.5 while the line runs 0 to 19.5 (up to 17 METER apart)" + fromXStart},
         segyAt(100.0, along17)},
        {&from17, "PULSEEKKO", ExportModePulseEkko, PulseEkkoCode, "X17.DT1", "X17.HD",
         [](int i) { return 0.5 * (i - 1); }, "PULSEEKKO writes the line's positions", {0.0, 19.5}},
        {&from17, "MALA RD3", ExportModeMala, MalaCode, "X17.RD3", "X17.RAD", {}, "MALA RD3 writes the line's positions",
         {0.0, 19.5}},
        {&from17, "RADAN 16Bit", ExportModeRadan, RadanCode, "X17.DZT", "", {},
         dztFrom0 + "RADAN 16Bit is read back from 0, while the traces' distances start at 17 METER (17 to 36.5)" +
             startKept,
         {}, 100.0f, {0.0, 19.5, 0.5}, {}, dzt(16, 0.5)},
        {&from17, "SEG2", ExportModeSeg2, Seg2Code, "X17.SG2", "", [](int) { return 0.0; },
         "the distances 17 - 36.5 of the 40 traces are not written", {}},
        {&plus5, "SEG2", ExportModeSeg2, Seg2Code, "X5.SG2", "", [](int) { return 0.0; },
         "the distances 5 - 6.75 of the 8 traces are not written", {}},
        {&plus5, "RADAN 16Bit", ExportModeRadan, RadanCode, "X5.DZT", "", {},
         dztFrom0 + "RADAN 16Bit is read back from 0, while the file header's line starts at 5 METER and the traces' "
                    "distances at 5 METER (5 to 6.75)" + startKept,
         {}, 100.0f, {0.0, 1.75, 0.25}, {}, dzt(16, 0.25)},
        {&gps, "SEG2", ExportModeSeg2, Seg2Code, "XG.SG2", "", [](int i) { return 500000.0 + 3.0 * (i - 1); },
         "takes each receiver's x for its distance", {}, 100.0f, {0.0, 35.0, 5.0},
         {"line from the receiver positions of the file: XStart 0, XEnd 35, trace spacing 5"}},
        // The real line imported with "read coordinates", its SEG-Y with the coordinate factor
        // 100, imported with the defaults: the distances come back, the line from the window's 0.
        {&real17, "SEGY", ExportModeSegy, SegyCode, "R17.SGY", "", along17, "", {}, 100.0f, {0.0, 19.5, 0.5},
         {"the traces hold distances 17 to 36.5 while the line runs 0 to 19.5 (up to 17 METER apart)" + fromXStart},
         both(segyAt(100.0, along17), segyReceiversAt([](int) { return 0.0; }, 0.0))},
        {&real17, "RADAN 16Bit", ExportModeRadan, RadanCode, "R17.DZT", "", {},
         dztFrom0 + "RADAN 16Bit is read back from 0, while the file header's line starts at 17 METER and the traces' "
                    "distances at 17 METER (17 to 36.5)" + startKept,
         {}, 100.0f, {0.0, 19.5, 0.5}, {}, dzt(16, 0.5)},
        // The header's line 17 to 26 gives the traces their places: the receivers rounded to
        // whole metres (factor 1) repeat, yet never fall, and the line keeps its x.
        {&line17, "SEGY", ExportModeSegy, SegyCode, "L17.SGY", "", {}, "coordinate factor 1 rounds the positions", {},
         1.0f, {17.0, 26.0, 0.02},
         {"line from the receiver positions of the file: XStart 17, XEnd 26, trace spacing 0.02, at YStart = YEnd 0"},
         both(segyAt(1.0, metres17), segyReceiversAt([](int i) { return 17.0 + 0.02 * (i - 1); }, 1.0))},
        {&line17, "SEGY", ExportModeSegy, SegyCode, "C17.SGY", "", centimetres17, "", {}, 100.0f, {17.0, 26.0, 0.02},
         {"line from the receiver positions of the file: XStart 17, XEnd 26, trace spacing 0.02, at YStart = YEnd 0"},
         both(segyAt(100.0, [](int i) { return 17.0 + 0.02 * (i - 1); }), segyReceiversAt([](int i) { return 17.0 + 0.02 * (i - 1); }, 0.01))},
        {&line17, "RADAN 32Bit", ExportModeRadan, RadanCode, "L17.DZT", "", {},
         dztFrom0 + "RADAN 32Bit is read back from 0, while the file header's line starts at 17 METER" + startKept, {},
         100.0f, {0.0, 9.0, 0.02}, {}, dzt(32, 0.02)},
    };
    for (const Case& c : cases) {
        const Profile& p = *c.profile;
        SCOPED_TRACE(std::string(c.format) + ", " + p.name);
        const std::string source = dir.file("SRC.DAT");
        for (const std::string& name : filesEndingIn(".DAT")) std::filesystem::remove(dir.file(name));
        if (p.make) {
            p.make(source);
        } else {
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
        }
        ParameterFilePath = DataFilePairRule(source);
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed);
        CoordinateScalingFactor = c.factor;
        SegyBigEndian = c.mode == ExportModeSegy;
        ExportFormatName = c.format;
        ExportHeaderFilePath = *c.text ? dir.file(c.text) : std::string();
        StepResultDataFilePath = dir.file(c.name);
        ASSERT_TRUE(ExportBinaryFormat(source, c.mode));
        const bool said = std::any_of(ExportNotes.begin(), ExportNotes.end(),
                                      [&](const std::string& n) { return !c.said.empty() && n.find(c.said) != std::string::npos; });
        EXPECT_EQ(said, !c.said.empty()) << testing::PrintToString(ExportNotes);
        for (const std::string& note : ExportNotes) EXPECT_EQ(note.find("read coordinates"), std::string::npos) << note;
        if (c.independent) c.independent(dir.file(c.name), p.traces);

        for (const std::string& name : filesEndingIn(".DAT"))
            if (name != "SRC.DAT") std::filesystem::remove(dir.file(name));
        // The window's byte order as a new import starts it (SEG-Y's reader turns it for a
        // big-endian file), and its line from 0.
        SwapBytes = false;
        Dialogs().reset();
        ReadCoordinatesFlag = false;
        ReadTraceIncFlag = true;
        XStart = XEnd = YStart = YEnd = ZStart = ZEnd = 0.0;
        TraceIncrement = 0.0f;
        const auto traces = convertOne(c.code, c.name);
        ASSERT_EQ(traces.size(), std::size_t(p.traces));
        for (int i = 1; i <= p.traces && c.distance; ++i)
            EXPECT_NEAR(double(traces[std::size_t(i - 1)].header.Distance), c.distance(i), 1e-3) << i;
        if (!c.importedLine.empty()) {
            EXPECT_NEAR(XStart, c.importedLine[0], 1e-4);
            EXPECT_NEAR(XEnd, c.importedLine[1], 1e-4);
            EXPECT_NEAR(TraceIncrement, c.importedLine[2], 1e-6);
        }
        std::vector<std::string> reported;
        for (const std::string& note : ImportReportNotes(dir.file("IMPORT.REP")))
            for (const char* about : {"the traces hold distances", "line from the receiver positions"})
                if (const std::size_t at = note.find(about); at != std::string::npos) reported.push_back(note.substr(at));
        EXPECT_EQ(reported, c.report) << testing::PrintToString(reportLines());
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
