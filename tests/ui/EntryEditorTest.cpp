// The entry editor over a real database, the real main data module, storage and shared menus, with real
// working folders: the save checks, the close question, the monitored folder, a store and a reopen, the
// read-only editor, the clean-up of the working folder and the embedded editor; the toolbar buttons
// clicked where they are drawn and F2 on the files page.
#include "fEntry.h"

#include "BPageControl.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "FrameLabel.h"
#include "MruLists.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "dataset/ClientDataSet.h"
#include "db/SqlDatabase.h"

#include "EntryEditorToolbar.h"

#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringEncoder>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Runs TfrmEntry over a database made anew for each test and compares what the form shows with
// what reaches the Entries table and the folders on disk. A test usually gets an entry from the
// entry manager, hands it to an editor with Open, works the widgets or calls SaveEntry, and reads
// the result back through a second connection. Questions go to a fake, so an answer has to be
// queued before the action that asks. A shown entry is a raw pointer: a completed close frees it,
// otherwise the test detaches it from the editor and deletes it.
constexpr int Projects = 7001;
// SetUp inserts both categories, with Projects as the parent of Alpha; that is why the editor's
// label reads "Projects -> Alpha".
constexpr int Alpha = 7002;

// A file of Size bytes (zeros, without writing them).
void MakeFile(const QString& Path, qint64 Size)
{
    // The folder is created first, since opening a file for writing does not create missing
    // folders.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(Size));
}
} // namespace

// Holds the real gateway, main module and shared menus over one database, a fake for the
// questions, and Other, a connection of the test's own that reads the tables without going through
// the code under test.
class EntryEditorTest : public FreshEnvTest
{
protected:
    // The categories are inserted before the main module and the menus are made, so both find them
    // from the start.
    void SetUp() override
    {
        Other.Open(FileName);
        Other.Execute(
            u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (7001, 'G1', 'Projects', 0);"
            "INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (7002, 'G2', 'Alpha', 7001);"_s);
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        Main->FNotifyEntryChanges = false;
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
    }
    // Frees the open editor, if any, and the entry it shows.
    void FreeEditor()
    {
        // Editor is null when the window has already deleted itself, and Entry() is null after a
        // completed close, so this can be called in any of these states.
        if (Editor) {
            if (TEntryData* entry = Editor->Entry()) {
                // Detached before it is deleted, so that the editor's destructor does not meet a
                // freed entry.
                Editor->SetEntryData(nullptr);
                delete entry;
            }
            delete Editor.data();
        }
    }
    void TearDown() override
    {
        // Teardown runs against the order of construction. The editor was given Main and Menus by
        // reference and the scope holds the pointer to the menus, so each user goes before what it
        // uses.
        FreeEditor();
        MenusGlobal.reset();
        Menus.reset();
        Main.reset();
    }

    // A new entry as the entry manager makes it, with Files (name -> size) in its working folder, all
    // selected; the editor's to free once it is shown.
    TEntryData* NewEntry(const QList<QPair<QString, qint64>>& Files, int Category = Alpha)
    {
        // Ownership leaves the unique_ptr here; a test that never shows the entry has to delete it
        // itself.
        TEntryData* entry = Main->EntryManager()->CreateEntry(false).release();
        for (const auto& [name, size] : Files)
            MakeFile(entry->GetFolder() + name, size);
        // The scan must come after the files are written, because SelectAll can select only what
        // the scan found, and a save without selected files is refused.
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        entry->SetCategory(Category);
        return entry;
    }

    // Shows Entry in a standalone editor as the registry does.
    TfrmEntry& Open(TEntryData* Entry, bool IsNew)
    {
        // Keeps the files in the working folder after a store; the test of the monitored folder
        // looks for them there after saving.
        Entry->SetDeleteFilesAfterStore(false);
        // Editor follows one window only. Calling Open again without deleting the earlier editor
        // would leave that one with nobody to free it.
        Editor = new TfrmEntry(*Main, *Menus);
        Editor->SetEntryData(Entry);
        Editor->SetReadOnly(false);
        IsNew ? Editor->SetNewMode() : Editor->SetEditMode();
        Editor->show();
        return *Editor;
    }

    // True for exactly one row with this code, so a duplicate would read as not stored, just like
    // a missing entry.
    bool Stored(int Code)
    {
        SqlStatement count(Other, u"SELECT count(*) FROM Entries WHERE Code = ?1"_s);
        count.Bind(1, Code);
        return count.Step() && count.Value(0).toInt() == 1;
    }
    // A missing row and an empty title both give an empty string; use Stored where the difference
    // matters.
    QString StoredTitle(int Code)
    {
        SqlStatement title(Other, u"SELECT Title FROM Entries WHERE Code = ?1"_s);
        title.Bind(1, Code);
        return title.Step() ? title.Value(0).toString() : QString();
    }
    int Refreshes() const
    {
        // Counts since the last ClearMessages; the comparison adds 1 for a refresh and 0 for any
        // other message.
        int count = 0;
        for (const auto& shown : Ui.Messages())
            count += shown.What == FakeUiServices::Shown::Refresh;
        return count;
    }

    FakeCoreUiServices Ui;
    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse: the file exists before Gateway opens it, Gateway before DB, and DB before the scope
    // that points to it.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    SqlDatabase Other;
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TdmMainMenus> Menus;
    std::optional<TdmMainMenusScope> MenusGlobal;
    // A QPointer turns null when the registry or the event loop deletes the editor, which lets
    // tests wait for that and makes deleting Editor.data() afterwards harmless.
    QPointer<TfrmEntry> Editor;
};

// Most rows keep good values and vary one condition. The limits are inclusive: 500 files, 3 000
// 000 bytes and 10 000 000 bytes still pass their check, and one more changes the outcome. Between
// the two sizes the user decides; above the larger one the save is refused without a question,
// unless any size is allowed, and then the question comes back.
TEST_F(EntryEditorTest, SaveChecksTitleCategoryFilesCountAndSizeInOrder)
{
    const QString ask = StringResources::SConfirmStoreLargeFiles().arg(3000000);
    const QString tooLarge = StringResources::SSelectedFilesTooLarge().arg(10000000);
    const struct
    {
        const char* Name;
        QString Title;
        int Category;
        int Files;                        // how many files
        qint64 Size;                      // the bytes of the first file (the others are empty)
        bool AllowAny;                    // "Allow any file size"
        std::optional<TMsgDlgBtn> Answer; // to the question above 3 000 000 bytes
        QString Box;                      // the box shown (empty: none but the question)
        bool Stored;
    } rows[] = {
        {"blank title", u"   "_s, Alpha, 1, 10, false, {}, StringResources::STitleRequired(), false},
        {"the new title",
         u"<Enter title here>"_s,
         Alpha,
         1,
         10,
         false,
         {},
         StringResources::STitleRequired(),
         false},
        {"the new title and a blank",
         u"<Enter title here> "_s,
         Alpha,
         1,
         10,
         false,
         {},
         StringResources::STitleRequired(),
         false},
        {"no category", u"Notes"_s, 0, 1, 10, false, {}, StringResources::SCategoryRequired(), false},
        {"no file", u"Notes"_s, Alpha, 0, 0, false, {}, StringResources::SNoFilesSelected(), false},
        {"500 files", u"Notes"_s, Alpha, 500, 10, false, {}, {}, true},
        {"501 files",
         u"Notes"_s,
         Alpha,
         501,
         10,
         false,
         {},
         StringResources::STooManyFilesSelected().arg(500),
         false},
        {"3 000 000 bytes", u"Notes"_s, Alpha, 1, 3000000, false, {}, {}, true},
        {"3 000 001 bytes, Yes", u"Notes"_s, Alpha, 1, 3000001, false, TMsgDlgBtn::mbYes, {}, true},
        {"3 000 001 bytes, No", u"Notes"_s, Alpha, 1, 3000001, false, TMsgDlgBtn::mbNo, {}, false},
        {"10 000 000 bytes", u"Notes"_s, Alpha, 1, 10000000, false, TMsgDlgBtn::mbYes, {}, true},
        {"10 000 001 bytes", u"Notes"_s, Alpha, 1, 10000001, false, {}, tooLarge, false},
        {"10 000 001 bytes, any size", u"Notes"_s, Alpha, 1, 10000001, true, TMsgDlgBtn::mbYes, {}, true},
        {"20 000 000 bytes, any size, No", u"Notes"_s, Alpha, 1, 20000000, true, TMsgDlgBtn::mbNo, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Main is shared by the rows, so the setting is written every time, not only where it is
        // true.
        Main->FAllowAnyFileSize = row.AllowAny;
        // The names run from "file 000.txt" and only the first file has bytes. The 501 files
        // therefore total 10 bytes, and the row can fail on the count alone, not on the size.
        QList<QPair<QString, qint64>> files;
        for (int i = 0; i < row.Files; ++i)
            files.append({u"file %1.txt"_s.arg(i, 3, 10, QLatin1Char('0')), i == 0 ? row.Size : 0});
        TEntryData* entry = NewEntry(files, row.Category);
        TfrmEntry& editor = Open(entry, true);
        editor.edTitle->setText(row.Title);
        // No row has both a Box and an Answer, so the order of queuing does not matter yet. A row
        // with both would have to queue the answer to the question first, since the expected list
        // puts the question before the box.
        if (!row.Box.isEmpty())
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        if (row.Answer)
            Ui.QueueAnswer(*row.Answer);
        // Drops what building and showing the entry reported, so that boxes and refreshes are
        // counted for the save alone; the queued answers have to survive this.
        Ui.ClearMessages();

        EXPECT_EQ(editor.SaveEntry(), row.Stored);
        EXPECT_EQ(Stored(entry->Code()), row.Stored);
        QStringList boxes;
        if (row.Answer)
            boxes.append(ask);
        if (!row.Box.isEmpty())
            boxes.append(row.Box);
        EXPECT_EQ(Ui.BoxTexts(), boxes);
        // A refused save leaves the entry modified and the button enabled, so the user can correct
        // the fault and try again.
        EXPECT_EQ(entry->IsModified(), !row.Stored);
        EXPECT_EQ(editor.btnSave->isEnabled(), !row.Stored);
        EXPECT_TRUE(editor.isVisible()) << "saving alone never closes";
        // The title is edited on the basic page, so a refusal over the title must end with that
        // page in front.
        if (row.Box == StringResources::STitleRequired()) {
            EXPECT_EQ(editor.pc->currentWidget(), editor.tsBasic);
        }
        // The browser refreshes after every store, whether it succeeded or not.
        EXPECT_EQ(Refreshes(), row.Stored || row.Answer == TMsgDlgBtn::mbYes ? 1 : 0);
        // Nothing closed this editor, so it still points to the entry: detach, free the entry,
        // then free the window.
        editor.SetEntryData(nullptr);
        delete entry;
        delete Editor.data();
    }
}

// The window goes when nothing was changed, on No, and after a store that worked. Cancel, a
// refused save and a failed store leave it open with the typed text, and the database keeps the
// earlier title.
TEST_F(EntryEditorTest, CloseAsksAboutUnsavedChangesAndClosesOnlyWhenTheyAreSafe)
{
    const QString question = StringResources::SConfirmSaveEntryChanges();
    // One character above the limit of 140. The save checks let it through, so it is the store
    // itself that fails.
    const QString tooLong(141, u'T'); // longer than the database takes
    const struct
    {
        const char* Name;
        QString Title; // typed before closing; empty: nothing typed
        std::optional<TMsgDlgBtn> Answer;
        // An asterisk means that a box must come but its wording is compared separately further
        // down.
        QStringList After; // the boxes after the question
        bool Closed;
        bool Stored;
    } rows[] = {
        {"unmodified", {}, {}, {}, true, false},
        {"No", u"Notes"_s, TMsgDlgBtn::mbNo, {}, true, false},
        {"Cancel", u"Notes"_s, TMsgDlgBtn::mbCancel, {}, false, false},
        {"Yes with a blank title",
         u"  "_s,
         TMsgDlgBtn::mbYes,
         {StringResources::STitleRequired()},
         false,
         false},
        {"Yes with a failing store", tooLong, TMsgDlgBtn::mbYes, {u"*"_s}, false, false},
        {"Yes", u"Notes"_s, TMsgDlgBtn::mbYes, {}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
        const int code = entry->Code();
        // The entry is stored once under this title, so each row can tell an untouched record from
        // an overwritten one.
        entry->SetTitle(u"Stored"_s);
        // Open sets the same switch, but only after this first store, which must already leave the
        // working files alone.
        entry->SetDeleteFilesAfterStore(false);
        ASSERT_TRUE(entry->Save());
        TfrmEntry& editor = Open(entry, false);
        if (!row.Title.isEmpty())
            editor.edTitle->setText(row.Title);
        if (row.Answer)
            Ui.QueueAnswer(*row.Answer);
        // One OK for each box expected after the question; the question's own answer was queued
        // first because it is asked first.
        for (int i = 0; i < row.After.size(); ++i)
            Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Ui.ClearMessages();

        editor.close();
        const QStringList boxes = Ui.BoxTexts();
        // Fatal on purpose: first() and last() below must not be called on an empty list.
        ASSERT_EQ(boxes.size(), (row.Answer ? 1 : 0) + row.After.size());
        if (row.Answer) {
            EXPECT_EQ(boxes.first(), question);
        }
        if (!row.After.isEmpty() && row.After.first() != u"*"_s) {
            EXPECT_EQ(boxes.last(), row.After.first());
        }
        if (row.Title == tooLong) { // in the user's words, and what became of the entry
            EXPECT_EQ(boxes.last(), StringResources::STextTooLong().arg(StringResources::STitleFieldName(),
                                                                        u"140"_s, u"141"_s) +
                                        u"\n\n"_s + StringResources::SEntryNotSaved());
        }
        EXPECT_EQ(!editor.isVisible(), row.Closed);
        EXPECT_EQ(StoredTitle(code), row.Stored ? row.Title : u"Stored"_s);
        // After a completed close the local entry pointer dangles, so this branch asks only the
        // editor; the other branch still owns the entry and frees it.
        if (row.Closed) {
            EXPECT_EQ(editor.Entry(), nullptr) << "the registry freed the entry";
        } else {
            EXPECT_EQ(editor.Entry(), entry);
            EXPECT_EQ(editor.edTitle->text(), row.Title) << "the typed values stay";
            EXPECT_EQ(entry->Title(), row.Title);
            editor.SetEntryData(nullptr);
            delete entry;
        }
        delete Editor.data();
    }
}

// The same key is pressed twice with different answers: Cancel keeps the window and its entry, No
// discards the text and lets both go. An embedded editor leaves Esc alone and asks nothing.
TEST_F(EntryEditorTest, EscClosesTheWindowThroughTheQuestionButNotAnEmbeddedEditor)
{
    TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
    TfrmEntry& editor = Open(entry, true);
    editor.edTitle->setText(u"Typed"_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbCancel);
    QTest::keyClick(editor.edTitle, Qt::Key_Escape);
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SConfirmSaveEntryChanges()});
    EXPECT_TRUE(editor.isVisible());
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    QTest::keyClick(editor.edTitle, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.Entry(), nullptr);

    // Embedded in a host window: Esc is the host's, the hint bar and the menu are the host's.
    TFrmStatusBar host;
    auto* container = new QWidget(&host);
    // The editor is expected to end up inside the child with this object name, not directly under
    // the host window, as the parent check below shows.
    container->setObjectName(u"paContainer"_s);
    host.show();
    TEntryData* other = NewEntry({{u"b.txt"_s, 5}});
    // The first editor is closed but still exists as a hidden window; it is deleted before Editor
    // is pointed at the next one.
    delete Editor.data();
    Editor = new TfrmEntry(*Main, *Menus, &host);
    Editor->SetEntryData(other);
    Editor->EmbedIn(&host);
    Editor->SetNewMode();
    EXPECT_EQ(Editor->parentWidget(), container);
    EXPECT_FALSE(Editor->isWindow());
    EXPECT_FALSE(Editor->paBottom->isVisible());
    EXPECT_FALSE(Editor->cmEntries->isVisible());
    Editor->edTitle->setText(u"Typed"_s);
    QTest::keyClick(Editor->edTitle, Qt::Key_Escape);
    EXPECT_FALSE(Editor->isHidden());
    EXPECT_EQ(Editor->Entry(), other);
    // With its own bottom panel hidden, the embedded editor has to show its hints on the host's
    // status bar.
    Editor->ShowErrorHint(u"Wrong"_s);
    EXPECT_EQ(host.paHint->text(), u"Wrong"_s);
    // Closed, it goes by itself once the event loop runs.
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    // The queued No lets the close go through; the window is then deleted later rather than inside
    // this call, hence the wait for the QPointer to turn null.
    Editor->DoFormClose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Editor.isNull(); }));
}

TEST_F(EntryEditorTest, ANewEntryOfTheMonitoredFolderMovesItsFilesIntoItsOwnFolderOnceStored)
{
    const QString monitored = Main->MonitoredFolder();
    WriteFile(monitored + u"page.html"_s, "<p>page</p>");
    WriteFile(monitored + u"note.txt"_s, "note");
    Main->SetNotifyMonitoredFolderChanges(true);
    TEntryData* entry = Main->EntryManager()->CreateEntry(false).release();
    const int code = entry->Code();
    // Until its first store the entry works directly in the monitored folder; the override must be
    // set before the editor opens, because the editor decides then whether to suspend monitoring.
    entry->SetFolderOverride(monitored);
    entry->FolderFiles().ScanFolder(monitored);
    entry->FolderFiles().SelectAll();
    TfrmEntry& editor = Open(entry, true);
    EXPECT_TRUE(editor.MonitoringSuspended());
    EXPECT_TRUE(Main->MonitoringSuspended());
    EXPECT_TRUE(Main->NotifyMonitoredFolderChanges()) << "the setting is not the editor's";

    // A refused save leaves everything in the monitored folder.
    editor.edTitle->setText(u"From the monitored folder"_s);
    // The title and the files are in order here, so this refusal comes from the missing category,
    // which is set below before the second try.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(editor.SaveEntry());
    EXPECT_EQ(FolderTree(monitored).keys(), (QStringList{u"note.txt"_s, u"page.html"_s}));

    editor.CategoryItemClick(nullptr); // nothing
    entry->SetCategory(Projects);
    ASSERT_TRUE(editor.SaveEntry());
    // The entry's own folder is named after its code, under the extract folder.
    const QString own = Main->ExtractFolder() + QString::number(code) + u'/';
    EXPECT_TRUE(FolderTree(monitored).isEmpty());
    EXPECT_EQ(FolderTree(own).keys(), (QStringList{u"note.txt"_s, u"page.html"_s}));
    EXPECT_EQ(entry->GetFolder(), own);
    // The file list has to follow the move too: it points to the new folder and both files are
    // still selected, so a second save would find them.
    EXPECT_EQ(entry->FolderFiles().Folder(), own);
    EXPECT_EQ(entry->FolderFiles().SelectedCount(), 2);
    EXPECT_FALSE(entry->IsModified());
    EXPECT_FALSE(editor.btnSave->isEnabled());
    EXPECT_TRUE(Main->MonitoringSuspended()) << "held off until the editor goes";

    Main->FCleanupTemporaryFiles = 1; // at exit: the files stay for the reopen below
    editor.close();
    // Closing only hides this window; monitoring is checked after the deletion, when the editor no
    // longer exists to hold it off.
    delete Editor.data();
    EXPECT_FALSE(Main->MonitoringSuspended());
    EXPECT_TRUE(Main->NotifyMonitoredFolderChanges());

    // With the folder gone, the contents read below can only have come out of the database.
    QDir(own).removeRecursively();
    auto reopened = Main->EntryManager()->LoadEntry(code);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(ReadFile(own + u"note.txt"_s), "note");
    EXPECT_EQ(ReadFile(own + u"page.html"_s), "<p>page</p>");
}

// Two rules override the setting. Files in the monitored folder stay even when clean-up on close
// or protection would remove them, and a protected entry in its own folder is emptied even when
// clean-up is put off until exit.
TEST_F(EntryEditorTest, ClosingNeverEmptiesTheMonitoredFolderAndAlwaysEmptiesAProtectedEntry)
{
    const QString monitored = Main->MonitoredFolder();
    const struct
    {
        const char* Name;
        bool Monitored;
        bool Protected;
        quint8 Cleanup; // 0 when each entry closes, 1 at exit
        bool FilesStay;
    } rows[] = {
        {"monitored folder, clean up on close", true, false, 0, true},
        {"monitored folder, protected", true, true, 0, true},
        {"own folder, clean up on close", false, false, 0, false},
        {"own folder, clean up at exit", false, false, 1, true},
        {"protected, clean up at exit", false, true, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Main->FCleanupTemporaryFiles = row.Cleanup;
        TEntryData* entry = Main->EntryManager()->CreateEntry(false).release();
        const QString folder = row.Monitored ? monitored : entry->GetFolder();
        WriteFile(folder + u"kept.txt"_s, "kept");
        // A null string means no override, so the entry uses its own folder.
        entry->SetFolderOverride(row.Monitored ? monitored : QString());
        entry->FolderFiles().ScanFolder(folder);
        entry->SetPasswordProtected(row.Protected);
        // Together with merging the change log, this makes the entry count as unchanged, so the
        // close asks nothing; no answer is queued for it.
        entry->ClearModified();
        entry->RecordSet().MergeChangeLog();
        TfrmEntry& editor = Open(entry, !row.Monitored);
        editor.close();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(QFile::exists(folder + u"kept.txt"_s), row.FilesStay);
        // The monitored folder is shared by the rows, so a file that was meant to stay is removed
        // before the next row starts.
        QFile::remove(folder + u"kept.txt"_s);
        delete Editor.data();
    }
}

TEST_F(EntryEditorTest, AStoredEntryReopensWithTheSameFieldsAndFiles)
{
    // Made without a category, so the label starts with the text for none and the choice from the
    // menu below is a real change.
    TEntryData* entry = NewEntry({{u"report.txt"_s, 12}, {u"scan.png"_s, 40}}, 0);
    const int code = entry->Code();
    TfrmEntry& editor = Open(entry, true);
    EXPECT_EQ(editor.windowTitle(), StringResources::SNewEntryCaption());
    EXPECT_EQ(editor.laEntryID->text(), StringResources::SEntryNumber().arg(code));
    EXPECT_EQ(editor.laCategory->text(), StringResources::SNoCategoryAssigned());
    EXPECT_TRUE(editor.btnSave->isEnabled()) << "a new entry is unsaved";

    editor.edTitle->setText(u"Quarterly report"_s);
    editor.edKeywords->setText(u"finance \"second quarter\""_s);
    editor.edSource->setText(u"Accounts"_s);
    editor.meComments->setPlainText(u"Line one\nLine two"_s);
    EXPECT_TRUE(editor.btnSave->isEnabled());
    EXPECT_TRUE(editor.miSave->isEnabled());

    // The category from the shared menu, popped up by a click on the arrow where the editor draws it
    // (at the right end of the category's panel, as large as its picture).
    QCoreApplication::processEvents();
    TResSpeedBtn3State& arrow = *editor.btnSelectCategory;
    EXPECT_EQ(arrow.size(), LoadBitmapResource(arrow.BitmapNormal()).size());
    const QPoint drawn = arrow.mapTo(&editor, arrow.rect().center());
    // childAt gives the topmost widget at that point, so this proves that the arrow lies where it
    // is drawn and that no other widget covers it.
    ASSERT_EQ(editor.childAt(drawn), &arrow);
    QTest::mouseClick(editor.childAt(drawn), Qt::LeftButton, {}, arrow.rect().center());
    QMenu* menu = Menus->popCategories.get();
    ASSERT_TRUE(menu->isVisible());
    QAction* alpha = nullptr;
    // The search goes through the submenus as well. An action that only opens a submenu is passed
    // over, because it carries no choice of its own.
    for (QAction* item : menu->findChildren<QAction*>())
        if (CategoryCodeOf(item) == Alpha && !item->menu())
            alpha = item;
    ASSERT_NE(alpha, nullptr);
    // Hidden first and triggered second, the order Qt follows when a user clicks an item; the
    // editor must still accept a choice that arrives after its popup has gone.
    menu->hide();
    alpha->trigger();
    EXPECT_EQ(entry->CategoryCode(), Alpha);
    EXPECT_EQ(editor.laCategory->text(), u"Projects -> Alpha"_s);
    // A later choice in another window's popup is not this editor's.
    QTest::qWait(10);
    // The same shared menu, opened this time without the editor's arrow. The short wait before it
    // lets the events of the first popup finish, after which the editor must ignore a choice.
    menu->popup(QPoint(5, 5));
    for (QAction* item : menu->findChildren<QAction*>())
        if (CategoryCodeOf(item) == Projects && !item->menu())
            item->trigger();
    EXPECT_EQ(entry->CategoryCode(), Alpha);
    menu->hide();

    Ui.ClearMessages();
    editor.SaveEntryChangesAndExit();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(Ui.BoxTexts().isEmpty());
    EXPECT_TRUE(Stored(code));
    delete Editor.data();
    // Storing the entry also has to record its source and its keywords in the lists of recent
    // values, one record here for each search.
    Main->SourceMRU()->Load({});
    EXPECT_EQ(Main->SourceMRU()->Items().RecordCount(), 1);
    Main->KeywordsMRU()->Load(u"second"_s);
    EXPECT_EQ(Main->KeywordsMRU()->Items().RecordCount(), 1);

    // Reopened from the database.
    Main->FCleanupTemporaryFiles = 0;
    std::unique_ptr<TEntryData> loaded = Main->EntryManager()->LoadEntry(code);
    ASSERT_TRUE(loaded);
    // The editor stays open at the end of the test, so TearDown frees both it and this entry
    // through FreeEditor.
    TfrmEntry& again = Open(loaded.release(), false);
    EXPECT_EQ(again.windowTitle(), StringResources::SEditEntryCaption());
    EXPECT_EQ(again.edTitle->text(), u"Quarterly report"_s);
    EXPECT_EQ(again.edKeywords->text(), u"finance \"second quarter\""_s);
    EXPECT_EQ(again.edSource->text(), u"Accounts"_s);
    EXPECT_EQ(again.meComments->toPlainText(), u"Line one\nLine two"_s);
    EXPECT_EQ(again.laCategory->text(), u"Projects -> Alpha"_s);
    const TFolderFiles& files = again.Entry()->FolderFiles();
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.SelectedCount(), 2);
    QStringList names{files.GetItem(0)->FName, files.GetItem(1)->FName};
    // Sorted before comparing, so the test does not depend on the order in which the list holds
    // the files.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"report.txt"_s, u"scan.png"_s}));
    EXPECT_EQ(again.grFolderFiles->RowCount(), 2);
    EXPECT_FALSE(again.btnSave->isEnabled()) << "showing the entry changes nothing";
}

// A button keeps only a resource identifier, so a wrong one would show up as an empty picture and
// not as an error; loading each picture here catches that.
TEST_F(EntryEditorTest, EveryToolbarAndCommandButtonShowsOneOfTheProgramsPictures)
{
    TfrmEntry& editor = Open(NewEntry({}), true);
    for (TResImage* button : std::initializer_list<TResImage*>{
             editor.btnAddClipboard, editor.btnAddMonitoredFolderFiles, editor.btnAddQuickNote,
             editor.btnPasteAsText, editor.btnPasteAsHTML}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage picture = LoadBitmapResource(button->ResourceId());
        ASSERT_FALSE(picture.isNull());
        // Two pixels less than the button leave one free on either side, which a picture of the
        // full width would cover.
        EXPECT_LE(picture.width(), button->width() - 2) << "the picture fits inside the corner marks";
        EXPECT_LE(picture.height(), button->height() - 2);
    }
    for (TResBitBtn* button : {editor.btnExplore, editor.btnSave, editor.btnCancel}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(LoadBitmapResource(button->ResourceId()).isNull());
    }
}

TEST_F(EntryEditorTest, TheFilesColumnFillsTheGridWhenItsPageShowsAndAsTheEditorResizes)
{
    TfrmEntry& editor = Open(NewEntry({{u"a.txt"_s, 5}}), true);
    TObedientScrollingGrid& grid = *editor.grFolderFiles;
    // Resized while the page is hidden, then shown.
    editor.resize(editor.width() + 120, editor.height());
    editor.pc->setCurrentWidget(editor.tsFiles);
    QCoreApplication::processEvents();
    // The first column takes the visible width less one pixel; this must hold after growing by 120
    // while hidden and after shrinking by 60 while shown.
    EXPECT_EQ(grid.ColWidths(0), grid.viewport()->width() - 1);
    editor.resize(editor.width() - 60, editor.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.ColWidths(0), grid.viewport()->width() - 1);
}

TEST_F(EntryEditorTest, AReadOnlyEditorOffersNoChangeAndItsSaveRefuses)
{
    TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
    TfrmEntry& editor = Open(entry, false);
    // Open has just made the editor writable, so this also tests switching a live editor to
    // read-only.
    editor.SetReadOnly(true);
    EXPECT_FALSE(editor.tsBasic->isEnabled());
    EXPECT_FALSE(editor.tsFiles->isEnabled());
    // The list mixes menu actions and buttons, which share no class with an isEnabled method; the
    // Qt property named enabled exists on both.
    for (QObject* command : QList<QObject*>{
             editor.miAddClipboardContents, editor.miAddMonitoredFolderFiles, editor.miAddQuickNote,
             editor.miAddClipboardContentsAsPlainText, editor.miAddClipboardContentsAsHTML, editor.miPassword,
             editor.btnAddClipboard, editor.btnAddQuickNote, editor.btnPassword, editor.miSave,
             editor.miSaveAndClose, editor.btnSave}) {
        SCOPED_TRACE(command->objectName().toStdString());
        EXPECT_FALSE(command->property("enabled").toBool());
    }
    EXPECT_TRUE(entry->IsModified()) << "a modified entry, yet nothing saves it";
    // Changing the entry directly sends the editor the same news as typing would, and that must
    // not bring the Save button back.
    entry->SetTitle(u"Changed behind the form"_s);
    EXPECT_FALSE(editor.btnSave->isEnabled());
    editor.CategoryItemClick(Menus->popCategories->addAction(u"x"_s));
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // Disabled controls are not the only barrier: a direct call is refused too, with a box and
    // without a stored row.
    EXPECT_FALSE(editor.SaveEntry());
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SNoRightsToModifyEntry()});
    EXPECT_FALSE(Stored(entry->Code()));
    EXPECT_TRUE(editor.btnCancel->isEnabled());
}

TEST_F(EntryEditorTest, TheRegistryRunsTheRealEditorModallyAndItsCloseFreesTheEntry)
{
    // The registry makes its editor through this hook. Without a host the cast gives null and the
    // editor becomes a window of its own.
    Ui.MakeEditor = [this](QObject* Host) -> QObject* {
        return new TfrmEntry(*Main, *Menus, qobject_cast<QWidget*>(Host));
    };
    // With several editors switched off the entry opens modally, so ShowEntry returns only after
    // the dialog has closed.
    Main->FEditMultipleEntries = false;
    TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
    // Read now, because the entry is freed before the title is looked up at the end.
    const int code = entry->Code();
    QPointer<TfrmEntry> shown;
    // Queued before ShowEntry, which blocks. The checks inside run while the dialog is open, the
    // only time the registry has a modal editor to report.
    QueueDialogAnswer<TfrmEntry>([&](TfrmEntry* Dialog) {
        shown = Dialog;
        EXPECT_EQ(Dialog->Entry(), entry);
        EXPECT_TRUE(Dialog->IsNewEntry());
        EXPECT_EQ(Main->EntryManager()->OpenEntries().ModalEditor(), Dialog);
        Dialog->edTitle->setText(u"Through the registry"_s);
        Dialog->btnSave->click(); // save and close
    });
    Main->EntryManager()->ShowEntry(std::unique_ptr<TEntryData>(entry), true);
    EXPECT_TRUE(shown.isNull()) << "the registry freed its editor";
    EXPECT_EQ(StoredTitle(code), u"Through the registry"_s);
    EXPECT_EQ(Main->EntryManager()->OpenEntries().ModalEditor(), nullptr);
}

namespace {
// A drag entering the widget and dropped on it.
void DropOn(QWidget& Target, const QMimeData& Data)
{
    // Both events are sent straight to Target, so it does not matter which child lies under this
    // point.
    const QPoint at(20, 80);
    // The enter event comes first, as in a real drag, where a widget gets to accept or refuse the
    // data before the drop.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Target, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Target, &drop);
}
} // namespace

// Every case starts with one file in the folder. An accepted drop adds exactly one more, whatever
// the number of formats offered; a drop during the editor's own drag adds none, since it would
// copy the entry's files onto themselves.
TEST_F(EntryEditorTest, FilesLinksAndHtmlDroppedOnTheEditorReachItsFilesUnlessItIsDraggingOut)
{
    const QString source = Env.Root() + u"/outside/report.txt"_s;
    WriteFile(source, "alpha");
    const struct
    {
        const char* Name;
        std::function<void(QMimeData&)> Fill;
        bool DraggingOut;
        QString Suffix;
        QByteArray Start;
    } cases[] = {
        {"a file", [&](QMimeData& Data) { Data.setUrls({QUrl::fromLocalFile(source)}); }, false,
         u"report.txt"_s, "alpha"},
        {"a link",
         [](QMimeData& Data) {
             // This format is UTF-16 text with the address on the first line and the title on the
             // second. The same link is also offered as a URL and as plain text, and the three
             // together must still give one file.
             QStringEncoder utf16(QStringConverter::Utf16);
             Data.setData(u"text/x-moz-url"_s, utf16.encode(u"https://example.com/\nExample"_s));
             Data.setUrls({QUrl(u"https://example.com/"_s)});
             Data.setText(u"https://example.com/"_s);
         },
         false, u".url"_s, "[InternetShortcut]\r\nURL=https://example.com/\r\n"},
        {"HTML", [](QMimeData& Data) { Data.setHtml(u"<p>One &amp; only</p>"_s); }, false, u".html"_s,
         "<html>"},
        {"a file while the editor drags its own out",
         [&](QMimeData& Data) { Data.setUrls({QUrl::fromLocalFile(source)}); },
         true,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEntryData* entry = NewEntry({{u"kept.txt"_s, 3}});
        TfrmEntry& editor = Open(entry, true);
        entry->FolderFiles().SelectNone();
        if (c.DraggingOut)
            editor.DisableDrops();
        QMimeData data;
        c.Fill(data);
        DropOn(editor, data);
        // Lets work that the drop put off until the event loop runs finish before the folder is
        // read.
        QCoreApplication::processEvents();
        const QMap<QString, QByteArray> tree = FolderTree(entry->GetFolder());
        if (c.DraggingOut) {
            EXPECT_EQ(tree.keys(), QStringList{u"kept.txt"_s});
            EXPECT_EQ(entry->FolderFiles().Count(), 1);
        } else {
            ASSERT_EQ(tree.size(), 2);
            // The map is sorted by name, so the new file is whichever end is not kept.txt:
            // report.txt sorts after it and is the last key, while a name that sorts before it
            // would be the first.
            const QString arrived = tree.lastKey() == u"kept.txt"_s ? tree.firstKey() : tree.lastKey();
            EXPECT_TRUE(arrived.endsWith(c.Suffix)) << arrived.toStdString();
            EXPECT_TRUE(tree.value(arrived).startsWith(c.Start));
            EXPECT_EQ(entry->FolderFiles().Count(), 2) << "the list read the folder again";
        }
        EXPECT_TRUE(QFile::exists(source)) << "a dropped file is copied";
        Ui.ClearMessages();
        // Each case opens its own editor, and Editor can follow only one, so this one goes before
        // the next is made.
        FreeEditor();
    }
}

TEST_F(EntryEditorTest, PasswordPasteAndMonitoredFilesChangeTheEntryFromTheEditor)
{
    TEntryData* entry = NewEntry({{u"a.txt"_s, 1}});
    TfrmEntry& editor = Open(entry, true);

    // The password: asked, then removed; a cancelled question changes nothing.
    Ui.QueueText(std::nullopt);
    // An empty optional plays the user cancelling the question; the entry must stay unprotected.
    editor.btnPassword->click();
    EXPECT_FALSE(entry->PasswordProtected());
    Ui.QueueText(u"s3cret"_s);
    editor.btnPassword->click();
    EXPECT_TRUE(entry->PasswordProtected());
    EXPECT_EQ(entry->Password(), u"s3cret"_s);
    EXPECT_EQ(editor.btnPassword->text(), StringResources::SRemovePassword());
    EXPECT_TRUE(editor.btnSave->isEnabled());
    // Menu item and button share one toggle. No text is queued here, so removing the password has
    // to work without asking.
    editor.miPassword->trigger();
    EXPECT_FALSE(entry->PasswordProtected());
    EXPECT_EQ(entry->Password(), QString());
    EXPECT_EQ(editor.btnPassword->text(), StringResources::SAddPassword());

    // Pasted as HTML for once: the setting stays as it was.
    Main->FClipboardTextHandling = 3;
    // The text holds a character that is special in HTML, and the menu item must turn it into a
    // page file even though the setting, which it leaves alone, is a different one.
    QGuiApplication::clipboard()->setText(u"a < b"_s);
    editor.miAddClipboardContentsAsHTML->trigger();
    EXPECT_EQ(Main->FClipboardTextHandling, 3);
    QMap<QString, QByteArray> tree = FolderTree(entry->GetFolder());
    ASSERT_EQ(tree.size(), 2);
    EXPECT_TRUE(std::any_of(tree.keyBegin(), tree.keyEnd(), [](const QString& Name) {
        return Name.startsWith(u"Html_"_s) && Name.endsWith(u".html"_s);
    }));
    EXPECT_EQ(entry->FolderFiles().Count(), 2);

    // The monitored folder's files move in, selected; one of a name already there arrives renamed.
    const QString monitored = Main->MonitoredFolder();
    // The same name as the file already in the entry, but other contents, to force the renaming.
    WriteFile(monitored + u"a.txt"_s, "monitored a");
    WriteFile(monitored + u"m.txt"_s, "m");
    // With nothing selected beforehand, the two selected files counted below can only be the ones
    // that moved in.
    entry->FolderFiles().SelectNone();
    editor.miAddMonitoredFolderFiles->trigger();
    EXPECT_TRUE(FolderTree(monitored).isEmpty());
    tree = FolderTree(entry->GetFolder());
    // Four files: the first a.txt, the pasted page, m.txt, and the monitored a.txt under its new
    // name.
    EXPECT_EQ(tree.size(), 4);
    EXPECT_EQ(tree.value(u"m.txt"_s), "m");
    const TFolderFiles& files = entry->FolderFiles();
    EXPECT_EQ(files.SelectedCount(), 2);
    QStringList selected;
    for (int i = 0; i < files.Count(); ++i)
        if (files.IsSelected(i))
            selected << files.GetItem(i)->FName;
    EXPECT_TRUE(selected.contains(u"m.txt"_s));
    EXPECT_FALSE(selected.contains(u"a.txt"_s)) << "the file already there stays as it was";
    // The new name is not fixed here. It is enough that each selected name exists on disk, which
    // would fail if the list had selected the file under its old name.
    EXPECT_TRUE(std::all_of(selected.cbegin(), selected.cend(), [&](const QString& Name) {
        return tree.contains(Name);
    })) << "the renamed file is selected under its new name";
    EXPECT_TRUE(Ui.BoxTexts().isEmpty());
}

TEST_F(EntryEditorTest, EachToolbarButtonOfTheModalEditorClickedWhereItIsDrawnAddsWhatItsItemAdds)
{
    Ui.MakeEditor = [this](QObject* Host) -> QObject* {
        return new TfrmEntry(*Main, *Menus, qobject_cast<QWidget*>(Host));
    };
    Main->FEditMultipleEntries = false;
    TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
    bool clicked = false;
    // The buttons are tried inside the modal loop, because a modal dialog can block input to other
    // windows, such as a menu or a popup, that works for a free-standing editor.
    QueueDialogAnswer<TfrmEntry>([&](TfrmEntry* Dialog) {
        ExpectEachToolbarButtonAddsWhatItsItemAdds(*Dialog, Ui);
        clicked = true;
        // The question comes only for a modified entry, so its answer is queued only then and none
        // is left over.
        if (Dialog->Entry()->IsModified())
            Ui.QueueAnswer(TMsgDlgBtn::mbNo);
        Dialog->btnCancel->click();
    });
    Main->EntryManager()->ShowEntry(std::unique_ptr<TEntryData>(entry), true);
    // Guards against a dialog that never opened, in which case the checks inside would have been
    // skipped without a failure.
    EXPECT_TRUE(clicked);
}

TEST_F(EntryEditorTest, F2OnTheFilesPageRenamesTheCurrentFileAndOnTheDataPageAsksNothing)
{
    TEntryData* entry = NewEntry({{u"a.txt"_s, 5}});
    TfrmEntry& editor = Open(entry, false);
    editor.activateWindow();
    // Keyboard focus and shortcuts work only in the active window, so the test stops here if the
    // window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The strict fake fails the test on a question nobody answered.
    editor.edKeywords->setFocus();
    QTest::keyClick(editor.edKeywords, Qt::Key_F2);
    // With the data page in front F2 must not reach the file list, even though the entry has a
    // file that could be renamed.
    EXPECT_TRUE(Ui.Messages().isEmpty());

    editor.pc->setCurrentWidget(editor.tsFiles);
    editor.grFolderFiles->setFocus();
    // The new name is queued before the key press, because the question is asked while the key is
    // being handled.
    Ui.QueueText(u"b.txt"_s);
    QTest::keyClick(editor.grFolderFiles, Qt::Key_F2);
    ASSERT_EQ(Ui.Messages().size(), 1);
    EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Input);
    EXPECT_EQ(FolderTree(entry->GetFolder()).keys(), QStringList{u"b.txt"_s});
    // The rename has to reach the list as well as the disk; IndexOf gives a negative number for a
    // name it does not hold.
    EXPECT_GE(entry->FolderFiles().IndexOf(u"b.txt"_s), 0);
}
