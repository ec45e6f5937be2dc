/*
 * Lightens, darkens and greys colour values, and keeps the screen's depth. The depth is read once
 * and cached; installing another query replaces the cached value at once. The arithmetic looks
 * only at the low three bytes, so a system colour must be resolved before it is passed in.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace {
std::function<int()>& DepthQuery()
{
    static std::function<int()> query;
    return query;
}

std::optional<int>& CachedDepth()
{
    static std::optional<int> depth;
    return depth;
}

int ReadScreenDepth()
{
    if (DepthQuery())
        return DepthQuery()();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
}
} // namespace

int ScreenBitsPerPixel()
{
    std::optional<int>& depth = CachedDepth();
    if (!depth)
        depth = ReadScreenDepth();
    return *depth;
}

void SetScreenDepthQuery(std::function<int()> Query)
{
    DepthQuery() = std::move(Query);
    CachedDepth() = ReadScreenDepth();
}

TColor LightenColor(TColor Color, int Amount)
{
    // RGB keeps the low 8 bits of each channel, so without the limit 250 + 10 would wrap to 4.
    return RGB(std::min(GetRValue(Color) + Amount, 255), std::min(GetGValue(Color) + Amount, 255),
               std::min(GetBValue(Color) + Amount, 255));
}

TColor DarkenColor(TColor Color, int Amount)
{
    return RGB(std::max(GetRValue(Color) - Amount, 0), std::max(GetGValue(Color) - Amount, 0),
               std::max(GetBValue(Color) - Amount, 0));
}

std::uint8_t ColorLuminance(TColor Color)
{
    // The weights add up to 251, so the sum divided by 256 fits a byte; pure red gives 19635 >> 8
    // = 76.
    return static_cast<std::uint8_t>(
        (GetRValue(Color) * 77 + GetGValue(Color) * 145 + GetBValue(Color) * 29) >> 8);
}

TColor GreyColor(TColor Color)
{
    const int level = ColorLuminance(Color);
    return RGB(level, level, level);
}
