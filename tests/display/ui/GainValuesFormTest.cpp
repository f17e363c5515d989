/*
 * Follows a gain table from the global GainValues array into the editing grid, back into the
 * array, and on into the parameter file. FormShow fills the grid from the globals, the tests
 * overwrite cells as a user would, and the end button reads the grid back and sets GainValueCount.
 * Cancel and Escape close the window without that last step. One menu object serves a whole test,
 * so the grid has to be refilled before each case.
 */
#include "display/ui/GainValuesForm.h"

#include "DisplayTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class GainValuesFormTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        TimeDimension = "ns";
    }
    // Points 1..8 as (time, gain).
    static void setTable(const std::vector<std::pair<float, float>>& points)
    {
        // The times stand at indices 1 to 8 and the gains at 9 to 16, so point n has its gain 8
        // places after its time. Points not passed in stay 0.
        GainValues.fill(0.0f);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GainValues[i + 1] = points[i].first;
            GainValues[i + 9] = points[i].second;
        }
    }
    TGainValuesMenu menu;
};

TEST_F(GainValuesFormTest, TheGridShowsTheTable)
{
    // Only two points are set, so rows 3 to 8 check how unused points look.
    setTable({{10.0f, 3.5f}, {20.0f, -6.0f}});
    menu.FormShow();
    EXPECT_EQ(menu.windowTitle(), "GainValues");
    EXPECT_EQ(menu.StringGrid1->rowCount(), 9);
    EXPECT_EQ(menu.StringGrid1->columnCount(), 3);
    EXPECT_EQ(menu.Cell(0, 0), "");
    EXPECT_EQ(menu.Cell(1, 0), "time(ns)");
    EXPECT_EQ(menu.Cell(2, 0), "gain (db)");
    EXPECT_EQ(menu.Cell(0, 1), "1");
    EXPECT_EQ(menu.Cell(1, 1), "10");
    EXPECT_EQ(menu.Cell(2, 1), "3.5");
    EXPECT_EQ(menu.Cell(2, 2), "-6");
    // Points of value 0 show "0".
    for (int r = 3; r <= 8; ++r) {
        EXPECT_EQ(menu.Cell(0, r), std::to_string(r));
        EXPECT_EQ(menu.Cell(1, r), "0");
        EXPECT_EQ(menu.Cell(2, r), "0");
    }
    // Headings and point numbers cannot be edited.
    EXPECT_FALSE(menu.StringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(menu.StringGrid1->item(4, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(menu.StringGrid1->item(4, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(GainValuesFormTest, ReadingTheGridRowByRow)
{
    struct Case {
        const char* name;
        std::vector<std::tuple<int, const char*, const char*>> cells; // row, time, gain
        int countBefore;
        int countAfter;
        // The count becomes the number of the last row read that is not zero, not how many such
        // rows there are: rows 1 and 3 give 3. If no row qualifies, the old count stays, here 5.
        // In the cases that start with 7/7, FormShow has put 7/7 into row 2 as well; it is read
        // normally after a bad row 1, which makes the count 2. When row 2 has an empty time, it is
        // skipped and the count is 1.
        std::vector<std::pair<float, float>> expected; // points 1..8 afterwards (rest 0)
    } cases[] = {
        {"rows 1 and 3", {{1, "10", "2"}, {3, "30", "6"}}, 0, 3, {{10, 2}, {0, 0}, {30, 6}}},
        {"all zero keeps the count", {}, 5, 5, {}},
        {"an empty cell skips its row", {{1, "10", "2"}, {2, "", "9"}}, 0, 1, {{10, 2}, {7, 7}}},
        {"a bad gain keeps the new time", {{1, "10", "abc"}}, 0, 2, {{10, 7}, {7, 7}}},
        {"a bad time keeps both", {{1, "x", "4"}}, 0, 2, {{7, 7}, {7, 7}}},
    };
    for (const Case& c : cases) {
        // Points 1 and 2 hold 7/7 before, except for the plain cases.
        const bool plain = std::strcmp(c.name, "rows 1 and 3") == 0 || std::strcmp(c.name, "all zero keeps the count") == 0;
        setTable(plain ? std::vector<std::pair<float, float>>{} : std::vector<std::pair<float, float>>{{7, 7}, {7, 7}});
        GainValueCount = c.countBefore;
        // The grid has to be filled after setTable and before the edits, otherwise it would still
        // hold the cells of the previous case.
        menu.FormShow();
        for (const auto& [row, time, gain] : c.cells) {
            menu.SetCell(1, row, time);
            menu.SetCell(2, row, gain);
        }
        menu.EndGainValues->click();
        EXPECT_EQ(GainValueCount, c.countAfter) << c.name;
        for (int i = 1; i <= 8; ++i) {
            const auto point = std::size_t(i - 1) < c.expected.size() ? c.expected[std::size_t(i - 1)]
                                                                       : std::pair<float, float>{0, 0};
            EXPECT_EQ(GainValues[std::size_t(i)], point.first) << c.name << " time " << i;
            EXPECT_EQ(GainValues[std::size_t(i + 8)], point.second) << c.name << " gain " << i;
        }
    }
    // Neither an empty cell nor an unreadable one brings up a message.
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(GainValuesFormTest, CancelAndEscapeLeaveTheTable)
{
    setTable({{10, 2}});
    GainValueCount = 1;
    // Both ways out run on the same menu, with the cells typed anew each time, so the second pass
    // also has an edit to drop.
    for (int way = 0; way < 2; ++way) {
        menu.show();
        menu.SetCell(1, 2, "50");
        menu.SetCell(2, 2, "5");
        if (way == 0)
            menu.CancelGainValues->click();
        else
            menu.FormKeyPress(Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(GainValues[2], 0.0f);
        EXPECT_EQ(GainValueCount, 1);
    }
}

TEST_F(GainValuesFormTest, TheTableGoesIntoTheHeader)
{
    menu.FormShow();
    menu.SetCell(1, 1, "10");
    menu.SetCell(2, 1, "2.5");
    menu.SetCell(1, 3, "30");
    menu.SetCell(2, 3, "-4");
    menu.EndGainValuesClick();
    // Row 2 was left at zero but still counts, because row 3 after it is filled.
    ASSERT_EQ(GainValueCount, 3);
    SamplesPerTrace = 10;
    ParameterFilePath = dir.file("G.PAR");
    ASSERT_TRUE(WriteParameterFile(true));

    std::ifstream in(dir.file("G.PAR"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), ParameterRecordSize);
    // The second argument matters only for its type, which sets how many bytes are copied; memcpy
    // also avoids reading a number from an unaligned address.
    auto at = [&](std::size_t offset, auto value) {
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    };
    EXPECT_EQ(at(464, std::int32_t{}), 3);
    // Time n lies at 968 + 4 * (n - 1), so time 3 is at 976. Eight 4-byte floats end at 1000,
    // where the gains start with the same spacing.
    EXPECT_EQ(at(968, float{}), 10.0f);   // time 1
    EXPECT_EQ(at(968 + 8, float{}), 30.0f); // time 3
    EXPECT_EQ(at(1000, float{}), 2.5f);   // gain 1
    EXPECT_EQ(at(1000 + 8, float{}), -4.0f);
    EXPECT_EQ(at(968 + 4, float{}), 0.0f);
}

} // namespace
