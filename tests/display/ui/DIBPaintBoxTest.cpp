/*
 * Checks that the paint box keeps its pixel surface at the widget's size, and that a paint lets
 * the OnPaint handler draw into that surface before it is shown.
 */
#include "display/ui/DIBPaintBox.h"

#include <gtest/gtest.h>

TEST(TDIBPaintBox, ANewBoxIs105SquareWithItsSurface)
{
    TDIBPaintBox box;
    EXPECT_EQ(box.width(), 105);
    EXPECT_EQ(box.height(), 105);
    EXPECT_EQ(box.DIBSurface().Width(), 105);
    EXPECT_EQ(box.DIBSurface().Height(), 105);
    // Rows are padded to a multiple of four: 105 becomes 108.
    EXPECT_EQ(box.DIBSurface().DWordWidth, 108);

    box.SetBounds(3, 4, 50, 20);
    EXPECT_EQ(box.DIBSurface().Width(), 50);
    EXPECT_EQ(box.DIBSurface().Height(), 20);
    box.resize(30, 10);
    // Qt delivers the resize event of a hidden widget when it is shown, so the surface is checked
    // after this.
    box.show();
    EXPECT_EQ(box.DIBSurface().Width(), 30);
    EXPECT_EQ(box.DIBSurface().Height(), 10);
}

TEST(TDIBPaintBox, PaintShowsTheSurfaceAfterTheHandlerDrewIntoIt)
{
    TDIBPaintBox box;
    box.SetBounds(0, 0, 6, 4);
    int calls = 0;
    box.OnPaint = [&](TDIBPaintBox* sender) {
        ++calls;
        EXPECT_EQ(sender, &box);
        ASSERT_NE(sender->Canvas(), nullptr);
        sender->DIBSurface().SetPixel(0, 0, 249); // bottom left, system red
    };
    box.show();
    const QImage shot = box.grab().toImage();
    EXPECT_GE(calls, 1);
    // Surface rows count from the bottom, image rows from the top: row 0 of 4 appears at y = 3.
    EXPECT_EQ(shot.pixel(0, 3), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(5, 0), qRgb(0, 0, 0));
    EXPECT_EQ(box.Canvas(), nullptr);
}
