/*
 * Runs a program as a child process and collects its standard output for a test. The constructor
 * forks with a pipe whose read end stays in the parent; WaitForLine and Wait both pull bytes from
 * it through ReadSome into one growing buffer. FReaped guards the process id: once it is set,
 * neither Kill nor the destructor signals or waits for that id again.
 */
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

QString TestChildProgram()
{
    return QStringLiteral(LORVANE_TEST_CHILD);
}

TChildProcess::TChildProcess(const QString& Program, const QStringList& Arguments)
{
    // Everything the child needs is made before the fork: after it, only exec may follow.
    std::vector<QByteArray> storage{QFile::encodeName(Program)};
    for (const QString& argument : Arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    // These pointers lead into storage, which must not grow or change from here on.
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    FPid = ::fork();
    if (FPid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // The parent's write end had to be closed first, or the pipe would never report its end.
    FOut = pipe[0];
    if (FPid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        FReaped = true;
    }
}

TChildProcess::~TChildProcess()
{
    if (!FReaped) {
        Kill();
        ::waitpid(FPid, &FStatus, 0);
    }
    if (FOut >= 0)
        ::close(FOut);
}

bool TChildProcess::ReadSome(int TimeoutMs)
{
    if (FOut < 0)
        return false;
    pollfd poller{FOut, POLLIN, 0};
    const int ready = ::poll(&poller, 1, TimeoutMs);
    if (ready <= 0)
        return ready == 0 || errno == EINTR; // nothing yet
    char buffer[4096];
    const ssize_t got = ::read(FOut, buffer, sizeof buffer);
    if (got <= 0) {
        ::close(FOut);
        FOut = -1;
        return false;
    }
    FOutput.append(buffer, got);
    return true;
}

bool TChildProcess::WaitForLine(const QByteArray& Line, int TimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // FScanned stays at the start of an unfinished line, so a line arriving in two reads is
        // compared whole, and a matched line is not found twice.
        for (qsizetype end; (end = FOutput.indexOf('\n', FScanned)) >= 0; FScanned = end + 1)
            if (FOutput.mid(FScanned, end - FScanned) == Line) {
                FScanned = end + 1;
                return true;
            }
        const qint64 left = TimeoutMs - timer.elapsed();
        if (left <= 0 || !ReadSome(int(left)))
            return false;
    }
}

void TChildProcess::Kill()
{
    if (FPid > 0 && !FReaped)
        ::kill(FPid, SIGKILL);
}

int TChildProcess::Wait()
{
    // The pipe is emptied before waiting, because a child blocked on a full pipe would never exit.
    while (ReadSome(-1)) {
    }
    if (!FReaped) {
        while (::waitpid(FPid, &FStatus, 0) < 0 && errno == EINTR) {
        }
        FReaped = true;
    }
    if (WIFEXITED(FStatus))
        return WEXITSTATUS(FStatus);
    // A child ended by SIGKILL, signal 9, gives -9.
    return WIFSIGNALED(FStatus) ? -WTERMSIG(FStatus) : -1;
}
