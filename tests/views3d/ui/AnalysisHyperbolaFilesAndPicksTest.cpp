// The analysis window's hyperbola files (save, load, the unsaved state and the step file the
// step form proposes), its "adjust picks" group in each of its modes, and the mouse's "remove"
// and "change" on a trace with two picks.

#include "AnalysisTestSupport.h"

#include "display/Hyperbolas.h"
#include "display/PickFiles.h"
#include "display/WindowZoom.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AnalysisFilesAndPicksTest : public AnalysisWindowTest {
protected:
    void SetUp() override
    {
        AnalysisWindowTest::SetUp();
        ProjectDirectory = dir.path().string();
        for (const char* sub : {"LINEDATA", "PROCDATA"}) fs::create_directories(dir.path() / sub);
    }
    void TearDown() override
    {
        window.reset();
        HyperbolaList = EmptyHyperbolaList();
        HyperbolaFileName.clear();
        MainPicks.Clear();
        CurrentPickCode = 0;
        ProjectDirectory.clear();
    }

    void Click(QPoint at) { QTest::mouseClick(window->Image1, Qt::LeftButton, {}, at); }
};

// ---- hyperbola files ----

TEST_F(AnalysisFilesAndPicksTest, HyperbolasAreSavedLoadedAndProposedAsTheStepFile)
{
    const std::string line = Profile("L.00T", 40, 64, [](int, int) { return 0.0f; });
    TDataAnalysis& w = Plotted(line);
    w.SpeedVelAdaptation->click();
    EXPECT_FALSE(w.HyperbolasUnsaved());
    w.HyperbolaVelocity->setText("0.1");
    Click(PixelOf(5.0, 10.0));
    w.HyperbolaVelocity->setText("0.08");
    Click(PixelOf(12.0, 30.0));
    ASSERT_EQ(HyperbolaList.Count, 2);
    EXPECT_TRUE(w.HyperbolasUnsaved());

    // "save": the name proposed in the project's LINEDATA, the file of the layout's size.
    const std::string saved = dir.file("LINEDATA/L.HYP");
    Dialogs().queueFileChoice({saved});
    w.HyperbolaSave->click();
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(Dialogs().fileRequests()[0].initialDirectory, dir.file("LINEDATA") + "/");
    EXPECT_EQ(Dialogs().fileRequests()[0].initialFileName, "L.HYP");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(fs::file_size(saved), 28040u);
    EXPECT_FALSE(w.HyperbolasUnsaved());
    EXPECT_EQ(HyperbolaFileName, saved);
    EXPECT_EQ(w.WorkingInfo->text().toStdString(), "2 hyperbolas saved in " + saved);
    const THyperbolaList two = HyperbolaList;

    // A third one is unsaved work: loading the file asks first; "No" keeps the three.
    w.HyperbolaVelocity->setText("0.12");
    Click(PixelOf(15.0, 40.0));
    ASSERT_EQ(HyperbolaList.Count, 3);
    EXPECT_TRUE(w.HyperbolasUnsaved());
    Dialogs().queueFileChoice({saved});
    Dialogs().queueAnswer(mbNo);
    w.HyperbolaLoad->click();
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "the hyperbolas are not saved - replace them by those of " + saved + "?");
    EXPECT_EQ(HyperbolaList.Count, 3);
    // "Yes": the list is the file's, as saved.
    Dialogs().queueFileChoice({saved});
    Dialogs().queueAnswer(mbYes);
    w.HyperbolaLoad->click();
    EXPECT_TRUE(SameHyperbolaEntries(HyperbolaList, two));
    EXPECT_FALSE(w.HyperbolasUnsaved());

    // An old file of 100 entries (5640 bytes) with one line from (1, 5) to (9, 25).
    std::vector<char> old(5640, 0);
    const auto put = [&old](std::size_t at, auto value) { std::memcpy(old.data() + at, &value, sizeof value); };
    put(0, 1.0f);
    put(4, 1.0f);
    put(40 + 0, std::int32_t(3));
    put(40 + 4, std::int32_t(1));
    put(40 + 32, 1.0f);
    put(40 + 36, 5.0f);
    put(40 + 48, 9.0f);
    put(40 + 52, 25.0f);
    const std::string oldFile = dir.file("LINEDATA/OLD.HYP");
    std::ofstream(oldFile, std::ios::binary).write(old.data(), std::streamsize(old.size()));
    Dialogs().reset();
    Dialogs().queueFileChoice({oldFile});
    w.HyperbolaLoad->click();
    EXPECT_TRUE(Dialogs().messages().empty()); // nothing unsaved to ask about
    ASSERT_EQ(HyperbolaList.Count, 1);
    EXPECT_EQ(HyperbolaList.Entries[0].Kind, 3);
    EXPECT_EQ(HyperbolaList.Entries[0].Radius, 9.0f);
    EXPECT_EQ(HyperbolaList.Entries[0].Angle, 25.0f);
    EXPECT_EQ(HyperbolaFileName, oldFile);

    // A file of another size is refused, naming it, and the list stays.
    const std::string bad = dir.file("LINEDATA/BAD.HYP");
    std::ofstream(bad, std::ios::binary) << std::string(100, 'x');
    Dialogs().queueFileChoice({bad});
    w.HyperbolaLoad->click();
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "filesize not correct of file " + bad);
    ASSERT_EQ(HyperbolaList.Count, 1);
    EXPECT_EQ(HyperbolaList.Entries[0].Kind, 3);
    EXPECT_EQ(HyperbolaFileName, oldFile);

    // The step form proposes the last hyperbola file for a velocity step of source 1 only, and
    // leaves a file typed by the user.
    TProcessingStepForm form(nullptr, line);
    form.LabelBox->setCurrentIndex(form.LabelBox->findText(QStringLiteral("Kirchhoff 2D-veloc")));
    EXPECT_TRUE(form.StepFileEdit->text().isEmpty()); // p1 = 0: the model list
    form.ParameterEdits[0]->setText(QStringLiteral("1"));
    EXPECT_EQ(form.StepFileEdit->text().toStdString(), oldFile);
    form.ParameterEdits[0]->setText(QStringLiteral("2")); // a raster
    EXPECT_TRUE(form.StepFileEdit->text().isEmpty());
    form.StepFileEdit->setText(QStringLiteral("/data/mine.hyp"));
    form.ParameterEdits[0]->setText(QStringLiteral("1"));
    EXPECT_EQ(form.StepFileEdit->text().toStdString(), "/data/mine.hyp");
    form.StepFileEdit->clear();
    form.LabelBox->setCurrentIndex(form.LabelBox->findText(QStringLiteral("timedepth conversion")));
    form.ParameterEdits[0]->setText(QStringLiteral("1"));
    form.ParameterEdits[1]->setText(QStringLiteral("1")); // the constant velocity: no file
    EXPECT_TRUE(form.StepFileEdit->text().isEmpty());
    form.ParameterEdits[1]->setText(QStringLiteral("0"));
    EXPECT_EQ(form.StepFileEdit->text().toStdString(), oldFile);
}

// ---- the mouse on two picks of one trace ----

TEST_F(AnalysisFilesAndPicksTest, RemoveAndChangeActOnThePickNearestInTime)
{
    const std::string line = Profile("P.00T", 40, 64, [](int, int) { return 0.0f; });
    const double dt = 1.0; // a click lands within a pixel of its time; a pixel is below 1 ns here
    struct Case {
        const char* what;
        int secondCode;  // the code of the pick at 40 ns (the one at 10 ns has code 0)
        int currentCode;
        bool remove;     // else change
        double trace5At; // the time clicked on trace 5 (2 m); < 0: a click on trace 8 (3.5 m)
        std::vector<double> times0, times1; // the times of the trace's code-0 and code-1 picks after
        const char* said;
    };
    const std::vector<Case> cases = {
        {"remove the lower", 0, 0, true, 38.0, {10.0}, {}, ""},
        {"remove the upper", 0, 0, true, 12.0, {40.0}, {}, ""},
        {"change the lower", 0, 0, false, 34.0, {10.0, 34.0}, {}, ""},
        {"change the upper", 0, 0, false, 20.0, {20.0, 40.0}, {}, ""},
        {"remove of the current code", 1, 1, true, 12.0, {10.0}, {}, ""},
        {"change of the current code", 1, 1, false, 15.0, {10.0}, {15.0}, ""},
        {"codes differ, the current one has none there", 1, 2, true, 12.0, {}, {40.0}, ""},
        {"change without a pick", 0, 0, false, -1.0, {10.0, 40.0}, {}, "no pick on trace 8 to change"},
        {"remove without a pick", 0, 0, true, -1.0, {10.0, 40.0}, {}, "no pick on trace 8 to remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDataAnalysis& w = Plotted(line);
        w.SpeedPick->click();
        MainPicks.Clear();
        CurrentPickCode = 0;
        Click(PixelOf(2.0, 10.0));
        CurrentPickCode = c.secondCode;
        Click(PixelOf(2.0, 40.0));
        ASSERT_EQ(MainPicks.Count(), 2);
        ASSERT_EQ(MainPicks.Pick(1).TraceNumber, 5);
        CurrentPickCode = c.currentCode;
        w.WorkingInfo->clear();
        (c.remove ? w.RemoveButton : w.ChangeButton)->click();
        Click(c.trace5At < 0 ? PixelOf(3.5, 30.0) : PixelOf(2.0, c.trace5At));
        std::vector<double> times0, times1;
        for (const PickRecord& p : MainPicks.Records) {
            EXPECT_EQ(p.TraceNumber, 5);
            (p.PickCode == 0 ? times0 : times1).push_back(+p.TravelTime);
        }
        std::sort(times0.begin(), times0.end());
        ASSERT_EQ(times0.size(), c.times0.size());
        ASSERT_EQ(times1.size(), c.times1.size());
        for (std::size_t i = 0; i < times0.size(); ++i) EXPECT_NEAR(times0[i], c.times0[i], dt);
        for (std::size_t i = 0; i < times1.size(); ++i) EXPECT_NEAR(times1[i], c.times1[i], dt);
        if (*c.said) {
            EXPECT_EQ(w.WorkingInfo->text().toStdString(), c.said);
        }
        window.reset();
    }
}

// ---- adjust picks ----

// The trace of the adjustment tests (1 ns a sample from 0 ns): a positive lobe over samples
// 17..23 peaking at sample 21 (20 ns), a negative one over 24..26, -10 elsewhere. Trace 8 has
// it one sample earlier, trace 13 twice as strong.
float Lobes(int trace, int sample)
{
    static const std::vector<std::pair<int, float>> lobe = {{17, 100}, {18, 200}, {19, 300}, {20, 600}, {21, 1000},
                                                            {22, 500}, {23, 100}, {24, -600}, {25, -900}, {26, -300}};
    const int s = trace == 8 ? sample + 1 : sample;
    for (const auto& [at, value] : lobe)
        if (at == s) return trace == 13 ? 2 * value : value;
    return -10.0f;
}

TEST_F(AnalysisFilesAndPicksTest, EachAdjustmentModeMovesThePicksFromThePickPanel)
{
    // Traces 0.5 m apart with their positions as shot and receiver x, 0.5 m below the
    // elevation reference; traces 3 and 7 carry a marker.
    SyntheticProfile layout;
    layout.Traces = 20;
    layout.Samples = 64;
    layout.TraceIncrement = 0.5f;
    layout.TimeIncrement = 1.0f;
    ASSERT_TRUE(WriteSyntheticProfile(dir.file("A.00T"), layout, Lobes, [](int t, TraceHeader& h) {
        h.ShotX = 0.5 * (t - 1);
        h.ReceiverX = 0.5 * (t - 1);
        h.ShotZ = 99.5;
        h.ReceiverZ = 99.5;
        h.Marker = (t == 3 || t == 7) ? 1 : 0;
    }));
    const auto pick = [](int trace, double time, int code = 0, double x = -1.0) {
        PickRecord p;
        p.TraceNumber = trace;
        p.Distance = 0.5 * (trace - 1);
        p.TravelTime = time;
        p.PickCode = code;
        p.ShotX = x < 0 ? p.Distance : x;
        p.ReceiverX = p.ShotX;
        return p;
    };
    struct Case {
        const char* mode;                  // the list's item
        std::vector<PickRecord> before;
        const char* field;                 // the value field the mode reads, and its text
        const char* value;
        bool currentCodeOnly;
        std::vector<std::pair<int, double>> after; // trace and time of each pick after, in order
        std::vector<float> amplitudes;             // where checked
    };
    const std::vector<Case> cases = {
        // 10: a pick at 10 time increments on each marked trace, with the amplitude of sample 11.
        {"10 picks at the marked traces", {}, "", "", false, {{3, 10.0}, {7, 10.0}}, {-10.0f, -10.0f}},
        // -2: the pick at 2.5 m goes to trace 6; one at 100 m has no trace and goes.
        {"-2 traces by coordinates", {pick(1, 18.0, 0, 2.5), pick(2, 18.0, 0, 100.0)}, "", "", false, {{6, 18.0}}, {}},
        // -3: width 2 m = 4 traces, two picks a side; 30 differs from the median 20 by more than 5.
        {"-3 median smoothing",
         {pick(1, 20.0), pick(2, 20.0), pick(3, 30.0), pick(4, 20.0), pick(5, 20.0)},
         "threshold",
         "5",
         false,
         {{1, 20.0}, {2, 20.0}, {3, 20.0}, {4, 20.0}, {5, 20.0}},
         {}},
        // -4: window 2 ns = 3 samples centred 3 samples before the pick's sample 25: 21..23, the
        // strongest of the pick amplitude's (0: positive) sign is 21.
        {"-4 strongest in time window", {pick(10, 24.0)}, "window", "2", false, {{10, 20.0}}, {1000.0f}},
        // 0: from sample 19 the climb reaches the peak at sample 21.
        {"0 extremum", {pick(10, 18.0)}, "shift", "5", false, {{10, 20.0}}, {1000.0f}},
        // 1: sample 23 (100) is followed by 24 (-600): the crossing lies 600 / 700 ns before 23 ns.
        {"1 zero crossing", {pick(10, 22.0)}, "", "", false, {{10, 23.0 - 600.0 / 700.0}}, {}},
        // 2: trace 8's lobe is one sample earlier.
        {"2 earliest extremum of neighbour traces", {pick(10, 18.0)}, "shift", "5", false, {{8, 19.0}}, {1000.0f}},
        // 3: trace 13's is twice as strong.
        {"3 strongest extremum of neighbour traces", {pick(10, 18.0)}, "shift", "5", false, {{13, 20.0}}, {2000.0f}},
        // 4: (100 - 99.5) + (100 - 99.5) m at 0.1 m/ns: 10 ns later.
        {"4 elevation correction", {pick(10, 18.0)}, "", "", false, {{10, 28.0}}, {}},
        // Only the current code (1): the code-0 pick on the same trace stays.
        {"0 extremum", {pick(10, 18.0, 0), pick(10, 18.0, 1)}, "shift", "5", true, {{10, 18.0}, {10, 20.0}}, {}},
        {"-4 strongest in time window", {pick(10, 24.0, 0), pick(10, 24.0, 1)}, "window", "2", true,
         {{10, 24.0}, {10, 20.0}}, {}},
    };
    UseTraceHeaderElevationsChecked = true;
    ElevationReference = 100.0;
    PlotVelocity = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.currentCodeOnly ? " of the current code" : ""));
        TDataAnalysis& w = Plotted(dir.file("A.00T"));
        w.SpeedPick->click();
        MainPicks.Clear();
        for (const PickRecord& p : c.before) MainPicks.Add(p);
        CurrentPickCode = c.currentCodeOnly ? 1 : 0;
        const int item = w.AdjustPicksMode->findText(QString::fromLatin1(c.mode));
        ASSERT_GE(item, 0);
        w.AdjustPicksMode->setCurrentIndex(item);
        if (*c.field) {
            QLineEdit* edit = std::string(c.field) == "shift"       ? w.AdjustPicksShift
                              : std::string(c.field) == "threshold" ? w.AdjustPicksThreshold
                                                                    : w.AdjustPicksWindow;
            EXPECT_TRUE(edit->isEnabled());
            edit->setText(QString::fromLatin1(c.value));
        }
        w.AdjustPicksWidth->setText("2");
        w.AdjustPicksCurrentCode->setChecked(c.currentCodeOnly);
        Dialogs().reset();
        w.AdjustPicksButton->click();
        EXPECT_TRUE(Dialogs().messages().empty());
        ASSERT_EQ(MainPicks.Count(), int(c.after.size()));
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            const PickRecord& p = MainPicks.Pick(int(i) + 1);
            EXPECT_EQ(p.TraceNumber, c.after[i].first) << i;
            EXPECT_NEAR(p.TravelTime, c.after[i].second, 1e-4) << i;
            if (i < c.amplitudes.size()) {
                EXPECT_FLOAT_EQ(p.Amplitude, c.amplitudes[i]) << i;
            }
        }
        EXPECT_EQ(w.WorkingInfo->text().toStdString().rfind(std::string("adjust picks (") + c.mode + "): ", 0), 0u)
            << w.WorkingInfo->text().toStdString();
        window.reset();
    }

    // A value that is no number is named and nothing moves.
    TDataAnalysis& w = Plotted(dir.file("A.00T"));
    MainPicks.Clear();
    MainPicks.Add(pick(10, 18.0));
    w.AdjustPicksMode->setCurrentIndex(w.AdjustPicksMode->findText("0 extremum"));
    w.AdjustPicksShift->setText("far");
    Dialogs().reset();
    w.AdjustPicksButton->click();
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "adjust picks - shift: 'far' is not a whole number of samples from 0 on");
    EXPECT_EQ(MainPicks.Pick(1).TravelTime, 18.0);
    UseTraceHeaderElevationsChecked = false;
    ElevationReference = 0.0;
}

} // namespace
