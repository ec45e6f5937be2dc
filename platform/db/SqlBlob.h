#pragma once

#include <QString>

class SqlDatabase;

// Large values of one row streamed between a file and the database in pieces (SQLite's incremental
// blob I/O), so that neither side holds the whole value in memory. The row is found by its rowid.
namespace SqlBlobs {
// The largest text or blob value the connection accepts (SQLITE_LIMIT_LENGTH).
qint64 MaxValueLength(SqlDatabase& Db);

// Writes the file FileName into Column of the row RowId of Table, whose value must already be a blob of
// the file's size (zeroblob). Raises EDatabaseError, or Exception when the file cannot be read or does
// not have that size.
void WriteFromFile(SqlDatabase& Db, const QString& Table, const QString& Column, qint64 RowId,
                   const QString& FileName);

// Writes the blob in Column of the row RowId of Table to FileName (replaced once it is complete). Raises
// EDatabaseError, or Exception when the file cannot be written.
void ReadToFile(SqlDatabase& Db, const QString& Table, const QString& Column, qint64 RowId,
                const QString& FileName);
} // namespace SqlBlobs
