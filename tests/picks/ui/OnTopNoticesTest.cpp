// The notices of the windows that stay on top (the cube view, the line map) read from the real
// message box: over their window, parented to it and on top themselves, never behind it.

#include "LineMapTestSupport.h"

#include "base/FileNames.h"
#include "picks/CubeViewData.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/Rot3DView.h"
#include "platform/ui/WindowDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

struct SeenBox {
    std::string Text;
    const QWidget* Parent = nullptr;
    bool OnTop = false;
};

class OnTopNoticesTest : public LineMapTest {
protected:
    void TearDown() override
    {
        cube.reset();
        CloseLineMap();
        Dialogs().install();
        LineMapTest::TearDown();
    }

    // The message boxes `act` opens, each answered as soon as it shows.
    static std::vector<SeenBox> BoxesOf(const std::function<void()>& act)
    {
        std::vector<SeenBox> seen;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen.push_back({box->text().toStdString(), box->parentWidget(),
                            box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            box->done(QMessageBox::Ok);
        });
        timer.start();
        InstallWindowMessageDialog();
        SetMessageResponder(nullptr);
        act();
        timer.stop();
        Dialogs().install();
        return seen;
    }

    // A radar line whose trace headers hold no positions (every coordinate 0).
    std::string lineWithoutPositions(int traces)
    {
        writeLine("NOPOS.01T", "X", 0, 0, 0.05 * (traces - 1), 0, traces);
        return procdata("NOPOS.01T");
    }

    std::unique_ptr<TCube3DForm> cube;
};

} // namespace

// The cube view of a line without positions says so over itself, once for the file: a resize,
// which plots the file again, does not repeat it. A line with positions says nothing.
TEST_F(OnTopNoticesTest, TheCubeViewSaysOverItselfThatTheHeadersHoldNoPositions)
{
    const std::string line = lineWithoutPositions(396);
    writeLine("POS.01T", "X", 0, 0, 3, 0, 4, [](int i, TraceHeader& h, float*) { h.ShotX = h.ReceiverX = i; });
    // The view plots the file of slot 1 when it is laid out.
    SlotFileName[1] = procdata("POS.01T");
    CubeViewMode = 4;
    cube = std::make_unique<TCube3DForm>();
    cube->show();
    std::vector<SeenBox> seen = BoxesOf([&] { cube->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(line); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, "the trace headers of " + line +
                                " hold no shot or receiver positions (x and y are 0 in every trace): its 396 traces "
                                "are drawn at one point");
    EXPECT_EQ(seen[0].Parent, cube.get());
    EXPECT_TRUE(seen[0].OnTop);
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_TRUE(BoxesOf([&] { cube->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(line); }).empty());

    EXPECT_TRUE(BoxesOf([&] { cube->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(procdata("POS.01T")); }).empty());
}

// The line map's warning of zero coordinates opens over the map; a message of no window opens on
// top while the map is shown, and over it while the map is the active window.
TEST_F(OnTopNoticesTest, TheLineMapsWarningOpensOverTheMap)
{
    const std::string line = lineWithoutPositions(5);
    LineMapOpening opening;
    opening.Mode = 7;
    opening.Files = {line};
    opening.LoadedFileCount = 1;
    TIntChoiceForm* map = OpenLineMap(nullptr, opening);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isVisible());
    ASSERT_TRUE(ZeroCoordinatesFound);
    std::vector<SeenBox> seen = BoxesOf([] { WarnLineMapZeroCoordinates(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Text, "0 values for traceheadercoordinates found");
    EXPECT_EQ(seen[0].Parent, map);
    EXPECT_TRUE(seen[0].OnTop);

    seen = BoxesOf([] { ShowNotice("a notice of no window"); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].OnTop);
    map->close();
    seen = BoxesOf([] { ShowNotice("a notice of no window"); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].OnTop);
    EXPECT_EQ(seen[0].Parent, nullptr);
}
