/*
 * Builds the form that mails the selected entries and the login dialog it may need, and sends the
 * message. FormShow empties the recipient fields and loads their histories; btnSendClick checks
 * the input, has BuildMessage collect it and passes it to Send, which repeats the attempt with a
 * new login as long as the user supplies one. User and password stay in the form's fields between
 * attempts. FSent is set by a successful send and decides whether FormDestroy saves the histories.
 */
#include "fMailEntries.h"

#include "FormKit.h"
#include "MessageDlg.h"
#include "ModalDialogs.h"
#include "MruListControls.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "bClasses.h"
#include "dMainVL.h"
#include "mail/SmtpClient.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 57;

// Scope 0 of the combo histories: this user, on all computers.
constexpr int HistoryScope = 0;
// Limits the connecting to one second.
constexpr int ConnectTimeoutMs = 1000;
const QString BodyCharset = u"UTF-8"_s;

// With NoInsert, pressing Enter in the field adds nothing to its list; addresses get there from
// the stored history and after a successful send.
QComboBox* HistoryCombo(QWidget* Parent, const QString& Name, const QString& Hint)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setStatusTip(Hint);
    return combo;
}

// Loading, adding to and saving the histories all go through this list, so a further recipient
// field has to be added here to take part in them.
QList<QComboBox*> Recipients(const TfrmMailEntries& Form)
{
    return {Form.coTo, Form.coCC, Form.coBCC};
}
} // namespace

// ---- TfrmMailEntries --------------------------------------------------------------------------------

TfrmMailEntries::TfrmMailEntries(TdmMain& Main, QWidget* Parent) : TFrmStatusBar(Parent), FMain(Main)
{
    setObjectName(u"frmMailEntries"_s);
    setWindowTitle(u"E-mail selected entries"_s);
    setProperty("HelpContext", HelpContext);
    resize(560, 440);

    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    coTo = HistoryCombo(fields, u"coTo"_s, u"Enter the e-mail addresses of the recipient(s) here"_s);
    coCC = HistoryCombo(fields, u"coCC"_s,
                        u"Enter the e-mail addresses of the \"carbon copy\" recipient(s) here"_s);
    coBCC = HistoryCombo(fields, u"coBCC"_s,
                         u"Enter the e-mail addresses of the \"blind carbon copy\" recipient(s) here"_s);
    edSubject = new QLineEdit(fields);
    edSubject->setObjectName(u"edSubject"_s);
    edSubject->setStatusTip(u"Enter the e-mail subject here"_s);
    meBody = new QPlainTextEdit(fields);
    meBody->setObjectName(u"meBody"_s);
    meBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meBody->setStatusTip(u"Type the text (body) of the message here"_s);
    // Counts up with the fields and stands at 4 after the loop, so the body takes the row below
    // the subject, across both columns, and all spare height.
    int row = 0;
    for (const auto& [caption, field] : {std::pair<QString, QWidget*>{u"To:"_s, coTo},
                                         {u"CC:"_s, coCC},
                                         {u"BCC:"_s, coBCC},
                                         {u"Subject:"_s, edSubject}}) {
        auto* label = new QLabel(caption, fields);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(meBody, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    AddAboveHintBar(fields, 1);

    auto* actions = new QWidget(this);
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(9, 0, 9, 6);
    laStatus = new QLabel(u"Status:"_s, actions);
    laStatus->setObjectName(u"laStatus"_s);
    btnSend = NewResButton(actions, {.Name = u"btnSend"_s,
                                     .Caption = u" Send !"_s,
                                     .Hint = u"Sends the selected entries to the specified recipients"_s,
                                     .Picture = u"BMP_LETTER_CLOSED_NORMAL"_s,
                                     .OnClick = [this] { btnSendClick(); }});
    btnCancel = NewResButton(actions, {.Name = u"btnCancel"_s,
                                       .Caption = u"Exit"_s,
                                       .Hint = u"Exits without e-mailing entries"_s,
                                       .OnClick = [this] { reject(); }});
    // The stretch gives the label the free width and keeps the buttons at the right.
    buttons->addWidget(laStatus, 1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    AddAboveHintBar(actions);

    paStatus = new QFrame(this);
    paStatus->setObjectName(u"paStatus"_s);
    auto* status = new QVBoxLayout(paStatus);
    status->setContentsMargins(9, 0, 9, 6);
    status->addWidget(new QLabel(u"Status:"_s, paStatus));
    meStatus = new QPlainTextEdit(paStatus);
    meStatus->setObjectName(u"meStatus"_s);
    meStatus->setReadOnly(true);
    meStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meStatus->setFixedHeight(72);
    status->addWidget(meStatus);
    AddAboveHintBar(paStatus);

    // Comes last, when all controls exist. A call from the constructor reaches this class's
    // FormCreate, not one of a derived class.
    FormCreate();
}

TfrmMailEntries::~TfrmMailEntries()
{
    // FormDestroy reads FSent and the combos, so it has to run before this destructor ends; after
    // that, the version in this class is out of reach.
    DestroyForm();
}

void TfrmMailEntries::FormCreate()
{
    FSent = false;
    TFrmStatusBar::FormCreate();
}

// Subject and body are not touched here; only the recipients and the status display start empty.
void TfrmMailEntries::FormShow()
{
    TFrmStatusBar::FormShow();
    laStatus->clear();
    paStatus->hide();
    for (QComboBox* combo : Recipients(*this)) {
        LoadComboHistory(combo, HistoryScope);
        // The history is offered, never filled in: a message goes only to the recipients typed or picked.
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
}

// Without a successful send the stored histories stay as they were, so mistyped addresses of a
// failed attempt are not kept.
void TfrmMailEntries::FormDestroy()
{
    TFrmStatusBar::FormDestroy();
    if (FSent)
        for (QComboBox* combo : Recipients(*this))
            SaveComboHistory(combo, HistoryScope);
}

// The sender comes from the main data module and the attachments from FAttachments; the rest is
// read from the controls at the moment of the call. btnSendClick calls this inside its try block,
// so an Exception from parsing an address ends up in the status text.
TMailMessage TfrmMailEntries::BuildMessage() const
{
    TMailMessage message;
    message.From = MailAddress::Parse(FMain.FMailAddress);
    message.To = MailAddress::ParseList(coTo->currentText());
    message.Cc = MailAddress::ParseList(coCC->currentText());
    message.Bcc = MailAddress::ParseList(coBCC->currentText());
    message.Subject = edSubject->text();
    message.Body = meBody->toPlainText();
    message.Charset = BodyCharset;
    message.Attachments = FAttachments;
    return message;
}

// Returns whether the message went over an encrypted connection. The loop ends by a successful
// send, by an error a login cannot cure, or by a cancelled login; the last two leave as the mail
// error.
bool TfrmMailEntries::Send(const TMailMessage& Message, TSmtpOptions& Options, const QString& Server)
{
    for (;;) {
        // Set anew in each round, because the login dialog below changes both fields. The first
        // round uses what an earlier click left in them.
        Options.User = FUser;
        Options.Password = FPassword;
        try {
            // Lives only inside the try block, so the hourglass is gone before the handler opens
            // the login dialog.
            const TCursorRestore busy(crHourGlass);
            return SmtpClient::Send(Message, Options).Encrypted;
        } catch (const EMailError& error) {
            // Errors of the other kinds lead to the login dialog; this kind goes straight to
            // btnSendClick.
            if (error.Kind() == EMailError::TKind::Other)
                throw;
            // Dropped before the dialog opens, so that cancelling it does not leave the refused
            // password for the next click.
            FPassword.clear();
            // Proposes the user name tried last, or the sender's address when there was none.
            const QString user = FUser.isEmpty() ? Message.From.Address : FUser;
            TfrmMailLogin login(Server, user, this);
            // Rethrows the mail error that opened the dialog, so the status text shows the reason
            // and not just a cancellation.
            if (RunModal(login) != QDialog::Accepted)
                throw;
            FUser = login.edUser->text();
            FPassword = login.edPassword->text();
        }
    }
}

// Only the subject and the first recipient field are required; CC and BCC may stay empty.
void TfrmMailEntries::btnSendClick()
{
    if (edSubject->text().trimmed().isEmpty() || coTo->currentText().trimmed().isEmpty()) {
        MessageDlg(StringResources::SMailSubjectOrRecipientMissing(), TMsgDlgType::mtInformation,
                   TMsgDlgBtn::mbOK, this);
        return;
    }
    paStatus->show();
    meStatus->clear();
    // Send keeps this thread busy, so the panel just shown would not appear before the end; the
    // layout is applied and the form painted at once.
    FormLayout()->activate();
    repaint();
    try {
        const QString host = FMain.FMailSmtpHost.trimmed();
        TSmtpOptions options;
        // Stands inside the try block, so an Exception about the server's name is shown as a
        // status text like a failed send.
        options.Server = SmtpClient::ParseServer(host);
        options.ConnectTimeoutMs = ConnectTimeoutMs;
        options.CertificatesFile = CertificatesFile;
        const bool encrypted = Send(BuildMessage(), options, host);
        // Reached only when Send has returned, so addresses of a failed attempt do not enter the
        // lists.
        for (QComboBox* combo : Recipients(*this))
            AddComboHistoryItem(combo, combo->currentText());
        FSent = true;
        laStatus->setText(StringResources::SMailSent());
        // An encrypted send needs no more than the short status line; otherwise the panel stays
        // open with a notice that names the server.
        if (encrypted)
            paStatus->hide();
        else
            meStatus->setPlainText(StringResources::SMailSentInClear().arg(host));
        // Prevents a second send of the same message. After an error this line is not reached, so
        // the button stays usable for another try.
        btnSend->setEnabled(false);
    } catch (const Exception& error) {
        meStatus->setPlainText(StringResources::SMailError().arg(error.Message()));
    }
}

// ---- TfrmMailLogin ----------------------------------------------------------------------------------

TfrmMailLogin::TfrmMailLogin(const QString& Server, const QString& User, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"frmMailLogin"_s);
    setWindowTitle(u"Mail server login"_s);
    auto* layout = new QGridLayout(this);
    laPrompt =
        new QLabel(u"The mail server %1 asks for a login. The password is used for sending only and is "
                   "never stored."_s.arg(Server),
                   this);
    laPrompt->setObjectName(u"laPrompt"_s);
    laPrompt->setWordWrap(true);
    layout->addWidget(laPrompt, 0, 0, 1, 2);
    // Starts with the name Send proposes; the password field starts empty.
    edUser = new QLineEdit(User, this);
    edUser->setObjectName(u"edUser"_s);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    // Row 0 holds the prompt. After the two fields the counter stands at 3, the row of the
    // buttons.
    int row = 1;
    for (const auto& [caption, field] :
         {std::pair<QString, QLineEdit*>{u"User:"_s, edUser}, {u"Password:"_s, edPassword}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row++, 1);
    }
    // Accepting only closes the dialog; Send then reads both fields from it, while it still
    // exists.
    btnOK = NewResButton(this, {.Name = u"btnOK"_s, .Caption = u"OK"_s, .OnClick = [this] { accept(); }});
    btnOK->setDefault(true);
    btnCancel =
        NewResButton(this, {.Name = u"btnCancel"_s, .Caption = u"Cancel"_s, .OnClick = [this] { reject(); }});
    layout->addLayout(NewButtonRow({btnOK, btnCancel}), row, 0, 1, 2);
    // OK needs a user name that is not blank; an empty password is accepted.
    const auto enable = [this] { btnOK->setEnabled(!edUser->text().trimmed().isEmpty()); };
    connect(edUser, &QLineEdit::textChanged, this, enable);
    // The name given to the constructor was set before the signal was connected, so the button's
    // first state has to be worked out by hand.
    enable();
    (User.isEmpty() ? edUser : edPassword)->setFocus();
}
