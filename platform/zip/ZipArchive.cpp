#include "zip/ZipArchive.h"

#include "shell/FileOperations.h"
#include "zip/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ZipArchive {
namespace {
// The size of one read or write while files are extracted.
constexpr qsizetype ChunkSize = 256 * 1024;

// libzip, loaded by the first archive made or read.
const TZipLibrary& Zip()
{
    return ZipLibrary::Get();
}

[[noreturn]] void Fail(TZipFailure Failure, const QString& Message)
{
    throw EZipError(Failure, Message);
}

QString ErrnoText(int Code)
{
    return qt_error_string(Code);
}

QByteArray PasswordBytes(const QString& Password)
{
    QString cut = Password.left(MaxPasswordLength);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut.toUtf8();
}

QString JoinPath(const QString& Folder, const QString& Name)
{
    if (Folder.endsWith(QLatin1Char('/')))
        return Folder + Name;
    return Folder + QLatin1Char('/') + Name;
}

QString ArchiveError(zip_t* Archive)
{
    return QString::fromUtf8(Zip().StrError(Archive));
}

QString OpenError(int Code)
{
    zip_error_t error;
    Zip().ErrorInitWithCode(&error, Code);
    const QString text = QString::fromUtf8(Zip().ErrorStrError(&error));
    Zip().ErrorFini(&error);
    return text;
}

bool IsPasswordError(int Code)
{
    return Code == ZIP_ER_WRONGPASSWD || Code == ZIP_ER_NOPASSWD;
}

// A member whose data does not check or inflate (libzip reports a failing inflate as a zlib error).
bool IsDataError(int Code)
{
    return Code == ZIP_ER_CRC || Code == ZIP_ER_COMPRESSED_DATA || Code == ZIP_ER_ZLIB;
}

// ---- writing -----------------------------------------------------------------------------------------

class TArchiveWriter
{
public:
    TArchiveWriter(const QString& ZipFileName, const TCreateOptions& Options)
        : FPassword(PasswordBytes(Options.Password)), FLevel(qBound(1, Options.Level, 9))
    {
        int error = 0;
        FArchive =
            Zip().Open(ShellFiles::EncodeName(ZipFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!FArchive)
            Fail(
                TZipFailure::Failed,
                QStringLiteral("The archive %1 could not be created: %2").arg(ZipFileName, OpenError(error)));
    }
    ~TArchiveWriter()
    {
        if (FArchive)
            Zip().Discard(FArchive);
    }
    TArchiveWriter(const TArchiveWriter&) = delete;
    TArchiveWriter& operator=(const TArchiveWriter&) = delete;

    // The paths of the files and folders Add left out for their names.
    const QStringList& Refused() const noexcept { return FRefused; }

    // Adds Path (a plain name in Folder) as the member MemberName: a file, or a folder with its tree.
    // A name the archive cannot keep is left out and listed in Refused.
    void Add(const QString& Folder, const QString& Name, const QString& MemberName)
    {
        if (!IsStorableName(Name)) {
            FRefused.append(MemberName);
            return;
        }
        const QString path = JoinPath(Folder, Name);
        ShellFiles::TFolderEntry entry;
        if (!ShellFiles::StatEntry(path, entry))
            Fail(TZipFailure::Failed, QStringLiteral("%1 does not exist.").arg(path));
        switch (entry.Kind) {
        case ShellFiles::TEntryKind::Folder:
            AddFolder(path, MemberName);
            break;
        case ShellFiles::TEntryKind::File:
            AddFile(path, MemberName);
            break;
        case ShellFiles::TEntryKind::Link: {
            // Only a link to a regular file is stored (as that file); folders are never entered
            // through a link, so a tree can hold no loop.
            struct stat target
            {
            };
            if (::stat(ShellFiles::EncodeName(path).constData(), &target) == 0 && S_ISREG(target.st_mode))
                AddFile(path, MemberName);
            break;
        }
        case ShellFiles::TEntryKind::Other:
            break;
        }
    }

    int Close()
    {
        if (FMembers == 0)
            Fail(TZipFailure::Empty, QStringLiteral("There is no file to add to the archive."));
        if (Zip().Close(FArchive) != 0)
            Fail(TZipFailure::Failed, ArchiveError(FArchive)); // the destructor discards it
        FArchive = nullptr;
        return FMembers;
    }

private:
    void AddFolder(const QString& Path, const QString& MemberName)
    {
        const QByteArray name = (MemberName + QLatin1Char('/')).toUtf8();
        const zip_int64_t index = Zip().DirAdd(FArchive, name.constData(), ZIP_FL_ENC_UTF_8);
        if (index < 0 || !MarkUnix(zip_uint64_t(index), S_IFDIR | 0755))
            Fail(TZipFailure::Failed, ArchiveError(FArchive));
        ++FMembers;
        QList<ShellFiles::TFolderEntry> entries;
        QString error;
        if (!ShellFiles::ReadFolder(Path, entries, &error))
            Fail(TZipFailure::Failed, error);
        for (const ShellFiles::TFolderEntry& entry : entries)
            Add(Path, entry.Name, MemberName + QLatin1Char('/') + entry.Name);
    }

    void AddFile(const QString& Path, const QString& MemberName)
    {
        zip_source_t* source = Zip().SourceFile(FArchive, ShellFiles::EncodeName(Path).constData(), 0, -1);
        if (!source)
            Fail(TZipFailure::Failed, QStringLiteral("%1: %2").arg(Path, ArchiveError(FArchive)));
        const QByteArray name = MemberName.toUtf8();
        const zip_int64_t index = Zip().FileAdd(FArchive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            Zip().SourceFree(source);
            Fail(TZipFailure::Failed, QStringLiteral("%1: %2").arg(Path, ArchiveError(FArchive)));
        }
        const auto i = zip_uint64_t(index);
        if (!MarkUnix(i, S_IFREG | 0644) ||
            Zip().SetFileCompression(FArchive, i, ZIP_CM_DEFLATE, zip_uint32_t(FLevel)) != 0 ||
            (!FPassword.isEmpty() &&
             Zip().FileSetEncryption(FArchive, i, ZIP_EM_AES_256, FPassword.constData()) != 0))
            Fail(TZipFailure::Failed, ArchiveError(FArchive));
        ++FMembers;
    }

    // Every member is marked as made on Unix: its name is read back as it stands, "\" and all.
    bool MarkUnix(zip_uint64_t Index, mode_t Mode)
    {
        const zip_uint32_t dosFolder = S_ISDIR(Mode) ? 0x10 : 0;
        return Zip().FileSetExternalAttributes(FArchive, Index, 0, ZIP_OPSYS_UNIX,
                                               (zip_uint32_t(Mode) << 16) | dosFolder) == 0;
    }

    zip_t* FArchive = nullptr;
    QByteArray FPassword;
    int FLevel;
    int FMembers = 0;
    QStringList FRefused;
};

// ---- reading -----------------------------------------------------------------------------------------

struct TMember
{
    zip_uint64_t Index = 0;
    QString Name;      // as stored
    QStringList Parts; // the path below the target folder
    bool Folder = false;
    zip_uint64_t Size = 0; // as the archive says; the largest value when it does not say
    time_t Modified = 0;
    bool HasTime = false;
    bool Encrypted = false;
};

// Whether a member was made on a system whose names use "\" as a separator and may carry a drive
// (MS-DOS, Windows, OS/2 and every other system that is not Unix): the "version made by" of its entry.
bool HasDosNames(zip_t* Archive, zip_uint64_t Index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (Zip().FileGetExternalAttributes(Archive, Index, 0, &opsys, &attributes) != 0)
        return true;
    return opsys != ZIP_OPSYS_UNIX && opsys != ZIP_OPSYS_OS_X;
}

// A name as a path below the target folder; false when it would leave the folder. In a name made on
// Unix "\" and ":" are plain characters; in one made elsewhere "\" separates too and a drive prefix
// leaves the folder.
bool SafeParts(const QString& StoredName, bool DosNames, QStringList& Parts, bool& Folder)
{
    QString name = StoredName;
    if (DosNames)
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Folder = name.endsWith(QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return false; // absolute
    if (DosNames && name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        return false; // a drive prefix
    Parts.clear();
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        Parts.append(part);
    }
    return true;
}

// Regular files and folders only; a member made on Unix carries its file type in the attributes.
bool IsPlainMember(zip_t* Archive, zip_uint64_t Index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (Zip().FileGetExternalAttributes(Archive, Index, 0, &opsys, &attributes) != 0 ||
        opsys != ZIP_OPSYS_UNIX)
        return true;
    const mode_t type = mode_t(attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

bool Selected(const TMember& Member, const QList<TZipItem>& Selection)
{
    if (Selection.isEmpty())
        return true;
    const QString path = Member.Parts.join(QLatin1Char('/'));
    for (const TZipItem& item : Selection) {
        if (path.compare(item.Name, Qt::CaseInsensitive) == 0)
            return true;
        if (item.Folder && path.size() > item.Name.size() && path[item.Name.size()] == QLatin1Char('/') &&
            path.startsWith(item.Name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The free bytes of the file system that holds Folder or, while it does not exist, its nearest
// existing parent; -1 when that cannot be told.
qint64 FileSystemFreeSpace(const QString& Folder)
{
    QString path = QDir::cleanPath(Folder);
    while (!path.isEmpty() && !QFileInfo::exists(path))
        path = QFileInfo(path).path();
    struct statvfs info
    {
    };
    if (path.isEmpty() || ::statvfs(ShellFiles::EncodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

TFreeSpaceQuery& FreeSpaceQuery()
{
    static TFreeSpaceQuery query;
    return query;
}

qint64 FreeSpace(const QString& Folder)
{
    return FreeSpaceQuery() ? FreeSpaceQuery()(Folder) : FileSystemFreeSpace(Folder);
}

class TFd
{
public:
    explicit TFd(int Fd = -1) : FFd(Fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
    TFd& operator=(TFd&& Other) noexcept
    {
        std::swap(FFd, Other.FFd);
        return *this;
    }
    int Get() const noexcept { return FFd; }
    int Release() noexcept { return std::exchange(FFd, -1); }

private:
    int FFd;
};

// An archive file as libzip reads it, through one descriptor and a window of the file kept in memory.
// Its members are read in the order they are stored, the header and the data of each just after the
// ones before, so that nearly every read libzip makes (a few bytes of a header, a chunk of data) is
// served from the window rather than by a seek and a read of the system.
class TArchiveFile
{
public:
    // The source reading FileName, or null and Error when it cannot be opened. libzip owns the source
    // and frees this with it.
    static zip_source_t* Open(const QString& FileName, zip_error_t& Error)
    {
        const int fd = ::open(ShellFiles::EncodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Zip().ErrorSet(&Error, errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN, errno == ENOENT ? 0 : errno);
            return nullptr;
        }
        auto* file = new TArchiveFile(fd);
        zip_source_t* source = Zip().SourceFunctionCreate(&TArchiveFile::Call, file, &Error);
        if (!source)
            delete file;
        return source;
    }

private:
    static constexpr size_t WindowSize = 1024 * 1024;

    explicit TArchiveFile(int Fd) : FFd(Fd)
    {
        Zip().ErrorInit(&FError);
        struct stat info
        {
        };
        if (::fstat(Fd, &info) == 0)
            FSize = zip_uint64_t(info.st_size);
    }
    ~TArchiveFile() { Zip().ErrorFini(&FError); }
    TArchiveFile(const TArchiveFile&) = delete;
    TArchiveFile& operator=(const TArchiveFile&) = delete;

    static zip_int64_t Call(void* State, void* Data, zip_uint64_t Length, zip_source_cmd_t Command)
    {
        auto* file = static_cast<TArchiveFile*>(State);
        switch (Command) {
        case ZIP_SOURCE_OPEN:
            file->FPosition = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return file->Read(static_cast<char*>(Data), Length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT:
            return file->Stat(Data, Length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to =
                Zip().SourceSeekComputeOffset(file->FPosition, file->FSize, Data, Length, &file->FError);
            if (to < 0)
                return -1;
            file->FPosition = zip_uint64_t(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(file->FPosition);
        case ZIP_SOURCE_ERROR:
            return Zip().ErrorToData(&file->FError, Data, Length);
        case ZIP_SOURCE_FREE:
            delete file;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            Zip().ErrorSet(&file->FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t Stat(void* Data, zip_uint64_t Length)
    {
        if (Length < sizeof(zip_stat_t)) {
            Zip().ErrorSet(&FError, ZIP_ER_INVAL, 0);
            return -1;
        }
        struct stat info
        {
        };
        if (::fstat(FFd.Get(), &info) != 0) {
            Zip().ErrorSet(&FError, ZIP_ER_READ, errno);
            return -1;
        }
        FSize = zip_uint64_t(info.st_size);
        auto* st = static_cast<zip_stat_t*>(Data);
        Zip().StatInit(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = FSize;
        st->mtime = info.st_mtime;
        return sizeof(zip_stat_t);
    }

    // Length bytes from the position on, fewer only at the end of the file.
    zip_int64_t Read(char* Data, zip_uint64_t Length)
    {
        zip_uint64_t done = 0;
        while (done < Length) {
            const zip_uint64_t at = FPosition;
            if (at >= FStart && at < FStart + FHeld) {
                const zip_uint64_t take = std::min(Length - done, FStart + FHeld - at);
                std::memcpy(Data + done, FWindow.data() + (at - FStart), size_t(take));
                done += take;
                FPosition += take;
                continue;
            }
            // A read as large as the window goes straight to its place.
            const bool direct = Length - done >= WindowSize;
            if (!direct && FWindow.empty())
                FWindow.resize(WindowSize);
            char* into = direct ? Data + done : FWindow.data();
            const size_t want = direct ? size_t(Length - done) : WindowSize;
            const ssize_t got = ::pread(FFd.Get(), into, want, off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                Zip().ErrorSet(&FError, ZIP_ER_READ, errno);
                return -1;
            }
            if (got == 0)
                break; // the end of the file
            if (direct) {
                done += zip_uint64_t(got);
                FPosition += zip_uint64_t(got);
            } else {
                FStart = at;
                FHeld = zip_uint64_t(got);
            }
        }
        return zip_int64_t(done);
    }

    TFd FFd;
    zip_error_t FError;
    zip_uint64_t FPosition = 0;
    zip_uint64_t FSize = 0; // as the last look at the file found it
    std::vector<char> FWindow;
    zip_uint64_t FStart = 0; // the window holds FHeld bytes of the file from FStart on
    zip_uint64_t FHeld = 0;
};

class TArchiveReader
{
public:
    TArchiveReader(const QString& ZipFileName, const QString& Password)
    {
        zip_error_t error;
        Zip().ErrorInit(&error);
        const auto fini = qScopeGuard([&] { Zip().ErrorFini(&error); });
        zip_source_t* source = TArchiveFile::Open(ZipFileName, error);
        FArchive = source ? Zip().OpenFromSource(source, ZIP_RDONLY, &error) : nullptr;
        if (!FArchive) {
            if (source)
                Zip().SourceFree(source);
            Fail(TZipFailure::Failed, QStringLiteral("The archive %1 could not be read: %2")
                                          .arg(ZipFileName, QString::fromUtf8(Zip().ErrorStrError(&error))));
        }
        const QByteArray password = PasswordBytes(Password);
        if (!password.isEmpty())
            Zip().SetDefaultPassword(FArchive, password.constData());
    }
    ~TArchiveReader() { Zip().Discard(FArchive); }
    TArchiveReader(const TArchiveReader&) = delete;
    TArchiveReader& operator=(const TArchiveReader&) = delete;

    // The stored names of the members Members() left out as leaving the folder.
    const QStringList& Refused() const noexcept { return FRefused; }

    // Every member, checked.
    QList<TMember> Members()
    {
        QList<TMember> members;
        const zip_int64_t count = Zip().GetNumEntries(FArchive, 0);
        members.reserve(qsizetype(qMax<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            Zip().StatInit(&stat);
            if (Zip().StatIndex(FArchive, zip_uint64_t(i), 0, &stat) != 0)
                Fail(TZipFailure::Failed, ArchiveError(FArchive));
            TMember member;
            member.Index = zip_uint64_t(i);
            member.Name = QString::fromUtf8((stat.valid & ZIP_STAT_NAME) ? stat.name : "");
            if (!SafeParts(member.Name, HasDosNames(FArchive, member.Index), member.Parts, member.Folder)) {
                // Left out, and named: the other members still come out.
                FRefused.append(member.Name);
                continue;
            }
            if (!IsPlainMember(FArchive, member.Index))
                Fail(TZipFailure::UnsafeMember,
                     QStringLiteral("The archive holds a link or a device: %1").arg(member.Name));
            member.Size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : ~zip_uint64_t(0);
            member.HasTime = (stat.valid & ZIP_STAT_MTIME) != 0;
            member.Modified = stat.mtime;
            member.Encrypted =
                (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
            if (!member.Parts.isEmpty())
                members.append(std::move(member));
        }
        return members;
    }

    // The folders below the target folder entered so far, by their path there, each kept open for
    // the members that follow; a folder is opened once, never through a link, and stays the folder it
    // was when a link is put in its place later.
    using TOpenFolders = std::map<QString, TFd>;

    // Writes Member below the open folder Root.
    qint64 Extract(const TMember& Member, int Root, TOpenFolders& Folders, std::vector<char>& Buffer)
    {
        const qsizetype depth = Member.Folder ? Member.Parts.size() : Member.Parts.size() - 1;
        // Each open folder holds a descriptor: a tree of many folders is opened again in parts.
        if (Folders.size() + size_t(depth) > MaxOpenFolders)
            Folders.clear();
        int folder = Root;
        QString path;
        for (qsizetype i = 0; i < depth; ++i) {
            path += QLatin1Char('/') + Member.Parts[i];
            auto open = Folders.find(path);
            if (open == Folders.end())
                open = Folders.emplace(path, EnterFolder(folder, Member.Parts[i], Member.Name)).first;
            folder = open->second.Get();
        }
        if (Member.Folder)
            return 0;
        return ExtractFile(Member, folder, Buffer);
    }

private:
    static constexpr size_t MaxOpenFolders = 256;

    TFd EnterFolder(int Parent, const QString& Name, const QString& MemberName)
    {
        const QByteArray name = ShellFiles::EncodeName(Name);
        if (::mkdirat(Parent, name.constData(), 0700) != 0 && errno != EEXIST)
            Fail(TZipFailure::Failed,
                 QStringLiteral("The folder of %1 could not be made: %2").arg(MemberName, ErrnoText(errno)));
        TFd fd(::openat(Parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Get() < 0)
            Fail(TZipFailure::Failed,
                 QStringLiteral("A file or a link is in the way of the folder of %1.").arg(MemberName));
        return fd;
    }

    qint64 ExtractFile(const TMember& Member, int Folder, std::vector<char>& Buffer)
    {
        zip_file_t* file = Zip().FopenIndex(FArchive, Member.Index, 0);
        if (!file) {
            const int code = Zip().ErrorCodeZip(Zip().GetError(FArchive));
            Fail(IsPasswordError(code) ? TZipFailure::WrongPassword : TZipFailure::Failed,
                 QStringLiteral("%1: %2").arg(Member.Name, ArchiveError(FArchive)));
        }
        // An existing entry of that name is replaced, never written through: a link or a second
        // hard link there would lead the data elsewhere.
        const QByteArray leaf = ShellFiles::EncodeName(Member.Parts.last());
        constexpr int create = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        TFd out(::openat(Folder, leaf.constData(), create, 0600));
        if (out.Get() < 0 && errno == EEXIST) {
            if (::unlinkat(Folder, leaf.constData(), 0) != 0 && errno != ENOENT) {
                const int code = errno;
                Zip().Fclose(file);
                Fail(TZipFailure::Failed,
                     QStringLiteral("%1 could not be replaced: %2").arg(Member.Name, ErrnoText(code)));
            }
            out = TFd(::openat(Folder, leaf.constData(), create, 0600));
        }
        if (out.Get() < 0) {
            const int code = errno;
            Zip().Fclose(file);
            Fail(TZipFailure::Failed,
                 QStringLiteral("%1 could not be written: %2").arg(Member.Name, ErrnoText(code)));
        }
        const auto failWith = [&](TZipFailure Failure, const QString& Text) {
            Zip().Fclose(file);
            out = TFd();
            ::unlinkat(Folder, leaf.constData(), 0);
            Fail(Failure, QStringLiteral("%1: %2").arg(Member.Name, Text));
        };
        qint64 total = 0;
        for (;;) {
            const zip_int64_t read = Zip().Fread(file, Buffer.data(), Buffer.size());
            if (read < 0) {
                const int code = Zip().ErrorCodeZip(Zip().FileGetError(file));
                // Traditional encryption checks a password with one byte only: a wrong one may pass
                // and then give data that does not inflate or fails its check.
                const bool password = IsPasswordError(code) || (Member.Encrypted && IsDataError(code));
                failWith(password ? TZipFailure::WrongPassword : TZipFailure::Failed,
                         QString::fromUtf8(Zip().FileStrError(file)));
            }
            if (read == 0)
                break;
            total += read;
            // Garbage from a wrong password that passed the one-byte check may also inflate past the size.
            if (zip_uint64_t(total) > Member.Size)
                failWith(Member.Encrypted ? TZipFailure::WrongPassword : TZipFailure::Failed,
                         QStringLiteral("the member is larger than the archive says."));
            for (zip_int64_t done = 0; done < read;) {
                const ssize_t written = ::write(out.Get(), Buffer.data() + done, size_t(read - done));
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    failWith(TZipFailure::Failed, ErrnoText(errno));
                done += written;
            }
        }
        const int closed = Zip().Fclose(file);
        file = nullptr;
        if (closed != 0) {
            out = TFd();
            ::unlinkat(Folder, leaf.constData(), 0);
            Fail(Member.Encrypted && IsDataError(closed) ? TZipFailure::WrongPassword : TZipFailure::Failed,
                 QStringLiteral("%1: %2").arg(Member.Name, OpenError(closed)));
        }
        if (Member.HasTime) {
            const timespec times[2] = {{Member.Modified, 0}, {Member.Modified, 0}};
            ::futimens(out.Get(), times);
        }
        if (::close(out.Release()) != 0) {
            ::unlinkat(Folder, leaf.constData(), 0);
            Fail(TZipFailure::Failed,
                 QStringLiteral("%1 could not be written: %2").arg(Member.Name, ErrnoText(errno)));
        }
        return total;
    }

    zip_t* FArchive = nullptr;
    QStringList FRefused;
};
} // namespace

EZipError::EZipError(TZipFailure Failure, QString Message) : Exception(std::move(Message)), FFailure(Failure)
{
}

bool IsStorableName(const QString& Name)
{
    if (ShellFiles::HasRawBytes(Name))
        return false;
    for (const QChar c : Name)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
             c != QLatin1Char('\r')))
            return false;
    return true;
}

int CreateArchive(const QString& ZipFileName, const QString& BaseFolder, const QList<TZipItem>& Items,
                  const TCreateOptions& Options, QStringList* Refused)
{
    TArchiveWriter writer(ZipFileName, Options);
    for (const TZipItem& item : Items) {
        if (!ShellFiles::IsPlainName(item.Name))
            Fail(TZipFailure::Failed, QStringLiteral("%1 is not a name in the folder.").arg(item.Name));
        writer.Add(BaseFolder, item.Name, item.Name);
    }
    if (Refused)
        *Refused = writer.Refused();
    return writer.Close();
}

TFreeSpaceQuery SetFreeSpaceQuery(TFreeSpaceQuery Query)
{
    return std::exchange(FreeSpaceQuery(), std::move(Query));
}

TExtractResult ExtractArchive(const QString& ZipFileName, const QString& TargetFolder,
                              const QList<TZipItem>& Selection, const QString& Password)
{
    TArchiveReader reader(ZipFileName, Password);
    QList<TMember> members = reader.Members();
    if (!Selection.isEmpty())
        members.removeIf([&](const TMember& m) { return !Selected(m, Selection); });
    TExtractResult result;
    // A member left out is named when the selection would have taken it.
    for (const QString& name : reader.Refused()) {
        TMember refused;
        refused.Parts = QStringList{name};
        if (Selected(refused, Selection))
            result.Refused.append(name);
    }

    qint64 needed = 0;
    for (const TMember& member : members)
        if (member.Size != ~zip_uint64_t(0))
            needed += qint64(member.Size);
    const qint64 free = FreeSpace(TargetFolder);
    if (free >= 0 && needed > free)
        Fail(TZipFailure::NoSpace,
             QStringLiteral("The files need %1 bytes, but only %2 bytes are free in %3.")
                 .arg(needed)
                 .arg(free)
                 .arg(TargetFolder));

    // Made for its owner alone, and never reached through a link, the target folder itself included.
    QString error;
    const TFd root(ShellFiles::OpenFolderDescriptor(TargetFolder, true, &error));
    if (root.Get() < 0)
        Fail(TZipFailure::Failed, error);

    std::vector<char> buffer(ChunkSize);
    TArchiveReader::TOpenFolders folders;
    for (const TMember& member : members) {
        result.Bytes += reader.Extract(member, root.Get(), folders, buffer);
        ++result.Members;
    }
    return result;
}
} // namespace ZipArchive
