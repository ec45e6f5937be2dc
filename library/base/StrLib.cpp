/*
 * Collects text helpers for splitting and joining, replacing, file names, time stamps, HTML and
 * fixed-format dates. Most functions take a constant text and return a new one; SplitText,
 * FillStringList and ReplaceAllInLines change a list of the caller instead. The date readers share
 * FixedNumber and FixedDate, which read by character position and raise EConvertError on bad
 * input. The writers share Padded, so that their fields keep the positions the readers expect.
 * Folder texts use "/" as separator.
 */
#include "StrLib.h"

#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTime>

#include <cmath>

namespace {

// Trims blanks and control characters (every code up to U+0020) at both ends.
QString TrimBlanksAndControls(const QString& Text)
{
    // QString::trimmed works by Unicode white space instead: it would also remove a no-break
    // space, which stays here, and keep control characters such as code 1, which go here. A text
    // of blanks alone lets first reach last and gives an empty result.
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && Text.at(last - 1).unicode() <= 0x20)
        --last;
    return Text.mid(first, last - first);
}

// Value with at least Width digits, zero-padded, C-locale digits.
QString Padded(int Value, int Width)
{
    // Width is a minimum: 7 in width 2 gives "07", while a longer number is written in full.
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

// The 1-based characters First .. First+Count-1 of Text as a non-negative integer.
int FixedNumber(const QString& Text, qsizetype First, qsizetype Count)
{
    // mid counts from 0, hence First - 1. It returns fewer characters, or none, when Text ends
    // early; an empty piece is rejected below.
    const QString piece = Text.mid(First - 1, Count);
    // The check admits only the digits 0 to 9, because toInt alone would also accept a sign or
    // surrounding blanks.
    bool allDigits = !piece.isEmpty();
    for (const QChar ch : piece)
        allDigits = allDigits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!allDigits)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(piece));
    return piece.toInt();
}

QDate FixedDate(const QString& Text)
{
    // The layout is mm/dd/yyyy: month at 1, day at 4, year at 7. The characters at 3 and 6 are not
    // looked at.
    const int month = FixedNumber(Text, 1, 2);
    const int day = FixedNumber(Text, 4, 2);
    const int year = FixedNumber(Text, 7, 4);
    const QDate date(year, month, day);
    // Digits alone do not make a date: "02/30/2024" passes FixedNumber and is refused here.
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(Text));
    return date;
}

} // namespace

// ---- Splitting and joining ------------------------------------------------------------------------

void SplitText(const QString& Text, const QString& Delimiter, QStringList& Parts, int MaxParts)
{
    // Without a positive MaxParts the size the caller gave Parts sets the limit, so an empty Parts
    // then receives nothing.
    if (MaxParts <= 0)
        MaxParts = int(Parts.size());
    // Parts only grows; entries from MaxParts on keep their old content.
    if (Parts.size() < MaxParts)
        Parts.resize(MaxParts);

    int i = 0;
    qsizetype start = 0;
    auto next = [&](qsizetype from) {
        // An empty delimiter would be found at every position. Answering -1 leaves the text in one
        // piece.
        return Delimiter.isEmpty() ? qsizetype(-1) : Text.indexOf(Delimiter, from, Qt::CaseSensitive);
    };
    qsizetype found = next(start);
    // The last slot is kept free for the unsplit rest: "a;b;c" with MaxParts 2 gives "a" and
    // "b;c".
    while (found >= 0 && i < MaxParts - 1) {
        Parts[i++] = TrimBlanksAndControls(Text.mid(start, found - start));
        start = found + Delimiter.size();
        found = next(start);
    }
    // The rest is stored as it stands, whereas the parts before it are trimmed: " a ; b " gives
    // "a" and " b ".
    if (i < MaxParts)
        Parts[i++] = Text.mid(start);
    // Clears what an earlier call may have left in the unused slots.
    for (; i < MaxParts; ++i)
        Parts[i].clear();
}

int CountLeadingParts(const QString& Text, const QString& Delimiter)
{
    // SplitText takes its limit from these 31 slots, so the count never exceeds 31; in a longer
    // text the last slot holds all the rest and counts as one.
    QStringList parts(31);
    SplitText(Text, Delimiter, parts, 0);
    int count = 0;
    // Counting stops at the first blank part: "a,,b" split at "," gives 1. The trim is needed for
    // the last part, which SplitText leaves untrimmed.
    while (count < parts.size() && !TrimBlanksAndControls(parts.at(count)).isEmpty())
        ++count;
    return count;
}

void FillStringList(const QStringList& Values, QStringList& List)
{
    // Values must not be the same object as List, as clearing would empty both.
    List.clear();
    for (const QString& value : Values)
        if (!value.isEmpty())
            List.append(value);
}

QString JoinWithSemicolons(const QStringList& List)
{
    return List.join(QLatin1Char(';'));
}

QStringList TextToLines(const QString& Text)
{
    // A line ends at CR LF, CR or LF; a break at the very end opens no empty last line. Read by hand:
    // the settings split every key's values with it, and a regular expression's first match compiles it.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line. Two breaks
        // in a row still give one: "a", CR LF, CR LF, "b" makes three lines.
        if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last break is added here, so "a" with and without a final LF both give
    // one line.
    if (start < Text.size())
        lines.append(Text.mid(start));
    return lines;
}

QString LinesToText(const QStringList& Lines)
{
    QString text;
    // The last line gets its break too. TextToLines therefore returns the same list, even one
    // ending in an empty line, provided no line contains a break itself.
    for (const QString& line : Lines)
        text += line + QLatin1String("\r\n");
    return text;
}

// ---- Replacing, counting, removing -----------------------------------------------------------------

QString ReplaceAllText(const QString& Text, const QString& OldPattern, const QString& NewPattern)
{
    // QString::replace with an empty pattern would insert NewPattern around every character.
    if (OldPattern.isEmpty())
        return Text;
    QString result = Text;
    // Inserted text is not searched again, so replacing "a" with "aa" ends after one pass.
    result.replace(OldPattern, NewPattern, Qt::CaseSensitive);
    return result;
}

void ReplaceAllInLines(QStringList& List, const QString& OldPattern, const QString& NewPattern)
{
    // Each line is handled by itself, so a pattern that spans two lines is not found.
    for (QString& line : List)
        line = ReplaceAllText(line, OldPattern, NewPattern);
}

int CountOccurrences(const QString& Text, const QString& Pattern)
{
    // An empty pattern matches without moving the search on, and the loop below would not end.
    if (Pattern.isEmpty())
        return 0;
    int count = 0;
    // The search resumes behind each match, so overlapping ones are not counted: "aa" occurs once
    // in "aaa" and twice in "aaaa".
    for (qsizetype at = Text.indexOf(Pattern); at >= 0; at = Text.indexOf(Pattern, at + Pattern.size()))
        ++count;
    return count;
}

QString RemoveChar(const QString& Text, QChar Ch)
{
    QString result = Text;
    result.remove(Ch, Qt::CaseSensitive);
    return result;
}

// ---- File names and folders ------------------------------------------------------------------------

QString UpperBaseName(const QString& FileName)
{
    // Without a slash lastIndexOf gives -1, and the name starts at 0.
    const QString name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
    // The first dot ends the base name, not the last: "/x/ab.tar.gz" gives "AB".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot).toUpper();
}

namespace {
// Length of the HTML extension FileName ends in, 0 when none.
qsizetype HtmlExtensionLength(const QString& FileName)
{
    // The length is returned, not just a yes, because HtmlFilesFolderName has to cut off exactly
    // that many characters.
    if (FileName.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return 4;
    if (FileName.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return 5;
    return 0;
}
} // namespace

bool IsHtmlFileName(const QString& FileName)
{
    return HtmlExtensionLength(FileName) > 0;
}

QString HtmlFilesFolderName(const QString& FileName)
{
    const qsizetype extension = HtmlExtensionLength(FileName);
    if (extension == 0)
        return QString();
    // The folder part stays in front: "docs/page.html" gives "docs/page_files".
    return FileName.chopped(extension) + QLatin1String("_files");
}

QString StripTrailingBackslash(const QString& Path)
{
    // The size test keeps the root "/" from becoming an empty path. One slash at most is removed.
    if (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
        return Path.chopped(1);
    return Path;
}

QString AddTrailingBackslash(const QString& Path)
{
    // An empty path stays empty; with a slash added it would mean the root folder.
    if (Path.isEmpty() || Path.endsWith(QLatin1Char('/')))
        return Path;
    return Path + QLatin1Char('/');
}

QString GetAppFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    // Strips all trailing slashes but keeps a lone root, so the result ends in exactly one.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return AddTrailingBackslash(folder);
}

QString GetAppFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString GetWindowsFolder()
{
    return QString();
}

QString GetComputerNameText()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("< COMPUTER NOT SPECIFIED >") : name;
}

// ---- Time stamps -----------------------------------------------------------------------------------

QString ShortTimeStamp(const QDateTime& Moment)
{
    const QDate d = Moment.date();
    const QTime t = Moment.time();
    // Fixed widths make the stamps sort by time as plain text (for years up to 9999): 5 March
    // 2024, 14:07 gives "20240305_1407".
    return Padded(d.year(), 4) + Padded(d.month(), 2) + Padded(d.day(), 2) + QLatin1Char('_') +
           Padded(t.hour(), 2) + Padded(t.minute(), 2);
}

QString ShortTimeStamp()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    return ShortTimeStamp(QDateTime::currentDateTime());
}

QString LongTimeStamp(const QDateTime& Moment)
{
    const QTime t = Moment.time();
    // Seconds and three digits of milliseconds follow directly: 14:07:09.045 ends in "_140709045".
    return ShortTimeStamp(Moment) + Padded(t.second(), 2) + Padded(t.msec(), 3);
}

QString LongTimeStamp()
{
    return LongTimeStamp(QDateTime::currentDateTime());
}

// ---- HTML ------------------------------------------------------------------------------------------

QString EscapeHtmlText(const QString& Text)
{
    QString result;
    result.reserve(Text.size());
    // Each source character is replaced once in a single pass, so the ampersands of the entities
    // written here are not escaped again.
    for (const QChar ch : Text) {
        switch (ch.unicode()) {
        // HTML merges runs of ordinary white space; no-break spaces keep the width of tabs and
        // blanks visible.
        case 9:
            result += QLatin1String("&nbsp;&nbsp;&nbsp;");
            break;
        case 32:
            result += QLatin1String("&nbsp;");
            break;
        case 34:
            result += QLatin1String("&quot;");
            break;
        case 38:
            result += QLatin1String("&amp;");
            break;
        case 60:
            result += QLatin1String("&lt;");
            break;
        case 62:
            result += QLatin1String("&gt;");
            break;
        case 124:
            result += QLatin1String("&brvbar;");
            break;
        case 164:
            result += QLatin1String("&curren;");
            break;
        case 167:
            result += QLatin1String("&sect;");
            break;
        case 169:
            result += QLatin1String("&copy;");
            break;
        case 171:
            result += QLatin1String("&laquo;");
            break;
        case 172:
            result += QLatin1String("&not;");
            break;
        case 173:
            result += QLatin1String("&shy;");
            break;
        case 174:
            result += QLatin1String("&reg;");
            break;
        case 176:
            result += QLatin1String("&deg;");
            break;
        case 177:
            result += QLatin1String("&plusmn;");
            break;
        case 182:
            result += QLatin1String("&para;");
            break;
        case 183:
            result += QLatin1String("&middot;");
            break;
        case 187:
            result += QLatin1String("&raquo;");
            break;
        default:
            // CR and LF pass through unchanged, which is why TextToHtmlLines cuts the text at its
            // breaks before calling this function.
            result += ch;
            break;
        }
    }
    return result;
}

QString TextToHtmlLines(const QString& Text)
{
    QString result;
    qsizetype start = 0;
    const qsizetype size = Text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && Text.at(end) != QLatin1Char('\r') && Text.at(end) != QLatin1Char('\n'))
            ++end;
        // The last line gets its break as well, whether or not Text ends with one; an empty Text
        // gives an empty result.
        result += EscapeHtmlText(Text.mid(start, end - start)) + QLatin1String("<br>\r\n");
        // Testing CR first and LF second takes CR LF as one break. An empty line stands on a break
        // character, so at least one character is consumed and the loop moves on.
        if (end < size && Text.at(end) == QLatin1Char('\r'))
            ++end;
        if (end < size && Text.at(end) == QLatin1Char('\n'))
            ++end; // LF alone, or the LF of CR LF
        start = end;
    }
    return result;
}

// ---- Date texts ------------------------------------------------------------------------------------

QString DateToUsText(const QDate& Date)
{
    return Padded(Date.month(), 2) + QLatin1Char('/') + Padded(Date.day(), 2) + QLatin1Char('/') +
           Padded(Date.year(), 4);
}

QDate UsTextToDate(const QString& Text)
{
    return FixedDate(Text);
}

QString DateTimeToUsText(const QDateTime& DateTime)
{
    const QTime t = DateTime.time();
    // Gives "03/05/2024, 14:07:09", the layout UsTextToDateTime reads; milliseconds are dropped.
    return DateToUsText(DateTime.date()) + QLatin1String(", ") + Padded(t.hour(), 2) + QLatin1Char(':') +
           Padded(t.minute(), 2) + QLatin1Char(':') + Padded(t.second(), 2);
}

QDateTime UsTextToDateTime(const QString& Text)
{
    const QDate date = FixedDate(Text);
    // The comma and blank after the ten date characters put the hour at 13, the minute at 16 and
    // the second at 19.
    const int hour = FixedNumber(Text, 13, 2);
    const int minute = FixedNumber(Text, 16, 2);
    const int second = FixedNumber(Text, 19, 2);
    // Out-of-range values such as hour 24 make an invalid time, which ends in the error below.
    const QTime time(hour, minute, second, 0);
    // A local time inside a daylight-saving gap does not exist either.
    const QDateTime moment = time.isValid() ? QDateTime(date, time) : QDateTime();
    if (!moment.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(Text));
    return moment;
}

double TextToFloatAnySeparator(const QString& Text)
{
    QString number = Text;
    // Comma and point both become the decimal point, so "1,5" and "1.5" read alike. Thousands
    // separators are not supported: "1,234.5" becomes "1.234.5" and raises.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return value;
}
