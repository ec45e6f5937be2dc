#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Stateless text, path and date-text helpers. Every routine returns a new text or fills the list it is
// given; only the text-to-date and text-to-number routines throw (EConvertError). Character positions
// in the comments are 1-based.

// ---- Splitting and joining ------------------------------------------------------------------------

// Splits Text at Delimiter into Parts[0 .. MaxParts-1]. MaxParts 0 means Parts.size(). Parts keeps the
// caller's size and grows to MaxParts when it is shorter; elements beyond MaxParts are not touched.
// Every part but the last is trimmed of leading and trailing blanks and control characters; the last
// part is the rest of the text, untrimmed, further delimiters included. Unused parts become empty.
// An empty Delimiter never matches (Parts[0] is then the whole text).
void SplitText(const QString& Text, const QString& Delimiter, QStringList& Parts, int MaxParts);

// SplitText into 31 parts, then the number of parts from the first whose trimmed text is not empty;
// the count stops at the first empty part ("one  two" at a blank gives 1).
int CountLeadingParts(const QString& Text, const QString& Delimiter);

// Clears List, then adds every non-empty string of Values in order.
void FillStringList(const QStringList& Values, QStringList& List);

// The lines joined with ";", no trailing separator.
QString JoinWithSemicolons(const QStringList& List);

// The lines of Text: CR LF, LF and CR each end a line; a final line break starts no further line, and
// an empty Text has none.
QStringList TextToLines(const QString& Text);
// Every line followed by CR LF.
QString LinesToText(const QStringList& Lines);

// ---- Replacing, counting, removing -----------------------------------------------------------------

// Every occurrence of OldPattern replaced (case-sensitive, left to right, inserted text not scanned
// again); an empty OldPattern leaves Text unchanged.
QString ReplaceAllText(const QString& Text, const QString& OldPattern, const QString& NewPattern);

// ReplaceAllText on every line of List, in place.
void ReplaceAllInLines(QStringList& List, const QString& OldPattern, const QString& NewPattern);

// Non-overlapping occurrences counted left to right ("aaa" holds "aa" once); 0 for an empty Pattern.
int CountOccurrences(const QString& Text, const QString& Pattern);

// Text without any occurrence of Ch.
QString RemoveChar(const QString& Text, QChar Ch);

// ---- File names and folders ("/" is the separator) -----------------------------------------------

// The file-name part (after the last "/"); when it holds a dot, the text before the first dot in upper
// case; otherwise the file-name part as it stands.
QString UpperBaseName(const QString& FileName);

// True when the name ends in ".htm" or ".html", letter case ignored.
bool IsHtmlFileName(const QString& FileName);

// For an HTML file name: the name without its ".htm"/".html" extension followed by "_files"
// ("/x/Page.HTM" gives "/x/Page_files"); otherwise an empty text.
QString HtmlFilesFolderName(const QString& FileName);

// Path without one trailing "/". The root "/" stays "/" (it never turns into the empty text, which
// names the current folder); an empty Path gives an empty text.
QString StripTrailingBackslash(const QString& Path);

// Path with "/" appended unless it already ends in one. An empty Path stays EMPTY: an unset folder must
// never turn into the root "/" in a later join such as AddTrailingBackslash(Folder) + Name.
QString AddTrailingBackslash(const QString& Path);

// The folder of the executable with exactly one trailing "/" (needs the application object).
QString GetAppFolder();

// The executable's file name without its folder (needs the application object).
QString GetAppFileName();

// The system's Windows folder: always the empty text, as the system has none.
QString GetWindowsFolder();

// The host name; "< COMPUTER NOT SPECIFIED >" when the system gives none.
QString GetComputerNameText();

// ---- Time stamps (local date and time), for generated file names -----------------------------------

// "yyyyMMdd_hhmm" of the current local time, e.g. "20060307_1405".
QString ShortTimeStamp();
QString ShortTimeStamp(const QDateTime& Moment);

// "yyyyMMdd_hhmmsszzz" of the current local time, e.g. "20060307_140509042".
QString LongTimeStamp();
QString LongTimeStamp(const QDateTime& Moment);

// ---- HTML ------------------------------------------------------------------------------------------

// Blank, tab, quote, ampersand, angle brackets, vertical bar and the Latin-1 signs
// U+00A4 U+00A7 U+00A9 U+00AB U+00AC U+00AD U+00AE U+00B0 U+00B1 U+00B6 U+00B7 U+00BB written as HTML
// entities; every other character (line breaks included) copied.
QString EscapeHtmlText(const QString& Text);

// Text cut into lines (CR LF, LF or CR; a final line break starts no further line), each line escaped
// and followed by "<br>" and CR LF. An empty Text gives an empty text.
QString TextToHtmlLines(const QString& Text);

// ---- Date texts of the settings store (month first) -----------------------------------------------

// "MM/dd/yyyy", e.g. "03/07/2006" for 7 March 2006.
QString DateToUsText(const QDate& Date);

// Month from characters 1-2, day 4-5, year 7-10 (separators not checked). Throws EConvertError when a
// piece is no number or the date does not exist.
QDate UsTextToDate(const QString& Text);

// "MM/dd/yyyy, hh:mm:ss" of the date and time fields as given, e.g. "03/07/2006, 14:05:09".
QString DateTimeToUsText(const QDateTime& DateTime);

// Reads what DateTimeToUsText writes: month 1-2, day 4-5, year 7-10, hour 13-14, minute 16-17,
// second 19-20, milliseconds 0, local time. Throws EConvertError when a piece is no number or the
// moment does not exist.
QDateTime UsTextToDateTime(const QString& Text);

// Every "." and "," taken as the decimal point, then converted with the C locale (never the user's
// locale). Throws EConvertError when the text is no finite number after the replacement, so
// "1.234,5" does not convert.
double TextToFloatAnySeparator(const QString& Text);
