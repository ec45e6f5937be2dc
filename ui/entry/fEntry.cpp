/*
 * Builds the entry editor window and runs its work from binding an entry to storing and closing
 * it. SetEntryData attaches a TEntryData that the editor does not own. The controls are filled
 * from it, each text change is written back through StoreEntryFields, and the entry's change
 * notice returns through EntryChanged to switch the Save controls. Commands that bring in files
 * write into the entry's working folder and then call FilesArrived, which has the list read that
 * folder again. Closing runs the close question first and then FormClose, once, guarded by
 * FClosed. FEmbedded, FReadOnly and FNewEntry are the shared switches that many methods branch on.
 */
#include "fEntry.h"

#include "ActionTable.h"
#include "BPageControl.h"
#include "CoolMenu.h"
#include "CtrlUtil.h"
#include "FormKit.h"
#include "FrameLabel.h"
#include "Gui.h"
#include "IUiServices.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "MruListControls.h"
#include "MruLists.h"
#include "ObedientStringGrid.h"
#include "ResBtBtn.h"
#include "ResSpeedBtn3State.h"
#include "StringResources.h"
#include "dMainMenus.h"
#include "uFileListGrids.h"

#include "shell/DropComboTarget.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {
// The value packs blue * 65536 + green * 256 + red, so 86 * 65536 + 108 * 256 + 184 = 5663928.
// Written as a usual RRGGBB number it would swap red and blue.
constexpr TColor ProtectedColor = 5663928;    // red 184, green 108, blue 86
constexpr TColor NotProtectedColor = 8628080; // red 112, green 167, blue 131
constexpr int HelpContext = 10;
constexpr int BasicPageHelpContext = 12;
constexpr int FilesPageHelpContext = 13;

// Item must already exist, because its status tip is read here, once. A tip changed later does not
// reach the button.
TBTransparentButton* NewToolButton(QWidget* Parent, const QString& Name, const QString& Picture,
                                   QAction* Item)
{
    // Each button is its menu item's twin: it says what the item says and a click runs the item.
    auto* button =
        NewTransparentButton(Parent, {.Name = Name, .Hint = Item->statusTip(), .Picture = Picture});
    button->setFixedSize(24, 24);
    QObject::connect(button, &TResImage::OnClick, Item, &QAction::trigger);
    return button;
}
} // namespace

// The components come before FormCreate, which attaches observers to edSource and edKeywords and
// writes to the password controls.
TfrmEntry::TfrmEntry(TdmMain& Main, TdmMainMenus& Menus, QWidget* Parent)
    : TFrmStatusBar(Parent), FMain(Main), FMenus(Menus)
{
    setObjectName(u"frmEntry"_s);
    setWindowTitle(u"Entry:"_s);
    setMinimumSize(610, 420);
    resize(640, 460);
    setProperty("HelpContext", HelpContext);
    CreateComponents();
    FormCreate();
}

// Virtual calls made while this destructor runs still reach this class's overrides, such as
// FormDestroy, and find the members alive. From the base destructor they would not.
TfrmEntry::~TfrmEntry()
{
    DestroyForm();
}

// The rows carry the addresses of the member pointers, so the action members are set once
// AddMenuRows returns. miPassword gets only a provisional caption here; ShowPasswordState replaces
// it with the add or remove text.
void TfrmEntry::CreateActionsMenu()
{
    using E = TfrmEntry;
    cmEntries = new TCoolMenu(this);
    cmEntries->setObjectName(u"cmEntries"_s);
    AddMenuRows(
        cmEntries,
        {
            SubMenu(u"miCurrentEntry"_s, u"Actions"_s, &miCurrentEntry,
                    u"Actions you can perform on this entry"_s),
            {u"miAddClipboardContents"_s, u"Add clipboard contents"_s,
             u"Adds clipboard contents to this entry"_s, NoKeys, Run(this, &E::miAddClipboardContentsClick),
             &miAddClipboardContents},
            {u"miAddMonitoredFolderFiles"_s, u"Add monitored folder files"_s,
             u"Adds monitored folder files to this entry"_s, NoKeys,
             Run(this, &E::miAddMonitoredFolderFilesClick), &miAddMonitoredFolderFiles},
            {u"miAddQuickNote"_s, u"Add a Quick Note"_s,
             u"Lets you write some text in an editor window and adds it as a text file to the "
             "current entry"_s,
             NoKeys, Run(this, &E::miAddQuickNoteClick), &miAddQuickNote},
            MenuSeparator(),
            {u"miAddClipboardContentsAsPlainText"_s, u"Add clipboard contents (as plain text)"_s,
             u"Adds clipboard contents (in plain text format) to this entry"_s, NoKeys,
             Run(this, &E::miAddClipboardContentsAsPlainTextClick), &miAddClipboardContentsAsPlainText},
            {u"miAddClipboardContentsAsHTML"_s, u"Add clipboard contents (as HTML)"_s,
             u"Adds clipboard contents (in HTML format) to this entry"_s, NoKeys,
             Run(this, &E::miAddClipboardContentsAsHTMLClick), &miAddClipboardContentsAsHTML},
            MenuSeparator(),
            {u"miPassword"_s, u"Password"_s, QString(), NoKeys, Run(this, &E::btnPasswordClick), &miPassword},
            MenuSeparator(),
            {u"miSave"_s, u"Save"_s, u"Saves changes to entry data "_s, NoKeys,
             Run(this, &E::SaveEntryChanges), &miSave},
            {u"miSaveAndClose"_s, u"Save and close"_s, u"Saves changes to entry data and closes this entry"_s,
             NoKeys, Run(this, &E::SaveEntryChangesAndExit), &miSaveAndClose},
            MenuSeparator(),
            {u"miClose"_s, u"Close"_s, u"Closes this entry without saving changes"_s, NoKeys,
             Run(this, &E::DoFormClose), &miClose},
            EndSubMenu(),
        },
        {.Receiver = this});
    cmEntries->HookItems();
    FormLayout()->setMenuBar(cmEntries);
}

void TfrmEntry::CreateComponents()
{
    // The menu has to be built before CreateToolbar, whose buttons dereference the actions made
    // here.
    CreateActionsMenu();
    DropComboTarget1 = new TDropComboTarget(this);
    DropComboTarget1->setObjectName(u"DropComboTarget1"_s);
    // Drag and drop events of the form pass through DropComboTarget1 first. Qt sends them only to
    // widgets that accept drops, hence the next call. Whether a finished drop is used is decided
    // later, in DropComboTarget1Drop.
    installEventFilter(DropComboTarget1);
    setAcceptDrops(true);
    connect(DropComboTarget1, &TDropComboTarget::Dropped, this, &TfrmEntry::DropComboTarget1Drop);

    CreateToolbar();

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 4, 8, 6);
    laEntryID = new TFrameLabel(StringResources::SEntryNumber(), body);
    laEntryID->setObjectName(u"laEntryID"_s);
    layout->addWidget(laEntryID);
    auto* titleRow = new QHBoxLayout;
    Label7 = new QLabel(u"Title:"_s, body);
    Label7->setObjectName(u"Label7"_s);
    edTitle = new QLineEdit(body);
    edTitle->setObjectName(u"edTitle"_s);
    edTitle->setStatusTip(u"Enter the title of the entry here"_s);
    Label7->setBuddy(edTitle);
    titleRow->addWidget(Label7);
    titleRow->addWidget(edTitle, 1);
    layout->addLayout(titleRow);

    pc = new TBPageControl(body);
    pc->setObjectName(u"pc"_s);
    tsBasic = new QWidget;
    tsBasic->setObjectName(u"tsBasic"_s);
    tsFiles = new QWidget;
    tsFiles->setObjectName(u"tsFiles"_s);
    tsBasic->setProperty("HelpContext", BasicPageHelpContext);
    tsFiles->setProperty("HelpContext", FilesPageHelpContext);
    pc->addTab(tsBasic, u"Entry data"_s);
    pc->addTab(tsFiles, u"Embedded files"_s);
    layout->addWidget(pc, 1);

    // This makes edKeywords, edSource and meComments, which the signal connections at the end of
    // this method need.
    CreateBasicPage();

    auto* files = new QVBoxLayout(tsFiles);
    grFolderFiles = new TObedientScrollingGrid(tsFiles);
    grFolderFiles->setObjectName(u"grFolderFiles"_s);
    grFolderFiles->SetDefaultRowHeight(16);
    files->addWidget(grFolderFiles);

    layout->addLayout(CreateButtons(body));

    FormLayout()->insertWidget(0, paToolBar);
    AddAboveHintBar(body, 1);

    // The controls' texts reach the entry as they change while the editor shows, and when they are left.
    const auto textChanged = [this] {
        // ShowEntryData fills the controls one by one, and each setText fires this signal. In a
        // hidden editor, storing after the title was set would write the still empty keywords,
        // source and comments over the entry's own. The test prevents that, so the controls have
        // to be filled before the editor shows.
        if (isVisible())
            StoreEntryFields();
    };
    for (QLineEdit* edit : {edTitle, edKeywords, edSource}) {
        connect(edit, &QLineEdit::textChanged, this, textChanged);
        // The filter catches FocusOut in eventFilter, which stores the texts without asking
        // whether the editor is visible.
        edit->installEventFilter(this);
    }
    connect(meComments, &QPlainTextEdit::textChanged, this, textChanged);
    meComments->installEventFilter(this);
}

void TfrmEntry::CreateToolbar()
{
    paToolBar = new QFrame(this);
    paToolBar->setObjectName(u"paToolBar"_s);
    auto* toolbar = new QHBoxLayout(paToolBar);
    toolbar->setContentsMargins(4, 2, 4, 2);
    btnAddClipboard = NewToolButton(paToolBar, u"btnAddClipboard"_s, u"BMP_NEW_ENTRY_FROM_CLIPBOARD"_s,
                                    miAddClipboardContents);
    btnAddMonitoredFolderFiles =
        NewToolButton(paToolBar, u"btnAddMonitoredFolderFiles"_s, u"BMP_NEW_ENTRY_FROM_MONITORED_FOLDER"_s,
                      miAddMonitoredFolderFiles);
    btnAddQuickNote =
        NewToolButton(paToolBar, u"btnAddQuickNote"_s, u"BMP_NEW_ENTRY_FROM_QUICK_NOTE"_s, miAddQuickNote);
    btnPasteAsText = NewToolButton(paToolBar, u"btnPasteAsText"_s, u"BMP_MONITORED_FOLDER_PASTE_AS_TEXT"_s,
                                   miAddClipboardContentsAsPlainText);
    btnPasteAsHTML = NewToolButton(paToolBar, u"btnPasteAsHTML"_s, u"BMP_MONITORED_FOLDER_PASTE_AS_HTML"_s,
                                   miAddClipboardContentsAsHTML);
    for (QWidget* button :
         {btnAddClipboard, btnAddMonitoredFolderFiles, btnAddQuickNote, btnPasteAsText, btnPasteAsHTML})
        toolbar->addWidget(button);
    toolbar->addStretch(1);
}

void TfrmEntry::CreateBasicPage()
{
    auto* basic = new QFormLayout(tsBasic);
    edKeywords = new QLineEdit(tsBasic);
    edKeywords->setObjectName(u"edKeywords"_s);
    edKeywords->setStatusTip(u"Enter the keywords for the entry here"_s);
    basic->addRow(u"Keywords:"_s, edKeywords);
    paCategory = new QFrame(tsBasic);
    paCategory->setObjectName(u"paCategory"_s);
    paCategory->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* category = new QHBoxLayout(paCategory);
    category->setContentsMargins(4, 1, 2, 1);
    laCategory = new QLabel(u"<Category>"_s, paCategory);
    laCategory->setObjectName(u"laCategory"_s);
    // A category path is free text. As plain text, a name such as "<b>x</b>" shows as typed
    // instead of being taken for markup.
    laCategory->setTextFormat(Qt::PlainText);
    laCategory->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter turns a released left button on the label into
    // btnSelectCategoryClick.
    laCategory->installEventFilter(this);
    btnSelectCategory = NewSpeedButton(paCategory, {.Name = u"btnSelectCategory"_s,
                                                    .Picture = u"BMP_ARROWDN_CYAN"_s,
                                                    .OnClick = [this] { btnSelectCategoryClick(); }});
    category->addWidget(laCategory, 1);
    category->addWidget(btnSelectCategory);
    basic->addRow(u"Category:"_s, paCategory);
    edSource = new QLineEdit(tsBasic);
    edSource->setObjectName(u"edSource"_s);
    edSource->setStatusTip(
        u"Optionally, enter the name of the source of this entry e.g. \"Internet newsgroups\""_s);
    basic->addRow(u"Source:"_s, edSource);
    meComments = new QPlainTextEdit(tsBasic);
    meComments->setObjectName(u"meComments"_s);
    meComments->setStatusTip(u"Enter (optionally) your comments for this entry"_s);
    basic->addRow(u"Comments:"_s, meComments);
    auto* password = new QHBoxLayout;
    laPassword = new QLabel(tsBasic);
    laPassword->setObjectName(u"laPassword"_s);
    btnPassword = NewResButton(
        tsBasic,
        {.Name = u"btnPassword"_s, .Caption = u"Password"_s, .OnClick = [this] { btnPasswordClick(); }});
    password->addWidget(laPassword, 1);
    password->addWidget(btnPassword);
    basic->addRow(password);
}

QHBoxLayout* TfrmEntry::CreateButtons(QWidget* Body)
{
    btnExplore = NewResButton(Body, {.Name = u"btnExplore"_s,
                                     .Caption = u"Explore folder"_s,
                                     .Hint = u"Click to explore the folder of this entry"_s,
                                     .Picture = u"BMP_FOLDER_OPEN_16X14"_s,
                                     .OnClick = [this] { btnExploreClick(); }});
    btnSave = NewResButton(Body, {.Name = u"btnSave"_s,
                                  .Caption = u"Save and close"_s,
                                  .Hint = u"Saves changes to entry data and closes this entry"_s,
                                  .Picture = u"BMP_DISK_BLUE_NORMAL_15x14"_s,
                                  .OnClick = [this] { SaveEntryChangesAndExit(); }});
    // Off until an entry is bound; from then on UpdateSaveButtons decides.
    btnSave->setEnabled(false);
    btnCancel = NewResButton(Body, {.Name = u"btnCancel"_s,
                                    .Caption = u"Close"_s,
                                    .Hint = u"Closes this entry without saving changes"_s,
                                    .Picture = u"BMP_ARROWUP_FAT_RED_NORMAL"_s,
                                    .OnClick = [this] { DoFormClose(); }});
    return NewButtonRow({btnExplore}, {btnSave, btnCancel});
}

void TfrmEntry::FormCreate()
{
    FAcceptsDrops = true;
    FEmbedded = false;
    TFrmStatusBar::FormCreate();
    // Both observers hold on to edits created in CreateComponents. Code that uses them tests for
    // null, because FormDestroy releases them before the edits go.
    FSourceObserver = std::make_unique<TEditMRUListObserver>(edSource, FMain.SourceMRU(), false);
    FKeywordsObserver = std::make_unique<TEditMRUListObserver>(edKeywords, FMain.KeywordsMRU(), true);
    ShowPasswordState();
}

void TfrmEntry::FormShow()
{
    TFrmStatusBar::FormShow();
    // The cast gives both branches of the conditional one type, QWidget*. A new entry starts in
    // its title, an existing one on the Close button.
    FocusControlIfPossible(FNewEntry ? static_cast<QWidget*>(edTitle) : btnCancel);
    ApplyColourScheme();
    // Row 0 exists only when the list has files, so an empty folder leaves the current row alone.
    if (FEntry && FEntry->FolderFiles().Count() > 0)
        FEntry->FolderFiles().SetCurrent(0);
}

void TfrmEntry::FormDestroy()
{
    // The observers go while the edits they watch still exist: child widgets are deleted only
    // later, in the QWidget destructor. Resetting an empty pointer does nothing, so a second call
    // does no harm.
    FSourceObserver.reset();
    FKeywordsObserver.reset();
    // The watch comes back as it was; the notification setting was never touched.
    FMonitoringSuspension.reset();
    TFrmStatusBar::FormDestroy();
}

// ---- binding and modes

void TfrmEntry::SetEntryData(TEntryData* Entry)
{
    // A plain pointer: the entry belongs to the open-entries registry. Every method that can run
    // without an entry tests it for null.
    FEntry = Entry;
    if (!Entry) {
        FFilesObserver = nullptr; // it goes with the entry's list
        return;
    }
    Entry->AddObserver(this);
    laEntryID->setText(StringResources::SEntryNumber().arg(Entry->Code()));
    FFilesObserver = &TFolderFilesGridObserver::Create(*grFolderFiles, Entry->FolderFiles(), FMenus);
    ShowEntryData();
    // The suspension is taken only when the notices are switched on, the entry works in the
    // monitored folder and none is held yet. Letter case is ignored, so "C:\Inbox" matches
    // "c:\inbox". Forgetting the entry does not end it; FormDestroy does.
    if (FMain.NotifyMonitoredFolderChanges() &&
        Entry->GetFolder().compare(FMain.MonitoredFolder(), Qt::CaseInsensitive) == 0 &&
        !FMonitoringSuspension) {
        FMonitoringSuspension = FMain.SuspendMonitoring();
    }
}

void TfrmEntry::EmbedIn(QObject* Host)
{
    auto* host = qobject_cast<QWidget*>(Host);
    // Thrown before anything is changed, so after a wrong host the editor is still a window of its
    // own.
    if (!host)
        throw Exception(u"The entry editor can only be embedded in a window."_s);
    QWidget* container = host->findChild<QWidget*>(u"paContainer"_s);
    if (!container)
        container = host;
    // Set before the editor is moved and shown, so that the placement, hint and drop overrides
    // already take their embedded branch.
    FEmbedded = true;
    // The Qt::Widget flag turns the window into a plain child without a frame. setParent also
    // hides the widget, which is why show() ends this method.
    setParent(container, Qt::Widget);
    paBottom->hide();
    // The host shows the menu in its own menu bar.
    cmEntries->hide();
    // A layout the container already has is kept and the editor is added to it, since a QWidget
    // takes no second layout.
    if (!container->layout()) {
        auto* fill = new QVBoxLayout(container);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    container->layout()->addWidget(this);
    show();
}

// The list is of QObject because it mixes menu actions and buttons. The Save commands are left
// out, as UpdateSaveButtons rules them, and so are Explore and Close, which stay usable in a
// read-only editor. A new command that changes the entry has to be added here.
QList<QObject*> TfrmEntry::ModifyingCommands() const
{
    return {miAddClipboardContents,
            miAddMonitoredFolderFiles,
            miAddQuickNote,
            miAddClipboardContentsAsPlainText,
            miAddClipboardContentsAsHTML,
            miPassword,
            btnAddClipboard,
            btnAddMonitoredFolderFiles,
            btnAddQuickNote,
            btnPasteAsText,
            btnPasteAsHTML,
            btnPassword};
}

void TfrmEntry::SetReadOnly(bool Value)
{
    // Set first, because UpdateSaveButtons at the end reads it. Disabling the two pages also
    // disables the controls on them, so those need no mention in ModifyingCommands.
    FReadOnly = Value;
    tsBasic->setEnabled(!Value);
    tsFiles->setEnabled(!Value);
    SetControlsEnabled(!Value, ModifyingCommands());
    UpdateSaveButtons();
}

void TfrmEntry::SetNewMode()
{
    setWindowTitle(StringResources::SNewEntryCaption());
    // The flag does more than the caption: it picks the right that MayStore asks for, the refusal
    // text, the control focused on showing, and whether a stored entry leaves the monitored
    // folder.
    FNewEntry = true;
}

void TfrmEntry::SetEditMode()
{
    setWindowTitle(StringResources::SEditEntryCaption());
    FNewEntry = false;
}

void TfrmEntry::ShowModal()
{
    RunModal(*this);
}

// ---- the entry

void TfrmEntry::ShowEntryData()
{
    if (!FEntry)
        return;
    edTitle->setText(FEntry->Title());
    // Asked from the entry on each call and possibly null, when no category is set or the one set
    // no longer exists.
    const TCategory* category = FEntry->Category();
    laCategory->setText(category ? category->GetPathText() : StringResources::SNoCategoryAssigned());
    // The texts of the entry open no drop-down of their lists.
    for (auto [edit, observer, text] :
         {std::tuple{edSource, FSourceObserver.get(), FEntry->Source()},
          std::tuple{edKeywords, FKeywordsObserver.get(), FEntry->Keywords()}}) {
        if (observer)
            observer->SetActive(false);
        edit->setText(text);
        if (observer)
            observer->SetActive(true);
    }
    // Plain text again, so comments that look like HTML show as they were written.
    meComments->setPlainText(FEntry->Comments());
    ShowPasswordState();
    UpdateSaveButtons();
}

void TfrmEntry::StoreEntryFields()
{
    if (!FEntry)
        return;
    // All four texts are stored whichever control changed, so the controls and the entry cannot
    // drift apart one field at a time.
    FEntry->SetTitle(edTitle->text());
    FEntry->SetKeywords(edKeywords->text());
    FEntry->SetSource(edSource->text());
    FEntry->SetComments(meComments->toPlainText());
}

void TfrmEntry::UpdateSaveButtons()
{
    // All three conditions must hold: a modified entry in a read-only editor keeps the Save
    // controls off, and so does an untouched one in a writable editor.
    SetControlsEnabled(FEntry && !FReadOnly && FEntry->IsModified(), {btnSave, miSave, miSaveAndClose});
}

void TfrmEntry::ShowPasswordState()
{
    const bool locked = FEntry && FEntry->PasswordProtected();
    // The word carries its own spaces because it replaces a placeholder inside the sentence. With
    // a notice like "This entry is%1protected" and the word "not", an open entry reads "is not
    // protected" and a locked one, given a single space, "is protected".
    const QString notWord = u" "_s + StringResources::SPasswordNotWord() + u" "_s;
    laPassword->setText(StringResources::SPasswordProtectedNotice().arg(locked ? u" "_s : notWord));
    // The palette is a copy, so it has to be set back on the label. WindowText is the role QLabel
    // draws its text with.
    QPalette palette = laPassword->palette();
    palette.setColor(QPalette::WindowText, ToQColor(locked ? ProtectedColor : NotProtectedColor));
    laPassword->setPalette(palette);
    const QString caption = locked ? StringResources::SRemovePassword() : StringResources::SAddPassword();
    btnPassword->setText(caption);
    miPassword->setText(caption);
}

// Called by the entry as its observer, also during StoreEntryFields. It must not write texts into
// the entry, or each store could start another.
void TfrmEntry::EntryChanged(TEntryData* Entry)
{
    Q_UNUSED(Entry);
    UpdateSaveButtons();
}

// The result is always false, so a check can show its message and fail in one return statement.
bool TfrmEntry::Refuse(const QString& Text, TMsgDlgType Type)
{
    MessageDlg(Text, Type, TMsgDlgBtn::mbOK);
    return false;
}

bool TfrmEntry::MayStore() const
{
    // Without a manager nobody can be asked about rights, which counts as no right. For an
    // existing entry FEntry must be set; SaveEntry tests that before it calls this.
    const TEntryManager* manager = FMain.EntryManager();
    if (FReadOnly || !manager)
        return false;
    return FNewEntry ? manager->CanCreateEntries() : manager->CanModifyEntry(FEntry->Code());
}

bool TfrmEntry::SaveEntry()
{
    if (!FEntry)
        return false;
    // The checks below read the entry, not the controls, so the texts have to be in it first.
    StoreEntryFields();
    if (!MayStore())
        return Refuse(FNewEntry ? StringResources::SNoRightsToCreateEntries()
                                : StringResources::SNoRightsToModifyEntry(),
                      TMsgDlgType::mtWarning);
    // Trimmed for the check only: "   " counts as empty and is refused, while " Report " passes
    // and is stored with its spaces. The title given to new entries is refused as well, so the
    // user has to choose one.
    const QString title = FEntry->Title().trimmed();
    if (title.isEmpty() || title == StringResources::SNewEntryTitle()) {
        // The result is dropped here because the focus has to move to the title after the message
        // box has closed.
        Refuse(StringResources::STitleRequired(), TMsgDlgType::mtInformation);
        pc->setCurrentWidget(tsBasic);
        FocusControlIfPossible(edTitle);
        return false;
    }
    // The category is looked up now: one deleted since it was chosen counts as none.
    if (!FEntry->Category()) {
        laCategory->setText(StringResources::SNoCategoryAssigned());
        return Refuse(StringResources::SCategoryRequired(), TMsgDlgType::mtInformation);
    }
    const TFolderFiles& files = FEntry->FolderFiles();
    if (!FEntry->HasFilesToStore())
        return Refuse(StringResources::SNoFilesSelected(), TMsgDlgType::mtInformation);
    // The limit itself is allowed: 500 selected files pass, 501 are refused.
    if (files.SelectedCount() > MaxSelectedFiles)
        return Refuse(StringResources::STooManyFilesSelected().arg(MaxSelectedFiles), TMsgDlgType::mtWarning);
    const qint64 size = files.GetSelectedSize();
    // 10,000,000 bytes pass this test and 10,000,001 do not, unless FAllowAnyFileSize is set. That
    // setting lifts only this limit; the question below still comes. It starts above 3,000,000
    // bytes, and any answer but Yes ends the save.
    if (!FMain.FAllowAnyFileSize && size > MaxSelectedSize)
        return Refuse(StringResources::SSelectedFilesTooLarge().arg(MaxSelectedSize), TMsgDlgType::mtWarning);
    if (size > LargeSelectedSize &&
        MessageDlg(StringResources::SConfirmStoreLargeFiles().arg(LargeSelectedSize),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes)
        return false;

    bool stored = false;
    try {
        // The lists are updated before the store, so the typed source and keywords stay available
        // there even when the store fails. An exception thrown here skips Save.
        if (FSourceObserver && FSourceObserver->List())
            FSourceObserver->List()->Add(edSource->text());
        if (FKeywordsObserver && FKeywordsObserver->List())
            FKeywordsObserver->AddWordsToList();
        // When Save throws, stored stays false. EAbort is caught without a message, other
        // exceptions with one, and both go on to the refresh below.
        stored = FEntry->Save();
    } catch (const EAbort&) {          // told already
    } catch (const Exception& error) { // a database error: said here, the editor keeps the values
        WarningBox(error.Message() + u"\n\n"_s + StringResources::SEntryNotSaved());
    }
    // This runs only after a successful store. Moving the files earlier would take them out of the
    // monitored folder for an entry that might not be saved.
    if (stored && FNewEntry && FEntry->GetFolder() == FMain.MonitoredFolder())
        LeaveMonitoredFolder();
    // Reached after a successful and after a failed store alike; the refusals above return before
    // it.
    UpdateSaveButtons();
    UiServices().RefreshEntryBrowser();
    return stored;
}

void TfrmEntry::LeaveMonitoredFolder()
{
    TEntryData& entry = *FEntry;
    TFolderFiles& files = entry.FolderFiles();
    // The watch rests while files leave one folder and the list changes to another, so that the
    // editor's own moves are not taken for outside changes.
    files.SuspendWatching();
    // GetFolder answers the override while one is set. Clearing it for a moment reveals the
    // entry's own folder; it is then put back so that the move still starts from the monitored
    // one. With override M and own folder E the steps are: clear, read E, restore M, move from M
    // to E, clear for good, scan E.
    const QString monitored = entry.FolderOverride();
    entry.SetFolderOverride({});
    const QString own = entry.GetFolder();
    entry.SetFolderOverride(monitored);
    const QStringList failures = entry.MoveSelectedFilesTo(own);
    entry.SetFolderOverride({});
    files.ScanFolder(own);
    files.ResumeWatching();
    // The entry has just been stored, so the folder change and the new scan must not leave it
    // marked as modified.
    entry.ClearModified();
    // Files that could not be moved do not undo the store; the warning lists them one per line.
    if (!failures.isEmpty())
        WarningBox(StringResources::SFilesNotMovedFromMonitoredFolder().arg(failures.join(u'\n')));
}

// ---- commands

void TfrmEntry::btnSelectCategoryClick()
{
    QMenu* menu = FMenus.popCategories.get();
    // Only the choice made in this popup is this editor's: the menu is shared.
    const auto chosen = std::make_shared<QMetaObject::Connection>(
        connect(menu, &QMenu::triggered, this, &TfrmEntry::CategoryItemClick));
    // The handle is allocated before the connect below so that the lambda can hold the very
    // connection it belongs to. Shared pointers keep both handles alive for the timer, which runs
    // after this method's locals may be gone.
    const auto hidden = std::make_shared<QMetaObject::Connection>();
    *hidden = connect(menu, &QMenu::aboutToHide, this, [this, chosen, hidden] {
        // The choice is told after the menu hides.
        QTimer::singleShot(0, this, [chosen, hidden] {
            // aboutToHide comes before triggered, so cutting the connection there would lose the
            // choice; the zero timer waits for the event loop. When the menu is dismissed without
            // a choice, this alone removes the connection. Otherwise the next category picked
            // through the shared menu, perhaps for another entry, would also change this one.
            QObject::disconnect(*chosen);
            QObject::disconnect(*hidden);
        });
    });
    PopupAtCursor(menu);
}

void TfrmEntry::CategoryItemClick(QAction* Item)
{
    // An item with a submenu only opens a further level and is no choice.
    if (!FEntry || FReadOnly || !Item || Item->menu())
        return;
    // Code 0 stands for no category. The code is looked up in the present tree, so a menu item
    // whose category is gone changes neither the label nor the entry.
    const int code = CategoryCodeOf(Item);
    const TCategories* tree = FMain.Categories();
    const TCategory* category = tree && code != 0 ? tree->FindByCode(code) : nullptr;
    if (!category)
        return;
    laCategory->setText(category->GetPathText());
    FEntry->SetCategory(code);
}

void TfrmEntry::SaveEntryChanges()
{
    SaveEntry();
}

void TfrmEntry::SaveEntryChangesAndExit()
{
    // A refused or failed save leaves the editor open with its values. After a store that leaves
    // the entry unmodified, the close that follows asks nothing.
    if (!SaveEntry())
        return;
    if (FEmbedded)
        close();
    else
        accept();
}

// ---- closing

void TfrmEntry::DoFormClose()
{
    // QDialog turns close() into reject(), and so into done(), only while it is visible. A hidden
    // editor would skip the close question and FormClose, so it calls CloseEditor directly.
    if (isVisible())
        close();
    else
        CloseEditor();
}

bool TfrmEntry::FormCloseQuery()
{
    if (!FEntry || !FEntry->IsModified())
        return true;
    return CloseQueryAnswered(MessageDlg(StringResources::SConfirmSaveEntryChanges(),
                                         TMsgDlgType::mtConfirmation,
                                         TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel));
}

// Kept apart from the message box so that CloseAnswered can apply the same rules to an answer
// obtained elsewhere.
bool TfrmEntry::CloseQueryAnswered(TMsgDlgBtn Answer)
{
    switch (Answer) {
    case TMsgDlgBtn::mbNo:
        return true;
    case TMsgDlgBtn::mbYes:
        break;
    // Cancel ends here, as does any result other than Yes and No, and the editor stays open.
    default:
        return false;
    }
    // Tested ahead of SaveEntry's own checks: an entry with neither files nor a title is told
    // about the files first.
    if (FEntry && !FEntry->HasFilesToStore())
        return Refuse(StringResources::SNoFilesSelected(), TMsgDlgType::mtInformation);
    return !FEntry || SaveEntry();
}

bool TfrmEntry::CloseAnswered(TMsgDlgBtn Answer)
{
    if (FClosed)
        return true;
    // The answer counts only for a modified entry. An unmodified one closes even when the answer
    // is Cancel.
    if (FEntry && FEntry->IsModified() && !CloseQueryAnswered(Answer))
        return false;
    // Set before FormClose, so a close request that arrives while it runs returns at once instead
    // of releasing the entry twice.
    FClosed = true;
    FormClose();
    return true;
}

void TfrmEntry::FormClose()
{
    // The local copy is needed because SetEntryData(nullptr) clears FEntry. The order matters: the
    // watch stops before files are deleted, and the editor forgets the entry before the registry
    // frees it, so nothing here reaches a freed entry.
    if (TEntryData* entry = FEntry) {
        entry->FolderFiles().SuspendWatching();
        entry->DeleteExtractedFiles();
        SetEntryData(nullptr);
        // No manager while the module's shut-down frees it with its open entries.
        if (TEntryManager* manager = FMain.EntryManager())
            manager->OpenEntries().CloseOpenEntry(entry);
    }
    // Deferred, because the close often starts in a click handler of one of this editor's own
    // buttons. Deleting at once would destroy the object whose code is still running.
    if (FEmbedded)
        deleteLater();
}

bool TfrmEntry::CloseEditor()
{
    if (FClosed)
        return true;
    if (!FormCloseQuery())
        return false;
    FClosed = true;
    FormClose();
    return true;
}

void TfrmEntry::done(int Result)
{
    // When the close is refused the base is not called and the dialog stays open. When
    // CloseAnswered has already closed the entry, CloseEditor answers true without a second
    // question and the dialog just ends.
    if (CloseEditor())
        TFrmStatusBar::done(Result);
}

void TfrmEntry::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The base goes first and gets Key by reference. If it uses the key up by setting it to 0, the
    // F2 test below no longer matches.
    TFrmStatusBar::FormKeyDown(Key, Shift);
    if (Key == Qt::Key_F2 && Shift == Qt::NoModifier && pc->currentWidget() == tsFiles) {
        // Marks F2 as used even when the editor is read-only and no rename follows.
        Key = 0;
        if (FEntry && !FReadOnly)
            FEntry->FolderFiles().PromptRenameCurrentFile();
    }
}

void TfrmEntry::keyPressEvent(QKeyEvent* Event)
{
    if (FEmbedded && Event->key() == Qt::Key_Escape) {
        // QDialog would reject itself on Esc. An ignored key event travels on to the parent widget
        // instead, which brings it to the host.
        Event->ignore();
        return;
    }
    TFrmStatusBar::keyPressEvent(Event);
}

bool TfrmEntry::eventFilter(QObject* Watched, QEvent* Event)
{
    // The event is only observed: the base's answer is returned below, so the control still
    // handles losing the focus itself.
    if (Event->type() == QEvent::FocusOut &&
        (Watched == edTitle || Watched == edKeywords || Watched == edSource || Watched == meComments))
        StoreEntryFields();
    else if (Event->type() == QEvent::MouseButtonRelease && Watched == laCategory) {
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            btnSelectCategoryClick();
    }
    return TFrmStatusBar::eventFilter(Watched, Event);
}

// ---- files, drops and the password

void TfrmEntry::FilesArrived(const QStringList& Names)
{
    if (!FEntry)
        return;
    TFolderFiles& files = FEntry->FolderFiles();
    // The rescan comes before the selection, because a file that has just arrived is not in the
    // list until the folder has been read again. Without names, only the list is refreshed.
    files.RescanFolder();
    for (const QString& name : Names)
        files.SetSelectedByName(name, true);
    UpdateSaveButtons();
}

void TfrmEntry::PasteIntoEntry(quint8 Mode)
{
    if (!FEntry || FReadOnly)
        return;
    // Caught here because the call comes from a signal, and Qt does not support exceptions passing
    // through its event handling.
    try {
        FMain.EntryManager()->PasteClipboardInto(FEntry->GetFolder(), Mode);
    } catch (const Exception& error) {
        WarningBox(error.Message());
    }
    // Also after an error, since a paste that failed halfway may already have written files.
    FilesArrived();
}

void TfrmEntry::miAddQuickNoteClick()
{
    TEventAssistant* assistant = FMain.EventAssistant();
    QString text;
    // QuickNote stands last in the chain, so the user is asked for a text only when there is
    // somewhere to save it.
    if (!FEntry || FReadOnly || !assistant || !UiServices().QuickNote(text))
        return;
    // The note goes to the capture itself; the user's clipboard keeps what it holds.
    try {
        assistant->SaveText(text, FEntry->GetFolder());
    } catch (const Exception& error) {
        WarningBox(error.Message());
    }
    FilesArrived();
}

void TfrmEntry::miAddMonitoredFolderFilesClick()
{
    TEntryManager* manager = FMain.EntryManager();
    if (!FEntry || FReadOnly || !manager)
        return;
    // A list of its own for this one command, read and fully selected now, so files that came in
    // since any earlier scan are moved too.
    TFolderFiles monitored(FMain);
    monitored.ScanFolder(FMain.MonitoredFolder());
    monitored.SelectAll();
    if (monitored.Count() == 0)
        return;
    // The moves are this editor's own: the main window does not announce them.
    const std::unique_ptr<TMonitoringSuspension> suspension = FMain.SuspendMonitoring();
    // The names answered are those the files have in the working folder, which is what the
    // selection needs. The suspension is a local and lasts until this call, rescan included, has
    // finished.
    FilesArrived(manager->MoveFolderFiles(monitored, FEntry->FolderFiles()));
}

void TfrmEntry::DropComboTarget1Drop()
{
    TEventAssistant* assistant = FMain.EventAssistant();
    // The form takes drops at the Qt level throughout, so this is where AcceptsDrops is applied; a
    // drop it turns down leaves the folder untouched.
    if (!FEntry || FReadOnly || !assistant || !AcceptsDrops())
        return;
    try {
        assistant->HandleDrop(FEntry->GetFolder(), DropComboTarget1);
    } catch (const Exception& error) {
        WarningBox(error.Message());
    }
    FilesArrived();
}

void TfrmEntry::btnPasswordClick()
{
    if (!FEntry || FReadOnly)
        return;
    if (FEntry->PasswordProtected()) {
        // Removal asks nothing and clears the password together with the flag, so no old password
        // stays behind on an unprotected entry.
        FEntry->SetPassword(QString());
        FEntry->SetPasswordProtected(false);
    } else {
        QString password;
        // A cancelled question returns before anything is set, so the entry stays unprotected and
        // unmodified.
        if (!UiServices().AskNewEntryPassword(password))
            return;
        FEntry->SetPassword(password);
        FEntry->SetPasswordProtected(true);
    }
    ShowPasswordState();
    UpdateSaveButtons();
}

void TfrmEntry::btnExploreClick()
{
    if (FEntry)
        FEntry->ExploreFolder();
}

// ---- colours, drops, placement and hints

void TfrmEntry::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    laEntryID->SetColor(colours.FColourHighlightStart);
    // A copy again: the colour takes effect only when the font is set back. The rest of the font
    // is kept.
    TFont font = pc->FontActiveTab();
    font.Color = colours.FColourHighlightText;
    pc->SetFontActiveTab(font);
    ApplyColourSchemeToForm(this);
}

TFrmStatusBar* TfrmEntry::HostForm() const
{
    QWidget* parent = parentWidget();
    // The parent is the host's panel, so window() is needed to climb to the host itself. Null when
    // there is no parent or its window is no TFrmStatusBar.
    return parent ? qobject_cast<TFrmStatusBar*>(parent->window()) : nullptr;
}

bool TfrmEntry::AcceptsDrops() const
{
    if (!FEmbedded)
        return FAcceptsDrops;
    // FAcceptsDrops has no say here, so EnableDrops and DisableDrops have no effect while
    // embedded. A host that does not implement IVeltraneDropTarget means no drops.
    QWidget* parent = parentWidget();
    auto* host = parent ? qobject_cast<IVeltraneDropTarget*>(parent->window()) : nullptr;
    return host && host->AcceptsDrops();
}

void TfrmEntry::ApplyPlacement()
{
    // An embedded editor is sized by the host's layout, and a saved window position would have no
    // meaning in it.
    if (!FEmbedded)
        TFrmStatusBar::ApplyPlacement();
}

void TfrmEntry::SavePlacement()
{
    if (!FEmbedded)
        TFrmStatusBar::SavePlacement();
}

void TfrmEntry::ShowErrorHint(const QString& Text)
{
    // With no host form to show it, an embedded editor's hint is dropped silently; the same holds
    // for the two methods below.
    if (!FEmbedded)
        TFrmStatusBar::ShowErrorHint(Text);
    else if (TFrmStatusBar* host = HostForm())
        host->ShowErrorHint(Text);
}

void TfrmEntry::ShowInfoHint(const QString& Text)
{
    if (!FEmbedded)
        TFrmStatusBar::ShowInfoHint(Text);
    else if (TFrmStatusBar* host = HostForm())
        host->ShowInfoHint(Text);
}

void TfrmEntry::ShowApplicationHint()
{
    if (!FEmbedded)
        TFrmStatusBar::ShowApplicationHint();
    else if (TFrmStatusBar* host = HostForm())
        host->ShowApplicationHint();
}
