#include "system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace AppPaths {
QString DataFolder()
{
    QString folder = qEnvironmentVariable("LORVANE_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString DatabaseFolder()
{
    return DataFolder() + QStringLiteral("/LorvaneDB");
}

QString DatabaseFileName()
{
    return DatabaseFolder() + QStringLiteral("/Lorvane_Data.db");
}
} // namespace AppPaths
