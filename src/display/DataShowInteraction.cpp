// The main window's interaction: mouse read-outs and zoom on the plot, scrolling and
// autoscroll, the tool-bar speed buttons and the menu commands.

#include "display/DataShow.h"

#include "display/FormHelpers.h"
#include "display/GlobalSettingsForm.h"
#include "display/MainForms.h"
#include "display/PlotOptionsForm.h"
#include "import/DataImportForm.h"
#include "platform/AnsiText.h"

#include <QAction>

namespace {
// A long-lived window shown beside the main window, in front.
void showBeside(QWidget* window)
{
    // A null window is let through without effect, so a menu handler can pass its form pointer on
    // without a test of its own.
    if (!window) return;
    window->show();
    // show() does nothing to a window that is already open, so choosing the command again relies
    // on raise() to bring it to the front and on activateWindow() to ask for the keyboard focus.
    window->raise();
    window->activateWindow();
}
} // namespace

// The type of Sender decides where the command's name comes from: a menu action gives its text, a
// speed button its tool tip. Any other sender, null included, matches neither cast and gives no
// notice.
void TDataShow::CommandNotAvailable(QObject* Sender)
{
    if (auto* action = qobject_cast<QAction*>(Sender)) {
        NotAvailableYet(QStringToAnsi(action->text()));
    } else if (auto* button = qobject_cast<TSpeedButton*>(Sender)) {
        // The button is released before the notice, so it does not stay pressed for a command that
        // did not run.
        button->SetDown(false);
        NotAvailableYet(QStringToAnsi(button->toolTip()));
    }
}

void TDataShow::Image1MouseDown(Qt::MouseButton, int, int) {}
void TDataShow::Image1MouseMove(int, int) {}
void TDataShow::Image1MouseUp(Qt::MouseButton, int, int) {}
void TDataShow::ScrollBar1Change(int) {}
void TDataShow::ScrollBar2Change(int) {}

void TDataShow::Options1Click(QObject*)
{
    // The test in showBeside comes too late here, because FormShow is called through the pointer
    // first.
    if (!PlotOptions) return;
    // FormShow runs at each choice of the command, also when the window is already open, and
    // before the window is shown.
    PlotOptions->FormShow(this);
    showBeside(PlotOptions);
}
// Sender must be handed on unchanged, since the notice takes the command's name from it.
void TDataShow::Plot2Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::Reset1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton2Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton3Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton5Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton8Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton9Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SpeedButton12Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::Textfont1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::Numberfont1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::SymbolFont1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::printer1Click(QObject* Sender) { CommandNotAvailable(Sender); }
// The import window is shown beside the main window.
void TDataShow::Import1Click(QObject*) { showBeside(DataImportForm); }
void TDataShow::EditFileHeader1Click(QObject* Sender) { CommandNotAvailable(Sender); }
void TDataShow::globalsettings1Click(QObject*) { showBeside(GlobalSettingsForm); }

// The View items tick themselves when chosen.
void TDataShow::ShowColorBarsClick(QObject*) { FormResize(ShowColorBars); }
void TDataShow::ShowAmplitudesClick(QObject*) {}
