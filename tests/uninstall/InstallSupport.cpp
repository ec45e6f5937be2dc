#include "InstallSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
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

void PrintTo(const QString& Text, std::ostream* Stream)
{
    *Stream << '"' << Text.toStdString() << '"';
}

void InstallBuildTree(const QString& Prefix)
{
    ASSERT_TRUE(QDir().mkpath(Prefix));
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    cmake.setProcessEnvironment(environment);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(
        QStringLiteral(LORVANE_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(LORVANE_BUILD_DIR), QStringLiteral("--prefix"), Prefix});
    ASSERT_TRUE(cmake.waitForFinished(120000)) << "cmake --install did not end";
    ASSERT_TRUE(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0)
        << cmake.readAll().toStdString();
}

QString ProgramFolderIn(const QString& Prefix)
{
    return Prefix + QStringLiteral("/" LORVANE_PROGRAM_DIR);
}

QString CopyOfInstallation(const QString& Prefix)
{
    static QTemporaryDir pristine;
    static bool installed = false;
    static const QString source = pristine.path() + QStringLiteral("/prefix");
    if (!installed) {
        InstallBuildTree(source);
        installed = !::testing::Test::HasFatalFailure();
    }
    CopyTree(source, Prefix);
    return ProgramFolderIn(Prefix);
}

void CopyTree(const QString& Source, const QString& Target)
{
    std::error_code ec;
    fs::create_directories(ToPath(Target), ec);
    fs::copy(ToPath(Source), ToPath(Target),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::overwrite_existing,
             ec);
    ASSERT_FALSE(ec) << ec.message();
}

QStringList TreeSnapshot(const QString& Root)
{
    QStringList lines;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(ToPath(Root), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status();
        const QString path = FromPath(fs::relative(it->path(), ToPath(Root)));
        if (fs::is_symlink(status))
            lines.append(path + QStringLiteral(" -> ") + FromPath(fs::read_symlink(it->path())));
        else if (fs::is_directory(status))
            lines.append(path + QStringLiteral("/ ") + QString::number(int(status.permissions()), 8));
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
    lines.sort();
    return lines;
}
