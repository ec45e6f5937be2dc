// The pictures that tools/shoot writes: every window, each over scratch folders.
#include "Shots.h"
#include "LorvaneShots.h"

#include "TestEnv.h"

#include "fMain.h"

#include "system/AppPaths.h"
#include "system/ConfigKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// All pictures are made in one call, then compared by position with a list of names and sizes and
// with each other. The last checks look at the user's own paths and environment, which must be as
// they were before.
TEST_F(FreshEnvTest, ShotsPictureEveryWindowAndLeaveTheUsersDataAlone)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The folder does not exist yet, so ShootAll has to create it. It lies inside the temporary
    // directory and is removed with it.
    const QString folder = out.filePath(QStringLiteral("shots"));
    const QStringList files = ShootAll(folder);
    const QSize wizard(500, 380);
    struct TExpected
    {
        QString Name;
        QSize Size; // empty: any size
    };
    // The order counts, because the loop below compares entry i with file i. A new picture has to
    // be added here at the place where ShootAll makes it. The size of the main window is computed
    // and not written out, since it depends on the screen and the font.
    QList<TExpected> expected{
        {QStringLiteral("LorvaneDBInit-1-paWelcome.png"), wizard},
        {QStringLiteral("LorvaneDBInit-2-paCollation.png"), wizard},
        {QStringLiteral("LorvaneDBInit-3-paProcess.png"), wizard},
        {QStringLiteral("LorvaneDBInit-4-paFinish.png"), wizard},
        {QStringLiteral("LorvaneDBInit-5-paErrors.png"), wizard},
        {QStringLiteral("Lorvane-frmSplash.png"), QSize(480, 300)},
        {QStringLiteral("Lorvane-frmLorvaneMain.png"),
         TfrmLorvaneMain::FirstSize(QGuiApplication::primaryScreen()->availableGeometry(),
                                    QApplication::font())},
        {QStringLiteral("Lorvane-frmEntryBrowser.png"), QSize()},
        {QStringLiteral("Lorvane-frmLorvaneMain-800x600.png"), QSize(800, 600)},
        {QStringLiteral("Lorvane-frmLorvaneMain-1280x800.png"), QSize(1280, 800)},
        {QStringLiteral("Lorvane-FileProperties.png"), QSize()},
        {QStringLiteral("Lorvane-AboutBox.png"), QSize(480, 300)},
        {QStringLiteral("Lorvane-MRUList-prefix.png"), QSize(360, 200)},
        {QStringLiteral("Lorvane-MRUList-down.png"), QSize(360, 200)},
        {QStringLiteral("Lorvane-frmEntry-new.png"), QSize(640, 460)},
        {QStringLiteral("Lorvane-frmEntry-edit.png"), QSize(640, 460)},
        {QStringLiteral("Lorvane-FrmQuickNote.png"), QSize(520, 360)},
        {QStringLiteral("Lorvane-FrmPasswordProtect.png"), QSize()},
        {QStringLiteral("Lorvane-FrmRequestPassword.png"), QSize()},
        {QStringLiteral("Lorvane-frmManageMonitoredFolder.png"), QSize(560, 380)},
        {QStringLiteral("Lorvane-frmMergeEntries.png"), QSize()},
        {QStringLiteral("Lorvane-frmMailEntries.png"), QSize()},
        {QStringLiteral("Lorvane-FrmDatabaseStatistics.png"), QSize()},
        {QStringLiteral("Lorvane-FrmShrinkDatabase.png"), QSize()},
        {QStringLiteral("Lorvane-frmBackupDatabase.png"), QSize()},
        {QStringLiteral("Lorvane-FrmRestoreDatabase.png"), QSize()},
    };
    // Every page at the dialog's one first size, tall enough for the whole page index.
    const QSize settings = QImage(QDir(folder).filePath(u"Lorvane-FrmPreferences-laDragDrop.png"_s)).size();
    // One preferences page is read to learn the size expected of them all. If that file were
    // missing, the image would be null with a width of 0 and this check would fail.
    EXPECT_EQ(settings.width(), 700);
    EXPECT_GE(settings.height(), 480);
    // The names come from the program's own list, so a new preferences page needs no change here
    // as long as ShootAll follows the same order.
    for (const QString& page : PreferencesPages())
        expected.append({QStringLiteral("Lorvane-FrmPreferences-%1.png").arg(page), settings});
    expected.append({QStringLiteral("Lorvane-frmCategories.png"), QSize(480, 420)});
    expected.append({QStringLiteral("Lorvane-frmEditCategory.png"), QSize()});
    expected.append({QStringLiteral("Lorvane-frmSelectCategories.png"), QSize(380, 440)});
    expected.append({QStringLiteral("Lorvane-frmLorvaneMain-layout.png"), QSize(1100, 700)});
    expected.append({QStringLiteral("Lorvane-FrmSelectEntry.png"), QSize(640, 440)});
    expected.append({QStringLiteral("Lorvane-frmOpenEntries.png"), QSize()});
    for (const char* name : {"frmCategoryBrowser", "frmBookmarkSetBrowser", "frmBookBrowser",
                             "frmBookmarkSetManager", "FrmEditBookmarkSet", "FrmSelectBookmarkSet"})
        expected.append({QStringLiteral("Lorvane-%1.png").arg(QLatin1String(name)), QSize()});
    expected.append({QStringLiteral("uninstall-frmUninstall.png"), QSize()});
    // Fatal, because the loop indexes the expected list by the position of the file and would run
    // past its end if there were more files than names.
    ASSERT_EQ(files.size(), expected.size());
    QList<QImage> pictures;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        EXPECT_EQ(QFileInfo(files[i]).fileName(), expected[i].Name);
        // Both sides are made absolute, so the check does not depend on how ShootAll spells its
        // paths.
        EXPECT_EQ(QFileInfo(files[i]).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The format is named, so a file in some other image format would load as null even with
        // the right extension.
        const QImage picture(files[i], "PNG");
        ASSERT_FALSE(picture.isNull());
        // A default QSize has -1 for both sides and counts as empty, which skips the check for
        // windows whose size is left open.
        if (!expected[i].Size.isEmpty()) {
            EXPECT_EQ(picture.size(), expected[i].Size);
        }
        // Each picture is compared with all those before it, the third with two and the tenth with
        // nine. A window photographed twice under two names is caught this way, even when no size
        // was expected of it.
        for (const QImage& earlier : pictures)
            EXPECT_NE(picture, earlier) << "each window looks different";
        pictures.append(picture);
    }
    // The user's database must not exist, nor be marked as initialised, although the pictures
    // include the database wizard and windows that work on a database.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::DatabaseFileName()));
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // The variable must point to this test's data folder once ShootAll is done, whichever scratch
    // folders were used in between.
    EXPECT_EQ(qEnvironmentVariable("LORVANE_HOME"), Env.DataFolder());
}
