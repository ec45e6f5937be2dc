#include "dServerDataVL.h"

#include "dataset/DataPacket.h"
#include "dataset/DataSetProvider.h"
#include "db/RecordCodes.h"
#include "db/SqlBlob.h"
#include "db/SqlDatabase.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// The tables of the requests, as the schema spells them.
namespace Tables {
const QString BookmarkSets = QStringLiteral("BookmarkSets");
const QString Bookmarks = QStringLiteral("Bookmarks");
const QString Books = QStringLiteral("Books");
const QString Categories = QStringLiteral("Categories");
const QString CharSets = QStringLiteral("CharSets");
const QString Entries = QStringLiteral("Entries");
const QString EntryFiles = QStringLiteral("EntryFiles");
const QString EntryItems = QStringLiteral("EntryItems");
const QString MRUListItems = QStringLiteral("MRUListItems");
const QString Settings = QStringLiteral("Settings");
const QString TableIDs = QStringLiteral("s_TableIDs");
const QString Templates = QStringLiteral("Templates");
} // namespace Tables

// The columns of Settings that name a key row.
namespace SettingsColumns {
const QString User = QStringLiteral("_User");
const QString Computer = QStringLiteral("Computer");
const QString Key = QStringLiteral("_Key");
} // namespace SettingsColumns

// The computed column of the categories packet: the number of entries of each category.
const QString OccurencesField = QStringLiteral("Occurences");
// The column of an entry's zip archive (in EntryItems, whose rowid is the entry's code), streamed to and
// from files rather than held in packets; the column of that name in Entries stays NULL.
const QString ItemsField = QStringLiteral("Items");

QVariant Packet(SqlStatement& query, const QList<TFieldDef>& fieldTypes = {})
{
    return QVariant::fromValue(PacketFromQuery(query, fieldTypes));
}

// The packet of a statement with its parameters bound by position.
QVariant PacketOf(SqlDatabase& db, const QString& sql, const QVariantList& params = {},
                  const QList<TFieldDef>& fieldTypes = {})
{
    SqlStatement query(db, sql);
    for (int i = 0; i < params.size(); ++i)
        query.Bind(i + 1, params[i]);
    return Packet(query, fieldTypes);
}

int CountOf(SqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    SqlStatement query(db, sql);
    for (int i = 0; i < params.size(); ++i)
        query.Bind(i + 1, params[i]);
    return query.Step() ? int(query.Int64(0)) : 0;
}

// A list of record codes ("3,10,7") as a JSON array text ("[3,10,7]") for json_each(?). Each item must
// be a decimal integer (blanks around it allowed); anything else raises EConvertError, so nothing but
// integers ever reaches the statement. The empty text is the empty list.
QString CodeListAsJson(const QString& codeList)
{
    QStringList codes;
    if (!codeList.trimmed().isEmpty())
        for (const QString& item : codeList.split(QLatin1Char(','))) {
            bool ok = false;
            const int code = item.trimmed().toInt(&ok, 10);
            if (!ok)
                throw EConvertError(QStringLiteral("\"%1\" is not a list of record codes.").arg(codeList));
            codes.append(QString::number(code));
        }
    return QLatin1Char('[') + codes.join(QLatin1Char(',')) + QLatin1Char(']');
}

const QString CodeInList = QStringLiteral("Code IN (SELECT value FROM json_each(?1))");
} // namespace

TdmServerData::TdmServerData(SqlDatabase& Connection) : FConnection(Connection) {}

const QStringList& TdmServerData::TablesUsed()
{
    static const QStringList tables{Tables::BookmarkSets, Tables::Bookmarks,  Tables::Books,
                                    Tables::Categories,   Tables::CharSets,   Tables::Entries,
                                    Tables::EntryFiles,   Tables::EntryItems, Tables::MRUListItems,
                                    Tables::Settings,     Tables::TableIDs,   Tables::Templates};
    return tables;
}

// --- reads ------------------------------------------------------------------------------------------------

QVariantList TdmServerData::FetchEntry(int Code)
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM Entries WHERE Entries.Code = ?1"), {Code}),
            PacketOf(FConnection, QStringLiteral("SELECT * FROM EntryFiles WHERE Entry = ?1"), {Code})};
}

bool TdmServerData::SaveEntryItemsToFile(int Code, const QString& FileName)
{
    SqlStatement row(FConnection, QStringLiteral("SELECT 1 FROM EntryItems WHERE Entry = ?1"));
    row.Bind(1, Code);
    if (!row.Step())
        return false;
    SqlBlobs::ReadToFile(FConnection, Tables::EntryItems, ItemsField, Code, FileName);
    return true;
}

qint64 TdmServerData::MaxEntryItemsSize()
{
    return SqlBlobs::MaxValueLength(FConnection);
}

QVariantList TdmServerData::FetchCategories(int Parent)
{
    QString sql = QStringLiteral("SELECT Categories.*, (SELECT count(Entries.Category) FROM Entries WHERE "
                                 "Entries.Category = Categories.Code) AS ") +
                  OccurencesField + QStringLiteral(" FROM Categories");
    QVariantList params;
    if (Parent != 0) {
        sql += QStringLiteral(" WHERE Parent = ?1");
        params.append(Parent);
    }
    return {PacketOf(FConnection, sql, params, {TFieldDef{OccurencesField, TFieldType::Integer, 0}})};
}

QVariantList TdmServerData::FetchBooks()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM Books"))};
}

QVariantList TdmServerData::FetchBookmarkSets()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM BookmarkSets"))};
}

QVariantList TdmServerData::FetchBookmarkSet(int Code)
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM BookmarkSets WHERE Code = ?1"), {Code}),
            PacketOf(FConnection, QStringLiteral("SELECT * FROM Bookmarks WHERE BookmarkSet = ?1"), {Code})};
}

QVariantList TdmServerData::FetchSettingRows(const QString& User, const QString& Computer)
{
    return {PacketOf(FConnection,
                     QStringLiteral("SELECT * FROM Settings WHERE (_User = 'ALL' OR _User = ?1) OR "
                                    "(Computer = 'ALL' OR Computer = ?2) ORDER BY _User, Computer, _Key"),
                     {User, Computer})};
}

QVariantList TdmServerData::FetchCharsets()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT Usercode, Name FROM CharSets ORDER BY Name"))};
}

QVariantList TdmServerData::FetchTemplate(const QString& Id)
{
    return {PacketOf(FConnection, QStringLiteral("SELECT Text FROM Templates WHERE ID = ?1"), {Id})};
}

QVariantList TdmServerData::FetchQueries(const QList<TQueryRequest>& Request)
{
    QVariantList reply;
    reply.reserve(Request.size());
    for (const TQueryRequest& request : Request)
        reply.append(PacketOf(FConnection, request.Sql, request.Params));
    return reply;
}

// --- counts -----------------------------------------------------------------------------------------------

int TdmServerData::CountCategoryEntries(int CategoryCode)
{
    return CountOf(FConnection,
                   QStringLiteral("SELECT count(Code) AS Entrycount FROM Entries WHERE Category = ?1"),
                   {CategoryCode});
}

int TdmServerData::CountEntries(const QString& Where)
{
    QString sql = QStringLiteral("SELECT count(Code) AS Entrycount FROM Entries");
    if (!Where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + Where;
    return CountOf(FConnection, sql);
}

// --- writes without a change log --------------------------------------------------------------------------

int TdmServerData::DeleteEntryRows(const QString& CodeList)
{
    try {
        SqlStatement statement(FConnection, QStringLiteral("DELETE FROM Entries WHERE ") + CodeInList);
        statement.Bind(1, CodeListAsJson(CodeList));
        statement.Exec();
        return 1;
    } catch (...) {
        return 0;
    }
}

void TdmServerData::SetEntriesCategory(const QString& CodeList, int CategoryCode)
{
    SqlStatement statement(FConnection,
                           QStringLiteral("UPDATE Entries SET Category = ?2 WHERE ") + CodeInList);
    statement.Bind(1, CodeListAsJson(CodeList)).Bind(2, CategoryCode);
    statement.Exec();
}

void TdmServerData::AddMRUItem(const QVariantList& Request)
{
    if (Request.size() != 3)
        throw EDataSetError(QStringLiteral("An MRU item request holds the user, the list and the text."));
    // Text has the collation LV_CI_AI: the comparison ignores letter case and accents.
    SqlStatement statement(
        FConnection, QStringLiteral("INSERT INTO MRUListItems (aUser, MRUList, Text) SELECT ?1, ?2, ?3 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM MRUListItems WHERE MRUList = ?2 AND "
                                    "Text = ?3)"));
    statement.Bind(1, Request[0]).Bind(2, Request[1]).Bind(3, Request[2]);
    statement.Exec();
}

// --- record codes -----------------------------------------------------------------------------------------

int TdmServerData::GetNextRecordId(const QString& TableName)
{
    return RecordCodes::GetNextRecID(FConnection, TableName);
}

int TdmServerData::ReserveRecordIds(const QString& TableName, int Count)
{
    return RecordCodes::ReserveNextRecIDs(FConnection, TableName, Count);
}

// --- applies ----------------------------------------------------------------------------------------------

void TdmServerData::ApplyDelta(const QString& Table, const QVariantList& Deltas, int Index,
                               TApplyResult& Result)
{
    if (Index >= Deltas.size())
        throw EDataSetError(
            QStringLiteral("The request lacks the change log %1 of table '%2'.").arg(Index).arg(Table));
    const QVariant& delta = Deltas[Index];
    if (delta.isNull())
        return;
    if (delta.metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(
            QStringLiteral("The change log %1 of table '%2' is not a packet.").arg(Index).arg(Table));
    TDataSetProvider(FConnection, Table).ApplyUpdates(delta.value<TDataPacket>(), &Result);
}

void TdmServerData::ApplyInTransaction(const QStringList& Tables, const QVariantList& Deltas,
                                       QList<TApplyResult>* Results, const std::function<void()>& Then)
{
    QList<TApplyResult> applied(Tables.size());
    SqlTransaction transaction(FConnection);
    for (int i = 0; i < Tables.size(); ++i)
        ApplyDelta(Tables[i], Deltas, i, applied[i]);
    if (Then)
        Then();
    transaction.Commit();
    if (Results)
        *Results = std::move(applied);
}

void TdmServerData::ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results, int ItemsCode,
                                 const QString& ItemsFileName)
{
    ApplyInTransaction({Tables::Entries, Tables::EntryFiles}, Deltas, Results, [&] {
        if (!ItemsFileName.isEmpty())
            WriteEntryItems(ItemsCode, ItemsFileName);
    });
}

void TdmServerData::ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({Tables::Categories}, Deltas, Results);
}

void TdmServerData::ApplyBookmarkSets(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({Tables::BookmarkSets}, Deltas, Results);
}

void TdmServerData::ApplyBookmarkSet(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({Tables::BookmarkSets, Tables::Bookmarks}, Deltas, Results);
}

void TdmServerData::ApplySettingRows(const TDataPacket& Delta, TApplyResult* Result)
{
    SqlTransaction transaction(FConnection);
    TDataSetProvider provider(FConnection, Tables::Settings);
    TApplyResult applied;
    try {
        provider.ApplyUpdates(Delta, &applied);
    } catch (const Exception&) {
        // The rows before the failing one stay applied.
        transaction.Commit();
        if (Result)
            *Result = std::move(applied);
        throw;
    }
    transaction.Commit();
    if (Result)
        *Result = std::move(applied);
}

void TdmServerData::WriteEntryItems(int Code, const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw Exception(QStringLiteral("%1 does not exist.").arg(FileName));
    // The archive is the row's last column: a zeroblob there takes no memory, and the blob's pieces are
    // then written in place.
    SqlStatement drop(FConnection, QStringLiteral("DELETE FROM EntryItems WHERE Entry = ?1"));
    drop.Bind(1, Code).Exec();
    SqlStatement reserve(FConnection,
                         QStringLiteral("INSERT INTO EntryItems (Entry, Items) VALUES (?1, zeroblob(?2))"));
    reserve.Bind(1, Code).Bind(2, QFileInfo(FileName).size()).Exec();
    SqlBlobs::WriteFromFile(FConnection, Tables::EntryItems, ItemsField, Code, FileName);
}

void TdmServerData::ResendSettingRows(const TDataPacket& Delta)
{
    SqlTransaction transaction(FConnection);
    TDataPacket pending(Delta.Fields);
    const int user = Delta.FieldIndex(SettingsColumns::User);
    const int computer = Delta.FieldIndex(SettingsColumns::Computer);
    const int key = Delta.FieldIndex(SettingsColumns::Key);
    // The three columns compare as the database compares (LV_CI_AI).
    SqlStatement present(FConnection,
                         QStringLiteral("SELECT 1 FROM Settings WHERE _User = ?1 AND Computer = ?2 "
                                        "AND _Key = ?3"));
    for (const TPacketRow& row : Delta.Rows) {
        if (row.Status == TUpdateStatus::Inserted && user >= 0 && computer >= 0 && key >= 0) {
            present.Bind(1, row.Values[user]).Bind(2, row.Values[computer]).Bind(3, row.Values[key]);
            const bool there = present.Step();
            present.Reset();
            if (there)
                continue;
        }
        pending.Rows.append(row);
    }
    TDataSetProvider(FConnection, Tables::Settings)
        .ApplyUpdates(pending, nullptr, TApplyMode::SkipFailingRows);
    transaction.Commit();
}
