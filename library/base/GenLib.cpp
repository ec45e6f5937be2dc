/*
 * Turns small values into text and reads comma text back. CommaTextToList does the whole parse in
 * one forward pass over an index, and CommaTextToIntList filters its items. What
 * IntListToCommaText writes, CommaTextToIntList reads back as the same list. No function here
 * keeps state between calls.
 */
#include "GenLib.h"

#include "VerInf.h"

#include <QStringList>
#include <QUuid>

#include <exception>

QString GetAppVersionText(bool Short)
{
    try {
        TBVersionInfo info;
        info.Load(QStringLiteral("***"));
        // With no translation in the loaded version data the number fields are left unread and the
        // answer is empty.
        if (info.TranslationCount == 0)
            return QString();
        if (Short)
            return QStringLiteral("%1.%2").arg(info.MajorVersion).arg(info.MinorVersion);
        return QStringLiteral("%1.%2.%3.%4")
            .arg(info.MajorVersion)
            .arg(info.MinorVersion)
            .arg(info.Release)
            .arg(info.Build);
    } catch (const std::exception&) {
        // No version text is the answer to any failure.
        return QString();
    }
}

QString IntListToCommaText(const QList<int>& List)
{
    QStringList texts;
    texts.reserve(List.size());
    for (const int value : List)
        texts.append(QString::number(value));
    return texts.join(QLatin1Char(','));
}

namespace {
bool IsBlank(QChar Ch)
{
    // Code 0 is not a blank, so it stays part of an item.
    return Ch.unicode() >= 1 && Ch.unicode() <= 32;
}
} // namespace

QStringList CommaTextToList(const QString& Text)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(Text[i]))
        ++i;
    // Each round takes one item and at most one comma. In "a,,b" the second comma starts an item
    // of length 0, which gives a, an empty item and b.
    while (i < n) {
        QString item;
        if (Text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (Text[i] == QLatin1Char('"')) {
                    // Both quotes of a pair are consumed together, otherwise the second would be
                    // taken for the closing one.
                    if (i + 1 < n && Text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(Text[i]) && Text[i] != QLatin1Char(','))
                ++i;
            item = Text.mid(start, i - start);
        }
        items.append(item);
        while (i < n && IsBlank(Text[i]))
            ++i;
        if (i < n && Text[i] == QLatin1Char(',')) {
            // The outer loop stops at the end of the text, so the empty item after a final comma
            // has to be added here.
            if (i + 1 == n)
                items.append(QString());
            do
                ++i;
            while (i < n && IsBlank(Text[i]));
        }
    }
    return items;
}

void CommaTextToIntList(const QString& Text, QList<int>& List)
{
    List.clear();
    for (const QString& item : CommaTextToList(Text)) {
        bool ok = false;
        // toInt also fails outside the int range, so 2147483648 is skipped, not wrapped.
        const int value = item.trimmed().toInt(&ok, 10);
        if (ok)
            List.append(value);
    }
}

QString NewGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
