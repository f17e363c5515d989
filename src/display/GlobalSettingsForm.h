#pragma once
// The global settings window: program-wide settings that belong to no single window.

#include "display/PlaceholderForm.h"

class TGlobalSettingsForm : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TGlobalSettingsForm(QWidget* owner = nullptr) : TPlaceholderForm("GlobalSettingsForm", "global settings", owner) {}
};
