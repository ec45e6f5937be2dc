// The gateway's applies: change logs of record sets written in one transaction per call, rolled back
// entirely by the first failing row (the settings rows keep the rows before it).
#include "GatewayFixture.h"

#include "dataset/DataSetProvider.h"

#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The tests follow one path: fetch record sets from the gateway, edit them in memory, send their
// change logs to an apply, then read the tables by SQL or a new fetch. The expectations look at
// the database and at the traced statements, so a change in how an apply begins, ends or orders
// its work shows here first.
class ApplyTest : public GatewayTest
{
protected:
    // Record sets over a reply of the gateway, one per packet.
    void Load(const QVariantList& reply, TClientDataSet& first, TClientDataSet* second = nullptr)
    {
        // Position is the only link between a packet and its record set: in an entry's reply 0 is
        // the entry and 1 its files, and ApplyEntries takes its change logs in that same order.
        first.SetData(PacketAt(reply, 0));
        if (second)
            second->SetData(PacketAt(reply, 1));
    }

    // A key row of the user DEFAULT on the computer MYPC.
    void AppendSettingsRow(TClientDataSet& settings, const QVariant& key, const QString& values)
    {
        // Code is left unset on purpose: the table hands it out on insert, and the result of the
        // apply reports it as the row's identity.
        settings.Append();
        settings.FieldByName(u"_User")->SetAsString(QStringLiteral("DEFAULT"));
        settings.FieldByName(u"Computer")->SetAsString(QStringLiteral("MYPC"));
        // The key is a variant, not a text, so that a test can pass a null and have the database
        // refuse that row.
        settings.FieldByName(u"_Key")->SetAsVariant(key);
        settings.FieldByName(u"_Values")->SetAsString(values);
        settings.Post();
    }

    void AppendEntry(TClientDataSet& entries, int code, const QString& title)
    {
        // The GUID is the same for each entry made here and two such entries go into one apply
        // below, so tests must tell entries apart by Code. Category 1 is present without being
        // added by the tests.
        entries.Append();
        entries.FieldByName(u"Code")->SetAsInteger(code);
        entries.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
        entries.FieldByName(u"Title")->SetAsString(title);
        entries.FieldByName(u"Category")->SetAsInteger(1);
        entries.FieldByName(u"DateCreated")->SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 15)));
        entries.Post();
    }

    void AppendFile(TClientDataSet& files, int code, int entry, const QString& name)
    {
        files.Append();
        files.FieldByName(u"Code")->SetAsInteger(code);
        // The entry's code is not checked here. A file of an entry that does not exist is accepted
        // by the record set and only refused by the table during the apply.
        files.FieldByName(u"Entry")->SetAsInteger(entry);
        files.FieldByName(u"Type")->SetAsInteger(1);
        files.FieldByName(u"Name")->SetAsString(name);
        files.Post();
    }

    QStringList FileNamesOf(int entry)
    {
        QStringList names;
        // Ordered by Code, so that the list can be compared exactly with the order in which a test
        // numbered its files.
        SqlStatement rows(Other,
                          QStringLiteral("SELECT Name FROM EntryFiles WHERE Entry = ?1 ORDER BY Code"));
        // Parameters count from 1, as in ?1, while the columns read below count from 0.
        rows.Bind(1, entry);
        while (rows.Step())
            names.append(rows.Text(0));
        return names;
    }
};

TEST_F(ApplyTest, ApplyEntriesWritesEntryAndFilesInOneTransaction)
{
    TClientDataSet entries, files;
    // No entry 0 is needed: the fetch serves to give both sets their columns, and the rows are
    // appended here.
    Load(Gateway.FetchEntry(0), entries, &files);
    AppendEntry(entries, 1001, QStringLiteral("New entry"));
    AppendFile(files, 2001, 1001, QStringLiteral("a.txt"));
    AppendFile(files, 2002, 1001, QStringLiteral("b.txt"));

    // Started after the fetch and the edits, so the trace holds the statements of the apply alone
    // when it is checked.
    StatementTrace trace(Gateway.GetConnection());
    Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
    EXPECT_EQ(trace.TransactionSteps(),
              (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
    // One write per changed row: one entry and two files make 3.
    EXPECT_EQ(trace.Writes().size(), 3);
    EXPECT_FALSE(Gateway.GetConnection().InTransaction());

    const QVariantList stored = Gateway.FetchEntry(1001);
    EXPECT_EQ(ColumnValues(PacketAt(stored, 0), QStringLiteral("Title")),
              QVariantList{QStringLiteral("New entry")});
    EXPECT_EQ(FileNamesOf(1001), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(ApplyTest, AnArchiveTravelsBetweenAFileAndItsEntryInPiecesInTheApplysTransaction)
{
    QByteArray archive;
    // That is 716813 bytes. As 131 is odd, 256 consecutive bytes run through all 256 values, zero
    // included, so a copy that treats the archive as text or stops at a zero byte does not compare
    // equal.
    for (int i = 0; i < 700 * 1024 + 13; ++i) // several pieces, the last one short
        archive.append(char((i * 131) % 256));
    const QString zip = Env.Root() + QStringLiteral("/1001.zip");
    WriteFile(zip, archive);

    TClientDataSet entries, files;
    Load(Gateway.FetchEntry(0), entries, &files);
    // Two entries, but only 1001 gets the archive; 1002 is needed below as an entry that exists
    // and has none.
    AppendEntry(entries, 1001, QStringLiteral("With archive"));
    AppendEntry(entries, 1002, QStringLiteral("Without"));
    AppendFile(files, 2001, 1001, QStringLiteral("a.txt"));
    {
        StatementTrace trace(Gateway.GetConnection());
        // The entry that receives the archive is itself a row of this change log, so it can only
        // be found inside the transaction that inserts it. Storing the archive before the rows or
        // after the commit would break this call or the trace below.
        Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)}, nullptr, 1001, zip);
        EXPECT_EQ(trace.TransactionSteps(),
                  (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT length(Items) FROM EntryItems WHERE Entry = 1001")).toLongLong(),
              archive.size());
    // The archive lives in EntryItems alone; the column of the same name in Entries stays NULL.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Items FROM Entries WHERE Code = 1001")).isNull());
    // The packet keeps the column of the entry's row, empty: the archive is read into a file only.
    const TDataPacket packet = PacketAt(Gateway.FetchEntry(1001), 0);
    EXPECT_EQ(packet.Fields[packet.FieldIndex(u"Items")].DataType, TFieldType::Blob);
    // One null element means that the row is there and its column has no value; an empty list
    // would mean that there is no row.
    EXPECT_EQ(ColumnValues(packet, QStringLiteral("Items")), QVariantList{QVariant()});

    const QString out = Env.Root() + QStringLiteral("/out.zip");
    EXPECT_TRUE(Gateway.SaveEntryItemsToFile(1001, out));
    EXPECT_EQ(ReadFile(out), archive);
    // Removed so that the file's absence proves something: the next two calls must not create it,
    // neither for an entry without an archive nor for an unknown entry.
    QFile::remove(out);
    EXPECT_FALSE(Gateway.SaveEntryItemsToFile(1002, out));
    EXPECT_FALSE(Gateway.SaveEntryItemsToFile(4711, out));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_GE(Gateway.MaxEntryItemsSize(), 1000000000);
    // The archive goes with its entry.
    EXPECT_EQ(Gateway.DeleteEntryRows(QStringLiteral("1001")), 1);
    // 1001 held the only archive, so the table must be empty now, although the delete named the
    // entry only.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM EntryItems")).toInt(), 0);

    // An archive for no row, or a file that is not there, takes the rows of the call back with it.
    struct Case
    {
        const char* Name;
        int Code;
        QString File;
    };
    // Code 4711 is neither in the table nor in the change log. In the second case entry 1003 is in
    // the log and valid, so the missing file alone makes the call fail.
    for (const Case& c : {Case{"no such entry", 4711, zip}, Case{"no such file", 1003, zip + u"-gone"}}) {
        SCOPED_TRACE(c.Name);
        TClientDataSet more, noFiles;
        Load(Gateway.FetchEntry(0), more, &noFiles);
        AppendEntry(more, 1003, QStringLiteral("Rolled back"));
        // The base class is expected: the test fixes that the call fails and what it leaves
        // behind, not which class each failure throws.
        EXPECT_THROW(Gateway.ApplyEntries({DeltaOf(more), QVariant()}, nullptr, c.Code, c.File), Exception);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Entries WHERE Code = 1003")).toInt(), 0);
        EXPECT_FALSE(Gateway.GetConnection().InTransaction());
    }
}

TEST_F(ApplyTest, NullChangeLogsApplyNothingButStillCommitATransaction)
{
    // A row that is already there gives the calls something they could damage; its title is
    // checked at the end.
    AddEntry(1001, QStringLiteral("Kept"), 1);
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The number of elements follows what each apply takes: two for an entry with its files, one
    // for the list of sets, two for a set with its bookmarks.
    const Case cases[] = {
        {"entries",
         [&] {
             Gateway.ApplyEntries({QVariant(), QVariant()});
         }},
        {"bookmark sets", [&] { Gateway.ApplyBookmarkSets({QVariant()}); }},
        {"bookmark set",
         [&] {
             Gateway.ApplyBookmarkSet({QVariant(), QVariant()});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new trace in each round, otherwise the steps of the earlier cases would be counted
        // again.
        StatementTrace trace(Gateway.GetConnection());
        c.call();
        EXPECT_EQ(trace.TransactionSteps(),
                  (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
        EXPECT_TRUE(trace.Writes().isEmpty());
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Title FROM Entries")).toString(), QStringLiteral("Kept"));
    // A request without its elements, or with something else than a change log, is refused.
    EXPECT_THROW(Gateway.ApplyEntries({QVariant()}), EDataSetError);
    EXPECT_THROW(Gateway.ApplyEntries({QVariant(QStringLiteral("no packet")), QVariant()}), EDataSetError);
    EXPECT_FALSE(Gateway.GetConnection().InTransaction());
}

TEST_F(ApplyTest, ARowChangedByAnotherProgramRollsBackTheWholeCall)
{
    AddEntry(1001, QStringLiteral("Original"), 1);
    AddEntryFile(2001, 1001, QStringLiteral("a.txt"));

    struct Case
    {
        const char* name;
        const char* otherProgram; // what another program changes after the gateway read the rows
    };
    // The first case fails on the entry itself. In the other two the entry's row is unchanged and
    // its update could succeed, so they show that a failing file also takes back the entry's new
    // title.
    const Case cases[] = {
        {"changed entry", "UPDATE Entries SET Title = 'Changed elsewhere' WHERE Code = 1001"},
        {"deleted entry file", "DELETE FROM EntryFiles WHERE Code = 2001"},
        {"changed entry file", "UPDATE EntryFiles SET FileSize = 99 WHERE Code = 2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClientDataSet entries, files;
        Load(Gateway.FetchEntry(1001), entries, &files);
        // This has to run between the fetch and the apply: the change log carries the values as
        // they were fetched, and the apply compares them with a row that has moved on.
        Exec(QString::fromLatin1(c.otherProgram));
        // Read after the other program's change, because that is the state to be kept. In the
        // first case it is 'Changed elsewhere', not 'Original'.
        const QVariant titleBefore = Scalar(QStringLiteral("SELECT Title FROM Entries WHERE Code = 1001"));
        const QStringList filesBefore = FileNamesOf(1001);

        // Each set holds one row here, so Edit works on it without a Locate before.
        entries.Edit();
        entries.FieldByName(u"Title")->SetAsString(QStringLiteral("Mine"));
        entries.Post();
        files.Edit();
        files.FieldByName(u"Name")->SetAsString(QStringLiteral("renamed.txt"));
        files.Post();
        // An insert that has nothing wrong in itself; it must vanish with the rest of the call.
        AppendFile(files, 2002, 1001, QStringLiteral("new.txt"));

        StatementTrace trace(Gateway.GetConnection());
        try {
            Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
            // Reached only when the apply did not throw. It records the failure without leaving
            // the test, so the checks below still show what was written.
            ADD_FAILURE() << "the apply must fail";
        } catch (const EDataSetError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Record not found or changed by another user"));
        }
        EXPECT_EQ(trace.TransactionSteps(),
                  (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("ROLLBACK")}));
        EXPECT_FALSE(Gateway.GetConnection().InTransaction());
        // Neither the entry nor its files hold anything of the failed call.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Title FROM Entries WHERE Code = 1001")), titleBefore);
        EXPECT_EQ(FileNamesOf(1001), filesBefore);

        // Put the rows back for the next case.
        Exec(QStringLiteral("UPDATE Entries SET Title = 'Original' WHERE Code = 1001"));
        // The file's row may be gone or may have another FileSize, and INSERT OR REPLACE settles
        // both. The third case depends on it: without the row its UPDATE would change nothing and
        // the apply would succeed.
        Exec(QStringLiteral("INSERT OR REPLACE INTO EntryFiles (Code, Entry, Type, Name, FileSize) "
                            "VALUES (2001, 1001, 1, 'a.txt', 10)"));
    }
}

TEST_F(ApplyTest, TheDatabasesMessageReachesTheCallerAndEarlierRowsAreRolledBack)
{
    TClientDataSet entries, files;
    Load(Gateway.FetchEntry(0), entries, &files);
    AppendEntry(entries, 1001, QStringLiteral("Stored first"));
    AppendFile(files, 2001, 1001, QStringLiteral("a.txt"));
    AppendFile(files, 2002, 4711, QStringLiteral("of no entry")); // the foreign key refuses it
    try {
        Gateway.ApplyEntries({DeltaOf(entries), DeltaOf(files)});
        ADD_FAILURE() << "the apply must fail";
    } catch (const EDatabaseError& error) {
        // The text is the one SQLite itself reports, passed on unchanged. The class differs from
        // the previous test too: a refusal by the database is an EDatabaseError, a row no longer
        // found an EDataSetError.
        EXPECT_EQ(error.Message(), QStringLiteral("FOREIGN KEY constraint failed"));
    }
    // Entry 1001 and file 2001 are valid rows, so a count of 0 in both tables shows that they were
    // taken back and not merely skipped.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM EntryFiles")).toInt(), 0);
}

TEST_F(ApplyTest, CategoriesAreAppliedWithoutTheirComputedColumn)
{
    // Gives category 1 a real count of 1, which differs from the 42 written into the record set
    // below.
    AddEntry(1001, QStringLiteral("e"), 1);
    TClientDataSet categories;
    Load(Gateway.FetchCategories(0), categories);
    ASSERT_TRUE(categories.Locate(QStringLiteral("Code"), 1));
    categories.Edit();
    categories.FieldByName(u"Name")->SetAsString(QStringLiteral("Renamed"));
    // The value enters the change log like that of another field; leaving it out is the work of
    // the apply. The appended row carries such a value as well, so both UPDATE and INSERT are
    // covered.
    categories.FieldByName(u"Occurences")->SetAsInteger(42);
    categories.Post();
    categories.Append();
    categories.FieldByName(u"Code")->SetAsInteger(1001);
    categories.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
    categories.FieldByName(u"Name")->SetAsString(QStringLiteral("New"));
    categories.FieldByName(u"Parent")->SetAsInteger(1);
    categories.FieldByName(u"Occurences")->SetAsInteger(3);
    categories.Post();

    StatementTrace trace(Gateway.GetConnection());
    Gateway.ApplyCategories({DeltaOf(categories)});
    // With no writes this loop would check nothing; the names read back below prove that both rows
    // did reach the table.
    for (const QString& write : trace.Writes())
        EXPECT_FALSE(write.contains(QLatin1String("Occurences"), Qt::CaseInsensitive)) << write.toStdString();
    const TDataPacket stored = PacketAt(Gateway.FetchCategories(0), 0);
    EXPECT_EQ(ColumnValues(stored, QStringLiteral("Name")),
              (QVariantList{QStringLiteral("Renamed"), QStringLiteral("New")}));
    // Counted anew by the fetch: one entry in category 1 and none in the new one, not the 42 and 3
    // that were sent.
    EXPECT_EQ(ColumnValues(stored, QStringLiteral("Occurences")), (QVariantList{1, 0}));
}

TEST_F(ApplyTest, ABookmarkSetAndItsBookmarksAreAppliedTogether)
{
    AddEntry(1001, QStringLiteral("e1"), 1);
    AddEntry(1002, QStringLiteral("e2"), 1);
    TClientDataSet sets, bookmarks;
    Load(Gateway.FetchBookmarkSet(0), sets, &bookmarks);
    sets.Append();
    sets.FieldByName(u"Code")->SetAsInteger(1001);
    sets.FieldByName(u"GUID")->SetAsString(QStringLiteral("G"));
    sets.FieldByName(u"Name")->SetAsString(QStringLiteral("Reading"));
    sets.Post();
    // Entry 1002 is added first with Ordering 2 and 1001 second with Ordering 1. The fetch must
    // give 1002 before 1001, so neither the entry's code nor a rising Ordering decides the
    // sequence.
    for (int entry : {1002, 1001}) {
        bookmarks.Append();
        bookmarks.FieldByName(u"BookmarkSet")->SetAsInteger(1001);
        bookmarks.FieldByName(u"Entry")->SetAsInteger(entry);
        bookmarks.FieldByName(u"Ordering")->SetAsInteger(entry - 1000);
        bookmarks.Post();
    }
    Gateway.ApplyBookmarkSet({DeltaOf(sets), DeltaOf(bookmarks)});
    const QVariantList stored = Gateway.FetchBookmarkSet(1001);
    EXPECT_EQ(ColumnValues(PacketAt(stored, 1), QStringLiteral("Entry")), (QVariantList{1002, 1001}));

    // The list of sets alone: deleting the new set takes its bookmarks along (cascade).
    TClientDataSet all;
    Load(Gateway.FetchBookmarkSets(), all);
    // Delete removes the current row, so the Locate must succeed first; otherwise another set,
    // such as the one with code 1, could be deleted.
    ASSERT_TRUE(all.Locate(QStringLiteral("Code"), 1001));
    all.Delete();
    Gateway.ApplyBookmarkSets({DeltaOf(all)});
    EXPECT_EQ(ColumnValues(PacketAt(Gateway.FetchBookmarkSets(), 0), QStringLiteral("Code")),
              QVariantList{1});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Bookmarks")).toInt(), 0);
}

TEST_F(ApplyTest, InsertedBookmarksKnowTheirCodesAndCanBeChangedAndDeletedBeforeARefetch)
{
    AddEntry(1001, QStringLiteral("e1"), 1);
    AddEntry(1002, QStringLiteral("e2"), 1);
    TClientDataSet sets, bookmarks;
    Load(Gateway.FetchBookmarkSet(1), sets, &bookmarks);
    // The rows are ordered by the very field that is unset when they are appended and filled in by
    // the merge.
    bookmarks.SetIndexFieldNames(QStringLiteral("Code"));
    for (int entry : {1001, 1002}) {
        bookmarks.Append();
        bookmarks.FieldByName(u"BookmarkSet")->SetAsInteger(1);
        bookmarks.FieldByName(u"Entry")->SetAsInteger(entry);
        bookmarks.FieldByName(u"Ordering")->SetAsInteger(entry - 1000);
        bookmarks.Post();
    }
    const auto apply = [&] {
        QList<TApplyResult> results;
        Gateway.ApplyBookmarkSet({QVariant(), DeltaOf(bookmarks)}, &results);
        // One result per element of the request, the null one included, so the bookmarks' result
        // is at index 1. A failing ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(results.size(), 2);
        // The merge puts the new codes into the rows and empties the change log. Without it the
        // second apply would send the two inserts again.
        bookmarks.MergeChangeLog(results[1]);
        EXPECT_EQ(bookmarks.ChangeCount(), 0);
    };
    apply();
    const QVariantList codes = ColumnValues(PacketAt(Gateway.FetchBookmarkSet(1), 1), QStringLiteral("Code"));
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(ColumnValues(bookmarks.Data(), QStringLiteral("Code")), codes) << "the codes the table gave";

    // Changed and deleted before any new fetch: each finds its row by the code it was given.
    ASSERT_TRUE(bookmarks.Locate(QStringLiteral("Code"), codes[0]));
    bookmarks.Edit();
    bookmarks.FieldByName(u"Ordering")->SetAsInteger(7);
    bookmarks.Post();
    ASSERT_TRUE(bookmarks.Locate(QStringLiteral("Code"), codes[1]));
    bookmarks.Delete();
    apply();
    // With both rows present the text would hold two pairs joined by a comma, so one pair ending
    // in 7 proves the change and the deletion together.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(Code || ':' || Ordering) FROM Bookmarks")).toString(),
        codes[0].toString() + QStringLiteral(":7"));
}

TEST_F(ApplyTest, SettingRowsGoUpInOneTransactionThatKeepsTheRowsBeforeAFailingOne)
{
    TClientDataSet settings;
    settings.SetData(
        PacketAt(Gateway.FetchSettingRows(QStringLiteral("DEFAULT"), QStringLiteral("MYPC")), 0));
    const auto append = [&](const QVariant& key) {
        AppendSettingsRow(settings, key, QStringLiteral("Name=Value\r\n"));
    };
    // A good row, a failing one and another good one: the third shows that the apply stops at the
    // failure and does not go on behind it.
    append(QStringLiteral("LORVANE\\Settings\\folders\\"));
    append(QVariant()); // _Key is required: this row fails
    append(QStringLiteral("LORVANE\\After\\"));

    StatementTrace trace(Gateway.GetConnection());
    TApplyResult result;
    // The call throws and still reports: the result is filled through the pointer before the
    // exception leaves, so the caller can read it afterwards.
    EXPECT_THROW(Gateway.ApplySettingRows(settings.Delta(), &result), EDatabaseError);
    // The exception here goes with a COMMIT, where the applies of entries end in a ROLLBACK.
    EXPECT_EQ(trace.TransactionSteps(),
              (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
    // The row before the failing one is committed, with the code the table gave it; the rest is not.
    ASSERT_EQ(result.Applied.size(), 1);
    EXPECT_EQ(result.IdentityField, QStringLiteral("Code"));
    // ChangeOrder ties a reported row to its row in the change log, so a caller can tell which
    // rows are stored already and which are not.
    EXPECT_EQ(result.Applied[0].ChangeOrder, settings.Delta().Rows[0].ChangeOrder);
    EXPECT_EQ(result.Applied[0].Identity, Scalar(QStringLiteral("SELECT Code FROM Settings")).toLongLong());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT _Key FROM Settings")).toString(),
              QStringLiteral("LORVANE\\Settings\\folders\\"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Settings")).toInt(), 1);
    EXPECT_FALSE(Gateway.GetConnection().InTransaction());
}

TEST_F(ApplyTest, AResentSettingsLogLeavesOutWhatIsThereOrChangedSince)
{
    // Both rows must be there before the fetch, so that the record set knows them with a=1 and b=1
    // and the edits below become updates, not inserts.
    Exec(QStringLiteral("INSERT INTO Settings (_User, Computer, _Key, _Values) VALUES ('DEFAULT', 'MYPC', "
                        "'LORVANE\\Changed\\', 'a=1'), ('DEFAULT', 'MYPC', 'LORVANE\\Gone\\', 'b=1')"));
    TClientDataSet settings;
    settings.SetData(
        PacketAt(Gateway.FetchSettingRows(QStringLiteral("DEFAULT"), QStringLiteral("MYPC")), 0));
    const auto append = [&](const QString& key, const QString& values) {
        AppendSettingsRow(settings, key, values);
    };
    const auto change = [&](const QString& key, const QString& values) {
        ASSERT_TRUE(settings.Locate(QStringLiteral("_Key"), key));
        settings.Edit();
        settings.FieldByName(u"_Values")->SetAsString(values);
        settings.Post();
    };
    // Each of the four changes meets another state of the table: already there, changed since,
    // removed since and simply new.
    append(QStringLiteral("LORVANE\\Sent\\"), QStringLiteral("c=1"));
    change(QStringLiteral("LORVANE\\Changed\\"), QStringLiteral("a=2"));
    change(QStringLiteral("LORVANE\\Gone\\"), QStringLiteral("b=2"));
    append(QStringLiteral("LORVANE\\New\\"), QStringLiteral("d=1"));
    // The first row reached the table before (in other letter case); the other program changed one row
    // (values are long texts, which find no row: the resend writes its own) and removed the other.
    Exec(QStringLiteral("INSERT INTO Settings (_User, Computer, _Key, _Values) VALUES ('default', 'mypc', "
                        "'lorvane\\sent\\', 'c=1')"));
    // The log says a=2 and the table now a=3; the expected outcome is a=2, so the resend wins over
    // the other program's value.
    Exec(QStringLiteral("UPDATE Settings SET _Values = 'a=3' WHERE _Key = 'LORVANE\\Changed\\'"));
    Exec(QStringLiteral("DELETE FROM Settings WHERE _Key = 'LORVANE\\Gone\\'"));

    StatementTrace trace(Gateway.GetConnection());
    // Must not throw, although the update of Gone no longer finds its row: that row is left out
    // and the ones after it are still written.
    Gateway.ResendSettingRows(settings.Delta());
    EXPECT_EQ(trace.TransactionSteps(),
              (QStringList{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT")}));
    // The key in small letters shows that the other program's row stayed and that no second one
    // was inserted beside it. Gone does not come back, and New stands last because it got the
    // highest code.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(_Key || ' ' || _Values, '; ') FROM (SELECT * FROM "
                                    "Settings ORDER BY Code)"))
                  .toString(),
              QStringLiteral("LORVANE\\Changed\\ a=2; lorvane\\sent\\ c=1; LORVANE\\New\\ d=1"));
}
} // namespace
