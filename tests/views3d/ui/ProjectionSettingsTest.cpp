// The 3D-processing window's "3D-project/reconstr.": its settings are asked for while it is
// chosen, OK refuses settings the run cannot use, and the load then runs with what was typed.

#include "views3d/ui/Qdx3DProcessingForm.h"

#include "Load3DTestSupport.h"
#include "display/ui/FormControls.h"

#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>

#include <numbers>

namespace {

struct Typed {
    const char* frequency;
    const char* velocity;
    const char* timeThreshold;
    const char* lateralThreshold;
    const char* refusal; // "" when OK closes the window
};

void Type(TQdx3DProcessingForm& form, const Typed& t)
{
    form.ProjectionFilter3DFrequency->setText(QString::fromLatin1(t.frequency));
    form.ProjectionFilter3DVelocity->setText(QString::fromLatin1(t.velocity));
    form.ProjectionFilter3DTimeThreshold->setText(QString::fromLatin1(t.timeThreshold));
    form.ProjectionFilter3DLateralThreshold->setText(QString::fromLatin1(t.lateralThreshold));
}

} // namespace

TEST(ProjectionSettings, TheChoiceAsksForItsSettingsAndRefusesWhatTheRunCannotUse)
{
    TQdx3DProcessingForm form;
    form.GroupBox2->setVisible(false);
    form.FormShow();
    EXPECT_FALSE(form.ProjectionFilter3DPanel->isEnabled()) << "open while another preparation is chosen";
    form.PrimaryPreparation->SetItemIndex(4);
    EXPECT_TRUE(form.ProjectionFilter3DPanel->isEnabled());
    // Never given: the values the step's reference starts from.
    EXPECT_EQ(form.ProjectionFilter3DCellSize->value(), 4);
    EXPECT_EQ(form.ProjectionFilter3DFrequency->text(), "400");
    EXPECT_EQ(form.ProjectionFilter3DVelocity->text(), "0.1");

    const Typed rows[] = {
        {"0", "0.1", "2", "2", "3D-project/reconstr.: nominal frequency 0 is not above 0"},
        {"abc", "0.1", "2", "2", "3D-project/reconstr.: nominal frequency - 'abc' is not a valid floating point value"},
        {"100", "-0.1", "2", "2", "3D-project/reconstr.: velocity -0.1 is not above 0"},
        {"100", "0.1", "", "2", "3D-project/reconstr.: threshold time projection - '' is not a valid floating point value"},
        {"100", "0.1", "1.5", "2.5", ""},
    };
    form.ProjectionFilter3DCellSize->setValue(1);
    form.ProjectionFilter3DGroupBox->SetItemIndex(2);
    for (const Typed& r : rows) {
        Dialogs().reset();
        form.setResult(-1);
        Type(form, r);
        form.OkClick();
        const bool refused = *r.refusal != '\0';
        EXPECT_EQ(form.result(), refused ? -1 : int{QDialog::Accepted}) << r.frequency << " " << r.velocity;
        EXPECT_EQ(MessageTexts(), refused ? std::vector<std::string>{r.refusal} : std::vector<std::string>{});
    }
    form.FormClose();
    EXPECT_EQ(Volume3DPreparation[1], 4);
    const Volume3DProjectionSettingsRecord& s = Volume3DProjectionSettings[1];
    EXPECT_EQ(s.CellSize, 1);
    EXPECT_EQ(s.Integers[0], 2);
    EXPECT_FLOAT_EQ(s.Reals[0], 100.0f);
    EXPECT_FLOAT_EQ(s.Reals[1], 0.1f);
    EXPECT_FLOAT_EQ(s.Reals[2], 1.5f);
    EXPECT_FLOAT_EQ(s.Reals[3], 2.5f);

    // Shown again: the settings given, not the reference's.
    TQdx3DProcessingForm again;
    again.FormShow();
    EXPECT_EQ(again.ProjectionFilter3DCellSize->value(), 1);
    EXPECT_EQ(again.ProjectionFilter3DFrequency->text(), "100");
    EXPECT_EQ(again.ProjectionFilter3DLateralThreshold->text(), "2.5");
}

// The settings typed into the window reach the load: a block of 10 x 10 traces x 10 samples of
// amplitude 1001 in cells of 1 wavelength (100 MHz, 0.1 m/ns: 1 m and 10 ns) keeps 0.8 x 1001,
// stored as 801, and everything else becomes 0.
TEST(ProjectionSettings, TheLoadRunsWithTheSettingsTyped)
{
    TempDir dir;
    RecordingLoadWindow window;
    const std::string name = dir.file("B.DAT");
    WriteVolumeFile(name, {.Ensembles = LinesOf(std::vector<int>(20, 30)), .Samples = 64, .TraceIncrement = 0.5f,
                           .LineIncrement = 0.5f, .TimeIncrement = 1.0f, .Value = [](int trace, int sample) {
                               const int line = (trace - 1) / 30 + 1, position = (trace - 1) % 30 + 1;
                               if (line > 10 || position < 11 || position > 20 || sample < 21 || sample > 30) return 0.0f;
                               return static_cast<float>(std::lround(1001.0 * std::cos(0.5 * std::numbers::pi * sample)));
                           }});
    TQdx3DProcessingForm form;
    form.GroupBox2->setVisible(false);
    form.FormShow();
    form.PrimaryPreparation->SetItemIndex(4);
    form.ProjectionFilter3DCellSize->setValue(1);
    Type(form, {"100", "0.1", "2", "2", ""});
    form.OkClick();
    form.FormClose();
    Dialogs().reset();
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Cell(Volume3D, 15, 5, 22), 801);
    EXPECT_EQ(Cell(Volume3D, 5, 15, 22), 0);
}
