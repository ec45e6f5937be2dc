/*
 * Helpers for the gateway tests: they record the SQL a connection runs, seed and read the database
 * over a second connection, and unpack reply packets for comparison. The trace hands itself to
 * SQLite as callback context, collects statements as they start and answers questions by filtering
 * that list. The seeding helpers go through Exec on Other, which SetUp must have opened.
 */
#include "GatewayFixture.h"

#include <sqlite3.h>

StatementTrace::StatementTrace(SqlDatabase& db) : FDb(db)
{
    // SQLite keeps the raw pointer to this object, and a connection has one trace callback: a
    // second trace on it would replace this one.
    sqlite3_trace_v2(FDb.Handle(), SQLITE_TRACE_STMT, &StatementTrace::Traced, this);
}

StatementTrace::~StatementTrace()
{
    if (FDb.Handle())
        sqlite3_trace_v2(FDb.Handle(), 0, nullptr, nullptr);
}

int StatementTrace::Traced(unsigned type, void* context, void*, void* text)
{
    // The text is the SQL as prepared, so parameters appear as ?1, not as their values.
    if (type == SQLITE_TRACE_STMT && text)
        static_cast<StatementTrace*>(context)->FStatements.append(
            QString::fromUtf8(static_cast<const char*>(text)).simplified());
    return 0;
}

QStringList StatementTrace::TransactionSteps() const
{
    QStringList steps;
    for (const QString& s : FStatements) {
        const QString upper = s.toUpper();
        // The prefix also takes BEGIN IMMEDIATE; the exact match on ROLLBACK leaves out ROLLBACK
        // TO a savepoint.
        if (upper.startsWith(QLatin1String("BEGIN")) || upper == QLatin1String("COMMIT") ||
            upper == QLatin1String("ROLLBACK"))
            steps.append(upper);
    }
    return steps;
}

QStringList StatementTrace::Writes() const
{
    QStringList writes;
    for (const QString& s : FStatements)
        for (const auto* verb : {"INSERT", "UPDATE", "DELETE"})
            if (s.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
                writes.append(s);
    return writes;
}

void GatewayTest::SetUp()
{
    Other.Open(FileName);
}

void GatewayTest::Exec(const QString& sql, const QVariantList& params)
{
    SqlStatement statement(Other, sql);
    // SQLite numbers parameters from 1, so params[0] goes to ?1.
    for (int i = 0; i < params.size(); ++i)
        statement.Bind(i + 1, params[i]);
    statement.Exec();
}

QVariant GatewayTest::Scalar(const QString& sql, const QVariantList& params)
{
    SqlStatement statement(Other, sql);
    for (int i = 0; i < params.size(); ++i)
        statement.Bind(i + 1, params[i]);
    // Without a row the result is an invalid QVariant, whose toInt() is 0 just like a stored 0.
    return statement.Step() ? statement.Value(0) : QVariant();
}

QStringList GatewayTest::Columns(const QString& table)
{
    QStringList names;
    SqlStatement statement(Other, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    statement.Bind(1, table);
    while (statement.Step())
        names.append(statement.Text(0));
    return names;
}

void GatewayTest::AddCategory(int code, const QString& name, int parent)
{
    Exec(QStringLiteral("INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (?1, 'G', ?2, ?3)"),
         {code, name, parent});
}

void GatewayTest::AddEntry(int code, const QString& title, int category)
{
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, DateCreated, Title, Category) "
                        "VALUES (?1, 'G', '2024-03-05 10:15:00', ?2, ?3)"),
         {code, title, category});
}

void GatewayTest::AddEntryFile(int code, int entry, const QString& name)
{
    Exec(QStringLiteral(
             "INSERT INTO EntryFiles (Code, Entry, Type, Name, FileSize) VALUES (?1, ?2, 1, ?3, 10)"),
         {code, entry, name});
}

TDataPacket PacketAt(const QVariantList& reply, int index)
{
    EXPECT_LT(index, reply.size());
    // EXPECT_LT only records the failure and goes on, so this check keeps the index in range.
    if (index >= reply.size())
        return {};
    EXPECT_EQ(reply[index].metaType(), QMetaType::fromType<TDataPacket>());
    return reply[index].value<TDataPacket>();
}

QStringList FieldNames(const TDataPacket& packet)
{
    QStringList names;
    for (const TFieldDef& field : packet.Fields)
        names.append(field.Name);
    return names;
}

QVariantList ColumnValues(const TDataPacket& packet, const QString& field)
{
    const int index = packet.FieldIndex(field);
    // An unknown field fails the test by name and gives an empty list.
    EXPECT_GE(index, 0) << field.toStdString();
    QVariantList values;
    if (index >= 0)
        for (const TPacketRow& row : packet.Rows)
            values.append(row.Values[index]);
    return values;
}

QVariant DeltaOf(const TClientDataSet& dataSet)
{
    return QVariant::fromValue(dataSet.Delta());
}
