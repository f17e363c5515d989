// The codes of the modelling window's combo boxes, the critical values, and the transfer of
// the model header and the parameter records to and from the window's controls.

#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/ModellingProcedures.h"

#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "modelling/FDParameters.h"
#include "modelling/Model2D.h"
#include "modelling/ModelTypeTables.h"
#include "modelling/ModellingState.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "state/HeaderTitles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <initializer_list>

namespace {

void SetLabelText(QLabel* label, const std::string& text) { label->setText(AnsiToQString(text)); }
std::string BoxText(const QComboBox* box) { return QStringToAnsi(box->currentText()); }
void SetBoxText(QComboBox* box, const std::string& text) { box->setCurrentText(AnsiToQString(text)); }
// Compares texts rather than indexes, so the answer follows what the box displays. An item beyond
// the end gives false; without the count test, Qt's empty text for a missing item would match an
// empty box.
bool BoxShows(const QComboBox* box, int item) { return item < box->count() && box->currentText() == box->itemText(item); }
// The comparison is exact and case-sensitive, so literals such as "several shots" used below must
// equal the item texts of the form. Renaming an item there silently switches off the branches that
// test for it.
bool BoxShows(const QComboBox* box, const char* text) { return box->currentText() == QString::fromLatin1(text); }

// The first item equal to the box's text, or -1; an empty text matches no item.
int MatchingItem(const QComboBox* box)
{
    if (box->currentText().isEmpty()) return -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == box->currentText()) return i;
    return -1;
}

// New items for a box; its text stays.
void SetBoxItems(QComboBox* box, const auto& items)
{
    const QString text = box->currentText();
    // Clearing and refilling would otherwise emit change signals while the box is empty or half
    // filled, and connected handlers would run on that passing state.
    box->blockSignals(true);
    box->clear();
    for (const std::string& item : items) box->addItem(AnsiToQString(item));
    // In an editable box the old text returns even if no new item equals it. Otherwise Qt ignores
    // a text without a matching item, and the first new item stays selected.
    box->setCurrentText(text);
    box->blockSignals(false);
}

// An item outside 0 to count - 1 leaves the box untouched, so callers may pass a code for which
// the present model type offers no item.
void WriteItem(QComboBox* box, int item)
{
    if (item >= 0 && item < box->count()) box->setCurrentText(box->itemText(item));
}

void SetReal(QLineEdit* edit, float value) { SetEditText(edit, EditNumberText(value)); }
void SetInt(QLineEdit* edit, int value) { SetEditText(edit, std::to_string(value)); }

// The list takes labels, edits and other widgets together, because each converts to QWidget*. This
// lets a caption be greyed out along with its edit.
void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// Reads edits into variables without throwing: the first text that is no number is kept with
// the name of its edit, and the variable is left as it was.
class EditReader {
public:
    // The conversion writes straight into the caller's variable. Since a bad text is recorded
    // instead of thrown, a long series of reads runs to its end and Ok() is asked once.
    void Real(const QLineEdit* edit, float& value) { Read(edit, [&](const std::string& t) { StrToSingleVar(t, value); }); }
    void Int(const QLineEdit* edit, std::int32_t& value) { Read(edit, [&](const std::string& t) { StrToIntVar(t, value); }); }
    // The same by value, for the fields of packed records, which are not bound to references.
    float RealValue(const QLineEdit* edit, float value)
    {
        // The parameter serves as a local variable that Real can bind to. If the text is bad it
        // still holds the value passed in, so assigning the result back to the field changes
        // nothing.
        Real(edit, value);
        return value;
    }
    std::int32_t IntValue(const QLineEdit* edit, std::int32_t value)
    {
        Int(edit, value);
        return value;
    }
    // An empty failure text means success. That is reliable because Read appends the edit's name
    // in parentheses, so a recorded failure is never empty, even if the exception carries no
    // message.
    bool Ok() const { return FFailure.empty(); }
    const std::string& Failure() const { return FFailure; }

private:
    // Only ConversionError is absorbed; other exceptions pass through to the caller.
    template <typename F> void Read(const QLineEdit* edit, F read)
    {
        try {
            read(EditText(edit));
        } catch (const ConversionError& e) {
            // Later failures are dropped, so the user is told about the first bad edit in reading
            // order. The object name is added because the conversion message alone would not say
            // which edit is meant.
            if (FFailure.empty()) FFailure = std::string(e.what()) + " (" + QStringToAnsi(edit->objectName()) + ")";
        }
    }
    std::string FFailure;
};

// Two widths of the same 0 or 1: the 32-bit form goes into the finite-difference record's
// components and flags, the 8-bit form into the tomography record's switches.
std::int32_t CheckValue(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }
std::uint8_t SwitchValue(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

} // namespace

// ---------------------------------------------------------------------------------------
// Codes and texts

void TransferModelType(int& code, int direction)
{
    TModellingForm* f = ModellingForm;
    if (!f) return;
    // Direction 1 reads the box into the code; other values show the code in the box. Either way
    // the rest of the function runs, so the dependent controls always follow the resulting code.
    if (direction == 1) {
        code = ModelTypeFromText(BoxText(f->WaveTypeBox));
    } else {
        // Sets a fallback first: if the box is not editable and the text for the code matches no
        // item, Qt ignores the second call and "electromagnetic" stays selected.
        SetBoxText(f->WaveTypeBox, "electromagnetic");
        SetBoxText(f->WaveTypeBox, ModelTypeText(code));
    }
    // The items of these two boxes depend on the model type. TransferSourceType and
    // TransferBoundaryCondition work with item positions, so they give meaningful codes only after
    // this refill.
    SetBoxItems(f->SourceType, SourceTypeItems(code));
    SetBoxItems(f->BoundaryConditions, BoundaryConditionItems(code));
    // Codes below ModelTypeSeismic are electromagnetic. The visibility set here is more than
    // cosmetic: ParametersToControls and ControlsToParameters look at which excitation group is
    // hidden to decide how to treat the component arrays, so this must run before them when the
    // type changes.
    if (code < ModelTypeSeismic) {
        f->SeismicExcitation->setVisible(false);
        f->EMRExcitation->setVisible(true);
        f->FD3DBox->setVisible(true);
    } else {
        // For these two types the choice of source and output direction is hidden, but the
        // enclosing excitation group stays shown. ControlsToParameters therefore still stores the
        // values held by the hidden controls.
        const bool shearOrAcoustic = code == ModelTypeAcoustic || code == ModelTypeShSeismic;
        f->SeismicSourceGroup->setVisible(!shearOrAcoustic);
        f->SeismicOutputBox->setVisible(!shearOrAcoustic);
        f->SeismicExcitation->setVisible(true);
        f->EMRExcitation->setVisible(false);
        // The 3D box is about to be hidden, so its check mark is cleared first; otherwise a 3D
        // choice made for an electromagnetic model would stay on out of sight.
        f->FD3DCheckBox->setChecked(false);
        f->FD3DBox->setVisible(false);
    }
    DisplayedParameter = DisplayedParameterForModelType(code);
}

// The code is the item's position. When reading, a text that matches no item becomes code 0, for
// instance after the model type changed the items; when writing, codes outside 0 to 2 leave the
// box as it is.
void TransferSourceType(int& code, int direction)
{
    if (!ModellingForm) return;
    QComboBox* box = ModellingForm->SourceType;
    if (direction == 1) code = std::max(MatchingItem(box), 0);
    else if (code >= 0 && code <= 2) WriteItem(box, code);
}

// Works like TransferSourceType, with codes 0 to 7. Item 7 is the one for which
// ParametersToControls shows the panel with the minimum and maximum frequency.
void TransferSignalType(int& code, int direction)
{
    if (!ModellingForm) return;
    QComboBox* box = ModellingForm->SignalType;
    if (direction == 1) code = std::max(MatchingItem(box), 0);
    else if (code >= 0 && code <= 7) WriteItem(box, code);
}

// Codes 0 to 4 are item positions. Code 10 is shown as item 1 as well, and since reading returns
// the position, that choice comes back as 1 and not as 10.
void TransferBoundaryCondition(int& code, int direction)
{
    if (!ModellingForm) return;
    QComboBox* box = ModellingForm->BoundaryConditions;
    if (direction == 1) code = std::max(MatchingItem(box), 0);
    else if (code >= 0 && code <= 4) WriteItem(box, code);
    else if (code == 10) WriteItem(box, 1);
}

// Codes start at 2 here: items 0, 1 and 2 stand for codes 2, 3 and 4. Item 1, for example, reads
// as 3, and writing 3 selects item 1 again. A text without a matching item reads as 0, and writing
// 0 changes nothing.
void TransferOutputType(int& code, int direction)
{
    if (!ModellingForm) return;
    QComboBox* box = ModellingForm->OutputType;
    if (direction == 1) {
        const int item = MatchingItem(box);
        code = item >= 0 ? item + 2 : 0;
    } else if (code >= 2 && code <= 4) {
        WriteItem(box, code - 2);
    }
}

void ShowCriticalValues()
{
    if (!ModellingForm || !Model) return;
    // Must come before the labels, which show the values it leaves in the shared variables. The
    // spacing in the third label comes from FDParameters, so a newly typed one counts only after
    // ControlsToParameters has stored it.
    ComputeCriticalValues();
    SetLabelText(ModellingForm->DXCrit, "deltaX crit.: " + GeneralNumberText(CriticalDx, 7));
    SetLabelText(ModellingForm->DTCrit, "deltaT crit.: " + GeneralNumberText(CriticalDt, 7));
    SetLabelText(ModellingForm->DTForDXCrit, "dt: " + GeneralNumberText(DtForDx, 4) + " for dx " +
                                                 GeneralNumberText(FDParameters.DeltaX, 4));
}

// Gives other units the same number format that SetReal uses for the edits of this window.
std::string ModellingRealText(float value) { return EditNumberText(value); }

// ---------------------------------------------------------------------------------------
// Parameters and controls

void ParametersToControls()
{
    // The numbered steps below depend on their order: early steps set a general state, and later
    // ones overrule it for special cases. Moving a step can re-enable a control that another had
    // disabled.
    TModellingForm* f = ModellingForm;
    if (!f) return;
    FDParameterRecord& fd = FDParameters;
    TomographyParameterRecord& tomo = TomographyParameters;

    // 1. A grid loaded from an IP file fixes the grid spacing.
    f->DeltaXEdit->setEnabled(!f->ElectricLoadIPGrid->isChecked());
    // 2.
    f->networkpanel->setVisible(false);
    f->FDRayPanel->setVisible(false);
    f->WaveFrontPanel->setVisible(false);
    // Both flags and all three panels start switched off, and step 4 turns on what the chosen
    // tracing type needs. If the box shows none of the three items, everything stays off.
    NetworkRayTracing = false;
    GridRayTracing = false;
    SetEnabled({f->RayFileNameLabel, f->RayFileNameEdit, f->RayOutputType, f->RayOutputTypeLabel}, true);
    // 3.
    const bool explodingReflector = BoxShows(f->RayOutputType, "exploding reflector");
    // Has to precede step 4, which reads the tracing type: an exploding reflector is traced on the
    // grid, so item 1 is forced here and step 4 then shows its panel and sets GridRayTracing.
    if (explodingReflector) WriteItem(f->RayTracingType, 1);
    f->Reflections_check->setEnabled(!BoxShows(f->RayOutputType, "several shots"));
    // 4.
    if (BoxShows(f->RayTracingType, 0)) {
        f->networkpanel->setVisible(true);
        NetworkRayTracing = true;
        // Network tracing clears the reflection choice, although the check box itself may stay
        // enabled from step 3.
        f->Reflections_check->setChecked(false);
    } else if (BoxShows(f->RayTracingType, 1)) {
        f->FDRayPanel->setVisible(true);
        GridRayTracing = true;
    } else if (BoxShows(f->RayTracingType, 2)) {
        // Wave fronts also count as grid tracing, but they take no ray file or ray output type, so
        // the controls enabled in step 2 are disabled again.
        GridRayTracing = true;
        SetEnabled({f->RayFileNameEdit, f->RayFileNameLabel, f->RayOutputType, f->RayOutputTypeLabel}, false);
        f->WaveFrontPanel->setVisible(true);
    }
    // 5.-8.
    const bool severalLines = BoxShows(f->OutputType, 2);
    // Output item 1 is the receiver line, item 0 uses the XZ scale and item 2 is several lines.
    // The receiver edits are open only when neither item 0 nor item 2 is shown.
    const bool receivers = !BoxShows(f->OutputType, 0) && !severalLines;
    const std::initializer_list<QWidget*> sourceX = {f->SourceXLabel, f->SourceXEdit};
    const std::initializer_list<QWidget*> sourceZ = {f->SourceZLabel, f->SourcezEdit};
    // Decides from the stored source type, not from its box, so the record must be up to date.
    // With several lines neither coordinate can be entered. Otherwise type 0 needs both, type 1
    // only the depth, type 2 none, and a further type follows the receivers: both with a receiver
    // line, else none.
    if (fd.SourceType == 2 || severalLines) {
        SetEnabled(sourceX, false);
        SetEnabled(sourceZ, false);
    } else if (fd.SourceType == 0) {
        SetEnabled(sourceX, true);
        SetEnabled(sourceZ, true);
    } else if (fd.SourceType == 1) {
        SetEnabled(sourceX, false);
        SetEnabled(sourceZ, true);
    } else {
        SetEnabled(sourceX, receivers);
        SetEnabled(sourceZ, receivers);
    }
    SetEnabled({f->RecXStartLabel, f->RecXEndLabel, f->RecZStartlabel, f->RecZEndLabel, f->RecXStartEdit,
                f->RecZStartEdit, f->RecXEndEdit, f->RecZEndEdit},
               receivers);
    SetEnabled({f->XZScaleLabel, f->XZScaleEdit}, BoxShows(f->OutputType, 0));
    // 9.
    f->LayerNumberEdit->setValue(ActualLayer);
    SetReal(f->XMinEdit, ModelXMin);
    SetReal(f->XMaxEdit, ModelXMax);
    SetReal(f->ZMinEdit, ModelZMin);
    SetReal(f->ZMaxEdit, ModelZMax);
    // Without a model these two edits keep their text; the area above comes from shared variables
    // and is shown regardless.
    if (Model) {
        SetReal(f->YCoordEdit, Model->YCoordinate);
        SetReal(f->AltitudeReferenceEdit, Model->AltitudeReference);
    }
    // 10.-11.
    SetReal(f->DeltaXEdit, fd.DeltaX);
    // Copies the text just written to DeltaXEdit, so this must follow it. ControlsToParameters
    // reads the spacing back from DeltaXEdit alone.
    f->EleXIncrementEdit->setText(f->DeltaXEdit->text());
    SetReal(f->EleZIncrementEdit, fd.RasterIncrement2);
    SetReal(f->EleYIncrementEdit, fd.RasterIncrement3);
    SetInt(f->EleNXEdit, fd.RasterNX);
    SetInt(f->EleNZEdit, fd.RasterNZ);
    SetInt(f->EleNYEdit, fd.RasterNY);
    SetReal(f->Ele3DYMinEdit, fd.YMin3D);
    SetReal(f->Ele3DYMaxEdit, fd.YMax3D);
    SetEnabled({f->EleXIncrementEdit, f->EleZIncrementEdit, f->EleYIncrementEdit, f->EleNXEdit, f->EleNZEdit,
                f->EleNYEdit},
               !f->ElectricLoadIPGrid->isChecked());
    SetReal(f->DeltaTEdit, fd.TimeStep);
    // 12.
    if (fd.ModelType < ModelTypeSeismic) {
        f->NomFrequencyLabel->setText(QStringLiteral("frequency[MHZ]"));
        f->NomFrequencyEdit->setToolTip(QStringLiteral("enter the main frequency in MHZ"));
    } else {
        f->NomFrequencyLabel->setText(QStringLiteral("frequency[HZ]"));
        f->NomFrequencyEdit->setToolTip(QStringLiteral("enter the main frequency in HZ"));
    }
    // 13.
    QCheckBox* inputs[6] = {f->EXInput, f->EYInput, f->EZInput, f->HXInput, f->HYInput, f->HZInput};
    QCheckBox* outputs[6] = {f->EXOutput, f->EYOutput, f->EZOutput, f->HXOutput, f->HYOutput, f->HZOutput};
    // isHidden tells whether the group was hidden explicitly, so the test also works while the
    // window itself is not on screen; isVisible would then be false for both groups.
    if (!f->EMRExcitation->isHidden()) {
        for (std::size_t i = 0; i < 6; ++i) {
            inputs[i]->setChecked(fd.SourceComponents[i] >= 1);
            outputs[i]->setChecked(fd.OutputComponents[i] >= 1);
        }
    } else if (!f->SeismicExcitation->isHidden()) {
        // Seismic models use only the first two entries of each component array. The radio group
        // can show just one source direction, so entry 1 wins if both are set.
        f->SeismicSourceGroup->SetItemIndex(fd.SourceComponents[1] >= 1 ? 1 : 0);
        f->VerDisplacement->setChecked(fd.OutputComponents[0] >= 1);
        f->HorDisplacement->setChecked(fd.OutputComponents[1] >= 1);
        f->FreeSurfaceCheck->setChecked(fd.FreeSurface == 1);
    }
    // 14.
    FDFrequency = fd.Period > 0 ? 1000.0f / fd.Period : 0.0f;
    SetReal(f->NomFrequencyEdit, FDFrequency);
    SetReal(f->FDMinFrequencyEdit, fd.KlauderMinFrequency);
    SetReal(f->FDMaxFrequencyEdit, fd.KlauderMaxFrequency);
    SetReal(f->TMaxEdit, fd.MaxTime);
    SetReal(f->SourceXEdit, fd.SourceX);
    SetReal(f->SourcezEdit, fd.SourceZ);
    SetReal(f->RecXStartEdit, fd.ReceiverXStart);
    SetReal(f->RecZStartEdit, fd.ReceiverZStart);
    SetReal(f->RecXEndEdit, fd.ReceiverXEnd);
    SetReal(f->RecZEndEdit, fd.ReceiverZEnd);
    SetInt(f->TimeScaleEdit, fd.TimeScaling);
    SetInt(f->XZScaleEdit, fd.XZScaling);
    // The 3D range appears in two pairs of edits, here and in the Ele3D ones. ControlsToParameters
    // takes it from this FD3D pair.
    SetReal(f->FD3DYMinEdit, fd.YMin3D);
    SetReal(f->FD3DYMaxEdit, fd.YMax3D);
    SetReal(f->FD3DYCoordEdit, fd.YCoordinate3D);
    SetReal(f->Ele3DYMinEdit, fd.YMin3D);
    SetReal(f->Ele3DYMaxEdit, fd.YMax3D);
    // 15.
    f->FDMinMaxFrequencyPanel->setVisible(BoxShows(f->SignalType, 7));
    // 16.
    SetReal(f->YMinEdit, tomo.YMin);
    SetReal(f->YMaxEdit, tomo.YMax);
    SetReal(f->TomoSpaceIncEdit, tomo.SpaceIncrement);
    SetInt(f->MaxIterationsEdit, tomo.MaxIterations);
    SetInt(f->ConvergenceSearchEdit, tomo.ConvergenceSearch);
    SetInt(f->StartCurvedRayEdit, tomo.StartCurvedRay);
    SetInt(f->TomoAverageXEdit, tomo.AverageX);
    SetInt(f->TomoAverageZEdit, tomo.AverageZ);
    SetReal(f->DefaultModelChangeEdit, tomo.DefaultModelChange);
    SetReal(f->ModelChangeAEdit, tomo.ModelChangeA);
    SetReal(f->ModelChangeBEdit, tomo.ModelChangeB);
    SetReal(f->MaxTimeEdit, tomo.MaxTime);
    SetReal(f->ThresholdEdit, tomo.Threshold);
    SetReal(f->DefaultDataVarEdit, tomo.DefaultDataVariance);
    // Any nonzero switch shows as checked; ControlsToParameters writes it back as exactly 1.
    f->StatCriterium->setChecked(tomo.StatCriterion != 0);
    f->CheckNoRayArea->setChecked(tomo.CheckNoRayArea != 0);
    f->ShowColorRays->setChecked(tomo.Switch95 != 0);
    f->BeamBox->setChecked(tomo.Beam != 0);
    f->BeamWeightBox->setChecked(tomo.BeamWeight != 0);
    f->CurvedRay->setChecked(tomo.CurvedRays != 0);
    f->ForceIterationCheck->setChecked(tomo.ForceIteration != 0);
    SetReal(f->ShowRayMinVelEdit, tomo.RayMinVelocity);
    SetReal(f->ShowRayMaxVelEdit, tomo.RayMaxVelocity);
    SetInt(f->ShowNRayEdit, tomo.RayStep);
    SetInt(f->MaxBeamWidthEdit, tomo.MaxBeamWidth);
    SetReal(f->TomoMaxVelocityEdit, tomo.TomoMaxVelocity);
    SetReal(f->TomoMinVelocityEdit, tomo.TomoMinVelocity);
    f->FixFirstLayer->setChecked(tomo.FixFirstLayer != 0);
    f->MaxChangeForNewBestModel->setChecked(tomo.MaxChangeForNewBestModel != 0);
    SetEnabled({f->StartCurvedRayEdit, f->StartCurvedRayLabel}, tomo.CurvedRays != 0);
    // 17.
    SetReal(f->RayDXEdit, RayParameters.GridIncrement);
    f->CalcRaysCheck->setChecked(RayParameters.TraceRays);
    f->Exact_RaysCheck->setChecked(RayParameters.ExactRays);
    f->Smooth_RayCheck->setChecked(RayParameters.SmoothRays);
    // 18.
    const bool positions = !BoxShows(f->RayOutputType, "several shots") &&
                           !BoxShows(f->RayOutputType, "data traveltimes") && !BoxShows(f->RayTracingType, 2);
    // Sets the general state for all position controls, both on and off. Steps 19 and 20 only
    // disable some of them further, so they must come afterwards.
    SetEnabled({f->RaySourceXLabel, f->RaySourceXEdit, f->RaySourceZLabel, f->RaySourceZEdit, f->RayRecXSLabel,
                f->RayRecXELabel, f->RayRecZSLabel, f->RayRecZELabel, f->RayRecXSEdit, f->RayRecXEEdit,
                f->RayRecZSEdit, f->RayRecZEEdit, f->RaySourceYEdit, f->RayRecYSEdit, f->RaySourceYLabel,
                f->RayRecYSLabel},
               positions);
    // 19.
    if (explodingReflector) {
        // Completes step 3: reflections are required, 3D is off, and the tracing type is locked on
        // the item forced there. The source edits are closed because the reflector itself acts as
        // the source.
        f->Ray3DCheckBox->setChecked(false);
        f->Reflections_check->setChecked(true);
        f->RayTracingType->setEnabled(false);
        f->ReflectionsActLayer->setChecked(false);
        SetEnabled({f->RaySourceXEdit, f->RaySourceZEdit, f->RaySourceXLabel, f->RaySourceZLabel}, false);
    } else {
        f->RayTracingType->setEnabled(!f->Ray3DCheckBox->isChecked());
    }
    // 20.
    if (f->RaySourceZType->currentIndex() > 0) SetEnabled({f->RaySourceZLabel, f->RaySourceZEdit}, false);
    // A choice other than the first item in the depth type box replaces the typed depths. Nothing
    // is enabled here; returning to the first item relies on step 18 in the next call.
    if (f->RayRecZType->currentIndex() > 0)
        SetEnabled({f->RayRecZSLabel, f->RayRecZSEdit, f->RayRecZELabel, f->RayRecZEEdit}, false);
    // 21.
    const bool dataTimes = BoxShows(f->RayOutputType, "data traveltimes");
    f->RaySynchronizeDistancies->setEnabled(dataTimes);
    f->SingleFileForDataTravelTimes->setVisible(dataTimes);
    // 22.
    SetInt(f->NetStarSizeEdit, RayParameters.Unused7);
    f->RayIterationEdit->setValue(RayParameters.HeadWaveIterations);
    // Several record fields named Unused do carry values of this window: 1, 2 and 7 are shown
    // here, and ControlsToParameters stores these as well as 4 and 5.
    SetReal(f->Ray3DYMinEdit, RayParameters.Unused1);
    SetReal(f->Ray3DYMaxEdit, RayParameters.Unused2);
    // The two travel-time exports to ASCII are not offered: their items stay disabled.
}

// Returns true once all values are stored. It returns false without a window, or when an edit
// holds no valid number; in that case no record, shared variable or model field has been changed.
bool ControlsToParameters()
{
    TModellingForm* f = ModellingForm;
    if (!f) return false;
    // Everything is read into copies first; they replace the records only when every edit
    // held a number (or nothing).
    EditReader read;
    // The order is XMin, XMax, ZMin, ZMax, and the assignments at the end rely on it.
    float area[4] = {ModelXMin, ModelXMax, ModelZMin, ModelZMax};
    read.Real(f->XMinEdit, area[0]);
    read.Real(f->XMaxEdit, area[1]);
    read.Real(f->ZMinEdit, area[2]);
    read.Real(f->ZMaxEdit, area[3]);
    // Without a model the two edits are still read, so a bad text in them stops the transfer, but
    // their values are then dropped.
    float reference = Model ? Model->AltitudeReference : 0.0f;
    float yCoordinate = Model ? Model->YCoordinate : 0.0f;
    read.Real(f->AltitudeReferenceEdit, reference);
    read.Real(f->YCoordEdit, yCoordinate);

    // Starting from the full record keeps the fields that no edit below supplies, such as the
    // model type, the source type and the raster sizes.
    FDParameterRecord fd = FDParameters;
    read.Real(f->DeltaXEdit, fd.DeltaX);
    read.Real(f->FD3DYMinEdit, fd.YMin3D);
    read.Real(f->FD3DYMaxEdit, fd.YMax3D);
    read.Real(f->FD3DYCoordEdit, fd.YCoordinate3D);
    read.Real(f->DeltaTEdit, fd.TimeStep);
    float frequency = FDFrequency;
    read.Real(f->NomFrequencyEdit, frequency);
    read.Real(f->FDMinFrequencyEdit, fd.KlauderMinFrequency);
    read.Real(f->FDMaxFrequencyEdit, fd.KlauderMaxFrequency);
    // A frequency shown from the stored period keeps that period exactly.
    const float shownFrequency = fd.Period > 0 ? 1000.0f / fd.Period : 0.0f;
    // Recomputing an unchanged frequency could alter the period by rounding, so it is converted
    // only when it differs from the shown one. With a stored period of 8 the edit shows 125:
    // leaving it keeps 8, typing 250 gives 4. Zero or negative frequencies give period 0, which
    // avoids a division by zero and is shown as frequency 0.
    if (!(frequency == shownFrequency && fd.Period > 0)) fd.Period = frequency > 0 ? 1000.0f / frequency : 0.0f;
    read.Real(f->TMaxEdit, fd.MaxTime);
    read.Real(f->SourceXEdit, fd.SourceX);
    read.Real(f->SourcezEdit, fd.SourceZ);
    read.Real(f->RecXStartEdit, fd.ReceiverXStart);
    read.Real(f->RecXEndEdit, fd.ReceiverXEnd);
    read.Real(f->RecZStartEdit, fd.ReceiverZStart);
    read.Real(f->RecZEndEdit, fd.ReceiverZEnd);
    read.Int(f->TimeScaleEdit, fd.TimeScaling);
    read.Int(f->XZScaleEdit, fd.XZScaling);
    // Mirrors step 13 of ParametersToControls. If both groups are hidden, the components keep
    // their stored values.
    if (!f->EMRExcitation->isHidden()) {
        QCheckBox* inputs[6] = {f->EXInput, f->EYInput, f->EZInput, f->HXInput, f->HYInput, f->HZInput};
        QCheckBox* outputs[6] = {f->EXOutput, f->EYOutput, f->EZOutput, f->HXOutput, f->HYOutput, f->HZOutput};
        for (std::size_t i = 0; i < 6; ++i) {
            fd.SourceComponents[i] = CheckValue(inputs[i]);
            fd.OutputComponents[i] = CheckValue(outputs[i]);
        }
    } else if (!f->SeismicExcitation->isHidden()) {
        // Both entries are cleared first so that at most one source direction is set; with no
        // button chosen, both stay 0. Entries 2 to 5 keep what the record held.
        fd.SourceComponents[0] = fd.SourceComponents[1] = 0;
        if (f->SeismicSourceGroup->ItemIndex() == 0) fd.SourceComponents[0] = 1;
        else if (f->SeismicSourceGroup->ItemIndex() == 1) fd.SourceComponents[1] = 1;
        fd.OutputComponents[0] = CheckValue(f->VerDisplacement);
        fd.OutputComponents[1] = CheckValue(f->HorDisplacement);
        fd.FreeSurface = CheckValue(f->FreeSurfaceCheck);
    }

    TomographyParameterRecord tomo = TomographyParameters;
    // From here the by-value readers are used, since fields of this packed record cannot be bound
    // to the references that Real and Int take.
    tomo.YMin = read.RealValue(f->YMinEdit, tomo.YMin);
    tomo.YMax = read.RealValue(f->YMaxEdit, tomo.YMax);
    tomo.SpaceIncrement = read.RealValue(f->TomoSpaceIncEdit, tomo.SpaceIncrement);
    tomo.MaxIterations = read.IntValue(f->MaxIterationsEdit, tomo.MaxIterations);
    tomo.ConvergenceSearch = read.IntValue(f->ConvergenceSearchEdit, tomo.ConvergenceSearch);
    tomo.StartCurvedRay = read.IntValue(f->StartCurvedRayEdit, tomo.StartCurvedRay);
    tomo.AverageX = read.IntValue(f->TomoAverageXEdit, tomo.AverageX);
    tomo.AverageZ = read.IntValue(f->TomoAverageZEdit, tomo.AverageZ);
    tomo.DefaultModelChange = read.RealValue(f->DefaultModelChangeEdit, tomo.DefaultModelChange);
    tomo.ModelChangeA = read.RealValue(f->ModelChangeAEdit, tomo.ModelChangeA);
    tomo.ModelChangeB = read.RealValue(f->ModelChangeBEdit, tomo.ModelChangeB);
    tomo.MaxTime = read.RealValue(f->MaxTimeEdit, tomo.MaxTime);
    tomo.Threshold = read.RealValue(f->ThresholdEdit, tomo.Threshold);
    tomo.DefaultDataVariance = read.RealValue(f->DefaultDataVarEdit, tomo.DefaultDataVariance);
    tomo.StatCriterion = SwitchValue(f->StatCriterium);
    tomo.CheckNoRayArea = SwitchValue(f->CheckNoRayArea);
    // No control supplies this switch, so it is stored as 0 whatever the record held before.
    tomo.Switch94 = 0;
    tomo.Switch95 = SwitchValue(f->ShowColorRays);
    tomo.Beam = SwitchValue(f->BeamBox);
    tomo.BeamWeight = SwitchValue(f->BeamWeightBox);
    tomo.CurvedRays = SwitchValue(f->CurvedRay);
    tomo.ForceIteration = SwitchValue(f->ForceIterationCheck);
    tomo.RayMinVelocity = read.RealValue(f->ShowRayMinVelEdit, tomo.RayMinVelocity);
    tomo.RayMaxVelocity = read.RealValue(f->ShowRayMaxVelEdit, tomo.RayMaxVelocity);
    tomo.RayStep = read.IntValue(f->ShowNRayEdit, tomo.RayStep);
    tomo.MaxBeamWidth = read.IntValue(f->MaxBeamWidthEdit, tomo.MaxBeamWidth);
    tomo.TomoMaxVelocity = read.RealValue(f->TomoMaxVelocityEdit, tomo.TomoMaxVelocity);
    tomo.TomoMinVelocity = read.RealValue(f->TomoMinVelocityEdit, tomo.TomoMinVelocity);
    tomo.FixFirstLayer = SwitchValue(f->FixFirstLayer);
    tomo.MaxChangeForNewBestModel = SwitchValue(f->MaxChangeForNewBestModel);

    RayTracingParameterRecord ray = RayParameters;
    read.Real(f->RayDXEdit, ray.GridIncrement);
    // ParametersToControls enables or disables the position edits but does not fill them, so the
    // text they hold at this moment becomes the stored position, even while they are disabled.
    read.Real(f->RaySourceXEdit, ray.SourceX);
    read.Real(f->RaySourceZEdit, ray.SourceZ);
    read.Real(f->RaySourceYEdit, ray.Unused4);
    read.Real(f->RayRecXSEdit, ray.ReceiverXStart);
    read.Real(f->RayRecZSEdit, ray.ReceiverZStart);
    read.Real(f->RayRecYSEdit, ray.Unused5);
    read.Real(f->RayRecXEEdit, ray.ReceiverXEnd);
    read.Real(f->RayRecZEEdit, ray.ReceiverZEnd);
    // Int needs a reference to a 32-bit integer, so these two fields pass through local variables
    // that start with the stored values and are copied back after reading.
    std::int32_t step = ray.ReceiverStep, star = ray.Unused7;
    read.Int(f->OutputScaleEdit, step);
    read.Int(f->NetStarSizeEdit, star);
    ray.ReceiverStep = step;
    ray.Unused7 = star;
    // A spin box delivers an integer within its own range, so no text conversion can fail here.
    ray.HeadWaveIterations = f->RayIterationEdit->value();
    read.Real(f->Ray3DYMinEdit, ray.Unused1);
    read.Real(f->Ray3DYMaxEdit, ray.Unused2);
    ray.TraceRays = f->CalcRaysCheck->isChecked();
    ray.ExactRays = f->Exact_RaysCheck->isChecked();
    ray.SmoothRays = f->Smooth_RayCheck->isChecked();

    // Checked only after the last read and before the first assignment. This is what makes the
    // transfer all or nothing; an assignment moved above it would survive a failed read.
    if (!read.Ok()) {
        ShowErrorAbort(read.Failure());
        return false;
    }
    ModelXMin = area[0];
    ModelXMax = area[1];
    ModelZMin = area[2];
    ModelZMax = area[3];
    if (Model) {
        // The model keeps its own copy of the area, which must agree with the shared variables
        // that ParametersToControls displays.
        Model->XMin = ModelXMin;
        Model->XMax = ModelXMax;
        Model->ZMin = ModelZMin;
        Model->ZMax = ModelZMax;
        Model->TopographyFlag = f->TopographyBox->isChecked() ? 1 : 0;
        Model->AltitudeFlag = f->AltitudeBox->isChecked() ? 1 : 0;
        Model->AltitudeReference = reference;
        Model->YCoordinate = yCoordinate;
    }
    // Stored together with the record, whose period was derived from it. ParametersToControls
    // computes it anew from that period, so a negative entry reappears as 0.
    FDFrequency = frequency;
    FDParameters = fd;
    TomographyParameters = tomo;
    RayParameters = ray;
    return true;
}
