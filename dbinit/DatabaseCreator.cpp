#include "DatabaseCreator.h"

#include "db/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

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
    for (const QString& file : SqlDatabase::FilesOf(fileName))
        QFile::remove(file);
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
    auto removeFiles = qScopeGuard([&] {
        db.Close();
        RemoveDatabaseFiles(path);
    });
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
    removeFiles.dismiss();
}
} // namespace DatabaseCreator
