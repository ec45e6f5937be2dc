#pragma once

#include <QList>
#include <QString>

#include <ctime>

// File operations of the shell layer: reading one folder without following links, the guard every
// recursive walk and delete passes first, and delete, trash, rename, move and copy of one entry given
// as a folder and a name. Nothing here runs a shell or a program, and nothing follows a symbolic link
// that it meets as an entry: a link is removed, renamed, moved or copied as the link itself.
namespace ShellFiles {
enum class TEntryKind
{
    File,   // a regular file
    Folder, // a real directory (never a link to one)
    Link,   // a symbolic link, whatever it points to
    Other   // devices, pipes, sockets
};

// One directory entry as lstat() sees it.
struct TFolderEntry
{
    QString Name;
    TEntryKind Kind = TEntryKind::Other;
    qint64 Size = 0;       // bytes of a regular file; 0 for every other kind
    timespec Modified{};   // last-write time of the entry itself
    bool Hidden = false;   // the name starts with "."
    bool ReadOnly = false; // the owner may not write it
};

// Reads the entries of Folder in the order the file system gives them, "." and ".." left out.
// False (and Error) when the folder cannot be read.
bool ReadFolder(const QString& Folder, QList<TFolderEntry>& Entries, QString* Error = nullptr);

// Path itself as lstat() sees it (Entry.Name is its last component); false when it does not exist
// or cannot be examined.
bool StatEntry(const QString& Path, TFolderEntry& Entry);

// The guard of every recursive walk and delete: Path must not be empty, must be absolute, and must be
// neither the root folder nor the user's home folder once "." and ".." are resolved, nor resolve to
// one of them through links. Cleaned receives the cleaned absolute path (no trailing separator).
bool CheckTreePath(const QString& Path, QString& Cleaned, QString* Error = nullptr);

// A name is one path component: not empty, no "/" and no NUL character, not "." and not "..".
bool IsPlainName(const QString& Name);

// Folder (absolute, not empty) joined with the plain Name; false (and Error) when either is not valid.
bool JoinFolderAndName(const QString& Folder, const QString& Name, QString& Path, QString* Error = nullptr);

// Deletes Folder/Name: a file or a link is unlinked, a folder is removed with its contents without
// following any link inside. The joined path passes CheckTreePath first.
bool RemoveEntry(const QString& Folder, const QString& Name, QString* Error = nullptr);

// Moves Folder/Name to the desktop's trash (freedesktop.org trash), as the link itself for a link.
bool TrashEntry(const QString& Folder, const QString& Name, QString* Error = nullptr);

// Renames Folder/OldName to Folder/NewName. An existing NewName is replaced only when Overwrite.
bool RenameEntry(const QString& Folder, const QString& OldName, const QString& NewName, bool Overwrite,
                 QString* Error = nullptr);

// Moves SourceFolder/Name to DestinationFolder/Name (copy and delete across file systems). An existing
// target is replaced only when Overwrite.
bool MoveEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error = nullptr);

// Copies SourceFolder/Name to DestinationFolder/Name; a folder is copied with its contents, links
// inside are copied as links. An existing target is replaced only when Overwrite. A folder is never
// copied into itself.
bool CopyEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error = nullptr);
} // namespace ShellFiles
