/*
 * Tests how TBVersionInfo::Load fills its fields for three names: "***", which stands for the
 * running program, a file without version data, and a path that does not exist. GetValue must give
 * the same values back by name. A later load that finds no file leaves the fields as they were.
 */
#include "TestEnv.h"

#include "VerInf.h"

#include <QCoreApplication>
#include <QFile>

TEST(TBVersionInfo, TheRunningProgramHasTheBuildVersion)
{
    // Indexed up to 2 below, so LORVANE_VERSION needs at least three parts joined by dots.
    const QStringList parts = QStringLiteral(LORVANE_VERSION).split(QLatin1Char('.'));
    TBVersionInfo info;
    info.Load(QStringLiteral("***"));
    EXPECT_EQ(info.FileName, QCoreApplication::applicationFilePath());
    EXPECT_EQ(info.TranslationCount, 1);
    EXPECT_EQ(info.MajorVersion, parts[0].toUShort());
    EXPECT_EQ(info.MinorVersion, parts[1].toUShort());
    EXPECT_EQ(info.Release, parts[2].toUShort());
    EXPECT_EQ(info.ProductName, QStringLiteral("Lorvane"));
    EXPECT_EQ(info.Comments, QStringLiteral("<not available>"));

    QString value;
    // Names match whatever their case and may hold a space: "Major VERSION" finds MajorVersion.
    info.GetValue(QStringLiteral("Major VERSION"), value);
    EXPECT_EQ(value, parts[0]);
    info.GetValue(QStringLiteral("release"), value);
    EXPECT_EQ(value, parts[2]);
    info.GetValue(QStringLiteral("product name"), value);
    EXPECT_EQ(value, QStringLiteral("Lorvane"));
    // The preset text shows that an unknown name writes nothing, not even an empty string.
    value = QStringLiteral("unchanged");
    info.GetValue(QStringLiteral("version"), value);
    EXPECT_EQ(value, QStringLiteral("unchanged"));
}

TEST_F(FreshEnvTest, VersionInfoOfOtherFilesReadsNothing)
{
    TBVersionInfo missing;
    missing.Load(Env.Root() + QStringLiteral("/missing.exe"));
    EXPECT_TRUE(missing.FileName.isEmpty());
    EXPECT_EQ(missing.MajorVersion, 0);

    const QString other = Env.Root() + QStringLiteral("/other program");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split because the E after \x7f would be read as another hex digit.
    file.write("\x7f"
               "ELF");
    file.close();
    TBVersionInfo info;
    info.Load(other);
    EXPECT_EQ(info.FileName, other);
    EXPECT_EQ(info.TranslationCount, 0);
    EXPECT_EQ(info.MajorVersion + info.MinorVersion + info.Release + info.Build, 0);
    EXPECT_TRUE(info.ProductName.isEmpty());
    EXPECT_FALSE(info.Debug);

    // A missing file afterwards keeps what was read before.
    TBVersionInfo running;
    running.Load(QStringLiteral("***"));
    running.Load(Env.Root() + QStringLiteral("/missing.exe"));
    EXPECT_EQ(running.FileName, QCoreApplication::applicationFilePath());
    EXPECT_EQ(running.ProductName, QStringLiteral("Lorvane"));
}
