// The shell layer's file operations on real temporary trees: links inside, names with "../",
// existing targets, and the guard against empty, relative, root and home paths.
#include "TestEnv.h"
#include "TestFiles.h"

#include "shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace ShellFiles;

namespace {
// Asks about the entry itself, so it is true for a link whatever it leads to. QFileInfo::exists()
// follows links and would answer for the target instead.
bool IsLink(const QString& Path)
{
    return QFileInfo(Path).isSymLink();
}

// Gives each test a folder Top to work in and a folder Outside beside it that holds a known file.
// Tests put links to Outside into Top and then read keep.txt to see whether an operation went
// through a link.
class FileOperationsTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Both lie directly under the environment's root, so "../outside" taken from Top names
        // Outside; the rename test relies on this.
        Top = Env.Root() + QStringLiteral("/tree");
        Outside = Env.Root() + QStringLiteral("/outside");
        // Nothing else creates Outside, so WriteFile has to make the missing folders of the path,
        // as it does for the nested files in the tests below.
        WriteFile(Outside + QStringLiteral("/keep.txt"), "outside");
        QDir().mkpath(Top);
    }
    QString Top;
    QString Outside;
};
} // namespace

TEST_F(FileOperationsTest, TreeGuardRefusesEmptyRelativeRootAndHome)
{
    const QString home = Env.Root() + QStringLiteral("/home of user");
    // Must stay alive for the whole loop, because the guard compares each path with the home
    // folder in force at the time of the call.
    FakeHome fake(home);
    // The link leads to the folder that contains home, so "/up/home of user" is home under another
    // spelling. Comparing cleaned strings alone would not notice it.
    QFile::link(QFileInfo(home).path(), Env.Root() + QStringLiteral("/up"));
    struct Case
    {
        QString Path;
        bool Accepted;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("relative/folder"), false},
        {QStringLiteral("./x"), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("//"), false},
        {QStringLiteral("/tmp/.."), false},
        {home, false},
        {home + QStringLiteral("/"), false},
        {home + QStringLiteral("/sub/.."), false},
        {Env.Root() + QStringLiteral("/up/home of user"), false}, // home reached through a link above
        {Top, true},
        {Top + QStringLiteral("/"), true},
        {home + QStringLiteral("/sub"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // Fresh strings for each case, so that no path or message is carried over from the one
        // before.
        QString cleaned;
        QString error;
        EXPECT_EQ(CheckTreePath(c.Path, cleaned, &error), c.Accepted);
        // The message and the result must agree: a refusal gives a reason, and success leaves the
        // error empty.
        EXPECT_EQ(error.isEmpty(), c.Accepted);
        if (c.Accepted) {
            // An accepted path is handed back normalised: Top with a trailing slash comes back as
            // Top.
            EXPECT_EQ(cleaned, QDir::cleanPath(c.Path));
        }
    }
}

TEST(FileOperationsNames, PlainNamesAreOnePathComponent)
{
    // Only the exact names "." and ".." are special, so "..x" and ".hidden" pass. An embedded NUL
    // is refused because system calls end a name there: "a", NUL, "b" would act on "a".
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("a.txt"), true},
        {QStringLiteral("a b данные"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("..x"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("x/.."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(IsPlainName(name), plain);
    }
}

TEST_F(FileOperationsTest, ReadFolderListsLinksAsLinksAndRefusesALinkedFolder)
{
    WriteFile(Top + QStringLiteral("/file.txt"), "12345");
    WriteFile(Top + QStringLiteral("/.hidden"), "");
    QDir().mkpath(Top + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/to outside")));

    QList<TFolderEntry> entries;
    ASSERT_TRUE(ReadFolder(Top, entries));
    // The hidden file counts among the four, while "." and ".." are not listed.
    ASSERT_EQ(entries.size(), 4);
    // The order of the listing is not assumed. The last branch also checks the name, so an
    // unexpected entry fails there.
    for (const TFolderEntry& e : entries) {
        SCOPED_TRACE(e.Name.toStdString());
        if (e.Name == QLatin1String("file.txt"))
            EXPECT_TRUE(e.Kind == TEntryKind::File && e.Size == 5 && !e.Hidden);
        else if (e.Name == QLatin1String(".hidden"))
            EXPECT_TRUE(e.Kind == TEntryKind::File && e.Hidden);
        else if (e.Name == QLatin1String("sub"))
            EXPECT_TRUE(e.Kind == TEntryKind::Folder && e.Size == 0);
        else
            EXPECT_TRUE(e.Name == QLatin1String("to outside") && e.Kind == TEntryKind::Link && e.Size == 0);
    }

    QString error;
    // entries still holds the four items of the first call, so the next check shows that a refused
    // read empties the list instead of leaving the old content.
    EXPECT_FALSE(ReadFolder(Top + QStringLiteral("/to outside"), entries, &error));
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
}

TEST_F(FileOperationsTest, RemoveEntryDeletesATreeWithoutFollowingItsLinks)
{
    WriteFile(Top + QStringLiteral("/entry/a.txt"), "a");
    WriteFile(Top + QStringLiteral("/entry/deeper/b.txt"), "b");
    // The link sits two levels down, so the recursion itself has to treat it as a link, not just
    // the first step.
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/entry/deeper/to outside")));
    ASSERT_TRUE(QFile::link(Outside + QStringLiteral("/keep.txt"), Top + QStringLiteral("/file link")));

    EXPECT_TRUE(RemoveEntry(Top, QStringLiteral("entry")));
    EXPECT_FALSE(QFileInfo::exists(Top + QStringLiteral("/entry")));
    EXPECT_TRUE(RemoveEntry(Top, QStringLiteral("file link")));
    EXPECT_FALSE(IsLink(Top + QStringLiteral("/file link")));
    // Covers both removals above: one link led to this file's folder, the other to the file
    // itself.
    EXPECT_EQ(ReadFile(Outside + QStringLiteral("/keep.txt")), "outside");

    QString error;
    // A missing entry is a failure with a message, not a deletion that had nothing to do.
    EXPECT_FALSE(RemoveEntry(Top, QStringLiteral("missing"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileOperationsTest, RemoveEntryRefusesBadNamesEmptyFoldersAndHome)
{
    WriteFile(Top + QStringLiteral("/a/x.txt"), "x");
    QDir().mkpath(Top + QStringLiteral("/b"));
    // An empty folder setting must not become "/" or the current folder.
    const QString cwd = QDir::currentPath();
    // With /a as the current folder, an empty or "." folder joined with "x.txt" could reach a real
    // file, so an accepted call would do visible damage.
    ASSERT_TRUE(QDir::setCurrent(Top + QStringLiteral("/a")));
    // The first three pairs have a good folder but a name that is not a single component; the last
    // three have a plain name but a folder that is empty or relative.
    const std::pair<QString, QString> refused[] = {
        {Top + QStringLiteral("/b"), QStringLiteral("../a")},
        {Top + QStringLiteral("/b"), QStringLiteral("..")},
        {Top, QStringLiteral("a/x.txt")},
        {QString(), QStringLiteral("x.txt")},
        {QStringLiteral("."), QStringLiteral("x.txt")},
        {QStringLiteral("a"), QStringLiteral("x.txt")},
    };
    for (const auto& [folder, name] : refused) {
        SCOPED_TRACE(QString(folder + QStringLiteral(" | ") + name).toStdString());
        QString error;
        EXPECT_FALSE(RemoveEntry(folder, name, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The current folder belongs to the whole process, so it is put back before the test goes on
    // and before other tests run.
    QDir::setCurrent(cwd);
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/a/x.txt")), "x");

    const QString home = Env.Root() + QStringLiteral("/home");
    FakeHome fake(home);
    WriteFile(home + QStringLiteral("/mine.txt"), "mine");
    // Home is named here by its parent and its own name. Neither part is home taken alone, so the
    // check has to cover the joined path.
    EXPECT_FALSE(RemoveEntry(QFileInfo(home).path(), QFileInfo(home).fileName()));
    EXPECT_EQ(ReadFile(home + QStringLiteral("/mine.txt")), "mine");
}

TEST_F(FileOperationsTest, RenameKeepsAnExistingTargetUnlessAsked)
{
    WriteFile(Top + QStringLiteral("/old.txt"), "old");
    WriteFile(Top + QStringLiteral("/new.txt"), "existing");

    QString error;
    // With overwriting off, the call must fail and leave both files with their own content, which
    // the reads below confirm.
    EXPECT_FALSE(RenameEntry(Top, QStringLiteral("old.txt"), QStringLiteral("new.txt"), false, &error));
    EXPECT_TRUE(error.contains(QLatin1String("already exists"))) << error.toStdString();
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/new.txt")), "existing");
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/old.txt")), "old");

    EXPECT_TRUE(RenameEntry(Top, QStringLiteral("old.txt"), QStringLiteral("new.txt"), true));
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/new.txt")), "old");
    // The old name has to be gone as well: the entry was renamed, not copied.
    EXPECT_FALSE(QFileInfo::exists(Top + QStringLiteral("/old.txt")));

    // A name that leaves the folder is refused, whichever side it is on.
    EXPECT_FALSE(RenameEntry(Top, QStringLiteral("new.txt"), QStringLiteral("../escaped.txt"), true));
    // "../outside" from Top is the real Outside folder, so an accepted call would have moved it
    // into Top; keep.txt is read as the proof that it stayed.
    EXPECT_FALSE(RenameEntry(Top, QStringLiteral("../outside"), QStringLiteral("x"), true));
    EXPECT_FALSE(QFileInfo::exists(Env.Root() + QStringLiteral("/escaped.txt")));
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/keep.txt")));
}

TEST_F(FileOperationsTest, RenameOfALinkRenamesTheLinkItself)
{
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/link")));
    EXPECT_TRUE(RenameEntry(Top, QStringLiteral("link"), QStringLiteral("renamed"), false));
    EXPECT_TRUE(IsLink(Top + QStringLiteral("/renamed")));
    // Had the rename followed the link, the folder Outside would have lost its name; this and the
    // next check show that it kept both name and content.
    EXPECT_TRUE(QFileInfo::exists(Outside + QStringLiteral("/keep.txt")));
    EXPECT_EQ(QDir(Env.Root()).entryList({QStringLiteral("outside")}, QDir::Dirs).size(), 1);
}

TEST_F(FileOperationsTest, MoveRefusesExistingTargetsAndReplacesAFolderOnlyWhenAsked)
{
    const QString from = Top + QStringLiteral("/from");
    const QString to = Top + QStringLiteral("/to");
    WriteFile(from + QStringLiteral("/doc.txt"), "moved");
    WriteFile(from + QStringLiteral("/dir/inner.txt"), "inner");
    WriteFile(to + QStringLiteral("/doc.txt"), "existing");
    WriteFile(to + QStringLiteral("/dir/other.txt"), "other");

    EXPECT_FALSE(MoveEntry(from, QStringLiteral("doc.txt"), to, false));
    // Refused although the two folders share no file name: an existing folder counts as a taken
    // target and is not merged into.
    EXPECT_FALSE(MoveEntry(from, QStringLiteral("dir"), to, false));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/doc.txt")), "existing");
    EXPECT_EQ(ReadFile(to + QStringLiteral("/dir/other.txt")), "other");

    EXPECT_TRUE(MoveEntry(from, QStringLiteral("doc.txt"), to, true));
    EXPECT_TRUE(MoveEntry(from, QStringLiteral("dir"), to, true));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/doc.txt")), "moved");
    EXPECT_EQ(ReadFile(to + QStringLiteral("/dir/inner.txt")), "inner");
    // The folder was replaced as a whole. A merge would have left other.txt beside inner.txt.
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral("/dir/other.txt")));
    EXPECT_TRUE(QDir(from).isEmpty());

    WriteFile(from + QStringLiteral("/fresh.txt"), "fresh");
    // Overwriting is needed only for a taken name; a free one is moved without it.
    EXPECT_TRUE(MoveEntry(from, QStringLiteral("fresh.txt"), to, false));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/fresh.txt")), "fresh");
}

TEST_F(FileOperationsTest, MoveOntoItselfOrIntoItselfLosesNothing)
{
    const QString real = Top + QStringLiteral("/real");
    WriteFile(real + QStringLiteral("/dir/inner.txt"), "inner");
    // alias leads to real, so alias/dir and real/dir are one entry under two paths that differ as
    // strings.
    ASSERT_TRUE(QFile::link(real, Top + QStringLiteral("/alias")));

    // The same entry reached through a linked folder: with Overwrite it must not be deleted first.
    EXPECT_TRUE(MoveEntry(real, QStringLiteral("dir"), Top + QStringLiteral("/alias"), true));
    EXPECT_EQ(ReadFile(real + QStringLiteral("/dir/inner.txt")), "inner");

    // Creates the very target of the next call, real/dir/sub/dir. Clearing the target before
    // noticing that it lies inside the source would destroy it.
    QDir().mkpath(real + QStringLiteral("/dir/sub/dir"));
    // Unlike the move onto itself, which succeeds with nothing to do, a move into the entry's own
    // subtree can have no result and is refused.
    EXPECT_FALSE(MoveEntry(real, QStringLiteral("dir"), real + QStringLiteral("/dir/sub"), true));
    EXPECT_EQ(ReadFile(real + QStringLiteral("/dir/inner.txt")), "inner");
    EXPECT_TRUE(QFileInfo(real + QStringLiteral("/dir/sub/dir")).isDir());
}

TEST_F(FileOperationsTest, CopyCopiesLinksAsLinksAndKeepsExistingTargets)
{
    const QString from = Top + QStringLiteral("/from");
    const QString to = Top + QStringLiteral("/to");
    WriteFile(from + QStringLiteral("/entry/a.txt"), "a");
    ASSERT_TRUE(QFile::link(Outside, from + QStringLiteral("/entry/to outside")));
    QDir().mkpath(to);

    EXPECT_TRUE(CopyEntry(from, QStringLiteral("entry"), to, false));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/entry/a.txt")), "a");
    EXPECT_TRUE(IsLink(to + QStringLiteral("/entry/to outside")));
    EXPECT_EQ(ReadFile(from + QStringLiteral("/entry/a.txt")), "a");

    // The source now differs from the earlier copy, so the content of the target tells whether a
    // call replaced it.
    WriteFile(from + QStringLiteral("/entry/a.txt"), "changed");
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("entry"), to, false));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/entry/a.txt")), "a");
    EXPECT_TRUE(CopyEntry(from, QStringLiteral("entry"), to, true));
    EXPECT_EQ(ReadFile(to + QStringLiteral("/entry/a.txt")), "changed");

    // Joined with either folder, this name means Top/outside, so the next check looks for it
    // there.
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("../outside"), to, true));
    EXPECT_FALSE(QFileInfo::exists(Top + QStringLiteral("/outside")));
}

TEST_F(FileOperationsTest, CopyOntoItselfOrIntoItselfIsRefusedAndLosesNothing)
{
    const QString from = Top + QStringLiteral("/from");
    WriteFile(from + QStringLiteral("/doc.txt"), "doc");
    WriteFile(from + QStringLiteral("/entry/a.txt"), "a");

    // Source and target are the same file. Making room for the copy by removing the target would
    // delete the only original.
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("doc.txt"), from, true));
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("entry"), from, true));
    // The target would be entry/entry, inside the tree being copied. It must be refused before
    // anything is created, as the last check confirms.
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("entry"), from + QStringLiteral("/entry"), true));
    EXPECT_EQ(ReadFile(from + QStringLiteral("/doc.txt")), "doc");
    EXPECT_EQ(ReadFile(from + QStringLiteral("/entry/a.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(from + QStringLiteral("/entry/entry")));
}

TEST_F(FileOperationsTest, ReplacingAFolderThatHoldsTheSourceLosesNothing)
{
    // "n/n" moved or copied up one level onto "n": removing the target first would remove the source.
    const QString outer = Top + QStringLiteral("/n");
    WriteFile(outer + QStringLiteral("/n/inner.txt"), "inner");
    // A second nesting: "n/n/sub/n" copied to outer aims at "n/n", which holds the source two
    // levels down, so looking only at the source's direct parent is not enough.
    WriteFile(outer + QStringLiteral("/n/sub/n/deep.txt"), "deep");

    EXPECT_FALSE(MoveEntry(outer, QStringLiteral("n"), Top, true));
    EXPECT_FALSE(CopyEntry(outer, QStringLiteral("n"), Top, true));
    EXPECT_FALSE(MoveEntry(outer + QStringLiteral("/n/sub"), QStringLiteral("n"), outer, true));
    EXPECT_FALSE(CopyEntry(outer + QStringLiteral("/n/sub"), QStringLiteral("n"), outer, true));
    // Both files lie inside the targets that were to be replaced, so they survive only if each
    // refusal came before any removal.
    EXPECT_EQ(ReadFile(outer + QStringLiteral("/n/inner.txt")), "inner");
    EXPECT_EQ(ReadFile(outer + QStringLiteral("/n/sub/n/deep.txt")), "deep");
}

TEST_F(FileOperationsTest, MoveToAnotherFileSystemReplacesATargetOnlyWhenAsked)
{
    // A second file system: the memory-backed one, when it is another than the test's tree.
    QTemporaryDir other(QStringLiteral("/dev/shm/lorvane-move-XXXXXX"));
    // Declares a variable of the system's stat structure with all members zeroed, as does the next
    // declaration; the stat() calls below fill them in.
    struct stat here
    {
    };
    struct stat there
    {
    };
    // The order of the conditions matters: the device numbers are compared only once both stat()
    // calls have succeeded. Equal numbers mean a single file system, where the test would prove
    // nothing, so it is skipped rather than passed.
    if (!other.isValid() || ::stat(QFile::encodeName(Top).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";

    WriteFile(Top + QStringLiteral("/doc.txt"), "moved");
    WriteFile(other.path() + QStringLiteral("/doc.txt"), "existing");
    EXPECT_FALSE(MoveEntry(Top, QStringLiteral("doc.txt"), other.path(), false));
    EXPECT_EQ(ReadFile(other.path() + QStringLiteral("/doc.txt")), "existing");
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/doc.txt")), "moved");

    // A plain rename cannot cross file systems, so the move has to copy the file and then remove
    // the source, which the two checks below look at from both sides.
    EXPECT_TRUE(MoveEntry(Top, QStringLiteral("doc.txt"), other.path(), true));
    EXPECT_EQ(ReadFile(other.path() + QStringLiteral("/doc.txt")), "moved");
    EXPECT_FALSE(QFileInfo::exists(Top + QStringLiteral("/doc.txt")));

    // A link replaces a file as the link itself.
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/doc.txt")));
    EXPECT_TRUE(MoveEntry(Top, QStringLiteral("doc.txt"), other.path(), true));
    EXPECT_TRUE(IsLink(other.path() + QStringLiteral("/doc.txt")));
    // Hidden and system entries are included in the listing, so a temporary name left behind by
    // the replacement would show up here.
    EXPECT_EQ(
        QDir(other.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList{QStringLiteral("doc.txt")});
}

namespace {
// A working folder kept on "another disk" through a link, as a user may keep the extract folder.
class WorkingFolderTest : public FileOperationsTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it sets Top and Outside, which the paths below are built
        // from.
        FileOperationsTest::SetUp();
        WriteFile(Outside + QStringLiteral("/doc.txt"), "outside doc");
        WriteFile(Outside + QStringLiteral("/sub/deep.txt"), "deep");
        Disk = Env.Root() + QStringLiteral("/other disk/Extracted");
        ASSERT_TRUE(QDir().mkpath(Disk));
        Working = Top + QStringLiteral("/Extracted");
        // Working is only the link; the folder it leads to is Disk. Tests use both spellings to
        // reach the same entries.
        ASSERT_TRUE(QFile::link(Disk, Working));
        // The answer runs parallel to the input: the link is registered as the folder it resolves
        // to, and the relative path yields an empty string in its place.
        EXPECT_EQ(SetWorkingFolders({Working, QStringLiteral("relative")}),
                  (QStringList{QFileInfo(Disk).canonicalFilePath(), QString()}));
    }
    // The registration is not held by the fixture object, so it would outlast the test; an empty
    // list clears it for the tests that follow.
    void TearDown() override { SetWorkingFolders({}); }

    QString Disk;
    QString Working;
};
} // namespace

TEST_F(WorkingFolderTest, NoLinkBelowAWorkingFolderIsFollowedAndNothingOutsideIsTouched)
{
    WriteFile(Working + QStringLiteral("/entry/a.txt"), "a");
    WriteFile(Working + QStringLiteral("/entry/doc.txt"), "inside doc");
    ASSERT_TRUE(QFile::link(Outside, Working + QStringLiteral("/up")));       // a link above the path
    ASSERT_TRUE(QFile::link(Outside, Working + QStringLiteral("/dest")));     // a destination that is a link
    ASSERT_TRUE(QFile::link(Outside, Working + QStringLiteral("/entry/in"))); // a link inside
    // Taken after the fixture has added its files, so that every case can be compared with the
    // complete state of Outside.
    const QStringList outside = TreeSnapshot(Outside);
    const QString up = Working + QStringLiteral("/up");
    const QString entry = Working + QStringLiteral("/entry");
    // Shared by the cases that read folders; the lambdas capture it by reference.
    QList<TFolderEntry> entries;

    struct Case
    {
        const char* What;
        // The operation under test. It gets the address of the loop's error string and returns the
        // call's own result.
        std::function<bool(QString*)> Run;
        bool Done;
    };
    // The order matters: the last case deletes the folder entry, which earlier cases use as source
    // or destination. The first one expects three items in the working folder: entry, up and dest.
    const Case cases[] = {
        {"the working folder is read through its own link",
         [&](QString* e) { return ReadFolder(Working, entries, e) && entries.size() == 3; }, true},
        {"the working folder is the folder its link leads to",
         [&](QString*) {
             // The working folder's own link is looked through, so the kind is a folder here,
             // whereas other links are reported as links.
             TFolderEntry folder;
             return StatEntry(Working, folder) && folder.Kind == TEntryKind::Folder;
         },
         true},
        {"delete below a link", [&](QString* e) { return RemoveEntry(up, QStringLiteral("keep.txt"), e); },
         false},
        {"delete deeper below a link",
         [&](QString* e) { return RemoveEntry(up + QStringLiteral("/sub"), QStringLiteral("deep.txt"), e); },
         false},
        {"delete below a link, by the resolved path",
         [&](QString* e) { return RemoveEntry(Disk + QStringLiteral("/up"), QStringLiteral("keep.txt"), e); },
         false},
        {"read below a link", [&](QString* e) { return ReadFolder(up + QStringLiteral("/sub"), entries, e); },
         false},
        {"trash below a link", [&](QString* e) { return TrashEntry(up, QStringLiteral("keep.txt"), e); },
         false},
        {"rename below a link",
         [&](QString* e) {
             // Both names exist in Outside and overwriting is allowed, so following the link would
             // really replace doc.txt there.
             return RenameEntry(up, QStringLiteral("keep.txt"), QStringLiteral("doc.txt"), true, e);
         },
         false},
        {"move over a file below a link",
         [&](QString* e) { return MoveEntry(entry, QStringLiteral("doc.txt"), up, true, e); }, false},
        {"copy over a file below a link",
         [&](QString* e) { return CopyEntry(entry, QStringLiteral("doc.txt"), up, true, e); }, false},
        {"move out of a folder below a link",
         [&](QString* e) { return MoveEntry(up, QStringLiteral("doc.txt"), entry, true, e); }, false},
        {"move into a destination that is a link",
         [&](QString* e) {
             // Outside has no a.txt and overwriting is off, so nothing but the link at the
             // destination stands in the way of this move; the copy below is built the same way.
             return MoveEntry(entry, QStringLiteral("a.txt"), Working + QStringLiteral("/dest"), false, e);
         },
         false},
        {"copy into a destination that is a link",
         [&](QString* e) {
             return CopyEntry(entry, QStringLiteral("a.txt"), Working + QStringLiteral("/dest"), false, e);
         },
         false},
        {"a folder holding a link is deleted, the link as the link",
         [&](QString* e) { return RemoveEntry(Working, QStringLiteral("entry"), e); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QString error;
        EXPECT_EQ(c.Run(&error), c.Done) << error.toStdString();
        if (!c.Done) {
            // The reason is checked too, so a case cannot pass because its call failed over
            // something else, such as a missing file.
            EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
        }
        // Compared after each case, the successful ones included, so the trace names the call that
        // changed something.
        EXPECT_EQ(TreeSnapshot(Outside), outside);
    }
    EXPECT_FALSE(QFileInfo::exists(Disk + QStringLiteral("/entry")));
    // Deleting entry removed the link within it, but the links beside it in the working folder
    // stay.
    EXPECT_TRUE(QFileInfo(Working + QStringLiteral("/up")).isSymLink());
}

TEST_F(FileOperationsTest, OverwriteWithAFailingCopyKeepsTheTarget)
{
    const QString from = Top + QStringLiteral("/from");
    const QString to = Top + QStringLiteral("/to");
    WriteFile(from + QStringLiteral("/entry/a.txt"), "new");
    // A named pipe is not something the copy can reproduce, so the copy of entry fails even though
    // a.txt beside it could be copied.
    ASSERT_EQ(::mkfifo(QFile::encodeName(from + QStringLiteral("/entry/pipe")).constData(), 0600), 0);
    WriteFile(to + QStringLiteral("/entry/old.txt"), "old");
    const QStringList target = TreeSnapshot(to);

    QString error;
    EXPECT_FALSE(CopyEntry(from, QStringLiteral("entry"), to, true, &error));
    // The message has to name the entry that could not be copied, not just the folder asked for.
    EXPECT_TRUE(error.contains(QLatin1String("pipe"))) << error.toStdString();
    // The new content therefore has to be complete before the old target is given up; deleting
    // first would leave neither.
    EXPECT_EQ(TreeSnapshot(to), target) << "the target is whole and no partial copy is left";

    // Once the copy can be made it replaces the target, whatever kind either side is.
    ASSERT_TRUE(QFile::remove(from + QStringLiteral("/entry/pipe")));
    EXPECT_TRUE(CopyEntry(from, QStringLiteral("entry"), to, true, &error)) << error.toStdString();
    // old.txt is gone, so the folder was exchanged and not merged.
    EXPECT_EQ(QDir(to + QStringLiteral("/entry")).entryList(QDir::Files),
              QStringList{QStringLiteral("a.txt")});
    // From here the kinds differ: first a file takes the place of a folder with content, then the
    // folder entry is renamed onto that file.
    WriteFile(from + QStringLiteral("/file"), "file");
    WriteFile(to + QStringLiteral("/file/inner.txt"), "inner");
    EXPECT_TRUE(MoveEntry(from, QStringLiteral("file"), to, true, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(to + QStringLiteral("/file")), "file");
    EXPECT_TRUE(RenameEntry(to, QStringLiteral("entry"), QStringLiteral("file"), true, &error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(to + QStringLiteral("/file/a.txt")), "new");
    // A single entry remains: entry went into file, and neither a set-aside target nor a partial
    // copy is left under another name, hidden or not.
    EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("file")});
}

TEST_F(FileOperationsTest, TheTrashTakesTheEntryOrTheCallFails)
{
    // Nothing here creates this folder, so the trash has to make its own folders on first use. The
    // space in it is one more thing the paths must carry.
    const QString dataHome = Env.Root() + QStringLiteral("/data home");
    const QString trash = dataHome + QStringLiteral("/Trash");
    WriteFile(Top + QStringLiteral("/doc ü.txt"), "first");
    ASSERT_TRUE(QFile::link(Outside, Top + QStringLiteral("/link")));
    {
        // Limited to this block, so that only the three calls in it use this data home.
        ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QString error;
        EXPECT_TRUE(TrashEntry(Top, QStringLiteral("doc ü.txt"), &error)) << error.toStdString();
        // The same name is used again on purpose: the second file may not replace the first one in
        // the trash.
        WriteFile(Top + QStringLiteral("/doc ü.txt"), "second");
        EXPECT_TRUE(TrashEntry(Top, QStringLiteral("doc ü.txt"), &error)) << error.toStdString();
        EXPECT_TRUE(TrashEntry(Top, QStringLiteral("link"), &error)) << error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Top + QStringLiteral("/doc ü.txt")));
    EXPECT_EQ(ReadFile(trash + QStringLiteral("/files/doc ü.txt")), "first");
    // A taken name gets a number after the whole file name, extension included, so "doc ü.txt"
    // becomes "doc ü.txt.2" and both contents are kept.
    EXPECT_EQ(ReadFile(trash + QStringLiteral("/files/doc ü.txt.2")), "second");
    // The link itself was moved; its target stays where it was, as the next line shows.
    EXPECT_TRUE(QFileInfo(trash + QStringLiteral("/files/link")).isSymLink());
    EXPECT_EQ(ReadFile(Outside + QStringLiteral("/keep.txt")), "outside");
    const QByteArray info = ReadFile(trash + QStringLiteral("/info/doc ü.txt.trashinfo"));
    // The expected Path value: the resolved folder plus the name, percent-encoded byte by byte
    // with the slashes left alone. The space becomes %20 and the ü, two bytes in UTF-8, becomes
    // %C3%BC.
    const QByteArray place =
        QFile::encodeName(QFileInfo(Top).canonicalFilePath() + QStringLiteral("/doc ü.txt"))
            .toPercentEncoding("/");
    // Only the beginning is compared, because the deletion date changes with each run.
    EXPECT_TRUE(info.startsWith(QByteArray(QByteArray("[Trash Info]\nPath=") + place + "\nDeletionDate=")))
        << info.toStdString();

    // Without a data home there is no trash: the call fails and the file stays where it is.
    WriteFile(Top + QStringLiteral("/cwd/kept.txt"), "kept");
    const QString cwd = QDir::currentPath();
    // With no base folder to build on, a trash path could turn out relative and land in the
    // current folder. Making that folder the test's own lets the listing at the end reveal it.
    ASSERT_TRUE(QDir::setCurrent(Top + QStringLiteral("/cwd")));
    {
        ScopedVariable data("XDG_DATA_HOME", QByteArray());
        ScopedVariable home("HOME", QByteArray(""));
        QString error;
        EXPECT_FALSE(TrashEntry(Top + QStringLiteral("/cwd"), QStringLiteral("kept.txt"), &error));
        EXPECT_TRUE(error.contains(QLatin1String("trash"))) << error.toStdString();
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(ReadFile(Top + QStringLiteral("/cwd/kept.txt")), "kept");
    // kept.txt alone: the failed call must not have created a trash folder here either.
    EXPECT_EQ(QDir(Top + QStringLiteral("/cwd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept.txt")});
}

TEST_F(FileOperationsTest, NamesThatAreNotUtf8AreListedRenamedAndDeletedByTheirBytes)
{
    // Valid UTF-8 reads as such; every other byte stands for itself, and each comes back as it was.
    const struct
    {
        // The name exactly as the file system stores it; the test also uses it as the content of
        // the file.
        QByteArray Bytes;
        QString Shown; // DisplayName of the decoded name
    } names[] = {
        {"plain.txt", QStringLiteral("plain.txt")},
        {"\xc3\xa4\xf0\x9f\x93\x9d.txt", QStringLiteral("ä📝.txt")},
        {"caf\xe9.txt", QStringLiteral("caf\\xE9.txt")},
        {"\xc0\xaf overlong", QStringLiteral("\\xC0\\xAF overlong")},
        {"\xed\xa0\x80 surrogate", QStringLiteral("\\xED\\xA0\\x80 surrogate")},
        {"cut \xe2\x82", QStringLiteral("cut \\xE2\\x82")},
        {"\xf4\x90\x80\x80 too high", QStringLiteral("\\xF4\\x90\\x80\\x80 too high")},
        {"bell\x01 tab\t", QStringLiteral("bell\\x01 tab\\x09")},
    };
    QStringList decoded;
    for (const auto& name : names) {
        SCOPED_TRACE(name.Bytes.toHex().toStdString());
        const QString text = DecodeName(name.Bytes);
        // The property the other operations rest on: a decoded name encodes back to the same
        // bytes, valid UTF-8 or not.
        EXPECT_EQ(EncodeName(text), name.Bytes);
        EXPECT_EQ(DisplayName(text), name.Shown);
        // A plain trip through QString::fromUtf8() replaces malformed bytes, so a difference
        // afterwards marks names with raw bytes. The "bell" name is valid UTF-8 and counts as
        // having none, though its control characters are shown escaped.
        EXPECT_EQ(HasRawBytes(text), QString::fromUtf8(name.Bytes).toUtf8() != name.Bytes);
        // With its own name as content, a file can still be recognised after it has been renamed.
        WriteRawFile(Top, name.Bytes, name.Bytes);
        decoded.append(text);
    }
    QList<TFolderEntry> entries;
    ASSERT_TRUE(ReadFolder(Top, entries));
    QStringList listed;
    for (const TFolderEntry& entry : entries)
        listed.append(entry.Name);
    // Both lists are sorted because the order in which the folder is read is not part of the
    // expectation.
    listed.sort();
    decoded.sort();
    EXPECT_EQ(listed, decoded);

    const QString odd = DecodeName("caf\xe9.txt");
    TFolderEntry found;
    EXPECT_TRUE(StatEntry(Top + QLatin1Char('/') + odd, found));
    // The content is the name itself: three letters, one raw byte and ".txt" make 8 bytes. A match
    // shows that the right file was found.
    EXPECT_EQ(found.Size, 8);
    QString error;
    ASSERT_TRUE(RenameEntry(Top, odd, DecodeName("caf\xe8.txt"), false, &error)) << error.toStdString();
    // The new byte name now holds the old name as content, so the existing file was renamed and no
    // other one was touched.
    EXPECT_EQ(RawFolderTree(Top).value("caf\xe8.txt"), "caf\xe9.txt");
    for (const QString& name : {DecodeName("caf\xe8.txt"), DecodeName("cut \xe2\x82")})
        EXPECT_TRUE(RemoveEntry(Top, name, &error)) << error.toStdString();
    EXPECT_FALSE(RawFolderTree(Top).contains("caf\xe8.txt"));
    EXPECT_FALSE(RawFolderTree(Top).contains("cut \xe2\x82"));
    // The rename left the number of files unchanged and two were deleted, so of the eight names
    // six remain.
    EXPECT_EQ(RawFolderTree(Top).size(), qsizetype(std::size(names)) - 2);
}

TEST_F(WorkingFolderTest, AWorkingFolderSwappedForALinkAfterItWasRegisteredIsRefused)
{
    WriteFile(Working + QStringLiteral("/entry/a.txt"), "a");
    // The folder the working folder resolved to is put aside and a link takes its place.
    const QString aside = Env.Root() + QStringLiteral("/other disk/aside");
    ASSERT_TRUE(QDir().rename(Disk, aside));
    // Working still leads to Disk, but Disk is now a link to Outside. The path remembered at
    // registration is unchanged as text, so comparing paths is not enough to notice the exchange.
    ASSERT_TRUE(QFile::link(Outside, Disk));
    const QStringList outside = TreeSnapshot(Outside);

    QList<TFolderEntry> entries;
    QString error;
    EXPECT_FALSE(ReadFolder(Working, entries, &error));
    EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
    // The folder sub and the file keep.txt in the next call both exist in Outside, so going
    // through the new link would have succeeded.
    EXPECT_FALSE(ReadFolder(Working + QStringLiteral("/sub"), entries));
    EXPECT_FALSE(RemoveEntry(Working, QStringLiteral("keep.txt")));
    EXPECT_FALSE(MakeFolder(Working + QStringLiteral("/1001")));
    // A descriptor of -1 stands for the refusal, so callers have to test for it before use.
    EXPECT_EQ(OpenFolderDescriptor(Working + QStringLiteral("/entry"), true), -1);
    EXPECT_EQ(TreeSnapshot(Outside), outside);
    // The folder that was put aside keeps its content: the calls acted neither on the new place
    // nor on the old one.
    EXPECT_EQ(ReadFile(aside + QStringLiteral("/entry/a.txt")), "a");
}

TEST_F(WorkingFolderTest, FoldersAreMadeForTheirOwnerAloneAndNeverThroughALinkInTheirPlace)
{
    const QString entry = Working + QStringLiteral("/1001/docs");
    // Neither 1001 nor docs exists yet, so one call makes both levels.
    ASSERT_TRUE(MakeFolder(entry));
    // 0700 gives access to the owner alone. The level made on the way is checked as well as the
    // last one, since an open parent would expose the names below it.
    EXPECT_EQ(PermissionsOf(Disk + QStringLiteral("/1001")), 0700);
    EXPECT_EQ(PermissionsOf(Disk + QStringLiteral("/1001/docs")), 0700);
    ASSERT_TRUE(QFile::link(Outside, Working + QStringLiteral("/1002")));
    QString error;
    // The link leads to an existing folder, yet this must not count as "already there": success
    // would let the caller write into Outside.
    EXPECT_FALSE(MakeFolder(Working + QStringLiteral("/1002"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("symbolic link"))) << error.toStdString();
    // Here the link is in the middle of the path. The last check shows that docs was not made on
    // the other side of it.
    EXPECT_FALSE(MakeFolder(Working + QStringLiteral("/1002/docs")));
    EXPECT_FALSE(QFileInfo::exists(Outside + QStringLiteral("/docs")));
}
