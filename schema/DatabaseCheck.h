#pragma once

#include <QString>

class SqlDatabase;

// Whether a database is a complete Lorvane database: it carries Lorvane's application id and a schema
// version this program knows (its own, or an older one that SchemaUpgrade brings up to it), and it holds
// every table of the schema that its version has (Schema::TableNames, Schema::SearchIndexTables). The
// one check of the database wizard, which adopts such a file, of the gateway, which upgrades an older
// one first and refuses any other, and of the restore, which copies such a file in.
struct TDatabaseCheck
{
    bool Complete = false; // a complete Lorvane database of a version this program knows
    QString Problem;       // why not, for the user, naming the file; empty when complete
};

// Whether the open connection's file carries Lorvane's application id; a read that fails answers false.
bool IsLorvaneDatabase(SqlDatabase& Db);

// The check on an open connection; a read that fails is a problem, not an error.
TDatabaseCheck CheckLorvaneDatabase(SqlDatabase& Db);

// The check of a file, opened only for it (never created). A missing, empty, foreign or damaged file
// is not complete. Nothing in the file changes, its journal mode included.
TDatabaseCheck CheckLorvaneDatabaseFile(const QString& FileName);
