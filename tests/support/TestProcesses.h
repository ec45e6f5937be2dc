#pragma once

#include "TestEnv.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A fixture for tests that start the real programs as processes of their own: they inherit the test's
// fresh data and config folders, get a private runtime folder (where the single-instance locks live)
// and the offscreen platform. Processes still running when the test ends are killed.
class ProcessTest : public FreshEnvTest
{
protected:
    // Generous bounds for a start under a sanitizer on a busy machine; no test depends on them being short.
    static constexpr int StartTimeoutMs = 60000;

    void SetUp() override;
    void TearDown() override;

    // Starts Executable without arguments.
    QProcess* Launch(const QString& Executable);
    // Starts a copy and waits until it ends; true when it ended normally with exit code 0.
    bool RunToTheEnd(const QString& Executable);

    // The lock file of the single-instance guard Name in the private runtime folder.
    QString LockFileName(const QString& Name) const;
    // The process id that lock file names (0 while there is none). Read without taking the lock, so
    // that the test never competes with a starting copy.
    qint64 LockHolder(const QString& Name) const;
    // Waits until Process holds the lock of the guard Name.
    bool WaitUntilHolding(const QProcess* Process, const QString& Name) const;

    QTemporaryDir Runtime;

private:
    std::vector<std::unique_ptr<QProcess>> FProcesses;
};
