/*
 * Derives the configuration paths from Qt's generic configuration location.
 */
#include "platform/ConfigFolder.h"

#include "platform/AnsiText.h"

#include <QDir>
#include <QStandardPaths>

std::string UserConfigFolder()
{
    // Trailing slashes are cut, but a lone "/" stays.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return QStringToAnsi(folder);
}

std::string UserConfigFile(const std::string& name) { return UserConfigFolder() + "/" + name; }

// mkpath also succeeds when the folder already exists.
bool EnsureUserConfigFolder() { return QDir().mkpath(AnsiToQString(UserConfigFolder())); }
