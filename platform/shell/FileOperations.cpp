#include "shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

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

fs::path ToPath(const QString& Path)
{
    return fs::path(QFile::encodeName(Path).toStdString());
}

QString ErrorCodeText(const std::error_code& Code)
{
    return QString::fromLocal8Bit(Code.message().c_str());
}

QString JoinPath(const QString& Folder, const QString& Name)
{
    if (Folder == QLatin1String("/"))
        return Folder + Name;
    return Folder + QLatin1Char('/') + Name;
}

// Path with the links of the folders above resolved, the last component kept as it is.
QString ResolvedPath(const QString& Path)
{
    const QFileInfo info(QDir::cleanPath(Path));
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    return parent.isEmpty() ? info.filePath() : JoinPath(parent, info.fileName());
}

// Whether Path lies inside the folder Ancestor (both as ResolvedPath gives them): replacing Ancestor
// would remove Path with it.
bool LiesInside(const QString& Path, const QString& Ancestor)
{
    if (Ancestor.isEmpty())
        return false; // no such folder
    return Path.startsWith(Ancestor == QLatin1String("/") ? Ancestor : Ancestor + QLatin1Char('/'));
}

bool LStat(const QString& Path, struct stat& Info)
{
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0;
}

// Renames From to To (ToPath), replacing an existing To only when Overwrite. On a file system without the
// no-replace rename (EINVAL is also a folder moved into itself) an existing To fails with EEXIST and any
// other is renamed plainly. 0, or -1 with errno set.
int RenameOrRefuse(const QByteArray& From, const QByteArray& To, const QString& ToPath, bool Overwrite)
{
    if (Overwrite)
        return ::rename(From.constData(), To.constData());
    const int result = ::renameat2(AT_FDCWD, From.constData(), AT_FDCWD, To.constData(), RENAME_NOREPLACE);
    if (result == 0 || (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP))
        return result;
    struct stat existing
    {
    };
    if (LStat(ToPath, existing)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(From.constData(), To.constData());
}

// Refuses to move or copy (Verb) a folder into itself, and to replace the folder that holds Source.
bool CheckNesting(const QString& Source, const QString& Target, const struct stat& SourceInfo,
                  const QString& Verb, QString* Error)
{
    const QString resolvedTarget = ResolvedPath(Target);
    if (S_ISDIR(SourceInfo.st_mode) && LiesInside(resolvedTarget, QFileInfo(Source).canonicalFilePath()))
        return Fail(Error, QStringLiteral("\"%1\" cannot be %2 into itself").arg(Source, Verb));
    if (LiesInside(ResolvedPath(Source), resolvedTarget))
        return Fail(Error, QStringLiteral("\"%1\" cannot replace the folder that holds it").arg(Source));
    return true;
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
    return entry;
}

// The one place where a rename happens: refuses to replace an existing target unless Overwrite;
// a folder target (or any target of a folder) is removed first when Overwrite, since rename(2)
// replaces only files and empty folders. Across file systems the entry is copied, then deleted.
bool RenamePath(const QString& Source, const QString& Target, bool Overwrite, QString* Error)
{
    struct stat sourceInfo
    {
    };
    if (!LStat(Source, sourceInfo))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(Source));
    if (ResolvedPath(Source) == ResolvedPath(Target))
        return true; // the same entry: nothing to do, and nothing may be removed
    if (!CheckNesting(Source, Target, sourceInfo, QStringLiteral("moved"), Error))
        return false;
    const QByteArray source = QFile::encodeName(Source);
    const QByteArray target = QFile::encodeName(Target);
    struct stat targetInfo
    {
    };
    const bool targetExists = LStat(Target, targetInfo);
    if (targetExists && !Overwrite)
        return Fail(Error, QStringLiteral("\"%1\" already exists").arg(Target));
    if (targetExists && (S_ISDIR(targetInfo.st_mode) || S_ISDIR(sourceInfo.st_mode))) {
        const QFileInfo targetPath(Target);
        if (!RemoveEntry(targetPath.path(), targetPath.fileName(), Error))
            return false;
    }

    if (RenameOrRefuse(source, target, Target, Overwrite) == 0)
        return true;
    const int code = errno;
    if (code == EEXIST && !Overwrite)
        return Fail(Error, QStringLiteral("\"%1\" already exists").arg(Target));
    if (code != EXDEV)
        return Fail(
            Error,
            QStringLiteral("Could not move \"%1\" to \"%2\": %3").arg(Source, Target, ErrnoText(code)));

    // Another file system: copy beside the target under a free name, put the copy in the target's
    // place, then delete the source. A failed copy removes only what it made.
    const QString folder = QFileInfo(Target).path();
    QString staging;
    for (int i = 0;; ++i) {
        staging = JoinPath(folder, QStringLiteral(".lorvane-move-%1-%2").arg(::getpid()).arg(i));
        struct stat taken
        {
        };
        if (!LStat(staging, taken))
            break;
    }
    const QByteArray staged = QFile::encodeName(staging);
    std::error_code ec;
    fs::copy(ToPath(Source), ToPath(staging), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(ToPath(staging), ignored);
        return Fail(
            Error,
            QStringLiteral("Could not copy \"%1\" to \"%2\": %3").arg(Source, Target, ErrorCodeText(ec)));
    }
    if (RenameOrRefuse(staged, target, Target, Overwrite) != 0) {
        const int placeCode = errno;
        std::error_code ignored;
        fs::remove_all(ToPath(staging), ignored);
        return Fail(
            Error,
            QStringLiteral("Could not move \"%1\" to \"%2\": %3").arg(Source, Target, ErrnoText(placeCode)));
    }
    const QFileInfo sourcePath(Source);
    return RemoveEntry(sourcePath.path(), sourcePath.fileName(), Error);
}
} // namespace

bool ReadFolder(const QString& Folder, QList<TFolderEntry>& Entries, QString* Error)
{
    Entries.clear();
    // O_NOFOLLOW: a folder that is itself a symbolic link is not read through.
    const int fd =
        ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code == ELOOP || code == ENOTDIR) {
            struct stat info
            {
            };
            if (LStat(Folder, info) && S_ISLNK(info.st_mode))
                return Fail(Error,
                            QStringLiteral("\"%1\" is a symbolic link; it is not followed").arg(Folder));
        }
        return Fail(Error,
                    QStringLiteral("Could not read the folder \"%1\": %2").arg(Folder, ErrnoText(code)));
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        return Fail(Error,
                    QStringLiteral("Could not read the folder \"%1\": %2").arg(Folder, ErrnoText(code)));
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            if (errno != 0)
                ok = Fail(
                    Error,
                    QStringLiteral("Could not read the folder \"%1\": %2").arg(Folder, ErrnoText(errno)));
            break;
        }
        const QByteArray raw(item->d_name);
        if (raw == "." || raw == "..")
            continue;
        struct stat info
        {
        };
        if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        Entries.append(EntryOf(QFile::decodeName(raw), info));
    }
    ::closedir(dir);
    return ok;
}

bool StatEntry(const QString& Path, TFolderEntry& Entry)
{
    struct stat info
    {
    };
    if (Path.isEmpty() || !LStat(Path, info))
        return false;
    Entry = EntryOf(QFileInfo(Path).fileName(), info);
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

namespace {
// The paths of a source and of its target, both joined as JoinFolderAndName joins them.
bool JoinSourceAndTarget(const QString& SourceFolder, const QString& SourceName, const QString& TargetFolder,
                         const QString& TargetName, QString& Source, QString& Target, QString* Error)
{
    return JoinFolderAndName(SourceFolder, SourceName, Source, Error) &&
           JoinFolderAndName(TargetFolder, TargetName, Target, Error);
}

// The path of Folder/Name for a delete: joined, in a tree that may be changed, and there (a link counts).
bool EntryToDelete(const QString& Folder, const QString& Name, QString& Path, QString* Error)
{
    QString cleaned;
    if (!JoinFolderAndName(Folder, Name, Path, Error) || !CheckTreePath(Path, cleaned, Error))
        return false;
    struct stat info
    {
    };
    if (!LStat(Path, info))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(Path));
    return true;
}
} // namespace

bool RemoveEntry(const QString& Folder, const QString& Name, QString* Error)
{
    QString path;
    if (!EntryToDelete(Folder, Name, path, Error))
        return false;
    std::error_code ec;
    fs::remove_all(ToPath(path), ec); // unlinks a link, never follows one inside
    if (ec)
        return Fail(Error, QStringLiteral("Could not delete \"%1\": %2").arg(path, ErrorCodeText(ec)));
    return true;
}

bool TrashEntry(const QString& Folder, const QString& Name, QString* Error)
{
    QString path;
    if (!EntryToDelete(Folder, Name, path, Error))
        return false;
    QFile file(path);
    if (!file.moveToTrash())
        return Fail(Error,
                    QStringLiteral("Could not move \"%1\" to the trash: %2").arg(path, file.errorString()));
    return true;
}

bool RenameEntry(const QString& Folder, const QString& OldName, const QString& NewName, bool Overwrite,
                 QString* Error)
{
    QString source;
    QString target;
    return JoinSourceAndTarget(Folder, OldName, Folder, NewName, source, target, Error) &&
           RenamePath(source, target, Overwrite, Error);
}

bool MoveEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error)
{
    QString source;
    QString target;
    return JoinSourceAndTarget(SourceFolder, Name, DestinationFolder, Name, source, target, Error) &&
           RenamePath(source, target, Overwrite, Error);
}

bool CopyEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error)
{
    QString source;
    QString target;
    if (!JoinSourceAndTarget(SourceFolder, Name, DestinationFolder, Name, source, target, Error))
        return false;
    struct stat sourceInfo
    {
    };
    if (!LStat(source, sourceInfo))
        return Fail(Error, QStringLiteral("\"%1\" does not exist").arg(source));
    if (ResolvedPath(source) == ResolvedPath(target))
        return Fail(Error, QStringLiteral("\"%1\" cannot be copied onto itself").arg(source));
    if (!CheckNesting(source, target, sourceInfo, QStringLiteral("copied"), Error))
        return false;

    struct stat targetInfo
    {
    };
    if (LStat(target, targetInfo)) {
        if (!Overwrite)
            return Fail(Error, QStringLiteral("\"%1\" already exists").arg(target));
        if (!RemoveEntry(QDir::cleanPath(DestinationFolder), Name, Error))
            return false;
    }
    std::error_code ec;
    fs::copy(ToPath(source), ToPath(target), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(ToPath(target), ignored);
        return Fail(
            Error,
            QStringLiteral("Could not copy \"%1\" to \"%2\": %3").arg(source, target, ErrorCodeText(ec)));
    }
    return true;
}
} // namespace ShellFiles
