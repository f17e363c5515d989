// The plot options window's events and control handlers, and the filling of its controls
#include "display/ui/UserGuide.h"
#include "base/ProjectDirectory.h"
// from the plot settings.

#include "display/ui/PlotOptionsForm.h"

#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/DataShowState.h"
#include "display/ui/DataShow.h"
#include "display/ui/DialogControls.h"
#include "display/ui/MainForms.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/WindowProfile.h"
#include "state/MainWindowState.h"
#include "display/PaletteEditor.h"
#include "state/HeaderTitles.h"
#include "state/PairDocument.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "display/PlotSettingsApply.h"
#include "platform/AnsiText.h"
#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "views3d/View3DState.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DViews.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSlider>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The number edits that ApplyPlotSettings reads: when it reads each, whether as an integer,
// the text of its setting, and where its number goes.
struct NumberField {
    // The edit belongs to the window; the record only points to it and must not outlive the
    // window.
    QLineEdit* edit;
    // Asked when ApplySettings comes to the field, not when the list is built. On false the edit
    // is skipped, so even a text that is no number goes unreported.
    std::function<bool()> read;
    bool integer;
    // The text put back into the edit after its content turned out to be no number; it is computed
    // from the setting at that moment.
    std::function<std::string()> shown;
    // Called only with a number that editNumber accepted. Most fields write into the
    // PlotOptionNumbers that ApplyPlotSettings takes later; the elevation reference ignores them
    // and writes its variable at once.
    std::function<void(PlotOptionNumbers&, double)> store;
};

// The read condition of the fields that depend on no switch.
bool always() { return true; }

// An edit's number with the program's decimal separator, within the float range (an
// integer field: rounded, halves to even, within the int range); false when it is none.
bool editNumber(const std::string& text, bool integer, double& value)
{
    // Parsed into a local, so that the caller's value stays untouched when the text is refused.
    double v = 0;
    // The number is stored as a float for most fields, so 1e39, which is a valid double, is
    // refused here instead of overflowing in the later conversion.
    if (!TryTextToFloat(text, DecimalSeparator, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    if (integer) {
        // Passes through float first, as the float fields do, then rounds: 2.5 gives 2 and 3.5
        // gives 4.
        v = std::nearbyint(double(float(v)));
        // Checked before the conversion to int, whose result would be undefined out of range. The
        // step through float matters at the edge: 2147483647 becomes 2147483648 as a float and is
        // refused.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    }
    value = v;
    return true;
}

std::string shownFloat(float value) { return EditNumberText(value); }

// The reference level as its edit shows it: the typed text while that holds the level, else
// the level a plot wrote, with the program's decimal separator.
std::string shownElevationReference(const std::string& typedText)
{
    // Comparing numbers instead of texts keeps the user's spelling: "100.50" stays as typed while
    // the level is 100.5, and is replaced only once the level differs or the text is no number.
    double typed = 0;
    if (TryTextToFloat(typedText, DecimalSeparator, typed) && typed == ElevationReference) return typedText;
    std::string text = GeneralNumberText(ElevationReference);
    std::replace(text.begin(), text.end(), '.', DecimalSeparator);
    return text;
}

// An isoline setting as its edit shows it; an edit whose text is no number keeps that text.
void showIsolineSetting(QLineEdit* edit, const EditNumber& setting)
{
    // An empty setting clears the edit. A setting that is neither empty nor a number falls through
    // to the next line and leaves the edit alone.
    if (setting.Kind == EditNumber::Empty) SetEditText(edit, "");
    if (setting.Kind != EditNumber::Number) return;
    // The edit is rewritten only if its number differs from the setting, so that "1.0" for a
    // setting of 1 is not turned into another spelling.
    const EditNumber typed = EditNumberOf(EditText(edit));
    if (typed.Kind != EditNumber::Number || typed.Value != setting.Value) SetEditText(edit, shownFloat(setting.Value));
}

// The list has to be built anew for each use: the integer flag of WiggleScaleEdit is fixed here
// from TraceNormalize, while the functions of the entries look at the settings when they are
// called.
std::vector<NumberField> numberFields(TPlotOptions& f)
{
    using N = PlotOptionNumbers;
    // The order of the entries is the order in which bad fields are reported. The increment and
    // range fields are read only while their switch is on; otherwise the numbers keep what they
    // were filled with from the settings.
    return {
        {f.XScaleEdit, always, false, [] { return shownFloat(PixelPlotMode ? PixelsPerTraceFactor : XWindowScale); },
         [](N& n, double v) { n.XScale = float(v); }},
        {f.YScaleEdit, always, false, [] { return shownFloat(PixelPlotMode ? PixelsPerSampleFactor : YWindowScale); },
         [](N& n, double v) { n.YScale = float(v); }},
        {f.PlotscaleEdit, always, false, [] { return shownFloat(TraceNormalize ? NormalizedPlotScale : PlotScale); },
         [](N& n, double v) { n.Plotscale = float(v); }},
        {f.AmplitudeZeroLevelEdit, always, false, [] { return shownFloat(AmplitudeZeroLevel); },
         [](N& n, double v) { n.AmplitudeZeroLevel = float(v); }},
        {f.WiggleScaleEdit, always, TraceNormalize,
         [] { return TraceNormalize ? std::to_string(WiggleScaleTraces) : shownFloat(WiggleScale); },
         [](N& n, double v) {
             // The edit serves two settings, an integer one and a float one. The integer branch
             // goes with the integer flag above, so v is already rounded and within the int range
             // when it is cast.
             if (TraceNormalize)
                 n.WiggleScaleTraces = int(v);
             else
                 n.WiggleScale = float(v);
         }},
        {f.VelocityEdit, always, false, [] { return shownFloat(PlotVelocity); },
         [](N& n, double v) { n.Velocity = float(v); }},
        {f.dyEdit, [] { return ManualAxisIncrementsChecked; }, false, [] { return shownFloat(AxisIncrementY[1]); },
         [](N& n, double v) { n.dy = float(v); }},
        {f.DxEdit, [] { return ManualAxisIncrementsChecked; }, false, [] { return shownFloat(AxisIncrementX[1]); },
         [](N& n, double v) { n.Dx = float(v); }},
        {f.DzEdit, [] { return ManualAxisIncrementsChecked; }, false, [] { return shownFloat(AxisIncrementZ[1]); },
         [](N& n, double v) { n.Dz = float(v); }},
        {f.YMinEdit, [] { return ManualPlotRange; }, false, [] { return shownFloat(SlotYMin[1]); },
         [](N& n, double v) { n.YMin = float(v); }},
        {f.YMaxEdit, [] { return ManualPlotRange; }, false, [] { return shownFloat(SlotYMax[1]); },
         [](N& n, double v) { n.YMax = float(v); }},
        {f.XminEdit, [] { return ManualPlotRange; }, false, [] { return shownFloat(SlotXMin[1]); },
         [](N& n, double v) { n.Xmin = float(v); }},
        {f.XmaxEdit, [] { return ManualPlotRange; }, false, [] { return shownFloat(SlotXMax[1]); },
         [](N& n, double v) { n.Xmax = float(v); }},
        {f.WiggleClipEdit, always, true, [] { return std::to_string(WiggleClip); },
         [](N& n, double v) { n.WiggleClip = int(v); }},
        {f.NthTraceEdit, always, true, [] { return std::to_string(NthTrace); },
         [](N& n, double v) { n.NthTrace = int(v); }},
        {f.FirstTraceEdit, always, true, [] { return std::to_string(FirstTrace); },
         [](N& n, double v) { n.FirstTrace = int(v); }},
        {f.TickNumberEdit, always, true, [] { return std::to_string(TickNumber); },
         [](N& n, double v) { n.TickNumber = int(v); }},
        {f.AGCWindowEdit, always, false, [] { return shownFloat(AgcWindow); },
         [](N& n, double v) { n.AgcWindow = float(v); }},
        {f.DewowEdit, always, false, [] { return shownFloat(DewowTimeRange); },
         [](N& n, double v) { n.Dewow = float(v); }},
        {f.DataScaleEdit, always, false, [] { return shownFloat(DisplayDataScale); },
         [](N& n, double v) { n.DataScale = float(v); }},
        {f.ElevationReferenceEdit, always, false,
         [edit = f.ElevationReferenceEdit] { return shownElevationReference(EditText(edit)); },
         [](N&, double v) { ElevationReference = v; }},
    };
}

// The colour dialog from the button's colour; on OK the button takes the choice.
bool chooseButtonColour(TColourButton* button)
{
    // The dialog starts from the button's present colour. Cancelling leaves the button as it is
    // and returns false, which lets a caller skip its own follow-up.
    const ColourDialogResult r = ShowColourDialog({button->Color(), false});
    if (r.ok) button->SetColor(r.colour);
    return r.ok;
}

// Selects an item without the group's ItemIndexChanged signal. The connected handlers treat that
// signal as a user's choice and refill the controls, so a refill that sent it would call itself
// again through DisplaySplitBoxClick.
void setQuietly(TRadioGroup* group, int index)
{
    const QSignalBlocker quiet(group);
    group->SetItemIndex(index);
}

// The reverse of DisplaySplitBoxClick. Should several flags be set, the first one tested wins;
// with none set the result is 3, the item for no split.
int splitIndex()
{
    if (SplitVertical) return 0;
    if (SplitHorizontal) return 1;
    if (SplitOverlay) return 2;
    return 3;
}

// With the unit "m/ns" this gives "v[m/ns]:".
std::string velocityCaption() { return "v[" + VelocityUnitText + "]:"; }

} // namespace

void TPlotOptions::ConnectHandlers()
{
    // Each handler acts on the values of the window that opened the options.
    const auto own = [this](auto handler) { return [this, handler] { ActForOpener(handler); }; };
    // QComboBox sends activated for a user's choice only. The setCurrentIndex calls in FormCreate
    // and FormActivate therefore do not run PlotmodeBoxChange, which would overwrite the trace
    // settings.
    connect(PlotmodeBox, &QComboBox::activated, this, own([this] { PlotmodeBoxChange(); }));
    // This signal also comes from selections made by code, so those go through setQuietly.
    connect(PointmodeScale, &TRadioGroup::ItemIndexChanged, this, own([this] { PointmodeScaleClick(); }));
    // The check boxes use clicked, which setChecked does not send; the refill can tick them
    // freely. A handler that unticks another box must for the same reason also change that box's
    // setting itself.
    connect(Tracenormalize, &QCheckBox::clicked, this, own([this] { TracenormalizeClick(); }));
    connect(PlotscaleEdit, &QLineEdit::editingFinished, this, own([this] { PlotscaleEditExit(); }));
    // Shares the handler of PlotscaleEdit, which reads both edits whichever of them was finished.
    connect(WiggleScaleEdit, &QLineEdit::editingFinished, this, own([this] { PlotscaleEditExit(); }));
    connect(AmplitudeZeroLevelEdit, &QLineEdit::editingFinished, this, own([this] { AmplitudeZeroLevelEditExit(); }));
    // The four isoline edits run the handler of the minimum value too. It reads only
    // PointMinValueEdit, not their own texts, and then updates the colour range and refills the
    // controls.
    for (QLineEdit* edit :
         {PointMinValueEdit, IsolinesStartEdit, IsolinesEndEdit, IsolinesIncrementEdit, IsolineValuesIncrementEdit})
        connect(edit, &QLineEdit::editingFinished, this, own([this] { PointMinValueEditExit(); }));
    connect(PointMaxValueEdit, &QLineEdit::editingFinished, this, own([this] { PointMaxValueEditExit(); }));
    connect(ShowWiggle, &QCheckBox::clicked, this, own([this] { ShowWiggleClick(); }));
    connect(FillBox, &QComboBox::activated, this, own([this] { FillBoxChange(); }));
    connect(ShowHeadermarker, &QCheckBox::clicked, this, own([this] { ShowHeadermarkerClick(); }));
    // Both marker boxes stand for one setting, so they share the handler that combines them.
    connect(ShowCommentMarker, &QCheckBox::clicked, this, own([this] { ShowHeadermarkerClick(); }));
    connect(Grid, &QCheckBox::clicked, this, own([this] { GridClick(); }));
    connect(Showaxis, &QCheckBox::clicked, this, own([this] { ShowaxisClick(); }));
    connect(Depthaxis, &QCheckBox::clicked, this, own([this] { DepthaxisClick(); }));
    connect(UseDepthAxis3D, &QCheckBox::clicked, this, own([this] { DepthaxisClick(); }));
    connect(NonLinearDepthAxis, &QCheckBox::clicked, this, own([this] { NonLinearDepthAxisClick(); }));
    // textEdited comes from the user's typing and not from the setText of a refill, so the flag
    // records real edits. It touches no profile value and needs no ActForOpener; FormClose clears
    // it.
    connect(VelocityEdit, &QLineEdit::textEdited, this, [] { VelocityEdited = true; });
    connect(AutoInterpolation, &QCheckBox::clicked, this, own([this] { AutoInterpolationClick(); }));
    connect(FlipYAxis, &QCheckBox::clicked, this, own([this] { FlipYAxisClick(); }));
    connect(FlipXAxis, &QCheckBox::clicked, this, own([this] { FlipXAxisClick(); }));
    connect(UseReductionVelocity, &QCheckBox::clicked, this, own([this] { UseReductionVelocityClick(); }));
    connect(TraceHeaderDist, &QCheckBox::clicked, this, own([this] { TraceHeaderDistClick(); }));
    connect(ShowSecondLine, &QCheckBox::clicked, this, own([this] { ShowSecondLineClick(); }));
    connect(DisplaySplitBox, &TRadioGroup::ItemIndexChanged, this, own([this] { DisplaySplitBoxClick(); }));
    // The start-up ticks ManualScaling itself when the command line gave a range.
    connect(ManualScaling, &QCheckBox::toggled, this, own([this] { ManualScalingClick(); }));
    // The handler refills the controls, which enables or disables the three increment edits
    // according to this box.
    connect(ManualAxisIncrements, &QCheckBox::clicked, this, own([this] { ManualScalingClick(); }));
    connect(XAxisName, &QCheckBox::clicked, this, own([this] { XAxisNameClick(); }));
    connect(YAxisName, &QCheckBox::clicked, this, own([this] { YAxisNameClick(); }));
    connect(DepthAxisNameBox, &QCheckBox::clicked, this, own([this] { DepthAxisNameBoxClick(); }));
    connect(AGCGain, &QCheckBox::clicked, this, own([this] { AGCGainClick(); }));
    connect(EnergyDecay, &QCheckBox::clicked, this, own([this] { EnergyDecayClick(); }));
    connect(Dewow, &QCheckBox::clicked, this, own([this] { DewowClick(); }));
    connect(LoadFromFileHeader, &TRadioGroup::ItemIndexChanged, this, own([this] { LoadFromFileHeaderClick(); }));
    connect(AutoScale, &QCheckBox::clicked, this, own([this] { AutoScaleClick(); }));
    connect(ManualColorBarSign, &QCheckBox::clicked, this, own([this] { ManualColorBarSignClick(); }));
    connect(ShowIsolines, &QCheckBox::clicked, this, own([this] { ShowIsolinesClick(); }));
    // The button is captured by value; a reference to the loop variable would dangle once the loop
    // has ended.
    for (TColourButton* button : {WiggleColorPanel, SecWiggleColorPanel, WiggleFillPanel, GridColorPanel})
        connect(button, &QPushButton::clicked, this, own([this, button] { ColourButtonClick(button); }));
    connect(BackgroundColorPanel, &QPushButton::clicked, this, own([this] { BackgroundColorPanelClick(); }));
    connect(ClosePlotOptions, &QPushButton::clicked, this, own([this] { ClosePlotOptionsClick(); }));
    connect(HelpButton, &QPushButton::clicked, this, own([this] { HelpButtonClick(); }));
    connect(SaveWithinFileheader, &QPushButton::clicked, this, own([this] { SaveWithinFileheaderClick(); }));

    BindNumberEdit(
        TickNumberEdit,
        [](const std::string& text) {
            // An empty text leaves TickNumber unchanged, so the field can be cleared while typing.
            // Other numbers are rounded, halves to even: 4.5 gives 4 and 5.5 gives 6.
            if (!text.empty()) TickNumber = int(std::nearbyint(SafeStrToFloat(text)));
        },
        [] { return std::to_string(TickNumber); });
}

// --- Events -----------------------------------------------------------------------------

void TPlotOptions::FormCreate()
{
    // Controls that only hold their own values start from their copies.
    AutoScale->setChecked(AutoScaleChecked);
    AutoScaleSymmetry->setChecked(AutoScaleSymmetryChecked);
    ManualColorBarSign->setChecked(ManualColorBarSignChecked);
    SetEditText(ManualColorBarSignEdit, ManualColorBarSignEditText);
    ProfileNormalize->setChecked(ProfileNormalizeChecked);
    AxisWithExponent->setChecked(AxisWithExponentChecked);
    FlipXAxis->setChecked(FlipXAxisChecked);
    UseTraceHeaderElevations->setChecked(UseTraceHeaderElevationsChecked);
    UseTraceHeaderEvalationLevel->setChecked(UseTraceHeaderEvalationLevelChecked);
    ShowAllDataPoints->setChecked(ShowAllDataPointsChecked);
    ShowSinglePoints->setChecked(ShowSinglePointsChecked);
    UseLayerShowColors->setChecked(UseLayerShowColorsChecked);
    UseSecColorForIkomp2->setChecked(UseSecColorForIkomp2Checked);
    IgnoreMinColorForAutointerpolation->setChecked(IgnoreMinColorForAutointerpolationChecked);
    ShowIsolines->setChecked(ShowIsolinesChecked);
    ShowIsolineValues->setChecked(ShowIsolineValuesChecked);
    DepthAxisShowVelocity->setChecked(DepthAxisShowVelocityChecked);
    NonLinearDepthAxis->setChecked(NonLinearDepthAxisChecked);
    ElevationAxis->setChecked(ElevationAxisChecked);
    ManualAxisIncrements->setChecked(ManualAxisIncrementsChecked);
    // The edit's present text is passed in, so that its spelling survives if it already stands for
    // the level.
    SetEditText(ElevationReferenceEdit, shownElevationReference(EditText(ElevationReferenceEdit)));
    // Pairs each isoline edit with its setting; the settings are only read here.
    for (auto [edit, setting] : std::initializer_list<std::pair<QLineEdit*, const EditNumber*>>{
             {IsolinesStartEdit, &IsolineStart},
             {IsolinesEndEdit, &IsolineEnd},
             {IsolinesIncrementEdit, &IsolineIncrement},
             {IsolineValuesIncrementEdit, &IsolineLabelIncrement}})
        showIsolineSetting(edit, *setting);
    GridColorPanel->SetColor(GridColorPanelColor);

    // Has to follow the lines above, since it takes the state of the increment edits from the
    // ManualAxisIncrements box. It also sets Rotate90 to false, which the lines below then see.
    UpdatePlotOptionsControls();
    // findText gives -1 for a mode that is not in the list, and the box then shows no selection.
    PlotmodeBox->setCurrentIndex(PlotmodeBox->findText(AnsiToQString(PlotMode)));
    FillPaletteList();
    // Two flags make three items: 0 without pixel mode, 1 with PixelPlotMode alone, 2 with
    // PixelsPerTraceMode as well. PixelsPerTraceMode counts only while PixelPlotMode is on.
    setQuietly(PointmodeScale, PixelPlotMode ? (PixelsPerTraceMode ? 2 : 1) : 0);
    Tracenormalize->setChecked(TraceNormalize);
    ShowWiggle->setChecked(::ShowWiggle);
    Rotate90Degree->setChecked(Rotate90);
    FlipYAxis->setChecked(::FlipYAxis);
    UseReductionVelocity->setChecked(::UseReductionVelocity);
    TraceHeaderDist->setChecked(TraceHeaderDistances);
    // One setting fills both marker boxes; ShowHeadermarkerClick joins them again.
    ShowHeadermarker->setChecked(ShowHeaderMarkers);
    ShowCommentMarker->setChecked(ShowHeaderMarkers);
    Grid->setChecked(ShowGrid);
    Showaxis->setChecked(ShowAxis);
    Depthaxis->setChecked(ShowDepthAxis);
    AutoInterpolation->setChecked(::AutoInterpolation);
    ShowSecondLine->setChecked(::ShowSecondLine);
    RemoveColor->setChecked(RemoveColorMode);
    ChangeColor->setChecked(ChangeColorMode);
    InterpolateColors->setChecked(InterpolateColorsMode);
    DragColors->setChecked(DragColorsMode);
    AGCGain->setChecked(DisplayAgc);
    EnergyDecay->setChecked(DisplayEnergyDecay);
    Dewow->setChecked(DisplayDewow);
    TraceGain->setChecked(DisplayTraceGain);
    XAxisName->setChecked(UseUserAxisText1);
    YAxisName->setChecked(UseUserAxisText2);
    DepthAxisNameBox->setChecked(UseUserAxisText3);
    XAxisEdit->setVisible(UseUserAxisText1);
    YAxisEdit->setVisible(UseUserAxisText2);
    DepthAxisEdit->setVisible(UseUserAxisText3);
    DepthAxisShowVelocity->setEnabled(UseUserAxisText3);
    // Uses the box set from ShowDepthAxis above, so the order of these lines matters.
    NonLinearDepthAxis->setEnabled(Depthaxis->isChecked());
    // The elevation axis needs a rotated plot or a depth axis, and that depth axis must be linear.
    SetElevationAxisEnabled((Rotate90 || Depthaxis->isChecked()) && !NonLinearDepthAxis->isChecked());
    IgnoreMinColorForAutointerpolation->setEnabled(AutoInterpolation->isChecked());
    setQuietly(DisplaySplitBox, splitIndex());
    SetEditText(XAxisEdit, UserAxisText1);
    SetEditText(YAxisEdit, UserAxisText2);
    SetEditText(DepthAxisEdit, UserAxisText3);
    SetEditText(ZAxisEdit, UserAxisText3);

    // The palette editor starts with no colour node chosen.
    ColourNodePending = false;
    FirstColourNode = SecondColourNode = 0;
    VelocityLabel->setText(AnsiToQString(velocityCaption()));
    FitFormToControl(this, ControlPanel);
    DrawPaletteBar(true, 0, false);
    // Here the control is the source and the two flags follow it. Item 0 leaves both false, 1 sets
    // the primary flag, 2 the other.
    HeaderPlotOptionsPrimary = LoadFromFileHeader->ItemIndex() == 1;
    HeaderPlotOptionsAlways = LoadFromFileHeader->ItemIndex() == 2;
    BackgroundColorPanel->SetColor(BackgroundColor);
}

WindowZoom* TPlotOptions::TargetZoom()
{
    // Null means the main window's zoom. That also holds for the other targets, such as 6 and 7,
    // and for a target of 1 or 2 whose window does not exist.
    if (PlotOptionsTarget == 1 && DataAnalysis) return &AnalysisWindowZoom;
    if (PlotOptionsTarget == 2 && Viewer3D) return &View3DWindowZoom;
    return nullptr;
}

void TPlotOptions::FormShow(QObject*)
{
    // Brings the window into the state the main window needs: groups that another opener may have
    // hidden or disabled come back, and the controls the main window has no use for are hidden.
    UpdatePlotOptionsControls();
    for (QWidget* w : std::initializer_list<QWidget*>{PointmodeScale, FlipYAxis, FlipXAxis, ManualScaling, AutoScale,
                                                      AutoInterpolation})
        w->setEnabled(true);
    TraceGain->setEnabled(false);
    SetElevationAxisEnabled(false);
    UseReductionVelocity->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{WiggleGroupBox, ScaleGroupBox, ChooseColors, ManXYMinMaxPanel,
                                                      Gain, Plotsuboptions, Isolines, Depthaxis, LoadFromFileHeader})
        w->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{PlotButton, ZAxisName, ZAxisEdit, UseDepthAxis3D,
                                                      DisplaySplitBox, ShowSecondLine})
        w->setVisible(false);
    // Each opening starts out as one for the main window. An opener that serves another window has
    // to set its target and scope after this call, or they are lost here.
    PlotOptionsTarget = FTarget = 0;
    OwnValuesScope = nullptr;
    // Non-modal again after the print window showed them modal over itself.
    if (!isVisible()) setWindowModality(Qt::NonModal);
}

void TPlotOptions::FormActivate()
{
    // The settings may have changed while another window had the focus, so the controls, the
    // palette list and the velocity unit are all taken afresh before the user goes on.
    UpdatePlotOptionsControls();
    PlotmodeBox->setCurrentIndex(PlotmodeBox->findText(AnsiToQString(PlotMode)));
    TraceHeaderDist->setChecked(TraceHeaderDistances);
    FillPaletteList();
    VelocityLabel->setText(AnsiToQString(velocityCaption()));
    // Only redraws the bar: no click is applied and the main window is not recoloured.
    DrawPaletteBar(true, 0, false);
}

// The result is not needed: a field that is no number has by then been reported and shows its
// setting again.
void TPlotOptions::FormDeactivate() { ApplySettings(); }

void TPlotOptions::FormClose()
{
    // Comes first, because the redraws below have to use the settings as the user left them.
    ApplySettings();
    // Saved only after an edit, and before the flag is cleared at the end.
    if (PaletteEdited) SavePaletteClick();
    View3DShowDepth = ShowDepthAxis;
    // The 3D window's drawing surface takes the palette chosen here.
    if (PlotOptionsTarget == 2 && Viewer3D) {
        // The palette is set before the redraw, so that the views are drawn once and in the new
        // colours.
        Set3DViewPalette(*Viewer3D, AppPalette, 0);
        Redraw3DViews(*Viewer3D, Viewer3D->Options1);
        // Its amplitude-scale box shows the scale the views are drawn with now.
        Update3DPaletteLabels(*Viewer3D, Viewer3D);
    }
    // The main window shows its profile with the settings taken over (not those of a window
    // with values of its own that opened the options).
    if (PlotOptionsTarget == 0 && !OwnValuesScope && DataShow && !LayerShowMode && !SlotFileName[1].empty())
        DataShow->PlotMainWindow(0, 0, 1, 0, false);
    // The analysis window takes the palette and is laid out and replotted at its zoom.
    if (PlotOptionsTarget == 1) AnalysisPlotOptionsClosed();
    // The modelling window shows its model again with the new settings.
    if (PlotOptionsTarget == 7 && ModellingForm) ModellingForm->ResetPlotButtonClick();
    if (PlotOptionsTarget == 6 && TravelTimeAnalysisForm) {
        // Raised before the call, so that it is already set while the window replots.
        AnalysisPlotOptionsChanged = true;
        TravelTimeAnalysisForm->ResetPlotButtonClick();
    }
    // The records of edits since the window was last closed.
    PaletteEdited = false;
    VelocityEdited = false;
}

void TPlotOptions::FormKeyPress(int key)
{
    if (key == Qt::Key_Escape) ClosePlotOptionsClick();
}

void TPlotOptions::ClosePlotOptionsClick()
{
    // Must precede the dewow check below, which looks at the time range just typed and not at the
    // previous one. close() then leads through closeEvent to FormClose, which applies the settings
    // once more.
    ApplySettings();
    HideDragControls();
    // HideDragControls has unticked DragColors, so the button for interpolating is set again from
    // its own mode flag.
    InterpolateColors->setChecked(InterpolateColorsMode);
    // A node picked but not yet used is forgotten; otherwise the next click on the palette bar
    // would count as the second of a pair.
    ColourNodePending = false;
    FirstColourNode = SecondColourNode = 0;
    // Written as "not greater than 0" so that negative values are caught as well as 0. The message
    // is only a warning: the window closes all the same.
    if (Dewow->isChecked() && !(DewowTimeRange > 0))
        ShowMessageDialog(MessageKind::Warning, "dewow activated but timerange has been set to 0 - please change", mbOK);
    close();
}

void TPlotOptions::HelpButtonClick() { ShowHelpFor(this, QStringLiteral("Where things are")); }

void TPlotOptions::SaveWithinFileheaderClick()
{
    // The import window's values are the header of the files it converts: no file here is its.
    if (OwnValuesScope) {
        // Closing applies the settings within the window's own values, which is all there is to do
        // in this case.
        ClosePlotOptionsClick();
        return;
    }
    const std::string header = SecondParameterFilePath;
    // Without a header path nothing is applied or written, and the window stays open.
    if (header.empty()) return;
    ApplySettings();
    // The header as it is on disk, with the display settings of this window, read and written
    // again as one write of this program.
    const bool written = WriteOwnPair(header, [&] {
        // The path is set before the call, as ReadParameterFile is given no file name.
        ParameterFilePath = header;
        ReadParameterFile(1, 1, 0);
        if (ParameterReadFailed) return false; // never write over a header that could not be read
        // The result goes to the same path that was just read, so the header is replaced in place.
        StepResultParameterFilePath = header;
        return WriteParameterFile(false);
    });
    // After a failed read or write the window stays open and the user can try again.
    if (!written) return;
    ClosePlotOptionsClick();
}

bool TPlotOptions::ApplySettings()
{
    // The error message below takes the focus from this window, which leads through changeEvent
    // back to this method; FApplying ends that second call at once. FCreated keeps early events
    // from reading controls that are not filled yet. Both cases return true, as nothing was
    // refused.
    if (FApplying || !FCreated) return true;
    FApplying = true;
    bool clean = true;
    // The zoom fields go to the window the options serve.
    const WindowZoomScope ownZoom(TargetZoom());
    // Each number edit into its setting. A field that is no number is reported, keeps its
    // setting and shows it again; the other fields are all taken over.
    PlotOptionNumbers numbers = PlotOptionNumbersFromSettings();
    // Starting from the present settings gives every skipped or refused field its old number. This
    // second copy is kept for the scale fields below. Both are taken inside the zoom scope above,
    // so they hold the scales of the window served.
    const PlotOptionNumbers before = numbers;
    numbers.FillMode = WiggleFillCode(QStringToAnsi(FillBox->currentText()));
    for (const NumberField& field : numberFields(*this)) {
        // For example, YMinEdit is passed over while ManualPlotRange is off, and numbers.YMin
        // stays as the settings gave it.
        if (!field.read()) continue;
        const std::string text = EditText(field.edit);
        double value = 0;
        if (editNumber(text, field.integer, value)) {
            field.store(numbers, value);
            continue;
        }
        // The loop goes on after a bad field, so several bad fields give one message each, and the
        // good ones are still applied.
        ShowErrorOK("'" + text + "' is not a valid " + (field.integer ? "integer" : "floating point") + " value");
        SetEditText(field.edit, field.shown());
        clean = false;
    }
    // A scale field as shown keeps the zoom of the window served.
    const bool sameMode = FShownScales.PixelMode == PixelPlotMode;
    // Texts are compared, not numbers: an untouched field hands back the scale itself and not what
    // its text reads as. After a change between pixel mode and the scaled plot the texts stand for
    // other settings, so they count as entered.
    if (sameMode && XScaleEdit->text() == FShownScales.X) numbers.XScale = before.XScale;
    if (sameMode && YScaleEdit->text() == FShownScales.Y) numbers.YScale = before.YScale;
    // Has to run while ownZoom is alive, or the scales would go to another window's zoom.
    ApplyPlotSettings(numbers);
    FApplying = false;
    return clean;
}

void TPlotOptions::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes both when the focus is gained and when it is lost; isActiveWindow
    // tells which. A window that is hidden by then applies nothing here, because FormClose has
    // already done it.
    if (event->type() != QEvent::ActivationChange || !FCreated) return;
    // The window that takes the focus has made its profile current first.
    if (isActiveWindow())
        ActForOpener([this] { FormActivate(); });
    else if (isVisible())
        ActForOpener([this] { FormDeactivate(); });
}

void TPlotOptions::closeEvent(QCloseEvent* event)
{
    // Runs before the base class handles the event, so the settings are applied whichever way the
    // window is closed.
    ActForOpener([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TPlotOptions::ActForOpener(const std::function<void()>& action)
{
    // The window the options were opened for is gone: they act on no other window.
    if (DialogWindowGone(this)) return;
    // A local object, so that the action below runs within its lifetime.
    const ProfileEntry opener(static_cast<const QObject*>(this));
    // The target of this opening, whatever window set the program's since.
    const int programTarget = PlotOptionsTarget;
    // If the program's target is 0 and this window was opened for 2, the action sees 2, and the 0
    // is back afterwards.
    PlotOptionsTarget = FTarget;
    // The guard restores the target also when the action throws. Being declared last, it runs
    // before the ProfileEntry above ends.
    const auto restore = qScopeGuard([programTarget] { PlotOptionsTarget = programTarget; });
    // The scope function receives the action and is the one to call it, so that it can put the
    // opener's own values in place around the call.
    if (OwnValuesScope)
        OwnValuesScope(action);
    else
        action();
}

void TPlotOptions::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handling of Escape would reject the dialog without passing through
    // ClosePlotOptionsClick, and so without applying the fields.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(Qt::Key_Escape);
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- Settings into the controls ----------------------------------------------------------

void TPlotOptions::UpdatePlotOptionsControls()
{
    // This overwrites whatever stands in the fields. A handler that has to keep numbers typed but
    // not yet applied calls ApplySettings before it, as FillBoxChange does.
    Showaxis->setChecked(ShowAxis);
    Depthaxis->setChecked(ShowDepthAxis);

    // One edit shows one of two settings, chosen by TraceNormalize. ApplySettings and
    // PlotscaleEditExit rely on the same choice.
    SetEditText(PlotscaleEdit, shownFloat(TraceNormalize ? NormalizedPlotScale : PlotScale));
    SetEditText(AmplitudeZeroLevelEdit, shownFloat(AmplitudeZeroLevel));

    ProfileNormalize->setEnabled(TraceNormalize);
    ProfileNormalizeEnabled = TraceNormalize; // the display gains read it
    SetEditText(WiggleScaleEdit, TraceNormalize ? std::to_string(WiggleScaleTraces) : shownFloat(WiggleScale));

    SetEditText(VelocityEdit, shownFloat(PlotVelocity));
    SetEditText(ElevationReferenceEdit, shownElevationReference(EditText(ElevationReferenceEdit))); // a plot may have set it

    {
        // The block limits the scope to the scale fields: inside it the scale variables are those
        // of the window served.
        const WindowZoomScope ownZoom(TargetZoom());
        if (PixelPlotMode) {
            SetEditText(XScaleEdit, shownFloat(PixelsPerTraceFactor));
            SetEditText(YScaleEdit, shownFloat(PixelsPerSampleFactor));
            // With a fixed number of pixels per trace only the X factor is open to the user.
            YScaleEdit->setEnabled(!PixelsPerTraceMode);
            YScaleLabel->setEnabled(!PixelsPerTraceMode);
        } else {
            SetEditText(XScaleEdit, shownFloat(XWindowScale));
            SetEditText(YScaleEdit, shownFloat(YWindowScale));
            YScaleEdit->setEnabled(true);
            YScaleLabel->setEnabled(true);
        }
        // Taken from the edits after they were filled, because ApplySettings later compares texts
        // to find out whether the user changed a field.
        FShownScales = {PixelPlotMode, XScaleEdit->text(), YScaleEdit->text()};
    }
    XScaleEdit->setEnabled(true);
    XScaleLabel->setEnabled(true);

    SetEditText(YMinEdit, shownFloat(SlotYMin[1]));
    SetEditText(YMaxEdit, shownFloat(SlotYMax[1]));
    SetEditText(XminEdit, shownFloat(SlotXMin[1]));
    SetEditText(XmaxEdit, shownFloat(SlotXMax[1]));
    SetEditText(dyEdit, shownFloat(AxisIncrementY[1]));
    SetEditText(DxEdit, shownFloat(AxisIncrementX[1]));
    SetEditText(DzEdit, shownFloat(AxisIncrementZ[1]));

    SetEditText(WiggleClipEdit, std::to_string(WiggleClip));
    // The order of the tests matters: 100 and 2 are positive too and have to be sorted out before
    // the sign decides. So 1 gives "positive", -1 "negative" and -100 "no".
    const char* fill = WiggleFillMode == 0                              ? "colors"
                       : WiggleFillMode == 100 || WiggleFillMode == -100 ? "no"
                       : WiggleFillMode == 2                             ? "pos./neg."
                       : WiggleFillMode > 0                              ? "positive"
                                                                         : "negative";
    FillBox->setCurrentIndex(FillBox->findText(QString::fromLatin1(fill)));
    SetEditText(NthTraceEdit, std::to_string(NthTrace));
    SetEditText(FirstTraceEdit, std::to_string(FirstTrace));
    SetEditText(TickNumberEdit, std::to_string(TickNumber));
    WiggleColorPanel->SetColor(WiggleColor);
    SecWiggleColorPanel->SetColor(SecondWiggleColor);
    WiggleFillPanel->SetColor(WiggleFillColor);

    // The range edits are shown exactly when numberFields has them read.
    GroupBox2->setVisible(ManualPlotRange);
    for (QLineEdit* edit : {DxEdit, dyEdit, DzEdit}) edit->setEnabled(ManualAxisIncrements->isChecked());

    // The main window plots unrotated.
    Rotate90 = false;
    // The box only displays the state: it cannot be clicked, and it follows the Rotate90 just
    // cleared.
    Rotate90Degree->setEnabled(false);
    Rotate90Degree->setChecked(Rotate90);
    FlipYAxis->setChecked(::FlipYAxis);
    UseReductionVelocity->setChecked(::UseReductionVelocity);
    AGCGain->setChecked(DisplayAgc);
    Dewow->setChecked(DisplayDewow);
    TraceGain->setChecked(DisplayTraceGain);
    TraceHeaderDist->setChecked(TraceHeaderDistances);
    ShowWiggle->setChecked(::ShowWiggle);
    setQuietly(DisplaySplitBox, splitIndex());
    ShowSecondLine->setChecked(::ShowSecondLine);

    EnergyDecay->setEnabled(true);
    EnergyDecay->setChecked(DisplayEnergyDecay);
    AGCWindowEdit->setEnabled(DisplayAgc);
    AGCWindowLabel->setEnabled(DisplayAgc);
    // The scale factor applies to both gains, the window length above only to the AGC.
    DataScaleEdit->setEnabled(DisplayAgc || DisplayEnergyDecay);
    DataScaleLabel->setEnabled(DisplayAgc || DisplayEnergyDecay);
    DewowEdit->setEnabled(DisplayDewow);
    DewowLabel->setEnabled(DisplayDewow);

    // Rebuilt at each refill, since the time unit may have changed.
    const QString agcHint = AnsiToQString("enter window length for AGC in " + TimeDimension);
    SetEditText(AGCWindowEdit, shownFloat(AgcWindow));
    AGCWindowEdit->setToolTip(agcHint);
    AGCWindowLabel->setToolTip(agcHint);
    const QString scaleHint = QStringLiteral("enter a multiplication factor after applying the energy decay");
    DataScaleEdit->setToolTip(scaleHint);
    DataScaleLabel->setToolTip(scaleHint);
    SetEditText(DataScaleEdit, shownFloat(DisplayDataScale));
    const QString dewowHint = AnsiToQString("enter window length for the dewow in " + TimeDimension);
    SetEditText(DewowEdit, shownFloat(DewowTimeRange));
    DewowEdit->setToolTip(dewowHint);
    DewowLabel->setToolTip(dewowHint);

    DisplaySplitBox->Item(2)->setText(QStringLiteral("overlay"));
    DisplaySplitBox->Item(3)->setText(QStringLiteral("no"));

    {
        // ManualScaling is connected through toggled, which setChecked does send. Unblocked, a
        // change here would run ManualScalingClick, which applies the fields in the middle of this
        // refill.
        const QSignalBlocker quiet(ManualScaling);
        ManualScaling->setChecked(ManualPlotRange);
    }

    // The range is updated before it is shown. With a PlotScale of 0 this is skipped and both
    // fields keep their text.
    if (PlotScale != 0) {
        UpdateColourRange(false);
        SetEditText(PointMinValueEdit, shownFloat(PointMinValue));
        SetEditText(PointMaxValueEdit, shownFloat(PointMaxValue));
    }

    // The second palette counts only when the second line lies over the first. SplitOverlay is not
    // asked: without either split the items "overlay" and "no" both pass.
    const bool overlayPalette = ::ShowSecondLine && !SplitVertical && !SplitHorizontal;
    OverlayPredefinedPalettes->setEnabled(overlayPalette);
    OverlayPaletteLabel->setEnabled(overlayPalette);
}

// --- Control handlers ----------------------------------------------------------------------

void TPlotOptions::PlotmodeBoxChange()
{
    // Takes over the typed fields first, as the trace settings are then replaced and the refill
    // would discard the rest.
    ApplySettings();
    // The mode is cut to at most 20 characters.
    PlotMode = QStringToAnsi(PlotmodeBox->currentText()).substr(0, 20);
    // Any mode but "Pointmode", and also "Pointmode" with trace header distances, shows the
    // wiggles of every trace from the first one on. Plain "Pointmode" hides them and sets NthTrace
    // to 10, leaving FirstTrace as it was.
    if (PlotMode != "Pointmode" || TraceHeaderDistances) {
        ::ShowWiggle = true;
        NthTrace = 1;
        FirstTrace = 1;
    } else {
        ::ShowWiggle = false;
        NthTrace = 10;
    }
    UpdatePlotOptionsControls();
}

void TPlotOptions::PointmodeScaleClick()
{
    const int item = PointmodeScale->ItemIndex();
    PixelPlotMode = item != 0;
    PixelsPerTraceMode = item == 2;
    if (PixelPlotMode) {
        // The fields still hold the numbers of the earlier choice, which would make no sense as
        // pixel factors. Writing "1" before ApplySettings makes the pixel modes start at one
        // pixel.
        SetEditText(XScaleEdit, "1");
        SetEditText(YScaleEdit, "1");
    }
    ApplySettings();
    UpdatePlotOptionsControls();
}

void TPlotOptions::TracenormalizeClick()
{
    // The refill switches PlotscaleEdit and WiggleScaleEdit to the settings that belong to the new
    // state. Otherwise the next ApplySettings would store the normalized scale as the plain one,
    // or the reverse.
    TraceNormalize = Tracenormalize->isChecked();
    UpdatePlotOptionsControls();
}

namespace {
// Reads an edit's number into value; a text that is no number is reported and the edit shows
// the value again.
template <typename Read> bool readEdit(QLineEdit* edit, Read read, const std::function<std::string()>& shown)
{
    // Only a ConversionError is handled here; any other exception passes on to the caller.
    try {
        read(EditText(edit));
        return true;
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        SetEditText(edit, shown());
        return false;
    }
}
} // namespace

void TPlotOptions::PlotscaleEditExit()
{
    // The conditional expression picks the variable to assign to. If the text does not convert,
    // the exception comes before the assignment and the setting keeps its value.
    readEdit(
        PlotscaleEdit, [](const std::string& t) { (TraceNormalize ? NormalizedPlotScale : PlotScale) = EditSingle(t); },
        [] { return shownFloat(TraceNormalize ? NormalizedPlotScale : PlotScale); });
    readEdit(
        WiggleScaleEdit,
        [](const std::string& t) {
            const float v = EditSingle(t);
            if (!TraceNormalize) {
                WiggleScale = v;
                return;
            }
            // The integer setting follows the rule of editNumber: 2.5 gives 2, and a number beyond
            // the int range is refused. The throw ends in the same message and the same restoring
            // of the edit as a text that is no number.
            const double r = std::nearbyint(double(v));
            if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
                throw ConversionError("'" + t + "' is not a valid integer value");
            WiggleScaleTraces = int(r);
        },
        [] { return TraceNormalize ? std::to_string(WiggleScaleTraces) : shownFloat(WiggleScale); });
}

void TPlotOptions::AmplitudeZeroLevelEditExit()
{
    readEdit(
        AmplitudeZeroLevelEdit, [](const std::string& t) { AmplitudeZeroLevel = EditSingle(t); },
        [] { return shownFloat(AmplitudeZeroLevel); });
}

void TPlotOptions::PointMinValueEditExit()
{
    if (!readEdit(
            PointMinValueEdit, [](const std::string& t) { StrToSingleVar(t, PointMinValue); },
            [] { return shownFloat(PointMinValue); }))
        return;
    // Called with true here, after the user entered a limit; the refill calls it with false. After
    // a refused text neither is reached.
    UpdateColourRange(true);
    UpdatePlotOptionsControls();
}

void TPlotOptions::PointMaxValueEditExit()
{
    if (!readEdit(
            PointMaxValueEdit, [](const std::string& t) { StrToSingleVar(t, PointMaxValue); },
            [] { return shownFloat(PointMaxValue); }))
        return;
    UpdateColourRange(true);
    UpdatePlotOptionsControls();
}

void TPlotOptions::ShowWiggleClick()
{
    ::ShowWiggle = ShowWiggle->isChecked();
    // The setting exists as a flag and as a keyword; both are written together so that they agree.
    ShowWiggleText = ::ShowWiggle ? "LINIE" : "NOLINIE";
}

void TPlotOptions::FillBoxChange()
{
    // ApplySettings turns the chosen fill text into its code, and the refill shows the text that
    // belongs to the resulting mode.
    ApplySettings();
    UpdatePlotOptionsControls();
}

void TPlotOptions::ShowHeadermarkerClick()
{
    // Unticking one box leaves the markers on while the other is still ticked.
    ShowHeaderMarkers = ShowHeadermarker->isChecked() || ShowCommentMarker->isChecked();
}

void TPlotOptions::GridClick() { ShowGrid = Grid->isChecked(); }
void TPlotOptions::ShowaxisClick() { ShowAxis = Showaxis->isChecked(); }

void TPlotOptions::SetElevationAxisEnabled(bool enabled)
{
    // The display reads the enabled state from the variable, so the control must not be enabled or
    // disabled without going through here.
    ElevationAxis->setEnabled(enabled);
    ElevationAxisEnabled = enabled;
}

void TPlotOptions::DepthaxisClick()
{
    ShowDepthAxis = Depthaxis->isChecked();
    NonLinearDepthAxis->setEnabled(ShowDepthAxis);
    SetElevationAxisEnabled(Rotate90 || Depthaxis->isChecked());
}

void TPlotOptions::NonLinearDepthAxisClick()
{
    // The model file is asked for at each ticking. If the dialog is cancelled, the list is empty
    // and so is the path.
    if (NonLinearDepthAxis->isChecked()) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.filter = "1D-models(*.vel)|*.vel";
        request.initialDirectory = ProjectPath("rohdata");
        const std::vector<std::string> chosen = ShowFileDialog(request);
        DepthAxisModelFile = chosen.empty() ? std::string() : chosen.front();
    }
    // The non-linear depth axis and the elevation axis exclude each other.
    SetElevationAxisEnabled(!NonLinearDepthAxis->isChecked());
}

void TPlotOptions::AutoInterpolationClick()
{
    ::AutoInterpolation = AutoInterpolation->isChecked();
    IgnoreMinColorForAutointerpolation->setEnabled(::AutoInterpolation);
}

void TPlotOptions::FlipYAxisClick()
{
    ::FlipYAxis = FlipYAxis->isChecked();
    // Flipping the Y axis excludes rotation, a flipped X axis and the non-linear depth axis.
    // setChecked runs no click handler, so Rotate90 is cleared by hand.
    if (::FlipYAxis) {
        Rotate90 = false;
        Rotate90Degree->setChecked(false);
        FlipXAxis->setChecked(false);
        NonLinearDepthAxis->setChecked(false);
    }
    SetElevationAxisEnabled(!::FlipYAxis);
    NonLinearDepthAxis->setEnabled(!::FlipYAxis);
}

void TPlotOptions::FlipXAxisClick()
{
    // Only ticking has side effects: it ends rotation and the Y flip, in the settings and in their
    // boxes.
    if (!FlipXAxis->isChecked()) return;
    Rotate90 = false;
    ::FlipYAxis = false;
    Rotate90Degree->setChecked(false);
    FlipYAxis->setChecked(false);
}

void TPlotOptions::UseReductionVelocityClick()
{
    ::UseReductionVelocity = UseReductionVelocity->isChecked();
    if (!::UseReductionVelocity) return;
    Rotate90 = false;
    Rotate90Degree->setChecked(false);
}

void TPlotOptions::TraceHeaderDistClick() { TraceHeaderDistances = TraceHeaderDist->isChecked(); }

void TPlotOptions::ShowSecondLineClick()
{
    ::ShowSecondLine = ShowSecondLine->isChecked();
    // The refill enables or disables the overlay palette list, which depends on this choice.
    UpdatePlotOptionsControls();
}

void TPlotOptions::DisplaySplitBoxClick()
{
    const int item = DisplaySplitBox->ItemIndex();
    // At most one flag is set; item 3 clears all three.
    SplitVertical = item == 0;
    SplitHorizontal = item == 1;
    SplitOverlay = item == 2;
    UpdatePlotOptionsControls();
}

void TPlotOptions::ManualScalingClick()
{
    ApplySettings(); // with the range choice before this click
    ManualPlotRange = ManualScaling->isChecked();
    // A range given on the command line takes the place of the X limits at every click, whichever
    // way the box was switched. The Y limits stay as they are.
    if (CommandLineRangeSet) {
        SlotXMin[1] = CommandLineXMin;
        SlotXMax[1] = CommandLineXMax;
    }
    UpdatePlotOptionsControls();
}

void TPlotOptions::XAxisNameClick()
{
    UseUserAxisText1 = XAxisName->isChecked();
    XAxisEdit->setVisible(UseUserAxisText1);
}

void TPlotOptions::YAxisNameClick()
{
    UseUserAxisText2 = YAxisName->isChecked();
    YAxisEdit->setVisible(UseUserAxisText2);
}

void TPlotOptions::DepthAxisNameBoxClick()
{
    UseUserAxisText3 = DepthAxisNameBox->isChecked();
    DepthAxisEdit->setVisible(UseUserAxisText3);
    // The velocity is part of the depth axis name, so its box is of use only with a name.
    DepthAxisShowVelocity->setEnabled(UseUserAxisText3);
}

void TPlotOptions::AGCGainClick()
{
    DisplayAgc = AGCGain->isChecked();
    if (DisplayAgc) {
        // AGC and energy decay exclude each other. setChecked does not run EnergyDecayClick, so
        // the flag is cleared here as well.
        EnergyDecay->setChecked(false);
        DisplayEnergyDecay = false;
    }
    UpdatePlotOptionsControls();
}

void TPlotOptions::EnergyDecayClick()
{
    DisplayEnergyDecay = EnergyDecay->isChecked();
    if (DisplayEnergyDecay) {
        AGCGain->setChecked(false);
        DisplayAgc = false;
    }
    // Set for switching off as well as for switching on.
    EnergyDecayChanged = true;
    UpdatePlotOptionsControls();
}

void TPlotOptions::DewowClick()
{
    DisplayDewow = Dewow->isChecked();
    // One period of the nominal frequency becomes the time range: 200 gives 5 and 100 gives 10.
    // This happens at each click and replaces a range typed before; without a frequency the range
    // stays.
    if (NominalFrequency > 0) DewowTimeRange = 1000.0f / NominalFrequency;
    UpdatePlotOptionsControls();
}

void TPlotOptions::LoadFromFileHeaderClick()
{
    const int item = LoadFromFileHeader->ItemIndex();
    HeaderPlotOptionsPrimary = item == 1;
    HeaderPlotOptionsAlways = item == 2;
    // With "always each file" the header supplies these values, so they cannot be edited here.
    for (QWidget* w : std::initializer_list<QWidget*>{WiggleScaleEdit, WiggleClipEdit, NthTraceEdit, FirstTraceEdit,
                                                      ShowWiggle, PlotmodeBox, AmplitudeZeroLevelEdit, PlotscaleEdit})
        w->setEnabled(!HeaderPlotOptionsAlways);
    FillBox->setEnabled(!HeaderPlotOptionsAlways || SplitOverlay);
}

void TPlotOptions::AutoScaleClick()
{
    const bool automatic = AutoScale->isChecked();
    // Automatic scaling selects "no", manual scaling "each primary file". The choice is made
    // quietly and the handler called by hand, so that it runs exactly once even if the item was
    // already selected.
    setQuietly(LoadFromFileHeader, automatic ? 0 : 1);
    LoadFromFileHeaderClick();
    AutoScaleSymmetry->setEnabled(automatic);
    // Has to come after LoadFromFileHeaderClick, which enables the zero level and the amplitude
    // scale for both items; here automatic scaling disables them again.
    for (QWidget* w : std::initializer_list<QWidget*>{AmplitudeZeroLevelEdit, AmplitudeZeroLevelLabel, PlotscaleEdit,
                                                      PlotscaleLabel, PointMinValueEdit, PointMaxValueEdit,
                                                      PointMinValueLabel, PointMaxValueLabel})
        w->setEnabled(!automatic);
}

void TPlotOptions::ManualColorBarSignClick() { ManualColorBarSignEdit->setVisible(ManualColorBarSign->isChecked()); }

void TPlotOptions::ShowIsolinesClick()
{
    // Isolines are drawn over the colour image only.
    if (PlotMode != "Pointmode") ShowIsolines->setChecked(false);
}

// Only the button changes here; no setting is written, whether or not the dialog was cancelled.
void TPlotOptions::ColourButtonClick(TColourButton* button) { chooseButtonColour(button); }

void TPlotOptions::BackgroundColorPanelClick()
{
    if (!chooseButtonColour(BackgroundColorPanel)) return;
    BackgroundColor = BackgroundColorPanel->Color();
    constexpr ColorValue black = 0x000000, white = 0xFFFFFF;
    // Keeps the symbol text visible: black on a new black background turns white, and white on
    // white turns black. The else keeps the second test from undoing the first; other colours are
    // left alone.
    if (BackgroundColor == black && SymbolFont.Color == black)
        SymbolFont.Color = white;
    else if (BackgroundColor == white && SymbolFont.Color == white)
        SymbolFont.Color = black;
}
