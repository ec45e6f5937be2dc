/*
 * Starts programs as child processes with a private runtime folder and reads the lock files there
 * to see which process holds a guard. SetUp readies the folder before Launch puts its path into a
 * child's environment. FProcesses owns what Launch started, and TearDown stops what is still
 * running.
 */
#include "TestProcesses.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

void ProcessTest::SetUp()
{
    ASSERT_TRUE(Runtime.isValid());
    // The XDG rules ask for mode 0700 on a runtime folder.
    QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ProcessTest::TearDown()
{
    for (const auto& process : FProcesses)
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // kill only requests the end; the wait lets the child be gone before its QProcess is
            // destroyed.
            process->waitForFinished();
        }
}

QProcess* ProcessTest::Launch(const QString& Executable)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(Executable, {});
    // An ASSERT cannot be used in a function that returns a value, so a process that failed to
    // start is still stored and returned.
    EXPECT_TRUE(process->waitForStarted(StartTimeoutMs)) << process->errorString().toStdString();
    FProcesses.push_back(std::move(process));
    // The pointer stays valid when the vector grows: only the unique_ptr moves.
    return FProcesses.back().get();
}

bool ProcessTest::RunToTheEnd(const QString& Executable)
{
    QProcess* process = Launch(Executable);
    return process->waitForFinished(StartTimeoutMs) && process->exitStatus() == QProcess::NormalExit &&
           process->exitCode() == 0;
}

QString ProcessTest::LockFileName(const QString& Name) const
{
    return Runtime.filePath(Name + QStringLiteral(".lock"));
}

qint64 ProcessTest::LockHolder(const QString& Name) const
{
    QFile file(LockFileName(Name));
    // The process id is the first line; text that is no number also gives 0.
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
}

bool ProcessTest::WaitUntilHolding(const QProcess* Process, const QString& Name) const
{
    return QTest::qWaitFor([&] { return LockHolder(Name) == Process->processId(); }, StartTimeoutMs);
}
