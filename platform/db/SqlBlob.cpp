/*
 * Copies one column value between a file and an SQLite blob handle through a single reused buffer,
 * in either direction. TBlob holds the handle for the length of one call and turns SQLite's result
 * codes into exceptions, so the copy loops check only the file side themselves. Both loops run to
 * the size of the opened blob and stop at the first failure; pieces already written to the blob
 * are not undone here.
 */
#include "db/SqlBlob.h"

#include "db/SqlDatabase.h"
#include "shell/SaveFile.h"

#include <QFile>

#include <sqlite3.h>

#include <vector>

namespace SqlBlobs {
namespace {
// The size of one piece.
constexpr int ChunkSize = 256 * 1024;

class TBlob final
{
public:
    // A constructor that throws gets no destructor call, so the failure branch has to close the
    // handle itself.
    TBlob(SqlDatabase& Db, const QString& Table, const QString& Column, qint64 RowId, bool Write) : FDb(Db)
    {
        const int rc = sqlite3_blob_open(Db.Handle(), "main", Table.toUtf8().constData(),
                                         Column.toUtf8().constData(), RowId, Write ? 1 : 0, &FBlob);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(FBlob); // a failed open may still give a handle
            FBlob = nullptr;
            Db.Raise(rc);
        }
    }
    ~TBlob() { sqlite3_blob_close(FBlob); }
    TBlob(const TBlob&) = delete;
    TBlob& operator=(const TBlob&) = delete;

    qint64 Size() const { return sqlite3_blob_bytes(FBlob); }
    void Read(char* Data, int Size, qint64 Offset)
    {
        // The cast loses nothing: SQLite gives a blob's size as an int, and offsets stay below it.
        Check(sqlite3_blob_read(FBlob, Data, Size, int(Offset)));
    }
    void Write(const char* Data, int Size, qint64 Offset)
    {
        Check(sqlite3_blob_write(FBlob, Data, Size, int(Offset)));
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            FDb.Raise(rc);
    }

    SqlDatabase& FDb;
    sqlite3_blob* FBlob = nullptr;
};
} // namespace

qint64 MaxValueLength(SqlDatabase& Db)
{
    // A limit of -1 changes nothing and returns the current one.
    return sqlite3_limit(Db.Handle(), SQLITE_LIMIT_LENGTH, -1);
}

void WriteFromFile(SqlDatabase& Db, const QString& Table, const QString& Column, qint64 RowId,
                   const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("%1 could not be read: %2").arg(FileName, file.errorString()));
    TBlob blob(Db, Table, Column, RowId, true);
    // Incremental writes cannot resize a blob, so the sizes must agree beforehand.
    if (blob.Size() != file.size())
        throw Exception(QStringLiteral("%1 changed while it was stored.").arg(FileName));
    std::vector<char> buffer(ChunkSize);
    for (qint64 offset = 0; offset < blob.Size();) {
        // Capped at what the blob still lacks: 600 KiB goes as 256, 256 and 88 KiB, and a file
        // that grows meanwhile cannot overrun it.
        const qint64 read = file.read(buffer.data(), qMin<qint64>(ChunkSize, blob.Size() - offset));
        // 0 means the file ended before the blob was full.
        if (read <= 0)
            throw Exception(QStringLiteral("%1 could not be read: %2").arg(FileName, file.errorString()));
        blob.Write(buffer.data(), int(read), offset);
        offset += read;
    }
}

void ReadToFile(SqlDatabase& Db, const QString& Table, const QString& Column, qint64 RowId,
                const QString& FileName)
{
    // Opened before the file, so a missing row raises before the target is touched.
    TBlob blob(Db, Table, Column, RowId, false);
    SafeFiles::TSaveFile file(FileName);
    const auto failed = [&] {
        return Exception(QStringLiteral("%1 could not be written: %2").arg(FileName, file.ErrorString()));
    };
    if (!file.Open())
        throw failed();
    std::vector<char> buffer(ChunkSize);
    for (qint64 offset = 0; offset < blob.Size();) {
        const int size = int(qMin<qint64>(ChunkSize, blob.Size() - offset));
        blob.Read(buffer.data(), size, offset);
        if (!file.Write(buffer.data(), size))
            throw failed();
        offset += size;
    }
    if (!file.Commit())
        throw failed();
}
} // namespace SqlBlobs
