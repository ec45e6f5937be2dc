// Starting programs with an argument list, never through a shell.
#include "system/Processes.h"

#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {
class ProcessesTest : public FreshEnvTest
{
};

TEST_F(ProcessesTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // Each name would do something else in a shell: split at the blank, run the second command,
    // expand the variable or the pattern.
    const QStringList names = {QStringLiteral("two words"), QStringLiteral("a;touch b"),
                               QStringLiteral("$HOME"), QStringLiteral("\"quoted\" *")};
    QStringList paths;
    for (const QString& name : names)
        paths.append(Env.Root() + QLatin1Char('/') + name);
    QString error;
    ASSERT_TRUE(StartProgram(touch, paths, &error)) << error.toStdString();
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }));
    }
    EXPECT_EQ(QDir(Env.Root()).entryList(QDir::Files).size(), names.size());
}

TEST_F(ProcessesTest, AProgramThatCannotStartAnswersFalseWithTheReason)
{
    const QString missing = Env.Root() + QStringLiteral("/no such program");
    QString error;
    EXPECT_FALSE(StartProgram(missing, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(StartProgram(Env.Root(), {})) << "a folder is no program";
}

TEST_F(ProcessesTest, TheHookStartsInPlaceOfTheRealStart)
{
    QList<QPair<QString, QStringList>> started;
    bool answer = true;
    const TStartProgramHook old =
        SetStartProgramHook([&](const QString& program, const QStringList& arguments) {
            started.append({program, arguments});
            return answer;
        });
    const QString missing = Env.Root() + QStringLiteral("/Lorvane");
    EXPECT_TRUE(StartProgram(missing, {QStringLiteral("-x")}));
    answer = false;
    QString error;
    EXPECT_FALSE(StartProgram(missing, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(SetStartProgramHook(old)) << "gives back the hook of this test";

    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].first, missing);
    EXPECT_EQ(started[0].second, QStringList{QStringLiteral("-x")});
    EXPECT_FALSE(StartProgram(missing, {})) << "the real start again";
    EXPECT_EQ(started.size(), 2);
}

TEST(CommandLineText, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(
        CommandLineText(QStringLiteral("/usr/bin/scm"), {QStringLiteral("-Action"), QStringLiteral("1")}),
        QStringLiteral("/usr/bin/scm -Action 1"));
    EXPECT_EQ(
        CommandLineText(QStringLiteral("/tmp/my programs/x"), {QString(), QStringLiteral("say \"hi\"")}),
        QStringLiteral("\"/tmp/my programs/x\" \"\" \"say \"\"hi\"\"\""));
}
} // namespace
