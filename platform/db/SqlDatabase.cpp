#include "db/SqlDatabase.h"

#include "db/TextFold.h"
#include "shell/SaveFile.h"
#include "system/Processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

EDatabaseError::EDatabaseError(QString message, int code) : Exception(std::move(message)), FCode(code) {}

namespace {
// --- collation and like() ---------------------------------------------------------------------------

int CollateCiAi(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return TextFold::CompareUtf8(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

// The compiled like() patterns of one connection, by escape character and pattern text. A search of
// many keys puts thousands of like() calls into one statement; SQLite's own store for such values
// (sqlite3_get_auxdata) finds one by walking all of the statement's, so that each call would cost as
// much as there are calls in the statement, and a search of n keys n * n.
class LikePatterns final
{
public:
    const TextFold::LikePattern& Get(const char* pattern, int bytes, char32_t escape)
    {
        // The calls of one row mostly test one pattern on several columns in turn.
        if (FLast && FLastEscape == escape && std::string_view(pattern, size_t(bytes)) == FLastText)
            return *FLast;
        std::string key(reinterpret_cast<const char*>(&escape), sizeof escape);
        key.append(pattern, size_t(bytes));
        auto found = FCompiled.find(key);
        if (found == FCompiled.end()) {
            if (FCompiled.size() >= MostKept)
                FCompiled.clear(); // the patterns of searches long past
            found = FCompiled.emplace(std::move(key), TextFold::LikePattern::FromUtf8(pattern, bytes, escape))
                        .first;
        }
        FLast = &found->second;
        FLastEscape = escape;
        FLastText = std::string_view(found->first).substr(sizeof escape);
        return *FLast;
    }

private:
    // More than the keys of the fullest search bar, whose patterns stay compiled while it runs.
    static constexpr size_t MostKept = 65536;
    std::unordered_map<std::string, TextFold::LikePattern> FCompiled;
    const TextFold::LikePattern* FLast = nullptr; // points into FCompiled, whose nodes stay put
    char32_t FLastEscape = 0;
    std::string_view FLastText;
};

void SqlLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // SQLite calls like(pattern, value): the pattern comes first.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    char32_t escape = 0;
    if (argc == 3) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        const QList<uint> characters = QString::fromUtf8(text, sqlite3_value_bytes(argv[2])).toUcs4();
        if (characters.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = char32_t(characters.first());
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const char* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!pattern || !value) { // out of memory
        sqlite3_result_error_nomem(context);
        return;
    }
    const int valueBytes = sqlite3_value_bytes(argv[1]);
    const TextFold::LikePattern& compiled =
        static_cast<LikePatterns*>(sqlite3_user_data(context))->Get(pattern, patternBytes, escape);
    sqlite3_result_int(context, compiled.MatchesUtf8(value, valueBytes) ? 1 : 0);
}

void SqlFold(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = TextFold::FoldUtf8(text, sqlite3_value_bytes(argv[0]));
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// Pages copied by one step of a backup (4 MiB of the usual 4 KiB pages).
constexpr int BackupStepPages = 1024;

// Copies the main database of source into the main database of target, in steps of stepPages (-1: all
// in one), telling progress after each step that leaves pages to copy. A failure raises with the
// target's message; the target keeps what it had.
void Copy(sqlite3* source, sqlite3* target, int stepPages = -1,
          const SqlDatabase::BackupProgress& progress = {})
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(target)), sqlite3_extended_errcode(target));
    int rc = SQLITE_OK;
    try {
        while ((rc = sqlite3_backup_step(backup, stepPages)) == SQLITE_OK)
            if (progress)
                progress(sqlite3_backup_remaining(backup), sqlite3_backup_pagecount(backup));
    } catch (...) {
        sqlite3_backup_finish(backup); // the target's transaction is rolled back
        throw;
    }
    // Finishing reports the failure on the target's connection.
    if (sqlite3_backup_finish(backup) != SQLITE_OK || rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(target)),
                             rc != SQLITE_DONE ? rc : sqlite3_extended_errcode(target));
}

// Turns write-ahead logging on. The switch of a file still in rollback-journal mode needs the write
// lock while the statement holds a read lock, so SQLite answers "database is locked" at once, without
// waiting, while another connection reads or makes the same switch: try again until the busy timeout.
void SwitchToWal(SqlDatabase& db)
{
    QDeadlineTimer deadline(SqlDatabase::BusyTimeoutMs);
    for (;;) {
        try {
            db.Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            return;
        } catch (const EDatabaseError& error) {
            if ((error.Code() & 0xFF) != SQLITE_BUSY || deadline.hasExpired())
                throw;
        }
        QThread::msleep(5);
    }
}

QString Utf8ToString(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Whether the file is an SQLite database in write-ahead-log mode (its header says so) without a log
// beside it: then the file holds every page.
bool IsWalDatabaseWithoutLog(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayView("SQLite format 3", 16)) &&
           header[18] == 2 && header[19] == 2 && !QFileInfo::exists(fileName + QStringLiteral("-wal"));
}

// The end of a partial backup's name: the target's name, the process's id, this; then SQLite's own
// suffixes of the files beside it.
const QString PartialBackupSuffix = QStringLiteral(".lorvane-partial");

// Deletes the partial backups (and SQLite's files beside them) that backups into folder left: those
// of processes that have ended, and this process's own (none of its backups runs now). A live
// process's files are left alone, and so is every other entry of the folder.
void RemovePartialBackups(const QString& folder)
{
    static const QRegularExpression ours(QStringLiteral("^(.+)\\.([0-9]{1,10})%1(-journal|-wal|-shm)?$")
                                             .arg(QRegularExpression::escape(PartialBackupSuffix)));
    const QDir dir(folder);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 maker = match.captured(2).toLongLong();
        if (maker != self && IsProcessRunning(maker))
            continue;
        QFile::remove(dir.filePath(name)); // a link goes as the link itself
    }
}
} // namespace

bool IsBusyError(const EDatabaseError& Error) noexcept
{
    return (Error.Code() & 0xff) == SQLITE_BUSY;
}

QString HeldDatabaseMessage(const QString& Problem, const QString& Reason)
{
    return Reason.isEmpty() ? Problem : Problem + QLatin1Char('\n') + Reason;
}

// --- SqlDatabase -------------------------------------------------------------------------------------

SqlDatabase::SqlDatabase() = default;

QStringList SqlDatabase::FilesOf(const QString& FileName)
{
    return {FileName, FileName + QStringLiteral("-wal"), FileName + QStringLiteral("-shm"),
            FileName + QStringLiteral("-journal")};
}

SqlDatabase::~SqlDatabase()
{
    Close();
}

void SqlDatabase::Open(const QString& fileName, OpenMode mode)
{
    Close();
    if (mode != OpenMode::Create) {
        // Something else in the file's place is named as what it is; SQLite would wait on a FIFO.
        if (const std::optional<QString> kind = SafeFiles::NonFileKind(fileName))
            throw EDatabaseError(
                QStringLiteral("The database file \"%1\" is %2, not a file.").arg(fileName, *kind),
                SQLITE_CANTOPEN);
        if (!QFileInfo(fileName).isFile())
            throw EDatabaseError(QStringLiteral("The database file \"%1\" does not exist.").arg(fileName),
                                 SQLITE_CANTOPEN);
    }
    int flags =
        (mode == OpenMode::Inspect ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    QByteArray name = fileName.toUtf8();
    if (mode == OpenMode::Inspect && IsWalDatabaseWithoutLog(fileName)) {
        // Read as it stands: no log and index files are made beside it (a reader of a file it cannot
        // write would leave them there).
        name = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded() +
               QByteArrayLiteral("?mode=ro&immutable=1");
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    FDb = db;
    FFileName = fileName;
    if (rc != SQLITE_OK) {
        const QString message = db ? Utf8ToString(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        Close();
        throw EDatabaseError(QStringLiteral("%1: %2").arg(message, fileName), rc);
    }
    try {
        sqlite3_extended_result_codes(FDb, 1);
        sqlite3_busy_timeout(FDb, BusyTimeoutMs);
        Execute(QStringLiteral("PRAGMA cache_size=-%1").arg(PageCacheKiB));
        if (mode == OpenMode::Inspect)
            for (int option : {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_DEFENSIVE})
                if (sqlite3_db_config(FDb, option, option == SQLITE_DBCONFIG_DEFENSIVE ? 1 : 0, nullptr) !=
                    SQLITE_OK)
                    Raise(sqlite3_extended_errcode(FDb));
        if (sqlite3_create_collation_v2(FDb, "LV_CI_AI", SQLITE_UTF8, nullptr, CollateCiAi, nullptr) !=
            SQLITE_OK)
            Raise(sqlite3_extended_errcode(FDb));
        const int functionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        for (int argc : {2, 3})
            if (sqlite3_create_function_v2(
                    FDb, "like", argc, functionFlags, new LikePatterns, SqlLike, nullptr, nullptr,
                    [](void* p) { delete static_cast<LikePatterns*>(p); }) != SQLITE_OK)
                Raise(sqlite3_extended_errcode(FDb));
        if (sqlite3_create_function_v2(FDb, "lv_fold", 1, functionFlags, nullptr, SqlFold, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            Raise(sqlite3_extended_errcode(FDb));
        // The first read of the file: a file that is no database fails here.
        const int applicationId = QueryValue(QStringLiteral("PRAGMA application_id")).toInt();
        // Write-ahead logging changes the file itself: only for our own databases, never for a foreign
        // file that is merely being looked at.
        if (mode != OpenMode::Inspect) {
            if (mode == OpenMode::Create || applicationId == ApplicationId)
                SwitchToWal(*this);
            Execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
    } catch (const EDatabaseError& error) {
        Close();
        throw EDatabaseError(QStringLiteral("%1: %2").arg(error.Message(), fileName), error.Code());
    }
}

void SqlDatabase::Close() noexcept
{
    if (FDb)
        sqlite3_close_v2(FDb);
    FDb = nullptr;
}

void SqlDatabase::Execute(const QString& sql)
{
    if (!FDb)
        throw EDatabaseError(QStringLiteral("The database is not open."), SQLITE_MISUSE);
    char* error = nullptr;
    const int rc = sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString message = error ? QString::fromUtf8(error) : Utf8ToString(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw EDatabaseError(message, sqlite3_extended_errcode(FDb));
    }
}

QVariant SqlDatabase::QueryValue(const QString& sql)
{
    SqlStatement statement(*this, sql);
    return statement.Step() ? statement.Value(0) : QVariant();
}

qint64 SqlDatabase::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(FDb);
}

int SqlDatabase::Changes() const
{
    return sqlite3_changes(FDb);
}

bool SqlDatabase::InTransaction() const
{
    return FDb && sqlite3_get_autocommit(FDb) == 0;
}

void SqlDatabase::Raise(int code) const
{
    throw EDatabaseError(FDb ? Utf8ToString(sqlite3_errmsg(FDb)) : Utf8ToString(sqlite3_errstr(code)), code);
}

qint64 SqlDatabase::DataVersion() noexcept
{
    try {
        return QueryValue(QStringLiteral("PRAGMA data_version")).toLongLong();
    } catch (const EDatabaseError&) {
        return 0; // counted as no commit
    }
}

QString SqlDatabase::DatabaseHeldProblem()
{
    return QStringLiteral("The Lorvane database is held by another program, which keeps it locked for "
                          "writing; nothing was changed. Please try again later.");
}

void SqlDatabase::WaitForWriteLock(const std::function<void()>& Attempt, const QString& Problem)
{
    for (;;) {
        const qint64 before = DataVersion();
        try {
            Attempt();
            return;
        } catch (const EDatabaseError& error) {
            if (!IsBusyError(error))
                throw;
            // Others wrote meanwhile: the lock moves on, and the next wait may get it.
            if (DataVersion() == before)
                throw EDatabaseError(
                    HeldDatabaseMessage(Problem.isEmpty() ? DatabaseHeldProblem() : Problem, error.Message()),
                    error.Code());
        }
    }
}

QString SqlDatabase::PartialBackupName(const QString& fileName, qint64 processId)
{
    return fileName + QLatin1Char('.') + QString::number(processId) + PartialBackupSuffix;
}

void SqlDatabase::BackupTo(const QString& fileName, const BackupProgress& progress)
{
    if (!FDb)
        throw EDatabaseError(QStringLiteral("The database is not open."), SQLITE_MISUSE);
    const QFileInfo target(fileName);
    // Renamed over the open file, the copy would take its place and the connection's later writes
    // would go to a file that no longer has a name.
    if (IsFile(fileName))
        throw EDatabaseError(
            QStringLiteral("The database cannot be backed up into its own file \"%1\".").arg(fileName),
            SQLITE_CANTOPEN);
    RemovePartialBackups(target.absolutePath());
    // Made beside the target, so that the rename replaces it in one step; new, for the owner only.
    const QString partial = PartialBackupName(target.absoluteFilePath(), QCoreApplication::applicationPid());
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EDatabaseError(
                QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, file.errorString()),
                SQLITE_CANTOPEN);
    } // an empty file: SQLite writes a new database into it
    sqlite3* copy = nullptr;
    auto removePartial = qScopeGuard([&copy, &partial] {
        sqlite3_close_v2(copy);
        for (const QString& file : FilesOf(partial))
            QFile::remove(file);
    });
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(copy ? Utf8ToString(sqlite3_errmsg(copy)) : Utf8ToString(sqlite3_errstr(rc)),
                             rc);
    {
        // One read of this database for all the steps: what other connections commit meanwhile does
        // not reach the copy, which would otherwise start over.
        const bool ownRead = !InTransaction();
        if (ownRead)
            Execute(QStringLiteral("BEGIN"));
        const auto endRead = qScopeGuard([this, ownRead] {
            if (ownRead && InTransaction())
                sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr); // it wrote nothing
        });
        QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema")); // the read begins here
        Copy(FDb, copy, BackupStepPages, progress);
    }
    // The pages came with this database's journal mode; a backup is one file, without a log beside it.
    if (sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(Utf8ToString(sqlite3_errmsg(copy)), sqlite3_extended_errcode(copy));
    rc = sqlite3_close(copy);
    copy = nullptr;
    if (rc != SQLITE_OK)
        throw EDatabaseError(Utf8ToString(sqlite3_errstr(rc)), rc);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
    if (error)
        throw EDatabaseError(QStringLiteral("Cannot write the file \"%1\": %2")
                                 .arg(fileName, QString::fromLocal8Bit(error.message())),
                             SQLITE_CANTOPEN);
    removePartial.dismiss(); // renamed: nothing left to remove
}

bool SqlDatabase::IsFile(const QString& fileName) const
{
    const QString mine = QFileInfo(FFileName).canonicalFilePath();
    return !mine.isEmpty() && QFileInfo(fileName).canonicalFilePath() == mine;
}

void SqlDatabase::CopyFrom(SqlDatabase& source, const QString& HeldProblem, const QString& OthersOpenProblem)
{
    if (!FDb || !source.FDb)
        throw EDatabaseError(QStringLiteral("The database is not open."), SQLITE_MISUSE);
    const auto copy = [&] { WaitForWriteLock([&] { Copy(source.FDb, FDb); }, HeldProblem); };
    const qint64 pageSize = QueryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 sourcePageSize = source.QueryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    if (pageSize == sourcePageSize ||
        QueryValue(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("wal")) {
        copy();
        return;
    }
    // The backup API cannot change the page size of a database in write-ahead-log mode: the copy runs
    // in rollback-journal mode, which only a connection alone on the file can switch to, and the mode
    // comes back afterwards.
    const QString problem =
        OthersOpenProblem.isEmpty()
            ? QStringLiteral("The copy has pages of %1 bytes and the database pages of %2 bytes: it can "
                             "replace the database only while no other program has the database open. "
                             "Please close the other programs that use it and try again.")
                  .arg(sourcePageSize)
                  .arg(pageSize)
            : OthersOpenProblem;
    WaitForWriteLock([this] { Execute(QStringLiteral("PRAGMA journal_mode=DELETE")); }, problem);
    if (QueryValue(QStringLiteral("PRAGMA journal_mode")).toString() != QLatin1String("delete"))
        throw EDatabaseError(problem, SQLITE_BUSY);
    const auto walAgain = qScopeGuard([this] {
        try {
            SwitchToWal(*this);
        } catch (const EDatabaseError&) {
            // The next connection to open the file switches it back.
        }
    });
    copy();
}

// --- SqlStatement ------------------------------------------------------------------------------------

SqlStatement::SqlStatement(SqlDatabase& db, const QString& sql) : FDbRef(db)
{
    if (!db.Handle())
        throw EDatabaseError(QStringLiteral("The database is not open."), SQLITE_MISUSE);
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db.Handle(), text.constData(), int(text.size()), &FStmt, &tail);
    if (rc != SQLITE_OK)
        db.Raise(rc);
    if (!FStmt)
        throw EDatabaseError(QStringLiteral("The statement is empty."), SQLITE_MISUSE);
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw EDatabaseError(QStringLiteral("Only one statement can be prepared at a time."), SQLITE_MISUSE);
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(FStmt);
}

SqlStatement& SqlStatement::Bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull())
        rc = sqlite3_bind_null(FStmt, index);
    else
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(FStmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(FStmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(FStmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // A zero-length blob, not NULL: sqlite3_bind_blob with no data would bind NULL.
            rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(FStmt, index, 0)
                                 : sqlite3_bind_blob64(FStmt, index, bytes.constData(),
                                                       sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            return Bind(index, SqlDateTimeText(value.toDateTime()));
        case QMetaType::QDate:
            return Bind(index, SqlDateText(value.toDate()));
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(FStmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    if (rc != SQLITE_OK)
        FDbRef.Raise(rc);
    return *this;
}

SqlStatement& SqlStatement::Bind(const char* name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(FStmt, name);
    if (index == 0)
        throw EDatabaseError(QStringLiteral("No parameter named %1.").arg(QString::fromUtf8(name)),
                             SQLITE_RANGE);
    return Bind(index, value);
}

int SqlStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(FStmt);
}

bool SqlStatement::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = Utf8ToString(sqlite3_errmsg(FDbRef.Handle()));
    const int code = sqlite3_extended_errcode(FDbRef.Handle());
    sqlite3_reset(FStmt);
    throw EDatabaseError(message, code);
}

void SqlStatement::Exec()
{
    while (Step()) {
    }
    sqlite3_reset(FStmt);
}

void SqlStatement::Reset(bool clearBindings)
{
    sqlite3_reset(FStmt);
    if (clearBindings)
        sqlite3_clear_bindings(FStmt);
}

int SqlStatement::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

QString SqlStatement::ColumnName(int column) const
{
    return Utf8ToString(sqlite3_column_name(FStmt, column));
}

QString SqlStatement::ColumnDeclType(int column) const
{
    return Utf8ToString(sqlite3_column_decltype(FStmt, column));
}

bool SqlStatement::IsNull(int column) const
{
    return sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

QVariant SqlStatement::Value(int column) const
{
    switch (sqlite3_column_type(FStmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(FStmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(FStmt, column));
    case SQLITE_TEXT:
        return QVariant(Text(column));
    case SQLITE_BLOB:
        return QVariant(Blob(column));
    default:
        return QVariant();
    }
}

qint64 SqlStatement::Int64(int column) const
{
    return sqlite3_column_int64(FStmt, column);
}

QString SqlStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStmt, column)) : QString();
}

QByteArray SqlStatement::Blob(int column) const
{
    const void* data = sqlite3_column_blob(FStmt, column);
    const int size = sqlite3_column_bytes(FStmt, column);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

SqlStatement::ColumnClass SqlStatement::Class(int column) const
{
    switch (sqlite3_column_type(FStmt, column)) {
    case SQLITE_INTEGER:
        return ColumnClass::Integer;
    case SQLITE_FLOAT:
        return ColumnClass::Float;
    case SQLITE_TEXT:
        return ColumnClass::Text;
    case SQLITE_BLOB:
        return ColumnClass::Blob;
    default:
        return ColumnClass::Null;
    }
}

double SqlStatement::Double(int column) const
{
    return sqlite3_column_double(FStmt, column);
}

QByteArrayView SqlStatement::TextBytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(FStmt, column)) : QByteArrayView();
}

QByteArrayView SqlStatement::BlobBytes(int column) const
{
    const void* data = sqlite3_column_blob(FStmt, column);
    const int size = sqlite3_column_bytes(FStmt, column);
    return data ? QByteArrayView(static_cast<const char*>(data), size) : QByteArrayView();
}

// --- SqlTransaction ----------------------------------------------------------------------------------

SqlTransaction::SqlTransaction(SqlDatabase& db, const QString& HeldProblem) : FDb(db)
{
    FDb.WaitForWriteLock([this] { FDb.Execute(QStringLiteral("BEGIN IMMEDIATE")); }, HeldProblem);
}

SqlTransaction::~SqlTransaction()
{
    Rollback();
}

void SqlTransaction::Commit()
{
    if (!FOpen)
        throw EDatabaseError(QStringLiteral("The transaction has ended already."), SQLITE_MISUSE);
    FDb.Execute(QStringLiteral("COMMIT"));
    FOpen = false;
}

void SqlTransaction::Rollback() noexcept
{
    if (!FOpen)
        return;
    FOpen = false;
    if (FDb.InTransaction())
        sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- date texts --------------------------------------------------------------------------------------

namespace {
// Writes n digits of value at out (value >= 0).
char16_t* PutDigits(char16_t* out, int value, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return out + n;
}

// Reads n digits at text[at]; -1 when they are not all digits.
int Digits(QStringView text, qsizetype at, int n)
{
    if (at + n > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

QString SqlDateText(const QDate& date)
{
    return SqlDateTimeText(date, QTime(0, 0)).left(10);
}

QString SqlDateTimeText(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return QString();
    if (date.year() < 0 || date.year() > 9999) // outside the four-digit years: rare enough for QLocale
        return QLocale::c().toString(QDateTime(date, time), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    char16_t text[19];
    char16_t* p = PutDigits(text, date.year(), 4);
    *p++ = u'-';
    p = PutDigits(p, date.month(), 2);
    *p++ = u'-';
    p = PutDigits(p, date.day(), 2);
    *p++ = u' ';
    p = PutDigits(p, time.hour(), 2);
    *p++ = u':';
    p = PutDigits(p, time.minute(), 2);
    *p++ = u':';
    PutDigits(p, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QString SqlDateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    QDate date = local.date();
    const QTime time = local.time();
    // Rounded to the minute on the wall clock, as smalldatetime rounds.
    int minutes = time.hour() * 60 + time.minute() + (time.second() * 1000 + time.msec() >= 30000 ? 1 : 0);
    if (minutes == 24 * 60) {
        minutes = 0;
        date = date.addDays(1);
    }
    return SqlDateTimeText(date, QTime(minutes / 60, minutes % 60));
}

QDateTime SqlDateTimeFromText(QStringView text)
{
    text = text.trimmed();
    // yyyy-MM-dd, then optionally " hh:mm", ":ss" and ".zzz" (a 'T' may stand for the blank).
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text[4] != u'-' || text[7] != u'-')
        return QDateTime();
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.size() < 16 || (text[10] != u' ' && text[10] != u'T') || text[13] != u':')
        return QDateTime();
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
    int second = 0, msec = 0;
    qsizetype at = 16;
    if (at < text.size()) {
        if (text[at] != u':' || (second = Digits(text, at + 1, 2)) < 0)
            return QDateTime();
        at += 3;
        if (at < text.size()) {
            if (text[at] != u'.')
                return QDateTime();
            int digits = 0;
            for (++at; at < text.size() && digits < 3; ++at, ++digits) {
                const char16_t c = text[at].unicode();
                if (c < u'0' || c > u'9')
                    return QDateTime();
                msec = msec * 10 + (c - u'0');
            }
            if (digits == 0 || at != text.size())
                return QDateTime();
            for (; digits < 3; ++digits)
                msec *= 10;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (hour < 0 || minute < 0 || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}
