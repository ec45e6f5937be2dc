#pragma once

#include "fPersistent.h"

class QLineEdit;
class TResBitBtn;

// Replaces the database with a backup file chosen in edFile, which starts as the backup folder and
// "*.dat". The file is checked by the restore itself, which refuses anything but a whole Lorvane
// database and then changes nothing; entries open in editors refuse the restore before it starts.
class TFrmRestoreDatabase final : public TFrmPersistent
{
    Q_OBJECT

public:
    explicit TFrmRestoreDatabase(QWidget* Parent = nullptr);
    ~TFrmRestoreDatabase() override;

    // An open-file dialog for backup files, starting at the file of edFile or the backup folder.
    void btnBrowseFileClick();
    // The restore, under the busy cursor, from an existing file named without wildcards, while no
    // entry is open; then the success is told and the dialog closes with Accepted (it does only
    // then). A refusal or an error is shown and the dialog stays open.
    void btnRestoreClick();

    QLineEdit* edFile = nullptr;
    TResBitBtn* btnBrowseFile = nullptr;
    TResBitBtn* btnRestore = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void FormCreate() override;
};

// The dialog over Owner, modal, freed when it closes. After a restore the program starts again
// (TLorvaneProgram::RestartProgram), so nothing it holds of the former database is used or written
// back. True when the database was restored.
bool ShowRestoreDatabase(QWidget* Owner);
