#pragma once

#include <QChar>
#include <QString>

// Numbers and digit texts.

// Position of Ch in "0123456789ABCDEF"; 0 for any other character (lower-case letters included).
int HexDigitValue(QChar Ch);

// The upper-cased Text read as hexadecimal digits; characters that are not hex digits count as 0;
// 32-bit arithmetic wraps; an empty text gives 0.
qint32 HexToInt(const QString& Text);

// The digits of Value in Base (0-9 then A-Z, most significant first, "-" before a negative value);
// an empty text when Base is outside 2..36.
QString IntToBase(qint32 Value, int Base);

// IntToBase(Value, 16): no leading zeros, no prefix.
QString IntToHexText(qint32 Value);
