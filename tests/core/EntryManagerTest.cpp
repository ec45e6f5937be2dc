// The entry manager's single-entry commands on a real database, real archives and real working
// folders: what each command extracts, opens (captured through Qt's URL handlers, so nothing starts),
// shows, stores or deletes, and what the user is told on the way, granted, refused, cancelled or failed.
#include "EntryFixture.h"

#include "StringResources.h"

#include "TestFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace StringResources;

namespace {
// Stands in for the programs that would open a file. Qt calls the handler's slot by its name,
// which is why the class needs Q_OBJECT, and the moc file at the end of this source because it is
// declared here.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList Opened; // local paths, cleaned

public slots:
    // Cleaning drops a trailing slash, so a folder opened as "42/" compares equal to the path a
    // test builds for it.
    void Open(const QUrl& Url) { Opened.append(QDir::cleanPath(Url.toLocalFile())); }
};

class EntryManagerTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        // Registered for the whole scheme, so files and folders alike end in the recorder. The
        // slot name must match the method exactly, as it is resolved at run time.
        QDesktopServices::setUrlHandler(u"file"_s, &Recorder, "Open");
    }
    void TearDown() override
    {
        // The handler is removed while the recorder still exists, since Qt would otherwise keep
        // pointing at a destroyed object.
        QDesktopServices::unsetUrlHandler(u"file"_s);
        EntryTest::TearDown();
    }

    TEntryManager& Manager() { return *Main->EntryManager(); }

    QString WorkingFolder(int Code) const { return Main->ExtractFolder() + QString::number(Code) + u"/"_s; }
    QMap<QString, QByteArray> Extracted(int Code) const { return FolderTree(WorkingFolder(Code)); }
    // A name of "." cleans to the working folder itself without its slash, which is how the tests
    // below expect an opened folder.
    QString Path(int Code, const QString& Name) const { return QDir::cleanPath(WorkingFolder(Code) + Name); }

    // Keeps the texts of one kind of message, in order. The default is message boxes, so password
    // prompts, balloons and refreshes do not disturb a check on boxes.
    QStringList Shown(FakeUiServices::Shown::Kind What = FakeUiServices::Shown::Box) const
    {
        QStringList texts;
        for (const FakeUiServices::Shown& shown : Ui.Messages())
            if (shown.What == What)
                texts.append(shown.Text);
        return texts;
    }

    int Protected(int Code)
    {
        return Scalar(u"SELECT PasswordProtected FROM Entries WHERE Code = ?1"_s, {Code}).toInt();
    }

    // Opens the entry in an embedded editor, with one of its files changed there.
    TEntryData* OpenInEditor(int Code)
    {
        // With this setting the editor stays embedded and the entry remains in the open list. A
        // modal editor would have closed before the lookup below.
        Main->FEditMultipleEntries = true;
        Manager().EditEntry(Code, false);
        TEntryData* open = Manager().OpenEntries().FindEntry(Code);
        EXPECT_NE(open, nullptr);
        // The changed text is a marker: a command that extracted the entry again would put "alpha"
        // back, so finding "edited" later proves that the open files were left alone.
        WriteFile(WorkingFolder(Code) + u"a.txt"_s, "edited");
        return open;
    }

    TUrlRecorder Recorder;
    const QMap<QString, QByteArray> One{{u"a.txt"_s, "alpha"}};
    const QMap<QString, QByteArray> Three{
        {u"a.txt"_s, "alpha"}, {u"b.txt"_s, "beta"}, {u"sub/c.txt"_s, "gamma"}};
};

TEST_F(EntryManagerTest, ANewEntryHasACodeTheNewTitleTodayAGuidAndItsFolder)
{
    // Read before the entry is made, because making it takes the next code from this counter.
    const int next = Scalar(u"SELECT LastId FROM s_TableIDs WHERE Tablename = 'entries'"_s).toInt() + 1;
    auto entry = Manager().CreateEntry(true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Code(), next);
    EXPECT_EQ(entry->Title(), u"<Enter title here>"_s);
    EXPECT_TRUE(QFileInfo(entry->GetFolder()).isDir());
    EXPECT_TRUE(entry->WatchFolder());
    Fill(*entry, One);
    ASSERT_TRUE(entry->Save());
    EXPECT_EQ(Scalar(u"SELECT substr(DateCreated, 1, 10) FROM Entries WHERE Code = ?1"_s, {entry->Code()}),
              TdmMain::CurrentDate().toString(Qt::ISODate));
    // A GUID without braces has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(Scalar(u"SELECT length(GUID) FROM Entries WHERE Code = ?1"_s, {entry->Code()}).toInt(), 36);
}

TEST_F(EntryManagerTest, ViewingOpensASingleDocumentWithItsProgramAndShowsAnythingElse)
{
    const int single = StoreNew(One);
    Manager().ViewEntry(single);
    EXPECT_EQ(Recorder.Opened, QStringList{Path(single, u"a.txt"_s)});
    EXPECT_EQ(Extracted(single).value(u"a.txt"_s), "alpha");
    EXPECT_EQ(Manager().OpenEntries().Count(), 0);
    EXPECT_TRUE(Ui.Editors().isEmpty());

    const int several = StoreNew(Three);
    Manager().ViewEntry(several);
    ASSERT_EQ(Ui.Editors().size(), 1);
    EXPECT_EQ(Ui.Editors()[0].isNull(), true); // the modal editor went when it closed
    // Still the one document from the first view: the entry with several files went to the editor
    // and opened nothing outside.
    EXPECT_EQ(Recorder.Opened.size(), 1);

    // Open in an editor: the document opens from the editor's folder as the editor has it.
    Recorder.Opened.clear();
    OpenInEditor(single);
    Manager().ViewEntry(single);
    EXPECT_EQ(Recorder.Opened, QStringList{Path(single, u"a.txt"_s)});
    EXPECT_EQ(ReadFile(Path(single, u"a.txt"_s)), "edited");
    EXPECT_EQ(Manager().OpenEntries().Count(), 1);
}

TEST_F(EntryManagerTest, OpeningRunsTheDefaultActionOfTheEntrysKind)
{
    const int single = StoreNew(One);
    const int several = StoreNew(Three);
    const struct
    {
        const char* Name;
        int Code;
        // Written to both settings below, so the number of files in the entry decides which one
        // applies. Action 0 shows the difference: a single file is opened itself, several files
        // open their folder.
        quint8 Action;
        QString Opened; // file or folder; empty: none
        bool Editor;
    } cases[] = {
        {"single, open the document", single, 0, u"a.txt"_s, false},
        {"single, edit", single, 1, {}, true},
        {"single, open the folder", single, 2, u"."_s, false},
        {"several, open: the folder itself", several, 0, u"."_s, false},
        {"several, edit", several, 1, {}, true},
        {"several, open the folder", several, 2, u"."_s, false},
        {"an unknown action", several, 3, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder.Opened.clear();
        // The list of editors grows over the cases, so each case looks at the increase and not at
        // the total.
        const qsizetype editors = Ui.Editors().size();
        Main->FSingleFileEntryAction = c.Action;
        Main->FMultipleFileEntryAction = c.Action;
        Manager().OpenEntry(c.Code);
        EXPECT_EQ(Recorder.Opened, c.Opened.isEmpty() ? QStringList() : QStringList{Path(c.Code, c.Opened)});
        EXPECT_EQ(Ui.Editors().size() - editors, c.Editor ? 1 : 0);
        EXPECT_EQ(Manager().OpenEntries().Count(), 0);
        // Holds for the unknown action too: the files are extracted even when nothing is opened or
        // edited afterwards.
        EXPECT_EQ(Extracted(c.Code).value(u"a.txt"_s), "alpha");
    }
}

TEST_F(EntryManagerTest, OpeningAStoredFileExtractsOnlyItUnlessTheEntryIsOpen)
{
    const int code = StoreNew(Three);
    Manager().OpenEntryFile(code, u"b.txt"_s, EntryItemFile);
    // Comparing the whole tree, not just one file, shows that the other two files stayed in the
    // archive.
    EXPECT_EQ(Extracted(code), (QMap<QString, QByteArray>{{u"b.txt"_s, "beta"}}));
    EXPECT_EQ(Recorder.Opened, QStringList{Path(code, u"b.txt"_s)});

    // Through the stored-file list of a loaded entry, as its grid opens an item.
    Recorder.Opened.clear();
    auto loaded = Manager().LoadEntryRecord(code);
    TEntryFiles& files = loaded->EntryFiles();
    files.LoadEntry(code);
    // The item opened is a folder, so the file below it must be extracted with it, or the user
    // would be shown an empty folder.
    files.Open(files.IndexOf(u"sub"_s));
    EXPECT_EQ(Recorder.Opened, QStringList{Path(code, u"sub"_s)});
    EXPECT_EQ(ReadFile(Path(code, u"sub/c.txt"_s)), "gamma");

    Recorder.Opened.clear();
    OpenInEditor(code);
    Manager().OpenEntryFile(code, u"a.txt"_s, EntryItemFile);
    EXPECT_EQ(Recorder.Opened, QStringList{Path(code, u"a.txt"_s)});
    EXPECT_EQ(ReadFile(Path(code, u"a.txt"_s)), "edited");
}

TEST_F(EntryManagerTest, ExploringExtractsAfreshButIsRefusedWhileTheEntryIsOpen)
{
    const int code = StoreNew(Three, {}, u"Explored"_s);
    Manager().ExploreEntry(code);
    EXPECT_EQ(Recorder.Opened, QStringList{Path(code, u"."_s)});
    // Four items for three files, because the folder "sub" counts as one of its own.
    EXPECT_EQ(Extracted(code).size(), 4);

    Recorder.Opened.clear();
    OpenInEditor(code);
    // The refusal is a message box, which needs its answer ready before the command runs.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Manager().ExploreEntry(code);
    EXPECT_EQ(Shown(), QStringList{SEntryOpenCloseItFirst().arg(code).arg(u"Explored"_s)});
    EXPECT_TRUE(Recorder.Opened.isEmpty());
    EXPECT_EQ(ReadFile(Path(code, u"a.txt"_s)), "edited");
}

TEST_F(EntryManagerTest, ExtractingEntriesLeavesTheirFilesAndAnswersFalseOnTheFirstFailure)
{
    // An empty list has nothing that can fail, so it counts as success.
    EXPECT_TRUE(Manager().ExtractEntries({}));
    const int first = StoreNew(One);
    const int second = StoreNew(Three);
    EXPECT_TRUE(Manager().ExtractEntries({first, second}));
    EXPECT_EQ(Extracted(first).value(u"a.txt"_s), "alpha");
    EXPECT_EQ(Extracted(second).value(u"sub/c.txt"_s), "gamma");
    EXPECT_TRUE(Ui.Messages().isEmpty());

    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // The missing code sits between two good ones and yields a single message box and the answer
    // false.
    EXPECT_FALSE(Manager().ExtractEntries({first, 424242, second}));
    EXPECT_EQ(Shown(), QStringList{SEntryNotFound().arg(424242)});

    Ui.ClearMessages();
    const int locked = StoreNew(One, u"pw"_s);
    // No text means that the user cancelled the prompt. The extraction then answers false without
    // a message box, since the user knows why, and the prompt itself is all that was shown.
    Ui.QueueText(std::nullopt);
    EXPECT_FALSE(Manager().ExtractEntries({locked}));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Shown(FakeUiServices::Shown::Password).size(), 1);
}

TEST_F(EntryManagerTest, ExtractingSelectedFilesTakesOnlyThemAndAsksFirstForAnOpenEntry)
{
    const int code = StoreNew(Three, {}, u"Picked"_s);
    auto record = Manager().LoadEntryRecord(code);
    TEntryFiles& files = record->EntryFiles();
    files.LoadEntry(code);
    files.SetSelectedByName(u"b.txt"_s, true);
    Manager().ExtractSelectedFiles(code, files);
    EXPECT_EQ(Extracted(code), (QMap<QString, QByteArray>{{u"b.txt"_s, "beta"}}));

    OpenInEditor(code);
    const QMap<QString, QByteArray> before = Extracted(code);
    const QString question = SEntryAlreadyOpenViewIt().arg(code).arg(u"Picked"_s);
    // Both answers leave the files as they are. They differ in one thing: yes brings the open
    // editor forward, no does nothing.
    for (const auto answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
        Ui.ClearMessages();
        // Opening the entry already left calls on the host, so they are cleared to see what this
        // answer causes.
        Ui.Hosts()[0]->Calls.clear();
        Ui.QueueAnswer(answer);
        Manager().ExtractSelectedFiles(code, files);
        ASSERT_EQ(Ui.Messages().size(), 1);
        EXPECT_EQ(Ui.Messages()[0].Text, question);
        EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(Ui.Hosts()[0]->Calls,
                  answer == TMsgDlgBtn::mbYes ? QStringList{u"Show %1"_s.arg(code)} : QStringList());
        EXPECT_EQ(Extracted(code), before);
    }
}

TEST_F(EntryManagerTest, EditingAnOpenEntryBringsItsEditorForwardWithoutLoadingAgain)
{
    const int code = StoreNew(One);
    OpenInEditor(code);
    Manager().EditEntry(code, false);
    EXPECT_EQ(Ui.Editors().size(), 1);
    // The add and the first show come from opening the entry, the last show from editing it again.
    // A second add would mean that it was loaded twice.
    EXPECT_EQ(Ui.Hosts()[0]->Calls,
              (QStringList{u"Add %1"_s.arg(code), u"Show %1"_s.arg(code), u"Show %1"_s.arg(code)}));
    EXPECT_EQ(ReadFile(Path(code, u"a.txt"_s)), "edited");
    EXPECT_EQ(Ui.Editors()[0]->Calls.mid(0, 4), (QStringList{u"SetEntryData %1"_s.arg(code), u"EmbedIn"_s,
                                                             u"SetReadOnly 0"_s, u"SetEditMode"_s}));
}

TEST_F(EntryManagerTest, OpeningAnEntryShowsTheBusyCursorUntilItsEditorHoldsTheFilesNotWhileItIsUsed)
{
    for (const bool embedded : {true, false}) {
        SCOPED_TRACE(embedded ? "embedded editor" : "modal editor");
        Main->FEditMultipleEntries = embedded;
        const int code = StoreNew(Three);
        // Starts at a value no counter takes, so a reading that was never made can be told from a
        // busy count of 0.
        int givenEntry = -1;
        int shownModal = -1;
        // A modal editor is gone when the command returns, so its readings have to be copied out
        // while it is shown. The embedded one survives and is read afterwards.
        Ui.OnShowModal = [&](FakeEntryEditor& Editor) {
            givenEntry = Editor.BusyWhenGivenEntry;
            shownModal = Editor.BusyWhenShownModal;
        };
        const int shownBefore = Ui.BusyCursorsShown();
        Manager().EditEntry(code, false);
        ASSERT_FALSE(Ui.Editors().isEmpty());
        if (embedded) {
            ASSERT_FALSE(Ui.Editors().back().isNull());
            givenEntry = Ui.Editors().back()->BusyWhenGivenEntry;
        }
        EXPECT_GT(givenEntry, 0) << "no busy cursor while the editor took the entry's files";
        // The hook does not run for an embedded editor, which leaves -1. A modal one must read 0,
        // as a busy cursor held there would cover the editor for as long as the user works in it.
        EXPECT_EQ(shownModal, embedded ? -1 : 0) << "the busy cursor stayed over the modal editor";
        EXPECT_GT(Ui.BusyCursorsShown(), shownBefore);
        EXPECT_EQ(Ui.BusyCursorsHeld(), 0);
        // Closes the embedded entry before the next round. After the modal round there is none
        // left to find.
        if (TEntryData* open = Manager().OpenEntries().FindEntry(code))
            Manager().OpenEntries().CloseOpenEntry(open);
    }
}

TEST_F(EntryManagerTest, DeletingAndMovingEntriesChangeTheirRowsAndTellTheUser)
{
    const int a = StoreNew(One);
    const int b = StoreNew(One);
    const int c = StoreNew(One);
    AddCategory(50, u"Target"_s, 0);

    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        Ui.ClearMessages();
        Main->FNotifyEntryChanges = notify;
        Manager().MoveEntriesToCategory({a, c}, 50);
        EXPECT_EQ(
            Scalar(u"SELECT group_concat(Code) FROM Entries WHERE Category = 50 ORDER BY Code"_s).toString(),
            u"%1,%2"_s.arg(a).arg(c));
        // The refresh is sent either way, and the setting adds the balloon: two messages with it,
        // one without.
        ASSERT_EQ(Ui.Messages().size(), notify ? 2 : 1);
        EXPECT_EQ(Ui.Messages()[0].What, FakeUiServices::Shown::Refresh);
        if (notify) {
            EXPECT_EQ(Ui.Messages()[1].What, FakeUiServices::Shown::Balloon);
            EXPECT_EQ(Ui.Messages()[1].Text, SEntriesMovedToCategory());
            EXPECT_EQ(Ui.Messages()[1].Title, u"[Lorvane]"_s);
        }
        // Takes the entries out of the category again, otherwise the second round would pass
        // without having moved anything.
        Exec(u"UPDATE Entries SET Category = NULL"_s);
    }

    // A database that refuses: nothing changes and the user hears of nothing done.
    Exec(u"CREATE TRIGGER Refuse BEFORE UPDATE ON Entries BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    Exec(u"CREATE TRIGGER RefuseDelete BEFORE DELETE ON Entries BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    Ui.ClearMessages();
    EXPECT_THROW(Manager().MoveEntriesToCategory({a}, 50), Exception);
    // The two commands report a refusing database differently: moving lets the exception through,
    // deleting turns it into the answer false. Neither shows a message.
    EXPECT_FALSE(Manager().DeleteEntries({a, b}));
    EXPECT_TRUE(Ui.Messages().isEmpty());
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries WHERE Category = 50"_s).toInt(), 0);
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM Entries"_s).toInt(), 3);
    Exec(u"DROP TRIGGER Refuse"_s);
    Exec(u"DROP TRIGGER RefuseDelete"_s);

    EXPECT_TRUE(Manager().DeleteEntries({a, b}));
    EXPECT_EQ(Scalar(u"SELECT group_concat(Code) FROM Entries"_s).toString(), QString::number(c));
    // The archives must go with their entries, or they would stay in the database with nothing
    // pointing to them.
    EXPECT_EQ(Scalar(u"SELECT count(*) FROM EntryItems WHERE Entry IN (?1, ?2)"_s, {a, b}).toInt(), 0);
}

TEST_F(EntryManagerTest, AddingAPasswordStoresTheEntryEncryptedAndAnswersWhatTheStoreAnswered)
{
    const int code = StoreNew(Three, {}, u"Secret"_s);
    Ui.QueueText(u"s3cret pw"_s);
    EXPECT_TRUE(Manager().AddEntryPassword(code));
    EXPECT_EQ(Protected(code), 1);
    EXPECT_TRUE(Extracted(code).isEmpty());
    EXPECT_EQ(Shown(FakeUiServices::Shown::NewPassword).size(), 1);
    EXPECT_TRUE(Shown().isEmpty());
    // The entry is protected now, so loading it asks for the password, and this one must be the
    // same as the one just given.
    Ui.QueueText(u"s3cret pw"_s);
    EXPECT_EQ(Load(code)->FolderFiles().Count(), 3);
}

TEST_F(EntryManagerTest, PasswordCommandsCancelledFailedOrRefusedStoreNothing)
{
    const int plain = StoreNew(One, {}, u"Plain"_s);
    const int locked = StoreNew(One, u"pw"_s, u"Locked"_s);
    const struct
    {
        const char* Name;
        int Code;
        bool Protect;
        std::function<void()> Arrange;
        // The boxes expected, in order. A cancelled prompt expects none, a failed store expects
        // the compression error and then the notice that the entry was not saved.
        QStringList Boxes;
    } cases[] = {
        {"new password cancelled", plain, true, [&] { Ui.QueueText(std::nullopt); }, {}},
        {"entry password cancelled", locked, false, [&] { Ui.QueueText(std::nullopt); }, {}},
        {"add, store failed",
         plain,
         true,
         [&] {
             Ui.QueueText(u"new"_s);
             // Without its folder the archive cannot be written, which makes the store fail after
             // the password was accepted. Two boxes follow, hence the two answers.
             QDir(Main->CompressionFolder()).removeRecursively();
             Ui.QueueAnswer(TMsgDlgBtn::mbOK);
             Ui.QueueAnswer(TMsgDlgBtn::mbOK);
         },
         {u"<compression error>"_s, SEntryNotSaved()}},
        {"remove, store failed",
         locked,
         false,
         [&] {
             Ui.QueueText(u"pw"_s);
             QDir(Main->CompressionFolder()).removeRecursively();
             Ui.QueueAnswer(TMsgDlgBtn::mbOK);
             Ui.QueueAnswer(TMsgDlgBtn::mbOK);
         },
         {u"<compression error>"_s, SEntryNotSaved()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui.ClearMessages();
        // Restores the folder that a previous case may have removed, so each case fails for its
        // own reason alone.
        QDir().mkpath(Main->CompressionFolder());
        const int before = Protected(c.Code);
        c.Arrange();
        EXPECT_FALSE(c.Protect ? Manager().AddEntryPassword(c.Code) : Manager().RemoveEntryPassword(c.Code));
        // Compared with the state before, since one entry starts unprotected and the other
        // protected, and neither may have flipped.
        EXPECT_EQ(Protected(c.Code), before);
        // Nothing decrypted or extracted stays behind.
        EXPECT_TRUE(Extracted(c.Code).isEmpty());
        QStringList boxes = Shown();
        // The text of the first box depends on the failure, so it is replaced by a fixed mark. The
        // number of boxes and the second text are still compared exactly.
        if (!boxes.isEmpty())
            boxes[0] = u"<compression error>"_s;
        EXPECT_EQ(boxes, c.Boxes);
    }
    QDir().mkpath(Main->CompressionFolder());

    Ui.ClearMessages();
    OpenInEditor(plain);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(Manager().AddEntryPassword(plain));
    EXPECT_FALSE(Manager().RemoveEntryPassword(plain));
    EXPECT_EQ(Shown(), QStringList(2, SEntryOpenCloseItFirst().arg(plain).arg(u"Plain"_s)));
    // The refusal comes before the prompt, so the user is not asked for a new password that could
    // not be used.
    EXPECT_TRUE(Shown(FakeUiServices::Shown::NewPassword).isEmpty());
}

TEST_F(EntryManagerTest, RemovingThePasswordStoresTheEntryInTheClearAndLeavesNothingDecrypted)
{
    const int code = StoreNew(Three, u"pw"_s);
    Main->FCleanupTemporaryFiles = 2; // decrypted files go whatever the clean-up setting says
    Ui.QueueText(u"pw"_s);
    EXPECT_TRUE(Manager().RemoveEntryPassword(code));
    EXPECT_EQ(Protected(code), 0);
    EXPECT_TRUE(Extracted(code).isEmpty());
    EXPECT_EQ(Load(code)->FolderFiles().Count(), 3);
    // One prompt in total, though the entry was loaded again just above: the second load needed no
    // password, which confirms that the archive is stored in the clear.
    EXPECT_EQ(Shown(FakeUiServices::Shown::Password).size(), 1);
}

TEST_F(EntryManagerTest, TheEntryUsingTheMonitoredFolderIsFoundAmongTheOpenOnes)
{
    Main->FEditMultipleEntries = true;
    // An open entry in its usual folder goes first, so the search has something to pass over and
    // must still answer null.
    Manager().ShowEntry(Manager().CreateEntry(true), true);
    EXPECT_EQ(Manager().FindEntryUsingMonitoredFolder(), nullptr);
    auto entry = Manager().CreateEntry(true);
    entry->SetFolderOverride(Main->MonitoredFolder());
    // The plain pointer is taken before the entry is moved into the manager, as the local owner is
    // null afterwards. It stays valid while the entry is open.
    TEntryData* monitored = entry.get();
    Manager().ShowEntry(std::move(entry), true);
    EXPECT_EQ(Manager().FindEntryUsingMonitoredFolder(), monitored);
}
} // namespace

#include "EntryManagerTest.moc"
