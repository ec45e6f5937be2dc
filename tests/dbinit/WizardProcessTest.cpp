// The real LorvaneDBInit, started as processes of their own with fresh data, config and runtime folders.
#include "DbInitProgram.h"
#include "TestProcesses.h"

#include "system/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
class WizardProcessTest : public ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        ASSERT_TRUE(QFile::exists(Program())) << "build the program LorvaneDBInit first";
    }
    static QString Program() { return QStringLiteral(LORVANE_DBINIT_PROGRAM); }
};
} // namespace

TEST_F(WizardProcessTest, TwoWizardsStartedTogetherLeaveOne)
{
    QProcess* one = Launch(Program());
    QProcess* two = Launch(Program());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return one->state() == QProcess::NotRunning || two->state() == QProcess::NotRunning; },
        StartTimeoutMs));
    QProcess* ended = one->state() == QProcess::NotRunning ? one : two;
    QProcess* running = ended == one ? two : one;
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended->exitCode(), 0);
    ASSERT_TRUE(WaitUntilHolding(running, TDbInitProgram::InstanceName())) << "the other keeps its window";

    // A later start also ends, and the one wizard stays.
    EXPECT_TRUE(RunToTheEnd(Program()));
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(LockFileName(TSingleInstance::Name()))) << "a wizard is not Lorvane";
}
