/*
 * Pins down the exact names built for an imported header file and its data file. The inputs are
 * globals: FileNameSpecification selects the mode, and the start coordinates, ProfileNumber and
 * the user or input file name supply the parts. BuildImportFileNames puts its result into
 * ImportParameterFilePath and ImportDataFilePath, from which builtName takes the bare name for
 * comparison. ComposeImportName is also tested directly; it changes the string passed to it.
 */
#include "base/ImportNames.h"

#include "BaseTestSupport.h"

#include <cmath>
#include <limits>

namespace {

class ImportNamesTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that nothing it assigns can replace the values below. With
        // X as the constant axis, names use XStart unless a test changes the axis.
        BaseStateTest::SetUp();
        RawDataDirectory = "/p/ROHDATA";
        ProfileDirection = "Y";
        ProfileConstantAxis = "X";
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    // The name part of the header file path.
    static std::string builtName()
    {
        // Also checks what each name has in common: the raw data folder, the PAR extension, and a
        // data path that differs in its extension only. What is returned lacks the folder and the
        // four characters of ".PAR".
        const std::string prefix = "/p/ROHDATA/";
        EXPECT_EQ(ImportParameterFilePath.rfind(prefix, 0), 0u) << ImportParameterFilePath;
        EXPECT_EQ(ImportParameterFilePath.substr(ImportParameterFilePath.size() - 4), ".PAR");
        EXPECT_EQ(ImportDataFilePath,
                  ImportParameterFilePath.substr(0, ImportParameterFilePath.size() - 3) + "DAT");
        return ImportParameterFilePath.substr(prefix.size(), ImportParameterFilePath.size() - prefix.size() - 4);
    }
};

struct AutomaticCase {
    const char* constantAxis;
    double start;
    int line;
    const char* name;
};

TEST_F(ImportNamesTest, AutomaticNamesFromTheConstantAxisCoordinate)
{
    const AutomaticCase cases[] = {
        {"X", -0.05, 12, "XN000512"},   // 0.05 enlarged to 0.5, then to 5
        {"y", 123.4, 5, "YP012305"},
        {"Y", 123456.0, 5, "YP123505"}, // reduced to 1234.56, rounded
        {"Z", 0.0, 0, "ZP000000"},
        {"X", 2.5, 7, "XP000207"},      // halves go to the even neighbour
        {"X", 99999.6, 123, "XP9999123"},
        {"X", -7.0, -3, "XN0007-3"},
    };
    FileNameSpecification = "automatic name";
    for (const AutomaticCase& c : cases) {
        ProfileConstantAxis = c.constantAxis;
        // All three starts get the same value, so only the letter depends on the axis.
        XStart = YStart = ZStart = c.start;
        ProfileNumber = c.line;
        BuildImportFileNames(false, 1.0f);
        EXPECT_EQ(builtName(), c.name) << c.start;
    }
}

TEST_F(ImportNamesTest, AutomaticNameUsesTheFactorAndSetsTheShotPosition)
{
    FileNameSpecification = "automatic name";
    FileNameFactor = 10.0f;
    XStart = 12.3;
    YStart = 42.0;
    ProfileNumber = 1;
    BuildImportFileNames(false, 1.0f); // the automatic names take FileNameFactor
    EXPECT_EQ(builtName(), "XP012301");
    EXPECT_EQ(ShotPosition, 42.0f); // start of the direction axis Y

    // Shot data keep their own shot position.
    DataType = 2;
    ShotPosition = 5.0f;
    BuildImportFileNames(false, 1.0f);
    EXPECT_EQ(ShotPosition, 5.0f);
}

TEST_F(ImportNamesTest, LongAutomaticNameHasTwoDecimalsAndAnUnderscore)
{
    FileNameSpecification = "automatic long name";
    ProfileNumber = 4;
    XStart = 1234.5678;
    BuildImportFileNames(false, 1.0f);
    EXPECT_EQ(builtName(), "XP0001234_5704");
    XStart = -123456789.0; // reduced to 1234567.89
    BuildImportFileNames(false, 1.0f);
    EXPECT_EQ(builtName(), "XN1234567_8904");
}

TEST_F(ImportNamesTest, NonFiniteCoordinatesGiveANameAndReturn)
{
    const double inf = std::numeric_limits<double>::infinity();
    ProfileNumber = 1;
    // Coordinates are scaled until they fit, which infinity never does, so these calls also show
    // that the scaling ends.
    for (const char* mode : {"automatic name", "automatic long name", "manual/automatic1"}) {
        FileNameSpecification = mode;
        ImportOutputName = "L";
        XStart = std::numeric_limits<double>::quiet_NaN();
        BuildImportFileNames(false, 1.0f);
        EXPECT_EQ(builtName().find("NAN"), std::string::npos) << mode;
        XStart = -inf;
        BuildImportFileNames(false, 1.0f);
        EXPECT_GE(builtName().size(), 8u) << mode;
    }
    FileNameSpecification = "automatic name";
    XStart = inf;
    BuildImportFileNames(false, 1.0f);
    // Infinity ends at the largest four-digit value and NaN at zero.
    EXPECT_EQ(builtName(), "XP999901");
    XStart = std::numeric_limits<double>::quiet_NaN();
    BuildImportFileNames(false, 1.0f);
    EXPECT_EQ(builtName(), "XP000001");
}

struct ModeCase {
    const char* mode;
    const char* userText;
    const char* inputFile;
    bool withLineNumber;
    double start;
    int line;
    const char* name;
};

TEST_F(ImportNamesTest, NamesOfEveryMode)
{
    const ModeCase cases[] = {
        {"manual input", "ab", "", false, 0, 5, "AB______"},
        {"manual input", "ab", "", true, 0, 5, "AB____05"},
        {"manual input", "line_one", "", true, 0, 123, "LINE_ONE_12"},
        {"manual/automatic1", "ab", "", false, 123.4, 5, "AB000123"},
        {"manual/automatic1", "ab", "", true, -12.0, 5, "AB-0001205"},
        {"manual/automatic1", "a", "", false, 1234567.0, 5, "A_123457"},
        {"manual/automatic2", "ab", "", false, 0.25, 7, "AB00000207"}, // 0.25 -> 2.5 -> 2 (even)
        {"original name", "", "dir/file01.dzt.bak", false, 0, 5, "FILE01__"},
        {"original name", "pre", "x.sgy", true, 0, 5, "preX_____05"},
        {"original name", "Pre_", "/data/run.7.sgy", false, 0, 5, "Pre_RUN_____"},
        {"something else", "", "", false, 3.0, 2, "XP000302"},
    };
    for (const ModeCase& c : cases) {
        FileNameSpecification = c.mode;
        ImportOutputName = c.userText;
        ImportInputFileName = c.inputFile;
        XStart = c.start;
        ProfileNumber = c.line;
        BuildImportFileNames(c.withLineNumber, 1.0f);
        EXPECT_EQ(builtName(), c.name) << c.mode << " " << c.userText;
    }
}

TEST_F(ImportNamesTest, ComposedNamesKeepTheirLengthLimits)
{
    // A 100-character name is cut to 76 characters.
    std::string name(100, 'q');
    ComposeImportName(name, false, false, 1.0f);
    EXPECT_EQ(name, std::string(76, 'Q'));

    // With a line number: 74 characters stay, more are cut to 74; more than two digits of
    // the line number keep the first two.
    ProfileNumber = 987;
    name = std::string(74, 'a');
    ComposeImportName(name, true, false, 1.0f);
    // 74 characters plus two digits again make 76, the limit without a line number.
    EXPECT_EQ(name, std::string(74, 'A') + "98");
    name = std::string(80, 'a');
    ComposeImportName(name, true, false, 1.0f);
    EXPECT_EQ(name, std::string(74, 'A') + "98");

    // With the coordinate: the user text is cut to 70 (68 with the line number) and the
    // coordinate part is remembered.
    ProfileNumber = 3;
    XStart = 5.0;
    name = std::string(90, 'b');
    ComposeImportName(name, false, true, 2.0f);
    // Here the factor passed in counts: 5 * 2 = 10, written as 000010. 70 + 6 is again 76.
    EXPECT_EQ(name, std::string(70, 'B') + "000010");
    EXPECT_EQ(NameCoordinateText, "000010");
    name = std::string(90, 'b');
    ComposeImportName(name, true, true, 2.0f);
    EXPECT_EQ(name, std::string(68, 'B') + "00001003");
    // The remembered text includes the line number when one is appended: 000010 followed by 03.
    EXPECT_EQ(NameCoordinateText, "00001003");
    EXPECT_EQ(name.size(), 76u);
}

TEST_F(ImportNamesTest, HeaderAndDataFileNamesLieInTheRawDataDirectory)
{
    FileNameSpecification = "manual input";
    ImportOutputName = "ab";
    BuildImportFileNames(false, 1.0f);
    EXPECT_EQ(ImportParameterFilePath, "/p/ROHDATA/AB______.PAR");
    EXPECT_EQ(ImportDataFilePath, "/p/ROHDATA/AB______.DAT");
}

} // namespace
