#pragma once
// The gain-values window: the gain table of the current header.

#include "display/PlaceholderForm.h"

class TGainValuesMenu : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TGainValuesMenu(QWidget* owner = nullptr) : TPlaceholderForm("GainValuesMenu", "GainValues", owner) {}
};
