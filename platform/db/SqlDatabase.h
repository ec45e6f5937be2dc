#pragma once

#include "system/Exceptions.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// A failure reported by SQLite; the message is SQLite's own.
class EDatabaseError final : public Exception
{
public:
    EDatabaseError(QString message, int code);
    // SQLite's extended result code (SQLITE_CONSTRAINT_CHECK, SQLITE_BUSY, ...).
    int Code() const noexcept { return FCode; }

private:
    int FCode;
};

// Whether the error is SQLite's "database is locked": another connection holds the lock it needed.
bool IsBusyError(const EDatabaseError& Error) noexcept;

// What a write says when the database stays locked by another program: Problem, in the user's words,
// then SQLite's own reason on a line of its own.
QString HeldDatabaseMessage(const QString& Problem, const QString& Reason);

// One connection to an SQLite database file.
// Every connection registers the collation LV_CI_AI, the T-SQL flavoured like() and lv_fold(text) (the
// text as TextFold folds it, trailing blanks kept; NULL stays NULL: what the search index holds), turns
// foreign keys on, waits on a busy database, uses write-ahead logging and keeps up to PageCacheKiB of the
// file's pages in memory.
class SqlDatabase final
{
public:
    // Marks a Lorvane database file (PRAGMA application_id); the schema it holds (PRAGMA user_version)
    // is the schema's own (SchemaUpgrade::LatestVersion).
    static constexpr int ApplicationId = 0x4C6F7276; // "Lorv"
    static constexpr int BusyTimeoutMs = 5000;
    // A search that finds thousands of entries reads their rows, their files and the search index from
    // some tens of MiB of pages spread over the file; SQLite's default of 2 MiB would read them all from
    // the file again at the next search. The cache grows only as pages are read.
    static constexpr int PageCacheKiB = 64 * 1024;

    enum class OpenMode
    {
        Existing, // the file must exist; only the creation routine makes new files
        Create,
        // A file from elsewhere, to be looked at before it is trusted: read-only, with the functions
        // above, but the schema's triggers, views and defaults may call no function that is not marked
        // harmless (trusted_schema off) and nothing can change the file behind SQLite's back (defensive).
        // The file must exist; opening it changes nothing in it, its journal mode included, and leaves
        // nothing beside it: a file in write-ahead-log mode without a log beside it (a copy of a closed
        // database) holds all its pages and is read as immutable, since a reader would make its log and
        // index files and, unable to write the file, leave them there.
        Inspect
    };

    SqlDatabase();
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // The files of the database FileName: the file itself, then the write-ahead log, its index and the
    // rollback journal that SQLite keeps beside it.
    static QStringList FilesOf(const QString& FileName);

    // Throws EDatabaseError when the file is missing, unreadable or not a database.
    void Open(const QString& fileName, OpenMode mode = OpenMode::Existing);
    void Close() noexcept;
    bool IsOpen() const noexcept { return FDb != nullptr; }
    const QString& FileName() const noexcept { return FFileName; }

    // Runs statements that take no parameters (schema text, pragmas); stops at the first error.
    void Execute(const QString& sql);
    // The single value of a query without parameters, or a null variant when it gives no row.
    QVariant QueryValue(const QString& sql);

    qint64 LastInsertRowId() const;
    int Changes() const;
    bool InTransaction() const;
    sqlite3* Handle() const noexcept { return FDb; }

    // Throws EDatabaseError with the connection's last message.
    [[noreturn]] void Raise(int code) const;

    // A number that changes whenever another connection commits to the database; 0 when it cannot be
    // read.
    qint64 DataVersion() noexcept;
    // The text a write shows by default when the database stays locked (HeldDatabaseMessage's Problem).
    static QString DatabaseHeldProblem();
    // Runs Attempt, a step that takes the write lock (BEGIN IMMEDIATE, a copy into this database, a
    // VACUUM) and waits for it up to the busy timeout. While it fails because other connections hold
    // the lock, it is tried again as long as they commit meanwhile, so a write does not fail among
    // busy writers; when a whole busy timeout passed without any commit, the database is held: it raises
    // EDatabaseError (a busy code) with HeldDatabaseMessage(Problem, SQLite's reason). Problem defaults
    // to DatabaseHeldProblem(). Other errors pass on.
    void WaitForWriteLock(const std::function<void()>& Attempt, const QString& Problem = {});

    // Told after each step of a backup that leaves pages to copy.
    using BackupProgress = std::function<void(int PagesLeft, int PageCount)>;
    // Writes a copy of the whole database into fileName through SQLite's backup API, readable by the
    // owner only and in rollback-journal mode, so it is one self-contained file. The copy is made beside
    // the file (PartialBackupName) and renamed over it when complete: a failure leaves an existing file
    // as it was. It is copied in steps from one read of this database, so other connections go on
    // writing meanwhile. Before it starts, the partial copies that earlier backups into that folder left
    // (killed) are deleted, once the processes that made them have ended; nothing else is touched.
    void BackupTo(const QString& fileName, const BackupProgress& progress = {});
    // The file beside fileName in which the process processId builds a backup into it:
    // "<file name>.<process id>.lorvane-partial".
    static QString PartialBackupName(const QString& fileName, qint64 processId);
    // Replaces the whole contents of this database with those of source (the backup API, in one write
    // transaction: a failure leaves this database as it was). The journal mode of this file stays.
    // While other programs hold the write lock it waits as WaitForWriteLock does, raising HeldProblem
    // (default DatabaseHeldProblem()) when the database stays held. A source of another page size
    // needs this database out of write-ahead logging for the copy (it takes the source's page size),
    // which only a connection alone on the file can switch: with others on it, it raises
    // OthersOpenProblem (SQLite's reason on a second line) and changes nothing.
    void CopyFrom(SqlDatabase& source, const QString& HeldProblem = {},
                  const QString& OthersOpenProblem = {});
    // Whether fileName names this connection's file (through links too).
    bool IsFile(const QString& fileName) const;

private:
    sqlite3* FDb = nullptr;
    QString FFileName;
};

// A prepared statement that finalises itself. Values are always bound, never pasted into the text.
// Binding: a null QVariant is NULL; integers, doubles, QString and QByteArray map to SQLite's types;
// a QDateTime is written as SqlDateTimeText; a bool as 1 or 0.
class SqlStatement final
{
public:
    SqlStatement(SqlDatabase& db, const QString& sql); // throws when the text does not prepare
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& Bind(int index, const QVariant& value);        // index from 1
    SqlStatement& Bind(const char* name, const QVariant& value); // ":name"
    int ParameterCount() const;

    // Advances to the next row: true when a row is there, false when the statement is done.
    bool Step();
    // Steps to the end (for writes); the statement is reset afterwards.
    void Exec();
    // Resets for another run; bindings stay unless cleared.
    void Reset(bool clearBindings = false);

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QString ColumnDeclType(int column) const; // empty for expression columns
    bool IsNull(int column) const;
    QVariant Value(int column) const; // NULL -> null QVariant; INTEGER -> qlonglong; REAL; TEXT; BLOB
    qint64 Int64(int column) const;
    QString Text(int column) const;
    QByteArray Blob(int column) const;
    // The value of the current row without a copy, for reading many rows fast: its storage class,
    // a REAL, and the bytes of a TEXT (UTF-8) or BLOB, valid until the statement steps or resets
    // (a null view for NULL, and for an empty BLOB, as Blob gives a null QByteArray).
    enum class ColumnClass
    {
        Null,
        Integer,
        Float,
        Text,
        Blob
    };
    ColumnClass Class(int column) const;
    double Double(int column) const;
    QByteArrayView TextBytes(int column) const;
    QByteArrayView BlobBytes(int column) const;

    SqlDatabase& Database() const noexcept { return FDbRef; }

private:
    SqlDatabase& FDbRef;
    sqlite3_stmt* FStmt = nullptr;
};

// BEGIN IMMEDIATE on construction, waiting for the write lock as SqlDatabase::WaitForWriteLock does:
// when the database stays held by another program it raises HeldProblem (default
// SqlDatabase::DatabaseHeldProblem()) with SQLite's reason on a second line, and nothing was written.
// Rolls back in the destructor unless committed.
class SqlTransaction final
{
public:
    explicit SqlTransaction(SqlDatabase& db, const QString& HeldProblem = {});
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void Commit();
    void Rollback() noexcept;

private:
    SqlDatabase& FDb;
    bool FOpen = true;
};

// smalldatetime values are kept as "yyyy-MM-dd hh:mm:ss", rounded to the minute, in local time. The texts
// are written and read by hand, without QLocale; only the conversion of a QDateTime consults the zone.
QString SqlDateTimeText(const QDateTime& value);
// The text of a wall-clock date and time as it stands (seconds kept); "yyyy-MM-dd" for a date alone.
QString SqlDateTimeText(const QDate& date, const QTime& time);
QString SqlDateText(const QDate& date);
// Reads "yyyy-MM-dd", with " hh:mm", ":ss" and ".zzz" optional (a 'T' may stand for the blank) as a local
// date and time; an invalid QDateTime when the text is none of these.
QDateTime SqlDateTimeFromText(QStringView text);
