// The modelling window: its controls, the enable rules of the parameter transfer, the round
// trip of the records through the controls, loading a model, the redraw, the plot reset and
// the clipboard copy.

#include "display/ui/FormHelpers.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/ModellingProcedures.h"

#include "display/ui/PlotOptionsForm.h"
#include "display/ui/UserGuide.h"
#include "output/print/PrintPreview.h"

#include "base/SharedState.h"
#include "modelling/FDParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelTypeTables.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeCurves.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "display/PickFiles.h"
#include "display/PlotScale.h"
#include "display/SyntheticProfile.h"
#include "platform/AnsiText.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// Tests the modelling window together with the free procedures that work on it.
// ParametersToControls writes the global records into the controls and applies the enable rules,
// ControlsToParameters reads the edits back, and RedrawModellingWindow draws the model into Image1
// and the travel times into Image2. A test sets one side, runs the transfer or a button's handler,
// and looks at the other side, at pixels or at files in a temporary project directory. The
// records, limits and pick sets are globals that outlive the form, so tests set the values they
// depend on and some put them back at the end.
class ModellingFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project directory is set before the window is created, and its MODEL folder is where
        // the tests save and look for model files.
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directory(dir.path() / "MODEL");
        form = std::make_unique<TModellingForm>();
    }
    void TearDown() override { form.reset(); }

    // Searches by object name and type. A miss is reported with the name but does not stop the
    // test, so loops that use the result skip a null pointer.
    template <class T> T* Find(const char* name) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // In an editable box this types the text, whether or not it is in the list; the test of a
    // refused wave type depends on that.
    void SetCombo(QComboBox* box, const char* text) { box->setCurrentText(QString::fromLatin1(text)); }
    // isEnabled is also false for a control whose parent is disabled, so a rule that switches off
    // a whole box is seen here too.
    bool Enabled(const char* name) const { return Find<QWidget>(name)->isEnabled(); }
    // The area is held by the Model... globals, the View... globals and the model record. Setting
    // them alike gives an unzoomed view; a test that wants a zoom changes the View... values
    // afterwards.
    void SetArea(float x0, float x1, float z0, float z1)
    {
        ModelXMin = ViewXMin = x0;
        ModelXMax = ViewXMax = x1;
        ModelZMin = ViewZMin = z0;
        ModelZMax = ViewZMax = z1;
        Model->XMin = x0;
        Model->XMax = x1;
        Model->ZMin = z0;
        Model->ZMax = z1;
    }
    // Shows the window at a fixed size and lays it out.
    void ShowSized()
    {
        form->resize(1000, 700);
        form->show();
        // Pixel tests need the final sizes of the pictures. The second pass handles events that
        // the first one caused.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A seismic model's ray tracing on a 1 m grid as typed into the window: the model and pick
    // names, then the shot (x, z) and the receiver line from (x, z) to (x, z).
    void SetSeismicRayTracing(const char* model, const char* picks, const std::array<const char*, 6>& geometry)
    {
        // The type is passed by reference, hence the variable: direction 2 shows it in the box,
        // and direction 1 would read the box into it.
        int type = ModelTypeSeismic;
        TransferModelType(type, 2);
        FDParameters.ModelType = ModelTypeSeismic;
        // Has to run before the edits are filled, as it overwrites them with the values of the
        // records.
        ParametersToControls();
        form->FileNameEdit->setText(model);
        form->RayFileNameEdit->setText(picks);
        form->RayDXEdit->setText("1");
        // Same order as the geometry array: shot x and z, then x and z of the receiver line's
        // start and of its end.
        QLineEdit* edits[] = {form->RaySourceXEdit, form->RaySourceZEdit, form->RayRecXSEdit,
                              form->RayRecZSEdit,   form->RayRecXEEdit,   form->RayRecZEEdit};
        for (std::size_t k = 0; k < geometry.size(); ++k) edits[k]->setText(geometry[k]);
    }

    // Layer n flat at depth z from x 0 to 20 with vp (and vs 0, density 2).
    static void FlatLayer(int n, float z, float vp)
    {
        // In the point's list the first value is x and the third is z; the empty braces set the
        // gradients to 0, so the velocity is constant within the layer.
        Model->layer(n).PointCount = 2;
        Model->layer(n).point(1) = {0, 0, z, {vp, 0, 2}, {}, 0};
        Model->layer(n).point(2) = {20, 0, z, {vp, 0, 2}, {}, 0};
    }
    // The pixels of the first shot's curve in the travel-time picture, drawn with its points.
    int CurvePixels()
    {
        form->showtraveltimepoints2->setChecked(true);
        // The order counts: the display options are read first, then the time axis is fitted to
        // the picks shown, and the drawing uses both.
        ReadTravelTimeDisplay();
        ComputeTravelTimeRange();
        RedrawModellingWindow(false, false, false, true);
        const QImage& times = form->Image2->Picture();
        // Entry 1 is the colour of the first shot. Alpha is masked off on both sides, so plain
        // colours are compared; the result is 0 when no curve was drawn.
        const QRgb curve = ColorValueToQColor(RayColours[1]).rgb() & 0xFFFFFF;
        int n = 0;
        for (int x = 0; x < times.width(); ++x)
            for (int y = 0; y < times.height(); ++y) n += (times.pixel(x, y) & 0xFFFFFF) == curve;
        return n;
    }

    TempDir dir;
    std::unique_ptr<TModellingForm> form;
};

TEST_F(ModellingFormTest, ControlsExistWithTheirCaptionsItemsAndInitialChecks)
{
    EXPECT_EQ(form->objectName(), "ModellingForm");
    EXPECT_EQ(form->windowTitle(), "model generation/modelling");
    // Creating the window also sets the global pointer that the free procedures use.
    EXPECT_EQ(ModellingForm, form.get());
    ASSERT_NE(Model, nullptr);
    ASSERT_NE(OverlayModel, nullptr);

    struct Action {
        const char* name;
        const char* caption;
        bool checked;
    };
    const Action actions[] = {
        {"ShowColorBars", "ColorBars", false},
        {"showmodelpoints1", "model&points", true},
        {"showmodellayers1", "model&layers", true},
        {"showmodelparameters1", "modelparameters", false},
        {"datatraveltimes1", "&data traveltimes", false},
        {"calctraveltimes1", "&calc. traveltimes", false},
        {"calcrays1", "calc. ra&ys", false},
        {"showtraveltimepoints1", "show data traveltimepoints", true},
        {"showtraveltimepoints2", "show calc. traveltimepoints", true},
        {"showtraveltimelines0", "show data traveltimelines", true},
        {"showtraveltimelines1", "sho&w calc. traveltimelines", false},
        {"showadditionalmodel1", "show &additional models", false},
        {"show1Dmodels1", "show &1D models", false},
        {"showadditionalrasterfile1", "show additional rasterfile", false},
        {"calculatetraveltimedifferences1", "calculate traveltime &differences using actual coord.projection", false},
        {"calculatetraveltimedifferencesusingallcoordinates1", "calculate traveltime differences using all coordinates",
         false},
        {"exportcalctraveltimestoASCII1", "export calc.traveltimes to ASCII", false},
        {"exportdatatraveltimestoASCII1", "export data traveltimes to ASCII", false},
        {"Reset1", "&Reset", false},
        {"copytoclipboard1", "copy &to clipboard", false},
    };
    for (const Action& a : actions) {
        QAction* action = Find<QAction>(a.name);
        // Find has already reported the missing action; going on lets the rest of the table be
        // checked.
        if (!action) continue;
        EXPECT_EQ(action->text().toStdString(), a.caption) << a.name;
        // An action that cannot be checked reports false, so plain commands have false in the
        // table.
        EXPECT_EQ(action->isChecked(), a.checked) << a.name;
    }

    struct Check {
        const char* name;
        const char* caption;
    };
    const Check checks[] = {{"TopographyBox", "topography"},
                            {"AltitudeBox", "altitude"},
                            {"ViewShotNumberInBoldWithoutOtherShots", "hide other shots"},
                            {"colorraysbasedontraveltimedifferences1", "color rays on dt's"}};
    for (const Check& c : checks) {
        QCheckBox* box = Find<QCheckBox>(c.name);
        if (box) {
            EXPECT_EQ(box->text().toStdString(), c.caption) << c.name;
        }
    }

    struct Items {
        const char* name;
        QStringList items;
    };
    const Items combos[] = {
        {"WaveTypeBox", {"electromagnetic", "seismic(elastic)", "acoustic", "sh-seismic"}},
        {"SignalType",
         {"Kuepper", "sine", "Ricker", "digitized signal", "Kuepper 4 Extr. damped", "Kuepper 6 Extr. damped",
          "sine continuous", "Klauder"}},
        {"OutputType", {"total wavefield", "single line", "several single lines"}},
        {"RayTracingType", {"network", "FD-Vidale", "wavefront-inversion"}},
    };
    for (const Items& c : combos) {
        QComboBox* box = Find<QComboBox>(c.name);
        if (!box) continue;
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        // The lists are compared as a whole, so a missing, added or moved item fails.
        EXPECT_EQ(items, c.items) << c.name;
    }
    const Items radios[] = {
        {"TravelTimeProject", {"x-project", "y-project", "z-project"}},
        {"SecCoordBox", {"y-coord.", "z-coord."}},
        {"SeismicSourceGroup", {"p-source", "s-source"}},
        {"LayerTypeBox", {"layer", "circle", "rectangle", "triangle"}},
    };
    for (const Items& r : radios) {
        TRadioGroup* group = Find<TRadioGroup>(r.name);
        if (!group) continue;
        QStringList items;
        for (int i = 0; i < group->ItemCount(); ++i) items << group->Item(i)->text();
        EXPECT_EQ(items, r.items) << r.name;
    }
    QSpinBox* colour = Find<QSpinBox>("colorraySpinEdit");
    EXPECT_EQ(colour->minimum(), 50);
    EXPECT_EQ(colour->maximum(), 300);
    EXPECT_EQ(colour->value(), 100);

    // Every control the parameter transfer names.
    for (const char* name :
         {"Image1", "Image2", "Dpb1", "ColorBarsImage", "ImageShowSize", "dpb1help", "VerScrollBar1", "HorScrollBar1",
          "VerScrollBar2", "HorScrollBar2", "XMinEdit", "XMaxEdit", "ZMinEdit", "ZMaxEdit", "FileNameEdit",
          "LayerNumberEdit", "AltitudeReferenceEdit", "YCoordEdit", "ViewShotNumberInBold", "colorrayPanel",
          "ManualZoomButton", "CopyToClipboardButton", "FDButton", "AdaptActualReflector", "ResetPlotButton",
          "DeltaXEdit", "DeltaTEdit", "TMaxEdit", "NomFrequencyEdit", "NomFrequencyLabel", "FDMinFrequencyEdit",
          "FDMaxFrequencyEdit", "FDMinMaxFrequencyPanel", "SourceXLabel", "SourceXEdit", "SourceZLabel",
          "SourcezEdit", "RecXStartLabel", "RecXEndLabel", "RecZStartlabel", "RecZEndLabel", "RecXStartEdit",
          "RecZStartEdit", "RecXEndEdit", "RecZEndEdit", "TimeScaleEdit", "XZScaleLabel", "XZScaleEdit",
          "FD3DYMinEdit", "FD3DYMaxEdit", "FD3DYCoordEdit", "FD3DBox", "FD3DCheckBox", "EMRExcitation",
          "SeismicExcitation", "SeismicOutputBox", "EXInput", "EYInput", "EZInput", "HXInput", "HYInput", "HZInput",
          "EXOutput", "EYOutput", "EZOutput", "HXOutput", "HYOutput", "HZOutput", "VerDisplacement",
          "HorDisplacement", "FreeSurfaceCheck", "SourceType", "BoundaryConditions", "DXCrit", "DTCrit",
          "DTForDXCrit", "EleXIncrementEdit", "EleZIncrementEdit", "EleYIncrementEdit", "EleNXEdit", "EleNZEdit",
          "EleNYEdit", "Ele3DYMinEdit", "Ele3DYMaxEdit", "ElectricLoadIPGrid", "YMinEdit", "YMaxEdit",
          "TomoSpaceIncEdit", "MaxIterationsEdit", "ConvergenceSearchEdit", "StartCurvedRayEdit",
          "StartCurvedRayLabel", "TomoAverageXEdit", "TomoAverageZEdit", "DefaultModelChangeEdit", "ModelChangeAEdit",
          "ModelChangeBEdit", "MaxTimeEdit", "ThresholdEdit", "DefaultDataVarEdit", "StatCriterium",
          "CheckNoRayArea", "BeamBox", "BeamWeightBox", "CurvedRay", "ForceIterationCheck", "ShowRayMinVelEdit",
          "ShowRayMaxVelEdit", "ShowNRayEdit", "MaxBeamWidthEdit", "TomoMaxVelocityEdit", "TomoMinVelocityEdit",
          "FixFirstLayer", "MaxChangeForNewBestModel", "ShowColorRays", "ShowOnlyShotRec", "RayDXEdit",
          "RaySourceXEdit", "RaySourceZEdit", "RaySourceYEdit", "RayRecXSEdit", "RayRecZSEdit", "RayRecYSEdit",
          "RayRecXEEdit", "RayRecZEEdit", "OutputScaleEdit", "RayIterationEdit", "NetStarSizeEdit", "Ray3DYMinEdit",
          "Ray3DYMaxEdit", "CalcRaysCheck", "Exact_RaysCheck", "Smooth_RayCheck", "networkpanel", "FDRayPanel",
          "WaveFrontPanel", "RayFileNameLabel", "RayFileNameEdit", "RayOutputType", "RayOutputTypeLabel",
          "Reflections_check", "ReflectionsActLayer", "Ray3DCheckBox", "RaySourceZType", "RayRecZType",
          "RaySynchronizeDistancies", "SingleFileForDataTravelTimes", "RaySourceXLabel", "RaySourceZLabel",
          "RayRecXSLabel", "RayRecXELabel", "RayRecZSLabel", "RayRecZELabel", "RaySourceYLabel", "RayRecYSLabel",
          "StartFD", "StartRayButton", "StartTomoButton"})
        Find<QObject>(name);
}

TEST_F(ModellingFormTest, EnableRulesFollowTheChosenOptions)
{
    // Exploding reflector: FD-Vidale, shown and fixed.
    SetCombo(form->RayTracingType, "network");
    // Starts from "network", so the switch to FD-Vidale below is the work of the rule and not of
    // an earlier choice.
    SetCombo(form->RayOutputType, "exploding reflector");
    ParametersToControls();
    EXPECT_EQ(form->RayTracingType->currentText(), "FD-Vidale");
    EXPECT_FALSE(form->RayTracingType->isEnabled());
    // The window is not shown in this test, so isVisible would be false for both panels; isHidden
    // tells them apart.
    EXPECT_FALSE(form->FDRayPanel->isHidden());
    EXPECT_TRUE(form->networkpanel->isHidden());
    EXPECT_TRUE(GridRayTracing);
    EXPECT_FALSE(NetworkRayTracing);
    EXPECT_TRUE(form->Reflections_check->isChecked());

    // Wavefront inversion: no ray positions, file name or output type, whatever the output.
    SetCombo(form->RayOutputType, "single shot");
    SetCombo(form->RayTracingType, "wavefront-inversion");
    ParametersToControls();
    for (const char* name : {"RaySourceXEdit", "RaySourceZEdit", "RayRecXSEdit", "RayRecZEEdit", "RaySourceYEdit",
                             "RayRecYSLabel", "RayFileNameEdit", "RayFileNameLabel", "RayOutputType",
                             "RayOutputTypeLabel"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(form->WaveFrontPanel->isHidden());
    // The wavefront inversion counts as a method on the grid, like FD-Vidale; the network has a
    // flag of its own.
    EXPECT_TRUE(GridRayTracing);

    // Network with a single shot: positions enabled.
    SetCombo(form->RayTracingType, "network");
    ParametersToControls();
    EXPECT_TRUE(NetworkRayTracing);
    EXPECT_TRUE(Enabled("RaySourceXEdit"));
    EXPECT_TRUE(Enabled("RayFileNameEdit"));

    // Plane wave and a single line: only the source z.
    FDParameters.SourceType = 1;
    SetCombo(form->OutputType, "single line");
    ParametersToControls();
    EXPECT_FALSE(Enabled("SourceXLabel"));
    EXPECT_FALSE(Enabled("SourceXEdit"));
    EXPECT_TRUE(Enabled("SourceZLabel"));
    EXPECT_TRUE(Enabled("SourcezEdit"));
    EXPECT_TRUE(Enabled("RecXStartEdit"));
    EXPECT_FALSE(Enabled("XZScaleEdit"));

    // Several single lines: no source, no receivers, no xz scaling.
    FDParameters.SourceType = 0;
    // Back from the plane wave, so that the source edits are now disabled because of the output
    // type alone.
    SetCombo(form->OutputType, "several single lines");
    ParametersToControls();
    for (const char* name : {"SourceXLabel", "SourceXEdit", "SourceZLabel", "SourcezEdit", "RecXStartLabel",
                             "RecXEndLabel", "RecZStartlabel", "RecZEndLabel", "RecXStartEdit", "RecZStartEdit",
                             "RecXEndEdit", "RecZEndEdit", "XZScaleEdit", "XZScaleLabel"})
        EXPECT_FALSE(Enabled(name)) << name;

    // Total wavefield: xz scaling.
    SetCombo(form->OutputType, "total wavefield");
    ParametersToControls();
    EXPECT_TRUE(Enabled("XZScaleEdit"));
    EXPECT_TRUE(Enabled("SourceXEdit"));

    // The travel-time exports to ASCII are not offered: they stay disabled with travel times too.
    CalcTravelTimes.Add(PickRecord{});
    DataTravelTimes.Add(PickRecord{});
    ParametersToControls();
    EXPECT_FALSE(form->exportcalctraveltimestoASCII1->isEnabled());
    EXPECT_FALSE(form->exportdatatraveltimestoASCII1->isEnabled());
    // Both sets are globals and would otherwise reach the following tests.
    CalcTravelTimes.Clear();
    DataTravelTimes.Clear();

    // Step 1: the grid spacing is fixed while an IP grid is loaded.
    form->ElectricLoadIPGrid->setChecked(true);
    ParametersToControls();
    EXPECT_FALSE(Enabled("DeltaXEdit"));
    EXPECT_FALSE(Enabled("EleNXEdit"));
}

TEST_F(ModellingFormTest, FrequencyAndPeriodConvertWithZeroForZero)
{
    // Frequency and period are converted by 1000 / value in both directions: period 10 shows as
    // 100, and 250 is stored as 4. Zero is kept as zero, as it cannot be divided by.
    FDParameters.Period = 0;
    ParametersToControls();
    EXPECT_EQ(form->NomFrequencyEdit->text(), "0");
    FDParameters.Period = 10;
    ParametersToControls();
    EXPECT_EQ(form->NomFrequencyEdit->text(), "100");
    form->NomFrequencyEdit->setText("0");
    ASSERT_TRUE(ControlsToParameters());
    EXPECT_EQ(FDParameters.Period, 0.0f);
    form->NomFrequencyEdit->setText("250");
    ASSERT_TRUE(ControlsToParameters());
    EXPECT_EQ(FDParameters.Period, 4.0f);
}

TEST_F(ModellingFormTest, EmptiedEditKeepsItsField)
{
    FDParameters.MaxTime = 123.5f;
    ParametersToControls();
    // Both an empty edit and a single dash mean "no entry": the transfer succeeds and the field
    // keeps 123.5 instead of becoming 0.
    form->TMaxEdit->setText("");
    ASSERT_TRUE(ControlsToParameters());
    EXPECT_EQ(FDParameters.MaxTime, 123.5f);
    form->TMaxEdit->setText("-");
    ASSERT_TRUE(ControlsToParameters());
    EXPECT_EQ(FDParameters.MaxTime, 123.5f);
}

TEST_F(ModellingFormTest, SeismicSourceShowsSAndStoresOnlyS)
{
    int type = ModelTypeSeismic;
    TransferModelType(type, 2);
    EXPECT_TRUE(form->EMRExcitation->isHidden());
    EXPECT_FALSE(form->SeismicExcitation->isHidden());
    // The record can hold both components at once, but the radio group shows a single choice. The
    // second one wins, and reading back clears the first.
    FDParameters.SourceComponents[0] = 1; // 132
    FDParameters.SourceComponents[1] = 1; // 136
    ParametersToControls();
    EXPECT_EQ(form->SeismicSourceGroup->ItemIndex(), 1);
    ASSERT_TRUE(ControlsToParameters());
    EXPECT_EQ(FDParameters.SourceComponents[0], 0);
    EXPECT_EQ(FDParameters.SourceComponents[1], 1);
}

TEST_F(ModellingFormTest, ABadNumberIsNamedAndChangesNothing)
{
    FDParameters.DeltaX = 0.5f;
    FDParameters.MaxTime = 100;
    ParametersToControls();
    // A good value that is read before the bad one. It must not be stored either, so the edits
    // have to be read completely before the records change.
    form->DeltaXEdit->setText("0.25");  // read before the bad edit
    form->XMinEdit->setText("12");
    form->TMaxEdit->setText("12x");
    // Copies taken after the edits were filled: the records still hold DeltaX 0.5 here, and must
    // do so after the refused transfer.
    const FDParameterRecord fd = FDParameters;
    const float xMin = ModelXMin;
    EXPECT_FALSE(ControlsToParameters());
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    // The message has to name both the edit and the text typed into it, so that the user finds the
    // place.
    EXPECT_NE(Dialogs().messages()[0].text.find("TMaxEdit"), std::string::npos) << Dialogs().messages()[0].text;
    EXPECT_NE(Dialogs().messages()[0].text.find("12x"), std::string::npos);
    EXPECT_TRUE(FDParameters == fd);
    EXPECT_EQ(ModelXMin, xMin);
}

TEST_F(ModellingFormTest, RecordsSurviveARoundTripThroughTheControls)
{
    // Values of every edited kind, some that need more than 7 digits to read back.
    FDParameterRecord& fd = FDParameters;
    // The defaults come first, so that fields not set below have known values as well.
    SetFDParameterDefaults(fd);
    fd.DeltaX = 0.1f;
    // Has no exact decimal form. A float may need nine significant digits to come back unchanged,
    // and the comparison below is by bytes.
    fd.TimeStep = 1.0f / 3.0f;
    fd.MaxTime = 250;
    // The window shows the frequency and not the period, so this value goes through 1000 / 3 and
    // back and must still be exactly 3.
    fd.Period = 3.0f; // frequency 333.333...
    fd.SourceX = 12.345678f;
    fd.SourceZ = -1.5f;
    fd.ReceiverXStart = 1;
    fd.ReceiverZStart = 2;
    fd.ReceiverXEnd = 99;
    fd.ReceiverZEnd = 3;
    fd.TimeScaling = 4;
    fd.XZScaling = 5;
    fd.YMin3D = -7;
    fd.YMax3D = 7;
    fd.YCoordinate3D = 0.7f;
    fd.KlauderMinFrequency = 10;
    fd.KlauderMaxFrequency = 90;
    fd.SourceComponents = {1, 0, 1, 0, 0, 1};
    fd.OutputComponents = {0, 1, 0, 1, 1, 0};
    TomographyParameterRecord& tomo = TomographyParameters;
    // Clears the whole record, reserved bytes included, so that the byte comparison below has
    // defined contents.
    std::memset(&tomo, 0, sizeof tomo);
    tomo.Reserved0[3] = 77; // carried bytes stay
    tomo.YMin = -3;
    tomo.YMax = 3;
    tomo.SpaceIncrement = 0.3f;
    tomo.MaxIterations = 12;
    tomo.ConvergenceSearch = 2;
    tomo.StartCurvedRay = 3;
    tomo.AverageX = 4;
    tomo.AverageZ = 5;
    tomo.DefaultModelChange = 0.05f;
    tomo.ModelChangeA = 1.25f;
    tomo.ModelChangeB = 2.5f;
    tomo.MaxTime = 80;
    tomo.Threshold = 0.001f;
    tomo.DefaultDataVariance = 0.2f;
    tomo.StatCriterion = 1;
    tomo.Switch95 = 1;
    tomo.BeamWeight = 1;
    tomo.CurvedRays = 1;
    tomo.RayMinVelocity = 0.05f;
    tomo.RayMaxVelocity = 0.15f;
    tomo.RayStep = 2;
    tomo.MaxBeamWidth = 9;
    tomo.TomoMaxVelocity = 0.17f;
    tomo.TomoMinVelocity = 0.04f;
    tomo.MaxChangeForNewBestModel = 1;
    RayParameters.GridIncrement = 0.25f;
    RayParameters.HeadWaveIterations = 3;
    RayParameters.Unused7 = 8;
    RayParameters.Unused1 = -2;
    RayParameters.Unused2 = 2;
    RayParameters.TraceRays = true;
    RayParameters.SmoothRays = true;
    SetArea(-10.5f, 110.25f, 0, 40);
    // As a float this is 1234567.875; written with seven digits it would come back as 1234568.
    Model->YCoordinate = 1234567.9f;
    Model->AltitudeReference = 455.1f;
    Model->TopographyFlag = 1;
    Model->AltitudeFlag = 0;
    // The box is set like the flag in the record, so that reading the controls back does not
    // change the flag.
    form->TopographyBox->setChecked(true);

    const FDParameterRecord fdBefore = FDParameters;
    TomographyParameterRecord tomoBefore;
    // Copied byte by byte, so that bytes between the fields are the same too when the records are
    // compared with memcmp.
    std::memcpy(&tomoBefore, &TomographyParameters, sizeof tomoBefore);
    const RayTracingParameterRecord rayBefore = RayParameters;
    std::vector<unsigned char> headerBefore(ModelRecordBytes), headerAfter(ModelRecordBytes);
    // The model is compared in its byte form, written before and after the round trip.
    ModelRecordToBytes(*Model, headerBefore.data());

    ParametersToControls();
    ASSERT_TRUE(ControlsToParameters());

    EXPECT_EQ(std::memcmp(&fdBefore, &FDParameters, sizeof fdBefore), 0);
    EXPECT_EQ(std::memcmp(&tomoBefore, &TomographyParameters, sizeof tomoBefore), 0);
    // Bytes are compared up to UseCellScheme only; the switches for the rays are compared by value
    // after it.
    EXPECT_EQ(std::memcmp(&rayBefore, &RayParameters, offsetof(RayTracingParameterRecord, UseCellScheme)), 0);
    EXPECT_EQ(rayBefore.TraceRays, RayParameters.TraceRays);
    EXPECT_EQ(rayBefore.ExactRays, RayParameters.ExactRays);
    EXPECT_EQ(rayBefore.SmoothRays, RayParameters.SmoothRays);
    ModelRecordToBytes(*Model, headerAfter.data());
    // Only the header is compared, the part with the area, the y coordinate, the altitude
    // reference and the flags.
    EXPECT_EQ(std::memcmp(headerBefore.data(), headerAfter.data(), ModelHeaderBytes), 0);
}

// A typed wave type that is none of the list (it would be taken for "electromagnetic") is
// refused naming it; the model keeps its type and the box shows it again.
TEST_F(ModellingFormTest, ATypedWaveTypeThatIsNoneIsRefused)
{
    // Drops messages from before, as the whole list is compared below.
    Dialogs().reset();
    if (Model) Model->ModelType = ModelTypeSeismic;
    FDParameters.ModelType = ModelTypeSeismic;
    int type = ModelTypeSeismic;
    TransferModelType(type, 2);
    // Only the beginning of the list's "seismic(elastic)": a part of a name is not completed but
    // refused.
    SetCombo(form->WaveTypeBox, "seismic");
    // Setting the text does not have to bring the change handler, so it is called directly.
    form->WaveTypeBoxChange();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"\"seismic\" is no wave type - please choose one of the list"});
    if (Model) {
        EXPECT_EQ(Model->ModelType, ModelTypeSeismic);
    }
    EXPECT_EQ(form->WaveTypeBox->currentText(), "seismic(elastic)");
    // A name of the list (and the program's own "radar-velocity") is taken.
    Dialogs().reset();
    SetCombo(form->WaveTypeBox, "acoustic");
    form->WaveTypeBoxChange();
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    // An accepted name reaches the parameter record as the type number that belongs to the text.
    EXPECT_EQ(FDParameters.ModelType, ModelTypeFromText("acoustic"));
}

TEST_F(ModellingFormTest, TransfersShowTheModelTypeItemsAndPanels)
{
    // Type 5 is not among the four items of the box, yet its text is shown and read back as 5.
    int type = 5;
    TransferModelType(type, 2);
    EXPECT_EQ(form->WaveTypeBox->currentText(), "radar-velocity");
    // Starts at a value that is no type, so the 5 below must have been written by the transfer.
    int back = -1;
    TransferModelType(back, 1);
    EXPECT_EQ(back, 5);
    // An unknown number is shown as "electromagnetic" and so comes back as 0, not as 7.
    type = 7;
    TransferModelType(type, 2);
    EXPECT_EQ(form->WaveTypeBox->currentText(), "electromagnetic");
    EXPECT_FALSE(form->EMRExcitation->isHidden());
    EXPECT_FALSE(form->FD3DBox->isHidden());
    TransferModelType(back, 1);
    EXPECT_EQ(back, 0);
    type = ModelTypeShSeismic;
    // Switched on first, so that the change to sh-seismic has something to undo: it hides the 3D
    // box and also clears the check, as a hidden option must not stay on.
    form->FD3DCheckBox->setChecked(true);
    TransferModelType(type, 2);
    EXPECT_EQ(DisplayedParameter, 1);
    EXPECT_TRUE(form->SeismicSourceGroup->isHidden());
    EXPECT_TRUE(form->SeismicOutputBox->isHidden());
    EXPECT_TRUE(form->FD3DBox->isHidden());
    EXPECT_FALSE(form->FD3DCheckBox->isChecked());
    type = ModelTypeSeismic;
    TransferModelType(type, 2);
    // For the seismic type source 2 has no text, so the box is left empty, and an empty box reads
    // back as 0.
    int source = 2;
    TransferSourceType(source, 2);
    EXPECT_EQ(form->SourceType->currentText(), "");
    TransferSourceType(source, 1);
    EXPECT_EQ(source, 0);
    int boundary = 10;
    TransferBoundaryCondition(boundary, 2);
    EXPECT_EQ(form->BoundaryConditions->currentText(), "absorbing-bound. A1");
    int output = 4;
    TransferOutputType(output, 2);
    EXPECT_EQ(form->OutputType->currentText(), "several single lines");
    // Cleared before the box is read, so the 4 has to come from the text.
    output = 0;
    TransferOutputType(output, 1);
    EXPECT_EQ(output, 4);
}

TEST_F(ModellingFormTest, CriticalValuesAreShownInTheirLabels)
{
    // One layer with vp = vs = 1000 m/s, seismic, 100 Hz: wavelength 10, dx crit 10 / 8, dt crit 1.25 / 2000 s
    // in ms, and for dx 0.5: 0.5 / 2000 s.
    Model->ModelType = ModelTypeSeismic;
    FDParameters.ModelType = ModelTypeSeismic;
    // The values are computed straight from the records and FDFrequency, so they are set here
    // without a transfer through the controls.
    FDParameters.GridSpacingRule = 1;
    FDParameters.DeltaX = 0.5f;
    FDFrequency = 100;
    // One point is enough for the layer's velocities to count.
    Model->layer(1).PointCount = 1;
    Model->layer(1).point(1).Parameter = {1000, 1000, 2};
    ShowCriticalValues();
    EXPECT_EQ(form->DXCrit->text(), "deltaX crit.: 1.25");
    EXPECT_EQ(form->DTCrit->text(), "deltaT crit.: 0.625");
    EXPECT_EQ(form->DTForDXCrit->text(), "dt: 0.25 for dx 0.5");
}

// A model file with two layers in the area 0..100 x 0..50.
std::string WriteTwoLayerModel(const TempDir& dir, std::uint8_t topography)
{
    // A record of its own, so the global model stays untouched until the file is loaded.
    auto model = std::make_unique<ModelRecord>();
    model->XMin = 0;
    model->XMax = 100;
    model->ZMin = 0;
    model->ZMax = 50;
    model->ModelType = ModelTypeSeismic;
    model->TopographyFlag = topography;
    model->layer(1).PointCount = 2;
    // The first point has a gradient and the second has none, so the loading test can tell that
    // the template point comes from point 1.
    model->layer(1).point(1) = {0, 0, 0, {1000, 500, 2}, {0.5f, 0, 0}, 0};
    model->layer(1).point(2) = {100, 0, 0, {1000, 500, 2}, {}, 0};
    model->layer(2).PointCount = 2;
    model->layer(2).point(1) = {0, 0, 20, {2000, 1000, 2}, {}, 0};
    model->layer(2).point(2) = {100, 0, 25, {2000, 1000, 2}, {}, 0};
    const std::string file = dir.file("MODEL/two.mod");
    // ASSERT returns without a value and cannot be used in a function that returns one, hence
    // EXPECT.
    EXPECT_TRUE(WriteModelFile(file, *model, nullptr));
    return file;
}

TEST_F(ModellingFormTest, LoadingAModelShowsItWholeFromLayerOne)
{
    ShowSized();
    const std::string file = WriteTwoLayerModel(dir, 1);
    // A zoomed view and another layer before the load.
    SetArea(0, 500, 0, 500);
    // A view of x 100 to 200 inside a larger area. The load has to replace both the zoom and the
    // area.
    ViewXMin = 100;
    ViewXMax = 200;
    ActualLayer = 5;
    std::vector<bool> eventsWhileSet;
    // Records the state of the event switch at the moment the load changes the box. With events
    // on, the box's handler would take that change for one made by the user.
    QObject::connect(form->TopographyBox, &QCheckBox::toggled,
                     [&](bool) { eventsWhileSet.push_back(ModellingEventsEnabled); });
    form->FileNameEdit->setText("two");
    ASSERT_TRUE(ReadModelFile(file, true, Model.get(), true));
    EXPECT_EQ(ViewXMin, 0.0f);
    EXPECT_EQ(ViewXMax, 100.0f);
    EXPECT_EQ(ViewZMin, 0.0f);
    EXPECT_EQ(ViewZMax, 50.0f);
    EXPECT_EQ(ModelXMax, 100.0f);
    EXPECT_EQ(form->XMaxEdit->text(), "100");
    // The load goes back to layer 1 from layer 5, and the template point takes the values of that
    // layer's first point.
    EXPECT_EQ(ActualLayer, 1);
    EXPECT_EQ(form->LayerNumberEdit->value(), 1);
    EXPECT_EQ(TemplatePoint.Parameter[0], 1000.0f);
    EXPECT_EQ(TemplatePoint.Gradient[0], 0.5f);
    EXPECT_EQ(form->WaveTypeBox->currentText(), "seismic(elastic)");
    EXPECT_TRUE(form->TopographyBox->isChecked());
    // The box was off and the file's flag is 1, so it toggles once, with events off. Afterwards
    // they have to be on again, or the window would no longer react to the user.
    ASSERT_EQ(eventsWhileSet.size(), 1u);
    EXPECT_FALSE(eventsWhileSet[0]);
    EXPECT_TRUE(ModellingEventsEnabled);
    EXPECT_EQ(Model->TopographyFlag, 1);
}

TEST_F(ModellingFormTest, AllFourModelAreaValuesZeroDrawNothing)
{
    ShowSized();
    SetArea(0, 0, 0, 0);
    // Both pictures are made null first, so any drawing would leave one that is not null.
    form->Image1->Picture() = QImage();
    form->Image2->Picture() = QImage();
    RedrawModellingWindow(true, false, false, true);
    EXPECT_TRUE(form->Image1->Picture().isNull());
    EXPECT_TRUE(form->Image2->Picture().isNull());
}

TEST_F(ModellingFormTest, ResetTakesTheEditedAreaAndReleasesTheZoom)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    ParametersToControls();
    // A zoom as a user would leave it: a narrowed view, the zoom button down and a range on the
    // scroll bar.
    ViewXMin = 20;
    ViewXMax = 30;
    form->ManualZoomButton->SetDown(true);
    form->HorScrollBar1->setMaximum(40);
    // Typed but not yet transferred; the reset itself has to read the edits before it sets the
    // view to the area.
    form->XMaxEdit->setText("400");
    form->ZMaxEdit->setText("80");
    form->ResetPlotButtonClick();
    EXPECT_EQ(ModelXMax, 400.0f);
    EXPECT_EQ(ViewXMin, 0.0f);
    EXPECT_EQ(ViewXMax, 400.0f);
    EXPECT_EQ(ViewZMax, 80.0f);
    EXPECT_EQ(Model->XMax, 400.0f);
    EXPECT_FALSE(form->ManualZoomButton->Down());
    // With the whole area in view there is nothing to scroll, so the range is 0.
    EXPECT_EQ(form->HorScrollBar1->maximum(), 0);
    EXPECT_EQ(form->VerScrollBar1->maximum(), 0);
    // The scale is distance per pixel: the 400 of the new width over the width of the plot.
    EXPECT_FLOAT_EQ(ViewScaleX, 400.0f / float(ModelPlotWidth));
}

// The additional raster file is drawn over the whole model view at a zoom of its own: the
// main window's zoom and scales stay as they were.
TEST_F(ModellingFormTest, TheRasterBackgroundLeavesTheMainWindowsZoomAlone)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    ParametersToControls();
    SyntheticProfile layout;
    // 50 traces 2 apart make up the 100 of the model's width.
    layout.Traces = 50;
    layout.Samples = 64;
    layout.TraceIncrement = 2.0f;
    const std::string raster = (dir.path() / "RASTER.00T").string();
    // The samples run through many values between -8000 and 7960, so a drawn raster shows many
    // colours.
    ASSERT_TRUE(WriteSyntheticProfile(raster, layout, [](int t, int i) { return float((t * 31 + i * 17) % 400 - 200) * 40.0f; }));
    // Slot 7 names the file of the additional raster, which is drawn when the menu item is
    // checked.
    SlotFileName[7] = raster;
    form->showadditionalrasterfile1->setChecked(true);
    ResetPlotOptionDefaults();
    DefaultPaletteTable(false);
    // The raster's colours come from the active palette, so the table, the active palette and the
    // application's palette are set up before the redraw.
    const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
    SetActivePalette(p.red, p.green, p.blue);
    AppPalette = TPalette::CreateLogPalette(ApplicationLogPalette());
    // The main window zoomed, with the scales its plot set up.
    XWindowScale = 2.5f;
    // Values other than 1, and different for x and y, so that an overwritten or exchanged scale is
    // noticed.
    YWindowScale = 1.5f;
    SlotXPerPixel[1] = 0.25f;
    SlotYPerPixel[1] = 0.125f;
    form->Image1->Picture() = QImage();
    RedrawModellingWindow(true, false, false, true);
    EXPECT_FLOAT_EQ(XWindowScale, 2.5f);
    EXPECT_FLOAT_EQ(YWindowScale, 1.5f);
    EXPECT_FLOAT_EQ(SlotXPerPixel[1], 0.25f);
    EXPECT_FLOAT_EQ(SlotYPerPixel[1], 0.125f);
    // The raster is there: the picture is not one colour.
    const QImage picture = form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    std::set<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a raster from a plain background
    // with a few lines.
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10u);
    // The file name, palette and scales are globals; they are put back so that later tests draw
    // without the raster and unzoomed.
    SlotFileName[7].clear();
    AppPalette.reset();
    XWindowScale = YWindowScale = 1.0f;
}

TEST_F(ModellingFormTest, ClipboardPictureStartsOnePixelInsideImage1)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    RedrawModellingWindow(false, false, false, true);
    // A mark at pixel (6, 4) of Image1.
    form->Image1->Picture().setPixel(6, 4, qRgb(12, 34, 56));
    form->Image1->update();
    // Position of Image1 within the window, needed because the copy is measured from it.
    const QPoint origin = form->Image1->mapTo(form.get(), QPoint(0, 0));
    form->CopyToClipboardButtonClick();
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), ClipboardImageWidth);
    // The copy leaves out what lies above Image1, so its height is that of the window less the top
    // of Image1.
    EXPECT_EQ(picture.height(), form->grab().height() - origin.y());
    // The copy starts one pixel to the right and one below: the mark at (6, 4) appears 5 right of
    // Image1's left edge and in row 3. 12, 34, 56 is 0C2238 in hex.
    EXPECT_EQ(picture.pixel(origin.x() + 6 - 1, 4 - 1) & 0xFFFFFF, 0x0C2238u);
    // The button comes up again once the copy is made.
    EXPECT_FALSE(form->CopyToClipboardButton->Down());
}

TEST_F(ModellingFormTest, ClipboardCopyHidesTheTravelTimeScrollBarsWithoutTravelTimes)
{
    ShowSized();
    // Shown by hand first, so that hiding them is the work of the copy.
    form->HorScrollBar2->setVisible(true);
    form->VerScrollBar2->setVisible(true);
    form->CopyToClipboardButtonClick();
    EXPECT_TRUE(form->HorScrollBar2->isHidden());
    EXPECT_TRUE(form->VerScrollBar2->isHidden());
    EXPECT_FALSE(form->HorScrollBar1->isHidden());
    // The check on the menu item decides, not the picks: none are loaded here, and the bar is
    // shown again.
    form->calctraveltimes1->setChecked(true);
    form->CopyToClipboardButtonClick();
    EXPECT_FALSE(form->HorScrollBar2->isHidden());
}

TEST_F(ModellingFormTest, MouseClicksSetMoveAndDeletePointsOfTheActualLayer)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    ParametersToControls();
    // The redraw comes before the clicks, so that the scales fit the window's size when
    // ModelColumn and ModelRow turn coordinates into pixels.
    RedrawModellingWindow(false, false, false, true);
    ActualLayer = 2;
    const int c = ModelColumn(40), r = ModelRow(25);
    form->ModelImageClick(Qt::LeftButton, c, r);
    form->ModelImageClick(Qt::LeftButton, ModelColumn(80), ModelRow(30));
    ASSERT_EQ(Model->layer(2).PointCount, 2);
    // A click hits whole pixels, so the stored position may be off by up to one pixel, which is
    // ViewScaleX or ViewScaleZ in model units.
    EXPECT_NEAR(Model->layer(2).point(1).X, 40, ViewScaleX);
    EXPECT_NEAR(Model->layer(2).point(2).Z, 30, ViewScaleZ);
    // A click next to a point moves it.
    form->ModelImageClick(Qt::LeftButton, c + 2, r + 2);
    ASSERT_EQ(Model->layer(2).PointCount, 2);
    // Two pixels away still counts as the same point: it moves by two pixels' worth of x, and the
    // count stays 2.
    EXPECT_NEAR(Model->layer(2).point(1).X, 40 + 2 * ViewScaleX, ViewScaleX);
    form->ModelImageClick(Qt::RightButton, ModelColumn(80), ModelRow(30));
    EXPECT_EQ(Model->layer(2).PointCount, 1);
}

} // namespace

namespace {

TEST_F(ModellingFormTest, PlotOptionsClosedForTheModellingWindowResetItsPlot)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    ParametersToControls();
    ViewXMin = 40;
    form->XMaxEdit->setText("300");
    TPlotOptions options;
    // Target 7 stands for the modelling window. Closing the options then resets its plot, which
    // reads the typed 300 and drops the zoom that began at 40.
    PlotOptionsTarget = 7;
    options.FormClose();
    EXPECT_EQ(ModelXMax, 300.0f);
    EXPECT_EQ(ViewXMin, 0.0f);
    EXPECT_EQ(ViewXMax, 300.0f);
}

TEST_F(ModellingFormTest, PrintPreviewTakesTheModellingPictureFromItsCopy)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    RedrawModellingWindow(false, false, false, true);
    PreviewPictureProvider* provider = PreviewPictureSource();
    ASSERT_NE(provider, nullptr);
    // Request 4 takes the picture by way of the window's clipboard copy, hence the same width. A
    // request for another target, 1 below, leaves the provider with a null picture.
    provider->CapturePicture(4);
    EXPECT_FALSE(provider->Picture().isNull());
    EXPECT_EQ(provider->Picture().width(), ClipboardImageWidth);
    provider->CapturePicture(1);
    EXPECT_TRUE(provider->Picture().isNull());
}

} // namespace

namespace {

// A two-layer seismic model, 1000 m/s over 2000 m/s with the boundary at 20 m, in 0..300 x 0..60.
void TwoLayerSeismicModel()
{
    Model->ModelType = ModelTypeSeismic;
    // Flat layers without gradients, so the travel times have a closed formula to be compared
    // with.
    Model->layer(1).PointCount = 2;
    Model->layer(1).point(1) = {0, 0, 0, {1000, 500, 2}, {}, 0};
    Model->layer(1).point(2) = {300, 0, 0, {1000, 500, 2}, {}, 0};
    Model->layer(2).PointCount = 2;
    Model->layer(2).point(1) = {0, 0, 20, {2000, 1000, 2}, {}, 0};
    Model->layer(2).point(2) = {300, 0, 20, {2000, 1000, 2}, {}, 0};
}

TEST_F(ModellingFormTest, RayTracingOfTwoLayersFollowsTheHeadWave)
{
    ShowSized();
    SetArea(0, 300, 0, 60);
    TwoLayerSeismicModel();
    // The shot is at the origin and the receivers run along the surface to 300. The file names
    // come back below as the selected name "TWO" and the model's file twolayer.FDP.
    SetSeismicRayTracing("twolayer", "TWO", {"0", "0", "0", "0", "300", "0"});
    form->CalcRaysCheck->setChecked(true);
    form->StartRayButtonClick();
    ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    ASSERT_GT(CalcTravelTimes.Count(), 250);
    EXPECT_EQ(RayFileCount, 1);
    EXPECT_EQ(SelectedFileNames.at(1), "TWO");
    // The rays are not held in memory after the run; the redraw with "calc. rays" on brings them
    // in, as checked below.
    EXPECT_FALSE(RaysInMemory);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "MODEL" / "twolayer.FDP"));
    // Beyond the crossover (69 m): t = x / 2 + 2 * 20 * sqrt(1 / 1000^2 - 1 / 2000^2) s, in ms.
    const double intercept = 40.0 * std::sqrt(1.0 / 1e6 - 1.0 / 4e6) * 1000.0;
    int checked = 0;
    for (const PickRecord& p : CalcTravelTimes.Records) {
        // Nearer receivers are left out: up to the crossover the direct wave comes first and the
        // formula does not hold.
        if (p.ReceiverX < 100) continue;
        // 2000 m/s are 2 m in a millisecond, hence x / 2.
        const double expected = p.ReceiverX / 2.0 + intercept;
        // The plus makes a value of the field, so the check does not take a reference to the
        // record's member.
        EXPECT_NEAR(+p.TravelTime, expected, 0.01 * expected) << "x " << +p.ReceiverX;
        ++checked;
    }
    // Makes sure that the loop did compare times; without it a run with no far receivers would
    // pass.
    EXPECT_GT(checked, 150);

    // The run shows its travel times at once.
    EXPECT_TRUE(form->calctraveltimes1->isChecked());
    // The curve in Image2 and the rays in Image1.
    form->calcrays1->setChecked(true);
    form->showtraveltimepoints2->setChecked(true);
    // The axis has to be fitted to the new times before the redraw, as TimeAxisMin and
    // TimePerPixel are used below to find the row.
    ReadTravelTimeDisplay();
    ComputeTravelTimeRange();
    RedrawModellingWindow(false, false, false, true);
    const QImage& times = form->Image2->Picture();
    const int column = ModelColumn(250.0);
    // At x 250 the time is 125 + 34.6 = 159.6 ms; the distance from the axis start is turned into
    // pixels and moved down by the top margin.
    const int row = RoundPixel((250.0 / 2.0 + intercept - TimeAxisMin) / TimePerPixel) + PlotOffsetTop;
    bool curve = false;
    // Three rows to either side allow for rounding and for the small error of the computed time.
    for (int y = row - 3; y <= row + 3; ++y)
        curve = curve || (times.pixel(column, y) & 0xFFFFFF) == (ColorValueToQColor(RayColours[1]).rgb() & 0xFFFFFF);
    EXPECT_TRUE(curve) << "no curve near row " << row;
    // Drawing the rays has loaded them, where the run itself left the flag off.
    EXPECT_TRUE(RaysInMemory);
    EXPECT_GT(RayPointCount, 100);
    const QImage& model = form->Image1->Picture();
    int rayPixels = 0;
    for (int x = 0; x < model.width(); ++x)
        for (int y = 0; y < model.height(); ++y)
            rayPixels += (model.pixel(x, y) & 0xFFFFFF) == (ColorValueToQColor(RayColours[1]).rgb() & 0xFFFFFF);
    EXPECT_GT(rayPixels, 100);
}

// A layer of vp 0 from 10 to 20 m under 1000 m/s: receivers at 25 m lie behind it. The run
// keeps 999999 ms as their times and says once, from the window, which receivers and which
// layer.
TEST_F(ModellingFormTest, ARayTracingThatReachesNoReceiverSaysWhichAndWhy)
{
    ShowSized();
    SetArea(0, 20, 0, 30);
    Model->ModelType = ModelTypeSeismic;
    FlatLayer(1, 0, 1000);
    // A velocity of 0 lets no wave through, and the layer reaches over the whole width, so there
    // is no way around it.
    FlatLayer(2, 10, 0);
    FlatLayer(3, 20, 2000);
    SetSeismicRayTracing("stop", "STOP", {"0", "0", "0", "25", "20", "25"});
    form->StartRayButtonClick();
    // From x 0 to 20 in steps of 1, both ends counted, makes 21 receivers.
    ASSERT_EQ(CalcTravelTimes.Count(), 21);
    for (const PickRecord& p : CalcTravelTimes.Records) EXPECT_EQ(+p.TravelTime, 999999.0);
    // One warning for the whole run, not one per receiver; it sums them up as a range.
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    const std::string text = Dialogs().texts()[0];
    EXPECT_NE(text.find("no ray reached 21 of 21 receivers"), std::string::npos) << text;
    EXPECT_NE(text.find("receivers 1 to 21 (x 0 to 20, z 25)"), std::string::npos) << text;
    EXPECT_NE(text.find("layer 2 lies between the shot and them"), std::string::npos) << text;
    // No curve: a receiver without a travel time is no point of one, with points and lines on.
    EXPECT_EQ(CurvePixels(), 0);
}

// A new model's top has no velocity yet: the shot in it sends no wave, and the engine's times of
// the blocked cells (finite, growing with the offset) are no travel times. The run keeps them out
// of the calculated picks (999999, the mark of a receiver never reached) and draws no curve; a
// run on the same model with the top's velocity given draws its curve.
TEST_F(ModellingFormTest, ARunFromALayerWithoutVelocityDrawsNoCurve)
{
    ShowSized();
    SetArea(0, 20, 0, 30);
    Model->ModelType = ModelTypeSeismic;
    // The blocked run comes first, so the second also shows that its marks and messages do not
    // carry over to a run with a velocity.
    for (float top : {0.0f, 1000.0f}) {
        SCOPED_TRACE(top);
        // Messages add up over the passes, and both branches below count them.
        Dialogs().reset();
        FlatLayer(1, 0, top);
        FlatLayer(2, 10, 2000);
        // The shot stands at x 10 in the middle of the line, so the first receiver at x 0 is 10 m
        // away.
        SetSeismicRayTracing("top", "TOP", {"10", "0", "0", "0", "20", "0"});
        form->StartRayButtonClick();
        ASSERT_EQ(CalcTravelTimes.Count(), 21);
        if (top > 0) {
            EXPECT_TRUE(Dialogs().texts().empty());
            EXPECT_NEAR(+CalcTravelTimes.Pick(1).TravelTime, 10.0, 0.5); // 10 m at 1000 m/s, in ms
            EXPECT_GT(CurvePixels(), 20);
            continue;
        }
        ASSERT_EQ(Dialogs().texts().size(), 1u);
        EXPECT_NE(Dialogs().texts()[0].find("no ray reached 21 of 21 receivers"), std::string::npos);
        for (const PickRecord& p : CalcTravelTimes.Records) EXPECT_EQ(+p.TravelTime, 999999.0);
        // Points and lines are both left on, so an empty picture means that 999999 is kept out of
        // the curve.
        EXPECT_EQ(CurvePixels(), 0);
    }
}

TEST_F(ModellingFormTest, DataTravelTimesAreLoadedFromAPickFile)
{
    ShowSized();
    SetArea(0, 100, 0, 50);
    PickSet picks;
    PickRecord p{};
    p.ReceiverX = 10;
    p.TravelTime = 12;
    picks.Add(p);
    // The folder has to exist before the pick file is written into it.
    std::filesystem::create_directory(dir.path() / "LINEDATA");
    const std::string file = dir.file("LINEDATA/data.PCK");
    bool error = false;
    // Takes the bare name; the file it writes is the LINEDATA/data.PCK that is chosen below.
    WritePickFile(picks, error, "data");
    ASSERT_FALSE(error);
    // The answer has to be queued before the click, as the handler asks for the file while it
    // runs.
    Dialogs().queueFileChoice({file});
    form->LoadDataTravelTimesClick();
    EXPECT_EQ(DataTravelTimes.Count(), 1);
    EXPECT_TRUE(form->datatraveltimes1->isChecked());
    // The axis ends 5 percent above the largest time: 12 * 1.05 = 12.6.
    EXPECT_FLOAT_EQ(TimeAxisMax, 12.0f * 1.05f);
}

TEST_F(ModellingFormTest, RunsAndExportsTheProgramDoesNotOfferAreDisabledAndSaySo)
{
    for (QWidget* control : std::initializer_list<QWidget*>{form->StartFD, form->StartTomoButton}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        // The tool tip gives the reason, so a disabled control does not look like one that waits
        // for some other setting.
        EXPECT_EQ(control->toolTip().toStdString(), UnofferedFunctionText);
    }
    for (QAction* item : {form->exportcalctraveltimestoASCII1, form->exportdatatraveltimestoASCII1}) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        EXPECT_EQ(item->toolTip().toStdString(), UnofferedFunctionText);
    }
    // The model's run parameters are still stored with the model.
    form->FileNameEdit->setText("m1");
    // Does nothing when the folder is there already, as it is after SetUp.
    std::filesystem::create_directories(dir.path() / "MODEL");
    Dialogs().queueFileChoice({dir.file("MODEL/m1.mod")});
    form->SaveModelClick();
    // Saving the model writes the run parameters to a second file of the same name next to it.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "MODEL" / "m1.FDR"));
}

} // namespace

// Help > "Help" of the modelling window shows the guide at its section on this window.
TEST_F(ModellingFormTest, HelpShowsTheGuidesSectionOnTheWindow)
{
    QAction* help = Find<QAction>("help1");
    ASSERT_NE(help, nullptr);
    // Sends the same signal as a choice from the menu, so the item's connection is tested along
    // with the guide.
    help->trigger();
    TUserGuide* guide = ShowUserGuide(form.get(), false); // the guide the item showed
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    // Returns whether the guide has a section of that name, so a renamed heading fails here.
    EXPECT_TRUE(guide->ShowSection(QStringLiteral("Modelling")));
    // indexOf gives -1 when the text is not found; "update model" is the caption that the section
    // has to explain.
    EXPECT_NE(guide->GuideText->toPlainText().indexOf(QStringLiteral("update model")), -1);
}
