// The dialogs several windows share act for the window that opened them last: the plot options
// opened from one window after another window opened them first change only that window's
// picture and write only that window's header.

#include "SideBySideTestSupport.h"

#include "base/ui/TextDialogs.h"
#include "display/ui/PlotOptionsForm.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/FontDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/ui/WindowDialogs.h"
#include "headers/ui/FileHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/ui/PrintForm.h"
#include "display/ui/FormControls.h"
#include "views3d/ExampleVolume.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/Rot3DView.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using side_by_side::FileBytes;
using side_by_side::FilesIn;

using side_by_side::Changed;
using side_by_side::Contents;

class SharedDialogs : public SideBySideTest {
protected:
    void SetUp() override
    {
        SideBySideTest::SetUp();
        Show3DProcessingForm = [](QWidget*, bool, bool) {};
    }
    void TearDown() override
    {
        if (ModellingForm) delete ModellingForm;
        if (TravelTimeAnalysisForm) delete TravelTimeAnalysisForm;
        Show3DProcessingForm = nullptr;
        SideBySideTest::TearDown();
    }
    // The main window on a line of project A (all the long-lived forms created) and the 3D window
    // on the cube of project B; the line's and the cube's headers hold the amplitude scales
    // `lineScale` and `cubeScale` when given.
    void OpenMainAnd3D(float lineScale = 0.0f, float cubeScale = 0.0f)
    {
        const float scale = PlotScale;
        if (lineScale > 0.0f) PlotScale = lineScale;
        line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
        PlotScale = scale;
        CreateMainForms();
        window.reset(DataShow);
        LoadInMain(line);
        std::string cube;
        const float shown = PlotScale;
        if (cubeScale > 0.0f) PlotScale = cubeScale;
        ASSERT_TRUE(WriteExampleVolume((dir.path() / "B").string(), ExampleVolumeLayout{}, cube));
        PlotScale = shown;
        ASSERT_NE(Open3DWindow(cube, std::string()), nullptr);
        QApplication::processEvents();
    }
    QImage Picture3D() const { return Viewer3D->Image1->Picture().copy(); }
    // The user types an amplitude scale of 5 into the plot options and presses "save in
    // fileheader" (which closes them).
    static void TypeScaleAndSaveInHeader()
    {
        ASSERT_TRUE(PlotOptions->isVisible());
        QLineEdit* scale = PlotOptions->PlotscaleEdit;
        QTest::mouseDClick(scale, Qt::LeftButton);
        scale->selectAll();
        QTest::keyClick(scale, Qt::Key_Backspace);
        QTest::keyClicks(scale, "5");
        QTest::keyClick(scale, Qt::Key_Return);
        QTest::mouseClick(PlotOptions->SaveWithinFileheader, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::string line;
};

// How each window (or dialog) opens the plot options, as the user does.
struct Opener {
    const char* name;
    std::function<void(TDataShow&)> open;
    bool actsFor3D; // the options serve the 3D window (else the main window's profile)
    // The options serve values the window keeps of its own (the import window's header values,
    // which go into the files it converts): "save in fileheader" writes no file then.
    bool ownValues = false;
};

std::vector<Opener> Openers()
{
    return {
        {"main window", [](TDataShow& w) { side_by_side::ChooseMenuItem(w.Options1); }, false},
        {"3D window", [](TDataShow&) { Viewer3D->Options1->trigger(); }, true},
        {"modelling window",
         [](TDataShow& w) {
             w.Modelling2->trigger();
             ASSERT_NE(ModellingForm, nullptr);
             ModellingForm->plotoptions1->trigger();
         },
         false},
        {"travel-time window",
         [](TDataShow& w) {
             w.TravelTimeAnalysis1->trigger();
             ASSERT_NE(TravelTimeAnalysisForm, nullptr);
             TravelTimeAnalysisForm->plotoptions1->trigger();
         },
         false},
        {"print dialog",
         [](TDataShow& w) {
             // Page blocking asks for the manual axis labelling and opens the options; the
             // print dialog is then closed without printing.
             Dialogs().queueAnswer(mbYes);
             QTimer::singleShot(0, [] {
                 QuodaxPrint->PageBlocking->click();
                 QuodaxPrint->reject();
             });
             w.print1->trigger();
         },
         false},
        {"import window",
         [](TDataShow& w) {
             w.Import1->trigger();
             DataImportForm->Options1SpeedButton->click();
         },
         false, true},
        {"file header window",
         [](TDataShow& w) {
             w.EditFileHeader1->trigger();
             FileHeaderForm->Options1SpeedButton->click();
         },
         false},
    };
}

} // namespace

// One window opens the plot options first, then another: a scale typed there and "save in
// fileheader" change the picture and header of the window that opened them last, and leave the
// other window's picture and files byte for byte. The first opener is the 3D window, or the
// main window when the 3D window opens them second.
TEST_F(SharedDialogs, ThePlotOptionsActForTheWindowThatOpenedThemLast)
{
    for (const Opener& second : Openers()) {
        SCOPED_TRACE(second.name);
        // Each case in a program started afresh.
        TearDown();
        SetUp();
        OpenMainAnd3D();
        const fs::path projectA = dir.path() / "A", projectB = dir.path() / "B";
        // The first opener.
        if (second.actsFor3D)
            side_by_side::ChooseMenuItem(window->Options1);
        else
            Viewer3D->Options1->trigger();
        ASSERT_TRUE(PlotOptions->isVisible());
        PlotOptions->close();
        QApplication::processEvents();
        const QImage main = MainPicture(), cube = Picture3D();
        const auto filesA = Contents(projectA), filesB = Contents(projectB);

        second.open(*window);
        QApplication::processEvents();
        ASSERT_TRUE(PlotOptions->isVisible());
        // The dialog serves the profile of the window that asked.
        EXPECT_EQ(WindowProfile::Of(PlotOptions), WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(Viewer3D)
                                                                                     : window.get()));
        TypeScaleAndSaveInHeader();
        EXPECT_FALSE(PlotOptions->isVisible());

        const std::set<std::string> changedA = Changed(filesA, Contents(projectA));
        const std::set<std::string> changedB = Changed(filesB, Contents(projectB));
        if (second.ownValues) {
            EXPECT_TRUE(changedA.empty()) << *changedA.begin() << " of the main window's project was written";
            EXPECT_TRUE(changedB.empty()) << *changedB.begin() << " of the 3D window's project was written";
            EXPECT_TRUE(MainPicture() == main) << "the main window was redrawn";
            EXPECT_TRUE(Picture3D() == cube) << "the 3D window was redrawn";
            const ProfileEntry mainProfile(WindowProfile::Of(window.get()));
            EXPECT_NE(PlotScale, 5.0f);
        } else if (second.actsFor3D) {
            EXPECT_TRUE(changedA.empty()) << *changedA.begin() << " of the main window's project was written";
            EXPECT_TRUE(MainPicture() == main) << "the main window was redrawn";
            EXPECT_FALSE(Picture3D() == cube) << "the 3D window does not show the new scale";
            // Its amplitude-scale box shows the scale its views are drawn with.
            EXPECT_EQ(Viewer3D->AmplScaleEdit->text().toStdString(), "5");
            EXPECT_EQ(changedB, std::set<std::string>{"ROHDATA/CUBE3D.PAR"});
        } else {
            EXPECT_TRUE(changedB.empty()) << *changedB.begin() << " of the 3D window's project was written";
            EXPECT_TRUE(Picture3D() == cube) << "the 3D window was redrawn";
            EXPECT_EQ(changedA, std::set<std::string>{"PROCDATA/LINE1.00R"});
        }
        if (second.ownValues) {
            // The import window's own values took the scale: its options show it again.
            DataImportForm->Options1SpeedButton->click();
            EXPECT_EQ(PlotOptions->PlotscaleEdit->text().toStdString(), "5");
            PlotOptions->close();
            DataImportForm->close();
        } else {
            // The scale is the one of the window served, not of the other.
            const ProfileEntry other(WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(window.get()) : Viewer3D));
            EXPECT_NE(PlotScale, 5.0f);
        }
        if (!second.ownValues) {
            const ProfileEntry own(WindowProfile::Of(second.actsFor3D ? static_cast<QWidget*>(Viewer3D) : window.get()));
            EXPECT_EQ(PlotScale, 5.0f);
        }
        fs::remove_all(projectA);
        fs::remove_all(projectB);
    }
}

// File > Edit FileHeader, a new trace increment and SAVE: the main window shows the saved
// header at once, as a new load of the file shows it (axis, range and traces).
TEST_F(SharedDialogs, SavingTheFileHeaderShowsTheSavedHeaderAtOnce)
{
    line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    LoadInMain(line);
    const QImage before = MainPicture();
    // The plot range reaches half a trace spacing beyond the last trace.
    ASSERT_FLOAT_EQ(SlotXMax[1], 19.75f);
    window->EditFileHeader1->trigger();
    ASSERT_TRUE(FileHeaderForm->isVisible());
    FileHeaderForm->TraceIncrementEdit->setText(QStringLiteral("1"));
    FileHeaderForm->XEndEdit->setText(QStringLiteral("39"));
    FileHeaderForm->SaveFileHeader->click(); // "OK" to the question
    EXPECT_FALSE(FileHeaderForm->isVisible());
    const QImage saved = MainPicture();
    const std::string info = InfoLine();
    float xMax = 0;
    {
        const TDataShow::OwnProfileScope own(*window);
        xMax = SlotXMax[1];
    }
    EXPECT_FLOAT_EQ(xMax, 39.5f);
    EXPECT_FALSE(saved == before);
    // The file loaded anew.
    LoadInMain(line);
    EXPECT_TRUE(MainPicture() == saved) << "the saved header is not what the main window shows";
    EXPECT_EQ(InfoLine(), info);
}

namespace {

// The amplitude scale of the profile of `window` (the main window or the 3D window).
float ScaleOf(QWidget* window)
{
    const ProfileEntry own(WindowProfile::Of(window));
    return PlotScale;
}

// The text the plot options show for a scale.
std::string ScaleText(float scale) { return QString::number(double(scale), 'g', 7).toStdString(); }

// The user clicks into `window`'s picture, which takes the focus from the plot options.
void ClickInto(QWidget* window, QWidget* picture)
{
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    window->activateWindow();
    QApplication::processEvents();
}

} // namespace

// The plot options apply their fields to the window that opened them when they lose the focus
// and when they close, also when the user has clicked into another window in between: that
// window's settings stay as they were. Both ways: opened from the 3D window with a click into
// the main window, and opened from the main window with a click into the 3D window.
TEST_F(SharedDialogs, ThePlotOptionsLeaveTheWindowClickedIntoAlone)
{
    struct Case {
        const char* name;
        bool from3D;
    } cases[] = {{"opened from the 3D window, click into the main window", true},
                 {"opened from the main window, click into the 3D window", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The main window's line has the amplitude scale 0.6 in its header, the cube 11.
        OpenMainAnd3D(0.6f, 11.0f);
        window->show();
        Viewer3D->show();
        QApplication::processEvents();
        const float mainScale = ScaleOf(window.get()), cubeScale = ScaleOf(Viewer3D);
        ASSERT_FLOAT_EQ(mainScale, 0.6f);
        ASSERT_NE(cubeScale, mainScale);
        QWidget* opener = c.from3D ? static_cast<QWidget*>(Viewer3D) : window.get();
        QWidget* other = c.from3D ? window.get() : static_cast<QWidget*>(Viewer3D);
        if (c.from3D)
            Viewer3D->Options1->trigger();
        else
            side_by_side::ChooseMenuItem(window->Options1);
        ASSERT_TRUE(PlotOptions->isVisible());
        PlotOptions->activateWindow();
        QApplication::processEvents();
        const std::string shown = PlotOptions->PlotscaleEdit->text().toStdString();
        EXPECT_EQ(shown, ScaleText(c.from3D ? cubeScale : mainScale));
        ClickInto(other, c.from3D ? static_cast<QWidget*>(window->Image1) : static_cast<QWidget*>(Viewer3D->Image1));
        EXPECT_FALSE(PlotOptions->isActiveWindow());
        EXPECT_FLOAT_EQ(ScaleOf(other), c.from3D ? mainScale : cubeScale) << "after the options lost the focus";
        QTest::mouseClick(PlotOptions->ClosePlotOptions, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(PlotOptions->isVisible());
        EXPECT_FLOAT_EQ(ScaleOf(other), c.from3D ? mainScale : cubeScale) << "after the options closed";
        EXPECT_FLOAT_EQ(ScaleOf(opener), c.from3D ? cubeScale : mainScale);
    }
}

// The import window's start values and its plot options are its own: opening and closing the
// window, and opening, changing and closing its plot options leave the amplitude scale of the
// profile the main window shows.
TEST_F(SharedDialogs, TheImportWindowLeavesTheMainWindowsScale)
{
    // Two lines with the amplitude scales 0.6 and 11 in their headers.
    std::vector<std::pair<std::string, float>> lines;
    for (const float scale : {0.6f, 11.0f}) {
        PlotScale = scale;
        lines.emplace_back(MakeProfile("A/PROCDATA/LINE" + std::to_string(lines.size() + 1) + ".00T", 40, 3), scale);
    }
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    for (const auto& [file, scale] : lines) {
        SCOPED_TRACE(file);
        LoadInMain(file);
        ASSERT_FLOAT_EQ(ScaleOf(window.get()), scale);
        const auto filesA = Contents(dir.path() / "A");
        side_by_side::ChooseMenuItem(window->Import1);
        ASSERT_TRUE(DataImportForm->isVisible());
        QTest::mouseClick(DataImportForm->EndButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(DataImportForm->isVisible());
        EXPECT_FLOAT_EQ(ScaleOf(window.get()), scale) << "after closing the import window";

        side_by_side::ChooseMenuItem(window->Import1);
        QTest::mouseClick(DataImportForm->Options1SpeedButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(PlotOptions->isVisible());
        QLineEdit* edit = PlotOptions->PlotscaleEdit;
        edit->selectAll();
        QTest::keyClicks(edit, "3");
        QTest::keyClick(edit, Qt::Key_Return);
        // The user clicks into the main window meanwhile, then closes the options and the
        // import window.
        ClickInto(window.get(), window->Image1);
        EXPECT_FLOAT_EQ(ScaleOf(window.get()), scale) << "after the options lost the focus";
        QTest::mouseClick(PlotOptions->ClosePlotOptions, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(ScaleOf(window.get()), scale) << "after closing the import window's options";
        QTest::mouseClick(DataImportForm->EndButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(ScaleOf(window.get()), scale) << "after closing the import window";
        EXPECT_TRUE(Changed(filesA, Contents(dir.path() / "A")).empty());
    }
}

// The plot options that page blocking opens over the modal print window are usable: they are the
// modal window on top while they are open (the print window waits for them), the print window is
// again once they are closed, and the main window opens them non-modally afterwards.
TEST_F(SharedDialogs, ThePageBlockingPlotOptionsAreUsableOverThePrintWindow)
{
    line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    LoadInMain(line);
    QWidget *onTop = nullptr, *afterClose = nullptr;
    Dialogs().queueAnswer(mbYes); // "you should activate the manual axis labelling ..."
    QTimer::singleShot(0, [&onTop, &afterClose] {
        QuodaxPrint->PageBlocking->click();
        onTop = QApplication::activeModalWidget();
        QTest::mouseClick(PlotOptions->ClosePlotOptions, Qt::LeftButton);
        afterClose = QApplication::activeModalWidget();
        QuodaxPrint->reject();
    });
    window->print1->trigger();
    EXPECT_EQ(onTop, PlotOptions);
    EXPECT_EQ(afterClose, QuodaxPrint);
    side_by_side::ChooseMenuItem(window->Options1);
    ASSERT_TRUE(PlotOptions->isVisible());
    EXPECT_EQ(PlotOptions->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    PlotOptions->close();
}

// The cube view open for the 3D window and brought forward by the main window's "3D cube view"
// shows the main window's profile, as it does when the main window opens it first; a modal dialog
// (the 3D window's "3D-processing") opens above the cube view, which stays on top.
TEST_F(SharedDialogs, TheCubeViewShowsTheProfileOfTheWindowThatBringsItForward)
{
    OpenMainAnd3D();
    window->show();
    Viewer3D->show();
    // What the main window's cube view shows when the main window opens it.
    side_by_side::MoveMouseOver(window.get());
    window->CubeView1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    const int mainPoints = Cube3DForm->Rot3D->MarkCount();
    Cube3DForm->close();
    QApplication::processEvents();
    ASSERT_EQ(Cube3DForm, nullptr);

    side_by_side::MoveMouseOver(Viewer3D);
    Viewer3D->N3Dcube1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    const int cubePoints = Cube3DForm->Rot3D->MarkCount();
    ASSERT_NE(cubePoints, mainPoints) << "the test needs views that differ";

    // A modal dialog of the 3D window opens above the cube view.
    Show3DProcessingForm = nullptr;
    bool dialogOnTop = false;
    QTimer::singleShot(0, [&dialogOnTop] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        dialogOnTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dialog->close();
    });
    Show3DProcessingFormModal(Viewer3D, true, false);
    EXPECT_TRUE(dialogOnTop) << "the 3D-processing dialog opens behind the cube view";

    side_by_side::MoveMouseOver(window.get());
    window->CubeView1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), mainPoints) << "the cube view still shows the 3D window's points";
    EXPECT_EQ(WindowProfile::Of(Cube3DForm), WindowProfile::Of(window.get()));
    Cube3DForm->close();
    QApplication::processEvents();
}

namespace {

// The user types `scale` into the open plot options' amplitude-scale field (the field keeps it
// when the options are hidden already: the user's hand on a window they no longer see).
void TypeScale(const char* scale)
{
    QLineEdit* field = PlotOptions->PlotscaleEdit;
    field->setText(QString::fromLatin1(scale));
    Q_EMIT field->editingFinished();
}

} // namespace

// A dialog shown for a window closes with that window (in that window's profile, while it still
// exists), and once the window is gone it acts on no other window: the plot options opened from
// the 3D window, the 3D window closed by its title bar, then a scale typed, "save in fileheader"
// and "Close" leave every file of the main window's project and its picture as they were. The
// same holds for any dialog whose handlers run through the window entries.
TEST_F(SharedDialogs, ADialogClosesWithTheWindowItServesAndActsOnNoOtherWindowAfterwards)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> open; // opened for the 3D window
        std::function<void(QWidget*)> act; // the user's hand on it afterwards
        std::function<bool()> acted;    // whether it did anything
    };
    bool handlerRan = false;
    std::unique_ptr<QDialog> plain;
    const std::vector<Case> cases = {
        {"plot options",
         [] {
             Viewer3D->Options1->trigger();
             return static_cast<QWidget*>(PlotOptions);
         },
         [](QWidget*) {
             TypeScale("5");
             PlotOptions->SaveWithinFileheader->click();
             TypeScale("5");
             PlotOptions->ClosePlotOptions->click();
         },
         [] { return false; }},
        {"a dialog with a handler of its own",
         [&plain, &handlerRan] {
             plain = std::make_unique<QDialog>(nullptr, Qt::Window);
             auto* button = new QPushButton(QStringLiteral("act"), plain.get());
             QObject::connect(button, &QPushButton::clicked, plain.get(), OnOwnProfileAction(plain.get(), [&handlerRan] {
                                  handlerRan = true;
                                  PlotScale = 5;
                                  if (DataShow) DataShow->PlotMainWindow(0, 0, 1, 0, false);
                              }));
             ShowDialogFor(plain.get(), Viewer3D);
             return static_cast<QWidget*>(plain.get());
         },
         [](QWidget* dialog) { dialog->findChild<QPushButton*>()->click(); },
         [&handlerRan] { return handlerRan; }},
        {"cube view",
         [] {
             side_by_side::MoveMouseOver(Viewer3D);
             Viewer3D->N3Dcube1->trigger();
             return static_cast<QWidget*>(Cube3DForm);
         },
         [](QWidget*) {}, [] { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        handlerRan = false;
        OpenMainAnd3D(0.6f, 11.0f);
        window->show();
        Viewer3D->show();
        QApplication::processEvents();
        const QPointer<QWidget> dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        const QImage main = MainPicture();
        const auto filesA = Contents(dir.path() / "A");

        // The 3D window closed by its title bar (and deleted with its profile).
        Viewer3D->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_EQ(Viewer3D, nullptr);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog outlives its window";
        if (dialog) {
            EXPECT_TRUE(DialogWindowGone(dialog));
        }

        // The user's hand on the main window, then on the dialog's controls.
        side_by_side::MoveMouseOver(window.get());
        if (dialog) c.act(dialog);
        QApplication::processEvents();
        EXPECT_FALSE(c.acted());
        EXPECT_TRUE(Changed(filesA, Contents(dir.path() / "A")).empty()) << "the main window's project was written";
        EXPECT_TRUE(MainPicture() == main) << "the main window was redrawn";
        EXPECT_FLOAT_EQ(ScaleOf(window.get()), 0.6f);

        // Opened again by the main window, the dialog serves it.
        if (dialog == PlotOptions) {
            side_by_side::ChooseMenuItem(window->Options1);
            ASSERT_TRUE(PlotOptions->isVisible());
            EXPECT_FALSE(DialogWindowGone(PlotOptions));
            EXPECT_EQ(WindowProfile::Of(PlotOptions), WindowProfile::Of(window.get()));
            PlotOptions->close();
        }
        plain.reset();
    }
}

// An open plot options window keeps the window it was opened for: the analysis window's View >
// "traceheader table" (which names the analysis window as the options' target) leaves the open
// options serving the main window. Their "Close" redraws the main window at the scale typed and
// leaves the analysis window's file, scale and project as they were.
TEST_F(SharedDialogs, AnOpenPlotOptionsWindowKeepsTheWindowItWasOpenedFor)
{
    line = MakeProfile("A/PROCDATA/LINE1.00T", 40, 3);
    const std::string other = MakeProfile("C/ROHDATA/YP000000.DAT", 20, 5);
    CreateMainForms();
    window.reset(DataShow);
    window->show();
    LoadInMain(line);
    TDataAnalysis& a = OpenAnalysis();
    a.show();
    OpenInAnalysis(other);
    const float analysisScale = ScaleOf(&a);
    const QImage main = MainPicture();
    const auto filesA = Contents(dir.path() / "A"), filesC = Contents(dir.path() / "C");

    side_by_side::ChooseMenuItem(window->Options1);
    ASSERT_TRUE(PlotOptions->isVisible());
    side_by_side::MoveMouseOver(&a);
    a.TraceHeaderTabella1->trigger();
    ASSERT_TRUE(a.TraceHeaderTabella1->isChecked());
    EXPECT_EQ(WindowProfile::Of(PlotOptions), WindowProfile::Of(window.get()));

    side_by_side::MoveMouseOver(PlotOptions);
    TypeScale("5");
    QTest::mouseClick(PlotOptions->ClosePlotOptions, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(PlotOptions->isVisible());
    EXPECT_FALSE(MainPicture() == main) << "the main window was not redrawn at the new scale";
    EXPECT_FLOAT_EQ(ScaleOf(window.get()), 5.0f);
    EXPECT_FLOAT_EQ(ScaleOf(&a), analysisScale);
    {
        const ProfileEntry own(&a);
        EXPECT_EQ(SlotFileName[1], other) << "the analysis window was reloaded from another file";
    }
    EXPECT_TRUE(Changed(filesA, Contents(dir.path() / "A")).empty());
    EXPECT_TRUE(Changed(filesC, Contents(dir.path() / "C")).empty());
    EXPECT_TRUE(Dialogs().texts().empty());
    if (TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(a)) table->close();
}

// Every modal dialog opened while a window that stays on top is shown (the cube view) opens above
// it: the file choice, the colour, font and text dialogs, a message, the print preview and a
// dialog run for a window.
TEST_F(SharedDialogs, EveryModalDialogOpensAboveTheCubeView)
{
    OpenMainAnd3D();
    window->show();
    Viewer3D->show();
    side_by_side::MoveMouseOver(Viewer3D);
    Viewer3D->N3Dcube1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    ASSERT_TRUE(Cube3DForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The real dialogs, not the test's scripted answers.
    InstallWindowDialogs();
    SetMessageResponder(nullptr);
    SetFileDialogResponder(nullptr);
    SetColourDialogResponder(nullptr);
    SetFontDialogResponder(nullptr);
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"file choice", [] { ShowFileDialog(FileDialogRequest{}); }},
        {"save file choice",
         [] {
             FileDialogRequest request;
             request.kind = FileDialogKind::Save;
             ShowFileDialog(request);
         }},
        {"colour dialog", [] { ShowColourDialog(ColourDialogRequest{}); }},
        {"font dialog",
         [] {
             FontDialogFont font;
             ShowFontDialog(font);
         }},
        {"message", [] { ShowMessageDialog(MessageKind::Information, "!", mbOK); }},
        {"text query",
         [] {
             std::string value;
             InputQueryString("caption", "prompt", value);
         }},
        {"print preview", [this] { window->PrintPreview1->trigger(); }},
        {"dialog run for a window",
         [this] {
             QDialog dialog;
             ExecDialogFor(&dialog, window.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false, onTop = false;
        std::string shown;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            opened = true;
            shown = dialog->metaObject()->className();
            onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->reject();
        });
        c.open();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(onTop) << shown << " opens behind the cube view";
    }
    Dialogs().install();
    Cube3DForm->close();
    QApplication::processEvents();
}

// The save dialog opens on the file type asked for and tells which one the user chose.
TEST(FileDialogTypes, TheSaveDialogReportsTheChosenFileType)
{
    InstallWindowDialogs();
    SetFileDialogResponder(nullptr);
    TempDir dir;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = "PNG(*.png)|*.png|JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp";
    request.initialDirectory = dir.path().string();
    request.filterIndex = 2;
    int chosen = 0;
    request.chosenFilter = &chosen;
    QString shownFirst;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownFirst = dialog->selectedNameFilter();
        dialog->selectNameFilter(dialog->nameFilters().at(2));
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText("sweepout");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::vector<std::string> files = ShowFileDialog(request);
    Dialogs().install();
    EXPECT_EQ(shownFirst.toStdString(), "JPEG(*.jpg) (*.jpg)");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files.front()).filename().string(), "sweepout");
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(FileFilterPattern(request.filter, chosen), "*.bmp");
    EXPECT_EQ(FileFilterPattern(request.filter, 4), "");
}
