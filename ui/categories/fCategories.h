#pragma once

#include "dMainVL.h"
#include "dataset/ClientDataSet.h"
#include "fStatusBar.h"

class QAction;
class TBTreeView;
class TBTreeViewNode;
class TCategory;
class TCategories;
class TCoolPopupMenu;
class TResBitBtn;

// The category manager: the category tree of its main data module, fully expanded, where the user adds,
// edits, deletes and moves categories and then saves them all in one request, or leaves them as they
// were when the dialog opened. Every node holds the code of its category, looked up whenever it is
// shown or used. A user without the right to manage categories sees the tree only: New, Edit, Delete,
// Save, the node drag and the menu are off, and each command checks the right again. The user is the
// module's (TdmMain::User).
class TfrmCategories final : public TFrmStatusBar, public IColourSchemeClient
{
    Q_OBJECT

public:
    // Main: the module whose categories the manager edits, saves through its connection and whose
    // colours it shows; it must outlive the manager.
    explicit TfrmCategories(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmCategories() override;

    void ApplyColourScheme() override;

    // The commands of the buttons and the menu; each works on the current node.
    void NewPeerCategory();
    void NewChildCategory();
    void miEditClick();
    void miDeleteClick();
    // Sends the pending changes of the categories' record set to the database (one transaction) and
    // merges them; a database error is raised. Refused without the right.
    void DoSaveCategories();
    // The record set as it was when the dialog opened, and the tree built again from it.
    void RevertChanges();
    // The question of a close with changes: Yes saves, No reverts, Cancel stays. True when the dialog
    // may close.
    bool FormCloseQuery();
    // Fills the tree from the categories, every node expanded.
    void FillTree();
    // The category of a node; nullptr for none or one no longer in the tree.
    TCategory* CategoryOf(const TBTreeViewNode* Node) const;
    bool CanManage() const noexcept { return FCanManage; }

    TBTreeView* tv = nullptr;
    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;
    TResBitBtn* btnNewPeer = nullptr;
    TResBitBtn* btnNewChild = nullptr;
    TResBitBtn* btnDelete = nullptr;
    TResBitBtn* btnEdit = nullptr;
    TCoolPopupMenu* pop = nullptr;
    QAction* miNewChild = nullptr;
    QAction* miNewPeer = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDelete = nullptr;
    // The snapshot of the categories' record set, change log included.
    TClientDataSet cdsOriginalState;

protected:
    void FormCreate() override;
    void FormShow() override;
    void done(int Result) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    TCategories* Tree() const;
    TClientDataSet* DataSet() const;
    void SaveOriginalState();
    void RestoreOriginalState();
    void UpdateSaveButton();
    // A new category named "<New category>" in Owner at Index, edited at once; its code on OK, else 0
    // (the category is removed again).
    int AddEditedCategory(TCategories& Owner, int Index);
    void tvMoveNode(TBTreeViewNode* NodeMoved, TBTreeViewNode* NewParentNode);
    void btnSaveClick();
    bool RefusedWithoutRight() const;

    TdmMain& FMain;
    bool FCanManage = false;
    int FSubscription = 0;
    TClientDataSet* FSubscribed = nullptr;
};
