/*
 * Fills the palette table and passes one palette's colours on to the drawing code. At the start
 * the table comes from the user's file, else from the shipped file, else from the built-in
 * palettes, which are interpolated from 17 control colours each. SetActivePalette then copies the
 * chosen levels into DisplayColourTable, and ApplicationLogPalette builds the 256-entry palette
 * from there, so it has to be called again after the colours change. Reading and writing share one
 * text layout, and a change to one needs the same change in the other.
 */
#include "display/Palettes.h"

#include "base/SharedState.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/ConfigFolder.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using Control = std::array<int, 3>; // red, green, blue in levels 0..64
using Controls = std::array<Control, 17>;

// Levels are multiplied by 4 in builtInLevels, so 63 becomes 252, and 64 becomes 256 and is
// limited to 255.
constexpr Controls Rainbow1Controls = {{{10, 10, 42}, {10, 10, 42}, {10, 10, 63}, {0, 42, 63},
                                        {0, 42, 21},  {0, 63, 21},  {42, 63, 21}, {63, 63, 0},
                                        {63, 42, 0},  {63, 42, 42}, {63, 21, 21}, {63, 0, 0},
                                        {63, 21, 63}, {63, 0, 42},  {42, 0, 42},  {42, 0, 63},
                                        {42, 0, 63}}};
constexpr Controls Rainbow2Controls = {{{0, 0, 30},   {0, 0, 40},   {0, 0, 55},   {10, 20, 60},
                                        {0, 30, 0},   {0, 40, 0},   {20, 50, 0},  {40, 50, 5},
                                        {60, 60, 10}, {60, 50, 10}, {60, 30, 20}, {60, 15, 0},
                                        {60, 0, 10},  {60, 0, 40},  {60, 0, 60},  {50, 0, 50},
                                        {40, 0, 40}}};
constexpr Controls BlueGrayRedControls = {{{0, 0, 40},   {0, 0, 50},   {5, 10, 55},  {10, 20, 60},
                                           {32, 32, 32}, {40, 40, 40}, {48, 48, 48}, {56, 56, 56},
                                           {64, 64, 64}, {56, 56, 56}, {48, 48, 48}, {40, 40, 40},
                                           {32, 32, 32}, {60, 0, 60},  {50, 0, 50},  {40, 0, 40},
                                           {30, 0, 30}}};

Controls grayControls(int (*level)(int j))
{
    Controls c{};
    for (int j = 0; j < 17; ++j) c[j] = {level(j), level(j), level(j)};
    return c;
}

Controls builtInControls(int place)
{
    switch (place) {
    case 1: return Rainbow1Controls;
    case 2: return Rainbow2Controls;
    case 3: return grayControls([](int j) { return 4 * j; });
    // Rises from black to white at control 8 and falls back to black: j = 12 gives 128 - 96 = 32.
    // Place 5 is the reverse.
    case 4: return grayControls([](int j) { return j <= 8 ? 8 * j : 128 - 8 * j; });
    case 5: return grayControls([](int j) { return j <= 8 ? 64 - 8 * j : 8 * j - 64; });
    default: return BlueGrayRedControls;
    }
}

// The 129 levels of one colour component: control values times 4 at colours 8j, the seven
// colours between two controls interpolated and rounded (halves to even), all within 0..255.
std::array<int, PaletteColourCount> builtInLevels(const Controls& controls, int component)
{
    std::array<int, PaletteColourCount> v;
    v.fill(255);
    for (int j = 0; j < 17; ++j) v[8 * j] = controls[j][component];
    // Each step scales its own control first and relies on the one before being scaled already, so
    // the order must stay upwards. Controls 42 and 63 become 168 and 252; k = 1 gives 178.5,
    // rounded to 178, and k = 3 gives 199.5, rounded to 200.
    for (int j = 0; j < 17; ++j) {
        v[8 * j] *= 4;
        if (j == 0) continue;
        const int from = v[8 * (j - 1)], to = v[8 * j];
        for (int k = 1; k <= 7; ++k) {
            const float level = float(from) + float((to - from) * k) / 8.0f;
            v[8 * (j - 1) + k] = int(std::nearbyint(std::clamp(level, 0.0f, 255.0f)));
        }
    }
    // Controls are limited only now, so that a 256 still served as an exact end point for the
    // interpolation.
    for (int& x : v) x = std::clamp(x, 0, 255);
    return v;
}

void buildInPalette(int place)
{
    PaletteRecord& r = PaletteTable[place];
    r.name = BuiltInPaletteNames[place - 1];
    r.number = place;
    const Controls controls = builtInControls(place);
    // The order must match the red, green, blue order inside Control, as component indexes both.
    PaletteLevels* rows[3] = {&r.red, &r.green, &r.blue};
    for (int component = 0; component < 3; ++component) {
        const auto levels = builtInLevels(controls, component);
        std::copy(levels.begin(), levels.end(), rows[component]->begin());
    }
}

// Reads a palette file the way the program's text files are read: a line at a time, or
// integers separated by white space (line ends included).
class PaletteText {
public:
    explicit PaletteText(QByteArray bytes) : text_(std::move(bytes)) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    std::string ReadLine()
    {
        qsizetype end = text_.indexOf('\n', pos_);
        if (end < 0) end = text_.size();
        qsizetype stop = end;
        if (stop > pos_ && text_[stop - 1] == '\r') --stop;
        std::string line(text_.constData() + pos_, std::size_t(stop - pos_));
        // When the last line has no line feed, this puts pos_ one past the end, which is why AtEnd
        // compares with >=. ReadLine must not be called again once AtEnd is true.
        pos_ = end + 1;
        return line;
    }

    void SkipLine()
    {
        const qsizetype end = text_.indexOf('\n', pos_);
        pos_ = end < 0 ? text_.size() : end + 1;
    }

    // False at the end of the text or when the next word is not a 32-bit integer.
    bool ReadInteger(std::int64_t& value)
    {
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
        qsizetype end = pos_;
        while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ') ++end;
        if (end == pos_) return false;
        bool ok = false;
        // The whole word has to be a number, so "12a" fails; pos_ moves past the word either way.
        value = text_.mid(pos_, end - pos_).toLongLong(&ok);
        pos_ = end;
        return ok && value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    }

private:
    QByteArray text_;
    qsizetype pos_ = 0;
};

// One palette block; false when the text ends (or holds no integer) before it is complete.
bool readPalette(PaletteText& text, PaletteRecord& r)
{
    r.name = text.ReadLine().substr(0, 20);
    std::int64_t value = 0;
    if (text.AtEnd() || !text.ReadInteger(value)) return false;
    r.number = std::int32_t(value);
    text.SkipLine();
    for (int c = 0; c < PaletteColourCount; ++c) {
        for (PaletteLevels* row : {&r.red, &r.green, &r.blue}) {
            if (!text.ReadInteger(value)) return false;
            (*row)[c] = std::int16_t(value);
        }
        // Drops whatever follows the third level on the line, so trailing text does not disturb
        // the next colour.
        text.SkipLine();
    }
    return true;
}

std::string programFolder()
{
    return ProgramDirectory.empty() ? QStringToAnsi(QCoreApplication::applicationDirPath()) : ProgramDirectory;
}

} // namespace

void ReadPaletteTable(bool& failed, const std::string& fileName)
{
    QFile file(AnsiToQString(ResolveExistingPath(fileName)));
    failed = !file.open(QIODevice::ReadOnly);
    if (failed) return;
    PaletteText text(file.readAll());
    file.close();

    // Gives places 1 to 6 valid colours before the file overwrites them from place 1. A file with
    // two palettes therefore leaves the built-in ones in places 3 to 6, although PaletteCount
    // becomes 2.
    DefaultPaletteTable(false);
    PaletteCount = 0;
    while (!text.AtEnd() && PaletteCount < MaxPalettes) {
        // Read into a separate record, so that a block cut short never reaches the table.
        PaletteRecord record;
        if (!readPalette(text, record)) break;
        PaletteTable[++PaletteCount] = std::move(record);
    }
}

bool WritePaletteTable(const std::string& fileName)
{
    std::string out;
    char line[64];
    for (int p = 1; p <= std::min(PaletteCount, MaxPalettes); ++p) {
        const PaletteRecord& r = PaletteTable[p];
        out += r.name + "\r\n" + std::to_string(r.number) + "\r\n";
        for (int c = 0; c < PaletteColourCount; ++c) {
            // Levels 0, 42 and 255 give "   0  42 255". The width of 4 leaves a blank before
            // numbers of up to three digits, and ReadInteger needs that blank to tell them apart.
            std::snprintf(line, sizeof line, "%4d%4d%4d\r\n", r.red[c], r.green[c], r.blue[c]);
            out += line;
        }
    }
    return WriteFileAtomically(NormalisePath(fileName), out);
}

void DefaultPaletteTable(bool write)
{
    for (int place = 1; place <= BuiltInPaletteCount; ++place) buildInPalette(place);
    PaletteCount = BuiltInPaletteCount;
    ActivePalette = 3;
    SetActivePalette(PaletteTable[3].red, PaletteTable[3].green, PaletteTable[3].blue);
    if (write) WritePaletteTable(PaletteFilePath());
}

void SetActivePalette(const PaletteLevels& red, const PaletteLevels& green, const PaletteLevels& blue)
{
    for (int j = 0; j < PaletteColourCount; ++j) {
        // The cast keeps the low byte, so 256 would turn into 0; levels have to be within 0..255
        // to show as stored. Entries 129 to 256 are not touched.
        DisplayColourTable[ColourRowBlue][j] = std::uint8_t(blue[j]);
        DisplayColourTable[ColourRowGreen][j] = std::uint8_t(green[j]);
        DisplayColourTable[ColourRowRed][j] = std::uint8_t(red[j]);
    }
    for (auto& row : DisplayColourTable) row[0] = row[1];
}

std::string PaletteFilePath() { return UserConfigFile("PALETTE.FIL"); }

void LoadPaletteTableAtStart()
{
    // Starts as true so that a missing user file leads on to the shipped one, just as an
    // unreadable one does.
    bool failed = true;
    const std::string user = PaletteFilePath();
    if (PathExists(ResolveExistingPath(user))) ReadPaletteTable(failed, user);
    if (failed) {
        const std::string shipped = programFolder() + "/PALETTE.FIL";
        if (PathExists(ResolveExistingPath(shipped))) ReadPaletteTable(failed, shipped);
    }
    if (failed) {
        DefaultPaletteTable(true);
        ShowNotice("error during reading color palette file - default values are assumed");
    }
    // Place 6 is filled on each path here, since ReadPaletteTable puts the built-in palettes in
    // before the file's own.
    ActivePalette = 6;
    SetActivePalette(PaletteTable[6].red, PaletteTable[6].green, PaletteTable[6].blue);
}

void resetPaletteState()
{
    PaletteTable = {};
    PaletteCount = 0;
    ActivePalette = 0;
    DisplayColourTable = {};
}

TLogPalette256 ApplicationLogPalette()
{
    TLogPalette256 pal;
    pal.palVersion = LogPaletteVersion;
    pal.palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        // Entry 10 shows table index 1 and entry 137 index 128, the last palette colour. Entries
        // 138 to 245 show indices 129 to 236, which SetActivePalette leaves alone.
        TPaletteEntry& e = pal.palEntry[static_cast<std::size_t>(i)];
        if (i < 10 || i > 245) {
            e.peRed = e.peGreen = e.peBlue = 255;
        } else {
            // Colour index c is drawn as entry c + 10 and has the colour of table index c + 1,
            // as in a disk bitmap's palette and the colour bar (table entry 0 is a copy of 1).
            const auto k = static_cast<std::size_t>(i - 9);
            e.peRed = DisplayColourTable[ColourRowRed][k];
            e.peGreen = DisplayColourTable[ColourRowGreen][k];
            e.peBlue = DisplayColourTable[ColourRowBlue][k];
        }
        e.peFlags = PaletteEntryReserved;
    }
    return pal;
}
