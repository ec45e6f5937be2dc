#include "shell/FileOperations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ShellFiles {
namespace {
bool Fail(QString* Error, const QString& Text)
{
    if (Error)
        *Error = Text;
    return false;
}

QString ErrnoText(int Code)
{
    return qt_error_string(Code);
}

QString JoinPath(const QString& Folder, const QString& Name)
{
    if (Folder == QLatin1String("/"))
        return Folder + Name;
    return Folder + QLatin1Char('/') + Name;
}

// An open file descriptor, closed when it goes.
class TFd final
{
public:
    TFd() = default;
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
    TFd& operator=(TFd&& Other) noexcept
    {
        if (this != &Other) {
            Reset();
            FFd = std::exchange(Other.FFd, -1);
        }
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const noexcept { return FFd; }
    bool Valid() const noexcept { return FFd >= 0; }
    int Release() noexcept { return std::exchange(FFd, -1); }
    void Reset() noexcept
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

// A directory entry's identity.
struct TEntryId
{
    dev_t Dev = 0;
    ino_t Ino = 0;
    friend bool operator==(const TEntryId&, const TEntryId&) = default;
};

TEntryId IdOf(const struct stat& Info)
{
    return {Info.st_dev, Info.st_ino};
}

// ---- working folders --------------------------------------------------------------------------------

struct TWorkingFolder
{
    QString Given;    // as it was registered, cleaned
    QString Resolved; // with every link on its path followed, once
};

std::mutex WorkingFoldersLock;
QList<TWorkingFolder> WorkingFoldersList;

bool IsAtOrBelow(const QString& Path, const QString& Folder)
{
    if (Path == Folder)
        return true;
    return Path.startsWith(Folder == QLatin1String("/") ? Folder : Folder + QLatin1Char('/'));
}

// The working folder that is Folder or lies above it (the deepest one when several do): its resolved
// path, and the names that lead from it down to Folder.
bool FindWorkingFolder(const QString& Folder, QString& Resolved, QStringList& Below)
{
    const std::lock_guard<std::mutex> lock(WorkingFoldersLock);
    qsizetype matched = -1;
    for (const TWorkingFolder& folder : std::as_const(WorkingFoldersList))
        for (const QString& form : {folder.Given, folder.Resolved})
            if (form.size() > matched && IsAtOrBelow(Folder, form)) {
                matched = form.size();
                Resolved = folder.Resolved;
                Below = Folder.mid(form.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            }
    return matched >= 0;
}

// Path resolved as far as it exists; the missing rest is appended as it stands.
QString ResolveExisting(const QString& Path)
{
    QString existing = Path;
    QStringList missing;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString& name : std::as_const(missing))
        resolved = JoinPath(resolved, name);
    return resolved;
}

// ---- walking down without links -----------------------------------------------------------------------

// Opens the folder Name in At, never through a link; Make makes it first when it is missing. PassOnly
// opens it only to go further down (O_PATH), which needs no read permission.
bool OpenFolderAt(int At, const QByteArray& Name, const QString& Shown, TFd& Folder, QString* Error,
                  bool Make = false, bool PassOnly = false)
{
    const QByteArray& name = Name;
    // A folder the program makes is its owner's alone.
    if (Make && ::mkdirat(At, name.constData(), 0700) != 0 && errno != EEXIST)
        return Fail(Error,
                    QStringLiteral("Could not make the folder \"%1\": %2").arg(Shown, ErrnoText(errno)));
    TFd fd(::openat(At, name.constData(),
                    (PassOnly ? O_PATH : O_RDONLY) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) {
        const int code = errno;
        struct stat info
        {
        };
        if ((code == ELOOP || code == ENOTDIR) &&
            ::fstatat(At, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            return Fail(Error, QStringLiteral("\"%1\" is a symbolic link; it is not followed").arg(Shown));
        return Fail(Error,
                    QStringLiteral("Could not open the folder \"%1\": %2").arg(Shown, ErrnoText(code)));
    }
    Folder = std::move(fd);
    return true;
}

bool OpenPath(const QString& Path, TFd& Folder, QString* Error)
{
    TFd fd(::open(EncodeName(Path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid())
        return Fail(Error,
                    QStringLiteral("Could not open the folder \"%1\": %2").arg(Path, ErrnoText(errno)));
    Folder = std::move(fd);
    return true;
}

// Opens the folder Path (cleaned and absolute) from the root one name at a time, refusing a link met
// on the way; with Make the missing folders are made.
bool OpenWithoutLinks(const QString& Path, TFd& Opened, QString* Error, bool Make)
{
    TFd fd;
    if (!OpenPath(QStringLiteral("/"), fd, Error))
        return false;
    QString shown;
    const QStringList names = Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        shown += QLatin1Char('/') + names[i];
        TFd next;
        if (!OpenFolderAt(fd.Get(), EncodeName(names[i]), shown, next, Error, Make, i + 1 < names.size()))
            return false;
        fd = std::move(next);
    }
    Opened = std::move(fd);
    return true;
}

// Opens the folder that holds entries (Folder is cleaned and absolute). A working folder is opened by
// the path it resolved to when it was registered, walked without links, so that a link put in its
// place later is not followed; below it a folder is reached one name at a time, and a link met on the
// way is refused. Any other folder is opened as its path resolves. Make makes the missing folders.
bool OpenHoldingFolder(const QString& Folder, TFd& Opened, QString* Error, bool Make = false)
{
    QString resolved;
    QStringList below;
    TFd fd;
    if (FindWorkingFolder(Folder, resolved, below)) {
        if (!OpenWithoutLinks(resolved, fd, Error, Make))
            return false;
    } else if (!Make) {
        return OpenPath(Folder, Opened, Error);
    } else {
        // The nearest existing folder as its path resolves, the missing ones made below it.
        resolved = Folder;
        while (resolved != QLatin1String("/") && !QFileInfo::exists(resolved)) {
            below.prepend(QFileInfo(resolved).fileName());
            resolved = QFileInfo(resolved).path();
        }
        if (!OpenPath(resolved, fd, Error))
            return false;
    }
    QString shown = resolved;
    for (const QString& name : std::as_const(below)) {
        shown = JoinPath(shown, name);
        TFd next;
        if (!OpenFolderAt(fd.Get(), EncodeName(name), shown, next, Error, Make))
            return false;
        fd = std::move(next);
    }
    Opened = std::move(fd);
    return true;
}

// Whether Folder is a working folder, by either of its two paths.
bool IsWorkingFolder(const QString& Folder)
{
    QString resolved;
    QStringList below;
    return FindWorkingFolder(Folder, resolved, below) && below.isEmpty();
}

// Opens Folder itself for reading: a working folder as it was resolved, any other folder through the
// folder that holds it, never through a link of its own.
bool OpenFolder(const QString& Folder, TFd& Opened, QString* Error, bool Make = false)
{
    const QString cleaned = QDir::cleanPath(Folder);
    if (cleaned == QLatin1String("/") || IsWorkingFolder(cleaned))
        return OpenHoldingFolder(cleaned, Opened, Error, Make);
    const QFileInfo info(cleaned);
    TFd holder;
    return OpenHoldingFolder(info.path(), holder, Error, Make) &&
           OpenFolderAt(holder.Get(), EncodeName(info.fileName()), cleaned, Opened, Error, Make);
}

// One entry to work on: the open folder that holds it, its name there and its path for messages.
struct TEntryRef
{
    TFd Folder;
    QByteArray Name;
    QString Path;
};

// Opens the folder of Folder/Name (Name a plain name) for the entry's operation.
bool OpenEntry(const QString& Folder, const QString& Name, TEntryRef& Entry, QString* Error)
{
    if (!JoinFolderAndName(Folder, Name, Entry.Path, Error))
        return false;
    Entry.Name = EncodeName(Name);
    return OpenHoldingFolder(QDir::cleanPath(Folder), Entry.Folder, Error);
}

bool StatAt(int At, const QByteArray& Name, struct stat& Info)
{
    return ::fstatat(At, Name.constData(), &Info, AT_SYMLINK_NOFOLLOW) == 0;
}

TEntryKind KindOfMode(mode_t Mode)
{
    if (S_ISLNK(Mode))
        return TEntryKind::Link;
    if (S_ISDIR(Mode))
        return TEntryKind::Folder;
    if (S_ISREG(Mode))
        return TEntryKind::File;
    return TEntryKind::Other;
}

TFolderEntry EntryOf(const QString& Name, const struct stat& Info)
{
    TFolderEntry entry;
    entry.Name = Name;
    entry.Kind = KindOfMode(Info.st_mode);
    entry.Size = entry.Kind == TEntryKind::File ? qint64(Info.st_size) : 0;
    entry.Modified = Info.st_mtim;
    entry.Hidden = Name.startsWith(QLatin1Char('.'));
    entry.ReadOnly = (Info.st_mode & S_IWUSR) == 0;
    entry.Device = Info.st_dev;
    entry.Inode = Info.st_ino;
    return entry;
}

// The names in the open folder Folder, "." and ".." left out.
bool ListNames(int Folder, const QString& Shown, QList<QByteArray>& Names, QString* Error)
{
    Names.clear();
    const int fd = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        return Fail(Error,
                    QStringLiteral("Could not read the folder \"%1\": %2").arg(Shown, ErrnoText(code)));
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            if (errno != 0)
                ok =
                    Fail(Error,
                         QStringLiteral("Could not read the folder \"%1\": %2").arg(Shown, ErrnoText(errno)));
            break;
        }
        const QByteArray name(item->d_name);
        if (name != "." && name != "..")
            Names.append(name);
    }
    ::closedir(dir);
    return ok;
}

// Whether the open folder Folder is the folder Id or lies inside it.
bool IsAtOrInside(int Folder, const TEntryId& Id)
{
    TFd current(::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int depth = 0; current.Valid() && depth < 4096; ++depth) {
        struct stat here
        {
        };
        if (::fstat(current.Get(), &here) != 0)
            return false;
        if (IdOf(here) == Id)
            return true;
        TFd up(::openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above
        {
        };
        if (!up.Valid() || ::fstat(up.Get(), &above) != 0 || IdOf(above) == IdOf(here))
            return false; // the root
        current = std::move(up);
    }
    return false;
}

// ---- removing and copying below an open folder --------------------------------------------------------

// Removes At/Name: a folder with its contents, anything else (a link too) as the entry itself.
bool RemoveAt(int At, const QByteArray& Name, const QString& Shown, QString* Error)
{
    struct stat info
    {
    };
    if (!StatAt(At, Name, info))
        return Fail(Error, QStringLiteral("Could not delete \"%1\": %2").arg(Shown, ErrnoText(errno)));
    bool ok = true;
    if (S_ISDIR(info.st_mode)) {
        TFd folder;
        if (!OpenFolderAt(At, Name, Shown, folder, Error))
            return false;
        QList<QByteArray> names;
        ok = ListNames(folder.Get(), Shown, names, Error);
        for (const QByteArray& name : std::as_const(names)) {
            QString error;
            if (!RemoveAt(folder.Get(), name, JoinPath(Shown, DecodeName(name)), &error) && ok)
                ok = Fail(Error, error);
        }
        if (!ok)
            return false;
    }
    if (::unlinkat(At, Name.constData(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return Fail(Error, QStringLiteral("Could not delete \"%1\": %2").arg(Shown, ErrnoText(errno)));
    return true;
}

bool CopyFileData(int In, int Out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(In, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(Out, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += put;
        }
    }
}

// Copies From/Name to To/NewName, which must not exist: a folder with its contents, a link as a link;
// permissions and modification times are kept. Other kinds (devices, pipes) are refused. What fails
// leaves the partial copy for the caller to remove.
bool CopyAt(int From, const QByteArray& Name, int To, const QByteArray& NewName, const QString& Shown,
            QString* Error)
{
    const auto failed = [&](int Code) {
        return Fail(Error, QStringLiteral("Could not copy \"%1\": %2").arg(Shown, ErrnoText(Code)));
    };
    struct stat info
    {
    };
    if (!StatAt(From, Name, info))
        return failed(errno);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    const mode_t mode = info.st_mode & 0777;
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(qsizetype(info.st_size) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlinkat(From, Name.constData(), target.data(), size_t(target.size()));
            if (length < 0)
                return failed(errno);
            if (length < target.size()) {
                target.truncate(length);
                break;
            }
            target.resize(target.size() * 2);
        }
        if (::symlinkat(target.constData(), To, NewName.constData()) != 0)
            return failed(errno);
        return true;
    }
    if (S_ISREG(info.st_mode)) {
        const TFd in(::openat(From, Name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.Valid())
            return failed(errno);
        TFd out(
            ::openat(To, NewName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.Valid())
            return failed(errno);
        if (!CopyFileData(in.Get(), out.Get()) || ::fchmod(out.Get(), mode) != 0 ||
            ::futimens(out.Get(), times) != 0)
            return failed(errno);
        if (::close(out.Release()) != 0)
            return failed(errno);
        return true;
    }
    if (!S_ISDIR(info.st_mode))
        return Fail(
            Error,
            QStringLiteral("\"%1\" is not a file, a folder or a link; it cannot be copied").arg(Shown));
    if (::mkdirat(To, NewName.constData(), 0700) != 0)
        return failed(errno);
    TFd source;
    TFd copy;
    if (!OpenFolderAt(From, Name, Shown, source, Error) || !OpenFolderAt(To, NewName, Shown, copy, Error))
        return false;
    QList<QByteArray> names;
    if (!ListNames(source.Get(), Shown, names, Error))
        return false;
    for (const QByteArray& name : std::as_const(names))
        if (!CopyAt(source.Get(), name, copy.Get(), name, JoinPath(Shown, DecodeName(name)), Error))
            return false;
    if (::fchmod(copy.Get(), mode) != 0 || ::futimens(copy.Get(), times) != 0)
        return failed(errno);
    return true;
}

// ---- putting entries in place -------------------------------------------------------------------------

bool NoReplaceUnsupported(int Code)
{
    return Code == EINVAL || Code == ENOSYS || Code == ENOTSUP;
}

// Renames without replacing anything; errno tells why it did not.
bool RenameNoReplace(int From, const QByteArray& Name, int To, const QByteArray& NewName)
{
    if (::renameat2(From, Name.constData(), To, NewName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (!NoReplaceUnsupported(errno))
        return false;
    // A file system without the no-replace flag: check first (a short race is left).
    struct stat taken
    {
    };
    if (StatAt(To, NewName, taken)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(From, Name.constData(), To, NewName.constData()) == 0;
}

// A name in Folder that nothing uses, for an entry on its way in or out.
QByteArray FreeName(int Folder, const char* Purpose)
{
    static std::atomic<int> counter{0};
    for (;;) {
        const QByteArray name = QByteArray(".lorvane-") + Purpose + '-' + QByteArray::number(::getpid()) +
                                '-' + QByteArray::number(++counter);
        struct stat taken
        {
        };
        if (!StatAt(Folder, name, taken))
            return name;
    }
}

// Puts From/Name in the place of the existing To/Target: the new entry is in place before the old one
// goes, and a failure before that leaves both as they were.
bool ReplaceAt(int From, const QByteArray& Name, int To, const QByteArray& Target, const QString& Shown,
               QString* Error)
{
    struct stat source
    {
    };
    struct stat target
    {
    };
    if (!StatAt(From, Name, source) || !StatAt(To, Target, target))
        return Fail(Error, QStringLiteral("Could not replace \"%1\": %2").arg(Shown, ErrnoText(errno)));
    if (!S_ISDIR(source.st_mode) && !S_ISDIR(target.st_mode)) {
        if (::renameat(From, Name.constData(), To, Target.constData()) != 0)
            return Fail(Error, QStringLiteral("Could not replace \"%1\": %2").arg(Shown, ErrnoText(errno)));
        return true;
    }
    // A folder on either side: exchange the two, then delete the old one from where the new one was.
    int oldFolder = From;
    QByteArray oldName = Name;
    if (::renameat2(From, Name.constData(), To, Target.constData(), RENAME_EXCHANGE) != 0) {
        if (!NoReplaceUnsupported(errno))
            return Fail(Error, QStringLiteral("Could not replace \"%1\": %2").arg(Shown, ErrnoText(errno)));
        // Without the exchange: the old entry steps aside under a free name first.
        oldFolder = To;
        oldName = FreeName(To, "old");
        if (!RenameNoReplace(To, Target, To, oldName))
            return Fail(Error, QStringLiteral("Could not replace \"%1\": %2").arg(Shown, ErrnoText(errno)));
        if (!RenameNoReplace(From, Name, To, Target)) {
            const int code = errno;
            ::renameat(To, oldName.constData(), To, Target.constData());
            return Fail(Error, QStringLiteral("Could not replace \"%1\": %2").arg(Shown, ErrnoText(code)));
        }
    }
    QString error;
    if (!RemoveAt(oldFolder, oldName, Shown, &error))
        return Fail(Error, QStringLiteral("\"%1\" is in place, but what it replaced could not be deleted: %2")
                               .arg(Shown, error));
    return true;
}

// Puts From/Name at To/Target: when Target exists it is replaced only when Overwrite.
bool PlaceAt(int From, const QByteArray& Name, int To, const QByteArray& Target, bool Overwrite,
             const QString& Shown, QString* Error)
{
    if (RenameNoReplace(From, Name, To, Target))
        return true;
    const int code = errno;
    if (code != EEXIST)
        return Fail(Error, QStringLiteral("Could not move to \"%1\": %2").arg(Shown, ErrnoText(code)));
    if (!Overwrite)
        return Fail(Error, QStringLiteral("\"%1\" already exists").arg(Shown));
    return ReplaceAt(From, Name, To, Target, Shown, Error);
}

// The checks of a move or copy (Verb) of Source onto Target (their folders open): Source exists, a
// folder goes neither into itself nor in the place of a folder that holds it, and an existing target
// is replaced only when Overwrite. Same is set when both name one entry.
bool CheckTransfer(const TEntryRef& Source, const TEntryRef& Target, bool Overwrite, const QString& Verb,
                   struct stat& SourceInfo, bool& TargetExists, bool& Same, QString* Error)
{
    if (!StatAt(Source.Folder.Get(), Source.Name, SourceInfo))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(Source.Path));
    struct stat sourceFolder
    {
    };
    struct stat targetFolder
    {
    };
    if (::fstat(Source.Folder.Get(), &sourceFolder) != 0 || ::fstat(Target.Folder.Get(), &targetFolder) != 0)
        return Fail(Error, QStringLiteral("Could not examine \"%1\": %2").arg(Target.Path, ErrnoText(errno)));
    Same = IdOf(sourceFolder) == IdOf(targetFolder) && Source.Name == Target.Name;
    if (Same)
        return true;
    if (S_ISDIR(SourceInfo.st_mode) && IsAtOrInside(Target.Folder.Get(), IdOf(SourceInfo)))
        return Fail(Error, QStringLiteral("\"%1\" cannot be %2 into itself").arg(Source.Path, Verb));
    struct stat targetInfo
    {
    };
    TargetExists = StatAt(Target.Folder.Get(), Target.Name, targetInfo);
    if (TargetExists && !Overwrite)
        return Fail(Error, QStringLiteral("\"%1\" already exists").arg(Target.Path));
    if (TargetExists && S_ISDIR(targetInfo.st_mode) && IsAtOrInside(Source.Folder.Get(), IdOf(targetInfo)))
        return Fail(Error, QStringLiteral("\"%1\" cannot replace the folder that holds it").arg(Source.Path));
    return true;
}

// Copies Source into Target's folder under a free name, then puts the copy in Target's place.
bool CopyIntoPlace(const TEntryRef& Source, const TEntryRef& Target, bool Overwrite, QString* Error)
{
    const QByteArray staged = FreeName(Target.Folder.Get(), "copy");
    if (!CopyAt(Source.Folder.Get(), Source.Name, Target.Folder.Get(), staged, Source.Path, Error)) {
        QString ignored;
        struct stat left
        {
        };
        if (StatAt(Target.Folder.Get(), staged, left))
            RemoveAt(Target.Folder.Get(), staged, Target.Path, &ignored);
        return false;
    }
    if (PlaceAt(Target.Folder.Get(), staged, Target.Folder.Get(), Target.Name, Overwrite, Target.Path, Error))
        return true;
    QString ignored;
    RemoveAt(Target.Folder.Get(), staged, Target.Path, &ignored);
    return false;
}

// Moves Source to Target (both opened); across file systems the entry is copied, put in place, and
// then deleted.
bool MoveTo(const TEntryRef& Source, const TEntryRef& Target, bool Overwrite, QString* Error)
{
    struct stat sourceInfo
    {
    };
    bool targetExists = false;
    bool same = false;
    if (!CheckTransfer(Source, Target, Overwrite, QStringLiteral("moved"), sourceInfo, targetExists, same,
                       Error))
        return false;
    if (same)
        return true; // nothing to do, and nothing may be removed
    if (RenameNoReplace(Source.Folder.Get(), Source.Name, Target.Folder.Get(), Target.Name))
        return true;
    const int code = errno;
    if (code == EEXIST && !Overwrite)
        return Fail(Error, QStringLiteral("\"%1\" already exists").arg(Target.Path));
    if (code == EEXIST)
        return ReplaceAt(Source.Folder.Get(), Source.Name, Target.Folder.Get(), Target.Name, Target.Path,
                         Error);
    if (code != EXDEV)
        return Fail(Error, QStringLiteral("Could not move \"%1\" to \"%2\": %3")
                               .arg(Source.Path, Target.Path, ErrnoText(code)));
    if (!CopyIntoPlace(Source, Target, Overwrite, Error))
        return false;
    return RemoveAt(Source.Folder.Get(), Source.Name, Source.Path, Error);
}

// ---- the trash ------------------------------------------------------------------------------------------

// The user's trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash; empty when neither names an
// absolute folder.
QString HomeTrashFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(dataHome) + QStringLiteral("/Trash");
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(home) + QStringLiteral("/.local/share/Trash");
    return QString();
}

// The path of an open folder as the system resolves it.
QString PathOfFolder(int Folder)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(Folder)).symLinkTarget();
}

// The top folder of the file system that holds the open folder Folder.
QString TopFolderOf(int Folder)
{
    struct stat here
    {
    };
    QString path = PathOfFolder(Folder);
    if (path.isEmpty() || ::fstat(Folder, &here) != 0)
        return QString();
    while (path != QLatin1String("/")) {
        const QString up = QFileInfo(path).path();
        struct stat above
        {
        };
        if (::stat(EncodeName(up).constData(), &above) != 0 || above.st_dev != here.st_dev)
            break;
        path = up;
    }
    return path;
}

// Opens (making them when missing, for the owner only) the "files" and "info" folders of a trash.
bool OpenTrash(const QString& Trash, TFd& Files, TFd& Info, QString* Error)
{
    const bool made = !QFileInfo::exists(Trash);
    for (const char* part : {"/files", "/info"})
        if (!QDir().mkpath(Trash + QLatin1String(part)))
            return Fail(Error, QStringLiteral("The trash folder \"%1\" cannot be made").arg(Trash));
    if (made)
        QFile::setPermissions(Trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return OpenPath(Trash + QStringLiteral("/files"), Files, Error) &&
           OpenPath(Trash + QStringLiteral("/info"), Info, Error);
}

// Moves Entry into the trash whose folders are open: an info file naming its place (OriginalPath,
// absolute or relative to the trash's file system) and the time, then the entry under the same name.
bool MoveIntoTrash(const TEntryRef& Entry, const QString& OriginalPath, int Files, int Info, QString* Error)
{
    const QByteArray base = Entry.Name;
    for (int n = 1; n < 10000; ++n) {
        const QByteArray name = n == 1 ? base : base + '.' + QByteArray::number(n);
        struct stat taken
        {
        };
        if (StatAt(Files, name, taken))
            continue;
        const QByteArray infoName = name + ".trashinfo";
        TFd info(
            ::openat(Info, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.Valid()) {
            if (errno == EEXIST)
                continue;
            return Fail(
                Error,
                QStringLiteral("Could not move \"%1\" to the trash: %2").arg(Entry.Path, ErrnoText(errno)));
        }
        const QByteArray text =
            "[Trash Info]\nPath=" + EncodeName(OriginalPath).toPercentEncoding("/") + "\nDeletionDate=" +
            QLocale::c()
                .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                .toLatin1() +
            "\n";
        const bool written =
            ::write(info.Get(), text.constData(), size_t(text.size())) == ssize_t(text.size());
        const int writeCode = errno;
        info.Reset();
        if (written && RenameNoReplace(Entry.Folder.Get(), Entry.Name, Files, name))
            return true;
        const int code = written ? errno : writeCode;
        ::unlinkat(Info, infoName.constData(), 0);
        if (code == EEXIST)
            continue;
        errno = code;
        return Fail(
            Error, QStringLiteral("Could not move \"%1\" to the trash: %2").arg(Entry.Path, ErrnoText(code)));
    }
    return Fail(Error, QStringLiteral("Could not move \"%1\" to the trash: no free name").arg(Entry.Path));
}
} // namespace

QString DecodeName(const QByteArray& Name)
{
    QString name;
    name.reserve(Name.size());
    const auto byte = [&Name](qsizetype I) { return uchar(Name[I]); };
    for (qsizetype i = 0; i < Name.size();) {
        const uchar lead = byte(i);
        if (lead < 0x80) {
            name.append(QLatin1Char(char(lead)));
            ++i;
            continue;
        }
        // One UTF-8 sequence: its length, the smallest code point it may carry, its first bits.
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + length <= Name.size();
        for (int k = 1; valid && k < length; ++k) {
            const uchar next = byte(i + k);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            name.append(QChar(char16_t(RawByteBase + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            name.append(QChar::highSurrogate(code));
            name.append(QChar::lowSurrogate(code));
        } else {
            name.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return name;
}

QByteArray EncodeName(const QString& Name)
{
    if (!HasRawBytes(Name))
        return Name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const bool high = QChar::isHighSurrogate(c);
        if (high && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!high && c >= RawByteBase + 0x80 && c <= RawByteBase + 0xFF) {
            bytes += QStringView(Name).mid(start, i - start).toUtf8();
            bytes += char(c - RawByteBase);
            start = i + 1;
        }
    }
    bytes += QStringView(Name).mid(start).toUtf8();
    return bytes;
}

bool HasRawBytes(const QString& Name)
{
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const QChar c = Name[i];
        if (c.isHighSurrogate() && i + 1 < Name.size() && Name[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString DisplayName(const QString& Name)
{
    const auto hex = [](uint Byte) -> QString {
        return QStringLiteral("\\x") +
               QString::number(Byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    };
    QString shown;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < Name.size() && Name[i + 1].isLowSurrogate()) {
            shown += Name.mid(i, 2);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            shown += hex(c);
        } else if (c >= RawByteBase + 0x80 && c <= RawByteBase + 0xFF) {
            shown += hex(c - RawByteBase);
        } else if (QChar::isSurrogate(c)) {
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}

int OpenFolderDescriptor(const QString& Folder, bool Make, QString* Error)
{
    if (!Folder.startsWith(QLatin1Char('/'))) {
        Fail(Error, QStringLiteral("\"%1\" is not an absolute path").arg(Folder));
        return -1;
    }
    TFd folder;
    if (!OpenFolder(Folder, folder, Error, Make))
        return -1;
    return folder.Release();
}

bool MakeFolder(const QString& Folder, QString* Error)
{
    const TFd folder(OpenFolderDescriptor(Folder, true, Error));
    return folder.Valid();
}

QStringList SetWorkingFolders(const QStringList& Folders)
{
    const std::lock_guard<std::mutex> lock(WorkingFoldersLock);
    QList<TWorkingFolder> next;
    QStringList resolved;
    for (const QString& folder : Folders) {
        const QString given = folder.startsWith(QLatin1Char('/')) ? QDir::cleanPath(folder) : QString();
        QString path;
        for (const TWorkingFolder& known : std::as_const(WorkingFoldersList))
            if (!given.isEmpty() && known.Given == given)
                path = known.Resolved;
        if (path.isEmpty() && !given.isEmpty())
            path = ResolveExisting(given);
        if (!path.isEmpty())
            next.append({given, path});
        resolved.append(path);
    }
    WorkingFoldersList = std::move(next);
    return resolved;
}

bool ReadFolder(const QString& Folder, QList<TFolderEntry>& Entries, QString* Error)
{
    Entries.clear();
    if (!Folder.startsWith(QLatin1Char('/')))
        return Fail(Error, QStringLiteral("\"%1\" is not an absolute path").arg(Folder));
    TFd folder;
    if (!OpenFolder(Folder, folder, Error))
        return false;
    QList<QByteArray> names;
    const bool ok = ListNames(folder.Get(), Folder, names, Error);
    for (const QByteArray& name : std::as_const(names)) {
        struct stat info
        {
        };
        if (StatAt(folder.Get(), name, info)) // else gone since it was listed
            Entries.append(EntryOf(DecodeName(name), info));
    }
    return ok;
}

bool StatEntry(const QString& Path, TFolderEntry& Entry)
{
    if (!Path.startsWith(QLatin1Char('/')))
        return false;
    const QString cleaned = QDir::cleanPath(Path);
    struct stat info
    {
    };
    if (cleaned == QLatin1String("/") || IsWorkingFolder(cleaned)) {
        TFd folder;
        if (!OpenHoldingFolder(cleaned, folder, nullptr) || ::fstat(folder.Get(), &info) != 0)
            return false;
    } else {
        TEntryRef entry;
        const QFileInfo path(cleaned);
        if (!OpenEntry(path.path(), path.fileName(), entry, nullptr) ||
            !StatAt(entry.Folder.Get(), entry.Name, info))
            return false;
    }
    Entry = EntryOf(QFileInfo(cleaned).fileName(), info);
    return true;
}

bool CheckTreePath(const QString& Path, QString& Cleaned, QString* Error)
{
    Cleaned.clear();
    if (Path.trimmed().isEmpty())
        return Fail(Error, QStringLiteral("No folder was given"));
    if (!Path.startsWith(QLatin1Char('/')))
        return Fail(Error, QStringLiteral("\"%1\" is not an absolute path").arg(Path));
    const QString cleaned = QDir::cleanPath(Path);
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString realHome = QFileInfo(home).canonicalFilePath();
    const auto guarded = [&](const QString& P) {
        return P == QLatin1String("/") || P == home || (!realHome.isEmpty() && P == realHome);
    };
    // Resolve the links of the folders above, not of the last component: that one is what the
    // operation works on (a link there is handled as the link itself).
    QString resolved;
    if (cleaned != QLatin1String("/")) {
        const QFileInfo info(cleaned);
        const QString parent = QFileInfo(info.path()).canonicalFilePath();
        if (!parent.isEmpty())
            resolved = JoinPath(parent, info.fileName());
    }
    if (guarded(cleaned) || (!resolved.isEmpty() && guarded(resolved)))
        return Fail(Error,
                    QStringLiteral("\"%1\" is the root or the home folder; it is left alone").arg(Path));
    Cleaned = cleaned;
    return true;
}

bool IsPlainName(const QString& Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
           !Name.contains(QLatin1Char('/')) && !Name.contains(QChar(0));
}

bool JoinFolderAndName(const QString& Folder, const QString& Name, QString& Path, QString* Error)
{
    if (Folder.trimmed().isEmpty())
        return Fail(Error, QStringLiteral("No folder was given"));
    if (!Folder.startsWith(QLatin1Char('/')))
        return Fail(Error, QStringLiteral("\"%1\" is not an absolute path").arg(Folder));
    if (!IsPlainName(Name))
        return Fail(Error, QStringLiteral("\"%1\" is not a plain file name").arg(Name));
    Path = JoinPath(QDir::cleanPath(Folder), Name);
    return true;
}

bool RemoveEntry(const QString& Folder, const QString& Name, QString* Error)
{
    TEntryRef entry;
    QString cleaned;
    if (!JoinFolderAndName(Folder, Name, entry.Path, Error) || !CheckTreePath(entry.Path, cleaned, Error) ||
        !OpenEntry(Folder, Name, entry, Error))
        return false;
    struct stat info
    {
    };
    if (!StatAt(entry.Folder.Get(), entry.Name, info))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(entry.Path));
    return RemoveAt(entry.Folder.Get(), entry.Name, entry.Path, Error);
}

bool TrashEntry(const QString& Folder, const QString& Name, QString* Error)
{
    TEntryRef entry;
    QString cleaned;
    if (!JoinFolderAndName(Folder, Name, entry.Path, Error) || !CheckTreePath(entry.Path, cleaned, Error) ||
        !OpenEntry(Folder, Name, entry, Error))
        return false;
    struct stat info
    {
    };
    if (!StatAt(entry.Folder.Get(), entry.Name, info))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(entry.Path));
    const QString resolvedFolder = PathOfFolder(entry.Folder.Get());
    const QString place = JoinPath(resolvedFolder.isEmpty() ? QDir::cleanPath(Folder) : resolvedFolder, Name);

    const QString homeTrash = HomeTrashFolder();
    if (homeTrash.isEmpty())
        return Fail(Error,
                    QStringLiteral("Could not move \"%1\" to the trash: there is no trash folder (neither "
                                   "XDG_DATA_HOME nor HOME names a folder)")
                        .arg(entry.Path));
    TFd files;
    TFd infos;
    if (!OpenTrash(homeTrash, files, infos, Error))
        return false;
    struct stat trash
    {
    };
    if (::fstat(files.Get(), &trash) == 0 && trash.st_dev == info.st_dev)
        return MoveIntoTrash(entry, place, files.Get(), infos.Get(), Error);

    // Another file system: its own trash in its top folder, named by the user's id.
    const QString top = TopFolderOf(entry.Folder.Get());
    if (top.isEmpty())
        return Fail(Error,
                    QStringLiteral("Could not move \"%1\" to the trash: its file system has no trash folder")
                        .arg(entry.Path));
    TFd topFolder;
    if (!OpenPath(top, topFolder, Error))
        return false;
    const QByteArray own = ".Trash-" + QByteArray::number(::getuid());
    if (::mkdirat(topFolder.Get(), own.constData(), 0700) != 0 && errno != EEXIST)
        return Fail(
            Error,
            QStringLiteral("Could not move \"%1\" to the trash: %2").arg(entry.Path, ErrnoText(errno)));
    TFd ownTrash;
    struct stat ownInfo
    {
    };
    if (!OpenFolderAt(topFolder.Get(), own, JoinPath(top, DecodeName(own)), ownTrash, Error))
        return false;
    if (::fstat(ownTrash.Get(), &ownInfo) != 0 || ownInfo.st_uid != ::getuid())
        return Fail(Error,
                    QStringLiteral("Could not move \"%1\" to the trash: the trash folder of its file system "
                                   "belongs to someone else")
                        .arg(entry.Path));
    if (!OpenTrash(JoinPath(top, DecodeName(own)), files, infos, Error))
        return false;
    const QString relative = QDir(top).relativeFilePath(place);
    return MoveIntoTrash(entry, relative, files.Get(), infos.Get(), Error);
}

bool RenameEntry(const QString& Folder, const QString& OldName, const QString& NewName, bool Overwrite,
                 QString* Error)
{
    TEntryRef source;
    TEntryRef target;
    return OpenEntry(Folder, OldName, source, Error) && OpenEntry(Folder, NewName, target, Error) &&
           MoveTo(source, target, Overwrite, Error);
}

bool MoveEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error)
{
    TEntryRef source;
    TEntryRef target;
    return OpenEntry(SourceFolder, Name, source, Error) &&
           OpenEntry(DestinationFolder, Name, target, Error) && MoveTo(source, target, Overwrite, Error);
}

bool CopyEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error)
{
    return CopyEntryAs(SourceFolder, Name, DestinationFolder, Name, Overwrite, Error);
}

bool CopyEntryAs(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                 const QString& TargetName, bool Overwrite, QString* Error)
{
    TEntryRef source;
    TEntryRef target;
    if (!OpenEntry(SourceFolder, Name, source, Error) ||
        !OpenEntry(DestinationFolder, TargetName, target, Error))
        return false;
    struct stat sourceInfo
    {
    };
    bool targetExists = false;
    bool same = false;
    if (!CheckTransfer(source, target, Overwrite, QStringLiteral("copied"), sourceInfo, targetExists, same,
                       Error))
        return false;
    if (same)
        return Fail(Error, QStringLiteral("\"%1\" cannot be copied onto itself").arg(source.Path));
    return CopyIntoPlace(source, target, Overwrite, Error);
}
} // namespace ShellFiles
