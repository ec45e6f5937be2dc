#include "dataset/ClientDataSet.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>

namespace {
TDataPacket MakePacket(QList<TFieldDef> fields, const QList<QVariantList>& rows)
{
    TDataPacket p(std::move(fields));
    for (const QVariantList& values : rows)
        p.Rows.append(TPacketRow{values, TUpdateStatus::Unmodified, {}, 0});
    return p;
}

QVariant I(qlonglong v)
{
    return QVariant(v);
}

QVariant S(const char16_t* v)
{
    return QVariant(QString::fromUtf16(v));
}

// Entry files: code, entry, type, name, note.
TDataPacket FilesPacket()
{
    return MakePacket({{QStringLiteral("code"), TFieldType::Integer, 0},
                       {QStringLiteral("Entry"), TFieldType::Integer, 0},
                       {QStringLiteral("Type"), TFieldType::SmallInt, 0},
                       {QStringLiteral("Name"), TFieldType::String, 150},
                       {QStringLiteral("Note"), TFieldType::Memo, 0}},
                      {
                          {I(10), I(2), I(1), S(u"zeta.txt"), QVariant()},
                          {I(11), I(1), I(2), S(u"Folder"), QVariant()},
                          {I(12), I(1), I(1), S(u"éclair.doc"), S(u"a note")},
                          {I(13), I(1), I(1), S(u"Apple.txt"), QVariant()},
                          {I(14), I(2), I(1), S(u"alpha.txt"), QVariant()},
                          {I(15), I(1), I(1), S(u"banana.txt"), QVariant()},
                      });
}

TDataPacket EntriesPacket()
{
    return MakePacket({{QStringLiteral("Code"), TFieldType::Integer, 0},
                       {QStringLiteral("Title"), TFieldType::String, 140}},
                      {{I(1), S(u"one")}, {I(2), S(u"two")}, {I(3), S(u"three")}});
}

// The values of one field over the whole cursor, walked with First/Next/Eof; the cursor is restored.
QVariantList Column(TClientDataSet& ds, const QString& field)
{
    QVariantList out;
    const int keep = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next())
        out.append(ds.FieldByName(field)->AsVariant());
    ds.SetRecNo(keep);
    return out;
}

QVariantList Codes(TClientDataSet& ds)
{
    return Column(ds, QStringLiteral("code"));
}

QVariantList Ints(std::initializer_list<qlonglong> values)
{
    QVariantList out;
    for (qlonglong v : values)
        out.append(QVariant(v));
    return out;
}

// Records every notification of a record set as a short text: "data", "data:Name", "state", "gone".
// The log may go before or after the record set.
struct EventLog
{
    explicit EventLog(TClientDataSet& ds)
    {
        ds.Subscribe([events = Events](TDataSetEvent e, TField* f) {
            switch (e) {
            case TDataSetEvent::DataChange:
                events->append(f ? QStringLiteral("data:") + f->FieldName() : QStringLiteral("data"));
                break;
            case TDataSetEvent::StateChange:
                events->append(QStringLiteral("state"));
                break;
            case TDataSetEvent::Destroying:
                events->append(QStringLiteral("gone"));
                break;
            }
        });
    }
    QStringList Take() { return std::exchange(*Events, {}); }
    std::shared_ptr<QStringList> Events = std::make_shared<QStringList>();
};
} // namespace

TEST(DatasetTest, CursorWalksRecordsWithBofEofAndRecNo)
{
    TClientDataSet ds;
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.State(), TDataSetState::Inactive);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.First(), EDataSetError);

    ds.SetData(FilesPacket());
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(Codes(ds), Ints({10, 11, 12, 13, 14, 15}));

    ds.Last();
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    ds.Next(); // past the last record: Eof, the cursor stays
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 15);

    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 12);
    for (int outside : {0, 7, -1}) {
        ds.SetRecNo(outside);
        EXPECT_EQ(ds.RecNo(), 3) << outside;
    }
    ds.First();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);

    ds.SetData(TDataPacket(FilesPacket().Fields)); // same fields, no rows
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName(u"name")->IsNull());
}

TEST(DatasetTest, FieldsAreFoundIgnoringCaseAndConvertTheirValues)
{
    TClientDataSet ds;
    ds.SetData(MakePacket({{QStringLiteral("Code"), TFieldType::Integer, 0},
                           {QStringLiteral("Title"), TFieldType::String, 40},
                           {QStringLiteral("Modified"), TFieldType::DateTime, 0},
                           {QStringLiteral("Rank"), TFieldType::Float, 0},
                           {QStringLiteral("Items"), TFieldType::Blob, 0}},
                          {{I(7), S(u"Ünïcode"), QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 15))),
                            QVariant(-2.5), QVariant(QByteArray("\x00\x01zip", 5))},
                           {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));

    TField* title = ds.FieldByName(u"TITLE");
    EXPECT_EQ(title, ds.FindField(u"title"));
    EXPECT_EQ(title->FieldName(), QStringLiteral("Title"));
    EXPECT_EQ(title->Size(), 40);
    EXPECT_EQ(ds.FindField(u"nothing"), nullptr);
    EXPECT_THROW(ds.FieldByName(u"nothing"), EDataSetError);

    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(u"code")->AsString(), QStringLiteral("7"));
    EXPECT_EQ(title->AsString(), QString::fromUtf16(u"Ünïcode"));
    EXPECT_EQ(ds.FieldByName(u"modified")->AsString(), QStringLiteral("2024-03-05 10:15:00"));
    EXPECT_EQ(ds.FieldByName(u"rank")->AsFloat(), -2.5);
    EXPECT_EQ(ds.FieldByName(u"items")->AsBytes(), QByteArray("\x00\x01zip", 5));
    EXPECT_THROW(title->AsInteger(), EConvertError);

    ds.Next(); // NULLs read as empty values
    EXPECT_TRUE(ds.FieldByName(u"code")->IsNull());
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 0);
    EXPECT_EQ(title->AsString(), QString());
    EXPECT_FALSE(ds.FieldByName(u"modified")->AsDateTime().isValid());

    // Writes need Edit or Insert state and convert to the field's type.
    EXPECT_THROW(title->SetAsString(QStringLiteral("x")), EDataSetError);
    ds.Edit();
    ds.FieldByName(u"code")->SetAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(ds.FieldByName(u"code")->AsVariant(), QVariant(qlonglong(42)));
    ds.FieldByName(u"code")->SetAsString(QString());
    EXPECT_TRUE(ds.FieldByName(u"code")->IsNull());
    EXPECT_THROW(ds.FieldByName(u"code")->SetAsString(QStringLiteral("4x")), EConvertError);
    ds.FieldByName(u"modified")->SetAsString(QStringLiteral("2025-01-02 03:04:00"));
    EXPECT_EQ(ds.FieldByName(u"modified")->AsDateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    ds.FieldByName(u"rank")->SetAsString(QStringLiteral("1.25"));
    EXPECT_EQ(ds.FieldByName(u"rank")->AsFloat(), 1.25);
    title->SetAsInteger(5);
    EXPECT_EQ(title->AsVariant(), QVariant(QStringLiteral("5")));
    ds.Cancel();
}

TEST(DatasetTest, EditPostCancelAndNavigationPostsAChangedEdit)
{
    TClientDataSet ds;
    ds.SetData(EntriesPacket());
    TField* title = ds.FieldByName(u"title");

    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    EXPECT_FALSE(ds.Modified());
    title->SetAsString(QStringLiteral("ONE"));
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(title->AsString(), QStringLiteral("ONE")); // reads see the edit buffer
    ds.Cancel();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(title->AsString(), QStringLiteral("one"));
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit(); // an edit that changes nothing is not logged
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Post(); // nothing happens in Browse state
    EXPECT_EQ(ds.State(), TDataSetState::Browse);

    ds.Edit();
    title->SetAsString(QStringLiteral("first"));
    ds.Post();
    EXPECT_EQ(title->AsString(), QStringLiteral("first"));
    EXPECT_EQ(ds.ChangeCount(), 1);

    ds.Edit();
    title->SetAsString(QStringLiteral("second"));
    ds.Next(); // moving on posts the edit
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(Column(ds, QStringLiteral("title")), (QVariantList{S(u"second"), S(u"two"), S(u"three")}));

    ds.Edit(); // an unchanged edit is dropped by a move
    ds.First();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.ChangeCount(), 1);

    // The record keeps one log entry whose originals are the values as loaded.
    const TDataPacket delta = ds.Delta();
    ASSERT_EQ(delta.RowCount(), 1);
    EXPECT_EQ(delta.Rows[0].Status, TUpdateStatus::Modified);
    EXPECT_EQ(delta.Rows[0].OriginalValues, (QVariantList{I(1), S(u"one")}));
    EXPECT_EQ(delta.Rows[0].Values, (QVariantList{I(1), S(u"second")}));
}

TEST(DatasetTest, InsertAppendAndDeleteKeepTheCursorWhereExpected)
{
    TClientDataSet ds;
    ds.SetData(EntriesPacket());
    TField* code = ds.FieldByName(u"code");

    ds.SetRecNo(2);
    ds.Insert(); // before the current record
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    EXPECT_TRUE(code->IsNull());
    code->SetAsInteger(20);
    ds.Post();
    EXPECT_EQ(code->AsInteger(), 20);
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Append();
    code->SetAsInteger(30);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(Codes(ds), Ints({1, 20, 2, 3, 30}));

    ds.Append(); // Delete in Insert state cancels
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 5);

    ds.SetRecNo(2);
    ds.Delete();                     // a record inserted since the load leaves no trace in the log
    EXPECT_EQ(code->AsInteger(), 2); // the next record takes its place
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Last();
    ds.Delete();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(code->AsInteger(), 3);
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.First(); // delete loop of the usual form
    while (!ds.Eof())
        ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_THROW(ds.Delete(), EDataSetError);

    ds.Edit(); // Edit on an empty record set makes a new record
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    code->SetAsInteger(99);
    ds.Post();
    EXPECT_EQ(Codes(ds), Ints({99}));
}

TEST(DatasetTest, IndexFieldNamesOrderByEachFieldWithTextsFoldedAndTheCursorFollowsItsRecord)
{
    TClientDataSet ds;
    ds.SetData(FilesPacket());
    ds.SetIndexFieldNames(QStringLiteral("ENTRY; type;name"));
    // entry 1: type 1 by folded name (Apple, banana, éclair), then type 2; then entry 2.
    EXPECT_EQ(Codes(ds), Ints({13, 15, 12, 11, 14, 10}));
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("entry;nothing")), EDataSetError);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("ENTRY; type;name"));

    // Changing a key field moves the record within the order; the cursor stays on it.
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 15));
    ds.Edit();
    ds.FieldByName(u"name")->SetAsString(QStringLiteral("Zebra"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 15);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(Codes(ds), Ints({13, 12, 15, 11, 14, 10}));

    // NULL sorts first; records with equal keys keep the record order.
    ds.Append();
    ds.FieldByName(u"code")->SetAsInteger(16);
    ds.FieldByName(u"entry")->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 1);
    ds.SetIndexFieldNames(QStringLiteral("type"));
    EXPECT_EQ(Codes(ds), Ints({16, 10, 12, 13, 14, 15, 11}));

    ds.SetIndexFieldNames(QString()); // back to the record order, still on the same record
    EXPECT_EQ(Codes(ds), Ints({10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(ds.FieldByName(u"code")->AsInteger(), 16);
}

TEST(DatasetTest, LocateMatchesFieldsWithOptionsAndStaysPutWhenNothingMatches)
{
    TClientDataSet ds;
    ds.SetData(FilesPacket());
    TField* code = ds.FieldByName(u"code");

    EXPECT_TRUE(ds.Locate(QStringLiteral("entry;TYPE"), QVariantList{1, 2}));
    EXPECT_EQ(code->AsInteger(), 11);
    EXPECT_TRUE(ds.Locate(QStringLiteral("code"), QStringLiteral("14"))); // converted to the field's type
    EXPECT_EQ(code->AsInteger(), 14);
    EXPECT_TRUE(ds.Locate(QStringLiteral("note"), QVariant()));
    EXPECT_EQ(code->AsInteger(), 10);

    struct Case
    {
        const char16_t* name;
        TLocateOptions options;
        int found; // 0: not found
    } cases[] = {
        {u"apple.txt", {}, 0},
        {u"apple.txt", TLocateOption::CaseInsensitive, 13},
        {u"Apple", {}, 0},
        {u"Apple", TLocateOption::PartialKey, 13},
        {u"APP", TLocateOption::PartialKey, 0},
        {u"APP", TLocateOption::PartialKey | TLocateOption::CaseInsensitive, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        ds.SetRecNo(2);
        EXPECT_EQ(ds.Locate(QStringLiteral("name"), QString::fromUtf16(c.name), c.options), c.found != 0);
        EXPECT_EQ(code->AsInteger(), c.found ? c.found : 11);
    }
    EXPECT_FALSE(ds.Locate(QStringLiteral("code"), QStringLiteral("x")));
    EXPECT_THROW(ds.Locate(QStringLiteral("code;entry"), 1), EDataSetError);
    EXPECT_THROW(ds.Locate(QStringLiteral("nothing"), 1), EDataSetError);
}

TEST(DatasetTest, DetailShowsTheRecordsOfTheMastersCurrentRecordAndFollowsIt)
{
    // The detail is loaded first and linked before any data exists, as the search module does.
    TClientDataSet master;
    TClientDataSet files;
    files.SetMasterSource(&master);
    files.SetMasterFields(QStringLiteral("code"));
    files.SetIndexFieldNames(QStringLiteral("entry;type;name"));
    files.SetData(FilesPacket());
    EXPECT_TRUE(files.IsEmpty()); // no master record yet
    EventLog detailEvents(files);

    master.SetData(EntriesPacket());
    EXPECT_EQ(Codes(files), Ints({13, 15, 12, 11}));
    EXPECT_FALSE(detailEvents.Take().isEmpty());

    files.Last();
    master.Next();
    EXPECT_EQ(Codes(files), Ints({14, 10}));
    EXPECT_EQ(files.RecNo(), 1); // a new master record starts the detail at its first record
    EXPECT_TRUE(detailEvents.Take().contains(QStringLiteral("data")));

    master.Next(); // entry 3 has no files
    EXPECT_TRUE(files.IsEmpty());
    EXPECT_TRUE(files.Eof());

    // A new detail record for the current master appears once it carries the link value.
    master.First();
    files.Append();
    files.FieldByName(u"code")->SetAsInteger(16);
    files.FieldByName(u"entry")->SetAsInteger(1);
    files.FieldByName(u"type")->SetAsInteger(1);
    files.FieldByName(u"name")->SetAsString(QStringLiteral("b"));
    files.Post();
    EXPECT_EQ(Codes(files), Ints({13, 16, 15, 12, 11}));
    EXPECT_EQ(files.FieldByName(u"code")->AsInteger(), 16);

    // Changing the master's link value moves the detail to the new value's records.
    master.Edit();
    master.FieldByName(u"code")->SetAsInteger(2);
    master.Post();
    EXPECT_EQ(Codes(files), Ints({14, 10}));

    master.SetData(TDataPacket(EntriesPacket().Fields));
    EXPECT_TRUE(files.IsEmpty());
    master.SetData(EntriesPacket());
    EXPECT_EQ(files.RecordCount(), 5);
    master.Close();
    EXPECT_TRUE(files.IsEmpty());
}

TEST(DatasetTest, DetailDropsItsMasterWhenTheMasterIsDestroyed)
{
    TClientDataSet files;
    files.SetData(FilesPacket());
    files.SetIndexFieldNames(QStringLiteral("entry"));
    {
        TClientDataSet master;
        master.SetData(EntriesPacket());
        files.SetMasterSource(&master);
        files.SetMasterFields(QStringLiteral("code"));
        EXPECT_EQ(files.RecordCount(), 4);
    }
    EXPECT_EQ(files.MasterSource(), nullptr);
    EXPECT_EQ(files.RecordCount(), 6);
}

TEST(DatasetTest, ClonesShareRecordsAndChangeLogButHaveTheirOwnCursorAndOrder)
{
    TClientDataSet ds;
    ds.SetData(FilesPacket());
    ds.SetIndexFieldNames(QStringLiteral("name"));
    EventLog events(ds);

    auto clone = std::make_unique<TClientDataSet>();
    clone->CloneCursor(ds, true);
    EXPECT_EQ(clone->IndexFieldNames(), QString());
    EXPECT_EQ(Codes(*clone), Ints({10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(Codes(ds), Ints({14, 13, 15, 12, 11, 10}));

    // A change through the clone is seen by the original, whose observers are told.
    clone->SetRecNo(3);
    clone->Edit();
    clone->FieldByName(u"name")->SetAsString(QStringLiteral("aaa"));
    clone->Post();
    EXPECT_TRUE(events.Take().contains(QStringLiteral("data")));
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(Codes(ds), Ints({12, 14, 13, 15, 11, 10}));

    // And the other way round; the clone's cursor stays on its own record.
    clone->SetRecNo(2);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(clone->RecordCount(), 5);
    EXPECT_EQ(clone->FieldByName(u"code")->AsInteger(), 11);
    EXPECT_EQ(clone->ChangeCount(), 2);
    clone->Append();
    clone->FieldByName(u"code")->SetAsInteger(20);
    clone->Post();
    EXPECT_TRUE(ds.Locate(QStringLiteral("code"), 20));

    // Not reset: the clone copies index and master link and starts on the source's record.
    TClientDataSet master;
    master.SetData(EntriesPacket());
    ds.SetIndexFieldNames(QStringLiteral("entry;name"));
    ds.SetMasterSource(&master);
    ds.SetMasterFields(QStringLiteral("code"));
    ds.SetRecNo(2);
    TClientDataSet same;
    same.CloneCursor(ds, false);
    EXPECT_EQ(Codes(same), Codes(ds));
    EXPECT_EQ(same.FieldByName(u"code")->AsInteger(), ds.FieldByName(u"code")->AsInteger());
    master.Next();
    EXPECT_EQ(Codes(same), Ints({14}));

    // The records outlive the record set they were loaded into.
    clone->CancelUpdates();
    ds.Close();
    EXPECT_EQ(clone->RecordCount(), 6);
    EXPECT_EQ(clone->ChangeCount(), 0);
    clone.reset();
    EXPECT_EQ(same.RecordCount(), 2);
}

TEST(DatasetTest, ChangeLogKeepsLoadedOriginalsInOrderAndMergesOrCancels)
{
    TClientDataSet ds;
    ds.SetData(EntriesPacket());
    TField* title = ds.FieldByName(u"title");
    const auto set = [&](int code, const char16_t* text) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("code"), code));
        ds.Edit();
        title->SetAsString(QString::fromUtf16(text));
        ds.Post();
    };

    set(2, u"two'"); // change 1: modified twice, originals stay those loaded
    ds.Append();     // change 2: inserted, then modified: still an insert
    ds.FieldByName(u"code")->SetAsInteger(4);
    ds.Post();
    set(4, u"four");
    ds.Append(); // inserted then deleted: no trace
    ds.FieldByName(u"code")->SetAsInteger(5);
    ds.Post();
    ds.Delete();
    set(3, u"three'"); // change 3: modified, then deleted: a delete with the loaded originals
    ds.Delete();
    set(2, u"two''");
    ASSERT_TRUE(ds.Locate(QStringLiteral("code"), 1));
    ds.Delete(); // change 4

    const TDataPacket delta = ds.Delta();
    EXPECT_EQ(ds.ChangeCount(), 4);
    ASSERT_EQ(delta.RowCount(), 4);
    EXPECT_EQ(delta.Fields, EntriesPacket().Fields);
    const TPacketRow expected[] = {
        {{I(2), S(u"two''")}, TUpdateStatus::Modified, {I(2), S(u"two")}, 1},
        {{I(4), S(u"four")}, TUpdateStatus::Inserted, {}, 2},
        {{}, TUpdateStatus::Deleted, {I(3), S(u"three")}, 4},
        {{}, TUpdateStatus::Deleted, {I(1), S(u"one")}, 5},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(delta.Rows[i], expected[i]);
    }

    {
        TClientDataSet copy; // CancelUpdates restores the loaded records in their order
        copy.SetData(ds.Data());
        copy.CancelUpdates();
        EXPECT_EQ(copy.Data(), EntriesPacket());
    }

    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.Data(), MakePacket(EntriesPacket().Fields, {{I(2), S(u"two''")}, {I(4), S(u"four")}}));
    set(4, u"4");
    EXPECT_EQ(ds.Delta().Rows.value(0),
              (TPacketRow{{I(4), S(u"4")}, TUpdateStatus::Modified, {I(4), S(u"four")}, 1}));
}

TEST(DatasetTest, NotificationsTellObserversOfMovesEditsAndStates)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetData(EntriesPacket());
    EventLog events(*ds);

    ds->Next();
    EXPECT_EQ(events.Take(), QStringList{QStringLiteral("data")});
    ds->Next();
    ds->Next(); // at the end: no move, no notification
    EXPECT_EQ(events.Take(), QStringList{QStringLiteral("data")});
    ds->Edit();
    ds->FieldByName(u"title")->SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_EQ(events.Take(), (QStringList{QStringLiteral("state"), QStringLiteral("data:Title"),
                                          QStringLiteral("state"), QStringLiteral("data")}));
    ds->Append();
    ds->Cancel();
    EXPECT_EQ(events.Take(), (QStringList{QStringLiteral("state"), QStringLiteral("data"),
                                          QStringLiteral("state"), QStringLiteral("data")}));

    // An observer may unsubscribe itself, and one may destroy the record set, while being told.
    int calls = 0;
    int once = 0;
    once = ds->Subscribe([&](TDataSetEvent, TField*) {
        ++calls;
        ds->Unsubscribe(once);
    });
    ds->Subscribe([&](TDataSetEvent e, TField*) {
        if (e == TDataSetEvent::DataChange)
            ds.reset();
    });
    bool toldAfterwards = false;
    ds->Subscribe([&](TDataSetEvent e, TField*) { toldAfterwards |= e == TDataSetEvent::DataChange; });
    ds->First();
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(toldAfterwards);
    EXPECT_EQ(events.Take(), (QStringList{QStringLiteral("data"), QStringLiteral("gone")}));
}

TEST(DatasetTest, SetDataKeepsFieldPointersOfTheSameStructureAndRejectsAMissingIndexField)
{
    TClientDataSet ds;
    ds.SetData(EntriesPacket());
    TField* title = ds.FieldByName(u"title");
    ds.SetData(EntriesPacket());
    EXPECT_EQ(ds.FieldByName(u"title"), title);

    ds.SetIndexFieldNames(QStringLiteral("title"));
    EXPECT_THROW(ds.SetData(FilesPacket()), EDataSetError);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetIndexFieldNames(QString());
    ds.SetData(FilesPacket());
    EXPECT_EQ(ds.FieldCount(), 5);

    TDataPacket broken = EntriesPacket();
    broken.Rows[1].Values.removeLast();
    EXPECT_THROW(ds.SetData(broken), EDataSetError);
    broken = EntriesPacket();
    broken.Rows[1].Status = TUpdateStatus::Modified; // a modified row needs its originals
    broken.Rows[1].ChangeOrder = 1;
    EXPECT_THROW(ds.SetData(broken), EDataSetError);
    EXPECT_EQ(ds.FieldCount(), 5);
}
