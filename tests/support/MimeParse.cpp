/*
 * Takes mail messages apart so that tests can check what was written. ParseMimeEntity separates
 * headers from body, ParseMimeField breaks a structured header into value and parameters, and
 * MimeParts uses both to cut a multipart body at its boundary, giving entities that can be passed
 * to MimeParts again when they are nested. DecodedMimeBody and DecodeMimeWords then undo the
 * transfer and header encodings. Malformed input is reported as a non-fatal test failure, so
 * parsing goes on and the functions still return what they could read.
 */
#include "MimeParse.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// An unknown charset and bytes invalid in a known one are reported separately, so a wrong label
// can be told from wrong data.
QString Decode(const QByteArray& Charset, const QByteArray& Bytes)
{
    QStringDecoder decoder(Charset.constData());
    EXPECT_TRUE(decoder.isValid()) << "unknown charset " << Charset.toStdString();
    const QString text = decoder.decode(Bytes);
    EXPECT_FALSE(decoder.hasError()) << "bytes not in " << Charset.toStdString();
    return text;
}

// Strips the outer quotes and resolves backslash pairs: "a\"b" in quotes becomes a"b. Text not
// enclosed in quotes comes back unchanged.
QByteArray Unquoted(const QByteArray& Text)
{
    if (!Text.startsWith('"') || !Text.endsWith('"') || Text.size() < 2)
        return Text;
    QByteArray plain;
    for (qsizetype i = 1; i + 1 < Text.size(); ++i) {
        // The bound keeps the closing quote out of the result when a lone backslash stands just
        // before it.
        if (Text[i] == '\\' && i + 2 < Text.size())
            ++i;
        plain += Text[i];
    }
    return plain;
}

// Quotes and backslashes stay in the pieces for Unquoted to resolve later: a; b="x;y" gives a and
// b="x;y". Empty text gives one empty piece, so a first piece is always there.
QList<QByteArray> SplitOutsideQuotes(const QByteArray& Text, char Separator)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    bool quoted = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // An escaped quote must not switch the quoted state, so the pair is copied in one go.
        if (quoted && c == '\\' && i + 1 < Text.size()) {
            piece += c;
            piece += Text[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == Separator && !quoted) {
            pieces.append(piece.trimmed());
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.append(piece.trimmed());
    return pieces;
}
} // namespace

QByteArray TMimeEntity::Header(const QByteArray& Name) const
{
    for (const auto& [name, value] : Headers)
        if (name.compare(Name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int TMimeEntity::HeaderCount(const QByteArray& Name) const
{
    return static_cast<int>(std::count_if(Headers.begin(), Headers.end(), [&](const auto& header) {
        return header.first.compare(Name, Qt::CaseInsensitive) == 0;
    }));
}

TMimeEntity ParseMimeEntity(const QByteArray& Raw)
{
    TMimeEntity entity;
    qsizetype pos = 0;
    bool inHeaders = true;
    while (pos < Raw.size()) {
        const qsizetype end = Raw.indexOf("\r\n", pos);
        // A length of -1 takes the rest of Raw when no CRLF is left.
        const QByteArray line = Raw.mid(pos, end < 0 ? -1 : end - pos);
        EXPECT_GE(end, 0) << "a line without CRLF at the end: " << line.toStdString();
        EXPECT_FALSE(line.contains('\n') || line.contains('\r'))
            << "a bare line break: " << line.toStdString();
        EXPECT_LE(line.size(), 998) << "an overlong line";
        const qsizetype next = end < 0 ? Raw.size() : end + 2;
        if (inHeaders) {
            for (const char c : line)
                EXPECT_TRUE(c > 0) << "a byte outside ASCII in a header: " << line.toStdString();
            if (line.isEmpty()) {
                inHeaders = false;
                entity.Body = Raw.mid(next);
                break;
            }
            // Unfolding removes only the line break; the leading blank stays, so "a" continued by
            // " b" becomes "a b".
            if (line.startsWith(' ') || line.startsWith('\t')) {
                EXPECT_FALSE(entity.Headers.isEmpty()) << "a folded line before any header";
                if (!entity.Headers.isEmpty())
                    entity.Headers.last().second += line;
            } else {
                const qsizetype colon = line.indexOf(':');
                EXPECT_GT(colon, 0) << "not a header: " << line.toStdString();
                entity.Headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
        }
        pos = next;
    }
    return entity;
}

TMimeField ParseMimeField(const QByteArray& Value)
{
    TMimeField field;
    const QList<QByteArray> pieces = SplitOutsideQuotes(Value, ';');
    field.Value = pieces.value(0).toLower();
    // Extended parameters in pieces: name -> number -> (piece, extended).
    QMap<QByteArray, QMap<int, QPair<QByteArray, bool>>> extended;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf('=');
        if (equals < 0)
            continue;
        QByteArray name = pieces[i].left(equals).trimmed().toLower();
        const QByteArray value = Unquoted(pieces[i].mid(equals + 1).trimmed());
        if (!name.contains('*')) {
            field.Parameters[name] = QString::fromLatin1(value);
            continue;
        }
        // The trailing star marks a percent-encoded piece and an inner star carries its number:
        // filename*1* is piece 1 of filename, encoded, while filename* alone counts as piece 0.
        const bool isExtended = name.endsWith('*');
        if (isExtended)
            name.chop(1);
        const qsizetype star = name.indexOf('*');
        const int number = star < 0 ? 0 : name.mid(star + 1).toInt();
        extended[star < 0 ? name : name.left(star)][number] = {value, isExtended};
    }
    for (auto it = extended.cbegin(); it != extended.cend(); ++it) {
        QByteArray charset;
        QByteArray bytes;
        int expected = 0;
        // The map sorts pieces by number, so their order in the header does not matter, but a gap
        // does: pieces 0 and 2 fail at 2, where 1 was expected.
        for (auto piece = it.value().cbegin(); piece != it.value().cend(); ++piece, ++expected) {
            EXPECT_EQ(piece.key(), expected) << "a piece of " << it.key().toStdString() << " is missing";
            QByteArray text = piece.value().first;
            // Only the first piece carries the charset and language, as in UTF-8'en'text; the
            // later ones continue its bytes.
            if (piece.key() == 0 && piece.value().second) {
                const QList<QByteArray> parts = text.split('\'');
                EXPECT_EQ(parts.size(), 3) << "no charset'language' in " << text.toStdString();
                charset = parts.value(0);
                text = parts.value(2);
            }
            // Bytes are joined before the charset is applied, because a multibyte character may be
            // split between two pieces.
            bytes += piece.value().second ? QByteArray::fromPercentEncoding(text) : text;
        }
        field.Parameters[it.key() + '*'] =
            Decode(charset.isEmpty() ? QByteArray("US-ASCII") : charset, bytes);
    }
    return field;
}

QList<TMimeEntity> MimeParts(const TMimeEntity& Entity)
{
    const QByteArray boundary =
        ParseMimeField(Entity.Header("Content-Type")).Parameters.value("boundary").toLatin1();
    EXPECT_FALSE(boundary.isEmpty()) << "no boundary";
    QList<TMimeEntity> parts;
    const QByteArray delimiter = "--" + boundary;
    // The body starts with the first delimiter (no preamble is written); every other is preceded by CRLF.
    const QByteArray body = "\r\n" + Entity.Body;
    qsizetype pos = body.indexOf(QByteArray("\r\n" + delimiter + "\r\n"));
    EXPECT_EQ(pos, 0) << "the body does not start with the delimiter";
    if (pos < 0)
        return parts;
    // Skips the delimiter with the CRLF on each side of it, to the first byte of the first part.
    pos += delimiter.size() + 4;
    for (;;) {
        // The search leaves out what follows the delimiter, so it finds both the separating and
        // the closing form; the bytes after it tell them apart.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0) {
            ADD_FAILURE() << "no closing delimiter";
            return parts;
        }
        // The CRLF before the delimiter is handed over as well, so that a part consisting of
        // headers alone still ends its last line properly.
        parts.append(ParseMimeEntity(body.mid(pos, next - pos + 2)));
        parts.last().Body.chop(2); // the CRLF before the delimiter belongs to it
        pos = next + 2 + delimiter.size();
        if (body.mid(pos, 4) == "--\r\n") {
            EXPECT_EQ(pos + 4, body.size()) << "text after the closing delimiter";
            return parts;
        }
        // A longer boundary that merely begins with this one also ends up here and fails the test.
        EXPECT_EQ(body.mid(pos, 2), "\r\n");
        pos += 2;
    }
}

QByteArray DecodedMimeBody(const TMimeEntity& Entity)
{
    const QByteArray encoding = Entity.Header("Content-Transfer-Encoding").toLower();
    if (encoding == "base64") {
        QByteArray joined;
        // The line breaks have to go before decoding, since the strict option rejects characters
        // outside the base64 alphabet.
        for (const QByteArray& line : Entity.Body.split('\n')) {
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            EXPECT_LE(text.size(), 76) << "an overlong base64 line";
            joined += text;
        }
        const auto decoded = QByteArray::fromBase64Encoding(joined, QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_TRUE(decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok) << "bad base64";
        return decoded.decoded;
    }
    if (encoding == "quoted-printable") {
        QByteArray text = Entity.Body;
        // Soft line breaks are removed first; their equals sign does not introduce a hex pair.
        text.replace("=\r\n", "");
        return QByteArray::fromPercentEncoding(text, '=');
    }
    return Entity.Body;
}

QString DecodeMimeWords(const QByteArray& Text)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?]+)\?([BbQq])\?([^?]*)\?=)"));
    const QString text = QString::fromLatin1(Text);
    QString decoded;
    qsizetype pos = 0;
    bool afterWord = false;
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QString between = text.mid(pos, m.capturedStart() - pos);
        // Blanks are dropped only between two encoded words: =?UTF-8?Q?a_b?= =?UTF-8?Q?c?= gives
        // "a bc", while a blank next to ordinary text is kept.
        if (!(afterWord && between.trimmed().isEmpty()))
            decoded += between;
        const QByteArray charset = m.captured(1).toLatin1();
        QByteArray bytes = m.captured(3).toLatin1();
        // In the Q form an underscore means a blank. It is replaced before the hex pairs are
        // decoded, so that =5F still yields a real underscore.
        if (m.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            bytes = QByteArray::fromBase64(bytes);
        else
            bytes = QByteArray::fromPercentEncoding(bytes.replace('_', ' '), '=');
        decoded += Decode(charset, bytes);
        pos = m.capturedEnd();
        afterWord = true;
    }
    return decoded + text.mid(pos);
}
