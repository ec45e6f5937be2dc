#pragma once

#include "system/Exceptions.h"

#include <QList>
#include <QString>

// A mail that cannot be built or sent: bad input (an address, a header text, a file), or the server's
// refusal, whose reply text is part of the message. Its kind tells a caller the refusals it can answer
// by asking the user for a login.
class EMailError final : public Exception
{
public:
    enum class TKind
    {
        Other,
        LoginRequired, // the server takes no mail without a login
        LoginRefused   // the server refused the login given
    };

    explicit EMailError(QString Message, TKind Kind = TKind::Other)
        : Exception(std::move(Message)), FKind(Kind)
    {
    }

    TKind Kind() const noexcept { return FKind; }

private:
    TKind FKind;
};

// One mailbox: an optional display name and the address proper ("local@domain", the domain in its
// ASCII form).
struct TMailAddress
{
    QString Name;
    QString Address;

    bool operator==(const TMailAddress&) const = default;
};

// Addresses as people type them, read strictly: "user@example.org", "Name <user@example.org>",
// "\"Last, First\" <user@example.org>". The local part is a dot-atom of ASCII characters; the domain
// a host name (international names are taken in their ASCII form) or an IPv4 literal "[192.0.2.1]".
// Control characters and line breaks are refused everywhere, so no text read here can add a line to
// a mail header or an SMTP command.
namespace MailAddress {
// Exactly one mailbox; throws EMailError naming what is wrong.
TMailAddress Parse(const QString& Text);

// Mailboxes separated by commas (outside quotes and angle brackets); blank items are skipped, so a
// blank text is an empty list. Throws EMailError at the first bad item.
QList<TMailAddress> ParseList(const QString& Text);

// Throws EMailError when Mailbox was not made by Parse: an address that is not a plain
// "local@domain", or a name holding a control character or a line break.
void Check(const TMailAddress& Mailbox);

// True for a host name of letters, digits and hyphens in dot-separated labels, whose last label is not
// a number (so "127.1" is no name).
bool IsHostName(const QString& Text);
// True for an IPv4 address in dotted decimal form, four parts without leading zeros.
bool IsIPv4Address(const QString& Text);

// True when Text holds a character that must never reach a header: C0 and C1 controls, DEL and the
// Unicode line and paragraph separators.
bool HasControlCharacter(const QString& Text);
} // namespace MailAddress
