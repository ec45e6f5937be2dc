#pragma once

#include "GlobalScope.h"

#include "db/SqlDatabase.h"
#include "system/AppPaths.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class TCategories;
class TClientDataSet;
class TDataPacket;
class TVeltraneSearchOptions;
struct TApplyResult;
class TdmServerData;

// One select text of TdmConnection::FetchQueries with the values of its parameters (bound by position).
struct TQueryRequest
{
    QString Sql;
    QVariantList Params;
};

// Takes the packet out of a reply element (no copy of its rows); raises EDataSetError when the element
// is missing or holds no packet.
TDataPacket TakeReplyPacket(QVariantList& Reply, int Index);

// The database gateway: the only way from the rest of the program to the database. It owns the one
// connection, on the embedded database file; there is no server, login or password. The connection
// opens with the first call (or TestConnection) and stays open until CloseDatabase or the gateway goes.
//
// Every database operation creates a fresh TdmServerData, runs exactly one request there and frees it,
// also when the request raises; nothing of it outlives the call.
//
// Shapes: replies are QVariantLists whose elements are packets (QVariant::fromValue(TDataPacket));
// change logs travel the same way, a null QVariant meaning "nothing to apply". Errors raise Exception
// subclasses: EDatabaseError with SQLite's message, EDataSetError "Record not found or changed by another
// user" for an optimistic update that finds no row. The applies of entries, categories and bookmark sets
// run in one transaction each and leave the database as it was when they raise; the settings rows run in
// one transaction that keeps the rows before a failing one. Only TestConnection and DeleteEntryRows
// swallow errors.
class TdmConnection final : public QObject
{
    Q_OBJECT

public:
    explicit TdmConnection(QObject* owner = nullptr, QString fileName = AppPaths::DatabaseFileName());
    ~TdmConnection() override; // closes the connection

    const QString& DatabaseFileName() const noexcept { return FFileName; }

    // --- the connection --------------------------------------------------------------------------------
    // Opens the connection (nothing when it is open) and checks that the file is a complete Lorvane
    // database of this schema version or of an older one (CheckLorvaneDatabase), which it then upgrades
    // (SchemaUpgrade); raises EDatabaseError when it is not, leaving the connection closed and the file
    // as it was.
    void OpenDatabase();
    void CloseDatabase() noexcept;
    // Whether the database can be used: opens and checks it as OpenDatabase does. Never raises; the
    // connection stays open after a success and is closed after a failure.
    bool TestConnection() noexcept;
    // Why the last TestConnection failed: the database's reason, naming the file; empty after a success.
    const QString& ConnectionError() const noexcept { return FConnectionError; }
    // The open connection (opened and checked when closed); the server module runs on it.
    SqlDatabase& GetConnection();
    // Always true (1 view, 2 modify, 4 delete); no database call.
    bool HasObjectRight(int Code, int Right) const;

    // --- counts ----------------------------------------------------------------------------------------
    // True when at least one entry belongs to the category.
    bool CategoryHasEntries(int CategoryCode);
    // The number of entries, of all when Where is empty. Where is a condition the program writes itself
    // and is pasted into the statement: it must never carry a text typed by the user or read from a row.
    int CountEntries(const QString& Where);

    // --- writes without a change log -------------------------------------------------------------------
    // Deletes the entries of CodeList (codes joined by commas, "3,10,7"); 1 when the delete ran, 0 when it
    // failed (for a list that is not one of integers too). Codes that do not exist delete nothing.
    int DeleteEntryRows(const QString& CodeList);
    // Moves the entries of CodeList to the category; raises EConvertError for a list that is not one of
    // integers.
    void SetEntriesCategory(const QString& CodeList, int CategoryCode);
    // Adds Text to the MRU list as the user UserCode's, unless the list holds it already in any letter
    // case or accents, whoever typed it.
    void AddMRUItem(int UserCode, int ListCode, const QString& Text);

    // --- record codes ----------------------------------------------------------------------------------
    // The counters of s_TableIDs: "Entries", "EntryFiles", "Categories", "BookmarkSets" (letter case does
    // not matter).
    int NewEntryCode();
    int GetNextRecordId(const QString& TableName);
    // The first of Count consecutive new codes of the table.
    int ReserveRecordIds(const QString& TableName, int Count);

    // --- reads -----------------------------------------------------------------------------------------
    // [entries packet, entryfiles packet]; code 0 gives both empty with every column. The entry's
    // archive is not in the packet (its column Items stays NULL): it is kept in a row of its own and
    // travels in pieces between the database and a file, never whole in memory.
    QVariantList FetchEntry(int Code);
    // Writes the archive of the entry to FileName (replaced once complete); false, writing nothing,
    // when the entry has no archive or does not exist.
    bool SaveEntryItemsToFile(int Code, const QString& FileName);
    // The largest archive (in bytes) the database accepts for one entry.
    qint64 MaxEntryItemsSize();
    // [categories packet with the integer Occurences]; Parent 0 gives every category.
    QVariantList FetchCategories(int Parent);
    QVariantList FetchBooks();               // [books packet]
    QVariantList FetchBookmarkSets();        // [bookmark sets packet]
    QVariantList FetchBookmarkSet(int Code); // [bookmark set packet, bookmarks packet]
    // [settings packet]: rows whose user is "ALL" or User, or whose computer is "ALL" or Computer,
    // ordered by user, computer and key.
    QVariantList FetchSettingRows(const QString& User, const QString& Computer);
    QVariantList FetchCharsets();                  // [packet of usercode and name, ordered by name]
    QVariantList FetchTemplate(const QString& Id); // [packet of the template's text; empty when none]
    // Record set i receives the packet of select text i; record sets beyond the texts stay untouched.
    // Raises, running nothing, when there are fewer record sets than texts or one is missing.
    void FetchQueries(const QList<TQueryRequest>& Sql, const QList<TClientDataSet*>& DataSets);

    // --- the search ------------------------------------------------------------------------------------
    // Runs the search of Options (sub-categories from Tree, when given) for the user UserCode (0: none):
    // [0, entries packet, entry-files packet], or [2, Null, Null] when the keys cannot be parsed
    // (TdmServerData::SearchEntries).
    // Without WithFiles the entry files are not read (Null in their place); FetchEntryFiles reads them.
    QVariantList SearchEntries(int UserCode, const TVeltraneSearchOptions& Options, const TCategories* Tree,
                               bool WithFiles = true);
    // The packet of the entry files of the entries Codes.
    TDataPacket FetchEntryFiles(const QList<int>& Codes);
    // Whether searches are narrowed through the search index (the default); without it every row is read,
    // with the same rows found.
    void SetSearchIndexUsed(bool Used) noexcept { FSearchIndexUsed = Used; }
    bool SearchIndexUsed() const noexcept { return FSearchIndexUsed; }

    // --- maintenance -----------------------------------------------------------------------------------
    // The program's database name; the connection's file is the database, so the operations below take
    // it as their callers give it and do not read it.
    static inline const QString LorvaneDatabase = QStringLiteral("Lorvane");
    void GetDatabaseStatistics(int& EntryCount, int& CategoryCount, int& BookmarkSetCount);
    // Rebuilds the search index and compacts the file.
    void ShrinkDatabase(const QString& DatabaseName);
    // Writes a copy of the database to FileName, replacing that file when it exists (a failure leaves it).
    // The hook of SetBeforeBackup runs first; what it raises stops the backup.
    void BackupDatabase(const QString& FileName, const QString& DatabaseName);
    // Hook runs before every backup copies the database: whoever holds changes of the run in memory that
    // belong in the database (the settings store's change log) writes them there. Set by the main data
    // module while it lives; an empty one clears it.
    void SetBeforeBackup(std::function<void()> Hook) { FBeforeBackup = std::move(Hook); }
    // Replaces the database with the backup in FileName when it is a whole Lorvane database of this
    // schema version or an older one; a file refused raises and changes nothing. Then the connection
    // opens afresh (upgrading an older schema) and DatabaseRestored is emitted: whoever holds rows of the
    // former database in memory (the settings store, the category tree, the lists) reads them again
    // instead of writing them back.
    void RestoreDatabase(const QString& FileName, const QString& DatabaseName);

    // --- applies ---------------------------------------------------------------------------------------
    // Results, when given, receives one TApplyResult per change log once the apply has committed: a record
    // set merges its log with it (TClientDataSet::MergeChangeLog), so inserted rows know their identity.
    // [entries log or Null, entryfiles log or Null]; with ItemsFileName, the file then becomes the archive
    // of the entry ItemsCode (its row must exist by then), in the same transaction. Deleting an entry
    // deletes its archive.
    void ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr, int ItemsCode = 0,
                      const QString& ItemsFileName = {});
    // [categories log]
    void ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    // [bookmark sets log or Null]
    void ApplyBookmarkSets(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    // [bookmark sets log or Null, bookmarks log or Null]
    void ApplyBookmarkSet(const QVariantList& Deltas, QList<TApplyResult>* Results = nullptr);
    // The settings change log, in one transaction: the rows before a failing row are committed, then
    // its error is raised; Result names the rows committed (TdmServerData::ApplySettingRows).
    void ApplySettingRows(const TDataPacket& Delta, TApplyResult* Result = nullptr);
    // A settings change log that may have reached the database before, sent again; rows already there
    // or changed since are left out (TdmServerData::ResendSettingRows).
    void ResendSettingRows(const TDataPacket& Delta);

signals:
    void DatabaseRestored();

private:
    template <class Request> auto Call(Request&& request);

    QString FFileName;
    QString FConnectionError;
    std::function<void()> FBeforeBackup;
    SqlDatabase ADOcon;
    bool FSearchIndexUsed = true;
};

// The one gateway of the program, created at start-up; set and cleared by the TdmConnectionScope of its
// owner.
extern TdmConnection* dmConnection;
using TdmConnectionScope = TGlobalScope<dmConnection>;
