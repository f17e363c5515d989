#include "views3d/ui/Qdx3dEffectsForm.h"

#include "display/ui/DialogControls.h"
#include "display/ui/WindowProfile.h"
#include "views3d/View3DState.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

TQdx3dEffectsForm::TQdx3dEffectsForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Qdx3dEffectsForm"));
    setWindowTitle(QStringLiteral("image effects"));
    const View3DEffectSettings& e = View3DEffects;
    Bumpmapping = NewCheckBox(this, "Bumpmapping", "bumpmapping", e.Bumpmapping);
    BumpmappingStrength = NewSpinEdit(this, "BumpmappingStrength", 0, 100, e.BumpmappingStrength);
    BumpmappingStrength->setSingleStep(10);
    Embossing = NewCheckBox(this, "Embossing", "embossing", e.Embossing);
    Erosion = NewCheckBox(this, "Erosion", "erosion", e.Erosion);
    Dilation = NewCheckBox(this, "Dilation", "dilation", e.Dilation);
    Erosion_Dilation = NewCheckBox(this, "Erosion_Dilation", "erosion/dilation", e.ErosionDilation);
    Dilation_Erosion = NewCheckBox(this, "Dilation_Erosion", "dilation/erosion", e.DilationErosion);
    ErosionDilationWindow = NewSpinEdit(this, "ErosionDilationWindow", 1, 10, e.ErosionDilationWindow);

    auto* column = new QVBoxLayout(this);
    column->addWidget(Bumpmapping);
    auto* strength = new QFormLayout;
    strength->addRow(QStringLiteral("intensity (%): "), BumpmappingStrength);
    column->addLayout(strength);
    column->addWidget(Embossing);
    for (QCheckBox* box : {Erosion, Dilation, Erosion_Dilation, Dilation_Erosion}) column->addWidget(box);
    auto* window = new QFormLayout;
    window->addRow(QStringLiteral("window size"), ErosionDilationWindow);
    column->addLayout(window);

    // Each choice into the settings the effect step reads.
    for (auto [box, flag] : std::initializer_list<std::pair<QCheckBox*, bool*>>{
             {Bumpmapping, &View3DEffects.Bumpmapping},
             {Embossing, &View3DEffects.Embossing},
             {Erosion, &View3DEffects.Erosion},
             {Dilation, &View3DEffects.Dilation},
             {Erosion_Dilation, &View3DEffects.ErosionDilation},
             {Dilation_Erosion, &View3DEffects.DilationErosion}})
        connect(box, &QCheckBox::toggled, this, OnOwnProfile(this, [this, flag = flag](bool checked) {
            *flag = checked;
            if (OnChange) OnChange();
        }));
    for (auto [edit, value] : std::initializer_list<std::pair<QSpinBox*, int*>>{
             {BumpmappingStrength, &View3DEffects.BumpmappingStrength},
             {ErosionDilationWindow, &View3DEffects.ErosionDilationWindow}})
        connect(edit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this, value = value](int v) {
            *value = v;
            if (OnChange) OnChange();
        }));
}

void TQdx3dEffectsForm::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (OnClose) OnClose();
}
