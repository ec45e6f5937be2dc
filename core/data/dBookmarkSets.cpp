#include "dBookmarkSets.h"

#include "GenLib.h"
#include "IUiServices.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"

#include "SchemaNames.h"
#include "dataset/DataPacket.h"
#include "system/Exceptions.h"

#include <QVariantList>

#include <memory>
#include <vector>

namespace {
// The columns of the two record sets (names compare ignoring letter case).
namespace Fields {
const QString Code = Schema::BookmarkSets::Code;
const QString Guid = Schema::BookmarkSets::Guid;
const QString Name = Schema::BookmarkSets::Name;
const QString Description = Schema::BookmarkSets::Description;
const QString BookmarkCode = Schema::Bookmarks::Code;
const QString BookmarkSet = Schema::Bookmarks::BookmarkSet;
const QString Entry = Schema::Bookmarks::Entry;
const QString Ordering = Schema::Bookmarks::Ordering;
} // namespace Fields

// The set that SetCode -1 stands for.
constexpr int DefaultSetCode = 1;

// The set's module, loaded; nullptr (after the warning) when the set does not exist.
std::unique_ptr<TdmBookmarkSets> LoadedSet(TdmConnection& Connection, int SetCode)
{
    auto module = std::make_unique<TdmBookmarkSets>(Connection);
    module->LoadBookmarkSet(SetCode);
    if (module->cdsBookMarksets.IsEmpty()) {
        UiServices().MessageDlg(StringResources::SBookmarkSetNotFound(), TMsgDlgType::mtWarning,
                                TMsgDlgBtn::mbOK);
        return nullptr;
    }
    return module;
}

// The set's bookmarks in ascending ordering, read before anything is written.
std::vector<TRecordBookmark> Snapshot(TClientDataSet& Bookmarks)
{
    std::vector<TRecordBookmark> rows;
    rows.reserve(Bookmarks.RecordCount());
    TField* code = Bookmarks.FieldByName(Fields::BookmarkCode);
    TField* ordering = Bookmarks.FieldByName(Fields::Ordering);
    for (Bookmarks.First(); !Bookmarks.Eof(); Bookmarks.Next())
        rows.push_back({code->AsInteger(), ordering->AsInteger()});
    return rows;
}

// Gives each bookmark of Changes its new ordering (bookmarks that have it already are left alone).
void SetOrderings(TClientDataSet& Bookmarks, const std::vector<TRecordBookmark>& Changes)
{
    for (const TRecordBookmark& change : Changes) {
        if (!Bookmarks.Locate(Fields::BookmarkCode, change.FCode))
            throw Exception(QStringLiteral("Bookmark %1 was not found.").arg(change.FCode));
        if (Bookmarks.FieldByName(Fields::Ordering)->AsInteger() == change.FOrdering)
            continue;
        Bookmarks.Edit();
        Bookmarks.FieldByName(Fields::Ordering)->SetAsInteger(change.FOrdering);
        Bookmarks.Post();
    }
}
} // namespace

// ---- TdmBookmarkSets ----------------------------------------------------------------------------------

TdmBookmarkSets::TdmBookmarkSets(TdmConnection& Connection, QObject* Parent)
    : QObject(Parent), FConnection(Connection)
{
    setObjectName(QStringLiteral("dmBookmarkSets"));
}

void TdmBookmarkSets::LoadBookmarkSets()
{
    QVariantList reply = FConnection.FetchBookmarkSets();
    cdsBookMarksets.SetData(TakeReplyPacket(reply, 0));
    cdsBookMarksets.SetIndexFieldNames(Fields::Name);
}

void TdmBookmarkSets::LoadBookmarkSet(int Code)
{
    QVariantList reply = FConnection.FetchBookmarkSet(Code);
    cdsBookmarks.SetData(TakeReplyPacket(reply, 1));
    cdsBookMarksets.SetData(TakeReplyPacket(reply, 0));
    cdsBookmarks.SetIndexFieldNames(Fields::Ordering);
}

void TdmBookmarkSets::ApplyBookmarkSets()
{
    FConnection.ApplyBookmarkSets(BuildDeltaArray({&cdsBookMarksets}));
    cdsBookMarksets.MergeChangeLog();
}

void TdmBookmarkSets::ApplyBookmarkSet()
{
    FConnection.ApplyBookmarkSet(BuildDeltaArray({&cdsBookMarksets, &cdsBookmarks}));
    cdsBookMarksets.MergeChangeLog();
    cdsBookmarks.MergeChangeLog();
}

int TdmBookmarkSets::AppendBookmarkSet(const QString& Name, const QString& Description)
{
    const int code = FConnection.GetNextRecordId(Schema::BookmarkSets::Table);
    cdsBookMarksets.Append();
    cdsBookMarksets.FieldByName(Fields::Code)->SetAsInteger(code);
    cdsBookMarksets.FieldByName(Fields::Guid)->SetAsString(NewGuidText());
    cdsBookMarksets.FieldByName(Fields::Name)->SetAsString(Name);
    cdsBookMarksets.FieldByName(Fields::Description)->SetAsString(Description);
    cdsBookMarksets.Post();
    return code;
}

int TdmBookmarkSets::CreateBookmarkSet(const QString& Name, const QString& Description)
{
    try {
        LoadBookmarkSets();
        const int code = AppendBookmarkSet(Name, Description);
        ApplyBookmarkSets();
        return code;
    } catch (const std::exception&) {
        return -1; // callers take -1 as "no set was made" and add nothing to it
    }
}

// ---- The routines ---------------------------------------------------------------------------------------

namespace {
// Loads the set on a module of its own, lets Change change its bookmarks and applies them; false after
// the warning when the set does not exist.
template <class TChange> bool ChangeBookmarks(TdmConnection& Connection, int SetCode, TChange&& Change)
{
    const std::unique_ptr<TdmBookmarkSets> module = LoadedSet(Connection, SetCode);
    if (!module)
        return false;
    Change(module->cdsBookmarks);
    module->ApplyBookmarkSet();
    return true;
}

int SetOrDefault(int SetCode)
{
    return SetCode == -1 ? DefaultSetCode : SetCode;
}
} // namespace

bool AddEntriesToBookmarkSet(TdmConnection& Connection, const QList<int>& Codes, int SetCode)
{
    SetCode = SetOrDefault(SetCode);
    return ChangeBookmarks(Connection, SetCode, [&](TClientDataSet& Bookmarks) {
        int count = Bookmarks.RecordCount();
        for (const int code : Codes) {
            if (Bookmarks.Locate(Fields::Entry, code))
                continue;
            Bookmarks.Append();
            Bookmarks.FieldByName(Fields::BookmarkSet)->SetAsInteger(SetCode);
            Bookmarks.FieldByName(Fields::Entry)->SetAsInteger(code);
            Bookmarks.FieldByName(Fields::Ordering)->SetAsInteger(++count);
            Bookmarks.Post();
        }
    });
}

bool RemoveEntriesFromBookmarkSet(TdmConnection& Connection, const QList<int>& Codes, int SetCode)
{
    return ChangeBookmarks(Connection, SetOrDefault(SetCode), [&](TClientDataSet& Bookmarks) {
        for (const int code : Codes)
            if (Bookmarks.Locate(Fields::Entry, code))
                Bookmarks.Delete();
        std::vector<TRecordBookmark> renumbered = Snapshot(Bookmarks);
        for (std::size_t i = 0; i < renumbered.size(); ++i)
            renumbered[i].FOrdering = int(i) + 1;
        SetOrderings(Bookmarks, renumbered);
    });
}

bool MoveBookmark(TdmConnection& Connection, int SetCode, int FromIndex, int ToIndex)
{
    return ChangeBookmarks(Connection, SetCode, [&](TClientDataSet& Bookmarks) {
        const std::vector<TRecordBookmark> rows = Snapshot(Bookmarks);
        const int count = int(rows.size());
        if (FromIndex < 0 || FromIndex >= count || ToIndex < 0 || ToIndex >= count)
            throw Exception(
                QStringLiteral("A bookmark cannot move from position %1 to position %2 of a set of %3.")
                    .arg(FromIndex)
                    .arg(ToIndex)
                    .arg(count));
        // Computed from the snapshot: the moved bookmark takes the ordering of the one at ToIndex, and
        // each one in between takes the ordering of its neighbour towards FromIndex. Equal positions
        // change nothing.
        const int step = ToIndex < FromIndex ? -1 : 1;
        std::vector<TRecordBookmark> changes;
        for (int p = FromIndex; p != ToIndex + step; p += step)
            changes.push_back(
                {rows[p].FCode, p == FromIndex ? rows[ToIndex].FOrdering : rows[p].FOrdering - step});
        SetOrderings(Bookmarks, changes);
    });
}
