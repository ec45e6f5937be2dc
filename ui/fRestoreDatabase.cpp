/*
 * Asks for a backup file and restores the database from it, which ends in a restart of the
 * program. ShowRestoreDatabase runs the dialog; the Restore button checks the file name and that
 * no entry is open, passes the work to RunDatabaseRequest and records success in FRestored. That
 * flag, read once the dialog has closed, decides on the restart. A refused check or a failed
 * request leaves the dialog open for another try. Placement comes from TFrmPersistent, which is
 * why the constructor ends with FormCreate and the destructor calls DestroyForm.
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel* Text(const QString& Text, QWidget* Parent, bool Bold = false)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    if (Bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Empty without the main data module; the file field then starts as just "*.dat".
QString BackupFolder()
{
    return dmMain ? dmMain->BackupFolder() : QString();
}

// Whether an entry is open in an editor, embedded or modal.
bool AnyEntryOpen()
{
    // Without a data module or an entry manager nothing counts as open; otherwise a listed entry
    // or a modal editor is enough on its own.
    const TEntryManager* manager = dmMain ? dmMain->EntryManager() : nullptr;
    return manager && (manager->OpenEntries().Count() > 0 || manager->OpenEntries().ModalEditor());
}
} // namespace

TFrmRestoreDatabase::TFrmRestoreDatabase(QWidget* Parent) : TFrmPersistent(Parent)
{
    setObjectName(u"FrmRestoreDatabase"_s);
    setWindowTitle(u"Restore Lorvane Database"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(u"Restoring a database from a backup file means that all current data in Lorvane "
                           "database will be overwritten by data that may be older."_s,
                           this));
    layout->addWidget(Text(u"IMPORTANT NOTE:"_s, this, true));
    layout->addWidget(Text(u"If you are sure this is what you want to do, select the backup file you have "
                           "previosuly created and click \"Restore\"."_s,
                           this));
    layout->addWidget(Text(u"ALSO:"_s, this, true));
    layout->addWidget(
        Text(u"If you are using Lorvane on a network, before starting the restore procedure, make "
             "sure no users are currently using Lorvane. Otherwise, restore will fail."_s,
             this));
    auto* fileLabel = new QLabel(u"Backup file from which to restore the database:"_s, this);
    layout->addWidget(fileLabel);
    auto* fileRow = new QHBoxLayout;
    edFile = new QLineEdit(this);
    edFile->setObjectName(u"edFile"_s);
    fileLabel->setBuddy(edFile);
    btnBrowseFile = new TResBitBtn(u"Browse..."_s, this);
    btnBrowseFile->setObjectName(u"btnBrowseFile"_s);
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btnBrowseFile);
    layout->addLayout(fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnRestore = new TResBitBtn(u"Restore"_s, this);
    btnRestore->setObjectName(u"btnRestore"_s);
    btnRestore->setStatusTip(u"Start restoring the database"_s);
    btnCancel = new TResBitBtn(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (TResBitBtn* button : {btnRestore, btnCancel}) {
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(btnBrowseFile, &QPushButton::clicked, this, &TFrmRestoreDatabase::btnBrowseFileClick);
    connect(btnRestore, &QPushButton::clicked, this, &TFrmRestoreDatabase::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With the size fixed, a stored placement can move the dialog but not resize it.
    setFixedSize(440, sizeHint().height());
    // Focus starts on Cancel, so a Space pressed at once closes the dialog instead of starting the
    // restore.
    btnCancel->setFocus();
    // Must follow the creation of edFile, which the override below fills.
    FormCreate();
}

TFrmRestoreDatabase::~TFrmRestoreDatabase()
{
    // Called while the object is still of this class; the base destructor's second call then finds
    // the form already destroyed and does nothing.
    DestroyForm();
}

void TFrmRestoreDatabase::FormCreate()
{
    TFrmPersistent::FormCreate();
    // Only a starting mask: btnRestoreClick refuses a name with an asterisk, so the user has to
    // pick or type a real file.
    edFile->setText(BackupFolder() + u"*.dat"_s);
}

void TFrmRestoreDatabase::btnBrowseFileClick()
{
    BrowseForFileIntoEdit(StringResources::SBackupFilesFilter(), BackupFolder(), edFile);
}

void TFrmRestoreDatabase::btnRestoreClick()
{
    const QString name = edFile->text().trimmed();
    // Catches the untouched mask, an empty field, a folder and a missing file before the database
    // is touched.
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
    if (!RunDatabaseRequest(
            [&](TdmConnection& Gateway) { Gateway.RestoreDatabase(name, TdmConnection::LorvaneDatabase); }))
        return;
    FRestored = true;
    MessageDlg(StringResources::SDatabaseRestored(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    accept();
}

bool ShowRestoreDatabase(QWidget* Owner)
{
    // The owner may be destroyed while the dialog runs and take the form with it. The pointer is
    // then null: the result is false and the delete does nothing.
    const QPointer<TFrmRestoreDatabase> form = new TFrmRestoreDatabase(Owner);
    form->exec();
    const bool restored = form && form->Restored();
    delete form.data();
    // The restart waits until the form is deleted, as its destructor is what saves the placement.
    if (restored)
        TLorvaneProgram::RestartProgram();
    return restored;
}
