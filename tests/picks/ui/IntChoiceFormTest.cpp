// The line map window: opening by mode, the blank map, the rubber-band zoom, the coincident-line
// box, the hand-over on close, picks from files, and the section image view.

#include "LineMapTestSupport.h"

#include "base/Geometry.h"
#include "display/Palettes.h"
#include "display/WholeProfileBitmap.h"
#include "display/ui/FormControls.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/ShowImageForm.h"
#include "platform/TempFiles.h"
#include "state/PlotSettings.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTransform>

// Drives the line map window through its buttons, list boxes and mouse handlers, and checks the
// outcome in the drawn pixels and in the map's global state. A test that needs lines writes their
// files first and then calls openChoice, whose click on "show all lines" puts them on the map. The
// map is opened without an owner window, so a choice handed over on closing is read from
// LineMapHandOver. The fixture sets the plot settings and the temporary folder before a test, and
// closes the map before the base fixture is torn down.
class IntChoiceFormTest : public LineMapTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the temporary folder below is placed inside its test
        // directory.
        LineMapTest::SetUp();
        TempFileDirectory = dir.file("tmp");
        DefaultPaletteTable(false);
        ResetPlotOptionDefaults();
        CheckDiskSpaceSetting = false;
    }
    void TearDown() override
    {
        // The map is closed while the temporary folder is still set and the base fixture still
        // stands. This also runs after a test that has already pressed the close button.
        CloseLineMap();
        TempFileDirectory.clear();
        LineMapTest::TearDown();
    }

    // The map in mode 1 with the files of procdata listed ("show all lines"), its scroll box
    // 404 x 304 so that the image is 400 x 300.
    TIntChoiceForm& openChoice(const std::vector<std::string>& slotFiles = {})
    {
        LineMapOpening opening;
        opening.Mode = 1;
        opening.Files = slotFiles;
        opening.LoadedFileCount = static_cast<int>(slotFiles.size());
        TIntChoiceForm* form = OpenLineMap(nullptr, opening);
        form->ScrollBox1->setFixedSize(404, 304);
        form->ShowAllLines->click();
        // The view is reset only after the scroll box has its fixed size, because the image is
        // sized to fit the box. Pixel positions in the tests rely on the resulting 400 x 300.
        form->ResetView();
        return *form;
    }
    // Reads the image of the window that is open now, so it needs an open map. Call it again after
    // a redraw or zoom to see the new picture.
    static QImage picture() { return IntChoiceForm->Image1->Picture(); }
};

TEST_F(IntChoiceFormTest, AnEmptyFolderGivesABlankMapWithoutAxes)
{
    TIntChoiceForm& form = openChoice();
    EXPECT_EQ(form.windowTitle().toStdString(), "interactive 2D-line choice");
    EXPECT_EQ(MaxChosenLines, 4);
    EXPECT_EQ(picture().size(), QSize(400, 300));
    EXPECT_EQ(countNonWhite(picture(), picture().rect()), 0);
}

TEST_F(IntChoiceFormTest, AfterALoadFromTheProjectsDataFolderTheMapListsTheProjectsLines)
{
    writeLine("A.01T", "X", 0, 0, 100, 0);
    writeLine("B.01T", "Y", 50, -40, 50, 60);
    // Loading a profile makes its folder the project directory.
    ProjectDirectory = (dir.path() / "procdata").string();
    TIntChoiceForm& form = openChoice();
    EXPECT_EQ(form.InputListBox->count(), 2);
    // The project directory already ends in procdata here, so the list must come from that folder
    // itself and not from a procdata folder below it.
    EXPECT_EQ(LineMapListDirectory, dir.path().string() + "/procdata/");
    EXPECT_EQ(LineMapLines.size(), 2u);
    EXPECT_GT(countNonWhite(picture(), picture().rect()), 0);
}

TEST_F(IntChoiceFormTest, ADraggedZoomIsLimitedAndTheSameInBothDirections)
{
    writeLine("A.01T", "X", 0, 0, 100, 0);
    writeLine("B.01T", "Y", 50, -40, 50, 60);
    TIntChoiceForm& form = openChoice();
    ASSERT_EQ(LineMapLines.size(), 2u);
    ASSERT_GT(countNonWhite(picture(), picture().rect()), 0);
    // This cap, not the tiny rectangle, decides the zoomed size: 2666 x 1500 is 3,999,000 pixels,
    // and one more column would make 4,000,500, which is over the limit.
    MaxBitmapPixels = 4000000;
    // Zooms from a fresh view by dragging from (x0, y0) to (x1, y1), and returns the image size
    // with both scroll positions so that two drags can be compared whole.
    auto drag = [&](int x0, int y0, int x1, int y1) {
        form.ResetView();
        // The map point of the rectangle's upper-left corner before the zoom.
        const double xl = LineMapX(std::min(x0, x1)), yt = LineMapY(std::min(y0, y1));
        // The button arms the zoom for the next drag. It must come after the corner is read, since
        // the map scale changes with the zoom and the corner's old pixel position then means
        // another map point.
        form.SpeedButton6->click();
        EXPECT_TRUE(form.ManualZoomArmed);
        form.Image1MouseDown(x0, y0);
        form.Image1MouseMove(x1, y1);
        form.Image1MouseUp(x1 + 7, y1 + 7); // the release point is not used, the last move is
        // That corner is at the upper left of the view.
        EXPECT_EQ(form.ScrollBox1->horizontalScrollBar()->value(), LineMapPixelX(xl));
        // The vertical position may differ by one pixel, while the horizontal one must match
        // exactly.
        EXPECT_NEAR(form.ScrollBox1->verticalScrollBar()->value(), LineMapPixelY(yt), 1);
        return std::make_tuple(picture().size(), form.ScrollBox1->horizontalScrollBar()->value(),
                               form.ScrollBox1->verticalScrollBar()->value());
    };
    const auto down = drag(100, 100, 110, 110);
    EXPECT_EQ(std::get<0>(down), QSize(2666, 1500));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{LineMapZoomMessage}));
    EXPECT_FALSE(form.ManualZoomArmed);
    EXPECT_FALSE(form.SpeedButton6->Down());
    // The same two corners in reverse order: the smaller x and y are again 100, so size and scroll
    // positions must equal those of the first drag.
    const auto up = drag(110, 110, 100, 100);
    EXPECT_EQ(down, up);
    // A drag of no width changes nothing.
    form.ResetView();
    const QSize before = picture().size();
    form.SpeedButton6->click();
    form.Image1MouseDown(50, 50);
    // The drag is 30 pixels high but 0 wide, so a single zero side is enough to leave the view
    // alone.
    form.Image1MouseMove(50, 80);
    form.Image1MouseUp(50, 80);
    EXPECT_EQ(picture().size(), before);
}

TEST_F(IntChoiceFormTest, CoincidentLinesAreChosenFromTheirBoxAndBothTurnRed)
{
    writeLine("A.01T", "X", 0, 0, 100, 0);
    writeLine("B.01T", "X", 0, 0, 100, 0);
    writeLine("C.01T", "X", 0, 50, 100, 50);
    TIntChoiceForm& form = openChoice();
    ASSERT_EQ(LineMapLines.size(), 3u);
    // A and B share the line y = 0, so (50, 0) lies on both, while C at y = 50 stays out of the
    // box.
    const int y = LineMapPixelY(0), x = LineMapPixelX(50);
    // The mask drops the alpha byte, leaving 0 for black here and 0xFF0000 for red once a line is
    // chosen.
    EXPECT_EQ(picture().pixel(x, y) & 0xFFFFFF, 0u);
    // The click is one pixel below the line, so it also shows that a near hit counts.
    form.Image1MouseDown(x, y + 1);
    ASSERT_TRUE(form.DoubleNameBox->isVisibleTo(&form));
    ASSERT_EQ(form.DoubleNameBox->count(), 2);
    EXPECT_EQ(form.DoubleNameBox->item(1)->text().toStdString(), "B.01T");
    form.DoubleNameBox->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(form.DoubleNameBox->isVisibleTo(&form));
    EXPECT_EQ(LineMapOutputList, (std::vector<std::string>{procdata("B.01T")}));
    EXPECT_EQ(picture().pixel(x, y) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(form.OutputListBox->count(), 1);
    // The tick made in the box must reach the main list too, where B is the second entry.
    EXPECT_EQ(form.InputListBox->item(1)->checkState(), Qt::Checked);
    // Closing hands the one file over: count 2, second file off.
    form.CloseButton->click();
    EXPECT_TRUE(LineMapHandOver.HandedOver);
    EXPECT_EQ(LineMapHandOver.SlotNames[1], procdata("B.01T"));
    EXPECT_EQ(LineMapHandOver.LoadedFileCount, 2);
    EXPECT_FALSE(LineMapHandOver.SecondFileShown);
}

TEST_F(IntChoiceFormTest, ShowPicksReadsTheChosenFilesInNameOrder)
{
    writeLine("A.01T", "X", 0, 0, 100, 0);
    PickSet a, b;
    PickRecord p;
    p.ReceiverX = 20, p.ReceiverY = 0;
    a.Add(p);
    p.ReceiverX = 80;
    b.Add(p);
    bool error = false;
    WritePickFile(a, error, dir.file("LINEDATA/A.PCK"));
    WritePickFile(b, error, dir.file("LINEDATA/B.PCK"));
    TIntChoiceForm& form = openChoice();
    // B is queued before A on purpose: the first pick must still be the one at x = 20 from A.PCK,
    // which shows that the files are sorted by name before they are read.
    Dialogs().queueFileChoice({dir.file("LINEDATA/B.PCK"), dir.file("LINEDATA/A.PCK")});
    form.ShowPicks->click();
    EXPECT_TRUE(form.ShowPicks->Down());
    ASSERT_EQ(LineMapPickSet.Count(), 2);
    EXPECT_EQ(LineMapPickSet.Pick(1).ReceiverX, 20);
    EXPECT_EQ(Dialogs().fileRequests().back().filter, "pick data (*.PCK,*.TRV)|*.PCK;*.TRV");
    // The sample is taken two pixels left of and above the pick's centre, because the black line A
    // runs through the centre itself.
    EXPECT_EQ(picture().pixel(LineMapPixelX(80) - 2, LineMapPixelY(0) - 2) & 0xFFFFFF, 0xFF0000u);
    // Releasing the button drops them.
    form.ShowPicks->click();
    EXPECT_EQ(LineMapPickSet.Count(), 0);
}

TEST_F(IntChoiceFormTest, TheSectionViewTurnsAProfileAlongY)
{
    // Values change with both trace and sample, for example 100 * 2 + 10 * 3 = 230, so a picture
    // turned the wrong way or mirrored would not match.
    auto fill = [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 4; ++k) s[k] = float(100 * i + 10 * k);
    };
    writeLine("X.01T", "X", 0, 0, 100, 0, 8, fill);
    writeLine("Y.01T", "Y", 50, 10, 50, 90, 8, fill);
    TIntChoiceForm& form = openChoice();
    form.ShowOnlyProfile->setChecked(true);
    // The X profile: unrotated, its window spanning the line on the map.
    form.Image1MouseDown(LineMapPixelX(50), LineMapPixelY(0));
    ASSERT_EQ(LineMapOutputList, (std::vector<std::string>{procdata("X.01T")}));
    ASSERT_NE(SectionImageView, nullptr);
    EXPECT_TRUE(SectionImageView->isVisible());
    EXPECT_EQ(SectionImageView->ViewMode, 8);
    EXPECT_EQ(SectionImageView->windowTitle().toStdString(), "interactive choice file");
    const QPoint origin = form.Image1->mapToGlobal(QPoint(0, 0));
    const QRect g = SectionImageView->geometry();
    EXPECT_NEAR(g.left(), origin.x() + LineMapPixelX(0), 10);
    EXPECT_NEAR(g.right(), origin.x() + LineMapPixelX(100), 10);
    const QImage flat = SectionImageView->Image1->Picture();
    EXPECT_GT(flat.width(), flat.height());

    // The Y profile: the plot of the view's turned size, turned by 90 degrees.
    form.DirectionGroup->SetItemIndex(1);
    // The click replaces the earlier choice: the output list then holds the Y profile alone.
    form.Image1MouseDown(LineMapPixelX(50), LineMapPixelY(50));
    ASSERT_EQ(LineMapOutputList, (std::vector<std::string>{procdata("Y.01T")}));
    const QImage turned = SectionImageView->Image1->Picture();
    const QSize box = SectionImageView->ScrollBox1->viewport()->size();
    PlotImage image, colourBar;
    // Plots the same file afresh as the reference. Width and height of the container are swapped
    // because the plot is laid out unturned and has to fit the view after the quarter turn.
    ASSERT_TRUE(PlotProfileBitmap(image, colourBar,
                                  {.FileName = procdata("Y.01T"), .Slot = 6, .Mode = PlotQuietly,
                                   .Container = QSize(box.height(), box.width())}));
    const QImage& plain = image.Picture;
    EXPECT_EQ(turned.size(), plain.size().transposed());
    // A clockwise quarter turn makes a W x H picture H x W: the lower-left corner moves to the
    // upper left, and the upper-left corner to the upper right. Testing two corners tells this
    // turn from one the other way.
    EXPECT_EQ(turned.pixel(0, 0), plain.pixel(0, plain.height() - 1));
    EXPECT_EQ(turned.pixel(turned.width() - 1, 0), plain.pixel(0, 0));
    EXPECT_EQ(turned, plain.transformed(QTransform().rotate(90)));
}
