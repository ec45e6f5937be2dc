/*
 * Keeps the toolbar as a list of descriptions and makes real button widgets from it on demand.
 * Descriptions are registered once in a fixed order. A second list of pointers into them holds the
 * order the user sees, and settings and the customising calls change only that list and the
 * visibility flags. Building then deletes the old widgets and lays out new ones from left to
 * right. Descriptions and widgets are tied by name alone, so registration comes first, then
 * loading, then building. Enabled states and capacity are remembered, so a rebuilt toolbar comes
 * out in the same condition.
 */
#include "uToolbarAssistant.h"

#include "FormKit.h"
#include "ResBtBtn.h"
#include "bClasses.h"
#include "uLayoutSettings.h"

#include <QAction>
#include <QFrame>

#include <algorithm>

using namespace Qt::StringLiterals;

// Serves both as the mark by which a separator is recognised and as the start of its name, which
// is also its settings key. Changing the text makes stored separator rows unfindable, and
// LoadSettings then gives the default toolbar.
const QString TToolbarAssistant::SeparatorCaption = u"(Separator)"_s;

namespace {
const QString ToolbarKey = u"Toolbar buttons"_s;
const QString OrderSuffix = u" order"_s;
// Counts AddSeparator calls from the first, so it has to follow when a separator is put in or
// taken out before the seventh.
constexpr int HiddenSeparator = 7; // hidden in the default toolbar
// With a capacity of 20 the limit is 20 x 30 - 60 = 540: a button whose left is 540 still shows,
// one at 541 does not.
constexpr int LogoRoom = 60;       // capacity x 30 less this is the last left that fits

// Loading and saving both pass through here, so they cannot drift apart in scope or key.
template <class Body> void InToolbarKey(Body&& body)
{
    InLayoutSettings(TLayoutScope::ThisUserAllComputers, ToolbarKey, std::forward<Body>(body));
}

// The false flag is what sets these commands apart from those made by Browser below; they name a
// menu item and no action.
TCommandRef Main(const QString& Item)
{
    return {Item, QString(), false};
}

TCommandRef Browser(const QString& Item, const QString& Action = QString())
{
    return {Item, Action, true};
}
} // namespace

// Goes by the caption, not by a missing command, so no ordinary button may be registered under the
// separator's caption.
bool TToolbarAssistantButton::IsSeparator() const
{
    return Caption == TToolbarAssistant::SeparatorCaption;
}

// Makes no descriptions and no widgets; the toolbar stays empty until RegisterToolbarButtons and
// BuildToolbar have run.
TToolbarAssistant::TToolbarAssistant(IMainWindowFrame& Window, const TCommandLinks& Links)
    : FWindow(Window), FLinks(Links)
{
}

// Looks the widgets up through the window's toolbar panel, so the window must still be alive here.
// Separators and hidden buttons have no widget and are passed over.
TToolbarAssistant::~TToolbarAssistant()
{
    // The buttons belong to the window; they run nothing once their descriptions are gone.
    for (const auto& description : FButtons)
        if (TBTransparentButton* button = ButtonWidget(description->Name))
            delete button;
}

void TToolbarAssistant::RegisterMenuItemButton(const QString& Name, const QString& Caption,
                                               const TCommandRef& Command, const QString& Bitmap,
                                               bool DefaultVisible, TCommandRule Rule)
{
    // Each description is allocated on its own, so the pointers held in FOrder and in the click
    // handlers stay valid when this vector grows.
    FButtons.push_back(std::make_unique<TToolbarAssistantButton>(Caption, Command, Rule, true, Bitmap,
                                                                 QString(), Name, DefaultVisible));
    TToolbarAssistantButton& description = *FButtons.back();
    // The hint is the menu item's status tip. If the command does not resolve yet, the hint stays
    // empty and BuildToolbar tries again.
    if (const QAction* item = description.Command.Resolve(FLinks))
        description.Hint = item->statusTip();
    FOrder.append(&description);
}

void TToolbarAssistant::AddSeparator(bool DefaultVisible)
{
    // The running number keeps separator names distinct, which the settings rows and FindButton
    // need. Putting a new separator in the middle renumbers those after it, so their stored rows
    // then belong to different gaps.
    ++FSeparators;
    FButtons.push_back(std::make_unique<TToolbarAssistantButton>(
        SeparatorCaption, TCommandRef(), TCommandRule::Always, true, QString(), QString(),
        SeparatorCaption + QString::number(FSeparators), DefaultVisible));
    FOrder.append(FButtons.back().get());
}

// The order of the calls is the default order of the toolbar. Run it once: nothing empties
// FButtons first, so a second run would add descriptions with names already taken. No widget is
// made here.
void TToolbarAssistant::RegisterToolbarButtons()
{
    using R = TCommandRule;
    // The name given here is the settings key, the widget's object name and what SetButtons looks
    // for. Renaming or adding a button leaves it without a stored position, so the next
    // LoadSettings falls back to the default toolbar.
    const auto button = [this](const QString& Name, const QString& Caption, const TCommandRef& Command,
                               const QString& Bitmap, bool Shown, R Rule = R::Always) {
        RegisterMenuItemButton(Name, Caption, Command, Bitmap, Shown, Rule);
    };
    button(u"btn_NewEntryFromClipboard"_s, u"Create new entry from clipboard"_s,
           Main(u"miNewEntryFromClipboard"_s), u"BMP_NEW_ENTRY_FROM_CLIPBOARD"_s, true);
    button(u"btn_NewEntryFromMonitoredFolder"_s, u"Create new entry from monitored folder files"_s,
           Main(u"miNewEntryFromMonitoredFolder"_s), u"BMP_NEW_ENTRY_FROM_MONITORED_FOLDER"_s, true,
           R::Folder);
    button(u"btn_NewEntryFromQuickNote"_s, u"Create new entry from a quick note"_s,
           Main(u"miNewEntryFromQuickNote"_s), u"BMP_NEW_ENTRY_FROM_QUICK_NOTE"_s, true);
    AddSeparator(true);
    button(u"btn_MonitoredFolderPaste"_s, u"Paste clipboard contents into monitored folder"_s,
           Main(u"miPasteFromClipboard"_s), u"BMP_MONITORED_FOLDER_PASTE"_s, true);
    button(u"btn_MonitoredFolderPasteAsText"_s, u"Paste clipboard contents as text into monitored folder"_s,
           Main(u"miPasteAsText"_s), u"BMP_MONITORED_FOLDER_PASTE_AS_TEXT"_s, false);
    button(u"btn_MonitoredFolderPasteAsHtml"_s, u"Paste clipboard contents as HTML into monitored folder"_s,
           Main(u"miPasteAsHtml"_s), u"BMP_MONITORED_FOLDER_PASTE_AS_HTML"_s, false);
    AddSeparator(true);
    button(u"btn_AddMonitoredFolderToEntry"_s, u"Add monitored folder contents to highlighted entry"_s,
           Browser(u"miAddMonitoredFolderFiles"_s), u"BMP_MONITORED_FOLDER_ADD_TO_ENTRY"_s, true,
           R::FolderWithEntry);
    button(u"btn_ManageMonitoredFolder"_s, u"Manage monitored folder contents"_s,
           Main(u"miManageMonitoredFolder"_s), u"BMP_MONITORED_FOLDER_MANAGE"_s, true, R::Folder);
    button(u"btn_ExploreMonitoredFolder"_s, u"Explore monitored folder"_s, Main(u"miOpenMonitoredFolder"_s),
           u"BMP_MONITORED_FOLDER_EXPLORE"_s, true);
    button(u"btn_ClearMonitoredFolder"_s, u"Clear monitored folder contents"_s, Main(u"miClear"_s),
           u"BMP_MONITORED_FOLDER_CLEAR"_s, false, R::Folder);
    AddSeparator(true);
    button(u"btn_SelectedMerge"_s, u"Merge selected entries"_s,
           Browser(u"miMergeSelected"_s, u"acEN_MergeEntries"_s), u"BMP_SELECTED_MERGE"_s, true,
           R::TwoMarked);
    button(u"btn_SelectedDelete"_s, u"Delete selected entries"_s,
           Browser(u"miDeleteSelected"_s, u"acEN_DeleteEntries"_s), u"BMP_SELECTED_DELETE"_s, true,
           R::Marked);
    button(u"btn_SelectedMoveToCategory"_s, u"Move selected entries to another category"_s,
           Browser(u"miMoveToCategory"_s), u"BMP_SELECTED_MOVE_TO_CATEGORY"_s, false, R::Marked);
    button(u"btn_SelectedEMail"_s, u"e-mail selected entries"_s, Browser(u"miMail"_s),
           u"BMP_SELECTED_EMAIL"_s, true, R::Marked);
    button(u"btn_SelectedExportHTML"_s, u"Export selected entries as HTML"_s, Browser(u"miHTMLExport"_s),
           u"BMP_SELECTED_EXPORT_HTML"_s, true, R::Marked);
    AddSeparator(true);
    button(u"btn_BrowseCategories"_s, u"Browse categories"_s, Main(u"miBrowseByCategory"_s),
           u"BMP_BROWSE_CATEGORIES"_s, true);
    button(u"btn_BrowseBookmarks"_s, u"Browse bookmark sets"_s, Main(u"miBrowseByBookmarkSet"_s),
           u"BMP_BROWSE_BOOKMARKS"_s, true);
    button(u"btn_BrowseSeacrh"_s, u"Search database"_s, Main(u"miSearch"_s), u"BMP_BROWSE_SEARCH"_s, true);
    AddSeparator(true);
    button(u"btn_ManageCategories"_s, u"Manage categories"_s, Main(u"miManageCategories"_s),
           u"BMP_MANAGE_CATEGORIES"_s, true);
    button(u"btn_ManageBookmarks"_s, u"Manage bookmark sets"_s, Main(u"miManageBookmarkSets"_s),
           u"BMP_MANAGE_BOOKMARKS"_s, true);
    AddSeparator(true);
    button(u"btn_BookmarkAdd"_s, u"Bookmark selected entries"_s, Browser(u"miAddToDefaultBookmarks"_s),
           u"BMP_BOOKMARK_ADD"_s, true, R::Marked);
    button(u"btn_BookmarkAddToSet"_s, u"Add selected entries to existing bookmark set"_s,
           Browser(u"miAddToExistingBookmarkSet"_s), u"BMP_BOOKMARK_ADD_TO_SET"_s, false, R::Marked);
    button(u"btn_BookmarkAddToNewSet"_s, u"Create new bookmark set from the selected entries"_s,
           Browser(u"miAddToNewBookmarkSet"_s), u"BMP_BOOKMARK_ADD_TO_NEW_SET"_s, false, R::Marked);
    button(u"btn_BookmarkRemove"_s, u"Remove entries from bookmark set"_s, Browser(u"miRemoveBookmarks"_s),
           u"BMP_BOOKMARK_REMOVE"_s, false, R::MarkedInBookmarkSet);
    // This is separator 7, the one hidden by default. The four sort buttons after it are hidden by
    // default too, so showing it would put two gaps side by side before the task assistant button.
    AddSeparator(true);
    button(u"btn_SortByLastModified"_s, u"Sort by last modification date"_s,
           Browser(u"miSortByDate"_s, u"acEN_SortByLastModifiedDesc"_s), u"BMP_SORT_LAST_MODIFIED"_s, false,
           R::Sort);
    button(u"btn_SortByCreation"_s, u"Sort by creation order"_s,
           Browser(u"miSortByCreationOrder"_s, u"acEN_SortByCreationOrderAsc"_s),
           u"BMP_SORT_CREATION_ORDER"_s, false, R::Sort);
    button(u"btn_SortCreationReverse"_s, u"Sort by reverse creation order"_s,
           Browser(u"miSortByReverseCreationOrder"_s, u"acEN_SortByCreationOrderDesc"_s),
           u"BMP_SORT_CREATION_ORDER_REVERSE"_s, false, R::Sort);
    button(u"btn_SortByTitle"_s, u"Sort by title"_s, Browser(u"miSortByTitle"_s, u"acEN_SortByTitle"_s),
           u"BMP_SORT_TITLE"_s, false, R::Sort);
    AddSeparator(true);
    button(u"btn_ViewTaskAssistant"_s, u"View / hide task assistant"_s, Main(u"miViewTaskAssistant"_s),
           u"BMP_VIEW_TASK_ASSISTANT"_s, true);
    button(u"btn_ViewOpenEntries"_s, u"View open entries"_s, Main(u"miViewOpenEntries"_s),
           u"BMP_VIEW_OPEN_ENTRIES"_s, true);
    AddSeparator(true);
    button(u"btn_AppSendToTraybar"_s, u"Send application to traybar"_s, Main(u"miSendToTrayBar"_s),
           u"BMP_APP_SEND_TO_TRAYBAR"_s, true, R::TrayIcon);
    button(u"btn_AppSettings"_s, u"Edit application settings"_s, Main(u"miPreferences"_s),
           u"BMP_APP_SETTINGS"_s, true);
    AddSeparator(true);
    button(u"btn_HelpContents"_s, u"Help contents"_s, Main(u"miHelpContents"_s), u"BMP_HELP_CONTENTS"_s,
           true);
    // Registration alone does not hide separator 7; this pass does.
    ApplyDefaultToolbar();
}

bool TToolbarAssistant::DefaultVisibility(const TToolbarAssistantButton& Description)
{
    // A button as designed; the separator kept hidden by default hidden; other separators as they are.
    if (!Description.IsSeparator())
        return Description.DefaultVisible;
    return Description.Name != SeparatorCaption + QString::number(HiddenSeparator) && Description.Visible;
}

// Goes back to registration order and changes only the descriptions. Widgets already on the panel
// stay as they are until BuildToolbar runs.
void TToolbarAssistant::ApplyDefaultToolbar()
{
    FOrder.clear();
    for (const auto& description : FButtons) {
        FOrder.append(description.get());
        description->Visible = DefaultVisibility(*description);
    }
}

void TToolbarAssistant::LoadSettings()
{
    InToolbarKey([&](ISettingsManager& Store) {
        // Every description needs a position of its own; a row that is missing one, holds one out of
        // range or holds one twice (a damaged or hand-edited store) gives the default toolbar.
        const int count = int(FButtons.size());
        // Slots are filled before anything is changed, so a bad row found late leaves no
        // half-applied order. Stored positions 2, 0, 1 for A, B, C give B, C, A; positions 0, 0, 1
        // fail at B, whose slot is taken.
        std::vector<TToolbarAssistantButton*> placed(size_t(count), nullptr);
        for (const auto& description : FButtons) {
            const int position = Store.ReadInteger(description->Name + OrderSuffix, -1, OpenedSettingsKey);
            if (position < 0 || position >= count || placed[size_t(position)]) {
                ApplyDefaultToolbar();
                return;
            }
            placed[size_t(position)] = description.get();
        }
        // Reached only when as many descriptions as slots each found a free one, so no slot is
        // null here.
        FOrder.clear();
        for (TToolbarAssistantButton* description : placed) {
            // A row with a good position but no stored visibility counts as visible.
            description->Visible = Store.ReadBool(description->Name, true, OpenedSettingsKey);
            FOrder.append(description);
        }
    });
}

// Writes the index in FOrder as the position, hidden buttons and separators included. LoadSettings
// accepts the result only if FOrder holds each description exactly once, which the methods
// changing it keep true.
void TToolbarAssistant::SaveSettings()
{
    InToolbarKey([&](ISettingsManager& Store) {
        for (int i = 0; i < FOrder.size(); ++i) {
            Store.WriteBool(FOrder[i]->Name, FOrder[i]->Visible, OpenedSettingsKey);
            Store.WriteInteger(FOrder[i]->Name + OrderSuffix, i, OpenedSettingsKey);
        }
    });
}

// Null for a separator, a hidden button or before the first build, so callers have to test the
// result. Only direct children of the panel are searched.
TBTransparentButton* TToolbarAssistant::ButtonWidget(const QString& Name) const
{
    return FWindow.ToolBarPanel()->findChild<TBTransparentButton*>(Name, Qt::FindDirectChildrenOnly);
}

// Run it after any change of order or visibility flags; those do not reach the panel by
// themselves.
void TToolbarAssistant::BuildToolbar()
{
    // Takes every transparent button directly on the panel, whoever made it, so no other button of
    // that type can be kept there.
    const QList<TBTransparentButton*> old =
        FWindow.ToolBarPanel()->findChildren<TBTransparentButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        delete old[i];
    int x = FirstLeft;
    bool placed = false;
    for (int i = 0; i < FOrder.size(); ++i) {
        TToolbarAssistantButton& description = *FOrder[i];
        if (!description.Visible)
            continue;
        if (description.IsSeparator()) {
            // Separators before the first button take no room.
            if (placed)
                x += ButtonSize;
            continue;
        }
        QAction* item = description.Command.Resolve(FLinks);
        if (item && description.Hint.isEmpty())
            description.Hint = item->statusTip();
        // The handlers hold the description, not the loop's reference or the widget, and resolve
        // the command again when they run.
        TToolbarAssistantButton* clicked = &description;
        auto* button = NewTransparentButton(FWindow.ToolBarPanel(),
                                            {.Name = description.Name,
                                             .Hint = description.Hint,
                                             .Picture = description.Bitmap,
                                             .OnClick = [this, clicked] { clicked->Command.Run(FLinks); }});
        button->setGeometry(x, ButtonTop, ButtonSize, ButtonSize);
        // The button is the connection's context, so deleting it in the next build also drops the
        // connection. Without that, handlers would pile up on the menu item with every rebuild.
        if (item)
            QObject::connect(item, &QAction::changed, button,
                             [this, clicked] { ApplyButtonState(*clicked); });
        ApplyButtonState(description);
        ApplyCapacity(i);
        x += ButtonSize + 1;
        placed = true;
    }
    ApplyCapacity(-1);
    // New widgets start from the last known states, so a rebuild needs no fresh refresh from the
    // layout.
    UpdateToolbarStates(FStates);
}

// Takes an index into FOrder, or a negative number for all visible descriptions. It only shows or
// hides widgets: their places stay, and description.Visible, the user's choice, is not touched.
void TToolbarAssistant::ApplyCapacity(int Index)
{
    const auto apply = [this](const TToolbarAssistantButton& Description) {
        if (TBTransparentButton* button = ButtonWidget(Description.Name))
            button->setVisible(FCapacity * ButtonSize - LogoRoom >= button->x());
    };
    if (Index >= 0) {
        apply(*FOrder.at(Index));
        return;
    }
    for (const TToolbarAssistantButton* description : std::as_const(FOrder))
        if (description->Visible)
            apply(*description);
}

void TToolbarAssistant::SetCapacity(int Count)
{
    if (Count == FCapacity)
        return;
    FCapacity = Count;
    ApplyCapacity(-1);
}

// Combines the stored result of the rule with the present state of the menu item. When the item
// signals a change only the second part is new; the rule's part waits for UpdateToolbarStates.
void TToolbarAssistant::ApplyButtonState(TToolbarAssistantButton& Description)
{
    if (!Description.Visible)
        return;
    TBTransparentButton* button = ButtonWidget(Description.Name);
    if (!button)
        return;
    const bool enabled = Description.Enabled && CommandUsable(Description.Command.Resolve(FLinks));
    if (button->isEnabled() != enabled)
        button->setEnabled(enabled);
}

void TToolbarAssistant::UpdateToolbarStates(const TCommandStates& States)
{
    // Kept for the next BuildToolbar, which passes this same member back in; the assignment is
    // then to itself.
    FStates = States;
    for (const auto& description : FButtons) {
        if (description->IsSeparator())
            continue;
        // Worked out for hidden buttons as well; ApplyButtonState then leaves them alone.
        description->Enabled =
            RuleHolds(description->Command.Rule(), States, description->Command.Resolve(FLinks));
        ApplyButtonState(*description);
    }
}

// Ignores case and returns null for an unknown name, which SetButtons relies on to skip it.
TToolbarAssistantButton* TToolbarAssistant::FindButton(const QString& Name) const
{
    const auto found = std::find_if(FButtons.begin(), FButtons.end(), [&](const auto& Description) {
        return Description->Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
    return found == FButtons.end() ? nullptr : found->get();
}

namespace {
TToolbarButtonChoice ChoiceOf(const TToolbarAssistantButton& Description, bool Visible)
{
    return {Description.Name, Description.Caption, Description.Bitmap, Visible};
}
} // namespace

// Gives the present order, hidden entries and separators included, in the form SetButtons takes
// back.
QList<TToolbarButtonChoice> TToolbarAssistant::Buttons() const
{
    QList<TToolbarButtonChoice> choices;
    for (const TToolbarAssistantButton* description : FOrder)
        choices.append(ChoiceOf(*description, description->Visible));
    return choices;
}

// Works out the defaults in registration order without applying them, so the toolbar in use does
// not change until the list is handed to SetButtons.
QList<TToolbarButtonChoice> TToolbarAssistant::DefaultButtons() const
{
    QList<TToolbarButtonChoice> choices;
    for (const auto& description : FButtons)
        choices.append(ChoiceOf(*description, DefaultVisibility(*description)));
    return choices;
}

// Applies the list at once but stores nothing; SaveSettings does that.
void TToolbarAssistant::SetButtons(const QList<TToolbarButtonChoice>& Buttons)
{
    QList<TToolbarAssistantButton*> order;
    for (const TToolbarButtonChoice& choice : Buttons) {
        TToolbarAssistantButton* description = FindButton(choice.Name);
        // Unknown names are dropped, and of a name given twice the first entry decides both place
        // and visibility.
        if (!description || order.contains(description))
            continue;
        description->Visible = choice.Visible;
        order.append(description);
    }
    // A description the list left out keeps its place after the others.
    for (TToolbarAssistantButton* description : std::as_const(FOrder))
        if (!order.contains(description))
            order.append(description);
    // With A, B, C, D in use and a list of C, A the new order is C, A, B, D, where B and D keep
    // their visibility. It must be set before the build, which reads it.
    FOrder = order;
    BuildToolbar();
}
