/*
 * Asks for a folder and has the database connection write a time-stamped copy there. The folder
 * text is filled from the main module's setting when the form is created and stored back both when
 * Backup is clicked and when the form goes. A click runs in sequence: store the folder, require an
 * absolute path, run the guarded request, then report and close. A failure at either check leaves
 * the dialog open with its text intact.
 */
#include "fBackupDatabase.h"

#include "CtrlUtil.h"
#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "ShellUtils.h"
#include "StrLib.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "dMainVL.h"
#include "uDatabaseRequests.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 58;
} // namespace

TfrmBackupDatabase::TfrmBackupDatabase(TdmMain& Main, QWidget* Parent) : TFrmPersistent(Parent), FMain(Main)
{
    QVBoxLayout* layout = NewDialogHead(
        *this, u"frmBackupDatabase"_s, u"Backup Lorvane Database"_s, HelpContext,
        u"Click \"Backup\" if you wish to create a backup copy of Lorvane database. You can use this backup "
        "file to restore the entire database if you accidentally lose your data. Please note that this "
        "procedure may last several seconds (even minutes, if your database is very large!)"_s);
    // AddBrowseRow returns the edit and sets btnBrowseFolder through its reference parameter, so
    // this must come before the button is connected below.
    edFolder = AddBrowseRow(layout, u"Folder in which to create the backup copy:"_s, u"edFolder"_s,
                            u"btnBrowseFolder"_s, btnBrowseFolder);
    chOpenFolder = new QCheckBox(u"Open backup folder after backup"_s, this);
    chOpenFolder->setObjectName(u"chOpenFolder"_s);
    layout->addWidget(chOpenFolder);
    btnBackup = DialogButton(u"Backup"_s, u"btnBackup"_s, this, u"Start backing up the database"_s);
    btnCancel = DialogButton(u"Cancel"_s, u"btnCancel"_s, this);
    layout->addLayout(ButtonRow({btnBackup, btnCancel}));
    connect(btnBrowseFolder, &QPushButton::clicked, this, &TfrmBackupDatabase::btnBrowseFolderClick);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmBackupDatabase::btnBackupClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FixDialogWidth(*this, 440);
    btnCancel->setFocus();
    // Must follow the creation of edFolder, because the FormCreate override writes into it.
    FormCreate();
}

TfrmBackupDatabase::~TfrmBackupDatabase()
{
    // Started from this destructor so that the FormDestroy override is still reachable and
    // edFolder, which it reads, is still alive.
    DestroyForm();
}

QString TfrmBackupDatabase::BackupFileName(const QString& Folder, const QDateTime& Moment)
{
    // Plain concatenation, so Folder must already end in a separator. For "D:/Copies/" and 5 March
    // 2024, 14:07 the result is "D:/Copies/LorvaneBackup_20240305_1407.dat". The stamp stops at
    // minutes, so two backups in the same minute get the same name.
    return Folder + u"LorvaneBackup_"_s + ShortTimeStamp(Moment) + u".dat"_s;
}

void TfrmBackupDatabase::FormCreate()
{
    TFrmPersistent::FormCreate();
    edFolder->setText(FMain.BackupFolder());
}

void TfrmBackupDatabase::FormDestroy()
{
    // The setting is stored before the base class tears down, and without regard to how the dialog
    // was closed, so a folder typed before Cancel is kept too.
    FMain.SetFolder(TAppFolder::Backup, TypedFolder());
    TFrmPersistent::FormDestroy();
}

QString TfrmBackupDatabase::TypedFolder() const
{
    return AddTrailingBackslash(edFolder->text().trimmed());
}

void TfrmBackupDatabase::btnBrowseFolderClick()
{
    BrowseForFolderIntoEdit(edFolder->text().trimmed(), edFolder, StringResources::SSelectBackupFolder(), {});
}

void TfrmBackupDatabase::btnBackupClick()
{
    const QString folder = TypedFolder();
    // Stored before the path is checked, so even a folder refused below becomes the setting.
    FMain.SetFolder(TAppFolder::Backup, folder);
    // A folder named relative to the program's current folder, or none, could put the copy anywhere.
    if (!QDir::isAbsolutePath(folder)) {
        MessageDlg(StringResources::SBackupFolderNotAbsolute().arg(edFolder->text().trimmed()),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
        return;
    }
    // The name is built once, so the request and the final message refer to the same file even if
    // the minute changes in between.
    const QString fileName = BackupFileName(folder, QDateTime::currentDateTime());
    if (!RunDatabaseRequest(FMain.Connection(), [&](TdmConnection& Gateway) {
            Gateway.BackupDatabase(fileName, TdmConnection::LorvaneDatabase);
        }))
        return;
    // Opening the folder takes the place of the success message; the user gets one or the other.
    if (chOpenFolder->isChecked())
        ShellOpenFile(folder);
    else
        MessageDlg(StringResources::SDatabaseBackedUp().arg(QDir::toNativeSeparators(fileName)),
                   TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    accept();
}

void ShowBackupDatabase(TdmMain& Main, QWidget* Owner)
{
    ExecAndFree(new TfrmBackupDatabase(Main, Owner));
}
