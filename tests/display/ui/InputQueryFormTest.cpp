/*
 * Answers the two questions of the query window, one about volumes too large to show and one about
 * picks that do not fit the profile, and checks what each button leaves behind. The volume answers
 * end up in two global flags; the pick answers run a callback or recompute the main picks. Where
 * the window runs its own event loop, the click is put on a zero timer beforehand, since the call
 * does not return until a button has been pressed.
 */
#include "display/ui/InputQueryForm.h"

#include "base/SharedState.h"
#include "state/Volume3D.h"
#include "state/PlotSettings.h"
#include "display/PickFiles.h"
#include "support/ScriptedDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class InputQueryFormTest : public ::testing::Test {
protected:
    static void resetAll()
    {
        resetVolume3DState();
        resetSharedState();
        resetPickFilesState();
        resetPlotSettingsState();
    }
};

TEST_F(InputQueryFormTest, VolumeLabelsAndTheSubdivideChoice)
{
    struct Case {
        int x, y, samples;
        bool xShown, yShown, zShown, subdivide;
    } cases[] = {
        {3000, 100, 500, true, false, false, true},
        {3000, 100, 3000, true, false, true, false},
        {100, 2049, 500, false, true, false, false},
        {2048, 2048, 2048, false, false, false, false},
    };
    for (const Case& c : cases) {
        TInputQueryForm form;
        Volume3DTraceCount = c.x;
        Volume3DLineCount = c.y;
        SamplesPerTrace = std::uint16_t(c.samples);
        // isVisibleTo also asks the parents in between, so the labels would count as hidden if
        // their group box were.
        form.Max3DDataPointsGroupBox->setVisible(true);
        form.FormShow();
        EXPECT_EQ(form.Max3DXLabel->isVisibleTo(&form), c.xShown) << c.x;
        EXPECT_EQ(form.Max3DYLabel->isVisibleTo(&form), c.yShown) << c.y;
        EXPECT_EQ(form.Max3DZLabel->isVisibleTo(&form), c.zShown) << c.samples;
        EXPECT_EQ(form.Max3DSubdivide->isEnabled(), c.subdivide) << c.x << " " << c.samples;
        EXPECT_FALSE(form.PickTraceCheck->isVisibleTo(&form));
    }
    TInputQueryForm form;
    Volume3DTraceCount = 3000;
    SamplesPerTrace = 3000;
    form.FormShow();
    EXPECT_EQ(form.Max3DXLabel->text(), "max. traces of 2048 reached in line direction");
    EXPECT_EQ(form.Max3DZLabel->text(), "max. sample points of 2048 reached in time direction");
    Volume3DLineCount = 2500;
    // FormShow reads the counts anew, so a label can be checked after a change without a new
    // window.
    form.FormShow();
    EXPECT_EQ(form.Max3DYLabel->text(), "max. traces of 2048 reached perpendicular to line drection");
}

TEST_F(InputQueryFormTest, TheAnswerOfTheVolumeQuestion)
{
    Volume3DTraceCount = 3000;
    for (int button = 0; button < 3; ++button) {
        resetVolume3DState();
        // The reset above may clear the count too. It has to exceed 2048 for Max3DSubdivide to be
        // enabled; a click on a disabled button does nothing, and exec would never return.
        Volume3DTraceCount = 3000;
        InputQueryForm = new TInputQueryForm;
        InputQueryForm->Max3DDataPointsGroupBox->setVisible(true);
        QPushButton* choice = button == 0   ? InputQueryForm->Max3DRescale
                              : button == 1 ? InputQueryForm->Max3DSubdivide
                                            : InputQueryForm->Max3DCancel;
        // The timer is started before exec, which blocks; it fires once the dialog's event loop
        // runs.
        QTimer::singleShot(0, choice, &QPushButton::click);
        InputQueryForm->exec();
        delete InputQueryForm;
        // Deleting the window also clears the global pointer, so it never points at a destroyed
        // window.
        EXPECT_EQ(InputQueryForm, nullptr);
        // Cancel is button 2 and leaves both flags false.
        EXPECT_EQ(Volume3DRescale, button == 0);
        EXPECT_EQ(Volume3DSubdivide, button == 1);
    }
}

TEST_F(InputQueryFormTest, PickTraceCheckRunsTheChosenRecomputation)
{
    for (int button = 0; button < 3; ++button) {
        int traceNumbers = 0, distances = 0;
        TInputQueryForm form;
        // The callbacks only count, so the test sees which one ran and that it ran once. Cancel
        // runs neither, yet closes the window like the others.
        form.UpdatePickTraceNumbers = [&] { ++traceNumbers; };
        form.UpdatePickDistances = [&] { ++distances; };
        form.PickTraceCheck->setVisible(true);
        form.show();
        QPushButton* choice = button == 0   ? form.PickTraceCheckUpdateTraceNo
                              : button == 1 ? form.PickTraceCheckUpdateDistance
                                            : form.PickTraceCheckCancel;
        choice->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(traceNumbers, button == 0 ? 1 : 0);
        EXPECT_EQ(distances, button == 1 ? 1 : 0);
    }
}

TEST_F(InputQueryFormTest, TheQuestionsActOnTheMainPicksAndTheVolumeFlags)
{
    // With a start of 0 and steps of 0.5, the distance is (trace - 1) * 0.5: trace 3 gives 1.0 and
    // trace 5 gives 2.0. The other way, 4.5 / 0.5 + 1 gives trace 10.
    TraceIncrement = 0.5f;
    ProfileStartPosition = 0;
    for (int trace : {3, 5}) {
        PickRecord p;
        p.TraceNumber = trace;
        p.Distance = 99;
        MainPicks.Add(p);
    }
    // The window does not exist yet; AskPickTraceCheck creates it. So the lambda reads the global
    // pointer when the timer fires instead of capturing it now.
    QTimer::singleShot(0, [] { InputQueryForm->PickTraceCheckUpdateDistance->click(); });
    AskPickTraceCheck();
    EXPECT_EQ(InputQueryForm, nullptr);
    EXPECT_EQ(double(MainPicks.Pick(1).Distance), 1.0);
    EXPECT_EQ(double(MainPicks.Pick(2).Distance), 2.0);

    MainPicks.Pick(2).Distance = 4.5;
    QTimer::singleShot(0, [] { InputQueryForm->PickTraceCheckUpdateTraceNo->click(); });
    AskPickTraceCheck();
    EXPECT_EQ(int(MainPicks.Pick(2).TraceNumber), 10);

    // Choosing to rescale must also clear this older answer, or both flags would be set at once.
    Volume3DSubdivide = true; // from an earlier question
    Volume3DTraceCount = 3000;
    QTimer::singleShot(0, [] { InputQueryForm->Max3DRescale->click(); });
    AskMax3DDataPoints();
    EXPECT_TRUE(Volume3DRescale);
    EXPECT_FALSE(Volume3DSubdivide);
    EXPECT_EQ(InputQueryForm, nullptr);
}

TEST_F(InputQueryFormTest, TheWindowFitsTheLargerPanel)
{
    TInputQueryForm form;
    form.PickTraceCheck->setVisible(true);
    // Opened with show() and not exec(), so the test goes on at once and needs no button press.
    form.show();
    EXPECT_EQ(form.width(), 302);
    EXPECT_EQ(form.height(), 152);
    EXPECT_EQ(form.PickTraceCheckLabel->text(), "pick tracenos do not match tracenumbers of the profile");
}

} // namespace
