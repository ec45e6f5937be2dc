#pragma once

#include "DatabaseCheck.h"

#include <QString>
#include <QStringList>

#include <functional>

class SqlDatabase;

// Creates the Lorvane database file (DatabaseCheck.h checks an existing one).
//
// The creation script (tables, keys, seed rows, then the export templates) is kept in the program's
// resources; the search index and the category counts follow it (SchemaUpgrade::CreationSteps). It is a
// sequence of batches, each ended by a line that holds only "GO" (letter case and blanks around it do not
// matter).
namespace DatabaseCreator {
// Called with the text of each batch just before it runs.
using BatchObserver = std::function<void(const QString& batch)>;
// Called on the new database after the last batch, inside the creation's transaction, to add rows
// of the caller's; what it throws fails the creation like a failing batch.
using Completion = std::function<void(SqlDatabase& db)>;

// The whole creation script: the schema and seed rows followed by the templates.
QString CreationScript();

// The batches of a script: the text before each line that holds only "GO". Text after the last such
// line is a batch too; batches holding only blanks are dropped.
QStringList SplitBatches(const QString& script);

// Creates the database file fileName with the creation script.
// Creates its folder (mode 0700, with missing parents); refuses when the file exists already. The
// database is built in a temporary file beside it (TemporaryFileName, mode 0600): every batch in one
// BEGIN IMMEDIATE transaction, on a connection that has the collation LV_CI_AI, stamped with
// SqlDatabase::ApplicationId and SchemaVersion, made one file (its write-ahead log folded in) and
// written to disk. Only then is it moved to fileName,
// never over a file that has appeared there meanwhile, and the folder is written to disk. So a
// failure, or a kill at any moment, leaves nothing in fileName's place, or the complete database.
// On a failure the temporary file (with SQLite's files beside it) is deleted and the error passes on:
// an EDatabaseError with SQLite's message for a failing batch. Before it starts, the creation deletes
// the temporary files that earlier creations in this folder left (killed), once the processes that
// made them have ended; nothing else in the folder is touched.
void CreateDatabase(const QString& fileName, const BatchObserver& observer = {},
                    const Completion& completion = {});
// The same with a given script in place of the creation script.
void CreateDatabaseFromScript(const QString& fileName, const QString& script,
                              const BatchObserver& observer = {}, const Completion& completion = {});

// The temporary file in which the process processId creates the database fileName: beside it, named
// "<file name>.<process id>.creating".
QString TemporaryFileName(const QString& fileName, qint64 processId);

// The tables, views and columns of a database of this program's schema version, as the creation
// script makes them: what CheckLorvaneDatabase compares a database with. Worked out when the program is
// built (the build runs ScriptSchemaShape in the tool lorvane_shapegen and compiles what it gives), so
// no start spends the milliseconds of running the script.
const TSchemaShape& LatestSchemaShape();
// The same, worked out now: the creation script run in an in-memory database.
TSchemaShape ScriptSchemaShape();
} // namespace DatabaseCreator
