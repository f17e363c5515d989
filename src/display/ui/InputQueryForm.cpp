#include "display/ui/InputQueryForm.h"

#include "base/SharedState.h"
#include "display/ui/DataShow.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "state/Volume3D.h"
#include "display/PickSetOperations.h"
#include "display/ui/WindowProfile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


TInputQueryForm::TInputQueryForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("InputQueryForm"));
    resize(401, 212);

    PickTraceCheck = new QGroupBox(QStringLiteral("PickTraceCheck"), this);
    PickTraceCheck->setObjectName(QStringLiteral("PickTraceCheck"));
    PickTraceCheck->setGeometry(0, 0, 300, 130);
    PickTraceCheckLabel =
        NewLabel(PickTraceCheck, "PickTraceCheckLabel", "pick tracenos do not match tracenumbers of the profile");
    PickTraceCheckLabel->setWordWrap(true);
    PickTraceCheckUpdateTraceNo = NewButton(PickTraceCheck, "PickTraceCheckUpdateTraceNo", "update trace numbers");
    PickTraceCheckUpdateDistance = NewButton(PickTraceCheck, "PickTraceCheckUpdateDistance", "update distancies");
    PickTraceCheckCancel = NewButton(PickTraceCheck, "PickTraceCheckCancel", "cancel");
    auto* pickLayout = new QVBoxLayout(PickTraceCheck);
    for (QWidget* w : {static_cast<QWidget*>(PickTraceCheckLabel), static_cast<QWidget*>(PickTraceCheckUpdateTraceNo),
                       static_cast<QWidget*>(PickTraceCheckUpdateDistance), static_cast<QWidget*>(PickTraceCheckCancel)})
        pickLayout->addWidget(w);
    PickTraceCheck->setVisible(false);

    Max3DDataPointsGroupBox = new QGroupBox(QStringLiteral("max. 3D-datapoints reached"), this);
    Max3DDataPointsGroupBox->setObjectName(QStringLiteral("Max3DDataPointsGroupBox"));
    Max3DDataPointsGroupBox->setGeometry(0, 0, 300, 150);
    Max3DXLabel = NewLabel(Max3DDataPointsGroupBox, "Max3DXLabel", "");
    Max3DYLabel = NewLabel(Max3DDataPointsGroupBox, "Max3DYLabel", "");
    Max3DZLabel = NewLabel(Max3DDataPointsGroupBox, "Max3DZLabel", "");
    Max3DRescale = NewButton(Max3DDataPointsGroupBox, "Max3DRescale", "rescale");
    Max3DSubdivide = NewButton(Max3DDataPointsGroupBox, "Max3DSubdivide", "subdivide");
    Max3DCancel = NewButton(Max3DDataPointsGroupBox, "Max3DCancel", "cancel");
    auto* volumeLayout = new QVBoxLayout(Max3DDataPointsGroupBox);
    for (QLabel* l : {Max3DXLabel, Max3DYLabel, Max3DZLabel}) volumeLayout->addWidget(l);
    volumeLayout->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Max3DRescale, Max3DSubdivide, Max3DCancel}) buttons->addWidget(b);
    volumeLayout->addLayout(buttons);
    Max3DDataPointsGroupBox->setVisible(false);

    connect(PickTraceCheckUpdateTraceNo, &QPushButton::clicked, this, [this] { PickTraceCheckUpdateTraceNoClick(); });
    connect(PickTraceCheckUpdateDistance, &QPushButton::clicked, this,
            [this] { PickTraceCheckUpdateDistanceClick(); });
    connect(PickTraceCheckCancel, &QPushButton::clicked, this, [this] { PickTraceCheckCancelClick(); });
    connect(Max3DRescale, &QPushButton::clicked, this, [this] { Max3DRescaleClick(); });
    connect(Max3DSubdivide, &QPushButton::clicked, this, [this] { Max3DSubdivideClick(); });
    connect(Max3DCancel, &QPushButton::clicked, this, [this] { Max3DCancelClick(); });
}

TInputQueryForm::~TInputQueryForm()
{
    if (InputQueryForm == this) InputQueryForm = nullptr;
}

void TInputQueryForm::FormShow()
{
    const std::string limit = std::to_string(Max3DDataPoints);
    auto showIf = [](QLabel* l, bool over, const std::string& text) {
        l->setVisible(false);
        if (!over) return;
        l->setText(QString::fromLatin1(text.c_str()));
        l->setVisible(true);
    };
    showIf(Max3DXLabel, Volume3DTraceCount > Max3DDataPoints, "max. traces of " + limit + " reached in line direction");
    showIf(Max3DYLabel, Volume3DLineCount > Max3DDataPoints,
           "max. traces of " + limit + " reached perpendicular to line drection");
    showIf(Max3DZLabel, SamplesPerTrace > Max3DDataPoints,
           "max. sample points of " + limit + " reached in time direction");
    // A volume can be subdivided only along the line direction.
    Max3DSubdivide->setEnabled(Volume3DTraceCount > Max3DDataPoints && Volume3DLineCount <= Max3DDataPoints &&
                               SamplesPerTrace <= Max3DDataPoints);
}

void TInputQueryForm::FormActivate() { FitFormToControl(this, Max3DDataPointsGroupBox); }

void TInputQueryForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
    FormActivate();
}

void TInputQueryForm::PickTraceCheckUpdateTraceNoClick()
{
    if (UpdatePickTraceNumbers) UpdatePickTraceNumbers();
    close();
}

void TInputQueryForm::PickTraceCheckUpdateDistanceClick()
{
    if (UpdatePickDistances) UpdatePickDistances();
    close();
}

void TInputQueryForm::PickTraceCheckCancelClick() { close(); }

void TInputQueryForm::Max3DRescaleClick()
{
    Volume3DRescale = true;
    close();
}

void TInputQueryForm::Max3DSubdivideClick()
{
    Volume3DSubdivide = true;
    close();
}

void TInputQueryForm::Max3DCancelClick() { close(); }

namespace {
// Asks with the panel shown and frees the window afterwards.
void ask(QGroupBox* TInputQueryForm::*panel)
{
    if (!InputQueryForm) InputQueryForm = new TInputQueryForm(DataShow);
    (InputQueryForm->*panel)->setVisible(true);
    ExecDialogFor(InputQueryForm, WindowProfile::Acting());
    delete InputQueryForm; // clears InputQueryForm
}
} // namespace

void AskPickTraceCheck()
{
    if (!InputQueryForm) InputQueryForm = new TInputQueryForm(DataShow);
    InputQueryForm->UpdatePickTraceNumbers = [] { PickTraceNumbersFromDistances(MainPicks); };
    InputQueryForm->UpdatePickDistances = [] { PickDistancesFromTraceNumbers(MainPicks); };
    ask(&TInputQueryForm::PickTraceCheck);
}

void AskMax3DDataPoints()
{
    Volume3DRescale = false;
    Volume3DSubdivide = false;
    ask(&TInputQueryForm::Max3DDataPointsGroupBox);
}
