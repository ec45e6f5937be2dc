/*
 * Runs real SQL through the full editing circle: a statement becomes a packet, a client record set
 * holds and changes it, and the resulting delta is applied to a table by a provider. The provider
 * finds a changed row by the values it had when read, so several tests alter the table between
 * reading and applying. Transactions belong to the caller, and the change log is merged after the
 * commit, because the merged values become the originals of the next apply. Most tests use small
 * tables made by the fixture; one runs on the program's own schema, and one follows the identities
 * that the table hands out.
 */
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "db/SqlDatabase.h"

#include "TestDatabase.h"
#include "TestPrinters.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {
// Gives each test three tables with known rows. Categories and Entries have a primary key; Loose
// has none, so its rows can be told apart by their values alone.
class ProviderTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Db has to create the file and commit the tables before Other opens the same file by
        // name.
        Db.Open(FileName(), SqlDatabase::OpenMode::Create);
        // The rows are chosen for their edge cases. Categories 1 and 2 have one entry each and 3
        // has none, so Occurences is 1, 1 and 0. The three dates are a whole minute, one with
        // seconds and one in the T form. The blob starts with a zero byte, which would cut it
        // short if it were handled as a C string.
        Db.Execute(QStringLiteral(
            "CREATE TABLE Categories (Code INT NOT NULL PRIMARY KEY, GUID CHAR(36) NOT NULL,"
            " Name TEXT NOT NULL COLLATE LV_CI_AI, Description TEXT COLLATE LV_CI_AI,"
            " Parent INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE Entries (Code INT NOT NULL PRIMARY KEY, Title TEXT NOT NULL COLLATE LV_CI_AI,"
            " Category INTEGER, PasswordProtected SMALLINT DEFAULT 0, DateModified DATETEXT, Items BLOB,"
            " Comments CLOB COLLATE LV_CI_AI);"
            "CREATE TABLE Loose (Name CLOB COLLATE LV_CI_AI, Value INT);"
            "INSERT INTO Categories VALUES (1, 'G1', 'Default', 'The default', 0),"
            " (2, 'G2', 'Work', NULL, 0), (3, 'G3', 'Home', NULL, 1);"
            "INSERT INTO Entries VALUES (10, 'First', 1, 0, '2024-03-05 10:15:00', x'00ff', 'memo'),"
            " (11, 'Seconds', 2, 1, '2024-03-05 10:15:42', NULL, NULL),"
            " (12, 'Odd date', NULL, 0, '2024-03-05T10:15', NULL, NULL);"));
        Other.Open(FileName());
    }

    QString FileName() const { return Env.Root() + QStringLiteral("/lorvane.db"); }

    // The types are hints by field name, for expressions that have no declared column type to go
    // by.
    TDataPacket Query(const QString& sql, const QList<TFieldDef>& types = {})
    {
        SqlStatement st(Db, sql);
        return PacketFromQuery(st, types);
    }

    TDataPacket Categories()
    {
        // Occurences is a subquery without a declared type; the hint makes it Integer even when
        // there is no row to take a type from.
        return Query(CategoriesSql, {{QStringLiteral("Occurences"), TFieldType::Integer, 0}});
    }

    QVariant Value(const QString& sql) { return Db.QueryValue(sql); }

    void Apply(const QString& table, const TClientDataSet& ds)
    {
        // A new provider for each call, so nothing carries over between applies. The record set is
        // const here: its log stays as it was until the caller merges it.
        TDataSetProvider provider(Db, table);
        provider.ApplyUpdates(ds.Delta());
    }

    // The text " from Categories" must occur once, at the end: a test cuts the query there to add
    // another column.
    const QString CategoriesSql =
        QStringLiteral("select Categories.*, (select count(Entries.Category) from Entries"
                       " where Entries.Category = Categories.Code) as Occurences from Categories");

    SqlDatabase Db;
    SqlDatabase Other; // a second program on the same file
};

QList<TFieldType> Types(const TDataPacket& p)
{
    QList<TFieldType> out;
    for (const TFieldDef& f : p.Fields)
        out.append(f.DataType);
    return out;
}
} // namespace

TEST_F(ProviderTest, PacketFromQueryTypesFieldsByHintDeclarationOrValue)
{
    // The seven declared columns come first, then three expressions: one typed by its value, one
    // by the hint and one by its value again. The %1 takes an optional where clause, so the same
    // query can also return no rows.
    const QString sql = QStringLiteral("select Entries.*, -Entries.Code as ReverseCreationOrder,"
                                       " -julianday(DateModified) as ReverseDateModified, 'x' || Title as "
                                       "Extra from Entries %1 order by Code");
    // Written in lower case on purpose: the hint has to match ReverseDateModified regardless of
    // case, while the field keeps the spelling of the query.
    const QList<TFieldDef> hints{{QStringLiteral("reversedatemodified"), TFieldType::Float, 0}};
    const TDataPacket p = Query(sql.arg(QString()), hints);

    using T = TFieldType;
    // INT and INTEGER give Integer, TEXT gives String, DATETEXT gives DateTime and CLOB gives
    // Memo. The last three types come from the value -10, the Float hint and the text 'xFirst'.
    EXPECT_EQ(Types(p), (QList<T>{T::Integer, T::String, T::Integer, T::SmallInt, T::DateTime, T::Blob,
                                  T::Memo, T::Integer, T::Float, T::String}));
    EXPECT_EQ(Categories().Fields[1].Size, 36);                         // GUID CHAR(36)
    EXPECT_EQ(p.Fields[8].Name, QStringLiteral("ReverseDateModified")); // the query's spelling
    ASSERT_EQ(p.RowCount(), 3);
    for (const TPacketRow& row : p.Rows)
        EXPECT_EQ(row.Status, TUpdateStatus::Unmodified);
    // Dates stay the texts the database holds.
    EXPECT_EQ(p.Rows[0].Values[4], QVariant(QStringLiteral("2024-03-05 10:15:00")));
    EXPECT_EQ(p.Rows[1].Values[4], QVariant(QStringLiteral("2024-03-05 10:15:42")));
    EXPECT_EQ(p.Rows[2].Values[4], QVariant(QStringLiteral("2024-03-05T10:15")));
    // The length is passed because the first byte is zero; without it the expected array would be
    // empty.
    EXPECT_EQ(p.Rows[0].Values[5], QVariant(QByteArray("\x00\xff", 2)));
    EXPECT_EQ(p.Rows[0].Values[7], QVariant(-10LL));
    EXPECT_EQ(p.Rows[0].Values[8].typeId(), QMetaType::Double);

    // An empty result has the same declared and hinted fields; unhinted expressions fall back to String.
    const TDataPacket empty = Query(sql.arg(QStringLiteral("where 0")), hints);
    EXPECT_EQ(empty.RowCount(), 0);
    // Compares just the seven declared columns, whose types do not depend on there being rows.
    EXPECT_EQ(Types(empty).mid(0, 7), Types(p).mid(0, 7));
    // The same expression was Integer above, where the value -10 gave its type.
    EXPECT_EQ(empty.Fields[7].DataType, T::String);
    EXPECT_EQ(empty.Fields[8].DataType, T::Float);

    // Field names are looked up ignoring case, so Code and code in one result would be ambiguous
    // and the query is refused.
    EXPECT_THROW(Query(QStringLiteral("select Code, Title as code from Entries")), EDataSetError);
}

TEST_F(ProviderTest, AppliesInsertsUpdatesAndDeletesLeavingOutColumnsTheTableLacks)
{
    TClientDataSet ds;
    // A computed column, and one whose name would break out of a quoted identifier.
    ds.SetData(Query(CategoriesSql.left(CategoriesSql.indexOf(QStringLiteral(" from Categories"))) +
                         QStringLiteral(", 1 as \"Name\"\" = 'x'; DROP TABLE Entries; --\" from Categories"),
                     {{QStringLiteral("Occurences"), TFieldType::Integer, 0}}));
    // The five columns of Categories, Occurences, and the oddly named constant.
    ASSERT_EQ(ds.FieldCount(), 7);
    ASSERT_EQ(ds.FieldByName(u"occurences")->AsInteger(), 1);

    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 1));
    ds.Edit();
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("Général"));
    // One row with both kinds of change: the new name must be written and the 9 left out, since
    // the table has no such column.
    ds.FieldByName(u"occurences")->SetAsInteger(9);
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 3)); // only the computed column changes: no statement
    ds.Edit();
    ds.FieldByName(u"occurences")->SetAsInteger(4);
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 2));
    ds.Delete();
    ds.Append(); // Parent stays NULL: the table's default applies
    ds.FieldByName(u"code")->SetAsInteger(4);
    ds.FieldByName(u"guid")->SetAsString(QStringLiteral("G4"));
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("New"));
    ds.FieldByName(u"occurences")->SetAsInteger(5);
    ds.Post();
    // The log counts records, not statements: rows 1 and 3 changed, row 2 deleted and row 4 added.
    // Row 3 counts although nothing of it can be written.
    ASSERT_EQ(ds.ChangeCount(), 4);

    {
        SqlTransaction tx(Db);
        Apply(QStringLiteral("categories"), ds); // table names compare ignoring case
        tx.Commit();
    }
    // After the merge ds shows what it believes is stored, which the loop below compares with a
    // fresh read.
    ds.MergeChangeLog();

    // All three entries are still there, so the column name was not run as SQL.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Entries")), QVariant(3LL));
    TClientDataSet stored;
    stored.SetData(Categories());
    // Codes 1, 3 and 4: one of the three rows was deleted and one was added.
    EXPECT_EQ(stored.RecordCount(), 3);
    for (stored.First(); !stored.Eof(); stored.Next()) {
        const int code = stored.FieldByName(u"code")->AsInteger();
        SCOPED_TRACE(code);
        ASSERT_TRUE(ds.Locate(QStringLiteral("code"), code));
        // Parent of row 4 is left out because ds still holds the NULL it sent, while the table
        // stored its default 0. The string_view makes the test compare the text of the names
        // rather than their addresses.
        for (const char16_t* f : {u"guid", u"name", u"description", u"parent"})
            if (code != 4 || f != std::u16string_view(u"parent")) {
                EXPECT_EQ(stored.FieldByName(f)->AsVariant(), ds.FieldByName(f)->AsVariant());
            }
    }
    ASSERT_TRUE(stored.Locate(QStringLiteral("code"), 4));
    // A NULL in a new row is left to the table: Parent has a default and becomes 0, Description
    // has none and stays NULL.
    EXPECT_EQ(stored.FieldByName(u"parent")->AsVariant(), QVariant(0LL));
    EXPECT_TRUE(stored.FieldByName(u"description")->IsNull());
}

TEST_F(ProviderTest, RowsChangedByAnotherUserFailAndLoseNothing)
{
    // Each case reads a row, lets another program change it or not, and then applies an edit or a
    // delete. A difference in a compared column must fail even if the edit did not touch that
    // column, as with Parent or Description. The NULL cases matter because "= NULL" is never true
    // in SQL: a plain comparison would miss the unchanged row 2.
    const struct Case
    {
        const char* name;
        QString table;
        int code;
        bool remove;       // delete the row, else change its first writable field
        QString otherUser; // what another program did after the read ("" = nothing)
        bool fails;
    } cases[] = {
        {"name changed", QStringLiteral("Categories"), 1, false,
         QStringLiteral("update Categories set Name = 'X' where Code = 1"), true},
        {"row deleted", QStringLiteral("Categories"), 1, false,
         QStringLiteral("delete from Categories where Code = 1"), true},
        {"delete of a changed row", QStringLiteral("Categories"), 1, true,
         QStringLiteral("update Categories set Parent = 7 where Code = 1"), true},
        {"delete of a deleted row", QStringLiteral("Categories"), 2, true,
         QStringLiteral("delete from Categories where Code = 2"), true},
        {"original NULL, unchanged", QStringLiteral("Categories"), 2, false, QString(), false},
        {"original NULL, filled since", QStringLiteral("Categories"), 2, false,
         QStringLiteral("update Categories set Description = 'now' where Code = 2"), true},
        {"delete with an original NULL", QStringLiteral("Categories"), 3, true, QString(), false},
        {"memo and blob are not compared", QStringLiteral("Entries"), 10, false,
         QStringLiteral("update Entries set Comments = 'other', Items = x'01' where Code = 10"), false},
        {"date with seconds", QStringLiteral("Entries"), 11, false, QString(), false},
        {"date text kept as read", QStringLiteral("Entries"), 12, true, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Begun before the read, so that the rollback at the end of the pass also undoes what the
        // other user did.
        SqlTransaction tx(Db); // every case starts from the same rows
        TClientDataSet ds;
        ds.SetData(Query(QStringLiteral("select * from ") + c.table));
        ASSERT_TRUE(ds.Locate(QStringLiteral("code"), c.code));
        if (c.remove) {
            ds.Delete();
        } else {
            ds.Edit();
            // Field 1 is Title in Entries and field 2 is Name in Categories; the check for 'Mine'
            // below relies on the same pair.
            ds.Fields(c.table == QStringLiteral("Entries") ? 1 : 2)->SetAsString(QStringLiteral("Mine"));
            ds.Post();
        }
        // Must come after the packet was read, or the originals in the delta would already hold
        // the other user's values.
        if (!c.otherUser.isEmpty())
            Db.Execute(c.otherUser);
        const QString rowSql =
            QStringLiteral("select count(*) from %1 where Code = %2").arg(c.table).arg(c.code);
        // 0 if the other user deleted the row, otherwise 1. A failed apply must leave this count
        // alone, so it may neither remove the row nor bring it back.
        const QVariant rowsBefore = Value(rowSql);
        // Kept to show that a failed apply leaves the log equal in content, not just in its number
        // of changes.
        const TDataPacket delta = ds.Delta();

        if (c.fails) {
            // Caught by hand instead of with EXPECT_THROW, because the message is checked as well.
            try {
                Apply(c.table, ds);
                ADD_FAILURE() << "the apply did not fail";
            } catch (const EDataSetError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Record not found or changed by another user"));
            }
            // The table keeps the other user's state, the record set its change log.
            EXPECT_EQ(Value(rowSql), rowsBefore);
            const QString mine =
                c.table == QStringLiteral("Entries") ? QStringLiteral("Title") : QStringLiteral("Name");
            EXPECT_EQ(Value(QStringLiteral("select count(*) from %1 where %2 = 'Mine'").arg(c.table, mine)),
                      QVariant(0LL));
            EXPECT_EQ(ds.ChangeCount(), 1);
            EXPECT_EQ(ds.Delta(), delta);
            // The provider must not end a transaction it did not begin; whether to commit or roll
            // back stays the caller's choice.
            EXPECT_TRUE(Db.InTransaction());
        } else {
            EXPECT_NO_THROW(Apply(c.table, ds));
            // An edited row is still found under its code; a deleted one is gone.
            EXPECT_EQ(Value(rowSql), QVariant(c.remove ? 0LL : 1LL));
        }
        tx.Rollback();
    }
}

TEST_F(ProviderTest, AFailingRowChangesNoRowEvenWhenItsOriginalsMatchSeveral)
{
    Db.Execute(QStringLiteral("INSERT INTO Loose VALUES ('same', 1), ('same', 1), ('other', 2)"));
    TClientDataSet ds;
    ds.SetData(Query(QStringLiteral("select * from Loose")));
    // Memo fields are not compared, so Value alone is left to find a row by. The original value 1
    // then fits both 'same' rows.
    ASSERT_EQ(ds.FieldByName(u"name")->DataType(), TFieldType::Memo);
    ds.Edit();
    // The update would turn both rows with Value 1 into 5; changing more than one row counts as a
    // failure.
    ds.FieldByName(u"value")->SetAsInteger(5);
    ds.Post();
    ds.Next();
    ds.Delete();

    // No transaction here, as for the settings rows: the row's own savepoint keeps the table whole.
    EXPECT_THROW(Apply(QStringLiteral("Loose"), ds), EDataSetError);
    EXPECT_FALSE(Db.InTransaction());
    // Still two rows with Value 1: the update that hit both was undone as a whole, without a
    // transaction from the caller.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Loose where Value = 1")), QVariant(2LL));

    // A table with no field to find a row by refuses instead of touching every row.
    TClientDataSet memoOnly;
    // The packet's single field is a memo, so a delete would have no condition at all and would
    // empty the table.
    memoOnly.SetData(Query(QStringLiteral("select Name from Loose where Value = 2")));
    memoOnly.Delete();
    EXPECT_THROW(Apply(QStringLiteral("Loose"), memoOnly), EDataSetError);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Loose")), QVariant(3LL));
}

TEST_F(ProviderTest, ChangesApplyInTheirOrderInsideTheCallersTransaction)
{
    TClientDataSet ds;
    ds.SetData(Categories());
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 3));
    // The log must keep the delete ahead of the insert: the other way round, the new row 3 would
    // collide with the old one on the primary key.
    ds.Delete();
    ds.Append(); // the same key again, after the delete
    ds.FieldByName(u"code")->SetAsInteger(3);
    ds.FieldByName(u"guid")->SetAsString(QStringLiteral("G3b"));
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("Home again"));
    ds.Post();
    {
        SqlTransaction tx(Db);
        Apply(QStringLiteral("Categories"), ds);
        tx.Commit();
    }
    EXPECT_EQ(Value(QStringLiteral("select GUID from Categories where Code = 3")),
              QVariant(QStringLiteral("G3b")));

    // A later failing row leaves the earlier ones to the caller, whose rollback undoes them all.
    ds.MergeChangeLog();
    // The delete of row 1 enters the log first and succeeds; the edit of row 2 comes second and is
    // the one that fails.
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 1));
    ds.Delete();
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 2));
    ds.Edit();
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("Mine"));
    ds.Post();
    // Written and finished on the second connection before Db begins its transaction. The delta
    // still has 'Work' as the original name, so row 2 is no longer found.
    Other.Execute(QStringLiteral("update Categories set Name = 'Theirs' where Code = 2"));
    {
        // This transaction is never committed, so leaving the block rolls it back.
        SqlTransaction tx(Db);
        EXPECT_THROW(Apply(QStringLiteral("Categories"), ds), EDataSetError);
        // Inside the transaction the delete of row 1 still stands, although the apply threw on the
        // row after it.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from Categories where Code = 1")), QVariant(0LL));
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Categories where Code = 1")), QVariant(1LL));
    EXPECT_EQ(Value(QStringLiteral("select Name from Categories where Code = 2")),
              QVariant(QStringLiteral("Theirs")));

    // An unknown table is refused when the provider is made, before there is any delta. A known
    // one is found regardless of case and takes the spelling of the schema.
    EXPECT_THROW(TDataSetProvider(Db, QStringLiteral("Nothing")), EDataSetError);
    EXPECT_EQ(TDataSetProvider(Db, QStringLiteral("ENTRIES")).TableName(), QStringLiteral("Entries"));
}

TEST_F(ProviderTest, ARecordSetHoldingDatesWithSecondsIsAppliedTwice)
{
    TClientDataSet ds;
    ds.SetData(Query(QStringLiteral("select * from Entries order by Code")));
    // Merges after the commit, so the values just saved become the originals by which the next
    // call finds the rows. If the apply throws, the merge is not reached.
    const auto applyAndMerge = [&]() {
        SqlTransaction tx(Db);
        Apply(QStringLiteral("Entries"), ds);
        tx.Commit();
        ds.MergeChangeLog();
    };
    // 42.5 seconds past 9:30 is more than half a minute, so the date set from this is expected as
    // 09:31:00.
    const QDateTime withSeconds(QDate(2024, 6, 1), QTime(9, 30, 42, 500));

    // A changed row and a new row, both given a date with seconds.
    ds.First();
    ds.Edit();
    ds.FieldByName(u"datemodified")->SetAsDateTime(withSeconds);
    ds.Post();
    ds.Append();
    ds.FieldByName(u"code")->SetAsInteger(13);
    ds.FieldByName(u"title")->SetAsString(QStringLiteral("New"));
    ds.FieldByName(u"passwordprotected")->SetAsInteger(0); // no NULL left to the table's default
    ds.FieldByName(u"datemodified")->SetAsDateTime(withSeconds);
    ds.Post();
    applyAndMerge();
    // Rows 10 and 13 show that an update and an insert store the same rounded text.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(DateModified) from Entries where Code in (10, 13)")),
              QVariant(QStringLiteral("2024-06-01 09:31:00,2024-06-01 09:31:00")));
    // The record set must hold the rounded time too. If it kept 09:30:42.5, its next original
    // would not match the stored text and the second save would fail.
    EXPECT_EQ(ds.FieldByName(u"datemodified")->AsDateTime(), QDateTime(QDate(2024, 6, 1), QTime(9, 31)));

    // Saved again, both rows are found by their originals; so is a row read with seconds.
    for (int code : {10, 13, 11}) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("code"), code));
        ds.Edit();
        // Only the title changes in this round; the dates take part as originals.
        ds.FieldByName(u"title")->SetAsString(QStringLiteral("Again %1").arg(code));
        ds.Post();
    }
    EXPECT_NO_THROW(applyAndMerge());
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Entries where Title like 'Again %'")),
              QVariant(3LL));
    EXPECT_EQ(Value(QStringLiteral("select DateModified from Entries where Code = 11")),
              QVariant(QStringLiteral("2024-03-05 10:15:42"))); // not written, not rounded
}

TEST_F(ProviderTest, AnEntryAndItsFilesApplyTogetherOnTheLorvaneSchema)
{
    SqlDatabase db;
    // A database of its own with the program's schema; the fixture's Db and its simpler Entries
    // table play no part here.
    db.Open(TestDatabase::MakeFresh());
    const auto query = [&db](const QString& sql) {
        SqlStatement st(db, sql);
        return PacketFromQuery(st);
    };
    // Both tables go in one transaction, the entry ahead of its files. Both logs are merged after
    // the commit, so a failure in either table leaves both logs ready for another try.
    const auto apply = [&db](TClientDataSet& entry, TClientDataSet& files) {
        SqlTransaction tx(db);
        TDataSetProvider(db, QStringLiteral("entries")).ApplyUpdates(entry.Delta());
        TDataSetProvider(db, QStringLiteral("entryfiles")).ApplyUpdates(files.Delta());
        tx.Commit();
        entry.MergeChangeLog();
        files.MergeChangeLog();
    };
    const auto addFile = [](TClientDataSet& files, int code, const QString& name) {
        files.Append();
        files.FieldByName(u"code")->SetAsInteger(code);
        files.FieldByName(u"entry")->SetAsInteger(1001);
        files.FieldByName(u"type")->SetAsInteger(1);
        files.FieldByName(u"name")->SetAsString(name);
        files.Post();
    };

    // The empty packets of a new entry still carry every column, typed from the schema.
    TClientDataSet entry;
    TClientDataSet files;
    // No entry has code 0, so the packets carry fields but no rows.
    entry.SetData(query(QStringLiteral("select * from Entries where Code = 0")));
    files.SetData(query(QStringLiteral("select * from EntryFiles where Entry = 0")));
    ASSERT_EQ(entry.FieldCount(), 11);
    using T = TFieldType;
    // The names are written in mixed case to show that the lookup ignores it.
    const struct
    {
        const char16_t* field;
        TFieldType type;
    } types[] = {{u"code", T::Integer}, {u"GUID", T::String}, {u"DateCreated", T::DateTime},
                 {u"title", T::String}, {u"items", T::Blob},  {u"comments", T::Memo}};
    for (const auto& t : types)
        EXPECT_EQ(entry.FieldByName(t.field)->DataType(), t.type)
            << QString::fromUtf16(t.field).toStdString();

    const QDateTime today(QDate(2024, 6, 1), QTime(0, 0));
    entry.Append();
    entry.FieldByName(u"code")->SetAsInteger(1001);
    entry.FieldByName(u"guid")->SetAsString(QStringLiteral("6F1C2A4E-0000-4000-8000-000000000001"));
    entry.FieldByName(u"datecreated")->SetAsDateTime(today);
    entry.FieldByName(u"datemodified")->SetAsDateTime(today);
    entry.FieldByName(u"title")->SetAsString(QString::fromUtf16(u"Ünïcode title"));
    entry.FieldByName(u"category")->SetAsInteger(1);
    entry.FieldByName(u"passwordprotected")->SetAsInteger(0);
    // The length 7 counts P, K, the two control bytes and "zip".
    entry.FieldByName(u"items")->SetAsBytes(QByteArray("PK\x03\x04zip", 7));
    entry.FieldByName(u"comments")->SetAsString(QStringLiteral(" "));
    entry.Post();
    addFile(files, 1001, QStringLiteral("a.txt"));
    addFile(files, 1002, QStringLiteral("b.txt"));
    apply(entry, files);

    // Read back and saved again as the entry record saves: every file row rewritten under new codes.
    entry.SetData(query(QStringLiteral("select * from Entries where Code = 1001")));
    files.SetData(query(QStringLiteral("select * from EntryFiles where Entry = 1001")));
    EXPECT_EQ(entry.FieldByName(u"datecreated")->AsDateTime(), today);
    EXPECT_EQ(entry.FieldByName(u"title")->AsString(), QString::fromUtf16(u"Ünïcode title"));
    EXPECT_EQ(entry.FieldByName(u"items")->AsBytes(), QByteArray("PK\x03\x04zip", 7));
    EXPECT_EQ(files.RecordCount(), 2);
    entry.Edit();
    entry.FieldByName(u"title")->SetAsString(QStringLiteral("Renamed"));
    entry.Post();
    // There is no Next here: a delete already moves on to the following record, and Next would
    // skip every other file.
    for (files.First(); !files.Eof();)
        files.Delete();
    addFile(files, 1003, QStringLiteral("c.txt"));
    addFile(files, 1004, QString(151, QLatin1Char('x'))); // beyond the column's CHECK

    // The database's own error passes on, and the caller's rollback keeps the stored entry whole.
    EXPECT_THROW(apply(entry, files), EDatabaseError);
    EXPECT_EQ(db.QueryValue(QStringLiteral("select Title from Entries where Code = 1001")),
              QVariant(QString::fromUtf16(u"Ünïcode title")));
    EXPECT_EQ(db.QueryValue(QStringLiteral("select count(*) from EntryFiles where Entry = 1001")),
              QVariant(2LL));

    ASSERT_TRUE(files.Locate(QStringLiteral("code"), 1004));
    // Takes the bad row out of the log again. The rename, the two deletes and file 1003 are still
    // in it, because the failed attempt merged nothing.
    files.Delete();
    apply(entry, files);
    EXPECT_EQ(db.QueryValue(QStringLiteral("select Title from Entries where Code = 1001")),
              QVariant(QStringLiteral("Renamed")));
    EXPECT_EQ(db.QueryValue(QStringLiteral("select group_concat(Code) from EntryFiles where Entry = 1001")),
              QVariant(QStringLiteral("1003")));
}

TEST_F(ProviderTest, WhatAnApplyReachedLeavesTheLogWithTheIdentitiesTheTableGave)
{
    // Code is assigned by the table, so the record set cannot know it when a row is added. The
    // existing row gets Code 1.
    Db.Execute(
        QStringLiteral("CREATE TABLE Marks (Code INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name TEXT "
                       "NOT NULL, Ordering INT); INSERT INTO Marks (Name, Ordering) VALUES ('old', 1)"));
    TClientDataSet ds;
    ds.SetData(Query(QStringLiteral("SELECT * FROM Marks")));
    // Sorted by Name, the records appear in another order than they were changed in; the log must
    // still apply in the order of the changes.
    ds.SetIndexFieldNames(QStringLiteral("Name"));
    const auto add = [&](const QVariant& name) {
        ds.Append();
        ds.FieldByName(u"Name")->SetAsVariant(name);
        ds.Post();
    };
    ds.First();
    ds.Delete();              // applied
    add(QStringLiteral("b")); // applied, Code 2
    add(QVariant());          // fails: Name is required
    add(QStringLiteral("a")); // not reached
    // Puts the cursor on a row that the merge will fill in, to show that it stays there.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("b")));

    TApplyResult result;
    {
        SqlTransaction transaction(Db);
        // The result is passed by pointer so that it is available even though the call throws.
        EXPECT_THROW(TDataSetProvider(Db, QStringLiteral("marks")).ApplyUpdates(ds.Delta(), &result),
                     Exception);
        // Commits in spite of the exception: the delete and row 'b' are in the table and are to
        // stay.
        transaction.Commit();
    }
    EXPECT_EQ(result.IdentityField, QStringLiteral("Code"));
    // The delete of 'old' and the insert of 'b'; the row without a name stopped the apply.
    ASSERT_EQ(result.Applied.size(), 2);
    // Takes just the applied rows out of the log and gives 'b' the Code 2 from the table. Without
    // that code the later edit of 'b' would have no identity to find its row by.
    ds.MergeChangeLog(result);
    EXPECT_EQ(ds.FieldByName(u"Name")->AsString(), QStringLiteral("b")) << "the current record stays";
    EXPECT_EQ(ds.FieldByName(u"Code")->AsInteger(), 2);
    ASSERT_EQ(ds.ChangeCount(), 2) << "the failing row and the one after it stay in the log";
    EXPECT_TRUE(ds.Delta().Rows[0].Values[1].isNull());
    EXPECT_EQ(ds.Delta().Rows[1].Values[1], QVariant(QStringLiteral("a")));

    // The rest goes once it can, skipping what still fails; the applied row is changed by its code.
    ds.Edit();
    // The log now has three changes: the nameless row, 'a' and this edit of 'b'.
    ds.FieldByName(u"Ordering")->SetAsInteger(5);
    ds.Post();
    {
        SqlTransaction transaction(Db);
        // In this mode the nameless row is passed over and 'a' and 'b' still go through, so the
        // call returns instead of throwing.
        TDataSetProvider(Db, QStringLiteral("Marks"))
            .ApplyUpdates(ds.Delta(), &result, TApplyMode::SkipFailingRows);
        transaction.Commit();
    }
    EXPECT_EQ(result.Skipped.size(), 1);
    ds.MergeChangeLog(result);
    // The skipped row stays in the log for a later attempt.
    EXPECT_EQ(ds.ChangeCount(), 1);
    // Reads as Code, Name and Ordering: 2, b, 5 and then 3, a and a dash for NULL. The dash is
    // needed because joining a NULL would make the whole text NULL.
    EXPECT_EQ(Value(QStringLiteral("SELECT group_concat(Code || Name || ifnull(Ordering, '-')) FROM Marks"))
                  .toString(),
              QStringLiteral("2b5,3a-"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("Name"), QStringLiteral("a")));
    EXPECT_EQ(ds.FieldByName(u"Code")->AsInteger(), 3);
}
