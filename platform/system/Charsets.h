#pragma once

#include <QByteArray>
#include <QString>

// Text written in a character set the user names (mail bodies, web pages).

// Wanted (trimmed) when it is a plain charset name that Qt knows, that writes ASCII as ASCII and that
// holds Text exactly; else "UTF-8". Encoded receives Text in the charset answered.
QString ChooseCharset(const QString& Wanted, const QString& Text, QByteArray& Encoded);
