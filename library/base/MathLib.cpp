/*
 * Converts between 32-bit integers and digit texts, working on unsigned values inside so that
 * wrapping and the lowest negative number stay defined.
 */
#include "MathLib.h"

#include <algorithm>

namespace {
constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

int HexDigitValue(QChar Ch)
{
    const char16_t c = Ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 0;
}

qint32 HexToInt(const QString& Text)
{
    // Eight digits fill the 32 bits, so "FFFFFFFF" gives -1; of a longer text only the last eight
    // digits count.
    quint32 result = 0; // unsigned: the wrap is defined
    for (const QChar ch : Text.toUpper())
        result = result * 16u + quint32(HexDigitValue(ch));
    return qint32(result);
}

QString IntToBase(qint32 Value, int Base)
{
    if (Base < 2 || Base > 36)
        return QString();
    // Negating as unsigned also covers -2147483648, whose magnitude does not fit in qint32.
    quint32 magnitude = Value < 0 ? 0u - quint32(Value) : quint32(Value);
    QString digits;
    // Digits come out lowest first, hence the reversal at the end: -255 in base 16 collects "FF-"
    // and becomes "-FF". Testing after the first round gives "0" for zero.
    do {
        digits.append(QLatin1Char(Digits[magnitude % quint32(Base)]));
        magnitude /= quint32(Base);
    } while (magnitude != 0);
    if (Value < 0)
        digits.append(QLatin1Char('-'));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

QString IntToHexText(qint32 Value)
{
    return IntToBase(Value, 16);
}
