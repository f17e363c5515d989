#pragma once
// The file-header window: the header of the current data file.

#include "display/ui/PlaceholderForm.h"

class TFileHeader : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TFileHeader(QWidget* owner = nullptr) : TPlaceholderForm("FileHeaderForm", "fileheader", owner) {}
};
