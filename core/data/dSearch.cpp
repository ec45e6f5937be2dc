/*
 * Runs a search or a bookmark-set browse and keeps its result in two linked record sets, the
 * entries as master and their files as detail. RunSearch refills both and then orders the entries;
 * the files come with the reply or, on demand, through ReadFilesOf and ReadAllFiles. Those two
 * share a sorted list of entry codes still pending and a list of the codes read so far, both reset
 * by RunSearch for each accepted result. BookmarkSetBrowse only builds options in the form
 * RunSearch takes.
 */
#include "dSearch.h"

#include "IUiServices.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "uSearchEngineVL.h"

#include "SchemaNames.h"
#include "dataset/DataPacket.h"

#include <algorithm>

namespace {
const QString OrderingField = Schema::Bookmarks::Ordering;
// The entries whose files are read one by one before the rest are read together.
constexpr int MostFilesOnDemand = 8;

// The distinct entry codes of a result.
QList<int> EntryCodes(const TDataPacket& Entries)
{
    QList<int> codes;
    const int field = Entries.FieldIndex(QString(Schema::Entries::Code));
    if (field < 0)
        return codes;
    codes.reserve(Entries.RowCount());
    for (const TPacketRow& row : Entries.Rows)
        codes.append(row.Values[field].toInt());
    // ReadFilesOf looks codes up with a binary search, so the list must stay sorted; std::unique
    // also needs equal codes side by side. Codes 7, 3, 7 become 3, 7.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}
} // namespace

TdmSearch::TdmSearch(TdmConnection& Connection, QObject* Owner) : QObject(Owner), FConnection(Connection)
{
    setObjectName(QStringLiteral("dmSearch"));
    namespace F = Schema::EntryFiles;
    cdsEntryFiles.SetIndexFieldNames(QStringLiteral("%1;%2;%3").arg(F::Entry, F::Type, F::Name));
    cdsEntryFiles.SetMasterFields(Schema::Entries::Code);
    cdsEntryFiles.SetMasterSource(&cdsSearch);
}

TdmSearch::~TdmSearch()
{
    // The link is cut while both record sets still exist, before the members are destroyed.
    cdsEntryFiles.SetMasterSource(nullptr);
}

TSearchOutcome TdmSearch::RunSearch(const TVeltraneSearchOptions& Options, TFileReading Files)
{
    return RunSearch(Options, nullptr, Files);
}

TSearchOutcome TdmSearch::RunSearch(const TVeltraneSearchOptions& Options, const TCategories* Tree,
                                    TFileReading Files)
{
    const bool onDemand = Files == TFileReading::OnDemand;
    QVariantList reply = FConnection.SearchEntries(FUserCode, Options, Tree, !onDemand);
    if (reply.value(0).toInt() != SearchParseOk) {
        UiServices().MessageDlg(StringResources::SSearchKeysCannotBeParsed(), TMsgDlgType::mtWarning,
                                TMsgDlgBtn::mbOK);
        return TSearchOutcome::KeysRejected;
    }
    TDataPacket entries = TakeReplyPacket(reply, 1);
    // On demand the record set starts with the files' fields and no rows.
    TDataPacket files = onDemand ? FConnection.FetchEntryFiles({}) : TakeReplyPacket(reply, 2);
    FFilesPending = onDemand ? EntryCodes(entries) : QList<int>();
    FFilesRead.clear();
    // The order of the former result may name a field this one lacks.
    cdsSearch.SetIndexFieldNames(QString());
    cdsEntryFiles.SetData(std::move(files));
    cdsSearch.SetData(std::move(entries));
    // Checked after the new data is set, because bookmark order needs the Ordering field in this
    // very result; a bookmark browse brings it through its select list.
    const bool bookmarkOrder =
        FBookmarkSetsShown && FBookmarkSetsShown() && cdsSearch.FindField(OrderingField) != nullptr;
    SetResultOrder(bookmarkOrder
                       ? OrderingField
                       : TdmMain::SortFieldName(FEntriesSortOrder ? FEntriesSortOrder()
                                                                  : TdmMain::DefaultEntriesSortOrder));
    try {
        return cdsSearch.RecordCount() > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound;
    } catch (const Exception&) {
        return TSearchOutcome::NothingFound; // as the result of a search that found nothing
    }
}

void TdmSearch::ReadFilesOf(int EntryCode)
{
    if (FFilesRead.contains(EntryCode) ||
        !std::binary_search(FFilesPending.cbegin(), FFilesPending.cend(), EntryCode))
        return;
    // With eight entries already read, the request for a ninth fetches the files of the whole
    // result, and later calls return early.
    if (FFilesRead.size() >= MostFilesOnDemand) {
        ReadAllFiles();
        return;
    }
    QList<int> codes = FFilesRead;
    codes.append(EntryCode);
    // SetData replaces the whole record set, so the entries read earlier are fetched again with
    // the new one. FFilesRead changes only after the fetch, so an exception from it leaves the
    // list matching the loaded files.
    cdsEntryFiles.SetData(FConnection.FetchEntryFiles(codes));
    FFilesRead = std::move(codes);
}

void TdmSearch::ReadAllFiles()
{
    if (FFilesPending.isEmpty())
        return;
    cdsEntryFiles.SetData(FConnection.FetchEntryFiles(FFilesPending));
    // Emptied only after the fetch: if that throws, the files stay pending and a later call can
    // try again.
    FFilesPending.clear();
    FFilesRead.clear();
}

void TdmSearch::SetResultOrder(const QString& IndexFieldNames)
{
    cdsSearch.SetIndexFieldNames(IndexFieldNames);
    if (!cdsSearch.IsEmpty())
        cdsSearch.First();
}

TVeltraneSearchOptions TdmSearch::BookmarkSetBrowse(int BookmarkSetCode)
{
    TVeltraneSearchOptions options;
    namespace B = Schema::Bookmarks;
    namespace E = Schema::Entries;
    options.FCustomSelect =
        SearchSelectList() + QStringLiteral(", ") + Schema::Qualified(B::Table, B::Ordering);
    options.FCustomFrom = QStringLiteral("FROM %1 INNER JOIN %2 ON %3 = %4")
                              .arg(B::Table, E::Table, Schema::Qualified(B::Table, B::Entry),
                                   Schema::Qualified(E::Table, E::Code));
    // The set's code is a bound value, never text of the statement.
    options.FCustomWhere = QStringLiteral("WHERE %1 = ?1").arg(Schema::Qualified(B::Table, B::BookmarkSet));
    options.FCustomParameters = {BookmarkSetCode};
    return options;
}
