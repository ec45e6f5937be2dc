#pragma once

// Small helpers of the drawing tests: pictures filled with one colour, pixel reads as colour values,
// and a screen depth that holds for one test.

#include "Gui.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

inline QImage FilledImage(int Width, int Height, TColor Color)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(ToQColor(Color));
    return image;
}

inline TColor PixelAt(const QImage& Image, int X, int Y)
{
    return FromQColor(Image.pixelColor(X, Y));
}

// The widget painted into a picture, as the screen would show it.
inline QImage Grabbed(QWidget& Widget)
{
    return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of one colour inside a rectangle.
inline int CountPixels(const QImage& Image, const QRect& Area, TColor Color)
{
    int count = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (PixelAt(Image, x, y) == Color)
                ++count;
    return count;
}

// The bounding box of the pixels of one colour (empty when there are none).
inline QRect BoundsOf(const QImage& Image, TColor Color)
{
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (PixelAt(Image, x, y) == Color)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether every pixel of Picture that is not olive (the transparent key) shows at (X, Y) of Image;
// rows and columns that fall outside Image are left out.
inline ::testing::AssertionResult ShowsPicture(const QImage& Image, const QImage& Picture, int X, int Y)
{
    if (Picture.isNull())
        return ::testing::AssertionFailure() << "no picture";
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) {
            const TColor want = FromQColor(Picture.pixelColor(x, y));
            if (want == clOlive || !Image.rect().contains(X + x, Y + y))
                continue;
            if (PixelAt(Image, X + x, Y + y) != want)
                return ::testing::AssertionFailure() << "differs at " << x << ", " << y;
        }
    return ::testing::AssertionSuccess();
}

// The screen depth that the painters see while the object lives.
class ScopedScreenDepth
{
public:
    explicit ScopedScreenDepth(int BitsPerPixel)
    {
        SetScreenDepthQuery([BitsPerPixel] { return BitsPerPixel; });
    }
    ~ScopedScreenDepth() { SetScreenDepthQuery({}); }
    ScopedScreenDepth(const ScopedScreenDepth&) = delete;
    ScopedScreenDepth& operator=(const ScopedScreenDepth&) = delete;
};
