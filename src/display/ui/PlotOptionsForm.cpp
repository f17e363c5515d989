// The plot options window: its controls, their layout by group, and the copies of their
// values that the rest of the program reads.

#include "display/ui/PlotOptionsForm.h"
#include "display/ui/WindowProfile.h"

#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

void addRow(QFormLayout* form, QLabel* label, QWidget* field) { form->addRow(label, field); }

QFormLayout* formOf(QWidget* group)
{
    auto* form = new QFormLayout(group);
    form->setContentsMargins(4, 4, 4, 4);
    return form;
}

QRadioButton* modeButton(QWidget* parent, const char* name)
{
    auto* button = new QRadioButton(QString::fromLatin1(name), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A check box's copy follows the box.
void copyChecked(QCheckBox* box, bool& copy)
{
    QObject::connect(box, &QCheckBox::toggled, box, [&copy](bool on) { copy = on; });
}

// An edit's copy follows its text.
void copyText(QLineEdit* edit, std::string& copy)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, &copy] { copy = EditText(edit); });
}

} // namespace

TPlotOptions::TPlotOptions(QWidget* owner) : QDialog(owner, Qt::Window)
{
    setObjectName(QStringLiteral("PlotOptions"));
    setWindowTitle(QStringLiteral("Zozozor  - Plot-Options"));
    setModal(false);
    resize(796, 675);

    BuildPlotSettingsGroup();
    BuildSubOptionsGroup();
    BuildColoursGroup();
    BuildControlPanel();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Plotsettings, 0, 0, 2, 1);
    grid->addWidget(Plotsuboptions, 0, 1);
    grid->addWidget(ChooseColors, 1, 1);
    auto* bar = new QVBoxLayout;
    bar->addWidget(ColorsImage);
    bar->addWidget(DragColorsGroupBox);
    grid->addLayout(bar, 0, 2, 2, 1);
    grid->addWidget(ControlPanel, 2, 0, 1, 3);

    ConnectControlCopies();
    ConnectHandlers();
    ConnectPaletteHandlers();
    // Each opening serves the window the target names then; an open window keeps its target.
    OnDialogOpened(this, [this] { FTarget = PlotOptionsTarget; });
    // They show the settings of their window's file ("save in fileheader" writes its header):
    // they close when that window loads another file.
    FollowWindowFile(this);
    FormCreate();
    PlotOptionsCreated = true;
    FCreated = true;
}

TPlotOptions::~TPlotOptions() { PlotOptionsCreated = false; }

void TPlotOptions::BuildPlotSettingsGroup()
{
    Plotsettings = NewGroupBox(this, "Plotsettings", "");
    // Two columns: plot mode, scales and wiggles; gains, header choice, isolines and axes.
    auto* columns = new QHBoxLayout(Plotsettings);
    auto* column = new QVBoxLayout;
    auto* second = new QVBoxLayout;
    columns->addLayout(column);
    columns->addLayout(second);

    auto* modeRow = new QHBoxLayout;
    PlotmodeBox = new QComboBox(Plotsettings);
    PlotmodeBox->setObjectName(QStringLiteral("PlotmodeBox"));
    PlotmodeBox->addItems({"Pointmode", "Wigglemode"});
    modeRow->addWidget(NewLabel(Plotsettings, "PlotmodeLabel", "Plotmode"));
    modeRow->addWidget(PlotmodeBox);
    column->addLayout(modeRow);

    ScaleGroupBox = NewGroupBox(Plotsettings, "ScaleGroupBox", "");
    XScaleLabel = NewLabel(ScaleGroupBox, "XScaleLabel", "XScale:");
    YScaleLabel = NewLabel(ScaleGroupBox, "YScaleLabel", "YScale:");
    XScaleEdit = NewLineEdit(ScaleGroupBox, "XScaleEdit");
    YScaleEdit = NewLineEdit(ScaleGroupBox, "YScaleEdit");
    PointmodeScale = NewRadioGroup(ScaleGroupBox, "PointmodeScale", "PointmodeScale",
                                   {"XYScaledPlot", "PixelPerSample", "PixelsPerTrace"});
    PointmodeScale->SetItemIndex(0);
    {
        auto* form = formOf(ScaleGroupBox);
        addRow(form, XScaleLabel, XScaleEdit);
        addRow(form, YScaleLabel, YScaleEdit);
        form->addRow(PointmodeScale);
    }
    Tracenormalize = NewCheckBox(Plotsettings, "Tracenormalize", "Tracenormalize");
    column->addWidget(ScaleGroupBox);
    column->addWidget(Tracenormalize);

    WiggleGroupBox = NewGroupBox(Plotsettings, "WiggleGroupBox", "Wiggleattributes");
    WiggleColorPanel = new TColourButton(QStringLiteral("WiggleColorPanel"), QStringLiteral("color"), WiggleGroupBox);
    SecWiggleColorPanel =
        new TColourButton(QStringLiteral("SecWiggleColorPanel"), QStringLiteral("sec.color"), WiggleGroupBox);
    WiggleFillPanel = new TColourButton(QStringLiteral("WiggleFillPanel"), QStringLiteral("fill color"), WiggleGroupBox);
    WiggleClipEdit = NewLineEdit(WiggleGroupBox, "WiggleClipEdit");
    WiggleClipEdit->setToolTip(QStringLiteral(
        "enter the clip in % for tracenormalized wiggles or in pixels for non normalized display"));
    NthTraceEdit = NewLineEdit(WiggleGroupBox, "NthTraceEdit");
    FirstTraceEdit = NewLineEdit(WiggleGroupBox, "FirstTraceEdit");
    FirstTraceEdit->setToolTip(QStringLiteral(
        "specifies the first trace to be plotted if n.trace is greater than 1 - value must be between 1 and n.trace"));
    WiggleScaleEdit = NewLineEdit(WiggleGroupBox, "WiggleScaleEdit");
    FillBox = new QComboBox(WiggleGroupBox);
    FillBox->setObjectName(QStringLiteral("FillBox"));
    FillBox->addItems({"no", "positive", "negative", "colors", "pos./neg."});
    ShowWiggle = NewCheckBox(WiggleGroupBox, "ShowWiggle", "ShowWiggle");
    ShowAllDataPoints = NewCheckBox(WiggleGroupBox, "ShowAllDataPoints", "ShowAllDataPoints");
    ShowSinglePoints = NewCheckBox(WiggleGroupBox, "ShowSinglePoints", "ShowSinglePoints");
    UseLayerShowColors = NewCheckBox(WiggleGroupBox, "UseLayerShowColors", "use layershow col.");
    UseSecColorForIkomp2 = NewCheckBox(WiggleGroupBox, "UseSecColorForIkomp2", "ikomp");
    BackgroundColorPanel =
        new TColourButton(QStringLiteral("BackgroundColorPanel"), QStringLiteral("back color"), WiggleGroupBox);
    {
        auto* form = formOf(WiggleGroupBox);
        auto* colours = new QHBoxLayout;
        for (QWidget* w : {static_cast<QWidget*>(WiggleColorPanel), static_cast<QWidget*>(SecWiggleColorPanel),
                           static_cast<QWidget*>(WiggleFillPanel)})
            colours->addWidget(w);
        form->addRow(colours);
        addRow(form, NewLabel(WiggleGroupBox, "FillLabel", "Fill:"), FillBox);
        addRow(form, NewLabel(WiggleGroupBox, "ClipLabel", "Clip:"), WiggleClipEdit);
        addRow(form, NewLabel(WiggleGroupBox, "NthTraceLabel", "n.trace:"), NthTraceEdit);
        addRow(form, NewLabel(WiggleGroupBox, "WiggleScaleLabel", "Scale:"), WiggleScaleEdit);
        addRow(form, NewLabel(WiggleGroupBox, "FirstTraceLabel", "1.trace"), FirstTraceEdit);
        for (QWidget* w : {static_cast<QWidget*>(ShowWiggle), static_cast<QWidget*>(ShowAllDataPoints),
                           static_cast<QWidget*>(ShowSinglePoints), static_cast<QWidget*>(UseLayerShowColors),
                           static_cast<QWidget*>(UseSecColorForIkomp2), static_cast<QWidget*>(BackgroundColorPanel)})
            form->addRow(w);
    }
    column->addWidget(WiggleGroupBox);

    Gain = NewGroupBox(Plotsettings, "Gain", "");
    AGCGain = NewCheckBox(Gain, "AGCGain", "AGCGain");
    EnergyDecay = NewCheckBox(Gain, "EnergyDecay", "EnergyDecay");
    Dewow = NewCheckBox(Gain, "Dewow", "Dewow");
    TraceGain = NewCheckBox(Gain, "TraceGain", "tracegain");
    AGCWindowLabel = NewLabel(Gain, "AGCWindowLabel", "Window:");
    DataScaleLabel = NewLabel(Gain, "DataScaleLabel", "Scale: ");
    DewowLabel = NewLabel(Gain, "DewowLabel", "timerange: ");
    AGCWindowEdit = NewLineEdit(Gain, "AGCWindowEdit");
    DataScaleEdit = NewLineEdit(Gain, "DataScaleEdit");
    DewowEdit = NewLineEdit(Gain, "DewowEdit");
    {
        auto* form = formOf(Gain);
        form->addRow(AGCGain, EnergyDecay);
        addRow(form, AGCWindowLabel, AGCWindowEdit);
        addRow(form, DataScaleLabel, DataScaleEdit);
        form->addRow(Dewow, TraceGain);
        addRow(form, DewowLabel, DewowEdit);
    }
    second->addWidget(Gain);

    LoadFromFileHeader = NewRadioGroup(Plotsettings, "LoadFromFileHeader", "load from fileheader",
                                       {"no", "each primary file", "always each file"});
    LoadFromFileHeader->SetItemIndex(1);
    ProfileNormalize = NewCheckBox(Plotsettings, "ProfileNormalize", "Profilenormalize");
    second->addWidget(LoadFromFileHeader);
    second->addWidget(ProfileNormalize);

    Isolines = NewGroupBox(Plotsettings, "Isolines", "isolines");
    ShowIsolines = NewCheckBox(Isolines, "ShowIsolines", "show");
    ShowIsolineValues = NewCheckBox(Isolines, "ShowIsolineValues", "show labels");
    IsolinesIncrementEdit = NewLineEdit(Isolines, "IsolinesIncrementEdit");
    IsolinesStartEdit = NewLineEdit(Isolines, "IsolinesStartEdit");
    IsolinesEndEdit = NewLineEdit(Isolines, "IsolinesEndEdit");
    IsolineValuesIncrementEdit = NewLineEdit(Isolines, "IsolineValuesIncrementEdit");
    {
        auto* form = formOf(Isolines);
        form->addRow(ShowIsolines, ShowIsolineValues);
        addRow(form, NewLabel(Isolines, "IsolinesIncrementLabel", "increment:"), IsolinesIncrementEdit);
        addRow(form, NewLabel(Isolines, "IsolinesStartLabel", "start value:"), IsolinesStartEdit);
        addRow(form, NewLabel(Isolines, "IsolinesEndLabel", "end value:"), IsolinesEndEdit);
        addRow(form, NewLabel(Isolines, "IsolineValuesIncrementLabel", "incr.:"), IsolineValuesIncrementEdit);
    }
    second->addWidget(Isolines);

    AxisScalingGroupBox = NewGroupBox(Plotsettings, "AxisScalingGroupBox", "");
    ManualAxisIncrements = NewCheckBox(AxisScalingGroupBox, "ManualAxisIncrements", "man.");
    DxEdit = NewLineEdit(AxisScalingGroupBox, "DxEdit");
    dyEdit = NewLineEdit(AxisScalingGroupBox, "dyEdit");
    DzEdit = NewLineEdit(AxisScalingGroupBox, "DzEdit");
    TickNumberEdit = NewLineEdit(AxisScalingGroupBox, "TickNumberEdit");
    SecondaryZoomBox =
        NewRadioGroup(AxisScalingGroupBox, "SecondaryZoomBox", "zoom sec.files", {"yes", "no", "x", "y"}, 4);
    SecondaryZoomBox->SetItemIndex(0);
    GroupBox2 = NewGroupBox(AxisScalingGroupBox, "GroupBox2", "manual scaling");
    ManXYMinMaxPanel = new QFrame(GroupBox2);
    ManXYMinMaxPanel->setObjectName(QStringLiteral("ManXYMinMaxPanel"));
    XminEdit = NewLineEdit(ManXYMinMaxPanel, "XminEdit", "0");
    YMinEdit = NewLineEdit(ManXYMinMaxPanel, "YMinEdit", "0");
    XmaxEdit = NewLineEdit(ManXYMinMaxPanel, "XmaxEdit", "0");
    YMaxEdit = NewLineEdit(ManXYMinMaxPanel, "YMaxEdit", "0");
    {
        auto* range = new QGridLayout(ManXYMinMaxPanel);
        range->addWidget(NewLabel(ManXYMinMaxPanel, "XminLabel", "xmin:"), 0, 0);
        range->addWidget(XminEdit, 0, 1);
        range->addWidget(NewLabel(ManXYMinMaxPanel, "YminLabel", "ymin:"), 0, 2);
        range->addWidget(YMinEdit, 0, 3);
        range->addWidget(NewLabel(ManXYMinMaxPanel, "XmaxLabel", "xmax:"), 1, 0);
        range->addWidget(XmaxEdit, 1, 1);
        range->addWidget(NewLabel(ManXYMinMaxPanel, "YmaxLabel", "ymax:"), 1, 2);
        range->addWidget(YMaxEdit, 1, 3);
        auto* box = new QVBoxLayout(GroupBox2);
        box->addWidget(ManXYMinMaxPanel);
    }
    ManualScaling = NewCheckBox(AxisScalingGroupBox, "ManualScaling", "ManualScaling");
    {
        auto* form = formOf(AxisScalingGroupBox);
        form->addRow(ManualAxisIncrements);
        addRow(form, NewLabel(AxisScalingGroupBox, "DxLabel", "dx:"), DxEdit);
        addRow(form, NewLabel(AxisScalingGroupBox, "DyLabel", "dy:"), dyEdit);
        addRow(form, NewLabel(AxisScalingGroupBox, "DzLabel", "dz:"), DzEdit);
        addRow(form, NewLabel(AxisScalingGroupBox, "TickNumberLabel", "TickNumber:"), TickNumberEdit);
        form->addRow(SecondaryZoomBox);
        form->addRow(GroupBox2);
        form->addRow(ManualScaling);
    }
    second->addWidget(AxisScalingGroupBox);
    column->addStretch();
    second->addStretch();
}

void TPlotOptions::BuildSubOptionsGroup()
{
    Plotsuboptions = NewGroupBox(this, "Plotsuboptions", "");
    GridColorPanel = new TColourButton(QStringLiteral("GridColorPanel"), QStringLiteral("grid color"), Plotsuboptions);
    ShowHeadermarker = NewCheckBox(Plotsuboptions, "ShowHeadermarker", "ShowMarker");
    Grid = NewCheckBox(Plotsuboptions, "Grid", "Grid");
    Showaxis = NewCheckBox(Plotsuboptions, "Showaxis", "ShowAxis");
    TraceHeaderDist = NewCheckBox(Plotsuboptions, "TraceHeaderDist", "TraceHeaderDist.");
    AutoInterpolation = NewCheckBox(Plotsuboptions, "AutoInterpolation", "AutoInterpolation");
    ShowSecondLine = NewCheckBox(Plotsuboptions, "ShowSecondLine", "ShowSecondLine");
    Rotate90Degree = NewCheckBox(Plotsuboptions, "Rotate90Degree", "Rotate90Degree");
    XAxisName = NewCheckBox(Plotsuboptions, "XAxisName", "XAxisName");
    AxisWithExponent = NewCheckBox(Plotsuboptions, "AxisWithExponent", "AxisWithExponent");
    YAxisName = NewCheckBox(Plotsuboptions, "YAxisName", "YAxisName");
    FlipYAxis = NewCheckBox(Plotsuboptions, "FlipYAxis", "FlipYAxis");
    UseReductionVelocity = NewCheckBox(Plotsuboptions, "UseReductionVelocity", "reduction velocity");
    ShowCommentMarker = NewCheckBox(Plotsuboptions, "ShowCommentMarker", "commentmarker");
    FlipXAxis = NewCheckBox(Plotsuboptions, "FlipXAxis", "FlipXAxis");
    IgnoreMinColorForAutointerpolation =
        NewCheckBox(Plotsuboptions, "IgnoreMinColorForAutointerpolation", "no interp.f.min.color");
    ZAxisName = NewCheckBox(Plotsuboptions, "ZAxisName", "ZAxisName");
    XAxisEdit = NewLineEdit(Plotsuboptions, "XAxisEdit");
    YAxisEdit = NewLineEdit(Plotsuboptions, "YAxisEdit");
    ZAxisEdit = NewLineEdit(Plotsuboptions, "ZAxisEdit");
    for (QLineEdit* edit : {XAxisEdit, YAxisEdit, ZAxisEdit}) edit->setVisible(false);
    DisplaySplitBox =
        NewRadioGroup(Plotsuboptions, "DisplaySplitBox", "display split", {"Ver.Split", "Hor.Split", "overlay", "no "});
    DisplaySplitBox->SetItemIndex(0);

    DepthAxisPanel = new QFrame(Plotsuboptions);
    DepthAxisPanel->setObjectName(QStringLiteral("DepthAxisPanel"));
    DepthAxisPanel->setFrameShape(QFrame::StyledPanel);
    VelocityLabel = NewLabel(DepthAxisPanel, "VelocityLabel", "v[m/ns]:");
    ElevationReferenceLabel = NewLabel(DepthAxisPanel, "ElevationReferenceLabel", "ref.level:");
    UseDepthAxis3D = NewCheckBox(DepthAxisPanel, "UseDepthAxis3D", "time/depth conv.");
    Depthaxis = NewCheckBox(DepthAxisPanel, "Depthaxis", "DepthAxis");
    NonLinearDepthAxis = NewCheckBox(DepthAxisPanel, "NonLinearDepthAxis", "non linear depth axis");
    ElevationAxis = NewCheckBox(DepthAxisPanel, "ElevationAxis", "elevation");
    UseTraceHeaderEvalationLevel = NewCheckBox(DepthAxisPanel, "UseTraceHeaderEvalationLevel", "ref.level from traceh.");
    DepthAxisNameBox = NewCheckBox(DepthAxisPanel, "DepthAxisNameBox", "depthaxisname");
    DepthAxisShowVelocity = NewCheckBox(DepthAxisPanel, "DepthAxisShowVelocity", "show velocity");
    DepthAxisShowVelocity->setChecked(true);
    DepthAxisShowVelocity->setEnabled(false);
    UseTraceHeaderElevations = NewCheckBox(DepthAxisPanel, "UseTraceHeaderElevations", "correct header elevations");
    VelocityEdit = NewLineEdit(DepthAxisPanel, "VelocityEdit");
    ElevationReferenceEdit = NewLineEdit(DepthAxisPanel, "ElevationReferenceEdit", "0");
    DepthAxisEdit = NewLineEdit(DepthAxisPanel, "DepthAxisEdit");
    DepthAxisEdit->setVisible(false);
    {
        auto* form = formOf(DepthAxisPanel);
        form->addRow(UseDepthAxis3D);
        form->addRow(Depthaxis, NonLinearDepthAxis);
        addRow(form, VelocityLabel, VelocityEdit);
        form->addRow(ElevationAxis, UseTraceHeaderEvalationLevel);
        addRow(form, ElevationReferenceLabel, ElevationReferenceEdit);
        form->addRow(DepthAxisNameBox, DepthAxisEdit);
        form->addRow(DepthAxisShowVelocity, UseTraceHeaderElevations);
    }

    auto* row = new QHBoxLayout(Plotsuboptions);
    auto* grid = new QGridLayout;
    const QWidget* order[][2] = {{GridColorPanel, ShowHeadermarker},
                                 {Grid, Showaxis},
                                 {TraceHeaderDist, AutoInterpolation},
                                 {ShowSecondLine, Rotate90Degree},
                                 {XAxisName, XAxisEdit},
                                 {YAxisName, YAxisEdit},
                                 {ZAxisName, ZAxisEdit},
                                 {AxisWithExponent, FlipYAxis},
                                 {UseReductionVelocity, ShowCommentMarker},
                                 {FlipXAxis, IgnoreMinColorForAutointerpolation}};
    int line = 0;
    for (const auto& pair : order) {
        grid->addWidget(const_cast<QWidget*>(pair[0]), line, 0);
        grid->addWidget(const_cast<QWidget*>(pair[1]), line, 1);
        ++line;
    }
    grid->setRowStretch(line, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(DisplaySplitBox);
    right->addWidget(DepthAxisPanel);
    right->addStretch();
    row->addLayout(grid);
    row->addLayout(right);
}

void TPlotOptions::BuildColoursGroup()
{
    ChooseColors = NewGroupBox(this, "ChooseColors", "Pointmode attributes");
    PlotscaleLabel = NewLabel(ChooseColors, "PlotscaleLabel", "Amplitudescale:");
    AmplitudeZeroLevelLabel = NewLabel(ChooseColors, "AmplitudeZeroLevelLabel", "zero level:");
    PointMinValueLabel = NewLabel(ChooseColors, "PointMinValueLabel", "min.value: ");
    PointMaxValueLabel = NewLabel(ChooseColors, "PointMaxValueLabel", "max.: ");
    PlotscaleEdit = NewLineEdit(ChooseColors, "PlotscaleEdit");
    AmplitudeZeroLevelEdit = NewLineEdit(ChooseColors, "AmplitudeZeroLevelEdit");
    PointMinValueEdit = NewLineEdit(ChooseColors, "PointMinValueEdit");
    PointMaxValueEdit = NewLineEdit(ChooseColors, "PointMaxValueEdit");
    AutoScale = NewCheckBox(ChooseColors, "AutoScale", "autom.scale");
    AutoScaleSymmetry = NewCheckBox(ChooseColors, "AutoScaleSymmetry", "auto 0-symmetry");
    AutoScaleSymmetry->setEnabled(false);
    ManualColorBarSign = NewCheckBox(ChooseColors, "ManualColorBarSign", "manual colorbar sign");
    ManualColorBarSignEdit = NewLineEdit(ChooseColors, "ManualColorBarSignEdit");
    ManualColorBarSignEdit->setVisible(false);

    PredefinedPalettes = new QComboBox(ChooseColors);
    PredefinedPalettes->setObjectName(QStringLiteral("PredefinedPalettes"));
    OverlayPaletteLabel = NewLabel(ChooseColors, "OverlayPaletteLabel", "overlay Pal.");
    OverlayPredefinedPalettes = new QComboBox(ChooseColors);
    OverlayPredefinedPalettes->setObjectName(QStringLiteral("OverlayPredefinedPalettes"));
    NewPaletteButton = NewButton(ChooseColors, "NewPaletteButton", "NewPalette");
    NewPaletteButton->setToolTip(QStringLiteral("create new color palette (16 different colors)"));
    ResetAllPalettes = NewButton(ChooseColors, "ResetAllPalettes", "ResetAllPalettes");
    SavePalette = NewButton(ChooseColors, "SavePalette", "SaveAct.Palette");
    LoadAllPalettesFromFile =
        new TSpeedButton(QStringLiteral("LoadAllPalettesFromFile"), QStringLiteral("load palettes"), 0, ChooseColors);
    LoadAllPalettesFromFile->setText(QStringLiteral("Load"));
    SaveAllPalettesOnFile =
        new TSpeedButton(QStringLiteral("SaveAllPalettesOnFile"), QStringLiteral("save palettes"), 0, ChooseColors);
    SaveAllPalettesOnFile->setText(QStringLiteral("Save"));
    RemoveColor = modeButton(ChooseColors, "RemoveColor");
    ChangeColor = modeButton(ChooseColors, "ChangeColor");
    InterpolateColors = modeButton(ChooseColors, "InterpolateColors");
    DragColors = modeButton(ChooseColors, "DragColors");
    DragColorsTrackBar = new QSlider(Qt::Horizontal, ChooseColors);
    DragColorsTrackBar->setObjectName(QStringLiteral("DragColorsTrackBar"));
    DragColorsTrackBar->setRange(0, 10);
    DragColorsTrackBar->setValue(5);
    DragColorsTrackBar->setVisible(false);
    {
        auto* form = formOf(ChooseColors);
        form->addRow(NewLabel(ChooseColors, "ActPaletteLabel", "act.Palette"), PredefinedPalettes);
        addRow(form, PlotscaleLabel, PlotscaleEdit);
        addRow(form, AmplitudeZeroLevelLabel, AmplitudeZeroLevelEdit);
        addRow(form, PointMinValueLabel, PointMinValueEdit);
        addRow(form, PointMaxValueLabel, PointMaxValueEdit);
        form->addRow(AutoScale, AutoScaleSymmetry);
        form->addRow(ManualColorBarSign, ManualColorBarSignEdit);
        addRow(form, OverlayPaletteLabel, OverlayPredefinedPalettes);
        auto* buttons = new QHBoxLayout;
        for (QWidget* w : {static_cast<QWidget*>(NewPaletteButton), static_cast<QWidget*>(ResetAllPalettes),
                           static_cast<QWidget*>(SavePalette), static_cast<QWidget*>(LoadAllPalettesFromFile),
                           static_cast<QWidget*>(SaveAllPalettesOnFile)})
            buttons->addWidget(w);
        form->addRow(buttons);
        auto* modes = new QHBoxLayout;
        for (QRadioButton* b : {RemoveColor, ChangeColor, InterpolateColors, DragColors}) modes->addWidget(b);
        form->addRow(modes);
        form->addRow(DragColorsTrackBar);
    }

    ColorsImage = new TImage(this);
    ColorsImage->setObjectName(QStringLiteral("ColorsImage"));
    ColorsImage->setFixedSize(60, 6 + 64 * 6);
    ColorsImage->NewBlankPicture(ColorsImage->width(), ColorsImage->height());
    DragColorsGroupBox = NewGroupBox(this, "DragColorsGroupBox", "drag colors");
    DragColorImage = new TImage(DragColorsGroupBox);
    DragColorImage->setObjectName(QStringLiteral("DragColorImage"));
    DragColorImage->setFixedSize(160, 120);
    DragColorImage->NewBlankPicture(DragColorImage->width(), DragColorImage->height());
    auto* drag = new QVBoxLayout(DragColorsGroupBox);
    drag->addWidget(DragColorImage);
    DragColorsGroupBox->setVisible(false);
}

void TPlotOptions::BuildControlPanel()
{
    ControlPanel = NewGroupBox(this, "ControlPanel", "");
    PlotButton = NewButton(ControlPanel, "PlotButton", "PLOT");
    PlotButton->setVisible(false);
    ClosePlotOptions = NewButton(ControlPanel, "ClosePlotOptions", "Close");
    HelpButton = NewButton(ControlPanel, "HelpButton", "Help");
    SaveWithinFileheader = NewButton(ControlPanel, "SaveWithinFileheader", "save in fileheader");
    auto* row = new QHBoxLayout(ControlPanel);
    for (QPushButton* b : {PlotButton, SaveWithinFileheader, HelpButton, ClosePlotOptions}) row->addWidget(b);
}

void TPlotOptions::ConnectControlCopies()
{
    // Texts that code outside the window reads as they are: the axis titles and the sign above
    // the colour bar.
    for (auto [edit, copy] : std::initializer_list<std::pair<QLineEdit*, std::string*>>{
             {XAxisEdit, &XAxisEditText},
             {YAxisEdit, &YAxisEditText},
             {ZAxisEdit, &ZAxisEditText},
             {DepthAxisEdit, &DepthAxisEditText},
             {ManualColorBarSignEdit, &ManualColorBarSignEditText}})
        copyText(edit, *copy);
    // The isoline settings as numbers, as they are typed.
    for (auto [edit, setting] : std::initializer_list<std::pair<QLineEdit*, EditNumber*>>{
             {IsolinesStartEdit, &IsolineStart},
             {IsolinesEndEdit, &IsolineEnd},
             {IsolinesIncrementEdit, &IsolineIncrement},
             {IsolineValuesIncrementEdit, &IsolineLabelIncrement}})
        connect(edit, &QLineEdit::textChanged, edit,
                [edit = edit, target = setting] { *target = EditNumberOf(EditText(edit)); });
    // The reference level as a number for the plots, as it is typed; a text that is no number
    // keeps the level (and is reported when the values are taken over).
    connect(ElevationReferenceEdit, &QLineEdit::textEdited, this, [](const QString& text) {
        double level = 0;
        if (TryTextToFloat(QStringToAnsi(text), DecimalSeparator, level)) ElevationReference = level;
    });

    for (auto [box, copy] : std::initializer_list<std::pair<QCheckBox*, bool*>>{
             {ManualAxisIncrements, &ManualAxisIncrementsChecked},
             {AutoScale, &AutoScaleChecked},
             {AutoScaleSymmetry, &AutoScaleSymmetryChecked},
             {ManualColorBarSign, &ManualColorBarSignChecked},
             {ProfileNormalize, &ProfileNormalizeChecked},
             {AxisWithExponent, &AxisWithExponentChecked},
             {FlipXAxis, &FlipXAxisChecked},
             {Rotate90Degree, &Rotate90DegreeChecked},
             {UseTraceHeaderElevations, &UseTraceHeaderElevationsChecked},
             {UseTraceHeaderEvalationLevel, &UseTraceHeaderEvalationLevelChecked},
             {ShowAllDataPoints, &ShowAllDataPointsChecked},
             {ShowSinglePoints, &ShowSinglePointsChecked},
             {UseLayerShowColors, &UseLayerShowColorsChecked},
             {UseSecColorForIkomp2, &UseSecColorForIkomp2Checked},
             {IgnoreMinColorForAutointerpolation, &IgnoreMinColorForAutointerpolationChecked},
             {ShowCommentMarker, &ShowCommentMarkerChecked},
             {ShowHeadermarker, &ShowHeadermarkerChecked},
             {ShowIsolines, &ShowIsolinesChecked},
             {ShowIsolineValues, &ShowIsolineValuesChecked},
             {DepthAxisShowVelocity, &DepthAxisShowVelocityChecked},
             {NonLinearDepthAxis, &NonLinearDepthAxisChecked},
             {ElevationAxis, &ElevationAxisChecked},
             {ZAxisName, &ZAxisNameChecked}})
        copyChecked(box, *copy);

    for (auto [button, copy] : std::initializer_list<std::pair<TColourButton*, ColorValue*>>{
             {WiggleColorPanel, &WiggleColorPanelColor},
             {SecWiggleColorPanel, &SecWiggleColorPanelColor},
             {WiggleFillPanel, &WiggleFillPanelColor},
             {GridColorPanel, &GridColorPanelColor}})
        connect(button, &TColourButton::ColorChanged, this, [target = copy](ColorValue c) { *target = c; });
}
