// The files the program reads beside the recordings that no other target reads: the settings
// file and the two layout files of the program's folder, print-header files (for printing and
// for the preview), the file list of the joining steps, the transformation and column files of
// the trace-header table, the adaptation report of a model, baseline files and ASCII curve
// files.

#include "FuzzTargets.h"

#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "display/CurveFiles.h"
#include "display/LayerShow.h"
#include "display/PickFiles.h"
#include "display/PlotScale.h"
#include "display/SettingsFile.h"
#include "headers/TraceHeaderAsciiExport.h"
#include "headers/TraceHeaderTable.h"
#include "headers/TraceHeaderTableCommands.h"
#include "import/ImportReportList.h"
#include "modelling/ModelDrawing.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/PrintPreview.h"
#include "picks/FreeAsciiLayout.h"
#include "processing/FileCombining.h"
#include "support/ProgramState.h"

#include <QImage>
#include <array>
#include <sstream>

// The first byte chooses the reader, the second holds a small number (a column, a page count,
// the option bits of a curve); the rest is the file.
void FuzzSideFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const int value = data[1];
    const std::string file = folder + "/SIDE.TXT";
    WriteFuzzFile(file, bytes);
    switch (data[0] % 11) {
    case 0:
        WriteFuzzFile(SettingsFilePath(), bytes);
        ReadSettingsFile();
        break;
    case 1:
        WriteFuzzFile(FreeAsciiLayoutFileName(), bytes);
        LoadFreeAsciiLayout();
        break;
    case 2: {
        WriteFuzzFile(TraceHeaderAsciiFormatFile(), bytes);
        int separator = 0;
        AsciiColumnPlaces places{};
        LoadAsciiExportLayout(separator, places);
        break;
    }
    case 3: ReadPrintHeaderFile(file, value % (MaxPrintHeaderPages + 1)); break;
    case 4: ReadPreviewHeaderFile(file, value % 8, (value & 8) != 0); break;
    case 5: {
        std::vector<std::string> names;
        ReadFurtherFileList(file, names);
        break;
    }
    case 6: {
        std::vector<std::array<double, 4>> pairs;
        ReadProjectivePointPairs(file, pairs);
        break;
    }
    case 7: {
        const std::string dataPath = folder + "/LINE.DAT";
        if (!WriteFuzzProfile(dataPath, 12)) break;
        TraceHeaderTable table;
        table.clear(11);
        bool allZero = false;
        if (table.load(dataPath, allZero)) ReadColumnFromFile(table, 1 + value % 10, file);
        break;
    }
    case 8: {
        AdaptationReport report;
        ReadAdaptationReport(file, report);
        break;
    }
    case 9: {
        std::istringstream text(bytes);
        ReadBaselineEntries(text, (value & 1) ? ".rd7" : ".rd3", 0.5f);
        break;
    }
    default: {
        // Slot 1: x 0..100 over a plot 100 pixels wide right of a 20-pixel margin.
        CurveFileName = file;
        SlotXMinD[1] = 0.0;
        SlotXMaxD[1] = 100.0;
        PlotMarginLeft = 20;
        PlotMarginTop = 10;
        QImage image(140, 130, QImage::Format_RGB32);
        image.fill(Qt::white);
        const bool columns = (value & 8) != 0;
        DrawAsciiCurveFile(image, (value & 1) != 0, (value & 2) != 0, (value & 4) != 0, columns, 1 + (value >> 4) % 4,
                           2 + (value >> 6), 120);
        break;
    }
    }
    ClearIOResult();
}
