/*
 * Checks folders before they are deleted, reads the list of installed files and removes files,
 * trees and empty folders. ReadManifest takes the list as a whole: one bad line leaves Files
 * empty, and a good list becomes absolute paths. CheckFolder judges a path without following a
 * link in its last part and refuses one that holds the home folder. The deletions note a failure
 * and go on; files must go before folders, as DeleteEmptyFolder removes only empty ones.
 */
#include "Installation.h"

#include "shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Installation {
namespace {
const QLatin1String ProgramKind("program");
const QLatin1String FileKind("file");
const QLatin1String FolderKind("folder");

// The result is false in every case, so a caller can report and leave in one statement; Error may
// be null.
bool Fail(QString* Error, const QString& Text)
{
    if (Error)
        *Error = Text;
    return false;
}

QString Shown(const QString& Path)
{
    return QDir::toNativeSeparators(Path);
}

bool LStat(const QString& Path, struct stat& Info)
{
    // lstat describes a link itself and not its target, so a link is not mistaken for a folder and
    // a dangling one still counts as present.
    return !Path.isEmpty() && ::lstat(QFile::encodeName(Path).constData(), &Info) == 0;
}

// Whether Path is Folder or lies above it.
bool IsAtOrAbove(const QString& Path, const QString& Folder)
{
    // The resolved home is empty when the home folder does not exist; nothing counts as lying
    // above it then.
    if (Folder.isEmpty())
        return false;
    // The added slash keeps "/home/us" from counting as above "/home/user", while "/home" does.
    // The root is tested alone, since it would become "//".
    return Path == QLatin1String("/") || Path == Folder || Folder.startsWith(Path + QLatin1Char('/'));
}

// A path of the list: relative, clean, inside the prefix.
bool IsListedPath(const QString& Path)
{
    // Cleaning must change nothing: "lib/../x" would become "x" and "lib//x" would become "lib/x",
    // so both are refused. A leading ".." survives cleaning and needs its own tests. A null
    // character would cut the path short in a system call.
    return !Path.isEmpty() && !QDir::isAbsolutePath(Path) && QDir::cleanPath(Path) == Path &&
           Path != QLatin1String("..") && !Path.startsWith(QLatin1String("../")) && !Path.contains(QChar(0));
}
} // namespace

QStringList ProgramNames()
{
    return {QStringLiteral("Lorvane"), QStringLiteral("LorvaneDBInit"), QStringLiteral("uninstall")};
}

TFolderKind CheckFolder(const QString& Path, bool HoldsPrograms, QString& Canonical, QString* Error)
{
    Canonical.clear();
    QString cleaned;
    if (!ShellFiles::CheckTreePath(Path, cleaned, Error))
        return TFolderKind::Refused;
    const QFileInfo info(cleaned);
    // Only the parent is resolved. Resolving the whole path would replace a link by its target,
    // and the Link result could not occur.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    struct stat entry
    {
    };
    if (parent.isEmpty() || !LStat(cleaned, entry)) {
        Fail(Error, QStringLiteral("\"%1\" does not exist").arg(Shown(Path)));
        return TFolderKind::Refused;
    }
    // The root already ends in a slash: "/" and "opt" give "/opt", while "/opt" and "app" give
    // "/opt/app".
    const QString resolved = parent == QLatin1String("/")
                                 ? QString(parent + info.fileName())
                                 : QString(parent + QLatin1Char('/') + info.fileName());
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString realHome = QFileInfo(home).canonicalFilePath();
    // Both spellings of the path are compared with both of the home folder, as a link in either
    // could hide that one holds the other.
    for (const QString& candidate : {cleaned, resolved})
        if (IsAtOrAbove(candidate, home) || IsAtOrAbove(candidate, realHome)) {
            Fail(Error, QStringLiteral("\"%1\" holds the home folder; it is left alone").arg(Shown(Path)));
            return TFolderKind::Refused;
        }
    // Set before the last checks, so a Link result carries its path too; it may also be filled on
    // a refusal, so callers must go by the result.
    Canonical = resolved;
    // This must come before the folder test, which a link would fail because its own mode is not
    // that of a folder.
    if (S_ISLNK(entry.st_mode))
        return TFolderKind::Link;
    if (!S_ISDIR(entry.st_mode)) {
        Fail(Error, QStringLiteral("\"%1\" is not a folder").arg(Shown(Path)));
        return TFolderKind::Refused;
    }
    if (HoldsPrograms)
        for (const QString& program : ProgramNames()) {
            struct stat file
            {
            };
            // A link with a program's name does not count; it must be a regular file.
            if (!LStat(resolved + QLatin1Char('/') + program, file) || !S_ISREG(file.st_mode)) {
                Fail(Error, QStringLiteral("\"%1\" does not hold the program \"%2\"; it is left alone")
                                .arg(Shown(Path), program));
                return TFolderKind::Refused;
            }
        }
    return TFolderKind::Folder;
}

bool HasManifest(const QString& ProgramFolder)
{
    struct stat info
    {
    };
    // True for an entry of any kind with that name; whether it can be read and is sound shows only
    // in ReadManifest.
    return LStat(QDir(ProgramFolder).filePath(ManifestName), info);
}

bool ReadManifest(const QString& ProgramFolder, TInstalledFiles& Files, QString* Error)
{
    Files = {};
    QString folder;
    const TFolderKind kind = CheckFolder(ProgramFolder, true, folder, Error);
    // CheckFolder writes no error for a link, so the text is made here; for a refusal it has
    // already written one.
    if (kind == TFolderKind::Link)
        return Fail(
            Error, QStringLiteral("\"%1\" is a symbolic link; it is not followed").arg(Shown(ProgramFolder)));
    if (kind != TFolderKind::Folder)
        return false;
    const QString listName = folder + QLatin1Char('/') + ManifestName;
    QFile list(listName);
    if (!list.open(QIODevice::ReadOnly))
        return Fail(Error, QStringLiteral("The list of installed files \"%1\" cannot be read: %2")
                               .arg(Shown(listName), list.errorString()));
    const auto damaged = [&](int number) {
        return Fail(Error, QStringLiteral("The list of installed files \"%1\" is damaged (line %2); "
                                          "the installation is left alone")
                               .arg(Shown(listName), QString::number(number)));
    };

    // The paths stay relative while reading, as the program line that yields the prefix may come
    // after them.
    QString prefix;
    QStringList files;
    QStringList folders;
    int number = 0;
    while (!list.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(list.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first blank splits the line, so "file share/my app/a" gives "file" and
        // "share/my app/a". Without a blank, left(-1) returns the whole line and the path stays
        // empty, which the next test refuses.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString what = line.left(blank);
        const QString path = blank < 0 ? QString() : line.mid(blank + 1);
        if (!IsListedPath(path))
            return damaged(number);
        if (what == ProgramKind) {
            // A second program line is refused, and so is one that does not match the end of the
            // folder.
            if (!prefix.isEmpty() || !folder.endsWith(QLatin1Char('/') + path))
                return damaged(number);
            // For the folder "/opt/app/bin" and the path "app/bin", 7 + 1 characters go and "/opt"
            // remains. For "/app/bin" nothing would remain, and the list is refused.
            prefix = folder.chopped(path.size() + 1);
            if (prefix.isEmpty())
                return damaged(number);
        } else if (what == FileKind)
            files.append(path);
        else if (what == FolderKind)
            folders.append(path);
        else
            return damaged(number);
    }
    if (prefix.isEmpty())
        return damaged(number);
    QString checkedPrefix;
    if (CheckFolder(prefix, false, checkedPrefix, Error) != TFolderKind::Folder)
        return false;

    Files.Prefix = prefix;
    Files.ProgramFolder = folder;
    for (const QString& file : std::as_const(files))
        Files.Files.append(prefix + QLatin1Char('/') + file);
    // The deepest first, so that each folder is emptied before its parent is tried.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        // "share/app/icons" with two slashes sorts before "share/app" with one; equal depths fall
        // back to descending text.
        const qsizetype depthA = a.count(QLatin1Char('/')), depthB = b.count(QLatin1Char('/'));
        return depthA != depthB ? depthA > depthB : a > b;
    });
    // The first of equal paths is kept, so the order stays as sorted.
    folders.removeDuplicates();
    for (const QString& made : std::as_const(folders))
        Files.Folders.append(prefix + QLatin1Char('/') + made);
    return true;
}

void TRemoval::DeleteFile(const QString& Path)
{
    struct stat info
    {
    };
    if (!LStat(Path, info))
        return;
    // A link to a folder passes this test, because LStat looks at the link itself.
    if (S_ISDIR(info.st_mode)) {
        Note(QStringLiteral("\"%1\" is a folder where a file was expected; it is left alone")
                 .arg(Shown(Path)));
        return;
    }
    const QFileInfo file(Path);
    QString error;
    if (!ShellFiles::RemoveEntry(file.path(), file.fileName(), &error))
        Note(error);
}

void TRemoval::DeleteTree(const QString& Path)
{
    struct stat info
    {
    };
    if (!LStat(Path, info))
        return;
    QString canonical;
    QString error;
    // A link is let through as well as a folder, and its own path, not its target's, goes to
    // RemoveEntry.
    if (CheckFolder(Path, false, canonical, &error) == TFolderKind::Refused) {
        Note(error);
        return;
    }
    const QFileInfo entry(canonical);
    if (!ShellFiles::RemoveEntry(entry.path(), entry.fileName(), &error))
        Note(error);
}

void TRemoval::DeleteEmptyFolder(const QString& Path)
{
    QString canonical;
    // No error text is asked for: a path that is missing, a link or refused is passed over without
    // a note.
    if (CheckFolder(Path, false, canonical) != TFolderKind::Folder)
        return;
    // rmdir fails on a folder that still holds something, so files the list does not name stay
    // with their folder.
    if (::rmdir(QFile::encodeName(canonical).constData()) == 0)
        return;
    // Taken at once, since the calls that build the note could change errno.
    const int code = errno;
    // A folder that is not empty, for which systems may report either of two codes, or that is
    // already gone is an expected outcome and is not noted.
    if (code != ENOTEMPTY && code != EEXIST && code != ENOENT)
        Note(QStringLiteral("Could not delete \"%1\": %2").arg(Shown(Path), qt_error_string(code)));
}
} // namespace Installation
