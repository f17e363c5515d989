/*
 * Runs the line map window, a dialog that draws lines, picks or shot and receiver positions into
 * one image and lets the user choose lines by mouse or list. The map data lives in shared
 * variables that free functions fill and draw, so a handler reads its controls into
 * LineMapOptions, changes the shared data and redraws. Redrawing has three depths: ResetView makes
 * a new image, UpdateInteractiveChoice rebuilds the map for the image's size, and RedrawLineMap
 * paints what is built. FormShow sets the mode, on which many handlers branch, so it comes before
 * any of them. The close and plot buttons pass the choice to the analysis or 3D window.
 */
#include "picks/ui/IntChoiceForm.h"

#include "base/ProjectDirectory.h"

#include "base/DisplayHelpers.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/ui/ProjectDirectoryForm.h"
#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "platform/ui/ScreenFit.h"
#include "headers/CmpSorting.h"
#include "headers/TraceHeaderTable.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "picks/LineMapPrint.h"
#include "display/Axes.h"
#include "display/PickDrawing.h"
#include "picks/ui/ShowImageForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/ui/WindowDialogs.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"
#include "views3d/View3DState.h"
#include "views3d/ui/AnalysisDocument.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DChoiceAdapter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The size of the window at its last close.
int SavedWidth = 0, SavedHeight = 0;

// The box is made as a child of parent, while layout only places it. The Qt parent owns it, so the
// returned pointer needs no delete and is good as long as that parent lives.
QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

QPushButton* button(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

// Group 0, the default, is used by the project button alone. The other buttons made here get a
// number of their own, and those are the ones whose down state the form reads or sets.
TSpeedButton* speedButton(QWidget* parent, QLayout* layout, const char* name, const char* caption, const char* hint,
                          int group = 0)
{
    auto* b = new TSpeedButton(name, hint, group, parent);
    b->setText(caption);
    layout->addWidget(b);
    return b;
}

} // namespace

TIntChoiceForm::TIntChoiceForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("IntChoiceForm");
    setWindowTitle("interactive line choice");
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // Closing only hides the window. The object and the states of its controls stay for the next
    // FormShow, until CloseLineMap or the owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    ChosenLineCount = 0;
    resize(900, 650);
}

TIntChoiceForm::~TIntChoiceForm()
{
    if (IntChoiceForm == this) IntChoiceForm = nullptr;
    // A section view that is a child of this window is deleted by Qt after this body has run, so
    // the global pointer is dropped here and cannot outlast the view.
    if (SectionImageView && SectionImageView->parent() == this) SectionImageView = nullptr;
}

void TIntChoiceForm::buildControls()
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);
    auto* tools = new QHBoxLayout;
    left->addLayout(tools);
    SpeedButton1 = speedButton(this, tools, "SpeedButton1", "project", "enter a new project directory");
    SpeedButton6 = speedButton(this, tools, "SpeedButton6", "zoom", "enable manual zoom", 1);
    SpeedButton2 = speedButton(this, tools, "SpeedButton2", "zoom", "enable manual zoom", 2);
    // SpeedButton2 and SpeedButton4 are second zoom and reset buttons with the same handlers as
    // SpeedButton6 and SpeedButton5. They are hidden here, yet the code that releases one of a
    // pair releases the other as well.
    SpeedButton2->hide();
    SpeedButton5 = speedButton(this, tools, "SpeedButton5", "reset",
                               "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual map", 3);
    SpeedButton4 = speedButton(this, tools, "SpeedButton4", "reset",
                               "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual map", 4);
    SpeedButton4->hide();
    ShowPicks = speedButton(this, tools, "ShowPicks", "show picks", "allows to display the xy-projections of picks", 5);
    PickInterpolation = checkBox(this, tools, "PickInterpolation", "interpolation");
    PickInterpolation->setToolTip("if activated the picks with the same pickcode are connected");
    ShowXYData = speedButton(this, tools, "ShowXYData", "show xy-data", "allows to display XY-data taken from an ASCII-file", 6);
    LoadBackgroundBitmap = speedButton(this, tools, "LoadBackgroundBitmap", "Btm", "load background bitmap", 7);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    // The image keeps the size newBlankImage gives it. A zoomed image larger than the box
    // therefore gets scroll bars; a resizable widget would be fitted to the box instead.
    ScrollBox1->setWidgetResizable(false);
    Image1 = new TImage;
    Image1->setObjectName("Image1");
    // Without tracking, Qt reports moves only while a button is held, and the coordinate readout
    // would not follow the pointer.
    Image1->setMouseTracking(true);
    ScrollBox1->setWidget(Image1);
    left->addWidget(ScrollBox1, 1);
    // As a child of the image the band takes the same pixel coordinates as the mouse handlers and
    // scrolls along with the picture.
    ZoomBand = new QRubberBand(QRubberBand::Rectangle, Image1);
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); });
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) { Image1MouseMove(x, y); });
    Image1->OnMouseUp = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); });

    // This list floats over the map at a fixed place in the viewport, outside any layout. It
    // appears only when a click hits several lines at once, see ChooseLineAtPointClick.
    DoubleNameBox = new QListWidget(ScrollBox1->viewport());
    DoubleNameBox->setObjectName("DoubleNameBox");
    DoubleNameBox->setGeometry(10, 10, 260, 120);
    DoubleNameBox->hide();

    // The controls in a column that scrolls when the boxes it shows do not fit the window.
    auto* rightPanel = new QWidget;
    auto* right = new QVBoxLayout(rightPanel);
    auto* rightScroll = new QScrollArea(this);
    // WidenInputList looks the column up by this name, so both strings must stay equal.
    rightScroll->setObjectName("ControlScrollBox");
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setWidget(rightPanel);
    rightScroll->setFixedWidth(330);
    layout->addWidget(rightScroll);
    ShowCoordinates = new QListWidget(this);
    ShowCoordinates->setObjectName("ShowCoordinates");
    // The two rows must exist from the start: ShowLists and Image1MouseMove set the text of items
    // 0 and 1 without a check.
    ShowCoordinates->addItems({"xc:", "yc:"});
    ShowCoordinates->setMaximumHeight(44);
    right->addWidget(ShowCoordinates);
    // The order of the items matters, since setMargins turns the index into the two axis letters:
    // 0 is XY, 1 is XZ, 2 is YZ.
    PlaneGroup = new TRadioGroup("plane", {"XY-plane", "XZ-plane", "YZ-plane"}, this);
    PlaneGroup->setObjectName("PlaneGroup");
    PlaneGroup->SetItemIndex(0);
    right->addWidget(PlaneGroup);

    ChoicePanel = new QWidget(this);
    auto* choice = new QVBoxLayout(ChoicePanel);
    choice->setContentsMargins(0, 0, 0, 0);
    DirectionGroup = new TRadioGroup("direction", {"X-direction", "Y-direction"}, ChoicePanel);
    DirectionGroup->setObjectName("DirectionGroup");
    DirectionGroup->SetItemIndex(0);
    choice->addWidget(DirectionGroup);
    SetRemoveGroup = new TRadioGroup("", {"set", "remove"}, ChoicePanel);
    SetRemoveGroup->setObjectName("SetRemoveGroup");
    SetRemoveGroup->SetItemIndex(0);
    choice->addWidget(SetRemoveGroup);
    FileFilter = new QLineEdit("*.??t", ChoicePanel);
    FileFilter->setObjectName("FileFilter");
    FileFilter->setToolTip("enter a filter for the multi file choice");
    choice->addWidget(FileFilter);
    Filepath = new QComboBox(ChoicePanel);
    Filepath->setObjectName("Filepath");
    // The texts are handed to FillLineMapInputList as they stand, and FormShow selects by
    // position, 0 for rawdata and 1 for procdata. A change of text or order must be followed in
    // both places.
    Filepath->addItems({"rawdata", "procdata"});
    Filepath->setCurrentIndex(1);
    choice->addWidget(Filepath);
    ShowAllLines = button(ChoicePanel, choice, "ShowAllLines", "show all lines");
    ResetChoice = button(ChoicePanel, choice, "ResetChoice", "ResetChoice");
    ShowOnlyProfile = checkBox(ChoicePanel, choice, "ShowOnlyProfile", "show profile");
    ShowOnlyProfile->setToolTip("if activated the actually chosen profile is shown within a separate window");
    right->addWidget(ChoicePanel);

    OptionPanel = new QWidget(this);
    auto* options = new QVBoxLayout(OptionPanel);
    options->setContentsMargins(0, 0, 0, 0);
    UseTraceHeaderCoordinates = checkBox(OptionPanel, options, "UseTraceHeaderCoordinates", "use traceh.coord.");
    ShowMarkersCheck = checkBox(OptionPanel, options, "ShowMarkersCheck", "show markers");
    DistortionFree = checkBox(OptionPanel, options, "DistortionFree", "free of distortion");
    ShowShotPositions = checkBox(OptionPanel, options, "ShowShotPositions", "show shot positions");
    ShowCurrentPicks = checkBox(OptionPanel, options, "ShowCurrentPicks", "show current picks");
    right->addWidget(OptionPanel);
    buildExtraControls(tools, right);

    ProfileLinePanel = new QWidget(this);
    ProfileLinePanel->setObjectName("ProfileLinePanel");
    auto* geometry = new QVBoxLayout(ProfileLinePanel);
    geometry->setContentsMargins(0, 0, 0, 0);
    ProfileLineDistortionFree = checkBox(ProfileLinePanel, geometry, "ProfileLineDistortionFree", "free of distortion");
    ProfileLineUseLineparts = checkBox(ProfileLinePanel, geometry, "ProfileLineUseLineparts", "use lineparts");
    ProfileLineShowAllCoordinates =
        checkBox(ProfileLinePanel, geometry, "ProfileLineShowAllCoordinates", "show all coordinates");
    right->addWidget(ProfileLinePanel);
    ProfileLinePanel2 = new QWidget(this);
    ProfileLinePanel2->setObjectName("ProfileLinePanel2");
    auto* geometry2 = new QVBoxLayout(ProfileLinePanel2);
    geometry2->setContentsMargins(0, 0, 0, 0);
    profileLineShowOtherLines = button(ProfileLinePanel2, geometry2, "profileLineShowOtherLines", "show other lines");
    profileLineResetOtherLines = button(ProfileLinePanel2, geometry2, "profileLineResetOtherLines", "reset choice");
    UseLayerShowColors = checkBox(ProfileLinePanel2, geometry2, "UseLayerShowColors", "use layershow colors");
    right->addWidget(ProfileLinePanel2);

    InputListBox = new QListWidget(this);
    InputListBox->setObjectName("InputListBox");
    right->addWidget(InputListBox, 1);
    OutputListBox = new QListWidget(this);
    OutputListBox->setObjectName("OutputListBox");
    // The filter lets the window see the Delete key before the list does, so that it can remove
    // the current line from the choice.
    OutputListBox->installEventFilter(this);
    right->addWidget(OutputListBox, 1);
    auto* bottom = new QHBoxLayout;
    right->addLayout(bottom);
    PlotProfiles = button(this, bottom, "PlotProfiles", "plot chosen lines");
    CloseButton = button(this, bottom, "CloseButton", "close");

    // Handlers.
    SpeedButton1->OnClick = OnOwnProfile(this, [this](TSpeedButton*) {
        TProjectdirectory dialog(this);
        ExecModalDialog(&dialog);
    });
    SpeedButton6->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { SpeedButton6Click(); });
    SpeedButton2->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { SpeedButton6Click(); });
    SpeedButton5->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ResetView(); });
    SpeedButton4->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ResetView(); });
    ShowPicks->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ShowPicksClick(); });
    ShowXYData->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ShowXYDataClick(); });
    connect(PickInterpolation, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(), RedrawLineMap(); }));
    connect(PlaneGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] {
        if (!FFilling) PlaneGroupClick();
    }));
    connect(DirectionGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { ReadOptions(); }));
    connect(SetRemoveGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { ReadOptions(); }));
    // textChanged is also sent when code changes the text, so a filter that FormShow puts in
    // reaches LastFilter just like one typed by the user.
    connect(FileFilter, &QLineEdit::textChanged, this,
            OnOwnProfile(this, [](const QString& text) { LineMapHandOver.LastFilter = QStringToAnsi(text); }));
    connect(ShowAllLines, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ShowAllLinesClick(false); }));
    connect(ResetChoice, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ShowAllLinesClick(true); }));
    connect(ShowOnlyProfile, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(); }));
    // This only stores the option. The image stays as it is until another step rebuilds or redraws
    // the map.
    connect(UseTraceHeaderCoordinates, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(); }));
    connect(ShowMarkersCheck, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(), RedrawLineMap(); }));
    connect(DistortionFree, &QCheckBox::clicked, this, OnOwnProfile(this, [this] {
        ReadOptions();
        UpdateInteractiveChoice(false, false);
    }));
    // The geometry panel has its own distortion box, but ReadOptions reads DistortionFree only, so
    // the state is copied there first. setChecked does not send clicked, so the copy starts no
    // second rebuild.
    connect(ProfileLineDistortionFree, &QCheckBox::clicked, this, OnOwnProfile(this, [this](bool on) {
        DistortionFree->setChecked(on);
        ReadOptions();
        UpdateInteractiveChoice(false, false);
    }));
    connect(ShowShotPositions, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(), ResetView(); }));
    // Switching line parts on also switches on the display of all coordinates; switching them off
    // leaves that box as it is. The tick is set before ReadOptions so that one redraw shows both.
    connect(ProfileLineUseLineparts, &QCheckBox::clicked, this, OnOwnProfile(this, [this](bool on) {
        if (on) ProfileLineShowAllCoordinates->setChecked(true);
        ReadOptions();
        RedrawLineMap();
    }));
    connect(ProfileLineShowAllCoordinates, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(), RedrawLineMap(); }));
    connect(UseLayerShowColors, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(), RedrawLineMap(); }));
    // Ticking paints the marks over the present image straight away, without a redraw of the map.
    connect(ShowCurrentPicks, &QCheckBox::clicked, this, OnOwnProfile(this, [this](bool on) {
        ReadOptions();
        if (on) ActualizeCurrentPicks(false, AnalysisPickView.CurrentPickColour, 2);
    }));
    // itemChanged is sent for changes made by code too. FFilling is true while ShowLists refills
    // the list; without this test each filled row would be taken for a click of the user and start
    // a choice.
    connect(InputListBox, &QListWidget::itemChanged, this, OnOwnProfile(this, [this](QListWidgetItem* item) {
        if (!FFilling) InputListBoxClickCheck(InputListBox->row(item));
    }));
    connect(DoubleNameBox, &QListWidget::itemChanged, this, OnOwnProfile(this, [this](QListWidgetItem* item) {
        if (!FFilling) DoubleNameBoxClickCheck(DoubleNameBox->row(item));
    }));
    connect(PlotProfiles, &QPushButton::clicked, this, OnOwnProfile(this, [this] { PlotProfilesClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CloseButtonClick(); }));
    connect(profileLineShowOtherLines, &QPushButton::clicked, this, OnOwnProfile(this, [this] { profileLineShowOtherLinesClick(); }));
    connect(profileLineResetOtherLines, &QPushButton::clicked, this, OnOwnProfile(this, [this] { profileLineResetOtherLinesClick(); }));
}

// Copies the state of the controls into LineMapOptions, where the map functions find it. The copy
// goes one way, and setChecked does not send clicked, so after code has changed a control this
// must run before the next rebuild or drawing.
void TIntChoiceForm::ReadOptions()
{
    LineMapOptionsType& o = LineMapOptions;
    o.UseTraceHeaderCoordinates = UseTraceHeaderCoordinates->isChecked();
    o.ShowMarkers = ShowMarkersCheck->isChecked();
    o.DistortionFree = DistortionFree->isChecked();
    o.ShowShotPositions = ShowShotPositions->isChecked();
    o.UseLineparts = ProfileLineUseLineparts->isChecked();
    o.ShowAllCoordinates = ProfileLineShowAllCoordinates->isChecked();
    o.UseLayerShowColors = UseLayerShowColors->isChecked();
    o.ShowCurrentPicks = ShowCurrentPicks->isChecked();
    o.ShowPicks = ShowPicks->Down();
    o.PickInterpolation = PickInterpolation->isChecked();
    o.ShowXYData = ShowXYData->Down();
    o.ShowOnlyProfile = ShowOnlyProfile->isChecked();
    o.CoordManualScaling = CoordManualScaling->isChecked();
    // isHidden tells whether the panel itself was hidden, even while the window is not yet on the
    // screen; isVisible would be false for both panels then.
    o.ProfileLinePanelVisible = !ProfileLinePanel->isHidden();
    o.SecondPanelVisible = !ProfileLinePanel2->isHidden();
    o.RemoveMode = SetRemoveGroup->ItemIndex() == 1;
    // A negative index, with nothing selected, counts as the first direction.
    const int d = std::max(0, DirectionGroup->ItemIndex());
    const std::string item = QStringToAnsi(DirectionGroup->Item(d)->text());
    // The letter is taken from the caption, which setMargins rewrites for each plane. In the
    // XZ-plane the second item reads "Z-direction" and gives 'Z'; an empty caption gives 'X'. The
    // captions must therefore begin with the axis letter.
    o.DirectionLetter = item.empty() ? 'X' : item[0];
}

// Fills both lists and the readout from the shared data. Row i of InputListBox is entry i of
// LineMapInputList, which InputListBoxClickCheck relies on. The lists are cleared and built anew,
// so a selected row does not survive the call.
void TIntChoiceForm::ShowLists()
{
    FFilling = true;
    InputListBox->clear();
    for (const LineMapListEntry& e : LineMapInputList) {
        auto* item = new QListWidgetItem(AnsiToQString(e.Name), InputListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.Checked ? Qt::Checked : Qt::Unchecked);
    }
    OutputListBox->clear();
    for (const std::string& name : LineMapOutputList) OutputListBox->addItem(AnsiToQString(name));
    ShowCoordinates->item(0)->setText(AnsiToQString(LineMapReadout[0]));
    ShowCoordinates->item(1)->setText(AnsiToQString(LineMapReadout[1]));
    FFilling = false;
}

// ---- Opening ---------------------------------------------------------------------------------------

void TIntChoiceForm::setModePanels(bool optionPanel, bool geometry1, bool geometry2)
{
    OptionPanel->setVisible(optionPanel);
    // The choice panel follows LineMapMode and not an argument, so the mode must be set before
    // this is called, as FormShow does.
    ChoicePanel->setVisible(LineMapMode == 1 || LineMapMode == 2);
    ProfileLinePanel->setVisible(geometry1);
    ProfileLinePanel2->setVisible(geometry2);
}

// Sets the margins and the two axis directions for the chosen plane. The margins come from the
// fonts, not from the labels of the map; UpdateInteractiveChoice widens the left one afterwards if
// the labels need more.
void TIntChoiceForm::setMargins()
{
    MapMarginTop = MapMarginRight = 0;
    int colourBar = 0;
    const QImage probe(1, 1, QImage::Format_RGB32);
    ComputeAxisMargins(&probe, TextFont.ToQFont(), NumberFont.ToQFont(), 0.0, MapMarginLeft, MapMarginBottom,
                       colourBar);
    const int plane = std::max(0, PlaneGroup->ItemIndex());
    // Plane 0 gives X and Y, plane 1 gives X and Z, plane 2 gives Y and Z: the first direction is
    // the horizontal axis, the second the vertical one.
    LineMapDirection1 = plane == 2 ? "Y" : "X";
    LineMapDirection2 = plane == 0 ? "Y" : "Z";
    FFilling = true;
    DirectionGroup->Item(0)->setText(AnsiToQString(LineMapDirection1 + "-direction"));
    DirectionGroup->Item(1)->setText(AnsiToQString(LineMapDirection2 + "-direction"));
    FFilling = false;
    // A zoom that was armed or half drawn is given up, since it belongs to the map before the
    // change.
    ManualZoomArmed = ZoomDragging = false;
}

// Sets the window up for one opening: the mode, its panels and limits, then the shared lists, then
// the window on the screen, and the first drawing last. It runs again on the same object for each
// later opening, so it also resets what the opening before left behind.
void TIntChoiceForm::FormShow(const LineMapOpening& opening)
{
    // Both are 0 until the window has been closed once, and the size from the constructor then
    // stays. A stored size is cut to the screen, which may be smaller by now.
    if (SavedWidth > 0 && SavedHeight > 0) {
        QSize size(SavedWidth, SavedHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size);
    }
    ShowXYData->SetDown(false);
    LineMapXYDataFile.clear();
    LineMapMode = opening.Mode;
    // Keeps resizeEvent from drawing while the mode is being set up. It turns true only after
    // show(), when the lists and controls are complete.
    FInitialised = false;
    setMargins();
    const std::vector<std::string>& files = opening.Files;
    auto slotDirectory = [&] { return files.empty() ? std::string() : ExtractDirectory(files.front(), true); };
    // Slots of the analysis window: its count, reduced to 1 when the second file is not shown.
    auto currentCount = [&] {
        // Two loaded files with the second not shown count as 1; other counts stay. The clamp then
        // keeps the count within the names given, so 4 loaded files with 3 names give 3.
        int n = opening.LoadedFileCount;
        if (n == 2 && !opening.SecondFileShown) n = 1;
        return std::clamp(n, 0, static_cast<int>(files.size()));
    };
    LineMapInputList.clear();
    switch (LineMapMode) {
    case 1:
        setWindowTitle("interactive 2D-line choice");
        setModePanels(true, false, false);
        // The limit goes to ChooseLineAtPoint: 4 lines in mode 1, 25 in mode 2, and 0 in the modes
        // that only show positions.
        MaxChosenLines = 4;
        LineMapOutputList.clear();
        FileFilter->setText(AnsiToQString(opening.LastFilter));
        // Takes the names in slot order and stops at the first empty one or past the loaded count.
        // With 2 loaded files and the names a, b, c, only a and b are taken over as already
        // chosen.
        for (int s = 0; s < std::min<int>(4, static_cast<int>(files.size())); ++s) {
            if (files[static_cast<std::size_t>(s)].empty() || s + 1 > opening.LoadedFileCount) break;
            LineMapOutputList.push_back(files[static_cast<std::size_t>(s)]);
        }
        std::sort(LineMapOutputList.begin(), LineMapOutputList.end());
        // The count is kept beside the list and must equal its size; showChosenSection uses it to
        // see whether anything is chosen.
        ChosenLineCount = static_cast<int>(LineMapOutputList.size());
        break;
    case 2:
        setWindowTitle("interactive 2D-line choice");
        setModePanels(true, false, false);
        MaxChosenLines = 25;
        LineMapOutputList = files;
        std::sort(LineMapOutputList.begin(), LineMapOutputList.end());
        ChosenLineCount = static_cast<int>(LineMapOutputList.size());
        break;
    case 3:
        setWindowTitle("show line(s) position");
        setModePanels(true, true, true);
        MaxChosenLines = 0;
        UseTraceHeaderCoordinates->setChecked(true);
        ProfileLineUseLineparts->setChecked(opening.DataType == 3);
        LineMapListDirectory = slotDirectory();
        CurrentLineCount = currentCount();
        // Mode 3 lists the names just as the opener gave them, while modes 5 and 7 list them
        // without their folder. Code that compares entries with a full file name has to allow for
        // both forms.
        for (int s = 0; s < CurrentLineCount; ++s)
            if (!files[static_cast<std::size_t>(s)].empty())
                LineMapInputList.push_back({files[static_cast<std::size_t>(s)], false});
        break;
    case 4:
    case 6:
        setWindowTitle("show pick xy-projection");
        setModePanels(false, LineMapMode == 6, false);
        MaxChosenLines = 0;
        UseTraceHeaderCoordinates->setChecked(false);
        ShowPicks->SetDown(true);
        PickInterpolation->setChecked(LineMapMode == 4);
        LineMapOutputList.clear();
        // Only the address is kept, so a pick set given by the opener must live as long as the map
        // may draw it. Mode 4, and mode 6 without a set, use MainPicks.
        LineMapProjectedPicks = LineMapMode == 6 && opening.Picks ? opening.Picks : &MainPicks;
        // Picks along one line (or none) still give a map with two axes.
        LineMapFullExtent = DrawableLineMapBounds(LineMapMode == 4 ? opening.Extent
                                                                   : PickPositionBounds(*LineMapProjectedPicks));
        break;
    default: // 5 and 7
        setWindowTitle("show shot/receiver geometry");
        setModePanels(false, true, false);
        MaxChosenLines = 0;
        LineMapListDirectory = slotDirectory();
        CurrentLineCount = LineMapMode == 7 ? std::clamp(opening.LoadedFileCount, 0, static_cast<int>(files.size()))
                                            : currentCount();
        for (int s = 0; s < CurrentLineCount; ++s) {
            // Files outside the first file's folder are left out, because the entries hold bare
            // names that go with the one LineMapListDirectory. The list can thus be shorter than
            // CurrentLineCount, which is why later code takes the smaller of the two.
            const std::string& f = files[static_cast<std::size_t>(s)];
            if (!f.empty() && ExtractDirectory(f, true) == LineMapListDirectory)
                LineMapInputList.push_back({ExtractUpperFileName(f), false});
        }
        // In mode 7 just the first entry counts as the window's own line. With three loaded files
        // the list may hold three, but resetting the other lines leaves one.
        if (LineMapMode == 7) CurrentLineCount = std::min(CurrentLineCount, 1);
        // Mode 5 draws the shots and receivers of the CMP numbers of the first line's traces.
        if (LineMapMode == 5) {
            // The reset comes first, so that a missing or unreadable first file leaves no sort
            // numbers of an earlier line behind.
            resetCmpSortingState();
            if (!files.empty() && !files.front().empty() && ReadLineMapHeader(files.front()))
                FillSortNumbersFromTraceHeaders(files.front());
        }
        break;
    }
    // The choice lists the lines of the folder the opener's first line comes from.
    if ((LineMapMode == 1 || LineMapMode == 2) && !LineMapOutputList.empty())
        Filepath->setCurrentIndex(IsDataFileForSubdir(LineMapOutputList.front(), "\\rohdata\\") ? 0 : 1);
    // The geometry modes start from a plain map: no background bitmap and no manual scaling.
    // DistortionFree takes over the state of the geometry panel's box, since ReadOptions looks at
    // the former only.
    if (LineMapMode == 3 || LineMapMode == 5 || LineMapMode == 7) {
        UseTraceHeaderCoordinates->setChecked(true);
        DistortionFree->setChecked(ProfileLineDistortionFree->isChecked());
        LoadBackgroundBitmap->SetDown(false);
        LineMapBackground.Shown = false;
        LoadBackgroundBitmapGroupBox->hide();
        CoordScalingGroupBox->hide();
        CoordManualScaling->setChecked(false);
    }
    // The window is shown before the first drawing because ResetView takes the image size from the
    // scroll box, whose final size the layout sets on showing.
    show();
    raise();
    FInitialised = true;
    // The boxes set above sent no clicked signal, so this call is what brings them into
    // LineMapOptions.
    ReadOptions();
    if (LineMapMode == 1 || LineMapMode == 2)
        ResetView(), ShowAllLinesClick(false); // the map image first, then the lines drawn into it
    else if (LineMapMode == 4 || LineMapMode == 6)
        ResetView(), UpdateInteractiveChoice(true, false);
    else
        ResetView();
}

void TIntChoiceForm::FormActivate() { setMargins(); }

void TIntChoiceForm::PlaneGroupClick()
{
    // The margins come first: they set the two directions that the rebuild in ShowAllLinesClick
    // passes on. The other way round, the map would be built for the former plane.
    setMargins();
    ShowAllLinesClick(false);
}

// ---- Rebuild and redraw -----------------------------------------------------------------------------

void TIntChoiceForm::newBlankImage(int w, int h)
{
    // A size of 0 would give a null image that cannot be painted, so each side is at least 1
    // pixel. This happens when the window is very small.
    Image1->NewBlankPicture(std::max(w, 1), std::max(h, 1));
    Image1->setFixedSize(Image1->Picture().size());
}

// Rebuilds the map for the present image size and draws it. The size of the picture is the input
// here, so a zoom or reset must first put in a new image. The plot is what remains after the
// margins: 800 pixels with a left margin of 60 and none on the right give 740.
void TIntChoiceForm::UpdateInteractiveChoice(bool resetProfileNumber, bool onlyPlaneNormal, float planeNormal)
{
    ReadOptions();
    const QSize size = Image1->Picture().size();
    const int plotWidth = size.width() - MapMarginLeft - MapMarginRight;
    const int plotHeight = size.height() - MapMarginTop - MapMarginBottom;
    if (!RebuildLineMap(resetProfileNumber, onlyPlaneNormal, LineMapDirection1, LineMapDirection2, planeNormal,
                        plotWidth, plotHeight)) {
        // Without a map the picture is emptied at its old size, so no former map stays on view,
        // and the work copy is emptied too, or the next position mark would bring the former map
        // back.
        newBlankImage(size.width(), size.height());
        Image1Work = Image1->Picture().copy();
        ShowLists();
        return;
    }
    // Numbers wider than the display's margin (northings): the margin grows and the map is
    // laid out again for the narrower plot.
    if (const int wanted = leftMarginForLabels(plotHeight); wanted > MapMarginLeft) {
        // The margin only grows here; setMargins brings it back. With 800 pixels, a margin going
        // from 60 to 90 narrows the plot from 740 to 710, and the scales must be worked out again.
        // The second pass does not repeat the reset of the choice, which the first has done.
        MapMarginLeft = wanted;
        RebuildLineMap(false, onlyPlaneNormal, LineMapDirection1, LineMapDirection2, planeNormal,
                       size.width() - MapMarginLeft - MapMarginRight, plotHeight);
    }
    RedrawLineMap();
    // RedrawLineMap begins with a blank image, so the marks of the current picks have to be
    // painted again after it.
    if (ShowCurrentPicks->isChecked()) ActualizeCurrentPicks(false, AnalysisPickView.CurrentPickColour, 2);
}

int TIntChoiceForm::leftMarginForLabels(int plotHeight) const
{
    // The labels the vertical axis draws (DrawLineMap's axis), measured in the number font.
    AxisInput input;
    input.MinValue = float(LineMapExtent.YMin);
    input.MaxValue = float(LineMapExtent.YMax);
    input.UnitsPerPixel = float(LineMapScaleY);
    input.Length = plotHeight;
    input.LengthY = plotHeight;
    input.Direction = -1;
    float increment = LineMapExtent.DY;
    // The axis layout reads this global switch. It is set to the map's own option for the one call
    // and put back right after, so that other displays keep their setting. A return added between
    // the two lines would leave it changed.
    const bool manual = ManualAxisIncrementsChecked;
    ManualAxisIncrementsChecked = LineMapOptions.CoordManualScaling;
    const AxisLayout layout = ComputeAxisLayout(input, increment);
    ManualAxisIncrementsChecked = manual;
    const QFontMetrics number(NumberFont.ToQFont(), &Image1->Picture());
    const QFontMetrics text(TextFont.ToQFont(), &Image1->Picture());
    int widest = 0;
    for (const AxisTick& tick : layout.Major) widest = std::max(widest, number.horizontalAdvance(AnsiToQString(tick.Label)));
    // A label ends 5 + margin / 8 pixels left of the plot; the axis title needs its band.
    const int textBand = static_cast<int>(std::nearbyint(1.25 * text.height()));
    // With margin m the label has m - m/8 - 5 pixels, so m must be at least 8 * (widest + 5) / 7;
    // adding 6 rounds the division up. For a widest label of 44 pixels: (8 * 49 + 6) / 7 = 56, and
    // 56 - 7 - 5 = 44. The band for the axis title is added on top.
    return textBand + (8 * (widest + 5) + 6) / 7;
}

void TIntChoiceForm::RedrawLineMap()
{
    ReadOptions();
    // Manual limits are read from their fields before each drawing, so the map follows what the
    // user typed last.
    if (CoordManualScaling->isChecked()) ReadCoordinateScalingValues();
    const QSize size = Image1->Picture().size();
    newBlankImage(size.width(), size.height());
    int plotWidth = size.width() - MapMarginLeft - MapMarginRight;
    int plotHeight = size.height() - MapMarginTop - MapMarginBottom;
    int top = MapMarginTop, left = MapMarginLeft;
    {
        // The painter lives in a block of its own, so it has finished with the picture before the
        // copy for Image1Work is taken.
        QPainter painter(&Image1->Picture());
        if (LoadBackgroundBitmap->Down() && ReadBackgroundCoordinates()) {
            // The background is placed with the scales of this drawing.
            if (plotWidth > 0 && plotHeight > 0 && LineMapExtentIsReal()) {
                // The scales are map units per pixel: an extent of 1000 over 500 pixels gives 2.
                // They are set here because the bitmap is drawn before DrawLineMap.
                LineMapScaleX = (LineMapExtent.XMax - LineMapExtent.XMin) / plotWidth;
                LineMapScaleY = (LineMapExtent.YMax - LineMapExtent.YMin) / plotHeight;
            }
            ShowBackgroundBitmap(painter, false);
            // The bitmap may reach beyond the plot, so the left and bottom margins are painted
            // white again before the axes are drawn there.
            painter.fillRect(QRect(0, 0, MapMarginLeft, size.height()), Qt::white);
            painter.fillRect(QRect(0, size.height() - MapMarginBottom, size.width(), MapMarginBottom), Qt::white);
        }
        DrawLineMap(painter, LineMapDirection1, LineMapDirection2, top, left, plotHeight, plotWidth, true);
    }
    // The finished map is kept as a copy. ActualizeActPosition and ActualizeCurrentPicks can start
    // from it again without a new drawing.
    Image1Work = Image1->Picture().copy();
    Image1->update();
    ShowLists();
}

void TIntChoiceForm::ResetView()
{
    const QSize box = ScrollBox1->size();
    // A zoom is nothing but a larger image, so an image of the box's size undoes it. A box of 600
    // by 500 gives 596 by 496, which leaves a little room for the frame.
    newBlankImage(box.width() - 4, box.height() - 4);
    UpdateInteractiveChoice(false, false);
    SpeedButton5->SetDown(false);
    SpeedButton4->SetDown(false);
}

// Marks one position on the finished map. With resetImage the clean copy is put back first, so the
// mark moves instead of leaving a trail. The copy itself is not changed, so the mark is gone after
// the next reset.
void TIntChoiceForm::ActualizeActPosition(double x, double y, bool resetImage, ColorValue colour, int size)
{
    // Without a built map the scales are not positive and a position has no pixel. Written this
    // way the test also stops a scale that is not a number.
    if (!(LineMapScaleX > 0.0) || !(LineMapScaleY > 0.0)) return;
    if (resetImage && !Image1Work.isNull()) Image1->Picture() = Image1Work.copy();
    {
        QPainter painter(&Image1->Picture());
        MarkLineMapPosition(painter, x, y, colour, size);
    }
    Image1->update();
    ShowLists();
}

void TIntChoiceForm::ActualizeCurrentPicks(bool resetImage, ColorValue colour, int size)
{
    if (resetImage && !Image1Work.isNull()) Image1->Picture() = Image1Work.copy();
    {
        QPainter painter(&Image1->Picture());
        DrawLineMapCurrentPicks(painter, colour, size);
    }
    // Unlike a position mark, the picks go into the clean copy, so they stay when
    // ActualizeActPosition restores it.
    Image1Work = Image1->Picture().copy();
    Image1->update();
}

// ---- Choosing ------------------------------------------------------------------------------------------

void TIntChoiceForm::ShowAllLinesClick(bool reset)
{
    // Lists the files of the chosen folder that match the filter, then rebuilds the map. With
    // reset the rebuild also clears the choice numbering; "show all lines" passes false,
    // "ResetChoice" passes true.
    FillLineMapInputList(QStringToAnsi(Filepath->currentText()), QStringToAnsi(FileFilter->text()));
    DoubleNameBox->hide();
    UpdateInteractiveChoice(reset, false);
}

void TIntChoiceForm::showChosenSection()
{
    if (!ShowOnlyProfile->isChecked() || ChosenLineCount <= 0) return;
    const QPoint origin = Image1->mapToGlobal(QPoint(0, 0));
    ShowChosenLineSection(origin.x(), origin.y());
}

// Handles a click on the map, given in map coordinates with y first. One line at the point changes
// the choice at once; several open the name box, and DoubleNameBoxClickCheck carries on from
// there.
void TIntChoiceForm::ChooseLineAtPointClick(double y, double x)
{
    ReadOptions();
    // With the profile window switched on, each click starts a fresh choice, so the section shown
    // belongs to the line just clicked.
    if (ShowOnlyProfile->isChecked()) ShowAllLinesClick(true);
    const LineChoiceResult result = ChooseLineAtPoint(MaxChosenLines, y, x);
    if (!result.Coincident.empty()) {
        FFilling = true;
        DoubleNameBox->clear();
        for (int k : result.Coincident) {
            // The numbers in Coincident count from 1 and the list from 0: number 3 is entry 2.
            const LineMapListEntry& e = LineMapInputList[static_cast<std::size_t>(k - 1)];
            auto* item = new QListWidgetItem(AnsiToQString(e.Name), DoubleNameBox);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(e.Checked ? Qt::Checked : Qt::Unchecked);
        }
        FFilling = false;
        DoubleNameBox->show();
        DoubleNameBox->raise();
    } else {
        DoubleNameBox->hide();
        if (result.Changed) RedrawLineMap();
    }
    if (LineMapMode != 7) showChosenSection();
}

void TIntChoiceForm::InputListBoxClickCheck(int index)
{
    if (LineMapMode == 3 || LineMapMode == 5 || LineMapMode == 7) {
        // The geometry modes choose nothing: the tick stays as the user set it.
        if (index >= 0 && index < static_cast<int>(LineMapInputList.size()) && index < InputListBox->count())
            LineMapInputList[static_cast<std::size_t>(index)].Checked =
                InputListBox->item(index)->checkState() == Qt::Checked;
        return;
    }
    ReadOptions();
    if (index >= 0 && index < InputListBox->count())
        LineMapInputCheck(index, InputListBox->item(index)->checkState() == Qt::Checked);
    // The redraw ends in ShowLists, which sets the ticks again from LineMapInputList. What the
    // user sees is thus what the shared list holds, even if it differs from the click.
    RedrawLineMap();
}

void TIntChoiceForm::DoubleNameBoxClickCheck(int index)
{
    if (index < 0 || index >= DoubleNameBox->count()) return;
    // Name and tick are read before anything else, since the steps below may refill the input
    // list. The box has its own row numbers, so the line is looked up by name, and each entry with
    // that name gets the tick.
    const std::string name = QStringToAnsi(DoubleNameBox->item(index)->text());
    const bool checked = DoubleNameBox->item(index)->checkState() == Qt::Checked;
    ReadOptions();
    if (ShowOnlyProfile->isChecked()) ShowAllLinesClick(true);
    for (int i = 0; i < static_cast<int>(LineMapInputList.size()); ++i)
        if (LineMapInputList[static_cast<std::size_t>(i)].Name == name) LineMapInputCheck(i, checked);
    DoubleNameBox->hide();
    RedrawLineMap();
    showChosenSection();
}

// A current row below 0 means that no line is selected, and the key then does nothing.
void TIntChoiceForm::OutputListBoxKeyDown(int key)
{
    if (key != Qt::Key_Delete || OutputListBox->currentRow() < 0) return;
    LineMapOutputDelete(OutputListBox->currentRow());
    RedrawLineMap();
}

// Passes the choice on by mode: mode 1 fills the slots of the analysis window, mode 2 the file
// list of the 3D window. In other modes, or when the target window does not exist, only
// LineMapHandOver is filled.
void TIntChoiceForm::HandOverChoice()
{
    LineMapHandOverChoice();
    const LineMapHandOverType& h = LineMapHandOver;
    if (LineMapMode == 1 && DataAnalysis && !LineMapOutputList.empty()) {
        // The analysis window's slots, its loaded-file count and second-line flag; it then
        // opens them with the line map as the sender. Without a chosen line its files stay, and
        // so they do when the user keeps the work the window holds on its file.
        if (!AnalysisFileMayChange(*DataAnalysis)) {
            LineMapHandOver.HandedOver = false;
            return;
        }
        SlotFileName[1] = h.SlotNames[1];
        SlotFileName[2] = h.SlotNames[2];
        // Slots 1 and 2 are written in any case, so an empty second name replaces an old one.
        // Higher slots are written up to the loaded count only: a count of 4 writes slots 3 and 4.
        for (int k = 3; k <= h.LoadedFileCount; ++k)
            SlotFileName[static_cast<std::size_t>(k)] = h.SlotNames[static_cast<std::size_t>(k)];
        PanelCount = h.LoadedFileCount;
        ShowSecondLine = h.SecondFileShown;
        OpenAnalysisProfile(*DataAnalysis, this);
    } else if (LineMapMode == 2 && Viewer3D) {
        // The 3D window's list of 2D files, which it then shows.
        View3DShownFileCount = h.FileCount3D;
        if (h.FileCount3D <= 0) return;
        // The 3D names count from 1, the handed-over files from 0. With 2 files, names 1 and 2
        // take entries 0 and 1, and the remaining names are emptied so that no earlier file stays
        // listed.
        for (int i = 1; i <= View3DMaxWindows; ++i)
            View3DFileNames[static_cast<std::size_t>(i)] =
                i <= h.FileCount3D ? h.Files3D[static_cast<std::size_t>(i - 1)] : std::string();
        Qdx3DChoiceAdapter window(*Viewer3D);
        Choose3DFile(window, ChoiceSender::IntChoiceForm);
    }
}

void TIntChoiceForm::PlotProfilesClick() { HandOverChoice(); }

// The close button hands the choice over before closing, whereas Escape closes without doing so.
// The picks read by ShowPicksClick are dropped first, as the object outlives its closing and would
// show them again.
void TIntChoiceForm::CloseButtonClick()
{
    LineMapPickSet = {};
    if (ShowPicks->Down()) {
        ShowPicks->SetDown(false);
        ResetView();
    }
    // The window that receives the choice may close the map itself.
    const QPointer<TIntChoiceForm> self(this);
    HandOverChoice();
    if (self) close();
}

void TIntChoiceForm::profileLineShowOtherLinesClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.filter = "data (*.??T)|*.??T";
    request.initialDirectory = LineMapListDirectory;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    // Leaves out files that are already the window's own lines, which take the first
    // CurrentLineCount entries. Each is compared with and without the folder, because the entries
    // may hold either form. With no file chosen nothing is added and the map is just drawn again.
    for (const std::string& name : chosen) {
        const bool current = std::any_of(LineMapInputList.begin(),
                                         LineMapInputList.begin() + std::min<std::ptrdiff_t>(
                                             CurrentLineCount, static_cast<std::ptrdiff_t>(LineMapInputList.size())),
                                         [&](const LineMapListEntry& e) { return SameTextAscii(LineMapListDirectory + e.Name, name) || SameTextAscii(e.Name, name); });
        if (!current) LineMapInputList.push_back({name, false});
    }
    ResetView();
}

void TIntChoiceForm::profileLineResetOtherLinesClick()
{
    // The count is held between 0 and the length of the list, since files left out by FormShow can
    // make CurrentLineCount larger than the list. The entries behind it are the added lines that
    // go away.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, CurrentLineCount)),
                                                LineMapInputList.size());
    std::vector<LineMapListEntry> current;
    for (std::size_t i = 0; i < n; ++i) current.push_back({LineMapListDirectory + LineMapInputList[i].Name, false});
    LineMapInputList = current;
    ResetView();
}

// ---- Mouse, zoom and the table link ---------------------------------------------------------------------

void TIntChoiceForm::SpeedButton6Click()
{
    // Arms a single zoom: Image1MouseUp disarms it and releases the button. Until then a press on
    // the map starts the band and does not choose a line.
    ManualZoomArmed = true;
    SpeedButton6->SetDown(true);
}

void TIntChoiceForm::Image1MouseDown(int px, int py)
{
    double x = 0, y = 0;
    ShowLineMapPosition(px, py, y, x);
    ShowLists();
    // An armed zoom comes before all else; after that mode 7 links the click to the trace-header
    // table, and the other modes take it as a choice of line.
    if (ManualZoomArmed) {
        ZoomX0 = ZoomX1 = px;
        ZoomY0 = ZoomY1 = py;
        ZoomDragging = true;
        ZoomBand->setGeometry(QRect(px, py, 0, 0));
        ZoomBand->show();
    } else if (LineMapMode == 7) {
        tableLink(x, y);
    } else {
        ChooseLineAtPointClick(y, x);
    }
}

void TIntChoiceForm::Image1MouseMove(int px, int py)
{
    double x = 0, y = 0;
    ShowLineMapPosition(px, py, y, x);
    // Only the two readout rows are set here. ShowLists would rebuild both line lists on each
    // movement of the mouse.
    ShowCoordinates->item(0)->setText(AnsiToQString(LineMapReadout[0]));
    ShowCoordinates->item(1)->setText(AnsiToQString(LineMapReadout[1]));
    if (ManualZoomArmed && ZoomDragging) {
        ZoomX1 = px, ZoomY1 = py;
        ZoomBand->setGeometry(QRect(QPoint(ZoomX0, ZoomY0), QPoint(ZoomX1, ZoomY1)).normalized());
    }
}

void TIntChoiceForm::Image1MouseUp(int px, int py)
{
    double x = 0, y = 0;
    ShowLineMapPosition(px, py, y, x);
    ShowLists();
    if (!(ManualZoomArmed && ZoomDragging)) return;
    ZoomBand->hide();
    ZoomDragging = ManualZoomArmed = false;
    SpeedButton6->SetDown(false);
    SpeedButton2->SetDown(false);
    const int dx = std::abs(ZoomX1 - ZoomX0), dy = std::abs(ZoomY1 - ZoomY0);
    // A click without movement, or a band with no width or height, ends the zoom and leaves the
    // map as it is.
    if (dx <= 0 || dy <= 0) return;
    // The upper left corner is turned into map coordinates while the old image and scales still
    // hold. After the rebuild it is turned back into pixels to find the place to scroll to.
    const double xl = LineMapX(std::min(ZoomX0, ZoomX1)), yt = LineMapY(std::min(ZoomY0, ZoomY1));
    int w = 0, h = 0;
    const QSize image = Image1->Picture().size();
    if (LineMapZoomSize(ScrollBox1->width(), ScrollBox1->height(), image.width(), image.height(), dx, dy, w, h))
        ShowNotice(LineMapZoomMessage);
    newBlankImage(w, h);
    UpdateInteractiveChoice(false, false);
    ScrollBox1->horizontalScrollBar()->setValue(LineMapPixelX(xl));
    // The vertical axis runs upwards, so pixels count down from YMax. With YMax 500, a corner at
    // 400 and 0.5 units per pixel, the bar goes to 200 plus the top margin.
    ScrollBox1->verticalScrollBar()->setValue(MapMarginTop + static_cast<int>(std::nearbyint(
                                                                 (LineMapExtent.YMax - yt) / LineMapScaleY)));
}

void TIntChoiceForm::tableLink(double x, double y)
{
    TTraceHeaderTabellaForm* table = TraceHeaderTabellaForm;
    if (!table) return;
    // Table rows count from 1 and model rows from 0, hence the row - 1 below. A result under 1
    // means that no receiver was found.
    const int row = NearestReceiverRow(table->Table, x, y);
    if (row < 1) return;
    QTableView* grid = table->StringGrid1;
    const QModelIndex index = grid->model()->index(row - 1, 0);
    grid->scrollTo(index, QAbstractItemView::PositionAtTop);
    grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A click normally just selects the nearest receiver's row. It goes on to interpolate only
    // with the button down and the box for all ticked.
    if (!(table->Interpolate->Down() && table->InterpolateAll->isChecked())) return;
    auto markRow = [&](int r) {
        ActualizeActPosition(table->Table.value(r, TableReceiverXColumn), table->Table.value(r, TableReceiverYColumn),
                             true, 0xFF0000, 3);
    };
    // Interpolation takes two clicks. The first stores its row and marks it on the map; the second
    // fills the rows between the stored row and its own, then releases the button and refreshes
    // the geometry and the table.
    if (table->InterpolationPending) {
        table->InterpolationRow = row;
        table->InterpolationPending = false;
        markRow(row);
        return;
    }
    InterpolateTableRows(table->Table, table->InterpolationRow, row);
    table->Model->Changed();
    markRow(row);
    table->Interpolate->SetDown(false);
    table->ViewGeometryClick();
    table->TableChanged = true;
}

// ---- Picks and xy data ------------------------------------------------------------------------------------

void TIntChoiceForm::ShowPicksClick()
{
    if (!ShowPicks->Down()) {
        // Releasing the button throws the picks away, and pressing it again asks for files anew.
        LineMapPickSet = {};
        ReadOptions();
        RedrawLineMap();
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.initialDirectory = ProjectPath("LINEDATA");
    request.filter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV";
    std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) {
        // After a cancelled dialog the button shows what is really held: it stays down only if
        // earlier picks are still there.
        ShowPicks->SetDown(LineMapPickSet.Count() > 0);
        return;
    }
    std::sort(chosen.begin(), chosen.end());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        bool error = false;
        PickFileReading reading;
        // The first file is read with Replace set, the later ones without, so that they join it in
        // one set. The names are sorted beforehand, so the order of clicking in the dialog has no
        // effect.
        reading.Replace = i == 0;
        ReadPickFile(LineMapPickSet, error, chosen[i], reading);
    }
    ShowPicks->SetDown(LineMapPickSet.Count() > 0);
    ResetView();
}

void TIntChoiceForm::ShowXYDataClick()
{
    if (!ShowXYData->Down()) {
        ReadOptions();
        RedrawLineMap();
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = ProjectPath("ASCII");
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    std::vector<std::string> chosen = ShowFileDialog(request);
    // If the window is no longer visible after the file dialog, it is shown again before the map
    // is redrawn.
    if (onTop && !isVisible()) show();
    if (chosen.empty()) return;
    LineMapXYDataFile = chosen.front();
    ResetView();
}

// ---- Window events ------------------------------------------------------------------------------------------

void TIntChoiceForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through close(), so that closeEvent runs and releases the controls of the window
        // that opened the map.
        close();
        return;
    }
    if (PasteBackground(event)) return;
    QDialog::keyPressEvent(event);
}

bool TIntChoiceForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OutputListBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            OutputListBoxKeyDown(key);
            // The key is used up here, so the list does not see it a second time. Other keys go on
            // as usual.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TIntChoiceForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A new window size draws the map afresh at the size of the scroll box, which also ends a
    // zoom. Size events during the setup in FormShow are passed over.
    if (FInitialised && isVisible()) ResetView();
}

void TIntChoiceForm::closeEvent(QCloseEvent* event)
{
    if (LineMapMode == 3 || LineMapMode == 5 || LineMapMode == 7) UseTraceHeaderCoordinates->setChecked(false);
    // The pick-projection control of the window that opened the map is switched off.
    if (LineMapMode == 4 && Viewer3D) {
        // Signals are blocked so that the untick does not start the handler of the 3D window's
        // control while the map is closing.
        const QSignalBlocker quiet(Viewer3D->PickShowXYProjection);
        Viewer3D->PickShowXYProjection->setChecked(false);
    }
    if (LineMapMode == 6 && TravelTimeAnalysisForm) TravelTimeAnalysisForm->showpickxyprojection1->setChecked(false);
    // The analysis window's two map items and, in mode 5, its geometry button are released.
    if (DataAnalysis) {
        DataAnalysis->profileline1->setChecked(false);
        DataAnalysis->linepositions1->setChecked(false);
        if (LineMapMode == 5) DataAnalysis->ShowShotReceiverGeometry->SetDown(false);
    }
    // Kept outside the object, so the size is there for the next FormShow even if the window is
    // deleted in between.
    SavedWidth = width();
    SavedHeight = height();
    CloseSectionImageView();
    QDialog::closeEvent(event);
}

TIntChoiceForm* OpenLineMap(QWidget* owner, const LineMapOpening& opening)
{
    // There is one map window at a time. The first caller becomes its Qt parent; later callers get
    // the same window, linked to their profile and filled anew by FormShow.
    if (!IntChoiceForm) IntChoiceForm = new TIntChoiceForm(owner);
    // The map shows the lines of the window that opens it (it shows itself in FormShow).
    LinkToProfile(IntChoiceForm, WindowProfile::Of(owner));
    IntChoiceForm->FormShow(opening);
    IntChoiceForm->KeepOnScreen();
    // The map shows the lines of its window's file and its tools act on that file: when the
    // window loads another file, a map of the window's one file shows the new file's lines;
    // any other map closes.
    const bool windowFile = opening.Files.size() == 1 && opening.Files.front() == SlotFileName[1];
    // The handler outlives this call, so it holds its own copy of opening, whose file list it
    // replaces at each load. It returns true after showing the new file and false when the map
    // does not go with the window's one file.
    FollowWindowFile(IntChoiceForm, [opening = LineMapOpening(opening), windowFile]() mutable {
        if (!windowFile || SlotFileName[1].empty() || !IntChoiceForm) return false;
        opening.Files = {SlotFileName[1]};
        IntChoiceForm->FormShow(opening);
        return true;
    });
    return IntChoiceForm;
}

void WarnLineMapZeroCoordinates()
{
    // The flag is only read here, so each call warns again as long as it stays set.
    if (ZeroCoordinatesFound)
        ShowMessageOver(IntChoiceForm, MessageKind::Warning, "0 values for traceheadercoordinates found", mbOK);
}

void TIntChoiceForm::WidenInputList()
{
    auto* column = findChild<QScrollArea*>(QStringLiteral("ControlScrollBox"));
    // Works from the present width, so each call doubles the list once more.
    const int listWidth = 2 * InputListBox->width();
    InputListBox->setFixedWidth(listWidth);
    if (!column || !column->widget() || !column->widget()->layout()) return;
    // The column holds the list with its margins, its frame and a vertical scroll bar.
    const QMargins margins = column->widget()->layout()->contentsMargins();
    // A list widened to 600 with margins of 9 and 9, a frame of 1 on each side and a scroll bar of
    // 15 needs 635. From a column of 330 it grows by 305, and the window grows by the same amount
    // so that the map keeps its width.
    const int needed = listWidth + margins.left() + margins.right() + 2 * column->frameWidth() +
                       column->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, column);
    const int grow = needed - column->width();
    if (grow <= 0) return;
    column->setFixedWidth(needed);
    resize(width() + grow, height());
    KeepOnScreen();
}

void TIntChoiceForm::KeepOnScreen()
{
    // A window not yet placed on a screen is fitted to the primary one.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Within the screen with its frame, title bar included (counted before the window manager
    // has framed the map, too); its left and top edges stay on the screen when even the
    // smallest size is larger.
    resize(size().boundedTo(area.size().shrunkBy(WindowFrameMargins(this))));
    PlaceWindowInArea(this, area);
}

void CloseLineMap()
{
    // The section view is closed before the window that may own it. Deleting the map does not run
    // its closeEvent, so no size is stored on this way; with no map open the delete does nothing.
    CloseSectionImageView();
    delete IntChoiceForm;
    IntChoiceForm = nullptr;
}
