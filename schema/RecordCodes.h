#pragma once

#include <QString>

class SqlDatabase;

// Record codes of Entries, EntryFiles, Categories and BookmarkSets come from the counter rows of
// s_TableIDs (table names compare ignoring case and accents). Each call is one atomic UPDATE, so two
// connections never receive the same code. An unknown table raises EDatabaseError.
//
// Outside a transaction a draw takes the write lock up front (SqlTransaction) and commits at once.
// While other connections hold the lock it waits and tries again for as long as they keep committing,
// so a draw does not fail among busy writers; it raises EDatabaseError (a busy code, with a message
// saying that no code was drawn and SQLite's reason on a second line) only when a whole busy timeout
// passed without any commit: the database is held. Inside the caller's transaction the draw is part of
// it.
namespace RecordCodes {
// The next code of the table (counter + 1, stored).
int GetNextRecID(SqlDatabase& db, const QString& tableName);
// The first of howMany new codes F .. F + howMany - 1; the counter moves to F + howMany - 1.
// howMany 0 returns counter + 1 and reserves nothing; a negative count raises.
int ReserveNextRecIDs(SqlDatabase& db, const QString& tableName, int howMany);
} // namespace RecordCodes
