/*
 * Writes a file through QSaveFile and makes the first error stick: Fail keeps the reason, and
 * Write and Commit then refuse to go on until Open clears it. The calls go Open, any number of
 * Write, then Commit, as in SaveWholeFile. NonFileKind stands apart and only asks the system what
 * a path leads to.
 */
#include "shell/SaveFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace SafeFiles {
namespace {
QString SystemError(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}
} // namespace

TSaveFile::TSaveFile(const QString& FileName) : FFile(FileName) {}

TSaveFile::~TSaveFile() = default; // QSaveFile removes an uncommitted temporary file

bool TSaveFile::Fail(const QString& Reason)
{
    FError = Reason;
    // After cancelWriting() a later commit() cannot put the file in place.
    if (FFile.isOpen())
        FFile.cancelWriting();
    return false;
}

bool TSaveFile::Open()
{
    FError.clear();
    return FFile.open(QIODevice::WriteOnly) || Fail(FFile.errorString());
}

bool TSaveFile::Write(const QByteArray& Data)
{
    return Write(Data.constData(), Data.size());
}

bool TSaveFile::Write(const char* Data, qint64 Size)
{
    if (!FError.isEmpty())
        return false;
    return FFile.write(Data, Size) == Size || Fail(FFile.errorString());
}

bool TSaveFile::Commit()
{
    if (!FError.isEmpty())
        return false; // an earlier step failed and said why
    if (!FFile.isOpen())
        return Fail(FFile.errorString());
    if (FFile.error() != QFileDevice::NoError)
        return Fail(FFile.errorString());
    // pos() counts bytes still in the buffer too: after 100 bytes written it is 100, so a size of
    // 60 after the flush means a cut file. A larger size passes, as a caller may have moved back
    // through Device().
    const qint64 written = FFile.pos();
    // The bytes still in the device's buffer reach the file only now; commit() would not look.
    if (!FFile.flush())
        return Fail(FFile.errorString());
    struct stat status
    {
    };
    if (::fstat(FFile.handle(), &status) != 0)
        return Fail(SystemError(errno));
    if (qint64(status.st_size) < written)
        return Fail(QStringLiteral("only %1 of %2 bytes reached the file").arg(status.st_size).arg(written));
    // Some file systems report a failed write only when the data go to the disk; commit() ignores it.
    if (::fdatasync(FFile.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return Fail(SystemError(errno));
    if (!FFile.commit())
        return Fail(FFile.errorString());
    return true;
}

QString TSaveFile::ErrorString() const
{
    return FError.isEmpty() ? FFile.errorString() : FError;
}

bool SaveWholeFile(const QString& FileName, const QByteArray& Data, QString* Error)
{
    TSaveFile file(FileName);
    // The chain stops at the first failure, so ErrorString gives that step's reason.
    if (file.Open() && file.Write(Data) && file.Commit())
        return true;
    if (Error)
        *Error = file.ErrorString();
    return false;
}

std::optional<QString> NonFileKind(const QString& Path)
{
    struct stat status
    {
    };
    // A stat that fails for any cause gives none as well, so none does not promise that the path
    // can be read or written.
    if (::stat(QFile::encodeName(Path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO (named pipe)");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}
} // namespace SafeFiles
