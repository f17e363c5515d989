#include "display/SettingsFile.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "state/MainWindowState.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "state/HeaderTitles.h"
#include "platform/ConfigFolder.h"
#include "platform/IniFile.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* OldFiles = "old files";
constexpr const char* MainWindow = "main window";
constexpr const char* Fonts = "fonts";
constexpr const char* Language = "language";
constexpr const char* AxisLabelling = "axis labelling";
constexpr const char* Import = "import";
constexpr const char* PlotOptions = "plot options";

struct FontKeys {
    PlotFont* font;
    const char* nameKey;
    const char* sizeKey; // as written; reading ignores the case
};
const FontKeys fontKeys[] = {{&TextFont, "textfont name", "textfont Size"},
                             {&NumberFont, "numberfont name", "numberfont Size"},
                             {&SymbolFont, "symbolfont name", "symbolfont Size"}};

struct FlagKey {
    bool* flag;
    const char* key;
};
const FlagKey flagKeys[] = {{&ShowHeaderMarkers, "show marker"},
                            {&ShowDepthAxis, "depth axis"},
                            {&PixelPlotMode, "pixels per trace"},
                            {&PixelsPerTraceMode, "pixels per sample"}};

// The key's value when present and not empty.
bool readText(const IniFile& ini, const char* section, const std::string& key, std::string& text)
{
    text = ini.ReadString(section, key, "");
    return !text.empty();
}

// The key's integer when present and convertible.
bool readInteger(const IniFile& ini, const char* section, const std::string& key, std::int32_t& value)
{
    std::string text;
    return readText(ini, section, key, text) && TryTextToInt(text, value);
}

// Sizes and lengths: a value that is not a positive integer is no size.
void readPositive(const IniFile& ini, const char* section, const std::string& key, int& target)
{
    std::int32_t value = 0;
    if (readInteger(ini, section, key, value) && value > 0) target = value;
}

void readPalette(const IniFile& ini)
{
    std::int32_t n = 0;
    if (!readInteger(ini, PlotOptions, "color palette", n)) return; // palette of the start stays
    if (n < 1 || n > MaxPalettes || PaletteTable[n].name.empty()) n = 3;
    ActivePalette = n;
    SetActivePalette(PaletteTable[n].red, PaletteTable[n].green, PaletteTable[n].blue);
}

// Real numbers are kept with a decimal point whatever separator the user chose, so that a
// change of the separator never makes the file unreadable; older files may hold a comma.
std::string realText(float v) { return GeneralNumberText(v); }

bool readReal(const IniFile& ini, const char* section, const std::string& key, double& value)
{
    std::string text;
    if (!readText(ini, section, key, text)) return false;
    std::replace(text.begin(), text.end(), ',', '.');
    return TryTextToFloat(text, '.', value);
}

} // namespace

std::string SettingsFilePath() { return UserConfigFile(SettingsFileName); }

void ReadSettingsFile()
{
    const IniFile ini(SettingsFilePath());

    for (int i = 1; i <= 4; ++i) RecentFiles[i] = ini.ReadString(OldFiles, "file " + std::to_string(i), "");

    readPositive(ini, MainWindow, "width", MainWindowWidth);
    readPositive(ini, MainWindow, "height", MainWindowHeight);
    if (ScreenWidth > 0) MainWindowWidth = std::min(MainWindowWidth, ScreenWidth);
    if (ScreenHeight > 0) MainWindowHeight = std::min(MainWindowHeight, ScreenHeight);

    for (const FontKeys& f : fontKeys) {
        std::string name;
        if (readText(ini, Fonts, f.nameKey, name)) f.font->Name = name;
        readPositive(ini, Fonts, f.sizeKey, f.font->Size);
    }

    std::int32_t language = 0;
    if (readInteger(ini, Language, "axis", language)) AxisLanguage = language;
    EnglishAxisTitles = AxisLanguage == 0;

    // The titles start empty; the plot options' title edits show what was read.
    UserAxisText1 = ini.ReadString(AxisLabelling, "x-axis", "");
    UserAxisText2 = ini.ReadString(AxisLabelling, "y-axis", "");
    XAxisEditText = UserAxisText1;
    YAxisEditText = UserAxisText2;

    ImportInputFormat = ini.ReadString(Import, "inputformat", "").substr(0, Str20Length);

    readPalette(ini);
    for (ColorValue* colour : {&WiggleColor, &WiggleFillColor}) *colour = 0;
    std::int32_t colour = 0;
    if (readInteger(ini, PlotOptions, "wiggle color", colour)) WiggleColor = ColorValue(colour);
    if (readInteger(ini, PlotOptions, "wiggle fillcolor", colour)) WiggleFillColor = ColorValue(colour);

    for (const FlagKey& f : flagKeys) {
        std::int32_t value = 0;
        if (readInteger(ini, PlotOptions, f.key, value) && (value == 0 || value == 1)) *f.flag = value == 1;
    }

    double velocity = 0;
    if (readReal(ini, PlotOptions, "velocity", velocity)) {
        // Its unit is not stored: the first profile shown takes the number in its own unit.
        PlotVelocity = float(velocity);
        PlotVelocityUnit.clear();
    }
}

bool WriteSettingsFile()
{
    IniFile ini(SettingsFilePath());

    for (int i = 1; i <= 4; ++i) ini.WriteString(OldFiles, "file " + std::to_string(i), RecentFiles[i]);

    ini.WriteString(MainWindow, "width", std::to_string(MainWindowWidth));
    ini.WriteString(MainWindow, "height", std::to_string(MainWindowHeight));

    for (const FontKeys& f : fontKeys) {
        ini.WriteString(Fonts, f.nameKey, f.font->Name);
        ini.WriteString(Fonts, f.sizeKey, std::to_string(f.font->Size));
    }

    ini.WriteString(Language, "axis", std::to_string(AxisLanguage));
    ini.WriteString(AxisLabelling, "x-axis", XAxisEditText);
    ini.WriteString(AxisLabelling, "y-axis", YAxisEditText);
    ini.WriteString(Import, "inputformat", ImportInputFormat);

    ini.WriteString(PlotOptions, "color palette", std::to_string(ActivePalette));
    ini.WriteString(PlotOptions, "wiggle color", std::to_string(std::int32_t(WiggleColor)));
    ini.WriteString(PlotOptions, "wiggle fillcolor", std::to_string(std::int32_t(WiggleFillColor)));
    for (const FlagKey& f : flagKeys) ini.WriteString(PlotOptions, f.key, *f.flag ? "1" : "0");
    ini.WriteString(PlotOptions, "velocity", realText(PlotVelocity));

    std::string failure;
    if (ini.UpdateFile(&failure)) return true;
    ShowErrorOK("Unable to write to " + ini.FileName() + (failure.empty() ? "" : " - " + failure));
    return false;
}
