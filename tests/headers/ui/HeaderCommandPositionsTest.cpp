// Every header command that writes the file header's line (start, end, trace increment) or the
// trace headers' distances and positions, run from its window on four recordings: traces that
// carry no position (a radar line whose distances are only in the trace headers), local
// receiver positions in metres (a shot whose receivers lie along x while its data type reads
// y), positions in feet, and a line kept only in the file header. Each command writes the
// recording's values, or refuses naming the file and leaves both files as they were, or says
// what it changed. The expected values are worked out by hand from the positions below.

#include "TabellaTestSupport.h"

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "platform/TextQuery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

namespace {

enum class Recording { NoPositions, LocalMetres, Feet, OnlyFileHeader };

enum class Command {
    UpdateFromTraceheader, // the file-header window's "update from traceheader"
    UpdateFileheader,      // the table's "update fileheader"
    CloseAfterShotEdit,    // the table closed after the shot of row 1 was changed and saved
    TableUpdateDistancies, // the table's "update distancies"
    TableProjectOnX,       // the table's "project on x"
    CalculateDistancies,   // the trace-header window's "calculate distancies"
    ProjectOnXCoord,       // the trace-header window's "project on x-coord."
    UTMConversion,         // the trace-header window's "UTM-conversion"
    NationalConversion,    // the trace-header window's "national conversion" (the Dutch grid)
    ReceiverToDistance,    // the trace-header window's "exchange rec. -> distance"
};

// The file header's line as stored.
struct Line {
    double start, end;
    float increment;
};

struct Case {
    const char* name;
    Command command;
    Recording recording;
    // A text that one message holds, after the file name when it starts with ": " or names a
    // refusal; "" when the command says nothing beyond its own question.
    std::string said;
    // The data file and the header file byte for byte as they were.
    bool keepsData, keepsHeader;
    // What the trace headers hold afterwards (unchecked when empty).
    std::vector<double> distances, receiversX;
    // The stored line along the coordinate the data type reads (unchecked when absent).
    std::optional<Line> line;
};

class HeaderCommandPositionsTest : public TabellaTest, public ::testing::WithParamInterface<Case> {
protected:
    // Four traces of each recording; the file header says what an import of it says.
    void writeRecording(Recording r)
    {
        ProfileStartPosition = 0;
        ShotPosition = ShotOffset = 0;
        XStart = XEnd = YStart = YEnd = 0;
        switch (r) {
        case Recording::NoPositions: // the radar line: distances 0 to 0.15 m, no coordinates
            DataType = 2, XEnd = 0.15, TraceIncrement = 0.05f;
            writeTraces(4, [](int i, TraceHeader& h) { h.Distance = 0.05 * (i - 1); });
            break;
        case Recording::LocalMetres: // a VSP shot whose receivers lie along x, 120 to 135 m
            DataType = 6, YStart = 120, YEnd = 135, TraceIncrement = 5, ShotPosition = -20;
            writeTraces(4, [](int i, TraceHeader& h) {
                h.ReceiverX = h.Distance = 115 + 5 * i;
                h.ShotX = -20;
            });
            break;
        case Recording::Feet: // a single shot at 0, receivers 100 to 400 ft
            DataType = 1, DistanceDimension = "FOOT", XStart = 100, XEnd = 400, TraceIncrement = 100;
            writeTraces(4, [](int i, TraceHeader& h) { h.ReceiverX = h.Distance = 100 * i; });
            break;
        case Recording::OnlyFileHeader: // a single shot at -20, receivers 120 to 135 m by the header only
            DataType = 1, XStart = 120, XEnd = 135, TraceIncrement = 5, ShotPosition = -20;
            writeTraces(4, [](int, TraceHeader&) {});
            break;
        }
        header = DataFilePairRule(data);
        SecondParameterFilePath = ParameterFilePath = header;
        // Start distances asked for are 0.
        SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
            value = "0";
            return true;
        });
    }

    void run(Command c, Recording r)
    {
        const bool borehole = r == Recording::LocalMetres;
        switch (c) {
        case Command::UpdateFromTraceheader: {
            TFileHeader window;
            window.UpdateFileHeaderFromTraceheaderClick();
            break;
        }
        case Command::UpdateFileheader:
            open(0);
            form->ActualizeFileHeader->click();
            break;
        case Command::CloseAfterShotEdit:
            open(0);
            type(1, borehole ? TableShotYColumn : TableShotXColumn, "7");
            Dialogs().queueAnswer(mbOK); // save the change
            form->CloseButton->click();
            break;
        case Command::TableUpdateDistancies:
            open(2);
            form->UpdateDistancies->click();
            break;
        case Command::TableProjectOnX:
            open(2);
            form->ProjectOnXCoord->click();
            break;
        case Command::CalculateDistancies:
        case Command::ProjectOnXCoord:
        case Command::UTMConversion:
        case Command::NationalConversion:
        case Command::ReceiverToDistance: {
            TraceHeaderFormFile = data;
            TTraceHeaderForm window;
            window.FormShow();
            window.TypeEdit->setEditText(c == Command::CalculateDistancies  ? "calculate distancies"
                                         : c == Command::ProjectOnXCoord    ? "project on x-coord."
                                         : c == Command::UTMConversion      ? "UTM-conversion"
                                         : c == Command::NationalConversion ? "national conversion"
                                                                            : "exchange rec. -> distance");
            window.ActualizeButtonClick();
            break;
        }
        }
    }

    // The field's value of traces 1 to 4, read by a function: the packed trace header's fields
    // are not aligned, so no reference to one is made.
    template <typename Field> std::vector<double> traceField(Field field) const
    {
        std::vector<double> v;
        for (int i = 1; i <= 4; ++i) v.push_back(field(ReadTestTrace(data, i)));
        return v;
    }

    std::string header;
};

TEST_P(HeaderCommandPositionsTest, WritesTheRecordingsValuesOrRefusesOrSaysWhatItChanged)
{
    const Case& c = GetParam();
    writeRecording(c.recording);
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    const std::string unit = DistanceDimension;

    run(c.command, c.recording);

    const std::vector<std::string> said = messages();
    const auto saying = [&](const std::string& text) {
        return std::any_of(said.begin(), said.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
    };
    if (!c.said.empty()) {
        const std::string text = c.said.rfind(": ", 0) == 0 ? data + c.said : c.said;
        EXPECT_TRUE(saying(text)) << "expected \"" << text << "\" among:\n" << testing::PrintToString(said);
    }
    // No refusal where none is expected, and no word of an update that was refused.
    const bool refusal = c.said.find("refused") != std::string::npos || c.said.find("no trace carries") != std::string::npos ||
                         c.said.find("no longitudes") != std::string::npos || c.said.find("the receiver ") == 0;
    if (!refusal) {
        EXPECT_FALSE(saying("refused") || saying("no trace carries a position")) << testing::PrintToString(said);
    }
    if (c.keepsHeader) { EXPECT_FALSE(saying("filheader actualized")) << testing::PrintToString(said); }
    // No text of the conversion routines reaches the user as it stands.
    EXPECT_FALSE(saying("lat < -80") || saying("(lon < -180)")) << testing::PrintToString(said);

    if (c.keepsData) { EXPECT_EQ(FileBytes(data), dataBefore); }
    if (c.keepsHeader) { EXPECT_EQ(FileBytes(header), headerBefore); }
    if (!c.distances.empty()) { EXPECT_EQ(traceField([](const TraceHeader& t) { return double{t.Distance}; }), c.distances); }
    if (!c.receiversX.empty()) { EXPECT_EQ(traceField([](const TraceHeader& t) { return double{t.ReceiverX}; }), c.receiversX); }
    if (c.line) {
        readStoredHeader();
        const bool borehole = DataType == 5 || DataType == 6;
        EXPECT_DOUBLE_EQ(borehole ? YStart : XStart, c.line->start);
        EXPECT_DOUBLE_EQ(borehole ? YEnd : XEnd, c.line->end);
        EXPECT_FLOAT_EQ(TraceIncrement, c.line->increment);
        EXPECT_EQ(DistanceDimension, unit); // the unit is the recording's
    }
}

using R = Recording;
using C = Command;
const std::vector<double> RadarDistances{0, 0.05, 0.1, 0.15000000000000002};
const Line FeetLine{100, 400, 100};
const Line LocalLine{120, 135, 5};

const std::string NoReceiverX = "the receiver x of all 4 traces is 0, the coordinate this data type (data type ";
const std::string NoReceiverY =
    "the receiver y of all 4 traces is 0, the coordinate this data type (data type 6) reads, so the trace increment "
    "would be 0 - choose the data type whose coordinate holds the positions - the header file is left as it was";

INSTANTIATE_TEST_SUITE_P(
    HeaderCommands, HeaderCommandPositionsTest,
    ::testing::Values(
        // The file header's line from the trace headers: refused where the coordinate the data
        // type reads holds nothing, written (in the recording's unit) where it holds the spread.
        Case{"UpdateFromTraceheader_NoPositions", C::UpdateFromTraceheader, R::NoPositions,
             "update from traceheader refused - ", true, true, {}, {}, {}},
        Case{"UpdateFromTraceheader_LocalMetres", C::UpdateFromTraceheader, R::LocalMetres, NoReceiverY, true, true,
             {}, {}, LocalLine},
        Case{"UpdateFromTraceheader_Feet", C::UpdateFromTraceheader, R::Feet, "", true, false, {}, {}, FeetLine},
        Case{"UpdateFromTraceheader_OnlyFileHeader", C::UpdateFromTraceheader, R::OnlyFileHeader, NoReceiverX, true,
             true, {}, {}, LocalLine},
        Case{"UpdateFileheader_NoPositions", C::UpdateFileheader, R::NoPositions, "update fileheader refused - ", true,
             true, {}, {}, {}},
        Case{"UpdateFileheader_LocalMetres", C::UpdateFileheader, R::LocalMetres, NoReceiverY, true, true, {}, {},
             LocalLine},
        Case{"UpdateFileheader_Feet", C::UpdateFileheader, R::Feet, "", true, false, {}, {}, FeetLine},
        Case{"UpdateFileheader_OnlyFileHeader", C::UpdateFileheader, R::OnlyFileHeader, NoReceiverX, true, true, {},
             {}, LocalLine},
        // The table's own update at its close.
        Case{"CloseAfterShotEdit_NoPositions", C::CloseAfterShotEdit, R::NoPositions, "", false, true,
             RadarDistances, {0, 0, 0, 0}, {}},
        Case{"CloseAfterShotEdit_LocalMetres", C::CloseAfterShotEdit, R::LocalMetres,
             "update fileheader refused - ", false, true, {120, 125, 130, 135}, {120, 125, 130, 135}, LocalLine},
        Case{"CloseAfterShotEdit_Feet", C::CloseAfterShotEdit, R::Feet,
             "shotposition in fileheader and traceheader not equal - filheader actualized from traceheader", false,
             false, {100, 200, 300, 400}, {100, 200, 300, 400}, FeetLine},
        Case{"CloseAfterShotEdit_OnlyFileHeader", C::CloseAfterShotEdit, R::OnlyFileHeader,
             "receiver positions all zero - traceheaders updated from fileheader", false, false, {120, 125, 130, 135},
             {120, 125, 130, 135}, LocalLine},
        // Distances along the receivers, from the start of the profile (the header's start): measured
        // where the receivers carry positions, refused (the recording's distances kept) where none
        // does. "project on x" starts where the user says (0).
        Case{"TableUpdateDistancies_NoPositions", C::TableUpdateDistancies, R::NoPositions,
             ": no trace carries a position - distances not calculated, the trace headers are left as they were",
             true, true, RadarDistances, {}, {}},
        Case{"TableUpdateDistancies_LocalMetres", C::TableUpdateDistancies, R::LocalMetres, "", false, true,
             {120, 125, 130, 135}, {120, 125, 130, 135}, {}},
        Case{"TableUpdateDistancies_Feet", C::TableUpdateDistancies, R::Feet, "", false, true, {100, 200, 300, 400},
             {100, 200, 300, 400}, {}},
        Case{"TableUpdateDistancies_OnlyFileHeader", C::TableUpdateDistancies, R::OnlyFileHeader,
             ": no trace carries a position - distances not calculated", true, true, {0, 0, 0, 0}, {}, {}},
        Case{"TableProjectOnX_NoPositions", C::TableProjectOnX, R::NoPositions,
             ": no trace carries a position - not projected on x", true, true, RadarDistances, {}, {}},
        Case{"TableProjectOnX_LocalMetres", C::TableProjectOnX, R::LocalMetres, "", false, true, {0, 5, 10, 15},
             {0, 5, 10, 15}, {}},
        Case{"TableProjectOnX_Feet", C::TableProjectOnX, R::Feet, "", false, true, {0, 100, 200, 300},
             {0, 100, 200, 300}, {}},
        Case{"TableProjectOnX_OnlyFileHeader", C::TableProjectOnX, R::OnlyFileHeader,
             ": no trace carries a position - not projected on x", true, true, {}, {}, {}},
        Case{"CalculateDistancies_NoPositions", C::CalculateDistancies, R::NoPositions,
             ": no trace carries a position - distances not calculated", true, true, RadarDistances, {}, {}},
        Case{"CalculateDistancies_LocalMetres", C::CalculateDistancies, R::LocalMetres, "", false, true,
             {120, 125, 130, 135}, {120, 125, 130, 135}, {}},
        Case{"CalculateDistancies_Feet", C::CalculateDistancies, R::Feet, "", false, true, {100, 200, 300, 400}, {},
             {}},
        Case{"CalculateDistancies_OnlyFileHeader", C::CalculateDistancies, R::OnlyFileHeader,
             ": no trace carries a position - distances not calculated", true, true, {}, {}, {}},
        Case{"ProjectOnXCoord_NoPositions", C::ProjectOnXCoord, R::NoPositions,
             ": no trace carries a position - not projected on x", true, true, {}, {}, {}},
        Case{"ProjectOnXCoord_LocalMetres", C::ProjectOnXCoord, R::LocalMetres, "", false, true, {0, 5, 10, 15},
             {0, 5, 10, 15}, {}},
        Case{"ProjectOnXCoord_Feet", C::ProjectOnXCoord, R::Feet, "", false, true, {0, 100, 200, 300},
             {0, 100, 200, 300}, {}},
        Case{"ProjectOnXCoord_OnlyFileHeader", C::ProjectOnXCoord, R::OnlyFileHeader,
             ": no trace carries a position - not projected on x", true, true, {}, {}, {}},
        // Geographic conversion: refused, naming the file, where the positions are none or no
        // degrees.
        Case{"UTMConversion_NoPositions", C::UTMConversion, R::NoPositions,
             ": no trace carries a position - no UTM conversion, the trace headers are left as they were", true, true,
             {}, {}, {}},
        Case{"UTMConversion_LocalMetres", C::UTMConversion, R::LocalMetres,
             ": the positions 120-135 are no longitudes or latitudes - no UTM conversion", true, true, {}, {}, {}},
        Case{"UTMConversion_Feet", C::UTMConversion, R::Feet,
             ": the positions 100-400 are no longitudes or latitudes - no UTM conversion", true, true, {}, {}, {}},
        Case{"UTMConversion_OnlyFileHeader", C::UTMConversion, R::OnlyFileHeader,
             ": no trace carries a position - no UTM conversion", true, true, {}, {}, {}},
        Case{"NationalConversion_NoPositions", C::NationalConversion, R::NoPositions,
             ": no trace carries a position - no \"RD-conversion (netherlands)\"", true, true, {}, {}, {}},
        Case{"NationalConversion_LocalMetres", C::NationalConversion, R::LocalMetres,
             ": the positions 120-135 are no longitudes or latitudes - no \"RD-conversion (netherlands)\"", true,
             true, {}, {}, {}},
        Case{"NationalConversion_Feet", C::NationalConversion, R::Feet,
             ": the positions 100-400 are no longitudes or latitudes", true, true, {}, {}, {}},
        Case{"NationalConversion_OnlyFileHeader", C::NationalConversion, R::OnlyFileHeader,
             ": no trace carries a position - no \"RD-conversion (netherlands)\"", true, true, {}, {}, {}},
        // The distance taken from the receiver x (and the receiver moved to the shot).
        Case{"ReceiverToDistance_NoPositions", C::ReceiverToDistance, R::NoPositions,
             ": no trace carries a position - distances not taken from the receivers", true, true, RadarDistances, {},
             {}},
        Case{"ReceiverToDistance_LocalMetres", C::ReceiverToDistance, R::LocalMetres, "", false, true,
             {120, 125, 130, 135}, {-20, -20, -20, -20}, {}},
        Case{"ReceiverToDistance_Feet", C::ReceiverToDistance, R::Feet, "", false, true, {100, 200, 300, 400},
             {0, 0, 0, 0}, {}},
        Case{"ReceiverToDistance_OnlyFileHeader", C::ReceiverToDistance, R::OnlyFileHeader,
             ": no trace carries a position - distances not taken from the receivers", true, true, {}, {}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Local receivers 0 to 88 m read as latitudes: the trace-header window says first that the
// header names metres and that the conversion reads the positions as degrees, asks, then
// converts (the user said yes) and says in words of the file that the last receiver went to
// the polar grid; the text of the conversion routines does not reach the user.
TEST_F(TabellaTest, UTMConversionOfLocalPositionsSaysWhatItDidNamingTheFile)
{
    DataType = 6;
    writeTraces(4, [](int i, TraceHeader& h) {
        h.ReceiverX = i < 4 ? 30.0 * (i - 1) : 88.0;
        h.ShotX = -20;
    });
    TraceHeaderFormFile = data;
    TTraceHeaderForm window;
    window.FormShow();
    window.TypeEdit->setEditText("UTM-conversion");
    window.ActualizeButtonClick();
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "the header of " + data +
                                  " names its distances in METER: \"UTM-conversion\" reads the trace positions as "
                                  "degrees (latitude in x, longitude in y) and replaces every shot, receiver and CMP "
                                  "position and every distance (then 0)",
                              "you want to perform a UTM-conversion",
                              data + ": the latitudes beyond 84 or below -80 degrees (trace 4 on) are converted to the "
                                     "polar stereographic grid (UPS), not to a UTM zone"}));
    // cs2cs +proj=ups (EPSG:32661) of latitude 88, longitude 0: N 1777930.731 (x holds the
    // latitude, so the northing).
    EXPECT_NEAR(ReadTestTrace(data, 4).ReceiverX, 1777930.731, 0.01);
}

} // namespace
