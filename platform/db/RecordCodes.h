#pragma once

#include <QString>

class SqlDatabase;

// Record codes of Entries, EntryFiles, Categories and BookmarkSets come from the counter rows of
// s_TableIDs (table names compare ignoring case and accents). Each call is one atomic UPDATE, so two
// connections never receive the same code. An unknown table raises EDatabaseError.
namespace RecordCodes {
// The next code of the table (counter + 1, stored).
int GetNextRecID(SqlDatabase& db, const QString& tableName);
// The first of howMany new codes F .. F + howMany - 1; the counter moves to F + howMany - 1.
// howMany 0 returns counter + 1 and reserves nothing; a negative count raises.
int ReserveNextRecIDs(SqlDatabase& db, const QString& tableName, int howMany);
} // namespace RecordCodes
