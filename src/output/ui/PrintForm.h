#pragma once
// The print dialog: scales and page layout of a print.

#include "display/ui/PlaceholderForm.h"

class TQuodaxPrint : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TQuodaxPrint(QWidget* owner = nullptr) : TPlaceholderForm("QuodaxPrint", "Zozozor - ZorUdoza", owner) {}
};
