// Loading and showing a profile in the main window: the file choice, the recent files, the
// layout and plot of file slot 1, the layer show, the repaint, and printing.

#include "display/DataShow.h"

#include "display/DataShowState.h"
#include "display/FormHelpers.h"

#include <QAction>

void TDataShow::load1Click(QObject* Sender) { CommandNotAvailable(Sender); }

void TDataShow::OldFilesClick(QObject* Sender) { CommandNotAvailable(Sender); }

void TDataShow::OldFileAct(const std::string&) {}

void TDataShow::PlotSlot1Profile(bool) { NotAvailableYet("&Load"); }

void TDataShow::PlotMainWindow(int, int, int, int, bool) {}

void TDataShow::ResetAndPlotLayerShow(bool) { NotAvailableYet("Load Layer&Show"); }

void TDataShow::FormPaint() { CreateAppPalette(AppPalette, 0); }

void TDataShow::print1Click(QObject* Sender) { CommandNotAvailable(Sender); }
