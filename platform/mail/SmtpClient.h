#pragma once

#include "mail/MimeMessage.h"

#include <QString>

// Where mail goes: an SMTP server by host name or address.
struct TSmtpServer
{
    enum class TScheme
    {
        Smtp, // plain SMTP, upgraded with STARTTLS whenever the server offers it
        Smtps // TLS from the first byte
    };
    TScheme Scheme = TScheme::Smtp;
    QString Host; // a host name (in its ASCII form), an IPv4 address or an IPv6 address without brackets
    int Port = 25;
};

// How a message is sent.
struct TSmtpOptions
{
    TSmtpServer Server;
    // The login, used only when User is given, and then only over an encrypted connection: a server
    // that offers no TLS is refused rather than given the password in clear. The password is handed
    // to the exchange alone, never written anywhere.
    QString User;
    QString Password;
    // The longest wait for the TCP connection alone (per address of the host).
    int ConnectTimeoutMs = 10000;
    // The longest wait for any answer of the server (its greeting and every reply up to the login
    // included), and for any progress while the message goes out.
    int ResponseTimeoutSeconds = 60;
    // A file of certificates (PEM) trusted in place of the system's; empty: the system's. The server's
    // certificate and name are always checked.
    QString CertificatesFile;
};

// How the message went.
struct TSmtpResult
{
    bool Encrypted = false; // false: the whole exchange, message included, ran in clear
};

// Sending mail with libcurl's SMTP.
namespace SmtpClient {
// The server a text names: "host", "host:port", "[IPv6]:port", or the same after "smtp://" or
// "smtps://"; an international host name is taken in its ASCII form. Without a port, 25 for smtp and
// 465 for smtps. Throws EMailError for another scheme, a user, a path, a bad port, and a host that
// is neither a host name nor an address.
TSmtpServer ParseServer(const QString& Text);

// Sends Message through the server of Options and waits for the end of the exchange. Before any
// connection it checks the message (see TMimeMessage) and the server (as ParseServer does); then it
// sends, with STARTTLS whenever the server offers it and the server's certificate checked. Throws
// EMailError when the message is not sent: the server's refusal (a refused recipient, the sender, the
// login, the message) carries the server's reply text.
TSmtpResult Send(const TMailMessage& Message, const TSmtpOptions& Options);
} // namespace SmtpClient
