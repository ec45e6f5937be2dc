/*
 * Runs an entry browser inside a modal dialog and hands back the code of the highlighted entry.
 * SelectEntryDialog makes or reuses the picker, tells it which entry to refuse, runs it and reads
 * the code before the picker may be freed. While it runs, the browser reports each new result
 * through a callback that enables or disables Select, and its questions to the main window pass
 * through a forwarding host. Accepting and cancelling both end in done(), which can keep the
 * dialog open.
 */
#include "fSelectEntry.h"

#include "CtrlUtil.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "uMainWindowInterfaces.h"
#include "uPickerButtons.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// A guarded pointer: when the owner window destroys a kept picker it turns null, and the next call
// makes a new one.
QPointer<TFrmSelectEntry> FrmSelectEntry;

namespace {
// The host of the picker's entry browser: the program's main window, looked up at every call, since a
// kept picker outlives the windows it was opened over.
class TProgramWindowHost final : public IEntryBrowserHost
{
public:
    explicit TProgramWindowHost(std::function<IEntryBrowserHost*()> Lookup) : FLookup(std::move(Lookup)) {}

    void RefreshWindowActionStates() override
    {
        if (IEntryBrowserHost* host = Window())
            host->RefreshWindowActionStates();
    }
    int VisibleSideBrowser() const override
    {
        const IEntryBrowserHost* host = Window();
        return host ? host->VisibleSideBrowser() : sbNone;
    }
    int CurrentBookmarkSet() const override
    {
        const IEntryBrowserHost* host = Window();
        return host ? host->CurrentBookmarkSet() : -1;
    }
    const QWidget* MainEntryBrowser() const override
    {
        const IEntryBrowserHost* host = Window();
        return host ? host->MainEntryBrowser() : nullptr;
    }
    void ShowCategory(int Category) override
    {
        if (IEntryBrowserHost* host = Window())
            host->ShowCategory(Category);
    }
    QWidget* DialogOwner() const override
    {
        const IEntryBrowserHost* host = Window();
        return host ? host->DialogOwner() : nullptr;
    }

private:
    // An empty lookup and one that finds no window both give nullptr. The methods above then do
    // nothing or answer with a neutral value: sbNone, -1 or nullptr.
    IEntryBrowserHost* Window() const { return FLookup ? FLookup() : nullptr; }

    std::function<IEntryBrowserHost*()> FLookup;
};
} // namespace

TFrmSelectEntry::TFrmSelectEntry(TdmMain& Main, QWidget* Parent,
                                 std::function<IEntryBrowserHost*()> WindowHost)
    : TFrmStatusBar(Parent), FMain(Main),
      FWindowHost(std::make_unique<TProgramWindowHost>(std::move(WindowHost)))
{
    setObjectName(u"FrmSelectEntry"_s);
    setWindowTitle(u"Select an Lorvane entry"_s);
    setProperty("HelpContext", 1000);
    setMinimumSize(540, 320);
    resize(640, 440);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    paBrowse = new QFrame(body);
    paBrowse->setObjectName(u"paBrowse"_s);
    paBrowse->setFocusPolicy(Qt::StrongFocus);
    auto* browse = new QVBoxLayout(paBrowse);
    browse->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paBrowse, 1);

    layout->addLayout(NewPickerButtonRow(*this, body,
                                         u"Selects the currently highlighted entry and proceeds to the cut / "
                                         "copy operation you started"_s,
                                         u"Cancels the cut / copy files operation"_s, btnSelect, btnCancel));
    AddAboveHintBar(body, 1);
    setFocusProxy(paBrowse);
    // Needs paBrowse and btnSelect, so it follows the building of the widgets. FWindowHost already
    // exists, having been made in the initialiser list.
    FormCreate();
}

TFrmSelectEntry::~TFrmSelectEntry()
{
    DestroyForm();
}

void TFrmSelectEntry::FormCreate()
{
    TFrmStatusBar::FormCreate();
    FBrowser = new TfrmEntryBrowser(FMain, paBrowse, FWindowHost.get());
    // Nothing of the main window follows what happens in here; Select follows every new result, also
    // one without rows.
    FBrowser->OnRefreshActionStates = [this] { EntryPickerDataChanged(); };
    FBrowser->SetViewActionsEnabled(false);
    FBrowser->SetMarkingEnabled(false);
    paBrowse->layout()->addWidget(FBrowser);
    FBrowser->show();
    FBrowser->HideEntryFiles();
}

int TFrmSelectEntry::GetSelectedEntryCode() const
{
    return FBrowser->GetCurrentEntryCode();
}

void TFrmSelectEntry::EntryPickerDataChanged()
{
    const TClientDataSet* result = FBrowser->GetResultSet();
    // No result, a closed one and one with 0 rows all disable Select; one row is enough to enable
    // it.
    btnSelect->setEnabled(result && result->Active() && result->RecordCount() > 0);
}

void TFrmSelectEntry::FormShow()
{
    // Read on every show: a kept picker opens again where it was last closed.
    LoadPlacement();
    TFrmStatusBar::FormShow();
    FocusControlIfPossible(FBrowser->edSearch);
}

void TFrmSelectEntry::hideEvent(QHideEvent* Event)
{
    TFrmStatusBar::hideEvent(Event);
    // A kept picker is hidden, not destroyed: its placement is written now.
    if (!Event->spontaneous())
        SavePlacement();
}

void TFrmSelectEntry::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The base class may change the key first, and the tests below work on what it left.
    TFrmStatusBar::FormKeyDown(Key, Shift);
    if (Key == Qt::Key_Escape && Shift == Qt::NoModifier) {
        // In the search box Esc hides the search bar; the browser sees to that.
        if (KeyReceiver() == FBrowser->edSearch)
            return;
        Key = 0;
        reject();
    } else if (Key == Qt::Key_F && IsCtrlOnly(Shift)) {
        // Also brings the search bar back after Esc in the search box has hidden it.
        Key = 0;
        FBrowser->ShowSearchBar();
    }
}

// Returning without calling the base class keeps the dialog open. With 12 refused and 12
// highlighted, Select shows the message and the user can choose again; a Cancel skips the tests
// and closes.
void TFrmSelectEntry::done(int Result)
{
    if (Result == QDialog::Accepted) {
        const int code = GetSelectedEntryCode();
        // Rows in the result do not by themselves mean that one is highlighted, so the code is
        // tested here as well.
        if (code == 0)
            return;
        if (FRefusedEntry != 0 && code == FRefusedEntry) {
            MessageDlg(StringResources::SFilesAlreadyInEntry(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
                       this);
            return;
        }
    }
    TFrmStatusBar::done(Result);
}

bool SelectEntryDialog(TdmMain& Main, int& Code, int Refused, QWidget* Owner,
                       std::function<IEntryBrowserHost*()> WindowHost)
{
    // A kept picker goes on with the owner and the window host it was made with; Owner and
    // WindowHost count only when a new one is made.
    if (!Main.FPersistentEntrySelection || !FrmSelectEntry)
        FrmSelectEntry = new TFrmSelectEntry(Main, Owner, std::move(WindowHost));
    // The guard and the tests below go by this copy, which turns null if the picker is destroyed
    // while it is open. Deleting it in the guard then does nothing.
    const QPointer<TFrmSelectEntry> picker = FrmSelectEntry;
    // Tested again once the picker has closed: the setting may have changed meanwhile.
    const auto release = qScopeGuard([&Main, &picker] {
        if (!Main.FPersistentEntrySelection) {
            delete picker.data();
            FrmSelectEntry = nullptr;
        }
    });
    // Set on every call, 0 included, since a kept picker would otherwise still refuse the entry of
    // the call before.
    picker->SetRefusedEntry(Refused);
    // A picker destroyed during its modal run counts as cancelled, and Code stays untouched.
    if (RunModal(*picker) != QDialog::Accepted || !picker)
        return false;
    // Read before the return, at which the guard may free the picker.
    Code = picker->GetSelectedEntryCode();
    return true;
}
