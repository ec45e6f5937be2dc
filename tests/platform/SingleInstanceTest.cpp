// The single-instance guard in one process: two guards on one folder, a lock and a socket left by a
// copy that was killed, and the uninstaller's test that must not keep the lock.
#include "system/SingleInstance.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using SingleInstance::IsProgramRunning;

namespace {
// A process id that no longer runs: a child that ended and was reaped.
qint64 DeadProcessId()
{
    // The child leaves through _exit, so exit handlers and output buffers copied from the test
    // process do not run a second time.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has reaped the child, so its number names no process until the system gives it out
    // again.
    return child;
}

// What a copy killed while it ran leaves behind: its lock file (naming its process) and its socket file.
void LeaveKilledCopy(const TSingleInstance& Guard)
{
    QByteArray content;
    {
        // A real QLockFile writes the content, which keeps the format Qt reads back. It has to be
        // copied inside this block, because the end of the block unlocks and removes the file.
        QLockFile real(Guard.LockFileName());
        ASSERT_TRUE(real.tryLock(0));
        QFile file(Guard.LockFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    // The process id is the text before the first newline. For "4711\n..." endOfPid is 4, and only
    // those four characters are exchanged; the lines after it stay as Qt wrote them.
    const qsizetype endOfPid = content.indexOf('\n');
    ASSERT_GT(endOfPid, 0);
    content.replace(0, endOfPid, QByteArray::number(DeadProcessId()));
    QFile file(Guard.LockFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The server name serves here as the full path of the socket file.
    const QByteArray path = QFile::encodeName(Guard.ServerName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves at least one zero byte of the zeroed sun_path behind the copied
    // name, which ends the path.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // bind creates the socket file, and closing the descriptor does not remove it. As nothing
    // listens on it any more, a connection to it is refused, just as after a kill.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(Guard.ServerName()));
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }
    QTemporaryDir Folder;
};
} // namespace

TEST_F(SingleInstanceTest, SecondGuardAsksTheFirstAndEndsUntilTheFirstIsGone)
{
    // Held by pointer so that reset() below can end the first copy in the middle of the test.
    auto first = std::make_unique<TSingleInstance>(Folder.path());
    QSignalSpy asked(first.get(), &TSingleInstance::ActivationRequested);
    EXPECT_FALSE(IsProgramRunning(Folder.path()));

    // False means this copy may go on; true means another copy holds the lock and this one should
    // end.
    ASSERT_FALSE(first->CheckSingleInstance());
    EXPECT_TRUE(first->IsOwner());
    EXPECT_FALSE(first->CheckSingleInstance()) << "asking again keeps the lock";
    EXPECT_TRUE(IsProgramRunning(Folder.path()));
    {
        // A copy that has run for a day still holds its lock.
        QFile lockFile(first->LockFileName());
        // QLockFile can judge a lock stale by the file's modification time. Setting it back a day
        // shows that age alone does not cost a running copy its lock.
        ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                         QFileDevice::FileModificationTime));
    }

    // The second round shows that the first copy still listens after it has served one request.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TSingleInstance second(Folder.path());
        EXPECT_TRUE(second.CheckSingleInstance());
        EXPECT_FALSE(second.IsOwner());
        // The signal may have arrived already while the second guard was asking. wait() only
        // notices a new one, so the count is looked at first.
        ASSERT_TRUE(asked.size() >= start || asked.wait()) << "the first copy was not asked";
        EXPECT_EQ(asked.size(), start);
    }
    EXPECT_TRUE(first->IsOwner()) << "a later start must not take the lock";
    EXPECT_TRUE(IsProgramRunning(Folder.path())) << "the uninstaller's test must not take the lock";

    // Ending the owner must remove the lock file, which leaves the folder free for the next start.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(TSingleInstance::Name() + QStringLiteral(".lock"))));
    EXPECT_FALSE(IsProgramRunning(Folder.path()));
    TSingleInstance next(Folder.path());
    EXPECT_FALSE(next.CheckSingleInstance());
    EXPECT_TRUE(next.IsOwner());
}

TEST_F(SingleInstanceTest, LockAndSocketOfAKilledCopyAreTakenOver)
{
    TSingleInstance guard(Folder.path());
    LeaveKilledCopy(guard);
    // A failed ASSERT inside the helper only returns from the helper, so the test has to stop
    // itself here.
    if (HasFailure())
        return;

    EXPECT_FALSE(IsProgramRunning(Folder.path()));
    ASSERT_FALSE(guard.CheckSingleInstance());
    EXPECT_TRUE(guard.IsOwner());

    // The stale socket was replaced: a later start reaches this copy.
    QSignalSpy asked(&guard, &TSingleInstance::ActivationRequested);
    TSingleInstance later(Folder.path());
    EXPECT_TRUE(later.CheckSingleInstance());
    EXPECT_TRUE(asked.size() == 1 || asked.wait());
}

TEST_F(SingleInstanceTest, GuardsOfOtherNamesKeepApart)
{
    const QString wizard = QStringLiteral("TfrmLorvaneDbInit");
    TSingleInstance program(Folder.path());
    TSingleInstance first(wizard, Folder.path());
    QSignalSpy programAsked(&program, &TSingleInstance::ActivationRequested);
    QSignalSpy firstAsked(&first, &TSingleInstance::ActivationRequested);
    EXPECT_EQ(first.LockFileName(), Folder.filePath(wizard + QStringLiteral(".lock")));
    ASSERT_FALSE(first.CheckSingleInstance());
    EXPECT_FALSE(IsProgramRunning(Folder.path())) << "a wizard is not Lorvane";
    ASSERT_FALSE(program.CheckSingleInstance()) << "Lorvane runs beside a wizard";

    TSingleInstance second(wizard, Folder.path());
    EXPECT_TRUE(second.CheckSingleInstance());
    ASSERT_TRUE(firstAsked.size() == 1 || firstAsked.wait());
    EXPECT_EQ(programAsked.size(), 0);
}

TEST_F(SingleInstanceTest, AStartReachesACopyThatListensJustAfterTakingTheLock)
{
    // A copy that holds the lock and opens its socket a moment later, as one started at the same time.
    const TSingleInstance names(Folder.path());
    // Plays the running copy's lock. The guard "names" is asked only for its paths and takes no
    // lock itself.
    QLockFile held(names.LockFileName());
    ASSERT_TRUE(held.tryLock(0));
    std::promise<bool> reached;
    std::thread running([&] {
        // For these 150 ms the lock is held but no socket exists, so a single connection attempt
        // made at once would find nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QLocalServer server;
        const bool listening = server.listen(names.ServerName());
        reached.set_value(listening && server.waitForNewConnection(5000));
    });
    TSingleInstance later(Folder.path());
    EXPECT_TRUE(later.CheckSingleInstance());
    auto result = reached.get_future();
    // get() blocks until the thread has stored its answer, at the latest when the five-second wait
    // for a connection runs out.
    EXPECT_TRUE(result.get()) << "the request reached the running copy";
    running.join();
}

TEST_F(SingleInstanceTest, NoFolderForTheLockRunsUnguarded)
{
    TSingleInstance guard(Folder.filePath(QStringLiteral("missing")));
    // The answer is the same false as for an owner; only IsOwner() tells that no lock is held.
    EXPECT_FALSE(guard.CheckSingleInstance());
    EXPECT_FALSE(guard.IsOwner());
    EXPECT_FALSE(IsProgramRunning(Folder.filePath(QStringLiteral("missing"))));
}
