// The real Lorvane executable, started as its own process with fresh data, config and runtime folders.
#include "TestDatabase.h"
#include "TestEnv.h"
#include "system/ConfigKeys.h"
#include "system/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Generous bounds for a start under a sanitizer on a busy machine; no test depends on them being short.
constexpr int StartTimeoutMs = 60000;

class LorvaneProcessTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Runtime.isValid());
        QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::exists(Program())) << "build the program Lorvane first";
    }
    void TearDown() override
    {
        for (const auto& process : FProcesses)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }

    static QString Program() { return QStringLiteral(LORVANE_PROGRAM); }

    QProcess* Launch(const QString& Executable)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, Runtime.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(Executable, {});
        EXPECT_TRUE(process->waitForStarted(StartTimeoutMs)) << process->errorString().toStdString();
        FProcesses.push_back(std::move(process));
        return FProcesses.back().get();
    }

    // Starts a copy and waits until it ends; true when it ended normally with exit code 0.
    bool RunToTheEnd(const QString& Executable)
    {
        QProcess* process = Launch(Executable);
        return process->waitForFinished(StartTimeoutMs) && process->exitStatus() == QProcess::NormalExit &&
               process->exitCode() == 0;
    }

    QString LockFileName() const { return Runtime.filePath(TSingleInstance::Name() + u".lock"_s); }

    // The process id the lock file names (0 while there is none). Read without taking the lock, so that
    // the test never competes with a starting copy.
    qint64 LockHolder() const
    {
        QFile file(LockFileName());
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    }

    bool WaitUntilRunning(const QProcess* Process) const
    {
        return QTest::qWaitFor([&] { return LockHolder() == Process->processId(); }, StartTimeoutMs);
    }

    QTemporaryDir Runtime;

private:
    std::vector<std::unique_ptr<QProcess>> FProcesses;
};
} // namespace

TEST_F(LorvaneProcessTest, WithoutTheFlagTheWizardBesideTheProgramIsStarted)
{
    const QString folder = Env.Root() + u"/program folder"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Program(), folder + u"/Lorvane"_s));
    const QString wizard = folder + u"/LorvaneDBInit"_s;
    {
        QFile file(wizard);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$0.ran.tmp\" && mv \"$0.ran.tmp\" \"$0.ran\"\n");
    }
    QFile::setPermissions(wizard, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(RunToTheEnd(folder + u"/Lorvane"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wizard + u".ran"_s); }, StartTimeoutMs));
    QFile ran(wizard + u".ran"_s);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll(), "0\n") << "the wizard gets no arguments";
    EXPECT_FALSE(QFile::exists(LockFileName())) << "nothing else of the program runs";
}

TEST_F(LorvaneProcessTest, ASecondCopyEndsAndTheLockOfAKilledCopyIsTakenOver)
{
    ConfigKeys::SetDatabaseInitialized(true);
    TestDatabase::MakeFresh();

    QProcess* first = Launch(Program());
    ASSERT_TRUE(WaitUntilRunning(first));
    EXPECT_TRUE(RunToTheEnd(Program())) << "a second copy ends normally";
    EXPECT_EQ(first->state(), QProcess::Running);

    first->kill();
    ASSERT_TRUE(first->waitForFinished(StartTimeoutMs));
    ASSERT_TRUE(QFile::exists(LockFileName())) << "a killed copy leaves its lock";

    QProcess* next = Launch(Program());
    ASSERT_TRUE(WaitUntilRunning(next));
    EXPECT_TRUE(RunToTheEnd(Program()));
    EXPECT_EQ(next->state(), QProcess::Running);
}
