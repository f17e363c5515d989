#include "platform/TempFiles.h"

#include "platform/AnsiText.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

std::string TempFileFolder()
{
    if (TempFileDirectory.empty()) {
        // A folder of this run alone, removed when the program ends: two programs running at
        // once (of one user or of two) would otherwise write and read each other's bitmaps.
        const QString system = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        static const QTemporaryDir own(system + "/QuodaxVezoRore-XXXXXX");
        TempFileDirectory = QStringToAnsi(own.isValid() ? own.path() : system + "/QuodaxVezoRore");
    }
    while (TempFileDirectory.size() > 1 && TempFileDirectory.back() == '/') TempFileDirectory.pop_back();
    QDir().mkpath(AnsiToQString(TempFileDirectory));
    return TempFileDirectory;
}
