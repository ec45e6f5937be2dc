/*
 * Shows the categories as a tree and turns row changes into browsing, drops into moves of entries
 * and collapsed nodes into a stored list of codes. Nodes hold codes, which CategoryOf turns into
 * categories at the moment of use. A row change browses only when the form has been shown, the
 * selection is not locked and the tree is not in an update. FDropNode is a node pointer kept
 * between drag events, so RebuildTree clears it before the nodes are replaced.
 */
#include "fCategoryBrowser.h"

#include "BTreeView.h"
#include "DBOwnerDrawnGrid.h"
#include "EngineVL.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "bClasses.h"
#include "fEntryBrowser.h"
#include "uFormColours.h"
#include "uMainLayout.h"
#include "uSideBrowserForm.h"

#include "system/Exceptions.h"

#include <QMimeData>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString SettingsKey = u"Settings\\category browser"_s;
const QString CollapsedValue = u"collapsed categories"_s;
const QString HintText = u"Click to view entries in category: [%1]"_s;
const TColor DropNodeColor = RGB(254, 221, 211);
constexpr int RowHeight = 16;
constexpr int TreeHelpContext = 4;
constexpr int LevelIndentation = 20;

// Runs Body in a settings update on this user and all computers; nothing without a store.
template <class Body> void InBrowserSettings(Body&& body)
{
    // This copy holds a share of the store, so it outlives the update even if SettingsManager
    // changes meanwhile.
    const std::shared_ptr<ISettingsManager> store = SettingsManager;
    if (!store)
        return;
    InSettingsUpdate(*store, [&] {
        store->UseThisUserAllComputers();
        store->OpenKey(SettingsKey);
        body(*store);
    });
}
} // namespace

TfrmCategoryBrowser::TfrmCategoryBrowser(TdmMain& Main, QWidget* Parent) : QWidget(Parent), FMain(Main)
{
    setObjectName(u"frmCategoryBrowser"_s);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tv = new TBTreeView(this);
    tv->setObjectName(u"tv"_s);
    tv->SetDefaultRowHeight(RowHeight);
    tv->setProperty("HelpContext", TreeHelpContext);
    tv->SetLevelIndentation(LevelIndentation);
    tv->SetShowLines(true);
    tv->SetShowBitmaps(false);
    tv->SetAllowNodeMoving(false);
    tv->SetAllowSelection(false);
    layout->addWidget(tv);

    tv->OnSelectCell = [this](TObedientScrollingGrid*, int, int ARow, bool&) { tvSelectCell(ARow); };
    // Without a category Text stays as it came in.
    tv->OnGetNodeCaption = [this](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        if (const TCategory* category = CategoryOf(Node))
            Text = category->Name();
    };
    tv->OnGetNodeHint = [this](TBTreeView*, TBTreeViewNode* Node, QString& Text) {
        if (const TCategory* category = CategoryOf(Node))
            Text = HintText.arg(category->Description());
    };
    // FListFontColor is copied from the scheme by ApplyColourScheme; until the first show it is
    // clWindowText.
    tv->OnGetFont = [this](TBTreeView*, TBTreeViewNode* Node, TFont& Font) {
        Font.Font.setBold(Node == tv->GetCurrentNode());
        Font.Color = FListFontColor;
    };
    // The test of Node keeps a null node from matching the null FDropNode there is while no drag
    // is on.
    tv->OnGetColor = [this](TBTreeView*, TBTreeViewNode* Node, TColor& Back, TColor&, TColor&) {
        if (Node && Node == FDropNode)
            Back = DropNodeColor;
    };
    tv->OnDragOver = [this](TObedientScrollingGrid*, QObject* Source, const QMimeData* Data, int X, int Y,
                            bool& Accept) { Accept = tvDragOver(Source, Data, X, Y); };
    tv->OnDragDrop = [this](TObedientScrollingGrid*, QObject* Source, const QMimeData* Data, int X, int Y) {
        tvDragDrop(Source, Data, X, Y);
    };
    // Drag-leave events go to the viewport rather than to this form, so eventFilter has to watch
    // it.
    tv->viewport()->installEventFilter(this);
    // A row that becomes current during this fill does not browse, as FShown is still false.
    FillTree();
}

TfrmCategoryBrowser::~TfrmCategoryBrowser()
{
    // An exception that left a destructor would end the program, so a failing save is caught here.
    try {
        SaveCollapsedCategories();
    } catch (const Exception&) {
        // The form goes in any case; the collapsed categories stored before stay.
    }
    FDropNode = nullptr;
}

void TfrmCategoryBrowser::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Spontaneous shows come from the window system, for example after minimising; running
    // FormShow for them would browse the same category again.
    if (!Event->spontaneous())
        FormShow();
}

bool TfrmCategoryBrowser::eventFilter(QObject* Watched, QEvent* Event)
{
    // A drag that leaves the tree, or is cancelled over it, ends its part here.
    if (Watched == tv->viewport() && Event->type() == QEvent::DragLeave)
        tvEndDrag();
    // The event is only watched, so the tree still gets it.
    return QWidget::eventFilter(Watched, Event);
}

void TfrmCategoryBrowser::FormShow()
{
    ApplyColourScheme();
    FDropNode = nullptr;
    // Set before the call below, which would otherwise return at once; that call browses the row
    // that became current before the show.
    FShown = true;
    tvSelectCell(tv->Row());
}

TCategory* TfrmCategoryBrowser::CategoryOf(const TBTreeViewNode* Node) const
{
    const TCategories* tree = FMain.Categories();
    if (!Node || !tree)
        return nullptr;
    // toInt gives 0 both for a code of 0 and for data that is no number; only isCode tells them
    // apart.
    bool isCode = false;
    const int code = Node->Data.toInt(&isCode);
    return isCode ? tree->FindByCode(code) : nullptr;
}

void TfrmCategoryBrowser::FillTree()
{
    {
        // The inner block ends this update before LoadCollapsedCategories starts its own.
        TTreeViewUpdate update(tv);
        tv->Clear();
        if (const TCategories* tree = FMain.Categories())
            FillCategoryTree(tv->Nodes(), *tree);
        // Loading only collapses, so the tree must be fully open first: with 3 and 8 stored, those
        // two nodes close and the others stay open.
        tv->ExpandAll();
    }
    LoadCollapsedCategories();
}

void TfrmCategoryBrowser::RebuildTree()
{
    // The collapsed state passes through the settings store, from which FillTree reads it back;
    // without a store the rebuilt tree stays expanded.
    SaveCollapsedCategories();
    FDropNode = nullptr; // before its node goes
    FillTree();
}

void TfrmCategoryBrowser::LockSelection()
{
    ++FLockCount;
    FLockedCategory = GetCurrentCategoryCode();
}

void TfrmCategoryBrowser::UnlockSelection()
{
    // The way back is taken while the count is still above zero, so tvSelectCell drops the row
    // change; counting down first could browse.
    if (FLockedCategory != -1)
        tv->GotoNode(tv->FindNodeByData(FLockedCategory));
    // An unlock without a lock must not take the count to -1, from where the next lock would only
    // reach 0 and hold nothing back.
    if (FLockCount > 0)
        --FLockCount;
}

int TfrmCategoryBrowser::GetCurrentCategoryCode() const
{
    const TCategory* category = CategoryOf(tv->GetCurrentNode());
    return category ? category->Code() : -1;
}

void TfrmCategoryBrowser::SelectCategory(int Code)
{
    // -1 is what GetCurrentCategoryCode gives for no category, so its result can be passed back
    // here unchecked.
    TBTreeViewNode* node = Code == -1 ? nullptr : tv->FindNodeByData(Code);
    // Refuses a missing node as well as one whose category has left the module's tree.
    if (CategoryOf(node))
        tv->GotoNode(node);
}

TBTreeViewNode* TfrmCategoryBrowser::NodeAt(int X, int Y) const
{
    int col = -1;
    int row = -1;
    tv->MouseToCell(X, Y, col, row);
    return row < 0 ? nullptr : tv->NodeAtRow(row);
}

TCategory* TfrmCategoryBrowser::CategoryAt(int X, int Y) const
{
    return CategoryOf(NodeAt(X, Y));
}

void TfrmCategoryBrowser::SaveCollapsedCategories()
{
    QList<int> codes;
    for (TTreeNodesIterator all(tv->Nodes(), true, false); !all.IsDone(); all.Next()) {
        const TBTreeViewNode* node = all.CurrentItem();
        if (const TCategory* category = CategoryOf(node); category && !node->Expanded())
            codes.append(category->Code());
    }
    // An empty list is written too; otherwise categories expanded since the last save would
    // collapse again on the next load.
    InBrowserSettings([&](ISettingsManager& Store) {
        Store.WriteString(CollapsedValue, IntListToCommaText(codes), OpenedSettingsKey);
    });
}

void TfrmCategoryBrowser::LoadCollapsedCategories()
{
    QString text;
    InBrowserSettings([&](ISettingsManager& Store) {
        text = Store.ReadString(CollapsedValue, QString(), OpenedSettingsKey);
    });
    QList<int> codes;
    CommaTextToIntList(text, codes);
    if (codes.isEmpty())
        return;
    // The set drops codes stored twice, and a stored code whose category is gone simply matches no
    // node.
    const QSet<int> collapsed(codes.begin(), codes.end());
    TTreeViewUpdate update(tv);
    for (TTreeNodesIterator all(tv->Nodes(), true, false); !all.IsDone(); all.Next())
        if (const TCategory* category = CategoryOf(all.CurrentItem());
            category && collapsed.contains(category->Code()))
            all.CurrentItem()->Collapse();
}

void TfrmCategoryBrowser::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    ApplyFormColours(*this, colours);
    FListFontColor = colours.FColourListFont;
    ApplyTreeColours(*tv, colours);
    ApplyColourSchemeToForm(this);
}

void TfrmCategoryBrowser::tvSelectCell(int ARow)
{
    if (!FShown || FLockCount > 0 || tv->IsUpdating())
        return;
    const TCategory* category = CategoryOf(tv->NodeAtRow(ARow));
    if (!category || !OnBrowseCategory)
        return;
    // The object needs a name to live until the method ends; an unnamed result would be destroyed
    // before the browsing starts.
    const std::unique_ptr<ICursorRestore> busy = UiServices().BusyCursor(crAppStart);
    OnBrowseCategory(category->Code());
}

bool TfrmCategoryBrowser::IsEntryDrag(QObject* Source, const QMimeData* Data) const
{
    const TfrmEntryBrowser* entries = MainEntryBrowser ? MainEntryBrowser() : nullptr;
    // Both the source and the format must fit: other data from the entry grid is refused, and so
    // is the same format from another widget.
    return entries && Source && Source == static_cast<QObject*>(entries->gr) && Data &&
           Data->hasFormat(EntryDragMimeType);
}

bool TfrmCategoryBrowser::tvDragOver(QObject* Source, const QMimeData* Data, int X, int Y)
{
    if (!IsEntryDrag(Source, Data))
        return false;
    // The drag is accepted over empty space too, where node is null; tvDragDrop then finds no
    // category and moves nothing.
    TBTreeViewNode* node = NodeAt(X, Y);
    if (node != FDropNode) {
        // The old node is repainted to lose its colour and the new one to gain it, and only on a
        // change, as drag-over events keep coming while the mouse moves.
        tv->InvalidateNode(FDropNode);
        FDropNode = node;
        tv->InvalidateNode(FDropNode);
    }
    return true;
}

void TfrmCategoryBrowser::tvDragDrop(QObject* Source, const QMimeData* Data, int X, int Y)
{
    // The mark goes before the tests below, so a drop that is turned down leaves no coloured node
    // behind.
    tv->InvalidateNode(FDropNode);
    FDropNode = nullptr;
    if (!IsEntryDrag(Source, Data))
        return;
    const TCategory* category = CategoryAt(X, Y);
    if (!category)
        return;
    const int code = category->Code();
    // A drop on the current category moves nothing. IsEntryDrag has already shown that
    // MainEntryBrowser is set and gives a browser.
    if (code != GetCurrentCategoryCode())
        MainEntryBrowser()->MoveMarkedEntriesToCategory(code);
}

void TfrmCategoryBrowser::tvEndDrag()
{
    if (!FDropNode)
        return;
    // FDropNode is null before the repaint, so OnGetColor no longer finds the mark.
    TBTreeViewNode* node = std::exchange(FDropNode, nullptr);
    tv->InvalidateNode(node);
}

std::unique_ptr<ISideBrowserForm> CreateCategorySideBrowser(QWidget* Parent, TGenericBrowser& Host,
                                                            TdmMain& Main)
{
    auto* form = new TfrmCategoryBrowser(Main, Parent);
    // Host is captured by reference and must outlive the form; its entry browser is asked for at
    // each use, not stored.
    form->OnBrowseCategory = [&Host](int Code) { Host.BrowseCategory(Code); };
    form->MainEntryBrowser = [&Host] { return Host.EntryBrowser(); };
    return std::make_unique<
        TSideBrowserForm<TfrmCategoryBrowser, &TfrmCategoryBrowser::GetCurrentCategoryCode,
                         &TfrmCategoryBrowser::SelectCategory>>(form);
}
