/*
 * Checks how a set of numbered options becomes browse flags, and how the answer given to a folder
 * dialog reaches the object that ran it. The callback that plays the user is queued before
 * Execute, because Execute returns only once the dialog is answered.
 */
#include "TestEnv.h"

#include "FakeUiServices.h"
#include "ShBrowseU.h"

#include <QDir>
#include <QFileDialog>

TEST(TShBrowse, OptionsBecomeBrowseFlags)
{
    // Options 8, 9, 10, 11 and 14 give 0x802D, which has five bits set. 15 and -1 add no flag, yet
    // Options() still returns them.
    const std::pair<QSet<int>, int> cases[] = {
        {{6, 13}, 0x40},  {{7, 12}, 0},      {{2}, 0x4000},
        {{0, 1}, 0x3000}, {{3, 4, 5}, 0x92}, {{8, 9, 10, 11, 14}, 0x802D},
        {{15, -1}, 0},    {{}, 0},
    };
    for (const auto& [options, flags] : cases) {
        TShBrowse browse;
        browse.SetOptions(options);
        EXPECT_EQ(browse.Flags(), flags);
        EXPECT_EQ(browse.Options(), options);
    }
    TShBrowse browse;
    EXPECT_EQ(browse.Caption, QStringLiteral("Browse for Folder"));
    EXPECT_EQ(browse.Title, QStringLiteral("Select folder"));
}

TEST_F(FreshEnvTest, ShBrowseReturnsTheConfirmedFolder)
{
    const QString other = Env.Root() + QStringLiteral("/other folder");
    QDir().mkpath(other);
    FakeUiServices ui;
    TShBrowse browse;
    browse.InitialFolder = Env.Root();
    browse.SetOptions({2});
    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        EXPECT_EQ(browse.DialogHandle, Dialog);
        EXPECT_FALSE(Dialog->testOption(QFileDialog::ShowDirsOnly)); // option 2 shows files
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Browse for Folder"));
        Dialog->setDirectory(other);
        static_cast<QDialog*>(Dialog)->accept(); // runs QFileDialog::accept
    });
    ASSERT_TRUE(browse.Execute());
    EXPECT_EQ(browse.Folder, other);
    EXPECT_EQ(browse.DialogHandle, nullptr);

    browse.SetOptions({});
    QueueDialogAnswer<QFileDialog>([&](QFileDialog* Dialog) {
        EXPECT_TRUE(Dialog->testOption(QFileDialog::ShowDirsOnly));
        Dialog->reject();
    });
    EXPECT_FALSE(browse.Execute());
    // A rejected dialog leaves the folder of the earlier confirmed run in place.
    EXPECT_EQ(browse.Folder, other);
}
