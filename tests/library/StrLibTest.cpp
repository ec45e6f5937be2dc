/*
 * Pins down the results of the text routines: splitting and joining, replacing, file names, time
 * stamps, HTML and dates. Most tests run a table of inputs and expected results through one or
 * more routines, with SCOPED_TRACE naming the input that failed. Several tests also feed one
 * routine's output to its counterpart, so a change of format on one side only is noticed.
 */
#include "StrLib.h"

#include "system/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Decodes UTF-8, so literals with umlauts or symbols compare as characters and not as bytes.
// QString treats a null and an empty text as equal, so the comparisons below do not tell the two
// apart.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// ---- Splitting and joining ------------------------------------------------------------------------

TEST(StrLibSplit, SplitsTrimsAndFillsTheParts)
{
    struct Case
    {
        const char* text;
        const char* delimiter;
        int size;     // elements of Parts before the call
        int maxParts; // 0: the size of Parts
        std::vector<const char*> expected;
    };
    // A limit of 2 allows one cut, so "a;b;c" gives "a" and "b;c": the last part takes the rest
    // with its delimiters. In "x::y::::z" the two delimiters in the middle touch, which makes the
    // third part empty.
    const std::vector<Case> cases = {
        {"a;b;c", ";", 2, 0, {"a", "b;c"}},
        {"a;b;c", ";", 5, 5, {"a", "b", "c", "", ""}},
        {"", ";", 3, 0, {"", "", ""}},
        {"a;", ";", 2, 0, {"a", ""}},
        // Every part but the last is trimmed of blanks and control characters; the last keeps its own.
        {"a; b ;c", ";", 2, 0, {"a", " b ;c"}},
        {" \ta \r; b ; c ", ";", 3, 0, {"a", "b", " c "}},
        // Multi-character delimiter; empty parts between adjacent delimiters.
        {"x::y::::z", "::", 4, 0, {"x", "y", "", "z"}},
        // An empty delimiter never matches.
        {"a;b", "", 2, 0, {"a;b", ""}},
        {"a;b", ";", 1, 0, {"a;b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.delimiter);
        // The old content shows whether parts without any text are really emptied and not just
        // left alone.
        QStringList parts(c.size, S("stale"));
        SplitText(S(c.text), S(c.delimiter), parts, c.maxParts);
        QStringList expected;
        for (const char* e : c.expected)
            expected << S(e);
        EXPECT_EQ(parts, expected);
    }
}

TEST(StrLibSplit, ElementsBeyondMaxPartsAreKeptAndShortListsGrow)
{
    QStringList parts = {S("0"), S("1"), S("2"), S("keep")};
    // The limit is 2, so "2" and "keep" must survive although the text has a third piece.
    SplitText(S("a;b;c"), S(";"), parts, 2);
    EXPECT_EQ(parts, (QStringList{S("a"), S("b;c"), S("2"), S("keep")}));

    QStringList empty;
    // The list grows to the four parts asked for, and the fourth stays empty because the text has
    // three.
    SplitText(S("a;b;c"), S(";"), empty, 4);
    EXPECT_EQ(empty, (QStringList{S("a"), S("b"), S("c"), QString()}));
}

TEST(StrLibSplit, CountLeadingPartsStopsAtTheFirstEmptyPart)
{
    // The two blanks in "one  two" enclose an empty second part, so the count stops at 1. A
    // leading blank makes the first part empty and gives 0; a trailing one only ends the count
    // after the words before it.
    const std::vector<std::pair<const char*, int>> cases = {
        {"one  two", 1}, {"one two", 2}, {"", 0}, {" one", 0}, {"a b c ", 3}, {"   ", 0}, {"word", 1}};
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CountLeadingParts(S(text), S(" ")), count);
    }
    // 31 parts at most: the last part takes the rest of the text.
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << S("w");
    EXPECT_EQ(CountLeadingParts(words.join(QLatin1Char(' ')), S(" ")), 31);
}

TEST(StrLibSplit, FillStringListAndJoin)
{
    QStringList list = {S("old")};
    // Old entries go, and null and empty texts are skipped. A single blank is not empty and stays.
    FillStringList({S("x"), QString(), S("y"), S(""), S(" ")}, list);
    EXPECT_EQ(list, (QStringList{S("x"), S("y"), S(" ")}));

    EXPECT_EQ(JoinWithSemicolons({S("x"), S("y")}), S("x;y"));
    // An empty list and a list of one empty text join to the same result, so the number of entries
    // cannot be read back from it.
    EXPECT_EQ(JoinWithSemicolons({QString()}), QString());
    EXPECT_EQ(JoinWithSemicolons({}), QString());
    EXPECT_EQ(JoinWithSemicolons({S("a"), QString(), S("b")}), S("a;;b"));
}

TEST(StrLibSplit, TextToLinesEndsLinesAtEveryKindOfBreak)
{
    const struct
    {
        const char* Text;
        QStringList Lines;
    } cases[] = {
        {"", {}},
        {"a", {S("a")}},
        {"a\r\nb\nc\rd", {S("a"), S("b"), S("c"), S("d")}},
        // A break at the very end opens no line; one before it leaves an empty line.
        {"a\r\n", {S("a")}},
        {"a\n\n", {S("a"), QString()}},
        {"\n", {QString()}},
        // CR LF is one break, LF CR two.
        {"a\r\r\nb", {S("a"), QString(), S("b")}},
        {"\n\r", {QString(), QString()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToLines(S(c.Text)), c.Lines) << c.Text;
    // The empty line in the middle must come back as a line of its own.
    const QStringList lines = {S("x"), QString(), S("y")};
    EXPECT_EQ(TextToLines(LinesToText(lines)), lines);
}

// ---- Replacing, counting, removing -----------------------------------------------------------------

TEST(StrLibReplace, ReplaceAllTextAndCountOccurrences)
{
    struct Case
    {
        const char* text;
        const char* oldPattern;
        const char* newPattern;
        const char* replaced;
        int count; // CountOccurrences(text, oldPattern)
    };
    // In "aaa" the pattern "aa" matches at 0 and the search goes on at 2, where one "a" is left:
    // the result is "ba" and the count 1.
    const std::vector<Case> cases = {
        {"aaa", "a", "aa", "aaaaaa", 3}, // inserted text is not scanned again
        {"aaa", "aa", "b", "ba", 1},     // non-overlapping, left to right
        {"aaaa", "aa", "", "", 2},       {"Abc abc", "abc", "x", "Abc x", 1}, // case-sensitive
        {"abc", "", "x", "abc", 0}, // empty pattern: unchanged, none counted
        {"", "a", "b", "", 0},           {"<%T%>x<%T%>", "<%T%>", "Ünï", "ÜnïxÜnï", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.oldPattern);
        EXPECT_EQ(ReplaceAllText(S(c.text), S(c.oldPattern), S(c.newPattern)), S(c.replaced));
        EXPECT_EQ(CountOccurrences(S(c.text), S(c.oldPattern)), c.count);
    }

    QStringList lines = {S("a-a"), QString(), S("b")};
    // Works on the list in place, line by line; an empty line keeps its position.
    ReplaceAllInLines(lines, S("a"), S("[a]"));
    EXPECT_EQ(lines, (QStringList{S("[a]-[a]"), QString(), S("b")}));

    EXPECT_EQ(RemoveChar(S("a\"b\"\"c"), QLatin1Char('"')), S("abc"));
    EXPECT_EQ(RemoveChar(S("Aa"), QLatin1Char('a')), S("A"));
    EXPECT_EQ(RemoveChar(QString(), QLatin1Char('a')), QString());
}

// ---- File names and folders ------------------------------------------------------------------------

TEST(StrLibFiles, FileNameRoutines)
{
    struct Case
    {
        const char* name;
        const char* upperBase;
        bool html;
        const char* filesFolder;
    };
    // The base name ends at the first dot, so "my.file.exe" gives "MY" and ".hidden" nothing. A
    // name without a dot comes back in its own case. The HTML check looks at the last ending in
    // any case, so "a.htm.txt" fails it. The files folder keeps the path and the case of the name:
    // "/x/Page.HTM" gives "/x/Page_files".
    const std::vector<Case> cases = {
        {"/dir/my.file.exe", "MY", false, ""},
        {"readme", "readme", false, ""},
        {"/dir.d/readme", "readme", false, ""}, // dots in folders do not count
        {"PAGE.HTM", "PAGE", true, "PAGE_files"},
        {"/x/Page.HTM", "PAGE", true, "/x/Page_files"},
        {"/x y/Seite.Html", "SEITE", true, "/x y/Seite_files"},
        {"a.html", "A", true, "a_files"},
        {"abc", "abc", false, ""},
        {"a.htm.txt", "A", false, ""},
        {"a.htmx", "A", false, ""},
        {"/dir/.hidden", "", false, ""},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpperBaseName(S(c.name)), S(c.upperBase));
        EXPECT_EQ(IsHtmlFileName(S(c.name)), c.html);
        EXPECT_EQ(HtmlFilesFolderName(S(c.name)), S(c.filesFolder));
    }
}

TEST(StrLibFiles, TrailingSlashNeverMakesTheRootOutOfNothing)
{
    const std::vector<std::pair<const char*, const char*>> add = {
        {"", ""}, {"/", "/"}, {"/x", "/x/"}, {"/x/", "/x/"}, {"x", "x/"}};
    for (const auto& [path, expected] : add) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AddTrailingBackslash(S(path)), S(expected));
    }
    // One slash at most is taken off, so "/x//" becomes "/x/", and the root keeps its only one.
    const std::vector<std::pair<const char*, const char*>> strip = {
        {"", ""}, {"/", "/"}, {"/x/", "/x"}, {"/x", "/x"}, {"/x//", "/x/"}};
    for (const auto& [path, expected] : strip) {
        SCOPED_TRACE(path);
        EXPECT_EQ(StripTrailingBackslash(S(path)), S(expected));
    }
    // An unset folder joined with a name stays a relative name, never a file in the root.
    EXPECT_EQ(AddTrailingBackslash(QString()) + S("Lorvane_Data.db"), S("Lorvane_Data.db"));
}

TEST(StrLibFiles, ProgramAndComputer)
{
    const QString folder = GetAppFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(folder.endsWith(S("//")));
    // Folder and file name must join without a separator between them, which is why the folder has
    // to end in exactly one slash.
    EXPECT_EQ(folder + GetAppFileName(), QCoreApplication::applicationFilePath());
    // Tied to the name of the test program: renaming the executable breaks this line and the next.
    // The next expects lower case because the name has no dot.
    EXPECT_EQ(GetAppFileName(), S("test_library"));
    EXPECT_EQ(UpperBaseName(GetAppFileName()), S("test_library"));
    EXPECT_TRUE(GetWindowsFolder().isEmpty());
    EXPECT_FALSE(GetComputerNameText().isEmpty());
}

// ---- Time stamps -----------------------------------------------------------------------------------

TEST(StrLibTimeStamps, FixedWidthFields)
{
    // One-digit fields and 42 milliseconds show the padding: 42 becomes "042". The year 987 below
    // becomes "0987", so stamps keep their width and sort as text in order of time.
    const QDateTime moment(QDate(2006, 3, 7), QTime(4, 5, 9, 42));
    EXPECT_EQ(ShortTimeStamp(moment), S("20060307_0405"));
    EXPECT_EQ(LongTimeStamp(moment), S("20060307_040509042"));
    const QDateTime early(QDate(987, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(ShortTimeStamp(early), S("09871231_2359"));
    EXPECT_EQ(LongTimeStamp(early), S("09871231_235959999"));

    // The current moment: the same shapes.
    EXPECT_EQ(ShortTimeStamp().size(), 13);
    // Eight digits of date, the underscore and nine digits of time down to the millisecond make
    // 18; the short form stops at the minute with 13.
    EXPECT_EQ(LongTimeStamp().size(), 18);
    EXPECT_EQ(ShortTimeStamp().at(8), QLatin1Char('_'));
}

// ---- HTML ------------------------------------------------------------------------------------------

TEST(StrLibHtml, EscapeHtmlText)
{
    // A blank becomes one non-breaking space and a tab three. Line breaks pass unchanged here;
    // TextToHtmlLines is the routine that marks them.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a <b> & c", "a&nbsp;&lt;b&gt;&nbsp;&amp;&nbsp;c"},
        {"\t\"x\"|", "&nbsp;&nbsp;&nbsp;&quot;x&quot;&brvbar;"},
        {"¤§©«¬\u00ad®°±¶·»", "&curren;&sect;&copy;&laquo;&not;&shy;&reg;&deg;&plusmn;&para;&middot;&raquo;"},
        {"a\r\nb", "a\r\nb"},
        {"é€¦", "é€¦"}, // outside the table: copied (U+00A6 itself has no entry)
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EscapeHtmlText(S(text)), S(expected));
    }
}

TEST(StrLibHtml, TextToHtmlLines)
{
    // Each line gets a break tag and CR LF, even a last line that had no break in the source.
    // Empty text has no lines and gives nothing. Breaks are told apart as in TextToLines: CR LF is
    // one, LF CR two.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", ""},
        {"a", "a<br>\r\n"},
        {"a b\r\nc\nd\re", "a&nbsp;b<br>\r\nc<br>\r\nd<br>\r\ne<br>\r\n"},
        {"a\n", "a<br>\r\n"},
        {"a\n\nb", "a<br>\r\n<br>\r\nb<br>\r\n"},
        {"a\r\rb", "a<br>\r\n<br>\r\nb<br>\r\n"},
        {"a\n\rb", "a<br>\r\n<br>\r\nb<br>\r\n"},
        {"\n", "<br>\r\n"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToHtmlLines(S(text)), S(expected));
    }
}

// ---- Date texts ------------------------------------------------------------------------------------

TEST(StrLibDates, DateTextsRoundTrip)
{
    EXPECT_EQ(DateToUsText(QDate(2006, 3, 7)), S("03/07/2006"));
    EXPECT_EQ(UsTextToDate(S("03/07/2006")), QDate(2006, 3, 7));
    EXPECT_EQ(UsTextToDate(S("12-31x1999")), QDate(1999, 12, 31)); // separators are not checked
    // The date takes up the first ten characters, and the time after them is ignored.
    EXPECT_EQ(UsTextToDate(S("02/29/2004, 10:00:00")), QDate(2004, 2, 29));

    // The text stops at whole seconds, so the 777 milliseconds are lost and the moment read back
    // has 0.
    const QDateTime moment(QDate(2006, 3, 7), QTime(14, 5, 9, 777));
    EXPECT_EQ(DateTimeToUsText(moment), S("03/07/2006, 14:05:09"));
    const QDateTime read = UsTextToDateTime(S("03/07/2006, 14:05:09"));
    EXPECT_EQ(read, QDateTime(QDate(2006, 3, 7), QTime(14, 5, 9, 0)));
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);

    // Round trip over the day's edges and the years' widths.
    for (const QDateTime& m :
         {QDateTime(QDate(1, 1, 1), QTime(0, 0, 0)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(9999, 12, 31), QTime(12, 0, 1))}) {
        SCOPED_TRACE(DateTimeToUsText(m).toStdString());
        // Equality holds because these moments have no milliseconds. Year 1 must be written with
        // four digits, since the reader works with fixed positions.
        EXPECT_EQ(UsTextToDateTime(DateTimeToUsText(m)), m);
        EXPECT_EQ(UsTextToDate(DateToUsText(m.date())), m.date());
    }
}

TEST(StrLibDates, BadDateTextsRaise)
{
    // Some texts have the wrong shape, such as "3/7/2006" without padding; others have the right
    // shape but no such day, such as "02/30/2006". A sign or a blank inside a field is refused
    // too, although a lenient number parser might take it.
    for (const char* text : {"", "3/7/2006", "02/30/2006", "13/01/2006", "00/10/2006", "03/07/0000",
                             "ab/07/2006", "03/07/20x6", "+3/07/2006", "03/07/ 2006"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(UsTextToDate(S(text)), EConvertError);
    }
    // The time is required here, after a comma and one blank, with two digits to a field. Hour 24,
    // minute 60 and second 60 are out of range and do not roll over.
    for (const char* text :
         {"03/07/2006", "03/07/2006, 24:00:00", "03/07/2006, 12:60:00", "03/07/2006, 12:00:60",
          "03/07/2006, 1:05:09", "03/07/2006,14:05:09", "02/30/2006, 10:00:00"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(UsTextToDateTime(S(text)), EConvertError);
    }
    // Caught by hand because the message is checked as well: it must quote the field that failed,
    // not just report an error.
    try {
        UsTextToDate(S("ab/07/2006"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(S("'ab'"))) << e.Message().toStdString();
    }
}

TEST(StrLibDates, TextToFloatAcceptsEitherSeparator)
{
    // Point and comma both act as the decimal separator, and blanks around the number are
    // accepted.
    const std::vector<std::pair<const char*, double>> good = {{"1.5", 1.5}, {"1,5", 1.5},   {"-0,25", -0.25},
                                                              {"42", 42.0}, {" 2.5 ", 2.5}, {"1e3", 1000.0}};
    for (const auto& [text, value] : good) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(TextToFloatAnySeparator(S(text)), value);
    }
    // A second separator is an error and is not taken for digit grouping, so "1.234,5" raises.
    // "inf" and "nan" are refused, as is "1e999", which is beyond the range of a double.
    for (const char* text : {"", "abc", "1.234,5", "1,234.5", "1.2.3", "inf", "nan", "1e999", "1,5x"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TextToFloatAnySeparator(S(text)), EConvertError);
    }
}
