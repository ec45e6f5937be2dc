// The entry manager's commands over several files and entries, on a real database, real archives and
// real folders: moves and copies with name clashes (also to another file system), files into stored and
// new entries, new entries from the monitored folder, a drop, a quick note and the clipboard, the merge
// of entries and the preparation of a mail.
#include "EntryFixture.h"

#include "StringResources.h"

#include "TestFiles.h"

#include "shell/DropComboTarget.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace StringResources;

namespace {
// The commands run against a fake user interface: answers, texts and dialog results are queued
// before a command starts, because it asks for them while it runs, and what it showed is read from
// Ui afterwards.
class EntryCommandsTest : public EntryTest
{
protected:
    TEntryManager& Manager() { return *Main->EntryManager(); }

    // The names of the entry's EntryFiles rows, sorted.
    QStringList StoredNames(int Code)
    {
        // An entry without files gives NULL, which becomes an empty text and, with the empty parts
        // skipped, an empty list instead of a list with one empty name.
        QStringList names =
            Scalar(u"SELECT group_concat(Name, char(10)) FROM EntryFiles WHERE Entry = ?1"_s, {Code})
                .toString()
                .split(u'\n', Qt::SkipEmptyParts);
        // group_concat promises no order, so the names are sorted before they are compared.
        names.sort();
        return names;
    }
    int Count(const QString& Sql, const QVariantList& Params = {}) { return Scalar(Sql, Params).toInt(); }
    // The highest code belongs to the entry made last, as long as new codes rise. An empty table
    // gives 0.
    int LastCode() { return Count(u"SELECT max(Code) FROM Entries"_s); }

    QStringList Boxes() const { return Ui.BoxTexts(); }
    int ShownOf(FakeUiServices::Shown::Kind Kind) const
    {
        return int(std::count_if(Ui.Messages().cbegin(), Ui.Messages().cend(),
                                 [Kind](const FakeUiServices::Shown& s) { return s.What == Kind; }));
    }

    // The modal editor the next command shows stores its entry as it is, as the user's Save would.
    void SaveInEditor()
    {
        // Set before the command, which shows its editor modally and gives the test no turn in
        // between. The lambda captures nothing, so it may outlive this call.
        Ui.OnShowModal = [](FakeEntryEditor& Editor) {
            ASSERT_NE(Editor.Entry(), nullptr);
            Editor.Entry()->SetTitle(u"Made"_s);
            EXPECT_TRUE(Editor.Entry()->Save());
        };
    }

    // A free list of Folder with every file selected.
    std::unique_ptr<TFolderFiles> FreeList(const QString& Folder) const
    {
        // The list belongs to a folder and to no entry, as files outside the stored entries do.
        // The caller owns it.
        auto list = std::make_unique<TFolderFiles>(*Main);
        list->ScanFolder(Folder);
        list->SelectAll();
        return list;
    }
};

bool SameFileSystem(const QString& A, const QString& B)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    // Two paths are on one file system when their device numbers agree. A path that cannot be read
    // gives false as well, so the caller checks that the folder is valid before it takes false for
    // "another file system".
    return ::stat(QFile::encodeName(A).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(B).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

TEST_F(EntryCommandsTest, MovesAndCopiesRenameOnAClashInTheListOrOnTheDiskAlsoToAnotherFileSystem)
{
    // /dev/shm is usually a file system in memory on Linux. Between two file systems a plain
    // rename fails and a move has to copy and delete, which is what the cases marked OtherFs
    // reach. Without a usable folder they are skipped.
    QTemporaryDir memory(u"/dev/shm/lorvane-files-XXXXXX"_s);
    const bool otherFs = memory.isValid() && !SameFileSystem(memory.path(), Env.Root());
    const struct
    {
        const char* Name;
        bool Copy;
        bool OtherFs;
    } cases[] = {{"move", false, false},
                 {"copy", true, false},
                 {"move across", false, true},
                 {"copy across", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.OtherFs && !otherFs)
            continue; // no second file system to move from
        const QString source =
            (c.OtherFs ? memory.path() : Env.Root()) + u"/from "_s + QLatin1String(c.Name) + u"/"_s;
        WriteFile(source + u"a.txt"_s, "new a");
        WriteFile(source + u"b.txt"_s, "new b");
        WriteFile(source + u"c.txt"_s, "new c");
        auto target = NewEntry();
        Fill(*target, {{u"a.txt"_s, "old a"}});
        // The letter case differs from the incoming c.txt and the list does not know the file, so
        // the clash is found only by a look at the disk that ignores case.
        WriteFile(target->GetFolder() + u"C.TXT"_s, "on disk only"); // not in the list
        auto from = FreeList(source);
        // Both calls return the names under which the files arrived, which differ from the source
        // names where there was a clash.
        QStringList arrived = c.Copy ? Manager().CopyFolderFiles(*from, target->FolderFiles())
                                     : Manager().MoveFolderFiles(*from, target->FolderFiles());
        ASSERT_EQ(arrived.size(), 3);
        // The list gives the order of the file system.
        const auto named = [&arrived](const QString& Suffix) {
            const QStringList found = arrived.filter(Suffix);
            // Unless exactly one name matches, the result is empty and the patterns below fail, so
            // a file that arrived twice is noticed too.
            return found.size() == 1 ? found[0] : QString();
        };
        const QString a = named(u"_a.txt"_s);
        const QString cc = named(u"_c.txt"_s);
        EXPECT_TRUE(arrived.contains(u"b.txt"_s));
        // The number in front is not predictable, so only its form is checked, for example
        // 17_a.txt.
        EXPECT_TRUE(QRegularExpression(u"^[0-9]+_a\\.txt$"_s).match(a).hasMatch()) << a.toStdString();
        EXPECT_TRUE(QRegularExpression(u"^[0-9]+_c\\.txt$"_s).match(cc).hasMatch()) << cc.toStdString();
        // Five files: the two that were there keep their content, b.txt keeps its free name and
        // the other two arrive under new ones.
        EXPECT_EQ(FolderTree(target->GetFolder()), (QMap<QString, QByteArray>{{u"a.txt"_s, "old a"},
                                                                              {a, "new a"},
                                                                              {u"b.txt"_s, "new b"},
                                                                              {u"C.TXT"_s, "on disk only"},
                                                                              {cc, "new c"}}));
        // A copy leaves its source as it was, names included.
        const QMap<QString, QByteArray> original{
            {u"a.txt"_s, "new a"}, {u"b.txt"_s, "new b"}, {u"c.txt"_s, "new c"}};
        const QMap<QString, QByteArray> none;
        EXPECT_EQ(FolderTree(source), c.Copy ? original : none);
        EXPECT_TRUE(Boxes().isEmpty());
    }
}

TEST_F(EntryCommandsTest, FilesMovedIntoAStoredEntryAreStoredUnderTheNamesTheyArrivedWith)
{
    // With both settings off the files go straight into the stored entry; the check that no entry
    // is open afterwards depends on this.
    Main->FAutoSelectAddedFiles = false;
    Main->FAutoEditEntriesIfFilesAdded = false;
    const int code = StoreNew({{u"a.txt"_s, "old a"}});
    const QString monitored = Main->MonitoredFolder();
    WriteFile(monitored + u"a.txt"_s, "new a");
    WriteFile(monitored + u"n.txt"_s, "new n");
    auto files = FreeList(monitored);
    EXPECT_TRUE(Manager().AddFolderFilesToEntry(*files, code, false));
    const QStringList names = StoredNames(code);
    // The three names are a.txt, n.txt and the incoming a.txt under its new name.
    ASSERT_EQ(names.size(), 3) << names.join(u", "_s).toStdString();
    EXPECT_TRUE(FolderTree(monitored).isEmpty());
    // Loaded anew, so the files compared are those that were stored and not those of the folder
    // they came from.
    const auto loaded = Load(code);
    const QMap<QString, QByteArray> tree = FolderTree(loaded->GetFolder());
    EXPECT_EQ(tree.value(u"a.txt"_s), "old a");
    EXPECT_EQ(tree.value(u"n.txt"_s), "new n");
    EXPECT_EQ(tree.size(), 3);
    EXPECT_TRUE(std::any_of(tree.keyBegin(), tree.keyEnd(), [&](const QString& n) {
        // The old a.txt kept its name, so the new content has to be under the name with the
        // number.
        return n.endsWith(u"_a.txt"_s) && tree.value(n) == "new a";
    }));
    EXPECT_EQ(Manager().OpenEntries().Count(), 0);

    // Into the entry they belong to: refused, nothing moves.
    loaded->FolderFiles().SelectAll();
    // The refusal shows a message box, and its answer must be waiting before the command runs.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(Manager().AddFolderFilesToEntry(loaded->FolderFiles(), code, true));
    EXPECT_EQ(Boxes(), QStringList{SFilesAlreadyInEntry()});
    EXPECT_EQ(StoredNames(code).size(), 3);
}

TEST_F(EntryCommandsTest, CuttingOrCopyingFilesIntoANewEntryStoresBothEntries)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "cut");
        const int code = StoreNew({{u"keep.txt"_s, "keep"}, {u"cut.txt"_s, "cut"}});
        auto entry = Load(code);
        // A file that arrived in the source's folder since: the source is stored with every file it has.
        WriteFile(entry->GetFolder() + u"new.txt"_s, "new");
        TFolderFiles& files = entry->FolderFiles();
        // Scanned again so that the list knows new.txt; the selection is then narrowed to cut.txt,
        // the only file that may travel.
        files.ScanFolder(entry->GetFolder());
        files.SelectNone();
        files.SetSelectedByName(u"cut.txt"_s, true);
        SaveInEditor();
        EXPECT_TRUE(Manager().CutFilesIntoNewEntry(*entry, copy));
        // new.txt is stored in both rounds, so the source is written even when it is only copied
        // from. Cutting takes cut.txt out of it, copying leaves it in.
        EXPECT_EQ(StoredNames(code), copy ? (QStringList{u"cut.txt"_s, u"keep.txt"_s, u"new.txt"_s})
                                          : (QStringList{u"keep.txt"_s, u"new.txt"_s}));
        // The source already had its code, so the highest one now belongs to the entry made by the
        // command.
        const int made = LastCode();
        EXPECT_EQ(StoredNames(made), QStringList{u"cut.txt"_s});
        EXPECT_EQ(FolderTree(Load(made)->GetFolder()), (QMap<QString, QByteArray>{{u"cut.txt"_s, "cut"}}));
    }
}

TEST_F(EntryCommandsTest, NewEntriesFromTheMonitoredFolderADropAQuickNoteAndTheClipboardAreStored)
{
    const QString monitored = Main->MonitoredFolder();
    WriteFile(monitored + u"m.txt"_s, "monitored");
    SaveInEditor();
    ASSERT_TRUE(Manager().NewEntryFromMonitoredFolder(monitored));
    int code = LastCode();
    EXPECT_EQ(FolderTree(Load(code)->GetFolder()), (QMap<QString, QByteArray>{{u"m.txt"_s, "monitored"}}));

    TDropComboTarget target;
    QMimeData dropped;
    dropped.setText(u"dropped text"_s);
    target.Drop(dropped);
    auto fromDrop = Manager().NewEntryFromDrop(&target);
    // Unlike the commands around it, this one hands back an entry that is not stored yet; the
    // caller owns it, gives it a title and saves it.
    ASSERT_NE(fromDrop, nullptr);
    fromDrop->SetTitle(u"Dropped"_s);
    ASSERT_TRUE(fromDrop->Save());
    // Only the contents are compared, since the file's name is chosen by the program. The captured
    // text gets a line end: "dropped text" is stored as "dropped text\r\n".
    EXPECT_EQ(FolderTree(Load(fromDrop->Code())->GetFolder()).values(),
              QList<QByteArray>{"dropped text\r\n"});

    // The note reaches the capture without the clipboard, which keeps what it holds.
    QGuiApplication::clipboard()->setText(u"the user's clipboard"_s);
    Ui.QueueText(u"a quick note"_s);
    ASSERT_TRUE(Manager().NewQuickNote());
    code = LastCode();
    EXPECT_EQ(FolderTree(Load(code)->GetFolder()).values(), QList<QByteArray>{"a quick note\r\n"});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"the user's clipboard"_s);
    // No text stands for a cancelled question: the command returns false, and the highest code
    // shows that no entry was made.
    Ui.QueueText(std::nullopt);
    EXPECT_FALSE(Manager().NewQuickNote());
    EXPECT_EQ(LastCode(), code);

    // Plain text forced for one paste; the setting stays.
    Main->FClipboardTextHandling = 2;
    // The 3 applies to this paste alone. The setting holds another value, 2, so a command that
    // overwrote it and did not put it back would be noticed.
    ASSERT_TRUE(Manager().NewEntryFromClipboard(3));
    EXPECT_EQ(Main->FClipboardTextHandling, 2);
    const QMap<QString, QByteArray> pasted = FolderTree(Load(LastCode())->GetFolder());
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_TRUE(pasted.firstKey().endsWith(u".txt"_s));
    EXPECT_EQ(pasted.first(), "the user's clipboard\r\n");
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(EntryCommandsTest, ANewEntryFromTheMonitoredFolderIsRefusedWhileAnOpenEntryUsesIt)
{
    Main->FEditMultipleEntries = true;
    auto entry = Manager().CreateEntry(true);
    // This is what makes the open entry a user of the monitored folder. A second entry over the
    // same folder would share its files.
    entry->SetFolderOverride(Main->MonitoredFolder());
    // Read before the entry is moved into ShowEntry, as the pointer is empty afterwards.
    const int open = entry->Code();
    Manager().ShowEntry(std::move(entry), true);
    const int before = LastCode();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(Manager().NewEntryFromMonitoredFolder(Main->MonitoredFolder()));
    EXPECT_EQ(Boxes(), QStringList{SEntryUsingMonitoredFolderOpen()});
    // Besides refusing, the command shows the open entry's editor, so the last call recorded there
    // must be a Show with its code.
    EXPECT_EQ(Ui.Hosts().last()->Calls.last(), u"Show "_s + QString::number(open));
    EXPECT_EQ(LastCode(), before);
}

TEST_F(EntryCommandsTest, TheClipboardAddedToAnEntryIsStoredOrShownAfterAQuestionOverUnsavedEdits)
{
    Main->FNotifyEntryChanges = false;
    const int code = StoreNew({{u"a.txt"_s, "alpha"}}, {}, u"Clipped"_s);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    ASSERT_TRUE(Manager().AddClipboardToEntry(code, 3));
    EXPECT_EQ(StoredNames(code).size(), 2);
    // The balloon appears although FNotifyEntryChanges is off, so that setting does not silence
    // this message.
    ASSERT_EQ(ShownOf(FakeUiServices::Shown::Balloon), 1);
    EXPECT_EQ(Ui.Messages()[0].Text, SFilesStoredUnderTitle().arg(u"Clipped"_s));
    EXPECT_EQ(Ui.Messages()[0].Title, u"[Lorvane]"_s);

    Main->FEditMultipleEntries = true;
    // From here on the entry is open in an editor, and the same command takes another path: it
    // adds to the open entry and leaves the table alone.
    Manager().EditEntry(code, false);
    TEntryData* open = Manager().OpenEntries().FindEntry(code);
    ASSERT_NE(open, nullptr);
    open->SetTitle(u"Unsaved title"_s);
    Ui.ClearMessages();
    // No keeps the edits and gives up the paste.
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(Manager().AddClipboardToEntry(code, 3));
    EXPECT_EQ(open->Title(), u"Unsaved title"_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    ASSERT_TRUE(Manager().AddClipboardToEntry(code, 3));
    EXPECT_EQ(Boxes().size(), 2);
    // Yes drops the unsaved edits: the title is back at the stored one before the files are shown.
    EXPECT_EQ(open->Title(), u"Clipped"_s);
    // a.txt, the first paste and the second make three files in the folder, while the table still
    // has two rows until the editor saves.
    EXPECT_EQ(FolderTree(open->GetFolder()).size(), 3);
    EXPECT_EQ(StoredNames(code).size(), 2) << "the editor stores it";
}

TEST_F(EntryCommandsTest, ThreeEntriesMergeIntoOneProtectedEntryHoldingEveryFile)
{
    Main->FAutoEditMergedEntries = false;
    Main->FNotifyEntryChanges = true;
    // Each of the three has a notes.txt, so two of them must be renamed in the merge, and the
    // second can be read only with its password.
    const int first = StoreNew({{u"notes.txt"_s, "first notes"}, {u"one.txt"_s, "one"}}, {}, u"First"_s);
    const int second = StoreNew({{u"notes.txt"_s, "second notes"}}, u"pw"_s, u"Second"_s);
    const int third = StoreNew({{u"notes.txt"_s, "third notes"}}, {}, u"Third"_s);
    const QList<int> codes{first, second, third};

    // Open in an editor: refused, nothing changes.
    Main->FEditMultipleEntries = true;
    Manager().EditEntry(third, false);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    EXPECT_FALSE(Manager().MergeEntries(codes));
    EXPECT_EQ(Boxes(), QStringList{SEntriesOpenCloseBeforeMerging()});
    // The merge is refused as long as a source is open, so the editor has to be closed before the
    // next steps.
    Manager().OpenEntries().CloseOpenEntry(Manager().OpenEntries().FindEntry(third));
    Ui.ClearMessages();

    // Cancelled in the dialog: the sources stay.
    Ui.QueueText(u"pw"_s);
    Ui.QueueMerge(std::nullopt);
    EXPECT_FALSE(Manager().MergeEntries(codes));
    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries"_s), 3);

    Ui.QueueText(u"pw"_s);
    Ui.QueueMerge(TMergeEntryValues{u"Merged"_s, u"k"_s, u"s"_s, u"c"_s, 0, {}});
    // The texts are taken in the order of the questions: first the password of the protected
    // source, then the new one for the merged entry, which is protected because a source was.
    Ui.QueueText(u"merged pw"_s);
    const int before = LastCode();
    ASSERT_TRUE(Manager().MergeEntries(codes));
    // The cancelled dialog counts as well, so this merge's dialog is at index 1, and the second
    // source at index 1 within it.
    ASSERT_EQ(Ui.MergeDialogs().size(), 2);
    EXPECT_EQ(Ui.MergeDialogs()[1][1].Title, u"Second"_s);
    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries WHERE Code IN (?1, ?2, ?3)"_s, {first, second, third}), 0);
    const int merged = Count(u"SELECT Code FROM Entries WHERE Title = 'Merged'"_s);
    EXPECT_GT(merged, before);
    EXPECT_EQ(Count(u"SELECT PasswordProtected FROM Entries WHERE Code = ?1"_s, {merged}), 1);
    // Three notes and one.txt: a clash gives a new name and loses no file.
    EXPECT_EQ(StoredNames(merged).size(), 4);
    EXPECT_EQ(ShownOf(FakeUiServices::Shown::NewPassword), 1);
    EXPECT_EQ(Ui.Messages().last().Text, SEntriesMerged());
    // Nothing decrypted stays behind, of the protected source or of the merged entry.
    EXPECT_TRUE(FolderTree(Main->ExtractFolder() + QString::number(second)).isEmpty());
    EXPECT_TRUE(FolderTree(Main->ExtractFolder() + QString::number(merged)).isEmpty());

    Ui.QueueText(u"merged pw"_s);
    const QMap<QString, QByteArray> tree = FolderTree(Load(merged)->GetFolder());
    QList<QByteArray> notes;
    // Renamed notes keep their ending, so the suffix finds them under whatever number they got.
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        if (it.key().endsWith(u"notes.txt"_s))
            notes.append(it.value());
    // The numbers in the names decide the order of the map, so the contents are sorted before they
    // are compared.
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (QList<QByteArray>{"first notes", "second notes", "third notes"}));
    EXPECT_EQ(tree.value(u"one.txt"_s), "one");
}

TEST_F(EntryCommandsTest, AMergeWhoseSourcesCannotBeDeletedSaysSoInsteadOfTheBalloon)
{
    Main->FAutoEditMergedEntries = false;
    Main->FNotifyEntryChanges = true;
    const int first = StoreNew({{u"a.txt"_s, "a"}});
    const int second = StoreNew({{u"b.txt"_s, "b"}});
    // The trigger makes each DELETE on Entries fail while inserts still work, so the merged entry
    // is stored and the removal of its sources is what goes wrong.
    Exec(u"CREATE TRIGGER KeepEntries BEFORE DELETE ON Entries BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    Ui.QueueMerge(TMergeEntryValues{u"Merged"_s, {}, {}, {}, 0, {}});
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // False does not mean that nothing happened: the merged entry exists and holds both files, and
    // the message names its code.
    EXPECT_FALSE(Manager().MergeEntries({first, second}));
    const int merged = Count(u"SELECT Code FROM Entries WHERE Title = 'Merged'"_s);
    EXPECT_EQ(StoredNames(merged), (QStringList{u"a.txt"_s, u"b.txt"_s}));
    EXPECT_EQ(Boxes(), QStringList{SMergedSourcesNotDeleted().arg(merged)});
    // Only the store's own balloon, not the merge's.
    EXPECT_EQ(ShownOf(FakeUiServices::Shown::Balloon), 1);
    EXPECT_NE(Ui.Messages().last().Text, SEntriesMerged());
}

QByteArray Noise(int Size)
{
    QByteArray data(Size, Qt::Uninitialized);
    // Random bytes hardly compress, so an archive of them stays a little larger than its content,
    // and its size can be foreseen.
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data;
}

TEST_F(EntryCommandsTest, MailIsPreparedAsArchivesOrAsTheStoredFilesWithinItsLimits)
{
    Main->FMailSmtpHost = u"127.0.0.1"_s;
    Main->FMailAddress = u"me@example.org"_s;
    const QString mail = Main->MailFolder();
    const int a = StoreNew({{u"a.bin"_s, Noise(1500)}}, {}, u"A"_s);
    const int b = StoreNew({{u"b.bin"_s, Noise(1500)}}, {}, u"B"_s);

    // As archives, over the limit: the size in whole kilobytes, nothing shown, the archives stay.
    Main->FMailAsZip = true;
    // Two contents of 1500 bytes and the zip headers come to more than 3072 and less than 4096
    // bytes, which is 3 whole kilobytes and above the limit of 2.
    Main->FMailSizeLimit = 2;
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Manager().MailEntries({a, b});
    ASSERT_EQ(Boxes().size(), 1);
    // Two archives of a little over 1500 bytes each.
    EXPECT_EQ(Boxes()[0], SMailSizeExceeded().arg(3).arg(2));
    EXPECT_TRUE(QFileInfo::exists(mail + QString::number(a) + u".zip"_s));
    EXPECT_TRUE(QFileInfo::exists(mail + QString::number(b) + u".zip"_s));
    Ui.ClearMessages();

    // As archives within the limit: the dialog with the archives and the body lines.
    Main->FMailSizeLimit = 100;
    Ui.QueueMail(false);
    Manager().MailEntries({a, b});
    ASSERT_EQ(Ui.MailDialogs().size(), 1);
    EXPECT_EQ(Ui.MailDialogs()[0].Attachments,
              (QStringList{mail + QString::number(a) + u".zip"_s, mail + QString::number(b) + u".zip"_s}));
    const QString rule(80, u'-');
    // Three lines per entry: code and title, a line with one blank, and a rule of 80 hyphens. They
    // are joined by line feeds, with none after the last.
    EXPECT_EQ(Ui.MailDialogs()[0].Body, QStringList({QString::number(a) + u". A"_s, u" "_s, rule,
                                                     QString::number(b) + u". B"_s, u" "_s, rule})
                                            .join(u'\n'));

    // As folders: only the stored files, not a leftover of the working folder nor an older mail folder's.
    Main->FMailAsZip = false;
    // Both files lie in folders named after the entry's code, one of them in the folder the
    // attachments come from, so attaching whatever a folder holds would send them too.
    WriteFile(Main->ExtractFolder() + QString::number(a) + u"/leftover.txt"_s, "left");
    WriteFile(mail + QString::number(a) + u"/older.txt"_s, "older");
    Ui.QueueMail(true);
    Manager().MailEntries({a});
    ASSERT_EQ(Ui.MailDialogs().size(), 2);
    EXPECT_EQ(Ui.MailDialogs()[1].Attachments, QStringList{mail + QString::number(a) + u"/a.bin"_s});

    // Eleven files are too many; the advice names the archives.
    QMap<QString, QByteArray> eleven;
    // One byte per file keeps the total far below the size limit, so only the number of files can
    // be the reason for the refusal.
    for (int i = 0; i < 11; ++i)
        eleven.insert(u"f%1.txt"_s.arg(i), "x");
    const int many = StoreNew(eleven);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    Manager().MailEntries({many});
    EXPECT_EQ(Boxes(), QStringList{SMailTooManyFiles().arg(11) + u'\n' + SMailAsZipAdvice()});
    // Still the two dialogs from before: too many files end the command before a third is shown.
    EXPECT_EQ(Ui.MailDialogs().size(), 2);
}

TEST_F(EntryCommandsTest, MailAsksForItsSettingsAndBeforeSendingDecryptedFiles)
{
    const int locked = StoreNew({{u"s.txt"_s, "secret"}}, u"pw"_s);
    // A host of blanks only counts as missing.
    Main->FMailSmtpHost = u"  "_s;
    Main->FMailAddress = u"me@example.org"_s;
    // Yes leads to the preferences, opened at the page for mail.
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    Manager().MailEntries({locked});
    EXPECT_EQ(Boxes(), QStringList{SMailSettingsMissing()});
    ASSERT_EQ(ShownOf(FakeUiServices::Shown::Preferences), 1);
    EXPECT_EQ(Ui.Messages().last().Text, u"laMail"_s);
    Ui.ClearMessages();

    Main->FMailSmtpHost = u"127.0.0.1"_s;
    // The address field holds its own prompt text here, which counts as no address at all. Cancel
    // must then leave the preferences closed.
    Main->FMailAddress = SEnterYourEmailAddress();
    Ui.QueueAnswer(TMsgDlgBtn::mbCancel);
    Manager().MailEntries({locked});
    EXPECT_EQ(ShownOf(FakeUiServices::Shown::Preferences), 0);
    Ui.ClearMessages();

    Main->FMailAddress = u"me@example.org"_s;
    Main->FMailAsZip = false;
    Main->FMailSizeLimit = 100;
    // The password comes before the question, as the files are already decrypted when the user is
    // asked whether to send them.
    Ui.QueueText(u"pw"_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    Manager().MailEntries({locked});
    EXPECT_EQ(Boxes(), QStringList{SConfirmMailDecryptedFiles().arg(locked).arg(u"Stored"_s)});
    // After a No the decrypted files must be gone from the working folder again, and no mail
    // dialog may have appeared.
    EXPECT_TRUE(FolderTree(Main->ExtractFolder() + QString::number(locked)).isEmpty());
    EXPECT_TRUE(Ui.MailDialogs().isEmpty());
}
} // namespace
