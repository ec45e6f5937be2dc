#pragma once

#include "fStatusBar.h"

class QPlainTextEdit;
class TResBitBtn;

// The quick-note dialog: the user types a text that becomes a text file of an entry. Save is enabled
// while the text holds more than blanks and line breaks; Exit (Esc) cancels.
class TFrmQuickNote final : public TFrmStatusBar
{
    Q_OBJECT

public:
    explicit TFrmQuickNote(QWidget* Parent = nullptr);
    ~TFrmQuickNote() override;

    QString Text() const;
    // Puts the whole text on the clipboard as text.
    void CopyTextToClipboard() const;

    QPlainTextEdit* meText = nullptr;
    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;

private:
    void meTextChange();
};
