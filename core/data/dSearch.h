#pragma once

#include "dataset/ClientDataSet.h"

#include <QObject>
#include <QString>

#include <functional>

class TCategories;
class TVeltraneSearchOptions;
class TdmConnection;

// What one search came to: its keys refused (the record sets keep the previous result), or a new
// result without or with entries.
// When RunSearch reads the entry files of the result: with it, or (OnDemand) those of an entry when
// ReadFilesOf asks for them and the rest with ReadAllFiles.
enum class TFileReading : quint8
{
    WithResult,
    OnDemand
};

enum class TSearchOutcome : quint8
{
    KeysRejected,
    NothingFound,
    Found
};

// The result of one search, or of one browse of a bookmark set, in memory: the entries found in
// cdsSearch, ordered as the user chose, and their entry files in cdsEntryFiles, the detail of cdsSearch
// (master field "code", index "entry;type;name": the files of the current entry, by type and name).
// Every entry browser has its own, so two browsers keep two results. The grids and the detail link take
// the record sets themselves; there is no separate data-source object.
class TdmSearch final : public QObject
{
    Q_OBJECT

public:
    explicit TdmSearch(TdmConnection& Connection, QObject* Owner = nullptr);
    ~TdmSearch() override;
    TdmSearch(const TdmSearch&) = delete;
    TdmSearch& operator=(const TdmSearch&) = delete;

    // Runs the search of Options and loads both record sets; Found when it found an entry. Keys that
    // cannot be parsed show "An error occurred while parsing the search keys. ..." (a warning) and answer
    // KeysRejected, the record sets keeping the previous result. Any other failure passes on. The
    // sub-categories of the chosen categories come from Tree (none without it).
    TSearchOutcome RunSearch(const TVeltraneSearchOptions& Options,
                             TFileReading Files = TFileReading::WithResult);
    TSearchOutcome RunSearch(const TVeltraneSearchOptions& Options, const TCategories* Tree,
                             TFileReading Files = TFileReading::WithResult);
    // With the files of the result read on demand: makes cdsEntryFiles hold those of the entry Code too
    // (after a few entries, all of them). Nothing for a code outside the result, or once all are read.
    void ReadFilesOf(int EntryCode);
    // With the files of the result read on demand: reads all of them (nothing once they are).
    void ReadAllFiles();
    bool FilesPending() const noexcept { return !FFilesPending.isEmpty(); }
    // Orders cdsSearch by the index field names and, when it holds rows, makes the first one current.
    void SetResultOrder(const QString& IndexFieldNames);

    // Tells whether the side browser shows the bookmark sets (set by the user interface): while it does,
    // a new result that holds the bookmarks' "Ordering" comes in bookmark order. Without it, or for a
    // result without that field, the order is the user's "Entries sort order" as Order tells it (set by
    // the owner; without it, the default order).
    void SetBookmarkSetsShown(std::function<bool()> Shown) { FBookmarkSetsShown = std::move(Shown); }
    void SetEntriesSortOrder(std::function<int()> Order) { FEntriesSortOrder = std::move(Order); }
    // The code of the user the searches run for, set by the owner (without it, 0: no user).
    void SetUserCode(int Code) noexcept { FUserCode = Code; }

    // Options that browse the bookmark set Code: the defaults, with statement parts that select the
    // set's entries with their "Ordering". The parts are the program's own, the code an integer.
    static TVeltraneSearchOptions BookmarkSetBrowse(int BookmarkSetCode);

    TClientDataSet cdsSearch;
    TClientDataSet cdsEntryFiles;

private:
    TdmConnection& FConnection;
    std::function<bool()> FBookmarkSetsShown;
    std::function<int()> FEntriesSortOrder;
    int FUserCode = 0;
    // The entries of the result whose files are not all read yet, and those read on demand so far.
    QList<int> FFilesPending;
    QList<int> FFilesRead;
};
