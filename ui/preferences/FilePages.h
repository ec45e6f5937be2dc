#pragma once

// The pages of "Files and folders": temporary files and the application folders.

#include "PreferencesPage.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// ---- "Temporary files"
struct TTemporaryFilesControls
{
    QGroupBox* gbCleanUpTemp = nullptr;
    QRadioButton* rbCleanupOnEntryClose = nullptr;
    QRadioButton* rbCleanupOnAppTerminate = nullptr;
    QRadioButton* rbCleanupOnAppStart = nullptr;
    QLabel* laCleanupOnEntryClose = nullptr;
    QLabel* laCleanupOnAppTerminate = nullptr;
    QLabel* laCleanupOnAppStart = nullptr;
};

class TTemporaryFilesPage final : public TPreferencesPage
{
public:
    TTemporaryFilesPage(TPreferencesContext& Context, TTemporaryFilesControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

private:
    // Only the explanation of the chosen clean-up shows.
    void rbCleanupClick();

    TTemporaryFilesControls& C;
    QButtonGroup* FCleanup = nullptr; // ids: the "Cleanup temporary files" values
};

// ---- "Application folders"
struct TFoldersControls
{
    QFrame* paFolders = nullptr;
    QLineEdit* edMonitoredFolder = nullptr;
    QPushButton* btnMonitoredFolder = nullptr;
    QLineEdit* edExtractFolder = nullptr;
    QPushButton* btnExtractFolder = nullptr;
    QLabel* laOKToChangeExtractFolder = nullptr;
    QLabel* laCannotChangeExtractFolder = nullptr;
    QLineEdit* edExportFolder = nullptr;
    QPushButton* btnExtportFolder = nullptr;
    QPushButton* btnClearExportFolder = nullptr;
};

class TFoldersPage final : public TPreferencesPage
{
public:
    TFoldersPage(TPreferencesContext& Context, TFoldersControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    // Raises Exception on a folder that does not exist or is the root or the home folder; a folder
    // locked while entries are open keeps its value.
    void Save(TPreferencesCopy& Copy) override;

private:
    void BrowseFolderInto(QLineEdit* Edit, const QString& Caption, const QString& Prompt);
    // Empties the export folder, after a question.
    void btnClearExportFolderClick();

    TFoldersControls& C;
};
