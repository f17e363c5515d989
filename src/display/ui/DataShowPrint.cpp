// Printing from the main window: File > "&Print", the speed button "print actual line" and
// Global > "printersetup".

#include "display/ui/DataShow.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/PlotScale.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "state/PrintSettings.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintForm.h"
#include "platform/FileDialogs.h"
#include "platform/PrinterDevice.h"
#include "state/PlotSettings.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <filesystem>

namespace {

// The PDF of one file of a batch: the chosen name with the data file's name appended.
std::string BatchPdfName(const std::string& chosen, const std::string& dataFile)
{
    // The extension is read before replace_extension() strips it. "out/run.pdf" with data file
    // "d/LINE1.00t" gives "out/run_LINE1.00t.pdf"; a chosen name without an extension gets ".pdf".
    // The data file keeps its own extension in the name, so LINE1.00t and LINE1.01t do not share
    // one PDF.
    std::filesystem::path p(chosen);
    const std::string ext = p.has_extension() ? p.extension().string() : std::string(".pdf");
    p.replace_extension();
    return p.string() + "_" + std::filesystem::path(dataFile).filename().string() + ext;
}

} // namespace

// Takes the window's settings as they stand at the call; the width is the image without its two
// plot margins. PrintImage is left for the caller to fill in.
PrintProfileRequest TDataShow::PrintRequest() const
{
    PrintProfileRequest request;
    request.ScreenWidth = Image1->width() - PlotMarginRight - PlotMarginLeft;
    request.ShowColourBars = ShowColorBars->isChecked();
    request.LegendChoice = LegendRadioGroup->ItemIndex();
    return request;
}

void TDataShow::print1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    const OwnProfileScope own(*this);
    if (LayerShowMode) Reset1Click(Reset1);
    // Cleared before the dialog, so that an acceptance left from an earlier print cannot count.
    // Without a print form the flag stays false and nothing is printed.
    PrintSettings.PrintAcceptedFlag = false;
    if (QuodaxPrint) ExecDialogFor(QuodaxPrint, this);
    if (!PrintSettings.PrintAcceptedFlag) return;
    PrintProfileRequest request = PrintRequest();
    // A pointer, not a copy: every file of a batch is printed with this same picture and the same
    // request.
    request.PrintImage = &ImagePrint->Picture();
    if (!PrintSettings.PrintSeveralFilesChecked) {
        PrintProfile(request);
        return;
    }

    FileDialogRequest choice;
    choice.kind = FileDialogKind::OpenMany;
    choice.filter = "data(*.??t)|*.??t";
    choice.initialDirectory = ProjectDirectory;
    const std::vector<std::string> files = ShowFileDialog(choice);
    if (files.empty()) return;
    const int n = static_cast<int>(files.size());
    ProgressBegin(n, 1);
    // A cancel left over from an earlier run would otherwise end this batch after its first file.
    CancelRequested = false;
    // A file output: each file of the batch gets its own file.
    const std::string output = Printer().OutputFileName();
    for (int i = 1; i <= n; ++i) {
        const std::string& file = files[static_cast<std::size_t>(i - 1)];
        // The name must be in slot 1 before load1Click, which is handed no file name.
        SlotFileName[1] = file;
        ProgressClearLines();
        ProgressAddLine("print several files");
        ProgressAddLine("file " + std::to_string(i) + " of " + std::to_string(n) + " files");
        ProgressAddLine("actual file: " + file);
        ProgressAddLine("");
        ProgressAddLine("comment: if the printing is cancelled printing will continue until the actual printing is finished");
        PumpEvents();
        // A cancel that came in during PumpEvents still lets this file load and print; the local
        // copy ends the batch afterwards, whatever becomes of the flag meanwhile.
        bool last = CancelRequested;
        load1Click(print1);
        if (!output.empty()) Printer().SetOutputFileName(BatchPdfName(output, file));
        PrintProfile(request);
        PumpEvents();
        if (CancelRequested) {
            ProgressAddLine("batch printing cancelled - actual printing is still completed");
            last = true;
        }
        ProgressStepIt();
        if (CancelRequested || last) break;
    }
    // Reached after a cancel too, so the next print starts from the name the user chose and not
    // from that of the last batch file.
    if (!output.empty()) Printer().SetOutputFileName(output);
    ProgressEnd();
}

void TDataShow::printer1Click(QObject*) { ShowPageSetupDialog(); }
