#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

// Files the program writes for itself, whole or not at all, and what stands where a file should be.
namespace SafeFiles {
// A file written whole or not at all: the bytes go to a temporary file beside FileName, which takes
// its place only once every byte has reached the disk. A failure at any step (the temporary file
// cannot be made, a write, the last flush, the sync to disk, the rename) removes the temporary file and
// leaves the previous file at FileName as it was. Like QSaveFile, a link at FileName is written
// through: its target is replaced.
//
// QSaveFile alone is not enough: in Qt 6.4 its commit() answers true when the flush of the last
// buffered bytes fails (a write of less than 16 KiB reaches the file only there), and puts an empty
// or cut file in place. Commit checks the flush and the size that arrived first.
class TSaveFile final
{
public:
    explicit TSaveFile(const QString& FileName);
    ~TSaveFile(); // without a successful Commit, the temporary file goes
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;

    // Opens the temporary file for writing; false with ErrorString when it cannot be made.
    bool Open();
    // The device the bytes are written to (QDataStream, setPermissions of the new file).
    QFileDevice& Device() noexcept { return FFile; }
    // Writes all of Data; false with ErrorString when not every byte was taken.
    bool Write(const QByteArray& Data);
    bool Write(const char* Data, qint64 Size);
    // Puts the file in place once every byte written has reached it and the disk; false with
    // ErrorString otherwise, the previous file untouched.
    bool Commit();
    // Why the last step failed: the system's reason ("No space left on device").
    QString ErrorString() const;

private:
    bool Fail(const QString& Reason);

    QSaveFile FFile;
    QString FError;
};

// Writes Data as the whole new contents of FileName (TSaveFile); false with the reason in Error.
bool SaveWholeFile(const QString& FileName, const QByteArray& Data, QString* Error = nullptr);

// What stands at Path when it is something other than a file, links followed: "a folder", "a FIFO
// (named pipe)", "a socket" or "a device"; none for a regular file, for nothing at all, and for a link
// that leads nowhere.
std::optional<QString> NonFileKind(const QString& Path);
} // namespace SafeFiles
