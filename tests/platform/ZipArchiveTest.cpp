// Zip archives of real folders: round trips with folders and passwords, archives of other programs
// (traditional encryption, "\" separators), hostile archives, links in the target folder, and the
// free-space check.
#include "TestEnv.h"
#include "TestFiles.h"
#include "TestZips.h"

#include "shell/FileOperations.h"
#include "zip/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestZips;
using namespace ZipArchive;
using ShellFiles::DecodeName;

namespace {
// Runs the action and gives back the reason of its EZipError; other exceptions pass through. If
// nothing is thrown the test is marked as failed, so the Failed returned then cannot satisfy a
// caller that expects just that value.
TZipFailure FailureOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EZipError& e) {
        return e.Failure();
    }
    ADD_FAILURE() << "no EZipError";
    return TZipFailure::Failed;
}

class ZipArchiveTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        Source = Env.Root() + QStringLiteral("/source");
        // Two levels below the root, so a name that climbs out of the target lands in a folder the
        // tests can look into.
        Target = Env.Root() + QStringLiteral("/target/entry 7");
        Zip = Env.Root() + QStringLiteral("/7.zip");
        // Only the source folder is made. The target stays missing, so extraction has to create
        // it, and its absence later proves that nothing was written.
        QDir().mkpath(Source);
    }
    QString Source;
    QString Target;
    QString Zip;
};
} // namespace

TEST_F(ZipArchiveTest, FolderRoundTripKeepsBytesNamesFoldersAndTimesWithoutExecuteBits)
{
    QByteArray binary;
    // The product stays below 555 million and so fits an int. The remainder gives bytes from 0 to
    // 250, zero bytes included.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7919 % 251));
    WriteFile(Source + QStringLiteral("/notes ä.txt"), QByteArray("some text\n").repeated(500));
    WriteFile(Source + QStringLiteral("/docs/sub/picture.bin"), binary);
    WriteFile(Source + QStringLiteral("/docs/empty.txt"), QByteArray());
    WriteFile(Source + QStringLiteral("/unselected.txt"), "left out");
    // An empty folder appears in no file's path, so it survives only if it is stored as a member
    // of its own.
    QDir().mkpath(Source + QStringLiteral("/docs/nothing here"));
    // The link points to the folder that holds it; following it would go round without end.
    QFile::link(Source + QStringLiteral("/docs"), Source + QStringLiteral("/docs/loop")); // not followed
    const QString script = Source + QStringLiteral("/docs/run.sh");
    WriteFile(script, "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    // Zip's classic time field counts in steps of two seconds, so a time on the full minute comes
    // back exactly.
    const QDateTime stamp(QDate(2021, 6, 1), QTime(8, 30));
    {
        QFile f(Source + QStringLiteral("/notes ä.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    const int members =
        CreateArchive(Zip, Source, {{QStringLiteral("notes ä.txt"), false}, {QStringLiteral("docs"), true}});
    // Two files and two folders below docs, docs itself, the picture and the notes: seven members.
    // Folders count, while the link and the unselected file do not.
    EXPECT_EQ(members, 7);

    QStringList names;
    for (const StoredMember& m : StoredMembers(Zip)) {
        names.append(m.Name);
        EXPECT_EQ(m.Encryption, NoEncryption);
        // A folder's name ends in a slash and it has no data to compress, so only files are
        // checked.
        if (!m.Name.endsWith(QLatin1Char('/'))) {
            EXPECT_EQ(m.Compression, Deflated) << m.Name.toStdString();
        }
    }
    // Sorted because the order inside the archive is not part of the test.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("docs/"), QStringLiteral("docs/empty.txt"),
                                  QStringLiteral("docs/nothing here/"), QStringLiteral("docs/run.sh"),
                                  QStringLiteral("docs/sub/"), QStringLiteral("docs/sub/picture.bin"),
                                  QStringLiteral("notes ä.txt")}));

    const TExtractResult result = ExtractArchive(Zip, Target);
    EXPECT_EQ(result.Members, 7);
    // What must come out is read from the source folder itself, less the file that was not
    // selected and the link.
    QMap<QString, QByteArray> expected = FolderTree(Source);
    expected.remove(QStringLiteral("unselected.txt"));
    expected.remove(QStringLiteral("docs/loop")); // the link is not stored
    EXPECT_EQ(FolderTree(Target), expected);
    EXPECT_EQ(QFileInfo(Target + QStringLiteral("/notes ä.txt")).lastModified(), stamp);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(Target + QStringLiteral("/docs/run.sh")).constData(), &st), 0);
    // The mask covers the execute bits of owner, group and others. The script was stored from a
    // file with mode 0755 and must come out without any of them.
    EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(ZipArchiveTest, SelectionExtractsNamedFilesAndWholeFoldersIgnoringCase)
{
    WriteFile(Source + QStringLiteral("/page.htm"), "<html/>");
    WriteFile(Source + QStringLiteral("/page_files/style.css"), "css");
    WriteFile(Source + QStringLiteral("/page_files/img/a.png"), "png");
    // Shares its beginning with the folder page_files. A selection compared by prefix alone,
    // without the separator, would wrongly take it along.
    WriteFile(Source + QStringLiteral("/page_filesX.txt"), "not in the folder");
    WriteFile(Source + QStringLiteral("/other.txt"), "other");
    CreateArchive(Zip, Source,
                  {{QStringLiteral("page.htm"), false},
                   {QStringLiteral("page_files"), true},
                   {QStringLiteral("page_filesX.txt"), false},
                   {QStringLiteral("other.txt"), false}});

    const TExtractResult result = ExtractArchive(
        Zip, Target, {{QStringLiteral("PAGE.htm"), false}, {QStringLiteral("Page_Files"), true}});
    EXPECT_EQ(result.Members, 5); // the page, the folder, its sub-folder and two files
    // The selection was written in other letter cases, yet the files carry the names stored in the
    // archive.
    EXPECT_EQ(FolderTree(Target).keys(),
              (QStringList{QStringLiteral("page.htm"), QStringLiteral("page_files"),
                           QStringLiteral("page_files/img"), QStringLiteral("page_files/img/a.png"),
                           QStringLiteral("page_files/style.css")}));
    // A selection that finds nothing is no error; the count of 0 tells the caller.
    EXPECT_EQ(ExtractArchive(Zip, Target, {{QStringLiteral("missing.txt"), false}}).Members, 0);
}

TEST_F(ZipArchiveTest, PasswordEncryptsEveryFileWithAes256AndAWrongOneIsRecognised)
{
    WriteFile(Source + QStringLiteral("/secret.txt"), "secret");
    WriteFile(Source + QStringLiteral("/more/deep.txt"), "deep");
    const QString longPassword = QString(300, QLatin1Char('p'));
    CreateArchive(Zip, Source, {{QStringLiteral("secret.txt"), false}, {QStringLiteral("more"), true}},
                  {longPassword, 9});
    for (const StoredMember& m : StoredMembers(Zip))
        if (!m.Name.endsWith(QLatin1Char('/'))) {
            // Folder members carry no data and are left out of the check; each file must be
            // encrypted.
            EXPECT_EQ(m.Encryption, Aes256Encryption) << m.Name.toStdString();
        }

    EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target, {}, QStringLiteral("wrong")); }),
              TZipFailure::WrongPassword);
    // No password at all is reported like a wrong one, so a caller can ask for it in both cases.
    EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target); }), TZipFailure::WrongPassword);
    // The failed attempts must not leave the file behind, not even empty or in part.
    EXPECT_FALSE(QFile::exists(Target + QStringLiteral("/secret.txt")));
    // The password is used cut to 255 characters, for writing and reading alike.
    ExtractArchive(Zip, Target, {}, longPassword.left(255) + QStringLiteral("ignored"));
    // The 300 characters used for writing and the 262 used for reading share their first 255, so
    // both lead to the same key.
    EXPECT_EQ(ReadFile(Target + QStringLiteral("/secret.txt")), "secret");
    EXPECT_EQ(ReadFile(Target + QStringLiteral("/more/deep.txt")), "deep");
}

TEST_F(ZipArchiveTest, ArchivesOfOtherProgramsWithTraditionalEncryptionAndBackslashesAreRead)
{
    const QByteArray text = QByteArray("an old note\r\n").repeated(100);
    // Made by a zip tool of Windows: its "\\" separate folders.
    WriteRawArchive(Zip,
                    {{"old\\", {}, true, NoEncryption, 0, true},
                     {"old\\notes.txt", text, false, TraditionalEncryption, 0, true},
                     {"top.txt", "top", false, TraditionalEncryption, 0, true}},
                    "legacy");
    // The one-byte check lets about one wrong password in 256 through to the data: enough wrong ones
    // that some of them do, and each must still read as a wrong password.
    QStringList wrongs = {QStringLiteral("Legacy"), QString()};
    // With the two above this makes 1002 wrong passwords. At about one in 256, some four of them
    // pass the check byte of a member, and then only the damaged data shows the mistake.
    for (int i = 0; i < 1000; ++i)
        wrongs << QStringLiteral("wrong%1").arg(i);
    for (const QString& wrong : wrongs) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target, {}, wrong); }), TZipFailure::WrongPassword);
    }
    ExtractArchive(Zip, Target, {}, QStringLiteral("legacy"));
    EXPECT_EQ(ReadFile(Target + QStringLiteral("/old/notes.txt")), text);
    EXPECT_EQ(ReadFile(Target + QStringLiteral("/top.txt")), "top");
}

TEST_F(ZipArchiveTest, NamesLeavingTheFolderAreLeftOutAndNamedLinksAndDevicesRefuseTheArchive)
{
    // The parent of the target. From there "../x.txt" and "a/../../x.txt" would both become
    // /target/x.txt, which is looked for at the end of each round.
    const QString outside = Env.Root() + QStringLiteral("/target");
    struct Case
    {
        const char* Why;
        RawMember Member;
        bool Refused; // the member alone is left out; else the whole archive is refused
    };
    const Case cases[] = {
        {"parent folder", {"../x.txt", "evil"}, true},
        {"parent deeper down", {"a/../../x.txt", "evil"}, true},
        {"parent with backslashes, made on Windows",
         {"..\\x.txt", "evil", false, NoEncryption, 0, true},
         true},
        {"absolute", {"/tmp/lorvane-abs.txt", "evil"}, true},
        {"drive prefix, made on Windows", {"C:\\x.txt", "evil", false, NoEncryption, 0, true}, true},
        {"drive-relative, made on Windows", {"C:x.txt", "evil", false, NoEncryption, 0, true}, true},
        {"link", {"link", "/etc/passwd", false, NoEncryption, S_IFLNK | 0777}, false},
        {"device", {"dev", "", false, NoEncryption, S_IFCHR | 0666}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // Removes the target with its parent, so each case starts with nothing there and cannot
        // profit from files of the one before.
        QDir(outside).removeRecursively();
        // The bad member stands between two good ones: leaving it out must not stop the extraction
        // of the one behind it.
        WriteRawArchive(Zip, {{"good.txt", "good"}, c.Member, {"z/last.txt", "last"}});
        if (c.Refused) {
            const TExtractResult result = ExtractArchive(Zip, Target);
            // The name is reported as the archive stores it, with its backslashes or drive prefix.
            EXPECT_EQ(result.Refused, QStringList{QString::fromUtf8(c.Member.Name)});
            EXPECT_EQ(FolderTree(Target),
                      (QMap<QString, QByteArray>{{QStringLiteral("good.txt"), "good"},
                                                 {QStringLiteral("z"), "<folder>"},
                                                 {QStringLiteral("z/last.txt"), "last"}}));
            // Named only when the selection asks for it.
            EXPECT_TRUE(ExtractArchive(Zip, Target, {{QStringLiteral("good.txt"), false}}).Refused.isEmpty());
        } else {
            // Checked before anything is written.
            EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target); }), TZipFailure::UnsafeMember);
            // The good member comes before the link or device, so a check made member by member
            // would already have created the folder.
            EXPECT_FALSE(QFileInfo::exists(outside)) << "written below " << outside.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/lorvane-abs.txt")));
        EXPECT_FALSE(QFileInfo::exists(Env.Root() + QStringLiteral("/x.txt")));
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/x.txt")));
    }
}

TEST_F(ZipArchiveTest, StoredNamesComeBackByteForByteAndNamesTheArchiveCannotKeepAreLeftOutByName)
{
    // Names that are plain on Linux, though other systems read "\\", ":" or "%1" otherwise.
    const QList<QByteArray> kept = {"a\\b.txt",
                                    "c:notes.txt",
                                    "..\\up.txt",
                                    "Plan%2Fdraft %1.html",
                                    "line\nbreak\ttab.txt",
                                    "-rf",
                                    "--help.txt",
                                    "\xc3\xa4 \xf0\x9f\x93\x9d.txt"};
    // Left out are a byte that is not valid UTF-8 and two control characters. The newline and the
    // tab in the list above are kept all the same.
    const QList<QByteArray> refused = {"caf\xe9.txt", "bell\x01.txt", "esc\x1b[0m.txt"};
    QList<TZipItem> items;
    QMap<QByteArray, QByteArray> expected;
    // The kept names go in first and the refused ones after them, and the list of names left out
    // is later compared in this order.
    for (const QByteArray& name : kept + refused) {
        WriteRawFile(Source, name, "data of " + name);
        items.append({DecodeName(name), false});
        if (kept.contains(name))
            expected.insert(name, "data of " + name);
    }
    // The same below a folder whose own name holds "\\": what the folder holds is kept or left out alike.
    QDir().mkpath(Source + QStringLiteral("/dir\\sub"));
    WriteRawFile(Source + QStringLiteral("/dir\\sub"), "in\\side.txt", "inside");
    // The byte 0xFF makes the name invalid in UTF-8. Its folder is still stored, and only this
    // file is missing from it.
    WriteRawFile(Source + QStringLiteral("/dir\\sub"), "bad\xff.txt", "bad");
    items.append({QStringLiteral("dir\\sub"), true});
    expected.insert("dir\\sub", "<folder>");
    expected.insert("dir\\sub/in\\side.txt", "inside");

    QStringList left;
    CreateArchive(Zip, Source, items, {}, &left);
    QStringList refusedNames;
    for (const QByteArray& name : refused)
        refusedNames.append(DecodeName(name));
    // A file found inside a selected folder is reported with its path from the source folder,
    // after the names selected directly.
    refusedNames.append(QStringLiteral("dir\\sub/") + DecodeName("bad\xff.txt"));
    EXPECT_EQ(left, refusedNames);
    for (const StoredMember& m : StoredMembers(Zip)) {
        // The Unix mark is what lets extraction take a backslash or a colon as part of the name.
        // Without it "a\\b.txt" could come back as a folder with a file.
        EXPECT_TRUE(m.MadeOnUnix) << m.Name.toStdString();
        EXPECT_EQ(m.RawName, m.Name.toUtf8()) << "stored as UTF-8";
    }

    const TExtractResult result = ExtractArchive(Zip, Target);
    EXPECT_TRUE(result.Refused.isEmpty());
    EXPECT_EQ(RawFolderTree(Target), expected);
    // A selection names the members by their stored names.
    QDir(Target).removeRecursively();
    ExtractArchive(Zip, Target, {{QStringLiteral("c:notes.txt"), false}, {QStringLiteral("dir\\sub"), true}});
    // Selecting the folder brings its content along, and the backslash in the selection is not
    // read as a separator.
    EXPECT_EQ(RawFolderTree(Target).keys(),
              (QList<QByteArray>{"c:notes.txt", "dir\\sub", "dir\\sub/in\\side.txt"}));
}

TEST_F(ZipArchiveTest, BackslashesSeparateFoldersOnlyInNamesMadeOnOtherSystems)
{
    // An archive written before names were marked (libzip marks Unix itself) and members of Windows tools.
    WriteRawArchive(Zip, {{"unix\\name.txt", "u"},
                          {"d:unix.txt", "d"},
                          {"win\\sub\\name.txt", "w", false, NoEncryption, 0, true},
                          {"mixed/a\\b.txt", "m"}});
    ExtractArchive(Zip, Target);
    // The rule goes by member, not by archive: only the one marked as made on Windows is split at
    // its backslashes, into two folders and a file. In "mixed/a\\b.txt" the slash separates and
    // the backslash stays in the name.
    EXPECT_EQ(RawFolderTree(Target), (QMap<QByteArray, QByteArray>{{"unix\\name.txt", "u"},
                                                                   {"d:unix.txt", "d"},
                                                                   {"win", "<folder>"},
                                                                   {"win/sub", "<folder>"},
                                                                   {"win/sub/name.txt", "w"},
                                                                   {"mixed", "<folder>"},
                                                                   {"mixed/a\\b.txt", "m"}}));
}

TEST_F(ZipArchiveTest, TheTargetFolderIsTheOwnersAloneAndNeverALink)
{
    WriteRawArchive(Zip, {{"secret.txt", "s"}, {"docs/deep/secret.txt", "d"}});
    // None of these three folders exists yet, so extraction makes the whole path, and the ones on
    // the way must be as closed as the last.
    const QString made = Env.Root() + QStringLiteral("/made/on the way/7");
    ExtractArchive(Zip, made);
    for (const QString& folder :
         {QStringLiteral("/made"), QStringLiteral("/made/on the way"), QStringLiteral("/made/on the way/7"),
          QStringLiteral("/made/on the way/7/docs"), QStringLiteral("/made/on the way/7/docs/deep")}) {
        EXPECT_EQ(PermissionsOf(Env.Root() + folder), 0700) << folder.toStdString();
    }
    EXPECT_EQ(PermissionsOf(made + QStringLiteral("/secret.txt")), 0600);
    EXPECT_EQ(PermissionsOf(made + QStringLiteral("/docs/deep/secret.txt")), 0600);

    // The target itself a link: it is not followed.
    const QString outside = Env.Root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // Only the parent is made, so that the link can take the place of the target folder.
    QDir().mkpath(QFileInfo(Target).path());
    ASSERT_TRUE(QFile::link(outside, Target));
    EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target); }), TZipFailure::Failed);
    EXPECT_TRUE(FolderTree(outside).isEmpty());
}

TEST_F(ZipArchiveTest, LinksInTheTargetFolderAreReplacedOrRefusedNeverFollowed)
{
    const QString outside = Env.Root() + QStringLiteral("/outside");
    WriteFile(outside + QStringLiteral("/a.txt"), "outside");
    QDir().mkpath(Target);
    // A link where a file is to be written is replaced, while a link to a folder on the way to a
    // file, made in the next line, is refused.
    QFile::link(outside + QStringLiteral("/a.txt"), Target + QStringLiteral("/a.txt"));
    QFile::link(outside, Target + QStringLiteral("/docs"));

    WriteRawArchive(Zip, {{"a.txt", "from the archive"}});
    ExtractArchive(Zip, Target);
    EXPECT_FALSE(QFileInfo(Target + QStringLiteral("/a.txt")).isSymLink());
    // The new content is in a regular file of the target; writing through the link would have
    // changed the file outside instead.
    EXPECT_EQ(ReadFile(Target + QStringLiteral("/a.txt")), "from the archive");

    WriteRawArchive(Zip, {{"docs/a.txt", "through the link"}});
    EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target); }), TZipFailure::Failed);
    // Holds for both archives: neither the replaced file link nor the refused folder link led to
    // this file.
    EXPECT_EQ(ReadFile(outside + QStringLiteral("/a.txt")), "outside");
}

TEST_F(ZipArchiveTest, MembersLargerThanWhatIsReadAtOnceComeBackWholeBesideSmallOnes)
{
    // Data that does not compress, larger than one read of the archive, between small files; with and
    // without a password.
    QByteArray noise;
    quint32 state = 12345;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is well defined and the same on
        // each run. The top eight bits are taken because the low bits of such a generator repeat
        // after a short while.
        state = state * 1103515245u + 12345u;
        noise.append(char(state >> 24));
    }
    WriteFile(Source + QStringLiteral("/a.txt"), "first");
    WriteFile(Source + QStringLiteral("/big.bin"), noise);
    WriteFile(Source + QStringLiteral("/c.txt"), QByteArray("text ").repeated(300000));
    WriteFile(Source + QStringLiteral("/z.txt"), "last");
    const QList<TZipItem> items{{QStringLiteral("a.txt"), false},
                                {QStringLiteral("big.bin"), false},
                                {QStringLiteral("c.txt"), false},
                                {QStringLiteral("z.txt"), false}};
    for (const QString& password : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(password.toStdString());
        ASSERT_EQ(CreateArchive(Zip, Source, items, {password, 9}), 4);
        // Without this the second round could pass on files left by the first.
        QDir(Target).removeRecursively();
        const TExtractResult result = ExtractArchive(Zip, Target, {}, password);
        EXPECT_EQ(result.Members, 4);
        // "first" has 5 bytes, the noise 3145745, the repeated text 5 times 300000 and "last" 4,
        // together 4645754. The count is of unpacked bytes, so it is the same with and without a
        // password.
        EXPECT_EQ(result.Bytes, 5 + noise.size() + 1500000 + 4);
        EXPECT_EQ(FolderTree(Target), FolderTree(Source));
    }
}

TEST_F(ZipArchiveTest, MembersOfManyFoldersInAnyOrderLandInTheirFoldersAndReplaceWhatIsThere)
{
    // Members of 300 folders taking turns (more folders than are kept open at once), a deep one, and
    // files in the target already: one with a second hard link outside, one read-only.
    QList<RawMember> members;
    QMap<QString, QByteArray> expected;
    // The round is the outer loop, so neighbouring members lie in different folders, and a folder
    // comes back only after the 299 others.
    for (int round = 0; round < 2; ++round)
        for (int folder = 0; folder < 300; ++folder) {
            const QString name = QStringLiteral("part %1/file %2.txt").arg(folder).arg(round);
            const QByteArray data = name.toUtf8() + " of the archive";
            members.append(RawMember{name.toUtf8(), data});
            expected.insert(name, data);
            expected.insert(QStringLiteral("part %1").arg(folder), "<folder>");
        }
    members.append(RawMember{"a/b/c/d/deep.txt", "deep"});
    expected.insert(QStringLiteral("a/b/c/d/deep.txt"), "deep");
    // These folders are not members of the archive; they come into being on the way to the deep
    // file.
    for (const char* folder : {"a", "a/b", "a/b/c", "a/b/c/d"})
        expected.insert(QString::fromLatin1(folder), "<folder>");
    for (const char* name : {"linked.txt", "read-only.txt"}) {
        members.append(RawMember{name, QByteArray("new ") + name});
        expected.insert(QString::fromLatin1(name), QByteArray("new ") + name);
    }
    WriteRawArchive(Zip, members);

    const QString outside = Env.Root() + QStringLiteral("/outside.txt");
    WriteFile(outside, "outside");
    QDir().mkpath(Target);
    // Both names now stand for one file. Writing into it in place would also change the one
    // outside, so extraction has to put a new file there.
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(),
                     QFile::encodeName(Target + QStringLiteral("/linked.txt")).constData()),
              0);
    WriteFile(Target + QStringLiteral("/read-only.txt"), "old");
    ::chmod(QFile::encodeName(Target + QStringLiteral("/read-only.txt")).constData(), 0400);

    // 600 files in turn, the deep one and the two that replace others: 603. Folders that only
    // follow from paths are not counted.
    EXPECT_EQ(ExtractArchive(Zip, Target).Members, int(members.size()));
    EXPECT_EQ(FolderTree(Target), expected);
    EXPECT_EQ(ReadFile(outside), "outside");
    // The old file had mode 0400. The new mode shows that it was replaced and did not pass on its
    // permissions.
    EXPECT_EQ(PermissionsOf(Target + QStringLiteral("/read-only.txt")), 0600);
    EXPECT_EQ(PermissionsOf(Target + QStringLiteral("/part 299")), 0700);
}

TEST_F(ZipArchiveTest, ExtractionNeedingMoreThanTheFreeSpaceWritesNothing)
{
    // Each file fits into the 1000 free bytes set below, but the 1200 of both do not, so the sum
    // must be known before the first one is written.
    WriteRawArchive(Zip, {{"a.txt", QByteArray(600, 'a')}, {"b.txt", QByteArray(600, 'b')}});
    const TFreeSpaceQuery previous = SetFreeSpaceQuery([](const QString&) { return qint64(1000); });
    EXPECT_EQ(FailureOf([&] { ExtractArchive(Zip, Target); }), TZipFailure::NoSpace);
    EXPECT_FALSE(QFileInfo::exists(Target));
    // Only the selected members count towards the space needed: 600 of 1000 bytes.
    EXPECT_EQ(ExtractArchive(Zip, Target, {{QStringLiteral("a.txt"), false}}).Bytes, 600);
    // The replacement outlasts the call that set it, so the earlier query is put back for whatever
    // extracts next.
    SetFreeSpaceQuery(previous);
}

TEST_F(ZipArchiveTest, FailedCreationKeepsTheOldArchiveAndNothingToAddWritesNoFile)
{
    WriteFile(Source + QStringLiteral("/a.txt"), "a");
    CreateArchive(Zip, Source, {{QStringLiteral("a.txt"), false}});
    const QByteArray before = ReadFile(Zip);

    EXPECT_EQ(FailureOf([&] {
                  CreateArchive(Zip, Source, {{QStringLiteral("gone.txt"), false}});
              }),
              TZipFailure::Failed);
    // The old archive must be the same byte for byte, so a new one may take its place only once it
    // is complete.
    EXPECT_EQ(ReadFile(Zip), before);

    QDir().mkpath(Env.Root() + QStringLiteral("/elsewhere"));
    // A link is not stored, so this selection leaves nothing to write. That is reported as Empty,
    // and no archive without members is left on the disk.
    QFile::link(Env.Root() + QStringLiteral("/elsewhere"), Source + QStringLiteral("/folder link"));
    const QString other = Env.Root() + QStringLiteral("/other.zip");
    EXPECT_EQ(FailureOf([&] {
                  CreateArchive(other, Source, {{QStringLiteral("folder link"), false}});
              }),
              TZipFailure::Empty);
    EXPECT_FALSE(QFileInfo::exists(other));

    const QString broken = Env.Root() + QStringLiteral("/broken.zip");
    // A zip file keeps its directory of members at the end, so the first half alone cannot be
    // opened as an archive.
    WriteFile(broken, before.left(before.size() / 2));
    EXPECT_EQ(FailureOf([&] { ExtractArchive(broken, Target); }), TZipFailure::Failed);
}
