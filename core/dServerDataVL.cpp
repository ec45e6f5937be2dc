#include "dServerDataVL.h"

#include "dataset/DataPacket.h"
#include "dataset/DataSetProvider.h"
#include "db/RecordCodes.h"
#include "db/SchemaNames.h"
#include "db/SqlBlob.h"
#include "db/SqlDatabase.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// The computed column of the categories packet: the number of entries of each category.
const QString OccurencesField = Schema::Categories::Occurences;
// The column of an entry's zip archive (in EntryItems, whose rowid is the entry's code), streamed to and
// from files rather than held in packets; the column of that name in Entries stays NULL.
const QString ItemsField = Schema::EntryItems::Items;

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

// The condition "the code is in the JSON array bound as ?1".
QString CodeInList(QLatin1String Code)
{
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?1))").arg(Code);
}
} // namespace

namespace S = Schema;

TdmServerData::TdmServerData(SqlDatabase& Connection) : FConnection(Connection) {}

// --- reads ------------------------------------------------------------------------------------------------

QVariantList TdmServerData::FetchEntry(int Code)
{
    return {
        PacketOf(FConnection,
                 QStringLiteral("SELECT * FROM %1 WHERE %1.%2 = ?1").arg(S::Entries::Table, S::Entries::Code),
                 {Code}),
        PacketOf(
            FConnection,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1").arg(S::EntryFiles::Table, S::EntryFiles::Entry),
            {Code})};
}

bool TdmServerData::SaveEntryItemsToFile(int Code, const QString& FileName)
{
    SqlStatement row(
        FConnection,
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1").arg(S::EntryItems::Table, S::EntryItems::Entry));
    row.Bind(1, Code);
    if (!row.Step())
        return false;
    SqlBlobs::ReadToFile(FConnection, S::EntryItems::Table, ItemsField, Code, FileName);
    return true;
}

qint64 TdmServerData::MaxEntryItemsSize()
{
    return SqlBlobs::MaxValueLength(FConnection);
}

QVariantList TdmServerData::FetchCategories(int Parent)
{
    QString sql =
        QStringLiteral("SELECT %1.*, (SELECT count(%2.%3) FROM %2 WHERE %2.%3 = %1.%4) AS %5 FROM %1")
            .arg(S::Categories::Table, S::Entries::Table, S::Entries::Category, S::Categories::Code,
                 OccurencesField);
    QVariantList params;
    if (Parent != 0) {
        sql += QStringLiteral(" WHERE %1 = ?1").arg(S::Categories::Parent);
        params.append(Parent);
    }
    return {PacketOf(FConnection, sql, params, {TFieldDef{OccurencesField, TFieldType::Integer, 0}})};
}

QVariantList TdmServerData::FetchBooks()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM %1").arg(S::Books::Table))};
}

QVariantList TdmServerData::FetchBookmarkSets()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM %1").arg(S::BookmarkSets::Table))};
}

QVariantList TdmServerData::FetchBookmarkSet(int Code)
{
    return {PacketOf(FConnection,
                     QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1")
                         .arg(S::BookmarkSets::Table, S::BookmarkSets::Code),
                     {Code}),
            PacketOf(FConnection,
                     QStringLiteral("SELECT * FROM %1 WHERE %2 = ?1")
                         .arg(S::Bookmarks::Table, S::Bookmarks::BookmarkSet),
                     {Code})};
}

QVariantList TdmServerData::FetchSettingRows(const QString& User, const QString& Computer)
{
    return {
        PacketOf(FConnection,
                 QStringLiteral("SELECT * FROM %1 WHERE (%2 = 'ALL' OR %2 = ?1) OR (%3 = 'ALL' OR %3 = ?2) "
                                "ORDER BY %2, %3, %4")
                     .arg(S::Settings::Table, S::Settings::User, S::Settings::Computer, S::Settings::Key),
                 {User, Computer})};
}

QVariantList TdmServerData::FetchCharsets()
{
    return {PacketOf(FConnection, QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %3")
                                      .arg(S::CharSets::Table, S::CharSets::Usercode, S::CharSets::Name))};
}

QVariantList TdmServerData::FetchTemplate(const QString& Id)
{
    return {PacketOf(FConnection,
                     QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?1")
                         .arg(S::Templates::Table, S::Templates::Text, S::Templates::Id),
                     {Id})};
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
                   QStringLiteral("SELECT count(%2) AS Entrycount FROM %1 WHERE %3 = ?1")
                       .arg(S::Entries::Table, S::Entries::Code, S::Entries::Category),
                   {CategoryCode});
}

int TdmServerData::CountEntries(const QString& Where)
{
    QString sql =
        QStringLiteral("SELECT count(%2) AS Entrycount FROM %1").arg(S::Entries::Table, S::Entries::Code);
    if (!Where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + Where;
    return CountOf(FConnection, sql);
}

// --- writes without a change log --------------------------------------------------------------------------

int TdmServerData::DeleteEntryRows(const QString& CodeList)
{
    try {
        SqlStatement statement(FConnection, QStringLiteral("DELETE FROM %1 WHERE ").arg(S::Entries::Table) +
                                                CodeInList(S::Entries::Code));
        statement.Bind(1, CodeListAsJson(CodeList));
        statement.Exec();
        return 1;
    } catch (const std::exception&) {
        // 0 reports the failure to the caller.
        return 0;
    }
}

void TdmServerData::SetEntriesCategory(const QString& CodeList, int CategoryCode)
{
    SqlStatement statement(
        FConnection,
        QStringLiteral("UPDATE %1 SET %2 = ?2 WHERE ").arg(S::Entries::Table, S::Entries::Category) +
            CodeInList(S::Entries::Code));
    statement.Bind(1, CodeListAsJson(CodeList)).Bind(2, CategoryCode);
    statement.Exec();
}

void TdmServerData::AddMRUItem(const QVariantList& Request)
{
    if (Request.size() != 3)
        throw EDataSetError(QStringLiteral("An MRU item request holds the user, the list and the text."));
    // Text has the collation LV_CI_AI: the comparison ignores letter case and accents.
    SqlStatement statement(FConnection,
                           QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT ?1, ?2, ?3 "
                                          "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %3 = ?2 AND %4 = ?3)")
                               .arg(S::MRUListItems::Table, S::MRUListItems::User, S::MRUListItems::MRUList,
                                    S::MRUListItems::Text));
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
    ApplyInTransaction({S::Entries::Table, S::EntryFiles::Table}, Deltas, Results, [&] {
        if (!ItemsFileName.isEmpty())
            WriteEntryItems(ItemsCode, ItemsFileName);
    });
}

void TdmServerData::ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({S::Categories::Table}, Deltas, Results);
}

void TdmServerData::ApplyBookmarkSets(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({S::BookmarkSets::Table}, Deltas, Results);
}

void TdmServerData::ApplyBookmarkSet(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({S::BookmarkSets::Table, S::Bookmarks::Table}, Deltas, Results);
}

void TdmServerData::ApplySettingRows(const TDataPacket& Delta, TApplyResult* Result)
{
    SqlTransaction transaction(FConnection);
    TDataSetProvider provider(FConnection, S::Settings::Table);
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
    SqlStatement drop(
        FConnection,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(S::EntryItems::Table, S::EntryItems::Entry));
    drop.Bind(1, Code).Exec();
    SqlStatement reserve(FConnection, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, zeroblob(?2))")
                                          .arg(S::EntryItems::Table, S::EntryItems::Entry, ItemsField));
    reserve.Bind(1, Code).Bind(2, QFileInfo(FileName).size()).Exec();
    SqlBlobs::WriteFromFile(FConnection, S::EntryItems::Table, ItemsField, Code, FileName);
}

void TdmServerData::ResendSettingRows(const TDataPacket& Delta)
{
    SqlTransaction transaction(FConnection);
    TDataPacket pending(Delta.Fields);
    const int user = Delta.FieldIndex(QString(S::Settings::User));
    const int computer = Delta.FieldIndex(QString(S::Settings::Computer));
    const int key = Delta.FieldIndex(QString(S::Settings::Key));
    // The three columns compare as the database compares (LV_CI_AI).
    SqlStatement present(FConnection, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 AND %3 = ?2 AND %4 = ?3")
                                          .arg(S::Settings::Table, S::Settings::User, S::Settings::Computer,
                                               S::Settings::Key));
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
    TDataSetProvider(FConnection, S::Settings::Table)
        .ApplyUpdates(pending, nullptr, TApplyMode::SkipFailingRows);
    transaction.Commit();
}
