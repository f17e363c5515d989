#include "views3d/ui/View3DChoiceAdapter.h"

#include "base/ui/TextDialogs.h"
#include "base/SharedState.h"
#include "platform/AnsiText.h"
#include "views3d/Load3DData.h"
#include "views3d/View3DHelpers.h"
#include "views3d/View3DSetup.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/Qdx3DProcessingForm.h"
#include "views3d/ui/View3DCapture.h"
#include "views3d/ui/View3DViews.h"
#include "views3d/ui/View3DWindowHelpers.h"
#include "views3d/ui/View3DWindowSetup.h"

#include <QAction>
#include <QCheckBox>

Qdx3DChoiceAdapter::Qdx3DChoiceAdapter(TQdx3DAnalysis& window) : w_(window) { ReadMarks(); }

Qdx3DChoiceAdapter::~Qdx3DChoiceAdapter() { WriteMarks(); }

void Qdx3DChoiceAdapter::ReadMarks()
{
    Marks.Second3DFile = w_.Second3DFile->isChecked();
    Marks.Overlaid3DFile = w_.overlaid3Dfile1->isChecked();
    Marks.ShowTimeSliceInAddition = w_.ShowTimeSliceInAddition->isChecked();
    Marks.Picks1 = w_.Picksfor3Dfile1->isChecked();
    Marks.N3Dcube1 = w_.N3Dcube1->isChecked();
    Marks.Normalize3DCutActive = w_.Normalize3DCutActive->isChecked();
    Marks.Shift3DCutActive = w_.Shift3DCutActive->isChecked();
    Marks.SortByConstantCoordinate = w_.SortGroup2->ItemIndex() == 1;
}

void Qdx3DChoiceAdapter::WriteMarks()
{
    w_.Second3DFile->setChecked(Marks.Second3DFile);
    w_.overlaid3Dfile1->setChecked(Marks.Overlaid3DFile);
    w_.ShowTimeSliceInAddition->setChecked(Marks.ShowTimeSliceInAddition);
    w_.Picksfor3Dfile1->setChecked(Marks.Picks1);
    // The cube view of points closes with its item (a new volume is being loaded).
    if (w_.N3Dcube1->isChecked() && !Marks.N3Dcube1) {
        w_.N3Dcube1->setChecked(false);
        w_.CubeViewClick(w_.N3Dcube1);
    }
    w_.Normalize3DCutActive->setChecked(Marks.Normalize3DCutActive);
    w_.Shift3DCutActive->setChecked(Marks.Shift3DCutActive);
}

void Qdx3DChoiceAdapter::SetDataKindCaption(const std::string& caption) { w_.SpeedButton18->setText(AnsiToQString(caption)); }

void Qdx3DChoiceAdapter::DisablePartButtons()
{
    w_.SpeedButton22->setEnabled(false);
    w_.SpeedButton23->setEnabled(false);
    w_.SpeedButton22->setText(QStringLiteral("next"));
    w_.SpeedButton23->setText(QStringLiteral("pred"));
}

bool Qdx3DChoiceAdapter::AskNameFilter()
{
    const auto query = View3DTextQuery ? View3DTextQuery : InputQueryString;
    return query("name filter", "enter individual name filter", QueryAnswer);
}

void Qdx3DChoiceAdapter::ShowProcessingForm(bool primaryGroup, bool secondaryGroup)
{
    Show3DProcessingFormModal(&w_, primaryGroup, secondaryGroup);
}

void Qdx3DChoiceAdapter::Load(int fileIndex, bool secondVolume, int volumeNo, int kindIndex)
{
    WriteMarks();
    const int kind = kindIndex >= 1 && kindIndex <= 2 ? Volume3DFileKind[static_cast<std::size_t>(kindIndex)] : 0;
    std::string& name = Volume3DFileName[static_cast<std::size_t>(std::clamp(fileIndex, 1, 2))];
    Load3DData(w_, name, Volume3DNotLoaded, volumeNo, secondVolume ? Volume3DSecond : Volume3D, kind, false);
    ReadMarks();
}

void Qdx3DChoiceAdapter::SecondViewFollowsMarks()
{
    WriteMarks();
    if (Marks.Second3DFile)
        w_.ShowSecondView();
    else
        w_.HideSecondView();
}

void Qdx3DChoiceAdapter::ResetViewZoom()
{
    WriteMarks();
    ::ResetViewZoom(w_, &w_);
    ReadMarks();
}

void Qdx3DChoiceAdapter::SetImage1Visible(bool visible) { w_.Image1->setVisible(visible); }

void Qdx3DChoiceAdapter::SetUpSeveralFiles()
{
    WriteMarks();
    w_.ShowsOwnData = true;
    ::Setup3DView(w_, &w_, true, true, true, 1);
    ReadChosenFileHeader(1, 1);
}

void Qdx3DChoiceAdapter::SortSeveralFiles() { ::SortSeveralFiles(1); }

void Qdx3DChoiceAdapter::UpdatePaletteLabels() { Update3DPaletteLabels(w_, &w_); }

ChoiceSender ChoiceSenderOf(TQdx3DAnalysis& w, QObject* s)
{
    using S = ChoiceSender;
    const std::pair<QObject*, S> items[] = {
        {w.rohdata1, S::rohdata1},         {w.procdata1, S::procdata1},     {w.procdatafilter1, S::procdatafilter1},
        {w.vozuVoz3I1, S::vozuVoz3I1},     {w.N3Dfile1, S::N3Dfile1},       {w.rohdata2, S::rohdata2},
        {w.procdata2, S::procdata2},       {w.procdatafilter2, S::procdatafilter2}, {w.VozuVoz3I2, S::VozuVoz3I2},
        {w.ShowTimeSliceInAddition, S::ShowTimeSliceInAddition},           {w.Import3DFile, S::Import3DFile},
        {w.rohdata3, S::rohdata3},         {w.procdata3, S::procdata3},     {w.procdatafilter3, S::procdatafilter3},
        {w.overlaid3Dfile1, S::overlaid3Dfile1},                            {w.Options1, S::Options1}};
    for (const auto& [object, sender] : items)
        if (object == s) return sender;
    return S::Other;
}
