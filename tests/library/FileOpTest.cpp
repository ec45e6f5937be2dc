// Folder walks and clean-ups on real temporary trees: links inside are never followed, refused
// folders stay untouched, and what could not be done is reported.
#include "TestEnv.h"
#include "TestFiles.h"

#include "FakeUiServices.h"
#include "FileOp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Sets the last-write time of Path itself (a link is not followed).
void SetModified(const QString& Path, const QDateTime& When)
{
    // Both the access and the write time are set, in whole seconds.
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = When.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// QFileInfo::exists follows links and would report one with a lost target as missing, so the link
// itself is asked for as well.
bool Exists(const QString& Path)
{
    return QFileInfo::exists(Path) || QFileInfo(Path).isSymLink();
}

QStringList Sorted(QStringList List)
{
    List.sort();
    return List;
}

class FileOpTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The space in the folder name makes each test cover paths with spaces too.
        Top = Env.Root() + QStringLiteral("/walk top");
        Outside = Env.Root() + QStringLiteral("/outside");
        // This file stands beside the walked tree and is reachable from it only through links, so
        // its survival shows that no link was followed.
        WriteFile(Outside + QStringLiteral("/keep.txt"), "outside data");
        QDir().mkpath(Top);
    }
    QString Top;
    QString Outside;
    const QDateTime Old = QDateTime::currentDateTime().addDays(-10);
    // The cut lies between the two ages: files dated ten days back are older, files just written
    // are newer.
    const QDateTime Cut = QDateTime::currentDateTime().addDays(-2);
};
} // namespace

TEST_F(FileOpTest, DeleteFilesOlderThanWalksSubFoldersAndDeletesLinksNotTargets)
{
    WriteFile(Top + QStringLiteral("/old.txt"), "o");
    WriteFile(Top + QStringLiteral("/new.txt"), "n");
    WriteFile(Top + QStringLiteral("/sub/deeper/old.log"), "o");
    WriteFile(Top + QStringLiteral("/sub/new.log"), "n");
    ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/keep.txt"), Top + QStringLiteral("/sub/old link")));
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/sub/folder link")));
    // The target is made old as well, so it would be deleted if the walk went through a link to
    // it.
    SetModified(Outside + QStringLiteral("/keep.txt"), Old);
    // The times are set after everything is created, since adding an entry renews its folder's own
    // time. The old date on "sub" shows that a folder is not removed for its age, and "folder
    // link" keeps its fresh date on purpose.
    for (const QString& name : {QStringLiteral("/old.txt"), QStringLiteral("/sub/deeper/old.log"),
                                QStringLiteral("/sub/old link"), QStringLiteral("/sub")})
        SetModified(Top + name, Old);

    QStringList failures;
    // Given without a trailing separator, as the working folders are.
    EXPECT_TRUE(DeleteFilesOlderThan(Top, Cut, &failures));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();

    EXPECT_FALSE(Exists(Top + QStringLiteral("/old.txt")));
    EXPECT_FALSE(Exists(Top + QStringLiteral("/sub/deeper/old.log")));
    // The link's own date decides, and only the link is removed.
    EXPECT_FALSE(Exists(Top + QStringLiteral("/sub/old link")));
    EXPECT_TRUE(Exists(Top + QStringLiteral("/new.txt")));
    EXPECT_TRUE(Exists(Top + QStringLiteral("/sub/new.log")));
    EXPECT_TRUE(QFileInfo(Top + QStringLiteral("/sub/deeper")).isDir());          // folders stay
    EXPECT_TRUE(QFileInfo(Top + QStringLiteral("/sub/folder link")).isSymLink()); // new, so kept
    EXPECT_TRUE(Exists(Outside + QStringLiteral("/keep.txt")));

    // Everything older than the far future goes, as when the monitored folder is emptied; the
    // folder behind the link keeps its files.
    EXPECT_TRUE(DeleteFilesOlderThan(Top + QStringLiteral("/"), QDateTime::currentDateTime().addDays(3000)));
    // Files written a moment ago are also older than a cut 3000 days ahead, and so is the link to
    // the folder. The list of failures may be left out of the call.
    EXPECT_FALSE(Exists(Top + QStringLiteral("/new.txt")));
    EXPECT_FALSE(Exists(Top + QStringLiteral("/sub/folder link")));
    EXPECT_TRUE(Exists(Outside + QStringLiteral("/keep.txt")));
}

TEST_F(FileOpTest, WalksRefuseEmptyRelativeHomeAndLinkedFolders)
{
    WriteFile(Top + QStringLiteral("/old.txt"), "o");
    SetModified(Top + QStringLiteral("/old.txt"), Old);
    SetModified(Outside + QStringLiteral("/keep.txt"), Old);
    ASSERT_TRUE(QFile::link(Outside, Env.Root() + QStringLiteral("/linked")));
    const QString home = Env.Root() + QStringLiteral("/home");
    // Puts a folder of the test in place of the home folder, so the refusal can be tried without
    // touching the real one.
    FakeHome fake(home);
    WriteFile(home + QStringLiteral("/mine.txt"), "mine");
    SetModified(home + QStringLiteral("/mine.txt"), Old);

    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Top)); // an empty or relative path must not reach this folder
    // Besides the empty path and two relative ones, the list has the home folder with and without
    // a trailing slash, a link to a folder, a plain file and a path that does not exist.
    const QString refused[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral("old.txt/.."),
                               home,
                               home + QStringLiteral("/"),
                               Env.Root() + QStringLiteral("/linked"),
                               Top + QStringLiteral("/old.txt"),
                               Env.Root() + QStringLiteral("/missing")};
    for (const QString& folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        QStringList failures;
        EXPECT_FALSE(DeleteFilesOlderThan(folder, Cut, &failures));
        EXPECT_FALSE(DeleteEmptyFolders(folder, &failures));
        // Both calls add to the same list, one entry each, so a refusal is reported and not just
        // returned.
        EXPECT_EQ(failures.size(), 2);
        failures.clear();
        // A size of 0 is also what an empty folder gives; only the entry in the failures tells a
        // refusal from it.
        EXPECT_EQ(GetFolderSize(folder, &failures), 0);
        EXPECT_EQ(failures.size(), 1);
        QStringList list{QStringLiteral("kept")};
        // The listing answers 1 for a refusal and 0 for success. With the last argument false, the
        // names already in the list stay.
        EXPECT_EQ(ListFolderFiles(folder, QString(), faAnyFile, list, false, true, true, false), 1);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    }
    // The working folder belongs to the process, so it is put back for the tests that follow.
    QDir::setCurrent(cwd);
    // Each of the three files is old enough to be deleted, so they remain only because the folders
    // were refused.
    EXPECT_TRUE(Exists(Top + QStringLiteral("/old.txt")));
    EXPECT_TRUE(Exists(home + QStringLiteral("/mine.txt")));
    EXPECT_TRUE(Exists(Outside + QStringLiteral("/keep.txt")));

    QStringList list;
    // The root folder is refused as well, even for a mere listing.
    EXPECT_EQ(ListFolderFiles(QStringLiteral("/"), QString(), faAnyFile, list, false, false, false, true), 1);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileOpTest, DeleteEmptyFoldersRemovesZeroByteTreesDeepestFirstAndKeepsTheTop)
{
    // Files without content do not keep a folder: "empty" holds two of them on different levels
    // and must go as a whole.
    WriteFile(Top + QStringLiteral("/empty/a/b/zero.txt"), "");
    WriteFile(Top + QStringLiteral("/empty/a/zero2.txt"), "");
    // A single byte keeps "x" and the folders above it, while "y" beside it holds nothing and
    // goes.
    WriteFile(Top + QStringLiteral("/data/x/one.txt"), "1");
    QDir().mkpath(Top + QStringLiteral("/data/y/z"));
    QDir().mkpath(Top + QStringLiteral("/only link"));
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/only link/to outside")));

    QStringList failures;
    EXPECT_TRUE(DeleteEmptyFolders(Top, &failures));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // The folder given in the call stays even if what is below it is removed.
    EXPECT_TRUE(QFileInfo(Top).isDir());
    EXPECT_FALSE(Exists(Top + QStringLiteral("/empty")));
    EXPECT_TRUE(Exists(Top + QStringLiteral("/data/x/one.txt")));
    EXPECT_FALSE(Exists(Top + QStringLiteral("/data/y")));
    // A folder whose only entry is a link holds no bytes of its own: it goes, the link's target stays.
    EXPECT_FALSE(Exists(Top + QStringLiteral("/only link")));
    EXPECT_TRUE(Exists(Outside + QStringLiteral("/keep.txt")));
}

TEST_F(FileOpTest, FolderSizeCountsFilesInFullAndNeverThroughLinks)
{
    WriteFile(Top + QStringLiteral("/a.bin"), QByteArray(1000, 'a'));
    WriteFile(Top + QStringLiteral("/sub/b.bin"), QByteArray(234, 'b'));
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/sub/to outside")));
    ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/keep.txt"), Top + QStringLiteral("/file link")));
    {
        // Five GiB are 5368709120 bytes, more than 32 bits can hold, so a size cut to 32 bits
        // would show in the sums below.
        QFile big(Top + QStringLiteral("/sub/big.bin")); // sparse: 5 GiB take no room
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(5) << 30));
    }
    // The two small files give 1000 + 234 = 1234 bytes. The links add nothing, neither their
    // targets' sizes nor their own.
    EXPECT_EQ(GetFolderSize(Top), 1234 + (qint64(5) << 30));
    EXPECT_EQ(GetFileSizeByName(Top + QStringLiteral("/sub/big.bin")), qint64(5) << 30);
    EXPECT_EQ(GetFileSizeByName(Top + QStringLiteral("/a.bin")), 1000);
    // A link counts as 0 although its target holds 12 bytes; folders and missing names give 0 too,
    // so 0 does not prove that an empty file exists.
    EXPECT_EQ(GetFileSizeByName(Top + QStringLiteral("/file link")), 0);
    EXPECT_EQ(GetFileSizeByName(Top + QStringLiteral("/sub")), 0);
    EXPECT_EQ(GetFileSizeByName(Top + QStringLiteral("/missing")), 0);
    EXPECT_FALSE(IsFolderSizeZero(Top));

    WriteFile(Top + QStringLiteral("/zeros/one"), "");
    WriteFile(Top + QStringLiteral("/zeros/deeper/two"), "");
    // Files may be present at any depth as long as they hold no bytes.
    EXPECT_TRUE(IsFolderSizeZero(Top + QStringLiteral("/zeros")));
}

TEST_F(FileOpTest, ListFolderFilesFollowsItsAttributeAndRecursionRules)
{
    WriteFile(Top + QStringLiteral("/a.txt"), "a");
    WriteFile(Top + QStringLiteral("/B.TXT"), "b");
    WriteFile(Top + QStringLiteral("/.hidden"), "h");
    WriteFile(Top + QStringLiteral("/sub/c.txt"), "c");
    WriteFile(Top + QStringLiteral("/sub/deeper/d.log"), "d");
    WriteFile(Outside + QStringLiteral("/x.txt"), "x");
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/link")));

    // One row per rule. The two "sub" folders and the link to a folder tell the rules apart: the
    // link is listed like a file, even when folder names are not wanted, and what lies behind it
    // never appears.
    struct Case
    {
        const char* Name;
        QString Filter;
        int Attributes;
        bool FullPaths, IncludeFolders, Recurse;
        QStringList Expected;
    };
    const QString t = Top + QStringLiteral("/");
    // In the archive row the folders do not match the attribute, so they are neither listed nor
    // entered, and c.txt and d.log are missing although recursion is on. In the filter row "TxT"
    // drops the link but lets "sub" and "deeper" through.
    const Case cases[] = {
        {"folders are listed only while recursing",
         QString(),
         faAnyFile,
         false,
         true,
         false,
         {QStringLiteral(".hidden"), QStringLiteral("B.TXT"), QStringLiteral("a.txt"),
          QStringLiteral("link")}},
        {"recursive, links not entered",
         QString(),
         faAnyFile,
         false,
         true,
         true,
         {QStringLiteral(".hidden"), QStringLiteral("B.TXT"), QStringLiteral("a.txt"),
          QStringLiteral("c.txt"), QStringLiteral("d.log"), QStringLiteral("deeper"), QStringLiteral("link"),
          QStringLiteral("sub")}},
        {"recursive without folder names",
         QString(),
         faAnyFile,
         false,
         false,
         true,
         {QStringLiteral(".hidden"), QStringLiteral("B.TXT"), QStringLiteral("a.txt"),
          QStringLiteral("c.txt"), QStringLiteral("d.log"), QStringLiteral("link")}},
        {"archive only: no folders met, hidden left out",
         QString(),
         faArchive,
         false,
         true,
         true,
         {QStringLiteral("B.TXT"), QStringLiteral("a.txt"), QStringLiteral("link")}},
        {"filter ignores case and applies to files only",
         QStringLiteral("TxT"),
         faAnyFile,
         false,
         true,
         true,
         {QStringLiteral("B.TXT"), QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("deeper"),
          QStringLiteral("sub")}},
        {"full paths",
         QStringLiteral(".log"),
         faAnyFile,
         true,
         true,
         true,
         {t + QStringLiteral("sub"), t + QStringLiteral("sub/deeper"),
          t + QStringLiteral("sub/deeper/d.log")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The list starts with a foreign entry. The last argument is true in this loop, so the
        // entry has to be gone from the result.
        QStringList list{QStringLiteral("earlier")};
        EXPECT_EQ(
            ListFolderFiles(t, c.Filter, c.Attributes, list, c.FullPaths, c.IncludeFolders, c.Recurse, true),
            0);
        // Both sides are sorted because the order of a folder walk is not part of the rules; a
        // name listed twice would still fail.
        EXPECT_EQ(Sorted(list), Sorted(c.Expected));
    }

    QStringList kept{QStringLiteral("earlier")};
    EXPECT_EQ(ListFolderFiles(Top, QStringLiteral("b."), faAnyFile, kept, false, false, false, false), 0);
    // With the last argument false the new name is appended. The filter "b." matches the start of
    // B.TXT and "TxT" its end, so it is looked for anywhere in the name.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("earlier"), QStringLiteral("B.TXT")}));
}

TEST_F(FileOpTest, ShellDeleteAsksWhenToldAndRefusesNamesThatLeaveTheFolder)
{
    WriteFile(Top + QStringLiteral("/entry/file.txt"), "f");
    WriteFile(Top + QStringLiteral("/other.txt"), "o");
    {
        FakeUiServices ui;
        // Each answer is queued before the call that asks. After No the folder must be intact;
        // after Yes it goes together with the file inside it.
        ui.QueueAnswer(TMsgDlgBtn::mbNo);
        EXPECT_FALSE(ShellDeleteFile(Top, QStringLiteral("entry"), true, true, false));
        EXPECT_TRUE(Exists(Top + QStringLiteral("/entry/file.txt")));
        ui.QueueAnswer(TMsgDlgBtn::mbYes);
        EXPECT_TRUE(ShellDeleteFile(Top, QStringLiteral("entry"), true, true, false));
        EXPECT_FALSE(Exists(Top + QStringLiteral("/entry")));
        // One question per call, two in all, even though "entry" is a folder with content.
        ASSERT_EQ(ui.Messages().size(), 2);
        for (const FakeUiServices::Shown& shown : ui.Messages()) {
            EXPECT_EQ(shown.Type, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(shown.Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
        }
    }

    // Refused before any question: a box here would fail the test.
    QString error;
    // From "entry" the name leads up to other.txt, a file that really exists, so a deletion that
    // got through would be noticed below.
    EXPECT_FALSE(ShellDeleteFile(Top + QStringLiteral("/entry"), QStringLiteral("../other.txt"), false, true,
                                 false, &error));
    EXPECT_FALSE(ShellDeleteFile(QString(), QStringLiteral("other.txt"), true, true, false));
    // The text comes from the first refusal, since the second call was given no place for one.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(Exists(Top + QStringLiteral("/other.txt")));

    EXPECT_FALSE(ShellRenameFile(Top, QStringLiteral("other.txt"), QStringLiteral("../other.txt")));
    WriteFile(Top + QStringLiteral("/taken.txt"), "t");
    // An existing file is not replaced: the rename fails, and other.txt is still there for the
    // next call to rename.
    EXPECT_FALSE(ShellRenameFile(Top, QStringLiteral("other.txt"), QStringLiteral("taken.txt")));
    EXPECT_TRUE(ShellRenameFile(Top, QStringLiteral("other.txt"), QStringLiteral("renamed.txt")));
    EXPECT_TRUE(Exists(Top + QStringLiteral("/renamed.txt")));
    EXPECT_TRUE(Exists(Top + QStringLiteral("/taken.txt")));
}

TEST(FileOpTimes, FileTimeConvertsToLocalTime)
{
    // A billion seconds after the start of 1970 is 01:46:40 UTC on 9 September 2001. The 999999999
    // nanoseconds become 999 milliseconds: they are cut off, as rounding up would give second 41.
    const timespec time{1000000000, 999999999};
    const QDateTime local = FileTimeToLocalDateTime(time);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(local.toUTC(), QDateTime(QDate(2001, 9, 9), QTime(1, 46, 40, 999), Qt::UTC));
}
