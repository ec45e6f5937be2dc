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
// A failure prints its message on the standard error and ends with exit code 2.
#include "DatabaseCreator.h"
#include "SettingMgrDatabaseVL.h"
#include "UserMgrVL.h"
#include "dConnectionVL.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataPacket.h"
#include "db/RecordCodes.h"
#include "db/SqlDatabase.h"
#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>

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
    QCoreApplication app(argc, argv);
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
        std::fputs("usage: draw <database> <table> <count> | hold <database> <ms> | churn <database> <ms> | "
                   "settings <count> <root key> | create <database> <stop> | save <database> <count> | "
                   "backup <database> <target> <stop>\n",
                   stderr);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 2;
}
