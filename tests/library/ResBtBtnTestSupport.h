#pragma once

// Helpers of the resource-button tests: a known background, mouse input as the window system sends
// it, and pictures compared with what a control painted.

#include "Gui.h"
#include "ResBtBtn.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

// Magenta: the background of the controls under test, a colour no picture uses.
constexpr TColor TestBackground = RGB(255, 0, 255);

inline void SetTestBackground(QWidget& Widget)
{
    QPalette palette = Widget.palette();
    palette.setColor(QPalette::Window, ToQColor(TestBackground));
    palette.setColor(QPalette::Button, ToQColor(TestBackground));
    Widget.setPalette(palette);
}

inline QImage Painted(QWidget& Widget)
{
    return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline TColor Pixel(const QImage& Image, int X, int Y)
{
    return FromQColor(Image.pixelColor(X, Y));
}

// Nothing was painted over the background.
inline bool OnlyBackground(const QImage& Image)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Pixel(Image, x, y) != TestBackground)
                return false;
    return true;
}

inline void Enter(QWidget& Widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(Widget.mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(&Widget, &event);
}

inline void Leave(QWidget& Widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&Widget, &event);
}

inline void Mouse(QWidget& Widget, QEvent::Type Type, QPoint At)
{
    const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        Type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(Type, QPointF(At), QPointF(Widget.mapToGlobal(At)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&Widget, &event);
}

// The greyed look of a colour: its luminance as a grey, kept between 128 and 228 (olive stays).
inline TColor Greyed(TColor Color)
{
    if (Color == clOlive)
        return Color;
    int level = ColorLuminance(Color);
    level = level < 92 ? 128 : (level > 228 ? 228 : level);
    return RGB(level, level, level);
}

// Picture drawn at (X, Y) of Image keyed on olive, each colour through Look: every pixel that is not
// olive shows Look of it; olive pixels show the background.
template <typename F>
::testing::AssertionResult ShowsBitmap(const QImage& Image, const QImage& Picture, int X, int Y, F Look)
{
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) {
            const TColor source = FromQColor(Picture.pixelColor(x, y));
            const TColor shown = Pixel(Image, X + x, Y + y);
            const TColor expected = source == clOlive ? TestBackground : Look(source);
            if (shown != expected)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << shown << " not " << expected;
        }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ShowsBitmap(const QImage& Image, const QImage& Picture, int X, int Y)
{
    return ShowsBitmap(Image, Picture, X, Y, [](TColor C) { return C; });
}
