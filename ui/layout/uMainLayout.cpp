/*
 * Drives the main window's layout: the side browser on the left, the entry list, the task pane and
 * the toolbar. TMainLayoutManager builds these parts, passes window commands on to them and hands
 * one snapshot of command states to the pane and the toolbar. The side-browser host makes a form
 * on first use and destroys it on closing, keeping its current code, and for categories and
 * bookmark sets the current entry, so that reopening returns there. VisibleBrowser, BrowserState
 * and BrowserWidth are shared by showing, minimising, saving and loading. The entry browser must
 * outlive the saving, because closing a form reads the current entry from it.
 */
#include "uMainLayout.h"

#include "BTreeView.h"
#include "CustomDrawnSplitter.h"
#include "FileOp.h"
#include "bClasses.h"
#include "dSearch.h"
#include "fEntryBrowser.h"
#include "fTaskAssistant.h"
#include "uLayoutSettings.h"
#include "uToolbarAssistant.h"

#include <QAction>
#include <QScopeGuard>

#include <QFrame>
#include <QLayout>

using namespace Qt::StringLiterals;

namespace {
// These texts name the key and the values in the settings store. After a change to one of them, a
// choice stored under the old name is no longer found and its default applies.
const QString LayoutKey = u"Layout"_s;
const QString BrowserStateValue = u"Browser state"_s;
const QString BrowserWidthValue = u"Browser width"_s;
const QString VisibleBrowserValue = u"Visible browser"_s;
const QString LastSetValue = u"Last bookmark set browsed"_s;
const QString LastSetEntryValue = u"Last bookmark set current entry"_s;
const QString LastCategoryValue = u"Last category browsed"_s;
const QString LastCategoryEntryValue = u"Last category current entry"_s;
// The left width while minimised. SplitterMoved does not record it and LoadSettings does not
// accept it, so it never replaces the width to restore.
constexpr int MinimizedWidth = 1;
constexpr int BrowsePanelMinimum = 120;
// The Browse menu's item of each kind of side browser, and the entry browser's sort menu.
const QString BrowseItems[4] = {QString(), u"miBrowseByCategory"_s, u"miBrowseByBook"_s,
                                u"miBrowseByBookmarkSet"_s};
const QString SearchItem = u"miSearch"_s;
const QString SortMenu = u"miSort"_s;

// Runs Body in a settings update on this user and this computer, key "Layout"; nothing without a store.
template <class Body> void InLayoutKey(Body&& body)
{
    InLayoutSettings(TLayoutScope::ThisUserThisComputer, LayoutKey, std::forward<Body>(body));
}
} // namespace

// ---- the side-browser host -----------------------------------------------------------------------------

TGenericBrowser::TGenericBrowser(TMainLayoutManager& Owner) : TLayoutSizeableElement(Owner) {}

TGenericBrowser::~TGenericBrowser() = default;

// Gives the form already made for Kind and never makes one. A kind outside the three browsers
// gives null, so callers can pass VisibleBrowser as it is, even when nothing shows.
ISideBrowserForm* TGenericBrowser::Form(int Kind) const
{
    return Kind >= sbCategories && Kind <= sbBookmarkSets ? FForms[Kind].get() : nullptr;
}

TfrmEntryBrowser* TGenericBrowser::EntryBrowser() const
{
    return FLayoutManager.EntryBrowser();
}

// Makes the form on first use and hands back the same one until CloseForm. Kind must be one of the
// three browsers, since it indexes the arrays unchecked; the result is null for a kind without a
// factory.
ISideBrowserForm* TGenericBrowser::GetForm(int Kind)
{
    if (!FForms[Kind] && Factories[Kind]) {
        QFrame* panel = FLayoutManager.Window().SidePanel();
        FForms[Kind] = Factories[Kind](panel, *this);
        if (QWidget* widget = FForms[Kind]->Widget()) {
            panel->layout()->addWidget(widget);
            // A form made while the panel is minimised starts disabled, as the minimise would have left it.
            widget->setEnabled(!FLayoutManager.Window().VerticalSplitter()->Minimized());
        }
    }
    return FForms[Kind].get();
}

// Destroys the form of Kind after remembering where it stood. The entry is read from the entry
// list, so this has to run before another browser fills that list. For books just the book is
// kept.
void TGenericBrowser::CloseForm(int Kind)
{
    // Taking the form out of the array first makes Form(Kind) answer null for the rest of the
    // closing.
    std::unique_ptr<ISideBrowserForm> form = std::move(FForms[Kind]);
    if (!form)
        return;
    TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser();
    const int entry = entries ? entries->GetCurrentEntryCode() : 0;
    switch (Kind) {
    case sbCategories:
        FLastCategory = form->CurrentCode();
        FLastCategoryEntry = entry;
        break;
    case sbBooks:
        FLastBook = form->CurrentCode();
        break;
    case sbBookmarkSets:
        FLastBookmarkSet = form->CurrentCode();
        FLastBookmarkSetEntry = entry;
        break;
    }
    // The widget goes while its form object still exists; the form itself follows when the
    // function returns.
    delete form->Widget();
}

// A name that matches no menu item is passed over silently.
void TGenericBrowser::SetItemEnabled(const QString& Name, bool Enabled, bool OfEntryBrowser)
{
    if (QAction* item = FLayoutManager.Commands().Find({Name, QString(), OfEntryBrowser}))
        item->setEnabled(Enabled);
}

// Kinds is a bit mask with bit number kind: books (2) and bookmark sets (3) make 4 + 8 = 12. The
// menu items of the chosen kinds are enabled even if no form was open. VisibleBrowser is left
// alone, so the caller sets it.
void TGenericBrowser::CloseSideBrowsers(unsigned Kinds)
{
    for (int kind = sbCategories; kind <= sbBookmarkSets; ++kind) {
        if (!(Kinds & (1u << kind)))
            continue;
        SetItemEnabled(BrowseItems[kind], true);
        // Undoes what ShowBookmarkSetBrowser did to the sort menu.
        if (kind == sbBookmarkSets)
            SetItemEnabled(SortMenu, true, true);
        CloseForm(kind);
    }
}

void TGenericBrowser::ShowCategoryBrowser()
{
    // Closing comes first because it records the current entry of a bookmark set, which selecting
    // a category below would replace.
    CloseSideBrowsers((1u << sbBooks) | (1u << sbBookmarkSets));
    TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser();
    // The entry list's update is held open over the whole change, and the catch block ends it too,
    // so that an exception cannot leave it open.
    entries->BeginGridUpdate();
    try {
        // The panel is shown, and minimised again if it was, before the form is made: GetForm
        // reads the splitter's state to decide whether the new widget starts enabled.
        ShowElement();
        VisibleBrowser = sbCategories;
        if (ISideBrowserForm* form = GetForm(sbCategories)) {
            // -1 means that no category has been remembered yet; the form then keeps its own
            // selection.
            if (FLastCategory != -1)
                form->SelectCode(FLastCategory);
            form->Widget()->show();
        }
    } catch (...) {
        entries->EndGridUpdate();
        throw;
    }
    // The remembered entry is located after the update has ended and the category has been
    // selected, as it is looked for in the list of that category.
    entries->EndGridUpdate();
    if (Form(sbCategories))
        entries->LocateEntry(FLastCategoryEntry);
    // The item of the browser on show stays disabled until CloseSideBrowsers enables it again.
    SetItemEnabled(BrowseItems[sbCategories], false);
    SetItemEnabled(SearchItem, true);
}

void TGenericBrowser::ShowBookBrowser()
{
    CloseSideBrowsers((1u << sbCategories) | (1u << sbBookmarkSets));
    ShowElement();
    VisibleBrowser = sbBooks;
    if (ISideBrowserForm* form = GetForm(sbBooks)) {
        form->Widget()->show();
        form->SelectCode(FLastBook);
    }
    SetItemEnabled(BrowseItems[sbBooks], false);
}

void TGenericBrowser::ShowBookmarkSetBrowser()
{
    CloseSideBrowsers((1u << sbCategories) | (1u << sbBooks));
    TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser();
    entries->BeginGridUpdate();
    {
        // The guards run in reverse order of declaration, also on an exception: the dataset is
        // attached again first, then the grid update ends. Both are done before GoToLastSetEntry
        // below.
        const auto gridUnlocked = qScopeGuard([entries] { entries->EndGridUpdate(); });
        ISideBrowserForm* form = GetForm(sbBookmarkSets);
        if (form)
            form->DetachDataset();
        const auto attached = qScopeGuard([form] {
            if (form)
                form->AttachDataset();
        });
        ShowElement();
        VisibleBrowser = sbBookmarkSets;
        if (form) {
            // The set is selected while the form is detached from its dataset, and before its
            // widget shows.
            form->SelectCode(FLastBookmarkSet);
            form->Widget()->show();
        }
    }
    if (Form(sbBookmarkSets))
        GoToLastSetEntry();
    SetItemEnabled(BrowseItems[sbBookmarkSets], false);
    SetItemEnabled(SearchItem, true);
    // A bookmark set is listed in its own order.
    SetItemEnabled(SortMenu, false, true);
}

void TGenericBrowser::BrowseCategory(int Code)
{
    if (TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser())
        entries->BrowseCategory(Code);
}

void TGenericBrowser::BrowseBookmarkSet(int Code)
{
    if (TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser())
        entries->BrowseBookmarkSet(Code);
}

// Gives -1 unless the bookmark-set form is open; a set remembered from an earlier form does not
// count.
int TGenericBrowser::GetCurrentBookmarkSet() const
{
    const ISideBrowserForm* form = Form(sbBookmarkSets);
    return form ? form->CurrentCode() : -1;
}

void TGenericBrowser::LockCategorySelection()
{
    if (ISideBrowserForm* form = Form(sbCategories))
        form->LockSelection();
}

void TGenericBrowser::RebuildCategoryTree()
{
    if (ISideBrowserForm* form = Form(sbCategories))
        form->RebuildTree();
}

void TGenericBrowser::UnlockCategorySelection()
{
    if (ISideBrowserForm* form = Form(sbCategories))
        form->UnlockSelection();
}

// Reads the sets again in the open form and returns to the entry that was current. Does nothing
// while that form or the entry list is missing.
void TGenericBrowser::ReloadBookmarkSets(const TClientDataSet& Data)
{
    ISideBrowserForm* form = Form(sbBookmarkSets);
    TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser();
    if (!form || !entries)
        return;
    entries->BeginGridUpdate();
    const auto gridUnlocked = qScopeGuard([entries] { entries->EndGridUpdate(); });
    // The entry must be noted before the reload can move it. The guard below returns to it even if
    // ReloadFrom throws, and being declared last it runs before the grid update ends.
    RememberSetEntry();
    const auto located = qScopeGuard([this] { GoToLastSetEntry(); });
    form->ReloadFrom(Data);
}

void TGenericBrowser::RememberSetEntry()
{
    if (TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser())
        FLastBookmarkSetEntry = entries->GetCurrentEntryCode();
}

void TGenericBrowser::GoToLastSetEntry()
{
    if (TfrmEntryBrowser* entries = FLayoutManager.EntryBrowser())
        entries->LocateEntry(FLastBookmarkSetEntry);
}

// Reads the stored choices, then opens the browser that showed last. The remembered codes have to
// be read before the switch, because the Show methods select by them. Without a store the members
// keep their present values.
void TGenericBrowser::LoadSettings()
{
    InLayoutKey([&](ISettingsManager& Store) {
        // State 0 is hidden, 1 minimised, 2 open. With nothing stored the category browser comes
        // up open.
        BrowserState = Store.ReadInteger(BrowserStateValue, 2, OpenedSettingsKey);
        BrowserWidth = Store.ReadInteger(BrowserWidthValue, BrowserWidth, OpenedSettingsKey);
        VisibleBrowser = Store.ReadInteger(VisibleBrowserValue, sbCategories, OpenedSettingsKey);
        FLastBookmarkSet = Store.ReadInteger(LastSetValue, -1, OpenedSettingsKey);
        FLastBookmarkSetEntry = Store.ReadInteger(LastSetEntryValue, -1, OpenedSettingsKey);
        FLastCategory = Store.ReadInteger(LastCategoryValue, -1, OpenedSettingsKey);
        FLastCategoryEntry = Store.ReadInteger(LastCategoryEntryValue, -1, OpenedSettingsKey);
    });
    // A stored width of 1 or less is no usable open width, so the designed width replaces it.
    if (BrowserWidth <= MinimizedWidth)
        BrowserWidth = DesignedWidth;
    if (FLayoutManager.LeftWidth() != BrowserWidth)
        FLayoutManager.SetLeftWidth(BrowserWidth);
    // The Show methods are called directly, without RestoreElement, so that a browser saved as
    // minimised comes back minimised.
    switch (VisibleBrowser) {
    case sbCategories:
        ShowCategoryBrowser();
        break;
    case sbBooks:
        ShowBookBrowser();
        break;
    case sbBookmarkSets:
        ShowBookmarkSetBrowser();
        break;
    default:
        HideElement();
        break;
    }
}

// Saving also closes the forms, so it belongs at the end of the layout's life: afterwards
// VisibleBrowser still names a browser, but no form is open.
void TGenericBrowser::SaveSettings()
{
    // The browser that shows: its panel, empty or not, is what the user left open.
    const int visible =
        VisibleBrowser >= sbCategories && VisibleBrowser <= sbBookmarkSets ? VisibleBrowser : 0;
    // A minimised category browser gives visible 1 and state 1, an open one 1 and 2, and a hidden
    // panel 0 and 0.
    const int state = visible == 0 ? 0 : FLayoutManager.Window().VerticalSplitter()->Minimized() ? 1 : 2;
    // Closing copies the current codes of the open form into the remembered members, so it must
    // come before they are written.
    CloseSideBrowsers(AllKinds);
    InLayoutKey([&](ISettingsManager& Store) {
        Store.WriteInteger(BrowserStateValue, state, OpenedSettingsKey);
        Store.WriteInteger(BrowserWidthValue, BrowserWidth, OpenedSettingsKey);
        Store.WriteInteger(VisibleBrowserValue, visible, OpenedSettingsKey);
        Store.WriteInteger(LastSetValue, FLastBookmarkSet, OpenedSettingsKey);
        Store.WriteInteger(LastSetEntryValue, FLastBookmarkSetEntry, OpenedSettingsKey);
        Store.WriteInteger(LastCategoryValue, FLastCategory, OpenedSettingsKey);
        Store.WriteInteger(LastCategoryEntryValue, FLastCategoryEntry, OpenedSettingsKey);
    });
}

void TGenericBrowser::BrowserMinimized()
{
    if (ISideBrowserForm* form = Form(VisibleBrowser))
        form->Widget()->setEnabled(false);
    // ShowElement reads this 1 to minimise the panel again when a browser is next shown.
    BrowserState = 1;
}

void TGenericBrowser::BrowserRestored()
{
    if (ISideBrowserForm* form = Form(VisibleBrowser))
        form->Widget()->setEnabled(true);
    BrowserState = 2;
}

// Kind 0 asks for the hint of the splitter bar, any other value for that of its button. With the
// category browser open, 0 gives "Drag to resize Category Browser" and 1 "Click to minimize
// Category Browser". The hint is empty when no browser shows.
QString TGenericBrowser::GetSplitterHint(int Kind) const
{
    QString name;
    switch (VisibleBrowser) {
    case sbCategories:
        name = u"Category Browser"_s;
        break;
    case sbBooks:
        name = u"Book Browser"_s;
        break;
    case sbBookmarkSets:
        name = u"Bookmark Browser"_s;
        break;
    default:
        return {};
    }
    if (Kind == 0)
        return u"Drag to resize %1"_s.arg(name);
    return FLayoutManager.Window().VerticalSplitter()->Minimized() ? u"Click to restore %1"_s.arg(name)
                                                                   : u"Click to minimize %1"_s.arg(name);
}

// ---- the left panel ------------------------------------------------------------------------------------

void TLeftBrowser::HideElement()
{
    // Closing the forms keeps their codes and entries, so a browser shown later returns to its
    // place.
    CloseSideBrowsers(AllKinds);
    VisibleBrowser = sbNone;
    FLayoutManager.Window().VerticalSplitter()->SetControlVisible(false);
}

void TLeftBrowser::MinimizeElement()
{
    TCustomDrawnSplitter* splitter = FLayoutManager.Window().VerticalSplitter();
    // ToggleMinimized flips the state, so without this test a second call would restore the panel.
    if (!splitter->Minimized())
        splitter->ToggleMinimized();
}

void TLeftBrowser::RestoreElement()
{
    TCustomDrawnSplitter* splitter = FLayoutManager.Window().VerticalSplitter();
    if (splitter->Minimized()) {
        FLayoutManager.Window().SidePanel()->setEnabled(true);
        splitter->ToggleMinimized();
    }
}

void TLeftBrowser::ShowElement()
{
    IMainWindowFrame& window = FLayoutManager.Window();
    // The stored width is applied when the panel comes out of hiding; a change from one browser to
    // another leaves the splitter where it is.
    if (window.SidePanel()->isHidden()) {
        window.VerticalSplitter()->SetControlVisible(true);
        FLayoutManager.SetLeftWidth(BrowserWidth);
    }
    if (BrowserState == 1)
        MinimizeElement();
}

// ---- the manager ---------------------------------------------------------------------------------------

TMainLayoutManager::TMainLayoutManager(IMainWindowFrame& Window, TdmMain& Main, TMainLayoutParts Parts)
    : FWindow(Window), FMain(Main),
      FCommands(Window.FrameWindow(), [this]() -> QWidget* { return FEntryBrowser.data(); })
{
    // The order of construction matters little to the commands: FCommands asks for FEntryBrowser
    // at each lookup, so the task pane and the toolbar can receive it before the entry browser is
    // made.
    FSideBrowser = std::make_unique<TLeftBrowser>(*this);
    for (int kind = sbCategories; kind <= sbBookmarkSets; ++kind)
        FSideBrowser->Factories[kind] = std::move(Parts.SideBrowsers[kind]);
    FTaskAssistant = std::make_unique<TGenericTaskAssistant>(Window, Main, FCommands);
    FTaskAssistant->TaskPane()->OnExpandCategories = [this](bool Expand) {
        // The form and its tree are looked up at each click, as the form comes and goes. The tree
        // is found by its object name "tv"; under another name the labels would silently do
        // nothing.
        ISideBrowserForm* form = FSideBrowser->Form(sbCategories);
        TBTreeView* tree = form && form->Widget() ? form->Widget()->findChild<TBTreeView*>(u"tv"_s) : nullptr;
        if (!tree)
            return;
        if (Expand)
            tree->ExpandAll();
        else
            tree->CollapseAll();
    };
    FToolbarAssistant = std::make_unique<TToolbarAssistant>(Window, FCommands);
    FEntryBrowser = new TfrmEntryBrowser(Main, Window.BrowsePanel(), this);
    Window.BrowsePanel()->layout()->addWidget(FEntryBrowser);
    // The side panel keeps its width when the main area narrows (the task pane shows, the window
    // shrinks); the entry list gives the room, down to a narrow strip, cut at its right.
    Window.BrowsePanel()->setMinimumWidth(BrowsePanelMinimum);
    FEntryBrowser->SearchModule().SetBookmarkSetsShown(
        [this] { return FSideBrowser->VisibleBrowser == sbBookmarkSets; });
    FEntryBrowser->show();
    FEntryBrowser->HideEntryFiles();
    // The toolbar's "Send to tray bar" follows the setting at once.
    QObject::connect(&Main, &TdmMain::ShowTrayIconChanged, FEntryBrowser, [this] { RefreshActionStates(); });

    TCustomDrawnSplitter* splitter = Window.VerticalSplitter();
    // The entry browser is the context of these connections, so they end when the destructor
    // deletes it and no later splitter signal reaches this manager.
    QObject::connect(splitter, &QSplitter::splitterMoved, FEntryBrowser,
                     [this](int, int) { SplitterMoved(); });
    QObject::connect(splitter, &TCustomDrawnSplitter::OnMinimize, FEntryBrowser,
                     [this] { FSideBrowser->BrowserMinimized(); });
    QObject::connect(splitter, &TCustomDrawnSplitter::OnRestore, FEntryBrowser,
                     [this] { FSideBrowser->BrowserRestored(); });
    // These callbacks have no context object that would end them, so the destructor has to clear
    // them.
    splitter->OnGetButtonHint = [this](QObject*, QString& Hint) { Hint = FSideBrowser->GetSplitterHint(1); };
    splitter->OnGetSplitterHint = [this](QObject*, QString& Hint) {
        Hint = FSideBrowser->GetSplitterHint(0);
    };
}

TMainLayoutManager::~TMainLayoutManager()
{
    TCustomDrawnSplitter* splitter = FWindow.VerticalSplitter();
    splitter->OnGetButtonHint = {};
    splitter->OnGetSplitterHint = {};
    try {
        // Saving needs every part alive, the entry browser included, since its current entry is
        // stored. An exception must not leave a destructor, hence the catch.
        SaveLayout();
    } catch (const std::exception&) {
        // The window goes in any case; a layout that could not be written keeps the stored one.
    }
    FTaskAssistant.reset();
    FToolbarAssistant.reset();
    FSideBrowser.reset();
    delete FEntryBrowser.data();
}

void TMainLayoutManager::RegisterToolbarButtons()
{
    FToolbarAssistant->RegisterToolbarButtons();
}

// The side browser comes first and the refresh last, so that the states handed to the pane and the
// finished toolbar reflect the browser that was opened.
void TMainLayoutManager::LoadLayout()
{
    FSideBrowser->LoadSettings();
    FTaskAssistant->LoadSettings();
    FToolbarAssistant->LoadSettings();
    FToolbarAssistant->BuildToolbar();
    RefreshActionStates();
}

void TMainLayoutManager::SaveLayout()
{
    FSideBrowser->SaveSettings();
    FTaskAssistant->SaveSettings();
    FToolbarAssistant->SaveSettings();
}

TCommandStates TMainLayoutManager::CommandStates() const
{
    TCommandStates states;
    if (FEntryBrowser) {
        states.ResultCount = FEntryBrowser->GetResultCount();
        states.Marked = FEntryBrowser->GetMarkedCount();
        // Code 0 stands for no current entry. Without an entry browser the counts stay 0 and this
        // stays false.
        states.HasCurrentEntry = FEntryBrowser->GetCurrentEntryCode() != 0;
    }
    states.VisibleBrowser = FSideBrowser->VisibleBrowser;
    // On a desktop without a tray "Send to tray bar" can do nothing: the setting counts as off there, as
    // it does for closing.
    states.TrayIconOn = FWindow.ClosesToTray();
    states.FolderHasData = !IsFolderSizeZero(FMain.MonitoredFolder());
    return states;
}

void TMainLayoutManager::RefreshActionStates()
{
    // The entry browser updates its actions first: a command link counts as enabled by its menu
    // item as well as its rule, so the items must be settled before labels and buttons are judged.
    if (FEntryBrowser)
        FEntryBrowser->UpdateActionStates();
    const TCommandStates states = CommandStates();
    FTaskAssistant->UpdateLabelStates(states);
    FToolbarAssistant->UpdateToolbarStates(states);
}

void TMainLayoutManager::SetToolbarCapacity(int Count)
{
    FToolbarAssistant->SetCapacity(Count);
}

ITaskAssistantSettings* TMainLayoutManager::TaskAssistant()
{
    return FTaskAssistant.get();
}

IToolbarSettings* TMainLayoutManager::ToolbarAssistant()
{
    return FToolbarAssistant.get();
}

// Goes through the window, whereas RefreshActionStates covers just the layout's own parts.
void TMainLayoutManager::RefreshWindowActionStates()
{
    FWindow.RefreshActionStates();
}

int TMainLayoutManager::CurrentBookmarkSet() const
{
    return FSideBrowser->GetCurrentBookmarkSet();
}

const QWidget* TMainLayoutManager::MainEntryBrowser() const
{
    return FEntryBrowser;
}

QWidget* TMainLayoutManager::DialogOwner() const
{
    return &FWindow.FrameWindow();
}

void TMainLayoutManager::ShowCategory(int Category)
{
    // From another browser this opens the category browser, which first returns to its last
    // category; the wanted one is selected after that. If the category browser already shows, it
    // is not restored from being minimised.
    if (FSideBrowser->VisibleBrowser != sbCategories)
        ShowSideBrowser(sbCategories);
    if (ISideBrowserForm* categories = FSideBrowser->Form(sbCategories))
        categories->SelectCode(Category);
}

void TMainLayoutManager::EnterSearchMode()
{
    FSideBrowser->HideElement();
    if (FEntryBrowser)
        FEntryBrowser->ShowSearchBar();
    RefreshActionStates();
}

void TMainLayoutManager::RefreshEntryBrowser()
{
    if (FEntryBrowser)
        FEntryBrowser->RefreshKeepingSelection();
}

// Shows the browser on the user's request. An unknown kind changes nothing and refreshes nothing.
void TMainLayoutManager::ShowSideBrowser(int Kind)
{
    switch (Kind) {
    case sbCategories:
        FSideBrowser->ShowCategoryBrowser();
        break;
    case sbBooks:
        FSideBrowser->ShowBookBrowser();
        break;
    case sbBookmarkSets:
        FSideBrowser->ShowBookmarkSetBrowser();
        break;
    default:
        return;
    }
    // The Show methods minimise the panel again when BrowserState is 1; a browser that was asked
    // for has to be open, so this undoes it.
    FSideBrowser->RestoreElement();
    RefreshActionStates();
}

void TMainLayoutManager::RebuildCategoryTree()
{
    if (!FSideBrowser->Form(sbCategories))
        return;
    // The same form reads the tree again; the entry list, its current entry and its marks stay.
    FSideBrowser->RebuildCategoryTree();
    RefreshActionStates();
}

void TMainLayoutManager::ReloadBookmarkSets(const TClientDataSet& Sets)
{
    FSideBrowser->ReloadBookmarkSets(Sets);
}

void TMainLayoutManager::LockCategorySelection()
{
    FSideBrowser->LockCategorySelection();
}

void TMainLayoutManager::UnlockCategorySelection()
{
    FSideBrowser->UnlockCategorySelection();
}

bool TMainLayoutManager::TaskAssistantVisible() const
{
    // The pane's owner is null until the constructor has made it and again once the destructor has
    // released it.
    return FTaskAssistant && FTaskAssistant->PaneVisible();
}

void TMainLayoutManager::SetTaskAssistantVisible(bool Visible)
{
    if (FTaskAssistant)
        FTaskAssistant->SetVisible(Visible);
}

// Keeps the last open width: a drag to 240 is recorded, the 1 of a later minimise is not, so 240
// is what gets saved and restored.
void TMainLayoutManager::SplitterMoved()
{
    const int width = LeftWidth();
    if (width != MinimizedWidth && width > 0)
        FSideBrowser->BrowserWidth = width;
}

int TMainLayoutManager::LeftWidth() const
{
    const QList<int> sizes = FWindow.VerticalSplitter()->sizes();
    // QSplitter reports size 0 for a hidden widget, so the panel's own width is used then.
    return FWindow.SidePanel()->isHidden() || sizes.isEmpty() ? FWindow.SidePanel()->width() : sizes.first();
}

void TMainLayoutManager::SetLeftWidth(int Width)
{
    TCustomDrawnSplitter* splitter = FWindow.VerticalSplitter();
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes[0] + sizes[1];
    // The total is kept: 200 and 600 with Width 250 become 250 and 550. The main area is given at
    // least 1, so a Width beyond the total cannot produce a negative size.
    splitter->setSizes({Width, qMax(total - Width, 1)});
}
