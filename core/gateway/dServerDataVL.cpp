/*
 * Runs the SQL behind each database request on a connection borrowed from the caller. Reads pass
 * through PacketOf, which binds values by position and returns the rows as a packet in a variant.
 * Applies for entries, categories and bookmark sets pass through ApplyInTransaction, which commits
 * all their change logs or none, while settings rows follow rules of their own. A search collects
 * its conditions as text and their values in one shared parameter list, then binds that list once
 * the statement is complete, so values must be added in step with the placeholders that the text
 * uses. Table and column names are written into the SQL from Schema.
 */
#include "dServerDataVL.h"

#include "SQLSupport.h"
#include "uSearchEngineVL.h"

#include "DatabaseCheck.h"
#include "DatabaseCreator.h"
#include "RecordCodes.h"
#include "SchemaNames.h"
#include "dataset/DataPacket.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlBlob.h"
#include "db/SqlDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {
// The computed column of the categories packet: the number of entries of each category.
const QString OccurencesField = Schema::Categories::Occurences;
// The column of an entry's zip archive (in EntryItems, whose rowid is the entry's code), streamed to and
// from files rather than held in packets; the column of that name in Entries stays NULL.
const QString ItemsField = Schema::EntryItems::Items;

// fieldTypes gives the types of columns by name. It matters for computed columns, because SQLite
// reports no declared type for an expression.
QVariant Packet(SqlStatement& query, const QList<TFieldDef>& fieldTypes = {})
{
    return QVariant::fromValue(PacketFromQuery(query, fieldTypes));
}

// The packet of a statement with its parameters bound by position.
QVariant PacketOf(SqlDatabase& db, const QString& sql, const QVariantList& params = {},
                  const QList<TFieldDef>& fieldTypes = {})
{
    // SQLite numbers parameters from 1 and the list starts at 0, so params[0] fills ?1. A
    // statement with a repeated ?1 needs just one value.
    SqlStatement query(db, sql);
    for (int i = 0; i < params.size(); ++i)
        query.Bind(i + 1, params[i]);
    return Packet(query, fieldTypes);
}

// Reads the first column of the first row. A plain count(...) gives one row even for an empty
// table, so the 0 for a missing row concerns other statements.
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
    // Each code is parsed and written out again, which also removes what JSON does not allow: " 3,
    // 010,7" becomes "[3,10,7]". An empty item as in "3,,7" raises, and so does a number beyond
    // the range of int. A blank text gives "[]", which matches no row. Duplicates stay, which does
    // no harm in an IN test.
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

// --- the search request ---------------------------------------------------------------------------------

// The values of a search request, by index.
namespace SearchRequest {
// The positions are an agreement with BuildSearchRequest, which fills the list. SearchEntries
// checks only the number of values, so two values that change places here would go unnoticed: both
// sides have to change together.
enum
{
    // The custom parts are whole clauses that bring their own keyword: the code puts only a line
    // break before them and adds no SELECT, FROM or WHERE.
    CustomSelect = 0,
    CustomFrom = 1,
    // When this is set, it takes the place of the key, category and date conditions together, and
    // the keys are not parsed.
    CustomWhere = 2,
    CustomTail = 3,
    Keys = 4,
    // 0 asks for every key and 1 for any key. Another value makes the parse fail.
    Operator = 5,
    // The codes as text, such as "3,10,7". They are read only when AllCategories is false.
    CategoryList = 6,
    IncludeSubcategories = 7, // not read: the list holds the sub-categories already
    AllCategories = 8,
    InTitles = 9,
    InKeywords = 10,
    InComments = 11,
    InFileNames = 12,
    InSource = 13,
    InCategoryNames = 14,
    InDateRange = 15,
    FromDate = 16,
    ToDate = 17,
    CustomParameters = 18,
    Size = 19
};
}

// The columns a search compares, as its statement names them.
namespace SearchColumns {
using Schema::Qualified;
namespace E = Schema::Entries;
// Written with their table, because a search may join the categories and look into the entry
// files, where a bare column name could be ambiguous.
const QString Code = Qualified(E::Table, E::Code);
const QString Title = Qualified(E::Table, E::Title);
const QString Keywords = Qualified(E::Table, E::Keywords);
const QString Comments = Qualified(E::Table, E::Comments);
const QString Source = Qualified(E::Table, E::Source);
const QString Category = Qualified(E::Table, E::Category);
const QString DateCreated = Qualified(E::Table, E::DateCreated);
const QString CategoryName = Qualified(Schema::Categories::Table, Schema::Categories::Name);
const QString FileName = Qualified(Schema::EntryFiles::Table, Schema::EntryFiles::Name);
} // namespace SearchColumns

// The date of a request value (a date and time, or a date). A missing date counts as day zero of the
// date-time count, 30 December 1899, as an unset date-time did in the stored settings.
QDate DateOf(const QVariant& value)
{
    // A QDate is taken directly. Any other value goes through a date and time, whose time of day
    // is dropped.
    QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
    return date.isValid() ? date : QDate(1899, 12, 30);
}

// The distinct record codes of a packet field (its integer values), ascending, as a JSON array text.
QString CodesAsJson(const TDataPacket& packet, int field)
{
    // The values 7, 3, 7 give "[3,7]". A value that does not convert to an integer is passed over.
    // The codes have to be distinct because EntryFilesOfCodes joins on them, and a repeated code
    // would return its files twice.
    std::vector<qlonglong> codes;
    codes.reserve(size_t(packet.RowCount()));
    for (const TPacketRow& row : packet.Rows) {
        bool ok = false;
        const qlonglong code = row.Values[field].toLongLong(&ok);
        if (ok)
            codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QString json;
    // An estimate of eight characters a code, enough for seven digits and a comma. Longer codes
    // only make the string grow.
    json.reserve(qsizetype(codes.size()) * 8 + 2);
    json.append(QLatin1Char('['));
    for (qlonglong code : codes) {
        // More than the opening bracket means that a code stands before this one.
        if (json.size() > 1)
            json.append(QLatin1Char(','));
        json.append(QString::number(code));
    }
    json.append(QLatin1Char(']'));
    return json;
}

// The condition "the code is in the JSON array bound as ?1".
QString CodeInList(QLatin1String Code)
{
    // The list is fixed at ?1, so a statement that uses this condition must bind the list there
    // and number its other parameters from 2, as SetEntriesCategory does.
    return QStringLiteral("%1 IN (SELECT value FROM json_each(?1))").arg(Code);
}
} // namespace

namespace S = Schema;

// Keeps a reference only, so the connection must outlive this object.
TdmServerData::TdmServerData(SqlDatabase& Connection) : FConnection(Connection) {}

// --- reads ------------------------------------------------------------------------------------------------

QVariantList TdmServerData::FetchEntry(int Code)
{
    // A code without rows still gives both packets, entry first and files second, so a caller can
    // take either by its index.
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
    // Leaves before the file is touched. ReadToFile is reached only for an entry that has an
    // archive row.
    if (!row.Step())
        return false;
    // The entry's code serves as the rowid by which the blob is found.
    SqlBlobs::ReadToFile(FConnection, S::EntryItems::Table, ItemsField, Code, FileName);
    return true;
}

qint64 TdmServerData::MaxEntryItemsSize()
{
    return SqlBlobs::MaxValueLength(FConnection);
}

// The LEFT JOIN keeps a category that has no row in the count table, and coalesce turns its
// missing count into 0. With a plain join such categories would vanish from the result.
QVariantList TdmServerData::FetchCategories(int Parent)
{
    // The counts are kept beside the categories by the entries' triggers: no entry is read.
    QString sql =
        QStringLiteral("SELECT %1.*, coalesce(%2.%3, 0) AS %4 FROM %1 LEFT JOIN %2 ON %2.%5 = %1.%6")
            .arg(S::Categories::Table, S::CategoryEntryCounts::Table, S::CategoryEntryCounts::Entries,
                 OccurencesField, S::CategoryEntryCounts::Category, S::Categories::Code);
    QVariantList params;
    // 0 adds no condition and so means every category. It cannot be used to ask for just the rows
    // whose parent is 0.
    if (Parent != 0) {
        sql += QStringLiteral(" WHERE %1.%2 = ?1").arg(S::Categories::Table, S::Categories::Parent);
        params.append(Parent);
    }
    // The type is given because the count is a computed column.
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

// The two halves are joined by OR, so one match is enough. For user "ann" on computer "pc1" the
// rows of (ann, pc2) and (bob, pc1) come back as well as those of (ann, pc1), and a caller that
// wants one exact pair must choose among them.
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
    // The packets keep the order of the requests, on which the gateway relies when it hands packet
    // i to record set i. An error in one select raises, and the packets read before it are
    // dropped.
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
    // Appended after arg has filled the markers, so a pattern such as '%1' within the condition is
    // not replaced.
    if (!Where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + Where;
    return CountOf(FConnection, sql);
}

// --- the search -----------------------------------------------------------------------------------------

QVariantList TdmServerData::SearchEntries(int UserCode, const QVariantList& Request, bool UseIndex,
                                          bool WithFiles)
{
    Q_UNUSED(UserCode);
    using namespace SearchRequest;
    // The values below are read by index with no further test, so a list of another length has to
    // be refused first.
    if (Request.size() != Size)
        throw EDataSetError(
            QStringLiteral("A search request holds %1 values; %2 given.").arg(int(Size)).arg(Request.size()));
    const QString customWhere = Request[CustomWhere].toString();
    // One list for the whole statement. Values are bound in the order in which they were added,
    // not in the order of the text: the index select adds its values after those of the key
    // conditions, yet stands before them in the WHERE clause.
    TSqlParameters parameters;
    // The custom parts' own values take the first placeholders.
    for (const QVariant& value : Request[CustomParameters].toList())
        parameters.Add(value);
    QString keyCondition, candidates;
    // A custom WHERE skips the keys and the index altogether, so such a search cannot end with a
    // failed parse.
    if (customWhere.isEmpty()) {
        TSearchScope scope;
        scope.Titles = Request[InTitles].toBool();
        scope.Keywords = Request[InKeywords].toBool();
        scope.Comments = Request[InComments].toBool();
        scope.FileNames = Request[InFileNames].toBool();
        scope.Source = Request[InSource].toBool();
        scope.CategoryNames = Request[InCategoryNames].toBool();
        const int keysOperator = Request[Operator].toInt();
        scope.AnyKey = keysOperator == 1;

        TSearchKeyParser parser;
        parser.FKeys = Request[Keys].toString();
        parser.FCodeColumn = SearchColumns::Code;
        // An operator outside the table fails the parse.
        parser.FOperator = quint8(keysOperator == 0 || keysOperator == 1 ? keysOperator : 255);
        // File names are missing here because they live in rows of another table and get a
        // condition of their own below. The category name is a column of the joined table, which
        // AddFromClause adds when category names are searched.
        QStringList columns;
        for (const auto& [on, column] : {std::pair{scope.Titles, SearchColumns::Title},
                                         std::pair{scope.Keywords, SearchColumns::Keywords},
                                         std::pair{scope.Comments, SearchColumns::Comments},
                                         std::pair{scope.Source, SearchColumns::Source},
                                         std::pair{scope.CategoryNames, SearchColumns::CategoryName}})
            if (on)
                columns.append(column);
        parser.SetColumns(columns.join(QLatin1Char(',')));
        // The keys split and classified once, for the conditions and the index alike; with no column
        // searched they are not looked at.
        QList<TSearchKey> keys;
        if ((!parser.FColumns.isEmpty() || scope.FileNames) &&
            !TSearchKeyParser::AcceptKeys(parser.FKeys, parser.FOperator, keys))
            return {SearchParseFailed, QVariant(), QVariant()};
        // Adds the key values to the shared list, ahead of those for the file names.
        keyCondition = parser.Condition(keys, parameters);
        QString fileCondition;
        if (scope.FileNames) {
            // The copy keeps the keys and the operator and changes only the column. The condition
            // is tested within one file row at a time: with operator 0 and the keys "readme" and
            // "zip", the files readme.txt and data.zip do not match together, while a file
            // readme.zip does.
            TSearchKeyParser files = parser;
            files.SetColumns(SearchColumns::FileName);
            fileCondition = files.Condition(keys, parameters);
        }
        if (!fileCondition.isEmpty()) {
            // Every key within the name of one file of the entry (or any key, with operator 1). The
            // parentheses keep the category and date conditions over both.
            const QString fileMatch =
                QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = %3 AND ")
                    .arg(S::EntryFiles::Table, Schema::Qualified(S::EntryFiles::Table, S::EntryFiles::Entry),
                         SearchColumns::Code) +
                fileCondition + QLatin1Char(')');
            // With no other column searched, the file match stands alone and needs no OR.
            keyCondition = keyCondition.isEmpty() ? fileMatch
                                                  : QLatin1Char('(') + keyCondition + QStringLiteral(" OR ") +
                                                        fileMatch + QLatin1Char(')');
        }
        // The candidates are added to the key condition and do not replace it. The index select
        // may therefore name too many entries, but it must not leave out one that the keys match.
        // An empty text means that no narrowing takes place.
        if (UseIndex && !keyCondition.isEmpty())
            candidates = SearchCandidatesSelect(keys, scope, parameters);
    }

    const QString customSelect = Request[CustomSelect].toString();
    const QString customTail = Request[CustomTail].toString();
    // Has to run before the binding below, since it adds the category and date values. The text is
    // kept apart because an empty one later tells that no entry was excluded.
    const QString where = AddWhereClause(Request, keyCondition, candidates, parameters);
    QString sql = customSelect.isEmpty() ? SearchSelectList() : customSelect;
    sql += QLatin1Char('\n') + AddFromClause(Request) + where;
    if (!customTail.isEmpty())
        sql += QLatin1Char('\n') + customTail;
    // SQLite counts parameters up to the highest number in the text. If ?3 is unused but ?4
    // occurs, the count is 4 and all four values are bound. If ?4 itself is unused, the count
    // stops lower and the last value is left out, as binding it would be out of range.
    SqlStatement entries(FConnection, sql);
    // A select the index gave up on may have left a placeholder no text uses.
    for (int i = 0; i < std::min(int(parameters.Values().size()), entries.ParameterCount()); ++i)
        entries.Bind(i + 1, parameters.Values()[i]);
    TDataPacket found = PacketFromQuery(entries, SearchFieldTypes());
    // The third element stays null, so the reply keeps its length of three.
    if (!WithFiles)
        return {SearchParseOk, QVariant::fromValue(std::move(found)), QVariant()};

    // The entry files of the entries found, read by their codes: the conditions ran once.
    const int codeField = found.FieldIndex(QString(S::Entries::Code));
    // All three must be empty: a custom tail may limit the rows and a custom FROM may leave some
    // out. When this holds, each entry was found, and reading the whole file table needs no list
    // of codes.
    const bool everyEntry =
        where.isEmpty() && customTail.isEmpty() && Request[CustomFrom].toString().isEmpty();
    QVariant files;
    // A custom select may lack the code column. The entries found cannot be named then, and the
    // whole file table is returned.
    if (everyEntry || codeField < 0) {
        files = PacketOf(FConnection, QStringLiteral("SELECT * FROM %1").arg(S::EntryFiles::Table));
    } else {
        // Each code once, in order: the files of each entry are read from the index by entry as it
        // goes, and nothing is gathered and sorted first. CROSS JOIN keeps the codes the outer loop.
        files = EntryFilesOfCodes(CodesAsJson(found, codeField));
    }
    // found is moved only here, after its codes have been read for the files.
    return {SearchParseOk, QVariant::fromValue(std::move(found)), files};
}

// Expects distinct codes. This is a join and not an IN test, so "[3,3]" would return the files of
// entry 3 twice. "[]" gives a packet without rows.
QVariant TdmServerData::EntryFilesOfCodes(const QString& CodesJson)
{
    return PacketOf(
        FConnection,
        QStringLiteral("SELECT %1.* FROM json_each(?1) AS Found CROSS JOIN %1 ON %2 = Found.value")
            .arg(S::EntryFiles::Table, Schema::Qualified(S::EntryFiles::Table, S::EntryFiles::Entry)),
        {CodesJson});
}

QVariant TdmServerData::EntryFilesOf(const QList<int>& Codes)
{
    // Integers only, so the array text is the program's own.
    QList<int> sorted = Codes;
    // Sorting brings equal codes together, which unique needs in order to drop them: 7, 3, 7
    // becomes 3, 7.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList codes;
    codes.reserve(sorted.size());
    for (const int code : sorted)
        codes.append(QString::number(code));
    return EntryFilesOfCodes(QLatin1Char('[') + codes.join(QLatin1Char(',')) + QLatin1Char(']'));
}

// The categories are joined only where a condition may need them: for a custom WHERE, which may
// name their columns, for a choice of categories, or for a search in category names. Other
// searches read the entries alone. The LEFT JOIN keeps an entry whose category has no row.
QString TdmServerData::AddFromClause(const QVariantList& Request) const
{
    using namespace SearchRequest;
    const QString customFrom = Request[CustomFrom].toString();
    if (!customFrom.isEmpty())
        return customFrom;
    QString from = QStringLiteral("FROM %1").arg(S::Entries::Table);
    if (!Request[CustomWhere].toString().isEmpty() || !Request[AllCategories].toBool() ||
        Request[InCategoryNames].toBool())
        from += QStringLiteral(" LEFT JOIN %1 ON %2 = %3")
                    .arg(S::Categories::Table, SearchColumns::Category,
                         Schema::Qualified(S::Categories::Table, S::Categories::Code));
    return from;
}

// Joins the conditions with AND, in the order candidates, keys, categories, dates. The result is
// empty when there are none, and SearchEntries relies on that. A custom WHERE is returned as it is
// and adds no values here, because SearchEntries has put its values first in the list.
QString TdmServerData::AddWhereClause(const QVariantList& Request, const QString& KeyCondition,
                                      const QString& Candidates, TSqlParameters& Parameters) const
{
    using namespace SearchRequest;
    const QString customWhere = Request[CustomWhere].toString();
    if (!customWhere.isEmpty())
        return QLatin1Char('\n') + customWhere;
    QStringList conditions;
    // Read through the candidates, the other conditions are tested on them rather than looked up.
    const QString unindexed = Candidates.isEmpty() ? QString() : QStringLiteral("+");
    // With candidates, the category column below gets a unary plus. SQLite then does not use an
    // index for that term, so the candidate codes remain the way into the table and the category
    // is only compared.
    if (!Candidates.isEmpty())
        conditions.append(SearchColumns::Code + QStringLiteral(" IN (") + Candidates + QLatin1Char(')'));
    if (!KeyCondition.isEmpty())
        conditions.append(KeyCondition);
    // An empty list of categories finds nothing.
    if (!Request[AllCategories].toBool())
        conditions.append(unindexed +
                          QStringLiteral("%1 IN (SELECT value FROM json_each(%2))")
                              .arg(SearchColumns::Category,
                                   Parameters.Add(CodeListAsJson(Request[CategoryList].toString()))));
    // The range is half open, with the end moved to the start of the following day. From 1 March
    // to 31 March becomes "at or after 1 March and before 1 April", so an entry created late on 31
    // March is still found.
    if (Request[InDateRange].toBool()) {
        const ISQLAssistant& dialect = SQLAssistant();
        // A missing start date becomes 30 December 1899, which hardly excludes anything. A missing
        // end date becomes 31 December 1899 after the added day, which leaves out every later
        // entry.
        const QString from = Parameters.Add(dialect.DateToSQL(DateOf(Request[FromDate])));
        const QString to = Parameters.Add(dialect.DateToSQL(DateOf(Request[ToDate]).addDays(1)));
        conditions.append(QStringLiteral("%1 >= %2 AND %1 < %3").arg(SearchColumns::DateCreated, from, to));
    }
    return conditions.isEmpty() ? QString()
                                : QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral("\nAND "));
}

// --- maintenance ------------------------------------------------------------------------------------------

QVariantList TdmServerData::GetDatabaseStatistics()
{
    const auto count = [this](QLatin1String Table, QLatin1String Code) {
        return CountOf(FConnection, QStringLiteral("SELECT count(%1) FROM %2").arg(Code, Table));
    };
    // The gateway reads these by position: entries, categories, bookmark sets.
    return {count(S::Entries::Table, S::Entries::Code), count(S::Categories::Table, S::Categories::Code),
            count(S::BookmarkSets::Table, S::BookmarkSets::Code)};
}

// The inserts are commands to SQLite's full-text tables and add no rows: a value written to the
// column named like the table itself is taken as an instruction. "rebuild" makes the index anew
// from its content, and "optimize" then merges its parts, so their order matters.
void TdmServerData::RebuildSearchIndex()
{
    // One transaction for all the index tables: an error part way leaves each of them as it was.
    SqlTransaction transaction(FConnection);
    for (const QString& index : Schema::SearchIndexTables())
        for (const char* command : {"rebuild", "optimize"})
            FConnection.Execute(
                QStringLiteral("INSERT INTO %1 (%1) VALUES ('%2')").arg(index, QLatin1String(command)));
    transaction.Commit();
}

void TdmServerData::ShrinkDatabase(const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    // Done before the compaction, so that pages freed by the rebuild are dropped from the file as
    // well.
    RebuildSearchIndex();
    // SQLite refuses VACUUM inside a transaction. It therefore runs after the rebuild has
    // committed and without a SqlTransaction around it.
    FConnection.WaitForWriteLock([this] { FConnection.Execute(QStringLiteral("VACUUM")); });
    // The compacted pages are in the write-ahead log, the file as large as before: the log is copied
    // into the file, which shrinks to its pages, and emptied. With another program reading meanwhile
    // the log cannot be emptied yet; SQLite does it when the last connection closes.
    FConnection.QueryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void TdmServerData::BackupDatabase(const QString& FileName, const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    FConnection.BackupTo(FileName);
}

// Every test is made on the backup before CopyFrom writes anything, so a refused file leaves the
// database untouched. The order is: not the database's own file, a complete schema of a known
// version, then an intact content. The older schema of an accepted backup is copied as it is; the
// upgrade happens when the gateway opens the connection again.
void TdmServerData::RestoreDatabase(const QString& FileName, const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    if (FConnection.IsFile(FileName))
        throw EDatabaseError(QStringLiteral("The database cannot be restored from its own file \"%1\".")
                                 .arg(QDir::toNativeSeparators(FileName)),
                             SQLITE_CANTOPEN);
    SqlDatabase backup;
    backup.Open(FileName, SqlDatabase::OpenMode::Inspect);
    // A Lorvane database of this version or an older one (the connection upgrades it when it opens
    // again), with the tables and columns of its version.
    const TDatabaseCheck check = CheckLorvaneDatabase(backup, DatabaseCreator::LatestSchemaShape());
    if (!check.Complete)
        throw EDatabaseError(check.Problem, SQLITE_NOTADB);
    // SQLite answers with the single word "ok" or with descriptions of the damage, so any other
    // text is a refusal and goes into the message.
    const QString verdict = backup.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString();
    if (verdict != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("The Lorvane database \"%1\" is damaged: %2")
                                 .arg(QDir::toNativeSeparators(FileName), verdict),
                             SQLITE_CORRUPT);
    // The two page sizes serve only the second message below. They are read ahead because CopyFrom
    // is given both texts ready made.
    const QString pageSize = FConnection.QueryValue(QStringLiteral("PRAGMA page_size")).toString();
    const QString backupPageSize = backup.QueryValue(QStringLiteral("PRAGMA page_size")).toString();
    FConnection.CopyFrom(
        backup,
        QStringLiteral("Lorvane database could not be restored: another program keeps it locked for "
                       "writing. Nothing was changed. Please close the other programs that use the "
                       "database and try again."),
        QStringLiteral("Lorvane database could not be restored while another program has it open: the "
                       "backup's pages are of %1 bytes, the database's of %2, and a backup of another "
                       "page size can only replace a database that no other program uses. Nothing was "
                       "changed. Please close the other programs that use the database and try again.")
            .arg(backupPageSize, pageSize));
}

// --- writes without a change log --------------------------------------------------------------------------

int TdmServerData::DeleteEntryRows(const QString& CodeList)
{
    // The conversion of the list lies within the try block, so a list such as "3,x" ends as 0 like
    // a failed delete. Any error leaves before Commit, and no entry is deleted.
    try {
        SqlTransaction transaction(FConnection);
        SqlStatement statement(FConnection, QStringLiteral("DELETE FROM %1 WHERE ").arg(S::Entries::Table) +
                                                CodeInList(S::Entries::Code));
        statement.Bind(1, CodeListAsJson(CodeList));
        statement.Exec();
        transaction.Commit();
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
    // The list is converted before the transaction begins, so a malformed one raises without
    // anything being started. The numbers decide the binding: ?2 stands first in the text but
    // still takes the category.
    statement.Bind(1, CodeListAsJson(CodeList)).Bind(2, CategoryCode);
    SqlTransaction transaction(FConnection);
    statement.Exec();
    transaction.Commit();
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
    // The test and the insert are one statement, so no other program can add the same text between
    // them. When the text is there already, the select yields no row and nothing is inserted,
    // which is not an error.
    statement.Bind(1, Request[0]).Bind(2, Request[1]).Bind(3, Request[2]);
    SqlTransaction transaction(FConnection);
    statement.Exec();
    transaction.Commit();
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
    // A list that is too short is an error, unlike a null element, which says that there is
    // nothing to apply. A forgotten log is thus not mistaken for an empty one.
    if (Index >= Deltas.size())
        throw EDataSetError(
            QStringLiteral("The request lacks the change log %1 of table '%2'.").arg(Index).arg(Table));
    const QVariant& delta = Deltas[Index];
    // Result keeps its initial state, so the results still line up with the tables.
    if (delta.isNull())
        return;
    // Without this test, value<TDataPacket>() would turn an element of another type into an empty
    // packet, and the changes would be lost without an error.
    if (delta.metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(
            QStringLiteral("The change log %1 of table '%2' is not a packet.").arg(Index).arg(Table));
    TDataSetProvider(FConnection, Table).ApplyUpdates(delta.value<TDataPacket>(), &Result);
}

// Table i takes change log i and fills result i, in the order of Tables. That order is also the
// order of writing, so a table whose rows others refer to goes first: entries before their files,
// bookmark sets before their bookmarks.
void TdmServerData::ApplyInTransaction(const QStringList& Tables, const QVariantList& Deltas,
                                       QList<TApplyResult>* Results, const std::function<void()>& Then)
{
    // Collected here and handed over after the commit. When something raises, the caller's Results
    // stay as they were and do not report rows that were undone.
    QList<TApplyResult> applied(Tables.size());
    SqlTransaction transaction(FConnection);
    for (int i = 0; i < Tables.size(); ++i)
        ApplyDelta(Tables[i], Deltas, i, applied[i]);
    // Runs before the commit, so an error in this last step undoes the change logs as well.
    if (Then)
        Then();
    transaction.Commit();
    if (Results)
        *Results = std::move(applied);
}

void TdmServerData::ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results, int ItemsCode,
                                 const QString& ItemsFileName)
{
    // The archive is written after the entries' log, so an entry inserted by the same request has
    // its row by then. An empty file name leaves the stored archive alone.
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
    // The one apply that commits after an error. Only errors of the Exception family are handled
    // that way; any other leaves without a commit.
    try {
        provider.ApplyUpdates(Delta, &applied);
    } catch (const Exception&) {
        // The rows before the failing one stay applied.
        transaction.Commit();
        // Filled after the commit, so it names only rows that are really stored. Should the commit
        // itself raise, Result stays untouched and that error is the one the caller sees.
        if (Result)
            *Result = std::move(applied);
        // Passes on the error of the failing row, so the caller learns of it together with the
        // rows that were kept.
        throw;
    }
    transaction.Commit();
    if (Result)
        *Result = std::move(applied);
}

// Replaces the archive in three steps: delete the row, insert one of the right size, fill it. It
// opens no transaction and relies on the caller's. Without one, a write that fails half way would
// leave the old archive gone and the new one incomplete.
void TdmServerData::WriteEntryItems(int Code, const QString& FileName)
{
    // Tested before the delete, so a wrong path does not reach the stored archive. A directory is
    // refused too.
    if (!QFileInfo(FileName).isFile())
        throw Exception(QStringLiteral("%1 does not exist.").arg(FileName));
    // The archive is the row's last column: a zeroblob there takes no memory, and the blob's pieces are
    // then written in place.
    SqlStatement drop(
        FConnection,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(S::EntryItems::Table, S::EntryItems::Entry));
    // An entry without an archive has no row here, and the delete then does nothing.
    drop.Bind(1, Code).Exec();
    SqlStatement reserve(FConnection, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, zeroblob(?2))")
                                          .arg(S::EntryItems::Table, S::EntryItems::Entry, ItemsField));
    // The size has to be right at this point, because SQLite cannot change a blob's length while
    // writing it in pieces. A file of 5000 bytes reserves 5000 zero bytes.
    reserve.Bind(1, Code).Bind(2, QFileInfo(FileName).size()).Exec();
    SqlBlobs::WriteFromFile(FConnection, S::EntryItems::Table, ItemsField, Code, FileName);
}

void TdmServerData::ResendSettingRows(const TDataPacket& Delta)
{
    SqlTransaction transaction(FConnection);
    // Has the same columns as Delta, so its rows can be taken over with their values in place.
    TDataPacket pending(Delta.Fields);
    // A negative index means that the log lacks the column. Rows cannot be looked up without all
    // three, and each of them is then passed on.
    const int user = Delta.FieldIndex(QString(S::Settings::User));
    const int computer = Delta.FieldIndex(QString(S::Settings::Computer));
    const int key = Delta.FieldIndex(QString(S::Settings::Key));
    // The three columns compare as the database compares (LV_CI_AI).
    SqlStatement present(FConnection, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 AND %3 = ?2 AND %4 = ?3")
                                          .arg(S::Settings::Table, S::Settings::User, S::Settings::Computer,
                                               S::Settings::Key));
    for (const TPacketRow& row : Delta.Rows) {
        // Only inserted rows are looked up: one whose user, computer and key are stored already is
        // dropped, whatever its value, so the stored setting wins. Changed and deleted rows go on
        // to the provider. For example, with A already stored, the log "insert A, insert B, change
        // C" leaves B and C, in that order.
        if (row.Status == TUpdateStatus::Inserted && user >= 0 && computer >= 0 && key >= 0) {
            present.Bind(1, row.Values[user]).Bind(2, row.Values[computer]).Bind(3, row.Values[key]);
            const bool there = present.Step();
            // The statement is used again for the next row, and SQLite does not accept new values
            // on one that has been stepped and not reset.
            present.Reset();
            if (there)
                continue;
        }
        pending.Rows.append(row);
    }
    // In this mode a row that cannot be applied is left out and does not end the run, so the other
    // rows still reach the commit. No result is asked for, and the caller is not told which rows
    // were skipped.
    TDataSetProvider(FConnection, S::Settings::Table)
        .ApplyUpdates(pending, nullptr, TApplyMode::SkipFailingRows);
    transaction.Commit();
}
