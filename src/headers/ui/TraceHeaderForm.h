#pragma once
// The trace-header window: one trace header and the coordinate updates of a data file.

#include "display/ui/PlaceholderForm.h"

class TTraceHeaderForm : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TTraceHeaderForm(QWidget* owner = nullptr) : TPlaceholderForm("TraceHeaderForm", "trace header", owner) {}
};
