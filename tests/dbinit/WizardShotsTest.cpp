// The pictures of the wizard's pages that tools/shoot writes.
#include "WizardShots.h"

#include "TestEnv.h"

#include "system/AppPaths.h"
#include "system/ConfigKeys.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

// Runs in the fresh environment of the fixture, so the checks at the end can tell whether taking
// the pictures created a database, set the flag or moved the data folder.
TEST_F(FreshEnvTest, WizardShotsPictureEveryPageAndLeaveTheUsersDataAlone)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString folder = out.filePath(QStringLiteral("shots"));
    const QStringList files = ShootWizardPages(folder);
    const QStringList names = {
        QStringLiteral("LorvaneDBInit-1-paWelcome.png"), QStringLiteral("LorvaneDBInit-2-paCollation.png"),
        QStringLiteral("LorvaneDBInit-3-paProcess.png"), QStringLiteral("LorvaneDBInit-4-paFinish.png"),
        QStringLiteral("LorvaneDBInit-5-paErrors.png"),
    };
    // Stops the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(files.size(), names.size());
    QList<QImage> pictures;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(QFileInfo(files[i]).fileName(), names[i]);
        EXPECT_EQ(QFileInfo(files[i]).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const QImage picture(files[i], "PNG");
        EXPECT_EQ(picture.size(), QSize(500, 380));
        // Every picture is compared with all earlier ones, ten comparisons for five pages, so a
        // page pictured twice fails even when its file name is right.
        for (const QImage& earlier : pictures)
            EXPECT_NE(picture, earlier) << "each page looks different";
        pictures.append(picture);
    }
    EXPECT_FALSE(QFileInfo::exists(AppPaths::DatabaseFileName()));
    EXPECT_FALSE(ConfigKeys::IsDatabaseInitialized());
    // The variable must name the test's own folder once the pictures are taken, whatever was done
    // with it meanwhile.
    EXPECT_EQ(qEnvironmentVariable("LORVANE_HOME"), Env.DataFolder());
}
