// The configuration file in place of the registry, and the flag "Database initialized".
#include "system/ConfigKeys.h"
#include "system/Exceptions.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// Works on the file inside the test environment's configuration folder, both for the expected path
// and for content written by hand.
class ConfigKeysTest : public FreshEnvTest
{
protected:
    QString ExpectedFileName() const
    {
        return Env.ConfigFolder() + QStringLiteral("/BrenholdSoftware/Lorvane.conf");
    }

    // QFile creates no folders, so the path is made first. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    static void WriteFile(const QString& fileName, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
};

TEST_F(ConfigKeysTest, TheFlagIsWrittenToTheUsersConfigFileAndReadBack)
{
    EXPECT_EQ(ConfigKeys::FileName(), ExpectedFileName());
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    EXPECT_FALSE(QFileInfo::exists(ExpectedFileName())) << "reading must not create the file";

    ConfigKeys::SetDatabaseInitialized(true);
    EXPECT_TRUE(ConfigKeys::IsDatabaseInitialized());
    // The same file and key that QSettings("BrenholdSoftware", "Lorvane") sees.
    const QSettings plain(ExpectedFileName(), QSettings::IniFormat);
    EXPECT_EQ(plain.value(QStringLiteral("Database initialized")).toString(), QStringLiteral("true"));

    ConfigKeys::SetDatabaseInitialized(false);
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
}

// The path is worked out at each call and not remembered. After the variable changes, the flag
// reads false because the new folder has no file, though the first file still says true.
TEST_F(ConfigKeysTest, TheFileFollowsTheConfigFolderOfTheMoment)
{
    ConfigKeys::SetDatabaseInitialized(true);
    const QString other = Env.Root() + QStringLiteral("/other config");
    qputenv("XDG_CONFIG_HOME", other.toUtf8());
    EXPECT_EQ(ConfigKeys::FileName(), other + QStringLiteral("/BrenholdSoftware/Lorvane.conf"));
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // A relative value is no configuration folder (XDG): the standard place is used.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_TRUE(QDir::isAbsolutePath(ConfigKeys::FileName()));
    EXPECT_FALSE(ConfigKeys::FileName().contains(QStringLiteral("relative/config")));
}

// In the INI form %20 is the space in the key, and [General] holds the keys that have no group.
// Text is not enough to read true: "yes" gives false, while the integer 7 gives true.
TEST_F(ConfigKeysTest, OnlyABooleanOrANonZeroIntegerReadsTrue)
{
    const struct
    {
        const char* Content;
        bool Expected;
    } cases[] = {
        {"[General]\nDatabase%20initialized=true\n", true},
        {"[General]\nDatabase%20initialized=True\n", true},
        {"[General]\nDatabase%20initialized=1\n", true},
        {"[General]\nDatabase%20initialized=7\n", true},
        {"[General]\nDatabase%20initialized=false\n", false},
        {"[General]\nDatabase%20initialized=0\n", false},
        {"[General]\nDatabase%20initialized=\n", false},
        {"[General]\nDatabase%20initialized=yes\n", false},
        {"[General]\nDatabase%20initialized=1, 1\n", false},           // a list
        {"[General]\nDatabase%20initialized=@Rect(1 1 1 1)\n", false}, // another stored type
        {"[General]\ndatabase%20initialized=true\n", false},           // keys are case-sensitive
        {"[Other]\nDatabase%20initialized=true\n", false},             // not at the top level
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content);
        // Each case overwrites the same file, so a value remembered from the case before would be
        // caught, for example at the step from 7 to false.
        WriteFile(ExpectedFileName(), c.Content);
        EXPECT_EQ(ConfigKeys::IsDatabaseInitialized(), c.Expected);
    }
}

TEST_F(ConfigKeysTest, AnUnreadableOrUnwritablePlaceReadsFalseAndRefusesTheWrite)
{
    // The file's place taken by a folder: it can be neither read nor written.
    QDir().mkpath(ExpectedFileName());
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // Caught by hand instead of with EXPECT_THROW because the message is examined too: it has to
    // name the file that could not be written.
    try {
        ConfigKeys::SetDatabaseInitialized(true);
        ADD_FAILURE() << "the write should have failed";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(ExpectedFileName())) << e.Message().toStdString();
    }
    // Removes the whole BrenholdSoftware folder. The next step writes a plain file under that very
    // name, which cannot be opened while a folder stands there.
    QDir(QFileInfo(ExpectedFileName()).path()).removeRecursively();

    // The folder's place taken by a file.
    WriteFile(Env.ConfigFolder() + QStringLiteral("/BrenholdSoftware"), "not a folder");
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // Here the parent folder cannot be created, a different failure from the one above, but the
    // caller gets the same exception type.
    EXPECT_THROW(ConfigKeys::SetDatabaseInitialized(true), Exception);
}
} // namespace
