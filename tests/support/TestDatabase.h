#pragma once

#include <QString>

class SqlDatabase;

// Real Lorvane databases for tests, made by the wizard's own creation routine.
namespace TestDatabase {
// The pristine database of this test program: made once, on first use, in a temporary folder that
// lives as long as the program. Tests copy it; they never write to it.
QString PristineFileName();

// A copy of the pristine database at AppPaths::DatabaseFileName(), in the database folder of the
// running test's LORVANE_HOME (created when missing); answers its path. A file already there is
// replaced. Throws Exception when the copy fails.
QString MakeFresh();

// MakeFresh, then the schema taken back to an older version (1 to the latest) as that version had it,
// rows and all: version 4 keeps no category counts, version 3 has no search index, versions 1 and 2 keep the
// archives in the entries' rows.
QString MakeFreshOfVersion(int Version);
// The schema of the open database, of the latest version, taken back to Version in the same way.
void TakeBackToVersion(SqlDatabase& Db, int Version);

// Whether anything of the database FileName is there: the file or one of SQLite's files beside it, or
// a link in its place.
bool AnyFileOf(const QString& FileName);
} // namespace TestDatabase
