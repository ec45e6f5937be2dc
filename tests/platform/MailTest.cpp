// Mail: addresses read strictly, messages built and read back, and real SMTP exchanges with a server
// of the tests on 127.0.0.1, in clear, with STARTTLS and with TLS from the start.
#include "mail/SmtpClient.h"

#include "mail/CurlLibrary.h"

#include "MimeParse.h"
#include "SmtpTestServer.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QProcess>
#include <QStringDecoder>
#include <QTcpServer>

#include <functional>

namespace {
TMailMessage SimpleMessage()
{
    TMailMessage message;
    message.From = {QStringLiteral("Ann Example"), QStringLiteral("ann@example.org")};
    message.To = {{QString(), QStringLiteral("bob@example.org")}};
    message.Subject = QStringLiteral("Entries");
    message.Body = QStringLiteral("Here they are.");
    return message;
}

TSmtpOptions OptionsFor(const TSmtpTestServer& Server, bool Smtps = false)
{
    TSmtpOptions options;
    options.Server.Scheme = Smtps ? TSmtpServer::TScheme::Smtps : TSmtpServer::TScheme::Smtp;
    options.Server.Host = QStringLiteral("127.0.0.1");
    options.Server.Port = Server.Port();
    return options;
}

QString SendError(const TMailMessage& Message, const TSmtpOptions& Options)
{
    try {
        SmtpClient::Send(Message, Options);
    } catch (const EMailError& error) {
        return error.Message();
    }
    return QStringLiteral("<sent>");
}

// The lines of a message's header section.
QList<QByteArray> HeaderLines(const QByteArray& Message)
{
    return Message.left(Message.indexOf("\r\n\r\n")).split('\n');
}

TEST(MailAddress, ReadsTheFormsPeopleType)
{
    const struct
    {
        const char* Text;
        QString Name;
        QString Address;
    } cases[] = {
        {"user@example.org", {}, QStringLiteral("user@example.org")},
        {"  Ann Example <ann.example@mail.example.org> ", QStringLiteral("Ann Example"),
         QStringLiteral("ann.example@mail.example.org")},
        {"\"Last, First\" <first.last@example.org>", QStringLiteral("Last, First"),
         QStringLiteral("first.last@example.org")},
        {R"("Say \"hi\"" <x@example.org>)", QStringLiteral("Say \"hi\""), QStringLiteral("x@example.org")},
        {"Γιάννης Παπαδόπουλος <giannis@example.gr>", QStringLiteral("Γιάννης Παπαδόπουλος"),
         QStringLiteral("giannis@example.gr")},
        {"<bare@example.org>", {}, QStringLiteral("bare@example.org")},
        {"o'brien+tag@[192.0.2.1]", {}, QStringLiteral("o'brien+tag@[192.0.2.1]")},
        {"user@bücher.example", {}, QStringLiteral("user@xn--bcher-kva.example")},
        {"postmaster@localhost", {}, QStringLiteral("postmaster@localhost")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TMailAddress mailbox = MailAddress::Parse(QString::fromUtf8(c.Text));
        EXPECT_EQ(mailbox.Name, c.Name);
        EXPECT_EQ(mailbox.Address, c.Address);
        EXPECT_NO_THROW(MailAddress::Check(mailbox));
    }

    const QList<TMailAddress> list =
        MailAddress::ParseList(QStringLiteral("a@example.org, \"B, C\" <b@example.org>,, <d@example.org> ,"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1], (TMailAddress{QStringLiteral("B, C"), QStringLiteral("b@example.org")}));
    EXPECT_EQ(list[2].Address, QStringLiteral("d@example.org"));
    EXPECT_TRUE(MailAddress::ParseList(QStringLiteral("  ")).isEmpty());
}

TEST(MailAddress, RefusesWhatIsNotAPlainMailbox)
{
    const char* cases[] = {
        "plainword",
        "a@",
        "@example.org",
        "a..b@example.org",
        ".a@example.org",
        "a@b@example.org",
        "a b@example.org",
        "ännä@example.org",
        "a@example..org",
        "a@-example.org",
        "a@exa_mple.org",
        "ann@127.1",
        "ann@[300.1.1.1]",
        "a@example.org>",
        "Ann <a@example.org",
        "Ann (work) <a@example.org>",
        "\"Ann <a@example.org>",
        "\"Ann\" x <a@example.org>",
        // Attempts to add a header or a command.
        "ann@example.org\r\nBcc: eve@example.org",
        "Ann\n <ann@example.org>",
        "Ann\u2028Smith <ann@example.org>",
        "\"Ann\r\nBcc: eve@example.org\" <ann@example.org>",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(MailAddress::Parse(QString::fromUtf8(text)), EMailError);
    }
    EXPECT_THROW(MailAddress::ParseList(QStringLiteral("a@example.org, bad")), EMailError);
    EXPECT_THROW(MailAddress::ParseList(QStringLiteral("\"a@example.org, b@example.org")), EMailError);
    // Mailboxes made in code are checked too.
    for (const TMailAddress& mailbox :
         {TMailAddress{QStringLiteral("Eve\r\nBcc: x@example.org"), QStringLiteral("eve@example.org")},
          TMailAddress{{}, QStringLiteral("Eve <eve@example.org>")},
          TMailAddress{{}, QStringLiteral("evé@example.org")}}) {
        SCOPED_TRACE(mailbox.Name.toStdString() + " / " + mailbox.Address.toStdString());
        EXPECT_THROW(MailAddress::Check(mailbox), EMailError);
    }
}

TEST(SmtpServerText, NamesASmtpOrSmtpsServerByHostAndPort)
{
    using S = TSmtpServer::TScheme;
    const struct
    {
        const char* Text;
        S Scheme;
        QString Host;
        int Port;
    } cases[] = {
        {"mail.example.org", S::Smtp, QStringLiteral("mail.example.org"), 25},
        {" mail.example.org:587 ", S::Smtp, QStringLiteral("mail.example.org"), 587},
        {"smtp://mail.example.org", S::Smtp, QStringLiteral("mail.example.org"), 25},
        {"SMTPS://mail.example.org/", S::Smtps, QStringLiteral("mail.example.org"), 465},
        {"smtps://mail.example.org:2465", S::Smtps, QStringLiteral("mail.example.org"), 2465},
        {"localhost", S::Smtp, QStringLiteral("localhost"), 25},
        {"127.0.0.1:2525", S::Smtp, QStringLiteral("127.0.0.1"), 2525},
        {"[::1]:2525", S::Smtp, QStringLiteral("::1"), 2525},
        {"2001:db8::25", S::Smtp, QStringLiteral("2001:db8::25"), 25},
        {"smtps://[2001:db8::25]", S::Smtps, QStringLiteral("2001:db8::25"), 465},
        {"bücher.example", S::Smtp, QStringLiteral("xn--bcher-kva.example"), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TSmtpServer server = SmtpClient::ParseServer(QString::fromUtf8(c.Text));
        EXPECT_EQ(server.Scheme, c.Scheme);
        EXPECT_EQ(server.Host, c.Host);
        EXPECT_EQ(server.Port, c.Port);
    }

    const char* refused[] = {
        "",
        "http://mail.example.org",
        "ftp://mail.example.org",
        "file:///etc/passwd",
        "smtp://user:secret@mail.example.org",
        "smtp://mail.example.org/path",
        "mail.example.org?x=1",
        "mail.example.org:0",
        "mail.example.org:65536",
        "mail.example.org:25x",
        "mail.example.org:",
        "mail example.org",
        "mail.example.org\r\nRCPT TO:<eve@example.org>",
        "-mail.example.org",
        "mail_server.example.org",
        "mail..example.org",
        "127.1",
        "999.1.1.1",
        "[mail.example.org]",
        "[::1",
        "[::1]x",
        "fe80::1%eth0",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SmtpClient::ParseServer(QString::fromUtf8(text)), EMailError);
    }
}

TEST(MimeMessage, WritesTheBodyInTheChosenCharsetOnlyWhenEveryCharacterFitsIt)
{
    const struct
    {
        const char* Wanted;
        const char* Body;
        const char* Written;
    } cases[] = {
        {"ISO-8859-7", "Καλημέρα\nσας", "ISO-8859-7"},
        {"ISO-8859-7", "plain\r\nASCII", "ISO-8859-7"},
        {"ISO-8859-7", "Καλημέρα\n世界", "UTF-8"},
        {"ISO-8859-7", "Grüße\r", "UTF-8"},
        {"", "Καλημέρα\n", "UTF-8"},
        {"no-such-charset", "x\ny", "UTF-8"},
        {"UTF-16", "x\ny", "UTF-8"},
        {"ISO-8859-7\r\nX-Injected: yes", "x", "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Wanted) + " / " + c.Body);
        TMailMessage message = SimpleMessage();
        message.Charset = QString::fromUtf8(c.Wanted);
        message.Body = QString::fromUtf8(c.Body);
        TMimeMessage mime(message);
        EXPECT_EQ(mime.BodyCharset(), QString::fromUtf8(c.Written));

        const TMimeEntity entity = ParseMimeEntity(mime.ReadAll());
        const TMimeField type = ParseMimeField(entity.Header("Content-Type"));
        EXPECT_EQ(type.Value, "text/plain");
        EXPECT_EQ(type.Parameters.value("charset"), QString::fromUtf8(c.Written));
        EXPECT_EQ(entity.HeaderCount("X-Injected"), 0);
        QStringDecoder decoder(c.Written);
        QString expected = message.Body;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        EXPECT_EQ(decoder.decode(DecodedMimeBody(entity)), expected.replace(u'\n', QStringLiteral("\r\n")));
    }
}

class MailExchangeTest : public FreshEnvTest
{
protected:
    QString MakeFile(const QString& Name, const QByteArray& Data)
    {
        const QString path = Env.Root() + u'/' + Name;
        WriteFile(path, Data);
        return path;
    }
};

TEST_F(MailExchangeTest, BadInputIsRefusedBeforeAnyConnection)
{
    TSmtpTestServer server;
    const QString broken = MakeFile(QStringLiteral("line\nbreak.txt"), "x");
    const std::function<void(TMailMessage&, TSmtpOptions&)> cases[] = {
        [](TMailMessage& M, TSmtpOptions&) { M.Subject = QStringLiteral("Hello\r\nBcc: eve@example.org"); },
        [](TMailMessage& M, TSmtpOptions&) { M.Subject = QStringLiteral("Hello\nthere"); },
        [](TMailMessage& M, TSmtpOptions&) { M.From.Name = QStringLiteral("Ann\r\nBcc: eve@example.org"); },
        [](TMailMessage& M, TSmtpOptions&) {
            M.To[0].Address = QStringLiteral("bob@example.org>\r\nRCPT TO:<eve@example.org");
        },
        [](TMailMessage& M, TSmtpOptions&) {
            M.Cc = {{QStringLiteral("Carl\u2028Bcc: eve@example.org"), QStringLiteral("carl@example.org")}};
        },
        [](TMailMessage& M, TSmtpOptions&) { M.From.Address.clear(); },
        [](TMailMessage& M, TSmtpOptions&) { M.To.clear(); },
        [&](TMailMessage& M, TSmtpOptions&) { M.Attachments = {broken}; },
        [&](TMailMessage& M, TSmtpOptions&) {
            M.Attachments = {Env.Root() + QStringLiteral("/missing.zip")};
        },
        [&](TMailMessage& M, TSmtpOptions&) { M.Attachments = {Env.Root()}; },
        [](TMailMessage&, TSmtpOptions& O) { O.Server.Host = QStringLiteral("127.0.0.1\r\nQUIT"); },
        [](TMailMessage&, TSmtpOptions& O) { O.Server.Host = QStringLiteral("127.1"); },
        [](TMailMessage&, TSmtpOptions& O) { O.Server.Host = QStringLiteral("bücher.example"); },
        [](TMailMessage&, TSmtpOptions& O) { O.Server.Port = 0; },
    };
    int index = 0;
    for (const auto& change : cases) {
        SCOPED_TRACE(index++);
        TMailMessage message = SimpleMessage();
        TSmtpOptions options = OptionsFor(server);
        change(message, options);
        EXPECT_THROW(SmtpClient::Send(message, options), EMailError);
    }
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(MailExchangeTest, AMessageWithTwoAttachmentsArrivesWhole)
{
    TSmtpTestServer server;
    QByteArray binary(150000, Qt::Uninitialized); // more than one piece read from the file
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7 + i / 251) % 256);
    const QString longName =
        QStringLiteral("Σημειώσεις του έργου «Λορβέιν» για το 2024 – τελικό κείμενο.txt");
    const QByteArray notes = QStringLiteral("Σημειώσεις\r\n.\r\n..dots\r\n").toUtf8();

    TMailMessage message;
    message.From = {QStringLiteral("Ann Example"), QStringLiteral("ann@example.org")};
    message.To = {{QStringLiteral("Γιάννης Παπαδόπουλος"), QStringLiteral("giannis@example.gr")},
                  {QString(), QStringLiteral("bob@example.org")}};
    message.Cc = {{QStringLiteral("Last, First"), QStringLiteral("first.last@example.org")}};
    message.Bcc = {{QString(), QStringLiteral("hidden@example.org")},
                   {QString(), QStringLiteral("BOB@example.org")}};
    message.Subject =
        QStringLiteral("Καταχωρήσεις από τη βάση γνώσεων: σημειώσεις, σχέδια και τα αρχεία τους (2 αρχεία)");
    message.Body = QStringLiteral("Καλημέρα!\nThe files are attached.\n.\n..a line of dots\n");
    message.Charset = QStringLiteral("ISO-8859-7");
    message.Attachments = {MakeFile(QStringLiteral("data.bin"), binary), MakeFile(longName, notes)};

    EXPECT_FALSE(SmtpClient::Send(message, OptionsFor(server)).Encrypted);

    ASSERT_EQ(server.Messages().size(), 1);
    const TSmtpTestServer::TReceived received = server.Messages().first();
    EXPECT_FALSE(received.Encrypted);
    EXPECT_EQ(received.MailFrom, "ann@example.org");
    EXPECT_EQ(received.Recipients, (QList<QByteArray>{"giannis@example.gr", "bob@example.org",
                                                      "first.last@example.org", "hidden@example.org"}));
    EXPECT_FALSE(server.Commands().contains("AUTH")) << "no login was given";
    for (const QByteArray& line : HeaderLines(received.Data))
        EXPECT_LE(line.size(), 77) << line.toStdString(); // 76 and the CR

    const TMimeEntity mail = ParseMimeEntity(received.Data);
    EXPECT_EQ(DecodeMimeWords(mail.Header("From")), QStringLiteral("Ann Example <ann@example.org>"));
    EXPECT_EQ(DecodeMimeWords(mail.Header("To")),
              QStringLiteral("Γιάννης Παπαδόπουλος <giannis@example.gr>, bob@example.org"));
    EXPECT_EQ(DecodeMimeWords(mail.Header("Cc")), QStringLiteral("\"Last, First\" <first.last@example.org>"));
    EXPECT_EQ(DecodeMimeWords(mail.Header("Subject")), message.Subject);
    for (const char* name : {"From", "To", "Cc", "Subject", "Date", "Message-ID", "MIME-Version"})
        EXPECT_EQ(mail.HeaderCount(name), 1) << name;
    EXPECT_EQ(mail.HeaderCount("Bcc"), 0);
    EXPECT_FALSE(received.Data.contains("hidden")) << "a blind copy is in the envelope alone";
    EXPECT_EQ(mail.Header("MIME-Version"), "1.0");
    EXPECT_EQ(ParseMimeField(mail.Header("Content-Type")).Value, "multipart/mixed");

    const QList<TMimeEntity> parts = MimeParts(mail);
    ASSERT_EQ(parts.size(), 3);
    const TMimeField text = ParseMimeField(parts[0].Header("Content-Type"));
    EXPECT_EQ(text.Value, "text/plain");
    EXPECT_EQ(text.Parameters.value("charset"), QStringLiteral("ISO-8859-7"));
    QStringDecoder greek("ISO-8859-7");
    EXPECT_EQ(greek.decode(DecodedMimeBody(parts[0])),
              QStringLiteral("Καλημέρα!\r\nThe files are attached.\r\n.\r\n..a line of dots\r\n"));

    const struct
    {
        QString Name;
        QByteArray Data;
        QByteArray Type;
    } files[] = {{QStringLiteral("data.bin"), binary, "application/octet-stream"},
                 {longName, notes, "text/plain"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TMimeEntity& part = parts[i + 1];
        const TMimeField type = ParseMimeField(part.Header("Content-Type"));
        const TMimeField disposition = ParseMimeField(part.Header("Content-Disposition"));
        EXPECT_EQ(type.Value, files[i].Type);
        EXPECT_EQ(disposition.Value, "attachment");
        EXPECT_EQ(DecodeMimeWords(type.Parameters.value("name").toLatin1()), files[i].Name);
        EXPECT_EQ(DecodeMimeWords(disposition.Parameters.value("filename").toLatin1()), files[i].Name);
        if (i == 1) {
            EXPECT_EQ(disposition.Parameters.value("filename*"), files[i].Name);
        }
        EXPECT_EQ(part.Header("Content-Transfer-Encoding"), "base64");
        EXPECT_EQ(DecodedMimeBody(part), files[i].Data);
    }
}

TEST_F(MailExchangeTest, AServersRefusalIsReportedWithItsReplyText)
{
    const struct
    {
        const char* Case;
        TSmtpTestServer::TConfig Config;
        QString User;
        QString Password;
        QStringList Expected;
        EMailError::TKind Kind;
    } cases[] = {
        {"refused recipient",
         {TSmtpTestServer::TTls::None,
          {},
          {},
          {{"bob@example.org",
            "550 5.1.1 <bob@example.org>: Recipient address rejected: no such mailbox here"}}},
         {},
         {},
         {QStringLiteral("recipient bob@example.org"), QStringLiteral("550 5.1.1"),
          QStringLiteral("no such mailbox here")},
         EMailError::TKind::Other},
        {"login required",
         {TSmtpTestServer::TTls::StartTls, "ann", "right", {}},
         {},
         {},
         {QStringLiteral("sender ann@example.org"), QStringLiteral("530 5.7.0 Authentication required")},
         EMailError::TKind::LoginRequired},
        {"wrong password",
         {TSmtpTestServer::TTls::StartTls, "ann", "right", {}},
         QStringLiteral("ann"),
         QStringLiteral("wrong"),
         {QStringLiteral("login"), QStringLiteral("535 5.7.8 Authentication credentials invalid")},
         EMailError::TKind::LoginRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TSmtpTestServer server(c.Config);
        TMailMessage message = SimpleMessage();
        message.To.prepend({QString(), QStringLiteral("first@example.org")});
        TSmtpOptions options = OptionsFor(server);
        options.CertificatesFile = LocalhostCertificate().CertificateFile;
        options.User = c.User;
        options.Password = c.Password;
        QString error = QStringLiteral("<sent>");
        try {
            SmtpClient::Send(message, options);
        } catch (const EMailError& refused) {
            error = refused.Message();
            EXPECT_EQ(refused.Kind(), c.Kind);
        }
        for (const QString& expected : c.Expected)
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("wrong"))) << "the password is never shown";
        EXPECT_TRUE(server.Messages().isEmpty());
    }
}

TEST_F(MailExchangeTest, StartTlsIsUsedWheneverTheServerOffersItWithTheCertificateChecked)
{
    using T = TSmtpTestServer::TTls;
    const struct
    {
        const char* Case;
        T Tls;
        bool Smtps;
        const char* Host;
        bool Trusted;
        bool Sent;
        bool Encrypted;
    } cases[] = {
        {"STARTTLS offered", T::StartTls, false, "127.0.0.1", true, true, true},
        {"TLS from the start", T::Implicit, true, "localhost", true, true, true},
        {"no TLS offered", T::None, false, "127.0.0.1", true, true, false},
        {"STARTTLS with an unknown certificate", T::StartTls, false, "127.0.0.1", false, false, false},
        {"TLS with an unknown certificate", T::Implicit, true, "127.0.0.1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TSmtpTestServer server({c.Tls, {}, {}, {}});
        TSmtpOptions options = OptionsFor(server, c.Smtps);
        options.Server.Host = QString::fromLatin1(c.Host);
        if (c.Trusted)
            options.CertificatesFile = LocalhostCertificate().CertificateFile;
        if (!c.Sent) {
            const QString error = SendError(SimpleMessage(), options);
            EXPECT_TRUE(error.contains(QStringLiteral("certificate"))) << error.toStdString();
            EXPECT_TRUE(server.Messages().isEmpty());
            EXPECT_FALSE(server.Commands().contains("MAIL")) << "nothing goes on in clear";
            continue;
        }
        EXPECT_EQ(SmtpClient::Send(SimpleMessage(), options).Encrypted, c.Encrypted);
        ASSERT_EQ(server.Messages().size(), 1);
        EXPECT_EQ(server.Messages().first().Encrypted, c.Encrypted);
        EXPECT_EQ(server.Commands().contains("STARTTLS"), c.Tls == T::StartTls);
    }
}

TEST_F(MailExchangeTest, ALoginGoesOnlyOverAnEncryptedConnection)
{
    {
        TSmtpTestServer server({TSmtpTestServer::TTls::StartTls, "ann@example.org", "pä ss:word", {}});
        TSmtpOptions options = OptionsFor(server);
        options.CertificatesFile = LocalhostCertificate().CertificateFile;
        options.User = QStringLiteral("ann@example.org");
        options.Password = QStringLiteral("pä ss:word");
        EXPECT_TRUE(SmtpClient::Send(SimpleMessage(), options).Encrypted);
        ASSERT_EQ(server.Messages().size(), 1);
        EXPECT_EQ(server.Messages().first().User, "ann@example.org");
        EXPECT_EQ(server.Messages().first().Password, QStringLiteral("pä ss:word").toUtf8());
        const QList<QByteArray> commands = server.Commands();
        EXPECT_LT(commands.indexOf("STARTTLS"), commands.indexOf("AUTH"));
    }
    {
        TSmtpTestServer server({TSmtpTestServer::TTls::None, "ann", "secret", {}});
        TSmtpOptions options = OptionsFor(server);
        options.User = QStringLiteral("ann");
        options.Password = QStringLiteral("secret");
        const QString error = SendError(SimpleMessage(), options);
        EXPECT_TRUE(error.contains(QStringLiteral("no encryption"))) << error.toStdString();
        EXPECT_FALSE(server.Commands().contains("AUTH")) << "the password never went out in clear";
        EXPECT_TRUE(server.Messages().isEmpty());
    }
}

TEST_F(MailExchangeTest, TheConnectTimeOutCoversTheConnectAloneNotASlowGreeting)
{
    // As the mail dialog sends: a second for the connect; the server then greets after 1.5 s.
    TSmtpTestServer::TConfig config;
    config.GreetingDelayMs = 1500;
    TSmtpTestServer server(config);
    TSmtpOptions options = OptionsFor(server);
    options.ConnectTimeoutMs = 1000;
    ASSERT_NO_THROW(SmtpClient::Send(SimpleMessage(), options));
    ASSERT_EQ(server.Messages().size(), 1);

    // A reply that never comes still ends the exchange, after the reply time-out.
    config.GreetingDelayMs = 2500;
    TSmtpTestServer silent(config);
    options = OptionsFor(silent);
    options.ConnectTimeoutMs = 1000;
    options.ResponseTimeoutSeconds = 1;
    const QString error = SendError(SimpleMessage(), options);
    EXPECT_TRUE(
        error.contains(QStringLiteral("No connection to the mail server 127.0.0.1:%1").arg(silent.Port())))
        << error.toStdString();
}

TEST_F(MailExchangeTest, AServerThatDoesNotListenIsReportedWithItsAddress)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TSmtpOptions options;
    options.Server.Host = QStringLiteral("127.0.0.1");
    options.Server.Port = port;
    const QString error = SendError(SimpleMessage(), options);
    EXPECT_TRUE(error.contains(QStringLiteral("No connection to the mail server 127.0.0.1:%1").arg(port)))
        << error.toStdString();
}

// libcurl is no part of a start of the program: it is loaded at the first send. Checked in a process
// of its own (this program run again for the test below), which has sent nothing before.
TEST(MailLibrary, LibcurlIsLoadedOnlyWhenTheFirstMessageIsSent)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=MailLibrary.DISABLED_LoadedAtTheFirstSend"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(MailLibrary, DISABLED_LoadedAtTheFirstSend)
{
    EXPECT_FALSE(CurlLibrary::IsLoaded());
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TSmtpOptions options;
    options.Server.Host = QStringLiteral("127.0.0.1");
    options.Server.Port = port;
    EXPECT_TRUE(SendError(SimpleMessage(), options).contains(QStringLiteral("No connection")));
    EXPECT_TRUE(CurlLibrary::IsLoaded());
}
} // namespace
