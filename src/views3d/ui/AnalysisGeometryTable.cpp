// The tables of the analysis window's grid: the geometry table (one row per shot with its
// first and last trace and coordinates, or one row per trace of the CMP index with its four
// numbers), the trace-edit table of the selected traces and the hyperbola list of the
// velocity adaptation.

#include "views3d/ui/DataAnalysis.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/Hyperbolas.h"
#include "state/HeaderTitles.h"
#include "headers/CmpSorting.h"
#include "platform/AnsiText.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int ProgressAbove = 500;

int At(const std::vector<int>& a, int i) { return i >= 0 && i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : 0; }

// The coordinate of a trace, "0" for a trace number below 1.
std::string Coordinate(const std::vector<double>& values, int trace)
{
    if (trace < 1 || trace >= static_cast<int>(values.size())) return "0";
    return GeneralNumberText(values[static_cast<std::size_t>(trace)]);
}

void SetCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    while (row >= grid->rowCount()) grid->setRowCount(grid->rowCount() + 1);
    grid->setItem(row, column, new QTableWidgetItem(AnsiToQString(text)));
}

// The grid emptied for a table of the given headings (row 0) and rows 1..rows, read-only.
void StartTable(QTableWidget* grid, const std::vector<std::string>& headings, int rows)
{
    grid->clear();
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultSectionSize(48);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setRowCount(rows + 1);
    grid->setColumnCount(static_cast<int>(headings.size()));
    for (std::size_t c = 0; c < headings.size(); ++c) SetCell(grid, 0, static_cast<int>(c), headings[c]);
}

} // namespace

void FillGeometryTable(TDataAnalysis& w, QObject*)
{
    const int mode = w.ShowCMPGeometry->ItemIndex(); // 0 "geometry", 1 "index file", 2 "no"
    const SortNumberTableType& table = SortNumberTable;
    const int indexCount = std::max(0, static_cast<int>(table.Shot.size()) - 1);
    const int maximum = mode == 0 ? table.ShotCount : indexCount;
    const bool progress = maximum > ProgressAbove;
    if (progress) {
        ProgressBegin(maximum, 100);
        ProgressClearLines();
        for (const char* line : {"creating table", "please wait", "", ""}) ProgressAddLine(line);
        StatusLineIndex = 4;
        CancelRequested = false;
    }
    QTableWidget* grid = w.EditStringGrid1;
    grid->clear();
    // Over the panel area, under the tool bar and the option panels.
    w.EditGridShows = TDataAnalysis::EditGridContent::Geometry;
    grid->setGeometry(AnalysisPanelArea(w));
    grid->setVisible(true);
    grid->raise();
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultSectionSize(48);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setRowCount(2);
    const std::vector<std::string> headings =
        mode == 0 ? std::vector<std::string>{"shot no", "1.trace", "last trace", "shot x", "shot y", "recx start",
                                             "recx end", "recy start", "recy end"}
                  : std::vector<std::string>{"trace", "shot", "receiver", "CMP", "offset"};
    grid->setColumnCount(mode == 2 ? 0 : static_cast<int>(headings.size()));
    // Row i after it is written; false when Cancel was pressed.
    auto rowDone = [&](int i) {
        if (!progress || i % 100 != 0) return true;
        ProgressReplaceLine(StatusLineIndex, "loading cell no: " + std::to_string(i) + " of " +
                                                 std::to_string(indexCount) + " ensembles");
        ProgressStepIt();
        PumpEvents();
        return !CancelRequested;
    };
    if (mode == 0) {
        for (int c = 0; c < 9; ++c) SetCell(grid, 0, c, headings[static_cast<std::size_t>(c)]);
        const TraceGeometryArraysType& g = TraceGeometryArrays;
        GatherTableType gather;
        for (int i = 1; i <= table.ShotCount; ++i) {
            int wanted = i, rows = 0;
            SelectTracesByKeyNumber(wanted, rows, indexCount, table.Shot, table.Receiver, table.Cmp, table.Offset,
                                    false, false, true, false, gather);
            SortTracesByKey(rows, false, false, true, false, gather);
            const int first = At(gather.Trace, 1);
            const int last = rows > 0 ? At(gather.Trace, rows) : first;
            const std::string cells[9] = {GeneralNumberText(At(gather.Shot, 1)), GeneralNumberText(first),
                                          GeneralNumberText(last),               Coordinate(g.ShotX, first),
                                          Coordinate(g.ShotY, first),            Coordinate(g.ReceiverX, first),
                                          Coordinate(g.ReceiverX, last),         Coordinate(g.ReceiverY, first),
                                          Coordinate(g.ReceiverY, last)};
            for (int c = 0; c < 9; ++c) SetCell(grid, i, c, cells[c]);
            if (!rowDone(i)) break;
        }
    } else if (mode == 1) {
        for (int c = 0; c < 5; ++c) SetCell(grid, 0, c, headings[static_cast<std::size_t>(c)]);
        for (int i = 1; i <= indexCount; ++i) {
            const int values[5] = {i, At(table.Shot, i), At(table.Receiver, i), At(table.Cmp, i), At(table.Offset, i)};
            for (int c = 0; c < 5; ++c) SetCell(grid, i, c, GeneralNumberText(values[c]));
            if (!rowDone(i)) break;
        }
    }
    if (progress) ProgressEnd();
    CancelRequested = false;
}

void ShowTraceEditGrid(TDataAnalysis& w)
{
    QTableWidget* grid = w.EditStringGrid1;
    const int n = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    StartTable(grid, {"trace", "value"}, n);
    for (int i = 1; i <= n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        SetCell(grid, i, 0, GeneralNumberText(SelectedTraces[s]));
        SetCell(grid, i, 1, GeneralNumberText(SelectedValues[s]));
    }
    w.EditGridShows = TDataAnalysis::EditGridContent::TraceEdit;
    PlaceTraceEditGrid(w);
    grid->setVisible(true);
    grid->raise();
}

void ShowHyperbolaGrid(TDataAnalysis& w)
{
    QTableWidget* grid = w.EditStringGrid1;
    const int n = HyperbolaList.Count;
    StartTable(grid, {"no", "kind", "slot", "x", "t", "velocity", "radius", "angle", "points"}, n);
    for (int i = 1; i <= n; ++i) {
        const HyperbolaEntry& e = HyperbolaList.Entries[static_cast<std::size_t>(i - 1)];
        const std::string cells[9] = {GeneralNumberText(i),          GeneralNumberText(e.Kind),
                                      GeneralNumberText(e.Slot),     GeneralNumberText(e.X),
                                      GeneralNumberText(e.T),        GeneralNumberText(e.Velocity),
                                      GeneralNumberText(e.Radius),   GeneralNumberText(e.Angle),
                                      GeneralNumberText(e.HalfPoints)};
        for (int c = 0; c < 9; ++c) SetCell(grid, i, c, cells[c]);
    }
    // Every value readable: the columns as wide as their texts.
    grid->resizeColumnsToContents();
    w.EditGridShows = TDataAnalysis::EditGridContent::Hyperbolas;
    PlaceEditGrid(w, grid);
    grid->setVisible(true);
    grid->raise();
}

void RefreshEditGrid(TDataAnalysis& w)
{
    if (w.SpeedCMPProcessing->Down() && w.ShowCMPGeometry->ItemIndex() != 2)
        FillGeometryTable(w, w.ShowCMPGeometry);
    else if (w.EditTraces->isChecked())
        ShowTraceEditGrid(w);
    else if (w.SpeedVelAdaptation->Down() && (w.HyperbolaChange->Down() || w.HyperbolaDelete->Down()))
        ShowHyperbolaGrid(w);
    else {
        w.EditGridShows = TDataAnalysis::EditGridContent::None;
        w.EditStringGrid1->setVisible(false);
    }
}
