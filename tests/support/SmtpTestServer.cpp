/*
 * Runs a small SMTP server on localhost in a thread of its own, for tests of mail sending. Run
 * accepts connections and hands them one at a time to Session, which answers commands as the
 * configuration asks, turning to TLS and checking logins where wanted, and stores each complete
 * message. The test reads connections, commands and messages through getters that share FMutex
 * with the server thread. The constructor returns only after the attempt to listen, and the
 * destructor stops and joins the thread.
 */
#include "SmtpTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
constexpr int WaitMs = 20000;

// Hands out every connection as a QSslSocket, so that a session can turn to TLS.
class TSslTcpServer final : public QTcpServer
{
protected:
    // The base class would create a plain QTcpSocket here; Run's cast to QSslSocket relies on this
    // override.
    void incomingConnection(qintptr Descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(Descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

// The next line received, with its line break; empty when the client went away.
QByteArray ReadLine(QSslSocket& Socket)
{
    // A partial line stays in the socket's buffer until its line break arrives, and is not
    // returned if the client leaves first.
    while (!Socket.canReadLine())
        if (Socket.state() != QAbstractSocket::ConnectedState || !Socket.waitForReadyRead(WaitMs))
            return {};
    return Socket.readLine();
}

void Write(QSslSocket& Socket, const QByteArray& Lines)
{
    Socket.write(Lines + "\r\n");
    // The thread runs no event loop, so the reply has to be pushed out here; Run's abort() would
    // discard a last reply still in the buffer.
    while (Socket.bytesToWrite() > 0 && Socket.waitForBytesWritten(WaitMs)) {
    }
}

bool StartTls(QSslSocket& Socket)
{
    const TTestCertificate& certificate = LocalhostCertificate();
    QFile certificateFile(certificate.CertificateFile);
    QFile keyFile(certificate.KeyFile);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    Socket.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    // The key type has to match the elliptic curve key that LocalhostCertificate has openssl make.
    Socket.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    // The client is not asked for a certificate of its own.
    Socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    Socket.startServerEncryption();
    return Socket.waitForEncrypted(WaitMs);
}

// Cuts from the first Open to the last Close: FROM:<x> SIZE=9 gives x. An empty pair <> and text
// without brackets both give an empty array.
QByteArray Between(const QByteArray& Text, char Open, char Close)
{
    const qsizetype open = Text.indexOf(Open);
    const qsizetype close = Text.lastIndexOf(Close);
    return open >= 0 && close > open ? Text.mid(open + 1, close - open - 1) : QByteArray();
}
} // namespace

TSmtpTestServer::TSmtpTestServer() : TSmtpTestServer(TConfig()) {}

TSmtpTestServer::TSmtpTestServer(TConfig Config) : FConfig(std::move(Config))
{
    FThread.reset(QThread::create([this] { Run(); }));
    FThread->start();
    // Blocks until Run has tried to listen, so that FPort is settled before the test can use it.
    FListening.acquire();
    EXPECT_NE(FPort, 0) << "the test SMTP server could not listen";
}

TSmtpTestServer::~TSmtpTestServer()
{
    // The flag is looked at between connections, so an idle server stops within about 50 ms, while
    // a session in progress has to end first.
    FStop = true;
    FThread->wait();
}

int TSmtpTestServer::Connections() const
{
    const QMutexLocker lock(&FMutex);
    return FConnections;
}

QList<QByteArray> TSmtpTestServer::Commands() const
{
    const QMutexLocker lock(&FMutex);
    return FCommands;
}

QList<TSmtpTestServer::TReceived> TSmtpTestServer::Messages() const
{
    const QMutexLocker lock(&FMutex);
    return FMessages;
}

void TSmtpTestServer::Run()
{
    // The server is created inside the thread because Qt sockets must be used in the thread they
    // belong to.
    TSslTcpServer server;
    // Port 0 lets the system choose a free port, so servers running side by side do not collide.
    if (server.listen(QHostAddress::LocalHost, 0))
        FPort = server.serverPort();
    // Released whether listening worked or not; otherwise the constructor would wait forever. A
    // port still 0 tells it of the failure.
    FListening.release();
    while (FPort != 0 && !FStop) {
        if (!server.waitForNewConnection(50))
            continue;
        // Owning the socket here destroys it at the end of each round, before the server that is
        // its parent.
        std::unique_ptr<QSslSocket> socket(static_cast<QSslSocket*>(server.nextPendingConnection()));
        {
            const QMutexLocker lock(&FMutex);
            ++FConnections;
        }
        Session(*socket);
        socket->abort();
    }
}

void TSmtpTestServer::Session(QSslSocket& Socket)
{
    // With implicit TLS the handshake comes before the greeting; with STARTTLS the session begins
    // in plain text.
    if (FConfig.Tls == TTls::Implicit && !StartTls(Socket))
        return;
    if (FConfig.GreetingDelayMs > 0)
        QThread::msleep(static_cast<unsigned long>(FConfig.GreetingDelayMs));
    Write(Socket, "220 localhost ESMTP test server");
    TReceived message;
    QByteArray user;
    QByteArray password;
    // Sends the verdict for both mechanisms. The credentials are kept only on success, and a
    // non-empty user later marks the session as logged in.
    const auto loggedIn = [&](const QByteArray& User, const QByteArray& Password) {
        const bool right = !FConfig.User.isEmpty() && User == FConfig.User && Password == FConfig.Password;
        Write(Socket,
              right ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication credentials invalid");
        if (right) {
            user = User;
            password = Password;
        }
    };
    for (;;) {
        const QByteArray line = ReadLine(Socket).trimmed();
        // An empty line alone does not end the session; it does so only together with a lost
        // connection.
        if (line.isEmpty() && Socket.state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
        const QByteArray argument = line.mid(verb.size()).trimmed();
        {
            const QMutexLocker lock(&FMutex);
            // Only the verb is recorded, in upper case and even when it is refused. Login replies
            // and message text are read elsewhere and do not appear in the list.
            FCommands.append(verb);
        }
        if (verb == "EHLO") {
            QByteArray reply = "250-localhost greets you";
            // STARTTLS is offered only until the connection is encrypted, so a client asking again
            // after the handshake no longer sees it.
            if (FConfig.Tls == TTls::StartTls && !Socket.isEncrypted())
                reply += "\r\n250-STARTTLS";
            if (!FConfig.User.isEmpty())
                reply += "\r\n250-AUTH PLAIN LOGIN";
            // In a multi-line reply a hyphen after the code announces more lines and a blank marks
            // the last, so this line must come at the end.
            Write(Socket, reply + "\r\n250 HELP");
        } else if (verb == "HELO") {
            Write(Socket, "250 localhost");
        } else if (verb == "STARTTLS" && FConfig.Tls == TTls::StartTls && !Socket.isEncrypted()) {
            // This reply must leave unencrypted, before the handshake starts.
            Write(Socket, "220 2.0.0 Ready to start TLS");
            if (!StartTls(Socket))
                return;
            // Nothing said before encryption counts afterwards: the client has to log in and name
            // its sender again.
            message = {};
            user.clear();
            password.clear();
        } else if (verb == "AUTH" && !FConfig.User.isEmpty()) {
            const QList<QByteArray> parts = argument.split(' ');
            const QByteArray mechanism = parts.value(0).toUpper();
            if (mechanism == "PLAIN") {
                // The client may send its response with the command or wait for the 334 prompt;
                // both ways are accepted.
                QByteArray response = parts.value(1);
                if (response.isEmpty()) {
                    Write(Socket, "334 ");
                    response = ReadLine(Socket).trimmed();
                }
                // The decoded response has three fields divided by zero bytes: an optional
                // identity, the user and the password. An empty identity still takes field 0, so
                // user and password are fields 1 and 2.
                const QList<QByteArray> fields = QByteArray::fromBase64(response).split('\0');
                loggedIn(fields.value(1), fields.value(2));
            } else if (mechanism == "LOGIN") {
                Write(Socket, "334 VXNlcm5hbWU6");
                const QByteArray name = QByteArray::fromBase64(ReadLine(Socket).trimmed());
                Write(Socket, "334 UGFzc3dvcmQ6");
                loggedIn(name, QByteArray::fromBase64(ReadLine(Socket).trimmed()));
            } else {
                Write(Socket, "504 5.5.4 Unrecognized authentication type");
            }
        } else if (verb == "MAIL") {
            // A login is demanded only when a user is configured.
            if (!FConfig.User.isEmpty() && user.isEmpty()) {
                Write(Socket, "530 5.7.0 Authentication required");
            } else {
                message = {};
                message.MailFrom = Between(argument, '<', '>');
                Write(Socket, "250 2.1.0 Ok");
            }
        } else if (verb == "RCPT") {
            const QByteArray address = Between(argument, '<', '>');
            // The address is looked up in lower case, so the keys of Refused must be lower case;
            // the value is sent as the complete reply line.
            const QByteArray refusal = FConfig.Refused.value(address.toLower());
            if (!refusal.isEmpty()) {
                Write(Socket, refusal);
            } else {
                message.Recipients.append(address);
                Write(Socket, "250 2.1.5 Ok");
            }
        } else if (verb == "DATA") {
            // Reached when each recipient was refused or none was named; the client gets no 354
            // and must not send text.
            if (message.Recipients.isEmpty()) {
                Write(Socket, "503 5.5.1 No valid recipients");
                continue;
            }
            Write(Socket, "354 End data with <CR><LF>.<CR><LF>");
            for (;;) {
                QByteArray data = ReadLine(Socket);
                // A connection lost in the middle of the text ends the session, and the incomplete
                // message is not stored.
                if (data.isEmpty())
                    return;
                // The end mark is tested before a leading dot is removed; the other way round, a
                // text line holding one dot, sent as two, would end the message.
                if (data == ".\r\n")
                    break;
                if (data.startsWith('.'))
                    data.remove(0, 1);
                message.Data += data;
            }
            message.Encrypted = Socket.isEncrypted();
            message.User = user;
            message.Password = password;
            {
                const QMutexLocker lock(&FMutex);
                // Stored before the 250 goes out, so a client that has seen the reply will find
                // the message in Messages().
                FMessages.append(message);
            }
            message = {};
            Write(Socket, "250 2.0.0 Ok: queued");
        } else if (verb == "RSET" || verb == "NOOP") {
            // RSET drops the message begun but keeps the login.
            if (verb == "RSET")
                message = {};
            Write(Socket, "250 2.0.0 Ok");
        } else if (verb == "QUIT") {
            Write(Socket, "221 2.0.0 Bye");
            return;
        } else {
            Write(Socket, "502 5.5.2 Command not recognized");
        }
    }
}

const TTestCertificate& LocalhostCertificate()
{
    // Declared before the certificate and living as long as the process: the files are needed at
    // each handshake and go with the folder at exit.
    static QTemporaryDir folder;
    // A static initializer runs once even with several threads, so openssl is started a single
    // time and later calls reuse its files.
    static const TTestCertificate certificate = [] {
        TTestCertificate made{folder.filePath(QStringLiteral("localhost.crt")),
                              folder.filePath(QStringLiteral("localhost.key"))};
        QProcess openssl;
        // Error output is merged in so that the failure message below can show it.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
                       made.KeyFile, QStringLiteral("-out"), made.CertificateFile});
        const bool done = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
                          openssl.exitCode() == 0;
        EXPECT_TRUE(done) << "openssl could not make the test certificate: "
                          << openssl.readAll().toStdString();
        return made;
    }();
    return certificate;
}
