#include "RecordCodes.h"

#include "SchemaNames.h"
#include "db/SqlDatabase.h"

#include <sqlite3.h>

namespace RecordCodes {
namespace {
// Moves the counter by step and answers its new value, in one statement.
qint64 Advance(SqlDatabase& db, const QString& tableName, int step)
{
    namespace T = Schema::TableIDs;
    SqlStatement statement(db, QStringLiteral("UPDATE %1 SET %2 = %2 + ?1 WHERE %3 = ?2 RETURNING %2")
                                   .arg(T::Table, T::LastId, T::TableName));
    statement.Bind(1, step).Bind(2, tableName);
    if (!statement.Step() || statement.IsNull(0)) {
        statement.Reset();
        throw EDatabaseError(
            QStringLiteral("There is no record-code counter for the table \"%1\".").arg(tableName),
            SQLITE_NOTFOUND);
    }
    const qint64 lastId = statement.Int64(0);
    // The update commits (outside a transaction) only when the statement has run to its end.
    while (statement.Step()) {
    }
    return lastId;
}

bool IsBusy(const EDatabaseError& error)
{
    return (error.Code() & 0xff) == SQLITE_BUSY;
}

// A number that changes whenever another connection commits to the database (0 when it cannot be read).
qint64 CommitsSeen(SqlDatabase& db)
{
    try {
        return db.QueryValue(QStringLiteral("PRAGMA data_version")).toLongLong();
    } catch (const EDatabaseError&) {
        return 0; // counted as no progress
    }
}

// Draws in a write transaction of its own, taken up front. While the write lock is busy the draw waits
// (the connection's busy timeout) and tries again as long as other connections commit meanwhile;
// only a wait during which nobody committed means that the database is held, and raises.
qint64 Draw(SqlDatabase& db, const QString& tableName, int step)
{
    if (db.InTransaction())
        return Advance(db, tableName, step); // the caller's transaction holds or takes the lock
    for (;;) {
        const qint64 before = CommitsSeen(db);
        try {
            SqlTransaction transaction(db);
            const qint64 lastId = Advance(db, tableName, step);
            transaction.Commit();
            return lastId;
        } catch (const EDatabaseError& error) {
            if (!IsBusy(error))
                throw;
            if (CommitsSeen(db) == before)
                throw EDatabaseError(
                    QStringLiteral(
                        "The database is held by another program, which keeps it locked for "
                        "writing; no record code of \"%1\" could be drawn. Please try again later.")
                        .arg(tableName),
                    error.Code());
        }
    }
}
} // namespace

int GetNextRecID(SqlDatabase& db, const QString& tableName)
{
    return int(Draw(db, tableName, 1));
}

int ReserveNextRecIDs(SqlDatabase& db, const QString& tableName, int howMany)
{
    if (howMany < 0)
        throw EDatabaseError(
            QStringLiteral("Cannot reserve a negative number of record codes (%1).").arg(howMany),
            SQLITE_MISUSE);
    return int(Draw(db, tableName, howMany) - howMany + 1);
}
} // namespace RecordCodes
