// The 3D window: creation, the handlers of its controls and what a load does to it.

#include "views3d/ui/Qdx3DAnalysis.h"
#include "display/ui/WindowProfile.h"

#include "base/TextNumbers.h"
#include "display/DataShowState.h"
#include "display/MouseReadout.h"
#include "display/Palettes.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "output/ui/CreateMPEGFile.h"
#include "platform/MessageDialogs.h"
#include "platform/AnsiText.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/View3DSetup.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3dEffectsForm.h"
#include "views3d/ui/View3DWindowHelpers.h"
#include "views3d/ui/View3DWindowSetup.h"
#include "views3d/ui/View3DCapture.h"
#include "views3d/ui/View3DChoiceAdapter.h"
#include "views3d/ui/View3DViews.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>

namespace {
// The design size is an upper bound. The constructor cuts it to the primary screen's available
// area, with FrameAllowance taken off the height: an available area of 1366 x 768 gives a window
// of 1280 x 728, since 768 - 40 is below 820.
constexpr int DesignWidth = 1280;
constexpr int DesignHeight = 820;
constexpr int FrameAllowance = 40; // the window's title bar and frame

// The controls set while it lives do not run their handlers.
class SettingUp {
public:
    // The flag does nothing by itself: a handler has to test it, as CubeOptionClick and
    // Normalize3DCutEditChange do. The destructor sets it to false rather than to its former
    // value, so two of these scopes must not be nested on the same flag; the inner one would end
    // the quiet time of the outer one.
    explicit SettingUp(bool& flag) : flag_(flag) { flag_ = true; }
    ~SettingUp() { flag_ = false; }
    SettingUp(const SettingUp&) = delete;
    SettingUp& operator=(const SettingUp&) = delete;

private:
    bool& flag_;
};
} // namespace

// The order matters here. The Build methods run before ConnectHandlers, because the control
// pointers have no initial value in the class and the connections dereference them. The view
// variables are read from the buttons after that, and the palette and option controls are
// refreshed last, from the finished state.
TQdx3DAnalysis::TQdx3DAnalysis(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("Qdx3DAnalysis"));
    setWindowTitle(QStringLiteral("Zozozor - 3D-datainterpretation"));
    Viewer3D = this;
    // Every action of the window runs in its own profile (WindowProfile.h), which holds its own
    // values from the start: the window is built in it, so that its fields show nothing of the
    // profile of the window that opens it.
    const ProfileEntry own(new WindowProfile(this, WindowProfile::Start::OwnData));
    // The window opens at its own full view, whatever zoom another window has.
    View3DWindowZoom = FullViewZoom();
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);

    BuildMenus();
    BuildToolPanel();
    BuildViewArea();
    BuildOptionsColumn();
    BuildCubeOptions();
    BuildAdjustPanel();
    ConnectHandlers();

    // The view variables follow the buttons' design state.
    View3DXCuts = SpeedButton1->Down();
    View3DYCuts = SpeedButton2->Down();
    View3DSlices = SpeedButton3->Down();
    View3DWindowsMode = SpeedButton4->Down();
    View3DScrollMode = SpeedButton5->Down();
    View3DCubeMode = SpeedButton19->Down();
    View3DSortOrder = SortGroup1->ItemIndex();
    View3DShowNames = ShowWindowNames->isChecked();
    // The step and the smoothing keep a floor of 1, the same floor that StepEditChange and
    // SmoothingEditChange apply, so a value of 0 left in the variables does not reach the views.
    View3DStep = std::max(View3DStep, 1);
    View3DSmoothing = std::max(View3DSmoothing, 1);
    // The design size, within the screen.
    QSize size(DesignWidth, DesignHeight);
    // Without a primary screen the pointer is null; the window then keeps the full design size and
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(area.size() - QSize(0, FrameAllowance));
        move(area.topLeft());
    }
    resize(size);
    Update3DPaletteLabels(*this, this);
    ::Set3DViewPalette(*this, AppPalette, 0);
    RefreshViewOptionControls(*this, this);
}

TQdx3DAnalysis::~TQdx3DAnalysis()
{
    UnregisterMovieFrameSource(this);
    // A 3D window made later has already put itself into Viewer3D. The comparison leaves that
    // pointer alone when the older window goes first, and clears it when this window is still the
    // current one.
    if (Viewer3D == this) Viewer3D = nullptr;
}

// Connects the controls once they are built. Most connections use valueChanged, toggled or
// ItemIndexChanged, which also fire when the program sets a control, so code that sets controls
// has to reckon with the handler running. The text fields use editingFinished instead, so a
// half-typed number is not parsed.
void TQdx3DAnalysis::ConnectHandlers()
{
    connect(TrackBar2, &QSlider::valueChanged, this, OnOwnProfile(this, [this](int position) { TrackBar2Change(position); }));
    connect(StepEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this](int value) { StepEditChange(value); }));
    connect(SmoothingEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this](int value) { SmoothingEditChange(value); }));
    connect(WindowCombinations, &QComboBox::currentTextChanged, this,
            OnOwnProfile(this, [this](const QString& text) { WindowCombinationsChange(text); }));
    connect(SortGroup1, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this](int index) { SortGroup1Click(index); }));
    connect(ShowWindowNames, &QCheckBox::toggled, this, OnOwnProfile(this, [this](bool checked) { ShowWindowNamesClick(checked); }));
    connect(PlotButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { PlotButtonClick(PlotButton); }));
    connect(ExportManual, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ExportShownCut(*this); }));
    connect(PickCodesShow, &QPushButton::clicked, this, OnOwnProfile(this, [this] { PickCodesShowClick(PickCodesShow); }));
    // The pick options change what the views draw.
    connect(UsePickCode, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { PickModeClick(UsePickCode); }));
    connect(PickShowXYProjection, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { PickProjectionClick(PickShowXYProjection); }));
    // The individual cut follows its points and tolerance while it is shown.
    connect(GenerateIndCut, &QPushButton::clicked, this, OnOwnProfile(this, [this] { IndividualCutClick(GenerateIndCut); }));
    connect(ExportItems, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this](int index) {
        // The KML options need both conditions: the fourth export item chosen and the export box
        // enabled. They are raised because the group can lie under sibling widgets, which Qt draws
        // in stacking order.
        KMLGroupBox->setVisible(index == 3 && ExportGroupBox->isEnabled());
        if (index == 3) KMLGroupBox->raise();
    }));
    connect(Cube3DMagn, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this] { CubePictureOptionChange(Cube3DMagn); }));
    // The magnifying glasses follow the mouse over the views.
    for (TImage* image : {Image1, Image2, Image3}) {
        // Without mouse tracking Qt delivers move events to a widget only while a mouse button is
        // held, and the glass would not follow a plain movement.
        image->setMouseTracking(true);
        image->OnMouseMove = OnOwnProfile(this, [this](TImage* sender, int x, int y) { ViewMouseMove(sender, x, y); });
    }
    // The signal is clicked and not toggled, so a check mark set by the program starts no file
    // choice. Taking the mark away starts none either.
    connect(ShowTimeSliceInAddition, &QCheckBox::clicked, this, OnOwnProfile(this, [this](bool checked) {
        if (checked) FileChoiceClick(ShowTimeSliceInAddition);
    }));
    connect(PredefinedPalettes, &QComboBox::currentIndexChanged, this, OnOwnProfile(this, [this](int index) { PredefinedPalettesChange(index); }));
    connect(DepthAxisSizeXYZ, &QCheckBox::toggled, this, OnOwnProfile(this, [this](bool checked) { DepthAxisSizeXYZClick(checked); }));
    for (QCheckBox* box : {DistortionFreeXYZ})
        connect(box, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { ::Setup3DView(*this, this, false, true, false, 1); }));
    connect(XYZCutsGrouping, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { ::Setup3DView(*this, this, false, true, false, 1); }));
    // The xyz track bars and their spin edits show the same cut.
    for (auto [bar, edit] : {std::pair<TTrackBar*, QSpinBox*>{XTrackBar, XTrackEdit}, {YTrackBar, YTrackEdit},
                             {ZTrackBar, ZTrackEdit}}) {
        // The two connections form a loop that ends by itself, because setValue emits nothing when
        // the value stays the same. Moving the bar to 12 sets the edit to 12, which sets the bar
        // to 12 again, and there it stops. The two ranges should agree, as a value clamped by one
        // control is sent back to the other.
        connect(bar, &QSlider::valueChanged, edit, &QSpinBox::setValue);
        connect(edit, &QSpinBox::valueChanged, bar, &QSlider::setValue);
    }
    // The loop pointer is captured by value here and in the loops below. The connection outlives
    // the loop variable, and the handler needs to know later which control sent the change.
    for (QScrollBar* bar : {SBAngX, SBAngY, SBAngZ})
        connect(bar, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this, bar] { CubeOptionClick(bar); }));
    for (QCheckBox* box : {Cube3DHide, Cube3DShading, Cube3DShowBorder, FlipZAxis, BlackBackground, DisplayRotationAxisBox,
                           Cube3DCutActive, CubeCutKeepCornerPoint, Cube3DFullShowBox, Cube3DScrollSwitchMode})
        connect(box, &QCheckBox::toggled, this, OnOwnProfile(this, [this, box] { CubeOptionClick(box); }));
    for (QSpinBox* edit : {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit, Cube3DXMin, Cube3DYMin, Cube3DZmin,
                           Cube3DXmax, Cube3DYmax, Cube3DZmax, Cube3DStepEdit, Cube3DScrollEdit, Cube3DFullIntensityChange,
                           Cube3DScale, CubeCutSizeX, CubeCutSizeY, CubeCutSizeZ})
        connect(edit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this, edit] { CubeOptionClick(edit); }));
    for (TRadioGroup* group : {Cube3DFullInterpolBox, Cube3DFullShadingBox, Cube3DFullColorBox, Cube3DValueRangeBox})
        connect(group, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this, group] { CubeOptionClick(group); }));
    for (QLineEdit* edit : {Cube3DXcutsEdit, Cube3DycutsEdit, Cube3DZCutsEdit, Cube3DMinValueEdit, Cube3DMaxValueEdit})
        connect(edit, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this, edit] { CubeOptionClick(edit); }));
    for (QSpinBox* edit : {Normalize3DXCutStartEdit, Normalize3DXCutEndEdit, Normalize3DYCutStartEdit,
                           Normalize3DYCutEndEdit, Normalize3DZCutStartEdit, Normalize3DZCutEndEdit})
        connect(edit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this, edit] { Normalize3DCutEditChange(edit); }));
    connect(Normalize3DCutNormalizeMode, &TRadioGroup::ItemIndexChanged, this,
            OnOwnProfile(this, [this] { Normalize3DCutEditChange(Normalize3DCutNormalizeMode); }));
    connect(Normalize3DCutNormalizeFactorEdit, &QLineEdit::editingFinished, this,
            OnOwnProfile(this, [this] { Normalize3DCutEditChange(Normalize3DCutNormalizeFactorEdit); }));
    connect(SortGroup2, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this](int index) { SortGroup2Click(index); }));
    connect(VelocityEdit, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this] { VelocityEditDone(); }));
}

// --- Handlers ---------------------------------------------------------------------------

void TQdx3DAnalysis::SetUpAndRedraw(QObject* Sender, bool newData)
{
    ::Setup3DView(*this, Sender, newData, true, true, 1);
    // Volume 2 is set up only while Second3DFile is checked, and before the redraw, so that one
    // redraw finds both volumes set up.
    if (Second3DFile->isChecked()) ::Setup3DView(*this, Sender, newData, true, true, 2);
    Redraw3DViews(*this, Sender);
}

void TQdx3DAnalysis::CutDirectionClick(QObject* Sender)
{
    // A sender that is no speed button, or a null one, leaves the direction, the views and a
    // running autoscroll as they are.
    auto* button = qobject_cast<TSpeedButton*>(Sender);
    if (!button) return;
    button->SetDown(true); // one direction is always chosen
    StopAutoscroll();
    // Each flag is a comparison with the same button, so one of the three comes out true for
    // SpeedButton1 to SpeedButton3. Any other speed button connected here would clear all three
    // directions.
    View3DXCuts = button == SpeedButton1;
    View3DYCuts = button == SpeedButton2;
    View3DSlices = button == SpeedButton3;
    SetUpAndRedraw(Sender, true);
}

void TQdx3DAnalysis::ArrangementClick(QObject* Sender)
{
    // The scope lives until the method returns, so it covers both ways out: the early return of
    // the xyz arrangement and the common set-up at the end.
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    auto* button = qobject_cast<TSpeedButton*>(Sender);
    if (!button) return;
    StopAutoscroll();
    // A windows grid scales each window to its cell; the other arrangements fill their boxes.
    if (button != SpeedButton4) XWindowScale = YWindowScale = 1.0f;
    if (button == SpeedButton25) {
        // The xyz arrangement shows three cuts chosen with their own track bars.
        View3DXYZActive = SpeedButton25->Down();
        // SpeedButton25 can be switched off again, unlike the other arrangements. Switched on, it
        // sets the scroll flag and clears the windows and cube flags. Switched off, it skips this
        // block, and the common set-up at the end works with those same flags, so the window goes
        // back to scrolling single cuts.
        if (View3DXYZActive) {
            SpeedButton5->SetDown(true);
            View3DWindowsMode = View3DCubeMode = false;
            View3DScrollMode = true;
            ::Setup3DView(*this, SpeedButton25, true, true, true, 1);
            ::Setup3DView(*this, this, false, true, false, 1); // the three windows
            Redraw3DViews(*this, Sender);
            return;
        }
    } else {
        button->SetDown(true); // one arrangement is always chosen
        SpeedButton25->SetDown(false);
        View3DXYZActive = false;
        View3DWindowsMode = button == SpeedButton4;
        View3DScrollMode = button == SpeedButton5;
        View3DCubeMode = button == SpeedButton19;
    }
    SetUpAndRedraw(Sender, true);
}

void TQdx3DAnalysis::SpeedButton6Click(QObject* Sender)
{
    ScrollGroupBox->setVisible(SpeedButton6->Down());
    ::Setup3DView(*this, Sender, false, true, false, 1);
    Redraw3DViews(*this, Sender);
}

void TQdx3DAnalysis::TrackBar2Change(int)
{
    // A bar that is explicitly hidden can change its value without a redraw. isHidden differs from
    // !isVisible: a bar inside a window not yet on screen does not count as hidden.
    if (!TrackBar2->isHidden()) Redraw3DViews(*this, TrackBar2);
}

void TQdx3DAnalysis::StepEditChange(int value)
{
    View3DStep = std::max(value, 1);
    // The text beside the edit gives the step in the unit of the cut increment: a step of 4 cuts
    // at an increment of 0.5 shows 2. The floor of 1 is applied first, so text and variable agree.
    StepEditText->setText(AnsiToQString(GeneralNumberForm(View3DStep * View3DCutIncrement, 7)));
    ::Setup3DView(*this, StepEdit, false, false, true, 1);
    Redraw3DViews(*this, StepEdit);
}

// Stores the smoothing and updates its text, but does not set up or redraw the views, in contrast
// to StepEditChange. The picture stays as it is until something else redraws it.
void TQdx3DAnalysis::SmoothingEditChange(int value)
{
    View3DSmoothing = std::max(value, 1);
    SmoothingText->setText(AnsiToQString(GeneralNumberForm(View3DSmoothing * View3DCutIncrement, 7)));
}

void TQdx3DAnalysis::WindowCombinationsChange(const QString& text)
{
    // "columns/rows"
    const QStringList parts = text.split('/');
    // "4/3" gives 4 columns and 3 rows. A text without exactly one slash, or with a part that is
    // no integer, changes nothing: both numbers are read before either is stored, so the grid does
    // not get a new column count with an old row count.
    if (parts.size() != 2) return;
    bool columnsRead = false, rowsRead = false;
    const int columns = parts[0].toInt(&columnsRead), rows = parts[1].toInt(&rowsRead);
    if (!columnsRead || !rowsRead) return;
    View3DWindowGridColumns = columns;
    View3DWindowGridRows = rows;
    // Outside the windows arrangement the new grid is only remembered, and is there when the
    // arrangement is chosen.
    if (View3DWindowsMode) Redraw3DViews(*this, WindowCombinations);
}

void TQdx3DAnalysis::SortGroup1Click(int index)
{
    View3DSortOrder = index;
    if (View3DWindowsMode) Redraw3DViews(*this, SortGroup1);
}

void TQdx3DAnalysis::ShowWindowNamesClick(bool checked)
{
    View3DShowNames = checked;
    Redraw3DViews(*this, ShowWindowNames);
}

void TQdx3DAnalysis::ShowColorBarsClick(QObject* Sender)
{
    ::Setup3DView(*this, Sender, false, true, false, 1);
    Redraw3DViews(*this, Sender);
}

void TQdx3DAnalysis::CubeOptionClick(QObject* Sender)
{
    // Setting ranges and values in ResetViewControls makes the spin boxes emit valueChanged one
    // after another. Without this test the first signals would refresh the controls, and in cube
    // mode could redraw the cube, while the later boxes still hold the limits of the former
    // volume.
    if (FSettingUp) return;
    RefreshViewOptionControls(*this, Sender);
    if (Sender == Picksfor3Dfile1 || Sender == Coredata1)
        Redraw3DViews(*this, Sender);
    else if (View3DCubeMode && Cube3DActualize->isChecked())
        Redraw3DViews(*this, Sender);
}

void TQdx3DAnalysis::SortGroup2Click(int index)
{
    if (!SeveralFilesShown()) return;
    ::SortSeveralFiles(index);
    // The files now stand in another order, so the views are set up as for new data; a plain
    // redraw would keep the set-up made for the old order.
    SetUpAndRedraw(SortGroup2, true);
}

void TQdx3DAnalysis::VelocityEditDone()
{
    double velocity = 0;
    // A negative number is treated like a text that cannot be read: PlotVelocity stays, and the
    // field gets its value back below. Zero is accepted.
    if (TryTextToFloat(QStringToAnsi(VelocityEdit->text()), DecimalSeparator, velocity) && velocity >= 0) {
        // editingFinished also comes when the field just loses the focus, and this comparison
        // saves the redraw then. It is made in float, the form that is stored: 0.1 as a double
        // differs from 0.1 as a float, and the test would otherwise miss an unchanged value.
        if (static_cast<float>(velocity) == PlotVelocity) return;
        PlotVelocity = static_cast<float>(velocity);
        Redraw3DViews(*this, VelocityEdit); // the read-out gives the depth with it
        return;
    }
    VelocityEdit->setText(AnsiToQString(GeneralNumberForm(PlotVelocity, 7)));
}

void TQdx3DAnalysis::EffectsClick(QObject*)
{
    TQdx3dEffectsForm* form = EffectsForm();
    if (Effects->Down()) {
        form->show();
        form->raise();
    } else {
        form->hide();
    }
}

TQdx3dEffectsForm* TQdx3DAnalysis::EffectsForm()
{
    // The form is made once and then reused, so its settings last while it is hidden. The window
    // is its parent, and Qt deletes it with the window. OnClose lifts the Effects button, which
    // keeps the button and the form in step when the user closes the form directly.
    if (!FEffectsForm) {
        FEffectsForm = new TQdx3dEffectsForm(this);
        FEffectsForm->setWindowFlag(Qt::Tool);
        FEffectsForm->OnChange = OnOwnProfile(this, [this] { Redraw3DViews(*this, Effects); });
        FEffectsForm->OnClose = OnOwnProfile(this, [this] { Effects->SetDown(false); });
    }
    return FEffectsForm;
}

void TQdx3DAnalysis::Options1Click(QObject*)
{
    if (!PlotOptions) return; // the program creates the plot options at start-up
    PlotOptions->FormShow(this);
    // The options of the 3D views.
    for (QWidget* w : std::initializer_list<QWidget*>{PlotOptions->ZAxisName, PlotOptions->UseDepthAxis3D})
        w->setVisible(true);
    PlotOptions->ZAxisEdit->setVisible(PlotOptions->ZAxisName->isChecked());
    PlotOptionsTarget = 2;
    ShowDialogFor(PlotOptions, this);
}

void TQdx3DAnalysis::PredefinedPalettesChange(int index)
{
    // The list counts from 0 and the palette table from 1, so the first entry is palette 1. No
    // selection comes as index -1, gives 0 and is rejected. Both upper limits are tested before
    // the table is read.
    const int p = index + 1;
    if (p < 1 || p > PaletteCount || p > MaxPalettes) return;
    const PaletteRecord& palette = PaletteTable[static_cast<std::size_t>(p)];
    ActivePalette = p;
    SetActivePalette(palette.red, palette.green, palette.blue);
    ::Set3DViewPalette(*this, AppPalette, 0);
    Redraw3DViews(*this, PredefinedPalettes);
}

void TQdx3DAnalysis::DepthAxisSizeXYZClick(bool)
{
    // While the guard is set, a change of the check mark sets up nothing, so code holding the
    // guard can set the box freely.
    if (DepthAxisSizeGuard) return;
    ::Setup3DView(*this, this, false, true, false, 1);
}

void TQdx3DAnalysis::FileChoiceClick(QObject* Sender)
{
    Qdx3DChoiceAdapter window(*this);
    Choose3DFile(window, ChoiceSenderOf(*this, Sender));
}

void TQdx3DAnalysis::ShowImported3DFile(const std::string& fileName)
{
    Volume3DFileName[1] = fileName;
    FileChoiceClick(Import3DFile);
}

// Sorts the two menu items into three cases: overlay, second file in window 2, or no second file.
// The first two go on to the check for a loaded file and then to the file choice; the last hides
// window 2, resets the zoom and returns.
void TQdx3DAnalysis::SecondFileClick(QObject* Sender)
{
    // The check mark has turned already. overlaid3Dfile1 asks for the overlay (the processing
    // window shows it chosen); Second3DFile, or overlaid3Dfile1 unchecked, for window 2.
    if (Sender == overlaid3Dfile1 && overlaid3Dfile1->isChecked()) {
        Volume3DPreparation[2] = 3;
    } else if (Sender == overlaid3Dfile1 || Second3DFile->isChecked()) {
        // Only the overlay value is taken back. With 3 stored and window 2 asked for, the entry
        // becomes 0; any other preparation of the second file is kept. The two check marks are
        // then set so that they exclude each other.
        if (Volume3DPreparation[2] == 3) Volume3DPreparation[2] = 0;
        Second3DFile->setChecked(true);
        overlaid3Dfile1->setChecked(false);
    } else {
        HideSecondView();
        ResetViewZoom(*this, Sender);
        return;
    }
    // The second volume needs a primary volume from a single file and a file name of its own. Both
    // check marks are cleared before the message appears, so the menu does not claim a second file
    // that was not shown.
    if (!Volume3DFromSingleFile || Volume3DFileName[2].empty()) {
        Second3DFile->setChecked(false);
        overlaid3Dfile1->setChecked(false);
        ShowErrorAbort(Volume3DFromSingleFile ? "no second 3D-file loaded" : "no primary 3D-file loaded");
        return;
    }
    Qdx3DChoiceAdapter window(*this);
    ApplySecond3DFileChoice(window, ChoiceSenderOf(*this, Sender));
}

void TQdx3DAnalysis::CaptureClick(QObject* Sender) { Capture3DViewFrame(*this, Sender); }
void TQdx3DAnalysis::MovieClick(QObject* Sender) { ToggleMovieWindow(*this, Sender); }
void TQdx3DAnalysis::MagnifierClick(QObject* Sender) { ToggleWindowMagnifier(*this, Sender); }
void TQdx3DAnalysis::RedrawClick(QObject* Sender)
{
    if (Sender == SpeedButton16) SpeedButton16->SetDown(false);
    // The window draws the volumes it loaded, and says when another run has replaced a file since.
    VolumesStillLoadedPairs(*this);
    Redraw3DViews(*this, Sender);
}
void TQdx3DAnalysis::ResetZoomClick(QObject* Sender)
{
    SpeedButton17->SetDown(false);
    ResetViewZoom(*this, Sender);
}

void TQdx3DAnalysis::PlaceLeftColumn()
{
    // The column starts below the tool panel and, when it is shown, the pick panel. With heights
    // of 90 and 30 the top is 120, and a client area 800 high leaves 680. FormResize sets both
    // panels first, since their new geometry is read here. The limit of 0 keeps a very low window
    // from giving a negative height.
    const int top = Panel1->y() + Panel1->height() + (PickPanel->isHidden() ? 0 : PickPanel->height());
    const int height = std::max(ClientArea->height() - top, 0);
    ScrollGroupBox->setGeometry(0, top, ScrollGroupBox->width(), height);
    Cube3DOptions->setGeometry(0, top, Cube3DOptions->width(), height);
    CoreAdaptations->move(ScrollGroupBox->width(), top);
}

void TQdx3DAnalysis::FormResize()
{
    // A narrow window cuts the tool panel off at the right rather than squeezing its buttons.
    Panel1->setGeometry(0, 0, std::max(ClientArea->width(), Panel1->minimumSizeHint().width()),
                        Panel1->sizeHint().height());
    PickPanel->setGeometry(0, Panel1->height(), ClientArea->width(), PickPanel->sizeHint().height());
    PlaceLeftColumn();
    // Both sizes leave a margin of 20. A client area of 1280 x 780 with a tool panel 100 high and
    // no pick panel gives 1260 x 660. They are stored before the layout or set-up below, which
    // fits the views to them.
    View3DClientWidth = ClientArea->width() - 20;
    View3DClientHeight = ClientArea->height() - (Panel1->y() + Panel1->height()) - 20 -
                         (PickPanel->isHidden() ? 0 : PickPanel->height());
    if (!ShowsOwnData) {
        Layout3DWindow(*this);
        return;
    }
    ::Setup3DView(*this, this, false, true, false, 1);
    Redraw3DViews(*this, this);
}

void TQdx3DAnalysis::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TQdx3DAnalysis::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormResize();
}

// --- What a load does to the window -----------------------------------------------------

void TQdx3DAnalysis::ScrollMemoClear() { ScrollMemo->ClearLines(); }
void TQdx3DAnalysis::ScrollMemoAdd(const std::string& line) { ScrollMemo->AddLine(line); }
void TQdx3DAnalysis::ScrollMemoDelete(int index) { ScrollMemo->DeleteLine(index); }
bool TQdx3DAnalysis::SlicesViewMode() const { return View3DSlices; }
bool TQdx3DAnalysis::DistortionFreeChecked() const { return DistortionFree->isChecked(); }
void TQdx3DAnalysis::SetDistortionFree(bool checked) { DistortionFree->setChecked(checked); }

void TQdx3DAnalysis::SetModeButtonCaptions(const std::string& first, const std::string& second, const std::string& third)
{
    SpeedButton1->setText(AnsiToQString(first));
    SpeedButton2->setText(AnsiToQString(second));
    SpeedButton3->setText(AnsiToQString(third));
}

void TQdx3DAnalysis::SetImage5Visible(bool visible) { Image5->setVisible(visible); }
void TQdx3DAnalysis::SetImage6Visible(bool visible) { Image6->setVisible(visible); }
void TQdx3DAnalysis::Set3DAxisTitles() { ::Set3DAxisTitles(); }
bool TQdx3DAnalysis::Second3DFileChecked() const { return Second3DFile->isChecked(); }

void TQdx3DAnalysis::HideSecondView()
{
    Second3DFile->setChecked(false);
    ScrollBox2->setVisible(false);
    Image2->setVisible(false);
    // The layout comes last, after the check mark and the visibility of window 2 have changed, so
    // that it starts from the new state. ShowSecondView keeps the same order.
    Layout3DWindow(*this);
}

void TQdx3DAnalysis::ShowSecondView()
{
    Second3DFile->setChecked(true);
    Image2->setVisible(true);
    ScrollBox2->setVisible(true);
    Layout3DWindow(*this);
}

void TQdx3DAnalysis::SetPartButtons(const std::string& nextCaption, const std::string& predCaption)
{
    SpeedButton22->setEnabled(true);
    SpeedButton23->setEnabled(true);
    SpeedButton22->setText(AnsiToQString(nextCaption));
    SpeedButton23->setText(AnsiToQString(predCaption));
}

void TQdx3DAnalysis::ResetViewControls()
{
    const SettingUp quiet(FSettingUp); // the option controls set here do not redraw
    View3DWindowRects[26].Left = View3DWindowRects[26].Top = 0;
    View3DWindowsContinue = false;
    const int counts[3] = {Volume3DXCount, Volume3DYCount, Volume3DSampleCount};
    QSpinBox* lows[3] = {Cube3DXMin, Cube3DYMin, Cube3DZmin};
    QSpinBox* highs[3] = {Cube3DXmax, Cube3DYmax, Cube3DZmax};
    QSpinBox* points[3][3] = {{IndCutX1, IndCutX2, IndCutX3}, {IndCutY1, IndCutY2, IndCutY3}, {IndCutZ1, IndCutZ2, IndCutZ3}};
    for (int a = 0; a < 3; ++a) {
        // An empty volume has a count of 0, which would make a range of 1 to 0. The floor of 1
        // gives the range 1 to 1, and the value set from the count is then clamped to 1.
        const int n = std::max(counts[a], 1);
        // The ranges have to come before the values, because a spin box clamps a value to the
        // range it has. After a volume of 100 cuts, setting 400 first would leave 100 in the upper
        // limit.
        lows[a]->setRange(1, n);
        highs[a]->setRange(1, n);
        lows[a]->setValue(1);
        highs[a]->setValue(counts[a]);
        for (QSpinBox* point : points[a]) point->setRange(1, n);
    }
    CubeCornerIndex = 0;
    SetNormalize3DCutRanges(); // the normalization range can name every cell of the volume
    for (QSpinBox* scale : {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit}) scale->setValue(1);
}

void TQdx3DAnalysis::Setup3DView(int volumeNo)
{
    // The flag is set before the set-up, and stays set for the life of the window: from here on a
    // resize or show draws the views as well as laying them out.
    ShowsOwnData = true;
    ::Setup3DView(*this, this, true, true, true, volumeNo);
}
bool TQdx3DAnalysis::CubeMode() const { return View3DCubeMode; }
void TQdx3DAnalysis::Plot3DView()
{
    // A windows grid is drawn window by window, as the redraw does; one view is drawn at once.
    if (View3DWindowsMode && !View3DScrollMode && !View3DCubeMode && !SpeedButton25->Down())
        Redraw3DViews(*this, this);
    else
        ::Plot3DView(*this, 0, true, Image1, Image1Work, Volume3D, 1);
}

void TQdx3DAnalysis::Normalize3DCutEditChange(QObject* Sender)
{
    // Without this test, ShowNormalize3DCuts would damage the entry it shows: the first edit it
    // fills would write all six fields back, including those that still hold the former entry.
    if (FSettingUp) return;
    // The number is clamped to 0 to 10 here and in ShowNormalize3DCuts in the same way, so a
    // number of 14 shows and edits entry 10 in both. The reference makes the assignments below
    // change the table itself.
    Normalize3DCutEntry& e = Normalize3DCutTable[static_cast<std::size_t>(std::clamp(Normalize3DCutNumber, 0, 10))];
    e.XFrom = Normalize3DXCutStartEdit->value(), e.XTo = Normalize3DXCutEndEdit->value();
    e.YFrom = Normalize3DYCutStartEdit->value(), e.YTo = Normalize3DYCutEndEdit->value();
    e.ZFrom = Normalize3DZCutStartEdit->value(), e.ZTo = Normalize3DZCutEndEdit->value();
    // A group with no item chosen reports -1, which is stored as mode 0.
    Normalize3DCutMode = std::max(Normalize3DCutNormalizeMode->ItemIndex(), 0);
    // The factor is read only when its own field reports the end of editing. A change of a range
    // or of the mode leaves the stored factor alone, even if the field holds an unfinished text.
    if (Sender == Normalize3DCutNormalizeFactorEdit) {
        double factor = 0;
        if (TryTextToFloat(QStringToAnsi(Normalize3DCutNormalizeFactorEdit->text()), DecimalSeparator, factor))
            e.Factor = static_cast<float>(factor);
        else
            Normalize3DCutNormalizeFactorEdit->setText(AnsiToQString(GeneralNumberForm(e.Factor, 7)));
    }
}

// Has no guard of its own, so callers hold a SettingUp scope. A smaller range can change a value
// by itself: an edit at 80 drops to 50 for a count of 50 and emits valueChanged, which would
// otherwise write into the table.
void TQdx3DAnalysis::SetNormalize3DCutRanges()
{
    const int counts[3] = {Volume3DXCount, Volume3DYCount, Volume3DSampleCount};
    QSpinBox* edits[3][2] = {{Normalize3DXCutStartEdit, Normalize3DXCutEndEdit},
                             {Normalize3DYCutStartEdit, Normalize3DYCutEndEdit},
                             {Normalize3DZCutStartEdit, Normalize3DZCutEndEdit}};
    for (int a = 0; a < 3; ++a)
        for (QSpinBox* edit : edits[a]) edit->setRange(0, std::max(counts[a], 0));
}

void TQdx3DAnalysis::ShowNormalize3DCuts()
{
    const SettingUp quiet(FSettingUp); // the edits filled here do not write back
    // The ranges are set before the values, so that the entry is not clamped to the limits of a
    // former volume. An end of 120 in a volume of 100 cells is shown as 100, while the table keeps
    // 120 until an edit is changed.
    SetNormalize3DCutRanges();
    QSpinBox* edits[3][2] = {{Normalize3DXCutStartEdit, Normalize3DXCutEndEdit},
                             {Normalize3DYCutStartEdit, Normalize3DYCutEndEdit},
                             {Normalize3DZCutStartEdit, Normalize3DZCutEndEdit}};
    Normalize3DCutNormalizeMode->SetItemIndex(Normalize3DCutMode);
    const std::size_t shown = static_cast<std::size_t>(std::clamp(Normalize3DCutNumber, 0, 10));
    const Normalize3DCutEntry& e = Normalize3DCutTable[shown];
    // The six limits are copied out in the same axis and start/end order as the edits above; the
    // two tables must stay parallel, since the loop pairs them by index.
    const int values[3][2] = {{e.XFrom, e.XTo}, {e.YFrom, e.YTo}, {e.ZFrom, e.ZTo}};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 2; ++k) edits[a][k]->setValue(values[a][k]);
    Normalize3DCutNormalizeFactorEdit->setText(AnsiToQString(GeneralNumberForm(e.Factor, 7)));
}
