#include "display/ui/MainForms.h"

#include "base/ui/ProjectDirectoryForm.h"
#include "display/ui/AboutBox.h"
#include "display/ui/DataShow.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/GainValuesForm.h"
#include "display/ui/GlobalSettingsForm.h"
#include "display/ui/InputQueryForm.h"
#include "display/ui/PlotOptionsForm.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "output/ui/PrintForm.h"
#include "picks/PickFiles.h"
#include "processing/ui/ProcessingStatus.h"

void CreateMainForms()
{
    new TDataShow; // sets DataShow itself: its creation handler already needs it
    PlotOptions = new TPlotOptions;
    DataZoomForm = new TDataZoomForm;
    Projectdirectory = new TProjectdirectory;
    AboutBox = new TAboutBox;
    DataImportForm = new TDataImport;
    FileHeaderForm = new TFileHeader;
    TraceHeaderForm = new TTraceHeaderForm;
    QuodaxPrint = new TQuodaxPrint;
    GainValuesMenu = new TGainValuesMenu;
    ProcessingStatus = new TProcessingStatus;
    SetProgressReporter(ProcessingStatus);
    GlobalSettingsForm = new TGlobalSettingsForm;
    // The pick files ask through the query window whether to recompute mismatched picks.
    ShowPickTraceCheck = AskPickTraceCheck;

    // The program ends when the main window closes, whatever other window is open then.
    for (QWidget* form : std::initializer_list<QWidget*>{PlotOptions, DataZoomForm, Projectdirectory, AboutBox, DataImportForm, FileHeaderForm,
                                                         TraceHeaderForm, QuodaxPrint, GainValuesMenu,
                                                         ProcessingStatus, GlobalSettingsForm})
        form->setAttribute(Qt::WA_QuitOnClose, false);
}

namespace {
template <typename Form> void destroy(Form*& form)
{
    delete form;
    form = nullptr;
}
} // namespace

void DestroyMainForms()
{
    ShowPickTraceCheck = nullptr;
    destroy(GlobalSettingsForm);
    SetProgressReporter(nullptr);
    destroy(ProcessingStatus);
    destroy(GainValuesMenu);
    destroy(QuodaxPrint);
    destroy(TraceHeaderForm);
    destroy(FileHeaderForm);
    destroy(DataImportForm);
    destroy(AboutBox);
    destroy(Projectdirectory);
    destroy(DataZoomForm);
    destroy(PlotOptions);
    destroy(DataShow);
}
