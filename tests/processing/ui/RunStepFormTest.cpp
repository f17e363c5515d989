// The Run step window over a seismic shot (250 µs samples) and over the radar example (0.2 ns):
// the numbers it proposes (the reference's radar times, frequencies and velocities left empty on
// the shot, counts of traces lowered to the profile's), a field the step reads left empty refused
// with its name instead of run as 0, and every label run from the form on the shot with seismic
// values as a user types them.
#include "support/TestPaths.h"
#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "display/SyntheticProfile.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepChoices.h"
#include "processing/StepFiles.h"
#include "processing/StepReference.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RunStepForm : public BaseStateTest {
protected:
    // The seismic example shot as MakeExampleProfile --seismic writes it: the example's samples
    // as 48 traces 2 m apart of 256 samples of 250 µs (or as many traces as asked for).
    std::string shot(int traces = 48, int samples = 0)
    {
        fs::create_directories(dir.path() / "ROHDATA");
        ResetPlotOptionDefaults();
        SyntheticProfile layout = ExampleProfileLayout();
        layout.Traces = traces;
        if (samples > 0) layout.Samples = samples;
        layout.TraceIncrement = 2.0f;
        layout.TimeIncrement = 250.0f;
        layout.TimeDimension = "\xB5s";
        const std::string data =
            dir.file("ROHDATA/S" + std::to_string(traces) + "N" + std::to_string(samples) + ".00T");
        EXPECT_TRUE(WriteSyntheticProfile(data, layout, ExampleProfileSample));
        return data;
    }
    // The radar example: 400 traces of 256 samples of 0.2 ns.
    std::string radar()
    {
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            if (!fs::exists(dir.path() / "ROHDATA" / name))
                fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
        return dir.file("ROHDATA/LINE1.00T");
    }
    // The profile made current as the main window has it when it opens the form.
    static void open(std::string data)
    {
        std::string failure;
        ASSERT_TRUE(OpenFlowInput(data, failure)) << failure;
    }
    // Every label the form offers chosen in turn, each parameter of its reference handed to
    // `check` with the label.
    template <typename F>
    static void forEachParameter(TProcessingStepForm& form, F check)
    {
        for (const StepReferenceEntry& entry : StepReferenceTable()) {
            if (form.LabelBox->findText(QString::fromStdString(entry.Label)) < 0) continue;
            form.LabelBox->setCurrentText(QString::fromStdString(entry.Label));
            for (const StepParameterInfo& p : entry.Parameters) check(entry.Label, p);
        }
    }
    static int field(const char* name)
    {
        constexpr const char* names[15] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1",
                                           "x2", "x3", "x4", "f1", "f2", "f3", "f4"};
        for (int k = 0; k < 15; ++k)
            if (std::string(names[k]) == name) return k;
        return -1;
    }
};

std::vector<float> SamplesOf(const std::string& data)
{
    ParameterFilePath = DataFilePairRule(data);
    ReadParameterFile(1, 1, 0);
    std::vector<float> all;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        std::vector<float> t;
        ReadTestTrace(data, i, &t);
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

} // namespace

// The proposals: the reference's values on the radar example; on the shot no radar time,
// frequency or velocity (the fields empty, each named in the shot's unit) and no count of
// traces above its 48 traces.
TEST_F(RunStepForm, ProposesNumbersThatFitTheProfile)
{
    struct Case {
        bool seismic;
        const char* label;
        const char* name;
        const char* proposed;
        const char* unit; // the unit the field's meaning ends with; "" for none
    };
    const Case cases[] = {
        {false, "bandpassfrequency", "p4", "50", "[MHz]"},
        {true, "bandpassfrequency", "p4", "", "[kHz]"},
        {false, "AGC-Gain", "p4", "8", "[ns]"},
        {true, "AGC-Gain", "p4", "", "[\xB5s]"},
        {true, "AGC-Gain", "p6", "100", "[factor]"},
        {false, "Kirchhoff migration", "p5", "0.1", "[m/ns]"},
        // A velocity of 0.1 m/ns is 100,000 m/s: no seismic velocity.
        {true, "Kirchhoff migration", "p5", "", "[m/s]"},
        {true, "Kirchhoff migration", "p4", "40", "[traces]"},
        // The hyperbolas' velocity is read in metres per the file's time unit.
        {true, "semblance", "p4", "", "[m/\xB5s]"},
        {false, "semblance", "p4", "0.1", "[m/ns]"},
        {true, "3D-semblance", "p4", "", "[m/\xB5s]"},
        {true, "dynamic correction", "p5", "", "[m/s]"},
        // 0.5 dB per 10 ns of radar data is 0.5 dB per µs on the shot: 32,000 dB over its 64 ms.
        {false, "gain function", "p6", "0.5", "[dB]"},
        {true, "gain function", "p6", "", "[dB]"},
        // The last trace of the window: 100 of the example's 400, all 48 of the shot.
        {false, "fk spectrum", "p5", "100", "[traces]"},
        {true, "fk spectrum", "p5", "48", "[traces]"},
        {false, "subtracting average", "p4", "51", "[traces]"},
        {true, "subtracting average", "p4", "48", "[traces]"},
        {true, "fk filter-lineparts", "p1", "48", "[traces]"},
        {true, "create 3D-ensembles", "p4", "48", "[traces]"},
        {true, "compensate stripes", "p3", "48", "[traces]"},
    };
    const std::string seismic = shot(), example = radar();
    for (const Case& c : cases) {
        open(c.seismic ? seismic : example);
        TProcessingStepForm form(nullptr, c.seismic ? seismic : example);
        form.LabelBox->setCurrentText(QString::fromLatin1(c.label));
        const int k = field(c.name);
        const std::string where = std::string(c.seismic ? "shot " : "radar ") + c.label + " " + c.name;
        EXPECT_EQ(form.ParameterEdits[k]->text().toLatin1().toStdString(), c.proposed) << where;
        const std::string meaning = form.ParameterLabels[k]->text().toLatin1().toStdString();
        if (*c.unit) {
            EXPECT_TRUE(meaning.ends_with(c.unit)) << where << ": " << meaning;
        } else {
            EXPECT_EQ(meaning.find('['), std::string::npos) << where << ": " << meaning;
        }
    }
}

// A field the step reads that is left empty is marked and named and the form stays; the step
// is never taken with 0 for it (TakeStep, which the main window and "add step" use, refuses it
// too). A field the step does not read may stay empty.
TEST_F(RunStepForm, AnEmptyFieldTheStepReadsIsRefusedWithItsName)
{
    struct Case {
        bool seismic;
        bool overProfile; // false: the form of "add step" of the flow editor
        const char* label;
        std::vector<const char*> cleared; // fields emptied by the user
        std::vector<const char*> marked;  // the fields marked as empty
        const char* problem;              // the form's problem line; "" when the step is taken
    };
    const char* tail = " is empty - the step reads it: type a value (an empty field is not taken as 0)";
    const std::string agc = std::string("p4 window length [\xB5s]") + tail;
    const std::string velocity = std::string("p5 migration velocity [m/ns]") + tail;
    const std::string type = std::string("type") + tail;
    const Case cases[] = {
        // The proposals left as they are: the shot's p4 (a radar time) is left empty; its p7 (an
        // amplitude of 0, read only with x1 = 1) is proposed as 0.
        {true, true, "AGC-Gain", {}, {"p4"}, agc.c_str()},
        {true, false, "AGC-Gain", {}, {"p4"}, agc.c_str()},
        {true, true, "bandpassfrequency", {}, {"p4", "p5", "p6", "p7"},
         "p4, p5, p6 and p7 are empty - the step reads them: type a value in each (an empty field is not taken as 0)"},
        {false, true, "bandpassfrequency", {}, {}, ""},
        // Emptied by the user on radar data.
        {false, true, "Kirchhoff migration", {"p5"}, {"p5"}, velocity.c_str()},
        {false, true, "bandpassfrequency", {"type"}, {"type"}, type.c_str()},
        // p1 is no number of AGC-Gain.
        {false, true, "AGC-Gain", {"p1"}, {}, ""},
    };
    const std::string seismic = shot(), example = radar();
    for (const Case& c : cases) {
        const std::string input = c.seismic ? seismic : example;
        open(input);
        TProcessingStepForm form(nullptr, c.overProfile ? input : std::string());
        form.LabelBox->setCurrentText(QString::fromLatin1(c.label));
        for (const char* name : c.cleared) (std::string(name) == "type" ? form.TypeEdit : form.ParameterEdits[field(name)])->clear();
        form.RunButton->click();
        const std::string where = std::string(c.seismic ? "shot " : "radar ") + c.label;
        EXPECT_EQ(form.ProblemLabel->text().toLatin1().toStdString(), c.problem) << where;
        EXPECT_EQ(form.result() == QDialog::Accepted, !*c.problem) << where;
        for (int k = -1; k < 15; ++k) {
            QLineEdit* edit = k < 0 ? form.TypeEdit : form.ParameterEdits[k];
            const std::string name = k < 0 ? "type" : form.ParameterLabels[k]->text().left(2).toStdString();
            const bool marked = std::any_of(c.marked.begin(), c.marked.end(), [&](const char* m) { return name == m; });
            EXPECT_EQ(!edit->styleSheet().isEmpty(), marked) << where << " " << name;
        }
        StepParameters step;
        std::string failure;
        EXPECT_EQ(form.TakeStep(step, failure), !*c.problem) << where;
        if (c.marked.size() == 1) {
            EXPECT_EQ(failure, c.problem) << where;
        }
        // A field the step does not read, emptied: 0.
        if (!*c.problem && !c.cleared.empty()) {
            EXPECT_EQ(step.p1, 0) << where;
        }
    }
}

// Every label from the form on the shot, first with the numbers it proposes: a step that reads
// a field left empty is not run and the field is marked. Then with the empty fields filled as a
// user who knows the data does (the reference's radar values carried to the same samples: times
// 1250 times, frequencies 1/1250 of the reference's, velocities 0.1 m/ns as 3200 m/s (0.0032
// m/µs where the field reads metres per time unit), a gain of
// 0.5 dB per 10 ns, 0.01 dB a sample, as 0.00004 dB per µs, distances at the same traces and
// the example's amplitudes, as the shot's samples are the example's): the form
// takes every label, and each step writes an output of finite samples, all zero only when it
// says so, or names why not.
TEST_F(RunStepForm, EveryLabelRunsFromTheFormOnASeismicShot)
{
    const std::string seismic = shot();
    for (const StepChoice& choice : ProcessingStepChoices()) {
        const std::string& label = choice.Label;
        const auto reference = FindStepReference(label);
        ASSERT_TRUE(reference.has_value()) << label;
        open(seismic);
        Dialogs().reset();
        Dialogs().install();
        TProcessingStepForm form(nullptr, seismic);
        form.LabelBox->setCurrentText(QString::fromLatin1(label.c_str()));
        if (StepNeedsSecondDataFile(label)) form.SecondFileEdit->setText(QString::fromStdString(seismic));
        bool anyEmpty = false;
        for (int k = 0; k < 15; ++k) anyEmpty |= form.ParameterEdits[k]->text().isEmpty();
        // The form blocks on an empty field only where the step with its other values reads it
        // (the bin width of "make equidist.traces" only with type 1).
        std::string line = label + " " + form.GroupEdit->text().toStdString() + " " + form.TypeEdit->text().toStdString();
        for (int k = 0; k < 15; ++k)
            line += " " + (form.ParameterEdits[k]->text().isEmpty() ? std::string("0") : form.ParameterEdits[k]->text().toStdString());
        StepParameters asTyped;
        ASSERT_TRUE(ParseStepLine(line, asTyped)) << line;
        bool anyEmptyRead = false;
        for (int k = 0; k < 15; ++k)
            anyEmptyRead |= form.ParameterEdits[k]->text().isEmpty() &&
                            StepReadsParameter(asTyped, form.ParameterLabels[k]->text().left(2).toStdString());
        form.RunButton->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, !anyEmptyRead) << label << ": " << form.ProblemLabel->text().toStdString();
        for (int k = 0; k < 15; ++k) {
            QLineEdit* edit = form.ParameterEdits[k];
            if (!edit->text().isEmpty()) continue;
            EXPECT_EQ(edit->styleSheet().isEmpty(),
                      !StepReadsParameter(asTyped, form.ParameterLabels[k]->text().left(2).toStdString()))
                << label << " " << k;
            const std::string name = form.ParameterLabels[k]->text().left(2).toStdString();
            for (const StepParameterInfo& p : reference->Parameters) {
                if (p.Name != name) continue;
                const double radarValue = std::atof(p.Default.c_str());
                const double factor = p.Unit == StepTimeUnit        ? 1250.0
                                      : p.Unit == StepFrequencyUnit ? 1.0 / 1250.0
                                      : p.Unit == StepGainRateUnit  ? 0.01 / 250.0 / 0.5
                                      : p.Unit == StepDistancePerTimeUnit ? 0.032 // 3200 m/s in m/µs
                                      // Distances at the same traces: 2 m a trace in place of 0.05 m.
                                      : p.Unit == StepDistanceUnit ? 40.0
                                      // The shot's samples are the example's.
                                      : p.Unit == StepAmplitudeUnit ? 1.0
                                                                    : 32000.0;
                edit->setText(QString::number(radarValue * factor, 'g', 6));
            }
        }
        if (anyEmpty) form.RunButton->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << label << ": " << form.ProblemLabel->text().toStdString();
        StepParameters step;
        std::string failure;
        ASSERT_TRUE(form.TakeStep(step, failure)) << label << ": " << failure;
        ChooseSecondDataFile(StepNeedsSecondDataFile(label) ? form.SecondFile() : std::string());
        open(seismic);
        ProcessingLabelNumber = 1;
        CurrentStepParameters = step;
        const FlowRunOutcome outcome = RunStepOnInput(form.StepFile());
        const std::vector<std::string> texts = Dialogs().texts();
        if (!outcome.Done) {
            EXPECT_FALSE(outcome.Failure.empty() && texts.empty()) << label;
            continue;
        }
        const std::vector<float> samples = SamplesOf(outcome.DataFile);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); })) << label;
        const bool allZero = std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; });
        const bool said = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("every sample of the output is 0") != std::string::npos;
        });
        EXPECT_EQ(allZero, said) << label << " " << testing::PrintToString(texts);
        fs::remove(outcome.DataFile);
        fs::remove(outcome.ParameterFile);
    }
}

// The counts proposed on profiles of 48, 47 and 3 traces and on the radar example (400): no
// count of traces above the profile's, and the fields that combine into a count of traces
// keep their relation: the groups of "resort-group" (p4 groups of p5 traces) hold every trace
// (the reference: p5 = the file's trace count / p4), the kept trace of "compress" lies in its
// group, a window or range of traces starts before it ends.
TEST_F(RunStepForm, ProposedCountsOfTracesFitTheProfile)
{
    struct Group {
        int traces; // 0: the radar example
        const char* groups;
        const char* perGroup;
    };
    // By hand: 48 = 2 x 24, 400 = 2 x 200; 47 and 3 are odd: one group of all traces.
    const Group resort[] = {{48, "2", "24"}, {47, "1", "47"}, {3, "1", "3"}, {0, "2", "200"}};
    struct Relation {
        const char* label;
        const char* first;
        const char* second;
        const char* kind; // "product": first x second = traces; "order": first <= second
    };
    const Relation relations[] = {
        {"resort-group", "p4", "p5", "product"},  {"compress", "p6", "p4", "order"},
        {"fk spectrum", "p4", "p5", "order"},       {"2D-Walsh spectrum", "p4", "p5", "order"},
        {"compensate stripes", "p2", "p3", "order"},
        {"bandpassfrequency", "p2", "p3", "order"}, {"normalize profiles", "p2", "p3", "order"},
    };
    const std::string example = radar();
    for (const Group& g : resort) {
        const std::string data = g.traces > 0 ? shot(g.traces) : example;
        const int traces = g.traces > 0 ? g.traces : 400;
        open(data);
        TProcessingStepForm form(nullptr, data);
        const std::string where = std::to_string(traces) + " traces";
        form.LabelBox->setCurrentText(QStringLiteral("resort-group"));
        EXPECT_EQ(form.ParameterEdits[field("p4")]->text().toStdString(), g.groups) << where;
        EXPECT_EQ(form.ParameterEdits[field("p5")]->text().toStdString(), g.perGroup) << where;
        const auto value = [&form](const char* name) { return form.ParameterEdits[field(name)]->text().toDouble(); };
        for (const Relation& r : relations) {
            form.LabelBox->setCurrentText(QString::fromLatin1(r.label));
            const std::string rwhere = where + " " + r.label + " " + r.first + " " + r.second;
            if (std::string(r.kind) == "product") {
                EXPECT_EQ(value(r.first) * value(r.second), traces) << rwhere;
            } else {
                EXPECT_LE(value(r.first), value(r.second)) << rwhere;
            }
        }
        // Every count of traces of every label within the profile.
        forEachParameter(form, [&](const std::string& label, const StepParameterInfo& p) {
            if (p.Unit != StepTracesUnit || field(p.Name.c_str()) < 0) return;
            EXPECT_LE(value(p.Name.c_str()), traces) << where << " " << label << " " << p.Name;
        });
    }
}

// On a shot of 100 samples per trace no sample number or count of samples above them is
// proposed (the reference's last sample 256 of a window, 32767 for "to the last sample").
TEST_F(RunStepForm, ProposedSampleNumbersFitTheTraces)
{
    const std::string data = shot(48, 100);
    open(data);
    TProcessingStepForm form(nullptr, data);
    forEachParameter(form, [&form](const std::string& label, const StepParameterInfo& p) {
        if (p.Unit != "samples") return;
        QLineEdit* edit = p.Name == "type" ? form.TypeEdit : form.ParameterEdits[field(p.Name.c_str())];
        EXPECT_LE(edit->text().toDouble(), 100) << label << " " << p.Name;
    });
    form.LabelBox->setCurrentText(QStringLiteral("fk spectrum"));
    EXPECT_EQ(form.ParameterEdits[field("p7")]->text().toStdString(), "100");
    form.LabelBox->setCurrentText(QStringLiteral("compensate stripes"));
    EXPECT_EQ(form.ParameterEdits[field("p1")]->text().toStdString(), "100");
}

// The window fits the fields of each label: after a tall form ("correct max. phase") a label
// with few fields takes a smaller window, and no form is taller than a 1366 x 768 screen
// leaves room for (its title bar and a panel of about 40 pixels each).
TEST_F(RunStepForm, TheWindowFitsTheFieldsOfEachLabel)
{
    const std::string seismic = shot(), example = radar();
    for (const std::string& data : {seismic, example}) {
        open(data);
        TProcessingStepForm form(nullptr, data);
        form.show();
        QApplication::processEvents();
        const auto choose = [&form](const std::string& label) {
            form.LabelBox->setCurrentText(QString::fromStdString(label));
            QApplication::processEvents();
            return form.height();
        };
        const int tall = choose("correct max. phase");
        const int small = choose("root");
        EXPECT_LT(small, tall) << data;
        EXPECT_EQ(small, form.sizeHint().height()) << data;
        EXPECT_EQ(choose("correct max. phase"), tall) << data;
        for (const StepChoice& choice : ProcessingStepChoices()) {
            const int height = choose(choice.Label);
            EXPECT_EQ(height, form.sizeHint().height()) << data << " " << choice.Label;
            EXPECT_LE(height, 768 - 80) << data << " " << choice.Label;
            EXPECT_LE(form.width(), 1366) << data << " " << choice.Label;
        }
    }
}

// Every field of every label shows the unit of the value the step reads, in the profile's
// units: the reference's units by hand for the radar example (ns, METER) and the shot (µs,
// METER); a time unit only for a time, a frequency unit only for a frequency.
TEST_F(RunStepForm, EveryFieldShowsTheUnitOfItsValue)
{
    struct Unit {
        const char* reference;
        const char* radar;
        const char* shot;
    };
    const Unit units[] = {
        {StepTimeUnit, "ns", "\xB5s"},
        {StepFrequencyUnit, "MHz", "kHz"},
        {StepVelocityUnit, "m/ns", "m/s"},
        {StepDistancePerTimeUnit, "m/ns", "m/\xB5s"},
        // Both profiles in metres; a rate per nanosecond on the radar profile, per second on the shot.
        {StepDistanceUnit, "m", "m"},
        {StepTimeRateUnit, "per ns", "per s"},
    };
    const std::string seismic = shot(), example = radar();
    for (const bool onShot : {false, true}) {
        const std::string data = onShot ? seismic : example;
        open(data);
        TProcessingStepForm form(nullptr, data);
        forEachParameter(form, [&](const std::string& label, const StepParameterInfo& p) {
            const int k = field(p.Name.c_str());
            if (k < 0) return;
            std::string unit = p.Unit;
            for (const Unit& u : units)
                if (p.Unit == u.reference) unit = onShot ? u.shot : u.radar;
            const std::string expected = p.Name + " " + p.Meaning + (p.Unit == "-" ? "" : " [" + unit + "]");
            EXPECT_EQ(form.ParameterLabels[k]->text().toLatin1().toStdString(), expected)
                << (onShot ? "shot " : "radar ") << label;
        });
    }
}
