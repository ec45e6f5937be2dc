/*
 * Builds the modal settings dialog and carries values between the program and the pages.
 * Construction makes the index, the pages and their controls, reads the settings into
 * FContext.Copy and loads the pages from it. Saving runs the other way: the pages write into a
 * fresh copy, which then goes to the data module, the task pane and the toolbar. The pages share
 * FContext and the controls the form inherits. The page on show sits in paContainer, and the one
 * it replaces moves to tsSwap. Components must exist before loading, because loading fills them.
 */
#include "fPreferences.h"

#include "DropDownPanel.h"
#include "FormKit.h"
#include "FrameLabel.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "ShBrowseU.h"
#include "fSelectCategories.h"

#include "system/Exceptions.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString SConfirmRestoreDefaults =
    u"Are you sure you want to restore the default settings for the application?"_s;
constexpr int GroupHeaderHeight = 35;
constexpr int GroupFrameRoom = 8; // below the last label, for the panel's frame
} // namespace

// ---- creation ----------------------------------------------------------------------------------------

TFrmPreferences::TFrmPreferences(TdmMain& Main, TPreferencesParts Parts, QWidget* Parent)
    : TFrmStatusBar(Parent), FContext(Main)
{
    setObjectName(u"FrmPreferences"_s);
    setWindowTitle(u"Settings"_s);
    setModal(true);
    resize(700, 480);
    // The dialog and its parts go into the context before CreateComponents, because the pages
    // receive that context when they are constructed.
    FContext.Dialog = this;
    FContext.Parts = std::move(Parts);
    // A caller may bring its own folder chooser; an empty one is replaced by the standard dialog.
    // A cancelled choice returns false and leaves Folder as it was.
    if (!FContext.Parts.BrowseForFolder)
        FContext.Parts.BrowseForFolder = [](QWidget*, const QString& Caption, const QString& Prompt,
                                            QString& Folder) {
            TShBrowse browse;
            browse.Caption = Caption;
            browse.Title = Prompt;
            browse.InitialFolder = Folder;
            if (!browse.Execute())
                return false;
            Folder = browse.Folder;
            return true;
        };
    // The same rule holds for colours: QColorDialog returns an invalid colour on cancel, and
    // Colour then keeps its value.
    if (!FContext.Parts.ChooseColour)
        FContext.Parts.ChooseColour = [](QWidget* Owner, QColor& Colour) {
            const QColor chosen = QColorDialog::getColor(Colour, Owner);
            if (!chosen.isValid())
                return false;
            Colour = chosen;
            return true;
        };
    // The order is fixed: FormCreate loads the pages and clicks an index label, so both must have
    // been made by then.
    CreateComponents();
    FormCreate();
    // Tall enough at first for the whole page index: the last group ("Exports") is not below the fold.
    sb->setMinimumHeight(sb->widget()->sizeHint().height() + 2 * sb->frameWidth());
    // While the scroll area's minimum is the full index height, the form's minimum tells how tall
    // it must be to show the whole index. The constraint is then lifted so that the user can make
    // the dialog smaller. A result of 560 opens the dialog at 560, and one of 400 leaves it at
    // 480.
    const int tall = minimumSizeHint().height();
    sb->setMinimumHeight(0);
    resize(width(), std::max(height(), tall));
}

TFrmPreferences::~TFrmPreferences()
{
    // Called in this destructor's body, while the pages and the context still exist; they are gone
    // by the time the base destructor runs.
    DestroyForm();
}

// Appends an empty drop-down panel to the index, so the order of the calls is the order on screen.
// The panels share one click handler, which finds the page by label name alone. The index widget
// must have its layout already.
TDropDownPanelWLabels* TFrmPreferences::NewGroup(const QString& Name, const QString& Caption)
{
    auto* panel = new TDropDownPanelWLabels(sb->widget());
    panel->setObjectName(Name);
    panel->SetHeaderCaption(Caption);
    panel->SetAllowClickOnWholeRow(true);
    panel->SetShowClickedLabel(true);
    panel->SetAutoHeight(true);
    panel->SetLabelSpacing(17);
    panel->SetHeightCollapsed(GroupHeaderHeight); // its header row
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->OnLabelClick = [this](QObject* Sender, const QString& LabelName, const QString& LabelCaption) {
        ddGeneralPreferencesLabelClick(Sender, LabelName, LabelCaption);
    };
    FGroups.append(panel);
    sb->widget()->layout()->addWidget(panel);
    return panel;
}

// Works from the outer frame inwards: the index and the page container, then the groups, then the
// pages, which need a group to put their label in.
void TFrmPreferences::CreateComponents()
{
    auto* body = new QWidget(this);
    body->setObjectName(u"paBody"_s);
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(6, 6, 6, 0);

    sb = new QScrollArea(body);
    sb->setObjectName(u"sb"_s);
    sb->setFixedWidth(225);
    sb->setWidgetResizable(true);
    auto* index = new QWidget(sb);
    auto* indexLayout = new QVBoxLayout(index);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexLayout->setSpacing(4);
    sb->setWidget(index);
    columns->addWidget(sb);

    auto* right = new QVBoxLayout;
    laCaption = new TFrameLabel(u"General preferences / Menus"_s, body);
    laCaption->setObjectName(u"laCaption"_s);
    laCaption->setFixedHeight(24);
    right->addWidget(laCaption);
    paContainer = NewPanel(body, u"paContainer"_s);
    auto* container = new QVBoxLayout(paContainer);
    container->setContentsMargins(0, 4, 0, 0);
    right->addWidget(paContainer, 1);
    columns->addLayout(right, 1);
    AddAboveHintBar(body, 1);
    CreateButtons();

    pc = new QWidget(this);
    pc->setObjectName(u"pc"_s);
    pc->hide();
    tsSwap = new QWidget(pc);
    tsSwap->setObjectName(u"tsSwap"_s);
    // Set before CreatePages, so the context is complete when the pages are constructed with it.
    FContext.Swap = tsSwap;

    ddGeneralPreferences = NewGroup(u"ddGeneralPreferences"_s, u"General preferences"_s);
    ddAppearance = NewGroup(u"ddAppearance"_s, u"Appearance / behaviour"_s);
    ddFiles = NewGroup(u"ddFiles"_s, u"Files and folders"_s);
    ddImportExport = NewGroup(u"ddImportExport"_s, u"Exports"_s);
    // The stretch comes after the four groups and takes the spare height, which keeps them
    // together at the top.
    indexLayout->addStretch(1);
    CreatePages();
    // Waits for CreatePages, because only then does a group hold its labels. The expanded height
    // is read back and enlarged by GroupFrameRoom, so 150 becomes 158.
    for (TDropDownPanelWLabels* group : std::as_const(FGroups)) {
        group->Loaded();
        group->SetExpanded(true);
        group->SetHeightExpanded(group->HeightExpanded() + GroupFrameRoom);
    }
}

// Save goes through a handler that can keep the dialog open. Cancel rejects at once and needs no
// undo step, since ordinary edits stay in the controls until Save.
void TFrmPreferences::CreateButtons()
{
    auto* buttons = new QWidget(this);
    buttons->setObjectName(u"paButtons"_s);
    btnRestoreDefaults = NewPushButton(buttons, {.Name = u"btnRestoreDefaults"_s,
                                                 .Caption = u"Restore defaults"_s,
                                                 .Hint = u"Restores settings to default values"_s,
                                                 .OnClick = [this] { btnRestoreDefaultsClick(); }});
    btnOK = NewPushButton(buttons, {.Name = u"btnOK"_s,
                                    .Caption = u"Save"_s,
                                    .Hint = u"Saves changes to settings and closes this form"_s,
                                    .OnClick = [this] { btnOKClick(); }});
    btnCancel = NewPushButton(
        buttons, {.Name = u"btnCancel"_s,
                  .Caption = u"Cancel"_s,
                  .Hint = u"Closes this form without saving any changes to application settings"_s,
                  .OnClick = [this] { reject(); }}); // Escape rejects too
    QHBoxLayout* row = NewButtonRow({btnRestoreDefaults}, {btnOK, btnCancel});
    row->setContentsMargins(6, 4, 6, 4);
    buttons->setLayout(row);
    AddAboveHintBar(buttons);
}

// Registers a page in three places: its label in Group, its widget in FPages for showing, and its
// ownership in FPageList for loading and saving. LabelName must be unique across all groups,
// because inserting a name twice into the hash replaces the first widget and no label would lead
// to it any more.
template <typename TPage>
TPage* TFrmPreferences::AddPage(TDropDownPanelWLabels* Group, const QString& LabelName,
                                const QString& Caption, std::unique_ptr<TPage> Page)
{
    // Taken before the move, which empties Page; the pointer stays valid as long as FPageList owns
    // the page.
    TPage* page = Page.get();
    Group->Lines().Add(LabelName, Caption);
    FPages.insert(LabelName, page->Page());
    FPageList.push_back(std::move(Page));
    return page;
}

// The order of these calls also decides which refusal the user sees. If both Limits and
// Application folders hold a bad value, Limits is asked first and its message is the one shown.
void TFrmPreferences::CreatePages()
{
    TPreferencesContext& context = FContext;
    TPreferencesControls& controls = *this;
    TDropDownPanelWLabels* general = ddGeneralPreferences;
    AddPage(general, u"laDragDrop"_s, u"Drag and drop"_s, std::make_unique<TDragDropPage>(context, controls));
    AddPage(general, u"laEntryBrowsing"_s, u"Entry browsing"_s,
            std::make_unique<TEntryBrowsingPage>(context, controls));
    AddPage(general, u"laEntryEditing"_s, u"Entry editing"_s,
            std::make_unique<TEntryEditingPage>(context, controls));
    AddPage(general, u"tsEntrySelection"_s, u"Entry selection"_s,
            std::make_unique<TEntrySelectionPage>(context, controls));
    AddPage(general, u"laTextHandling"_s, u"Clipboard text handling"_s,
            std::make_unique<TTextHandlingPage>(context, controls));
    AddPage(general, u"laMRUCategories"_s, u"Most used categories"_s,
            std::make_unique<TMostUsedCategoriesPage>(context, controls));
    AddPage(general, u"tsSearchOptions"_s, u"Search options"_s,
            std::make_unique<TSearchOptionsPage>(context, controls));
    AddPage(general, u"laLimits"_s, u"Limits"_s, std::make_unique<TLimitsPage>(context, controls));
    AddPage(ddAppearance, u"laColours"_s, u"Colours"_s, std::make_unique<TColoursPage>(context, controls));
    AddPage(ddAppearance, u"laLayout"_s, u"Layout"_s, std::make_unique<TLayoutPage>(context, controls));
    AddPage(ddAppearance, u"laTrayBarOptions"_s, u"Tray bar options"_s,
            std::make_unique<TTrayBarPage>(context, controls));
    AddPage(ddAppearance, u"laTaskAssistantPanels"_s, u"Task assistant panels"_s,
            std::make_unique<TTaskPanelsPage>(context, controls));
    // The pointer is kept because the form calls this page directly, to apply the button order on
    // Save and to show the default order on Restore defaults.
    FToolbar = AddPage(ddAppearance, u"laToolbarButtons"_s, u"Toolbar buttons"_s,
                       std::make_unique<TToolbarPage>(context, controls));
    AddPage(ddFiles, u"laCleanupTemp"_s, u"Temporary files"_s,
            std::make_unique<TTemporaryFilesPage>(context, controls));
    AddPage(ddFiles, u"laFolders"_s, u"Application folders"_s,
            std::make_unique<TFoldersPage>(context, controls));
    AddPage(ddImportExport, u"laMail"_s, u"e-Mail"_s, std::make_unique<TMailPage>(context, controls));
    FHtml = AddPage(ddImportExport, u"laHTML"_s, u"HTML"_s, std::make_unique<THtmlPage>(context, controls));
}

void TFrmPreferences::FormCreate()
{
    TFrmStatusBar::FormCreate();
    const TdmMain& main = FContext.Main;
    TPreferencesCopy& copy = FContext.Copy;
    // Reading and saving walk the same catalogue, so a setting added there is carried both ways
    // without a change here.
    for (const TAppSettingDef& setting : AppSettingsCatalogue())
        copy.SetValue(setting.Name, setting.Get(main));
    copy.Search = main.SearchOptions();
    // Without a task pane PaneLayout is left alone and no panel flags are added. The flags are
    // appended, so this may run only once: a second run would add another PanelCount entries.
    if (ITaskAssistantSettings* pane = FContext.TaskAssistant()) {
        copy.PaneLayout = pane->PaneLayout();
        for (int i = 0; i < TTaskPanelsPage::PanelCount; ++i)
            copy.PanelsVisible.append(pane->IsPanelVisible(i));
    }
    LoadSettings();
    // The first page comes up by a label click, so the caption and the help context are set by the
    // same handler that serves the user.
    ddGeneralPreferences->ClickLabel(u"laEntryBrowsing"_s);
}

// ---- pages -------------------------------------------------------------------------------------------

void TFrmPreferences::ddGeneralPreferencesLabelClick(QObject* Sender, const QString& LabelName,
                                                     const QString& LabelCaption)
{
    // The hash gives null for an unknown name, and the click is then ignored before anything has
    // changed.
    QWidget* page = FPages.value(LabelName);
    if (!page)
        return;
    auto* panel = qobject_cast<TDropDownPanelWLabels*>(Sender);
    if (panel)
        sb->ensureWidgetVisible(panel, 0, 0);
    // Joins the group's header and the label, giving "Exports / HTML" for laHTML.
    laCaption->setText((panel ? panel->HeaderCaption() : QString()) + u" / "_s + LabelCaption);
    // The old page leaves before the new one enters, because CurrentPage looks at the layout's
    // first item only. A click on the page already shown skips both moves.
    if (QWidget* shown = CurrentPage(); shown && shown != page) {
        paContainer->layout()->removeWidget(shown);
        shown->hide();
        shown->setParent(tsSwap);
    }
    if (page->parentWidget() != paContainer) {
        page->setParent(paContainer);
        paContainer->layout()->addWidget(page);
    }
    // Qt hides a widget when its parent changes, so showing it has to follow the move.
    page->show();
    // Read after the swap, since it asks CurrentPage.
    FHelpContext = GetPageHelpContext();
}

// The click handler keeps at most one page in this layout, so item 0 is the page on show. Before
// the first click there is no item and the result is null.
QWidget* TFrmPreferences::CurrentPage() const
{
    QLayoutItem* item = paContainer->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

// A page that lacks the property yields 0, not DefaultHelpContext, because an invalid QVariant
// converts to 0.
int TFrmPreferences::GetPageHelpContext() const
{
    const QWidget* page = CurrentPage();
    return page ? page->property("HelpContext").toInt() : DefaultHelpContext;
}

bool TFrmPreferences::OpenPage(const QString& LabelName)
{
    // The click has to be made on the panel that owns the label, so the groups are asked in index
    // order; laMail is found in the fourth.
    for (TDropDownPanelWLabels* group : std::as_const(FGroups))
        if (group->Lines().IndexOfName(LabelName) >= 0) {
            group->ClickLabel(LabelName);
            return true;
        }
    return false;
}

// ---- load and save -----------------------------------------------------------------------------------

void TFrmPreferences::LoadSettings()
{
    // Restore defaults runs this a second time, after it has changed the copy.
    for (const auto& page : FPageList)
        page->Load(FContext.Copy);
}

void TFrmPreferences::SaveSettings()
{
    // Every page reads and checks its controls into a new copy first: a refusal changes nothing.
    TPreferencesCopy copy = FContext.Copy;
    // The local copy starts from the dialog's own, so a value that no page writes keeps what was
    // read at creation.
    for (const auto& page : FPageList)
        page->Save(copy);

    // All checked: the copy becomes the settings. Each changed value goes through its one setter, so
    // the tray icon, the folder watch and the colours follow at once.
    TdmMain& main = FContext.Main;
    // A reference, so the assignment below updates the dialog's own copy, from which
    // ApplyPaneAndToolbar reads.
    TPreferencesCopy& saved = FContext.Copy;
    saved = std::move(copy);
    // The HTML background is edited as a BGR number and has its own setter. The value read back is
    // stored under the catalogue name so that the copy agrees with the data module, and the loop
    // below leaves it out.
    main.SetHtmlBackgroundColorBGR(saved.HtmlBackgroundBGR);
    saved.SetValue(AppSettingNames::HtmlBackground, main.HtmlBackgroundColor());
    for (const TAppSettingDef& setting : AppSettingsCatalogue()) {
        // A name absent from the copy is passed over too, so no setting is overwritten with an
        // empty value.
        if (setting.Name == AppSettingNames::HtmlBackground || !saved.Values.contains(setting.Name))
            continue;
        const QVariant value = saved.Value(setting.Name);
        // The setting is compared at this moment, so a setter does not run for a value that is
        // already in place.
        if (setting.Get(main) != value)
            setting.Set(main, value);
    }
    main.SearchOptions() = saved.Search;
    ApplyPaneAndToolbar();
    // The request for default panels is used up here; left set, a later Save from this dialog
    // would apply them again.
    saved.DefaultPanels = false;
    // Comes last, so that the store receives the values applied above.
    main.SaveAppSettings();
}

void TFrmPreferences::ApplyPaneAndToolbar()
{
    const TPreferencesCopy& saved = FContext.Copy;
    if (ITaskAssistantSettings* pane = FContext.TaskAssistant()) {
        pane->SetLayout(saved.PaneLayout);
        pane->BeginPanelUpdate();
        // Ends the panel update even when a call below raises. It is set up after
        // BeginPanelUpdate, so an end never runs without its beginning.
        const auto ended = qScopeGuard([pane] { pane->EndPanelUpdate(); });
        // Defaults go first and the single flags after them, so the flags in the copy have the
        // last word.
        if (saved.DefaultPanels)
            pane->ApplyDefaultPanels();
        for (int i = 0; i < saved.PanelsVisible.size(); ++i)
            pane->SetPanelVisible(i, saved.PanelsVisible[i]);
    }
    // Stands outside the pane's block: the button order is applied with or without a task pane.
    FToolbar->ApplyToolbarOrder();
}

void TFrmPreferences::btnOKClick()
{
    try {
        // A refused field arrives as an Exception. Its message is shown and accept is not reached,
        // which keeps the dialog open for correction.
        SaveSettings();
    } catch (const Exception& Error) {
        MessageDlg(Error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    accept();
}

void TFrmPreferences::btnRestoreDefaultsClick()
{
    if (!ConfirmYesNo(SConfirmRestoreDefaults, this))
        return;
    // The pages load from the copy, so the defaults must be in it before LoadSettings runs.
    FContext.Copy.RestoreDefaults();
    LoadSettings();
    // The load shows the toolbar's own order: the default order comes after it.
    FToolbar->ShowDefaultOrder();
}

// ---- showing -----------------------------------------------------------------------------------------

TPreferencesParts ProgramPreferencesParts(TdmMain& Main, IMainWindowLayout* Layout)
{
    TPreferencesParts parts;
    parts.Layout = Layout;
    // The picker holds Main by reference, so Main must outlive the parts. The folder and colour
    // choosers are not set here; the dialog's constructor supplies them.
    parts.SelectCategories = [&Main](QWidget* Owner, QList<int>& Codes) {
        return SelectCategories(Main, Owner, Codes);
    };
    return parts;
}

int ShowPreferences(TdmMain& Main, const QString& PageLabelName, IMainWindowLayout* Layout)
{
    TFrmPreferences dialog(Main, ProgramPreferencesParts(Main, Layout));
    // The result is not needed: for an unknown name, the Entry browsing page opened during
    // construction stays.
    dialog.OpenPage(PageLabelName);
    return RunModal(dialog);
}
