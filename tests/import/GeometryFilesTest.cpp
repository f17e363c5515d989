// Geometry lines, multicomponent lines, the check of a geometry file against the chosen files
// and the geometry that each conversion sequence gives the header.

#include "ImportTestSupport.h"

#include "base/ImportNames.h"
#include "import/GeometryFiles.h"

namespace {

class GeometryFilesTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
    }
    void TearDown() override
    {
        ImportStateTest::TearDown();
    }
    std::string writeGeometry(const std::string& text)
    {
        const std::string path = dir.file("geometry.txt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

} // namespace

TEST_F(GeometryFilesTest, ParsesTheExampleLine)
{
    std::string name, comment = "old", outputName;
    char direction = '?', constant = '?';
    bool error = true;
    float ds = 0, de = 0, cs = 0, ce = 0;
    ParseGeometryLine("line1.dzt x\ty 0 25.5 3. 3. L1 first test line", name, direction, error, comment, outputName,
                      ds, de, cs, ce, constant);
    EXPECT_FALSE(error);
    EXPECT_EQ(name, "line1.dzt");
    EXPECT_EQ(direction, 'X');
    EXPECT_EQ(constant, 'Y');
    EXPECT_EQ(ds, 0.0f);
    EXPECT_EQ(de, 25.5f);
    EXPECT_EQ(cs, 3.0f);
    EXPECT_EQ(ce, 3.0f);
    EXPECT_EQ(outputName, "L1");
    EXPECT_EQ(comment, " first test line");
}

TEST_F(GeometryFilesTest, InvalidGeometryLines)
{
    const char* lines[] = {
        "a.dzt XY Y 0 1 2 2",   // direction of two letters
        "a.dzt X W 0 1 2 2",    // no axis letter
        "a.dzt X Y 0 1,5 2 2",  // no number
        "a.dzt X Y 0 1 2",      // token 7 missing
        "",
    };
    for (const char* line : lines) {
        std::string name, comment = "kept", outputName;
        char direction = '?', constant = '?';
        bool error = false;
        float ds = 0, de = 0, cs = 0, ce = 0;
        ParseGeometryLine(line, name, direction, error, comment, outputName, ds, de, cs, ce, constant);
        EXPECT_TRUE(error) << line;
        EXPECT_EQ(comment, "kept") << line;
    }
}

TEST_F(GeometryFilesTest, MulticomponentLines)
{
    std::string name;
    float azimuth = 0, second = 0;
    bool error = true;
    std::array<float, MaxComponents + 1> angles{};
    int count = 0;
    ParseMulticomponentLine("a.sgy 30 0 3 -90 0 90", name, azimuth, error, angles, count, second);
    EXPECT_FALSE(error);
    EXPECT_EQ(name, "a.sgy");
    EXPECT_EQ(azimuth, 30.0f);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(angles[1], -90.0f);
    EXPECT_EQ(angles[3], 90.0f);

    struct Case {
        const char* line;
        bool error;
    } cases[] = {{"", false}, {"b.sgy 0 0 0", false}, {"b.sgy 0 0 65", true}, {"b.sgy 0 0 2 5", true},
                 {"b.sgy 0 x 1 5", true}, {"b.sgy 0 0 1.5 5", true}};
    for (const Case& c : cases) {
        ParseMulticomponentLine(c.line, name, azimuth, error, angles, count, second);
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST_F(GeometryFilesTest, CheckFindsEveryChosenFile)
{
    const std::string path = writeGeometry("LINE1.DZT X Y 0 10 0 0\r\n\r\n   \r\nline2.dzt y x 0 10 5 5 L2 c\r\n");
    ChosenInputFileNames = {"line1.dzt", "LINE2.DZT"};
    ChosenInputFileCount = 2;
    bool error = true;
    CheckGeometryFileNames(error, path);
    EXPECT_FALSE(error);
    EXPECT_TRUE(messages().empty());

    ChosenInputFileNames.push_back("line3.dzt");
    ChosenInputFileCount = 3;
    CheckGeometryFileNames(error, path);
    EXPECT_TRUE(error);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "at least one choosen file not found within the geometry file - please check");
}

TEST_F(GeometryFilesTest, CheckRefusesABadLineAndReadsOnly5000Lines)
{
    bool error = false;
    CheckGeometryFileNames(error, writeGeometry("a.dzt XY Y 0 1 2 2\n"));
    EXPECT_TRUE(error);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error during reading geometry file " + dir.file("geometry.txt"));

    std::string text;
    for (int i = 1; i <= 6000; ++i) text += "f" + std::to_string(i) + ".dzt X Y 0 1 0 0\n";
    ChosenInputFileNames = {"f5000.dzt"};
    ChosenInputFileCount = 1;
    CheckGeometryFileNames(error, writeGeometry(text));
    EXPECT_FALSE(error);
    ChosenInputFileNames = {"f5001.dzt"};
    CheckGeometryFileNames(error, writeGeometry(text));
    EXPECT_TRUE(error);

    CheckGeometryFileNames(error, dir.file("missing.txt"));
    EXPECT_TRUE(error);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(GeometryFilesTest, GeometryFileAppliesTheFilesOwnLine)
{
    FileNameSpecification = "manual input";
    const std::string path = writeGeometry("other.dzt Y X 1 2 3 4 O1 other comment\n"
                                           "line1.dzt X Y 0 25.5 3. 3. L1 first test line\n");
    std::string line;
    bool error = true;
    ApplySequenceGeometry("geometry file", path, "LINE1.DZT", line, error, 0.0f);
    EXPECT_FALSE(error);
    EXPECT_EQ(ProfileDirection, "X");
    EXPECT_EQ(ProfileConstantAxis, "Y");
    EXPECT_EQ(XStart, 0.0);
    EXPECT_EQ(XEnd, 25.5);
    EXPECT_EQ(YStart, 3.0);
    EXPECT_EQ(YEnd, 3.0);
    EXPECT_EQ(HeaderFileName, "L1");
    EXPECT_EQ(ImportOutputName, "L1");
    EXPECT_EQ(CommentLines[1], " first test line");
    EXPECT_EQ(CommentLines[2], "");
}

TEST_F(GeometryFilesTest, InvalidOwnLineIsNotReplacedByAnotherFilesLine)
{
    const std::string path = writeGeometry("line1.dzt XY Y 0 1 2 2\nline2.dzt Y X 7 8 9 9\n");
    XStart = -1;
    std::string line;
    bool error = true;
    ApplySequenceGeometry("geometry file", path, "line1.dzt", line, error, 0.0f);
    EXPECT_FALSE(error); // the result of the last line read
    EXPECT_EQ(ProfileDirection, "X");
    EXPECT_EQ(XStart, -1.0);
    EXPECT_EQ(YStart, 0.0);

    ApplySequenceGeometry("geometry file", dir.file("none.txt"), "line1.dzt", line, error, 0.0f);
    EXPECT_TRUE(error);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "error during opening geometry file" + dir.file("none.txt"));
}

TEST_F(GeometryFilesTest, FileListAndShiftingSequences)
{
    std::string line = "x.dzt z y 2 4 6 6 N1 a comment that is longer than twenty characters";
    bool error = true;
    ApplySequenceGeometry("geometry filelist", "", "x.dzt", line, error, 0.0f);
    EXPECT_FALSE(error);
    EXPECT_EQ(ProfileDirection, "Z");
    EXPECT_EQ(ZStart, 2.0);
    EXPECT_EQ(ZEnd, 4.0);
    EXPECT_EQ(HeaderFileName, ""); // not "manual input"
    EXPECT_EQ(CommentLines[1], " a comment that is l");
    EXPECT_EQ(CommentLines[2], "onger than twenty ch");

    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0;
    XEnd = 10;
    YStart = YEnd = 1;
    ApplySequenceGeometry("parallel lines", "", "", line, error, 2.5f);
    EXPECT_EQ(YStart, 3.5);
    EXPECT_EQ(YEnd, 3.5);
    EXPECT_EQ(XEnd, 10.0);

    MoveReceiversChecked = true;
    MoveShotsChecked = true;
    DataType = 5;
    ZEnd = 1;
    ProfileNumber = 7;
    ApplySequenceGeometry("inline lines", "", "", line, error, 2.0f);
    EXPECT_EQ(XStart, 2.0);
    EXPECT_EQ(XEnd, 12.0);
    EXPECT_EQ(ZEnd, 3.0);
    EXPECT_EQ(ProfileNumber, 8);
    EXPECT_EQ(ImportLineNumber, 8);

    ProfileNumber = 100;
    ApplySequenceGeometry("inline lines", "", "", line, error, 2.0f);
    EXPECT_EQ(ProfileNumber, 100);
}
