#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Reading Internet messages back in tests, independently of the code that writes them.

// A message or one part of a multipart body: its headers, unfolded, and its body as it stands.
struct TMimeEntity
{
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The first header of that name (in any case), unfolded; a null array when there is none.
    QByteArray Header(const QByteArray& Name) const;
    int HeaderCount(const QByteArray& Name) const;
};

// A header of the form "value; name=value; ...": the value in lower case and the parameters by name
// in lower case. Quoted values are unquoted; extended parameters (name*, name*0*, name*1, ...) are
// joined, decoded and kept under "name*", beside a plain "name" when the header holds both.
struct TMimeField
{
    QByteArray Value;
    QMap<QByteArray, QString> Parameters;
};

// Splits Raw into headers and body. Fails the running test on a line that does not end with CRLF, a
// line longer than 998 characters or a byte outside ASCII in the headers.
TMimeEntity ParseMimeEntity(const QByteArray& Raw);
TMimeField ParseMimeField(const QByteArray& Value);
// The parts of a multipart entity, by the boundary its Content-Type names. Fails the running test
// when the closing delimiter is missing.
QList<TMimeEntity> MimeParts(const TMimeEntity& Entity);
// The body decoded by its Content-Transfer-Encoding (base64, quoted-printable or none). Fails the
// running test on a base64 line longer than 76 characters or on bad base64.
QByteArray DecodedMimeBody(const TMimeEntity& Entity);
// A header text with its encoded words (RFC 2047, B and Q) decoded; the blanks between two encoded
// words dropped.
QString DecodeMimeWords(const QByteArray& Text);
