/*
 * Lets the user edit the main data module's category tree in place, then save everything or roll
 * it back. The view's nodes hold only category codes, and captions and hints are fetched through
 * CategoryOf. Commands change the shared categories at once, so leaving without saving needs the
 * snapshot taken at creation, from which RevertChanges rebuilds record set, categories and view. A
 * subscription to the record set keeps the Save button in step. Closing by button, Esc or close
 * box ends in done(), which lets FormCloseQuery decide.
 */
#include "fCategories.h"

#include "BTreeView.h"
#include "CoolMenu.h"
#include "EngineVL.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "fEditCategory.h"
#include "uDatabaseRequests.h"
#include "uFormColours.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int CategoriesHelpContext = 48;

// 0 stands for "no category" throughout the dialog: a null node gives it, and so does data that is
// not a number.
int CodeOf(const TBTreeViewNode* Node)
{
    return Node ? Node->Data.toInt() : 0;
}
} // namespace

TfrmCategories::TfrmCategories(TdmMain& Main, QWidget* Parent) : TFrmStatusBar(Parent), FMain(Main)
{
    setObjectName(u"frmCategories"_s);
    setWindowTitle(u"Manage categories"_s);
    setProperty("HelpContext", CategoriesHelpContext);
    setMinimumSize(420, 320);
    resize(480, 420);

    tv = new TBTreeView(this);
    tv->setObjectName(u"tv"_s);
    tv->SetAllowSelection(false);
    tv->SetShowLines(true);
    tv->SetLevelIndentation(20);
    tv->SetDefaultRowHeight(16);
    // Nodes are added with empty texts, so what the view shows comes from the category itself and
    // a rename needs a repaint only.
    tv->OnGetNodeCaption = [this](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        const TCategory* category = CategoryOf(Node);
        Text = category ? category->Name() : QString();
    };
    tv->OnGetNodeHint = [this](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        const TCategory* category = CategoryOf(Node);
        Text = category ? category->Description() : QString();
    };
    tv->OnGetFont = [this](TBTreeView*, TBTreeViewNode*, TFont& Font) {
        Font.Color = FMain.Colours().FColourListFont;
    };
    tv->OnMoveNode = [this](TBTreeView*, TBTreeViewNode* Moved, TBTreeViewNode* NewParent) {
        tvMoveNode(Moved, NewParent);
    };

    btnNewPeer = DialogButton(u"New category"_s, u"btnNewPeer"_s, this,
                              u"Create a new category below the currently selected category"_s);
    btnNewChild =
        DialogButton(u"New subcategory"_s, u"btnNewChild"_s, this,
                     u"Create a new category as a subcategory of the currently selected category"_s);
    btnEdit = DialogButton(u"Edit"_s, u"btnEdit"_s, this);
    btnDelete = DialogButton(u"Delete"_s, u"btnDelete"_s, this);
    btnSave =
        DialogButton(u"Save"_s, u"btnSave"_s, this, u"Saves changes to categories and exits this form"_s);
    // Stays off until an event of the record set makes UpdateSaveButton find a modified tree.
    btnSave->setEnabled(false);
    btnCancel =
        DialogButton(u"Exit"_s, u"btnCancel"_s, this, u"Exits without saving changes to categories"_s);
    connect(btnNewPeer, &QPushButton::clicked, this, &TfrmCategories::NewPeerCategory);
    connect(btnNewChild, &QPushButton::clicked, this, &TfrmCategories::NewChildCategory);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmCategories::miEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCategories::miDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmCategories::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    pop = new TCoolPopupMenu(this);
    pop->setObjectName(u"pop"_s);
    miNewChild = pop->addAction(u"New child category"_s, this, &TfrmCategories::NewChildCategory);
    miNewChild->setObjectName(u"miNewChild"_s);
    miNewPeer = pop->addAction(u"New peer category"_s, this, &TfrmCategories::NewPeerCategory);
    miNewPeer->setObjectName(u"miNewPeer"_s);
    pop->addSeparator()->setObjectName(u"N1"_s);
    miEdit = pop->addAction(u"Edit"_s, this, &TfrmCategories::miEditClick);
    miEdit->setObjectName(u"miEdit"_s);
    miDelete = pop->addAction(u"Delete"_s, this, &TfrmCategories::miDeleteClick);
    miDelete->setObjectName(u"miDelete"_s);
    pop->HookItems();
    tv->OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState, int X, int Y,
                             bool& Handled) {
        // Other buttons, and users without the right, leave Handled untouched, so no menu opens
        // for them.
        if (Button != Qt::RightButton || !FCanManage)
            return;
        int col = -1;
        int row = -1;
        tv->MouseToCell(X, Y, col, row);
        // The menu commands work on the current node, so the node under the pointer is made
        // current first. Where there is none, the current node stays and the menu applies to it.
        if (TBTreeViewNode* node = tv->NodeAtRow(row))
            tv->GotoNode(node);
        pop->popup(tv->mapToGlobal(QPoint(X, Y)));
        Handled = true;
    };

    auto* body = new QWidget(this);
    auto* layout = new QHBoxLayout(body);
    layout->addWidget(tv, 1);
    auto* buttons = new QVBoxLayout;
    for (TResBitBtn* button : {btnNewPeer, btnNewChild, btnEdit, btnDelete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    AddAboveHintBar(body, 1);
    // Must come last: FormCreate uses tv and the buttons. Called from the constructor, it runs
    // this class's override.
    FormCreate();
}

TfrmCategories::~TfrmCategories()
{
    // The callback captures this and must not outlive the dialog. FSubscribed is null when there
    // was no record set or it was destroyed first.
    if (FSubscribed)
        FSubscribed->Unsubscribe(FSubscription);
    DestroyForm();
}

TCategories* TfrmCategories::Tree() const
{
    return FMain.Categories();
}

TClientDataSet* TfrmCategories::DataSet() const
{
    TCategories* tree = Tree();
    return tree ? tree->DataSet() : nullptr;
}

// Searching by code each time means a node never keeps a pointer that a deletion or the reload in
// RevertChanges would leave dangling.
TCategory* TfrmCategories::CategoryOf(const TBTreeViewNode* Node) const
{
    const TCategories* tree = Tree();
    const int code = CodeOf(Node);
    return tree && code != 0 ? tree->FindByCode(code) : nullptr;
}

void TfrmCategories::FormCreate()
{
    TFrmStatusBar::FormCreate();
    // Read once to set up the controls; RefusedWithoutRight asks the user object again before each
    // change.
    FCanManage = FMain.User().CanManageCategories();
    tv->SetAllowNodeMoving(FCanManage);
    for (TResBitBtn* button : {btnNewPeer, btnNewChild, btnEdit, btnDelete})
        button->setEnabled(FCanManage);
    // Taken before the user can change anything, so it is the state that No at closing returns to.
    SaveOriginalState();
    if (TClientDataSet* data = DataSet()) {
        FSubscribed = data;
        FSubscription = data->Subscribe([this](TDataSetEvent Event, TField*) {
            // A dying record set clears the pointer, so the destructor does not unsubscribe from
            // it. Every other event may have changed the data and refreshes the Save button.
            if (Event == TDataSetEvent::Destroying)
                FSubscribed = nullptr;
            else
                UpdateSaveButton();
        });
    }
    FillTree();
}

void TfrmCategories::FormShow()
{
    TFrmStatusBar::FormShow();
    ApplyColourScheme();
}

void TfrmCategories::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    ApplyTreeColours(*tv, colours);
    ApplyColourSchemeToForm(this);
}

void TfrmCategories::FillTree()
{
    // Lives until the method returns, so clearing, filling and expanding fall within one update
    // scope.
    TTreeViewUpdate update(tv);
    tv->Clear();
    if (const TCategories* tree = Tree())
        FillCategoryTree(tv->Nodes(), *tree);
    tv->ExpandAll();
}

// Called at creation and again after each successful save, so a later revert goes back to the last
// saved state.
void TfrmCategories::SaveOriginalState()
{
    if (TClientDataSet* data = DataSet())
        cdsOriginalState.SetData(data->Data());
}

void TfrmCategories::RestoreOriginalState()
{
    // The Active test covers a snapshot that was never taken because there was no record set at
    // creation.
    if (TClientDataSet* data = DataSet(); data && cdsOriginalState.Active())
        data->SetData(cdsOriginalState.Data());
}

void TfrmCategories::UpdateSaveButton()
{
    const TCategories* tree = Tree();
    btnSave->setEnabled(FCanManage && tree && tree->IsModified());
}

bool TfrmCategories::RefusedWithoutRight() const
{
    // Both must hold: a right withdrawn while the dialog is open takes effect at once, while one
    // granted meanwhile does not count until it is opened again.
    if (FCanManage && FMain.User().CanManageCategories())
        return false;
    MessageDlg(StringResources::SNoRightsToManageCategories(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK,
               const_cast<TfrmCategories*>(this));
    return true;
}

int TfrmCategories::AddEditedCategory(TCategories& Owner, int Index)
{
    auto fresh = std::make_unique<TCategory>(0, u'<' + StringResources::SNewCategoryCaption() + u'>');
    // The category joins the tree before the dialog opens, because TfrmEditCategory finds it there
    // by code and could not store into it otherwise.
    const int code = Owner.AddCategory(std::move(fresh), Index)->Code();
    TfrmEditCategory dialog(FMain, this);
    dialog.NewCategory(code);
    // On any other result the category is looked up again by code, since the modal dialog ran in
    // between, and is deleted through whichever list owns it by then.
    if (RunModal(dialog) == QDialog::Accepted)
        return code;
    // The category goes again with its row; the log keeps nothing of it.
    if (TCategory* added = Tree()->FindByCode(code))
        added->Owner()->DeleteCategory(added);
    return 0;
}

void TfrmCategories::NewPeerCategory()
{
    TBTreeViewNode* node = tv->GetCurrentNode();
    TCategory* current = CategoryOf(node);
    // The node is tested first, so the warning about the right appears only when there is
    // something to act on. Without a current category, as in an empty tree, the command does
    // nothing.
    if (!current || RefusedWithoutRight())
        return;
    TCategories& owner = *current->Owner();
    // The new category goes right after the current one: with the current at index 2 it is
    // inserted at 3. The node below is placed by the same rule in its own list, which keeps both
    // orders alike.
    const int code = AddEditedCategory(owner, owner.IndexOf(current) + 1);
    if (code == 0)
        return;
    TBTreeViewNodes& siblings = *node->List();
    TBTreeViewNode* added = siblings.Add(QString(), QString(), code, siblings.IndexOf(node) + 1);
    tv->GotoNode(added);
}

void TfrmCategories::NewChildCategory()
{
    TBTreeViewNode* node = tv->GetCurrentNode();
    TCategory* current = CategoryOf(node);
    if (!current || RefusedWithoutRight())
        return;
    const int code = AddEditedCategory(current->Children(), -1);
    if (code == 0)
        return;
    TBTreeViewNode* added = node->Children().Add(QString(), QString(), code);
    // Opens the parent so that the new node is visible when it becomes current.
    node->Expand();
    tv->GotoNode(added);
}

void TfrmCategories::miEditClick()
{
    TBTreeViewNode* node = tv->GetCurrentNode();
    if (!CategoryOf(node) || RefusedWithoutRight())
        return;
    TfrmEditCategory dialog(FMain, this);
    dialog.EditCategory(CodeOf(node));
    // The caption is read from the category on painting, so redrawing this one node shows the new
    // name.
    if (RunModal(dialog) == QDialog::Accepted)
        tv->InvalidateNode(node);
}

void TfrmCategories::miDeleteClick()
{
    TBTreeViewNode* node = tv->GetCurrentNode();
    TCategory* category = CategoryOf(node);
    if (!category || RefusedWithoutRight())
        return;
    // Returns void, so "return refuse(...)" shows the reason and leaves the method in one
    // statement.
    const auto refuse = [this](const QString& Text) {
        MessageDlg(Text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    };
    const int code = category->Code();
    bool hasEntries = false;
    // The connection is asked for entries, since the tree does not tell. The wait cursor is local
    // to the try block and is gone before the handler shows its message; a failed query ends the
    // deletion.
    try {
        const TCursorRestore busy(Qt::WaitCursor);
        hasEntries = FMain.Connection().CategoryHasEntries(code);
    } catch (const Exception& error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    if (hasEntries)
        return refuse(StringResources::SCategoryHasEntries());
    // Subcategories are not deleted along with their parent; they have to be moved or deleted
    // first.
    if (node->HasChildren())
        return refuse(StringResources::SCategoryHasSubcategories());
    // Counts the nodes of all levels, so the last remaining category is kept.
    if (tv->Nodes().TotalCount() == 1)
        return refuse(StringResources::SCannotDeleteOnlyCategory());
    if (!ConfirmYesNo(StringResources::SConfirmDeleteCategory(), this))
        return;
    // Looked up again: nothing kept from before the questions.
    if (TCategory* gone = CategoryOf(node))
        gone->Owner()->DeleteCategory(gone);
    // The node goes last, because the lookup above still reads the code from it.
    tv->DeleteNode(node);
}

void TfrmCategories::tvMoveNode(TBTreeViewNode* NodeMoved, TBTreeViewNode* NewParentNode)
{
    TCategory* moved = CategoryOf(NodeMoved);
    TCategories* tree = Tree();
    if (!moved || !tree)
        return;
    // A null parent means the node was dropped at the top level; the category then goes to the
    // tree itself instead of a parent's children.
    TCategory* parent = NewParentNode ? CategoryOf(NewParentNode) : nullptr;
    TCategories& owner = parent ? parent->Children() : *tree;
    // The position is that of the node in the list it belongs to now, or -1 when it has no list.
    const int index = NodeMoved->List() ? NodeMoved->List()->IndexOf(NodeMoved) : -1;
    moved->MoveTo(owner, index);
}

void TfrmCategories::DoSaveCategories()
{
    // The user has already seen the warning, so EAbort tells the callers to stop without another
    // message.
    if (RefusedWithoutRight())
        throw EAbort();
    TClientDataSet* data = DataSet();
    // Nothing to save is a normal return, so btnSaveClick goes on to close the dialog.
    if (!data || !Tree()->IsModified())
        return;
    const TCursorRestore busy(Qt::WaitCursor);
    QVariantList deltas = BuildDeltaArray({data});
    // value(0) also yields a null variant for an empty list, so both that and a null delta end
    // here without a request.
    if (deltas.value(0).isNull())
        return;
    // The order matters: if this throws, the change log is still whole and the user can try again.
    // Only after success is the log merged, and the new snapshot then holds the merged state.
    FMain.Connection().ApplyCategories(deltas);
    data->MergeChangeLog();
    SaveOriginalState();
}

void TfrmCategories::btnSaveClick()
{
    try {
        // EAbort has its own handler ahead of the general one, so a refusal already announced is
        // not reported twice.
        DoSaveCategories();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    // accept() also passes through done() and its question, which stays away only if the tree no
    // longer counts as modified.
    accept();
}

void TfrmCategories::RevertChanges()
{
    TCategories* tree = Tree();
    if (!tree || !DataSet())
        return;
    TMostUsedCategories* mostUsed = FMain.MostUsedCategories();
    // SaveRecent runs while the categories still exist, and Load only once they are built again;
    // keep the two calls on either side of the reload.
    if (mostUsed)
        mostUsed->SaveRecent();
    // The record set must be restored first, since the tree is loaded from it. The view is filled
    // last, because its nodes may carry codes of categories that are gone.
    RestoreOriginalState();
    tree->Clear();
    tree->Load(0, DataSet());
    if (mostUsed)
        mostUsed->Load();
    FillTree();
}

bool TfrmCategories::FormCloseQuery()
{
    const TCategories* tree = Tree();
    if (!tree || !tree->IsModified())
        return true;
    switch (MessageDlg(StringResources::SConfirmSaveCategoryChanges(), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this)) {
    case TMsgDlgBtn::mbYes:
        try {
            DoSaveCategories();
        } catch (const EAbort&) {
            // Refused or failed, the save keeps the dialog open and the pending changes with it.
            return false;
        } catch (const Exception& error) {
            MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
            return false;
        }
        return true;
    case TMsgDlgBtn::mbNo:
        RevertChanges();
        return true;
    // Cancel, like any answer other than Yes or No, keeps the dialog open with its changes.
    default:
        return false;
    }
}

// accept() and reject() both arrive here, so skipping the base call is what keeps the dialog open.
void TfrmCategories::done(int Result)
{
    if (FormCloseQuery())
        TFrmStatusBar::done(Result);
}

void TfrmCategories::closeEvent(QCloseEvent* Event)
{
    // The close box goes through done() as Esc does, so the question is asked once.
    Event->ignore();
    // The ignored event closes nothing by itself; reject() hides the dialog if done() allows it,
    // and on Cancel the window stays.
    reject();
}
