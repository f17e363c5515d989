// Start-up of the program: the long-lived windows in their order, the hint times, and the
// message loop until the main window closes.

#include "display/ui/DataShow.h"
#include "display/DataShowState.h"
#include "display/ui/MainForms.h"
#include "filters2d/Filters2dSteps.h"
#include "picks/ui/ShowImageForm.h"
#include "platform/AnsiText.h"
#include "platform/NumberLocale.h"
#include "platform/TempFiles.h"
#include "platform/ui/HintTimes.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UseProgramNumberFormat();
    QApplication::setApplicationName(QStringLiteral("QuodaxVezoRore"));
    // The temporary folders that runs of this user which were killed left behind.
    RemoveStaleTempFolders();

    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) CommandLineParameters.push_back(QStringToAnsi(arguments[i]));

    RegisterFilters2dSteps();
    InstallWindowDialogs();
    // Every window fits the screen it opens on, title bar included.
    InstallScreenFitting();
    // A window opened while the line map or the cube view stays on top opens above it.
    InstallOpeningAboveOnTopWindows();
    CreateMainForms();
    InstallSectionImageViewHooks();
    HintTimes hints(5000, 500);
    DataShow->show();
    const int rc = app.exec();
    DestroyMainForms();
    return rc;
}
