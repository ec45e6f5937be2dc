#pragma once

#include "fPersistent.h"

class QLabel;
class QLineEdit;
class TResBitBtn;

// The dialog that asks the password of a protected entry before it is opened. A password too long for
// an archive is refused with the warning of CheckPasswordLength.
class TFrmRequestPassword final : public TFrmPersistent
{
    Q_OBJECT

public:
    // Names the entry of Code and Title.
    TFrmRequestPassword(int Code, const QString& Title, QWidget* Parent = nullptr);

    QString Password() const;
    void btnOKClick();

    QLabel* laEntry = nullptr;
    QLabel* laNotice = nullptr;
    QLineEdit* edPassword = nullptr;
    TResBitBtn* btnOK = nullptr;
    TResBitBtn* btnCancel = nullptr;
};
