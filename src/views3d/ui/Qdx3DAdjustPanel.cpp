// The adjust panel of the 3D window and the adjustment of two 3D files that the load of a
// second file starts: the panel shows both files' extents, the proposed rectangle and raster
// and the status lines while the files are resampled, filled up, flipped and loaded again.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "base/Progress.h"
#include "display/ui/DialogControls.h"
#include "platform/AnsiText.h"
#include "views3d/Adjust3DFiles.h"
#include "views3d/ui/View3DChoiceAdapter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// Builds a panel once, hidden, and then reuses its widgets both as display and as input for the
// adjustment of two 3D files. The adjustment fills an Adjust3DPanelValues with proposed ranges,
// writes them to the widgets, reads the widgets back and hands the result to the run. The panel
// must therefore be built before an adjustment starts, since the widget pointers are used without
// a check. Choosing the second file from code goes through an adapter around the same window.
void TQdx3DAnalysis::BuildAdjustPanel()
{
    AdjustPanel = NewGroupBox(ClientArea, "AdjustPanel", "adjust 3D-files");
    auto* grid = new QGridLayout(AdjustPanel);
    const auto memo = [this](const char* name) {
        auto* m = new TMemo(AdjustPanel);
        m->setObjectName(QString::fromLatin1(name));
        m->setReadOnly(true);
        m->setMinimumHeight(70);
        return m;
    };
    AdjustPrimaryFileInfo = memo("AdjustPrimaryFileInfo");
    AdjustSecondaryFileInfo = memo("AdjustSecondaryFileInfo");
    AdjustStatusMemo = memo("AdjustStatusMemo");
    grid->addWidget(AdjustPrimaryFileInfo, 0, 0, 1, 4);
    grid->addWidget(AdjustSecondaryFileInfo, 1, 0, 1, 4);
    // Each row holds the address of a member pointer, so the loop below can create the widget and
    // store it in the member in one step.
    struct EditRow {
        QLineEdit** edit;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const EditRow edits[] = {
        {&AdjustXStartEdit, "AdjustXStartEdit", "x start", "enter the start coordinate in x-direction"},
        {&AdjustXEndEdit, "AdjustXEndEdit", "x end", "enter the end coordinate in x-direction"},
        {&AdjustYStartEdit, "AdjustYStartEdit", "y start", "enter the start coordinate in y-direction"},
        {&AdjustYEndEdit, "AdjustYEndEdit", "y end", "enter the end coordinate in y-direction"},
        {&AdjustRasterIncrementEdit, "AdjustRasterIncrementEdit", "raster",
         "enter the wanted reasterincrement in x- and y-direction"},
    };
    // Rows 0 and 1 hold the two file memos. The five edits take rows 2 to 6, which leaves row 7
    // for the processing label, 8 for the check box and 9 for the status memo.
    int row = 2;
    for (const EditRow& e : edits) {
        *e.edit = NewLineEdit(AdjustPanel, e.name);
        (*e.edit)->setToolTip(QString::fromLatin1(e.hint));
        grid->addWidget(new QLabel(QString::fromLatin1(e.caption), AdjustPanel), row, 0);
        grid->addWidget(*e.edit, row, 1);
        ++row;
    }
    AdjustProcessingSpinEdit = NewSpinEdit(AdjustPanel, "AdjustProcessingSpinEdit", 0, 99, 1);
    grid->addWidget(new QLabel(QStringLiteral("processing label"), AdjustPanel), row, 0);
    grid->addWidget(AdjustProcessingSpinEdit, row++, 1);
    AdjustUpdateTraceheaderCoordinates =
        NewCheckBox(AdjustPanel, "AdjustUpdateTraceheaderCoordinates", "update traceheader coordinates", true);
    grid->addWidget(AdjustUpdateTraceheaderCoordinates, row++, 0, 1, 2);
    grid->addWidget(AdjustStatusMemo, row, 0, 1, 4);
    AdjustPanel->adjustSize();
    AdjustPanel->setVisible(false);
}

bool TQdx3DAnalysis::AdjustTwo3DFiles(int processingLabel)
{
    // The run takes its label from the spin edit and not from the argument, so a value outside the
    // control's range arrives there limited to that range.
    AdjustProcessingSpinEdit->setValue(processingLabel);
    WorkingInfo->show();
    AdjustPanel->show();
    AdjustPanel->raise();
    Adjust3DPanelValues panel;
    // The callback captures this and replaces the whole memo text on each call. Events are pumped
    // after the lines are in, so that the status can appear while this method is still running.
    panel.ShowStatus = [this](const std::vector<std::string>& lines) {
        AdjustStatusMemo->ClearLines();
        for (const std::string& line : lines) AdjustStatusMemo->AddLine(line);
        PumpEvents();
    };
    // Copies values to the widgets only; the processing label and the check box are left as they
    // are.
    const auto show = [this](const Adjust3DPanelValues& v) {
        AdjustPrimaryFileInfo->ClearLines();
        for (const std::string& line : v.PrimaryInfo) AdjustPrimaryFileInfo->AddLine(line);
        AdjustSecondaryFileInfo->ClearLines();
        for (const std::string& line : v.SecondaryInfo) AdjustSecondaryFileInfo->AddLine(line);
        AdjustXStartEdit->setText(AnsiToQString(v.XStart));
        AdjustXEndEdit->setText(AnsiToQString(v.XEnd));
        AdjustYStartEdit->setText(AnsiToQString(v.YStart));
        AdjustYEndEdit->setText(AnsiToQString(v.YEnd));
        AdjustRasterIncrementEdit->setText(AnsiToQString(v.RasterIncrement));
    };
    // Without ranges the fields keep their earlier text and no run is started.
    if (ShowAdjustRanges(panel)) {
        // The proposal has to reach the edits before they are read back, otherwise text from an
        // earlier adjustment would replace it in panel.
        show(panel);
        // The run takes what the panel holds.
        panel.XStart = QStringToAnsi(AdjustXStartEdit->text());
        panel.XEnd = QStringToAnsi(AdjustXEndEdit->text());
        panel.YStart = QStringToAnsi(AdjustYStartEdit->text());
        panel.YEnd = QStringToAnsi(AdjustYEndEdit->text());
        panel.RasterIncrement = QStringToAnsi(AdjustRasterIncrementEdit->text());
        panel.ProcessingLabel = AdjustProcessingSpinEdit->value();
        panel.UpdateTraceheaderCoordinates = AdjustUpdateTraceheaderCoordinates->isChecked();
        // A successful run shows panel a second time, so the fields follow whatever values it
        // holds afterwards.
        if (AdjustAndReload3DFiles(*this, panel)) show(panel);
    }
    // Reached on both paths, so the panel does not stay open when no run took place.
    AdjustPanel->hide();
    WorkingInfo->hide();
    // The result is true on each path and does not tell whether files were adjusted.
    return true;
}

void TQdx3DAnalysis::ApplySecondFileChoice()
{
    // Set before the choice is applied, so the window already has the second file selected when
    // the adapter is handed over.
    Second3DFile->setChecked(true);
    Qdx3DChoiceAdapter window(*this);
    ApplySecond3DFileChoice(window, ChoiceSender::Other);
}
