#include "DatabaseCreator.h"

#include "db/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

// The script lives in a resource of this static library; its registration must be pulled in by
// name, outside any namespace.
static void InitSchemaResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(DatabaseSchema);
        return true;
    }();
    (void)done;
}

namespace DatabaseCreator {
namespace {
const char* const SchemaScripts[] = {":/dbinit/schema/LorvaneSchema.sql",
                                     ":/dbinit/schema/LorvaneTemplates.sql"};

constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates folder and its missing parents; the folders made here are for the owner only.
void MakeFolder(const QString& folder)
{
    QStringList missing;
    for (QString path = folder; !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
            throw EDatabaseError(
                QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(path)),
                SQLITE_CANTOPEN);
        QFile::setPermissions(path, OwnerOnlyFolder);
    }
    if (!QFileInfo(folder).isDir())
        throw EDatabaseError(
            QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)),
            SQLITE_CANTOPEN);
}

// Creates the empty database file for the owner only; an existing file (or link) is refused, also
// when it appears between a check and the creation.
void MakeEmptyFile(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnlyFile))
        return;
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throw EDatabaseError(QStringLiteral("Cannot create the database because file \"%1\" already exists.")
                                 .arg(QDir::toNativeSeparators(fileName)),
                             SQLITE_CANTOPEN);
    throw EDatabaseError(QStringLiteral("Cannot create the database file \"%1\": %2")
                             .arg(QDir::toNativeSeparators(fileName), file.errorString()),
                         SQLITE_CANTOPEN);
}

void RemoveDatabaseFiles(const QString& fileName) noexcept
{
    for (const auto* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fileName + QLatin1String(suffix));
}

QString ReadResource(const char* name)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("The creation script \"%1\" is missing from the program.")
                                 .arg(QString::fromLatin1(name)),
                             SQLITE_NOTFOUND);
    return QString::fromUtf8(file.readAll());
}

// A read-write connection of SQLite's own, without the settings of SqlDatabase: the check must not
// change the journal mode of a file that turns out to be foreign.
struct RawConnection
{
    sqlite3* Db = nullptr;
    ~RawConnection() { sqlite3_close_v2(Db); }
    QString Message() const { return QString::fromUtf8(sqlite3_errmsg(Db)); }
};

// The integer answer of a pragma, or false with SQLite's message.
bool PragmaValue(sqlite3* db, const char* sql, qint64& value)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW)
        return false;
    value = sqlite3_column_int64(raw, 0);
    return true;
}

bool TablesOf(sqlite3* db, QStringList& tables)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &raw, nullptr) !=
        SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))));
    return rc == SQLITE_DONE;
}

DatabaseCheck Refused(QString problem)
{
    return DatabaseCheck{false, std::move(problem)};
}
} // namespace

QString CreationScript()
{
    InitSchemaResource();
    QString script;
    for (const char* name : SchemaScripts) {
        script += ReadResource(name);
        if (!script.endsWith(QLatin1Char('\n')))
            script += QLatin1Char('\n');
    }
    // The search index as the upgrade that brought it makes it, so new and upgraded files agree.
    script +=
        QStringLiteral("GO\n") + QString::fromUtf8(SchemaUpgrade::AddSearchIndex) + QStringLiteral("\nGO\n");
    return script;
}

QStringList SplitBatches(const QString& script)
{
    QStringList batches;
    QString batch;
    const auto flush = [&] {
        if (!batch.trimmed().isEmpty())
            batches.append(batch);
        batch.clear();
    };
    for (QStringView line : QStringView(script).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            flush();
            continue;
        }
        if (!batch.isEmpty())
            batch += QLatin1Char('\n');
        batch += line;
    }
    flush();
    return batches;
}

void CreateDatabase(const QString& fileName, const BatchObserver& observer, const Completion& completion)
{
    CreateDatabaseFromScript(fileName, CreationScript(), observer, completion);
}

void CreateDatabaseFromScript(const QString& fileName, const QString& script, const BatchObserver& observer,
                              const Completion& completion)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    MakeFolder(QFileInfo(path).absolutePath());
    MakeEmptyFile(path);
    // From here on the file is ours: whatever fails removes it again.
    SqlDatabase db;
    try {
        db.Open(path, SqlDatabase::OpenMode::Create);
        SqlTransaction transaction(db);
        for (const QString& batch : SplitBatches(script)) {
            if (observer)
                observer(batch);
            db.Execute(batch);
        }
        if (completion)
            completion(db);
        // Stamped in the same transaction: a file that carries the marks holds the whole schema.
        db.Execute(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                       .arg(SqlDatabase::ApplicationId)
                       .arg(SqlDatabase::SchemaVersion));
        transaction.Commit();
        db.Close();
    } catch (...) {
        db.Close();
        RemoveDatabaseFiles(path);
        throw;
    }
}

const QStringList& TableNames()
{
    static const QStringList names = {
        QStringLiteral("BookmarkSets"),  QStringLiteral("Books"),      QStringLiteral("Categories"),
        QStringLiteral("CharSets"),      QStringLiteral("MRULists"),   QStringLiteral("Settings"),
        QStringLiteral("Templates"),     QStringLiteral("Users"),      QStringLiteral("s_TableIDs"),
        QStringLiteral("BookUsers"),     QStringLiteral("Entries"),    QStringLiteral("MRUListItems"),
        QStringLiteral("BookEntries"),   QStringLiteral("Bookmarks"),  QStringLiteral("EntryFiles"),
        QStringLiteral("EntryKeywords"), QStringLiteral("EntryUsers"), QStringLiteral("MRUEntries"),
        QStringLiteral("EntryItems"),
    };
    return names;
}

namespace {
// The tables an upgrade step makes: a database of an older schema may lack them until the program
// upgrades it.
bool MadeByAnUpgrade(const QString& Table)
{
    return Table == QLatin1String("EntryItems");
}
} // namespace

DatabaseCheck CheckDatabase(const QString& fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!QFileInfo(fileName).isFile())
        return Refused(QStringLiteral("The file \"%1\" does not exist.").arg(shown));

    RawConnection connection;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &connection.Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return Refused(
            QStringLiteral("The file \"%1\" cannot be opened: %2").arg(shown, connection.Message()));
    sqlite3_busy_timeout(connection.Db, SqlDatabase::BusyTimeoutMs);

    const QString foreign = QStringLiteral("The file \"%1\" is not a Lorvane database").arg(shown);
    const auto failed = [&] { return Refused(foreign + QStringLiteral(" (%1).").arg(connection.Message())); };
    qint64 applicationId = 0;
    if (!PragmaValue(connection.Db, "PRAGMA application_id", applicationId))
        return failed();
    if (applicationId != SqlDatabase::ApplicationId)
        return Refused(foreign + QLatin1Char('.'));

    qint64 version = 0;
    if (!PragmaValue(connection.Db, "PRAGMA user_version", version))
        return failed();
    // An older schema is fine: the program upgrades it when it connects.
    if (version < SchemaUpgrade::FirstVersion || version > SqlDatabase::SchemaVersion)
        return Refused(QStringLiteral("The Lorvane database \"%1\" has the schema version %2; this program "
                                      "works with version %3.")
                           .arg(shown)
                           .arg(version)
                           .arg(SqlDatabase::SchemaVersion));

    QStringList tables;
    if (!TablesOf(connection.Db, tables))
        return failed();
    QStringList missing;
    for (const QString& name : TableNames())
        if (!tables.contains(name, Qt::CaseInsensitive) &&
            !(version < SqlDatabase::SchemaVersion && MadeByAnUpgrade(name)))
            missing.append(name);
    if (!missing.isEmpty())
        return Refused(QStringLiteral("The Lorvane database \"%1\" is incomplete; missing tables: %2.")
                           .arg(shown, missing.join(QStringLiteral(", "))));
    return DatabaseCheck{true, QString()};
}
} // namespace DatabaseCreator
