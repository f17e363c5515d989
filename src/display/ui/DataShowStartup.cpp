// The main window's life: its creation with every start value of the program, the command
// line, the application palette, the first activation and the closing; and the commands of
// the help, language and exit items.

#include "display/ui/DataShow.h"
#include "display/ui/UserGuide.h"
#include "display/ui/WindowProfile.h"

#include "base/DataFileOperations.h"
#include "base/DisplayHelpers.h"
#include "base/FileNames.h"
#include "base/ImportNames.h"
#include "base/NumericHelpers.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/AboutBox.h"
#include "import/ImportState.h"
#include "display/DataShowState.h"
#include "state/GlobalSettings.h"
#include "display/ui/MainForms.h"
#include "state/MainWindowState.h"
#include "display/Palettes.h"
#include "display/ui/PlotOptionsForm.h"
#include "state/PlotSettings.h"
#include "state/HeaderTitles.h"
#include "display/SettingsFile.h"
#include "state/PrintSettings.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "processing/ProcessingRunState.h"
#include "state/SlotHeaderReload.h"
#include "platform/ui/WindowDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

void TDataShow::FormCreate()
{
    MainFormCreated = false;
    FirstActivation = true;
    SetInitialValues();

    // The user's lasting choices; the window takes the size read (limited to the screen).
    ReadSettingsFile();
    // The palette of the drawing surfaces shows the colours of the palette just read, so the
    // first picture is drawn in them.
    CreateAppPalette(AppPalette, 0);
    ApplyWindowSize(MainWindowWidth, MainWindowHeight);
    // The design width is a starting size: where the fonts make the tool bar wider, the window
    // starts wide enough for the read-outs at its end. A size the user kept is taken as it is.
    if (MainWindowWidth == MainWindowDesignWidth) WidenForToolBar();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    BuildRecentFileMenu();

    ComputeAxisMargins(Image1, TextFont.ToQFont(), NumberFont.ToQFont(), StartTime, AxisBandWidth, AxisBandHeight,
                       ColorBarWidth);
    // A window that shows data of its own (the 3D window) starts with these plot settings.
    WindowProfile::KeepProgramStart();
    MainFormCreated = true;
}

void TDataShow::BuildRecentFileMenu()
{
    // Every item after "&Exit" and its separator goes; the non-empty entries follow.
    const QList<QAction*> items = File1->actions();
    for (qsizetype i = items.indexOf(RecentFilesSeparator) + 1; i < items.size(); ++i) {
        File1->removeAction(items[i]);
        items[i]->deleteLater();
    }
    for (int i = 1; i <= 4; ++i) {
        if (RecentFiles[i].empty()) continue;
        // A "&" of the name is shown, not taken as the item's accelerator.
        QString name = AnsiToQString(RecentFiles[i]);
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i).arg(name), this);
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i));
        item->setData(AnsiToQString(RecentFiles[i]));
        File1->addAction(item);
        connect(item, &QAction::triggered, this, OnOwnProfileAction(this, [this, item] { OldFilesClick(item); }));
    }
}

void TDataShow::SetDefaultOverlayColours()
{
    // Green, blue, fuchsia, red, purple, olive, aqua, maroon, lime, black.
    constexpr int rgb[10][3] = {{0, 128, 0},   {0, 0, 255},   {255, 0, 255}, {255, 0, 0}, {128, 0, 128},
                                {128, 128, 0}, {0, 255, 255}, {128, 0, 0},   {0, 255, 0}, {0, 0, 0}};
    for (int i = 0; i < 10; ++i)
        LayerColours[i + 1] = static_cast<ColorValue>(rgb[i][0] + 256 * rgb[i][1] + 65536 * rgb[i][2]);
}

void TDataShow::ReadCommandLine()
{
    SlotFileName[1].clear();
    LayerShowFileName.clear();
    CommandLineXMin = 0.0f;
    CommandLineXMax = 0.0f;
    bool xMinSet = false;
    // A file named relative to the folder the program was started in is taken with that
    // folder, so that the working directory derived from it is a real one.
    auto fullName = [](const std::string& s) {
        return QStringToAnsi(QFileInfo(AnsiToQString(NormalisePath(s))).absoluteFilePath());
    };
    for (const std::string& s : CommandLineParameters) {
        double value = 0.0;
        if (s.starts_with("xmin")) {
            if (TryTextToFloat(KeepNumberChars(s), '.', value)) {
                CommandLineXMin = static_cast<float>(value);
                xMinSet = true;
            }
        } else if (s.starts_with("xmax")) {
            if (TryTextToFloat(KeepNumberChars(s), '.', value)) {
                CommandLineXMax = static_cast<float>(value);
                CommandLineRangeSet = true;
            }
        } else if (!s.empty() && SlotFileName[1].empty()) {
            const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
            if (last == 'T')
                SlotFileName[1] = fullName(s);
            else if (last == 'Y')
                LayerShowFileName = fullName(s);
        }
    }
    // The range counts only when both "xmin" and "xmax" gave numbers.
    if (!xMinSet) CommandLineRangeSet = false;
}

void TDataShow::SetInitialValues()
{
    LayerShowMode = false;
    SetDefaultOverlayColours();

    // The first two parameters, for diagnosis.
    Memo2->ClearLines();
    for (std::size_t i = 0; i < 2; ++i) Memo2->AddLine(i < CommandLineParameters.size() ? CommandLineParameters[i] : "");

    ReadCommandLine();

    bool displayFlag = false;
    ReadDisplayCaps(displayFlag);

    // The program's folder and its help file.
    ProgramDirectory = QStringToAnsi(QCoreApplication::applicationDirPath());
    while (ProgramDirectory.size() > 1 && ProgramDirectory.back() == '/') ProgramDirectory.pop_back();
    ApplicationHelpFile = ProgramDirectory + "/QuodaxVezoRore.HLP";

    TextFont = {"Arial", 7};
    NumberFont = {"Small", 8};
    SymbolFont = {"Arial", 7};
    LegendColumnChars = 20;
    resetPrintSettingsState();
    AxisLanguage = 0;
    EnglishAxisTitles = true;

    VelocityUnitText = "m/ns";
    PlotVelocity = 0.114f;
    PlotVelocityUnit = VelocityUnitText;
    ConversionSequence = "no";
    LineIncrement = 0.0f;
    FileNameFactor = 1.0f;
    ImportAmplitudeFactor = 1.0f;
    PlotMode = "Pointmode";

    Image1->setVisible(true);
    Image1Info->setVisible(true);

    // Box geometry: everything of the window outside the client image, and the box inside.
    MainFrameExtra = height() - Image0->height();
    MainBoxHeight = height() - MainFrameExtra - BoxTop - BoxBottom;
    MainBoxWidth = width() - BoxLeft - BoxRight;
    LastBoxHeight = MainBoxHeight;
    LastBoxWidth = MainBoxWidth;
    Memo1->ClearLines();
    Memo1->AddLine("DataShow Height: " + std::to_string(height()));
    Memo1->AddLine("image1 height: " + std::to_string(Image1->height()));
    Memo1->AddLine("total height: " + std::to_string(MainBoxHeight));
    Memo1->AddLine("total width: " + std::to_string(MainBoxWidth));

    // The colour palettes: PALETTE.FIL, or the built-in ones (written, with one notice).
    LoadPaletteTableAtStart();

    // Mouse tools and split display.
    ZoomModeActive = false;
    ZoomDragging = false;
    MagnifierActive = false;
    MagnifierFactor = 0.5f;
    SplitHorizontal = false;
    SplitVertical = false;
    ResetPlotOptionDefaults();

    // Processing run and trace selection.
    ProcessingRunState.StepCounter = 1;
    ProcessingRunState.StepValue = 0.0f;
    SelectedTraceCount = 0;
    SelectedTraces.fill(0);
    SelectedValues.fill(0.0f);
    SelectedRangeStart.fill(0);
    SelectedList7.fill(0);
    SelectedRangeEnd.fill(0);
    SelectedList9.fill(0);

    MainPlotBitmap = QImage();
    MainBitmapReset = true;
    AutoscrollRight = false;
    AutoscrollLeft = false;
    WorkingInfo->clear();

    GenerateBoxSizes(true);
}

void TDataShow::CreateAppPalette(std::unique_ptr<TPalette>& palette, int)
{
    palette = TPalette::CreateLogPalette(ApplicationLogPalette());
    dpb->DIBSurface().SetPalette(palette->LogPalette);
    dpbHelp->DIBSurface().SetPalette(palette->LogPalette);
}

void TDataShow::FormActivate(QObject*)
{
    if (FirstActivation) {
        // What runs that were killed left unfinished in the project the program starts in is
        // settled before anything of it is read.
        SettleEndedRunsAtStart(!SlotFileName[1].empty() ? SlotFileName[1] : LayerShowFileName);
        if (!SlotFileName[1].empty()) {
            if (CommandLineRangeSet) {
                ReloadSlotParameterFile(1);
                SetPlotRangeFromHeader(1, SlotFileName[1]);
                AxisIncrementY[1] = static_cast<float>(PowerOfTenStep(SlotYMax[1] - SlotYMin[1]));
                AxisIncrementX[1] = static_cast<float>(PowerOfTenStep(SlotXMax[1] - SlotXMin[1]));
                if (PlotOptions) PlotOptions->ManualScaling->setChecked(true);
            }
            // As every load: the working directory is the file's project (the windows and
            // exports opened next work in it).
            ProjectDirectory = ProjectFolderOfFile(SlotFileName[1]);
            PlotSlot1Profile(true);
            OldFileAct(SlotFileName[1]);
        } else if (!LayerShowFileName.empty()) {
            ResetAndPlotLayerShow(true);
        }
        // Once the window has been active, a later activation loads nothing, and a resize
        // redraws what the user loaded since.
        FirstActivation = false;
    }
    english1->setChecked(EnglishAxisTitles);
    german1->setChecked(!EnglishAxisTitles);
}

bool TDataShow::FormClose()
{
    MainWindowWidth = width();
    MainWindowHeight = height();
    return WriteSettingsFile();
}

// --- Help, about, language, exit --------------------------------------------------------

std::string HelpFileReplacement()
{
    if (ApplicationHelpFile.empty()) return {};
    std::string base = ApplicationHelpFile;
    const std::size_t dot = base.find_last_of('.');
    const std::size_t slash = base.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    for (const char* ext : {".html", ".htm", ".pdf"}) {
        const std::string found = ResolveExistingPath(base + ext);
        if (PathExists(found)) return found;
    }
    return {};
}

void TDataShow::Contents1Click(QObject*) { ShowUserGuide(this, false); }
void TDataShow::Search1Click(QObject*) { ShowUserGuide(this, true); }

void TDataShow::info1Click(QObject*)
{
    TAboutBox box(this);
    ExecModalDialog(&box);
}

void TDataShow::AboutClick(QObject* Sender) { info1Click(Sender); }

void TDataShow::english1Click(QObject*)
{
    AxisLanguage = 0;
    EnglishAxisTitles = true;
    english1->setChecked(true);
    german1->setChecked(false);
}

void TDataShow::german1Click(QObject*)
{
    AxisLanguage = 1;
    EnglishAxisTitles = false;
    english1->setChecked(false);
    german1->setChecked(true);
}

void TDataShow::exit3Click(QObject*) { close(); }
