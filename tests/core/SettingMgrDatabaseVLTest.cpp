// The settings store against a real Lorvane database: download at start, the cache file, scopes, typed
// values, brackets, deletes, control keys and the upload of the change log at the end.
#include "SettingMgrDatabaseVL.h"

#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "dConnectionVL.h"

#include "dataset/DataPacket.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include "ChildProcess.h"
#include "FakeUiServices.h"
#include "GatewayFixture.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFileSystems.h"
#include "TestFiles.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <ostream>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

// Stand-ins for forms of the program (the store sees only their class names): a persistent form base of
// that name, and forms on it or not.
class TFrmPersistent : public QObject
{
    Q_OBJECT
};

// Derives from the persistent base, so GetControlKey builds its keys straight from the class name,
// as in "TfrmMailEntries\coTo\". The meta-object data of Q_OBJECT supplies both that name and the
// base class, so the macro has to stay.
class TfrmMailEntries final : public TFrmPersistent
{
    Q_OBJECT
};

// Has no persistent base, so its keys get the "Forms\" prefix: "Forms\TfrmPlain\coTo\".
class TfrmPlain final : public QObject
{
    Q_OBJECT
};

namespace {
// A control that can name its own settings key. While Key is empty the store falls back to the
// path built from window and object name; once it is set, the store returns it unchanged.
class TKeyedControl final : public QObject, public ISettingsKeyProvider
{
public:
    QString Key;
    QString GetSettingsKey() override { return Key; }
};

// One row of the Settings table. The fields stand in the order of the select in Rows(), which
// fills them by position, so a change of order has to be made in both places.
struct SettingsRow
{
    QString User;
    QString Computer;
    QString Key;
    // A QVariant rather than a QString, so that a NULL (a key that was opened but holds no value)
    // can be told from a text.
    QVariant Values;
};

// Gives each test a fresh database and two connections to it: Connection goes to the store, Db
// lets the test look at the table or change it from outside. A store made by Start() is given
// *Connection by reference, so it has to be gone before Connection is reset.
class SettingsStoreTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // The database file has to exist before Connection is made on it. Both end up on the same
        // file, which is what lets Db see the rows the store uploads.
        Db.Open(TestDatabase::MakeFresh());
        Connection = std::make_unique<TdmConnection>(nullptr, AppPaths::DatabaseFileName());
        // The prefix of each stored _Key: the base name of the program file in upper case, then a
        // backslash. Tests pass keys to the store without it and add it when they look at the
        // table.
        Root = UpperBaseName(GetAppFileName()).toUpper() + QStringLiteral("\\");
    }

    // A start of the program: a new store downloads over the cache file.
    std::unique_ptr<TDatabaseSettingsManager> Start()
    {
        // The constructor does the work: it first sends a change log found in the cache file, then
        // downloads the rows and rewrites the file. Destroying the store uploads nothing; only
        // FlushSettings or a later start does that.
        return std::make_unique<TDatabaseSettingsManager>(User, *Connection);
    }

    // Puts a row into the table past the store. The key is taken as given, so callers add Root and
    // the closing backslash themselves.
    void Insert(const QString& user, const QString& computer, const QString& key, const QVariant& values)
    {
        SqlStatement st(Db, QStringLiteral("insert into Settings (_User, Computer, _Key, _Values)"
                                           " values (?, ?, ?, ?)"));
        st.Bind(1, user).Bind(2, computer).Bind(3, key).Bind(4, values).Exec();
    }

    // Reads the whole table in the order of Code, so rows come back in the order they were
    // inserted. Tests that look at rows[0] and rows[1] depend on this.
    QList<SettingsRow> Rows()
    {
        QList<SettingsRow> rows;
        SqlStatement st(Db,
                        QStringLiteral("select _User, Computer, _Key, _Values from Settings order by Code"));
        while (st.Step())
            rows.append({st.Text(0), st.Text(1), st.Text(2), st.Value(3)});
        return rows;
    }

    // The _Values of the row of that scope and key (NULL when the row has none), or "missing".
    QVariant StoredValues(const QString& user, const QString& computer, const QString& key)
    {
        // The key is passed without Root but with its closing backslash. The word "missing" stands
        // for no row at all, which a test could not otherwise tell from a row whose _Values is
        // NULL.
        SqlStatement st(Db, QStringLiteral("select _Values from Settings where _User = ? and Computer = ?"
                                           " and _Key = ?"));
        st.Bind(1, user).Bind(2, computer).Bind(3, QString(Root + key));
        return st.Step() ? st.Value(0) : QVariant(QStringLiteral("missing"));
    }

    // Replaces the content of the cache file as a whole; an empty Data leaves a file of zero
    // bytes. A failed open ends this helper only, not the test that called it.
    void WriteCacheFile(const QByteArray& Data)
    {
        // The path is put together here instead of asked from a store, because one caller needs it
        // while no store exists.
        QFile file(AppPaths::DataFolder() + QStringLiteral("/DEFAULT") + Host +
                   QStringLiteral("AppSettings.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Data);
    }

    // The computer part of the scope and also a part of the cache file's name, so both are taken
    // from the same text.
    QString Host = GetComputerNameText();
    QString Root;
    TUser User;
    SqlDatabase Db; // a second connection on the same file, as another program would have
    // Declared after Db and User, so it is destroyed before them.
    std::unique_ptr<TdmConnection> Connection;
};

// Passed as the key, "*" means the key that is open at the moment, so the call does not open
// another one.
const QString Here = QStringLiteral("*");
// Written without a closing backslash; the store adds it, so the row's key ends in
// "Settings\folders\".
const QString Folders = QStringLiteral("Settings\\folders");
} // namespace

// Reading is not without effect: opening a key that does not exist yet puts a row for it into the
// cache, and the upload sends that row. No value is added for a default that was returned.
TEST_F(SettingsStoreTest, ANewUserReadsTheDefaultsAndTheUploadLeavesTheEmptyKeyRows)
{
    auto store = Start();
    EXPECT_EQ(store->CacheFileName(),
              AppPaths::DataFolder() + QStringLiteral("/DEFAULT") + Host + QStringLiteral("AppSettings.dat"));
    // Qt reports the rights of the owner and, separately, those of the current user. Together the
    // four flags mean mode 0600: the group and others have no rights to the file.
    EXPECT_EQ(QFileInfo(store->CacheFileName()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    store->BeginUpdate();
    store->OpenKey(Folders);
    // The open key is reported with its closing backslash, although it was opened without one.
    EXPECT_EQ(store->GetCurrentKey(), Folders + QStringLiteral("\\"));
    EXPECT_TRUE(store->ReadBool(QStringLiteral("Clean"), true, Here));
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Width"), -1, Here), -1);
    EXPECT_EQ(store->ReadString(QStringLiteral("Extract"), QStringLiteral("/tmp/x"), Here),
              QStringLiteral("/tmp/x"));
    EXPECT_EQ(store->ReadDate(QStringLiteral("Since"), QDate(), Here), QDate()); // a null default as well
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Ratio"), 0.1, Here), 0.1);
    // Filled beforehand so that the check below can show that ReadStrings clears the list, even
    // for a key that holds nothing. Its result is true in that case too.
    QStringList list{QStringLiteral("stale")};
    EXPECT_TRUE(store->ReadStrings(list, QStringLiteral("Lists\\recent")));
    EXPECT_TRUE(list.isEmpty());
    store->EndUpdate();

    EXPECT_TRUE(Rows().isEmpty()); // one download at start, nothing written before the upload
    store->FlushSettings();
    const QList<SettingsRow> rows = Rows();
    // Two keys were opened, so there are two rows: the folders key by OpenKey and the list key by
    // ReadStrings. The six reads with "*" stayed on the first and opened nothing.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].User, QStringLiteral("DEFAULT"));
    EXPECT_EQ(rows[0].Computer, Host);
    EXPECT_EQ(rows[0].Key, Root + QStringLiteral("Settings\\folders\\"));
    // No value was written, so the row goes up with NULL and not with an empty text.
    EXPECT_TRUE(rows[0].Values.isNull());
    EXPECT_EQ(rows[1].Key, Root + QStringLiteral("Lists\\recent\\"));
}

// A scope is a pair of user and computer, each either the own name or "ALL". The same key path
// under the four pairs has to give four separate rows, and rows of foreign users or computers must
// not show through.
TEST_F(SettingsStoreTest, TheFourScopesKeepTheirOwnRowsOfOneKeyPath)
{
    // Rows of other users and computers, and of this user spelled in another letter case and with accents.
    Insert(QStringLiteral("OTHER"), QStringLiteral("ALL"), Root + QStringLiteral("Settings\\folders\\"),
           QStringLiteral("Mode=other\r\n"));
    // Shares "ALL" with two of the scopes but names another computer, so it must not be read in
    // any of them.
    Insert(QStringLiteral("ALL"), QStringLiteral("elsewhere"), Root + QStringLiteral("Settings\\folders\\"),
           QStringLiteral("Mode=elsewhere\r\n"));
    // Differs from the store's own spelling in letter case and accents in the user, the computer,
    // the key and the value name. The store must take it for the row of the first scope.
    Insert(QStringLiteral("default"), Host.toUpper(), Root.toLower() + QStringLiteral("séttings\\FOLDERS\\"),
           QStringLiteral("Mödé=mine\r\n"));

    auto store = Start();
    struct Scope
    {
        // A pointer to the member function that selects the scope, so one loop can run the same
        // steps through all four.
        void (ISettingsManager::*Use)();
        QString User;
        QString Computer;
        // The value the scope is expected to hold at the start; empty where no row exists and the
        // default "none" comes back.
        QString Mode;
    };
    const QList<Scope> scopes = {
        {&ISettingsManager::UseThisUserThisComputer, QStringLiteral("DEFAULT"), Host, QStringLiteral("mine")},
        {&ISettingsManager::UseThisUserAllComputers, QStringLiteral("DEFAULT"), QStringLiteral("ALL"), {}},
        {&ISettingsManager::UseAllUsersThisComputer, QStringLiteral("ALL"), Host, {}},
        {&ISettingsManager::UseAllUsersAllComputers, QStringLiteral("ALL"), QStringLiteral("ALL"), {}},
    };

    store->BeginUpdate();
    store->OpenKey(Folders);
    for (const Scope& scope : scopes) {
        SCOPED_TRACE(QString(scope.User + QLatin1Char('/') + scope.Computer).toStdString());
        (store.get()->*scope.Use)(); // the key stays: "*" opens the same path in the new scope
        // "mode" has to find the line "Mödé=mine" in the first scope. The other three return
        // "none", although rows of "OTHER" and "elsewhere" hold a Mode.
        EXPECT_EQ(store->ReadString(QStringLiteral("mode"), QStringLiteral("none"), Here),
                  scope.Mode.isEmpty() ? QStringLiteral("none") : scope.Mode);
        store->WriteString(QStringLiteral("Scope"), scope.User + QLatin1Char('/') + scope.Computer, Here);
    }
    store->EndUpdate();

    store->FlushSettings();
    for (const Scope& scope : scopes) {
        SCOPED_TRACE(QString(scope.User + QLatin1Char('/') + scope.Computer).toStdString());
        // The written line names its own scope, for example "Scope=ALL/ALL", so a value that
        // landed in the wrong row would show at once.
        const QString scopeLine = QStringLiteral("Scope=") + scope.User + QLatin1Char('/') + scope.Computer;
        // The first scope is the accented row: the fold found it, no second row was made.
        const QString expected = (scope.Mode.isEmpty() ? QString() : QStringLiteral("Mödé=mine\r\n")) +
                                 scopeLine + QStringLiteral("\r\n");
        SqlStatement st(Db, QStringLiteral("select _Values from Settings where _User = ? and Computer = ?"
                                           " and _Key = ?"));
        st.Bind(1, scope.User)
            .Bind(2, scope.Computer)
            .Bind(3, QString(Root + QStringLiteral("Settings\\folders\\")));
        // The query uses the plain spelling and must still reach the row that was inserted with
        // accents and other letter cases.
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Text(0), expected);
        EXPECT_FALSE(st.Step()); // one row per scope and key
    }
    // Three rows were inserted above. The first scope reuses one of them and the other three
    // scopes add one each: 3 + 3 = 6.
    EXPECT_EQ(Rows().size(), 6);

    // The next start reads each scope's own value back.
    auto next = Start();
    next->BeginUpdate();
    // Opened in another letter case and with a closing backslash this time; both forms lead to the
    // same key.
    next->OpenKey(QStringLiteral("settings\\Folders\\"));
    for (const Scope& scope : scopes) {
        (next.get()->*scope.Use)();
        EXPECT_EQ(next->ReadString(QStringLiteral("SCOPE"), {}, Here),
                  scope.User + QLatin1Char('/') + scope.Computer);
    }
    next->EndUpdate();
}

// BeginUpdate and EndUpdate nest. The outer begin loads the cache file and the outer end saves it;
// inner pairs touch no file, so a group of calls costs one load and one save.
TEST_F(SettingsStoreTest, NestedBracketsLoadTheFileOnceAndSaveItOnceAtTheOuterEnd)
{
    auto store = Start();
    const QString file = store->CacheFileName();
    // The state of the file right after the download, kept to show below that the inner end left
    // it alone.
    const TDataPacket downloaded = TDataPacket::LoadFromFile(file);

    store->BeginUpdate();
    store->WriteInteger(QStringLiteral("Left"), 10, QStringLiteral("TfrmEntry"));
    store->BeginUpdate();
    // "*" still means TfrmEntry here: a key named in a call stays open afterwards, and the inner
    // BeginUpdate does not reset it. Both values therefore land in one row.
    store->WriteInteger(QStringLiteral("Top"), 20, Here);
    store->EndUpdate();
    EXPECT_EQ(TDataPacket::LoadFromFile(file), downloaded); // the inner end saves nothing

    // The loaded cache is used to the end of the bracket: the file is not read again.
    ASSERT_TRUE(QFile::remove(file));
    // The file is gone, so the 10 can only come from the rows in memory. The name in lower case
    // and the key with its backslash find the same value.
    EXPECT_EQ(store->ReadInteger(QStringLiteral("left"), -1, QStringLiteral("TfrmEntry\\")), 10);
    store->EndUpdate();

    const TDataPacket saved = TDataPacket::LoadFromFile(file);
    ASSERT_EQ(saved.RowCount(), 1);
    // The save keeps the status of each row along with its values. This status is the change log,
    // from which a later upload knows that the row has to be inserted.
    EXPECT_EQ(saved.Rows[0].Status, TUpdateStatus::Inserted);
    EXPECT_EQ(saved.Rows[0].Values[saved.FieldIndex(u"_Values")].toString(),
              QStringLiteral("Left=10\r\nTop=20\r\n"));

    // Without a bracket each call loads and saves the file itself.
    store->WriteBool(QStringLiteral("Max"), true, QStringLiteral("TfrmEntry"));
    // A new name is added behind the existing lines, and true is stored as "1".
    EXPECT_EQ(TDataPacket::LoadFromFile(file).Rows[0].Values[saved.FieldIndex(u"_Values")].toString(),
              QStringLiteral("Left=10\r\nTop=20\r\nMax=1\r\n"));
    // An extra end closes nothing and saves nothing.
    store->EndUpdate();
    // A further pair after the surplus end shows that a bracket can still be opened and closed
    // without an exception.
    store->BeginUpdate();
    store->EndUpdate();
}

// A save that would write what the file holds already leaves the file alone (the start reads a good
// many settings, each in a bracket of its own, and every save waits for the disk); a change, or a file
// changed on disk since the store read it, is saved.
TEST_F(SettingsStoreTest, ABracketThatChangesNothingLeavesTheFileAsItIs)
{
    auto store = Start();
    const QString file = store->CacheFileName();
    store->WriteInteger(QStringLiteral("Left"), 10, QStringLiteral("TfrmEntry"));
    // Tells whether the file was written again. A save that puts a new file in place changes the
    // inode, and one that writes into the old file changes its time, so both are compared.
    const auto identity = [&file] {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Seconds and nanoseconds joined into one number: 2 s and 5 ns give 2000000005. A
        // present-day time is about 1.7e18 in this form, which fits in 64 bits.
        return std::pair<ino_t, qint64>(info.st_ino,
                                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
    };
    const auto saved = identity();

    // Reads, a bracket of reads, a value written as it stands: nothing new to save.
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 10);
    store->BeginUpdate();
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Top"), -1, QStringLiteral("TfrmEntry")), -1);
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, Here), 10);
    store->EndUpdate();
    // Writes the 10 that is there already. Outside a bracket the call would save by itself, but
    // the rows are equal to those in the file.
    store->WriteInteger(QStringLiteral("Left"), 10, QStringLiteral("TfrmEntry"));
    EXPECT_EQ(identity(), saved);

    // A change is saved.
    store->WriteInteger(QStringLiteral("Left"), 11, QStringLiteral("TfrmEntry"));
    const auto changed = identity();
    EXPECT_NE(changed, saved);
    const TDataPacket written = TDataPacket::LoadFromFile(file);
    EXPECT_EQ(written.Rows[0].Values[written.FieldIndex(u"_Values")].toString(),
              QStringLiteral("Left=11\r\n"));

    // The file changed on disk after the store read it: the bracket's end writes its own rows again.
    store->BeginUpdate();
    // This read loads the rows into the bracket. Nothing is changed afterwards, so only the state
    // of the file can give the end a reason to save.
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 11);
    WriteCacheFile("damaged");
    store->EndUpdate();
    EXPECT_EQ(TDataPacket::LoadFromFile(file), written);
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 11);
}

// A bracket takes the rows the store last read or wrote while the file is as it left it; a file another
// program has written since is read again.
TEST_F(SettingsStoreTest, AFileWrittenByAnotherProgramIsReadAgain)
{
    // Guards the other side of keeping rows in memory: they may stand in for the file only as long
    // as nobody else has written it.
    auto store = Start();
    const QString file = store->CacheFileName();
    store->WriteInteger(QStringLiteral("Left"), 10, QStringLiteral("TfrmEntry"));
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 10);

    TDataPacket other = TDataPacket::LoadFromFile(file);
    // Changes the value in the packet but not the row's status, then saves it over the store's
    // file as a second program would.
    other.Rows[0].Values.replace(other.FieldIndex(u"_Values"), QStringLiteral("Left=1234\r\n"));
    other.SaveToFile(file);
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 1234);
    store->BeginUpdate();
    // The bracket must start from the other program's rows. Had it used the older ones in memory,
    // the save would have put Left=10 back over the 1234.
    store->WriteInteger(QStringLiteral("Top"), 5, QStringLiteral("TfrmEntry"));
    store->EndUpdate();
    const TDataPacket saved = TDataPacket::LoadFromFile(file);
    EXPECT_EQ(saved.Rows[0].Values[saved.FieldIndex(u"_Values")].toString(),
              QStringLiteral("Left=1234\r\nTop=5\r\n"));
}

// The cache file doubles as the store of unsent changes. A start has to upload them before it
// downloads, since the download overwrites the file and the log with it.
TEST_F(SettingsStoreTest, AStartSendsWhatAnEarlierRunLeftUnsentThenRebuildsTheCacheFile)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("TfrmEntry\\"),
           QStringLiteral("Left=5\r\n"));
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Other\\"), QStringLiteral("x=1\r\n"));
    {
        // Leaves three changes in the file when it goes out of scope: one row modified, one
        // inserted, and one modified whose row is about to vanish.
        auto first = Start();
        first->WriteInteger(QStringLiteral("Left"), 99, QStringLiteral("TfrmEntry"));
        first->WriteString(QStringLiteral("Kept"), QStringLiteral("yes"), QStringLiteral("Unsent"));
        first->WriteString(QStringLiteral("x"), QStringLiteral("2"), QStringLiteral("Other"));
        // The run ends without the upload; meanwhile another program removes one of the rows it changed.
    }
    // Takes away the row that the logged change of x belongs to, so this one change has no target
    // when the next start sends the log.
    SqlStatement(Db, QStringLiteral("delete from Settings where _Key like '%Other%'")).Exec();

    auto next = Start();
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("TfrmEntry\\")),
              QVariant(QStringLiteral("Left=99\r\n")));
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Unsent\\")),
              QVariant(QStringLiteral("Kept=yes\r\n")));
    // TfrmEntry was updated and Unsent inserted. The change to Other finds no row; the start
    // leaves it out instead of failing or inserting the row anew.
    EXPECT_EQ(Rows().size(), 2) << "the removed row stays removed";
    const TDataPacket file = TDataPacket::LoadFromFile(next->CacheFileName());
    EXPECT_EQ(file.RowCount(), 2);
    // After the rebuild each row counts as unmodified, so nothing is left that would be sent a
    // second time.
    EXPECT_TRUE(std::all_of(file.Rows.cbegin(), file.Rows.cend(),
                            [](const TPacketRow& row) { return row.Status == TUpdateStatus::Unmodified; }));
    EXPECT_EQ(next->ReadString(QStringLiteral("Kept"), QString(), QStringLiteral("Unsent")),
              QStringLiteral("yes"));

    // A cache file that cannot be read sends nothing and is replaced; it is kept aside, and the user
    // told, twice without one replacing the other.
    next.reset();
    const QString cache =
        AppPaths::DataFolder() + QStringLiteral("/DEFAULT") + Host + QStringLiteral("AppSettings.dat");
    // The order matters for the names below: the first file is kept as ".unreadable", and the
    // empty one, finding that name taken, as ".unreadable.2".
    for (const QByteArray& unreadable : {QByteArray("not a packet"), QByteArray()}) {
        SCOPED_TRACE(unreadable.size());
        WriteCacheFile(unreadable);
        FakeUiServices ui;
        // The answer to the warning has to be queued before the start, because the constructor
        // shows it. A new FakeUiServices in each pass keeps the count of messages at one.
        ui.QueueAnswer(TMsgDlgBtn::mbOK);
        // The value comes from the database, where the earlier start had put it, so losing the
        // cache file costs nothing that was uploaded.
        EXPECT_EQ(Start()->ReadInteger(QStringLiteral("Left"), -1, QStringLiteral("TfrmEntry")), 99);
        const QString aside =
            cache + QStringLiteral(".unreadable") + (unreadable.isEmpty() ? QStringLiteral(".2") : QString());
        const QString reason = QStringLiteral("File \"%1\" is not a readable data packet").arg(cache);
        ASSERT_EQ(ui.Messages().size(), 1);
        EXPECT_EQ(ui.Messages()[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(ui.Messages()[0].Text,
                  StringResources::SSettingsCacheKeptAside().arg(cache, reason, aside));
        // The file kept aside has the same bytes as the one found, even when that is none at all.
        EXPECT_EQ(ReadFile(aside), unreadable);
    }
}

// All changes go up inside one transaction, and a successful upload empties the log, so a second
// flush has nothing to do.
TEST_F(SettingsStoreTest, TheUploadIsOneTransactionAndASecondFlushSendsNothing)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Search\\"), QStringLiteral("Keys=x\r\n"));
    auto store = Start();
    store->WriteInteger(QStringLiteral("Width"), 640, QStringLiteral("Search"));
    store->WriteString(QStringLiteral("Folder"), QStringLiteral("/home/ü"), Folders);
    {
        // Watches the store's own connection; statements on Db would not appear. The braces end
        // this trace before the next one starts.
        StatementTrace trace(Connection->GetConnection());
        store->FlushSettings();
        EXPECT_EQ(trace.TransactionSteps(),
                  (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
    }
    EXPECT_EQ(Rows().size(), 2);
    {
        StatementTrace trace(Connection->GetConnection());
        store->FlushSettings();
        // Not even an empty transaction may be opened when the log is empty.
        EXPECT_TRUE(trace.Statements().isEmpty()) << trace.Statements().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Rows().size(), 2);

    // The inserted row knows its code now: a change made after the upload goes to that row.
    store->WriteString(QStringLiteral("Folder"), QStringLiteral("/home/ö"), Folders);
    store->FlushSettings();
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Settings\\folders\\")),
              QVariant(QStringLiteral("Folder=/home/ö\r\n")));
}

// DownloadAgain is for a database whose content was replaced. Unsent changes belong to the old
// content, so they are thrown away instead of sent.
TEST_F(SettingsStoreTest, DownloadAgainDropsTheLogAndReadsTheRowsOfTheDatabase)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Search\\"), QStringLiteral("Keys=x\r\n"));
    auto store = Start();
    store->WriteString(QStringLiteral("Keys"), QStringLiteral("mine"), QStringLiteral("Search"));
    store->WriteString(QStringLiteral("New"), QStringLiteral("1"), QStringLiteral("Mine"));
    // The rows are replaced behind the store's back, as a restore does.
    SqlStatement(Db, QStringLiteral("update Settings set _Values = 'Keys=restored' || char(13, 10)")).Exec();

    store->DownloadAgain();
    EXPECT_EQ(store->ReadString(QStringLiteral("Keys"), QString(), QStringLiteral("Search")),
              QStringLiteral("restored"));
    store->BeginUpdate();
    // Puts a change into the loaded rows of the open bracket. If DownloadAgain renewed only the
    // file, the end of the bracket would save this value over it.
    store->WriteString(QStringLiteral("Keys"), QStringLiteral("again"), QStringLiteral("Search"));
    store->DownloadAgain(); // inside an update: the loaded cache follows
    EXPECT_EQ(store->ReadString(QStringLiteral("Keys"), QString(), QStringLiteral("Search")),
              QStringLiteral("restored"));
    store->EndUpdate();
    store->FlushSettings();
    // The row for "Mine" existed only in the dropped log, so the table still has the one row it
    // began with.
    EXPECT_EQ(Rows().size(), 1) << "nothing of the dropped log went up";
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Search\\")),
              QVariant(QStringLiteral("Keys=restored\r\n")));
}

// A child process writes settings and is killed at different moments of its upload. Whether the
// transaction was committed or not, the next start has to bring the table to the full set, with no
// key inserted twice.
TEST_F(SettingsStoreTest, AProgramKilledDuringItsUploadLosesNoSetting)
{
    constexpr int Count = 300;
    // Keys 0 to 99 exist with an old value and are updated; 100 to 299 are inserted. The upload is
    // thus cut off among both kinds of change.
    constexpr int Existing = 100; // keys the database has already: their rows are changed
    int killed = 0;
    // Microseconds between the child's "uploading" and the kill. The spread is there to reach
    // different points, since the speed of the upload depends on the machine.
    for (const int delayUs : {0, 1000, 3000, 6000, 10000, 15000, 22000, 32000}) {
        SCOPED_TRACE(delayUs);
        // Both connections have to let go of the database before a fresh one is made for the next
        // round.
        Connection.reset();
        Db.Close();
        // A cache file left by the round before would have its log sent into the new database, so
        // it goes as well.
        QFile::remove(AppPaths::DataFolder() + QStringLiteral("/DEFAULT") + Host +
                      QStringLiteral("AppSettings.dat"));
        Db.Open(TestDatabase::MakeFresh());
        Connection = std::make_unique<TdmConnection>(nullptr, AppPaths::DatabaseFileName());
        for (int i = 0; i < Existing; ++i)
            Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Child\\Key%1\\").arg(i),
                   QStringLiteral("Value=old\r\n"));

        // Root is handed over because the checks below look for the child's keys under this
        // program's prefix.
        TChildProcess child(TestChildProgram(), {QStringLiteral("settings"), QString::number(Count), Root});
        ASSERT_TRUE(child.WaitForLine("uploading", 60000));
        ::usleep(useconds_t(delayUs));
        child.Kill();
        // A child that finished before the signal came does not return -SIGKILL and is not
        // counted; its round still checks the rows.
        if (child.Wait() == -SIGKILL)
            ++killed;

        // The store is dropped at once, as the constructor alone sends what the killed run left in
        // the cache file.
        Start(); // a normal start
        const QList<SettingsRow> rows = Rows();
        EXPECT_EQ(rows.size(), Count) << "one row per key, none twice";
        // The hash keeps one entry per key and would hide a duplicate, which is why the number of
        // rows is checked separately.
        QHash<QString, QVariant> values;
        for (const SettingsRow& row : rows)
            values.insert(row.Key, row.Values);
        for (int i = 0; i < Count; ++i)
            EXPECT_EQ(values.value(Root + QStringLiteral("Child\\Key%1\\").arg(i)),
                      QVariant(QStringLiteral("Value=%1\r\n").arg(i)))
                << "key " << i;
    }
    // Without this the test could pass on a machine where each child finishes in time, and would
    // then have shown nothing about an interrupted upload.
    EXPECT_GT(killed, 0) << "no upload was killed";
}

// Single calls and a bracket add to one log. Several changes to the same row are merged, so the
// upload sends its last state once.
TEST_F(SettingsStoreTest, TheUploadSendsTheChangeLogKeptAcrossBracketsOnce)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("TfrmEntry\\"),
           QStringLiteral("Left=5\r\n"));
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("TfrmEntry\\edSource\\"),
           QStringLiteral("a=1\r\n"));
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("TfrmEntryBrowser\\"),
           QStringLiteral("b=2\r\n"));
    Insert(QStringLiteral("ALL"), Host, Root + QStringLiteral("TfrmEntry\\"), QStringLiteral("c=3\r\n"));
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Search\\"), QStringLiteral("Keys=x\r\n"));
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Old\\"), QStringLiteral("d=4\r\n"));

    auto store = Start();
    store->DeleteKey(QStringLiteral("Old")); // deleted, outside a bracket: saved at once
    const TDataPacket afterDelete = TDataPacket::LoadFromFile(store->CacheFileName());
    // A deleted row stays in the cache file with the status Deleted, because the upload needs it
    // to know which row to remove.
    EXPECT_EQ(std::count_if(afterDelete.Rows.cbegin(), afterDelete.Rows.cend(),
                            [](const TPacketRow& row) { return row.Status == TUpdateStatus::Deleted; }),
              1);
    store->WriteInteger(QStringLiteral("Width"), 640, QStringLiteral("Search"));      // modified
    store->WriteString(QStringLiteral("Folder"), QStringLiteral("/home/ü"), Folders); // inserted
    store->BeginUpdate();
    store->WriteString(QStringLiteral("Folder"), QStringLiteral("/home/ö"),
                       Folders);                   // inserted, changed again
    // Given in lower case and without a backslash, it removes "TfrmEntry\" and
    // "TfrmEntry\edSource\". "TfrmEntryBrowser\" only starts with the same letters and does not
    // lie below the key.
    store->DeleteKey(QStringLiteral("tfrmentry")); // deleted, inside a bracket
    store->WriteString(QStringLiteral("Keys"), QStringLiteral("y"), QStringLiteral("Search"));
    store->EndUpdate();

    store->FlushSettings();
    // Keys was changed in place and Width was added behind it, so the lines keep their order
    // whatever the order of the writes.
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Search\\")),
              QVariant(QStringLiteral("Keys=y\r\nWidth=640\r\n")));
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Settings\\folders\\")),
              QVariant(QStringLiteral("Folder=/home/ö\r\n")));
    // The key and the keys below it went in this scope; the key of a longer name and other scopes stay.
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("TfrmEntry\\")),
              QVariant(QStringLiteral("missing")));
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("TfrmEntry\\edSource\\")),
              QVariant(QStringLiteral("missing")));
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("TfrmEntryBrowser\\")),
              QVariant(QStringLiteral("b=2\r\n")));
    EXPECT_EQ(StoredValues(QStringLiteral("ALL"), Host, QStringLiteral("TfrmEntry\\")),
              QVariant(QStringLiteral("c=3\r\n")));
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Old\\")),
              QVariant(QStringLiteral("missing")));
    // Six rows at the start, three deleted (Old, TfrmEntry and edSource) and one inserted for the
    // folders: 6 - 3 + 1 = 4.
    EXPECT_EQ(Rows().size(), 4);
}

// The log goes up in the order the changes were made: Before is inserted, Search fails because its
// row is gone, and After is not reached. What was applied up to the failure is kept.
TEST_F(SettingsStoreTest, AFailingUploadKeepsTheRowsAppliedBeforeTheFailingOne)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Search\\"), QStringLiteral("Keys=x\r\n"));
    auto store = Start();
    store->WriteString(QStringLiteral("First"), QStringLiteral("1"), QStringLiteral("Before"));
    store->WriteString(QStringLiteral("Keys"), QStringLiteral("y"), QStringLiteral("Search"));
    store->WriteString(QStringLiteral("Third"), QStringLiteral("3"), QStringLiteral("After"));

    // Another program removes the row this run changed.
    SqlStatement(Db, QStringLiteral("delete from Settings")).Exec();
    // The upload during a run reports a row it cannot change, whereas the upload at a start leaves
    // such a row out. The two cases are tested one after the other here.
    try {
        store->FlushSettings();
        FAIL() << "the upload should fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Record not found or changed by another user"));
    }
    const QList<SettingsRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1); // the row before the failing one stays applied
    EXPECT_EQ(rows[0].Key, Root + QStringLiteral("Before\\"));
    EXPECT_EQ(rows[0].Values, QVariant(QStringLiteral("First=1\r\n")));

    // The rest stays in the cache file; the next start sends it, leaving out the row that cannot go.
    store.reset();
    Start();
    const QList<SettingsRow> after = Rows();
    // Before went up already and must not come twice; After is sent now. Search is dropped, so two
    // rows remain.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].Key, Root + QStringLiteral("Before\\"));
    EXPECT_EQ(after[1].Key, Root + QStringLiteral("After\\"));
    EXPECT_EQ(after[1].Values, QVariant(QStringLiteral("Third=3\r\n")));
}

// Values are stored as text lines "name=value" in fixed formats. The test checks the texts
// themselves as well as the way back, since rows already in a database depend on them.
TEST_F(SettingsStoreTest, TypedValuesKeepTheirTextsAndReadBack)
{
    auto store = Start();
    const QString key = QStringLiteral("Typed");
    store->BeginUpdate();
    store->OpenKey(key);
    const QDateTime utc(QDate(2006, 3, 7), QTime(14, 5, 9), Qt::UTC);
    // A fixed offset of five hours: 02:30 there is 21:30 UTC on the day before. The store writes
    // it as local time, so the text can show another hour and date.
    const QDateTime east(QDate(2024, 10, 27), QTime(2, 30, 0), QTimeZone(5 * 3600));
    store->WriteDateTime(QStringLiteral("Utc"), utc, Here);
    store->WriteDateTime(QStringLiteral("East"), east, Here);
    store->WriteDate(QStringLiteral("Day"), QDate(2006, 3, 7), Here);
    store->WriteBool(QStringLiteral("On"), true, Here);
    store->WriteBool(QStringLiteral("Off"), false, Here);
    store->WriteInteger(QStringLiteral("Neg"), -42, Here);
    store->WriteFloat(QStringLiteral("Pi"), 3.25, Here);
    store->WriteTime(QStringLiteral("At"), QTime(7, 8, 9), Here);
    store->WriteString(QStringLiteral("Empty"), QString(), Here);
    store->WriteString(QStringLiteral("CASE"), QStringLiteral("old"), Here);
    store->WriteString(QStringLiteral("case"), QStringLiteral("a=b"), Here); // same value, spelled anew
    store->EndUpdate();

    QStringList lines;
    ASSERT_TRUE(store->ReadStrings(lines, key));
    // The lines stand in the order of the first write. The second write of "case" changed the
    // existing line and its spelling, and only the first "=" separates name from value, so "a=b"
    // survives.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Utc=") + DateTimeToUsText(utc.toLocalTime()),
                                  QStringLiteral("East=") + DateTimeToUsText(east.toLocalTime()),
                                  QStringLiteral("Day=03/07/2006"), QStringLiteral("On=1"),
                                  QStringLiteral("Off=0"), QStringLiteral("Neg=-42"),
                                  QStringLiteral("Pi=3.25"), QStringLiteral("At=07:08:09"),
                                  QStringLiteral("Empty="), QStringLiteral("case=a=b")}));

    store->BeginUpdate();
    store->OpenKey(key);
    // The text carries no zone and is read back as local time. The comparison holds because two
    // QDateTime values are equal when they mean the same moment.
    EXPECT_EQ(store->ReadDateTime(QStringLiteral("utc"), {}, Here), utc); // the same moment
    EXPECT_EQ(store->ReadDateTime(QStringLiteral("East"), {}, Here), east);
    EXPECT_EQ(store->ReadDate(QStringLiteral("Day"), {}, Here), QDate(2006, 3, 7));
    EXPECT_TRUE(store->ReadBool(QStringLiteral("On"), false, Here));
    EXPECT_FALSE(store->ReadBool(QStringLiteral("Off"), true, Here));
    EXPECT_EQ(store->ReadInteger(QStringLiteral("Neg"), 0, Here), -42);
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Pi"), 0, Here), 3.25);
    EXPECT_EQ(store->ReadTime(QStringLiteral("At"), {}, Here), QTime(7, 8, 9));
    // An empty value counts as absent: the read gives the default and ValueExists says false,
    // although the line "Empty=" is there.
    EXPECT_EQ(store->ReadString(QStringLiteral("Empty"), QStringLiteral("dflt"), Here),
              QStringLiteral("dflt"));
    EXPECT_FALSE(store->ValueExists(QStringLiteral("Empty")));
    // Value names are compared without regard to case and accents, so "CÄSE" finds "case".
    EXPECT_TRUE(store->ValueExists(QStringLiteral("CÄSE")));
    EXPECT_EQ(store->ReadString(QStringLiteral("Case"), {}, Here), QStringLiteral("a=b"));
    store->EndUpdate();
}

// Texts that this store would not write itself have to be read too. A missing value gives the
// default, but a present one that does not convert raises EConvertError.
TEST_F(SettingsStoreTest, StoredTextsConvertOrRaise)
{
    Insert(QStringLiteral("DEFAULT"), Host, Root + QStringLiteral("Texts\\"),
           QStringLiteral("T=true\r\nTwo=2\r\nOne=1\r\nComma=1,5\r\nPoint=2.5\r\nBad=abc\r\n"
                          "Us=03/07/2006, 14:05:09\r\nNoDay=13/45/2006\r\n"));
    auto store = Start();
    store->BeginUpdate();
    store->OpenKey(QStringLiteral("Texts"));
    EXPECT_FALSE(store->ReadBool(QStringLiteral("T"), true, Here)); // only "1" is true
    EXPECT_FALSE(store->ReadBool(QStringLiteral("Two"), true, Here));
    EXPECT_TRUE(store->ReadBool(QStringLiteral("One"), false, Here));
    // Both the comma and the point are taken as the decimal sign.
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Comma"), 0, Here), 1.5);
    EXPECT_DOUBLE_EQ(store->ReadFloat(QStringLiteral("Point"), 0, Here), 2.5);
    EXPECT_EQ(store->ReadDateTime(QStringLiteral("Us"), {}, Here),
              QDateTime(QDate(2006, 3, 7), QTime(14, 5, 9)));
    EXPECT_THROW(store->ReadInteger(QStringLiteral("Bad"), 0, Here), EConvertError);
    EXPECT_THROW(store->ReadFloat(QStringLiteral("Bad"), 0, Here), EConvertError);
    EXPECT_THROW(store->ReadTime(QStringLiteral("Bad"), {}, Here), EConvertError);
    // Month 13 and day 45 do not exist; the date is refused, not carried over into another month.
    EXPECT_THROW(store->ReadDate(QStringLiteral("NoDay"), {}, Here), EConvertError);
    EXPECT_THROW(store->ReadDateTime(QStringLiteral("Bad"), {}, Here), EConvertError);
    store->EndUpdate();
    // A raising read inside its own bracket still closes that bracket.
    EXPECT_THROW(store->ReadInteger(QStringLiteral("Bad"), 0, QStringLiteral("Texts")), EConvertError);
    ASSERT_TRUE(QFile::remove(store->CacheFileName()));
    // Shows that the bracket was closed. Had it stayed open, the rows in memory would have
    // answered 1 without needing the removed file.
    EXPECT_THROW(store->ReadInteger(QStringLiteral("One"), 0, QStringLiteral("Texts")), Exception);
}

// The values of a key share one text, split at line ends and at the first "=". A value with a line
// end would read back as two settings, and the name "a=b" as name "a" with value "b=x".
TEST_F(SettingsStoreTest, AValueThatWouldBreakItsLinesIsRefused)
{
    auto store = Start();
    store->WriteString(QStringLiteral("Keep"), QStringLiteral("1"), QStringLiteral("Lines"));
    EXPECT_THROW(
        store->WriteString(QStringLiteral("Keep"), QStringLiteral("2\r\nForged=1"), QStringLiteral("Lines")),
        Exception);
    EXPECT_THROW(store->WriteString(QStringLiteral("a=b"), QStringLiteral("x"), QStringLiteral("Lines")),
                 Exception);
    EXPECT_THROW(store->WriteString(QStringLiteral("a\nb"), QStringLiteral("x"), QStringLiteral("Lines")),
                 Exception);
    QStringList names;
    QStringList values;
    // Without a list of values each name gets an empty one. "ok" is written, "bad=" is refused,
    // and the failure comes back as 1 instead of an exception.
    EXPECT_EQ(
        store->WriteSection({QStringLiteral("ok"), QStringLiteral("bad=")}, nullptr, QStringLiteral("Lines")),
        1);
    EXPECT_EQ(store->ReadSection(names, &values, QStringLiteral("Lines")), 0);
    // Keep still has its first value, so the refused write changed nothing, and none of the
    // refused names left a line.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Keep"), QStringLiteral("ok")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QString()}));
}

// A section is a pair of name and value lists; a whole list is stored line by line as it is. The
// two families differ in whether they clear the target list and in how they report failure.
TEST_F(SettingsStoreTest, ListsAndSections)
{
    auto store = Start();
    const QString key = QStringLiteral("Forms\\TfrmX\\coTo\\");
    const QStringList names{QStringLiteral("Item0"), QStringLiteral("Item1")};
    const QStringList values{QStringLiteral("a@b.c"), QStringLiteral("x y")};
    EXPECT_EQ(store->WriteSection(names, &values, key), 0);
    QStringList readNames{QStringLiteral("kept")};
    QStringList readValues;
    // ReadSection adds to the names it is given, so "kept" stays in front. Zero means success.
    EXPECT_EQ(store->ReadSection(readNames, &readValues, key), 0);
    EXPECT_EQ(readNames,
              (QStringList{QStringLiteral("kept"), QStringLiteral("Item0"), QStringLiteral("Item1")}));
    EXPECT_EQ(readValues, values);
    EXPECT_EQ(store->ReadSection(readNames, nullptr, key), 0);
    // The second read added the two names again: 3 + 2 = 5. A null pointer for the values means
    // they are not wanted.
    EXPECT_EQ(readNames.size(), 5);

    store->BeginUpdate();
    store->OpenKey(key);
    QStringList valueNames{QStringLiteral("stale")};
    store->GetValueNames(valueNames);
    // Unlike ReadSection, GetValueNames replaces the content of the list, so "stale" is gone.
    EXPECT_EQ(valueNames, names);
    store->EndUpdate();

    // Whole lists: an empty one is kept as a single blank and reads back empty.
    QStringList list;
    store->WriteStrings({}, QStringLiteral("Empty"));
    EXPECT_TRUE(store->ReadStrings(list, QStringLiteral("Empty")));
    EXPECT_TRUE(list.isEmpty());
    store->BeginUpdate();
    store->OpenKey(QStringLiteral("List"));
    // The lines need not be pairs: an empty line and a line without "=" have to come back at their
    // places.
    store->WriteStrings({QStringLiteral("one"), QString(), QStringLiteral("k=v")}, Here);
    store->WriteString(QStringLiteral("more"), QStringLiteral("1"), Here); // adds to the list just written
    store->EndUpdate();
    EXPECT_TRUE(store->ReadStrings(list, QStringLiteral("List")));
    EXPECT_EQ(list, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("k=v"),
                                 QStringLiteral("more=1")}));
    store->FlushSettings();
    EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Empty\\")),
              QVariant(QStringLiteral(" ")));

    // With the cache file gone, sections report the failure instead of raising.
    ASSERT_TRUE(QFile::remove(store->CacheFileName()));
    EXPECT_EQ(store->ReadSection(readNames, nullptr, key), 1);
    EXPECT_EQ(store->WriteSection(names, &values, key), 1);
    // Only the section calls turn the failure into a result; a plain bracket and ReadStrings
    // raise.
    EXPECT_THROW(store->BeginUpdate(), Exception);
    EXPECT_THROW(store->ReadStrings(list, key), Exception);
}

// A control's key is tried in this order: its own key if it gives one, "Unknown\" if control or
// window is missing, and otherwise the path from the window's class name and the control's object
// name.
TEST_F(SettingsStoreTest, ControlKeys)
{
    auto store = Start();
    TfrmMailEntries mail;
    TfrmPlain plain;
    QObject coTo;
    coTo.setObjectName(QStringLiteral("coTo"));
    TKeyedControl keyed;
    keyed.setObjectName(QStringLiteral("coKeyed"));

    EXPECT_EQ(store->GetControlKey(&coTo, &mail), QStringLiteral("TfrmMailEntries\\coTo\\"));
    EXPECT_EQ(store->GetControlKey(&coTo, &plain), QStringLiteral("Forms\\TfrmPlain\\coTo\\"));
    EXPECT_EQ(store->GetControlKey(&keyed, &plain), QStringLiteral("Forms\\TfrmPlain\\coKeyed\\")); // empty
    EXPECT_EQ(store->GetControlKey(&coTo, nullptr), QStringLiteral("Unknown\\"));
    EXPECT_EQ(store->GetControlKey(nullptr, &plain), QStringLiteral("Unknown\\"));
    keyed.Key = QStringLiteral("Own\\key\\");
    EXPECT_EQ(store->GetControlKey(&keyed, &plain), QStringLiteral("Own\\key\\"));
    EXPECT_EQ(store->GetControlKey(&keyed, nullptr), QStringLiteral("Own\\key\\")); // needs no window
}

TEST_F(SettingsStoreTest, AFullDiskIsReportedKeepsTheLastFileWholeAndLosesNoSetting)
{
    // The data folder, with the cache file, on a small disk of its own; the database where it was.
    TSmallDisk disk(Env.Root() + QStringLiteral("/small disk"));
    SKIP_WITHOUT_SMALL_DISK(disk);
    // Set after SetUp has opened the database, so only paths asked for from here on move to the
    // small disk. Declared after disk, it is put back before the disk goes.
    const ScopedVariable home("LORVANE_HOME", QFile::encodeName(disk.Folder()));
    const QString key = QStringLiteral("Settings\\Many");
    // Forty writes in one bracket lead to a single save at its end. Round goes in front of the
    // number, so "first 7" and "second 7" tell which round a value comes from.
    const auto write = [&key](ISettingsManager& Store, const QString& Round) {
        Store.BeginUpdate();
        for (int i = 0; i < 40; ++i)
            Store.WriteString(QStringLiteral("Value %1").arg(i), Round + QString::number(i), key);
        Store.EndUpdate();
    };
    auto store = Start();
    const QString cache = store->CacheFileName();
    ASSERT_TRUE(cache.startsWith(disk.Folder()));
    write(*store, QStringLiteral("first "));
    const QByteArray saved = ReadFile(cache);
    ASSERT_LT(saved.size(), 16 * 1024) << "a save that stays in the file's buffer until its last flush";

    disk.Fill();
    try {
        // The writes succeed in memory; the exception comes from the save at the end of the
        // bracket.
        write(*store, QStringLiteral("second "));
        ADD_FAILURE() << "the full disk went unreported";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Cannot write file \"%1\": %2").arg(cache, TSmallDisk::FullText()));
    }
    EXPECT_EQ(ReadFile(cache), saved) << "the last file stays whole";
    // Hidden entries are listed too, so a temporary file under a dotted name would show up as a
    // third entry.
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".filler"), QFileInfo(cache).fileName()}))
        << "no temporary file is left";
    // The run goes on with what it wrote: reads answer without a word, a write tells again.
    EXPECT_EQ(store->ReadString(QStringLiteral("Value 7"), QString(), key), QStringLiteral("second 7"));
    // The call raises because it cannot save, yet the value is kept in memory; the loop at the end
    // expects number 40 as well.
    EXPECT_THROW(store->WriteString(QStringLiteral("Value 40"), QStringLiteral("second 40"), key), Exception);

    // The end of the run: the upload goes from memory, and the failed save is told after it.
    EXPECT_THROW(store->FlushSettings(), Exception);
    EXPECT_EQ(ReadFile(cache), saved);
    store.reset();
    disk.Free();
    auto next = Start();
    // The cache file still carries the unsent log of the first round. The start must not put those
    // older values over the ones uploaded since, so all 41 have to read "second".
    for (int i = 0; i <= 40; ++i)
        EXPECT_EQ(next->ReadString(QStringLiteral("Value %1").arg(i), QString(), key),
                  QStringLiteral("second %1").arg(i));
}

// The store may not follow a link in place of its cache file, in either direction. A target with a
// pending log is the telling case, since reading it would upload foreign settings.
TEST_F(SettingsStoreTest, ALinkInTheCacheFilesPlaceIsReplacedAndNothingOutsideIsReadOrWritten)
{
    const QString outside = Env.Root() + QStringLiteral("/outside/");
    QDir().mkpath(outside);
    // A packet with a change log that, read, would be uploaded.
    QString cache;
    {
        auto run = Start();
        cache = run->CacheFileName();
        run->WriteString(QStringLiteral("From"), QStringLiteral("outside"), QStringLiteral("Linked"));
    }
    // Moves the finished cache file out of the data folder with its log unsent, and leaves the
    // place free for the links.
    ASSERT_TRUE(QFile::rename(cache, outside + QStringLiteral("packet.dat")));
    QDir().mkpath(outside + QStringLiteral("folder"));
    const struct
    {
        const char* Name;
        QString Target;
    } cases[] = {
        {"a link to a cache file outside", outside + QStringLiteral("packet.dat")},
        {"a link that leads nowhere", outside + QStringLiteral("missing.dat")},
        {"a link to a folder", outside + QStringLiteral("folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears whatever the pass before left there; creating a link fails when the name is
        // taken. In the first pass there is nothing to remove.
        QFile::remove(cache);
        ASSERT_TRUE(QFile::link(c.Target, cache));
        // Taken before the start, so that the comparison at the end of the pass covers the start,
        // the writes and the upload.
        const QStringList before = TreeSnapshot(outside);
        {
            auto store = Start();
            EXPECT_FALSE(QFileInfo(cache).isSymLink());
            EXPECT_TRUE(QFileInfo(cache).isFile());
            store->WriteString(QStringLiteral("Mine"), QStringLiteral("1"), QStringLiteral("Here"));
            // A link put there during the run is not read through either, and is replaced at the end.
            QFile::remove(cache);
            ASSERT_TRUE(QFile::link(c.Target, cache));
            EXPECT_THROW(store->ReadString(QStringLiteral("Mine"), QString(), QStringLiteral("Here")),
                         Exception);
            // Drops the log and writes a new file in place of the link, so the flush after it has
            // a proper cache file and nothing to send.
            store->DownloadAgain();
            EXPECT_TRUE(QFileInfo(cache).isFile());
            store->FlushSettings();
        }
        EXPECT_EQ(TreeSnapshot(outside), before);
        EXPECT_EQ(StoredValues(QStringLiteral("DEFAULT"), Host, QStringLiteral("Linked\\")),
                  QVariant(QStringLiteral("missing")))
            << "the log in the link's target was not sent";
    }
}

// The constructor raises when it cannot download, so no half-made store exists. Making the
// connection object for the missing file does not raise yet; only its use by the store does.
TEST_F(SettingsStoreTest, AFailingDownloadLeavesNoStore)
{
    TdmConnection missing(nullptr, Env.Root() + QStringLiteral("/no such.db"));
    EXPECT_THROW(TDatabaseSettingsManager(User, missing), Exception);
}

#include "SettingMgrDatabaseVLTest.moc"
