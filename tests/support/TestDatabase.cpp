/*
 * Creates one database per program run with DatabaseCreator and hands out file copies of it, so
 * each test pays for a copy and not for a creation. An older schema is reached backwards: the copy
 * has the latest one, and SQL strips from it what later versions added. The copy goes where
 * AppPaths points at the time of the call, so a test's environment must be set up first.
 */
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
        // Kept only once the creation has succeeded: when it throws, the folder is removed and the
        // next call starts over.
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
    // QFile::copy refuses an existing target, and a journal left from the old database could be
    // taken for the new one's.
    for (const QString& file : SqlDatabase::FilesOf(target))
        QFile::remove(file);
    if (!QFile::copy(source, target))
        throw Exception(QStringLiteral("Cannot copy %1 to %2").arg(source, target));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

QString MakeFreshOfVersion(int Version)
{
    const QString file = MakeFresh();
    SqlDatabase db;
    db.Open(file);
    TakeBackToVersion(db, Version);
    return file;
}

void TakeBackToVersion(SqlDatabase& db, int Version)
{
    // The steps run from the newest to the oldest and add up: Version 4 takes only the first, 3
    // the first two, 1 and 2 all three.
    if (Version < 5)
        db.Execute(QStringLiteral(
            "DROP TRIGGER TR_Entries_CategoryCount_Insert; DROP TRIGGER TR_Entries_CategoryCount_Delete;"
            "DROP TRIGGER TR_Entries_CategoryCount_Update; DROP TABLE CategoryEntryCounts;"));
    if (Version < 4)
        db.Execute(QStringLiteral(
            "DROP TRIGGER TR_Entries_SearchIndex_Insert; DROP TRIGGER TR_Entries_SearchIndex_Delete;"
            "DROP TRIGGER TR_Entries_SearchIndex_Update; DROP TRIGGER TR_EntryFiles_SearchIndex_Insert;"
            "DROP TRIGGER TR_EntryFiles_SearchIndex_Delete; DROP TRIGGER TR_EntryFiles_SearchIndex_Update;"
            "DROP TABLE EntrySearchIndex; DROP TABLE EntryFileSearchIndex;"
            "DROP VIEW EntrySearchTexts; DROP VIEW EntryFileSearchNames;"
            "DROP INDEX IX_EntryFiles_Entry; CREATE INDEX IX_EntryFiles_Entry ON EntryFiles (Entry);"));
    // The archives go back into the rows before their table is dropped; an entry without a row
    // there gets NULL.
    if (Version < 3)
        db.Execute(
            QStringLiteral("UPDATE Entries SET Items = (SELECT Items FROM EntryItems WHERE Entry = Code);"
                           "DROP TABLE EntryItems;"));
    db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(Version));
}

bool AnyFileOf(const QString& FileName)
{
    for (const QString& file : SqlDatabase::FilesOf(FileName))
        if (QFileInfo::exists(file))
            return true;
    // QFileInfo::exists follows links and answers false for a dangling one, so the link itself is
    // asked for here.
    return QFileInfo(FileName).isSymLink();
}
} // namespace TestDatabase
