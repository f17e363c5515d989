#pragma once
// A long-lived window of the program whose content is not offered yet: it exists with its
// name and caption, so that the windows are created in their order and can be reached
// through their global references.

#include <QDialog>

class TPlaceholderForm : public QDialog {
    Q_OBJECT
public:
    TPlaceholderForm(const char* formName, const char* caption, QWidget* owner);
};
