// File lists over real folders: selection and its notifications, single documents, sorting, the
// stored list and the selection kept in step with it, the observers the lists own, what a watched
// working folder tells for each kind of change made on disk, and a watch the system refuses.
#include "EntryFixture.h"

#include "StringResources.h"

#include "TestFiles.h"
#include "WatchLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup; a
// failed comparison of logs then prints kinds and indexes.
void PrintTo(const TFilesNotification& n, std::ostream* os)
{
    *os << "kind " << int(n.Kind) << " index " << n.Index;
}

namespace {
using N = TFilesNotificationKind;
// In milliseconds, as QTest::qWaitFor takes it; a wait ends as soon as its condition holds.
constexpr int WaitLimit = 60000; // for a change on a loaded machine; no test depends on it being short

// Records what its list tells; it takes itself out of the list when it goes.
class Recorder final : public IFilesObserver
{
public:
    // The list, the log and the flag are borrowed, not owned. Several recorders may append to one
    // log, and the flag must live longer than the recorder that sets it.
    Recorder(TGenericFiles& Files, QList<TFilesNotification>& Log, bool* Destroyed = nullptr)
        : FFiles(Files), FLog(Log), FDestroyed(Destroyed)
    {
    }
    ~Recorder() override
    {
        // Also runs while the list itself is destroying its observers, so RemoveObserver has to
        // cope with being called from inside ClearObservers and the list's destructor.
        FFiles.RemoveObserver(this);
        if (FDestroyed)
            *FDestroyed = true;
    }
    void FilesChanged(const TFilesNotification& Notification) override
    {
        FLog.append(Notification);
        // Runs after the append, so the callback finds the notification already in the log.
        if (OnChanged)
            OnChanged();
    }
    std::function<void()> OnChanged;

private:
    TGenericFiles& FFiles;
    QList<TFilesNotification>& FLog;
    bool* FDestroyed;
};

class FileListsTest : public EntryTest
{
protected:
    // A folder holding Names (a name ending in "/" is a folder), answered with a trailing "/".
    QString MakeFolder(const QStringList& Names, const QString& Under = u"list"_s)
    {
        const QString folder = Env.Root() + u'/' + Under + u'/';
        // Wipes what an earlier call left under the same path, so the tests that loop over cases
        // start each one with exactly the names given.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // A file's content is its own name, which makes its size known: "a.txt" holds five bytes.
        for (const QString& name : Names) {
            if (name.endsWith(u'/'))
                QDir().mkpath(folder + name);
            else
                WriteFile(folder + name, name.toUtf8());
        }
        return folder;
    }

    // The names in the list's own order, so that sorting can be checked with it; a test that does
    // not care about the order sorts the result itself.
    static QStringList Names(const TGenericFiles& Files)
    {
        QStringList names;
        for (int i = 0; i < Files.Count(); ++i)
            names.append(Files.GetItem(i)->FName);
        return names;
    }
    static QStringList SelectedNames(const TGenericFiles& Files)
    {
        QStringList names;
        for (int i = 0; i < Files.Count(); ++i)
            if (Files.IsSelected(i))
                names.append(Files.GetItem(i)->FName);
        // Sorted, so that a comparison does not depend on the order of the list.
        names.sort();
        return names;
    }
};
} // namespace

// Runs a table of calls against one list that is not reset in between. Each row starts from the
// selection and the current item the row before left, so moving or removing a row changes what the
// later ones must expect.
TEST_F(FileListsTest, SelectionCommandsNotifyAsTheyShould)
{
    TFolderFiles files(*Main);
    QList<TFilesNotification> log;
    files.AddObserver(std::make_unique<Recorder>(files, log));
    EXPECT_EQ(log, (QList<TFilesNotification>{{N::Reload, -1}})); // the new observer alone is told
    int events = 0;
    files.OnSelectionChange = [&](TGenericFiles&) { ++events; };

    files.SelectAll(); // an empty list
    // The command is told even when there is nothing to select.
    EXPECT_EQ(log.last(), (TFilesNotification{N::All, -1}));
    EXPECT_TRUE(files.Selection().isEmpty());

    files.ScanFolder(MakeFolder({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}));
    struct Step
    {
        const char* Name;
        std::function<void()> Act;
        QList<TFilesNotification> Told;
        int Events;
        QList<int> Selection; // afterwards
    };
    // Told is what observers get, Events counts the calls of OnSelectionChange, and the two do not
    // run in parallel. Selecting an item twice is told again but raises no event, while
    // deselecting an unselected one does both. SelectAll is told once and raises no event;
    // inverting {2} flips three items, one event each, and leaves {0, 1}. Moving the current item
    // tells the old index (-1 for none) and then the new one.
    const Step steps[] = {
        {"select none", [&] { files.SelectNone(); }, {{N::All, -1}}, 0, {}},
        {"outside the list", [&] { files.SetSelected(3, true); }, {}, 0, {}},
        {"deselect what is not selected", [&] { files.SetSelected(1, false); }, {{N::Item, 1}}, 1, {}},
        {"select", [&] { files.SetSelected(2, true); }, {{N::Item, 2}}, 1, {2}},
        {"select again", [&] { files.SetSelected(2, true); }, {{N::Item, 2}}, 0, {2}},
        {"invert", [&] { files.InvertSelection(); }, {{N::Item, 0}, {N::Item, 1}, {N::Item, 2}}, 3, {0, 1}},
        {"select all", [&] { files.SelectAll(); }, {{N::All, -1}}, 0, {0, 1, 2}},
        {"current", [&] { files.SetCurrent(2); }, {{N::Current, -1}, {N::Current, 2}}, 0, {0, 1, 2}},
        {"same current", [&] { files.SetCurrent(2); }, {{N::Current, 2}}, 0, {0, 1, 2}},
        {"current outside", [&] { files.SetCurrent(7); }, {}, 0, {0, 1, 2}},
        {"toggle current", [&] { files.ToggleCurrent(); }, {{N::Item, 2}}, 1, {0, 1}},
        {"held back while updating",
         [&] {
             // The two nested pairs give one Reload in all, in place of the Item 2 that
             // SetSelected would send, while OnSelectionChange still fires once.
             files.BeginUpdate();
             files.BeginUpdate();
             files.SetSelected(2, true);
             files.EndUpdate();
             files.EndUpdate();
         },
         {{N::Reload, -1}},
         1,
         {0, 1, 2}},
        {"end without begin", [&] { files.EndUpdate(); }, {{N::Reload, -1}}, 0, {0, 1, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        // The logs start empty for each row, but the list keeps its state.
        log.clear();
        events = 0;
        step.Act();
        EXPECT_EQ(log, step.Told);
        EXPECT_EQ(events, step.Events);
        // As vectors: Qt 6.4 compares two empty lists with memcmp on a null pointer.
        EXPECT_EQ(std::vector<int>(files.Selection().cbegin(), files.Selection().cend()),
                  std::vector<int>(step.Selection.cbegin(), step.Selection.cend()));
        // Holds after the last row too: an EndUpdate without a begin must not leave the list in an
        // updating state.
        EXPECT_FALSE(files.IsUpdating());
    }

    // What an observer does while it is told sends nothing more.
    auto nested = std::make_unique<Recorder>(files, log);
    // Deselecting is told even when the item is not selected, as the table shows, so without the
    // list's guard this callback would call itself without end.
    nested->OnChanged = [&] { files.SetSelected(0, false); };
    files.AddObserver(std::move(nested));
    log.clear();
    files.SetSelected(1, false);
    EXPECT_EQ(log.size(), 2); // one notification for each of the two observers
    // Item 1 went by the call above and item 0 by the callback: a nested change takes effect
    // although it is not told.
    EXPECT_EQ(files.Selection(), (QList<int>{2}));
}

TEST_F(FileListsTest, APageWithItsCompanionFolderOrOneItemIsASingleDocument)
{
    struct Case
    {
        QStringList Names;
        bool Single;
        QString Main;
    };
    // The folder must be the page's base name followed by "_files". Report.html pairs with
    // report_files, as the letter case of the base name does not count, while abc.htm and abcde
    // merely begin alike. A third item ends the pairing: a.htm, a_files and b.txt give an empty
    // MainDocument. An item standing alone counts whatever its kind, but an empty folder does not.
    const Case cases[] = {
        {{u"report.htm"_s, u"report_files/"_s}, true, u"report.htm"_s},
        {{u"Report.html"_s, u"report_files/"_s}, true, u"Report.html"_s},
        {{u"REPORT.HTM"_s, u"REPORT_files/"_s}, false, {}}, // the ending's letter case counts
        {{u"report.html"_s, u"other_files/"_s}, false, {}},
        {{u"abc.htm"_s, u"abcde/"_s}, false, {}},
        {{u"notes.txt"_s}, true, u"notes.txt"_s},
        {{u"docs/"_s}, true, u"docs"_s},
        {{}, false, {}},
        {{u"a.htm"_s, u"a_files/"_s, u"b.txt"_s}, false, {}},
    };
    // One list is rescanned for all cases, so an answer left over from the case before would be
    // noticed.
    TFolderFiles files(*Main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Names.join(u", "_s).toStdString());
        files.ScanFolder(MakeFolder(c.Names));
        EXPECT_EQ(files.IsSingleDocument(), c.Single);
        EXPECT_EQ(files.MainDocument(), c.Main);
    }
}

TEST_F(FileListsTest, SortingKeepsTheSelectedItemsSelected)
{
    TFolderFiles files(*Main);
    QList<TFilesNotification> log;
    files.AddObserver(std::make_unique<Recorder>(files, log));
    struct Case
    {
        const char* Name;
        quint8 Mode;
        QList<QPair<QString, qint64>> Files; // a size below 0 makes a folder
        QStringList Order;
    };
    // The orders run downwards, from c to A and from the largest size to the smallest. Compared as
    // text, 99999999 would come before 100000000, so "large" would wrongly lead "huge".
    const Case cases[] = {
        {"kind and name",
         0,
         {{u"b.txt"_s, 1}, {u"A.txt"_s, 1}, {u"c"_s, -1}},
         {u"c"_s, u"b.txt"_s, u"A.txt"_s}},
        {"name", 1, {{u"b.txt"_s, 1}, {u"A.txt"_s, 1}, {u"c"_s, -1}}, {u"c"_s, u"b.txt"_s, u"A.txt"_s}},
        // Sizes compare as numbers, also past eight digits.
        {"size",
         2,
         {{u"small"_s, 5}, {u"huge"_s, 100000000}, {u"large"_s, 99999999}},
         {u"huge"_s, u"large"_s, u"small"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = MakeFolder({});
        for (const auto& [name, size] : c.Files) {
            // The files get their length from resize alone, without data being written, which
            // keeps the case with 100000000 bytes cheap.
            if (size < 0) {
                QDir().mkpath(folder + name);
            } else {
                QFile f(folder + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_TRUE(f.resize(size)); // sparse
            }
        }
        files.ScanFolder(folder);
        // Starts from nothing selected, so that exactly the two items picked next are expected
        // after the sort.
        files.SelectNone();
        // The selection is handed out as indexes, so the sort has to carry it along with the
        // items; otherwise the same indexes could name other files afterwards.
        files.SetSelectedByName(c.Order.first(), true);
        files.SetSelectedByName(c.Order.last(), true);
        log.clear();
        files.Sort(c.Mode);
        EXPECT_EQ(Names(files), c.Order);
        QStringList selected{c.Order.first(), c.Order.last()};
        selected.sort();
        EXPECT_EQ(SelectedNames(files), selected);
        // A sort is told as one Refresh, not as a Reload, and sends nothing about the selection it
        // moved.
        EXPECT_EQ(log, (QList<TFilesNotification>{{N::Refresh, -1}}));
    }
}

TEST_F(FileListsTest, RenamesDeletesAndRescansWorkOnDiskAndKeepTheSelection)
{
    // A list never scanned has no folder: it reads nothing (not the root) and deletes nothing.
    TFolderFiles unscanned(*Main);
    unscanned.RescanFolder();
    unscanned.DeleteSelectedFiles();
    EXPECT_EQ(unscanned.Count(), 0);
    EXPECT_TRUE(unscanned.Folder().isEmpty());

    const QString folder = MakeFolder({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"docs/"_s});
    TFolderFiles files(*Main);
    files.ScanFolder(folder);
    files.SelectNone();
    files.SetSelectedByName(u"a.txt"_s, true);
    files.SetSelectedByName(u"docs"_s, true);
    // Cleared so that the rename below is what sets the flag again.
    files.ClearModified();

    files.RenameFolderFile(files.IndexOf(u"a.txt"_s), u"renamed.txt"_s);
    EXPECT_TRUE(QFile::exists(folder + u"renamed.txt"_s));
    // The selection follows the item to its new name.
    EXPECT_TRUE(files.IsSelected(files.IndexOf(u"renamed.txt"_s)));
    EXPECT_TRUE(files.IsModified());

    // The prompt works on the current item, so b.txt has to be made current first.
    files.SetCurrent(files.IndexOf(u"b.txt"_s));
    Ui.QueueText(u"b2.txt"_s);
    files.PromptRenameCurrentFile();
    Ui.QueueText(std::nullopt);
    files.PromptRenameCurrentFile(); // cancelled
    EXPECT_TRUE(QFile::exists(folder + u"b2.txt"_s));
    // The cancelled prompt is logged as well, and neither of the two brought up a message box.
    ASSERT_EQ(Ui.Messages().size(), 2);
    EXPECT_EQ(Ui.Messages()[0].Title, StringResources::SRenameFileCaption());
    EXPECT_EQ(Ui.Messages()[0].Text, StringResources::SRenameFilePrompt());

    // A rescan finds what changed on disk and keeps the selection by name.
    WriteFile(folder + u"new.txt"_s, "n");
    QFile::remove(folder + u"c.txt"_s);
    // With automatic selection off, new.txt is listed but not selected. The deletion further down
    // removes whatever is selected, so new.txt survives only because of this.
    Main->FAutoSelectAddedFiles = false;
    files.ClearModified();
    files.RescanFolder();
    EXPECT_TRUE(files.IsModified());
    EXPECT_EQ(SelectedNames(files), (QStringList{u"docs"_s, u"renamed.txt"_s}));
    EXPECT_TRUE(files.Contains(u"new.txt"_s));
    EXPECT_FALSE(files.Contains(u"c.txt"_s));
    // Only renamed.txt counts: it still holds the five bytes written when it was a.txt, and the
    // selected folder docs adds nothing.
    EXPECT_EQ(files.GetSelectedSize(), QByteArray("a.txt").size());

    QList<TFilesNotification> log;
    files.AddObserver(std::make_unique<Recorder>(files, log));
    // Drops the Reload that a new observer is sent on being added.
    log.clear();
    files.DeleteSelectedFiles();
    // The selected folder goes from the disk along with the selected file.
    EXPECT_EQ(FolderTree(folder).keys(), (QStringList{u"b2.txt"_s, u"new.txt"_s}));
    EXPECT_EQ(Names(files).size(), 2);
    EXPECT_TRUE(files.Selection().isEmpty());
    // Two items are deleted, but observers are told once, after which the selection is empty.
    EXPECT_EQ(log, (QList<TFilesNotification>{{N::Reload, -1}}));
}

TEST_F(FileListsTest, ARenameTypedByTheUserMustBeOneFreeNameOfTheFolder)
{
    struct Case
    {
        QString Typed;
        QString Message; // empty: renamed
    };
    const QString invalid = StringResources::SInvalidFileName();
    const QString taken = StringResources::SFileNameTaken();
    // The typed text must be one plain name, so separators of both kinds, the two dot names, an
    // empty text and a null character are refused. Names are compared ignoring letter case, which
    // makes B.TXT collide with b.txt; A.TXT is accepted all the same, because the only file it
    // matches is a.txt, the one being renamed.
    const QList<Case> cases{
        {u"../outside.txt"_s, invalid},
        {u"sub/b.txt"_s, invalid},
        {u".."_s, invalid},
        {u"."_s, invalid},
        {u""_s, invalid},
        {u"x\\y.txt"_s, invalid},
        {u"x"_s + QChar(0), invalid},
        {u"b.txt"_s, taken},
        {u"B.TXT"_s, taken},
        {u"hidden"_s, taken},
        {u"A.TXT"_s, {}},
        {u"new name.txt"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // Made anew for each case, since an accepted rename changes the folder.
        const QString folder = MakeFolder({u"a.txt"_s, u"b.txt"_s, u"sub/"_s});
        TFolderFiles files(*Main);
        files.ScanFolder(folder);
        // A file the list has not seen yet counts too.
        WriteFile(folder + u"hidden"_s, "h");
        files.SetCurrent(files.IndexOf(u"a.txt"_s));
        // Taken over the whole root, not only the folder, so that a file moved out by
        // "../outside.txt" would show as well.
        const QStringList before = FolderTree(Env.Root()).keys();
        Ui.ClearMessages();
        Ui.QueueText(c.Typed);
        // Only a refusal shows a box. An answer queued for an accepted name would stay unused, and
        // that fails the test when the fake goes.
        if (!c.Message.isEmpty())
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        files.PromptRenameCurrentFile();
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(QFile::exists(folder + c.Typed));
            // For A.TXT this holds only on a file system that tells letter case apart.
            EXPECT_FALSE(QFile::exists(folder + u"a.txt"_s));
            EXPECT_EQ(files.GetCurrentItem()->FName, c.Typed);
            continue;
        }
        ASSERT_EQ(Ui.BoxTexts(), QStringList{c.Message.arg(c.Typed)});
        EXPECT_EQ(Ui.Messages().last().Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(FolderTree(Env.Root()).keys(), before) << "nothing moved";
        // After a refusal the list still shows the old name, in step with the disk.
        EXPECT_EQ(files.GetCurrentItem()->FName, u"a.txt"_s);
    }
}

TEST_F(FileListsTest, TheStoredListReadsItsRowsAndOpensThroughItsHandler)
{
    TClientDataSet rows;
    // The packet gives the record set the columns that the FieldByName calls below rely on.
    rows.SetData(PacketAt(Gateway.FetchEntry(0), 1));
    int code = 1;
    // Type 1 stands for a file and 2 for a folder; the second row must come back as
    // EntryItemFolder.
    for (const auto& [name, kind] : {QPair<QString, int>{u"a.txt"_s, 1}, {u"docs"_s, 2}, {u"c.txt"_s, 1}}) {
        rows.Append();
        rows.FieldByName(u"Code")->SetAsInteger(code++);
        rows.FieldByName(u"Entry")->SetAsInteger(7);
        rows.FieldByName(u"Type")->SetAsInteger(kind);
        rows.FieldByName(u"Name")->SetAsString(name);
        rows.FieldByName(u"FileSize")->SetAsInteger(kind == 1 ? 10 : 0);
        rows.Post();
    }
    TEntryFiles files(*Main, &rows);
    QList<TFilesNotification> log;
    files.AddObserver(std::make_unique<Recorder>(files, log));
    log.clear();
    files.LoadEntry(7);
    // The rows keep the order in which they were stored; loading does not sort them.
    EXPECT_EQ(Names(files), (QStringList{u"a.txt"_s, u"docs"_s, u"c.txt"_s}));
    EXPECT_EQ(files.GetItem(1)->FKind, EntryItemFolder);
    EXPECT_EQ(files.GetItem(0)->FSize, 10);
    EXPECT_TRUE(files.Selection().isEmpty());
    // Loading this list selects nothing and tells its observers nothing.
    EXPECT_TRUE(log.isEmpty());

    files.SetCurrent(2);
    // Record numbers count from one, so index 2 is record 3.
    EXPECT_EQ(rows.RecNo(), 3);
    rows.First();
    files.SetCurrent(2); // the current index already: the record set stays
    EXPECT_EQ(rows.RecNo(), 1);
    // In this list a change of the current item moves the record set instead of being told to
    // observers.
    EXPECT_TRUE(log.isEmpty());

    QString opened;
    files.OnOpenFile = [&](int Code, const QString& Name, quint8 Kind) {
        opened = u"%1 %2 %3"_s.arg(Code).arg(Name).arg(Kind);
    };
    files.Open(1);
    // The handler gets the code of the entry, 7, not the row's own code, which is 2 for docs.
    EXPECT_EQ(opened, u"7 docs 2"_s);
}

TEST_F(FileListsTest, AListOwnsItsObservers)
{
    bool first = false;
    bool second = false;
    bool kept = false;
    QList<TFilesNotification> log;
    auto files = std::make_unique<TFolderFiles>(*Main);
    files->AddObserver(std::make_unique<Recorder>(*files, log, &first));
    files->AddObserver(std::make_unique<Recorder>(*files, log, &second));
    auto own = std::make_unique<Recorder>(*files, log, &kept);
    Recorder* ownPointer = own.get();
    files->AddObserver(std::move(own));
    files->RemoveObserver(ownPointer); // handed back, not destroyed
    EXPECT_FALSE(kept);
    // Destroys both remaining recorders, whose destructors call back into the list while it is
    // being emptied.
    files->ClearObservers();
    EXPECT_TRUE(first && second);
    log.clear();
    // With no observer left, a command that would be told as All leaves the log empty.
    files->SelectAll();
    EXPECT_TRUE(log.isEmpty());

    // Since RemoveObserver gave the recorder up, the raw pointer is all that holds it; it is
    // wrapped again here so that the list owns and later destroys it.
    files->AddObserver(std::unique_ptr<Recorder>(ownPointer));
    files.reset();
    // Read when list and recorder are both gone, which is why the flag belongs to the test.
    EXPECT_TRUE(kept);
}

TEST_F(FileListsTest, AWatchedWorkingFolderTellsItsEntryOfEachKindOfChange)
{
    struct Case
    {
        const char* Name;
        bool AutoSelect;
        std::function<void(const QString& Folder)> Change;
        QStringList Listed;   // afterwards, sorted
        QStringList Selected; // afterwards, sorted
    };
    const QStringList all{u"a.txt"_s, u"b.txt"_s, u"docs"_s};
    // A rename on disk counts as one name gone and another added: z.txt comes in unselected
    // because AutoSelect is off, papers comes in selected because it is on. A write to a.txt or to
    // docs/inner.txt changes neither list, yet it must be told, so the watch has to reach below
    // the top folder.
    const Case cases[] = {
        {"file made, selected",
         true,
         [](const QString& f) { WriteFile(f + u"new.txt"_s, "n"); },
         {u"a.txt"_s, u"b.txt"_s, u"docs"_s, u"new.txt"_s},
         {u"a.txt"_s, u"b.txt"_s, u"docs"_s, u"new.txt"_s}},
        {"file made, not selected",
         false,
         [](const QString& f) { WriteFile(f + u"new.txt"_s, "n"); },
         {u"a.txt"_s, u"b.txt"_s, u"docs"_s, u"new.txt"_s},
         all},
        {"file deleted",
         true,
         [](const QString& f) { QFile::remove(f + u"b.txt"_s); },
         {u"a.txt"_s, u"docs"_s},
         {u"a.txt"_s, u"docs"_s}},
        {"file renamed",
         false,
         [](const QString& f) { QFile::rename(f + u"a.txt"_s, f + u"z.txt"_s); },
         {u"b.txt"_s, u"docs"_s, u"z.txt"_s},
         {u"b.txt"_s, u"docs"_s}},
        {"file written", true,
         [](const QString& f) {
             QFile file(f + u"a.txt"_s);
             // A failed assertion leaves only this lambda; the test itself goes on to the wait.
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("more");
             // A minute ahead, so the modification time differs from that of the first write even
             // where file times are coarse.
             file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
         },
         all, all},
        {"file below a sub-folder written", true,
         [](const QString& f) { WriteFile(f + u"docs/inner.txt"_s, "x"); }, all, all},
        {"sub-folder renamed",
         true,
         [](const QString& f) { QDir(f).rename(u"docs"_s, u"papers"_s); },
         {u"a.txt"_s, u"b.txt"_s, u"papers"_s},
         {u"a.txt"_s, u"b.txt"_s, u"papers"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Main->FAutoSelectAddedFiles = c.AutoSelect;
        auto entry = NewEntry(true);
        const QString folder = entry->GetFolder();
        WriteFile(folder + u"a.txt"_s, "a");
        WriteFile(folder + u"b.txt"_s, "b");
        WriteFile(folder + u"docs/inner.txt"_s, "i");
        // Scanned after the files are in place, so they belong to the starting state and are not
        // changes to be told.
        entry->FolderFiles().ScanFolder(folder);
        entry->FolderFiles().SelectAll();
        // Cleared so that only the change on disk can mark the entry as modified, by way of its
        // folder list.
        entry->ClearModified();
        ASSERT_TRUE(entry->FolderFiles().IsWatching());
        ASSERT_EQ(entry->FolderFiles().WatchRefusal(), QString()) << "the system refused a watch";
        EntryForm form;
        entry->AddObserver(&form);
        QList<TFilesNotification> log;
        entry->FolderFiles().AddObserver(std::make_unique<Recorder>(entry->FolderFiles(), log));
        log.clear();

        c.Change(folder);
        // qWaitFor keeps the event loop running, which the watch needs to deliver its notice, and
        // returns once the entry has told the form.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Told > 0; }, WaitLimit));
        EXPECT_TRUE(entry->FolderFiles().IsModified());
        EXPECT_TRUE(entry->IsModified());
        // Only the presence of a Reload is checked, since one change on disk can reach a watch as
        // several events.
        EXPECT_TRUE(log.contains(TFilesNotification{N::Reload, -1}));
        QStringList listed = Names(entry->FolderFiles());
        listed.sort();
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(SelectedNames(entry->FolderFiles()), c.Selected);

        // Suspending is tried once, after the first case; the other cases end here.
        if (&c != &cases[0])
            continue;
        // While suspended nothing is watched, so nothing can be told.
        entry->FolderFiles().SuspendWatching();
        EXPECT_FALSE(entry->FolderFiles().IsWatching());
        form.Told = 0;
        WriteFile(folder + u"while suspended.txt"_s, "s");
        // Lets a notice that is already waiting arrive before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Told, 0);
        EXPECT_FALSE(entry->FolderFiles().Contains(u"while suspended.txt"_s));
    }
}

TEST_F(FileListsTest, AWatchTheSystemRefusesIsToldOnceARunAndTheListsGoOnWatching)
{
    // Two working folders of four folders each; the user may hold five watches.
    std::unique_ptr<TEntryData> entries[] = {NewEntry(true), NewEntry(true)};
    // With the entry's own folder this makes four each. The first list takes four of the five
    // watches, which leaves one for the second.
    for (const auto& entry : entries)
        for (const char* folder : {"a/", "b/", "c/"})
            ASSERT_TRUE(QDir().mkpath(entry->GetFolder() + QString::fromLatin1(folder)));
    // What follows runs only in the process that is under the limit, while the folders above are
    // made in either one.
    if (!UnderWatchLimit(5))
        return; // the test ran in a child process under the limit
    EntryForm forms[2];
    for (int i = 0; i < 2; ++i) {
        entries[i]->AddObserver(&forms[i]);
        entries[i]->FolderFiles().ScanFolder(entries[i]->GetFolder());
        // True for the second list too: a refused watch does not switch watching off, and only
        // WatchRefusal gives the reason.
        EXPECT_TRUE(entries[i]->FolderFiles().IsWatching());
    }
    EXPECT_EQ(entries[0]->FolderFiles().WatchRefusal(), QString());
    EXPECT_EQ(entries[1]->FolderFiles().WatchRefusal(), WatchLimitReason());
    // Reads the messages anew on each call, so it serves both as the condition of the wait and for
    // the final count.
    const auto hints = [&] {
        QStringList texts;
        for (const FakeUiServices::Shown& shown : Ui.Messages())
            if (shown.What == FakeUiServices::Shown::ErrorHint)
                texts.append(shown.Text);
        return texts;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hints().isEmpty(); }, WaitLimit));
    EXPECT_TRUE(hints()[0].contains(WatchLimitReason()));
    // Compares only the text before the first placeholder, so the check does not depend on what is
    // filled in there.
    EXPECT_TRUE(hints()[0].startsWith(StringResources::SFolderWatchRefused().section(u'%', 0, 0)));

    // Both lists follow their folders with the watches they have; no second notice comes.
    for (int i = 0; i < 2; ++i) {
        forms[i].Told = 0;
        // Written at the top of each folder. The second list has one watch for its four folders,
        // and it has to notice the file with that.
        WriteFile(entries[i]->GetFolder() + u"new.txt"_s, "n");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return entries[i]->FolderFiles().Contains(u"new.txt"_s); }, WaitLimit));
        EXPECT_GT(forms[i].Told, 0);
    }
    // Resuming asks the system again. That the count stays at one shows the notice is given once a
    // run and not once for each refusal.
    entries[1]->FolderFiles().ResumeWatching(); // refused again
    QCoreApplication::processEvents();
    EXPECT_EQ(hints().size(), 1);
}

TEST_F(FileListsTest, AWorkingFolderKeepsItsSelectionInStepWithTheStoredFiles)
{
    auto entry = NewEntry();
    TClientDataSet& rows = entry->FilesSet();
    int code = 1;
    // Stored names match the folder's ignoring letter case; "gone.txt" is no longer in the folder.
    for (const auto& [name, kind] :
         {QPair<QString, int>{u"A.txt"_s, 1}, {u"docs"_s, 2}, {u"gone.txt"_s, 1}}) {
        rows.Append();
        rows.FieldByName(u"Code")->SetAsInteger(code++);
        rows.FieldByName(u"Entry")->SetAsInteger(entry->Code());
        rows.FieldByName(u"Type")->SetAsInteger(kind);
        rows.FieldByName(u"Name")->SetAsString(name);
        rows.FieldByName(u"FileSize")->SetAsInteger(1);
        rows.Post();
    }
    // Loaded before the scan, because the scan takes the folder's selection from the stored names.
    entry->EntryFiles().LoadEntry(entry->Code());
    const QString folder = entry->GetFolder();
    for (const char* name : {"a.txt", "extra.txt", "more.txt"})
        WriteFile(folder + QString::fromLatin1(name), "x");
    QDir().mkpath(folder + u"docs"_s);
    TFolderFiles& files = entry->FolderFiles();
    EntryForm form;
    entry->AddObserver(&form);
    QList<TFilesNotification> log;
    files.AddObserver(std::make_unique<Recorder>(files, log));
    log.clear();

    files.ScanFolder(folder);
    // Stored "A.txt" selects a.txt; extra.txt and more.txt are in the folder but not stored, so
    // they stay unselected.
    EXPECT_EQ(SelectedNames(files), (QStringList{u"a.txt"_s, u"docs"_s}));
    QStringList stored;
    for (int i = 0; i < entry->EntryFiles().Count(); ++i)
        stored.append(entry->EntryFiles().GetItem(i)->FName);
    // The scan also drops the stored row whose file is gone.
    EXPECT_EQ(stored, (QStringList{u"A.txt"_s, u"docs"_s}));
    // Selecting all tells; each item deselected then is a change the entry is told of; one rebuild.
    EXPECT_EQ(log, (QList<TFilesNotification>{{N::All, -1}, {N::Reload, -1}}));
    // One for selecting all, and one each for deselecting extra.txt and more.txt. The log is
    // shorter because the two item changes are gathered into the single Reload.
    EXPECT_EQ(form.Told, 3);

    // The saved selection is a set: the same items selected in another order are no change, as many
    // other ones are.
    files.ClearModified(); // a new entry's list counts as modified until its first save
    EXPECT_FALSE(files.IsModified());
    // The count checked at the end of the test starts here.
    form.Told = 0;
    const QList<int> saved = files.Selection();
    files.SelectNone();
    // Goes through the saved indexes backwards, so the same two items end up selected in the
    // opposite order.
    for (qsizetype i = saved.size() - 1; i >= 0; --i)
        files.SetSelected(saved[i], true);
    EXPECT_FALSE(files.IsModified());
    // One item leaves and another comes in. The count stays at two, so comparing the numbers of
    // selected items would miss the change.
    files.SetSelectedByName(u"docs"_s, false);
    files.SetSelectedByName(u"extra.txt"_s, true);
    EXPECT_EQ(files.SelectedCount(), saved.size());
    EXPECT_TRUE(files.IsModified());
    files.InvertSelection();
    // Before the call a.txt and extra.txt were selected out of four items, so the other two
    // remain.
    EXPECT_EQ(SelectedNames(files), (QStringList{u"docs"_s, u"more.txt"_s}));
    // Each change of the selection is told: the two commands once each, and every item flipped.
    EXPECT_EQ(form.Told, 1 + int(saved.size()) + 2 + files.Count() + 1);
}
