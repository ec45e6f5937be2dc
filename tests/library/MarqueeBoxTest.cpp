/*
 * Checks a scrolling text box in two parts: the parser that splits a line of tagged text into
 * styled runs, and the widget that draws those runs and moves them past its view. Parser cases are
 * rows of one table, and each result is compared as a complete list of runs. The scrolling tests
 * switch the box on by SetActive or a click, fire its timer signal by hand, then compare the
 * offset and whole pixel rows with the picture from Rendered(). View row y is expected to show
 * content row (offset + y) modulo the content height.
 */
#include "MarqueeBox.h"

#include "GuiTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Differs from every colour the parser cases set, so a run that kept the start colour cannot be
// mistaken for one that was coloured.
const TColor StartColor = RGB(1, 2, 3);

// Face, size and colour must match the defaults of TRun, or the cases that leave those fields out
// would fail.
TFont StartFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(9);
    return {font, StartColor};
}

// A run as the test expects it: its text, styles ("b", "i", "u" in that order), colour, and where it
// differs from the start font, the face and the point size.
struct TRun
{
    QString Text;
    QString Styles = {};
    // Initialisation goes by position, so a case that names a colour must give the styles first,
    // if only as an empty string. Reordering the fields would break the table.
    TColor Color = StartColor;
    QString Face = u"DejaVu Sans"_s;
    int Size = 9;
};

// QFont::family() gives the face that was asked for, not the one the system found, so the
// comparison does not depend on the installed fonts.
TRun Describe(const TMarqueeSegment& Segment)
{
    QString styles;
    if (Segment.Font.bold())
        styles += u'b';
    if (Segment.Font.italic())
        styles += u'i';
    if (Segment.Font.underline())
        styles += u'u';
    return {Segment.Text, styles, Segment.Color, Segment.Font.family(), Segment.Font.pointSize()};
}

// Text for the failure message only. Colours print in hex with red in the lowest byte: clRed shows
// as ff, StartColor as 30201.
std::string Show(const QList<TRun>& Runs)
{
    QStringList parts;
    for (const TRun& r : Runs)
        parts
            << u"[%1|%2|%3|%4|%5]"_s.arg(r.Text, r.Styles, QString::number(r.Color, 16), r.Face).arg(r.Size);
    return parts.join(u' ').toStdString();
}

// One pass of the timer, as when it fires.
void Tick(TMarqueeBox& Box, int Times = 1)
{
    // Found by object name, so the box must keep its timer as a child called "Timer".
    auto* timer = Box.findChild<QTimer*>(u"Timer"_s);
    // A failure here returns from Tick only; the calling test runs on.
    ASSERT_NE(timer, nullptr);
    // Invoking the signal emits it whether or not the timer is running, without waiting for the
    // interval.
    for (int i = 0; i < Times; ++i)
        QMetaObject::invokeMethod(timer, "timeout");
}

// The limits leave room for smoothed glyph edges: pure red (255, 0, 0) passes, while black, white
// and an even mix of red and white (255, 128, 128) do not.
bool IsReddish(TColor Color)
{
    return GetRValue(Color) > 150 && GetGValue(Color) < 110 && GetBValue(Color) < 110;
}

// A shown box on a white background, black text, 20 pixels a line. The tests drive its timer, which
// would not fire by itself within a test.
class MarqueeWorld
{
public:
    explicit MarqueeWorld(const QStringList& Text, QSize Size = QSize(200, 60))
    {
        Box.SetInterval(3600 * 1000);
        Box.SetColor(clWhite);
        QFont font(u"DejaVu Sans"_s);
        font.setPointSize(10);
        Box.SetFont({font, clBlack});
        Box.SetText(Text);
        Box.resize(Size);
        Box.show();
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Box));
    }
    TMarqueeBox Box;
};

// The box's view: the rows the timer has moved it to.
QImage View(TMarqueeBox& Box)
{
    // Grabbing paints the widget at once, so no event loop has to run between a tick and the look
    // at its result.
    return Grabbed(Box);
}

// Row Y of Image as colour values.
QList<TColor> Row(const QImage& Image, int Y)
{
    QList<TColor> row;
    for (int x = 0; x < Image.width(); ++x)
        row.append(PixelAt(Image, x, Y));
    return row;
}
} // namespace

// Styles and fonts end differently: one </b> ends bold however many <b> came before, while each
// </font> brings back the face, size and colour from before its tag and leaves the styles alone.
TEST(MarqueeParser, TagsEntitiesAndTheFontStack)
{
    // A colour loses its first character and the rest is read as hex with blue in front: "#0000FF"
    // is red, and "123456" becomes 23456, that is RGB(0x56, 0x34, 0x02). Sizes are steps, not
    // points: 1 gives 8 points and 5 gives 18, while 9 is ignored.
    const struct
    {
        const char* Name;
        QString Line;
        // Neighbouring runs of equal look are not merged. A decoded entity is the last character
        // of its run, so "Tom &amp; Jerry" gives "Tom &" and " Jerry".
        QList<TRun> Runs;
    } cases[] = {
        {"plain text", u"Plain words"_s, {{u"Plain words"_s}}},
        {"empty line", QString(), {}},
        {"bold for the word between its tags only",
         u"a <b>bold</b> rest"_s,
         {{u"a "_s}, {u"bold"_s, u"b"_s}, {u" rest"_s}}},
        {"italic and underline", u"<i>it</i><u>un</u>"_s, {{u"it"_s, u"i"_s}, {u"un"_s, u"u"_s}}},
        {"a style already on changes nothing",
         u"<b>x<b>y</b>z"_s,
         {{u"x"_s, u"b"_s}, {u"y"_s, u"b"_s}, {u"z"_s}}},
        {"paragraph marks do nothing", u"<p>x</p>"_s, {{u"x"_s}}},
        {"an entity ends its run", u"Tom &amp; Jerry"_s, {{u"Tom &"_s}, {u" Jerry"_s}}},
        {"quote and space entities",
         u"&quot;q&quot;a&nbsp;b"_s,
         {{u"\""_s}, {u"q\""_s}, {u"a "_s}, {u"b"_s}}},
        {"face, size and colour, bold set inside stays after the font goes",
         u"<font face=\"DejaVu Serif\" size=\"5\" color=\"#0000FF\">x<b>y</font>z"_s,
         {{u"x"_s, u""_s, clRed, u"DejaVu Serif"_s, 18},
          {u"y"_s, u"b"_s, clRed, u"DejaVu Serif"_s, 18},
          {u"z"_s, u"b"_s}}},
        {"the colour digits are the colour value as it stands",
         u"<font color=\" #AB916F \">n</font>"_s,
         {{u"n"_s, u""_s, RGB(0x6F, 0x91, 0xAB)}}},
        {"the first character goes even when it is a digit",
         u"<font color=\"123456\">n</font>"_s,
         {{u"n"_s, u""_s, RGB(0x56, 0x34, 0x02)}}},
        {"nested fonts come back in turn",
         u"<font color=\"#00FF00\">a<font color=\"#FF0000\" size=\"1\">b</font>c</font>d"_s,
         {{u"a"_s, u""_s, clLime},
          {u"b"_s, u""_s, clBlue, u"DejaVu Sans"_s, 8},
          {u"c"_s, u""_s, clLime},
          {u"d"_s}}},
        {"a size that is no number or out of range is ignored, the rest applies",
         u"<font size=\"x\" face=\"DejaVu Serif\" color=\"#0000FF\">s</font><font size=\"9\">t</font>"_s,
         {{u"s"_s, u""_s, clRed, u"DejaVu Serif"_s}, {u"t"_s}}},
        {"each font tag has its own attributes",
         u"<font color=\"#0000FF\">r</font> <font face=\"DejaVu Serif\">s</font>"_s,
         {{u"r"_s, u""_s, clRed}, {u" "_s}, {u"s"_s, u""_s, StartColor, u"DejaVu Serif"_s}}},
        {"unknown attributes and unquoted values are skipped",
         u"<font align=\"left\" size=3 color=\"#0000FF\">v</font>"_s,
         {{u"v"_s, u""_s, clRed}}},
        {"a lone < is text", u"a < b"_s, {{u"a < b"_s}}},
        {"a < at the end of the line", u"end <"_s, {{u"end <"_s}}},
        {"a lone & is text", u"R&D &amp"_s, {{u"R&D &amp"_s}}},
        {"unknown tags and other letter cases are text", u"<br>x<B>y</B>"_s, {{u"<br>x<B>y</B>"_s}}},
        {"a font tag without its > takes the rest of the line", u"a<font color=\"#0000FF\" b"_s, {{u"a"_s}}},
        {"a value without its closing quote is not applied", u"<font color=\"#0000FF>hidden"_s, {}},
        {"a </font> without its tag changes nothing", u"a</font>b"_s, {{u"a"_s}, {u"b"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<TRun> runs;
        for (const TMarqueeSegment& segment : ParseMarqueeLine(c.Line, StartFont()))
            runs.append(Describe(segment));
        // Given both ends of both lists, std::equal also fails on different lengths, so a missing
        // or surplus run is caught.
        const bool same = std::equal(runs.begin(), runs.end(), c.Runs.begin(), c.Runs.end(),
                                     [](const TRun& A, const TRun& B) {
                                         return A.Text == B.Text && A.Styles == B.Styles &&
                                                A.Color == B.Color && A.Face == B.Face && A.Size == B.Size;
                                     });
        EXPECT_TRUE(same) << "got " << Show(runs) << "\nwanted " << Show(c.Runs);
    }
}

// Uses a bare box, since MarqueeWorld would overwrite the default interval.
TEST(MarqueeBox, DefaultsAndSetters)
{
    TMarqueeBox box;
    EXPECT_FALSE(box.Active());
    EXPECT_FALSE(box.IsScrolling());
    EXPECT_EQ(box.Interval(), 20);
    EXPECT_EQ(box.dy(), 1);
    EXPECT_EQ(box.LineSpacing(), 20);
    EXPECT_EQ(box.TextAlign(), TAlignment::taCenter);
    EXPECT_EQ(box.Loop(), TBLoopMode::blmForever);
    EXPECT_TRUE(box.DefaultDrawing());
    EXPECT_TRUE(box.Text().isEmpty());

    box.resize(100, 50);
    box.show();
    EXPECT_EQ(box.ContentHeight(), 50) << "an empty text is one box height of background";
    box.SetText({u"a"_s, u"b"_s, u"c"_s});
    // Content is 20 pixels a line plus one box height of background: 60 + 50 = 110.
    EXPECT_EQ(box.ContentHeight(), 3 * 20 + 50);
    box.SetInterval(30);
    EXPECT_EQ(box.findChild<QTimer*>(u"Timer"_s)->interval(), 30);
}

TEST(MarqueeBox, RendersEachLineInItsBandAndPlacesIt)
{
    MarqueeWorld world({QString(), u"<b>Bold</b>"_s, u"<font color=\"#0000FF\">Red</font> text"_s});
    TMarqueeBox& box = world.Box;
    ASSERT_EQ(box.ContentHeight(), 3 * 20 + 60);
    // Must be connected before View, whose grab causes the paint it counts.
    QSignalSpy painted(&box, &TMarqueeBox::OnPaint);
    const QImage view = View(box);
    EXPECT_GE(painted.size(), 1);

    const QImage content = box.Rendered();
    ASSERT_EQ(content.size(), QSize(200, 120));
    EXPECT_EQ(CountPixels(content, QRect(0, 0, 200, 20), clWhite), 200 * 20) << "an empty line";
    EXPECT_EQ(CountPixels(content, QRect(0, 60, 200, 60), clWhite), 200 * 60) << "the empty end";
    int red1 = 0, red2 = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) {
            red1 += IsReddish(PixelAt(content, x, 20 + y));
            red2 += IsReddish(PixelAt(content, x, 40 + y));
        }
    EXPECT_EQ(red1, 0);
    EXPECT_GT(red2, 5) << "the font colour #0000FF draws red";
    EXPECT_EQ(view.copy(0, 0, 200, 60), content.copy(0, 0, 200, 60)) << "the view starts at the top";

    // Where the ink of line 1 lies for each placement.
    const auto ink = [&] {
        // Rendered anew on each call, so the lambda sees the alignment set just before it.
        const QImage lines = box.Rendered().copy(0, 20, 200, 20);
        QRect area;
        for (int y = 0; y < lines.height(); ++y)
            for (int x = 0; x < lines.width(); ++x)
                if (PixelAt(lines, x, y) != clWhite)
                    area |= QRect(x, y, 1, 1);
        return area;
    };
    const QRect centred = ink();
    ASSERT_FALSE(centred.isEmpty());
    // The right side is the number of free columns after the ink: ink from 80 to 119 would leave
    // 80 on both sides.
    EXPECT_NEAR(centred.left(), 200 - 1 - centred.right(), 4) << "centred";
    box.SetTextAlign(TAlignment::taLeftJustify);
    EXPECT_NEAR(ink().left(), 4, 2);
    box.SetTextAlign(TAlignment::taRightJustify);
    EXPECT_NEAR(ink().right(), 200 - 6, 2);
    // Placement may only shift the ink, not clip or stretch it.
    EXPECT_EQ(ink().width(), centred.width());
}

TEST(MarqueeBox, TheTimerScrollsTheViewAndWrapsWithoutAGap)
{
    MarqueeWorld world({u"one"_s, u"two"_s, u"three"_s, u"four"_s});
    TMarqueeBox& box = world.Box;
    const int height = box.ContentHeight();
    ASSERT_EQ(height, 4 * 20 + 60);
    box.SetActive(true);
    EXPECT_TRUE(box.IsScrolling());
    // Taken once and used for all later comparisons, as scrolling moves the view and not the
    // content.
    const QImage content = box.Rendered();

    Tick(box, 7);
    EXPECT_EQ(box.YOffSet(), 7);
    QImage view = View(box);
    for (int y : {0, 20, 59})
        EXPECT_EQ(Row(view, y), Row(content, y + 7)) << y;

    // Near the end the start of the text comes up below the empty rows.
    Tick(box, height - 7 - 30);
    // 7 + 103 steps of one pixel give 110 of 140, so view row 29 shows the last content row, 139,
    // and row 30 shows row 0 again.
    EXPECT_EQ(box.YOffSet(), height - 30);
    view = View(box);
    EXPECT_EQ(Row(view, 29), Row(content, height - 1));
    for (int y : {30, 35, 59})
        EXPECT_EQ(Row(view, y), Row(content, y - 30)) << y;

    Tick(box, 30);
    EXPECT_EQ(box.YOffSet(), 0) << "one whole pass";
    EXPECT_TRUE(box.IsScrolling()) << "forever";

    // The other way round.
    box.SetDy(-2);
    Tick(box);
    // A step of -2 from 0 wraps to 138; two rows of the end remain above the start of the text.
    EXPECT_EQ(box.YOffSet(), height - 2);
    view = View(box);
    EXPECT_EQ(Row(view, 1), Row(content, height - 1));
    EXPECT_EQ(Row(view, 2), Row(content, 0));

    box.SetActive(false);
    EXPECT_FALSE(box.IsScrolling());
    // For a negative step the start is the text height less the box height, 80 - 60 = 20, which
    // puts the last line at the bottom of the view.
    EXPECT_EQ(box.YOffSet(), 4 * 20 - 60) << "back at the start, which for upward steps is the end";
}

TEST(MarqueeBox, OnceStopsAfterOnePassAndShowsTheStart)
{
    MarqueeWorld world({u"one"_s, u"two"_s});
    TMarqueeBox& box = world.Box;
    box.SetLoop(TBLoopMode::blmOnce);
    box.SetDy(3);
    box.SetActive(true);
    // Rounded up: with a height of 100, 33 steps reach 99 and the box still scrolls; the 34th
    // passes the end.
    const int steps = (box.ContentHeight() + 2) / 3; // the step that reaches the end
    Tick(box, steps - 1);
    EXPECT_TRUE(box.IsScrolling());
    Tick(box);
    EXPECT_FALSE(box.IsScrolling());
    EXPECT_TRUE(box.Active()) << "stopping at the end is not switching off";
    // The 34th step would come to 102, but the box goes to 0 and does not carry over the 2.
    EXPECT_EQ(box.YOffSet(), 0);
    EXPECT_EQ(View(box), box.Rendered().copy(0, 0, 200, 60));
}

// Active and IsScrolling are separate states: a click toggles only the second, in either state of
// the first.
TEST(MarqueeBox, AClickPausesAndResumesWithoutChangingActive)
{
    MarqueeWorld world({u"one"_s});
    TMarqueeBox& box = world.Box;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(box.IsScrolling()) << "a click on a stopped box starts it";
    EXPECT_FALSE(box.Active());
    Tick(box, 2);
    EXPECT_EQ(box.YOffSet(), 2);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(box.IsScrolling());
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(box.IsScrolling()) << "only the left button";

    box.SetActive(true);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(box.IsScrolling());
    EXPECT_TRUE(box.Active());
    box.SetActive(true);
    // Active stayed true through the click, so this call is no change and the pause holds.
    EXPECT_FALSE(box.IsScrolling()) << "setting the same value changes nothing";
}
