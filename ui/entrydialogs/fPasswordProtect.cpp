/*
 * Asks for a password twice and accepts it when both inputs agree, hold more than blanks and keep
 * to the length limit of the zip code. The helpers in PasswordForms make the masked inputs, the
 * wrapped notices and the button row; FinishDialog has to come after the content, since it fixes
 * the form's size from the layout.
 */
#include "fPasswordProtect.h"

#include "FormKit.h"
#include "IUiServices.h"
#include "ResBtBtn.h"
#include "StringResources.h"

#include "zip/ZipArchive.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace PasswordForms {
QLineEdit* NewPasswordEdit(QWidget* Form, const QString& Name)
{
    auto* edit = new QLineEdit(Form);
    edit->setObjectName(Name);
    edit->setEchoMode(QLineEdit::Password);
    // Without this the mask character would be the one of the platform's style.
    edit->setStyleSheet(u"lineedit-password-character: 42"_s); // "*"
    return edit;
}

QLabel* NewNotice(QWidget* Form, const QString& Name, const QString& Text)
{
    auto* label = new QLabel(Text, Form);
    label->setObjectName(Name);
    label->setWordWrap(true);
    return label;
}

void FinishDialog(TFrmPersistent* Form, QVBoxLayout* Layout, TResBitBtn*& OK, TResBitBtn*& Cancel)
{
    // OK gets no click handler here, so the form must connect its own check; Cancel needs none and
    // rejects directly. Both buttons go back through the reference parameters.
    OK = NewResButton(Form, {.Name = u"btnOK"_s, .Caption = u"OK"_s});
    OK->setDefault(true);
    Cancel = NewResButton(
        Form, {.Name = u"btnCancel"_s, .Caption = u"Cancel"_s, .OnClick = [Form] { Form->reject(); }});
    Layout->addStretch(1);
    Layout->addLayout(NewButtonRow({OK, Cancel}));
    // The width is at least 400 and the height is what the layout asks for: a hint of 320 by 210
    // gives 400 by 210.
    Form->setFixedSize(Form->sizeHint().expandedTo(QSize(400, 0)));
}
} // namespace PasswordForms

using namespace PasswordForms;

bool CheckPasswordLength(const QString& Password)
{
    // A password of exactly the maximum length passes. The warning is shown here, so a caller only
    // has to stop on false.
    if (Password.size() <= ZipArchive::MaxPasswordLength)
        return true;
    WarningBox(StringResources::SPasswordTooLong().arg(ZipArchive::MaxPasswordLength));
    return false;
}

namespace {
constexpr int HelpContext = 16;
} // namespace

TFrmPasswordProtect::TFrmPasswordProtect(QWidget* Parent) : TFrmPersistent(Parent)
{
    setObjectName(u"FrmPasswordProtect"_s);
    setWindowTitle(u"Password protection"_s);
    setProperty("HelpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    laNotice1 = NewNotice(this, u"laNotice1"_s, u"You have requested to password-protect this entry."_s);
    laNotice2 =
        NewNotice(this, u"laNotice2"_s,
                  u"Please note that, in order to view this entry at a later time, you will be requested "
                  "to provide this password, otherwise, the application will *NOT* allow you to view it."_s);
    layout->addWidget(laNotice1);
    layout->addWidget(laNotice2);
    edPassword = NewPasswordEdit(this, u"edPassword"_s);
    edRetypePassword = NewPasswordEdit(this, u"edRetypePassword"_s);
    auto* rows = new QFormLayout;
    rows->addRow(u"Password:"_s, edPassword);
    rows->addRow(u"Retype password:"_s, edRetypePassword);
    layout->addLayout(rows);
    FinishDialog(this, layout, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TFrmPasswordProtect::btnOKClick);
    FormCreate();
}

QString TFrmPasswordProtect::Password() const
{
    return edPassword->text();
}

void TFrmPasswordProtect::btnOKClick()
{
    // The texts are compared as typed, so "abc" and "abc " do not match.
    if (edPassword->text() != edRetypePassword->text()) {
        WarningBox(StringResources::SPasswordsDoNotMatch());
        return;
    }
    // Trimming serves the blank test alone: " ab " passes and keeps its spaces. A blank password
    // ends the condition before the length check. Either failure leaves the dialog open with the
    // inputs intact.
    if (Password().trimmed().isEmpty() || !CheckPasswordLength(Password()))
        return;
    accept();
}
