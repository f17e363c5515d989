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
#include "display/PickFiles.h"
#include "processing/ui/ProcessingStatus.h"
#include "views3d/Load3DWindow.h"

namespace {
// A new window of its kind into its reference, noted in the creation order.
template <typename Form> void create(Form*& form)
{
    form = new Form;
    MainFormsInCreationOrder.push_back(form);
}
} // namespace

void CreateMainForms()
{
    MainFormsInCreationOrder.clear();
    new TDataShow; // sets DataShow itself: its creation handler already needs it
    MainFormsInCreationOrder.push_back(DataShow);
    create(PlotOptions);
    create(DataZoomForm);
    create(Projectdirectory);
    create(AboutBox);
    create(DataImportForm);
    create(FileHeaderForm);
    create(TraceHeaderForm);
    create(QuodaxPrint);
    create(GainValuesMenu);
    create(ProcessingStatus);
    SetProgressReporter(ProcessingStatus);
    create(GlobalSettingsForm);
    // The pick files ask through the query window whether to recompute mismatched picks.
    ShowPickTraceCheck = AskPickTraceCheck;
    // The loading of a 3D data set asks through it whether to rescale or subdivide.
    ShowMax3DDataPointsDialog = AskMax3DDataPoints;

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
    MainFormsInCreationOrder.clear();
    ShowPickTraceCheck = nullptr;
    ShowMax3DDataPointsDialog = nullptr;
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
