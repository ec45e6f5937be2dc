#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <ctime>

#include <sys/types.h>

class QFileSystemWatcher;

// Watches a folder and every folder below it, and tells what changed there: files and folders made,
// deleted, renamed (or moved inside the tree) and files written. The system tells only that a folder
// or a file changed; the watcher then compares the listings it keeps with the folders' new listings.
// Changes that arrive within a short interval are reported together, as one burst, on the thread the
// watcher lives on. Links are never followed: a link is reported as an item of its own.
class TFolderWatcher final : public QObject
{
    Q_OBJECT

public:
    enum class TChangeKind
    {
        ItemCreated, // a file (or link) was made
        ItemDeleted,
        ItemRenamed,   // Path is the new name, OldPath the former one
        ItemUpdated,   // a file was written (its size or time changed)
        FolderCreated, // a folder appeared (made, or moved in from outside with what it holds)
        FolderDeleted,
        FolderRenamed,
        FolderUpdated // the listing of a folder below the watched one changed
    };
    struct TChange
    {
        TChangeKind Kind;
        QString Path;    // relative to the watched folder, with "/" between folders
        QString OldPath; // for renames
        friend bool operator==(const TChange&, const TChange&) = default;
    };

    static constexpr int DefaultBurstInterval = 100; // milliseconds

    explicit TFolderWatcher(QObject* Parent = nullptr);
    ~TFolderWatcher() override;
    TFolderWatcher(const TFolderWatcher&) = delete;
    TFolderWatcher& operator=(const TFolderWatcher&) = delete;

    // Starts watching Folder from its present contents (an earlier watch ends; what changed before is
    // not reported). False when the folder cannot be read; the watcher is then inactive.
    bool Start(const QString& Folder);
    // Ends the watch; changes not yet reported are dropped.
    void Stop();
    bool IsActive() const noexcept { return FActive; }
    const QString& Folder() const noexcept { return FRoot; }
    // The time from the first change of a burst to its report.
    void SetBurstInterval(int Milliseconds) { FTimer.setInterval(Milliseconds); }

signals:
    // One burst of changes, in the order: deletions, renames, creations, updates (each by path).
    void Changed(const QList<TFolderWatcher::TChange>& Changes);

private:
    struct TNode
    {
        bool Folder = false;
        qint64 Size = 0;
        timespec Modified{};
        dev_t Device = 0;
        ino_t Inode = 0;
    };
    using TListing = QHash<QString, TNode>; // name -> node

    QString Absolute(const QString& Relative) const;
    bool ReadListing(const QString& Relative, TListing& Listing) const;
    // Adds the folder Relative and everything below it to the listings and the system watch.
    void AddTree(const QString& Relative);
    void RemoveTree(const QString& Relative);
    void Touched(const QString& Path, bool Folder);
    void ReportBurst();

    QString FRoot;
    bool FActive = false;
    QFileSystemWatcher* FWatcher = nullptr;
    QHash<QString, TListing> FListings; // relative folder ("" the root) -> its listing
    QSet<QString> FDirtyFolders;
    QSet<QString> FTouchedFiles;
    QTimer FTimer;
};

Q_DECLARE_METATYPE(TFolderWatcher::TChange)
