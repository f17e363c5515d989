#include "views3d/ui/Qdx3DProcessingForm.h"

#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "views3d/Processing3DOptions.h"
#include "state/Volume3D.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

TRadioGroup* NewRadio(const char* name, const char* caption, const QStringList& items, QWidget* parent)
{
    auto* group = new TRadioGroup(QString::fromLatin1(caption), items, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

} // namespace

TQdx3DProcessingForm::TQdx3DProcessingForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Qdx3DProcessingForm"));
    setWindowTitle(QStringLiteral("3D-processing"));
    auto* layout = new QVBoxLayout(this);
    const QStringList preparations{"none", "absolute values", "envelope", "overlay"};
    GroupBox1 = new QGroupBox(QStringLiteral("primary 3D-file"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    PrimaryPreparation = NewRadio("PrimaryPreparation", "preparation", preparations + QStringList{"3D-project/reconstr."},
                                  GroupBox1);
    (new QVBoxLayout(GroupBox1))->addWidget(PrimaryPreparation);
    GroupBox2 = new QGroupBox(QStringLiteral("second 3D-file"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    SecondaryPreparation = NewRadio("SecondaryPreparation", "preparation", preparations, GroupBox2);
    OverlayUseAlwaysMaxValue = NewCheck(GroupBox2, "OverlayUseAlwaysMaxValue", "always max.value for overlay");
    auto* second = new QVBoxLayout(GroupBox2);
    second->addWidget(SecondaryPreparation);
    second->addWidget(OverlayUseAlwaysMaxValue);
    Panel6 = new QFrame(GroupBox2);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    MedianFilter = NewCheck(Panel6, "MedianFilter", "median filter");
    DilationErosionFilter = NewCheck(Panel6, "DilationErosionFilter", "dilation/erosion filter");
    SharpenEdges = NewCheck(Panel6, "SharpenEdges", "sharpen edges");
    FilterSize = NewRadio("FilterSize", "filter size", {"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk"}, Panel6);
    SharpenEdgesStrength = NewRadio("SharpenEdgesStrength", "sharpening", {"soft", "strong"}, Panel6);
    auto* filters = new QVBoxLayout(Panel6);
    for (QWidget* c : std::initializer_list<QWidget*>{MedianFilter, DilationErosionFilter, SharpenEdges, FilterSize,
                                                      SharpenEdgesStrength})
        filters->addWidget(c);
    second->addWidget(Panel6);
    SquareAmplitudes = NewCheck(this, "SquareAmplitudes", "square values");
    SquareAmplitudesUseMean = NewCheck(this, "SquareAmplitudesUseMean", "use mean");
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    for (QWidget* c : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, SquareAmplitudes, SquareAmplitudesUseMean, Buttons})
        layout->addWidget(c);
    connect(this, &QDialog::finished, this, OnOwnProfile(this, [this] { FormClose(); }));
}

void TQdx3DProcessingForm::FormShow()
{
    const Processing3DOptionsRecord& o = Qdx3DProcessingOptions;
    PrimaryPreparation->SetItemIndex(std::clamp(Volume3DPreparation[1], 0, 4));
    SecondaryPreparation->SetItemIndex(std::clamp(Volume3DPreparation[2], 0, 3));
    OverlayUseAlwaysMaxValue->setChecked(o.OverlayUseAlwaysMaxValue);
    SquareAmplitudes->setChecked(o.SquareAmplitudes);
    SquareAmplitudesUseMean->setChecked(o.SquareAmplitudesUseMean);
    MedianFilter->setChecked(o.MedianFilter);
    DilationErosionFilter->setChecked(o.DilationErosionFilter);
    SharpenEdges->setChecked(o.SharpenEdges);
    FilterSize->SetItemIndex(o.FilterSize);
    SharpenEdgesStrength->SetItemIndex(o.SharpenEdgesStrength);
}

void TQdx3DProcessingForm::FormClose()
{
    Processing3DOptionsRecord& o = Qdx3DProcessingOptions;
    if (GroupBox1->isVisibleTo(this)) Volume3DPreparation[1] = std::max(PrimaryPreparation->ItemIndex(), 0);
    if (GroupBox2->isVisibleTo(this)) Volume3DPreparation[2] = std::max(SecondaryPreparation->ItemIndex(), 0);
    o.OverlayUseAlwaysMaxValue = OverlayUseAlwaysMaxValue->isChecked();
    o.SquareAmplitudes = SquareAmplitudes->isChecked();
    o.SquareAmplitudesUseMean = SquareAmplitudesUseMean->isChecked();
    o.Panel6Visible = Panel6->isVisibleTo(this);
    o.MedianFilter = MedianFilter->isChecked();
    o.DilationErosionFilter = DilationErosionFilter->isChecked();
    o.SharpenEdges = SharpenEdges->isChecked();
    o.FilterSize = std::max(FilterSize->ItemIndex(), 0);
    o.SharpenEdgesStrength = std::max(SharpenEdgesStrength->ItemIndex(), 0);
}

void Show3DProcessingFormModal(QWidget* owner, bool primaryGroup, bool secondaryGroup)
{
    if (Show3DProcessingForm) {
        Show3DProcessingForm(owner, primaryGroup, secondaryGroup);
        return;
    }
    static QPointer<TQdx3DProcessingForm> form;
    if (!form) form = new TQdx3DProcessingForm(owner);
    form->GroupBox1->setVisible(primaryGroup);
    form->GroupBox2->setVisible(secondaryGroup);
    form->FormShow();
    ExecDialogFor(form, owner);
}
