/*
 * Paints TFrameLabel into images and reads its frame, gradient and caption back from single
 * pixels. The caption tests set the frame width to 0 first, since TextBounds takes whatever
 * differs from column 1 of the same row as text and would count a frame's right edge too.
 */
#include "FrameLabel.h"

#include "GuiTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {
// Rows of the label where something else than the background shows (the gradient is the same across
// a row, so column 1 is the background of its row).
QRect TextBounds(const QImage& Image)
{
    // Uniting a null rectangle with a pixel gives that pixel, so the result stays empty when no
    // text was drawn.
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 2; x < Image.width(); ++x)
            if (PixelAt(Image, x, y) != PixelAt(Image, 1, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool Near(TColor A, TColor B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance &&
           std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}
} // namespace

TEST(FrameLabel, DefaultsOfTheCaptionBar)
{
    TFrameLabel label;
    EXPECT_EQ(label.Color(), RGB(166, 202, 240));
    EXPECT_EQ(label.FrameColor(), clBlack);
    EXPECT_EQ(label.FrameWidth(), 1);
    EXPECT_EQ(label.Margin(), 5);
    EXPECT_EQ(label.FadeSpeed(), 64);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(FromQColor(label.palette().color(QPalette::WindowText)), clNavy);
}

TEST(FrameLabel, FadesFromColorToTheFadedShadeInsideItsFrame)
{
    TFrameLabel label;
    label.resize(120, 30);
    label.SetColor(RGB(216, 240, 245));
    label.SetFadeSpeed(-128);
    // Each channel drops by 128: 216 to 88, 240 to 112, 245 to 117.
    EXPECT_EQ(label.FadedColor(), RGB(88, 112, 117));
    label.SetFrameWidth(0);
    QImage image = Grabbed(label);
    EXPECT_EQ(PixelAt(image, 60, 29), RGB(88, 112, 117)) << "the gradient's end on the bottom row";
    // The fade of 128 over 30 rows is about 4.3 a row, so the top row may lie one step in.
    EXPECT_TRUE(Near(PixelAt(image, 60, 0), RGB(216, 240, 245), 5)) << "its start";

    label.SetFrameWidth(1);
    label.SetFrameColor(clRed);
    image = Grabbed(label);
    for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 29), QPoint(119, 29)})
        EXPECT_EQ(PixelAt(image, corner.x(), corner.y()), clRed) << corner.x() << "," << corner.y();
    EXPECT_NE(PixelAt(image, 1, 1), clRed);

    label.SetFadeSpeed(300);
    EXPECT_EQ(label.FadedColor(), LightenColor(RGB(216, 240, 245), 300 % 256));
}

TEST(FrameLabel, CaptionIsCentredWrappedOrCutToOneLine)
{
    TFrameLabel label;
    label.SetFrameWidth(0);
    // Heights below are multiples of the font's own line height, so the test does not depend on
    // one font.
    const int line = QFontMetrics(label.font()).height();

    label.resize(240, 60);
    label.setText(QStringLiteral("Short"));
    QRect text = TextBounds(Grabbed(label));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.center().y(), 30, 3) << "vertically centred";
    EXPECT_GE(text.left(), 10) << "twice the margin";

    label.setText(QStringLiteral("Several words that need two lines here"));
    label.resize(200, 4 * line);
    text = TextBounds(Grabbed(label));
    EXPECT_GT(text.height(), line) << "word-wrapped";
    EXPECT_NEAR(text.center().y(), 2 * line, 4);

    label.setText(
        QStringLiteral("A caption far too long for this label, which needs many more lines than fit"));
    // Four pixels above one line leave no room for a second, so the caption is elided and not
    // wrapped.
    label.resize(150, line + 4);
    text = TextBounds(Grabbed(label));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.height(), line) << "one line";
    EXPECT_LT(text.right(), 150 - 10) << "cut with an ellipsis inside the margins";
}
