/*
 * Builds small form controls and calls two form helpers directly, without a fixture, then compares
 * their state after calls and clicks. Line deletion and window fitting run through case tables
 * with a fresh widget per row, so no case sees what another left behind. The remaining tests
 * change one set of widgets step by step, so the order of their checks matters.
 */
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"

#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(TMemo, LinesAreAddedAndDeletedByIndex)
{
    struct Case {
        Lines before;
        int deleted;
        Lines after;
    };
    // The deleted index counts from 0. With two lines, 2 is one past the end and -1 lies before
    // the start, so both leave the memo as it was. Empty strings count as lines, so deleting 2
    // from {"", "x", ""} leaves {"", "x"}.
    const Case cases[] = {
        {{"a", "b", "c"}, 0, {"b", "c"}},
        {{"a", "b", "c"}, 1, {"a", "c"}},
        {{"a", "b", "c"}, 2, {"a", "b"}},
        {{"a"}, 0, {}},
        {{"a", "b"}, 2, {"a", "b"}},
        {{"a", "b"}, -1, {"a", "b"}},
        {{}, 0, {}},
        {{"", "x", ""}, 2, {"", "x"}},
    };
    for (const Case& c : cases) {
        TMemo memo;
        for (const std::string& line : c.before) memo.AddLine(line);
        EXPECT_EQ(memo.LineCount(), static_cast<int>(c.before.size()));
        memo.DeleteLine(c.deleted);
        EXPECT_EQ(memo.Lines(), c.after) << "deleting " << c.deleted;
        // Adding after the deletion must still append, even where the deletion emptied the memo.
        memo.AddLine("new");
        EXPECT_EQ(memo.Line(memo.LineCount() - 1), "new");
    }
}

TEST(TMemo, KeepsTheProgramsEightBitText)
{
    TMemo memo;
    // \xB5 is a single byte, not valid UTF-8 on its own, so a UTF-8 round trip would damage it.
    memo.AddLine("time: 5 \xB5s");
    EXPECT_EQ(memo.Line(0), "time: 5 \xB5s");
    EXPECT_EQ(memo.Line(1), "");
}

TEST(TRadioGroup, ItemIndexFollowsTheCheckedItem)
{
    TRadioGroup group("legend", {"above ", "upper left", "lower left"}, nullptr, 3);
    EXPECT_EQ(group.ItemCount(), 3);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    group.Item(1)->click();
    EXPECT_EQ(group.ItemIndex(), 1);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(TSpeedButton, AtMostOneButtonOfAGroupIsDown)
{
    // The panel is declared before its buttons and so destroyed after them; the other way round,
    // the parent would delete children that live on the stack.
    QWidget panel;
    // The third argument is the group. Buttons in group 0 do not stay down after a click.
    TSpeedButton a("A", "a", 1, &panel), b("B", "b", 1, &panel), c("C", "c", 2, &panel), plain("P", "p", 0, &panel);
    int clicks = 0;
    a.OnClick = [&](TSpeedButton* sender) {
        EXPECT_EQ(sender, &a);
        ++clicks;
    };
    c.SetDown(true);
    a.click();
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(clicks, 1);
    b.click();
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(c.Down()); // another group
    b.click();             // a second click releases it
    EXPECT_FALSE(b.Down());
    plain.click();
    EXPECT_FALSE(plain.Down());
    EXPECT_EQ(a.toolTip(), "a");
}

TEST(TImage, ANewPictureIsWhiteOfTheGivenSize)
{
    TImage image;
    image.NewBlankPicture(5, 3);
    EXPECT_EQ(image.Picture().size(), QSize(5, 3));
    EXPECT_EQ(image.Picture().pixel(4, 2), qRgb(255, 255, 255));
    image.NewBlankPicture(-2, 4);
    EXPECT_TRUE(image.Picture().isNull());
}

TEST(FormHelpers, AControlWithoutAFunctionIsDisabledAndSaysSo)
{
    QPushButton button(QStringLiteral("start FD"));
    button.setToolTip(QStringLiteral("start"));
    DisableUnofferedControl(&button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text().toStdString(), "start FD");
    EXPECT_EQ(button.toolTip().toStdString(), "The program does not offer this function.");
    // A menu item: its menu shows the tooltip.
    QMenu menu;
    QAction* item = menu.addAction(QStringLiteral("export"));
    EXPECT_FALSE(menu.toolTipsVisible());
    DisableUnofferedControl(item);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip().toStdString(), "The program does not offer this function.");
    EXPECT_TRUE(menu.toolTipsVisible());
    // The cast picks the QWidget overload, since a bare nullptr would fit the QAction one too.
    DisableUnofferedControl(static_cast<QWidget*>(nullptr)); // nothing happens
}

TEST(FormHelpers, AWindowShrinksToItsControlsButNeverGrows)
{
    struct Case {
        QSize size;
        QRect control;
        QSize expected;
    };
    // The wanted size is the control's far edge plus 2 pixels: 7 + 463 + 2 = 472 and 3 + 212 + 2 =
    // 217. Each direction is settled separately: in the last row the width shrinks to 102, while
    // the height stays 100 because 502 would be growth.
    const Case cases[] = {
        {{618, 304}, {7, 3, 463, 212}, {472, 217}},
        {{300, 100}, {10, 10, 400, 200}, {300, 100}}, // smaller than the control: kept
        {{300, 100}, {0, 0, 298, 98}, {300, 100}},    // exactly 2 pixels beyond: kept
        {{300, 100}, {0, 0, 100, 500}, {102, 100}},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.resize(c.size);
        QWidget control(&form);
        control.setGeometry(c.control);
        FitFormToControl(&form, &control);
        EXPECT_EQ(form.size(), c.expected);
    }
}

} // namespace
