/*
 * Runs the SQL behind the program's data requests on one connection: record reads come back as
 * lists of packets, writes arrive as change logs or as short direct statements. A search turns its
 * request into FROM and WHERE texts with numbered parameters, reads the entries found and then
 * fetches their files by code. Change logs of related tables are applied one after the other in a
 * single transaction, committed only when each step has succeeded. Entry archives bypass the
 * packets and move between EntryItems and files, and a restore checks the backup fully before it
 * touches the open database.
 */
#include "dServerDataVL.h"

#include "SQLSupport.h"
#include "uSearchEngineVL.h"

#include "dataset/DataPacket.h"
#include "dataset/DataSetProvider.h"
#include "db/RecordCodes.h"
#include "db/SqlBlob.h"
#include "db/SqlDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {
// The tables of the requests, as the schema spells them.
namespace Tables {
// TablesUsed copies these names at its first call, so it must not be called from the constructor
// of a global in another source: these strings may not be set up yet.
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

// SQLite reports no declared type for a computed column; fieldTypes names it. The packet is
// wrapped in a QVariant so that it can stand in a QVariantList reply.
QVariant Packet(SqlStatement& query, const QList<TFieldDef>& fieldTypes = {})
{
    return QVariant::fromValue(PacketFromQuery(query, fieldTypes));
}

// The packet of a statement with its parameters bound by position.
QVariant PacketOf(SqlDatabase& db, const QString& sql, const QVariantList& params = {},
                  const QList<TFieldDef>& fieldTypes = {})
{
    SqlStatement query(db, sql);
    // SQLite numbers parameters from 1 and the list counts from 0: params[0] is bound to ?1.
    for (int i = 0; i < params.size(); ++i)
        query.Bind(i + 1, params[i]);
    return Packet(query, fieldTypes);
}

// Reads the first column of the first row; a statement that gives no row counts as 0.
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
    // A blank text must skip the loop: splitting it gives one empty item, which is no integer. For
    // the same reason "3,,7" and "3,7," raise.
    if (!codeList.trimmed().isEmpty())
        for (const QString& item : codeList.split(QLatin1Char(','))) {
            bool ok = false;
            const int code = item.trimmed().toInt(&ok, 10);
            if (!ok)
                throw EConvertError(QStringLiteral("\"%1\" is not a list of record codes.").arg(codeList));
            // The parsed number is written back, not the item's text: "007" passes as an integer
            // but is no valid JSON number, so it goes on as 7.
            codes.append(QString::number(code));
        }
    return QLatin1Char('[') + codes.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The whole list is one parameter, so the statement reads the same for one code and for thousands,
// and "[]" matches no row. It takes ?1; further parameters of a statement that uses it start at
// ?2.
const QString CodeInList = QStringLiteral("Code IN (SELECT value FROM json_each(?1))");

// Goes with the errors about a file that can be opened but does not serve as this program's
// database: a foreign application id, missing tables or a schema version out of range.
constexpr int NotADatabase = SQLITE_NOTADB;

// --- the search request ---------------------------------------------------------------------------------

// The values of a search request, by index.
namespace SearchRequest {
// Whoever builds a request must keep to these positions. Size has to stay one above the last
// index, since SearchEntries refuses a list of any other length.
enum
{
    CustomSelect = 0,
    CustomFrom = 1,
    CustomWhere = 2,
    CustomTail = 3,
    Keys = 4,
    Operator = 5,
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
    Size = 18
};
}

// The columns a search compares, as its statement names them.
namespace SearchColumns {
// The table is part of each name because Entries and Categories both have a Code column and may be
// joined in one statement.
const QString Code = QStringLiteral("Entries.Code");
const QString Title = QStringLiteral("Entries.Title");
const QString Keywords = QStringLiteral("Entries.Keywords");
const QString Comments = QStringLiteral("Entries.Comments");
const QString Source = QStringLiteral("Entries.Source");
const QString CategoryName = QStringLiteral("Categories.Name");
const QString FileName = QStringLiteral("EntryFiles.Name");
} // namespace SearchColumns

// The date of a request value (a date and time, or a date). A missing date counts as day zero of the
// date-time count, 30 December 1899, as an unset date-time did in the stored settings.
QDate DateOf(const QVariant& value)
{
    // A QDate is taken as it is; other values go through QDateTime and lose their time of day, so
    // 5 March 17:30 gives 5 March.
    QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
    return date.isValid() ? date : QDate(1899, 12, 30);
}

// A list of record codes as a JSON array text, from the integer values of a packet field.
QString CodesAsJson(const TDataPacket& packet, int field)
{
    QString json;
    // An estimate, not a limit: eight characters a row hold a code of seven digits and its comma,
    // and the 2 is for the brackets. Longer codes only make the text grow again.
    json.reserve(packet.RowCount() * 8 + 2);
    json.append(QLatin1Char('['));
    for (const TPacketRow& row : packet.Rows) {
        bool ok = false;
        const qlonglong code = row.Values[field].toLongLong(&ok);
        if (!ok)
            continue;
        // The text is tested, not the row number: if the first row was skipped for having no
        // integer, the next code must still follow the bracket without a comma.
        if (json.size() > 1)
            json.append(QLatin1Char(','));
        json.append(QString::number(code));
    }
    json.append(QLatin1Char(']'));
    return json;
}
} // namespace

TdmServerData::TdmServerData(SqlDatabase& Connection) : FConnection(Connection) {}

// TablesUsed does not list these tables, so RestoreDatabase does not demand them of a backup.
const QStringList& TdmServerData::SearchIndexTables()
{
    static const QStringList tables{QStringLiteral("EntrySearchIndex"),
                                    QStringLiteral("EntryFileSearchIndex")};
    return tables;
}

void TdmServerData::CheckApplicationId(SqlDatabase& Db)
{
    // SQLite keeps this number in the file's header and gives 0 where none was set, so a foreign
    // SQLite database is recognised without looking at its tables.
    if (Db.QueryValue(QStringLiteral("PRAGMA application_id")).toLongLong() != SqlDatabase::ApplicationId)
        throw EDatabaseError(QStringLiteral("The file \"%1\" is not a Lorvane database.")
                                 .arg(QDir::toNativeSeparators(Db.FileName())),
                             NotADatabase);
}

void TdmServerData::CheckTables(SqlDatabase& Db, const QStringList& Tables)
{
    QStringList missing;
    // SQLite ignores letter case in table names, but "=" on the stored name does not; without
    // NOCASE a table created in another spelling would count as missing.
    SqlStatement table(Db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                                          "COLLATE NOCASE"));
    for (const QString& name : Tables) {
        table.Bind(1, name);
        if (!table.Step())
            missing.append(name);
        // One statement serves all names. SQLite refuses to bind to a statement that has been
        // stepped and not reset, so the second name would fail without this.
        table.Reset();
    }
    // Raised after the loop, so that the message names every missing table at once.
    if (!missing.isEmpty())
        throw EDatabaseError(
            QStringLiteral("The Lorvane database \"%1\" is incomplete; missing tables: %2.")
                .arg(QDir::toNativeSeparators(Db.FileName()), missing.join(QStringLiteral(", "))),
            NotADatabase);
}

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
    // The entry comes first and its files second, the order in which ApplyEntries takes the change
    // logs. An unknown code gives two packets without rows, not an error.
    return {PacketOf(FConnection, QStringLiteral("SELECT * FROM Entries WHERE Entries.Code = ?1"), {Code}),
            PacketOf(FConnection, QStringLiteral("SELECT * FROM EntryFiles WHERE Entry = ?1"), {Code})};
}

bool TdmServerData::SaveEntryItemsToFile(int Code, const QString& FileName)
{
    // The row is looked for first, so false means that the entry has no archive and that FileName
    // has not been touched.
    SqlStatement row(FConnection, QStringLiteral("SELECT 1 FROM EntryItems WHERE Entry = ?1"));
    row.Bind(1, Code);
    if (!row.Step())
        return false;
    SqlBlobs::ReadToFile(FConnection, Tables::EntryItems, ItemsField, Code, FileName);
    return true;
}

qint64 TdmServerData::MaxEntryItemsSize()
{
    // An archive is stored as one value, so the limit for a single value is the limit for an
    // archive.
    return SqlBlobs::MaxValueLength(FConnection);
}

// Parent 0 asks for all categories, not for the top level; any other value gives the direct
// children of that category only.
QVariantList TdmServerData::FetchCategories(int Parent)
{
    // The count is a subquery for each category, so a category without entries stays in the result
    // with 0. Entries of sub-categories are not added to their parent's number.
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
    // The set first, then its bookmarks: ApplyBookmarkSet expects the change logs in the same
    // order.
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
    // The replies stand in the order of the requests, so a caller finds each by its index. If one
    // query raises, the replies gathered before it are lost too. No transaction is opened around
    // them here.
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

// Where is the bare condition, without the word WHERE, and must not use placeholders, as nothing
// is bound. The empty text counts all entries.
int TdmServerData::CountEntries(const QString& Where)
{
    QString sql = QStringLiteral("SELECT count(Code) AS Entrycount FROM Entries");
    if (!Where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + Where;
    return CountOf(FConnection, sql);
}

// --- the search -----------------------------------------------------------------------------------------

QVariantList TdmServerData::SearchEntries(int UserCode, const QVariantList& Request, bool UseIndex)
{
    Q_UNUSED(UserCode);
    using namespace SearchRequest;
    // Must come before the first access by index: a release build of Qt does not check the range
    // of a list index.
    if (Request.size() != Size)
        throw EDataSetError(
            QStringLiteral("A search request holds %1 values; %2 given.").arg(int(Size)).arg(Request.size()));
    // A custom condition replaces keys, scopes, categories and dates as a whole: the parsing below
    // is skipped, and AddWhereClause returns it alone.
    const QString customWhere = Request[CustomWhere].toString();
    // One list for the whole statement. Each part adds its values here and writes the placeholder
    // it gets back into its text, so a part with a list of its own would number its placeholders
    // wrongly.
    TSqlParameters parameters;
    QString keyCondition, candidates;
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
        // File names are left out: they stand in another table, with several rows an entry, and
        // get a parse of their own below.
        QStringList columns;
        for (const auto& [on, column] : {std::pair{scope.Titles, SearchColumns::Title},
                                         std::pair{scope.Keywords, SearchColumns::Keywords},
                                         std::pair{scope.Comments, SearchColumns::Comments},
                                         std::pair{scope.Source, SearchColumns::Source},
                                         std::pair{scope.CategoryNames, SearchColumns::CategoryName}})
            if (on)
                columns.append(column);
        parser.SetColumns(columns.join(QLatin1Char(',')));
        int result = parser.Parse(keyCondition, parameters);
        QString fileCondition;
        if (result == SearchParseOk && scope.FileNames) {
            // The copy keeps keys, code column and operator; only the column changes, and its
            // values join the same parameter list. Because the parses are separate, with operator
            // 0 one key found only in the title and another found only in a file name do not add
            // up to a match.
            TSearchKeyParser files = parser;
            files.SetColumns(SearchColumns::FileName);
            result = files.Parse(fileCondition, parameters);
        }
        // Keys that cannot be parsed are an answer, not an exception. The reply keeps its three
        // places, the last two null, so a caller must look at the first value before using the
        // packets.
        if (result != SearchParseOk)
            return {SearchParseFailed, QVariant(), QVariant()};
        if (!fileCondition.isEmpty()) {
            // Every key within the name of one file of the entry (or any key, with operator 1). The
            // parentheses keep the category and date conditions over both.
            const QString fileMatch =
                QStringLiteral(
                    "EXISTS (SELECT 1 FROM EntryFiles WHERE EntryFiles.Entry = Entries.Code AND ") +
                fileCondition + QLatin1Char(')');
            // The key condition is empty when file names are the only thing searched; joining it
            // with OR would then give a broken statement.
            keyCondition = keyCondition.isEmpty() ? fileMatch
                                                  : QLatin1Char('(') + keyCondition + QStringLiteral(" OR ") +
                                                        fileMatch + QLatin1Char(')');
        }
        // The index only proposes entries. The key condition stays in the statement and tests each
        // candidate, so both texts are passed on.
        if (UseIndex && !keyCondition.isEmpty()) {
            QList<TSearchKey> keys;
            TSearchKeyParser::ClassifyKeys(TSearchKeyParser::SplitKeys(parser.FKeys), keys);
            // An empty text means that the index offers no candidates for these keys;
            // AddWhereClause then leaves that condition out and the search reads without it.
            candidates = SearchCandidatesSelect(keys, scope, parameters);
        }
    }

    const QString customSelect = Request[CustomSelect].toString();
    const QString customTail = Request[CustomTail].toString();
    // Has to run before the values are bound, because it adds those of the categories and dates to
    // the list.
    const QString where = AddWhereClause(Request, keyCondition, candidates, parameters);
    QString sql = customSelect.isEmpty() ? SearchSelectList() : customSelect;
    sql += QLatin1Char('\n') + AddFromClause(Request) + where;
    if (!customTail.isEmpty())
        sql += QLatin1Char('\n') + customTail;
    // SQLite's parameter count is the highest number used in the text. With five values and a text
    // that goes up to ?4, four are bound; binding a fifth would be out of range.
    SqlStatement entries(FConnection, sql);
    // A select the index gave up on may have left a placeholder no text uses.
    for (int i = 0; i < std::min(int(parameters.Values().size()), entries.ParameterCount()); ++i)
        entries.Bind(i + 1, parameters.Values()[i]);
    TDataPacket found = PacketFromQuery(entries, SearchFieldTypes());

    // The entry files of the entries found, read by their codes: the conditions ran once.
    const int codeField = found.FieldIndex(u"Code");
    // With no limit at all the codes found would be those of all entries, so the file table is
    // read whole instead of through a long list. A custom tail counts as a limit because it may
    // hold a LIMIT, and a custom FROM because it may join rows away.
    const bool everyEntry =
        where.isEmpty() && customTail.isEmpty() && Request[CustomFrom].toString().isEmpty();
    QVariant files;
    // A custom select may leave out the Code column. There is nothing to look the files up by
    // then, so all of them are returned.
    if (everyEntry || codeField < 0)
        files = PacketOf(FConnection, QStringLiteral("SELECT * FROM EntryFiles"));
    else
        files = PacketOf(
            FConnection,
            QStringLiteral("SELECT * FROM EntryFiles WHERE Entry IN (SELECT value FROM json_each(?1))"),
            {CodesAsJson(found, codeField)});
    // The packet is moved out only here, after its codes have been read for the files.
    return {SearchParseOk, QVariant::fromValue(std::move(found)), files};
}

QString TdmServerData::AddFromClause(const QVariantList& Request) const
{
    using namespace SearchRequest;
    const QString customFrom = Request[CustomFrom].toString();
    if (!customFrom.isEmpty())
        return customFrom;
    QString from = QStringLiteral("FROM Entries");
    // A custom condition may name columns of Categories, so it brings the join as well; a custom
    // select or tail alone does not. LEFT JOIN keeps entries whose category has no row, which an
    // inner join would drop.
    if (!Request[CustomWhere].toString().isEmpty() || !Request[AllCategories].toBool() ||
        Request[InCategoryNames].toBool())
        from += QStringLiteral(" LEFT JOIN Categories ON Entries.Category = Categories.Code");
    return from;
}

QString TdmServerData::AddWhereClause(const QVariantList& Request, const QString& KeyCondition,
                                      const QString& Candidates, TSqlParameters& Parameters) const
{
    using namespace SearchRequest;
    const QString customWhere = Request[CustomWhere].toString();
    // Returned without the other conditions and without adding a parameter, which matches
    // SearchEntries skipping the parse for it.
    if (!customWhere.isEmpty())
        return QLatin1Char('\n') + customWhere;
    QStringList conditions;
    // Read through the candidates, the other conditions are tested on them rather than looked up.
    const QString unindexed = Candidates.isEmpty() ? QString() : QStringLiteral("+");
    // In SQLite a unary "+" before a column keeps the planner from using that column's index and
    // leaves the value as it is. The category condition gets it when there are candidates, so that
    // the list of codes leads the search.
    if (!Candidates.isEmpty())
        conditions.append(QStringLiteral("Entries.Code IN (") + Candidates + QLatin1Char(')'));
    if (!KeyCondition.isEmpty())
        conditions.append(KeyCondition);
    // An empty list of categories finds nothing.
    if (!Request[AllCategories].toBool())
        conditions.append(unindexed +
                          QStringLiteral("Entries.Category IN (SELECT value FROM json_each(%1))")
                              .arg(Parameters.Add(CodeListAsJson(Request[CategoryList].toString()))));
    // The range includes its first day and ends before the day after its last. From 3 May to 5 May
    // the statement asks for >= 3 May and < 6 May, so an entry made at 23:59 on 5 May is found. A
    // plain <= 5 May would lose that day's later hours.
    if (Request[InDateRange].toBool()) {
        const ISQLAssistant& dialect = SQLAssistant();
        const QString from = Parameters.Add(dialect.DateToSQL(DateOf(Request[FromDate])));
        const QString to = Parameters.Add(dialect.DateToSQL(DateOf(Request[ToDate]).addDays(1)));
        conditions.append(
            QStringLiteral("Entries.DateCreated >= %1 AND Entries.DateCreated < %2").arg(from, to));
    }
    // Without conditions the text is empty, not a bare WHERE; SearchEntries also reads the empty
    // text as a sign that nothing was limited.
    return conditions.isEmpty() ? QString()
                                : QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral("\nAND "));
}

// --- maintenance ------------------------------------------------------------------------------------------

QVariantList TdmServerData::GetDatabaseStatistics()
{
    // The reply holds plain numbers, not packets: entries, categories and bookmark sets, in this
    // order.
    return {CountOf(FConnection, QStringLiteral("SELECT count(Code) AS EntryCount FROM Entries")),
            CountOf(FConnection, QStringLiteral("SELECT count(Code) AS CategoryCount FROM Categories")),
            CountOf(FConnection, QStringLiteral("SELECT count(Code) AS BookmarkSetCount FROM BookmarkSets"))};
}

void TdmServerData::RebuildSearchIndex()
{
    // Both indexes are rebuilt in one transaction, so no reader meets one of them new and the
    // other old.
    SqlTransaction transaction(FConnection);
    for (const QString& index : SearchIndexTables())
        for (const char* command : {"rebuild", "optimize"})
            FConnection.Execute(
                QStringLiteral("INSERT INTO %1 (%1) VALUES ('%2')").arg(index, QLatin1String(command)));
    transaction.Commit();
}

void TdmServerData::ShrinkDatabase(const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    // Comes before VACUUM so that the pages it frees are given back as well. It commits its own
    // transaction before it returns, which matters because SQLite refuses VACUUM inside a
    // transaction.
    RebuildSearchIndex();
    FConnection.Execute(QStringLiteral("VACUUM"));
}

// DatabaseName plays no part here, nor in shrinking or restoring: the open connection says which
// database is meant.
void TdmServerData::BackupDatabase(const QString& FileName, const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    FConnection.BackupTo(FileName);
}

// CopyFrom is the one step that changes the open database and comes last, so a backup refused by a
// check before it leaves the data as it was. A new check belongs above that call.
void TdmServerData::RestoreDatabase(const QString& FileName, const QString& DatabaseName)
{
    Q_UNUSED(DatabaseName);
    if (FConnection.IsFile(FileName))
        throw EDatabaseError(QStringLiteral("The database cannot be restored from its own file \"%1\".")
                                 .arg(QDir::toNativeSeparators(FileName)),
                             SQLITE_CANTOPEN);
    SqlDatabase backup;
    backup.Open(FileName, SqlDatabase::OpenMode::Inspect);
    // Asked before the version: a foreign database has some version number too, and the user would
    // read about a wrong version instead of a wrong file.
    CheckApplicationId(backup);
    const QString shown = QDir::toNativeSeparators(FileName);
    const int version = backup.QueryValue(QStringLiteral("PRAGMA user_version")).toInt();
    // Older schemas from FirstVersion on are accepted; a newer one is refused, as this program
    // does not know its tables.
    if (version < SchemaUpgrade::FirstVersion || version > SqlDatabase::SchemaVersion)
        throw EDatabaseError(
            QStringLiteral("The Lorvane database \"%1\" has the schema version %2; this program "
                           "works with version %3.")
                .arg(shown)
                .arg(version)
                .arg(SqlDatabase::SchemaVersion),
            NotADatabase);
    // SQLite answers "ok" for a sound file and otherwise describes the problems; the text read
    // goes into the message.
    const QString verdict = backup.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString();
    if (verdict != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("The Lorvane database \"%1\" is damaged: %2").arg(shown, verdict),
                             SQLITE_CORRUPT);
    // A copy, because EntryItems may be removed from it; the list TablesUsed returns is shared by
    // all its callers.
    QStringList tables = TablesUsed();
    if (version < 3) // the archives are still in the entries' rows; the upgrade moves them
        tables.removeAll(Tables::EntryItems);
    CheckTables(backup, tables);
    FConnection.CopyFrom(backup);
}

// --- writes without a change log --------------------------------------------------------------------------

int TdmServerData::DeleteEntryRows(const QString& CodeList)
{
    // 1 says that the statement ran, not that rows went: an empty list or unknown codes give 1 as
    // well. CodeListAsJson is called inside the try, so a malformed list gives 0 like a database
    // error.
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
    // The category is ?2 although it stands first in the text, because CodeInList holds ?1. Unlike
    // DeleteEntryRows, this lets failures out as exceptions.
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
    // The list and the text are used twice in the statement but bound once, since their
    // placeholders carry numbers.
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
    // A log that is absent is an error, while a null one below means that the table has no
    // changes; callers must pass a null value rather than shorten the list.
    if (Index >= Deltas.size())
        throw EDataSetError(
            QStringLiteral("The request lacks the change log %1 of table '%2'.").arg(Index).arg(Table));
    const QVariant& delta = Deltas[Index];
    if (delta.isNull())
        return;
    // Without this test value<TDataPacket>() would turn a value of another type into an empty
    // packet, and the changes would be lost without a word.
    if (delta.metaType() != QMetaType::fromType<TDataPacket>())
        throw EDataSetError(
            QStringLiteral("The change log %1 of table '%2' is not a packet.").arg(Index).arg(Table));
    TDataSetProvider(FConnection, Table).ApplyUpdates(delta.value<TDataPacket>(), &Result);
}

void TdmServerData::ApplyInTransaction(const QStringList& Tables, const QVariantList& Deltas,
                                       QList<TApplyResult>* Results, const std::function<void()>& Then)
{
    // The results are gathered here and handed over only after the commit, so after an exception
    // the caller's list is unchanged.
    QList<TApplyResult> applied(Tables.size());
    SqlTransaction transaction(FConnection);
    // Tables[i] takes Deltas[i]. A main table is named before its detail table, so that a new
    // entry's row is there before the rows of its files.
    for (int i = 0; i < Tables.size(); ++i)
        ApplyDelta(Tables[i], Deltas, i, applied[i]);
    // Runs before the commit, so what it writes belongs to the same transaction, and an exception
    // from it keeps the commit from being reached.
    if (Then)
        Then();
    transaction.Commit();
    if (Results)
        *Results = std::move(applied);
}

void TdmServerData::ApplyEntries(const QVariantList& Deltas, QList<TApplyResult>* Results, int ItemsCode,
                                 const QString& ItemsFileName)
{
    // The archive is written after the entry's own rows and commits with them. An empty
    // ItemsFileName leaves the stored archive as it is. Capturing by reference is sound because
    // the lambda is called before ApplyInTransaction returns.
    ApplyInTransaction({Tables::Entries, Tables::EntryFiles}, Deltas, Results, [&] {
        if (!ItemsFileName.isEmpty())
            WriteEntryItems(ItemsCode, ItemsFileName);
    });
}

void TdmServerData::ApplyCategories(const QVariantList& Deltas, QList<TApplyResult>* Results)
{
    ApplyInTransaction({Tables::Categories}, Deltas, Results);
}

// Takes one change log, that of the sets; changes to bookmarks go through ApplyBookmarkSet, which
// takes two.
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
    // Does not use ApplyInTransaction, which commits all or nothing: here the rows applied before
    // a failure are to be kept.
    SqlTransaction transaction(FConnection);
    TDataSetProvider provider(FConnection, Tables::Settings);
    TApplyResult applied;
    try {
        provider.ApplyUpdates(Delta, &applied);
    } catch (const Exception&) {
        // The rows before the failing one stay applied.
        transaction.Commit();
        // Handed over before the exception goes on, so the caller has the outcome of the rows even
        // though the call fails.
        if (Result)
            *Result = std::move(applied);
        throw;
    }
    transaction.Commit();
    if (Result)
        *Result = std::move(applied);
}

// Deletes, reserves and fills in separate steps, so it needs a transaction around it, which
// ApplyEntries provides; in between, the entry has no complete archive.
void TdmServerData::WriteEntryItems(int Code, const QString& FileName)
{
    // Tested before the delete, so that a missing file does not cost the entry the archive it has.
    if (!QFileInfo(FileName).isFile())
        throw Exception(QStringLiteral("%1 does not exist.").arg(FileName));
    // The archive is the row's last column: a zeroblob there takes no memory, and the blob's pieces are
    // then written in place.
    SqlStatement drop(FConnection, QStringLiteral("DELETE FROM EntryItems WHERE Entry = ?1"));
    drop.Bind(1, Code).Exec();
    SqlStatement reserve(FConnection,
                         QStringLiteral("INSERT INTO EntryItems (Entry, Items) VALUES (?1, zeroblob(?2))"));
    // SQLite cannot change the length of a blob while writing into it, so the length is fixed
    // here: a file of 5000 bytes reserves 5000. The file must not change its size before it is
    // written.
    reserve.Bind(1, Code).Bind(2, QFileInfo(FileName).size()).Exec();
    SqlBlobs::WriteFromFile(FConnection, Tables::EntryItems, ItemsField, Code, FileName);
}

// Sends a change log again when some of its rows may have been stored already. Inserted rows whose
// key exists are dropped, and the stored value stays; the other rows are applied as they came.
void TdmServerData::ResendSettingRows(const TDataPacket& Delta)
{
    SqlTransaction transaction(FConnection);
    // Has the same fields as the log, so rows can be taken over without rearranging their values.
    TDataPacket pending(Delta.Fields);
    const int user = Delta.FieldIndex(SettingsColumns::User);
    const int computer = Delta.FieldIndex(SettingsColumns::Computer);
    const int key = Delta.FieldIndex(SettingsColumns::Key);
    // The three columns compare as the database compares (LV_CI_AI).
    SqlStatement present(FConnection,
                         QStringLiteral("SELECT 1 FROM Settings WHERE _User = ?1 AND Computer = ?2 "
                                        "AND _Key = ?3"));
    for (const TPacketRow& row : Delta.Rows) {
        // Only inserted rows can collide with an existing key, so changed and deleted rows skip
        // the lookup. If the log lacks one of the three columns, no key can be formed and the row
        // is passed on unchecked.
        if (row.Status == TUpdateStatus::Inserted && user >= 0 && computer >= 0 && key >= 0) {
            present.Bind(1, row.Values[user]).Bind(2, row.Values[computer]).Bind(3, row.Values[key]);
            const bool there = present.Step();
            // Needed before the next row's values can be bound, and it ends the read before the
            // rows are written below.
            present.Reset();
            if (there)
                continue;
        }
        pending.Rows.append(row);
    }
    // No result is asked for, so the caller gets no account of single rows.
    TDataSetProvider(FConnection, Tables::Settings)
        .ApplyUpdates(pending, nullptr, TApplyMode::SkipFailingRows);
    transaction.Commit();
}
