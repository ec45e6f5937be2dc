#include "dSearch.h"

#include "IUiServices.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "uSearchEngineVL.h"

#include "SchemaNames.h"
#include "dataset/DataPacket.h"

namespace {
const QString OrderingField = Schema::Bookmarks::Ordering;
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
    cdsEntryFiles.SetMasterSource(nullptr);
}

TSearchOutcome TdmSearch::RunSearch(const TVeltraneSearchOptions& Options)
{
    return RunSearch(Options, dmMain ? dmMain->Categories() : nullptr);
}

TSearchOutcome TdmSearch::RunSearch(const TVeltraneSearchOptions& Options, const TCategories* Tree)
{
    QVariantList reply = FConnection.SearchEntries(Options, Tree);
    if (reply.value(0).toInt() != SearchParseOk) {
        UiServices().MessageDlg(StringResources::SSearchKeysCannotBeParsed(), TMsgDlgType::mtWarning,
                                TMsgDlgBtn::mbOK);
        return TSearchOutcome::KeysRejected;
    }
    TDataPacket entries = TakeReplyPacket(reply, 1);
    TDataPacket files = TakeReplyPacket(reply, 2);
    // The order of the former result may name a field this one lacks.
    cdsSearch.SetIndexFieldNames(QString());
    cdsEntryFiles.SetData(std::move(files));
    cdsSearch.SetData(std::move(entries));
    const bool bookmarkOrder =
        FBookmarkSetsShown && FBookmarkSetsShown() && cdsSearch.FindField(OrderingField) != nullptr;
    SetResultOrder(bookmarkOrder ? OrderingField
                                 : (dmMain ? dmMain->GetSortFieldName()
                                           : TdmMain::SortFieldName(TdmMain::DefaultEntriesSortOrder)));
    try {
        return cdsSearch.RecordCount() > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound;
    } catch (const Exception&) {
        return TSearchOutcome::NothingFound; // as the result of a search that found nothing
    }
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
