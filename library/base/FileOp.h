#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ctime>

// Folder walks and clean-ups, and the delete and rename of one entry. Every recursive walk and delete
// refuses an empty or relative path and the root or home folder, never follows a symbolic link (a
// link met in a walk is an entry of its own: never entered, counted as 0 bytes, deleted as the link),
// and reports in Failures (one line each) what it could not do.

// Attribute bits of ListFolderFiles. A folder has faDirectory, every other entry faArchive
// (devices, pipes and sockets faSysFile instead); a name beginning with "." adds faHidden; an entry
// its owner may not write adds faReadOnly; faVolumeID never occurs.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

// Deletes, in Folder and all its sub-folders, every entry other than a folder whose last-write time is
// earlier than Date; folders stay. True when nothing failed.
bool DeleteFilesOlderThan(const QString& Folder, const QDateTime& Date, QStringList* Failures = nullptr);

// Deletes, below Folder, every sub-folder whose files total 0 bytes, deepest first; Folder stays.
// A sub-folder that could not be walked completely is kept. True when nothing failed.
bool DeleteEmptyFolders(const QString& Folder, QStringList* Failures = nullptr);

// Deletes, below Folder, every sub-folder that holds no file at all (an empty file is a file), deepest
// first; Folder stays. A sub-folder that could not be walked completely is kept. True when nothing failed.
bool DeleteFileFreeFolders(const QString& Folder, QStringList* Failures = nullptr);

// Whether Folder is a real folder (not a link) that holds no file at all, in any of its sub-folders;
// false when any part of it cannot be read.
bool HoldsNoFile(const QString& Folder);

// Total size in bytes of the files in Folder and its sub-folders (64-bit: large files count in
// full); 0 for a refused folder.
qint64 GetFolderSize(const QString& Folder, QStringList* Failures = nullptr);

// GetFolderSize(Folder) == 0, found without adding up more than needed: a folder holding only empty
// files counts as empty.
bool IsFolderSizeZero(const QString& Folder);

// A file time (seconds and nanoseconds since the epoch) as a local date-time.
QDateTime FileTimeToLocalDateTime(const timespec& FileTime);

// Size of the regular file FileName (a link is not followed); 0 for a folder, a link, a missing
// entry or any error.
qint64 GetFileSizeByName(const QString& FileName);

// Adds the entries of Folder to List (see the attribute bits above): an entry is met only when its
// faHidden, faSysFile and faDirectory bits are all in Attributes; a sub-folder is handled only when
// Recurse (its name, or path when FullPaths, is added when IncludeFolders, then it is walked); another
// entry is added (name or path) when NameFilter is empty or its lower-cased name contains the
// lower-cased NameFilter, and its attributes share a bit with Attributes. ClearList clears List first.
// 0, or 1 when the walk was refused or stopped by an error (List keeps what was added).
int ListFolderFiles(const QString& Folder, const QString& NameFilter, int Attributes, QStringList& List,
                    bool FullPaths, bool IncludeFolders, bool Recurse, bool ClearList,
                    QStringList* Failures = nullptr);

// Deletes Folder/Name, a file or a folder with its contents (Name is one path component). Confirm asks
// first; AllowUndo moves it to the trash instead; Silent changes nothing here (no progress is shown).
// True when it was deleted.
bool ShellDeleteFile(const QString& Folder, const QString& Name, bool Confirm, bool Silent, bool AllowUndo,
                     QString* Error = nullptr);

// Renames Folder/OldName to Folder/NewName, never asking; an existing NewName is replaced only when
// Overwrite. True when renamed.
bool ShellRenameFile(const QString& Folder, const QString& OldName, const QString& NewName,
                     bool Overwrite = false, QString* Error = nullptr);
