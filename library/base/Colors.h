#pragma once

// Colour values as the program keeps them (settings, colour schemes) and the controls paint them, their
// arithmetic, and the depth of the screen that decides between gradients and flat colours.

#include <cstdint>
#include <functional>

// A colour value: low byte red, then green, then blue. Values with the top byte 0xFF are system
// colours (negative as 32-bit integers), resolved from the application's palette when painted.
using TColor = std::int32_t;

constexpr TColor RGB(int Red, int Green, int Blue)
{
    return (Red & 0xFF) | ((Green & 0xFF) << 8) | ((Blue & 0xFF) << 16);
}
constexpr int GetRValue(TColor Color)
{
    return Color & 0xFF;
}
constexpr int GetGValue(TColor Color)
{
    return (Color >> 8) & 0xFF;
}
constexpr int GetBValue(TColor Color)
{
    return (Color >> 16) & 0xFF;
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clMaroon = RGB(128, 0, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clOlive = RGB(128, 128, 0); // 32896, the transparent key of every bitmap
constexpr TColor clNavy = RGB(0, 0, 128);
constexpr TColor clPurple = RGB(128, 0, 128);
constexpr TColor clTeal = RGB(0, 128, 128);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clSilver = RGB(192, 192, 192);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clFuchsia = RGB(255, 0, 255);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clCream = RGB(255, 251, 240);

// System colours: the top byte marks them, the low byte is the system colour's number.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// Colour arithmetic on plain colour values.
TColor LightenColor(TColor Color, int Amount);
TColor DarkenColor(TColor Color, int Amount);
std::uint8_t ColorLuminance(TColor Color);
TColor GreyColor(TColor Color);

// Bits per pixel of the screen, read once on first use. Painters draw gradients only when it is
// greater than 23 and a flat colour otherwise.
int ScreenBitsPerPixel();
// Replaces the query that gives the screen's depth (tests use it for both looks) and reads the value
// again; an empty function restores the query of the primary screen.
void SetScreenDepthQuery(std::function<int()> Query);
