/*
 * Derives short display names and project folders from file paths, keeps a list of recent names
 * with the newest first, and puts the shared analysis values into their start state. The path and
 * list functions work on their arguments alone, while resetAnalysisState writes program-wide
 * variables.
 */
#include "views3d/AnalysisState.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

// Either slash ends the folder part, so "C:\data\line1.dat" becomes "/.../LINE1.DAT".
std::string ShortenedPanelFileName(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "/.../" + name;
}

// Entries 1 to 4 are used. The entries before the name's old place move down one: A, B, C, D with
// C becomes C, A, B, D. A new name drops entry 4.
void UpdateRecentAnalysisList(std::array<std::string, 5>& list, const std::string& name)
{
    if (name == list[1]) return;
    int from = 4;
    if (name == list[2]) from = 2;
    else if (name == list[3]) from = 3;
    for (int i = from; i > 1; --i) list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i - 1)];
    list[1] = name;
}

// Goes up two levels where it can: "/a/b/c.dat" gives "/a", but "/a/c.dat" also gives "/a" because
// the root is not accepted. For "/c.dat" it returns false and leaves directory unchanged.
bool ProjectDirectoryOfRecentFile(const std::string& path, std::string& directory)
{
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.parent_path();
    if (folder.empty() || folder == folder.root_path()) return false;
    const std::filesystem::path above = folder.parent_path();
    directory = (above.empty() || above == above.root_path()) ? folder.string() : above.string();
    return true;
}

void resetAnalysisState()
{
    for (QImage& bitmap : PanelBitmap) bitmap = QImage();
    PanelBitmapResized.fill(false);
    PanelPlotGeometry.fill(PlotViewState{});
    XScrollOffset.fill(0.0);
    XScrollStep.fill(0.0);
    YScrollOffset.fill(0.0);
    YScrollStep.fill(0.0);
    PanelPlotsDone.fill(0);
    for (std::string& name : RecentAnalysisFiles) name.clear();
    SavedPlotScale = SavedWiggleScale = 0.0f;
    SavedPlotMode.clear();
    SavedWiggleFillMode = 0;
    PicksShown = SortKeyAxisShown = GeometryApplied = ScrollHandlerBusy = PlotAfterResize = false;
    // Unlike most values here, the panel count, label height and layer-show velocity do not start
    // at zero.
    PanelCount = 2;
    PlotHeight = PlotWidth = OptionPanelsHeight = 0;
    InfoLabelHeight = 20;
    SavedZoomX = SavedZoomY = 0.0f;
    SavedZoomX0 = SavedZoomY0 = 0.0;
    LayerShowVelocity = 0.1f;
    AnalysisLayerShowFile.clear();
    AnalysisCoreFile.clear();
    AnalysisSecondLayerShowFile.clear();
    AnalysisTraceHeaderAxis = TraceHeaderAxisChoice{};
    SecondaryPicks.Clear();
    CurrentFileName.clear();
    CurrentFileBaseName.clear();
    SecondNameFilter.clear();
    SecondFileKind.clear();
    ImportedDataFilePath.clear();
    SlotTraceIncrement.fill(0.0f);
    SlotTimeIncrement.fill(0.0f);
    ThreeComponentAnalysisWasOn = ThreeComponentPolarisationChecked = false;
}
