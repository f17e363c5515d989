#pragma once
// The zoom window: an enlarged part of the main plot around the mouse while the magnifier is on.

#include "display/PlaceholderForm.h"

class TDataZoomForm : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TDataZoomForm(QWidget* owner = nullptr) : TPlaceholderForm("DataZoomForm", "DataZoom", owner) {}
};
