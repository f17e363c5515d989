// The main window's life: its creation with every start value of the program, the command
// line, the application palette, the first activation and the closing; and the commands of
// the help, language and exit items.

#include "display/DataShow.h"

#include "base/HeaderFile.h"
#include "base/NumericHelpers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/AboutBox.h"
#include "display/DataShowState.h"
#include "display/GlobalSettings.h"
#include "display/MainForms.h"
#include "display/Palettes.h"
#include "display/PlotOptionsForm.h"
#include "display/PlotSettings.h"
#include "display/PlotTitles.h"
#include "output/PrintSettings.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "processing/ProcessingRunState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

void TDataShow::FormCreate()
{
    MainFormCreated = false;
    FirstActivation = true;
    SetInitialValues();
    CreateAppPalette(AppPalette, 0);
    MainFormCreated = true;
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

    // The program's folder and its help file.
    ProgramDirectory = QStringToAnsi(QCoreApplication::applicationDirPath());
    while (ProgramDirectory.size() > 1 && ProgramDirectory.back() == '/') ProgramDirectory.pop_back();
    ApplicationHelpFile = ProgramDirectory + "/QuodaxVezoRore.HLP";

    LegendColumnChars = 20;
    resetPrintSettingsState();
    AxisLanguage = 0;

    VelocityUnitText = "m/ns";
    PlotVelocity = 0.114f;
    LineIncrement = 0.0f;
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
    TLogPalette256 pal;
    pal.palVersion = LogPaletteVersion;
    pal.palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        TPaletteEntry& e = pal.palEntry[static_cast<std::size_t>(i)];
        if (i < 10 || i > 245) {
            e.peRed = e.peGreen = e.peBlue = 255;
        } else {
            const auto k = static_cast<std::size_t>(i - 10);
            e.peRed = DisplayColourTable[ColourRowRed][k];
            e.peGreen = DisplayColourTable[ColourRowGreen][k];
            e.peBlue = DisplayColourTable[ColourRowBlue][k];
        }
        e.peFlags = PaletteEntryReserved;
    }
    palette = TPalette::CreateLogPalette(pal);
    dpb->DIBSurface().SetPalette(palette->LogPalette);
    dpbHelp->DIBSurface().SetPalette(palette->LogPalette);
}

void TDataShow::FormActivate(QObject*)
{
    if (FirstActivation) {
        if (!SlotFileName[1].empty()) {
            if (CommandLineRangeSet) {
                ReadParameterFileOfDataFile(1);
                SetPlotRangeFromHeader(1, SlotFileName[1]);
                if (PlotOptions) PlotOptions->ManualScaling->setChecked(true);
            }
            PlotSlot1Profile(true);
            OldFileAct(SlotFileName[1]);
        } else if (!LayerShowFileName.empty()) {
            ResetAndPlotLayerShow(true);
        }
        // Once the window has been active, a later activation loads nothing, and a resize
        // redraws what the user loaded since.
        FirstActivation = false;
    }
    english1->setChecked(AxisLanguage == 0);
    german1->setChecked(AxisLanguage != 0);
}

bool TDataShow::FormClose() { return true; }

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

namespace {
void OpenHelp()
{
    const std::string file = HelpFileReplacement();
    if (!file.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(AnsiToQString(file)));
}
} // namespace

void TDataShow::Contents1Click(QObject*) { OpenHelp(); }
void TDataShow::Search1Click(QObject*) { OpenHelp(); }

void TDataShow::info1Click(QObject*)
{
    TAboutBox box(this);
    box.exec();
}

void TDataShow::AboutClick(QObject* Sender) { info1Click(Sender); }

void TDataShow::english1Click(QObject*)
{
    AxisLanguage = 0;
    english1->setChecked(true);
    german1->setChecked(false);
}

void TDataShow::german1Click(QObject*)
{
    AxisLanguage = 1;
    english1->setChecked(false);
    german1->setChecked(true);
}

void TDataShow::exit3Click(QObject*) { close(); }
