// The category manager, its edit dialog and the category picker over a real database and the real main
// data module: new, edit, delete with its checks, node moves, save and revert, a user without the right
// to manage categories, an editor open on an entry whose category is deleted, and both picker modes.
#include "fCategories.h"
#include "fEditCategory.h"
#include "fSelectCategories.h"

#include "BTreeView.h"
#include "EngineVL.h"
#include "FakeCoreUiServices.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "UserMgrVL.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "db/SqlDatabase.h"
#include "fEntry.h"

#include "TestDatabase.h"
#include "TestEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// This category is already in a fresh database; the codes below it are inserted by SetUp.
constexpr int DefaultCategory = 1;
constexpr int Projects = 7001;
constexpr int Alpha = 7002; // below Projects, with one stored entry
constexpr int Empty = 7003;

// Answers the next edit dialog with Name typed in, or with Cancel when Name is null.
void AnswerEditDialog(const QString& Name)
{
    // The answer has to be queued before the command that opens the dialog, as that command does
    // not return until the dialog closes. Name is captured by value because the function runs
    // after this one has returned.
    QueueDialogAnswer<TfrmEditCategory>([Name](TfrmEditCategory* Dialog) {
        if (Name.isNull())
            return Dialog->btnCancel->click();
        Dialog->edName->setText(Name);
        Dialog->edDescription->setText(u"about "_s + Name);
        Dialog->btnOK->click();
    });
}
} // namespace

class CategoryDialogsTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Other is a second connection to the same file. The tests read through it what was really
        // stored, apart from the tree that the main module holds in memory.
        Other.Open(FileName);
        Other.Execute(
            u"INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (7001, 'G1', 'Projects', 0);"
            "INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (7002, 'G2', 'Alpha', 7001);"
            "INSERT INTO Categories (Code, GUID, Name, Parent) VALUES (7003, 'G3', 'Empty', 0);"
            "INSERT INTO Entries (Code, GUID, Title, Category) VALUES (9001, 'E1', 'Stored', 7002);"_s);
        // The main module comes after the inserts, so that its category tree includes them.
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        Main->FNotifyEntryChanges = false;
        Menus = std::make_unique<TdmMainMenus>(*Main);
        MenusGlobal.emplace(Menus.get());
    }
    void TearDown() override
    {
        // The order is the reverse of the making: the dialog and the menus refer to the main
        // module, and the scope points to the menus.
        Manager.reset();
        MenusGlobal.reset();
        Menus.reset();
        Main.reset();
    }

    TfrmCategories& OpenManager()
    {
        // An earlier manager is destroyed once the new one is made, so references from a previous
        // call end here. It is shown with show, not run modally, so that the test can go on and
        // drive it.
        Manager = std::make_unique<TfrmCategories>(*Main);
        Manager->show();
        return *Manager;
    }
    TBTreeViewNode* Node(int Code) const { return Manager->tv->FindNodeByData(Code); }
    // Makes the node of Code current and runs Command on it.
    void On(int Code, void (TfrmCategories::*Command)())
    {
        // The commands take no argument and work on the current node, so the node is made current
        // first. If that fails, the ASSERT leaves this helper without running the command, and the
        // test goes on.
        ASSERT_TRUE(Manager->tv->GotoNode(Node(Code)));
        (Manager.get()->*Command)();
    }
    // The stored categories as "name/parent", ordered by name.
    QStringList StoredCategories()
    {
        // A top-level category reads like "Empty/0", a nested one like "Alpha/7001". The order is
        // the database's own: the expected lists have "[" before "A", which a plain byte
        // comparison (91 against 65) would not give.
        SqlStatement rows(Other, u"SELECT Name, Parent FROM Categories ORDER BY Name"_s);
        QStringList result;
        while (rows.Step())
            result << rows.Value(0).toString() + u'/' + rows.Value(1).toString();
        return result;
    }
    int ParentOf(int Code) const
    {
        // A category belongs to a list, and that list has a parent category unless it is the top
        // one. The result 0 stands for the top level and also for a code that is not found.
        const TCategory* category = Main->Categories()->FindByCode(Code);
        return category && category->Owner()->Parent() ? category->Owner()->Parent()->Code() : 0;
    }

    FakeCoreUiServices Ui;
    // The members below depend on those above: the gateway on the file name, DB on the gateway,
    // the menus on the main module. Other is built closed and opened in SetUp.
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    SqlDatabase Other;
    TdmDB DB{Gateway};
    TdmDBScope DBGlobal{&DB};
    TestMainModule Main;
    std::unique_ptr<TdmMainMenus> Menus;
    std::optional<TdmMainMenusScope> MenusGlobal;
    std::unique_ptr<TfrmCategories> Manager;
    // What StoredCategories returns right after SetUp; comparing with it shows that nothing was
    // saved.
    const QStringList Original{u"[Default category]/0"_s, u"Alpha/7001"_s, u"Empty/0"_s, u"Projects/0"_s};
};

TEST_F(CategoryDialogsTest, NewEditDeleteAndSaveWorkOnTheTreeAndStoreItInOneRequest)
{
    TfrmCategories& manager = OpenManager();
    // The four are the default category, Projects, Alpha and Empty; the count includes nodes at
    // lower levels.
    EXPECT_EQ(manager.tv->Nodes().TotalCount(), 4);
    EXPECT_TRUE(Node(Projects)->Expanded()) << "fully expanded";
    EXPECT_EQ(Node(Alpha)->Parent(), Node(Projects));
    EXPECT_FALSE(manager.btnSave->isEnabled());

    // A new category, cancelled: nothing changes.
    AnswerEditDialog(QString());
    On(Projects, &TfrmCategories::NewChildCategory);
    // Count, modified flag and Save button are checked separately, because a cancelled dialog
    // could leave any one of them changed.
    EXPECT_EQ(manager.tv->Nodes().TotalCount(), 4);
    EXPECT_FALSE(Main->Categories()->IsModified());
    EXPECT_FALSE(manager.btnSave->isEnabled());

    // A peer right after the current node, its name kept with its blanks; a child at the end.
    AnswerEditDialog(u" Books "_s);
    On(Projects, &TfrmCategories::NewPeerCategory);
    TBTreeViewNode* books = manager.tv->GetCurrentNode();
    ASSERT_NE(books, nullptr);
    // The new category's code is not known beforehand. The command leaves the new node current, so
    // its data gives the code, which is then used to find it again.
    const int booksCode = books->Data.toInt();
    EXPECT_EQ(manager.tv->Nodes().IndexOf(books), manager.tv->Nodes().IndexOf(Node(Projects)) + 1);
    EXPECT_EQ(Main->Categories()->FindByCode(booksCode)->Name(), u" Books "_s);
    EXPECT_TRUE(manager.btnSave->isEnabled());
    AnswerEditDialog(u"Beta"_s);
    On(Projects, &TfrmCategories::NewChildCategory);
    const int betaCode = manager.tv->GetCurrentNode()->Data.toInt();
    // Projects already has Alpha as a child, so being last shows that the new one was added after
    // it.
    EXPECT_EQ(Node(Projects)->Children().Last()->Data.toInt(), betaCode);

    // A blank name keeps the edit dialog open without a message.
    QueueDialogAnswer<TfrmEditCategory>([](TfrmEditCategory* Dialog) {
        // Blanks alone count as no name, although the blanks around " Books " were kept. They
        // matter for the check but are not cut from what is stored.
        Dialog->edName->setText(u"   "_s);
        Dialog->btnOK->click();
        EXPECT_TRUE(Dialog->isVisible());
        Dialog->edName->setText(u"Gamma"_s);
        // The second press, in the same answer, is what closes the dialog and lets the edit
        // command return.
        Dialog->btnOK->click();
    });
    On(betaCode, &TfrmCategories::miEditClick);
    EXPECT_EQ(Main->Categories()->FindByCode(betaCode)->Name(), u"Gamma"_s);

    // Delete: each refusal in its order, then the question.
    const struct
    {
        const char* Name;
        // Each refusal is met alone: Alpha has entry 9001 but no children, Projects has children
        // but no entries of its own, and Empty has neither, so it gets as far as the question.
        int Code;
        QString Box;
        std::optional<TMsgDlgBtn> Answer;
        bool Deleted;
    } deletes[] = {
        {"with entries, no children", Alpha, StringResources::SCategoryHasEntries(), TMsgDlgBtn::mbOK, false},
        {"with children, no entries", Projects, StringResources::SCategoryHasSubcategories(),
         TMsgDlgBtn::mbOK, false},
        {"answered No", Empty, StringResources::SConfirmDeleteCategory(), TMsgDlgBtn::mbNo, false},
        {"answered Yes", Empty, StringResources::SConfirmDeleteCategory(), TMsgDlgBtn::mbYes, true},
    };
    // The rows share one tree, so their order counts: Empty has to survive the No for the Yes to
    // have something to delete.
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.Name);
        // With earlier messages cleared, BoxTexts must hold exactly one text. A refusal followed
        // by the question would fail.
        Ui.ClearMessages();
        Ui.QueueAnswer(*d.Answer);
        On(d.Code, &TfrmCategories::miDeleteClick);
        EXPECT_EQ(Ui.BoxTexts(), QStringList{d.Box});
        // Node and category have to go or stay together; a row that deletes just one of them fails
        // here or on the next line.
        EXPECT_EQ(Node(d.Code) == nullptr, d.Deleted);
        EXPECT_EQ(Main->Categories()->FindByCode(d.Code) == nullptr, d.Deleted);
    }

    // Up to this click the changes are in the loaded tree alone; saving writes them to the
    // database and closes the dialog.
    manager.btnSave->click();
    EXPECT_EQ(manager.result(), int(QDialog::Accepted));
    EXPECT_FALSE(manager.isVisible());
    // Books is stored with its blanks and sorts first, Beta appears under its edited name Gamma
    // below Projects, and Empty is gone.
    EXPECT_EQ(StoredCategories(), (QStringList{u" Books /0"_s, u"[Default category]/0"_s, u"Alpha/7001"_s,
                                               u"Gamma/7001"_s, u"Projects/0"_s}));
    EXPECT_FALSE(Main->Categories()->IsModified());
}

TEST_F(CategoryDialogsTest, TheLastCategoryCannotGoButASubCategoryOfASingleTopCategoryCan)
{
    // The main module has to be made again to load the reduced tree, so what refers to it is taken
    // down first, in the same order as in TearDown.
    MenusGlobal.reset();
    Menus.reset();
    Main.reset();
    // The entries go too; with entry 9001 still in Alpha, the delete below would be refused for
    // that reason. Projects with its child Alpha is what remains.
    Other.Execute(u"DELETE FROM Entries; DELETE FROM Categories WHERE Code IN (1, 7003);"_s);
    Main.Make(Gateway);
    Menus = std::make_unique<TdmMainMenus>(*Main);
    MenusGlobal.emplace(Menus.get());
    TfrmCategories& manager = OpenManager();
    ASSERT_EQ(manager.tv->Nodes().TotalCount(), 2);
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    // There is a single top category, but Alpha is not it. The check for the last category must
    // not stop a subcategory from being deleted.
    On(Alpha, &TfrmCategories::miDeleteClick);
    EXPECT_EQ(Node(Alpha), nullptr);
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // Projects now has neither children nor entries, so being the only category is the one reason
    // left to refuse.
    On(Projects, &TfrmCategories::miDeleteClick);
    // The messages were not cleared, so the list still begins with the question about Alpha; the
    // last text is the one that counts.
    EXPECT_EQ(Ui.BoxTexts().last(), StringResources::SCannotDeleteOnlyCategory());
    EXPECT_NE(Node(Projects), nullptr);
}

TEST_F(CategoryDialogsTest, AnsweringNoOnCloseRevertsMovesAndNewCategoriesEverywhere)
{
    TfrmCategories& manager = OpenManager();
    // Empty dragged onto Projects, as the tree does it: the node moves, then the manager is told.
    TBTreeViewNode* empty = Node(Empty);
    // MoveTo changes the node alone. The category follows when OnMoveNode runs, so both steps are
    // needed, in this order.
    ASSERT_TRUE(empty->MoveTo(Node(Projects), TTreeViewMovePoint::mpOnto));
    manager.tv->OnMoveNode(manager.tv, empty, Node(Projects));
    EXPECT_EQ(ParentOf(Empty), Projects);
    AnswerEditDialog(u"Fresh"_s);
    // As a peer of Alpha the new category lands below Projects, so the revert has to remove a
    // nested category as well as undo a move.
    On(Alpha, &TfrmCategories::NewPeerCategory);
    const int fresh = manager.tv->GetCurrentNode()->Data.toInt();
    ASSERT_TRUE(manager.btnSave->isEnabled());

    // Cancel stays; No reverts and closes.
    Ui.QueueAnswer(TMsgDlgBtn::mbCancel);
    // Closing with unsaved changes asks first, which is why an answer is queued before each
    // reject.
    manager.reject();
    EXPECT_TRUE(manager.isVisible());
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    manager.reject();
    EXPECT_FALSE(manager.isVisible());
    // Empty is back at the top level, where it was before the move.
    EXPECT_EQ(ParentOf(Empty), 0);
    EXPECT_EQ(Main->Categories()->FindByCode(fresh), nullptr);
    EXPECT_FALSE(Main->Categories()->IsModified());
    EXPECT_EQ(StoredCategories(), Original);
    // The shared category menu is built from the tree as it is now.
    Menus->BuildCategoriesMenu();
    bool freshInMenu = false;
    // findChildren searches all levels, so an item in a submenu would be found as well.
    for (QAction* item : Menus->popCategories->findChildren<QAction*>())
        freshInMenu = freshInMenu || CategoryCodeOf(item) == fresh;
    EXPECT_FALSE(freshInMenu);
    // The nodes of the closed dialog name codes only: showing them after the revert is safe.
    manager.tv->repaint();

    // Yes on close saves.
    TfrmCategories& again = OpenManager();
    // The two answers wait in separate queues: this one is for the message box on closing, the
    // next for the edit dialog that opens before it.
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    AnswerEditDialog(u"Kept"_s);
    On(Empty, &TfrmCategories::NewChildCategory);
    again.reject();
    EXPECT_FALSE(again.isVisible());
    // Empty is a top category again after the revert, and its new child is stored under its code
    // 7003.
    EXPECT_TRUE(StoredCategories().contains(u"Kept/7003"_s));
}

TEST_F(CategoryDialogsTest, WithoutTheRightTheManagerShowsTheTreeOnlyAndSavesNothing)
{
    // The right is taken away before the manager is made, so the dialog opens without it.
    CurrentUser->SetCanManageCategories(false);
    TfrmCategories& manager = OpenManager();
    EXPECT_FALSE(manager.tv->AllowNodeMoving());
    for (QPushButton* button :
         {manager.btnNewPeer, manager.btnNewChild, manager.btnEdit, manager.btnDelete, manager.btnSave}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->isEnabled());
    }
    // A command reached anyway is refused; a change made behind the dialog's back is not saved.
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // The command is called directly, past the disabled button, so it has to check the right
    // itself. Just the refusal appears, not the question about deleting.
    On(Empty, &TfrmCategories::miDeleteClick);
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SNoRightsToManageCategories()});
    EXPECT_NE(Node(Empty), nullptr);
    // The tree now has a real change to save, so the disabled button below is due to the missing
    // right and not to an unmodified tree.
    Main->Categories()->FindByCode(Empty)->SetName(u"Renamed"_s);
    EXPECT_FALSE(manager.btnSave->isEnabled());
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // The save shows its message and then stops with EAbort, so a caller does not carry on as if
    // it had succeeded.
    EXPECT_THROW(manager.DoSaveCategories(), EAbort);
    EXPECT_EQ(StoredCategories(), Original);
    // Closing asks, and No puts the name back.
    Ui.QueueAnswer(TMsgDlgBtn::mbNo);
    manager.reject();
    EXPECT_EQ(Main->Categories()->FindByCode(Empty)->Name(), u"Empty"_s);
}

TEST_F(CategoryDialogsTest, AnEditorOnAnEntryOfADeletedCategoryRefusesToStoreIt)
{
    // Ownership passes to the test, which deletes the entry at the end, after the editor is gone.
    TEntryData* entry = Main->EntryManager()->CreateEntry(false).release();
    QFile file(entry->GetFolder() + u"note.txt"_s);
    ASSERT_TRUE(QDir().mkpath(entry->GetFolder()) && file.open(QIODevice::WriteOnly) && file.write("n") == 1);
    // The file is closed before the folder is scanned, so that its one byte is really on disk by
    // then.
    file.close();
    entry->FolderFiles().ScanFolder(entry->GetFolder());
    entry->FolderFiles().SelectAll();
    entry->SetCategory(Empty);
    // With a file selected and a title set, the missing category is the one complaint expected
    // from SaveEntry below.
    entry->SetTitle(u"Orphan"_s);
    auto editor = std::make_unique<TfrmEntry>(*Main, *Menus);
    editor->SetEntryData(entry);
    editor->SetNewMode();
    editor->show();
    EXPECT_EQ(editor->laCategory->text(), u"Empty"_s);

    TfrmCategories& manager = OpenManager();
    Ui.QueueAnswer(TMsgDlgBtn::mbYes);
    // The entry on screen has not been stored, so Empty has no entries in the database and the
    // delete gets as far as the question.
    On(Empty, &TfrmCategories::miDeleteClick);
    manager.btnSave->click();
    ASSERT_EQ(manager.result(), int(QDialog::Accepted));
    EXPECT_FALSE(StoredCategories().contains(u"Empty/0"_s));

    Ui.ClearMessages();
    Ui.QueueAnswer(TMsgDlgBtn::mbOK);
    // The editor was opened while the category existed, so saving has to look it up again rather
    // than trust what it showed.
    EXPECT_FALSE(editor->SaveEntry());
    EXPECT_EQ(Ui.BoxTexts(), QStringList{StringResources::SCategoryRequired()});
    EXPECT_EQ(editor->laCategory->text(), StringResources::SNoCategoryAssigned());
    EXPECT_EQ(entry->Category(), nullptr);
    // The editor lets go of the entry first and is then destroyed; after that the entry can be
    // deleted without anything still pointing to it.
    editor->SetEntryData(nullptr);
    editor.reset();
    delete entry;
}

TEST_F(CategoryDialogsTest, ThePickerTicksSeveralOrChoosesOne)
{
    {
        TfrmSelectCategories picker(*Main);
        picker.show();
        EXPECT_TRUE(picker.btnSelect->isEnabled()) << "several: Select with nothing ticked";
        EXPECT_TRUE(picker.SelectedCodes().isEmpty());
        picker.SetSelectedCodes({Empty, 4242, Alpha});
        // Empty comes first because it was given first, although the codes are not in ascending
        // order. 4242 drops out without disturbing the others.
        EXPECT_EQ(picker.SelectedCodes(), (QList<int>{Empty, Alpha})) << "unknown codes ignored, order kept";
        // The form for a single code gives the first of the selected ones.
        EXPECT_EQ(picker.GetSelectedCode(), Empty);
        picker.btnBrowseDownClick();
        EXPECT_EQ(picker.paShortcuts->height(), TfrmSelectCategories::ShortcutsOpenHeight);
        EXPECT_TRUE(picker.laHint->isVisible() && picker.btnBrowseUp->isVisible());
        EXPECT_FALSE(picker.btnBrowseDown->isVisible());
        picker.btnBrowseUpClick();
        EXPECT_EQ(picker.paShortcuts->height(), TfrmSelectCategories::ShortcutsClosedHeight);
        EXPECT_FALSE(picker.laHint->isVisible());
    }
    {
        TfrmSelectCategories picker(*Main);
        // The mode is set before the dialog is shown, so title and buttons are already right when
        // it appears.
        picker.SetMultiSelect(false);
        picker.show();
        EXPECT_EQ(picker.windowTitle(), StringResources::SSelectCategoryCaption());
        EXPECT_FALSE(picker.btnBrowseDown->isVisible());
        EXPECT_FALSE(picker.btnSelect->isEnabled());
        // The handler is called directly, past the disabled button, and still must not accept
        // without a choice.
        picker.btnSelectClick();
        EXPECT_TRUE(picker.isVisible()) << "nothing chosen: the dialog stays";
        const int row = picker.tv->RowOfNode(picker.tv->FindNodeByData(Projects));
        const QRect cell = picker.tv->CellRect(0, row);
        // The click goes to about three quarters of the cell's width, for example near 150 in a
        // cell 200 wide, well clear of the indent and expand button at the left.
        QTest::mouseClick(picker.tv->viewport(), Qt::LeftButton, {},
                          cell.center() + QPoint(cell.width() / 4, 0));
        EXPECT_TRUE(picker.btnSelect->isEnabled());
        EXPECT_EQ(picker.GetSelectedCode(), Projects);
    }
    // The callers' forms.
    QList<int> codes{DefaultCategory};
    QueueDialogAnswer<TfrmSelectCategories>([](TfrmSelectCategories* Picker) {
        Picker->tv->ClearSelection();
        Picker->btnSelect->click();
    });
    // Selecting with nothing ticked counts as an answer: the call returns true and empties the
    // list, which started with the default category.
    EXPECT_TRUE(SelectCategories(*Main, nullptr, codes));
    EXPECT_TRUE(codes.isEmpty());
    int code = 5;
    QueueDialogAnswer<TfrmSelectCategories>([](TfrmSelectCategories* Picker) { Picker->btnCancel->click(); });
    // Cancel returns false and leaves the caller's 5 as it was, so the caller can keep its old
    // value.
    EXPECT_FALSE(SelectCategory(*Main, nullptr, code));
    EXPECT_EQ(code, 5);
    QueueDialogAnswer<TfrmSelectCategories>([](TfrmSelectCategories* Picker) {
        Picker->tv->AddToSelection(Picker->tv->FindNodeByData(Alpha));
        // The node is selected by code and not by a click, so the button is updated by hand; Qt
        // ignores click on a disabled button.
        Picker->UpdateSelectButton();
        Picker->btnSelect->click();
    });
    EXPECT_TRUE(SelectCategory(*Main, nullptr, code));
    EXPECT_EQ(code, Alpha);
}
