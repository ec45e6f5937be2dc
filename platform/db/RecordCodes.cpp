#include "db/RecordCodes.h"

#include "db/SchemaNames.h"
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
} // namespace

int GetNextRecID(SqlDatabase& db, const QString& tableName)
{
    return int(Advance(db, tableName, 1));
}

int ReserveNextRecIDs(SqlDatabase& db, const QString& tableName, int howMany)
{
    if (howMany < 0)
        throw EDatabaseError(
            QStringLiteral("Cannot reserve a negative number of record codes (%1).").arg(howMany),
            SQLITE_MISUSE);
    return int(Advance(db, tableName, howMany) - howMany + 1);
}
} // namespace RecordCodes
