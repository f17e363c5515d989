// The controls of the 3D window: menus, the tool panel, the view area, the options column and
// the cube options, each under its name and in its design state.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "display/ui/DialogControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/FormMenus.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int Panel1Height = 68;
// Shared by both option columns, ScrollGroupBox and Cube3DOptions, so that one can take the
// other's place without the view area changing its width.
constexpr int OptionsColumnWidth = 244;
// Edge length for both the picture and the widget of CubeImage and CubeImageXYZ. One value for the
// two keeps the 62 by 62 drawing from being cropped or padded.
constexpr int CubeIconSize = 62;

// Speed-button groups: buttons of one group release each other.
enum SpeedGroup {
    // Passed for the button that merely names the data kind and for "next" and "pred", which
    // trigger a step and have no partner to release.
    NoGroup = 0,
    CutDirectionGroup = 1,
    ArrangementGroup = 2,
    // The xyz button has a number of its own, so pressing it does not release "Windows", "Scroll"
    // or "3D-cube" through the group. Any coupling between them has to come from ArrangementClick,
    // which all four share.
    XYZGroup = 3,
    IndividualCutGroup = 4,
    OptionsGroup = 5,
    RedrawGroup = 6,
    ResetGroup = 7,
    MagnifierGroup = 8,
    PickGroup = 9,
    EffectsGroup = 10,
    CubePlaneGroup = 11,
    CopyGroup = 12,
    AutoscrollGroup = 13,
};

// The parent owns the panel. A plain QFrame draws no border, so panels that group controls
// invisibly are used as returned, and those that should look like a strip or box get StyledPanel
// from the caller.
QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// A blank picture is made just when both sizes are positive; passing one of them alone has no
// effect. With the defaults the image has a name but no picture yet, so something has to give it
// one before it is painted on.
TImage* NewImage(QWidget* parent, const char* name, int w = 0, int h = 0)
{
    auto* image = new TImage(parent);
    image->setObjectName(QString::fromLatin1(name));
    if (w > 0 && h > 0) {
        image->resize(w, h);
        image->NewBlankPicture(w, h);
    }
    return image;
}

// The content keeps its own size and the area shows scroll bars when the content is larger, which
// suits the cut images. The option columns switch widgetResizable back on after the call.
QScrollArea* NewScrollBox(QWidget* parent, const char* name)
{
    auto* box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setWidgetResizable(false);
    box->setBackgroundRole(QPalette::Base);
    return box;
}

TTrackBar* NewTrackBar(QWidget* parent, const char* name) { return new TTrackBar(QString::fromLatin1(name), parent); }

// The range has to be set before the value: a fresh QScrollBar ends at 99 and clamps, so a start
// angle of 120 set first would end up as 99. Both 0 and 360 can be reached and mean the same
// direction.
QScrollBar* NewAngleBar(QWidget* parent, const char* name, int value)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 360);
    bar->setValue(value);
    return bar;
}

// A small picture with a word in it, for the option pictures of the data kinds.
TImage* NewKindPicture(QWidget* parent, const char* name, const char* word)
{
    // Both sizes are given so that NewImage makes the 40 by 20 picture; the painter below needs an
    // existing picture to draw on. Painting ends when the painter goes out of scope on return.
    TImage* image = NewImage(parent, name, 40, 20);
    QPainter canvas(&image->Picture());
    canvas.drawText(image->Picture().rect(), Qt::AlignCenter, QString::fromLatin1(word));
    // Starts hidden. A hidden widget takes no room in a layout, so the row with the kind pictures
    // stays collapsed until one of them is shown.
    image->setVisible(false);
    return image;
}

// Widgets one above the other in a layout of their parent (they stay its children, so that
// speed buttons keep their group).
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets)
{
    // The layout is made without a parent, so nobody owns it until the caller hands it to
    // addLayout. At that moment Qt moves the widgets to the parent widget of the outer layout,
    // which changes nothing as long as that is already their parent. Passing controls of another
    // panel would reparent them and break up their speed-button group. The controls must exist
    // before the call, since the list takes the pointer values of that moment.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* w : widgets) column->addWidget(w);
    return column;
}

} // namespace

// The range 0 to 10 is a starting value: the three bars of the xyz-cuts are narrowed to 1 to 1
// right after they are made, while TrackBar2 keeps 0 to 10 until its range is set for the data.
// The name is a constructor argument so that a bar is never without one.
TTrackBar::TTrackBar(const QString& objectName, QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(objectName);
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
}

// Passes this window as the receiver, so the handler must be a member of it. Several items may
// share one handler, as the 3D-file entries share FileChoiceClick; the QObject* parameter is there
// for telling the callers apart.
QAction* TQdx3DAnalysis::AddItem(QMenu* menu, const char* name, const char* caption,
                                void (TQdx3DAnalysis::*handler)(QObject*), bool checkable)
{
    return AddFormMenuItem(this, menu, name, caption, handler, checkable);
}

// The group number applies among buttons of the same parent, so buttons that release each other
// need both the same number and the same parent widget. The handler may be null, as for
// SpeedButton18.
TSpeedButton* TQdx3DAnalysis::AddSpeedButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                                            int group, void (TQdx3DAnalysis::*handler)(QObject*))
{
    return AddFormSpeedButton(this, parent, name, caption, hint, group, handler);
}

// Entries appear in the order of the calls, so moving a call moves the entry. A menu has to be
// created before its items and submenus, because its pointer is passed to them. The name strings
// repeat the member names, and a lookup by object name is case-sensitive, so both must be changed
// together.
void TQdx3DAnalysis::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Without a third argument the menu has no parent menu and belongs to the bar, as File1, View1
    // and Plot1 do. A submenu passes the menu it hangs in, so File1 must already be assigned when
    // Primary3DFile1 is made.
    auto menu = [bar](const char* name, const char* caption, QMenu* parent = nullptr) {
        return AddNamedMenu(bar, name, caption, parent);
    };
    // One handler for all data kinds of the first file, the second file and the 2D files, and also
    // for the reload entry. A new kind added with it must be recognised in FileChoiceClick too.
    const auto choose = &TQdx3DAnalysis::FileChoiceClick;

    File1 = menu("File1", "&File");
    Primary3DFile1 = menu("Primary3DFile1", "3D-file", File1);
    rohdata1 = AddItem(Primary3DFile1, "rohdata1", "rohdata", choose);
    procdata1 = AddItem(Primary3DFile1, "procdata1", "procdata", choose);
    procdatafilter1 = AddItem(Primary3DFile1, "procdatafilter1", "procdata - filter", choose);
    // This name begins with a small v, its counterpart in the second menu, VozuVoz3I2, with a
    // capital. Object names are compared with case, so neither can be derived from the other by
    // swapping the digit.
    vozuVoz3I1 = AddItem(Primary3DFile1, "vozuVoz3I1", "VozuVoz3i-data", choose);
    N3Dfile1 = AddItem(Primary3DFile1, "N3Dfile1", "3D-file of the project", choose);
    Secondary3DFile1 = menu("Secondary3DFile1", "second 3D-file", File1);
    rohdata2 = AddItem(Secondary3DFile1, "rohdata2", "rohdata", choose);
    procdata2 = AddItem(Secondary3DFile1, "procdata2", "procdata", choose);
    procdatafilter2 = AddItem(Secondary3DFile1, "procdatafilter2", "procdata - filter", choose);
    VozuVoz3I2 = AddItem(Secondary3DFile1, "VozuVoz3I2", "VozuVoz3i-data", choose);
    Several2DFiles1 = menu("Several2DFiles1", "several 2D-files", File1);
    rohdata3 = AddItem(Several2DFiles1, "rohdata3", "rohdata", choose);
    procdata3 = AddItem(Several2DFiles1, "procdata3", "procdata", choose);
    procdatafilter3 = AddItem(Several2DFiles1, "procdatafilter3", "procdata - filter", choose);
    // Goes to LineMapChoiceClick and not to FileChoiceClick like its three neighbours, because the
    // lines are chosen interactively and not by data kind.
    intchoice3 = AddItem(Several2DFiles1, "intchoice3", "interactive line choice", &TQdx3DAnalysis::LineMapChoiceClick);
    Import3DFile = AddItem(File1, "Import3DFile", "reload 3D-file", choose);
    File1->addSeparator();
    CopyToClipboard1 = AddItem(File1, "CopyToClipboard1", "copy to clipboard", &TQdx3DAnalysis::CaptureClick);
    CopyToFile1 = AddItem(File1, "CopyToFile1", "copy to file", &TQdx3DAnalysis::CaptureClick);
    Image1ToClipboard1 = AddItem(File1, "Image1ToClipboard1", "window 1 to clipboard", &TQdx3DAnalysis::CaptureClick);
    // Checkable, so the entry keeps an on or off state between clicks, unlike the three copy
    // commands above it, which run once per click.
    createMPEGfile1 = AddItem(File1, "createMPEGfile1", "create MPEG-file", &TQdx3DAnalysis::MovieClick, true);

    View1 = menu("View1", "&View");
    // Both file entries are checkable and share SecondFileClick. They are set up as two
    // independent ticks, so if one should clear the other, the handler has to do it.
    Second3DFile = AddItem(View1, "Second3DFile", "second 3D-file", &TQdx3DAnalysis::SecondFileClick, true);
    overlaid3Dfile1 = AddItem(View1, "overlaid3Dfile1", "overlaid 3D-file", &TQdx3DAnalysis::SecondFileClick, true);
    Picksfor3Dfile1 = AddItem(View1, "Picksfor3Dfile1", "picks for 3D-file", &TQdx3DAnalysis::CubeOptionClick, true);
    Coredata1 = AddItem(View1, "Coredata1", "core data", &TQdx3DAnalysis::CubeOptionClick, true);
    N3Dcube1 = AddItem(View1, "N3Dcube1", "3D-cube of points", &TQdx3DAnalysis::CubeViewClick, true);
    ShowColorBars = AddItem(View1, "ShowColorBars", "color bars", &TQdx3DAnalysis::ShowColorBarsClick, true);
    // Reaches the same handler as StatGlassWinButton of the tool panel. MagnifierClick is
    // therefore called for a menu action as well as for a speed button and must not assume either
    // type.
    MagnifyingGlass2 = AddItem(View1, "MagnifyingGlass2", "magnifying glass in a window", &TQdx3DAnalysis::MagnifierClick);

    Plot1 = menu("Plot1", "&Plot");
    Options1 = AddItem(Plot1, "Options1", "options", &TQdx3DAnalysis::Options1Click);
    RedrawMenuItem = AddItem(Plot1, "RedrawMenuItem", "redraw", &TQdx3DAnalysis::RedrawClick);
    WindowsRedrawMenuItem = AddItem(Plot1, "WindowsRedrawMenuItem", "redraw windows, keep ranges", &TQdx3DAnalysis::RedrawClick);
    // A disabled action does not fire, so this entry cannot reach RedrawClick until it is enabled.
    // The entry that keeps the ranges and SpeedButton16 use the same handler and are separate
    // switches: enabling one leaves the others as they are.
    RedrawMenuItem->setEnabled(false);
}

// Works in four steps: make the controls, stack them into short columns, set the buttons of the
// design state, and build the separate strip for picks. The controls must come first, because the
// columns take their pointers. ClientArea must exist beforehand, as it is the parent of both
// panels.
void TQdx3DAnalysis::BuildToolPanel()
{
    Panel1 = NewPanel(ClientArea, "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    QFont small = Panel1->font();
    // One point smaller than the inherited font but not below 6: 9 becomes 8, and 6.5 becomes 6. A
    // font given in pixels reports -1 as its point size, which would give -2; the lower limit
    // turns that into 6 as well, so setPointSizeF never gets a negative size.
    small.setPointSizeF(std::max(small.pointSizeF() - 1.0, 6.0));
    Panel1->setFont(small);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    const auto direction = &TQdx3DAnalysis::CutDirectionClick;
    const auto arrangement = &TQdx3DAnalysis::ArrangementClick;

    // SpeedButton18 names the kind of the loaded data; as a button it has no function.
    SpeedButton18 = AddSpeedButton(Panel1, "SpeedButton18", "3D-raw", "", NoGroup, nullptr);
    DisableUnofferedControl(SpeedButton18);
    const auto partFile = &TQdx3DAnalysis::PartFileClick;
    // Both directions share PartFileClick and start disabled, since there is no current file whose
    // neighbours could be opened. They have to be enabled once a directory is known.
    SpeedButton22 = AddSpeedButton(Panel1, "SpeedButton22", "next", "next file of the directory", NoGroup, partFile);
    SpeedButton23 = AddSpeedButton(Panel1, "SpeedButton23", "pred", "previous file of the directory", NoGroup, partFile);
    SpeedButton22->setEnabled(false);
    SpeedButton23->setEnabled(false);

    // The cut directions, which only a single 3D file has.
    SingleFileControl = NewPanel(Panel1, "SingleFileControl");
    // The three direction buttons have SingleFileControl as their parent, so they form one group
    // inside it, and the whole set with its labels can be hidden or disabled through that single
    // panel. Moving one of them to Panel1 would take it out of the group.
    SpeedButton1 =
        AddSpeedButton(SingleFileControl, "SpeedButton1", "X-Cuts", "cuts perpendicular to x", CutDirectionGroup, direction);
    SpeedButton2 =
        AddSpeedButton(SingleFileControl, "SpeedButton2", "Y-Cuts", "cuts perpendicular to y", CutDirectionGroup, direction);
    SpeedButton3 = AddSpeedButton(SingleFileControl, "SpeedButton3", "Slices", "time slices", CutDirectionGroup, direction);
    yscansLabel = NewLabel(SingleFileControl, "yscansLabel", "y-scans");
    XScansLabel = NewLabel(SingleFileControl, "XScansLabel", "x-scans");
    auto* directions = new QHBoxLayout(SingleFileControl);
    directions->setContentsMargins(0, 0, 0, 0);
    directions->setSpacing(2);
    // The label names the scans that lie in the cut, not the axis of the button. A cut
    // perpendicular to x runs along y, so "y-scans" stands below "X-Cuts", and "x-scans" below
    // "Y-Cuts".
    directions->addLayout(Column({SpeedButton1, yscansLabel}));
    directions->addLayout(Column({SpeedButton2, XScansLabel}));
    directions->addWidget(SpeedButton3);
    // "Windows", "Scroll" and "3D-cube" exclude each other through ArrangementGroup. The xyz
    // button calls the same handler from a different group, so ArrangementClick sees four buttons
    // although the group has three.
    SpeedButton4 = AddSpeedButton(Panel1, "SpeedButton4", "Windows", "several cuts in a grid of windows", ArrangementGroup,
                                  arrangement);
    SpeedButton5 =
        AddSpeedButton(Panel1, "SpeedButton5", "Scroll", "one cut chosen with the track bar", ArrangementGroup, arrangement);
    SpeedButton19 = AddSpeedButton(Panel1, "SpeedButton19", "3D-cube", "cube display", ArrangementGroup, arrangement);
    SpeedButton25 =
        AddSpeedButton(Panel1, "SpeedButton25", "xyz-cuts", "x-cut, y-cut and time slice side by side", XYZGroup, arrangement);
    SpeedButton24 = AddSpeedButton(Panel1, "SpeedButton24", "indiv. cut", "individual cut", IndividualCutGroup,
                                  &TQdx3DAnalysis::IndividualCutClick);
    SpeedButton6 =
        AddSpeedButton(Panel1, "SpeedButton6", "Options", "show the options", OptionsGroup, &TQdx3DAnalysis::SpeedButton6Click);
    SpeedButton16 = AddSpeedButton(Panel1, "SpeedButton16", "Redraw", "redraw the views", RedrawGroup, &TQdx3DAnalysis::RedrawClick);
    SpeedButton17 = AddSpeedButton(Panel1, "SpeedButton17", "Reset", "reset the zoom and redraw", ResetGroup, &TQdx3DAnalysis::ResetZoomClick);
    NonCubeControl2 = NewPanel(Panel1, "NonCubeControl2");
    // The two glasses share a group, so at most one is down. Their own panel allows both to be
    // hidden at once when the display has no use for them.
    StatGlassButton = AddSpeedButton(NonCubeControl2, "StatGlassButton", "Glass", "magnifying glass", MagnifierGroup,
                                     &TQdx3DAnalysis::GlassClick);
    StatGlassWinButton = AddSpeedButton(NonCubeControl2, "StatGlassWinButton", "Glass-W", "magnifying glass in a window",
                                        MagnifierGroup, &TQdx3DAnalysis::MagnifierClick);
    auto* glasses = new QVBoxLayout(NonCubeControl2);
    glasses->setContentsMargins(0, 0, 0, 0);
    glasses->setSpacing(0);
    glasses->addWidget(StatGlassButton);
    glasses->addWidget(StatGlassWinButton);
    SpeedPick = AddSpeedButton(Panel1, "SpeedPick", "Pick", "pick mode", PickGroup, &TQdx3DAnalysis::PickModeClick);
    Effects = AddSpeedButton(Panel1, "Effects", "Effects", "image effects", EffectsGroup, &TQdx3DAnalysis::EffectsClick);
    SpeedButton0 = AddSpeedButton(Panel1, "SpeedButton0", "Copy", "copy the view to the clipboard", CopyGroup, &TQdx3DAnalysis::CaptureClick);

    NonCubeControl = NewPanel(Panel1, "NonCubeControl");
    WindowCombinationLabel = NewLabel(NonCubeControl, "WindowCombinationLabel", "windows x/y");
    WindowCombinations = new QComboBox(NonCubeControl);
    WindowCombinations->setObjectName(QStringLiteral("WindowCombinations"));
    // Readers of a radio group work with the index: 0 is "rows" and 1 is "colums". Inserting an
    // entry in front would shift the meaning of every later index, which holds for the other radio
    // groups too.
    SortGroup1 = NewRadioGroup(NonCubeControl, "SortGroup1", "sort by", {"rows", "colums"});
    SortGroup1->SetItemIndex(0);
    DistortionFree = NewCheckBox(NonCubeControl, "DistortionFree", "free of distortion");
    auto* grid = new QHBoxLayout(NonCubeControl);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(Column({WindowCombinationLabel, WindowCombinations, DistortionFree}));
    grid->addWidget(SortGroup1);
    // These settings describe a grid of windows, and the design state shows one cut at a time, so
    // they start disabled. DistortionFree is left out of the list on purpose, as it stays usable
    // for a single cut.
    for (QWidget* w : std::initializer_list<QWidget*>{WindowCombinations, WindowCombinationLabel, SortGroup1})
        w->setEnabled(false);

    // Hidden, so it takes no space in the row although it is added to the layout below. Its
    // entries sort files and coordinates, whereas SortGroup1 orders the windows by rows or
    // columns.
    SortGroup2 = NewRadioGroup(Panel1, "SortGroup2", "sort by", {"filenames", "const.coord.", "prof.coord."});
    SortGroup2->SetItemIndex(0);
    SortGroup2->setVisible(false);
    ShowWindowNames = NewCheckBox(Panel1, "ShowWindowNames", "show name");
    PredefinedPalettes = new QComboBox(Panel1);
    PredefinedPalettes->setObjectName(QStringLiteral("PredefinedPalettes"));
    // Read-only, so it serves as a display that the program fills; the text can still be selected
    // and copied. The width limit keeps it from widening the column it shares with the palettes.
    AmplScaleEdit = NewLineEdit(Panel1, "AmplScaleEdit");
    AmplScaleEdit->setReadOnly(true);
    AmplScaleEdit->setMaximumWidth(80);
    CubeImage = NewImage(Panel1, "CubeImage", CubeIconSize, CubeIconSize);
    // The fixed size stops the row layout from stretching or squeezing the widget away from the
    // size of its picture.
    CubeImage->setFixedSize(CubeIconSize, CubeIconSize);

    // Two or three controls one above the other, so that the panel fits small screens.
    row->addLayout(Column({SpeedButton18, SpeedButton22, SpeedButton23}));
    row->addSpacing(4);
    row->addWidget(SingleFileControl);
    row->addSpacing(4);
    // "Windows" and "Scroll" stand in this column and "3D-cube" in the next, yet all three remain
    // one group, because a layout does not become the parent of its widgets; that is still Panel1.
    row->addLayout(Column({SpeedButton4, SpeedButton5}));
    row->addLayout(Column({SpeedButton19, SpeedButton25}));
    row->addLayout(Column({SpeedButton24, SpeedButton6}));
    row->addSpacing(4);
    row->addLayout(Column({SpeedButton16, SpeedButton17}));
    row->addWidget(NonCubeControl2);
    row->addLayout(Column({SpeedPick, Effects, SpeedButton0}));
    row->addSpacing(4);
    row->addWidget(NonCubeControl);
    row->addWidget(SortGroup2);
    row->addLayout(Column({ShowWindowNames, PredefinedPalettes, AmplScaleEdit}));
    // The stretch takes all spare width, which packs the controls to the left and pushes the cube
    // picture to the right edge.
    row->addStretch(1);
    row->addWidget(CubeImage);

    // Design state: x-cuts one at a time, with the options column shown.
    SpeedButton1->SetDown(true);
    SpeedButton5->SetDown(true);
    SpeedButton6->SetDown(true);

    // A second strip beside Panel1 and not inside it, so showing it does not disturb the row of
    // tool buttons. It starts hidden, as pick mode is off in the design state.
    PickPanel = NewPanel(ClientArea, "PickPanel");
    PickPanel->setFrameShape(QFrame::StyledPanel);
    UsePickCode = NewCheckBox(PickPanel, "UsePickCode", "colors by pickcode");
    PickShowXYProjection = NewCheckBox(PickPanel, "PickShowXYProjection", "show in interactive choice");
    ActPickCode = NewLabel(PickPanel, "ActPickCode", "pickcode 1");
    PickPanel4 = NewPanel(PickPanel, "PickPanel4");
    PickCodesShow = NewButton(PickPanel4, "PickCodesShow", "show");
    auto* codes = new QHBoxLayout(PickPanel4);
    codes->setContentsMargins(0, 0, 0, 0);
    codes->addWidget(new QLabel(QStringLiteral("pickcodes"), PickPanel4));
    codes->addWidget(PickCodesShow);
    auto* picks = new QHBoxLayout(PickPanel);
    picks->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{UsePickCode, PickShowXYProjection, ActPickCode, PickPanel4})
        picks->addWidget(w);
    picks->addStretch(1);
    PickPanel->setVisible(false);
}

// Creates the widgets that share the view area and sets the sizes of those that need one. They
// have no common layout: ClientArea is simply their parent, so sizes are set by hand or with
// adjustSize, and placing them is a separate job. What is not part of the design state is hidden
// explicitly.
void TQdx3DAnalysis::BuildViewArea()
{
    // The table holds the addresses of members, so assigning through box and image fills
    // ScrollBox1 and Image1 themselves even though the tuple is copied. The first entry spells out
    // the tuple type, and the short entries after it take theirs from there, so it cannot be
    // shortened likewise. The image is made without a parent because setWidget hands its ownership
    // to the scroll box.
    for (auto [box, image, name, imageName] :
         {std::tuple<QScrollArea**, TImage**, const char*, const char*>{&ScrollBox1, &Image1, "ScrollBox1", "Image1"},
          {&ScrollBox2, &Image2, "ScrollBox2", "Image2"},
          {&ScrollBox3, &Image3, "ScrollBox3", "Image3"}}) {
        *box = NewScrollBox(ClientArea, name);
        *image = NewImage(nullptr, imageName);
        (*box)->setWidget(*image);
    }
    // One view is enough for one cut at a time; the second and third are there for displays that
    // need several scroll areas side by side.
    ScrollBox2->setVisible(false);
    ScrollBox3->setVisible(false);
    Image1Work = NewImage(ClientArea, "Image1Work");
    Image2Work = NewImage(ClientArea, "Image2Work");
    Image3Work = NewImage(ClientArea, "Image3Work");
    PaintBox1 = new QWidget(ClientArea);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    dpb = new TDIBPaintBox(ClientArea);
    dpb->setObjectName(QStringLiteral("dpb"));
    // The 2 by 2 size gives this image a real picture from the start, unlike the work images,
    // which have none until one is assigned.
    ImageEnView1 = NewImage(ClientArea, "ImageEnView1", 2, 2);
    // A child that exists before its parent is shown appears together with it unless it was hidden
    // explicitly. Without this loop these unplaced widgets would turn up in the corner of the view
    // area on top of each other.
    for (QWidget* w : std::initializer_list<QWidget*>{Image1Work, Image2Work, Image3Work, PaintBox1, dpb, ImageEnView1})
        w->setVisible(false);

    ColorBarsImage = NewImage(ClientArea, "ColorBarsImage");
    ColorBarsImage->setVisible(false);
    Image1Info = NewLabel(ClientArea, "Image1Info", "");
    WorkingInfo = NewLabel(ClientArea, "WorkingInfo", "reading data - please wait");
    // No layout looks after this label, so its size is fitted to the text once. Whoever puts a
    // longer text in must call adjustSize again, or the text is cut off.
    WorkingInfo->adjustSize();
    WorkingInfo->setVisible(false);
    CentredPanel = NewPanel(ClientArea, "CentredPanel");
    CentredPanel->setFrameShape(QFrame::StyledPanel);
    CentredPanel->resize(200, 60);
    CentredPanel->setVisible(false);

    IndCutGroupBox = NewGroupBox(ClientArea, "IndCutGroupBox", "individual cut");
    auto* points = new QGridLayout(IndCutGroupBox);
    // First index is the point, second the axis, in step with the table of names below. With p = 1
    // and a = 0 the loop fills IndCutX2, names it "IndCutX2" and puts it in row 1, column 1, since
    // column 0 holds the caption. If the two tables get out of step, a member carries the name of
    // another control. The bounds 1 and 1 pin each box to 1 until the size of the data is known,
    // so the range must be widened before a larger value is set.
    QSpinBox** indCut[3][3] = {{&IndCutX1, &IndCutY1, &IndCutZ1}, {&IndCutX2, &IndCutY2, &IndCutZ2},
                               {&IndCutX3, &IndCutY3, &IndCutZ3}};
    const char* names[3][3] = {{"IndCutX1", "IndCutY1", "IndCutZ1"}, {"IndCutX2", "IndCutY2", "IndCutZ2"},
                               {"IndCutX3", "IndCutY3", "IndCutZ3"}};
    for (int p = 0; p < 3; ++p) {
        points->addWidget(new QLabel(QStringLiteral("point %1").arg(p + 1), IndCutGroupBox), p, 0);
        for (int a = 0; a < 3; ++a) {
            *indCut[p][a] = NewSpinEdit(IndCutGroupBox, names[p][a], 1, 1, 1);
            points->addWidget(*indCut[p][a], p, a + 1);
        }
    }
    IndCutTolerance = NewSpinEdit(IndCutGroupBox, "IndCutTolerance", 0, 100, 1);
    GenerateIndCut = NewButton(IndCutGroupBox, "GenerateIndCut", "generate");
    points->addWidget(new QLabel(QStringLiteral("tolerance"), IndCutGroupBox), 3, 0);
    points->addWidget(IndCutTolerance, 3, 1);
    // Spans columns 2 and 3, so the button fills the row next to the tolerance and ends level with
    // the z boxes above it.
    points->addWidget(GenerateIndCut, 3, 2, 1, 2);
    // Has to follow the last addWidget, because the size is computed from what the grid contains
    // at that moment. The box floats over the view area without a layout that would correct it
    // later.
    IndCutGroupBox->adjustSize();
    IndCutGroupBox->setVisible(false);
    KMLGroupBox = NewGroupBox(ClientArea, "KMLGroupBox", "KML export");
    KMLCreateBox = NewRadioGroup(KMLGroupBox, "KMLCreateBox", "", {"image overlay", "create single icons"});
    KMLCreateBox->SetItemIndex(0);
    // Index 0 takes the x-coordinate as the latitude, index 1 the y-coordinate.
    KMLLatitudeCoordinate = NewRadioGroup(KMLGroupBox, "KMLLatitudeCoordinate", "latitude", {"x-coord", "y-coord"});
    KMLLatitudeCoordinate->SetItemIndex(0);
    KMLUseTraceHeaderCoordinates = NewCheckBox(KMLGroupBox, "KMLUseTraceHeaderCoordinates", "traceheader coord.");
    KMLIgnoreZeroValues = NewCheckBox(KMLGroupBox, "KMLIgnoreZeroValues", "ignore zero values", true);
    // The member and the object name both begin with KLM, while the controls around it begin with
    // KML. A search by name or prefix has to use this spelling.
    KLMIconSize = NewSpinEdit(KMLGroupBox, "KLMIconSize", 1, 10, 5);
    KMLUtmToDegreeConversion = NewCheckBox(KMLGroupBox, "KMLUtmToDegreeConversion", "UtmToDegree");
    KMLUtmToDegreeZoneCombo = new QComboBox(KMLGroupBox);
    KMLUtmToDegreeZoneCombo->setObjectName(QStringLiteral("KMLUtmToDegreeZoneCombo"));
    KMLUtmToDegreeZoneCombo->setEditable(true);
    // UTM divides the globe into 60 zones, each with a northern and a southern half, which gives
    // 120 entries. The number is padded to two digits, so zone 7 becomes "utm07n". The entries
    // alternate, so zone z has its northern half at index 2 * (z - 1) and the southern one right
    // after it: "utm32n" is at 62 and "utm32s" at 63.
    for (int zone = 1; zone <= 60; ++zone) {
        const QString number = QStringLiteral("%1").arg(zone, 2, 10, QChar('0'));
        KMLUtmToDegreeZoneCombo->addItem("utm" + number + "n");
        KMLUtmToDegreeZoneCombo->addItem("utm" + number + "s");
    }
    // Adding the first item selects it, so the selection is cleared to avoid zone 1 looking like a
    // choice. The prompt is set afterwards because clearing the index also clears the edit text,
    // and it needs the combo box to be editable. Until a zone is chosen the text is "zone" and the
    // index -1, which a reader of this box has to expect.
    KMLUtmToDegreeZoneCombo->setCurrentIndex(-1);
    KMLUtmToDegreeZoneCombo->setEditText(QStringLiteral("zone"));
    auto* kml = new QGridLayout(KMLGroupBox);
    kml->addWidget(KMLCreateBox, 0, 0);
    kml->addWidget(KMLLatitudeCoordinate, 0, 1);
    kml->addWidget(KMLUseTraceHeaderCoordinates, 1, 0);
    kml->addWidget(KMLIgnoreZeroValues, 1, 1);
    kml->addWidget(new QLabel(QStringLiteral("icon size"), KMLGroupBox), 2, 0);
    kml->addWidget(KLMIconSize, 2, 1);
    kml->addWidget(KMLUtmToDegreeConversion, 3, 0);
    kml->addWidget(KMLUtmToDegreeZoneCombo, 3, 1);
    KMLGroupBox->adjustSize();
    KMLGroupBox->setVisible(false);

    TrackBar2 = NewTrackBar(ClientArea, "TrackBar2");
    TrackBar2->resize(250, 26);
    TrackBar2->setVisible(false);
    // Carries the three autoscroll buttons as one small block, so they can be shown and moved
    // together with TrackBar2. Being children of the same panel they also form one group, in which
    // "stop" is the resting state.
    Panel5 = NewPanel(ClientArea, "Panel5");
    auto* autoscroll = new QHBoxLayout(Panel5);
    autoscroll->setContentsMargins(0, 0, 0, 0);
    autoscroll->setSpacing(1);
    // The autoscroll buttons step the track bar through the cuts; "stop" starts down.
    const auto scroll = &TQdx3DAnalysis::AutoscrollClick;
    AutoscrollBackward =
        AddSpeedButton(Panel5, "AutoscrollBackward", "<<", "autoscroll backward through the cuts", AutoscrollGroup, scroll);
    AutoscrollStop = AddSpeedButton(Panel5, "AutoscrollStop", "stop", "stop autoscroll", AutoscrollGroup, scroll);
    AutoscrollForward =
        AddSpeedButton(Panel5, "AutoscrollForward", ">>", "autoscroll forward through the cuts", AutoscrollGroup, scroll);
    for (TSpeedButton* b : {AutoscrollBackward, AutoscrollStop, AutoscrollForward}) autoscroll->addWidget(b);
    AutoscrollStop->SetDown(true);
    Panel5->resize(120, 24);
    Panel5->setVisible(false);
    ScrollMemo = new TMemo(ClientArea);
    ScrollMemo->setObjectName(QStringLiteral("ScrollMemo"));
    // The memo is for output, so typing is blocked; PickCodeRichEdit below is left editable.
    ScrollMemo->setReadOnly(true);
    ScrollMemo->resize(280, 64);
    ScrollMemo->setVisible(false);
    PickCodeRichEdit = new QTextEdit(ClientArea);
    PickCodeRichEdit->setObjectName(QStringLiteral("PickCodeRichEdit"));
    PickCodeRichEdit->resize(160, 120);
    PickCodeRichEdit->setVisible(false);
    CoreAdaptations = NewGroupBox(ClientArea, "CoreAdaptations", "core adaptations");
    // The box is empty when it is made, so adjustSize would have nothing to measure and a size is
    // given directly.
    CoreAdaptations->resize(160, 200);
    CoreAdaptations->setVisible(false);
}

// Builds one scrolling column from three blocks stacked from top to bottom: the plot options, the
// image filters and the xyz-cut options. A hidden block takes no height, so the ones below it move
// up. The grid rows are counted with running variables, so a control can be inserted without
// renumbering those after it.
void TQdx3DAnalysis::BuildOptionsColumn()
{
    ScrollGroupBox = NewScrollBox(ClientArea, "ScrollGroupBox");
    // Overrides the setting of NewScrollBox: the column now follows the width of the area. As the
    // horizontal scroll bar is off as well, anything wider than the area is cut off at the right,
    // so captions and fields must stay narrow.
    ScrollGroupBox->setWidgetResizable(true);
    ScrollGroupBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollGroupBox->setBackgroundRole(QPalette::Window);
    ScrollGroupBox->resize(OptionsColumnWidth, 400);
    // Has no parent yet; the scroll area becomes its owner through setWidget at the end of the
    // method.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(2, 2, 2, 2);

    ScrollGroupBox1 = NewGroupBox(column, "ScrollGroupBox1", "Options Menu");
    auto* options = new QGridLayout(ScrollGroupBox1);
    options->setVerticalSpacing(2);
    Image5 = NewKindPicture(ScrollGroupBox1, "Image5", "FD");
    Image6 = NewKindPicture(ScrollGroupBox1, "Image6", "xyz");
    options->addWidget(Image5, 0, 0);
    options->addWidget(Image6, 0, 1);
    // Row 0 holds the kind pictures, so the range fields begin at row 1. Six of them follow, which
    // leaves row at 7 for the smoothing.
    int row = 1;
    // Each entry fills a label and its field through the member addresses, and both stand in the
    // same row because row is raised in the second addWidget. The fields named after "Scroll"
    // carry the time captions. They are text fields, so whoever reads them has to convert the text
    // and deal with input that is not a number.
    for (auto [label, edit, labelName, editName, caption] :
         {std::tuple<QLabel**, QLineEdit**, const char*, const char*, const char*>{&XStartLabel, &XStartEdit, "XStartLabel",
                                                                                   "XStartEdit", "XStart:"},
          {&XEndLabel, &XEndEdit, "XEndLabel", "XEndEdit", "XEnd:"},
          {&YStartLabel, &YStartEdit, "YStartLabel", "YStartEdit", "YStart:"},
          {&YEndLabel, &YEndEdit, "YEndLabel", "YEndEdit", "YEnd:"},
          {&ScrollStartLabel, &ScrollStartEdit, "ScrollStartLabel", "ScrollStartEdit", "TimeStart:"},
          {&ScrollEndLabel, &ScrollEndEdit, "ScrollEndLabel", "ScrollEndEdit", "TimeEnd:"}}) {
        *label = NewLabel(ScrollGroupBox1, labelName, caption);
        *edit = NewLineEdit(ScrollGroupBox1, editName, "0");
        options->addWidget(*label, row, 0);
        options->addWidget(*edit, row++, 1, 1, 2);
    }
    SmoothingEdit = NewSpinEdit(ScrollGroupBox1, "SmoothingEdit", 1, 999, 1);
    SmoothingText = NewLabel(ScrollGroupBox1, "SmoothingText", "0");
    StepEdit = NewSpinEdit(ScrollGroupBox1, "StepEdit", 1, 9999, 1);
    StepEditText = NewLabel(ScrollGroupBox1, "StepEditText", "0");
    options->addWidget(new QLabel(QStringLiteral("smoothing"), ScrollGroupBox1), row, 0);
    options->addWidget(SmoothingEdit, row, 1);
    // The third widget of the line raises row, and the two before it must not. If this call is
    // removed, the increment has to move to the spin box, or the step line would land on top of
    // the smoothing.
    options->addWidget(SmoothingText, row++, 2);
    options->addWidget(new QLabel(QStringLiteral("step"), ScrollGroupBox1), row, 0);
    options->addWidget(StepEdit, row, 1);
    options->addWidget(StepEditText, row++, 2);
    PlotButton = NewButton(ScrollGroupBox1, "PlotButton", "1/1 Replot");
    options->addWidget(PlotButton, row++, 0, 1, 3);
    ShowTimeSliceInAddition = NewCheckBox(ScrollGroupBox1, "ShowTimeSliceInAddition", "timeslice in addition");
    Shift3DCutActive = NewCheckBox(ScrollGroupBox1, "Shift3DCutActive", "shift cuts");
    Normalize3DCutActive = NewCheckBox(ScrollGroupBox1, "Normalize3DCutActive", "normalize cuts");
    for (QWidget* w : std::initializer_list<QWidget*>{ShowTimeSliceInAddition, Shift3DCutActive, Normalize3DCutActive})
        options->addWidget(w, row++, 0, 1, 3);

    Normalize3DCutPanel = NewGroupBox(ScrollGroupBox1, "Normalize3DCutPanel", "normalization range");
    auto* normalize = new QGridLayout(Normalize3DCutPanel);
    normalize->setVerticalSpacing(1);
    int axisRow = 0;
    // The bounds 0 and 0 hold both ends of a range at 0 until the data is known; setting a value
    // before widening them has no effect. The axes take rows 0 to 2, so the mode group follows in
    // row 3 and the factor in row 4.
    for (auto [from, to, fromName, toName, axis] :
         {std::tuple<QSpinBox**, QSpinBox**, const char*, const char*, const char*>{
              &Normalize3DXCutStartEdit, &Normalize3DXCutEndEdit, "Normalize3DXCutStartEdit", "Normalize3DXCutEndEdit", "x"},
          {&Normalize3DYCutStartEdit, &Normalize3DYCutEndEdit, "Normalize3DYCutStartEdit", "Normalize3DYCutEndEdit", "y"},
          {&Normalize3DZCutStartEdit, &Normalize3DZCutEndEdit, "Normalize3DZCutStartEdit", "Normalize3DZCutEndEdit", "z"}}) {
        *from = NewSpinEdit(Normalize3DCutPanel, fromName, 0, 0, 0);
        *to = NewSpinEdit(Normalize3DCutPanel, toName, 0, 0, 0);
        normalize->addWidget(new QLabel(QString::fromLatin1(axis), Normalize3DCutPanel), axisRow, 0);
        normalize->addWidget(*from, axisRow, 1);
        normalize->addWidget(*to, axisRow++, 2);
    }
    Normalize3DCutNormalizeMode =
        NewRadioGroup(Normalize3DCutPanel, "Normalize3DCutNormalizeMode", "mode", {"constant", "time-dependent"});
    Normalize3DCutNormalizeMode->SetItemIndex(0);
    Normalize3DCutNormalizeFactorEdit = NewLineEdit(Normalize3DCutPanel, "Normalize3DCutNormalizeFactorEdit", "1");
    normalize->addWidget(Normalize3DCutNormalizeMode, axisRow++, 0, 1, 3);
    normalize->addWidget(new QLabel(QStringLiteral("factor"), Normalize3DCutPanel), axisRow, 0);
    normalize->addWidget(Normalize3DCutNormalizeFactorEdit, axisRow++, 1, 1, 2);
    options->addWidget(Normalize3DCutPanel, row++, 0, 1, 3);

    VelocityEdit = NewLineEdit(ScrollGroupBox1, "VelocityEdit", "0");
    options->addWidget(new QLabel(QStringLiteral("velocity"), ScrollGroupBox1), row, 0);
    options->addWidget(VelocityEdit, row++, 1, 1, 2);

    ExportGroupBox = NewGroupBox(ScrollGroupBox1, "ExportGroupBox", "export single cuts");
    ExportManual = NewButton(ExportGroupBox, "ExportManual", "export");
    ExportAuto = NewCheckBox(ExportGroupBox, "ExportAuto", "automatic");
    ExportItems = NewRadioGroup(ExportGroupBox, "ExportItems", "format", {"ASCII", "Zozozor", "GeoTiff", "KML"}, 2);
    // Starts on "Zozozor", the second entry; the other radio groups in these methods start on
    // their first. Reordering the formats would therefore change the default as well.
    ExportItems->SetItemIndex(1);
    auto* exports = new QGridLayout(ExportGroupBox);
    exports->addWidget(ExportManual, 0, 0);
    exports->addWidget(ExportAuto, 0, 1);
    exports->addWidget(ExportItems, 1, 0, 1, 2);
    ExportInfo = NewLabel(ExportGroupBox, "ExportInfo", "");
    // Lets a long message grow downwards. Without wrapping, its text would force the column wider
    // than the scroll area, where it would be cut off.
    ExportInfo->setWordWrap(true);
    exports->addWidget(ExportInfo, 2, 0, 1, 2);
    options->addWidget(ExportGroupBox, row++, 0, 1, 3);
    stack->addWidget(ScrollGroupBox1);

    Panel6 = NewPanel(column, "Panel6");
    Panel6->setFrameShape(QFrame::StyledPanel);
    auto* filters = new QVBoxLayout(Panel6);
    filters->setSpacing(1);
    HistogramEqualization = NewCheckBox(Panel6, "HistogramEqualization", "histogram equalization");
    SharpenEdges = NewCheckBox(Panel6, "SharpenEdges", "sharpen edges");
    MedianFilter = NewCheckBox(Panel6, "MedianFilter", "median filter");
    DilationErosionFilter = NewCheckBox(Panel6, "DilationErosionFilter", "dilation/erosion");
    ContrastStretching = NewCheckBox(Panel6, "ContrastStretching", "contrast stretching");
    SquareAmplitudes = NewCheckBox(Panel6, "SquareAmplitudes", "squared amplitudes");
    SquareAmplitudesUseMean = NewCheckBox(Panel6, "SquareAmplitudesUseMean", "use mean");
    FilterSize = NewRadioGroup(Panel6, "FilterSize", "filter", {"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk"}, 2);
    FilterSize->SetItemIndex(0);
    SharpenEdgesStrength = NewRadioGroup(Panel6, "SharpenEdgesStrength", "sharpening", {"soft", "strong"}, 2);
    SharpenEdgesStrength->SetItemIndex(0);
    // The order of this list is the order on the screen; the order in which the boxes were created
    // has no influence on it.
    for (QWidget* w : std::initializer_list<QWidget*>{HistogramEqualization, SharpenEdges, MedianFilter,
                                                      DilationErosionFilter, ContrastStretching, SquareAmplitudes,
                                                      SquareAmplitudesUseMean, FilterSize, SharpenEdgesStrength})
        filters->addWidget(w);
    stack->addWidget(Panel6);

    XYZCutsGroupBox = NewGroupBox(column, "XYZCutsGroupBox", "XYZ-cuts options");
    auto* xyz = new QGridLayout(XYZCutsGroupBox);
    xyz->setVerticalSpacing(2);
    int xyzRow = 0;
    // An axis takes two rows, the caption with the number box and below them the track bar across
    // both columns. x uses rows 0 and 1, y rows 2 and 3, z rows 4 and 5, so the grouping starts at
    // row 6. Bar and box show the same cut number, counted from 1, and both are pinned to 1. Their
    // ranges must be widened together, or one would clamp a value that the other accepts.
    for (auto [bar, edit, barName, editName, caption] :
         {std::tuple<TTrackBar**, QSpinBox**, const char*, const char*, const char*>{&XTrackBar, &XTrackEdit, "XTrackBar",
                                                                                     "XTrackEdit", "x-cut"},
          {&YTrackBar, &YTrackEdit, "YTrackBar", "YTrackEdit", "y-cut"},
          {&ZTrackBar, &ZTrackEdit, "ZTrackBar", "ZTrackEdit", "time slice"}}) {
        *bar = NewTrackBar(XYZCutsGroupBox, barName);
        (*bar)->setRange(1, 1);
        *edit = NewSpinEdit(XYZCutsGroupBox, editName, 1, 1, 1);
        xyz->addWidget(new QLabel(QString::fromLatin1(caption), XYZCutsGroupBox), xyzRow, 0);
        xyz->addWidget(*edit, xyzRow++, 1);
        xyz->addWidget(*bar, xyzRow++, 0, 1, 2);
    }
    XYZCutsGrouping = NewRadioGroup(XYZCutsGroupBox, "XYZCutsGrouping", "grouping",
                                    {"by geometry", "by colums/rows", "by rows/colums", "by colums", "by rows"});
    XYZCutsGrouping->SetItemIndex(0);
    DistortionFreeXYZ = NewCheckBox(XYZCutsGroupBox, "DistortionFreeXYZ", "xy-axis free of distortion", true);
    DepthAxisSizeXYZ = NewCheckBox(XYZCutsGroupBox, "DepthAxisSizeXYZ", "time-axis free of distortion", true);
    XYZSmoothingEdit = NewSpinEdit(XYZCutsGroupBox, "XYZSmoothingEdit", 1, 999, 1);
    // A second cube picture of the same size as the one in the tool panel, so a drawing made for
    // one fits the other.
    CubeImageXYZ = NewImage(XYZCutsGroupBox, "CubeImageXYZ", CubeIconSize, CubeIconSize);
    CubeImageXYZ->setFixedSize(CubeIconSize, CubeIconSize);
    xyz->addWidget(XYZCutsGrouping, xyzRow++, 0, 1, 2);
    xyz->addWidget(DistortionFreeXYZ, xyzRow++, 0, 1, 2);
    xyz->addWidget(DepthAxisSizeXYZ, xyzRow++, 0, 1, 2);
    xyz->addWidget(new QLabel(QStringLiteral("smoothing"), XYZCutsGroupBox), xyzRow, 0);
    xyz->addWidget(XYZSmoothingEdit, xyzRow++, 1);
    // Without the alignment a widget of fixed size would be centred in the two columns.
    xyz->addWidget(CubeImageXYZ, xyzRow++, 0, 1, 2, Qt::AlignLeft);
    // Hidden because the xyz button is not down in the design state. It still goes into the stack,
    // so showing it later puts it below the filters without further work.
    XYZCutsGroupBox->setVisible(false);
    stack->addWidget(XYZCutsGroupBox);
    // Takes the spare height, so the blocks stay together at the top when the window is taller
    // than they are.
    stack->addStretch(1);
    // Comes last because the column needs its layout and contents before the scroll area takes it
    // over; a layout added afterwards would leave the content invisible.
    ScrollGroupBox->setWidget(column);
}

// Builds the counterpart of the options column for the cube display, with the same width and
// scroll settings. The controls for single planes, the full cube and the fill scale sit in panels
// of their own, so a plane mode can show or hide its part as a whole. The finished column starts
// hidden.
void TQdx3DAnalysis::BuildCubeOptions()
{
    Cube3DOptions = NewScrollBox(ClientArea, "Cube3DOptions");
    Cube3DOptions->setWidgetResizable(true);
    Cube3DOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Cube3DOptions->setBackgroundRole(QPalette::Window);
    Cube3DOptions->resize(OptionsColumnWidth, 400);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(2, 2, 2, 2);
    stack->setSpacing(2);

    // Made without a parent and adopted by addLayout below. The grids and forms that follow use
    // the same pattern, so leaving out their addLayout call would lose the layout and leave its
    // controls unarranged.
    auto* angles = new QGridLayout;
    int row = 0;
    // The start value is part of the table and goes to both the bar and the label, so they agree
    // from the beginning: 30, 30 and 0 degrees. The label is just a copy as text and has to be
    // refreshed when its bar moves.
    for (auto [bar, label, barName, labelName, caption, value] :
         {std::tuple<QScrollBar**, QLabel**, const char*, const char*, const char*, int>{&SBAngX, &NLabAlpha, "SBAngX",
                                                                                         "NLabAlpha", "x-angle", 30},
          {&SBAngY, &NLabBeta, "SBAngY", "NLabBeta", "y-angle", 30},
          {&SBAngZ, &NLabGamma, "SBAngZ", "NLabGamma", "z-angle", 0}}) {
        *bar = NewAngleBar(column, barName, value);
        *label = NewLabel(column, labelName, "");
        (*label)->setNum(value);
        angles->addWidget(new QLabel(QString::fromLatin1(caption), column), row, 0);
        angles->addWidget(*bar, row, 1);
        angles->addWidget(*label, row++, 2);
    }
    stack->addLayout(angles);

    auto* scales = new QFormLayout;
    Cube3DScaleXEdit = NewSpinEdit(column, "Cube3DScaleXEdit", 1, 100, 1);
    Cube3DScaleYEdit = NewSpinEdit(column, "Cube3DScaleYEdit", 1, 100, 1);
    Cube3DScaleZEdit = NewSpinEdit(column, "Cube3DScaleZEdit", 1, 100, 1);
    // In percent, as its caption says: 100 leaves the size unchanged, 10 is a tenth of it and 500
    // five times as much.
    Cube3DMagn = NewSpinEdit(column, "Cube3DMagn", 10, 500, 100);
    scales->addRow(QStringLiteral("x-scale"), Cube3DScaleXEdit);
    scales->addRow(QStringLiteral("y-scale"), Cube3DScaleYEdit);
    scales->addRow(QStringLiteral("z-scale"), Cube3DScaleZEdit);
    scales->addRow(QStringLiteral("magnification (%)"), Cube3DMagn);
    stack->addLayout(scales);

    auto* range = new QGridLayout;
    // The counter stands at 3 after the angles and is used again for a new grid, which counts from
    // 0.
    row = 0;
    // The object names mix "Min", "min" and "max", for example Cube3DYMin but Cube3DZmin. They
    // match the members exactly, so a lookup must copy the spelling. All six boxes are pinned to 1
    // until the number of cuts is known.
    for (auto [from, to, fromName, toName, axis] :
         {std::tuple<QSpinBox**, QSpinBox**, const char*, const char*, const char*>{&Cube3DXMin, &Cube3DXmax, "Cube3DXMin",
                                                                                    "Cube3DXmax", "x"},
          {&Cube3DYMin, &Cube3DYmax, "Cube3DYMin", "Cube3DYmax", "y"},
          {&Cube3DZmin, &Cube3DZmax, "Cube3DZmin", "Cube3DZmax", "z"}}) {
        *from = NewSpinEdit(column, fromName, 1, 1, 1);
        *to = NewSpinEdit(column, toName, 1, 1, 1);
        range->addWidget(new QLabel(QString::fromLatin1(axis), column), row, 0);
        range->addWidget(*from, row, 1);
        range->addWidget(*to, row++, 2);
    }
    stack->addLayout(range);

    // A widget of its own as the parent of the five buttons. They must all stay in it, since the
    // group works among children of one parent.
    auto* planesRow = new QWidget(column);
    auto* planes = new QHBoxLayout(planesRow);
    planes->setContentsMargins(0, 0, 0, 0);
    planes->setSpacing(1);
    // The same handler serves the pick and core data entries of the View menu, so CubeOptionClick
    // can be called for a menu action as well as for one of these buttons.
    const auto option = &TQdx3DAnalysis::CubeOptionClick;
    Cube3DFrontPlanes = AddSpeedButton(planesRow, "Cube3DFrontPlanes", "front", "front planes", CubePlaneGroup, option);
    Cube3DBackPlanes = AddSpeedButton(planesRow, "Cube3DBackPlanes", "back", "back planes", CubePlaneGroup, option);
    Cube3DScrollPlanes = AddSpeedButton(planesRow, "Cube3DScrollPlanes", "scroll", "scroll planes", CubePlaneGroup, option);
    Cube3DSinglePlanes = AddSpeedButton(planesRow, "Cube3DSinglePlanes", "single", "single planes", CubePlaneGroup, option);
    Cube3DFullPlanes = AddSpeedButton(planesRow, "Cube3DFullPlanes", "full", "full cube", CubePlaneGroup, option);
    for (TSpeedButton* b : {Cube3DFrontPlanes, Cube3DBackPlanes, Cube3DScrollPlanes, Cube3DSinglePlanes, Cube3DFullPlanes})
        planes->addWidget(b);
    // One button of the group has to be down from the start, so that the cube has a plane mode
    // before the user picks one.
    Cube3DFrontPlanes->SetDown(true);
    stack->addWidget(planesRow);

    Cube3DCutBox = NewGroupBox(column, "Cube3DCutBox", "cut cube");
    Cube3DCutActive = NewCheckBox(Cube3DCutBox, "Cube3DCutActive", "cut active");
    CubeCutKeepCornerPoint = NewCheckBox(Cube3DCutBox, "CubeCutKeepCornerPoint", "keep corner point");
    // Sizes are whole numbers from 0 upwards and start at 10. The z box allows 65000, far more
    // than the 2048 of x and y, so the three must not be given a common limit.
    CubeCutSizeX = NewSpinEdit(Cube3DCutBox, "CubeCutSizeX", 0, 2048, 10);
    CubeCutSizeY = NewSpinEdit(Cube3DCutBox, "CubeCutSizeY", 0, 2048, 10);
    CubeCutSizeZ = NewSpinEdit(Cube3DCutBox, "CubeCutSizeZ", 0, 65000, 10);
    auto* cut = new QVBoxLayout(Cube3DCutBox);
    cut->addWidget(Cube3DCutActive);
    cut->addWidget(CubeCutKeepCornerPoint);
    auto* sizes = new QHBoxLayout;
    for (QSpinBox* size : {CubeCutSizeX, CubeCutSizeY, CubeCutSizeZ}) sizes->addWidget(size);
    cut->addLayout(sizes);
    stack->addWidget(Cube3DCutBox);

    Cube3DSingleBox = NewPanel(column, "Cube3DSingleBox");
    auto* lists = new QGridLayout(Cube3DSingleBox);
    lists->setContentsMargins(0, 0, 0, 0);
    row = 0;
    // The text field takes the cuts of its axis, and the label beside it starts as "(0)" and
    // stands for the highest cut, to be filled in when the data is known. Note the small y in
    // Cube3DycutsEdit, which the object name repeats.
    for (auto [edit, max, editName, maxName, axis] :
         {std::tuple<QLineEdit**, QLabel**, const char*, const char*, const char*>{&Cube3DXcutsEdit, &Cube3DXCutsMax,
                                                                                   "Cube3DXcutsEdit", "Cube3DXCutsMax", "x-cuts"},
          {&Cube3DycutsEdit, &Cube3DYCutsMax, "Cube3DycutsEdit", "Cube3DYCutsMax", "y-cuts"},
          {&Cube3DZCutsEdit, &Cube3DZCutsMax, "Cube3DZCutsEdit", "Cube3DZCutsMax", "z-cuts"}}) {
        *edit = NewLineEdit(Cube3DSingleBox, editName, "");
        *max = NewLabel(Cube3DSingleBox, maxName, "(0)");
        lists->addWidget(new QLabel(QString::fromLatin1(axis), Cube3DSingleBox), row, 0);
        lists->addWidget(*edit, row, 1);
        lists->addWidget(*max, row++, 2);
    }
    Cube3DStepEdit = NewSpinEdit(Cube3DSingleBox, "Cube3DStepEdit", 1, 9999, 1);
    lists->addWidget(new QLabel(QStringLiteral("step"), Cube3DSingleBox), row, 0);
    lists->addWidget(Cube3DStepEdit, row++, 1);
    // Kept in a member, unlike the caption "step" above, so the label can be changed or hidden
    // together with its number box.
    Cube3DScrollLabel = NewLabel(Cube3DSingleBox, "Cube3DScrollLabel", "planes");
    Cube3DScrollEdit = NewSpinEdit(Cube3DSingleBox, "Cube3DScrollEdit", 1, 9999, 1);
    Cube3DScrollSwitchMode = NewCheckBox(Cube3DSingleBox, "Cube3DScrollSwitchMode", "switch mode");
    lists->addWidget(Cube3DScrollLabel, row, 0);
    lists->addWidget(Cube3DScrollEdit, row++, 1);
    lists->addWidget(Cube3DScrollSwitchMode, row++, 0, 1, 3);
    stack->addWidget(Cube3DSingleBox);

    Cube3DFullBox = NewPanel(column, "Cube3DFullBox");
    auto* full = new QGridLayout(Cube3DFullBox);
    full->setContentsMargins(0, 0, 0, 0);
    // The last argument arranges the three directions side by side in one line, which saves height
    // in the narrow column.
    Cube3DFullInterpolBox = NewRadioGroup(Cube3DFullBox, "Cube3DFullInterpolBox", "direction", {"x", "y", "z"}, 3);
    Cube3DFullInterpolBox->SetItemIndex(0);
    Cube3DShading = NewCheckBox(Cube3DFullBox, "Cube3DShading", "shading");
    Cube3DFullShowBox = NewCheckBox(Cube3DFullBox, "Cube3DFullShowBox", "show progress");
    Cube3DFullShadingBox =
        NewRadioGroup(Cube3DFullBox, "Cube3DFullShadingBox", "filter", {"no", "sqrt", "ln", "med.1", "med.2"}, 3);
    // Index 0 is "no", so the full cube starts without one of the filters.
    Cube3DFullShadingBox->SetItemIndex(0);
    Cube3DFullColorBox = NewRadioGroup(Cube3DFullBox, "Cube3DFullColorBox", "colors", {"gray", "act.p.", "blue", "red"}, 2);
    Cube3DFullColorBox->SetItemIndex(0);
    Cube3DFullIntensityChangeLabel = NewLabel(Cube3DFullBox, "Cube3DFullIntensityChangeLabel", "contrast");
    Cube3DFullIntensityChange = NewSpinEdit(Cube3DFullBox, "Cube3DFullIntensityChange", 0, 255, 100);
    full->addWidget(Cube3DFullInterpolBox, 0, 0, 1, 2);
    full->addWidget(Cube3DShading, 1, 0);
    full->addWidget(Cube3DFullShowBox, 1, 1);
    full->addWidget(Cube3DFullShadingBox, 2, 0, 1, 2);
    full->addWidget(Cube3DFullColorBox, 3, 0, 1, 2);
    full->addWidget(Cube3DFullIntensityChangeLabel, 4, 0);
    full->addWidget(Cube3DFullIntensityChange, 4, 1);
    stack->addWidget(Cube3DFullBox);

    Cube3DFillScalePanel = NewPanel(column, "Cube3DFillScalePanel");
    // The lower bound of 100 percent means the value can enlarge but never shrink; 200 is double
    // size.
    Cube3DScale = NewSpinEdit(Cube3DFillScalePanel, "Cube3DScale", 100, 200, 100);
    auto* fill = new QFormLayout(Cube3DFillScalePanel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addRow(QStringLiteral("fill scale (%)"), Cube3DScale);
    stack->addWidget(Cube3DFillScalePanel);

    Cube3DHide = NewCheckBox(column, "Cube3DHide", "hide", true);
    Cube3DActualize = NewCheckBox(column, "Cube3DActualize", "update");
    Cube3DShowBorder = NewCheckBox(column, "Cube3DShowBorder", "show border");
    FlipZAxis = NewCheckBox(column, "FlipZAxis", "flip z-axis");
    BlackBackground = NewCheckBox(column, "BlackBackground", "black background");
    DisplayRotationAxisBox = NewCheckBox(column, "DisplayRotationAxisBox", "rotation axes");
    for (QWidget* w : std::initializer_list<QWidget*>{Cube3DHide, Cube3DActualize, Cube3DShowBorder, FlipZAxis,
                                                      BlackBackground, DisplayRotationAxisBox})
        stack->addWidget(w);
    Cube3DValueRangeBox =
        NewRadioGroup(column, "Cube3DValueRangeBox", "value range", {"all", "inside", "outside", "isoline"}, 2);
    // Starts on "all", so the display is not limited to a value range while the two fields below
    // still hold 0.
    Cube3DValueRangeBox->SetItemIndex(0);
    stack->addWidget(Cube3DValueRangeBox);
    Cube3DMinValueEdit = NewLineEdit(column, "Cube3DMinValueEdit", "0");
    Cube3DMaxValueEdit = NewLineEdit(column, "Cube3DMaxValueEdit", "0");
    auto* values = new QFormLayout;
    values->addRow(QStringLiteral("min. value"), Cube3DMinValueEdit);
    values->addRow(QStringLiteral("max. value"), Cube3DMaxValueEdit);
    stack->addLayout(values);
    stack->addStretch(1);
    // As in the options column, the scroll area takes over the column after its layout is
    // complete.
    Cube3DOptions->setWidget(column);
    // Hidden because the design state shows the other column. Both have the same size and are
    // meant for the same place, so whoever shows one should hide the other.
    Cube3DOptions->setVisible(false);
}
