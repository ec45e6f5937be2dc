/*
 * Moves data between an SQLite table and in-memory packets, in both directions. PacketFromQuery
 * names the fields before it steps the query, gathers the rows, and then types from the data those
 * columns that neither a hint nor a declaration settled. TDataSetProvider learns the table's
 * spelling, columns and identity once, when it is built, and ApplyUpdates relies on them to turn
 * changed rows into INSERT, UPDATE and DELETE statements. The caller is to hold the transaction,
 * since a row adds no more than a savepoint inside it.
 */
#include "dataset/DataSetProvider.h"

#include "db/SqlDatabase.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <deque>
#include <optional>

namespace {
// Searches the upper-cased declaration for known parts, so the order of the tests decides when
// several match: DATETEXT is a DateTime because DATE is tried before TEXT. An empty declaration,
// as an expression column has, or an unknown one such as BOOLEAN gives nullopt, which leaves the
// type to the values.
std::optional<TFieldDef> TypeFromDeclaration(const QString& name, const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return std::nullopt;
    const auto has = [&d](const char* part) { return d.contains(QLatin1String(part)); };
    if (has("INT"))
        return TFieldDef{name,
                         (has("SMALLINT") || has("TINYINT")) ? TFieldType::SmallInt : TFieldType::Integer, 0};
    if (has("CLOB"))
        return TFieldDef{name, TFieldType::Memo, 0};
    if (has("DATE") || has("TIME"))
        return TFieldDef{name, TFieldType::DateTime, 0};
    if (has("CHAR") || has("TEXT")) {
        // Finds a length only when a single number stands in the brackets: VARCHAR(40) gives 40,
        // plain TEXT gives 0.
        static const QRegularExpression sizeRx(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch m = sizeRx.match(d);
        return TFieldDef{name, TFieldType::String, m.hasMatch() ? m.captured(1).toInt() : 0};
    }
    if (has("BLOB") || has("IMAGE") || has("BINARY"))
        return TFieldDef{name, TFieldType::Blob, 0};
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL"))
        return TFieldDef{name, TFieldType::Float, 0};
    return std::nullopt;
}

// Serves columns of no known type. Text and anything unlisted falls to String, so SmallInt, Memo
// and DateTime are never chosen from a value.
TFieldType TypeFromValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return TFieldType::Integer;
    case QMetaType::Double:
        return TFieldType::Float;
    case QMetaType::QByteArray:
        return TFieldType::Blob;
    default:
        return TFieldType::String;
    }
}

// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b". Otherwise the name would
// end at that quote and break the statement.
QString Quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Two NULLs are the same whatever type their QVariants carry, and a NULL differs from every value,
// 0 included, so clearing a field counts as a change.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// Originals are bound exactly as they were read: a date goes back as its full text, seconds included.
QVariant WhereValue(const QVariant& original)
{
    if (original.typeId() == QMetaType::QDateTime)
        return QVariant(DataValues::DateTimeText(original.toDateTime()));
    return original;
}

bool FindsRowBy(TFieldType type)
{
    return type != TFieldType::Memo && type != TFieldType::Blob;
}

// One name serves every row, since a row's savepoint is released, after success or after its
// rollback, before the next row opens its own.
const QString RowSavepoint = QStringLiteral("lv_apply_row");
} // namespace

TDataPacket PacketFromQuery(SqlStatement& query, const QList<TFieldDef>& fieldTypes)
{
    const int n = query.ColumnCount();
    TDataPacket packet;
    // Wraps the hints in a packet just to look them up with FieldIndex, which ignores case.
    TDataPacket hints(fieldTypes);
    std::vector<bool> typed(size_t(n), true);
    for (int c = 0; c < n; ++c) {
        const QString name = query.ColumnName(c);
        if (packet.FieldIndex(name) >= 0)
            throw EDataSetError(QStringLiteral("Duplicate field name '%1'").arg(name));
        const int h = hints.FieldIndex(name);
        if (h >= 0) {
            TFieldDef def = fieldTypes[h];
            def.Name = name;
            packet.Fields.append(def);
        } else if (const auto def = TypeFromDeclaration(name, query.ColumnDeclType(c))) {
            packet.Fields.append(*def);
        } else {
            // String is provisional: the pass after the rows replaces it by the type of the first
            // value that is not NULL.
            packet.Fields.append(TFieldDef{name, TFieldType::String, 0});
            typed[size_t(c)] = false;
        }
    }
    // A whole number in a floating-point field becomes a double; every other value stays as it came.
    std::vector<bool> floats(size_t(n), false);
    // Untyped columns are left out, as their type is not known until the rows are in: values 3 and
    // then 2.5 make the field Integer and keep 2.5 as a double.
    for (int c = 0; c < n; ++c)
        floats[size_t(c)] = typed[size_t(c)] && packet.Fields[c].DataType == TFieldType::Float;
    // The rows are gathered first and moved into the packet's list once their number is known.
    std::deque<TRowValues> rows;
    TRowValuesBuilder builder;
    while (query.Step()) {
        for (int c = 0; c < n; ++c) {
            // Reads by the storage class of this one value, not by the field's type, because an
            // SQLite column may hold different classes from row to row.
            switch (query.Class(c)) {
            case SqlStatement::ColumnClass::Null:
                builder.AppendNull();
                break;
            case SqlStatement::ColumnClass::Integer:
                if (floats[size_t(c)])
                    builder.AppendFloat(double(query.Int64(c)));
                else
                    builder.AppendInteger(query.Int64(c));
                break;
            case SqlStatement::ColumnClass::Float:
                builder.AppendFloat(query.Double(c));
                break;
            case SqlStatement::ColumnClass::Text: {
                const QByteArrayView text = query.TextBytes(c);
                builder.AppendText(text.data(), text.size());
                break;
            }
            case SqlStatement::ColumnClass::Blob: {
                const QByteArrayView bytes = query.BlobBytes(c);
                builder.AppendBytes(bytes.data(), bytes.size());
                break;
            }
            }
        }
        rows.push_back(builder.Take());
    }
    packet.Rows.reserve(qsizetype(rows.size()));
    while (!rows.empty()) {
        packet.Rows.append(TPacketRow{std::move(rows.front()), TUpdateStatus::Unmodified, {}, 0});
        rows.pop_front();
    }
    for (int c = 0; c < n; ++c) {
        if (typed[size_t(c)])
            continue;
        for (const TPacketRow& row : std::as_const(packet.Rows))
            if (row.Values.KindAt(c) != TValueKind::Null) {
                packet.Fields[c].DataType = TypeFromValue(row.Values.at(c));
                break;
            }
    }
    return packet;
}

// ---------------------------------------------------------------------------------------------------------

TDataSetProvider::TDataSetProvider(SqlDatabase& db, const QString& tableName) : FDb(db)
{
    // Accepts tables only, not views. The schema's spelling then replaces the caller's, for the
    // column query below and the SQL of ApplyUpdates.
    SqlStatement table(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                                          "COLLATE NOCASE"));
    table.Bind(1, tableName);
    if (!table.Step())
        throw EDataSetError(QStringLiteral("Table '%1' not found").arg(tableName));
    FTableName = table.Text(0);
    SqlStatement columns(db, QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?1)"));
    columns.Bind(1, FTableName);
    int keyColumns = 0;
    QString integerKey;
    while (columns.Step()) {
        FColumns.append(columns.Text(0));
        // pk is 0 for a column outside the primary key. The type must be exactly INTEGER, because
        // SQLite keeps an INT PRIMARY KEY apart from the rowid.
        if (columns.Int64(2) > 0) {
            ++keyColumns;
            if (columns.Text(1) == QLatin1String("INTEGER"))
                integerKey = columns.Text(0);
        }
    }
    // Only a single INTEGER PRIMARY KEY is the rowid, whose value an insert reports.
    if (keyColumns == 1)
        FIdentity = integerKey;
}

void TDataSetProvider::ApplyUpdates(const TDataPacket& delta, TApplyResult* result, TApplyMode mode)
{
    // Comes first so that nothing is written from a malformed packet and the value lists can be
    // indexed by field below.
    delta.Validate();
    TApplyResult local;
    TApplyResult& outcome = result ? *result : local;
    outcome = TApplyResult();
    outcome.IdentityField = FIdentity;
    const int n = int(delta.Fields.size());
    QStringList column(n); // the table's spelling of each field, empty for fields the table lacks
    for (int i = 0; i < n; ++i)
        for (const QString& c : std::as_const(FColumns))
            if (c.compare(delta.Fields[i].Name, Qt::CaseInsensitive) == 0) {
                column[i] = c;
                break;
            }

    QList<const TPacketRow*> rows;
    for (const TPacketRow& row : delta.Rows)
        if (row.Status != TUpdateStatus::Unmodified)
            rows.append(&row);
    // A packet from Data() comes in record order, so it has to be sorted. If key 5 was deleted (1)
    // and then inserted anew (2), applying the insert first would clash with the old row.
    std::stable_sort(rows.begin(), rows.end(), [](const TPacketRow* a, const TPacketRow* b) {
        return a->ChangeOrder < b->ChangeOrder;
    });

    int identity = -1; // the identity's field in the delta
    // The test for an empty FIdentity is needed because a field the table lacks also has an empty
    // column name and would match it.
    for (int i = 0; i < n; ++i)
        if (!FIdentity.isEmpty() && column[i] == FIdentity)
            identity = i;

    const QString table = Quoted(FTableName);
    for (const TPacketRow* row : std::as_const(rows)) {
        QString sql;
        QVariantList params;
        // Adds its values to params, so it must run after the SET values are in: placeholders are
        // bound by position.
        const auto addWhere = [&]() {
            QStringList terms;
            for (int i = 0; i < n; ++i) {
                if (column[i].isEmpty() || !FindsRowBy(delta.Fields[i].DataType))
                    continue;
                terms.append(Quoted(column[i]) + QStringLiteral(" IS ?"));
                params.append(WhereValue(row->OriginalValues[i]));
            }
            // With no term at all the statement would reach every row of the table, so it raises
            // instead.
            if (terms.isEmpty())
                throw EDataSetError(
                    QStringLiteral("Table '%1' has no field to find the record by").arg(FTableName));
            sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
        };

        switch (row->Status) {
        case TUpdateStatus::Inserted: {
            QStringList names;
            for (int i = 0; i < n; ++i)
                if (!column[i].isEmpty() && !row->Values[i].isNull()) {
                    names.append(Quoted(column[i]));
                    params.append(row->Values[i]);
                }
            // When every field is NULL there is no column to name, and SQLite takes no INSERT with
            // empty lists.
            if (names.isEmpty())
                sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
            else
                sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                      QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                      QLatin1Char(')');
            break;
        }
        case TUpdateStatus::Modified: {
            QStringList sets;
            for (int i = 0; i < n; ++i)
                if (!column[i].isEmpty() && !SameValue(row->Values[i], row->OriginalValues[i])) {
                    sets.append(Quoted(column[i]) + QStringLiteral(" = ?"));
                    params.append(row->Values[i]);
                }
            if (sets.isEmpty()) {
                outcome.Applied.append({row->ChangeOrder, std::nullopt});
                continue; // only fields the table lacks changed
            }
            // Changing Name from a to b in the row with Id 7 gives SET "Name" = ? WHERE "Id" IS ?
            // AND "Name" IS ?, bound to b, 7 and a.
            sql =
                QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
            addWhere();
            break;
        }
        case TUpdateStatus::Deleted:
            sql = QStringLiteral("DELETE FROM ") + table;
            addWhere();
            break;
        case TUpdateStatus::Unmodified:
            continue;
        }

        FDb.Execute(QStringLiteral("SAVEPOINT ") + RowSavepoint);
        // Rolling back to a savepoint leaves it open, hence the RELEASE. Exceptions are held in
        // because this runs from a scope guard's destructor, where one that escaped would end the
        // program.
        const auto undoRow = [this] {
            try {
                FDb.Execute(QStringLiteral("ROLLBACK TO ") + RowSavepoint);
                FDb.Execute(QStringLiteral("RELEASE ") + RowSavepoint);
            } catch (const Exception&) {
                // The row's own failure is the one to report.
            }
        };
        TApplyResult::TAppliedRow applied{row->ChangeOrder, std::nullopt};
        bool failed = true;
        {
            // Whatever stops the row, caught here or passing on, undoes it when this block is left.
            auto undoOnFailure = qScopeGuard(undoRow);
            try {
                // Declared inside the try, the statement is destroyed before the guard outside it
                // rolls the row back.
                SqlStatement statement(FDb, sql);
                for (int p = 0; p < params.size(); ++p)
                    statement.Bind(p + 1, params[p]);
                statement.Exec();
                // 0 means that no row still has the original values, 2 or more that they do not
                // single out one row; either way the guard undoes what was written.
                if (FDb.Changes() != 1)
                    throw EDataSetError(RecordChangedMessage);
                // Read before the next insert can replace it, and only when the row did not bring
                // an identity of its own.
                if (row->Status == TUpdateStatus::Inserted && !FIdentity.isEmpty() &&
                    (identity < 0 || row->Values[identity].isNull()))
                    applied.Identity = FDb.LastInsertRowId();
                undoOnFailure.dismiss();
                failed = false;
            } catch (const Exception&) {
                if (mode == TApplyMode::StopAtFailure)
                    throw;
            }
        }
        if (failed) {
            outcome.Skipped.append(row->ChangeOrder);
            continue;
        }
        // Keeps the row's change as part of the caller's transaction. The row is listed as applied
        // only once this has succeeded.
        FDb.Execute(QStringLiteral("RELEASE ") + RowSavepoint);
        outcome.Applied.append(applied);
    }
}
