// The trace-header window: showing and stepping traces, the panels of each method and the
// worker each method calls with its arguments.

#include "headers/ui/TraceHeaderForm.h"
#include "headers/ui/TraceHeaderAsciiSaveForm.h"

#include "HeadersTestSupport.h"
#include "headers/TraceHeaderUpdates.h"
#include "state/HeaderFile.h"
#include "display/ui/FormControls.h"
#include "import/ImportSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>
#include <sstream>

namespace {

std::string arg(bool v) { return v ? "1" : "0"; }
std::string arg(int v) { return std::to_string(v); }
std::string arg(float v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}
std::string arg(const std::string& v) { return v; }

template <typename... A> std::string call(const char* name, const A&... a)
{
    std::string s = std::string(name) + "(";
    bool first = true;
    ((s += (first ? "" : ",") + arg(a), first = false), ...);
    return s + ")";
}

class TraceHeaderFormTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        writeProfile(5);
        TraceHeaderFormFile = data;
        TraceHeaderWorkerTable& w = TraceHeaderWorkers;
        w.ApplyTraceHeaderUpdate = [this](const std::string& f, const std::string& m, bool&, float p1, float p2,
                                          float p3, float p4, int p5) {
            calls.push_back(call("Apply", f, m, p1, p2, p3, p4, p5));
        };
        w.InterpolateTraceHeaders = [this](const std::string& f, bool a, bool z, bool e, bool&, int mode) {
            calls.push_back(call("Interpolate", f, a, z, e, mode));
        };
        w.AssignShotGeometryFile = [this](bool&, const std::string& f, const std::string& g, bool wr, bool in) {
            calls.push_back(call("ShotGeometryFile", f, g, wr, in));
        };
        w.AssignShotGeometryByDistance = [this](bool&, const std::string& f, const std::string& g) {
            calls.push_back(call("ShotGeometryByDistance", f, g));
        };
        w.AssignGpsToMarkedTraces = [this](bool&, const std::string& f, const std::string& g, bool wr, bool in,
                                           bool nd, bool bl, int kind, int lat, int off) {
            calls.push_back(call("GpsMarked", f, g, wr, in, nd, bl, kind, lat, off));
        };
        w.AssignGpsAsciiLines = [this](bool&, const std::string& f, const std::string& g, bool wr, bool in, bool nd,
                                       int kind, int lat, int delay) {
            calls.push_back(call("GpsAsciiLines", f, g, wr, in, nd, kind, lat, delay));
        };
        w.AssignGpsByTimes = [this](bool&, const std::string& f, const std::string& g, bool wr, bool in, bool nd,
                                    int format, bool lin, bool acc, bool parts, bool dev, int lat) {
            calls.push_back(call("GpsByTimes", f, g, wr, in, nd, format, lin, acc, parts, dev, lat));
        };
        w.ApplyTopographyFile = [this](bool&, const std::string& f, const std::string& g, bool shot, bool rec,
                                       bool x, bool xz, bool along) {
            calls.push_back(call("Topography", f, g, shot, rec, x, xz, along));
        };
        w.AssignRamacBoreholeFile = [this](bool&, const std::string& f, const std::string& g, bool wr, bool dev,
                                           float s, float r) { calls.push_back(call("Borehole", f, g, wr, dev, s, r)); };
        w.AssignTraceTimesFromColumnFile = [this](bool&, const std::string& f, const std::string& g, int h, int t,
                                                  int v, int kind, int sel, int selCol, bool zero) {
            calls.push_back(call("ColumnFile", f, g, h, t, v, kind, sel, selCol, zero));
        };
        w.AssignSecondProfileMarkerHeaders = [this](const std::string& f, const std::string& g, bool&) {
            calls.push_back(call("SecondProfile", f, g));
        };
    }
    std::vector<std::string> calls;
};

TEST_F(TraceHeaderFormTest, ShowingStartsAtTraceOneWithFileheader)
{
    TTraceHeaderForm form;
    form.TypeEdit->setEditText("circle");
    form.ShownTraceNumber = 4;
    form.FormShow();
    EXPECT_EQ(form.TypeEdit->currentText(), "fileheader");
    EXPECT_EQ(form.TraceNumberSpinEdit->value(), 1);
    EXPECT_EQ(form.TimeCollectEdit->text(), "1001");
    EXPECT_EQ(form.TimeCollectHours->text(), "0:16:41");
}

TEST_F(TraceHeaderFormTest, TraceNumbersOutsideTheFileShowItsEnds)
{
    TTraceHeaderForm form;
    form.FormShow();
    const int cases[][2] = {{3, 3}, {0, 1}, {6, 5}, {-4, 1}, {5, 5}};
    for (const auto& c : cases) {
        form.TraceNumberSpinEdit->setValue(c[0]);
        EXPECT_EQ(form.ShownTraceNumber, c[1]) << c[0];
        EXPECT_EQ(form.TraceNumberSpinEdit->value(), c[1]);
        EXPECT_EQ(form.TimeCollectEdit->text().toStdString(), std::to_string(1000 + c[1]));
    }
}

struct MethodCase {
    const char* method;
    std::vector<std::string> panels; // option controls shown
    std::vector<std::string> calls;  // with F for the data file and G for the chosen file
};

TEST_F(TraceHeaderFormTest, EveryMethodShowsItsPanelsAndCallsItsWorker)
{
    const std::string lat = "UTMLatitudeCoordinate";
    const std::vector<MethodCase> cases = {
        {"fileheader", {}, {"Apply(F,fileheader,0,0,0,0,0)"}},
        {"fileheader 3D", {}, {"Apply(F,fileheader 3D,0,0,0,0,0)"}},
        {"circle", {"CirclePanel"}, {"Apply(F,circle,0,0,0,0,0)"}},
        {"ASCII-file", {}, {"ShotGeometryFile(F,G,1,0)"}},
        {"ASCII-file/interpol.", {"AsciiInterpolUseDistancies"}, {"ShotGeometryFile(F,G,1,1)"}},
        {"interpolation", {}, {"Interpolate(F,0,0,0,0)"}},
        {"interpolation 0-data", {"Interpolation0DataPanel"}, {"Interpolate(F,0,1,0,0)"}},
        {"interpolation equal data", {}, {"Interpolate(F,0,0,1,0)", "Interpolate(F,0,0,1,1)"}},
        {"RAMAC-borehole", {"CirclePanel"}, {"Borehole(F,G,1,0,0,0)"}},
        {"RAMAC-borehole/dev.", {}, {"Borehole(F,G,1,1,0,0)"}},
        {"RAMAC-GPS", {lat, "GPSTraceDelayBox"}, {"GpsAsciiLines(F,G,1,1,0,0,0,0)"}},
        {"WSKTRANS-GPS", {lat, "GPSTraceDelayBox"}, {"GpsAsciiLines(F,G,1,1,0,1,0,0)"}},
        {"CSV-GPS", {lat, "GPSTraceDelayBox", "NoDegreeConversion"}, {"GpsAsciiLines(F,G,1,1,0,2,0,0)"}},
        {"IDS-GPS", {lat, "NoDegreeConversion", "ConsiderBlankGPSLines"}, {"GpsMarked(F,G,1,1,0,0,0,0,0)"}},
        {"IDS-Times", {}, {"ColumnFile(F,G,1,2,8,10,3,1,1)"}},
        {"PulseEkko-GPS", {lat, "NoDegreeConversion"}, {"GpsMarked(F,G,1,1,0,0,1,0,0)"}},
        {"UTSI-GPS", {lat, "NoDegreeConversion"}, {"GpsMarked(F,G,1,1,0,0,4,0,0)"}},
        {"GSSI-GPS", {lat, "NoDegreeConversion"}, {"GpsMarked(F,G,1,1,0,0,3,0,0)"}},
        {"Marker-GPS", {lat, "NoDegreeConversion", "ConsiderBlankGPSLines"}, {"GpsMarked(F,G,1,1,0,0,5,0,0)"}},
        {"NWI-GPS", {}, {"GpsAsciiLines(F,G,1,1,0,4,0,0)"}},
        {"Geode-GPS", {lat, "NoDegreeConversion"}, {"GpsMarked(F,G,1,1,0,0,2,0,0)"}},
        {"tabella", {}, {}},
        {"GPS-times", {lat, "NoDegreeConversion", "GPSTimesPanel"},
         {"Interpolate(F,0,1,0,10)", "GpsByTimes(F,G,1,1,0,0,0,0,0,0,0)"}},
        {"GPS-times spatial interpol.", {lat, "NoDegreeConversion", "GPSTimesPanel"},
         {"GpsByTimes(F,G,1,1,0,0,0,0,0,0,0)"}},
        {"UTM-conversion", {lat, "UTMPanel"}, {"Apply(F,UTM-conversion,0,0,0,0,0)"}},
        {"UTM-DEGREE-conversion", {lat, "UTMPanel"}, {}},
        {"national conversion", {lat, "NationalConversionBox"}, {"Apply(F,RD-conversion (netherlands),0,0,0,0,0)"}},
        {"calculate distancies", {"CalculateDistanciesPanel"}, {"Apply(F,calculate distancies,0,0,0,0,0)"}},
        {"exchange rec. -> distance", {}, {"Apply(F,exchange rec. -> distance,0,0,0,0,0)"}},
        {"subtract constant value", {"CorrectOffsetPanel"}, {"Apply(F,subtract constant value,0,0,0,0,0)"}},
        {"multiply by constant value", {}, {"Apply(F,multiply by constant value,0,0,0,0,0)"}},
        {"project on x-coord.", {}, {"Apply(F,project on x-coord.,0,0,0,0,0)"}},
        {"topography (x,z values)", {"TopographyPanel"}, {"Topography(F,G,1,1,1,0,0)"}},
        {"correct for offset in profile direction", {"CorrectOffsetPanel"},
         {"Apply(F,correct for offset in profile direction,10,0,0,0,0)"}},
        {"second profile marker positions", {}, {"SecondProfile(F,G)"}},
        {"CopyCMPCoordToShotRecCoord", {}, {"Apply(F,CopyCMPCoordToShotRecCoord,0,0,0,0,0)"}},
        {"get ensemble/scandir.from coord.", {}, {"Apply(F,get ensemble/scandir.from coord.,0,0,0,0,0)"}},
    };
    ASSERT_EQ(cases.size(), 37u);
    ChannelNumber = 3;
    WriteParameterFile(false);
    TTraceHeaderForm form;
    form.FormShow();
    const std::vector<std::string> optional = {
        "CirclePanel", "UTMPanel", lat, "NationalConversionBox", "CalculateDistanciesPanel", "CorrectOffsetPanel",
        "Interpolation0DataPanel", "TopographyPanel", "GPSTimesPanel", "GPSTraceDelayBox", "NoDegreeConversion",
        "ConsiderBlankGPSLines", "AsciiInterpolUseDistancies"};
    const std::string G = dir.file("CHOSEN.TXT");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MethodCase& c = cases[i];
        ASSERT_EQ(form.TypeEdit->itemText(static_cast<int>(i)).toStdString(), c.method);
        form.TypeEdit->setCurrentIndex(static_cast<int>(i));
        std::vector<std::string> shown;
        for (const std::string& name : optional)
            if (!form.findChild<QWidget*>(QString::fromStdString(name))->isHidden()) shown.push_back(name);
        std::vector<std::string> expectedPanels = c.panels;
        std::sort(expectedPanels.begin(), expectedPanels.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expectedPanels) << c.method;

        // "tabella" opens the trace-header table (its own tests show it).
        if (c.method == std::string("tabella")) continue;
        calls.clear();
        Dialogs().reset();
        Dialogs().queueFileChoice({G});
        form.Param1 = form.Param2 = form.Param3 = form.Param4 = 0;
        form.ActualizeButton->click();
        std::vector<std::string> expected;
        for (std::string e : c.calls) {
            for (auto [from, to] : {std::pair<std::string, std::string>{"(F,", "(" + data + ","},
                                    std::pair<std::string, std::string>{",G,", "," + G + ","},
                                    std::pair<std::string, std::string>{",G)", "," + G + ")"}}) {
                const std::size_t at = e.find(from);
                if (at != std::string::npos) e.replace(at, from.size(), to);
            }
            expected.push_back(e);
        }
        EXPECT_EQ(calls, expected) << c.method;
    }
}

TEST_F(TraceHeaderFormTest, RefusalsAndConfirmations)
{
    TTraceHeaderForm form;
    form.FormShow();
    // Without a zone, the UTM-DEGREE conversion is refused after the confirmation.
    form.TypeEdit->setEditText("UTM-DEGREE-conversion");
    form.ActualizeButtonClick();
    EXPECT_EQ(messages(), (std::vector<std::string>{"you want to perform a UTM-DEGREE-conversion",
                                                    "no valid UTM-zone chosen"}));
    EXPECT_TRUE(calls.empty());
    // A cancelled confirmation calls nothing.
    Dialogs().reset();
    Dialogs().queueAnswer(mbCancel);
    form.TypeEdit->setEditText("circle");
    form.ActualizeButtonClick();
    EXPECT_TRUE(calls.empty());
    // A typed name that is no method is refused naming it: the engine would take it for
    // "fileheader" and replace every trace's position.
    Dialogs().reset();
    form.TypeEdit->setEditText("my method");
    form.ActualizeButtonClick();
    EXPECT_EQ(messages(),
              std::vector<std::string>{"\"my method\" is no trace header update method - please choose one of the list"});
    EXPECT_TRUE(calls.empty());
    // A method of the list is confirmed and handed to the engine.
    Dialogs().reset();
    form.TypeEdit->setEditText("project on x-coord.");
    form.ActualizeButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "you want to actualize the trace header based on the project on x-coord. coordinates"});
    EXPECT_EQ(calls, std::vector<std::string>{"Apply(" + data + ",project on x-coord.,0,0,0,0,0)"});
    // The circle reads its edits; a text that is no number stops the update.
    calls.clear();
    form.TypeEdit->setEditText("circle");
    form.RadiusEdit->setText("10");
    form.XMidEdit->setText("100");
    form.YMidEdit->setText("200");
    form.ActualizeButtonClick();
    EXPECT_EQ(calls, std::vector<std::string>{"Apply(" + data + ",circle,10,100,200,0,0)"});
    calls.clear();
    Dialogs().reset();
    form.RadiusEdit->setText("ten");
    form.ActualizeButtonClick();
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[1].find("ten"), std::string::npos);
}

TEST_F(TraceHeaderFormTest, ProfilesOutsideTheXYPlaneAreRefused)
{
    const std::string refusal = "actualizing trace header only possible for lines lying within the xy-plane";
    struct Case {
        const char* direction;
        const char* constant;
        const char* method;
        bool refused;
    };
    const Case cases[] = {{"X", "Z", "circle", false},          {"X", "Z", "interpolation", true},
                          {"X", "z", "fileheader", true},       {"Z", "X", "circle", true},
                          {"z", "X", "UTM-conversion", true},   {"X", "Z", "IDS-GPS", false}};
    for (const Case& c : cases) {
        ProfileDirection = c.direction, ProfileConstantAxis = c.constant;
        writeProfile(5);
        TTraceHeaderForm form;
        form.FormShow();
        form.TypeEdit->setEditText(c.method);
        Dialogs().reset();
        calls.clear();
        Dialogs().queueFileChoice({dir.file("G.gps")});
        form.ActualizeButtonClick();
        const bool refused = !messages().empty() && messages()[0] == refusal;
        EXPECT_EQ(refused, c.refused) << c.direction << c.constant << " " << c.method;
        EXPECT_EQ(calls.empty(), c.refused) << c.method;
    }
}

TEST_F(TraceHeaderFormTest, OptionControlsSetTheProgramWideValues)
{
    TTraceHeaderForm form;
    form.UTMLatitudeCoordinate->SetItemIndex(1);
    EXPECT_EQ(LatitudeCoordinateItem, 1);
    EXPECT_EQ(TraceHeaderUTMLatitudeIndex, 1);
    form.UTMConversionZone->SetItemIndex(1);
    EXPECT_EQ(TraceHeaderUTMConversionZoneIndex, 1);
    EXPECT_TRUE(form.UTMComboBox->isEnabled());
    form.CalculateDistanciesUseZCoordinate->setChecked(true);
    EXPECT_TRUE(CalculateDistanciesUseZCoordinate);
    form.CorrectOffsetReadFromFile->setChecked(true);
    EXPECT_TRUE(CorrectOffsetReadFromFileChecked);
    EXPECT_FALSE(form.CorrectOffsetEdit->isEnabled());
    form.IgnoreTimeCollect->setChecked(true);
    EXPECT_TRUE(IgnoreTimeCollectChecked);
    // The shared latitude choice shows when the window opens.
    LatitudeCoordinateItem = 0;
    form.FormShow();
    EXPECT_EQ(form.UTMLatitudeCoordinate->ItemIndex(), 0);
}

} // namespace

TEST_F(TraceHeaderFormTest, ValuesShowTheShortestTextThatReadsBackAsTheStoredValue)
{
    // At most 12 significant digits: the shortest text that reads back as the stored value;
    // where none does, a value single precision holds (19.95f is 19.9500007629...) by the
    // shortest text that reads back as that single.
    WriteTestDataFile(data, 3, 2, 4, [](int, TraceHeader& h, float*) {
        h.Distance = 19.95f;
        h.ReceiverX = 1234.5678f;
        h.ShotX = 2600123.456;
        h.ShotY = -0.000123456789;
        h.TimeCollect = 45296.37;
        h.TimeDelay = 2.5f;
    });
    TTraceHeaderForm form;
    form.FormShow();
    EXPECT_EQ(form.DistanceEdit->text(), "19.95");
    EXPECT_EQ(form.RecXEdit->text(), "1234.5677"); // reads back as the single 1234.5678f
    EXPECT_EQ(form.ShotXEdit->text(), "2600123.456");
    EXPECT_EQ(form.ShotYEdit->text(), "-0.000123456789");
    EXPECT_EQ(form.TimeCollectEdit->text(), "45296.37");
    EXPECT_EQ(form.TimeDelayEdit->text(), "2.5");
    // Reading the edits back keeps the values the edits show rounded.
    ASSERT_TRUE(form.ReadEdits());
    EXPECT_EQ(double(CurrentTraceHeader.Distance), double(19.95f));
    EXPECT_EQ(double(CurrentTraceHeader.ReceiverX), double(1234.5678f));

    // Map coordinates as an old record holds them (singles) and as a new one does.
    for (const int format : {0, 2}) {
        SCOPED_TRACE("format " + std::to_string(format));
        WriteTestDataFile(data, format, 2, 4, [](int, TraceHeader& h, float*) {
            h.ReceiverY = 5140493.5;
            h.ReceiverX = 556465.5625;
            h.ShotY = 5140493.63;
            h.Distance = 10;
        });
        form.FormShow();
        EXPECT_EQ(form.RecYEdit->text(), "5140493.5");
        EXPECT_EQ(form.RecXEdit->text(), "556465.5625");
        EXPECT_EQ(form.ShotYEdit->text(), format == 0 ? "5140493.5" : "5140493.63");
        EXPECT_EQ(form.DistanceEdit->text(), "10");
    }
}

TEST_F(TraceHeaderFormTest, ReturnInTheMethodBoxOpensNothing)
{
    TTraceHeaderForm form;
    form.show();
    form.FormShow();
    QApplication::processEvents();
    form.TypeEdit->setFocus();
    QTest::keyClick(form.TypeEdit, Qt::Key_Return);
    QTest::keyClick(form.DistanceEdit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(!TraceHeaderAsciiSaveForm || !TraceHeaderAsciiSaveForm->isVisible());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(form.isVisible());
}

// The old 16-bit headers (formats 0 and 1) hold no acquisition time and no scan direction: after
// a profile whose headers do, the window shows 0 for them on every trace of the old one, and
// their edits take nothing.
TEST_F(TraceHeaderFormTest, AnOldFormatProfileShowsNoAcquisitionTimeOfTheProfileReadBefore)
{
    WriteTestDataFile(data, 3, 5, 4, [](int i, TraceHeader& h, float*) {
        h.TimeCollect = 38000.0 + i;
        h.ScanDirection = 1;
        h.Distance = i;
    });
    TTraceHeaderForm form;
    form.FormShow();
    form.TraceNumberSpinEdit->setValue(5);
    ASSERT_EQ(form.TimeCollectEdit->text(), "38005");
    ASSERT_EQ(form.ScanDirectionEdit->text(), "1");

    const std::string old = (dir.path() / "OLD" / "LINE2.00T").string();
    std::filesystem::create_directories(dir.path() / "OLD");
    for (const int format : {0, 1}) {
        WriteTestDataFile(old, format, 3, 4, [](int i, TraceHeader& h, float*) { h.Distance = 10.0 * i; });
        TraceHeaderFormFile = old;
        form.FormShow();
        for (const int trace : {1, 2}) {
            form.TraceNumberSpinEdit->setValue(trace);
            SCOPED_TRACE("format " + std::to_string(format) + ", trace " + std::to_string(trace));
            EXPECT_EQ(form.DistanceEdit->text().toStdString(), std::to_string(10 * trace));
            EXPECT_EQ(form.TimeCollectEdit->text(), "0");
            EXPECT_EQ(form.ScanDirectionEdit->text(), "0");
            EXPECT_EQ(form.TimeCollectHours->text(), "");
            EXPECT_FALSE(form.TimeCollectEdit->isEnabled());
            EXPECT_FALSE(form.ScanDirectionEdit->isEnabled());
        }
        // Back on the profile with the full headers, its values show again.
        TraceHeaderFormFile = data;
        form.FormShow();
        EXPECT_EQ(form.TimeCollectEdit->text(), "38001");
        EXPECT_TRUE(form.TimeCollectEdit->isEnabled());
    }
}
