/*
 * Sends one e-mail message over SMTP through libcurl and turns a failed exchange into an error
 * text a person can act on. ParseServer makes a server out of typed text; Send checks that server
 * again, builds the message and hands libcurl callbacks that meet in one TExchange. During the
 * transfer ReadMessage supplies the message, OpenConnectedSocket makes the TCP connection, and
 * Trace passes commands and replies on to the exchange, which keeps the latest refusal. When the
 * transfer fails, FailureText and FailureKind judge that record: a file that could not be read
 * comes first, then the server's reply, then libcurl's own code.
 */
#include "mail/SmtpClient.h"

#include "mail/CurlLibrary.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SmtpClient {
namespace {
constexpr int SmtpPort = 25;
constexpr int SmtpsPort = 465;

[[noreturn]] void RefuseServer(const QString& Text, const QString& Reason)
{
    throw EMailError(QStringLiteral("\"%1\" cannot be used as the mail server: %2.").arg(Text, Reason));
}

// The host as it goes into the address: an IPv6 address, an IPv4 address or a host name in ASCII.
QString CheckedHost(const QString& Host, const QString& Whole)
{
    // A colon can only mean IPv6 here, as neither an IPv4 address nor a host name holds one. A
    // zone such as "fe80::1%eth0" is refused.
    if (Host.contains(u':')) {
        in6_addr address{};
        if (Host.contains(u'%') || ::inet_pton(AF_INET6, Host.toLatin1().constData(), &address) != 1)
            RefuseServer(Whole, QStringLiteral("\"%1\" is not an IPv6 address").arg(Host));
        return Host;
    }
    if (MailAddress::IsIPv4Address(Host))
        return Host;
    bool ascii = true;
    for (const QChar c : Host)
        ascii = ascii && c.unicode() < 0x80;
    // A name such as "bücher.example" becomes "xn--bcher-kva.example". An ASCII name is returned
    // unchanged, which Send relies on when it compares the result with its input.
    const QString name = ascii ? Host : QString::fromLatin1(QUrl::toAce(Host));
    if (!MailAddress::IsHostName(name))
        RefuseServer(Whole, QStringLiteral("\"%1\" is neither a host name nor an address").arg(Host));
    return name;
}

int CheckedPort(const QString& Text, const QString& Whole)
{
    // toInt alone would also accept a sign, and five digits at most keep the number within an int:
    // "99999" converts and then fails the range check. An empty text, as after "host:", gives 0
    // and is refused too.
    bool digits = !Text.isEmpty() && Text.size() <= 5;
    for (const QChar c : Text)
        digits = digits && c >= u'0' && c <= u'9';
    const int port = digits ? Text.toInt() : 0;
    if (port < 1 || port > 65535)
        RefuseServer(Whole, QStringLiteral("\"%1\" is not a port number").arg(Text));
    return port;
}

QString ServerText(const TSmtpServer& Server)
{
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "::1" and 25
    // give "[::1]:25".
    const QString host = Server.Host.contains(u':') ? u'[' + Server.Host + u']' : Server.Host;
    return host + u':' + QString::number(Server.Port);
}

// What the exchange showed, read from libcurl's trace of the commands it sent and the replies it
// read. Of the commands only the verb is kept, and the address of MAIL and RCPT: never the lines of
// a login.
struct TExchange
{
    // Not owned: Send points it at its local message, which has to live until the transfer ends.
    TMimeMessage* Message = nullptr;
    // Empty until the first command goes out, which is how FailureText knows a refusal in the
    // greeting.
    QByteArray Command; // what the server is answering
    QByteArray Partial; // a reply line not yet complete
    QList<QByteArray> Reply;
    bool StartTlsAccepted = false;
    // Set together with FailedReply by Replied; a later refusal replaces an earlier one.
    QByteArray FailedCommand;
    QString FailedReply;
    int ConnectTimeoutMs = 0;
    QString ConnectFailure; // why the last TCP connect failed, when it did

    void Sent(QByteArrayView Data);
    void Received(QByteArrayView Data);
    void Replied();
};

void TExchange::Sent(QByteArrayView Data)
{
    QByteArray line = Data.toByteArray();
    line.truncate(line.indexOf('\r') < 0 ? line.size() : line.indexOf('\r'));
    const QByteArray upper = line.toUpper();
    // The line is kept as it was sent, with the address in its own case; the upper-case copy
    // serves for comparing only.
    if (upper.startsWith("MAIL FROM:") || upper.startsWith("RCPT TO:")) {
        Command = line;
        return;
    }
    const QByteArray verb = upper.left(upper.indexOf(' ') < 0 ? upper.size() : upper.indexOf(' '));
    static const QList<QByteArray> verbs = {"EHLO", "HELO", "STARTTLS", "AUTH",
                                            "DATA", "QUIT", "RSET",     "NOOP"};
    // During a login Command stays "AUTH" while the answers to the server's challenges go by, so a
    // refusal that follows them is still put down to the login.
    if (verbs.contains(verb))
        Command = verb;
    // Anything else answers the server during a login: it is not looked at.
}

void TExchange::Received(QByteArrayView Data)
{
    // Data may end in the middle of a line; the remainder waits in Partial for the next call.
    Partial += Data;
    qsizetype end;
    while ((end = Partial.indexOf('\n')) >= 0) {
        QByteArray line = Partial.left(end);
        Partial.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        Reply.append(line);
        // A hyphen after the code announces more lines: "250-SIZE" goes on, "250 HELP" ends the
        // reply. A bare "250" has no fourth character and ends it as well.
        if (line.size() < 4 || line[3] != '-')
            Replied();
    }
}

void TExchange::Replied()
{
    const int code = Reply.first().left(3).toInt();
    // The code is written once and the lines are joined: "550-No such" and "550 user" become "550
    // No such user".
    QByteArray text = Reply.first().left(3);
    for (const QByteArray& line : std::as_const(Reply))
        if (line.size() > 4)
            text += ' ' + line.mid(4).trimmed();
    Reply.clear();
    if (Command == "STARTTLS" && code == 220)
        StartTlsAccepted = true;
    // DATA gets two replies: 354 invites the message, the next one judges it. The changed name
    // lets FailureText tell a refused message from a refused command.
    if (Command == "DATA" && code == 354)
        Command = "MESSAGE";
    // A failing answer to QUIT comes after the outcome is settled and must not overwrite the
    // reason found before it. A code that is not a number reads as 0 and counts as no failure.
    if (code >= 400 && Command != "QUIT") {
        FailedCommand = Command;
        FailedReply = QString::fromUtf8(text);
    }
}

int Trace(CURL*, curl_infotype Type, char* Data, size_t Size, void* User)
{
    auto* exchange = static_cast<TExchange*>(User);
    const QByteArrayView data(Data, static_cast<qsizetype>(Size));
    // Other kinds of trace data, such as the message itself and raw TLS bytes, are passed over, so
    // the exchange sees the SMTP dialogue alone.
    if (Type == CURLINFO_HEADER_OUT)
        exchange->Sent(data);
    else if (Type == CURLINFO_HEADER_IN)
        exchange->Received(data);
    return 0;
}

size_t ReadMessage(char* Buffer, size_t Size, size_t Count, void* User)
{
    // 0 tells libcurl that the message is complete. A read error must therefore become an abort,
    // or a message cut short would be sent as if whole; FailureText then takes the reason from the
    // message.
    const qint64 n = static_cast<TExchange*>(User)->Message->Read(Buffer, static_cast<qint64>(Size * Count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

QString Between(const QByteArray& Text, char Open, char Close)
{
    const qsizetype open = Text.indexOf(Open);
    const qsizetype close = Text.lastIndexOf(Close);
    return open >= 0 && close > open ? QString::fromLatin1(Text.mid(open + 1, close - open - 1))
                                     : QString::fromLatin1(Text);
}

QString FailureText(const TCurlLibrary& Curl, CURLcode Code, const char* Detail, const TExchange& Exchange,
                    const TSmtpServer& Server)
{
    const QString server = ServerText(Server);
    // An unreadable file makes ReadMessage abort the transfer, and libcurl's code would then tell
    // only of the abort, so this reason goes before all others.
    if (!Exchange.Message->ErrorString().isEmpty())
        return Exchange.Message->ErrorString();
    const QByteArray& command = Exchange.FailedCommand;
    const QString& reply = Exchange.FailedReply;
    // The server's own words say more than libcurl's code, which is used only when no refusal was
    // recorded.
    if (!reply.isEmpty()) {
        if (command.toUpper().startsWith("RCPT TO:"))
            return QStringLiteral("The server refused the recipient %1: %2")
                .arg(Between(command, '<', '>'), reply);
        if (command.toUpper().startsWith("MAIL FROM:"))
            return QStringLiteral("The server refused the sender %1: %2")
                .arg(Between(command, '<', '>'), reply);
        if (command == "AUTH")
            return QStringLiteral("The server refused the login: %1").arg(reply);
        if (command == "MESSAGE")
            return QStringLiteral("The server refused the message: %1").arg(reply);
        if (command.isEmpty())
            return QStringLiteral("The mail server %1 refused the connection: %2").arg(server, reply);
        return QStringLiteral("The mail server %1 refused %2: %3")
            .arg(server, QString::fromLatin1(command), reply);
    }
    // Send hands over the buffer empty, and libcurl does not fill it for every error; the general
    // text for the code stands in.
    const QString detail = QString::fromUtf8(*Detail ? Detail : Curl.EasyStrerror(Code));
    switch (Code) {
    // Comes up when encryption is demanded, which Send does only when a user is given; hence the
    // mention of the login.
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server %1 offers no encryption, so the login was not sent.")
            .arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("The certificate of the mail server %1 could not be verified: %2")
            .arg(server, detail);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server \"%1\" was not found.").arg(Server.Host);
    case CURLE_COULDNT_CONNECT:
        // libcurl only learns that it got no socket; the actual reason was left by
        // OpenConnectedSocket.
        return QStringLiteral("No connection to the mail server %1: %2")
            .arg(server, Exchange.ConnectFailure.isEmpty() ? detail : Exchange.ConnectFailure);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("No connection to the mail server %1: %2").arg(server, detail);
    default:
        return QStringLiteral("Sending the e-mail message through %1 failed: %2").arg(server, detail);
    }
}

// A login the server asks for (RFC 4954: 530 to the sender, before any login) or refuses.
EMailError::TKind FailureKind(const TExchange& Exchange)
{
    // Keeps the order of FailureText, so that the kind fits the text: an unreadable file is never
    // reported as a login matter.
    if (!Exchange.Message->ErrorString().isEmpty() || Exchange.FailedReply.isEmpty())
        return EMailError::TKind::Other;
    if (Exchange.FailedCommand == "AUTH")
        return EMailError::TKind::LoginRefused;
    if (Exchange.FailedCommand.toUpper().startsWith("MAIL FROM:") && Exchange.FailedReply.startsWith(u"530"))
        return EMailError::TKind::LoginRequired;
    return EMailError::TKind::Other;
}

// The TCP connect, made here so that its time-out covers the connect alone: libcurl's connect time-out
// also runs through the server's greeting, EHLO, STARTTLS and the login, which get the reply time-out.
curl_socket_t OpenConnectedSocket(void* Data, curlsocktype Purpose, curl_sockaddr* Address)
{
    TExchange& exchange = *static_cast<TExchange*>(Data);
    if (Purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    // Non-blocking, so that connect returns at once and poll can limit the wait. Close-on-exec
    // keeps the descriptor out of programs started meanwhile.
    const int socket =
        ::socket(Address->family, Address->socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, Address->protocol);
    if (socket < 0) {
        exchange.ConnectFailure = QString::fromLocal8Bit(std::strerror(errno));
        return CURL_SOCKET_BAD;
    }
    int error = 0;
    if (::connect(socket, &Address->addr, Address->addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // Set once, outside the loop: with 5000 ms and a signal after 2000, poll goes on for
            // the remaining 3000. Each call has the full time-out, so a host with several
            // addresses may use it once per address.
            const QDeadlineTimer deadline(exchange.ConnectTimeoutMs);
            pollfd wait{socket, POLLOUT, 0};
            int ready = 0;
            do
                ready = ::poll(&wait, 1, int(deadline.remainingTime()));
            while (ready < 0 && errno == EINTR);
            // A ready socket means only that the attempt is over. SO_ERROR holds its result and
            // overwrites EINPROGRESS, with 0 when the connection stands.
            socklen_t size = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0 || ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        // The socket has to be closed here, as libcurl is given none on failure. On success it
        // passes to libcurl, which closes it.
        exchange.ConnectFailure =
            error == ETIMEDOUT ? QStringLiteral("no answer within %1 ms").arg(exchange.ConnectTimeoutMs)
                               : QString::fromLocal8Bit(std::strerror(error));
        ::close(socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int AlreadyConnected(void*, curl_socket_t, curlsocktype)
{
    // Without this answer libcurl would call connect itself on a socket that is already connected.
    return CURL_SOCKOPT_ALREADY_CONNECTED;
}

// One deleter for the three kinds of libcurl object, as their release functions are reached
// through the loaded library and not by name.
struct TCurlCleanup
{
    const TCurlLibrary* Curl = nullptr;
    void operator()(CURL* Handle) const { Curl->EasyCleanup(Handle); }
    void operator()(CURLU* Url) const { Curl->UrlCleanup(Url); }
    void operator()(curl_slist* List) const { Curl->SlistFreeAll(List); }
};

void Check(bool Done, const char* What)
{
    if (!Done)
        throw EMailError(QStringLiteral("The mail exchange cannot be set up (%1).").arg(QLatin1String(What)));
}

// curl_easy_setopt takes variable arguments and cannot convert them, so Value must already have
// the type the option expects. That is why numbers are passed as long ("1L", the casts).
template <typename T>
void SetOption(const TCurlLibrary& Curl, CURL* Handle, CURLoption Option, T Value, const char* What)
{
    Check(Curl.EasySetopt(Handle, Option, Value) == CURLE_OK, What);
}
} // namespace

TSmtpServer ParseServer(const QString& Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        throw EMailError(QStringLiteral("No mail server was given."));
    for (const QChar c : text)
        if (c.isSpace() || MailAddress::HasControlCharacter(QString(c)))
            RefuseServer(text, QStringLiteral("it holds a blank or a control character"));
    TSmtpServer server;
    QString rest = text;
    const qsizetype separator = text.indexOf(QStringLiteral("://"));
    if (separator >= 0) {
        const QString scheme = text.left(separator).toLower();
        if (scheme == QLatin1String("smtps"))
            server.Scheme = TSmtpServer::TScheme::Smtps;
        else if (scheme != QLatin1String("smtp"))
            RefuseServer(text, QStringLiteral("only smtp and smtps servers can be used"));
        rest = text.mid(separator + 3);
        if (rest.endsWith(u'/'))
            rest.chop(1);
    }
    for (const QChar c : QStringView(u"/@?#"))
        if (rest.contains(c))
            RefuseServer(text, QStringLiteral("give a host and a port alone"));
    QString host = rest;
    QString port;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        const QString after = close < 0 ? QString() : rest.mid(close + 1);
        if (close < 0 || (!after.isEmpty() && !after.startsWith(u':')))
            RefuseServer(text, QStringLiteral("the brackets of the IPv6 address are not closed"));
        // For "[::1]:2525" the bracket closes at 4, so the host is the 3 characters "::1", what
        // follows is ":2525" and the port "2525".
        host = rest.mid(1, close - 1);
        if (!host.contains(u':'))
            RefuseServer(text, QStringLiteral("only an IPv6 address is put in brackets"));
        // Kept apart from the port's text, so that "[::1]:" is refused for its empty port and does
        // not silently get the default.
        hasPort = !after.isEmpty();
        port = after.mid(1);
    } else if (rest.count(u':') == 1) {
        // Exactly one colon sets off a port. With two or more the whole text is taken as an IPv6
        // address, so such an address needs brackets to carry a port.
        host = rest.left(rest.indexOf(u':'));
        port = rest.mid(rest.indexOf(u':') + 1);
        hasPort = true;
    }
    server.Host = CheckedHost(host, text);
    if (hasPort)
        server.Port = CheckedPort(port, text);
    else
        server.Port = server.Scheme == TSmtpServer::TScheme::Smtps ? SmtpsPort : SmtpPort;
    return server;
}

TSmtpResult Send(const TMailMessage& Message, const TSmtpOptions& Options)
{
    // Built before any connection, so a bad mailbox or a missing file is reported without
    // troubling the server.
    TMimeMessage message(Message);
    const TSmtpServer& server = Options.Server;
    // Options may hold a server that did not come from ParseServer. The host must already be in
    // the form CheckedHost returns, since it is used below as it stands.
    if (CheckedHost(server.Host, server.Host) != server.Host)
        RefuseServer(server.Host, QStringLiteral("give the host name in its ASCII form"));
    if (server.Port < 1 || server.Port > 65535)
        RefuseServer(ServerText(server), QStringLiteral("the port is not a port number"));

    const TCurlLibrary& api = CurlLibrary::Get();
    const TCurlCleanup cleanup{&api};
    const std::unique_ptr<CURL, TCurlCleanup> curl(api.EasyInit(), cleanup);
    const std::unique_ptr<CURLU, TCurlCleanup> url(api.Url(), cleanup);
    Check(curl && url, "no memory");
    const bool smtps = server.Scheme == TSmtpServer::TScheme::Smtps;
    const QByteArray host = (server.Host.contains(u':') ? u'[' + server.Host + u']' : server.Host).toLatin1();
    Check(api.UrlSet(url.get(), CURLUPART_SCHEME, smtps ? "smtps" : "smtp", 0) == CURLUE_OK, "scheme");
    Check(api.UrlSet(url.get(), CURLUPART_HOST, host.constData(), 0) == CURLUE_OK, "host");
    Check(api.UrlSet(url.get(), CURLUPART_PORT, QByteArray::number(server.Port).constData(), 0) == CURLUE_OK,
          "port");

    std::unique_ptr<curl_slist, TCurlCleanup> recipients(nullptr, cleanup);
    for (const QString& recipient : message.Recipients()) {
        // A failed append returns null and leaves the old list intact, still owned by recipients.
        // After a success the list is released before the reset, because the head is usually the
        // same pointer and a plain reset would free the list in use.
        curl_slist* list =
            api.SlistAppend(recipients.get(), QByteArray('<' + recipient.toLatin1() + '>').constData());
        Check(list != nullptr, "no memory");
        (void)recipients.release();
        recipients.reset(list);
    }

    TExchange exchange;
    exchange.Message = &message;
    char detail[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    // libcurl copies the strings it is given, but not this handle, the recipient list or the error
    // buffer: these must stay alive through EasyPerform.
    SetOption(api, handle, CURLOPT_CURLU, url.get(), "address");
    SetOption(api, handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps", "protocols");
    // Mail goes straight to its server, whatever proxy the environment names for other traffic.
    SetOption(api, handle, CURLOPT_PROXY, "", "proxy");
    // Without a login the message may go unencrypted if the server offers no TLS; with one, the
    // exchange stops before the password would travel in the clear.
    SetOption(api, handle, CURLOPT_USE_SSL,
              static_cast<long>(Options.User.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL), "TLS");
    // The checks also hold for the optional TLS above: a server that offers it with a certificate
    // that fails them ends the exchange, with no return to plain text.
    SetOption(api, handle, CURLOPT_SSL_VERIFYPEER, 1L, "certificate check");
    SetOption(api, handle, CURLOPT_SSL_VERIFYHOST, 2L, "host name check");
    const QByteArray certificates = Options.CertificatesFile.toLocal8Bit();
    if (!certificates.isEmpty())
        SetOption(api, handle, CURLOPT_CAINFO, certificates.constData(), "certificates");
    const QByteArray user = Options.User.toUtf8();
    const QByteArray password = Options.Password.toUtf8();
    if (!user.isEmpty()) {
        SetOption(api, handle, CURLOPT_USERNAME, user.constData(), "user");
        SetOption(api, handle, CURLOPT_PASSWORD, password.constData(), "password");
    }
    const QByteArray sender = '<' + message.Sender().toLatin1() + '>';
    SetOption(api, handle, CURLOPT_MAIL_FROM, sender.constData(), "sender");
    SetOption(api, handle, CURLOPT_MAIL_RCPT, recipients.get(), "recipients");
    // Makes libcurl send a message with MAIL, RCPT and DATA; without it the recipients would be
    // used for a query such as VRFY.
    SetOption(api, handle, CURLOPT_UPLOAD, 1L, "upload");
    SetOption(api, handle, CURLOPT_READFUNCTION, &ReadMessage, "message");
    SetOption(api, handle, CURLOPT_READDATA, static_cast<void*>(&exchange), "message");
    exchange.ConnectTimeoutMs = Options.ConnectTimeoutMs;
    SetOption(api, handle, CURLOPT_OPENSOCKETFUNCTION, &OpenConnectedSocket, "connection");
    SetOption(api, handle, CURLOPT_OPENSOCKETDATA, static_cast<void*>(&exchange), "connection");
    SetOption(api, handle, CURLOPT_SOCKOPTFUNCTION, &AlreadyConnected, "connection");
    // From the connect to the login the server answers within the reply time-out.
    SetOption(api, handle, CURLOPT_CONNECTTIMEOUT_MS,
              static_cast<long>(Options.ResponseTimeoutSeconds) * 1000L, "time-out");
    SetOption(api, handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(Options.ResponseTimeoutSeconds),
              "time-out");
    // Ends a transfer that stays below 1 byte a second for the whole reply time-out; a large
    // message may take far longer as long as it keeps moving.
    SetOption(api, handle, CURLOPT_LOW_SPEED_LIMIT, 1L, "time-out");
    SetOption(api, handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Options.ResponseTimeoutSeconds),
              "time-out");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    SetOption(api, handle, CURLOPT_NOSIGNAL, 1L, "signals");
    SetOption(api, handle, CURLOPT_ERRORBUFFER, detail, "errors");
    SetOption(api, handle, CURLOPT_DEBUGFUNCTION, &Trace, "trace");
    SetOption(api, handle, CURLOPT_DEBUGDATA, static_cast<void*>(&exchange), "trace");
    // libcurl calls the trace function only in verbose mode. Without it the exchange would stay
    // empty: no server replies in the error texts, and STARTTLS never noticed.
    SetOption(api, handle, CURLOPT_VERBOSE, 1L, "trace");

    const CURLcode code = api.EasyPerform(handle);
    if (code != CURLE_OK)
        throw EMailError(FailureText(api, code, detail, exchange, server), FailureKind(exchange));
    TSmtpResult result;
    // With smtps the connection is encrypted from its start. An accepted STARTTLS counts because
    // the transfer has succeeded by now, which it could not have done with a failed handshake.
    result.Encrypted = smtps || exchange.StartTlsAccepted;
    return result;
}
} // namespace SmtpClient
