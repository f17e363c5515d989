// Map positions through every method of the trace-header window that writes or works along
// positions, and through the table's commands, on a straight line of map coordinates in three
// profiles: one in the old record format (single floats: x 405769 held to 0.03125, y 5255930 to
// 0.5), one in a new format (doubles), and one in a new format that inherited the staircase of
// singles (the positions of an old file saved into a new one). In every cell each trace's
// positions and distance are the hand values to 1 mm, or the loss is asked first (a write into
// singles) or said (work along positions held on a staircase). The line: 223 traces 0.25 m
// apart, from E 405769.51, N 5255930.25, 0.15 m east and 0.20 m north per trace; its hand values
// are the projection onto it and the hand sums along it.
//
// Beside it, distances from degrees: refused where the window wrote the angles, asked where every
// position lies where degrees do, a local line from 0/0 taken as it is.

#include "TabellaTestSupport.h"

#include "base/DataFileOperations.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "platform/TextQuery.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

constexpr int Traces = 223;
constexpr double E0 = 405769.51, N0 = 5255930.25, DE = 0.15, DN = 0.20, Step = 0.25;
double LineE(int i) { return E0 + DE * (i - 1); }
double LineN(int i) { return N0 + DN * (i - 1); }
// The same track in degrees (latitude, longitude), as a GPS log gives it.
double Latitude(int i) { return 47.45 + 1.8e-6 * (i - 1); }
double Longitude(int i) { return 7.75 + 2e-6 * (i - 1); }
// A millimetre of latitude in degrees.
constexpr double MillimetreOfDegree = 0.001 / 111000.0;

// A RAMAC log of decimal degrees with a fix every 5 traces, in the project's ASCII folder.
std::string RamacLog(const TempDir& dir)
{
    std::filesystem::create_directories(dir.file("ASCII"));
    const std::string G = dir.file("ASCII/LINE.COR");
    std::ofstream out(G);
    char line[200];
    for (int i = 1; i <= Traces; i += 5) {
        std::snprintf(line, sizeof line, "%d\t2024-05-10\t10:12:13\t%.8f\tN\t%.8f\tE\t412.5\r\n", i, Latitude(i),
                      Longitude(i));
        out << line;
    }
    return G;
}

enum class Profile {
    Old,       // "old 16 bit integer": positions as single floats
    New,       // "new 16 bit integer": positions as doubles
    Inherited, // "new 16 bit integer" holding the singles of an old file
};

// What is said of the loss, when the values are not the hand values.
enum class Loss {
    None,  // every value right to 1 mm, nothing said
    Asked, // the question before the write into singles (answered OK: written rounded)
    Said,  // the note of positions held on a staircase
    Both,  // positions read from a staircase and written into singles: said and asked
};

struct Cell {
    const char* name;
    std::string method; // a method of the window's list, or "table: " and the table's command
    Profile profile;
    Loss loss;
};

void PrintTo(const Cell& c, std::ostream* os) { *os << c.name; }

// The hand values after each method: receiver x, y and distance of trace i.
struct Expected {
    double x, y, d;
};
Expected handValues(const std::string& method, int i)
{
    const double along = Step * (i - 1);
    if (method == "fileheader") return {LineE(i), LineN(i), E0 + along}; // distance from XStart
    if (method == "fileheader 3D") return {E0 + along, N0, E0 + along};  // the line along x
    if (method == "project on x-coord." || method == "table: project on x") return {along, 0.0, along};
    // The table's distances start at the profile's start (the file header's XStart).
    if (method == "table: update distancies") return {LineE(i), LineN(i), E0 + along};
    // Lateral offset 1 to the left of the direction (0.6, 0.8): (0.8, -0.6) off every trace.
    if (method == "correct for offset in profile direction") return {LineE(i) + 0.8, LineN(i) - 0.6, along};
    if (method == "subtract constant value") return {LineE(i) - 405000.37, LineN(i) - 5255000.21, along};
    // The log's degrees, latitude in x, placed along the traces between the fixes; a log
    // without distances gives every trace distance 0.
    if (method == "RAMAC-GPS") return {Latitude(i), Longitude(i), 0.0};
    return {LineE(i), LineN(i), along};
}

class MapPositionsPrecisionTest : public TabellaTest, public ::testing::WithParamInterface<Cell> {
protected:
    void writeLine(Profile p)
    {
        DataType = 0;
        DistanceDimension = "METER";
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        XStart = E0, XEnd = LineE(Traces), YStart = N0, YEnd = LineN(Traces);
        TraceIncrement = 0.25f;
        const bool singles = p == Profile::Inherited;
        const auto held = [singles](double v) { return singles ? double(static_cast<float>(v)) : v; };
        writeTraces(
            Traces,
            [&](int i, TraceHeader& h) {
                h.Distance = Step * (i - 1);
                h.ReceiverX = h.ShotX = held(LineE(i));
                h.ReceiverY = h.ShotY = held(LineN(i));
                h.EnsembleNo = 1;
            },
            p == Profile::Old ? 0 : 2);
    }

    // A surveyor's file: the line to the centimetre at every 20th trace and the last.
    std::string surveyorFile()
    {
        std::filesystem::create_directories(dir.file("ASCII"));
        const std::string G = dir.file("ASCII/SURVEY.DST");
        std::ofstream out(G);
        char line[200];
        for (int i = 1; i <= Traces; i = i == 221 ? Traces : i + 20) {
            std::snprintf(line, sizeof line, "%d %.2f %.2f %.2f %.2f %.2f\r\n", i, Step * (i - 1), LineE(i), LineN(i),
                          LineE(i), LineN(i));
            out << line;
        }
        return G;
    }

    void runMethod(const std::string& method)
    {
        runWindow(method, [&](TTraceHeaderForm& window) {
            if (method == "subtract constant value") {
                window.CorrectOffsetEdit->setText("405000.37");
                window.CorrectLatOffsetEdit->setText("5255000.21");
            }
            if (method == "correct for offset in profile direction") {
                window.CorrectOffsetEdit->setText("0");
                window.CorrectLatOffsetEdit->setText("1");
                window.CorrectOffsetSmoothTraces->setValue(10);
            }
            if (method == "ASCII-file/interpol.") Dialogs().queueFileChoice({surveyorFile()});
            if (method == "RAMAC-GPS") Dialogs().queueFileChoice({RamacLog(dir)});
        });
    }

    void run(const std::string& method)
    {
        SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
            value = "0";
            return true;
        });
        if (method.rfind("table: ", 0) != 0) return runMethod(method);
        open(2);
        if (method == "table: update distancies") form->UpdateDistancies->click();
        if (method == "table: project on x") form->ProjectOnXCoord->click();
        if (method == "table: load from AsciiFile") {
            Dialogs().queueAnswer(mbYes);
            Dialogs().queueFileChoice({surveyorFile()});
            form->LoadFromAsciiFile->click();
        }
        if (method == "table: save changes") {
            // The surveyor's ends typed to the centimetre and the line between them.
            for (int column : {TableShotXColumn, TableReceiverXColumn}) {
                type(1, column, "405769.51");
                type(Traces, column, "405802.81");
            }
            for (int column : {TableShotYColumn, TableReceiverYColumn}) {
                type(1, column, "5255930.25");
                type(Traces, column, "5255974.65");
            }
            form->InterpolateAll->setChecked(true);
            form->Interpolate->click();
            select(1, TableReceiverXColumn);
            select(Traces, TableReceiverXColumn);
            form->SaveButtonClick();
        }
        form.reset();
    }
};

TEST_P(MapPositionsPrecisionTest, PositionsAndDistancesKeptToAMillimetreOrTheLossAskedOrSaid)
{
    const Cell& c = GetParam();
    writeLine(c.profile);
    run(c.method);

    const std::vector<RecordedMessage>& said = Dialogs().messages();
    const auto count = [&](const std::string& start, const std::string& part, bool question) {
        return std::count_if(said.begin(), said.end(), [&](const RecordedMessage& m) {
            return m.text.rfind(data + start, 0) == 0 && m.text.find(part) != std::string::npos &&
                   (m.text.find(" would round ") != std::string::npos) == question;
        });
    };
    // The question names the file, its format, the command and what is lost.
    const auto asked = count(": its record format \"old 16 bit integer\" holds the trace positions as single floats - ",
                             " would round ", true);
    // The note names the file and the grain of its positions.
    const auto noted = count(": its ", "climb in steps", false) + count(": its ", "moved off their line", false);
    const bool ask = c.loss == Loss::Asked || c.loss == Loss::Both, say = c.loss == Loss::Said || c.loss == Loss::Both;
    EXPECT_EQ(asked, ask ? 1 : 0) << testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(noted, say ? 1 : 0) << testing::PrintToString(Dialogs().texts());

    // Every value right to a millimetre, unless the loss was asked or said.
    ParameterFilePath = DataFilePairRule(data);
    ReadParameterFile(1, 1, 0);
    int wrong = 0;
    for (int i = 1; i <= Traces; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        const Expected e = handValues(c.method, i);
        const double near = c.method == "RAMAC-GPS" ? MillimetreOfDegree : 1e-3;
        const bool right = std::fabs(h.ReceiverX - e.x) <= near && std::fabs(h.ReceiverY - e.y) <= near &&
                           std::fabs(h.Distance - e.d) <= 1e-3;
        if (!right && c.loss == Loss::None && wrong++ < 3)
            ADD_FAILURE() << "trace " << i << ": x " << h.ReceiverX << " y " << h.ReceiverY << " d " << h.Distance
                          << ", by hand " << e.x << " " << e.y << " " << e.d;
        if (!right) ++wrong;
    }
    // Where the loss is asked or said, it is real: the values are not all right.
    if (c.loss != Loss::None) {
        EXPECT_GT(wrong, 0) << "nothing lost, yet asked or said";
    }
}

// Cancel at the question leaves the old file byte for byte as it was, for a window method and for
// the table's save; the probe that found the loss changed nothing either.
TEST_F(MapPositionsPrecisionTest, CancelAtTheQuestionLeavesTheOldFileAsItWas)
{
    for (const std::string method : {"fileheader", "table: save changes"}) {
        SCOPED_TRACE(method);
        writeLine(Profile::Old);
        const auto before = FileBytes(data);
        const auto header = FileBytes(DataFilePairRule(data));
        if (method == "fileheader") Dialogs().queueAnswer(mbOK); // "you want to actualize ..."
        Dialogs().queueAnswer(mbCancel);
        run(method);
        EXPECT_EQ(FileBytes(data), before);
        EXPECT_EQ(FileBytes(DataFilePairRule(data)), header);
        EXPECT_FALSE(std::filesystem::exists(WorkFilePath)) << WorkFilePath;
    }
}

using P = Profile;
using L = Loss;

INSTANTIATE_TEST_SUITE_P(
    EveryMethodOnMapPositions, MapPositionsPrecisionTest,
    ::testing::Values(
        // The file header's line, computed in double precision: exact in a new format (also over a
        // staircase, which it replaces), asked before the singles of the old one.
        Cell{"fileheader_old", "fileheader", P::Old, L::Asked},
        Cell{"fileheader_new", "fileheader", P::New, L::None},
        Cell{"fileheader_inherited", "fileheader", P::Inherited, L::None},
        Cell{"fileheader3D_old", "fileheader 3D", P::Old, L::Asked},
        Cell{"fileheader3D_new", "fileheader 3D", P::New, L::None},
        Cell{"fileheader3D_inherited", "fileheader 3D", P::Inherited, L::None},
        // A surveyor's file, to the centimetre.
        Cell{"asciiInterpol_old", "ASCII-file/interpol.", P::Old, L::Asked},
        Cell{"asciiInterpol_new", "ASCII-file/interpol.", P::New, L::None},
        Cell{"asciiInterpol_inherited", "ASCII-file/interpol.", P::Inherited, L::None},
        // A GPS log's degrees: singles hold a latitude of 47 degrees to 0.4 m.
        Cell{"ramacGps_old", "RAMAC-GPS", P::Old, L::Asked},
        Cell{"ramacGps_new", "RAMAC-GPS", P::New, L::None},
        Cell{"ramacGps_inherited", "RAMAC-GPS", P::Inherited, L::None},
        // Work along the positions as held: right at full precision, said over a staircase in
        // either format.
        Cell{"distancies_old", "calculate distancies", P::Old, L::Said},
        Cell{"distancies_new", "calculate distancies", P::New, L::None},
        Cell{"distancies_inherited", "calculate distancies", P::Inherited, L::Said},
        Cell{"projectOnX_old", "project on x-coord.", P::Old, L::Said},
        Cell{"projectOnX_new", "project on x-coord.", P::New, L::None},
        Cell{"projectOnX_inherited", "project on x-coord.", P::Inherited, L::Said},
        Cell{"subtract_old", "subtract constant value", P::Old, L::Said},
        Cell{"subtract_new", "subtract constant value", P::New, L::None},
        Cell{"subtract_inherited", "subtract constant value", P::Inherited, L::Said},
        // The direction from the staircase, and the moved positions back into singles: both.
        Cell{"offset_old", "correct for offset in profile direction", P::Old, L::Both},
        Cell{"offset_new", "correct for offset in profile direction", P::New, L::None},
        Cell{"offset_inherited", "correct for offset in profile direction", P::Inherited, L::Said},
        // The table's commands.
        Cell{"tableDistancies_old", "table: update distancies", P::Old, L::Both},
        Cell{"tableDistancies_new", "table: update distancies", P::New, L::None},
        Cell{"tableDistancies_inherited", "table: update distancies", P::Inherited, L::Said},
        Cell{"tableProjectOnX_old", "table: project on x", P::Old, L::Said},
        Cell{"tableProjectOnX_new", "table: project on x", P::New, L::None},
        Cell{"tableProjectOnX_inherited", "table: project on x", P::Inherited, L::Said},
        Cell{"tableLoadAscii_old", "table: load from AsciiFile", P::Old, L::Asked},
        Cell{"tableLoadAscii_new", "table: load from AsciiFile", P::New, L::None},
        Cell{"tableLoadAscii_inherited", "table: load from AsciiFile", P::Inherited, L::None},
        Cell{"tableSave_old", "table: save changes", P::Old, L::Asked},
        Cell{"tableSave_new", "table: save changes", P::New, L::None},
        Cell{"tableSave_inherited", "table: save changes", P::Inherited, L::None}),
    [](const ::testing::TestParamInfo<Cell>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Distances along positions that are degrees. Each chain runs window methods in turn on a line
// of 223 traces 0.25 m apart (new format); the last is "calculate distancies".
struct DegreesChain {
    const char* name;
    std::vector<std::string> steps;
    enum Positions { Map, Degrees, Local } positions;
    // The refusal names the method that wrote the angles; "" when none.
    std::string refusedAfter;
    bool asked;
    bool cancel = false;
};

void PrintTo(const DegreesChain& c, std::ostream* os) { *os << c.name; }

class DegreesDistancesTest : public TabellaTest, public ::testing::WithParamInterface<DegreesChain> {
protected:
    void writeLine(DegreesChain::Positions p)
    {
        DataType = 0;
        DistanceDimension = "METER";
        XStart = 0, XEnd = 55.5, YStart = YEnd = 0;
        TraceIncrement = 0.25f;
        writeTraces(
            Traces,
            [&](int i, TraceHeader& h) {
                h.Distance = Step * (i - 1);
                if (p == DegreesChain::Map) h.ReceiverX = LineE(i), h.ReceiverY = LineN(i);
                if (p == DegreesChain::Degrees) h.ReceiverX = Latitude(i), h.ReceiverY = Longitude(i);
                if (p == DegreesChain::Local) h.ReceiverX = Step * (i - 1);
                h.ShotX = h.ReceiverX, h.ShotY = h.ReceiverY;
                h.EnsembleNo = 1;
            },
            2);
    }

    void step(const std::string& method)
    {
        runWindow(method, [&](TTraceHeaderForm& window) {
            if (method == "RAMAC-GPS") Dialogs().queueFileChoice({RamacLog(dir)});
            if (method == "UTM-DEGREE-conversion") window.UTMComboBox->setEditText("utm32n");
        });
    }
};

TEST_P(DegreesDistancesTest, DistancesAreNeverSummedAlongDegreesUnasked)
{
    const DegreesChain& c = GetParam();
    writeLine(c.positions);
    for (std::size_t k = 0; k + 1 < c.steps.size(); ++k) step(c.steps[k]);
    const std::size_t before = Dialogs().messages().size();
    const auto bytes = FileBytes(data);
    if (c.cancel) {
        Dialogs().queueAnswer(mbOK); // "you want to actualize ..."
        Dialogs().queueAnswer(mbCancel);
    }
    step(c.steps.back());

    std::vector<std::string> said;
    for (std::size_t k = before; k < Dialogs().messages().size(); ++k) said.push_back(Dialogs().messages()[k].text);
    const auto saying = [&](const std::string& text) {
        return std::count_if(said.begin(), said.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
    };
    const std::string refusal = data + ": its trace positions are angles, written by \"" + c.refusedAfter + "\"";
    const std::string question = data + ": every trace position lies within 90 and 180 of 0 (";
    EXPECT_EQ(saying(refusal), c.refusedAfter.empty() ? 0 : 1) << testing::PrintToString(said);
    EXPECT_EQ(saying(question), c.asked ? 1 : 0) << testing::PrintToString(said);
    if (!c.refusedAfter.empty() || c.cancel) {
        EXPECT_EQ(FileBytes(data), bytes) << "the file changed";
        return;
    }
    // Distances: the hand sum along the positions held.
    ParameterFilePath = DataFilePairRule(data);
    ReadParameterFile(1, 1, 0);
    double sum = 0;
    TraceHeader previous = ReadTestTrace(data, 1);
    for (int i = 2; i <= Traces; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        sum += std::hypot(h.ReceiverX - previous.ReceiverX, h.ReceiverY - previous.ReceiverY);
        ASSERT_NEAR(h.Distance, sum, 1e-6) << "trace " << i;
        previous = h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowChains, DegreesDistancesTest,
    ::testing::Values(
        // The window wrote the angles: refused, naming the method, the file as it was.
        DegreesChain{"gpsDistancies", {"RAMAC-GPS", "calculate distancies"}, DegreesChain::Map, "RAMAC-GPS", false},
        DegreesChain{"utmDegreeDistancies", {"UTM-DEGREE-conversion", "calculate distancies"}, DegreesChain::Map,
                     "UTM-DEGREE-conversion", false},
        // Converted into metres since: summed.
        DegreesChain{"gpsUtmDistancies", {"RAMAC-GPS", "UTM-conversion", "calculate distancies"}, DegreesChain::Map, "",
                     false},
        // Positions where degrees lie, not written by the window: asked first.
        DegreesChain{"recordedDegreesDistancies", {"calculate distancies"}, DegreesChain::Degrees, "", true},
        DegreesChain{"recordedDegreesDistanciesCancel", {"calculate distancies"}, DegreesChain::Degrees, "", true, true},
        // A local line from 0/0: summed, unasked.
        DegreesChain{"localDistancies", {"calculate distancies"}, DegreesChain::Local, "", false}),
    [](const ::testing::TestParamInfo<DegreesChain>& info) { return std::string(info.param.name); });

} // namespace
