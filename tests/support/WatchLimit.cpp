/*
 * Reruns the current test in a child process inside a new user namespace with a lowered inotify
 * limit, and counts the watches a descriptor holds. UnderWatchLimit is entered twice: the parent
 * finds LimitVariable unset and starts the child through RunUnshared, and the child finds it set
 * and applies the limit. The variable is the only thing that tells the two apart.
 */
#include "WatchLimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
const char* const LimitVariable = "LORVANE_TEST_WATCH_LIMIT";
constexpr int ChildTimeoutMs = 10 * 60 * 1000; // generous: the child runs one test

// Runs Program with Arguments in a new user namespace; the exit code, or -1 when it did not run to
// its end. Output receives what it wrote.
int RunUnshared(const QStringList& Arguments, const QProcessEnvironment& Environment, QByteArray& Output)
{
    const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
    if (unshare.isEmpty()) {
        Output = "the program unshare (util-linux) is missing";
        return -1;
    }
    QProcess child;
    child.setProcessEnvironment(Environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The mapping makes the child root inside its own namespace, which it needs to change the
    // watch limit there.
    child.start(unshare, QStringList{u"--user"_s, u"--map-root-user"_s} + Arguments);
    const bool ended = child.waitForFinished(ChildTimeoutMs);
    // Read before the kill below, so that a child that ran out of time still shows how far it
    // came.
    Output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    // After a crash the exit code means nothing, hence -1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}
} // namespace

bool UnderWatchLimit(int Watches)
{
    const QByteArray limit = qgetenv(LimitVariable);
    if (!limit.isEmpty()) {
        // The child: the limit of this namespace's users.
        QFile setting(u"/proc/sys/user/max_inotify_watches"_s);
        const bool set = setting.open(QIODevice::WriteOnly) && setting.write(limit + '\n') > 0;
        setting.close();
        EXPECT_TRUE(set) << "the watch limit of the namespace could not be set: "
                         << qPrintable(setting.errorString());
        return set;
    }

    QByteArray output;
    // A trial run of a harmless program tells a system without user namespaces (skip) from a test
    // that fails (error).
    if (RunUnshared({u"true"_s}, QProcessEnvironment::systemEnvironment(), output) != 0) {
        // GTEST_SKIP returns from the function around it, which must be void; the lambda provides
        // one, and the return below leaves this function.
        [&] {
            GTEST_SKIP() << "the system makes no user namespace here, so no watch can be refused on purpose: "
                         << output.constData();
        }();
        return false;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite Folders and test Refused give Folders.Refused, so the child runs that one test.
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(LimitVariable), QString::number(Watches));
    const int code = RunUnshared({QCoreApplication::applicationFilePath(), u"--gtest_filter="_s + name},
                                 environment, output);
    EXPECT_EQ(code, 0) << "the test under the watch limit failed:\n" << output.constData();
    // GoogleTest also exits with 0 when the filter matches nothing or the test is skipped, so the
    // line of a passed test is required too.
    const QByteArray passed = QByteArray("[       OK ] ") + name.toUtf8();
    EXPECT_TRUE(output.contains(passed)) << "the child did not run the test:\n" << output.constData();
    return false;
}

int SystemWatchCount(int Descriptor)
{
    QFile info(u"/proc/self/fdinfo/%1"_s.arg(Descriptor));
    if (Descriptor < 0 || !info.open(QIODevice::ReadOnly))
        return -1;
    int watches = 0;
    // The kernel prints one such line for each watch; a readable descriptor of another kind
    // therefore gives 0, not -1.
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("inotify wd:"))
            ++watches;
    return watches;
}

QString WatchLimitReason()
{
    // inotify_add_watch reports a reached user limit as ENOSPC.
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}
