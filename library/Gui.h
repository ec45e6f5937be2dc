#pragma once

// Drawing routines shared by the painted controls of the library and by several forms: transparent
// bitmap blits keyed on olive, two-colour gradients, grip dots, greyed bitmaps, the face of the bitmap
// buttons, the painter of one owner-drawn menu item, colour arithmetic and the JPEG pictures of
// AppResources.rcc. Every routine draws on a painter handed to it and keeps no reference to it.
//
// Rectangles follow one convention throughout: a QRect's right and bottom edges are exclusive, as in
// the program's colour-and-rectangle arithmetic (Right = left() + width(), Bottom = top() + height()).
// MakeRect builds such a rectangle from its four edges.

#include "Colors.h"

#include <QFlags>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

class QAction;
class QColor;
class QCursor;
class QIcon;
class QPainter;
class QPixmap;
class QWidget;

// A plain colour value for any colour, system colours resolved from the application's palette.
TColor ColorToRGB(TColor Color);
// The colour to paint with (system colours resolved) and back.
QColor ToQColor(TColor Color);
TColor FromQColor(const QColor& Color);

// Unit values.
constexpr TColor ButtonFaceTopColor = RGB(236, 233, 216);
constexpr TColor ButtonFaceBottomColor = RGB(172, 172, 165);
constexpr TColor ButtonHotTopColor = RGB(249, 249, 238);
constexpr TColor ButtonHotBottomColor = RGB(192, 192, 175);
// Background of menu items that are not selected: the menu colour.
constexpr TColor MenuBackgroundColor = clMenu;

// The program's "CUR_PROHIBITED" cursor (the screen cursor 101 of the program).
constexpr int crProhibited = 101;
QCursor ProhibitedCursor();

// The pictures compiled into the library ("BMP_..." bitmaps and the cursor). Safe to call more than
// once; LoadBitmapResource calls it itself.
void InitLibraryResources();
// A picture of the program's resources by name; a null image when there is none of that name. Each
// picture is read once and then handed out again (a caller's copy is its own to change), also after its
// resource file has gone.
QImage LoadBitmapResource(const QString& Name);
// An icon of picture files (resources or files on disk), each the picture of its size, as QIcon::addFile
// of each file with its size would make it (OnFiles those of its on state); a file is read, with the
// program's decoders, only when a pixmap of the icon is first drawn or asked for, not when the icon is
// made. Its sizes are known without reading any.
QIcon LazyFileIcon(const QList<std::pair<QString, QSize>>& Files,
                   const QList<std::pair<QString, QSize>>& OnFiles = {});

// The state of an owner-drawn item.
enum class TOwnerDrawStateFlag : unsigned
{
    odSelected = 0x0001,
    odGrayed = 0x0002,
    odDisabled = 0x0004,
    odChecked = 0x0008,
    odFocused = 0x0010,
    odDefault = 0x0020,
    odHotLight = 0x0040,
    odInactive = 0x0080,
    odNoAccel = 0x0100,
    odNoFocusRect = 0x0200,
    odComboBoxEdit = 0x1000,
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)

// A font with its colour, as the program's fonts carry one (controls with a font of their own for one
// part, such as a tab or a caption).
struct TFont
{
    QFont Font;
    TColor Color = clWindowText;
};

// The horizontal placement of a caption or a line of text in its control.
enum class TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter,
};

// The two sizes of a grip dot: First along the row, Second across it and part of the step.
struct TDotSize
{
    int First = 3;
    int Second = 3;
};

// A rectangle from its edges; Right and Bottom are exclusive.
inline QRect MakeRect(int Left, int Top, int Right, int Bottom)
{
    return QRect(Left, Top, Right - Left, Bottom - Top);
}

// One-pixel lines as the program's painters draw them, the end point left out: X1..X2 - 1 on row Y,
// and Y1..Y2 - 1 in column X. Nothing when the end is not beyond the start.
void DrawHLine(QPainter& DC, int X1, int X2, int Y, const QColor& Color);
void DrawVLine(QPainter& DC, int X, int Y1, int Y2, const QColor& Color);

// Draws Bitmap with its top-left corner at (X, Y); its pixels of TransparentColor leave the
// destination unchanged. 0, or 1 when the drawing failed.
int DrawTransparentBitmap(QPainter& DC, const QImage& Bitmap, int X, int Y, TColor TransparentColor);
int DrawTransparentBitmap(QPainter& DC, const QPixmap& Bitmap, int X, int Y, TColor TransparentColor);

// Two-colour gradient, one line per pixel. Vertical: rows Top..Bottom (Bottom included), each from
// Left to Right - 1, StartColor at the top. Horizontal: columns Left..Right (Right included), each from
// Top to Bottom - 1, StartColor at the left. Equal colours fill (Left, Top, Right, Bottom + 1).
// 0, or 1 when the drawing failed.
int FillGradientDC(QPainter& DC, const QRect& Rect, TColor StartColor, TColor EndColor, bool Horizontal);
int FillGradient(QPainter& Canvas, const QRect& Rect, TColor StartColor, TColor EndColor, bool Horizontal);

// A centred row of small 3D dots; Spacing -1 takes twice the dot size.
void DrawGripDots(const QRect& Rect, QPainter& DC, bool Vertical, TDotSize DotSize, int Spacing,
                  bool Inverted);
// DrawGripDots over the control's whole client rectangle, not inverted.
void DrawControlGripDots(const QWidget& Control, QPainter& Canvas, bool Vertical, TDotSize DotSize,
                         int Spacing);

// Turns Bitmap to grey in place (olive stays) and draws it transparent at Rect's top-left corner.
void DrawGreyedBitmap(QPainter& DC, const QRect& Rect, QImage& Bitmap);
void DrawGreyedBitmapHandle(QPainter& DC, const QRect& Rect, QPixmap& Bitmap);

// Gradient face and 3D frame of a button; Rect comes back as the area for glyph and caption.
// 0, or 1 when the drawing failed.
int DrawButtonFace(QPainter& DC, QRect& Rect, TColor StartColor, TColor EndColor, bool Down, bool Focused,
                   bool Flat);

// Paints one owner-drawn menu item. The item is in a drop-down unless the painter paints a menu bar.
void DrawCoolMenuItem(QAction* Item, QPainter& Canvas, const QRect& Rect, TOwnerDrawState State,
                      TColor PenColor, TColor BrushColor, TColor TextColor);

// DarkenColor of a colour with system colours resolved.
TColor DarkenSysColor(TColor Color, int Amount);

// Loads the JPEG picture ResourceName from a resource file into Picture. An empty LibraryName means
// "AppResources.rcc"; a relative name is looked up beside the program. A resource file that cannot
// be loaded leaves Picture unchanged; a missing resource or undecodable data throws Exception.
void LoadJpegResource(QImage& Picture, const QString& ResourceName, const QString& LibraryName = QString());
