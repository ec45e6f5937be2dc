/*
 * Gives tests real installations by running cmake on the build tree, and copies of one such
 * installation. CopyOfInstallation() installs once into a static temporary folder and then copies
 * from there, so a test can delete its copy without affecting the next. A failed assertion ends
 * only the helper it is in; callers that must stop have to check for it.
 */
#include "InstallSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const QString& Path)
{
    return fs::path(QFile::encodeName(Path).toStdString());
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
    // cmake --install puts DESTDIR in front of the prefix, so an inherited value would send the
    // files elsewhere.
    environment.remove(QStringLiteral("DESTDIR"));
    cmake.setProcessEnvironment(environment);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(LORVANE_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(LORVANE_BUILD_DIR), QStringLiteral("--prefix"),
                 Prefix, QStringLiteral("--strip")});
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
        // HasFatalFailure() covers the whole running test, so an earlier fatal failure also leaves
        // this false, and the next call installs again.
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
