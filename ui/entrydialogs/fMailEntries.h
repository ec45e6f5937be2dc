#pragma once

#include "fStatusBar.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TResBitBtn;
class TdmMain;
struct TMailMessage;
struct TSmtpOptions;

// The dialog that sends prepared entry files by e-mail. The caller hands it the files to attach and puts
// the text into meBody; the user fills the recipients and the subject and sends. The sender is the
// setting "Mail address" of its main data module, the server its setting "Mail SMTP host" ("host",
// "host:port", "smtps://host"), both read at each send. Each send builds the message anew, so every file
// goes once; the exchange uses STARTTLS whenever the server offers it, and a send that ran in clear is
// noted in the status panel. When the server asks for a login, the user is asked for one
// (TfrmMailLogin); it is kept for the dialog's further sends and never stored. After a send, the three
// recipient histories keep the texts used, saved when the dialog goes.
class TfrmMailEntries final : public TFrmStatusBar
{
    Q_OBJECT

public:
    // Main: the module whose mail settings the dialog sends with; it must outlive the dialog.
    explicit TfrmMailEntries(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmMailEntries() override;

    // The files to attach, full names, in order.
    void SetAttachments(const QStringList& Files) { FAttachments = Files; }
    // True once a message was sent.
    bool Sent() const noexcept { return FSent; }

    // Checks the subject and the recipient, then sends; the outcome shows in laStatus and meStatus.
    void btnSendClick();

    // A file of certificates (PEM) trusted in place of the system's for the server's certificate;
    // empty: the system's.
    QString CertificatesFile;

    QComboBox* coTo = nullptr;
    QComboBox* coCC = nullptr;
    QComboBox* coBCC = nullptr;
    QLineEdit* edSubject = nullptr;
    QPlainTextEdit* meBody = nullptr;
    TResBitBtn* btnSend = nullptr;
    TResBitBtn* btnCancel = nullptr;
    QLabel* laStatus = nullptr;
    QFrame* paStatus = nullptr;
    QPlainTextEdit* meStatus = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    TMailMessage BuildMessage() const;
    // Sends, asking for a login as long as the server asks for one and the user gives one; answers
    // whether the exchange was encrypted.
    bool Send(const TMailMessage& Message, TSmtpOptions& Options, const QString& Server);

    TdmMain& FMain;
    QStringList FAttachments;
    bool FSent = false;
    QString FUser;
    QString FPassword;
};

// The login the mail server asks for: the user name (first the sender's address) and the password,
// which is typed hidden. OK needs a user name.
class TfrmMailLogin final : public QDialog
{
    Q_OBJECT

public:
    TfrmMailLogin(const QString& Server, const QString& User, QWidget* Parent = nullptr);

    QLabel* laPrompt = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    TResBitBtn* btnOK = nullptr;
    TResBitBtn* btnCancel = nullptr;
};
