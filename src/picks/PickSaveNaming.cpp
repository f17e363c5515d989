/*
 * Builds file names from the data file's name or the name typed in the dialog. Folder and short
 * extension are stripped first, then the output format decides the new folder and extension.
 */
#include "picks/PickSaveNaming.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "picks/AsciiPickExport.h"
#include "picks/PickTextOutput.h"
#include "platform/Paths.h"

namespace {

// The counted length includes the dot: "L1.SGY" loses its extension, while "L1.DATA" and a bare
// final dot stay.
void RemoveShortExtension(std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.size() - dot >= 2 && name.size() - dot <= 4) name.erase(dot);
}

std::string WithoutFolder(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

std::string AutomaticPickFileName(const std::string& dataFile)
{
    std::string name = UpperCaseAscii(WithoutFolder(dataFile));
    RemoveShortExtension(name);
    return name;
}

std::string ObjectNumberOfDataFile(const std::string& dataFile)
{
    // Position size - 11 counted from 1: for NAME.EXT the last eight characters of NAME.
    const std::size_t start = dataFile.size() >= 12 ? dataFile.size() - 12 : 0;
    const std::string piece = dataFile.substr(start, 8);
    // For "12AB_034.DAT" the piece is "12AB_034" and the result "12AB". Without an underscore find
    // gives npos, and substr then takes the whole piece.
    return piece.substr(0, piece.find('_'));
}

std::string PickSaveOutputFile(int format, const std::string& name, const std::string& OutputPath)
{
    // The folder goes first, otherwise a dot in a folder name could be taken for the extension's.
    std::string bare = WithoutFolder(name);
    RemoveShortExtension(bare);
    const std::string ascii = NormalisePath(ProjectDirectory + "/ASCII/" + bare);
    switch (format) {
    case PickSaveQuodaxWin: return NormalisePath(ProjectDirectory + "/LINEDATA/" + bare + ".PCK");
    case PickSaveKml: return ascii + ".KML";
    case PickSaveKs: return ascii + ".KSP";
    case PickSaveKsMigration: return FolderFile(OutputPath, bare + ".KSZ");
    default: return AsciiPickOutputFile(format, bare, OutputPath);
    }
}
