#include "TestDatabase.h"

#include "DatabaseCreator.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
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
    for (const auto* suffix : {"", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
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
    if (Version < 4)
        db.Execute(QStringLiteral(
            "DROP TRIGGER TR_Entries_SearchIndex_Insert; DROP TRIGGER TR_Entries_SearchIndex_Delete;"
            "DROP TRIGGER TR_Entries_SearchIndex_Update; DROP TRIGGER TR_EntryFiles_SearchIndex_Insert;"
            "DROP TRIGGER TR_EntryFiles_SearchIndex_Delete; DROP TRIGGER TR_EntryFiles_SearchIndex_Update;"
            "DROP TABLE EntrySearchIndex; DROP TABLE EntryFileSearchIndex;"
            "DROP VIEW EntrySearchTexts; DROP VIEW EntryFileSearchNames;"));
    if (Version < 3)
        db.Execute(QStringLiteral(
            "PRAGMA foreign_keys = OFF; BEGIN;"
            "CREATE TABLE Entries_old (Code INT NOT NULL CONSTRAINT PK_Entries PRIMARY KEY,"
            " GUID TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Entries_GUID CHECK (length(GUID) <= 36),"
            " DateCreated DATETEXT, DateModified DATETEXT,"
            " Title TEXT NOT NULL COLLATE LV_CI_AI CONSTRAINT CK_Entries_Title CHECK (length(Title) <= 140),"
            " Keywords TEXT COLLATE LV_CI_AI CONSTRAINT CK_Entries_Keywords CHECK (length(Keywords) <= 140),"
            " Category INTEGER CONSTRAINT FK_Entries_Categories REFERENCES Categories (Code),"
            " PasswordProtected INTEGER CONSTRAINT DF_Entries_PasswordProtected DEFAULT 0, Items BLOB,"
            " Source TEXT COLLATE LV_CI_AI CONSTRAINT CK_Entries_Source CHECK (length(Source) <= 30),"
            " Comments CLOB COLLATE LV_CI_AI);"
            "INSERT INTO Entries_old SELECT Code, GUID, DateCreated, DateModified, Title, Keywords, Category,"
            " PasswordProtected, Items, Source, Comments FROM Entries;"
            "DROP TABLE Entries; ALTER TABLE Entries_old RENAME TO Entries;"
            "CREATE INDEX IX_Entries_Category ON Entries (Category);"
            "COMMIT; PRAGMA foreign_keys = ON;"));
    db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(Version));
    return file;
}
} // namespace TestDatabase
