#pragma once

#include "dMainVL.h"

#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;
class TBTreeView;
class TBTreeViewNode;
class TCategory;
class TGenericBrowser;
class TfrmEntryBrowser;
class ISideBrowserForm;

// The whole category tree in the main window's side panel. Making a category current lists its entries
// in the entry browser (OnBrowseCategory); marked entries dragged from the main window's entry grid and
// dropped on a category move there; the categories the user collapsed stay collapsed from one run to
// the next (this user, all computers).
//
// Nodes keep category codes; the category of a node is looked up in the main data module's tree each
// time it is needed, so a rebuilt or changed tree never leaves a node pointing at a freed category.
class TfrmCategoryBrowser final : public QWidget, public IColourSchemeClient
{
    Q_OBJECT

public:
    // The tree and the colours of Main.
    explicit TfrmCategoryBrowser(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmCategoryBrowser() override;

    // Fills the tree from the main data module's categories, all expanded but the stored collapsed ones.
    void FillTree();
    // The tree again from the categories (after they were managed), collapsed ones kept.
    void RebuildTree();
    // While locked, making a category current does not browse; the unlock makes the category that was
    // current at the first lock current again, without browsing.
    void LockSelection();
    void UnlockSelection();
    // The code of the current row's category; -1 without one.
    int GetCurrentCategoryCode() const;
    // Makes the category current, expanding its branch, which browses it; nothing for -1 or an unknown
    // code.
    void SelectCategory(int Code);
    TBTreeViewNode* NodeAt(int X, int Y) const;
    // The category of the node under the point; nullptr without one.
    TCategory* CategoryAt(int X, int Y) const;
    void SaveCollapsedCategories();
    void LoadCollapsedCategories();
    void ApplyColourScheme() override;

    // The drag handlers of the tree: only marked entries dragged from the main window's entry grid
    // (with their private type) are taken.
    bool tvDragOver(QObject* Source, const QMimeData* Data, int X, int Y);
    void tvDragDrop(QObject* Source, const QMimeData* Data, int X, int Y);
    // Clears the drop mark: the drag ended or left the tree (also when the entry grid calls it).
    void tvEndDrag();
    TBTreeViewNode* DropNode() const noexcept { return FDropNode; }

    // Lists a category in the entry browser (the side-browser host's BrowseCategory).
    std::function<void(int Code)> OnBrowseCategory;
    // The main window's entry browser, whose grid is the one source of entry drops; the side-browser
    // host's, as CreateCategorySideBrowser sets it (without one, no entry drops are taken).
    std::function<TfrmEntryBrowser*()> MainEntryBrowser;

    TBTreeView* tv = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void tvSelectCell(int ARow);
    TCategory* CategoryOf(const TBTreeViewNode* Node) const;
    bool IsEntryDrag(QObject* Source, const QMimeData* Data) const;

    TdmMain& FMain;
    TBTreeViewNode* FDropNode = nullptr;
    bool FShown = false;
    int FLockCount = 0;
    int FLockedCategory = -1;
    TColor FListFontColor = clWindowText;
};

// The side-browser form of the category browser of Main, parented to Parent, browsing through Host.
std::unique_ptr<ISideBrowserForm> CreateCategorySideBrowser(QWidget* Parent, TGenericBrowser& Host,
                                                            TdmMain& Main);
