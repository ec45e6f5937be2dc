/*
 * Builds and runs the modal settings dialog: an index of grouped labels on the left and, on the
 * right, the one page that belongs to the clicked label. Opening copies the settings of the main
 * data module, the task pane and the toolbar into members, and LoadSettings fills the controls
 * from them. Save reads the controls back into fresh copies, checks these, and then hands them to
 * the data module, the pane and the toolbar. Pages are built once, wait under a hidden parent and
 * are reparented when shown, so their controls can be read whichever page is visible. Applying a
 * colour scheme, resetting the toolbar and clearing the export folder act at once and are not
 * undone by Cancel.
 */
#include "fPreferences.h"

#include "CtrlUtil.h"
#include "DropDownPanel.h"
#include "EngineVL.h"
#include "FancyComboBoxes.h"
#include "FileOp.h"
#include "FrameLabel.h"
#include "Gui.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "ObedientStringGrid.h"
#include "ShBrowseU.h"
#include "dConnectionVL.h"
#include "fSelectCategories.h"

#include "dataset/ClientDataSet.h"
#include "shell/FileOperations.h"
#include "system/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDateTime>
#include <QDrag>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace Names = AppSettingNames;

// ---- messages
const QString SConfirmRestoreDefaults =
    u"Are you sure you want to restore the default settings for the application?"_s;
const QString SConfirmClearFolder = u"Are you sure you want to clear folder:\r\n%1 ?"_s;
const QString SFolderCouldNotBeCleared = u"Folder [%1] could not be cleared completely:\r\n%2"_s;
const QString SCannotChangeMultipleEdits =
    u"You cannot change this setting while entries are open for editing. Close all open entries and then "
    "return here to change it."_s;
const QString SCannotChangeExtractFolder =
    u"You cannot change the application's extract folder while entries are open for editing. Close all open "
    "entries and then return here to change the extract folder."_s;
const QString SNotAnInteger = u"'%1' is not a valid integer value"_s;

// The checks of one working folder in the order of Save, with its messages.
struct TFolderField
{
    QString Name; // the value name
    QString Role; // the folder's role in the messages
};
// SaveSettings walks this table in step with its own array of the three folder edits, so entry 0
// must stay the monitored folder, 1 the extract folder and 2 the export folder. Changing the order
// here alone would store one folder under another's setting name and put the wrong role in the
// messages.
const TFolderField FolderFields[] = {
    {Names::MonitoredFolder, u"monitored"_s},
    {Names::ExtractFolder, u"extract"_s},
    {Names::ExportFolder, u"export"_s},
};

// SaveSettings uses this one message for three cases: an empty text, a relative path and a path
// that is not an existing folder.
QString FolderMissing(const QString& Text, const QString& Role)
{
    return u"Folder [%1] does not exist, you cannot use it as the application's %2 folder."_s.arg(Text, Role);
}

// Used when a folder exists but ShellFiles::CheckTreePath turns it down; the existence check in
// SaveSettings runs first, so a mistyped path gets the other message.
QString FolderRefused(const QString& Text, const QString& Role)
{
    return u"Folder [%1] is the root or the home folder, you cannot use it as the application's %2 folder."_s
        .arg(Text, Role);
}

// ---- pictures and colour schemes
const QString CheckBitmap = u"BMP_CHECK_GREEN_16"_s;
// Indexed by the scheme number, which is also the row in the scheme box and the value kept in the
// settings. Pictures and names must therefore stay in the same order: "Gold" is entry 3 in both
// arrays.
const QString SchemePictures[ColourSchemeCount] = {u"BMP_COLOURSCHEME_DUSK"_s, u"BMP_COLOURSCHEME_SIMPLE"_s,
                                                   u"BMP_COLOURSCHEME_DAWN"_s, u"BMP_COLOURSCHEME_GOLD"_s};
const QString SchemeNames[ColourSchemeCount] = {u"Dusk"_s, u"Simple"_s, u"Dawn"_s, u"Gold"_s};
constexpr int GroupHeaderHeight = 35;
constexpr int GroupFrameRoom = 8;   // below the last label, for the panel's frame
constexpr int SearchPageEndRow = 8; // the empty row below the search options' last controls
// These two values are what the task pane reports from PaneLayout and takes in SetLayout, so they
// are not free to be renumbered here. LoadSettings treats anything other than LayoutLeft as right.
constexpr int LayoutLeft = 3;
constexpr int LayoutRight = 4;

// The two default dates stand for an end of the range that is left open. They are shown as an
// empty edit by DateText and come back from an empty edit through TextDate, so the user does not
// see them as dates.
const QDate DefaultFromDate(1950, 1, 1);
const QDate DefaultToDate(2078, 12, 31);

// The user's short date format, always with four digits of the year (two would read as 19xx).
QString ShortDateFormat()
{
    // DateText writes and TextDate reads with this same format, which is what lets a shown date
    // survive Save unchanged. A locale format such as dd/MM/yy becomes dd/MM/yyyy.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // The test is needed because a replacement of "yy" would also hit both halves of an existing
    // "yyyy" and turn it into eight letters.
    if (!format.contains(u"yyyy"_s))
        format.replace(u"yy"_s, u"yyyy"_s);
    return format;
}

// Gives the text for a search date edit. Both the default and an invalid date give an empty
// string: with the default 1950-01-01, that very date shows as nothing, while 2020-05-03 shows in
// the user's short format.
QString DateText(const QDate& Date, const QDate& Default)
{
    return Date == Default || !Date.isValid() ? QString() : QLocale().toString(Date, ShortDateFormat());
}

// The inverse of DateText. Text that is empty, or that does not parse in the four-digit format,
// gives Default without an error, so a mistyped "From" date means an open start of the range, not
// a refusal by Save.
QDate TextDate(const QString& Text, const QDate& Default)
{
    const QDate date = QLocale().toDate(Text.trimmed(), ShortDateFormat());
    return date.isValid() ? date : Default;
}

QImage JpegPicture(const QString& Name)
{
    QImage picture;
    try {
        LoadJpegResource(picture, Name);
    } catch (const Exception&) {
        // A missing picture leaves its place empty; the setting is still chosen.
    }
    return picture;
}

// Adding the button to Group makes it exclusive with the others in that group. The Id follows the
// stored value of the setting where there is one, but loading and saving ask the buttons
// themselves with isChecked, so changing an Id alone does not change what is stored.
QRadioButton* NewRadio(const QString& Name, const QString& Caption, QWidget* Parent, QButtonGroup* Group,
                       int Id)
{
    auto* radio = new QRadioButton(Caption, Parent);
    radio->setObjectName(Name);
    Group->addButton(radio, Id);
    return radio;
}

QCheckBox* NewCheck(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

// Word wrap is on because most labels made here are explanations of a sentence or more. The labels
// that serve as picture holders turn it off again after creation.
QLabel* NewLabel(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    label->setWordWrap(true);
    return label;
}

QLineEdit* NewEdit(const QString& Name, QWidget* Parent)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    return edit;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in an edit
// would then click one of them. Turning this off keeps Enter in a text field from triggering a
// command such as clearing a folder.
QPushButton* NewButton(const QString& Name, const QString& Caption, QWidget* Parent, const QString& Hint = {})
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->setStatusTip(Hint);
    button->setAutoDefault(false);
    return button;
}

QGroupBox* NewGroupBox(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* box = new QGroupBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

// An integer typed in Edit; raises EConvertError with the system's conversion message.
int IntegerOf(const QLineEdit* Edit)
{
    // Blanks around the number are accepted, so " 12 " gives 12, but an empty text or "12a" raises
    // the exception, whose message quotes the text as typed. SaveSettings calls this while it is
    // still filling its local copies, and raises a result below 1 to 1, so "0" is stored as 1.
    bool ok = false;
    const int value = Edit->text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(SNotAnInteger.arg(Edit->text()));
    return value;
}

// The row of a toolbar-grid press or drag at client height Y; -1 outside the rows.
int RowAt(const TObedientScrollingGrid* Grid, int Y)
{
    // X is passed as 0 because the grid has a single column and the row alone matters. Both
    // results start at -1, the value the callers test for before they index FButtonOrder.
    int col = -1;
    int row = -1;
    Grid->MouseToCell(0, Y, col, row);
    return row;
}
} // namespace

// ---- creation ----------------------------------------------------------------------------------------

TFrmPreferences::TFrmPreferences(TPreferencesParts Parts, QWidget* Parent)
    : TFrmStatusBar(Parent), cdsCharSets(std::make_unique<TClientDataSet>()), FParts(std::move(Parts))
{
    // The controls must exist before FormCreate runs, since that loads the settings into them and
    // opens the first page. The folder and colour choosers get a default when the caller supplies
    // none, so later code calls them without a test; the category chooser has no default, and its
    // button is disabled when it is missing.
    setObjectName(u"FrmPreferences"_s);
    setWindowTitle(u"Settings"_s);
    setModal(true);
    resize(700, 480);
    if (!FParts.BrowseForFolder)
        FParts.BrowseForFolder = [](QWidget*, const QString& Caption, const QString& Prompt,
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
    if (!FParts.ChooseColour)
        FParts.ChooseColour = [](QWidget* Owner, QColor& Colour) {
            // An invalid colour is how QColorDialog reports a cancelled choice. Colour is then
            // left as it was, and the false result tells btnHTMLColorClick to change nothing.
            const QColor chosen = QColorDialog::getColor(Colour, Owner);
            if (!chosen.isValid())
                return false;
            Colour = chosen;
            return true;
        };
    CreateComponents();
    FormCreate();
    // Tall enough at first for the whole page index: the last group ("Exports") is not below the fold.
    sb->setMinimumHeight(sb->widget()->sizeHint().height() + 2 * sb->frameWidth());
    // The scroll area's minimum height was raised just above so that the dialog's size hint takes
    // in the full index for this one measurement. It is set back to 0 afterwards, otherwise the
    // user could not make the window lower than the index; the index scrolls instead.
    const int tall = minimumSizeHint().height();
    sb->setMinimumHeight(0);
    resize(width(), std::max(height(), tall));
}

// The clean-up is started here, while the members and overrides of this class still exist; by the
// time a base class destructor runs they are gone.
TFrmPreferences::~TFrmPreferences()
{
    DestroyForm();
}

// Creates one group of the page index and appends it to the index layout, so sb, its widget and
// that layout must be set up beforehand, and the order of the calls is the order on screen. The
// groups share one click handler, which finds the page by the label's name. FGroups keeps them for
// OpenPage and for the final sizing in CreateComponents.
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

// Returns a hidden page whose parent is tsSwap, so tsSwap must exist first. With GroupBox true the
// result is a QGroupBox, otherwise a QFrame; the callers static_cast the result without a check,
// so the flag and the cast have to agree. The help number travels with the page as a dynamic
// property and is read back by GetPageHelpContext.
QWidget* TFrmPreferences::NewPage(const QString& Name, const QString& Caption, bool GroupBox, int HelpContext)
{
    QWidget* page = nullptr;
    if (GroupBox) {
        page = NewGroupBox(Name, Caption, tsSwap);
    } else {
        auto* panel = new QFrame(tsSwap);
        panel->setObjectName(Name);
        panel->setFrameStyle(QFrame::NoFrame);
        page = panel;
    }
    page->setProperty("HelpContext", HelpContext);
    page->hide();
    return page;
}

// Registers the page under the same name in the group's lines and in FPages, which is how a click
// finds it. FPages is one table for the whole dialog, so a label name must be unique across the
// groups: a second insert under a name would replace the first page. OpenPage takes these names
// too.
void TFrmPreferences::AddPageLabel(TDropDownPanelWLabels* Panel, const QString& LabelName,
                                   const QString& Caption, QWidget* Page)
{
    Panel->Lines().Add(LabelName, Caption);
    FPages.insert(LabelName, Page);
}

// Builds the frame of the dialog, then the groups, then the pages, because each step uses what the
// one before created: groups go into the scroll area's widget, and pages need both tsSwap as
// parent and a group for their label.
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
    paContainer = new QFrame(body);
    paContainer->setObjectName(u"paContainer"_s);
    paContainer->setFrameStyle(QFrame::NoFrame);
    auto* container = new QVBoxLayout(paContainer);
    container->setContentsMargins(0, 4, 0, 0);
    right->addWidget(paContainer, 1);
    columns->addLayout(right, 1);
    AddAboveHintBar(body, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(u"paButtons"_s);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(6, 4, 6, 4);
    btnRestoreDefaults = NewButton(u"btnRestoreDefaults"_s, u"Restore defaults"_s, buttons,
                                   u"Restores settings to default values"_s);
    btnOK = NewButton(u"btnOK"_s, u"Save"_s, buttons, u"Saves changes to settings and closes this form"_s);
    btnCancel = NewButton(u"btnCancel"_s, u"Cancel"_s, buttons,
                          u"Closes this form without saving any changes to application settings"_s);
    row->addWidget(btnRestoreDefaults);
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    AddAboveHintBar(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TFrmPreferences::btnOKClick);
    // Cancel goes straight to reject and nothing has to be rolled back, because edits live in the
    // controls and in copies until SaveSettings hands them on.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    connect(btnRestoreDefaults, &QPushButton::clicked, this, &TFrmPreferences::btnRestoreDefaultsClick);

    // The parent of pages that are not on show. It stays hidden, so a page moved back under tsSwap
    // cannot appear, yet its controls keep their contents and can be read by SaveSettings.
    pc = new QWidget(this);
    pc->setObjectName(u"pc"_s);
    pc->hide();
    tsSwap = new QWidget(pc);
    tsSwap->setObjectName(u"tsSwap"_s);

    ddGeneralPreferences = NewGroup(u"ddGeneralPreferences"_s, u"General preferences"_s);
    ddAppearance = NewGroup(u"ddAppearance"_s, u"Appearance / behaviour"_s);
    ddFiles = NewGroup(u"ddFiles"_s, u"Files and folders"_s);
    ddImportExport = NewGroup(u"ddImportExport"_s, u"Exports"_s);
    // The stretch comes after the last group, so spare height collects below the groups instead of
    // being spread between them.
    indexLayout->addStretch(1);
    CreatePages();
    // Runs after CreatePages, when the labels of each group are known. The extra room is added to
    // the height the panel reports once it is loaded and expanded, so a group added later needs
    // its labels registered before this loop as well.
    for (TDropDownPanelWLabels* group : std::as_const(FGroups)) {
        group->Loaded();
        group->SetExpanded(true);
        group->SetHeightExpanded(group->HeightExpanded() + GroupFrameRoom);
    }
}

// Each block makes one page: it creates the controls, lays them out, stores the page pointer under
// its real type and registers the index label last. The labels appear in the index in the order of
// the blocks within their group. No setting is read here; filling the controls is left to
// LoadSettings.
void TFrmPreferences::CreatePages()
{
    // "Drag and drop"
    {
        auto* page = NewPage(u"gbDragDrop"_s, u"On drop"_s, true, 21);
        auto* group = new QButtonGroup(page);
        auto* layout = new QVBoxLayout(page);
        rbOnDropNewEntry = NewRadio(u"rbOnDropNewEntry"_s,
                                    u"Create a new entry with the dropped files / text"_s, page, group, 0);
        rbOnDropSave = NewRadio(u"rbOnDropSave"_s,
                                u"Save the dropped files / text in the application \"Monitored\" folder"_s,
                                page, group, 1);
        layout->addWidget(rbOnDropNewEntry);
        layout->addWidget(rbOnDropSave);
        layout->addStretch(1);
        gbDragDrop = static_cast<QGroupBox*>(page);
        AddPageLabel(ddGeneralPreferences, u"laDragDrop"_s, u"Drag and drop"_s, page);
    }
    // "Entry browsing"
    {
        auto* page = NewPage(u"paEntryBrowsing"_s, {}, false, 22);
        auto* layout = new QVBoxLayout(page);
        auto* single = NewGroupBox(u"gbDefActSingle"_s, u"Default action for single file entries"_s, page);
        auto* singleGroup = new QButtonGroup(page);
        auto* singleLayout = new QVBoxLayout(single);
        rbDefActSingleView = NewRadio(u"rbDefActSingleView"_s, u"View"_s, single, singleGroup, 0);
        rbDefActSingleEdit = NewRadio(u"rbDefActSingleEdit"_s, u"Edit"_s, single, singleGroup, 1);
        rbDefActSingleExplore =
            NewRadio(u"rbDefActSingleExplore"_s, u"Open folder in explorer"_s, single, singleGroup, 2);
        singleLayout->addWidget(rbDefActSingleView);
        singleLayout->addWidget(rbDefActSingleEdit);
        singleLayout->addWidget(rbDefActSingleExplore);
        auto* multiple =
            NewGroupBox(u"gbDefActMultiple"_s, u"Default action for multiple file entries"_s, page);
        auto* multipleGroup = new QButtonGroup(page);
        auto* multipleLayout = new QVBoxLayout(multiple);
        // There is no "View" choice for entries with several files, so the numbers start at 1.
        // They match the stored values, where 1 is edit and 2 is explore, the same meaning as in
        // the single file setting.
        rbDefActMultipleEdit = NewRadio(u"rbDefActMultipleEdit"_s, u"Edit"_s, multiple, multipleGroup, 1);
        rbDefActMultipleExplore =
            NewRadio(u"rbDefActMultipleExplore"_s, u"Open folder in explorer"_s, multiple, multipleGroup, 2);
        multipleLayout->addWidget(rbDefActMultipleEdit);
        multipleLayout->addWidget(rbDefActMultipleExplore);
        layout->addWidget(single);
        layout->addWidget(multiple);
        layout->addStretch(1);
        paEntryBrowsing = static_cast<QFrame*>(page);
        AddPageLabel(ddGeneralPreferences, u"laEntryBrowsing"_s, u"Entry browsing"_s, page);
    }
    // "Entry editing"
    {
        auto* page = NewPage(u"paEntryEditing"_s, {}, false, 23);
        auto* layout = new QVBoxLayout(page);
        chEditMultipleEntries =
            NewCheck(u"chEditMultipleEntries"_s, u"Open multiple entries for editing simultaneously"_s, page);
        laMultipleEdits =
            NewLabel(u"laMultipleEdits"_s,
                     u"Open entries are shown side by side in one window instead of one at a time."_s, page);
        // This label and laMultipleEdits take turns: LoadSettings shows this one and locks the
        // check box while entries are open, and shows the explanation otherwise.
        laCannotChangeMultipleEdits =
            NewLabel(u"laCannotChangeMultipleEdits"_s, SCannotChangeMultipleEdits, page);
        laCannotChangeMultipleEdits->hide();
        auto* autoEdit = NewGroupBox(u"gbAutoEdit"_s, u"Open for editing automatically"_s, page);
        auto* autoLayout = new QVBoxLayout(autoEdit);
        chAutoEditMerged = NewCheck(u"chAutoEditMerged"_s, u"Merged entries"_s, autoEdit);
        chAutoEditAddedFiles =
            NewCheck(u"chAutoEditAddedFiles"_s, u"Entries to which files have just been added"_s, autoEdit);
        autoLayout->addWidget(chAutoEditMerged);
        autoLayout->addWidget(chAutoEditAddedFiles);
        chAutoSelectAddedFiles =
            NewCheck(u"chAutoSelectAddedFiles"_s, u"Auto select new files added to entry folder"_s, page);
        layout->addWidget(chEditMultipleEntries);
        layout->addWidget(laMultipleEdits);
        layout->addWidget(laCannotChangeMultipleEdits);
        layout->addWidget(autoEdit);
        layout->addWidget(chAutoSelectAddedFiles);
        layout->addStretch(1);
        paEntryEditing = static_cast<QFrame*>(page);
        AddPageLabel(ddGeneralPreferences, u"laEntryEditing"_s, u"Entry editing"_s, page);
    }
    // "Entry selection"
    {
        auto* page = NewPage(u"gbEntrySelection"_s, u"Select entry dialog"_s, true, 24);
        auto* layout = new QVBoxLayout(page);
        chPersistentEntryselection = NewCheck(u"chPersistentEntryselection"_s,
                                              u"Remember \"Select Entry dialog\" search results"_s, page);
        layout->addWidget(chPersistentEntryselection);
        layout->addStretch(1);
        gbEntrySelection = static_cast<QGroupBox*>(page);
        AddPageLabel(ddGeneralPreferences, u"tsEntrySelection"_s, u"Entry selection"_s, page);
    }
    // "Clipboard text handling"
    {
        auto* page = NewPage(u"paTextHandling"_s, {}, false, 25);
        auto* layout = new QVBoxLayout(page);
        auto* group = new QButtonGroup(page);
        // The four numbers are the stored values of the text handling setting: SaveSettings writes
        // 1 to 4 for these buttons in this order, and LoadSettings falls back to this first button
        // for any value it does not know.
        rbAutomatic = NewRadio(u"rbAutomatic"_s, u"Automatic"_s, page, group, 1);
        rbAlwaysHTML = NewRadio(u"rbAlwaysHTML"_s, u"Always save as HTML"_s, page, group, 2);
        rbAlwaysText = NewRadio(u"rbAlwaysText"_s, u"Always save as text"_s, page, group, 3);
        rbAlwaysNoFormattingHTML = NewRadio(u"rbAlwaysNoFormattingHTML"_s,
                                            u"Always save as HTML with no formatting"_s, page, group, 4);
        for (QRadioButton* radio : {rbAutomatic, rbAlwaysHTML, rbAlwaysText, rbAlwaysNoFormattingHTML})
            layout->addWidget(radio);
        layout->addStretch(1);
        paTextHandling = static_cast<QFrame*>(page);
        AddPageLabel(ddGeneralPreferences, u"laTextHandling"_s, u"Clipboard text handling"_s, page);
    }
    // "Most used categories"
    {
        auto* page = NewPage(u"gbMRUCategories"_s, u"Most used categories"_s, true, 26);
        auto* layout = new QGridLayout(page);
        chShowMUCategories =
            NewCheck(u"chShowMUCategories"_s, u"Show Most Recent / Common categories first"_s, page);
        laCategoriesMRU = NewLabel(u"laCategoriesMRU"_s, u"Number of categories shown:"_s, page);
        edCategoriesMRU = NewEdit(u"edCategoriesMRU"_s, page);
        edCategoriesMRU->setMaximumWidth(60);
        auto* group = new QButtonGroup(page);
        rbMUCategoriesRecent = NewRadio(u"rbMUCategoriesRecent"_s,
                                        u"I want recent categories to appear first"_s, page, group, 0);
        rbMUCategoriesCommon = NewRadio(u"rbMUCategoriesCommon"_s,
                                        u"I want common categories to appear first"_s, page, group, 1);
        layout->addWidget(chShowMUCategories, 0, 0, 1, 2);
        layout->addWidget(laCategoriesMRU, 1, 0);
        layout->addWidget(edCategoriesMRU, 1, 1);
        layout->addWidget(rbMUCategoriesRecent, 2, 0, 1, 2);
        layout->addWidget(rbMUCategoriesCommon, 3, 0, 1, 2);
        layout->setRowStretch(4, 1);
        // The signal is clicked, not toggled, so it comes from the user and not from setChecked.
        // That is why LoadSettings calls this handler and its counterparts on other pages itself
        // after setting the boxes; a new dependent control needs the same call there.
        connect(chShowMUCategories, &QCheckBox::clicked, this, &TFrmPreferences::chShowMUCategoriesClick);
        gbMRUCategories = static_cast<QGroupBox*>(page);
        AddPageLabel(ddGeneralPreferences, u"laMRUCategories"_s, u"Most used categories"_s, page);
    }
    // "Search options"
    {
        auto* page = NewPage(u"paSearch"_s, {}, false, 27);
        auto* layout = new QGridLayout(page);
        chSearchAllCategories = NewCheck(u"chSearchAllCategories"_s, u"All categories"_s, page);
        lbCategories = new TFancyListBox(page);
        lbCategories->setObjectName(u"lbCategories"_s);
        // The list orders its rows by path text, not by the order in which they were added.
        // StoreSearchCategories reads the rows from top to bottom, so the saved codes follow this
        // sorted order.
        lbCategories->setSortingEnabled(true);
        btnSelectSearchCategories = NewButton(u"btnSelectSearchCategories"_s, u"Select"_s, page);
        chSearchSubategories = NewCheck(u"chSearchSubategories"_s, u"Include sub-categories"_s, page);
        auto* in = NewGroupBox(u"gbSearchIn"_s, u"Search in"_s, page);
        auto* inLayout = new QGridLayout(in);
        chSearchTitles = NewCheck(u"chSearchTitles"_s, u"Titles"_s, in);
        chSearchKeywords = NewCheck(u"chSearchKeywords"_s, u"Keywords"_s, in);
        chSearchComments = NewCheck(u"chSearchComments"_s, u"Comments"_s, in);
        chSearchFilenames = NewCheck(u"chSearchFilenames"_s, u"File names"_s, in);
        chSearchInSource = NewCheck(u"chSearchInSource"_s, u"Source"_s, in);
        chSearchInCategoryNames = NewCheck(u"chSearchInCategoryNames"_s, u"Category names"_s, in);
        // SearchInBoxes returns the member pointers, so the six boxes must have been created above
        // this line. They fill two columns row by row: index 3, "File names", lands in row 3 / 2 =
        // 1 and column 3 % 2 = 1.
        const QList<QCheckBox*> fields = SearchInBoxes();
        for (int i = 0; i < fields.size(); ++i)
            inLayout->addWidget(fields[i], i / 2, i % 2);
        chSearchInDateRange =
            NewCheck(u"chSearchInDateRange"_s, u"Search within a specified date range?"_s, page);
        laSearchFromDate = NewLabel(u"laSearchFromDate"_s, u"From:"_s, page);
        edSearchFromDate = NewEdit(u"edSearchFromDate"_s, page);
        laSearchToDate = NewLabel(u"laSearchToDate"_s, u"To:"_s, page);
        edSearchToDate = NewEdit(u"edSearchToDate"_s, page);
        layout->addWidget(chSearchAllCategories, 0, 0, 1, 3);
        // The list covers rows 1 and 2 while the button sits in row 1 alone, so the stretch given
        // to row 2 makes the list taller without row 1 having to grow.
        layout->addWidget(lbCategories, 1, 0, 2, 2);
        layout->addWidget(btnSelectSearchCategories, 1, 2);
        layout->addWidget(chSearchSubategories, 3, 0, 1, 3);
        layout->addWidget(in, 4, 0, 1, 3);
        layout->addWidget(chSearchInDateRange, 5, 0, 1, 3);
        layout->addWidget(laSearchFromDate, 6, 0);
        layout->addWidget(edSearchFromDate, 6, 1);
        layout->addWidget(laSearchToDate, 7, 0);
        layout->addWidget(edSearchToDate, 7, 1);
        // The list takes the page's spare height while it shows; else the room below the last row.
        layout->setRowStretch(2, 1);
        layout->setRowStretch(SearchPageEndRow, 0);
        connect(chSearchAllCategories, &QCheckBox::clicked, this,
                &TFrmPreferences::chSearchAllCategoriesClick);
        connect(chSearchInDateRange, &QCheckBox::clicked, this, &TFrmPreferences::chSearchInDateRangeClick);
        connect(btnSelectSearchCategories, &QPushButton::clicked, this,
                &TFrmPreferences::btnSelectSearchCategoriesClick);
        // No built-in chooser stands in for a missing one, unlike the folder and colour choosers,
        // so the button is offered only when the caller supplied the function.
        btnSelectSearchCategories->setEnabled(bool(FParts.SelectCategories));
        paSearch = static_cast<QFrame*>(page);
        AddPageLabel(ddGeneralPreferences, u"tsSearchOptions"_s, u"Search options"_s, page);
    }
    // "Limits"
    {
        auto* page = NewPage(u"paLimits"_s, {}, false, 28);
        auto* layout = new QVBoxLayout(page);
        chAllowAnyFileSize =
            NewCheck(u"chAllowAnyFileSize"_s, u"Allow files of any size to be stored in an entry"_s, page);
        layout->addWidget(chAllowAnyFileSize);
        layout->addStretch(1);
        paLimits = static_cast<QFrame*>(page);
        AddPageLabel(ddGeneralPreferences, u"laLimits"_s, u"Limits"_s, page);
    }
    // "Colours"
    {
        auto* page = NewPage(u"gbColours"_s, u"Colour scheme"_s, true, 29);
        auto* layout = new QGridLayout(page);
        coColourScheme = new TFancyComboBox(page);
        coColourScheme->setObjectName(u"coColourScheme"_s);
        for (const QString& name : SchemeNames)
            coColourScheme->addItem(name);
        imgColourScheme = NewLabel(u"imgColourScheme"_s, {}, page);
        imgColourScheme->setWordWrap(false);
        imgColourScheme->setFixedSize(200, 150);
        imgColourScheme->setScaledContents(true);
        btnApplyColorScheme = NewButton(u"btnApplyColorScheme"_s, u"Apply colours"_s, page);
        layout->addWidget(coColourScheme, 0, 0);
        layout->addWidget(btnApplyColorScheme, 0, 1);
        layout->addWidget(imgColourScheme, 1, 0, 1, 2);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(2, 1);
        // Connected after the names were added and the picture label was made. The first item
        // added to an empty combo box becomes current and signals the change, and the handler
        // would then use imgColourScheme before it is assigned.
        connect(coColourScheme, &QComboBox::currentIndexChanged, this,
                &TFrmPreferences::coColourSchemeChange);
        connect(btnApplyColorScheme, &QPushButton::clicked, this, &TFrmPreferences::btnApplyColorSchemeClick);
        gbColours = static_cast<QGroupBox*>(page);
        AddPageLabel(ddAppearance, u"laColours"_s, u"Colours"_s, page);
    }
    // "Layout"
    {
        auto* page = NewPage(u"gbLayout"_s, u"Task assistant"_s, true, 30);
        auto* layout = new QGridLayout(page);
        auto* group = new QButtonGroup(page);
        rbLayoutLeft = NewRadio(u"rbLayoutLeft"_s, u"Task assistant left"_s, page, group, LayoutLeft);
        rbLayoutRight = NewRadio(u"rbLayoutRight"_s, u"Task assistant right"_s, page, group, LayoutRight);
        imLayoutLeft = NewLabel(u"imLayoutLeft"_s, {}, page);
        imLayoutRight = NewLabel(u"imLayoutRight"_s, {}, page);
        for (QLabel* picture : {imLayoutLeft, imLayoutRight}) {
            picture->setWordWrap(false);
            picture->setFixedSize(160, 120);
            picture->setScaledContents(true);
            // Plain labels give no click signal, so the dialog watches their events: a left press
            // chooses the layout, and a move or resize makes the marking frame follow.
            picture->installEventFilter(this);
        }
        imLayoutLeft->setPixmap(QPixmap::fromImage(JpegPicture(u"BMP_LAYOUT_LEFT"_s)));
        imLayoutRight->setPixmap(QPixmap::fromImage(JpegPicture(u"BMP_LAYOUT_RIGHT"_s)));
        layout->addWidget(imLayoutLeft, 0, 0);
        layout->addWidget(imLayoutRight, 0, 1);
        layout->addWidget(rbLayoutLeft, 1, 0);
        layout->addWidget(rbLayoutRight, 1, 1);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(2, 1);
        // The frame is deliberately not added to the grid layout, since PlaceLayoutShape puts it
        // around whichever picture is chosen. A layout would give it a cell of its own and
        // override that position.
        shapeLayout = new QFrame(page);
        shapeLayout->setObjectName(u"shapeLayout"_s);
        shapeLayout->setFrameStyle(QFrame::Box | QFrame::Plain);
        shapeLayout->setLineWidth(2);
        // The frame lies on top of the chosen picture. Letting the mouse through means a press
        // there still reaches the label below and its event filter.
        shapeLayout->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(rbLayoutLeft, &QRadioButton::clicked, this, &TFrmPreferences::rbLayoutLeftClick);
        connect(rbLayoutRight, &QRadioButton::clicked, this, &TFrmPreferences::rbLayoutRightClick);
        gbLayout = static_cast<QGroupBox*>(page);
        AddPageLabel(ddAppearance, u"laLayout"_s, u"Layout"_s, page);
    }
    // "Tray bar options"
    {
        auto* page = NewPage(u"paTrayBarOptions"_s, {}, false, 31);
        auto* layout = new QVBoxLayout(page);
        chShowInTrayBar = NewCheck(u"chShowInTrayBar"_s, u"Show icon in Windows \"Tray Bar\""_s, page);
        gbNotifications = NewGroupBox(u"gbNotifications"_s, u"Notifications"_s, page);
        auto* notices = new QVBoxLayout(gbNotifications);
        chNotifyOnEntryChanges =
            NewCheck(u"chNotifyOnEntryChanges"_s, u"Notify me when entries are modified / deleted / merged"_s,
                     gbNotifications);
        chNotifyOnMonitoredFolderChanges =
            NewCheck(u"chNotifyOnMonitoredFolderChanges"_s,
                     u"Notify me when contents of \"monitored folder\" change"_s, gbNotifications);
        notices->addWidget(chNotifyOnEntryChanges);
        notices->addWidget(chNotifyOnMonitoredFolderChanges);
        layout->addWidget(chShowInTrayBar);
        layout->addWidget(gbNotifications);
        layout->addStretch(1);
        connect(chShowInTrayBar, &QCheckBox::clicked, this, &TFrmPreferences::ToggelShowTrayIcon);
        paTrayBarOptions = static_cast<QFrame*>(page);
        AddPageLabel(ddAppearance, u"laTrayBarOptions"_s, u"Tray bar options"_s, page);
    }
    // "Task assistant panels"
    {
        auto* page = NewPage(u"gbTaskPanels"_s, u"Visible task assistant panels"_s, true, 32);
        auto* layout = new QVBoxLayout(page);
        // The table holds the addresses of the member pointers, so the loop can both create a box
        // and store it in its member. The rows are in the same order as TaskPanelBoxes, whose
        // positions are the pane's panel numbers; this table only decides names, captions and the
        // order on the page.
        const struct
        {
            QCheckBox** Box;
            QString Name;
            QString Panel;
        } boxes[] = {
            {&chTaskNewEntry, u"chTaskNewEntry"_s, u"Create new entry"_s},
            {&chTaskCurrentEntry, u"chTaskCurrentEntry"_s, u"Current entry"_s},
            {&chTaskMonitoredFolder, u"chTaskMonitoredFolder"_s, u"Monitored folder files"_s},
            {&chTaskSelectionActions, u"chTaskSelectionActions"_s, u"Selection actions"_s},
            {&chTaskSelectedEntries, u"chTaskSelectedEntries"_s, u"Selected entries"_s},
            {&chTaskBrowse, u"chTaskBrowse"_s, u"Browse"_s},
            {&chTaskCategories, u"chTaskCategories"_s, u"Categories"_s},
            {&chTaskBookmarks, u"chTaskBookmarks"_s, u"Bookmarks"_s},
            {&chTaskSorting, u"chTaskSorting"_s, u"Sorting"_s},
        };
        for (const auto& box : boxes) {
            *box.Box = NewCheck(box.Name, u"\"%1\""_s.arg(box.Panel), page);
            layout->addWidget(*box.Box);
        }
        layout->addStretch(1);
        gbTaskPanels = static_cast<QGroupBox*>(page);
        AddPageLabel(ddAppearance, u"laTaskAssistantPanels"_s, u"Task assistant panels"_s, page);
    }
    // "Toolbar buttons"
    {
        auto* page = NewPage(u"gbToolbar"_s, u"Toolbar buttons"_s, true, 33);
        auto* layout = new QVBoxLayout(page);
        grToobarButtons = new TObedientScrollingGrid(page);
        grToobarButtons->setObjectName(u"grToobarButtons"_s);
        grToobarButtons->SetColCount(1);
        grToobarButtons->SetDefaultRowHeight(ToolbarRowHeight);
        // The default drawing is off because grToobarButtonsDrawCell paints the whole row itself:
        // background, check mark, button picture and caption.
        grToobarButtons->SetDefaultDrawing(false);
        grToobarButtons->SetOptions(TGridOption::goRowSelect);
        grToobarButtons->SetScrollBars(TScrollStyle::ssVertical);
        grToobarButtons->OnDrawCell = [this](TObedientScrollingGrid*, int, int ARow, QPainter& Canvas,
                                             const QRect& Rect, TGridDrawState State) {
            grToobarButtonsDrawCell(ARow, Canvas, Rect, State.testFlag(TGridDrawStateFlag::gdSelected));
        };
        grToobarButtons->OnMouseDown = [this](TObedientScrollingGrid*, Qt::MouseButton Button, TShiftState,
                                              int X, int Y, bool& Handled) {
            if (Button == Qt::LeftButton)
                grToobarButtonsMouseDown(X, Y, Handled);
        };
        grToobarButtons->OnBeginDrag = [](TObedientScrollingGrid* Grid, Qt::MouseButton, TShiftState, int,
                                          int) {
            // The row travels within this grid only; the data names nothing outside it.
            auto* drag = new QDrag(Grid);
            auto* data = new QMimeData;
            data->setData(u"application/x-lorvane-toolbar-row"_s, QByteArray::number(Grid->Row()));
            drag->setMimeData(data);
            drag->exec(Qt::MoveAction);
        };
        grToobarButtons->OnDragOver = [this](TObedientScrollingGrid* Grid, QObject* Source, const QMimeData*,
                                             int X, int Y, bool& Accept) {
            // Drags from any other source are refused, because a drop is treated as a move of the
            // grid's own current row whatever the data holds.
            Accept = Source == Grid;
            if (Accept)
                grToobarButtonsDragOver(X, Y);
        };
        grToobarButtons->OnDragDrop = [this](TObedientScrollingGrid*, QObject*, const QMimeData*, int, int) {
            grToobarButtonsDragDrop();
        };
        // Resize and drag-leave events of a scrolling grid arrive at its viewport, so the filter
        // is installed there and not on the grid itself.
        grToobarButtons->viewport()->installEventFilter(this);
        btnResetToolbar = NewButton(u"btnResetToolbar"_s, u"Reset toolbar"_s, page);
        layout->addWidget(grToobarButtons, 1);
        layout->addWidget(btnResetToolbar, 0, Qt::AlignLeft);
        connect(btnResetToolbar, &QPushButton::clicked, this, &TFrmPreferences::btnResetToolbarClick);
        gbToolbar = static_cast<QGroupBox*>(page);
        AddPageLabel(ddAppearance, u"laToolbarButtons"_s, u"Toolbar buttons"_s, page);
    }
    // "Temporary files"
    {
        auto* page = NewPage(u"gbCleanUpTemp"_s, u"Clean up temporary files"_s, true, 34);
        auto* layout = new QVBoxLayout(page);
        auto* group = new QButtonGroup(page);
        rbCleanupOnEntryClose =
            NewRadio(u"rbCleanupOnEntryClose"_s, u"When each entry is closed"_s, page, group, 0);
        rbCleanupOnAppTerminate =
            NewRadio(u"rbCleanupOnAppTerminate"_s, u"When the application terminates"_s, page, group, 1);
        rbCleanupOnAppStart =
            NewRadio(u"rbCleanupOnAppStart"_s, u"When the application starts"_s, page, group, 2);
        laCleanupOnEntryClose =
            NewLabel(u"laCleanupOnEntryClose"_s,
                     u"The files extracted for an entry are deleted as soon as the entry is closed."_s, page);
        laCleanupOnAppTerminate = NewLabel(
            u"laCleanupOnAppTerminate"_s,
            u"The files extracted for entries stay while the application runs and are deleted when it ends."_s,
            page);
        laCleanupOnAppStart = NewLabel(
            u"laCleanupOnAppStart"_s,
            u"The files extracted for entries stay until the application starts again, which deletes them."_s,
            page);
        for (QRadioButton* radio : {rbCleanupOnEntryClose, rbCleanupOnAppTerminate, rbCleanupOnAppStart}) {
            layout->addWidget(radio);
            connect(radio, &QRadioButton::clicked, this, &TFrmPreferences::rbCleanupClick);
        }
        // The three explanations share one place: only the chosen one shows.
        auto* explanation = new QVBoxLayout;
        for (QLabel* label : {laCleanupOnEntryClose, laCleanupOnAppTerminate, laCleanupOnAppStart})
            explanation->addWidget(label);
        layout->addLayout(explanation);
        layout->addStretch(1);
        gbCleanUpTemp = static_cast<QGroupBox*>(page);
        AddPageLabel(ddFiles, u"laCleanupTemp"_s, u"Temporary files"_s, page);
    }
    // "Application folders"
    {
        auto* page = NewPage(u"paFolders"_s, {}, false, 35);
        auto* layout = new QGridLayout(page);
        const struct
        {
            QString Caption;
            QLineEdit** Edit;
            QString EditName;
            QPushButton** Button;
            QString ButtonName;
        } rows[] = {
            {u"Monitored folder"_s, &edMonitoredFolder, u"edMonitoredFolder"_s, &btnMonitoredFolder,
             u"btnMonitoredFolder"_s},
            {u"Extract folder"_s, &edExtractFolder, u"edExtractFolder"_s, &btnExtractFolder,
             u"btnExtractFolder"_s},
            {u"Export folder"_s, &edExportFolder, u"edExportFolder"_s, &btnExtportFolder,
             u"btnExtportFolder"_s},
        };
        // Counts grid rows as the loop goes. The monitored folder takes rows 0 and 1; the extract
        // folder takes 2 and 3, with its two notes in 4 and 5; the export folder takes 6 and 7.
        // The clear button then gets row 8, and row 9 is the empty one that stretches.
        int line = 0;
        for (const auto& row : rows) {
            layout->addWidget(new QLabel(row.Caption, page), line++, 0, 1, 2);
            *row.Edit = NewEdit(row.EditName, page);
            *row.Button = NewButton(row.ButtonName, u"..."_s, page);
            layout->addWidget(*row.Edit, line, 0);
            layout->addWidget(*row.Button, line++, 1);
            // Recognises the extract folder's row by the address of its member. Only this folder
            // is locked while entries are open, so only it gets the pair of notes that
            // LoadSettings switches between.
            if (row.Edit == &edExtractFolder) {
                laOKToChangeExtractFolder =
                    NewLabel(u"laOKToChangeExtractFolder"_s,
                             u"Entries are extracted into folders below this folder."_s, page);
                laCannotChangeExtractFolder =
                    NewLabel(u"laCannotChangeExtractFolder"_s, SCannotChangeExtractFolder, page);
                laCannotChangeExtractFolder->hide();
                layout->addWidget(laOKToChangeExtractFolder, line++, 0, 1, 2);
                layout->addWidget(laCannotChangeExtractFolder, line++, 0, 1, 2);
            }
        }
        btnClearExportFolder = NewButton(u"btnClearExportFolder"_s, u"Clear !"_s, page);
        layout->addWidget(btnClearExportFolder, line++, 0, Qt::AlignLeft);
        layout->setRowStretch(line, 1);
        connect(btnMonitoredFolder, &QPushButton::clicked, this, &TFrmPreferences::btnMonitoredFolderClick);
        connect(btnExtractFolder, &QPushButton::clicked, this, &TFrmPreferences::btnExtractFolderClick);
        connect(btnExtportFolder, &QPushButton::clicked, this, &TFrmPreferences::btnExtportFolderClick);
        connect(btnClearExportFolder, &QPushButton::clicked, this,
                &TFrmPreferences::btnClearExportFolderClick);
        paFolders = static_cast<QFrame*>(page);
        AddPageLabel(ddFiles, u"laFolders"_s, u"Application folders"_s, page);
    }
    // "e-Mail"
    {
        auto* page = NewPage(u"gbMail"_s, u"e-Mail"_s, true, 36);
        auto* layout = new QGridLayout(page);
        edMailAddress = NewEdit(u"edMailAddress"_s, page);
        edMailHost = NewEdit(u"edMailHost"_s, page);
        edMailSizeLimit = NewEdit(u"edMailSizeLimit"_s, page);
        edMailSizeLimit->setMaximumWidth(80);
        chMailAsZip = NewCheck(u"chMailAsZip"_s, u"Send entries as compressed (.ZIP) files"_s, page);
        layout->addWidget(new QLabel(u"Your e-mail address:"_s, page), 0, 0);
        layout->addWidget(edMailAddress, 0, 1);
        layout->addWidget(new QLabel(u"SMTP host:"_s, page), 1, 0);
        layout->addWidget(edMailHost, 1, 1);
        layout->addWidget(new QLabel(u"Size limit (KB):"_s, page), 2, 0);
        layout->addWidget(edMailSizeLimit, 2, 1, Qt::AlignLeft);
        layout->addWidget(chMailAsZip, 3, 0, 1, 2);
        layout->setRowStretch(4, 1);
        gbMail = static_cast<QGroupBox*>(page);
        AddPageLabel(ddImportExport, u"laMail"_s, u"e-Mail"_s, page);
    }
    // "HTML"
    {
        auto* page = NewPage(u"paHTML"_s, {}, false, 37);
        auto* layout = new QGridLayout(page);
        chHTMLStoreCharset =
            NewCheck(u"chHTMLStoreCharset"_s, u"Store character set information in HTML pages"_s, page);
        laHTMLStoreCharset = NewLabel(u"laHTMLStoreCharset"_s, u"Character set:"_s, page);
        coHTMLCharset = new TFancyComboBox(page);
        coHTMLCharset->setObjectName(u"coHTMLCharset"_s);
        coHTMLCharset->setMaxVisibleItems(15);
        paHTMLColor = new QFrame(page);
        paHTMLColor->setObjectName(u"paHTMLColor"_s);
        paHTMLColor->setFrameStyle(QFrame::Box | QFrame::Plain);
        paHTMLColor->setAutoFillBackground(true);
        paHTMLColor->setFixedSize(60, 22);
        btnHTMLColor = NewButton(u"btnHTMLColor"_s, u"Background colour..."_s, page);
        layout->addWidget(chHTMLStoreCharset, 0, 0, 1, 2);
        layout->addWidget(laHTMLStoreCharset, 1, 0);
        layout->addWidget(coHTMLCharset, 1, 1);
        layout->addWidget(paHTMLColor, 2, 0);
        layout->addWidget(btnHTMLColor, 2, 1, Qt::AlignLeft);
        layout->setRowStretch(3, 1);
        connect(chHTMLStoreCharset, &QCheckBox::clicked, this, &TFrmPreferences::chHTMLStoreCharsetClick);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the box in LoadCharsets does not run the handler.
        connect(coHTMLCharset, &QComboBox::activated, this, &TFrmPreferences::coHTMLCharsetClick);
        connect(btnHTMLColor, &QPushButton::clicked, this, &TFrmPreferences::btnHTMLColorClick);
        paHTML = static_cast<QFrame*>(page);
        AddPageLabel(ddImportExport, u"laHTML"_s, u"HTML"_s, page);
    }
}

// Takes the working copies before LoadSettings reads them, then opens the entry browsing page as
// the one shown by default. Without a data module, FValues stays empty and the controls show what
// empty values give. Without a task pane, FPanelsVisible stays empty and the panel boxes come up
// ticked.
void TFrmPreferences::FormCreate()
{
    TFrmStatusBar::FormCreate();
    FButtonOrder.clear();
    FDropRow = -1;
    FCheckBitmap = LoadBitmapResource(CheckBitmap);
    if (dmMain) {
        // The settings catalogue supplies a getter for each setting, so a setting added there
        // arrives in FValues without a change here. It still needs a control and lines in
        // LoadSettings and SaveSettings to become editable.
        for (const TAppSettingDef& setting : AppSettingsCatalogue())
            FValues.insert(setting.Name, setting.Get(*dmMain));
        FSearchOptions = dmMain->SearchOptions();
    }
    if (ITaskAssistantSettings* pane = TaskAssistant()) {
        FPaneLayout = pane->PaneLayout();
        // The index is the pane's panel number and the position in TaskPanelBoxes at once;
        // SaveSettings hands the ticks back by the same index.
        for (int i = 0; i < TaskPanelBoxes().size(); ++i)
            FPanelsVisible.append(pane->IsPanelVisible(i));
    }
    if (IToolbarSettings* toolbar = ToolbarAssistant())
        FButtonOrder = toolbar->Buttons();
    // The task pane and the toolbar are the layout's: without them their pages have nothing to edit.
    gbLayout->setEnabled(TaskAssistant() != nullptr);
    gbTaskPanels->setEnabled(TaskAssistant() != nullptr);
    gbToolbar->setEnabled(ToolbarAssistant() != nullptr);
    LoadSettings();
    ddGeneralPreferences->ClickLabel(u"laEntryBrowsing"_s);
}

void TFrmPreferences::FormDestroy()
{
    TFrmStatusBar::FormDestroy();
    FButtonOrder.clear();
    FCheckBitmap = QImage();
}

// ---- the parts ---------------------------------------------------------------------------------------

QVariant TFrmPreferences::Value(const QString& Name) const
{
    // A name that is not in the copy gives an invalid QVariant, which converts to 0, false or an
    // empty string. LoadSettings relies on this when there is no data module.
    return FValues.value(Name);
}

// Changes the working copy and nothing else. The data module gets the value when SaveSettings
// runs, unless the caller sets it there too, as btnApplyColorSchemeClick does.
void TFrmPreferences::SetValue(const QString& Name, const QVariant& Value)
{
    FValues.insert(Name, Value);
}

// A missing data module or entry manager counts as no open entries. LoadSettings asks once per
// load and locks the multiple editing box and the extract folder when the answer is true.
bool TFrmPreferences::EntriesOpen() const
{
    const TEntryManager* manager = dmMain ? dmMain->EntryManager() : nullptr;
    return manager && manager->OpenEntries().Count() > 0;
}

ITaskAssistantSettings* TFrmPreferences::TaskAssistant() const
{
    return FParts.Layout ? FParts.Layout->TaskAssistant() : nullptr;
}

IToolbarSettings* TFrmPreferences::ToolbarAssistant() const
{
    return FParts.Layout ? FParts.Layout->ToolbarAssistant() : nullptr;
}

// The position in this list is the field number given to GetSearchIn and SetSearchIn. Reordering
// it would load and store the ticks under other fields, not merely rearrange the page.
QList<QCheckBox*> TFrmPreferences::SearchInBoxes() const
{
    // In the order of the search-in fields, titles to category names.
    return {chSearchTitles,    chSearchKeywords, chSearchComments,
            chSearchFilenames, chSearchInSource, chSearchInCategoryNames};
}

// The position in this list is the panel number used with IsPanelVisible and SetPanelVisible, so a
// new box has to stand at the number its panel has in the pane.
QList<QCheckBox*> TFrmPreferences::TaskPanelBoxes() const
{
    return {chTaskNewEntry,         chTaskCurrentEntry,    chTaskMonitoredFolder,
            chTaskSelectionActions, chTaskSelectedEntries, chTaskBrowse,
            chTaskCategories,       chTaskBookmarks,       chTaskSorting};
}

// ---- pages -------------------------------------------------------------------------------------------

void TFrmPreferences::ddGeneralPreferencesLabelClick(QObject* Sender, const QString& LabelName,
                                                     const QString& LabelCaption)
{
    // An unknown label name leaves the current page, the caption and the help number as they are.
    QWidget* page = FPages.value(LabelName);
    if (!page)
        return;
    auto* panel = qobject_cast<TDropDownPanelWLabels*>(Sender);
    if (panel)
        sb->ensureWidgetVisible(panel, 0, 0);
    laCaption->setText((panel ? panel->HeaderCaption() : QString()) + u" / "_s + LabelCaption);
    // The page on show goes back under tsSwap before the new one is added, which keeps CurrentPage
    // right, since that looks at the first layout item alone. Clicking the label of the page
    // already shown skips both moves. What was typed on the old page stays in its controls.
    if (QWidget* shown = CurrentPage(); shown && shown != page) {
        paContainer->layout()->removeWidget(shown);
        shown->hide();
        shown->setParent(tsSwap);
    }
    if (page->parentWidget() != paContainer) {
        page->setParent(paContainer);
        paContainer->layout()->addWidget(page);
    }
    // Needed even for a page that was visible earlier: NewPage creates pages hidden, and setParent
    // hides a widget when it moves it.
    page->show();
    FHelpContext = GetPageHelpContext();
}

// The container's layout holds at most one page, put there by the label click, so the first item
// is the current page. It is null until the first page has been opened.
QWidget* TFrmPreferences::CurrentPage() const
{
    QLayoutItem* item = paContainer->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

int TFrmPreferences::GetPageHelpContext() const
{
    const QWidget* page = CurrentPage();
    return page ? page->property("HelpContext").toInt() : DefaultHelpContext;
}

// Opens a page by clicking its label in code, so the caption, page swap and help number take the
// same path as a click by the user. When no group has the label the result is false and the page
// on show stays.
bool TFrmPreferences::OpenPage(const QString& LabelName)
{
    for (TDropDownPanelWLabels* group : std::as_const(FGroups))
        if (group->Lines().IndexOfName(LabelName) >= 0) {
            group->ClickLabel(LabelName);
            return true;
        }
    return false;
}

// ---- load --------------------------------------------------------------------------------------------

void TFrmPreferences::LoadSettings()
{
    // Fills the controls from the working copies and so overwrites what they held. It runs when
    // the dialog is created and again after the defaults were restored. Setting a box in code does
    // not emit clicked, so the handlers that show, hide or enable dependent controls are called by
    // hand after the boxes they look at are set.
    const bool entriesOpen = EntriesOpen();
    // 1. character sets
    LoadCharsets();
    // 2. colour scheme
    {
        // The signal is held back and the preview is drawn by an explicit call afterwards. The
        // signal alone would not do, because choosing the index that is already current emits none
        // and the picture would stay empty. The clamp maps a stored number outside the list to the
        // nearest scheme.
        const QSignalBlocker quiet(coColourScheme);
        coColourScheme->setCurrentIndex(
            std::clamp(Value(Names::ColourScheme).toInt(), 0, ColourSchemeCount - 1));
    }
    ShowColourSchemePreview();
    // 3. layout
    if (FPaneLayout == LayoutLeft)
        rbLayoutLeftClick();
    else
        rbLayoutRightClick();
    // 4. drops, default actions, entry editing
    (Value(Names::OnDropAction).toInt() == 0 ? rbOnDropNewEntry : rbOnDropSave)->setChecked(true);
    // Values 0 and 1 mean view and edit; any other value selects the explore button. SaveSettings
    // writes 2 for it, so an unknown stored number turns into 2 at the next Save.
    const int single = Value(Names::SingleAction).toInt();
    (single == 0   ? rbDefActSingleView
     : single == 1 ? rbDefActSingleEdit
                   : rbDefActSingleExplore)
        ->setChecked(true);
    (Value(Names::MultipleAction).toInt() == 1 ? rbDefActMultipleEdit : rbDefActMultipleExplore)
        ->setChecked(true);
    chEditMultipleEntries->setChecked(Value(Names::EditMultiple).toBool());
    chAutoEditMerged->setChecked(Value(Names::AutoEditMerged).toBool());
    chAutoEditAddedFiles->setChecked(Value(Names::AutoEditAddedFiles).toBool());
    chAutoSelectAddedFiles->setChecked(Value(Names::AutoSelectAddedFiles).toBool());
    laMultipleEdits->setVisible(!entriesOpen);
    laCannotChangeMultipleEdits->setVisible(entriesOpen);
    chEditMultipleEntries->setEnabled(!entriesOpen);
    // 5. entry selection, and the limits page, whose box Save writes back
    chPersistentEntryselection->setChecked(Value(Names::PersistentSelection).toBool());
    chAllowAnyFileSize->setChecked(Value(Names::AllowAnyFileSize).toBool());
    // 6. search options
    chSearchAllCategories->setChecked(FSearchOptions.FSearchAllCategories);
    // Must come before the call to chSearchAllCategoriesClick: an empty list of codes ticks the
    // "All categories" box here, and the handler then hides or shows the list according to the
    // final state of that box.
    ShowSearchCategories(FSearchOptions.FCategories);
    chSearchAllCategoriesClick();
    chSearchSubategories->setChecked(FSearchOptions.FIncludeSubcategories);
    const QList<QCheckBox*> fields = SearchInBoxes();
    for (int field = 0; field < fields.size(); ++field)
        fields[field]->setChecked(FSearchOptions.GetSearchIn(field));
    chSearchInDateRange->setChecked(FSearchOptions.FSearchInDateRange);
    edSearchFromDate->setText(DateText(FSearchOptions.FFromDate, DefaultFromDate));
    edSearchToDate->setText(DateText(FSearchOptions.FToDate, DefaultToDate));
    chSearchInDateRangeClick();
    // 7. HTML: the stored RRGGBB turned round into a colour value, whose low byte is red
    bool ok = false;
    // The text is hexadecimal with blue first. A stored FF8000 arrives as 0080FF and reads as
    // 0x0080FF, where the low byte FF is the red part. When the text does not parse, or there is
    // no data module, the colour becomes white.
    const uint bgr = dmMain ? dmMain->GetHtmlBackgroundColorBGR().toUInt(&ok, 16) : 0;
    SetHtmlColor(ok ? TColor(bgr) : TColor(0xFFFFFF));
    chHTMLStoreCharset->setChecked(Value(Names::StoreCharset).toBool());
    chHTMLStoreCharsetClick();
    // 8. clipboard text handling
    switch (Value(Names::TextHandling).toInt()) {
    case 2:
        rbAlwaysHTML->setChecked(true);
        break;
    case 3:
        rbAlwaysText->setChecked(true);
        break;
    case 4:
        rbAlwaysNoFormattingHTML->setChecked(true);
        break;
    // Covers the stored 1 and any number outside 2 to 4.
    default:
        rbAutomatic->setChecked(true);
        break;
    }
    // 9. tray icon and notices
    chShowInTrayBar->setChecked(Value(Names::ShowTrayIcon).toBool());
    chNotifyOnEntryChanges->setChecked(Value(Names::NotifyEntries).toBool());
    chNotifyOnMonitoredFolderChanges->setChecked(Value(Names::NotifyMonitored).toBool());
    ToggelShowTrayIcon();
    // 10. most used categories
    chShowMUCategories->setChecked(Value(Names::ShowMostUsedFirst).toBool());
    edCategoriesMRU->setText(QString::number(Value(Names::MostUsedShown).toInt()));
    (Value(Names::MostUsedMethod).toInt() == 1 ? rbMUCategoriesCommon : rbMUCategoriesRecent)
        ->setChecked(true);
    chShowMUCategoriesClick();
    // 11. clean-up
    const int cleanup = Value(Names::Cleanup).toInt();
    (cleanup == 0   ? rbCleanupOnEntryClose
     : cleanup == 1 ? rbCleanupOnAppTerminate
                    : rbCleanupOnAppStart)
        ->setChecked(true);
    // Shows the explanation that belongs to the button just checked. Without the call the three
    // labels would be visible together, since they are created unhidden.
    rbCleanupClick();
    // 12. folders
    edMonitoredFolder->setText(Value(Names::MonitoredFolder).toString());
    edExtractFolder->setText(Value(Names::ExtractFolder).toString());
    edExportFolder->setText(Value(Names::ExportFolder).toString());
    laCannotChangeExtractFolder->setVisible(entriesOpen);
    laOKToChangeExtractFolder->setVisible(!entriesOpen);
    // The disabled state is more than display: SaveSettings skips a folder edit that is not
    // enabled, so the extract folder keeps its value and is not checked while entries are open.
    edExtractFolder->setEnabled(!entriesOpen);
    btnExtractFolder->setVisible(!entriesOpen);
    // 13. task panels
    const QList<QCheckBox*> panels = TaskPanelBoxes();
    // A panel without a known state counts as visible, which is the case for the whole list when
    // there is no task pane.
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setChecked(FPanelsVisible.value(i, true));
    // 14. mail
    edMailAddress->setText(Value(Names::MailAddress).toString());
    edMailHost->setText(Value(Names::MailHost).toString());
    edMailSizeLimit->setText(QString::number(Value(Names::MailSizeLimit).toInt()));
    chMailAsZip->setChecked(Value(Names::MailAsZip).toBool());
    // 15. toolbar
    FillToolbarGrid();
}

// Fills the character set box from the database table and keeps the dataset behind it, since the
// box holds names while the setting holds the usercode. The link between the two is position: box
// index plus 1 is the record number. Anything that sorts or filters the box or the dataset alone
// breaks it.
void TFrmPreferences::LoadCharsets()
{
    const QSignalBlocker quiet(coHTMLCharset);
    coHTMLCharset->clear();
    if (!dmMain)
        return;
    cdsCharSets->SetData(dmMain->Connection().FetchCharsets().value(0).value<TDataPacket>());
    // The sort order has to be set before the loop, because the rows are added to the box in the
    // order in which the dataset is walked.
    cdsCharSets->SetIndexFieldNames(u"name"_s);
    for (cdsCharSets->First(); !cdsCharSets->Eof(); cdsCharSets->Next())
        coHTMLCharset->addItem(cdsCharSets->FieldByName(u"name")->AsString());
    // Record numbers start at 1 and box rows at 0, so a code found in record 3 selects row 2. If
    // the stored code is not in the table, the dataset goes back to its first record, which
    // matches the box, where the first item added became current.
    if (cdsCharSets->Locate(u"usercode"_s, Value(Names::HtmlCharset), TLocateOption::CaseInsensitive))
        coHTMLCharset->setCurrentIndex(cdsCharSets->RecNo() - 1);
    else
        cdsCharSets->First();
}

// Replaces the rows with the path texts of the given categories and keeps each code in the item's
// user data for StoreSearchCategories. A code that the category tree does not know gets no row and
// therefore drops out of the setting at the next Save. An empty list of codes means a search in
// all categories and ticks that box.
void TFrmPreferences::ShowSearchCategories(const QList<int>& Codes)
{
    lbCategories->clear();
    const TCategories* tree = dmMain ? dmMain->Categories() : nullptr;
    for (const int code : Codes) {
        const TCategory* category = tree ? tree->FindByCode(code) : nullptr;
        if (!category)
            continue;
        auto* item = new QListWidgetItem(category->GetPathText());
        item->setData(Qt::UserRole, code);
        lbCategories->addItem(item);
    }
    if (Codes.isEmpty())
        chSearchAllCategories->setChecked(true);
}

// Reads the codes back from the rows. The list widget is the working store for the chosen
// categories between loading and saving, and also the start value for the category chooser.
QList<int> TFrmPreferences::StoreSearchCategories() const
{
    QList<int> codes;
    for (int i = 0; i < lbCategories->count(); ++i)
        codes.append(lbCategories->item(i)->data(Qt::UserRole).toInt());
    return codes;
}

// The one place that changes the HTML colour, so the sample panel and FHtmlColor, which
// SaveSettings writes, cannot drift apart. The mask keeps the three colour bytes and clears what
// lies above them.
void TFrmPreferences::SetHtmlColor(TColor Colour)
{
    FHtmlColor = Colour & 0xFFFFFF;
    QPalette palette = paHTMLColor->palette();
    palette.setColor(QPalette::Window, ToQColor(FHtmlColor));
    paHTMLColor->setPalette(palette);
}

// ---- save --------------------------------------------------------------------------------------------

void TFrmPreferences::SaveSettings()
{
    // Everything is read and checked into a new copy first: a refusal changes nothing.
    QHash<QString, QVariant> values = FValues;
    // The method has two halves. Down to the assignment of FValues it works on local copies and
    // may throw, for a number that does not parse or a folder that is refused; after it the
    // members, the data module, the pane and the toolbar are changed. A new check that can refuse
    // input belongs in the first half.
    TVeltraneSearchOptions search = FSearchOptions;
    const auto set = [&values](const QString& Name, const QVariant& Value) { values.insert(Name, Value); };

    const int layout = rbLayoutLeft->isChecked() ? LayoutLeft : LayoutRight;
    set(Names::SingleAction, rbDefActSingleView->isChecked() ? 0 : rbDefActSingleEdit->isChecked() ? 1 : 2);
    set(Names::MultipleAction, rbDefActMultipleEdit->isChecked() ? 1 : 2);
    set(Names::EditMultiple, chEditMultipleEntries->isChecked());
    set(Names::AutoEditMerged, chAutoEditMerged->isChecked());
    set(Names::AutoEditAddedFiles, chAutoEditAddedFiles->isChecked());
    set(Names::AllowAnyFileSize, chAllowAnyFileSize->isChecked());
    set(Names::AutoSelectAddedFiles, chAutoSelectAddedFiles->isChecked());
    set(Names::OnDropAction, rbOnDropNewEntry->isChecked() ? 0 : 1);
    set(Names::PersistentSelection, chPersistentEntryselection->isChecked());

    // The codes are stored even while "All categories" is ticked, so the chosen list is still
    // there when the user clears that box another time.
    search.FCategories = StoreSearchCategories();
    search.FSearchAllCategories = chSearchAllCategories->isChecked();
    search.FIncludeSubcategories = chSearchSubategories->isChecked();
    const QList<QCheckBox*> fields = SearchInBoxes();
    for (int field = 0; field < fields.size(); ++field)
        search.SetSearchIn(field, fields[field]->isChecked());
    // A range with both edits empty limits nothing and is stored as switched off. One date is
    // enough to keep it on: with only a "From" date, the end becomes the default 2078-12-31.
    search.FSearchInDateRange =
        chSearchInDateRange->isChecked() &&
        !(edSearchFromDate->text().trimmed().isEmpty() && edSearchToDate->text().trimmed().isEmpty());
    search.FFromDate = TextDate(edSearchFromDate->text(), DefaultFromDate);
    search.FToDate = TextDate(edSearchToDate->text(), DefaultToDate);

    set(Names::ShowTrayIcon, chShowInTrayBar->isChecked());
    set(Names::NotifyEntries, chNotifyOnEntryChanges->isChecked());
    set(Names::NotifyMonitored, chNotifyOnMonitoredFolderChanges->isChecked());

    // BBGGRR without leading zeros, padded and turned to RRGGBB by the main data module.
    const QString bgr = QString::number(uint(FHtmlColor), 16).toUpper();
    set(Names::StoreCharset, chHTMLStoreCharset->isChecked());
    // With no row chosen or no open dataset, the copy keeps the character set it was loaded with.
    // Otherwise the dataset is moved to the record of the chosen row, index 0 being record 1, to
    // read its usercode.
    if (coHTMLCharset->currentIndex() >= 0 && cdsCharSets->Active()) {
        cdsCharSets->SetRecNo(coHTMLCharset->currentIndex() + 1);
        set(Names::HtmlCharset, cdsCharSets->FieldByName(u"usercode")->AsString());
    }

    if (rbAutomatic->isChecked())
        set(Names::TextHandling, 1);
    else if (rbAlwaysHTML->isChecked())
        set(Names::TextHandling, 2);
    else if (rbAlwaysText->isChecked())
        set(Names::TextHandling, 3);
    else if (rbAlwaysNoFormattingHTML->isChecked())
        set(Names::TextHandling, 4);

    set(Names::ShowMostUsedFirst, chShowMUCategories->isChecked());
    set(Names::MostUsedShown, std::max(IntegerOf(edCategoriesMRU), 1));
    set(Names::MostUsedMethod, rbMUCategoriesRecent->isChecked() ? 0 : 1);
    set(Names::Cleanup, rbCleanupOnEntryClose->isChecked()     ? 0
                        : rbCleanupOnAppTerminate->isChecked() ? 1
                                                               : 2);

    // The order must match FolderFields, which supplies the setting name and the role for the same
    // index.
    const QLineEdit* folderEdits[] = {edMonitoredFolder, edExtractFolder, edExportFolder};
    for (int i = 0; i < 3; ++i) {
        const QLineEdit* edit = folderEdits[i];
        if (!edit->isEnabled())
            continue; // locked while entries are open: it keeps its value
        const QString text = edit->text();
        // A relative path would depend on the current directory of the process, so it is refused
        // along with an empty text and with a path that is missing or is a file. The first refusal
        // ends the save, which is why one message at a time is shown.
        const QFileInfo folder(text);
        if (text.isEmpty() || !folder.isAbsolute() || !folder.isDir())
            throw Exception(FolderMissing(text, FolderFields[i].Role));
        // Receives the second result of the check and is not used further: the text is stored as
        // it was typed.
        QString cleaned;
        if (!ShellFiles::CheckTreePath(text, cleaned))
            throw Exception(FolderRefused(text, FolderFields[i].Role));
        set(FolderFields[i].Name, text);
    }

    set(Names::ColourScheme, coColourScheme->currentIndex());
    set(Names::MailAddress, edMailAddress->text());
    set(Names::MailHost, edMailHost->text());
    // Unlike the number of categories, a size limit that does not parse is not refused but
    // replaced: "2048" is stored as 2048, while an empty text or "2 MB" gives 1024.
    bool sizeOk = false;
    const int sizeLimit = edMailSizeLimit->text().trimmed().toInt(&sizeOk);
    set(Names::MailSizeLimit, sizeOk ? sizeLimit : 1024);
    set(Names::MailAsZip, chMailAsZip->isChecked());
    QList<bool> panels;
    for (const QCheckBox* box : TaskPanelBoxes())
        panels.append(box->isChecked());

    // All checked: the copy becomes the settings. Each changed value goes through its one setter, so
    // the tray icon, the folder watch and the colours follow at once.
    FValues = values;
    FSearchOptions = search;
    FPanelsVisible = panels;
    FPaneLayout = layout;
    if (dmMain) {
        // The background colour is handed over in its own way, because the dialog holds it with
        // blue first while the setting is stored with red first. The converted text is read back
        // into FValues, and the loop below leaves this one setting out.
        dmMain->SetHtmlBackgroundColorBGR(bgr);
        FValues.insert(Names::HtmlBackground, dmMain->HtmlBackgroundColor());
        for (const TAppSettingDef& setting : AppSettingsCatalogue()) {
            if (setting.Name == Names::HtmlBackground || !FValues.contains(setting.Name))
                continue;
            const QVariant value = FValues.value(setting.Name);
            // Compared with the current value of the data module, not with the copy taken at
            // opening, so a scheme already set by "Apply colours" is not set a second time.
            if (setting.Get(*dmMain) != value)
                setting.Set(*dmMain, value);
        }
        // Assigned through the reference the data module returns; the search options are kept
        // apart from the settings catalogue and the loop above does not cover them.
        dmMain->SearchOptions() = FSearchOptions;
    }
    if (ITaskAssistantSettings* pane = TaskAssistant()) {
        pane->SetLayout(layout);
        pane->BeginPanelUpdate();
        // The guard ends the panel update when this block is left, also when one of the calls
        // throws, so the pane is not left in the middle of an update.
        const auto ended = qScopeGuard([pane] { pane->EndPanelUpdate(); });
        // Set by "Restore defaults". The pane's own defaults go first and the ticks of the dialog
        // after them, so a panel the user cleared after restoring still ends up hidden.
        if (FDefaultPanels)
            pane->ApplyDefaultPanels();
        for (int i = 0; i < panels.size(); ++i)
            pane->SetPanelVisible(i, panels[i]);
    }
    ApplyToolbarOrder();
    FDefaultPanels = false;
    // Comes last, when the data module, the pane and the toolbar have already taken their new
    // values.
    if (dmMain)
        dmMain->SaveAppSettings();
}

// Closes the dialog only after a complete save. When SaveSettings throws, the message is shown and
// the dialog stays open with the user's input untouched, so the entry can be corrected.
void TFrmPreferences::btnOKClick()
{
    try {
        SaveSettings();
    } catch (const Exception& Error) {
        MessageDlg(Error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    accept();
}

// ---- immediate commands ------------------------------------------------------------------------------

void TFrmPreferences::btnRestoreDefaultsClick()
{
    // Restoring works on the copies and the controls; the data module and the pane follow at Save,
    // so Cancel still drops it. Because LoadSettings refills the controls from the copies, edits
    // made since opening and not yet saved are replaced too.
    if (!ConfirmYesNo(SConfirmRestoreDefaults, this))
        return;
    // Settings whose Reset flag is off keep the value in the copy; the catalogue decides which
    // these are.
    for (const TAppSettingDef& setting : AppSettingsCatalogue())
        if (setting.Reset)
            SetValue(setting.Name, setting.Default());
    // Ticks "All categories" but leaves the list of chosen codes and the other search options as
    // they were loaded.
    FSearchOptions.FSearchAllCategories = true;
    // Remembered until Save, where it makes the pane apply its own defaults before the ticks are
    // set.
    FDefaultPanels = true;
    for (bool& visible : FPanelsVisible)
        visible = true;
    if (IToolbarSettings* toolbar = ToolbarAssistant())
        FButtonOrder = toolbar->DefaultButtons();
    // The grid is filled again from the working order, not from the toolbar.
    const QList<TToolbarButtonChoice> order = FButtonOrder;
    // LoadSettings ends in FillToolbarGrid, which reads the button list from the toolbar again and
    // would overwrite the defaults put into FButtonOrder above. The list is therefore held in a
    // local copy across the call and put back after it.
    LoadSettings();
    FButtonOrder = order;
    grToobarButtons->SetRowCount(std::max<int>(1, int(FButtonOrder.size())));
    grToobarButtons->InvalidateGrid();
}

// Called by the change signal and directly by LoadSettings. With no scheme selected the old
// picture stays; a picture that cannot be loaded gives an empty one, so the preview does not show
// another scheme by mistake.
void TFrmPreferences::ShowColourSchemePreview()
{
    const int scheme = coColourScheme->currentIndex();
    if (scheme < 0 || scheme >= ColourSchemeCount)
        return;
    imgColourScheme->setPixmap(QPixmap::fromImage(JpegPicture(SchemePictures[scheme])));
}

void TFrmPreferences::coColourSchemeChange()
{
    ShowColourSchemePreview();
}

// Sets the scheme in the data module without waiting for Save. Nothing happens when no row is
// chosen or there is no data module.
void TFrmPreferences::btnApplyColorSchemeClick()
{
    const int scheme = coColourScheme->currentIndex();
    if (scheme < 0 || !dmMain)
        return;
    // Applied at once, and kept after Cancel: the copy follows.
    dmMain->SetColourScheme(quint8(scheme));
    SetValue(Names::ColourScheme, scheme);
}

// Enables the controls that mean something only with the option on. They are disabled, not
// cleared, and SaveSettings still reads the number, so it must be a valid integer even while the
// option is off.
void TFrmPreferences::chShowMUCategoriesClick()
{
    const bool on = chShowMUCategories->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(laCategoriesMRU), static_cast<QWidget*>(edCategoriesMRU),
          static_cast<QWidget*>(rbMUCategoriesRecent), static_cast<QWidget*>(rbMUCategoriesCommon)})
        control->setEnabled(on);
}

// Hides the controls that choose categories while the search covers all of them, and moves the
// spare height from the list's row to the empty row at the end. Without that swap the hidden
// list's row would keep the stretch and push the controls below it down the page.
void TFrmPreferences::chSearchAllCategoriesClick()
{
    const bool all = chSearchAllCategories->isChecked();
    chSearchSubategories->setVisible(!all);
    lbCategories->setVisible(!all);
    btnSelectSearchCategories->setVisible(!all);
    auto* layout = static_cast<QGridLayout*>(paSearch->layout());
    layout->setRowStretch(2, all ? 0 : 1);
    layout->setRowStretch(SearchPageEndRow, all ? 1 : 0);
}

// Shows or hides the two dates. Their text is kept while hidden and is saved as well, so a range
// switched off comes back with its dates.
void TFrmPreferences::chSearchInDateRangeClick()
{
    const bool range = chSearchInDateRange->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(laSearchFromDate), static_cast<QWidget*>(edSearchFromDate),
                             static_cast<QWidget*>(laSearchToDate), static_cast<QWidget*>(edSearchToDate)})
        control->setVisible(range);
}

// The chooser gets the current codes and changes them in place. The list is refilled only on a
// true result, so a cancelled choice leaves it alone.
void TFrmPreferences::btnSelectSearchCategoriesClick()
{
    if (!FParts.SelectCategories)
        return;
    QList<int> codes = StoreSearchCategories();
    if (FParts.SelectCategories(this, codes))
        ShowSearchCategories(codes);
}

// Notices depend on the tray icon, so their boxes disappear without it. Their ticks are kept and
// saved regardless.
void TFrmPreferences::ToggelShowTrayIcon()
{
    gbNotifications->setVisible(chShowInTrayBar->isChecked());
}

void TFrmPreferences::rbCleanupClick()
{
    laCleanupOnEntryClose->setVisible(rbCleanupOnEntryClose->isChecked());
    laCleanupOnAppTerminate->setVisible(rbCleanupOnAppTerminate->isChecked());
    laCleanupOnAppStart->setVisible(rbCleanupOnAppStart->isChecked());
}

// Serves the radio button, a press on the picture and LoadSettings alike. In the last two cases
// the button is not yet checked, so it is set here before the frame is placed, because
// PlaceLayoutShape looks at the button.
void TFrmPreferences::rbLayoutLeftClick()
{
    rbLayoutLeft->setChecked(true);
    PlaceLayoutShape();
}

void TFrmPreferences::rbLayoutRightClick()
{
    rbLayoutRight->setChecked(true);
    PlaceLayoutShape();
}

// Picture and frame have the same parent, so the picture's geometry can be used directly. Three
// pixels are added on each side: a picture of 160 by 120 gets a frame of 166 by 126. Before the
// page has been laid out the geometry is provisional, and eventFilter calls this again when the
// picture moves.
void TFrmPreferences::PlaceLayoutShape()
{
    const QLabel* picture = rbLayoutLeft->isChecked() ? imLayoutLeft : imLayoutRight;
    shapeLayout->setGeometry(picture->geometry().adjusted(-3, -3, 3, 3));
    shapeLayout->raise();
}

// Common to the three folder buttons. The chooser starts from the text in the edit, and the text
// changes only on a true result. The choice is not checked here; SaveSettings does that for typed
// and chosen folders alike.
void TFrmPreferences::BrowseFolderInto(QLineEdit* Edit, const QString& Caption, const QString& Prompt)
{
    QString folder = Edit->text();
    if (FParts.BrowseForFolder(this, Caption, Prompt, folder))
        Edit->setText(folder);
}

void TFrmPreferences::btnMonitoredFolderClick()
{
    BrowseFolderInto(edMonitoredFolder, u"Monitored folder"_s, u"Select the \"monitored\" folder:"_s);
}

void TFrmPreferences::btnExtractFolderClick()
{
    BrowseFolderInto(edExtractFolder, u"Extract folder"_s, u"Select the \"extract\" folder:"_s);
}

void TFrmPreferences::btnExtportFolderClick()
{
    BrowseFolderInto(edExportFolder, u"Export folder"_s, u"Select the \"export\" folder:"_s);
}

// Clears the export folder the data module currently uses, not a path typed in the edit and not
// yet saved; the question names the folder that is meant. This happens on confirmation and does
// not wait for Save.
void TFrmPreferences::btnClearExportFolderClick()
{
    if (!dmMain)
        return;
    const QString folder = dmMain->ExportFolder();
    if (!ConfirmYesNo(SConfirmClearFolder.arg(folder), this))
        return;
    // Below the folder only, never through a link: a link inside is removed as itself; the root or
    // the home folder is refused.
    QStringList failures;
    const TCursorRestore busy(Qt::WaitCursor);
    // With the present moment as the limit, files last changed before now qualify, so this empties
    // the folder instead of trimming it. Files go first, since a folder must be empty to be
    // removed; if the files step reports failure, the folders step is skipped and the collected
    // failures are shown.
    const bool cleared = DeleteFilesOlderThan(folder, QDateTime::currentDateTime(), &failures) &&
                         DeleteEmptyFolders(folder, &failures);
    if (!cleared)
        MessageDlg(SFolderCouldNotBeCleared.arg(folder, failures.join(u"\r\n"_s)), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
}

void TFrmPreferences::chHTMLStoreCharsetClick()
{
    const bool on = chHTMLStoreCharset->isChecked();
    coHTMLCharset->setEnabled(on);
    laHTMLStoreCharset->setEnabled(on);
}

// Keeps the dataset on the record of the chosen name, again index plus 1. SaveSettings positions
// it once more itself and does not depend on this call.
void TFrmPreferences::coHTMLCharsetClick()
{
    if (cdsCharSets->Active())
        cdsCharSets->SetRecNo(coHTMLCharset->currentIndex() + 1);
}

// The colour dialog works with QColor while the member is a TColor with red in the low byte, so
// the value is converted both ways. The saved setting follows at Save.
void TFrmPreferences::btnHTMLColorClick()
{
    QColor colour = ToQColor(FHtmlColor);
    if (FParts.ChooseColour(this, colour))
        SetHtmlColor(FromQColor(colour));
}

// ---- the toolbar page --------------------------------------------------------------------------------

void TFrmPreferences::FillToolbarGrid()
{
    // Takes the list from the toolbar afresh, which discards changes made in the grid since the
    // last fill. A caller that wants to keep such changes has to save FButtonOrder around the
    // call, as the restoring of defaults does.
    if (IToolbarSettings* toolbar = ToolbarAssistant())
        FButtonOrder = toolbar->Buttons();
    FButtonBitmaps.clear();
    // Pictures are loaded here once per name and kept, so painting a row does not load resources.
    // Buttons without a picture name are left out and drawn with the caption alone.
    for (const TToolbarButtonChoice& button : std::as_const(FButtonOrder))
        if (!button.Bitmap.isEmpty() && !FButtonBitmaps.contains(button.Bitmap))
            FButtonBitmaps.insert(button.Bitmap, LoadBitmapResource(button.Bitmap));
    // The grid keeps one row even for an empty list. That row has no button behind it, which is
    // why drawing and mouse handling test the row against the size of FButtonOrder.
    grToobarButtons->SetRowCount(std::max<int>(1, int(FButtonOrder.size())));
    grToobarButtons->InvalidateGrid();
}

// Paints one row from FButtonOrder. The row that is selected or is the current drop target gets
// the highlight gradient, others the grid's colour. A row without a button, as in an empty list,
// gets its background and nothing more.
void TFrmPreferences::grToobarButtonsDrawCell(int ARow, QPainter& Canvas, const QRect& Rect, bool Selected)
{
    const TColourScheme& colours = dmMain ? dmMain->Colours() : ColourSchemeColours(0);
    if (Selected || (ARow == FDropRow && FDropRow >= 0))
        FillGradient(Canvas, Rect, LightenColor(colours.FColourHighlightStart, 16),
                     LightenColor(colours.FColourHighlightEnd, 16), false);
    else
        Canvas.fillRect(Rect, ToQColor(grToobarButtons->Color()));
    if (ARow < 0 || ARow >= FButtonOrder.size())
        return;
    const TToolbarButtonChoice& button = FButtonOrder[ARow];
    // The row height is the unit for the layout. In a row 20 high starting at 0, the check mark is
    // centred in 0 to 20, the next square stays free, the picture is centred in 40 to 60 and the
    // text begins at 65. The text is shortened at the right when it does not fit.
    const int square = Rect.height();
    const auto centred = [&](const QImage& Picture, int Left) {
        DrawTransparentBitmap(Canvas, Picture, Left + (square - Picture.width()) / 2,
                              Rect.top() + (square - Picture.height()) / 2, clOlive);
    };
    if (button.Visible && !FCheckBitmap.isNull())
        centred(FCheckBitmap, Rect.left());
    const int pictureLeft = Rect.left() + 2 * square;
    if (const QImage picture = FButtonBitmaps.value(button.Bitmap); !picture.isNull())
        centred(picture, pictureLeft);
    const QRect text(pictureLeft + square + 5, Rect.top(), Rect.right() - pictureLeft - square - 5, square);
    Canvas.setPen(ToQColor(dmMain ? colours.FColourListFont : clWindowText));
    Canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(button.Caption, Qt::ElideRight, text.width()));
}

// A press in the first square of a row, where the check mark is drawn, switches the button's
// visibility in the working list. The press is then marked as handled, so the row is selected here
// by hand. Presses further right are left to the grid, where they can begin a drag.
void TFrmPreferences::grToobarButtonsMouseDown(int X, int Y, bool& Handled)
{
    const int row = RowAt(grToobarButtons, Y);
    if (row < 0 || row >= FButtonOrder.size())
        return;
    if (X < ToolbarRowHeight) {
        FButtonOrder[row].Visible = !FButtonOrder[row].Visible;
        grToobarButtons->InvalidateRow(row);
        grToobarButtons->SetRow(row);
        Handled = true;
    }
}

// Moves the drop mark to the row under the mouse and repaints both the old and the new row. Beyond
// the last row the mark is not moved, so a drop there goes to the last row that was marked.
void TFrmPreferences::grToobarButtonsDragOver(int, int Y)
{
    const int row = RowAt(grToobarButtons, Y);
    if (FDropRow >= 0)
        grToobarButtons->InvalidateRow(FDropRow);
    if (row >= 0 && row < FButtonOrder.size()) {
        grToobarButtons->InvalidateRow(row);
        FDropRow = row;
    }
}

// Moves the grid's current row, the one being dragged, to the marked row and lets the selection
// follow it. FDropRow is cleared at the end because the move still needs it; left set, it would
// keep that row highlighted.
void TFrmPreferences::grToobarButtonsDragDrop()
{
    if (FDropRow >= 0) {
        if (FDropRow == grToobarButtons->Row())
            grToobarButtons->InvalidateRow(FDropRow);
        else {
            MoveToolbarRow(grToobarButtons->Row(), FDropRow);
            grToobarButtons->SetRow(FDropRow);
            grToobarButtons->InvalidateGrid();
        }
    }
    FDropRow = -1;
}

// Takes the button out and puts it in at index To, the others closing up. With A, B, C, D, a move
// from 0 to 2 gives B, C, A, D. Out-of-range indexes are ignored, which covers a grid row without
// a button.
void TFrmPreferences::MoveToolbarRow(int From, int To)
{
    if (From < 0 || From >= FButtonOrder.size() || To < 0 || To >= FButtonOrder.size() || From == To)
        return;
    FButtonOrder.move(From, To);
}

// Gives the toolbar its default buttons straight away and then refills the grid from it, in that
// order, since FillToolbarGrid reads what the toolbar holds. Unlike restoring all defaults, this
// does not wait for Save.
void TFrmPreferences::ResetToolbar()
{
    IToolbarSettings* toolbar = ToolbarAssistant();
    if (!toolbar)
        return;
    toolbar->SetButtons(toolbar->DefaultButtons());
    FillToolbarGrid();
}

void TFrmPreferences::btnResetToolbarClick()
{
    ResetToolbar();
}

// Hands the order and visibility worked out in the grid to the toolbar. SaveSettings calls it
// after its checks have passed, so a refused save leaves the toolbar as it was.
void TFrmPreferences::ApplyToolbarOrder()
{
    if (IToolbarSettings* toolbar = ToolbarAssistant())
        toolbar->SetButtons(FButtonOrder);
}

// Handles events of the two layout pictures and of the toolbar grid's viewport. A left press on a
// picture is consumed with a true result; the other events handled here are still passed to the
// base class, because the widgets need their own resize and drag handling too.
bool TFrmPreferences::eventFilter(QObject* Watched, QEvent* Event)
{
    // The frame follows its picture wherever the page's layout puts it.
    if ((Event->type() == QEvent::Move || Event->type() == QEvent::Resize) &&
        (Watched == imLayoutLeft || Watched == imLayoutRight))
        PlaceLayoutShape();
    if (Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == imLayoutLeft) {
            rbLayoutLeftClick();
            return true;
        }
        if (Watched == imLayoutRight) {
            rbLayoutRightClick();
            return true;
        }
    }
    // The one column of the toolbar grid spans the grid, so each row shows its caption.
    if (Event->type() == QEvent::Resize && Watched == grToobarButtons->viewport())
        StretchSingleColumn(grToobarButtons);
    // A drag that leaves the grid sends no drop, so the mark is removed here. Without this the row
    // would stay highlighted as a target after the mouse has gone.
    if (Event->type() == QEvent::DragLeave && Watched == grToobarButtons->viewport() && FDropRow >= 0) {
        grToobarButtons->InvalidateRow(FDropRow);
        FDropRow = -1;
    }
    return TFrmStatusBar::eventFilter(Watched, Event);
}

// ---- showing -----------------------------------------------------------------------------------------

TPreferencesParts ProgramPreferencesParts()
{
    // Connects the dialog to the running program. Without a main form the layout part stays unset,
    // and the layout, task panel and toolbar pages are disabled. The folder and colour choosers
    // are left empty on purpose of the constructor's defaults.
    TPreferencesParts parts;
    if (frmLorvaneMain)
        parts.Layout = frmLorvaneMain->LayoutManager.get();
    parts.SelectCategories = &SelectCategories;
    return parts;
}

// Creates the dialog, which opens on its default page, then switches to the named page if a group
// has that label, and runs it until it is closed. The result is the one RunModal returns, and the
// dialog is destroyed on return.
int ShowPreferences(const QString& PageLabelName)
{
    TFrmPreferences dialog(ProgramPreferencesParts());
    dialog.OpenPage(PageLabelName);
    return RunModal(dialog);
}
