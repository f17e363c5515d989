// The controls of the analysis window: menus, the tool bar, the option panels and the four
// panels, each under its name and in its design state.

#include "views3d/ui/DataAnalysis.h"

#include "display/ui/DialogControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/FormMenus.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Height in pixels that BuildToolBar fixes for Panel1. The list ShowDepthAmplitude derives its own
// height from it (34 - 4 = 30), so a change here moves both together.
constexpr int Panel1Height = 34;
// Height of an option panel with one row of controls. BuildOptionPanels adds to it for the panels
// that need more room, so raising it makes the taller panels grow by the same amount.
constexpr int OptionPanelHeight = 30;
// Applied across the bar: the height of a horizontal bar, the width of a vertical one. The length
// along the profile or time axis stays free for the layout to set.
constexpr int ScrollBarThickness = 16;

// Speed-button groups: buttons of one group under one parent release each other.
enum SpeedGroup {
    NoGroup = 0,
    ModeGroup = 1,
    CopyGroup = 2,
    // Given to buttons under three parents: SpeedVelAdaptation on the tool frame, the three
    // zoom-value buttons on their frame, and "change" and "delete" on HyperbelPanel. The parents
    // keep these sets apart; moved onto one parent, pressing "save" among the zoom buttons would
    // release the velocity adaptation.
    VelocityGroup = 3,
    // Shared by SpeedPick on the frame ToolButtons and by SpeedButton6 and SpeedButton10 on
    // PlotButtons. The different frames are what lets picking stay on while a replot or reset is
    // clicked.
    PlotGroup = 4,
    LayerShowGroup = 5,
    CmpGroup = 6,
    CmpMapGroup = 8,
    ThreeCompGroup = 7,
    PhaseGroup = 10,
    GpsGroup = 25,
    LayerViewGroup = 60,
    SplitGroup = 65,
};

// The parent owns the panel and deletes it with itself, so the member pointers to panels are not
// deleted by hand. The name goes through Latin-1, like the other names and captions in these
// helpers, so a literal with characters outside Latin-1 would come out wrong.
QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

TImage* NewImage(QWidget* parent, const char* name)
{
    auto* image = new TImage(parent);
    image->setObjectName(QString::fromLatin1(name));
    return image;
}

// The range 0 to 10 is a start value from before a profile is shown. Fixing just the thickness
// leaves the layout free to stretch the bar along its panel. The bar is returned without its
// scroll signal connected.
QScrollBar* NewScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 10);
    if (orientation == Qt::Horizontal)
        bar->setFixedHeight(ScrollBarThickness);
    else
        bar->setFixedWidth(ScrollBarThickness);
    return bar;
}

// Radio buttons under one parent exclude each other by Qt's default, so the parent passed here
// decides which choices belong together. One button of each such set is created checked, otherwise
// the set would start without a choice.
QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption, bool checked = false)
{
    auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setChecked(checked);
    return button;
}

// The first entry is selected before the caller can connect a slot, so this selection runs no
// handler. A caller whose other controls depend on the choice has to bring them in line itself, as
// BuildOptionPanels does with AdjustPicksModeChange.
QComboBox* NewCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

// A row of controls as the layout of a panel.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets, QWidget* panel = nullptr)
{
    // With a panel the new layout installs itself on it, and since a widget holds one layout, a
    // panel gets one Row or Rows call. Without a panel the layout has no owner yet, and the caller
    // must add it to another layout, as Rows does.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    for (QWidget* w : widgets) row->addWidget(w);
    // The stretch at the end takes up the spare width, so the controls stay together at the left
    // instead of spreading over a wide window.
    row->addStretch(1);
    return row;
}

// The list holds the pointer values of the moment of the call, so each control must have been
// created before its row is built. The order in the list is the order from left to right.
void Row(QFrame* panel, std::initializer_list<QWidget*> widgets) { RowOf(widgets, panel); }

// Rows of controls on one panel.
void Rows(QFrame* panel, std::initializer_list<std::initializer_list<QWidget*>> rowsOfControls)
{
    // Margins and spacing are zero because each row from RowOf already brings 1 pixel above and
    // below. Extra spacing here would have to be added to the fixed height of the panel as well.
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // addLayout takes over the ownerless row and gives its controls to the panel, so the rows are
    // deleted with the panel's layout.
    for (const auto& row : rowsOfControls) rows->addLayout(RowOf(row));
}

} // namespace

// Fills in this window as the form for AddFormMenuItem, so the calls in BuildMenus state just what
// differs between items. The handler may be null for an item that is connected separately, as
// exit1 is.
QAction* TDataAnalysis::AddItem(QMenu* menu, const char* name, const char* caption,
                               void (TDataAnalysis::*handler)(QObject*), bool checkable)
{
    return AddFormMenuItem(this, menu, name, caption, handler, checkable);
}

// The counterpart of AddItem for speed buttons. Parent and group work together: buttons exclude
// each other when both are equal, so a new button needs a look at the numbers already used under
// its parent.
TSpeedButton* TDataAnalysis::AddSpeedButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                                           int group, void (TDataAnalysis::*handler)(QObject*))
{
    return AddFormSpeedButton(this, parent, name, caption, hint, group, handler);
}

// Creates the menus from left to right and keeps each item in its member, since other code reads
// and sets the check marks through these pointers. Many items share a handler with another item or
// a tool bar button; such a handler gets nothing but Sender to tell who called it.
void TDataAnalysis::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Without a parent the menu goes onto the menu bar, with one it becomes a submenu of it, so
    // file1 has to exist before Open1, SecondLine1 and Open14 are made.
    auto menu = [bar](const char* name, const char* caption, QMenu* parent = nullptr) {
        return AddNamedMenu(bar, name, caption, parent);
    };
    const auto open = &TDataAnalysis::OpenClick;

    file1 = menu("file1", "&File");
    Open1 = menu("Open1", "&Open", file1);
    rohdata1 = AddItem(Open1, "rohdata1", "rohdata", open);
    procdata1 = AddItem(Open1, "procdata1", "procdata", open);
    procdatafilter1 = AddItem(Open1, "procdatafilter1", "procdata - filter", open);
    SecondLine1 = menu("SecondLine1", "Open &Second Line", file1);
    rohdata2 = AddItem(SecondLine1, "rohdata2", "rohdata", open);
    procdata2 = AddItem(SecondLine1, "procdata2", "procdata", open);
    procdatafilter2 = AddItem(SecondLine1, "procdatafilter2", "procdata - filter", open);
    SecondToPrimary1 = AddItem(SecondLine1, "SecondToPrimary1", "second line to primary", &TDataAnalysis::SecondToPrimary1Click);
    Open14 = menu("Open14", "Open 1.-4. Line", file1);
    rohdata14 = AddItem(Open14, "rohdata14", "rohdata", open);
    procdata14 = AddItem(Open14, "procdata14", "procdata", open);
    procdatafilter14 = AddItem(Open14, "procdatafilter14", "procdata - filter", open);
    file1->addSeparator();
    CopyToClipBoard1 = AddItem(file1, "CopyToClipBoard1", "copy to clipboard", &TDataAnalysis::CaptureClick);
    CopyToFile1 = AddItem(file1, "CopyToFile1", "copy to file", &TDataAnalysis::CaptureClick);
    creatempegfile1 = AddItem(file1, "creatempegfile1", "create mpeg file", &TDataAnalysis::creatempegfile1Click, true);
    exit1 = AddItem(file1, "exit1", "E&xit", nullptr);
    // close() takes no Sender, so the item is connected directly instead of through AddItem. It
    // sends a close event, which means the menu passes through the window's closeEvent just as the
    // window frame's close button does, and closing can still be refused there.
    connect(exit1, &QAction::triggered, this, &QWidget::close);
    file1->addSeparator();

    Plot1 = menu("Plot1", "&Plot");
    // Plot2 and Reset1 run the same handlers as the tool bar's SpeedButton6 and SpeedButton10, and
    // the two zoom-value items those of SpeedButton16 and SpeedButton17. A change to one of these
    // handlers therefore reaches menu and tool bar alike.
    Plot2 = AddItem(Plot1, "Plot2", "&Plot", &TDataAnalysis::SpeedButton6Click);
    Reset1 = AddItem(Plot1, "Reset1", "&Reset", &TDataAnalysis::Reset1Click);
    savezoomvalues1 = AddItem(Plot1, "savezoomvalues1", "save zoom values", &TDataAnalysis::savezoomvalues1Click);
    getzoomvalues1 = AddItem(Plot1, "getzoomvalues1", "get zoom values", &TDataAnalysis::getzoomvalues1Click);

    View1 = menu("View1", "&View");
    ShowColorBars = AddItem(View1, "ShowColorBars", "&Colorbars", &TDataAnalysis::ShowColorBarsClick, true);
    ImageInfo1 = AddItem(View1, "ImageInfo1", "&FileInfo", &TDataAnalysis::ImageInfo1Click, true);
    // Checked from the start to agree with the info labels, which BuildPanels leaves visible for
    // panels 1 and 2.
    ImageInfo1->setChecked(true);
    Coredata1 = AddItem(View1, "Coredata1", "&Core data/1D models", &TDataAnalysis::Coredata1Click, true);
    profileline1 = AddItem(View1, "profileline1", "profile line", &TDataAnalysis::profileline1Click, true);
    linepositions1 = AddItem(View1, "linepositions1", "line(s) position", &TDataAnalysis::linepositions1Click, true);
    add2columdata1 = AddItem(View1, "add2columdata1", "add. 2-column data", &TDataAnalysis::add2columdata1Click, true);
    // The axis switch and its four options go to one handler, so changing an option while the axis
    // is shown can take the same way as switching the axis on.
    const auto axis = &TDataAnalysis::traceheaderaxis1Click;
    traceheaderaxis1 = AddItem(View1, "traceheaderaxis1", "TraceHeader axis", axis, true);
    traceheaderaxiscoordinates = AddItem(View1, "traceheaderaxiscoordinates", "coordinates", axis, true);
    traceheaderaxistimecollect = AddItem(View1, "traceheaderaxistimecollect", "time collect", axis, true);
    // An action group is exclusive by default, so choosing "coordinates" clears "time collect" and
    // the other way round. The items for the bottom and for the minimum distance are left out of
    // the group because they combine freely with either kind.
    auto* axisKind = new QActionGroup(this);
    axisKind->addAction(traceheaderaxiscoordinates);
    axisKind->addAction(traceheaderaxistimecollect);
    // The group does not select an entry by itself; without this line the axis would start with
    // neither kind chosen.
    traceheaderaxiscoordinates->setChecked(true);
    traceheaderaxisatthebottom = AddItem(View1, "traceheaderaxisatthebottom", "at the bottom", axis, true);
    traceheaderaxisatmindistance = AddItem(View1, "traceheaderaxisatmindistance", "at min. distance", axis, true);
    Borehole1 = AddItem(View1, "Borehole1", "borehole", &TDataAnalysis::Borehole1Click, true);
    TraceHeaderTabella1 = AddItem(View1, "TraceHeaderTabella1", "traceheader table", &TDataAnalysis::TraceHeaderTabella1Click, true);

    Processing1 = menu("Processing1", "P&rocessing");
    EditTraces = AddItem(Processing1, "EditTraces", "edit traces", &TDataAnalysis::EditTracesClick, true);

    Tools1 = menu("Tools1", "&Tools");
    // Both tools share their handlers with the tool bar buttons Speed3Comp and SpeedGPSCom. This
    // item is not checkable while the GPS one is, so a handler called from here finds no on/off
    // state in Sender.
    N3componentanalysis1 = AddItem(Tools1, "N3componentanalysis1", "3-component analysis", &TDataAnalysis::Speed3CompClick);
    GpsComSynchronization = AddItem(Tools1, "GpsComSynchronization", "GPS synchronization",
                                    &TDataAnalysis::SpeedGPSComClick, true);
}

// Builds five frames of buttons and controls and sets them side by side on Panel1. ClientArea must
// exist before the call, because Panel1 becomes its child. The start states set here have to agree
// with those of the panels and plot settings.
void TDataAnalysis::BuildToolBar()
{
    Panel1 = NewPanel(ClientArea, "Panel1");
    Panel1->setFixedHeight(Panel1Height);
    // Each group of buttons on its own frame, so that equal group numbers of different
    // purposes do not release each other.
    auto frame = [this](const char* name) {
        auto* f = new QFrame(Panel1);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    QFrame* tools = frame("ToolButtons");
    SpeedVelAdaptation = AddSpeedButton(tools, "SpeedVelAdaptation", "vel.",
                                        "enable interactive velocity adaption based on diffractions or reflections",
                                        VelocityGroup, &TDataAnalysis::SpeedVelAdaptationClick);
    SpeedPick = AddSpeedButton(tools, "SpeedPick", "pick", "pick", PlotGroup, &TDataAnalysis::SpeedPickClick);
    SpeedCMPProcessing = AddSpeedButton(tools, "SpeedCMPProcessing", "CMP", "CMP", CmpGroup,
                                        &TDataAnalysis::SpeedCMPProcessingClick);
    SpeedLayerShow = AddSpeedButton(tools, "SpeedLayerShow", "layer", "enable layer show ", LayerShowGroup,
                                    &TDataAnalysis::SpeedLayerShowClick);
    Speed3Comp = AddSpeedButton(tools, "Speed3Comp", "3-comp", "3-comp", ThreeCompGroup, &TDataAnalysis::Speed3CompClick);
    SpeedGPSCom = AddSpeedButton(tools, "SpeedGPSCom", "GPS", "GPS", GpsGroup, &TDataAnalysis::SpeedGPSComClick);
    Row(tools, {SpeedVelAdaptation, SpeedPick, SpeedCMPProcessing, SpeedLayerShow, Speed3Comp, SpeedGPSCom});

    QFrame* plot = frame("PlotButtons");
    SpeedButton5 = AddSpeedButton(plot, "SpeedButton5", "copy", "copy file  to clipboard", CopyGroup, &TDataAnalysis::CaptureClick);
    SpeedButton6 = AddSpeedButton(plot, "SpeedButton6", "plot", "replot actual line with actual zoom parameters",
                                  PlotGroup, &TDataAnalysis::SpeedButton6Click);
    SpeedButton10 = AddSpeedButton(plot, "SpeedButton10", "reset",
                                   "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  ",
                                   PlotGroup, &TDataAnalysis::Reset1Click);
    SpeedButton8 = AddSpeedButton(plot, "SpeedButton8", "", "import", NoGroup, nullptr);
    DisableUnofferedControl(SpeedButton8);
    SpeedButton21 = AddSpeedButton(plot, "SpeedButton21", "W", "switch between pointmode and wigglemode", ModeGroup,
                                   &TDataAnalysis::SpeedButton21Click);
    // Both buttons call ZoomClick, which has to tell zooming in from zooming out by Sender. They
    // carry no group because they act once on a click and hold no mode.
    ZoomIn = AddSpeedButton(plot, "ZoomIn", "+", "zoom in", NoGroup, &TDataAnalysis::ZoomClick);
    ZoomOut = AddSpeedButton(plot, "ZoomOut", "-", "zoom out", NoGroup, &TDataAnalysis::ZoomClick);
    Row(plot, {SpeedButton5, SpeedButton6, SpeedButton10, SpeedButton8, SpeedButton21, ZoomIn, ZoomOut});

    QFrame* zoom = frame("ZoomButtons");
    SpeedButton16 = AddSpeedButton(zoom, "SpeedButton16", "save", "save actual zoom settings", VelocityGroup,
                                   &TDataAnalysis::savezoomvalues1Click);
    SpeedButton17 = AddSpeedButton(zoom, "SpeedButton17", "get", "get actual zoom settings", VelocityGroup,
                                   &TDataAnalysis::getzoomvalues1Click);
    // "keep" calls the same handler as "get", so getzoomvalues1Click must look at Sender to tell a
    // single fetch from the lasting setting. The three buttons share a group on this frame and
    // release each other.
    SpeedButton20 = AddSpeedButton(zoom, "SpeedButton20", "keep",
                                   "keeps automatically actual zoom settings when performing a filter action or "
                                   "loading a new profile using next or prev.",
                                   VelocityGroup, &TDataAnalysis::getzoomvalues1Click);
    Row(zoom, {SpeedButton16, SpeedButton17, SpeedButton20});

    QFrame* splits = frame("SplitButtons");
    const auto split = &TDataAnalysis::SplitButtonClick;
    NoSplit = AddSpeedButton(splits, "NoSplit", "no", "no display split", SplitGroup, split);
    OverlaySplit = AddSpeedButton(splits, "OverlaySplit", "ov.", "overlay", SplitGroup, split);
    VerticalSplit = AddSpeedButton(splits, "VerticalSplit", "ver.", "vertical display split", SplitGroup, split);
    HorizontalSplit = AddSpeedButton(splits, "HorizontalSplit", "hor.", "horizontal display split", SplitGroup, split);
    FourSplit1 = AddSpeedButton(splits, "FourSplit1", "4/1", "four panels, overlay order", SplitGroup, split);
    FourSplit2 = AddSpeedButton(splits, "FourSplit2", "4/2", "four panels", SplitGroup, split);
    // Done once the six buttons exist, so the group starts with one of them down and the window
    // starts undivided. SplitButtonClick then derives the split flags from the button pressed.
    NoSplit->SetDown(true);
    Row(splits, {NoSplit, OverlaySplit, VerticalSplit, HorizontalSplit, FourSplit1, FourSplit2});

    QFrame* more = frame("PaletteControls");
    PlotscaleEdit = NewLineEdit(more, "PlotscaleEdit", "1");
    PlotscaleEdit->setToolTip(QStringLiteral("plot or wiggle scale"));
    PlotscaleEdit->setFixedWidth(70);
    // Created without entries: the palette names, like the scale text beside them, follow the plot
    // settings through UpdateAnalysisToolbar.
    PredefinedPalettes = new QComboBox(more);
    PredefinedPalettes->setObjectName(QStringLiteral("PredefinedPalettes"));
    PredefinedPalettes->setToolTip(QStringLiteral("palette names"));
    ShowDepthAmplitude = new QListWidget(more);
    ShowDepthAmplitude->setObjectName(QStringLiteral("ShowDepthAmplitude"));
    ShowDepthAmplitude->addItems({QStringLiteral("A:"), QStringLiteral("d:"), QStringLiteral("code")});
    // A list widget asks by default for far more room than a tool bar has, so its size is fixed.
    // With Panel1Height at 34 it becomes 30 pixels high, which leaves 2 pixels above and below.
    ShowDepthAmplitude->setFixedSize(80, Panel1Height - 4);
    Load1To4LayerShows = AddSpeedButton(more, "Load1To4LayerShows", "1.-4.", "view 1.-4.", LayerViewGroup, &TDataAnalysis::Load1To4LayerShowsClick);
    Row(more, {PlotscaleEdit, PredefinedPalettes, ShowDepthAmplitude, Load1To4LayerShows});

    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QFrame* f : {tools, plot, zoom, splits, more}) row->addWidget(f);
    row->addStretch(1);
}

// Builds the option panels under ClientArea and leaves them hidden; the tools show their own panel
// when they are switched on. Start values are set before signals are connected, so building the
// window runs no handler by accident. Where a handler's effect is wanted at the start, it is
// called directly.
void TDataAnalysis::BuildOptionPanels()
{
    HyperbelPanel = NewPanel(ClientArea, "HyperbelPanel");
    HyperbolaKind = NewCombo(HyperbelPanel, "HyperbolaKind",
                             {"0 diffraction", "1 reflection", "2 straight event", "3 line", "4 diffraction (2)",
                              "5 layer line"});
    // Position and leading number agree in this list: entry 3 is "3 line", entry 5 is "5 layer
    // line". A new kind belongs at the end, since one put in between would shift the positions
    // behind it.
    HyperbolaKind->setToolTip(QStringLiteral("kind of a hyperbola added or changed with the mouse"));
    // The fields hold plain text and get no validator here, so the user can leave something that
    // is no number in them. Code that uses a value has to convert and check it first, as
    // PanelNumber does with a message naming the field.
    HyperbolaVelocity = NewLineEdit(HyperbelPanel, "HyperbolaVelocity", "0.1");
    HyperbolaRadius = NewLineEdit(HyperbelPanel, "HyperbolaRadius", "0");
    HyperbolaAngle = NewLineEdit(HyperbelPanel, "HyperbolaAngle", "90");
    HyperbolaPoints = NewLineEdit(HyperbelPanel, "HyperbolaPoints", "50");
    HyperbolaRadius->setToolTip(QStringLiteral("object radius; for the line kinds 3 and 5 the x of the second point"));
    HyperbolaAngle->setToolTip(
        QStringLiteral("angle between profile and object (90 = perpendicular); for the line kinds 3 and 5 the t of "
                       "the second point"));
    HyperbolaPoints->setToolTip(QStringLiteral("curve points on each side of the apex"));
    for (QLineEdit* edit : {HyperbolaVelocity, HyperbolaRadius, HyperbolaAngle, HyperbolaPoints}) edit->setFixedWidth(60);
    const char* const gestures = "left click on panel 1 or 2: both mode buttons up - adds a hyperbola of the values "
                                 "above at the clicked place; \"change\" down - gives the nearest hyperbola the "
                                 "clicked place and the values above; \"delete\" down - deletes the nearest hyperbola";
    // The two mode buttons share a group under HyperbelPanel, so at most one is down. Both up is a
    // mode of its own, the one that adds a hyperbola, so the pair must not be turned into a choice
    // where one button is always down.
    HyperbolaChange = AddSpeedButton(HyperbelPanel, "HyperbolaChange", "change", gestures, VelocityGroup,
                                     &TDataAnalysis::HyperbolaModeClick);
    HyperbolaDelete = AddSpeedButton(HyperbelPanel, "HyperbolaDelete", "delete", gestures, VelocityGroup,
                                     &TDataAnalysis::HyperbolaModeClick);
    HyperbelPanel->setToolTip(QString::fromLatin1(gestures));
    HyperbolaSave = NewButton(HyperbelPanel, "HyperbolaSave", "save");
    HyperbolaLoad = NewButton(HyperbelPanel, "HyperbolaLoad", "load");
    HyperbolaSave->setToolTip(QStringLiteral("save the hyperbolas as a hyperbola file (the step file of the velocity "
                                             "steps with velocity source 1)"));
    HyperbolaLoad->setToolTip(QStringLiteral("load the hyperbolas of a hyperbola file in place of the list"));
    // The lambda drops the result of SaveHyperbolas, which matters to callers that go on only
    // after a successful save. Passing the window as context ends the connection when the window
    // is destroyed.
    connect(HyperbolaSave, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveHyperbolas(); }));
    connect(HyperbolaLoad, &QPushButton::clicked, this, OnOwnProfile(this, [this] { HyperbolaLoadClick(HyperbolaLoad); }));
    Row(HyperbelPanel, {NewLabel(HyperbelPanel, "HyperbelLabel", "velocity adaption"), HyperbolaKind,
                        NewLabel(HyperbelPanel, "HyperbolaVelocityLabel", "v:"), HyperbolaVelocity,
                        NewLabel(HyperbelPanel, "HyperbolaRadiusLabel", "radius:"), HyperbolaRadius,
                        NewLabel(HyperbelPanel, "HyperbolaAngleLabel", "angle:"), HyperbolaAngle,
                        NewLabel(HyperbelPanel, "HyperbolaPointsLabel", "points:"), HyperbolaPoints, HyperbolaChange,
                        HyperbolaDelete, HyperbolaSave, HyperbolaLoad});
    CMPProcessingPanel = NewPanel(ClientArea, "CMPProcessingPanel");
    ShowCMPGeometry = NewRadioGroup(CMPProcessingPanel, "ShowCMPGeometry", "geometry", {"geometry", "index file", "no"}, 3);
    CMPSortingGroup = NewRadioGroup(CMPProcessingPanel, "CMPSortingGroup", "sorting", {"CMP", "shot", "receiver", "offset"}, 4);
    ShowSecondAxis = NewRadioGroup(CMPProcessingPanel, "ShowSecondAxis", "2.axis", {"CMP", "shot", "rec.", "offset", "f-rec."}, 5);
    // Index 2 is "no", so switching the CMP tool on does not cover the panels with a table at
    // once. The three indexes are set before the connections below, so they cause no replot while
    // the window is still being built.
    ShowCMPGeometry->SetItemIndex(2);
    CMPSortingGroup->SetItemIndex(0);
    ShowSecondAxis->SetItemIndex(0);
    ShowShotReceiverGeometry = AddSpeedButton(CMPProcessingPanel, "ShowShotReceiverGeometry", "shot/rec. map",
                                              "show shot/receiver geometry", CmpMapGroup,
                                              &TDataAnalysis::ShowShotReceiverGeometryClick);
    CMPNumbersInfo = NewLabel(CMPProcessingPanel, "CMPNumbersInfo", "");
    // The text runs from nothing to a full explanation of why the tables stay empty, while the
    // panel has a fixed height. Wrapping keeps a long message from demanding one very wide line.
    CMPNumbersInfo->setWordWrap(true);
    CMPNumbersInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Row(CMPProcessingPanel, {ShowCMPGeometry, CMPSortingGroup, ShowSecondAxis, ShowShotReceiverGeometry, CMPNumbersInfo});
    connect(ShowCMPGeometry, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { ShowCMPGeometryClick(ShowCMPGeometry); }));
    connect(CMPSortingGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { CMPSortingGroupClick(CMPSortingGroup); }));
    // The second axis goes to the same handler as the sorting, because both change the sort-key
    // band and need a replot. Each passes its own group as Sender.
    connect(ShowSecondAxis, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { CMPSortingGroupClick(ShowSecondAxis); }));

    PickPanel = NewPanel(ClientArea, "PickPanel");
    // The pick modes and the edit actions stand on two frames of their own because radio buttons
    // exclude each other per parent. Directly on PickPanel the seven would form one set, and
    // choosing "remove" would clear "manual".
    auto* modes = new QFrame(PickPanel);
    PhaseFollower = NewRadio(modes, "PhaseFollower", "phase follower");
    ContinuousPick = NewRadio(modes, "ContinuousPick", "continuous");
    ManualPick = NewRadio(modes, "ManualPick", "manual", true);
    DifferencePick = NewRadio(modes, "DifferencePick", "difference");
    Row(modes, {PhaseFollower, ContinuousPick, ManualPick, DifferencePick});
    auto* edits = new QFrame(PickPanel);
    ChangeButton = NewRadio(edits, "ChangeButton", "change");
    RemoveButton = NewRadio(edits, "RemoveButton", "remove");
    SetButton = NewRadio(edits, "SetButton", "set", true);
    Row(edits, {ChangeButton, RemoveButton, SetButton});
    PhaseFollowerActive = AddSpeedButton(PickPanel, "PhaseFollowerActive", "active",
                                         "phase follower active: follows the marked phase trace by trace - stop "
                                         "with escape",
                                         PhaseGroup, &TDataAnalysis::PhaseFollowerActiveClick);
    PhaseFollowerActive->setEnabled(false); // until a phase is marked
    PhaseFollowerMaximum = NewCheckBox(PickPanel, "PhaseFollowerMaximum", "max.", true);
    PhaseFollowerMinimum = NewCheckBox(PickPanel, "PhaseFollowerMinimum", "min.");
    PhaseFollowerZero = NewCheckBox(PickPanel, "PhaseFollowerZero", "zero");
    // One of the three is followed.
    auto* followed = new QButtonGroup(PickPanel);
    // Check boxes do not exclude each other by themselves, so the group does it. In an exclusive
    // group a click on the checked box does not clear it, so with "max." checked at the start one
    // of the three stays chosen.
    followed->setExclusive(true);
    for (QCheckBox* b : {PhaseFollowerMaximum, PhaseFollowerMinimum, PhaseFollowerZero}) {
        followed->addButton(b);
        // The three belong to the phase follower, while the window starts in manual mode.
        b->setEnabled(false);
    }
    // The two buttons are local variables, kept alive by PickPanel. The lambdas below therefore
    // capture the pointers by value; a capture by reference would refer to variables that are gone
    // when the button is clicked.
    auto* resetPicks = NewButton(PickPanel, "ResetPick", "reset");
    auto* savePicks = NewButton(PickPanel, "SavePicks", "save");
    connect(resetPicks, &QPushButton::clicked, this, OnOwnProfile(this, [this, resetPicks] { ResetPickClick(resetPicks); }));
    connect(savePicks, &QPushButton::clicked, this, OnOwnProfile(this, [this, savePicks] { ShowPickSaveDialog(*this, savePicks); }));
    // The signal is clicked rather than toggled: it comes once, from the button the user pressed,
    // whereas toggled would also come from the button that loses its mark. Setting a mode from
    // code with setChecked therefore runs no handler.
    for (QRadioButton* b : {PhaseFollower, ContinuousPick, ManualPick, DifferencePick})
        connect(b, &QRadioButton::clicked, this, OnOwnProfile(this, [this, b] { ManualPickClick(b); }));
    for (QRadioButton* b : {SetButton, RemoveButton, ChangeButton})
        connect(b, &QRadioButton::clicked, this, OnOwnProfile(this, [this, b] { SetButtonClick(b); }));
    // Group 11 differs from the PhaseGroup (10) of PhaseFollowerActive on the same parent, so
    // loading secondary picks and running the phase follower do not release each other.
    LoadSecPicks = AddSpeedButton(PickPanel, "LoadSecPicks", "sec.picks", "sec.picks", 11, &TDataAnalysis::LoadSecPicksClick);
    SecPicksPlotOnlyOnSecondaryLines = NewCheckBox(PickPanel, "SecPicksPlotOnlyOnSecondaryLines", "only sec. lines");
    PickAutoLoad = NewCheckBox(PickPanel, "PickAutoLoad", "autom.load");
    PickAutoLoadPostPosition = NewLineEdit(PickPanel, "PickAutoLoadPostPosition");
    PickAutoLoadPostPosition->setFixedWidth(60);
    // Captions are never squeezed: the controls stand in two rows that fit a window of 1000
    // pixels.
    for (QRadioButton* b : {PhaseFollower, ContinuousPick, ManualPick, DifferencePick, ChangeButton, RemoveButton, SetButton})
        b->setMinimumWidth(b->sizeHint().width());
    // "adjust picks": the mode, the values it reads, all picks or the current code's.
    AdjustPicksMode = NewCombo(PickPanel, "AdjustPicksMode",
                               {"10 picks at the marked traces", "-2 traces by coordinates", "-3 median smoothing",
                                "-4 strongest in time window", "0 extremum", "1 zero crossing",
                                "2 earliest extremum of neighbour traces", "3 strongest extremum of neighbour traces",
                                "4 elevation correction"});
    // Unlike HyperbolaKind, the position in this list is not the mode number: position 0 is mode
    // 10, position 1 is mode -2, position 4 is mode 0 and position 8 is mode 4. Code that reads
    // the choice needs the mode behind the position, and reordering the entries changes that
    // relation.
    AdjustPicksMode->setToolTip(QStringLiteral("how the picks are moved onto the data"));
    AdjustPicksShift = NewLineEdit(PickPanel, "AdjustPicksShift", "5");
    AdjustPicksShift->setToolTip(QStringLiteral("samples the extremum may lie from the pick (modes 0, 2, 3)"));
    AdjustPicksThreshold = NewLineEdit(PickPanel, "AdjustPicksThreshold", "1");
    AdjustPicksThreshold->setToolTip(
        QStringLiteral("a pick further than this time from the median of its neighbours takes the median (mode -3)"));
    AdjustPicksWidth = NewLineEdit(PickPanel, "AdjustPicksWidth", "1");
    AdjustPicksWidth->setToolTip(QStringLiteral("width of the median window along the profile (mode -3)"));
    AdjustPicksWindow = NewLineEdit(PickPanel, "AdjustPicksWindow", "2");
    AdjustPicksWindow->setToolTip(QStringLiteral("time window of the amplitude search (mode -4)"));
    for (QLineEdit* edit : {AdjustPicksShift, AdjustPicksThreshold, AdjustPicksWidth, AdjustPicksWindow})
        edit->setFixedWidth(50);
    AdjustPicksCurrentCode = NewCheckBox(PickPanel, "AdjustPicksCurrentCode", "only current code");
    AdjustPicksButton = NewButton(PickPanel, "AdjustPicksButton", "adjust");
    connect(AdjustPicksButton, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { AdjustPicksClick(AdjustPicksButton); }));
    // Connected after the list was filled, so the first selection has not reached
    // AdjustPicksModeChange.
    connect(AdjustPicksMode, &QComboBox::currentIndexChanged, this, OnOwnProfile(this, [this] { AdjustPicksModeChange(); }));
    Rows(PickPanel,
         {{modes, edits, PhaseFollowerActive, PhaseFollowerMaximum, PhaseFollowerMinimum, PhaseFollowerZero},
          {LoadSecPicks, SecPicksPlotOnlyOnSecondaryLines, PickAutoLoad, PickAutoLoadPostPosition, resetPicks,
           savePicks},
          {NewLabel(PickPanel, "AdjustPicksLabel", "adjust picks:"), AdjustPicksMode,
           NewLabel(PickPanel, "AdjustPicksShiftLabel", "shift:"), AdjustPicksShift,
           NewLabel(PickPanel, "AdjustPicksThresholdLabel", "threshold:"), AdjustPicksThreshold,
           NewLabel(PickPanel, "AdjustPicksWidthLabel", "width:"), AdjustPicksWidth,
           NewLabel(PickPanel, "AdjustPicksWindowLabel", "window:"), AdjustPicksWindow, AdjustPicksCurrentCode,
           AdjustPicksButton}});
    // Called by hand because the start selection ran no handler: it enables the value fields the
    // first mode reads and disables the others. The four fields have to exist by now, and so does
    // the mode list.
    AdjustPicksModeChange();

    LayerShowPanel = NewPanel(ClientArea, "LayerShowPanel");
    VelocityEdit = NewLineEdit(LayerShowPanel, "VelocityEdit", "0.1");
    VelocityEdit->setFixedWidth(70);
    // Group 12 stands alone on this panel, so the button goes down and up independently of others.
    LoadSecLineAndLayerShow = AddSpeedButton(LayerShowPanel, "LoadSecLineAndLayerShow", "2.line",
                                             "second line and layer show: asks for a second line and its layer "
                                             "show file and shows them in panel 3",
                                             12, &TDataAnalysis::LoadSecLineAndLayerShowClick);
    Row(LayerShowPanel, {NewLabel(LayerShowPanel, "VelocityLabel", "velocity:"), VelocityEdit, LoadSecLineAndLayerShow});

    CommentMarkerPanel = NewPanel(ClientArea, "CommentMarkerPanel");
    Row(CommentMarkerPanel, {NewLabel(CommentMarkerPanel, "CommentMarkerLabel", "comment markers")});

    ThreeCompPanel = NewPanel(ClientArea, "ThreeCompPanel");
    ThreeCompSortBox = NewCombo(ThreeCompPanel, "ThreeCompSortBox", {"ensembles", "components"});
    ThreeCompView = NewCombo(ThreeCompPanel, "ThreeCompView", {"xyz", "xy", "xz", "yz", "x", "y", "z"});
    ThreeCompPolarisation = NewCheckBox(ThreeCompPanel, "ThreeCompPolarisation", "polarisation");
    Row(ThreeCompPanel, {ThreeCompSortBox, ThreeCompView, ThreeCompPolarisation});

    GPSSynchronizationPanel = NewPanel(ClientArea, "GPSSynchronizationPanel");
    ActivatePort = AddSpeedButton(GPSSynchronizationPanel, "ActivatePort", "activate synchronization",
                                  "activate synchronization", 26, nullptr);
    DisableUnofferedControl(ActivatePort);
    Row(GPSSynchronizationPanel, {ActivatePort});
    // The port belongs to the window, not to the GPS panel. Creating the object opens nothing; a
    // port name has to be set and open() called before data can arrive.
    Serial1 = new QSerialPort(this);
    Serial1->setObjectName(QStringLiteral("Serial1"));

    for (QFrame* panel : {HyperbelPanel, CMPProcessingPanel, PickPanel, LayerShowPanel, CommentMarkerPanel, ThreeCompPanel,
                          GPSSynchronizationPanel}) {
        // One row gives 30 pixels, the CMP panel gets 30 + 24 = 54 for its titled radio groups,
        // the pick panel 30 + 48 = 78 for its three rows, about 26 each. Another row on a panel
        // needs its share added here, or the fixed height squeezes the controls.
        panel->setFixedHeight(OptionPanelHeight + (panel == CMPProcessingPanel ? 24 : panel == PickPanel ? 48 : 0));
        // Hidden explicitly, because a child that is merely left alone appears together with its
        // window. A new option panel belongs in this loop, or it would have neither a fixed height
        // nor a hidden start.
        panel->setVisible(false);
    }
}

// Creates the four plot panels with their work images, info labels and scroll bars, then the
// helpers around them. Sizes and places are mostly left to the layout, which runs later. The order
// of creation matters: among widgets of one parent, a later one lies above the earlier ones.
void TDataAnalysis::BuildPanels()
{
    // Element 0 is null in each table so that the index equals the panel number, as in the member
    // arrays. The loops run from 1 to 4 and do not touch it.
    const char* images[] = {nullptr, "Image1", "Image2", "Image3", "Image4"};
    const char* works[] = {nullptr, "Image1Work", "Image2Work", "Image3Work", "Image4Work"};
    const char* infos[] = {nullptr, "Image1Info", "Image2Info", "Image3Info", "Image4Info"};
    const char* hors[] = {nullptr, "HorScrollBar1", "HorScrollBar2", "HorScrollBar3", "HorScrollBar4"};
    const char* vers[] = {nullptr, "VerScrollBar1", "VerScrollBar2", "VerScrollBar3", "VerScrollBar4"};
    const char* infoCaptions[] = {nullptr, "File1 Info", "File2 Info", "File3 Info", "File4 Info"};
    // The picture that fills the client area until a file is opened, under every other control.
    Image0 = NewImage(ClientArea, "Image0");
    Image0->Stretch = true;
    // A new child is placed above the siblings that already exist, so the picture has to be moved
    // to the bottom or it would cover them.
    Image0->lower();
    for (int k = 1; k <= 4; ++k) {
        // The work image is hidden and created before the visible image of its panel. It holds a
        // copy of the plot from which the panel can be restored before overlays such as the
        // hyperbolas are drawn again.
        ImageWork[k] = NewImage(ClientArea, works[k]);
        ImageWork[k]->setVisible(false);
        Image[k] = NewImage(ClientArea, images[k]);
        ImageInfo[k] = NewLabel(ClientArea, infos[k], infoCaptions[k]);
        HorScrollBar[k] = NewScrollBar(ClientArea, hors[k], Qt::Horizontal);
        VerScrollBar[k] = NewScrollBar(ClientArea, vers[k], Qt::Vertical);
    }
    // The single names point to the same objects as the array elements, for code that means one
    // fixed panel. Replacing an object would require setting both, or the two would refer to
    // different widgets.
    Image1 = Image[1], Image2 = Image[2], Image3 = Image[3], Image4 = Image[4];
    // Other buttons are ignored. AnalysisPanelMouseDown decides between picking and a hyperbola
    // edit, so no mode is tested here.
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton button, int x, int y) {
        if (button == Qt::LeftButton) AnalysisPanelMouseDown(*this, x, y);
    });
    // Without tracking, Qt reports mouse moves only while a button is held, and the sample and
    // trace in the status line would not follow the free mouse.
    Image1->setMouseTracking(true);
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) { AnalysisPanelMouseMove(*this, x, y); });
    Image2->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton button, int x, int y) {
        // Panel 2 takes no picks, so the click counts just while the velocity adaptation is on,
        // and that is tested here. The button is read at the time of the click, so it needs to
        // exist by then, not when this handler is set.
        if (button == Qt::LeftButton && SpeedVelAdaptation->Down()) EditHyperbolaAtPixel(*this, 2, x, y);
    });
    Image1Work = ImageWork[1], Image2Work = ImageWork[2], Image3Work = ImageWork[3], Image4Work = ImageWork[4];
    Image1Info = ImageInfo[1], Image2Info = ImageInfo[2], Image3Info = ImageInfo[3], Image4Info = ImageInfo[4];
    HorScrollBar1 = HorScrollBar[1], HorScrollBar2 = HorScrollBar[2];
    HorScrollBar3 = HorScrollBar[3], HorScrollBar4 = HorScrollBar[4];
    VerScrollBar1 = VerScrollBar[1], VerScrollBar2 = VerScrollBar[2];
    VerScrollBar3 = VerScrollBar[3], VerScrollBar4 = VerScrollBar[4];
    // Panels 3 and 4 are used by the displays with more than two lines, so their images and labels
    // start hidden.
    for (int k = 3; k <= 4; ++k) {
        Image[k]->setVisible(false);
        ImageInfo[k]->setVisible(false);
    }

    ColorBarsImage = NewImage(ClientArea, "ColorBarsImage");
    ColorBarsImage->setVisible(false);
    Add2ColumData = NewImage(ClientArea, "Add2ColumData");
    Add2ColumData->resize(Add2ColumData->width(), 80);
    Add2ColumData->setVisible(false);
    Dpb1 = new TDIBPaintBox(ClientArea);
    Dpb1->setObjectName(QStringLiteral("Dpb1"));
    Dpb1->setVisible(false);
    Dpb1Help = new TDIBPaintBox(ClientArea);
    Dpb1Help->setObjectName(QStringLiteral("Dpb1Help"));
    Dpb1Help->setVisible(false);

    WorkingInfoPanel = NewPanel(ClientArea, "WorkingInfoPanel");
    ImageShowSize = NewImage(WorkingInfoPanel, "ImageShowSize");
    // The status line has no layout and is placed by hand: the picture covers x = 2 to 32 and the
    // text starts at 40, which leaves a gap of 8 pixels. A wider picture needs the text moved
    // along.
    ImageShowSize->setGeometry(2, 1, 30, StatusLineHeight - 5);
    // The blank picture has exactly the size of the control, so what is drawn into it appears
    // pixel for pixel.
    ImageShowSize->NewBlankPicture(30, StatusLineHeight - 5);
    WorkingInfo = NewLabel(WorkingInfoPanel, "WorkingInfo", "sample:     trace:    ");
    WorkingInfo->move(40, 0);

    TrackBar1 = new QSlider(Qt::Horizontal, ClientArea);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setToolTip(QStringLiteral("Move track to zoom line"));
    // Hidden and disabled are two separate states, so code that offers the slider has to undo
    // both.
    TrackBar1->setVisible(false);
    TrackBar1->setEnabled(false);

    // One table serves the CMP geometry, the trace edits and the hyperbola list in turn, so 5 rows
    // and 2 columns are just a start size. RefreshEditGrid decides which tool gets it, and
    // EditGridShows records what it holds; check that before reading its cells.
    EditStringGrid1 = new QTableWidget(5, 2, ClientArea);
    EditStringGrid1->setObjectName(QStringLiteral("EditStringGrid1"));
    EditStringGrid1->setVisible(false);
}
