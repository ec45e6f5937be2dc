/*
 * Asks for the password of one protected entry: two notices stand above a masked edit, and OK
 * closes the dialog only when the typed text passes the length check, so Password() is meant to be
 * read after the dialog was accepted.
 */
#include "fRequestPassword.h"

#include "ResBtBtn.h"
#include "StringResources.h"
#include "fPasswordProtect.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PasswordForms;

namespace {
constexpr int HelpContext = 16;
} // namespace

TFrmRequestPassword::TFrmRequestPassword(int Code, const QString& Title, QWidget* Parent)
    : TFrmPersistent(Parent)
{
    setObjectName(u"FrmRequestPassword"_s);
    setWindowTitle(u"Please provide the password for this entry:"_s);
    setProperty("HelpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    laEntry =
        NewNotice(this, u"laEntry"_s, StringResources::SEntryIsPasswordProtected().arg(Code).arg(Title));
    // The title is free text: as plain text, a title like <b>x</b> shows literally instead of
    // being rendered.
    laEntry->setTextFormat(Qt::PlainText);
    laNotice =
        NewNotice(this, u"laNotice"_s,
                  u"In order to view this entry, you must provide a password, otherwise, you will *NOT* "
                  "not be able to view it."_s);
    layout->addWidget(laEntry);
    layout->addWidget(laNotice);
    edPassword = NewPasswordEdit(this, u"edPassword"_s);
    layout->addWidget(edPassword);
    // Creates both buttons, so the connection to btnOK has to follow it.
    FinishDialog(this, layout, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TFrmRequestPassword::btnOKClick);
    FormCreate();
}

QString TFrmRequestPassword::Password() const
{
    return edPassword->text();
}

void TFrmRequestPassword::btnOKClick()
{
    if (CheckPasswordLength(Password()))
        accept();
}
