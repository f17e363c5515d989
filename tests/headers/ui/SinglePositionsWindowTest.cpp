// The trace-header window's methods that write positions, and the table's "interpolate all",
// on a radar line of 223 traces 0.25 m apart kept in the new record format (double positions)
// and in the old one (single floats, which hold a northing near 5,097,000 m to 0.5 m): the
// positions typed in degrees at the first and last trace, interpolated by the table, converted
// to UTM and measured ("calculate distancies"), and a surveyor's UTM file to the centimetre
// through "ASCII-file/interpol." and measured. In the new format every position and distance is
// right at full precision and nothing is said; in the old one the rounding is asked before it is
// written, and the distances summed along rounded positions are said, naming the file and the
// formats that keep positions. The UTM ends are cs2cs's (+proj=utm +zone=32
// +datum=WGS84); between them the line is straight (its bend over 56 m is below a micrometre),
// and the distances are the hand sum along it.

#include "TabellaTestSupport.h"

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "state/HeaderFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

constexpr int Traces = 223;

enum class Chain {
    TableDegreesUtmDistances, // "tabella": ends typed in degrees, "interpolate all", save;
                              // "UTM-conversion"; "calculate distancies"
    SurveyorFileDistances,    // "ASCII-file/interpol." of a UTM file; "calculate distancies"
    TableUtmUpdateDistancies, // "tabella": the surveyor's ends typed, "interpolate all", the
                              // table's "update distancies" (which saves the table first)
};

struct Row {
    const char* name;
    Chain chain;
    int format;
    // The rounding said after these steps (by the text each says); none in the new format.
    std::vector<std::string> said;
    // The positions (and the distances) checked against the straight line and the hand sum.
    bool positionsRight, distancesRight;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// cs2cs: 46 N 11.5 E and 46.000353 N 11.5005075 E.
constexpr double E1 = 693578.7190, N1 = 5097086.3841, E223 = 693616.7826, N223 = 5097126.8378;
// The surveyor's line: from E 693578.72, N 5097086.38, 0.15 m east and 0.20 m north per trace
// (0.25 m), given every 20 traces and at the last.
double SurveyE(int i) { return 693578.72 + 0.15 * (i - 1); }
double SurveyN(int i) { return 5097086.38 + 0.20 * (i - 1); }

// What is written into singles is asked first, naming the command; work along positions held as
// singles is said once it ran.
const std::string TableSaid = " - the table's \"save changes\" would round ";
const std::string UtmSaid = " - \"UTM-conversion\" would round ";
const std::string DistancesSaid =
    ": the distances are summed along the positions as held and climb in steps; the formats \"new 16 bit integer\" "
    "and \"new 32 bit floating point\" keep positions at full precision";
const std::string GeometrySaid = " - \"ASCII-file/interpol.\" would round ";
const std::string UpdateDistanciesSaid = " - \"update distancies\" would round ";

class SinglePositionsWindowTest : public TabellaTest, public ::testing::WithParamInterface<Row> {
protected:
    void writeLine(int format)
    {
        DataType = 0;
        DistanceDimension = "METER";
        XStart = 0, XEnd = 55.5, YStart = YEnd = 0;
        TraceIncrement = 0.25f;
        writeTraces(Traces, [](int i, TraceHeader& h) { h.Distance = 0.25 * (i - 1); }, format);
    }

    // The table opened from the window, the shot and receiver of the first and last trace typed
    // (x, y), and "interpolate all" between them.
    void tableInterpolated(const std::string& x1, const std::string& y1, const std::string& xn, const std::string& yn)
    {
        open(2);
        for (int column : {TableShotXColumn, TableReceiverXColumn}) {
            type(1, column, x1);
            type(Traces, column, xn);
        }
        for (int column : {TableShotYColumn, TableReceiverYColumn}) {
            type(1, column, y1);
            type(Traces, column, yn);
        }
        form->InterpolateAll->setChecked(true);
        form->Interpolate->click();
        select(1, TableReceiverXColumn);
        select(Traces, TableReceiverXColumn);
    }

    void surveyorFile()
    {
        const std::string G = dir.file("ASCII/SURVEY.DST");
        std::filesystem::create_directories(dir.file("ASCII"));
        std::ofstream out(G);
        char line[200];
        for (int i = 1; i <= Traces; i = i == 221 ? Traces : i + 20) {
            std::snprintf(line, sizeof line, "%d 0 %.2f %.2f %.2f %.2f\r\n", i, SurveyE(i), SurveyN(i), SurveyE(i),
                          SurveyN(i));
            out << line;
        }
        out.close();
        Dialogs().queueFileChoice({G});
        runWindow("ASCII-file/interpol.");
    }

    std::vector<TraceHeader> traces() const
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        std::vector<TraceHeader> all;
        for (int i = 1; i <= Traces; ++i) all.push_back(ReadTestTrace(data, i));
        return all;
    }
};

TEST_P(SinglePositionsWindowTest, PositionsAndDistancesAreRightAtFullPrecisionOrTheRoundingIsSaid)
{
    const Row& r = GetParam();
    writeLine(r.format);
    double e1 = E1, n1 = N1, eEnd = E223, nEnd = N223;
    if (r.chain == Chain::TableDegreesUtmDistances) {
        tableInterpolated("46", "11.5", "46.000353", "11.5005075");
        form->SaveButtonClick();
        form.reset();
        runWindow("UTM-conversion");
        runWindow("calculate distancies");
    } else {
        e1 = SurveyE(1), n1 = SurveyN(1), eEnd = SurveyE(Traces), nEnd = SurveyN(Traces);
        if (r.chain == Chain::SurveyorFileDistances) {
            surveyorFile();
            runWindow("calculate distancies");
        } else {
            tableInterpolated("693578.72", "5097086.38", "693612.02", "5097130.78");
            form->UpdateDistancies->click();
            form.reset();
        }
    }

    const std::vector<std::string> said = messages();
    const auto saying = [&](const std::string& text) {
        return std::count_if(said.begin(), said.end(), [&](const std::string& m) {
            return m.find(data + ": its record format \"old 16 bit integer\" holds the trace positions as single "
                                 "floats") == 0 &&
                   m.find(text) != std::string::npos;
        });
    };
    for (const std::string& text : r.said) {
        EXPECT_EQ(saying(text), 1) << text << "\n" << testing::PrintToString(said);
    }
    if (r.said.empty()) {
        for (const std::string& m : said) EXPECT_EQ(m.find("single floats"), std::string::npos) << m;
    }
    // Full precision: the straight line between the ends and the hand sum along it.
    const std::vector<TraceHeader> t = traces();
    const double length = std::hypot(eEnd - e1, nEnd - n1);
    for (int i = 1; i <= Traces; ++i) {
        const double f = (i - 1) / double(Traces - 1);
        const TraceHeader& h = t[static_cast<std::size_t>(i - 1)];
        // Latitude in x: UTM northing in x, easting in y.
        const double x = r.chain == Chain::TableDegreesUtmDistances ? h.ReceiverY : h.ReceiverX;
        const double y = r.chain == Chain::TableDegreesUtmDistances ? h.ReceiverX : h.ReceiverY;
        if (r.positionsRight) {
            EXPECT_NEAR(x, e1 + f * (eEnd - e1), 1e-3) << "easting of trace " << i;
            EXPECT_NEAR(y, n1 + f * (nEnd - n1), 1e-3) << "northing of trace " << i;
        }
        if (r.distancesRight) {
            EXPECT_NEAR(double{h.Distance}, f * length, 1e-3) << "distance of trace " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowMethods, SinglePositionsWindowTest,
    ::testing::Values(
        Row{"tableDegreesUtmDistances_new", Chain::TableDegreesUtmDistances, 3, {}, true, true},
        Row{"tableDegreesUtmDistances_old", Chain::TableDegreesUtmDistances, 0, {TableSaid, UtmSaid, DistancesSaid},
            false, false},
        Row{"surveyorFileDistances_new", Chain::SurveyorFileDistances, 3, {}, true, true},
        Row{"surveyorFileDistances_old", Chain::SurveyorFileDistances, 0, {GeometrySaid, DistancesSaid}, false, false},
        // The table sums the distances along its own receivers, before the record narrows them.
        Row{"tableUtmUpdateDistancies_new", Chain::TableUtmUpdateDistancies, 3, {}, true, true},
        Row{"tableUtmUpdateDistancies_old", Chain::TableUtmUpdateDistancies, 0, {UpdateDistanciesSaid}, false, true}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
