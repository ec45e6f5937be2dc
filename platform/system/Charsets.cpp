/*
 * Encodes text in a requested charset only after a trial shows that nothing is lost, and falls
 * back to UTF-8 otherwise.
 */
#include "system/Charsets.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString ChooseCharset(const QString& Wanted, const QString& Text, QByteArray& Encoded)
{
    const QString name = Wanted.trimmed();
    bool token = !name.isEmpty() && name.size() <= 40;
    for (const QChar c : name)
        token = token && c.unicode() < 0x80 && (c.isLetterOrNumber() || QStringView(u"-_.+").contains(c));
    // UTF-8 in any letter case skips the trials and comes back in the spelling below.
    if (token && name.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0) {
        const QByteArray codec = name.toLatin1();
        QString ascii;
        for (char16_t u = 0x20; u < 0x7F; ++u)
            ascii += QChar(u);
        ascii += QStringLiteral("\r\n");
        // UTF-16 fails this test: it writes two bytes for each of these characters, so the result
        // differs from the Latin-1 bytes.
        QStringEncoder probe(codec.constData());
        if (probe.isValid() && QByteArray(probe.encode(ascii)) == ascii.toLatin1()) {
            QStringEncoder encoder(codec.constData());
            QStringDecoder decoder(codec.constData());
            const QByteArray bytes = encoder.encode(Text);
            const QString back = decoder.decode(bytes);
            if (!encoder.hasError() && !decoder.hasError() && back == Text) {
                Encoded = bytes;
                return name;
            }
        }
    }
    Encoded = Text.toUtf8();
    return QStringLiteral("UTF-8");
}
