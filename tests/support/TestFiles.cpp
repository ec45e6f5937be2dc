/*
 * Writes, reads and lists files in temporary trees, so that a test can compare a folder before and
 * after. Two listings map paths to whole contents, one by decoded names and one by raw bytes; the
 * third makes a text line of each entry. Links met on the way are recorded and not entered, and a
 * regular file that cannot be opened for reading appears as a marker text. The scoped classes
 * change an environment variable for the whole process, so nested ones must end in reverse order.
 */
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The limit is inclusive: a file of 65536 bytes is still compared by checksum, one of 65537 by its
// time.
constexpr qint64 SmallFile = 64 * 1024;

fs::path ToPath(const QString& Path)
{
    return fs::path(QFile::encodeName(Path).toStdString());
}

QString FromPath(const fs::path& Path)
{
    return QFile::decodeName(QByteArray::fromStdString(Path.string()));
}

QString Checksum(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

void WriteFile(const QString& Path, const QByteArray& Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
    ASSERT_EQ(file.write(Data), Data.size()) << Path.toStdString();
}

QByteArray ReadFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QMap<QString, QByteArray> FolderTree(const QString& Folder)
{
    QMap<QString, QByteArray> tree;
    // QDir::System brings in dangling links and special files, which would otherwise be left out.
    QDirIterator it(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(Folder).relativeFilePath(path);
        // Asked first, because isDir follows links and would show a link to a folder as a folder.
        if (it.fileInfo().isSymLink())
            tree[relative] = "<link>";
        else
            tree[relative] = it.fileInfo().isDir() ? QByteArray("<folder>") : ReadFile(path);
    }
    return tree;
}

namespace {
// Prefix carries the path from the top: the first call has none, the call for folder "a" gets
// "a/", and its file "b" is stored as "a/b".
void AddRawTree(const QByteArray& Folder, const QByteArray& Prefix, QMap<QByteArray, QByteArray>& Tree)
{
    DIR* dir = ::opendir(Folder.constData());
    if (!dir)
        return;
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = Folder + '/' + name;
        struct stat info
        {
        };
        // lstat describes the link itself, so the recursion cannot leave the tree or run in a
        // circle through one. An entry that cannot be examined is left out.
        if (::lstat(path.constData(), &info) != 0)
            continue;
        const QByteArray relative = Prefix + name;
        if (S_ISLNK(info.st_mode)) {
            Tree[relative] = "<link>";
        } else if (S_ISDIR(info.st_mode)) {
            Tree[relative] = "<folder>";
            AddRawTree(path, relative + '/', Tree);
        } else {
            QFile file;
            // Opened by its bytes, since a name that is not UTF-8 may not survive the way through
            // QString; AutoCloseHandle leaves the closing to QFile.
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            Tree[relative] = fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
                                 ? file.readAll()
                                 : QByteArray("<unreadable>");
        }
    }
    ::closedir(dir);
}
} // namespace

QMap<QByteArray, QByteArray> RawFolderTree(const QString& Folder)
{
    QMap<QByteArray, QByteArray> tree;
    AddRawTree(QFile::encodeName(Folder), {}, tree);
    return tree;
}

void WriteRawFile(const QString& Folder, const QByteArray& Name, const QByteArray& Data)
{
    // Only the folder is encoded; Name is joined to it byte for byte. A file already there is
    // emptied first.
    const QByteArray path = QFile::encodeName(Folder) + '/' + Name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, Data.constData(), size_t(Data.size())), ssize_t(Data.size()));
    ::close(fd);
}

int PermissionsOf(const QString& Path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(Path).constData(), &info) != 0)
        return -1;
    // Drops the file type: a regular file's 0100644 becomes 0644.
    return int(info.st_mode & 07777);
}

FakeHome::FakeHome(const QString& Folder) : FOld(qgetenv("HOME"))
{
    QDir().mkpath(Folder);
    qputenv("HOME", QFile::encodeName(Folder));
}

FakeHome::~FakeHome()
{
    qputenv("HOME", FOld);
}

QStringList TreeSnapshot(const QString& Root)
{
    QStringList lines;
    std::error_code ec;
    // An error while stepping ends the loop with ec set, and the check below then fails the test,
    // so a listing cut short does not pass for a whole one.
    for (fs::recursive_directory_iterator it(ToPath(Root), ec), end; !ec && it != end; it.increment(ec)) {
        // The state of the entry itself, not of a link's target; a link therefore never reaches
        // the branches for folders and files.
        const fs::file_status status = it->symlink_status();
        const QString path = FromPath(fs::relative(it->path(), ToPath(Root)));
        if (fs::is_symlink(status))
            lines.append(path + QStringLiteral(" -> ") + FromPath(fs::read_symlink(it->path())));
        else if (fs::is_directory(status))
            lines.append(path + QStringLiteral("/ ") + QString::number(int(status.permissions()), 8));
        else if (!fs::is_regular_file(status))
            lines.append(path + QStringLiteral(" <not a file>")); // a FIFO is never opened
        else {
            // Small files by their contents; the programs by size and time, which is quicker.
            const auto size = qint64(fs::file_size(it->path()));
            const QString contents =
                size <= SmallFile
                    ? Checksum(FromPath(it->path()))
                    : QString::number(fs::last_write_time(it->path()).time_since_epoch().count());
            lines.append(path + QLatin1Char(' ') + QString::number(size) + QLatin1Char(' ') + contents);
        }
    }
    EXPECT_FALSE(ec) << ec.message();
    // The order in which a folder is read is not specified; sorting makes two snapshots
    // comparable.
    lines.sort();
    return lines;
}

// The name is kept as a pointer, so it must outlive the object, as a literal does. The old state
// is read here, before the body changes it.
ScopedVariable::ScopedVariable(const char* Name, const QByteArray& Value)
    : FName(Name), FOld(qgetenv(Name)), FHad(qEnvironmentVariableIsSet(Name))
{
    // Null and empty differ: QByteArray() removes the variable, QByteArray("") sets it to nothing.
    if (Value.isNull())
        qunsetenv(Name);
    else
        qputenv(Name, Value);
}

ScopedVariable::~ScopedVariable()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}
