#include "mail/MimeMessage.h"

#include "system/Charsets.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QSet>

#include <cstring>

namespace {
const QByteArray CRLF = QByteArrayLiteral("\r\n");
// A header line is folded before it grows past this many characters (encoded words need 76 at most).
constexpr qsizetype FoldAt = 76;
// UTF-8 bytes per encoded word: "=?UTF-8?B?" + 52 base64 characters + "?=" is 64 characters, which
// leaves room for the header's name or a parameter's on the same line.
constexpr qsizetype WordBytes = 39;
// Bytes of UTF-8 per piece of an extended parameter (RFC 2231), before percent-encoding.
constexpr qsizetype ParameterPieceBytes = 18;
// A line of base64 holds 76 characters, 57 bytes; files are read a whole number of lines at a time.
constexpr qsizetype Base64LineBytes = 57;
constexpr qsizetype FileChunkBytes = Base64LineBytes * 1024;

// A header built token by token: a blank goes between tokens, or a fold (CRLF and a blank) where the
// line would grow too long. Unfolding (taking out the CRLF) gives the text back.
class THeaderWriter
{
public:
    explicit THeaderWriter(const QByteArray& Name) : FText(Name + ':'), FLine(FText.size()) {}

    void Add(const QByteArray& Token)
    {
        if (FLine + 1 + Token.size() > FoldAt && FTokensOnLine > 0) {
            FText += CRLF;
            FLine = 0;
            FTokensOnLine = 0;
        }
        FText += ' ' + Token;
        FLine += 1 + Token.size();
        ++FTokensOnLine;
    }
    // Joins Text to the last token (",", ";", a closing quote), with no fold before it.
    void Append(const QByteArray& Text)
    {
        FText += Text;
        FLine += Text.size();
    }
    QByteArray Line() const { return FText + CRLF; }

private:
    QByteArray FText;
    qsizetype FLine;
    int FTokensOnLine = 0;
};

bool IsAscii(const QString& Text)
{
    for (const QChar c : Text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The UTF-8 of Text in pieces of at most MaxBytes, none of them splitting a character.
QList<QByteArray> Utf8Pieces(const QString& Text, qsizetype MaxBytes)
{
    const QByteArray utf8 = Text.toUtf8();
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + MaxBytes, utf8.size());
        while (end < utf8.size() && end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        pieces.append(utf8.mid(start, end - start));
        start = end;
    }
    return pieces;
}

// Text as encoded words (RFC 2047, UTF-8, base64), one token each.
QList<QByteArray> EncodedWords(const QString& Text)
{
    QList<QByteArray> words;
    for (const QByteArray& piece : Utf8Pieces(Text, WordBytes))
        words.append("=?UTF-8?B?" + piece.toBase64() + "?=");
    return words;
}

QByteArray Quoted(const QString& Text)
{
    QByteArray quoted = Text.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

// An unstructured text (the subject): its words as they stand when they are ASCII and short, else
// encoded words throughout. "=?" in a plain text would be read as the start of an encoded word.
void AddText(THeaderWriter& Header, const QString& Text)
{
    const QStringList words = Text.split(u' ');
    bool plain = IsAscii(Text) && !Text.contains(QStringLiteral("=?"));
    for (const QString& word : words)
        plain = plain && word.size() <= FoldAt - 8;
    if (!plain) {
        for (const QByteArray& word : EncodedWords(Text))
            Header.Add(word);
        return;
    }
    for (const QString& word : words)
        Header.Add(word.toLatin1());
}

// A display name: words of atoms as they stand, a quoted string where the name holds other ASCII
// characters, encoded words where it holds other characters.
void AddName(THeaderWriter& Header, const QString& Name)
{
    if (!IsAscii(Name) || Name.contains(QStringLiteral("=?"))) {
        for (const QByteArray& word : EncodedWords(Name))
            Header.Add(word);
        return;
    }
    bool atoms = true;
    for (const QChar c : Name)
        atoms =
            atoms && (c.isLetterOrNumber() || c == u' ' || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c));
    if (!atoms || Name.contains(QStringLiteral("  ")) || Name.trimmed() != Name) {
        Header.Add(Quoted(Name));
        return;
    }
    for (const QString& word : Name.split(u' '))
        Header.Add(word.toLatin1());
}

QByteArray AddressHeader(const QByteArray& Name, const QList<TMailAddress>& List)
{
    THeaderWriter header(Name);
    for (qsizetype i = 0; i < List.size(); ++i) {
        const TMailAddress& mailbox = List[i];
        if (mailbox.Name.isEmpty()) {
            header.Add(mailbox.Address.toLatin1());
        } else {
            AddName(header, mailbox.Name);
            header.Add('<' + mailbox.Address.toLatin1() + '>');
        }
        if (i + 1 < List.size())
            header.Append(",");
    }
    return header.Line();
}

// The file name parameters of an attachment. An ASCII name is one quoted parameter; any other name is
// given twice: as encoded words in quotes, which most readers understand, and as an extended parameter
// in pieces (RFC 2231), which the standard asks for and readers prefer when they know it.
void AddFileName(THeaderWriter& Header, const QByteArray& Parameter, const QString& Name, bool Extended)
{
    Header.Append(";");
    if (IsAscii(Name) && !Name.contains(QStringLiteral("=?"))) {
        Header.Add(Parameter + '=' + Quoted(Name));
        return;
    }
    const QList<QByteArray> words = EncodedWords(Name);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray start = i == 0 ? Parameter + "=\"" : QByteArray();
        Header.Add(start + words[i] + (i + 1 == words.size() ? "\"" : ""));
    }
    if (!Extended)
        return;
    const QList<QByteArray> pieces = Utf8Pieces(Name, ParameterPieceBytes);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        Header.Append(";");
        const QByteArray value = pieces[i].toPercentEncoding();
        Header.Add(Parameter + '*' + QByteArray::number(i) + "*=" + (i == 0 ? "UTF-8''" : "") + value);
    }
}

void AppendBase64Lines(QByteArray& Out, QByteArrayView Data)
{
    const QByteArray encoded = QByteArray::fromRawData(Data.data(), Data.size()).toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        Out += QByteArrayView(encoded).sliced(i, qMin<qsizetype>(76, encoded.size() - i)) + CRLF;
}

QByteArray RandomHex(int Bytes)
{
    QByteArray random(Bytes, Qt::Uninitialized);
    for (char& c : random)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return random.toHex();
}

void CheckText(const QString& What, const QString& Text)
{
    if (MailAddress::HasControlCharacter(Text))
        throw EMailError(
            QStringLiteral("The %1 \"%2\" holds a control character or a line break.").arg(What, Text));
}

// Text with each line break, whatever its kind, as CRLF.
QString WithCrLf(QString Text)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return Text.replace(u'\n', QStringLiteral("\r\n"));
}
} // namespace

TMimeMessage::TMimeMessage(const TMailMessage& Message)
{
    MailAddress::Check(Message.From);
    QSet<QString> seen;
    for (const QList<TMailAddress>* list : {&Message.To, &Message.Cc, &Message.Bcc})
        for (const TMailAddress& mailbox : *list) {
            MailAddress::Check(mailbox);
            if (!seen.contains(mailbox.Address.toLower())) {
                seen.insert(mailbox.Address.toLower());
                FRecipients.append(mailbox.Address);
            }
        }
    if (FRecipients.isEmpty())
        throw EMailError(QStringLiteral("The e-mail message has no recipient."));
    CheckText(QStringLiteral("subject"), Message.Subject);
    QStringList names;
    for (const QString& file : Message.Attachments) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            throw EMailError(QStringLiteral("The file \"%1\" cannot be read.").arg(file));
        names.append(info.fileName());
        CheckText(QStringLiteral("file name"), names.last());
    }
    FSender = Message.From.Address;

    QByteArray headers = AddressHeader("From", {Message.From});
    if (!Message.To.isEmpty())
        headers += AddressHeader("To", Message.To);
    if (!Message.Cc.isEmpty())
        headers += AddressHeader("Cc", Message.Cc);
    THeaderWriter subject("Subject");
    AddText(subject, Message.Subject);
    headers += subject.Line();
    headers += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + CRLF;
    const QByteArray domain = FSender.mid(FSender.lastIndexOf(u'@') + 1).toLatin1();
    headers += "Message-ID: <" + RandomHex(16) + '@' + domain + '>' + CRLF;
    headers += "MIME-Version: 1.0" + CRLF;

    QByteArray text;
    FCharset = ChooseCharset(Message.Charset, WithCrLf(Message.Body), text);
    QByteArray textPart = "Content-Type: text/plain; charset=" + FCharset.toLatin1() + CRLF +
                          "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    AppendBase64Lines(textPart, text);

    if (Message.Attachments.isEmpty()) {
        FSegments.append({headers + textPart, {}});
        return;
    }
    const QByteArray boundary = "=_" + RandomHex(12);
    headers += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + CRLF + CRLF;
    FSegments.append({headers + "--" + boundary + CRLF + textPart, {}});
    const QMimeDatabase types;
    for (qsizetype i = 0; i < Message.Attachments.size(); ++i) {
        THeaderWriter type("Content-Type");
        type.Add(types.mimeTypeForFile(names[i], QMimeDatabase::MatchExtension).name().toLatin1());
        AddFileName(type, "name", names[i], false);
        THeaderWriter disposition("Content-Disposition");
        disposition.Add("attachment");
        AddFileName(disposition, "filename", names[i], true);
        FSegments.append({"--" + boundary + CRLF + type.Line() + disposition.Line() +
                              "Content-Transfer-Encoding: base64" + CRLF + CRLF,
                          {}});
        FSegments.append({{}, Message.Attachments[i]});
    }
    FSegments.append({"--" + boundary + "--" + CRLF, {}});
}

TMimeMessage::~TMimeMessage() = default;

qint64 TMimeMessage::Read(char* Data, qint64 MaxSize)
{
    qint64 total = 0;
    while (total < MaxSize) {
        if (FPendingPos == FPending.size()) {
            const TRefill refill = Refill();
            if (refill == TRefill::Error)
                return -1;
            if (refill == TRefill::End)
                break;
        }
        const qint64 n = qMin(MaxSize - total, static_cast<qint64>(FPending.size() - FPendingPos));
        std::memcpy(Data + total, FPending.constData() + FPendingPos, static_cast<size_t>(n));
        FPendingPos += n;
        total += n;
    }
    return total;
}

QByteArray TMimeMessage::ReadAll()
{
    QByteArray all;
    char buffer[16384];
    qint64 n;
    while ((n = Read(buffer, sizeof buffer)) > 0)
        all.append(buffer, n);
    if (n < 0)
        throw EMailError(FError);
    return all;
}

TMimeMessage::TRefill TMimeMessage::Refill()
{
    FPending.clear();
    FPendingPos = 0;
    while (FPending.isEmpty()) {
        if (FFile) {
            if (FillFromFile() == TRefill::Error)
                return TRefill::Error;
            continue;
        }
        if (FNext == FSegments.size())
            return TRefill::End;
        const TSegment& segment = FSegments[FNext++];
        if (segment.File.isEmpty()) {
            FPending = segment.Text;
            continue;
        }
        FFile = std::make_unique<QFile>(segment.File);
        if (!FFile->open(QIODevice::ReadOnly)) {
            FError =
                QStringLiteral("The file \"%1\" cannot be read: %2").arg(segment.File, FFile->errorString());
            FFile.reset();
            return TRefill::Error;
        }
    }
    return TRefill::Data;
}

TMimeMessage::TRefill TMimeMessage::FillFromFile()
{
    FChunk.resize(FileChunkBytes);
    qsizetype filled = 0;
    bool atEnd = false;
    while (filled < FileChunkBytes) {
        const qint64 n = FFile->read(FChunk.data() + filled, FileChunkBytes - filled);
        if (n < 0) {
            FError = QStringLiteral("The file \"%1\" cannot be read: %2")
                         .arg(FFile->fileName(), FFile->errorString());
            FFile.reset();
            return TRefill::Error;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        filled += n;
    }
    AppendBase64Lines(FPending, QByteArrayView(FChunk).first(filled));
    if (atEnd)
        FFile.reset();
    return TRefill::Data;
}
