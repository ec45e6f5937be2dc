#include "TestDatabase.h"

#include "DatabaseCreator.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace TestDatabase {
QString PristineFileName()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QString fileName;
    if (!folder) {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            throw Exception(QStringLiteral("Cannot make a temporary folder: %1").arg(made->errorString()));
        const QString name = made->filePath(QStringLiteral("pristine/Lorvane_Data.db"));
        DatabaseCreator::CreateDatabase(name);
        folder = std::move(made);
        fileName = name;
    }
    return fileName;
}

QString MakeFresh()
{
    const QString source = PristineFileName();
    const QString target = AppPaths::DatabaseFileName();
    if (!QDir().mkpath(AppPaths::DatabaseFolder()))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(AppPaths::DatabaseFolder()));
    for (const QString& file : SqlDatabase::FilesOf(target))
        QFile::remove(file);
    if (!QFile::copy(source, target))
        throw Exception(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

bool AnyFileOf(const QString& FileName)
{
    for (const QString& file : SqlDatabase::FilesOf(FileName))
        if (QFileInfo::exists(file))
            return true;
    return QFileInfo(FileName).isSymLink();
}
} // namespace TestDatabase
