#pragma once

#include <QDialog>

class QKeyEvent;
class TResBitBtn;
class TdmConnection;

// Compacts the database of its gateway on "Compact !" and closes, after a success and after an error
// alike. F1 opens its help page.
class TFrmShrinkDatabase final : public QDialog
{
    Q_OBJECT

public:
    // Gateway must outlive the dialog.
    explicit TFrmShrinkDatabase(TdmConnection& Gateway, QWidget* Parent = nullptr);

    // Compacts under the busy cursor, then tells the outcome; the dialog closes with Accepted.
    void btnSaveClick();

    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    TdmConnection& FGateway;
};

// The dialog over Owner on Gateway, modal, freed when it closes.
void ShowShrinkDatabase(TdmConnection& Gateway, QWidget* Owner);
