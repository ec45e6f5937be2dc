#include "DatabaseCheck.h"

#include "SchemaNames.h"
#include "SchemaUpgrade.h"
#include "db/SqlDatabase.h"
#include "shell/SaveFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {
TDatabaseCheck Refused(QString Problem)
{
    return TDatabaseCheck{false, std::move(Problem)};
}

QString Shown(const QString& FileName)
{
    return QDir::toNativeSeparators(FileName);
}

QString NotLorvane(const QString& FileName)
{
    return QStringLiteral("The file \"%1\" is not a Lorvane database").arg(Shown(FileName));
}
} // namespace

bool IsLorvaneDatabase(SqlDatabase& Db)
{
    try {
        return Db.QueryValue(QStringLiteral("PRAGMA application_id")).toLongLong() ==
               SqlDatabase::ApplicationId;
    } catch (const EDatabaseError&) {
        return false; // the check that follows names the problem
    }
}

TDatabaseCheck CheckLorvaneDatabase(SqlDatabase& Db)
{
    const QString fileName = Db.FileName();
    try {
        if (Db.QueryValue(QStringLiteral("PRAGMA application_id")).toLongLong() != SqlDatabase::ApplicationId)
            return Refused(NotLorvane(fileName) + QLatin1Char('.'));
        const qlonglong version = Db.QueryValue(QStringLiteral("PRAGMA user_version")).toLongLong();
        if (version < SchemaUpgrade::FirstVersion || version > SchemaUpgrade::LatestVersion)
            return Refused(
                QStringLiteral("The Lorvane database \"%1\" has the schema version %2; this program "
                               "works with version %3.")
                    .arg(Shown(fileName), QString::number(version),
                         QString::number(SchemaUpgrade::LatestVersion)));
        QStringList missing;
        SqlStatement table(Db,
                           QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                                          "COLLATE NOCASE"));
        for (const QString& name : Schema::TableNames() + Schema::SearchIndexTables()) {
            if (version < Schema::VersionOfTable(name))
                continue; // the upgrade at connect makes it
            table.Bind(1, name);
            if (!table.Step())
                missing.append(name);
            table.Reset();
        }
        if (!missing.isEmpty())
            return Refused(QStringLiteral("The Lorvane database \"%1\" is incomplete; missing tables: %2.")
                               .arg(Shown(fileName), missing.join(QStringLiteral(", "))));
        return TDatabaseCheck{true, QString()};
    } catch (const EDatabaseError& error) {
        return Refused(NotLorvane(fileName) + QStringLiteral(" (%1).").arg(error.Message()));
    }
}

TDatabaseCheck CheckLorvaneDatabaseFile(const QString& FileName)
{
    if (const std::optional<QString> kind = SafeFiles::NonFileKind(FileName))
        return Refused(QStringLiteral("The file \"%1\" is %2, not a file.").arg(Shown(FileName), *kind));
    if (!QFileInfo(FileName).isFile())
        return Refused(QStringLiteral("The file \"%1\" does not exist.").arg(Shown(FileName)));
    SqlDatabase db;
    try {
        db.Open(FileName, SqlDatabase::OpenMode::Inspect);
    } catch (const EDatabaseError& error) {
        return Refused(NotLorvane(FileName) + QStringLiteral(" (%1).").arg(error.Message()));
    }
    return CheckLorvaneDatabase(db);
}
