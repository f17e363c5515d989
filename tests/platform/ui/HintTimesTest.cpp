/*
 * Checks that a control without a tool tip takes its nearest ancestor's, and that a live HintTimes
 * keeps its two pauses and stops tool-tip events.
 */
#include "platform/ui/HintTimes.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(HintTimes, AHintIsTheControlsOwnOrItsNearestParentsToolTip)
{
    QWidget window;
    window.setToolTip("window hint");
    // Declared after its parent so that it is destroyed first; the parent would otherwise delete a
    // stack object.
    QWidget panel(&window);
    QLabel label(&panel);
    // The panel has no tool tip yet, so the search passes it.
    EXPECT_EQ(HintTimes::HintOf(&label), "window hint");
    panel.setToolTip("panel hint");
    EXPECT_EQ(HintTimes::HintOf(&label), "panel hint");
    label.setToolTip("label hint");
    EXPECT_EQ(HintTimes::HintOf(&label), "label hint");
    QWidget lonely;
    EXPECT_EQ(HintTimes::HintOf(&lonely), "");
}

TEST(HintTimes, TheToolkitsOwnHintTimingIsReplacedWhileTheObjectLives)
{
    QWidget widget;
    widget.setToolTip("hint");
    QEvent toolTip(QEvent::ToolTip);
    {
        // The values differ, so swapped pauses would fail.
        HintTimes hints(5000, 500);
        EXPECT_EQ(hints.HintHidePause(), 5000);
        EXPECT_EQ(hints.HintPause(), 500);
        // The program's filter takes the toolkit's tool-tip event: the widget never sees it.
        EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &toolTip));
    }
}

} // namespace
