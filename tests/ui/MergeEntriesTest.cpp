// The merge dialog over the values of entries in a real category tree, with the shared category menu:
// the lists it fills, the values of one entry, the category choice, the refusals of "Merge!", the
// values that come back through the user-interface services, and a merge of stored entries answered
// there.
#include "fMergeEntries.h"

#include "FileListWorld.h"

#include "BGroupBox.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "dDB.h"
#include "db/SqlDatabase.h"
#include "uUiServices.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Lists the items in their on-screen order with repeats kept, so a test comparing two lists checks
// order and duplicates too.
QStringList Items(const QComboBox& Combo)
{
    QStringList items;
    for (int i = 0; i < Combo.count(); ++i)
        items.append(Combo.itemText(i));
    return items;
}

// The user picks item Index of a drop-down list.
void Choose(QComboBox& Combo, int Index)
{
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user.
    // The signal is therefore sent by hand, after the index is set, so that a handler reading the
    // current item finds the new one.
    Combo.setCurrentIndex(Index);
    emit Combo.activated(Index);
}

// The five values the dialog answers for the merged entry, and the category it shows.
QStringList Shown(const TfrmMergeEntries& Dialog)
{
    // The code goes in as text, so "0" stands for no category. Code and category text are both
    // listed because a test must notice when the two no longer agree.
    return {Dialog.GetTitle(),
            Dialog.GetKeywords(),
            Dialog.GetSource(),
            Dialog.GetComments(),
            QString::number(Dialog.SelectedCategory),
            Dialog.coCategory->currentText()};
}

// The item of the category menu that stands for Code (the first, searching sub-menus too).
QAction* MenuItem(const QMenu& Menu, int Code)
{
    // An action that opens a sub-menu is searched through but never compared itself. A code
    // carried only by such an action gives null, as does a code found nowhere.
    for (QAction* item : Menu.actions()) {
        if (item->menu()) {
            if (QAction* found = MenuItem(*item->menu(), Code))
                return found;
        } else if (CategoryCodeOf(item) == Code) {
            return item;
        }
    }
    return nullptr;
}
} // namespace

// Gives the dialog tests a small tree: Work with Reports under it, and Home beside Work. A nested
// category is needed to see that the dialog shows the whole path, "Work -> Reports".
class MergeEntriesTest : public FileListWorld
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the tree filled below is taken from its Main.
        FileListWorld::SetUp();
        TCategories& root = *Main->Categories();
        // The tree takes ownership through the unique_ptr. The pointers kept here only serve to
        // read codes and paths, so nothing in the fixture deletes them.
        Work = root.AddCategory(std::make_unique<TCategory>(0, u"Work"_s));
        Reports = Work->Children().AddCategory(std::make_unique<TCategory>(0, u"Reports"_s));
        Home = root.AddCategory(std::make_unique<TCategory>(0, u"Home"_s));
    }
    // A null Category becomes code 0 with an empty path, the same pair the dialog is expected to
    // answer when no category is chosen.
    static TMergeEntryValues Values(const QString& Title, const QString& Keywords, const QString& Source,
                                    const QString& Comments, const TCategory* Category)
    {
        return {Title,
                Keywords,
                Source,
                Comments,
                Category ? Category->Code() : 0,
                Category ? Category->GetPathText() : QString()};
    }

    TCategory* Work = nullptr;
    TCategory* Reports = nullptr;
    TCategory* Home = nullptr;
};

TEST_F(MergeEntriesTest, TheListsComeFromTheEntriesAndOneEntryGivesAllItsValues)
{
    // The entries mix the cases that the lists must tell apart: a repeated title and an empty one,
    // a category used twice and one left out, and keywords, sources and comments that are missing
    // or only spaces.
    const QList<TMergeEntryValues> entries{
        Values(u"Budget"_s, u"money 2024"_s, u"  "_s, u"First draft"_s, Reports),
        Values(u"Budget"_s, u" "_s, u"https://example.org/b"_s, {}, Home),
        Values(u""_s, u"plans"_s, u"Ann's notes"_s, u"Second\nthoughts"_s, nullptr),
        Values(u"Budget, final"_s, {}, {}, u"  "_s, Reports),
    };
    TfrmMergeEntries dialog(*Main, *Menus);
    dialog.SetEntries(entries);
    EXPECT_EQ(dialog.windowTitle(), u"Merge entries"_s);
    EXPECT_EQ(Items(*dialog.coOneEntry),
              (QStringList{u"Budget"_s, u"Budget"_s, QString(), u"Budget, final"_s}))
        << "every title, so an item's index is its entry's";
    EXPECT_EQ(Items(*dialog.coTitle), Items(*dialog.coOneEntry));
    // Of the four keyword values, " " and the missing one are left out, which leaves two items in
    // entry order.
    EXPECT_EQ(Items(*dialog.coKeywords), (QStringList{u"money 2024"_s, u"plans"_s}));
    EXPECT_EQ(Items(*dialog.coSource), (QStringList{u"https://example.org/b"_s, u"Ann's notes"_s}));
    // Reports belongs to the first and the last entry but is listed once, at its first place. The
    // entry without a category adds no item.
    EXPECT_EQ(Items(*dialog.coCategory), (QStringList{u"Work -> Reports"_s, u"Home"_s}));
    // The comments are joined with line breaks. The empty one and the one of two spaces are
    // skipped, so no blank line appears between "First draft" and "Second".
    EXPECT_EQ(dialog.meComments->toPlainText(), u"First draft\nSecond\nthoughts"_s);
    EXPECT_EQ(dialog.GetEntry(2).Source, u"Ann's notes"_s);

    // Shown: ONE entry's values, the first's.
    dialog.show();
    // A child of a hidden window never counts as visible, so these checks mean something only
    // after show().
    EXPECT_TRUE(dialog.gbOneEntry->isVisible());
    EXPECT_FALSE(dialog.gbSeparate->isVisible());
    const QString reports = QString::number(Reports->Code());
    // With one entry chosen, its values come back untouched: the source of two spaces is answered
    // although the source list left it out.
    EXPECT_EQ(Shown(dialog), (QStringList{u"Budget"_s, u"money 2024"_s, u"  "_s, u"First draft"_s, reports,
                                          u"Work -> Reports"_s}));
    // Items 0 and 1 are both titled "Budget", so only a lookup by index can give the second
    // entry's source and Home.
    Choose(*dialog.coOneEntry, 1);
    EXPECT_EQ(Shown(dialog), (QStringList{u"Budget"_s, u" "_s, u"https://example.org/b"_s, QString(),
                                          QString::number(Home->Code()), u"Home"_s}));
    // An entry without a category shows none, as none is chosen.
    Choose(*dialog.coOneEntry, 2);
    EXPECT_EQ(Shown(dialog), (QStringList{QString(), u"plans"_s, u"Ann's notes"_s, u"Second\nthoughts"_s,
                                          u"0"_s, QString()}));

    // Separate values show what the chosen entry gave, for editing.
    dialog.chSeparate->click();
    // "Ann's notes" is the second item of the source list, so the text below must come from the
    // chosen entry and not from the top of the list.
    EXPECT_FALSE(dialog.gbOneEntry->isVisible());
    EXPECT_TRUE(dialog.gbSeparate->isVisible());
    EXPECT_EQ(dialog.coSource->currentText(), u"Ann's notes"_s);
    dialog.rbOneEntry->click();
    EXPECT_TRUE(dialog.gbOneEntry->isVisible());

    TfrmMergeEntries blank(*Main, *Menus);
    // These two entries have " " and no keywords at all, so the filter leaves nothing and the edit
    // field has to stay empty as well.
    blank.SetEntries({entries[1], entries[3]});
    EXPECT_EQ(blank.coKeywords->count(), 0) << "blank keywords only";
    EXPECT_EQ(blank.coKeywords->currentText(), QString());
}

TEST_F(MergeEntriesTest, MergeIsRefusedUntilThereIsATitleAndACategoryFromTheListOrTheMenu)
{
    TfrmMergeEntries dialog(*Main, *Menus);
    // The first entry has a title but no category, so the dialog opens in a state that must be
    // refused. The second one puts Home in the category list.
    dialog.SetEntries({Values(u"Budget"_s, {}, {}, {}, nullptr), Values(u"Plans"_s, {}, {}, {}, Home)});
    dialog.show();
    ASSERT_EQ(dialog.SelectedCategory, 0);

    // The answer is queued before the click because the message box is asked for, and answered,
    // while click() is still running.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    dialog.btnSave->click();
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntryCategoryMissing()});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.gbSeparate->isVisible()) << "where the category is chosen";

    // Without this the text of the first refusal would still be in the list compared next.
    Ui.ClearMessages();
    // Spaces alone count as no title. No category has been picked since the first refusal, yet the
    // one box expected is about the title.
    dialog.coTitle->setEditText(u"   "_s);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    dialog.btnSave->click();
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SEntryTitleMissing()});
    EXPECT_TRUE(dialog.isVisible());
    dialog.coTitle->setEditText(u"Budget and plans"_s);

    // From the menu, then another from the list, then the first again from the list.
    QCoreApplication::processEvents(); // the layout of the separate values, as before any click
    // A real mouse click is sent to the middle of the button, so the button must be visible and
    // laid out. The menu opens without blocking, since the test goes on while it is up.
    QTest::mouseClick(dialog.btnSelectCategory, Qt::LeftButton);
    QMenu& menu = *dmMainMenus->popCategories;
    ASSERT_TRUE(menu.isVisible());
    QAction* reports = MenuItem(menu, Reports->Code());
    ASSERT_NE(reports, nullptr);
    // trigger() runs the action without closing the popup as a user's click would, so the menu is
    // hidden by hand.
    reports->trigger();
    menu.hide();
    EXPECT_EQ(dialog.SelectedCategory, Reports->Code());
    // The dialog was given only Home, so the category picked in the menu is added behind it and
    // becomes item 1.
    EXPECT_EQ(Items(*dialog.coCategory), (QStringList{u"Home"_s, u"Work -> Reports"_s}));
    EXPECT_EQ(dialog.coCategory->currentText(), u"Work -> Reports"_s);
    Choose(*dialog.coCategory, 0);
    EXPECT_EQ(dialog.SelectedCategory, Home->Code());
    // Item 1 came from the menu and not from an entry, and it must still lead back to the right
    // code.
    Choose(*dialog.coCategory, 1);
    EXPECT_EQ(dialog.SelectedCategory, Reports->Code());
    // The menu picks a category listed already without listing it twice.
    MenuItem(menu, Home->Code())->trigger();
    EXPECT_EQ(Items(*dialog.coCategory), (QStringList{u"Home"_s, u"Work -> Reports"_s}));
    EXPECT_EQ(dialog.coCategory->currentText(), u"Home"_s);

    Ui.ClearMessages();
    dialog.btnSave->click();
    EXPECT_TRUE(Ui.BoxTexts().isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A null and an empty QString compare equal, so {} matches the fields left empty.
    EXPECT_EQ(dialog.GetValues(),
              (TMergeEntryValues{u"Budget and plans"_s, {}, {}, {}, Home->Code(), u"Home"_s}));
}

TEST_F(MergeEntriesTest, TheServicesAnswerTheValuesChosenOrLeaveThemOnCancel)
{
    const QList<TMergeEntryValues> entries{
        Values(u"Budget"_s, u"money"_s, u"paper"_s, u"draft"_s, Home),
        Values(u"Plans"_s, u"future"_s, u"notes"_s, u"ideas"_s, Reports),
    };
    TUiServices services;
    // The dialog is constructed from the main module and the menus, so the services need both
    // before they can show it.
    services.SetMainParts(*Main, *Menus);
    TMergeEntryValues merged;
    // ShowMergeDialog returns only when the dialog is closed, so the steps are queued first and
    // run while it is open.
    QueueDialogAnswer<TfrmMergeEntries>([](TfrmMergeEntries* Dialog) {
        Choose(*Dialog->coOneEntry, 1);
        // Switching to separate values after choosing the entry fills the fields from Plans. Only
        // the keywords are then edited, so the other values must be those of the second entry.
        Dialog->chSeparate->click();
        Dialog->coKeywords->setEditText(u"future plans"_s);
        Dialog->btnSave->click();
    });
    ASSERT_TRUE(services.ShowMergeDialog(entries, merged));
    EXPECT_EQ(merged, (TMergeEntryValues{u"Plans"_s, u"future plans"_s, u"notes"_s, u"ideas"_s,
                                         Reports->Code(), u"Work -> Reports"_s}));

    // A copy from before the call shows that the title edited below does not reach the caller's
    // values on Cancel.
    const TMergeEntryValues before = merged;
    QueueDialogAnswer<TfrmMergeEntries>([](TfrmMergeEntries* Dialog) {
        Dialog->coTitle->setEditText(u"Changed"_s);
        Dialog->btnCancel->click();
    });
    EXPECT_FALSE(services.ShowMergeDialog(entries, merged));
    EXPECT_EQ(merged, before);
}

// The entry manager's merge of stored entries, answered in the real dialog through the program's own
// services, installed without a main window: the balloon it shows then goes nowhere.
class MergeStoredEntriesTest : public MergeEntriesTest
{
protected:
    void SetUp() override
    {
        // The categories must exist first, because their codes are written into the rows below.
        MergeEntriesTest::SetUp();
        // The tree's categories as rows too, for the entries that refer to them.
        SqlDatabase db;
        db.Open(FileName);
        // QString::arg fills every place with the lowest number, so the code goes into both Code
        // and GUID: code 5 gives 5 and 'G5'. Reports gets the code of Work as its parent, the
        // others 0.
        for (const TCategory* category : {Work, Reports, Home})
            db.Execute(u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (%1, 'G%1', '%2', %3)"_s
                           .arg(category->Code())
                           .arg(category->Name())
                           .arg(category == Reports ? Work->Code() : 0));
    }
    // Stores an entry with the given files and returns its code. Category is dereferenced, so
    // unlike in Values it must not be null.
    int StoreNew(const QString& Title, const TCategory* Category, const QMap<QString, QByteArray>& Files)
    {
        std::unique_ptr<TEntryData> entry = Main->EntryManager()->CreateEntry(false);
        entry->SetTitle(Title);
        entry->SetCategory(Category->Code());
        for (auto it = Files.cbegin(); it != Files.cend(); ++it)
            WriteFile(entry->GetFolder() + it.key(), it.value());
        // The scan reads the folder, so it has to follow the writing of the files, and the
        // selection has to follow the scan.
        entry->FolderFiles().ScanFolder(entry->GetFolder());
        entry->FolderFiles().SelectAll();
        EXPECT_TRUE(entry->Save());
        entry->EmptyWorkingFolder();
        return entry->Code();
    }
    // Reads the first column of the first row as a number, so it serves for codes as well as
    // counts. No row gives -1, which cannot be mistaken for a count of 0.
    int Count(const QString& Sql)
    {
        SqlDatabase db;
        db.Open(FileName);
        SqlStatement count(db, Sql);
        return count.Step() ? count.Value(0).toInt() : -1;
    }

    // DB is declared before the scope that points to it, so the scope ends first. Both go before
    // the Gateway of the base fixture, which DB refers to.
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
};

TEST_F(MergeStoredEntriesTest, TheDialogsChoiceBecomesOneStoredEntryWithEveryFileAndTheSourcesGo)
{
    Main->FAutoEditMergedEntries = false;
    Main->FNotifyEntryChanges = true;
    // Both entries have a notes.txt with different contents, so the merge must keep two files of
    // the same name apart.
    const int budget =
        StoreNew(u"Budget"_s, Home, {{u"notes.txt"_s, "budget notes"}, {u"sums.csv"_s, "1,2"}});
    const int plans = StoreNew(u"Plans"_s, Reports, {{u"notes.txt"_s, "plan notes"}});
    Ui.ClearMessages();
    // Installed only now, so storing the entries above still used the fake, and everything from
    // the merge on goes to the real services.
    const auto services = std::make_shared<TUiServices>();
    services->SetMainParts(*Main, *Menus);
    const TUiServicesScope installed(services);

    // Plans is chosen, then its title and category are replaced. The result matches neither
    // source, so an entry merely kept as it was would be noticed.
    QueueDialogAnswer<TfrmMergeEntries>([](TfrmMergeEntries* Dialog) {
        Choose(*Dialog->coOneEntry, 1);
        Dialog->chSeparate->click();
        Dialog->coTitle->setEditText(u"Budget and plans"_s);
        Choose(*Dialog->coCategory, Dialog->coCategory->findText(u"Home"_s));
        Dialog->btnSave->click();
    });
    ASSERT_TRUE(Main->EntryManager()->MergeEntries({budget, plans}));

    EXPECT_EQ(Count(u"SELECT count(*) FROM Entries WHERE Code IN (%1, %2)"_s.arg(budget).arg(plans)), 0);
    ASSERT_EQ(Count(u"SELECT count(*) FROM Entries"_s), 1);
    const int merged = Count(u"SELECT Code FROM Entries WHERE Title = 'Budget and plans'"_s);
    // A code above both sources shows a new entry rather than a reused row. If the title was not
    // found, Count gives -1 and the test stops here.
    ASSERT_GT(merged, plans);
    EXPECT_EQ(Count(u"SELECT Category FROM Entries WHERE Code = %1"_s.arg(merged)), Home->Code());
    // Two files from Budget and one from Plans.
    EXPECT_EQ(Count(u"SELECT count(*) FROM EntryFiles WHERE Entry = %1"_s.arg(merged)), 3);

    TEntryData stored(*Main, false);
    stored.SetCode(merged);
    DB.ExtractEntry(stored);
    // Two files called notes.txt cannot share a folder, so the contents are compared and not the
    // names. Sorting makes the result independent of the names chosen.
    QList<QByteArray> contents = FolderTree(stored.GetFolder()).values();
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray>{"1,2", "budget notes", "plan notes"}));
    stored.DeleteExtractedFiles();
    EXPECT_TRUE(Ui.Messages().isEmpty()) << "the program's services, not the fake, answered";
}
