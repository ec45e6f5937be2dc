/*
 * Turns typed text into checked mailboxes and throws EMailError at the first fault. A list is cut
 * at its top-level commas and each item goes through the single-mailbox parser, which splits off
 * the display name and has the address checked and its domain converted to ASCII. The check for
 * mailboxes built elsewhere runs the same address code and demands that it change nothing.
 */
#include "mail/MailAddress.h"

#include <QUrl>

namespace MailAddress {
namespace {
// Lengths count UTF-16 units, which equal bytes here because the accepted text is pure ASCII.
constexpr qsizetype MaxLocalPart = 64;
constexpr qsizetype MaxAddress = 254;
constexpr qsizetype MaxHostName = 253;
constexpr qsizetype MaxLabel = 63;

[[noreturn]] void Refuse(const QString& Text, const QString& Reason)
{
    // Both values go into one arg call, so a "%2" inside the typed text is not taken for a
    // placeholder.
    throw EMailError(QStringLiteral("\"%1\" is not an e-mail address: %2.").arg(Text, Reason));
}

bool IsAsciiLetterOrDigit(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The characters of an atom besides letters and digits.
bool IsAtomCharacter(QChar C)
{
    return IsAsciiLetterOrDigit(C) || QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(C);
}

bool IsDotAtom(QStringView Text)
{
    // An empty atom is refused wherever it stands: ".a", "a." and "a..b" all fail.
    if (Text.isEmpty() || Text.startsWith(u'.') || Text.endsWith(u'.') || Text.contains(u".."))
        return false;
    for (const QChar c : Text)
        if (c != u'.' && !IsAtomCharacter(c))
            return false;
    return true;
}

// The name before "<...>" as typed: a quoted string (with backslash escapes) or plain words.
QString ParseName(const QString& Text, const QString& Whole)
{
    if (!Text.startsWith(u'"')) {
        for (const QChar c : Text)
            if (QStringView(u"\"<>@\\,;:()[]").contains(c))
                Refuse(Whole, QStringLiteral("a name with \"%1\" must be put in double quotes").arg(c));
        return Text;
    }
    QString name;
    bool closed = false;
    for (qsizetype i = 1; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (closed)
            Refuse(Whole, QStringLiteral("there is text after the quoted name"));
        // The character after a backslash is taken literally, so \" does not close the name. A
        // backslash at the very end stands for itself, and the name is then refused as not closed.
        if (c == u'\\' && i + 1 < Text.size())
            name += Text[++i];
        else if (c == u'"')
            closed = true;
        else
            name += c;
    }
    if (!closed)
        Refuse(Whole, QStringLiteral("the quoted name is not closed"));
    return name.trimmed();
}

// Address checked and with its domain in ASCII form.
QString CheckedAddress(const QString& Address, const QString& Whole)
{
    // With several "@" the last one splits, so "a@b@c" has the local part "a@b", which fails as a
    // dot-atom.
    const qsizetype at = Address.lastIndexOf(u'@');
    if (at < 0)
        Refuse(Whole, QStringLiteral("it has no \"@\""));
    const QString local = Address.left(at);
    QString domain = Address.mid(at + 1);
    if (local.size() > MaxLocalPart || !IsDotAtom(local))
        Refuse(Whole, QStringLiteral("the part before \"@\" is not valid"));
    if (domain.startsWith(u'[') && domain.endsWith(u']')) {
        if (!IsIPv4Address(domain.mid(1, domain.size() - 2)))
            Refuse(Whole, QStringLiteral("the address in brackets is not an IPv4 address"));
    } else {
        bool ascii = true;
        for (const QChar c : domain)
            ascii = ascii && c.unicode() < 0x80;
        // toAce gives an empty result for a name it cannot convert, and IsHostName refuses an
        // empty text.
        if (!ascii)
            domain = QString::fromLatin1(QUrl::toAce(domain));
        if (!IsHostName(domain))
            Refuse(Whole, QStringLiteral("the part after \"@\" is not a domain name"));
    }
    // The total is measured after the conversion, since the ASCII form can be longer than what was
    // typed.
    const QString address = local + u'@' + domain;
    if (address.size() > MaxAddress)
        Refuse(Whole, QStringLiteral("it is too long"));
    return address;
}
} // namespace

bool HasControlCharacter(const QString& Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

bool IsIPv4Address(const QString& Text)
{
    const QStringList parts = Text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        // "0" passes but "01" does not. At most three characters remain, so toInt below cannot
        // overflow.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(u'0')))
            return false;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool IsHostName(const QString& Text)
{
    if (Text.isEmpty() || Text.size() > MaxHostName)
        return false;
    const QStringList labels = Text.split(u'.');
    for (const QString& label : labels) {
        // Refusing empty labels also rules out a trailing dot, as in "example.org.", and
        // guarantees that the last label tested below has characters.
        if (label.isEmpty() || label.size() > MaxLabel || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label)
            if (!IsAsciiLetterOrDigit(c) && c != u'-')
                return false;
    }
    // A last label of digits alone makes a resolver read the whole as a number ("127.1", "3232235777").
    bool digits = true;
    for (const QChar c : labels.last())
        digits = digits && c >= u'0' && c <= u'9';
    return !digits;
}

TMailAddress Parse(const QString& Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        throw EMailError(QStringLiteral("No e-mail address was given."));
    // Trimming came first, so a line break at either end is dropped, while one inside the text is
    // refused.
    if (HasControlCharacter(text))
        Refuse(text, QStringLiteral("it holds a control character or a line break"));
    TMailAddress mailbox;
    QString address = text;
    if (text.endsWith(u'>')) {
        // The last "<" opens the address, so a quoted name may hold one itself. For "A <b@c>" open
        // is 2 and the size 7, so three characters from index 3 are taken.
        const qsizetype open = text.lastIndexOf(u'<');
        if (open < 0)
            Refuse(text, QStringLiteral("\">\" has no \"<\""));
        address = text.mid(open + 1, text.size() - open - 2);
        mailbox.Name = ParseName(text.left(open).trimmed(), text);
    } else if (text.contains(u'<') || text.contains(u'>')) {
        Refuse(text, QStringLiteral("the address must end with \">\""));
    }
    mailbox.Address = CheckedAddress(address, text);
    return mailbox;
}

QList<TMailAddress> ParseList(const QString& Text)
{
    QList<TMailAddress> list;
    qsizetype start = 0;
    bool quoted = false;
    int angle = 0;
    // The loop runs one step past the end, where a made-up comma closes the last item.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        const QChar c = i < Text.size() ? Text[i] : QChar(u',');
        if (quoted) {
            // Skips the escaped character, so that \" does not end the quotes, in step with
            // ParseName.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'<') {
            ++angle;
        } else if (c == u'>') {
            // Held at zero: a stray ">" would otherwise make the depth negative, and later commas
            // would no longer separate.
            angle = qMax(0, angle - 1);
        } else if (c == u',' && angle == 0) {
            const QString item = Text.mid(start, i - start).trimmed();
            if (!item.isEmpty())
                list.append(Parse(item));
            start = i + 1;
        }
    }
    // With a quote or bracket left open the final comma did not count, so the remainder is still
    // pending. Parse gets it whole and names the fault.
    if (quoted || angle > 0) {
        const QString rest = Text.mid(start).trimmed();
        list.append(Parse(rest.isEmpty() ? Text : rest));
    }
    return list;
}

void Check(const TMailAddress& Mailbox)
{
    if (HasControlCharacter(Mailbox.Name))
        throw EMailError(QStringLiteral("The name \"%1\" of <%2> holds a control character or a line break.")
                             .arg(Mailbox.Name, Mailbox.Address));
    // An address must come back unchanged. One with an international domain returns in its ASCII
    // form, differs, and is refused.
    if (HasControlCharacter(Mailbox.Address) ||
        CheckedAddress(Mailbox.Address, Mailbox.Address) != Mailbox.Address)
        Refuse(Mailbox.Address, QStringLiteral("it is not a plain address in ASCII"));
}
} // namespace MailAddress
