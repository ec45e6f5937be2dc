#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The test helper program lorvane_test_child (tests/child), for tests that need a second process.
QString TestChildProgram();

// A program started as a real child process (fork and exec) with the test's environment; its
// standard output comes through a pipe, its standard error goes to the test's.
class TChildProcess final
{
public:
    // Starts Program with Arguments; fails the running test when it cannot.
    TChildProcess(const QString& Program, const QStringList& Arguments);
    // A child still running is killed and reaped.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const noexcept { return FPid; }
    // Reads the output until a line equal to Line has arrived (true), the output ends or TimeoutMs pass.
    bool WaitForLine(const QByteArray& Line, int TimeoutMs);
    // Ends the child at once with SIGKILL.
    void Kill();
    // Reads the output to its end and waits for the child: its exit code, or minus the number of the
    // signal that ended it.
    int Wait();
    // The output read so far.
    const QByteArray& Output() const noexcept { return FOutput; }

private:
    // Reads what is there, waiting at most TimeoutMs (-1: until the output ends); false at its end.
    bool ReadSome(int TimeoutMs);

    pid_t FPid = -1;
    int FOut = -1;
    QByteArray FOutput;
    qsizetype FScanned = 0;
    bool FReaped = false;
    int FStatus = 0;
};
