#pragma once

#include <QDialog>
#include <QString>

class QLabel;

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
