/*
 * Builds the world an entry test runs in and takes entries through their life there: made, filled
 * with files, stored and loaded again. Set-up creates the main module on the gateway, and the
 * helpers share both. Storing chains the other steps: a new entry gets its code and folder, the
 * files are written and scanned, the save runs, and the folder is emptied so that a later
 * extraction starts from nothing.
 */
#include "EntryFixture.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QUuid>

void EntryTest::SetUp()
{
    // The base comes first because the main module is made on its gateway.
    GatewayTest::SetUp();
    Main.Make(Gateway);
    ASSERT_TRUE(Main->IsInitialized());
}

void EntryTest::TearDown()
{
    Main.reset();
}

std::unique_ptr<TEntryData> EntryTest::NewEntry(bool WatchFolder)
{
    auto entry = std::make_unique<TEntryData>(*Main, WatchFolder);
    // The empty record has to be loaded before the setters and field accesses below, which write
    // into it.
    entry->LoadFromPackets(Gateway.FetchEntry(0));
    entry->SetCode(Gateway.NewEntryCode());
    entry->SetTitle(QStringLiteral("<Enter title here>"));
    entry->RecordSet().FieldByName(u"DateCreated")->SetAsDateTime(TdmMain::CurrentDate().startOfDay());
    entry->RecordSet().FieldByName(u"GUID")->SetAsString(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Comes after the code is set, because the folder's path is derived from it.
    QDir().mkpath(entry->GetFolder());
    return entry;
}

void EntryTest::Fill(TEntryData& Entry, const QMap<QString, QByteArray>& Files)
{
    const QString folder = Entry.GetFolder();
    for (auto it = Files.cbegin(); it != Files.cend(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + it.key());
        else
            WriteFile(folder + it.key(), it.value());
    }
    Entry.FolderFiles().ScanFolder(folder);
    Entry.FolderFiles().SelectAll();
}

int EntryTest::StoreNew(const QMap<QString, QByteArray>& Files, const QString& Password, const QString& Title)
{
    auto entry = NewEntry();
    entry->SetTitle(Title);
    Fill(*entry, Files);
    if (!Password.isEmpty()) {
        entry->SetPasswordProtected(true);
        entry->SetPassword(Password);
    }
    EXPECT_TRUE(entry->Save());
    entry->EmptyWorkingFolder();
    // Messages from the store are dropped so that a test counts its own from zero.
    Ui.ClearMessages();
    return entry->Code();
}

std::unique_ptr<TEntryData> EntryTest::Load(int Code)
{
    auto entry = std::make_unique<TEntryData>(*Main, false);
    entry->SetCode(Code);
    DB.ExtractEntry(*entry);
    return entry;
}

void EntryTest::AddEntryWithArchive(int Code, const QString& Archive, bool Protected,
                                    const QStringList& FileNames)
{
    Exec(QStringLiteral("INSERT INTO Entries (Code, GUID, Title, PasswordProtected) VALUES (?1, ?2, ?3, ?4)"),
         {Code, QStringLiteral("G%1").arg(Code), QStringLiteral("Entry %1").arg(Code), Protected ? 1 : 0});
    Exec(QStringLiteral("INSERT INTO EntryItems (Entry, Items) VALUES (?1, ?2)"), {Code, ReadFile(Archive)});
    // File codes start at ten times the entry code: entry 7 gets 70, 71 and so on. More than ten
    // names would run into the range of entry 8.
    int fileCode = Code * 10;
    for (const QString& name : FileNames)
        Exec(QStringLiteral(
                 "INSERT INTO EntryFiles (Code, Entry, Type, Name, FileSize) VALUES (?1, ?2, 1, ?3, 0)"),
             {fileCode++, Code, name});
}
