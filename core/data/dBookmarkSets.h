#pragma once

// Bookmark sets in memory. A bookmark set is an ordered list of entries: cdsBookMarksets holds sets
// (code, GUID, name, description), cdsBookmarks the bookmarks of one set (code, bookmarkset, entry,
// ordering) in ascending ordering. The set of code 1, "[Default]", comes with the database. The three
// routines below change the bookmarks of one set in one apply each, on a module of their own, and keep
// the orderings of the set at 1..n.

#include "dataset/ClientDataSet.h"

#include <QList>
#include <QObject>
#include <QString>

class TdmConnection;

class TdmBookmarkSets final : public QObject
{
    Q_OBJECT

public:
    // Connection must outlive the module.
    explicit TdmBookmarkSets(TdmConnection& Connection, QObject* Parent = nullptr);

    // cdsBookMarksets := every set, ordered by name.
    void LoadBookmarkSets();
    // cdsBookmarks := the bookmarks of the set Code, ordered by ordering; cdsBookMarksets := that set
    // alone (empty when there is none).
    void LoadBookmarkSet(int Code);
    // Sends the changes of cdsBookMarksets in one transaction, then takes them as the unchanged state.
    void ApplyBookmarkSets();
    // Sends the changes of both record sets in one transaction, then takes them as the unchanged state.
    // A row that fails raises and leaves the database as it was.
    void ApplyBookmarkSet();
    // Appends a new set to cdsBookMarksets with a new code (the counter "BookmarkSets") and GUID, posted
    // but not sent; answers its code. Errors raise.
    int AppendBookmarkSet(const QString& Name, const QString& Description);
    // Stores a new set with a new code and GUID; answers its code, or -1 when anything failed (nothing
    // is raised).
    int CreateBookmarkSet(const QString& Name, const QString& Description);

    TClientDataSet cdsBookMarksets;
    TClientDataSet cdsBookmarks;

private:
    TdmConnection& FConnection;
};

// A pending change of MoveBookmark: the bookmark of code FCode takes the ordering FOrdering.
struct TRecordBookmark
{
    int FCode = 0;
    int FOrdering = 0;
};

// The three routines show a warning and answer false, writing nothing, when the set does not exist;
// database errors raise, the set left as it was. SetCode -1 stands for the default set 1 in the first two.

// Appends the entries of Codes that the set does not hold yet, in order, after the set's bookmarks.
bool AddEntriesToBookmarkSet(TdmConnection& Connection, const QList<int>& Codes, int SetCode);
// Removes the set's bookmark of each entry of Codes (the first one found), then renumbers the set's
// bookmarks 1..n in their order.
bool RemoveEntriesFromBookmarkSet(TdmConnection& Connection, const QList<int>& Codes, int SetCode);
// Moves the bookmark at position FromIndex (from 0, in ascending ordering) to position ToIndex; the
// bookmarks in between, the one at ToIndex included, move by one towards FromIndex. Equal positions
// change nothing. A position outside the set raises Exception, writing nothing.
bool MoveBookmark(TdmConnection& Connection, int SetCode, int FromIndex, int ToIndex);
