// Shared pieces of the header readers: leading numbers of fixed-width fields, the sample
// count limit and the comment lines.

#include "ImportTestSupport.h"

#include "import/headers/HeaderFields.h"

namespace {

class HeaderFieldsTest : public ImportStateTest {};

TEST_F(HeaderFieldsTest, LeadingNumbersOfFields)
{
    struct Case {
        const char* text;
        bool found;
        double value;
    } cases[] = {
        {"12.5m", true, 12.5}, {"  250  ", true, 250}, {"-0.05", true, -0.05}, {"1e3x", true, 1000},
        {"1e", true, 1},       {"7.", true, 7},         {".5", true, 0.5},     {"m12", false, 99},
        {"", false, 99},       {"   ", false, 99},      {"-", false, 99},      {".", false, 99},
    };
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(LeadingNumber(c.text, '.', value), c.found) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    std::int32_t n = 99;
    EXPECT_TRUE(LeadingInteger(" -3.7", n));
    EXPECT_EQ(n, -3);
    EXPECT_FALSE(LeadingInteger("x3", n));
    EXPECT_FALSE(LeadingInteger("99999999999", n));
    EXPECT_EQ(n, -3);
}

TEST_F(HeaderFieldsTest, SampleCountsStayWithinATrace)
{
    EXPECT_EQ(LimitedSampleCount(-1), 0);
    EXPECT_EQ(LimitedSampleCount(0), 0);
    EXPECT_EQ(LimitedSampleCount(65000), 65000);
    EXPECT_EQ(LimitedSampleCount(65001), 65000);
    EXPECT_EQ(LimitedSampleCount(4294967296LL), 65000);
}

TEST_F(HeaderFieldsTest, CommentPiecesAndProfileAxis)
{
    CommentLines[4] = "kept";
    StoreCommentText(std::string(45, 'a'));
    EXPECT_EQ(CommentLines[1], std::string(20, 'a'));
    EXPECT_EQ(CommentLines[2], std::string(20, 'a'));
    EXPECT_EQ(CommentLines[3], "aaaaa");
    EXPECT_EQ(CommentLines[4], "kept");

    int k = 11;
    AppendTextToCommentLines(std::string(50, 'b'), k);
    EXPECT_EQ(CommentLines[11], std::string(20, 'b'));
    EXPECT_EQ(CommentLines[12], std::string(20, 'b'));
    EXPECT_EQ(CommentLines[13], "");
    EXPECT_EQ(k, 13);

    struct Case {
        const char* direction;
        int dataType;
        char axis;
    } cases[] = {{"x", 0, 'X'}, {"Y", 0, 'Y'}, {"Y", 1, 'X'}, {"Z", 2, 'X'}, {"Z", 5, 'Y'}, {"z", 0, 'Z'}, {"", 3, '\0'}};
    for (const Case& c : cases) {
        ProfileDirection = c.direction;
        DataType = c.dataType;
        EXPECT_EQ(HeaderCoordinateAxis(), c.axis) << c.direction << c.dataType;
    }
}

} // namespace
