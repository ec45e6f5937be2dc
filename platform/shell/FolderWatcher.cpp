/*
 * Turns raw inotify events into typed changes by comparing a kept listing of each folder with what
 * is on disk. ReadEvents drains the descriptor and notes only which names (FTouched) or whole
 * folders (FRescans) need a look, then starts the timer. ReportBurst takes both sets, works out
 * what went, came or changed, and keeps the tree in step through MoveTree, RemoveTree and AddTree
 * before it emits one sorted list. FFolders and FWatches mirror each other, path to watch and
 * watch to path, so code that changes one has to consider the other.
 */
#include "shell/FolderWatcher.h"

#include "shell/FileOperations.h"

#include <QDir>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What a folder's watch reports: its entries made, deleted, moved in or out, written or touched, and
// the folder itself deleted or moved. Links are watched as entries of their folder, never followed.
constexpr uint32_t WatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                               IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                               IN_EXCL_UNLINK;

// A burst looks again at the folders that a rename moved; a tree that keeps changing meanwhile is left
// for the next burst after this many looks.
constexpr int MaxRounds = 8;

QString Join(const QString& Folder, const QString& Name)
{
    // The watched folder itself is the empty relative path, so its entries get no leading slash:
    // "" and "a" give "a", "a" and "b" give "a/b".
    if (Folder.isEmpty())
        return Name;
    return Folder + QLatin1Char('/') + Name;
}

int Depth(const QString& Relative)
{
    // One more than the slashes, with the root at 0: "a" is 1, "a/b" is 2.
    return Relative.isEmpty() ? 0 : int(Relative.count(QLatin1Char('/'))) + 1;
}

bool IsAtOrBelow(const QString& Path, const QString& Folder)
{
    // The character after the prefix has to be a slash, or "ab" would count as below "a". An empty
    // Folder matches only the empty path, not the whole tree, because relative paths do not begin
    // with a slash.
    return Path.size() >= Folder.size() && Path.startsWith(Folder) &&
           (Path.size() == Folder.size() || Path.at(Folder.size()) == QLatin1Char('/'));
}

bool SameTime(const timespec& A, const timespec& B)
{
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

bool LessByPath(const TFolderWatcher::TChange& A, const TFolderWatcher::TChange& B)
{
    return A.Path < B.Path;
}

// A folder as a descriptor for the *at() calls, links refused below the watched folder.
int OpenFolder(const QString& Path, bool FollowLink)
{
    // O_DIRECTORY makes the open fail on anything but a folder, so callers can also use this as a
    // test of whether the folder is still there.
    return ::open(ShellFiles::EncodeName(Path).constData(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | (FollowLink ? 0 : O_NOFOLLOW));
}
} // namespace

TFolderWatcher::TFolderWatcher(QObject* Parent) : QObject(Parent)
{
    // Lets a TChange travel through queued connections.
    qRegisterMetaType<TFolderWatcher::TChange>();
    FTimer.setSingleShot(true);
    FTimer.setInterval(DefaultBurstInterval);
    connect(&FTimer, &QTimer::timeout, this, &TFolderWatcher::ReportBurst);
}

TFolderWatcher::~TFolderWatcher()
{
    Stop();
}

bool TFolderWatcher::Start(const QString& Folder)
{
    return Start(Folder, {});
}

bool TFolderWatcher::Start(const QString& Folder, const TFolderReader& ReadFolder)
{
    // Clears the listings, watches and refusal of an earlier start, which would otherwise mix with
    // the new tree.
    Stop();
    FRoot = QDir::cleanPath(Folder);
    // Opened only to learn whether the folder can be read; AddTree opens it again by path. The
    // root may itself be a link, hence the true.
    const int root = FRoot.isEmpty() ? -1 : OpenFolder(FRoot, true);
    if (root < 0)
        return false;
    ::close(root);
    // ReadEvents reads until nothing is left, so a blocking descriptor would hang the event loop
    // on its last read.
    FDescriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FDescriptor < 0) {
        Refused(FRoot, errno); // the user's instances are used up
        return false;
    }
    FNotifier = new QSocketNotifier(FDescriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TFolderWatcher::ReadEvents);
    FActive = true;
    AddTree(QString(), ReadFolder);
    return true;
}

void TFolderWatcher::Stop()
{
    FActive = false;
    FTimer.stop();
    // The notifier goes before its descriptor is closed, so that it does not keep polling a number
    // the system may hand out again.
    delete FNotifier;
    FNotifier = nullptr;
    if (FDescriptor >= 0)
        ::close(FDescriptor); // with every watch it holds
    FDescriptor = -1;
    FFolders.clear();
    FWatches.clear();
    FTouched.clear();
    FRescans.clear();
    FRefusal.clear();
}

bool TFolderWatcher::IsWatching(const QString& Folder) const
{
    if (!FActive || QDir::cleanPath(Folder) != FRoot)
        return false;
    // When the root is deleted, ReadEvents receives IN_IGNORED, sets its Watch to -1 and drops the
    // entry in FWatches, which turns this answer false.
    const auto root = FFolders.constFind(QString());
    return FRefusal.isEmpty() && root != FFolders.cend() && root->Watch >= 0 &&
           FWatches.contains(root->Watch);
}

bool TFolderWatcher::IsPending() const
{
    if (!FActive)
        return false;
    if (FTimer.isActive() || !FTouched.isEmpty() || !FRescans.isEmpty())
        return true;
    // FIONREAD gives the bytes queued on the descriptor, which catches events the event loop has
    // not yet passed to ReadEvents.
    int queued = 0;
    return ::ioctl(FDescriptor, FIONREAD, &queued) == 0 && queued > 0;
}

QString TFolderWatcher::Absolute(const QString& Relative) const
{
    return Relative.isEmpty() ? FRoot : FRoot + QLatin1Char('/') + Relative;
}

bool TFolderWatcher::ReadListing(const QString& Relative, TListing& Listing) const
{
    Listing.clear();
    const int fd = OpenFolder(Absolute(Relative), Relative.isEmpty());
    if (fd < 0)
        return false;
    // On success the stream owns fd and closedir() closes it; only on failure is it still ours to
    // close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        TNode node;
        node.Folder = S_ISDIR(st.st_mode);
        // Only regular files carry a size. ReadNode follows the same rule, because ReportBurst
        // compares nodes from both and a difference would show as an update that never happened.
        node.Size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        node.Modified = st.st_mtim;
        node.Device = st.st_dev;
        node.Inode = st.st_ino;
        Listing.insert(ShellFiles::DecodeName(QByteArray(name)), node);
    }
    ::closedir(dir);
    return true;
}

bool TFolderWatcher::ReadNode(const QString& Relative, const QString& Name, TNode& Node) const
{
    struct stat st
    {
    };
    const QString path = Absolute(Join(Relative, Name));
    if (::fstatat(AT_FDCWD, ShellFiles::EncodeName(path).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    Node.Folder = S_ISDIR(st.st_mode);
    Node.Size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    Node.Modified = st.st_mtim;
    Node.Device = st.st_dev;
    Node.Inode = st.st_ino;
    return true;
}

// Works through a list of folders instead of calling itself, so a deep tree costs no stack. A
// folder that vanishes on the way is skipped and the rest goes on.
void TFolderWatcher::AddTree(const QString& Relative, const TFolderReader& ReadRoot)
{
    // The listing of the watched folder itself by the caller's reader.
    const auto readRoot = [&](TListing& Listing) {
        Listing.clear();
        QList<ShellFiles::TFolderEntry> entries;
        if (!ReadRoot(entries))
            return false;
        Listing.reserve(entries.size());
        for (const ShellFiles::TFolderEntry& entry : std::as_const(entries)) {
            TNode node;
            node.Folder = entry.Kind == ShellFiles::TEntryKind::Folder;
            node.Size = entry.Size;
            node.Modified = entry.Modified;
            node.Device = entry.Device;
            node.Inode = entry.Inode;
            Listing.insert(entry.Name, node);
        }
        return true;
    };
    // The watch comes before the listing, so that nothing made in between goes unseen.
    QStringList folders{Relative};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        const QString path = Absolute(folder);
        TFolderState state;
        state.Watch = ::inotify_add_watch(FDescriptor, ShellFiles::EncodeName(path).constData(),
                                          WatchMask | (folder.isEmpty() ? 0 : IN_DONT_FOLLOW));
        // A refused folder is still listed and kept with Watch -1, so the folders below it get
        // their own try at a watch.
        if (state.Watch < 0)
            Refused(path, errno);
        const bool read =
            folder.isEmpty() && ReadRoot ? readRoot(state.Listing) : ReadListing(folder, state.Listing);
        // A watch number already in FWatches serves a folder known under some path, so only a new
        // one is given back.
        if (!read) {
            // Gone meanwhile: its parent tells.
            if (state.Watch >= 0 && !FWatches.contains(state.Watch))
                ::inotify_rm_watch(FDescriptor, state.Watch);
            continue;
        }
        if (state.Watch >= 0) {
            // The system gives a folder it watches already the same watch: the newer path holds it.
            const auto other = FWatches.constFind(state.Watch);
            // The former path loses its claim here. Without this, two entries of FFolders would
            // hold one watch, though its events can be noted under one path only.
            if (other != FWatches.cend() && *other != folder)
                if (const auto held = FFolders.find(*other); held != FFolders.end())
                    held->Watch = -1;
            FWatches.insert(state.Watch, folder);
        }
        // ReadListing does not count a link as a folder, so a link pointing back up the tree
        // cannot make this loop endless.
        for (auto it = state.Listing.cbegin(); it != state.Listing.cend(); ++it)
            if (it->Folder)
                folders.append(Join(folder, it.key()));
        // Moving empties state, so this has to follow the walk over its listing.
        FFolders.insert(folder, std::move(state));
    }
}

void TFolderWatcher::RemoveTree(const QString& Relative)
{
    // A hash has no order, so the whole map is walked to find the folders below Relative.
    for (auto it = FFolders.begin(); it != FFolders.end();) {
        if (!IsAtOrBelow(it.key(), Relative)) {
            ++it;
            continue;
        }
        // A folder deleted has lost its watch already; one moved out of the tree still has it.
        if (it->Watch >= 0 && FWatches.value(it->Watch) == it.key()) {
            ::inotify_rm_watch(FDescriptor, it->Watch);
            // Removing a watch makes the system queue a last IN_IGNORED for it; with the entry
            // gone, ReadEvents passes over that event.
            FWatches.remove(it->Watch);
        }
        it = FFolders.erase(it);
    }
}

void TFolderWatcher::MoveTree(const QString& From, const QString& To)
{
    // Collected aside first: inserting into FFolders during the walk could rehash it and
    // invalidate the iterator.
    QHash<QString, TFolderState> moved;
    for (auto it = FFolders.begin(); it != FFolders.end();) {
        if (!IsAtOrBelow(it.key(), From)) {
            ++it;
            continue;
        }
        // Only the leading part changes. With From "a" and To "c/d", "a" becomes "c/d" and "a/b"
        // becomes "c/d/b".
        moved.insert(To + it.key().mid(From.size()), std::move(*it));
        it = FFolders.erase(it);
    }
    for (auto it = moved.begin(); it != moved.end(); ++it) {
        if (it->Watch >= 0)
            FWatches.insert(it->Watch, it.key());
        // What the system told of them under their former path is looked at again.
        FRescans.insert(it.key());
        FFolders.insert(it.key(), std::move(*it));
    }
}

void TFolderWatcher::Refused(const QString& Path, int Error)
{
    if (!FRefusal.isEmpty())
        return;
    // Set at once, although the signal comes later: IsWatching turns false right away, and further
    // refusals of this start end at the test above.
    FRefusal = QString::fromLocal8Bit(std::strerror(Error));
    // Told from the event loop, so that no receiver runs inside the building of the tree.
    QMetaObject::invokeMethod(
        this, [this, Path, Reason = FRefusal] { emit WatchRefused(Path, Reason); }, Qt::QueuedConnection);
}

// Runs from the notifier and again at the head of ReportBurst. It touches no listing and reads no
// folder, so draining stays quick and the system's queue has less chance to overflow.
void TFolderWatcher::ReadEvents()
{
    if (FDescriptor < 0)
        return;
    // One read returns as many whole events as fit, and the buffer is far larger than an event
    // with the longest file name.
    alignas(inotify_event) char buffer[16 * 1024];
    bool touched = false;
    for (;;) {
        const ssize_t got = ::read(FDescriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // nothing more waits
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // Events vary in length: len counts the name with its padding of null bytes and is 0
            // when there is no name. It has to be added before any continue below, or the loop
            // would see the same event again.
            at += ssize_t(sizeof event + event.len);
            // Tested before the lookup, because an overflow event belongs to no watch and would be
            // skipped there.
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: every folder is read again.
                for (auto it = FFolders.cbegin(); it != FFolders.cend(); ++it)
                    FRescans.insert(it.key());
                touched = true;
                continue;
            }
            const auto watch = FWatches.constFind(event.wd);
            if (watch == FWatches.cend())
                continue; // a watch given back meanwhile
            // The watch numbers are compared because a folder deleted and made again under the
            // same name may already hold a newer watch, which must stay.
            if (event.mask & IN_IGNORED) {
                // The folder went; its parent tells.
                if (const auto state = FFolders.find(*watch);
                    state != FFolders.end() && state->Watch == event.wd)
                    state->Watch = -1;
                FWatches.erase(watch);
                continue;
            }
            if (event.len > 0 && name[0] != '\0') {
                // Only the name is kept, not the kind of event, so a thousand writes to one file
                // cost a single comparison in ReportBurst.
                FTouched[*watch].insert(ShellFiles::DecodeName(QByteArray(name)));
                touched = true;
            } else if (watch->isEmpty() && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
                FRescans.insert(QString()); // the watched folder itself went
                touched = true;
            }
        }
    }
    // A running timer is not started again, so steady changes cannot put the report off.
    if (touched && !FTimer.isActive())
        FTimer.start();
}

void TFolderWatcher::ReportBurst()
{
    if (!FActive)
        return;
    // This may start the timer anew for events that are handled right here; if nothing else comes,
    // the next call finds both sets empty and emits nothing.
    ReadEvents(); // what came meanwhile joins this burst

    struct TItem
    {
        QString Path;
        TNode Node;
    };
    QList<TChange> deletions;
    QList<TChange> renames;
    QList<TChange> creations;
    QList<TChange> changes;
    // The first round handles what the system told of. MoveTree puts moved folders into FRescans,
    // and those make the later rounds.
    for (int round = 0; round < MaxRounds && (!FTouched.isEmpty() || !FRescans.isEmpty()); ++round) {
        // Both sets are taken out whole, so that what MoveTree adds during this round waits for
        // the next one.
        const QHash<QString, QSet<QString>> touched = std::exchange(FTouched, {});
        const QSet<QString> rescans = std::exchange(FRescans, {});
        QStringList dirty(rescans.cbegin(), rescans.cend());
        for (auto it = touched.cbegin(); it != touched.cend(); ++it)
            if (!rescans.contains(it.key()))
                dirty.append(it.key());
        // Parents come before the folders below them, so a parent's loss is in goneFolders by the
        // time its subfolders are reached.
        std::sort(dirty.begin(), dirty.end(), [](const QString& A, const QString& B) {
            return Depth(A) != Depth(B) ? Depth(A) < Depth(B) : A < B;
        });

        QList<TItem> removed;
        QList<TItem> added;
        QStringList goneFolders; // folders seen gone in this round: what is below them is not looked at
        for (const QString& folder : dirty) {
            const auto state = FFolders.find(folder);
            if (state == FFolders.end() ||
                std::any_of(goneFolders.cbegin(), goneFolders.cend(),
                            [&](const QString& Gone) { return IsAtOrBelow(folder, Gone); }))
                continue;
            TListing& listing = state->Listing;
            bool listingChanged = false;
            // One name: what the listing holds (Before) against what is there (Now).
            const auto compare = [&](const QString& Name, const TNode* Before, const TNode* Now) {
                const QString path = Join(folder, Name);
                // A folder with another inode is a different folder, so it counts as one gone and
                // one come. A file with another inode stays the same item: saving over "a.txt" by
                // renaming a temporary file onto it gives ItemUpdated.
                const bool replaced =
                    Before && Now &&
                    (Before->Folder != Now->Folder || (Before->Folder && Before->Inode != Now->Inode));
                if (Before && (!Now || replaced)) {
                    removed.append({path, *Before});
                    if (Before->Folder)
                        goneFolders.append(path);
                    listingChanged = true;
                }
                if (Now && (!Before || replaced)) {
                    added.append({path, *Now});
                    listingChanged = true;
                }
                if (Before && Now && !replaced && !Before->Folder &&
                    (Before->Size != Now->Size || !SameTime(Before->Modified, Now->Modified) ||
                     Before->Inode != Now->Inode))
                    changes.append({TChangeKind::ItemUpdated, path, {}});
            };
            const int fd = OpenFolder(Absolute(folder), folder.isEmpty());
            if (fd < 0 && !folder.isEmpty())
                continue; // the folder went: its parent tells
            if (fd >= 0)
                ::close(fd);
            // A missing subfolder was skipped above, so fd < 0 can only mean the root here.
            if (rescans.contains(folder) || fd < 0) {
                TListing now;
                ReadListing(folder, now); // the watched folder itself gone: everything in it went
                for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
                    const auto found = now.constFind(it.key());
                    compare(it.key(), &*it, found == now.cend() ? nullptr : &*found);
                }
                // Names in both listings were compared above; only new ones are left.
                for (auto it = now.cbegin(); it != now.cend(); ++it)
                    if (!listing.contains(it.key()))
                        compare(it.key(), nullptr, &*it);
                listing = std::move(now);
            } else {
                for (const QString& name : touched.value(folder)) {
                    TNode now;
                    const bool exists = ReadNode(folder, name, now);
                    const auto before = listing.find(name);
                    // Comes before the insert or erase, because the old node is read through a
                    // pointer into the listing.
                    compare(name, before == listing.end() ? nullptr : &*before, exists ? &now : nullptr);
                    if (exists)
                        listing.insert(name, now);
                    else if (before != listing.end())
                        listing.erase(before);
                }
            }
            // A mere write to a file does not count; an entry has to come, go or be replaced.
            if (listingChanged && !folder.isEmpty())
                changes.append({TChangeKind::FolderUpdated, folder, {}});
        }

        // A name that went and one that came for the same file or folder make a rename.
        for (qsizetype r = 0; r < removed.size();) {
            // Pairing waits until all dirty folders are read, so a move between two folders is
            // found too. Files must also agree in size and time, since a new file can get the
            // inode of a deleted one: "a.txt" gone and "b.txt" come with inode 12 but sizes 5 and
            // 9 stay a deletion and a creation. A folder's own time changes with its contents, so
            // it is not asked for.
            const TNode& gone = removed[r].Node;
            const auto same = std::find_if(added.begin(), added.end(), [&](const TItem& a) {
                return a.Node.Folder == gone.Folder && a.Node.Device == gone.Device &&
                       a.Node.Inode == gone.Inode &&
                       (gone.Folder ||
                        (a.Node.Size == gone.Size && SameTime(a.Node.Modified, gone.Modified)));
            });
            if (same == added.end()) {
                ++r;
                continue;
            }
            renames.append({gone.Folder ? TChangeKind::FolderRenamed : TChangeKind::ItemRenamed, same->Path,
                            removed[r].Path});
            if (gone.Folder)
                MoveTree(removed[r].Path, same->Path);
            added.erase(same);
            removed.removeAt(r);
        }
        // Removals come before additions: for a folder replaced under the same name, the reverse
        // order would throw out the tree just added.
        for (const TItem& item : std::as_const(removed)) {
            deletions.append(
                {item.Node.Folder ? TChangeKind::FolderDeleted : TChangeKind::ItemDeleted, item.Path, {}});
            if (item.Node.Folder)
                RemoveTree(item.Path);
        }
        for (const TItem& item : std::as_const(added)) {
            creations.append(
                {item.Node.Folder ? TChangeKind::FolderCreated : TChangeKind::ItemCreated, item.Path, {}});
            // What the folder already holds is recorded without creations of its own; the one
            // FolderCreated stands for all of it.
            if (item.Node.Folder)
                AddTree(item.Path);
        }
    }
    if (!FTouched.isEmpty() || !FRescans.isEmpty())
        FTimer.start(); // a tree that kept changing: the rest comes with the next burst

    // The lists were filled in hash order and over several rounds, so only sorting gives receivers
    // a stable order.
    std::sort(deletions.begin(), deletions.end(), LessByPath);
    std::sort(renames.begin(), renames.end(), LessByPath);
    std::sort(creations.begin(), creations.end(), LessByPath);
    std::sort(changes.begin(), changes.end(), LessByPath);
    // A file written again while a rename's folders were looked at once more is told once.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    const QList<TChange> burst = deletions + renames + creations + changes;
    // Comes last, when no loop here uses the maps any more, so a receiver may call Stop or Start.
    if (!burst.isEmpty())
        emit Changed(burst);
}
