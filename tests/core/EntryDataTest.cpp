// The entry record over a real database: its packets to and from the gateway, its change state, its
// observers and its paths.
#include "EntryFixture.h"

#include "StringResources.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
class EntryDataTest : public EntryTest
{
protected:
    // Reads the last code handed out for EntryFiles rows from the counter table, so a test can
    // take it before and after a build and see how many codes were reserved, written or not.
    int LastEntryFileCode()
    {
        return Scalar(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'EntryFiles'"_s).toInt();
    }
};
} // namespace

TEST_F(EntryDataTest, SavePacketsFillTheRowAndOneFileRowPerSelectedItem)
{
    auto entry = NewEntry();
    QMap<QString, QByteArray> files;
    // The sizes run from 0 to 9 bytes, so the first file is empty and each item differs from the
    // others in both name and length.
    for (int i = 0; i < 10; ++i)
        files[u"file %1.txt"_s.arg(i)] = QByteArray(i, 'x');
    Fill(*entry, files);
    entry->FolderFiles().SelectNone();
    // The items are picked out of order on purpose: the codes and names below must come out as 2,
    // 4, 7, which shows that list position decides and not the order of selection.
    for (int i : {7, 2, 4})
        entry->FolderFiles().SetSelected(i, true);
    entry->SetTitle(u"Ten files"_s);
    // Taken before the build, because building already moves the counter. With a counter at 20 the
    // build leaves it at 30, while the rows carry 21, 22 and 23.
    const int before = LastEntryFileCode();

    const QVariantList deltas = entry->BuildSavePackets();
    // Ten codes reserved, the first three used, in list order.
    EXPECT_EQ(LastEntryFileCode(), before + 10);
    // The packets are addressed by position: index 0 holds the entry's own row and index 1 its
    // file rows.
    const TDataPacket fileRows = PacketAt(deltas, 1);
    EXPECT_EQ(ColumnValues(fileRows, u"Code"_s), (QVariantList{before + 1, before + 2, before + 3}));
    QVariantList names;
    for (int i : {2, 4, 7})
        names.append(entry->FolderFiles().GetItem(i)->FName);
    EXPECT_EQ(ColumnValues(fileRows, u"Name"_s), names);
    EXPECT_EQ(entry->EntryFiles().Count(), 3);
    // Empty comments are stored as one blank, no category as NULL, the date of today without a time.
    const TDataPacket row = PacketAt(deltas, 0);
    EXPECT_EQ(ColumnValues(row, u"Comments"_s), QVariantList{u" "_s});
    EXPECT_EQ(entry->Comments(), u" "_s);
    EXPECT_EQ(ColumnValues(row, u"Category"_s), QVariantList{QVariant()});
    EXPECT_EQ(entry->RecordSet().FieldByName(u"DateModified")->AsDateTime(),
              TdmMain::CurrentDate().startOfDay());
    EXPECT_EQ(ColumnValues(row, u"Title"_s), QVariantList{u"Ten files"_s});
    // Building reserves codes but leaves the rows to this call. The count that follows therefore
    // tests that the packets can really be applied, not just that they look right.
    Gateway.ApplyEntries(deltas);
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryFiles WHERE Entry = ?1"_s, {entry->Code()}).toInt(), 3);

    // Without a selected file nothing is built.
    entry->FolderFiles().SelectNone();
    // The answer must be queued before the call, since the message box comes up inside it, ahead
    // of the EAbort.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_THROW(entry->BuildSavePackets(), EAbort);
    EXPECT_EQ(Ui.Messages().last().Text, StringResources::SMustStoreAtLeastOneFile());
}

TEST_F(EntryDataTest, LoadingReadsTheRowAndLooksTheCategoryUpInTheTree)
{
    AddCategory(1001, u"Work"_s, 0);
    // The category was inserted by SQL, so the tree is emptied and loaded again before an entry is
    // looked up in it.
    Main->Categories()->Clear();
    Main->Categories()->Load(0, nullptr);
    AddEntry(1001, u"Filed"_s, 1001);
    Exec(u"PRAGMA foreign_keys = OFF"_s); // a category deleted behind the entry's back
    AddEntry(1002, u"Category gone"_s, 4711);
    Exec(u"PRAGMA foreign_keys = ON"_s);
    Exec(
        u"UPDATE Entries SET PasswordProtected = 1, Keywords = 'k', Source = 's', Comments = 'c' WHERE Code = 1001"_s);

    TEntryData filed(*Main, false);
    filed.SetCode(1001);
    filed.LoadFromPackets(Gateway.FetchEntry(1001));
    EXPECT_EQ(filed.Title(), u"Filed"_s);
    EXPECT_EQ(filed.CategoryCode(), 1001);
    ASSERT_NE(filed.Category(), nullptr);
    EXPECT_EQ(filed.Category()->Name(), u"Work"_s);
    EXPECT_TRUE(filed.PasswordProtected());
    // Joining the three fields checks them in one comparison: a swapped or missing field would
    // give something other than "ksc".
    EXPECT_EQ(filed.Keywords() + filed.Source() + filed.Comments(), u"ksc"_s);
    EXPECT_EQ(filed.DateCreated(), QDate(2024, 3, 5));
    EXPECT_FALSE(filed.IsModified());

    TEntryData gone(*Main, false);
    gone.SetCode(1002);
    gone.LoadFromPackets(Gateway.FetchEntry(1002));
    // The stored row says 4711, but no such category is in the tree, so the loaded entry falls
    // back to code 0 and a null category rather than keeping a dangling code.
    EXPECT_EQ(gone.CategoryCode(), 0);
    EXPECT_EQ(gone.Category(), nullptr);

    TEntryData missing(*Main, false);
    missing.SetCode(4711);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // Here 4711 is an entry code without a row. The fetch itself gets through to the load, which
    // warns the user and then aborts.
    EXPECT_THROW(missing.LoadFromPackets(Gateway.FetchEntry(4711)), EAbort);
    EXPECT_EQ(Ui.Messages().last().Text, StringResources::SEntryNotFound().arg(4711));
    EXPECT_EQ(Ui.Messages().last().Type, TMsgDlgType::mtWarning);
}

TEST_F(EntryDataTest, ChangesMarkTheEntryModifiedAndTellEachObserverOnce)
{
    auto entry = NewEntry();
    EXPECT_TRUE(entry->IsModified()); // a new entry
    entry->ClearModified();
    // This pair of calls brings the entry back to an unchanged state. The loop below repeats it
    // after each case, so that no case passes on the change of the one before.
    entry->MergeChangeLogs();
    EXPECT_FALSE(entry->IsModified());

    EntryForm form;
    entry->AddObserver(&form);
    entry->AddObserver(&form); // once only
    entry->SetTitle(entry->Title());
    EXPECT_EQ(entry->RecordSet().State(), TDataSetState::Browse); // the same title edits nothing
    EXPECT_EQ(form.Told, 0);

    struct Case
    {
        const char* Name;
        std::function<void()> Change;
    };
    const Case cases[] = {
        {"title", [&] { entry->SetTitle(u"Other"_s); }},
        {"category", [&] { entry->SetCategory(1); }},
        {"password", [&] { entry->SetPassword(u"pw"_s); }},
        {"selection",
         [&] {
             // Filling scans and selects, which may itself notify and modify. The flag and the
             // counter are therefore reset afterwards, leaving the deselection as the one change
             // measured.
             Fill(*entry, {{u"a.txt"_s, "a"}});
             entry->ClearModified();
             form.Told = 0;
             entry->FolderFiles().SetSelected(0, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        form.Told = 0;
        c.Change();
        // At least one, not exactly one: a setter that first has to put the record into edit state
        // may notify for that as well.
        EXPECT_GE(form.Told, 1);
        EXPECT_TRUE(entry->IsModified());
        // Posting ends the edit state, so the next case starts from browsing again.
        entry->RecordSet().Post();
        entry->ClearModified();
        entry->MergeChangeLogs();
    }

    // An observer that changes the entry while it is told causes no nested notification.
    entry->RecordSet().Edit(); // so that setting a field is one notification
    form.Told = 0;
    // The handler appends instead of assigning, so each extra run would leave a trace: one
    // notification gives "k", a nested one would give "kk" or go on without end.
    form.OnChanged = [](TEntryData& e) { e.SetKeywords(e.Keywords() + u'k'); };
    entry->SetSource(u"src"_s);
    // This exact count also proves the double registration above harmless, since a form held twice
    // would have been told twice.
    EXPECT_EQ(form.Told, 1);
    EXPECT_EQ(entry->Keywords(), u"k"_s);

    // A form that went is told no more.
    {
        // The form is destroyed at the end of the block without being removed by hand. The title
        // change below would otherwise call into a dead object.
        EntryForm gone;
        entry->AddObserver(&gone);
    }
    form.OnChanged = nullptr;
    form.Told = 0;
    entry->SetTitle(u"Again"_s); // in edit state still
    EXPECT_EQ(form.Told, 1);
}

TEST_F(EntryDataTest, PathsFollowTheCodeUnlessTheFolderIsOverridden)
{
    // The record is not loaded here, as the paths need no more than the code: 42 gives the folder
    // "42/" and the archive "42.zip".
    TEntryData entry(*Main, false);
    entry.SetCode(42);
    EXPECT_EQ(entry.GetFolder(), Main->ExtractFolder() + u"42/"_s);
    EXPECT_EQ(entry.GetZipFileName(), Main->ExtractFolder() + u"42.zip"_s);
    EXPECT_EQ(entry.GetCompressionFileName(), Main->CompressionFolder() + u"42.zip"_s);
    // The override replaces the folder derived from the code, and it also turns on deletion of the
    // files after a store.
    entry.SetFolderOverride(Main->MonitoredFolder());
    EXPECT_EQ(entry.GetFolder(), Main->MonitoredFolder());
    EXPECT_TRUE(entry.DeleteFilesAfterStore());
}
