// Orders kept through changes, seek and range on an index, and dates in the record sets.
#include "dataset/ClientDataSet.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// Checks which records a record set shows, and in what order, while its data, index, range and
// master link change. Categories builds small packets keyed by a code, a record set loads them,
// and Column walks the cursor to give the codes in index order, which are compared with a written
// list or with a fresh sort. Index fields must be set before ranges, key searches and master
// links, as these work on the leading index fields. Text keys compare folded, without regard to
// case or accents.
QString S(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Walks with the cursor of the record set itself and does not restore it: afterwards the cursor
// stands on the last record, at Eof. A caller that needs another position must set it again.
QVariantList Column(TClientDataSet& ds, QStringView field)
{
    QVariantList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.append(ds.FieldByName(field)->AsVariant());
    return out;
}

// Categories: code, parent, name.
TDataPacket Categories(const QList<std::tuple<int, int, QString>>& rows)
{
    TDataPacket p({{QStringLiteral("Code"), TFieldType::Integer, 0},
                   {QStringLiteral("Parent"), TFieldType::Integer, 0},
                   {QStringLiteral("Name"), TFieldType::String, 60}});
    // The codes are widened to qlonglong so that they read back equal to the LL values in the
    // expected lists.
    for (const auto& [code, parent, name] : rows)
        p.Rows.append(TPacketRow{{QVariant(qlonglong(code)), QVariant(qlonglong(parent)), QVariant(name)},
                                 TUpdateStatus::Unmodified,
                                 {},
                                 0});
    return p;
}

// Random edits, inserts, deletes, merges and cancels through a record set and its clone (sharing the
// order, as the grid does) keep the order exactly as a fresh sort of the same records gives it.
TEST(DatasetOrderTest, OrdersStayExactThroughPostsInsertsAndDeletes)
{
    // Several words differ only by case, accent or ligature, such as Straße and strasse, so the
    // sort meets equal keys as well as different ones.
    const QStringList words{S(u"Éclair"), S(u"eagle"), S(u"Straße"), S(u"strasse"), S(u"Łódź"),
                            S(u"lodz"),   S(u"Æble"),  S(u"apple"),  S(u"zebra"),   QString(),
                            S(u"Øre"),    S(u"ORE"),   S(u"가"),     S(u"😀")};
    // The fixed seed gives the same steps in each run, so a failing step can be repeated.
    std::mt19937 random(42);
    const auto word = [&]() { return words[int(random() % words.size())]; };
    QList<std::tuple<int, int, QString>> rows;
    for (int code = 1; code <= 60; ++code)
        rows.append({code, int(random() % 5), word()});

    TClientDataSet ds;
    ds.SetData(Categories(rows));
    ds.SetIndexFieldNames(QStringLiteral("Name;Parent"));
    TClientDataSet clone;
    // With false the clone takes over the index of ds; the reset clone below starts without one
    // and sets its own.
    clone.CloneCursor(ds, false);
    TClientDataSet byParent; // a second order over the same records
    byParent.CloneCursor(ds, true);
    byParent.SetIndexFieldNames(QStringLiteral("Parent"));

    // Starts above the 60 loaded codes, so an inserted record never takes a code in use and the
    // code lists tell records apart.
    int nextCode = 100;
    for (int step = 0; step < 300; ++step) {
        TClientDataSet& through = (step % 2) ? ds : clone;
        // The max avoids a modulo by zero on an empty set. Record number 1 is then out of range
        // and leaves the cursor as it is.
        through.SetRecNo(1 + int(random() % std::max(1, through.RecordCount())));
        // Of 41 rolls, 40 merges or cancels the log, 0 to 9 insert, 10 to 19 delete and 20 to 39
        // edit, so the log usually grows over many steps before it is cleared.
        const unsigned roll = random() % 41;
        if (roll == 40) {
            (random() % 2) ? through.MergeChangeLog() : through.CancelUpdates();
        } else if (roll < 10) {
            (random() % 2) ? through.Insert() : through.Append();
            through.FieldByName(u"code")->SetAsInteger(nextCode++);
            through.FieldByName(u"parent")->SetAsInteger(int(random() % 5));
            through.FieldByName(u"name")->SetAsString(word());
            through.Post();
        } else if (roll < 20) {
            // Delete throws on an empty set, whereas Edit below needs no such guard because it
            // starts a new record there.
            if (!through.IsEmpty())
                through.Delete();
        } else {
            through.Edit();
            through.FieldByName(u"name")->SetAsString(word());
            if (random() % 2)
                through.FieldByName(u"parent")->SetAsInteger(int(random() % 5));
            through.Post();
        }
        // The same records, sorted anew.
        TDataPacket live = ds.Data();
        // Data still carries deleted records for the change log, but the cursors do not show them.
        live.Rows.removeIf([](const TPacketRow& r) { return r.Status == TUpdateStatus::Deleted; });
        for (TPacketRow& r : live.Rows) {
            // Without its log state each row loads as a plain record. The rows keep their
            // sequence, which decides the order of records with equal keys.
            r.Status = TUpdateStatus::Unmodified;
            r.OriginalValues.clear();
            r.ChangeOrder = 0;
        }
        TClientDataSet fresh;
        fresh.SetData(live);
        fresh.SetIndexFieldNames(QStringLiteral("Name;Parent"));
        const QVariantList expected = Column(fresh, u"code");
        SCOPED_TRACE(step);
        ASSERT_EQ(Column(ds, u"code"), expected);
        ASSERT_EQ(Column(clone, u"code"), expected);
        // Parent has only a few values, so this order rests mostly on how ties are settled.
        fresh.SetIndexFieldNames(QStringLiteral("Parent"));
        ASSERT_EQ(Column(byParent, u"code"), Column(fresh, u"code"));
    }
}

TEST(DatasetOrderTest, TextsOrderAndMatchAsTheDatabaseComparesThem)
{
    TClientDataSet ds;
    ds.SetData(Categories({{1, 0, S(u"zebra")},
                           {2, 0, S(u"Øre")},
                           {3, 0, S(u"Łódź")},
                           {4, 0, S(u"apple")},
                           {5, 0, S(u"Æble")},
                           {6, 0, S(u"Straße")},
                           {7, 0, S(u"Ａlpha")}}));
    ds.SetIndexFieldNames(QStringLiteral("name"));
    // Folded, the names read aeble, alpha (its first letter is full-width), apple, lodz, ore,
    // strasse, zebra.
    EXPECT_EQ(Column(ds, u"code"), (QVariantList{5LL, 7LL, 4LL, 3LL, 2LL, 6LL, 1LL}));
    const struct
    {
        const char16_t* key;
        int found; // 0: none
    } cases[] = {{u"STRASSE", 6}, {u"aeble", 5}, {u"Lodz", 3}, {u"ore", 2}, {u"alpha", 7}, {u"Strass", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        // Code 5 is first in the order, so a failed search must leave the cursor there. Strass
        // fails because a key has to match the whole text, not just its beginning.
        ds.First();
        EXPECT_EQ(ds.FindKey(S(c.key)), c.found != 0);
        EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), c.found ? c.found : 5);
    }
}

TEST(DatasetOrderTest, FindKeyAndRangeWorkOnTheLeadingIndexFields)
{
    TClientDataSet ds;
    ds.SetData(Categories({{1, 0, S(u"Root")},
                           {2, 1, S(u"Work")},
                           {3, 1, S(u"Home")},
                           {4, 2, S(u"Projects")},
                           {5, 1, S(u"éducation")},
                           {6, 0, S(u"Archive")}}));
    EXPECT_THROW(ds.SetRange(1, 1), EDataSetError); // no index fields
    ds.SetIndexFieldNames(QStringLiteral("Parent;Name"));

    struct Case
    {
        // A single value bounds the first index field; a list bounds as many leading fields as it
        // has values. From (1, EDUCATION) to (1, home) takes in éducation and Home but not Work.
        QVariant start, end;
        QVariantList codes;
    } cases[] = {
        {1, 1, {5LL, 3LL, 2LL}},           // the children of 1, by name
        {0, 1, {6LL, 1LL, 5LL, 3LL, 2LL}}, // both ends included
        {7, 9, {}},                        // none there
        {QStringLiteral("x"), 1, {}},      // a value that is no number matches nothing
        {QVariantList{1, S(u"EDUCATION")}, QVariantList{1, S(u"home")}, {5LL, 3LL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        // Each call replaces the range before it, even one that showed no records.
        ds.SetRange(c.start, c.end);
        EXPECT_EQ(ds.RecordCount(), c.codes.size());
        EXPECT_EQ(Column(ds, u"code"), c.codes);
    }
    EXPECT_THROW(ds.SetRange(QVariantList{1, S(u"a"), 3}, 1), EDataSetError); // more values than fields

    // A record leaves the range when its key does, and joins it when its key comes in.
    ds.SetRange(1, 1);
    // The first record in the range is code 5, éducation. Moving it to parent 2 takes it out of
    // view but not out of the data.
    ds.First();
    ds.Edit();
    ds.FieldByName(u"parent")->SetAsInteger(2);
    ds.Post();
    EXPECT_EQ(Column(ds, u"code"), (QVariantList{3LL, 2LL}));
    ds.Append();
    ds.FieldByName(u"code")->SetAsInteger(7);
    ds.FieldByName(u"parent")->SetAsInteger(1);
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("Garden"));
    ds.Post();
    EXPECT_EQ(Column(ds, u"code"), (QVariantList{7LL, 3LL, 2LL}));

    // A clone keeps the range; a new index or CancelRange ends it.
    TClientDataSet clone;
    clone.CloneCursor(ds, false);
    EXPECT_EQ(clone.RecordCount(), 3);
    ds.CancelRange();
    // The six loaded records and the appended one.
    EXPECT_EQ(ds.RecordCount(), 7);
    clone.SetIndexFieldNames(QStringLiteral("Name"));
    EXPECT_EQ(clone.RecordCount(), 7);

    // FindKey: the first record of the key, or false and the cursor stays.
    ds.SetIndexFieldNames(QStringLiteral("Parent;Name"));
    EXPECT_TRUE(ds.FindKey(2));
    // Parent 2 now holds Projects and the moved éducation, which comes first by name.
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 5);
    EXPECT_TRUE(ds.FindKey(QVariantList{1, S(u"WORK")}));
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 2);
    EXPECT_FALSE(ds.FindKey(QVariantList{1, S(u"Wor")}));
    EXPECT_FALSE(ds.FindKey(QStringLiteral("x")));
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 2);

    // A detail's range is its master's.
    TClientDataSet master;
    master.SetData(Categories({{1, 0, S(u"Root")}}));
    ds.SetMasterSource(&master);
    // Code of the master is matched with Parent, the first index field of the detail, so the
    // children of 1 appear in name order.
    ds.SetMasterFields(QStringLiteral("Code"));
    EXPECT_EQ(Column(ds, u"code"), (QVariantList{7LL, 3LL, 2LL}));
    EXPECT_THROW(ds.SetRange(1, 1), EDataSetError);
}

TEST(DatasetOrderTest, DetailLinksCompareAsTheDatabaseDoes)
{
    TClientDataSet master;
    master.SetData(Categories({{1, 0, S(u"ÉCOLE")}, {2, 0, S(u"Straße")}}));
    TClientDataSet detail;
    detail.SetData(Categories({{10, 0, S(u"ecole")}, {11, 0, S(u"strasse")}, {12, 0, S(u"Ecole ")}}));
    // Name carries the link; Code settles the order of the details whose names compare equal. A
    // trailing space does not count, so "Ecole " belongs to ÉCOLE too.
    detail.SetIndexFieldNames(QStringLiteral("Name;Code"));
    detail.SetMasterSource(&master);
    detail.SetMasterFields(QStringLiteral("Name"));
    EXPECT_EQ(Column(detail, u"code"), (QVariantList{10LL, 12LL}));
    master.Next();
    EXPECT_EQ(Column(detail, u"code"), (QVariantList{11LL}));
}

TEST(DatasetOrderTest, DatesAreKeptAsTheDatabaseKeepsThem)
{
    TDataPacket p({{QStringLiteral("Code"), TFieldType::Integer, 0},
                   {QStringLiteral("Modified"), TFieldType::DateTime, 0}});
    // A QDateTime in a packet is taken as its text; a text stays as it came.
    p.Rows = {{{1LL, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 42))}, TUpdateStatus::Unmodified, {}, 0},
              {{2LL, QStringLiteral("2024-03-05 09:00:00")}, TUpdateStatus::Unmodified, {}, 0}};
    TClientDataSet ds;
    ds.SetData(p);
    // Loading keeps the seconds; only values written through the field are rounded.
    EXPECT_EQ(ds.Data().Rows[0].Values[1], QVariant(QStringLiteral("2024-03-05 10:15:42")));
    TField* modified = ds.FieldByName(u"modified");
    EXPECT_EQ(modified->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 15, 42)));
    EXPECT_EQ(modified->AsVariant(), QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 15, 42))));
    EXPECT_EQ(modified->AsString(), QStringLiteral("2024-03-05 10:15:42"));
    ds.SetIndexFieldNames(QStringLiteral("Modified"));
    // The walk leaves the cursor on code 1, the record that the edits below change.
    EXPECT_EQ(Column(ds, u"code"), (QVariantList{2LL, 1LL}));

    // A value written is rounded to the minute, as the database keeps it.
    const struct
    {
        QVariant written;
        // Written as the text that the packet holds; an empty QVariant stands for NULL.
        QVariant kept;
    } cases[] = {
        {QDateTime(QDate(2024, 6, 1), QTime(9, 30, 29, 999)), QStringLiteral("2024-06-01 09:30:00")},
        {QDateTime(QDate(2024, 6, 1), QTime(9, 30, 30)), QStringLiteral("2024-06-01 09:31:00")},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 45)), QStringLiteral("2025-01-01 00:00:00")},
        {QStringLiteral("2024-06-01T09:30:42"), QStringLiteral("2024-06-01 09:31:00")},
        {QDate(2024, 6, 1), QStringLiteral("2024-06-01 00:00:00")},
        {QString(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toString().toStdString());
        ds.Edit();
        modified->SetAsVariant(c.written);
        ds.Post();
        // Data gives the rows in record order whatever the index, and the codes were loaded as 1
        // and 2, so code - 1 is the row. This holds even when the NULL moves the record to the
        // front of the order.
        EXPECT_EQ(ds.Data().Rows[ds.FieldByName(u"code")->AsInteger() - 1].Values[1], c.kept);
    }
    ds.Edit();
    // Text that is no date is refused when it is set, before any Post, so the edit is still to be
    // ended by Cancel.
    EXPECT_THROW(modified->SetAsString(QStringLiteral("tomorrow")), EConvertError);
    ds.Cancel();
}
} // namespace
