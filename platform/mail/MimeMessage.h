#pragma once

#include "mail/MailAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// What one e-mail message holds.
struct TMailMessage
{
    TMailAddress From;
    QList<TMailAddress> To;
    QList<TMailAddress> Cc;
    QList<TMailAddress> Bcc; // in the envelope only, never in a header
    QString Subject;
    QString Body;
    // The character set wanted for the body ("ISO-8859-7"). The body is written in UTF-8 instead when
    // this is empty or unknown, is no superset of ASCII, or lacks a character of the body.
    QString Charset;
    QStringList Attachments; // files, attached under their own names in this order
};

// A message in Internet form, made to be read in pieces: the headers and the text are built at once,
// each attached file is read and encoded only when the reader reaches it, a piece at a time, so no
// file is ever held in memory whole.
//
// Headers hold ASCII alone: names and a subject with other characters are written as encoded words
// in UTF-8, file names also as an extended parameter; every line ends with CRLF and stays short. The
// text and the files are base64. Without files the message is the text alone; with files it is
// multipart/mixed, the text first.
class TMimeMessage final
{
public:
    // Checks Message and builds its headers: throws EMailError for a sender or recipient that is not
    // a plain mailbox (see MailAddress::Check), a control character or line break in the subject or
    // an attached file's name, a message without recipients, and a file that cannot be read.
    explicit TMimeMessage(const TMailMessage& Message);
    ~TMimeMessage();
    TMimeMessage(const TMimeMessage&) = delete;
    TMimeMessage& operator=(const TMimeMessage&) = delete;

    // The character set the body is written in.
    QString BodyCharset() const { return FCharset; }
    // The envelope: the sender's address, and each recipient's address once (To, Cc, Bcc in order).
    QString Sender() const { return FSender; }
    QStringList Recipients() const { return FRecipients; }

    // Copies up to MaxSize next bytes of the message into Data and answers how many: 0 at its end, -1
    // when a file could not be read (ErrorString tells why; the message is then unusable).
    qint64 Read(char* Data, qint64 MaxSize);
    QString ErrorString() const { return FError; }

    // The rest of the message at once; throws EMailError when a file cannot be read.
    QByteArray ReadAll();

private:
    enum class TRefill
    {
        Data,
        End,
        Error
    };
    struct TSegment
    {
        QByteArray Text; // written as it is, unless File is given
        QString File;    // the file's contents, base64
    };

    TRefill Refill();
    TRefill FillFromFile();

    QString FCharset;
    QString FSender;
    QStringList FRecipients;
    QList<TSegment> FSegments;
    qsizetype FNext = 0;
    QByteArray FPending;
    qsizetype FPendingPos = 0;
    std::unique_ptr<QFile> FFile;
    QByteArray FChunk;
    QString FError;
};
