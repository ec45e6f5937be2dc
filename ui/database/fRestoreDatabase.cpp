/*
 * Replaces the current database with a chosen backup file and then restarts the program. The
 * Restore click passes through three gates in order: the name must be an existing file, no entry
 * may be open, and the guarded request must succeed. Just the last leads to acceptance, and
 * ShowRestoreDatabase takes that result as its signal to restart. The main module supplies the
 * backup folder, the entry manager and the connection.
 */
#include "fRestoreDatabase.h"

#include "CtrlUtil.h"
#include "EngineVL.h"
#include "LorvaneProgram.h"
#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "uDatabaseRequests.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 59;

// Makes a word-wrapped label, which lets long texts break within the width that FixDialogWidth
// sets later.
QLabel* Text(const QString& Text, QWidget* Parent, bool Bold = false)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    if (Bold) {
        // font() gives read-only access, so the font is copied, changed and set again; this keeps
        // the family and size.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}
} // namespace

TFrmRestoreDatabase::TFrmRestoreDatabase(TdmMain& Main, QWidget* Parent) : TFrmPersistent(Parent), FMain(Main)
{
    QVBoxLayout* layout =
        NewDialogHead(*this, u"FrmRestoreDatabase"_s, u"Restore Lorvane Database"_s, HelpContext,
                      u"Restoring a database from a backup file means that all current data "
                      "in Lorvane database will be overwritten by data that may be older."_s);
    layout->addWidget(Text(u"IMPORTANT NOTE:"_s, this, true));
    layout->addWidget(Text(u"If you are sure this is what you want to do, select the backup file you have "
                           "previosuly created and click \"Restore\"."_s,
                           this));
    layout->addWidget(Text(u"ALSO:"_s, this, true));
    layout->addWidget(
        Text(u"If you are using Lorvane on a network, before starting the restore procedure, make "
             "sure no users are currently using Lorvane. Otherwise, restore will fail."_s,
             this));
    // The edit is returned and the button comes back through the last argument; both must exist
    // before the connections and FormCreate below use them.
    edFile = AddBrowseRow(layout, u"Backup file from which to restore the database:"_s, u"edFile"_s,
                          u"btnBrowseFile"_s, btnBrowseFile);
    btnRestore = DialogButton(u"Restore"_s, u"btnRestore"_s, this, u"Start restoring the database"_s);
    btnCancel = DialogButton(u"Cancel"_s, u"btnCancel"_s, this);
    layout->addLayout(ButtonRow({btnRestore, btnCancel}));
    connect(btnBrowseFile, &QPushButton::clicked, this, &TFrmRestoreDatabase::btnBrowseFileClick);
    connect(btnRestore, &QPushButton::clicked, this, &TFrmRestoreDatabase::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FixDialogWidth(*this, 440);
    // Focus is put on Cancel, so a Space pressed straight after opening does not start overwriting
    // the database.
    btnCancel->setFocus();
    FormCreate();
}

TFrmRestoreDatabase::~TFrmRestoreDatabase()
{
    DestroyForm();
}

void TFrmRestoreDatabase::FormCreate()
{
    TFrmPersistent::FormCreate();
    // The pattern names no file; it shows the folder and type expected. Clicking Restore without
    // changing it is refused by the wildcard test in btnRestoreClick. The folder is joined as it
    // is, so it has to end in a separator.
    edFile->setText(FMain.BackupFolder() + u"*.dat"_s);
}

bool TFrmRestoreDatabase::AnyEntryOpen() const
{
    const TEntryManager* manager = FMain.EntryManager();
    // With no entry manager there can be nothing open. A modal editor is asked for separately, so
    // it blocks the restore even when the count is 0.
    return manager && (manager->OpenEntries().Count() > 0 || manager->OpenEntries().ModalEditor());
}

void TFrmRestoreDatabase::btnBrowseFileClick()
{
    BrowseForFileIntoEdit(StringResources::SBackupFilesFilter(), FMain.BackupFolder(), edFile);
}

void TFrmRestoreDatabase::btnRestoreClick()
{
    const QString name = edFile->text().trimmed();
    if (name.contains(u'*') || !QFileInfo(name).isFile()) {
        MessageDlg(StringResources::SBackupFileDoesNotExist().arg(name), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
        return;
    }
    // An open entry would be saved over the restored rows, or lose its changes with the restart.
    if (AnyEntryOpen()) {
        MessageDlg(StringResources::SCloseEntriesBeforeRestore(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK,
                   this);
        return;
    }
    // On failure the dialog stays open with the file name kept, and no restart follows because
    // accept is not reached.
    if (!RunDatabaseRequest(FMain.Connection(), [&](TdmConnection& Gateway) {
            Gateway.RestoreDatabase(name, TdmConnection::LorvaneDatabase);
        }))
        return;
    // Told before accept, since accepting ends the modal run and leads on to the restart.
    MessageDlg(StringResources::SDatabaseRestored(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    accept();
}

bool ShowRestoreDatabase(TdmMain& Main, QWidget* Owner)
{
    // The dialog closes with Accepted only after a restore.
    const bool restored = ExecAndFree(new TFrmRestoreDatabase(Main, Owner)) == QDialog::Accepted;
    // By now the dialog has been deleted, so no part of it is in use when the restart begins.
    if (restored)
        TLorvaneProgram::RestartProgram();
    return restored;
}
