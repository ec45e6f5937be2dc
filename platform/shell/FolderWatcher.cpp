#include "shell/FolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
QString Join(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty())
        return Name;
    return Folder + QLatin1Char('/') + Name;
}

int Depth(const QString& Relative)
{
    return Relative.isEmpty() ? 0 : int(Relative.count(QLatin1Char('/'))) + 1;
}

bool SameTime(const timespec& A, const timespec& B)
{
    return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

bool LessByPath(const TFolderWatcher::TChange& A, const TFolderWatcher::TChange& B)
{
    return A.Path < B.Path;
}
} // namespace

TFolderWatcher::TFolderWatcher(QObject* Parent) : QObject(Parent)
{
    qRegisterMetaType<TFolderWatcher::TChange>();
    FTimer.setSingleShot(true);
    FTimer.setInterval(DefaultBurstInterval);
    connect(&FTimer, &QTimer::timeout, this, &TFolderWatcher::ReportBurst);
}

TFolderWatcher::~TFolderWatcher() = default;

bool TFolderWatcher::Start(const QString& Folder)
{
    Stop();
    FRoot = QDir::cleanPath(Folder);
    TListing listing;
    if (FRoot.isEmpty() || !ReadListing(QString(), listing))
        return false;
    // A watcher of its own for each watch, so that a stopped watch holds no system resources.
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& Path) { Touched(Path, true); });
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& Path) { Touched(Path, false); });
    FActive = true;
    AddTree(QString());
    return true;
}

void TFolderWatcher::Stop()
{
    FActive = false;
    FTimer.stop();
    delete FWatcher;
    FWatcher = nullptr;
    FListings.clear();
    FDirtyFolders.clear();
}

QString TFolderWatcher::Absolute(const QString& Relative) const
{
    return Relative.isEmpty() ? FRoot : FRoot + QLatin1Char('/') + Relative;
}

bool TFolderWatcher::ReadListing(const QString& Relative, TListing& Listing) const
{
    Listing.clear();
    const int fd = ::open(QFile::encodeName(Absolute(Relative)).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (Relative.isEmpty() ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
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
        node.Size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        node.Modified = st.st_mtim;
        node.Device = st.st_dev;
        node.Inode = st.st_ino;
        Listing.insert(QFile::decodeName(name), node);
    }
    ::closedir(dir);
    return true;
}

void TFolderWatcher::AddTree(const QString& Relative)
{
    TListing listing;
    if (!ReadListing(Relative, listing))
        return;
    QStringList paths{Absolute(Relative)};
    QStringList folders;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QString path = Join(Relative, it.key());
        if (it->Folder)
            folders.append(path);
        else
            paths.append(Absolute(path));
    }
    FListings.insert(Relative, listing);
    // Paths the system cannot watch (its limit reached) are left unwatched.
    FWatcher->addPaths(paths);
    for (const QString& folder : folders)
        AddTree(folder);
}

void TFolderWatcher::RemoveTree(const QString& Relative)
{
    QStringList paths;
    const QString below = Relative + QLatin1Char('/');
    for (auto it = FListings.begin(); it != FListings.end();) {
        if (it.key() == Relative || it.key().startsWith(below)) {
            paths.append(Absolute(it.key()));
            for (auto node = it->cbegin(); node != it->cend(); ++node)
                if (!node->Folder)
                    paths.append(Absolute(Join(it.key(), node.key())));
            it = FListings.erase(it);
        } else {
            ++it;
        }
    }
    // Paths the system dropped by itself (deleted files and folders) are not watched any more; removing
    // them again does nothing.
    if (!paths.isEmpty())
        FWatcher->removePaths(paths);
}

void TFolderWatcher::Touched(const QString& Path, bool Folder)
{
    if (!FActive)
        return;
    QString relative = QDir(FRoot).relativeFilePath(Path);
    if (relative == QLatin1String("."))
        relative.clear();
    if (!Folder) {
        const int slash = int(relative.lastIndexOf(QLatin1Char('/')));
        relative = slash < 0 ? QString() : relative.left(slash);
    }
    FDirtyFolders.insert(relative);
    if (!FTimer.isActive())
        FTimer.start();
}

void TFolderWatcher::ReportBurst()
{
    if (!FActive)
        return;
    QStringList dirty(FDirtyFolders.cbegin(), FDirtyFolders.cend());
    FDirtyFolders.clear();
    std::sort(dirty.begin(), dirty.end(), [](const QString& A, const QString& B) {
        return Depth(A) != Depth(B) ? Depth(A) < Depth(B) : A < B;
    });

    struct TItem
    {
        QString Path;
        TNode Node;
    };
    QList<TItem> removed;
    QList<TItem> added;
    QList<TChange> changes;
    QStringList rewatch; // files replaced under the same name: their system watch went with the old file
    for (const QString& folder : dirty) {
        auto old = FListings.find(folder);
        if (old == FListings.end())
            continue;
        TListing now;
        if (!ReadListing(folder, now) && !folder.isEmpty())
            continue; // the folder went: its parent tells
        bool listingChanged = false;
        for (auto it = old->cbegin(); it != old->cend(); ++it) {
            const auto found = now.constFind(it.key());
            const QString path = Join(folder, it.key());
            if (found == now.cend() || found->Folder != it->Folder ||
                (it->Folder && found->Inode != it->Inode)) {
                removed.append({path, *it});
                listingChanged = true;
            } else if (!it->Folder && (found->Size != it->Size || !SameTime(found->Modified, it->Modified) ||
                                       found->Inode != it->Inode)) {
                changes.append({TChangeKind::ItemUpdated, path, {}});
                if (found->Inode != it->Inode)
                    rewatch.append(Absolute(path));
            }
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto found = old->constFind(it.key());
            if (found == old->cend() || found->Folder != it->Folder ||
                (it->Folder && found->Inode != it->Inode)) {
                added.append({Join(folder, it.key()), *it});
                listingChanged = true;
            }
        }
        *old = now;
        if (listingChanged && !folder.isEmpty())
            changes.append({TChangeKind::FolderUpdated, folder, {}});
    }

    // A name that went and one that came for the same file or folder make a rename.
    QList<TChange> renames;
    for (qsizetype r = 0; r < removed.size();) {
        const TNode& gone = removed[r].Node;
        const auto same = std::find_if(added.begin(), added.end(), [&](const TItem& a) {
            return a.Node.Folder == gone.Folder && a.Node.Device == gone.Device &&
                   a.Node.Inode == gone.Inode &&
                   (gone.Folder || (a.Node.Size == gone.Size && SameTime(a.Node.Modified, gone.Modified)));
        });
        if (same == added.end()) {
            ++r;
            continue;
        }
        renames.append({gone.Folder ? TChangeKind::FolderRenamed : TChangeKind::ItemRenamed, same->Path,
                        removed[r].Path});
        if (gone.Folder) {
            RemoveTree(removed[r].Path);
            AddTree(same->Path);
        } else {
            FWatcher->removePath(Absolute(removed[r].Path));
            FWatcher->addPath(Absolute(same->Path));
        }
        added.erase(same);
        removed.removeAt(r);
    }

    QList<TChange> deletions;
    for (const TItem& item : removed) {
        deletions.append(
            {item.Node.Folder ? TChangeKind::FolderDeleted : TChangeKind::ItemDeleted, item.Path, {}});
        if (item.Node.Folder)
            RemoveTree(item.Path);
        else
            FWatcher->removePath(Absolute(item.Path));
    }
    QList<TChange> creations;
    for (const TItem& item : added) {
        creations.append(
            {item.Node.Folder ? TChangeKind::FolderCreated : TChangeKind::ItemCreated, item.Path, {}});
        if (item.Node.Folder)
            AddTree(item.Path);
        else
            FWatcher->addPath(Absolute(item.Path));
    }
    for (const QString& path : rewatch) {
        FWatcher->removePath(path);
        FWatcher->addPath(path);
    }

    std::sort(deletions.begin(), deletions.end(), LessByPath);
    std::sort(renames.begin(), renames.end(), LessByPath);
    std::sort(creations.begin(), creations.end(), LessByPath);
    std::sort(changes.begin(), changes.end(), LessByPath);
    const QList<TChange> burst = deletions + renames + creations + changes;
    if (!burst.isEmpty())
        emit Changed(burst);
}
