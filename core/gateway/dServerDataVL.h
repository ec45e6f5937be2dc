#pragma once

#include "dConnectionVL.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class SqlDatabase;
class TDataPacket;
class TSqlParameters;
struct TApplyResult;

// The server side of the gateway: every statement of the program's requests, in SQLite's dialect. The
// gateway makes one for each call, runs one method and frees it. Every value that comes from outside the
// program's own constants (names, texts, codes, lists of codes) is a bound parameter; lists of codes are
// checked to be integers and bound as one JSON array.
//
// Reads answer one packet per statement. The applies hand each change log to a TDataSetProvider, which
// writes the fields the table has (computed packet columns such as Occurences are left out), finds
// updated and deleted rows by their original values and raises on the first row that fails.
class TdmServerData final
{
public:
    explicit TdmServerData(SqlDatabase& Connection);
    TdmServerData(const TdmServerData&) = delete;
    TdmServerData& operator=(const TdmServerData&) = delete;

    SqlDatabase& GetConnection() const noexcept { return FConnection; }

    // Reads. An entry's archive is not in its packet (Entries.Items stays NULL): archives travel as
    // files (SaveEntryItemsToFile, ApplyEntries) between them and EntryItems.
    QVariantList FetchEntry(int Code);
    // Writes the entry's archive to FileName; false (and no file written) when the entry has none.
    bool SaveEntryItemsToFile(int Code, const QString& FileName);
    // The largest archive an entry can hold.
    qint64 MaxEntryItemsSize();
    QVariantList FetchCategories(int Parent);
    QVariantList FetchBooks();
    QVariantList FetchBookmarkSets();
    QVariantList FetchBookmarkSet(int Code);
    QVariantList FetchSettingRows(const QString& User, const QString& Computer);
    QVariantList FetchCharsets();
    QVariantList FetchTemplate(const QString& Id);
    // One packet per request, in order; each text must hold one statement.
    QVariantList FetchQueries(const QList<TQueryRequest>& Request);

    // Counts (0 when no row matches).
    int CountCategoryEntries(int CategoryCode);
    // Where is pasted into the statement: only conditions the program writes itself, never user text.
    int CountEntries(const QString& Where);

    // Writes without a change log: one statement each, in a transaction of its own, so that it waits
    // for the write lock as every write does (SqlTransaction).
    // 1 when the delete ran, 0 when it raised (the error is not passed on).
    int DeleteEntryRows(const QString& CodeList);
    void SetEntriesCategory(const QString& CodeList, int CategoryCode);
    // Request: [UserCode, ListCode, Text]. Inserts the item unless the list holds the text already,
    // compared ignoring letter case and accents, whatever user added it.
    void AddMRUItem(const QVariantList& Request);

    // The search. Request: the 19 values of TVeltraneSearchOptions::BuildSearchRequest. Reply: [0,
    // entries packet, entry-files packet], or [2, Null, Null] when the keys cannot be parsed. The
    // entries packet has the standard select list (SearchSelectList) unless the request brings its own;
    // the entry-files packet holds every column of the entry files of the entries found (of every entry
    // when the statement is the plain select of all of them). With UseIndex the search index narrows
    // the rows read (the rows found are the same); without it every row is read. UserCode is not read.
    // Without WithFiles no file is read and the third value is Null (EntryFilesOf reads them later).
    QVariantList SearchEntries(int UserCode, const QVariantList& Request, bool UseIndex = true,
                               bool WithFiles = true);
    // The packet of every column of the entry files of the entries Codes, by entry (none: no rows).
    QVariant EntryFilesOf(const QList<int>& Codes);

    // Maintenance. DatabaseName is the program's database name; the connection's file is the database,
    // so it is not read.
    // [number of entries, of categories, of bookmark sets].
    QVariantList GetDatabaseStatistics();
    // Rebuilds the search index from the rows, then compacts the file (VACUUM) and gives the space
    // back: the write-ahead log is copied into the file and emptied.
    void ShrinkDatabase(const QString& DatabaseName);
    void RebuildSearchIndex();
    // A copy of the whole database into FileName (replaced when it exists; see SqlDatabase::BackupTo).
    void BackupDatabase(const QString& FileName, const QString& DatabaseName);
    // Replaces the database with the one in FileName, after checking it without trusting it: a Lorvane
    // database (application id) of this schema version or an older one (the connection upgrades it when
    // it opens again), whole (PRAGMA integrity_check) and with the tables and columns of its version
    // (CheckLorvaneDatabase). A file refused changes nothing, and nothing is left beside it. A backup of
    // another page size is restored (the database takes its page size) while no other program has the
    // database open; with others on it, and while another program keeps the database locked for
    // writing, the restore is refused in the user's words with SQLite's reason on a second line. The
    // caller reopens the connection afterwards.
    void RestoreDatabase(const QString& FileName, const QString& DatabaseName);

    // Record codes.
    int GetNextRecordId(const QString& TableName);
    int ReserveRecordIds(const QString& TableName, int Count);

    // Applies: one transaction each, rolled back when a row fails; a Null element applies nothing.
    // Results (when given) receives one TApplyResult per element of Deltas once the transaction has
    // committed: the identities of inserted rows, for TClientDataSet::MergeChangeLog.
    // With ItemsFileName, that file becomes the archive of the entry ItemsCode (after the rows).
    void ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr, int ItemsCode = 0,
                      const QString& ItemsFileName = {});
    void ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    void ApplyBookmarkSets(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    void ApplyBookmarkSet(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    // One transaction, each row under its own savepoint: the first row that fails stops the apply, the
    // rows before it are committed, then its error is raised. Result (when given) names the rows
    // committed and the codes of the inserted rows; it stays empty when nothing was committed.
    void ApplySettingRows(const TDataPacket& Delta, TApplyResult* Result = nullptr);
    // A change log that may have been applied already, sent again: in one transaction, every row as
    // ApplySettingRows writes it, except that an inserted key row whose user, computer and key are in
    // the table already is left out, and so is a row that fails (another program changed or removed
    // its row, or this log reached the table before).
    void ResendSettingRows(const TDataPacket& Delta);

private:
    // The entry files of the entries of a JSON array of codes, in its order.
    QVariant EntryFilesOfCodes(const QString& CodesJson);
    QString AddFromClause(const QVariantList& Request) const;
    // The conditions that apply; Candidates, when not empty, is a select of the only codes that can match.
    QString AddWhereClause(const QVariantList& Request, const QString& KeyCondition,
                           const QString& Candidates, TSqlParameters& Parameters) const;

    // Applies element Index of Deltas to Table unless it is Null; what it did goes to Result.
    void ApplyDelta(const QString& Table, const QVariantList& Deltas, int Index, TApplyResult& Result);
    // One transaction over the tables of the elements of Deltas, in order; Then runs last in it.
    void ApplyInTransaction(const QStringList& Tables, const QVariantList& Deltas,
                            QList<TApplyResult>* Results, const std::function<void()>& Then = {});
    // Streams the file into the entry's row of EntryItems (made or replaced).
    void WriteEntryItems(int Code, const QString& FileName);

    SqlDatabase& FConnection;
};
