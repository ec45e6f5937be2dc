#pragma once

#include "engine/FileLists.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

class TCategory;
class TClientDataSet;
class TdmMain;

// A form told when an open entry may have changed; forms declare it with Q_INTERFACES.
class IEntryObserver
{
public:
    virtual ~IEntryObserver() = default;
    virtual void EntryChanged(TEntryData* Entry) = 0;
};
Q_DECLARE_INTERFACE(IEntryObserver, "Lorvane.IEntryObserver/DA22BC67-256A-4DDD-9116-306FABD1B479")

// The most characters the Entries row takes in these columns (the schema's checks).
inline constexpr int MaxEntryTitleLength = 140;
inline constexpr int MaxEntryKeywordsLength = 140;
inline constexpr int MaxEntrySourceLength = 30;

// One entry in memory: its Entries row and EntryFiles rows (record sets in the shape of the gateway's
// packets), the files of its working folder, its stored file list, its change state and the forms that
// observe it. Its category is kept as a code. Its password lives in memory only.
//
// Paths: the working folder is FolderOverride when set, else the extract folder, the code and "/"; the
// archive is built as the compression folder, the code and ".zip", and written out for an extraction as
// the extract folder, the code and ".zip".
class TEntryData final
{
public:
    TEntryData(TdmMain& Main, bool WatchFolder);
    ~TEntryData();
    TEntryData(const TEntryData&) = delete;
    TEntryData& operator=(const TEntryData&) = delete;

    TdmMain& Main() const noexcept { return FMain; }
    int Code() const noexcept { return FCode; }
    const QString& Title() const noexcept { return FTitle; }
    const QString& Keywords() const noexcept { return FKeywords; }
    const QString& Source() const noexcept { return FSource; }
    const QString& Comments() const noexcept { return FComments; }
    int CategoryCode() const noexcept { return FCategoryCode; } // 0: none
    // The category of the tree with that code; nullptr when none.
    TCategory* Category() const;
    bool PasswordProtected() const noexcept { return FPasswordProtected; }
    const QString& Password() const noexcept { return FPassword; }
    bool PasswordChanged() const noexcept { return FPasswordChanged; }
    const QDate& DateCreated() const noexcept { return FDateCreated; }
    const QDate& DateModified() const noexcept { return FDateModified; }
    const QString& FolderOverride() const noexcept { return FFolderOverride; }
    void SetFolderOverride(const QString& Folder) { FFolderOverride = Folder; }
    // After a store, the stored files leave the working folder (true until the entry is shown in an
    // editor).
    bool DeleteFilesAfterStore() const noexcept { return FDeleteFilesAfterStore; }
    void SetDeleteFilesAfterStore(bool Value) { FDeleteFilesAfterStore = Value; }
    bool WatchFolder() const noexcept { return FWatchFolder; }

    TClientDataSet& RecordSet() const noexcept { return *FRecordSet; }
    TClientDataSet& FilesSet() const noexcept { return *FFilesSet; }
    TFolderFiles& FolderFiles() const noexcept { return *FFolderFiles; }
    TEntryFiles& EntryFiles() const noexcept { return *FEntryFiles; }

    QString GetFolder() const;
    QString GetCompressionFileName() const;
    QString GetZipFileName() const;

    // Data: [entries packet, entryfiles packet] (TdmConnection::FetchEntry). A code that finds no row:
    // the warning SEntryNotFound and EAbort. For an entry with a code its archive is written out as
    // GetZipFileName (an older file there is removed first) and its folder list is not modified.
    void LoadFromPackets(const QVariantList& Data);
    // Fills the row (Comments " " when empty, DateModified today), then rewrites the EntryFiles rows:
    // one per selected folder item with codes reserved for every item. No selected item: the warning
    // SMustStoreAtLeastOneFile and EAbort. Answers [entries log or Null, entryfiles log or Null].
    QVariantList BuildSavePackets();

    // The same value does nothing; another one edits the row and tells the observers.
    void SetTitle(const QString& Value);
    void SetKeywords(const QString& Value);
    void SetSource(const QString& Value);
    void SetComments(const QString& Value);
    void SetCategory(int CategoryCode);
    void SetPasswordProtected(bool Value);
    // Another password marks the entry modified, forces a new archive at the next save, and tells the
    // observers.
    void SetPassword(const QString& Value);
    void SetCode(int Code);

    bool IsModified() const;
    // The rule of every store: an entry holds at least one file, so at least one item of its folder
    // list is selected.
    bool HasFilesToStore() const;
    // Stores the entry (TdmDB::StoreEntry). On success the entry is no longer modified and a balloon
    // tells so when FNotifyEntryChanges is on; on failure the warning SEntryNotSaved. A database error
    // reaches the caller.
    bool Save();
    // The built archive GetCompressionFileName is to become the entry's archive with the next apply:
    // raises Exception when it cannot be read or is larger than one entry can hold.
    void LoadItemsFromZip();
    // The archive the next apply stores, empty when none.
    const QString& ItemsFileName() const noexcept { return FItemsFileName; }
    void ClearItemsFile() { FItemsFileName.clear(); }

    // Form is told (IEntryObserver, when it has it) until it is destroyed; once only.
    void AddObserver(QObject* Form);
    // Tells each observer in the order they came; calls made meanwhile are dropped.
    void NotifyObservers();
    // The stored list from the rows, then the working folder scanned.
    void RefreshFiles();
    void ClearModified();
    void MergeChangeLogs();
    // Deletes what the entry's own working folder holds: for a protected entry always, else when the
    // setting FCleanupTemporaryFiles is 0 ("when each entry is closed"). Errors are ignored.
    void DeleteExtractedFiles();
    // Deletes what the entry's own working folder holds, never following a link; nothing with a folder
    // override (a folder of the user's) or without a code. Errors are ignored.
    void EmptyWorkingFolder() const;
    // Shows the working folder in the file manager.
    void ExploreFolder() const;
    // Moves the selected items of the folder list into Folder (made when missing; nothing there is
    // replaced), across file systems by copy and delete. The list is not rescanned. Answers one
    // SFileFailure line per item that could not be moved; it stays where it was.
    QStringList MoveSelectedFilesTo(const QString& Folder);

private:
    void EditField(const QString& Field, const QVariant& Value);
    // Another text than Field's: the row's Column is edited, then Field takes it.
    void SetText(QString& Field, const QString& Column, const QString& Value);

    TdmMain& FMain;
    int FCode = 0;
    QString FTitle;
    QString FKeywords;
    QString FSource;
    QString FComments;
    int FCategoryCode = 0;
    bool FPasswordProtected = false;
    QString FPassword;
    QDate FDateCreated;
    QDate FDateModified;
    QString FFolderOverride;
    QString FItemsFileName;
    std::unique_ptr<TClientDataSet> FRecordSet;
    int FRecordSetSubscription = 0;
    std::unique_ptr<TClientDataSet> FFilesSet;
    std::unique_ptr<TFolderFiles> FFolderFiles;
    std::unique_ptr<TEntryFiles> FEntryFiles;
    QList<QPointer<QObject>> FObservers;
    bool FModified = false;
    bool FPasswordChanged = false;
    bool FNotifying = false;
    bool FDeleteFilesAfterStore = true;
    bool FWatchFolder;
};
