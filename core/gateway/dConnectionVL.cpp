/*
 * Carries each database request of the program to a short-lived server module on the one
 * connection held here. Most methods go through Call, which gets the connection from
 * GetConnection, so a closed database is opened, checked and upgraded before the request runs. The
 * methods add only the caller's side of the work: they build the request values, move reply
 * packets into record sets, run the hook ahead of a backup and reconnect after a restore. What
 * lasts between calls is the connection, the last connection error, the search index switch and
 * the backup hook.
 */
#include "dConnectionVL.h"

#include "dMainVL.h"
#include "dServerDataVL.h"

#include "DatabaseCheck.h"
#include "DatabaseCreator.h"
#include "SchemaUpgrade.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"

#include <QDir>
#include <QScopeGuard>

TdmConnection* dmConnection = nullptr;

namespace {
constexpr int NotADatabase = 26; // SQLite's SQLITE_NOTADB
} // namespace

// Moves the packet out of the variant, so each index can be taken usefully only once: the element
// still holds a TDataPacket afterwards and would pass the type test again, but its contents have
// gone. A null element, such as the one SearchEntries gives in place of files that were not asked
// for, has another type and raises.
TDataPacket TakeReplyPacket(QVariantList& Reply, int Index)
{
    if (Index >= Reply.size() || Reply[Index].metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(QStringLiteral("The reply lacks the packet %1.").arg(Index));
    return std::move(*static_cast<TDataPacket*>(Reply[Index].data()));
}

TdmConnection::TdmConnection(QObject* owner, QString fileName)
    : QObject(owner), FFileName(std::move(fileName))
{
    setObjectName(QStringLiteral("dmConnection"));
}

TdmConnection::~TdmConnection()
{
    CloseDatabase();
}

// --- the connection ---------------------------------------------------------------------------------------

void TdmConnection::OpenDatabase()
{
    // An open connection has already passed the check and the upgrade, since each failure below
    // closes it again. That is why every request can come through here at the cost of this one
    // test.
    if (ADOcon.IsOpen())
        return;
    ADOcon.Open(FFileName, SqlDatabase::OpenMode::Existing);
    // Armed once Open has succeeded. Without it a refused file would stay open, and the next call
    // would take it for a checked database at the test above.
    auto closeOnFailure = qScopeGuard([this] { ADOcon.Close(); });
    // Checked before anything is written: a Lorvane database of an older schema, which the check has
    // seen to upgrade into this program's, is upgraded then.
    const TDatabaseCheck check = CheckLorvaneDatabase(ADOcon, DatabaseCreator::LatestSchemaShape());
    if (!check.Complete)
        throw EDatabaseError(check.Problem, NotADatabase);
    // Runs with the guard still armed, so an error in the upgrade closes the connection too and
    // the next call starts again from the check.
    SchemaUpgrade::Upgrade(ADOcon);
    closeOnFailure.dismiss();
}

void TdmConnection::CloseDatabase() noexcept
{
    ADOcon.Close();
}

bool TdmConnection::TestConnection() noexcept
{
    FConnectionError.clear();
    try {
        // On a connection that is open already this returns at once and succeeds without checking
        // the file again.
        OpenDatabase();
        return true;
    } catch (...) {
        // Never raises: the reason, when there is one to tell, stays with the failed test.
        FConnectionError = MessageOfCurrentException().value_or(QString());
    }
    CloseDatabase();
    // The reason names the file, so that the user knows which one.
    const QString shown = QDir::toNativeSeparators(FFileName);
    // A reason "file is locked" for /data/a.db becomes "/data/a.db: file is locked". A reason that
    // has the path in it, with native or with forward slashes, stays as it is, and an empty one
    // becomes the path alone.
    if (!FConnectionError.contains(shown) && !FConnectionError.contains(FFileName))
        FConnectionError =
            FConnectionError.isEmpty() ? shown : shown + QStringLiteral(": ") + FConnectionError;
    return false;
}

SqlDatabase& TdmConnection::GetConnection()
{
    OpenDatabase();
    return ADOcon;
}

bool TdmConnection::HasObjectRight(int Code, int Right) const
{
    Q_UNUSED(Code);
    Q_UNUSED(Right);
    return true;
}

// One call: a fresh server module for exactly one request, freed when the request ends or raises.
template <class Request> auto TdmConnection::Call(Request&& request)
{
    // GetConnection comes first, so a failure to open raises before there is a server module. The
    // plain auto return type makes the reply a value: nothing returned can refer into the server,
    // which is destroyed on the way out.
    TdmServerData server(GetConnection());
    return std::forward<Request>(request)(server);
}

// --- counts -----------------------------------------------------------------------------------------------

bool TdmConnection::CategoryHasEntries(int CategoryCode)
{
    return Call([&](TdmServerData& s) { return s.CountCategoryEntries(CategoryCode); }) > 0;
}

int TdmConnection::CountEntries(const QString& Where)
{
    return Call([&](TdmServerData& s) { return s.CountEntries(Where); });
}

// --- writes without a change log --------------------------------------------------------------------------

int TdmConnection::DeleteEntryRows(const QString& CodeList)
{
    // The server method turns its own errors into 0, so what can still raise here is the opening
    // of the database within Call.
    try {
        return Call([&](TdmServerData& s) { return s.DeleteEntryRows(CodeList); });
    } catch (const std::exception&) {
        return 0; // the database could not be opened: 0 reports the failure
    }
}

void TdmConnection::SetEntriesCategory(const QString& CodeList, int CategoryCode)
{
    Call([&](TdmServerData& s) { s.SetEntriesCategory(CodeList, CategoryCode); });
}

void TdmConnection::AddMRUItem(int UserCode, int ListCode, const QString& Text)
{
    // The server reads these values by position: user, list, text.
    const QVariantList request{UserCode, ListCode, Text};
    Call([&](TdmServerData& s) { s.AddMRUItem(request); });
}

// --- record codes -----------------------------------------------------------------------------------------

int TdmConnection::NewEntryCode()
{
    return GetNextRecordId(QStringLiteral("entries"));
}

int TdmConnection::GetNextRecordId(const QString& TableName)
{
    return Call([&](TdmServerData& s) { return s.GetNextRecordId(TableName); });
}

int TdmConnection::ReserveRecordIds(const QString& TableName, int Count)
{
    return Call([&](TdmServerData& s) { return s.ReserveRecordIds(TableName, Count); });
}

// --- reads ------------------------------------------------------------------------------------------------

QVariantList TdmConnection::FetchEntry(int Code)
{
    return Call([&](TdmServerData& s) { return s.FetchEntry(Code); });
}

bool TdmConnection::SaveEntryItemsToFile(int Code, const QString& FileName)
{
    return Call([&](TdmServerData& s) { return s.SaveEntryItemsToFile(Code, FileName); });
}

qint64 TdmConnection::MaxEntryItemsSize()
{
    return Call([](TdmServerData& s) { return s.MaxEntryItemsSize(); });
}

QVariantList TdmConnection::FetchCategories(int Parent)
{
    return Call([&](TdmServerData& s) { return s.FetchCategories(Parent); });
}

QVariantList TdmConnection::FetchBooks()
{
    return Call([](TdmServerData& s) { return s.FetchBooks(); });
}

QVariantList TdmConnection::FetchBookmarkSets()
{
    return Call([](TdmServerData& s) { return s.FetchBookmarkSets(); });
}

QVariantList TdmConnection::FetchBookmarkSet(int Code)
{
    return Call([&](TdmServerData& s) { return s.FetchBookmarkSet(Code); });
}

QVariantList TdmConnection::FetchSettingRows(const QString& User, const QString& Computer)
{
    return Call([&](TdmServerData& s) { return s.FetchSettingRows(User, Computer); });
}

QVariantList TdmConnection::FetchCharsets()
{
    return Call([](TdmServerData& s) { return s.FetchCharsets(); });
}

QVariantList TdmConnection::FetchTemplate(const QString& Id)
{
    return Call([&](TdmServerData& s) { return s.FetchTemplate(Id); });
}

void TdmConnection::FetchQueries(const QList<TQueryRequest>& Sql, const QList<TClientDataSet*>& DataSets)
{
    // Both tests come before Call, so a wrong list of record sets costs no query and leaves no
    // record set changed.
    if (DataSets.size() < Sql.size())
        throw EDataSetError(QStringLiteral("%1 select texts need as many record sets; %2 given.")
                                .arg(Sql.size())
                                .arg(DataSets.size()));
    for (qsizetype i = 0; i < Sql.size(); ++i)
        if (!DataSets[i])
            throw EDataSetError(QStringLiteral("The record set %1 is missing.").arg(i));
    // All selects finish before the first record set is filled. An error in a later select
    // therefore leaves every record set with its former rows.
    QVariantList reply = Call([&](TdmServerData& s) { return s.FetchQueries(Sql); });
    for (int i = 0; i < Sql.size(); ++i)
        DataSets[i]->SetData(TakeReplyPacket(reply, i));
}

// --- the search -------------------------------------------------------------------------------------------

QVariantList TdmConnection::SearchEntries(int UserCode, const TVeltraneSearchOptions& Options,
                                          const TCategories* Tree, bool WithFiles)
{
    // Flattened before Call, so the server works on plain values and needs neither the options nor
    // the category tree.
    const QVariantList request = Options.BuildSearchRequest(Tree);
    return Call(
        [&](TdmServerData& s) { return s.SearchEntries(UserCode, request, FSearchIndexUsed, WithFiles); });
}

TDataPacket TdmConnection::FetchEntryFiles(const QList<int>& Codes)
{
    // EntryFilesOf gives a single variant. The braces make it a list of one element, which
    // TakeReplyPacket can then check and move from.
    QVariantList reply{Call([&](TdmServerData& s) { return s.EntryFilesOf(Codes); })};
    return TakeReplyPacket(reply, 0);
}

// --- maintenance ------------------------------------------------------------------------------------------

void TdmConnection::GetDatabaseStatistics(int& EntryCount, int& CategoryCount, int& BookmarkSetCount)
{
    const QVariantList reply = Call([](TdmServerData& s) { return s.GetDatabaseStatistics(); });
    // The order is that of the server's reply. value() gives a null variant past the end, which
    // reads as 0.
    EntryCount = reply.value(0).toInt();
    CategoryCount = reply.value(1).toInt();
    BookmarkSetCount = reply.value(2).toInt();
}

void TdmConnection::ShrinkDatabase(const QString& DatabaseName)
{
    Call([&](TdmServerData& s) { s.ShrinkDatabase(DatabaseName); });
}

void TdmConnection::BackupDatabase(const QString& FileName, const QString& DatabaseName)
{
    // Called before Call, so no server module exists yet while the hook runs.
    if (FBeforeBackup)
        FBeforeBackup();
    Call([&](TdmServerData& s) { s.BackupDatabase(FileName, DatabaseName); });
}

void TdmConnection::RestoreDatabase(const QString& FileName, const QString& DatabaseName)
{
    // When the backup is refused this raises, so the connection is not reopened and no signal is
    // sent.
    Call([&](TdmServerData& s) { s.RestoreDatabase(FileName, DatabaseName); });
    // Connected afresh: an older schema is upgraded, and nothing of the former file is held.
    CloseDatabase();
    // Must succeed before the signal: its receivers read from the restored database again. If it
    // raises, the connection stays closed and the next request tries to open it.
    OpenDatabase();
    emit DatabaseRestored();
}

// --- applies ----------------------------------------------------------------------------------------------

void TdmConnection::ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results, int ItemsCode,
                                 const QString& ItemsFileName)
{
    Call([&](TdmServerData& s) { s.ApplyEntries(Deltas, Results, ItemsCode, ItemsFileName); });
}

void TdmConnection::ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    Call([&](TdmServerData& s) { s.ApplyCategories(Deltas, Results); });
}

void TdmConnection::ApplyBookmarkSets(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    Call([&](TdmServerData& s) { s.ApplyBookmarkSets(Deltas, Results); });
}

void TdmConnection::ApplyBookmarkSet(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    Call([&](TdmServerData& s) { s.ApplyBookmarkSet(Deltas, Results); });
}

void TdmConnection::ApplySettingRows(const TDataPacket& Delta, TApplyResult* Result)
{
    Call([&](TdmServerData& s) { s.ApplySettingRows(Delta, Result); });
}

void TdmConnection::ResendSettingRows(const TDataPacket& Delta)
{
    Call([&](TdmServerData& s) { s.ResendSettingRows(Delta); });
}
