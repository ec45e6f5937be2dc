/*
 * Draws with the functions of Gui.h into small in-memory images and compares single pixels with
 * colours worked out by hand; further tests read pictures from Qt resources and compare them with
 * what Qt's own reader gives. Painted is the usual path: it fills an image, runs the drawing on a
 * painter and returns the result, so a background colour seen afterwards means nothing was drawn
 * there. Menu item tests share the GuiMenuItem fixture, and those that depend on colour depth
 * replace the depth query for a scope. Near replaces equality where gradients or JPEG data are not
 * exact.
 */
#include "Gui.h"

#include "GuiTestSupport.h"
#include "system/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace {
const QString TestPictures = QStringLiteral(LORVANE_TEST_DATA_DIR "/library/TestPictures.rcc");

// Runs Paint on a painter over a picture of the given size filled with Background.
template <typename F> QImage Painted(int Width, int Height, TColor Background, F Paint)
{
    QImage image = FilledImage(Width, Height, Background);
    QPainter painter(&image);
    Paint(painter);
    // The painter has to end before the image is returned, as it would otherwise still be active
    // on it.
    painter.end();
    return image;
}

bool Near(TColor A, TColor B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance &&
           std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}
} // namespace

TEST(GuiColours, ArithmeticClampsEachChannel)
{
    // 250 + 32 stops at 255 and, below, 20 - 32 stops at 0; the other channels move by the full
    // 32.
    EXPECT_EQ(LightenColor(RGB(250, 10, 128), 32), RGB(255, 42, 160));
    EXPECT_EQ(DarkenColor(RGB(20, 200, 40), 32), RGB(0, 168, 8));
    // The weights 77, 145 and 29 add up to 251, so white gives 251 * 255 >> 8 = 250 and not 255.
    EXPECT_EQ(ColorLuminance(clWhite), 250);
    EXPECT_EQ(ColorLuminance(RGB(100, 150, 200)), (100 * 77 + 150 * 145 + 200 * 29) >> 8);
    EXPECT_EQ(GreyColor(RGB(100, 150, 200)), RGB(137, 137, 137));
    // RGB keeps red in the lowest byte: 128 + 128 * 256 = 32896.
    EXPECT_EQ(clOlive, 32896);
}

TEST(GuiColours, SystemColoursResolveFromThePalette)
{
    EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    // System colours are negative numbers, which tells them from RGB values; ColorToRGB has to
    // resolve them before their channels are read.
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(ColorToRGB(clBtnFace), FromQColor(QGuiApplication::palette().color(QPalette::Button)));
    // Menus have a palette of their own in Qt, so the menu colour is read from that of QMenu.
    EXPECT_EQ(ColorToRGB(clMenu), FromQColor(QApplication::palette("QMenu").color(QPalette::Window)));
    EXPECT_EQ(DarkenSysColor(clWindow, 16), DarkenColor(ColorToRGB(clWindow), 16));
}

TEST(GuiScreenDepth, TheDepthQueryCanBeReplaced)
{
    {
        ScopedScreenDepth depth(16);
        EXPECT_EQ(ScreenBitsPerPixel(), 16);
    }
    EXPECT_EQ(ScreenBitsPerPixel(), QGuiApplication::primaryScreen()->depth());
}

TEST(GuiGradient, ShortVerticalGradientLeadsWithTheStartColour)
{
    // Eight rows (Top 1 .. Bottom 8): rows 1 and 2 start colour, then i x delta, the last row the end colour.
    const QImage image = Painted(16, 12, clWhite, [](QPainter& p) {
        EXPECT_EQ(FillGradientDC(p, MakeRect(2, 1, 12, 8), RGB(0, 0, 0), RGB(80, 160, 240), false), 0);
    });
    for (int line = 1; line <= 8; ++line) {
        SCOPED_TRACE(line);
        // One step is an eighth of the way, 10, 20 and 30 per channel: row 3 is (30, 60, 90) and
        // row 8 reaches the end colour exactly.
        const TColor expected = line <= 2 ? RGB(0, 0, 0) : RGB(10 * line, 20 * line, 30 * line);
        EXPECT_EQ(PixelAt(image, 2, line), expected);
        EXPECT_EQ(PixelAt(image, 11, line), expected);
        EXPECT_EQ(PixelAt(image, 12, line), clWhite) << "the right edge is exclusive";
        EXPECT_EQ(PixelAt(image, 1, line), clWhite);
    }
    EXPECT_EQ(PixelAt(image, 5, 0), clWhite);
    EXPECT_EQ(PixelAt(image, 5, 9), clWhite);
}

TEST(GuiGradient, LeadLinesOnlyBelowFifteen)
{
    const struct
    {
        int Lines;
        // Rows in the start colour before the fade sets in. Up to 14 lines the cases are a quarter
        // of the lines rounded down, 14 / 4 = 3; from 15 on there are none.
        int Lead;
    } cases[] = {{4, 1}, {8, 2}, {14, 3}, {15, 0}, {40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        const QImage image = Painted(4, c.Lines + 2, clWhite, [&](QPainter& p) {
            FillGradientDC(p, MakeRect(0, 0, 4, c.Lines - 1), RGB(0, 0, 0), RGB(240, 240, 240), false);
        });
        for (int y = 0; y < c.Lead; ++y)
            EXPECT_EQ(PixelAt(image, 0, y), RGB(0, 0, 0)) << y;
        // With no lead even row 0 has moved one step from black, by 16 for 15 lines.
        EXPECT_NE(PixelAt(image, 0, c.Lead), RGB(0, 0, 0));
        EXPECT_EQ(PixelAt(image, 0, c.Lines - 1), RGB(240, 240, 240));
        EXPECT_EQ(PixelAt(image, 0, c.Lines), clWhite);
    }
}

TEST(GuiGradient, HorizontalGradientRunsLeftToRightIncludingTheRightColumn)
{
    const QImage image = Painted(12, 6, clWhite, [](QPainter& p) {
        // Columns 0 to 8 are nine steps of 10. Nine lines lead with 9 / 4 = 2 columns of black, so
        // column 2 is the first to show its own value, 3 * 10.
        FillGradient(p, MakeRect(0, 0, 8, 3), RGB(0, 0, 0), RGB(90, 90, 90), true);
    });
    EXPECT_EQ(PixelAt(image, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(image, 1, 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(image, 2, 1), RGB(30, 30, 30));
    EXPECT_EQ(PixelAt(image, 8, 0), RGB(90, 90, 90));
    EXPECT_EQ(PixelAt(image, 9, 0), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 3), clWhite) << "the bottom edge is exclusive";
}

// On a scaled painter (a high-density screen) each line still covers its own device pixels in its own
// colour, whatever the painter's hints, and the hints stay as they were.
TEST(GuiGradient, AScaledPainterGetsWholeLinesOfEachColour)
{
    QImage image = FilledImage(24, 12, clWhite);
    // 24 x 12 device pixels are now 12 x 6 units, so each column and row of the gradient covers
    // two pixels: columns 0 to 17 and rows 0 to 5.
    image.setDevicePixelRatio(2);
    {
        QPainter p(&image);
        // Smooth scaling would mix neighbouring colours at the line borders, so the hint is set to
        // show that the lines stay pure.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        FillGradient(p, MakeRect(0, 0, 8, 3), RGB(0, 0, 0), RGB(90, 90, 90), true);
        EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform));
    }
    for (int column = 0; column <= 8; ++column) {
        SCOPED_TRACE(column);
        const TColor expected =
            column < 2 ? RGB(0, 0, 0) : RGB(10 * (column + 1), 10 * (column + 1), 10 * (column + 1));
        for (const int x : {2 * column, 2 * column + 1})
            for (const int y : {0, 3, 5}) {
                EXPECT_EQ(PixelAt(image, x, y), expected) << x << "," << y;
            }
        EXPECT_EQ(PixelAt(image, 2 * column, 6), clWhite);
    }
    EXPECT_EQ(PixelAt(image, 18, 0), clWhite);
}

TEST(GuiGradient, EqualColoursFillSolidIncludingTheBottomRow)
{
    const QImage image = Painted(
        8, 8, clWhite, [](QPainter& p) { FillGradientDC(p, MakeRect(1, 1, 5, 4), clRed, clRed, false); });
    // Columns 1 to 4 and rows 1 to 4, the right edge left out and the bottom row included as in a
    // real gradient.
    EXPECT_EQ(CountPixels(image, image.rect(), clRed), 4 * 4);
    EXPECT_EQ(PixelAt(image, 4, 4), clRed);
    EXPECT_EQ(PixelAt(image, 5, 4), clWhite);
    EXPECT_EQ(PixelAt(image, 4, 5), clWhite);
}

TEST(GuiGripDots, DefaultSpacingOnAVerticalStrip)
{
    const TColor grey = RGB(128, 128, 128);
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        const QImage image = Painted(8, 44, clBlack, [&](QPainter& p) {
            DrawGripDots(QRect(0, 0, 5, 40), p, true, TDotSize{3, 3}, -1, inverted);
        });
        // (41 - 12) div 9 + 1 = 4 dots: a 2 x 2 dark square each, with a light pixel row and column
        // one pixel lower and right.
        const int dark = CountPixels(image, image.rect(), inverted ? clWhite : grey);
        const int light = CountPixels(image, image.rect(), inverted ? grey : clWhite);
        EXPECT_EQ(dark, 4 * 4);
        // The light square is 2 x 2 as well but shares one pixel with the dark one, which wins, so
        // three are left for each dot.
        EXPECT_EQ(light, 4 * 3);
        EXPECT_EQ(PixelAt(image, 1, 5), inverted ? clWhite : grey) << "the first dot's top-left";
        EXPECT_EQ(PixelAt(image, 3, 7), inverted ? grey : clWhite);
    }
}

TEST(GuiGripDots, NothingWhenNoDotFits)
{
    const QImage image = Painted(6, 6, clBlack, [](QPainter& p) {
        DrawGripDots(QRect(0, 0, 3, 3), p, true, TDotSize{3, 3}, 8, false);
    });
    EXPECT_EQ(CountPixels(image, image.rect(), clBlack), 36);
}

TEST(GuiBitmaps, TransparentBlitKeepsTheDestinationUnderOlive)
{
    QImage source = FilledImage(3, 1, clOlive);
    // Only the middle pixel differs from the key, so red must arrive and blue must stay on both
    // sides of it.
    source.setPixelColor(1, 0, ToQColor(clRed));
    const QImage image = Painted(
        5, 3, clBlue, [&](QPainter& p) { EXPECT_EQ(DrawTransparentBitmap(p, source, 1, 1, clOlive), 0); });
    EXPECT_EQ(PixelAt(image, 1, 1), clBlue);
    EXPECT_EQ(PixelAt(image, 2, 1), clRed);
    EXPECT_EQ(PixelAt(image, 3, 1), clBlue);
    EXPECT_EQ(PixelAt(source, 0, 0), clOlive) << "the caller's bitmap is unchanged";
}

TEST(GuiBitmaps, GreyedBitmapClampsLevelsAndKeepsOlive)
{
    const TColor pixels[] = {clBlack, clWhite, clOlive, RGB(100, 150, 200)};
    // Grey levels are held within 128 to 228: black rises from 0, white falls from 250, and 137
    // lies between and stays. Olive is left alone because it marks transparent pixels.
    const TColor greyed[] = {RGB(128, 128, 128), RGB(228, 228, 228), clOlive, RGB(137, 137, 137)};
    QImage bitmap = FilledImage(4, 1, clBlack);
    for (int x = 0; x < 4; ++x)
        bitmap.setPixelColor(x, 0, ToQColor(pixels[x]));
    // Taken before anything is drawn, since DrawGreyedBitmap changes bitmap itself and the handle
    // must still hold the original colours.
    QPixmap handle = QPixmap::fromImage(bitmap);

    const QImage drawn =
        Painted(6, 2, clBlue, [&](QPainter& p) { DrawGreyedBitmap(p, QRect(1, 1, 4, 1), bitmap); });
    const QImage drawnHandle =
        Painted(6, 2, clBlue, [&](QPainter& p) { DrawGreyedBitmapHandle(p, QRect(1, 1, 4, 1), handle); });
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelAt(bitmap, x, 0), greyed[x]) << "greyed in place";
        EXPECT_EQ(PixelAt(handle.toImage(), x, 0), greyed[x]);
        const TColor shown = greyed[x] == clOlive ? clBlue : greyed[x];
        EXPECT_EQ(PixelAt(drawn, x + 1, 1), shown);
        EXPECT_EQ(PixelAt(drawnHandle, x + 1, 1), shown);
    }
}

TEST(GuiButtonFace, FrameCornersOfEveryState)
{
    const TColor grey = RGB(128, 128, 128);
    const struct
    {
        bool Down;
        bool Flat;
        TColor TopLeft, TopRight, BottomLeft, BottomRight, InnerTopLeft, InnerBottomRight;
    } cases[] = {
        {false, false, clWhite, clBlack, clBlack, clBlack, 0, 0},
        {true, false, clBlack, clBlack, clBlack, clBlack, grey, grey},
        {false, true, clBlack, clWhite, clWhite, clWhite, clWhite, grey},
        {true, true, clBlack, clWhite, clWhite, clWhite, grey, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "down " << c.Down << " flat " << c.Flat);
        // Fresh for each case, because DrawButtonFace shrinks it to the area inside the frame.
        QRect rect(0, 0, 20, 12);
        const QImage image = Painted(24, 16, clFuchsia, [&](QPainter& p) {
            EXPECT_EQ(DrawButtonFace(p, rect, RGB(200, 200, 200), RGB(100, 100, 100), c.Down, false, c.Flat),
                      0);
        });
        EXPECT_EQ(rect, MakeRect(1, 1, 19, 10));
        EXPECT_EQ(PixelAt(image, 0, 0), c.TopLeft);
        EXPECT_EQ(PixelAt(image, 19, 0), c.TopRight);
        EXPECT_EQ(PixelAt(image, 0, 11), c.BottomLeft);
        EXPECT_EQ(PixelAt(image, 19, 11), c.BottomRight);
        // 0 marks the face: the gradient shows through.
        const TColor face = PixelAt(image, 10, 6);
        // The gradient runs from top to bottom, so a pixel further along the same row gives the
        // face colour to expect.
        EXPECT_EQ(PixelAt(image, 1, 1), c.InnerTopLeft ? c.InnerTopLeft : PixelAt(image, 10, 1));
        EXPECT_EQ(PixelAt(image, 18, 10), c.InnerBottomRight ? c.InnerBottomRight : PixelAt(image, 10, 10));
        EXPECT_NE(face, clFuchsia);
        EXPECT_EQ(PixelAt(image, 20, 6), clFuchsia);
    }
}

TEST(GuiButtonFace, FocusRectangleOnlyWhenUp)
{
    for (const bool down : {false, true}) {
        QRect rect(0, 0, 20, 12);
        const QImage image = Painted(24, 16, clWhite, [&](QPainter& p) {
            // Equal colours make the face solid, so the gap between two focus dots can be compared
            // exactly.
            DrawButtonFace(p, rect, RGB(200, 200, 200), RGB(200, 200, 200), down, true, false);
        });
        EXPECT_EQ(PixelAt(image, 2, 2) == clBlack, !down) << down;
        EXPECT_EQ(PixelAt(image, 3, 2), RGB(200, 200, 200)) << "dotted";
    }
}

// Holds the size and colours that the menu item tests share. Menu and Column are members and not
// constants because they come from the application's palette, which is there only once the
// application runs.
class GuiMenuItem : public ::testing::Test
{
protected:
    static constexpr int W = 200;
    static constexpr int H = 22;
    const TColor Pen = RGB(49, 105, 198);
    const TColor Brush = RGB(198, 211, 239);
    const TColor Menu = ColorToRGB(clMenu);
    const TColor Column = GreyColor(DarkenSysColor(clMenu, 16));

    QImage Draw(QAction& Item, TOwnerDrawState State = {}) const
    {
        // Fuchsia is none of the colours the tests expect, so a spot left unpainted fails them.
        // The fixed pixel size of the font keeps caption and shortcut inside the areas that the
        // tests count.
        return Painted(W, H, clFuchsia, [&](QPainter& p) {
            QFont font = p.font();
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            DrawCoolMenuItem(&Item, p, QRect(0, 0, W, H), State, Pen, Brush, clBlack);
        });
    }
};

TEST_F(GuiMenuItem, IconColumnIsAGradientOnlyAbove23Bits)
{
    QAction item(QStringLiteral("Open"));
    {
        ScopedScreenDepth depth(32);
        const QImage image = Draw(item);
        // The gradient's right column is included, so column 20 has the full lightening of 32; the
        // flat column of the 16-bit case ends at 19.
        EXPECT_EQ(PixelAt(image, 20, 5), LightenColor(Column, 32)) << "the gradient's end";
        EXPECT_TRUE(Near(PixelAt(image, 0, 5), Column, 2)) << "the gradient's start";
        EXPECT_EQ(PixelAt(image, 150, 5), Menu);
    }
    {
        ScopedScreenDepth depth(16);
        const QImage image = Draw(item);
        EXPECT_EQ(PixelAt(image, 0, 5), Column);
        EXPECT_EQ(PixelAt(image, 19, H - 1), Column);
        EXPECT_EQ(PixelAt(image, 20, 5), Menu) << "flat, twenty pixels wide";
    }
}

TEST_F(GuiMenuItem, SelectedItemIsAFramedGradientBar)
{
    QAction item(QStringLiteral("Open"));
    const QImage image = Draw(item, TOwnerDrawStateFlag::odSelected);
    EXPECT_EQ(PixelAt(image, 0, 0), Pen);
    EXPECT_EQ(PixelAt(image, W - 1, 0), Pen);
    EXPECT_EQ(PixelAt(image, 0, H - 1), Pen);
    EXPECT_EQ(PixelAt(image, W - 1, H - 1), Pen);
    // Lightening by 32 over 22 rows is about 1.5 a row, so the first row inside the frame is still
    // within 3 of the pure brush colour.
    EXPECT_TRUE(Near(PixelAt(image, 150, 1), Brush, 3));
    EXPECT_TRUE(Near(PixelAt(image, 150, H - 2), LightenColor(Brush, 32), 3));

    // A disabled item is never drawn selected.
    item.setEnabled(false);
    const QImage disabled = Draw(item, TOwnerDrawStateFlag::odSelected);
    EXPECT_EQ(PixelAt(disabled, 150, 1), Menu);
}

TEST_F(GuiMenuItem, SeparatorDrawsOnlyItsLine)
{
    QAction separator;
    separator.setSeparator(true);
    QAction dash(QStringLiteral("-"));
    for (QAction* item : {&separator, &dash}) {
        const QImage image = Draw(*item);
        const int lineY = H / 2;
        // Columns 0 to 20 belong to the icon column and are left out. ASSERT stops at the first
        // wrong pixel, which keeps one fault from giving thousands of messages.
        for (int y = 0; y < H; ++y)
            for (int x = 21; x < W; ++x)
                ASSERT_EQ(PixelAt(image, x, y), y == lineY ? RGB(128, 128, 128) : Menu) << x << "," << y;
    }
}

TEST_F(GuiMenuItem, DisabledItemDrawsItsCaptionTwiceAndNoShortcut)
{
    QAction item(QStringLiteral("&Open"));
    item.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    const QRect captionArea(24, 0, 60, H);
    const QRect shortcutArea(120, 0, W - 120, H);

    const QImage enabled = Draw(item);
    EXPECT_GT(CountPixels(enabled, captionArea, clBlack), 0);
    EXPECT_LT(CountPixels(enabled, shortcutArea, Menu), shortcutArea.width() * H) << "the shortcut shows";

    item.setEnabled(false);
    const QImage disabled = Draw(item);
    EXPECT_EQ(CountPixels(disabled, captionArea, clBlack), 0);
    // The two copies are one white and one in the grey text colour; both must remain visible, so
    // neither may cover the other fully.
    EXPECT_GT(CountPixels(disabled, captionArea, clWhite), 0);
    EXPECT_GT(CountPixels(disabled, captionArea, ColorToRGB(clGrayText)), 0);
    EXPECT_EQ(CountPixels(disabled, shortcutArea, Menu), shortcutArea.width() * H) << "no shortcut";
}

TEST_F(GuiMenuItem, CheckedItemShowsTheGreenTick)
{
    QAction item(QStringLiteral("Show"));
    item.setCheckable(true);
    item.setChecked(true);
    const QImage tick = LoadBitmapResource(QStringLiteral("BMP_CHECK_GREEN_12X12"));
    ASSERT_EQ(tick.size(), QSize(12, 12));
    const QImage image = Draw(item);
    // Centred in the row: (22 - 12) / 2 = 5, so the tick covers rows 5 to 16 and columns 4 to 15.
    const int top = (H - 12) / 2;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const TColor glyph = PixelAt(tick, x, y);
            // Under the key the icon column's own colours show, which vary with the gradient, so
            // there only olive itself is ruled out.
            if (glyph != clOlive)
                ASSERT_EQ(PixelAt(image, 4 + x, top + y), glyph) << x << "," << y;
            else
                ASSERT_NE(PixelAt(image, 4 + x, top + y), clOlive) << "the key is transparent";
        }
}

TEST(GuiResources, ProgramPicturesAreCompiledIn)
{
    EXPECT_EQ(LoadBitmapResource(QStringLiteral("BMP_CHECK_GREEN_12X12")).size(), QSize(12, 12));
    EXPECT_EQ(LoadBitmapResource(QStringLiteral("BMP_SIZE_HANDLE")).size(), QSize(12, 12));
    EXPECT_EQ(LoadBitmapResource(QStringLiteral("CUR_PROHIBITED")).size(), QSize(32, 32));
    EXPECT_TRUE(LoadBitmapResource(QStringLiteral("BMP_NO_SUCH_PICTURE")).isNull());
    EXPECT_EQ(ProhibitedCursor().pixmap().size(), QSize(32, 32));
}

TEST(GuiResources, APictureReadAgainIsTheSameAndPaintingACopyLeavesIt)
{
    const QString name = QStringLiteral("BMP_SIZE_HANDLE");
    const QImage decoded(QStringLiteral(":/") + name);
    ASSERT_FALSE(decoded.isNull());
    QImage first = LoadBitmapResource(name);
    EXPECT_EQ(first, decoded);
    {
        // Images share their pixels until one is written to, so painting here must detach first
        // from what a later read hands out.
        QPainter painter(&first);
        painter.fillRect(first.rect(), Qt::red);
    }
    EXPECT_EQ(LoadBitmapResource(name), decoded) << "a caller's copy is its own";
    EXPECT_NE(first, decoded);
}

// The pictures are decoded without Qt's readers: each must come out as they read it.
TEST(GuiResources, EveryCompiledInPictureIsReadAsQtsReaderReadsIt)
{
    // Has to come before the listing, which sees only resources registered by then.
    InitLibraryResources();
    int pictures = 0;
    for (const QString& name : QDir(QStringLiteral(":/")).entryList(QDir::Files)) {
        const QImage expected(QStringLiteral(":/") + name);
        if (expected.isNull())
            continue;
        SCOPED_TRACE(name.toStdString());
        ++pictures;
        const QImage read = LoadBitmapResource(name);
        EXPECT_EQ(read.format(), expected.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // Brought to one format, so only pixels are compared; the formats were checked above.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
    // Without a lower bound an empty listing would pass unnoticed.
    EXPECT_GE(pictures, 10);
}

TEST(GuiResources, PicturesOfOtherFormatsAndLaterResourceFilesAreRead)
{
    // JPG_SMALL is a JPEG, in a resource file registered only now: not found before, read after.
    const QString name = QStringLiteral("JPG_SMALL");
    // Asks before the file is registered to show that a failed search is not remembered.
    EXPECT_TRUE(LoadBitmapResource(name).isNull());
    ASSERT_TRUE(QResource::registerResource(TestPictures));
    // Unregisters even if the ASSERT below leaves the test early, so later tests do not find the
    // file's pictures.
    const auto release = qScopeGuard([] { QResource::unregisterResource(TestPictures); });
    const QImage picture = LoadBitmapResource(name);
    ASSERT_EQ(picture.size(), QSize(8, 6));
    EXPECT_TRUE(Near(PixelAt(picture, 4, 3), RGB(40, 80, 200), 8));
}

TEST(GuiResources, LazyFileIconGivesEachSizeItsFileWhenAsked)
{
    const QList<std::pair<QString, QSize>> files{{QStringLiteral(":/BMP_CHECK_GREEN_12X12"), QSize(12, 12)},
                                                 {QStringLiteral(":/CUR_PROHIBITED"), QSize(32, 32)}};
    QIcon eager;
    for (const auto& [file, size] : files)
        eager.addFile(file, size);
    const QIcon lazy = LazyFileIcon(files);
    const QIcon copy = lazy; // made before any picture is read
    EXPECT_FALSE(lazy.isNull());
    EXPECT_EQ(lazy.availableSizes(), (QList<QSize>{QSize(12, 12), QSize(32, 32)}));
    // 12 and 32 are exact; 16 lies between the two files and 64 beyond both, where the lazy icon
    // must choose just as the eager one does.
    for (const QSize size : {QSize(12, 12), QSize(32, 32), QSize(16, 16), QSize(64, 64)})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(size.width()).arg(int(mode)).toStdString());
            EXPECT_EQ(lazy.actualSize(size, mode), eager.actualSize(size, mode));
            EXPECT_EQ(lazy.pixmap(size, mode).toImage(), eager.pixmap(size, mode).toImage());
            EXPECT_EQ(copy.pixmap(size, mode).toImage(), eager.pixmap(size, mode).toImage());
        }
    EXPECT_EQ(lazy.pixmap(QSize(32, 32)).toImage(),
              QImage(QStringLiteral(":/CUR_PROHIBITED"))
                  .convertToFormat(lazy.pixmap(QSize(32, 32)).toImage().format()));
    // Both canvases start transparent in the same format, so the comparison covers alpha as well
    // as colour.
    QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        lazy.paint(&painter, drawn.rect());
    }
    QImage expected(32, 32, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        eager.paint(&painter, expected.rect());
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(LazyFileIcon({}).isNull());
}

TEST(GuiJpegResource, MissingResourceFileLeavesThePictureAlone)
{
    QImage picture;
    // A resource file that cannot be found is no error: the picture keeps what it held, first null
    // and then 2 x 2. The next test shows that a missing picture in a file that exists does throw.
    EXPECT_NO_THROW(LoadJpegResource(picture, QStringLiteral("JPG_SPLASH")));
    EXPECT_TRUE(picture.isNull());
    picture = FilledImage(2, 2, clRed);
    EXPECT_NO_THROW(
        LoadJpegResource(picture, QStringLiteral("JPG_SMALL"), QStringLiteral("/no/such/Resources.rcc")));
    EXPECT_EQ(picture.size(), QSize(2, 2));
}

TEST(GuiJpegResource, LoadsAndReportsMissingOrBrokenPictures)
{
    QImage picture;
    LoadJpegResource(picture, QStringLiteral("JPG_SMALL"), TestPictures);
    ASSERT_EQ(picture.size(), QSize(8, 6));
    EXPECT_TRUE(Near(PixelAt(picture, 4, 3), RGB(40, 80, 200), 8));

    for (const QString& name : {QStringLiteral("JPG_NONE"), QStringLiteral("JPG_BROKEN"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        QImage kept = FilledImage(3, 3, clRed);
        EXPECT_THROW(LoadJpegResource(kept, name, TestPictures), Exception);
        EXPECT_EQ(kept.size(), QSize(3, 3));
    }
    // The resource file was released every time.
    const QStringList roots = QDir(QStringLiteral(":/")).entryList();
    for (const QString& root : roots)
        EXPECT_FALSE(root.startsWith(QStringLiteral("LoadJpegResource"))) << root.toStdString();
}

TEST(GuiJpegResource, AppResourcesHoldEveryNamedPicture)
{
    // The build puts AppResources.rcc into the programs' folder beside the test programs' folder.
    const QString rcc = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/AppResources.rcc");
    if (!QFileInfo::exists(rcc))
        GTEST_SKIP() << "AppResources.rcc is not built";
    for (const char* name : {"JPG_SPLASH", "BMP_LAYOUT_LEFT", "BMP_LAYOUT_RIGHT", "BMP_COLOURSCHEME_DUSK",
                             "BMP_COLOURSCHEME_SIMPLE", "BMP_COLOURSCHEME_DAWN", "BMP_COLOURSCHEME_GOLD"}) {
        SCOPED_TRACE(name);
        QImage picture;
        LoadJpegResource(picture, QString::fromLatin1(name), rcc);
        EXPECT_FALSE(picture.isNull());
    }
}
