// The mail dialog sending through a real SMTP server of the tests on 127.0.0.1, with the main data module
// over a real database: what arrives, what is refused before any connection, the server's refusals, a
// send in clear, the login the server asks for, and the recipient histories in the settings store.
#include "fMailEntries.h"

#include "FakeCoreUiServices.h"
#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "TestMainModule.h"
#include "dConnectionVL.h"
#include "dMainMenus.h"
#include "dMainVL.h"
#include "uUiServices.h"

#include "MimeParse.h"
#include "SmtpTestServer.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The members are built in the order declared, so Gateway gets a database path that already
// exists, and Ui is in place before any dialog can ask for a message box.
class MailEntriesTest : public FreshEnvTest
{
protected:
    // Main is made here rather than in its declaration, so a failed start is reported as a test
    // failure. A fatal assertion in SetUp keeps the test body from running over a half-built
    // module.
    void SetUp() override
    {
        Main.Make(Gateway);
        ASSERT_TRUE(Main->IsInitialized());
        Main->FMailAddress = u"Ann Example <ann@example.org>"_s;
    }
    // The main module goes while Gateway, which it works over, still exists. The login test has
    // reset Main itself by then, so this has to work a second time.
    void TearDown() override { Main.reset(); }

    // The dialog shown over Server, with Files to attach.
    std::unique_ptr<TfrmMailEntries> Dialog(const TSmtpTestServer& Server, const QStringList& Files = {})
    {
        // The blanks around the host and port are deliberate: a send must work in spite of them,
        // and the note about a send in clear is expected to name the server without them.
        Main->FMailSmtpHost = u" 127.0.0.1:%1 "_s.arg(Server.Port());
        auto dialog = std::make_unique<TfrmMailEntries>(*Main);
        // This has to be set before the first send, since the servers using StartTls are reached
        // under the localhost certificate of the tests.
        dialog->CertificatesFile = LocalhostCertificate().CertificateFile;
        dialog->SetAttachments(Files);
        // The text mixes ASCII, Greek and bare line feeds, so the arrived body shows both the
        // charset and the change of line ends to CRLF.
        dialog->meBody->setPlainText(u"1. Notes\nΣημειώσεις\n"_s);
        // Shown without a modal loop, so the test goes on. Status() depends on it too: Qt reports
        // a child such as paStatus as visible only while its window is shown.
        dialog->show();
        return dialog;
    }
    // Writes all four fields each time, so a copy line left out of the call is emptied and not
    // kept from an earlier fill.
    static void Fill(TfrmMailEntries& Dialog, const QString& To, const QString& Subject,
                     const QString& Cc = {}, const QString& Bcc = {})
    {
        Dialog.coTo->setEditText(To);
        Dialog.coCC->setEditText(Cc);
        Dialog.coBCC->setEditText(Bcc);
        Dialog.edSubject->setText(Subject);
    }
    // Writes the file under the test's own root and returns its full path. Only the last part,
    // Name, is expected as the attachment's name, and a repeated Name reuses the same path.
    QString File(const QString& Name, const QByteArray& Data)
    {
        const QString path = Env.Root() + u"/mail/"_s + Name;
        WriteFile(path, Data);
        return path;
    }
    // Lists the drop-down entries from top to bottom, which is the history. The text in the edit
    // line is not among them.
    static QStringList Items(const QComboBox& Combo)
    {
        QStringList items;
        for (int i = 0; i < Combo.count(); ++i)
            items.append(Combo.itemText(i));
        return items;
    }
    // The dialog's last outcome: its status line and what its status panel shows.
    static QString Status(const TfrmMailEntries& Dialog)
    {
        // Both parts are joined so that one comparison covers them. A fresh dialog gives " | <no
        // panel>", a failed send an empty line with the error after the bar. Text left in a hidden
        // panel is not reported.
        return Dialog.laStatus->text() + u" | "_s +
               (Dialog.paStatus->isVisible() ? Dialog.meStatus->toPlainText() : u"<no panel>"_s);
    }

    FakeCoreUiServices Ui;
    const QString FileName = TestDatabase::MakeFresh();
    TdmConnection Gateway{nullptr, FileName};
    TestMainModule Main;
};
} // namespace

TEST_F(MailEntriesTest, AMessageWithTwoAttachmentsArrivesAndTheRecipientsGoIntoTheHistories)
{
    // The braces hold the TLS mode, the user name and password the server asks for, and the
    // recipients it refuses with its replies. Empty ones mean no login and no refusals.
    TSmtpTestServer server({TSmtpTestServer::TTls::StartTls, {}, {}, {}});
    QByteArray binary(150 * 1024, '\0');
    // Each run of 256 bytes holds every byte value once, NUL, CR and LF included, because 7 is
    // odd. The i / 256 term shifts each run: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1. Lost
    // or swapped blocks therefore show up.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7 + i / 256) & 0xFF);
    const QString greekName = u"Σημειώσεις του έργου.txt"_s;
    // A line holding a single dot ends the data of an SMTP message, so this content would cut the
    // mail short if it went out unprotected. The Greek name needs encoding in the header.
    const QStringList files{File(u"12.zip"_s, binary), File(greekName, "notes\r\n.\r\n")};
    {
        auto dialog = Dialog(server, files);
        EXPECT_EQ(dialog->windowTitle(), u"E-mail selected entries"_s);
        EXPECT_EQ(Status(*dialog), u" | <no panel>"_s);
        // The comma inside the quotes must not split the address: this line is two recipients, not
        // three.
        Fill(*dialog, u"bob@example.org, \"Last, First\" <first.last@example.org>"_s,
             u"Entries: σημειώσεις"_s, {}, u"hidden@example.org"_s);
        dialog->btnSend->click();

        // click() runs the send before it returns, so the outcome can be read at once without
        // waiting for events.
        EXPECT_EQ(Status(*dialog), StringResources::SMailSent() + u" | <no panel>"_s);
        EXPECT_FALSE(dialog->btnSend->isEnabled()) << "one message per dialog";
        EXPECT_TRUE(dialog->Sent());
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays until the user leaves it";
    }
    ASSERT_EQ(server.Messages().size(), 1);
    const TSmtpTestServer::TReceived received = server.Messages().first();
    EXPECT_TRUE(received.Encrypted);
    EXPECT_EQ(received.MailFrom, "ann@example.org");
    // The hidden recipient is named to the server like the others, yet the message itself must
    // carry no Bcc header, as checked below.
    EXPECT_EQ(received.Recipients,
              (QList<QByteArray>{"bob@example.org", "first.last@example.org", "hidden@example.org"}));
    const TMimeEntity mail = ParseMimeEntity(received.Data);
    EXPECT_EQ(DecodeMimeWords(mail.Header("From")), u"Ann Example <ann@example.org>"_s);
    EXPECT_EQ(DecodeMimeWords(mail.Header("To")),
              u"bob@example.org, \"Last, First\" <first.last@example.org>"_s);
    EXPECT_EQ(mail.HeaderCount("Cc"), 0) << "an empty copy line adds no copy recipient";
    EXPECT_EQ(mail.HeaderCount("Bcc"), 0);
    EXPECT_EQ(DecodeMimeWords(mail.Header("Subject")), u"Entries: σημειώσεις"_s);
    const QList<TMimeEntity> parts = MimeParts(mail);
    // The text comes first, then one part per file. The assertion also guards the indexes used
    // below.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(ParseMimeField(parts[0].Header("Content-Type")).Parameters.value("charset"), u"UTF-8"_s);
    // Each line feed of the dialog's text arrives as CRLF, and the final one is neither lost nor
    // doubled.
    EXPECT_EQ(QString::fromUtf8(DecodedMimeBody(parts[0])), u"1. Notes\r\nΣημειώσεις\r\n"_s);
    const QList<QPair<QString, QByteArray>> attached{{u"12.zip"_s, binary}, {greekName, "notes\r\n.\r\n"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TMimeField disposition = ParseMimeField(parts[i + 1].Header("Content-Disposition"));
        // An encoded name is pure ASCII, so toLatin1() loses nothing. A raw Greek name would turn
        // into question marks here and fail the comparison. The plain 12.zip passes through
        // unchanged.
        EXPECT_EQ(DecodeMimeWords(disposition.Parameters.value("filename").toLatin1()), attached[i].first);
        EXPECT_EQ(DecodedMimeBody(parts[i + 1]), attached[i].second);
    }

    // The next dialog offers the texts used, newest first, and fills in none of them.
    auto again = Dialog(server);
    EXPECT_EQ(Items(*again->coTo),
              QStringList{u"bob@example.org, \"Last, First\" <first.last@example.org>"_s});
    EXPECT_EQ(Items(*again->coCC), QStringList());
    EXPECT_EQ(Items(*again->coBCC), QStringList{u"hidden@example.org"_s});
    // Qt selects the first item added to an empty combo box, and in an editable one that fills the
    // edit line. The text must be empty again, or an old recipient could get the next mail
    // unnoticed.
    for (const QComboBox* combo : {again->coTo, again->coCC, again->coBCC})
        EXPECT_EQ(combo->currentText(), QString()) << combo->objectName().toStdString();
}

TEST_F(MailEntriesTest, BadFieldsAreRefusedWithAClearMessageAndNothingIsSent)
{
    TSmtpTestServer server;
    // The first two cases show that blanks count as empty and that a copy recipient does not
    // replace a main one. Those with line breaks would add a header or an SMTP command if the text
    // were passed on as typed.
    const struct
    {
        const char* Case;
        QString To;
        QString Subject;
        QString Cc;
        QString Expected; // in meStatus; empty: the information box and no status at all
    } cases[] = {
        {"a subject of blanks", u"bob@example.org"_s, u"   "_s, {}, {}},
        {"no recipient", u"  "_s, u"Entries"_s, u"carol@example.org"_s, {}},
        {"a header in the subject",
         u"bob@example.org"_s,
         u"Entries\r\nBcc: eve@example.org"_s,
         {},
         u"holds a control character or a line break"_s},
        {"a header after a recipient",
         u"bob@example.org\r\nBcc: eve@example.org"_s,
         u"Entries"_s,
         {},
         u"is not an e-mail address"_s},
        {"a command after a copy recipient", u"bob@example.org"_s, u"Entries"_s,
         u"<carol@example.org>\nRCPT TO:<eve@example.org>"_s, u"is not an e-mail address"_s},
        {"an address without a domain",
         u"bob"_s,
         u"Entries"_s,
         {},
         u"ERROR: \"bob\" is not an e-mail address"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        {
            auto dialog = Dialog(server, {File(u"1.zip"_s, "zip")});
            Fill(*dialog, c.To, c.Subject, c.Cc);
            // The answer must be queued before the click, because the information box is opened
            // and answered within it.
            if (c.Expected.isEmpty())
                Ui.QueueAnswer(TMsgDlgBtn::mbOK);
            dialog->btnSend->click();
            if (c.Expected.isEmpty()) {
                ASSERT_EQ(Ui.Messages().size(), 1);
                EXPECT_EQ(Ui.Messages()[0].Text, StringResources::SMailSubjectOrRecipientMissing());
                EXPECT_EQ(Ui.Messages()[0].Type, TMsgDlgType::mtInformation);
                EXPECT_EQ(Status(*dialog), u" | <no panel>"_s);
            } else {
                // The status line before the bar stays empty on a refusal; the reason stands in
                // the panel alone.
                EXPECT_TRUE(Status(*dialog).startsWith(u" | ERROR: "_s)) << Status(*dialog).toStdString();
                EXPECT_TRUE(dialog->meStatus->toPlainText().contains(c.Expected))
                    << dialog->meStatus->toPlainText().toStdString();
            }
            EXPECT_TRUE(dialog->btnSend->isEnabled()) << "the user can mend the fields and send";
            EXPECT_FALSE(dialog->Sent());
            // Messages add up in Ui, and the next case expects exactly one.
            Ui.ClearMessages();
        }
        // The server lives through all the cases, so this count covers every refusal so far, not
        // just the latest.
        EXPECT_EQ(server.Connections(), 0);
    }
    // Only a send keeps the texts typed.
    auto dialog = Dialog(server);
    // The Bcc history is left out because no case fills that field.
    EXPECT_EQ(dialog->coTo->count(), 0);
    EXPECT_EQ(dialog->coCC->count(), 0);
}

TEST_F(MailEntriesTest, ARecipientTheServerRefusesIsReportedWithItsTextAndTheNextSendCarriesEachFileOnce)
{
    TSmtpTestServer server({TSmtpTestServer::TTls::StartTls,
                            {},
                            {},
                            {{"bob@example.org", "550 5.1.1 <bob@example.org>: no such mailbox here"}}});
    // Ten files: as many as the entry manager lets through to the dialog.
    QStringList files;
    // Size and content differ for each file: 1.zip is 1001 times 'b', 10.zip is 1010 times 'k'. A
    // swapped, cut or repeated file cannot pass for another.
    for (int i = 1; i <= 10; ++i)
        files.append(File(u"%1.zip"_s.arg(i), QByteArray(1000 + i, char('a' + i))));
    auto dialog = Dialog(server, files);
    // The accepted recipient stands first, so the refusal comes when the server has already taken
    // one address.
    Fill(*dialog, u"carol@example.org, bob@example.org"_s, u"Entries"_s);
    dialog->btnSend->click();
    EXPECT_EQ(Status(*dialog), u" | ERROR: The server refused the recipient bob@example.org: 550 5.1.1 "
                               "<bob@example.org>: no such mailbox here"_s);
    EXPECT_TRUE(server.Messages().isEmpty()) << "no message goes to some of the recipients only";
    EXPECT_TRUE(dialog->btnSend->isEnabled());

    // The same dialog sends again, so the error panel of the first try has to disappear and its
    // attachments must not pile up.
    dialog->coTo->setEditText(u"carol@example.org"_s);
    dialog->btnSend->click();
    EXPECT_EQ(Status(*dialog), StringResources::SMailSent() + u" | <no panel>"_s);
    ASSERT_EQ(server.Messages().size(), 1);
    const QList<TMimeEntity> parts = MimeParts(ParseMimeEntity(server.Messages().first().Data));
    // One text and ten files. Parts left over from the refused try would raise the count to 21.
    ASSERT_EQ(parts.size(), 11);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const TMimeField disposition = ParseMimeField(parts[i].Header("Content-Disposition"));
        EXPECT_EQ(disposition.Parameters.value("filename"), u"%1.zip"_s.arg(i));
        EXPECT_EQ(DecodedMimeBody(parts[i]), QByteArray(1000 + i, char('a' + i)));
    }
}

TEST_F(MailEntriesTest, ASendInClearIsNoted)
{
    TSmtpTestServer server; // no TLS at all
    auto dialog = Dialog(server);
    Fill(*dialog, u"bob@example.org"_s, u"Entries"_s);
    dialog->btnSend->click();
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_FALSE(server.Messages().first().Encrypted);
    // A send in clear still counts as sent: the panel carries a note naming the server, without
    // the ERROR prefix.
    EXPECT_EQ(Status(*dialog),
              StringResources::SMailSent() + u" | "_s +
                  StringResources::SMailSentInClear().arg(u"127.0.0.1:%1"_s.arg(server.Port())));
}

TEST_F(MailEntriesTest, TheLoginTheServerAsksForIsAskedUntilRightAndItsPasswordIsStoredNowhere)
{
    // The letter outside ASCII makes the encoding matter: the server compares UTF-8 bytes, so a
    // login sent in another charset would be refused.
    const QString password = u"Pa55-wörd-81x"_s;
    TSmtpTestServer server({TSmtpTestServer::TTls::StartTls, "ann@example.org", password.toUtf8(), {}});
    auto dialog = Dialog(server);
    Fill(*dialog, u"bob@example.org"_s, u"Entries"_s);

    // Asked, cancelled: the server's refusal is the outcome.
    QueueDialogAnswer<TfrmMailLogin>([](TfrmMailLogin* Login) { Login->btnCancel->click(); });
    dialog->btnSend->click();
    EXPECT_EQ(
        Status(*dialog),
        u" | ERROR: The server refused the sender ann@example.org: 530 5.7.0 Authentication required"_s);

    // Asked with the sender's address; a wrong password is refused and asked again, the name kept.
    QStringList asked;
    // Queued ahead of the click, since the login dialog opens inside it and holds it up until
    // closed. The captured locals outlive the call because the click returns within this test.
    QueueDialogAnswer<TfrmMailLogin>([&](TfrmMailLogin* Login) {
        asked << Login->edUser->text() + u" / "_s + Login->edPassword->text();
        EXPECT_EQ(Login->edPassword->echoMode(), QLineEdit::Password);
        Login->edUser->clear();
        EXPECT_FALSE(Login->btnOK->isEnabled()) << "a login needs a user name";
        Login->edUser->setText(u"ann@example.org"_s);
        Login->edPassword->setText(u"wrong"_s);
        // The answer for the second question is queued before OK is clicked, as the refusal and
        // the new question follow from that click.
        QueueDialogAnswer<TfrmMailLogin>([&](TfrmMailLogin* Again) {
            asked << Again->edUser->text() + u" / "_s + Again->edPassword->text();
            Again->edPassword->setText(password);
            Again->btnOK->click();
        });
        Login->btnOK->click();
    });
    dialog->btnSend->click();
    // Both times the name is filled in and the password is empty, so the wrong password is not
    // offered again.
    EXPECT_EQ(asked, (QStringList{u"ann@example.org / "_s, u"ann@example.org / "_s}));
    EXPECT_EQ(Status(*dialog), StringResources::SMailSent() + u" | <no panel>"_s);
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Messages().first().User, "ann@example.org");
    EXPECT_EQ(server.Messages().first().Password, password.toUtf8());

    // Nothing the program writes holds the password: not the database, not the settings, not its files.
    dialog.reset();
    Main.reset();
    Gateway.CloseDatabase();
    const QMap<QString, QByteArray> tree = FolderTree(Env.Root());
    // Without this an empty folder would let the loop below pass with nothing searched.
    ASSERT_FALSE(tree.isEmpty());
    for (auto file = tree.begin(); file != tree.end(); ++file) {
        EXPECT_FALSE(file.value().contains(password.toUtf8())) << file.key().toStdString();
        // Base64 is the form in which SMTP logins carry a password, so a stored copy of that form
        // is looked for as well.
        EXPECT_FALSE(file.value().contains(password.toUtf8().toBase64())) << file.key().toStdString();
    }
}

TEST_F(MailEntriesTest, TheServicesShowTheDialogWithTheFilesAndTextAndTellWhetherAMessageWasSent)
{
    TSmtpTestServer server;
    // The services create the dialog themselves, so the Dialog helper with its certificate file is
    // not used, and the server here is one without TLS.
    Main->FMailSmtpHost = u"127.0.0.1:%1"_s.arg(server.Port());
    TdmMainMenus menus(*Main);
    TUiServices services;
    // The services need the main parts before they can show the mail dialog.
    services.SetMainParts(*Main, menus);
    const QStringList files{File(u"7.zip"_s, "seven")};
    for (const bool send : {false, true}) {
        SCOPED_TRACE(send);
        QueueDialogAnswer<TfrmMailEntries>([&](TfrmMailEntries* Shown) {
            EXPECT_EQ(Shown->meBody->toPlainText(), u"7. Seven\n----"_s);
            if (send) {
                Fill(*Shown, u"bob@example.org"_s, u"Entries"_s);
                Shown->btnSend->click();
            }
            // Both rounds leave by the same button, so the result returned must come from whether
            // a message was sent and not from how the dialog was closed.
            Shown->btnCancel->click();
        });
        EXPECT_EQ(services.ShowMailDialog(files, u"7. Seven\n----"_s), send);
    }
    // One message after two rounds: the cancelled round sent nothing. Its two parts are the text
    // and 7.zip.
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(MimeParts(ParseMimeEntity(server.Messages().first().Data)).size(), 2);
}
