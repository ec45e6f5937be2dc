#pragma once

#include <QDialog>

class QKeyEvent;
class TResBitBtn;

// Compacts the database on "Compact !" and closes, after a success and after an error alike. F1 opens
// its help page.
class TFrmShrinkDatabase final : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmShrinkDatabase(QWidget* Parent = nullptr);

    // Compacts under the busy cursor, then tells the outcome; the dialog closes with Accepted.
    void btnSaveClick();

    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

// The dialog over Owner, modal, freed when it closes.
void ShowShrinkDatabase(QWidget* Owner);
