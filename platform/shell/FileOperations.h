#pragma once

#include <QList>
#include <QString>

#include <ctime>

#include <sys/types.h>

// File operations of the shell layer: reading one folder without following links, the guard every
// recursive walk and delete passes first, and delete, trash, rename, move and copy of one entry given
// as a folder and a name. Nothing here runs a shell or a program, and nothing follows a symbolic link
// that it meets as an entry: a link is removed, renamed, moved or copied as the link itself.
//
// Working folders are the folders the program keeps its own files in (the extract, monitored,
// compression, mail and export folders). Each is resolved once, when it is registered, so it may be a
// link to another disk; afterwards it is opened by that resolved path walked from the root without
// following a link, so a link put in its place later is refused. A folder at or below a working folder is
// reached from the resolved working folder one name at a time, and a link met on the way down is refused;
// nothing below a working folder is ever reached through a link. A folder outside every working folder is
// taken as its path resolves (links above the entry followed), the entry itself never.
namespace ShellFiles {
// File names as the file system gives them (bytes) and back, byte for byte: valid UTF-8 is read as
// such, and each byte that is not part of valid UTF-8 becomes the lone surrogate RawByteBase + byte
// (U+DC80 to U+DCFF, which valid UTF-8 never gives), so that such a name can still be listed, moved
// and deleted. Every operation here takes and gives names in this form.
inline constexpr char16_t RawByteBase = 0xDC00;
QString DecodeName(const QByteArray& Name);
QByteArray EncodeName(const QString& Name);
// Whether Name holds a byte that is not valid UTF-8 (a lone surrogate).
bool HasRawBytes(const QString& Name);
// Name for a message: such bytes and the control characters shown as "\xE9", "\x01".
QString DisplayName(const QString& Name);

// Makes Folders (absolute; they need not exist yet) the working folders: a folder registered already
// keeps its resolution, a new one is resolved now, the others are forgotten. Answers the resolved
// paths in order, an empty text for a folder that is not absolute (which is left out).
QStringList SetWorkingFolders(const QStringList& Folders);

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
    dev_t Device = 0;      // the entry's identity
    ino_t Inode = 0;
};

// Reads the entries of Folder in the order the file system gives them, "." and ".." left out.
// False (and Error) when the folder cannot be read or is itself a link (a working folder excepted).
bool ReadFolder(const QString& Folder, QList<TFolderEntry>& Entries, QString* Error = nullptr);

// Path itself as lstat() sees it (Entry.Name is its last component; a working folder is the folder
// it resolved to); false when it does not exist or cannot be examined.
bool StatEntry(const QString& Path, TFolderEntry& Entry);

// The guard of every recursive walk and delete: Path must not be empty, must be absolute, and must be
// neither the root folder nor the user's home folder once "." and ".." are resolved, nor resolve to
// one of them through links. Cleaned receives the cleaned absolute path (no trailing separator).
bool CheckTreePath(const QString& Path, QString& Cleaned, QString* Error = nullptr);

// Opens Folder (absolute) as ReadFolder reaches it, never through a link of its own (see above);
// with Make the missing folders on the way are made, for their owner only (0700). Answers an open
// descriptor of the folder that the caller closes, or -1 (and Error).
int OpenFolderDescriptor(const QString& Folder, bool Make, QString* Error = nullptr);
// OpenFolderDescriptor with Make, the descriptor closed again: true when Folder is there.
bool MakeFolder(const QString& Folder, QString* Error = nullptr);

// A name is one path component: not empty, no "/" and no NUL character, not "." and not "..".
bool IsPlainName(const QString& Name);

// Folder (absolute, not empty) joined with the plain Name; false (and Error) when either is not valid.
bool JoinFolderAndName(const QString& Folder, const QString& Name, QString& Path, QString* Error = nullptr);

// Deletes Folder/Name: a file or a link is unlinked, a folder is removed with its contents without
// following any link inside. The joined path passes CheckTreePath first.
bool RemoveEntry(const QString& Folder, const QString& Name, QString* Error = nullptr);

// Moves Folder/Name to the desktop's trash (freedesktop.org trash), as the link itself for a link:
// the user's trash below XDG_DATA_HOME (or ~/.local/share), or for an entry on another file system
// the trash ".Trash-<uid>" in that file system's top folder. False when there is no such trash.
bool TrashEntry(const QString& Folder, const QString& Name, QString* Error = nullptr);

// Renames Folder/OldName to Folder/NewName. An existing NewName is replaced only when Overwrite; the
// new entry is then in place before the old one goes, so a failure leaves the old one whole.
bool RenameEntry(const QString& Folder, const QString& OldName, const QString& NewName, bool Overwrite,
                 QString* Error = nullptr);

// Moves SourceFolder/Name to DestinationFolder/Name (copy and delete across file systems). An existing
// target is replaced only when Overwrite, as by RenameEntry.
bool MoveEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error = nullptr);

// Copies SourceFolder/Name to DestinationFolder/Name; a folder is copied with its contents, links
// inside are copied as links, permissions and modification times are kept; devices and pipes are not
// copied. The copy is made under a hidden name beside the target and put in place when complete: an
// existing target is replaced only when Overwrite, and a failed copy leaves it whole. A folder is never
// copied into itself.
bool CopyEntry(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
               bool Overwrite, QString* Error = nullptr);
// CopyEntry to DestinationFolder/TargetName (a plain name).
bool CopyEntryAs(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                 const QString& TargetName, bool Overwrite, QString* Error = nullptr);
} // namespace ShellFiles
