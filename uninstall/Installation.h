#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// What an installation of Lorvane put on the computer, and the guarded deletes that take it away.
//
// `cmake --install` places the programs in a program folder below its prefix and writes a list of
// everything it placed there, ManifestName, into that folder: one line per entry, a kind and a path
// relative to the prefix, separated by one blank:
//   program <the program folder>      once: where the list itself lives, which gives the prefix
//   file <path>                       a file (or link) the installation placed
//   folder <path>                     a folder the installation made (it did not exist before)
// Lines that are empty or begin with "#" are comments.
namespace Installation {
// The list of installed files, in the program folder.
inline constexpr QLatin1String ManifestName("InstallManifest.txt");

// The programs that every program folder holds.
QStringList ProgramNames();

enum class TFolderKind
{
    Refused, // not to be touched (Error says why)
    Link,    // a symbolic link: removed as the link itself, never followed
    Folder   // a real folder that may be deleted
};

// Whether Path may be deleted as a folder. Refused: an empty or relative path, a missing path or one
// that is no folder, and a path that is the root folder, the home folder or a folder above the home
// folder once "." and ".." are gone and the links of the folders above it are resolved; with
// HoldsPrograms also a folder that lacks one of ProgramNames as a regular file. Canonical receives the
// path with the folders above resolved (its last component as it is).
TFolderKind CheckFolder(const QString& Path, bool HoldsPrograms, QString& Canonical,
                        QString* Error = nullptr);

// What one installation placed, as absolute paths.
struct TInstalledFiles
{
    QString Prefix;
    QString ProgramFolder;
    QStringList Files;   // in the order listed
    QStringList Folders; // the deepest first
};

// Whether ProgramFolder has a list of installed files at all.
bool HasManifest(const QString& ProgramFolder);

// Reads the list of installed files in ProgramFolder. False with Error when the folder is refused by
// CheckFolder (it must hold the programs) or is a link, when the list cannot be read, when a line is
// not of the format above (an unknown kind; a path that is empty, absolute, not clean or leaves the
// prefix; a program folder that is not where the list lies), and when the prefix is refused.
bool ReadManifest(const QString& ProgramFolder, TInstalledFiles& Files, QString* Error = nullptr);

// The deletes of one removal. Nothing missing is an error: what is not there is skipped. Every delete
// that fails, or is refused, is noted with a message that names its path.
class TRemoval
{
public:
    // Deletes the file or symbolic link Path. A folder in its place is left and noted.
    void DeleteFile(const QString& Path);
    // Deletes the folder Path with its contents (links inside are removed as links) when CheckFolder
    // lets it; a link is removed as the link.
    void DeleteTree(const QString& Path);
    // Removes the folder Path when it is empty. A folder that still holds something, a link, and a
    // folder CheckFolder refuses stay, and are not noted.
    void DeleteEmptyFolder(const QString& Path);
    // Notes a failure of the caller's.
    void Note(const QString& Message) { FFailures.append(Message); }

    // The messages of what could not be deleted, in order.
    const QStringList& Failures() const noexcept { return FFailures; }

private:
    QStringList FFailures;
};
} // namespace Installation
