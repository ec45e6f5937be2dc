#pragma once

#include "shell/FileOperations.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <ctime>
#include <functional>

#include <sys/types.h>

class QSocketNotifier;

// Watches a folder and every folder below it, and tells what changed there: files and folders made,
// deleted, renamed (or moved inside the tree) and files written. The system (inotify) watches each
// folder of the tree, never a single file, so a tree takes as many of the user's watches as it has
// folders; it names the entry of a folder that changed, and the watcher compares that entry with the
// listing it keeps. Changes that arrive within a short interval are reported together, as one burst,
// on the thread the watcher lives on. Links are never followed: a link is reported as an item of its
// own.
//
// The user's watches are shared by all of their programs. A folder the system refuses to watch (its
// limit reached: "No space left on device") is told once per start with WatchRefused; the watch goes
// on with the folders it has, and changes in a refused folder are not seen.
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
    // not reported). False when the folder cannot be read, or when the system gives no watch at all
    // (WatchRefused tells why); the watcher is then inactive.
    bool Start(const QString& Folder);
    // Start, with the listing of Folder itself read by ReadFolder (once the folder is watched, so that
    // nothing made in between goes unseen), for a caller that needs the same listing: the folder is
    // read once for both. False from ReadFolder: the folder could not be read.
    using TFolderReader = std::function<bool(QList<ShellFiles::TFolderEntry>& Entries)>;
    bool Start(const QString& Folder, const TFolderReader& ReadFolder);
    // Ends the watch and gives its system resources back; changes not yet reported are dropped.
    void Stop();
    bool IsActive() const noexcept { return FActive; }
    const QString& Folder() const noexcept { return FRoot; }
    // The watch runs on Folder, the system refused none of its folders and still watches Folder itself
    // (it was not deleted or moved away): a new start would find nothing the watch does not know.
    bool IsWatching(const QString& Folder) const;
    // The time from the first change of a burst to its report.
    void SetBurstInterval(int Milliseconds) { FTimer.setInterval(Milliseconds); }

    // Changes the system told of that are not reported yet: events waiting to be read, or a burst
    // waiting for its report. Once a change has been made and this is false, its report has come.
    bool IsPending() const;
    // The system's notification descriptor of the running watch (it holds one watch per folder);
    // -1 while stopped.
    int SystemDescriptor() const noexcept { return FDescriptor; }
    // Why the system refused the first folder it refused since the start; empty while none was refused.
    const QString& Refusal() const noexcept { return FRefusal; }

signals:
    // One burst of changes, in the order: deletions, renames, creations, updates (each by path).
    void Changed(const QList<TFolderWatcher::TChange>& Changes);
    // The system refused to watch Folder (absolute) for Reason, its error text. Told at most once per
    // start, for the first folder refused.
    void WatchRefused(const QString& Folder, const QString& Reason);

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
    struct TFolderState
    {
        int Watch = -1; // the system's watch of the folder; -1 when it was refused
        TListing Listing;
    };

    QString Absolute(const QString& Relative) const;
    bool ReadListing(const QString& Relative, TListing& Listing) const;
    // Whether Name of the folder Relative exists now, and as what.
    bool ReadNode(const QString& Relative, const QString& Name, TNode& Node) const;
    // Adds the folder Relative and every folder below it to the listings and the system's watch.
    void AddTree(const QString& Relative, const TFolderReader& ReadRoot = {});
    // Takes the folder Relative and every folder below it out of the listings and the system's watch.
    void RemoveTree(const QString& Relative);
    // The folder From and the folders below it are now at To (the system's watches stay with them).
    void MoveTree(const QString& From, const QString& To);
    void Refused(const QString& Path, int Error);
    void ReadEvents();
    void ReportBurst();

    QString FRoot;
    bool FActive = false;
    int FDescriptor = -1;
    QSocketNotifier* FNotifier = nullptr;
    QHash<QString, TFolderState> FFolders;  // relative folder ("" the root) -> its state
    QHash<int, QString> FWatches;           // system watch -> relative folder
    QHash<QString, QSet<QString>> FTouched; // relative folder -> names the system told of
    QSet<QString> FRescans;                 // folders to read whole (the system's queue overflowed)
    QString FRefusal;
    QTimer FTimer;
};

Q_DECLARE_METATYPE(TFolderWatcher::TChange)
