// Entries stored into and extracted from a real database through real archives: round trips, when the
// archive is rebuilt, passwords, archives of other programs, hostile archives and failed stores.
#include "EntryFixture.h"

#include "StringResources.h"

#include "ChildProcess.h"

#include "TestFiles.h"
#include "TestZips.h"

#include "shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace StringResources;
using namespace TestZips;

namespace {
// Stores entries with Save, brings them back with ExtractEntry or the fixture's Load, and compares
// database rows, archive members and the files in the working folder with what went in. Rows are
// read through Other, a connection apart from the one that stores, so a check sees what really
// reached the database. Passwords and button presses come from queues in Ui, which a test must
// fill before the call that asks. Where a test runs a table of cases, they share the database, the
// settings and the recorded messages, so a case has to undo what would disturb the next one.
class EntryStorageTest : public EntryTest
{
protected:
    // Stores a new entry holding Files (all selected); answers its code.
    int StoreNew(const QMap<QString, QByteArray>& Files, const QString& Password = {})
    {
        auto entry = NewEntry();
        Fill(*entry, Files);
        // An empty password leaves the entry unprotected; otherwise both the flag and the text are
        // set before the save, which builds the archive.
        if (!Password.isEmpty()) {
            entry->SetPasswordProtected(true);
            entry->SetPassword(Password);
        }
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
        // failed save the code is still answered and the caller goes on.
        EXPECT_TRUE(entry->Save());
        return entry->Code();
    }

    // The stored archive's members.
    QList<StoredMember> StoredArchive(int Code)
    {
        // The archive is copied out as it is stored and read from this copy, so its members can be
        // checked without going through ExtractEntry, and without a password even when they are
        // encrypted.
        const QString file = Env.Root() + u"/stored.zip"_s;
        EXPECT_TRUE(Gateway.SaveEntryItemsToFile(Code, file));
        return StoredMembers(file);
    }

    // Answers one line for each row as "name type size", where type 1 is a file and 2 a folder:
    // "page_files 2 0". The order is the database's, so a caller comparing with a list sorted by
    // Qt sorts both sides itself.
    QStringList StoredFileRows(int Code)
    {
        QStringList rows;
        SqlStatement st(Other,
                        u"SELECT Name, Type, FileSize FROM EntryFiles WHERE Entry = ?1 ORDER BY Name"_s);
        st.Bind(1, Code);
        // Names may themselves hold "%1" or "%2F", so the three values go into one arg call, which
        // fills the markers in a single pass; chained calls would also replace markers inside the
        // name.
        while (st.Step())
            rows.append(
                u"%1 %2 %3"_s.arg(st.Text(0), QString::number(st.Int64(1)), QString::number(st.Int64(2))));
        return rows;
    }

    // Balloons and password questions are recorded in the same list, so a test that counts or
    // reads message boxes needs this filtered view. The order of showing is kept: the first text
    // is the first box.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const FakeUiServices::Shown& shown : Ui.Messages())
            if (shown.What == FakeUiServices::Shown::Box)
                texts.append(shown.Text);
        return texts;
    }

    // Turns the three outcomes of an extraction into one string to compare: empty for success,
    // "<abort>" for a silent abort, otherwise the exception's message. Handlers are tried in
    // order, so the one for EAbort has to stand before the general one.
    QString ExtractionError(int Code)
    {
        auto entry = std::make_unique<TEntryData>(*Main, false);
        entry->SetCode(Code);
        try {
            DB.ExtractEntry(*entry);
        } catch (const EAbort&) {
            return u"<abort>"_s;
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }
};
} // namespace

TEST_F(EntryStorageTest, StoreThenExtractGivesTheSameBytesNamesAndFolders)
{
    QByteArray picture;
    // The product is taken in 64 bits because 299999 * 7919 = 2375692081 no longer fits an int.
    // The remainder runs through byte values 0 to 252, zero included, so a path that treated the
    // content as text would show.
    for (int i = 0; i < 300000; ++i)
        picture.append(char((qint64(i) * 7919) % 253));
    Main->FNotifyEntryChanges = true;
    auto entry = NewEntry();
    Fill(*entry, {{u"notes ä.txt"_s, QByteArray("Notes\n").repeated(1000)},
                  {u"page.html"_s, "<html>page</html>"},
                  {u"page_files/img/logo.png"_s, picture},
                  {u"page_files/empty folder/"_s, {}},
                  {u"empty.txt"_s, {}},
                  {u"kept out.txt"_s, "not stored"}});
    entry->FolderFiles().SetSelectedByName(u"kept out.txt"_s, false);
    // Taken before the save, because storing removes the stored files from the working folder. It
    // also holds "kept out.txt", which is deselected but still on disk.
    QMap<QString, QByteArray> stored = FolderTree(entry->GetFolder());
    entry->SetTitle(u"Round trip"_s);

    ASSERT_TRUE(entry->Save());
    // An ASSERT, since the next lines index the first message.
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Balloon);
    EXPECT_EQ(Ui.Messages()[0].Title, u"[Lorvane]:"_s);
    EXPECT_EQ(Ui.Messages()[0].Text, SFilesStoredUnderTitle().arg(u"Round trip"_s));
    EXPECT_EQ(Ui.BusyCursorsShown(), 1);
    // One cursor shown and none still held means that the save gave back what it took.
    EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
    EXPECT_FALSE(entry->IsModified());
    const int code = entry->Code();
    // Rows exist for top-level items alone: page_files is one folder row of size 0, whatever lies
    // inside it. The sizes are bytes before compression, such as 6 * 1000 = 6000 for the notes.
    EXPECT_EQ(StoredFileRows(code), (QStringList{u"empty.txt 1 0"_s, u"notes ä.txt 1 6000"_s,
                                                 u"page.html 1 17"_s, u"page_files 2 0"_s}));
    // Members are named from the working folder, with "/"; the built archive is gone, and so are the
    // stored files (an entry stored without an editor leaves its working folder).
    QStringList members;
    for (const StoredMember& m : StoredArchive(code))
        members.append(m.Name);
    // The order of members inside the archive is no part of what is promised here, so the names
    // are sorted before comparing.
    members.sort();
    EXPECT_EQ(members, (QStringList{u"empty.txt"_s, u"notes ä.txt"_s, u"page.html"_s, u"page_files/"_s,
                                    u"page_files/empty folder/"_s, u"page_files/img/"_s,
                                    u"page_files/img/logo.png"_s}));
    EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
    EXPECT_EQ(FolderTree(entry->GetFolder()), (QMap<QString, QByteArray>{{u"kept out.txt"_s, "not stored"}}));
    entry.reset();

    auto loaded = Load(code);
    // The snapshot includes "kept out.txt" although it was never stored: the store left it in the
    // folder, and the extraction goes to the same folder and leaves it alone. A clean-out of the
    // folder before extraction would fail here.
    EXPECT_EQ(FolderTree(loaded->GetFolder()), stored);
    EXPECT_EQ(loaded->Title(), u"Round trip"_s);
    EXPECT_FALSE(loaded->IsModified());
    EXPECT_FALSE(QFileInfo::exists(loaded->GetZipFileName()));
    // The stored list and the selection of the folder list agree; the file not stored is not selected.
    EXPECT_EQ(loaded->EntryFiles().Count(), 4);
    EXPECT_EQ(loaded->FolderFiles().SelectedCount(), 4);
    EXPECT_FALSE(loaded->FolderFiles().IsSelected(loaded->FolderFiles().IndexOf(u"kept out.txt"_s)));
}

// Each case stores a fresh entry, loads it, makes one change and saves under a statement trace.
// The word "zeroblob" in the traced SQL tells that room for a new archive was reserved. The entry
// is then extracted from scratch, which shows that the archive holds the right content whether it
// was rebuilt or kept.
TEST_F(EntryStorageTest, TheArchiveIsRebuiltOnlyWhenTheFilesTheSelectionOrThePasswordChanged)
{
    struct Case
    {
        const char* Name;
        std::function<void(TEntryData&)> Change;
        bool Rebuilt;
        QMap<QString, QByteArray> Stored; // what an extraction gives afterwards
        QString Password;
    };
    // Wraps a write to the working folder so that the folder list is scanned again afterwards, as
    // the entry is not told of changes made on disk. Write is captured by value because the
    // returned function outlives the parameter.
    const auto rescanAfter = [](const std::function<void(const QString&)>& Write) {
        return [Write](TEntryData& e) {
            Write(e.GetFolder());
            e.FolderFiles().RescanFolder();
        };
    };
    const QMap<QString, QByteArray> both{{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}};
    const Case cases[] = {
        {"title only", [](TEntryData& e) { e.SetTitle(u"New title"_s); }, false, both, {}},
        {"a file written",
         rescanAfter([](const QString& folder) {
             WriteFile(folder + u"a.txt"_s, "changed");
             QFile f(folder + u"a.txt"_s);
             // ReadWrite opens the file for setFileTime without emptying it, which WriteOnly alone
             // would do. The time is put 60 seconds ahead so that it differs from the loaded one
             // even when both writes fall within the same tick of the file system's clock.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
         }),
         true,
         {{u"a.txt"_s, "changed"}, {u"b.txt"_s, "b"}},
         {}},
        {"a file added",
         rescanAfter([](const QString& folder) { WriteFile(folder + u"c.txt"_s, "c"); }),
         true,
         {{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}, {u"c.txt"_s, "c"}},
         {}},
        {"a file deselected",
         [](TEntryData& e) { e.FolderFiles().SetSelectedByName(u"b.txt"_s, false); },
         true,
         {{u"a.txt"_s, "a"}},
         {}},
        {"a password given",
         [](TEntryData& e) {
             e.SetPasswordProtected(true);
             e.SetPassword(u"pw"_s);
         },
         true, both, u"pw"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int code = StoreNew(both);
        auto entry = Load(code);
        entry->SetDeleteFilesAfterStore(false); // as in an editor
        // Joins the codes of all rows into one value, so a single comparison after the save tells
        // whether the rows were written anew.
        const QVariant codesBefore =
            Scalar(u"SELECT group_concat(Code) FROM EntryFiles WHERE Entry = ?1"_s, {code});
        c.Change(*entry);
        // Started after the load and the change, so that it records the statements of the save and
        // not those that came before.
        StatementTrace trace(Gateway.GetConnection());
        ASSERT_TRUE(entry->Save());
        EXPECT_EQ(trace.Statements().join(u'\n').contains(u"zeroblob"_s), c.Rebuilt);
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        // Every save rewrites the file rows with new codes and dates the entry.
        EXPECT_NE(Scalar(u"SELECT group_concat(Code) FROM EntryFiles WHERE Entry = ?1"_s, {code}),
                  codesBefore);
        // The first ten characters are the yyyy-MM-dd part, so a time behind the date does not
        // matter.
        EXPECT_EQ(Scalar(u"SELECT DateModified FROM Entries WHERE Code = ?1"_s, {code}).toString().left(10),
                  TdmMain::CurrentDate().toString(Qt::ISODate));

        entry.reset();
        // The files stayed on disk because deletion after the store was turned off. Without this
        // removal the deselected b.txt would still be found, and unchanged files could pass
        // without having been extracted.
        QDir(Main->ExtractFolder() + QString::number(code)).removeRecursively();
        if (!c.Password.isEmpty())
            Ui.QueueText(c.Password);
        EXPECT_EQ(FolderTree(Load(code)->GetFolder()), c.Stored);
    }
}

// Runs one entry through a wrong password, a cancelled question and the right password in turn,
// looking at the folder after the failures as well as after the success.
TEST_F(EntryStorageTest, AProtectedEntryNeedsItsPasswordAndLeavesNoDecryptedFilesBehind)
{
    const int code = StoreNew({{u"secret.txt"_s, "top secret"}}, u"s3cret"_s);
    // Drops what the store showed, so that the single message counted below is the password
    // question. That count also shows that copying out the archive asked for nothing.
    Ui.ClearMessages();
    for (const StoredMember& m : StoredArchive(code))
        EXPECT_EQ(m.Encryption, Aes256Encryption);
    // A file left from an earlier extraction must not pass for this one.
    const QString folder = Main->ExtractFolder() + QString::number(code) + u'/';
    WriteFile(folder + u"secret.txt"_s, "leftover");

    Ui.QueueText(u"wrong"_s);
    // A wrong password ends in an exception with its own message, unlike the cancelled question
    // below, which aborts without one.
    EXPECT_EQ(ExtractionError(code), SEntryCouldNotBeExtracted());
    // The leftover of the same name is gone too, so a failed extraction cannot be mistaken for a
    // successful one by looking at the folder.
    EXPECT_TRUE(FolderTree(folder).isEmpty());
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Password);
    EXPECT_EQ(Ui.Messages()[0].Text, QString::number(code));

    Ui.QueueText(std::nullopt); // cancelled: a silent abort
    EXPECT_EQ(ExtractionError(code), u"<abort>"_s);
    EXPECT_TRUE(BoxTexts().isEmpty());

    Ui.QueueText(u"s3cret"_s);
    auto entry = Load(code);
    EXPECT_EQ(ReadFile(folder + u"secret.txt"_s), "top secret");
    EXPECT_EQ(entry->Password(), u"s3cret"_s);
    // Closing the entry deletes its decrypted files whatever the clean-up setting says.
    Main->FCleanupTemporaryFiles = 2;
    entry->DeleteExtractedFiles();
    EXPECT_TRUE(FolderTree(folder).isEmpty());
}

// With setting 0 closing an entry empties its folder, with 1 and 2 the files stay for a later
// clean-up, and a folder override keeps them even with 0, since that folder may hold files of the
// user.
TEST_F(EntryStorageTest, ExtractedFilesGoAtCloseOnlyFromTheEntrysOwnFolderAsTheSettingSays)
{
    struct Case
    {
        const char* Name;
        quint8 Cleanup;
        bool Override;
        bool Deleted;
    };
    const Case cases[] = {
        {"when each entry is closed", 0, false, true},
        {"at program exit", 1, false, false},
        {"at start", 2, false, false},
        {"a folder override (the monitored folder)", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto entry = NewEntry();
        // Has to come before the writes below, because GetFolder then answers the monitored folder
        // and the files land there.
        if (c.Override)
            entry->SetFolderOverride(Main->MonitoredFolder());
        WriteFile(entry->GetFolder() + u"doc.txt"_s, "d");
        // A file one level down, so that the deletion has to reach into subfolders.
        WriteFile(entry->GetFolder() + u"sub/deep.txt"_s, "d");
        Main->FCleanupTemporaryFiles = c.Cleanup;
        entry->DeleteExtractedFiles();
        EXPECT_EQ(FolderTree(entry->GetFolder()).isEmpty(), c.Deleted);
        // The contents go, but the working folder itself stays and can be used again.
        EXPECT_TRUE(QFileInfo(entry->GetFolder()).isDir());
        QDir(Main->MonitoredFolder()).removeRecursively();
    }
}

TEST_F(EntryStorageTest, ArchivesOfOtherProgramsWithTraditionalEncryptionAndBackslashesAreRead)
{
    const QString zip = Env.Root() + u"/legacy.zip"_s;
    // The last value marks a member as made on Windows, where a backslash separates folders:
    // "docs\report.txt" becomes report.txt in docs. Without the mark a backslash is an ordinary
    // character, as the names kept further down show.
    WriteRawArchive(zip,
                    {{"docs\\", {}, true, NoEncryption, 0, true},
                     {"docs\\report.txt", QByteArray("old report\r\n").repeated(50), false,
                      TraditionalEncryption, 0, true},
                     {"note.txt", "note", false, TraditionalEncryption, 0, true}},
                    "legacy");
    AddEntryWithArchive(5001, zip, true, {u"docs"_s, u"note.txt"_s});
    Ui.QueueText(u"legacy"_s);
    auto entry = Load(5001);
    // FolderTree gives a folder the content "<folder>". The report keeps its "\r\n" line ends, so
    // the bytes are not converted as text.
    EXPECT_EQ(FolderTree(entry->GetFolder()),
              (QMap<QString, QByteArray>{{u"docs"_s, "<folder>"},
                                         {u"docs/report.txt"_s, QByteArray("old report\r\n").repeated(50)},
                                         {u"note.txt"_s, "note"}}));
}

// There are two outcomes. A member whose name leads out of the folder is left out and named in a
// warning while good.txt is still extracted. A link or a damaged archive stops the whole
// extraction, and then not even good.txt remains.
TEST_F(EntryStorageTest, HostileOrBrokenArchivesWriteNothingOutsideAndNameWhatIsLeftOut)
{
    const QString zip = Env.Root() + u"/hostile.zip"_s;
    const QByteArray absolute = QFile::encodeName(Env.Root() + u"/x.txt"_s);
    struct Case
    {
        const char* Name;
        std::function<void()> Make;
        QByteArray LeftOut; // the one member left out, named; empty: the extraction stops
    };
    const Case cases[] = {
        {"a name going up",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {"../x.txt", "evil"}});
         },
         "../x.txt"},
        {"a name going up with backslashes, made on Windows",
         [&] {
             // The mark for Windows makes this a name going up; in an archive made on Unix
             // "..\x.txt" would be a plain file name.
             WriteRawArchive(zip, {{"good.txt", "g"}, {"..\\x.txt", "evil", false, NoEncryption, 0, true}});
         },
         "..\\x.txt"},
        {"an absolute name",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {absolute, "evil"}});
         },
         absolute},
        {"a link",
         [&] {
             // 0120777 is the Unix mode of a symbolic link with full permissions, and the data of
             // such a member is the link's target, here /etc.
             WriteRawArchive(zip, {{"good.txt", "g"}, {"x.txt", "/etc", false, NoEncryption, 0120777}});
         },
         {}},
        {"a truncated archive",
         [&] {
             WriteRawArchive(zip, {{"good.txt", QByteArray("g").repeated(5000)}});
             const QByteArray whole = ReadFile(zip);
             // A zip file keeps its directory at the end, so losing the last 30 bytes takes the
             // 22-byte end record and a piece of the directory before it, while the data of
             // good.txt is still whole.
             WriteFile(zip, whole.left(whole.size() - 30));
         },
         {}},
    };
    int code = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        // The code is raised first, so the cases use 6001, 6002 and so on. Each has its own folder
        // and cannot find files of the one before.
        AddEntryWithArchive(++code, zip, false, {u"good.txt"_s});
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        const QString folder = Main->ExtractFolder() + QString::number(code);
        if (c.LeftOut.isEmpty()) {
            EXPECT_EQ(ExtractionError(code), u"<abort>"_s);
            ASSERT_EQ(BoxTexts().size(), 1);
            // The detail within the message depends on the archive, so the comparison uses the
            // text with an empty detail and without its last character.
            EXPECT_TRUE(BoxTexts().last().startsWith(SErrorExtractingFiles().arg(QString()).chopped(1)));
            EXPECT_TRUE(FolderTree(folder).isEmpty());
        } else {
            EXPECT_EQ(ExtractionError(code), QString());
            EXPECT_EQ(BoxTexts(), QStringList{SFilesNotExtracted().arg(QString::fromUtf8(c.LeftOut))});
            EXPECT_EQ(FolderTree(folder).keys(), QStringList{u"good.txt"_s});
        }
        EXPECT_EQ(Ui.Messages().last().Type, TMsgDlgType::mtWarning);
        // These are the two places the names lead to: "../x.txt" from the entry's folder ends up
        // in the extract folder, and the absolute name points into the test's root.
        EXPECT_FALSE(QFileInfo::exists(Main->ExtractFolder() + u"x.txt"_s));
        EXPECT_FALSE(QFileInfo::exists(Env.Root() + u"/x.txt"_s));
        Ui.ClearMessages();
    }
}

// Covers the two ways of partial extraction, by one name and by the selected items of a list. Both
// bring the page_files folder along with the page although it is neither named nor selected, and
// the capitals in ".HTM" do not hinder that.
TEST_F(EntryStorageTest, OneFileComesBackWithThePagesCompanionFolderAndEmptyFilesAreNoError)
{
    const int code = StoreNew({{u"page.HTM"_s, "<html/>"},
                               {u"page_files/a.css"_s, "css"},
                               {u"other.txt"_s, "other"},
                               {u"empty.txt"_s, {}}});
    auto entry = std::make_unique<TEntryData>(*Main, false);
    entry->SetCode(code);
    DB.ExtractEntry(*entry, u"page.HTM"_s, nullptr, EntryItemFile);
    EXPECT_EQ(FolderTree(entry->GetFolder()).keys(),
              (QStringList{u"page.HTM"_s, u"page_files"_s, u"page_files/a.css"_s}));

    // The selected stored items of a list, each with what belongs to it.
    TEntryFiles& stored = entry->EntryFiles();
    stored.LoadEntry(code); // all its rows: a partial extraction leaves the others out of the list
    stored.SetSelectedByName(u"page.HTM"_s, true);
    stored.SetSelectedByName(u"empty.txt"_s, true);
    // Clears the result of the first extraction, which would otherwise supply the page's files for
    // the check below.
    QDir(entry->GetFolder()).removeRecursively();
    // With an empty name the selection in the passed list decides; other.txt is not selected and
    // stays out.
    DB.ExtractEntry(*entry, {}, &stored);
    EXPECT_EQ(FolderTree(entry->GetFolder()).keys(),
              (QStringList{u"empty.txt"_s, u"page.HTM"_s, u"page_files"_s, u"page_files/a.css"_s}));

    // The archive's only member has no bytes, so an extraction that writes no data at all still
    // has to count as a success.
    const int empty = StoreNew({{u"nothing.txt"_s, {}}});
    EXPECT_EQ(FolderTree(Load(empty)->GetFolder()), (QMap<QString, QByteArray>{{u"nothing.txt"_s, {}}}));
}

// The cases fail at different stages: before an archive is made, while it is built, and when it is
// put into the database. In each of them Save answers false after two boxes, first the reason and
// then that the entry was not saved.
TEST_F(EntryStorageTest, AFailedStoreWritesNothingAndSaysWhy)
{
    struct Case
    {
        const char* Name;
        std::function<void(TEntryData&)> Prepare;
        QString Message;
    };
    const QString missing = Env.Root() + u"/no compression folder"_s;
    const Case cases[] = {
        {"no selected file", [](TEntryData& e) { e.FolderFiles().SelectNone(); }, SMustStoreAtLeastOneFile()},
        {"no compression folder", [&](TEntryData&) { Main->SetFolder(TAppFolder::Compression, missing); },
         SErrorCompressingFiles().arg(SCompressionFolderMissing().arg(missing))},
        {"an archive larger than an entry holds",
         [&](TEntryData&) { sqlite3_limit(Gateway.GetConnection().Handle(), SQLITE_LIMIT_LENGTH, 4000); },
         SErrorStoringCompressedFile().arg(SCompressedFileTooLarge().arg(u"<size>"_s).arg(4000))},
    };
    const QString compression = Main->CompressionFolder();
    // A negative value leaves the limit as it is and answers the current one, which is needed to
    // restore it after each case.
    const int limit = sqlite3_limit(Gateway.GetConnection().Handle(), SQLITE_LIMIT_LENGTH, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto entry = NewEntry();
        QByteArray noise(20000, Qt::Uninitialized); // does not compress
        // The fixed seed gives the same bytes in each run. The count is in 32-bit units, 20000 / 4
        // = 5000, so the size must be a multiple of four. Random data stays near 20000 bytes in
        // the archive, well above the limit of 4000.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        Fill(*entry, {{u"noise.bin"_s, noise}});
        c.Prepare(*entry);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        EXPECT_FALSE(entry->Save());
        ASSERT_EQ(BoxTexts().size(), 2);
        // The archive's size is not known beforehand: the text around it must match.
        const QStringList around = c.Message.split(u"<size>"_s);
        // A message without "<size>" splits into a single part, which is then both the first and
        // the last, so the box has to begin and end with the whole text.
        EXPECT_TRUE(BoxTexts()[0].startsWith(around.first()) && BoxTexts()[0].endsWith(around.last()))
            << BoxTexts()[0].toStdString();
        EXPECT_EQ(BoxTexts()[1], SEntryNotSaved());
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 0);
        EXPECT_TRUE(entry->IsModified());
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        EXPECT_EQ(FolderTree(entry->GetFolder()).size(), 1); // the files stay
        // Both settings are restored after each case, whichever of them it changed; otherwise the
        // missing folder would also fail the case after it, and for the wrong reason.
        Main->SetFolder(TAppFolder::Compression, compression);
        sqlite3_limit(Gateway.GetConnection().Handle(), SQLITE_LIMIT_LENGTH, limit);
        Ui.ClearMessages();
    }
}

// Unlike the failures above, which Save reports itself and answers with false, errors of the
// database leave it as EDatabaseError. The checks afterwards are much the same: no rows, no
// archive file, and the entry still modified with its files in place.
TEST_F(EntryStorageTest, ADatabaseErrorReachesTheCallerAndTheEntryStaysModified)
{
    struct Case
    {
        const char* Name;
        std::function<void(TEntryData&)> Prepare;
        QString Message; // a part of the error's message
    };
    // Another program keeps the write lock for longer than the save waits (this test's short wait).
    std::optional<SqlTransaction> held;
    // The first case writes into the record set directly, past the entry's own setters, so the
    // table's CHECK is what refuses the 40 letters.
    const Case cases[] = {
        // A value the row refuses, found only by the database.
        {"a code longer than the column takes",
         [](TEntryData& e) { e.RecordSet().FieldByName(u"GUID")->SetAsString(QString(40, u'g')); },
         u"CHECK constraint failed"_s},
        {"the database held by another program",
         [&](TEntryData&) {
             // Waits 200 milliseconds for the lock before giving up, so that the failure comes
             // quickly.
             sqlite3_busy_timeout(Gateway.GetConnection().Handle(), 200);
             held.emplace(Other);
         },
         u"held by another program, which keeps it locked for writing"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto entry = NewEntry();
        Fill(*entry, {{u"a.txt"_s, "a"}});
        c.Prepare(*entry);
        try {
            entry->Save();
            // Reached when Save returns at all, whether with true or false, since an exception is
            // expected here.
            ADD_FAILURE() << "the entry was saved";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(c.Message)) << error.Message().toStdString();
        }
        held.reset();
        // All three tables are looked at, as a store that was rolled back in part would leave rows
        // in one of them.
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 0);
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryFiles"_s).toInt(), 0);
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryItems"_s).toInt(), 0);
        EXPECT_TRUE(entry->IsModified());
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        EXPECT_EQ(ReadFile(entry->GetFolder() + u"a.txt"_s), "a");
        EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
    }
}

// Follows one dataset through edit, change, post and merge. A closed dataset and a null pointer in
// the list count as having no changes.
TEST_F(EntryStorageTest, PendingChangesAreAChangeLogOrAnEditThatChangedSomething)
{
    TClientDataSet closed;
    TClientDataSet rows;
    rows.SetData(PacketAt(Gateway.FetchBookmarkSets(), 0));
    EXPECT_FALSE(TdmDB::HasPendingChanges({&closed, &rows, nullptr}));
    rows.Edit();
    EXPECT_FALSE(TdmDB::HasPendingChanges({&rows})); // editing, nothing changed yet
    rows.FieldByName(u"Name")->SetAsString(u"Renamed"_s);
    EXPECT_TRUE(TdmDB::HasPendingChanges({&closed, &rows}));
    // Posting ends the edit, so from here on it is the change log that makes the change pending,
    // until merging empties it.
    rows.Post();
    EXPECT_TRUE(TdmDB::HasPendingChanges({&rows}));
    rows.MergeChangeLog();
    EXPECT_FALSE(TdmDB::HasPendingChanges({&rows}));
}

namespace {
// File names that are plain on Linux though other systems, zip tools or format strings read them
// otherwise, and names an archive cannot keep.
const QList<QByteArray> KeptNames = {"a\\b.txt",       "c:notes.txt", "..\\up.txt", "Plan%2Fdraft %1.html",
                                     "two\nlines.txt", "-rf",         "--help",     "\xc3\xa4 note.txt"};
// The first name holds the byte E9 with no continuation bytes, so it is not valid UTF-8; the
// second holds the control character 01. A line feed does not lead to refusal, as "two\nlines.txt"
// is among the kept names.
const QList<QByteArray> RefusedNames = {"caf\xe9.txt", "start\x01.txt"};

} // namespace

TEST_F(EntryStorageTest, OddNamesComeBackByteForByteThroughTwoChangesAndUnkeepableOnesStayOutByName)
{
    auto entry = NewEntry();
    const QString folder = entry->GetFolder();
    // Keyed by raw bytes, because not every name here can be written as valid UTF-8 and the
    // comparison must be exact.
    QMap<QByteArray, QByteArray> expected;
    for (const QByteArray& name : KeptNames + RefusedNames) {
        WriteRawFile(folder, name, "first " + name);
        if (KeptNames.contains(name))
            expected.insert(name, "first " + name);
    }
    // On Linux this is one folder with a backslash in its name, not a folder inside another.
    QDir().mkpath(folder + u"sub\\folder"_s);
    WriteRawFile(folder + u"sub\\folder"_s, "in%1side.txt", "inside");
    // Not added to the expected files: it is left out by its name although the folder around it is
    // stored.
    WriteRawFile(folder + u"sub\\folder"_s, "bad\xff.txt", "bad");
    expected.insert("sub\\folder", "<folder>");
    expected.insert("sub\\folder/in%1side.txt", "inside");
    entry->FolderFiles().ScanFolder(folder);
    entry->FolderFiles().SelectAll();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    ASSERT_TRUE(entry->Save());
    // One message names every file left out, with what would not show made visible; the rest is stored.
    const QString head = SFilesNotStorable().arg(QString());
    ASSERT_EQ(BoxTexts().size(), 1);
    ASSERT_TRUE(BoxTexts()[0].startsWith(head)) << BoxTexts()[0].toStdString();
    // After the fixed text comes one name on each line. Splitting at line feeds works because
    // "two\nlines.txt", which holds one, is stored and so not listed.
    QStringList listed = BoxTexts()[0].mid(head.size()).split(u'\n');
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u"caf\\xE9.txt"_s, u"start\\x01.txt"_s, u"sub\\folder/bad\\xFF.txt"_s}));
    QStringList rows;
    // A key with "/" lies inside a folder and has no row of its own; what remains are files of
    // type 1 with their size and the folder of type 2 with size 0.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!it.key().contains('/'))
            rows.append(u"%1 %2 %3"_s.arg(QString::fromUtf8(it.key()),
                                          it.value() == "<folder>" ? u"2"_s : u"1"_s,
                                          QString::number(it.value() == "<folder>" ? 0 : it.value().size())));
    rows.sort();
    QStringList stored = StoredFileRows(entry->Code());
    stored.sort();
    EXPECT_EQ(stored, rows);
    // What was left out stays in the working folder (a folder holding such a file too); the rest left it.
    EXPECT_EQ(RawFolderTree(folder), (QMap<QByteArray, QByteArray>{{"caf\xe9.txt", "first caf\xe9.txt"},
                                                                   {"start\x01.txt", "first start\x01.txt"},
                                                                   {"sub\\folder", "<folder>"},
                                                                   {"sub\\folder/bad\xff.txt", "bad"},
                                                                   {"sub\\folder/in%1side.txt", "inside"}}));
    // The file list's Delete and the clean-up of the working folder reach such files by their bytes.
    TFolderFiles& files = entry->FolderFiles();
    files.RescanFolder();
    files.SelectNone();
    for (const QByteArray& name : RefusedNames)
        files.SetSelectedByName(ShellFiles::DecodeName(name), true);
    // Shows that both decoded names were found in the list; without it the deletion below could
    // pass over one of them.
    EXPECT_EQ(files.SelectedCount(), RefusedNames.size());
    files.DeleteSelectedFiles();
    EXPECT_EQ(RawFolderTree(folder).keys(),
              (QList<QByteArray>{"sub\\folder", "sub\\folder/bad\xff.txt", "sub\\folder/in%1side.txt"}));
    entry->EmptyWorkingFolder();
    EXPECT_TRUE(RawFolderTree(folder).isEmpty());
    const int code = entry->Code();
    entry.reset();
    Ui.ClearMessages();

    // Reopened, changed and stored, twice: the same names, byte for byte, every one still selected.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto loaded = Load(code);
        const QString working = loaded->GetFolder();
        EXPECT_EQ(RawFolderTree(working), expected);
        // Counts the top-level keys, since the selection does not go inside folders: eight kept
        // names and one folder make 9 in the first round, and the file added there makes it 10 in
        // the second.
        EXPECT_EQ(loaded->FolderFiles().SelectedCount(),
                  std::count_if(expected.keyBegin(), expected.keyEnd(),
                                [](const QByteArray& Name) { return !Name.contains('/'); }));
        EXPECT_FALSE(loaded->IsModified());
        const QByteArray changed = KeptNames[round * 2];
        expected[changed] = "changed " + QByteArray::number(round);
        WriteRawFile(working, changed, expected[changed]);
        const QByteArray added = "%" + QByteArray::number(round) + "%2 added.txt";
        expected[added] = "added";
        WriteRawFile(working, added, "added");
        loaded->FolderFiles().RescanFolder();
        loaded->FolderFiles().SetSelectedByName(QString::fromUtf8(added), true);
        // Marks the list as changed, so that building a new archive does not hang on what the
        // rescan noticed from times and sizes.
        loaded->FolderFiles().SetModified();
        ASSERT_TRUE(loaded->Save());
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(u'|').toStdString();
        // Empties the folder so that the next load has to bring the files from the archive.
        loaded->EmptyWorkingFolder();
    }
    auto last = Load(code);
    EXPECT_EQ(RawFolderTree(last->GetFolder()), expected);
}

TEST_F(EntryStorageTest, ArchivesWrittenBeforeNamesWereMarkedReadTheirOddNamesAsTheyStand)
{
    // As the writer stored them before: UTF-8 names, marked as made on Unix by libzip itself.
    const QString zip = Env.Root() + u"/earlier.zip"_s;
    QList<RawMember> members;
    QStringList names;
    for (const QByteArray& name : KeptNames) {
        // The other fields keep their defaults, so the members are not marked as made on Windows
        // and the backslash in "a\b.txt" stays part of the name.
        members.append({name, "earlier " + name});
        names.append(QString::fromUtf8(name));
    }
    WriteRawArchive(zip, members);
    AddEntryWithArchive(5101, zip, false, names);
    auto entry = Load(5101);
    EXPECT_TRUE(BoxTexts().isEmpty());
    QMap<QByteArray, QByteArray> expected;
    for (const RawMember& m : members)
        expected.insert(m.Name, m.Data);
    EXPECT_EQ(RawFolderTree(entry->GetFolder()), expected);
    EXPECT_EQ(entry->FolderFiles().SelectedCount(), KeptNames.size());
    // Stored again, they stay what they are.
    entry->FolderFiles().SetModified();
    // With the list marked as changed the save builds a new archive, so the load below reads the
    // same names from one written by this program.
    ASSERT_TRUE(entry->Save());
    entry->EmptyWorkingFolder();
    EXPECT_EQ(RawFolderTree(Load(5101)->GetFolder()), expected);
}

TEST_F(EntryStorageTest, ExtractedFilesOfAProtectedEntryAreTheOwnersAlone)
{
    const int code = StoreNew({{u"secret.txt"_s, "s"}, {u"docs/deep/plan.txt"_s, "p"}}, u"pw"_s);
    // Removed so that the extraction creates the folders and files itself and their permissions
    // are its own.
    QDir(Main->ExtractFolder() + QString::number(code)).removeRecursively();
    Ui.QueueText(u"pw"_s);
    auto entry = Load(code);
    const QString folder = entry->GetFolder();
    EXPECT_EQ(PermissionsOf(folder), 0700);
    // The folders between are checked as well as the innermost one, since a parent made along the
    // way could get wider permissions.
    EXPECT_EQ(PermissionsOf(folder + u"docs"_s), 0700);
    EXPECT_EQ(PermissionsOf(folder + u"docs/deep"_s), 0700);
    EXPECT_EQ(PermissionsOf(folder + u"secret.txt"_s), 0600);
    EXPECT_EQ(PermissionsOf(folder + u"docs/deep/plan.txt"_s), 0600);
}

TEST_F(EntryStorageTest, AWorkingFolderThatIsALinkIsNeitherReadNorWritten)
{
    const int code = StoreNew({{u"secret.txt"_s, "s"}}, u"pw"_s);
    const QString outside = Env.Root() + u"/outside"_s;
    WriteFile(outside + u"/mine.txt"_s, "mine");
    const QStringList before = TreeSnapshot(outside);
    // Drops the trailing slash, because the path is used below as the name of a folder to rename
    // and of a link to create.
    const QString extract = QDir::cleanPath(Main->ExtractFolder());
    const QString own = extract + u'/' + QString::number(code);
    const struct
    {
        const char* Name;
        std::function<void()> Swap;
        bool Asked; // the password is asked before the link is met
    } cases[] = {
        {"the entry's folder is a link",
         [&] {
             QDir(own).removeRecursively();
             ASSERT_TRUE(QFile::link(outside, own));
         },
         true},
        {"the extract folder was swapped for a link after the start",
         [&] {
             ASSERT_TRUE(QDir().rename(extract, Env.Root() + u"/aside"_s));
             ASSERT_TRUE(QFile::link(outside, extract));
         },
         false},
    };
    // The order matters: the second case moves the extract folder aside together with the link
    // that the first one put into it, then puts a link in its place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Swap();
        if (c.Asked) {
            Ui.QueueText(u"pw"_s);
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        }
        const QString error = ExtractionError(code);
        // A link in place of the entry's folder is met after the password and shown in a box,
        // followed by a silent abort. A link in place of the extract folder is met earlier and
        // arrives as the exception's message, so nothing is queued for it.
        if (c.Asked) {
            EXPECT_EQ(error, u"<abort>"_s);
            ASSERT_EQ(BoxTexts().size(), 1);
            EXPECT_TRUE(BoxTexts()[0].contains(u"symbolic link"_s)) << BoxTexts()[0].toStdString();
        } else {
            EXPECT_TRUE(error.contains(u"symbolic link"_s)) << error.toStdString();
        }
        // The folder the link leads to must be unchanged: nothing added, and mine.txt not cleared
        // away as a leftover.
        EXPECT_EQ(TreeSnapshot(outside), before);
        Ui.ClearMessages();
    }
}

// The message gives the limit and then the actual length. Both are counted in characters: 140
// letters and one character beyond UTF-16's basic range are reported as 141, although the string
// has 142 code units.
TEST_F(EntryStorageTest, ATextLongerThanItsColumnIsRefusedInTheUsersWords)
{
    const struct
    {
        const char* Field;
        std::function<void(TEntryData&)> Set;
        QString Expected;
    } cases[] = {
        {"title", [](TEntryData& e) { e.SetTitle(QString(141, u'T')); },
         STextTooLong().arg(STitleFieldName(), u"140"_s, u"141"_s)},
        {"title of characters beyond UTF-16",
         [](TEntryData& e) { e.SetTitle(QString(140, u'T') + QString::fromUtf8("\xf0\x9f\x93\x9d")); },
         STextTooLong().arg(STitleFieldName(), u"140"_s, u"141"_s)},
        {"keywords", [](TEntryData& e) { e.SetKeywords(QString(150, u'k')); },
         STextTooLong().arg(SKeywordsFieldName(), u"140"_s, u"150"_s)},
        {"source", [](TEntryData& e) { e.SetSource(QString(31, u's')); },
         STextTooLong().arg(SSourceFieldName(), u"30"_s, u"31"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        auto entry = NewEntry();
        Fill(*entry, {{u"a.txt"_s, "a"}});
        c.Set(*entry);
        try {
            entry->Save();
            ADD_FAILURE() << "stored";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Expected);
        }
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries WHERE Code = ?1"_s, {entry->Code()}).toInt(), 0);
        EXPECT_TRUE(entry->IsModified());
    }
    // Exactly the limit is stored.
    auto entry = NewEntry();
    Fill(*entry, {{u"a.txt"_s, "a"}});
    // 139 letters and one such character make 140 characters but 141 code units, so a check by the
    // string's size would refuse this title.
    entry->SetTitle(QString(139, u'T') + QString::fromUtf8("\xf0\x9f\x93\x9d"));
    EXPECT_TRUE(entry->Save());
}

// Kills a separate process while it writes an archive, adds by hand what other moments would
// leave, and then makes Main again, as the clean-up happens at the start.
TEST_F(EntryStorageTest, WhatAStoreKilledMidwayLeftIsGoneAfterTheNextStart)
{
    const QString source = Env.Root() + u"/big files"_s;
    const QString compression = Main->CompressionFolder();
    // The six question marks stand for exactly six characters after ".zip.", the form of a
    // temporary file's name.
    const auto temporaries = [&] {
        return QDir(compression).entryList({u"*.zip.??????"_s}, QDir::Files | QDir::Hidden);
    };
    // Data that does not compress, so that the archive takes a while to write; more when the store
    // ended before its temporary file was seen.
    bool killed = false;
    // Tries 16, 64 and 256 megabytes, stopping at the first size where the kill came in time.
    for (int megabytes = 16; !killed && megabytes <= 256; megabytes *= 4) {
        QByteArray data(megabytes << 20, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        WriteFile(source + u"/data.bin"_s, data);
        // Counted anew in each round, because a store that ended before the kill has added an
        // entry.
        const int stored = Scalar(u"SELECT count(*) FROM Entries"_s).toInt();
        TChildProcess child(TestChildProgram(), {u"store"_s, FileName, source});
        ASSERT_TRUE(child.WaitForLine("storing", 120000)) << child.Output().constData();
        // The archive being written, or the store done.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Waiting for either event keeps a quick store from running into the time limit:
                // its temporary file may come and go between two looks, but the new entry remains
                // visible.
                return !temporaries().isEmpty() || Scalar(u"SELECT count(*) FROM Entries"_s).toInt() > stored;
            },
            120000));
        child.Kill();
        // Both conditions are needed: the child must have ended by the signal and not by itself,
        // and its unfinished archive must still be there for the clean-up to find.
        killed = child.Wait() == -SIGKILL && temporaries().size() == 1;
    }
    ASSERT_TRUE(killed) << "the store always ended before it could be killed";

    // What else a kill at another moment leaves, and files that are not the program's.
    WriteFile(compression + u"4711.zip"_s, "a built archive");
    WriteFile(Main->ExtractFolder() + u"4711.zip.aB3xYz"_s, "a blob on its way out");
    // Each name misses the pattern in one way: no archive name at all, seven characters at the end
    // instead of six, and a letter before the number.
    const QStringList others = {u"notes.txt"_s, u"4711.zip.toolong"_s, u"x4711.zip.aB3xYz"_s};
    for (const QString& name : others)
        WriteFile(compression + name, "not the program's");

    Main.reset();
    Main.Make(Gateway);
    ASSERT_TRUE(Main->IsInitialized());
    // Lists hidden files and folders too, so that any remainder in the folder would fail the
    // comparison.
    QStringList left = QDir(compression).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList expected = others;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_FALSE(QFileInfo::exists(Main->ExtractFolder() + u"4711.zip.aB3xYz"_s));
}
