/*
 * Builds a dialog whose one check box writes straight into shared plot settings.
 */
#include "display/PlotOptionsForm.h"

#include "display/DataShowState.h"
#include "display/PlotSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

TPlotOptions::TPlotOptions(QWidget* owner)
    : TPlaceholderForm("PlotOptions", "Zozozor  - Plot-Options", owner),
      ManualScaling(new QCheckBox(QStringLiteral("ManualScaling"), this))
{
    ManualScaling->setObjectName(QStringLiteral("ManualScaling"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ManualScaling);
    layout->addStretch();
    // Also fires when code changes the box, but not when it is set to the state it already has.
    connect(ManualScaling, &QCheckBox::toggled, this, [this] { ManualScalingClick(); });
}

void TPlotOptions::ManualScalingClick()
{
    ManualPlotRange = ManualScaling->isChecked();
    // Does not depend on the box's state: unchecking overwrites slot 1's x range too.
    if (CommandLineRangeSet) {
        SlotXMin[1] = CommandLineXMin;
        SlotXMax[1] = CommandLineXMax;
    }
}
