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

// Draws in a write transaction of its own, taken up front: it waits for the write lock as every write
// does (SqlTransaction) and says, when the database stays held, that no code was drawn.
qint64 Draw(SqlDatabase& db, const QString& tableName, int step)
{
    if (db.InTransaction())
        return Advance(db, tableName, step); // the caller's transaction holds or takes the lock
    SqlTransaction transaction(
        db, QStringLiteral("The database is held by another program, which keeps it locked for writing; no "
                           "record code of \"%1\" could be drawn. Please try again later.")
                .arg(tableName));
    const qint64 lastId = Advance(db, tableName, step);
    transaction.Commit();
    return lastId;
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
