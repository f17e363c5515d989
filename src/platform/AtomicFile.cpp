#include "platform/AtomicFile.h"

#include "platform/AnsiText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    const QString name = AnsiToQString(path);
    if (name.isEmpty()) return false;
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
