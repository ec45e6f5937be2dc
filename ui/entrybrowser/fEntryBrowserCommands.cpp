/*
 * Builds the context menus of the entry grid and of its file grid, and carries out their commands.
 * The actions are created first, and the menu items then take their tips, handlers and states from
 * them, so a command behaves alike wherever it is offered. A command reads the code of the current
 * entry or the list of marked codes, passes it to the entry manager or to a bookmark routine, and
 * reports the outcome in a message box or a tray balloon. Drags carry entry codes as mime data;
 * one dropped back on the grid moves a bookmark within its set.
 */
#include "fEntryBrowser.h"

#include "ActionTable.h"
#include "CoolMenu.h"
#include "DBOwnerDrawnGrid.h"
#include "EngineVL.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "StringResources.h"
#include "dBookmarkSets.h"
#include "dSearch.h"
#include "fEditBookmarkSet.h"
#include "fSelectBookmarkSet.h"
#include "fSelectCategories.h"
#include "uEntryBrowserColumns.h"
#include "uFileListGrids.h"
#include "uHtmlExport.h"
#include "uMainWindowInterfaces.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QDrag>
#include <QMimeData>
#include <QScopeGuard>

// The menus and the commands of the entry browser: on the current entry, on the marked entries, the
// bookmarks and the drags from the grid.

using namespace Qt::StringLiterals;

namespace {
namespace Col = EntryResultColumns;

// Returns the object it names, so that an object can be created, named and assigned in one
// expression.
template <class T> T* Named(T* Object, const QString& Name)
{
    Object->setObjectName(Name);
    return Object;
}

void Box(const QString& Text, TMsgDlgType Type)
{
    UiServices().MessageDlg(Text, Type, TMsgDlgBtn::mbOK);
}

// Only Yes counts as consent: No, or an answer from a dialog closed in another way, gives false.
bool Confirmed(const QString& Text)
{
    return UiServices().MessageDlg(Text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
           TMsgDlgBtn::mbYes;
}

// Runs Call; a failure it raises is shown with its own message and counts as false.
template <class Call> bool Reported(Call&& Body)
{
    // EAbort has its own handler ahead of the general one, so a call that ends by it stops
    // quietly, while an Exception shows its message. Callers see false in both cases, the same as
    // when Body itself returns false. An exception unrelated to these two types passes through to
    // the caller.
    try {
        return Body();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& Error) {
        Box(Error.Message(), TMsgDlgType::mtError);
        return false;
    }
}
} // namespace

// Asked of the main window on each call instead of being kept here. The result can be null, so the
// commands test it before using it.
TEntryManager* TfrmEntryBrowser::Manager() const
{
    return FMain.EntryManager();
}

// Balloons depend on the user's notification setting; messages about failures go through Box,
// which does not look at it.
void TfrmEntryBrowser::Notify(const QString& Text) const
{
    if (FMain.FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(Text, StringResources::SEntryCommandBalloonTitle());
}

void TfrmEntryBrowser::CreateMenus()
{
    // The actions must exist before the entries' menu is built: its rows read their status tips
    // and store their pointers. With the order reversed, those pointers would not yet refer to
    // actions.
    CreateEntryActions();
    CreateEntryMenu();
    CreateEntryFilesMenu();
}

// The actions: each command defined once, run by its menu item, the toolbar and the task pane.
void TfrmEntryBrowser::CreateEntryActions()
{
    // Makes a handler bound to one sort number. Both captures are by value because the handler is
    // called long after this function and its locals are gone. The number is the one stored in
    // FEntriesSortOrder.
    const auto sortBy = [this](int Order) { return [this, Order] { acEN_SortByXXXExecute(Order); }; };
    using B = TfrmEntryBrowser;
    // The window is the parent, so Qt deletes this object together with it.
    alEntries = Named(new QObject(this), u"alEntries"_s);
    AddActionRows(
        alEntries,
        {
            {u"acEN_ViewEntry"_s, u"View entry"_s,
             u"Views currently highlighted entry (opens it with its associated application)"_s, NoKeys,
             Run(this, &B::acEN_ViewEntryExecute), &acEN_ViewEntry},
            {u"acEN_EditEntry"_s, u"Edit entry"_s, u"Allows editing of the entry data and embedded files"_s,
             NoKeys, Run(this, &B::acEN_EditEntryExecute), &acEN_EditEntry},
            {u"acEN_ExploreEntry"_s, u"Explore entry folder"_s,
             u"Extracts entry from database and opens its folder contents in the file manager"_s, NoKeys,
             Run(this, &B::acEN_ExploreEntryExecute), &acEN_ExploreEntry},
            {u"acEN_GoToCategory"_s, u"Go to containing category"_s,
             u"Browse the category containing this entry"_s, NoKeys, Run(this, &B::acEN_GoToCategoryExecute),
             &acEN_GoToCategory},
            {u"acEN_AddPassword"_s, u"Password protect this entry"_s, u"Password protect this entry"_s,
             NoKeys, Run(this, &B::acEN_AddPasswordExecute), &acEN_AddPassword},
            {u"acEN_RemovePassword"_s, u"Remove password from this entry"_s,
             u"Remove password from this entry"_s, NoKeys, Run(this, &B::acEN_RemovePasswordExecute),
             &acEN_RemovePassword},
            {u"acEN_ExtractEntries"_s, u"Extract marked entries"_s,
             u"Extracts marked entries to default folders"_s, NoKeys,
             Run(this, &B::acEN_ExtractEntriesExecute), &acEN_ExtractEntries},
            {u"acEN_MergeEntries"_s, u"Merge marked entries"_s,
             u"Merges marked entries into a new, single entry"_s, NoKeys,
             Run(this, &B::acEN_MergeEntriesExecute), &acEN_MergeEntries},
            {u"acEN_DeleteEntries"_s, u"Delete marked entries"_s,
             u"Permanently deletes the marked entries from the database"_s, NoKeys,
             Run(this, &B::acEN_DeleteEntriesExecute), &acEN_DeleteEntries},
            {u"acEN_SelectThis"_s, u"Select highlighted entry"_s, u"Click to select highlighted entry"_s,
             NoKeys, Run(this, &B::ToggleCurrentMark), &acEN_SelectThis},
            {u"acEN_SelectAll"_s, u"Select all"_s, u"Selects all entries"_s, NoKeys, Run(this, &B::MarkAll),
             &acEN_SelectAll},
            {u"acEN_SelectNone"_s, u"Select none"_s, u"Deselects all entries"_s, NoKeys,
             Run(this, &B::UnmarkAll), &acEN_SelectNone},
            {u"acEN_InvertSelection"_s, u"Invert selection"_s, u"Inverts the current selection"_s, NoKeys,
             Run(this, &B::InvertMarks), &acEN_InvertSelection},
            {u"acEN_ToggleAutoExpand"_s, u"Auto expand highlighted entry"_s,
             u"Toggles auto expand highlighted entry on / off"_s, NoKeys,
             Run(this, &B::acEN_ToggleAutoExpandExecute), &acEN_ToggleAutoExpand, nullptr, true},
            // The sorts, in the order of their numbers.
            {u"acEN_SortByLastModifiedDesc"_s, u"Sort by \"last modified\" date"_s, QString(), NoKeys,
             sortBy(0), &acEN_SortByLastModifiedDesc, nullptr, true},
            {u"acEN_SortByCreationOrderAsc"_s, u"Sort by creation order"_s, QString(), NoKeys, sortBy(1),
             &acEN_SortByCreationOrderAsc, nullptr, true},
            {u"acEN_SortByCreationOrderDesc"_s, u"Sort by reverse creation order"_s, QString(), NoKeys,
             sortBy(2), &acEN_SortByCreationOrderDesc, nullptr, true},
            {u"acEN_SortByTitle"_s, u"Sort by title"_s, QString(), NoKeys, sortBy(3), &acEN_SortByTitle,
             nullptr, true},
        },
        this);
    // The position in this list is the sort number given to sortBy above: acEN_SortByTitle runs
    // sortBy(3) and stands at index 3. UpdateActionChecks compares index and number, so a sort
    // that is added or moved must change in both places.
    FSortActions = {acEN_SortByLastModifiedDesc, acEN_SortByCreationOrderAsc, acEN_SortByCreationOrderDesc,
                    acEN_SortByTitle};
}

// The entries' menu. An item of an action runs it and follows its enabled and checked states.
void TfrmEntryBrowser::CreateEntryMenu()
{
    using B = TfrmEntryBrowser;
    popEntries = Named(new TCoolPopupMenu(this), u"popEntries"_s);
    popEntries->setProperty("HelpContext", 3);
    // Rows between SubMenu and EndSubMenu belong to that submenu, so the two must stay paired. A
    // row either has its own handler or names an action in its last value, with nullptr as
    // handler; giving both would leave two routes to one command. Most item captions differ in
    // wording from their actions where the submenu already supplies the context, such as "Merge"
    // for "Merge marked entries".
    AddMenuRows(
        popEntries,
        {
            {u"miViewentry"_s, u"View entry"_s, acEN_ViewEntry->statusTip(), NoKeys, nullptr, &miViewentry,
             acEN_ViewEntry},
            {u"miEditEntry"_s, u"Edit entry"_s, acEN_EditEntry->statusTip(), NoKeys, nullptr, &miEditEntry,
             acEN_EditEntry},
            {u"miExploreEntryFolder"_s, u"Explore entry folder"_s, acEN_ExploreEntry->statusTip(), NoKeys,
             nullptr, &miExploreEntryFolder, acEN_ExploreEntry},
            {u"miGoToCategory"_s, u"Go to containing category"_s, acEN_GoToCategory->statusTip(), NoKeys,
             nullptr, &miGoToCategory, acEN_GoToCategory},
            {u"miPasswordProtect"_s, u"Password protect this entry"_s, acEN_AddPassword->statusTip(), NoKeys,
             nullptr, &miPasswordProtect, acEN_AddPassword},
            {u"miRemovePassword"_s, u"Remove password from this entry"_s, acEN_RemovePassword->statusTip(),
             NoKeys, nullptr, &miRemovePassword, acEN_RemovePassword},
            MenuSeparator(u"N1"_s, &N1),
            {u"miAddClipboardContents"_s, u"Add clipboard contents"_s,
             u"Adds clipboard contents to this entry"_s, NoKeys, Run(this, &B::miAddClipboardContentsClick),
             &miAddClipboardContents},
            {u"miAddClipboardContentsAsHTML"_s, u"Add clipboard contents (as HTML)"_s,
             u"Adds clipboard contents (in HTML format) to this entry"_s, NoKeys,
             Run(this, &B::miAddClipboardContentsAsHTMLClick), &miAddClipboardContentsAsHTML},
            {u"miAddClipboardContentsAsPlainText"_s, u"Add clipboard contents (as plain text)"_s,
             u"Adds clipboard contents (in plain text format) to this entry"_s, NoKeys,
             Run(this, &B::miAddClipboardContentsAsPlainTextClick), &miAddClipboardContentsAsPlainText},
            {u"miAddMonitoredFolderFiles"_s, u"Add monitored folder files"_s,
             u"Add monitored folder files to this entry"_s, NoKeys,
             Run(this, &B::miAddMonitoredFolderFilesClick), &miAddMonitoredFolderFiles},
            MenuSeparator(u"miSeparator1"_s, &miSeparator1),

            SubMenu(u"miEN_MarkedEntries"_s, u"Selected entries..."_s, &miEN_MarkedEntries),
            {u"Extractselectedentries1"_s, u"Extract"_s, u"Extracts selected entries to default folders"_s,
             NoKeys, nullptr, &Extractselectedentries1, acEN_ExtractEntries},
            {u"miMergeSelected"_s, u"Merge"_s, u"Merges selected entries into a new, single entry"_s, NoKeys,
             nullptr, &miMergeSelected, acEN_MergeEntries},
            {u"miMoveToCategory"_s, u"Move to category..."_s,
             u"Move all selected entries to a category you will be asked to specify"_s, NoKeys,
             Run(this, &B::miMoveToCategoryClick), &miMoveToCategory},
            {u"miDeleteSelected"_s, u"Delete"_s,
             u"Permanently deletes the selected entries from the database"_s, NoKeys, nullptr,
             &miDeleteSelected, acEN_DeleteEntries},
            MenuSeparator(u"miSeparatorMail"_s, &miSeparatorMail),
            {u"miMail"_s, u"Send by e-Mail"_s, u"Sends selected entries by e-mail"_s, NoKeys,
             Run(this, &B::miMailClick), &miMail},
            {u"miHTMLExport"_s, u"Export to an .HTML file"_s, u"Exports selected entries to an HTML file"_s,
             NoKeys, Run(this, &B::miHTMLExportClick), &miHTMLExport},
            MenuSeparator(u"miSeparatorBookmark1"_s, &miSeparatorBookmark1),
            {u"miAddToDefaultBookmarks"_s, u"Add bookmarks"_s,
             u"Adds the selected enrties to the default bookmark set"_s, NoKeys,
             Run(this, &B::miAddToDefaultBookmarksClick), &miAddToDefaultBookmarks},
            {u"miAddToExistingBookmarkSet"_s, u"Add to existing bookmark set"_s,
             u"Adds selected entries to an existing bookmark set which you will be asked to specify"_s,
             NoKeys, Run(this, &B::miAddToExistingBookmarkSetClick), &miAddToExistingBookmarkSet},
            {u"miAddToNewBookmarkSet"_s, u"Add to new bookmark set"_s,
             u"Create a new bookmark set and add the selected entries to it"_s, NoKeys,
             Run(this, &B::miAddToNewBookmarkSetClick), &miAddToNewBookmarkSet},
            MenuSeparator(u"miSeparatorBookmark2"_s, &miSeparatorBookmark2),
            {u"miRemoveBookmarks"_s, u"Remove bookmarks"_s,
             u"Removes the selected entries from the current bookmark set"_s, NoKeys,
             Run(this, &B::miRemoveBookmarksClick), &miRemoveBookmarks},
            EndSubMenu(),

            // The grid's own keys run these; the menu only shows them.
            SubMenu(u"miSelect"_s, u"Select..."_s, &miSelect),
            {u"miSelectHighlightedEntry"_s, u"(De-) select highlighted entry"_s,
             u"Click to select highlighted entry"_s, NoKeys, nullptr, &miSelectHighlightedEntry,
             acEN_SelectThis},
            {u"miSelectAllEntries"_s, u"All"_s, u"Selects all entries"_s, QKeySequence(Qt::CTRL | Qt::Key_A),
             nullptr, &miSelectAllEntries, acEN_SelectAll},
            {u"miSelectNoneEntries"_s, u"None"_s, u"Deselects all entries"_s,
             QKeySequence(Qt::CTRL | Qt::Key_D), nullptr, &miSelectNoneEntries, acEN_SelectNone},
            {u"miInvertSelectionEntries"_s, u"Invert selection"_s, u"Inverts the current selection"_s,
             QKeySequence(Qt::CTRL | Qt::Key_I), nullptr, &miInvertSelectionEntries, acEN_InvertSelection},
            EndSubMenu(),
            MenuSeparator(u"miSeparator3"_s, &miSeparator3),
            {u"Autoexpandselectedentry1"_s, u"Auto expand highlighted entry"_s,
             acEN_ToggleAutoExpand->statusTip(), NoKeys, nullptr, &Autoexpandselectedentry1,
             acEN_ToggleAutoExpand},
            SubMenu(u"miSort"_s, u"Sort by..."_s, &miSort),
            {u"miSortByDate"_s, u"Last modified date"_s, QString(), NoKeys, nullptr, &miSortByDate,
             acEN_SortByLastModifiedDesc},
            {u"miSortByCreationOrder"_s, u"Creation order"_s, QString(), NoKeys, nullptr,
             &miSortByCreationOrder, acEN_SortByCreationOrderAsc},
            {u"miSortByReverseCreationOrder"_s, u"Reverse creation order"_s, QString(), NoKeys, nullptr,
             &miSortByReverseCreationOrder, acEN_SortByCreationOrderDesc},
            {u"miSortByTitle"_s, u"Title"_s, QString(), NoKeys, nullptr, &miSortByTitle, acEN_SortByTitle},
            EndSubMenu(),
        },
        {.KeysShownOnly = true, .Receiver = this});
    popEntries->HookItems();
    // With this policy Qt emits customContextMenuRequested instead of handling the request in the
    // widget, which leaves the decision whether to open a menu to the handler below.
    gr->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gr, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // popEntriesPopup runs first because it both adapts the items to the current row and says
        // whether there is a row to open a menu for. The signal gives the point in the widget's
        // own coordinates, while popup expects screen coordinates.
        if (popEntriesPopup())
            popEntries->popup(gr->mapToGlobal(At));
    });
}

// The menu of the current entry's files.
void TfrmEntryBrowser::CreateEntryFilesMenu()
{
    popEntryFiles = Named(new TCoolPopupMenu(this), u"popEntryFiles"_s);
    // The selection items go straight to FEntryFiles and have no shared actions behind them, so
    // SetMarkingEnabled has to enable and disable these items themselves. Their lambdas read
    // FEntryFiles when clicked, not when the menu is built.
    AddMenuRows(
        popEntryFiles,
        {
            {u"miOpenCurrent"_s, u"Open highlighted file"_s,
             u"Opens the currently highlighted file with its associated application"_s, NoKeys,
             [this] { miOpenCurrentClick(); }, &miOpenCurrent},
            MenuSeparator(u"miSeparator11"_s),
            SubMenu(u"miSelectFiles"_s, u"Select..."_s, &miSelectFiles),
            {u"miSelectHighlightedFile"_s, u"(De-) select highlighted file"_s,
             u"Click to select highlighted file"_s, NoKeys, [this] { FEntryFiles->ToggleCurrent(); },
             &miSelectHighlightedFile},
            {u"miSelectAllFiles"_s, u"Select all"_s, u"Selects all files in current entry"_s, NoKeys,
             [this] { FEntryFiles->SelectAll(); }, &miSelectAllFiles},
            {u"miSelectNoneFiles"_s, u"Select none"_s, u"Deselects all files in current entry"_s, NoKeys,
             [this] { FEntryFiles->SelectNone(); }, &miSelectNoneFiles},
            {u"miInvertSelectionFiles"_s, u"Invert selection"_s, u"Inverts the current selection of files"_s,
             NoKeys, [this] { FEntryFiles->InvertSelection(); }, &miInvertSelectionFiles},
            EndSubMenu(),
            MenuSeparator(u"miSeparator12"_s),
            {u"miExtractSelected"_s, u"Extract selected file(s)"_s,
             u"Extracts the selected entry files and opens the folder into which the files are extracted"_s,
             NoKeys, [this] { miExtractSelectedClick(); }, &miExtractSelected},
        },
        {.Receiver = this});
    popEntryFiles->HookItems();
    connect(popEntryFiles, &QMenu::aboutToShow, this, &TfrmEntryBrowser::popEntryFilesPopup);
    grEntryFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grEntryFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // With the view actions off, this menu does not open at all, whereas the entries' menu
        // still opens with the items concerned hidden.
        if (FViewActionsEnabled)
            popEntryFiles->popup(grEntryFiles->mapToGlobal(At));
    });
}
// ---- sorting, action states ----------------------------------------------------------------------------

void TfrmEntryBrowser::acEN_SortByXXXExecute(int Order)
{
    // Stored first, and also when the list is empty, so the choice is kept and UpdateActionChecks
    // below marks the right sort.
    FMain.FEntriesSortOrder = quint8(Order);
    if (GetResultCount() > 0) {
        BeginGridUpdate();
        {
            // The guard ends the grid update on leaving this block, even if setting the order
            // raises an exception; otherwise the grid would stay locked. The block closes before
            // LoadCurrentEntryFiles, so the files are loaded for the current entry with the grid
            // released.
            const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
            FSearchModule->SetResultOrder(FMain.GetSortFieldName());
            // The expanded row is remembered by its position. After a new order another entry may
            // stand there, so the row is collapsed instead of showing its details under the wrong
            // entry. A negative value means that no row is expanded.
            if (FExpandedRow >= 0)
                CollapseRow(FExpandedRow);
        }
        LoadCurrentEntryFiles();
    }
    UpdateActionChecks();
    RefreshActionStates();
}

// Sets the check marks from the main window's settings and not from the clicks themselves.
// Choosing the sort that is already active would otherwise be able to uncheck it; here the action
// whose index equals the stored number is checked again and the others are cleared. With number 2,
// only the reverse creation order is checked.
void TfrmEntryBrowser::UpdateActionChecks()
{
    acEN_ToggleAutoExpand->setChecked(FMain.FAutoExpandSearchEntries);
    const int order = FMain.FEntriesSortOrder;
    for (int i = 0; i < FSortActions.size(); ++i)
        FSortActions[i]->setChecked(i == order);
}

void TfrmEntryBrowser::UpdateActionStates()
{
    // A merge needs at least two entries, while the submenu of marked entries opens from one mark
    // on.
    acEN_MergeEntries->setEnabled(GetMarkedCount() > 1);
    miEN_MarkedEntries->setEnabled(GetMarkedCount() > 0);
    // Kept current here too, not only when the menu opens: the toolbar and the task pane follow it.
    acEN_GoToCategory->setEnabled(VisibleSideBrowser() != sbCategories);
}
void TfrmEntryBrowser::SetViewActionsEnabled(bool Value)
{
    // The flag is kept as well as applied, because popEntriesPopup sets the two password items
    // anew at each opening and must combine their state with it. Only the menu items are hidden
    // here; the actions behind them keep their own visibility and stay available to the toolbar
    // and the task pane.
    FViewActionsEnabled = Value;
    for (QAction* item : {miViewentry, miEditEntry, miExploreEntryFolder, miSeparator1, miPasswordProtect,
                          miRemovePassword, miAddClipboardContents, miAddClipboardContentsAsHTML,
                          miAddClipboardContentsAsPlainText, miAddMonitoredFolderFiles})
        item->setVisible(Value);
    FEntryFilesObserver->SetOpenOnDoubleClick(Value);
}

void TfrmEntryBrowser::SetMarkingEnabled(bool Value)
{
    FMarkingEnabled = Value;
    // A submenu is hidden through its menuAction, the item that stands for it in the parent menu;
    // hiding the QMenu itself would only close its popup.
    for (QMenu* menu : {miSelect, miEN_MarkedEntries, miSelectFiles})
        menu->menuAction()->setVisible(Value);
    // This separator is looked up by its object name because CreateEntryFilesMenu keeps no pointer
    // to it. The name must match the one in that row, since the result is used without a null
    // test.
    popEntryFiles->findChild<QAction*>(u"miSeparator12"_s)->setVisible(Value);
    // Hiding the submenus is not enough: the actions can also be run from outside the menus, so
    // the commands are disabled too.
    for (QAction* command :
         {acEN_SelectAll, acEN_SelectNone, acEN_InvertSelection, acEN_SelectThis, miSelectAllFiles,
          miSelectNoneFiles, miInvertSelectionFiles, miSelectHighlightedFile})
        command->setEnabled(Value);
    FEntryFilesObserver->SetAllowToggle(Value);
}
// Gives the title of an entry in the present result list, or an empty string when there is no open
// list or the code is not in it.
QString TfrmEntryBrowser::TitleOfEntry(int Code) const
{
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return {};
    // The search moves a second cursor over the same records, so the grid's current row stays
    // where it is. Calling Locate on the grid's own dataset would change the current entry in the
    // middle of a command.
    TClientDataSet walk;
    walk.CloneCursor(*data, false);
    return walk.Locate(Col::Code, Code) ? walk.FieldByName(Col::Title)->AsString() : QString();
}

// Adapts the menu and the matching actions to the current row just before the menu opens. Returns
// false when the grid has no records, and the caller then opens no menu.
bool TfrmEntryBrowser::popEntriesPopup()
{
    if (!gr->HasRecords())
        return false;
    const bool isProtected = gr->Dataset()->FieldByName(Col::PasswordProtected)->AsInteger() == 1;
    // The actions follow only the entry's protection, but the menu items below also need
    // FViewActionsEnabled. For a protected entry with view actions off, the action to remove the
    // password is visible while both menu items are hidden.
    acEN_RemovePassword->setVisible(isProtected);
    acEN_AddPassword->setVisible(!isProtected);
    miRemovePassword->setVisible(FViewActionsEnabled && isProtected);
    miPasswordProtect->setVisible(FViewActionsEnabled && !isProtected);
    UpdateActionStates();
    const int visible = VisibleSideBrowser();
    const QString select =
        IsRowMarked(gr->Row()) ? u"Unselect highlighted entry"_s : u"Select highlighted entry"_s;
    // The action and its menu item each get the text, since the item was created with a caption of
    // its own.
    acEN_SelectThis->setText(select);
    miSelectHighlightedEntry->setText(select);
    // This relies on the order of the side browser constants: the bookmark removal appears for
    // those numbered above sbBooks. Inserting or moving a constant changes where it is offered.
    miSeparatorBookmark2->setVisible(visible > sbBooks);
    miRemoveBookmarks->setVisible(visible > sbBooks);
    return true;
}

// ---- on the current entry

void TfrmEntryBrowser::acEN_ViewEntryExecute()
{
    // Code 0 stands for no current entry, here and in the other commands on the current entry.
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->ViewEntry(code);
}

void TfrmEntryBrowser::acEN_EditEntryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->EditEntry(code, false);
}

void TfrmEntryBrowser::acEN_ExploreEntryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code != 0 && Manager())
        Manager()->ExploreEntry(code);
}

void TfrmEntryBrowser::acEN_GoToCategoryExecute()
{
    const int code = GetCurrentEntryCode();
    if (code == 0)
        return;
    // The category is read before ShowCategory, which brings up another list and with it perhaps
    // another current row. The code was taken earlier for the same reason, so that LocateEntry can
    // find the entry again in the new list.
    const int category = GetCurrentEntryCategory();
    if (!FHost)
        return;
    FHost->ShowCategory(category);
    LocateEntry(code);
}

// Writes to whichever record is current, so the caller must already have gone to the right entry.
// Nothing happens without an open, filled dataset.
void TfrmEntryBrowser::SetCurrentPasswordProtected(bool Value)
{
    // Only the row shown changes: the stored entry was saved by the command.
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return;
    data->Edit();
    data->FieldByName(Col::PasswordProtected)->SetAsInteger(Value ? 1 : 0);
    data->Post();
    gr->InvalidateRow(gr->Row());
}

void TfrmEntryBrowser::ChangePassword(bool Protect)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    if (Protect ? Manager()->AddEntryPassword(code) : Manager()->RemoveEntryPassword(code)) {
        Notify(Protect ? StringResources::SPasswordAdded() : StringResources::SPasswordRemoved());
        // LocateEntry has to come before SetCurrentPasswordProtected, which marks the current row;
        // if another row had become current meanwhile, the wrong entry would be shown as protected
        // or unprotected.
        LocateEntry(code);
        SetCurrentPasswordProtected(Protect);
    } else {
        Box(Protect ? StringResources::SPasswordNotAdded() : StringResources::SPasswordNotRemoved(),
            TMsgDlgType::mtError);
    }
}

void TfrmEntryBrowser::AddClipboardContents(quint8 PasteMode)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    // A successful save runs the search again, so that the list reflects the changed entry.
    // PasteMode goes to the manager unchanged.
    if (Manager()->AddClipboardToEntry(code, PasteMode))
        DoSearch();
    else
        Box(StringResources::SEntryNotSaved(), TMsgDlgType::mtWarning);
}

void TfrmEntryBrowser::miAddMonitoredFolderFilesClick()
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    TFolderFiles files(FMain);
    // Each file found by the scan is selected, so SelectedCount below speaks for the whole folder.
    // The files object lives until the end of this function, which covers both the question and
    // the adding.
    files.ScanFolder(FMain.MonitoredFolder());
    files.SelectAll();
    const QString title = gr->Dataset()->FieldByName(Col::Title)->AsString();
    QString question;
    // Up to 10 files are listed by name, one to a line; from 11 on the question gives only their
    // number, which keeps the dialog at a readable height.
    if (files.SelectedCount() <= 10) {
        QString names;
        for (int i = 0; i < files.Count(); ++i)
            names += files.GetItem(i)->FName + u'\n';
        // The form of arg with several strings fills all places in one pass. File names are free
        // text: with chained calls, a name such as "a%2.txt" would have its "%2" replaced by the
        // entry code.
        question = StringResources::SConfirmAddMonitoredFiles().arg(names, QString::number(code), title);
    } else {
        // In this chain the title comes last, after the two numbers, so a percent sign and digit
        // in the title is not taken for a place still to be filled.
        question =
            StringResources::SConfirmAddManyMonitoredFiles().arg(files.SelectedCount()).arg(code).arg(title);
    }
    if (Confirmed(question))
        Manager()->AddFolderFilesToEntry(files, code, false);
}
void TfrmEntryBrowser::MoveMarkedEntriesToCategory(int CategoryCode)
{
    // The marks are left as they are and the list is not searched again here; a caller that needs
    // either must do it itself.
    if (TEntryManager* manager = Manager())
        manager->MoveEntriesToCategory(GetMarkedEntryCodes(), CategoryCode);
}
// ---- on the marked entries

bool TfrmEntryBrowser::RefuseOpenEntries(const QList<int>& Codes, const QString& Message) const
{
    if (!Manager() || !Manager()->OpenEntries().AnyEntryOpen(Codes))
        return false;
    Box(Message, TMsgDlgType::mtInformation);
    return true;
}

void TfrmEntryBrowser::acEN_ExtractEntriesExecute()
{
    if (!Manager() || FMarks.isEmpty())
        return;
    if (Manager()->ExtractEntries(GetMarkedEntryCodes()))
        Notify(StringResources::SEntriesExtracted());
    else
        Box(StringResources::SEntriesNotExtracted(), TMsgDlgType::mtError);
}

void TfrmEntryBrowser::acEN_MergeEntriesExecute()
{
    if (!Manager())
        return;
    if (Manager()->MergeEntries(GetMarkedEntryCodes())) {
        // The marks are cleared before the new search, so the refreshed list starts without the
        // codes that were just merged. After a failure they stay, and the command can be repeated
        // on the same entries.
        ClearMarks();
        DoSearch();
    } else {
        Box(StringResources::SEntriesNotMerged(), TMsgDlgType::mtWarning);
    }
}

QString TfrmEntryBrowser::BuildMarkedEntriesText() const
{
    QString text;
    // TitleOfEntry searches the list anew for each code, so the cost grows with marks times rows.
    // The delete command calls this for at most 20 entries. A marked entry that is not in the list
    // gets a line with an empty title.
    for (int code : FMarks)
        text += StringResources::SMarkedEntryLine().arg(code).arg(TitleOfEntry(code)) + u'\n';
    return text;
}

void TfrmEntryBrowser::acEN_DeleteEntriesExecute()
{
    // The codes are taken once, before the dialogs, so the check for open entries and the deletion
    // work on the same list. Open entries are refused before the question, which spares the user a
    // confirmation that could lead to nothing.
    const QList<int> codes = GetMarkedEntryCodes();
    if (!Manager() || codes.isEmpty() ||
        RefuseOpenEntries(codes, StringResources::SEntriesOpenCloseBeforeDeleting()))
        return;
    const QString question =
        codes.size() <= 20 ? StringResources::SConfirmDeleteListedEntries().arg(BuildMarkedEntriesText())
                           : StringResources::SConfirmDeleteSelectedEntries();
    if (!Confirmed(question))
        return;
    if (Manager()->DeleteEntries(codes)) {
        ClearMarks();
        DoSearch();
        Notify(StringResources::SEntriesDeleted());
    } else {
        Box(StringResources::SEntriesNotDeleted(), TMsgDlgType::mtError);
    }
}

void TfrmEntryBrowser::miMoveToCategoryClick()
{
    int category = 0;
    // The mark count is tested first, so the category dialog does not appear when there is nothing
    // to move. A dialog that returns false leaves the entries where they are.
    if (GetMarkedCount() > 0 && SelectCategory(FMain, this, category))
        MoveMarkedEntriesToCategory(category);
}

void TfrmEntryBrowser::miMailClick()
{
    if (Manager() && !FMarks.isEmpty())
        Manager()->MailEntries(GetMarkedEntryCodes());
}

void TfrmEntryBrowser::miHTMLExportClick()
{
    const QList<int> codes = GetMarkedEntryCodes();
    // The export itself refuses entries open in an editor.
    if (!Manager() || codes.isEmpty())
        return;
    // The rows of the page come in the list's order.
    QList<THtmlExportEntry> rows;
    TClientDataSet walk;
    // The cloned cursor walks the list while the grid keeps its current row. Walking the list, and
    // not the marks, gives its order: with rows 7, 3, 9 and the marks set on 9 and then 7, the
    // page gets 7 before 9.
    walk.CloneCursor(*gr->Dataset(), false);
    for (walk.First(); !walk.Eof(); walk.Next()) {
        const int code = walk.FieldByName(Col::Code)->AsInteger();
        if (FMarkedSet.contains(code))
            rows.append({code, walk.FieldByName(Col::Title)->AsString(),
                         walk.FieldByName(Col::Comments)->AsString()});
    }
    THtmlExport(FMain).Execute(this, codes, rows);
}

// ---- bookmarks

void TfrmEntryBrowser::AddToBookmarkSet(const QList<int>& Codes, int SetCode)
{
    if (Codes.isEmpty())
        return;
    if (Reported([&] { return AddEntriesToBookmarkSet(FConnection, Codes, SetCode); }))
        Notify(StringResources::SBookmarksAdded());
    else
        Box(StringResources::SBookmarksNotAdded(), TMsgDlgType::mtWarning);
}

void TfrmEntryBrowser::miAddToDefaultBookmarksClick()
{
    AddToBookmarkSet(GetMarkedEntryCodes(), -1);
}

void TfrmEntryBrowser::miAddToNewBookmarkSetClick()
{
    // Tested before the dialog, so that no new set is created with nothing to put into it.
    if (FMarks.isEmpty())
        return;
    const int set = CreateBookmarkSetDialog(FMain.Connection());
    if (set != -1)
        AddToBookmarkSet(GetMarkedEntryCodes(), set);
}

void TfrmEntryBrowser::miAddToExistingBookmarkSetClick()
{
    int set = -1;
    // A dialog closed without a set answers -1, which the routine would take for the default set.
    if (!FMarks.isEmpty() && SelectBookmarkSetDialog(FMain, set, FHost ? FHost->DialogOwner() : nullptr) &&
        set > 0)
        AddToBookmarkSet(GetMarkedEntryCodes(), set);
}

void TfrmEntryBrowser::miRemoveBookmarksClick()
{
    const QList<int> codes = GetMarkedEntryCodes();
    const int set = CurrentBookmarkSet();
    if (codes.isEmpty())
        return;
    if (Reported([&] { return RemoveEntriesFromBookmarkSet(FConnection, codes, set); })) {
        Notify(StringResources::SBookmarksRemoved());
        // The removed entries have to leave the list on screen, so it is loaded again while the
        // selection is kept.
        RefreshKeepingSelection();
    } else {
        Box(StringResources::SBookmarksNotRemoved(), TMsgDlgType::mtWarning);
    }
}

// ---- drags from the grid

void TfrmEntryBrowser::grBeginDrag(Qt::MouseButton Button, int X, int Y)
{
    // A drag starts only with the left button, in the main entry browser and on a grid with
    // records; the cell test below also rules out the area outside the rows.
    if (Button != Qt::LeftButton || !gr->HasRecords() || !IsMainEntryBrowser())
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    if (row < 0)
        return;
    // Over the categories a drag needs marked entries. With the bookmark sets showing it needs
    // none, because dragging a single row is how a bookmark is moved within its set.
    switch (VisibleSideBrowser()) {
    case sbCategories:
        if (GetMarkedCount() > 0)
            StartEntryDrag();
        break;
    case sbBookmarkSets:
        StartEntryDrag();
        SetDropTargetRow(-1);
        break;
    default:
        break;
    }
}

void TfrmEntryBrowser::StartEntryDrag()
{
    // The marked entries, or the dragged row's entry while none is marked.
    QList<int> codes = GetMarkedEntryCodes();
    if (codes.isEmpty())
        codes.append(GetCurrentEntryCode());
    // setMimeData hands this object to the drag, which deletes it, so it is not freed here.
    auto* data = new QMimeData;
    // The codes travel as text, for example "12,7", under the format that grDragOver tests for.
    // Digits and commas fit into Latin-1 without loss.
    data->setData(EntryDragMimeType, IntListToCommaText(codes).toLatin1());
    QDrag drag(gr);
    drag.setMimeData(data);
    // A handler set in OnExecDrag takes the place of exec and so has to run the drag itself. It
    // must finish before it returns, since the drag object is a local that ends with this
    // function.
    if (OnExecDrag)
        OnExecDrag(drag);
    else
        drag.exec(Qt::MoveAction);
    grEndDrag();
}

void TfrmEntryBrowser::grDragOver(QObject* Source, const QMimeData* Data, int X, int Y, bool& Accept)
{
    // Only a bookmark of this list, while the bookmark sets show; files from elsewhere go to the window.
    Accept = Source == gr && Data && Data->hasFormat(EntryDragMimeType) &&
             VisibleSideBrowser() == sbBookmarkSets && gr->HasRecords();
    if (!Accept)
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    // Off the rows the highlight stays on the last row reached, and the drag remains accepted;
    // grDragDrop tests the row again before it moves anything.
    if (row >= 0)
        SetDropTargetRow(row);
}

void TfrmEntryBrowser::grDragDrop(QObject* Source, const QMimeData* Data, int X, int Y)
{
    bool accept = true;
    // Runs the same test as during the drag, so a drop follows the same conditions and the side
    // browser is checked as it is now.
    grDragOver(Source, Data, X, Y, accept);
    if (!accept)
        return;
    int col = -1, target = -1;
    gr->MouseToCell(X, Y, col, target);
    // The bookmark moved is that of the current row, whatever codes the drag carries, so marking
    // several entries still moves just one. A drop outside the rows or on the row itself changes
    // nothing.
    const int source = gr->Row();
    if (target < 0 || target == source)
        return;
    const int set = CurrentBookmarkSet();
    bool moved = false;
    {
        BeginGridUpdate();
        // The grid stays locked through the move and the reload, and the guard releases it even if
        // the reload raises an exception. GoToRow waits until after this block: moving row 5 to
        // row 2 ends with the released grid on row 2.
        const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
        moved = Reported([&] { return MoveBookmark(FConnection, set, source, target); });
        if (moved)
            RefreshKeepingSelection();
    }
    if (moved)
        GoToRow(target);
}

void TfrmEntryBrowser::grEndDrag()
{
    // The category tree clears its own highlight when the drag leaves it or drops there.
    if (VisibleSideBrowser() == sbBookmarkSets || FDropTargetRow >= 0)
        SetDropTargetRow(-1);
}
