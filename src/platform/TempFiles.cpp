#include "platform/TempFiles.h"

#include "platform/AnsiText.h"

#include <QDir>
#include <QStandardPaths>

std::string TempFileFolder()
{
    if (TempFileDirectory.empty())
        TempFileDirectory =
            QStringToAnsi(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/QuodaxVezoRore");
    while (TempFileDirectory.size() > 1 && TempFileDirectory.back() == '/') TempFileDirectory.pop_back();
    QDir().mkpath(AnsiToQString(TempFileDirectory));
    return TempFileDirectory;
}
