/*
 * Builds the program's paths on one data folder, taken from LORVANE_HOME or else from Qt's
 * standard location; DataFolderPath only works out the name, while DataFolder and the functions
 * built on it also create the folder.
 */
#include "system/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace AppPaths {
QString DataFolderPath()
{
    QString folder = qEnvironmentVariable("LORVANE_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString DataFolder()
{
    const QString folder = DataFolderPath();
    // Permissions are narrowed only on a folder made here; an existing one keeps its own.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString DatabaseFolder()
{
    return DataFolder() + QLatin1Char('/') + DatabaseFolderName;
}

QString DatabaseFileName()
{
    return DatabaseFolder() + QStringLiteral("/Lorvane_Data.db");
}

QStringList WorkingFolderNames()
{
    return {CompressionFolderName, ExtractFolderName, MonitoredFolderName, MailFolderName, ExportFolderName};
}
} // namespace AppPaths
