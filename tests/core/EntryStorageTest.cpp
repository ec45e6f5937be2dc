// Entries stored into and extracted from a real database through real archives: round trips, when the
// archive is rebuilt, passwords, archives of other programs, hostile archives and failed stores.
#include "EntryFixture.h"

#include "StringResources.h"

#include "TestFiles.h"
#include "TestZips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace StringResources;
using namespace TestZips;

namespace {
class EntryStorageTest : public EntryTest
{
protected:
    // Stores a new entry holding Files (all selected); answers its code.
    int StoreNew(const QMap<QString, QByteArray>& Files, const QString& Password = {})
    {
        auto entry = NewEntry();
        Fill(*entry, Files);
        if (!Password.isEmpty()) {
            entry->SetPasswordProtected(true);
            entry->SetPassword(Password);
        }
        EXPECT_TRUE(entry->Save());
        return entry->Code();
    }

    // The stored archive's members.
    QList<StoredMember> StoredArchive(int Code)
    {
        const QString file = Env.Root() + u"/stored.zip"_s;
        EXPECT_TRUE(Gateway.SaveEntryItemsToFile(Code, file));
        return StoredMembers(file);
    }

    QStringList StoredFileRows(int Code)
    {
        QStringList rows;
        SqlStatement st(Other,
                        u"SELECT Name, Type, FileSize FROM EntryFiles WHERE Entry = ?1 ORDER BY Name"_s);
        st.Bind(1, Code);
        while (st.Step())
            rows.append(u"%1 %2 %3"_s.arg(st.Text(0)).arg(st.Int64(1)).arg(st.Int64(2)));
        return rows;
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const FakeUiServices::Shown& shown : Ui.Messages())
            if (shown.What == FakeUiServices::Shown::Box)
                texts.append(shown.Text);
        return texts;
    }

    QString ExtractionError(int Code)
    {
        auto entry = std::make_unique<TEntryData>(false);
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
    QMap<QString, QByteArray> stored = FolderTree(entry->GetFolder());
    entry->SetTitle(u"Round trip"_s);

    ASSERT_TRUE(entry->Save());
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Balloon);
    EXPECT_EQ(Ui.Messages()[0].Title, u"[Lorvane]:"_s);
    EXPECT_EQ(Ui.Messages()[0].Text, SFilesStoredUnderTitle().arg(u"Round trip"_s));
    EXPECT_EQ(Ui.BusyCursorsShown(), 1);
    EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
    EXPECT_FALSE(entry->IsModified());
    const int code = entry->Code();
    EXPECT_EQ(StoredFileRows(code), (QStringList{u"empty.txt 1 0"_s, u"notes ä.txt 1 6000"_s,
                                                 u"page.html 1 17"_s, u"page_files 2 0"_s}));
    // Members are named from the working folder, with "/"; the built archive is gone, and so are the
    // stored files (an entry stored without an editor leaves its working folder).
    QStringList members;
    for (const StoredMember& m : StoredArchive(code))
        members.append(m.Name);
    members.sort();
    EXPECT_EQ(members, (QStringList{u"empty.txt"_s, u"notes ä.txt"_s, u"page.html"_s, u"page_files/"_s,
                                    u"page_files/empty folder/"_s, u"page_files/img/"_s,
                                    u"page_files/img/logo.png"_s}));
    EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
    EXPECT_EQ(FolderTree(entry->GetFolder()), (QMap<QString, QByteArray>{{u"kept out.txt"_s, "not stored"}}));
    entry.reset();

    auto loaded = Load(code);
    EXPECT_EQ(FolderTree(loaded->GetFolder()), stored);
    EXPECT_EQ(loaded->Title(), u"Round trip"_s);
    EXPECT_FALSE(loaded->IsModified());
    EXPECT_FALSE(QFileInfo::exists(loaded->GetZipFileName()));
    // The stored list and the selection of the folder list agree; the file not stored is not selected.
    EXPECT_EQ(loaded->EntryFiles().Count(), 4);
    EXPECT_EQ(loaded->FolderFiles().SelectedCount(), 4);
    EXPECT_FALSE(loaded->FolderFiles().IsSelected(loaded->FolderFiles().IndexOf(u"kept out.txt"_s)));
}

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
        const QVariant codesBefore =
            Scalar(u"SELECT group_concat(Code) FROM EntryFiles WHERE Entry = ?1"_s, {code});
        c.Change(*entry);
        StatementTrace trace(Gateway.GetConnection());
        ASSERT_TRUE(entry->Save());
        EXPECT_EQ(trace.Statements().join(u'\n').contains(u"zeroblob"_s), c.Rebuilt);
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        // Every save rewrites the file rows with new codes and dates the entry.
        EXPECT_NE(Scalar(u"SELECT group_concat(Code) FROM EntryFiles WHERE Entry = ?1"_s, {code}),
                  codesBefore);
        EXPECT_EQ(Scalar(u"SELECT DateModified FROM Entries WHERE Code = ?1"_s, {code}).toString().left(10),
                  TdmMain::CurrentDate().toString(Qt::ISODate));

        entry.reset();
        QDir(Main->ExtractFolder() + QString::number(code)).removeRecursively();
        if (!c.Password.isEmpty())
            Ui.QueueText(c.Password);
        EXPECT_EQ(FolderTree(Load(code)->GetFolder()), c.Stored);
    }
}

TEST_F(EntryStorageTest, AProtectedEntryNeedsItsPasswordAndLeavesNoDecryptedFilesBehind)
{
    const int code = StoreNew({{u"secret.txt"_s, "top secret"}}, u"s3cret"_s);
    Ui.ClearMessages();
    for (const StoredMember& m : StoredArchive(code))
        EXPECT_EQ(m.Encryption, Aes256Encryption);
    // A file left from an earlier extraction must not pass for this one.
    const QString folder = Main->ExtractFolder() + QString::number(code) + u'/';
    WriteFile(folder + u"secret.txt"_s, "leftover");

    Ui.QueueText(u"wrong"_s);
    EXPECT_EQ(ExtractionError(code), SEntryCouldNotBeExtracted());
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
        if (c.Override)
            entry->SetFolderOverride(Main->MonitoredFolder());
        WriteFile(entry->GetFolder() + u"doc.txt"_s, "d");
        WriteFile(entry->GetFolder() + u"sub/deep.txt"_s, "d");
        Main->FCleanupTemporaryFiles = c.Cleanup;
        entry->DeleteExtractedFiles();
        EXPECT_EQ(FolderTree(entry->GetFolder()).isEmpty(), c.Deleted);
        EXPECT_TRUE(QFileInfo(entry->GetFolder()).isDir());
        QDir(Main->MonitoredFolder()).removeRecursively();
    }
}

TEST_F(EntryStorageTest, ArchivesOfOtherProgramsWithTraditionalEncryptionAndBackslashesAreRead)
{
    const QString zip = Env.Root() + u"/legacy.zip"_s;
    WriteRawArchive(
        zip,
        {{"docs\\", {}, true},
         {"docs\\report.txt", QByteArray("old report\r\n").repeated(50), false, TraditionalEncryption},
         {"note.txt", "note", false, TraditionalEncryption}},
        "legacy");
    AddEntryWithArchive(5001, zip, true, {u"docs"_s, u"note.txt"_s});
    Ui.QueueText(u"legacy"_s);
    auto entry = Load(5001);
    EXPECT_EQ(FolderTree(entry->GetFolder()),
              (QMap<QString, QByteArray>{{u"docs"_s, "<folder>"},
                                         {u"docs/report.txt"_s, QByteArray("old report\r\n").repeated(50)},
                                         {u"note.txt"_s, "note"}}));
}

TEST_F(EntryStorageTest, HostileOrBrokenArchivesStopTheExtractionWithNothingWrittenOutside)
{
    const QString zip = Env.Root() + u"/hostile.zip"_s;
    struct Case
    {
        const char* Name;
        std::function<void()> Make;
    };
    const Case cases[] = {
        {"a name going up",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {"../x.txt", "evil"}});
         }},
        {"a name going up with backslashes",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {"..\\x.txt", "evil"}});
         }},
        {"an absolute name",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {QFile::encodeName(Env.Root() + u"/x.txt"_s), "evil"}});
         }},
        {"a link",
         [&] {
             WriteRawArchive(zip, {{"good.txt", "g"}, {"x.txt", "/etc", false, NoEncryption, 0120777}});
         }},
        {"a truncated archive",
         [&] {
             WriteRawArchive(zip, {{"good.txt", QByteArray("g").repeated(5000)}});
             const QByteArray whole = ReadFile(zip);
             WriteFile(zip, whole.left(whole.size() - 30));
         }},
    };
    int code = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Make();
        AddEntryWithArchive(++code, zip, false, {u"good.txt"_s});
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        EXPECT_EQ(ExtractionError(code), u"<abort>"_s);
        ASSERT_EQ(BoxTexts().size(), 1);
        EXPECT_TRUE(BoxTexts().last().startsWith(SErrorExtractingFiles().arg(QString()).chopped(1)));
        EXPECT_EQ(Ui.Messages().last().Type, TMsgDlgType::mtWarning);
        EXPECT_FALSE(QFileInfo::exists(Main->ExtractFolder() + u"x.txt"_s));
        EXPECT_FALSE(QFileInfo::exists(Env.Root() + u"/x.txt"_s));
        EXPECT_TRUE(FolderTree(Main->ExtractFolder() + QString::number(code)).isEmpty());
        Ui.ClearMessages();
    }
}

TEST_F(EntryStorageTest, OneFileComesBackWithThePagesCompanionFolderAndEmptyFilesAreNoError)
{
    const int code = StoreNew({{u"page.HTM"_s, "<html/>"},
                               {u"page_files/a.css"_s, "css"},
                               {u"other.txt"_s, "other"},
                               {u"empty.txt"_s, {}}});
    auto entry = std::make_unique<TEntryData>(false);
    entry->SetCode(code);
    DB.ExtractEntry(*entry, u"page.HTM"_s, nullptr, EntryItemFile);
    EXPECT_EQ(FolderTree(entry->GetFolder()).keys(),
              (QStringList{u"page.HTM"_s, u"page_files"_s, u"page_files/a.css"_s}));

    // The selected stored items of a list, each with what belongs to it.
    TEntryFiles& stored = entry->EntryFiles();
    stored.LoadEntry(code); // all its rows: a partial extraction leaves the others out of the list
    stored.SetSelectedByName(u"page.HTM"_s, true);
    stored.SetSelectedByName(u"empty.txt"_s, true);
    QDir(entry->GetFolder()).removeRecursively();
    DB.ExtractEntry(*entry, {}, &stored);
    EXPECT_EQ(FolderTree(entry->GetFolder()).keys(),
              (QStringList{u"empty.txt"_s, u"page.HTM"_s, u"page_files"_s, u"page_files/a.css"_s}));

    const int empty = StoreNew({{u"nothing.txt"_s, {}}});
    EXPECT_EQ(FolderTree(Load(empty)->GetFolder()), (QMap<QString, QByteArray>{{u"nothing.txt"_s, {}}}));
}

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
    const int limit = sqlite3_limit(Gateway.GetConnection().Handle(), SQLITE_LIMIT_LENGTH, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto entry = NewEntry();
        QByteArray noise(20000, Qt::Uninitialized); // does not compress
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        Fill(*entry, {{u"noise.bin"_s, noise}});
        c.Prepare(*entry);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        EXPECT_FALSE(entry->Save());
        ASSERT_EQ(BoxTexts().size(), 2);
        // The archive's size is not known beforehand: the text around it must match.
        const QStringList around = c.Message.split(u"<size>"_s);
        EXPECT_TRUE(BoxTexts()[0].startsWith(around.first()) && BoxTexts()[0].endsWith(around.last()))
            << BoxTexts()[0].toStdString();
        EXPECT_EQ(BoxTexts()[1], SEntryNotSaved());
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 0);
        EXPECT_TRUE(entry->IsModified());
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        EXPECT_EQ(FolderTree(entry->GetFolder()).size(), 1); // the files stay
        Main->SetFolder(TAppFolder::Compression, compression);
        sqlite3_limit(Gateway.GetConnection().Handle(), SQLITE_LIMIT_LENGTH, limit);
        Ui.ClearMessages();
    }
}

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
    const Case cases[] = {
        {"a title longer than the column takes", [](TEntryData& e) { e.SetTitle(QString(200, u'x')); },
         u"CHECK constraint failed"_s},
        {"the database held by another program",
         [&](TEntryData&) {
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
            ADD_FAILURE() << "the entry was saved";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(c.Message)) << error.Message().toStdString();
        }
        held.reset();
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 0);
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryFiles"_s).toInt(), 0);
        EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryItems"_s).toInt(), 0);
        EXPECT_TRUE(entry->IsModified());
        EXPECT_FALSE(QFileInfo::exists(entry->GetCompressionFileName()));
        EXPECT_EQ(ReadFile(entry->GetFolder() + u"a.txt"_s), "a");
        EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
    }
}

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
    rows.Post();
    EXPECT_TRUE(TdmDB::HasPendingChanges({&rows}));
    rows.MergeChangeLog();
    EXPECT_FALSE(TdmDB::HasPendingChanges({&rows}));
}
