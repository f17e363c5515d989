// The model table: the point grid written back into the layer, take-over marks, the objects
// grid, and the import and export of one layer's points as text.

#include "modelling/ui/ModelTableForm.h"

#include "base/SharedState.h"
#include "display/ui/FormControls.h"
#include "modelling/Model2D.h"
#include "modelling/ModellingState.h"
#include "modelling/ui/ModellingForm.h"
#include "state/GlobalSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Works the table of layer points through its grids, edits and handlers and checks what arrives in
// the global model record. ActualizeStringGrid1(true) fills the point grid from the layer named by
// ActualLayer, and GetParametersFromStringGrid1 or a handler such as TakeOverButtonClick carries
// the cells back, so a test that sets a layer and then edits cells refills the grid in between.
// The model, its area and view limits and the actual layer are globals shared with the modelling
// window, which SetUp creates before it sets them. Messages go to scripted dialogs, whose texts
// pile up in order and are read through Dialogs().
class ModelTableTest : public ::testing::Test {
protected:
    // The area is kept in three places: the model record, the Model... globals and the View...
    // globals. All three get the same limits, so a test starts with an unzoomed view of x 0..100
    // and z 0..50.
    void SetUp() override
    {
        ProjectDirectory = dir.path().string();
        window = std::make_unique<TModellingForm>();
        Model->ModelType = ModelTypeSeismic;
        Model->XMin = ModelXMin = ViewXMin = 0;
        Model->XMax = ModelXMax = ViewXMax = 100;
        Model->ZMin = ModelZMin = ViewZMin = 0;
        Model->ZMax = ModelZMax = ViewZMax = 50;
        window->TopographyBox->setChecked(true); // layer 1 stays as entered
        // Has to be set before the table is shown, as the title of its control box names the
        // actual layer ("act.layer no.: 2").
        ActualLayer = 2;
        table = &ShowModelTableForm();
    }
    // The window goes before the fixture's members do, so the temporary project directory still
    // exists while it closes.
    void TearDown() override { window.reset(); }

    // The grid takes ownership of the new item and deletes the one it replaces, so a cell can be
    // set repeatedly and need not hold an item before.
    void Cell(int row, int column, const char* text)
    {
        auto* item = new QTableWidgetItem(QString::fromLatin1(text));
        table->StringGrid1->setItem(row, column, item);
    }
    // Types rows 1, 2, ... of the point grid, from column 1 on.
    void TypeRows(std::initializer_list<std::initializer_list<const char*>> rows)
    {
        // Row and column are raised before use, as row 0 holds the headings and column 0 the row
        // numbers: the first text lands in row 1, column 1. Cells without a text in the lists keep
        // what they held.
        int row = 0;
        for (const auto& cells : rows) {
            ++row;
            int column = 0;
            for (const char* text : cells) Cell(row, ++column, text);
        }
    }
    // The boundary a user types first: (0, 10) and (100, 20) at vp 1500.
    void TypeFirstBoundary() { TypeRows({{"0", "10", "1500"}, {"100", "20", "1500"}}); }
    // A cell that was never set has no item; it reads as an empty text here instead of a null
    // pointer being followed.
    std::string Text(QTableWidget* grid, int row, int column) const
    {
        return grid->item(row, column) ? grid->item(row, column)->text().toStdString() : std::string();
    }
    // Layer n with points (x, z, parameter 1).
    static void SetLayer(int n, std::initializer_list<std::array<float, 3>> points)
    {
        // Points count from 1, and those beyond the given ones are left as they are. Parameters
        // and gradient derive from the third number: 1000 gives the parameters 1000, 500 and 2 and
        // a first gradient of 10, which the import and export tests rely on.
        ModelLayerRecord& layer = Model->layer(n);
        int k = 0;
        for (const auto& p : points) {
            ++k;
            layer.point(k).X = p[0];
            layer.point(k).Z = p[1];
            layer.point(k).Parameter = {p[2], p[2] / 2, 2};
            layer.point(k).Gradient = {p[2] / 100, 0, 0};
        }
        layer.PointCount = std::int16_t(k);
    }
    std::string WriteText(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its name is returned. Binary mode keeps the line ends as given.
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }

    TempDir dir;
    std::unique_ptr<TModellingForm> window;
    // Not owned here. A test that replaces the window must fetch the table again with
    // ShowModelTableForm.
    TModelTableForm* table = nullptr;
};

TEST_F(ModelTableTest, TheFormShowsItsGridsAndControls)
{
    EXPECT_EQ(table->objectName(), "ModelTableForm");
    EXPECT_EQ(table->windowTitle(), "input of model parameters");
    // Row 0 holds the headings, which leaves 250 rows for points, as many as the import of a long
    // file fills.
    EXPECT_EQ(table->StringGrid1->rowCount(), 251);
    // One column for the row number, two for x and z, three for parameters and three for gradients
    // make nine; without the gradients six remain.
    EXPECT_EQ(table->StringGrid1->columnCount(), 9); // EditGradients checked at start
    EXPECT_EQ(table->StringGrid1->columnWidth(0), 35);
    EXPECT_EQ(table->StringGrid1->columnWidth(1), 70);
    EXPECT_EQ(Text(table->StringGrid1, 0, 1), "x [m]");
    EXPECT_EQ(Text(table->StringGrid1, 0, 2), "z [m]");
    EXPECT_EQ(Text(table->StringGrid1, 0, 3), "vp[m/s]");
    EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 2");
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
    // shown widget whose window is not on the screen.
    EXPECT_TRUE(table->RandomGroupBox->isHidden());
    EXPECT_TRUE(table->BoundaryOptionGroup->isHidden());
    EXPECT_EQ(table->RandomCorrX->text(), "0");
    table->EditGradients->setChecked(false);
    table->ActualizeStringGrid1(false);
    EXPECT_EQ(table->StringGrid1->columnCount(), 6);
}

TEST_F(ModelTableTest, CorrelationLengthYOnlyFor3D)
{
    // The handler is called directly, without the window system activating the form. It looks at
    // the 3D box of the modelling window anew, so the edit changes with the second call.
    table->FormActivate();
    EXPECT_FALSE(table->RandomCorrY->isEnabled());
    EXPECT_FALSE(table->RandomCorrYLabel->isEnabled());
    window->Ray3DCheckBox->setChecked(true);
    table->FormActivate();
    EXPECT_TRUE(table->RandomCorrY->isEnabled());
    EXPECT_TRUE(table->RandomCorrYLabel->isEnabled());
}

TEST_F(ModelTableTest, FilledRowsBecomePointsInRowOrder)
{
    SetLayer(2, {{{1, 2, 1000}}, {{3, 4, 1000}}, {{5, 6, 1000}}});
    table->ActualizeStringGrid1(true);
    // All eight cells have to be emptied for the row to drop out; with a single filled cell it
    // would still count as a point.
    for (int c = 1; c <= 8; ++c) Cell(2, c, ""); // row 2 emptied
    Cell(5, 1, "50");
    Cell(5, 2, "7");
    ASSERT_TRUE(table->GetParametersFromStringGrid1(false));
    const ModelLayerRecord& layer = Model->layer(2);
    // Rows 1, 3 and 5 are filled and close up to points 1, 2 and 3: the old third point (5, 6)
    // becomes point 2, and the new row 5 becomes point 3.
    ASSERT_EQ(layer.PointCount, 3);
    EXPECT_EQ(layer.point(1).X, 1.0f);
    EXPECT_EQ(layer.point(2).X, 5.0f);
    EXPECT_EQ(layer.point(3).X, 50.0f);
    EXPECT_EQ(layer.point(3).Z, 7.0f);
    EXPECT_EQ(layer.point(4).X, 0.0f);
}

TEST_F(ModelTableTest, DashAndEmptyCellsKeepTheStoredValues)
{
    SetLayer(2, {{{1, 2, 1000}}, {{3, 4, 1500}}});
    table->ActualizeStringGrid1(true);
    Cell(1, 3, "-");
    Cell(2, 1, "");
    // One filled cell keeps the row, so the empty x is no deletion: the point keeps its stored x
    // of 3 and takes the new z of 9.
    Cell(2, 2, "9");
    ASSERT_TRUE(table->GetParametersFromStringGrid1(false));
    EXPECT_EQ(Model->layer(2).point(1).Parameter[0], 1000.0f);
    EXPECT_EQ(Model->layer(2).point(2).X, 3.0f);
    EXPECT_EQ(Model->layer(2).point(2).Z, 9.0f);
}

TEST_F(ModelTableTest, ABadCellIsNamedAndTheLayerStaysAsItWas)
{
    SetLayer(2, {{{1, 2, 1000}}, {{3, 4, 1000}}, {{5, 6, 1000}}, {{7, 8, 1000}}});
    // A copy by value, to compare with after both failed reads.
    const ModelLayerRecord before = Model->layer(2);
    table->ActualizeStringGrid1(true);
    // A good change ahead of the bad cell. As the layer stays equal to its copy, nothing may be
    // written before all cells have been read without error.
    Cell(1, 1, "11");
    Cell(4, 2, "4,5x");
    EXPECT_FALSE(table->GetParametersFromStringGrid1(true));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_NE(Dialogs().texts()[0].find("row 4, column 2"), std::string::npos) << Dialogs().texts()[0];
    EXPECT_TRUE(Model->layer(2) == before);
    // With a random layer its own edits are read too. The bad cell is put right first, so the
    // density is the one input left to be refused, and the 11 in row 1 still must not reach the
    // layer.
    table->RandomLayer->setChecked(true);
    Cell(4, 2, "8");
    table->RandomDensity->setText("abc");
    EXPECT_FALSE(table->GetParametersFromStringGrid1(true));
    EXPECT_NE(Dialogs().texts().back().find("RandomDensity"), std::string::npos);
    EXPECT_TRUE(Model->layer(2) == before);
}

TEST_F(ModelTableTest, MarksAndTakeOver)
{
    SetLayer(2, {{{1, 2, 1000}}, {{3, 4, 1000}}, {{5, 6, 1000}}, {{7, 8, 1000}}});
    table->ActualizeStringGrid1(true);
    // The arguments are row and column. A click on the number column sets the mark and a second
    // click takes it away.
    table->StringGrid1MouseDown(4, 0);
    EXPECT_EQ(Text(table->StringGrid1, 4, 0), "4 x");
    table->StringGrid1MouseDown(4, 0);
    EXPECT_EQ(Text(table->StringGrid1, 4, 0), "4");
    table->StringGrid1MouseDown(2, 0);
    table->StringGrid1MouseDown(4, 0);
    // The objects grid has the three parameters in columns 1 to 3 and the gradients after them, so
    // column 4 is the gradient of the first parameter.
    table->StringGrid2->setItem(1, 1, new QTableWidgetItem("2500"));
    table->StringGrid2->setItem(1, 4, new QTableWidgetItem("0.5"));
    table->TakeOverButtonClick();
    const ModelLayerRecord& layer = Model->layer(2);
    EXPECT_EQ(layer.point(1).Parameter[0], 1000.0f);
    EXPECT_EQ(layer.point(2).Parameter[0], 2500.0f);
    EXPECT_EQ(layer.point(2).Gradient[0], 0.5f);
    // Cells left empty in the objects grid change nothing, and the position is no part of it, so x
    // stays.
    EXPECT_EQ(layer.point(2).X, 3.0f);
    EXPECT_EQ(layer.point(3).Parameter[0], 1000.0f);
    EXPECT_EQ(layer.point(4).Parameter[0], 2500.0f);
    // The marks are indexed by row number from 1. They are used up by the take-over; one left set
    // would pull its row into the next one. ASSERT stops at the first instead of reporting row
    // after row.
    for (int r = 1; r <= MaxLayerPoints; ++r) ASSERT_FALSE(TakeOverMarks[std::size_t(r)]);
    EXPECT_EQ(Text(table->StringGrid1, 4, 0), "4");
    // With this box on, the points need no marks: all four take the new value.
    table->TakeOverAll->setChecked(true);
    table->StringGrid2->setItem(1, 1, new QTableWidgetItem("3000"));
    table->TakeOverButtonClick();
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Model->layer(2).point(k).Parameter[0], 3000.0f);
}

TEST_F(ModelTableTest, ObjectsGridFollowsTheObjectSelection)
{
    struct Case {
        int selection;
        int rows;
        const char* row1;
        const char* lengthLabel;
        bool width, slope, place;
    };
    // A plain layer has one row of values under the heading; the objects have two, one for inside
    // and one for below. The null label means that the length label is not compared for a layer.
    const Case cases[] = {{0, 2, "in layer", nullptr, false, false, false},
                          {1, 3, "in circle", "radius[m]", false, false, true},
                          {2, 3, "in rectangle", "length[m]", true, true, true},
                          {3, 3, "in triangle", "length[m]", true, false, true}};
    for (const Case& c : cases) {
        window->LayerTypeBox->SetItemIndex(c.selection);
        table->ActualizeStringGrid2();
        EXPECT_EQ(table->StringGrid2->rowCount(), c.rows) << c.selection;
        EXPECT_EQ(Text(table->StringGrid2, 1, 0), c.row1);
        if (c.rows == 3) {
            EXPECT_EQ(Text(table->StringGrid2, 2, 0), "out(below)");
        }
        if (c.lengthLabel) {
            EXPECT_EQ(table->LengthLabel->text().toStdString(), c.lengthLabel);
        }
        // The length, the centre and the place button go together: they are enabled for the three
        // objects and disabled for a layer.
        EXPECT_EQ(table->LengthEdit->isEnabled(), c.place);
        EXPECT_EQ(table->CenterXEdit->isEnabled(), c.place);
        EXPECT_EQ(table->WidthEdit->isEnabled(), c.width);
        EXPECT_EQ(table->SlopeEdit->isEnabled(), c.slope);
        EXPECT_EQ(table->PlaceObject->isEnabled(), c.place);
    }
    EXPECT_EQ(Text(table->StringGrid2, 0, 1), "vp[m/s] x");
    // Row 0, column 2 is the heading of the second parameter. The clicked heading gets the " x",
    // and DisplayedParameter counts from 0, so column 2 gives 1.
    table->StringGrid2MouseDown(0, 2);
    EXPECT_EQ(DisplayedParameter, 1);
    EXPECT_EQ(Text(table->StringGrid2, 0, 1), "vp[m/s]");
    EXPECT_EQ(Text(table->StringGrid2, 0, 2), "vs[m/s] x");
}

TEST_F(ModelTableTest, PlacingACircleAddsTwoLayers)
{
    SetLayer(1, {{{0, 0, 1000}}, {{100, 0, 1000}}});
    window->LayerTypeBox->SetItemIndex(1);
    // Has to come before the values are typed: row 2, for the values below the object, exists only
    // after the grid has followed the selection.
    table->ActualizeStringGrid2();
    table->LengthEdit->setText("5");
    table->CenterXEdit->setText("50");
    table->CenterZEdit->setText("20");
    table->StringGrid2->setItem(1, 1, new QTableWidgetItem("3000"));
    table->StringGrid2->setItem(2, 1, new QTableWidgetItem("1200"));
    table->PlaceObjectClick();
    // The text after << is evaluated only when the check fails, and then the list has a first
    // entry.
    ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    // The circle is stored as two layers of 11 points each, from the actual layer 2 on. The first
    // gets the values of row 1 (inside), the second those of row 2 (below), and the actual layer
    // moves on to the second.
    EXPECT_EQ(Model->layer(2).PointCount, 11);
    EXPECT_EQ(Model->layer(3).PointCount, 11);
    EXPECT_EQ(Model->layer(2).point(1).Parameter[0], 3000.0f);
    EXPECT_EQ(Model->layer(3).point(1).Parameter[0], 1200.0f);
    EXPECT_EQ(ActualLayer, 3);
}

TEST_F(ModelTableTest, ImportThinsLongFilesToEveryFourthLine)
{
    std::string text;
    // Line i holds x = i and z = i % 7, so a kept point tells which line it came from.
    for (int i = 0; i < 1000; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    ASSERT_TRUE(table->ImportLayer(WriteText("xz.txt", text), 1));
    const ModelLayerRecord& layer = Model->layer(2);
    ASSERT_EQ(layer.PointCount, 250);
    EXPECT_EQ(layer.point(1).X, 0.0f);
    EXPECT_EQ(layer.point(2).X, 4.0f);
    EXPECT_EQ(layer.point(2).Z, 4.0f);
    EXPECT_EQ(layer.point(250).X, 996.0f);
    // The area follows the points kept, so it ends at 996 and not at the file's last x of 999.
    EXPECT_EQ(Model->XMax, 996.0f);
    EXPECT_EQ(window->XMaxEdit->text(), "996");
}

TEST_F(ModelTableTest, XyzImportGivesProfileDistancesFromTheModelStart)
{
    Model->XMin = 10;
    // Kind 2 reads x, y and z. The steps (0, 0) to (3, 4) to (6, 8) are 5 long each, so with the
    // start at 10 the points lie at 10, 15 and 20.
    ASSERT_TRUE(table->ImportLayer(WriteText("p.xyz", "0 0 5\n3 4 6\n6 8 7\n"), 2));
    const ModelLayerRecord& layer = Model->layer(2);
    ASSERT_EQ(layer.PointCount, 3);
    EXPECT_FLOAT_EQ(layer.point(1).X, 10.0f);
    EXPECT_FLOAT_EQ(layer.point(2).X, 15.0f);
    EXPECT_FLOAT_EQ(layer.point(3).X, 20.0f);
    EXPECT_FLOAT_EQ(layer.point(3).Z, 7.0f);
}

TEST_F(ModelTableTest, ImportedPointsTakeTheOldLayersParameters)
{
    // Layer 2: the nearest old point; layer 1: linear between the old points left and right.
    SetLayer(2, {{{0, 10, 1000}}, {{100, 10, 3000}}});
    // x 20 is nearer to the old point at 0 and x 90 to the one at 100. Linear values would have
    // been 1400 and 2800, so the two rules cannot be mixed up.
    ASSERT_TRUE(table->ImportLayer(WriteText("l2.txt", "20 12\n90 11\n"), 1));
    EXPECT_EQ(Model->layer(2).point(1).Parameter[0], 1000.0f);
    EXPECT_EQ(Model->layer(2).point(2).Parameter[0], 3000.0f);

    SetLayer(1, {{{0, 0, 1000}}, {{100, 0, 2000}}});
    ActualLayer = 1;
    // The grid still shows layer 2 after the switch and is refilled for layer 1 before the import.
    table->ActualizeStringGrid1(true);
    // The first line has no parameters and gets them from the old points; the second brings its
    // own. Between the old points x 50 would give 1500, so 1700 can only come from the file.
    ASSERT_TRUE(table->ImportLayer(WriteText("l1.txt", "25 1\n50 2 1700 0.25\n"), 1));
    EXPECT_FLOAT_EQ(Model->layer(1).point(1).Parameter[0], 1250.0f); // 0.75 * 1000 + 0.25 * 2000
    EXPECT_FLOAT_EQ(Model->layer(1).point(1).Gradient[0], 12.5f);   // 0.75 * 10 + 0.25 * 20
    EXPECT_FLOAT_EQ(Model->layer(1).point(2).Parameter[0], 1700.0f); // from the file
    EXPECT_FLOAT_EQ(Model->layer(1).point(2).Gradient[0], 0.25f);
    EXPECT_TRUE(window->TopographyBox->isChecked());
}

TEST_F(ModelTableTest, AltitudesAreTurnedIntoDepthsForLayerOne)
{
    Model->AltitudeReference = 400;
    window->AltitudeReferenceEdit->setText("400"); // the plot reset after the import reads it back
    window->AltitudeBox->setChecked(true);
    ActualLayer = 1;
    table->ActualizeStringGrid1(true);
    // Depth is the reference less the altitude: 400 - 398 = 2 and 400 - 395 = 5.
    ASSERT_TRUE(table->ImportLayer(WriteText("alt.txt", "0 398\n100 395\n"), 1));
    EXPECT_FLOAT_EQ(Model->layer(1).point(1).Z, 2.0f);
    EXPECT_FLOAT_EQ(Model->layer(1).point(2).Z, 5.0f);
    // The export writes altitudes again.
    ASSERT_TRUE(table->ExportLayer(dir.file("alt.out"), 1));
    std::ifstream in(dir.file("alt.out"));
    std::string line;
    std::getline(in, line);
    // Fields are 14 characters wide, so the second one, z, starts at character 14. The depth 2 is
    // written as 400 - 2 = 398.
    EXPECT_EQ(line.substr(14, 14), "    398.000000");
}

TEST_F(ModelTableTest, AFileWithoutATakenPointLeavesTheModel)
{
    SetLayer(2, {{{1, 2, 1000}}});
    const ModelLayerRecord before = Model->layer(2);
    // None of the three lines gives both numbers; the last has an x but no z.
    EXPECT_FALSE(table->ImportLayer(WriteText("bad.txt", "a b\nx 1\n5 z\n"), 1));
    EXPECT_TRUE(Model->layer(2) == before);
    EXPECT_FALSE(table->ImportLayer(dir.file("missing.txt"), 1));
    // Counts both calls: the file without points is refused silently, and the one that cannot be
    // opened brings the single message.
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "error during opening ascii-file " + dir.file("missing.txt"));
}

TEST_F(ModelTableTest, ExportWritesFixedFields)
{
    SetLayer(2, {{{1.5f, 2, 1000}}, {{3, 4.25f, 1500}}});
    Model->YCoordinate = 7;
    Model->AltitudeReference = 100;
    ASSERT_TRUE(table->ExportLayer(dir.file("out.txt"), 1));
    std::ifstream in(dir.file("out.txt"));
    std::vector<std::string> lines;
    // getline drops the line feed but may leave a carriage return. If there is none, find returns
    // npos and substr keeps the whole line.
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
    ASSERT_EQ(lines.size(), 2u);
    // Eight fields: x, z and three pairs of parameter and gradient, so 1000 is followed by its
    // gradient 10.
    EXPECT_EQ(lines[0].size(), 8u * 14u);
    EXPECT_EQ(lines[0].substr(0, 28), "      1.500000      2.000000");
    EXPECT_EQ(lines[0].substr(28, 28), "   1000.000000     10.000000");
    ASSERT_TRUE(table->ExportLayer(dir.file("top.txt"), 2));
    std::ifstream top(dir.file("top.txt"));
    std::string first;
    std::getline(top, first);
    // Kind 2 writes x, y and altitude: the y comes from the model, and the depth 2 becomes 100 - 2
    // = 98, while kind 1 wrote the plain depth from the same state.
    EXPECT_EQ(first.substr(0, 42), "      1.500000      7.000000     98.000000");
}

} // namespace

namespace {

// The mask drops the alpha byte, so white counts as white whatever its opacity. A null image has
// no rows and gives 0.
int NonWhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
}

} // namespace

TEST_F(ModelTableTest, ALayerTypedIntoANewModelIsDrawnAfterTakeOverAndUpdate)
{
    // A new modelling window: no model area yet. A layer of two points (0, 10) and (100, 20)
    // typed into the table and taken over: the model area becomes that of the points and the
    // layer is drawn.
    Model->XMin = Model->XMax = Model->ZMin = Model->ZMax = 0;
    ModelXMin = ModelXMax = ModelZMin = ModelZMax = 0;
    ViewXMin = ViewXMax = ViewZMin = ViewZMax = 0;
    // The edits are emptied to 0 as well, as a plot reset reads the area back from them.
    for (QLineEdit* e : {window->XMinEdit, window->XMaxEdit, window->ZMinEdit, window->ZMaxEdit}) e->setText("0");
    window->resize(900, 700);
    window->show();
    ActualLayer = 2;
    table->ActualizeStringGrid1(true);
    const int before = NonWhitePixels(window->Image1->Picture());
    TypeFirstBoundary();
    table->TakeOverButtonClick();
    EXPECT_EQ(window->XMinEdit->text().toStdString(), "0");
    EXPECT_EQ(window->XMaxEdit->text().toStdString(), "100");
    // The depth range starts at 0 although the shallowest point lies at 10; its end is the deepest
    // point, 20.
    EXPECT_EQ(window->ZMinEdit->text().toStdString(), "0");
    EXPECT_EQ(window->ZMaxEdit->text().toStdString(), "20");
    EXPECT_EQ(ModelXMax, 100.0f);
    // The margin of 50 pixels asks for a drawn line; a few changed pixels are not enough.
    EXPECT_GT(NonWhitePixels(window->Image1->Picture()), before + 50);
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
}

namespace {

// A new modelling window starts on layer 2, the first boundary a user types (layer 0 holds no
// points and layer 1 is the model's top): rows typed there are drawn. Rows typed on layer 0 are
// refused with a word and stay in the table; on layer 1 the table says they go to the top.
TEST_F(ModelTableTest, ANewWindowStartsOnTheFirstLayerAUserTypesAndSaysWhereRowsDoNotGo)
{
    // The old window goes first, then the state is reset, then the new window starts on it. That
    // undoes the area, layer and box set in SetUp, and the table has to be fetched anew.
    window.reset();
    resetModelState();
    window = std::make_unique<TModellingForm>();
    EXPECT_EQ(ActualLayer, 2);
    EXPECT_EQ(window->LayerNumberEdit->value(), 2);
    window->resize(900, 700);
    window->show();
    table = &ShowModelTableForm();
    const int before = NonWhitePixels(window->Image1->Picture());
    TypeFirstBoundary();
    // click() sends the button's signal, so its connection to the handler is tested too.
    table->UpdateButton->click();
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
    EXPECT_EQ(Model->layer(2).PointCount, 2);
    EXPECT_GT(NonWhitePixels(window->Image1->Picture()), before + 50);

    window->LayerNumberEdit->setValue(0);
    TypeRows({{"5", "7"}});
    table->UpdateButton->click();
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    // rfind with start 0 can match at the beginning only, so a result of 0 means that the message
    // starts with this text.
    EXPECT_EQ(Dialogs().texts()[0].rfind("layer 0 holds no points - the rows were not taken", 0), 0u);
    EXPECT_EQ(Text(table->StringGrid1, 1, 1), "5");

    // With topography on, layer 1 would stay as entered; off, it is the top of the model and the
    // typed rows bring the second message.
    window->TopographyBox->setChecked(false);
    window->LayerNumberEdit->setValue(1);
    TypeRows({{"0", "3"}, {"100", "4"}});
    table->UpdateButton->click();
    ASSERT_EQ(Dialogs().texts().size(), 2u);
    EXPECT_EQ(Dialogs().texts()[1].rfind("layer 1 is the model's top", 0), 0u);
}

} // namespace

// The focus entering "RandomLayer" by the user's hand takes the rows over as "update model"
// does; its window coming back to the front (after a message) does not.
TEST_F(ModelTableTest, TheFocusEnteringRandomLayerTakesTheRowsOver)
{
    table->show();
    TypeFirstBoundary();
    const auto enter = [this](Qt::FocusReason reason) {
        // Sent straight to the check box, so the handler runs at once and does not depend on the
        // window system granting the focus.
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(table->RandomLayer, &in);
    };
    enter(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(Model->layer(2).PointCount, 0);
    for (Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason}) {
        // Set back to 0 so that each reason has to take the rows over by itself; the typed cells
        // are still in the grid.
        Model->layer(2).PointCount = 0;
        enter(reason);
        ASSERT_EQ(Model->layer(2).PointCount, 2) << reason;
        EXPECT_EQ(Model->layer(2).point(2).X, 100.0f);
        EXPECT_EQ(Model->layer(2).point(2).Z, 20.0f);
        EXPECT_EQ(Model->layer(2).point(2).Parameter[0], 1500.0f);
    }
    // The window's own focus handling reaches the same handler.
    Model->layer(2).PointCount = 0;
    QApplication::setActiveWindow(table);
    table->RandomLayer->setFocus(Qt::TabFocusReason);
    // Whether the window gets the focus depends on the platform, so the count is checked only when
    // it did.
    if (table->RandomLayer->hasFocus()) {
        EXPECT_EQ(Model->layer(2).PointCount, 2);
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

// On a new model the top (layer 1) has no velocity until the user gives it one: the table says
// so on the deeper layers, in the words of the run's report, and stops when layer 1 has one.
TEST_F(ModelTableTest, TheTableSaysOnDeeperLayersThatLayerOneHasNoValueYet)
{
    window.reset();
    resetModelState();
    window = std::make_unique<TModellingForm>();
    window->resize(900, 700);
    window->show();
    table = &ShowModelTableForm();
    TypeFirstBoundary();
    table->UpdateButton->click();
    ASSERT_EQ(Model->layer(2).PointCount, 2);
    EXPECT_FALSE(table->TopLayerNotice->isHidden());
    const std::string parameter = ModelParameterName(3);
    EXPECT_EQ(table->TopLayerNotice->text().toStdString(),
              "layer 1 (from the model's top down to the next boundary) has no " + parameter + " yet: its " +
                  parameter + " is 0 - no wave travels where it is not above 0; give its points a " + parameter +
                  " (layer 1 in the field \"layer\")");
    // The notice is for the deeper layers: on layer 1 it is hidden although the value there is
    // still 0.
    window->LayerNumberEdit->setValue(1);
    EXPECT_TRUE(table->TopLayerNotice->isHidden());
    window->LayerNumberEdit->setValue(2);
    EXPECT_FALSE(table->TopLayerNotice->isHidden());
    // Written straight into the model, past the table, so the table has to be refreshed below
    // before the notice can go.
    for (int k = 1; k <= Model->layer(1).PointCount; ++k) Model->layer(1).point(k).Parameter[0] = 1000;
    table->ActualizeStringGrid1(true);
    EXPECT_TRUE(table->TopLayerNotice->isHidden());
    EXPECT_TRUE(Dialogs().messages().empty());
}
