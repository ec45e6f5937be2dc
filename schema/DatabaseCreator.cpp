#include "DatabaseCreator.h"

#include "SchemaUpgrade.h"
#include "db/SqlDatabase.h"
#include "system/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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
const char* const SchemaScripts[] = {":/schema/sql/LorvaneSchema.sql", ":/schema/sql/LorvaneTemplates.sql"};

constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The end of a temporary file's name: the database's name, the creating process's id, this.
const QString TemporarySuffix = QStringLiteral(".creating");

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

QString Shown(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

EDatabaseError FileExists(const QString& fileName)
{
    return EDatabaseError(
        QStringLiteral("Cannot create the database because file \"%1\" already exists.").arg(Shown(fileName)),
        SQLITE_CANTOPEN);
}

EDatabaseError FileError(const QString& text, const QString& fileName, int code)
{
    return EDatabaseError(text.arg(Shown(fileName), qt_error_string(code)), SQLITE_IOERR);
}

// A file or a link (dangling too) in the database's place.
void RefuseExisting(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink())
        throw FileExists(fileName);
}

// Deletes the temporary files (and SQLite's files beside them) that creations of fileName left in its
// folder: those of processes that have ended, and this process's own (none of its creations runs
// now). A live process's files are left alone, and so is every other entry of the folder.
void RemoveLeftovers(const QString& fileName)
{
    const QFileInfo database(fileName);
    const QRegularExpression ours(QStringLiteral("^%1\\.([0-9]{1,10})%2")
                                      .arg(QRegularExpression::escape(database.fileName()),
                                           QRegularExpression::escape(TemporarySuffix)));
    const QDir folder(database.path());
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 creator = match.captured(1).toLongLong();
        if (creator != self && IsProcessRunning(creator))
            continue;
        if (SqlDatabase::FilesOf(TemporaryFileName(database.fileName(), creator)).contains(name))
            QFile::remove(folder.filePath(name)); // a link goes as the link itself
    }
}

// Creates the empty temporary file for the owner only; nothing in its place is followed or reused.
void MakeEmptyFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnlyFile))
        throw EDatabaseError(QStringLiteral("Cannot create the database file \"%1\": %2")
                                 .arg(Shown(fileName), file.errorString()),
                             SQLITE_CANTOPEN);
}

// Writes the file or folder path (opened with the extra flags) to the disk.
void Sync(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        throw FileError(QStringLiteral("Cannot write \"%1\" to the disk: %2"), path, code);
    }
    ::close(fd);
}

// Renames the file from to to, never over an existing entry: an entry at to fails with the error
// that the file exists, and both stay as they are.
void MoveIntoPlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    int code = errno;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        // A file system without the no-replace rename: a second name, which fails on an existing entry,
        // then the first name goes. Should the unlink fail, the temporary name stays behind as a second
        // name of the database, which deleting later takes nothing from.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return;
        }
        code = errno;
    }
    if (code == EEXIST)
        throw FileExists(to);
    throw FileError(QStringLiteral("Cannot move the new database into its place \"%1\": %2"), to, code);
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
    // The search index and the category counts as the upgrades that brought them make them, so new and
    // upgraded files agree.
    for (const char* step : SchemaUpgrade::CreationSteps)
        script += QStringLiteral("GO\n") + QString::fromUtf8(step) + QStringLiteral("\nGO\n");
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
    const QString folder = QFileInfo(path).absolutePath();
    MakeFolder(folder);
    RefuseExisting(path);
    RemoveLeftovers(path);
    const QString temporary = TemporaryFileName(path, QCoreApplication::applicationPid());
    MakeEmptyFile(temporary);
    // From here on the temporary file is ours: whatever fails removes it again.
    SqlDatabase db;
    auto removeFiles = qScopeGuard([&] {
        db.Close();
        RemoveDatabaseFiles(temporary);
    });
    db.Open(temporary, SqlDatabase::OpenMode::Create);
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
                   .arg(SchemaUpgrade::LatestVersion));
    transaction.Commit();
    // One file to move: the write-ahead log is folded into it and goes (connections that open the
    // database later turn write-ahead logging on again).
    const QString mode = db.QueryValue(QStringLiteral("PRAGMA journal_mode = DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("The new database \"%1\" keeps its write-ahead log.").arg(Shown(temporary)),
            SQLITE_IOERR);
    db.Close();
    Sync(temporary, O_NOFOLLOW);
    MoveIntoPlace(temporary, path);
    removeFiles.dismiss();
    Sync(folder, O_DIRECTORY);
}

QString TemporaryFileName(const QString& fileName, qint64 processId)
{
    return fileName + QLatin1Char('.') + QString::number(processId) + TemporarySuffix;
}

TSchemaShape ScriptSchemaShape()
{
    SqlDatabase db;
    db.Open(QStringLiteral(":memory:"), SqlDatabase::OpenMode::Create);
    SqlTransaction transaction(db);
    for (const QString& batch : SplitBatches(CreationScript()))
        db.Execute(batch);
    TSchemaShape made = SchemaShapeOf(db);
    transaction.Commit();
    return made;
}
} // namespace DatabaseCreator
