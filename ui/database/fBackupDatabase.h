#pragma once

#include "fPersistent.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class TResBitBtn;
class TdmMain;

// Writes a copy of the database into a file named by the time of the backup ("LorvaneBackup_" and
// the local date and time as yyyyMMdd_hhmm, ".dat") in the folder of edFolder, which starts as the
// setting "Backup folder" of its main data module and becomes that setting again, with a trailing "/",
// when the dialog goes, whether it backed up or not.
class TfrmBackupDatabase final : public TFrmPersistent
{
    Q_OBJECT

public:
    // Main: the module whose setting the dialog reads and writes; it must outlive the dialog.
    explicit TfrmBackupDatabase(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmBackupDatabase() override;

    // The backup file of a backup into Folder (which ends in "/") made at Moment.
    static QString BackupFileName(const QString& Folder, const QDateTime& Moment);

    // The folder picker, starting at the folder of edFolder; the folder chosen goes into edFolder.
    void btnBrowseFolderClick();
    // The backup, under the busy cursor, into a folder given by its full path. Afterwards the folder is
    // opened (chOpenFolder) or the file named, and the dialog closes; an error is shown and the dialog
    // stays open.
    void btnBackupClick();

    QLineEdit* edFolder = nullptr;
    TResBitBtn* btnBrowseFolder = nullptr;
    QCheckBox* chOpenFolder = nullptr;
    TResBitBtn* btnBackup = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    // The text of edFolder, trimmed, with a trailing "/".
    QString TypedFolder() const;

    TdmMain& FMain;
};

// The dialog over Owner on Main, modal, freed when it closes.
void ShowBackupDatabase(TdmMain& Main, QWidget* Owner);
