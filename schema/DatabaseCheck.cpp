#include "DatabaseCheck.h"

#include "SchemaNames.h"
#include "SchemaUpgrade.h"
#include "db/SqlDatabase.h"
#include "shell/SaveFile.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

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

bool IsSqliteOwn(const QString& Name)
{
    return Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

const TSchemaTable* Find(const TSchemaShape& Shape, const QString& Name)
{
    for (const TSchemaTable& table : Shape)
        if (table.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// The names of Of that In lacks, compared ignoring letter case.
QStringList NotIn(const QStringList& Of, const QStringList& In)
{
    QStringList missing;
    for (const QString& name : Of)
        if (!In.contains(name, Qt::CaseInsensitive))
            missing.append(name);
    return missing;
}

// What a schema of some version, brought up to the latest, must be: every table and view of Latest,
// of its kind, with its columns and no others.
TDatabaseCheck Compare(const TSchemaShape& Found, const TSchemaShape& Latest, const QString& FileName,
                       qlonglong Version)
{
    QStringList missing, differences;
    for (const TSchemaTable& wanted : Latest) {
        const TSchemaTable* found = Find(Found, wanted.Name);
        if (!found) {
            missing.append(wanted.Name);
            continue;
        }
        if (found->Kind != wanted.Kind) {
            differences.append(
                QStringLiteral("%1 is a %2, not a %3").arg(wanted.Name, found->Kind, wanted.Kind));
            continue;
        }
        QStringList parts;
        const QStringList lacking = NotIn(wanted.Columns, found->Columns);
        if (!lacking.isEmpty())
            parts.append(QStringLiteral("lacks ") + lacking.join(QStringLiteral(", ")));
        const QStringList unknown = NotIn(found->Columns, wanted.Columns);
        if (!unknown.isEmpty())
            parts.append(QStringLiteral("has unknown ") + unknown.join(QStringLiteral(", ")));
        if (!parts.isEmpty())
            differences.append(wanted.Name + QLatin1Char(' ') + parts.join(QStringLiteral(" and ")));
    }
    if (!missing.isEmpty())
        return Refused(QStringLiteral("The Lorvane database \"%1\" is incomplete; missing tables: %2.")
                           .arg(Shown(FileName), missing.join(QStringLiteral(", "))));
    if (!differences.isEmpty())
        return Refused(
            QStringLiteral("The Lorvane database \"%1\" does not have the columns of its schema "
                           "version %2: %3.")
                .arg(Shown(FileName), QString::number(Version), differences.join(QStringLiteral("; "))));
    return TDatabaseCheck{true, QString()};
}

// Statements a foreign schema may bring run on the copy; work beyond this many virtual-machine steps
// (in thousands) is no schema's and is stopped.
constexpr int MostReplayKiloSteps = 20000;

// The shape an older schema takes through the upgrade steps: its statements (the shadow tables of its
// virtual tables come with them) on an empty database in memory, stamped with its version, then
// upgraded. The copy runs nothing from outside but those statements: no other database can be
// attached to it, the schema may call only harmless functions, and runaway work is stopped. Raises
// EDatabaseError when a statement or a step fails.
TSchemaShape UpgradedShape(SqlDatabase& Db, qlonglong Version)
{
    SqlDatabase copy;
    copy.Open(QStringLiteral(":memory:"), SqlDatabase::OpenMode::Create);
    sqlite3* handle = copy.Handle();
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    for (int option : {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_DEFENSIVE})
        if (sqlite3_db_config(handle, option, option == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0, nullptr) !=
            SQLITE_OK)
            copy.Raise(sqlite3_extended_errcode(handle));
    int steps = 0;
    sqlite3_progress_handler(
        handle, 1000,
        [](void* counted) { return ++*static_cast<int*>(counted) > MostReplayKiloSteps ? 1 : 0; }, &steps);

    SqlStatement schema(
        Db, QStringLiteral("SELECT s.name, s.sql FROM sqlite_schema AS s "
                           "LEFT JOIN pragma_table_list AS t ON t.schema = 'main' AND t.name = s.name "
                           "WHERE s.sql IS NOT NULL AND coalesce(t.type, '') <> 'shadow' "
                           "ORDER BY s.rowid"));
    while (schema.Step()) {
        if (IsSqliteOwn(schema.Text(0)))
            continue;
        SqlStatement(copy, schema.Text(1)).Exec(); // one statement, or it raises
    }
    copy.Execute(QStringLiteral("PRAGMA user_version = %1").arg(Version));
    SchemaUpgrade::Upgrade(copy);
    return SchemaShapeOf(copy);
}
} // namespace

TSchemaShape SchemaShapeOf(SqlDatabase& Db)
{
    TSchemaShape shape;
    // In the order the schema made them; virtual tables are tables there, shadow tables apart.
    SqlStatement tables(
        Db, QStringLiteral("SELECT t.name, t.type FROM pragma_table_list AS t "
                           "JOIN sqlite_schema AS s ON s.name = t.name AND s.type IN ('table', 'view') "
                           "WHERE t.schema = 'main' AND t.type IN ('table', 'view', 'virtual') "
                           "ORDER BY s.rowid"));
    SqlStatement columns(Db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    while (tables.Step()) {
        TSchemaTable table{tables.Text(0), tables.Text(1), {}};
        if (IsSqliteOwn(table.Name))
            continue;
        columns.Bind(1, table.Name);
        while (columns.Step())
            table.Columns.append(columns.Text(0));
        columns.Reset();
        shape.append(std::move(table));
    }
    return shape;
}

bool IsLorvaneDatabase(SqlDatabase& Db)
{
    try {
        return Db.QueryValue(QStringLiteral("PRAGMA application_id")).toLongLong() ==
               SqlDatabase::ApplicationId;
    } catch (const EDatabaseError&) {
        return false; // the check that follows names the problem
    }
}

TDatabaseCheck CheckLorvaneDatabase(SqlDatabase& Db, const TSchemaShape& Latest)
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
        if (version == SchemaUpgrade::LatestVersion)
            return Compare(SchemaShapeOf(Db), Latest, fileName, version);
        TSchemaShape upgraded;
        try {
            upgraded = UpgradedShape(Db, version);
        } catch (const EDatabaseError& error) {
            return Refused(QStringLiteral("The Lorvane database \"%1\" of schema version %2 cannot be "
                                          "brought up to version %3: %4")
                               .arg(Shown(fileName), QString::number(version),
                                    QString::number(SchemaUpgrade::LatestVersion), error.Message()));
        }
        return Compare(upgraded, Latest, fileName, version);
    } catch (const EDatabaseError& error) {
        return Refused(NotLorvane(fileName) + QStringLiteral(" (%1).").arg(error.Message()));
    }
}

TDatabaseCheck CheckLorvaneDatabaseFile(const QString& FileName, const TSchemaShape& Latest)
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
    return CheckLorvaneDatabase(db, Latest);
}
