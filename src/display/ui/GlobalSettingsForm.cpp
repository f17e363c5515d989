/*
 * Shows program-wide settings in one window and stores changes as they are made; there is no OK or
 * cancel step. The constructor builds the controls, connects their handlers, then loads the
 * values. That order matters: the handlers need the controls, and because they are already
 * connected, loading a control can run its handler. FormCreate loads the window once and ends with
 * FormActivate, which runs again at each activation and refreshes the edits, the layer style and
 * some of the spin boxes. The settings live outside the form, and the handlers reach them directly
 * or by reference.
 */
#include "display/ui/GlobalSettingsForm.h"

#include "display/Cores.h"

#include "base/Geometry.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "state/GlobalSettings.h"
#include "display/PlotScale.h"
#include "platform/AnsiText.h"
#include "platform/ColourDialogs.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

void addRow(QFormLayout* form, const char* label, QWidget* field)
{
    form->addRow(QString::fromLatin1(label), field);
}

// A check box that sets a flag whenever it changes.
void bindFlag(QCheckBox* box, bool& flag)
{
    // The box is also the connection's context, so the connection ends with it. The flag is held
    // by reference and must outlive the box; the callers here pass program-wide flags.
    QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag = on; });
}

// A rounded edit number with a lower limit (and an upper one when max > min).
std::function<void(const std::string&)> roundedRule(int& value, int min, int max = 0)
{
    // The setting is captured by reference, the limits by value. The limits are applied on every
    // call, whatever the text was: with min 1 a value of 0 becomes 1, and with limits 0 and 500 a
    // value of 700 becomes 500. A max left at 0 is not above a min of 0 or more, so it sets no
    // upper limit.
    return [&value, min, max](const std::string& text) {
        ReadRoundedSetting(text, value);
        if (value < min) value = min;
        if (max > min && value > max) value = max;
    };
}

// An integer edit that follows StrToIntVar.
std::function<void(const std::string&)> integerRule(int& value)
{
    return [&value](const std::string& text) {
        // StrToIntVar works on a 32-bit copy that starts at the current value, so if it leaves the
        // copy alone the setting does not change.
        std::int32_t n = value;
        StrToIntVar(text, n);
        value = n;
    };
}

std::function<std::string()> shownInteger(const int& value)
{
    // Reads the setting at the moment of the call, so after a rule has cut 700 down to 500 it
    // returns "500".
    return [&value] { return std::to_string(value); };
}

} // namespace

TGlobalSettingsForm::TGlobalSettingsForm(QWidget* owner) : QDialog(owner, Qt::Window)
{
    setObjectName(QStringLiteral("GlobalSettingsForm"));
    setWindowTitle(QStringLiteral("global settings"));
    setModal(false);
    BuildControls();
    ConnectHandlers();
    FormCreate();
}

// The controls get a Qt parent, a group box or the form, which deletes them, so there is nothing
// to free. No handler is connected yet, so the starting values given here change no setting.
void TGlobalSettingsForm::BuildControls()
{
    resize(745, 805);

    // "core parameters"
    CoreGroupBox = NewGroupBox(this, "CoreGroupBox", "core parameters");
    CoreBarSizeEdit = NewLineEdit(CoreGroupBox, "CoreBarSizeEdit");
    SaveCoreFile = NewCheckBox(CoreGroupBox, "SaveCoreFile", "save corefile");
    SaveVLAFile = NewCheckBox(CoreGroupBox, "SaveVLAFile", "save VLA-file");
    ShowCoreBorder = NewCheckBox(CoreGroupBox, "ShowCoreBorder", "show border");
    ShowCoreLabel = NewCheckBox(CoreGroupBox, "ShowCoreLabel", "show label");
    CoreAutoLoad = NewCheckBox(CoreGroupBox, "CoreAutoLoad", "autom.load");
    CoreQuality = NewRadioGroup(CoreGroupBox, "CoreQuality", "quality factor", {"ignore", "show", "use f.colors"});
    CoreUseXYTraceHeaderCoordinates =
        NewCheckBox(CoreGroupBox, "CoreUseXYTraceHeaderCoordinates", "use xy-traceh.coord.");
    {
        auto* form = new QFormLayout(CoreGroupBox);
        addRow(form, "bar size", CoreBarSizeEdit);
        // The casts give the braced list one element type; a range-for cannot deduce it from a mix
        // of check boxes and a radio group. The list order is the order of the rows.
        for (QWidget* w : {static_cast<QWidget*>(SaveCoreFile), static_cast<QWidget*>(SaveVLAFile),
                           static_cast<QWidget*>(ShowCoreBorder), static_cast<QWidget*>(ShowCoreLabel),
                           static_cast<QWidget*>(CoreAutoLoad), static_cast<QWidget*>(CoreQuality),
                           static_cast<QWidget*>(CoreUseXYTraceHeaderCoordinates)})
            form->addRow(w);
    }

    // "pick parameters"
    PickGroupBox = NewGroupBox(this, "PickGroupBox", "pick parameters");
    PickStepEdit = NewLineEdit(PickGroupBox, "PickStepEdit");
    PickCorrectTracesEdit = NewLineEdit(PickGroupBox, "PickCorrectTracesEdit");
    PlotPicksOnSecondLine = new TSpeedButton(QStringLiteral("PlotPicksOnSecondLine"), QStringLiteral("plot on 2.line"),
                                             1, PickGroupBox);
    PlotPicksOnSecondLine->setText(QStringLiteral("plot on 2.line"));
    DecimalPointNumberEdit = NewSpinEdit(PickGroupBox, "DecimalPointNumberEdit", 0, 10, 6);
    PointNumberEdit = NewSpinEdit(PickGroupBox, "PointNumberEdit", 2, 20, 14);
    PickXYBinEdit = NewSpinEdit(PickGroupBox, "PickXYBinEdit", 0, 1000, 100);
    PickColorButton = new TColourButton(QStringLiteral("PickColorButton"), QStringLiteral("color"), PickGroupBox);
    PickSymbols = NewRadioGroup(PickGroupBox, "PickSymbols", "", {"* sym", "- sym", "line"});
    PickDifferencesGroupBox = NewGroupBox(PickGroupBox, "PickDifferencesGroupBox", "");
    ShowPickDifferences = NewCheckBox(PickDifferencesGroupBox, "ShowPickDifferences", "show pickdifferences");
    UsePickDiffDistance = NewCheckBox(PickDifferencesGroupBox, "UsePickDiffDistance", "keep distance");
    {
        auto* diff = new QVBoxLayout(PickDifferencesGroupBox);
        diff->addWidget(ShowPickDifferences);
        diff->addWidget(UsePickDiffDistance);
        auto* form = new QFormLayout(PickGroupBox);
        addRow(form, "display every n.pick", PickStepEdit);
        addRow(form, "pickcorrect traces:", PickCorrectTracesEdit);
        form->addRow(PlotPicksOnSecondLine);
        addRow(form, "decimal places: ", DecimalPointNumberEdit);
        addRow(form, "places: ", PointNumberEdit);
        addRow(form, "corr.xy-coord.bin(%)", PickXYBinEdit);
        form->addRow(PickColorButton);
        form->addRow(PickSymbols);
        form->addRow(PickDifferencesGroupBox);
    }

    // "CMP-velocity parameters"
    CmpGroupBox = NewGroupBox(this, "CmpGroupBox", "CMP-velocity parameters");
    ModelScaleEdit = NewSpinEdit(CmpGroupBox, "ModelScaleEdit", 10, 100, 33);
    CurvesSizeEdit = NewLineEdit(CmpGroupBox, "CurvesSizeEdit");
    PenSizeEdit = NewLineEdit(CmpGroupBox, "PenSizeEdit");
    NMOScaleEdit = NewSpinEdit(CmpGroupBox, "NMOScaleEdit", 20, 100, 100);
    AnalysisScaleEdit = NewSpinEdit(CmpGroupBox, "AnalysisScaleEdit", 20, 300, 100);
    CmpColorPanel = new TColourButton(QStringLiteral("CmpColorPanel"), QStringLiteral("color"), CmpGroupBox);
    RepaintImages = NewCheckBox(CmpGroupBox, "RepaintImages", "repaint images");
    CmpUpdate = NewCheckBox(CmpGroupBox, "CmpUpdate", "update");
    {
        auto* form = new QFormLayout(CmpGroupBox);
        addRow(form, "model scale", ModelScaleEdit);
        addRow(form, "curves size", CurvesSizeEdit);
        addRow(form, "pen size: ", PenSizeEdit);
        addRow(form, "NMO scale", NMOScaleEdit);
        addRow(form, "analysis scale", AnalysisScaleEdit);
        form->addRow(CmpColorPanel);
        form->addRow(RepaintImages);
        form->addRow(CmpUpdate);
    }

    // The general group
    GeneralGroupBox = NewGroupBox(this, "GeneralGroupBox", "");
    ScrollSizeBox = new QComboBox(GeneralGroupBox);
    ScrollSizeBox->setObjectName(QStringLiteral("ScrollSizeBox"));
    ScrollSizeBox->addItems({"1/1", "1/2", "1/5", "1/10", "1/20", "1/50", "1/100", "1/200", "1/500", "1/1000"});
    // addItems selects the first item by itself. Clearing the selection makes a later choice of
    // "1/1" a real change that emits its signal, and the box shows nothing until FormActivate
    // finds the stored size.
    ScrollSizeBox->setCurrentIndex(-1);
    DelayValueEdit = NewLineEdit(GeneralGroupBox, "DelayValueEdit");
    DecimalSeparatorEdit = NewLineEdit(GeneralGroupBox, "DecimalSeparatorEdit");
    // Up to 2 GB: the byte count stays within 32 bits.
    BitmapSizeEdit = NewSpinEdit(GeneralGroupBox, "BitmapSizeEdit", 0, 2000000, 16318);
    // The threads of one heavy step (migrations, fk, semblance): 0 = one per core.
    WorkerThreadsEdit = NewSpinEdit(GeneralGroupBox, "WorkerThreadsEdit", 0, 1024, 0);
    SynchronizeScrolling = NewCheckBox(GeneralGroupBox, "SynchronizeScrolling", "synchronize scrolling");
    CompletePlotByScrolling = NewCheckBox(GeneralGroupBox, "CompletePlotByScrolling", "complete plot by scrolling");
    CheckDiskSpace = NewCheckBox(GeneralGroupBox, "CheckDiskSpace", "check disk space");
    KeepExistingParFiles = NewCheckBox(GeneralGroupBox, "KeepExistingParFiles", "read exist.par.-files for direct import");
    {
        auto* form = new QFormLayout(GeneralGroupBox);
        addRow(form, "ScrollSize:", ScrollSizeBox);
        addRow(form, "delay value:", DelayValueEdit);
        addRow(form, "decimal separator:", DecimalSeparatorEdit);
        addRow(form, "bitmap size[kb]: ", BitmapSizeEdit);
        addRow(form, "threads (0 = all):", WorkerThreadsEdit);
        for (QCheckBox* box : {SynchronizeScrolling, CompletePlotByScrolling, CheckDiskSpace, KeepExistingParFiles})
            form->addRow(box);
    }

    // "LayerShow parameters"
    LayerShowGroupBox = NewGroupBox(this, "LayerShowGroupBox", "LayerShow parameters");
    // The lowest number is 1 and it indexes the layer style arrays directly, so slot 0 is not used
    // here and the arrays need MaxLayerNumber + 1 entries.
    LayerNumberEdit = NewSpinEdit(LayerShowGroupBox, "LayerNumberEdit", 1, MaxLayerNumber, 1);
    LayerColorPanel = new TColourButton(QStringLiteral("LayerColorPanel"), QStringLiteral("color"), LayerShowGroupBox);
    LayerThick = NewCheckBox(LayerShowGroupBox, "LayerThick", "thick");
    LayerDash = NewCheckBox(LayerShowGroupBox, "LayerDash", "dash");
    ThickLineEdit = NewSpinEdit(LayerShowGroupBox, "ThickLineEdit", 2, 50, 2);
    {
        auto* form = new QFormLayout(LayerShowGroupBox);
        addRow(form, "number", LayerNumberEdit);
        form->addRow(LayerColorPanel);
        form->addRow(LayerThick);
        form->addRow(LayerDash);
        addRow(form, "thick line", ThickLineEdit);
    }

    // "Modelling and traveltimeanalysis"
    ModellingGroupBox = NewGroupBox(this, "ModellingGroupBox", "Modelling and traveltimeanalysis");
    MaxDiffTravelTimeLinesEdit = NewLineEdit(ModellingGroupBox, "MaxDiffTravelTimeLinesEdit");
    ModDefDistDim = NewRadioGroup(ModellingGroupBox, "ModDefDistDim", "def.dist.dim.", {"METER", "FOOT"});
    ModUseCodeForTravelTimeDiscrimation =
        NewCheckBox(ModellingGroupBox, "ModUseCodeForTravelTimeDiscrimation", "use code f.discr.");
    ModUseShotForTravelTimeDiscrimation =
        NewCheckBox(ModellingGroupBox, "ModUseShotForTravelTimeDiscrimation", "use shot f.discr.");
    {
        auto* form = new QFormLayout(ModellingGroupBox);
        addRow(form, "max.diff. for traveltimelines", MaxDiffTravelTimeLinesEdit);
        form->addRow(ModDefDistDim);
        form->addRow(ModUseCodeForTravelTimeDiscrimation);
        form->addRow(ModUseShotForTravelTimeDiscrimation);
    }

    // The comment-marker group
    CommentMarkerGroupBox = NewGroupBox(this, "CommentMarkerGroupBox", "");
    CommentMarkerEdit = NewLineEdit(CommentMarkerGroupBox, "CommentMarkerEdit");
    CommentMarkerTransparent = NewCheckBox(CommentMarkerGroupBox, "CommentMarkerTransparent", "transp. comm.marker");
    MarkerType = NewRadioGroup(CommentMarkerGroupBox, "MarkerType", "", {"rectangle", "dashed line"});
    CommentMarkerUpdateGPSFile =
        NewCheckBox(CommentMarkerGroupBox, "CommentMarkerUpdateGPSFile", "update from GPS ASCII-file");
    {
        auto* form = new QFormLayout(CommentMarkerGroupBox);
        addRow(form, "construction change marker: ", CommentMarkerEdit);
        form->addRow(CommentMarkerTransparent);
        form->addRow(MarkerType);
        form->addRow(CommentMarkerUpdateGPSFile);
    }

    // "ScsiTape parameters": designed invisible.
    ScsiGroupBox = NewGroupBox(this, "ScsiGroupBox", "ScsiTape parameters");
    ScsiIdEdit = NewLineEdit(ScsiGroupBox, "ScsiIdEdit");
    ScsiWaitEdit = NewLineEdit(ScsiGroupBox, "ScsiWaitEdit");
    {
        auto* form = new QFormLayout(ScsiGroupBox);
        addRow(form, "SCSI-ID:", ScsiIdEdit);
        addRow(form, "SCSIWait(ms):", ScsiWaitEdit);
    }
    // An explicit hide keeps the group hidden when the form is shown, and a hidden widget takes no
    // room in the grid below. Its two edits are still bound and filled like the others, so their
    // settings stay connected.
    ScsiGroupBox->setVisible(false);

    CloseButton = NewButton(this, "CloseButton", "&close");

    auto* grid = new QGridLayout(this);
    grid->addWidget(CoreGroupBox, 0, 0);
    grid->addWidget(PickGroupBox, 0, 1);
    grid->addWidget(CmpGroupBox, 0, 2);
    grid->addWidget(GeneralGroupBox, 1, 0);
    grid->addWidget(LayerShowGroupBox, 1, 1);
    grid->addWidget(ModellingGroupBox, 1, 2);
    grid->addWidget(CommentMarkerGroupBox, 2, 0, 1, 2);
    grid->addWidget(ScsiGroupBox, 2, 2);
    grid->addWidget(CloseButton, 3, 2, Qt::AlignRight);
}

// Needs the controls from BuildControls and must run only once: a second call would connect the
// signals again and run their handlers twice per change.
void TGlobalSettingsForm::ConnectHandlers()
{
    // Edits: each keeps its value while its text is no number.
    BindNumberEdit(DelayValueEdit, roundedRule(HyperbolaDelay, 1), shownInteger(HyperbolaDelay));
    BindNumberEdit(PickStepEdit, roundedRule(PickDisplayStep, 1), shownInteger(PickDisplayStep));
    BindNumberEdit(PickCorrectTracesEdit, roundedRule(PickCorrectTraces, 0), shownInteger(PickCorrectTraces));
    BindNumberEdit(CoreBarSizeEdit, roundedRule(CoreBarSize, 0, 500), shownInteger(CoreBarSize));
    BindNumberEdit(ScsiWaitEdit, integerRule(ScsiWaitMs), shownInteger(ScsiWaitMs));
    BindNumberEdit(ScsiIdEdit, integerRule(ScsiTargetId), shownInteger(ScsiTargetId));
    BindNumberEdit(CurvesSizeEdit, integerRule(CmpCurvePoints), shownInteger(CmpCurvePoints));
    // The integer rule is built and called on the spot, then the result is clamped, since
    // integerRule has no limits of its own: 0 becomes 1 and 9 becomes 5.
    BindNumberEdit(
        PenSizeEdit,
        [](const std::string& text) {
            integerRule(CmpCurvePenWidth)(text);
            CmpCurvePenWidth = std::clamp(CmpCurvePenWidth, 1, 5);
        },
        shownInteger(CmpCurvePenWidth));
    BindNumberEdit(
        MaxDiffTravelTimeLinesEdit, [](const std::string& text) { StrToSingleVar(text, LineCombinationMaxDistance); },
        [] { return EditNumberText(LineCombinationMaxDistance); });

    // Runs at each change of the text, so deleting the character passes an empty text to
    // SetDecimalSeparatorText. Numbers elsewhere are read with this separator, such as the cells
    // of the gain table.
    connect(DecimalSeparatorEdit, &QLineEdit::textChanged, this,
            [this] { SetDecimalSeparatorText(EditText(DecimalSeparatorEdit)); });
    connect(CommentMarkerEdit, &QLineEdit::textChanged, this,
            [this] { CommentMarkerText = EditText(CommentMarkerEdit); });
    // The setter gets the item's text, not its index; FormActivate goes the other way and looks up
    // the text from ScrollSizeItemText. The list texts must stay in step with both functions.
    connect(ScrollSizeBox, &QComboBox::currentTextChanged, this,
            [](const QString& item) { SetScrollSizeFromItem(QStringToAnsi(item)); });

    // Spin edits.
    connect(BitmapSizeEdit, &QSpinBox::valueChanged, this, [](int kb) { SetBitmapSizeKb(kb); });
    connect(WorkerThreadsEdit, &QSpinBox::valueChanged, this, [](int n) { MaxWorkerThreads = n; });
    // Changing any of the three stores all three from what the boxes show. The model scale goes
    // through a setter in percent: 33 in the box corresponds to a CmpModelScale of 0.33.
    for (QSpinBox* scale : {ModelScaleEdit, NMOScaleEdit, AnalysisScaleEdit})
        connect(scale, &QSpinBox::valueChanged, this, [this] {
            NMOScaleValue = NMOScaleEdit->value();
            AnalysisScaleValue = AnalysisScaleEdit->value();
            SetCmpModelScalePercent(ModelScaleEdit->value());
        });
    connect(PickXYBinEdit, &QSpinBox::valueChanged, this, [](int v) { PickXYBinPercent = v; });
    connect(DecimalPointNumberEdit, &QSpinBox::valueChanged, this, [](int v) { ExportDecimalPlaces = v; });
    connect(PointNumberEdit, &QSpinBox::valueChanged, this, [](int v) { ExportFieldWidth = v; });
    connect(ThickLineEdit, &QSpinBox::valueChanged, this, [](int v) { ThickLineWidth = v; });
    connect(LayerNumberEdit, &QSpinBox::valueChanged, this, [this] { UpdateLayerStyleControls(); });

    // Check boxes and their flags.
    bindFlag(SynchronizeScrolling, SynchronizeScrollingChecked);
    bindFlag(CompletePlotByScrolling, CompletePlotByScrollingChecked);
    bindFlag(CheckDiskSpace, CheckDiskSpaceSetting);
    bindFlag(KeepExistingParFiles, KeepExistingParFilesChecked);
    bindFlag(CommentMarkerTransparent, CommentMarkerTransparentChecked);
    bindFlag(CommentMarkerUpdateGPSFile, CommentMarkerUpdateGPSFileChecked);
    bindFlag(ShowCoreBorder, ShowCoreBorderChecked);
    bindFlag(ShowCoreLabel, ShowCoreLabelChecked);
    bindFlag(RepaintImages, RepaintImagesChecked);
    bindFlag(SaveCoreFile, SaveCorefileChecked);
    bindFlag(SaveVLAFile, SaveVLAFileChecked);
    bindFlag(CoreAutoLoad, CoreAutoLoadChecked);
    bindFlag(CmpUpdate, CmpUpdateChecked);
    // The :: is needed: inside the form the plain name means the check box member, which hides the
    // global flag of the same name.
    bindFlag(ShowPickDifferences, ::ShowPickDifferences);
    bindFlag(UsePickDiffDistance, ::UsePickDiffDistance);
    bindFlag(ModUseCodeForTravelTimeDiscrimation, ModUseCodeForTravelTimeDiscrimationChecked);
    bindFlag(ModUseShotForTravelTimeDiscrimation, UseShotForDiscriminationChecked);
    connect(CoreUseXYTraceHeaderCoordinates, &QCheckBox::toggled, this,
            [this] { CoreUseXYTraceHeaderCoordinatesClick(); });
    // The layer number is read when the box is toggled, so the change goes to the layer then
    // shown. With 4 in the number box, slot 4 is written.
    connect(LayerThick, &QCheckBox::toggled, this,
            [this](bool on) { LayerThickLine[std::size_t(LayerNumberEdit->value())] = on; });
    connect(LayerDash, &QCheckBox::toggled, this,
            [this](bool on) { LayerDashedLine[std::size_t(LayerNumberEdit->value())] = on; });
    PlotPicksOnSecondLine->OnClick = [](TSpeedButton* b) { ::PlotPicksOnSecondLine = b->Down(); };

    // Radio groups.
    connect(PickSymbols, &TRadioGroup::ItemIndexChanged, this, [](int i) { ::PickSymbols = i; });
    connect(MarkerType, &TRadioGroup::ItemIndexChanged, this, [](int i) { MarkerTypeIndex = i; });
    connect(CoreQuality, &TRadioGroup::ItemIndexChanged, this, [](int i) { CoreQualityIndex = i; });
    connect(ModDefDistDim, &TRadioGroup::ItemIndexChanged, this, [](int i) { SetModellingDistanceDimension(i); });

    // Colour buttons and the close button.
    connect(PickColorButton, &QPushButton::clicked, this, [this] { PickColorButtonClick(); });
    connect(CmpColorPanel, &QPushButton::clicked, this, [this] { CmpColorPanelClick(); });
    connect(LayerColorPanel, &QPushButton::clicked, this, [this] { LayerColorPanelClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
}

// Loads the settings for the first time, with the handlers already connected: a check box that
// changes here writes the same value back to its flag. The flag check boxes, the radio groups, the
// pick and curve colours, the thick line width and the NMO and analysis scales are loaded only
// here; FormActivate refreshes the rest.
void TGlobalSettingsForm::FormCreate()
{
    FitFormToControl(this, CloseButton);

    // Check boxes from their flags ("synchronize scrolling" therefore starts unticked).
    SynchronizeScrolling->setChecked(SynchronizeScrollingChecked);
    CompletePlotByScrolling->setChecked(CompletePlotByScrollingChecked);
    CheckDiskSpace->setChecked(CheckDiskSpaceSetting);
    KeepExistingParFiles->setChecked(KeepExistingParFilesChecked);
    CommentMarkerTransparent->setChecked(CommentMarkerTransparentChecked);
    CommentMarkerUpdateGPSFile->setChecked(CommentMarkerUpdateGPSFileChecked);
    ShowCoreBorder->setChecked(ShowCoreBorderChecked);
    ShowCoreLabel->setChecked(ShowCoreLabelChecked);
    RepaintImages->setChecked(RepaintImagesChecked);
    SaveCoreFile->setChecked(SaveCorefileChecked);
    SaveVLAFile->setChecked(SaveVLAFileChecked);
    CoreAutoLoad->setChecked(CoreAutoLoadChecked);
    CmpUpdate->setChecked(CmpUpdateChecked);
    ShowPickDifferences->setChecked(::ShowPickDifferences);
    UsePickDiffDistance->setChecked(::UsePickDiffDistance);
    ModUseCodeForTravelTimeDiscrimation->setChecked(ModUseCodeForTravelTimeDiscrimationChecked);
    ModUseShotForTravelTimeDiscrimation->setChecked(UseShotForDiscriminationChecked);
    // If the flag is already set, this ticks the box and so runs
    // CoreUseXYTraceHeaderCoordinatesClick, which assigns the cores at once when slot 1 has a file
    // name.
    CoreUseXYTraceHeaderCoordinates->setChecked(CoreUseXYTraceHeaderCoordinatesChecked);
    // An index outside 0 to 2, the positions of the three items, selects the first one: 3 becomes
    // 0.
    CoreQuality->SetItemIndex(CoreQualityIndex >= 0 && CoreQualityIndex <= 2 ? CoreQualityIndex : 0);
    ThickLineEdit->setValue(ThickLineWidth);
    NMOScaleEdit->setValue(NMOScaleValue);
    AnalysisScaleEdit->setValue(AnalysisScaleValue);
    DecimalPointNumberEdit->setValue(ExportDecimalPlaces);
    // setValue keeps to the box's limits of 2 and 20. A width of 25 sets the box to 20, and that
    // change makes the handler store 20 as well.
    PointNumberEdit->setValue(ExportFieldWidth);

    // The modelling unit follows a profile measured in feet; the values derived from others
    // (the bitmap pixel limit above all) hold from now on, before the window is ever shown.
    DeriveGlobalSettingsValues();
    // Read after DeriveGlobalSettingsValues, which may change the index; read before it, the group
    // could show a unit that no longer holds.
    ModDefDistDim->SetItemIndex(ModDefDistDimIndex);

    PickSymbols->SetItemIndex(::PickSymbols >= 0 && ::PickSymbols <= 2 ? ::PickSymbols : 0);
    MarkerType->SetItemIndex(MarkerTypeIndex >= 0 && MarkerTypeIndex <= 1 ? MarkerTypeIndex : 0);
    PlotPicksOnSecondLine->SetDown(::PlotPicksOnSecondLine);
    PickColorButton->SetColor(PickColour);
    CmpColorPanel->SetColor(CmpCurveColour);
    FormActivate();
}

// Values changed elsewhere appear when the user returns to the window, and a text left unfinished
// in one of these edits is replaced by the stored value. Coming back from the colour dialog can
// trigger this too.
void TGlobalSettingsForm::FormActivate()
{
    SetEditText(DelayValueEdit, EditNumberText(float(HyperbolaDelay)));
    SetEditText(PickStepEdit, EditNumberText(float(PickDisplayStep)));
    SetEditText(PickCorrectTracesEdit, EditNumberText(float(PickCorrectTraces)));
    DecimalPointNumberEdit->setValue(ExportDecimalPlaces);
    PointNumberEdit->setValue(ExportFieldWidth);
    SetEditText(CoreBarSizeEdit, std::to_string(CoreBarSize));
    SetEditText(ScsiWaitEdit, std::to_string(ScsiWaitMs));
    SetEditText(ScsiIdEdit, std::to_string(ScsiTargetId));

    const int scrollItem = ScrollSizeBox->findText(AnsiToQString(ScrollSizeItemText()));
    // findText gives -1 when the stored size is not in the list. Setting -1 would clear the box
    // and could pass an empty text to SetScrollSizeFromItem, so the present choice is kept
    // instead.
    if (scrollItem >= 0) ScrollSizeBox->setCurrentIndex(scrollItem);

    SetEditText(DecimalSeparatorEdit, std::string(1, DecimalSeparator));
    WorkerThreadsEdit->setValue(std::max(MaxWorkerThreads, 0));

    // The scale is a fraction and the box shows whole percent. The product is rounded, not cut
    // off: 0.336 gives 34, where a plain cast would give 33.
    ModelScaleEdit->setValue(int(std::nearbyint(CmpModelScale * 100.0f)));
    SetEditText(CurvesSizeEdit, std::to_string(CmpCurvePoints));
    SetEditText(PenSizeEdit, std::to_string(CmpCurvePenWidth));
    SetEditText(CommentMarkerEdit, CommentMarkerText);
    // The kilobytes shown set the byte limit and the pixel limit (even when the spin value
    // itself does not change).
    BitmapSizeEdit->setValue(BitmapSizeLimit / 1024);
    // The value is read back from the box, so it lies within 0 to 2000000. At the top that is
    // 2000000 * 1024 = 2048000000 bytes, still below the signed 32-bit limit of 2147483647.
    SetBitmapSizeKb(BitmapSizeEdit->value());
    PickXYBinEdit->setValue(PickXYBinPercent);

    UpdateLayerStyleControls();
    SetEditText(MaxDiffTravelTimeLinesEdit, EditNumberText(LineCombinationMaxDistance));
}

// Runs when the number changes, after a colour choice and at each activation. The limits of the
// number box, 1 and MaxLayerNumber, are what keep the index in range; there is no other check.
void TGlobalSettingsForm::UpdateLayerStyleControls()
{
    const auto n = std::size_t(LayerNumberEdit->value());
    LayerColorPanel->SetColor(LayerColours[n]);
    // Without the blockers, setting the ticks would run the handlers that store a user's change;
    // loading a style should only read it. They end with the function, so later clicks are stored
    // again.
    const QSignalBlocker quietThick(LayerThick);
    const QSignalBlocker quietDash(LayerDash);
    LayerThick->setChecked(LayerThickLine[n]);
    LayerDash->setChecked(LayerDashedLine[n]);
}

void TGlobalSettingsForm::FormKeyPress(int key)
{
    // close() only hides the form, so it can be shown again. There is nothing to save at this
    // point, as the handlers have stored the changes already.
    if (key == Qt::Key_Escape) close();
}

void TGlobalSettingsForm::CloseButtonClick() { close(); }

namespace {
// The colour dialog starting from `colour`; on OK the button and the value take the choice.
bool chooseColour(TColourButton* button, ColorValue& colour)
{
    const ColourDialogResult r = ShowColourDialog({colour, false});
    if (!r.ok) return false;
    // The parameter refers to the caller's setting, so this line stores the choice; the button
    // then follows to show it.
    colour = r.colour;
    button->SetColor(colour);
    return true;
}
} // namespace

void TGlobalSettingsForm::PickColorButtonClick() { chooseColour(PickColorButton, PickColour); }
void TGlobalSettingsForm::CmpColorPanelClick() { chooseColour(CmpColorPanel, CmpCurveColour); }

void TGlobalSettingsForm::LayerColorPanelClick()
{
    // The layer's slot is picked before the dialog opens, so the choice goes to that layer. The
    // refresh afterwards shows the style of the number then in the box, and is left out after a
    // cancel.
    if (chooseColour(LayerColorPanel, LayerColours[std::size_t(LayerNumberEdit->value())])) UpdateLayerStyleControls();
}

void TGlobalSettingsForm::CoreUseXYTraceHeaderCoordinatesClick()
{
    // The loaded cores take their nearest traces of the shown profile at once; a core file
    // read later does the same while the box is ticked.
    CoreUseXYTraceHeaderCoordinatesChecked = CoreUseXYTraceHeaderCoordinates->isChecked();
    // Unticking stores the flag but undoes no earlier assignment here. With no file name in slot 1
    // nothing is assigned either.
    if (CoreUseXYTraceHeaderCoordinatesChecked && !SlotFileName[1].empty()) AssignCoresToNearestTraces(SlotFileName[1]);
}

void TGlobalSettingsForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation;
    // isActiveWindow lets only the gain through, so leaving the window does not refill it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TGlobalSettingsForm::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through FormKeyPress and does not reach QDialog; other keys, such as Enter for a
    // default button, keep their usual handling.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(Qt::Key_Escape);
        return;
    }
    QDialog::keyPressEvent(event);
}
