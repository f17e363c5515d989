// Loading and showing a profile in the main window: the file choice, the recent files, the
// layout and plot of file slot 1, the layer show, the repaint, and printing.

#include "display/DataShow.h"

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/FormHelpers.h"
#include "display/MainWindowState.h"
#include "display/PlotPreparation.h"
#include "display/PlotSettings.h"
#include "platform/AnsiText.h"

#include <QAction>
#include <QLabel>

void TDataShow::load1Click(QObject* Sender) { CommandNotAvailable(Sender); }

void TDataShow::OldFilesClick(QObject* Sender) { CommandNotAvailable(Sender); }

void TDataShow::OldFileAct(const std::string& name)
{
    // A move-to-front list of four names, compared exactly.
    if (name != RecentFiles[1]) {
        int from = 4; // a new name (or entry 4) enters at the front, the old entry 4 drops out
        if (name == RecentFiles[2])
            from = 2;
        else if (name == RecentFiles[3])
            from = 3;
        for (int i = from; i > 1; --i) RecentFiles[i] = RecentFiles[i - 1];
        RecentFiles[1] = name;
    }
    BuildRecentFileMenu();
}

void TDataShow::PlotSlot1Profile(bool headerOptions)
{
    bool refused = false;
    PrepareProfilePlot(refused, SlotFileName[1], 1);
    GenerateBoxSizes(true);
    if (refused) return;
    PlotMainWindow(0, 0, 1, 0, headerOptions);
    const std::string info = SlotFileName[1] + " / traces: " + std::to_string(NumberOfTraces) +
                             " / samples: " + std::to_string(SamplesPerTrace);
    Image1Info->setText(AnsiToQString(info));
    Image1Info->repaint();
    // Until the plot engine is there the profile is checked and laid out but not drawn.
    NotAvailableYet("profile plot");
}

void TDataShow::PlotMainWindow(int, int, int, int, bool) {}


void TDataShow::FormPaint() { CreateAppPalette(AppPalette, 0); }

void TDataShow::print1Click(QObject* Sender) { CommandNotAvailable(Sender); }
