#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// Opening with the associated program, the move and copy of one entry, and the properties of a file.

// Opens a document or folder (an absolute path, or a file: URL) with its associated program, or an
// http, https or mailto address in the desktop's program for it. An executable file or a .desktop
// launcher is opened only after the user said Yes. Nothing goes through a shell. True when it was
// handed to the desktop.
bool ShellOpenFile(const QString& FileName);

// Moves SourceFolder/Name to DestinationFolder/Name, never asking; an existing target is replaced
// only when Overwrite. True when moved.
bool ShellMoveFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite = false, QString* Error = nullptr);

// Copies SourceFolder/Name (a file, or a folder with its contents) to DestinationFolder/Name, never
// asking; an existing target is replaced only when Overwrite. True when copied.
bool ShellCopyFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite = false, QString* Error = nullptr);

// Shows the properties of FileName (name, location, type, size, modification time, permissions,
// and the target of a link) in a small modal dialog.
void ShowFileProperties(const QString& FileName, QWidget* Parent = nullptr);

// The dialog of ShowFileProperties.
class TFilePropertiesDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit TFilePropertiesDialog(const QString& FileName, QWidget* Parent = nullptr);

    QLabel* laName = nullptr;
    QLabel* laFolder = nullptr;
    QLabel* laType = nullptr;
    QLabel* laSize = nullptr;
    QLabel* laModified = nullptr;
    QLabel* laPermissions = nullptr;
    QLabel* laLinkTarget = nullptr; // shown for a symbolic link only
};
