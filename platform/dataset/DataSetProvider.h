#pragma once

#include "dataset/DataPacket.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqlDatabase;
class SqlStatement;

// Steps a prepared (and bound) statement to its end and answers its rows as a packet of Unmodified rows.
// Field names are the result's column names. A field's type comes from, in this order: fieldTypes (a
// definition of the same name, ignoring case), the column's declared type as the schema writes it (INT,
// INTEGER -> Integer, SMALLINT and TINYINT -> SmallInt, CLOB -> Memo, DATETEXT and other DATE/TIME types ->
// DateTime, TEXT and CHAR/VARCHAR(n) -> String (of size n), BLOB -> Blob, REAL/FLOAT/DOUBLE/NUMERIC/DECIMAL
// -> Float), or for expression columns the storage class of
// the first value that is not NULL (String when every value is NULL). Give expression columns their types
// ("Occurences" Integer, "ReverseDateModified" Float), so an empty result has them too.
// Date texts stay texts (see TDataPacket); a value that does not convert to its field's type is kept as it
// came. Two columns of the same name raise EDataSetError.
TDataPacket PacketFromQuery(SqlStatement& query, const QList<TFieldDef>& fieldTypes = {});

// What ApplyUpdates did with a change log, row by row in the order applied.
struct TApplyResult
{
    struct TAppliedRow
    {
        qint64 ChangeOrder = 0;         // the row's TPacketRow::ChangeOrder
        std::optional<qint64> Identity; // an inserted row's new identity (see IdentityField)
    };
    QList<TAppliedRow> Applied; // rows applied (a modified row with nothing to write counts)
    QList<qint64> Skipped;      // change orders of rows that failed and were left out
    // The table's identity column (its INTEGER PRIMARY KEY, as the table spells it), empty when it has
    // none; an inserted row that left it NULL receives the identity the table gave it.
    QString IdentityField;
};

// What ApplyUpdates does after a row that fails.
enum class TApplyMode
{
    StopAtFailure,  // raise the row's error; the rows before it stay applied
    SkipFailingRows // leave the row out and go on
};

// Applies a change log (TClientDataSet::Delta()) to one table, row by row in the log's order; the first
// row that fails raises and stops the apply (or, with SkipFailingRows, is left out). The caller holds the
// transaction; each row runs under its own savepoint, so a failing row leaves the table as it was before
// that row. Result, when given, tells which rows were applied (also when the apply raises).
// - Inserted rows: an INSERT of the row's values that are not NULL (NULL fields are left to the table's
//   defaults), for the fields the table has.
// - Modified rows: an UPDATE of the fields whose value differs from the original; nothing when no field
//   of the table changed.
// - Deleted rows: a DELETE.
// Updates and deletes find their row by the original values of every field the table has, compared with
// IS (so NULL matches NULL), Memo and Blob fields excepted. Unless exactly one row changes, the apply
// raises EDataSetError "Record not found or changed by another user".
// Fields that the table lacks (computed packet columns such as "Occurences") are left out. The columns
// come from PRAGMA table_info; statements bind every value and quote the table's own column names.
class TDataSetProvider final
{
public:
    static inline const QString RecordChangedMessage =
        QStringLiteral("Record not found or changed by another user");

    // Raises EDataSetError when the database has no table of that name (ignoring case).
    TDataSetProvider(SqlDatabase& db, const QString& tableName);

    const QString& TableName() const noexcept { return FTableName; } // as the database spells it
    void ApplyUpdates(const TDataPacket& delta, TApplyResult* result = nullptr,
                      TApplyMode mode = TApplyMode::StopAtFailure);

private:
    SqlDatabase& FDb;
    QString FTableName;
    QStringList FColumns;
    QString FIdentity; // the INTEGER PRIMARY KEY column, empty when none
};
