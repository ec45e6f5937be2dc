/*
 * Lets the user add, edit and delete bookmark sets in a browser set into the window. The buttons
 * work on the browser's own dataset, where edits and deletions stay pending until Save applies
 * them through the browser's data module. A dataset link calls UpdateButtons as the dataset
 * changes, so the buttons follow the current row and the pending changes. Exit goes through done,
 * which asks about unsaved changes; the Save button goes past that question.
 */
#include "fBookmarkSetManager.h"

#include "DBOwnerDrawnGrid.h"
#include "FormKit.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "dBookmarkSets.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "fBookmarkSetBrowser.h"
#include "fEditBookmarkSet.h"
#include "uFormColours.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetLink.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString NameField = Schema::BookmarkSets::Name;
const QString DescriptionField = Schema::BookmarkSets::Description;
const QString NewSetName = u"New bookmark set"_s;
const QString DefaultSetMessage =
    u"You cannot modify or delete the default bookmark set of the application."_s;
const QString DeleteQuestion = u"Are you sure you want to delete the selected bookmark set?"_s;
const QString SaveQuestion =
    u"You have made changes to the bookmark sets. Do you want to save these changes?"_s;
// The lowest code of a set the user may change: 99 still counts as the application's own, 100 is
// the user's.
constexpr int FirstUserSet = 100;
constexpr int HelpContext = 49;
} // namespace

TfrmBookmarkSetManager::TfrmBookmarkSetManager(TdmMain& Main, QWidget* Parent)
    : TFrmStatusBar(Parent), FMain(Main)
{
    setObjectName(u"frmBookmarkSetManager"_s);
    setWindowTitle(u"Manage bookmark sets"_s);
    setProperty("HelpContext", HelpContext);
    setMinimumSize(400, 250);
    resize(440, 320);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    paContainer = new QFrame(content);
    paContainer->setObjectName(u"paContainer"_s);
    auto* container = new QVBoxLayout(paContainer);
    container->setContentsMargins(0, 0, 0, 0);
    FBrowser = new TfrmBookmarkSetBrowser(Main, paContainer);
    FBrowser->SetNotifyHost(false);
    container->addWidget(FBrowser);
    layout->addWidget(paContainer, 1);
    Bevel1 = new QFrame(content);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);

    btnNew = NewResButton(content, {.Name = u"btnNew"_s,
                                    .Caption = u"New set"_s,
                                    .Hint = u"Create a new bookmark set"_s,
                                    .Picture = u"BMP_REC_ADD"_s,
                                    .OnClick = [this] { btnNewClick(); }});
    btnEdit = NewResButton(content, {.Name = u"btnEdit"_s,
                                     .Caption = u"Edit"_s,
                                     .Hint = u"Edit the currently selected bookmark set"_s,
                                     .Picture = u"BMP_PENCIL_OVER_FOLDER_NORMAL"_s,
                                     .OnClick = [this] { btnEditClick(); }});
    btnDelete = NewResButton(content, {.Name = u"btnDelete"_s,
                                       .Caption = u"Delete"_s,
                                       .Hint = u"Delete the currently selected bookmark set"_s,
                                       .Picture = u"BMP_REC_DELETE"_s,
                                       .OnClick = [this] { btnDeleteClick(); }});
    btnSave = NewResButton(content, {.Name = u"btnSave"_s,
                                     .Caption = u"Save"_s,
                                     .Hint = u"Saves changes to bookmark sets and exits this form"_s,
                                     .Picture = u"BMP_DISK_BLUE_NORMAL_15x14"_s,
                                     .OnClick = [this] { btnSaveClick(); }});
    btnSave->setEnabled(false);
    btnCancel = NewResButton(content, {.Name = u"btnCancel"_s,
                                       .Caption = u"Exit"_s,
                                       .Hint = u"Exits without saving changes to bookmark sets"_s,
                                       .Picture = u"BMP_ARROWUP_FAT_RED_NORMAL"_s,
                                       .OnClick = [this] { reject(); }});
    layout->addLayout(NewButtonRow({btnNew, btnEdit, btnDelete}, {btnSave, btnCancel}));
    AddAboveHintBar(content, 1);
    btnCancel->setFocus();

    // A double click comes here even while btnEdit is disabled, which is why btnEditClick tests
    // for a default set itself.
    FBrowser->gr->OnDblClick = [this](TObedientScrollingGrid*) { btnEditClick(); };
    // The link is made after the buttons and the browser, since its callbacks use both. A callback
    // that came before the assignment is complete would find the pointer null and do nothing.
    dsBookmarkSets = std::make_unique<TDataSetLink>([this](TDataSetEvent, TField*) { UpdateButtons(); },
                                                    [this] { UpdateButtons(); });
    dsBookmarkSets->SetDataSet(&FBrowser->GetDataset());
    // Sets the first state of the buttons without relying on an event from the dataset just
    // linked.
    UpdateButtons();
    FormCreate();
}

TfrmBookmarkSetManager::~TfrmBookmarkSetManager()
{
    // The link goes while the buttons and the browser's dataset still exist; as child widgets they
    // are freed later, by the base class. reset() clears the pointer before it deletes the link,
    // so a late callback stops at the test in UpdateButtons.
    dsBookmarkSets.reset();
}

TClientDataSet& TfrmBookmarkSetManager::GetDataset() const
{
    return FBrowser->GetDataset();
}

void TfrmBookmarkSetManager::FormShow()
{
    TFrmStatusBar::FormShow();
    ApplyColourScheme();
}

void TfrmBookmarkSetManager::ApplyColourScheme()
{
    ApplyFormColours(*this, FMain.Colours());
    ApplyColourSchemeToForm(this);
}

bool TfrmBookmarkSetManager::IsDefaultSet() const
{
    return FBrowser->GetCurrentSetCode() < FirstUserSet;
}

// Asks the dataset instead of keeping a flag, so changes made by way of the browser count as well.
bool TfrmBookmarkSetManager::HasChanges() const
{
    return TdmDB::HasPendingChanges({&GetDataset()});
}

void TfrmBookmarkSetManager::UpdateButtons()
{
    if (!dsBookmarkSets)
        return;
    // Edit and Delete depend on the current row, Save on the whole dataset: after set 120 is
    // deleted and the row moves to set 3, the first two are disabled while Save stays enabled.
    const bool userSet = !IsDefaultSet();
    btnEdit->setEnabled(userSet);
    btnDelete->setEnabled(userSet);
    btnSave->setEnabled(HasChanges());
}

void TfrmBookmarkSetManager::btnNewClick()
{
    // The answers are copied out so that the dialog is gone before the dataset is touched.
    // Cancelling returns before anything has changed.
    QString name, description;
    {
        TFrmEditBookmarkSet dialog(this);
        dialog.SetNewMode(true);
        dialog.SetName(u"< "_s + NewSetName + u" >"_s);
        if (RunModal(dialog) != QDialog::Accepted)
            return;
        name = dialog.GetName();
        description = dialog.GetDescription();
    }
    // The current set is noted while the dataset is still attached, and has to be restored after
    // it is attached again.
    FBrowser->RememberCurrentSet();
    FBrowser->DetachDataset();
    {
        // Runs at the end of this block, also when the append throws, so the browser is never left
        // without its dataset. After an exception the two calls below are skipped.
        const auto attach = qScopeGuard([this] { FBrowser->AttachDataset(); });
        FBrowser->BookmarkSets().AppendBookmarkSet(name, description);
    }
    FBrowser->RestoreCurrentSet();
    UpdateButtons();
}

void TfrmBookmarkSetManager::btnEditClick()
{
    if (IsDefaultSet()) {
        UiServices().MessageDlg(DefaultSetMessage, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK);
        return;
    }
    // The dialog is filled from the current row and its answers go back to the current row. No
    // code is kept in between, so the row must not move while the dialog is open.
    TClientDataSet& sets = GetDataset();
    TFrmEditBookmarkSet dialog(this);
    dialog.SetNewMode(false);
    dialog.SetName(sets.FieldByName(NameField)->AsString());
    dialog.SetDescription(sets.FieldByName(DescriptionField)->AsString());
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    // Fields can be set only between Edit and Post. Edit comes after the dialog is accepted, so a
    // cancelled dialog leaves no pending change and no row in edit state.
    sets.Edit();
    sets.FieldByName(NameField)->SetAsString(dialog.GetName());
    sets.FieldByName(DescriptionField)->SetAsString(dialog.GetDescription());
    sets.Post();
}

void TfrmBookmarkSetManager::btnDeleteClick()
{
    if (IsDefaultSet()) {
        UiServices().MessageDlg(DefaultSetMessage, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK);
        return;
    }
    // Removes the row from the dataset only; the database keeps the set until Save, so leaving
    // without saving brings it back.
    if (UiServices().MessageDlg(DeleteQuestion, TMsgDlgType::mtConfirmation,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == TMsgDlgBtn::mbYes)
        GetDataset().Delete();
}

void TfrmBookmarkSetManager::Save()
{
    FBrowser->BookmarkSets().ApplyBookmarkSets();
}

void TfrmBookmarkSetManager::btnSaveClick()
{
    // When saving throws, the next line is not reached: the window stays open with its changes.
    Save();
    // SavedResult tells the caller that the sets were written.
    TFrmStatusBar::done(SavedResult);
}

// With changes pending, Yes saves and turns the result into SavedResult, while No passes the
// caller's result on and drops the changes with the window. SavedResult itself skips the question,
// since saving has been done by then.
void TfrmBookmarkSetManager::done(int Result)
{
    if (Result != SavedResult && HasChanges()) {
        switch (UiServices().MessageDlg(SaveQuestion, TMsgDlgType::mtConfirmation,
                                        TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel)) {
        case TMsgDlgBtn::mbYes:
            Save();
            Result = SavedResult;
            break;
        case TMsgDlgBtn::mbNo:
            break;
        // Cancel returns without the base class's done, which is what would close the window, so
        // the user goes on editing with the changes still pending.
        default:
            return;
        }
    }
    TFrmStatusBar::done(Result);
}
