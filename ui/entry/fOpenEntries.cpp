/*
 * Keeps the editors of several open entries stacked in one window and holds three things to the
 * same front entry: the checked radio item, the widget on top of the stack and the menu merged
 * into the bar. FCurrentCode names that entry, and editors and menu items are looked up by code at
 * each use instead of being stored. Every switch of the front entry goes through ShowOpenEntry,
 * whether it comes from a menu click, a removal or a question about unsaved changes. Hiding leaves
 * the editors alone, while CloseOpenEntries first collects all answers and then closes.
 */
#include "fOpenEntries.h"

#include "BPageControl.h"
#include "CoolMenu.h"
#include "MessageDlg.h"
#include "StringResources.h"
#include "fEntry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHideEvent>
#include <QScopeGuard>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace {
// A module without an entry manager gives nullptr, so each user of the result has to test it
// first.
TOpenEntries* RegistryOf(const TdmMain& Main)
{
    TEntryManager* manager = Main.EntryManager();
    return manager ? &manager->OpenEntries() : nullptr;
}

int CodeOfItem(const QAction* Item)
{
    return Item->data().toInt();
}
} // namespace

TfrmOpenEntries* frmOpenEntries(const TdmMain& Main)
{
    const TOpenEntries* registry = RegistryOf(Main);
    // The cast gives nullptr both when the registry has no host and when its host is of another
    // class.
    return registry ? qobject_cast<TfrmOpenEntries*>(registry->Host()) : nullptr;
}

bool IsOpenEntriesWindowShowing(const TdmMain& Main)
{
    const TfrmOpenEntries* host = frmOpenEntries(Main);
    return host && host->isVisible();
}

TfrmOpenEntries::TfrmOpenEntries(TdmMain& Main, QWidget* Parent) : TFrmStatusBar(Parent), FMain(Main)
{
    setObjectName(u"frmOpenEntries"_s);
    setWindowTitle(u"Open entries"_s);
    resize(680, 540);

    cmEntries = new TCoolMenu(this);
    cmEntries->setObjectName(u"cmEntries"_s);
    miOpenEntries = cmEntries->addMenu(u"Open entries"_s);
    miOpenEntries->setObjectName(u"miOpenEntries"_s);
    miHide = cmEntries->addAction(u"Hide!"_s);
    miHide->setObjectName(u"miHide"_s);
    miHide->setStatusTip(u"Hides this form (does not close any of the open entries)"_s);
    connect(miHide, &QAction::triggered, this, &TfrmOpenEntries::miHideClick);
    FEntryItems = new QActionGroup(cmEntries);
    FEntryItems->setExclusive(true);
    cmEntries->HookItems();
    FormLayout()->setMenuBar(cmEntries);

    paContainer = new QFrame(this);
    paContainer->setObjectName(u"paContainer"_s);
    paContainer->setFrameShape(QFrame::NoFrame);
    // The editors lie on top of each other; the one in front shows.
    FStack = new QStackedLayout(paContainer);
    FStack->setContentsMargins(0, 0, 0, 0);
    AddAboveHintBar(paContainer, 1);
    // Called last, when the menu, the container and the stack exist. Inside a constructor the
    // virtual call reaches this class's own FormCreate.
    FormCreate();
}

TfrmOpenEntries::~TfrmOpenEntries()
{
    // Done here and not left to the base destructor, where virtual calls no longer reach this
    // class.
    DestroyForm();
}

void TfrmOpenEntries::FormCreate()
{
    FAcceptsDrops = true;
    FCurrentCode = -1;
    TFrmStatusBar::FormCreate();
}

// ---- the open entries

TOpenEntries* TfrmOpenEntries::Registry() const
{
    return RegistryOf(FMain);
}

TfrmEntry* TfrmOpenEntries::FindEditor(int Code) const
{
    // The stacked layout makes each editor a direct child of paContainer, so the search need not
    // go down into the editors' own widgets. An editor without an entry is passed over, which
    // makes one that is already unbound impossible to find.
    const QList<TfrmEntry*> editors = paContainer->findChildren<TfrmEntry*>(Qt::FindDirectChildrenOnly);
    for (TfrmEntry* editor : editors)
        if (editor->Entry() && editor->Entry()->Code() == Code)
            return editor;
    return nullptr;
}

QAction* TfrmOpenEntries::FindMenuItem(int Code) const
{
    const QList<QAction*> items = miOpenEntries->actions();
    // Searching from the end finds the newest item should two carry the same code.
    for (auto item = items.crbegin(); item != items.crend(); ++item)
        if (CodeOfItem(*item) == Code)
            return *item;
    return nullptr;
}

void TfrmOpenEntries::AddOpenEntry(TOpenEntry& Entry)
{
    TEntryData* entry = Entry.Entry();
    // From here on changes of this entry arrive in EntryChanged, also while another entry is in
    // front.
    entry->AddObserver(this);
    // Code 12 with the title "Letters" gives "12. Letters".
    auto* item = new QAction(u"%1. %2"_s.arg(entry->Code()).arg(entry->Title()), miOpenEntries);
    item->setStatusTip(entry->Title());
    item->setData(entry->Code());
    item->setCheckable(true);
    // The item joins the exclusive group before it is checked, so that checking it unchecks the
    // item of the former front entry.
    FEntryItems->addAction(item);
    item->setChecked(true);
    connect(item, &QAction::triggered, this, [this, item] { OpenEntryItemClick(item); });
    miOpenEntries->addAction(item);
    cmEntries->HookItems();
}

void TfrmOpenEntries::OpenEntryItemClick(QAction* Item)
{
    ShowOpenEntry(CodeOfItem(Item));
    Item->setChecked(true);
}

void TfrmOpenEntries::ShowOpenEntry(int Code)
{
    // Read before FCurrentCode changes, while GetActiveEditor still finds the former front editor.
    // If that one shows page 2, the next one opens on page 2; without a front editor, or with no
    // current page (-1), it is page 0.
    int page = 0;
    if (TfrmEntry* front = GetActiveEditor())
        page = qMax(0, front->pc->currentIndex());
    // The old menu leaves even if no editor is found for Code; the window is then shown without a
    // merged menu.
    UnmergeMenu();
    if (QAction* item = FindMenuItem(Code))
        item->setChecked(true);
    if (TfrmEntry* editor = FindEditor(Code)) {
        // The user stays on the page he was on while switching.
        editor->pc->setCurrentIndex(page);
        FStack->setCurrentWidget(editor);
        // Must be set before EntryChanged, which ignores an entry whose code is not the current
        // one and would then leave the new editor's menu out of the bar.
        FCurrentCode = Code;
        EntryChanged(editor->Entry());
    }
    show();
    raise();
    activateWindow();
}

void TfrmOpenEntries::RemoveOpenEntry(int Code)
{
    // Deleting an item takes it out of the menu, so the loop walks its own copy of the list.
    const QList<QAction*> items = miOpenEntries->actions();
    for (auto item = items.crbegin(); item != items.crend(); ++item)
        if (CodeOfItem(*item) == Code)
            delete *item;
    // The closing editor is unbound already: its menu leaves the bar by what was merged.
    if (Code == FCurrentCode) {
        UnmergeMenu();
        FCurrentCode = -1;
    }
    const TOpenEntries* registry = Registry();
    // Goes from the newest entry back and skips Code itself, so it does not matter whether the
    // registry still lists the entry being removed. With 4, 7 and 9 open, removing 9 shows 7 and
    // removing 4 shows 9, even if 7 was in front. With no other entry nothing is shown.
    for (int i = registry ? registry->Count() - 1 : -1; i >= 0; --i) {
        const int code = registry->GetItem(i)->Entry()->Code();
        if (code != Code) {
            ShowOpenEntry(code);
            break;
        }
    }
}

void TfrmOpenEntries::MergeMenu(TfrmEntry* Editor)
{
    QAction* menu = Editor->miCurrentEntry->menuAction();
    // Its items' captions follow the entry by themselves once it is in the bar.
    if (FMergedMenu == menu)
        return;
    UnmergeMenu();
    FMergedMenu = menu;
    // Inserted before "Open entries", which puts the front editor's menu to the left of it in a
    // left-to-right layout.
    cmEntries->insertAction(miOpenEntries->menuAction(), FMergedMenu);
}

void TfrmOpenEntries::UnmergeMenu()
{
    // The guarded pointer turns null when an editor is destroyed together with its menu; Qt has
    // then taken the action out of the bar by itself.
    if (FMergedMenu)
        cmEntries->removeAction(FMergedMenu);
    FMergedMenu = nullptr;
}

// The window observes every entry added to it, so changes of those behind the front one are
// dropped here.
void TfrmOpenEntries::EntryChanged(TEntryData* Entry)
{
    if (!Entry || Entry->Code() != FCurrentCode)
        return;
    if (TfrmEntry* editor = FindEditor(FCurrentCode))
        MergeMenu(editor);
}

bool TfrmOpenEntries::CloseOpenEntries()
{
    const TOpenEntries* registry = Registry();
    if (!registry)
        return true;
    struct TClosing
    {
        // Closing one editor may destroy others; a pointer that has turned null is skipped in the
        // second pass.
        QPointer<TfrmEntry> Editor;
        TMsgDlgBtn Answer;
    };
    // Collected first, because closing may shorten the registry while it is being walked. With 3
    // and 8 changed and 5 unchanged, only 3 and 8 are asked about, and a Cancel at 8 leaves all
    // three open, whatever was answered for 3.
    QList<TClosing> closing;
    for (int i = 0; i < registry->Count(); ++i) {
        auto* editor = qobject_cast<TfrmEntry*>(registry->GetItem(i)->Editor());
        if (!editor)
            continue;
        // An unchanged entry counts as answered No: nothing to ask and nothing to save.
        TMsgDlgBtn answer = TMsgDlgBtn::mbNo;
        if (editor->Entry() && editor->Entry()->IsModified()) {
            ShowOpenEntry(editor->Entry()->Code());
            answer = MessageDlg(StringResources::SConfirmSaveEntryChanges(), TMsgDlgType::mtConfirmation,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this);
            // Whatever is neither Yes nor No counts as Cancel.
            if (answer != TMsgDlgBtn::mbYes && answer != TMsgDlgBtn::mbNo)
                return false;
        }
        closing.append({editor, answer});
    }
    for (const TClosing& entry : closing) {
        if (!entry.Editor || entry.Editor->CloseAnswered(entry.Answer))
            continue;
        // The entry that would not close comes to the front; those closed before it in this pass
        // stay closed.
        if (entry.Editor->Entry())
            ShowOpenEntry(entry.Editor->Entry()->Code());
        return false;
    }
    return true;
}

// ---- the window

void TfrmOpenEntries::FormShow()
{
    LoadPlacement();
    TFrmStatusBar::FormShow();
    ApplyColourScheme();
}

void TfrmOpenEntries::hideEvent(QHideEvent* Event)
{
    TFrmStatusBar::hideEvent(Event);
    // A spontaneous hide comes from the window system, for example on minimising, and is no reason
    // to store the placement.
    if (!Event->spontaneous())
        SavePlacement();
}

void TfrmOpenEntries::closeEvent(QCloseEvent* Event)
{
    // The user's close box hides the window with every editor and its changes as they are; a close
    // from the program (the session ending) closes the entries, asking about each unsaved one.
    if (Event->spontaneous()) {
        Event->ignore();
        hide();
        return;
    }
    if (!CloseOpenEntries()) {
        Event->ignore();
        return;
    }
    TFrmStatusBar::closeEvent(Event);
}

void TfrmOpenEntries::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The base class gets the key first and may change it through the reference; the tests below
    // see what it left.
    TFrmStatusBar::FormKeyDown(Key, Shift);
    if (Key == Qt::Key_Escape && Shift == Qt::NoModifier) {
        Key = 0;
        hide();
    } else if (Key == Qt::Key_F2) {
        // The editor in front renames its current file while its "Embedded files" page shows.
        if (TfrmEntry* editor = GetActiveEditor())
            editor->FormKeyDown(Key, Shift);
    }
}

void TfrmOpenEntries::changeEvent(QEvent* Event)
{
    TFrmStatusBar::changeEvent(Event);
    // Queued so that the change of activation has settled before FormDeactivate asks which window
    // is active.
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        QMetaObject::invokeMethod(this, &TfrmOpenEntries::FormDeactivate, Qt::QueuedConnection);
}

void TfrmOpenEntries::FormDeactivate()
{
    QWidget* active = QApplication::activeWindow();
    // No active window means that another program has the focus, and then this window stays.
    // Visibility is tested again because the window may have been hidden while the call was
    // queued.
    if (!active || !isVisible())
        return;
    // The window's own dialogs and boxes (and those of its editors) leave it shown.
    for (QWidget* window = active; window; window = window->parentWidget())
        if (window == this)
            return;
    hide();
}

void TfrmOpenEntries::ApplyColourScheme()
{
    const TColourScheme& colours = FMain.Colours();
    SetCoolMenuColors(this, colours.FColourMenuPen, colours.FColourMenuBrush);
    ApplyColourSchemeToForm(this);
}
