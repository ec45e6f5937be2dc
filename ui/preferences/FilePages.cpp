/*
 * Builds the preference pages for cleaning up temporary files and for the application's working
 * folders, and moves their values between the widgets and a TPreferencesCopy. The clean-up page
 * holds its choice as the id of a radio button and shows the matching explanation. The folder page
 * is driven by a table: its constructor, Load and Save all walk the same rows, which tie a value
 * name to its widgets and to the wording of its messages. Save stops with an exception at the
 * first folder it refuses. Clearing the export folder acts on the disk at once, outside Load and
 * Save.
 */
#include "FilePages.h"

#include "FileOp.h"
#include "FormKit.h"
#include "Gui.h"
#include "MessageDlg.h"
#include "dMainVL.h"

#include "shell/FileOperations.h"
#include "system/Exceptions.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace Names = AppSettingNames;

const QString SConfirmClearFolder = u"Are you sure you want to clear folder:\r\n%1 ?"_s;
const QString SFolderCouldNotBeCleared = u"Folder [%1] could not be cleared completely:\r\n%2"_s;
const QString SCannotChangeExtractFolder =
    u"You cannot change the application's extract folder while entries are open for editing. Close all open "
    "entries and then return here to change the extract folder."_s;

// Both texts go into one arg call, which fills the places in a single pass. With two chained
// calls, a folder name containing "%2" would have that part replaced by the role.
QString FolderMissing(const QString& Text, const QString& Role)
{
    return u"Folder [%1] does not exist, you cannot use it as the application's %2 folder."_s.arg(Text, Role);
}

QString FolderRefused(const QString& Text, const QString& Role)
{
    return u"Folder [%1] is the root or the home folder, you cannot use it as the application's %2 folder."_s
        .arg(Text, Role);
}
} // namespace

// ---- "Temporary files" -------------------------------------------------------------------------------

TTemporaryFilesPage::TTemporaryFilesPage(TPreferencesContext& Context, TTemporaryFilesControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbCleanUpTemp = NewGroupBoxPage(u"gbCleanUpTemp"_s, u"Clean up temporary files"_s, 34);
    QWidget* page = C.gbCleanUpTemp;
    auto* layout = new QVBoxLayout(page);
    // The group makes the buttons exclusive and carries the number that is stored: 0 on closing an
    // entry, 1 on ending the application, 2 on starting it. Renumbering the buttons would change
    // the meaning of settings already saved.
    FCleanup = new QButtonGroup(page);
    C.rbCleanupOnEntryClose =
        NewRadio(page, u"rbCleanupOnEntryClose"_s, u"When each entry is closed"_s, *FCleanup, 0);
    C.rbCleanupOnAppTerminate =
        NewRadio(page, u"rbCleanupOnAppTerminate"_s, u"When the application terminates"_s, *FCleanup, 1);
    C.rbCleanupOnAppStart =
        NewRadio(page, u"rbCleanupOnAppStart"_s, u"When the application starts"_s, *FCleanup, 2);
    C.laCleanupOnEntryClose =
        NewLabel(page, u"laCleanupOnEntryClose"_s,
                 u"The files extracted for an entry are deleted as soon as the entry is closed."_s);
    C.laCleanupOnAppTerminate = NewLabel(
        page, u"laCleanupOnAppTerminate"_s,
        u"The files extracted for entries stay while the application runs and are deleted when it ends."_s);
    C.laCleanupOnAppStart = NewLabel(
        page, u"laCleanupOnAppStart"_s,
        u"The files extracted for entries stay until the application starts again, which deletes them."_s);
    for (QRadioButton* radio : {C.rbCleanupOnEntryClose, C.rbCleanupOnAppTerminate, C.rbCleanupOnAppStart})
        layout->addWidget(radio);
    // Raised by the user's clicks and not by checking a button in code, which is why Load calls
    // the handler too.
    connect(FCleanup, &QButtonGroup::buttonClicked, this, &TTemporaryFilesPage::rbCleanupClick);
    // The three explanations share one place: only the chosen one shows.
    auto* explanation = new QVBoxLayout;
    for (QLabel* label : {C.laCleanupOnEntryClose, C.laCleanupOnAppTerminate, C.laCleanupOnAppStart})
        explanation->addWidget(label);
    layout->addLayout(explanation);
    layout->addStretch(1);
}

void TTemporaryFilesPage::Load(const TPreferencesCopy& Copy)
{
    CheckButtonById(*FCleanup, Copy.Value(Names::Cleanup).toInt(), 2);
    rbCleanupClick();
}

void TTemporaryFilesPage::Save(TPreferencesCopy& Copy)
{
    // Load has to have run first: with no button checked the group reports -1, and that would be
    // stored.
    Copy.SetValue(Names::Cleanup, FCleanup->checkedId());
}

void TTemporaryFilesPage::rbCleanupClick()
{
    C.laCleanupOnEntryClose->setVisible(C.rbCleanupOnEntryClose->isChecked());
    C.laCleanupOnAppTerminate->setVisible(C.rbCleanupOnAppTerminate->isChecked());
    C.laCleanupOnAppStart->setVisible(C.rbCleanupOnAppStart->isChecked());
}

// ---- "Application folders" ---------------------------------------------------------------------------

namespace {
// The working folders in the order of the page and of Save's checks.
struct TFolderRow
{
    QString Caption; // of the row, and of its folder picker
    QString Prompt;  // of the folder picker
    QString Name;    // the value name
    QString Role;    // the folder's role in the messages
    // A pointer to a member, not to a widget: the table exists before any page does, and each page
    // resolves it against its own controls with C.*row.Edit.
    QLineEdit* TFoldersControls::*Edit;
    QString EditName;
    QPushButton* TFoldersControls::*Button;
    QString ButtonName;
};

// The table must stay static, because the browse buttons keep references to its rows for as long
// as the page lives. A row added here gets its widgets, loading and checks from the loops below.
const TFolderRow FolderRows[] = {
    {u"Monitored folder"_s, u"Select the \"monitored\" folder:"_s, Names::MonitoredFolder, u"monitored"_s,
     &TFoldersControls::edMonitoredFolder, u"edMonitoredFolder"_s, &TFoldersControls::btnMonitoredFolder,
     u"btnMonitoredFolder"_s},
    {u"Extract folder"_s, u"Select the \"extract\" folder:"_s, Names::ExtractFolder, u"extract"_s,
     &TFoldersControls::edExtractFolder, u"edExtractFolder"_s, &TFoldersControls::btnExtractFolder,
     u"btnExtractFolder"_s},
    {u"Export folder"_s, u"Select the \"export\" folder:"_s, Names::ExportFolder, u"export"_s,
     &TFoldersControls::edExportFolder, u"edExportFolder"_s, &TFoldersControls::btnExtportFolder,
     u"btnExtportFolder"_s},
};
} // namespace

TFoldersPage::TFoldersPage(TPreferencesContext& Context, TFoldersControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paFolders = NewPanelPage(u"paFolders"_s, 35);
    QWidget* page = C.paFolders;
    auto* layout = new QGridLayout(page);
    // Counts the grid rows. A folder takes two, one for the caption and one for the edit with its
    // button, and the extract folder takes two more for its labels. The captions thus land in rows
    // 0, 2 and 6, the clear button in row 8 and the stretch in row 9.
    int line = 0;
    for (const TFolderRow& row : FolderRows) {
        layout->addWidget(new QLabel(row.Caption, page), line++, 0, 1, 2);
        // The new edit is stored in the controls struct and in a local pointer at once; the
        // handler below captures the local one by value, since it runs long after this loop has
        // ended.
        QLineEdit* edit = C.*row.Edit = NewEdit(page, row.EditName);
        C.*row.Button =
            NewPushButton(page, {.Name = row.ButtonName, .Caption = u"..."_s, .OnClick = [this, edit, &row] {
                                     BrowseFolderInto(edit, row.Caption, row.Prompt);
                                 }});
        layout->addWidget(edit, line, 0);
        layout->addWidget(C.*row.Button, line++, 1);
        if (row.Edit == &TFoldersControls::edExtractFolder) {
            C.laOKToChangeExtractFolder =
                NewLabel(page, u"laOKToChangeExtractFolder"_s,
                         u"Entries are extracted into folders below this folder."_s);
            C.laCannotChangeExtractFolder =
                NewLabel(page, u"laCannotChangeExtractFolder"_s, SCannotChangeExtractFolder);
            C.laCannotChangeExtractFolder->hide();
            layout->addWidget(C.laOKToChangeExtractFolder, line++, 0, 1, 2);
            layout->addWidget(C.laCannotChangeExtractFolder, line++, 0, 1, 2);
        }
    }
    C.btnClearExportFolder =
        NewPushButton(page, {.Name = u"btnClearExportFolder"_s, .Caption = u"Clear !"_s, .OnClick = [this] {
                                 btnClearExportFolderClick();
                             }});
    layout->addWidget(C.btnClearExportFolder, line++, 0, Qt::AlignLeft);
    layout->setRowStretch(line, 1);
}

void TFoldersPage::Load(const TPreferencesCopy& Copy)
{
    // Asked once, so that the two labels, the edit and the button agree with each other.
    const bool entriesOpen = FContext.EntriesOpen();
    for (const TFolderRow& row : FolderRows)
        (C.*row.Edit)->setText(Copy.Value(row.Name).toString());
    C.laCannotChangeExtractFolder->setVisible(entriesOpen);
    C.laOKToChangeExtractFolder->setVisible(!entriesOpen);
    // This state is also what Save goes by when it skips the extract folder, so the lock must stay
    // a matter of enabling and not just of hiding.
    C.edExtractFolder->setEnabled(!entriesOpen);
    C.btnExtractFolder->setVisible(!entriesOpen);
}

void TFoldersPage::Save(TPreferencesCopy& Copy)
{
    // Rows are checked and stored one at a time. If the extract folder is refused, the monitored
    // folder is already in the copy and the export folder has not been looked at.
    for (const TFolderRow& row : FolderRows) {
        const QLineEdit* edit = C.*row.Edit;
        if (!edit->isEnabled())
            continue; // locked while entries are open: it keeps its value
        const QString text = edit->text();
        const QFileInfo folder(text);
        // A relative path is refused even if it exists, as its meaning would depend on the current
        // directory. A plain file fails as well, while a link to a folder passes, because isDir
        // follows links. All of these cases give the same message.
        if (text.isEmpty() || !folder.isAbsolute() || !folder.isDir())
            throw Exception(FolderMissing(text, row.Role));
        QString cleaned;
        if (!ShellFiles::CheckTreePath(text, cleaned))
            throw Exception(FolderRefused(text, row.Role));
        // The text is stored as typed; cleaned only receives the check's second result and is not
        // used further.
        Copy.SetValue(row.Name, text);
    }
}

void TFoldersPage::BrowseFolderInto(QLineEdit* Edit, const QString& Caption, const QString& Prompt)
{
    QString folder = Edit->text();
    // The edit changes only when the picker returns true, so a cancelled choice leaves the typed
    // text alone.
    if (FContext.Parts.BrowseForFolder(FContext.Dialog, Caption, Prompt, folder))
        Edit->setText(folder);
}

void TFoldersPage::btnClearExportFolderClick()
{
    // Taken from the main data module and not from the edit, so a folder typed on the page but not
    // yet saved is not the one that gets cleared.
    const QString folder = FContext.Main.ExportFolder();
    if (!ConfirmYesNo(SConfirmClearFolder.arg(folder), FContext.Dialog))
        return;
    // Below the folder only, never through a link: a link inside is removed as itself; the root or
    // the home folder is refused.
    QStringList failures;
    const TCursorRestore busy(Qt::WaitCursor);
    // Files go first, because folders can be removed as empty only after that. The age limit is
    // the present moment. If the first step returns false, the second is skipped; both add to the
    // same list of failures.
    const bool cleared = DeleteFilesOlderThan(folder, QDateTime::currentDateTime(), &failures) &&
                         DeleteEmptyFolders(folder, &failures);
    if (!cleared)
        MessageDlg(SFolderCouldNotBeCleared.arg(folder, failures.join(u"\r\n"_s)), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, FContext.Dialog);
}
