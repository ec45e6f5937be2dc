// The checks before anything is deleted: which folders may go, and which lists of installed files
// are believed.
#include "Installation.h"

#include "TestEnv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using Installation::TFolderKind;

namespace {
// A folder that holds the three programs.
void MakeProgramFolder(const QString& Folder)
{
    // Taking the names from ProgramNames() keeps this folder in step with what the checks look
    // for. Calling it again puts back a program that a test has removed.
    for (const QString& program : Installation::ProgramNames())
        WriteFile(Folder + QLatin1Char('/') + program, "program");
}
} // namespace

TEST(InstallationTest, FoldersThatMayBeDeleted)
{
    TestEnv env;
    const QString root = env.Root();
    const QString home = root + QStringLiteral("/users/me");
    // Moves the home folder into the temporary root, so that the refusals of home and its parents
    // can be tried on folders made for this test.
    const FakeHome fakeHome(home);
    const QString programs = root + QStringLiteral("/prefix/lib/lorvane");
    MakeProgramFolder(programs);
    const QString plain = root + QStringLiteral("/plain");
    ASSERT_TRUE(QDir().mkpath(plain));
    WriteFile(root + QStringLiteral("/file"), "x");
    ASSERT_TRUE(QFile::link(programs, root + QStringLiteral("/link")));
    // Leads to the parent of home, which makes up/me a second path to home whose last part is not
    // itself a link.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/users"), root + QStringLiteral("/up")));

    const struct
    {
        QString Path;
        // Passed to CheckFolder() to demand that the folder holds the programs. The folder "plain"
        // shows the difference: with true it is refused, with false it is accepted as a folder.
        bool HoldsPrograms;
        TFolderKind Expected;
    } cases[] = {
        {QString(), false, TFolderKind::Refused},
        {QStringLiteral("/"), false, TFolderKind::Refused},
        {home, false, TFolderKind::Refused},
        {home + QStringLiteral("/sub/.."), false, TFolderKind::Refused},
        {root + QStringLiteral("/users"), false, TFolderKind::Refused},     // a parent of home
        {root + QStringLiteral("/up/me"), false, TFolderKind::Refused},     // home through a link above
        {root + QStringLiteral("/up"), false, TFolderKind::Link},           // a link to a parent of home
        {QStringLiteral("prefix/lib/lorvane"), true, TFolderKind::Refused}, // relative
        {root + QStringLiteral("/missing"), false, TFolderKind::Refused},
        {root + QStringLiteral("/file"), false, TFolderKind::Refused},
        {plain, true, TFolderKind::Refused}, // without our programs
        {plain, false, TFolderKind::Folder},
        {root + QStringLiteral("/link"), true, TFolderKind::Link},
        {programs, true, TFolderKind::Folder},
        {root + QStringLiteral("/prefix"), false, TFolderKind::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        QString canonical;
        QString error;
        const TFolderKind kind = Installation::CheckFolder(c.Path, c.HoldsPrograms, canonical, &error);
        EXPECT_EQ(kind, c.Expected) << error.toStdString();
        // The error text must be set exactly when the folder is refused. Both kinds that are
        // accepted, Folder and Link, have to leave it empty.
        EXPECT_EQ(error.isEmpty(), kind != TFolderKind::Refused);
    }
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/up/me"))) << "nothing is touched by a check";
}

TEST(InstallationTest, ListsOfInstalledFiles)
{
    TestEnv env;
    const QString prefix = env.Root() + QStringLiteral("/prefix");
    const QString programs = prefix + QStringLiteral("/lib/lorvane");
    MakeProgramFolder(programs);
    // The comment and the blank line must be skipped. The program line names the program folder
    // relative to the prefix, so taking lib/lorvane off the end of the folder's own path yields
    // the prefix.
    const QByteArray head = "# comment\n\nprogram lib/lorvane\n";

    // The invalid rows break one rule apiece. A second program line is refused even when it
    // repeats the first, and so is a program path that uses up the whole folder path and leaves no
    // prefix; mid(1) drops its leading slash so that it is not refused merely as absolute. The
    // path share/../../outside begins inside the prefix but climbs out of it.
    const struct
    {
        const char* Name;
        QByteArray Lines;
        bool Valid;
    } cases[] = {
        {"valid", head + "folder share\nfile share/a b.desktop\nfolder share/icons/x\nfolder lib/lorvane\n",
         true},
        {"no program line", "file lib/lorvane/Lorvane\n", false},
        {"two program lines", head + "program lib/lorvane\n", false},
        {"program elsewhere", "program lib/other\n", false},
        {"program is the whole path", "program " + QFile::encodeName(programs.mid(1)) + "\n", false},
        {"unknown kind", head + "link share/x\n", false},
        {"no path", head + "file\n", false},
        {"absolute path", head + "file /etc/passwd\n", false},
        {"leaves the prefix", head + "file ../outside\n", false},
        {"not clean", head + "file share/../../outside\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(programs + QLatin1Char('/') + Installation::ManifestName, c.Lines);
        // This holds for the invalid rows too: HasManifest() tells that a list is there, and only
        // ReadManifest() judges its contents.
        ASSERT_TRUE(Installation::HasManifest(programs));
        Installation::TInstalledFiles files;
        QString error;
        EXPECT_EQ(Installation::ReadManifest(programs, files, &error), c.Valid) << error.toStdString();
        if (!c.Valid) {
            // A refused list must hand over no paths at all, so a caller cannot act on the part
            // read before the bad line.
            EXPECT_TRUE(files.Files.isEmpty() && files.Folders.isEmpty());
            continue;
        }
        EXPECT_EQ(files.Prefix, prefix);
        EXPECT_EQ(files.ProgramFolder, programs);
        EXPECT_EQ(files.Files, QStringList{prefix + QStringLiteral("/share/a b.desktop")});
        // The list names share first, yet it comes back last: share/icons/x has three levels,
        // lib/lorvane two and share one. Removing folders in this order reaches a folder before
        // its parent, which can only be empty once its subfolders are gone.
        EXPECT_EQ(files.Folders,
                  (QStringList{prefix + QStringLiteral("/share/icons/x"),
                               prefix + QStringLiteral("/lib/lorvane"), prefix + QStringLiteral("/share")}))
            << "the deepest first";
    }

    // A list in a folder without the programs, or in a folder that is a link, is not believed.
    QFile::remove(programs + QStringLiteral("/LorvaneDBInit"));
    Installation::TInstalledFiles files;
    EXPECT_FALSE(Installation::ReadManifest(programs, files));
    // Restores the program removed above, so the link made next leads to a complete program
    // folder.
    MakeProgramFolder(programs);
    ASSERT_TRUE(QFile::link(programs, env.Root() + QStringLiteral("/link")));
    EXPECT_FALSE(Installation::ReadManifest(env.Root() + QStringLiteral("/link"), files));
    // The list lies deeper, in prefix/lib/lorvane; HasManifest() looks only in the folder it is
    // given.
    EXPECT_FALSE(Installation::HasManifest(env.Root()));
}
