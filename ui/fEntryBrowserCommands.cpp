/*
 * Builds the entry browser's actions and popup menus and runs the commands behind them, from
 * opening a single entry to deleting, exporting or bookmarking the marked ones. A menu item either
 * triggers a shared action or calls its own handler; the handler reads the current entry's code or
 * the marked codes, passes them to the entry manager or the bookmark routines, and reports the
 * outcome in a box or a balloon. Commands that change what the list shows then search again or
 * refresh it. Dragging runs from grBeginDrag through StartEntryDrag, with grDragOver and
 * grDragDrop handling a bookmark dropped back on the list. CreateMenus has to run before the
 * methods that set action states, because they use its pointers unchecked.
 */
#include "fEntryBrowser.h"

#include "CoolMenu.h"
#include "DBOwnerDrawnGrid.h"
#include "EngineVL.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "StringResources.h"
#include "dBookmarkSets.h"
#include "dSearch.h"
#include "fEditBookmarkSet.h"
#include "fMain.h"
#include "fSelectBookmarkSet.h"
#include "fSelectCategories.h"
#include "uEntryBrowserColumns.h"
#include "uFileListGrids.h"
#include "uHtmlExport.h"
#include "uMainLayout.h"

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

// Returns the object it names, so a component can be created, named and stored in one expression.
// The names matter at run time: SetMarkingEnabled finds a separator through its name.
template <class T> T* Named(T* Object, const QString& Name)
{
    Object->setObjectName(Name);
    return Object;
}

// Null while dmMain does not exist, so the commands test the result before using it. A non-null
// result also proves that dmMain is set, which miAddMonitoredFolderFilesClick relies on.
TEntryManager* Manager()
{
    return dmMain ? dmMain->EntryManager() : nullptr;
}

// A success notice of an entry command, while "Notify when entries are changed" is on.
void Notify(const QString& Text)
{
    if (dmMain && dmMain->FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(Text, StringResources::SEntryCommandBalloonTitle());
}

void Box(const QString& Text, TMsgDlgType Type)
{
    UiServices().MessageDlg(Text, Type, TMsgDlgBtn::mbOK);
}

// Only an explicit Yes counts; any other answer the dialog returns is taken as a refusal.
bool Confirmed(const QString& Text)
{
    return UiServices().MessageDlg(Text, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
           TMsgDlgBtn::mbYes;
}

// Runs Call; a failure it raises is shown with its own message and counts as false.
template <class Call> bool Reported(Call&& Body)
{
    // A false returned by Body itself passes through without a message here, so callers that need
    // one must show it. Exceptions of types other than the two caught below leave this function.
    try {
        return Body();
    } catch (const EAbort&) {
        // EAbort is the silent exception: it stops the operation without a message. Its handler
        // must stand before the one for Exception, its base class, or an abort would be shown as
        // an error.
        return false;
    } catch (const Exception& Error) {
        Box(Error.Message(), TMsgDlgType::mtError);
        return false;
    }
}
} // namespace

// Works in three steps whose order matters: first the actions, then the entry menu whose items
// copy the actions' states and status tips, then the files menu. The grids gr and grEntryFiles
// must already exist, since their context menus are connected here.
void TfrmEntryBrowser::CreateMenus()
{
    // Adds a plain item owned by its menu, with no handler connected. The linked and clicked
    // helpers below build on it, and the files menu uses it directly.
    auto item = [](QMenu* Menu, const QString& Name, const QString& Caption, const QString& Hint) {
        auto* action = Menu->addAction(Caption);
        action->setObjectName(Name);
        action->setStatusTip(Hint);
        return action;
    };

    // The actions: each command defined once, run by its menu item, the toolbar and the task pane.
    alEntries = new QObject(this);
    alEntries->setObjectName(u"alEntries"_s);
    // Makes an action owned by alEntries rather than by a menu, so that several places can show
    // the same command. Execute is a member function without parameters; the sort actions need an
    // argument and are therefore created separately below.
    const auto action = [this](const QString& Name, const QString& Caption, const QString& Hint,
                               void (TfrmEntryBrowser::*Execute)()) {
        auto* result = new QAction(Caption, alEntries);
        result->setObjectName(Name);
        result->setStatusTip(Hint);
        connect(result, &QAction::triggered, this, [this, Execute] { (this->*Execute)(); });
        return result;
    };
    acEN_ViewEntry = action(u"acEN_ViewEntry"_s, u"View entry"_s,
                            u"Views currently highlighted entry (opens it with its associated application)"_s,
                            &TfrmEntryBrowser::acEN_ViewEntryExecute);
    acEN_EditEntry =
        action(u"acEN_EditEntry"_s, u"Edit entry"_s, u"Allows editing of the entry data and embedded files"_s,
               &TfrmEntryBrowser::acEN_EditEntryExecute);
    acEN_ExploreEntry =
        action(u"acEN_ExploreEntry"_s, u"Explore entry folder"_s,
               u"Extracts entry from database and opens its folder contents in the file manager"_s,
               &TfrmEntryBrowser::acEN_ExploreEntryExecute);
    acEN_GoToCategory =
        action(u"acEN_GoToCategory"_s, u"Go to containing category"_s,
               u"Browse the category containing this entry"_s, &TfrmEntryBrowser::acEN_GoToCategoryExecute);
    acEN_AddPassword = action(u"acEN_AddPassword"_s, u"Password protect this entry"_s,
                              u"Password protect this entry"_s, &TfrmEntryBrowser::acEN_AddPasswordExecute);
    acEN_RemovePassword =
        action(u"acEN_RemovePassword"_s, u"Remove password from this entry"_s,
               u"Remove password from this entry"_s, &TfrmEntryBrowser::acEN_RemovePasswordExecute);
    acEN_ExtractEntries = action(u"acEN_ExtractEntries"_s, u"Extract marked entries"_s,
                                 u"Extracts marked entries to default folders"_s,
                                 &TfrmEntryBrowser::acEN_ExtractEntriesExecute);
    acEN_MergeEntries = action(u"acEN_MergeEntries"_s, u"Merge marked entries"_s,
                               u"Merges marked entries into a new, single entry"_s,
                               &TfrmEntryBrowser::acEN_MergeEntriesExecute);
    acEN_DeleteEntries = action(u"acEN_DeleteEntries"_s, u"Delete marked entries"_s,
                                u"Permanently deletes the marked entries from the database"_s,
                                &TfrmEntryBrowser::acEN_DeleteEntriesExecute);
    // The four selection actions call the public marking methods directly, so a menu choice and a
    // call from other code take the same path.
    acEN_SelectThis = action(u"acEN_SelectThis"_s, u"Select highlighted entry"_s,
                             u"Click to select highlighted entry"_s, &TfrmEntryBrowser::ToggleCurrentMark);
    acEN_SelectAll =
        action(u"acEN_SelectAll"_s, u"Select all"_s, u"Selects all entries"_s, &TfrmEntryBrowser::MarkAll);
    acEN_SelectNone = action(u"acEN_SelectNone"_s, u"Select none"_s, u"Deselects all entries"_s,
                             &TfrmEntryBrowser::UnmarkAll);
    acEN_InvertSelection = action(u"acEN_InvertSelection"_s, u"Invert selection"_s,
                                  u"Inverts the current selection"_s, &TfrmEntryBrowser::InvertMarks);
    acEN_ToggleAutoExpand = action(u"acEN_ToggleAutoExpand"_s, u"Auto expand highlighted entry"_s,
                                   u"Toggles auto expand highlighted entry on / off"_s,
                                   &TfrmEntryBrowser::acEN_ToggleAutoExpandExecute);
    acEN_ToggleAutoExpand->setCheckable(true);
    // The position in this table is the sort order value itself: the first row stands for order 0
    // and the title row for order 3. Moving a row changes what a stored FEntriesSortOrder means
    // and must go together with the code that turns the order into a field name.
    const struct
    {
        QAction** Action;
        QString Name;
        QString Caption;
    } sorts[] = {
        {&acEN_SortByLastModifiedDesc, u"acEN_SortByLastModifiedDesc"_s, u"Sort by \"last modified\" date"_s},
        {&acEN_SortByCreationOrderAsc, u"acEN_SortByCreationOrderAsc"_s, u"Sort by creation order"_s},
        {&acEN_SortByCreationOrderDesc, u"acEN_SortByCreationOrderDesc"_s,
         u"Sort by reverse creation order"_s},
        {&acEN_SortByTitle, u"acEN_SortByTitle"_s, u"Sort by title"_s},
    };
    for (int order = 0; order < int(std::size(sorts)); ++order) {
        auto* sortAction = new QAction(sorts[order].Caption, alEntries);
        sortAction->setObjectName(sorts[order].Name);
        sortAction->setCheckable(true);
        // The order is captured by value, so each action keeps its own number after the loop has
        // ended. Triggering "Sort by title" therefore calls acEN_SortByXXXExecute(3).
        connect(sortAction, &QAction::triggered, this, [this, order] { acEN_SortByXXXExecute(order); });
        *sorts[order].Action = sortAction;
        // Appended in table order, so that the index in FSortActions equals the order value;
        // UpdateActionChecks compares the two directly.
        FSortActions.append(sortAction);
    }

    // A menu item of an action runs it and follows its enabled and checked states.
    const auto linked = [this, &item](QMenu* Menu, const QString& Name, QAction* Action,
                                      const QString& Caption, const QString& Hint) {
        QAction* result = item(Menu, Name, Caption, Hint);
        // Copied once, at linking time. An action has to be made checkable before it is linked, or
        // its menu item never shows a check mark.
        result->setCheckable(Action->isCheckable());
        // Only the enabled and checked states are mirrored. Visibility and caption are not, which
        // is why popEntriesPopup sets those on both the action and its menu item.
        const auto follow = [result, Action] {
            result->setEnabled(Action->isEnabled());
            result->setChecked(Action->isChecked());
        };
        follow();
        // The menu item is the context object, so the connection ends with it and the lambda
        // cannot run on a deleted item.
        connect(Action, &QAction::changed, result, follow);
        // Clicking a checkable item first toggles the item's own check. Triggering the action then
        // toggles the action, whose change signal brings the item back in step with it.
        connect(result, &QAction::triggered, this, [Action] { Action->trigger(); });
        return result;
    };
    // A menu item with its own handler.
    const auto clicked = [this, &item](QMenu* Menu, const QString& Name, const QString& Caption,
                                       const QString& Hint, void (TfrmEntryBrowser::*Click)()) {
        // Such an item has no action behind it, so nothing updates its enabled state
        // automatically; the handlers of the marked-entry items check for themselves that
        // something is marked.
        QAction* result = item(Menu, Name, Caption, Hint);
        connect(result, &QAction::triggered, this, [this, Click] { (this->*Click)(); });
        return result;
    };
    const auto separator = [](QMenu* Menu, const QString& Name) { return Named(Menu->addSeparator(), Name); };

    popEntries = Named(new TCoolPopupMenu(this), u"popEntries"_s);
    popEntries->setProperty("HelpContext", 3);
    miViewentry =
        linked(popEntries, u"miViewentry"_s, acEN_ViewEntry, u"View entry"_s, acEN_ViewEntry->statusTip());
    miEditEntry =
        linked(popEntries, u"miEditEntry"_s, acEN_EditEntry, u"Edit entry"_s, acEN_EditEntry->statusTip());
    miExploreEntryFolder = linked(popEntries, u"miExploreEntryFolder"_s, acEN_ExploreEntry,
                                  u"Explore entry folder"_s, acEN_ExploreEntry->statusTip());
    miGoToCategory = linked(popEntries, u"miGoToCategory"_s, acEN_GoToCategory,
                            u"Go to containing category"_s, acEN_GoToCategory->statusTip());
    miPasswordProtect = linked(popEntries, u"miPasswordProtect"_s, acEN_AddPassword,
                               u"Password protect this entry"_s, acEN_AddPassword->statusTip());
    miRemovePassword = linked(popEntries, u"miRemovePassword"_s, acEN_RemovePassword,
                              u"Remove password from this entry"_s, acEN_RemovePassword->statusTip());
    N1 = separator(popEntries, u"N1"_s);
    miAddClipboardContents =
        clicked(popEntries, u"miAddClipboardContents"_s, u"Add clipboard contents"_s,
                u"Adds clipboard contents to this entry"_s, &TfrmEntryBrowser::miAddClipboardContentsClick);
    miAddClipboardContentsAsHTML =
        clicked(popEntries, u"miAddClipboardContentsAsHTML"_s, u"Add clipboard contents (as HTML)"_s,
                u"Adds clipboard contents (in HTML format) to this entry"_s,
                &TfrmEntryBrowser::miAddClipboardContentsAsHTMLClick);
    miAddClipboardContentsAsPlainText = clicked(
        popEntries, u"miAddClipboardContentsAsPlainText"_s, u"Add clipboard contents (as plain text)"_s,
        u"Adds clipboard contents (in plain text format) to this entry"_s,
        &TfrmEntryBrowser::miAddClipboardContentsAsPlainTextClick);
    miAddMonitoredFolderFiles = clicked(
        popEntries, u"miAddMonitoredFolderFiles"_s, u"Add monitored folder files"_s,
        u"Add monitored folder files to this entry"_s, &TfrmEntryBrowser::miAddMonitoredFolderFilesClick);
    miSeparator1 = separator(popEntries, u"miSeparator1"_s);

    miEN_MarkedEntries = Named(popEntries->addMenu(u"Selected entries..."_s), u"miEN_MarkedEntries"_s);
    QMenu* marked = miEN_MarkedEntries;
    Extractselectedentries1 = linked(marked, u"Extractselectedentries1"_s, acEN_ExtractEntries, u"Extract"_s,
                                     u"Extracts selected entries to default folders"_s);
    miMergeSelected = linked(marked, u"miMergeSelected"_s, acEN_MergeEntries, u"Merge"_s,
                             u"Merges selected entries into a new, single entry"_s);
    miMoveToCategory = clicked(marked, u"miMoveToCategory"_s, u"Move to category..."_s,
                               u"Move all selected entries to a category you will be asked to specify"_s,
                               &TfrmEntryBrowser::miMoveToCategoryClick);
    miDeleteSelected = linked(marked, u"miDeleteSelected"_s, acEN_DeleteEntries, u"Delete"_s,
                              u"Permanently deletes the selected entries from the database"_s);
    miSeparatorMail = separator(marked, u"miSeparatorMail"_s);
    miMail = clicked(marked, u"miMail"_s, u"Send by e-Mail"_s, u"Sends selected entries by e-mail"_s,
                     &TfrmEntryBrowser::miMailClick);
    miHTMLExport =
        clicked(marked, u"miHTMLExport"_s, u"Export to an .HTML file"_s,
                u"Exports selected entries to an HTML file"_s, &TfrmEntryBrowser::miHTMLExportClick);
    miSeparatorBookmark1 = separator(marked, u"miSeparatorBookmark1"_s);
    miAddToDefaultBookmarks = clicked(marked, u"miAddToDefaultBookmarks"_s, u"Add bookmarks"_s,
                                      u"Adds the selected enrties to the default bookmark set"_s,
                                      &TfrmEntryBrowser::miAddToDefaultBookmarksClick);
    miAddToExistingBookmarkSet =
        clicked(marked, u"miAddToExistingBookmarkSet"_s, u"Add to existing bookmark set"_s,
                u"Adds selected entries to an existing bookmark set which you will be asked to specify"_s,
                &TfrmEntryBrowser::miAddToExistingBookmarkSetClick);
    miAddToNewBookmarkSet = clicked(marked, u"miAddToNewBookmarkSet"_s, u"Add to new bookmark set"_s,
                                    u"Create a new bookmark set and add the selected entries to it"_s,
                                    &TfrmEntryBrowser::miAddToNewBookmarkSetClick);
    miSeparatorBookmark2 = separator(marked, u"miSeparatorBookmark2"_s);
    miRemoveBookmarks = clicked(marked, u"miRemoveBookmarks"_s, u"Remove bookmarks"_s,
                                u"Removes the selected entries from the current bookmark set"_s,
                                &TfrmEntryBrowser::miRemoveBookmarksClick);

    miSelect = Named(popEntries->addMenu(u"Select..."_s), u"miSelect"_s);
    miSelectHighlightedEntry =
        linked(miSelect, u"miSelectHighlightedEntry"_s, acEN_SelectThis, u"(De-) select highlighted entry"_s,
               u"Click to select highlighted entry"_s);
    miSelectAllEntries =
        linked(miSelect, u"miSelectAllEntries"_s, acEN_SelectAll, u"All"_s, u"Selects all entries"_s);
    miSelectNoneEntries =
        linked(miSelect, u"miSelectNoneEntries"_s, acEN_SelectNone, u"None"_s, u"Deselects all entries"_s);
    miInvertSelectionEntries = linked(miSelect, u"miInvertSelectionEntries"_s, acEN_InvertSelection,
                                      u"Invert selection"_s, u"Inverts the current selection"_s);
    // The grid's own keys run these; the menu only shows them.
    miSelectAllEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    miSelectNoneEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    miInvertSelectionEntries->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The default context would make these keys active in the whole window, where they could take
    // Ctrl+A away from a text field such as the search box.
    for (QAction* shown : {miSelectAllEntries, miSelectNoneEntries, miInvertSelectionEntries})
        shown->setShortcutContext(Qt::WidgetShortcut);
    miSeparator3 = separator(popEntries, u"miSeparator3"_s);
    Autoexpandselectedentry1 = linked(popEntries, u"Autoexpandselectedentry1"_s, acEN_ToggleAutoExpand,
                                      u"Auto expand highlighted entry"_s, acEN_ToggleAutoExpand->statusTip());
    miSort = Named(popEntries->addMenu(u"Sort by..."_s), u"miSort"_s);
    miSortByDate =
        linked(miSort, u"miSortByDate"_s, acEN_SortByLastModifiedDesc, u"Last modified date"_s, {});
    miSortByCreationOrder =
        linked(miSort, u"miSortByCreationOrder"_s, acEN_SortByCreationOrderAsc, u"Creation order"_s, {});
    miSortByReverseCreationOrder = linked(miSort, u"miSortByReverseCreationOrder"_s,
                                          acEN_SortByCreationOrderDesc, u"Reverse creation order"_s, {});
    miSortByTitle = linked(miSort, u"miSortByTitle"_s, acEN_SortByTitle, u"Title"_s, {});
    popEntries->HookItems();
    gr->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is prepared before it is shown instead of in aboutToShow, because popEntriesPopup
    // can also refuse: with no records in the grid, no menu appears.
    connect(gr, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (popEntriesPopup())
            popEntries->popup(gr->mapToGlobal(At));
    });

    popEntryFiles = Named(new TCoolPopupMenu(this), u"popEntryFiles"_s);
    miOpenCurrent = item(popEntryFiles, u"miOpenCurrent"_s, u"Open highlighted file"_s,
                         u"Opens the currently highlighted file with its associated application"_s);
    connect(miOpenCurrent, &QAction::triggered, this, &TfrmEntryBrowser::miOpenCurrentClick);
    Named(popEntryFiles->addSeparator(), u"miSeparator11"_s);
    miSelectFiles = Named(popEntryFiles->addMenu(u"Select..."_s), u"miSelectFiles"_s);
    miSelectHighlightedFile = item(miSelectFiles, u"miSelectHighlightedFile"_s,
                                   u"(De-) select highlighted file"_s, u"Click to select highlighted file"_s);
    // FEntryFiles is looked up when the item is clicked, not when the menu is built, so it need
    // not exist yet while CreateMenus runs.
    connect(miSelectHighlightedFile, &QAction::triggered, this, [this] { FEntryFiles->ToggleCurrent(); });
    miSelectAllFiles =
        item(miSelectFiles, u"miSelectAllFiles"_s, u"Select all"_s, u"Selects all files in current entry"_s);
    connect(miSelectAllFiles, &QAction::triggered, this, [this] { FEntryFiles->SelectAll(); });
    miSelectNoneFiles = item(miSelectFiles, u"miSelectNoneFiles"_s, u"Select none"_s,
                             u"Deselects all files in current entry"_s);
    connect(miSelectNoneFiles, &QAction::triggered, this, [this] { FEntryFiles->SelectNone(); });
    miInvertSelectionFiles = item(miSelectFiles, u"miInvertSelectionFiles"_s, u"Invert selection"_s,
                                  u"Inverts the current selection of files"_s);
    connect(miInvertSelectionFiles, &QAction::triggered, this, [this] { FEntryFiles->InvertSelection(); });
    Named(popEntryFiles->addSeparator(), u"miSeparator12"_s);
    miExtractSelected =
        item(popEntryFiles, u"miExtractSelected"_s, u"Extract selected file(s)"_s,
             u"Extracts the selected entry files and opens the folder into which the files are extracted"_s);
    connect(miExtractSelected, &QAction::triggered, this, &TfrmEntryBrowser::miExtractSelectedClick);
    popEntryFiles->HookItems();
    connect(popEntryFiles, &QMenu::aboutToShow, this, &TfrmEntryBrowser::popEntryFilesPopup);
    grEntryFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    // The whole files menu is withheld while view actions are off, whereas the entry menu still
    // opens then with its view and edit items hidden.
    connect(grEntryFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (FViewActionsEnabled)
            popEntryFiles->popup(grEntryFiles->mapToGlobal(At));
    });
}
// ---- sorting, action states ----------------------------------------------------------------------------

void TfrmEntryBrowser::acEN_SortByXXXExecute(int Order)
{
    // The order is an application-wide setting kept in dmMain, so without dmMain there is nothing
    // to store or to sort by. With an empty result the setting is still stored and the checks
    // updated; only the reordering is skipped.
    if (!dmMain)
        return;
    dmMain->FEntriesSortOrder = quint8(Order);
    if (GetResultCount() > 0) {
        BeginGridUpdate();
        {
            // The guard ends the grid update on every way out of this block, including an
            // exception from the reordering. The inner braces make it end before the files are
            // loaded.
            const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
            FSearchModule->SetResultOrder(dmMain->GetSortFieldName());
            // The expanded row is remembered by number, not by entry. After reordering, the same
            // number can belong to another entry, so the old expansion is dropped.
            if (FExpandedRow >= 0)
                CollapseRow(FExpandedRow);
        }
        LoadCurrentEntryFiles();
    }
    // Needed even when the chosen order was already active: triggering a checkable action toggles
    // it, so picking the current order again would otherwise leave it unchecked.
    UpdateActionChecks();
    RefreshActionStates();
}

// Brings the check marks in line with the stored settings, with exactly one sort action checked as
// long as the order is a valid index. Calling setChecked does not emit triggered, so no command
// runs from here.
void TfrmEntryBrowser::UpdateActionChecks()
{
    const bool autoExpand = dmMain && dmMain->FAutoExpandSearchEntries;
    acEN_ToggleAutoExpand->setChecked(autoExpand);
    const int order = dmMain ? dmMain->FEntriesSortOrder : TdmMain::DefaultEntriesSortOrder;
    for (int i = 0; i < FSortActions.size(); ++i)
        FSortActions[i]->setChecked(i == order);
}

void TfrmEntryBrowser::UpdateActionStates()
{
    // Merging needs at least two marked entries, while the submenu of marked entries opens from
    // one. With one mark the submenu is available but its Merge item is disabled, as it follows
    // this action.
    acEN_MergeEntries->setEnabled(GetMarkedCount() > 1);
    miEN_MarkedEntries->setEnabled(GetMarkedCount() > 0);
    // Kept current here too, not only when the menu opens: the toolbar and the task pane follow it.
    acEN_GoToCategory->setEnabled(VisibleSideBrowser() != sbCategories);
}
void TfrmEntryBrowser::SetViewActionsEnabled(bool Value)
{
    // The flag is stored as well as applied, because popEntriesPopup recomputes the two password
    // items each time the menu opens and the files menu tests it on each request.
    FViewActionsEnabled = Value;
    // Only the menu items are hidden; the actions behind them keep their state. Both password
    // items become visible here when Value is true, and popEntriesPopup then leaves just the one
    // that fits the current entry.
    for (QAction* item : {miViewentry, miEditEntry, miExploreEntryFolder, miSeparator1, miPasswordProtect,
                          miRemovePassword, miAddClipboardContents, miAddClipboardContentsAsHTML,
                          miAddClipboardContentsAsPlainText, miAddMonitoredFolderFiles})
        item->setVisible(Value);
    FEntryFilesObserver->SetOpenOnDoubleClick(Value);
}

void TfrmEntryBrowser::SetMarkingEnabled(bool Value)
{
    FMarkingEnabled = Value;
    // A submenu's entry in its parent menu is the submenu's menuAction, so that is what has to be
    // hidden.
    for (QMenu* menu : {miSelect, miEN_MarkedEntries, miSelectFiles})
        menu->menuAction()->setVisible(Value);
    // Found by the object name given in CreateMenus. Renaming the separator there would make this
    // lookup return null and the call on it crash.
    popEntryFiles->findChild<QAction*>(u"miSeparator12"_s)->setVisible(Value);
    // For the four entry actions, their linked menu items follow through the change signal. The
    // four file items have no action behind them and are set directly.
    for (QAction* command :
         {acEN_SelectAll, acEN_SelectNone, acEN_InvertSelection, acEN_SelectThis, miSelectAllFiles,
          miSelectNoneFiles, miInvertSelectionFiles, miSelectHighlightedFile})
        command->setEnabled(Value);
    FEntryFilesObserver->SetAllowToggle(Value);
}
// Gives an empty string when there is no open result or the code is not in it, so a caller cannot
// tell a missing entry from one without a title.
QString TfrmEntryBrowser::TitleOfEntry(int Code) const
{
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return {};
    // The search runs on a cloned cursor with its own position. Locating in the grid's dataset
    // itself would move the current row and with it the highlighted entry.
    TClientDataSet walk;
    walk.CloneCursor(*data, false);
    return walk.Locate(Col::Code, Code) ? walk.FieldByName(Col::Title)->AsString() : QString();
}

// Adapts the entry menu to the current row just before it opens. False means that the grid has no
// records and the menu must not be shown.
bool TfrmEntryBrowser::popEntriesPopup()
{
    if (!gr->HasRecords())
        return false;
    const bool isProtected = gr->Dataset()->FieldByName(Col::PasswordProtected)->AsInteger() == 1;
    // Exactly one of the two password commands is offered, depending on the current entry. The
    // menu items also respect FViewActionsEnabled; the actions do not.
    acEN_RemovePassword->setVisible(isProtected);
    acEN_AddPassword->setVisible(!isProtected);
    miRemovePassword->setVisible(FViewActionsEnabled && isProtected);
    miPasswordProtect->setVisible(FViewActionsEnabled && !isProtected);
    UpdateActionStates();
    const int visible = VisibleSideBrowser();
    const QString select =
        IsRowMarked(gr->Row()) ? u"Unselect highlighted entry"_s : u"Select highlighted entry"_s;
    acEN_SelectThis->setText(select);
    miSelectHighlightedEntry->setText(select);
    // These two depend on the numeric order of the side browser constants: they show only for
    // values above sbBooks. Adding or reordering constants changes where bookmarks can be removed.
    miSeparatorBookmark2->setVisible(visible > sbBooks);
    miRemoveBookmarks->setVisible(visible > sbBooks);
    return true;
}

// ---- on the current entry

void TfrmEntryBrowser::acEN_ViewEntryExecute()
{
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
    // Code and category are both read before the side browser is touched, since selecting a
    // category can refill the list and change the current entry. The saved code is what
    // LocateEntry uses at the end to highlight the entry again.
    const int code = GetCurrentEntryCode();
    if (code == 0)
        return;
    const int category = GetCurrentEntryCategory();
    TMainLayoutManager* layout = MainLayout();
    if (!layout)
        return;
    if (layout->SideBrowser().VisibleBrowser != sbCategories)
        layout->ShowSideBrowser(sbCategories);
    if (ISideBrowserForm* categories = layout->SideBrowser().Form(sbCategories))
        categories->SelectCode(category);
    LocateEntry(code);
}

void TfrmEntryBrowser::SetCurrentPasswordProtected(bool Value)
{
    // Only the row shown changes: the stored entry was saved by the command.
    TClientDataSet* data = gr->Dataset();
    if (!data || !data->Active() || data->IsEmpty())
        return;
    // Posted to the local result only, so that the row shows the new state without another search.
    // The value written is the 1 or 0 that popEntriesPopup tests.
    data->Edit();
    data->FieldByName(Col::PasswordProtected)->SetAsInteger(Value ? 1 : 0);
    data->Post();
    gr->InvalidateRow(gr->Row());
}

// Shared by the two password commands: Protect selects the manager call, the message and the flag
// written to the row.
void TfrmEntryBrowser::ChangePassword(bool Protect)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
    if (Protect ? Manager()->AddEntryPassword(code) : Manager()->RemoveEntryPassword(code)) {
        Notify(Protect ? StringResources::SPasswordAdded() : StringResources::SPasswordRemoved());
        // SetCurrentPasswordProtected writes to whichever row is current, so the entry that was
        // changed is made current first.
        LocateEntry(code);
        SetCurrentPasswordProtected(Protect);
    } else {
        Box(Protect ? StringResources::SPasswordNotAdded() : StringResources::SPasswordNotRemoved(),
            TMsgDlgType::mtError);
    }
}

// Shared by the clipboard items, which differ in the PasteMode passed on to the manager. On
// success the last search is run again so that the list shows the stored entry.
void TfrmEntryBrowser::AddClipboardContents(quint8 PasteMode)
{
    const int code = GetCurrentEntryCode();
    if (code == 0 || !Manager())
        return;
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
    TFolderFiles files;
    files.ScanFolder(dmMain->MonitoredFolder());
    files.SelectAll();
    const QString title = gr->Dataset()->FieldByName(Col::Title)->AsString();
    QString question;
    // Up to 10 files are listed by name in the question; from 11 on only their number is given,
    // which keeps the dialog readable.
    if (files.SelectedCount() <= 10) {
        QString names;
        for (int i = 0; i < files.Count(); ++i)
            names += files.GetItem(i)->FName + u'\n';
        // The three texts are passed in one call, so they are substituted in a single pass. With
        // chained calls, a file named "a%2.txt" would have its "%2" replaced by the entry code.
        question = StringResources::SConfirmAddMonitoredFiles().arg(names, QString::number(code), title);
    } else {
        // The title comes last in the chain, so that a percent sequence inside it is not taken for
        // a placeholder of a later substitution.
        question =
            StringResources::SConfirmAddManyMonitoredFiles().arg(files.SelectedCount()).arg(code).arg(title);
    }
    if (Confirmed(question))
        Manager()->AddFolderFilesToEntry(files, code, false);
}
void TfrmEntryBrowser::MoveMarkedEntriesToCategory(int CategoryCode)
{
    if (dmMain && dmMain->EntryManager())
        dmMain->EntryManager()->MoveEntriesToCategory(GetMarkedEntryCodes(), CategoryCode);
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
        // Marks survive a new search for entries that are still in the result, so they are cleared
        // explicitly; otherwise a following command could act on the entries just merged.
        ClearMarks();
        DoSearch();
    } else {
        Box(StringResources::SEntriesNotMerged(), TMsgDlgType::mtWarning);
    }
}

// One line per marked entry, in marking order. An entry whose title cannot be found still gets its
// line, with the code and an empty title.
QString TfrmEntryBrowser::BuildMarkedEntriesText() const
{
    QString text;
    for (int code : FMarks)
        text += StringResources::SMarkedEntryLine().arg(code).arg(TitleOfEntry(code)) + u'\n';
    return text;
}

void TfrmEntryBrowser::acEN_DeleteEntriesExecute()
{
    // This copy of the codes is used for the check, the question and the deletion alike, so all
    // three refer to the same entries.
    const QList<int> codes = GetMarkedEntryCodes();
    // The order of the tests matters: the open-entries check runs only when there is a manager and
    // something to delete, and its message replaces the confirmation question.
    if (!Manager() || codes.isEmpty() ||
        RefuseOpenEntries(codes, StringResources::SEntriesOpenCloseBeforeDeleting()))
        return;
    // Up to 20 entries are listed with code and title; with 21 or more the question is general.
    // The limit also spares a title lookup for each entry of a large selection.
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
    // The marks are tested first, so the category dialog does not open when there is nothing to
    // move.
    if (GetMarkedCount() > 0 && SelectCategory(this, category))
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
    // Walking a clone leaves the grid's current row where it is while the whole result is read.
    TClientDataSet walk;
    walk.CloneCursor(*gr->Dataset(), false);
    for (walk.First(); !walk.Eof(); walk.Next()) {
        const int code = walk.FieldByName(Col::Code)->AsInteger();
        // FMarkedSet holds the same codes as FMarks but answers a lookup without a scan, which
        // counts when it is asked once per row. If entry 12 and then entry 5 were marked while the
        // list shows 5, 8, 12, codes holds 12, 5 and rows holds 5, 12.
        if (FMarkedSet.contains(code))
            rows.append({code, walk.FieldByName(Col::Title)->AsString(),
                         walk.FieldByName(Col::Comments)->AsString()});
    }
    THtmlExport(FConnection).Execute(this, codes, rows);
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
    // Tested before the dialog opens, so that no new bookmark set is created when there are no
    // entries to put into it.
    if (FMarks.isEmpty())
        return;
    const int set = CreateBookmarkSetDialog();
    if (set != -1)
        AddToBookmarkSet(GetMarkedEntryCodes(), set);
}

void TfrmEntryBrowser::miAddToExistingBookmarkSetClick()
{
    int set = -1;
    // A dialog closed without a set answers -1, which the routine would take for the default set.
    if (!FMarks.isEmpty() && SelectBookmarkSetDialog(set) && set > 0)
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
        // The refresh takes the removed entries out of a browsed bookmark set, and entries that
        // leave the result lose their marks as well.
        RefreshKeepingSelection();
    } else {
        Box(StringResources::SBookmarksNotRemoved(), TMsgDlgType::mtWarning);
    }
}

// ---- drags from the grid

void TfrmEntryBrowser::grBeginDrag(Qt::MouseButton Button, int X, int Y)
{
    // Drags start only with the left button, from the main window's own browser and with records
    // present. A position that hits no row is refused below.
    if (Button != Qt::LeftButton || !gr->HasRecords() || !IsMainEntryBrowser())
        return;
    int col = -1, row = -1;
    gr->MouseToCell(X, Y, col, row);
    if (row < 0)
        return;
    switch (VisibleSideBrowser()) {
    // Over the category tree a drag moves the marked entries, so it needs at least one mark. With
    // bookmark sets showing, an unmarked row can be dragged too, because dragging also reorders
    // the bookmarks.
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
    // The drag object takes ownership of this data in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(EntryDragMimeType, IntListToCommaText(codes).toLatin1());
    QDrag drag(gr);
    drag.setMimeData(data);
    // A handler set in OnExecDrag replaces the normal drag loop. Without one, exec returns only
    // when the drag is over, so grEndDrag runs after the drop in both cases.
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
    // Below the last row the drag stays accepted and the previous highlight remains; grDragDrop
    // then ignores a drop there.
    if (row >= 0)
        SetDropTargetRow(row);
}

void TfrmEntryBrowser::grDragDrop(QObject* Source, const QMimeData* Data, int X, int Y)
{
    bool accept = true;
    // Applies the same acceptance rules as during the drag, so the two cannot drift apart. It also
    // updates the highlighted target row.
    grDragOver(Source, Data, X, Y, accept);
    if (!accept)
        return;
    int col = -1, target = -1;
    gr->MouseToCell(X, Y, col, target);
    // The dragged bookmark is taken to be the current row, so the current row must not change
    // between the start of the drag and the drop. Dropping a row on itself changes nothing.
    const int source = gr->Row();
    if (target < 0 || target == source)
        return;
    const int set = CurrentBookmarkSet();
    bool moved = false;
    {
        BeginGridUpdate();
        // Keeps the grid locked across the move and the refresh, so the intermediate state is not
        // painted, and unlocks it even if the refresh raises an exception.
        const auto unlock = qScopeGuard([this] { EndGridUpdate(); });
        moved = Reported([&] { return MoveBookmark(FConnection, set, source, target); });
        if (moved)
            RefreshKeepingSelection();
    }
    // Done after the grid is unlocked. Dragging row 2 onto row 5 calls MoveBookmark with 2 and 5,
    // refreshes the list and then goes to row 5; after a failed move the current row stays put.
    if (moved)
        GoToRow(target);
}

void TfrmEntryBrowser::grEndDrag()
{
    // The category tree clears its own highlight when the drag leaves it or drops there.
    if (VisibleSideBrowser() == sbBookmarkSets || FDropTargetRow >= 0)
        SetDropTargetRow(-1);
}
