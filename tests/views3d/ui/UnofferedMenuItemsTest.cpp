// Disabled menu items of the windows whose function the program does not offer say so: each
// carries the program's tooltip, and its menu shows it when the mouse rests on the item (a
// menu shows no tooltips unless asked to).

#include "View3DWindowTestSupport.h"

#include "display/ui/FormHelpers.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/ui/DataAnalysis.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The tooltip the menu shows when the mouse rests on `item`.
QString MenuToolTipOf(QMenu* menu, QAction* item)
{
    QToolTip::hideText();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QRect rect = menu->actionGeometry(item);
    QHelpEvent help(QEvent::ToolTip, rect.center(), menu->mapToGlobal(rect.center()));
    QApplication::sendEvent(menu, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    menu->hide();
    return shown;
}

// Every disabled item of the window's menus; counted into `disabled`.
void ExpectUnofferedItemsSaySo(QWidget& window, int& disabled)
{
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || item->menu() || item->isEnabled()) continue;
            ++disabled;
            SCOPED_TRACE(window.metaObject()->className() + std::string(": ") + item->objectName().toStdString() +
                         " \"" + item->text().toStdString() + "\"");
            EXPECT_EQ(item->toolTip().toStdString(), UnofferedFunctionText);
            EXPECT_TRUE(menu->toolTipsVisible());
            EXPECT_EQ(MenuToolTipOf(menu, item).toStdString(), UnofferedFunctionText);
        }
    }
}

} // namespace

TEST(UnofferedMenuItems, EveryDisabledItemOfTheWindowsSaysTheProgramDoesNotOfferIt)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "MODEL");
    int disabled = 0;
    {
        // The 3D window with its volume loaded (before a load its redraw waits for one).
        std::unique_ptr<TQdx3DAnalysis> window = OpenExampleVolumeWindow(dir.path().string(), 12, 6, 20);
        ExpectUnofferedItemsSaySo(*window, disabled);
    }
    {
        TDataAnalysis analysis;
        analysis.show();
        ExpectUnofferedItemsSaySo(analysis, disabled);
    }
    {
        ProjectDirectory = dir.path().string();
        TModellingForm modelling;
        modelling.show();
        ExpectUnofferedItemsSaySo(modelling, disabled);
    }
    {
        TTravelTimeAnalysisForm travelTimes;
        travelTimes.show();
        ExpectUnofferedItemsSaySo(travelTimes, disabled);
    }
    // The modelling window's two travel-time exports at least.
    EXPECT_GE(disabled, 2);
}
