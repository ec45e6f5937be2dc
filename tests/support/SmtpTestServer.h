#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <memory>

class QSslSocket;
class QThread;

// A small SMTP server on 127.0.0.1 for tests, on a port of its own, in a thread of its own (so a test
// may send through it with a blocking client). It takes one connection at a time and keeps what it
// received: commands, logins and messages.
//
// It speaks EHLO (and HELO), STARTTLS or TLS from the start with the test certificate, AUTH PLAIN
// and LOGIN, MAIL, RCPT, DATA, RSET, NOOP and QUIT. With a login configured it offers AUTH and
// refuses MAIL until the client has logged in; recipients can be refused with a reply of the test's
// choosing.
class TSmtpTestServer final
{
public:
    enum class TTls
    {
        None,     // no TLS at all: STARTTLS is not offered
        StartTls, // offered after EHLO
        Implicit  // TLS from the first byte (smtps)
    };
    struct TConfig
    {
        TTls Tls = TTls::None;
        QByteArray User; // when given: AUTH offered, and MAIL needs this login
        QByteArray Password;
        QMap<QByteArray, QByteArray> Refused; // recipient address in lower case -> the whole reply line
        int GreetingDelayMs = 0;              // how long the server waits before its greeting
    };
    struct TReceived
    {
        QByteArray MailFrom;
        QList<QByteArray> Recipients;
        QByteArray Data; // as sent, CRLF kept, the dot-stuffing undone, without the final "."
        bool Encrypted = false;
        QByteArray User; // the login given before, when there was one
        QByteArray Password;
    };

    TSmtpTestServer();
    explicit TSmtpTestServer(TConfig Config);
    ~TSmtpTestServer();
    TSmtpTestServer(const TSmtpTestServer&) = delete;
    TSmtpTestServer& operator=(const TSmtpTestServer&) = delete;

    quint16 Port() const { return FPort; }
    int Connections() const;
    // The verb of each command received, in order ("EHLO", "STARTTLS", "AUTH", ...).
    QList<QByteArray> Commands() const;
    QList<TReceived> Messages() const;

private:
    void Run();
    void Session(QSslSocket& Socket);

    TConfig FConfig;
    quint16 FPort = 0;
    QSemaphore FListening;
    std::atomic_bool FStop = false;
    std::unique_ptr<QThread> FThread;
    mutable QMutex FMutex;
    int FConnections = 0;
    QList<QByteArray> FCommands;
    QList<TReceived> FMessages;
};

// A self-signed certificate for "localhost" and 127.0.0.1 with its key, made with the openssl program
// once per test program (in a temporary folder that lives as long as the program).
struct TTestCertificate
{
    QString CertificateFile;
    QString KeyFile;
};
const TTestCertificate& LocalhostCertificate();
