#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlDatabase;

// The tables and views of a schema with their columns, in the order the schema made them: what the
// check compares. Names as the schema spells them; they compare ignoring letter case.
struct TSchemaTable
{
    QString Name;
    QString Kind; // "table", "view" or "virtual" (as PRAGMA table_list tells)
    QStringList Columns;
};
using TSchemaShape = QList<TSchemaTable>;

// The shape of the open database's schema. SQLite's own tables and the shadow tables of virtual
// tables are left out. Raises EDatabaseError when the schema cannot be read.
TSchemaShape SchemaShapeOf(SqlDatabase& Db);

// Whether a database is a complete Lorvane database: it carries Lorvane's application id and a schema
// version this program knows (its own, or an older one that SchemaUpgrade brings up to it), and it has
// the tables, views and columns of that version. Latest is the shape of this program's schema
// version as the creation routine makes it (DatabaseCreator::LatestSchemaShape). A database of that
// version must have its shape. One of an older version must become it through the upgrade steps: the
// check runs them on an empty copy of its schema, in memory, and compares what they make; a schema
// they cannot upgrade is not complete either. So the shape of each version follows from the code that
// creates and upgrades the schema. Tables the schema does not know are allowed; unknown columns of its
// tables are not.
//
// The one check of the database wizard, which adopts such a file, of the gateway, which upgrades an
// older one after it and refuses any other, and of the restore, which copies such a file in.
struct TDatabaseCheck
{
    bool Complete = false; // a complete Lorvane database of a version this program knows
    QString Problem;       // why not, for the user, naming the file; empty when complete
};

// Whether the open connection's file carries Lorvane's application id; a read that fails answers false.
bool IsLorvaneDatabase(SqlDatabase& Db);

// The check on an open connection; a read that fails is a problem, not an error. Nothing in the
// database changes.
TDatabaseCheck CheckLorvaneDatabase(SqlDatabase& Db, const TSchemaShape& Latest);

// The check of a file, opened only for it (never created). A missing, empty, foreign or damaged file
// is not complete. Nothing in the file changes, its journal mode included.
TDatabaseCheck CheckLorvaneDatabaseFile(const QString& FileName, const TSchemaShape& Latest);
