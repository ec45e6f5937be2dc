/*
 * Shows a stack of collapsible panels whose labels run commands, and hosts that pane in the main
 * window. CreateLabels fills one table that ties each label to a panel, a command and a rule;
 * CreateComponents builds the panels from it, UpdateLabelStates enables labels by their rules, and
 * a click finds its row again by the label's name. TGenericTaskAssistant docks the pane left or
 * right, shows or hides it and its panels, and loads and saves all of this. The pane may be
 * destroyed before its host, so the host tests its pointer before each use.
 */
#include "fTaskAssistant.h"

#include "DropDownPanel.h"
#include "Gui.h"
#include "bClasses.h"
#include "uLayoutSettings.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString LayoutKey = u"Layout"_s;
const QString VisiblePanelsKey = u"Layout\\Task assistant VISIBLE panels"_s;
const QString ExpandedPanelsKey = u"Layout\\Task assistant EXPANDED panels"_s;
const QString PaneLayoutValue = u"Task assistant layout"_s;
const QString PaneVisibleValue = u"Task assistant visible"_s;
const QString ViewTaskAssistantItem = u"miViewTaskAssistant"_s;

constexpr TColor Cream = RGB(255, 251, 240);
// The headers' colour until ApplyColourScheme replaces it.
constexpr TColor HeaderColour = 15395562;
constexpr int LabelSpacing = 16;

// The fixed design of one panel. SettingsName is separate from Caption because it names the stored
// values: the panel captioned "Create new entry" is stored as "New entry", so a new caption leaves
// the user's settings readable.
struct TPanelDesign
{
    const char* Name;
    QString Caption;
    QString SettingsName;
    // Grows by about LabelSpacing with each label: 97 for three labels, 113 or 114 for four, 146
    // for six. A label added to a panel needs about 16 more here.
    int ExpandedHeight;
    bool DefaultExpanded; // as the settings dialog's defaults leave it
};

const TPanelDesign& PanelDesign(int Index)
{
    // The position in this table is the panel's index everywhere: in TTaskLabel::Panel, in FPanels
    // and in the member list of CreateComponents. Reordering one means reordering them all. Index
    // is not checked, so it must lie between 0 and PanelCount - 1.
    static const TPanelDesign designs[TfrmTaskAssistant::PanelCount] = {
        {"ddNewEntry", u"Create new entry"_s, u"New entry"_s, 97, true},
        {"ddCurrentEntry", u"Current entry"_s, u"Current entry"_s, 113, true},
        {"ddMonitoredFolder", u"Monitored folder"_s, u"Monitored folder"_s, 160, false},
        {"ddSelectionActions", u"Selection actions"_s, u"Selection actions"_s, 114, true},
        {"ddSelectedEntries", u"Selected entries"_s, u"Selected entries"_s, 146, true},
        {"ddBrowsing", u"Browse"_s, u"Browse"_s, 97, true},
        {"ddCategories", u"Categories"_s, u"Categories"_s, 97, false},
        {"ddBookmarks", u"Bookmarks"_s, u"Bookmarks"_s, 130, true},
        {"ddSorting", u"Sorting"_s, u"Sorting"_s, 114, false},
    };
    return designs[Index];
}

// Runs Body in a settings update on this user and all computers, key "Layout" open.
template <class Body> void InPaneSettings(Body&& body)
{
    InLayoutSettings(TLayoutScope::ThisUserAllComputers, LayoutKey, std::forward<Body>(body));
}

TFont LabelFont(const QFont& Base, TColor Colour, bool Bold, bool Underline)
{
    TFont font;
    font.Font = Base;
    font.Font.setBold(Bold);
    font.Font.setUnderline(Underline);
    font.Color = Colour;
    return font;
}
} // namespace

// One label: its panel, its name, caption and hint, and the command it runs.
struct TfrmTaskAssistant::TTaskLabel
{
    // Index of the panel in PanelDesign and FPanels.
    int Panel;
    // Must be unique over all panels: a click is matched by this name alone, and the first match
    // wins.
    QString Name;
    QString Caption;
    QString Hint;
    TCommandLink Command;
};

TfrmTaskAssistant::TfrmTaskAssistant(const TdmMain& Main, const TCommandLinks& Links, QWidget* Parent)
    : QWidget(Parent), FMain(Main), FLinks(Links)
{
    setObjectName(u"frmTaskAssistant"_s);
    CreateComponents();
}

// Defined here because destroying FLabels needs the complete TTaskLabel, which only this file has.
TfrmTaskAssistant::~TfrmTaskAssistant() = default;

QString TfrmTaskAssistant::PanelSettingsName(int Index)
{
    return PanelDesign(Index).SettingsName;
}

// Fills FLabels. Within a panel the labels appear in the order in which they are added here; the
// order of the panels comes from PanelDesign instead.
void TfrmTaskAssistant::CreateLabels()
{
    using R = TCommandRule;
    // The two helpers differ in the last value of TCommandRef, false for main and true for
    // browser; a browser command may also name an action besides its menu item.
    const auto main = [](const QString& Item) { return TCommandRef{Item, QString(), false}; };
    const auto browser = [](const QString& Item, const QString& Action = QString()) {
        return TCommandRef{Item, Action, true};
    };
    // The rule is kept inside the command link, where UpdateLabelStates asks for it through
    // Enabled.
    const auto add = [this](int Panel, const QString& Name, const QString& Caption, const QString& Hint,
                            const TCommandRef& Command, R Rule) {
        FLabels.push_back({Panel, Name, Caption, Hint, TCommandLink(Command, Rule)});
    };
    add(0, u"laNewEntryFromClipboard"_s, u"From clipboard"_s,
        u"Creates a new entry from clipboard contents (files, text, etc)"_s,
        main(u"miNewEntryFromClipboard"_s), R::Always);
    add(0, u"laNewEntryFromMonitoredFolder"_s, u"From monitored folder files"_s,
        u"Creates a new entry from files contained in the \"monitored folder\""_s,
        main(u"miNewEntryFromMonitoredFolder"_s), R::Always);
    add(0, u"laNewEntryFromQuickNote"_s, u"From a \"Quick Note\""_s,
        u"Lets you write some text in an editor window and creates a new entry with this text"_s,
        main(u"miNewEntryFromQuickNote"_s), R::Always);
    add(1, u"laCurrentEntryView"_s, u"View"_s,
        u"Views currently highlighted entry (opens it with its associated application)"_s,
        browser(u"miViewentry"_s, u"acEN_ViewEntry"_s), R::CurrentEntry);
    add(1, u"laCurrentEntryEdit"_s, u"Edit"_s, u"Allows editing of the entry data and embedded files"_s,
        browser(u"miEditEntry"_s, u"acEN_EditEntry"_s), R::CurrentEntry);
    add(1, u"laCurrentEntryExploreFolder"_s, u"Explore folder"_s,
        u"Extracts entry from database and opens its folder contents in the file manager"_s,
        browser(u"miExploreEntryFolder"_s, u"acEN_ExploreEntry"_s), R::CurrentEntry);
    add(1, u"laCurrentEntryGoToCategory"_s, u"Go to containing category"_s,
        u"Browses the category which contains the current entry"_s,
        browser(u"miGoToCategory"_s, u"acEN_GoToCategory"_s), R::NotCategoriesWithEntry);
    add(2, u"laPasteFromClipboard"_s, u"Paste from clipboard"_s,
        u"Paste clipboard contents into files in monitored folder"_s, main(u"miPasteFromClipboard"_s),
        R::Always);
    add(2, u"laPasteFromClipboardAsHTML"_s, u"Paste from clipboard as HTML"_s,
        u"Paste clipboard contents as HTML in monitored folder"_s, main(u"miPasteAsHtml"_s), R::Always);
    add(2, u"laPasteFromClipboardAsPlainText"_s, u"Paste from clipboard as text"_s,
        u"Paste clipboard contents as text in monitored folder"_s, main(u"miPasteAsText"_s), R::Always);
    // Names the same menu item as laNewEntryFromMonitoredFolder in panel 0, but under the rule
    // Folder instead of Always, so the two labels can differ in state.
    add(2, u"laMonitoredFolderNewEntry"_s, u"Create new entry from files"_s,
        u"Click create a new entry using the files contained in the monitored folder"_s,
        main(u"miNewEntryFromMonitoredFolder"_s), R::Folder);
    add(2, u"laMonitoredCurrentEntry"_s, u"Add to currently highlighted entry"_s,
        u"Click to add the files contained in the monitored folder to the currently highlighted entry"_s,
        browser(u"miAddMonitoredFolderFiles"_s), R::FolderWithEntry);
    add(2, u"laMonitoredManage"_s, u"Manage"_s, u"Click to manage the contents of monitored folder"_s,
        main(u"miManageMonitoredFolder"_s), R::Folder);
    add(2, u"laMonitoredClear"_s, u"Clear"_s, u"Click to clear all files in the monitored folder"_s,
        main(u"miClear"_s), R::Folder);
    add(3, u"laSelectHighlighted"_s, u"Select highlighted entry"_s,
        u"Click to (de-)select highlighted entry"_s,
        browser(u"miSelectHighlightedEntry"_s, u"acEN_SelectThis"_s), R::CurrentEntry);
    add(3, u"laSelectAll"_s, u"Select all"_s, u"Selects all entries"_s,
        browser(u"miSelectAllEntries"_s, u"acEN_SelectAll"_s), R::Rows);
    add(3, u"laSelectNone"_s, u"Deselect all"_s, u"Deselects all entries"_s,
        browser(u"miSelectNoneEntries"_s, u"acEN_SelectNone"_s), R::Marked);
    add(3, u"laSelectInvert"_s, u"Invert selection"_s, u"Inverts the current selection"_s,
        browser(u"miInvertSelectionEntries"_s, u"acEN_InvertSelection"_s), R::Rows);
    add(4, u"laSelectedExtract"_s, u"Extract"_s, u"Extracts selected entries to default folders"_s,
        browser(u"Extractselectedentries1"_s, u"acEN_ExtractEntries"_s), R::Marked);
    add(4, u"laSelectedMerge"_s, u"Merge"_s, u"Merges selected entries into a new, single entry"_s,
        browser(u"miMergeSelected"_s, u"acEN_MergeEntries"_s), R::TwoMarked);
    add(4, u"laSelectedDelete"_s, u"Delete"_s,
        u"Permanently deletes the selected entries from the database"_s,
        browser(u"miDeleteSelected"_s, u"acEN_DeleteEntries"_s), R::Marked);
    add(4, u"laSelectedMoveToCategory"_s, u"Move to category..."_s,
        u"Moves selected entries to a category you will be asked to specify"_s,
        browser(u"miMoveToCategory"_s), R::Marked);
    add(4, u"laSelectedEMail"_s, u"Send by e-mail"_s, u"Sends selected entries by e-mail"_s,
        browser(u"miMail"_s), R::Marked);
    add(4, u"laSelectedExportHTML"_s, u"Export to an .HTML file"_s,
        u"Exports selected entries to an HTML file"_s, browser(u"miHTMLExport"_s), R::Marked);
    add(5, u"laBrowseCategories"_s, u"Browse categories"_s, u"Opens the category browser"_s,
        main(u"miBrowseByCategory"_s), R::Always);
    add(5, u"laBrowseBookmarks"_s, u"Browse bookmarks"_s, u"Opens the bookmark browser"_s,
        main(u"miBrowseByBookmarkSet"_s), R::Always);
    add(5, u"laSearch"_s, u"Search..."_s, u"Allows you to search for specific words in the database"_s,
        main(u"miSearch"_s), R::Always);
    // This label and the next have an empty command: OnClickTaskAssistantLabel recognises them by
    // name and calls OnExpandCategories instead. Their rule still decides whether they are
    // enabled. Renaming one means changing the comparison there too.
    add(6, u"laCategoriesExpand"_s, u"Expand all"_s, u"Fully expands all categories"_s, TCommandRef(),
        R::Categories);
    add(6, u"laCategoriesCollapse"_s, u"Collapse all"_s, u"Fully collapses ALL categories"_s, TCommandRef(),
        R::Categories);
    add(6, u"laCategoriesManage"_s, u"Manage"_s, u"Add, delete, change categories"_s,
        main(u"miManageCategories"_s), R::Always);
    add(7, u"laBookmarksAdd"_s, u"Bookmark selected entries"_s,
        u"Adds the selected enrties to the default bookmark set"_s, browser(u"miAddToDefaultBookmarks"_s),
        R::Marked);
    add(7, u"laBookmarksAddToExistingSet"_s, u"Add selected entries to bookmark set..."_s,
        u"Adds selected entries to an existing bookmark set which you will be asked to specify"_s,
        browser(u"miAddToExistingBookmarkSet"_s), R::Marked);
    add(7, u"laBookmarksAddToNewSet"_s, u"Create bookmark set from selected"_s,
        u"Create a new bookmark set and add the selected entries to it"_s,
        browser(u"miAddToNewBookmarkSet"_s), R::Marked);
    add(7, u"laBookmarksManage"_s, u"Manage"_s, u"Add, delete, change bookmark sets"_s,
        main(u"miManageBookmarkSets"_s), R::Always);
    add(7, u"laBookmarksRemove"_s, u"Remove"_s, u"Removes selected entries from current bookmark set"_s,
        browser(u"miRemoveBookmarks"_s), R::MarkedInBookmarkSet);
    add(8, u"laSortByDate"_s, u"Sort by last modified date"_s,
        u"Sorts entries by \"last modified\" date (newer ones show first)"_s,
        browser(u"miSortByDate"_s, u"acEN_SortByLastModifiedDesc"_s), R::Sort);
    add(8, u"laSortByCreationOrder"_s, u"Sort by creation date"_s,
        u"Sorts entries by creation order (older ones show first)"_s,
        browser(u"miSortByCreationOrder"_s, u"acEN_SortByCreationOrderAsc"_s), R::Sort);
    add(8, u"laSortByReverseCreationOrder"_s, u"Sort by reverse creation order"_s,
        u"Sorts entries by reverse creation order (newer ones show first)"_s,
        browser(u"miSortByReverseCreationOrder"_s, u"acEN_SortByCreationOrderDesc"_s), R::Sort);
    add(8, u"laSortByTitle"_s, u"Sort by title"_s, u"Sorts entries by their title"_s,
        browser(u"miSortByTitle"_s, u"acEN_SortByTitle"_s), R::Sort);
}

void TfrmTaskAssistant::CreateComponents()
{
    // Has to come first, because the panels below take their lines from FLabels.
    CreateLabels();
    setAutoFillBackground(true);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    sb = new QScrollArea(this);
    sb->setObjectName(u"sb"_s);
    sb->setFrameStyle(QFrame::NoFrame);
    // The content follows the width of the view, so only its height scrolls and the horizontal bar
    // can stay off.
    sb->setWidgetResizable(true);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(sb);
    content->setObjectName(u"sbContent"_s);
    content->setAutoFillBackground(true);
    QPalette cream = content->palette();
    cream.setColor(QPalette::Window, ToQColor(Cream));
    content->setPalette(cream);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->setSpacing(4);
    sb->setWidget(content);
    formLayout->addWidget(sb);

    QFont header = font();
    header.setPixelSize(11);
    header.setBold(true);
    // The labels get the widget's own font, because the panel's font is set to the small bold
    // header font.
    const QFont labels = font();
    // In the order of PanelDesign, so that each named member points to the same panel as FPanels
    // at that index.
    TDropDownPanelWLabels** members[PanelCount] = {
        &ddNewEntry, &ddCurrentEntry, &ddMonitoredFolder, &ddSelectionActions, &ddSelectedEntries,
        &ddBrowsing, &ddCategories,   &ddBookmarks,       &ddSorting};
    for (int i = 0; i < PanelCount; ++i) {
        const TPanelDesign& design = PanelDesign(i);
        auto* panel = new TDropDownPanelWLabels(content);
        panel->setObjectName(QLatin1StringView(design.Name));
        panel->SetBevelOuter(TBevelCut::bvNone);
        panel->setFont(header);
        panel->SetHeaderCaption(design.Caption);
        panel->SetAllowClickOnWholeRow(true);
        panel->SetLockOpen(false);
        panel->SetAutoHeight(false);
        panel->SetFancierLook(true);
        panel->SetHeaderColor(HeaderColour);
        panel->SetLabelSpacing(LabelSpacing);
        panel->SetLabelFont(LabelFont(labels, clBlack, false, false));
        panel->SetLabelClickedFont(LabelFont(labels, clBlue, true, false));
        panel->SetLabelDisabledFont(LabelFont(labels, clSilver, false, false));
        panel->SetLabelHighlightFont(LabelFont(labels, clBlue, false, true));
        panel->SetShowClickedLabel(false);
        // Picks this panel's labels out of the common table: panel 0 gets the three
        // "laNewEntry..." labels.
        TPanelLabels lines;
        for (const TTaskLabel& label : FLabels)
            if (label.Panel == i)
                lines.Add(label.Name, label.Caption, label.Hint);
        panel->SetLines(lines);
        panel->SetHeightCollapsed(CollapsedHeight);
        // Each panel starts expanded; ApplyDefaultPanels or LoadSettings sets its real state
        // later.
        panel->SetExpanded(true);
        panel->SetHeightExpanded(design.ExpandedHeight);
        panel->Loaded();
        // The panels are descendants of this widget and go with it, so the captured pointer stays
        // valid for as long as a panel can report a click.
        panel->OnLabelClick = [this](QObject* Sender, const QString& LabelName, const QString& LabelCaption) {
            OnClickTaskAssistantLabel(Sender, LabelName, LabelCaption);
        };
        stack->addWidget(panel);
        *members[i] = panel;
        FPanels.append(panel);
    }
    // Takes up the spare height, so the panels stay together at the top when some are collapsed or
    // hidden.
    stack->addStretch(1);
}

// Finds the label by name and runs its command: a click on "laSearch" finds the row of panel 5
// and, if the label is enabled, runs "miSearch" through FLinks. A name that matches no row does
// nothing.
void TfrmTaskAssistant::OnClickTaskAssistantLabel(QObject*, const QString& LabelName, const QString&)
{
    for (TTaskLabel& label : FLabels) {
        if (label.Name != LabelName)
            continue;
        TDropDownPanelWLabels* panel = FPanels[label.Panel];
        // A label the rules disabled does nothing, however the click reached it.
        if (!panel->LabelEnabled(panel->Lines().IndexOfName(LabelName)))
            return;
        // Has to be caught before Run, since these two labels carry an empty command. Without a
        // handler in OnExpandCategories the click has no effect.
        if (label.Name == u"laCategoriesExpand"_s || label.Name == u"laCategoriesCollapse"_s) {
            if (OnExpandCategories)
                OnExpandCategories(label.Name == u"laCategoriesExpand"_s);
            return;
        }
        label.Command.Run(FLinks);
        return;
    }
}

// Puts each label into the state its rule gives for States. A click asks the panel for that state,
// so the States passed last decide which labels respond until the next call.
void TfrmTaskAssistant::UpdateLabelStates(const TCommandStates& States)
{
    for (TTaskLabel& label : FLabels)
        FPanels[label.Panel]->SetLabelEnabled(label.Name, label.Command.Enabled(FLinks, States));
}

void TfrmTaskAssistant::ApplyColourScheme()
{
    // Reads the scheme at the time of the call, so a change of scheme shows only after another
    // call.
    const TColor header = DarkenColor(FMain.Colours().FColourHighlightEnd, 12);
    for (TDropDownPanelWLabels* panel : std::as_const(FPanels))
        panel->SetHeaderColor(header);
    ApplyColourSchemeToForm(this);
}

// ---- the host ------------------------------------------------------------------------------------------

TGenericTaskAssistant::TGenericTaskAssistant(IMainWindowFrame& Window, const TdmMain& Main,
                                             const TCommandLinks& Links)
    : FWindow(Window)
{
    // The window's panel becomes the pane's parent and must already have a layout, which the next
    // line uses unchecked.
    FTaskPane = new TfrmTaskAssistant(Main, Links, Window.TaskAssistantPanel());
    Window.TaskAssistantPanel()->layout()->addWidget(FTaskPane);
    FTaskPane->show();
}

TGenericTaskAssistant::~TGenericTaskAssistant()
{
    // The window may have destroyed the pane with its panel already; the pointer is then null and
    // the delete does nothing.
    delete FTaskPane.data();
}

void TGenericTaskAssistant::UpdateLabelStates(const TCommandStates& States)
{
    if (FTaskPane)
        FTaskPane->UpdateLabelStates(States);
}

// Moves the pane to the end of the row that FPaneLayout asks for. A main panel whose layout is not
// a box layout is left as it is.
void TGenericTaskAssistant::DockPane()
{
    auto* row = qobject_cast<QBoxLayout*>(FWindow.MainPanel()->layout());
    if (!row)
        return;
    QFrame* pane = FWindow.TaskAssistantPanel();
    // Counts the pane as part of the row: with three items, the right end is index 2. Once the
    // pane is removed the count is 2, so inserting at count() puts it last again.
    const int wanted = FPaneLayout == LayoutLeft ? 0 : row->count() - 1;
    // Already in place: returning spares the window a needless new layout.
    if (row->indexOf(pane) == wanted)
        return;
    row->removeWidget(pane);
    row->insertWidget(FPaneLayout == LayoutLeft ? 0 : row->count(), pane);
}

void TGenericTaskAssistant::SetLayout(int Value)
{
    // A value that is neither side is ignored, so an unusable stored number leaves the present
    // side in force.
    if ((Value != LayoutLeft && Value != LayoutRight) || Value == FPaneLayout)
        return;
    FPaneLayout = Value;
    DockPane();
}

void TGenericTaskAssistant::SetVisible(bool Value)
{
    // SaveSettings writes this flag rather than asking the widget, whose isVisible() is false also
    // while the main window is hidden.
    FPaneVisible = Value;
    // Needed here too, because SetLayout returns early when the stored side is the one already
    // held, and the pane would then not have been docked.
    DockPane();
    FWindow.TaskAssistantPanel()->setVisible(Value);
    // The menu item is found by its object name; a window without it simply has no check mark to
    // keep in step. setChecked emits toggled but not triggered, so a handler of triggered is not
    // run from here.
    if (QAction* item = FWindow.FrameWindow().findChild<QAction*>(ViewTaskAssistantItem)) {
        item->setCheckable(true);
        item->setChecked(Value);
    }
}

bool TGenericTaskAssistant::IsPanelVisible(int Index) const
{
    // isHidden and not isVisible: a panel counts as visible although the whole pane or the window
    // is hidden. With isVisible, saving while the pane is hidden would store each panel as
    // switched off.
    return FTaskPane && Index >= 0 && Index < TfrmTaskAssistant::PanelCount &&
           !FTaskPane->Panels()[Index]->isHidden();
}

// Does nothing for an Index out of range or for a panel that already is as asked.
void TGenericTaskAssistant::SetPanelVisible(int Index, bool Visible)
{
    // The panels keep their places in the stack, so one shown again lands between its neighbours.
    if (!FTaskPane || Index < 0 || Index >= TfrmTaskAssistant::PanelCount || IsPanelVisible(Index) == Visible)
        return;
    FTaskPane->Panels()[Index]->setVisible(Visible);
}

// Holds back the stack's layout until the matching EndPanelUpdate. The calls nest: Begin, Begin,
// End, End counts 1, 2, 1, 0, so the layout is switched off by the first and on again by the last.
void TGenericTaskAssistant::BeginPanelUpdate()
{
    if (FPanelUpdates++ == 0 && FTaskPane)
        FTaskPane->sb->widget()->layout()->setEnabled(false);
}

void TGenericTaskAssistant::EndPanelUpdate()
{
    // An End without a Begin leaves the count at 0. The count is lowered before the pane is
    // tested, so it stays right even when the pane has gone in between.
    if (FPanelUpdates == 0 || --FPanelUpdates > 0 || !FTaskPane)
        return;
    QLayout* stack = FTaskPane->sb->widget()->layout();
    stack->setEnabled(true);
    // Lays the panels out now, in one pass for all changes made since the update began.
    stack->activate();
}

void TGenericTaskAssistant::ApplyDefaultPanels()
{
    if (!FTaskPane)
        return;
    // Changes the panels only; the side and the visibility of the pane stay as they are.
    // DefaultExpanded counts here, whereas LoadSettings takes a missing value as expanded.
    for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i) {
        SetPanelVisible(i, true);
        FTaskPane->Panels()[i]->SetExpanded(PanelDesign(i).DefaultExpanded);
    }
}

void TGenericTaskAssistant::LoadSettings()
{
    // One layout of the pane for all its panels.
    BeginPanelUpdate();
    // Runs also when reading the settings throws; otherwise the stack's layout would stay switched
    // off.
    const auto ended = qScopeGuard([this] { EndPanelUpdate(); });
    InPaneSettings([&](ISettingsManager& Store) {
        // OpenedSettingsKey reads from the key that is open, so the pane's own two values must be
        // read before OpenKey moves on from "Layout".
        SetLayout(Store.ReadInteger(PaneLayoutValue, LayoutRight, OpenedSettingsKey));
        SetVisible(Store.ReadBool(PaneVisibleValue, true, OpenedSettingsKey));
        if (!FTaskPane)
            return;
        // Holds one value per panel, named by its SettingsName, such as "New entry"; a panel
        // without a value is shown.
        Store.OpenKey(VisiblePanelsKey);
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            SetPanelVisible(i,
                            Store.ReadBool(TfrmTaskAssistant::PanelSettingsName(i), true, OpenedSettingsKey));
        // The same value names again under another key, this time for the expanded state.
        Store.OpenKey(ExpandedPanelsKey);
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            FTaskPane->Panels()[i]->SetExpanded(
                Store.ReadBool(TfrmTaskAssistant::PanelSettingsName(i), true, OpenedSettingsKey));
    });
}

void TGenericTaskAssistant::SaveSettings()
{
    // Writes the keys in the order in which LoadSettings reads them; value names and keys must
    // match there and here.
    InPaneSettings([&](ISettingsManager& Store) {
        Store.WriteInteger(PaneLayoutValue, FPaneLayout, OpenedSettingsKey);
        Store.WriteBool(PaneVisibleValue, FPaneVisible, OpenedSettingsKey);
        // Without the pane IsPanelVisible answers false for each panel. Leaving here keeps the
        // stored panel states instead of overwriting them with that answer.
        if (!FTaskPane)
            return;
        Store.OpenKey(VisiblePanelsKey);
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            Store.WriteBool(TfrmTaskAssistant::PanelSettingsName(i), IsPanelVisible(i), OpenedSettingsKey);
        Store.OpenKey(ExpandedPanelsKey);
        for (int i = 0; i < TfrmTaskAssistant::PanelCount; ++i)
            Store.WriteBool(TfrmTaskAssistant::PanelSettingsName(i), FTaskPane->Panels()[i]->Expanded(),
                            OpenedSettingsKey);
    });
}
