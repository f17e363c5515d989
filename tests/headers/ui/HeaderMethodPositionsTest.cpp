// The header methods of the trace-header window's list that write positions or distances
// without a side file, and the table's "update distancies" and "project on x", run on the
// recordings a user meets: no positions at all, distances only (the example profile), a line
// kept only in the file header (data type 0 and 3), map positions with a dropout at 0/0,
// geographic positions (degrees and seconds of arc), a single shot, map positions on part of
// the traces, local metres with a receiver at 0/0, feet, a line not starting at 0, and the
// example after a shift (every trace at x 0, y -1). In every cell the traces end with their own
// positions and distances, with ones worked out by the method from their own or from the
// profile's line, or the run refuses naming the file and leaves it byte for byte, or says what
// it wrote naming the traces. Every expected value is worked out by hand from the recordings
// below; the UTM values are cs2cs's (+proj=utm +datum=WGS84).

#include "TabellaTestSupport.h"

#include "display/SyntheticProfile.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "platform/TextQuery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

enum class Recording {
    None,        // no positions, no distances
    Example,     // the example profile: distances 0 - 19.95, no coordinates
    HeaderLine0, // a line in the file header only, data type 0
    HeaderLine3, // the same, data type 3
    MapDropout,  // UTM positions, trace 3 at 0/0
    Degrees,     // latitude in x, longitude in y, degrees
    DegreesDropout, // the same, trace 3 at 0/0
    ArcSeconds,  // the same in seconds of arc
    SingleShot,  // shot at -20, receivers 0 - 12
    PartMap,     // traces 1-2 at UTM positions, 3-4 without
    LocalZero,   // local metres along x, trace 1 at 0/0
    Feet,        // 100 - 400 ft
    NotAtZero,   // 100 - 101.5 m
    Shifted,     // the example after a lateral shift: every trace at x 0, y -1
};

// The trace headers of a recording (shots on the receivers unless given).
struct Traces {
    std::vector<double> d, rx, ry, sx, sy;
};

const std::vector<double> Zero{0, 0, 0, 0};

Traces recorded(Recording r)
{
    switch (r) {
    case Recording::None:
    case Recording::HeaderLine0:
    case Recording::HeaderLine3: return {Zero, Zero, Zero, Zero, Zero};
    case Recording::Example: return {{0, 0.05, 0.1, 0.15}, Zero, Zero, Zero, Zero}; // traces 1 to 4
    case Recording::MapDropout: {
        const std::vector<double> x{500000, 500010, 0, 500030}, y{5140000, 5140000, 0, 5140000};
        return {{0, 10, 20, 30}, x, y, x, y};
    }
    case Recording::Degrees: {
        const std::vector<double> x{46, 46, 46, 46}, y{11.5, 11.5001, 11.5002, 11.5003};
        return {{0, 1, 2, 3}, x, y, x, y};
    }
    case Recording::DegreesDropout: {
        const std::vector<double> x{46, 46, 0, 46}, y{11.5, 11.5001, 0, 11.5003};
        return {{0, 1, 2, 3}, x, y, x, y};
    }
    case Recording::ArcSeconds: {
        const std::vector<double> x{165600, 165600, 165600, 165600}, y{41400, 41400.36, 41400.72, 41401.08};
        return {{0, 1, 2, 3}, x, y, x, y};
    }
    case Recording::SingleShot: return {{0, 4, 8, 12}, {0, 4, 8, 12}, Zero, {-20, -20, -20, -20}, Zero};
    case Recording::PartMap: {
        const std::vector<double> x{512300, 512301, 0, 0}, y{5140000, 5140000, 0, 0};
        return {{0, 1, 2, 3}, x, y, x, y};
    }
    case Recording::LocalZero: return {{0, 5, 10, 15}, {0, 5, 10, 15}, Zero, {0, 5, 10, 15}, Zero};
    case Recording::Feet: return {{100, 200, 300, 400}, {100, 200, 300, 400}, Zero, {100, 200, 300, 400}, Zero};
    case Recording::NotAtZero:
        return {{100, 100.5, 101, 101.5}, {100, 100.5, 101, 101.5}, Zero, {100, 100.5, 101, 101.5}, Zero};
    case Recording::Shifted: {
        const std::vector<double> y{-1, -1, -1, -1};
        return {{0, 0.5, 1, 1.5}, Zero, y, Zero, y};
    }
    }
    return {};
}

struct Cell {
    const char* name;
    std::string method; // a method of the window's list, or "table: " and the table's button
    Recording recording;
    // Texts that messages hold ("<file>" + text when it starts with ": "); a refusal among
    // them when one says "no trace carries", "no longitudes", "no anchor" or "no valid".
    std::vector<std::string> said;
    // The data file byte for byte as it was.
    bool keeps;
    // The distances and receiver x and y afterwards; empty: the recording's own.
    std::vector<double> d = {}, rx = {}, ry = {};
    // The first question is answered Cancel.
    bool cancel = false;
    // The text typed into a number query ("enter start distance", "enter multiplication factor").
    std::string query = "0";
};

// A failing cell is named by its name, not by its bytes.
void PrintTo(const Cell& c, std::ostream* os) { *os << c.name; }

class HeaderMethodPositionsTest : public TabellaTest, public ::testing::WithParamInterface<Cell> {
protected:
    void writeRecording(Recording r)
    {
        DataType = 0;
        ShotPosition = ShotOffset = 0;
        XStart = XEnd = YStart = YEnd = 0;
        TraceIncrement = 0;
        switch (r) {
        case Recording::None: break;
        case Recording::Example:
            ASSERT_TRUE(WriteSyntheticProfile(data, ExampleProfileLayout(), ExampleProfileSample));
            SlotFileName[1] = data;
            header = DataFilePairRule(data);
            SecondParameterFilePath = ParameterFilePath = header;
            return;
        case Recording::Shifted: XEnd = 1.5, TraceIncrement = 0.5f; break;
        case Recording::HeaderLine3: DataType = 3; [[fallthrough]];
        case Recording::HeaderLine0: XStart = 10, XEnd = 11.5, YStart = YEnd = 2, TraceIncrement = 0.5f; break;
        case Recording::MapDropout:
            XStart = 500000, XEnd = 500030, YStart = YEnd = 5140000, TraceIncrement = 10;
            break;
        case Recording::Degrees:
        case Recording::DegreesDropout:
        case Recording::ArcSeconds:
        case Recording::PartMap: XEnd = 3, TraceIncrement = 1; break;
        case Recording::SingleShot: DataType = 1, ShotPosition = -20, XEnd = 12, TraceIncrement = 4; break;
        case Recording::LocalZero: XEnd = 15, TraceIncrement = 5; break;
        case Recording::Feet: DistanceDimension = "FOOT", XStart = 100, XEnd = 400, TraceIncrement = 100; break;
        case Recording::NotAtZero: XStart = 100, XEnd = 101.5, TraceIncrement = 0.5f; break;
        }
        const Traces t = recorded(r);
        writeTraces(4, [&](int i, TraceHeader& h) {
            const auto k = static_cast<std::size_t>(i - 1);
            h.Distance = t.d[k], h.ReceiverX = t.rx[k], h.ReceiverY = t.ry[k], h.ShotX = t.sx[k], h.ShotY = t.sy[k];
            h.EnsembleNo = 1;
        });
        header = DataFilePairRule(data);
        SecondParameterFilePath = ParameterFilePath = header;
    }

    void run(const Cell& c)
    {
        SetTextQueryResponder([&c](const std::string&, const std::string&, std::string& value) {
            value = c.query;
            return true;
        });
        if (c.cancel) Dialogs().queueAnswer(mbCancel);
        if (c.method == "table: update distancies" || c.method == "table: project on x") {
            open(2);
            (c.method == "table: update distancies" ? form->UpdateDistancies : form->ProjectOnXCoord)->click();
            return;
        }
        TraceHeaderFormFile = data;
        TTraceHeaderForm window;
        window.FormShow();
        window.TypeEdit->setEditText(QString::fromStdString(c.method));
        // The start distance typed is the profile's start.
        window.StartDistanceEdit->setText(QString::number(recorded(c.recording).d.front()));
        if (c.method == "subtract constant value") {
            window.CorrectOffsetEdit->setText("5");
            window.CorrectLatOffsetEdit->setText("0");
        }
        if (c.method == "correct for offset in profile direction") {
            window.CorrectOffsetEdit->setText("0");
            window.CorrectLatOffsetEdit->setText("1");
            window.CorrectOffsetSmoothTraces->setValue(10);
        }
        window.ActualizeButtonClick();
    }

    template <typename Field> std::vector<double> traceField(Field field) const
    {
        std::vector<double> v;
        for (int i = 1; i <= 4; ++i) v.push_back(field(ReadTestTrace(data, i)));
        return v;
    }

    std::string header;
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 0.01) << what << " of trace " << k + 1;
}

TEST_P(HeaderMethodPositionsTest, WritesOwnOrLinePositionsOrRefusesOrSaysWhatItWrote)
{
    const Cell& c = GetParam();
    writeRecording(c.recording);
    const auto before = FileBytes(data);

    run(c);

    const std::vector<std::string> said = messages();
    const auto saying = [&](const std::string& text) {
        return std::any_of(said.begin(), said.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
    };
    bool refusal = false;
    for (const std::string& s : c.said) {
        const std::string text = s.rfind(": ", 0) == 0 ? data + s : s;
        EXPECT_TRUE(saying(text)) << "expected \"" << text << "\" among:\n" << testing::PrintToString(said);
        for (const char* r : {"no trace carries", "no longitudes", "no anchor", "no valid"})
            refusal = refusal || s.find(r) != std::string::npos;
    }
    if (!refusal) {
        EXPECT_FALSE(saying("no trace carries a position") || saying("no longitudes") || saying("no anchor"))
            << testing::PrintToString(said);
    }
    if (c.keeps) {
        EXPECT_EQ(FileBytes(data), before);
        return;
    }
    const Traces own = recorded(c.recording);
    ExpectNear(traceField([](const TraceHeader& t) { return double{t.Distance}; }), c.d.empty() ? own.d : c.d,
               "distance");
    ExpectNear(traceField([](const TraceHeader& t) { return double{t.ReceiverX}; }), c.rx.empty() ? own.rx : c.rx,
               "receiver x");
    ExpectNear(traceField([](const TraceHeader& t) { return double{t.ReceiverY}; }), c.ry.empty() ? own.ry : c.ry,
               "receiver y");
}

using R = Recording;
const std::string NoPositionInterpolated = ": no trace carries a position - not interpolated, the trace headers are "
                                           "left as they were";
const std::string NoPositionDistances = ": no trace carries a position - distances not calculated, the trace "
                                        "headers are left as they were";
const std::string NoOwnPositionDistances = ": no trace carries a position of its own (every receiver lies at x 0, "
                                           "y -1) - distances not calculated, the trace headers are left as they were";
const std::string NoUTM = ": no trace carries a position - no UTM conversion, the trace headers are left as they were";
// The question before a conversion from degrees of a file whose header names a unit of length.
std::string DegreesQuestion(const std::string& unit, const std::string& method)
{
    return " names its distances in " + unit + ": \"" + method +
           "\" reads the trace positions as degrees (latitude in x, longitude in y) and replaces every shot, "
           "receiver and CMP position and every distance (then 0)";
}
const std::string UTMQuestion = DegreesQuestion("METER", "UTM-conversion");
const std::string RDQuestion = DegreesQuestion("METER", "RD-conversion (netherlands)");
// A trace at 0/0 among positions far from it refused by name.
std::string Trace3AtOrigin(const std::string& notDone)
{
    return ": trace 3 lies at 0/0 (shot and receiver) among positions far from it, no position of the track - " +
           notDone + ", the trace headers are left as they were";
}
const std::string NoAnchors = "no anchor traces found - trace headers of ";
const std::vector<double> AtMinusOne{-1, -1, -1, -1};
const std::vector<double> LineX{10, 10.5, 11, 11.5};
const std::vector<double> LineY{2, 2, 2, 2};

INSTANTIATE_TEST_SUITE_P(
    HeaderMethods, HeaderMethodPositionsTest,
    ::testing::Values(
        // The file header's line: written where no trace holds a position, from the header.
        Cell{"fileheader_None", "fileheader", R::None, {}, false},
        Cell{"fileheader_Example", "fileheader", R::Example, {}, false, {}, {0, 0.05, 0.1, 0.15}},
        Cell{"fileheader_HeaderLine0", "fileheader", R::HeaderLine0, {}, false, LineX, LineX, LineY},
        Cell{"fileheader_HeaderLine3", "fileheader", R::HeaderLine3, {}, false, LineX, LineX, LineY},
        Cell{"fileheader3D_HeaderLine3", "fileheader 3D", R::HeaderLine3, {}, false, LineX, LineX, LineY},
        Cell{"fileheader_SingleShot", "fileheader", R::SingleShot, {}, false},
        Cell{"fileheader_MapDropout", "fileheader", R::MapDropout, {}, false, {500000, 500010, 500020, 500030},
             {500000, 500010, 500020, 500030}, {5140000, 5140000, 5140000, 5140000}},
        // Anchors by marker: none of the recordings has one.
        Cell{"interpolation_None", "interpolation", R::None, {NoAnchors}, true},
        Cell{"interpolation_Example", "interpolation", R::Example, {NoAnchors}, true},
        Cell{"interpolation_MapDropout", "interpolation", R::MapDropout, {NoAnchors}, true},
        // Anchors where a value is not 0: the traces without any are placed between them.
        Cell{"interpolation0_None", "interpolation 0-data", R::None, {NoAnchors}, true},
        Cell{"interpolation0_HeaderLine0", "interpolation 0-data", R::HeaderLine0, {NoAnchors}, true},
        Cell{"interpolation0_Example", "interpolation 0-data", R::Example, {}, false},
        Cell{"interpolation0_MapDropout", "interpolation 0-data", R::MapDropout, {}, false},
        Cell{"interpolation0_PartMap", "interpolation 0-data", R::PartMap, {}, false},
        Cell{"interpolation0_LocalZero", "interpolation 0-data", R::LocalZero, {}, false},
        // Anchors where the positions change: refused where no trace carries one (trace 1 would
        // be the only anchor, its distance 0 over every trace's); a coordinate that never
        // changes (the latitude of a track along a parallel, the y of a line along x) is left.
        Cell{"interpolationEqual_None", "interpolation equal data", R::None, {NoPositionInterpolated}, true},
        Cell{"interpolationEqual_Example", "interpolation equal data", R::Example, {NoPositionInterpolated}, true},
        Cell{"interpolationEqual_HeaderLine0", "interpolation equal data", R::HeaderLine0, {NoPositionInterpolated},
             true},
        Cell{"interpolationEqual_HeaderLine3", "interpolation equal data", R::HeaderLine3, {NoPositionInterpolated},
             true},
        Cell{"interpolationEqual_Shifted", "interpolation equal data", R::Shifted,
             {": no trace carries a position of its own (every trace stands at x 0, y -1) - not interpolated"}, true},
        Cell{"interpolationEqual_MapDropout", "interpolation equal data", R::MapDropout,
             {": trace 3 lies at 0/0 (shot and receiver) among positions far from it, no position of the track - "
              "not interpolated, the trace headers are left as they were"},
             true},
        Cell{"interpolationEqual_PartMap", "interpolation equal data", R::PartMap,
             {": traces 3-4 lie at 0/0 (shot and receiver) among positions far from it, no position of the track - "
              "not interpolated"},
             true},
        Cell{"interpolationEqual_Degrees", "interpolation equal data", R::Degrees, {}, false},
        Cell{"interpolationEqual_SingleShot", "interpolation equal data", R::SingleShot, {}, false},
        Cell{"interpolationEqual_LocalZero", "interpolation equal data", R::LocalZero, {}, false},
        Cell{"interpolationEqual_Feet", "interpolation equal data", R::Feet, {}, false},
        Cell{"interpolationEqual_NotAtZero", "interpolation equal data", R::NotAtZero, {}, false},
        // Conversions from degrees: the file header's unit said first, naming the file; Cancel
        // keeps the file; positions that are none or no degrees refused.
        Cell{"UTM_None", "UTM-conversion", R::None, {UTMQuestion, NoUTM}, true},
        Cell{"UTM_Example", "UTM-conversion", R::Example, {UTMQuestion, NoUTM}, true},
        Cell{"UTM_HeaderLine0", "UTM-conversion", R::HeaderLine0, {UTMQuestion, NoUTM}, true},
        Cell{"UTM_MapDropout", "UTM-conversion", R::MapDropout,
             {UTMQuestion, ": the positions 500000-5140000 are no longitudes or latitudes - no UTM conversion"}, true},
        Cell{"UTM_ArcSeconds", "UTM-conversion", R::ArcSeconds,
             {UTMQuestion, ": the positions 41400-165600 are no longitudes or latitudes - no UTM conversion"}, true},
        Cell{"UTM_Feet", "UTM-conversion", R::Feet,
             {DegreesQuestion("FOOT", "UTM-conversion"),
              ": the positions 100-400 are no longitudes or latitudes - no UTM conversion"},
             true},
        Cell{"UTM_Degrees", "UTM-conversion", R::Degrees, {UTMQuestion}, false, Zero,
             {5097086.3841, 5097086.6272, 5097086.8704, 5097087.1137},
             {693578.7190, 693586.4620, 693594.2050, 693601.9480}},
        Cell{"UTM_DegreesDropout", "UTM-conversion", R::DegreesDropout, {UTMQuestion, Trace3AtOrigin("no UTM conversion")},
             true},
        Cell{"UTM_Degrees_Cancel", "UTM-conversion", R::Degrees, {UTMQuestion}, true, {}, {}, {}, true},
        Cell{"UTM_LocalZero", "UTM-conversion", R::LocalZero, {UTMQuestion}, false, Zero,
             {0, 553423.9869, 1106908.8542, 1660513.6869}, {166021.4431, 167286.2013, 171071.2639, 177349.0382}},
        Cell{"UTM_LocalZero_Cancel", "UTM-conversion", R::LocalZero, {UTMQuestion}, true, {}, {}, {}, true},
        Cell{"national_None", "national conversion", R::None,
             {RDQuestion, ": no trace carries a position - no \"RD-conversion (netherlands)\""}, true},
        Cell{"national_Feet", "national conversion", R::Feet,
             {DegreesQuestion("FOOT", "RD-conversion (netherlands)"),
              ": the positions 100-400 are no longitudes or latitudes"},
             true},
        Cell{"national_LocalZero_Cancel", "national conversion", R::LocalZero, {RDQuestion}, true, {}, {}, {}, true},
        // Back to degrees: asks for the zone first, no question of the unit.
        Cell{"UTMDegree_None", "UTM-DEGREE-conversion", R::None, {"no valid UTM-zone chosen"}, true},
        Cell{"UTMDegree_MapDropout", "UTM-DEGREE-conversion", R::MapDropout, {"no valid UTM-zone chosen"}, true},
        // Distances along the receivers: refused where they carry no position, or all lie at one
        // point; the recording's own where they lie along a track.
        Cell{"distancies_None", "calculate distancies", R::None, {NoPositionDistances}, true},
        Cell{"distancies_Example", "calculate distancies", R::Example, {NoPositionDistances}, true},
        Cell{"distancies_HeaderLine0", "calculate distancies", R::HeaderLine0, {NoPositionDistances}, true},
        Cell{"distancies_HeaderLine3", "calculate distancies", R::HeaderLine3, {NoPositionDistances}, true},
        Cell{"distancies_Shifted", "calculate distancies", R::Shifted, {NoOwnPositionDistances}, true},
        Cell{"distancies_MapDropout", "calculate distancies", R::MapDropout, {Trace3AtOrigin("distances not calculated")},
             true},
        Cell{"distancies_PartMap", "calculate distancies", R::PartMap,
             {": traces 3-4 lie at 0/0 (shot and receiver) among positions far from it, no position of the track - "
              "distances not calculated"},
             true},
        Cell{"distancies_SingleShot", "calculate distancies", R::SingleShot, {}, false},
        Cell{"distancies_LocalZero", "calculate distancies", R::LocalZero, {}, false},
        Cell{"distancies_Feet", "calculate distancies", R::Feet, {}, false},
        Cell{"distancies_NotAtZero", "calculate distancies", R::NotAtZero, {}, false},
        Cell{"tableDistancies_Example", "table: update distancies", R::Example, {NoPositionDistances}, true},
        Cell{"tableDistancies_Shifted", "table: update distancies", R::Shifted, {NoOwnPositionDistances}, true},
        Cell{"tableDistancies_MapDropout", "table: update distancies", R::MapDropout,
             {Trace3AtOrigin("distances not calculated")}, true},
        Cell{"tableDistancies_LocalZero", "table: update distancies", R::LocalZero, {}, false},
        Cell{"receiverToDistance_Example", "exchange rec. -> distance", R::Example,
             {": no trace carries a position - distances not taken from the receivers"}, true},
        Cell{"receiverToDistance_Shifted", "exchange rec. -> distance", R::Shifted,
             {": no trace carries a position of its own (every receiver lies at x 0, y -1) - distances not taken "
              "from the receivers"},
             true},
        Cell{"receiverToDistance_MapDropout", "exchange rec. -> distance", R::MapDropout,
             {Trace3AtOrigin("distances not taken from the receivers")}, true},
        Cell{"receiverToDistance_LocalZero", "exchange rec. -> distance", R::LocalZero, {}, false},
        Cell{"receiverToDistance_Feet", "exchange rec. -> distance", R::Feet, {}, false},
        Cell{"receiverToDistance_SingleShot", "exchange rec. -> distance", R::SingleShot, {}, false, {},
             {-20, -20, -20, -20}},
        Cell{"projectOnX_Example", "project on x-coord.", R::Example,
             {": no trace carries a position - not projected on x"}, true},
        Cell{"projectOnX_Shifted", "project on x-coord.", R::Shifted,
             {": no trace carries a position of its own (every receiver lies at x 0, y -1) - not projected on x"},
             true},
        Cell{"projectOnX_MapDropout", "project on x-coord.", R::MapDropout, {Trace3AtOrigin("not projected on x")},
             true},
        Cell{"projectOnX_LocalZero", "project on x-coord.", R::LocalZero, {}, false},
        Cell{"projectOnX_NotAtZero", "project on x-coord.", R::NotAtZero, {}, false, {}, {}, {}, false, "100"},
        Cell{"tableProjectOnX_Shifted", "table: project on x", R::Shifted,
             {": no trace carries a position of its own (every receiver lies at x 0, y -1) - not projected on x"},
             true},
        Cell{"tableProjectOnX_MapDropout", "table: project on x", R::MapDropout,
             {Trace3AtOrigin("not projected on x")}, true},
        Cell{"tableProjectOnX_LocalZero", "table: project on x", R::LocalZero, {}, false},
        // The shifts: run as defined, and say where traces without a position now stand.
        Cell{"subtract_None", "subtract constant value", R::None,
             {": no trace carried a position - every trace now stands at x -5, y 0"}, false, {}, {-5, -5, -5, -5}},
        Cell{"subtract_Example", "subtract constant value", R::Example,
             {": no trace carried a position - every trace now stands at x -5, y 0"}, false, {}, {-5, -5, -5, -5}},
        Cell{"subtract_MapDropout", "subtract constant value", R::MapDropout,
             {": trace 3 carried no position (shot and receiver at 0/0) - it now stands at x -5, y 0"}, false, {},
             {499995, 500005, -5, 500025}},
        Cell{"subtract_PartMap", "subtract constant value", R::PartMap,
             {": traces 3-4 carried no position (shot and receiver at 0/0) - they now stand at x -5, y 0"}, false, {},
             {512295, 512296, -5, -5}},
        Cell{"subtract_LocalZero", "subtract constant value", R::LocalZero,
             {": trace 1 carried no position (shot and receiver at 0/0) - it now stands at x -5, y 0"}, false, {},
             {-5, 0, 5, 10}},
        Cell{"subtract_SingleShot", "subtract constant value", R::SingleShot, {}, false, {}, {-5, -1, 3, 7}},
        Cell{"subtract_Feet", "subtract constant value", R::Feet, {}, false, {}, {95, 195, 295, 395}},
        // Lateral offset 1 to the left of a line along x (or of no line: angle 0): y - 1.
        Cell{"offset_None", "correct for offset in profile direction", R::None,
             {": no trace carried a position - every trace now stands at x 0, y -1"}, false, {}, {}, AtMinusOne},
        Cell{"offset_Example", "correct for offset in profile direction", R::Example,
             {": no trace carried a position - every trace now stands at x 0, y -1"}, false, {}, {}, AtMinusOne},
        Cell{"offset_HeaderLine0", "correct for offset in profile direction", R::HeaderLine0,
             {": no trace carried a position - every trace now stands at x 0, y -1"}, false, {}, {}, AtMinusOne},
        Cell{"offset_MapDropout", "correct for offset in profile direction", R::MapDropout,
             {": trace 3 carried no position (shot and receiver at 0/0) - it now stands at x 0, y -1"}, false, {}, {},
             {5139999, 5139999, -1, 5139999}},
        // The track looks back from trace 1 to trace 4 at 0/0: direction (-512300, -5140000) / 5165467.19,
        // its left normal (0.995070, -0.099178) is taken off every trace.
        Cell{"offset_PartMap", "correct for offset in profile direction", R::PartMap,
             {": traces 3-4 carried no position (shot and receiver at 0/0) - they now stand at x -0.99507, "
              "y 0.099178"},
             false, {}, {512299.00493, 512300.00493, -0.99507, -0.99507},
             {5140000.099178, 5140000.099178, 0.099178, 0.099178}},
        Cell{"offset_LocalZero", "correct for offset in profile direction", R::LocalZero,
             {": trace 1 carried no position (shot and receiver at 0/0) - it now stands at x 0, y -1"}, false, {}, {},
             AtMinusOne},
        Cell{"offset_Feet", "correct for offset in profile direction", R::Feet, {}, false, {}, {}, AtMinusOne},
        Cell{"offset_NotAtZero", "correct for offset in profile direction", R::NotAtZero, {}, false, {}, {},
             AtMinusOne},
        // Arithmetic on the trace's own positions.
        Cell{"multiply_None", "multiply by constant value", R::None, {}, false, {}, {}, {}, false, "2"},
        Cell{"multiply_Example", "multiply by constant value", R::Example, {}, false, {}, {}, {}, false, "2"},
        Cell{"multiply_LocalZero", "multiply by constant value", R::LocalZero, {}, false, {}, {0, 10, 20, 30}, {},
             false, "2"},
        Cell{"copyCMP_None", "CopyCMPCoordToShotRecCoord", R::None, {}, false},
        Cell{"copyCMP_LocalZero", "CopyCMPCoordToShotRecCoord", R::LocalZero, {}, false},
        Cell{"copyCMP_MapDropout", "CopyCMPCoordToShotRecCoord", R::MapDropout, {}, false},
        Cell{"copyCMP_SingleShot", "CopyCMPCoordToShotRecCoord", R::SingleShot, {}, false, {}, {-10, -8, -6, -4}},
        Cell{"scandir_None", "get ensemble/scandir.from coord.", R::None, {}, false},
        Cell{"scandir_Example", "get ensemble/scandir.from coord.", R::Example, {}, false},
        Cell{"scandir_MapDropout", "get ensemble/scandir.from coord.", R::MapDropout, {}, false},
        Cell{"scandir_LocalZero", "get ensemble/scandir.from coord.", R::LocalZero, {}, false}),
    [](const ::testing::TestParamInfo<Cell>& info) { return std::string(info.param.name); });

} // namespace
