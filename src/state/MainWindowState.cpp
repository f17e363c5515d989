/*
 * Converts plot fonts to Qt fonts and puts the main window's shared state back to its start
 * values.
 */
#include "state/MainWindowState.h"

#include "platform/AnsiText.h"

QFont PlotFont::ToQFont() const
{
    QFont font(AnsiToQString(Name));
    // Qt accepts only point sizes above 0; otherwise the default size stays.
    if (Size > 0) font.setPointSize(Size);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    return font;
}

void resetMainWindowState()
{
    for (std::string& f : RecentFiles) f.clear();
    MainWindowWidth = MainWindowDesignWidth;
    MainWindowHeight = MainWindowDesignHeight;
    EnglishAxisTitles = true;
    TextFont = {"Arial", 7};
    NumberFont = {"Small", 8};
    SymbolFont = {"Arial", 7};
}
