#pragma once
// The plot options dialog. For now it holds the one control that start-up uses: the check
// box ManualScaling, which sets ManualPlotRange and takes the horizontal range given on the
// command line.

#include "display/PlaceholderForm.h"

class QCheckBox;

class TPlotOptions : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TPlotOptions(QWidget* owner = nullptr);

    QCheckBox* ManualScaling;

    // ManualPlotRange := the box's state; while the command line gave a horizontal range,
    // it becomes slot 1's x range.
    void ManualScalingClick();
};
