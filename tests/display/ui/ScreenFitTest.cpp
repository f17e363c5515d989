// Every window and dialog fits a laptop screen of 1366 x 768 with its title bar on the screen: a
// window too large for it is made as large as the screen's free area (its content in a scroll
// area when it cannot shrink so far) and moved onto the screen; a window that fits keeps its
// size, layout and place.

#include "SideBySideTestSupport.h"

#include "display/ui/PlotOptionsForm.h"
#include "modelling/ui/ModellingForm.h"
#include "platform/ui/ScreenFit.h"
#include "views3d/ExampleVolume.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A laptop screen of 1366 x 768 with a panel of 32 pixels at its foot.
const QRect Laptop(0, 0, 1366, 736);

// The window's frame (the window system's, or the allowance for one) around its client area, as
// it lies on the screen once the window manager has framed the window. A window the program has
// not placed is placed by the window manager, which puts one that fits at the screen's corner.
QRect FrameOf(const QWidget* window)
{
    const QMargins frame = WindowFrameMargins(window);
    if (!window->testAttribute(Qt::WA_Moved)) return QRect(Laptop.topLeft(), window->size().grownBy(frame));
    return window->geometry().marginsAdded(frame);
}

// True when `widget` can be seen in its window, scrolled into view where it lies in a scroll
// area: its rectangle lies in the window, or in the content of the scroll area that holds it.
bool Reachable(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QScrollArea*>(w)) return true;
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(inWindow);
}

} // namespace

// Windows of every build fitted into the laptop screen: larger ones shrink (into a scroll area
// when their layout cannot), any window is moved with its frame onto the screen, and one that
// fits keeps its geometry and its layout.
TEST(ScreenFit, AWindowLargerThanTheScreenFitsItAndAWindowThatFitsStaysAsItIs)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool scrolls; // the content cannot shrink: it is put in a scroll area
        bool stays;   // the window fits: nothing changes
    };
    const std::vector<Case> cases = {
        {"dialog with a layout 905 px tall",
         [] {
             auto* d = new QDialog;
             auto* column = new QVBoxLayout(d);
             auto* tall = new QLabel(QStringLiteral("settings"));
             tall->setMinimumHeight(850);
             column->addWidget(tall);
             column->addWidget(new QPushButton(QStringLiteral("close")));
             return static_cast<QWidget*>(d);
         },
         true, false},
        {"dialog placed by coordinates, 1463 px wide",
         [] {
             auto* d = new QDialog;
             d->setFixedSize(1463, 640);
             auto* button = new QPushButton(QStringLiteral("close"), d);
             button->setGeometry(1380, 600, 70, 28);
             return static_cast<QWidget*>(d);
         },
         true, false},
        {"main window with a wide central widget",
         [] {
             auto* m = new QMainWindow;
             auto* central = new QLabel(QStringLiteral("map"));
             central->setMinimumSize(1463, 700);
             m->setCentralWidget(central);
             return static_cast<QWidget*>(m);
         },
         true, false},
        {"dialog that may shrink, too large and off the screen",
         [] {
             auto* d = new QDialog;
             auto* column = new QVBoxLayout(d);
             column->addWidget(new QPushButton(QStringLiteral("close")));
             d->resize(1500, 900);
             d->move(-40, -20);
             return static_cast<QWidget*>(d);
         },
         false, false},
        {"dialog that fits",
         [] {
             auto* d = new QDialog;
             auto* column = new QVBoxLayout(d);
             column->addWidget(new QPushButton(QStringLiteral("close")));
             d->resize(600, 400);
             d->move(100, 100);
             return static_cast<QWidget*>(d);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window(c.make());
        window->show();
        QApplication::processEvents();
        const QRect before = window->geometry();
        const int buttons = int(window->findChildren<QPushButton*>().size());
        EXPECT_EQ(FitWindowToArea(window.get(), Laptop), !c.stays);
        QApplication::processEvents();
        EXPECT_TRUE(Laptop.contains(FrameOf(window.get()))) << "frame off the screen";
        EXPECT_EQ(window->findChild<QScrollArea*>() != nullptr, c.scrolls);
        EXPECT_EQ(int(window->findChildren<QPushButton*>().size()), buttons) << "a control was lost";
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            EXPECT_TRUE(button->isVisible()) << "a control was hidden";
            EXPECT_TRUE(Reachable(button, window.get()));
        }
        if (c.stays) {
            EXPECT_EQ(window->geometry(), before);
        }
        // A second fit changes nothing more.
        EXPECT_FALSE(FitWindowToArea(window.get(), Laptop));
    }
}

// A window whose content the fit has put in a scroll area, sized anew to what its fields ask for
// (as a dialog does when it shows other panels), takes its content's size where the screen has
// room for it and the screen's room where not: it never shrinks to the scroll area's own size.
TEST(ScreenFit, AWindowSizedToItsScrolledContentShowsTheContentWhereItFits)
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* fields = new QLabel(QStringLiteral("fields"));
    fields->setMinimumSize(520, 300);
    auto* panels = new QLabel(QStringLiteral("panels"));
    column->addWidget(fields);
    column->addWidget(panels);
    column->addWidget(new QPushButton(QStringLiteral("close")));
    dialog.show();
    QApplication::processEvents();
    const QRect area = dialog.screen()->availableGeometry();
    // Taller than the screen: the fit scrolls it.
    panels->setMinimumHeight(area.height() + 200);
    QApplication::processEvents();
    ASSERT_TRUE(FitWindowToArea(&dialog, area));
    ASSERT_NE(dialog.findChild<QScrollArea*>(), nullptr);
    AdjustWindowToContent(&dialog);
    QApplication::processEvents();
    const QSize room = area.size().shrunkBy(WindowFrameMargins(&dialog));
    EXPECT_GE(dialog.width(), 520) << "the fields' width";
    EXPECT_LE(dialog.width(), room.width());
    EXPECT_EQ(dialog.height(), room.height()) << "the screen's height, the rest scrolling";
    EXPECT_TRUE(area.contains(FrameOf(&dialog)));
    // Across, the fields are shown whole beside the vertical scroll bar: only the height scrolls.
    const auto* scroll = dialog.findChild<QScrollArea*>();
    EXPECT_GE(scroll->viewport()->width(), 520);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "the fields scroll sideways";
}

namespace {

class ProgramWindowsOnALaptop : public SideBySideTest {};

} // namespace

// Every window and dialog of the program opened on a 1366 x 768 screen: the main window with a
// line, the analysis window and its "profile line" map, the 3D window, the modelling window, the
// global settings, "save picks", the header dialogs and the plot options (also with
// "ManualScaling" ticked): each frame and title bar lies on the screen and each button can be
// reached.
TEST_F(ProgramWindowsOnALaptop, EveryWindowFitsWithItsTitleBarAndButtonsOnTheScreen)
{
    const std::string line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    LoadInMain(line);
    TDataAnalysis& a = OpenAnalysis();
    a.show();
    side_by_side::MoveMouseOver(&a);
    a.profileline1->trigger();
    std::string cube;
    ASSERT_TRUE(WriteExampleVolume((dir.path() / "B").string(), ExampleVolumeLayout{}, cube));
    ASSERT_NE(Open3DWindow(cube, std::string()), nullptr);
    side_by_side::MoveMouseOver(window.get());
    window->Modelling2->trigger();
    OpenPickSaveWindow(line);
    QApplication::processEvents();

    const auto check = [](QWidget* w, const std::string& name) {
        SCOPED_TRACE(name);
        const bool shown = w->isVisible();
        if (!shown) w->show();
        QApplication::processEvents();
        FitWindowToArea(w, Laptop);
        QApplication::processEvents();
        EXPECT_TRUE(Laptop.contains(FrameOf(w)))
            << "frame " << FrameOf(w).x() << "," << FrameOf(w).y() << " " << FrameOf(w).width() << "x"
            << FrameOf(w).height();
        for (const QPushButton* button : w->findChildren<QPushButton*>())
            if (button->isVisibleTo(w)) {
                EXPECT_TRUE(Reachable(button, w)) << button->objectName().toStdString();
            }
        if (!shown) w->hide();
    };
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(w) && !qobject_cast<QMainWindow*>(w)) continue;
        if (w->isModal()) continue; // modal dialogs are run, not shown, by the program
        ++windows;
        check(w, w->metaObject()->className() + std::string(" ") + w->objectName().toStdString());
    }
    EXPECT_GE(windows, 8);
    // The plot options grow with "ManualScaling" ticked.
    PlotOptions->show();
    PlotOptions->ManualScaling->setChecked(true);
    check(PlotOptions, "plot options with ManualScaling");
    PlotOptions->ManualScaling->setChecked(false);
    PlotOptions->hide();
    if (ModellingForm) delete ModellingForm;
}
