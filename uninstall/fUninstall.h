#pragma once

#include "Installation.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLockFile;
class QPushButton;
class QShowEvent;

// The uninstaller's window: Uninstall removes Lorvane from this user's account, Cancel closes it and
// changes nothing.
//
// The removal, in order: refused while Lorvane runs (its single-instance lock is held; from then on the
// uninstaller holds that lock until it ends, so Lorvane cannot start meanwhile); with chRemoveDBs ticked,
// a Yes/No question first; the desktop entries of the installation; the settings file; the files the
// installation placed (read from the list in the program folder) and the folders it made; the working
// folders and the settings cache files in the data folder; with chRemoveDBs ticked, the database folder;
// then the data folder and the organisation's settings folder when they are left empty. Only what the
// program or its installation made is deleted, each folder checked first (Installation::CheckFolder).
// A kept database stays a complete database, which the wizard of a later installation adopts.
// The success message shows only when every deletion succeeded; otherwise a message lists what failed.
class TfrmUninstall final : public QWidget
{
    Q_OBJECT

public:
    // ProgramFolder: the folder of the installed programs (the uninstaller's own folder); LockFolder:
    // where Lorvane keeps its single-instance lock (tests pass their own).
    TfrmUninstall(QString ProgramFolder, QString LockFolder, QWidget* Parent = nullptr);
    ~TfrmUninstall() override;
    TfrmUninstall(const TfrmUninstall&) = delete;
    TfrmUninstall& operator=(const TfrmUninstall&) = delete;

    // The resource root of the uninstaller's icon "ICO_0", registered on first use.
    static QString Resources();

    // Whether this window holds Lorvane's lock (after an Uninstall that was not refused for it).
    bool HoldsProgramLock() const noexcept { return FLock != nullptr; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chRemoveDBs = nullptr;
    QPushButton* btnUninstall = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormCreate();
    void chRemoveDBsClick(bool Checked);
    void btnUninstallClick();
    void btnCancelClick();

    bool IsMainProgramRunning();
    void ReadInstallationDirectory();
    void DeleteShortcuts();
    void DeleteProductKey();
    void DeleteInstallationFolder();
    void ReadDataFolder();
    void DeleteWorkingFiles();
    void DeleteDatabaseFolder();
    void DeleteEmptyFolders();
    void Uninstall();

    QString FProgramFolder;
    QString FLockFolder;
    std::unique_ptr<QLockFile> FLock;
    bool FInstalled = false; // the program folder has a list of installed files
    Installation::TInstalledFiles FInstallationDirectory;
    Installation::TRemoval FRemoval;
    QString FDataFolder; // checked, with the folders above resolved; empty when missing or refused
    bool FShown = false;
};
