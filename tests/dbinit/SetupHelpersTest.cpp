// The routines the database wizard shares with the uninstaller.
#include "SetupHelpers.h"
#include "SysInf.h"
#include "fLorvaneDbInit.h"

#include "TestEnv.h"

#include "FakeUiServices.h"
#include "system/Exceptions.h"
#include "system/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QSysInfo>

namespace {
// Tries the routines a setup program needs: finding standard folders, starting other programs,
// loading pictures and describing the system. The tests don't build on one another. Those that
// need a folder of their own use this fixture, which adds nothing to FreshEnvTest, and the others
// are plain tests. What a test changes for the whole process, such as the start hook or TMPDIR, it
// puts back after use.
class SetupHelpersTest : public FreshEnvTest
{
};

TEST(GetSpecialFolder, MapsTheFoldersThatExistHereAndNoOthers)
{
    // The expected folders end in a slash, which QStandardPaths leaves off.
    const auto at = [](QStandardPaths::StandardLocation location) -> QString {
        return QStandardPaths::writableLocation(location) + QLatin1Char('/');
    };
    const QString none;
    // The position in the array is the index passed to GetSpecialFolder, so a row added or removed
    // would shift all that follow. Some indexes share a folder, such as 1 and 2 or 5 and 16.
    const QString expected[] = {
        at(QStandardPaths::DesktopLocation),                                      // 0 Desktop
        at(QStandardPaths::ApplicationsLocation),                                 // 1 Start Menu
        at(QStandardPaths::ApplicationsLocation),                                 // 2 Programs
        at(QStandardPaths::GenericConfigLocation) + QStringLiteral("autostart/"), // 3 Startup
        at(QStandardPaths::DocumentsLocation),                                    // 4 Personal
        at(QStandardPaths::GenericDataLocation),                                  // 5 AppData
        at(QStandardPaths::FontsLocation),                                        // 6 Fonts
        none,
        none,
        none,                                     // 7 SendTo, 8 Recent, 9 Favorites
        at(QStandardPaths::GenericCacheLocation), // 10 Cache
        none,
        none,
        none,
        none,                                    // 11 Cookies to 14 PrintHood
        at(QStandardPaths::TemplatesLocation),   // 15 Templates
        at(QStandardPaths::GenericDataLocation), // 16 Local AppData
        none,
        none,                             // 17 Windows, 18 System
        at(QStandardPaths::TempLocation), // 19 temporary folder
        none,                             // 20 system drive
        none,
        none,
        none,
        none,
        none,
        none, // 21 Program Files to 26 Wallpaper
    };
    for (int index = 0; index < int(std::size(expected)); ++index) {
        SCOPED_TRACE(index);
        const QString folder = GetSpecialFolder(index);
        EXPECT_EQ(folder, expected[index]);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(QDir::isAbsolutePath(folder));
            // Guards against a slash added to a path that already ends in one.
            EXPECT_FALSE(folder.endsWith(QStringLiteral("//")));
        }
    }
    // The table ends at 26, so -1 and 27 are the nearest indexes outside it.
    for (const int index : {-1, 27, 255})
        EXPECT_EQ(GetSpecialFolder(index), QString()) << index;
}

TEST_F(SetupHelpersTest, RunCommandLineStartsWithoutAShellAndCanWait)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // A shell would split this name at the blanks and the semicolon and expand the tilde. Handed
    // over as one argument, it is simply a file name.
    const QString made = Env.Root() + QStringLiteral("/made; rm -rf ~ \"now\"");
    EXPECT_TRUE(RunCommandLine(touch, {made}, true));
    EXPECT_TRUE(QFileInfo::exists(made)) << "the program has ended when RunCommandLine returns";
    // Exactly one file shows that touch received a single argument.
    EXPECT_EQ(QDir(Env.Root()).entryList(QDir::Files).size(), 1);

    // Without waiting it is StartProgram's detached start.
    QList<QStringList> started;
    // The hook records the call instead of starting anything, and its result becomes that of
    // RunCommandLine.
    const TStartProgramHook old =
        SetStartProgramHook([&](const QString& program, const QStringList& arguments) {
            started.append(QStringList{program} + arguments);
            return true;
        });
    EXPECT_TRUE(RunCommandLine(touch, {QStringLiteral("-c"), QStringLiteral("x")}, false));
    // Put back before the ASSERT below, which could leave the test early.
    SetStartProgramHook(old);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], (QStringList{touch, QStringLiteral("-c"), QStringLiteral("x")}));
}

TEST_F(SetupHelpersTest, AProgramThatCannotRunIsReported)
{
    const QString missing = Env.Root() + QStringLiteral("/no such tool");
    // Both ways of starting must report a failure with the same text.
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        // A new fake for each pass, so the list of boxes holds only the one of this pass.
        FakeUiServices ui;
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        EXPECT_FALSE(RunCommandLine(missing, {QStringLiteral("-Action"), QStringLiteral("1")}, wait));
        EXPECT_EQ(ui.BoxTexts(), QStringList{QStringLiteral("Unable to run \"%1\" -Action 1").arg(missing)});
    }
}

TEST(LoadJpegFromInstance, LoadsThePicturesOfASetupProgram)
{
    QImage picture;
    LoadJpegFromInstance(picture, QStringLiteral("SetupIcon"), TfrmLorvaneDbInit::Resources());
    EXPECT_EQ(picture.size(), QSize(52, 52));

    // QImage shares its data until one copy changes, so this one keeps the old picture whatever is
    // loaded later.
    const QImage before = picture;
    LoadJpegFromInstance(picture, QStringLiteral("SetupIcon"), QString());
    EXPECT_EQ(picture, before) << "no resource root: nothing";
    // One name doesn't exist, the other does but holds a PNG: only JPEG data is accepted. In both
    // cases the error names the picture and the image passed in stays as it was.
    for (const char* name : {"NoSuchPicture", "ICO_0" /* a PNG picture */}) {
        SCOPED_TRACE(name);
        try {
            LoadJpegFromInstance(picture, QLatin1String(name), TfrmLorvaneDbInit::Resources());
            ADD_FAILURE() << "loaded";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(name))) << error.Message().toStdString();
        }
        EXPECT_EQ(picture, before);
    }
}

TEST_F(SetupHelpersTest, TheWindowsOnlyStepsChangeNothingAndLetTheWorkGoOn)
{
    // The setup folder of the temporary folder is somebody else's here: it stays.
    const QString temp = Env.Root() + QStringLiteral("/tmp");
    const QString setup = temp + QStringLiteral("/LorvaneSetup");
    ASSERT_TRUE(QDir().mkpath(setup));
    QFile file(setup + QStringLiteral("/keep"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Remembered separately because qgetenv returns an empty array both for an unset variable and
    // for an empty one.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toUtf8());
    // Makes sure the temporary folder is the test's own before the delete routine runs.
    ASSERT_EQ(GetSpecialFolder(19), temp + QLatin1Char('/'));
    DeleteSetupTempFolder();
    if (hadTemp)
        qputenv("TMPDIR", oldTemp);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(QFileInfo::exists(setup + QStringLiteral("/keep")));

    // Answers yes, so a caller that asks for administrator rights first can carry on.
    EXPECT_TRUE(IsUserAdministrator());
    EXPECT_FALSE(IsWindows98());

    TBOSInfo info;
    // Zero means success; the fields below are filled by this call.
    EXPECT_EQ(info.ReadVersionInfo(), 0);
    EXPECT_EQ(info.FOSName, QSysInfo::prettyProductName());
    EXPECT_TRUE(info.FProductType.isEmpty());
    EXPECT_TRUE(info.FVersionText.contains(QSysInfo::kernelVersion()));
    QString name;
    // Must agree with the name in TBOSInfo, as both describe the same system.
    GetOSName(name);
    EXPECT_EQ(name, info.FOSName);
}
} // namespace
