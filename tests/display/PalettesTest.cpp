/*
 * Checks the palette table: the built-in colours, the text file the table is written to and read
 * from, and the choice of palettes when the program starts. The tests share program-wide state, so
 * each one fills the table from the built-ins, from a file or through LoadPaletteTableAtStart
 * before checking it, and resetPaletteState comes between writing and reading back, so that
 * results must come from the file. A start takes the user's palette file, without one the file in
 * ProgramDirectory, and failing both the built-in palettes. The fixture therefore removes the
 * user's file before and after each test.
 */
#include "support/TestPaths.h"
#include "display/Palettes.h"
#include "base/SharedState.h"
#include "platform/ConfigFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The levels are ints because the table can hold values outside 0..255, such as the 1000 of the
// round-trip test.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Lets GoogleTest print a differing colour as numbers; it must stay in the namespace of Rgb to be
// found.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// Places count from 1, colours from 0 to 128.
Rgb colourOf(int place, int colour)
{
    const PaletteRecord& p = PaletteTable[place];
    return {p.red[colour], p.green[colour], p.blue[colour]};
}

std::string readAll(const std::string& path)
{
    // Binary mode keeps the CR LF pairs as they are in the file, which the byte-for-byte
    // comparisons need.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// A palette block as the program writes it, with every colour (c, c, c) offset by `shift`.
std::string paletteBlock(const std::string& name, int number, int shift, int colours = 129)
{
    std::string s = name + "\r\n" + std::to_string(number) + "\r\n";
    char line[32];
    for (int c = 0; c < colours; ++c) {
        // The three channels differ so that exchanged columns would be noticed, and the shift goes
        // into red alone: colour 10 with shift 7 gives 17, 10, 245. Fewer than 129 colours make a
        // palette that is cut short.
        std::snprintf(line, sizeof line, "%4d%4d%4d\r\n", (c + shift) % 256, c, 255 - c);
        s += line;
    }
    return s;
}

class Palettes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing file is no error for remove, so this also works on the first run.
        std::filesystem::remove(PaletteFilePath());
    }
    void TearDown() override
    {
        std::filesystem::remove(PaletteFilePath());
    }
};

} // namespace

TEST_F(Palettes, BuiltInColoursAtTheControlPoints)
{
    DefaultPaletteTable(false);
    struct Case {
        int place;
        int colour;
        Rgb expected;
    };
    // The grey palette 3 rises by 2 a colour, from 0 through 128 at colour 64 to 254 at colour
    // 127; the last colour is 255, since 256 would leave the range of a byte.
    const Case cases[] = {
        {3, 0, {0, 0, 0}},       {3, 64, {128, 128, 128}}, {3, 127, {254, 254, 254}},
        {3, 128, {255, 255, 255}}, {4, 64, {255, 255, 255}}, {4, 128, {0, 0, 0}},
        {5, 64, {0, 0, 0}},      {5, 128, {255, 255, 255}}, {5, 0, {255, 255, 255}},
        {2, 0, {0, 0, 120}},     {1, 0, {40, 40, 168}},   {1, 128, {168, 0, 252}},
        {6, 0, {0, 0, 160}},     {6, 64, {255, 255, 255}}, {6, 128, {120, 0, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourOf(c.place, c.colour), c.expected) << "palette " << c.place << " colour " << c.colour;
    // 112.5 between two controls rounds to the even 112.
    EXPECT_EQ(PaletteTable[2].green[81], 112);
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(PaletteTable[p].name, BuiltInPaletteNames[p - 1]);
        EXPECT_EQ(PaletteTable[p].number, p);
    }
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(ActivePalette, 3);
    // Filling the table also activates palette 3: its middle grey is already in the display
    // colours.
    EXPECT_EQ(DisplayColourTable[ColourRowRed][64], 128);
}

TEST_F(Palettes, ActivePaletteFillsTheColourTableWithEntryZeroCopyingEntryOne)
{
    DefaultPaletteTable(false);
    DisplayColourTable[ColourRowRed][200] = 77; // beyond the data colours: left alone
    SetActivePalette(PaletteTable[1].red, PaletteTable[1].green, PaletteTable[1].blue);
    // Entry 0 shows the palette's colour 1, so the palette's own colour 0 does not reach the
    // display.
    for (const auto& row : DisplayColourTable) EXPECT_EQ(row[0], row[1]);
    EXPECT_EQ(DisplayColourTable[ColourRowBlue][128], 252);
    EXPECT_EQ(DisplayColourTable[ColourRowRed][128], 168);
    EXPECT_EQ(DisplayColourTable[ColourRowRed][200], 77);

    // Low bytes of levels outside 0..255.
    PaletteLevels red{}, green{}, blue{};
    // 300 - 256 = 44 and -1 + 256 = 255 are what the display table must hold.
    red[5] = 300;
    blue[5] = -1;
    SetActivePalette(red, green, blue);
    EXPECT_EQ(DisplayColourTable[ColourRowRed][5], 44);
    EXPECT_EQ(DisplayColourTable[ColourRowBlue][5], 255);
}

TEST_F(Palettes, OnePaletteFileHasItsLineLayoutAndRoundTripsByteForByte)
{
    TempDir dir;
    DefaultPaletteTable(false);
    PaletteTable[1].name = "abc";
    PaletteTable[1].red[0] = 0;
    PaletteTable[1].green[0] = 128;
    PaletteTable[1].blue[0] = 255;
    PaletteTable[1].red[1] = 1000; // four characters touch the neighbour
    // The count decides what is written: the other built-in palettes stay in the table but do not
    // go into the file.
    PaletteCount = 1;
    const std::string path = dir.file("one.fil");
    ASSERT_TRUE(WritePaletteTable(path));

    const std::string text = readAll(path);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // ASSERT is needed here: with npos as the end, the position would wrap round and the loop
        // could run on.
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    // One line for the name, one for the number and 129 for the colours.
    ASSERT_EQ(lines.size(), 131u);
    EXPECT_EQ(lines[0], "abc");
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "   0 128 255");
    EXPECT_EQ(lines[3].substr(0, 4), "1000");
    // Three fields of four characters each; 1000 fills its field completely, so the line does not
    // grow.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 12u);

    resetPaletteState();
    // Starts as true, so that the read itself has to report success.
    bool failed = true;
    ReadPaletteTable(failed, path);
    ASSERT_FALSE(failed);
    EXPECT_EQ(PaletteCount, 1);
    EXPECT_EQ(PaletteTable[1].name, "abc");
    // The level is kept as written; cutting it to a byte is left to SetActivePalette.
    EXPECT_EQ(PaletteTable[1].red[1], 1000);
    const std::string again = dir.file("again.fil");
    ASSERT_TRUE(WritePaletteTable(again));
    EXPECT_EQ(readAll(again), text);
}

TEST_F(Palettes, PalettesOfAFileOverwriteTheBuiltInOnesPlaceByPlace)
{
    TempDir dir;
    const std::string path = dir.file("two.fil");
    writeAll(path, paletteBlock("first name that is far too long", 11, 3) + paletteBlock("second", 12, 7) +
                       "\r\n"); // a trailing empty line is no palette
    bool failed = true;
    ReadPaletteTable(failed, path);
    ASSERT_FALSE(failed);
    EXPECT_EQ(PaletteCount, 2);
    EXPECT_EQ(PaletteTable[1].name, "first name that is f"); // 20 characters
    // The number is just data of the palette: its place comes from the order in the file, so
    // number 11 stands at place 1.
    EXPECT_EQ(PaletteTable[1].number, 11);
    EXPECT_EQ(colourOf(2, 10), (Rgb{17, 10, 245}));
    EXPECT_EQ(PaletteTable[3].name, "Gray1"); // beyond the count, still defined
    EXPECT_EQ(PaletteTable[6].name, "BlueGrayRed");
}

// A palette enters the table and the count once its last colour has been read, so a half-read one
// cannot mix with the palette already at that place.
TEST_F(Palettes, APaletteCutShortIsDroppedAndLeavesItsPlaceAsItWas)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string tail;
    };
    const Case cases[] = {
        {"ends after the name", "cut\r\n"},
        {"ends inside the colours", paletteBlock("cut", 3, 0, 60)},
        {"ends inside a colour line", paletteBlock("cut", 3, 0, 60) + "  12  13"},
        {"a value is no integer", paletteBlock("cut", 3, 0, 60) + "  12  xx  13\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("cut.fil");
        writeAll(path, paletteBlock("good", 1, 0) + c.tail);
        bool failed = true;
        ReadPaletteTable(failed, path);
        // One complete palette is enough for success. Damage in the first palette is a failure
        // instead, as the test of damaged files at start shows.
        EXPECT_FALSE(failed) << c.what;
        EXPECT_EQ(PaletteCount, 1) << c.what;
        EXPECT_EQ(PaletteTable[1].name, "good") << c.what;
        EXPECT_EQ(PaletteTable[2].name, "Rainbow2") << c.what;
        EXPECT_EQ(colourOf(2, 0), (Rgb{0, 0, 120})) << c.what;
    }
}

TEST_F(Palettes, AtMostFiftyPalettesAreKept)
{
    TempDir dir;
    std::string text;
    // One palette more than the table takes; the surplus one is dropped without an error.
    for (int i = 1; i <= 51; ++i) text += paletteBlock(std::string(1, 'p').append(std::to_string(i)), i, i);
    const std::string path = dir.file("many.fil");
    writeAll(path, text);
    bool failed = true;
    ReadPaletteTable(failed, path);
    EXPECT_FALSE(failed);
    EXPECT_EQ(PaletteCount, 50);
    EXPECT_EQ(PaletteTable[50].name, "p50");

    // Writing never goes beyond place 50 either.
    PaletteCount = 60;
    ASSERT_TRUE(WritePaletteTable(dir.file("out.fil")));
    resetPaletteState();
    ReadPaletteTable(failed, dir.file("out.fil"));
    EXPECT_EQ(PaletteCount, 50);
}

TEST_F(Palettes, AFileThatCannotBeOpenedLeavesTheTableAlone)
{
    DefaultPaletteTable(false);
    // Place 7 is the first one behind the built-in palettes, so a refill with them alone would
    // leave the name; the count of 7 would show it.
    PaletteTable[7].name = "mine";
    PaletteCount = 7;
    bool failed = false;
    ReadPaletteTable(failed, "/nonexistent/folder/PALETTE.FIL");
    EXPECT_TRUE(failed);
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(PaletteTable[7].name, "mine");
    // Reading does not create the user's file; that is done by the start.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PaletteFilePath())));
}

TEST_F(Palettes, StartWithoutPaletteFileUsesBuiltInsWritesThemAndTellsOnce)
{
    LoadPaletteTableAtStart();
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"error during reading color palette file - default values are assumed"});
    EXPECT_EQ(PaletteCount, 6);
    // A start shows palette 6, whereas DefaultPaletteTable(false) on its own activates palette 3.
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_EQ(DisplayColourTable[ColourRowBlue][8], 200); // BlueGrayRed
    ASSERT_TRUE(QFile::exists(QString::fromStdString(PaletteFilePath())));
    EXPECT_EQ(PaletteFilePath(), UserConfigFolder() + "/PALETTE.FIL");

    // The next start reads what was written, silently.
    Dialogs().reset();
    // Clearing the dialogs and the palette state imitates a new program run, with the file just
    // written as the one thing carried over.
    resetPaletteState();
    LoadPaletteTableAtStart();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(PaletteTable[6].name, "BlueGrayRed");
}

TEST_F(Palettes, StartReadsTheUsersPaletteFile)
{
    writeAll(PaletteFilePath(), paletteBlock("u1", 1, 0) + paletteBlock("u2", 2, 0) + paletteBlock("u3", 3, 0) +
                                    paletteBlock("u4", 4, 0) + paletteBlock("u5", 5, 0) +
                                    paletteBlock("u6", 6, 40) + paletteBlock("u7", 7, 0));
    LoadPaletteTableAtStart();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(PaletteCount, 7);
    EXPECT_EQ(ActivePalette, 6);
    // Among the seven palettes u6 alone is shifted, by 40, so red 2 + 40 = 42 proves that the
    // sixth was put on display and not the first or the last.
    EXPECT_EQ(DisplayColourTable[ColourRowRed][2], 42);
}

TEST_F(Palettes, WithoutAUserFileTheShippedPaletteFileIsRead)
{
    TempDir program;
    writeAll(program.file("PALETTE.FIL"), paletteBlock("s1", 1, 0) + paletteBlock("s2", 2, 0) +
                                               paletteBlock("s3", 3, 0) + paletteBlock("s4", 4, 0) +
                                               paletteBlock("s5", 5, 0) + paletteBlock("s6", 6, 9));
    ProgramDirectory = program.path().string();
    LoadPaletteTableAtStart();
    // Cleared straight after the call and before the checks, so that later tests do not find this
    // folder, which goes away with the TempDir.
    ProgramDirectory.clear();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(PaletteTable[6].name, "s6");
    // The shift of 9 marks s6: 2 + 9 = 11.
    EXPECT_EQ(DisplayColourTable[ColourRowRed][2], 11);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PaletteFilePath()))); // the user's file is not made
}

TEST_F(Palettes, TheShippedPaletteFileHoldsTheBuiltInPalettes)
{
    const std::string shipped = std::string(QUODAX_FIXTURES_DIR) + "/../../share/PALETTE.FIL";
    TempDir dir;
    DefaultPaletteTable(false);
    ASSERT_TRUE(WritePaletteTable(dir.file("built-in.fil")));
    // The shipped file must match the written built-ins byte for byte, so a change to a built-in
    // colour, a name or the line layout needs a new shipped file as well.
    EXPECT_EQ(readAll(shipped), readAll(dir.file("built-in.fil")));

    // Read as a start reads it beside the program: the six palettes, no word.
    resetPaletteState();
    ProgramDirectory = std::filesystem::path(shipped).parent_path().string();
    LoadPaletteTableAtStart();
    ProgramDirectory.clear();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_EQ(PaletteCount, 6);
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_EQ(PaletteTable[3].name, "Gray1");
    EXPECT_EQ(colourOf(3, 64), (Rgb{128, 128, 128}));
    EXPECT_EQ(colourOf(2, 0), (Rgb{0, 0, 120}));
    EXPECT_EQ(colourOf(6, 0), (Rgb{0, 0, 160}));
    EXPECT_EQ(colourOf(6, 128), (Rgb{120, 0, 120}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(PaletteFilePath()))); // nothing written
}

// A missing user file is replaced by the built-in palettes on disk, but one that exists and cannot
// be read stays as it is, since it may hold palettes the user can still repair.
TEST_F(Palettes, ADamagedPaletteFileIsToldAboutAndKept)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no number after the name", "Rainbow1\r\nred\r\n"},
        {"cut short in its first palette", paletteBlock("u1", 1, 0, 40)},
    };
    for (const Case& c : cases) {
        // Both resets belong inside the loop: each case must produce its own single message and
        // load its own palettes, not pass on those of the case before.
        Dialogs().reset();
        resetPaletteState();
        writeAll(PaletteFilePath(), c.text);
        LoadPaletteTableAtStart();
        EXPECT_EQ(Dialogs().texts(),
                  std::vector<std::string>{"error during reading color palette file - default values are assumed"})
            << c.what;
        EXPECT_EQ(readAll(PaletteFilePath()), c.text) << c.what << ": the user's file is not overwritten";
        EXPECT_EQ(ActivePalette, 6) << c.what;
        EXPECT_EQ(PaletteTable[6].name, "BlueGrayRed") << c.what;
        EXPECT_EQ(colourOf(6, 64), (Rgb{255, 255, 255})) << c.what;
    }
}
