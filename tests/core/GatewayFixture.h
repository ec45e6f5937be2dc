#pragma once

#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "db/SqlDatabase.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include <QStringList>
#include <QVariantList>

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

// Every statement a connection runs while the trace lives (sqlite3_trace_v2), in order.
class StatementTrace final
{
public:
    explicit StatementTrace(SqlDatabase& db);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    const QStringList& Statements() const noexcept { return FStatements; }
    // BEGIN, COMMIT and ROLLBACK statements (savepoints left out), upper-cased.
    QStringList TransactionSteps() const;
    // The statements that write: INSERT, UPDATE, DELETE.
    QStringList Writes() const;

private:
    static int Traced(unsigned type, void* context, void* statement, void* text);
    SqlDatabase& FDb;
    QStringList FStatements;
};

// A fresh database in the test's LORVANE_HOME, the gateway on it, and a second connection on the same
// file that plays another program (it seeds rows and checks what the gateway wrote).
class GatewayTest : public FreshEnvTest
{
protected:
    void SetUp() override;

    // Runs one statement on the other connection with positional parameters.
    void Exec(const QString& sql, const QVariantList& params = {});
    QVariant Scalar(const QString& sql, const QVariantList& params = {});
    // The column names of a table, in order (PRAGMA table_info).
    QStringList Columns(const QString& table);

    void AddCategory(int code, const QString& name, int parent);
    void AddEntry(int code, const QString& title, int category);
    void AddEntryFile(int code, int entry, const QString& name);

    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    SqlDatabase Other;
};

// Helpers over packets and record sets.
TDataPacket PacketAt(const QVariantList& reply, int index);
QStringList FieldNames(const TDataPacket& packet);
// The values of one field over the rows, in row order.
QVariantList ColumnValues(const TDataPacket& packet, const QString& field);
QVariant DeltaOf(const TClientDataSet& dataSet);
