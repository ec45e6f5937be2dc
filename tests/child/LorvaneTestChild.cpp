// A small program that tests start as a real second process on the test's database, doing what
// another copy of Lorvane would do at that moment:
//   draw <database> <table> <count>   draws count record codes, one at a time, and prints them
//   hold <database> <milliseconds>    takes the write lock, prints "held", keeps it, then commits
//   churn <database> <milliseconds>   for that long, one transaction after the other, each drawing one
//                                     code and keeping the lock 10 ms; prints "churning", then the codes
//   settings <count> <root key>       writes count settings values below the root key in the
//                                     LORVANE_HOME it inherits, prints "uploading" and uploads them as
//                                     the program's end does
//   create <database> <stop>          creates the database file with the creation routine after
//                                     printing "creating"; stop "end" runs it through and prints
//                                     "created", a batch number stops before that batch and "commit"
//                                     after the last one, before the commit: it prints "stopped" and
//                                     waits to be killed
//   save <database> <count>           saves count new entries through the gateway as the program
//                                     saves one (a new code, two file codes, the rows and an archive
//                                     in one apply); prints "saving" after the first, then the codes
//   backup <database> <target> <stop> backs the database up into target; stop "end" runs it through
//                                     and prints "backed up", "copying" stops after the first step of
//                                     the copy: it prints "stopped" and waits to be killed
//   store <database> <folder>         starts as the program does (the main data module on the
//                                     LORVANE_HOME it inherits), makes a new entry of every file of
//                                     folder, prints "storing" and stores it; prints "stored"
// A failure prints its message on the standard error and ends with exit code 2.
#include "DatabaseCreator.h"
#include "EngineVL.h"
#include "IUiServices.h"
#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"

#include "RecordCodes.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "db/SqlDatabase.h"
#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {
void Say(const char* Line)
{
    std::fputs(Line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Draw(const QString& FileName, const QString& Table, int Count)
{
    SqlDatabase db;
    db.Open(FileName);
    QByteArray codes;
    for (int i = 0; i < Count; ++i)
        codes += QByteArray::number(RecordCodes::GetNextRecID(db, Table)) + '\n';
    std::fwrite(codes.constData(), 1, size_t(codes.size()), stdout);
    return 0;
}

int Hold(const QString& FileName, int Milliseconds)
{
    SqlDatabase db;
    db.Open(FileName);
    SqlTransaction transaction(db);
    Say("held");
    QThread::msleep(unsigned(Milliseconds));
    transaction.Commit();
    return 0;
}

int Churn(const QString& FileName, int Milliseconds)
{
    SqlDatabase db;
    db.Open(FileName);
    QByteArray codes;
    QElapsedTimer timer;
    timer.start();
    bool first = true;
    while (timer.elapsed() < Milliseconds) {
        SqlTransaction transaction(db);
        codes += QByteArray::number(RecordCodes::GetNextRecID(db, QStringLiteral("Entries"))) + '\n';
        if (first)
            Say("churning");
        first = false;
        QThread::msleep(10);
        transaction.Commit();
    }
    std::fwrite(codes.constData(), 1, size_t(codes.size()), stdout);
    return 0;
}

int WriteSettings(int Count, const QString& RootKey)
{
    TUser user;
    TdmConnection connection;
    TDatabaseSettingsManager store(user, connection);
    store.SetRootKey(RootKey);
    store.BeginUpdate();
    for (int i = 0; i < Count; ++i)
        store.WriteInteger(QStringLiteral("Value"), i, QStringLiteral("Child\\Key%1").arg(i));
    store.EndUpdate();
    Say("uploading");
    store.FlushSettings();
    Say("uploaded");
    return 0;
}

// Waits for the kill the test sends; a test that forgot it ends the wait after a minute.
[[noreturn]] void WaitToBeKilled()
{
    Say("stopped");
    QThread::sleep(60);
    std::exit(3);
}

// The user interface of a program that nobody watches: every box is answered OK, nothing is asked.
class TSilentUiServices final : public IUiServices
{
public:
    TMsgDlgBtn MessageDlg(const QString& Text, TMsgDlgType, TMsgDlgButtons) override
    {
        std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
        return TMsgDlgBtn::mbOK;
    }
    void ShowTrayBalloon(const QString&, const QString&) override {}
    std::unique_ptr<ICursorRestore> BusyCursor(Qt::CursorShape) override { return nullptr; }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool RequestEntryPassword(int, const QString&, QString&) override { return false; }
    bool AskNewEntryPassword(QString&) override { return false; }
    bool QuickNote(QString&) override { return false; }
    void ManageMonitoredFolder() override {}
    void ShowPreferences(const QString&) override {}
    bool SelectEntry(int&, int) override { return false; }
    bool ShowMergeDialog(const QList<TMergeEntryValues>&, TMergeEntryValues&) override { return false; }
    bool ShowMailDialog(const QStringList&, const QString&) override { return false; }
    void RefreshEntryBrowser() override {}
    QObject* CreateOpenEntriesHost() override { return nullptr; }
    QObject* CreateEntryEditor(QObject*) override { return nullptr; }
};

int Store(const QString& FileName, const QString& Folder)
{
    const TUiServicesScope ui(std::make_shared<TSilentUiServices>());
    TdmConnection connection(nullptr, FileName);
    TdmDB storage(connection);
    const TdmDBScope storageGlobal(&storage);
    TdmMain main(connection, storage);
    const TdmMainGlobals mainGlobals(main);
    const TdmMainRun run(main);
    if (!main.IsInitialized())
        throw Exception(QStringLiteral("The main data module did not start."));
    std::unique_ptr<TEntryData> entry = main.EntryManager()->CreateEntry(false);
    entry->SetFolderOverride(Folder);
    entry->SetDeleteFilesAfterStore(false);
    entry->SetTitle(QStringLiteral("Stored by a child"));
    entry->FolderFiles().ScanFolder(Folder);
    entry->FolderFiles().SelectAll();
    Say("storing");
    if (!entry->Save())
        throw Exception(QStringLiteral("The entry was not stored."));
    Say("stored");
    return 0;
}

int Create(const QString& FileName, const QString& StopAt)
{
    const int stopBefore = StopAt.toInt();
    int batch = 0;
    Say("creating");
    DatabaseCreator::CreateDatabase(
        FileName,
        [&](const QString&) {
            if (++batch == stopBefore)
                WaitToBeKilled();
        },
        [&](SqlDatabase&) {
            if (StopAt == QLatin1String("commit"))
                WaitToBeKilled();
        });
    Say("created");
    return 0;
}
int Save(const QString& FileName, int Count)
{
    TdmConnection connection(nullptr, FileName);
    const QString archive = FileName + QStringLiteral(".%1.items").arg(QCoreApplication::applicationPid());
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(20000, 'z')) != 20000)
            throw Exception(QStringLiteral("Cannot write %1").arg(archive));
    }
    QByteArray codes;
    for (int i = 0; i < Count; ++i) {
        const int code = connection.NewEntryCode();
        QVariantList reply = connection.FetchEntry(0);
        TClientDataSet entries, files;
        entries.SetData(TakeReplyPacket(reply, 0));
        files.SetData(TakeReplyPacket(reply, 1));
        entries.Append();
        entries.FieldByName(u"Code")->SetAsInteger(code);
        entries.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
        entries.FieldByName(u"Title")->SetAsString(QStringLiteral("Saved %1").arg(code));
        entries.FieldByName(u"Category")->SetAsInteger(1);
        entries.FieldByName(u"DateCreated")->SetAsDateTime(QDateTime::currentDateTime());
        entries.Post();
        int fileCode = connection.ReserveRecordIds(QStringLiteral("entryfiles"), 2);
        for (const char* name : {"a.txt", "b.txt"}) {
            files.Append();
            files.FieldByName(u"Code")->SetAsInteger(fileCode++);
            files.FieldByName(u"Entry")->SetAsInteger(code);
            files.FieldByName(u"Type")->SetAsInteger(1);
            files.FieldByName(u"Name")->SetAsString(QString::fromLatin1(name));
            files.Post();
        }
        connection.ApplyEntries({QVariant::fromValue(entries.Delta()), QVariant::fromValue(files.Delta())},
                                nullptr, code, archive);
        codes += QByteArray::number(code) + '\n';
        if (i == 0)
            Say("saving");
    }
    QFile::remove(archive);
    std::fwrite(codes.constData(), 1, size_t(codes.size()), stdout);
    return 0;
}

int Backup(const QString& FileName, const QString& Target, const QString& StopAt)
{
    SqlDatabase db;
    db.Open(FileName);
    db.BackupTo(Target, [&](int, int) {
        if (StopAt == QLatin1String("copying"))
            WaitToBeKilled();
    });
    Say("backed up");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The main data module makes pictures: a store runs as a program with a (headless) screen.
    const bool gui = argc > 1 && std::strcmp(argv[1], "store") == 0;
    const std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("BrenholdSoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("draw"))
            return Draw(args[2], args[3], args[4].toInt());
        if (args.size() == 4 && args[1] == QLatin1String("hold"))
            return Hold(args[2], args[3].toInt());
        if (args.size() == 4 && args[1] == QLatin1String("churn"))
            return Churn(args[2], args[3].toInt());
        if (args.size() == 4 && args[1] == QLatin1String("settings"))
            return WriteSettings(args[2].toInt(), args[3]);
        if (args.size() == 4 && args[1] == QLatin1String("create"))
            return Create(args[2], args[3]);
        if (args.size() == 4 && args[1] == QLatin1String("save"))
            return Save(args[2], args[3].toInt());
        if (args.size() == 5 && args[1] == QLatin1String("backup"))
            return Backup(args[2], args[3], args[4]);
        if (args.size() == 4 && args[1] == QLatin1String("store"))
            return Store(args[2], args[3]);
        std::fputs("usage: draw <database> <table> <count> | hold <database> <ms> | churn <database> <ms> | "
                   "settings <count> <root key> | create <database> <stop> | save <database> <count> | "
                   "backup <database> <target> <stop> | store <database> <folder>\n",
                   stderr);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 2;
}
