/*
 * Brings global state back between tests through one hand-kept list of calls. A held flow input is
 * released first, then the reset functions of the modules run, with single variables and hooks set
 * directly among and after them. The test main calls this from OnTestStart, which GoogleTest fires
 * before it builds the fixture. Values set in a fixture's constructor, SetUp or the test body
 * therefore last for that test, while those set in SetUpTestSuite are overwritten before the first
 * test body runs.
 */
#include "support/ProgramState.h"

#include "base/DataFileOperations.h"
#include "platform/AtomicFile.h"
#include "base/Geometry.h"
#include "base/ImportNames.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "display/DataShowState.h"
#include "display/DisplayGains.h"
#include "state/GlobalSettings.h"
#include "display/Hyperbolas.h"
#include "display/LayerShow.h"
#include "state/MainWindowState.h"
#include "display/MouseReadout.h"
#include "display/PaletteEditor.h"
#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/ProfilePlot.h"
#include "display/WholeProfileBitmap.h"
#include "filters2d/SubSequenceSteps.h"
#include "display/VelocityModels.h"
#include "headers/CmpSorting.h"
#include "headers/TraceHeaderAsciiExport.h"
#include "headers/TraceHeaderTable.h"
#include "headers/TraceHeaderUpdates.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/TapeSession.h"
#include "import/readers/BitmapReader.h"
#include "modelling/TravelTimeEngine.h"
#include "output/BitmapExport.h"
#include "output/ExportOptions.h"
#include "state/PrintSettings.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/PrintPreview.h"
#include "platform/PrinterDevice.h"
#include "picks/LineMap.h"
#include "picks/LineMapPrint.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "picks/CubeViewData.h"
#include "picks/KsMigration.h"
#include "picks/PickSaveValues.h"
#include "picks/ThreeComponent.h"
#include "platform/SystemWrites.h"
#include "platform/TextQuery.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingRunState.h"
#include "processing/fk/FkArrays.h"
#include "processing/ProcessingSequences.h"
#include "processing/filters/FilterState.h"
#include "platform/MemoryStatus.h"
#include "views3d/AnalysisState.h"
#include "views3d/Load3DWindow.h"
#include "views3d/MappedRecords.h"
#include "views3d/Processing3DOptions.h"
#include "views3d/CubeGeometry.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DDrawing.h"
#include "views3d/View3DFileChoice.h"
#include "views3d/View3DState.h"
#include "state/PairDocument.h"
#include "state/Volume3D.h"

void ResetProgramState()
{
    // The input pair a flow held (a test that opened an input and ran nothing).
    ReleaseFlowInput();
    // Nothing registers itself for this list: a module that gains program-wide variables needs its
    // reset called from here, or a value set in one test shows up in a later one of the same
    // process.
    resetAnalysisState();
    resetCoresState();
    resetCurveFilesState();
    resetDataFileOperationsState();
    resetDataShowState();
    resetDisplayGainsState();
    resetExportOptions();
    resetBitmapExportState();
    resetFilterState();
    resetFkArraysState();
    resetGeometryState();
    resetGlobalSettingsState();
    resetHyperbolasState();
    resetImportNamesState();
    resetImportSettingsState();
    resetImportState();
    resetTapeInputState();
    // A default QImage is null. Assigning it gives up this object's share of the old pixels, whose
    // memory is freed once no other QImage shares it.
    ImageEnIO1.Bitmap = QImage();
    resetLayerShowState();
    resetLineMapState();
    resetLineMapBackground();
    resetMainWindowState();
    resetMouseReadoutState();
    resetPaletteEditorState();
    resetPaletteState();
    resetPickDrawingState();
    resetPickFilesState();
    resetPickSaveValues();
    resetCubeViewState();
    resetKsMigrationState();
    resetThreeComponentState();
    resetPlotScaleState();
    resetPlotSettingsState();
    resetPairDocumentState();
    resetProcessingHistoryState();
    resetProcessingRunState();
    resetProcessingSequencesState();
    resetProfilePlotState();
    resetProjectDirectoryState();
    resetSharedState();
    resetWorkerThreadsState();
    resetTextNumbersState();
    resetTraceHeaderAsciiExportState();
    resetTraceHeaderTableState();
    resetTraceHeaderUpdatesState();
    resetCmpSortingState();
    resetTravelTimeEngineState();
    resetVelocityModelsState();
    resetSubSequenceStepsState();
    resetView3DState();
    resetSlicePlotState();
    resetView3DFileChoiceState();
    resetCubeGeometryState();
    // Assigned directly, as are the other plain variables below; each needs its own line here.
    ClipboardScaleFactor = 1.0f;
    resetWholeProfileBitmapState();
    resetVolume3DState();
    resetProcessing3DOptions();
    // Drops whatever a test put here; a handler that refers to a test's local variables would
    // dangle once that test has returned.
    ShowMax3DDataPointsDialog = nullptr;
    PhysicalMemoryOverride = 0;
    // Belongs to the class and not to one object, so it would otherwise stay set for files opened
    // by later tests.
    MappedRecordFile::MappingRefused = false;
    resetPrintSettingsState();
    ClearPrintHeaderPages();
    resetPrintPreviewState();
    SetPrinter(nullptr);
    // ScriptedDialogs::install() sets the message, file and colour responders only. A test that
    // needs a printer dialog or text query answered has to set that responder itself, after this
    // reset has run.
    SetPrinterDialogResponder({});
    ResetWriteFailures();
    FixedWorkNameTail.clear();
    // A test that stops early at a failed assertion may skip its own clean-up, so the flag is
    // lowered here.
    StepRunning = false;
    SetTextQueryResponder({});
    // Comes last, so that an I/O result left by the calls above does not reach the test either.
    ClearIOResult();
}
