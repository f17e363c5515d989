// The main window: its menus, tool bar and controls, and the layout of the plot box.

#include "display/ui/DataShow.h"
#include "display/ui/FormMenus.h"

#include "display/DataShowState.h"
#include "display/ui/MainForms.h"
#include "display/ui/UnsavedWork.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "import/ImportDisplay.h"
#include "platform/AnsiText.h"
#include "platform/SystemInfo.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int Panel1Height = 48;
} // namespace

TDataShow::TDataShow(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("DataShow"));
    setWindowTitle(QStringLiteral("Quodax VezoRore"));
    DataShow = this;
    // Every action of the window runs in its own profile (WindowProfile.h).
    FProfile = new WindowProfile(this, WindowProfile::Start::MainWindow);
    SetApplicationMainFormName("DataShow");
    SetImportedOutputViewer([this](const std::string& infoText) { ShowImportedFile(infoText); });

    BuildMenus();
    BuildControls();
    BuildToolBar();

    ApplyWindowSize(MainWindowDesignWidth, MainWindowDesignHeight);

    FormCreate();
}

TDataShow::~TDataShow()
{
    if (DataShow == this) {
        DataShow = nullptr;
        SetImportedOutputViewer(nullptr);
        SetApplicationMainFormName(std::string());
    }
}

void TDataShow::ShowImportedFile(const std::string& infoText)
{
    Image1Info->setText(AnsiToQString(infoText));
    Image1Info->resize(Image1Info->sizeHint().width(), Image1Info->height());
    Image1Info->repaint();
    load1Click(Import1);
}

// --- Menus ------------------------------------------------------------------------------

QAction* TDataShow::AddItem(QMenu* menu, const char* name, const char* caption,
                            void (TDataShow::*handler)(QObject*))
{
    return AddFormMenuItem(this, menu, name, caption, handler);
}

void TDataShow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    auto menu = [bar](const char* name, const char* caption, QMenu* parent = nullptr) {
        return AddNamedMenu(bar, name, caption, parent);
    };

    File1 = menu("File1", "&File");
    load1 = AddItem(File1, "load1", "&Load", &TDataShow::load1Click);
    Import1 = AddItem(File1, "Import1", "&Import", &TDataShow::Import1Click);
    LoadLayershow1 = AddItem(File1, "LoadLayershow1", "Load Layer&Show", &TDataShow::LoadLayershow1Click);
    print1 = AddItem(File1, "print1", "&Print", &TDataShow::print1Click);
    PrintPreview1 = AddItem(File1, "PrintPreview1", "Print preview", &TDataShow::PrintPreview1Click);
    Export1 = AddItem(File1, "Export1", "Export", &TDataShow::Export1Click);
    EditFileHeader1 = AddItem(File1, "EditFileHeader1", "Edit File&Header", &TDataShow::EditFileHeader1Click);
    CopyToClipboard1 = AddItem(File1, "CopyToClipboard1", "&CopyToClipboard", &TDataShow::SpeedButton5Click);
    File1->addSeparator();
    exit1 = AddItem(File1, "exit1", "&Exit", &TDataShow::exit3Click);
    RecentFilesSeparator = File1->addSeparator();

    Global1 = menu("Global1", "&Global");
    printer1 = AddItem(Global1, "printer1", "printersetup", &TDataShow::printer1Click);
    info1 = AddItem(Global1, "info1", "info", &TDataShow::info1Click);
    fonts1 = menu("fonts1", "fonts", Global1);
    Textfont1 = AddItem(fonts1, "Textfont1", "&Text font", &TDataShow::Textfont1Click);
    Numberfont1 = AddItem(fonts1, "Numberfont1", "&Number font", &TDataShow::Numberfont1Click);
    SymbolFont1 = AddItem(fonts1, "SymbolFont1", "&SymbolFont", &TDataShow::SymbolFont1Click);
    language1 = menu("language1", "language", Global1);
    english1 = AddItem(language1, "english1", "english", &TDataShow::english1Click);
    german1 = AddItem(language1, "german1", "german", &TDataShow::german1Click);
    english1->setCheckable(true);
    german1->setCheckable(true);
    globalsettings1 = AddItem(Global1, "globalsettings1", "global settings", &TDataShow::globalsettings1Click);

    View1 = menu("View1", "&View");
    ShowColorBars = AddItem(View1, "ShowColorBars", "&ColorBars", &TDataShow::ShowColorBarsClick);
    ShowAmplitudes = AddItem(View1, "ShowAmplitudes", "&Amplitudes", &TDataShow::ShowAmplitudesClick);
    ShowColorBars->setCheckable(true);
    ShowAmplitudes->setCheckable(true);
    View1->addSeparator();
    LineMap1 = AddItem(View1, "LineMap1", "Line map", &TDataShow::LineMap1Click);
    CubeView1 = AddItem(View1, "CubeView1", "3D cube view", &TDataShow::CubeView1Click);
    Window3D1 = AddItem(View1, "Window3D1", "3D window", &TDataShow::Window3D1Click);
    AnalysisWindow1 = AddItem(View1, "AnalysisWindow1", "Analysis window", &TDataShow::AnalysisWindow1Click);

    Plot1 = menu("Plot1", "&Plot");
    Options1 = AddItem(Plot1, "Options1", "&Options", &TDataShow::Options1Click);
    Plot2 = AddItem(Plot1, "Plot2", "&Plot", &TDataShow::Plot2Click);
    Reset1 = AddItem(Plot1, "Reset1", "&Reset", &TDataShow::Reset1Click);
    AutoscrollRight1 = AddItem(Plot1, "AutoscrollRight1", "&Autoscroll-Right", &TDataShow::SpeedButton1Click);
    AutoscrollLeft1 = AddItem(Plot1, "AutoscrollLeft1", "Autoscroll-&Left", &TDataShow::SpeedButton2Click);
    AutoscrollStop1 = AddItem(Plot1, "AutoscrollStop1", "Autoscroll-&Stop", &TDataShow::SpeedButton3Click);
    ManualZoom1 = AddItem(Plot1, "ManualZoom1", "&ManualZoom", &TDataShow::SpeedButton9Click);
    MagnifyingGlass1 = AddItem(Plot1, "MagnifyingGlass1", "&MagnifyingGlass", &TDataShow::SpeedButton8Click);

    Picks1 = menu("Picks1", "P&icks");
    SavePicks1 = AddItem(Picks1, "SavePicks1", "Save picks", &TDataShow::SavePicks1Click);

    Processing1 = menu("Processing1", "P&rocessing");
    RunFlow1 = AddItem(Processing1, "RunFlow1", "Run flow", &TDataShow::RunFlow1Click);
    RunStep1 = AddItem(Processing1, "RunStep1", "Run step", &TDataShow::RunStep1Click);
    EditFlow1 = AddItem(Processing1, "EditFlow1", "Edit flow", &TDataShow::EditFlow1Click);

    Modelling1 = menu("Modelling1", "&Modelling");
    ModelTable1 = AddItem(Modelling1, "ModelTable1", "Model table", &TDataShow::ModelTable1Click);
    Modelling2 = AddItem(Modelling1, "Modelling2", "Modelling", &TDataShow::Modelling2Click);
    TravelTimeAnalysis1 =
        AddItem(Modelling1, "TravelTimeAnalysis1", "Travel-time analysis", &TDataShow::TravelTimeAnalysis1Click);

    Help1 = menu("Help1", "&Help");
    About = AddItem(Help1, "About", "&About", &TDataShow::AboutClick);
    Contents1 = AddItem(Help1, "Contents1", "&Contents", &TDataShow::Contents1Click);
    Search1 = AddItem(Help1, "Search1", "&Search", &TDataShow::Search1Click);

    // "&Exit" directly on the menu bar.
    exit3 = new QAction(QStringLiteral("&Exit"), this);
    exit3->setObjectName(QStringLiteral("exit3"));
    bar->addAction(exit3);
    connect(exit3, &QAction::triggered, this, OnOwnProfileAction(this, [this] { exit3Click(exit3); }));
}

// --- Tool bar ---------------------------------------------------------------------------

TSpeedButton* TDataShow::AddSpeedButton(const char* name, const char* text, const char* hint, int group,
                                        void (TDataShow::*handler)(QObject*))
{
    auto* button = new TSpeedButton(QString::fromLatin1(name), QString::fromLatin1(hint), group, Panel1);
    button->setText(QString::fromLatin1(text));
    button->OnClick = OnOwnProfileAction(this, [this, handler](TSpeedButton* sender) { (this->*handler)(sender); });
    return button;
}

void TDataShow::BuildToolBar()
{
    QFont small = Panel1->font();
    small.setPointSizeF(std::max(small.pointSizeF() - 1.0, 6.0));
    Panel1->setFont(small);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);

    // Groups of buttons that stay down: autoscroll 1, copy 2, magnifier and zooms 3, replot
    // and reset 4.
    LoadFileButton = AddSpeedButton("LoadFileButton", "Load", "load new file", 0, &TDataShow::load1Click);
    PrintButton = AddSpeedButton("PrintButton", "Print", "print actual line", 0, &TDataShow::print1Click);
    SpeedButton5 = AddSpeedButton("SpeedButton5", "Copy", "copy file  to clipboard", 2, &TDataShow::SpeedButton5Click);
    EditHeaderButton = AddSpeedButton("EditHeaderButton", "Header", "edit file header of the actual line", 0,
                                      &TDataShow::EditFileHeader1Click);
    PlotOptionsButton =
        AddSpeedButton("PlotOptionsButton", "Options", "enter plot options", 0, &TDataShow::Options1Click);
    SpeedButton2 = AddSpeedButton("SpeedButton2", "<<", "autoscroll line to left", 1, &TDataShow::SpeedButton2Click);
    SpeedButton3 = AddSpeedButton("SpeedButton3", "Stop", "stop autoscroll", 1, &TDataShow::SpeedButton3Click);
    SpeedButton1 = AddSpeedButton("SpeedButton1", ">>", "autoscroll line to right", 1, &TDataShow::SpeedButton1Click);
    ReplotButton = AddSpeedButton("ReplotButton", "Replot", "replot actual line with actual zoom parameters", 4,
                                  &TDataShow::Plot2Click);
    ResetButton = AddSpeedButton("ResetButton", "Reset",
                                 "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  ", 4,
                                 &TDataShow::Reset1Click);
    SpeedButton8 =
        AddSpeedButton("SpeedButton8", "Glass", "enable magnifying glass function", 3, &TDataShow::SpeedButton8Click);
    SpeedButton9 = AddSpeedButton("SpeedButton9", "Zoom", "enable manual zoom", 3, &TDataShow::SpeedButton9Click);
    SpeedButton12 = AddSpeedButton("SpeedButton12", "+", "increase zoom", 3, &TDataShow::SpeedButton12Click);
    SpeedButton13 = AddSpeedButton("SpeedButton13", "-", "decrease zoom", 3, &TDataShow::SpeedButton12Click);

    for (TSpeedButton* b : {LoadFileButton, PrintButton, SpeedButton5, EditHeaderButton, PlotOptionsButton})
        row->addWidget(b);
    row->addSpacing(2);
    for (TSpeedButton* b : {SpeedButton2, SpeedButton3, SpeedButton1, ReplotButton, ResetButton}) row->addWidget(b);
    row->addSpacing(2);
    row->addWidget(SpeedButton8);
    row->addWidget(SpeedButton9);
    // "increase zoom" above "decrease zoom", two half-height buttons.
    auto* zoomSteps = new QVBoxLayout;
    zoomSteps->setSpacing(0);
    for (TSpeedButton* b : {SpeedButton12, SpeedButton13}) {
        b->setFixedHeight((Panel1Height - 6) / 2);
        zoomSteps->addWidget(b);
    }
    row->addLayout(zoomSteps);
    row->addSpacing(2);

    // The read-outs, then the layer-show controls (shown in layer-show mode only): the
    // read-outs stay within the window's design width.
    LegendRadioGroup->setParent(Panel1);
    LayerShowFill->setParent(Panel1);
    ShowDepthAmplitude->setParent(Panel1);
    ShowCoordinates->setParent(Panel1);
    row->addWidget(ShowDepthAmplitude);
    row->addWidget(ShowCoordinates);
    row->addWidget(LegendRadioGroup);
    row->addWidget(LayerShowFill);
    row->addStretch();
    // Narrow margins inside the buttons leave room for the read-outs.
    Panel1->setStyleSheet(QStringLiteral("QToolButton { padding-left: 1px; padding-right: 1px; }"));
}

// --- Controls ---------------------------------------------------------------------------

void TDataShow::BuildControls()
{
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    ClientArea->installEventFilter(this);

    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    // Created first, so that every other control lies above it.
    Image0 = named(new TImage(ClientArea), "Image0");
    Image0->Stretch = true;

    Panel1 = named(new QFrame(ClientArea), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);

    Image1 = named(new TImage(ClientArea), "Image1");
    Image1->setMouseTracking(true);
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); });
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) { Image1MouseMove(x, y); });
    Image1->OnMouseUp = OnOwnProfile(this, [this](TImage*, Qt::MouseButton b, int x, int y) { Image1MouseUp(b, x, y); });

    Image1Info = named(new QLabel(ClientArea), "Image1Info");
    ColorBarsImage = named(new TImage(ClientArea), "ColorBarsImage");
    ColorBarsImage->hide();
    PaintBox1 = named(new QWidget(ClientArea), "PaintBox1");
    PaintBox1->setGeometry(0, 0, 0, 0);

    dpb = named(new TDIBPaintBox(ClientArea), "dpb");
    dpbHelp = named(new TDIBPaintBox(ClientArea), "dpbHelp");
    dpb->hide();
    dpbHelp->hide();

    WorkingInfo = named(new QLabel(ClientArea), "WorkingInfo");
    ImageShowSize = named(new TImage(ClientArea), "ImageShowSize");
    ImagePrint = named(new TImage(ClientArea), "ImagePrint");
    ImagePrint->hide();

    const int scrollExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ScrollBar1 = named(new QScrollBar(Qt::Horizontal, ClientArea), "ScrollBar1");
    ScrollBar2 = named(new QScrollBar(Qt::Vertical, ClientArea), "ScrollBar2");
    ScrollBar1->resize(100, scrollExtent);
    ScrollBar2->resize(scrollExtent, 100);
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) {
        bar->setPageStep(5);
        bar->setRange(0, 100);
    }
    connect(ScrollBar1, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this](int value) { ScrollBar1Change(value); }));
    connect(ScrollBar2, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this](int value) { ScrollBar2Change(value); }));
    // A scroll along the profile waits for the thumb's release.
    for (QScrollBar* bar : {ScrollBar1, ScrollBar2})
        connect(bar, &QScrollBar::sliderReleased, this, OnOwnProfile(this, [this, bar] {
            if (bar == ProfileScrollBar()) ScrollAlongProfile(bar);
        }));

    ShowCoordinates = named(new QListWidget(ClientArea), "ShowCoordinates");
    ShowCoordinates->addItems({QStringLiteral("x:"), QStringLiteral("y:")});
    ShowDepthAmplitude = named(new QListWidget(ClientArea), "ShowDepthAmplitude");
    ShowDepthAmplitude->addItems({QStringLiteral("A:"), QStringLiteral("d:")});
    for (QListWidget* list : {ShowCoordinates, ShowDepthAmplitude}) {
        // Room for the longest read-out line ("x: " and a number of 20 characters at most).
        const int textWidth = list->fontMetrics().horizontalAdvance(QStringLiteral("x: -1.234568E7")) +
                              2 * list->frameWidth() + 6;
        list->setFixedSize(std::max(80, textWidth), Panel1Height - 6);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFocusPolicy(Qt::NoFocus);
    }

    LegendRadioGroup = named(new TRadioGroup(QStringLiteral("legend"),
                                             {QStringLiteral("above "), QStringLiteral("upper left"),
                                              QStringLiteral("lower left")},
                                             ClientArea, 3),
                             "LegendRadioGroup");
    LegendRadioGroup->SetItemIndex(0);
    LegendRadioGroup->setFixedHeight(Panel1Height - 4);
    LegendRadioGroup->hide();
    LayerShowFill = named(new QCheckBox(QStringLiteral("fill layers"), ClientArea), "LayerShowFill");
    LayerShowFill->hide();

    Memo1 = named(new TMemo(ClientArea), "Memo1");
    Memo2 = named(new TMemo(ClientArea), "Memo2");
    Memo1->hide();
    Memo2->hide();

    OpenFileDialog1.kind = FileDialogKind::Open;
    OpenFileDialog1.title = "single file choice";
}

// --- Layout -----------------------------------------------------------------------------

void TDataShow::ApplyWindowSize(int w, int h)
{
    resize(w, h);
    // A hidden window lays its client area out only when shown; the boxes follow now.
    if (layout()) layout()->activate();
    PlaceFrame();
    FormResize(this);
}

void TDataShow::WidenForToolBar()
{
    QLayout* bar = Panel1->layout();
    bar->invalidate();
    const int missing = bar->minimumSize().width() - Panel1->width();
    if (missing <= 0) return;
    const QScreen* s = screen();
    const QRect area = s ? s->availableGeometry() : QRect();
    int target = width() + missing;
    if (s) target = std::min(target, area.width() - (frameGeometry().width() - width()));
    if (target <= width()) return;
    FWideningForToolBar = true;
    ApplyWindowSize(target, height());
    FWideningForToolBar = false;
    // A window that now reaches past the screen's right edge moves left.
    if (s && frameGeometry().right() > area.right())
        move(std::max(area.left(), area.right() + 1 - frameGeometry().width()), y());
}

void TDataShow::PlaceFrame()
{
    const int w = ClientArea->width();
    const int h = ClientArea->height();
    Panel1->setGeometry(0, 0, w, Panel1Height);
    Image0->setGeometry(0, Panel1Height, w, std::max(h - Panel1Height, 0));
}

bool TDataShow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ClientArea && event->type() == QEvent::Resize) {
        PlaceFrame();
        FormResize(this);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TDataShow::GenerateBoxSizes(bool resetBitmap)
{
    EditFileHeader1->setEnabled(!LayerShowMode);
    LegendRadioGroup->setVisible(LayerShowMode);
    LayerShowFill->setVisible(LayerShowMode);

    const int top = Panel1->y() + Panel1->height() + BoxTop;
    const int height = std::max(MainBoxHeight - ScrollBar1->height(), 0);
    int width = MainBoxWidth - ScrollBar2->width();
    // With the colour bar the plot box leaves room for it (and not for the scroll bar).
    if (ShowColorBars->isChecked()) width = MainBoxWidth - ColorBarWidth - BoxRight;
    width = std::max(width, 0);
    Image1->setGeometry(BoxLeft, top, width, height);

    if (resetBitmap) {
        MainPlotBitmap = QImage(width, height, QImage::Format_RGB32);
        MainPlotBitmap.fill(Qt::white);
        MainBitmapReset = true;
    }
    Image1->NewBlankPicture(width, height);

    ScrollBar1->setGeometry(BoxLeft, top + height, width, ScrollBar1->height());
    ScrollBar2->setGeometry(BoxLeft + width, top, ScrollBar2->width(), height);
    Image1Info->setGeometry(BoxLeft, top - BoxTop, width, BoxTop);

    if (ShowColorBars->isChecked()) {
        const int barHeight = std::min(ColorBarMaxHeight, MainBoxHeight);
        ColorBarsImage->setGeometry(BoxLeft + MainBoxWidth + BoxRight - ColorBarWidth - 10,
                                    Panel1->y() + Panel1->height() + BoxTop + MainBoxHeight / 2 - barHeight / 2,
                                    ColorBarWidth, barHeight);
        ColorBarsImage->NewBlankPicture(ColorBarWidth, barHeight);
        ColorBarsImage->show();
    } else {
        ColorBarsImage->hide();
    }

    // The status line: the image-size picture at its left, the working text beside it to the
    // plot box's right edge (under the picture its first letters would be hidden).
    const int statusTop = ScrollBar1->y() + ScrollBar1->height() + 2;
    ImageShowSize->setGeometry(1, statusTop, BoxBottom - 2, BoxBottom - 3);
    const int textLeft = ImageShowSize->x() + ImageShowSize->width() + 4;
    WorkingInfo->setGeometry(textLeft, statusTop, std::max(BoxLeft + width - textLeft, 0), BoxBottom - 3);
}

void TDataShow::FormResize(QObject* Sender)
{
    MainBoxHeight = std::max(height() - MainFrameExtra - BoxTop - BoxBottom, 0);
    MainBoxWidth = width() - BoxLeft - BoxRight;
    const bool changed = MainBoxHeight != LastBoxHeight || MainBoxWidth != LastBoxWidth;
    const bool relayout = changed || Sender == ShowColorBars;
    // The layout blanks the plot box; a shown profile or layer show is drawn again (by the
    // caller, when the window widens for its tool bar).
    const bool somethingShown = LayerShowMode || !SlotFileName[1].empty();
    if (relayout && MainFormCreated && !FirstActivation && somethingShown && !FWideningForToolBar) {
        if (LayerShowMode) {
            ResetAndPlotLayerShow(false);
        } else {
            GenerateBoxSizes(true);
            PlotMainWindow(0, 0, 1, 0, false);
        }
    } else if (relayout) {
        GenerateBoxSizes(true);
    }
    LastBoxHeight = MainBoxHeight;
    LastBoxWidth = MainBoxWidth;
}

// --- Window events ----------------------------------------------------------------------

void TDataShow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The window system activates the window when it likes: in the window's own profile, with
    // the profile current before given back afterwards.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        OnOwnProfile(this, [this] { FormActivate(this); })();
}

void TDataShow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Without a window manager the window may never become active: the first activation
    // runs once the window is shown all the same.
    if (!FShownOnce) {
        FShownOnce = true;
        QTimer::singleShot(0, this, OnOwnProfile(this, [this] { FormActivate(this); }));
    }
}

void TDataShow::closeEvent(QCloseEvent* event)
{
    // What a window holds unsaved is saved, discarded or keeps the program running, as the user
    // answers (asked once, only when something is unsaved).
    const ProgramEndAnswer answer;
    if (!answer.Allows()) {
        event->ignore();
        return;
    }
    AutoscrollRight = AutoscrollLeft = false;
    // The program ends with its main window: every other window closes first, each with its
    // own close handler; one that stays open keeps the main window open too.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || !top->isVisible() || top->isHidden()) continue;
        if (!top->close()) {
            event->ignore();
            return;
        }
    }
    StopPendingMarkers();
    FormClose();
    event->accept();
    QCoreApplication::quit();
}

void TDataShow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    FormPaint();
}
