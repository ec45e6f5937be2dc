#pragma once

#include "system/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Zip archives of a folder's files, over libzip.
//
// Writing: members are named by their path relative to the base folder, with "/" between folders;
// a folder is added with a directory member of its own ("docs/") and everything below it. Files are
// deflated (level 9 unless told otherwise); with a password every file member is encrypted with
// WinZip AES-256. Links are never followed into folders: a link to a regular file is stored as that
// file, any other link is left out.
//
// Names: a member's name is stored as the UTF-8 of the file's name, byte for byte, and every member is
// marked as made on Unix ("version made by"). A name is read as UTF-8 (or, without the UTF-8 flag and
// when it is not valid UTF-8, as code page 437); in a member made on Unix "\" and ":" are plain name
// characters, in a member made on any other system (the zip tools of MS-DOS and Windows) "\" is a
// separator and a drive prefix leaves the folder. A file whose name the archive cannot keep (bytes
// that are not UTF-8, a control character other than tab, line feed and carriage return) is left out
// and named, so that what is stored always reads back.
//
// Reading: archives of other programs are read too, with the traditional PKWARE encryption. Before
// anything is written every member of the archive is checked: a member whose name would leave the
// target folder (an absolute name, "..", a drive prefix) is left out and named; the whole archive is
// refused when a member is a link or a device, or when the selected members need more room than the
// target's file system has free. Folders are made for their owner alone (0700) and files are written
// readable and writable by their owner alone (0600), through no link met in the target folder or in
// its place, with their stored times.
namespace ZipArchive {
// Why an archive could not be written or read.
enum class TZipFailure
{
    Failed,        // a file or the archive could not be read or written; the archive is damaged
    WrongPassword, // a member is encrypted and the password is missing or wrong
    UnsafeMember,  // a member is a link or a device
    NoSpace,       // the selected members need more room than is free
    Empty          // the archive would have no member (libzip writes no file for it)
};

class EZipError final : public Exception
{
public:
    EZipError(TZipFailure Failure, QString Message);
    TZipFailure Failure() const noexcept { return FFailure; }

private:
    TZipFailure FFailure;
};

// One name given to CreateArchive or ExtractArchive: a plain name directly in the base folder (a file,
// or a folder with everything below it); in a selection for extraction, a member's path ("docs/a.txt").
struct TZipItem
{
    QString Name;
    bool Folder = false;
};

// Passwords are used cut to their first 255 characters.
inline constexpr int MaxPasswordLength = 255;

struct TCreateOptions
{
    QString Password; // empty: no encryption
    int Level = 9;    // deflate level 1 .. 9
};

// Whether a file or folder name can be stored (see Names above).
bool IsStorableName(const QString& Name);

// Writes ZipFileName (an existing file of that name is replaced only once the new archive is complete)
// from Items in BaseFolder. Answers the number of members; Refused receives the paths (relative to
// BaseFolder, "/" between folders) of the files and folders left out for their names. Raises EZipError
// (Empty when nothing was there to add; no file is then written).
int CreateArchive(const QString& ZipFileName, const QString& BaseFolder, const QList<TZipItem>& Items,
                  const TCreateOptions& Options = {}, QStringList* Refused = nullptr);

struct TExtractResult
{
    int Members = 0; // members written (files and folders)
    qint64 Bytes = 0;
    QStringList Refused; // the stored names of the selected members left out as leaving the folder
};

// Extracts from ZipFileName into TargetFolder (created with its parents when missing), replacing files
// of the same names. Selection empty: every member; else the members named by an item (ignoring letter
// case), a folder item with every member below it. Raises EZipError; a file being written when an
// error occurs is removed, files completed before it stay.
TExtractResult ExtractArchive(const QString& ZipFileName, const QString& TargetFolder,
                              const QList<TZipItem>& Selection = {}, const QString& Password = {});
// The free bytes of the file system of a folder (-1 when unknown), as ExtractArchive asks them. Tests
// install their own query; an empty one restores statvfs. Answers the query it replaces.
using TFreeSpaceQuery = std::function<qint64(const QString& Folder)>;
TFreeSpaceQuery SetFreeSpaceQuery(TFreeSpaceQuery Query);
} // namespace ZipArchive
