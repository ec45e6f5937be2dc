#pragma once

#include "fPersistent.h"

class QLineEdit;
class TResBitBtn;
class TdmMain;

// Replaces the database with a backup file chosen in edFile, which starts as the backup folder of its
// main data module and "*.dat". The file is checked by the restore itself, which refuses anything but a
// whole Lorvane database and then changes nothing; entries open in editors refuse the restore before it
// starts.
class TFrmRestoreDatabase final : public TFrmPersistent
{
    Q_OBJECT

public:
    // Main: the module whose backup folder and open entries the dialog reads; it must outlive the dialog.
    explicit TFrmRestoreDatabase(TdmMain& Main, QWidget* Parent = nullptr);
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

private:
    // Whether an entry is open in an editor, embedded or modal.
    bool AnyEntryOpen() const;

    TdmMain& FMain;
};

// The dialog over Owner on Main, modal, freed when it closes. After a restore the program starts again
// (TLorvaneProgram::RestartProgram), so nothing it holds of the former database is used or written
// back. True when the database was restored.
bool ShowRestoreDatabase(TdmMain& Main, QWidget* Owner);
