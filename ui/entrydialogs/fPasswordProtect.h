#pragma once

#include "fPersistent.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class TResBitBtn;

// What both password dialogs are made of.
namespace PasswordForms {
// An edit that shows "*" for each character typed.
QLineEdit* NewPasswordEdit(QWidget* Form, const QString& Name);
QLabel* NewNotice(QWidget* Form, const QString& Name, const QString& Text);
// OK (the default button) and Cancel (which cancels) below the rows of Layout; the form keeps the size
// its contents ask for.
void FinishDialog(TFrmPersistent* Form, QVBoxLayout* Layout, TResBitBtn*& OK, TResBitBtn*& Cancel);
} // namespace PasswordForms

// True when Password fits an entry's archive (a longer one would have to be cut); else a warning says
// how long a password may be.
bool CheckPasswordLength(const QString& Password);

// The dialog that asks a new password of an entry, typed twice. It does not keep the password: the
// caller hands it to the entry.
class TFrmPasswordProtect final : public TFrmPersistent
{
    Q_OBJECT

public:
    explicit TFrmPasswordProtect(QWidget* Parent = nullptr);

    // The password exactly as typed.
    QString Password() const;
    // OK: two texts that differ (letter case and blanks counting) are refused with a warning; a
    // password of blanks only keeps the dialog open without one, one that is too long with the warning
    // of CheckPasswordLength; else the dialog closes with OK.
    void btnOKClick();

    QLabel* laNotice1 = nullptr;
    QLabel* laNotice2 = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edRetypePassword = nullptr;
    TResBitBtn* btnOK = nullptr;
    TResBitBtn* btnCancel = nullptr;
};
