#include "display/ui/PlaceholderForm.h"

TPlaceholderForm::TPlaceholderForm(const char* formName, const char* caption, QWidget* owner)
    : QDialog(owner, Qt::Window)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(QString::fromLatin1(caption));
    setModal(false);
}
